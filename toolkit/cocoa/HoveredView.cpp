/*
 * Tracks whether the pointer is over a view and reports changes through one callback. Enter and
 * exit events, mouse moves seen by the monitor, geometry changes and window deactivation all lead
 * to setIsHovered, which alone changes the state, the monitor and the callback's view of them.
 */
#include "toolkit/cocoa/HoveredView.h"

#include "toolkit/cocoa/ViewExtensions.h"

#include <QtCore/QPointer>

namespace purgo {

NSHoveredView::NSHoveredView(QWidget *parent) : View(parent)
{
    m_tracker = new TrackingAreaTracker(this, {.entered = [this](QEvent *, const TrackingAreaPtr &) { mouseEntered(); },
                                               .exited = [this](QEvent *, const TrackingAreaPtr &) { mouseExited(); },
                                               .moved = {},
                                               .cursorUpdate = {}});
}

NSHoveredView::~NSHoveredView()
{
    removeEventsMonitor();
}

void NSHoveredView::setIsHovered(bool hovered)
{
    // Mouse moves arrive here repeatedly while hovered; returning on an unchanged value keeps them
    // from reinstalling the monitor and calling the owner each time.
    if (hovered == m_isHovered)
        return;
    m_isHovered = hovered;
    if (m_trackingArea)
        m_trackingArea->setInside(hovered);
    removeEventsMonitor();
    if (hovered) {
        // The handler holds a guarded pointer, so it does nothing once the view is gone.
        QPointer<NSHoveredView> self(this);
        m_eventsMonitor = LocalEventMonitor::addLocalMonitorForEvents(
            eventMaskFor(EventType::mouseMoved), [self](const Event &event) -> std::optional<Event> {
                if (self)
                    self->setIsHovered(isMouseOverVisiblePart(self));
                return event;
            });
    }
    // Called last, so the owner finds the state, the area and the monitor already up to date.
    if (m_onHoveredValueChanged)
        m_onHoveredValueChanged(hovered);
}

void NSHoveredView::removeEventsMonitor()
{
    if (!m_eventsMonitor)
        return;
    LocalEventMonitor::removeMonitor(m_eventsMonitor);
    m_eventsMonitor.reset();
}

void NSHoveredView::replaceTrackingArea()
{
    if (m_trackingArea) {
        m_tracker->removeTrackingArea(m_trackingArea);
        m_trackingArea.reset();
    }
    if (!m_isTrackingEnable)
        return;
    m_trackingArea = std::make_shared<TrackingArea>(QRectF(QPointF(0, 0), QSizeF(size())), trackingOptions);
    // The new area starts from the current state, since replacing it does not end a hover.
    m_trackingArea->setInside(m_isHovered);
    m_tracker->addTrackingArea(m_trackingArea);
}

void NSHoveredView::setIsTrackingEnable(bool enable)
{
    m_isTrackingEnable = enable;
    replaceTrackingArea();
}

void NSHoveredView::awakeFromNib()
{
    View::awakeFromNib();
    replaceTrackingArea();
}

void NSHoveredView::updateTrackingAreas()
{
    // Without an area there is no re-test either, so a view with tracking switched off keeps its
    // last state through moves and resizes.
    if (!m_trackingArea)
        return;
    replaceTrackingArea();
    refreshHoverState();
}

void NSHoveredView::mouseEntered()
{
    setIsHovered(true);
}

void NSHoveredView::mouseExited()
{
    setIsHovered(false);
}

void NSHoveredView::refreshHoverState()
{
    const QWidget *window = windowOf(this);
    setIsHovered(isMouseOverVisiblePart(this) && window && window->isActiveWindow());
}

void NSHoveredView::userWindowDidResignKey(QWidget *window)
{
    if (window && window == windowOf(this))
        setIsHovered(false);
}

void NSHoveredView::setVisible(bool visible)
{
    // The state is compared before and after, so a call that changes nothing does not re-test.
    const bool wasHidden = isHidden();
    View::setVisible(visible);
    if (wasHidden != isHidden() && m_resetHoverOnHiding)
        refreshHoverState();
}

bool NSHoveredView::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Move: {
        // The base class handles the new geometry first; the area is then rebuilt from the
        // resulting size.
        const bool result = View::event(event);
        updateTrackingAreas();
        return result;
    }
    case QEvent::WindowDeactivate:
        userWindowDidResignKey(windowOf(this));
        break;
    default:
        break;
    }
    return View::event(event);
}

} // namespace purgo
