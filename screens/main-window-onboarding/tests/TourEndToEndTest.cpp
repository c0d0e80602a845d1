// The how-to-use tour over the main window the program makes, on a scanned demo tree, opened the
// way a host would: eight pages in order with their references, the flag stored on every show
// (also when a sheet keeps the tour away), paging with Return, the arrows and the dots, Escape,
// showing again where the user left, Return closing the last page, and every cut-out on the live
// control it explains after the window was resized. Each page is grabbed.
#include "programs/purgo/wiring/tests/DemoTreeStart.h"

#include "screens/main-window-list/AppsListVC.h"
#include "screens/main-window-navigation/LeftMenuController.h"
#include "screens/main-window-onboarding/HowToUseAppOverlayVC.h"
#include "screens/main-window-onboarding/OnboardingPages.h"
#include "screens/main-window/ApplicationsVC.h"
#include "screens/main-window/BottomBarVC.h"
#include "toolkit/ui-kit/controls/TrackingButtons.h"
#include "screens/main-window/WindowController.h"
#include "programs/purgo/wiring/AppsListWiring.h"
#include "programs/purgo/wiring/DetailsWiring.h"
#include "programs/purgo/wiring/EmptyViewWiring.h"
#include "programs/purgo/wiring/HistoryWiring.h"
#include "programs/purgo/wiring/MainWindowControlsWiring.h"
#include "programs/purgo/wiring/MainWindowWiring.h"
#include "programs/purgo/wiring/RightPaneWiring.h"
#include "programs/purgo/wiring/ShellUiWiring.h"
#include "programs/purgo/wiring/ShellWiring.h"
#include "engine/apps-list/AppsList.h"
#include "engine/apps/protocols/DependenciesContainerProtocol.h"
#include "toolkit/cocoa/SheetHost.h"
#include "toolkit/cocoa/Sheets.h"
#include "screens/onboarding/TourPages.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractScrollArea>

#include <algorithm>
#include <array>

namespace purgo::test {
namespace {

// Each of the two long waits in SetUp gets this limit, 300000 ms, so a stuck scan fails the run
// after minutes and does not hang it.
constexpr qint64 kScanPatienceMs = 5 * 60 * 1000;

/// The demo tree, the program wired as `main` wires it (offline), and its window, scanned.
class TourTree final : public ::testing::Environment
{
public:
    // gtest runs this once, before the first test, and runs no test if an assertion here fails.
    // The tests therefore share one window and one scanned list, and each has to leave them as it
    // found them.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QString error;
        tree = startOnDemoTree(m_dir.filePath(QStringLiteral("demo-root")), demo::DemoOptions{QStringLiteral("demo"), 12, 400, 1}, &error);
        ASSERT_FALSE(tree.root.isEmpty()) << error.toStdString();
        wireOfflineScan();
        wireHistory();
        wireEmptyViews();
        wireDetails();
        wireRightPane();
        wireMainWindowControls();
        wireAppsList();
        wireShell({});
        wireShellUi();
        wireMainWindow();
        // Emptied after the wiring, so that nothing the wiring put there remains, and before the
        // window is made.
        AppsListHooks::shared().offerMoveToApplications = {};
        window = createMainWindow();
        window->window()->resize(1152, 712);
        window->showWindow();
        const auto manager = AppsListManager::sharedManager();
        // Both halves are needed: before the scan starts nothing is scanning either, and only the
        // count tells that moment from a finished scan.
        ASSERT_TRUE(spinUntil([&] { return manager->getList()->countOfApps() > 0 && !manager->isScanning(); }, kScanPatienceMs))
            << "the scan did not finish";
        // The list's controls settle once every size is known.
        ASSERT_TRUE(spinUntil([&] { return allSizesKnown(manager->getList()); }, kScanPatienceMs)) << "the sizes were not known";
        drainEvents();
    }
    // gtest owns this object and deletes it late, so the widgets are destroyed here, while the
    // application object they need still exists.
    void TearDown() override
    {
        window.reset();
        drainEvents();
    }

