/*
 * Keeps one image and paints it centred after the base view's own drawing; sizeHint and imageRect
 * both work from its size in device-independent units.
 */
#include "toolkit/cocoa/ImageView.h"

#include <QtGui/QPainter>

#include <algorithm>

namespace purgo {

ImageView::ImageView(QWidget *parent) : View(parent) {}

void ImageView::setImage(const QImage &image)
{
    m_image = image;
    // The size hint follows the image, so layouts have to ask for it again.
    updateGeometry();
    setNeedsDisplay();
}

QRectF ImageView::imageRect(const QRectF &bounds) const
{
    if (m_image.isNull())
        return {};
    const QSizeF natural = m_image.deviceIndependentSize();
    // The smaller ratio keeps both sides inside: 200 × 100 in 100 × 100 gives 0.5, so 100 × 50
    // placed 25 down.
    double scale = 1.0;
    if (natural.width() > bounds.width() || natural.height() > bounds.height())
        scale = std::min(bounds.width() / natural.width(), bounds.height() / natural.height());
    const QSizeF size = natural * scale;
    return QRectF(bounds.x() + (bounds.width() - size.width()) / 2, bounds.y() + (bounds.height() - size.height()) / 2,
                  size.width(), size.height());
}

void ImageView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    View::drawRect(painter, dirtyRect);
    if (m_image.isNull())
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(imageRect(QRectF(rect())), m_image);
    painter.restore();
}

QSize ImageView::sizeHint() const
{
    return m_image.isNull() ? QSize(0, 0) : m_image.deviceIndependentSize().toSize();
}

} // namespace purgo
