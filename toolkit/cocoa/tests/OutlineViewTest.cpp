/*
 * Runs an OutlineView over small trees in memory and checks the rows, row views, cells and
 * selection it ends up with after expanding, collapsing, reloading and changing data source. The
 * sources answer from shared Node trees, where a null item means the root, which has no row of its
 * own. An outline item is the node's own shared pointer, so a test can keep a node, change its
 * children and ask the outline about that same item. The sources differ in whether they supply row
 * views and whether they take cells back for reuse.
 */
#include "toolkit/cocoa/OutlineView.h"

#include <gtest/gtest.h>

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QLabel>

using namespace purgo;

namespace {

struct Node
{
    QString name;
    QList<std::shared_ptr<Node>> children;
};

// Trees are built from the inside out: node("b1", {node("b1x")}) is a parent of one, and a call
// without a list makes a leaf.
std::shared_ptr<Node> node(const QString &name, QList<std::shared_ptr<Node>> children = {})
{
    return std::make_shared<Node>(Node{name, std::move(children)});
}

/// A tree of named nodes; a node is expandable when it has children.
class TreeSource final : public OutlineViewDataSource
{
public:
    explicit TreeSource(std::shared_ptr<Node> root) : m_root(std::move(root)) {}

    // The cast is unchecked: the item must be non-null and must point to a Node. Callers that can
    // receive the null root item test for it first.
    [[nodiscard]] static Node &of(const OutlineItem &item) { return *std::static_pointer_cast<Node>(item); }
    [[nodiscard]] int numberOfChildrenOfItem(const OutlineView &, const OutlineItem &item) const override
    {
        return int((item ? of(item) : *m_root).children.size());
    }
    [[nodiscard]] OutlineItem child(const OutlineView &, int index, const OutlineItem &item) const override
    {
        // QList::value gives a default-constructed pointer for an index out of range, so such a
        // request yields a null item rather than an assertion.
        return (item ? of(item) : *m_root).children.value(index);
    }
    [[nodiscard]] bool isItemExpandable(const OutlineView &, const OutlineItem &item) const override
    {
        return !of(item).children.isEmpty();
    }
    [[nodiscard]] QWidget *viewForItem(OutlineView &, int, const OutlineItem &item) override
    {
        return new QLabel(of(item).name);
    }

private:
    std::shared_ptr<Node> m_root;
};

// Flattens the current rows into text with one dash per level, so one comparison checks order,
// nesting and names together: b1x inside b1 inside b is at level 2 and reads "--b1x".
QStringList rowNames(const OutlineView &outline)
{
    QStringList names;
    for (int row = 0; row < outline.numberOfRows(); ++row)
        names << QString(outline.levelForRow(row), QLatin1Char('-')) + TreeSource::of(outline.itemAtRow(row)).name;
    return names;
}

} // namespace

TEST(OutlineView, RowsFollowExpansionAndTheSelectionFollowsItsItem)
{
    // b1 and b are kept in variables because the test later passes these same pointers to the
    // outline as items; b1 has a child of its own so that recursive and plain expansion give
    // different rows.
    const auto b1 = node("b1", {node("b1x")});
    const auto b = node("b", {b1, node("b2")});
    TreeSource source(node("root", {node("a"), b, node("c")}));
    OutlineView outline;
    outline.resize(200, 300);
    outline.setDataSource(&source);
    EXPECT_EQ(rowNames(outline), QStringList({"a", "b", "c"}));

    outline.selectRow(2); // c
    // Opening b puts two rows above c, which takes the selection from row 2 to row 4. b1 stays
    // closed, since only b itself was asked to open.
    outline.expandItem(b);
    EXPECT_EQ(rowNames(outline), QStringList({"a", "b", "-b1", "-b2", "c"}));
    EXPECT_EQ(outline.selectedRow(), 4) << "the selection moved with its item";
    EXPECT_FALSE(outline.isItemExpanded(b1));

    outline.collapseItem(b);
    // With true the descendants open as well, so b1x appears at row 3, below a, b and b1.
    outline.expandItem(b, true);
    EXPECT_EQ(rowNames(outline), QStringList({"a", "b", "-b1", "--b1x", "-b2", "c"}));
    outline.selectRow(3); // b1x
    // The selected b1x loses its row here. The selection is cleared, neither passing to b nor
    // staying on a row number, and b1 forgets that it was open.
    outline.collapseItem(b, true);
    EXPECT_EQ(rowNames(outline), QStringList({"a", "b", "c"}));
    EXPECT_EQ(outline.selectedRow(), -1) << "the selected item was hidden";
    EXPECT_FALSE(outline.isItemExpanded(b1)) << "collapsed with its children";

    outline.expandItem(outline.itemAtRow(0));
    EXPECT_EQ(rowNames(outline), QStringList({"a", "b", "c"})) << "a leaf does not expand";
    // Only rows 0 to 2 exist now, so row 7 has no item; b1 is still in the tree but hidden, so it
    // has no row and gives -1.
    EXPECT_EQ(outline.itemAtRow(7), nullptr);
    EXPECT_EQ(outline.rowForItem(b1), -1);
}

