#pragma once

#include "toolkit/cocoa/TableView.h"

#include <QtCore/QList>
#include <QtCore/QHash>

#include <memory>

namespace purgo {

class OutlineView;

/// An item of an outline: any object, compared by identity. The root is the null item.
using OutlineItem = std::shared_ptr<void>;

/// What an outline shows: the children of each item (the root is null), which items can expand,
/// and the cell view of an item in a column.
class OutlineViewDataSource
{
public:
    virtual ~OutlineViewDataSource() = default;
    [[nodiscard]] virtual int numberOfChildrenOfItem(const OutlineView &outline, const OutlineItem &item) const = 0;
    [[nodiscard]] virtual OutlineItem child(const OutlineView &outline, int index, const OutlineItem &item) const = 0;
    [[nodiscard]] virtual bool isItemExpandable(const OutlineView &outline, const OutlineItem &item) const = 0;
    /// A cell view for `item` in `column`: a new one or one from `makeViewWithIdentifier`; the
    /// outline takes it.
    [[nodiscard]] virtual QWidget *viewForItem(OutlineView &outline, int column, const OutlineItem &item) = 0;
    [[nodiscard]] virtual double heightOfRowByItem(const OutlineView &outline, const OutlineItem &item) const;
    /// Whether `item` heads a group; no item does unless answered otherwise.
    [[nodiscard]] virtual bool isGroupItem(const OutlineView &outline, const OutlineItem &item) const;
    /// A new row view for `item` (the outline takes it); null: a plain `TableRowView`.
    [[nodiscard]] virtual TableRowView *rowViewForItem(OutlineView &outline, const OutlineItem &item);
    /// Whether `view`, which showed `item` before a reload, may go on as the row view of `item`
    /// (moved to its new row; its cells are asked for again): only when `rowViewForItem` would
    /// make a view of the same kind for it, since an item's address may come back for another
    /// item. No unless answered otherwise: each reload makes new row views.
    [[nodiscard]] virtual bool canReuseRowView(const OutlineView &outline, const TableRowView &view, const OutlineItem &item) const;
    /// Whether a click may select `item`; yes unless answered otherwise.
    [[nodiscard]] virtual bool shouldSelectItem(const OutlineView &outline, const OutlineItem &item) const;
};

/// A table whose rows are the visible items of a tree: the root's children, and below each
/// expanded item its children. Column-0 cells are indented by their level (their left contents
/// margin, which a cell with a layout follows). Expanding and collapsing change the rows at
/// once (no animation); the selection follows its item, and a collapse that hides the selected
/// item clears the selection. Expansion is remembered per item across `reloadData`.
class OutlineView : public TableView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OutlineView)

public:
    explicit OutlineView(QWidget *parent = nullptr);
    ~OutlineView() override;

    /// The data source (not owned).
    void setDataSource(OutlineViewDataSource *dataSource);
    [[nodiscard]] OutlineViewDataSource *dataSource() const { return m_dataSource; }

    /// Reads the tree again from the data source.
    void reloadOutline();

    /// The item of `row`, or null.
    [[nodiscard]] OutlineItem itemAtRow(int row) const;
    /// The row of `item`, or −1 when it is not shown.
    [[nodiscard]] int rowForItem(const OutlineItem &item) const;
    /// The level of `row` (0 for the root's children), or −1.
    [[nodiscard]] int levelForRow(int row) const;
    [[nodiscard]] int numberOfChildrenOfItem(const OutlineItem &item) const;
    [[nodiscard]] bool isExpandable(const OutlineItem &item) const;
    [[nodiscard]] bool isItemExpanded(const OutlineItem &item) const;

    /// Expands `item` (and every item below it when `expandChildren`).
    void expandItem(const OutlineItem &item, bool expandChildren = false);
    /// Collapses `item` (and every item below it when `collapseChildren`).
    void collapseItem(const OutlineItem &item, bool collapseChildren = false);
    /// Marks `item` expanded or collapsed without reading the rows again (no signal): for
    /// setting many states before one `reloadOutline`.
    void setItemExpandedWithoutReload(const OutlineItem &item, bool expanded);

    /// Points of indentation per level.
    [[nodiscard]] double indentationPerLevel() const { return m_indentation; }
    void setIndentationPerLevel(double points);

signals:
    void itemDidExpand();
    void itemDidCollapse();

private:
    class Rows;
    struct Row
    {
        OutlineItem item;
        int level = 0;
    };
    void rebuildRows();
    void appendChildren(const OutlineItem &parent, int level);
    void setExpandedRecursively(const OutlineItem &item, bool expanded, bool recursive);

    OutlineViewDataSource *m_dataSource = nullptr; // Not owned.
    std::unique_ptr<Rows> m_tableDelegate;
    QList<Row> m_rows;
    QHash<const void *, std::weak_ptr<void>> m_expanded; // an address counts while its item lives
    double m_indentation = 16.0;
};

} // namespace purgo
