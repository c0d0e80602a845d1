/*
 * Turns painter calls into a list of records held by a paint engine, which the paint device owns
 * and lends to QPainter. State changes arrive through updateState and are kept in members; a
 * drawing call then copies that state into a new record with its shape, image or text. Rectangles,
 * ellipses and filled polygons funnel into drawPath, while lines, images and text build their
 * records by other routes. Shapes stay in logical coordinates with the transform stored beside
 * them, but clips are mapped to device coordinates on arrival.
 */
#include "tests/common/RecordingPaintDevice.h"

#include <QtGui/QPaintEngine>
#include <QtGui/QPolygonF>
#include <QtGui/QTextItem>

#include <cmath>

namespace purgo::test {

QColor PaintRecord::colour() const
{
    switch (kind) {
    case Kind::Fill:
        return brush.color();
    case Kind::Stroke:
    case Kind::Text:
        return pen.color();
    case Kind::Image:
        // An image has no single colour, so the result is an invalid QColor.
        return {};
    }
    return {};
}

// Holds both the painter's current state and the finished records, which the device reads directly
// from m_records.
class RecordingPaintEngine final : public QPaintEngine
{
public:
    // Claiming every feature keeps QPainter from emulating some of them, which would change the
    // shapes and state that arrive here.
    RecordingPaintEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    // Earlier records are kept, so several painters used in turn on one device add to the same
    // list until clear() is called.
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState &state) override
    {
        // Only the flagged parts are read; the others keep the value from an earlier update.
        const QPaintEngine::DirtyFlags flags = state.state();
        if (flags & DirtyPen)
            m_pen = state.pen();
        if (flags & DirtyBrush)
            m_brush = state.brush();
        if (flags & DirtyTransform)
            m_transform = state.transform();
        if (flags & DirtyCompositionMode)
            m_composition = state.compositionMode();
        if (flags & DirtyFont)
            m_font = state.font();
        // This must come before the clip block, which tests m_clipEnabled and may overwrite it.
        if (flags & DirtyClipEnabled)
            m_clipEnabled = state.isClipEnabled();
        if (flags & (DirtyClipPath | DirtyClipRegion)) {
            // The clip is mapped with the transform in force now, so a later change of transform
            // does not move it.
            QPainterPath clip;
            if (flags & DirtyClipPath)
                clip = state.transform().map(state.clipPath());
            else
                clip.addRegion(state.transform().map(state.clipRegion()));
            if (state.clipOperation() == Qt::NoClip) {
                m_clipEnabled = false;
                m_clip = QPainterPath();
            } else if (state.clipOperation() == Qt::IntersectClip && m_clipEnabled) {
                // Intersecting needs an active clip; without one, the new clip simply replaces the
                // stored one below.
                m_clip = m_clip.intersected(clip);
            } else {
                m_clip = clip;
                m_clipEnabled = true;
            }
        }
    }

    void drawPath(const QPainterPath &path) override
    {
        if (m_brush.style() != Qt::NoBrush)
            add(PaintRecord::Kind::Fill, path);
        if (m_pen.style() != Qt::NoPen)
            add(PaintRecord::Kind::Stroke, path);
    }

