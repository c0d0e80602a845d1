/*
 * Checks the window subclasses' style masks, key status and frame fitting, then the table helpers
 * and the tracking cell. The table tests share one fixture: a delegate with rows 30 points high,
 * shown through exactly 100 points of scroll area, so expected positions follow from the row
 * number times 30. The delegate is declared before the fixture in each test, because the table
 * refers to it. Crossing events are logged by a counting cell.
 */
#include "toolkit/ui-kit/views/KeyWindows.h"
#include "toolkit/ui-kit/views/TableExtensions.h"
#include "toolkit/cocoa/tests/CocoaTestSupport.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtGui/QCursor>
#include <QtGui/QKeyEvent>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QScrollArea>

using namespace purgo;
using namespace purgo::test;

TEST(KeyCapableWindows, StyleIsFixedWhateverTheCallerAsks)
{
    CustomCanBecomeKeyWindow titled(QRect(0, 0, 100, 100),
                                    WindowStyleMask::resizable | WindowStyleMask::closable | WindowStyleMask::titled);
    // Three styles were asked for, and only titled remains.
    EXPECT_EQ(titled.styleMask(), WindowStyleMask::titled);
    EXPECT_TRUE(titled.canBecomeKeyWindow());
    EXPECT_TRUE(titled.canBecomeMainWindow()) << "inherited: a titled window may";
    EXPECT_TRUE(titled.titlebarAppearsTransparent());
    EXPECT_EQ(titled.titleVisibility(), WindowTitleVisibility::hidden);

    CustomCanBecomeKeyWindowWithoutTitleBar bare(QRect(0, 0, 100, 100), WindowStyleMask::titled | WindowStyleMask::closable);
    // Titled and closable are both dropped.
    EXPECT_EQ(bare.styleMask(), WindowStyleMask::borderless);
    EXPECT_TRUE(bare.canBecomeKeyWindow());
    EXPECT_FALSE(bare.canBecomeMainWindow()) << "inherited: a borderless window may not";

    // The casts give both windows one common type for the loop, since the look is the same for
    // both.
    for (Window *w : {static_cast<Window *>(&titled), static_cast<Window *>(&bare)}) {
        EXPECT_TRUE(w->hasShadow());
        EXPECT_FALSE(w->isOpaque());
        EXPECT_EQ(w->backgroundColor().resolved().alpha(), 0);
        // Holds for the titled window too: its title bar is not drawn by the system frame.
        EXPECT_TRUE(w->windowFlags().testFlag(Qt::FramelessWindowHint));
    }
}

TEST(KeyCapableWindows, BorderlessWindowTakesKeyStatusAndKeys)
{
    CustomCanBecomeKeyWindowWithoutTitleBar window(QRect(100, 100, 200, 100));
    window.setFocusPolicy(Qt::StrongFocus);
    ASSERT_TRUE(showAndActivate(&window));
    EXPECT_TRUE(window.isKeyWindow());
    window.setFocus();
    // Sent to the native window handle, so the key takes the window system's route and not a
    // direct call on the widget.
    QTest::keyClick(window.windowHandle(), Qt::Key_A);
    EXPECT_TRUE(waitFor([&] { return window.hasFocus(); }));

    NSWindowKeyMainAcceptable acceptable(QRect(0, 0, 10, 10), WindowStyleMask::borderless);
    EXPECT_TRUE(acceptable.canBecomeKeyWindow());
    // Unlike the bare window above, this borderless one may also become main.
    EXPECT_TRUE(acceptable.canBecomeMainWindow());
}

