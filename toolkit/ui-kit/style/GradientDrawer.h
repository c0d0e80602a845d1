#pragma once

#include "toolkit/cocoa/Gradient.h"

#include <QtCore/QPointF>
#include <QtCore/QRectF>

#include <optional>

class QPainter;

namespace purgo {

/// The application's design gradients, built from the palette's gradient components.
///
/// The `draw_…In` methods fill a rectangle with their gradient from one fixed point to another,
/// extended beyond both ends. The points are fractions of the rectangle's width and height
/// measured from its bottom-left corner with y growing upwards, as the design gives them; on
/// screen (y down) a point at y fraction 0 lies on the rectangle's bottom edge.
class GradientDrawer final
{
public:
    GradientDrawer() = delete;

    /// The hairline gradient between panes: palette cases `stroke_8_gradientcomponent0` at
    /// 0.015625, `…component1` at 0.5052083 and `…component2` at 1.0 (clear at both ends, opaque
    /// in the middle); none when it cannot be made.
    [[nodiscard]] static std::optional<Gradient> makeStroke8Gradient();
    /// The four-stop stroke gradient of `draw_stroke_13In`.
    [[nodiscard]] static std::optional<Gradient> makeStroke13Gradient();
    /// The background of the help and instruction pop-ups (`other_fda_bg2`, three stops); the
    /// pop-ups draw it over their whole background at 140 degrees (`Gradient::drawInRect`).
    [[nodiscard]] static std::optional<Gradient> makePopupBackgroundGradient();
    /// The angle at which the pop-ups draw their background gradient.
    static constexpr double popupBackgroundAngle = 140.0;

    static void draw_icon_green1In(QPainter &painter, const QRectF &rect);
    static void draw_leftsidebar_selectIn(QPainter &painter, const QRectF &rect);
    static void draw_other_fda_bg2In(QPainter &painter, const QRectF &rect);
    static void draw_stroke_13In(QPainter &painter, const QRectF &rect);
    static void draw_stroke_8In(QPainter &painter, const QRectF &rect);

    /// Fills `rect` with `gradient` from `from` to `to` (fractions as above), extended beyond both
    /// ends; nothing without a gradient.
    static void drawBetweenRelativePoints(QPainter &painter, const std::optional<Gradient> &gradient,
                                          const QRectF &rect, const QPointF &from, const QPointF &to);
    /// Where the fraction `relative` of `rect` lies on screen (y down).
    [[nodiscard]] static QPointF relativePoint(const QRectF &rect, const QPointF &relative);
};

} // namespace purgo
