#include "platform/animation/LayerPainter.h"

#include "platform/animation/LayerTransform.h"

#include <QtCore/QCache>
#include <QtCore/QLineF>
#include <QtGui/QFontMetricsF>
#include <QtGui/QLinearGradient>
#include <QtGui/QPaintDevice>
#include <QtGui/QPaintEngine>
#include <QtGui/QRegion>
#include <QtGui/QStaticText>
#include <QtGui/QTextOption>

#include <algorithm>
#include <array>
#include <unordered_map>
#include <cmath>
#include <limits>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace purgo::platform {

namespace {

struct Context
{
    bool yUp = false;
    /// Where the frame is painted, in the painter's world coordinates; only the layers that
    /// paint there are drawn (empty: all of them).
    QRegion within;
    /// Where the texts' layouts are kept from frame to frame (none: texts are laid out afresh).
    TextLayouts *texts = nullptr;
};

/// `layer`'s own time at its superlayer's time `parentTime`.
double localTime(const Layer &layer, double parentTime)
{
    return (parentTime - layer.beginTime()) * layer.speed() + layer.timeOffset();
}

// What a layer shows at one time: the values its animations show, over its model values. A
// frame reads a few properties of each layer; this finds them without copying the model.
class Shown
{
public:
    Shown(const Layer &layer, double layerTime) : m_layer(layer), m_shown(layer.sharedShownValuesAt(layerTime)) {}

    [[nodiscard]] const QVariant &value(LayerProperty property) const
    {
        const qint8 at = m_shown->at[size_t(property)];
        return at >= 0 ? m_shown->values[size_t(at)].second : m_layer.modelValue(property);
    }
    /// Whether an animation shows the property's value.
    [[nodiscard]] bool animates(LayerProperty property) const { return m_shown->at[size_t(property)] >= 0; }

private:
    const Layer &m_layer;
    std::shared_ptr<const Layer::ShownValues> m_shown;
};

QPainterPath roundedRect(const QRectF &rect, double radius)
{
    QPainterPath path;
    if (radius > 0.0)
        path.addRoundedRect(rect, radius, radius);
    else
        path.addRect(rect);
    return path;
}

QRectF gravityRect(const QRectF &bounds, const QSizeF &imageSize, ContentsGravity gravity)
{
    switch (gravity) {
    case ContentsGravity::Resize:
        return bounds;
    case ContentsGravity::ResizeAspect: {
        if (imageSize.isEmpty())
            return bounds;
        const QSizeF fitted = imageSize.scaled(bounds.size(), Qt::KeepAspectRatio);
        QRectF r(QPointF(), fitted);
        r.moveCenter(bounds.center());
        return r;
    }
    case ContentsGravity::Center: {
        QRectF r(QPointF(), imageSize);
        r.moveCenter(bounds.center());
        return r;
    }
    }
    return bounds;
}

// Runs `draw` with the y axis turned back downwards inside `rect`, for images and text in a
// y-up tree.
template<typename Draw>
void upright(QPainter &painter, const QRectF &rect, const Context &context, Draw draw)
{
    if (!context.yUp) {
        draw();
        return;
    }
    painter.save();
    painter.translate(0.0, rect.top() + rect.bottom());
    painter.scale(1.0, -1.0);
    draw();
    painter.restore();
}

/// Where a layer's own coordinates (its bounds) go in its superlayer's: its anchor point at
/// its position, through its transform.
QTransform localTransform(const Shown &state, const QRectF &bounds)
{
    const QPointF anchor = state.value(LayerProperty::anchorPoint).toPointF();
    const QPointF position = state.value(LayerProperty::position).toPointF();
    const auto transform = state.value(LayerProperty::transform).value<LayerTransform>();
    return QTransform::fromTranslate(-(bounds.x() + anchor.x() * bounds.width()), -(bounds.y() + anchor.y() * bounds.height()))
        * transform.toQTransform() * QTransform::fromTranslate(position.x(), position.y());
}

void paintLayer(QPainter &painter, const Layer &layer, double parentTime, double parentOpacity,
                const Context &context);

/// The font a text layer draws its text with.
QFont textFont(const Layer &layer, double fontSize)
{
    QFont font = layer.font();
    font.setPixelSize(std::max(1, int(std::lround(fontSize))));
    return font;
}

/// The flags a text layer lays its text out with.
int textFlags(const Layer &layer)
{
    int flags = int(layer.alignment());
    if (layer.isWrapped())
        flags |= Qt::TextWordWrap;
    return flags;
}

/// Where the letters of a text layer's text may reach, in the layer's coordinates: the lines as
/// laid out over `size` from the layer's origin (upright either way up: the part the lines take
/// and its mirror), with room around them for glyphs that reach past their advance or the
/// font's ascent. Laying text out is dear, so the answers for the last few texts are kept.
QRectF textInk(const Layer &layer, const QString &text, double fontSize, const QSizeF &size)
{
    struct Known
    {
        QString text;
        QFont font; // the layer's, before its size is set
        int pixelSize = 0;
        int flags = 0;
        QSizeF size;
        QRectF ink;
    };
    static std::mutex mutex; // frames may be painted on a thread of the pool
    static std::array<Known, 16> known;
    static size_t next = 0;
    const int pixelSize = std::max(1, int(std::lround(fontSize)));
    const int flags = textFlags(layer);
    {
        // Asked at every frame for the same few labels: the cheap parts of the key first.
        const std::lock_guard lock(mutex);
        for (const Known &entry : known)
            if (entry.pixelSize == pixelSize && entry.flags == flags && entry.size == size && entry.text == text
                && entry.font == layer.font())
                return entry.ink;
    }
    const QFont font = textFont(layer, fontSize);
    const QRectF box(QPointF(0, 0), size);
    const QRectF lines = QFontMetricsF(font).boundingRect(box, flags, text);
    const QRectF mirrored(lines.x(), box.top() + box.bottom() - lines.bottom(), lines.width(), lines.height());
    // Beside the lines a quarter of the font's size, above and below them an eighth (accents and
    // descenders that reach past the font's ascent and descent).
    const double side = font.pixelSize() / 4.0 + 1.0;
    const double over = std::max(1.0, font.pixelSize() / 8.0);
    const QRectF ink = (lines | mirrored).adjusted(-side, -over, side, over);
    const std::lock_guard lock(mutex);
    known[next] = {text, layer.font(), pixelSize, flags, size, ink};
    next = (next + 1) % known.size();
    return ink;
}

/// The pixels of `image` that are not wholly transparent, as a rectangle of its pixels (empty
/// when there are none). Looking is dear for a large picture, so the answer for each image is
/// kept (by its cache key).
QRect imageInk(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return image.rect();
    // A scene may show many more images than a handful (a shape's tilted and turned copies, each
    // frame of a loop): each is scanned once, not at every frame that paints it. The table is
    // emptied when full, so that images long gone do not pile up.
    static std::mutex mutex; // frames may be painted on a thread of the pool
    static std::unordered_map<qint64, QRect> known;
    constexpr size_t kKnownImages = 4096;
    const qint64 key = image.cacheKey();
    {
        const std::lock_guard lock(mutex);
        if (const auto found = known.find(key); found != known.end())
            return found->second;
    }
    const QImage pixels = image.format() == QImage::Format_ARGB32_Premultiplied || image.format() == QImage::Format_ARGB32
        ? image
        : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int left = pixels.width();
    int right = -1;
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        int first = 0;
        while (first < pixels.width() && qAlpha(row[first]) == 0)
            ++first;
        if (first == pixels.width())
            continue;
        int last = pixels.width() - 1;
        while (qAlpha(row[last]) == 0)
            --last;
        left = std::min(left, first);
        right = std::max(right, last);
        if (top < 0)
            top = y;
        bottom = y;
    }
    const QRect ink = top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
    const std::lock_guard lock(mutex);
    if (known.size() >= kKnownImages)
        known.clear();
    known.emplace(key, ink);
    return ink;
}

