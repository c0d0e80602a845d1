#pragma once

#include "engine/history/model/HRRemovalSessions.h"
#include "engine/history/restore/HRRestoreOperations.h"
#include "platform/NotificationCenter.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

/// The one entry through which the program opens the removal history, and the service that
/// restores the files the history window chose.
///
///     HRRestorationManager::shared().present(mainWindow, listener); // shows the history sheet
///     HRRestorationManager::shared().restore(items, [](qint64 errors, qint64 total) { ... }); // main thread
///
/// The history window itself comes through `HRRestorationPresenterFactory`, which the start-up
/// wiring installs (the window's presenter lives above this library).
namespace purgo {

/// What one opening of the history window changed.
class HRResultsPool
{
public:
    virtual ~HRResultsPool() = default;
    [[nodiscard]] virtual qint64 successfulyCount() const = 0;
    /// Something was restored or a startup program was switched: the applications should be
    /// scanned again.
    [[nodiscard]] virtual bool hasChanges() const = 0;
};
using HRResultsPoolPtr = std::shared_ptr<HRResultsPool>;

class HRResultsPoolMutable
{
public:
    virtual ~HRResultsPoolMutable() = default;
    virtual void add(qint64 errorsCount, qint64 totalCount) = 0;
};

/// Counts the restored files of its openings and hears the history's startup-program switches
/// (the notification of `HRStartupItemActionPerformerNotifications`) for as long as it lives.
class HRResultsPoolImpl final : public HRResultsPool, public HRResultsPoolMutable
{
public:
    HRResultsPoolImpl();
    HRResultsPoolImpl(const HRResultsPoolImpl &) = delete;
    HRResultsPoolImpl &operator=(const HRResultsPoolImpl &) = delete;

    [[nodiscard]] qint64 successfulyCount() const override { return m_successfulyCount; }
    void setSuccessfulyCount(qint64 count) { m_successfulyCount = count; }
    [[nodiscard]] bool loginItemsStateChanged() const { return m_loginItemsStateChanged; }
    void setLoginItemsStateChanged(bool changed) { m_loginItemsStateChanged = changed; }
    [[nodiscard]] bool hasChanges() const override { return m_successfulyCount > 0 || m_loginItemsStateChanged; }
    /// The notification's handler.
    void loginItemStateWasChanged() { m_loginItemsStateChanged = true; }
    /// Adds the files that were restored: `totalCount` minus `errorsCount`.
    void add(qint64 errorsCount, qint64 totalCount) override { m_successfulyCount += totalCount - errorsCount; }

private:
    std::atomic<qint64> m_successfulyCount = 0;
    std::atomic_bool m_loginItemsStateChanged = false;
    platform::ObserverToken m_observer;
};

/// Told when the history window closes.
class HRFileRestorationWindowControllerListener
{
public:
    virtual ~HRFileRestorationWindowControllerListener() = default;
    virtual void fileRestorationWindowWantsToBeClosed(QWidget *window, const HRResultsPoolPtr &result) = 0;
};

/// The history window's presenter.
class HRRestorationPresenter
{
public:
    virtual ~HRRestorationPresenter() = default;
    /// Shows the scanning state and starts the first scan.
    virtual void start() = 0;
};
using HRRestorationPresenterPtr = std::shared_ptr<HRRestorationPresenter>;

/// Makes a presenter, which builds the history window as a sheet over `window`.
class HRRestorationPresenterFactory
{
public:
    virtual ~HRRestorationPresenterFactory() = default;
    [[nodiscard]] virtual HRRestorationPresenterPtr
    make(QWidget *window, const std::shared_ptr<HRFileRestorationWindowControllerListener> &listener) = 0;
};

/// One per process, never destroyed (the logs it holds use the process-wide registries up to
/// the end). Main thread only.
class HRRestorationManager final
{
public:
    using RestoreCompletion = std::function<void(qint64 errorsCount, qint64 totalCount)>;

    [[nodiscard]] static HRRestorationManager &shared();

    /// Makes every saved Trash location accessible, then presents a new history window over
    /// `window` (kept as the only presenter) and starts it. Nothing without a window or before
    /// the start-up wiring installed the presenter factory.
    void present(QWidget *window, const std::shared_ptr<HRFileRestorationWindowControllerListener> &listener);
    /// Restores through a new pipeline (kept until the next restore); `completion` runs later
    /// on the main thread with the number not restored and the number given.
    void restore(const QList<HRRemovalLogPtr> &logs, RestoreCompletion completion);

    /// Drops the presenter and the restore pipeline with what they hold: the end of the program
    /// calls this while its windows and the application object still exist.
    void release();

    [[nodiscard]] HRRestorationPresenterPtr presenter() const { return m_presenter; }
    [[nodiscard]] HRRestoreOperationManagerPtr removeRestorationManager() const { return m_removeRestorationManager; }

    /// Start-up wiring: the factory of the history window's presenter.
    static void setPresenterFactory(std::shared_ptr<HRRestorationPresenterFactory> factory);
    /// Whether the program has set it.
    [[nodiscard]] static bool hasPresenterFactory();

private:
    HRRestorationManager() = default;

    HRRestorationPresenterPtr m_presenter;
    HRRestoreOperationManagerPtr m_removeRestorationManager;
};

} // namespace purgo
