#include "toolkit/cocoa/VisualEffectView.h"

#include "toolkit/cocoa/Appearance.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>

#include <algorithm>

namespace purgo {

namespace {

// One horizontal box-blur pass of `radius` over premultiplied ARGB rows, written transposed so
// that two passes blur both directions.
QImage boxBlurTransposed(const QImage &source, int radius)
{
    const int w = source.width();
    const int h = source.height();
    QImage out(h, w, QImage::Format_ARGB32_Premultiplied);
    const int window = 2 * radius + 1;
    for (int y = 0; y < h; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        int a = 0, r = 0, g = 0, b = 0;
        for (int i = -radius; i <= radius; ++i) {
            const QRgb p = row[std::clamp(i, 0, w - 1)];
            a += qAlpha(p);
            r += qRed(p);
            g += qGreen(p);
            b += qBlue(p);
        }
        for (int x = 0; x < w; ++x) {
            reinterpret_cast<QRgb *>(out.scanLine(x))[y] = qRgba(r / window, g / window, b / window, a / window);
            const QRgb leaving = row[std::clamp(x - radius, 0, w - 1)];
            const QRgb entering = row[std::clamp(x + radius + 1, 0, w - 1)];
            a += qAlpha(entering) - qAlpha(leaving);
            r += qRed(entering) - qRed(leaving);
            g += qGreen(entering) - qGreen(leaving);
            b += qBlue(entering) - qBlue(leaving);
        }
    }
    return out;
}

/// Whether `image`, stretched over the view, leaves no pixel of it see-through.
bool coversEveryPixel(const QImage &image)
{
    if (image.isNull())
        return false;
    if (!image.hasAlphaChannel())
        return true;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        if (!std::all_of(row, row + argb.width(), [](QRgb pixel) { return qAlpha(pixel) == 255; }))
            return false;
    }
    return true;
}

} // namespace

QImage blurredImage(const QImage &image, int radius)
{
    if (image.isNull() || radius <= 0)
        return image;
    const QSize full = image.size();
    QImage small = image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                       .scaled(std::max(1, full.width() / 4), std::max(1, full.height() / 4), Qt::IgnoreAspectRatio,
                               Qt::SmoothTransformation);
    const int r = std::max(1, radius / 4);
    for (int pass = 0; pass < 3; ++pass)
        small = boxBlurTransposed(boxBlurTransposed(small, r), r);
    QImage result = small.scaled(full, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    result.setDevicePixelRatio(image.devicePixelRatio());
    return result;
}

VisualEffectView::VisualEffectView(QWidget *parent) : View(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

void VisualEffectView::setMaterial(int material)
{
    m_material = material;
    setNeedsDisplay();
}

void VisualEffectView::updateBackdrop()
{
    m_scheduled = false;
    QWidget *behind = parentWidget();
    if (!behind || width() <= 0 || height() <= 0)
        return;
    // The view is not taken as opaque while what lies behind it is grabbed.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_grabbing = true;
    const QPixmap picture = behind->grab(geometry());
    m_grabbing = false;
    m_backdrop = blurredImage(picture.toImage(), backdropBlurRadius());
    // A backdrop without a see-through pixel hides everything behind the view: nothing there is
    // painted while it shows (and a moving picture behind it takes no frames).
    setAttribute(Qt::WA_OpaquePaintEvent, coversEveryPixel(m_backdrop));
    setNeedsDisplay();
}

void VisualEffectView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    View::drawRect(painter, dirtyRect);
    if (m_grabbing)
        return;
    const QRectF bounds(rect());
    if (!m_backdrop.isNull())
        painter.drawImage(bounds, m_backdrop);
    painter.fillRect(bounds, tintColor());
}

QColor VisualEffectView::tintColor() const
{
    const bool dark = AppAppearance::of(palette()) == Appearance::Dark;
    return dark ? QColor(30, 30, 30, 110) : QColor(255, 255, 255, 90);
}

void VisualEffectView::showEvent(QShowEvent *event)
{
    View::showEvent(event);
    scheduleBackdrop();
}

void VisualEffectView::resizeEvent(QResizeEvent *event)
{
    View::resizeEvent(event);
    if (isVisible())
        scheduleBackdrop();
}

void VisualEffectView::scheduleBackdrop()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] { updateBackdrop(); });
}

} // namespace purgo