    demo::DemoTree tree;
    std::unique_ptr<main_window::WindowController> window;

private:
    // Removes the demo tree from disk when destroyed. As the last member it goes before the
    // others, so the window has to be closed by TearDown already.
    QTemporaryDir m_dir;
};

// Runs during static initialisation, before main starts the tests. gtest takes ownership, so this
// pointer is never deleted here.
TourTree *const g_tree = static_cast<TourTree *>(::testing::AddGlobalTestEnvironment(new TourTree));

std::shared_ptr<ApplicationsVC> screen()
{
    return g_tree->window->getApplicationsVC();
}

// Runs events for at least the given time, in passes of up to 5 ms. The condition is tested last,
// so even 0 gives one pass.
void spin(int ms)
{
    QElapsedTimer timer;
    timer.start();
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    while (timer.elapsed() < ms);
}

// Counts the tour's notices, so that a test can tell one close from two.
class RecordingDelegate final : public OverlayVCDelegate
{
public:
    void overlayVCWillBeShown(OverlayVC &) override { ++shown; }
    void overlayVCWasClosed(OverlayVC &) override { ++closed; }
    int shown = 0;
    int closed = 0;
};

/// The page whose view is on screen in the tour, or −1.
int shownPage(HowToUseAppOverlayVC &tour)
{
    // A page counts as shown when its view hangs directly under the tour's view; pages that are
    // switched away have another parent or none.
    const QList<OverlayVC *> pages = tour.subControllers();
    for (int i = 0; i < pages.size(); ++i) {
        if (pages[i]->view()->parentWidget() == tour.view())
            return i;
    }
    return -1;
}

void press(HowToUseAppOverlayVC &tour, Qt::Key key)
{
    // The key is sent straight to a widget, so the test also works when no widget has the focus or
    // the focus is outside the tour; the tour's own view then receives it.
    QWidget *target = QApplication::focusWidget();
    if (!target || !tour.view()->isAncestorOf(target))
        target = tour.view();
    QTest::keyClick(target, key);
}

/// A click on dot `index` of the strip.
void clickDot(HowToUseAppOverlayVC &tour, int index)
{
    DotsSwitcherControl *dots = tour.multitabView()->dotsSwitcher();
    // A failed assertion leaves only this helper, not the test that called it; the page check
    // after the click then reports the failure.
    ASSERT_TRUE(dots->dotsPathsRectsArray());
    const QRectF dot = dots->dotsPathsRectsArray()->at(index);
    // The dots' rectangles count y from the bottom and mouse positions count it from the top. In a
    // strip 20 high, a dot centred at y 6 is clicked at y 14.
    QTest::mouseClick(dots, Qt::LeftButton, {}, QPoint(int(dot.center().x()), int(dots->height() - dot.center().y())));
}

/// The holes a page's view cuts (bottom-up, as drawn): its highlighted boxes, grown and clamped.
QList<QRectF> holesOf(OverlayVC *page)
{
    QList<QRectF> holes;
    OverlayView *view = page->view();
    // Direct children in the order they were added, which is the order the expected holes have to
    // be listed in.
    for (QObject *child : view->children()) {
        const auto *box = qobject_cast<HightlightRectangleOverlayView *>(child);
        // Boxes that only mark an area, without the highlight flag, cut no hole and are passed
        // over.
        if (box && box->highlight)
            holes.append(OverlayView::holeRect(OverlayView::flipped(QRectF(box->geometry()), view->height()), view->size()));
    }
    return holes;
}

/// The hole a live control would get.
QRectF holeFor(QWidget *control, OverlayVC *page)
{
    // Uses the same growing and clamping as holesOf, so a difference between the two can only come
    // from the position or size of the box.
    return OverlayView::holeRect(bottomUpBoundsOf(control, page->view()), page->view()->size());
}

QAbstractScrollArea *scrollAreaOf(QWidget *table)
{
    // The search starts at the parent, because a table inside a scroll area sits in its viewport.
    // A null table gives null.
    for (QWidget *w = table ? table->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto *scroll = qobject_cast<QAbstractScrollArea *>(w))
            return scroll;
    }
    return nullptr;
}

