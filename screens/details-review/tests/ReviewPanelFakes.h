#pragma once

// Scripted pieces around the review panel: an operation, a data manager, a list that records
// what it is asked, a presenter with its host screen, and a panel environment on a manual clock
// whose sheets and offers are answered by the test.

#include "screens/details-review/SelectedFilesVC.h"
#include "toolkit/cocoa/SystemAlert.h"
#include "platform/Clock.h"
#include "engine/removal-review/SelectedFilesGroups.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>

namespace purgo::test {

/// Runs what is queued on the main thread (a few turns, for work that queues more work).
inline void drainEvents()
{
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
}

/// An operation whose state the test sets; a run starts on `run` and ends when
/// the test calls `finish`.
class ScriptedOperation final : public OperationsDisplayInfo, public std::enable_shared_from_this<ScriptedOperation>
{
public:
    void setListener(const std::shared_ptr<OperationsDisplayInfoListener> &listener) override { m_listener = listener; }
    void iterateItemsWithBlock(const std::function<void(const ReviewDisplayItemPtr &)> &block) override
    {
        for (const auto &item : items)
            block(item);
    }
    void checkPossibilityToRunWithListener(const std::shared_ptr<RemoverDisplayRemovePossibilityCheckListener> &listener) override
    {
        checkListener = listener;
    }
    bool isPossibleToRun() const override { return possible; }
    void run(const std::shared_ptr<AlertSheetHost> &, bool forcePermanent) override
    {
        runs.append(forcePermanent);
        processing = true;
        alreadyUsed = true;
        stopped = false;
    }
    void stopOperations() override { ++stops; }
    bool canStopOperations() const override { return processing && stoppable; }
    bool isProcessing() const override { return processing; }
    bool isAlreadyUseRemove() const override { return alreadyUsed; }
    void setIsAlreadyUseRemove(bool used) override { alreadyUsed = used; }
    double currentProgress() override { return progress; }
    std::int64_t countPerformedOperations() override { return performed; }
    std::int64_t countOfItemsForPerformOperations() const override { return items.size(); }
    quint64 calculateTotalSize() override { return totalSize; }
    std::int64_t calculateTotalUniqueItemsCount() override { return uniqueCount; }
    quint64 getTotalRemovedSize() const override { return removedSize; }
    bool isAllOperationsPermormedSuccessfuly() const override { return allDone; }
    bool wasStoppedLastTry() const override { return stopped; }
    bool isErrorHintShouldBeShownWithDelay() const override { return hintWithDelay; }
    void checkAlreadyAlreadyPerformedOperatiosWithCompletion(std::function<void()> completion) override
    {
        ++alreadyPerformedChecks;
        if (completion)
            completion();
    }
    std::optional<QString> context() const override { return m_context; }
    void setContext(const std::optional<QString> &context) override { m_context = context; }

    /// Tells the listener of a change.
    void notify()
    {
        if (const auto listener = m_listener.lock())
            listener->onOperationsDisplayInfoChanged(shared_from_this());
    }
    /// The readiness check ends.
    void completeCheck(bool ready = true)
    {
        possible = ready;
        if (const auto listener = checkListener.lock())
            listener->onRemoverDisplayInfoRemovePossibilityCheckCompleted(shared_from_this());
    }
    /// The run ends with that outcome.
    void finish(bool success, bool wasStopped = false)
    {
        processing = false;
        allDone = success;
        stopped = wasStopped;
        notify();
    }

    QList<ReviewDisplayItemPtr> items;
    bool possible = false;
    bool processing = false;
    bool alreadyUsed = false;
    double progress = 0;
    std::int64_t performed = 0;
    std::int64_t uniqueCount = 3;
    quint64 totalSize = 0; // of what is selected
    quint64 removedSize = 0;
    bool allDone = false;
    bool stopped = false;
    bool hintWithDelay = false;
    bool stoppable = true; // while processing: items are left to stop
    QList<bool> runs; // the force-permanent flag of each run
    int stops = 0;
    int alreadyPerformedChecks = 0;
    std::weak_ptr<RemoverDisplayRemovePossibilityCheckListener> checkListener;

private:
    std::weak_ptr<OperationsDisplayInfoListener> m_listener;
    std::optional<QString> m_context;
};

/// A data manager of the test's choice of source and action over one operation.
class ScriptedDataManager final : public SelectedFilesDataManager
{
public:
    ScriptedDataManager(OperationsDisplayInfoPtr operation, SelectedFilesSource source = SelectedFilesSource::mainWindow,
                        SelectedFilesAction action = SelectedFilesAction::remove)
        : operation(std::move(operation)), m_source(source), m_action(action)
    {
    }

