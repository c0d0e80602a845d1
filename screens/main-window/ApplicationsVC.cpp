/*
 * Builds the main window's screen and switches it between its pages: left menu, toolbar, central
 * column, details pane and bottom bar. A page change starts at the left menu, whose report reaches
 * leftMenuControllerDidSelect; that sets m_screenState, makes the page's column on first use,
 * places it, relinks the keyboard neighbours and refreshes the details pane and the bottom bar.
 * Most questions from the panes are answered by switching on m_screenState. Instances come from
 * make, because setUp needs a shared owner, and viewDidAppear later starts the first scan. Helpers
 * get weak references to the screen, so callbacks lock them first.
 */
#include "screens/main-window/ApplicationsVC.h"

#include "engine/extensions/model/ExtItem.h"
#include "screens/main-window-dnd/DropAppToUninstallView.h"
#include "screens/details/AppDependenciesVC.h"
#include "engine/main-window-core/AppsBottomBarState.h"
#include "screens/main-window/BottomBarVC.h"
#include "engine/removal-review/ReviewRequest.h"
#include "screens/details/AppsServiceFilesController.h"
#include "screens/details-review/SelectedFilesVC.h"
#include "screens/details-review/SelectedFilesVCPresenterFromApp.h"
#include "engine/main-window-core/CategoryActiveItemManager.h"
#include "engine/main-window-core/LaunchArgumentsStorage.h"
#include "screens/main-window-list/AppsListVC.h"
#include "screens/main-window-navigation/LeftMenuController.h"
#include "screens/main-window-selection/ConcurrentSelectionAlertManager.h"
#include "screens/main-window-selection/RemainsEmptyViewSelectionManager.h"
#include "screens/main-window/ToolBarVC.h"
#include "screens/main-window/ToolsOffer.h"
#include "foundation/links/PGLink.h"
#include "engine/texts/AppModelLocalizable.h"
#include "engine/texts/DependenciesEmptySelectionStateViewControllerLocalizable.h"
#include "engine/texts/MainMenuLocalizable.h"
#include "engine/texts/UpdaterLocalizable.h"
#include "engine/extensions/manager/ExtManager.h"
#include "engine/extensions/model/ExtGroup.h"
#include "screens/main-window-search/NoAppsFoundInfo.h"
#include "toolkit/animations/EmptyViewGenerator.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "engine/apps/ApplicationsDirectoryLightScanner.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/apps-list/ContentTracking.h"
#include "toolkit/common-controls/diskaccess/InitialAlertsManager.h"
#include "screens/permissions/PGInitialAlertsManager.h"
#include "engine/promotion/KovalaAutoshowManager.h"
#include "toolkit/ui-kit/views/FocusMovement.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "engine/removal-review/RemoveRequests.h"
#include "engine/removal-review/TrashManager.h"
#include "foundation/utilities/AppNotification.h"
#include "foundation/utilities/WorkspaceIcons.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QVBoxLayout>

namespace purgo {

namespace {

constexpr int kToolbarHeight = 52;
constexpr int kBottomBarHeight = 64;
// A starting width only; the splitter's handle can change it.
constexpr int kListColumnWidth = 450;

/// The split view between the list and the details: it draws no frame, so it paints nothing
/// (a frame's painter, begun for every repaint of a picture moving over the details, costs).
class FramelessSplitter final : public QSplitter
{
public:
    using QSplitter::QSplitter;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        if (frameShape() != QFrame::NoFrame)
            QSplitter::paintEvent(event);
    }
};

/// Hears the left menu for the screen (the menu holds its delegate weakly).
class LeftMenuRelay final : public LeftMenuControllerDelegate
{
public:
    explicit LeftMenuRelay(std::weak_ptr<ApplicationsVC> screen) : m_screen(std::move(screen)) {}
    void leftMenuControllerDidSelect(LeftMenuController &, LeftMenuItem item) override
    {
        // A choice that arrives after the screen is gone is dropped.
        if (const auto screen = m_screen.lock())
            screen->leftMenuControllerDidSelect(item);
    }

private:
    std::weak_ptr<ApplicationsVC> m_screen;
};

/// The remains view the service-files pane shows now, as a focus neighbour.
class RemainsViewResponder final : public MoveResponderProtocol
{
public:
    explicit RemainsViewResponder(std::weak_ptr<AppsServiceFilesController> pane) : m_pane(std::move(pane)) {}
    void makeFirstResponder() override
    {
        // The pane and its remains view are looked up at each focus move, so the link stays valid
        // when the pane replaces that view. With no pane or no remains view the focus stays where
        // it is.
        const auto pane = m_pane.lock();
        if (AppDependenciesVC *remains = pane ? pane->appDepencenciesVC() : nullptr)
            remains->makeFirstResponder();
    }

private:
    std::weak_ptr<AppsServiceFilesController> m_pane;
};

/// Hears the remove mode for the screen (held by the manager weakly; the screen holds it).
class RemoveModeRelay final : public AppsRemoveModeManagerListener
{
public:
    explicit RemoveModeRelay(std::function<void(bool expert)> changed) : m_changed(std::move(changed)) {}
    void appsRemoveModeManagerModeChanged(AppsRemoveModeManager &manager) override { m_changed(manager.isExpertModeTurnOn()); }
    // Deliberately empty: the screen reacts to the mode itself, not to whether the mode can be
    // switched.
    void appsRemoveModeManagerEnabledStateChanged(AppsRemoveModeManager &) override {}

private:
    std::function<void(bool)> m_changed;
};

/// The suite's programs in the running bundle: the only senders whose section requests count.
QStringList suiteProgramsInRunningBundle()
{
    // Without a main bundle the path is empty and the entries begin at "/Contents".
    const auto bundle = platform::Bundle::mainBundle();
    const QString contents = (bundle ? bundle->bundlePath() : QString()) + QStringLiteral("/Contents");
    return {contents + QStringLiteral("/MacOS/Purgo"),
            contents + QStringLiteral("/Library/LoginItems/PurgoHelper.app/Contents/MacOS/PurgoHelper"),
            contents + QStringLiteral("/Library/LoginItems/PurgoMonitor.app/Contents/MacOS/PurgoMonitor")};
}

// The layout has no margins or spacing, so a child placed by fill covers the whole container.
QWidget *container(QWidget *parent, const char *name)
{
    auto *widget = new QWidget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return widget;
}

// The host must already have a layout, as the widgets made by container do. The explicit show is
// needed because setParent hides a widget.
void fill(QWidget *host, QWidget *child)
{
    child->setParent(host);
    host->layout()->addWidget(child);
    child->show();
}

} // namespace

