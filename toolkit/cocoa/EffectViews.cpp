/*
 * Draws three effects: a tinted blur of the backdrop, a shadow cast by a shape, and a look
 * supplied by a closure. Setters store their value first and then ask for a repaint or a new blur.
 * For the shadow, changes of geometry or layout rebuild two cached paths, one to fill and one to
 * clip with, and the paint pass only reads them.
 */
#include "toolkit/cocoa/EffectViews.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace purgo {

// --- TQBluredView ------------------------------------------------------------------------------

TQBluredView::TQBluredView(QWidget *parent)
    : VisualEffectView(parent), m_color(QColor::fromRgbF(0.4588235294117647f, 0.5411764705882353f, 0.7450980392156863f, 0.17f))
{}

void TQBluredView::setColor(const QColor &colour)
{
    m_color = colour;
    setNeedsDisplay();
}

void TQBluredView::setBlurRadius(double radius)
{
    m_blurRadius = radius;
    // A hidden view just stores the radius; no blur work is queued for it.
    if (isVisible())
        scheduleBackdrop();
}

int TQBluredView::backdropBlurRadius() const
{
    // Rounds to whole pixels with halves going up, so 0.4 gives 0 and 1.5 gives 2; a negative
    // radius gives 0.
    return std::max(0, int(std::lround(m_blurRadius)));
}

// --- TQShadowView ------------------------------------------------------------------------------

TQShadowView::TQShadowView(QWidget *parent) : View(parent) {}

void TQShadowView::setShadowColor(const std::optional<QColor> &colour)
{
    m_shadowColor = colour;
    setNeedsDisplay();
}

void TQShadowView::setShadowOpacity(float opacity)
{
    m_shadowOpacity = opacity;
    setNeedsDisplay();
}

void TQShadowView::setShadowRadius(double radius)
{
    m_shadowRadius = radius;
    updateShadowPath();
}

void TQShadowView::setShadowOffset(const QSizeF &offset)
{
    m_shadowOffset = offset;
    updateShadowPath();
}

void TQShadowView::setInnerShadow(bool inner)
{
    m_isInnerShadow = inner;
    updateShadowPath();
}

void TQShadowView::setBuildShadowPathBlock(BuildShadowPathBlock block)
{
    m_buildShadowPathBlock = std::move(block);
    updateShadowPath();
}

QRectF TQShadowView::outerRect(const QRectF &bounds, double radius, const QSizeF &offset)
{
    // With radius 4 and offset (2, -3), e is 4 + 3 = 7, so each side moves out by 21 and bounds of
    // 100 × 50 become 142 × 92.
    const double e = radius + std::max(std::abs(offset.width()), std::abs(offset.height()));
    return bounds.adjusted(-3 * e, -3 * e, 3 * e, 3 * e);
}

void TQShadowView::updateShadowPath()
{
    if (!m_buildShadowPathBlock)
        return;
    const QRectF bounds(rect());
    const QPainterPath shape = m_buildShadowPathBlock(bounds);
    QPainterPath outerWithHole;
    outerWithHole.addRect(outerRect(bounds, m_shadowRadius, m_shadowOffset));
    outerWithHole.addPath(shape);
    // A point inside both the rectangle and a simple shape is enclosed twice, which odd-even
    // counts as outside, so the shape becomes a hole.
    outerWithHole.setFillRule(Qt::OddEvenFill);
    if (m_isInnerShadow) {
        // For an inner shadow the surroundings are filled; their blur spreads inwards over the
        // shape's edge, and the mask keeps just that part.
        m_maskPath = shape;
        m_shadowPath = outerWithHole;
    } else {
        m_maskPath = outerWithHole;
        m_shadowPath = shape;
    }
    setNeedsDisplay();
}

void TQShadowView::layoutView()
{
    View::layoutView();
    // The closure builds its path from the bounds, so a new layout needs new paths.
    updateShadowPath();
}

void TQShadowView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    View::drawRect(painter, dirtyRect);
    if (!m_shadowPath || !m_maskPath || !m_shadowColor || m_shadowOpacity <= 0)
        return;
    // The silhouette, moved by the offset (its height counts upwards), blurred by the radius.
    const double margin = 3 * m_shadowRadius + 2;
    // The margin leaves room for the blur to fade out: radius 4 gives 14 on each side.
    const QRectF area = QRectF(rect()).adjusted(-margin, -margin, margin, margin);
    const double scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Sized in device pixels: an area of 128 × 78 at scale 2 needs 256 × 156.
    QImage silhouette((area.size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    silhouette.setDevicePixelRatio(scale);
    silhouette.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the image is read for blurring.
        QPainter p(&silhouette);
        p.setRenderHint(QPainter::Antialiasing);
        // Qt's y axis points down, hence the negated height: an offset of (0, -3) moves the
        // silhouette 3 down.
        p.translate(-area.topLeft() + QPointF(m_shadowOffset.width(), -m_shadowOffset.height()));
        QColor colour = *m_shadowColor;
        colour.setAlphaF(colour.alphaF() * std::clamp(m_shadowOpacity, 0.0f, 1.0f));
        p.fillPath(*m_shadowPath, colour);
    }
    const QImage blurred = blurredImage(silhouette, int(std::lround(m_shadowRadius * 2 * scale)));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(*m_maskPath);
    painter.drawImage(area.topLeft(), blurred);
    painter.restore();
}

// --- TQUpdateLayerHandlingView -----------------------------------------------------------------

void TQUpdateLayerHandlingView::updateLayer(QPainter &painter)
{
    if (m_onUpdateLayer)
        m_onUpdateLayer(painter);
}

void TQUpdateLayerHandlingView::drawRect(QPainter &painter, const QRectF &)
{
    // The base class's drawing is not called, so the closure supplies the whole picture.
    updateLayer(painter);
}

void TQUpdateLayerHandlingView::changeEvent(QEvent *event)
{
    View::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        setNeedsDisplay();
}

} // namespace purgo