    SelectedFilesSource source() const override { return m_source; }
    SelectedFilesAction action() const override { return m_action; }
    bool isRemovingByDragAndDrop() const override { return false; }
    void buildOperationsDisplayInfoWithCompletion(const std::function<void(const OperationsDisplayInfoPtr &)> &completion,
                                                  const std::function<void()> &) override
    {
        if (holdModel)
            pending = completion;
        else if (completion)
            completion(operation);
    }
    SelectedFilesGroupsPtr provideMainGroupsPresentation() override { return groups; }
    QString dialogTitleAtStart() const override { return QStringLiteral("Start title"); }
    void ifNeedValidateIsAlreadyFullyRemovedInfo(const OperationsDisplayInfoPtr &, std::function<void()> completion) override
    {
        ++validations;
        if (callValidation && completion)
            completion();
    }
    void didSuccessfullyRemoved() override { ++successes; }

    OperationsDisplayInfoPtr operation;
    SelectedFilesGroupsPtr groups = std::make_shared<SelectedFilesGroupsByType>();
    bool holdModel = false;
    std::function<void(const OperationsDisplayInfoPtr &)> pending;
    bool callValidation = false;
    int validations = 0;
    int successes = 0;

private:
    SelectedFilesSource m_source;
    SelectedFilesAction m_action;
};

/// A list that records what the panel asks of it.
class RecordingList final : public ReviewListDisplay
{
public:
    QWidget *view() override { return nullptr; }
    void displayGroups(const SelectedFilesGroupsPtr &groups) override { displayed.append(groups); }
    void expandFirstItemIfOnlyOneVisible() override { ++expands; }
    void tryToShowErrorHintAboveFirstErrorRow(int attempts) override { hints.append(attempts); }
    void setHideErrorsWhileUpdate(bool hide) override { hideErrors.append(hide); }

    QList<SelectedFilesGroupsPtr> displayed;
    int expands = 0;
    QList<int> hints;
    QList<bool> hideErrors;
};

/// The applications screen as the panel and its presenter see it.
class FakeHostScreen final : public SelectedFilesVCHostScreen
{
public:
    ScreenState screenState() const override { return state; }
    QObject *bottomBarVC() const override { return bottomBar; }
    void hideAndRemoveSelectedViewForced(bool forced) override { removals.append(forced); }

    ScreenState state = ScreenStateApplications;
    QObject *bottomBar = nullptr;
    QList<bool> removals;
};

/// A presenter that closes at once.
class FakePresenter final : public SelectedFilesVCPresenterController
{
public:
    bool isReadyToWork() const override { return ready; }
    SelectedFilesVCHostScreen *controller() const override { return host; }
    void processCloseActionWithCompletion(std::function<void()> completion, bool mainButtonAction) override
    {
        closes.append(mainButtonAction);
        if (completion)
            completion();
    }

    bool ready = true;
    SelectedFilesVCHostScreen *host = nullptr;
    QList<bool> closes;
};

/// An alert the panel showed, with its handler.
struct ShownAlert
{
    SystemAlertPtr alert;
    SheetCompletion handler;
};

/// The panel's surroundings as the test scripts them.
struct PanelWorld
{
    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
    RecordingList *list = nullptr; // owned by the panel
    bool moveOfferProceeds = true;
    QList<ShownAlert> alerts;
    QList<std::function<void(SudoriesFixingResultState)>> fixerReports;
    QSet<QString> brokenTrashVolumes;
    QList<QList<QString>> askedVolumes;
    bool useRecordingList = true;

    SelectedFilesVC::Environment environment()
    {
        SelectedFilesVC::Environment env;
        env.clock = clock;
        if (useRecordingList) {
            env.makeList = [this](SelectedFilesVC &) {
                auto made = std::make_unique<RecordingList>();
                list = made.get();
                return made;
            };
        }
        env.tryToMoveToApplications = [this](QWidget *, std::function<void(bool)> completion) { completion(moveOfferProceeds); };
        env.presentAlert = [this](const SystemAlertPtr &alert, QWidget *, SheetCompletion handler) {
            alerts.append({alert, std::move(handler)});
        };
        env.fixSudoersPermissions = [this](const std::shared_ptr<AlertSheetHost> &,
                                           std::function<void(SudoriesFixingResultState)> report) -> std::shared_ptr<void> {
            fixerReports.append(std::move(report));
            return std::make_shared<int>(0);
        };
        env.volumesWithCorruptedOrLockedTrash = [this](const QList<QString> &volumes) {
            askedVolumes.append(volumes);
            QSet<QString> broken;
            for (const QString &volume : volumes) {
                if (brokenTrashVolumes.contains(volume))
                    broken.insert(volume);
            }
            return broken;
        };
        return env;
    }

    /// Moves the clock in small steps, letting the main thread run between them.
    void advance(qint64 ms)
    {
        clock->advance(0);
        drainEvents();
        for (qint64 done = 0; done < ms; done += 16) {
            clock->advance(std::min<qint64>(16, ms - done));
            drainEvents();
        }
        drainEvents();
    }
};

} // namespace purgo::test
