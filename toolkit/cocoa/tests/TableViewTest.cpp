#include "toolkit/cocoa/OutlineView.h"
#include "toolkit/cocoa/TableView.h"
#include "toolkit/cocoa/Unsmoothable.h"

#include <gtest/gtest.h>

#include <QtCore/QSet>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <optional>
#include <vector>

using namespace purgo;

namespace {

const QString RowCellIdentifier = QStringLiteral("RowCell");

/// A cell that shows the row it was configured for and counts its reuses.
class RowCell final : public TableCellView
{
public:
    RowCell() : label(new QLabel(this)) {}
    void prepareForReuse() override
    {
        TableCellView::prepareForReuse();
        ++reuses;
        label->clear();
    }

    QLabel *label;
    int reuses = 0;
    int shown = -1; // the content it was configured with
};

/// `rows` rows; every fifth is 36 points high, the rest 20. Cells come from the table's reuse
/// queue when `reusing`, else new each time.
struct RowsDelegate final : TableViewDelegate
{
    int rows = 2000;
    bool reusing = true;
    bool preferringSameContent = false; // asks for the cell that showed the row's content last
    int firstContent = 0; // row r shows content firstContent + r
    int made = 0;
    std::optional<double> everyHeight; // all rows this high instead
    bool keepingRowViews = false; // names each row's content, so that its row view may stay
    QSet<int> wideContent; // content shown in cells of another kind
    QSet<int> groupContent; // content shown as group rows, in row views of their own kind
    QString labelSuffix; // added to every label: tells a cell configured again from one left alone

    int numberOfRows(const TableView &) const override { return rows; }
    QWidget *viewForCell(TableView &table, int, int row) override
    {
        const int content = firstContent + row;
        const QString identifier = wideContent.contains(content) ? WideCellIdentifier : RowCellIdentifier;
        RowCell *cell = nullptr;
        if (reusing && preferringSameContent) {
            cell = dynamic_cast<RowCell *>(table.makeViewWithIdentifier(
                identifier, [content](const QWidget &view) { return static_cast<const RowCell &>(view).shown == content; }));
        } else if (reusing) {
            cell = dynamic_cast<RowCell *>(table.makeViewWithIdentifier(identifier));
        }
        if (!cell) {
            cell = new RowCell;
            cell->setObjectName(identifier);
            ++made;
        }
        cell->shown = content;
        cell->label->setText(QStringLiteral("row %1").arg(content) + labelSuffix);
        return cell;
    }
    double heightOfRow(const TableView &, int row) const override { return everyHeight.value_or(row % 5 == 0 ? 36 : 20); }
    bool isGroupRow(const TableView &, int row) const override { return groupContent.contains(firstContent + row); }
    TableRowView *rowViewForRow(TableView &, int row) override
    {
        auto *view = new TableRowView;
        view->setObjectName(groupContent.contains(firstContent + row) ? QStringLiteral("group") : QString());
        ++rowViewsMade;
        return view;
    }
    const void *identityOfRow(const TableView &, int row) const override
    {
        // Any address per content will do: the table only compares them.
        return keepingRowViews ? &contentKeys.at(std::size_t(firstContent + row + 100)) : nullptr;
    }
    bool canReuseRowView(const TableView &, const TableRowView &view, int row) const override
    {
        return view.objectName() == (groupContent.contains(firstContent + row) ? QStringLiteral("group") : QString());
    }

    static inline const QString WideCellIdentifier = QStringLiteral("WideCell");
    int rowViewsMade = 0;
    std::vector<char> contentKeys = std::vector<char>(4000);
};

// A table of `delegate`'s rows in a scroll area showing 200 points of it.
struct ScrolledTable
{
    QScrollArea scroll;
    TableView *table = new TableView;