TEST(TourEndToEndTest, EightPagesOverTheLiveWindowInOrder)
{
    // Holds because gtest runs the tests of a suite in the order they are defined, and this one
    // comes first; the sheet test leaves the flag set.
    ASSERT_FALSE(HowToUseAppOverlayVC::hasEverBeenShown()) << "a fresh account has never seen it";
    const auto applications = screen();
    HowToUseAppOverlayVC tour(applications);
    const QList<OverlayVC *> pages = tour.subControllers();
    ASSERT_EQ(pages.size(), 8);
    const LeftMenuController &menu = *applications->leftMenuController();
    AppsListVC &list = *applications->appsListVC();

    // A cast gives null when the page at that place has another type, so the one assertion after
    // the eight casts checks the order of all pages.
    auto *first = dynamic_cast<ApplicationsTabOverlayVC *>(pages[0]);
    auto *second = dynamic_cast<ExtensionsTabOverlayVC *>(pages[1]);
    auto *third = dynamic_cast<RemainsTabOverlayVC *>(pages[2]);
    auto *fourth = dynamic_cast<PreviewSummaryScanResultsTabOverlayVC *>(pages[3]);
    auto *fifth = dynamic_cast<ShowApplicationsListControlsTabOverlayVC *>(pages[4]);
    auto *sixth = dynamic_cast<SelectApplicationTabOverlayVC *>(pages[5]);
    auto *seventh = dynamic_cast<AppSearchResultTabOverlayVC *>(pages[6]);
    auto *eighth = dynamic_cast<DragAndDropToUninstallOverlayVC *>(pages[7]);
    ASSERT_TRUE(first && second && third && fourth && fifth && sixth && seventh && eighth) << "the pages in order";
    // Cells 0, 2 and 3 belong to the first three pages, and cell 1 has none. The loop below uses
    // the same numbers.
    ASSERT_TRUE(menu.menuCellView(0) && menu.menuCellView(2) && menu.menuCellView(3));
    EXPECT_EQ(first->tabHeaderView(), menu.menuCellView(0));
    EXPECT_EQ(second->tabHeaderView(), menu.menuCellView(2));
    EXPECT_EQ(third->tabHeaderView(), menu.menuCellView(3));
    // The page keeps its controller as an untyped pointer, so the screen is cast to the same type
    // for the comparison.
    EXPECT_EQ(fourth->controller(), std::static_pointer_cast<void>(applications));
    ASSERT_TRUE(fourth->showResultsViewGettingBlock);
    // The block is set but gives no view; in the loop below the page is then expected to show its
    // own internalScanResultsBg.
    EXPECT_EQ(fourth->showResultsViewGettingBlock(), nullptr);
    EXPECT_EQ(fifth->sortButton(), list.sortButtonForOverlay());
    EXPECT_EQ(fifth->searchFieldView(), list.searchBarForOverlay());
    EXPECT_EQ(sixth->appsListTable(), list.getAppsTableForOverlay());
    EXPECT_EQ(seventh->rightPanelView(), applications->getRightPanelForOverlay());
    EXPECT_EQ(seventh->removeButton(), applications->bottomBar()->getRemoveButtonForOverlay());
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(static_cast<PurgoBaseOverlayVC *>(pages[i])->appsListView(), list.view()) << "page " << i;
    EXPECT_EQ(eighth->appsListView(), nullptr) << "the last page has no list";

    RecordingDelegate delegate;
    tour.setDelegate(&delegate);
    tour.showOverlayOnView(applications->view());
    EXPECT_TRUE(HowToUseAppOverlayVC::hasEverBeenShown()) << "stored on the show";
    ASSERT_EQ(tour.view()->parentWidget(), applications->view());
    spinUntil([&] { return delegate.shown == 1; }, 2000);
    spin(700); // the fade-in

    // Every page, grabbed over the real window after a resize, each hole on its live control.
    QWidget *window = g_tree->window->window();
    // The index is the page's index; the names go into the failure traces and the picture files.
    const QStringList names = {QStringLiteral("applications"), QStringLiteral("extensions"), QStringLiteral("remains"),
                               QStringLiteral("summary"),      QStringLiteral("list-controls"), QStringLiteral("select-application"),
                               QStringLiteral("search-result"), QStringLiteral("drag-and-drop")};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(names[i].toStdString());
        clickDot(tour, i);
        // A resize lays the page out again: its holes follow the controls' new frames.
        window->resize(1240 + i % 2, 760);
        // The width alternates between 1240 and 1241, because Qt sends no resize event when the
        // size stays the same. The wait lets the controls and the page settle before their frames
        // are read.
        spin(60);
        ASSERT_EQ(shownPage(tour), i);
        OverlayVC *page = pages[i];
        ASSERT_EQ(page->view()->size(), applications->view()->size());
        // Stays empty for the pages that cut no hole, and the count check after the switch then
        // demands none.
        QList<QRectF> expected;
        switch (i) {
        case 0:
        case 1:
        case 2:
            // Maps the page to its menu cell: page 0 to cell 0, page 1 to cell 2, page 2 to cell
            // 3.
            expected = {holeFor(menu.menuCellView(std::array{0, 2, 3}[size_t(i)]), page)};
            break;
        case 3: {
            // The rectangle takes all the room right of the list, from the list's bottom edge
            // upwards, less 76 of the page's height. On a page 760 high it is 684 high.
            const QRectF listFrame = bottomUpBoundsOf(list.view(), page->view());
            const double right = listFrame.x() + listFrame.width();
            EXPECT_EQ(bottomUpBoundsOf(fourth->baseRectangleView(), page->view()),
                      QRectF(right, listFrame.y(), page->view()->width() - right, page->view()->height() - 76));
            EXPECT_TRUE(fourth->internalScanResultsBg()->isVisibleTo(page->view()));
            break;
        }
        case 4:
            expected = {holeFor(list.sortButtonForOverlay(), page), holeFor(list.searchBarForOverlay(), page)};
            break;
        case 5: {
            // The table is the scrolled content and can be far taller than its visible part, so
            // the hole is measured on the scroll area. The rectangle goes through safeRectWithRect
            // first and is then grown like the others.
            QAbstractScrollArea *scroll = scrollAreaOf(list.getAppsTableForOverlay());
            ASSERT_TRUE(scroll);
            const QRectF safe = OverlayView::safeRectWithRect(bottomUpBoundsOf(scroll, page->view()),
                                                              QSizeF(page->view()->size()), 5);
            expected = {OverlayView::holeRect(safe, page->view()->size())};
            break;
        }
        case 6:
            expected = {holeFor(applications->bottomBar()->getRemoveButtonForOverlay(), page)};
            // The panel's box has to follow the panel, but it is not among the expected holes:
            // only the button is cut out on this page.
            EXPECT_EQ(bottomUpBoundsOf(seventh->rightPanelArea(), page->view()),
                      bottomUpBoundsOf(applications->getRightPanelForOverlay(), page->view()));
            break;
        default:
            break;
        }
        const QList<QRectF> holes = holesOf(page);
        // Equal counts are asserted first, so that the index into the expected list stays in
        // range.
        ASSERT_EQ(holes.size(), expected.size());
        for (int h = 0; h < holes.size(); ++h)
            EXPECT_EQ(holes[h], expected[h]) << "hole " << h;
        saveArtefact(window, QStringLiteral("tour-page-%1-%2").arg(i + 1).arg(names[i]));
    }

    // Paging: back to the first page, then the keys and a dot.
    clickDot(tour, 0);
    // Return, Right and Space go forward and Left goes back, so the pages run 0, 1, 2, 1, 2. Each
    // is checked without running events, as the switch happens within the key press.
    press(tour, Qt::Key_Return);
    EXPECT_EQ(shownPage(tour), 1);
    press(tour, Qt::Key_Right);
    EXPECT_EQ(shownPage(tour), 2);
    press(tour, Qt::Key_Left);
    EXPECT_EQ(shownPage(tour), 1);
    press(tour, Qt::Key_Space);
    EXPECT_EQ(shownPage(tour), 2);
    clickDot(tour, 5);
    EXPECT_EQ(shownPage(tour), 5);
    // Closing only detaches the view; the tour object stays usable and is shown again below.
    press(tour, Qt::Key_Escape);
    EXPECT_EQ(tour.view()->parentWidget(), nullptr) << "Escape closes the tour";
    EXPECT_EQ(delegate.closed, 1);

    // Shown again, it starts where it was left; Return on the last page closes it.
    HowToUseAppOverlayVC::setHasEverBeenShown(false);
    // The flag was cleared just before, so finding it set can only be the work of this second
    // show.
    tour.showOverlayOnView(applications->view());
    EXPECT_TRUE(HowToUseAppOverlayVC::hasEverBeenShown()) << "stored on every show";
    EXPECT_EQ(shownPage(tour), 5);
    // From page 5 two presses reach page 7, the last; the third has no page to go to and closes
    // the tour.
    press(tour, Qt::Key_Return);
    press(tour, Qt::Key_Return);
    EXPECT_EQ(shownPage(tour), 7);
    press(tour, Qt::Key_Return);
    EXPECT_EQ(tour.view()->parentWidget(), nullptr);
    EXPECT_EQ(delegate.closed, 2);
    // The delegate is declared after the tour and so is destroyed before it; without this the tour
    // would keep a dangling pointer while it is torn down.
    tour.setDelegate(nullptr);
    // The window is shared, so it gets back the size SetUp gave it.
    window->resize(1152, 712);
    spin(50);
}