// Fills in defaults only for hooks the caller left empty, so each can be replaced on its own.
// acceptOutsideRequests gets no default, and performIfAccepted therefore checks it before the
// call. Nothing here may use shared_from_this, since no shared pointer owns the object yet; that
// work is in setUp.
ApplicationsVC::ApplicationsVC(Private, Hooks hooks) : m_hooks(std::move(hooks))
{
    if (!m_hooks.startScan)
        m_hooks.startScan = [] {
            ApplicationsDirectoryLightScanner::shared()->rescanWithCompletion({});
            AppsListManager::sharedManager()->rescan();
        };
    if (!m_hooks.isUserFolderAccessible)
        m_hooks.isUserFolderAccessible = [] {
            const auto &check = AppsListHooks::shared().isUserFolderAccessibleNotCachedValue;
            // With no check installed the folder counts as accessible, so the access page does not
            // appear.
            return !check || check();
        };
    if (!m_hooks.rescanForced)
        m_hooks.rescanForced = [] { AppsListManager::sharedManager()->rescanForced(); };
    if (!m_hooks.isExpertMode)
        m_hooks.isExpertMode = [] { return AppsRemoveModeManager::shared()->isExpertModeTurnOn(); };
    if (!m_hooks.setExpertMode)
        m_hooks.setExpertMode = [](bool expert) { AppsRemoveModeManager::shared()->setIsExpertModeTurnOn(expert); };
    if (!m_hooks.showDiskAccessWarning)
        m_hooks.showDiskAccessWarning = [](QWidget *window, std::function<void()> completion) {
            auto alerts = std::make_shared<PGInitialAlertsManager>();
            // The completion holds the alerts object as well as the caller's callback, which keeps
            // that object alive for as long as the completion itself is kept.
            alerts->showDiskAccessWarningWindowIn(window, [alerts, completion = std::move(completion)]() mutable {
                if (completion)
                    completion();
            });
        };
    if (!m_hooks.scanFinished)
        m_hooks.scanFinished = [] {
            // The autoshow manager may be absent; the end of a scan then triggers nothing here.
            if (const auto autoshow = KovalaAutoshowManager::shared())
                autoshow->onScanFinished();
        };
    if (!m_hooks.acceptedSenderPrograms)
        m_hooks.acceptedSenderPrograms = &suiteProgramsInRunningBundle;
}

ApplicationsVC::~ApplicationsVC()
{
    // The relay exists only if setUp got as far as registering it.
    if (m_modeRelay)
        AppsRemoveModeManager::shared()->removeListener(m_modeRelay);
    // The pointer is null if a parent has already destroyed the view, and deleting null does
    // nothing. Otherwise the view and its child widgets go here, before the members are destroyed.
    delete m_view.data();
}

// Two steps are needed: setUp calls shared_from_this, which works only once the shared pointer
// made here owns the screen.
std::shared_ptr<ApplicationsVC> ApplicationsVC::make(Hooks hooks)
{
    auto screen = std::make_shared<ApplicationsVC>(Private{}, std::move(hooks));
    screen->setUp();
    return screen;
}

