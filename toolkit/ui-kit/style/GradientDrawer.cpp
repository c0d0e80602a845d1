/*
 * Builds multi-stop gradients from palette colours and fills rectangles with them. Each draw
 * method supplies a gradient and two points given as fractions of the rectangle; a shared helper
 * turns these into painter coordinates and fills the rectangle. No state is kept between calls.
 */
#include "toolkit/ui-kit/style/GradientDrawer.h"

#include "toolkit/ui-kit/style/FigmaColor.h"

#include <QtGui/QPainter>

namespace purgo {

std::optional<Gradient> GradientDrawer::makeStroke8Gradient()
{
    // The first stop sits at 1/64 of the way, not at 0, so the ramp begins slightly inside the
    // line.
    return Gradient::make({{color(FigmaColor::stroke_8_gradientcomponent0), 0.015625},
                           {color(FigmaColor::stroke_8_gradientcomponent1), 0.5052083134651184},
                           {color(FigmaColor::stroke_8_gradientcomponent2), 1.0}});
}

std::optional<Gradient> GradientDrawer::makeStroke13Gradient()
{
    return Gradient::make({{color(FigmaColor::stroke_13_gradientcomponent0), 0.0},
                           {color(FigmaColor::stroke_13_gradientcomponent1), 0.09717218577861786},
                           {color(FigmaColor::stroke_13_gradientcomponent2), 0.9084089994430542},
                           {color(FigmaColor::stroke_13_gradientcomponent3), 1.0}});
}

std::optional<Gradient> GradientDrawer::makePopupBackgroundGradient()
{
    return Gradient::make({{color(FigmaColor::other_fda_bg2_gradientcomponent0), 0.0},
                           {color(FigmaColor::other_fda_bg2_gradientcomponent1), 0.5273117423057556},
                           {color(FigmaColor::other_fda_bg2_gradientcomponent2), 1.0}});
}

QPointF GradientDrawer::relativePoint(const QRectF &rect, const QPointF &relative)
{
    // Adding the rectangle's origin keeps the gradient attached to it wherever it lies. For a
    // rectangle at (10, 20) sized 100 by 50, bottom is 70, so the fraction (0.5, 0.2) gives (60,
    // 60).
    return QPointF(rect.x() + relative.x() * rect.width(), rect.bottom() - relative.y() * rect.height());
}

void GradientDrawer::drawBetweenRelativePoints(QPainter &painter, const std::optional<Gradient> &gradient,
                                               const QRectF &rect, const QPointF &from, const QPointF &to)
{
    // A gradient that could not be made leaves the painter untouched, so callers may pass the
    // result of Gradient::make unchecked.
    if (!gradient)
        return;
    // A linear gradient pads with its end colours beyond both ends: both extensions.
    QLinearGradient linear = gradient->linearGradient(QLineF(relativePoint(rect, from), relativePoint(rect, to)));
    linear.setSpread(QGradient::PadSpread);
    painter.fillRect(rect, QBrush(linear));
}

void GradientDrawer::draw_icon_green1In(QPainter &painter, const QRectF &rect)
{
    // The line starts and ends outside the rectangle, so only part of the ramp shows: the left
    // edge is about 28% along it and the right edge about 92%.
    drawBetweenRelativePoints(painter,
                              Gradient::make({{color(FigmaColor::icon_green1_gradientcomponent0), 0.0},
                                              {color(FigmaColor::icon_green1_gradientcomponent1), 1.0}}),
                              rect, QPointF(-0.44588382394529286, 0.321938222686846),
                              QPointF(1.122054790884709, 0.321938222686846));
}

void GradientDrawer::draw_leftsidebar_selectIn(QPainter &painter, const QRectF &rect)
{
    // Runs practically level from left to right; the end lies just past the right edge, so the
    // middle stop falls at about 50.5% of the width.
    drawBetweenRelativePoints(painter,
                              Gradient::make({{color(FigmaColor::leftsidebar_select_gradientcomponent0), 0.0},
                                              {color(FigmaColor::leftsidebar_select_gradientcomponent1), 0.5},
                                              {color(FigmaColor::leftsidebar_select_gradientcomponent2), 1.0}}),
                              rect, QPointF(-1.1393316397519454e-14, 0.4933333402760831),
                              QPointF(1.009615384036741, 0.4933333399032299));
}

void GradientDrawer::draw_other_fda_bg2In(QPainter &painter, const QRectF &rect)
{
    // Runs from near the top right down to the lower left, since y counts upwards. In a 100 by 100
    // rectangle at the origin it goes from about (100, 7.1) to (3, 87.4).
    drawBetweenRelativePoints(painter, makePopupBackgroundGradient(), rect,
                              QPointF(0.9998834330127977, 0.9287148664370075),
                              QPointF(0.03022648602433159, 0.12550206129630603));
}

void GradientDrawer::draw_stroke_13In(QPainter &painter, const QRectF &rect)
{
    // Follows the bottom edge from left to right, so the colour changes with x and is practically
    // the same over the height.
    drawBetweenRelativePoints(painter, makeStroke13Gradient(), rect, QPointF(8.326672684688674e-16, 0.0),
                              QPointF(1.0000000000000009, -1.0302755981683731e-6));
}

void GradientDrawer::draw_stroke_8In(QPainter &painter, const QRectF &rect)
{
    // Runs from the bottom edge up to the top, so component 0 belongs to the bottom.
    drawBetweenRelativePoints(painter, makeStroke8Gradient(), rect, QPointF(0.5, -3.0616171314629196e-17),
                              QPointF(0.5, 0.9999999999999999));
}

} // namespace purgo
