#pragma once

#include "engine/files/ExtensionSkipItems.h"

#include <QtCore/QString>

#include <optional>

/// The numbering of the extension groups and of the orders of their items, with the constant
/// data of each group type.
namespace purgo::extensions {

// `ExtGroupType` stays the int alias of the skip rules, so that rule base, report and model
// share one numbering.
inline constexpr ExtGroupType ExtGroupStartupItems = 0;
inline constexpr ExtGroupType ExtGroupInternetPlugins = 1;
inline constexpr ExtGroupType ExtGroupWidgets = 2;
inline constexpr ExtGroupType ExtGroupScreenSavers = 3;
inline constexpr ExtGroupType ExtGroupBrowserPlugins = 4;
inline constexpr ExtGroupType ExtGroupPreferencePanes = 5;
inline constexpr ExtGroupType ExtGroupInstallations = 6;
inline constexpr ExtGroupType ExtGroupAllExtensions = 7;

/// The orders of a group's items.
using ExtGroupSortType = int;
inline constexpr ExtGroupSortType ExtSortSizeDescending = 0;
inline constexpr ExtGroupSortType ExtSortSizeAscending = 1;
inline constexpr ExtGroupSortType ExtSortState = 2;
inline constexpr ExtGroupSortType ExtSortNameAscending = 3;
inline constexpr ExtGroupSortType ExtSortNameDescending = 4;
inline constexpr ExtGroupSortType ExtSortSelectedFirst = 5;
inline constexpr ExtGroupSortType ExtSortKind = 6;
inline constexpr ExtGroupSortType ExtSortNewest = 7;

/// The kinds of startup programs.
enum class StartupItemsExtGroupItemKind { launchAgent = 0, systemDaemon = 1, userLoginItem = 2, applicationLoginItem = 3 };

/// Constant data of each group type.
class ExtGroupConstData final
{
public:
    ExtGroupConstData() = delete;

    /// The English log name ("Startup Programs", ..., "Extensions" for 7); nothing above 7.
    [[nodiscard]] static std::optional<QString> nameOfType(ExtGroupType type);
    /// The image name of the group's icon; nothing for 7 and above.
    [[nodiscard]] static std::optional<QString> iconNameForType(ExtGroupType type);
    /// The image name of the group's empty state; nothing for 7 and above.
    [[nodiscard]] static std::optional<QString> largeIconNameForType(ExtGroupType type);
    /// The user-defaults key of the group's sort type ("sort_startup_items", ...); nothing above 6.
    [[nodiscard]] static std::optional<QString> sortKeyForType(ExtGroupType type);
    /// 0 for installation files, 2 for startup programs, 6 for every other value.
    [[nodiscard]] static ExtGroupSortType defaultExtSortTypeFor(ExtGroupType type);
    /// The path of a named image of the application's resources (".png", else ".svg"); empty
    /// when the bundle has none.
    [[nodiscard]] static QString imagePath(const QString &name);
    /// The product's short name, which the groups' descriptions name.
    [[nodiscard]] static QString appShortName();
    /// The fixed order number by which the container orders the groups.
    [[nodiscard]] static int sortOrderID(ExtGroupType type);
};

} // namespace purgo::extensions