TEST(DraggableWindows, BorderlessByDefaultAndFittedIntoTheScreen)
{
    DraggableWindow window(QRect(0, 0, 300, 1200), WindowStyleMask::titled | WindowStyleMask::closable);
    // The mask passed in is ignored; the separate custom mask, borderless by default, decides.
    EXPECT_EQ(window.styleMask(), WindowStyleMask::borderless);
    EXPECT_TRUE(window.isMovable());
    EXPECT_TRUE(window.isMovableByWindowBackground());
    EXPECT_TRUE(window.canBecomeKeyWindow());
    EXPECT_TRUE(window.canBecomeMainWindow());
    // The custom mask is read only during construction.
    window.setCustomStyleMask(WindowStyleMask::titled);
    EXPECT_EQ(window.styleMask(), WindowStyleMask::borderless) << "setting it later changes nothing";

    const ScreenInfo screen = screenWithScale(1); // visible frame (0, 25, 1440, 850)
    window.setInitialLocation(QPointF(30, 40));
    const QRect tall(100, -50, 300, 1200);
    // The height of 1200 is cut to the visible 850 and the top moves from -50 to 25; x and width
    // stay as they were.
    EXPECT_EQ(window.constrainFrameRect(tall, screen), QRect(100, 25, 300, 850));
    EXPECT_EQ(window.initialLocation(), QPointF(0, 0));

    // Set again because the call above zeroed it. This frame runs from 100 to 500, within 25 to
    // 875, so neither the frame nor the location changes.
    window.setInitialLocation(QPointF(30, 40));
    EXPECT_EQ(window.constrainFrameRect(QRect(100, 100, 300, 400), screen), QRect(100, 100, 300, 400));
    EXPECT_EQ(window.initialLocation(), QPointF(30, 40));

    window.setStyleMask(window.styleMask() | WindowStyleMask::fullScreen);
    EXPECT_TRUE(hasFullScreenMask(&window));
    // In full screen the same tall frame comes back untouched.
    EXPECT_EQ(window.constrainFrameRect(tall, screen), tall);
}

namespace {

class TitledDraggableWindow final : public DraggableWindow
{
public:
    // The fourth argument is the custom mask, which wins over the borderless mask passed second.
    TitledDraggableWindow() : DraggableWindow(QRect(0, 0, 50, 50), WindowStyleMask::borderless, nullptr, WindowStyleMask::titled) {}
};

// Rows of `count` cells; cell `i` of `withBox` rows holds a check box at x 20, width 16.
class RowsDelegate final : public TableViewDelegate
{
public:
    int count = 10;
    QList<int> withBox;
    // One height for all rows, so row r starts at r times this value.
    double height = 30;
    QList<int> groupRows;

    int numberOfRows(const TableView &) const override { return count; }
    QWidget *viewForCell(TableView &, int, int row) override
    {
        auto *cell = new TableCellView;
        // The name carries the row number, so tests can compare cells as strings.
        cell->setObjectName(QStringLiteral("cell %1").arg(row));
        if (withBox.contains(row)) {
            auto *box = new QCheckBox(cell);
            // 7 + 16 + 7 = 30, so the box sits in the middle of a row of default height.
            box->setGeometry(20, 7, 16, 16);
            box->setProperty("tag", CheckboxTag);
        }
        return cell;
    }
    double heightOfRow(const TableView &, int) const override { return height; }
    bool isGroupRow(const TableView &, int row) const override { return groupRows.contains(row); }
};

// A table of `delegate`'s rows in a scroll area showing 100 points of it.
struct TableInWindow
{
    QWidget window;
    QScrollArea *scroll = nullptr;
    TableView *table = nullptr;

