#include "toolkit/cocoa/Popover.h"

#include <QtWidgets/QVBoxLayout>

namespace purgo {

Popover::Popover(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    applyWindowFlags();
}

void Popover::applyWindowFlags()
{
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
    delete m_content;
    m_content = view;
    if (view)
        layout()->addWidget(view);
}

QPoint Popover::originForRect(const QRectF &rect, const QWidget *positioningView, RectEdge edge) const
{
    const QRect target = positioningView ? QRect(positioningView->mapToGlobal(rect.topLeft().toPoint()), rect.size().toSize())
                                         : rect.toRect();
    const QSize size = sizeHint().expandedTo(minimumSizeHint());
    const int centreX = target.center().x() - size.width() / 2;
    const int centreY = target.center().y() - size.height() / 2;
    switch (edge) {
    case RectEdge::minX:
        return QPoint(target.left() - distanceFromRect - size.width(), centreY);
    case RectEdge::maxX:
        return QPoint(target.right() + 1 + distanceFromRect, centreY);
    case RectEdge::minY:
        return QPoint(centreX, target.top() - distanceFromRect - size.height());
    case RectEdge::maxY:
        return QPoint(centreX, target.bottom() + 1 + distanceFromRect);
    }
    return target.topLeft();
}

void Popover::showRelativeToRect(const QRectF &rect, QWidget *positioningView, RectEdge edge)
{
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