    explicit ScrolledTable(TableViewDelegate &delegate)
    {
        scroll.resize(300, 200);
        scroll.setFrameShape(QFrame::NoFrame);
        scroll.setWidgetResizable(true);
        scroll.setWidget(table);
        table->setDelegate(&delegate);
        scroll.show();
        QApplication::processEvents();
    }
    QScrollBar &bar() { return *scroll.verticalScrollBar(); }
    [[nodiscard]] TableView::RowRange onScreen() const { return table->rowsInRect(table->visibleRect()); }
    [[nodiscard]] qsizetype rowViews() const { return table->findChildren<TableRowView *>(Qt::FindDirectChildrenOnly).size(); }
};

} // namespace

TEST(TableViewTest, ScrollingALongTableKeepsViewsOnlyNearTheScreenAndReusesCells)
{
    RowsDelegate delegate;
    ScrolledTable fixture(delegate);
    ASSERT_GT(fixture.bar().maximum(), 20000);
    // 200 points show at most 11 rows (20 points each, one cut at either end).
    const qsizetype bound = 11 + 2 * TableView::KeptRowsBeside;
    for (int value = 0; value <= fixture.bar().maximum(); value += 150) {
        fixture.bar().setValue(value);
        QApplication::processEvents();
        ASSERT_LE(fixture.rowViews(), bound) << "at " << value;
        // Cells in rows and those waiting in the queue alike.
        ASSERT_LE(fixture.table->findChildren<RowCell *>().size(), 2 * bound) << "at " << value;
    }
    EXPECT_LE(delegate.made, 2 * bound);

    // The same walk with cells made anew each time: the views of rows that left go away.
    RowsDelegate fresh;
    fresh.reusing = false;
    ScrolledTable unreused(fresh);
    for (int value = 0; value <= unreused.bar().maximum(); value += 150) {
        unreused.bar().setValue(value);
        QApplication::processEvents();
    }
    EXPECT_LE(unreused.table->findChildren<RowCell *>().size(), bound);
    EXPECT_GE(fresh.made, fresh.rows); // every row was on screen once
}

TEST(TableViewTest, AViewportThatGrowsFillsWithRows)
{
    // The window grows while the table stays taller than its viewport: the rows that come into
    // view are made, at the top and after a scroll alike.
    RowsDelegate delegate;
    ScrolledTable fixture(delegate);
    for (const int scrolled : {0, 3000}) {
        SCOPED_TRACE(scrolled);
        fixture.scroll.resize(300, 200);
        fixture.bar().setValue(scrolled);
        QApplication::processEvents();
        fixture.scroll.resize(300, 900);
        QApplication::processEvents();
        const TableView::RowRange shown = fixture.onScreen();
        ASSERT_GT(shown.length, 35) << "900 points show more than 35 rows";
        for (int row = shown.location; row < shown.location + shown.length; ++row)
            EXPECT_NE(fixture.table->rowViewAtRow(row, false), nullptr) << "row " << row << " on screen has no view";
    }
}

TEST(TableViewTest, AReusedCellShowsItsNewRowAndTheNewRowsSelection)
{
    RowsDelegate delegate;
    ScrolledTable fixture(delegate);
    fixture.table->selectRow(3);
    auto *selectedCell = dynamic_cast<RowCell *>(fixture.table->viewAtColumn(0, 3, false));
    ASSERT_NE(selectedCell, nullptr);
    ASSERT_EQ(selectedCell->backgroundStyle(), BackgroundStyle::emphasized);

    for (const int value : {5000, 5150, 12000, 0}) {
        fixture.bar().setValue(value);
        QApplication::processEvents();
        const TableView::RowRange shown = fixture.onScreen();
        ASSERT_GT(shown.length, 0);
        for (int row = shown.location; row < shown.location + shown.length; ++row) {
            auto *cell = dynamic_cast<RowCell *>(fixture.table->viewAtColumn(0, row, false));
            ASSERT_NE(cell, nullptr) << "row " << row << " at " << value;
            EXPECT_EQ(cell->label->text(), QStringLiteral("row %1").arg(row)) << "at " << value;
            EXPECT_TRUE(cell->isVisible()) << "row " << row;
            EXPECT_EQ(cell->geometry(), QRect(QPoint(0, 0), fixture.table->rectOfRow(row).size().toSize()));
            EXPECT_EQ(cell->backgroundStyle(), row == 3 ? BackgroundStyle::emphasized : BackgroundStyle::normal)
                << "row " << row << " at " << value;
        }
    }
    // The cell first made for the selected row went on to other rows and was prepared for each.
    const auto cells = fixture.table->findChildren<RowCell *>();
    EXPECT_TRUE(std::any_of(cells.cbegin(), cells.cend(), [](const RowCell *cell) { return cell->reuses > 0; }));
    EXPECT_LT(delegate.made, 40);
}

