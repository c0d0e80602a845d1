#include "programs/purgo/wiring/MainWindowWiring.h"

#include "screens/details/QuickRemoveViewController.h"
#include "screens/details-review/ReviewPanelServices.h"
#include "screens/details-review/ReviewRowCells.h"
#include "screens/main-window-controls/AppGroupHelpWC.h"
#include "engine/main-window-core/AutoSelectByDmgInterfaceInteractor.h"
#include "engine/main-window-core/DragAndDropManager.h"
#include "engine/main-window-core/OpenURLHandler.h"
#include "engine/shell-core/LoginItemsRegisterCenter.h"
#include "engine/shell-core/MonitorTrashFolderSwitch.h"
#include "screens/shell-ui/HelperLaunchManager.h"
#include "engine/apps-list/AutoSelectByDmgManager.h"
#include "screens/main-window-list/AppsListContextMenuController.h"
#include "screens/main-window-selection/ConcurrentSelectionAlertManager.h"
#include "screens/main-window/ApplicationsVC.h"
#include "screens/main-window/WindowController.h"
#include "screens/main-window-controls/ScreenControllerFactory.h"
#include "engine/apps/protocols/AppsContainer.h"
#include "screens/extensions/screens/ExtensionScreens.h"
#include "screens/shell-alerts/WindowAlertSheetHost.h"
#include "screens/shell-ui/ShellMainWindow.h"
#include "screens/shell-ui/SupportDialogFactory.h"
#include "engine/apps/ApplicationDirectoryHooks.h"
#include "engine/extensions/manager/ExtManager.h"
#include "engine/extensions/model/ExtGroups.h"
#include "engine/extensions/model/ExtItem.h"
#include "engine/kb/domains/BundleIdentifierStrings.h"
#include "engine/files/FileLayerServices.h"
#include "foundation/preferences/ShellDefaults.h"
#include "engine/removal-engine/MultiStepRemover.h"
#include "engine/updates-job/ApplicationsUpdater.h"
#include "screens/main-window-controls/AllowRemovingWindow.h"
#include "engine/removal-tasks/AlertSheetHost.h"
#include "screens/removal-tasks-ui/ScriptsFolderAccess.h"

#include <QtCore/QPointer>

#include <memory>
#include <utility>

