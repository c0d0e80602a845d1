/*
 * Tests place hover-aware cells, rows and tables in real windows and move the pointer, the scroll
 * position and the key window under them. Hover is recomputed when a tracking area is rebuilt or
 * reports an event, and it depends on the visible part of the view and on its window being key.
 * Other tests cover tables: wheel events, the row and column under a mouse event, and cells made
 * from registered forms. Pointer, scroll and paint effects arrive through the event loop, so
 * processEvents precedes the checks that depend on them.
 */
#include "toolkit/cocoa/HoverableViews.h"
#include "toolkit/cocoa/Nib.h"
#include "toolkit/cocoa/ViewExtensions.h"
#include "toolkit/cocoa/tests/CocoaTestSupport.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtGui/QCursor>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

using namespace purgo;
using namespace purgo::test;

namespace {

/// A cell that counts its hook calls.
class CountingCell final : public TableCellViewWithTrackingArea
{
public:
    using TableCellViewWithTrackingArea::TableCellViewWithTrackingArea;
    // Holds one entry per hook call, so both the values and the number of calls can be checked.
    QList<bool> changes;

protected:
    void hoveredStateDidChange(bool hovered) override { changes << hovered; }
};

/// A scroll area 200 × 100 at (0, 100) of a key window, its content 180 × 400.
struct ScrollScene
{
    ScrollScene()
    {
        window.setGeometry(100, 100, 300, 300);
        scroll = new QScrollArea(&window);
        scroll->setGeometry(0, 100, 200, 100);
        content = new QWidget;
        content->resize(180, 400);
        // The scroll area takes ownership of the content, and the window owns the scroll area, so
        // nothing is deleted by hand.
        scroll->setWidget(content);
        // Inside the window but outside the scroll area, which ends at (200, 200): no cell starts
        // out hovered.
        QCursor::setPos(window.mapToGlobal(QPoint(280, 280)));
    }
    // Kept out of the constructor so that a test can add its views before the window appears.
    bool show() { return showAndActivate(&window); }

    QWidget window;
    QScrollArea *scroll = nullptr;
    QWidget *content = nullptr;
};

class TwoCells final : public TableViewDelegate
{
public:
    [[nodiscard]] int numberOfRows(const TableView &) const override { return 2; }
    [[nodiscard]] QWidget *viewForCell(TableView &, int, int) override { return new QWidget; }
};

} // namespace

// Q_OBJECT gives the type a meta-object of its own. Without it staticMetaObject would be that of
// TableCellView, and both cell types would share one identifier.
class NibCellA final : public TableCellView
{
    Q_OBJECT
public:
    using TableCellView::TableCellView;
};

class NibCellB final : public TableCellView
{
    Q_OBJECT
public:
    using TableCellView::TableCellView;
};

TEST(HoverableViews, CellsAndRowsFollowAScrollUnderAStillPointer)
{
    ScrollScene scene;
    auto *cell = new HoverableCellView(scene.content);
    cell->setGeometry(0, 0, 150, 40);
    auto *row = new HoverableTableRowView(scene.content);
    // After scrolling by 40 the row spans 90 to 130 in a view 100 high, so at most its top 10
    // points show.
    row->setGeometry(0, 130, 150, 40); // scrolled by 40, partly below the scroll area
    ASSERT_TRUE(scene.show());
    EXPECT_EQ(cell->hoverTrackingArea()->options(), 545u);

    QCursor::setPos(cell->mapToGlobal(QPoint(10, 10)));
    processEvents();
    EXPECT_TRUE(cell->isHovered());
    // The table scrolls 40 points; the pointer rests where the cell was and now is the row's top.
    scene.scroll->verticalScrollBar()->setValue(40);
    processEvents();
    EXPECT_FALSE(cell->isHovered()) << "the cell scrolled out from under the pointer";

    QCursor::setPos(row->mapToGlobal(QPoint(10, 30))); // inside the row, outside the scroll area
    // Row point y 30 is now at 120, below the scroll area. The area is updated by hand so that the
    // row judges its hover for this position.
    row->updateTrackingAreas();
    // The plain bounds test ignores clipping and says yes; the row's hover counts the visible part
    // and says no.
    EXPECT_TRUE(isMouseOverViewBounds(row));
    EXPECT_FALSE(row->isHovered());
}

TEST(HoverableViews, EveryAssignmentAsksForARedraw)
{
    class Counting final : public HoverableCellView
    {
    public:
        int draws = 0;
        void drawRect(QPainter &, const QRectF &) override { ++draws; }
    };
    Counting cell;
    cell.resize(20, 20);
    cell.show();
    // Flushes the first paint on showing, which would otherwise be counted with the first
    // assignment.
    processEvents();
    // The first two values bring no change of state, and a redraw is still expected for each.
    for (const bool value : {false, false, true}) {
        cell.draws = 0;
        cell.setIsHovered(value);
        processEvents();
        EXPECT_EQ(cell.draws, 1);
    }
}

