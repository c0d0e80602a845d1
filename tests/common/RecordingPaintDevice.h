#pragma once

// A paint device that records what a QPainter draws instead of rasterising it, so that tests can
// compare shapes, colours and line widths with the numbers of a drawing rule. Widget tests only.

#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtGui/QBrush>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QPaintDevice>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPen>
#include <QtGui/QTransform>

#include <memory>

namespace purgo::test {

/// One drawing step. A shape drawn with both a brush and a pen gives two records, the fill first.
struct PaintRecord
{
    enum class Kind { Fill, Stroke, Image, Text };

    Kind kind = Kind::Fill;
    /// The shape in the painter's logical coordinates (images: the target rectangle).
    QPainterPath path;
    /// The painter's transform at the time.
    QTransform transform;
    QBrush brush;
    QPen pen;
    QPainter::CompositionMode compositionMode = QPainter::CompositionMode_SourceOver;
    bool clipped = false;
    QPainterPath clipPath; // in device coordinates, when clipped
    QImage image;
    QString text;
    QFont font;

    /// The fill colour (Fill) or the pen colour (Stroke, Text).
    [[nodiscard]] QColor colour() const;
    /// The line width of a stroke (a cosmetic 0 stays 0).
    [[nodiscard]] double lineWidth() const { return pen.widthF(); }
    /// The shape's bounding rectangle in logical coordinates.
    [[nodiscard]] QRectF rect() const { return path.boundingRect(); }
    /// The shape in device coordinates.
    [[nodiscard]] QPainterPath devicePath() const { return transform.map(path); }
    [[nodiscard]] QRectF deviceRect() const { return devicePath().boundingRect(); }
};

class RecordingPaintEngine;

/// Paint on it with a QPainter, then read `records()`.
///
///     RecordingPaintDevice device(QSize(100, 40));
///     { QPainter painter(&device); view.drawRect(painter, view.rect()); }
///     EXPECT_EQ(device.records().at(0).rect(), QRectF(1, 1, 98, 38));
class RecordingPaintDevice final : public QPaintDevice
{
public:
    explicit RecordingPaintDevice(QSize size = QSize(800, 600));
    ~RecordingPaintDevice() override;

    [[nodiscard]] QPaintEngine *paintEngine() const override;
    [[nodiscard]] const QList<PaintRecord> &records() const;
    /// Only the records of one kind.
    [[nodiscard]] QList<PaintRecord> records(PaintRecord::Kind kind) const;
    void clear();

protected:
    [[nodiscard]] int metric(PaintDeviceMetric metric) const override;

private:
    QSize m_size;
    std::unique_ptr<RecordingPaintEngine> m_engine;
};

/// Compares two rectangles to a quarter of a thousandth of a point.
[[nodiscard]] bool nearlyEqual(const QRectF &a, const QRectF &b, double tolerance = 0.00025);

} // namespace purgo::test
