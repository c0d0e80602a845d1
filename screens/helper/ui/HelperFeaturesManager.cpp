/*
 * Drives the helper window's feature blocks, the schedule of the model's scans and the status
 * item's badge. The wiring is done in make, once a shared owner exists: the model reports back to
 * the manager, the blocks take it as their delegate and the window notifications call it. Scan
 * requests go out through runDelayedStep and fullRescan, and their results make the block
 * concerned read its info again. A block that reports a changed count leads to computeBadge and,
 * if the result differs from the last one, to the status item. Everything runs on the main thread,
 * so the flags and the scan queue need no locks.
 */
#include "screens/helper/ui/HelperFeaturesManager.h"

#include "toolkit/common-controls/TextField.h"
#include "screens/helper/blocks/HelperBlockPresenter.h"
#include "screens/helper/ui/HelperWindow.h"
#include "foundation/helper-texts/HelperLocalizable.h"
#include "screens/helper/ui/HelperApplicationsBlocks.h"
#include "screens/helper/ui/HelperStartupBlock.h"
#include "screens/helper/ui/HelperUpdaterBlock.h"
#include "toolkit/cocoa/ViewExtensions.h"
#include "platform/Clock.h"
#include "platform/DistributedNotificationCenter.h"
#include "foundation/preferences/AppAppearanceManager.h"
#include "foundation/preferences/ApplicationSettings.h"

#include <QtCore/QLoggingCategory>

