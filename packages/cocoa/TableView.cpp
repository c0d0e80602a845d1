/*
 * Shows a delegate's rows as live widgets, kept mainly for the rows in or near the visible part of
 * the table. Cached row offsets turn heights into geometry; makeVisibleRows finds the visible
 * range from them, drops rows that are far off and builds the ones that came into view. Scrolling,
 * resizing, reloading and height changes lead to that method. Dropped cells wait in a queue per
 * identifier, from which the delegate can take them back through makeViewWithIdentifier while it
 * builds another row. Offsets must be invalidated before geometry is read whenever heights may
 * have changed.
 */
#include "packages/cocoa/TableView.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cmath>

namespace purgo {

namespace {

// QScrollArea::setWidget puts its widget inside the viewport, so the scroll area is the
// grandparent. Null when the table has no parent or sits in something else.
QScrollArea *scrollAreaOf(const QWidget *table)
{
    QWidget *viewport = table->parentWidget();
    return viewport ? qobject_cast<QScrollArea *>(viewport->parentWidget()) : nullptr;
}

} // namespace

void TableRowView::setSelected(bool selected)
{
    m_selected = selected;
    const BackgroundStyle style = selected ? BackgroundStyle::emphasized : BackgroundStyle::normal;
    for (TableCellView *cell : findChildren<TableCellView *>(Qt::FindDirectChildrenOnly))
        cell->setBackgroundStyle(style);
    setNeedsDisplay();
}

void TableRowView::drawSelectionInRect(QPainter &, const QRectF &) {}

void TableRowView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    View::drawRect(painter, dirtyRect);
    if (m_selected)
        drawSelectionInRect(painter, dirtyRect);
}

double TableViewDelegate::heightOfRow(const TableView &table, int) const
{
    return table.rowHeight();
}

bool TableViewDelegate::isGroupRow(const TableView &, int) const
{
    return false;
}

bool TableViewDelegate::shouldSelectRow(const TableView &, int) const
{
    return true;
}

TableRowView *TableViewDelegate::rowViewForRow(TableView &, int)
{
    return nullptr;
}

TableView::TableView(QWidget *parent) : View(parent) {}

TableView::~TableView() = default;

void TableView::setDelegate(TableViewDelegate *delegate)
{
    m_delegate = delegate;
    reloadData();
}

void TableView::setNumberOfColumns(int columns)
{
    m_columns = std::max(1, columns);
    reloadData();
}

void TableView::setRowHeight(double height)
{
    m_rowHeight = height;
    reloadData();
}

int TableView::numberOfRows() const
{
    return m_delegate ? std::max(0, m_delegate->numberOfRows(*this)) : 0;
}

void TableView::reloadData()
{
    // keys() is a copy, which dropRows needs because it removes entries from m_rows as it goes.
    // Rows go first so that the new layout starts without views of the old content.
    dropRows(m_rows.keys());
    invalidateRowOffsets();
    // A selected row past the new end is forgotten without selectionDidChange; one still in range
    // stays selected by index, whatever it shows now.
    if (m_selectedRow >= numberOfRows())
        m_selectedRow = -1;
    updateHeight();
    makeVisibleRows();
}

void TableView::noteHeightOfRowsChanged()
{
    invalidateRowOffsets();
    updateHeight();
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
        layoutRow(it.key());
    makeVisibleRows();
}

// Running sum of the row heights, rebuilt on demand, with one more entry than rows: heights 24, 0
// and 30 give 0, 24, 24, 54. Row r spans entries r to r + 1, and the last entry is the total
// height. No rows still leave a single 0, so back() is valid.
const std::vector<double> &TableView::rowOffsets() const
{
    const int rows = numberOfRows();
    if (m_offsetsValid && m_offsets.size() == size_t(rows) + 1)
        return m_offsets;
    m_offsets.assign(size_t(rows) + 1, 0.0);
    // Negative heights count as 0, since the binary searches need offsets that do not decrease.
    for (int r = 0; r < rows; ++r)
        m_offsets[size_t(r) + 1] = m_offsets[size_t(r)] + std::max(0.0, m_delegate->heightOfRow(*this, r));
    m_offsetsValid = true;
    return m_offsets;
}

QRectF TableView::rectOfRow(int row) const
{
    if (row < 0 || row >= numberOfRows())
        return {};
    const std::vector<double> &offsets = rowOffsets();
    const double top = offsets[size_t(row)];
    return QRectF(0, top, width(), offsets[size_t(row) + 1] - top);
}

