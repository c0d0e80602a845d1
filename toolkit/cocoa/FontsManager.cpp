#include "toolkit/cocoa/FontsManager.h"

#include <QtCore/QMutex>
#include <QtGui/QFontDatabase>

namespace purgo {

QFont::Weight SystemFontWeight::toQtWeight(double weight)
{
    if (weight <= -0.7)
        return QFont::Thin;
    if (weight <= -0.5)
        return QFont::ExtraLight;
    if (weight <= -0.2)
        return QFont::Light;
    if (weight < 0.1)
        return QFont::Normal;
    if (weight < 0.27)
        return QFont::Medium;
    if (weight < 0.35)
        return QFont::DemiBold;
    if (weight < 0.5)
        return QFont::Bold;
    if (weight < 0.6)
        return QFont::ExtraBold;
    return QFont::Black;
}

QFont systemFont(double size, double weight, bool monospaced, bool italic)
{
    QFont font = QFontDatabase::systemFont(monospaced ? QFontDatabase::FixedFont : QFontDatabase::GeneralFont);
    font.setPointSizeF(size);
    font.setWeight(SystemFontWeight::toQtWeight(weight));
    if (italic)
        font.setItalic(true);
    return font;
}

bool isSystemFont(const QFont &font)
{
    return font.family() == QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

double systemWeight(FigmaFontWeight weight)
{
    switch (weight) {
    case FigmaFontWeight::medium:
    case FigmaFontWeight::mediumItalic:
        return SystemFontWeight::Medium;
    case FigmaFontWeight::bold:
        return SystemFontWeight::Bold;
    case FigmaFontWeight::regular:
        return SystemFontWeight::Regular;
    case FigmaFontWeight::light:
        return SystemFontWeight::Light;
    case FigmaFontWeight::semibold:
        return SystemFontWeight::Semibold;
    case FigmaFontWeight::heavy:
        return SystemFontWeight::Heavy;
    }
    return SystemFontWeight::Regular;
}

bool isItalic(FigmaFontWeight weight)
{
    return weight == FigmaFontWeight::mediumItalic;
}

namespace {

QString withoutSpaces(QString text)
{
    text.remove(QLatin1Char(' '));
    return text;
}

// Qt's font database, with "Family-Style" names made from the family and style without spaces
// ("Helvetica Neue" "Bold" → "HelveticaNeue-Bold"; a regular style may be left out).
class SystemFontCatalog final : public FontCatalog
{
public:
    QStringList availableFontFamilies() const override { return QFontDatabase::families(); }

    QList<Member> availableMembersOfFontFamily(const QString &family) const override
    {
        QList<Member> members;
        for (const QString &style : QFontDatabase::styles(family)) {
            Member member;
            member.postScriptName = withoutSpaces(family) + QLatin1Char('-') + withoutSpaces(style);
            member.styleName = style;
            member.traits = QFontDatabase::italic(family, style) ? 1u : 0u;
            members.append(member);
        }
        return members;
    }

    std::optional<QFont> fontWithName(const QString &name, double size) const override
    {
        const qsizetype dash = name.lastIndexOf(QLatin1Char('-'));
        const QString familyPart = dash < 0 ? name : name.left(dash);
        const QString stylePart = dash < 0 ? QStringLiteral("Regular") : name.mid(dash + 1);
        for (const QString &family : QFontDatabase::families()) {
            if (withoutSpaces(family) != familyPart)
                continue;
            const QStringList styles = QFontDatabase::styles(family);
            for (const QString &style : styles) {
                const QString compact = withoutSpaces(style);
                const bool regularAlias = stylePart == QLatin1String("Regular")
                    && (compact == QLatin1String("Normal") || compact == QLatin1String("Book")
                        || compact == QLatin1String("Roman"));
                if (compact == stylePart || regularAlias) {
                    QFont font = QFontDatabase::font(family, style, 12);
                    font.setPointSizeF(size);
                    return font;
                }
            }
        }
        return std::nullopt;
    }
};

struct Shared
{
    QMutex mutex;
    std::unique_ptr<TQFontsManager> manager;
};

Shared &sharedState()
{
    static Shared state;
    return state;
}

} // namespace

std::shared_ptr<FontCatalog> FontCatalog::system()
{
    return std::make_shared<SystemFontCatalog>();
}

const QString &TextStyleData::boilerplateText()
{
    static const QString text = QStringLiteral(
        "Lorem Ipsum is simply dummy text of the printing and typesetting industry. Lorem Ipsum has "
        "been the industry's standard dummy text ever since the 1500s");
    return text;
}

QString TextStyleData::boilerplateText(TextCase textCase)
{
    switch (textCase) {
    case TextCase::upper:
        return boilerplateText().toUpper();
    case TextCase::lower:
        return boilerplateText().toLower();
    case TextCase::title:
    case TextCase::original:
        return boilerplateText();
    }
    return boilerplateText();
}

TextStyleData::ResolvedFont TextStyleData::makeFont() const
{
    QString family = name;
    if (family == QLatin1String("Azeret Mono"))
        family = QStringLiteral("SF Mono");
    else if (family == QLatin1String("Roboto"))
        family = QStringLiteral("SF Pro Text");
    const auto resolution = TQFontsManager::shared().font(family, isItalic(weight), false, systemWeight(weight), size);
    return {resolution.usesSystemFont, resolution.font};
}

QFont TextStyleData::makeMonospacedFont() const
{
    TQFontsManager::shared().loadAvailableFonts();
    return systemFont(size, systemWeight(weight), true, isItalic(weight));
}

std::optional<FontBaseData> FontBaseData::fallback() const
{
    if (familyName == QLatin1String("Monaco") && (thikness != SystemFontWeight::Regular || isItalic))
        return FontBaseData{familyName, SystemFontWeight::Regular, false};
    if (familyName == QLatin1String("SF Pro Rounded") && isItalic)
        return FontBaseData{familyName, thikness, false};
    return std::nullopt;
}

size_t qHash(const FontBaseData &key, size_t seed)
{
    const double weight = key.thikness == 0.0 ? 0.0 : key.thikness; // −0.0 hashes as 0.0
    return qHashMulti(seed, key.familyName, weight, key.isItalic);
}

TQFontsManager &TQFontsManager::shared()
{
    Shared &state = sharedState();
    QMutexLocker lock(&state.mutex);
    if (!state.manager)
        state.manager = std::make_unique<TQFontsManager>(FontCatalog::system());
    return *state.manager;
}

void TQFontsManager::setSharedCatalog(std::shared_ptr<FontCatalog> catalog)
{
    TQFontsManager &manager = shared();
    manager.m_catalog = catalog ? std::move(catalog) : FontCatalog::system();
    manager.m_dict.clear();
}

TQFontsManager::TQFontsManager(std::shared_ptr<FontCatalog> catalog)
    : m_catalog(std::move(catalog))
{
}

std::optional<double> TQFontsManager::weightForStyleName(const QString &styleName)
{
    static const std::pair<const char *, double> weights[] = {
        {"Bold", SystemFontWeight::Bold},       {"Heavy", SystemFontWeight::Heavy},
        {"Light", SystemFontWeight::Light},     {"Medium", SystemFontWeight::Medium},
        {"Regular", SystemFontWeight::Regular}, {"Semibold", SystemFontWeight::Semibold},
    };
    for (const auto &[name, weight] : weights) {
        const QLatin1String n(name);
        if (styleName == n || styleName.startsWith(n + QLatin1Char(' ')))
            return weight;
    }
    return std::nullopt;
}

void TQFontsManager::loadAvailableFonts()
{
    if (!m_dict.isEmpty())
        return;
    static const QStringList indexed = {QStringLiteral("Monaco"), QStringLiteral("SF Mono"),
                                        QStringLiteral("SF Pro"), QStringLiteral("SF Pro Display"),
                                        QStringLiteral("SF Pro Text")};
    for (const QString &family : m_catalog->availableFontFamilies()) {
        if (!indexed.contains(family))
            continue;
        for (const auto &member : m_catalog->availableMembersOfFontFamily(family)) {
            if (member.postScriptName.isEmpty() || member.styleName.isEmpty())
                continue;
            const auto weight = weightForStyleName(member.styleName);
            if (!weight)
                continue;
            m_dict.insert(FontBaseData{family, *weight, (member.traits & 1u) != 0}, member.postScriptName);
        }
    }
}

QFont TQFontsManager::systemReplacement(const QString &familyName, bool isItalic, double weight,
                                        double size) const
{
    const bool mono = familyName.toLower().endsWith(QLatin1String("mono"));
    return systemFont(size, weight, mono, isItalic);
}

TQFontsManager::Resolution TQFontsManager::font(const QString &familyName, bool isItalic, bool isMonospaced,
                                                double weight, double size)
{
    if (m_dict.isEmpty())
        loadAvailableFonts();
    if (isMonospaced)
        return {true, systemFont(size, weight, true, isItalic)};
    if (m_forceSystem)
        return {true, systemReplacement(familyName, isItalic, weight, size)};

    const FontBaseData key{familyName, weight, isItalic};
    QString name = m_dict.value(key);
    if (name.isEmpty()) {
        if (const auto substitute = key.fallback())
            name = m_dict.value(*substitute);
    }
    if (!name.isEmpty()) {
        if (auto found = m_catalog->fontWithName(name, size))
            return {false, *found};
    }
    return {true, systemReplacement(familyName, isItalic, weight, size)};
}

} // namespace purgo
