/*
 * Decides whether selecting or uninstalling applications needs a question about shared service
 * files, and turns the pressed button into one of the caller's callbacks. Each operation first
 * tests the container or the check box state and, when no question is needed, calls back before it
 * returns. Otherwise it builds an Alert and passes it to ask, which posts to the main queue, looks
 * up the window there and lets the runner show the sheet. The lambda given to ask then maps the
 * response 1, 0 or -1 to a callback. The window provider is shared by the whole process, while
 * each manager holds its own runner.
 */
#include "screens/main-window-selection/ConcurrentSelectionAlertManager.h"

#include "engine/texts/DialogsLocalizable.h"
#include "toolkit/ui-kit/alerts/ColoredAlert.h"
#include "engine/apps/protocols/DependenciesContainerProtocol.h"
#include "engine/leftovers-engine/AppDependenciesList.h"
#include "toolkit/cocoa/SystemAlert.h"
#include "toolkit/cocoa/WindowRelations.h"
#include "platform/Dispatch.h"

#include <QtCore/QLoggingCategory>
#include <QtWidgets/QWidget>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcSelectionAlert, "purgo.selection.alert")

MainWindowProvider &mainWindowProvider()
{
    // Empty until start-up wiring sets it, so a question asked earlier takes the cancelled path in
    // ask.
    static MainWindowProvider provider;
    return provider;
}

// A missing container, dependencies container or list gives false. A true result therefore also
// proves that the container is not null, which the callers rely on when they call
// isGroupContainer() on it.
bool isSharedExcludingSelected(const AppsContainerPtr &container)
{
    const auto deps = container ? container->dependenciesContainer() : nullptr;
    const auto list = deps ? deps->dependenciesList() : nullptr;
    return list && list->hasSharedItemsExcludingSelected(true);
}

// Differs from isSharedExcludingSelected only in the false it passes to the list; the uninstall
// question uses this one.
bool isSharedAll(const AppsContainerPtr &container)
{
    const auto deps = container ? container->dependenciesContainer() : nullptr;
    const auto list = deps ? deps->dependenciesList() : nullptr;
    return list && list->hasSharedItemsExcludingSelected(false);
}

void runColoredAlert(const ConcurrentSelectionAlertManager::Alert &alert, QWidget *window, std::function<void(int)> done)
{
    // An alert without an other button, such as partialSelectionAlert(), takes the overload with
    // four arguments, so no title is passed for a third button.
    const SystemAlertPtr shown = alert.otherButton
                                     ? ColoredAlert::ColoredAlertWithMessageText(alert.title, alert.defaultButton, alert.alternateButton,
                                                                                 alert.otherButton, alert.message)
                                     : ColoredAlert::ColoredAlertWithMessageText(alert.title, alert.defaultButton,
                                                                                 alert.alternateButton, alert.message);
    shown->beginSheetModalForWindow(window, [shown, done = std::move(done)](ModalResponse response) { done(int(response)); });
}

} // namespace

// An empty runner is replaced by runColoredAlert, so m_runner is callable from the start and ask
// needs no check.
ConcurrentSelectionAlertManager::ConcurrentSelectionAlertManager(AlertRunner runner)
    : m_runner(runner ? std::move(runner) : AlertRunner(runColoredAlert))
{
}

void ConcurrentSelectionAlertManager::setMainWindowProvider(MainWindowProvider provider)
{
    // Takes effect for every manager, also for questions already posted but not yet shown, since
    // ask looks the provider up late. An empty function clears it.
    mainWindowProvider() = std::move(provider);
}

bool ConcurrentSelectionAlertManager::hasMainWindowProvider()
{
    return bool(mainWindowProvider());
}

// The initialiser order must follow the fields of Alert, because the position of a button title
// fixes its response: default 1, alternate 0, other -1. aboutGroup changes the message only.
ConcurrentSelectionAlertManager::Alert ConcurrentSelectionAlertManager::fullSelectionAlert(bool aboutGroup)
{
    using D = DialogsLocalizable;
    return {D::fullSelectionWithCommonFilesAlertTitle(),
            aboutGroup ? D::fullSelectionWithCommonFilesAlertMessageAboutGroup() : D::fullSelectionWithCommonFilesAlertMessageAboutApp(),
            D::fullSelectionWithCommonFilesAlertDefaultButtonTitle(), D::fullSelectionWithCommonFilesAlertAlternateButtonTitle(),
            D::fullSelectionWithCommonFilesAlertOtherButtonTitle()};
}

ConcurrentSelectionAlertManager::Alert ConcurrentSelectionAlertManager::partialSelectionAlert()
{
    using D = DialogsLocalizable;
    // Here the default button is the cancelling one, so response 1 means cancel, the reverse of
    // dndAlert().
    return {D::partialSelectionWithCommonFilesAlertTitle(), D::partialSelectionWithCommonFilesAlertMessage(),
            D::partialSelectionWithCommonFilesAlertDefaultButtonTitle(), D::partialSelectionWithCommonFilesAlertAlternateButtonTitle(),
            std::nullopt};
}

ConcurrentSelectionAlertManager::Alert ConcurrentSelectionAlertManager::dndAlert()
{
    using D = DialogsLocalizable;
    return {D::confirmDndRemovingCommonFilesDialogTitle(), D::confirmDndRemovingCommonFilesDialogMessage(),
            D::confirmDndRemovingCommonFilesDialogConfirmButton(), D::fullSelectionWithCommonFilesAlertAlternateButtonTitle(),
            std::nullopt};
}

