#pragma once

#include "engine/removal-engine/PreOperationsCloseAlertManager.h"
#include "engine/removal-review/OperationsDisplayInfo.h"
#include "engine/removal-tasks/AppleScriptsManager2.h"
#include "engine/removal-tasks/BashScript.h"
#include "engine/updates-core/UpdateAppDisplayItem.h"
#include "engine/updates-core/UpdatePerformer.h"

#include "platform/Dispatch.h"

#include <QtCore/QList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace purgo {

class RemoveDisplayInfoRemovePossibilityChecker;

/// What the update job asks of the layers around it. Each member left empty takes the default
/// stated beside it; tests replace them.
struct ApplicationsUpdaterEnvironment
{
    /// Begins a new update-process log. Default: the shared updates manager's logger.
    std::function<void()> beginProcessLog;
    /// The log the performers report to. Default: the shared updates manager's logger.
    std::function<std::shared_ptr<UpdateProcessLogger>()> processLogger;
    /// Hands the installed updates to discovery. Default: the shared updates manager drops them.
    std::function<void(const std::vector<UpdaterItemPtr> &installed)> dropInstalled;
    /// Shows the quit-running-applications alert. Default: the manager's own sheet.
    std::function<void(const std::shared_ptr<PreOperationsCloseAlertManager> &manager,
                       const std::shared_ptr<AlertSheetHost> &window, bool isRepeatedCheck,
                       std::function<void(PreremovalCloseAlertResponse)> handler)>
        showCloseAlert;
    /// Runs a shell task and reports whether it was performed. Default: a `BashTaskFactory` task.
    std::function<void(const BashScriptPtr &script, const std::shared_ptr<AppleScriptsManager2Delegate> &delegate,
                       std::function<void(bool performed)> completion)>
        runShellTask;
};

