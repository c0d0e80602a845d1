#pragma once

#include "screens/details/AppDependenciesHost.h"
#include "screens/details-review/SelectedFilesVCPresenterController.h"
#include "screens/details-rightpane/AppDependenciesContainerController.h"
#include "screens/main-window-controls/Overlay.h"
#include "screens/main-window-controls/ScreenControllerFactory.h"
#include "engine/main-window-core/AutoSelectByDmgInterfaceInteractor.h"
#include "engine/main-window-core/DragAndDropHost.h"
#include "engine/main-window-core/LeftMenuItem.h"
#include "screens/main-window-dnd/DropAppToUninstallHost.h"
#include "toolkit/ui-kit/views/FocusMovement.h"
#include "screens/main-window-list/AppsListInterfaces.h"
#include "screens/main-window/BottomBarVCDelegate.h"
#include "screens/main-window-controls/CenterColumnController.h"
#include "screens/shell-alerts/AppWindowAlertsController.h"
#include "engine/apps/protocols/ScreenState.h"
#include "platform/DistributedNotificationCenter.h"
#include "platform/NotificationCenter.h"
#include "platform/WatchedPointer.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtWidgets/QSplitter>

#include <functional>
#include <memory>
#include <vector>


namespace purgo {

class AppsBottomBarState;
class AppsListVC;
class DropAppToUninstallView;
class BottomBarVC;
class ReviewRequest;
using ReviewRequestPtr = std::shared_ptr<ReviewRequest>;
class SelectedFilesVC;
class AppsRemoveModeManagerListener;
class AppsServiceFilesController;
class LeftMenuController;
class ConcurrentSelectionAlertManager;
class RemainsEmptyViewSelectionManager;
class SelectedFilesVCPresenterFromApp;
class ToolBarVC;
class ToolsOffer;

/// The applications screen, which fills the main window: the left menu, the central column (the
/// applications list on the applications and remains screens), the right pane over
/// `appsDependeciesContainer`, the toolbar above, the bottom bar below and the review panel that
/// slides over the columns before a removal. It keeps the current screen, answers the right
/// pane's empty-state questions and turns every removal of the window into a review panel.
///
///     auto screen = ApplicationsVC::make();
///     window->setContentView(screen->view());
///     screen->viewDidAppear();            // once: starts the scan
///
/// Main thread only.
class ApplicationsVC final : public QObject,
                             public std::enable_shared_from_this<ApplicationsVC>,
                             public AppsListVCProtocol,
                             public AppsListColumnHost,
                             public AppsListBottomBar,
                             public SelectedFilesVCHostScreen,
                             public ApplicationsScreenState,
                             public AppDependenciesContainerControllerDelegate,
                             public DependenciesEmptySelectionStateDataSource,
                             public AppDependenciesHost,
                             public AutoSelectByDmgMainWindowSide,
                             public ExtensionsScreenHost,
                             public StartupItemsViewControllerDelegate,
                             public StartupItemDetailsViewControllerDelegate,
                             public UpdaterAppListViewControllerListener,
                             public BottomBarRefreshProtocol,
                             public DragAndDropHost,
                             public BottomBarVCDelegate,
                             public AppWindowAlertsControllerDataSource,
                             public DomainResetRequester,
                             public DropAppToUninstallHost,
                             public OverlayVCDelegate,
                             public AppMenuGeneralFileMenuDelegate
{
    Q_OBJECT

    struct Private
    {
    };

public:
    /// What the screen does outside itself; every member has a default.
    struct Hooks
    {
        /// Starts the applications scan after the first appearance [the shared list manager's
        /// and the quick scanner's rescan].
        std::function<void()> startScan;
        /// Whether the remove mode is expert [the shared remove-mode manager].
        std::function<bool()> isExpertMode;
        /// Lets outside requests (drops, the open panel, URLs) in, on the first appearance
        /// [nothing].
        std::function<void()> acceptOutsideRequests;
        /// Whether the home folder can be read, checked now [the list's hook; yes without one].
        std::function<bool()> isUserFolderAccessible;
        /// A scan that starts even while one runs [the shared list manager's].
        std::function<void()> rescanForced;
        /// Switches the remove mode [the shared remove-mode manager].
        std::function<void(bool expert)> setExpertMode;
        /// Shows the disk-access warning over `window` when it is due, then `completion`
        /// [the initial-alerts manager's].
        std::function<void(QWidget *window, std::function<void()> completion)> showDiskAccessWarning;
        /// A scan finished [the cross-promotion autoshow manager is told].
        std::function<void()> scanFinished;
        /// The programs whose section requests are taken [the suite's three programs in the
        /// running bundle].
        std::function<QStringList()> acceptedSenderPrograms;
    };

    explicit ApplicationsVC(Private, Hooks hooks);
    ~ApplicationsVC() override;

    /// Builds the view and every column; `hooks`' empty members take their defaults.
    [[nodiscard]] static std::shared_ptr<ApplicationsVC> make(Hooks hooks = {});

    [[nodiscard]] QWidget *view() const { return m_view; }
    [[nodiscard]] const std::shared_ptr<AppsListVC> &appsListVC() const { return m_appsListVC; }
    /// The right pane of the extensions screen and the updates list; null until made.
    [[nodiscard]] ExtensionsPane *extensionsPane() const { return m_extensionsPane.get(); }
    [[nodiscard]] UpdaterListColumn *updaterList() const { return m_updaterList.get(); }
    [[nodiscard]] AppDependenciesContainerController *dependenciesContainerController() const { return m_container.get(); }
    [[nodiscard]] const std::shared_ptr<AppsServiceFilesController> &appsServiceFilesController() const { return m_serviceFiles; }
    [[nodiscard]] QSplitter *splitView() const { return m_splitView; }
    [[nodiscard]] QWidget *appsListContainer() const { return m_appsListContainer; }
    [[nodiscard]] QWidget *appsDependeciesContainer() const { return m_appsDependeciesContainer; }
    /// The right panel (the details container), for onboarding pages.
    [[nodiscard]] QWidget *getRightPanelForOverlay() const { return m_appsDependeciesContainer; }
    [[nodiscard]] QWidget *leftMenuContainer() const { return m_leftMenuContainer; }
    [[nodiscard]] QWidget *bottombarContainer() const { return m_bottombarContainer; }
    [[nodiscard]] QWidget *activeMenuItemContentContainer() const { return m_activeMenuItemContentContainer; }
    [[nodiscard]] const std::shared_ptr<BottomBarVC> &bottomBar() const { return m_bottomBar; }

    [[nodiscard]] const std::shared_ptr<LeftMenuController> &leftMenuController() const { return m_leftMenu; }
    /// The central column's controller of the current screen: null on the applications and
    /// remains screens (the applications list) and on the advertisement page.
    [[nodiscard]] std::shared_ptr<CenterColumnController> currentCenterColumn() const;

    /// Runs once: the left menu takes its first section, the disk-access warning shows when it is
    /// due, and then, once per launch, the start-up steps run (outside requests let in, the scan).
    void viewDidAppear();
    /// The start-up steps after the start-up alerts: outside requests, the scan.
    void performIfAccepted();

    // Screens.
    void showScreen(ScreenState state, bool makeCenterColumnActive) override;
    [[nodiscard]] ScreenState screenState() const override { return m_screenState; }
    void setScreenState(ScreenState state) override;
    [[nodiscard]] bool isScanning() const;
    /// Shows the grant-access page while the home folder cannot be read; once it can again,
    /// one forced rescan runs (also on every disk-access change).
    void updateRequestAccessUserFolderView();
    [[nodiscard]] bool isAccessUserFolderViewVisible() const { return m_accessPane != nullptr; }

    /// The left menu's selection completed: switches the columns to the item's screen.
    void leftMenuControllerDidSelect(LeftMenuItem item);
    /// The remaining-files screen with every remains entry selected (the Trash monitor's offer).
    void showAndSelectLeftovers();
    /// The applications screen, then a rescan once no review panel is open.
    void showApplicationsFromRequestRescanNotification();
    /// Selects the application of `bundleIdentifier` on the applications screen in expert mode
    /// and shows its supported document types (the Open With window asks).
    void tryToSelectAppWithBundleID(const QString &bundleIdentifier);
    /// A section request of another program of the suite: "customSelection" holds
    /// "initialSection:" and a screen number, "useUnusedGrouping" sorts by unused applications.
    /// Taken only from a program of the suite run by this user; others are logged and ignored.
    void showSectionBasedOnExternalRequest(const QVariantMap &userInfo, const platform::NotificationSender &sender);
    /// Clears the newest-item counters of the screen on show.
    void updateNewestInfo();
    /// The search field of the list on show becomes active.
    void makeSearchFieldActive();
    /// The help overlay of the menu does nothing here.
    void showHowToUseAppOverlay() {}
    /// Nor does its first-run variant: no start-up step brings the overlay up.
    void showHowToUseAppOverlayIfItHasNeverBeenShownWithDelay(bool /*withDelay*/, bool /*andTimeCheck*/) {}

    // ExtensionsScreenHost
    void updateAppDepExtensionsVCWithCategory(const ExtGroupPtr &group) override;
    void inAppDepExtensionsVCShowAndSelectItem(const ExtItemPtr &item) override;
    // StartupItemsViewControllerDelegate
    void startupItemsViewControllerDidSelect(const ExtItemPtr &item) override;
    void startupItemsViewControllerWantsToRemove(const ExtItemPtr &item) override;
    // StartupItemDetailsViewControllerDelegate
    void startupItemDetailsViewControllerWantsToSelectApp(const AppsContainerPtr &app) override;
    /// The startup-programs screen with `item` selected (the review's login-item open button).
    void showStartupItem(const ExtItemPtr &item);
    // UpdaterAppListViewControllerListener
    void onUpdaterAppListSelectionChanged(const UpdaterItemPtr &item) override;
    void updaterUpdateApps(const QList<UpdaterItemPtr> &items) override;
    // BottomBarRefreshProtocol
    void update() override { updateRemoveStatus(); }

    /// The alerts over the main window (the shared-folder warnings, the cannot-delete notice).
    [[nodiscard]] AppWindowAlertsController &alertsController() { return m_alertsController; }
    // AppWindowAlertsControllerDataSource
    [[nodiscard]] QWidget *alertsWindowOwner() override { return m_view ? m_view->window() : nullptr; }

    // BottomBarVCDelegate
    [[nodiscard]] std::shared_ptr<BottomBarStateConfigurator> bottomBarGetStateConfigurator(BottomBarVC &bar) override;
    void bottomBarOnActionButtonPressed(BottomBarVC &) override { bottomBarOnActionButtonPressed(); }

    // DragAndDropHost
    [[nodiscard]] DragAndDropRemoveDialog *openRemoveDialog() override;
    /// Replaces a panel that may close by one for the request; the program itself and requests
    /// with nothing to remove open none (the block hears false).
    void showSelectedFilesVCWithDragAndDropInfo(const DragAndDropRemoveDialogInfoPtr &info, bool animated,
                                                std::function<void(bool shown)> completion) override;
    // DomainResetRequester
    void resetDomainIdentifiers(const QList<DomainIdentifierPtr> &identifiers, bool withoutCommonFiles) override;

    // DropAppToUninstallHost
    /// The drop view of the screen: a list row dragged outside the applications screen drops on
    /// the right pane's strip; otherwise the right pane's hint area, or the whole columns.
    [[nodiscard]] DropAppView *buildDnDViewForCurrentStateInFrame(const QRect &frame, bool isInnerDnD) override;
    [[nodiscard]] bool isOverlayVisible() const override;
    /// The receiver of drags over the columns.
    [[nodiscard]] DropAppToUninstallView *dropWrapper() const;
    /// The list's right neighbour on the remains screen: the pane's remains view of the moment.
    [[nodiscard]] const std::shared_ptr<MoveResponderProtocol> &remainsViewResponder() const { return m_remainsViewResponder; }

    // OverlayVCDelegate
    /// An onboarding overlay over the screen (none: no overlay); the screen is its delegate.
    void setOverlayVC(const std::shared_ptr<OverlayVC> &overlay);
    void overlayVCWillBeShown(OverlayVC &overlay) override;
    void overlayVCWasClosed(OverlayVC &overlay) override;
    /// While an overlay shows, the window's cursor rectangles are off.
    [[nodiscard]] bool cursorRectsEnabled() const { return m_cursorRectsEnabled; }

    // AppMenuGeneralFileMenuDelegate: the File menu's reveal and get-info, the Edit menu's
    // deselect-all (2).
    enum : qint64 { deselectAllAction = 2 };
    [[nodiscard]] bool canPerformAppMenuAction(qint64 action, QAction *menuItem) override;
    void performAppMenuAction(qint64 action) override;

    /// A menu item's look as the screen decides it: its title (none: unchanged), whether it is
    /// enabled and whether it is hidden.
    struct MenuItemState
    {
        std::optional<QString> title;
        bool enabled = false;
        bool hidden = false;
    };
    /// The cross-promotion offer "Offer2".
    [[nodiscard]] ToolsOffer *toolsOffer() const { return m_offer.get(); }

    /// The Edit menu's select-all item on the current screen; disabled while a review panel is open.
    [[nodiscard]] MenuItemState validateSelectAllMenuItem() const;
    /// The select-all-service-files item: only on the applications screen, in expert mode.
    [[nodiscard]] MenuItemState validateSelectAllServiceFilesMenuItem() const;

    // AppsListVCProtocol
    void appsListVCSelectedAppItem(AppsListVC &controller, const AppsContainerPtr &item, std::int32_t filterState, bool isLeftover) override;
    void appsListVCFiltersWasChanged(AppsListVC &) override {}
    void appListVCOnLightScanFound(AppsListVC &, std::int64_t) override {}

    // AppsListColumnHost
    void onScanStarted() override;
    void onScanFinished() override;
    void updateRemainsCheckbox() override;
    [[nodiscard]] std::shared_ptr<ConcurrentSelectionAlertManager> concurrentSelectionAlertManager() const override { return m_alerts; }
    void showFolderWillNotBeRemovedAlertForGroup(const AppsContainerPtr &group, std::function<void(bool proceed)> completion) override;
    void showUserFolderOpenPanel(std::function<void(bool granted)> completion) override;
    void showSelectedFilesVCForAppsContainer(const AppsContainerPtr &item, std::function<void()> completion) override;
    void showSelectedFilesVCForAppsContainer(const AppsContainerPtr &item, bool deleteBinary) override;

    // AppsListBottomBar
    void updateRemoveStatus() override;
    void tryToShowRecommendationsAfterSomeDelay() override;

    // SelectedFilesVCHostScreen
    [[nodiscard]] QObject *bottomBarVC() const override;
    void hideAndRemoveSelectedViewForced(bool forced) override { (void)hideAndRemoveSelectedView(forced); }

    // AppDependenciesContainerControllerDelegate
    void appDepenciesContainerChangedOnContoller(const ViewControllerPtr &visibleViewController) override;

    // DependenciesEmptySelectionStateDataSource
    [[nodiscard]] std::int64_t stateID() const override { return m_screenState; }
    [[nodiscard]] bool shouldDescribeReasonOfBeingEmpty() const override;
    [[nodiscard]] bool shouldShowDnDHint() const override { return m_screenState == ScreenStateApplications; }
    /// The empty-view factory's illustration of the current screen; the right pane places and
    /// owns it.
    [[nodiscard]] QWidget *rightPanelEmptyView() override;
    [[nodiscard]] RemainsEmptyViewSelectionManager *remainsEmptyViewSelectionManager() override { return m_remainsSelection.get(); }
    [[nodiscard]] std::optional<QString> buildRightPanelDescriptionLabel() const override;
    [[nodiscard]] std::optional<QImage> buildRightPanelIcon() const override;
    [[nodiscard]] std::optional<QString> buildRightPanelTitle() const override;
    [[nodiscard]] bool isLeftoversOnScreen() const override;
    [[nodiscard]] bool hasntResultsForNonEmptySearchQuery() const override;

    // AppDependenciesHost
    [[nodiscard]] ConcurrentSelectionAlertManager *concurrentSelectionAlertManager() override { return m_alerts.get(); }
    void showFolderWillNotBeRemovedAlertForGroup(const AppsContainerPtr &group) override;

    // AutoSelectByDmgMainWindowSide
    [[nodiscard]] bool hasMainWindowCtrl() const override { return true; }
    void selectAndShowAtTopApp(const AppsContainerPtr &item) override;
    /// The extensions manager's item behind `item` is shown and selected (nothing for another item).
    void inAppDepExtensionsVCShowAndSelectItem(const ExtItemProtocolPtr &item) override;

    // The removal flow.
    /// The bottom bar's Remove button, by screen and remove mode.
    void bottomBarOnActionButtonPressed();
    void showSelectedFilesVCForAppsContainer(const AppsContainerPtr &item, bool withoutCommonFiles, const QString &deleteBinaryAtPath);
    void showSelectedFilesVCWithReviewRequest(const ReviewRequestPtr &info, std::function<void(bool shown)> completion);
    void forcedShowSelectedFilesVCWithReviewRequest(const ReviewRequestPtr &info, const QStringList &appPathsToFastRemove,
                                                         std::function<void(bool shown)> completion);
    /// Tears the panel down; false while a panel may not close (unless forced) or when none exists
    /// (unless forced).
    bool hideAndRemoveSelectedView(bool forced);
    [[nodiscard]] bool isRemoveSelectedFilesViewVisible() const;
    [[nodiscard]] SelectedFilesVC *selectedFilesVC() const;
    [[nodiscard]] const std::shared_ptr<SelectedFilesVCPresenterFromApp> &removeDialogVCPresenter() const { return m_presenter; }

private:
    void setUp();
    void screenStateDidChange();
    void updateShouldShowEmptySelectionState();
    void placeCentralColumn(QWidget *column);
    void linkKeyboardNeighbours();
    void observe();
    void updateDropFrame();
    bool eventFilter(QObject *watched, QEvent *event) override;
    /// One controller of the File menu's actions.
    struct MenuActionPerformer
    {
        std::function<bool(qint64 action, QAction *menuItem)> can;
        std::function<void(qint64 action)> perform;
    };
    [[nodiscard]] std::vector<MenuActionPerformer> menuActionPerformers() const;

    Hooks m_hooks;
    QPointer<QWidget> m_view;
    QPointer<QWidget> m_toolbarContainer;
    QPointer<QWidget> m_leftMenuContainer;
    platform::WatchedPointer<QSplitter> m_splitView;
    QPointer<QWidget> m_appsListContainer;
    QPointer<QWidget> m_appsDependeciesContainer;
    QPointer<QWidget> m_bottombarContainer;
    QPointer<QWidget> m_activeMenuItemContentContainer;
    std::shared_ptr<BottomBarVC> m_bottomBar;
    std::shared_ptr<AppsBottomBarState> m_appsBarState;
    ToolBarVC *m_toolBarVC = nullptr;
    ScreenState m_screenState = ScreenStateApplications;
    std::shared_ptr<AppsListVC> m_appsListVC;
    std::shared_ptr<LeftMenuController> m_leftMenu;
    std::shared_ptr<void> m_leftMenuRelay;
    std::shared_ptr<ExtensionsListColumn> m_extensionsList;
    std::shared_ptr<ExtensionsPane> m_extensionsPane;
    std::shared_ptr<StartupListColumn> m_startupList;
    std::shared_ptr<StartupDetailsPane> m_startupDetails;
    std::shared_ptr<UpdaterListColumn> m_updaterList;
    std::shared_ptr<UpdaterDetailsPane> m_updaterDetails;
    std::shared_ptr<AdvertisementPage> m_advertisement;
    std::shared_ptr<AccessUserFolderPane> m_accessPane;
    /// The cross-promotion's "Offer2", shown when the review panel opens.
    std::unique_ptr<ToolsOffer> m_offer;
    bool m_needRescanAfterGrantAccessToHomeFolder = false;
    platform::ObserverToken m_diskAccessToken;
    std::shared_ptr<AppsServiceFilesController> m_serviceFiles;
    std::unique_ptr<AppDependenciesContainerController> m_container;
    std::shared_ptr<RemainsEmptyViewSelectionManager> m_remainsSelection;
    std::shared_ptr<ConcurrentSelectionAlertManager> m_alerts;
    QPointer<QWidget> m_selectedFilesVC; // the SelectedFilesVC while it exists
    std::shared_ptr<SelectedFilesVCPresenterFromApp> m_presenter;
    QPointer<QWidget> m_clipView;
    std::unique_ptr<DragAndDropRemoveDialog> m_openDialog;
    AppWindowAlertsController m_alertsController;
    bool m_appeared = false;
    std::shared_ptr<AppsRemoveModeManagerListener> m_modeRelay;
    std::shared_ptr<MoveResponderProtocol> m_remainsViewResponder;
    QPointer<DropAppToUninstallView> m_wrapper;
    std::weak_ptr<OverlayVC> m_overlay;
    bool m_cursorRectsEnabled = true;
    std::vector<platform::ObserverToken> m_observers;
    platform::ObserverToken m_sectionRequestToken;
};

} // namespace purgo