    // A table passed in goes to the scroll area, which then owns it, so the caller must not delete
    // it.
    explicit TableInWindow(RowsDelegate &delegate, TableView *made = nullptr)
    {
        window.setGeometry(100, 100, 300, 200);
        scroll = new QScrollArea(&window);
        scroll->setGeometry(0, 0, 250, 100);
        // With no frame and no scroll bars the visible part is exactly 250 by 100, which the
        // expected numbers rely on.
        scroll->setFrameShape(QFrame::NoFrame);
        // Stretches a table with few rows to the full visible height, so a click below the last
        // row still lands on the table.
        scroll->setWidgetResizable(true);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        table = made ? made : new TableView;
        table->setDelegate(&delegate);
        scroll->setWidget(table);
        window.show();
        // Layout has to run before visible rows and rectangles mean anything.
        processEvents();
    }
};

// Logs crossings without calling the base class. The types are 8 for entered and 9 for exited.
class CountingCell final : public TableCellViewWithTracking
{
public:
    int entered = 0;
    int exited = 0;
    QList<int> types;
    void mouseEntered(const MouseCrossingEvent &event) override
    {
        ++entered;
        types.append(event.type);
    }
    void mouseExited(const MouseCrossingEvent &event) override
    {
        ++exited;
        types.append(event.type);
    }
};

} // namespace

TEST(DraggableWindows, SubclassChoosesTheStyleMask)
{
    TitledDraggableWindow window;
    EXPECT_EQ(window.styleMask(), WindowStyleMask::titled);
    EXPECT_EQ(window.customStyleMask(), WindowStyleMask::titled);
}

TEST(TableExtensions, CheckBoxRectangleSpansTheVisibleBoxesAndWidensBy50)
{
    RowsDelegate delegate;
    delegate.withBox = {0, 1, 2};
    TableInWindow fixture(delegate);
    const QRectF rect = checkboxesRect(*fixture.table);
    // The boxes start at 7, 37 and 67 and the last ends at 83, so the height is 76. The width is
    // 16 + 50 = 66.
    EXPECT_EQ(rect, QRectF(20, 7, 66, 30 * 2 + 16));

    RowsDelegate none;
    TableInWindow empty(none);
    // Without boxes the result stays empty: the extra 50 is not added.
    EXPECT_EQ(checkboxesRect(*empty.table), QRectF(0, 0, 0, 0));

    // A box outside the scroll area does not count.
    RowsDelegate partly;
    // Row 3 starts at 90, so its box covers 97 to 113 while the view ends at 100. A box that is
    // cut off is left out entirely.
    partly.withBox = {3};
    TableInWindow cut(partly);
    EXPECT_EQ(checkboxesRect(*cut.table), QRectF(0, 0, 0, 0));
}

TEST(TableExtensions, VisibleCellsAndTheWalkOverAllCells)
{
    RowsDelegate delegate;
    TableInWindow fixture(delegate);
    // 100 points show rows 0, 1, 2 fully and row 3 partly.
    QStringList names;
    // Row 3 covers 90 to 120 and is cut at 100, so this list leaves it out.
    for (QWidget *cell : visibleCellsArray(*fixture.table))
        names.append(cell->objectName());
    EXPECT_EQ(names, (QStringList{QStringLiteral("cell 0"), QStringLiteral("cell 1"), QStringLiteral("cell 2")}));

    QList<std::pair<QString, bool>> visited;
    iterateCells(*fixture.table, [&](QWidget *cell, bool fully, bool *stop) {
        visited.append({cell->objectName(), fully});
        // Setting the flag during the second call ends the walk before a third cell is visited.
        if (visited.size() == 2)
            *stop = true;
    });
    EXPECT_EQ(visited, (QList<std::pair<QString, bool>>{{QStringLiteral("cell 0"), true}, {QStringLiteral("cell 1"), true}}));

    visited.clear();
    iterateCells(*fixture.table, [&](QWidget *cell, bool fully, bool *) { visited.append({cell->objectName(), fully}); });
    ASSERT_EQ(visited.size(), 10) << "every row gets a cell";
    // The flag is false both for row 3, which is cut off, and for row 9, which is out of view; it
    // does not tell the two apart.
    EXPECT_FALSE(visited.at(3).second);
    EXPECT_FALSE(visited.at(9).second);
}

