/*
 * Paints plain decorated views: filled and bordered shapes, a view whose drawing can be replaced
 * by a callback, and separator lines. Setters store a value and request a repaint; colours are
 * resolved only while drawing, through the shared shape and fillAndStroke helpers. ColoredView
 * picks the cheapest of three ways to repaint: a plain rectangle fill, a kept picture of the whole
 * view, or painting the outline. The box and the separator instead adjust a thickness of 0.5
 * whenever they move to a window or its backing properties change, remembering that it began as
 * 0.5 because the adjustment overwrites the value.
 */
#include "toolkit/cocoa/ColoredViews.h"

#include "toolkit/cocoa/LayoutConstraint.h"
#include "toolkit/cocoa/SeparatorView.h"
#include "toolkit/cocoa/ViewExtensions.h"
#include "platform/animation/LayerPainter.h"

#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>

namespace purgo {

namespace {

// The shape rectangle of a line of `width` inside `bounds`.
QRectF insetByHalfLine(const QRectF &bounds, double width)
{
    // A stroke is centred on its path, so the path moves in by half the width to keep the whole
    // line inside. For bounds of 100 by 40 and a width of 2 this gives (1, 1, 98, 38), and the
    // line covers 0 to 2 at the left edge.
    return QRectF(bounds.x() + width / 2, bounds.y() + width / 2, bounds.width() - width, bounds.height() - width);
}

QPen strokePen(const QColor &colour, double width)
{
    // A width of 0 is the thinnest line the device can show (a cosmetic pen).
    QPen pen(colour, width);
    // QPen's default bevel join would cut off the corners of an unrounded outline.
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCosmetic(width == 0.0);
    return pen;
}

// The rectangle, rounded by `radius` when it is not 0.
QPainterPath shapeOf(const QRectF &rect, double radius)
{
    QPainterPath shape;
    if (radius != 0.0)
        shape.addRoundedRect(rect, radius, radius);
    else
        shape.addRect(rect);
    return shape;
}

// Fills before stroking, so the border lies over the fill. The path runs along the middle of the
// border, so the fill reaches under its inner half and shows through there when the border is
// translucent. Either colour may be absent, and that step is then skipped.
void fillAndStroke(QPainter &painter, const QPainterPath &shape, const std::optional<DynamicColor> &fill,
                   const std::optional<DynamicColor> &stroke, double lineWidth)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (fill) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill->resolved());
        painter.drawPath(shape);
    }
    if (stroke) {
        painter.setPen(strokePen(stroke->resolved(), lineWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
    }
    painter.restore();
}

} // namespace

// --- ColoredView -------------------------------------------------------------------------------

ColoredView::ColoredView(QWidget *parent) : View(parent) {}

// The kept picture needs no reset in these setters: drawFromPicture compares the values it was
// made with against the current ones.
void ColoredView::setBackgroundColor(std::optional<DynamicColor> colour)
{
    m_backgroundColor = std::move(colour);
    setNeedsDisplay();
}

void ColoredView::setBorderColor(std::optional<DynamicColor> colour)
{
    m_borderColor = std::move(colour);
    setNeedsDisplay();
}

void ColoredView::setCornerRadius(double radius)
{
    m_cornerRadius = radius;
    setNeedsDisplay();
}

void ColoredView::setBorderWidth(double width)
{
    m_borderWidth = width;
    setNeedsDisplay();
}

namespace {

/// The parts of the view a paint event repaints, in the view's coordinates: the painter's
/// system clip (on the device), brought back through the painter's placement on it.
QRegion repaintedParts(const QPainter &painter)
{
    const QPaintEngine *engine = painter.paintEngine();
    if (!engine)
        return {};
    // At a device pixel ratio of 2, with the view at the device's origin, the device rectangle
    // (20, 20, 40, 40) comes back as (10, 10, 20, 20).
    const QTransform back = painter.deviceTransform().inverted();
    QRegion parts;
    // toAlignedRect rounds outwards, so at a fractional ratio a part may grow slightly but never
    // loses a pixel that needs repainting.
    for (const QRect &part : engine->systemClip())
        parts += back.mapRect(QRectF(part)).toAlignedRect();
    return parts;
}

} // namespace

