/*
 * Keeps an offer's presenter ready and shows it on request. A notification on the main queue leads
 * through the stored choice, the link and the presenter factory to a kept presenter, which
 * present() then uses. The factory and the launch step share one store guarded by one mutex.
 */
#include "screens/main-window/ToolsOffer.h"

#include "foundation/links/PGLink.h"
#include "platform/Dispatch.h"
#include "platform/UserDefaults.h"
#include "engine/promotion/PromoModeManager.h"
#include "foundation/utilities/AppNotification.h"

#include <QtCore/QMutex>

namespace purgo {

namespace {

struct Factory
{
    QMutex mutex;
    SelectionPresenterFactory make;
    std::function<void()> launchStep;
};

// Built on first use, so a setter works however early in start-up it is called.
Factory &factory()
{
    static Factory instance;
    return instance;
}

} // namespace

ToolsOffer::ToolsOffer(QString identifier, int linkType, qint64 choice, std::function<QWidget *()> windowBlock)
    : m_identifier(std::move(identifier))
    , m_linkType(linkType)
    , m_choice(choice)
    , m_windowBlock(std::move(windowBlock))
{
    m_observer = platform::NotificationCenter::defaultCenter().addObserver(
        AppNotification::isKovalaCanBeShown_AutomaticallyNotificationName(), {},
        [this](const platform::Notification &) { onToolsAutoShowUpdated(); }, platform::DispatchQueue::main());
}

void ToolsOffer::setPresenterFactory(SelectionPresenterFactory make)
{
    const QMutexLocker lock(&factory().mutex);
    factory().make = std::move(make);
}

bool ToolsOffer::hasPresenterFactory()
{
    const QMutexLocker lock(&factory().mutex);
    return bool(factory().make);
}

void ToolsOffer::onToolsAutoShowUpdated()
{
    // An unset key reads as 0, so an offer with choice 1 or 2 stays idle until its number is
    // stored.
    if (platform::UserDefaults::standard()->integer(SelectionManager::AutoShowGroupKey, 0) != m_choice)
        return;
    const std::optional<QUrl> link = ObjcLinkManager::urlForLinkType(m_linkType);
    if (!link)
        return;
    // Copied under the lock but called after it: QMutex is not recursive, so a factory that itself
    // called setPresenterFactory() would otherwise deadlock.
    SelectionPresenterFactory make;
    {
        const QMutexLocker lock(&factory().mutex);
        make = factory().make;
    }
    if (!make)
        return;
    // A null result leaves the earlier presenter in place.
    if (SelectionPresenterPtr presenter = make(PromoModeManager::shared()->urlAccordingToTestMode(*link), m_identifier, m_windowBlock))
        m_selectionPresenter = std::move(presenter);
}

void ToolsOffer::present() const
{
    if (m_selectionPresenter)
        m_selectionPresenter->present();
}

void ApplicationsScreenPromotion::setLaunchStep(std::function<void()> step)
{
    const QMutexLocker lock(&factory().mutex);
    factory().launchStep = std::move(step);
}

bool ApplicationsScreenPromotion::hasLaunchStep()
{
    const QMutexLocker lock(&factory().mutex);
    return bool(factory().launchStep);
}

void ApplicationsScreenPromotion::runLaunchStep()
{
    // Copied out for the same reason: the step may set another one while it runs.
    std::function<void()> step;
    {
        const QMutexLocker lock(&factory().mutex);
        step = factory().launchStep;
    }
    if (step)
        step();
}

} // namespace purgo
