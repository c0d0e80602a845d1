// The run of the review panel: starting and stopping, the progress bar, the model's changes,
// the administrator-rights fix and the permanent-deletion offer, and the three outcomes.

#include "screens/details-review/SelectedFilesVC.h"

#include "screens/details-review/SelectedFilesDataDisplayController.h"
#include "screens/main-window-animations/RemoveAnimationViews.h"
#include "screens/main-window-animations/SuccessRemoveResultsAnimationView.h"
#include "engine/removal-tasks/SudoersPermissionFixer.h"
#include "screens/details/ReviewPanelCells.h"
#include "screens/main-window-animations/AnimateRemoveButton.h"
#include "screens/main-window-animations/RemoveAnimationContainer.h"
#include "screens/details/SelectedFilesDialogPurposeViewController.h"
#include "screens/details-review/ReviewPanelServices.h"
#include "engine/texts/SelectedFilesLocalizable.h"
#include "engine/texts/UIAccessibilityID.h"
#include "engine/texts/UpdaterLocalizable.h"
#include "toolkit/ui-kit/alerts/ColoredAlert.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/FigmaTextStyle.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/ui-kit/views/CustomProgressBar.h"
#include "engine/files/SharedServices.h"
#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/CustomButton.h"
#include "toolkit/cocoa/StyledText.h"
#include "toolkit/cocoa/SystemAlert.h"
#include "toolkit/common-controls/TextField.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "foundation/preferences/ShellDefaults.h"
#include "engine/promotion/rating/RateManager.h"
#include "engine/removal-engine/ProposePermanentRemoveLocalizable.h"
#include "engine/removal-review/RemoverDisplayInfo.h"
#include "engine/removal-review/SelectedFilesGroups.h"

#include <algorithm>