/// The width of the border a layer strokes: none where its colour is wholly transparent.
double shownBorderWidth(const Shown &state)
{
    const double width = state.value(LayerProperty::borderWidth).toDouble();
    if (width <= 0.0)
        return 0.0;
    const QColor colour = state.value(LayerProperty::borderColor).value<QColor>();
    return colour.isValid() && colour.alpha() > 0 ? width : 0.0;
}

/// What a layer may paint itself (not its sublayers), in its own coordinates, with a pixel of
/// antialiasing around: its bounds where it fills or frames them (a background, a gradient, a
/// border) or draws a path, and then its path with its stroke; where its text's letters reach;
/// where its image's pixels land (a centred image may reach past the bounds). A layer that only
/// shows a text or an image paints nothing else; one that shows nothing is taken at its bounds.
/// `yUp` tells that the tree's y axis grows upwards (images and text are drawn upright in it).
QRectF paintedRect(const Layer &layer, const Shown &state, bool yUp)
{
    const QRectF bounds = state.value(LayerProperty::bounds).toRectF();
    const QColor background = state.value(LayerProperty::backgroundColor).value<QColor>();
    const auto path = state.value(LayerProperty::path).value<QPainterPath>();
    const double border = shownBorderWidth(state);
    bool box = layer.isGradientLayer() || (background.isValid() && background.alpha() > 0) || border > 0.0
        || !path.isEmpty();
    bool inked = false;
    QRectF ink;
    if (const QString text = state.value(LayerProperty::string).toString(); !text.isEmpty()) {
        ink |= textInk(layer, text, state.value(LayerProperty::fontSize).toDouble(), bounds.size());
        inked = true;
    }
    const QImage image = state.value(LayerProperty::contents).value<QImage>();
    if (!image.isNull()) {
        const QRectF target = gravityRect(bounds, image.deviceIndependentSize(), layer.contentsGravity());
        const QRect pixels = imageInk(image);
        if (!pixels.isEmpty() && !target.isEmpty()) {
            // A pixel more of the image on each side: scaling spreads a pixel into its neighbours.
            const double sx = target.width() / image.width();
            const double sy = target.height() / image.height();
            const QRectF spread = QRectF(pixels).adjusted(-1, -1, 1, 1);
            // Upright in a tree whose y grows upwards: the image's first row lies at the top of
            // the target there, its bottom in the tree's coordinates.
            const double y = yUp ? target.bottom() - spread.bottom() * sy : target.y() + spread.y() * sy;
            ink |= QRectF(target.x() + spread.x() * sx, y, spread.width() * sx, spread.height() * sy);
        }
        inked = true;
    }
    box = box || !inked;
    QRectF painted = box ? bounds | ink : ink;
    if (!path.isEmpty())
        painted |= path.boundingRect();
    if (painted.isNull())
        return {};
    const double stroke = std::max(state.value(LayerProperty::lineWidth).toDouble(), border);
    return painted.adjusted(-stroke - 1, -stroke - 1, stroke + 1, stroke + 1);
}

/// Whether a layer at the painter's transform paints within the frame's area.
bool paintsWithin(const QPainter &painter, const QRectF &rect, const Context &context)
{
    return context.within.isEmpty() || context.within.intersects(painter.worldTransform().mapRect(rect).toAlignedRect());
}

/// A copy of `image` drawn through `transform` (from the image's pixels onto the copy's) into a
/// transparent picture of `size` pixels, smoothed, for a device of pixel ratio `ratio`.
QImage transformedPicture(const QImage &image, const QTransform &transform, const QSize &size, bool antialiased,
                          qreal ratio)
{
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing, antialiased);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setTransform(transform);
        QImage source = image;
        source.setDevicePixelRatio(1.0);
        painter.drawImage(QPointF(0, 0), source);
    }
    picture.setDevicePixelRatio(ratio);
    return picture;
}

/// What a picture costs in the caches below: its kilobytes.
int cacheCost(const QImage &picture)
{
    return int(std::min<qsizetype>(picture.sizeInBytes() / 1024 + 1, 1 << 20));
}

/// Images scaled to the size a frame draws them at, by the image and that size: a still or
/// moving picture layer is scaled once, not at every frame (Qt's raster engine scales a large
/// image on the threads of the global pool, waking them for every frame).
class ScaledImages final
{
public:
    /// The picture at `size` pixels, with the device pixel ratio `ratio` (set here, so that the
    /// caller's shared copy is never detached, which would copy its pixels at every frame).
    static QImage get(const QImage &image, const QSize &size, qreal ratio)
    {
        static ScaledImages cache;
        const Key key{image.cacheKey(), size.width(), size.height(), ratio};
        const std::lock_guard lock(cache.m_mutex);
        if (const QImage *found = cache.m_images.object(key))
            return *found;
        auto *scaled = new QImage(image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        scaled->setDevicePixelRatio(ratio);
        const QImage copy = *scaled;
        cache.m_images.insert(key, scaled, cacheCost(*scaled));
        return copy;
    }

private:
    struct Key
    {
        qint64 image;
        int width;
        int height;
        qreal ratio;
        friend bool operator==(const Key &, const Key &) = default;
        friend size_t qHash(const Key &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.image, key.width, key.height, key.ratio);
        }
    };
    std::mutex m_mutex;
    QCache<Key, QImage> m_images{32 * 1024}; // kilobytes
};

