/*
 * Checks small helpers for appearance, accessibility identifiers, centring, tables, stack views,
 * manual stacking and equal widths. Table tests mostly run rows of cases against a fixed geometry
 * of 20-point rows in a 100-point viewport, so expected scroll positions can be worked out by
 * hand. The stack test moves animation time by hand instead of waiting. The appearance test
 * changes application-wide state and must put it back, while the other tests build their own
 * widgets and delegates.
 */
#include "toolkit/ui-kit/views/LayoutHelpers.h"
#include "toolkit/ui-kit/views/tests/EffectsTestSupport.h"

#include "toolkit/cocoa/LayoutConstraint.h"
#include "toolkit/cocoa/OutlineView.h"
#include "toolkit/cocoa/tests/CocoaTestSupport.h"

#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtWidgets/QScrollArea>

#include <cmath>
#include <limits>

using namespace purgo;
using namespace purgo::test;

namespace layout_helpers_test {

// A dark window colour with light text is what makes a widget count as dark below; no appearance
// setting is involved.
QPalette darkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x1E, 0x1E, 0x1E));
    palette.setColor(QPalette::WindowText, Qt::white);
    return palette;
}

TEST(AppearanceHelpers, EffectiveAppearanceWrapperRestoresTheCurrentOne)
{
    // Set explicitly so there is a value the wrapper has to put back. The result inside is
    // compared with effective() rather than a fixed appearance, so the test does not depend on the
    // system's setting.
    AppAppearance::setCurrent(Appearance::Dark);
    const Appearance inside = withApplicationEffectiveAppearance([] { return AppAppearance::resolving(); });
    EXPECT_EQ(inside, AppAppearance::effective());
    EXPECT_EQ(AppAppearance::current(), Appearance::Dark);
    // The setting is static and would otherwise carry over to the widget checks below and to later
    // tests.
    AppAppearance::setCurrent(std::nullopt);

    QWidget light;
    QWidget dark;
    dark.setPalette(darkPalette());
    EXPECT_FALSE(isDarkAppearance(&light));
    EXPECT_TRUE(isDarkAppearance(&dark));
    // A null widget is allowed and counts as not dark.
    EXPECT_FALSE(isDarkAppearance(nullptr));
}

TEST(ViewHelpers, AccessibilityIdentifiersOfViewsWindowsAndMenuItems)
{
    QWidget view;
    QWidget window(nullptr, Qt::Window);
    QAction item(QStringLiteral("Item"));
    // The element type is spelled out because it cannot be deduced from pointers to different
    // classes.
    for (QObject *object : std::initializer_list<QObject *>{&view, &window, &item}) {
        EXPECT_EQ(safeAccessibilityIdentifier(object), QString());
        setSafeAccessibilityIdentifier(object, QStringLiteral("remove-button"));
        EXPECT_EQ(safeAccessibilityIdentifier(object), QStringLiteral("remove-button"));
        // Passing nullopt removes the identifier, which then reads back as an empty string, as it
        // did before one was set.
        setSafeAccessibilityIdentifier(object, std::nullopt);
        EXPECT_EQ(safeAccessibilityIdentifier(object), QString());
    }
}

TEST(ViewHelpers, CentredInTheContainer)
{
    QWidget container;
    container.resize(200, 100);
    // Has no parent yet; the helper puts it into the container, which then owns and deletes it.
    auto *view = new QWidget;
    addToTheCenterOfContainer(view, &container);
    EXPECT_EQ(view->parentWidget(), &container);
    EXPECT_FALSE(translatesAutoresizingMaskIntoConstraints(view));
    // Active constraints alone are collected, and sorted below because their order is no part of
    // the contract. Finding just the two centre attributes shows that the helper leaves the size
    // to its caller.
    QList<LayoutAttribute> attributes;
    for (const LayoutConstraintPtr &c : LayoutConstraint::constraintsAffecting(view)) {
        if (c->isActive())
            attributes.append(c->firstAttribute());
    }
    std::sort(attributes.begin(), attributes.end());
    EXPECT_EQ(attributes, (QList<LayoutAttribute>{LayoutAttribute::centerX, LayoutAttribute::centerY}));
    // With no second item the constant is the size itself. The centring constraints give no size,
    // so these are added before the layout pass.
    LayoutConstraint::activate(
        {LayoutConstraint::make(view, LayoutAttribute::width, LayoutRelation::equal, nullptr,
                                LayoutAttribute::notAnAttribute, 1.0, 50.0),
         LayoutConstraint::make(view, LayoutAttribute::height, LayoutRelation::equal, nullptr,
                                LayoutAttribute::notAnAttribute, 1.0, 20.0)});
    LayoutConstraint::layoutViews(&container);
    // Centred means (200 - 50) / 2 = 75 across and (100 - 20) / 2 = 40 down.
    EXPECT_EQ(view->geometry(), QRect(75, 40, 50, 20));
}