namespace {

/// Gives the rows of items with children a row view of their own.
class RowViewSource final : public OutlineViewDataSource
{
public:
    // Questions about the tree and its cells go on to m_tree, so the row views are the only
    // difference from TreeSource.
    explicit RowViewSource(std::shared_ptr<Node> root) : m_tree(std::move(root)) {}
    [[nodiscard]] int numberOfChildrenOfItem(const OutlineView &o, const OutlineItem &item) const override
    {
        return m_tree.numberOfChildrenOfItem(o, item);
    }
    [[nodiscard]] OutlineItem child(const OutlineView &o, int index, const OutlineItem &item) const override
    {
        return m_tree.child(o, index, item);
    }
    [[nodiscard]] bool isItemExpandable(const OutlineView &o, const OutlineItem &item) const override
    {
        return m_tree.isItemExpandable(o, item);
    }
    [[nodiscard]] QWidget *viewForItem(OutlineView &o, int column, const OutlineItem &item) override
    {
        return m_tree.viewForItem(o, column, item);
    }
    [[nodiscard]] TableRowView *rowViewForItem(OutlineView &, const OutlineItem &item) override
    {
        // Returning null for a leaf leaves the outline to use its plain row view, which the test
        // recognises by its empty object name.
        if (TreeSource::of(item).children.isEmpty())
            return nullptr;
        auto *row = new TableRowView;
        row->setObjectName(QStringLiteral("parent row"));
        return row;
    }

private:
    TreeSource m_tree;
};

} // namespace

TEST(OutlineView, TheDataSourceMayGiveEachItemItsRowView)
{
    RowViewSource source(node(QStringLiteral("root"), {node(QStringLiteral("a"), {node(QStringLiteral("a1"))})}));
    OutlineView outline;
    outline.resize(200, 200);
    outline.setDataSource(&source);
    // Opening a brings in the leaf a1 as row 1, which gives the test one row of each kind.
    outline.expandItem(outline.itemAtRow(0));
    ASSERT_EQ(outline.numberOfRows(), 2);
    EXPECT_EQ(outline.rowViewAtRow(0, true)->objectName(), QStringLiteral("parent row"));
    EXPECT_TRUE(outline.rowViewAtRow(1, true)->objectName().isEmpty()); // the plain row view
    EXPECT_NE(qobject_cast<QLabel *>(outline.viewAtColumn(0, 0, true)), nullptr);
}

namespace {

/// Cells of one reusable kind, as the screens make them.
class ReusingSource final : public OutlineViewDataSource
{
public:
    explicit ReusingSource(std::shared_ptr<Node> root) : m_root(std::move(root)) {}
    [[nodiscard]] int numberOfChildrenOfItem(const OutlineView &, const OutlineItem &item) const override
    {
        return int((item ? TreeSource::of(item) : *m_root).children.size());
    }
    [[nodiscard]] OutlineItem child(const OutlineView &, int index, const OutlineItem &item) const override
    {
        return (item ? TreeSource::of(item) : *m_root).children.value(index);
    }
    // Nothing opens, so the rows are just the root's direct children.
    [[nodiscard]] bool isItemExpandable(const OutlineView &, const OutlineItem &) const override { return false; }
    [[nodiscard]] QWidget *viewForItem(OutlineView &outline, int, const OutlineItem &item) override
    {
        // A null result, or a view that is not a QLabel, leads to a new label. It is named with
        // the same string that is asked for here.
        auto *label = qobject_cast<QLabel *>(outline.makeViewWithIdentifier(QStringLiteral("Cell")));
        if (!label) {
            label = new QLabel;
            label->setObjectName(QStringLiteral("Cell"));
            // A QLabel takes no focus by default; this policy lets it be focused by tab or click.
            label->setFocusPolicy(Qt::StrongFocus);
        }
        // Set on both paths, because a reused label still shows the text of the item it served
        // before.
        label->setText(TreeSource::of(item).name);
        return label;
    }

private:
    std::shared_ptr<Node> m_root;
};

} // namespace