/// Images turned (or mirrored, or sheared) and scaled as a frame draws them, by the image and
/// the linear part of the transformation onto the device's pixels: a picture that rocks or
/// turns is transformed once for each of the positions it takes, not at every frame. The
/// transformation is rounded to steps that move no corner of the picture by more than half a
/// device pixel.
class TurnedImages final
{
public:
    struct Turned
    {
        QImage picture;  // at the device's pixel ratio
        QPoint topLeft;  // where the picture starts, from where the image's origin lands
    };

    /// `linear` maps the image's pixels onto the device's (without a translation).
    static Turned get(const QImage &image, const QTransform &linear, qreal ratio)
    {
        static TurnedImages cache;
        const double step = 0.5 / std::max(1, std::max(image.width(), image.height()));
        const auto steps = [&](double value) { return qint64(std::llround(value / step)); };
        const Key key{image.cacheKey(), steps(linear.m11()), steps(linear.m12()), steps(linear.m21()),
                      steps(linear.m22()), ratio};
        const std::lock_guard lock(cache.m_mutex);
        if (const Turned *found = cache.m_images.object(key))
            return *found;
        const QTransform rounded(double(key.m11) * step, double(key.m12) * step, double(key.m21) * step,
                                 double(key.m22) * step, 0, 0);
        const QRectF area = rounded.mapRect(QRectF(0, 0, image.width(), image.height()));
        const QPoint topLeft(int(std::floor(area.left())) - 1, int(std::floor(area.top())) - 1);
        const QSize size(int(std::ceil(area.right())) + 1 - topLeft.x(), int(std::ceil(area.bottom())) + 1 - topLeft.y());
        auto *turned = new Turned{
            transformedPicture(image, rounded * QTransform::fromTranslate(-topLeft.x(), -topLeft.y()), size, true, ratio),
            topLeft};
        const Turned copy = *turned;
        cache.m_images.insert(key, turned, cacheCost(turned->picture));
        return copy;
    }

private:
    struct Key
    {
        qint64 image;
        qint64 m11;
        qint64 m12;
        qint64 m21;
        qint64 m22;
        qreal ratio;
        friend bool operator==(const Key &, const Key &) = default;
        friend size_t qHash(const Key &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.image, key.m11, key.m12, key.m21, key.m22, key.ratio);
        }
    };
    std::mutex m_mutex;
    QCache<Key, Turned> m_images{48 * 1024}; // kilobytes
};

/// Images drawn through a projection (a picture tilted in depth), by the image and the shape its
/// corners take on the device's pixels: a tilted picture that stands still, moves or rocks is
/// drawn into a copy once for each shape it takes, and laid from it at every frame, not sampled
/// anew (Qt's raster engine samples it on the threads of the global pool). The corners are
/// rounded to whole device pixels from the pixel nearest to where the image's origin lands, and
/// the copy is laid there: no corner is off by more than half a pixel, and a shape moved by whole
/// pixels is the same shape (a flame that flickers in depth takes a few hundred shapes).
class ProjectedImages final
{
public:
    struct Projected
    {
        QImage picture;  // at the device's pixel ratio
        QPoint topLeft;  // the device pixel it is laid at
    };

    /// `toDevice` maps the image's pixels onto the device's; none where the projection puts a
    /// corner behind the eye, folds the picture or spreads it too wide to keep.
    static std::optional<Projected> get(const QImage &image, const QTransform &toDevice, qreal ratio, bool antialiased)
    {
        const QPolygonF source{QPointF(0, 0), QPointF(image.width(), 0), QPointF(image.width(), image.height()),
                               QPointF(0, image.height())};
        const QPointF landing = toDevice.map(QPointF(0, 0));
        const QPoint origin(int(std::lround(landing.x())), int(std::lround(landing.y())));
        Key key{image.cacheKey(), {}, ratio, antialiased};
        for (int i = 0; i < 4; ++i) {
            const QPointF corner = source[i];
            const double w = toDevice.m13() * corner.x() + toDevice.m23() * corner.y() + toDevice.m33();
            const QPointF from = toDevice.map(corner) - QPointF(origin);
            if (!(w > 0.0) || !(std::abs(from.x()) < LargestSide) || !(std::abs(from.y()) < LargestSide))
                return std::nullopt;
            key.corners[size_t(2 * i)] = int(std::lround(from.x()));
            key.corners[size_t(2 * i + 1)] = int(std::lround(from.y()));
        }
        QPolygonF shape;
        for (int i = 0; i < 4; ++i)
            shape.append(QPointF(key.corners[size_t(2 * i)], key.corners[size_t(2 * i + 1)]));
        const QRect extent = shape.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1);
        const QPoint at = origin + extent.topLeft();
        static ProjectedImages cache;
        const std::lock_guard lock(cache.m_mutex);
        if (const QImage *found = cache.m_images.object(key))
            return Projected{*found, at};
        QTransform projection;
        if (!QTransform::quadToQuad(source, shape.translated(-extent.topLeft()), projection))
            return std::nullopt;
        auto *picture = new QImage(transformedPicture(image, projection, extent.size(), antialiased, ratio));
        const QImage copy = *picture;
        cache.m_images.insert(key, picture, cacheCost(*picture));
        return Projected{copy, at};
    }

private:
    static constexpr double LargestSide = 4096.0;
    struct Key
    {
        qint64 image = 0;
        std::array<int, 8> corners{}; // from the origin's pixel
        qreal ratio = 0.0;
        bool antialiased = false;
        friend bool operator==(const Key &, const Key &) = default;
        friend size_t qHash(const Key &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.image, qHashRange(key.corners.cbegin(), key.corners.cend()), key.ratio,
                              key.antialiased);
        }
    };
    std::mutex m_mutex;
    QCache<Key, QImage> m_images{16 * 1024}; // kilobytes
};