// Tries the ways to paint in order of cost. Parts showing only the background are filled directly,
// what remains is laid from the kept picture, and if drawFromPicture declines, the shape itself is
// painted.
void ColoredView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    View::drawRect(painter, dirtyRect);
    if (!m_borderColor && !m_backgroundColor)
        return;
    const double w = hairlineWidth(this, m_borderWidth);
    const QRectF shapeRect = insetByHalfLine(QRectF(rect()), w);
    std::optional<QRegion> pictured; // the parts laid from the picture, where not all of them
    // Only without a clip already on the painter, since the setClipRegion calls further on would
    // replace it.
    if (m_backgroundColor && !painter.hasClipping()) {
        // A part wholly inside the shape, clear of its rounded corners and of the border, shows
        // the background colour alone: filled as a rectangle, with the same pixels, instead of
        // the whole outline (a moving picture over the view repaints small parts of it often).
        const double edge = (m_borderColor ? w : 0.0) + 1.0;
        const double corner = std::max(0.0, m_cornerRadius) + edge;
        // Two overlapping bands avoid the corners, one spanning the width and one the height. For
        // a 100 by 40 view with w = 1 and radius 6, edge is 2 and corner is 8, so across covers x
        // 2.5 to 97.5 and y 8.5 to 31.5, and down covers x 8.5 to 91.5 and y 2.5 to 37.5. A part
        // must fit wholly in one band; one that fits only their union goes to the picture.
        const QRectF across = shapeRect.adjusted(edge, corner, -edge, -corner);
        const QRectF down = shapeRect.adjusted(corner, edge, -corner, -edge);
        const auto inside = [&](const QRectF &part) { return across.contains(part) || down.contains(part); };
        const QColor fill = m_backgroundColor->resolved();
        if (inside(dirtyRect)) {
            painter.fillRect(dirtyRect, fill);
            return;
        }
        // Repainted in several parts (a few small pictures moving apart): each part inside is
        // filled so, the others are laid from the picture.
        const QRegion parts = repaintedParts(painter);
        if (parts.rectCount() > 1) {
            QRegion rest;
            for (const QRect &part : parts) {
                if (inside(QRectF(part)))
                    painter.fillRect(part, fill);
                else
                    rest += part;
            }
            if (rest.isEmpty())
                return;
            // The parts already filled are left out, because a translucent background laid over
            // them a second time would come out denser.
            pictured = rest;
        }
    }
    if (drawFromPicture(painter, pictured ? QRectF(pictured->boundingRect()) : dirtyRect, shapeRect, w, pictured))
        return;
    painter.save();
    // The clip is needed here too: painting the whole shape would otherwise cover the parts filled
    // above again.
    if (pictured)
        painter.setClipRegion(*pictured);
    fillAndStroke(painter, shapeOf(shapeRect, m_cornerRadius), m_backgroundColor, m_borderColor, w);
    painter.restore();
}

