// Every removal that starts in the main window: the bottom bar's Remove button and the list's
// quick-uninstall and delete-binary commands become a removal description, and the review panel
// slides over the columns for it.
#include "screens/main-window/ApplicationsVC.h"

#include "screens/details-review/SelectedFilesVC.h"
#include "screens/details-review/SelectedFilesVCPresenterFromApp.h"
#include "engine/main-window-core/DragAndDropManager.h"
#include "engine/main-window-core/DragAndDropRemoveDialogInfo.h"
#include "engine/main-window-core/SelectedFilesNotScannedAppDataManager.h"
#include "screens/main-window-list/AppsListVC.h"
#include "screens/main-window/ToolsOffer.h"
#include "screens/main-window-selection/ConcurrentSelectionAlertManager.h"
#include "engine/texts/DialogsLocalizable.h"
#include "toolkit/cocoa/SystemAlert.h"
#include "engine/apps-list/AppsGroupItem.h"
#include "engine/extensions/model/ExtItem.h"
#include "platform/Bundle.h"
#include "engine/removal-review/ReviewDataSources.h"
#include "engine/removal-review/RemoveRequests.h"
#include "engine/removal-review/TrashManager.h"
#include "foundation/utilities/AppNotification.h"

#include <QtCore/QDebug>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QLabel>