// The order matters. The containers come first, then the applications list, then the parts built
// on it: the remains selection, the right pane's search source and the bottom bar's state. The
// left menu precedes the right pane, which takes it as its right neighbour. Applying the screen
// state comes last because it touches the containers, the splitter and the bottom bar.
void ApplicationsVC::setUp()
{
    m_view = new QWidget;
    // The cross-promotion's "Offer2" (link 22, choice 2) comes up with the review panel.
    m_offer = std::make_unique<ToolsOffer>(QStringLiteral("Offer2"), int(PGLink::showSettingsFile), 2,
                                           [view = QPointer<QWidget>(m_view)]() -> QWidget * {
                                               return view ? view->window() : nullptr;
                                           });
    m_view->setObjectName(QStringLiteral("ApplicationsVC"));
    m_view->setAutoFillBackground(true);
    // The left menu spans the window's height (the window's buttons sit over it); the toolbar,
    // the columns and the bottom bar share the rest.
    auto *outer = new QHBoxLayout(m_view);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_leftMenuContainer = container(m_view, "leftMenuContainer");
    // A fixed horizontal policy keeps the menu at its own width, so resizing the window changes
    // the columns beside it.
    m_leftMenuContainer->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    outer->addWidget(m_leftMenuContainer);

    auto *main = new QWidget(m_view);
    main->setObjectName(QStringLiteral("middleContainerView"));
    auto *column = new QVBoxLayout(main);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_toolbarContainer = container(main, "toolbarContainer");
    m_toolbarContainer->setFixedHeight(kToolbarHeight);
    column->addWidget(m_toolbarContainer);
    m_splitView = new FramelessSplitter(Qt::Horizontal, main);
    m_splitView->setObjectName(QStringLiteral("splitView"));
    m_splitView->setChildrenCollapsible(false);
    m_appsListContainer = container(m_splitView, "appsListContainer");
    m_appsDependeciesContainer = container(m_splitView, "appsDependeciesContainer");
    m_splitView->addWidget(m_appsListContainer);
    m_splitView->addWidget(m_appsDependeciesContainer);
    // Extra width goes to the details; the list keeps its width when the window grows.
    m_splitView->setStretchFactor(0, 0);
    m_splitView->setStretchFactor(1, 1);
    m_splitView->setSizes({kListColumnWidth, 1000});
    column->addWidget(m_splitView, 1);
    m_activeMenuItemContentContainer = container(main, "activeMenuItemContentContainer");
    // Shares its place with the splitter. Both have stretch 1, and screenStateDidChange shows one
    // of them at a time.
    m_activeMenuItemContentContainer->hide();
    column->addWidget(m_activeMenuItemContentContainer, 1);
    m_bottombarContainer = container(main, "bottombarContainer");
    m_bottombarContainer->setFixedHeight(kBottomBarHeight);
    column->addWidget(m_bottombarContainer);
    outer->addWidget(main, 1);

    // The concurrent-selection questions and the window's alerts.
    m_alerts = std::make_shared<ConcurrentSelectionAlertManager>();
    m_alertsController.setControllerDataSource(shared_from_this());

    // The central column: the applications list.
    const std::weak_ptr<ApplicationsVC> self = shared_from_this();
    m_appsListVC = AppsListVC::make(self, self, AppsListManager::sharedManager());
    m_appsListVC->setDelegate(self);
    fill(m_appsListContainer, m_appsListVC->view());
    m_remainsSelection = RemainsEmptyViewSelectionManager::make(m_appsListVC);

    // The left menu reports its selection back; switching happens then.
    m_leftMenu = LeftMenuController::make();
    const auto relay = std::make_shared<LeftMenuRelay>(self);
    // This member keeps the relay alive. The menu's own reference is weak, so without it the relay
    // would be gone when setUp returns.
    m_leftMenuRelay = relay;
    m_leftMenu->setDelegate(relay);
    fill(m_leftMenuContainer, m_leftMenu->view());

    // The right pane.
    m_serviceFiles = std::make_shared<AppsServiceFilesController>();
    m_serviceFiles->setApplicationVC(this);
    m_serviceFiles->setRightNextResponder(m_leftMenu);
    m_remainsViewResponder = std::make_shared<RemainsViewResponder>(m_serviceFiles);
    m_container = std::make_unique<AppDependenciesContainerController>(m_appsDependeciesContainer);
    m_container->setController(self);
    m_container->setDelegate(self);
    m_container->setEmptySelectionDataSource(self);
    // The starting source for the page of a search without results. leftMenuControllerDidSelect
    // sets it again at each page change.
    m_container->setEmptySearchQueryDataSource(m_appsListVC);
    m_container->setAppsServiceFilesVC(m_serviceFiles);
    auto &factory = ScreenControllerFactory::shared();
    m_startupDetails = factory.startupDetails(self);
    m_startupDetails->setBottomBar(self);
    m_container->setStartupItemDetailsViewController(m_startupDetails->viewController());
    m_updaterDetails = factory.updaterDetails();
    m_updaterDetails->setBottomBar(self);
    m_container->setUpdaterDetailsViewController(m_updaterDetails->viewController());
    // A scan may already be running when the screen is made, and its start would not be reported
    // here again.
    m_container->setShouldShowScanningState(AppsListManager::sharedManager()->isScanning());
    m_container->updateAsync();

    // The toolbar and the bottom bar.
    m_toolBarVC = new ToolBarVC(m_toolbarContainer);
    // The screen becomes the toolbar controller's QObject parent and so deletes it at its own end.
    m_toolBarVC->setParent(this);
    fill(m_toolbarContainer, m_toolBarVC->view());
    m_toolBarVC->awakeFromNib();
    m_bottomBar = BottomBarVC::make();
    m_bottomBar->setDelegate(self);
    m_appsBarState = std::make_shared<AppsBottomBarState>(m_appsListVC);
    m_updaterDetails->setUninstallPerformer(m_appsBarState);
    fill(m_bottombarContainer, m_bottomBar->view());

    // Leaving expert mode deselects every application (on the next turn of the main queue).
    m_modeRelay = std::make_shared<RemoveModeRelay>([self](bool expert) {
        if (expert)
            return;
        // The timer's context is the application, not the screen, so it still fires after the
        // screen is gone. The weak reference is therefore locked inside the callback, when the
        // timer runs, and not when it is set.
        QTimer::singleShot(0, qApp, [self] {
            if (const auto screen = self.lock())
                screen->m_appsListVC->deselectAllApplications();
        });
    });
    AppsRemoveModeManager::shared()->addListener(m_modeRelay);

    // Access can change while the window is open. Each notice repeats the full check, so the
    // access page comes and goes without a restart.
    m_diskAccessToken = platform::NotificationCenter::defaultCenter().addObserver(
        AppNotification::DiskAccessChangedNotificationName(), QVariant(), [self](const platform::Notification &) {
            if (const auto screen = self.lock())
                screen->updateRequestAccessUserFolderView();
        });
    updateRequestAccessUserFolderView();

    // The receiver of drags over the columns; it follows the columns' place.
    m_wrapper = new DropAppToUninstallView(QRect(), m_view, this);
    // Both widgets are watched, because the drop area depends on the splitter's size and on its
    // place within the view.
    m_view->installEventFilter(this);
    m_splitView->installEventFilter(this);
    updateDropFrame();

    observe();
    // The launch arguments may group the applications by use.
    if (LaunchArgumentsStorage::shared()->shouldUseUnusedAppsGrouping())
        m_appsListVC->groupByUnusedApps();

    // setScreenState returns early when the state is unchanged, so the starting state has to be
    // applied directly.
    screenStateDidChange();
    updateRemoveStatus();
}