TEST(TableViewTest, AReloadGivesACellBackToTheContentItShowedWhenAskedTo)
{
    RowsDelegate delegate;
    delegate.preferringSameContent = true;
    ScrolledTable fixture(delegate);
    const auto cellsByContent = [&] {
        QHash<int, RowCell *> cells;
        const TableView::RowRange shown = fixture.onScreen();
        for (int row = shown.location; row < shown.location + shown.length; ++row)
            if (auto *cell = dynamic_cast<RowCell *>(fixture.table->viewAtColumn(0, row, false)))
                cells.insert(cell->shown, cell);
        return cells;
    };
    const QHash<int, RowCell *> before = cellsByContent();
    ASSERT_GT(before.size(), 5);
    const int made = delegate.made;

    // The same rows again: every row gets its own cell back.
    fixture.table->reloadData();
    EXPECT_EQ(cellsByContent(), before);
    // Rows that moved up by three: what is still shown keeps its cell, in its new row.
    delegate.firstContent = 3;
    fixture.table->reloadData();
    const QHash<int, RowCell *> after = cellsByContent();
    int kept = 0;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (before.contains(it.key())) {
            EXPECT_EQ(it.value(), before.value(it.key())) << "content " << it.key();
            ++kept;
        }
    }
    EXPECT_EQ(kept, before.size() - 3);
    // Content shown by no waiting cell takes any waiting cell: none is made.
    EXPECT_EQ(delegate.made, made);
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        EXPECT_EQ(it.value()->label->text(), QStringLiteral("row %1").arg(it.key()));
}

namespace {

/// The views of the rows on screen by the content they show.
struct ShownViews
{
    QHash<int, QPointer<TableRowView>> rows;
    QHash<int, QPointer<RowCell>> cells;
};

/// Rows of 20 points whose row views and cells stay with their content.
void keepRowViews(RowsDelegate &delegate)
{
    delegate.preferringSameContent = true;
    delegate.keepingRowViews = true;
    delegate.everyHeight = 20;
}

ShownViews shownViews(const ScrolledTable &fixture)
{
    ShownViews shown;
    const TableView::RowRange range = fixture.onScreen();
    for (int row = range.location; row < range.location + range.length; ++row) {
        auto *cell = dynamic_cast<RowCell *>(fixture.table->viewAtColumn(0, row, false));
        if (!cell)
            continue;
        shown.rows.insert(cell->shown, fixture.table->rowViewAtRow(row, false));
        shown.cells.insert(cell->shown, cell);
    }
    return shown;
}

} // namespace

