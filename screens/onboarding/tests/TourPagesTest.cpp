// The tour's own pages over a window of stand-in controls: each box over its control (and left
// where its form put it without one), the texts and their line spacings, the select page's box
// kept 5 points inside the edges, the summary page's fake and real modes, and the drag-and-drop
// page.
#include "screens/onboarding/TourPages.h"
#include "screens/onboarding/tests/OnboardingTestSupport.h"

#include "screens/main-window-controls/FrameSettableOverlayView.h"
#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"

#include <QtWidgets/QScrollArea>

#include <gtest/gtest.h>

namespace purgo {
namespace {

/// A 1152 × 712 window with stand-ins for the controls the pages point at (top-down frames).
struct Window
{
    QWidget window;
    QWidget *menuRow0 = new QWidget(&window);
    QWidget *menuRow3 = new QWidget(&window);
    QWidget *list = new QWidget(&window);
    QScrollArea *scroll = new QScrollArea(list);
    QWidget *table = new QWidget;
    QWidget *sort = new QWidget(list);
    QWidget *search = new QWidget(list);
    QWidget *results = new QWidget(&window);

    Window()
    {
        window.resize(1152, 712);
        window.setStyleSheet(QStringLiteral("background: #F4F6FA;"));
        menuRow0->setGeometry(18, 20, 96, 77);
        menuRow3->setGeometry(18, 290, 96, 70);
        list->setGeometry(121, 52, 400, 596);
        sort->setGeometry(19, 14, 40, 26);
        search->setGeometry(119, 14, 30, 26);
        scroll->setGeometry(18, 56, 370, 540);
        table->resize(360, 900);
        scroll->setWidget(table);
        results->setGeometry(600, 100, 400, 300);
        window.show();
        test::spin();
    }
    /// `view`'s frame in the window's bottom-up coordinates.
    [[nodiscard]] QRectF frameOf(const QWidget *view) const { return bottomUpBoundsOf(view, &window); }
};

class TourPagesTest : public ::testing::Test
{
protected:
    void SetUp() override { platform::Bundle::setMainBundlePath(QStringLiteral(PURGO_BUNDLE_DIR)); }
    void TearDown() override
    {
        test::spin(10);
        platform::Bundle::setMainBundlePath(QString());
    }

    static double lineSpacingOf(const TQTextField *label)
    {
        const auto style = paragraphStyleAt(label->attributedStringValue(), 0);
        return style ? style->lineSpacing : -1;
    }

