/*
 * Tests an outline that flattens a tree of items into table rows, through three data sources: a
 * plain tree, one that adds its own row views and one that reuses cells. Items are shared pointers
 * to Node, and a null item stands for the root, which has no row of its own. Sources are declared
 * before the outline or window, so they outlive the views that call them.
 */
#include "packages/cocoa/OutlineView.h"

#include <gtest/gtest.h>

#include <QtCore/QHash>
#include <QtWidgets/QLabel>

using namespace purgo;

namespace {

struct Node
{
    QString name;
    QList<std::shared_ptr<Node>> children;
};

std::shared_ptr<Node> node(const QString &name, QList<std::shared_ptr<Node>> children = {})
{
    return std::make_shared<Node>(Node{name, std::move(children)});
}

/// A tree of named nodes; a node is expandable when it has children.
class TreeSource final : public OutlineViewDataSource
{
public:
    explicit TreeSource(std::shared_ptr<Node> root) : m_root(std::move(root)) {}

    // Needs a non-null item. The cast's temporary pointer ends here, so the reference holds as
    // long as the tree or the caller keeps the node.
    [[nodiscard]] static Node &of(const OutlineItem &item) { return *std::static_pointer_cast<Node>(item); }
    [[nodiscard]] int numberOfChildrenOfItem(const OutlineView &, const OutlineItem &item) const override
    {
        return int((item ? of(item) : *m_root).children.size());
    }
    [[nodiscard]] OutlineItem child(const OutlineView &, int index, const OutlineItem &item) const override
    {
        // value() gives a null item for an index out of range instead of asserting.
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

// Writes a row as one dash per level and the name, so b1x, two levels down, reads --b1x and one
// list checks order and depth together.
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
    // Kept in variables since expandItem and rowForItem are given the same nodes the tree holds.
    const auto b1 = node("b1", {node("b1x")});
    const auto b = node("b", {b1, node("b2")});
    TreeSource source(node("root", {node("a"), b, node("c")}));
    OutlineView outline;
    outline.resize(200, 300);
    outline.setDataSource(&source);
    EXPECT_EQ(rowNames(outline), QStringList({"a", "b", "c"}));

    // Row 2 is c; opening b puts b1 and b2 above it, so it must move to row 4.
    outline.selectRow(2); // c
    outline.expandItem(b);
    EXPECT_EQ(rowNames(outline), QStringList({"a", "b", "-b1", "-b2", "c"}));
    EXPECT_EQ(outline.selectedRow(), 4) << "the selection moved with its item";
    EXPECT_FALSE(outline.isItemExpanded(b1));

    outline.collapseItem(b);
    // True opens the descendants too, which brings b1x into view; the plain call above left b1
    // closed.
    outline.expandItem(b, true);
    EXPECT_EQ(rowNames(outline), QStringList({"a", "b", "-b1", "--b1x", "-b2", "c"}));
    outline.selectRow(3); // b1x
    outline.collapseItem(b, true);
    EXPECT_EQ(rowNames(outline), QStringList({"a", "b", "c"}));
    EXPECT_EQ(outline.selectedRow(), -1) << "the selected item was hidden";
    EXPECT_FALSE(outline.isItemExpanded(b1)) << "collapsed with its children";

    outline.expandItem(outline.itemAtRow(0));
    EXPECT_EQ(rowNames(outline), QStringList({"a", "b", "c"})) << "a leaf does not expand";
    // Past the last row the item is null, and b1, hidden under the closed b, has no row.
    EXPECT_EQ(outline.itemAtRow(7), nullptr);
    EXPECT_EQ(outline.rowForItem(b1), -1);
}

namespace {

/// Gives the rows of items with children a row view of their own.
class RowViewSource final : public OutlineViewDataSource
{
public:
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
        // Null asks for the plain row view, which the test tells apart by its empty object name.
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
    // Opens a so that both kinds of row exist: a with a child, a1 without.
    outline.expandItem(outline.itemAtRow(0));
    ASSERT_EQ(outline.numberOfRows(), 2);
    EXPECT_EQ(outline.rowViewAtRow(0, true)->objectName(), QStringLiteral("parent row"));
    EXPECT_TRUE(outline.rowViewAtRow(1, true)->objectName().isEmpty()); // the plain row view
    // The cell is still found inside the custom row view.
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
    [[nodiscard]] bool isItemExpandable(const OutlineView &, const OutlineItem &) const override { return false; }
    [[nodiscard]] QWidget *viewForItem(OutlineView &outline, int, const OutlineItem &item) override
    {
        // A cell that waits for reuse comes first; null means a new one is needed.
        auto *label = qobject_cast<QLabel *>(outline.makeViewWithIdentifier(QStringLiteral("Cell")));
        if (!label) {
            label = new QLabel;
            // Has to equal the identifier asked for above: TableView::dropRows picks the reuse
            // queue by object name.
            label->setObjectName(QStringLiteral("Cell"));
            // A QLabel takes no focus by default, and the last test puts the focus in a cell.
            label->setFocusPolicy(Qt::StrongFocus);
        }
        // Set for new and reused labels alike; a reused one still carries its former item's name.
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
    auto window = std::make_unique<QWidget>();
    window->resize(300, 200);
    auto *outline = new OutlineView(window.get());
    outline->resize(300, 200);
    outline->setDataSource(&source);
    window->show();
    QWidget *cell = outline->viewAtColumn(0, 0, true);
    ASSERT_NE(cell, nullptr);
    cell->setFocus();
    // Deletes the window with the outline inside it, cells in place and the focus requested for
    // one, while the source pointer is still valid.
    window.reset(); // must not crash
    SUCCEED();
}
