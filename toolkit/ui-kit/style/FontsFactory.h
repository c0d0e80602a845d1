#pragma once

#include "toolkit/cocoa/FontsManager.h"

#include <QtGui/QFont>

#include <memory>
#include <optional>

namespace purgo {

/// The older screens' font source: a font of a fixed face by kind, never nothing. Each kind
/// names a preferred face and a chain of substitute kinds that ends in a system font.
class FontsFactory final
{
public:
    enum class FontName : int {
        lucidaGrande = 0,
        helvetica = 1,
        helveticaBold = 2,
        helveticaNeue = 3,
        helveticaNeueBold = 4,
        helveticaNeueMedium = 5,
        helveticaNeueLight = 6,
        system = 7,
        systemMedium = 8,
        systemBold = 9,
    };
    [[nodiscard]] static std::optional<FontName> fontNameFromRawValue(qint64 rawValue);

    /// The font of a kind; a raw value outside 0…9 gives the system font.
    [[nodiscard]] static QFont fontWithName(qint64 rawValue, double size);
    [[nodiscard]] static QFont fontWithName(FontName name, double size);
    [[nodiscard]] static QFont regularFontWithSize(double size);  // helveticaNeue
    [[nodiscard]] static QFont semiBoldFontWithSize(double size); // helveticaNeueMedium
    [[nodiscard]] static QFont boldFontWithSize(double size);     // helveticaNeueBold

    /// The installed fonts consulted (tests); null goes back to Qt's font database.
    static void setCatalog(std::shared_ptr<FontCatalog> catalog);
};

/// Shortcuts of the predefined text styles over the fonts factory.
[[nodiscard]] inline QFont helveticaNeueOfSize(double size)
{
    return FontsFactory::fontWithName(FontsFactory::FontName::helveticaNeue, size);
}
[[nodiscard]] inline QFont helveticaNeueLightOfSize(double size)
{
    return FontsFactory::fontWithName(FontsFactory::FontName::helveticaNeueLight, size);
}
[[nodiscard]] inline QFont helveticaNeueMediumOfSize(double size)
{
    return FontsFactory::fontWithName(FontsFactory::FontName::helveticaNeueMedium, size);
}

} // namespace purgo
