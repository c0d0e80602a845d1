/*
 * Builds rounded outlines in two ways: as lists of line and cubic elements that can be scaled and
 * reversed before they join a path, and as true arcs appended to a path directly. The list form
 * serves strokes and ring-shaped fills, where an inset or an opposite direction is needed. The arc
 * form takes corner points or angles and translates them into the start and sweep that
 * QPainterPath expects.
 */
#include "toolkit/cocoa/BezierPath.h"

#include <QtCore/QLineF>
#include <QtCore/QtMath>

#include <algorithm>
#include <cmath>

namespace purgo {

void BezierPath::add(QPainterPath &path, const Element &element)
{
    switch (element.type) {
    case Element::Type::LineTo:
        path.lineTo(element.point);
        return;
    case Element::Type::CurveTo:
        path.cubicTo(element.controlPoint1, element.controlPoint2, element.point);
        return;
    }
}

QList<BezierPath::Element> BezierPath::roundedRectElementList(const QRectF &rect, double inset,
                                                              double cornerRadius, bool reversed)
{
    const double w = rect.width();
    const double h = rect.height();
    // The scaling below divides by half the width and height.
    if (!(w > 0.0) || !(h > 0.0))
        return {};
    const double r = cornerRadius;
    const double c = r / 2.0;
    // Moves a point towards the centre in proportion to its distance from it, then shifts it to
    // the rectangle's place. With w = 100 and inset 2, x = 0 becomes 2, x = 100 becomes 98 and x =
    // 50 stays. Corners shrink too: x = 10 becomes 11.6, so a radius of 10 measures 9.6 across.
    const auto map = [&](double x, double y) {
        return QPointF(x - (x - w / 2.0) * inset / (w / 2.0) + rect.left(),
                       y - (y - h / 2.0) * inset / (h / 2.0) + rect.top());
    };
    const auto line = [&](double x, double y) { return Element::lineTo(map(x, y)); };
    const auto curve = [&](double x, double y, double x1, double y1, double x2, double y2) {
        return Element::curveTo(map(x, y), map(x1, y1), map(x2, y2));
    };
    // Runs from the middle of the left edge through the top left corner and round. Both the first
    // and the last element end at that middle point, which keeps the contour closed whichever way
    // it is traced.
    QList<Element> elements{
        line(0, h / 2),
        line(0, r),
        curve(r, 0, 0, c, c, 0),
        line(w - r, 0),
        curve(w, r, w - c, 0, w, c),
        line(w, h - r),
        curve(w - r, h, w, h - c, w - c, h),
        line(r, h),
        curve(0, h - r, c, h, 0, h - c),
        line(0, h / 2),
    };
    return reversed ? reversedElements(elements) : elements;
}

void BezierPath::roundedRectElements(QPainterPath &path, const QRectF &rect, double inset,
                                     double cornerRadius, bool reversed)
{
    for (const Element &element : roundedRectElementList(rect, inset, cornerRadius, reversed))
        add(path, element);
}

QList<BezierPath::Element> BezierPath::reversedElements(const QList<Element> &elements)
{
    QList<Element> result;
    result.reserve(elements.size());
    for (qsizetype i = elements.size() - 1; i >= 0; --i) {
        const Element &e = elements[i];
        // An element stores just its end point, so the way back to e.point is the shape of the
        // element after it, with the control points swapped. For the curve ending at (0, h − r),
        // the reverse ends at (r, h), the point of the line before it. The modulo pairs the last
        // element with the first.
        const Element &next = elements[(i + 1) % elements.size()];
        if (next.type == Element::Type::CurveTo)
            result.append(Element::curveTo(e.point, next.controlPoint2, next.controlPoint1));
        else
            result.append(Element::lineTo(e.point));
    }
    return result;
}

QPainterPath BezierPath::insetRoundedRectPath(const QRectF &rect, double lineWidth, double cornerRadius)
{
    QPainterPath path;
    path.moveTo(rect.left(), rect.height() * 0.5);
    // A stroke lies half on each side of its path: a line width of 2 insets the path by 1, so the
    // stroke covers 0 to 2 from the edge.
    roundedRectElements(path, rect, lineWidth / 2.0, cornerRadius, false);
    return path;
}

QPainterPath BezierPath::roundedRectFramePath(const QRectF &rect, double width, double cornerRadius)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.moveTo(rect.left(), rect.height() * 0.5);
    // The two contours run in opposite directions, so their windings cancel inside the inner one
    // (−1 + 1 = 0) and leave a hole, while the band between them keeps a non-zero count and is
    // filled.
    roundedRectElements(path, rect, 0.0, cornerRadius, true);
    roundedRectElements(path, rect, width, cornerRadius, false);
    return path;
}

