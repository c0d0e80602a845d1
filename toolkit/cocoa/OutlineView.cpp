/*
 * Shows a tree in a flat table by keeping a list of the visible items with their levels. That list
 * is rebuilt from the data source by a depth-first walk that enters expanded items only, and the
 * private delegate answers the table's questions by looking rows up in it. Expanding or collapsing
 * first changes the set of expanded items, then rebuilds the list, reloads the table and restores
 * the selection by item. Changing the expansion without a reload leaves the visible rows as they
 * are until the next rebuild.
 */
#include "toolkit/cocoa/OutlineView.h"

namespace purgo {

double OutlineViewDataSource::heightOfRowByItem(const OutlineView &outline, const OutlineItem &) const
{
    return outline.rowHeight();
}

bool OutlineViewDataSource::isGroupItem(const OutlineView &, const OutlineItem &) const
{
    return false;
}

TableRowView *OutlineViewDataSource::rowViewForItem(OutlineView &, const OutlineItem &)
{
    return nullptr;
}

bool OutlineViewDataSource::shouldSelectItem(const OutlineView &, const OutlineItem &) const
{
    return true;
}

bool OutlineViewDataSource::canReuseRowView(const OutlineView &, const TableRowView &, const OutlineItem &) const
{
    return false;
}

/// The table's delegate: the rows of the outline.
class OutlineView::Rows final : public TableViewDelegate
{
public:
    explicit Rows(OutlineView &outline) : m_outline(outline) {}

    [[nodiscard]] int numberOfRows(const TableView &) const override { return int(m_outline.m_rows.size()); }

    [[nodiscard]] QWidget *viewForCell(TableView &, int column, int row) override
    {
        // The list is replaced before the table reloads, so a row number coming from the table is
        // checked against the current list.
        if (!m_outline.m_dataSource || row < 0 || row >= m_outline.m_rows.size())
            return nullptr;
        const Row &entry = m_outline.m_rows.at(row);
        QWidget *view = m_outline.m_dataSource->viewForItem(m_outline, column, entry.item);
        if (view && column == 0) {
            QMargins margins = view->contentsMargins();
            // Only the first column is indented. The left margin is set, not added to, so a view
            // handed out again does not drift; level 2 at 16 points gives 32, and fractions are
            // cut off.
            margins.setLeft(int(entry.level * m_outline.m_indentation));
            view->setContentsMargins(margins);
        }
        return view;
    }

    [[nodiscard]] TableRowView *rowViewForRow(TableView &, int row) override
    {
        if (!m_outline.m_dataSource || row < 0 || row >= m_outline.m_rows.size())
            return nullptr;
        return m_outline.m_dataSource->rowViewForItem(m_outline, m_outline.m_rows.at(row).item);
    }

    [[nodiscard]] const void *identityOfRow(const TableView &, int row) const override
    {
        if (!m_outline.m_dataSource || row < 0 || row >= m_outline.m_rows.size())
            return nullptr;
        // The item's address stays the same when rows above it come or go, unlike its row number.
        return m_outline.m_rows.at(row).item.get();
    }

    [[nodiscard]] bool canReuseRowView(const TableView &, const TableRowView &view, int row) const override
    {
        if (!m_outline.m_dataSource || row < 0 || row >= m_outline.m_rows.size())
            return false;
        return m_outline.m_dataSource->canReuseRowView(m_outline, view, m_outline.m_rows.at(row).item);
    }

    [[nodiscard]] bool shouldSelectRow(const TableView &, int row) const override
    {
        if (!m_outline.m_dataSource || row < 0 || row >= m_outline.m_rows.size())
            return true;
        return m_outline.m_dataSource->shouldSelectItem(m_outline, m_outline.m_rows.at(row).item);
    }

