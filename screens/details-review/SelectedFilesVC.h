#pragma once

#include "screens/details-review/ReviewPanelInterfaces.h"
#include "screens/details-review/SelectedFilesVCPresenterController.h"
#include "toolkit/cocoa/WindowRelations.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "engine/removal-review/OperationsDisplayInfo.h"
#include "engine/removal-tasks/SudoersPermissionFixer.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace purgo {

class AlertSheetHost;
class AnimateRemoveButton;
class BaseSelectionInfo;
class Button;
class CustomProgressBar;
class RemoveAnimationContainer;
class SelectedFilesDataDisplayController;
class CustomButton;
class PGProgressIndicator;
class RemoveListCancelButton;
class SelectedFilesDialogPurposeViewController;
class SelectedFilesGroupsByRemoveStatus;
class SystemAlert;
class TQSelectionInfoPresenterImpl;
class TQTextField;
using SystemAlertPtr = std::shared_ptr<SystemAlert>;

/// The review list as the panel drives it: it shows a grouping of the panel's operation (the
/// grouping reads the operation itself), expands a lone row, opens the first failed row's hint
/// and hides error marks while an alert about them is open.
class ReviewListDisplay
{
public:
    virtual ~ReviewListDisplay() = default;
    /// The list's view, placed in the panel's list container.
    [[nodiscard]] virtual QWidget *view() = 0;
    virtual void displayGroups(const SelectedFilesGroupsPtr &groups) = 0;
    virtual void expandFirstItemIfOnlyOneVisible() = 0;
    virtual void tryToShowErrorHintAboveFirstErrorRow(int attempts) = 0;
    virtual void setHideErrorsWhileUpdate(bool hide) = 0;
};

/// What the panel shows, as its state table names it.
enum class ReviewPanelState { loading, checking, ready, alreadyRemoved, running, stopped, failed, succeeded };

/// What the main button does when pressed.
enum class ReviewMainButtonAction { none, startRemoving, stopRemoving, hideOnMainButtonPressed, scanRemainsOfRemovedApplications };

/// The review panel: every item of a pending removal or update in groups with the counter and
/// the purpose line; it waits until every item is ready, runs the operation with a progress bar
/// and live results, and ends in success (with the success animation), stopped (resume offered)
/// or failed (retry offered, the first failed row's hint opened). Removals and updates share it;
/// texts come in a remove and an update form.
///
///     auto *panel = new SelectedFilesVC(container);
///     panel->configWithData(dataManager);      // builds the model, starts the readiness check
///     panel->setPresenterController(presenter);
///     presenter->showAnimated(true, {});
///
/// GUI thread. The model, the readiness check and the data manager call back on it.
class SelectedFilesVC final : public QWidget, public SelectedFilesDataDisplayControllerDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SelectedFilesVC)