namespace purgo::helper {

namespace {

Q_LOGGING_CATEGORY(lcFeatures, "purgo.helper.features")

HelperFeaturesManager::Environment completed(HelperFeaturesManager::Environment env, const HelperAppModelPtr &model)
{
    // An entry the caller has set is kept; an empty one gets its default. The settings defaults
    // are functions, not stored values, so a changed setting counts from the next call on.
    if (!env.blocksFactory)
        env.blocksFactory = std::make_shared<FeaturesBlocksFactoryImpl>(model);
    if (!env.headerPresenter)
        env.headerPresenter = HelperApplicationsFeatureBlockPresenter::make();
    if (!env.workInTestMode)
        env.workInTestMode = [] { return HelperSettings::shared().workInTestMode(); };
    if (!env.allowShowNewStartupItemsBadge)
        env.allowShowNewStartupItemsBadge = [] { return HelperSettings::shared().allowShowNewStartupItemsBadge(); };
    if (!env.allowShowNewUpdatesBadge)
        env.allowShowNewUpdatesBadge = [] { return HelperSettings::shared().allowShowNewUpdatesBadge(); };
    if (!env.applyAppearance)
        env.applyAppearance = [] {
            AppAppearanceManager::shared().prepareBeforeAppWindowAppearsWithUserDefaults(UserDefaultsSettings::appGroupDefaults());
        };
    return env;
}

} // namespace

// --- FeaturesBlocksFactoryImpl -------------------------------------------------------------------

HelperFeatureBlockPtr FeaturesBlocksFactoryImpl::makeBlock(HelperFeature feature) const
{
    HelperFeatureBlockPtr block;
    switch (feature) {
    case HelperFeature::startupPrograms:
        block = HelperStartupItemsBlockPresenter::make();
        break;
    case HelperFeature::update:
        block = HelperUpdaterBlockPresenter::make();
        break;
    case HelperFeature::unusedApps:
        block = HelperUnusedAppsBlockPresenter::make();
        break;
    }
    // A value outside the cases leaves the block null, and addBlock then skips the feature. The
    // model is attached here, before addBlock makes the manager the delegate.
    if (block)
        block->configure(m_appModel);
    return block;
}

// --- HelperFeaturesManager -----------------------------------------------------------------------

std::shared_ptr<HelperFeaturesManager> HelperFeaturesManager::make(HelperAppModelPtr appModel, const QList<HelperFeature> &features,
                                                                   std::weak_ptr<HelperPresenter> presenter,
                                                                   std::weak_ptr<StatusItemHandler> statusItemHandler,
                                                                   Environment environment)
{
    // The weak pointers below and shared_from_this in addBlock need an existing shared owner, so
    // this work cannot move into the constructor.
    auto manager = std::make_shared<HelperFeaturesManager>(Private{}, std::move(appModel), std::move(presenter),
                                                           std::move(statusItemHandler), std::move(environment));
    if (manager->m_appModel)
        manager->m_appModel->setListener(std::weak_ptr<HelperAppModelObserver>(manager));
    for (const HelperFeature feature : features)
        manager->addBlock(feature);
    if (manager->m_headerPresenter)
        manager->m_headerPresenter->configure(manager->m_appModel);
    // The header view is placed only if the window controller already exists and offers a
    // background view for it.
    if (const auto wcPresenter = manager->m_helperWCPresenter.lock()) {
        HelperWC *wc = wcPresenter->helperWC();
        if (wc && manager->m_headerPresenter && wc->helperHeaderWindowBackgroundView())
            addToContainer(manager->m_headerPresenter->vc()->view(), wc->helperHeaderWindowBackgroundView());
    }

    // The handlers hold the manager weakly: a late notification neither keeps it alive nor reaches
    // a destroyed one.
    std::weak_ptr<HelperFeaturesManager> weak = manager;
    auto &center = platform::NotificationCenter::defaultCenter();
    manager->m_openedObserver = center.addObserver(HelperNotificationsNames::windowWasOpened, {}, [weak](const platform::Notification &) {
        if (const auto self = weak.lock())
            self->windowWasOpened();
    }, platform::DispatchQueue::main());
    manager->m_closedObserver = center.addObserver(HelperNotificationsNames::windowWasClosed, {}, [weak](const platform::Notification &) {
        if (const auto self = weak.lock())
            self->windowWasClosed();
    }, platform::DispatchQueue::main());
    if (manager->m_env.observeAppearance) {
        auto token = platform::DistributedNotificationCenter::defaultCenter().addObserver(
            AppAppearanceManager::appearanceChangedNotificationName,
            [weak](const QString &, const QString &, const QVariantMap &, const platform::NotificationSender &) {
                if (const auto self = weak.lock())
                    self->mainAppearanceWasUpdated();
            });
        // A failed subscription is not fatal. The reason is logged and the manager goes on without
        // following the main application's appearance.
        if (token)
            manager->m_appearanceObserver = std::move(*token);
        else
            qCInfo(lcFeatures) << "the appearance of the main application is not followed:" << token.error().message();
    }
    return manager;
}

// Members are initialised in the order of the class, not of this list. m_env comes before
// m_appModel, so completed still sees the model before it is moved away, and m_headerPresenter can
// read the completed m_env. Declaring m_appModel above m_env would give the default factory an
// empty model.
HelperFeaturesManager::HelperFeaturesManager(Private, HelperAppModelPtr appModel, std::weak_ptr<HelperPresenter> presenter,
                                             std::weak_ptr<StatusItemHandler> statusItemHandler, Environment environment)
    : m_env(completed(std::move(environment), appModel)), m_helperWCPresenter(std::move(presenter)),
      m_headerPresenter(m_env.headerPresenter), m_appModel(std::move(appModel)), m_statusItemHandler(std::move(statusItemHandler))
{
}

HelperFeaturesManager::~HelperFeaturesManager()
{
    if (m_timer)
        m_timer->setIsActive(false);
}

// The first block of a feature wins; a duplicate in the list is ignored, as is a feature for which
// the factory returns null. Without a window controller the block still receives scan results, but
// its view is not placed.
void HelperFeaturesManager::addBlock(HelperFeature feature)
{
    if (m_featuresBlocks.count(feature))
        return;
    HelperFeatureBlockPtr block = m_env.blocksFactory->makeBlock(feature);
    if (!block)
        return;
    m_featuresBlocks.emplace(feature, block);
    block->setDelegate(std::weak_ptr<HelperFeatureBlockDelegate>(shared_from_this()));
    if (QWidget *view = block->blockView())
        if (const auto presenter = m_helperWCPresenter.lock())
            if (HelperWC *wc = presenter->helperWC())
                wc->addBlockView(view, feature);
}

QDateTime HelperFeaturesManager::now() const
{
    // Uses the clock of the queue that also runs the delays, so dates and delays stay on the same
    // time.
    return platform::DispatchQueue::main().clock()->now();
}

QWidget *HelperFeaturesManager::window() const
{
    // Null when the presenter is gone or has no window controller; configureScans and
    // updateBadgeIfPossible then leave the badge alone.
    const auto presenter = m_helperWCPresenter.lock();
    HelperWC *wc = presenter ? presenter->helperWC() : nullptr;
    return wc ? wc->window() : nullptr;
}

// --- scans ---------------------------------------------------------------------------------------

void HelperFeaturesManager::configureScans()
{
    // A second call would start a second chain of delayed steps beside the first. The queue below
    // takes all helper features, including those that have no block.
    if (m_isScanWasConfigired)
        return;
    m_isScanWasConfigired = true;
    m_featuresForDelayedScan = allHelperFeatures();
    scheduleDelayedScan();
    restartTimer();
    if (window())
        setBadgeState(computeBadge());
}

void HelperFeaturesManager::scheduleDelayedScan()
{
    // Waits for one step; the scan started by that step calls this method again when it finishes.
    // With three features, a delay of 300 s and scans of 20 s, the scans start at 300, 620 and 940
    // s and a last, empty step comes at 1260 s.
    const qint64 delay = m_env.workInTestMode() ? testModeDelayedScanMs : delayedScanMs;
    std::weak_ptr<HelperFeaturesManager> weak = weak_from_this();
    platform::DispatchQueue::main().asyncAfter(delay, [weak] {
        if (const auto self = weak.lock())
            self->runDelayedStep();
    });
}

void HelperFeaturesManager::runDelayedStep()
{
    // The queue is empty after the last feature or because fullRescan cleared it. Nothing is
    // scheduled from here, so the chain ends. With the date set, the next opening of the window
    // rescans silently, or not at all within 10 s.
    if (m_featuresForDelayedScan.isEmpty()) {
        m_lastAttemptToScanDate = now();
        return;
    }
    // The feature leaves the queue before its scan starts. If a full rescan clears the queue
    // meanwhile, the completion below still schedules one more step, which finds nothing and ends
    // the chain.
    const HelperFeature feature = m_featuresForDelayedScan.takeFirst();
    std::weak_ptr<HelperFeaturesManager> weak = weak_from_this();
    m_appModel->scanFeature(feature, false, [weak, feature] {
        const auto self = weak.lock();
        if (!self)
            return;
        if (const auto found = self->m_featuresBlocks.find(feature); found != self->m_featuresBlocks.end())
            found->second->infoDidChange();
        self->scheduleDelayedScan();
    });
}

void HelperFeaturesManager::restartTimer()
{
    // The old timer is made inactive before it is replaced, so two never run side by side. The
    // interval starts afresh: a window closed 1700 s into a wait puts the next rescan 1800 s after
    // the closing, not 100 s.
    if (m_timer) {
        m_timer->setIsActive(false);
        m_timer.reset();
    }
    const double interval = m_env.workInTestMode() ? testModeRescanIntervalSeconds : rescanIntervalSeconds;
    std::weak_ptr<HelperFeaturesManager> weak = weak_from_this();
    m_timer = PGTimer::make(platform::DispatchQueue::main(), interval, [weak] {
        if (const auto self = weak.lock())
            self->fullRescan(true);
    });
    m_timer->setIsActive(true);
    m_timer->schedule();
}

void HelperFeaturesManager::fullRescan(bool silent)
{
    // A request during a full rescan is dropped, not queued. The flag is raised before the model
    // is called, so that a finish reported from within that call can still lower it. The delayed
    // queue is cleared because this scan covers the same features.
    if (m_isFullRescanning)
        return;
    m_isFullRescanning = true;
    m_featuresForDelayedScan.clear();
    m_appModel->scanFeatures(allHelperFeatures(), silent);
}

void HelperFeaturesManager::featureScanDidFinish(HelperFeature feature)
{
    if (const auto found = m_featuresBlocks.find(feature); found != m_featuresBlocks.end())
        found->second->infoDidChange();
}

void HelperFeaturesManager::scanDidFinish(const QList<HelperFeature> &features)
{
    // The lists must match in content and order. A finish reported for a single feature therefore
    // leaves the flag raised, and further full rescans stay blocked until the complete one ends.
    if (features == allHelperFeatures())
        m_isFullRescanning = false;
}

// --- the window ----------------------------------------------------------------------------------

void HelperFeaturesManager::windowWasOpened()
{
    for (const auto &[feature, block] : m_featuresBlocks)
        block->windowWasOpened();
    const QDateTime current = now();
    // Without a date the rescan is not silent; with one it is silent and needs a gap of 10 s. The
    // date moves with every opening, even one that scans nothing: after openings at 0 s and 7 s,
    // one at 14 s is measured from 7 s and does not rescan.
    if (!m_lastAttemptToScanDate)
        fullRescan(false);
    else if (double(m_lastAttemptToScanDate->msecsTo(current)) / 1000.0 >= intervalBetweenUpdatesSeconds)
        fullRescan(true);
    m_lastAttemptToScanDate = current;
}

void HelperFeaturesManager::windowWasClosed()
{
    for (const auto &[feature, block] : m_featuresBlocks)
        block->windowWasClosed();
    restartTimer();
}

void HelperFeaturesManager::mainAppearanceWasUpdated()
{
    m_env.applyAppearance();
}

// --- the badge -----------------------------------------------------------------------------------

BadgeState HelperFeaturesManager::computeBadge()
{
    // Not a pure query: while the window shows, the blocks are told again that it is open, and the
    // badge is empty.
    if (QWidget *w = window(); w && w->isVisible()) {
        for (const auto &[feature, block] : m_featuresBlocks)
            block->windowWasOpened();
        return {};
    }
    // Count and tool tip grow together, from the blocks whose setting allows it. With 2 new
    // startup items and 3 updates the count is 5 and the tip has two lines; with the startup badge
    // switched off it is 3 with one line.
    qint64 count = 0;
    QString text;
    auto appendLine = [&text](const QString &line) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += line;
    };
    // The startup line first, then the updates line.
    for (const auto &[feature, block] : m_featuresBlocks) {
        switch (feature) {
        case HelperFeature::startupPrograms:
            if (m_env.allowShowNewStartupItemsBadge()) {
                const qint64 n = block->badgeCount();
                count += n;
                if (n > 0)
                    appendLine(HelperLocalizable::countOfNewFoundStartupApps(QString::number(n)));
            }
            break;
        case HelperFeature::update:
            if (m_env.allowShowNewUpdatesBadge()) {
                const qint64 n = block->badgeCount();
                count += n;
                if (n > 0)
                    appendLine(HelperLocalizable::countOfNewFoundUpdates(QString::number(n)));
            }
            break;
        case HelperFeature::unusedApps:
            break;
        }
    }
    BadgeState state;
    state.count = count;
    if (!text.isEmpty())
        state.toolTip = text;
    return state;
}

void HelperFeaturesManager::setBadgeState(const BadgeState &state)
{
    // The state is stored even if the handler is gone. A first result of 0 without a tool tip
    // equals the initial state, so the handler is not called for it.
    const BadgeState old = std::exchange(m_badgeState, state);
    if (old == state)
        return;
    if (const auto handler = m_statusItemHandler.lock())
        handler->updateStatusItem(state.count, state.toolTip);
}

void HelperFeaturesManager::newItemsCountDidChange()
{
    updateBadgeIfPossible();
}

void HelperFeaturesManager::updateBadgeIfPossible()
{
    // Without a window the last badge stays as it is.
    if (window())
        setBadgeState(computeBadge());
}

} // namespace purgo::helper