namespace {

/// The row whose span [offsets[r], offsets[r + 1]) holds `y`, or −1.
int rowAtOffset(const std::vector<double> &offsets, double y)
{
    if (offsets.size() < 2 || y < offsets.front() || y >= offsets.back())
        return -1;
    // The first top below `y`, less one; rows of no height are passed over.
    const auto above = std::upper_bound(offsets.cbegin(), offsets.cend(), y);
    // With tops 0, 24, 24, 54 and y = 24 the first greater entry is 54 at index 3, giving row 2
    // instead of the empty row 1.
    return int(above - offsets.cbegin()) - 1;
}

} // namespace

int TableView::rowAtPoint(const QPointF &point) const
{
    if (point.x() < 0 || point.x() >= width())
        return -1;
    return rowAtOffset(rowOffsets(), point.y());
}

// Searches the row ends, then walks down while rows overlap. Take four rows of 24 and a rect from
// 30 to 80: the first end past 30 is 48, so row 1 is first; rows 2 and 3 start at 48 and 72, above
// 80, so the result is {1, 3}. An empty table or a rect beyond the rows gives {0, 0}.
TableView::RowRange TableView::rowsInRect(const QRectF &rect) const
{
    const std::vector<double> &offsets = rowOffsets();
    const int rows = int(offsets.size()) - 1;
    // The first row ending below the rect's top, up to the last starting above its bottom.
    const int first = int(std::upper_bound(offsets.cbegin() + 1, offsets.cend(), rect.top()) - offsets.cbegin()) - 1;
    int end = first;
    while (end < rows && offsets[size_t(end)] < rect.bottom() && offsets[size_t(end) + 1] > rect.top())
        ++end;
    if (end == first)
        return RowRange{0, 0};
    return RowRange{first, end - first};
}

QRectF TableView::visibleRect() const
{
    const QWidget *viewport = parentWidget();
    if (!scrollAreaOf(this) || !viewport)
        return QRectF(rect());
    const QRectF shown(QPointF(mapFrom(viewport, QPoint(0, 0))), QSizeF(viewport->size()));
    return shown.intersected(QRectF(rect()));
}

void TableView::scrollPoint(const QPointF &point)
{
    if (QScrollArea *area = scrollAreaOf(this)) {
        area->verticalScrollBar()->setValue(int(std::lround(point.y())));
        area->horizontalScrollBar()->setValue(int(std::lround(point.x())));
    }
    makeVisibleRows();
}

TableRowView *TableView::rowViewAtRow(int row, bool makeIfNecessary)
{
    if (row < 0 || row >= numberOfRows())
        return nullptr;
    if (TableRowView *existing = m_rows.value(row))
        return existing;
    if (!makeIfNecessary || !m_delegate)
        return nullptr;
    TableRowView *rowView = m_delegate->rowViewForRow(*this, row);
    if (!rowView)
        rowView = new TableRowView;
    rowView->setParent(this);
    rowView->setGroupRowStyle(m_delegate->isGroupRow(*this, row));
    // Entered before the cells are asked for, so a delegate that asks for this row from
    // viewForCell gets this view instead of starting a second one.
    m_rows.insert(row, rowView);
    for (int column = 0; column < m_columns; ++column) {
        QWidget *cell = m_delegate->viewForCell(*this, column, row);
        if (cell) {
            cell->setParent(rowView);
            cell->setProperty("purgo.tableColumn", column);
        }
    }
    // After the cells are in place, so that they learn the row's selection.
    rowView->setSelected(row == m_selectedRow);
    layoutRow(row);
    rowView->show();
    return rowView;
}

QWidget *TableView::viewAtColumn(int column, int row, bool makeIfNecessary)
{
    TableRowView *rowView = rowViewAtRow(row, makeIfNecessary);
    if (!rowView)
        return nullptr;
    for (QWidget *child : rowView->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child->property("purgo.tableColumn").toInt() == column)
            return child;
    }
    return nullptr;
}

void TableView::layoutRow(int row)
{
    TableRowView *rowView = m_rows.value(row);
    if (!rowView)
        return;
    rowView->setGeometry(rectOfRow(row).toRect());
    const QList<QWidget *> cells = rowView->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    // Whole pixels: width 200 over 3 columns gives 66 each, at 0, 66 and 132, with 2 pixels left
    // over at the right.
    const int columnWidth = m_columns > 0 ? rowView->width() / m_columns : rowView->width();
    for (QWidget *cell : cells) {
        const int column = cell->property("purgo.tableColumn").toInt();
        cell->setGeometry(column * columnWidth, 0, columnWidth, rowView->height());
    }
}

