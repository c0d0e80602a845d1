/*
 * Paints backgrounds for table cells, sections, framed boxes and session rows with a QPainter.
 * Most methods fill the row, build a path for the card and pass it to one helper that fills and
 * then strokes it. Lines are one unit wide unless a width is given, so paths are set in by half a
 * unit to keep edges crisp. The shorter overloads add default colours and insets and forward to
 * the full ones.
 */
#include "toolkit/ui-kit/views/CommonComponentsDrawer.h"

#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/GradientDrawer.h"
#include "toolkit/cocoa/BezierPath.h"
#include "toolkit/cocoa/Gradient.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

namespace purgo {

namespace {

constexpr double CardRadius = 12;
const EdgeInsets RowInset{3, 18, 3, 18};

// Fills, then strokes with a line of `width`, as one drawing step each.
void fillThenStroke(QPainter &painter, const QPainterPath &path, const std::optional<DynamicColor> &fill,
                    const std::optional<DynamicColor> &stroke, double width = 1.0)
{
    // Saving and restoring keeps the pen, brush and render hint from leaking into what the caller
    // draws next.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (fill) {
        // drawPath uses the current pen too, so without this the fill would also be outlined with
        // whatever pen the caller had.
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill->resolved());
        painter.drawPath(path);
    }
    // Comes after the fill because a stroke is centred on the path: its inner half lies over the
    // fill, which would cover it in the reverse order.
    if (stroke) {
        QPen pen(stroke->resolved(), width);
        // Qt's default join is a bevel, which would cut the corners off square shapes.
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
    painter.restore();
}

void fillWhole(QPainter &painter, const QRectF &rect, const DynamicColor &colour)
{
    // The painter's own compositing operation applies (source-over unless a caller changed it).
    painter.fillRect(rect, colour.resolved());
}

} // namespace

std::optional<CellBackgroundType> cellBackgroundTypeFromRawValue(qint64 rawValue)
{
    // Tested as a 64-bit number before the narrowing to int; 4294967296 would otherwise come out
    // as 0 and pass for a valid type.
    if (rawValue < 0 || rawValue > 3)
        return std::nullopt;
    return CellBackgroundType(int(rawValue));
}

DynamicColor CommonComponentsDrawer::defaultCellFillColor()
{
    return color(FigmaColor::bg_3);
}

void CommonComponentsDrawer::drawGradientSeparatorWithRect(QPainter &painter, const QRectF &rect)
{
    const std::optional<Gradient> gradient = GradientDrawer::makeStroke8Gradient();
    // When no gradient can be made, no separator is drawn.
    if (gradient)
        gradient->drawAlongDiagonal(painter, rect, true);
}

void CommonComponentsDrawer::drawCellBackgroundInRect(QPainter &painter, const QRectF &rect, bool selected,
                                                      const DynamicColor &bgFillColor, CellBackgroundType type)
{
    // Selection changes just the card's fill; border and insets stay the same. The final false
    // leaves out the lines along the row's edges.
    drawCellBackgroundInRect(painter, rect, bgFillColor, type, RowInset, color(FigmaColor::stroke_1),
                             color(selected ? FigmaColor::bg_4 : FigmaColor::bg_6), false);
}

void CommonComponentsDrawer::drawCellBackgroundInRect(QPainter &painter, const QRectF &rect, bool selected,
                                                      CellBackgroundType type)
{
    drawCellBackgroundInRect(painter, rect, selected, defaultCellFillColor(), type);
}

void CommonComponentsDrawer::drawSingleBackground(QPainter &painter, const QRectF &rect, const DynamicColor &bgColor,
                                                  const DynamicColor &shapeBorderColor,
                                                  const DynamicColor &shapeFillColor, bool)
{
    fillWhole(painter, rect, bgColor);
    QPainterPath card;
    // The same card as `single` gives with the standard row insets: 18 + 0.5 in from the left, and
    // 18 + 18 + 1 = 37 off the width.
    card.addRoundedRect(QRectF(rect.x() + 18.5, rect.y() + 3.5, rect.width() - 37, rect.height() - 7), CardRadius,
                        CardRadius);
    fillThenStroke(painter, card, shapeFillColor, shapeBorderColor);
}

