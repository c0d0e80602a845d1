/*
 * Keeps a mouse-over flag on a table cell and on a plain view, each fed by its own tracker. The
 * tracker's callbacks lead to the virtual mouse methods, which set the flag through its setter and
 * so reach the subclass hook. Its geometry callback leads to updateTrackingAreas, and both classes
 * swap their area through one helper, so hover survives a rebuild the same way in each.
 */
#include "toolkit/ui-kit/views/TrackingAreaViews.h"

#include "toolkit/cocoa/ViewExtensions.h"

namespace purgo {

namespace {

/// Replaces `area` on `tracker` by a new one over `view`'s bounds. The new area starts where the
/// old one stood (inside or not), so a rebuild under a resting pointer reports no crossing.
void replaceTrackingAreaOverBounds(QWidget *view, TrackingAreaTracker *tracker, TrackingAreaPtr &area, quint32 options)
{
    // Read before the old area goes. On the first call, from a constructor, there is none and the
    // new area starts as outside.
    const bool inside = area && area->isInside();
    if (area)
        tracker->removeTrackingArea(area);
    area = std::make_shared<TrackingArea>(QRectF(QPointF(0, 0), QSizeF(view->size())), options);
    // Set before the area is added, so the tracker receives it with its state already in place.
    area->setInside(inside);
    tracker->addTrackingArea(area);
}

} // namespace

// ---- cell ------------------------------------------------------------------------------------

PGTableCellViewWithTrackingArea::PGTableCellViewWithTrackingArea(QWidget *parent) : TableCellView(parent)
{
    // The callbacks call virtual methods, so an override that skips the base version leaves the
    // flag unchanged. Moves have no handler here, unlike in the plain view.
    m_tracker = new TrackingAreaTracker(this, {.entered = [this](QEvent *, const TrackingAreaPtr &) { mouseEntered(); },
                                               .exited = [this](QEvent *, const TrackingAreaPtr &) { mouseExited(); },
                                               .moved = {},
                                               .cursorUpdate = {},
                                               .geometryChanged = [this] { updateTrackingAreas(); }});
    recreateTrackingArea();
}

void PGTableCellViewWithTrackingArea::setIsMouseOverCell(bool over)
{
    // Assigned before the hook runs, so an override reads the new value.
    m_isMouseOverCell = over;
    mouseOverStateDidChange();
}

void PGTableCellViewWithTrackingArea::prepareForReuse()
{
    TableCellView::prepareForReuse();
    // Only the area is renewed: its inside state carries over and this class does not reset the
    // flag.
    updateTrackingAreas();
}

void PGTableCellViewWithTrackingArea::updateTrackingAreas()
{
    recreateTrackingArea();
}

void PGTableCellViewWithTrackingArea::recreateTrackingArea()
{
    replaceTrackingAreaOverBounds(this, m_tracker, m_trackingArea, trackingOptions);
}

void PGTableCellViewWithTrackingArea::mouseEntered()
{
    setIsMouseOverCell(true);
}

void PGTableCellViewWithTrackingArea::mouseExited()
{
    setIsMouseOverCell(false);
}

// ---- view ------------------------------------------------------------------------------------

NSViewWithTrackingArea::NSViewWithTrackingArea(QWidget *parent) : View(parent)
{
    m_tracker = new TrackingAreaTracker(this, {.entered = [this](QEvent *, const TrackingAreaPtr &) { mouseEntered(); },
                                               .exited = [this](QEvent *, const TrackingAreaPtr &) { mouseExited(); },
                                               .moved = [this](QEvent *, const TrackingAreaPtr &) { mouseMoved(); },
                                               .cursorUpdate = {},
                                               .geometryChanged = [this] { updateTrackingAreas(); }});
    recreateTrackingArea();
}

void NSViewWithTrackingArea::setIsMouseOver(bool over)
{
    m_isMouseOver = over;
    mouseOverStateDidChange();
}

void NSViewWithTrackingArea::awakeFromNib()
{
    View::awakeFromNib();
    recreateTrackingArea();
}

void NSViewWithTrackingArea::updateTrackingAreas()
{
    recreateTrackingArea();
}

void NSViewWithTrackingArea::recreateTrackingArea()
{
    replaceTrackingAreaOverBounds(this, m_tracker, m_trackingArea, trackingOptions);
}

void NSViewWithTrackingArea::refreshMouseOverState()
{
    // Asks for the pointer's place directly, so it needs no crossing event.
    setIsMouseOver(isMouseOverVisiblePart(this));
}

void NSViewWithTrackingArea::mouseEntered()
{
    setIsMouseOver(true);
}

void NSViewWithTrackingArea::mouseExited()
{
    setIsMouseOver(false);
}

void NSViewWithTrackingArea::mouseMoved()
{
    // The area covers the whole bounds, part of which may be out of sight, so each move tests
    // again and can undo the true set on entering. The hook runs on each of these moves.
    setIsMouseOver(isMouseOverVisiblePart(this));
}

} // namespace purgo