/// Draws `image` into `target` as QPainter::drawImage does, from pictures made once for the
/// device: where the painter only moves and scales (upwards), the image scaled to its size on
/// the device; where it also turns, mirrors or shears, the image transformed so (see
/// TurnedImages). Each is laid at the nearest whole device pixel.
void drawImageInto(QPainter &painter, const QRectF &target, const QImage &image)
{
    const QTransform transform = painter.combinedTransform();
    const QRectF onDevice = transform.mapRect(target);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize pixels((onDevice.size() * ratio).toSize());
    if (pixels.isEmpty() || target.isEmpty() || !painter.testRenderHint(QPainter::SmoothPixmapTransform)) {
        painter.drawImage(target, image);
        return;
    }
    // The image's pixels onto the device's.
    const QTransform toDevice = QTransform::fromScale(target.width() / image.width(), target.height() / image.height())
        * QTransform::fromTranslate(target.x(), target.y()) * transform * QTransform::fromScale(ratio, ratio);
    if (transform.type() == QTransform::TxProject) {
        if (const auto projected = ProjectedImages::get(image, toDevice, ratio, painter.testRenderHint(QPainter::Antialiasing)))
            LayerPainter::layPicture(painter, projected->topLeft, projected->picture, ratio);
        else
            painter.drawImage(target, image);
        return;
    }
    if (transform.type() <= QTransform::TxScale && transform.m11() > 0 && transform.m22() > 0) {
        if (pixels == image.size() && transform.type() <= QTransform::TxTranslate) {
            painter.drawImage(target, image);
            return;
        }
        const QPointF at = onDevice.topLeft() * ratio;
        LayerPainter::layPicture(painter, QPoint(int(std::lround(at.x())), int(std::lround(at.y()))),
               ScaledImages::get(image, pixels, ratio), ratio);
        return;
    }
    const QTransform linear(toDevice.m11(), toDevice.m12(), toDevice.m21(), toDevice.m22(), 0, 0);
    const TurnedImages::Turned turned = TurnedImages::get(image, linear, ratio);
    const QPoint origin(int(std::lround(toDevice.dx())), int(std::lround(toDevice.dy())));
    LayerPainter::layPicture(painter, origin + turned.topLeft, turned.picture, ratio);
}

} // namespace

/// A text layer's text is drawn as QPainter::drawText draws it in its box, but laid out only the
/// first time. A layout is used once it was found to give the pixels drawText gives for the same
/// text, font, flags and box on the same device; where it does not (some alignments round
/// otherwise), or for flags and texts it does not lay out alike, drawText draws the text.
struct TextLayouts::Kept
{
    void draw(QPainter &painter, const QRectF &box, int flags, const QString &text)
    {
        const QTransform transform = painter.combinedTransform();
        const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        if (transform.type() > QTransform::TxTranslate || !laysOutAlike(flags, text)) {
            painter.drawText(box, flags, text);
            return;
        }
        const QFont font = painter.font();
        Entry *entry = nullptr;
        for (Entry &candidate : known)
            if (candidate.ratio == ratio && candidate.flags == flags && candidate.size == box.size()
                && candidate.text == text && candidate.font == font) {
                entry = &candidate;
                break;
            }
        if (!entry) {
            entry = &known[next];
            next = (next + 1) % known.size();
            *entry = Entry{text, font, flags, box.size(), ratio, laidOut(text, flags, box.size()), false};
            entry->alike = drawsAlike(*entry, transform);
        }
        if (!entry->alike) {
            painter.drawText(box, flags, text);
            return;
        }
        drawLaidOut(painter, *entry, box.topLeft());
    }

    struct Entry
    {
        QString text;
        QFont font;
        int flags = 0;
        QSizeF size;
        qreal ratio = 0.0;
        QStaticText layout;
        bool alike = false;
    };

    static bool laysOutAlike(int flags, const QString &text)
    {
        const int handled = Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignTop | Qt::AlignBottom
            | Qt::AlignVCenter | Qt::TextWordWrap | Qt::TextDontClip;
        if (flags & ~handled)
            return false;
        return std::none_of(text.cbegin(), text.cend(), [](QChar c) {
            return c == u'\n' || c == u'\r' || c == u'\t' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
        });
    }

    static QStaticText laidOut(const QString &text, int flags, const QSizeF &size)
    {
        QStaticText layout(text);
        layout.setTextFormat(Qt::PlainText);
        QTextOption option(Qt::Alignment(flags & Qt::AlignHorizontal_Mask));
        const bool wrapped = flags & Qt::TextWordWrap;
        option.setWrapMode(wrapped ? QTextOption::WordWrap : QTextOption::ManualWrap);
        layout.setTextOption(option);
        layout.setTextWidth(wrapped ? size.width() : -1.0);
        layout.setPerformanceHint(QStaticText::AggressiveCaching);
        return layout;
    }

    /// Lays the kept layout in a box whose top left is `at`, aligned as drawText aligns.
    static void drawLaidOut(QPainter &painter, const Entry &entry, const QPointF &at)
    {
        const QSizeF text = entry.layout.size();
        QPointF origin = at;
        if (!(entry.flags & Qt::TextWordWrap)) {
            if (entry.flags & Qt::AlignHCenter)
                origin.rx() += (entry.size.width() - text.width()) / 2.0;
            else if (entry.flags & Qt::AlignRight)
                origin.rx() += entry.size.width() - text.width();
        }
        if (entry.flags & Qt::AlignVCenter)
            origin.ry() += (entry.size.height() - text.height()) / 2.0;
        else if (entry.flags & Qt::AlignBottom)
            origin.ry() += entry.size.height() - text.height();
        const QRectF box(at, entry.size);
        if (!(entry.flags & Qt::TextDontClip) && !box.contains(QRectF(origin, text))) {
            painter.save();
            painter.setClipRect(box, Qt::IntersectClip);
            painter.drawStaticText(origin, entry.layout);
            painter.restore();
            return;
        }
        painter.drawStaticText(origin, entry.layout);
    }

    /// Whether the layout gives the pixels drawText gives, both drawn at the same place within a
    /// device pixel as `transform` puts the box.
    static bool drawsAlike(const Entry &entry, const QTransform &transform)
    {
        const QSize pixels = (QSizeF(entry.size.width() + 8.0, entry.size.height() + 8.0) * entry.ratio).toSize();
        if (pixels.isEmpty() || pixels.width() > 4096 || pixels.height() > 4096)
            return false;
        const QPointF phase(transform.dx() - std::floor(transform.dx()), transform.dy() - std::floor(transform.dy()));
        const auto render = [&](bool kept) {
            QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(entry.ratio);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.translate(4.0 + phase.x() / entry.ratio, 4.0 + phase.y() / entry.ratio);
            painter.setFont(entry.font);
            painter.setPen(Qt::black);
            if (kept)
                drawLaidOut(painter, entry, QPointF(0, 0));
            else
                painter.drawText(QRectF(QPointF(0, 0), entry.size), entry.flags, entry.text);
            return image;
        };
        return render(true) == render(false);
    }

    std::array<Entry, 16> known;
    size_t next = 0;
};

TextLayouts::TextLayouts() : m_kept(std::make_unique<Kept>()) {}

TextLayouts::~TextLayouts() = default;

void TextLayouts::draw(QPainter &painter, const QRectF &box, int flags, const QString &text)
{
    m_kept->draw(painter, box, flags, text);
}