TEST(TableViewTest, AReloadKeepsTheViewsOfContentStillShownAndConfiguresThemAgain)
{
    RowsDelegate delegate;
    keepRowViews(delegate);
    ScrolledTable fixture(delegate);
    const ShownViews before = shownViews(fixture);
    ASSERT_GT(before.rows.size(), 5);
    const int rowViewsMade = delegate.rowViewsMade;
    const int cellsMade = delegate.made;

    struct Case
    {
        const char *what;
        int firstContent;
        int newContent; // rows on screen whose content was not shown before
    };
    // Content inserted above (rows move down), the same rows, content removed above.
    const Case cases[] = {{"moved down by two", -2, 2}, {"the same", -2, 0}, {"moved up by three", 1, 3}};
    ShownViews last = before;
    int suffix = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        delegate.firstContent = c.firstContent;
        delegate.labelSuffix = QStringLiteral(" #%1").arg(++suffix);
        const int made = delegate.rowViewsMade;
        fixture.table->reloadData();
        const ShownViews after = shownViews(fixture);
        int kept = 0;
        const TableView::RowRange range = fixture.onScreen();
        for (int row = range.location; row < range.location + range.length; ++row) {
            const int content = delegate.firstContent + row;
            TableRowView *rowView = fixture.table->rowViewAtRow(row, false);
            auto *cell = dynamic_cast<RowCell *>(fixture.table->viewAtColumn(0, row, false));
            ASSERT_NE(rowView, nullptr) << "row " << row;
            ASSERT_NE(cell, nullptr) << "row " << row;
            EXPECT_EQ(cell->label->text(), QStringLiteral("row %1 #%2").arg(content).arg(suffix)) << "row " << row;
            EXPECT_EQ(cell->parentWidget(), rowView);
            EXPECT_TRUE(cell->isVisible()) << "row " << row;
            EXPECT_TRUE(rowView->isVisible()) << "row " << row;
            EXPECT_EQ(rowView->geometry(), fixture.table->rectOfRow(row).toRect()) << "row " << row;
            EXPECT_EQ(cell->geometry(), QRect(QPoint(0, 0), rowView->size()));
            if (last.rows.contains(content)) {
                EXPECT_EQ(rowView, last.rows.value(content).data()) << "content " << content;
                EXPECT_EQ(cell, last.cells.value(content).data()) << "content " << content;
                ++kept;
            }
        }
        EXPECT_EQ(kept, range.length - c.newContent);
        EXPECT_EQ(delegate.rowViewsMade - made, c.newContent) << "a row view for each new content only";
        // The row views of content gone from the screen went.
        for (auto it = last.rows.cbegin(); it != last.rows.cend(); ++it)
            if (!after.rows.contains(it.key()))
                EXPECT_TRUE(it.value().isNull()) << "content " << it.key();
        EXPECT_EQ(fixture.rowViews(), qsizetype(range.length));
        last = after;
    }
    EXPECT_EQ(delegate.made, cellsMade) << "cells of content gone went on to new content";
    EXPECT_GT(delegate.rowViewsMade, rowViewsMade);
}

TEST(TableViewTest, AReloadWithFewerRowsLetsTheOtherViewsGo)
{
    for (const bool keeping : {false, true}) {
        SCOPED_TRACE(keeping ? "row views kept" : "row views made anew");
        RowsDelegate delegate;
        delegate.preferringSameContent = true;
        delegate.keepingRowViews = keeping;
        ScrolledTable fixture(delegate);
        ASSERT_GT(fixture.rowViews(), 5);
        const QList<RowCell *> cellsBefore = fixture.table->findChildren<RowCell *>();
        ASSERT_GT(cellsBefore.size(), 3);
        delegate.rows = 3;
        fixture.table->reloadData();
        QApplication::processEvents();
        EXPECT_EQ(fixture.rowViews(), 3);
        EXPECT_EQ(fixture.table->sizeHint().height(), 36 + 20 + 20);
        for (int row = 0; row < 3; ++row) {
            auto *cell = dynamic_cast<RowCell *>(fixture.table->viewAtColumn(0, row, false));
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->label->text(), QStringLiteral("row %1").arg(row));
            EXPECT_TRUE(cell->isVisible());
        }
        // The other cells wait out of sight, none in a row.
        const QList<RowCell *> cells = fixture.table->findChildren<RowCell *>();
        EXPECT_LE(cells.size(), cellsBefore.size());
        EXPECT_EQ(std::count_if(cells.cbegin(), cells.cend(), [](const RowCell *cell) { return cell->isVisible(); }), 3);
        EXPECT_EQ(std::count_if(cells.cbegin(), cells.cend(), [](const RowCell *cell) { return qobject_cast<TableRowView *>(cell->parentWidget()); }), 3);
        EXPECT_EQ(fixture.table->viewAtColumn(0, 3, false), nullptr);

        delegate.rows = 0;
        fixture.table->reloadData();
        EXPECT_EQ(fixture.rowViews(), 0);
        EXPECT_EQ(fixture.table->rowViewAtRow(0, true), nullptr);
    }
}