    void drawRects(const QRectF *rects, int count) override
    {
        // Each rectangle gets its own records: two rectangles with brush and pen give fill,
        // stroke, fill, stroke.
        for (int i = 0; i < count; ++i) {
            QPainterPath path;
            path.addRect(rects[i]);
            drawPath(path);
        }
    }
    void drawRects(const QRect *rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QRectF r(rects[i]);
            drawRects(&r, 1);
        }
    }

    void drawLines(const QLineF *lines, int count) override
    {
        // Lines bypass drawPath because a set brush would otherwise add a fill record for them.
        for (int i = 0; i < count; ++i) {
            QPainterPath path(lines[i].p1());
            path.lineTo(lines[i].p2());
            if (m_pen.style() != Qt::NoPen)
                add(PaintRecord::Kind::Stroke, path);
        }
    }
    void drawLines(const QLine *lines, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QLineF l(lines[i]);
            drawLines(&l, 1);
        }
    }

    void drawEllipse(const QRectF &r) override
    {
        QPainterPath path;
        path.addEllipse(r);
        drawPath(path);
    }
    void drawEllipse(const QRect &r) override { drawEllipse(QRectF(r)); }

    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        QPainterPath path;
        path.addPolygon(QPolygonF(QList<QPointF>(points, points + count)));
        // A polyline stays open and is never filled, whatever the brush.
        if (mode == PolylineMode) {
            if (m_pen.style() != Qt::NoPen)
                add(PaintRecord::Kind::Stroke, path);
            return;
        }
        path.closeSubpath();
        path.setFillRule(mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
        drawPath(path);
    }
    void drawPolygon(const QPoint *points, int count, PolygonDrawMode mode) override
    {
        QList<QPointF> pts;
        for (int i = 0; i < count; ++i)
            pts.append(points[i]);
        drawPolygon(pts.constData(), count, mode);
    }

    void drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &sr) override
    {
        drawImage(r, pm.toImage(), sr, Qt::AutoColor);
    }
    void drawImage(const QRectF &r, const QImage &image, const QRectF &sr, Qt::ImageConversionFlags) override
    {
        PaintRecord record = make(PaintRecord::Kind::Image);
        record.path.addRect(r);
        // The source is widened to whole pixels: a span from 0.5 to 10.5 is copied as 0 to 11, 11
        // pixels wide.
        record.image = image.copy(sr.toAlignedRect());
        m_records.append(record);
    }
    void drawTiledPixmap(const QRectF &r, const QPixmap &pm, const QPointF &) override
    {
        drawImage(r, pm.toImage(), QRectF(QPointF(0, 0), pm.size()), Qt::AutoColor);
    }

    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        PaintRecord record = make(PaintRecord::Kind::Text);
        record.text = item.text();
        record.font = item.font();
        // The point lies on the baseline, so the box starts one ascent above it: baseline 20,
        // ascent 12 and descent 3 give top 8 and height 15.
        record.path.addRect(QRectF(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent()));
        m_records.append(record);
    }

    QList<PaintRecord> m_records;

private:
    PaintRecord make(PaintRecord::Kind kind) const
    {
        // The clip path is copied even while clipping is switched off, so read it only when
        // clipped is true.
        PaintRecord record;
        record.kind = kind;
        record.transform = m_transform;
        record.brush = m_brush;
        record.pen = m_pen;
        record.compositionMode = m_composition;
        record.clipped = m_clipEnabled;
        record.clipPath = m_clip;
        record.font = m_font;
        return record;
    }
    void add(PaintRecord::Kind kind, const QPainterPath &path)
    {
        PaintRecord record = make(kind);
        record.path = path;
        m_records.append(record);
    }

    QPen m_pen;
    QBrush m_brush;
    QTransform m_transform;
    QPainter::CompositionMode m_composition = QPainter::CompositionMode_SourceOver;
    QFont m_font;
    bool m_clipEnabled = false;
    QPainterPath m_clip;
};

RecordingPaintDevice::RecordingPaintDevice(QSize size)
    : m_size(size), m_engine(std::make_unique<RecordingPaintEngine>())
{
}

// Defined here, where the engine is a complete type, because the unique_ptr must be able to delete
// it.
RecordingPaintDevice::~RecordingPaintDevice() = default;

QPaintEngine *RecordingPaintDevice::paintEngine() const
{
    return m_engine.get();
}

const QList<PaintRecord> &RecordingPaintDevice::records() const
{
    // This refers to the live list, which changes with further painting and empties on clear();
    // the overload by kind returns a separate list.
    return m_engine->m_records;
}

QList<PaintRecord> RecordingPaintDevice::records(PaintRecord::Kind kind) const
{
    QList<PaintRecord> result;
    for (const PaintRecord &record : m_engine->m_records) {
        if (record.kind == kind)
            result.append(record);
    }
    return result;
}

void RecordingPaintDevice::clear()
{
    // Only the records go; the engine keeps its pen, brush, clip and other state.
    m_engine->m_records.clear();
}

int RecordingPaintDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return m_size.width();
    case PdmHeight:
        return m_size.height();
    case PdmWidthMM:
        // Millimetres follow from the 96 dpi reported below: 800 pixels give 211.67, rounded to
        // 212.
        return qRound(m_size.width() * 25.4 / 96.0);
    case PdmHeightMM:
        return qRound(m_size.height() * 25.4 / 96.0);
    case PdmNumColors:
        return INT_MAX;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return 96;
    case PdmDevicePixelRatio:
        // With a ratio of 1, one logical unit is one device pixel before any painter transform.
        return 1;
    case PdmDevicePixelRatioScaled:
        return int(QPaintDevice::devicePixelRatioFScale());
    }
    return 0;
}

bool nearlyEqual(const QRectF &a, const QRectF &b, double tolerance)
{
    // The tolerance is inclusive and applies to position and size separately, so right or bottom
    // edges may differ by up to twice as much.
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance
           && std::abs(a.width() - b.width()) <= tolerance && std::abs(a.height() - b.height()) <= tolerance;
}

} // namespace purgo::test
