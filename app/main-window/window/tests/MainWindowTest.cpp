// The main window and its applications screen: the window buttons' images by pointer, Option
// and full screen; the first-run frame and the minimum; the frame reset; screen switching with
// its column and bar visibility; the right pane's empty-state answers per screen; the Remove
// button by screen and remove mode, the program itself refused, a second panel refused, and
// quitting with a panel open.
#include "app/details/review/SelectedFilesVC.h"
#include "packages/cocoa/core/tests/CoreTestBundle.h"
#include "app/details/review/SelectedFilesVCPresenterFromApp.h"
#include "platform/tests/EventLoopWait.h"
#include "app/main-window/list/tests/ListFixture.h"
#include "app/main-window/list/AppsListVC.h"
#include "app/main-window/navigation/LeftMenuController.h"
#include "app/main-window/window/ApplicationsVC.h"
#include "app/main-window/window/WindowButtonImages.h"
#include "app/main-window/window/WindowController.h"
#include "packages/cocoa/Screens.h"
#include "platform/NotificationCenter.h"
#include "preferences/ShellDefaults.h"
#include "removal/review/TrashManager.h"
#include "tests/common/TestSupport.h"
#include "utilities/AppNotification.h"

#include <QtCore/QDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace purgo::test {
namespace {

TEST(WindowButtonImagesTest, HoveredImagesFollowOptionAndFullScreen)
{
    struct Row
    {
        bool hovered, alt, fullScreen;
        const char *close, *minimize, *fullScreenImage;
        bool minimizeEnabled;
    };
    const Row rows[] = {
        {false, false, false, "main_window_btn_red", "main_window_btn_yellow", "main_window_btn_green", true},
        {false, true, false, "main_window_btn_red", "main_window_btn_yellow", "main_window_btn_green", true},
        {false, false, true, "main_window_btn_red", "main_window_btn_yellow", "main_window_btn_green", false},
        {true, false, false, "main_window_btn_red_select", "main_window_btn_yellow_select", "main_window_btn_green_select-1", true},
        {true, true, false, "main_window_btn_red_select", "main_window_btn_yellow_select", "main_window_btn_green_select", true},
        {true, false, true, "main_window_btn_red_select", "main_window_btn_yellow", "main_window_btn_green_select-2", false},
        // Option in full screen leaves it: the zoom image is only for a windowed window.
        {true, true, true, "main_window_btn_red_select", "main_window_btn_yellow", "main_window_btn_green_select-2", false},
    };
    for (const Row &row : rows) {
        const WindowButtonImages images = WindowButtonImages::forState(row.hovered, row.alt, row.fullScreen);
        SCOPED_TRACE(testing::Message() << row.hovered << row.alt << row.fullScreen);
        EXPECT_EQ(images.close, QString::fromLatin1(row.close));
        EXPECT_EQ(images.minimize, QString::fromLatin1(row.minimize));
        EXPECT_EQ(images.fullScreen, QString::fromLatin1(row.fullScreenImage));
        EXPECT_EQ(images.minimizeEnabled, row.minimizeEnabled);
        EXPECT_EQ(WindowButtonImages::fullScreenButtonZooms(row.alt, row.fullScreen), row.alt && !row.fullScreen);
    }
}

TEST(WindowGeometryTest, CentredThirtyPointsAboveTheMiddle)
{
    const QRect frame = main_window::WindowController::centredFrame(QRect(100, 50, 1920, 1080), QSize(1152, 712));
    EXPECT_EQ(frame, QRect(100 + 384, 50 + 184 - 30, 1152, 712));
    // A screen smaller than the window puts it partly off the edge rather than shrinking it.
    EXPECT_EQ(main_window::WindowController::centredFrame(QRect(0, 0, 1000, 700), QSize(1152, 712)).size(), QSize(1152, 712));
}

class MainWindowTest : public ListFixture
{
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        AppsListHooks::shared() = {};
        manager->setCanPerformActions(true);
        TrashManager::setShared(nullptr);
        hooks.startScan = [this] { ++scans; };
        hooks.isExpertMode = [this] { return expert; };
        cantDelete = platform::NotificationCenter::defaultCenter().addObserver(
            AppNotification::CantDeleteApplicationNotificationName(), QVariant(),
            [this](const platform::Notification &notification) {
                cantDeletePaths.append(AppNotification::GetPathFromCantDeleteApplicationNotification(notification).value_or(QString()));
            });
    }
    void TearDown() override
    {
        cantDelete = {};
        controller.reset();
        screen.reset();
        drainMainQueue();
        TrashManager::setShared(nullptr);
        AppsListHooks::shared() = {};
        ListFixture::TearDown();
    }

