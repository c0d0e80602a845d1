#include "packages/common-controls/hint/TQHintContentView.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace purgo {

namespace {

constexpr double degrees = 180.0 / M_PI;

/// An arc around `center` from `startDeg` to `endDeg`, counter-clockwise in bottom-up numbers;
/// a line joins it to the path's current point.
void appendArc(QPainterPath &path, const QPointF &center, double radius, double startDeg, double endDeg)
{
    if (radius <= 0) {
        path.lineTo(center);
        return;
    }
    // QPainterPath measures angles for a y-down plane: the same numbers bottom-up run mirrored.
    path.arcTo(QRectF(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius), -startDeg, -(endDeg - startDeg));
}

/// The platform's tangent arc: tangent to the line from the current point to `from` and to the
/// line from `from` to `to`, of `radius`; a plain line to `from` where there is no corner to round.
void appendArcFromPoint(QPainterPath &path, const QPointF &from, const QPointF &to, double radius)
{
    const QPointF current = path.currentPosition();
    const QPointF a = current - from;
    const QPointF b = to - from;
    const double la = std::hypot(a.x(), a.y());
    const double lb = std::hypot(b.x(), b.y());
    if (radius <= 0 || la == 0 || lb == 0) {
        path.lineTo(from);
        return;
    }
    const QPointF ua = a / la;
    const QPointF ub = b / lb;
    const double cosine = std::clamp(ua.x() * ub.x() + ua.y() * ub.y(), -1.0, 1.0);
    const double angle = std::acos(cosine);
    if (angle < 1e-9 || std::abs(angle - M_PI) < 1e-9) {
        path.lineTo(from);
        return;
    }
    const double distance = radius / std::tan(angle / 2);
    const QPointF t1 = from + ua * distance;
    const QPointF t2 = from + ub * distance;
    QPointF bisector = ua + ub;
    bisector /= std::hypot(bisector.x(), bisector.y());
    const QPointF center = from + bisector * (radius / std::sin(angle / 2));
    path.lineTo(t1);
    const double a1 = std::atan2(t1.y() - center.y(), t1.x() - center.x());
    double sweep = std::atan2(t2.y() - center.y(), t2.x() - center.x()) - a1;
    while (sweep > M_PI)
        sweep -= 2 * M_PI;
    while (sweep < -M_PI)
        sweep += 2 * M_PI;
    appendArc(path, center, radius, a1 * degrees, (a1 + sweep) * degrees);
}

} // namespace

QPainterPath TQHintContentView::outline(const QSizeF &size, const Shape &shape, double inset)
{
    const auto radius = [&shape](TQHintCorner corner) { return shape.customCornersRadius.value(corner, shape.cornerRadius); };
    const TQHintArrowDirection d = shape.arrowDirection;
    const double aW = shape.arrowWidth;
    const double aH = shape.arrowHeight;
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
    path.lineTo(maxX - rBR, minY);
    return path;
}

TQHintContentView::TQHintContentView(QWidget *parent) : View(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

TQHintContentView::Shape TQHintContentView::shape() const
{
    return {arrowDirection, cornerRadius, arrowHeight, arrowWidth, arrowShift, arrowCornerRadius, customCornersRadius};
}

void TQHintContentView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    View::drawRect(painter, dirtyRect);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Flipped once here: the outline is bottom-up.
    painter.translate(0, height());
    painter.scale(1, -1);
    const Shape s = shape();
    const QSizeF bounds(width(), height());
    painter.fillPath(outline(bounds, s, 0), fillColor.resolved());
    if (borderWidth > 0) {
        painter.setPen(QPen(strokeColor.resolved(), borderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(outline(bounds, s, borderWidth * 0.5));
    }
    painter.restore();
}

} // namespace purgo