TEST(TableViewTest, AKeptRowViewTakesTheSelectionAndGroupStyleOfItsNewRow)
{
    RowsDelegate delegate;
    keepRowViews(delegate);
    delegate.groupContent = {4};
    ScrolledTable fixture(delegate);
    TableView &table = *fixture.table;
    table.selectRow(2);
    const QPointer<TableRowView> wasSelected = table.rowViewAtRow(2, false);
    const QPointer<TableRowView> group = table.rowViewAtRow(4, false);
    ASSERT_TRUE(wasSelected && group);
    ASSERT_TRUE(group->isGroupRowStyle());

    // One row removed above: content 2 moves to row 1, the selection stays with row 2.
    delegate.firstContent = 1;
    table.reloadData();
    EXPECT_EQ(table.selectedRow(), 2);
    EXPECT_EQ(table.rowViewAtRow(1, false), wasSelected.data());
    EXPECT_FALSE(wasSelected->isSelected());
    EXPECT_EQ(dynamic_cast<RowCell *>(table.viewAtColumn(0, 1, false))->backgroundStyle(), BackgroundStyle::normal);
    ASSERT_NE(table.rowViewAtRow(2, false), nullptr);
    EXPECT_TRUE(table.rowViewAtRow(2, false)->isSelected());
    EXPECT_EQ(dynamic_cast<RowCell *>(table.viewAtColumn(0, 2, false))->backgroundStyle(), BackgroundStyle::emphasized);
    EXPECT_EQ(table.rowViewAtRow(3, false), group.data()) << "the group row moved with its content";
    EXPECT_TRUE(group->isGroupRowStyle());
    for (const int row : {0, 1, 2, 4, 5})
        EXPECT_FALSE(table.rowViewAtRow(row, false)->isGroupRowStyle()) << "row " << row;

    // Content 5 becomes a group: its plain row view may not show it; content 4 is a plain row
    // now, and its row view, made for a group, goes as well.
    delegate.groupContent = {5};
    table.reloadData();
    EXPECT_TRUE(group.isNull());
    EXPECT_TRUE(table.rowViewAtRow(4, false)->isGroupRowStyle());
    EXPECT_EQ(table.rowViewAtRow(4, false)->objectName(), QStringLiteral("group"));
    EXPECT_FALSE(table.rowViewAtRow(3, false)->isGroupRowStyle());
    EXPECT_EQ(table.rowViewAtRow(1, false), wasSelected.data());
}

