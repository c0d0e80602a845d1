// The block list's rows and the scrolled-row tracker: the visible row range, the rows reported
// when a live scroll moves them out of view, the new mark taken off by hovering, the row's
// progress while its action runs, and a reused row keeping its button.
#include "screens/helper/blocks/HelperCells.h"

#include "screens/helper/blocks/HelperControls.h"
#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/ui-kit/views/DrawnViews.h"
#include "screens/helper/blocks/tests/BlocksTestSupport.h"

#include "toolkit/cocoa/StyledText.h"
#include "toolkit/common-controls/TextField.h"
#include "platform/Clock.h"

#include <QtGui/QCursor>
#include <QtTest/QTest>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace purgo::helper::test {
namespace {

// The tests work on a bare table of rows, with no presenter or block around it: rows() sends keys
// through a FakeInfo into the list configurator, whose setItems() reloads the table with new
// cells, and scrollTo() moves the scroll bar and lets events run. The expected row numbers follow
// from rows 26 high in a view 104 high. RowsRecorder keeps what a ScrolledRowsTracker reports,
// while hovering and actions are tried on the cells themselves.
class RowsRecorder final : public QObject, public ScrolledRowsTrackerDelegate
{
public:
    void rowsDidScrollOut(const std::set<int> &rows) override { reports.push_back(rows); }
    // One entry for each report, not merged, so that a test can check the order of the reports and
    // which rows came together.
    std::vector<std::set<int>> reports;
};

class HelperCellsTest : public BlocksFixture
{
protected:
    void SetUp() override
    {
        BlocksFixture::SetUp();
        m_info = std::make_shared<FakeInfo>();
        m_list = std::make_shared<TrackedListConfigurator>();
        m_table = new QTableView(&m_window);
        // Both headers are hidden and the frame is off so that the viewport gets the full 104 and
        // exactly four rows fit.
        m_table->horizontalHeader()->hide();
        m_table->verticalHeader()->hide();
        m_table->horizontalHeader()->setStretchLastSection(true);
        // Makes the scroll bar count pixels. Counted in rows, scrollTo(52) would not mean two rows
        // and half a row could not be reached.
        m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        m_table->setFrameShape(QFrame::NoFrame);
        m_table->setGeometry(0, 0, 300, 104); // four rows of 26
        // Must come before the first setItems(), which reloads a table only if it has one.
        m_list->setTableView(m_table);
        m_window.resize(300, 104);
        m_window.show();
        settle();
    }
    void rows(int count)
    {
        QStringList keys;
        for (int i = 0; i < count; ++i)
            keys << QStringLiteral("item-%1").arg(i);
        m_info->setKeys(keys);
        m_list->setItems(m_info->trackedItems());
        settle();
    }
    // Needs an earlier rows() call, since the table gets its model at the first reload. A reload
    // gives the table new cell views, so a pointer from here must be fetched again after the next
    // rows().
    CellViewWithActionButton *cell(int row) const
    {
        return qobject_cast<CellViewWithActionButton *>(m_table->indexWidget(m_table->model()->index(row, 0)));
    }
    void scrollTo(int px)
    {
        m_table->verticalScrollBar()->setValue(px);
        settle();
    }