// --- tables ------------------------------------------------------------------------------------

class SectionRows final : public TableViewDelegate
{
public:
    // Empty by default, so no row is a group row until a test fills this in.
    QList<int> groupRows;
    int numberOfRows(const TableView &) const override { return 40; }
    QWidget *viewForCell(TableView &, int, int) override { return new TableCellView; }
    double heightOfRow(const TableView &, int) const override { return 20; }
    bool isGroupRow(const TableView &, int row) const override { return groupRows.contains(row); }
};

// 40 rows of 20 points in a scroll area that shows 100 points.
struct ScrolledTable
{
    QWidget window;
    QScrollArea *scroll = nullptr;
    TableView *table = nullptr;

    // The delegate is held by address and must outlive this fixture, so tests declare it first.
    // The window owns the scroll area, which owns the table.
    explicit ScrolledTable(SectionRows &rows, bool floats)
    {
        window.setGeometry(100, 100, 300, 200);
        scroll = new QScrollArea(&window);
        scroll->setGeometry(0, 0, 250, 100);
        // No frame and no scroll bars, so the viewport is exactly the 100 points high that the
        // expected positions are based on.
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        table = new TableView;
        table->setDelegate(&rows);
        table->setFloatsGroupRows(floats);
        scroll->setWidget(table);
        // Showing the window and handling its events completes the layout; before that the table
        // has no settled scroll range to move in.
        window.show();
        processEvents();
    }
    double top() const { return table->visibleRect().top(); }
    void scrollTo(double y)
    {
        table->scrollPoint(QPointF(0, y));
        processEvents();
    }
};

TEST(TableHelpers, ScrollingARowToVisibleOnlyWhenNeeded)
{
    struct Row
    {
        const char *name;
        bool floats;
        double startTop;
        int row;
        double expectedTop;
    };
    // Row n covers 20n to 20n + 20. From top 110 the view shows 110 to 210: row 7 (140 to 160)
    // fits, while row 10 (200 to 220) misses 10 points, giving 120. Row 20 ends at 420, so the top
    // becomes 320. With floating groups, row 6 at 120 needs 20 points left free for the header of
    // group row 4, giving 100, while row 4 itself goes to 80.
    const QList<Row> rows{
        {"fully visible: no scroll", false, 110, 7, 110},
        {"cut at the bottom: the least scroll that shows it", false, 110, 10, 120},
        {"below: its bottom meets the bottom edge", false, 0, 20, 320},
        {"above: to the top", false, 300, 3, 60},
        {"above, floating groups: under its group row", true, 300, 6, 6 * 20 - 20},
        {"above, floating groups: a group row to the very top", true, 300, 4, 80},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        SectionRows delegate;
        delegate.groupRows = {0, 4, 12};
        ScrolledTable fixture(delegate, row.floats);
        fixture.scrollTo(row.startTop);
        // Stops the case if the starting position was not reached, since the result would then say
        // nothing about the helper.
        ASSERT_EQ(fixture.top(), row.startTop);
        scrollRowToVisibleIfNeed(*fixture.table, row.row);
        processEvents();
        EXPECT_EQ(fixture.top(), row.expectedTop);
    }
}

TEST(TableHelpers, ScrollingARowToTheTop)
{
    struct Row
    {
        const char *name;
        bool floats;
        bool makeGroupRowView; // a group row recognised by its row view's style
        int row;
        double expectedTop;
    };
    // Unlike the helper above, this one aims for the top edge. Row 15 starts at 300 and gives up
    // 20 points to the floating header of row 12, so the top is 280. Row 12 is its own header and
    // lands at 240; row 2 has no group row above it and lands at 40.
    const QList<Row> rows{
        {"plain table", false, false, 10, 200},
        {"floating: a row under its group header (delegate)", true, false, 15, 15 * 20 - 20},
        {"floating: a row under its group header (row view)", true, true, 15, 15 * 20 - 20},
        {"floating: the group row itself at the top", true, false, 12, 240},
        {"floating: a row before any group row", true, false, 2, 40},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        SectionRows delegate;
        // In the row view case the delegate reports no group rows, so the style set on the view is
        // the sole way to recognise row 12.
        delegate.groupRows = row.makeGroupRowView ? QList<int>{} : QList<int>{12};
        ScrolledTable fixture(delegate, row.floats);
        if (row.makeGroupRowView) {
            // Row 12 starts at 240, outside the 100 points shown at first, so its view is
            // requested explicitly and checked before its style is set.
            TableRowView *group = fixture.table->rowViewAtRow(12, true);
            ASSERT_NE(group, nullptr);
            group->setGroupRowStyle(true);
        }
        scrollToTopRow(*fixture.table, row.row);
        processEvents();
        EXPECT_EQ(fixture.top(), row.expectedTop);
    }
}