// Only observes: the event goes on to the base class, and the watched widget still handles its own
// move or resize.
bool ApplicationsVC::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_view || watched == m_splitView) && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        updateDropFrame();
    return QObject::eventFilter(watched, event);
}

void ApplicationsVC::updateDropFrame()
{
    // The splitter lies inside the middle column, so its origin has to be translated into the
    // view's coordinates. With a menu 200 pixels wide and the 52-pixel toolbar above, the frame
    // starts at (200, 52) and has the splitter's size.
    if (m_wrapper && m_splitView && m_view)
        m_wrapper->setFrame(QRect(m_splitView->mapTo(m_view, QPoint(0, 0)), m_splitView->size()));
}

// Runs at set-up and after each disk-access notice, and may be repeated freely. While the folder
// is unreadable it shows the access page and remembers that a rescan is due. The first readable
// answer after that rescans once: unreadable, unreadable, readable gives one forced rescan, while
// a folder readable from the start gives none.
void ApplicationsVC::updateRequestAccessUserFolderView()
{
    if (!m_hooks.isUserFolderAccessible()) {
        m_needRescanAfterGrantAccessToHomeFolder = true;
        // The page is made once and reused while access is still refused, so a repeated notice
        // does not replace a page the user is working with.
        if (!m_accessPane) {
            m_accessPane = ScreenControllerFactory::shared().accessUserFolderPane();
            m_container->setAccessUserFolderVC(m_accessPane->viewController());
        }
        m_container->setShouldShowGrantAccess(true);
        return;
    }
    if (m_needRescanAfterGrantAccessToHomeFolder) {
        // Cleared before the rescan, so a further access check made during it does not start a
        // second one.
        m_needRescanAfterGrantAccessToHomeFolder = false;
        m_hooks.rescanForced();
    }
    m_container->setShouldShowGrantAccess(false);
    if (m_accessPane) {
        // The container has to let go of the view controller before the page that supplied it is
        // released.
        m_container->setAccessUserFolderVC(nullptr);
        m_accessPane.reset();
    }
}

// Acts on the first appearance only. If no disk-access warning is due, the launch steps run at
// once. Otherwise a placeholder list is shown, the warning comes up, and the launch steps follow
// 100 ms after it has been answered.
void ApplicationsVC::viewDidAppear()
{
    if (m_appeared)
        return;
    m_appeared = true;
    m_leftMenu->viewDidAppear();
    if (!PGInitialAlertsManager::needToShowWarningAlert()) {
        // Once per launch: a second window (or screen) finds the flag set and starts nothing.
        if (PGInitialAlertsManager::markAlertsWereShown())
            performIfAccepted();
        return;
    }
    // The first run's disk-access warning over a placeholder list; the steps follow it.
    m_appsListVC->setForcedShowFakeList(true);
    m_appsListVC->updateTableViewAndSendNotification(false);
    const std::weak_ptr<ApplicationsVC> self = shared_from_this();
    m_hooks.showDiskAccessWarning(m_view ? m_view->window() : nullptr, [self] {
        // Cleared before the screen is looked up, so the warning counts as shown even if the
        // screen has gone in the meantime.
        PGInitialAlertsManager::setNeedToShowWarningAlert(false);
        const auto screen = self.lock();
        if (!screen)
            return;
        screen->m_appsListVC->setForcedShowFakeList(false);
        // With the view as context the timer is dropped when the view is destroyed; the lock
        // inside covers the screen itself.
        QTimer::singleShot(100, screen->m_view, [self] {
            const auto later = self.lock();
            // The order of the test matters: markAlertsWereShown takes the once-per-launch flag,
            // so it must not run when there is no screen left to do the steps.
            if (later && PGInitialAlertsManager::markAlertsWereShown())
                later->performIfAccepted();
        });
    });
}

// Both callers in viewDidAppear come here only after taking the once-per-launch flag. Outside
// requests are admitted before the scan starts.
void ApplicationsVC::performIfAccepted()
{
    // The promotion's set-up of the screen: the rating's contact-us block and launch count.
    ApplicationsScreenPromotion::runLaunchStep();
    if (m_hooks.acceptOutsideRequests)
        m_hooks.acceptOutsideRequests();
    // Called without a check, because the constructor makes sure this hook is set.
    m_hooks.startScan();
}

// Screens ---------------------------------------------------------------------------------------

void ApplicationsVC::showScreen(ScreenState state, bool makeCenterColumnActive)
{
    m_leftMenu->selectMenuItem(convertScreenStateToLeftMenuItem(state));
    if (!makeCenterColumnActive)
        return;
    if (const auto column = currentCenterColumn())
        column->makeFirstResponder();
    else if (m_screenState == ScreenStateApplications || m_screenState == ScreenStateRemains)
        m_appsListVC->makeFirstResponder();
    else
        m_leftMenu->makeFirstResponder();
}

