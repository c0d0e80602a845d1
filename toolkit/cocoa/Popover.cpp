/*
 * Shows a content widget in a frameless window placed beside a rectangle of another widget. The
 * behaviour decides the window flags, the layout keeps the window at its content's size, and
 * showing computes a global position from that size before the window appears. Each hide is
 * reported through one signal.
 */
#include "toolkit/cocoa/Popover.h"

#include <QtGui/QScreen>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace purgo {

Popover::Popover(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The window is held at the layout's size hint, so it grows and shrinks with its content.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    applyWindowFlags();
}

void Popover::applyWindowFlags()
{
    // Changing the window flags hides a shown widget, so the visibility is read first and restored
    // afterwards.
    const bool visible = isVisible();
    const Qt::WindowFlags flags = m_behavior == Behavior::transient
                                      ? Qt::Popup | Qt::FramelessWindowHint
                                      : Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);
    if (visible)
        show();
}

void Popover::setBehavior(Behavior behavior)
{
    if (behavior == m_behavior)
        return;
    m_behavior = behavior;
    applyWindowFlags();
}

void Popover::setContentView(QWidget *view)
{
    if (view == m_content)
        return;
    // Deleting the former view also takes it out of the layout. The equality test above is needed:
    // setting the same view again would otherwise delete it and then add it.
    delete m_content;
    m_content = view;
    if (view)
        layout()->addWidget(view);
}

namespace {

/// The part of `view` that its ancestors leave in sight, in global coordinates.
QRect visibleArea(const QWidget *view)
{
    // Walks up to the window, clipping at each ancestor; `area` is kept in the coordinates of
    // `inner`. A view 500 high in a 200 high viewport comes out at most 200 high.
    QRect area = view->rect();
    const QWidget *inner = view;
    for (const QWidget *outer = view->parentWidget(); outer && !inner->isWindow(); inner = outer, outer = outer->parentWidget())
        area = QRect(inner->mapTo(outer, area.topLeft()), area.size()) & outer->rect();
    return QRect(inner->mapToGlobal(area.topLeft()), area.size());
}

/// `start` moved as little as needed for `length` to lie within [low, high); unmoved where it
/// cannot.
int within(int start, int length, int low, int high)
{
    // This also keeps `std::clamp` valid, which needs its lower bound not above its upper one.
    // Example: start 90, length 30 in [0, 100) gives 70.
    if (length > high - low)
        return start;
    return std::clamp(start, low, high - length);
}

} // namespace

QPoint Popover::originForRect(const QRectF &rect, const QWidget *positioningView, RectEdge edge) const
{
    // Without a positioning view the rectangle is taken as global already.
    const QRect target = positioningView ? QRect(positioningView->mapToGlobal(rect.topLeft().toPoint()), rect.size().toSize())
                                         : rect.toRect();
    const QSize size = sizeHint().expandedTo(minimumSizeHint());
    QPoint origin = target.topLeft();
    switch (edge) {
    case RectEdge::minX:
        origin = QPoint(target.left() - distanceFromRect - size.width(), target.center().y() - size.height() / 2);
        break;
    case RectEdge::maxX:
        // `QRect::right()` is the last pixel inside, hence the 1: a target at x 100, 50 wide, has
        // right 149, and the popover starts at 158.
        origin = QPoint(target.right() + 1 + distanceFromRect, target.center().y() - size.height() / 2);
        break;
    case RectEdge::minY:
        origin = QPoint(target.center().x() - size.width() / 2, target.top() - distanceFromRect - size.height());
        break;
    case RectEdge::maxY:
        origin = QPoint(target.center().x() - size.width() / 2, target.bottom() + 1 + distanceFromRect);
        break;
    }
    // Along the edge the popover stays over the view it points into where it fits there (a list's
    // popover leaves the pane beside the list alone), and inside the screen.
    const bool alongX = edge == RectEdge::minY || edge == RectEdge::maxY;
    const auto keepWithin = [&](const QRect &bounds) {
        if (bounds.isEmpty())
            return;
        if (alongX)
            origin.setX(within(origin.x(), size.width(), bounds.left(), bounds.right() + 1));
        else
            origin.setY(within(origin.y(), size.height(), bounds.top(), bounds.bottom() + 1));
    };
    // The screen comes second, so it wins where the two bounds disagree. Without a positioning
    // view neither applies.
    if (positioningView) {
        keepWithin(visibleArea(positioningView));
        if (const QScreen *screen = positioningView->screen())
            keepWithin(screen->availableGeometry());
    }
    return origin;
}

void Popover::showRelativeToRect(const QRectF &rect, QWidget *positioningView, RectEdge edge)
{
    // Pending layout changes are settled first, since both the window's size and its origin are
    // computed from the size hint.
    if (layout())
        layout()->activate();
    adjustSize();
    move(originForRect(rect, positioningView, edge));
    show();
    raise();
    if (m_content)
        m_content->setFocus(Qt::PopupFocusReason);
}

void Popover::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    emit didClose();
}

} // namespace purgo
