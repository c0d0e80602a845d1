// The extensions and startup-programs screens through the program's own main window, on a demo
// tree the wired applications list scans: the left menu reaches both screens, the bottom bar's
// Remove opens the review panel with exactly the two ticked extensions, an extension a disk image
// names is shown in its group and selected, and on a root reporting
// 13 switching an application's login item shows the popover at its row.
#include "programs/purgo/wiring/tests/DemoTreeStart.h"

#include "screens/details-review/SelectedFilesVC.h"
#include "screens/details-review/SelectedFilesVCPresenterFromApp.h"
#include "screens/main-window-list/AppsListInterfaces.h"
#include "screens/main-window-navigation/LeftMenuController.h"
#include "screens/main-window/ApplicationsVC.h"
#include "screens/main-window/WindowController.h"
#include "programs/purgo/wiring/MainWindowWiring.h"
#include "programs/purgo/wiring/RemovalWiring.h"
#include "programs/purgo/wiring/ReviewWiring.h"
#include "toolkit/ui-kit/controls/Switch.h"
#include "toolkit/ui-kit/views/DrawnViews.h"
#include "toolkit/ui-kit/views/LayoutHelpers.h"
#include "engine/main-window-core/AutoSelectByDmgInterfaceInteractor.h"
#include "engine/main-window-core/CategoryActiveItemManager.h"
#include "screens/details-review/ReviewRowCells.h"
#include "engine/apps-list/AppsList.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/extensions/manager/ExtManager.h"
#include "engine/extensions/startup/StartupItemController.h"
#include "screens/extensions/screens/AppDepExtensionsVC.h"
#include "screens/extensions/LoginItemPopover.h"
#include "screens/extensions/screens/AppListExtensionsVC.h"
#include "screens/extensions/screens/StartupItemCells.h"
#include "screens/extensions/screens/StartupItemsLogic.h"
#include "screens/extensions/screens/StartupItemsViewController.h"
#include "platform/LaunchServices.h"
#include "platform/PropertyList.h"
#include "platform/ScriptLauncher.h"
#include "platform/tests/EventLoopWait.h"
#include "engine/removal-engine/ReviewDisplayItems.h"
#include "engine/removal-review/RemoverDisplayInfo.h"
#include "engine/removal-review/TrashManager.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace purgo::test {
namespace {

constexpr qint64 kPatienceMs = 5 * 60 * 1000;

/// Clicks the left menu's row of `item`, as the user does.
void clickLeftMenu(LeftMenuController &menu, LeftMenuItem item)
{
    const int row = int(menu.menuItems().indexOf(item));
    ASSERT_GE(row, 0);
    TableView *table = menu.menuTableView();
    QTest::mouseClick(table, Qt::LeftButton, {}, table->rectOfRow(row).center().toPoint());
}

TEST(ExtensionScreensMainWindowEndToEnd, TheLeftMenuBottomBarAndTheLoginItemPopover)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    const demo::DemoTree tree = startOnDemoTree(dir.filePath(QStringLiteral("root")), demo::DemoOptions{QStringLiteral("ann"), 16, 300, 3}, &error);
    ASSERT_FALSE(tree.root.isEmpty()) << error.toStdString();
    // A root reporting 13.
    ASSERT_TRUE(platform::PropertyList::writeFile(tree.root + QStringLiteral("/System/Library/CoreServices/SystemVersion.plist"),
                                                  QVariantMap{{QStringLiteral("ProductName"), QStringLiteral("macOS")},
                                                              {QStringLiteral("ProductVersion"), QStringLiteral("13.6")}},
                                                  platform::PropertyList::Format::Xml));
    qputenv("PURGO_ROOT", QFile::encodeName(tree.root));
    platform::ScriptLauncher::setLaunchctlToolPath(QStringLiteral(PURGO_MACOS_DIR) + QStringLiteral("/purgo-launchctl"));
    wireOfflineScan();
    wireRemoval();
    wireReview();
    wireMainWindow();
    AppsListHooks::shared().offerMoveToApplications = {}; // no offer covers the window

    // The window starts its scan when it appears; the test's own waits for it to end first.
    const std::unique_ptr<main_window::WindowController> window = createMainWindow();
    window->showWindow();
    const auto screen = window->getApplicationsVC();
    ASSERT_TRUE(spinUntil([&] { return screen->view()->isVisible(); }, 5000));
    ASSERT_TRUE(rescanUntilFinished(kPatienceMs)) << "the scan did not finish";
    const auto manager = extensions::ExtManager::sharedManager();
    const auto browsers = manager->groups()->findGroupWithType(extensions::ExtGroupBrowserPlugins, true);
    ASSERT_TRUE(spinUntil([&] { return browsers->countOfItems() == qint64(tree.browserExtensions.size()); }, 30000));

