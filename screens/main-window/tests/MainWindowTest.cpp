// The main window and its applications screen: the window buttons' images by pointer, Option
// and full screen; the first-run frame and the minimum; the frame reset; screen switching with
// its column and bar visibility; the right pane's empty-state answers per screen; the Remove
// button by screen and remove mode, the program itself refused, a second panel refused, and
// quitting with a panel open.
#include "screens/details/AppsServiceFilesController.h"

#include "screens/main-window-dnd/DropAppToUninstallView.h"
#include "screens/details-review/SelectedFilesVC.h"
#include "screens/details-review/tests/ReviewPanelFakes.h"
#include "engine/apps/protocols/AppsContainer.h"
#include "toolkit/cocoa/SheetHost.h"
#include "foundation/cocoa-core/tests/CoreTestBundle.h"
#include "screens/details-review/SelectedFilesVCPresenterFromApp.h"
#include "toolkit/common-controls/diskaccess/InitialAlertsManager.h"
#include "platform/tests/EventLoopWait.h"
#include "screens/main-window-list/tests/ListFixture.h"
#include "screens/main-window-list/AppsListDataDisplayController.h"
#include "screens/main-window-list/AppsListVC.h"
#include "screens/main-window-navigation/LeftMenuController.h"
#include "screens/main-window/ApplicationsVC.h"
#include "screens/main-window/WindowButtonImages.h"
#include "screens/main-window/WindowController.h"
#include "toolkit/cocoa/Screens.h"
#include "platform/NotificationCenter.h"
#include "foundation/preferences/ShellDefaults.h"
#include "engine/removal-review/TrashManager.h"
#include "tests/common/TestSupport.h"
#include "foundation/utilities/AppNotification.h"
#include "screens/main-window-controls/ScreenControllerFactory.h"
#include "engine/main-window-core/DragAndDropManager.h"
#include "engine/leftovers-engine/AppsGroupInfo.h"
#include "platform/PropertyList.h"
#include "screens/shell-alerts/AlertWindow.h"
#include "engine/main-window-core/DragAndDropRemoveDialogInfo.h"
#include "screens/main-window-dnd/DropAppViews.h"
#include "toolkit/ui-kit/alerts/StandardAlertBuilder.h"
#include "toolkit/cocoa/Sheets.h"
#include "toolkit/cocoa/SystemAlert.h"
#include "screens/permissions/PGInitialAlertsManager.h"
#include "platform/Bundle.h"
#include "platform/SystemRoot.h"

#include "platform/UserDefaults.h"

#include <QtCore/QDir>
#include <QtCore/QMimeData>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QPainter>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QLabel>

#include <unistd.h>

#include <gtest/gtest.h>

namespace purgo::test {
namespace {

// Without the pointer over them the buttons look the same in the three states listed, although
// minimising is already disabled in full screen. With the pointer, Option changes the green
// picture of a windowed window, and full screen gives it a third one while the yellow button keeps
// its plain look because it cannot be pressed.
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
        // The action of the green button follows the same rule as its picture: Option zooms a
        // windowed window, while Option in full screen does not, as in the last row.
        EXPECT_EQ(WindowButtonImages::fullScreenButtonZooms(row.alt, row.fullScreen), row.alt && !row.fullScreen);
    }
}

TEST(WindowGeometryTest, CentredThirtyPointsAboveTheMiddle)
{
    // The screen leaves 1920 - 1152 = 768 points across and 1080 - 712 = 368 down, so the halves
    // are 384 and 184. With the screen's own origin added and 30 taken off y, which moves the
    // window up, the frame starts at (484, 204).
    const QRect frame = main_window::WindowController::centredFrame(QRect(100, 50, 1920, 1080), QSize(1152, 712));
    EXPECT_EQ(frame, QRect(100 + 384, 50 + 184 - 30, 1152, 712));
    // A screen smaller than the window puts it partly off the edge rather than shrinking it.
    EXPECT_EQ(main_window::WindowController::centredFrame(QRect(0, 0, 1000, 700), QSize(1152, 712)).size(), QSize(1152, 712));
}

// Builds a real applications screen and window controller over the list fixture's model. What
// would reach outside the test (scanning, quitting, rescanning) is replaced by counters, so a test
// reads how often something was asked for. `makeWindow()` is a separate step, because tests first
// fill the model and change `hooks`.
class MainWindowTest : public ListFixture
{
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        // The built bundle's pictures and texts, so that the pictures show what a user sees.
        platform::Bundle::setMainBundlePath(binaryDir() + QStringLiteral("/Purgo.app"));
        // These flags record what has already run in this launch. All tests share one process, so
        // without the reset a later test would find its start-up steps done.
        PGInitialAlertsManager::resetFlags();
        AppsListHooks::shared() = {};
        manager->setCanPerformActions(true);
        TrashManager::setShared(nullptr);
        hooks.startScan = [this] { ++scans; };
        // The mode is read from the fixture at each call, so a test can set `expert` after the
        // window was built and the screen sees it at the next question.
        hooks.isExpertMode = [this] { return expert; };
        // Collects the refusals to remove the program itself. A notification without a path is
        // added as an empty string, so the length of the list is still the number of refusals.
        cantDelete = platform::NotificationCenter::defaultCenter().addObserver(
            AppNotification::CantDeleteApplicationNotificationName(), QVariant(),
            [this](const platform::Notification &notification) {
                cantDeletePaths.append(AppNotification::GetPathFromCantDeleteApplicationNotification(notification).value_or(QString()));
            });
    }
    void TearDown() override
    {
        // The observer goes first because its closure uses the fixture. The controller goes before
        // the test's own reference to the screen, and the queue is drained while the shared
        // managers are still in place, so work already posted does not run after they were
        // replaced.
        cantDelete = {};
        controller.reset();
        screen.reset();
        drainMainQueue();
        TrashManager::setShared(nullptr);
        AppsListHooks::shared() = {};
        PGInitialAlertsManager::resetFlags();
        platform::Bundle::setMainBundlePath({});
        ListFixture::TearDown();
    }

    void makeWindow()
    {
        // `hooks` must be complete before this call. What a test wants to change later is reached
        // through variables that the hooks capture.
        screen = ApplicationsVC::make(hooks);
        controller = std::make_unique<main_window::WindowController>(screen);
        // Without this replacement the quit tests would end the test program itself.
        controller->terminate = [this] { ++terminations; };
        controller->rescan = [this] { ++rescans; };
        controller->window()->resize(1152, 712);
        // Shown through the widget with a fixed size, so that tests start from the same geometry.
        // Tests about the controller's own start call `showWindow()` as well.
        controller->window()->show();
        drainMainQueue();
    }
    /// Switches through the left menu as a completed selection reports it.
    void select(LeftMenuItem item)
    {
        screen->leftMenuControllerDidSelect(item);
        drainMainQueue();
    }
    /// Clicks the row of `item` in the list, as the user picks it.
    void pick(const AppsContainerPtr &item)
    {
        AppsListDataDisplayController *display = screen->appsListVC()->dataDisplayController();
        ASSERT_NE(display, nullptr);
        AppsListOutlineView *outline = display->outlineView();
        // An item that the list does not show has no row, so tests refresh the list before they
        // pick. A failed ASSERT leaves this helper alone and the calling test goes on.
        const int row = display->rowForItem(std::dynamic_pointer_cast<AppsListItem>(item));
        ASSERT_GE(row, 0) << "the list shows no row for " << item->displayName().toStdString();
        QTest::mouseClick(outline, Qt::LeftButton, Qt::NoModifier, outline->rectOfRow(row).center().toPoint());
        drainMainQueue();
        ASSERT_EQ(screen->appsListVC()->shownSelectedAppItem(), item);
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
    // Set before the window is built, because building it is what uses the flag up: it is already
    // false when `makeWindow()` returns.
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
    // The test holds a reference of its own to the screen. Both have to go, or the old screen
    // would live on beside the one of the simulated later start.
    screen.reset();
    makeWindow();
    controller->window()->setGeometry(QRect(40, 60, 1400, 900));
    // Read back from the window and not taken from the rectangle above, because the window system
    // may place the window elsewhere. The reset has to keep the corner the window really has.
    const QPoint origin = controller->window()->geometry().topLeft();
    controller->resetFrame();
    ASSERT_TRUE(controller->frameResetAnimation());
    EXPECT_EQ(controller->frameResetAnimation()->duration(), 500);
    // Jumps to the end of the animation, so the test does not have to wait half a second. The
    // frame goes from 1400 × 900 to 1152 × 712 around an unchanged top left corner.
    controller->frameResetAnimation()->setCurrentTime(500);
    EXPECT_EQ(controller->window()->geometry(), QRect(origin, QSize(1152, 712)));
}

