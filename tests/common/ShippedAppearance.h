#pragma once

#include "toolkit/ui-kit/style/ColorCatalog.h"
#include "toolkit/cocoa/PaletteAppearanceApplier.h"

#include <QtCore/QFile>
#include <QtWidgets/QApplication>

namespace purgo::test {

/// The colours the program ships with both their variants (the catalogue read from `assetsPath`,
/// the resource "ColorAssets.json") and the light palette, for a test that switches appearance;
/// the catalogue and the palette before are back when it goes.
///
///     test::ShippedAppearance appearance(QStringLiteral(PURGO_COLOR_ASSETS));
///     ASSERT_TRUE(appearance.loaded());
class ShippedAppearance
{
public:
    explicit ShippedAppearance(const QString &assetsPath) : m_before(QApplication::palette())
    {
        QFile assets(assetsPath);
        m_loaded = assets.open(QIODevice::ReadOnly);
        if (m_loaded)
            ColorCatalog::setShared(ColorCatalog::fromJson(assets.readAll()));
        QApplication::setPalette(PaletteAppearanceApplier::lightPalette());
    }
    ~ShippedAppearance()
    {
        QApplication::setPalette(m_before);
        ColorCatalog::setShared(nullptr);
    }
    ShippedAppearance(const ShippedAppearance &) = delete;
    ShippedAppearance &operator=(const ShippedAppearance &) = delete;

    [[nodiscard]] bool loaded() const { return m_loaded; }

private:
    QPalette m_before;
    bool m_loaded = false;
};

} // namespace purgo::test