    // The left menu's "Extensions": the groups column and, for the browser group, its items.
    clickLeftMenu(*screen->leftMenuController(), LeftMenuItemExtensions);
    ASSERT_TRUE(spinUntil([&] { return screen->screenState() == ScreenStateExtensions; }, 5000)) << "the left menu reaches the screen";
    const auto list = std::dynamic_pointer_cast<AppListExtensionsVC>(screen->currentCenterColumn());
    ASSERT_TRUE(list) << "the extensions screen's column";
    EXPECT_EQ(list->listStructure()->count(), 6);
    list->showExtensionGroup(browsers);
    ASSERT_TRUE(spinUntil([&] { return browsers->totalSizeCalculated(); }, 30000)) << "the browser group's sizes come in";

    // Two ticked extensions: the bottom bar's Remove opens the review panel with exactly them.
    std::vector<ExtItemPtr> ticked;
    for (const auto &item : browsers->sortedItems().value_or(std::vector<extensions::GenericExtItemPtr>{})) {
        if (ticked.size() < 2 && item->isCanBeSelected()) {
            item->applySelectionState(true);
            ticked.push_back(item);
        }
    }
    ASSERT_EQ(ticked.size(), 2u);
    TrashManager::sharedInstance()->markAsChanged();
    drainEvents();
    ASSERT_TRUE(list->isActionEnabled());
    screen->bottomBarOnActionButtonPressed();
    ASSERT_TRUE(spinUntil([&] { return screen->isRemoveSelectedFilesViewVisible(); }, 5000)) << "the review panel opens";
    const auto shown = std::dynamic_pointer_cast<RemoverDisplayInfo>(screen->selectedFilesVC()->removerDisplayInfo());
    ASSERT_TRUE(shown);
    QStringList reviewed;
    for (const ReviewDisplayItemPtr &row : shown->items())
        reviewed.append(row->getCachedName().value_or(QStringLiteral("?")));
    QStringList expected;
    for (const auto &item : ticked)
        expected.append(item->name());
    reviewed.sort();
    expected.sort();
    EXPECT_EQ(reviewed, expected);
    ASSERT_TRUE(spinUntil([&] { return !screen->splitView()->isVisible() && !screen->removeDialogVCPresenter()->isAnimating(); }, 5000));
    saveArtefact(window->window(), QStringLiteral("extensions-end-to-end-review-panel"));
    EXPECT_TRUE(screen->hideAndRemoveSelectedView(true));
    ASSERT_TRUE(spinUntil([&] { return !screen->isRemoveSelectedFilesViewVisible(); }, 5000));
    for (const auto &item : ticked)
        item->applySelectionState(false);

    // A downloaded image names a browser extension while another group and then the applications
    // screen are on show: the screen switches, the list shows the item's group and the pane
    // selects the item.
    const auto widgets = manager->groups()->findGroupWithType(extensions::ExtGroupWidgets, true);
    ASSERT_TRUE(widgets);
    list->showExtensionGroup(widgets);
    screen->showScreen(ScreenStateApplications, false);
    ASSERT_TRUE(spinUntil([&] { return screen->screenState() == ScreenStateApplications; }, 5000));
    const ExtItemPtr named = ticked.back();
    ExtItemProtocolPtr namedView;
    for (const ExtGroupProtocolPtr &group : manager->extGroups()) {
        for (const ExtItemProtocolPtr &candidate : group->allItems()) {
            if (extensions::ExtManager::modelItemOf(candidate) == named)
                namedView = candidate;
        }
    }
    ASSERT_TRUE(namedView) << "the applications model sees the extension";
    const auto interactor = std::make_shared<AutoSelectByDmgInterfaceInteractor>();
    interactor->showScreen(ScreenStateExtensions, [interactor, namedView](bool shown) {
        if (shown)
            interactor->selectExtensionItem(namedView);
    });
    const auto *pane = dynamic_cast<AppDepExtensionsVC *>(screen->extensionsPane());
    ASSERT_TRUE(pane);
    ASSERT_TRUE(spinUntil([&] { return screen->screenState() == ScreenStateExtensions && list->selectedGroup() == browsers; }, 5000))
        << "the item's group is not shown";
    ASSERT_TRUE(spinUntil(
        [&] {
            const auto node = pane->nodeAtRow(pane->outlineView()->selectedRow());
            return node && node->item == named;
        },
        5000))
        << "the named extension is not selected";