// Lays the kept picture of the view, making it first when there is none or it no longer matches.
// Returns false when nothing was painted, and the caller must then paint the shape. `within`
// limits the laying to some parts; without it the picture is laid under the painter's existing
// clip alone.
bool ColoredView::drawFromPicture(QPainter &painter, const QRectF &dirtyRect, const QRectF &shapeRect, double lineWidth,
                                  const std::optional<QRegion> &within)
{
    // Only onto a raster device, where laying the picture gives the pixels painting does, and
    // only where the painter is the view's own, unclipped and unmoved.
    const QPaintEngine *engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || painter.hasClipping()
        || painter.worldTransform().type() != QTransform::TxNone) {
        m_picture.reset();
        return false;
    }
    const qreal ratio = painter.device()->devicePixelRatioF();
    const QColor fill = m_backgroundColor ? m_backgroundColor->resolved() : QColor();
    const QColor line = m_borderColor ? m_borderColor->resolved() : QColor();
    // Everything that affects the pixels is compared. Colours are compared after resolving, so a
    // dynamic colour that now resolves differently also renews the picture, and an absent colour
    // is an invalid QColor, which differs from a transparent one. Anything new that changes the
    // drawing has to be added here and to Picture.
    const bool same = m_picture && m_picture->size == size() && m_picture->ratio == ratio && m_picture->fill == fill
        && m_picture->line == line && m_picture->lineWidth == lineWidth && m_picture->cornerRadius == m_cornerRadius;
    if (!same) {
        m_picture.reset();
        // Painted whole, the view is painted as it is; in parts, a picture of it is made.
        if (dirtyRect.contains(QRectF(rect())))
            return false;
        // The image is sized in device pixels, rounded: a width of 101 at ratio 1.5 gives 152.
        Picture picture{QImage((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied), size(), ratio,
                        fill, line, lineWidth, m_cornerRadius};
        // With the ratio set before the painter opens, the shape can be drawn in the view's own
        // coordinates. The transparent fill is needed because a new QImage has uninitialised
        // pixels.
        picture.image.setDevicePixelRatio(ratio);
        picture.image.fill(Qt::transparent);
        const QPainterPath shape = shapeOf(shapeRect, m_cornerRadius);
        {
            // The inner scope ends this painter before the image it draws on is moved into
            // m_picture.
            QPainter onPicture(&picture.image);
            fillAndStroke(onPicture, shape, m_backgroundColor, m_borderColor, lineWidth);
        }
        m_picture = std::move(picture);
    }
    painter.save();
    if (within)
        painter.setClipRegion(*within);
    platform::LayerPainter::layPicture(painter, QPoint(0, 0), m_picture->image, ratio);
    painter.restore();
    return true;
}

// --- BorderedView ------------------------------------------------------------------------------

BorderedView::BorderedView(QWidget *parent) : View(parent) {}

void BorderedView::setBackgroundColor(std::optional<DynamicColor> colour)
{
    m_backgroundColor = std::move(colour);
    setNeedsDisplay();
}

void BorderedView::setCornerRadius(double radius)
{
    m_cornerRadius = radius;
    setNeedsDisplay();
}

void BorderedView::setBorderColor(std::optional<DynamicColor> colour)
{
    m_borderColor = std::move(colour);
    setNeedsDisplay();
}

void BorderedView::setBorderWidth(double width)
{
    m_borderWidth = width;
    setNeedsDisplay();
}

void BorderedView::setFillColor(std::optional<DynamicColor> colour)
{
    m_fillColor = std::move(colour);
    setNeedsDisplay();
}

void BorderedView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    View::drawRect(painter, dirtyRect);
    const QRectF bounds(rect());
    // With a single part, dirtyRect alone has already decided the matter.
    if (m_backgroundColor)
        painter.fillRect(bounds, m_backgroundColor->resolved());
    const double w = hairlineWidth(this, m_borderWidth);
    QPainterPath inner;
    inner.addRoundedRect(QRectF(w / 2, w / 2, bounds.width() - w, bounds.height() - w), m_cornerRadius, m_cornerRadius);
    // The background was filled over the full, square bounds, so it stays visible outside the
    // rounded corners, while the fill colour is confined to the inner shape.
    fillAndStroke(painter, inner, m_fillColor, m_borderColor, w);
}

// --- TQCustomDrawView --------------------------------------------------------------------------

void TQCustomDrawView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    // A callback replaces the drawing entirely, the base view's included, and receives the full
    // bounds rather than the dirty rectangle.
    if (m_customDrawBody) {
        m_customDrawBody(painter, QRectF(rect()));
        return;
    }
    ColoredView::drawRect(painter, dirtyRect);
}

// --- TQBox -------------------------------------------------------------------------------------

TQBox::TQBox(QWidget *parent) : View(parent) {}

void TQBox::setBorderWidth(double width)
{
    m_borderWidth = width;
    setNeedsDisplay();
}

void TQBox::setBorderColor(std::optional<DynamicColor> colour)
{
    m_borderColor = std::move(colour);
    setNeedsDisplay();
}

void TQBox::setFillColor(std::optional<DynamicColor> colour)
{
    m_fillColor = std::move(colour);
    setNeedsDisplay();
}