void CommonComponentsDrawer::drawCellBackgroundInRect(QPainter &painter, const QRectF &rect,
                                                      const DynamicColor &bgFillColor, CellBackgroundType type,
                                                      const EdgeInsets &inset, const DynamicColor &shapeBorderColor,
                                                      const DynamicColor &shapeFillColor, bool isActive)
{
    fillWhole(painter, rect, bgFillColor);
    const double w = rect.width();
    const double h = rect.height();
    const double t = inset.top;
    const double l = inset.left;
    const double b = inset.bottom;
    const double r = inset.right;
    QRectF card;
    // Consecutive rows together form one card. Where the card goes on into a neighbouring row, its
    // rectangle reaches past this row so that its rounded corners fall outside; they disappear
    // when the painter is clipped to the row.
    switch (type) {
    case CellBackgroundType::single:
        card = QRectF(rect.x() + l + 0.5, rect.y() + t + 0.5, w - l - r - 1, h - t - b - 1);
        break;
    case CellBackgroundType::top:
        // With the standard insets and a row of 300 by 40, the card starts at y = 3.5 and is 51
        // high, so it ends at 54.5. Its lower corners begin at 42.5, below the row.
        card = QRectF(l + 0.5, t + 0.5, w - l - r - 1, h + 11);
        break;
    case CellBackgroundType::middle:
        // Starting at -12.5 puts the upper corners, 12 high, wholly above the row; the extra
        // height carries the lower edge 10.5 past the bottom.
        card = QRectF(l + 0.5, -12.5, w - l - r - 1, h + 23);
        break;
    case CellBackgroundType::bottom:
        // The upper corners lie above the row as for `middle`, while the lower ones stay inside
        // it, above the bottom inset.
        card = QRectF(l + 0.5, -12.5, w - l - r - 1, h - b + 11);
        break;
    }
    QPainterPath shape;
    shape.addRoundedRect(card, CardRadius, CardRadius);
    fillThenStroke(painter, shape, shapeFillColor, shapeBorderColor);
    if (!isActive || type == CellBackgroundType::single || type == CellBackgroundType::bottom)
        return;
    // Lines along the edges where the card runs out of the row.
    QPainterPath cut;
    // Half a unit above the edge, a line one unit wide covers exactly the row's last unit, from 39
    // to 40 in a row 40 high.
    cut.moveTo(l + 0.5, h - 0.5);
    cut.lineTo(w - r - 1, h - 0.5);
    // A middle row runs on at both ends and so also gets a line at its top; a top row gets just
    // the lower one.
    if (type == CellBackgroundType::middle) {
        cut.moveTo(l + 0.5, 0.5);
        cut.lineTo(w - r - 1, 0.5);
    }
    fillThenStroke(painter, cut, std::nullopt, shapeBorderColor);
}

void CommonComponentsDrawer::drawSectionInRect(QPainter &painter, const QRectF &rect,
                                               const DynamicColor &backgroundColor, const DynamicColor &fillColor,
                                               const EdgeInsets &inset)
{
    // Passes no corner radius or side offset, so the defaults from the declaration apply.
    drawSectionInRect(painter, rect, backgroundColor, fillColor, color(FigmaColor::stroke_1), inset);
}

void CommonComponentsDrawer::drawSectionInRect(QPainter &painter, const QRectF &rect,
                                               const DynamicColor &backgroundColor, const DynamicColor &fillColor,
                                               const DynamicColor &borderColor, const EdgeInsets &inset,
                                               double cornerRadius, double sideOffset)
{
    const double w = rect.width();
    const double h = rect.height();
    // The strip of the bottom inset is left unpainted, so what lies behind it stays visible.
    fillWhole(painter, QRectF(rect.x(), rect.y(), w, h - inset.bottom), backgroundColor);
    const double xl = inset.left + sideOffset + 0.5;
    const double xr = w - (inset.right + sideOffset + 0.5);
    const double yBottom = h - inset.bottom - 0.5;
    // The height of the corner centres, chosen so that the arcs' highest point meets the top line.
    // With a top inset of 3 and a radius of 12 it is 15.5, and 15.5 - 12 = 3.5, half a unit inside
    // the inset.
    const double yc = inset.top + cornerRadius + 0.5;
    QPainterPath box;
    box.moveTo(xl, yBottom);
    box.lineTo(xl, yc);
    appendArcWithCenter(box, QPointF(xl + cornerRadius, yc), cornerRadius, 180, 270, false);
    box.lineTo(xr - cornerRadius, inset.top + 0.5);
    appendArcWithCenter(box, QPointF(xr - cornerRadius, yc), cornerRadius, 270, 360, false);
    // The lower corners are square: the sides run straight down to the bottom line.
    box.lineTo(xr, yBottom);
    box.lineTo(xl, yBottom);
    fillThenStroke(painter, box, fillColor, borderColor);
}