    [[nodiscard]] double heightOfRow(const TableView &table, int row) const override
    {
        if (!m_outline.m_dataSource || row < 0 || row >= m_outline.m_rows.size())
            return table.rowHeight();
        return m_outline.m_dataSource->heightOfRowByItem(m_outline, m_outline.m_rows.at(row).item);
    }

private:
    OutlineView &m_outline;
};

OutlineView::OutlineView(QWidget *parent) : TableView(parent), m_tableDelegate(std::make_unique<Rows>(*this))
{
    setDelegate(m_tableDelegate.get());
}

OutlineView::~OutlineView()
{
    // The delegate is a member and so is destroyed before the `TableView` base; this call comes
    // while both still exist.
    forgetDelegate();
}

void OutlineView::setDataSource(OutlineViewDataSource *dataSource)
{
    // The row views of another source go with it.
    if (dataSource != m_dataSource)
        letGoOfRowViews();
    m_dataSource = dataSource;
    reloadOutline();
}

void OutlineView::reloadOutline()
{
    rebuildRows();
}

void OutlineView::setIndentationPerLevel(double points)
{
    m_indentation = points;
    // Indentation affects only cell margins, so the row list can stay.
    reloadData();
}

// A null parent stands for the root. An item is followed at once by its visible descendants: A
// (expanded, with B and C) and then D give A 0, B 1, C 1, D 0. Null children are skipped and take
// no row.
void OutlineView::appendChildren(const OutlineItem &parent, int level)
{
    const int count = numberOfChildrenOfItem(parent);
    for (int i = 0; i < count; ++i) {
        OutlineItem item = m_dataSource->child(*this, i, parent);
        if (!item)
            continue;
        m_rows.append({item, level});
        if (isItemExpanded(item))
            appendChildren(item, level + 1);
    }
}

void OutlineView::rebuildRows()
{
    // Taken before the list is cleared, as the lookup reads it. Holding the item also keeps it
    // alive, so its address cannot pass to a new item during the rebuild.
    const OutlineItem selected = itemAtRow(selectedRow());
    m_rows.clear();
    if (m_dataSource)
        appendChildren(nullptr, 0);
    // The table keeps its selected row number across a reload; move it to the item's new row.
    const int row = rowForItem(selected);
    // If the selected item moves from row 5 to row 2, the selection is cleared, the table reloads
    // and row 2 is selected. If the item is no longer visible, `row` is -1 and nothing is selected
    // again.
    if (row != selectedRow())
        selectRow(-1);
    reloadData();
    if (row >= 0)
        selectRow(row);
}

OutlineItem OutlineView::itemAtRow(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).item : nullptr;
}

int OutlineView::rowForItem(const OutlineItem &item) const
{
    if (!item)
        return -1;
    for (int row = 0; row < m_rows.size(); ++row)
        if (m_rows.at(row).item.get() == item.get())
            return row;
    return -1;
}

int OutlineView::levelForRow(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).level : -1;
}

int OutlineView::numberOfChildrenOfItem(const OutlineItem &item) const
{
    // Without a data source, or with a negative answer, the count is 0, so loops over children do
    // not run.
    return m_dataSource ? std::max(0, m_dataSource->numberOfChildrenOfItem(*this, item)) : 0;
}

bool OutlineView::isExpandable(const OutlineItem &item) const
{
    return item && m_dataSource && m_dataSource->isItemExpandable(*this, item);
}

bool OutlineView::isItemExpanded(const OutlineItem &item) const
{
    if (!item)
        return false;
    const auto it = m_expanded.constFind(item.get());
    // Entries are keyed by address but hold weak references. If an item has died and a new one has
    // its address, the lock does not give the new item and it reads as collapsed.
    return it != m_expanded.cend() && it->lock() == item;
}

void OutlineView::setExpandedRecursively(const OutlineItem &item, bool expanded, bool recursive)
{
    if (!isExpandable(item))
        return;
    if (expanded)
        m_expanded.insert(item.get(), item);
    else
        m_expanded.remove(item.get());
    if (!recursive)
        return;
    const int count = numberOfChildrenOfItem(item);
    // Goes through the data source, not the row list, so descendants that are not visible are
    // reached too. A null or unexpandable child ends its branch at the check above.
    for (int i = 0; i < count; ++i)
        setExpandedRecursively(m_dataSource->child(*this, i, item), expanded, true);
}

void OutlineView::expandItem(const OutlineItem &item, bool expandChildren)
{
    if (!isExpandable(item))
        return;
    setExpandedRecursively(item, true, expandChildren);
    rebuildRows();
    // Emitted after the rebuild, so receivers see the new rows; it is also sent if the item was
    // already expanded.
    emit itemDidExpand();
}

void OutlineView::setItemExpandedWithoutReload(const OutlineItem &item, bool expanded)
{
    setExpandedRecursively(item, expanded, false);
}

void OutlineView::collapseItem(const OutlineItem &item, bool collapseChildren)
{
    if (!isExpandable(item))
        return;
    // Without `collapseChildren` the descendants keep their own state, so those that were open
    // show open again when this item is next expanded.
    setExpandedRecursively(item, false, collapseChildren);
    rebuildRows();
    emit itemDidCollapse();
}

} // namespace purgo