TEST(OutlineView, GoesWithItsWindowWhileItsDataSourceLives)
{
    // The window goes first (as a screen's window may at quit), with the focus in a reusable cell.
    ReusingSource source(node(QStringLiteral("root"), {node(QStringLiteral("a")), node(QStringLiteral("b"))}));
    // Held by pointer so that the test can destroy the window at a chosen moment, while source is
    // still alive.
    auto window = std::make_unique<QWidget>();
    window->resize(300, 200);
    // The window owns the outline as its child, so nothing here deletes it separately.
    auto *outline = new OutlineView(window.get());
    outline->resize(300, 200);
    outline->setDataSource(&source);
    window->show();
    QWidget *cell = outline->viewAtColumn(0, 0, true);
    ASSERT_NE(cell, nullptr);
    cell->setFocus();
    // Destroys the window and the outline in it after a cell was given the focus; cell must not be
    // used from here on.
    window.reset(); // must not crash
    SUCCEED();
}

namespace {

/// Keeps the row views of items across reloads while they are of the item's kind; cells come
/// back to the item they showed.
class KeepingSource final : public OutlineViewDataSource
{
public:
    explicit KeepingSource(std::shared_ptr<Node> root) : m_root(std::move(root)) {}
    // Lets a test change the tree after the outline has loaded it. Nothing here tells the outline,
    // so a reloadOutline call has to follow.
    [[nodiscard]] Node &root() const { return *m_root; }
    [[nodiscard]] int numberOfChildrenOfItem(const OutlineView &, const OutlineItem &item) const override
    {
        return int((item ? TreeSource::of(item) : *m_root).children.size());
    }
    [[nodiscard]] OutlineItem child(const OutlineView &, int index, const OutlineItem &item) const override
    {
        return (item ? TreeSource::of(item) : *m_root).children.value(index);
    }
    [[nodiscard]] bool isItemExpandable(const OutlineView &, const OutlineItem &item) const override
    {
        return !TreeSource::of(item).children.isEmpty();
    }
    [[nodiscard]] QWidget *viewForItem(OutlineView &outline, int, const OutlineItem &item) override
    {
        const Node *shown = &TreeSource::of(item);
        // The condition accepts only a label tagged with this node's address, so a label that
        // showed a1 is not handed to b. The address is compared and never dereferenced.
        auto *label = qobject_cast<QLabel *>(outline.makeViewWithIdentifier(QStringLiteral("Cell"), [shown](const QWidget &view) {
            return view.property("node").value<quintptr>() == quintptr(shown);
        }));
        if (!label) {
            label = new QLabel;
            label->setObjectName(QStringLiteral("Cell"));
        }
        // The tag has to be on new labels too, or the condition above could not find them at the
        // next reload.
        label->setProperty("node", quintptr(shown));
        label->setText(shown->name + suffix);
        return label;
    }
    [[nodiscard]] TableRowView *rowViewForItem(OutlineView &, const OutlineItem &item) override
    {
        // Makes a new view at every call; whether an older one may stay is decided in
        // canReuseRowView.
        auto *row = new TableRowView;
        row->setObjectName(kindOf(item));
        return row;
    }
    [[nodiscard]] bool canReuseRowView(const OutlineView &, const TableRowView &view, const OutlineItem &item) const override
    {
        // The name records the item's kind when the row view was made, while kindOf looks at its
        // children now. A leaf that has since gained a child compares "leaf" with "parent" and is
        // refused.
        return view.objectName() == kindOf(item);
    }
    // Changing this between reloads shows whether a kept cell had its text written again.
    QString suffix;

private:
    [[nodiscard]] static QString kindOf(const OutlineItem &item)
    {
        return TreeSource::of(item).children.isEmpty() ? QStringLiteral("leaf") : QStringLiteral("parent");
    }
    std::shared_ptr<Node> m_root;
};

} // namespace

