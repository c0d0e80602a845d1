/*
 * Draws a background either directly or by copying a kept image. `paint` first checks that the
 * target is an image and the painter's state allows an exact copy, then looks up an entry by the
 * caller's key plus size, ratio, format and hints. A miss renders the background twice through
 * `drawnOver` to learn whether it is opaque, and stores the answer either way.
 */
#include "toolkit/ui-kit/views/OpaqueDrawingCache.h"

#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtGui/QTransform>

#include <cmath>

namespace purgo {

namespace {

/// The image the painter draws on, when it is one.
const QImage *targetImage(QPainter &painter)
{
    QPaintEngine *engine = painter.paintEngine();
    QPaintDevice *device = engine ? engine->paintDevice() : nullptr;
    return device && device->devType() == QInternal::Image ? static_cast<const QImage *>(device) : nullptr;
}

bool isWhole(double value)
{
    return std::isfinite(value) && value == std::floor(value);
}

/// Whether the painter maps its coordinates to the device by the device's pixel ratio and a
/// shift of whole pixels, with nothing else between what it draws and the pixels.
bool copiesExactly(QPainter &painter, double ratio)
{
    if (painter.compositionMode() != QPainter::CompositionMode_SourceOver || painter.opacity() != 1.0 || painter.hasClipping())
        return false;
    // The device transform includes the pixel ratio, so the scale is compared with `ratio`, not 1.
    // At ratio 2 a shift of 3.5 units is 7 pixels and passes; 3.25 gives 6.5 and fails.
    const QTransform t = painter.deviceTransform();
    return t.m11() == ratio && t.m22() == ratio && t.m12() == 0 && t.m21() == 0 && t.m13() == 0 && t.m23() == 0 && t.m33() == 1
           && isWhole(t.dx()) && isWhole(t.dy());
}

QImage drawnOver(const QColor &ground, const QSize &pixels, QImage::Format format, double ratio, QPainter::RenderHints hints,
                 const std::function<void(QPainter &)> &paint)
{
    QImage image(pixels, format);
    // The ratio is set before the painter opens, so `paint` works in the same logical coordinates
    // as on the real target.
    image.setDevicePixelRatio(ratio);
    image.fill(ground);
    QPainter painter(&image);
    painter.setRenderHints(hints);
    paint(painter);
    return image;
}

} // namespace

void OpaqueDrawingCache::paint(QPainter &painter, const QSize &size, const QByteArray &key, const std::function<void(QPainter &)> &paint)
{
    const QImage *target = targetImage(painter);
    const double ratio = target ? target->devicePixelRatio() : 1.0;
    const QSize pixels(int(std::lround(size.width() * ratio)), int(std::lround(size.height() * ratio)));
    // Sizes that do not fill whole pixels are drawn directly: 101 wide at ratio 1.5 is 151.5,
    // which differs from the rounded 152.
    if (!target || size.isEmpty() || pixels.width() != size.width() * ratio || pixels.height() != size.height() * ratio
        || !copiesExactly(painter, ratio)) {
        paint(painter);
        return;
    }
    const QImage::Format format = target->format();
    const QPainter::RenderHints hints = painter.renderHints();
    QByteArray fullKey = key;
    // The appended part has a fixed length, so different caller keys cannot run together into the
    // same full key.
    const qint64 shape[] = {size.width(), size.height(), qint64(std::llround(ratio * 1024)), qint64(format), qint64(hints.toInt())};
    fullKey.append(reinterpret_cast<const char *>(shape), sizeof shape);

    auto it = m_entries.find(fullKey);
    if (it == m_entries.end()) {
        // Room is made before the insertion, so the count stays within the capacity. The capacity
        // is at least 1, so there is an entry to start the search from.
        if (m_entries.size() >= m_capacity) {
            auto oldest = m_entries.begin();
            for (auto entry = m_entries.begin(); entry != m_entries.end(); ++entry) {
                if (entry->lastUse < oldest->lastUse)
                    oldest = entry;
            }
            m_entries.erase(oldest);
        }
        QImage overWhite = drawnOver(Qt::white, pixels, format, ratio, hints, paint);
        const QImage overBlack = drawnOver(Qt::black, pixels, format, ratio, hints, paint);
        it = m_entries.insert(fullKey, Entry{overWhite == overBlack ? std::move(overWhite) : QImage(), 0});
    }
    it->lastUse = ++m_uses;
    if (it->image.isNull()) {
        paint(painter);
        return;
    }
    ++m_copies;
    painter.drawImage(QPointF(0, 0), it->image);
}

} // namespace purgo