namespace purgo {

namespace {

// The two delays add up: the first poll of an update comes 1000 + 500 = 1500 ms after its start,
// the next ones 500 ms apart.
constexpr qint64 ProgressObservationDelayMs = 1000;
constexpr qint64 UpdateProgressPollMs = 500;
constexpr qint64 ErrorHintDelayMs = 1500;
constexpr int ErrorHintAttempts = 2;
/// The bar's target while a run goes on never passes this.
constexpr float RunningProgressCap = 0.9f;

} // namespace

// Maps the model's 0 to 1 onto the part of the bar a running job may use: 0 gives 0.1, the value
// uninstallingBegin() starts with, 0.5 gives 0.55, and 1.0 is cut to 0.9. The rest is left to
// onOperationsFinish(), so the bar reaches its end only for a run that succeeded.
float SelectedFilesVC::progressBarValueForProgress(double progress)
{
    const float single = float(progress);
    const float value = float(0.1 + 0.9 * double(single));
    return std::min(value, RunningProgressCap);
}

// Runs `fn` on the main thread after the delay, unless the panel has gone by then. With a
// `generation` the call can also be cancelled: scheduled at 4, it is dropped once the counter
// stands at 5. The pointer must lead to a member of this panel, as it is read when the timer
// fires. Without one, only the panel's end cancels the call.
void SelectedFilesVC::scheduleOnClock(qint64 delayMs, std::function<void()> fn, quint64 *generation)
{
    const quint64 expected = generation ? *generation : 0;
    const QPointer<SelectedFilesVC> weak(this);
    m_env.clock->scheduleTimer(delayMs, [weak, fn = std::move(fn), generation, expected] {
        platform::onMain([weak, fn, generation, expected] {
            // This test comes first because `generation` points into the panel. It is made on the
            // main thread right before the call, so a plain `this` captured in `fn` is still valid
            // there.
            if (!weak)
                return;
            if (generation && *generation != expected)
                return;
            fn();
        });
    });
}

// ---------------------------------------------------------------------------------------------
// Starting and stopping

void SelectedFilesVC::startRemovingForcePermanent(bool forcePermanent)
{
    // The answer may come after the panel has closed, hence the weak pointer. Without consent
    // nothing has changed yet and the panel stays as it was.
    const QPointer<SelectedFilesVC> weak(this);
    m_env.tryToMoveToApplications(window(), [weak, forcePermanent](bool proceed) {
        if (weak && proceed)
            weak->performRemovingForcePermanent(forcePermanent);
    });
}

// Starts the run itself, for a first press as well as for a restart after a sheet. It returns
// without a word when the model cannot run, so a caller that must show some outcome checks
// isPossibleToRun() itself, as restartAfterSheet() does.
void SelectedFilesVC::performRemovingForcePermanent(bool forcePermanent)
{
    if (!m_operationsManager || !m_operationsManager->isPossibleToRun())
        return;
    m_progressBar->turnOnCandyAnimation(true);
    setIsWorking(true);
    // A panel can start several runs; the flag keeps the disabling to one call however many there
    // are.
    if (!m_dragAndDropWasDisabled) {
        ReviewPanelServices::shared().disableDragAndDrop();
        m_dragAndDropWasDisabled = true;
    }
    // Must be up before run(): a run whose end was reported with the flag down would skip the
    // rights fix and the permanent-deletion offer.
    m_runEndPending = true;
    m_operationsManager->setContext(context());
    m_operationsManager->run(m_env.makeAlertSheetHost(window()), forcePermanent);
    uninstallingBegin();
}

// Records whether a run is being followed and ties the progress poll to it. The flag also decides,
// in the bar's completion, whether the success screen may open at once, and in
// updateSomeInterfaceWhileUninstalling() whether the list is redrawn.
void SelectedFilesVC::setIsWorking(bool working)
{
    m_isWorking = working;
    if (working) {
        scheduleOnClock(ProgressObservationDelayMs, [this] { startProgressObserving(); }, &m_progressCheckGeneration);
    } else {
        stopProgressObsserving();
    }
}

// Polls for updates only; the bar of a removal moves when the model reports a change. Ending the
// old poll first also drops any other start still waiting with the same generation, so two quick
// calls of setIsWorking(true) leave one poll running.
void SelectedFilesVC::startProgressObserving()
{
    stopProgressObsserving();
    if (isRemoveOperations() || !m_isWorking)
        return;
    // A repeating poll: each tick schedules the next while the generation stands. Only the
    // scheduled call holds the tick, so a poll that stops frees it.
    const auto tick = std::make_shared<std::function<void()>>();
    *tick = [this, weakTick = std::weak_ptr<std::function<void()>>(tick)] {
        if (!m_isWorking)
            return;
        updateProgresBar();
        // The lock succeeds because the scheduled call that runs this tick holds it. A strong
        // pointer captured in the tick itself would make it own itself and never be freed.
        if (const auto next = weakTick.lock())
            scheduleOnClock(UpdateProgressPollMs, [next] { (*next)(); }, &m_progressCheckGeneration);
    };
    scheduleOnClock(UpdateProgressPollMs, [tick] { (*tick)(); }, &m_progressCheckGeneration);
}

void SelectedFilesVC::stopProgressObsserving()
{
    // Raising the counter cancels whatever was scheduled with the earlier value, be it the delayed
    // start or the next tick; no timer has to be found and stopped.
    ++m_progressCheckGeneration;
}

// Puts the panel into its running look and clears what the last run left: the state, the late-stop
// mark and the result label. A retry passes through here too, so anything an outcome shows has to
// be reset here.
void SelectedFilesVC::uninstallingBegin()
{
    m_state = ReviewPanelState::running;
    m_stopHandedToRun = false;
    updateUnderTitleLabelWithString(isRemoveOperations() ? SelectedFilesLocalizable::dialogTitleDuringRemove()
                                                         : SelectedFilesLocalizable::dialogTitleDuringUpdate());
    displayGroups(m_groupsDuringRemove);
    m_progressBar->setProgress(0.1f, false);
    setProgressBarVisible(true);
    m_resultStatus->setVisible(false);
    if (isRemoveOperations())
        setMainButton(SelectedFilesLocalizable::stopDuringRemove(), 2, true, ReviewMainButtonAction::stopRemoving);
    else
        setMainButton(SelectedFilesLocalizable::stopDuringRemove(), 0, false, ReviewMainButtonAction::stopRemoving);
    // Comes after setMainButton(), because it acts only while the state is running and the
    // button's action is stopRemoving.
    updateStopButton();
    setSecondButton({}, false);
    updatePurposeTitleView();
}

void SelectedFilesVC::updateStopButton()
{
    // Stop is offered only while a stop would still keep something from being done; once it
    // cannot, the greyed button says so rather than looking as if it had been pressed.
    if (m_state != ReviewPanelState::running || m_mainButtonAction != ReviewMainButtonAction::stopRemoving)
        return;
    const bool stoppable = m_operationsManager && m_operationsManager->canStopOperations();
    const QString title = stoppable ? SelectedFilesLocalizable::stopDuringRemove() : SelectedFilesLocalizable::cannotStopDuringRemove();
    // This runs on each change of the model, so the button is set anew only when its title
    // differs; the icon and animation chosen by uninstallingBegin() are kept.
    if (title != m_mainButtonTitle)
        setMainButton(title, m_mainButtonIconState, m_mainButtonAnimated, ReviewMainButtonAction::stopRemoving);
    setMainButtonEnabled(stoppable);
}

// Asks the run to stop but shows no outcome itself: that comes when the model reports its end.
// From then on the polling ends and the list is no longer redrawn, while model changes still move
// the bar.
void SelectedFilesVC::stopRemoving()
{
    // A stop that can keep nothing from happening any more (Esc, or a press just as the last
    // item went under way) leaves the run showing as it goes on, and the button says why.
    if (!m_operationsManager || !m_operationsManager->canStopOperations()) {
        updateStopButton();
        return;
    }
    m_progressBar->turnOnCandyAnimation(false);
    setIsWorking(false);
    // Remembered for the end of the run: should every item succeed all the same, the success
    // screen adds a note that the stop came too late.
    m_stopHandedToRun = true;
    m_operationsManager->stopOperations();
    updateStopButton();
    updatePurposeTitleView();
}

// ---------------------------------------------------------------------------------------------
// Changes of the model

void SelectedFilesVC::updateProgresBar()
{
    if (!m_operationsManager)
        return;
    setProgressBarVisible(true);
    m_progressBar->setProgress(progressBarValueForProgress(m_operationsManager->currentProgress()), false);
}

void SelectedFilesVC::updateSomeInterfaceWhileUninstalling()
{
    updateProgresBar();
    updateStopButton();
    if (m_isWorking)
        displayGroups(m_groupsDuringRemove);
}

// Takes each report of the model. While it is processing, only the display follows; once it is
// not, the end of a run goes first to the rights fix, then to the permanent-deletion offer, and
// otherwise straight to onOperationsFinish(). Reports of a model other than the current one are
// ignored.
void SelectedFilesVC::onOperationsDisplayInfoChanged(const OperationsDisplayInfoPtr &info)
{
    if (!info || info != m_operationsManager)
        return;
    if (info->isProcessing()) {
        updateSomeInterfaceWhileUninstalling();
        return;
    }
    // Null for a model that is not a RemoverDisplayInfo; such a run skips both sheets.
    const auto remover = std::dynamic_pointer_cast<RemoverDisplayInfo>(info);
    QWidget *windowOfPanel = panelWindow();
    // Only the end of a run this panel started opens these sheets (a later change of the model,
    // say on activation, must not open them again).
    if (remover && windowOfPanel && m_runEndPending) {
        if (remover->sudoersFileHasIssue()) {
            // The end of this run waits for the fixer: it follows its report "done", or a new
            // run follows its report "fixed".
            const QPointer<SelectedFilesVC> weak(this);
            m_sudoersPermissionFixer = m_env.fixSudoersPermissions(m_env.makeAlertSheetHost(windowOfPanel),
                                                                   [weak](SudoriesFixingResultState state) {
                                                                       if (weak)
                                                                           weak->handleSudoersReport(state);
                                                                   });
            return;
        }
        // Three things must hold for the offer: at least one error in the last try, a removal that
        // went to the Trash, and a volume among those touched whose Trash is corrupted or locked.
        // Errors with any other cause go to the ordinary outcome.
        if (remover->getCountOfErrorsLastTry() >= 1 && remover->isLastTimeRemovedToTrash()) {
            const QList<QString> volumes(remover->removeFromVolumes().cbegin(), remover->removeFromVolumes().cend());
            if (!m_env.volumesWithCorruptedOrLockedTrash(volumes).isEmpty()) {
                proposePermanentRemoval(remover->getCountOfErrorsLastTry());
                return;
            }
        }
    }
    onOperationsFinish();
}

// Follows the fixer until the waiting end of the run can go on. The two final reports release the
// fixer, then either show the outcome or start a new run.
void SelectedFilesVC::handleSudoersReport(SudoriesFixingResultState state)
{
    switch (state) {
    case SudoriesFixingResultState::fixingStarted:
        setProgressBarVisible(true);
        m_progressBar->turnOnCandyAnimation(true);
        setMainButtonEnabled(false);
        return;
    case SudoriesFixingResultState::fixingFinished:
        setProgressBarVisible(false);
        m_progressBar->turnOnCandyAnimation(false);
        setMainButtonEnabled(true);
        m_sudoersPermissionFixer.reset();
        onOperationsFinish();
        return;
    case SudoriesFixingResultState::fixedProceed:
        m_sudoersPermissionFixer.reset();
        restartAfterSheet(false);
        return;
    // Changes nothing and keeps the fixer, so the end of the run goes on waiting for a further
    // report.
    case SudoriesFixingResultState::notFixed:
        return;
    }
}

void SelectedFilesVC::proposePermanentRemoval(std::int64_t errors)
{
    const auto alert = ColoredAlert::ColoredAlertWithMessageText(
        ProposePermanentRemoveLocalizable::alertTitleWithItemsCount(int(errors)),
        ProposePermanentRemoveLocalizable::confirmButtonTitle(), ProposePermanentRemoveLocalizable::cancelButtonTitle(),
        ProposePermanentRemoveLocalizable::alertDescriptionWithItemsCount(int(errors)));
    // The errors stay out of the list while the question is open, since a yes tries those items
    // again. The answer lifts this in both cases, before anything is redrawn.
    if (m_displayController)
        m_displayController->setHideErrorsWhileUpdate(true);
    const QPointer<SelectedFilesVC> weak(this);
    m_env.presentAlert(alert, panelWindow(), [weak](ModalResponse response) {
        if (!weak)
            return;
        if (weak->m_displayController)
            weak->m_displayController->setHideErrorsWhileUpdate(false);
        if (response == ModalResponseCode::ok) {
            weak->restartAfterSheet(true);
            return;
        }
        // Draws the same groups again, now with their errors, before the outcome is shown.
        weak->displayGroups(weak->m_displayedGroups);
        weak->onOperationsFinish();
    });
}

void SelectedFilesVC::restartAfterSheet(bool forcePermanent)
{
    // The new run's end shows the outcome; when no run starts, this run's end does.
    const QPointer<SelectedFilesVC> weak(this);
    m_env.tryToMoveToApplications(window(), [weak, forcePermanent](bool proceed) {
        if (!weak)
            return;
        // Tested here because performRemovingForcePermanent() would return silently, leaving the
        // panel without a new run and without the outcome of the old one.
        if (proceed && weak->m_operationsManager && weak->m_operationsManager->isPossibleToRun())
            weak->performRemovingForcePermanent(forcePermanent);
        else
            weak->onOperationsFinish();
    });
}

// ---------------------------------------------------------------------------------------------
// The end of a run

void SelectedFilesVC::onOperationsFinish()
{
    // Reached from the model's report and from both sheets once they are settled.
    if (!m_operationsManager)
        return;
    // With no run behind the model there is no outcome to show; the starting groups are built
    // instead and the rest is skipped.
    if (!m_operationsManager->isAlreadyUseRemove()) {
        createStartGroupedRemoveArray(true);
        return;
    }
    m_runEndPending = false;
    // Each link may be missing: the presenter is held weakly, the separate removal window has no
    // host, and a host may have no bottom bar.
    if (const auto presenter = m_presenterController.lock()) {
        if (const auto *host = presenter->controller()) {
            if (QObject *bottomBar = host->bottomBarVC())
                ReviewPanelServices::shared().tryToShowRecommendationWithListener(bottomBar);
        }
    }
    // Settings here are plain files without a daemon's cache, so nothing is flushed after a
    // removal (ending every preferences daemon of the user would lose other programs' writes).
    setIsWorking(false);
    updatePurposeTitleView();

    const bool success = m_operationsManager->isAllOperationsPermormedSuccessfuly();
    const QPointer<SelectedFilesVC> weak(this);
    // Set before the progress goes to 1.0, so that the bar's finish finds it in place. If the bar
    // finishes while a run is still being followed, the finish is only noted, and the success
    // branch below picks it up.
    m_progressBar->setCompletionOnFinish([weak] {
        if (!weak)
            return;
        if (!weak->m_isWorking)
            weak->uninstallingFinishedWithoutErrors();
        else
            weak->m_progressBarFinishedEarlier = true;
    });
    if (success)
        m_progressBar->setProgress(1.0f, false);

    // The rating counts the run, failed or not, and may ask on the panel's window.
    if (QWidget *windowOfPanel = panelWindow()) {
        if (const std::shared_ptr<RateManager> rate = SharedServices::shared().rate())
            rate->onRemoveCompleted(success, false, true, windowOfPanel, true);
    }

    // Success is tested before the stop: a run that was told to stop but completed every item
    // counts as a success. Normally the screen opens when the bar finishes; only a finish noted
    // earlier opens it from here.
    if (success) {
        if (m_progressBarFinishedEarlier)
            uninstallingFinishedWithoutErrors();
        return;
    }
    m_progressBar->turnOnCandyAnimation(false);
    if (m_operationsManager->wasStoppedLastTry())
        operationsWereStopped();
    else
        operationsFinishedWithErrors();
}

// Opens the success screen. Both the bar's completion and onOperationsFinish() can call it for one
// run, so the state is tested and set first and the second call does nothing.
void SelectedFilesVC::uninstallingFinishedWithoutErrors()
{
    if (m_state == ReviewPanelState::succeeded)
        return;
    m_state = ReviewPanelState::succeeded;
    m_progressBar->turnOnCandyAnimation(false);
    layoutResultStatus(false);
    showSuccesfulRemoveAnimation();
    updateUnderTitleLabelWithString(isRemoveOperations() ? SelectedFilesLocalizable::dialogTitleAfterCompleteRemove()
                                                         : SelectedFilesLocalizable::dialogTitleAfterCompleteUpdate());
    m_underTitleLabel->setObjectName(UIAccessibilityID::labelRemoveDialogSuccessfullyFinished());
    displayGroups(m_groupsByType);
    setProgressBarVisible(false);
    // The success screen retitles the main button as it plays.
    m_mainButtonTitle = successMainButtonTitle();
    m_mainButtonIconState = 0;
    m_mainButtonAction = ReviewMainButtonAction::hideOnMainButtonPressed;
    setMainButtonEnabled(true);
    setSecondButton({}, false);
    // A stop that reached the run once every item was already under way kept nothing from
    // happening: the result says so beside the success, which is not the outcome asked for.
    if (m_stopHandedToRun) {
        const QString late = isRemoveOperations() ? SelectedFilesLocalizable::stopCameTooLateForRemove()
                                                  : SelectedFilesLocalizable::stopCameTooLateForUpdate();
        // A note beside the success, smaller than a result, so that it fits beside the check box.
        const auto bridge = MarkupStyleBridge::attributedString(FigmaColor::text_3, TextAlignment::right, LineBreakMode::byClipping,
                                                                std::nullopt, std::nullopt, FigmaTextStyle::footnote_2);
        m_resultStatus->setAttributedStringValue(bridge->convertString(MarkupStyleBridge::prepareString(late)));
        m_resultStatus->setVisible(true);
    }
    if (m_dataManager)
        m_dataManager->didSuccessfullyRemoved();
    if (source() != SelectedFilesSource::mainWindow) {
        updatePurposeTitleView();
        return;
    }
    // With the success window turned off in the settings the panel closes by itself, unless there
    // is a late-stop note, which would vanish before it could be read.
    if (!ShellDefaults::showSuccessfulRemoveWindow() && !m_stopHandedToRun)
        hideAnimationWithCompletion({}, false);
}

// Picks the extra control of the success screen by where the panel was opened. It asks the same
// questions as successMainButtonTitle(), so a new source or condition belongs in both.
QList<QWidget *> SelectedFilesVC::viewsToShowOnSuccess() const
{
    switch (source()) {
    case SelectedFilesSource::notification:
        return {};
    case SelectedFilesSource::helper:
        if (ReviewPanelServices::shared().isMainWindowOpened())
            return {};
        return {m_quiteButton.data()};
    case SelectedFilesSource::mainWindow:
        break;
    }
    return {m_showSuccessfulRemoveState.data()};
}

QString SelectedFilesVC::successMainButtonTitle() const
{
    switch (source()) {
    case SelectedFilesSource::notification:
        return SelectedFilesLocalizable::showAllApplicationsButtonTitle();
    case SelectedFilesSource::helper:
        if (ReviewPanelServices::shared().isMainWindowOpened())
            return SelectedFilesLocalizable::closeAfterCompleteRemove();
        return isRemoveOperations() ? SelectedFilesLocalizable::showAllApplicationsButtonTitle()
                                    : SelectedFilesLocalizable::showAllUpdatesButtonTitle();
    // The cases are listed without a default, which lets a compiler warn when a source is added;
    // this one shares the return below.
    case SelectedFilesSource::mainWindow:
        break;
    }
    return SelectedFilesLocalizable::closeAfterCompleteRemove();
}

// Gives a name only when exactly one operation was performed: one update yields that application's
// name, two yield nothing, as does a removal.
std::optional<QString> SelectedFilesVC::firstUpdatedAppName() const
{
    if (isRemoveOperations() || !m_operationsManager || m_operationsManager->countPerformedOperations() != 1)
        return std::nullopt;
    std::optional<QString> name;
    m_operationsManager->iterateItemsWithBlock([&name](const ReviewDisplayItemPtr &item) {
        // The block cannot end the iteration, so `!name` keeps the first match and lets later
        // items pass.
        if (!name && item && item->type() == ReviewDisplayItemType::ApplicationUpdate && item->isMarkedAsRemoved())
            name = item->getCachedName();
    });
    return name;
}

void SelectedFilesVC::showSuccesfulRemoveAnimation()
{
    if (!m_animationContainer)
        m_animationContainer = new RemoveAnimationContainer(this);
    // The success screen lies over the panel above its bottom bar, which stays usable.
    QWidget *screen = m_animationContainer->view();
    screen->setParent(this);
    // On a panel 800 wide with the separator at y = 540 the screen covers 800 by 540; with no
    // separator it takes the full height.
    screen->setGeometry(0, 0, width(), m_bottomSeparatorBoxView ? m_bottomSeparatorBoxView->y() : height());
    screen->raise();
    screen->show();
    const quint64 removedSize = m_operationsManager ? m_operationsManager->getTotalRemovedSize() : 0;
    const qint64 performed = m_operationsManager ? m_operationsManager->countPerformedOperations() : 0;
    m_animationContainer->runAnimationWithListView(m_containerView, m_underTitleLabel, {m_twoSegmentedCounterContainer.data()},
                                                   viewsToShowOnSuccess(), m_rigthAnimButton, successMainButtonTitle(),
                                                   isRemoveOperations() ? 0 : 1, qint64(removedSize), performed,
                                                   firstUpdatedAppName());
    // Hidden only after the container has been given both views, so it receives them still shown.
    m_containerView->setHidden(true);
    m_underTitleLabel->setHidden(true);
    m_rigthAnimButton->setTarget(this);
}

// Shows a stopped run and offers to start again or close. operationsFinishedWithErrors() uses it
// as its base too, so a change here also alters the failed look.
void SelectedFilesVC::operationsWereStopped()
{
    m_state = ReviewPanelState::stopped;
    QString header = isRemoveOperations() ? SelectedFilesLocalizable::dialogTitleAfterPartialRemoveStopped()
                                          : SelectedFilesLocalizable::dialogTitleAfterPartialUpdateStopped();
    // What the stop could not undo of the applications that stay, named.
    if (const QStringList left = m_operationsManager ? m_operationsManager->startupItemsLeftSwitchedOff() : QStringList();
        !left.isEmpty())
        header += QLatin1Char('\n') + SelectedFilesLocalizable::startupProgramsLeftSwitchedOffAfterStop(left.join(QStringLiteral(", ")));
    updateUnderTitleLabelWithString(header);
    displayGroups(m_groupsAfterRemoveWithErrors);
    if (isRemoveOperations())
        setMainButton(SelectedFilesLocalizable::removeAfterPartialRemove(), 1, false, ReviewMainButtonAction::startRemoving);
    else
        setMainButton(UpdaterLocalizable::updateButtonTitle(), 0, false, ReviewMainButtonAction::startRemoving);
    setMainButtonEnabled(true);
    setSecondButton(SelectedFilesLocalizable::closeAfterPartialRemove(), true);
    setProgressBarVisible(false);
}

void SelectedFilesVC::operationsFinishedWithErrors()
{
    layoutResultStatus(true);
    // What a removal freed, told beside its errors; an update frees nothing a user asked for, and a
    // size beside "No applications were updated" reads as if something had been.
    const quint64 removed = m_operationsManager && isRemoveOperations() ? m_operationsManager->getTotalRemovedSize() : 0;
    if (removed != 0) {
        const auto bridge = MarkupStyleBridge::attributedString(FigmaColor::text_3, TextAlignment::right, LineBreakMode::byClipping,
                                                                std::nullopt, std::nullopt, FigmaTextStyle::subtitle_2);
        m_resultStatus->setAttributedStringValue(
            bridge->convertString(MarkupStyleBridge::prepareString(SelectedFilesLocalizable::cleaningResultTextForBytes(removed))));
        m_resultStatus->setVisible(true);
    }
    // Lays out the shared parts first. The state, title and main button set below replace those of
    // a stop, so this call has to stay ahead of them.
    operationsWereStopped();
    m_state = ReviewPanelState::failed;
    updateUnderTitleLabelWithString(isRemoveOperations() ? SelectedFilesLocalizable::dialogTitleAfterPartialRemoveWithErrors()
                                                         : SelectedFilesLocalizable::dialogTitleAfterPartialUpdateWithErrors());
    setMainButton(SelectedFilesLocalizable::retryAfterPartialRemove(), isRemoveOperations() ? 1 : 0, false,
                  ReviewMainButtonAction::startRemoving);
    if (!m_displayController)
        return;
    if (m_operationsManager && m_operationsManager->isErrorHintShouldBeShownWithDelay()) {
        scheduleOnClock(ErrorHintDelayMs, [this] {
            // Tested again, as the display controller may have gone during the 1.5 seconds of
            // waiting.
            if (m_displayController)
                m_displayController->tryToShowErrorHintAboveFirstErrorRow(ErrorHintAttempts);
        });
    } else {
        m_displayController->tryToShowErrorHintAboveFirstErrorRow(ErrorHintAttempts);
    }
}

void SelectedFilesVC::layoutResultStatus(bool hidden)
{
    // Only notes whether the label takes part in the layout; callers show or hide the label
    // itself.
    m_resultStatusConstraintsActive = !hidden;
}

} // namespace purgo
