/*
 * Draws the bubble and its arrow as one closed path, so fill and border run round both without a
 * seam. On each paint the view's fields are gathered into a Shape, a static function turns that
 * and the size into a bottom-up path, and the painter, flipped to match, fills it and then strokes
 * a slightly smaller one. The path function reads no view state, so its result depends on its
 * arguments alone.
 */
#include "toolkit/common-controls/hint/TQHintContentView.h"

#include "toolkit/cocoa/BezierPath.h"

#include <QtGui/QPainter>


namespace purgo {

namespace {

/// An arc around `center` from `startDeg` to `endDeg`, counter-clockwise in bottom-up numbers,
/// joined to the current point by a line; a corner without radius is the corner point.
void appendArc(QPainterPath &path, const QPointF &center, double radius, double startDeg, double endDeg)
{
    // With radius 0 the callers' centre, such as {maxX - 0, minY + 0}, is the corner itself, so a
    // line to it gives a square corner.
    if (radius <= 0)
        path.lineTo(center);
    else
        appendArcWithCenter(path, center, radius, startDeg, endDeg, false);
}

} // namespace

// Walks counter-clockwise from the bottom edge's right end, adding the arrow while on its side.
// For size 100 x 58, direction top, arrow 16 wide and 8 high, no shift or inset, the body ends at
// maxY = 50 and the tip is at (50, 58). The shift is not limited here, so it must already keep the
// arrow's base between the corners.
QPainterPath TQHintContentView::outline(const QSizeF &size, const Shape &shape, double inset)
{
    // A corner listed with 0 stays square; only an unlisted one takes the common radius.
    const auto radius = [&shape](TQHintCorner corner) { return shape.customCornersRadius.value(corner, shape.cornerRadius); };
    const TQHintArrowDirection d = shape.arrowDirection;
    const double aW = shape.arrowWidth;
    const double aH = shape.arrowHeight;
    // Only the arrow's side gives up room. On the left and right, arrowWidth is the reach outwards
    // and arrowHeight the length along the edge.
    const double minX = inset + (d == TQHintArrowDirection::left ? aW : 0);
    const double maxX = size.width() - inset - (d == TQHintArrowDirection::right ? aW : 0);
    const double minY = inset + (d == TQHintArrowDirection::bottom ? aH : 0);
    const double maxY = size.height() - inset - (d == TQHintArrowDirection::top ? aH : 0);
    // The arrow's centre is measured from the view's origin.
    const double cy = shape.arrowShift + (maxY - minY) * 0.5;
    const double cx = shape.arrowShift + (maxX - minX) * 0.5;
    const double rc = shape.arrowCornerRadius;
    const double rBR = radius(TQHintCorner::bottomRight);
    const double rTR = radius(TQHintCorner::topRight);
    const double rTL = radius(TQHintCorner::topLeft);
    const double rBL = radius(TQHintCorner::bottomLeft);

    QPainterPath path;
    path.moveTo(maxX - rBR, minY);
    appendArc(path, {maxX - rBR, minY + rBR}, rBR, 270, 360);
    if (d == TQHintArrowDirection::right) {
        const QPointF lower(maxX, cy - aH * 0.5), tip(maxX + aW, cy), upper(maxX, cy + aH * 0.5);
        path.lineTo(lower);
        appendArcFromPoint(path, lower, tip, rc);
        appendArcFromPoint(path, tip, upper, rc);
        path.lineTo(upper);
    }
    path.lineTo(maxX, maxY - rTR);
    appendArc(path, {maxX - rTR, maxY - rTR}, rTR, 0, 90);
    if (d == TQHintArrowDirection::top) {
        const QPointF right(cx + aW * 0.5, maxY), tip(cx, maxY + aH), left(cx - aW * 0.5, maxY);
        path.lineTo(right);
        appendArcFromPoint(path, right, tip, rc);
        appendArcFromPoint(path, tip, left, rc);
        path.lineTo(left);
    }
    path.lineTo(minX + rTL, maxY);
    appendArc(path, {minX + rTL, maxY - rTL}, rTL, 90, 180);
    if (d == TQHintArrowDirection::left) {
        const QPointF upper(minX, cy + aH * 0.5), tip(minX - aW, cy), lower(minX, cy - aH * 0.5);
        path.lineTo(upper);
        appendArcFromPoint(path, upper, tip, rc);
        appendArcFromPoint(path, tip, lower, rc);
        path.lineTo(lower);
    }
    path.lineTo(minX, minY + rBL);
    appendArc(path, {minX + rBL, minY + rBL}, rBL, 180, 270);
    if (d == TQHintArrowDirection::bottom) {
        const QPointF left(cx - aW * 0.5, minY), tip(cx, minY - aH), right(cx + aW * 0.5, minY);
        path.lineTo(left);
        appendArcFromPoint(path, left, tip, rc);
        appendArcFromPoint(path, tip, right, rc);
        path.lineTo(right);
    }
    // Draws what is left of the bottom edge and ends at the starting point, so the stroked border
    // has no gap.
    path.lineTo(maxX - rBR, minY);
    return path;
}

TQHintContentView::TQHintContentView(QWidget *parent) : View(parent)
{
    // Clicks on the bubble and its child widgets go to whatever lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

TQHintContentView::Shape TQHintContentView::shape() const
{
    // Values are matched by position, so this order must follow Shape's members; height comes
    // before width.
    return {arrowDirection, cornerRadius, arrowHeight, arrowWidth, arrowShift, arrowCornerRadius, customCornersRadius};
}

void TQHintContentView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    // Runs before the flip, so the base class paints in the painter's usual top-down coordinates.
    View::drawRect(painter, dirtyRect);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Flipped once here: the outline is bottom-up.
    painter.translate(0, height());
    // With the translation, y becomes height - y: in a view 58 high, a tip at 58 lands on row 0.
    painter.scale(1, -1);
    const Shape s = shape();
    const QSizeF bounds(width(), height());
    painter.fillPath(outline(bounds, s, 0), fillColor.resolved());
    if (borderWidth > 0) {
        painter.setPen(QPen(strokeColor.resolved(), borderWidth));
        painter.setBrush(Qt::NoBrush);
        // The pen is centred on the path, so half its width as inset keeps the stroke within the
        // bounds: a border of 2 runs along 1 and covers 0 to 2.
        painter.drawPath(outline(bounds, s, borderWidth * 0.5));
    }
    painter.restore();
}

} // namespace purgo