    QWidget m_window;
    QTableView *m_table = nullptr;
    std::shared_ptr<FakeInfo> m_info;
    std::shared_ptr<TrackedListConfigurator> m_list;
};

using Range = ScrolledRowsTracker::RowRange;

TEST_F(HelperCellsTest, TheVisibleRowRange)
{
    struct Row
    {
        const char *what;
        int rows;
        int scroll;
        Range expected;
    };
    // A row counts as visible when part of it is. Scrolled by 13, the view covers pixels 13 to
    // 116: row 0 is half in, and row 4, which begins at 104, shows its upper half. Scrolled by 52
    // it covers 52 to 155, exactly rows 2 to 5.
    const Row rows[] = {
        {"no rows", 0, 0, std::nullopt},
        {"more rows than fit", 10, 0, std::pair(0, 3)},
        {"scrolled by two rows", 10, 52, std::pair(2, 5)},
        {"scrolled by half a row", 10, 13, std::pair(0, 4)},
        {"the visible area ends below the last row", 2, 0, std::pair(0, 1)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // The local array hides the method of the same name, hence this->. The rows are set before
        // scrolling because their number limits how far the bar can go.
        this->rows(row.rows);
        scrollTo(row.scroll);
        EXPECT_EQ(ScrolledRowsTracker::visibleRowRange(m_table), row.expected);
    }
    EXPECT_EQ(ScrolledRowsTracker::visibleRowRange(nullptr), Range());
}

TEST_F(HelperCellsTest, ALiveScrollReportsTheRowsThatLeftTheView)
{
    rows(12);
    // Declared before the tracker and so destroyed after it: the tracker holds a plain pointer to
    // the recorder.
    RowsRecorder recorder;
    ScrolledRowsTracker tracker(m_table, &recorder);
    QScrollBar *bar = m_table->verticalScrollBar();

    // Down by two rows, then back up: the two that left at the top, then the two at the bottom.
    bar->setSliderDown(true);
    // The view goes from rows 0 to 3 to rows 2 to 5, so 0 and 1 leave; on the way back 4 and 5 do.
    scrollTo(52);
    scrollTo(0);
    bar->setSliderDown(false);
    ASSERT_EQ(recorder.reports.size(), 2u);
    EXPECT_EQ(recorder.reports[0], (std::set<int>{0, 1}));
    EXPECT_EQ(recorder.reports[1], (std::set<int>{4, 5}));

    // A jump of several rows reports every row that left, also rows never drawn.
    recorder.reports.clear();
    bar->setSliderDown(true);
    // From rows 0 to 3 the view jumps to rows 6 to 9. Rows 4 and 5 were passed over without being
    // shown and are still reported.
    scrollTo(26 * 6);
    bar->setSliderDown(false);
    ASSERT_EQ(recorder.reports.size(), 1u);
    EXPECT_EQ(recorder.reports[0], (std::set<int>{0, 1, 2, 3, 4, 5}));

    // A live scroll that does not move, and a scroll made outside a live scroll, report nothing.
    recorder.reports.clear();
    bar->setSliderDown(true);
    bar->setSliderDown(false);
    scrollTo(0);
    settle();
    EXPECT_TRUE(recorder.reports.empty());
}

TEST_F(HelperCellsTest, WheelStepsEndTheirLiveScrollAFifthOfASecondAfterTheLast)
{
    rows(12);
    RowsRecorder recorder;
    ScrolledRowsTracker tracker(m_table, &recorder);
    const QPoint at = m_table->viewport()->rect().center();
    for (int step = 0; step < 2; ++step) {
        // One notch down of a plain wheel. It carries no scroll phase, so no event says that the
        // scrolling ended; the tracker has to decide that by time.
        QWheelEvent wheel(at, m_table->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(m_table->viewport(), &wheel);
        settle();
    }
    ASSERT_GT(m_table->verticalScrollBar()->value(), 26) << "the wheel scrolled";
    EXPECT_FALSE(recorder.reports.empty());
    // Each wheel step can report on its own, so the rows are gathered from all the reports before
    // they are compared with those now above the view.
    std::set<int> left;
    for (const auto &report : recorder.reports)
        left.insert(report.begin(), report.end());
    const Range now = ScrolledRowsTracker::visibleRowRange(m_table);
    ASSERT_TRUE(now);
    for (int row = 0; row < now->first; ++row)
        EXPECT_TRUE(left.count(row)) << row;
    // After the end a scroll by the block reports nothing.
    m_clock->advance(ScrolledRowsTracker::wheelEndDelayMs);
    settle();
    const size_t reports = recorder.reports.size();
    scrollTo(0);
    EXPECT_EQ(recorder.reports.size(), reports);
}

TEST_F(HelperCellsTest, HoveringANewRowTakesItsMarkOff)
{
    rows(3);
    // Row 1 is marked as seen beforehand, so the loop hovers one new row and one that has no mark
    // to lose.
    m_info->state()->markSeen({m_info->trackedItems()[1]});
    settle();
    ASSERT_TRUE(cell(0)->item()->isNew());
    ASSERT_FALSE(cell(1)->item()->isNew());
    EXPECT_TRUE(cell(0)->newBadgeView()->isVisibleTo(cell(0)));
    m_window.activateWindow();
    settle();
    for (int row : {0, 1}) {
        QCursor::setPos(cell(row)->mapToGlobal(cell(row)->rect().center()));
        // Some platforms ignore setPos(). The hover state could not be checked there, so the test
        // is skipped instead of failing.
        if (QCursor::pos() != cell(row)->mapToGlobal(cell(row)->rect().center()))
            GTEST_SKIP() << "this platform does not move the pointer";
        cell(row)->mouseEntered();
        settle();
        EXPECT_TRUE(cell(row)->isHovered());
        EXPECT_FALSE(cell(row)->item()->isNew());
        EXPECT_FALSE(cell(row)->newBadgeView()->isVisibleTo(cell(row)));
        EXPECT_TRUE(cell(row)->actionButton()->isVisibleTo(cell(row)));
    }
    // Three labels, less the one removed beforehand and the one of row 0, leave the label of row
    // 2.
    EXPECT_EQ(m_info->state()->labelsCount(), 1) << "only the new row lost its mark";
}

TEST_F(HelperCellsTest, ARowShowsItsProgressOnlyWhenTheActionStarted)
{
    rows(2);
    CellViewWithActionButton *first = cell(0);
    // The listener's answer decides: with false the request still arrives and is counted, but the
    // row must stay idle.
    m_list->answer = false;
    first->actionButton()->performActionIfPossible();
    settle();
    EXPECT_EQ(m_list->requests, 1);
    EXPECT_FALSE(first->isProcessing());
    EXPECT_FALSE(first->progressIndicator()->animate());

    m_list->answer = true;
    first->actionButton()->performActionIfPossible();
    settle();
    EXPECT_TRUE(first->isProcessing());
    EXPECT_TRUE(first->progressIndicator()->animate());
    EXPECT_FALSE(first->actionButton()->isVisibleTo(first)) << "hidden while the action runs, hovered or not";
    grab(&m_window, QStringLiteral("rows-processing"));
}

TEST_F(HelperCellsTest, AReusedRowWithTheSameTitleKeepsItsButton)
{
    rows(1);
    CellViewWithActionButton *row = cell(0);
    // An image that differs from the null one the cell was made with, so that it shows whether the
    // button took the new content.
    QImage marker(8, 8, QImage::Format_ARGB32);
    marker.fill(Qt::red);
    row->configure(row->item(), {QImage(), QStringLiteral("x"), QStringLiteral("Go"), marker}, false);
    EXPECT_TRUE(row->actionButton()->imageView()->image().isNull()) << "same title: the button is left untouched";
    // The button's title is what counts: the name already changed in the call before without
    // touching the button. A new title brings the image with it.
    row->configure(row->item(), {QImage(), QStringLiteral("x"), QStringLiteral("Update"), marker}, false);
    EXPECT_EQ(row->actionButton()->imageView()->image(), marker);
    EXPECT_EQ(row->actionButton()->title(), QStringLiteral("Update"));
}

TEST_F(HelperCellsTest, TheRowButtonShowsItsWholeTitle)
{
    // The row's titles and generated longer ones: the hovered button's title label is as wide
    // as the title, which stays left of the icon, and the name ends before the button.
    rows(1);
    CellViewWithActionButton *row = cell(0);
    // The fixed seed yields the same titles on each run, so a failure can be repeated.
    std::mt19937 random(6);
    QStringList titles{QStringLiteral("Uninstall"), QStringLiteral("Update")};
    for (int i = 0; i < 12; ++i) {
        QString title;
        // Lengths run from 4 to 17. The index below picks among the 31 characters of the literal
        // and never reaches its terminator.
        const int length = 4 + int(random() % 14);
        for (int c = 0; c < length; ++c)
            title.append(QChar(u"abcdefghijklmnopqrstuvwxyzUW_gy"[random() % 31]));
        titles << title;
    }
    for (const QString &title : titles) {
        SCOPED_TRACE(title.toStdString());
        row->configure(row->item(), {QImage(), QStringLiteral("Budget"), title, QImage()}, false);
        HelperActionButton *button = row->actionButton();
        // Appearance and layout are brought up to date by hand, because the loop runs no events
        // between setting a title and measuring it.
        button->updateAppearance();
        row->layoutView();
        TQTextField *label = button->titleLabel();
        StyledTextLayout natural(label->attributedStringValue());
        natural.layout(0);
        // The natural width is rounded up and one pixel is allowed for rounding: a title 50.2 wide
        // counts as 51, and a label of 50 still passes.
        EXPECT_GE(label->width() + 1, int(std::ceil(natural.size().width()))) << "the title is cut";
        EXPECT_LE(label->geometry().right(), button->imageView()->x());
        // A long title must not push the button out over the left edge of the row.
        EXPECT_GE(button->x(), 0);
    }
}

} // namespace
} // namespace purgo::helper::test
