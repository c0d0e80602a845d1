// The left menu: the initial section, the slide and the clicks refused meanwhile, the key table,
// programmatic selection, row heights, and its pictures.
#include "screens/main-window-navigation/LeftMenuController.h"

#include "screens/main-window-controls/tests/ControlsTestSupport.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/animation/Layer.h"

#include <QtGui/QKeyEvent>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace purgo {
namespace {

// Keeps each reported item in order, repeats included, so a test can compare the whole list and
// catch a missing, doubled or misplaced report.
class RecordingMenuDelegate final : public LeftMenuControllerDelegate
{
public:
    void leftMenuControllerDidSelect(LeftMenuController &, LeftMenuItem item) override { told.append(item); }
    QList<LeftMenuItem> told;
};

// Counts the calls without running the base version, so a key test can see which neighbour was
// asked without any real focus change.
class RecordingResponder final : public MoveResponderSupportViewController
{
public:
    void makeFirstResponder() override { ++made; }
    int made = 0;
};

class LeftMenuControllerTest : public ::testing::Test
{
protected:
    // The menu's pictures come from the built bundle's resources.
    void SetUp() override { platform::Bundle::setMainBundlePath(test::binaryDir() + QStringLiteral("/Purgo.app")); }
    // A test may end with timers still pending, and the bundle path is process-wide. Both are
    // reset so that nothing carries over to the next test.
    void TearDown() override
    {
        clock->cancelAllTimers();
        platform::Bundle::setMainBundlePath({});
    }

    // The lambda holds its own copy of `section`, so it stays valid after this function returns.
    // The delegate is attached before viewDidAppear() because a start on the first entry is
    // reported before makeMenu() returns; attached later, it would miss that report.
    std::shared_ptr<LeftMenuController> makeMenu(std::int64_t section)
    {
        auto menu = LeftMenuController::make(clock, [section] { return section; });
        menu->setDelegate(delegate);
        QWidget *view = menu->view();
        view->resize(121, 720);
        view->show();
        menu->viewDidAppear();
        return menu;
    }

    /// Moves the clock by `ms` in frame steps, running the main queue after each.
    void advance(int ms)
    {
        // The step is fixed at 8 ms, so the time is rounded up: advance(100) makes 13 steps and
        // moves the clock 104 ms, advance(220) makes 28 steps and moves it 224 ms.
        for (int done = 0; done < ms; done += 8) {
            clock->advance(8);
            QCoreApplication::processEvents();
        }
        // One more pass picks up events posted by the handlers of the last step. With `ms` at 0 it
        // is the only pass.
        QCoreApplication::processEvents();
    }

    // Sends a real mouse click, so it passes through the refusal during a slide, which
    // selectMenuItem() does not. rectOfRow() is in the table's own coordinates, hence the table is
    // the target.
    void clickRow(LeftMenuController &menu, int row)
    {
        LeftMenuTableView *table = menu.menuTableView();
        QTest::mouseClick(table, Qt::LeftButton, {}, table->rectOfRow(row).center().toPoint());
    }

    // Hands the key straight to the menu's handler. True means the menu used it, false leaves it
    // to the table. The table itself gets no event here, so a false result moves no row.
    static bool press(LeftMenuController &menu, Qt::Key key)
    {
        const QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        return menu.eventHandleViewTranslateEvent(event);
    }

