/*
 * Builds the stroke gradient from three palette colours at rising positions and passes on an empty
 * result when `Gradient::make` gives none.
 */
#include "app/ui-kit/style/GradientDrawer.h"

#include "app/ui-kit/style/FigmaColor.h"

namespace purgo {

std::optional<Gradient> GradientDrawer::makeStroke8Gradient()
{
    return Gradient::make({{color(FigmaColor::stroke_8_gradientcomponent0), 0.015625},
                           {color(FigmaColor::stroke_8_gradientcomponent1), 0.5052083},
                           {color(FigmaColor::stroke_8_gradientcomponent2), 1.0}});
}

} // namespace purgo