// Null for the applications and remains pages, whose shared list the callers handle separately,
// and for the advertisement page. It is also null for the other three pages until their list has
// been made on the first visit, so callers have to check.
std::shared_ptr<CenterColumnController> ApplicationsVC::currentCenterColumn() const
{
    switch (m_screenState) {
    case ScreenStateExtensions:
        return m_extensionsList;
    case ScreenStateStartupItems:
        return m_startupList;
    case ScreenStateUpdater:
        return m_updaterList;
    default:
        return nullptr;
    }
}

// Also runs when the current item is chosen again: the state then stays as it is, but the column
// is placed and the links and pane states are refreshed. Lists, panes and the advertisement page
// are made on the first visit and kept for later ones.
void ApplicationsVC::leftMenuControllerDidSelect(LeftMenuItem item)
{
    // The host's own view may be going (a late slide completion).
    if (!m_view)
        return;
    const ScreenState state = convertToScreenStateFromSwitcherElementType(item);
    // Has to come before the state changes, since it tests the page being left. Going from
    // applications to remains calls willHide and then didShow on the same list; going to the
    // updater calls willHide alone.
    if (state != m_screenState && (m_screenState == ScreenStateApplications || m_screenState == ScreenStateRemains))
        m_appsListVC->willHide();
    setScreenState(state);

    auto &factory = ScreenControllerFactory::shared();
    const std::weak_ptr<ApplicationsVC> self = shared_from_this();
    switch (item) {
    case LeftMenuItemStartupPrograms:
        m_container->setExtensionsViewMode(0);
        if (!m_startupList)
            m_startupList = factory.startupList(self, self);
        placeCentralColumn(m_startupList->columnView());
        break;
    case LeftMenuItemUpdater:
        m_container->setExtensionsViewMode(0);
        if (!m_updaterList)
            m_updaterList = factory.updaterList(self);
        placeCentralColumn(m_updaterList->columnView());
        break;
    case LeftMenuItemExtensions:
        if (!m_extensionsList)
            m_extensionsList = factory.extensionsList(self);
        placeCentralColumn(m_extensionsList->columnView());
        if (!m_extensionsPane) {
            m_extensionsPane = factory.extensionsPane(self);
            m_container->setAppDepExtensionsVC(m_extensionsPane->viewController());
        }
        // Mode 1 belongs to the extensions page, and the other column pages set 0.
        // validateSelectAllMenuItem relies on this 1 before it uses the pane's group.
        m_container->setExtensionsViewMode(1);
        break;
    case LeftMenuItemAdvertisement:
        // No central column is placed here, because screenStateDidChange has already hidden the
        // splitter and shown the content container in its place.
        if (!m_advertisement) {
            m_advertisement = factory.advertisementPage();
            fill(m_activeMenuItemContentContainer, m_advertisement->pageView());
        }
        break;
    default:
        m_container->setExtensionsViewMode(0);
        // Applications and remains share this one list view.
        placeCentralColumn(m_appsListVC->view());
        m_appsListVC->didShow();
        break;
    }
    // Must follow the switch above: it reads the current column, which is null until the page's
    // list has been made.
    linkKeyboardNeighbours();
    // The right pane's page for a search without results describes the updates list's search
    // on its screen, the applications list's elsewhere.
    const auto updatesSearch = item == LeftMenuItemUpdater ? std::dynamic_pointer_cast<NoAppsFoundForSearchQueryVCDataSource>(m_updaterList)
                                                           : nullptr;
    if (updatesSearch)
        m_container->setEmptySearchQueryDataSource(updatesSearch);
    else
        m_container->setEmptySearchQueryDataSource(m_appsListVC);
    updateRemoveStatus();
    updateShouldShowEmptySelectionState();
    updateNewestInfo();
}

// Sets who gets the focus when it moves left or right, for the page in m_screenState. It has to
// run again after each page change, since the central column differs from page to page.
void ApplicationsVC::linkKeyboardNeighbours()
{
    // Left menu → central column → right pane, by screen.
    const auto menu = std::static_pointer_cast<MoveResponderSupportProtocol>(m_leftMenu);
    if (m_screenState == ScreenStateApplications || m_screenState == ScreenStateRemains) {
        ResponderAssigner::linkRespondersWithLeft(menu, m_appsListVC);
        if (m_screenState == ScreenStateApplications) {
            // Both directions are set by hand here, as the remains branch needs a different object
            // for its right neighbour than for the way back.
            m_appsListVC->setRightNextResponder(m_serviceFiles);
            m_serviceFiles->setLeftNextResponder(m_appsListVC);
        } else {
            // The remains view, not the controller, is the list's right neighbour: whichever
            // remains view the pane shows when the focus moves.
            m_appsListVC->setRightNextResponder(m_remainsViewResponder);
            // The way back is set only on a remains view that exists now.
            if (AppDependenciesVC *remains = m_serviceFiles->appDepencenciesVC())
                remains->setLeftNextResponder(m_appsListVC);
        }
        return;
    }
    // Casting a null column gives null, so a page without a column takes the other branch and the
    // menu loses its right neighbour. The focus then cannot move into a column that is not on
    // screen.
    if (const auto column = std::dynamic_pointer_cast<MoveResponderSupportProtocol>(currentCenterColumn()))
        ResponderAssigner::linkRespondersWithLeft(menu, column);
    else
        menu->setRightNextResponder(nullptr);
}

void ApplicationsVC::placeCentralColumn(QWidget *column)
{
    // Only direct children are columns; widgets inside a column must not be touched. The other
    // columns are hidden and not deleted, because the screen still holds their controllers.
    for (QWidget *child : m_appsListContainer->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child != column) {
            m_appsListContainer->layout()->removeWidget(child);
            child->hide();
        }
    }
    if (column->parentWidget() != m_appsListContainer)
        fill(m_appsListContainer, column);
    column->show();
}

