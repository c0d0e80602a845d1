// The information table: rows and their heights, no view outside the rows, reloading on a new
// list, a long value cut in the middle with the whole text as tool tip, titles sharing one width,
// and wheel events handed to the view around the scroll view.
#include "screens/details-info/InformationTable.h"

#include "toolkit/cocoa/tests/CocoaTestSupport.h"
#include "toolkit/common-controls/TextField.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

namespace purgo {
namespace {

using namespace test;

TEST(InformationTableTest, RowsHeightsAndOutOfRangeRows)
{
    // The list starts empty, and the count is asked both of the data side and of the view, so an
    // agreement of two zeros shows the view took its count from the table object.
    InformationTable table;
    // Called for what it sets up: tableView is checked right after it, while the returned widget
    // is not needed here.
    static_cast<void>(table.view());
    ASSERT_TRUE(table.tableView);
    TableView &view = *table.tableView;
    EXPECT_EQ(table.numberOfRows(view), 0);
    EXPECT_EQ(view.numberOfRows(), 0);

    table.setDatas({{QStringLiteral("Version"), QStringLiteral("2.1")}, {QStringLiteral("Modified"), QStringLiteral("01/02/26")}});
    EXPECT_EQ(view.numberOfRows(), 2);
    EXPECT_DOUBLE_EQ(table.heightOfRow(view, 1), 26);
    // Row 1 starts where row 0 ends. With rows 26 high, a top of 26 leaves no room for a gap
    // between them.
    EXPECT_EQ(view.rectOfRow(1).top(), 26);
    // The list holds rows 0 and 1, so -1 and 2 are the nearest indexes outside it on either side.
    EXPECT_FALSE(table.viewForCell(view, 0, -1));
    EXPECT_FALSE(table.viewForCell(view, 0, 2));
    // The arguments are column 0, then row 1, which is the second entry of the list.
    auto *cell = qobject_cast<InformationTableCellView *>(view.viewAtColumn(0, 1, true));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->titleLabel->attributedStringValue().string, QStringLiteral("Modified"));
    EXPECT_EQ(cell->dataLabel->attributedStringValue().string, QStringLiteral("01/02/26"));
    EXPECT_FALSE(table.shouldSelectRow(view, 0));

    table.setDatas({{QStringLiteral("A"), QStringLiteral("1")}, {QStringLiteral("B"), QStringLiteral("2")},
                    {QStringLiteral("C"), QStringLiteral("3 <b>not bold</b>")}});
    EXPECT_EQ(view.numberOfRows(), 3) << "a list of another length reloads every row";
    // Row 2 did not exist in the earlier list, so this cell can come only from the new one.
    auto *third = qobject_cast<InformationTableCellView *>(view.viewAtColumn(0, 2, true));
    ASSERT_TRUE(third);
    EXPECT_EQ(third->dataLabel->attributedStringValue().string, QStringLiteral("3 <b>not bold</b>")) << "values are not markup";
}

TEST(InformationTableTest, ALongValueIsCutInTheMiddle)
{
    InformationTableCellView cell;
    // The width is fixed before configure so that the path meets a known, narrow cell that it
    // cannot fit.
    cell.resize(300, 26);
    const QString path = QStringLiteral("/Applications/Utilities/Some Very Long Folder Name/Another Long Folder/Example.app");
    cell.configure(QStringLiteral("Location"), path);
    const QString shown = cell.dataLabel->attributedStringValue().string;
    EXPECT_NE(shown, path);
    // U+2026 is the ellipsis character. Together with the kept start and end below, it shows that
    // the cut lies in the middle.
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    EXPECT_TRUE(shown.startsWith(QStringLiteral("/App")));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("app")));
    EXPECT_EQ(cell.dataLabel->toolTip(), path);

    // The same cell is filled again, so the tool tip of the long value has to be cleared and not
    // merely left unset.
    cell.configure(QStringLiteral("Version"), QStringLiteral("2.1"));
    EXPECT_EQ(cell.dataLabel->attributedStringValue().string, QStringLiteral("2.1"));
    EXPECT_TRUE(cell.dataLabel->toolTip().isEmpty());
}

TEST(InformationTableTest, CellsSharingAControllerAlignOnTheWidestTitle)
{
    auto widths = std::make_shared<EqualWidthController>();
    InformationTableCellView narrow, wide;
    narrow.resize(400, 26);
    wide.resize(400, 26);
    narrow.setWidthController(widths);
    wide.setWidthController(widths);
    narrow.configure(QStringLiteral("Size"), QStringLiteral("1 MB"));
    // Read before the second cell has a title, so it is the width that "Size" needs alone.
    const double first = narrow.widthConstraint();
    wide.configure(QStringLiteral("A much longer title here"), QStringLiteral("x"));
    EXPECT_GT(wide.widthConstraint(), first);
    EXPECT_DOUBLE_EQ(narrow.widthConstraint(), wide.widthConstraint()) << "the earlier cell follows the wider title";
    {
        // This cell joins the controller and is destroyed at the end of the block, while the
        // controller lives on and must cope with the loss.
        InformationTableCellView gone;
        gone.setWidthController(widths);
    }
    widths->setMaxWidth(200); // a released cell is no longer told
    EXPECT_DOUBLE_EQ(narrow.widthConstraint(), 200);
    narrow.setWidthController(nullptr);
    widths->setMaxWidth(220);
    EXPECT_DOUBLE_EQ(narrow.widthConstraint(), 200) << "a cell that left its controller is not told";
}

TEST(InformationTableTest, WheelEventsScrollTheViewAround)
{
    QScrollArea outer;
    // Has no parent yet; setWidget below hands it to the scroll area, which then deletes it.
    auto *page = new QWidget;
    page->setMinimumSize(300, 2000);
    auto *column = new QVBoxLayout(page);
    InformationTable table;
    // Four rows of 26 need 104, twice the height of 52 given to the view below, so the inner view
    // has something it could scroll.
    table.setDatas({{QStringLiteral("A"), QStringLiteral("1")}, {QStringLiteral("B"), QStringLiteral("2")},
                    {QStringLiteral("C"), QStringLiteral("3")}, {QStringLiteral("D"), QStringLiteral("4")}});
    column->addWidget(table.view());
    table.view()->setFixedHeight(52); // shorter than its rows: it could scroll by itself
    column->addStretch();
    outer.setWidget(page);
    outer.resize(320, 300);
    outer.show();
    // Lets the layout run first, because the outer scroll bar has no range until the page has its
    // size.
    processEvents();
    auto *inner = qobject_cast<ScrollDisabledScrollView *>(table.view());
    ASSERT_TRUE(inner);
    const QPointF local(10, 10);
    // An angle of -240 is two notches of an ordinary wheel, turned so that the content scrolls
    // down.
    QWheelEvent wheel(local, inner->viewport()->mapToGlobal(local), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // Sent to the viewport, since that is the widget under the pointer in a Qt scroll area.
    QApplication::sendEvent(inner->viewport(), &wheel);
    processEvents();
    EXPECT_EQ(inner->verticalScrollBar()->value(), 0);
    EXPECT_GT(outer.verticalScrollBar()->value(), 0);
}

} // namespace
} // namespace purgo
