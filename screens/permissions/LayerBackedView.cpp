/*
 * Paints a view whose drawing can be clipped to rounded bounds. The setters store the layer state
 * and schedule a repaint, and `paintEvent` builds the clip anew from that state before it hands
 * the painter to `drawRect`.
 */
#include "screens/permissions/LayerBackedView.h"

#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>

namespace purgo {

LayerBackedView::LayerBackedView(QWidget *parent)
    : NSViewWindowDraggable(parent)
{
}

void LayerBackedView::setWantsLayer(bool wants)
{
    m_hasLayer = wants;
    if (wants)
        setAttribute(Qt::WA_TranslucentBackground);
    update();
}

void LayerBackedView::setLayerMasksToBounds(bool masks)
{
    m_masksToBounds = masks;
    update();
}

void LayerBackedView::setLayerCornerRadius(double radius)
{
    m_layerCornerRadius = radius;
    update();
}

QPainterPath LayerBackedView::layerClip() const
{
    QPainterPath clip;
    if (m_hasLayer && m_masksToBounds)
        clip.addRoundedRect(QRectF(rect()), m_layerCornerRadius, m_layerCornerRadius);
    return clip;
}

void LayerBackedView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath clip = layerClip();
    // An empty path stands for no clipping; passing it to `setClipPath` would hide all drawing
    // instead.
    if (!clip.isEmpty())
        painter.setClipPath(clip);
    drawRect(painter, QRectF(event->rect()));
}

} // namespace purgo