void ApplicationsVC::setScreenState(ScreenState state)
{
    // Choosing the same page again must not repeat the layout changes below.
    if (state == m_screenState)
        return;
    m_screenState = state;
    screenStateDidChange();
}

// Brings the containers in line with m_screenState: the advertisement page hides the bottom bar
// and the splitter and shows its own container, and the other pages do the reverse.
void ApplicationsVC::screenStateDidChange()
{
    if (m_bottomBar)
        m_bottomBar->setScreenState(m_screenState);
    const bool advertisement = m_screenState == ScreenStateAdvertisement;
    m_bottombarContainer->setVisible(!advertisement);
    // While the review panel hides the columns they keep their place, so the toolbar stays put;
    // the advertisement page takes their place instead.
    QSizePolicy columns = m_splitView->sizePolicy();
    // If the hidden splitter kept its size on the advertisement page, it would hold its share of
    // the height and the page, with the same stretch, would get only part of the room.
    columns.setRetainSizeWhenHidden(!advertisement);
    m_splitView->setSizePolicy(columns);
    m_splitView->setVisible(!advertisement);
    m_activeMenuItemContentContainer->setVisible(advertisement);
}

bool ApplicationsVC::isScanning() const
{
    // The container's flag is the one record of a running scan in this class; setUp, onScanStarted
    // and onScanFinished set it.
    return m_container->shouldShowScanningState();
}

// Asks whichever object holds the selection of the current page, so callers have to hand a new
// item to that object first. A missing extensions pane counts as an empty selection; the
// advertisement page never does.
void ApplicationsVC::updateShouldShowEmptySelectionState()
{
    bool empty = false;
    switch (m_screenState) {
    case ScreenStateApplications:
    case ScreenStateRemains:
        empty = m_serviceFiles->selectedAppItem() == nullptr;
        break;
    case ScreenStateExtensions:
        empty = !m_extensionsPane || !m_extensionsPane->currentGroup();
        break;
    case ScreenStateStartupItems:
        empty = !m_startupDetails->item();
        break;
    case ScreenStateUpdater:
        empty = !m_updaterDetails->item();
        break;
    default:
        empty = false;
        break;
    }
    m_container->setShouldShowEmptySelectionState(empty);
}

// Menu items ------------------------------------------------------------------------------------

ApplicationsVC::MenuItemState ApplicationsVC::validateSelectAllMenuItem() const
{
    MenuItemState item;
    // Something must be highlighted and must still have unselected files.
    const auto listCanSelect = [this] {
        return m_appsListVC->hasActiveApplication() && !m_appsListVC->isAllFilesSelectedInActiveApplication();
    };
    switch (m_screenState) {
    case ScreenStateApplications:
        item.title = MainMenuLocalizable::selectApplicationMenuItemTitle();
        item.enabled = listCanSelect();
        break;
    case ScreenStateRemains:
        item.title = MainMenuLocalizable::selectRemains();
        item.enabled = listCanSelect();
        break;
    case ScreenStateExtensions:
        // The condition before the question mark covers both tests, so the group is read only if
        // the pane exists and the extensions mode is on. A null group leads to the general title.
        if (const ExtGroupPtr group = m_extensionsPane && m_container->extensionsViewMode() == 1 ? m_extensionsPane->currentGroup() : nullptr) {
            item.title = AppModelLocalizable::extensionsSelectAllForType(int(group->type()));
            // Compares with the items that can be selected, not with the group's size. With 5
            // selectable and 3 selected the item is enabled; with 5 and 5 it is not.
            item.enabled = group->countOfCanBeSelectedItems() > group->countOfSelectedItems();
        } else {
            item.title = MainMenuLocalizable::selectAllExtensions();
        }
        break;
    case ScreenStateStartupItems:
        item.title = MainMenuLocalizable::selectApplicationMenuItemTitle();
        break;
    case ScreenStateUpdater:
        item.title = UpdaterLocalizable::selectApplicationForUpdateMenuItem();
        item.enabled = m_updaterList && m_updaterList->hasFocusedUnselectedItem();
        break;
    default:
        break;
    }
    // Stands after the switch so that it overrides each page's answer while the selected-files
    // panel is there. The title stays as chosen.
    if (m_selectedFilesVC)
        item.enabled = false;
    return item;
}

ApplicationsVC::MenuItemState ApplicationsVC::validateSelectAllServiceFilesMenuItem() const
{
    MenuItemState item;
    // Other pages hide the item instead of disabling it, and leave its title unset.
    if (m_screenState != ScreenStateApplications) {
        item.hidden = true;
        return item;
    }
    item.title = MainMenuLocalizable::selectAllServiceFilesMenuItemTitle();
    item.enabled = m_hooks.isExpertMode() && !m_selectedFilesVC && m_appsListVC->hasActiveApplication();
    return item;
}

// The list's reports ----------------------------------------------------------------------------

void ApplicationsVC::appsListVCSelectedAppItem(AppsListVC &, const AppsContainerPtr &item, std::int32_t filterState, bool isLeftover)
{
    m_serviceFiles->setSelectedAppItem(item, filterState, isLeftover);
    updateShouldShowEmptySelectionState();
    m_container->updateStateForced();
    if (!isLeftover) {
        // No row highlighted any more (a search that hides it, the selection cleared): no
        // application is the one to uninstall, and the bottom bar's button says so.
        TrashManager::sharedInstance()->setApplicationToUninstall(item);
        if (!m_hooks.isExpertMode())
            updateRemoveStatus();
    }
}