    // Time moves only through advance(), so a slide stays at the same point for as long as a test
    // needs to look at it.
    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
    std::shared_ptr<RecordingMenuDelegate> delegate = std::make_shared<RecordingMenuDelegate>();
};

TEST_F(LeftMenuControllerTest, TheInitialSectionSelectsItsRowOnceAndSlidesUnlessItIsTheFirst)
{
    struct Row
    {
        std::int64_t section;
        LeftMenuItem item;
    };
    // Section numbers do not follow the row order: section 1 is Remains in row 3, and section 3 is
    // StartupPrograms in row 1. Numbers outside 0 to 4, such as 5, -1 and 99, fall back to
    // Applications.
    const Row rows[] = {{0, LeftMenuItemApplications},   {1, LeftMenuItemRemains}, {2, LeftMenuItemExtensions},
                        {3, LeftMenuItemStartupPrograms}, {4, LeftMenuItemUpdater}, {5, LeftMenuItemApplications},
                        {-1, LeftMenuItemApplications},   {99, LeftMenuItemApplications}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.section);
        // All rounds share one delegate, so reports of the previous round must go before the next
        // menu appears, or the size check at the end of the round would fail.
        delegate->told.clear();
        const auto menu = makeMenu(row.section);
        EXPECT_EQ(menu->selectedItem(), row.item);
        EXPECT_EQ(menu->menuTableView()->selectedRow(), int(row.item));
        // The first entry is selected without a slide, so its report is already there, with no
        // clock step in between.
        if (row.item == LeftMenuItemApplications) {
            EXPECT_EQ(delegate->told, QList<LeftMenuItem>{LeftMenuItemApplications});
            EXPECT_FALSE(menu->isSelectionMoving());
        } else {
            EXPECT_TRUE(delegate->told.isEmpty());
            EXPECT_TRUE(menu->isSelectionMoving());
            // The report comes at the end of the slide: nothing after 104 ms, exactly one item
            // after 104 + 120 = 224 ms.
            advance(100);
            EXPECT_TRUE(delegate->told.isEmpty());
            advance(120);
            EXPECT_EQ(delegate->told, QList<LeftMenuItem>{row.item});
            EXPECT_FALSE(menu->isSelectionMoving());
        }
        // Later appearances select nothing.
        menu->viewDidAppear();
        // Waits longer than a slide takes, so a second selection would have had time to report
        // itself.
        advance(300);
        EXPECT_EQ(delegate->told.size(), 1);
    }
}

TEST_F(LeftMenuControllerTest, ClicksDuringTheSlideAreRefusedAndTakenAfterIt)
{
    const auto menu = makeMenu(0);
    // Row 3 is Remains. The selected item changes at the click, while the delegate hears of it
    // only when the slide ends.
    clickRow(*menu, 3);
    EXPECT_EQ(menu->selectedItem(), LeftMenuItemRemains);
    EXPECT_TRUE(menu->isSelectionMoving());

    clickRow(*menu, 4);
    EXPECT_EQ(menu->selectedItem(), LeftMenuItemRemains);
    EXPECT_EQ(menu->menuTableView()->selectedRow(), 3);
    // The keyboard's row moves are refused as well.
    QTest::keyClick(menu->menuTableView(), Qt::Key_Down);
    EXPECT_EQ(menu->menuTableView()->selectedRow(), 3);

    // The list starts with Applications from makeMenu(). Updater is absent, which shows that the
    // refused click was dropped and not kept for later.
    advance(220);
    EXPECT_EQ(delegate->told, (QList<LeftMenuItem>{LeftMenuItemApplications, LeftMenuItemRemains}));
    // The highlight sits on the row it slid to.
    const QRectF row = menu->menuTableView()->rectOfRow(3);
    // The row is in table coordinates and the highlight is compared in those of the menu's view,
    // so the row's middle is mapped first. The tolerance of 2 leaves room for rounding.
    const int rowMiddle = menu->menuTableView()->mapTo(menu->view(), row.center().toPoint()).y();
    EXPECT_NEAR(menu->selectionLayer()->geometry().center().y(), rowMiddle, 2);

    clickRow(*menu, 4);
    EXPECT_EQ(menu->selectedItem(), LeftMenuItemUpdater);
    QTest::keyClick(menu->menuTableView(), Qt::Key_Up); // refused: still sliding
    advance(220);
    // From Updater in row 4 one Up leads to Remains in row 3. Had the earlier press counted too,
    // the selection would have ended on Extensions in row 2, so the last check also proves the
    // refusal.
    QTest::keyClick(menu->menuTableView(), Qt::Key_Up);
    advance(220);
    EXPECT_EQ(delegate->told.back(), LeftMenuItemRemains);
}

