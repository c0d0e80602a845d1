/*
 * Connects the updater to a DelayedPerformer that holds post-update blocks back. start() opens the
 * first wait and registers the manager as delegate; from then on events arrive in
 * updaterDidReceive(), which starts a new wait, releases the blocks or leaves the wait alone. Some
 * events also set or clear the remind-later time in the defaults, which
 * checkForUpdatesInBackground() consults before it asks the updater. SparkleManager forwards to
 * one such manager, and shared() builds it from an empty configuration.
 */
#include "foundation/selfupdate/SparkleManager.h"
#include "platform/Clock.h"

#include <QtGui/QAction>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>

namespace purgo {

namespace {

using platform::UpdaterEvent;

/// The application's window with this object name (or its widget's), lifted to the floating level.
void raiseApplicationWindow(const QString &identifier)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    const auto windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows) {
        const QString name = window->objectName();
        // The identifier X matches a window named X or XWindow, and the search stops at the first
        // match.
        if (name != identifier && name != identifier + QStringLiteral("Window"))
            continue;
        window->setFlag(Qt::WindowStaysOnTopHint, true);
        if (!window->isVisible()) {
            window->show();
            window->raise();
            window->requestActivate();
        }
        return;
    }
}

} // namespace

std::shared_ptr<SparkleManagerInternal> SparkleManagerInternal::make(Configuration configuration)
{
    // start() is a separate step because weak_from_this() is empty until a shared_ptr owns the
    // object, which is not yet so inside the constructor.
    auto manager = std::make_shared<SparkleManagerInternal>(Private{}, std::move(configuration));
    manager->start();
    return manager;
}

// The initialisers rely on the order of the members in the class: m_queue is declared before
// m_delayedPerformer, so it is ready to be passed on.
SparkleManagerInternal::SparkleManagerInternal(Private, Configuration configuration)
    : m_updater(configuration.updater ? std::move(configuration.updater) : platform::Updater::shared())
    , m_defaults(configuration.defaults ? std::move(configuration.defaults) : platform::UserDefaults::standard())
    , m_clock(configuration.clock ? std::move(configuration.clock) : platform::Clock::defaultClock())
    , m_queue(configuration.queue ? *configuration.queue : platform::DispatchQueue::main())
    , m_raiseWindow(configuration.raiseWindow ? std::move(configuration.raiseWindow) : &raiseApplicationWindow)
    , m_delayedPerformer(InitialWaitingInterval, m_queue)
{
}

void SparkleManagerInternal::start()
{
    // The wait starts before the delegate is set, so an event that arrives during the set-up can
    // still restart or end it.
    m_delayedPerformer.restartWait();
    m_updater->setDelegate(weak_from_this());
    m_updater->setAutomaticallyChecksForUpdates(true);
    m_updater->resetUpdateCycle();
    if (const auto lastCheck = m_updater->lastUpdateCheckDate(); lastCheck && lastCheck->isValid()) {
        const double elapsed = double(lastCheck->msecsTo(m_clock->now())) / 1000.0;
        // With an interval of 3600 s, a check 100 s ago releases at once, while one exactly 3600 s
        // ago does not. A date in the future gives a negative elapsed time and releases too;
        // without a valid date the first wait stands.
        if (m_updater->updateCheckInterval() > elapsed)
            m_delayedPerformer.performAllOperations(); // no scheduled check is due
    }
}

void SparkleManagerInternal::registerCheckForUpdate(QAction *menuItem)
{
    if (!menuItem)
        return;
    const std::weak_ptr<platform::Updater> updater = m_updater;
    // The item is also the context object, so the connection ends with it and the captured pointer
    // is not used afterwards. The weak reference keeps a menu item from prolonging the updater's
    // life.
    QObject::connect(menuItem, &QAction::triggered, menuItem, [updater, menuItem] {
        if (const auto strong = updater.lock())
            strong->checkForUpdates(menuItem);
    });
}

std::optional<QDateTime> SparkleManagerInternal::remindLaterTime() const
{
    const QVariant value = m_defaults->value(RemindLaterKey);
    // The type is compared strictly, so a stored string such as "tomorrow" counts as no time and
    // is not converted.
    if (value.typeId() != QMetaType::QDateTime || !value.toDateTime().isValid())
        return std::nullopt;
    return value.toDateTime();
}