// The pictures prepared are those of the page that is current when the scan starts.
void ApplicationsVC::onScanStarted()
{
    m_container->setShouldShowScanningState(true);
    // The lists show the applications' icons from now on.
    WorkspaceIcons::prepareReadersAhead();
    // The empty pane's scene comes back when the scan ends: its pictures are read meanwhile.
    animations::EmptyViewGenerator::preparePicturesAhead(animations::EmptyViewGenerator::ViewType::screenState(quint32(m_screenState)));
}

// The scanning state is lifted first, so that the hook already finds isScanning false.
void ApplicationsVC::onScanFinished()
{
    m_container->setShouldShowScanningState(false);
    updateNewestInfo();
    if (m_hooks.scanFinished)
        m_hooks.scanFinished();
}

// Runs on arrival at a page and at the end of a scan. It saves the page's content as known and
// resets its count of newest items, so what the user has in front of them stops counting as new.
// Extensions and startup items share one record and one reset.
void ApplicationsVC::updateNewestInfo()
{
    switch (m_screenState) {
    case ScreenStateRemains:
        if (const auto tracker = ContentTrackerManager::sharedInstance(); tracker && tracker->remainsContentInfo())
            tracker->remainsContentInfo()->saveContent();
        if (const AppsListPtr leftovers = AppsListManager::sharedManager()->getLeftovers())
            leftovers->resetCountOfNewestItems();
        break;
    case ScreenStateExtensions:
    case ScreenStateStartupItems:
        if (const auto tracker = ContentTrackerManager::sharedInstance(); tracker && tracker->extensionsContentInfo())
            tracker->extensionsContentInfo()->saveContent();
        // The reset is a replaceable function and may be empty.
        if (const auto &reset = ExtensionsNewestCounts::resetCountOfNewestItems())
            reset();
        break;
    default:
        break;
    }
}

void ApplicationsVC::updateRemainsCheckbox()
{
    if (m_remainsSelection)
        m_remainsSelection->forceUpdate();
}

// Takes one of two ways. If the access page exists, it opens its panel and gets the completion. If
// not, there is nothing to ask, and a completion that is set gets the current accessibility before
// this method returns.
void ApplicationsVC::showUserFolderOpenPanel(std::function<void(bool granted)> completion)
{
    // The page that asks for the home folder exists while the folder is not readable.
    if (m_accessPane) {
        m_accessPane->showOpenPanelWithCompletion(std::move(completion));
        return;
    }
    if (completion)
        completion(m_hooks.isUserFolderAccessible());
}

void ApplicationsVC::updateRemoveStatus()
{
    // The bar is made near the end of setUp, after the list, so a report that arrives earlier
    // finds none. setUp refreshes the status itself once it is done.
    if (m_bottomBar)
        m_bottomBar->updateRemoveStatus();
}

void ApplicationsVC::tryToShowRecommendationsAfterSomeDelay()
{
    if (m_bottomBar)
        m_bottomBar->tryToShowRecommendationsAfterSomeDelay();
}

// Applications and remains share one state object; the other pages answer through their own column
// or page. The result is null while that column or page has not been made.
std::shared_ptr<BottomBarStateConfigurator> ApplicationsVC::bottomBarGetStateConfigurator(BottomBarVC &)
{
    switch (m_screenState) {
    case ScreenStateApplications:
    case ScreenStateRemains:
        return m_appsBarState;
    case ScreenStateAdvertisement:
        return m_advertisement ? m_advertisement->bottomBarStateConfigurator() : nullptr;
    default:
        if (const auto column = currentCenterColumn())
            return column->bottomBarStateConfigurator();
        return nullptr;
    }
}

// The right pane's questions --------------------------------------------------------------------

void ApplicationsVC::appDepenciesContainerChangedOnContoller(const ViewControllerPtr &visibleViewController)
{
    const auto menu = std::static_pointer_cast<MoveResponderSupportProtocol>(m_leftMenu);
    std::shared_ptr<MoveResponderSupportProtocol> centre;
    if (m_screenState == ScreenStateApplications || m_screenState == ScreenStateRemains)
        centre = m_appsListVC;
    else
        centre = std::dynamic_pointer_cast<MoveResponderSupportProtocol>(currentCenterColumn());
    if (!centre) {
        menu->setLeftNextResponder(nullptr);
        menu->setRightNextResponder(nullptr);
        return;
    }
    if (const auto pane = std::dynamic_pointer_cast<MoveResponderSupportProtocol>(visibleViewController)) {
        ResponderAssigner::linkRespondersWithLeft(centre, pane);
        pane->setRightNextResponder(menu);
    } else {
        ResponderAssigner::linkRespondersWithLeft(menu, centre);
    }
}

bool ApplicationsVC::shouldDescribeReasonOfBeingEmpty() const
{
    if (m_screenState == ScreenStateApplications || m_screenState == ScreenStateRemains)
        return m_appsListVC->shouldDescribeReasonOfBeingEmpty();
    const auto column = currentCenterColumn();
    // A page with no column has no reason to describe, so the answer is false.
    return column && column->shouldDescribeReasonOfBeingEmpty();
}

std::optional<QString> ApplicationsVC::buildRightPanelDescriptionLabel() const
{
    if (m_screenState == ScreenStateApplications || m_screenState == ScreenStateRemains)
        return m_appsListVC->buildRightPanelDescriptionLabel();
    if (const auto column = currentCenterColumn())
        return column->buildRightPanelDescriptionLabel();
    // No value means that there is no column to describe, which differs from an empty text.
    return std::nullopt;
}

