/*
 * Paints one picture twice, straight onto an image and through an OpaqueDrawingCache, and requires
 * equal pixels. The cache's own counters, copies() and count(), then tell whether a picture was
 * served by copying or was drawn again. The tests share a small logical size and a patterned
 * device, so a wrong offset, a lost background or a wrong blend changes the result. They cover
 * where copying must happen, which painter states rule it out, and how pictures are told apart and
 * dropped.
 */
#include "toolkit/ui-kit/views/OpaqueDrawingCache.h"

#include "tests/common/RecordingPaintDevice.h"

#include <gtest/gtest.h>

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

using namespace purgo;
using namespace purgo::test;

namespace {

// Logical size of the picture. The devices measure 200 by 100, so it fits whole even at the
// largest shift used: 40 + 120 = 160 across, 27 + 40 = 67 down.
const QSize Size(120, 40);

/// An opaque card: a fill over everything, then a rounded shape with an antialiased border
/// and a gradient, all at half-pixel positions.
void opaqueCard(QPainter &painter)
{
    // This fill makes the picture opaque. The card alone leaves its surroundings unpainted, and
    // the device pattern would show there.
    painter.fillRect(QRectF(0, 0, Size.width(), Size.height()), QColor(245, 250, 255));
    QPainterPath card;
    card.addRoundedRect(QRectF(8.5, 3.5, 103, 33), 12, 12);
    // Hint, brush and pen are changed inside save() and restore(), so the caller's painter comes
    // back as it was.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, Size.width(), Size.height());
    gradient.setColorAt(0, QColor(202, 229, 255));
    gradient.setColorAt(1, QColor(58, 126, 229));
    painter.setBrush(gradient);
    painter.setPen(QPen(QColor(204, 230, 255), 1));
    painter.drawPath(card);
    painter.restore();
}

/// The same card over a half-transparent fill: what lies below shows through.
void translucentCard(QPainter &painter)
{
    painter.fillRect(QRectF(0, 0, Size.width(), Size.height()), QColor(245, 250, 255, 128));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(204, 230, 255), 1));
    painter.drawRoundedRect(QRectF(8.5, 3.5, 103, 33), 12, 12);
}

/// A device with a pattern of its own, so that a copy that ignored it or one that let it show
/// would both be seen.
QImage device(QImage::Format format, double ratio)
{
    // The size is multiplied by the ratio to get real pixels: at ratio 2 the image has 400 by 200
    // pixels, yet still measures 200 by 100 for a painter.
    QImage image(QSize(200, 100) * ratio, format);
    image.setDevicePixelRatio(ratio);
    // The pattern depends on x and y alone, so two devices of one format and ratio start out
    // equal. Pixel (40, 20), for example, gets (24, 4, 44).
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor((x * 7) % 256, (y * 13) % 256, ((x + y) * 5) % 256));
    return image;
}

} // namespace