namespace {

// A gradient layer's fill: its colours from the start point to the end point (unit coordinates
// of the bounds), at its locations when there is one per colour, else evenly spread.
void paintGradient(QPainter &painter, const Shown &state, const QRectF &bounds, double radius)
{
    const QVariantList colours = state.value(LayerProperty::colors).toList();
    if (colours.isEmpty() || bounds.isEmpty())
        return;
    const QVariantList locations = state.value(LayerProperty::locations).toList();
    auto unit = [&](LayerProperty property) {
        const QPointF p = state.value(property).toPointF();
        return QPointF(bounds.x() + p.x() * bounds.width(), bounds.y() + p.y() * bounds.height());
    };
    QLinearGradient gradient(unit(LayerProperty::startPoint), unit(LayerProperty::endPoint));
    const bool placed = locations.size() == colours.size();
    for (qsizetype i = 0; i < colours.size(); ++i) {
        const double at = placed ? locations[i].toDouble()
                                 : (colours.size() == 1 ? 0.0 : double(i) / double(colours.size() - 1));
        gradient.setColorAt(std::clamp(at, 0.0, 1.0), colours[i].value<QColor>());
    }
    painter.fillPath(roundedRect(bounds, radius), gradient);
}

void paintOwnContents(QPainter &painter, const Layer &layer, const Shown &state, const QRectF &bounds, double radius,
                      const Context &context);

/// `seen`: whether the layer paints something of its own where the frame is painted.
void paintContents(QPainter &painter, const Layer &layer, const Shown &state, double layerTime,
                   double opacity, bool seen, const Context &context)
{
    const QRectF bounds = state.value(LayerProperty::bounds).toRectF();
    const double radius = state.value(LayerProperty::cornerRadius).toDouble();
    painter.setOpacity(opacity);
    // A layer that paints nothing where the frame is painted is passed over (its sublayers may
    // still reach there), and so are the sublayers of one that clips them away from there.
    if (seen)
        paintOwnContents(painter, layer, state, bounds, radius, context);

    std::vector<const Layer *> sublayers;
    if (!layer.masksToBounds() || paintsWithin(painter, bounds, context))
        for (const auto &sublayer : layer.sublayers())
            sublayers.push_back(sublayer.get());
    std::stable_sort(sublayers.begin(), sublayers.end(), [](const Layer *a, const Layer *b) {
        return a->zPosition() < b->zPosition();
    });
    if (!sublayers.empty()) {
        painter.save();
        if (layer.masksToBounds())
            painter.setClipPath(roundedRect(bounds, radius), Qt::IntersectClip);
        for (const Layer *sublayer : sublayers)
            paintLayer(painter, *sublayer, layerTime, opacity, context);
        painter.restore();
        painter.setOpacity(opacity);
    }

    const double borderWidth = shownBorderWidth(state);
    if (seen && borderWidth > 0.0) {
        const QColor border = state.value(LayerProperty::borderColor).value<QColor>();
        const double half = borderWidth / 2.0;
        const QRectF inner = bounds.adjusted(half, half, -half, -half);
        painter.strokePath(roundedRect(inner, std::max(0.0, radius - half)), QPen(border, borderWidth));
    }
}

/// The layer's own background, gradient, image, path and text.
void paintOwnContents(QPainter &painter, const Layer &layer, const Shown &state, const QRectF &bounds, double radius,
                      const Context &context)
{
    const QColor background = state.value(LayerProperty::backgroundColor).value<QColor>();
    if (background.isValid() && background.alpha() > 0)
        painter.fillPath(roundedRect(bounds, radius), background);

    if (layer.isGradientLayer())
        paintGradient(painter, state, bounds, radius);

    const QImage image = state.value(LayerProperty::contents).value<QImage>();
    if (!image.isNull()) {
        const QSizeF imageSize = image.deviceIndependentSize();
        const QRectF target = gravityRect(bounds, imageSize, layer.contentsGravity());
        upright(painter, target, context, [&] { drawImageInto(painter, target, image); });
    }

    const QPainterPath path = state.value(LayerProperty::path).value<QPainterPath>();
    if (!path.isEmpty()) {
        const QColor fill = state.value(LayerProperty::fillColor).value<QColor>();
        if (fill.isValid() && fill.alpha() > 0)
            painter.fillPath(path, fill);
        const QColor stroke = state.value(LayerProperty::strokeColor).value<QColor>();
        const double lineWidth = state.value(LayerProperty::lineWidth).toDouble();
        if (stroke.isValid() && stroke.alpha() > 0 && lineWidth > 0.0) {
            const QPainterPath part = LayerPainter::trimmedPath(
                path, state.value(LayerProperty::strokeStart).toDouble(),
                state.value(LayerProperty::strokeEnd).toDouble());
            QPen pen(stroke, lineWidth);
            pen.setCapStyle(Qt::FlatCap);
            pen.setJoinStyle(Qt::MiterJoin);
            painter.strokePath(part, pen);
        }
    }

    const QString text = state.value(LayerProperty::string).toString();
    if (!text.isEmpty()) {
        painter.setFont(textFont(layer, state.value(LayerProperty::fontSize).toDouble()));
        painter.setPen(state.value(LayerProperty::foregroundColor).value<QColor>());
        const int flags = textFlags(layer);
        // A text layer lays its text out from its own origin (0, 0) over the width and height of
        // its bounds, wherever the bounds start: a layer whose bounds begin left of 0 shows the
        // text shifted by that much.
        const QRectF textRect(QPointF(0, 0), bounds.size());
        upright(painter, textRect, context, [&] {
            if (context.texts)
                context.texts->draw(painter, textRect, flags, text);
            else
                painter.drawText(textRect, flags, text);
        });
    }
}

void paintLayer(QPainter &painter, const Layer &layer, double parentTime, double parentOpacity,
                const Context &context)
{
    const double layerTime = localTime(layer, parentTime);
    const Shown state(layer, layerTime);
    if (state.value(LayerProperty::hidden).toBool())
        return;
    const double opacity = parentOpacity * std::clamp(state.value(LayerProperty::opacity).toDouble(), 0.0, 1.0);
    if (opacity <= 0.0)
        return;

    const QRectF bounds = state.value(LayerProperty::bounds).toRectF();
    const QTransform local = localTransform(state, bounds);
    const bool seen = context.within.isEmpty()
        || context.within.intersects(
            (local * painter.worldTransform()).mapRect(paintedRect(layer, state, context.yUp)).toAlignedRect());
    // A layer without sublayers or a mask that paints nothing there is passed over before the
    // painter is set up for it.
    if (!seen && layer.sublayers().isEmpty() && !layer.mask())
        return;

    painter.save();
    painter.setTransform(local, true);
    const bool group = layer.allowsGroupOpacity() && opacity < 1.0 && !layer.sublayers().isEmpty();
    if (!layer.mask() && !group) {
        paintContents(painter, layer, state, layerTime, opacity, seen, context);
        painter.restore();
        return;
    }

    // Masked, or a partly transparent group: paint the layer (and its mask) at full opacity into
    // images of the device's size, keep the layer where the mask has alpha, and lay the result
    // over the painter's device once, with the layer's opacity.
    QPaintDevice *device = painter.device();
    const qreal ratio = device->devicePixelRatioF();
    const QSize pixels(int(std::ceil(device->width() * ratio)), int(std::ceil(device->height() * ratio)));
    QImage content(pixels, QImage::Format_ARGB32_Premultiplied);
    content.setDevicePixelRatio(ratio);
    content.fill(Qt::transparent);
    {
        QPainter contentPainter(&content);
        contentPainter.setRenderHints(painter.renderHints());
        contentPainter.setTransform(painter.transform());
        paintContents(contentPainter, layer, state, layerTime, 1.0, seen, context);
        if (layer.mask()) {
            QImage mask(pixels, QImage::Format_ARGB32_Premultiplied);
            mask.setDevicePixelRatio(ratio);
            mask.fill(Qt::transparent);
            QPainter maskPainter(&mask);
            maskPainter.setRenderHints(painter.renderHints());
            maskPainter.setTransform(painter.transform());
            paintLayer(maskPainter, *layer.mask(), layerTime, 1.0, context);
            maskPainter.end();
            contentPainter.resetTransform();
            contentPainter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            contentPainter.drawImage(QPointF(0, 0), mask);
        }
    }
    painter.resetTransform();
    painter.setOpacity(opacity);
    painter.drawImage(QPointF(0, 0), content);
    painter.restore();
}

bool solidColoursOnly(const Layer &layer, double parentTime)
{
    if (layer.isGradientLayer())
        return false;
    const double layerTime = localTime(layer, parentTime);
    if (!Shown(layer, layerTime).value(LayerProperty::contents).value<QImage>().isNull())
        return false;
    if (layer.mask() && !solidColoursOnly(*layer.mask(), layerTime))
        return false;
    return std::all_of(layer.sublayers().cbegin(), layer.sublayers().cend(),
                       [&](const LayerPtr &sublayer) { return solidColoursOnly(*sublayer, layerTime); });
}

/// Whether an animation of `layer` itself has not ended at `layerTime`.
bool animates(const Layer &layer, double layerTime)
{
    return layer.animatesAt(layerTime);
}

/// Adds to `area` what `layer` (moved by `parent`) and the layers below it paint where it, its
/// mask or an ancestor animates. A mask and a group composed as one only take pixels away from
/// what their layers paint, so the layers' own rectangles bound them too.
void collectAnimated(const Layer &layer, double parentTime, const QTransform &parent, bool yUp, bool moving,
                     QRectF &area, QList<QRectF> *rects = nullptr, std::vector<const Layer *> *layers = nullptr)
{
    const double layerTime = localTime(layer, parentTime);
    const bool starts = !moving && (animates(layer, layerTime) || (layer.mask() && animates(*layer.mask(), layerTime)));
    moving = moving || starts;
    const Shown state(layer, layerTime);
    const QRectF bounds = state.value(LayerProperty::bounds).toRectF();
    const QTransform local = localTransform(state, bounds);
    const QTransform toCanvas = local * parent;
    if (moving)
        area |= toCanvas.mapRect(paintedRect(layer, state, yUp));
    for (const LayerPtr &sublayer : layer.sublayers())
        collectAnimated(*sublayer, layerTime, toCanvas, yUp, moving, area, starts ? nullptr : rects,
                        starts ? nullptr : layers);
    if (starts && rects) {
        // The layer and its sublayers move together: one rectangle for all of them.
        rects->append(area);
        if (layers)
            layers->push_back(&layer);
        area = QRectF();
    }
}

/// The properties whose change `collectShift` measures through the corners of the painted
/// rectangle (or the opacity).
bool measuredThroughCorners(LayerProperty property)
{
    return property == LayerProperty::position || property == LayerProperty::bounds
        || property == LayerProperty::transform || property == LayerProperty::anchorPoint
        || property == LayerProperty::opacity;
}

/// Adds to `shift` how far `layer` and the layers below it move between two times (see
/// LayerPainter::largestShift); `parent0`/`parent1` place the superlayer at each time.
void collectShift(const Layer &layer, double parent0, double parent1, const QTransform &place0,
                  const QTransform &place1, double opacity0, double opacity1, bool yUp, double &shift)
{
    if (std::isinf(shift))
        return;
    const double time0 = localTime(layer, parent0);
    const double time1 = localTime(layer, parent1);
    const Shown state0(layer, time0);
    const Shown state1(layer, time1);
    const bool hidden0 = state0.value(LayerProperty::hidden).toBool();
    const bool hidden1 = state1.value(LayerProperty::hidden).toBool();
    const double shown0 = hidden0 ? 0.0 : opacity0 * std::clamp(state0.value(LayerProperty::opacity).toDouble(), 0.0, 1.0);
    const double shown1 = hidden1 ? 0.0 : opacity1 * std::clamp(state1.value(LayerProperty::opacity).toDouble(), 0.0, 1.0);
    if (shown0 <= 0.0 && shown1 <= 0.0)
        return; // unseen at both times, and so is everything below it
    // Any other value that changes: its picture may change anywhere.
    for (size_t i = 0; i < LayerPropertyCount; ++i) {
        const auto property = LayerProperty(i);
        if ((state0.animates(property) || state1.animates(property)) && !measuredThroughCorners(property)
            && state0.value(property) != state1.value(property)) {
            shift = std::numeric_limits<double>::infinity();
            return;
        }
    }
    if (layer.mask() && (layer.mask()->animatesAt(time0) || layer.mask()->animatesAt(time1))) {
        shift = std::numeric_limits<double>::infinity();
        return;
    }
    const QTransform canvas0 = localTransform(state0, state0.value(LayerProperty::bounds).toRectF()) * place0;
    const QTransform canvas1 = localTransform(state1, state1.value(LayerProperty::bounds).toRectF()) * place1;
    const QRectF painted0 = paintedRect(layer, state0, yUp);
    const QRectF painted1 = paintedRect(layer, state1, yUp);
    const QPointF corners0[] = {painted0.topLeft(), painted0.topRight(), painted0.bottomLeft(), painted0.bottomRight()};
    const QPointF corners1[] = {painted1.topLeft(), painted1.topRight(), painted1.bottomLeft(), painted1.bottomRight()};
    for (int i = 0; i < 4; ++i)
        shift = std::max(shift, QLineF(canvas0.map(corners0[i]), canvas1.map(corners1[i])).length());
    shift = std::max(shift, std::abs(shown1 - shown0) * LayerPainter::OpacityShift);
    for (const LayerPtr &sublayer : layer.sublayers())
        collectShift(*sublayer, time0, time1, canvas0, canvas1, shown0, shown1, yUp, shift);
}

/// Whether `layer` (placed by `parent` on the canvas) or a layer below it paints something of
/// its own within `within`, as paintLayer passes layers over.
bool reachesWithin(const Layer &layer, double parentTime, const QTransform &parent, const QRegion &within, bool yUp)
{
    const double layerTime = localTime(layer, parentTime);
    const Shown state(layer, layerTime);
    if (state.value(LayerProperty::hidden).toBool() || state.value(LayerProperty::opacity).toDouble() <= 0.0)
        return false;
    const QRectF bounds = state.value(LayerProperty::bounds).toRectF();
    const QTransform toCanvas = localTransform(state, bounds) * parent;
    const QColor background = state.value(LayerProperty::backgroundColor).value<QColor>();
    const bool own = layer.isGradientLayer() || (background.isValid() && background.alpha() > 0)
        || !state.value(LayerProperty::contents).value<QImage>().isNull()
        || !state.value(LayerProperty::path).value<QPainterPath>().isEmpty()
        || !state.value(LayerProperty::string).toString().isEmpty() || shownBorderWidth(state) > 0.0;
    if (own && within.intersects(toCanvas.mapRect(paintedRect(layer, state, yUp)).toAlignedRect()))
        return true;
    if (layer.masksToBounds() && !within.intersects(toCanvas.mapRect(bounds).toAlignedRect()))
        return false;
    return std::any_of(layer.sublayers().cbegin(), layer.sublayers().cend(), [&](const LayerPtr &sublayer) {
        return reachesWithin(*sublayer, layerTime, toCanvas, within, yUp);
    });
}

} // namespace

