#include "toolkit/cocoa/TableView.h"
#include "toolkit/cocoa/Unsmoothable.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cmath>
#include <utility>

namespace purgo {

namespace {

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

const void *TableViewDelegate::identityOfRow(const TableView &, int) const
{
    return nullptr;
}

bool TableViewDelegate::canReuseRowView(const TableView &, const TableRowView &, int) const
{
    return false;
}

TableView::TableView(QWidget *parent) : View(parent)
{
    watchViewport();
}

TableView::~TableView() = default;

void TableView::setDelegate(TableViewDelegate *delegate)
{
    m_delegate = delegate;
    letGoOfRowViews();
    reloadData();
}

void TableView::letGoOfRowViews()
{
    dropRows(m_rows.keys());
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
    // The rows whose object the delegate named wait for that object's new row, their cells in
    // the reuse queue though still in place: ahead of the cells on the shelf, which are taken
    // first by a delegate that asks for any. The other rows go at once.
    const qsizetype limit = queueLimit();
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        const Row &row = it.value();
        if (!row.view)
            continue;
        if (!row.identity || !m_delegate) {
            dropRow(row, limit);
            continue;
        }
        for (const QPointer<QWidget> &cell : row.cells) {
            if (!cell || cell->parentWidget() != row.view || cell->objectName().isEmpty())
                continue;
            const auto queue = m_reuseQueue.find(cell->objectName());
            if (queue != m_reuseQueue.end() && !queue->contains(cell))
                queue->prepend(cell);
        }
        if (const auto twice = m_waiting.constFind(row.identity); twice != m_waiting.cend())
            dropRow(twice.value(), limit);
        m_waiting.insert(row.identity, row);
    }
    m_rows.clear();
    invalidateRowOffsets();
    // The rows likely to come back: those of the objects the screen will show, as far as the
    // rows on it tell before the table takes its new height. A cell asked for without a
    // preference comes from their rows last.
    if (!m_waiting.isEmpty()) {
        const RowRange soon = rowsInRect(visibleRect());
        for (int row = soon.location; row < soon.location + soon.length; ++row)
            if (const auto waiting = m_waiting.constFind(m_delegate->identityOfRow(*this, row)); waiting != m_waiting.cend())
                m_rowViewsComingBack.insert(waiting->view.data());
    }
    if (m_selectedRow >= numberOfRows())
        m_selectedRow = -1;
    updateHeight();
    makeVisibleRows();
    m_rowViewsComingBack.clear();
    // What did not come back goes as a row that leaves the screen.
    const QHash<const void *, Row> unclaimed = std::exchange(m_waiting, {});
    const qsizetype after = queueLimit();
    for (const Row &row : unclaimed)
        dropRow(row, std::max(limit, after));
}

void TableView::noteHeightOfRowsChanged()
{
    invalidateRowOffsets();
    updateHeight();
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
        layoutRow(it.key());
    makeVisibleRows();
}

const std::vector<double> &TableView::rowOffsets() const
{
    const int rows = numberOfRows();
    if (m_offsetsValid && m_offsets.size() == size_t(rows) + 1)
        return m_offsets;
    m_offsets.assign(size_t(rows) + 1, 0.0);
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
    return int(above - offsets.cbegin()) - 1;
}

} // namespace

