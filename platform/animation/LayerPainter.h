#pragma once

#include "platform/animation/Layer.h"

#include <QtCore/QSize>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QRegion>
#include <QtGui/QPainterPath>

#include <memory>
#include <vector>

namespace purgo::platform {

/// The layouts of the texts a painter's frames draw, kept from frame to frame by whoever paints
/// them again (a view): laying a text out is most of what drawing it costs, and a label under a
/// moving picture is drawn at every frame. Used on one thread at a time.
class TextLayouts final
{
public:
    TextLayouts();
    ~TextLayouts();
    TextLayouts(const TextLayouts &) = delete;
    TextLayouts &operator=(const TextLayouts &) = delete;

    /// Draws `text` as QPainter::drawText(box, flags, text) does, from the layout kept for it.
    void draw(QPainter &painter, const QRectF &box, int flags, const QString &text);

private:
    struct Kept;
    std::unique_ptr<Kept> m_kept;
};

/// Paints a layer tree as it is presented at a media time: background with rounded corners,
/// image, path (filled, then stroked between strokeStart and strokeEnd), text, sublayers by
/// zPosition, border on top; opacity multiplies down the tree (a partly transparent layer
/// that allows group opacity is composed first and blended once) and a mask's alpha limits its
/// layer. Text is laid out over the layer's size from its own origin (0, 0).
class LayerPainter final
{
public:
    /// Where the y axis starts: `TopLeft` paints layer coordinates as they are; `BottomLeft`
    /// makes y grow upwards over a canvas of the given height (images and text stay upright).
    enum class Origin { TopLeft, BottomLeft };

    /// With `within` (in the painter's coordinates as passed), only the layers that paint there
    /// are drawn: the picture is the same within it, and whatever else was there before stays.
    static void paint(QPainter &painter, const Layer &root, double mediaTime,
                      Origin origin = Origin::TopLeft, double canvasHeight = 0.0, const QRectF &within = QRectF());
    /// The same within the rectangles of a region (empty: everywhere): a layer is drawn when it
    /// paints within one of them.
    static void paint(QPainter &painter, const Layer &root, double mediaTime, Origin origin, double canvasHeight,
                      const QRegion &within);
    /// The same, drawing texts from the layouts `texts` keeps (laid out the first time they are
    /// drawn, with the pixels drawing them anew gives).
    static void paint(QPainter &painter, const Layer &root, double mediaTime, Origin origin, double canvasHeight,
                      const QRegion &within, TextLayouts &texts);
    /// Whether `paint` with `within` would draw anything: false where no layer that paints
    /// something of its own (a background, a picture, a path, text, a border) reaches `within`.
    [[nodiscard]] static bool paintsWithin(const Layer &root, double mediaTime, const QRectF &within,
                                           Origin origin = Origin::TopLeft, double canvasHeight = 0.0);
    [[nodiscard]] static bool paintsWithin(const Layer &root, double mediaTime, const QRegion &within, Origin origin,
                                           double canvasHeight);
    /// A transparent image of `size` with the tree painted into it.
    [[nodiscard]] static QImage render(const Layer &root, const QSize &size, double mediaTime,
                                       Origin origin = Origin::TopLeft);

    /// Whether painting the tree at `mediaTime` fills with solid colours only: backgrounds,
    /// borders, paths and text, but no image contents and no gradient layer (whose pixels are
    /// sampled along each run of pixels from where the run starts).
    [[nodiscard]] static bool fillsWithSolidColoursOnly(const Layer &root, double mediaTime);

    /// The part of the canvas that the running animations of the tree change at `mediaTime`:
    /// the painted rectangles of every layer whose animation has not ended (with the layers
    /// below it), on a canvas as `paint` takes it, within `canvas`. Empty when nothing runs.
    [[nodiscard]] static QRectF animatedArea(const Layer &root, double mediaTime, const QRectF &canvas,
                                             Origin origin = Origin::TopLeft);
    /// The same area as the rectangles of the moving layers, one for each layer that animates
    /// (with the layers below it), each within `canvas`.
    [[nodiscard]] static QList<QRectF> animatedRects(const Layer &root, double mediaTime, const QRectF &canvas,
                                                     Origin origin = Origin::TopLeft);

    /// How far the picture of the tree moves from media time `from` to `to`, in canvas units: the
    /// largest distance a corner of a shown layer's painted rectangle travels, an opacity change
    /// counted as `OpacityShift` units for the whole range; infinite where any other shown value
    /// (a colour, a path, an image, a mask's animation, hiding) differs. 0 when nothing changes.
    [[nodiscard]] static double largestShift(const Layer &root, double from, double to,
                                             Origin origin = Origin::TopLeft, double canvasHeight = 0.0);
    /// The same for `layer`, a layer of the tree of `root`, with the layers below it (placed and
    /// seen through its superlayers at each time).
    [[nodiscard]] static double largestShift(const Layer &root, const Layer &layer, double from, double to,
                                             Origin origin = Origin::TopLeft, double canvasHeight = 0.0);
    /// A layer whose animation runs, moving with the layers below it, and the rectangle of the
    /// canvas they paint.
    struct AnimatedPart
    {
        std::weak_ptr<const Layer> layer;
        QRectF rect;
    };
    /// The parts of `animatedRects`, each with its layer.
    [[nodiscard]] static std::vector<AnimatedPart> animatedParts(const Layer &root, double mediaTime, const QRectF &canvas,
                                                                 Origin origin = Origin::TopLeft);
    /// The shift that an opacity change from 0 to 1 counts as.
    static constexpr double OpacityShift = 64.0;

    /// The rectangle of the canvas that `layer`, a layer of the tree of `root`, paints with the
    /// layers below it at `mediaTime`, within `canvas`; the whole canvas for a layer that is not in
    /// that tree (or is a mask).
    [[nodiscard]] static QRectF paintedArea(const Layer &root, const Layer &layer, double mediaTime, const QRectF &canvas,
                                            Origin origin = Origin::TopLeft);

    /// Lays `picture`, made for the device's pixels, with its top left at `pixel` of the device,
    /// unscaled: Qt's raster engine copies it row by row, without cutting it into runs of pixels
    /// (which it hands to the threads of the global pool when there are many).
    static void layPicture(QPainter &painter, const QPoint &pixel, const QImage &picture, qreal ratio);

    /// The part of `path` between the fractions `start` and `end` of its length.
    [[nodiscard]] static QPainterPath trimmedPath(const QPainterPath &path, double start, double end);

private:
    static void paint(QPainter &painter, const Layer &root, double mediaTime, Origin origin, double canvasHeight,
                      const QRegion &within, TextLayouts *texts);
};

} // namespace purgo::platform