TEST(TableHelpers, GroupRowsAndTheSelectedStateOfACellsRow)
{
    SectionRows delegate;
    delegate.groupRows = {3};
    TableView table;
    EXPECT_FALSE(isGroupWithRow(table, 3)) << "no delegate";
    table.setDelegate(&delegate);
    EXPECT_TRUE(isGroupWithRow(table, 3));
    EXPECT_FALSE(isGroupWithRow(table, 4));

    // 40 rows of 20 points fit exactly, so row 5 lies within the table's bounds.
    table.resize(200, 800);
    QWidget *cell = table.viewAtColumn(0, 5, true);
    ASSERT_NE(cell, nullptr);
    // The selected state is looked up through the cell's row view, so this parent link is a
    // precondition for the checks below.
    ASSERT_NE(qobject_cast<TableRowView *>(cell->parentWidget()), nullptr);
    EXPECT_FALSE(getRowViewSelectedState(cell));
    table.selectRow(5);
    // The same cell is asked again after the selection, so the answer has to follow the row's
    // current state.
    EXPECT_TRUE(getRowViewSelectedState(cell));

    // Outside a row view the answer is false whatever the table selects.
    QWidget plainParent;
    auto *loose = new TableCellView(&plainParent);
    EXPECT_FALSE(getRowViewSelectedState(loose));
    EXPECT_FALSE(getRowViewSelectedState(new TableCellView));
}