    Window w;
};

TEST_F(TourPagesTest, MenuRowPagesLayTheirBoxOverTheRowOrLeaveItWithoutOne)
{
    ApplicationsTabOverlayVC applications;
    ASSERT_TRUE(applications.isLoaded());
    const QRect formPlace = applications.applicationsTabAreaView()->geometry();
    applications.showOverlayOnView(&w.window, false);
    EXPECT_EQ(applications.applicationsTabAreaView()->geometry(), formPlace) << "no row: where the form put it";
    applications.removeOverlayViewFromSuperview();

    applications.setTabHeaderView(w.menuRow0);
    applications.setAppsListView(w.list);
    applications.showOverlayOnView(&w.window, false);
    EXPECT_EQ(w.frameOf(applications.applicationsTabAreaView()), w.frameOf(w.menuRow0));
    EXPECT_EQ(applications.titleTextFiled()->stringValue(), QStringLiteral("Applications"));
    EXPECT_EQ(applications.descriptionTextField()->stringValue(),
              QStringLiteral("Preview your applications and hidden service files"));
    EXPECT_GT(applications.titleTextFiled()->x(), applications.applicationsTabAreaView()->geometry().right())
        << "the title sits right of the row";
    EXPECT_EQ(test::overlayAlphaAt(applications.overlayView(), w.menuRow0->geometry().center()), 0) << "the row is cut out";
    applications.removeOverlayViewFromSuperview();

    RemainsTabOverlayVC remains;
    remains.setTabHeaderView(w.menuRow3);
    remains.setAppsListView(w.list);
    remains.showOverlayOnView(&w.window, false);
    EXPECT_EQ(w.frameOf(remains.remainsTabAreaView()), w.frameOf(w.menuRow3));
    EXPECT_EQ(remains.titleTextField()->stringValue(), QStringLiteral("Remaining Files"));
    EXPECT_EQ(remains.description1TextField()->stringValue(), QStringLiteral("Preview and manage remaining files"));
    EXPECT_TRUE(remains.description2Label()->stringValue().endsWith(QStringLiteral("dragging them to the Trash.")));
    EXPECT_EQ(lineSpacingOf(remains.description2Label()), 10);

    // The row moves: the box follows on the next layout.
    w.menuRow3->move(18, 320);
    w.window.resize(1160, 712);
    test::spin();
    EXPECT_EQ(w.frameOf(remains.remainsTabAreaView()), w.frameOf(w.menuRow3));
    remains.removeOverlayViewFromSuperview();
}

TEST_F(TourPagesTest, TheListControlsPageKeepsTheSortButtonAndTheSearchFieldVisible)
{
    ShowApplicationsListControlsTabOverlayVC page;
    page.setSortButton(w.sort);
    page.setSearchFieldView(w.search);
    page.setAppsListView(w.list);
    page.showOverlayOnView(&w.window, false);
    EXPECT_EQ(w.frameOf(page.highlightAreaSort()), w.frameOf(w.sort));
    EXPECT_EQ(w.frameOf(page.highlightAreaSearch()), w.frameOf(w.search));
    EXPECT_EQ(page.sortApplicationsTextField()->stringValue(), QStringLiteral("Sort Applications"));
    EXPECT_EQ(page.searchApplicationsTextField()->stringValue(), QStringLiteral("Search Applications by Name"));
    EXPECT_GT(page.sortApplicationsTextField()->y(), page.highlightAreaSort()->geometry().bottom()) << "below the sort box";
    EXPECT_GT(page.searchApplicationsTextField()->x(), page.highlightAreaSearch()->geometry().right())
        << "right of the search box";
    page.removeOverlayViewFromSuperview();
}

TEST_F(TourPagesTest, TheSelectPageKeepsItsBoxFivePointsInsideTheEdges)
{
    SelectApplicationTabOverlayVC page;
    page.setAppsListView(w.list);
    page.showOverlayOnView(&w.window, false);
    EXPECT_TRUE(page.selectApplicationTextField()->stringValue().isEmpty()) << "without the table: nothing more";
    page.removeOverlayViewFromSuperview();

    page.setAppsListTable(w.table);
    page.showOverlayOnView(&w.window, false);
    EXPECT_EQ(w.frameOf(page.tableHighlightAreaView()), w.frameOf(w.scroll)) << "well inside: the scroll area itself";
    EXPECT_EQ(page.selectApplicationTextField()->stringValue(), QStringLiteral("Select an application to\npreview its service files"));
    EXPECT_EQ(lineSpacingOf(page.selectApplicationTextField()), 9);

    struct Row
    {
        const char *what;
        QRect scroll; // top-down, in the list
        QSize window;
        QRectF box;   // bottom-up, in the window
    };
    const Row rows[] = {
        {"over the whole window", {-121, -52, 1152, 712}, {1152, 712}, {5, 5, 1142, 702}},
        {"touching the bottom after a resize", {0, 100, 200, 700}, {1152, 600}, {121, 5, 200, 600 - 52 - 100 - 5}},
        {"past the left edge", {-200, 10, 300, 100}, {1152, 712}, {5, 712 - 52 - 110, 300 - 200 + 121 - 5, 100}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        w.scroll->setGeometry(row.scroll);
        w.window.resize(row.window);
        test::spin();
        page.resetOverlayKeyFrames();
        EXPECT_EQ(w.frameOf(page.tableHighlightAreaView()), row.box);
    }
    page.removeOverlayViewFromSuperview();
}

TEST_F(TourPagesTest, TheSummaryPageShowsItsPictureRightOfTheListOrCutsTheRealViewOut)
{
    PreviewSummaryScanResultsTabOverlayVC page;
    ASSERT_TRUE(page.isLoaded());
    EXPECT_EQ(page.previewSummaryTextField()->stringValue(),
              QStringLiteral("Preview the summary of\nApplications, Extensions, Remaining Files"));
    const auto summaryStyle = paragraphStyleAt(page.previewSummaryTextField()->attributedStringValue(), 0);
    ASSERT_TRUE(summaryStyle);
    EXPECT_EQ(summaryStyle->lineSpacing, 9);
    EXPECT_EQ(summaryStyle->alignment, TextAlignment::center);
    EXPECT_TRUE(page.scanResultsTextField()->stringValue().isEmpty());

    QWidget *realView = nullptr;
    page.showResultsViewGettingBlock = [&realView] { return realView; };
    page.setAppsListView(w.list);
    page.showOverlayOnView(&w.window, false);
    // Fake: from the list's right edge and bottom to the page's right edge, 76 points lower.
    const QRectF list = w.frameOf(w.list);
    const QRectF fake(list.x() + list.width(), list.y(), 1152 - (list.x() + list.width()), 712 - 76);
    EXPECT_EQ(w.frameOf(page.baseRectangleView()), fake);
    EXPECT_FALSE(page.baseRectangleView()->highlight);
    EXPECT_TRUE(page.internalScanResultsBg()->isVisibleTo(page.overlayView())) << "the picture shows";
    EXPECT_TRUE(page.arrowTrailingConstraintToTheFakeView()->isActive());
    EXPECT_TRUE(page.arrowToFakeViewVerticalConstraint()->isActive());
    EXPECT_FALSE(page.arrowtrailingConstraintToTheView()->isActive());
    EXPECT_FALSE(page.arrowConstraintToTheView()->isActive());
    EXPECT_EQ(page.arrowTrailingConstraintToTheFakeView()->constant(), -4);
    const QPoint inside = page.baseRectangleView()->geometry().center();
    EXPECT_GT(test::overlayAlphaAt(page.overlayView(), QPoint(inside.x(), page.baseRectangleView()->geometry().bottom() - 20)), 100)
        << "no cut-out in fake mode";
    test::saveArtefact(w.window.grab().toImage(), QStringLiteral("onboarding-summary-fake"));

    // Real: the details pane says its results view changed.
    realView = w.results;
    platform::NotificationCenter::defaultCenter().post(PreviewSummaryScanResultsTabOverlayVC::showResultsViewStateChangedNotification());
    test::spin();
    EXPECT_EQ(w.frameOf(page.baseRectangleView()), w.frameOf(w.results));
    EXPECT_TRUE(page.baseRectangleView()->highlight);
    EXPECT_FALSE(page.internalScanResultsBg()->isVisibleTo(page.overlayView()));
    EXPECT_TRUE(page.arrowtrailingConstraintToTheView()->isActive());
    EXPECT_TRUE(page.arrowConstraintToTheView()->isActive());
    EXPECT_FALSE(page.arrowTrailingConstraintToTheFakeView()->isActive());
    EXPECT_FALSE(page.arrowToFakeViewVerticalConstraint()->isActive());
    EXPECT_EQ(page.arrowtrailingConstraintToTheView()->constant(), 10);
    EXPECT_EQ(page.arrowConstraintToTheView()->constant(), -30);
    EXPECT_EQ(test::overlayAlphaAt(page.overlayView(), w.results->geometry().center()), 0) << "the real view is cut out";
    page.removeOverlayViewFromSuperview();

    // Neither a results view nor a list: only the arrow goes to fake mode.
    PreviewSummaryScanResultsTabOverlayVC alone;
    const QRect formPlace = alone.baseRectangleView()->geometry();
    alone.showOverlayOnView(&w.window, false);
    EXPECT_EQ(alone.baseRectangleView()->geometry(), formPlace);
    EXPECT_FALSE(alone.baseRectangleView()->highlight);
    alone.removeOverlayViewFromSuperview();
}

TEST_F(TourPagesTest, TheDragAndDropPageNamesTheProgramAndShowsNoShortcutHint)
{
    DragAndDropToUninstallOverlayVC page;
    ASSERT_TRUE(page.isLoaded());
    page.showOverlayOnView(&w.window, false);
    EXPECT_EQ(page.descriptionLabel()->stringValue(),
              QStringLiteral("Drag and Drop unneeded application from Finder to preview and uninstall it.\n"
                             "Also, you can drag applications to the Purgo’s icon in the Dock."));
    EXPECT_EQ(page.dashedBorderedView()->borderColor, QColor(0xF4, 0xF5, 0xFA));
    EXPECT_FALSE(page.overlayView()->shortcutTextField()->isVisibleTo(page.overlayView()));
    const QRect dashed = page.dashedBorderedView()->geometry();
    EXPECT_LE((dashed.center() - QRect(0, 0, 1152, 712).center()).manhattanLength(), 2) << "in the middle of the window";
    EXPECT_TRUE(dashed.contains(page.descriptionLabel()->geometry())) << "around its caption";
    page.removeOverlayViewFromSuperview();
}

} // namespace
} // namespace purgo
