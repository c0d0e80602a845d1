/*
 * Tells table cells when the pointer enters or leaves them, keeps the selection on clicks beside
 * the rows, and offers walks over a table's cells. A cell remembers the rectangle it tracks and
 * the last state it reported: Qt's enter and leave events report changes only, while a rebuild of
 * the area reports the current state anew. The walks take one snapshot of the visible rows and the
 * visible rectangle, then compare cells with it in window coordinates.
 */
#include "toolkit/ui-kit/views/TableExtensions.h"

#include "toolkit/ui-kit/views/SmallViews.h"
#include "toolkit/cocoa/Screens.h"
#include "toolkit/cocoa/View.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QWindow>

namespace purgo {

// --- TableCellViewWithTracking ---------------------------------------------------------------

TableCellViewWithTracking::TableCellViewWithTracking(QWidget *parent) : TableCellView(parent)
{
    setMouseTracking(true);
    // This already reports once. During construction a virtual call reaches this class's own empty
    // handlers, not a subclass's, but the state is remembered.
    createTrackingArea();
}

void TableCellViewWithTracking::mouseEntered(const MouseCrossingEvent &) {}

void TableCellViewWithTracking::mouseExited(const MouseCrossingEvent &) {}

MouseCrossingEvent TableCellViewWithTracking::createEventWithType(int type) const
{
    MouseCrossingEvent event;
    event.type = type;
    event.locationInScreen = Screens::mouseLocation();
    // `winId()` would force a native window into being, so it is asked only when the window
    // already has a handle; otherwise the number keeps its default.
    if (QWidget *w = windowOf(this); w && w->windowHandle())
        event.windowNumber = qint64(w->winId());
    return event;
}

void TableCellViewWithTracking::report(bool entered)
{
    // Stored before the handler runs, so code called from the handler already sees the new state.
    m_reportedInside = entered;
    if (entered)
        mouseEntered(createEventWithType(8));
    else
        mouseExited(createEventWithType(9));
}

void TableCellViewWithTracking::createTrackingArea()
{
    m_trackingRect = rect();
    // Reports without comparing with the last state, so a rebuild can repeat an entry or exit;
    // handlers have to bear being called twice in a row with the same news.
    report(isMouseOverViewOldObjc(this));
}

void TableCellViewWithTracking::updateTrackingAreas()
{
    m_trackingRect = QRect();
    createTrackingArea();
}

void TableCellViewWithTracking::prepareForReuse()
{
    TableCellView::prepareForReuse();
    // A reused cell may sit elsewhere, so the pointer's state is measured again instead of being
    // carried over.
    updateTrackingAreas();
}

void TableCellViewWithTracking::viewDidMoveToWindow()
{
    TableCellView::viewDidMoveToWindow();
    // Outside a window there is nothing to track, and the exit is reported so that no hover state
    // stays behind.
    if (!windowOf(this))
        report(false);
    else
        updateTrackingAreas();
}

void TableCellViewWithTracking::enterEvent(QEnterEvent *event)
{
    TableCellView::enterEvent(event);
    // The area works in the key window only; a crossing already reported is not reported again.
    if (window()->isActiveWindow() && m_reportedInside != true)
        report(true);
}

void TableCellViewWithTracking::leaveEvent(QEvent *event)
{
    TableCellView::leaveEvent(event);
    // A view being hidden gets a leave too; its move out of the window reports the exit.
    if (window()->isActiveWindow() && isVisible() && m_reportedInside != false)
        report(false);
}

void TableCellViewWithTracking::resizeEvent(QResizeEvent *event)
{
    // A resize outside a window rebuilds nothing; `viewDidMoveToWindow` does it once the cell is
    // in one.
    TableCellView::resizeEvent(event);
    // The area is rebuilt when the bounds it covers changed.
    if (windowOf(this) && rect() != m_trackingRect)
        updateTrackingAreas();
}

// --- TableviewNoEmptySelection ---------------------------------------------------------------

void TableviewNoEmptySelection::mousePressEvent(QMouseEvent *event)
{
    // A negative row means the press hit no row. It ends here, so the base class cannot clear the
    // selection.
    if (rowAtPoint(event->position()) < 0) {
        event->accept();
        return;
    }
    TableView::mousePressEvent(event);
}

// --- walks -----------------------------------------------------------------------------------

namespace {

struct VisibleArea
{
    TableView::RowRange rows;
    QRectF container; // window coordinates
};

VisibleArea visibleArea(TableView &table)
{
    VisibleArea area;
    area.rows = table.rowsInRect(table.visibleRect());
    // Expects the table inside a viewport inside a scroll area and measures the outer one; without
    // that nesting the table's own rectangle is used.
    QWidget *viewport = table.parentWidget();
    QWidget *scroll = viewport ? viewport->parentWidget() : nullptr;
    QWidget *window = table.window();
    if (scroll)
        area.container = QRectF(QPointF(scroll->mapTo(window, QPoint(0, 0))), QSizeF(scroll->size()));
    else
        area.container = QRectF(QPointF(table.mapTo(window, QPoint(0, 0))), QSizeF(table.size()));
    return area;
}

QRectF windowRectOf(const QWidget *view)
{
    return QRectF(QPointF(view->mapTo(view->window(), QPoint(0, 0))), QSizeF(view->size()));
}

bool inRange(const TableView::RowRange &range, int row)
{
    // The end is exclusive: location 3 with length 4 covers rows 3 to 6.
    return row >= range.location && row < range.location + range.length;
}

} // namespace

void scrollToMakeRowVisibleAtTop(TableView &table, qint64 row)
{
    const QRectF r = table.rectOfRow(int(row));
    double y = r.y();
    double h = r.height();
    // A floating group row covers the top of the view, so the target moves up by its height: a row
    // at y 200 under a 30-point group row scrolls to 170. The search runs upwards from the row
    // itself and skips rows without a view; if no group row is found, the row's own height is
    // used.
    if (table.floatsGroupRows()) {
        for (int candidate = int(row); candidate >= 0; --candidate) {
            TableRowView *rowView = table.rowViewAtRow(candidate, false);
            if (rowView && rowView->isGroupRowStyle()) {
                h = rowView->height();
                break;
            }
        }
        y -= h;
    }
    table.scrollPoint(QPointF(r.x(), y));
}

QRectF checkboxesRect(TableView &table)
{
    const VisibleArea area = visibleArea(table);
    QRectF united;
    bool any = false;
    // The range is also held below the row count, so a range reaching past the last row asks for
    // no missing cells.
    for (int row = area.rows.location; row < area.rows.location + area.rows.length && row < table.numberOfRows(); ++row) {
        QWidget *cell = table.viewAtColumn(0, row, true);
        if (!cell)
            continue;
        for (QWidget *child : cell->findChildren<QWidget *>()) {
            if (child->property("tag").toInt() != CheckboxTag)
                continue;
            const QRectF box = windowRectOf(child);
            if (area.container.contains(box)) {
                united = any ? united.united(box) : box;
                any = true;
            }
            // Only the first tagged descendant of a cell counts, even if it lies partly outside
            // the area and was not added.
            break;
        }
    }
    if (!any)
        return QRectF(0, 0, 0, 0);
    // Widens to the right only: boxes from x 10 to 26 give a width of 16 + 50 = 66. The empty
    // result above is not widened.
    united.setWidth(united.width() + 50.0);
    return united;
}

QList<QWidget *> visibleCellsArray(TableView &table)
{
    const VisibleArea area = visibleArea(table);
    QList<QWidget *> cells;
    for (int row = area.rows.location; row < area.rows.location + area.rows.length && row < table.numberOfRows(); ++row) {
        QWidget *cell = table.viewAtColumn(0, row, true);
        // Cells cut by the edge are left out: in an area from 0 to 100, cells 30 high starting at
        // 0 give three, as the fourth ends at 120.
        if (cell && area.container.contains(windowRectOf(cell)))
            cells.append(cell);
    }
    return cells;
}

void iterateCells(TableView &table, const std::function<void(QWidget *cell, bool fullyVisible, bool *stop)> &block)
{
    const VisibleArea area = visibleArea(table);
    // Walks all rows, not just the visible ones, and reads the count anew each time, so a block
    // may change it. The visible area stays as it was before the first call.
    for (int row = 0; row < table.numberOfRows(); ++row) {
        QWidget *cell = table.viewAtColumn(0, row, true);
        const bool fullyVisible = cell && area.container.contains(windowRectOf(cell)) && inRange(area.rows, row);
        bool stop = false;
        // The block also gets rows without a cell, as a null pointer with `fullyVisible` false,
        // and has to test for it.
        block(cell, fullyVisible, &stop);
        if (stop)
            return;
    }
}

} // namespace purgo