TEST(TableCellViewWithTrackingArea, SwitchesRebuildTheAreaAndTheHookSeesChangesOnly)
{
    QWidget window;
    window.setGeometry(100, 100, 200, 100);
    auto *cell = new CountingCell(&window);
    cell->setGeometry(10, 10, 100, 30);
    QCursor::setPos(window.mapToGlobal(QPoint(180, 80)));
    ASSERT_TRUE(showAndActivate(&window));
    // The area is there without a call to set it up; being shown in a window was enough.
    ASSERT_NE(cell->installedTrackingArea(), nullptr);
    EXPECT_EQ(cell->installedTrackingArea()->options(), 33u);
    EXPECT_EQ(cell->installedTrackingArea()->rect(), QRectF(0, 0, 100, 30));

    QCursor::setPos(cell->mapToGlobal(QPoint(5, 5)));
    processEvents();
    EXPECT_EQ(cell->changes, QList<bool>({true}));

    // Changing the switch replaces the area, so the new options have to be read from the installed
    // one. The pointer is inside all the while, and that must not call the hook again.
    cell->setTrackMouseMovedEvents(true);
    EXPECT_EQ(cell->installedTrackingArea()->options(), 35u);
    QCursor::setPos(cell->mapToGlobal(QPoint(6, 6)));
    QCursor::setPos(cell->mapToGlobal(QPoint(7, 7)));
    processEvents();
    EXPECT_EQ(cell->changes, QList<bool>({true})) << "moves recompute, the hook hears changes only";

    cell->setIsTrackingEnable(false);
    EXPECT_EQ(cell->installedTrackingArea(), nullptr);
    // The pointer leaves while nothing is tracking, so isHovered goes stale on purpose until the
    // area is back.
    QCursor::setPos(window.mapToGlobal(QPoint(180, 80)));
    processEvents();
    EXPECT_TRUE(cell->isHovered()) << "no area: no events, the state stays";
    // The new area compares the pointer with the cell at once, finds it outside and reports the
    // missed change to the hook.
    cell->setIsTrackingEnable(true);
    EXPECT_NE(cell->installedTrackingArea(), nullptr);
    EXPECT_EQ(cell->changes, QList<bool>({true, false})) << "the rebuild recomputed";
}

