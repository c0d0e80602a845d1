#pragma once

#include "toolkit/cocoa/Appearance.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <optional>

/// The look of a hover button's own layer in one state: a filled and bordered rounded rectangle,
/// or a rounded gradient. Colours resolve against the drawing appearance current when an item is
/// drawn (the button draws again on every state change and layout pass).
namespace purgo {

namespace platform {
class Layer;
} // namespace platform

/// Something drawn onto a button's backing layer.
class StateDrawable
{
public:
    virtual ~StateDrawable() = default;
    virtual void draw(platform::Layer &on) const = 0;
};
using StateDrawablePtr = std::shared_ptr<const StateDrawable>;

/// The one sublayer through which gradient items paint; its name is how later draws find it.
inline const QString stateDrawableGradientLayerName = QStringLiteral("StateDrawable.gradientLayer");

/// The look of one state: `regular` while not pressed, `alternate` while pressed (without one,
/// nothing is drawn while pressed).
struct StateStyle
{
    StateDrawablePtr regular;
    StateDrawablePtr alternate;
};

/// A rounded rectangle: corner radius (masking to the bounds above 0), a fill (none: clear), a
/// border (none: no border, whatever the width). Removes the gradient sublayer of an earlier
/// gradient item and keeps the other sublayers in their order.
class SolidStateDrawItem final : public StateDrawable
{
public:
    SolidStateDrawItem(double cornerRadius, std::optional<DynamicColor> fillColor,
                       std::optional<DynamicColor> borderColor, double borderWidth)
        : cornerRadius(cornerRadius), fillColor(std::move(fillColor)), borderColor(std::move(borderColor)),
          borderWidth(borderWidth)
    {
    }

    double cornerRadius;
    std::optional<DynamicColor> fillColor;
    std::optional<DynamicColor> borderColor;
    double borderWidth;

    void draw(platform::Layer &on) const override;
};

/// A rounded linear gradient at `angle` degrees (0: left edge to right edge; 90: from the edge
/// at y = 0 to the opposite one), painted by the named gradient sublayer placed below every other
/// sublayer. The layer itself gets no background. `locations` count only with one per colour.
class GradientStateDrawItem final : public StateDrawable
{
public:
    GradientStateDrawItem(double cornerRadius, QList<DynamicColor> colors, std::optional<QList<double>> locations,
                          double angle, std::optional<DynamicColor> borderColor, double borderWidth)
        : cornerRadius(cornerRadius), colors(std::move(colors)), locations(std::move(locations)), angle(angle),
          borderColor(std::move(borderColor)), borderWidth(borderWidth)
    {
    }

    double cornerRadius;
    QList<DynamicColor> colors;
    std::optional<QList<double>> locations;
    double angle;
    std::optional<DynamicColor> borderColor;
    double borderWidth;

    void draw(platform::Layer &on) const override;
    /// The start and end points in the unit space of the bounds for an angle in degrees.
    [[nodiscard]] static std::pair<QPointF, QPointF> points(double angle);
};

} // namespace purgo
