/*
 * Turns tracking callbacks, mouse events and window events into pressed, hovered and key-window
 * states, and tells the delegate through the state setters. While a press is held the tracking
 * callbacks are ignored, and the release settles the hover from where the pointer really is.
 * Moving into a window installs an event filter on it, which brings in activation, resizing and
 * hiding. The hover state and the tracking area's inside flag have to agree, since the area
 * reports only changes.
 */
#include "toolkit/cocoa/EventAnnouncerView.h"

#include "toolkit/cocoa/View.h"
#include "toolkit/cocoa/ViewExtensions.h"

#include <QtGui/QMouseEvent>

namespace purgo {

// The form constructor does the whole setup; the one difference is that tracking may be used
// without `awakeFromNib`.
TQEventAnnouncerView::TQEventAnnouncerView(QWidget *parent) : TQEventAnnouncerView(FromForm{}, parent)
{
    m_isTrackingEnable = true;
}

TQEventAnnouncerView::TQEventAnnouncerView(FromForm, QWidget *parent) : ColoredView(parent)
{
    // While a press is held its own tracking takes the pointer's events; the release settles the
    // hover, and the area's state is brought in line with it then.
    m_tracker = new TrackingAreaTracker(this, {.entered =
                                                   [this](QEvent *, const TrackingAreaPtr &) {
                                                       if (!m_isPressed)
                                                           mouseEntered();
                                                   },
                                               .exited =
                                                   [this](QEvent *, const TrackingAreaPtr &) {
                                                       if (!m_isPressed)
                                                           mouseExited();
                                                   },
                                               .moved =
                                                   [this](QEvent *, const TrackingAreaPtr &) {
                                                       if (!m_isPressed)
                                                           mouseMoved();
                                                   },
                                               .cursorUpdate = {},
                                               .geometryChanged =
                                                   [this] {
                                                       // Geometry changes outside a window are ignored, so
                                                       // they neither rebuild the area nor announce a
                                                       // hover.
                                                       if (windowOf(this))
                                                           updateTrackingAreas();
                                                   }});
}

TQEventAnnouncerView::~TQEventAnnouncerView()
{
    if (m_isObservingWindow)
        stopObservingWindow();
}

void TQEventAnnouncerView::setIsPressed(bool pressed)
{
    // Stored before the call, so the delegate already reads the new state from the view. The other
    // two state setters follow the same order.
    m_isPressed = pressed;
    if (TQEventAnnouncerViewDelegate *delegate = m_delegate.get())
        delegate->isPressedChanged(this);
}

void TQEventAnnouncerView::setIsInKeyWindow(bool inKeyWindow)
{
    m_isInKeyWindow = inKeyWindow;
    if (TQEventAnnouncerViewDelegate *delegate = m_delegate.get())
        delegate->isInKeyWindowChanged(this);
}

void TQEventAnnouncerView::setIsHovered(bool hovered)
{
    m_isHovered = hovered;
    if (TQEventAnnouncerViewDelegate *delegate = m_delegate.get())
        delegate->isHoveredChanged(this);
    // Read after the delegate's call, so a cursor the delegate sets or clears in
    // `isHoveredChanged` takes effect in this same change.
    if (m_hoveredCusor)
        setCursor(hovered ? *m_hoveredCusor : QCursor(Qt::ArrowCursor));
}

void TQEventAnnouncerView::setTrackMouseMovedEvents(bool track)
{
    m_trackMouseMovedEvents = track;
    rebuildTrackingArea();
}

void TQEventAnnouncerView::rebuildTrackingArea()
{
    // The old area goes first; otherwise the tracker would hold two areas for one view and report
    // twice.
    if (m_trackingArea)
        m_tracker->removeTrackingArea(m_trackingArea);
    if (!m_isTrackingEnable)
        return;
    const quint32 options = trackingOptions | (m_trackMouseMovedEvents ? TrackingAreaOption::mouseMoved : 0);
    // The rectangle is a copy of the current size, so it does not follow the view. That is why
    // geometry changes have to rebuild the area.
    m_trackingArea = std::make_shared<TrackingArea>(QRectF(QPointF(0, 0), QSizeF(size())), options);
    // A new area starts from where the pointer is, as the platform's does: it reports only changes.
    m_trackingArea->setInside(m_isHovered);
    m_tracker->addTrackingArea(m_trackingArea);
}

void TQEventAnnouncerView::awakeFromNib()
{
    ColoredView::awakeFromNib();
    m_isTrackingEnable = true;
    // Must follow the flag, because a rebuild with tracking disabled stops before it makes an
    // area.
    rebuildTrackingArea();
}

void TQEventAnnouncerView::updateTrackingAreas()
{
    if (m_trackingArea)
        rebuildTrackingArea();
    // Runs even without an area, so the hover is tested and announced either way.
    setIsHovered(isMouseOverVisiblePart(this));
    // The rebuild seeded the area with the hover from before the test. Seeding it again keeps the
    // next enter or exit from being lost or repeated.
    if (m_trackingArea)
        m_trackingArea->setInside(m_isHovered);
}

void TQEventAnnouncerView::mouseEntered()
{
    setIsHovered(true);
}

void TQEventAnnouncerView::mouseExited()
{
    setIsHovered(false);
}

void TQEventAnnouncerView::mouseMoved()
{
    // Tests the position instead of assuming true, since the pointer may be within the bounds but
    // over a part that is not visible.
    setIsHovered(isMouseOverVisiblePart(this));
}

void TQEventAnnouncerView::handleMouseRelease()
{
    if (!m_isPressed)
        return;
    setIsPressed(false);
    // Tested once, after the delegate has heard of the release, so selection, hover and tracking
    // area all act on the same answer.
    const bool overVisiblePart = isMouseOverVisiblePart(this);
    if (overVisiblePart)
        if (TQEventAnnouncerViewDelegate *delegate = m_delegate.get())
            delegate->shouldSelect(this);
    if (m_isHovered && !overVisiblePart)
        setIsHovered(false);
    // Enter and exit were ignored during the press, so the area may be out of step. After a press,
    // a drag out and a release, this sets it to outside, and the next entry is reported again.
    if (m_trackingArea)
        m_trackingArea->setInside(overVisiblePart);
}

void TQEventAnnouncerView::cancelPress()
{
    // Neither `shouldSelect` nor the hover is touched; the check avoids announcing a release when
    // no press was held.
    if (m_isPressed)
        setIsPressed(false);
}

bool TQEventAnnouncerView::windowIsKey() const
{
    const QWidget *window = windowOf(this);
    return window && window->isActiveWindow();
}

void TQEventAnnouncerView::userWindowDidBecomeKey()
{
    // Asks the window for its real state instead of taking the event's word for it.
    setIsInKeyWindow(windowIsKey());
}

void TQEventAnnouncerView::userWindowDidResignKey(QWidget *window)
{
    // The hover is dropped only if the view still belongs to the window that resigned.
    if (window && window == windowOf(this))
        setIsHovered(false);
    setIsInKeyWindow(windowIsKey());
}

void TQEventAnnouncerView::windowDidResize()
{
    setIsHovered(isMouseOverVisiblePart(this));
}

void TQEventAnnouncerView::viewDidMoveToWindow()
{
    ColoredView::viewDidMoveToWindow();
    QWidget *window = windowOf(this);
    // Moving from no window into one starts observing; moving out of it takes the branch below and
    // stops.
    if (window && !m_isObservingWindow) {
        m_observedWindow = window;
        window->installEventFilter(this);
        m_isObservingWindow = true;
    } else if (m_isObservingWindow) {
        // Straight from one window into another: the view stops observing and observes its new
        // window at its next move into a window.
        stopObservingWindow();
    }
    // No release can be expected without a window, so a held press would otherwise stay on.
    if (!window)
        cancelPress();
    setIsInKeyWindow(windowIsKey());
}

void TQEventAnnouncerView::stopObservingWindow()
{
    // The pointer is null once the window has been destroyed, and then there is no filter to take
    // off.
    if (m_observedWindow)
        m_observedWindow->removeEventFilter(this);
    m_observedWindow = nullptr;
    m_isObservingWindow = false;
}

void TQEventAnnouncerView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        ColoredView::mousePressEvent(event);
        return;
    }
    setIsPressed(true);
    // Accepted, so that the drag and the release come here (the press's own tracking).
    event->accept();
    // With no window the press is settled in the same call, so it is not left held.
    if (!windowOf(this))
        handleMouseRelease();
}

