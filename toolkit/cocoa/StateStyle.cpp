/*
 * Paints the look of a button state onto a layer by setting its properties and, for gradients, by
 * managing one named sublayer. Both kinds of item may draw in turn on the same layer, so each sets
 * or clears what the other may have left: the solid one removes the gradient sublayer, the
 * gradient one clears the background. Corners and border go through shared helpers, which write
 * their values on every draw.
 */
#include "toolkit/cocoa/StateStyle.h"
#include "platform/animation/Layer.h"

#include <cmath>
#include <numbers>

namespace purgo {

namespace {

void applyCorners(platform::Layer &layer, double radius)
{
    layer.setCornerRadius(radius);
    layer.setMasksToBounds(radius > 0);
}

void applyBorder(platform::Layer &layer, const std::optional<DynamicColor> &colour, double width)
{
    if (colour) {
        layer.setBorderColor(colour->resolved());
        layer.setBorderWidth(width);
    } else {
        // Colour and width are both reset, because the layer may still carry the border of the
        // state drawn before.
        layer.setBorderColor(QColor()); // no border colour at all
        layer.setBorderWidth(0.0);
    }
}

} // namespace

void SolidStateDrawItem::draw(platform::Layer &on) const
{
    applyCorners(on, cornerRadius);
    on.setBackgroundColor(fillColor ? fillColor->resolved() : QColor(Qt::transparent));
    applyBorder(on, borderColor, borderWidth);
    // The loop runs over its own copy of the list, since removing a sublayer changes the layer's
    // list.
    const QList<platform::LayerPtr> sublayers = on.sublayers();
    for (const platform::LayerPtr &sublayer : sublayers) {
        if (sublayer->name() == stateDrawableGradientLayerName)
            sublayer->removeFromSuperlayer();
    }
}

std::pair<QPointF, QPointF> GradientStateDrawItem::points(double angle)
{
    const double theta = angle * std::numbers::pi / 180.0;
    // The two points lie half a unit from the centre on opposite sides. At 45 degrees c and s are
    // both about 0.354, so the gradient runs from (0.146, 0.146) to (0.854, 0.854).
    const double c = 0.5 * std::cos(theta);
    const double s = 0.5 * std::sin(theta);
    return {QPointF(0.5 - c, 0.5 - s), QPointF(0.5 + c, 0.5 + s)};
}

void GradientStateDrawItem::draw(platform::Layer &on) const
{
    applyCorners(on, cornerRadius);
    applyBorder(on, borderColor, borderWidth);
    on.setBackgroundColor(QColor()); // no background: the gradient is the fill

    platform::LayerPtr gradient;
    for (const platform::LayerPtr &sublayer : on.sublayers()) {
        if (sublayer->name() == stateDrawableGradientLayerName) {
            if (sublayer->isGradientLayer())
                gradient = sublayer;
            break;
        }
    }
    // A gradient sublayer from an earlier draw is reused, so repeated draws do not pile up layers;
    // a new one goes in at index 0, below the others.
    if (!gradient) {
        gradient = platform::Layer::createGradient(stateDrawableGradientLayerName);
        on.insertSublayer(gradient, 0);
    }
    gradient->setCornerRadius(cornerRadius);
    gradient->setMasksToBounds(true);
    QList<QColor> resolved;
    for (const DynamicColor &colour : colors)
        resolved.append(colour.resolved());
    gradient->setColors(resolved);
    if (locations && locations->size() == colors.size())
        gradient->setLocations(locations);
    else
        gradient->setLocations(std::nullopt);
    const auto [start, end] = points(angle);
    gradient->setStartPoint(start);
    gradient->setEndPoint(end);
    gradient->setFrame(on.bounds());
}

} // namespace purgo