namespace purgo {

namespace {

// Added to the right edge of the first column plus the splitter handle when a panel opens, to give
// the x position of its counters.
constexpr int kCountersOffset = 141;

// Gives an empty string when no main bundle is found. touchesRunningBundle checks for that; the
// notifications pass the result on as it is.
QString mainBundlePath()
{
    const auto bundle = platform::Bundle::mainBundle();
    return bundle ? bundle->bundlePath() : QString();
}

/// `path` is the running bundle, lies inside it or holds it (canonical, whole components).
bool touchesRunningBundle(const QString &path)
{
    // canonicalFilePath resolves links and returns an empty string for a path that does not exist.
    // Links must be resolved on both sides, or a link to the bundle would not compare equal to it.
    const QString own = QFileInfo(mainBundlePath()).canonicalFilePath();
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // Without this check an empty `own` would become the prefix "/" below, and every absolute path
    // would count as inside the bundle.
    if (own.isEmpty() || canonical.isEmpty())
        return false;
    // The slash after `outer` makes the comparison stop at whole components: "/opt/AppOld" starts
    // with "/opt/App" but not with "/opt/App/", so it is not inside. The root "/" already ends in
    // a slash and must not become "//", which no canonical path starts with.
    const auto inside = [](const QString &inner, const QString &outer) {
        return inner == outer || inner.startsWith(outer.endsWith(QLatin1Char('/')) ? outer : outer + QLatin1Char('/'));
    };
    // Both directions count. With the bundle at "/opt/App", "/opt/App/lib" matches the first test
    // and "/opt" the second, since removing a folder above the bundle would take the bundle with
    // it.
    return inside(canonical, own) || inside(own, canonical);
}

/// `path` makes a bundle whose identifier is the running program's.
bool isOwnBundle(const QString &path)
{
    const auto own = platform::Bundle::mainBundle();
    const auto bundle = platform::Bundle::atPath(path);
    // The empty identifier is ruled out first; otherwise a bundle without one would match a
    // running program that has none either.
    return own && bundle && !own->bundleIdentifier().isEmpty() && bundle->bundleIdentifier() == own->bundleIdentifier();
}

/// The open review panel as the drag-and-drop manager sees it.
class OpenRemoveDialog final : public DragAndDropRemoveDialog
{
public:
    explicit OpenRemoveDialog(SelectedFilesVC *panel) : m_panel(panel) {}
    [[nodiscard]] bool hasPresenterController() const override
    {
        // The whole chain is tested because a panel exists for a moment before
        // setPresenterController is called on it, and the presenter has its own controller
        // pointer.
        return m_panel && m_panel->presenterController() && m_panel->presenterController()->controller();
    }
    [[nodiscard]] bool isRemovingByDragAndDrop() const override { return m_panel && m_panel->isRemovingByDragAndDrop(); }
    // A panel that is already gone counts as closable, which agrees with
    // hideAnimationWithCompletion below: it then reports success at once, so a caller waiting for
    // the hide still goes on.
    [[nodiscard]] bool isPossibleToClose() const override { return !m_panel || m_panel->isPossibleToClose(); }
    void hideAnimationWithCompletion(std::function<void(bool finished)> completion) override
    {
        if (m_panel)
            m_panel->hideAnimationWithCompletion(std::move(completion));
        else if (completion)
            completion(true);
    }

private:
    // Guarded because the screen deletes the panel on its own through deleteLater, while this
    // adapter stays in m_openDialog until the next openRemoveDialog call.
    QPointer<SelectedFilesVC> m_panel;
};

} // namespace

// Turns the one bottom-bar button into the action of the current screen. Outside expert mode the
// applications screen acts on the highlighted row; in expert mode it shares the path of leftovers
// and extensions, which takes the whole current selection from the TrashManager.
void ApplicationsVC::bottomBarOnActionButtonPressed()
{
    switch (m_screenState) {
    case ScreenStateApplications:
        if (!m_hooks.isExpertMode()) {
            // Only the row the list shows highlighted: after a search that hides it, or with
            // no row highlighted, Uninstall has nothing to act on.
            if (const AppsContainerPtr item = m_appsListVC->shownSelectedAppItem())
                showSelectedFilesVCForAppsContainer(item, std::function<void()>());
            return;
        }
        // Expert mode only: the simple mode has returned above, whether or not it found a row.
        [[fallthrough]];
    case ScreenStateRemains:
    case ScreenStateExtensions:
        showSelectedFilesVCWithReviewRequest(
            TrashManager::sharedInstance()->buildCurrentSelectionReviewRequestForScreenState(m_screenState), {});
        return;
    // The startup and updater lists carry out their own action, so no review request is built
    // here. Either list may be null, and the press then does nothing.
    case ScreenStateStartupItems:
        if (m_startupList)
            m_startupList->performBottomBarAction();
        return;
    case ScreenStateUpdater:
        if (m_updaterList)
            m_updaterList->performBottomBarAction();
        return;
    default:
        return;
    }
}

// First step of removing one application: refuses the program itself, asks for the type of
// uninstall, then hands the answer to the overload that takes a binary path, with that path empty.
void ApplicationsVC::showSelectedFilesVCForAppsContainer(const AppsContainerPtr &item, std::function<void()>)
{
    if (!item)
        return;
    if (item->isTheAppItself()) {
        AppNotification::createCantDeleteApplicationNotificationWithPath(mainBundlePath(), true);
        return;
    }
    // The answer may come after the screen is gone, so the callbacks hold it weakly. The item is
    // held strongly, so it outlives a list that changes while the question is open.
    const std::weak_ptr<ApplicationsVC> self = shared_from_this();
    const auto proceed = [self, item](bool withoutCommonFiles) {
        if (const auto screen = self.lock())
            screen->showSelectedFilesVCForAppsContainer(item, withoutCommonFiles, QString());
    };
    // The first answer removes with common files included (withoutCommonFiles is false), the
    // second leaves them out, and the third does nothing.
    m_alerts->askTypeOfUninstallForAppsContainer(
        item, [proceed] { proceed(false); }, [proceed] { proceed(true); }, [] {});
}

void ApplicationsVC::showSelectedFilesVCForAppsContainer(const AppsContainerPtr &item, bool deleteBinary)
{
    // The list's delete-binary command does not pass the binary's path on; removing the whole
    // application instead would remove more than was asked, so the request is only logged.
    if (item && deleteBinary)
        qWarning("ApplicationsVC: delete-binary request for %s without a binary path ignored", qPrintable(item->displayName()));
}

// Builds the request and opens the panel, with a question in between for a group whose folder has
// to stay.
void ApplicationsVC::showSelectedFilesVCForAppsContainer(const AppsContainerPtr &item, bool withoutCommonFiles,
                                                         const QString &deleteBinaryAtPath)
{
    if (!item)
        return;
    // An empty path means the whole application. With a path given the request covers that binary,
    // and withoutCommonFiles plays no part.
    const ReviewRequestPtr info = deleteBinaryAtPath.isEmpty() ? ReviewRequest::buildFor(item, withoutCommonFiles)
                                                                     : ReviewRequest::buildFor(item, deleteBinaryAtPath);
    const auto group = std::dynamic_pointer_cast<AppsGroupItem>(item);
    // Just groups can fail this test; for a single application the cast gives null and the panel
    // opens directly.
    if (group && !group->canRemoveCombinedPath()) {
        const std::weak_ptr<ApplicationsVC> self = shared_from_this();
        // The request is built before the alert and captured, so a confirmation opens the panel on
        // that same request. Without a confirmation nothing opens.
        showFolderWillNotBeRemovedAlertForGroup(item, [self, info](bool proceed) {
            const auto screen = self.lock();
            if (screen && proceed)
                screen->showSelectedFilesVCWithReviewRequest(info, {});
        });
        return;
    }
    showSelectedFilesVCWithReviewRequest(info, {});
}

void ApplicationsVC::startupItemsViewControllerWantsToRemove(const ExtItemPtr &item)
{
    if (!item)
        return;
    // The request holds this single item and is told to ignore the selection, so what is ticked
    // elsewhere does not decide what the panel reviews.
    const auto info = std::make_shared<ReviewRequest>();
    info->addExtensionItem(item);
    info->ignoringSelection = true;
    showSelectedFilesVCWithReviewRequest(info, {});
}

void ApplicationsVC::updaterUpdateApps(const QList<UpdaterItemPtr> &items)
{
    showSelectedFilesVCWithReviewRequest(ReviewRequest::forUpdates(items), {});
}

// Picks the warning for a group whose folder cannot go. `completion` either receives true or is
// not called at all: a declined alert, or an item that is not a group, leaves it uncalled, so
// callers must not wait for a false.
void ApplicationsVC::showFolderWillNotBeRemovedAlertForGroup(const AppsContainerPtr &group, std::function<void(bool proceed)> completion)
{
    const auto groupItem = std::dynamic_pointer_cast<AppsGroupItem>(group);
    if (!groupItem)
        return;
    // The last component of the shared path: "/opt/Suite" gives "Suite". A group without a common
    // path gives an empty name.
    const QString folderName = QFileInfo(groupItem->commonPath().value_or(QString())).fileName();
    // The completion may be empty, as it is when the overload without one calls this method.
    const auto proceed = [completion] {
        if (completion)
            completion(true);
    };
    // Tested before the skip-or-system case, so a group that is both gets the warning about the
    // running program.
    if (groupItem->isGroupContainsMainBundle()) {
        m_alertsController.showGroupContainsMainBundleAlertWithFolderName(folderName, proceed);
    } else if (groupItem->isGroupContainsSkipOrSystemBundles()) {
        const std::weak_ptr<ApplicationsVC> self = shared_from_this();
        m_alertsController.showGroupContainsSkipOrSystemFilesAlertWithFolderName(
            folderName,
            [self, group, proceed] {
                // Showing the group in the file manager needs the screen, but going on does not:
                // proceed runs even when the screen is gone, and its completion makes its own
                // check.
                if (const auto screen = self.lock())
                    screen->m_appsListVC->showInFinderApp(group);
                proceed();
            },
            proceed);
    } else {
        // Nothing to warn about: the removal goes on rather than being dropped without a word.
        proceed();
    }
}

// Shows the warning alone: with an empty completion, confirming it starts no removal.
void ApplicationsVC::showFolderWillNotBeRemovedAlertForGroup(const AppsContainerPtr &group)
{
    showFolderWillNotBeRemovedAlertForGroup(group, std::function<void(bool)>());
}

void ApplicationsVC::showSelectedFilesVCWithReviewRequest(const ReviewRequestPtr &info, std::function<void(bool shown)> completion)
{
    forcedShowSelectedFilesVCWithReviewRequest(info, {}, std::move(completion));
}

// Builds the clip view, the panel and its presenter, then starts the slide. The request takes
// precedence over the paths; the paths are used when `info` is null and stand for applications
// that have not been scanned.
void ApplicationsVC::forcedShowSelectedFilesVCWithReviewRequest(const ReviewRequestPtr &info, const QStringList &appPathsToFastRemove,
                                                                     std::function<void(bool shown)> completion)
{
    // One panel at a time: a second call leaves the open one untouched and reports false. A caller
    // that wants to replace it must close it first, as showSelectedFilesVCWithDragAndDropInfo
    // does.
    if (m_selectedFilesVC) {
        if (completion)
            completion(false);
        return;
    }
    std::shared_ptr<SelectedFilesDataManager> data;
    if (info)
        data = std::make_shared<SelectedFilesInAppReviewDataManager>(info);
    else if (!appPathsToFastRemove.isEmpty())
        data = SelectedFilesNotScannedAppDataManager::make(appPathsToFastRemove);

    // The clip view spans the screen's width from its bottom edge to the split view's top edge;
    // the panel starts just above it and slides down.
    m_clipView = new QWidget(m_view);
    m_clipView->setObjectName(QStringLiteral("reviewClipView"));
    // For a view 700 high with the split view's top at 40, clipHeight is 660, clipTop is 40 and
    // the panel starts at y = -660 inside the clip view, just out of sight. A split view that
    // starts above the view gives a negative y, and the full 700 is used.
    const int clipHeight = m_splitView->mapTo(m_view, QPoint(0, 0)).y() >= 0 ? m_view->height() - m_splitView->mapTo(m_view, QPoint(0, 0)).y()
                                                                             : m_view->height();
    const int clipTop = m_view->height() - clipHeight;
    m_clipView->setGeometry(0, clipTop, m_view->width(), clipHeight);
    auto *panel = new SelectedFilesVC(m_clipView);
    // Set before anything is shown, so isRemoveSelectedFilesViewVisible is already true and a
    // repeated request made during the setup below is refused.
    m_selectedFilesVC = panel;
    panel->setGeometry(0, -clipHeight, m_view->width(), clipHeight);
    if (data)
        panel->configWithData(data);

    // The presenter gets its controller, the view to hide and the panel before the panel learns of
    // it, and showAnimated comes last of all, so the slide starts with all of them in place.
    m_presenter = std::make_shared<SelectedFilesVCPresenterFromApp>();
    m_presenter->setController(this);
    m_presenter->setViewToHide(m_splitView);
    m_presenter->setSelectedFilesVC(panel);
    m_presenter->setHideAnimationBlock([] {});
    panel->setPresenterController(m_presenter);
    m_clipView->show();
    panel->show();
    // The clip view covers the area of the split view, so it must be on top of its siblings for
    // the panel to be seen.
    m_clipView->raise();
    // The keyboard is the panel's while it is open: a key it does not use goes up to the window
    // (Return, Escape), never to the list behind it.
    panel->setFocusPolicy(Qt::StrongFocus);
    panel->setFocus(Qt::OtherFocusReason);
    // The window's own buttons stay above the panel.
    AppNotification::CreateMakeWindowControlButtonsForemostNotification();

    if (m_splitView->count() > 0) {
        const QWidget *first = m_splitView->widget(0);
        // QRect::right() is the last column inside the rectangle, hence the + 1. A first column
        // from 0 to 239 with a handle 1 wide gives 239 + 1 + 1 + 141 = 382.
        panel->setCountersXPosition(first->geometry().right() + 1 + m_splitView->handleWidth() + kCountersOffset);
    }

    // The cross-promotion's "Offer2" shows (once) when the panel opens.
    if (m_offer)
        m_offer->present();

    // Paths without a scan always slide in, since they have no request to carry the flag.
    const bool animated = (info && info->displayRemoveDialogAnimated) || !appPathsToFastRemove.isEmpty();
    const std::weak_ptr<SelectedFilesVCPresenterFromApp> presenter = m_presenter;
    // Mutable because the completion is moved out when it runs, so this closure is good for one
    // call. The presenter is held weakly, so a delayed start does not keep it alive after it has
    // been replaced.
    auto show = [presenter, animated, completion = std::move(completion)]() mutable {
        if (const auto p = presenter.lock())
            p->showAnimated(animated, [completion = std::move(completion)](bool shown) {
                if (completion)
                    completion(shown);
            });
    };
    // The slide starts on the next turn of the event loop, after this method has returned. With
    // m_view as context the call is dropped if the view is destroyed first.
    if (animated)
        QTimer::singleShot(0, m_view, std::move(show));
    else
        show();
}

// The adapter belongs to the screen and is rebuilt on each call, so a pointer from an earlier call
// is invalid after the next one. Null means no panel is open.
DragAndDropRemoveDialog *ApplicationsVC::openRemoveDialog()
{
    SelectedFilesVC *panel = selectedFilesVC();
    if (!panel) {
        m_openDialog.reset();
        return nullptr;
    }
    m_openDialog = std::make_unique<OpenRemoveDialog>(panel);
    return m_openDialog.get();
}

// Checks a dropped request before anything on screen changes. Each refusal reports false and
// returns, so a panel that is already open stays as it is until the new request is known to be
// acceptable.
void ApplicationsVC::showSelectedFilesVCWithDragAndDropInfo(const DragAndDropRemoveDialogInfoPtr &request, bool animated,
                                                            std::function<void(bool shown)> completion)
{
    // Holds the completion by reference, so it must not be called after the completion has been
    // moved away in the last statement.
    const auto refuse = [&completion] {
        if (completion)
            completion(false);
    };
    if (!request) {
        refuse();
        return;
    }
    const ReviewRequestPtr info = request->buildReviewRequestWithOnlyNewApps(false);
    const QStringList paths = request->appPathsToFastRemove();
    if (!info && paths.isEmpty()) {
        // Nothing to review: no empty panel. A request that held only the program itself says so.
        if (!request->ownPaths().isEmpty())
            AppNotification::createCantDeleteApplicationNotificationWithPath(mainBundlePath(), true);
        refuse();
        return;
    }
    if (info) {
        const SpecificRemoveDependenciesInfo dependencies = info->calculateDependencyInfo();
        if (dependencies.count == 0 && !info->triedToAddItself) {
            // A single application that could only be reset: say so on the window.
            QWidget *window = m_view ? m_view->window() : nullptr;
            // The window is held through a guarded pointer because the callback may run when it is
            // already closed; no alert is shown then.
            info->checkOnResetForSingleAppWithInfo(dependencies, [window = QPointer<QWidget>(window)](const QString &name) {
                const SystemAlertPtr alert = SystemAlert::alertWithMessageText(
                    DialogsLocalizable::appUninstallResultDialogTitleAboutCantReset(), std::nullopt, std::nullopt, std::nullopt,
                    DialogsLocalizable::appUninstallResultDialogMessageAboutCantResetWithAppName(name));
                if (window)
                    alert->beginSheetModalForWindow(window, [](ModalResponse) {});
            });
            refuse();
            return;
        }
        // Reached just when the request tried to add the program itself, because the other empty
        // case has returned above.
        if (dependencies.count == 0) {
            AppNotification::createCantDeleteApplicationNotificationWithPath(mainBundlePath(), !info->hasSelectionForReset);
            refuse();
            return;
        }
        // Must be set before the panel is opened: forcedShowSelectedFilesVCWithReviewRequest reads
        // this flag to choose between sliding and showing at once.
        info->displayRemoveDialogAnimated = animated;
    } else {
        // The program itself is refused by identifier and by path: its bundle, a path inside it
        // or a folder holding it.
        for (const QString &path : paths) {
            // One such path refuses the whole request, including the other applications dropped
            // with it.
            if (isOwnBundle(path) || touchesRunningBundle(path)) {
                AppNotification::createCantDeleteApplicationNotificationWithPath(mainBundlePath(), true);
                refuse();
                return;
            }
        }
    }
    // The close is not forced, so a panel that may not close now stays. The call below then finds
    // it still there and reports false to the completion.
    if (m_selectedFilesVC)
        hideAndRemoveSelectedView(false);
    forcedShowSelectedFilesVCWithReviewRequest(info, paths, std::move(completion));
}

void ApplicationsVC::resetDomainIdentifiers(const QList<DomainIdentifierPtr> &identifiers, bool withoutCommonFiles)
{
    if (const auto manager = DragAndDropManager::shared())
        manager->resetDomainIdentifiers(identifiers, withoutCommonFiles);
}

bool ApplicationsVC::isRemoveSelectedFilesViewVisible() const
{
    return m_selectedFilesVC != nullptr;
}

SelectedFilesVC *ApplicationsVC::selectedFilesVC() const
{
    // The cast holds because forcedShowSelectedFilesVCWithReviewRequest stores a SelectedFilesVC
    // in this pointer. A deleted panel reads as null.
    return static_cast<SelectedFilesVC *>(m_selectedFilesVC.data());
}

// Takes the panel away without an animation and brings the columns back. Returns false when it is
// not forced and there is no panel or the panel may not close; a forced call restores the columns
// even without a panel.
bool ApplicationsVC::hideAndRemoveSelectedView(bool forced)
{
    if (!forced && (!m_selectedFilesVC || !selectedFilesVC()->isPossibleToClose()))
        return false;
    // The presenter was given the split view as the view to hide, so it has to be shown again
    // here.
    m_splitView->show();
    if (m_selectedFilesVC) {
        m_selectedFilesVC->hide();
        // Deletion is deferred because this may run inside one of the panel's own handlers. The
        // pointer is cleared at once, so the screen counts as free for a new panel before the old
        // one is destroyed.
        m_selectedFilesVC->deleteLater();
        m_selectedFilesVC = nullptr;
    }
    if (m_clipView) {
        m_clipView->hide();
        m_clipView->deleteLater();
        m_clipView = nullptr;
    }
    // Comes after the pointers are cleared, so code reached from here sees no open panel.
    m_appsListVC->tryToSelectAllApplicationsAfterCleaning();
    return true;
}

} // namespace purgo