public:
    /// What the panel does outside itself; an empty member takes the default set with
    /// `setDefaultEnvironment`, else the built-in one named here.
    struct Environment
    {
        /// Delays (progress observation, update poll, hint delay). Default: the default clock.
        platform::ClockPtr clock;
        /// The review list. Default: `SelectedFilesDataDisplayController` over an outline in a
        /// scroll area.
        std::function<std::unique_ptr<ReviewListDisplay>(SelectedFilesVC &panel)> makeList;
        /// The offer to move the program into Applications; the completion's true lets a run
        /// start. Default: `MoveToApplicationsManager`, forced.
        std::function<void(QWidget *window, std::function<void(bool)> completion)> tryToMoveToApplications;
        /// The window the removal shows its alerts on. Default: none.
        std::function<std::shared_ptr<AlertSheetHost>(QWidget *window)> makeAlertSheetHost;
        /// Runs the administrator-rights fix and reports; the answer is kept while in use.
        /// Default: `SudoersPermissionFixer`.
        std::function<std::shared_ptr<void>(const std::shared_ptr<AlertSheetHost> &window,
                                            std::function<void(SudoriesFixingResultState)> report)>
            fixSudoersPermissions;
        /// The volumes among those given whose Trash is damaged or locked. Default: `TrashPathResolver`.
        std::function<QSet<QString>(const QList<QString> &volumes)> volumesWithCorruptedOrLockedTrash;
        /// Shows an alert as a sheet of the window. Default: the alert's own sheet.
        std::function<void(const SystemAlertPtr &alert, QWidget *window, SheetCompletion handler)> presentAlert;
    };

    /// The defaults of every new panel (start-up wiring, tests); empty members keep the built-in.
    static void setDefaultEnvironment(Environment environment);
    [[nodiscard]] static Environment defaultEnvironment();

    explicit SelectedFilesVC(QWidget *parent = nullptr, Environment environment = {});
    ~SelectedFilesVC() override;

    /// Stores the data manager and prepares the list.
    void configWithData(const std::shared_ptr<SelectedFilesDataManager> &dataManager);
    [[nodiscard]] SelectedFilesVCPresenterController *presenterController() const;
    /// Held weakly.
    void setPresenterController(const std::shared_ptr<SelectedFilesVCPresenterController> &presenter);

    // Closing.
    void hideAnimationWithCompletion(std::function<void(bool closed)> completion);
    void hideAnimation() { hideAnimationWithCompletion({}); }
    void hideOnMainButtonPressed();
    void onQuiteButtonPressed();

    // Asked by the openers.
    [[nodiscard]] bool isPossibleToClose() const { return !m_isWorking; }
    [[nodiscard]] bool isRemovingByDragAndDrop() const;
    [[nodiscard]] bool isRemoveFromNotification() const { return source() != SelectedFilesSource::mainWindow; }
    [[nodiscard]] SelectedFilesSource source() const;
    [[nodiscard]] SelectedFilesAction action() const;
    [[nodiscard]] bool isRemoveOperations() const { return action() == SelectedFilesAction::remove; }
    void setCountersXPosition(double x);
    [[nodiscard]] std::optional<double> countersXPosition() const { return m_countersLeading; }

    // The run.
    void startRemoving() { startRemovingForcePermanent(false); }
    void startRemovingForcePermanent(bool forcePermanent);
    void performRemovingForcePermanent(bool forcePermanent);
    void stopRemoving();
    void scanRemainsOfRemovedApplications();
    [[nodiscard]] bool isWorking() const { return m_isWorking; }
    void setIsWorking(bool working);
    /// The main window's current screen as the removal's log context.
    [[nodiscard]] std::optional<QString> context() const;

    // The list's delegate.
    [[nodiscard]] bool isRemovingProcessing() const override { return m_isWorking; }
    [[nodiscard]] OperationsDisplayInfoPtr removerDisplayInfo() const override { return m_operationsManager; }

    // The model's and the readiness check's callbacks (a call about another model is ignored).
    void onOperationsDisplayInfoChanged(const OperationsDisplayInfoPtr &info);
    void onRemoverDisplayInfoRemovePossibilityInProgress(const OperationsDisplayInfoPtr &info);
    void onRemoverDisplayInfoRemovePossibilityCheckCompleted(const OperationsDisplayInfoPtr &info);

    // The application menu's file actions: the panel never has a selected item.
    [[nodiscard]] bool canPerformAppMenuAction(int, QObject *) const { return false; }
    void performAppMenuAction(int) {}
    [[nodiscard]] bool hasSelectedAppAndFirstResponder() const { return false; }
    void rateButtonPressed() {}

    /// Presses the main button (its action for the current state).
    void pressMainButton();
    void pressSecondButton() { hideAnimation(); }

    // What the panel shows.
    [[nodiscard]] ReviewPanelState state() const { return m_state; }
    [[nodiscard]] QString headerText() const { return m_headerText; }
    [[nodiscard]] QString mainButtonTitle() const { return m_mainButtonTitle; }
    [[nodiscard]] int mainButtonIconState() const { return m_mainButtonIconState; }
    [[nodiscard]] bool isMainButtonAnimated() const { return m_mainButtonAnimated; }
    [[nodiscard]] ReviewMainButtonAction mainButtonAction() const { return m_mainButtonAction; }
    [[nodiscard]] bool isMainButtonEnabled() const;
    [[nodiscard]] QString secondButtonTitle() const { return m_secondButtonTitle; }
    [[nodiscard]] bool isSecondButtonVisible() const;
    [[nodiscard]] CustomProgressBar *progressBar() const;
    [[nodiscard]] bool isProgressBarVisible() const;
    [[nodiscard]] bool isResultStatusVisible() const;
    [[nodiscard]] QString resultStatusText() const;
    [[nodiscard]] bool isCheckboxVisible() const;
    [[nodiscard]] bool isQuitButtonVisible() const;
    [[nodiscard]] Button *showSuccessfulRemoveStateCheckbox() const;
    [[nodiscard]] bool isSpinnerAnimating() const;
    [[nodiscard]] ReviewListDisplay *list() const;
    /// The list's data source when the list is the default one.
    [[nodiscard]] SelectedFilesDataDisplayController *displayController() const;
    /// The grouping the list shows now.
    [[nodiscard]] const SelectedFilesGroupsPtr &displayedGroups() const { return m_displayedGroups; }
    [[nodiscard]] const SelectedFilesGroupsPtr &groupsByType() const { return m_groupsByType; }
    [[nodiscard]] SelectedFilesGroupsPtr groupsDuringRemove() const;
    [[nodiscard]] SelectedFilesGroupsPtr groupsAfterRemoveWithErrors() const;
    [[nodiscard]] BaseSelectionInfo *displaySelectionInfo() const;
    [[nodiscard]] SelectedFilesDialogPurposeViewController *purposeTitleViewController() const
    {
        return m_purposeTitleViewController.get();
    }

    // The views the success animation works on.
    [[nodiscard]] QWidget *listContainer() const;
    [[nodiscard]] QWidget *headerLabel() const;
    [[nodiscard]] QWidget *counterContainer() const;
    [[nodiscard]] AnimateRemoveButton *mainButtonView() const;
    /// The bar under the list: the counters, then the progress bar or the result, then the buttons.
    [[nodiscard]] QWidget *bottomBarView() const;
    [[nodiscard]] CustomButton *secondButtonView() const;
    /// The success screen, once a run succeeded.
    [[nodiscard]] RemoveAnimationContainer *animationContainer() const;
    [[nodiscard]] QWidget *rootView();
    /// The views shown at the end of the success animation and the main button's title then.
    [[nodiscard]] QList<QWidget *> viewsToShowOnSuccess() const;
    [[nodiscard]] QString successMainButtonTitle() const;
    /// The one application updated, when exactly one update was performed.
    [[nodiscard]] std::optional<QString> firstUpdatedAppName() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Listener;

    void awakeFromNib();
    void prepareListToDisplay();
    void initialControlsState(bool check);
    void buildRemoveArrays(const OperationsDisplayInfoPtr &info);
    void createStartGroupedRemoveArray(bool expand);
    void updateTwoSegmentedCounter();
    void updatePurposeTitleView();
    void hideAnimationWithCompletion(std::function<void(bool closed)> completion, bool mainButtonAction);
    void showFullyRemovedFromNotificationAtStart();
    void escPressed();
    void keyPressed(quint16 keyCode);
    void applicationWillBecomeActive();
    void onSettingsDidChanged();
    void onShowSuccessfullRemoveStateCheckboxPressed();
    void updateUnderTitleLabelWithString(const QString &text);
    void displayGroups(const SelectedFilesGroupsPtr &groups);
    void setMainButton(const QString &title, int iconState, bool animated, ReviewMainButtonAction action);
    void setMainButtonEnabled(bool enabled);
    void setSecondButton(const QString &title, bool visible);
    void setProgressBarVisible(bool visible);

