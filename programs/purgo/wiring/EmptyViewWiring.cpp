/*
 * Installs two callbacks on the empty-view generator, one resolving colour names and one picture
 * names; each name is resolved when a callback runs, not at wiring.
 */
#include "programs/purgo/wiring/EmptyViewWiring.h"

#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "toolkit/animations/EmptyViewGenerator.h"
#include "toolkit/cocoa/ColorGenerator.h"

#include <optional>

namespace purgo {

namespace {

// The palette case whose catalogue name is `name`; none for a name outside the palette.
std::optional<FigmaColor> figmaColorNamed(const QString &name)
{
    // Tries raw values from 0 to FigmaColorCount - 1 and skips those that convert to no colour.
    for (int raw = 0; raw < FigmaColorCount; ++raw) {
        const auto colour = figmaColorFromRawValue(raw);
        if (colour && assetName(*colour) == name)
            return colour;
    }
    return std::nullopt;
}

} // namespace

void wireEmptyViews()
{
    using animations::EmptyViewGenerator;
    EmptyViewGenerator::setPaletteLookup([](const QString &name, const QString &hexFallback) {
        if (const auto colour = figmaColorNamed(name))
            return color(*colour);
        // An unknown name falls back to the hex string, and a string that does not parse becomes
        // transparent.
        return DynamicColor(tq_colorWithHexString(hexFallback).value_or(QColor(Qt::transparent)));
    });
    EmptyViewGenerator::setImageLookup([](const QString &name) { return namedImage(name); });
}

} // namespace purgo
