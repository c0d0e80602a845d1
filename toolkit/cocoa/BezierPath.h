#pragma once

#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtGui/QPainterPath>

namespace purgo {

/// Rounded-rectangle outlines built from path segments described as values. Coordinates are
/// used as given: "minimum y" is the rectangle's top() in Qt terms.
class BezierPath final
{
public:
    struct Element
    {
        enum class Type { LineTo, CurveTo };
        Type type = Type::LineTo;
        QPointF point;
        QPointF controlPoint1;
        QPointF controlPoint2;

        [[nodiscard]] static Element lineTo(const QPointF &point) { return {Type::LineTo, point, {}, {}}; }
        [[nodiscard]] static Element curveTo(const QPointF &point, const QPointF &c1, const QPointF &c2)
        {
            return {Type::CurveTo, point, c1, c2};
        }
        friend bool operator==(const Element &, const Element &) = default;
    };

    /// Appends one element to `path`.
    static void add(QPainterPath &path, const Element &element);

    /// The ten elements of the rounded-rectangle contour of `rect` (corners as cubic curves
    /// with control points half the radius from the corner), scaled towards the centre by
    /// `inset`, optionally reversed. An empty rectangle has no contour.
    [[nodiscard]] static QList<Element> roundedRectElementList(const QRectF &rect, double inset,
                                                               double cornerRadius, bool reversed);
    /// Appends that contour to `path`.
    static void roundedRectElements(QPainterPath &path, const QRectF &rect, double inset,
                                    double cornerRadius, bool reversed);
    /// The same outline traced the other way round.
    [[nodiscard]] static QList<Element> reversedElements(const QList<Element> &elements);

    /// An open path for stroking a rounded rectangle of `lineWidth` inside `rect`.
    [[nodiscard]] static QPainterPath insetRoundedRectPath(const QRectF &rect, double lineWidth,
                                                           double cornerRadius);
    /// A rounded frame (ring) of `width` inside `rect`, for filling with the winding rule.
    [[nodiscard]] static QPainterPath roundedRectFramePath(const QRectF &rect, double width,
                                                           double cornerRadius);
};

/// A closed path around `rect` with its own radius per corner: r1 at (min x, min y), r2 at
/// (max x, min y), r3 at (max x, max y), r4 at (min x, max y); it starts at (min x + r4, max y).
/// Radii are used as given, also when larger than half a side.
[[nodiscard]] QPainterPath roundedRectPath(const QRectF &rect, double r1, double r2, double r3, double r4);

/// Appends an arc around `centre`, as the platform's path arcs: the point at angle a (degrees) is
/// centre + radius × (cos a, sin a) in the path's own coordinates, going from `startAngle` to
/// `endAngle` with growing angles, or shrinking ones when `clockwise`. A line joins the current
/// point to the arc's start (the arc starts the path when it is empty).
void appendArcWithCenter(QPainterPath &path, const QPointF &centre, double radius, double startAngle, double endAngle,
                         bool clockwise);

/// Appends the platform's tangent arc: a line towards `from` and an arc of `radius` tangent to the
/// lines current point → `from` and `from` → `to`, ending on the second line; a plain line to
/// `from` where there is no corner to round (no radius, or a point on the other's line).
void appendArcFromPoint(QPainterPath &path, const QPointF &from, const QPointF &to, double radius);

} // namespace purgo