void TableView::selectRow(int row)
{
    if (row >= numberOfRows())
        row = -1;
    if (row == m_selectedRow)
        return;
    if (TableRowView *old = m_rows.value(m_selectedRow))
        old->setSelected(false);
    // Stored before the signal, so a slot that reads selectedRow() sees the new row.
    m_selectedRow = row;
    if (TableRowView *now = m_rows.value(row))
        now->setSelected(true);
    emit selectionDidChange(row);
}

QSize TableView::sizeHint() const
{
    return QSize(200, int(std::ceil(rowOffsets().back())));
}

void TableView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const int row = rowAtPoint(event->position());
        if (!m_delegate || m_delegate->shouldSelectRow(*this, row))
            selectRow(row);
        event->accept();
        return;
    }
    View::mousePressEvent(event);
}

void TableView::updateHeight()
{
    const int h = sizeHint().height();
    if (height() != h)
        resize(width(), h);
    setMinimumHeight(h);
}

QWidget *TableView::makeViewWithIdentifier(const QString &identifier)
{
    // The lookup creates the queue when the identifier is new. That registers it: dropRows keeps
    // cells just for identifiers that have a queue.
    QList<QPointer<QWidget>> &queue = m_reuseQueue[identifier];
    while (!queue.isEmpty()) {
        QWidget *view = queue.takeLast().data();
        if (!view)
            continue;
        if (auto *cell = qobject_cast<TableCellView *>(view))
            cell->prepareForReuse();
        return view;
    }
    return nullptr;
}

QWidget *TableView::makeViewWithIdentifier(const QString &identifier, const std::function<bool(const QWidget &)> &preferred)
{
    QList<QPointer<QWidget>> &queue = m_reuseQueue[identifier];
    // Newest to oldest; with no predicate or no match, the plain overload hands out whatever
    // waits.
    for (qsizetype index = queue.size() - 1; preferred && index >= 0; --index) {
        QWidget *view = queue.at(index).data();
        if (!view || !preferred(*view))
            continue;
        queue.removeAt(index);
        if (auto *cell = qobject_cast<TableCellView *>(view))
            cell->prepareForReuse();
        return view;
    }
    return makeViewWithIdentifier(identifier);
}

void TableView::dropRows(const QList<int> &rows)
{
    // A queue holds no more cells than there were rows with views.
    const qsizetype queueLimit = std::max<qsizetype>(16, m_rows.size());
    for (const int row : rows) {
        TableRowView *rowView = m_rows.take(row).data();
        if (!rowView)
            continue;
        for (QWidget *cell : rowView->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            const auto queue = m_reuseQueue.find(cell->objectName());
            // A cell without a queue for its object name stays a child of the row view and is
            // deleted with it.
            if (cell->objectName().isEmpty() || queue == m_reuseQueue.end())
                continue;
            // A full queue lets its longest waiting cell go: the cells that left last are the
            // likeliest to be asked for their content again.
            while (queue->size() >= queueLimit)
                delete queue->takeFirst().data();
            // On the hidden shelf the cell is out of sight without being hidden itself: it shows
            // again with the next row it goes into.
            if (!m_reuseShelf) {
                m_reuseShelf = new QWidget(this);
                m_reuseShelf->hide();
            }
            // Has to leave the row view before that is deleted below, or it would be deleted too.
            cell->setParent(m_reuseShelf);
            queue->append(cell);
        }
        delete rowView;
    }
}

void TableView::makeVisibleRows()
{
    const RowRange visible = rowsInRect(visibleRect());
    // Rows this close beside the visible ones are kept if they exist, but not made, so small
    // scrolls back and forth rebuild less.
    const int keptFrom = visible.location - KeptRowsBeside;
    const int keptTo = visible.location + visible.length + KeptRowsBeside;
    // Collected first, as dropRows changes the hash being walked.
    QList<int> away;
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        if (it.key() < keptFrom || it.key() >= keptTo || !it.value())
            away.append(it.key());
    }
    // Dropping comes before making, so cells that scrolled out are queued when the delegate builds
    // the new rows.
    dropRows(away);
    for (int r = visible.location; r < visible.location + visible.length; ++r)
        static_cast<void>(rowViewAtRow(r, true));
}

void TableView::resizeEvent(QResizeEvent *event)
{
    View::resizeEvent(event);
    // Heights may follow the width; a change of height alone is the table's own.
    if (event->oldSize().width() != event->size().width())
        invalidateRowOffsets();
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
        layoutRow(it.key());
    makeVisibleRows();
}

bool TableView::event(QEvent *event)
{
    // Scrolling moves the table inside its viewport: make the rows that come into view.
    if (event->type() == QEvent::Move)
        makeVisibleRows();
    return View::event(event);
}

} // namespace purgo