TEST(TableHelpers, AnOutlineAsksAboutTheItemOfTheRow)
{
    /// Two sections ("Apps" a group with two entries, "Loose" a plain item), expanded.
    class Sections final : public OutlineViewDataSource
    {
    public:
        bool answersGroups = true;
        [[nodiscard]] int numberOfChildrenOfItem(const OutlineView &, const OutlineItem &item) const override
        {
            if (!item)
                return 2;
            // The null root was dealt with above; of the real items, the group alone has children.
            return item == apps ? 2 : 0;
        }
        [[nodiscard]] OutlineItem child(const OutlineView &, int index, const OutlineItem &item) const override
        {
            if (!item)
                return index == 0 ? apps : loose;
            return entries.value(index);
        }
        [[nodiscard]] bool isItemExpandable(const OutlineView &, const OutlineItem &item) const override
        {
            return item == apps;
        }
        [[nodiscard]] QWidget *viewForItem(OutlineView &, int, const OutlineItem &) override { return new QWidget; }
        [[nodiscard]] bool isGroupItem(const OutlineView &outline, const OutlineItem &item) const override
        {
            // Switched off, the question goes to the base class, whose default answer the last
            // case expects to be "not a group".
            return answersGroups ? item == apps : OutlineViewDataSource::isGroupItem(outline, item);
        }
        // Items are compared by pointer, so the integers merely make them distinct objects.
        OutlineItem apps = std::make_shared<int>(0);
        OutlineItem loose = std::make_shared<int>(1);
        QList<OutlineItem> entries{std::make_shared<int>(2), std::make_shared<int>(3)};
    };
    Sections sections;
    OutlineView outline;
    outline.resize(200, 300);
    outline.setDataSource(&sections);
    outline.expandItem(sections.apps);
    // Expanded, the rows are 0 for the group, 1 and 2 for its entries and 3 for the loose item;
    // the cases below rely on these numbers, and row 9 is past the end.
    ASSERT_EQ(outline.numberOfRows(), 4);
    struct Row
    {
        const char *name;
        bool answersGroups;
        int row;
        bool group;
    };
    const Row rows[] = {
        {"the group item", true, 0, true},
        {"an entry under it", true, 1, false},
        {"a plain item", true, 3, false},
        {"a row without an item", true, 9, false},
        {"a data source that answers nothing", false, 0, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Changed without reloading the outline, so the helper has to ask the data source at the
        // time of the call.
        sections.answersGroups = row.answersGroups;
        EXPECT_EQ(isGroupWithRow(outline, row.row), row.group);
    }
}

// --- stack views -------------------------------------------------------------------------------

TEST(StackHelpers, AnimatedShowingTurnsTheViewsOpaqueWhenTheGroupEnds)
{
    // Animation time moves only in step(), so the states before and after the group's end can be
    // checked exactly.
    SteppedAnimationDriver driver;
    QWidget window;
    auto *stack = new StackView(StackView::Orientation::vertical, &window);
    auto *a = new QWidget;
    auto *b = new QWidget;
    a->setFixedSize(40, 20);
    b->setFixedSize(40, 20);
    stack->addArrangedSubview(a);
    stack->addArrangedSubview(b);
    window.show();
    // Hidden without animation, so the animated showing starts from a settled state.
    hideViews(stack, {b}, false);
    EXPECT_TRUE(b->isHidden());

    showViews(stack, {b}, true);
    EXPECT_FALSE(b->isHidden());
    // Two views of 20 and a gap of 8 make 48, reached before any animation time has passed.
    EXPECT_EQ(stack->height(), 48) << "the layout changes at once";
    EXPECT_DOUBLE_EQ(shownViewOpacity(b), 0.0);
    driver.step(250);
    EXPECT_DOUBLE_EQ(shownViewOpacity(b), 0.0) << "no fade during the group";
    // Brings the total to 310, past the group's end; at 250 the group was still running. The
    // opacity jumps from 0 to 1 there.
    driver.step(60);
    EXPECT_DOUBLE_EQ(shownViewOpacity(b), 1.0);

    hideViews(stack, {a, b}, true);
    EXPECT_TRUE(a->isHidden());
    EXPECT_TRUE(b->isHidden());
    // Hiding must not leave a view transparent, or it would stay invisible when shown again
    // without a fade.
    driver.step(400);
    EXPECT_DOUBLE_EQ(shownViewOpacity(a), 1.0);
}

// --- manual stacking ---------------------------------------------------------------------------

TEST(ViewFillLayoutTest, StripsFromTheTopAndTheRest)
{
    QWidget view;
    view.resize(200, 300);
    // Already a child of the view but never placed, so applying the layout has to detach it.
    auto *stale = new QWidget(&view);
    auto *header = new QWidget(&view);
    auto *toolbar = new QWidget;
    // The height of 30 is kept, while the width of 10 gives way to the full 200.
    toolbar->resize(10, 30);
    auto *body = new QWidget;

    ViewFillLayout layout(&view);
    // Call order decides the position, as strips are cut from the top: 0 to 40, then 40 to 70,
    // which leaves 70 to 300 for the body.
    layout.place(header, 40);
    layout.placeWithOwnHeight(toolbar);
    layout.fillRemaining(body);
    EXPECT_EQ(layout.freeViewRect(), QRectF(0, 70, 200, 230));
    layout.apply();

    EXPECT_EQ(header->geometry(), QRect(0, 0, 200, 40));
    EXPECT_EQ(toolbar->geometry(), QRect(0, 40, 200, 30));
    EXPECT_EQ(body->geometry(), QRect(0, 70, 200, 230));
    const QList<QWidget *> children = view.findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    EXPECT_EQ(children.size(), 3);
    EXPECT_FALSE(children.contains(stale));
    EXPECT_EQ(stale->parentWidget(), nullptr);
    // Detached widgets have no parent left to delete them, so the test does it.
    delete stale;

    ViewFillLayout empty(&view);
    // A layout with nothing placed empties the view, so the three widgets are deleted by hand
    // below.
    empty.apply();
    EXPECT_TRUE(view.findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty());
    delete header;
    delete toolbar;
    delete body;
}

// --- equal widths ------------------------------------------------------------------------------

class WidthListener final : public EqualWidthControllerListener
{
public:
    QList<double> seen;
    // Reads the width during the callback, so the recorded value shows that the maximum is updated
    // before listeners are told.
    void equalWidthControllerDidChange(EqualWidthController &controller) override { seen.append(controller.maxWidth()); }
};

TEST(EqualWidthControllerTest, OnlyAWiderWidthRaisesAndNotifies)
{
    EqualWidthController controller;
    auto listener = std::make_shared<WidthListener>();
    controller.listeners().addListener(listener);

    struct Row
    {
        double reported;
        double expectedMax;
        qsizetype expectedNotifications;
    };
    // The cases build on one another, since the controller lives across the loop. The first 80
    // raises the maximum; an equal 80, a smaller 60 and NaN change nothing; 120 raises it and
    // brings the second notification; -5 is ignored.
    const QList<Row> rows{{80, 80, 1},  {80, 80, 1}, {60, 80, 1}, {std::numeric_limits<double>::quiet_NaN(), 80, 1},
                          {120, 120, 2}, {-5, 120, 2}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.reported);
        controller.reportWidth(row.reported);
        EXPECT_EQ(controller.maxWidth(), row.expectedMax);
        EXPECT_EQ(listener->seen.size(), row.expectedNotifications);
    }
    // Setting it directly always notifies, also to a smaller width.
    controller.setMaxWidth(10);
    EXPECT_EQ(listener->seen.last(), 10);

    // A released listener is not called.
    std::weak_ptr<WidthListener> weak = listener;
    // Drops the last strong reference. The controller must not keep one of its own, or the weak
    // pointer below would not have expired.
    listener.reset();
    controller.reportWidth(500);
    EXPECT_TRUE(weak.expired());
    // The maximum still rises from 10 to 500 with no listener left to notify.
    EXPECT_EQ(controller.maxWidth(), 500);
}

} // namespace layout_helpers_test
