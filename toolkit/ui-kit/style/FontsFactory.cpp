/*
 * Turns a font kind into a QFont by trying the preferred face in the installed-font catalog, then
 * the faces of its substitutes, and stopping at the first hit or the first system kind. The size
 * helpers and the raw-value overload lead into that one lookup. The catalog is shared by all
 * callers, created on first use and guarded by a mutex.
 */
#include "toolkit/ui-kit/style/FontsFactory.h"

#include <QtCore/QMutex>

namespace purgo {

namespace {

using FontName = FontsFactory::FontName;

struct Kind
{
    // A null face also ends the search, because system kinds are made without the catalog.
    const char *face; // null for the system kinds
    std::initializer_list<FontName> substitutes;
};

const Kind &kind(FontName name)
{
    // Indexed by the enum's number, so the rows must keep the order of FontName:
    // HelveticaNeue-Medium is row 5 because helveticaNeueMedium is 5.
    static const Kind kinds[] = {
        {"LucidaGrande", {FontName::helvetica, FontName::system}},
        {"Helvetica", {FontName::system}},
        {"Helvetica-Bold", {FontName::systemBold}},
        {"HelveticaNeue", {FontName::helvetica, FontName::system}},
        {"HelveticaNeue-Bold", {FontName::helveticaBold, FontName::systemBold}},
        {"HelveticaNeue-Medium", {FontName::helveticaBold, FontName::systemMedium}},
        {"HelveticaNeue-Light", {FontName::helveticaNeue, FontName::helvetica, FontName::system}},
        {nullptr, {}},
        {nullptr, {}},
        {nullptr, {}},
    };
    return kinds[int(name)];
}

struct State
{
    QMutex mutex;
    std::shared_ptr<FontCatalog> catalog;
};

State &state()
{
    static State s;
    return s;
}

std::shared_ptr<FontCatalog> catalog()
{
    // Hands out its own shared pointer, so the lookup runs after the lock is released and the
    // catalog outlives a setCatalog call made meanwhile.
    State &s = state();
    QMutexLocker lock(&s.mutex);
    if (!s.catalog)
        s.catalog = FontCatalog::system();
    return s.catalog;
}

QFont systemKind(FontName name, double size)
{
    switch (name) {
    case FontName::systemMedium:
        return systemFont(size, SystemFontWeight::Medium);
    case FontName::systemBold:
        return systemFont(size, SystemFontWeight::Bold);
    case FontName::lucidaGrande:
    case FontName::helvetica:
    case FontName::helveticaBold:
    case FontName::helveticaNeue:
    case FontName::helveticaNeueBold:
    case FontName::helveticaNeueMedium:
    case FontName::helveticaNeueLight:
    case FontName::system:
        break;
    }
    return systemFont(size, SystemFontWeight::Regular);
}

} // namespace

std::optional<FontsFactory::FontName> FontsFactory::fontNameFromRawValue(qint64 rawValue)
{
    // The range is checked before narrowing to int; otherwise 4294967296 would typically wrap to 0
    // and pass as lucidaGrande.
    if (rawValue < 0 || rawValue > 9)
        return std::nullopt;
    return FontName(int(rawValue));
}

void FontsFactory::setCatalog(std::shared_ptr<FontCatalog> newCatalog)
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    s.catalog = std::move(newCatalog);
}

QFont FontsFactory::fontWithName(qint64 rawValue, double size)
{
    const auto name = fontNameFromRawValue(rawValue);
    return name ? fontWithName(*name, size) : systemFont(size, SystemFontWeight::Regular);
}

QFont FontsFactory::fontWithName(FontName name, double size)
{
    const Kind &preferred = kind(name);
    if (!preferred.face)
        return systemKind(name, size);
    const auto fonts = catalog();
    if (auto font = fonts->fontWithName(QString::fromLatin1(preferred.face), size))
        return *font;
    // Only the preferred kind's list is walked; the substitutes' own lists are not followed. For
    // helveticaNeueMedium without its face, Helvetica-Bold is tried, then the medium system font
    // is returned.
    for (const FontName substitute : preferred.substitutes) {
        const Kind &next = kind(substitute);
        if (!next.face)
            return systemKind(substitute, size);
        if (auto font = fonts->fontWithName(QString::fromLatin1(next.face), size))
            return *font;
    }
    const bool bold = QString::fromLatin1(preferred.face).contains(QLatin1String("bold"), Qt::CaseInsensitive);
    return systemFont(size, bold ? SystemFontWeight::Bold : SystemFontWeight::Regular);
}

QFont FontsFactory::regularFontWithSize(double size)
{
    return fontWithName(FontName::helveticaNeue, size);
}

QFont FontsFactory::semiBoldFontWithSize(double size)
{
    return fontWithName(FontName::helveticaNeueMedium, size);
}

QFont FontsFactory::boldFontWithSize(double size)
{
    return fontWithName(FontName::helveticaNeueBold, size);
}

} // namespace purgo