TEST(TableViewTest, ACellWhoseContentChangesKindIsNotTakenBackForIt)
{
    RowsDelegate delegate;
    keepRowViews(delegate);
    ScrolledTable fixture(delegate);
    TableView &table = *fixture.table;
    const QPointer<TableRowView> rowView = table.rowViewAtRow(3, false);
    const QPointer<RowCell> plain = dynamic_cast<RowCell *>(table.viewAtColumn(0, 3, false));
    ASSERT_TRUE(rowView && plain);

    delegate.wideContent = {3};
    table.reloadData();
    auto *wide = dynamic_cast<RowCell *>(table.viewAtColumn(0, 3, false));
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(table.rowViewAtRow(3, false), rowView.data()) << "the row view is of the same kind";
    EXPECT_NE(wide, plain.data());
    EXPECT_EQ(wide->objectName(), RowsDelegate::WideCellIdentifier);
    EXPECT_TRUE(wide->isVisible());
    EXPECT_EQ(wide->geometry(), QRect(QPoint(0, 0), rowView->size()));
    // The plain cell left the row for the queue, out of sight.
    ASSERT_FALSE(plain.isNull());
    EXPECT_NE(plain->parentWidget(), rowView.data());
    EXPECT_FALSE(plain->isVisible());
    EXPECT_EQ(rowView->findChildren<RowCell *>(Qt::FindDirectChildrenOnly), QList<RowCell *>{wide});

    // Back to its old kind: the content takes the plain cell that showed it, the wide one waits.
    delegate.wideContent.clear();
    const int made = delegate.made;
    table.reloadData();
    EXPECT_EQ(table.viewAtColumn(0, 3, false), plain.data());
    EXPECT_TRUE(plain->isVisible());
    EXPECT_EQ(plain->label->text(), QStringLiteral("row 3"));
    EXPECT_FALSE(wide->isVisible());
    EXPECT_EQ(delegate.made, made);
}

TEST(TableViewTest, AViewAskedForOffScreenLivesUntilTheTableScrolls)
{
    RowsDelegate delegate;
    delegate.reusing = false;
    ScrolledTable fixture(delegate);
    const QPointer<QWidget> far = fixture.table->viewAtColumn(0, 1500, true);
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(fixture.table->viewAtColumn(0, 1500, false), far.data());
    EXPECT_EQ(fixture.table->rowViewAtRow(1500, false)->geometry(), fixture.table->rectOfRow(1500).toRect());
    fixture.bar().setValue(300);
    QApplication::processEvents();
    EXPECT_TRUE(far.isNull());
    EXPECT_EQ(fixture.table->viewAtColumn(0, 1500, false), nullptr);
}

TEST(TableViewTest, RowGeometryMatchesAWalkOverTheRowsAndFollowsChanges)
{
    RowsDelegate delegate;
    delegate.rows = 50;
    ScrolledTable fixture(delegate);
    TableView &table = *fixture.table;
    const auto walkedTop = [&](int row) {
        double y = 0;
        for (int r = 0; r < row; ++r)
            y += delegate.heightOfRow(table, r);
        return y;
    };
    const auto check = [&](const char *when) {
        SCOPED_TRACE(when);
        const double total = walkedTop(delegate.rows);
        EXPECT_EQ(table.sizeHint().height(), int(total));
        for (int row = 0; row < delegate.rows; ++row) {
            const double top = walkedTop(row);
            const double h = delegate.heightOfRow(table, row);
            ASSERT_EQ(table.rectOfRow(row), QRectF(0, top, table.width(), h)) << "row " << row;
            EXPECT_EQ(table.rowAtPoint(QPointF(1, top)), row);
            EXPECT_EQ(table.rowAtPoint(QPointF(1, top + h - 0.5)), row);
        }
        EXPECT_EQ(table.rowAtPoint(QPointF(1, -1)), -1);
        EXPECT_EQ(table.rowAtPoint(QPointF(1, total)), -1);
        EXPECT_EQ(table.rowAtPoint(QPointF(-1, 5)), -1);
        EXPECT_EQ(table.rectOfRow(delegate.rows), QRectF());
    };
    check("at first");

    struct Case
    {
        QRectF rect;
        TableView::RowRange rows;
    };
    // Rows 0 and 5 are 36 high, 1–4 and 6–9 20: tops 0, 36, 56, 76, 96, 116, 152, 172.
    const Case cases[] = {
        {QRectF(0, 0, 10, 36), {0, 1}},     // exactly the first row
        {QRectF(0, 35, 10, 2), {0, 2}},     // across a border
        {QRectF(0, 36, 10, 20), {1, 1}},    // starts on a border
        {QRectF(0, 40, 10, 100), {1, 5}},   // rows 1–5
        {QRectF(0, -50, 10, 60), {0, 1}},   // above the table
        {QRectF(0, 5000, 10, 60), {0, 0}},  // below it
        {QRectF(0, 60, 10, 0), {2, 1}},     // no height: the row under the line
    };
    for (const Case &c : cases)
        EXPECT_EQ(table.rowsInRect(c.rect), c.rows) << c.rect.top() << " + " << c.rect.height();

    delegate.rows = 80;
    table.reloadData();
    check("after more rows");
    delegate.everyHeight = 30;
    table.noteHeightOfRowsChanged();
    check("after new heights");
    EXPECT_EQ(table.height(), 80 * 30);
    delegate.rows = 10;
    table.reloadData();
    check("after fewer rows");
}