    void makeWindow()
    {
        screen = ApplicationsVC::make(hooks);
        controller = std::make_unique<main_window::WindowController>(screen);
        controller->terminate = [this] { ++terminations; };
        controller->rescan = [this] { ++rescans; };
        controller->window()->resize(1152, 712);
        controller->window()->show();
        drainMainQueue();
    }
    /// Switches through the left menu as a completed selection reports it.
    void select(LeftMenuItem item)
    {
        screen->leftMenuControllerDidSelect(item);
        drainMainQueue();
    }
    void saveArtefact(const QString &name)
    {
        drainMainQueue();
        const QString folder = binaryDir() + QStringLiteral("/artefacts");
        QDir().mkpath(folder);
        EXPECT_TRUE(controller->window()->grab().save(folder + QLatin1Char('/') + name));
    }

    ApplicationsVC::Hooks hooks;
    int scans = 0;
    int terminations = 0;
    int rescans = 0;
    bool expert = false;
    QStringList cantDeletePaths;
    platform::ObserverToken cantDelete;
    std::shared_ptr<ApplicationsVC> screen;
    std::unique_ptr<main_window::WindowController> controller;
};

TEST_F(MainWindowTest, FirstRunFrameThenOnlyTheMinimum)
{
    ShellDefaults::setIsFirstWindowLoading(true);
    makeWindow();
    EXPECT_FALSE(ShellDefaults::isFirstWindowLoading());
    EXPECT_EQ(controller->window()->minimumSize(), QSize(1152, 712));
    EXPECT_EQ(controller->window()->maximumSize(), QSize(2880, 1800));
    EXPECT_EQ(controller->getApplicationsVC(), screen);
    controller->showWindow();
    controller->showWindow();
    EXPECT_EQ(scans, 1) << "the scan starts once, on the first appearance";

    // A later start keeps a larger frame; the reset animates back to the minimum at the origin.
    controller.reset();
    screen.reset();
    makeWindow();
    controller->window()->setGeometry(QRect(40, 60, 1400, 900));
    const QPoint origin = controller->window()->geometry().topLeft();
    controller->resetFrame();
    ASSERT_TRUE(controller->frameResetAnimation());
    EXPECT_EQ(controller->frameResetAnimation()->duration(), 500);
    controller->frameResetAnimation()->setCurrentTime(500);
    EXPECT_EQ(controller->window()->geometry(), QRect(origin, QSize(1152, 712)));
}

TEST_F(MainWindowTest, OptionChangesTheGreenButtonsHoveredImage)
{
    makeWindow();
    bool alt = false;
    Screens::setModifiersForTesting([&alt] { return alt ? Qt::AltModifier : Qt::NoModifier; });
    controller->setControllButtonsImages();
    EXPECT_EQ(controller->currentImages(true).fullScreen, QStringLiteral("main_window_btn_green_select-1"));
    alt = true;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QApplication::sendEvent(controller->window(), &press);
    EXPECT_EQ(controller->currentImages(true).fullScreen, QStringLiteral("main_window_btn_green_select"));
    Screens::setModifiersForTesting({});
}