namespace {

// Adds a line towards `corner` and an arc of `radius` tangent to the lines current → corner and
// corner → `towards`, ending on the second line.
void arcToPoint(QPainterPath &path, const QPointF &corner, const QPointF &towards, double radius)
{
    const QPointF current = path.currentPosition();
    const QLineF in(corner, current);
    const QLineF out(corner, towards);
    if (radius <= 0.0 || in.length() == 0.0 || out.length() == 0.0) {
        path.lineTo(corner);
        return;
    }
    const QPointF u1 = (current - corner) / in.length();
    const QPointF u2 = (towards - corner) / out.length();
    // Rounding can push the product of two unit vectors just past 1, for which acos gives NaN.
    const double cosTheta = std::clamp(QPointF::dotProduct(u1, u2), -1.0, 1.0);
    const double theta = std::acos(cosTheta);
    if (theta < 1e-9 || M_PI - theta < 1e-9) { // straight line: no corner to round
        path.lineTo(corner);
        return;
    }
    // For a right angle and radius 10, the tangent points lie 10 / tan 45° = 10 from the corner
    // and the centre 10 / sin 45° ≈ 14.14 along the bisector.
    const double distance = radius / std::tan(theta / 2.0);
    const QPointF t1 = corner + u1 * distance;
    const QPointF t2 = corner + u2 * distance;
    QPointF bisector = u1 + u2;
    bisector /= std::hypot(bisector.x(), bisector.y());
    const QPointF centre = corner + bisector * (radius / std::sin(theta / 2.0));

    path.lineTo(t1);
    // QPainterPath angles grow counter-clockwise with y pointing down: angle a is at
    // centre + (r cos a, −r sin a).
    const double start = qRadiansToDegrees(std::atan2(-(t1.y() - centre.y()), t1.x() - centre.x()));
    const double end = qRadiansToDegrees(std::atan2(-(t2.y() - centre.y()), t2.x() - centre.x()));
    double sweep = end - start;
    // Takes the short way round, as atan2 jumps between 180 and −180: a start of −90 and an end of
    // 180 give 270, which becomes −90.
    while (sweep > 180.0)
        sweep -= 360.0;
    while (sweep < -180.0)
        sweep += 360.0;
    path.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), start, sweep);
}

} // namespace

void appendArcFromPoint(QPainterPath &path, const QPointF &from, const QPointF &to, double radius)
{
    arcToPoint(path, from, to, radius);
}

QPainterPath roundedRectPath(const QRectF &rect, double r1, double r2, double r3, double r4)
{
    const double minX = rect.left();
    const double minY = rect.top();
    const double maxX = rect.right();
    const double maxY = rect.bottom();
    QPainterPath path;
    // Starting r4 along the bottom edge puts the start on the first arc's tangent point. With r4 =
    // 0 it is the corner itself, which arcToPoint handles as a plain line.
    path.moveTo(minX + r4, maxY);
    arcToPoint(path, QPointF(minX, maxY), QPointF(minX, minY), r4);
    arcToPoint(path, QPointF(minX, minY), QPointF(maxX, minY), r1);
    arcToPoint(path, QPointF(maxX, minY), QPointF(maxX, maxY), r2);
    arcToPoint(path, QPointF(maxX, maxY), QPointF(minX, maxY), r3);
    path.closeSubpath();
    return path;
}

void appendArcWithCenter(QPainterPath &path, const QPointF &centre, double radius, double startAngle, double endAngle,
                         bool clockwise)
{
    // Qt measures arc angles the other way round (its y axis points down in the formula).
    double sweep = clockwise ? startAngle - endAngle : endAngle - startAngle;
    // fmod keeps the sign, hence the correction below: from 350 to 10 with growing angles gives
    // −340, which becomes 20.
    sweep = std::fmod(sweep, 360.0);
    if (sweep < 0)
        sweep += 360.0;
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    const double radians = startAngle * M_PI / 180.0;
    const QPointF start(centre.x() + radius * std::cos(radians), centre.y() + radius * std::sin(radians));
    // Without a start point, arcTo would draw a line from the origin to the arc.
    if (path.elementCount() == 0)
        path.moveTo(start);
    path.arcTo(box, -startAngle, clockwise ? sweep : -sweep);
}

} // namespace purgo