TEST(NotScrollableTableView, WheelEventsScrollNothingNotEvenAnOuterScrollArea)
{
    ScrollScene scene;
    auto *still = new NotScrollableTableView(scene.content);
    still->setGeometry(0, 0, 180, 200);
    auto *plain = new TableView(scene.content);
    plain->setGeometry(0, 200, 180, 200);
    ASSERT_TRUE(scene.show());
    // Qt hands a wheel event that a widget leaves unaccepted on to its parents, up to the scroll
    // area; an accepted one goes no further.
    struct Row
    {
        const char *name;
        TableView *table;
        bool passedOn;
    };
    const Row rows[] = {
        {"a table that does not scroll keeps the wheel", still, false},
        {"a plain table passes it on", plain, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from the top and then brings its own table into view, so the position
        // one row leaves behind does not affect the next.
        scene.scroll->verticalScrollBar()->setValue(0);
        scene.scroll->ensureWidgetVisible(row.table, 0, 0);
        const int before = scene.scroll->verticalScrollBar()->value();
        const QPointF at(10, 10);
        // An angle delta of -120 is one notch of a common wheel, turned down, which would move a
        // view that can scroll.
        QWheelEvent wheel(at, row.table->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(row.table, &wheel);
        // The scroll bar stays put in both rows, so the accepted flag is what tells the two tables
        // apart.
        EXPECT_EQ(wheel.isAccepted(), !row.passedOn);
        EXPECT_EQ(scene.scroll->verticalScrollBar()->value(), before) << "the table itself never scrolls";
    }
}

TEST(TableHelpers, RowAndColumnUnderTheMouse)
{
    QWidget window;
    TwoCells cells;
    auto *table = new TableView(&window);
    table->setNumberOfColumns(2);
    table->setDelegate(&cells);
    table->setGeometry(10, 20, 100, 200);
    struct Row
    {
        const char *name;
        // In window coordinates; the table sits at (10, 20). So (80, 50) is (70, 30) in the table:
        // the second of two columns in a width of 100, and the second row.
        QPointF inWindow;
        std::optional<int> row;
        std::optional<int> column;
    };
    const Row rows[] = {
        {"first row, first column", {15, 25}, 0, 0},
        {"second row, second column", {80, 50}, 1, 1},
        {"below the last row", {15, 100}, std::nullopt, 0},
        {"left of the table", {5, 25}, std::nullopt, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Event event;
        event.type = EventType::leftMouseDown;
        event.locationInWindow = row.inWindow;
        EXPECT_EQ(rowUnderMouse(*table, event), row.row);
        EXPECT_EQ(columnUnderMouse(*table, event), row.column);
    }
}

TEST(TableHelpers, CellTypesRegisterTheirFormsByBareName)
{
    EXPECT_EQ(cellIdentifier(NibCellA::staticMetaObject), QStringLiteral("NibCellA"));
    EXPECT_EQ(cellIdentifier(HoverableCellView::staticMetaObject), QStringLiteral("HoverableCellView"));
    // The form's loader gets its owner as a plain QObject, hands the view over through
    // setTopLevelView and reports by its result whether it could.
    NibRegistry::registerNib(QStringLiteral("NibCellA"), [](QObject *owner) {
        auto *loader = qobject_cast<NibCellOwner *>(owner);
        if (!loader)
            return false;
        loader->setTopLevelView(new NibCellA);
        return true;
    });
    NibRegistry::registerNib(QStringLiteral("NibCellB"), [](QObject *owner) {
        // A form that holds another type than its name says.
        static_cast<NibCellOwner *>(owner)->setTopLevelView(new NibCellA);
        return true;
    });
    TableView table;
    // HoverableCellView has no form in the registry, so the table registers the other two and
    // passes over it.
    registerNibs(table, {&NibCellA::staticMetaObject, &NibCellB::staticMetaObject, &HoverableCellView::staticMetaObject});
    EXPECT_EQ(registeredNibIdentifiers(table), QStringList({"NibCellA", "NibCellB"}));

    // The caller owns the view that is made.
    std::unique_ptr<NibCellA> made(makeRegisteredView<NibCellA>(table));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->objectName(), QStringLiteral("NibCellA"));
    EXPECT_EQ(makeRegisteredView<NibCellB>(table), nullptr) << "the form made another type";
    // Where makeRegisteredView gives null, makeReusableView makes a new view of the type asked for
    // and names it after its identifier.
    std::unique_ptr<NibCellB> fresh(makeReusableView<NibCellB>(table));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->objectName(), QStringLiteral("NibCellB"));
    std::unique_ptr<HoverableCellView> plain(makeReusableView<HoverableCellView>(table));
    EXPECT_EQ(plain->objectName(), QStringLiteral("HoverableCellView"));

    // Gone from the registry, but the table still holds its own registration until registerNibs
    // runs again for the type.
    NibRegistry::unregisterNib(QStringLiteral("NibCellB"));
    registerNibs(table, {&NibCellB::staticMetaObject});
    EXPECT_EQ(registeredNibIdentifiers(table), QStringList({"NibCellA"})) << "no form: the registration is cleared";
    // The registry outlives the test, so the remaining form is taken out for the tests that
    // follow.
    NibRegistry::unregisterNib(QStringLiteral("NibCellA"));
}


TEST(HoverableViews, PointerCrossingsCountOnlyInTheKeyWindow)
{
    struct Row
    {
        const char *name;
        bool key;
        bool hovered;
    };
    const Row rows[] = {
        {"key window: entering hovers", true, true},
        {"another window is key: no crossing is reported", false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QWidget window;
        window.setGeometry(100, 100, 300, 200);
        auto *cell = new HoverableCellView(&window);
        cell->setGeometry(10, 10, 100, 40);
        // The second hover type goes through the same steps, since it has its own flag and a hook
        // besides.
        auto *tracked = new CountingCell(&window);
        tracked->setGeometry(10, 100, 100, 40);
        QCursor::setPos(window.mapToGlobal(QPoint(280, 180)));
        ASSERT_TRUE(showAndActivate(&window));
        QWidget other;
        other.setGeometry(600, 500, 40, 40);
        // The first window was key and now loses that status, before the pointer enters either
        // cell.
        if (!row.key) {
            ASSERT_TRUE(showAndActivate(&other));
        }
        QCursor::setPos(cell->mapToGlobal(QPoint(5, 5)));
        processEvents();
        EXPECT_EQ(cell->isHovered(), row.hovered);
        QCursor::setPos(tracked->mapToGlobal(QPoint(5, 5)));
        processEvents();
        // Without key status the hook is not called at all, not even with false.
        EXPECT_EQ(tracked->changes, row.hovered ? QList<bool>({true}) : QList<bool>());
        EXPECT_EQ(tracked->isHovered(), row.hovered);
    }
}

#include "HoverableViewsTest.moc"
