#include "toolkit/cocoa/Gradient.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace purgo {

std::optional<Gradient> Gradient::make(QList<Stop> stops)
{
    if (stops.size() < 2)
        return std::nullopt;
    Gradient gradient;
    gradient.m_stops = std::move(stops);
    return gradient;
}

std::optional<Gradient> Gradient::make(const DynamicColor &start, const DynamicColor &end)
{
    return make({{start, 0.0}, {end, 1.0}});
}

QLineF Gradient::lineForAngle(const QRectF &rect, double angle, bool flipped)
{
    const double radians = angle * M_PI / 180.0;
    const double dx = std::cos(radians);
    const double dy = flipped ? std::sin(radians) : -std::sin(radians);
    const double reach = rect.width() / 2 * std::abs(dx) + rect.height() / 2 * std::abs(dy);
    const QPointF centre = rect.center();
    return QLineF(centre - QPointF(dx, dy) * reach, centre + QPointF(dx, dy) * reach);
}

QLinearGradient Gradient::linearGradient(const QLineF &line) const
{
    QLinearGradient gradient(line.p1(), line.p2());
    for (const Stop &stop : m_stops)
        gradient.setColorAt(std::clamp(stop.location, 0.0, 1.0), stop.colour.resolved());
    return gradient;
}

void Gradient::drawInRect(QPainter &painter, const QRectF &rect, double angle, bool flipped) const
{
    painter.fillRect(rect, QBrush(linearGradient(lineForAngle(rect, angle, flipped))));
}

void Gradient::drawAlongDiagonal(QPainter &painter, const QRectF &rect, bool flipped) const
{
    if (!(rect.height() > 0))
        return;
    const double angle = -std::atan(rect.height() / rect.width()) * 180.0 / M_PI;
    drawInRect(painter, rect, angle, flipped);
}

void Gradient::drawInPath(QPainter &painter, const QPainterPath &path, double angle, bool flipped) const
{
    painter.fillPath(path, QBrush(linearGradient(lineForAngle(path.boundingRect(), angle, flipped))));
}

} // namespace purgo