int TableView::rowAtPoint(const QPointF &point) const
{
    if (point.x() < 0 || point.x() >= width())
        return -1;
    return rowAtOffset(rowOffsets(), point.y());
}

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
    if (const auto existing = m_rows.constFind(row); existing != m_rows.cend() && existing->view)
        return existing->view;
    if (!makeIfNecessary || !m_delegate)
        return nullptr;
    Row made;
    made.identity = m_delegate->identityOfRow(*this, row);
    // The view that showed the row's object before the reload, when the delegate keeps it.
    Row before;
    if (const auto waiting = made.identity ? m_waiting.find(made.identity) : m_waiting.end(); waiting != m_waiting.end()) {
        before = waiting.value();
        m_waiting.erase(waiting);
        if (!before.view || !m_delegate->canReuseRowView(*this, *before.view, row)) {
            dropRow(before, queueLimit());
            before = Row{};
        }
    }
    TableRowView *rowView = before.view;
    const bool kept = rowView != nullptr;
    if (!kept) {
        rowView = m_delegate->rowViewForRow(*this, row);
        if (!rowView)
            rowView = new TableRowView;
        rowView->setParent(this);
    }
    rowView->setGroupRowStyle(m_delegate->isGroupRow(*this, row));
    made.view = rowView;
    m_rows.insert(row, made);
    QList<QPointer<QWidget>> cells(m_columns);
    for (int column = 0; column < m_columns; ++column) {
        QWidget *cell = m_delegate->viewForCell(*this, column, row);
        if (!cell)
            continue;
        cells[column] = cell;
        if (cell->parentWidget() == rowView)
            continue;
        cell->setParent(rowView);
        // A new row view shows its children with itself, save those hidden on purpose; one on
        // screen shows a new child only when told, so it is told the same.
        const bool hiddenOnPurpose = cell->isHidden() && cell->testAttribute(Qt::WA_WState_ExplicitShowHide);
        if (kept && !hiddenOnPurpose)
            cell->show();
    }
    // Cells of before that the delegate did not hand back leave the row.
    for (const QPointer<QWidget> &cell : std::as_const(before.cells))
        if (cell && cell->parentWidget() == rowView && !cells.contains(cell))
            shelveCell(cell, queueLimit());
    if (const auto entry = m_rows.find(row); entry != m_rows.end() && entry->view == rowView)
        entry->cells = std::move(cells);
    // After the cells are in place, so that they learn the row's selection.
    rowView->setSelected(row == m_selectedRow);
    layoutRow(row);
    if (!kept)
        rowView->show();
    return rowView;
}

QWidget *TableView::viewAtColumn(int column, int row, bool makeIfNecessary)
{
    TableRowView *rowView = rowViewAtRow(row, makeIfNecessary);
    if (!rowView)
        return nullptr;
    const auto entry = m_rows.constFind(row);
    if (entry == m_rows.cend() || column < 0 || column >= entry->cells.size())
        return nullptr;
    QWidget *cell = entry->cells.at(column);
    return cell && cell->parentWidget() == rowView ? cell : nullptr;
}

void TableView::layoutRow(int row)
{
    const auto entry = m_rows.constFind(row);
    if (entry == m_rows.cend() || !entry->view)
        return;
    TableRowView *rowView = entry->view;
    rowView->setGeometry(rectOfRow(row).toRect());
    const int columnWidth = m_columns > 0 ? rowView->width() / m_columns : rowView->width();
    for (qsizetype column = 0; column < entry->cells.size(); ++column) {
        QWidget *cell = entry->cells.at(column);
        if (cell && cell->parentWidget() == rowView)
            cell->setGeometry(int(column) * columnWidth, 0, columnWidth, rowView->height());
    }
}

void TableView::selectRow(int row)
{
    if (row >= numberOfRows())
        row = -1;
    if (row == m_selectedRow)
        return;
    if (TableRowView *old = m_rows.value(m_selectedRow).view)
        old->setSelected(false);
    m_selectedRow = row;
    if (TableRowView *now = m_rows.value(row).view)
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

void TableView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const int row = rowAtPoint(event->position());
        event->accept();
        if (row >= 0)
            emit rowDoubleClicked(row);
        return;
    }
    View::mouseDoubleClickEvent(event);
}

void TableView::updateHeight()
{
    const int h = sizeHint().height();
    if (height() != h)
        resize(width(), h);
    setMinimumHeight(h);
}

void TableView::makeReuseShelf()
{
    if (m_reuseShelf)
        return;
    m_reuseShelf = new QWidget(this);
    m_reuseShelf->hide();
}