    // The left menu's "Startup Programs": switching an application's login item shows the
    // popover at its row.
    clickLeftMenu(*screen->leftMenuController(), LeftMenuItemStartupPrograms);
    ASSERT_TRUE(spinUntil([&] { return screen->screenState() == ScreenStateStartupItems; }, 5000));
    const auto startup = std::dynamic_pointer_cast<StartupItemsViewController>(screen->currentCenterColumn());
    ASSERT_TRUE(startup);
    startup->applyFilter(true);
    int loginRow = -1;
    for (size_t row = 0; row < startup->items().size(); ++row) {
        const auto &object = startup->items()[row];
        if (!object.isHeader() && object.controller->kind() == extensions::StartupItemsExtGroupItemKind::applicationLoginItem
            && object.controller->innerObject()->bundleID() && object.controller->canBeDisabled()) {
            loginRow = int(row);
            break;
        }
    }
    ASSERT_GE(loginRow, 0) << "the demo tree has an application with a login item";
    const auto controller = startup->items()[size_t(loginRow)].controller;
    // The workspace knows login items inside applications by their identifier.
    ASSERT_TRUE(platform::LaunchServices::registerApplication(*controller->innerObject()->executablePath()).ok());
    const bool wasOn = controller->enabled();
    scrollRowToVisibleIfNeed(*startup->tableView(), loginRow);
    drainEvents();
    auto *cell = qobject_cast<StartupItemCell *>(startup->tableView()->viewAtColumn(0, loginRow, true));
    ASSERT_NE(cell, nullptr);
    cell->switcher()->setIsOn(!wasOn);
    cell->switcherStateChanged();
    ASSERT_TRUE(spinUntil([&] { return startup->popover() != nullptr; }, 30000)) << "no popover after the switch";
    EXPECT_EQ(controller->enabled(), !wasOn);
    const auto popover = startup->popover();
    EXPECT_TRUE(popover->isShown());
    EXPECT_EQ(popover->content()->isItemWasEnabled(), !wasOn);
    const int row = int(std::distance(startup->items().begin(),
                                      std::find_if(startup->items().begin(), startup->items().end(), [&](const auto &object) {
                                          return !object.isHeader() && object.controller->innerObject() == controller->innerObject();
                                      })));
    EXPECT_EQ(popover->pos(), popover->originForRect(loginItemPopoverAnchor(startup->tableView()->rectOfRow(row)), startup->tableView(),
                                                     LoginItemPopover::RectEdge::maxY))
        << "at the row's switch";
    saveArtefact(window->window(), QStringLiteral("startup-end-to-end-main-window"));
    popover->close();

    // The review's open button of a login-item row, from the applications screen: the
    // startup-programs screen with that item selected.
    screen->showScreen(ScreenStateApplications, false);
    ASSERT_TRUE(spinUntil([&] { return screen->screenState() == ScreenStateApplications; }, 5000));
    const auto loginItem = std::dynamic_pointer_cast<LoginItemExtItemInterface>(controller->innerObject());
    ASSERT_TRUE(loginItem);
    startup->tableView()->selectRow(-1);
    StartupItemsPaneReveal::reveal(loginItem);
    EXPECT_TRUE(spinUntil(
        [&] {
            const auto selected = startup->selectedItem();
            return screen->screenState() == ScreenStateStartupItems && selected && selected->innerObject() == controller->innerObject();
        },
        5000))
        << "the login item is not shown on the startup-programs screen";

    // "Show Application" of the startup details: the applications screen with the application
    // selected, recorded as that screen's selection.
    const QList<AppsContainerPtr> applications = AppsListManager::sharedManager()->getList()->getAppsWithSort(-1);
    ASSERT_FALSE(applications.isEmpty());
    const AppsContainerPtr shownApp = applications.constLast();
    CategoryActiveItemManager::shared().setApplication(nullptr);
    screen->startupItemDetailsViewControllerWantsToSelectApp(shownApp);
    EXPECT_TRUE(spinUntil([&] { return screen->screenState() == ScreenStateApplications; }, 5000));
    EXPECT_EQ(CategoryActiveItemManager::shared().application(), shownApp) << "the applications screen's selection is not recorded";
    qunsetenv("PURGO_ROOT");
}

} // namespace
} // namespace purgo::test
