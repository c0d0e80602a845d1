#include "packages/cocoa/TableView.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cmath>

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
    for (const QPointer<TableRowView> &row : std::as_const(m_rows))
        delete row.data();
    m_rows.clear();
    if (m_selectedRow >= numberOfRows())
        m_selectedRow = -1;
    updateHeight();
    makeVisibleRows();
}

QRectF TableView::rectOfRow(int row) const
{
    if (row < 0 || row >= numberOfRows())
        return {};
    double y = 0;
    for (int r = 0; r < row; ++r)
        y += m_delegate->heightOfRow(*this, r);
    return QRectF(0, y, width(), m_delegate->heightOfRow(*this, row));
}

int TableView::rowAtPoint(const QPointF &point) const
{
    if (point.x() < 0 || point.x() >= width())
        return -1;
    double y = 0;
    const int rows = numberOfRows();
    for (int r = 0; r < rows; ++r) {
        const double h = m_delegate->heightOfRow(*this, r);
        if (point.y() >= y && point.y() < y + h)
            return r;
        y += h;
    }
    return -1;
}

TableView::RowRange TableView::rowsInRect(const QRectF &rect) const
{
    RowRange range{0, 0};
    double y = 0;
    bool started = false;
    const int rows = numberOfRows();
    for (int r = 0; r < rows; ++r) {
        const double h = m_delegate->heightOfRow(*this, r);
        const bool intersects = y < rect.bottom() && y + h > rect.top();
        if (intersects) {
            if (!started) {
                range.location = r;
                started = true;
            }
            ++range.length;
        } else if (started) {
            break;
        }
        y += h;
    }
    return range;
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
    m_selectedRow = row;
    if (TableRowView *now = m_rows.value(row))
        now->setSelected(true);
    emit selectionDidChange(row);
}

QSize TableView::sizeHint() const
{
    double h = 0;
    for (int r = 0; r < numberOfRows(); ++r)
        h += m_delegate->heightOfRow(*this, r);
    return QSize(200, int(std::ceil(h)));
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

void TableView::makeVisibleRows()
{
    const RowRange visible = rowsInRect(visibleRect());
    for (int r = visible.location; r < visible.location + visible.length; ++r)
        static_cast<void>(rowViewAtRow(r, true));
}

void TableView::resizeEvent(QResizeEvent *event)
{
    View::resizeEvent(event);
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