// Applications, remains and startup items have an icon and, in buildRightPanelTitle, a title. The
// other pages give no value in both, so a page added to one switch needs an entry in the other.
std::optional<QImage> ApplicationsVC::buildRightPanelIcon() const
{
    switch (m_screenState) {
    case ScreenStateApplications:
        return namedImage(QStringLiteral("no_applications_icon"));
    case ScreenStateRemains:
        return namedImage(QStringLiteral("no_remains_icon"));
    case ScreenStateStartupItems:
        return namedImage(QStringLiteral("no_startup_programs_icon"));
    default:
        return std::nullopt;
    }
}

std::optional<QString> ApplicationsVC::buildRightPanelTitle() const
{
    using Texts = DependenciesEmptySelectionStateViewControllerLocalizable;
    switch (m_screenState) {
    case ScreenStateApplications:
        return Texts::dependenciesEmptySelectionApplicationsTitle();
    case ScreenStateRemains:
        return Texts::dependenciesEmptySelectionRemainsTitle();
    case ScreenStateStartupItems:
        return Texts::dependenciesEmptySelectionStartupProgramsTitle();
    default:
        return std::nullopt;
    }
}

QWidget *ApplicationsVC::rightPanelEmptyView()
{
    // Release gives up the generator's ownership, so the caller has to parent the widget or delete
    // it.
    return animations::EmptyViewGenerator::generateViewForState(quint32(m_screenState)).release();
}

bool ApplicationsVC::isLeftoversOnScreen() const
{
    return m_appsListVC->isLeftoversOnScreen();
}

bool ApplicationsVC::hasntResultsForNonEmptySearchQuery() const
{
    if (m_screenState == ScreenStateApplications || m_screenState == ScreenStateRemains)
        return m_appsListVC->hasntResultsForNonEmptySearchQuery();
    // The extensions, startup and updates lists answer for their own search.
    if (const auto column = currentCenterColumn())
        return column->hasntResultsForNonEmptySearchQuery();
    return false;
}

void ApplicationsVC::updateAppDepExtensionsVCWithCategory(const ExtGroupPtr &group)
{
    // leftMenuControllerDidSelect makes the extensions list before the pane, so a group reported
    // while the list is being made finds no pane yet.
    if (m_extensionsPane)
        m_extensionsPane->updateWithGroup(group);
    updateShouldShowEmptySelectionState();
}

void ApplicationsVC::inAppDepExtensionsVCShowAndSelectItem(const ExtItemPtr &item)
{
    // List and pane exist only after the extensions page has been opened once; until then the
    // request does nothing.
    if (!m_extensionsList || !m_extensionsPane || !item)
        return;
    const ExtGroupPtr group = item->extGroup();
    if (!group)
        return;
    // The list shows the item's group, which the pane then shows too.
    m_extensionsList->showExtensionGroup(group);
    // Comes after the group is shown, since the pane can select the item only while it shows the
    // item's group.
    m_extensionsPane->scrollToMakeVisibleAndSelectItem(item);
}

void ApplicationsVC::inAppDepExtensionsVCShowAndSelectItem(const ExtItemProtocolPtr &item)
{
    // An item without a model counterpart may come back as null, which the other overload ignores.
    inAppDepExtensionsVCShowAndSelectItem(extensions::ExtManager::modelItemOf(item));
}

void ApplicationsVC::startupItemsViewControllerDidSelect(const ExtItemPtr &item)
{
    // Set before the check below, which reads the item back from the details. A null item brings
    // up the empty-selection page.
    m_startupDetails->setItem(item);
    updateShouldShowEmptySelectionState();
}

// The active item is recorded before the page changes, so the list finds it when it is shown.
// Leftovers go to the remains page and other applications to the applications page. The list is
// then asked to scroll to the item, which needs the right page to be current.
void ApplicationsVC::startupItemDetailsViewControllerWantsToSelectApp(const AppsContainerPtr &app)
{
    if (!app)
        return;
    if (app->isLeftover())
        CategoryActiveItemManager::shared().setRemains(app);
    else
        CategoryActiveItemManager::shared().setApplication(app);
    showScreen(app->isLeftover() ? ScreenStateRemains : ScreenStateApplications, true);
    m_appsListVC->selectAndShowAtTopApp(app);
}

void ApplicationsVC::showStartupItem(const ExtItemPtr &item)
{
    if (!item)
        return;
    // A list made by the switch selects the active item itself; one that exists is asked once
    // the switch is done.
    CategoryActiveItemManager::shared().setStartupItem(item);
    showScreen(ScreenStateStartupItems, true);
    const std::weak_ptr<ApplicationsVC> weak = weak_from_this();
    // Queued so that it runs after the switch. The item is captured by value, because the caller's
    // reference may be gone by then, and the screen weakly, because it may be gone too.
    platform::onMain([weak, item] {
        if (const auto self = weak.lock(); self && self->m_startupList)
            self->m_startupList->showAndSelectItem(item);
    });
}

// The details take the item first, as the empty-selection check reads it from there. The bottom
// bar is refreshed as well, since on this page its state comes from the updates list.
void ApplicationsVC::onUpdaterAppListSelectionChanged(const UpdaterItemPtr &item)
{
    m_updaterDetails->setItem(item);
    updateShouldShowEmptySelectionState();
    updateRemoveStatus();
}

void ApplicationsVC::selectAndShowAtTopApp(const AppsContainerPtr &item)
{
    m_appsListVC->selectAndShowAtTopApp(item);
}

QObject *ApplicationsVC::bottomBarVC() const
{
    // The screen keeps ownership; callers must not delete the bar.
    return m_bottomBar.get();
}

DropAppToUninstallView *ApplicationsVC::dropWrapper() const
{
    return m_wrapper;
}

} // namespace purgo