TEST(TourEndToEndTest, ASheetKeepsTheTourAwayButTheFlagIsStored)
{
    HowToUseAppOverlayVC::setHasEverBeenShown(false);
    const auto applications = screen();
    QWidget *window = g_tree->window->window();
    QWidget sheet;
    sheet.resize(300, 120);
    tq_beginSheet(window, &sheet);
    spin(20);
    // Without this check the test could pass for the wrong reason, with no sheet on the window at
    // all.
    ASSERT_TRUE(tq_hasAnySheet(window));
    HowToUseAppOverlayVC tour(applications);
    tour.showOverlayOnView(applications->view());
    EXPECT_EQ(tour.view()->parentWidget(), nullptr) << "not shown over a sheet";
    EXPECT_TRUE(HowToUseAppOverlayVC::hasEverBeenShown());
    // The sheet lives on the stack and the window is shared, so the sheet is ended before it is
    // destroyed and before the next test starts.
    tq_endSheet(&sheet);
    spin(20);
}

TEST(TourEndToEndTest, TheScreensOwnEntriesShowNoTour)
{
    // Cleared so that the calls meant for a tour never shown have no stored flag to hold them
    // back.
    HowToUseAppOverlayVC::setHasEverBeenShown(false);
    const auto applications = screen();
    applications->showHowToUseAppOverlay();
    applications->showHowToUseAppOverlayIfItHasNeverBeenShownWithDelay(false, false);
    applications->showHowToUseAppOverlayIfItHasNeverBeenShownWithDelay(true, true);
    // Gives a show that was put off to the event loop the chance to appear before the search for
    // overlays.
    spin(20);
    EXPECT_TRUE(applications->view()->findChildren<OverlayView *>().isEmpty()) << "no overlay over the screen";
    EXPECT_FALSE(HowToUseAppOverlayVC::hasEverBeenShown());
}

} // namespace
} // namespace purgo::test