/// Installs the updates a user chose, driven by the review and progress panel like a removal.
/// A run asks the user to quit what runs, marks every row waiting, then runs one performer per
/// update with one lane per update source (updates of one source one after another in list
/// order, sources side by side), turns the performers' events into row states and at the end
/// hands the installed updates to discovery.
///
/// Start, stop and the panel's reads come from the main thread; the run's state changes on the
/// job's serial queue. A run finishes exactly once; events of a performer that already sent its
/// final event are ignored.
///
///     auto job = ApplicationsUpdater::initWithItems(updates);
///     job->setListener(panel);
///     job->run(window, false);
class ApplicationsUpdater final : public OperationsDisplayInfo,
                                  public AppleScriptsManager2Delegate,
                                  public std::enable_shared_from_this<ApplicationsUpdater>
{
    struct Private
    {
    };

public:
    [[nodiscard]] static std::shared_ptr<ApplicationsUpdater> initWithItems(const QList<UpdaterItemPtr> &items,
                                                                            ApplicationsUpdaterEnvironment environment = {});
    ApplicationsUpdater(Private, const QList<UpdaterItemPtr> &items, ApplicationsUpdaterEnvironment environment);
    ~ApplicationsUpdater() override;

    /// The rows, one per update in the given order; fixed for the job's life.
    [[nodiscard]] const QList<std::shared_ptr<UpdateAppDisplayItem>> &items() const { return m_items; }
    [[nodiscard]] std::shared_ptr<AlertSheetHost> window() const;

    /// Sets the answer to a scripts-folder request made while a window is kept (the panel layer's
    /// folder-access panel; as the removal's). Without one the answer is false.
    using ScriptsFolderAccessRequester = std::function<void(const QString &folder, const std::shared_ptr<AlertSheetHost> &window,
                                                            std::function<void(bool granted)> handler)>;
    static void setScriptsFolderAccessRequester(ScriptsFolderAccessRequester requester);
    /// The requester the program set (empty while unset).
    [[nodiscard]] static ScriptsFolderAccessRequester scriptsFolderAccessRequester();

    // OperationsDisplayInfo
    void setListener(const std::shared_ptr<OperationsDisplayInfoListener> &listener) override;
    void iterateItemsWithBlock(const std::function<void(const ReviewDisplayItemPtr &item)> &block) override;
    void checkPossibilityToRunWithListener(const std::shared_ptr<RemoverDisplayRemovePossibilityCheckListener> &listener) override;
    [[nodiscard]] bool isPossibleToRun() const override;
    void run(const std::shared_ptr<AlertSheetHost> &window, bool forcePermanent) override;
    void stopOperations() override;
    [[nodiscard]] bool canStopOperations() const override { return isProcessing(); }
    [[nodiscard]] bool isProcessing() const override { return m_isProcessing.load(); }
    [[nodiscard]] bool isAlreadyUseRemove() const override { return m_isAlreadyUseRemove.load(); }
    void setIsAlreadyUseRemove(bool used) override { m_isAlreadyUseRemove = used; }
    [[nodiscard]] double currentProgress() override;
    [[nodiscard]] std::int64_t countPerformedOperations() override;
    [[nodiscard]] std::int64_t countOfItemsForPerformOperations() const override { return m_items.size(); }
    [[nodiscard]] quint64 calculateTotalSize() override;
    [[nodiscard]] std::int64_t calculateTotalUniqueItemsCount() override { return m_items.size(); }
    [[nodiscard]] quint64 getTotalRemovedSize() const override { return 0; }
    [[nodiscard]] bool isAllOperationsPermormedSuccessfuly() const override;
    [[nodiscard]] bool wasStoppedLastTry() const override;
    [[nodiscard]] bool isErrorHintShouldBeShownWithDelay() const override { return false; }
    void checkAlreadyAlreadyPerformedOperatiosWithCompletion(std::function<void()> completion) override;
    [[nodiscard]] std::optional<QString> context() const override;
    void setContext(const std::optional<QString> &context) override;

    // AppleScriptsManager2Delegate
    void appleScriptsManagerNeedAccessToScriptsFolderWithFolder(const QString &folder,
                                                                std::function<void(bool granted)> continueHandler) override;

    /// One less than the number of update sources.
    static constexpr int MaxConcurrentPerformers = 7;

private:
    void onCloseAlertResponse(PreremovalCloseAlertResponse response, quint64 run);
    void goOn(bool proceed, quint64 run);
    void startNextUpdate(UpdaterItemType type);
    void handleEvent(const UpdatePerformerEvent &event, const std::shared_ptr<UpdateAppDisplayItem> &row,
                     const UpdatePerformerPtr &performer);
    void finish();
    void notifyListener();

    const QList<std::shared_ptr<UpdateAppDisplayItem>> m_items;
    const ApplicationsUpdaterEnvironment m_environment;
    const platform::SerialQueue m_queue{QStringLiteral("ApplicationsUpdater.Queue")};
    platform::OperationQueue m_operationQueue{MaxConcurrentPerformers};

    std::atomic<bool> m_isProcessing{false};
    std::atomic<bool> m_wasStoppedLastTryPrivate{false};
    std::atomic<bool> m_isAlreadyUseRemove{false};

    // Main thread.
    std::weak_ptr<OperationsDisplayInfoListener> m_listener;
    std::shared_ptr<RemoveDisplayInfoRemovePossibilityChecker> m_removePossibilityChecker;
    std::shared_ptr<PreOperationsCloseAlertManager> m_preremoveAlertManager;
    std::optional<QString> m_context;
    mutable std::mutex m_windowLock;
    std::shared_ptr<AlertSheetHost> m_window;

    // The job's queue.
    QList<std::shared_ptr<UpdateAppDisplayItem>> m_itemsToUpdate;
    std::vector<UpdatePerformerPtr> m_performers;
    std::vector<std::pair<std::shared_ptr<UpdateAppDisplayItem>, QString>> m_lastUpdatedItems;
    std::shared_ptr<UpdateProcessLogger> m_logger;
    std::atomic<quint64> m_run{0}; // counts starts (main thread)
    std::atomic<quint64> m_finishedRun{0}; // the last run that finished
};

} // namespace purgo
