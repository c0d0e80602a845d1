#pragma once

#include "toolkit/ui-kit/style/ColorCatalog.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/cocoa/ColorGenerator.h"

#include <QtGui/QColor>

#include <algorithm>
#include <memory>

namespace purgo::test {

/// The dark variant of a palette colour for pictures: saturated accents keep their colour, every
/// other colour gets the inverse lightness, squeezed into 0.12…0.92 so that white grounds become
/// a dark grey and dark texts a light one. Alpha is kept.
inline QColor darkPictureVariant(const QColor &light)
{
    const QColor hsl = light.toHsl();
    const float saturation = hsl.hslSaturationF();
    const float lightness = hsl.lightnessF();
    if (saturation > 0.45f && lightness > 0.3f && lightness < 0.75f)
        return light;
    const float inverted = 0.12f + (1.0f - lightness) * 0.8f;
    QColor dark = QColor::fromHslF(std::max(0.0f, hsl.hslHueF()), saturation, std::clamp(inverted, 0.0f, 1.0f), light.alphaF());
    return dark.toRgb();
}

/// A colour catalogue for pictures of the dark appearance: every palette case keeps its built-in
/// light value and gets `darkPictureVariant` for dark, independent of the catalogue the program
/// ships: a picture in dark shows whether a view takes its colours from the palette for the
/// appearance it is drawn in, whatever dark values the shipped catalogue gives.
///
///     ColorCatalog::setShared(darkPictureCatalog());   // ... ColorCatalog::setShared(nullptr);
inline std::shared_ptr<ColorCatalog> darkPictureCatalog()
{
    auto catalog = std::make_shared<ColorCatalog>();
    const auto insert = [&catalog](const QString &asset, const QString &literal) {
        const QColor light = tq_colorWithHexString(literal).value_or(QColor(Qt::transparent));
        catalog->insert(asset, DynamicColor(light, darkPictureVariant(light)));
    };
    for (int raw = 0; raw < FigmaColorCount; ++raw)
        insert(assetName(FigmaColor(raw)), fallbackLiteral(FigmaColor(raw)));
    for (int raw = 0; raw < FigmaColorOldCount; ++raw)
        insert(assetName(FigmaColor_old(raw)), fallbackLiteral(FigmaColor_old(raw)));
    return catalog;
}

} // namespace purgo::test