TEST(TableExtensions, ScrollingARowToTheTop)
{
    RowsDelegate delegate;
    delegate.count = 30;
    TableInWindow fixture(delegate);
    scrollToMakeRowVisibleAtTop(*fixture.table, 5);
    processEvents();
    // 5 rows of 30 make 150. The 30 rows are 900 high, so this lies well within the scroll range.
    EXPECT_EQ(fixture.table->visibleRect().top(), 150);

    // Below a floating group row the row's top is one group row lower.
    RowsDelegate grouped;
    grouped.count = 30;
    grouped.groupRows = {4};
    TableInWindow floating(grouped);
    floating.table->setFloatsGroupRows(true);
    // Called for its effect, with the result dropped. Row 4 starts at 120, below the part on show,
    // so its row view is asked for before scrolling.
    static_cast<void>(floating.table->rowViewAtRow(4, true));
    scrollToMakeRowVisibleAtTop(*floating.table, 9);
    processEvents();
    // Row 9 starts at 270; stopping 30 short leaves it directly under the floating group row
    // instead of behind it.
    EXPECT_EQ(floating.table->visibleRect().top(), 270 - 30);
}

TEST(TableExtensions, ClicksOutsideEveryRowKeepTheSelectionOnlyInTheNoEmptySelectionTable)
{
    for (bool keeps : {false, true}) {
        SCOPED_TRACE(keeps ? "TableviewNoEmptySelection" : "TableView");
        RowsDelegate delegate;
        delegate.count = 2;
        TableInWindow fixture(delegate, keeps ? new TableviewNoEmptySelection : new TableView);
        // y 35 falls in row 1, which covers 30 to 60.
        QTest::mouseClick(fixture.table, Qt::LeftButton, {}, QPoint(10, 35));
        EXPECT_EQ(fixture.table->selectedRow(), 1);
        // y 90 lies below both rows. The plain table clears its selection to -1, while the other
        // keeps row 1.
        QTest::mouseClick(fixture.table, Qt::LeftButton, {}, QPoint(10, 90));
        EXPECT_EQ(fixture.table->selectedRow(), keeps ? 1 : -1);
    }
}

TEST(TableExtensions, TrackingCellReportsItsHoverStateWithMadeUpEvents)
{
    QWidget window;
    window.setGeometry(100, 100, 200, 100);
    ASSERT_TRUE(showAndActivate(&window));

    // Made under the pointer: it enters at once when it lands in the window.
    QCursor::setPos(window.mapToGlobal(QPoint(10, 10)));
    auto *under = new CountingCell;
    // Geometry comes first, so the cell already lies under the pointer when it joins the window.
    under->setGeometry(0, 0, 100, 40);
    under->setParent(&window);
    // Changing the parent hides a widget, so it has to be shown explicitly.
    under->show();
    processEvents();
    EXPECT_EQ(under->entered, 1);
    EXPECT_EQ(under->types.last(), 8);
    EXPECT_EQ(under->trackingRect(), QRect(0, 0, 100, 40));

    // Leaving the window: one exit.
    const int exitsBefore = under->exited;
    // The exit is reported during this call, as no events are processed before the check.
    under->setParent(nullptr);
    EXPECT_EQ(under->exited, exitsBefore + 1);
    EXPECT_EQ(under->types.last(), 9);
    // Without a parent nothing else deletes the cell.
    delete under;

    // Reuse rebuilds the area and reports the state again.
    auto *cell = new CountingCell;
    // The pointer is still at (10, 10) and this cell starts at y 50, so its reports are exits.
    cell->setGeometry(0, 50, 100, 40);
    cell->setParent(&window);
    cell->show();
    // Counts both kinds together, so one more report of either kind would show.
    const int reports = cell->entered + cell->exited;
    cell->prepareForReuse();
    EXPECT_EQ(cell->entered + cell->exited, reports + 1);
    EXPECT_EQ(cell->types.last(), 9) << "the pointer is not over it";
    // The made-up event carries no modifier keys.
    EXPECT_EQ(cell->createEventWithType(8).modifierFlags, 0u);
}