void TQBox::setCornerRadius(double radius)
{
    m_cornerRadius = radius;
    setNeedsDisplay();
}

void TQBox::viewDidMoveToWindow()
{
    View::viewDidMoveToWindow();
    adjustBorderWidth();
}

void TQBox::viewDidChangeBackingProperties()
{
    View::viewDidChangeBackingProperties();
    adjustBorderWidth();
}

// The width found at the first call is kept and alone decides whether adjustment applies. A box
// that began at 0.5 is therefore recomputed from 0.5 on each later call, even after m_borderWidth
// has become something else. Set the width before the box first moves to a window, since later
// calls to the setter leave the kept value as it is.
void TQBox::adjustBorderWidth()
{
    if (!m_originalBorderWidth)
        m_originalBorderWidth = m_borderWidth;
    if (*m_originalBorderWidth == 0.5)
        setBorderWidth(hairlineWidth(this, 0.5));
}

void TQBox::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    View::drawRect(painter, dirtyRect);
    if (!m_fillColor && !m_borderColor)
        return;
    QPainterPath shape;
    // m_borderWidth is used directly because adjustBorderWidth has already stored the adjusted
    // value; ColoredView instead converts its width at each drawing.
    shape.addRoundedRect(insetByHalfLine(QRectF(rect()), m_borderWidth), m_cornerRadius, m_cornerRadius);
    fillAndStroke(painter, shape, m_fillColor, m_borderColor, m_borderWidth);
}

// --- TQSeparatorView ---------------------------------------------------------------------------

TQSeparatorView::TQSeparatorView(QWidget *parent) : View(parent) {}

// Colour and gradient exclude each other: setting one clears the other, while passing none clears
// only its own value.
void TQSeparatorView::setColor(std::optional<DynamicColor> colour)
{
    m_color = std::move(colour);
    if (m_color)
        m_gradient.reset();
    setNeedsDisplay();
}

void TQSeparatorView::setGradient(std::optional<Gradient> gradient)
{
    m_gradient = std::move(gradient);
    if (m_gradient)
        m_color.reset();
    setNeedsDisplay();
}

void TQSeparatorView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    View::drawRect(painter, dirtyRect);
    const QRectF bounds(rect());
    if (m_color) {
        painter.fillRect(bounds, m_color->resolved());
        return;
    }
    // The angle depends on the longer side: a 4 by 200 separator passes 90, while a 200 by 4 or a
    // square one passes 0.
    if (m_gradient)
        m_gradient->drawInRect(painter, bounds, bounds.width() < bounds.height() ? 90.0 : 0.0);
}

// Finds the equality constraint that sets this view's own height or width, taking the first match.
// It is held weakly, so once the constraint is gone the next call searches again.
void TQSeparatorView::findThicknessConstraint()
{
    if (m_thicknessConstraint.lock())
        return;
    for (const LayoutConstraintPtr &c : LayoutConstraint::constraints(this)) {
        if (c->relation() == LayoutRelation::equal && c->firstItem() == this
            && (c->firstAttribute() == LayoutAttribute::height || c->firstAttribute() == LayoutAttribute::width)) {
            m_thicknessConstraint = c;
            // This has to be noted when the constraint is found, because adjustThickness later
            // overwrites the constant and 0.5 could no longer be recognised.
            m_hasHalfPointSizeOnRetina = c->constant() == 0.5;
            return;
        }
    }
}

// Changes only a constraint whose constant was 0.5 when found; any other thickness stays as the
// layout set it.
void TQSeparatorView::adjustThickness()
{
    findThicknessConstraint();
    if (!m_hasHalfPointSizeOnRetina)
        return;
    if (const LayoutConstraintPtr c = m_thicknessConstraint.lock())
        c->setConstant(hairlineWidth(this, 0.5));
}

void TQSeparatorView::viewDidMoveToWindow()
{
    View::viewDidMoveToWindow();
    adjustThickness();
}

void TQSeparatorView::viewDidChangeBackingProperties()
{
    View::viewDidChangeBackingProperties();
    adjustThickness();
}

} // namespace purgo