TEST_F(MainWindowTest, TheFrameTheUserLeftIsTheFrameOfTheNextStart)
{
    // Removes a frame that an earlier test may have stored, so the first start has nothing to
    // restore.
    platform::UserDefaults::standard()->remove(main_window::WindowController::frameDefaultsKey);
    // A start as the program makes it: the controller places its window itself.
    const auto start = [this] {
        // The old controller is released before the new one is made, as between two runs of the
        // program. The frame has to come back through the stored defaults, since the new window is
        // given no geometry here.
        controller.reset();
        screen = ApplicationsVC::make(hooks);
        controller = std::make_unique<main_window::WindowController>(screen);
        controller->showWindow();
        drainMainQueue();
    };
    start();
    const QRect screenArea = QGuiApplication::primaryScreen()->availableGeometry();
    // Where the user dragged and stretched it.
    const QRect chosen(screenArea.x() + 37, screenArea.y() + 23, 1300, 820);
    controller->window()->setGeometry(chosen);
    drainMainQueue();
    // As the window system left it (it may keep a window inside a small screen).
    const QRect left = controller->window()->geometry();
    // Just the width is checked, as the position may have been adjusted. At 1300 it is above the
    // minimum of 1152, so a later match cannot come from a window that fell back to its first-run
    // size.
    ASSERT_EQ(left.width(), chosen.width());

    start();
    EXPECT_EQ(controller->window()->geometry(), left) << "the second start";
    // Starting once more shows that storing a restored frame gives the same frame again. A small
    // shift at each start would add up here.
    start();
    EXPECT_EQ(controller->window()->geometry(), left) << "and the third";

    // A frame that fits no screen any more (a display that went), or that is not a frame, gives
    // the centred first-run frame.
    const QRect centred = main_window::WindowController::centredFrame(screenArea, QSize(1152, 712));
    for (const QString &stored : {QStringLiteral("-9000 -9000 1300 820"), QStringLiteral("10 20 wide"), QStringLiteral("")}) {
        SCOPED_TRACE(stored.toStdString());
        platform::UserDefaults::standard()->set(main_window::WindowController::frameDefaultsKey, stored);
        start();
        const QRect frame = controller->window()->geometry();
        EXPECT_EQ(frame.size(), QSize(1152, 712));
        // The size has to match exactly, but the centre may be off by up to 4 points in each
        // direction, which leaves room for small adjustments by the window system.
        EXPECT_LE(std::abs(frame.center().x() - centred.center().x()), 4);
        EXPECT_LE(std::abs(frame.center().y() - centred.center().y()), 4);
    }
}

TEST_F(MainWindowTest, MinimisingAndRestoringAreAnnounced)
{
    makeWindow();
    QStringList heard;
    // The tokens are kept until the test ends, since an observation lasts as long as its token.
    // `name` is captured by value because the loop variable is gone when the notification arrives.
    std::vector<platform::ObserverToken> tokens;
    for (const QString &name : {QStringLiteral("windowDidMiniaturizeNotification"), QStringLiteral("windowDidDeminiaturizeNotification")})
        tokens.push_back(platform::NotificationCenter::defaultCenter().addObserver(
            name, QVariant(), [&heard, name](const platform::Notification &) { heard.append(name); }));
    controller->minimizerButtonHandler();
    drainMainQueue();
    controller->window()->showNormal();
    drainMainQueue();
    // Comparing whole lists checks the order and also that neither notification was posted twice.
    EXPECT_EQ(heard, (QStringList{QStringLiteral("windowDidMiniaturizeNotification"), QStringLiteral("windowDidDeminiaturizeNotification")}));
}

TEST_F(MainWindowTest, OptionChangesTheGreenButtonsHoveredImage)
{
    makeWindow();
    bool alt = false;
    // The replacement reads `alt` by reference, so the test can press Option without a keyboard.
    // It has to be taken out again at the end of the test, or later calls would read a variable
    // that no longer exists.
    Screens::setModifiersForTesting([&alt] { return alt ? Qt::AltModifier : Qt::NoModifier; });
    controller->setControllButtonsImages();
    EXPECT_EQ(controller->currentImages(true).fullScreen, QStringLiteral("main_window_btn_green_select-1"));
    alt = true;
    // Changing `alt` alone tells the window nothing. The key event is what brings the change of
    // the modifiers to it.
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
    // The window opens on the applications screen, so that row comes last: switching to it is then
    // a real change and not a request for the screen already shown.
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
        // The advertisement is the one screen here without columns. It takes the place of the
        // split view and the bottom bar with a container of its own, so exactly one of the two
        // layouts is visible.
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

// A single window goes through the whole life of the review panel. `terminations` and `rescans`
// are not reset on the way, so the numbers expected below add up from step to step.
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
        // An application is set on purpose. Without it the button would do nothing for want of a
        // choice, and the row would not show that the screen itself keeps the panel closed.
        TrashManager::sharedInstance()->setApplicationToUninstall(app);
        screen->bottomBarOnActionButtonPressed();
        EXPECT_FALSE(screen->isRemoveSelectedFilesViewVisible()) << int(item);
    }

    // The applications screen in normal mode removes the application the list shows picked.
    select(LeftMenuItemApplications);
    pick(app);
    // Starts as true so that the callback's false can be told from a callback that was not called.
    bool shownAgain = true;
    screen->bottomBarOnActionButtonPressed();
    ASSERT_TRUE(screen->isRemoveSelectedFilesViewVisible());
    // The panel slides in on the next turn of the main queue and then hides the columns.
    ASSERT_TRUE(spinUntil([&] { return !screen->splitView()->isVisible() && !screen->removeDialogVCPresenter()->isAnimating(); }, 5000));
    saveArtefact(QStringLiteral("main-window-review-panel.png"));

    // A rescan request waits for no panel: it is ignored while one is open, and the list
    // manager hears that no scan may start.
    AppNotification::CreateStartRescanNotification();
    EXPECT_EQ(rescans, 0);
    EXPECT_FALSE(controller->isPossibleToStartScan());

    // A second request while the panel is open is refused.
    screen->showSelectedFilesVCWithReviewRequest(ReviewRequest::buildFor(app, false), [&](bool shown) { shownAgain = shown; });
    EXPECT_FALSE(shownAgain);

    // Quitting from the close button only closes the panel.
    controller->tryToQuitApplication(false);
    EXPECT_TRUE(spinUntil([&] { return !screen->isRemoveSelectedFilesViewVisible(); }, 5000));
    EXPECT_EQ(terminations, 0);
    EXPECT_TRUE(screen->splitView()->isVisible());
    controller->tryToQuitApplication(false);
    EXPECT_EQ(terminations, 1);
    AppNotification::CreateStartRescanNotification();
    // One and not two: the request made while the panel was open was dropped, not kept for later.
    EXPECT_EQ(rescans, 1);

    // Expert mode on the applications screen and the remains screen build the selection's
    // description instead.
    expert = true;
    screen->bottomBarOnActionButtonPressed();
    EXPECT_TRUE(screen->isRemoveSelectedFilesViewVisible());
    // The menu's quit closes the panel, then quits.
    ASSERT_TRUE(spinUntil([&] { return !screen->splitView()->isVisible() && !screen->removeDialogVCPresenter()->isAnimating(); }, 5000));
    // The same request with `fromMenu` set: one call closes the panel and quits once it is gone,
    // so the count goes from 1 to 2 without a second press.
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
    // The result tells whether a panel was taken away. The line before removed the last one, so
    // there is nothing left to report.
    EXPECT_FALSE(screen->hideAndRemoveSelectedView(false)) << "no panel to remove";
    // None of the refusals above came from the rule that the program does not remove itself, which
    // has its own notification.
    EXPECT_TRUE(cantDeletePaths.isEmpty());
}