bool LayerPainter::paintsWithin(const Layer &root, double mediaTime, const QRectF &within, Origin origin,
                                double canvasHeight)
{
    return paintsWithin(root, mediaTime, QRegion(within.toAlignedRect()), origin, canvasHeight);
}

bool LayerPainter::paintsWithin(const Layer &root, double mediaTime, const QRegion &within, Origin origin,
                                double canvasHeight)
{
    QTransform flip;
    if (origin == Origin::BottomLeft)
        flip = QTransform(1, 0, 0, -1, 0, canvasHeight);
    const Layer *parent = root.superlayer();
    return reachesWithin(root, parent ? parent->convertTime(mediaTime, nullptr) : mediaTime, flip, within,
                         origin == Origin::BottomLeft);
}

double LayerPainter::largestShift(const Layer &root, double from, double to, Origin origin, double canvasHeight)
{
    QTransform flip;
    if (origin == Origin::BottomLeft)
        flip = QTransform(1, 0, 0, -1, 0, canvasHeight);
    const Layer *parent = root.superlayer();
    const double parent0 = parent ? parent->convertTime(from, nullptr) : from;
    const double parent1 = parent ? parent->convertTime(to, nullptr) : to;
    double shift = 0.0;
    collectShift(root, parent0, parent1, flip, flip, 1.0, 1.0, origin == Origin::BottomLeft, shift);
    return shift;
}