QWidget *TableView::makeViewWithIdentifier(const QString &identifier)
{
    // Made with the first queue, while the table is whole: it may be needed first while the
    // table goes with its window, when no child can be made any more.
    makeReuseShelf();
    QList<QPointer<QWidget>> &queue = m_reuseQueue[identifier];
    queue.removeIf([](const QPointer<QWidget> &view) { return view.isNull(); });
    if (queue.isEmpty())
        return nullptr;
    // The cell that left last, passing over those whose rows are likely to come back.
    qsizetype index = queue.size() - 1;
    while (index > 0 && m_rowViewsComingBack.contains(queue.at(index)->parentWidget()))
        --index;
    if (m_rowViewsComingBack.contains(queue.at(index)->parentWidget()))
        index = queue.size() - 1;
    QWidget *view = queue.takeAt(index).data();
    if (auto *cell = qobject_cast<TableCellView *>(view))
        cell->prepareForReuse();
    return view;
}

QWidget *TableView::makeViewWithIdentifier(const QString &identifier, const std::function<bool(const QWidget &)> &preferred)
{
    makeReuseShelf();
    QList<QPointer<QWidget>> &queue = m_reuseQueue[identifier];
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

qsizetype TableView::queueLimit() const
{
    return std::max<qsizetype>(16, m_rows.size());
}

void TableView::shelveCell(QWidget *cell, qsizetype queueLimit)
{
    const auto queue = cell->objectName().isEmpty() ? m_reuseQueue.end() : m_reuseQueue.find(cell->objectName());
    if (queue == m_reuseQueue.end()) {
        delete cell;
        return;
    }
    // It may wait already, still in its row, since the reload began.
    queue->removeAll(cell);
    // A full queue lets its longest waiting cell on the shelf go: the cells that left last are
    // the likeliest to be asked for their content again. Cells still in a row during a reload
    // stay.
    for (qsizetype index = 0; queue->size() >= queueLimit && index < queue->size();) {
        QWidget *waiting = queue->at(index).data();
        if (!waiting) {
            queue->removeAt(index);
        } else if (waiting->parentWidget() == m_reuseShelf) {
            queue->removeAt(index);
            delete waiting;
        } else {
            ++index;
        }
    }
    // On the hidden shelf the cell is out of sight without being hidden itself: it shows again
    // with the next row it goes into.
    makeReuseShelf();
    cell->setParent(m_reuseShelf);
    queue->append(cell);
}

void TableView::dropRow(const Row &row, qsizetype queueLimit)
{
    TableRowView *rowView = row.view;
    if (!rowView)
        return;
    for (const QPointer<QWidget> &cell : row.cells) {
        if (!cell || cell->parentWidget() != rowView || cell->objectName().isEmpty() || !m_reuseQueue.contains(cell->objectName()))
            continue;
        shelveCell(cell, queueLimit);
    }
    delete rowView;
}

void TableView::dropRows(const QList<int> &rows)
{
    const qsizetype limit = queueLimit();
    for (const int row : rows)
        dropRow(m_rows.take(row), limit);
}

void TableView::makeVisibleRows()
{
    const RowRange visible = rowsInRect(visibleRect());
    const int keptFrom = visible.location - KeptRowsBeside;
    const int keptTo = visible.location + visible.length + KeptRowsBeside;
    QList<int> away;
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        if (it.key() < keptFrom || it.key() >= keptTo || !it->view)
            away.append(it.key());
    }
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
    if (event->type() == QEvent::ParentAboutToChange && m_watchedViewport)
        m_watchedViewport->removeEventFilter(this);
    if (event->type() == QEvent::ParentChange)
        watchViewport();
    return View::event(event);
}

void TableView::watchViewport()
{
    if (m_watchedViewport)
        m_watchedViewport->removeEventFilter(this);
    m_watchedViewport = parentWidget();
    if (m_watchedViewport)
        m_watchedViewport->installEventFilter(this);
}

bool TableView::eventFilter(QObject *watched, QEvent *event)
{
    // A larger window shows more of the table where the table itself keeps its size.
    if (watched == m_watchedViewport && event->type() == QEvent::Resize)
        makeVisibleRows();
    return View::eventFilter(watched, event);
}

} // namespace purgo
