/*
 * Views that fix their own background colour, and one that shows a cursor while the pointer is
 * over it. The colours are set again in `awakeFromNib`, after the base class has run, so the
 * preset wins over a colour set before. The cursor view switches its cursor through tracking
 * callbacks and gives it back on exit, when tracking is turned off and when the window is
 * deactivated.
 */
#include "toolkit/ui-kit/views/PresetColorViews.h"

#include "toolkit/ui-kit/style/AppColors.h"
#include "toolkit/ui-kit/style/FigmaColor.h"

#include <QtCore/QEvent>

namespace purgo {

namespace {

DynamicColor nearWhite()
{
    return color(FigmaColor::bg_10);
}

} // namespace

void BG5ColorFillView::awakeFromNib()
{
    ColoredView::awakeFromNib();
    setBackgroundColor(nearWhite());
}

WhiteView::WhiteView(QWidget *parent) : ColoredView(parent)
{
    setBackgroundColor(nearWhite());
}

void WhiteView::awakeFromNib()
{
    ColoredView::awakeFromNib();
    setBackgroundColor(nearWhite());
}

SeparatorView::SeparatorView(QWidget *parent) : ColoredView(parent)
{
    setBackgroundColor(DynamicColor(AppColors::bottomBarSeparatorColor()));
}

void SeparatorView::awakeFromNib()
{
    ColoredView::awakeFromNib();
    setBackgroundColor(DynamicColor(AppColors::bottomBarSeparatorColor()));
}

CursorAssociatedColorView::CursorAssociatedColorView(QWidget *parent) : ColoredView(parent)
{
    m_tracker = new TrackingAreaTracker(this, {.entered = {},
                                               .exited = [this](QEvent *, const TrackingAreaPtr &) { restoreCursor(); },
                                               .moved = {},
                                               .cursorUpdate = [this](QEvent *, const TrackingAreaPtr &) { cursorUpdate(); }});
    setIsCursorTrackingEnabled(true);
}

void CursorAssociatedColorView::setIsCursorTrackingEnabled(bool enabled)
{
    // Without this check, enabling twice would register a second area and lose the pointer needed
    // to remove the first.
    if (enabled == isCursorTrackingEnabled())
        return;
    if (!enabled) {
        m_tracker->removeTrackingArea(m_cursorTrackingArea);
        m_cursorTrackingArea.reset();
        // The pointer may still be inside, and the exit callback can no longer be relied on to
        // restore the cursor once the area is gone.
        restoreCursor();
        return;
    }
    m_cursorTrackingArea = std::make_shared<TrackingArea>(QRectF(), trackingOptions);
    m_tracker->addTrackingArea(m_cursorTrackingArea);
}

void CursorAssociatedColorView::cursorUpdate()
{
    if (!m_cursor)
        return;
    setCursor(*m_cursor);
    m_showsCursor = true;
}

void CursorAssociatedColorView::restoreCursor()
{
    // The flag records that this view set the cursor itself, so one set elsewhere with `setCursor`
    // is not cleared.
    if (!m_showsCursor)
        return;
    unsetCursor();
    m_showsCursor = false;
}

bool CursorAssociatedColorView::event(QEvent *event)
{
    // The cursor belongs to the key window only.
    if (event->type() == QEvent::WindowDeactivate)
        restoreCursor();
    return ColoredView::event(event);
}

} // namespace purgo