TEST(OutlineView, AReloadKeepsTheRowViewsAndCellsOfItemsStillShownWhenTheDataSourceAgrees)
{
    const auto a = node(QStringLiteral("a"), {node(QStringLiteral("a1")), node(QStringLiteral("a2"))});
    const auto b = node(QStringLiteral("b"));
    KeepingSource source(node(QStringLiteral("root"), {a, b}));
    OutlineView outline;
    outline.resize(200, 400);
    outline.setDataSource(&source);
    outline.expandItem(a);
    ASSERT_EQ(outline.numberOfRows(), 4);
    outline.selectRow(3); // b
    // Keyed by item address because row numbers shift in the reload. A QPointer turns null when
    // its widget is deleted, so the test can tell a discarded view from a kept one.
    QHash<const void *, QPointer<TableRowView>> rowViews;
    QHash<const void *, QPointer<QWidget>> cells;
    for (int row = 0; row < 4; ++row) {
        rowViews.insert(outline.itemAtRow(row).get(), outline.rowViewAtRow(row, false));
        cells.insert(outline.itemAtRow(row).get(), outline.viewAtColumn(0, row, false));
    }

    // A new item above the others, and b turns into a parent: its row view is of another kind.
    source.root().children.prepend(node(QStringLiteral("new")));
    // b gains a child but is not opened, so the reload gives five rows: new, a, a1, a2 and b.
    b->children.append(node(QStringLiteral("b1")));
    source.suffix = QStringLiteral("!");
    outline.reloadOutline();
    ASSERT_EQ(outline.numberOfRows(), 5);
    // Rows 1 to 3 are a, a1 and a2, which existed before and kept their kind. Row 0 is new and row
    // 4 changed kind, so neither is expected to keep its row view.
    for (int row = 1; row < 4; ++row) {
        const void *item = outline.itemAtRow(row).get();
        EXPECT_EQ(outline.rowViewAtRow(row, false), rowViews.value(item).data()) << "row " << row;
        EXPECT_EQ(outline.viewAtColumn(0, row, false), cells.value(item).data()) << "row " << row;
        // A kept row view must also move: the one for a was made at row 0 and now belongs at row
        // 1.
        EXPECT_EQ(outline.rowViewAtRow(row, false)->geometry(), outline.rectOfRow(row).toRect());
    }
    // The cell at row 2 is the same widget as before, yet its text must carry the new suffix.
    EXPECT_EQ(qobject_cast<QLabel *>(outline.viewAtColumn(0, 2, false))->text(), QStringLiteral("a1!"));
    EXPECT_EQ(outline.rowViewAtRow(4, false)->objectName(), QStringLiteral("parent"));
    EXPECT_TRUE(rowViews.value(b.get()).isNull()) << "a leaf's row view does not show a parent";
    EXPECT_EQ(outline.selectedRow(), 4) << "the selection followed its item";
    EXPECT_TRUE(outline.rowViewAtRow(4, false)->isSelected());
    // Row 3 was selected as b before the reload and now shows a2, so a selection left on the row
    // number would be caught here.
    for (int row = 0; row < 4; ++row)
        EXPECT_FALSE(outline.rowViewAtRow(row, false)->isSelected()) << "row " << row;

    // Another data source over the same items makes its own row views.
    KeepingSource sameItems(node(QStringLiteral("root"), source.root().children));
    const QPointer<TableRowView> ofTheFirst = outline.rowViewAtRow(1, false);
    ASSERT_FALSE(ofTheFirst.isNull());
    outline.setDataSource(&sameItems);
    EXPECT_TRUE(ofTheFirst.isNull());
    EXPECT_EQ(outline.numberOfRows(), 5);

    // A data source that does not answer gets new row views at every reload, as before.
    RowViewSource plain(node(QStringLiteral("root"), {node(QStringLiteral("x"), {node(QStringLiteral("x1"))})}));
    OutlineView other;
    other.resize(200, 200);
    other.setDataSource(&plain);
    // RowViewSource does not override canReuseRowView, so the base class's answer applies. The old
    // view must go even though x is still a parent, and its replacement carries the same name.
    const QPointer<TableRowView> first = other.rowViewAtRow(0, true);
    other.reloadOutline();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(other.rowViewAtRow(0, false)->objectName(), QStringLiteral("parent row"));
}
