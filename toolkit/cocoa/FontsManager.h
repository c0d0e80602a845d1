#pragma once

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QFont>

#include <memory>
#include <optional>

namespace purgo {

/// Font weights on the system's scale (−1 … 1, regular 0).
namespace SystemFontWeight {
inline constexpr double UltraLight = -0.8;
inline constexpr double Thin = -0.6;
inline constexpr double Light = -0.4;
inline constexpr double Regular = 0.0;
inline constexpr double Medium = 0.23;
inline constexpr double Semibold = 0.3;
inline constexpr double Bold = 0.4;
inline constexpr double Heavy = 0.56;
inline constexpr double Black = 0.62;
/// The Qt weight a system weight stands for.
[[nodiscard]] QFont::Weight toQtWeight(double weight);
} // namespace SystemFontWeight

/// The system font of Qt (its general font) at a size and system weight; `monospaced` takes
/// Qt's fixed-pitch system font instead.
[[nodiscard]] QFont systemFont(double size, double weight, bool monospaced = false, bool italic = false);

/// Whether `font` is the system font (its family is the system font's), the font whose letter
/// spacing the markup bridges correct by size.
[[nodiscard]] bool isSystemFont(const QFont &font);

/// Design weight of a text style.
enum class FigmaFontWeight { medium, bold, regular, light, semibold, heavy, mediumItalic };
[[nodiscard]] double systemWeight(FigmaFontWeight weight);
[[nodiscard]] bool isItalic(FigmaFontWeight weight);

/// The installed fonts as the fonts manager sees them; tests give it a fake.
class FontCatalog
{
public:
    struct Member
    {
        QString postScriptName;
        QString styleName;
        quint32 traits = 0; // bit 0: italic
    };

    virtual ~FontCatalog() = default;
    [[nodiscard]] virtual QStringList availableFontFamilies() const = 0;
    [[nodiscard]] virtual QList<Member> availableMembersOfFontFamily(const QString &family) const = 0;
    /// The font with that PostScript-style name ("Family-Style"), or none.
    [[nodiscard]] virtual std::optional<QFont> fontWithName(const QString &name, double size) const = 0;

    /// The fonts of Qt's font database.
    [[nodiscard]] static std::shared_ptr<FontCatalog> system();
};

/// A design text style: family, weight, size, letter spacing, reference width, case and line
/// height.
struct TextStyleData
{
    enum class TextCase { upper, lower, title, original };

    QString name;
    FigmaFontWeight weight = FigmaFontWeight::regular;
    double size = 13.0;
    std::optional<float> kern;
    double boilerplateWidth = 0.0;
    std::optional<TextCase> textCase;
    std::optional<double> lineHeight;

    struct ResolvedFont
    {
        bool usesSystemFont = true;
        QFont font;
    };

    /// The style's font through the shared fonts manager ("Azeret Mono" set as "SF Mono",
    /// "Roboto" as "SF Pro Text"); `usesSystemFont` tells a system font standing in.
    [[nodiscard]] ResolvedFont makeFont() const;
    /// The monospaced system font of the style's size and weight.
    [[nodiscard]] QFont makeMonospacedFont() const;

    /// The sentence whose width in a style is `boilerplateWidth`.
    [[nodiscard]] static const QString &boilerplateText();
    [[nodiscard]] static QString boilerplateText(TextCase textCase);
};

/// The key of the face index.
struct FontBaseData
{
    QString familyName;
    double thikness = 0.0;
    bool isItalic = false;

    /// The key tried when this one is not indexed: Monaco falls back to its regular upright
    /// face, italic "SF Pro Rounded" to its upright face.
    [[nodiscard]] std::optional<FontBaseData> fallback() const;
    friend bool operator==(const FontBaseData &a, const FontBaseData &b)
    {
        return a.familyName == b.familyName && a.thikness == b.thikness && a.isItalic == b.isItalic;
    }
};
size_t qHash(const FontBaseData &key, size_t seed = 0);

/// Turns family, weight and size into a font: the installed face the design names when it is
/// indexed (only "Monaco", "SF Mono", "SF Pro", "SF Pro Display" and "SF Pro Text" are), else
/// the system font. `forceSystem` makes every resolution use the system font; the programs set
/// it at start. GUI thread only (the shared instance is created thread-safely).
class TQFontsManager final
{
public:
    struct Resolution
    {
        bool usesSystemFont = true;
        QFont font;
    };

    [[nodiscard]] static TQFontsManager &shared();
    /// A manager over `catalog` (tests).
    explicit TQFontsManager(std::shared_ptr<FontCatalog> catalog);

    [[nodiscard]] bool forceSystem() const { return m_forceSystem; }
    void setForceSystem(bool on) { m_forceSystem = on; }
    [[nodiscard]] const QHash<FontBaseData, QString> &dict() const { return m_dict; }

    [[nodiscard]] Resolution font(const QString &familyName, bool isItalic, bool isMonospaced,
                                  double weight, double size);
    /// Fills the face index when it is empty.
    void loadAvailableFonts();
    /// The system weight a style name stands for ("Bold", "Bold Italic"), or none.
    [[nodiscard]] static std::optional<double> weightForStyleName(const QString &styleName);
    /// Makes `shared()` use `catalog` from now on, with an empty index (null: Qt's database).
    static void setSharedCatalog(std::shared_ptr<FontCatalog> catalog);

private:
    [[nodiscard]] QFont systemReplacement(const QString &familyName, bool isItalic, double weight,
                                          double size) const;

    std::shared_ptr<FontCatalog> m_catalog;
    bool m_forceSystem = false;
    QHash<FontBaseData, QString> m_dict;
};

/// The switch the programs turn on first thing.
class TQFontsManager_ObjC final
{
public:
    [[nodiscard]] static bool forceSystem() { return TQFontsManager::shared().forceSystem(); }
    static void setForceSystem(bool on) { TQFontsManager::shared().setForceSystem(on); }
};

} // namespace purgo
