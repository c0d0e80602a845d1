/*
 * Keeps hover state for table cells and rows, and helps tables find what lies under the pointer
 * and build their cell views. There are two hover schemes: one takes enter and exit events at
 * their word and re-tests the pointer on tracking updates, the other re-tests on every event and
 * calls a hook only when the answer differs. Identifiers of loadable cells are kept in a property
 * on the table itself, so registerNibs has to run before makeRegisteredView can return a view.
 */
#include "toolkit/cocoa/HoverableViews.h"

#include "toolkit/cocoa/Nib.h"
#include "toolkit/cocoa/View.h"
#include "toolkit/cocoa/ViewExtensions.h"

#include <QtGui/QWheelEvent>

namespace purgo {

// ---- hoverable cells and rows ------------------------------------------------------------------

HoverTracking::HoverTracking(QWidget *view, std::function<void(bool)> setHovered)
    : m_view(view), m_setHovered(std::move(setHovered))
{
    // The callbacks capture this object's address, so it must stay where it was built; a copy
    // would leave them reporting to the original.
    m_tracker = new TrackingAreaTracker(
        view, {.entered = [this](QEvent *, const TrackingAreaPtr &) { m_setHovered(true); },
               .exited = [this](QEvent *, const TrackingAreaPtr &) { m_setHovered(false); },
               .moved = {},
               .cursorUpdate = {},
               .geometryChanged = [this] { updateTrackingAreas(); }});
}

void HoverTracking::updateTrackingAreas()
{
    if (!m_area)
        m_area = std::make_shared<TrackingArea>(QRectF(), trackingOptions);
    // The area object is reused, so the check keeps repeated updates from adding it a second time.
    if (!m_tracker->trackingAreas().contains(m_area))
        m_tracker->addTrackingArea(m_area);
    // Area and view receive the same tested value, so a view that scrolled under or away from a
    // still pointer is corrected without an enter or exit event.
    const bool hovered = isMouseOverVisiblePart(m_view);
    m_area->setInside(hovered);
    m_setHovered(hovered);
}

// m_isHovered is declared before m_hover, so it is initialised before the tracker exists.
HoverableCellView::HoverableCellView(QWidget *parent)
    : TableCellView(parent), m_hover(this, [this](bool hovered) { setIsHovered(hovered); })
{
}

void HoverableCellView::setIsHovered(bool hovered)
{
    m_isHovered = hovered;
    setNeedsDisplay();
}

HoverableTableRowView::HoverableTableRowView(QWidget *parent)
    : TableRowView(parent), m_hover(this, [this](bool hovered) { setIsHovered(hovered); })
{
}

void HoverableTableRowView::setIsHovered(bool hovered)
{
    m_isHovered = hovered;
    setNeedsDisplay();
}

// ---- cell with a switchable tracking area ------------------------------------------------------

TableCellViewWithTrackingArea::TableCellViewWithTrackingArea(QWidget *parent) : TableCellView(parent)
{
    m_tracker = new TrackingAreaTracker(this, {.entered = [this](QEvent *, const TrackingAreaPtr &) { mouseEntered(); },
                                               .exited = [this](QEvent *, const TrackingAreaPtr &) { mouseExited(); },
                                               .moved = [this](QEvent *, const TrackingAreaPtr &) { mouseMoved(); },
                                               .cursorUpdate = {},
                                               .geometryChanged = [this] { updateTrackingAreas(); }});
    // During construction virtual calls stop at this class, so a subclass's rebuildTrackingArea
    // and hoveredStateDidChange do not run for this first build.
    updateTrackingAreas();
}

void TableCellViewWithTrackingArea::setIsTrackingEnable(bool enable)
{
    m_isTrackingEnable = enable;
    updateTrackingAreas();
}

void TableCellViewWithTrackingArea::setTrackMouseMovedEvents(bool track)
{
    m_trackMouseMovedEvents = track;
    updateTrackingAreas();
}

// Switching tracking off removes the area from the tracker but leaves m_trackingArea set, so the
// tracker's list decides whether it counts as installed.
TrackingAreaPtr TableCellViewWithTrackingArea::installedTrackingArea() const
{
    return m_trackingArea && m_tracker->trackingAreas().contains(m_trackingArea) ? m_trackingArea : nullptr;
}

void TableCellViewWithTrackingArea::awakeFromNib()
{
    TableCellView::awakeFromNib();
    updateTrackingAreas();
}

void TableCellViewWithTrackingArea::prepareForReuse()
{
    TableCellView::prepareForReuse();
    updateTrackingAreas();
}

void TableCellViewWithTrackingArea::updateTrackingAreas()
{
    rebuildTrackingArea();
}

void TableCellViewWithTrackingArea::rebuildTrackingArea()
{
    if (m_trackingArea)
        m_tracker->removeTrackingArea(m_trackingArea);
    if (!m_isTrackingEnable)
        return;
    const quint32 options = TrackingAreaOption::mouseEnteredAndExited | TrackingAreaOption::activeInKeyWindow
                            | (m_trackMouseMovedEvents ? TrackingAreaOption::mouseMoved : 0);
    // The rectangle is a snapshot of the current size, which is why a geometry change has to build
    // a new area.
    m_trackingArea = std::make_shared<TrackingArea>(QRectF(QPointF(0, 0), QSizeF(size())), options);
    m_tracker->addTrackingArea(m_trackingArea);
    // The pointer may already rest over the cell, or may have left it during the change, so the
    // state is tested at once.
    recompute();
}

void TableCellViewWithTrackingArea::mouseEntered()
{
    recompute();
}

void TableCellViewWithTrackingArea::mouseExited()
{
    recompute();
}

void TableCellViewWithTrackingArea::mouseMoved()
{
    recompute();
}

// Enter, exit and move all end here, and the pointer test decides rather than the kind of event.
// An enter event over a part that is scrolled out of view therefore does not set the hover.
void TableCellViewWithTrackingArea::recompute()
{
    const bool hovered = isMouseOverVisiblePart(this);
    if (m_trackingArea)
        m_trackingArea->setInside(hovered);
    if (hovered == m_isHovered)
        return;
    // Stored before the hook runs, so a subclass that reads isHovered() there gets the new value
    // unless it overrides that getter.
    m_isHovered = hovered;
    hoveredStateDidChange(hovered);
}

// ---- a table that does not scroll --------------------------------------------------------------

void NotScrollableTableView::wheelEvent(QWheelEvent *event)
{
    // Taken here, so that no scroll area around the table sees it.
    event->accept();
}

// ---- table helpers -----------------------------------------------------------------------------

int columnAtPoint(const TableView &table, const QPointF &point)
{
    // Left and top edges belong to the table, right and bottom edges do not: with a width of 300,
    // x = 300 gives -1. Returning early for zero columns also protects the division below.
    const int columns = table.numberOfColumns();
    if (columns <= 0 || point.x() < 0 || point.x() >= table.width() || point.y() < 0 || point.y() >= table.height())
        return -1;
    // The division is done in double so that uneven widths keep their fraction. With width 100 and
    // 3 columns each is about 33.3 wide, so x = 99 gives 2.97 and column 2; a whole width of 33
    // would give 3. The minimum guards the last column against rounding.
    const double width = double(table.width()) / columns;
    return width > 0 ? std::min(columns - 1, int(point.x() / width)) : -1;
}

namespace {

QPointF tablePoint(const TableView &table, const Event &event)
{
    return table.mapFrom(table.window(), event.locationInWindow);
}

// Turns the negative "nothing here" index of the lookups into an empty optional; index 0 is a
// valid result.
std::optional<int> validIndex(int index)
{
    return index >= 0 ? std::optional<int>(index) : std::nullopt;
}

const char *const RegisteredNibsProperty = "purgo.registeredNibs";

} // namespace

std::optional<int> rowUnderMouse(const TableView &table, const Event &event)
{
    return validIndex(table.rowAtPoint(tablePoint(table, event)));
}

std::optional<int> columnUnderMouse(const TableView &table, const Event &event)
{
    return validIndex(columnAtPoint(table, tablePoint(table, event)));
}

QString cellIdentifier(const QMetaObject &type)
{
    const QString name = QString::fromLatin1(type.className());
    const qsizetype colons = name.lastIndexOf(QLatin1String("::"));
    // Skips both colons: in "a::b::Cell" the last pair starts at 4, so the name is taken from 6.
    return colons < 0 ? name : name.mid(colons + 2);
}

void registerNibs(TableView &table, const QList<const QMetaObject *> &types)
{
    QStringList registered = registeredNibIdentifiers(table);
    for (const QMetaObject *type : types) {
        if (!type)
            continue;
        const QString identifier = cellIdentifier(*type);
        // Removing first means a type that is listed twice or registered again appears once, and a
        // type whose interface file is no longer known drops out. Identifiers of types not in the
        // list stay.
        registered.removeAll(identifier);
        if (NibRegistry::hasNib(identifier))
            registered.append(identifier);
    }
    table.setProperty(RegisteredNibsProperty, registered);
}

QStringList registeredNibIdentifiers(const TableView &table)
{
    return table.property(RegisteredNibsProperty).toStringList();
}

QWidget *makeRegisteredView(TableView &table, const QMetaObject &type)
{
    const QString identifier = cellIdentifier(type);
    if (!registeredNibIdentifiers(table).contains(identifier))
        return nullptr;
    // The owner lives only for this call and merely watches the view, so the view outlasts it.
    NibCellOwner owner(&table);
    if (!NibRegistry::loadNib(identifier, &owner))
        return nullptr;
    QWidget *view = owner.topLevelView();
    if (!view)
        return nullptr;
    // The cast also accepts subclasses of the type. A view of another type is deleted here because
    // the caller gets null and could not free it.
    if (!type.cast(view)) {
        delete view;
        return nullptr;
    }
    view->setObjectName(identifier);
    return view;
}

} // namespace purgo
