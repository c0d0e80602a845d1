/*
 * Opens the history window through an installed factory and runs restores through a pipeline,
 * keeping one presenter and one pipeline at a time. The factory has to be installed before
 * `present` is called. It sits in a function-local static behind its own mutex, while the
 * presenter and the pipeline are plain members without a lock.
 */
#include "engine/history/model/HRCustomLogs.h"
#include "screens/history/HRRestorationManager.h"

#include "engine/history/log/HRAccessSaver.h"
#include "engine/history/model/HRViewModels.h"
#include "platform/Dispatch.h"

#include <QtCore/QLoggingCategory>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcHistoryService, "purgo.history.service")

std::mutex &presenterFactoryLock()
{
    static std::mutex lock;
    return lock;
}

std::shared_ptr<HRRestorationPresenterFactory> &installedPresenterFactory()
{
    static std::shared_ptr<HRRestorationPresenterFactory> factory;
    return factory;
}

} // namespace

// The handler captures `this`. The observer is the last member declared, so both counters are
// initialised before a notification can reach them.
HRResultsPoolImpl::HRResultsPoolImpl()
    : m_observer(platform::NotificationCenter::defaultCenter().addObserver(
          HRStartupItemActionPerformerNotifications::loginItemStateChangedNotification(), {},
          [this](const platform::Notification &) { loginItemStateWasChanged(); }))
{
}

HRRestorationManager &HRRestorationManager::shared()
{
    // Never destroyed: what it holds must not outlive the registries it uses (release() drops
    // it while the program still runs).
    static auto *manager = new HRRestorationManager;
    return *manager;
}

void HRRestorationManager::release()
{
    m_presenter.reset();
    m_removeRestorationManager.reset();
}

void HRRestorationManager::setPresenterFactory(std::shared_ptr<HRRestorationPresenterFactory> factory)
{
    std::lock_guard guard(presenterFactoryLock());
    installedPresenterFactory() = std::move(factory);
}

bool HRRestorationManager::hasPresenterFactory()
{
    std::lock_guard guard(presenterFactoryLock());
    return bool(installedPresenterFactory());
}

void HRRestorationManager::present(QWidget *window, const std::shared_ptr<HRFileRestorationWindowControllerListener> &listener)
{
    if (!window)
        return;
    std::shared_ptr<HRRestorationPresenterFactory> factory;
    {
        // The factory is copied under the lock and used after it is released. `make` can therefore
        // call `hasPresenterFactory` without deadlocking on this non-recursive mutex, and the copy
        // keeps the factory alive meanwhile.
        std::lock_guard guard(presenterFactoryLock());
        factory = installedPresenterFactory();
    }
    if (!factory) {
        qCWarning(lcHistoryService) << "no history window is installed";
        return;
    }
    if (const auto bookmarks = HRAccessSaver::shared())
        (void)bookmarks->loadAll();
    // The new presenter is built before the previous one is let go.
    m_presenter = factory->make(window, listener);
    if (m_presenter)
        m_presenter->start();
}

void HRRestorationManager::restore(const QList<HRRemovalLogPtr> &logs, RestoreCompletion completion)
{
    m_removeRestorationManager = std::make_shared<HRRestoreOperationManagerImpl>();
    if (const HRRestoreOperationManagerPtr pipeline = m_removeRestorationManager) {
        // The total is the size of the list the pipeline reports: 5 logs with 2 not restored give
        // `completion(2, 5)`.
        pipeline->restore(logs, [completion = std::move(completion)](const QList<HRRemovalLogPtr> &all, qint64 notRestored) {
            const qint64 total = all.size();
            platform::onMain([completion, notRestored, total] {
                if (completion)
                    completion(notRestored, total);
            });
        });
    }
}

} // namespace purgo