TEST_F(MainWindowTest, ScreensSwitchColumnsAndEmptyStateAnswers)
{
    makeWindow();
    struct Row
    {
        LeftMenuItem item;
        ScreenState state;
        bool columns;
        std::optional<QString> icon;
        bool hasTitle;
    };
    const Row rows[] = {
        {LeftMenuItemRemains, ScreenStateRemains, true, QStringLiteral("no_remains_icon"), true},
        {LeftMenuItemStartupPrograms, ScreenStateStartupItems, true, QStringLiteral("no_startup_programs_icon"), true},
        {LeftMenuItemExtensions, ScreenStateExtensions, true, std::nullopt, false},
        {LeftMenuItemUpdater, ScreenStateUpdater, true, std::nullopt, false},
        {LeftMenuItemAdvertisement, ScreenStateAdvertisement, false, std::nullopt, false},
        {LeftMenuItemApplications, ScreenStateApplications, true, QStringLiteral("no_applications_icon"), true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(int(row.item));
        select(row.item);
        EXPECT_EQ(screen->screenState(), row.state);
        EXPECT_EQ(screen->stateID(), row.state);
        EXPECT_EQ(screen->splitView()->isVisible(), row.columns);
        EXPECT_EQ(screen->bottombarContainer()->isVisible(), row.columns);
        EXPECT_EQ(screen->activeMenuItemContentContainer()->isVisible(), !row.columns);
        EXPECT_EQ(screen->shouldShowDnDHint(), row.state == ScreenStateApplications);
        EXPECT_EQ(screen->buildRightPanelIcon().has_value(), row.icon.has_value());
        EXPECT_EQ(screen->buildRightPanelTitle().has_value(), row.hasTitle);
        // Only the applications and remains screens show the applications list.
        const bool listShown = screen->appsListVC()->view()->isVisible();
        EXPECT_EQ(listShown, row.state == ScreenStateApplications || row.state == ScreenStateRemains);
        saveArtefact(QStringLiteral("main-window-screen-%1.png").arg(int(row.state)));
    }
}

TEST_F(MainWindowTest, RemoveByScreenAndRemoveMode)
{
    const auto app = entry(QStringLiteral("Budget"));
    add({app});
    makeWindow();
    screen->appsListVC()->updateSortingWithCurrentFilters(false);
    drainMainQueue();

    // Nothing chosen: nothing opens.
    screen->bottomBarOnActionButtonPressed();
    EXPECT_FALSE(screen->isRemoveSelectedFilesViewVisible());

    // Screens with their own action or none never open the panel here.
    for (const LeftMenuItem item : {LeftMenuItemStartupPrograms, LeftMenuItemUpdater, LeftMenuItemAdvertisement}) {
        select(item);
        TrashManager::sharedInstance()->setApplicationToUninstall(app);
        screen->bottomBarOnActionButtonPressed();
        EXPECT_FALSE(screen->isRemoveSelectedFilesViewVisible()) << int(item);
    }

    // The applications screen in normal mode removes the application to uninstall.
    select(LeftMenuItemApplications);
    TrashManager::sharedInstance()->setApplicationToUninstall(app);
    bool shownAgain = true;
    screen->bottomBarOnActionButtonPressed();
    ASSERT_TRUE(screen->isRemoveSelectedFilesViewVisible());
    // The panel slides in on the next turn of the main queue and then hides the columns.
    ASSERT_TRUE(spinUntil([&] { return !screen->splitView()->isVisible() && !screen->removeDialogVCPresenter()->isAnimating(); }, 5000));
    saveArtefact(QStringLiteral("main-window-review-panel.png"));

    // A rescan request waits for no panel: it is ignored while one is open.
    AppNotification::CreateStartRescanNotification();
    EXPECT_EQ(rescans, 0);

    // A second request while the panel is open is refused.
    screen->showSelectedFilesVCWithSpecificRemoveInfo(SpecificRemoveInfo::buildFor(app, false), [&](bool shown) { shownAgain = shown; });
    EXPECT_FALSE(shownAgain);

    // Quitting from the close button only closes the panel.
    controller->tryToQuitApplication(false);
    EXPECT_TRUE(spinUntil([&] { return !screen->isRemoveSelectedFilesViewVisible(); }, 5000));
    EXPECT_EQ(terminations, 0);
    EXPECT_TRUE(screen->splitView()->isVisible());
    controller->tryToQuitApplication(false);
    EXPECT_EQ(terminations, 1);
    AppNotification::CreateStartRescanNotification();
    EXPECT_EQ(rescans, 1);

    // Expert mode on the applications screen and the remains screen build the selection's
    // description instead.
    expert = true;
    screen->bottomBarOnActionButtonPressed();
    EXPECT_TRUE(screen->isRemoveSelectedFilesViewVisible());
    // The menu's quit closes the panel, then quits.
    ASSERT_TRUE(spinUntil([&] { return !screen->splitView()->isVisible() && !screen->removeDialogVCPresenter()->isAnimating(); }, 5000));
    controller->tryToQuitApplication(true);
    EXPECT_TRUE(spinUntil([&] { return terminations == 2; }, 5000));
    EXPECT_FALSE(screen->isRemoveSelectedFilesViewVisible());
    screen->bottomBarOnActionButtonPressed();
    EXPECT_TRUE(screen->isRemoveSelectedFilesViewVisible());
    EXPECT_TRUE(screen->hideAndRemoveSelectedView(true));
    select(LeftMenuItemRemains);
    screen->bottomBarOnActionButtonPressed();
    EXPECT_TRUE(screen->isRemoveSelectedFilesViewVisible());
    EXPECT_TRUE(screen->hideAndRemoveSelectedView(true));
    EXPECT_FALSE(screen->hideAndRemoveSelectedView(false)) << "no panel to remove";
    EXPECT_TRUE(cantDeletePaths.isEmpty());
}

TEST_F(MainWindowTest, TheProgramItselfIsNeverReviewed)
{
    const MainBundleScope bundle({{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.quillory.purgo-test")}}, {});
    const auto self = entryWithId(QStringLiteral("com.quillory.purgo-test"), QStringLiteral("Purgo"));
    add({self});
    makeWindow();
    ASSERT_TRUE(self->isTheAppItself());
    // From the Remove button and from the list's quick uninstall alike.
    TrashManager::sharedInstance()->setApplicationToUninstall(self);
    screen->bottomBarOnActionButtonPressed();
    screen->showSelectedFilesVCForAppsContainer(self, std::function<void()>());
    drainMainQueue();
    EXPECT_FALSE(screen->isRemoveSelectedFilesViewVisible());
    ASSERT_EQ(cantDeletePaths.size(), 2);
    EXPECT_TRUE(cantDeletePaths.first().endsWith(QStringLiteral("Purgo.app")));
}

TEST_F(MainWindowTest, SelectAllMenuItemsByScreenAndPanel)
{
    const auto app = entry(QStringLiteral("Budget"));
    add({app});
    makeWindow();
    screen->appsListVC()->updateSortingWithCurrentFilters(false);
    drainMainQueue();
    screen->appsListVC()->updateContentWithSelectItem(app);
    drainMainQueue();
    ASSERT_TRUE(screen->appsListVC()->hasActiveApplication());

    struct Row
    {
        LeftMenuItem item;
        bool enabled;
        bool serviceFilesHidden;
    };
    // The placeholder screens have nothing to select.
    const Row rows[] = {
        {LeftMenuItemApplications, true, false}, {LeftMenuItemStartupPrograms, false, true}, {LeftMenuItemExtensions, false, true},
        {LeftMenuItemUpdater, false, true},      {LeftMenuItemAdvertisement, false, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(int(row.item));
        select(row.item);
        const ApplicationsVC::MenuItemState selectAll = screen->validateSelectAllMenuItem();
        EXPECT_EQ(selectAll.enabled, row.enabled);
        EXPECT_EQ(selectAll.title.has_value(), row.item != LeftMenuItemAdvertisement);
        EXPECT_EQ(screen->validateSelectAllServiceFilesMenuItem().hidden, row.serviceFilesHidden);
    }

    // Service files are selectable in expert mode only; nothing is while a panel is open.
    select(LeftMenuItemApplications);
    screen->appsListVC()->updateContentWithSelectItem(app);
    EXPECT_FALSE(screen->validateSelectAllServiceFilesMenuItem().enabled);
    expert = true;
    EXPECT_TRUE(screen->validateSelectAllServiceFilesMenuItem().enabled);
    screen->showSelectedFilesVCWithSpecificRemoveInfo(SpecificRemoveInfo::buildFor(app, false), {});
    ASSERT_TRUE(screen->isRemoveSelectedFilesViewVisible());
    EXPECT_FALSE(screen->validateSelectAllMenuItem().enabled);
    EXPECT_FALSE(screen->validateSelectAllServiceFilesMenuItem().enabled);
    EXPECT_TRUE(screen->hideAndRemoveSelectedView(true));
}

TEST_F(MainWindowTest, OneForcedRescanOnceTheHomeFolderIsReadableAgain)
{
    bool readable = false;
    int forced = 0;
    hooks.isUserFolderAccessible = [&readable] { return readable; };
    hooks.rescanForced = [&forced] { ++forced; };
    makeWindow();
    EXPECT_TRUE(screen->isAccessUserFolderViewVisible());
    EXPECT_TRUE(screen->dependenciesContainerController()->shouldShowGrantAccess());
    // Still unreadable: the page stays, no rescan.
    platform::NotificationCenter::defaultCenter().post(AppNotification::DiskAccessChangedNotificationName());
    EXPECT_EQ(forced, 0);
    readable = true;
    platform::NotificationCenter::defaultCenter().post(AppNotification::DiskAccessChangedNotificationName());
    platform::NotificationCenter::defaultCenter().post(AppNotification::DiskAccessChangedNotificationName());
    EXPECT_EQ(forced, 1);
    EXPECT_FALSE(screen->isAccessUserFolderViewVisible());
    EXPECT_FALSE(screen->dependenciesContainerController()->shouldShowGrantAccess());
}

} // namespace
} // namespace purgo::test