namespace {

struct Section
{
    QString name;
    QList<std::shared_ptr<Section>> children;
};

/// Sections of files; every cell comes from the reuse queue under one identifier.
class SectionsSource final : public OutlineViewDataSource
{
public:
    QList<std::shared_ptr<Section>> sections;

    [[nodiscard]] static Section &of(const OutlineItem &item) { return *std::static_pointer_cast<Section>(item); }
    int numberOfChildrenOfItem(const OutlineView &, const OutlineItem &item) const override
    {
        return int(item ? of(item).children.size() : sections.size());
    }
    OutlineItem child(const OutlineView &, int index, const OutlineItem &item) const override
    {
        return item ? of(item).children.value(index) : sections.value(index);
    }
    bool isItemExpandable(const OutlineView &, const OutlineItem &item) const override { return !of(item).children.isEmpty(); }
    QWidget *viewForItem(OutlineView &outline, int, const OutlineItem &item) override
    {
        auto *cell = dynamic_cast<RowCell *>(outline.makeViewWithIdentifier(RowCellIdentifier));
        if (!cell) {
            cell = new RowCell;
            cell->setObjectName(RowCellIdentifier);
        }
        cell->label->setText(of(item).name);
        return cell;
    }
};

} // namespace

TEST(TableViewTest, AnOutlineReusesCellsAcrossLevelsWithTheRightIndentation)
{
    SectionsSource source;
    for (int s = 0; s < 30; ++s) {
        auto section = std::make_shared<Section>(Section{QStringLiteral("section %1").arg(s), {}});
        for (int f = 0; f < 40; ++f)
            section->children.append(std::make_shared<Section>(Section{QStringLiteral("file %1.%2").arg(s).arg(f), {}}));
        source.sections.append(section);
    }
    QScrollArea scroll;
    scroll.resize(300, 200);
    scroll.setWidgetResizable(true);
    auto *outline = new OutlineView;
    scroll.setWidget(outline);
    outline->setIndentationPerLevel(12);
    outline->setDataSource(&source);
    scroll.show();
    for (const std::shared_ptr<Section> &section : std::as_const(source.sections))
        outline->expandItem(section);
    QApplication::processEvents();
    ASSERT_EQ(outline->numberOfRows(), 30 * 41);

    QScrollBar &bar = *scroll.verticalScrollBar();
    for (int value = 0; value <= bar.maximum(); value += 170) {
        bar.setValue(value);
        QApplication::processEvents();
        ASSERT_LE(outline->findChildren<RowCell *>().size(), 2 * (11 + 2 * TableView::KeptRowsBeside));
        const TableView::RowRange shown = outline->rowsInRect(outline->visibleRect());
        for (int row = shown.location; row < shown.location + shown.length; ++row) {
            auto *cell = dynamic_cast<RowCell *>(outline->viewAtColumn(0, row, false));
            ASSERT_NE(cell, nullptr);
            ASSERT_EQ(cell->label->text(), SectionsSource::of(outline->itemAtRow(row)).name) << "row " << row;
            ASSERT_EQ(cell->contentsMargins().left(), 12 * outline->levelForRow(row)) << "row " << row;
        }
    }
}
