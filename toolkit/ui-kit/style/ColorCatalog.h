#pragma once

#include "toolkit/cocoa/Appearance.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace purgo {

/// The application's named colours with a variant per appearance (the asset catalogue of the
/// palette). The shared catalogue is read once from the main bundle's resource
/// "ColorAssets.json"; without that file it is empty and every palette case shows its
/// built-in literal.
///
/// File format: {"colors": {"tq_figma_bg_1": {"light": "2161C1FF", "dark": "0D2B57FF"},
///                          "tq_figma_bg_10": "FEFEFEFF"}} (hex texts as the colour parser
/// reads them; one text for both appearances).
class ColorCatalog final
{
public:
    [[nodiscard]] static std::shared_ptr<const ColorCatalog> shared();
    /// Replaces the shared catalogue (tests, previews); null reads the bundle's file again.
    static void setShared(std::shared_ptr<const ColorCatalog> catalog);

    /// A catalogue from the file format above; entries that cannot be read are skipped with a
    /// warning. Empty for a document that is not such an object.
    [[nodiscard]] static std::shared_ptr<ColorCatalog> fromJson(const QByteArray &json);

    void insert(const QString &name, const DynamicColor &colour) { m_colours.insert(name, colour); }
    [[nodiscard]] std::optional<DynamicColor> colorNamed(const QString &name) const;
    [[nodiscard]] qsizetype size() const { return m_colours.size(); }

private:
    QHash<QString, DynamicColor> m_colours;
};

} // namespace purgo