void TQEventAnnouncerView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        ColoredView::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // Reached for the left button alone, the same one that starts a press.
    handleMouseRelease();
}

void TQEventAnnouncerView::mouseMoveEvent(QMouseEvent *event)
{
    // Drags of a press are taken and dropped; other moves go on as usual.
    if (m_isPressed && (event->buttons() & Qt::LeftButton)) {
        event->accept();
        return;
    }
    ColoredView::mouseMoveEvent(event);
}

bool TQEventAnnouncerView::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Hide:
        // A hidden view may not get the release, so the press ends here, before the base class
        // handles the event.
        cancelPress();
        break;
    default:
        break;
    }
    return ColoredView::event(event);
}

bool TQEventAnnouncerView::eventFilter(QObject *watched, QEvent *event)
{
    // The view may filter other objects for its base class, so only the observed window's events
    // are acted on.
    if (watched == m_observedWindow && m_isObservingWindow) {
        switch (event->type()) {
        case QEvent::WindowActivate:
            userWindowDidBecomeKey();
            break;
        case QEvent::WindowDeactivate:
            userWindowDidResignKey(m_observedWindow);
            break;
        case QEvent::Resize:
            windowDidResize();
            break;
        case QEvent::Hide:
            cancelPress();
            break;
        default:
            break;
        }
    }
    // Nothing is swallowed here; the base class decides whether the event goes on.
    return ColoredView::eventFilter(watched, event);
}

} // namespace purgo