TEST_F(LeftMenuControllerTest, KeyTable)
{
    const auto menu = makeMenu(0);
    const auto left = std::make_shared<RecordingResponder>();
    const auto right = std::make_shared<RecordingResponder>();

    // Without neighbours Left, Right and Tab are used all the same.
    EXPECT_TRUE(press(*menu, Qt::Key_Left));
    EXPECT_TRUE(press(*menu, Qt::Key_Right));
    menu->setLeftNextResponder(left);
    menu->setRightNextResponder(right);
    EXPECT_TRUE(press(*menu, Qt::Key_Left));
    EXPECT_TRUE(press(*menu, Qt::Key_Right));
    EXPECT_TRUE(press(*menu, Qt::Key_Tab));
    // Only presses made after the neighbours were set are counted: one Left for the left side,
    // Right and Tab for the right side.
    EXPECT_EQ(left->made, 1);
    EXPECT_EQ(right->made, 2);

    // Up on the first entry jumps to the advertisement at once; the table loses its selection.
    delegate->told.clear();
    EXPECT_TRUE(press(*menu, Qt::Key_Up));
    EXPECT_EQ(menu->selectedItem(), LeftMenuItemAdvertisement);
    EXPECT_FALSE(menu->isSelectionMoving());
    EXPECT_EQ(delegate->told, QList<LeftMenuItem>{LeftMenuItemAdvertisement});
    // The advertisement is no table row, so its selection shows as -1 here and through the
    // banner's own flag.
    EXPECT_EQ(menu->menuTableView()->selectedRow(), -1);
    EXPECT_TRUE(menu->bannerVC()->isSelected());
    // On the advertisement, Up and Down are the table's.
    EXPECT_FALSE(press(*menu, Qt::Key_Up));
    EXPECT_FALSE(press(*menu, Qt::Key_Down));

    // Down on the last table entry slides to the advertisement.
    menu->selectMenuItem(LeftMenuItemUpdater);
    advance(220);
    EXPECT_FALSE(menu->bannerVC()->isSelected());
    // The handler passes Up on, and since no table receives it the selection stays on Updater,
    // which the Down press below needs as its start.
    EXPECT_FALSE(press(*menu, Qt::Key_Up));
    delegate->told.clear();
    EXPECT_TRUE(press(*menu, Qt::Key_Down));
    // Unlike Up from the first entry, which jumps, this move slides, so the report is checked only
    // after the wait.
    EXPECT_TRUE(menu->isSelectionMoving());
    advance(220);
    EXPECT_EQ(delegate->told, QList<LeftMenuItem>{LeftMenuItemAdvertisement});

    // Other entries leave Up and Down to the table.
    menu->selectMenuItem(LeftMenuItemExtensions);
    advance(220);
    EXPECT_FALSE(press(*menu, Qt::Key_Up));
    EXPECT_FALSE(press(*menu, Qt::Key_Down));
}

TEST_F(LeftMenuControllerTest, ProgrammaticSelection)
{
    const auto menu = makeMenu(0);
    // Drops the report of the initial selection, so the counts below start from zero.
    delegate->told.clear();
    // The entry already selected: nothing changes, nobody is told.
    menu->selectMenuItem(LeftMenuItemApplications);
    EXPECT_TRUE(delegate->told.isEmpty());

    // The advertisement twice: the second does not slide but tells again.
    menu->selectMenuItem(LeftMenuItemAdvertisement);
    EXPECT_EQ(delegate->told.size(), 1); // from 0 it jumps
    menu->selectMenuItem(LeftMenuItemAdvertisement);
    EXPECT_FALSE(menu->isSelectionMoving());
    // The advertisement is reported on each selection, whereas selecting the current table entry
    // again, as above, stays silent.
    EXPECT_EQ(delegate->told, (QList<LeftMenuItem>{LeftMenuItemAdvertisement, LeftMenuItemAdvertisement}));

    // Programmatic selection is not refused during a slide.
    menu->selectMenuItem(LeftMenuItemRemains);
    EXPECT_TRUE(menu->isSelectionMoving());
    // The second call takes over while the first slide is still running. Only the last report is
    // checked below, so whether Remains was reported as well is left open.
    menu->selectMenuItem(LeftMenuItemUpdater);
    EXPECT_EQ(menu->selectedItem(), LeftMenuItemUpdater);
    advance(220);
    EXPECT_EQ(delegate->told.back(), LeftMenuItemUpdater);
    EXPECT_FALSE(menu->isSelectionMoving());

    // Without a delegate the highlight still moves.
    menu->setDelegate({});
    menu->selectMenuItem(LeftMenuItemStartupPrograms);
    advance(220);
    EXPECT_EQ(menu->selectedItem(), LeftMenuItemStartupPrograms);
}

