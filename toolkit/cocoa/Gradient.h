#pragma once

#include "toolkit/cocoa/Appearance.h"

#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainterPath>

#include <optional>

class QPainter;

namespace purgo {

/// A colour gradient: colours at locations from 0 to 1, in order. Colours may follow the
/// appearance; they resolve each time the gradient draws.
class Gradient
{
public:
    struct Stop
    {
        DynamicColor colour;
        double location = 0.0;
        friend bool operator==(const Stop &, const Stop &) = default;
    };

    Gradient() = default;
    /// None when fewer than two stops are given (a gradient needs two).
    [[nodiscard]] static std::optional<Gradient> make(QList<Stop> stops);
    /// Two colours at 0 and 1.
    [[nodiscard]] static std::optional<Gradient> make(const DynamicColor &start, const DynamicColor &end);

    [[nodiscard]] const QList<Stop> &stops() const { return m_stops; }

    /// The line a gradient at `angle` degrees takes through `rect`: through its centre, ending at
    /// the projections of the farthest corners. Angles turn counter-clockwise on screen (y up);
    /// in a `flipped` coordinate system (y down, as table rows draw) they turn clockwise.
    [[nodiscard]] static QLineF lineForAngle(const QRectF &rect, double angle, bool flipped = false);
    /// The Qt gradient along `line`, resolved for the current appearance.
    [[nodiscard]] QLinearGradient linearGradient(const QLineF &line) const;

    /// Fills `rect` with the gradient at `angle`.
    void drawInRect(QPainter &painter, const QRectF &rect, double angle, bool flipped = false) const;
    /// Fills `rect` with the gradient at the angle of its diagonal, −atan(height / width) degrees
    /// (a square: −45, no width: −90); nothing when the height is 0 or less.
    void drawAlongDiagonal(QPainter &painter, const QRectF &rect, bool flipped = false) const;
    /// Fills `path` with the gradient at `angle` over the path's bounds.
    void drawInPath(QPainter &painter, const QPainterPath &path, double angle, bool flipped = false) const;

    friend bool operator==(const Gradient &, const Gradient &) = default;

private:
    QList<Stop> m_stops;
};

} // namespace purgo

Q_DECLARE_METATYPE(purgo::Gradient)