TEST(OpaqueDrawingCache, CopiesGiveTheDrawnPixelsAndOnlyWhereThatHolds)
{
    struct Case
    {
        const char *name;
        void (*paint)(QPainter &);
        QImage::Format format;
        double ratio;
        QPointF offset;
        // Whether the cache must have copied at least once by the end of the second round.
        bool copied;
    };
    // Copying needs the picture to land on whole device pixels. At ratio 2 the shift (13, 27)
    // becomes (26, 54), which is whole; at ratio 1 a shift of 13.5 falls between two pixels, and
    // antialiased edges would come out differently.
    const Case cases[] = {
        {"opaque at whole pixels", opaqueCard, QImage::Format_ARGB32_Premultiplied, 1, QPointF(13, 27), true},
        {"opaque on an image without alpha", opaqueCard, QImage::Format_RGB32, 1, QPointF(40, 5), true},
        {"opaque at twice the pixels", opaqueCard, QImage::Format_ARGB32_Premultiplied, 2, QPointF(13, 27), true},
        {"opaque at a half-pixel shift", opaqueCard, QImage::Format_ARGB32_Premultiplied, 1, QPointF(13.5, 27), false},
        {"translucent", translucentCard, QImage::Format_ARGB32_Premultiplied, 1, QPointF(13, 27), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QImage direct = device(c.format, c.ratio);
        {
            // The inner block ends the painter before the image is compared.
            QPainter painter(&direct);
            painter.translate(c.offset);
            c.paint(painter);
        }
        // A new cache for each case keeps copies() to that case and stops the shared key "card"
        // from finding a picture made by an earlier one.
        OpaqueDrawingCache cache;
        // The first paint fills the cache, the second copies from it; both must match.
        for (int round = 0; round < 2; ++round) {
            // A new device each round, so the second comparison can't pass on pixels left by the
            // first.
            QImage cached = device(c.format, c.ratio);
            {
                QPainter painter(&cached);
                painter.translate(c.offset);
                cache.paint(painter, Size, QByteArrayLiteral("card"), c.paint);
            }
            EXPECT_EQ(cached, direct) << "round " << round;
        }
        EXPECT_EQ(cache.copies() > 0, c.copied);
    }
}

TEST(OpaqueDrawingCache, PainterStateThatACopyCannotHonourIsDrawnDirectly)
{
    // One cache serves all the states below, so a single zero at the end speaks for each of them.
    OpaqueDrawingCache cache;
    const auto paintWith = [&](const std::function<void(QPainter &)> &setUp) {
        // The image is declared before the painter, so the painter is destroyed first, as Qt
        // requires.
        QImage image = device(QImage::Format_ARGB32_Premultiplied, 1);
        QPainter painter(&image);
        setUp(painter);
        cache.paint(painter, Size, QByteArrayLiteral("card"), opaqueCard);
    };
    paintWith([](QPainter &p) { p.setOpacity(0.5); });
    paintWith([](QPainter &p) { p.setCompositionMode(QPainter::CompositionMode_Multiply); });
    paintWith([](QPainter &p) { p.setClipRect(QRect(0, 0, 50, 50)); });
    paintWith([](QPainter &p) { p.scale(1.5, 1.5); });
    paintWith([](QPainter &p) { p.rotate(90); });
    EXPECT_EQ(cache.copies(), 0);
    // Nothing may be stored either: a refused state must not leave a picture behind for a later
    // paint.
    EXPECT_EQ(cache.count(), 0);

    // A device that is not an image sees the drawing itself.
    RecordingPaintDevice recording(QSize(200, 100));
    {
        QPainter painter(&recording);
        cache.paint(painter, Size, QByteArrayLiteral("card"), opaqueCard);
    }
    EXPECT_FALSE(recording.records().isEmpty());
    EXPECT_EQ(cache.copies(), 0);
}

TEST(OpaqueDrawingCache, KeysSizesAndHintsKeepPicturesApartAndTheOldestGoes)
{
    OpaqueDrawingCache cache(2);
    // Counts runs of the drawing callback. A new picture costs two runs and a copied one none, so
    // the steps below read as 2, 4, 6, 8, 10.
    int drawn = 0;
    const auto paint = [&](const QByteArray &key, QSize size = Size, bool antialiased = false) {
        QImage image = device(QImage::Format_ARGB32_Premultiplied, 1);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, antialiased);
        cache.paint(painter, size, key, [&](QPainter &p) {
            ++drawn;
            // Covering the whole size keeps the picture opaque; otherwise it would be drawn
            // directly each time and the counts would not hold.
            p.fillRect(QRect(QPoint(), size), Qt::darkCyan);
            p.drawEllipse(QRectF(3.5, 3.5, 20, 20));
        });
    };
    paint("a");
    paint("a");
    EXPECT_EQ(drawn, 2); // over white and over black, then copied
    paint("b");
    EXPECT_EQ(drawn, 4);
    paint("a"); // used more lately than "b"
    // One more pixel of width makes a third picture in a cache of two. "b" has gone unused
    // longest, so it makes room and "a" stays.
    paint("a", QSize(121, 40));
    EXPECT_EQ(drawn, 6);
    EXPECT_EQ(cache.count(), 2);
    paint("a");
    EXPECT_EQ(drawn, 6) << "the latest one stays";
    paint("b");
    EXPECT_EQ(drawn, 8) << "the oldest one went";
    paint("b", Size, true);
    EXPECT_EQ(drawn, 10) << "other render hints, another picture";
}