public:
    // Steps of a run (public for the panel's tests).
    void startProgressObserving();
    void stopProgressObsserving();
    void uninstallingBegin();
    /// Enables Stop while the run can still be stopped.
    void updateStopButton();
    void updateProgresBar();
    void updateSomeInterfaceWhileUninstalling();
    void onOperationsFinish();
    void uninstallingFinishedWithoutErrors();
    void showSuccesfulRemoveAnimation();
    void operationsWereStopped();
    void operationsFinishedWithErrors();
    void layoutResultStatus(bool hidden);
    /// Fits the bottom bar into its width: every shown button and the check box whole, the
    /// counters as wide as their texts; only the room left gives the counters their place under
    /// the list's column and their design width.
    void fitBottomBar();
    /// The bar's target for a model progress: single precision, 0.1 + 0.9 × progress, at most 0.9.
    [[nodiscard]] static float progressBarValueForProgress(double progress);

private:
    void afterRunHandled();
    void handleSudoersReport(SudoriesFixingResultState state);
    void proposePermanentRemoval(std::int64_t errors);
    void restartAfterSheet(bool forcePermanent);
    void scheduleOnClock(qint64 delayMs, std::function<void()> fn, quint64 *generation = nullptr);
    [[nodiscard]] QWidget *panelWindow() const;

    Environment m_env;
    bool m_awakeFromNibInitially = true;
    QPointer<CustomProgressBar> m_progressBar;
    QPointer<TQTextField> m_underTitleLabel;
    bool m_progressBarFinishedEarlier = false;
    /// A stop was handed to the run since it began (the run may still have done everything).
    bool m_stopHandedToRun = false;
    OperationsDisplayInfoPtr m_operationsManager;
    bool m_dragAndDropWasDisabled = false;
    bool m_isDisplayListRequested = false;
    bool m_isWorking = false;
    std::weak_ptr<SelectedFilesVCPresenterController> m_presenterController;
    std::shared_ptr<SelectedFilesDataManager> m_dataManager;
    QPointer<QWidget> m_purposeTitleContainer;
    std::unique_ptr<SelectedFilesDialogPurposeViewController> m_purposeTitleViewController;
    SelectedFilesGroupsPtr m_groupsByType;
    std::shared_ptr<SelectedFilesGroupsByRemoveStatus> m_groupsDuringRemove;
    std::shared_ptr<SelectedFilesGroupsByRemoveStatus> m_groupsAfterRemoveWithErrors;
    QPointer<AnimateRemoveButton> m_rigthAnimButton;
    QPointer<CustomButton> m_secondButton;
    QPointer<RemoveListCancelButton> m_quiteButton;
    QPointer<TQTextField> m_resultStatus;
    QPointer<Button> m_showSuccessfulRemoveState;
    std::unique_ptr<ReviewListDisplay> m_displayController;
    bool m_resultStatusConstraintsActive = true;
    std::shared_ptr<void> m_sudoersPermissionFixer;
    QPointer<QWidget> m_bottomBarView;
    QPointer<QWidget> m_twoSegmentedCounterContainer;
    std::shared_ptr<TQSelectionInfoPresenterImpl> m_selectionInfoPresenter;
    std::shared_ptr<BaseSelectionInfo> m_displaySelectionInfo;
    QPointer<QWidget> m_containerView;
    std::optional<double> m_countersLeading;
    QPointer<QWidget> m_bottomSeparatorBoxView;
    QPointer<RemoveAnimationContainer> m_animationContainer;
    QPointer<PGProgressIndicator> m_progressIndicator;
    quint64 m_progressCheckGeneration = 0;
    /// A run started here has not ended yet.
    bool m_runEndPending = false;
    bool m_fittingBottomBar = false;

    std::shared_ptr<Listener> m_listener;
    std::vector<platform::ObserverToken> m_observers;
    ReviewPanelState m_state = ReviewPanelState::loading;
    QString m_headerText;
    QString m_mainButtonTitle;
    int m_mainButtonIconState = 0;
    bool m_mainButtonAnimated = false;
    ReviewMainButtonAction m_mainButtonAction = ReviewMainButtonAction::none;
    QString m_secondButtonTitle;
    SelectedFilesGroupsPtr m_displayedGroups;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace purgo