// The posted block copies the runner and the alert and does not capture this, so the manager may
// be destroyed while its question waits. It is mutable because done is moved on to the runner.
void ConcurrentSelectionAlertManager::ask(const Alert &alert, int cancelResponse, std::function<void(int)> done)
{
    // Always after the calling operation has returned, as a sheet would answer.
    platform::onMain([runner = m_runner, alert, cancelResponse, done = std::move(done)]() mutable {
        // Looked up when the block runs, not when the question was asked, as the window may have
        // appeared or gone in between. A provider that returns null counts the same as no
        // provider.
        QWidget *window = mainWindowProvider() ? mainWindowProvider()() : nullptr;
        if (!window) {
            qCInfo(lcSelectionAlert) << "no main window for the question" << alert.title << "- answered as cancelled";
            done(cancelResponse);
            return;
        }
        runner(alert, window, std::move(done));
    });
}

void ConcurrentSelectionAlertManager::processCheckboxSelectionForAppsContainer(const AppsContainerPtr &container,
                                                                               std::function<void(bool)> onSelection,
                                                                               std::function<void()> onKeepServiceFiles,
                                                                               std::function<void()> onFailure)
{
    // For a null container deps is null and canSelect false, so the method ends in
    // onSelection(false) without a question.
    const auto deps = container ? container->dependenciesContainer() : nullptr;
    const bool canSelect = deps && deps->hasAnyPossibleToSelect();
    if (!isSharedExcludingSelected(container) || !deps || deps->getRemoveState() == 1 || !canSelect) {
        // Works as a toggle: with something selectable, the answer is true unless the next action
        // is a deselect. With nothing selectable it is false whatever the current state.
        onSelection(canSelect && !nextActionIsDeselectForContainer(container));
        return;
    }
    ask(fullSelectionAlert(container->isGroupContainer()), 0,
        [onSelection = std::move(onSelection), onKeep = std::move(onKeepServiceFiles), onFailure = std::move(onFailure)](int response) {
            // Response 1 keeps the shared files, -1 selects everything, and 0, which is also the
            // answer without a window, reports failure.
            if (response == 1)
                onKeep();
            else if (response == -1)
                onSelection(true);
            else
                onFailure();
        });
}

// The flag given to onSelection means "keep the common files" here, not "select" as in
// processCheckboxSelectionForAppsContainer. So response 1 passes true and -1 passes false, and
// when nothing is shared the answer is false at once.
void ConcurrentSelectionAlertManager::processSelectServicefilesForAppsContainer(const AppsContainerPtr &container,
                                                                                std::function<void(bool)> onSelection,
                                                                                std::function<void()> onFailure)
{
    if (!isSharedExcludingSelected(container)) {
        onSelection(false);
        return;
    }
    ask(fullSelectionAlert(container->isGroupContainer()), 0,
        [onSelection = std::move(onSelection), onFailure = std::move(onFailure)](int response) {
            if (response == 1)
                onSelection(true);
            else if (response == -1)
                onSelection(false);
            else
                onFailure();
        });
}

void ConcurrentSelectionAlertManager::askTypeOfUninstallForAppsContainer(const AppsContainerPtr &container,
                                                                         std::function<void()> onFullUninstall,
                                                                         std::function<void()> onKeepCommonFiles,
                                                                         std::function<void()> onCancel)
{
    // A null container counts as not shared, so it leads straight to onFullUninstall.
    if (!isSharedAll(container)) {
        onFullUninstall();
        return;
    }
    ask(fullSelectionAlert(container->isGroupContainer()), 0,
        [onFull = std::move(onFullUninstall), onKeep = std::move(onKeepCommonFiles), onCancel = std::move(onCancel)](int response) {
            if (response == 1)
                onKeep();
            else if (response == -1)
                onFull();
            else
                onCancel();
        });
}

void ConcurrentSelectionAlertManager::processPartialSelectionWithAlert(bool mayAsk, qint64 currentSelection,
                                                                       std::function<void(bool)> onSuccess,
                                                                       std::function<void()> onFailure)
{
    // Only state 1 leads to deselecting; off (0) and mixed (-1) both lead to selecting. With
    // mayAsk true, state -1 asks, while state 1 calls onSuccess(false) at once.
    const bool wishToSelect = currentSelection != 1;
    if (!mayAsk || !wishToSelect) {
        onSuccess(wishToSelect);
        return;
    }
    // The default button cancels, the alternate one selects.
    ask(partialSelectionAlert(), 1, [onSuccess = std::move(onSuccess), onFailure = std::move(onFailure)](int response) {
        // The meaning of 0 and 1 is swapped against the other questions, which is why ask gets 1
        // as the cancel response: without a window, 1 arrives here and ends in onFailure.
        if (response == 0)
            onSuccess(true);
        else
            onFailure();
    });
}

bool ConcurrentSelectionAlertManager::nextActionIsDeselectForContainer(const AppsContainerPtr &container) const
{
    if (!container)
        return false;
    const auto deps = container->dependenciesContainer();
    // Full selection settles the matter before the list is looked at.
    if (deps && deps->areAllSelected())
        return true;
    // With remove state 0 the next action is a select. For any other state the list decides
    // through its shared items.
    const auto list = container->getDependencies();
    if (!list || list->getRemoveState() == 0)
        return false;
    return list->hasSharedItemsExcludingSelected(true);
}

// There is no separate cancel block: any response other than 1 reaches completion as false,
// including the 0 given when no window exists.
void ConcurrentSelectionAlertManager::requestDnDFullSelectionAlertWithCompletion(std::function<void(bool)> completion)
{
    // Left as designed: Return confirms.
    ask(dndAlert(), 0, [completion = std::move(completion)](int response) { completion(response == 1); });
}

} // namespace purgo
