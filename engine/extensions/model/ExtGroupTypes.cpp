/*
 * Supplies the constant data of the group types from one table whose position is the type number,
 * and looks up image paths and the application's name in the main bundle. The four text lookups
 * take the same path: a range-checked row, then a conversion that turns a null column into no
 * value, so an unknown type and an absent text look alike to the caller. The default sort type and
 * the order number are decided by comparisons instead of the table.
 */
#include "engine/extensions/model/ExtGroupTypes.h"

#include "platform/Bundle.h"

namespace purgo::extensions {

namespace {

struct TypeRow
{
    const char *name;
    const char *icon;
    const char *largeIcon;
    const char *sortKey;
};

// Indexed by type 0 to 7.
constexpr TypeRow kRows[] = {
    {"Startup Programs", "ext_launchagent_icon", "ext_launchagent_icon", "sort_startup_items"},
    {"Internet Plugins", "ext_plugin_icon", "no_ext_plugins", "sort_internet_plugins"},
    {"Widgets", "ext_widget_icon", "no_ext_widgets", "sort_widgets"},
    {"Screen Savers", "ext_screensaver_icon", "no_ext_screensaver", "sort_screen_savers"},
    {"Web Browser Extensions", "ext_browser_plugins_icon", "no_ext_browsers", "sort_browser_pugins"},
    {"Preference Panes", "ext_prefs_icon", "no_ext_panes", "sort_preference_panes"},
    {"Installation Files", "ext_installations_icon", "no_ext_instalations", "sort_installations"},
    {"Extensions", nullptr, nullptr, nullptr},
};

// Both bounds are tested because the type is a plain int: -1 and 8 give null, while 7 gives the
// last row. A new type needs its row, in the right position, and a new upper bound together.
const TypeRow *row(ExtGroupType type)
{
    if (type < 0 || type > ExtGroupAllExtensions)
        return nullptr;
    return &kRows[type];
}

std::optional<QString> text(const char *value)
{
    if (!value)
        return std::nullopt;
    return QString::fromLatin1(value);
}

} // namespace

std::optional<QString> ExtGroupConstData::nameOfType(ExtGroupType type)
{
    const TypeRow *r = row(type);
    return r ? text(r->name) : std::nullopt;
}

std::optional<QString> ExtGroupConstData::iconNameForType(ExtGroupType type)
{
    const TypeRow *r = row(type);
    return r ? text(r->icon) : std::nullopt;
}

std::optional<QString> ExtGroupConstData::largeIconNameForType(ExtGroupType type)
{
    const TypeRow *r = row(type);
    return r ? text(r->largeIcon) : std::nullopt;
}

std::optional<QString> ExtGroupConstData::sortKeyForType(ExtGroupType type)
{
    const TypeRow *r = row(type);
    return r ? text(r->sortKey) : std::nullopt;
}

ExtGroupSortType ExtGroupConstData::defaultExtSortTypeFor(ExtGroupType type)
{
    if (type == ExtGroupInstallations)
        return ExtSortSizeDescending;
    if (type == ExtGroupStartupItems)
        return ExtSortState;
    return ExtSortKind;
}

// The numbers need not be dense: no type yields 2. The all-extensions type gets 0 and so comes
// first, and an unknown value shares 1 with the startup programs.
int ExtGroupConstData::sortOrderID(ExtGroupType type)
{
    switch (type) {
    case ExtGroupStartupItems: return 1;
    case ExtGroupInstallations: return 3;
    case ExtGroupBrowserPlugins: return 4;
    case ExtGroupScreenSavers: return 5;
    case ExtGroupPreferencePanes: return 6;
    case ExtGroupInternetPlugins: return 7;
    case ExtGroupWidgets: return 8;
    case ExtGroupAllExtensions: return 0;
    default: return 1;
    }
}

QString ExtGroupConstData::imagePath(const QString &name)
{
    const auto bundle = platform::Bundle::mainBundle();
    if (!bundle || name.isEmpty())
        return {};
    QString path = bundle->pathForResource(name, QStringLiteral("png"));
    if (path.isEmpty())
        path = bundle->pathForResource(name, QStringLiteral("svg"));
    return path;
}

QString ExtGroupConstData::appShortName()
{
    const auto bundle = platform::Bundle::mainBundle();
    const QVariant name = bundle ? bundle->objectForInfoDictionaryKey(QStringLiteral("CFBundleName")) : QVariant();
    // A missing bundle, a missing entry, a value that is not a string and an empty string all end
    // in the fixed fallback name.
    return name.typeId() == QMetaType::QString && !name.toString().isEmpty() ? name.toString() : QStringLiteral("Purgo");
}

} // namespace purgo::extensions
