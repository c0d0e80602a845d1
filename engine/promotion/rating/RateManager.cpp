/*
 * Records launches, recoveries and removals, and after a removal that permits it lets a downloaded
 * script decide whether the first rating window opens. A decision crosses threads: the request
 * starts on the caller's thread, the script is read and run on a queue made for it, and the window
 * is opened from the main queue. Answers from the pages then arrive in `handlePageAction`, which
 * counts them and closes one window before opening the next. The script is given the same
 * statistics that these events feed, so an event is recorded before a decision is asked for.
 */
#include "engine/promotion/rating/RateManager.h"

#include "platform/Dispatch.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>

#include <mutex>

namespace purgo {

namespace {

/// The factory in its loader-making role, held by the loaders container.
class LoadersFactoryOf final : public RateLoadersFactory
{
public:
    explicit LoadersFactoryOf(std::shared_ptr<RateManagerFactory> factory) : m_factory(std::move(factory)) {}
    RateUniversalHTMLLoaderPtr makeLoader(const QString &typeIdentifier, const QString &variant) override
    {
        return m_factory->makeLoader(typeIdentifier, variant);
    }

private:
    std::shared_ptr<RateManagerFactory> m_factory;
};

} // namespace

std::shared_ptr<RateManager> RateManager::make(std::shared_ptr<RateManagerFactory> factory,
                                               std::shared_ptr<TimeSource> timeSource)
{
    if (!factory)
        return nullptr;
    // The object must already belong to a shared pointer before it can be registered as a
    // listener, so registration happens here and not in the constructor.
    auto manager = std::make_shared<RateManager>(Private{}, std::move(factory), std::move(timeSource));
    manager->setUpLoaders();
    if (manager->m_presenter)
        manager->m_presenter->listeners().addListener(std::static_pointer_cast<RateHTMLPresenterListener>(manager));
    return manager;
}

// Members are initialised in the order the class declares them, so `m_timeSource` has to stay
// declared before `m_analyticsManager`, which receives it. `factory` is copied and not moved
// because later initialisers still read it. A null time source is replaced by the system clock.
RateManager::RateManager(Private, std::shared_ptr<RateManagerFactory> factory, std::shared_ptr<TimeSource> timeSource)
    : m_loaders(std::make_shared<LoadersFactoryOf>(factory))
    , m_presenter(factory->makePresenter())
    , m_decompressor(factory->dataDecompressor())
    , m_factory(factory)
    , m_timeSource(timeSource ? std::move(timeSource) : std::make_shared<RealTimeSource>())
    , m_analyticsManager(std::make_unique<UserActionsAnalyticsManager>(
          factory->analyticsDirectory().toLocalFile(), m_timeSource, std::make_shared<RealDispatchStrategy>(),
          std::make_shared<VersionSourceImp>()))
{
}

RateManager::~RateManager()
{
    // During destruction `weak_from_this()` has already expired and can't be locked, so the raw
    // pointer is passed along with it.
    if (m_presenter)
        m_presenter->listeners().removeListener(weak_from_this(), this);
}

// Making the loaders up front gives their downloads time before the first decision. A window
// absent from the factory's list still gets its loader on first use, through `loaderForWindow`.
void RateManager::setUpLoaders()
{
    QStringList identifiers;
    for (const WindowIdentifier window : m_factory->windowIdentifiers())
        identifiers.append(rawValue(window));
    if (!identifiers.isEmpty())
        m_loaders.makeLoaders(identifiers, variant);
}

RateUniversalHTMLLoaderPtr RateManager::loaderForWindow(WindowIdentifier window)
{
    return m_loaders.loader(rawValue(window), variant);
}

void RateManager::onRemoveCompleted(bool success, bool containsPL, bool containsRegularFiles, QObject *contextWindow,
                                    bool canAutoShowInTheContext)
{
    // Recorded whether or not a window may be shown, and before the request, so that the decision
    // can take this removal into account.
    m_analyticsManager->addRemoveAction(success, containsPL, containsRegularFiles);
    if (canAutoShowInTheContext)
        requestAutomaticDisplay(contextWindow);
}

void RateManager::onRecoveryUsed()
{
    m_analyticsManager->recoveryActions()->addAction();
}

void RateManager::onDidFinishLaunch()
{
    m_analyticsManager->launchActions()->addAction();
}

void RateManager::requestAutomaticDisplay(QObject *window)
{
    // An inactive loader or a missing path ends the request before the group is entered, so
    // `waitForDecisions` has nothing to wait for.
    const RateUniversalHTMLLoaderPtr loader = loaderForWindow(m_factory->initialWindowIdentifier());
    if (!loader || !loader->isActive())
        return;
    const std::optional<QString> path = loader->pathToJS();
    if (!path)
        return;
    // A queue of its own for every decision, as the script may take its whole budget.
    auto queue = std::make_shared<platform::SerialQueue>(QStringLiteral("RateManager.jsRequest"));
    // A waiting decision keeps neither the manager nor the window alive. If the window is
    // destroyed meanwhile, the pointer reads as null and the presenter falls back to its previous
    // parent.
    const std::weak_ptr<RateManager> weak = weak_from_this();
    const QPointer<QObject> parent(window);
    // Entered before queueing, so a wait that starts right after this call already sees the
    // decision. Each path below must leave exactly once: the main-queue block when a window is to
    // be shown, the else branch otherwise.
    m_decisions.enter();
    // The block holds its own queue, as the local reference ends when this method returns. It also
    // holds a copy of the group, so that it can leave even when the manager is gone.
    queue->async([weak, parent, path = *path, queue, group = m_decisions] {
        const auto self = weak.lock();
        const bool show = self && self->evaluateDisplayScript(path);
        if (show) {
            platform::DispatchQueue::main().async([weak, parent, group] {
                // Locked again because the manager may have been destroyed between the two queues.
                // Leaving comes after the window work, so a finished wait covers that too.
                if (const auto manager = weak.lock())
                    manager->showInitialWindow(parent.data());
                group.leave();
            });
        } else {
            group.leave();
        }
    });
}

bool RateManager::evaluateDisplayScript(const QString &path) const
{
    if (!m_decompressor)
        return false;
    const std::optional<QByteArray> script = readDisplayScript(path, *m_decompressor, m_publicKeyPath);
    if (!script)
        return false;
    // The script receives these by position: the statistics, the variant, then the current time in
    // seconds. Taking the snapshot blocks until every store has answered, which is one more reason
    // to run this away from the main thread.
    const QVariantList arguments{m_analyticsManager->actionsSnapshot(), variant, m_timeSource->timeIntervalSince1970()};
    return m_jsHandler.shouldDisplay(*script, arguments);
}

void RateManager::showInitialWindow(QObject *window)
{
    if (!m_presenter)
        return;
    const RateUniversalHTMLLoaderPtr loader = loaderForWindow(m_factory->initialWindowIdentifier());
    // Only a sheet that was really scheduled is counted. Its key is the bare type identifier,
    // while answers are counted under the identifier, a hyphen and the action.
    if (!loader || !m_presenter->present(loader, window))
        return;
    // Counts how often the rating sequence started.
    countRateAction(loaderForWindow(m_factory->initialWindowIdentifier())->typeIdentifier());
}

void RateManager::countRateAction(const QString &key)
{
    const auto &family = m_analyticsManager->rateActions();
    // Held from the lookup until the action is added. A key without a container is not counted.
    std::lock_guard lock(family->containersLock());
    if (const auto container = family->container(key))
        container->addAction();
}

void RateManager::present(WindowIdentifier window)
{
    if (!m_presenter)
        return;
    const RateUniversalHTMLLoaderPtr loader = loaderForWindow(window);
    if (loader)
        static_cast<void>(m_presenter->present(loader, nullptr));
}

void RateManager::handlePageAction(const QString &action, const RateUniversalHTMLLoaderPtr &loader)
{
    if (!loader)
        return;
    const QString type = loader->typeIdentifier();
    // Counting comes before any check of the window or action, so even an answer that leads
    // nowhere is recorded. For a loader of type T, "action_in_like" is counted under
    // "T-action_in_like".
    countRateAction(type + QLatin1Char('-') + action);
    const std::optional<WindowIdentifier> window = windowIdentifierFromRawValue(type);
    if (!window || !m_presenter)
        return;
    const auto dismiss = [this] { m_presenter->dismiss(); };
    switch (*window) {
    case WindowIdentifier::likeDislike:
        // The current sheet goes first because the presenter shows one at a time. An action that
        // matches none of the names below just closes the window.
        dismiss();
        if (action == QLatin1String("action_in_dislike"))
            present(WindowIdentifier::complaint);
        else if (action == QLatin1String("action_in_like"))
            present(WindowIdentifier::rate);
        else if (action == QLatin1String("action_in_likeFour"))
            present(WindowIdentifier::rateFour);
        return;
    case WindowIdentifier::complaint:
        dismiss();
        // Without a callback the complaint page simply closes.
        if (action == QLatin1String("action_cm_contactus") && m_contactUsPresenter)
            m_contactUsPresenter();
        return;
    case WindowIdentifier::rate:
    case WindowIdentifier::rateFour:
        // Every answer of the rate pages closes them; the store link is the page's own.
        dismiss();
        return;
    }
}

bool RateManager::waitForDecisions(qint64 timeoutMs) const
{
    if (!platform::isMainThread())
        return m_decisions.wait(timeoutMs);
    // On the main thread the answer itself needs the event loop.
    QElapsedTimer clock;
    clock.start();
    // The time limit is checked between rounds of up to 20 ms of event handling, so a slow handler
    // can push the wait past `timeoutMs`.
    while (m_decisions.count() > 0) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace purgo