void SparkleManagerInternal::clearRemindLater()
{
    m_defaults->remove(RemindLaterKey);
}

void SparkleManagerInternal::checkForUpdatesInBackground(bool ignoreRemindLaterDelay)
{
    if (!ignoreRemindLaterDelay) {
        if (const auto remindLater = remindLaterTime()) {
            // A time equal to now still holds the check back; once it has passed, the key is
            // cleared and the check goes ahead.
            if (!(m_clock->now() > *remindLater))
                return;
            clearRemindLater();
        }
    }
    m_updater->checkForUpdatesInBackground();
}

void SparkleManagerInternal::proxyCheckFoUpdates(QObject *sender)
{
    m_updater->checkForUpdates(sender);
    if (proxyCheckFoUpdatesBlock)
        proxyCheckFoUpdatesBlock();
}

void SparkleManagerInternal::waitFor(double seconds)
{
    // The interval goes first because restartWait() reads it when it schedules. After the release
    // only the interval changes.
    m_delayedPerformer.setWaitingInterval(seconds);
    m_delayedPerformer.restartWait();
}

// Returns true for the two questions, whether to check and whether to show the alert, and false
// for the other events. A new wait replaces the running one instead of adding to it, so a 1-second
// wait can end sooner than the 20-second one before it.
bool SparkleManagerInternal::updaterDidReceive(platform::Updater &updater, UpdaterEvent event,
                                               const platform::UpdaterEventDetails &details)
{
    switch (event) {
    case UpdaterEvent::MayCheckForUpdates:
        waitFor(4.0);
        return true;
    case UpdaterEvent::DidFinishLoadingAppcast:
    case UpdaterEvent::DidFindValidUpdate:
        waitFor(5.0);
        return false;
    case UpdaterEvent::ShouldShowUpdateAlertForScheduledUpdate: {
        waitFor(20.0);
        const QString identifier = updater.updateAlertWindowIdentifier();
        // The copy is captured instead of `this`, so the delayed call does not need the manager to
        // be alive.
        const auto raise = m_raiseWindow;
        m_queue.asyncAfter(RaiseAlertDelayMs, [raise, identifier] { raise(identifier); });
        return true;
    }
    case UpdaterEvent::UserDidDismissUpdateAlert:
        waitFor(1.0);
        // An ordinary dismissal postpones by one check interval: with 3600 s, a dismissal at 12:00
        // stores 13:00.
        if (details.permanently)
            clearRemindLater();
        else
            m_defaults->set(RemindLaterKey, m_clock->now().addMSecs(qint64(updater.updateCheckInterval() * 1000.0)));
        return false;
    case UpdaterEvent::WillDownloadUpdate:
        waitFor(30.0);
        clearRemindLater();
        return false;
    case UpdaterEvent::DidDownloadUpdate:
    case UpdaterEvent::WillExtractUpdate:
    case UpdaterEvent::DidExtractUpdate:
    case UpdaterEvent::WillInstallUpdate:
    case UpdaterEvent::WillShowModalAlert:
    case UpdaterEvent::DidShowModalAlert:
        waitFor(10.0);
        return false;
    case UpdaterEvent::FailedToDownloadUpdate:
    case UpdaterEvent::UserDidCancelDownload:
    case UpdaterEvent::DidNotFindUpdate:
    case UpdaterEvent::DidAbortWithError:
    case UpdaterEvent::UserDidSkipThisVersion:
    case UpdaterEvent::DidCancelInstallUpdateOnQuit:
        // The held blocks run inside this call, on the thread that delivered the event, not on the
        // queue.
        m_delayedPerformer.performAllOperations();
        return false;
    case UpdaterEvent::WillRelaunchApplication:
    case UpdaterEvent::DidRelaunchApplication:
        return false;
    }
    return false;
}

SparkleManager &SparkleManager::shared()
{
    // A function-local static is created exactly once, also under concurrent first calls.
    static SparkleManager instance(SparkleManagerInternal::make({}));
    return instance;
}

SparkleManager::SparkleManager(std::shared_ptr<SparkleManagerInternal> internalManager)
    : m_internalManager(std::move(internalManager))
{
}

} // namespace purgo