// The border isn't stroked. The gradient is painted over the outer shape and the inner fill then
// covers all but a rim, so a translucent fill colour would let the gradient show through.
void CommonComponentsDrawer::drawRectWithGradiendBorderInRect(QPainter &painter, const QRectF &rect,
                                                              double cornerRadius, const DynamicColor &fillColor,
                                                              const DynamicColor &startingBorderColor,
                                                              const DynamicColor &endingBorderColor)
{
    QPainterPath outer;
    outer.addRoundedRect(rect, cornerRadius, cornerRadius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (const std::optional<Gradient> gradient = Gradient::make(startingBorderColor, endingBorderColor))
        gradient->drawInPath(painter, outer, 45, true);
    painter.restore();
    QPainterPath inner;
    // One unit smaller on each side: 100 by 40 becomes 98 by 38. As the radius stays the same, the
    // rim widens at the corners to about 1.41.
    inner.addRoundedRect(QRectF(rect.x() + 1, rect.y() + 1, rect.width() - 2, rect.height() - 2), cornerRadius,
                         cornerRadius);
    fillThenStroke(painter, inner, fillColor, std::nullopt);
}

void CommonComponentsDrawer::drawRectangleWithRect(QPainter &painter, const QRectF &rect, double radius,
                                                   const std::optional<DynamicColor> &fillColor,
                                                   const std::optional<DynamicColor> &borderColor, double lineWidth)
{
    if (!fillColor && !borderColor)
        return;
    QPainterPath path;
    // Setting the path in by half the line width keeps the stroke within `rect`: at width 4 it
    // covers the outer 4 units. The inset also applies without a border, so a fill alone then
    // leaves 2 units free on each side.
    path.addRoundedRect(QRectF(rect.x() + lineWidth / 2, rect.y() + lineWidth / 2, rect.width() - lineWidth,
                               rect.height() - lineWidth),
                        radius, radius);
    fillThenStroke(painter, path, fillColor, borderColor, lineWidth);
}

void CommonComponentsDrawer::drawSessionRowBackground(QPainter &painter, const DynamicColor &backgroundColor,
                                                      const DynamicColor &fillColor, const DynamicColor &borderColor,
                                                      double cornerRadius, double sideInset, const QRectF &rect,
                                                      const EdgeInsets &insets)
{
    // The max keeps a row lower than its bottom inset from giving a negative height.
    fillWhole(painter, QRectF(rect.x(), rect.y(), rect.width(), std::max(0.0, rect.height() - insets.bottom)),
              backgroundColor);
    // The stroke of 1 point lies inside the shape: its centre line runs half a point in.
    const double left = rect.left() + sideInset + insets.left + 0.5;
    const double right = rect.right() - sideInset - insets.right - 0.5;
    const double top = rect.top() + insets.top + 0.5;
    const double bottom = rect.bottom() - insets.bottom;
    // Beyond skipping an empty shape, this ensures that the upper bound of the clamp below is
    // above 0, as std::clamp needs a lower bound no greater than the upper.
    if (right <= left || bottom <= top)
        return;
    // Two corners share the top edge, so each may take half the width, but just one lies on each
    // side, so it may take the full height. A shape 20 wide and 8 high with radius 12 gets min(10,
    // 8) = 8.
    const double radius = std::clamp(cornerRadius, 0.0, std::min((right - left) / 2, bottom - top));
    QPainterPath path;
    path.moveTo(left, bottom);
    path.lineTo(left, top + radius);
    // Qt counts these angles counter-clockwise from the right, so 180 with a sweep of -90 runs
    // clockwise from the left side to the top.
    path.arcTo(QRectF(left, top, 2 * radius, 2 * radius), 180, -90);
    path.lineTo(right - radius, top);
    path.arcTo(QRectF(right - 2 * radius, top, 2 * radius, 2 * radius), 90, -90);
    path.lineTo(right, bottom);
    // Closing draws the bottom edge and joins it to the left side, so the stroke gets a proper
    // corner there instead of two loose ends.
    path.closeSubpath();
    fillThenStroke(painter, path, fillColor, borderColor, 1.0);
}

} // namespace purgo