QRectF LayerPainter::animatedArea(const Layer &root, double mediaTime, const QRectF &canvas, Origin origin)
{
    QRectF area;
    for (const QRectF &rect : animatedRects(root, mediaTime, canvas, origin))
        area |= rect;
    return area;
}

QList<QRectF> LayerPainter::animatedRects(const Layer &root, double mediaTime, const QRectF &canvas, Origin origin)
{
    QTransform flip;
    if (origin == Origin::BottomLeft)
        flip = QTransform(1, 0, 0, -1, 0, canvas.height());
    const Layer *parent = root.superlayer();
    const double parentTime = parent ? parent->convertTime(mediaTime, nullptr) : mediaTime;
    QRectF area;
    QList<QRectF> rects;
    collectAnimated(root, parentTime, flip, origin == Origin::BottomLeft, false, area, &rects);
    QList<QRectF> shown;
    for (const QRectF &rect : std::as_const(rects))
        if (const QRectF inside = rect.intersected(canvas); !inside.isEmpty())
            shown.append(inside);
    return shown;
}

std::vector<LayerPainter::AnimatedPart> LayerPainter::animatedParts(const Layer &root, double mediaTime,
                                                                    const QRectF &canvas, Origin origin)
{
    QTransform flip;
    if (origin == Origin::BottomLeft)
        flip = QTransform(1, 0, 0, -1, 0, canvas.height());
    const Layer *parent = root.superlayer();
    const double parentTime = parent ? parent->convertTime(mediaTime, nullptr) : mediaTime;
    QRectF area;
    QList<QRectF> rects;
    std::vector<const Layer *> layers;
    collectAnimated(root, parentTime, flip, origin == Origin::BottomLeft, false, area, &rects, &layers);
    std::vector<AnimatedPart> parts;
    for (qsizetype i = 0; i < rects.size(); ++i)
        if (const QRectF inside = rects[i].intersected(canvas); !inside.isEmpty())
            parts.push_back({layers[size_t(i)]->weak_from_this(), inside});
    return parts;
}

double LayerPainter::largestShift(const Layer &root, const Layer &layer, double from, double to, Origin origin,
                                  double canvasHeight)
{
    std::vector<const Layer *> chain; // from the layer up to the root
    for (const Layer *up = &layer; up; up = up->superlayer()) {
        chain.push_back(up);
        if (up == &root)
            break;
    }
    if (chain.back() != &root)
        return std::numeric_limits<double>::infinity();
    QTransform place0;
    if (origin == Origin::BottomLeft)
        place0 = QTransform(1, 0, 0, -1, 0, canvasHeight);
    QTransform place1 = place0;
    const Layer *parent = root.superlayer();
    double parent0 = parent ? parent->convertTime(from, nullptr) : from;
    double parent1 = parent ? parent->convertTime(to, nullptr) : to;
    double opacity0 = 1.0;
    double opacity1 = 1.0;
    // Down to the layer's superlayer, through each one's transform and opacity as shown then.
    for (auto it = chain.rbegin(); it + 1 != chain.rend(); ++it) {
        const Layer &above = **it;
        const double time0 = localTime(above, parent0);
        const double time1 = localTime(above, parent1);
        const Shown state0(above, time0);
        const Shown state1(above, time1);
        place0 = localTransform(state0, state0.value(LayerProperty::bounds).toRectF()) * place0;
        place1 = localTransform(state1, state1.value(LayerProperty::bounds).toRectF()) * place1;
        opacity0 *= state0.value(LayerProperty::hidden).toBool()
            ? 0.0 : std::clamp(state0.value(LayerProperty::opacity).toDouble(), 0.0, 1.0);
        opacity1 *= state1.value(LayerProperty::hidden).toBool()
            ? 0.0 : std::clamp(state1.value(LayerProperty::opacity).toDouble(), 0.0, 1.0);
        parent0 = time0;
        parent1 = time1;
    }
    double shift = 0.0;
    collectShift(layer, parent0, parent1, place0, place1, opacity0, opacity1, origin == Origin::BottomLeft, shift);
    return shift;
}