namespace purgo {
namespace {

/// The automatic selection's way to the applications screen, which it does not keep alive.
class WeakMainWindowSide final : public AutoSelectByDmgMainWindowSide
{
public:
    explicit WeakMainWindowSide(std::weak_ptr<ApplicationsVC> screen) : m_screen(std::move(screen)) {}
    [[nodiscard]] bool hasMainWindowCtrl() const override { return !m_screen.expired(); }
    void showScreen(ScreenState screen, bool makeCenterColumnActive) override
    {
        if (const auto applications = m_screen.lock())
            applications->showScreen(screen, makeCenterColumnActive);
    }
    void selectAndShowAtTopApp(const AppsContainerPtr &item) override
    {
        if (const auto applications = m_screen.lock())
            applications->selectAndShowAtTopApp(item);
    }
    void inAppDepExtensionsVCShowAndSelectItem(const ExtItemProtocolPtr &item) override
    {
        if (const auto applications = m_screen.lock())
            static_cast<AutoSelectByDmgMainWindowSide &>(*applications).inAppDepExtensionsVCShowAndSelectItem(item);
    }

private:
    std::weak_ptr<ApplicationsVC> m_screen;
};

/// The main window once `createMainWindow` made it.
QPointer<main_window::WindowController> &mainWindowController()
{
    static QPointer<main_window::WindowController> controller;
    return controller;
}

/// The window a task-layer host stands for; the main window when the host names none.
QWidget *windowOfHost(const std::shared_ptr<AlertSheetHost> &host)
{
    if (const auto *windowHost = dynamic_cast<const WindowAlertSheetHost *>(host.get()); windowHost && windowHost->window())
        return windowHost->window();
    return ShellMainWindow::window();
}

} // namespace

void resetMainWindowFrame()
{
    if (const auto controller = mainWindowController())
        controller->resetFrame();
}

void connectReviewPanelToDragAndDrop(const std::shared_ptr<DragAndDropManager> &manager)
{
    const std::weak_ptr<DragAndDropManager> weak = manager;
    ReviewPanelServices &services = ReviewPanelServices::shared();
    services.setDisableDragAndDrop([weak] {
        if (const auto alive = weak.lock())
            alive->disable();
    });
    services.setEnableDragAndDrop([weak] {
        if (const auto alive = weak.lock())
            alive->enable();
    });
    services.setOnRemoveDialogClosed([weak] {
        if (const auto alive = weak.lock())
            alive->onRemoveDialogClosed();
    });
}

namespace {

/// The start-up steps once the start-up alerts are over, run once per launch.
void runStartUpStepsAfterTheAlerts(const std::shared_ptr<DragAndDropManager> &dragAndDrop)
{
    // Outside requests are taken from now on.
    dragAndDrop->enable();
    // The login items of earlier versions go; then the monitor and the helper as configured.
    LoginItemsRegisterCenter::unregisterOldLoginItemsWithCompletion([](bool) {
        MonitorTrashFolderSwitch::activateMonitorTrashFolderAtStart();
        MonitorTrashFolderSwitch::restartMonitorTrashFolderIfNeeded(
            [] { HelperLaunchManager::shared().restartHelperIfNeededWithCompletion(); });
    });
    // Disk images in the Downloads folder choose what to select, once per process.
    static bool downloadsScanned = false;
    if (!std::exchange(downloadsScanned, true)) {
        if (const auto autoSelect = AutoSelectByDmgManager::shared())
            autoSelect->scanDownloads();
    }
}

/// URLs show screens of the window and its Open With window.
void connectOpenURLHandler(const std::weak_ptr<ApplicationsVC> &screen, const QPointer<main_window::WindowController> &controller)
{
    const std::shared_ptr<OpenURLHandler> handler = OpenURLHandler::shared();
    handler->setOpenScreenStateBlock([screen](ScreenState state) {
        const auto applications = screen.lock();
        if (applications)
            applications->showScreen(state, true);
        return applications != nullptr;
    });
    handler->setOpenDefaultApps([controller] {
        if (controller)
            controller->showDefaultApplications();
        return !controller.isNull();
    });
    handler->onAppDidFinishLaunching();
}

} // namespace

std::unique_ptr<main_window::WindowController> createMainWindow(std::function<void()> outsideRequestsAccepted)
{
    // Requests from outside the list reach the applications screen's review panel; the list's
    // reset command goes through the same manager. They are taken once the start-up alerts are
    // over (the screen's first appearance).
    if (!DragAndDropManager::shared())
        DragAndDropManager::setShared(DragAndDropManager::make());
    const std::shared_ptr<DragAndDropManager> dragAndDrop = DragAndDropManager::shared();
    dragAndDrop->disable();
    connectReviewPanelToDragAndDrop(dragAndDrop);
    ApplicationsVC::Hooks hooks;
    hooks.acceptOutsideRequests = [dragAndDrop, accepted = std::move(outsideRequestsAccepted)] {
        runStartUpStepsAfterTheAlerts(dragAndDrop);
        if (accepted)
            accepted();
    };
    const std::shared_ptr<ApplicationsVC> screen = ApplicationsVC::make(std::move(hooks));
    const std::weak_ptr<ApplicationsVC> weakScreen = screen;
    dragAndDrop->setHostProvider([weakScreen]() -> DragAndDropHost * { return weakScreen.lock().get(); });
    // A batch whose applications share files with others asks first, on the main window.
    dragAndDrop->setCommonFilesQuestion([weakScreen](std::function<void(bool)> completion) {
        const auto applications = weakScreen.lock();
        if (!applications) {
            completion(false);
            return;
        }
        applications->concurrentSelectionAlertManager()->requestDnDFullSelectionAlertWithCompletion(std::move(completion));
    });
    AppsListContextMenuController::setResetRequester(screen);
    AutoSelectByDmgInterfaceInteractor::setSharedMainWindowSide(std::make_shared<WeakMainWindowSide>(screen));

    auto controller = std::make_unique<main_window::WindowController>(screen);
    mainWindowController() = controller.get();
    const QPointer<main_window::WindowController> weak(controller.get());
    const auto window = [weak]() -> QWidget * { return weak ? weak->window() : nullptr; };
    ShellMainWindow::setProvider(window);
    ConcurrentSelectionAlertManager::setMainWindowProvider(window);
    // URLs open screens and the Open With window; those of the first seconds wait a moment.
    connectOpenURLHandler(weakScreen, weak);
    return controller;
}

void wireMainWindow()
{
    static bool wired = false;
    if (wired)
        return;
    wired = true;

    // The file layer and the skip list ask the bundle test of the application utilities.
    installApplicationDirectoryUtils();
    FileLayerServices::setBundleIdentifierNormaliser(&BundleIdentifierStrings::appropriateBundleIdentifierByHandlingGroupPrefix);

    // Write access to the Application Scripts folder is granted by choosing it in a folder panel
    // shown on the removal's (or the update job's) window.
    MultiStepRemover::setScriptsFolderAccessRequester(
        [](const QString &folder, const std::shared_ptr<AlertSheetHost> &host, std::function<void(int)> completion) {
            ScriptsFolderAccess::requestScriptsFolderAccess(folder, windowOfHost(host), std::move(completion));
        });
    ApplicationsUpdater::setScriptsFolderAccessRequester(
        [](const QString &folder, const std::shared_ptr<AlertSheetHost> &host, std::function<void(bool)> handler) {
            ScriptsFolderAccess::requestScriptsFolderAccess(folder, windowOfHost(host), [handler = std::move(handler)](int response) {
                if (handler)
                    handler(response == 1);
            });
        });

    // The help bubble's window closes itself when it stops being key; the bubble's controller
    // then counts it as hidden.
    AllowRemovingWindow::setVisibilityHandler([](bool visible) { AppGroupHelpWC::sharedController().setVisible(visible); });

    // The review's login-item open button: no system pane lists login items here; the
    // startup-programs screen with that item selected stands in for it.
    StartupItemsPaneReveal::setHandler([](const QString &, const QString &, const LoginItemExtItemInterfacePtr &item) {
        const auto controller = mainWindowController();
        const auto screen = controller ? controller->getApplicationsVC() : nullptr;
        if (screen)
            screen->showStartupItem(std::dynamic_pointer_cast<extensions::GenericExtItem>(item));
    });

    TasksAppServices::instance().showSupportDialog = [](const std::shared_ptr<AlertSheetHost> &host) {
        TQSupportDialogFactory::shared().showSupportDialog(windowOfHost(host));
    };

    // Showing the extensions or the startup screen clears the extension groups' newest counts.
    ExtensionsNewestCounts::resetCountOfNewestItems() = [] {
        if (const auto manager = extensions::ExtManager::sharedManager(); manager && manager->groups())
            manager->groups()->resetCountOfNewestItems();
    };

    // The service-files pane of an installed application.
    registerQuickRemoveViewController();
    // The extensions and startup-programs screens.
    registerExtensionScreens();

    ShellResetHooks hooks = ShellResetHooks::current();
    hooks.resetMainWindowFrame = &resetMainWindowFrame;
    ShellResetHooks::set(std::move(hooks));
}

} // namespace purgo
