#pragma once

#include "packages/cocoa/Gradient.h"

#include <optional>

namespace purgo {

/// The application's design gradients.
class GradientDrawer final
{
public:
    /// The hairline gradient between panes: palette cases `stroke_8_gradientcomponent0` at
    /// 0.015625, `…component1` at 0.5052083 and `…component2` at 1.0 (clear at both ends, opaque
    /// in the middle); none when it cannot be made.
    [[nodiscard]] static std::optional<Gradient> makeStroke8Gradient();
};

} // namespace purgo