QRectF LayerPainter::paintedArea(const Layer &root, const Layer &layer, double mediaTime, const QRectF &canvas,
                                 Origin origin)
{
    std::vector<const Layer *> chain; // from the layer up to the root
    for (const Layer *up = &layer; up; up = up->superlayer()) {
        chain.push_back(up);
        if (up == &root)
            break;
    }
    if (chain.back() != &root)
        return canvas;
    QTransform toCanvas;
    if (origin == Origin::BottomLeft)
        toCanvas = QTransform(1, 0, 0, -1, 0, canvas.height());
    const Layer *parent = root.superlayer();
    double parentTime = parent ? parent->convertTime(mediaTime, nullptr) : mediaTime;
    // Down to the layer's superlayer, through each one's transform as shown then.
    for (auto it = chain.rbegin(); it + 1 != chain.rend(); ++it) {
        const Layer &above = **it;
        const double layerTime = localTime(above, parentTime);
        const Shown state(above, layerTime);
        toCanvas = localTransform(state, state.value(LayerProperty::bounds).toRectF()) * toCanvas;
        parentTime = layerTime;
    }
    QRectF area;
    collectAnimated(layer, parentTime, toCanvas, origin == Origin::BottomLeft, true, area);
    return area.intersected(canvas);
}

void LayerPainter::layPicture(QPainter &painter, const QPoint &pixel, const QImage &picture, qreal ratio)
{
    painter.save();
    painter.resetTransform();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QPointF at = QPointF(pixel) / ratio;
    // The engine copies rows only within one rectangle: where the painted region of a widget is
    // made of several, the picture is laid once for each of them. A clip of the painter's own
    // (a layer that clips its sublayers to its bounds) is kept: within one rectangle of the region,
    // a clipping rectangle leaves one rectangle.
    const QPaintEngine *engine = painter.paintEngine();
    const QRegion system = engine ? engine->systemClip() : QRegion();
    if (system.rectCount() > 1) {
        const QTransform device = painter.deviceTransform();
        const QRegion parts = system & device.mapRect(QRectF(at, picture.deviceIndependentSize())).toAlignedRect();
        const QTransform back = device.inverted();
        const bool clipped = painter.hasClipping();
        for (const QRect &part : parts) {
            if (clipped)
                painter.save();
            painter.setClipRect(back.mapRect(QRectF(part)), clipped ? Qt::IntersectClip : Qt::ReplaceClip);
            painter.drawImage(at, picture);
            if (clipped)
                painter.restore();
        }
    } else {
        painter.drawImage(at, picture);
    }
    painter.restore();
}

bool LayerPainter::fillsWithSolidColoursOnly(const Layer &root, double mediaTime)
{
    const Layer *parent = root.superlayer();
    return solidColoursOnly(root, parent ? parent->convertTime(mediaTime, nullptr) : mediaTime);
}

void LayerPainter::paint(QPainter &painter, const Layer &root, double mediaTime, Origin origin,
                         double canvasHeight, const QRectF &within)
{
    paint(painter, root, mediaTime, origin, canvasHeight, within.isEmpty() ? QRegion() : QRegion(within.toAlignedRect()));
}

void LayerPainter::paint(QPainter &painter, const Layer &root, double mediaTime, Origin origin,
                         double canvasHeight, const QRegion &within)
{
    paint(painter, root, mediaTime, origin, canvasHeight, within, nullptr);
}

void LayerPainter::paint(QPainter &painter, const Layer &root, double mediaTime, Origin origin,
                         double canvasHeight, const QRegion &within, TextLayouts &texts)
{
    paint(painter, root, mediaTime, origin, canvasHeight, within, &texts);
}

void LayerPainter::paint(QPainter &painter, const Layer &root, double mediaTime, Origin origin,
                         double canvasHeight, const QRegion &within, TextLayouts *texts)
{
    Context context;
    context.texts = texts;
    context.yUp = origin == Origin::BottomLeft;
    context.within = painter.worldTransform().map(within);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (context.yUp) {
        painter.translate(0.0, canvasHeight);
        painter.scale(1.0, -1.0);
    }
    // The root's own time comes from its superlayer, if it has one.
    const Layer *parent = root.superlayer();
    const double parentTime = parent ? parent->convertTime(mediaTime, nullptr) : mediaTime;
    paintLayer(painter, root, parentTime, painter.opacity(), context);
    painter.restore();
}

QImage LayerPainter::render(const Layer &root, const QSize &size, double mediaTime, Origin origin)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter, root, mediaTime, origin, size.height());
    return image;
}

QPainterPath LayerPainter::trimmedPath(const QPainterPath &path, double start, double end)
{
    start = std::clamp(start, 0.0, 1.0);
    end = std::clamp(end, 0.0, 1.0);
    if (start <= 0.0 && end >= 1.0)
        return path;
    QPainterPath result;
    if (end <= start)
        return result;

    const QList<QPolygonF> polygons = path.toSubpathPolygons();
    double total = 0.0;
    for (const QPolygonF &polygon : polygons) {
        for (qsizetype i = 1; i < polygon.size(); ++i)
            total += QLineF(polygon[i - 1], polygon[i]).length();
    }
    if (total <= 0.0)
        return result;
    const double from = start * total;
    const double to = end * total;

    double walked = 0.0;
    for (const QPolygonF &polygon : polygons) {
        bool open = false;
        for (qsizetype i = 1; i < polygon.size(); ++i) {
            const QLineF segment(polygon[i - 1], polygon[i]);
            const double length = segment.length();
            const double a = walked;
            const double b = walked + length;
            walked = b;
            if (length <= 0.0 || b < from || a > to)
                continue;
            const double t0 = std::max(0.0, (from - a) / length);
            const double t1 = std::min(1.0, (to - a) / length);
            if (!open) {
                result.moveTo(segment.pointAt(t0));
                open = true;
            }
            result.lineTo(segment.pointAt(t1));
        }
    }
    return result;
}

} // namespace purgo::platform