TEST_F(MainWindowTest, TheProgramItselfIsNeverReviewed)
{
    // Gives the main bundle the identifier that the entry below also carries. This match is what
    // makes `isTheAppItself()` true, and the ASSERT further down checks it before the refusals are
    // tested.
    const MainBundleScope bundle({{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.quillory.purgo-test")}}, {});
    const auto self = entryWithId(QStringLiteral("com.quillory.purgo-test"), QStringLiteral("Purgo"));
    add({self});
    makeWindow();
    ASSERT_TRUE(self->isTheAppItself());
    // From the Remove button and from the list's quick uninstall alike.
    screen->appsListVC()->updateSortingWithCurrentFilters(false);
    drainMainQueue();
    pick(self);
    screen->bottomBarOnActionButtonPressed();
    // The empty function selects the overload that takes a completion, and it also shows that none
    // has to be given.
    screen->showSelectedFilesVCForAppsContainer(self, std::function<void()>());
    drainMainQueue();
    EXPECT_FALSE(screen->isRemoveSelectedFilesViewVisible());
    // One refusal for each way in, the button and the quick uninstall. A single entry would mean
    // that one of them gave up without telling the user.
    ASSERT_EQ(cantDeletePaths.size(), 2);
    EXPECT_TRUE(cantDeletePaths.first().endsWith(QStringLiteral("Purgo.app")));
}

TEST_F(MainWindowTest, UninstallActsOnlyOnTheRowTheListShowsPicked)
{
    const auto budget = entry(QStringLiteral("Budget"));
    const auto weather = entry(QStringLiteral("Weather"));
    add({budget, weather});
    makeWindow();
    screen->appsListVC()->updateSortingWithCurrentFilters(false);
    drainMainQueue();
    auto *field = screen->appsListVC()->searchBarPresenter()->view()->findChild<QLineEdit *>();
    ASSERT_NE(field, nullptr);
    // Presses Remove, notes whether the panel opened and closes it again. The closing is needed
    // because a panel left open would make the next press be refused for another reason.
    const auto review = [&] {
        screen->bottomBarOnActionButtonPressed();
        drainMainQueue();
        const bool shown = screen->isRemoveSelectedFilesViewVisible();
        if (shown)
            EXPECT_TRUE(screen->hideAndRemoveSelectedView(true));
        drainMainQueue();
        return shown;
    };

    pick(weather);
    // A search that finds nothing hides the picked row: Uninstall has nothing to act on.
    screen->appsListVC()->makeSearchBarActive();
    drainMainQueue();
    field->setFocus();
    // Typed key by key and not set as a text, so the list filters after each letter while the
    // field has the focus. The check of the text then shows that filtering did not disturb the
    // typing.
    QTest::keyClicks(field, QStringLiteral("zzz"));
    drainMainQueue();
    EXPECT_EQ(field->text(), QStringLiteral("zzz")) << "the field lost or doubled typed letters";
    EXPECT_EQ(screen->appsListVC()->shownSelectedAppItem(), nullptr);
    // The list and the trash manager both have to let go of Weather. If the manager kept it, the
    // button would still have an application to act on although the row is hidden.
    EXPECT_EQ(TrashManager::sharedInstance()->applicationToUninstall(), nullptr);
    EXPECT_FALSE(review()) << "Uninstall opened the review of an application not on screen";

    // Cleared with no row highlighted: still nothing; a row the list highlights again is the one.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(field, Qt::Key_Backspace);
    drainMainQueue();
    ASSERT_TRUE(field->text().isEmpty());
    // Whether the list highlights a row again after the search is cleared is left open. The test
    // asks that both sides agree: a review opens exactly when the list reports a picked row, and
    // it is for that row.
    const AppsContainerPtr shown = screen->appsListVC()->shownSelectedAppItem();
    EXPECT_EQ(review(), shown != nullptr);
    if (shown)
        EXPECT_EQ(TrashManager::sharedInstance()->applicationToUninstall(), shown);

    // Picked again: Uninstall reviews that one.
    pick(budget);
    EXPECT_TRUE(review());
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
    // The first row expects an enabled command, which needs an active application. The check here
    // keeps a failed selection from looking like a fault of the menu.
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
        // A disabled command still has a title that names what it would select. The advertisement
        // is the exception and gives none.
        EXPECT_EQ(selectAll.title.has_value(), row.item != LeftMenuItemAdvertisement);
        // Hidden and disabled are different answers. On the other screens listed the command
        // disappears, while on the applications screen it stays and is merely disabled outside
        // expert mode, as checked below.
        EXPECT_EQ(screen->validateSelectAllServiceFilesMenuItem().hidden, row.serviceFilesHidden);
    }

    // Service files are selectable in expert mode only; nothing is while a panel is open.
    select(LeftMenuItemApplications);
    // The application is selected again after the tour through the other screens, so the checks
    // that follow differ just in the mode and the panel.
    screen->appsListVC()->updateContentWithSelectItem(app);
    EXPECT_FALSE(screen->validateSelectAllServiceFilesMenuItem().enabled);
    expert = true;
    EXPECT_TRUE(screen->validateSelectAllServiceFilesMenuItem().enabled);
    screen->showSelectedFilesVCWithReviewRequest(ReviewRequest::buildFor(app, false), {});
    ASSERT_TRUE(screen->isRemoveSelectedFilesViewVisible());
    EXPECT_FALSE(screen->validateSelectAllMenuItem().enabled);
    EXPECT_FALSE(screen->validateSelectAllServiceFilesMenuItem().enabled);
    EXPECT_TRUE(screen->hideAndRemoveSelectedView(true));
}

TEST_F(MainWindowTest, OneForcedRescanOnceTheHomeFolderIsReadableAgain)
{
    bool readable = false;
    int forced = 0;
    // Both hooks work on local variables by reference, so the test can make the folder readable
    // while the window is open, as the user would in the system's settings.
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
    // Posted a second time on purpose. The folder was already found readable, so this must not
    // start another forced scan and the count stays 1.
    platform::NotificationCenter::defaultCenter().post(AppNotification::DiskAccessChangedNotificationName());
    EXPECT_EQ(forced, 1);
    EXPECT_FALSE(screen->isAccessUserFolderViewVisible());
    EXPECT_FALSE(screen->dependenciesContainerController()->shouldShowGrantAccess());
}

/// A home-folder page that answers its open panel as told.
class AnsweringAccessPane final : public AccessUserFolderPane
{
public:
    explicit AnsweringAccessPane(bool grant) : m_grant(grant) {}
    ViewControllerPtr viewController() override { return m_controller; }
    void showOpenPanelWithCompletion(std::function<void(bool granted)> completion) override
    {
        ++panels;
        // Answers within the call, so a test can read the result in the next line without running
        // the event loop.
        completion(m_grant);
    }
    int panels = 0;

private:
    bool m_grant;
    ViewControllerPtr m_controller = std::make_shared<ViewController>();
};

// Ticking an application while the home folder cannot be read opens the home-folder page's
// panel, whose answer the list hears; with the folder readable there is nothing to ask.
TEST_F(MainWindowTest, TheUserFolderOpenPanelIsTheAccessPagesAndItsAnswerComesBack)
{
    for (const bool grant : {false, true}) {
        SCOPED_TRACE(grant ? "granted" : "refused");
        // A new page for each pass, so that `panels` counts from 0 and an opening in the first
        // pass cannot satisfy the second.
        const auto pane = std::make_shared<AnsweringAccessPane>(grant);
        // The factory is shared by the whole process and has to be set before the window is built.
        // It is cleared after the loop so that later windows do not receive this page.
        ScreenControllerFactory::shared().makeAccessUserFolderPane = [pane] { return pane; };
        hooks.isUserFolderAccessible = [] { return false; };
        makeWindow();
        // An optional keeps three cases apart: granted, refused and not answered at all. A plain
        // bool could not tell the last two apart.
        std::optional<bool> answer;
        screen->showUserFolderOpenPanel([&answer](bool granted) { answer = granted; });
        EXPECT_EQ(pane->panels, 1) << "the access page's panel did not open";
        EXPECT_EQ(answer, std::optional<bool>(grant));
        controller.reset();
        screen.reset();
        drainMainQueue();
    }
    ScreenControllerFactory::shared().makeAccessUserFolderPane = {};
    hooks.isUserFolderAccessible = [] { return true; };
    makeWindow();
    std::optional<bool> answer;
    screen->showUserFolderOpenPanel([&answer](bool granted) { answer = granted; });
    // No test page is registered any more, yet the answer is true: with a readable folder the
    // request is granted without a panel.
    EXPECT_EQ(answer, std::optional<bool>(true));
}

TEST_F(MainWindowTest, StartUpStepsRunOncePerLaunchAfterTheWarning)
{
    struct Row
    {
        const char *name;
        bool warningDue;
    };
    const Row rows[] = {{"no warning due", false}, {"the first run's warning", true}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Clearing the flags stands for a new launch. The warning is then made due or not for this
        // row, which has to happen before the window is built.
        PGInitialAlertsManager::resetFlags();
        PGInitialAlertsManager::setNeedToShowWarningAlert(row.warningDue);
        int accepted = 0;
        std::function<void()> closeWarning;
        hooks.acceptOutsideRequests = [&accepted] { ++accepted; };
        // Keeps the completion instead of calling it, so the warning stays open until the test
        // closes it. When no warning is due the hook is not called and `closeWarning` stays empty,
        // which the else branch checks.
        hooks.showDiskAccessWarning = [&closeWarning](QWidget *window, std::function<void()> completion) {
            EXPECT_NE(window, nullptr);
            closeWarning = std::move(completion);
        };
        // `accepted` is new in each row, but `scans` belongs to the fixture and would still hold
        // the count of the row before.
        scans = 0;
        makeWindow();
        controller->showWindow();
        if (row.warningDue) {
            // The warning holds the steps back; the list shows its placeholder meanwhile.
            ASSERT_TRUE(closeWarning);
            EXPECT_EQ(accepted, 0);
            EXPECT_EQ(scans, 0);
            closeWarning();
            EXPECT_FALSE(PGInitialAlertsManager::needToShowWarningAlert());
            // Closing the warning does not run the steps at once, so the test waits for the first
            // of them before it reads the counts.
            EXPECT_TRUE(spinUntil([&] { return accepted == 1; }, 3000));
        } else {
            EXPECT_FALSE(closeWarning);
        }
        EXPECT_EQ(accepted, 1);
        EXPECT_EQ(scans, 1);
        EXPECT_TRUE(PGInitialAlertsManager::alertsWereShown());

        // A second screen of the same launch runs nothing again.
        controller.reset();
        screen.reset();
        makeWindow();
        controller->showWindow();
        drainMainQueue();
        EXPECT_EQ(accepted, 1);
        EXPECT_EQ(scans, 1);
        // The hooks refer to `accepted` and `closeWarning`, which end with this row, so the window
        // that could call them is released before that.
        controller.reset();
        screen.reset();
    }
}

TEST_F(MainWindowTest, SectionRequestsFromTheSuiteOnly)
{
    const auto app = entry(QStringLiteral("Budget"));
    add({app});
    // A sender is judged by the program behind its process. The test lists its own executable as
    // accepted, so a request that carries its own process and user numbers counts as coming from
    // the suite.
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    hooks.acceptedSenderPrograms = [self] { return QStringList{self}; };
    makeWindow();
    const platform::NotificationSender suite{qint64(::getpid()), qint64(::getuid()), QString()};
    // The senders below each differ from the accepted one in a single point: another user number
    // with the right process, a process number of -1, and the parent process, which runs another
    // executable.
    const platform::NotificationSender otherUser{qint64(::getpid()), qint64(::getuid()) + 1, QString()};
    const platform::NotificationSender unknown{-1, qint64(::getuid()), QString()};
    const platform::NotificationSender otherProgram{qint64(::getppid()), qint64(::getuid()), QString()};
    const QString section = QStringLiteral("customSelection");
    const QString grouping = QStringLiteral("useUnusedGrouping");
    struct Row
    {
        const char *name;
        QVariantMap userInfo;
        platform::NotificationSender sender;
        ScreenState expected;
        bool sortedByUnused;
    };
    // The number after the colon is a screen number: 1 is remains, 2 extensions, 5 the
    // advertisement. The refused senders ask for 4, which is the updater and a valid section, so
    // staying on the applications screen can only be due to the sender. 9 names no screen and "x2"
    // is not a number.
    const Row rows[] = {
        {"extensions with grouping", {{section, QStringLiteral("initialSection:2")}, {grouping, grouping}}, suite, ScreenStateExtensions, true},
        {"remains", {{section, QStringLiteral("initialSection:1")}}, suite, ScreenStateRemains, false},
        {"an unknown number", {{section, QStringLiteral("initialSection:9")}}, suite, ScreenStateApplications, false},
        {"the advertisement", {{section, QStringLiteral("initialSection:5")}}, suite, ScreenStateAdvertisement, false},
        {"not a number", {{section, QStringLiteral("initialSection:x2")}}, suite, ScreenStateApplications, false},
        {"another user", {{section, QStringLiteral("initialSection:4")}, {grouping, grouping}}, otherUser, ScreenStateApplications, false},
        {"an unknown sender", {{section, QStringLiteral("initialSection:4")}}, unknown, ScreenStateApplications, false},
        {"another program", {{section, QStringLiteral("initialSection:4")}}, otherProgram, ScreenStateApplications, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Sorting and screen are put back before each row. Otherwise the first row's grouping
        // would still be on, and a refused request could look as if it had been followed.
        apps()->setSortByUnused(false);
        select(LeftMenuItemApplications);
        screen->showSectionBasedOnExternalRequest(row.userInfo, row.sender);
        // For the rows that expect the applications screen this is true at once, since the screen
        // is already there. It therefore proves nothing for them, and the check is repeated after
        // a pause.
        EXPECT_TRUE(spinUntil([&] { return screen->screenState() == row.expected; }, 3000));
        // Let a slide that should not have started show itself.
        QTest::qWait(300);
        EXPECT_EQ(screen->screenState(), row.expected);
        EXPECT_EQ(apps()->sortByUnused(), row.sortedByUnused);
    }
}

TEST_F(MainWindowTest, SelectingByBundleIdentifierTurnsExpertModeOn)
{
    const auto app = entryWithId(QStringLiteral("com.acme.budget"), QStringLiteral("Budget"));
    add({app, entry(QStringLiteral("Atlas"))});
    bool switchedTo = false;
    int switches = 0;
    // Stores the new mode in `expert`, which the other hook reports back. The screen therefore
    // finds expert mode on at the second request, and `switches` stays 1.
    hooks.setExpertMode = [&](bool on) {
        switchedTo = on;
        ++switches;
        expert = on;
    };
    makeWindow();
    screen->appsListVC()->updateSortingWithCurrentFilters(false);
    select(LeftMenuItemRemains);
    screen->tryToSelectAppWithBundleID(QStringLiteral("com.acme.budget"));
    // The request was made on the remains screen, so the applications screen has to come in first,
    // which takes some turns of the event loop.
    EXPECT_TRUE(spinUntil([&] { return screen->screenState() == ScreenStateApplications; }, 3000));
    EXPECT_EQ(screen->appsListVC()->getSelectedAppItem(), app);
    EXPECT_EQ(switches, 1);
    EXPECT_TRUE(switchedTo);
    // Already in expert mode: no switch; an unknown identifier selects nothing.
    screen->tryToSelectAppWithBundleID(QStringLiteral("com.acme.none"));
    EXPECT_EQ(switches, 1);
    // An unknown identifier also clears the earlier choice. Leaving Budget selected would suggest
    // that it was the application asked for.
    EXPECT_EQ(screen->appsListVC()->getSelectedAppItem(), nullptr);
    EXPECT_EQ(screen->screenState(), ScreenStateApplications);
}

/// The Open With window of a test: a plain window that records the menu's calls.
class RecordingOpenWith final : public OpenWithWindow
{
public:
    void setListener(std::weak_ptr<OpenWithWindowControllerListener> listener) override { this->listener = std::move(listener); }
    // The window is a member, so it lives exactly as long as this object. Nobody else may delete
    // it, and its address is not valid after the object is gone.
    QWidget *window() override { return &sheet; }
    void makeSearchFieldActive() override { calls.append(QStringLiteral("search")); }
    bool canPerformAppMenuAction(qint64 action, QAction *) override
    {
        calls.append(QStringLiteral("can %1").arg(action));
        return true;
    }
    void performAppMenuAction(qint64 action) override { calls.append(QStringLiteral("perform %1").arg(action)); }

    QWidget sheet;
    QStringList calls;
    std::weak_ptr<OpenWithWindowControllerListener> listener;
};

TEST_F(MainWindowTest, TheOpenWithSheetTakesTheMenuWhileItShows)
{
    const auto app = entry(QStringLiteral("Budget"));
    add({app});
    std::shared_ptr<RecordingOpenWith> openWith;
    // The maker keeps a copy of the pointer for the test, so the window has two owners here, the
    // test and the controller. It is cleared further down, which also ends its reference to the
    // local variable.
    ScreenControllerFactory::shared().makeOpenWithWindow = [&openWith](std::weak_ptr<OpenWithWindowControllerListener> listener) {
        openWith = std::make_shared<RecordingOpenWith>();
        openWith->setListener(std::move(listener));
        openWith->sheet.resize(600, 400);
        return openWith;
    };
    makeWindow();
    screen->appsListVC()->updateSortingWithCurrentFilters(false);
    screen->appsListVC()->updateContentWithSelectItem(app);
    drainMainQueue();
    ASSERT_TRUE(screen->appsListVC()->hasActiveApplication());

    controller->showDefaultApplications();
    ASSERT_TRUE(openWith);
    EXPECT_TRUE(spinUntil([&] { return controller->isOpenWithVisible(); }, 3000));
    controller->showDefaultApplications(); // nothing while it shows
    controller->performAppMenuAction(ApplicationsVC::deselectAllAction);
    controller->makeSearchFieldActive();
    EXPECT_TRUE(controller->canPerformAppMenuAction(0, nullptr));
    // The whole list is compared, so a call that also reached the sheet by another way would show.
    // "perform 2" is the deselect-all action, and the second `showDefaultApplications()` added
    // nothing.
    EXPECT_EQ(openWith->calls, (QStringList{QStringLiteral("perform 2"), QStringLiteral("search"), QStringLiteral("can 0")}));
    EXPECT_TRUE(screen->appsListVC()->hasActiveApplication()) << "the list heard nothing";

    // The window asks for an application, then closes: it is let go, the screen takes the menu.
    const std::weak_ptr<RecordingOpenWith> weak = openWith;
    ASSERT_TRUE(openWith->listener.lock());
    openWith->listener.lock()->onTryToSelectAppWithBundleID(app->getBundleID());
    EXPECT_EQ(screen->appsListVC()->getSelectedAppItem(), app);
    // The sheet is ended before the reference is given up, because its address is taken through
    // that reference.
    tq_endSheet(&openWith->sheet);
    openWith.reset();
    EXPECT_TRUE(spinUntil([&] { return weak.expired(); }, 3000));
    EXPECT_FALSE(controller->isOpenWithVisible());
    // Ticked by hand so that the same command as before has something to undo. This time no sheet
    // is up and the list has to receive it.
    app->container->setSelection(true);
    controller->performAppMenuAction(ApplicationsVC::deselectAllAction);
    drainMainQueue();
    EXPECT_EQ(app->container->removeState, 0) << "the list unticked its applications";
    ScreenControllerFactory::shared().makeOpenWithWindow = {};

    // Without a registered window the placeholder makes a sheet that its button closes.
    controller->showDefaultApplications();
    EXPECT_TRUE(spinUntil([&] { return controller->isOpenWithVisible(); }, 3000));
    {
        // The sheet is a window of its own over the blurred window: both in one picture.
        drainMainQueue();
        QWidget *sheet = controller->openWithWindowController()->window();
        QPixmap picture = controller->window()->grab();
        QPainter painter(&picture);
        // The sheet's place in the picture is the difference of the two global positions: a sheet
        // at (500, 300) over a window at (400, 250) is drawn at (100, 50).
        painter.drawPixmap(sheet->mapToGlobal(QPoint()) - controller->window()->mapToGlobal(QPoint()), sheet->grab());
        painter.end();
        const QString folder = binaryDir() + QStringLiteral("/artefacts");
        QDir().mkpath(folder);
        EXPECT_TRUE(picture.save(folder + QStringLiteral("/main-window-open-with-placeholder.png")));
    }
    auto *close = controller->openWithWindowController()->window()->findChild<QPushButton *>(QStringLiteral("closeButton"));
    ASSERT_NE(close, nullptr);
    // The placeholder's own button has to lead to the same end as a registered window: the
    // controller's pointer becomes null, and the menu commands go to the applications screen
    // again.
    close->click();
    EXPECT_TRUE(spinUntil([&] { return !controller->openWithWindowController(); }, 3000));
}

TEST_F(MainWindowTest, ARestoreThatChangedSomethingAsksToRescan)
{
    makeWindow();
    controller->fileRestorationWindowWantsToBeClosed(false);
    // The question appears with a delay, as the wait below shows, so the queue is drained before
    // its absence is checked.
    drainMainQueue();
    EXPECT_FALSE(controller->standardAlertBuilder()->currentAlert());
    controller->fileRestorationWindowWantsToBeClosed(true);
    ASSERT_TRUE(spinUntil([&] { return controller->standardAlertBuilder()->currentAlert() != nullptr; }, 3000));
    const SystemAlertPtr question = controller->standardAlertBuilder()->currentAlert();
    ASSERT_FALSE(question->buttons().isEmpty());
    question->buttons().first()->click();
    // The count is carried on: the first answer brings it to 1 and the other answer below to 2.
    EXPECT_TRUE(spinUntil([&] { return rescans == 1; }, 3000));

    // Whichever way it is answered, the list is scanned again: what came back shows.
    controller->fileRestorationWindowWantsToBeClosed(true);
    ASSERT_TRUE(spinUntil([&] { return controller->standardAlertBuilder()->currentAlert() != nullptr; }, 3000));
    const SystemAlertPtr again = controller->standardAlertBuilder()->currentAlert();
    ASSERT_GE(again->buttons().size(), 2);
    again->buttons().at(1)->click();
    EXPECT_TRUE(spinUntil([&] { return rescans == 2; }, 3000)) << "answered OK, the restored files stay out of the list";
    drainMainQueue();
}

TEST_F(MainWindowTest, ASideWindowThatClosesHandsTheKeyboardBackToTheMainWindow)
{
    makeWindow();
    // Activation is a request to the window system and may take effect late, so it is repeated at
    // each poll until the window really is the active one.
    ASSERT_TRUE(spinUntil([&] {
        controller->window()->activateWindow();
        return QApplication::activeWindow() == controller->window();
    }, 3000));
    // Has no parent, so nothing ties it to the main window and the keyboard has to be handed back
    // by the controller.
    QWidget side;
    side.resize(300, 200);
    side.show();
    side.activateWindow();
    // Makes sure that the side window really took the keyboard. If it did not, the main window
    // would still be active and the last check would pass without anything having been handed
    // back.
    ASSERT_TRUE(spinUntil([&] { return QApplication::activeWindow() == &side; }, 3000));
    side.close();
    EXPECT_TRUE(spinUntil([&] { return QApplication::activeWindow() == controller->window(); }, 3000))
        << "the keyboard went nowhere when the side window closed";

}

/// An applications list that only records what is asked of it.
class RecordingAppsList final : public DragAndDropAppsList
{
public:
    // The lookups find nothing and no scan is running, so what a test sees are the requests as
    // they were handed to the manager, not entries of a list.
    AppsContainerPtr findAppByTaskID(const AddAppTaskID &) const override { return nullptr; }
    AppsContainerPtr findAppItemByAppPath(const QString &) const override { return nullptr; }
    AppsContainerPtr appByIdentifier(const DomainIdentifierPtr &) const override { return nullptr; }
    bool isScanning() const override { return false; }
    void addTask(const AddAppTaskID &, std::function<void(bool)>) override {}
    void performAddAppsOperation(std::function<void()>) override {}
};

TEST_F(MainWindowTest, TheOpenPanelHandsChosenBundlesOver)
{
    // Resolved against the program's root, so the folders made here lie where the controller's
    // panel will look for applications.
    const QString applications = platform::SystemRoot::resolve(QStringLiteral("/Applications"));
    const QString tool = applications + QStringLiteral("/Tool.app");
    QDir().mkpath(tool + QStringLiteral("/Contents/MacOS"));
    QDir().mkpath(applications + QStringLiteral("/Plain folder"));
    makeWindow();
    struct Row
    {
        const char *name;
        bool uninstall;
        QString chosen;
        QStringList handedOver;
        AppRemoveRequestType type;
    };
    const Row rows[] = {
        {"uninstall a bundle", true, tool, {tool}, AppRemoveRequestType::uninstall},
        {"reset a bundle", false, tool, {tool}, AppRemoveRequestType::reset},
        {"a folder that is no bundle", true, applications + QStringLiteral("/Plain folder"), {}, AppRemoveRequestType::uninstall},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A new manager for each row, so its session holds just the requests of that row and a
        // bundle from the row before cannot be counted.
        const auto manager = DragAndDropManager::make(std::make_shared<RecordingAppsList>());
        DragAndDropManager::setShared(manager);
        row.uninstall ? controller->uninstallApplicationPressed() : controller->resetApplicationPressed();
        QFileDialog *panel = controller->applicationPanel();
        ASSERT_NE(panel, nullptr);
        // Compared in canonical form, because the same folder can be written differently when a
        // part of its path is a symbolic link.
        EXPECT_EQ(QDir(panel->directory()).canonicalPath(), QDir(applications).canonicalPath());
        panel->selectFile(row.chosen);
        // `accept` is a protected slot of the dialog, so it is called through its meta-object. The
        // direct connection runs it at once, before the queue is drained.
        QMetaObject::invokeMethod(panel, "accept", Qt::DirectConnection);
        drainMainQueue();
        QStringList handedOver;
        for (const AppRemoveRequest &request : manager->sessionState()->selectedRequests()) {
            handedOver.append(request.url() ? request.url()->toLocalFile() : QString());
            EXPECT_EQ(request.type(), row.type);
        }
        // The third row is accepted in the panel like the others but hands nothing over: the check
        // that the choice is a bundle comes after the panel and does not rely on it.
        EXPECT_EQ(handedOver, row.handedOver);
        EXPECT_FALSE(controller->applicationPanel());
    }
    DragAndDropManager::setShared(nullptr);
}

TEST_F(MainWindowTest, DropViewsByScreenAndDrag)
{
    const QString tool = bundle(QStringLiteral("Applications/Tool.app"), QStringLiteral("com.example.tool"));
    const auto manager = DragAndDropManager::make(std::make_shared<RecordingAppsList>());
    DragAndDropManager::setShared(manager);
    makeWindow();
    QWidget *view = screen->view();
    // Sends the drag event to the view itself, so no real drag is needed. The result tells whether
    // the view took the data, which the loop requires before it looks for a drop view.
    const auto enter = [view](const QMimeData &data) {
        const QPoint at = view->rect().center();
        QDragEnterEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &event);
        return event.isAccepted();
    };
    const auto leave = [view] {
        QDragLeaveEvent event;
        QCoreApplication::sendEvent(view, &event);
    };
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(tool)});
    QMimeData row;
    // A row dragged from the list is plain text and not a file address: "bi:", the bundle
    // identifier, a bar and then the path.
    row.setText(QStringLiteral("bi:com.example.tool|") + tool);
    struct Row
    {
        const char *name;
        LeftMenuItem item;
        const QMimeData *data;
        const char *viewClass;
        bool stripOnly; // drops count only on the right pane's strip
    };
    const Row rows[] = {
        {"files on the applications screen", LeftMenuItemApplications, &files, "", false},
        {"a row on the applications screen", LeftMenuItemApplications, &row, "", false},
        {"a row on the remains screen", LeftMenuItemRemains, &row, "purgo::DropAppTransparentView", true},
        {"files on the remains screen", LeftMenuItemRemains, &files, "purgo::DropAppToUninstallViewInner", false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        select(r.item);
        ASSERT_TRUE(enter(*r.data));
        DropAppView *dropView = screen->dropWrapper()->dragView();
        ASSERT_NE(dropView, nullptr);
        // The drop view lies over the columns, raised above them.
        const QRect columns(screen->splitView()->mapTo(view, QPoint()), screen->splitView()->size());
        EXPECT_EQ(dropView->geometry(), columns);
        // Rows that name no class accept either of two drop views, since both are valid on the
        // applications screen. The other rows require exactly the class they name.
        if (*r.viewClass)
            EXPECT_STREQ(dropView->metaObject()->className(), r.viewClass);
        else
            EXPECT_TRUE(qobject_cast<DropAppToUninstallViewInner *>(dropView) || qobject_cast<DropAppInSmallAreaView *>(dropView));
        if (r.stripOnly) {
            const int pane = screen->appsDependeciesContainer()->width();
            // The strip is the right pane's share of the columns. With columns 1000 wide and a
            // pane of 300 it starts at x = 700 and covers the full height.
            EXPECT_EQ(dropView->dropRect(), QRectF(columns.width() - pane, 0, pane, columns.height()));
        }
        if (r.item == LeftMenuItemApplications && r.data == &files) {
            QTest::qWait(400); // the drop view's appearance
            saveArtefact(QStringLiteral("main-window-drop-view-%1.png").arg(QString::fromLatin1(dropView->metaObject()->className()).section(QStringLiteral("::"), -1)));
        }
        // Ends the drag, which has to take the drop view away. The next row then starts without
        // one and cannot pass with the view of this row.
        leave();
        EXPECT_EQ(screen->dropWrapper()->dragView(), nullptr);
    }
    DragAndDropManager::setShared(nullptr);
}

TEST_F(MainWindowTest, TheEditMenusDeselectAllAndTheOverlayGate)
{
    const auto app = entry(QStringLiteral("Budget"));
    add({app});
    makeWindow();
    screen->appsListVC()->updateSortingWithCurrentFilters(false);
    screen->appsListVC()->updateContentWithSelectItem(app);
    drainMainQueue();
    ASSERT_TRUE(screen->appsListVC()->hasActiveApplication());
    // Deselect-all unticks the entries of the list on show, on the applications and remains
    // screens only.
    const auto left = entry(QStringLiteral("Gone"), 500, true);
    add({left}, true);
    struct Row
    {
        LeftMenuItem item;
        bool applicationUnticked, remainsUnticked;
    };
    // The entries are ticked again for each row, so the rows do not depend on each other. The
    // remains and applications rows also expect the other list's entry to stay ticked.
    const Row rows[] = {{LeftMenuItemStartupPrograms, false, false},
                        {LeftMenuItemAdvertisement, false, false},
                        {LeftMenuItemRemains, false, true},
                        {LeftMenuItemApplications, true, false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(int(row.item));
        app->container->setSelection(true);
        left->container->setSelection(true);
        select(row.item);
        screen->performAppMenuAction(ApplicationsVC::deselectAllAction);
        drainMainQueue();
        // Compares two truth values, so the check works both ways: it fails when the entry should
        // have been unticked and was not, and when it was unticked on the wrong screen.
        EXPECT_EQ(app->container->removeState == 0, row.applicationUnticked);
        EXPECT_EQ(left->container->removeState == 0, row.remainsUnticked);
    }

    // An onboarding overlay blocks the drop views and the cursor rectangles while it shows.
    EXPECT_FALSE(screen->isOverlayVisible());
    const auto overlay = std::make_shared<OverlayVC>();
    screen->setOverlayVC(overlay);
    // The screen makes itself the overlay's delegate, which is how it hears of the showing and
    // closing below. After the closing the link is cut, so a closed overlay cannot call back.
    EXPECT_EQ(overlay->delegate(), screen.get());
    screen->overlayVCWillBeShown(*overlay);
    EXPECT_FALSE(screen->cursorRectsEnabled());
    screen->overlayVCWasClosed(*overlay);
    EXPECT_TRUE(screen->cursorRectsEnabled());
    EXPECT_EQ(overlay->delegate(), nullptr);
}

TEST_F(MainWindowTest, SwitchingKeepsEachListsQueryAndLinksTheNeighbours)
{
    add({entry(QStringLiteral("Budget"))});
    add({entry(QStringLiteral("Gone"), 500, true)}, true);
    makeWindow();
    auto *field = screen->appsListVC()->searchBarPresenter()->view()->findChild<QLineEdit *>();
    ASSERT_NE(field, nullptr);
    const auto menu = std::static_pointer_cast<MoveResponderSupportProtocol>(screen->leftMenuController());
    struct Row
    {
        LeftMenuItem item;
        QString query;     // what the list's field shows after the switch
        QString typed;     // typed on that screen afterwards
        bool listIsCentre; // the left menu's right neighbour is the applications list
    };
    // The applications list is left with "bud", the remains start empty and are left with "go".
    // Coming back shows "bud", and "go" is still there after a visit to the extensions, a screen
    // that does not show this list.
    const Row rows[] = {
        {LeftMenuItemApplications, QString(), QStringLiteral("bud"), true},
        // A real change saves the query of the screen left; the remains have their own.
        {LeftMenuItemRemains, QString(), QStringLiteral("go"), true},
        {LeftMenuItemApplications, QStringLiteral("bud"), QString(), true},
        {LeftMenuItemExtensions, QString(), QString(), false},
        {LeftMenuItemRemains, QStringLiteral("go"), QString(), true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(int(row.item));
        select(row.item);
        if (row.item == LeftMenuItemApplications || row.item == LeftMenuItemRemains) {
            EXPECT_EQ(screen->appsListVC()->searchQuery(), row.query);
            if (!row.typed.isEmpty()) {
                field->setText(row.typed);
                // The new text reaches the list through the queue. The next switch saves the
                // query, so it has to have arrived by then.
                drainMainQueue();
            }
        }
        // The left menu's right neighbour changes with the screen. With the extensions shown it
        // must not be the applications list, or the keyboard would move into a list that is not on
        // screen.
        EXPECT_EQ(menu->rightNextResponder() == std::static_pointer_cast<MoveResponderProtocol>(screen->appsListVC()), row.listIsCentre);
        if (row.item == LeftMenuItemApplications) {
            EXPECT_EQ(screen->appsListVC()->rightNextResponder(), std::static_pointer_cast<MoveResponderProtocol>(screen->appsServiceFilesController()));
            // The link is checked from both ends, so moving right from the menu and then left
            // again returns to where it started.
            EXPECT_EQ(screen->appsListVC()->leftNextResponder(), std::static_pointer_cast<MoveResponderProtocol>(menu));
        } else if (row.item == LeftMenuItemRemains) {
            // The remains view, not the pane's controller.
            EXPECT_EQ(screen->appsListVC()->rightNextResponder(), screen->remainsViewResponder());
        }
    }
}

/// An applications list that is scanning and knows nothing: requests become search paths.
class ScanningAppsList final : public DragAndDropAppsList
{
public:
    AppsContainerPtr findAppByTaskID(const AddAppTaskID &) const override { return nullptr; }
    AppsContainerPtr findAppItemByAppPath(const QString &) const override { return nullptr; }
    AppsContainerPtr appByIdentifier(const DomainIdentifierPtr &) const override { return nullptr; }
    bool isScanning() const override { return true; }
    void addTask(const AddAppTaskID &, std::function<void(bool)>) override {}
    void performAddAppsOperation(std::function<void()>) override {}
};

TEST_F(MainWindowTest, OutsideRequestsRefuseTheProgramItselfByPath)
{
    const QString applications = platform::SystemRoot::resolve(QStringLiteral("/Applications"));
    // Writes the least that makes a bundle here: an Info.plist with an identifier and no
    // executable.
    const auto writeBundle = [](const QString &path, const QString &identifier) {
        EXPECT_TRUE(platform::PropertyList::writeFile(path + QStringLiteral("/Contents/Info.plist"),
                                                      QVariantMap{{QStringLiteral("CFBundleIdentifier"), identifier}},
                                                      platform::PropertyList::Format::Xml)
                        .ok());
    };
    // The running program lies inside another bundle of the root.
    const QString wrapper = applications + QStringLiteral("/Wrapper.app");
    // No Info.plist is written for the wrapper itself, so it can be refused only because its path
    // holds the running program. The copy further down is the opposite case: it lies elsewhere and
    // shares just the identifier.
    const QString running = wrapper + QStringLiteral("/Contents/Helpers/Purgo.app");
    writeBundle(running, QStringLiteral("com.quillory.purgo-test"));
    platform::Bundle::setMainBundlePath(running);
    const QString tool = applications + QStringLiteral("/Tool.app");
    writeBundle(tool, QStringLiteral("com.example.tool"));
    const QString copy = applications + QStringLiteral("/Purgo copy.app");
    writeBundle(copy, QStringLiteral("com.quillory.purgo-test"));
    makeWindow();
    struct Row
    {
        const char *name;
        QStringList paths;
        bool shown;
    };
    const Row rows[] = {
        {"an application found during a scan", {tool}, true},
        {"a copy of the program among other paths", {tool, copy}, false},
        {"a bundle that holds the running program", {wrapper}, false},
        {"the running program's bundle itself", {running}, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        cantDeletePaths.clear();
        const auto info = std::make_shared<DragAndDropRemoveDialogInfo>(std::make_shared<ScanningAppsList>());
        for (const QString &path : row.paths)
            info->addRequest(AppRemoveRequest(QUrl::fromLocalFile(path), AppRemoveRequestType::uninstall));
        // Each path has to end up in one of the two lists, to be removed or to be refused as the
        // program's own, so none is lost on the way. For the tool and the copy the sum is 2.
        ASSERT_EQ(info->appPathsToFastRemove().size() + info->ownPaths().size(), row.paths.size());
        std::optional<bool> shown;
        screen->showSelectedFilesVCWithDragAndDropInfo(info, true, [&shown](bool result) { shown = result; });
        ASSERT_TRUE(spinUntil([&] { return shown.has_value(); }, 5000));
        // One path of the program refuses the whole request: the tool beside the copy would be
        // removable alone, as the first row shows, but no panel opens for the two together.
        EXPECT_EQ(*shown, row.shown);
        EXPECT_EQ(screen->isRemoveSelectedFilesViewVisible(), row.shown);
        // One refusal for each request, and it names the running program's bundle and not the copy
        // or the wrapper that was asked for.
        EXPECT_EQ(cantDeletePaths, row.shown ? QStringList() : QStringList{running});
        if (row.shown) {
            // The panel's counters start 141 points right of the central column and the divider.
            const QWidget *column = screen->splitView()->widget(0);
            // `QRect::right()` is the last point inside, so 1 is added to get the edge. A column
            // from 0 with a width of 240 has a right of 239, and with a divider of 1 the counters
            // start at 240 + 1 + 141 = 382.
            EXPECT_EQ(screen->selectedFilesVC()->countersXPosition(),
                      std::optional<double>(column->geometry().right() + 1 + screen->splitView()->handleWidth() + 141));
            EXPECT_TRUE(screen->hideAndRemoveSelectedView(true));
        }
    }
}

TEST_F(MainWindowTest, AGroupsFolderThatStaysIsSaidBeforeItsReview)
{
    const QString applications = platform::SystemRoot::resolve(QStringLiteral("/Applications"));
    const QString suite = applications + QStringLiteral("/Suite");
    QDir().mkpath(suite);
    const QString running = suite + QStringLiteral("/Purgo.app");
    EXPECT_TRUE(platform::PropertyList::writeFile(running + QStringLiteral("/Contents/Info.plist"),
                                                  QVariantMap{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.quillory.purgo-test")}},
                                                  platform::PropertyList::Format::Xml)
                    .ok());
    makeWindow();
    struct Row
    {
        const char *name;
        QString folder;
        bool skipped;
        bool warned;
    };
    const Row rows[] = {
        {"a folder that holds the program", suite, false, true},
        {"a folder with skipped bundles", applications + QStringLiteral("/Tools"), true, true},
        {"a folder that goes", applications + QStringLiteral("/Plain"), false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The program's bundle is the main bundle only for the first row.
        platform::Bundle::setMainBundlePath(row.folder == suite ? running : binaryDir() + QStringLiteral("/Purgo.app"));
        QDir().mkpath(row.folder);
        const AppsGroupInfoPtr groupInfo = AppsGroupInfo::make(row.folder, QFileInfo(row.folder).fileName());
        // The second way to make a folder stay: a bundle inside it was skipped, so the folder
        // cannot go even though the program is not in it.
        if (row.skipped)
            groupInfo->setSkipBundles({row.folder + QStringLiteral("/Skipped.app")});
        const AppsGroupItemPtr groupItem = AppsGroupItem::make(groupInfo, manager);
        groupItem->setCommonPath(row.folder);
        groupItem->add(entry(QStringLiteral("Member")));
        // Checks the premise of the row before the screen is asked. The warning is due exactly
        // when the common folder cannot be removed.
        ASSERT_EQ(groupItem->canRemoveCombinedPath(), !row.warned);
        // Counted before the request, because the controller may still hold alerts from earlier
        // rows. What matters is whether this row added one.
        const qsizetype alertsBefore = screen->alertsController().controller()->alerts().size();
        screen->showSelectedFilesVCForAppsContainer(groupItem, false, QString());
        drainMainQueue();
        const auto &alerts = screen->alertsController().controller()->alerts();
        EXPECT_EQ(alerts.size() > alertsBefore, row.warned);
        EXPECT_EQ(screen->isRemoveSelectedFilesViewVisible(), !row.warned) << "the review waits for the warning";
        if (row.warned) {
            // The newest alert is the last one. Pressing OK goes on with the held request, so the
            // review opens now and not before.
            alerts.last()->okButtonPressed();
            drainMainQueue();
            EXPECT_TRUE(screen->isRemoveSelectedFilesViewVisible()) << "going on opens the review";
        }
        EXPECT_TRUE(screen->hideAndRemoveSelectedView(true));
    }
}

TEST_F(MainWindowTest, APanelThatIsRemovingStaysForAnOutsideRequest)
{
    const auto app = entry(QStringLiteral("Budget"));
    add({app});
    // The panel's run as a script: ready at once, running until the test ends it.
    PanelWorld world;
    // The environment is a default shared by all panels. It is saved here and put back at the end,
    // so panels of later tests do not run on the scripted one.
    const SelectedFilesVC::Environment saved = SelectedFilesVC::defaultEnvironment();
    SelectedFilesVC::setDefaultEnvironment(world.environment());
    makeWindow();
    screen->showSelectedFilesVCWithReviewRequest(ReviewRequest::buildFor(app, false), {});
    SelectedFilesVC *panel = screen->selectedFilesVC();
    ASSERT_NE(panel, nullptr);
    const auto operation = std::make_shared<ScriptedOperation>();
    // Gives the open panel a scripted operation in place of its real data. The states then change
    // when the test says so: the finished check makes it ready, the button starts the run, and it
    // keeps running until `finish`.
    panel->configWithData(std::make_shared<ScriptedDataManager>(operation));
    operation->completeCheck(true);
    ASSERT_EQ(panel->state(), ReviewPanelState::ready);
    panel->pressMainButton();
    ASSERT_EQ(panel->state(), ReviewPanelState::running);
    // This is the state the test is about. If the panel could be closed here, the refusals below
    // would have another cause.
    ASSERT_FALSE(panel->isPossibleToClose());

    // A drop meanwhile leaves the panel in place and hears no.
    const QString applications = platform::SystemRoot::resolve(QStringLiteral("/Applications"));
    const QString tool = applications + QStringLiteral("/Tool.app");
    QDir().mkpath(tool + QStringLiteral("/Contents"));
    const auto info = std::make_shared<DragAndDropRemoveDialogInfo>(std::make_shared<ScanningAppsList>());
    info->addRequest(AppRemoveRequest(QUrl::fromLocalFile(tool), AppRemoveRequestType::uninstall));
    std::optional<bool> shown;
    screen->showSelectedFilesVCWithDragAndDropInfo(info, false, [&shown](bool result) { shown = result; });
    // Read without waiting: the refusal comes within the call, unlike the answers of requests that
    // open a panel.
    EXPECT_EQ(shown, std::optional<bool>(false));
    // The same pointer as before, so the running panel was not replaced by a new one for the
    // dropped application.
    EXPECT_EQ(screen->selectedFilesVC(), panel);
    // A run under way also holds against a direct request to take the panel away. Once the
    // operation has finished, the panel can be removed.
    EXPECT_FALSE(screen->hideAndRemoveSelectedView(false));
    operation->finish(true);
    EXPECT_TRUE(screen->hideAndRemoveSelectedView(true));
    SelectedFilesVC::setDefaultEnvironment(saved);
}

} // namespace
} // namespace purgo::test