TEST_F(LeftMenuControllerTest, RowsAreFiveAndTwoLineTitlesAreTaller)
{
    const auto menu = makeMenu(0);
    EXPECT_EQ(menu->menuItems(),
              (QList<LeftMenuItem>{LeftMenuItemApplications, LeftMenuItemStartupPrograms, LeftMenuItemExtensions,
                                   LeftMenuItemRemains, LeftMenuItemUpdater}));
    EXPECT_EQ(menu->menuTableView()->numberOfRows(), 5);
    const double one = LeftMenuController::rowHeightForItem(LeftMenuItemApplications);
    const double two = LeftMenuController::rowHeightForItem(LeftMenuItemStartupPrograms);
    // A row is 64 points plus the height of its title. With a one-line title of 17 points, `one`
    // would be 81 and `two` would have to exceed 64 + 25.5 = 89.5. Bounds are used because the
    // exact text height depends on the font.
    EXPECT_GT(one, 64.0);
    EXPECT_LT(one, 64.0 + 30.0);
    EXPECT_GT(two - 64.0, 1.5 * (one - 64.0));
    EXPECT_DOUBLE_EQ(menu->menuTableView()->rectOfRow(1).height(), two);

    // Cells are found but never made by the lookup.
    ASSERT_NE(menu->menuCellView(0), nullptr);
    // Row 7 lies beyond the five rows, and the lookup answers with null instead of failing.
    EXPECT_EQ(menu->menuCellView(7), nullptr);
    EXPECT_EQ(menu->menuCellView(0)->menuItem(), LeftMenuItemApplications);
    EXPECT_TRUE(menu->menuCellView(0)->isSelected());
    EXPECT_EQ(menu->menuCellView(0)->shownIconName(), QStringLiteral("menu_icon_applications_active"));
    EXPECT_EQ(menu->menuCellView(2)->shownIconName(), QStringLiteral("menu_icon_extensions"));

    // Hovering shows the active look on an entry that is not selected; leaving restores it.
    LeftMenuCellView *extensions = menu->menuCellView(2);
    extensions->mouseEntered();
    EXPECT_EQ(extensions->shownIconName(), QStringLiteral("menu_icon_extensions_active"));
    extensions->mouseExited();
    EXPECT_EQ(extensions->shownIconName(), QStringLiteral("menu_icon_extensions"));
    // A selected entry keeps it after the pointer leaves.
    menu->menuCellView(0)->mouseEntered();
    menu->menuCellView(0)->mouseExited();
    EXPECT_EQ(menu->menuCellView(0)->shownIconName(), QStringLiteral("menu_icon_applications_active"));
}

TEST_F(LeftMenuControllerTest, Pictures)
{
    const auto menu = makeMenu(0);
    advance(50);
    // Taken at rest on the first entry, as the picture the next one is compared with.
    const QImage first(test::grabToArtefacts(menu->view(), QStringLiteral("left-menu-applications")));
    ASSERT_FALSE(first.isNull());
    menu->selectMenuItem(LeftMenuItemRemains);
    advance(220);
    const QImage remains(test::grabToArtefacts(menu->view(), QStringLiteral("left-menu-remains")));
    // Only a difference is required, with no stored picture to match, so changed fonts or colours
    // do not break the test. The advertisement's picture below is written out without a
    // comparison.
    EXPECT_NE(first, remains);
    menu->selectMenuItem(LeftMenuItemAdvertisement);
    advance(220);
    test::grabToArtefacts(menu->view(), QStringLiteral("left-menu-advertisement"));
}

TEST(MainWindowContentViewTest, BorderFollowsTheScreenScale)
{
    EXPECT_EQ(MainWindowContentView::borderWidthForScale(1.0), 1.0);
    EXPECT_EQ(MainWindowContentView::borderWidthForScale(2.0), 0.5);
    EXPECT_EQ(MainWindowContentView::borderWidthForScale(1.5), 0.5);
    MainWindowContentView view;
    view.resize(300, 200);
    test::grabToArtefacts(&view, QStringLiteral("main-window-content-view"));
}

} // namespace
} // namespace purgo
