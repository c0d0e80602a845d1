#pragma once

#include <QtCore/QString>

#include <cstdint>

namespace purgo {

/// The fixed table of dependency-group types and their names ("Executables" 0 … "Broken Alias"
/// 17), registered once on first use. The name of a group is its key in a dependency list.
///
/// Thread-safe.
class AppDependencyGroupName final
{
public:
    /// Group types of the table.
    enum Type : std::int32_t {
        Unknown = -1,
        Binaries = 0,
        PrefPanes = 1,
        KernelExtensions = 2,
        AppSupport = 3,
        Plugins = 4,
        Shared = 5,
        Library = 6,
        Growl = 7,
        Caches = 8,
        Containers = 9,
        Preferences = 10,
        Logs = 11,
        Cookies = 12,
        CrashReports = 13,
        LoginItems = 14,
        DockIcon = 15,
        DesktopAlias = 16,
        BrokenAlias = 17,
        /// Files the evidence splits between this entry and another product: shown in Expert
        /// Mode with the reason, never selected with the rest.
        Uncertain = 18,
    };
    static constexpr std::int32_t firstType = Binaries;
    static constexpr std::int32_t lastType = Uncertain;

    AppDependencyGroupName() = delete;

    /// Registers the table once (every look-up calls it).
    static void initDataIfNeeded();
    /// Adds or replaces one row of the table.
    static void registerGroupWithID(std::int32_t type, const QString &name);
    /// "Group not defined".
    [[nodiscard]] static QString GetUnknownGroupName();
    /// "Executables".
    [[nodiscard]] static QString GetBinariesGroupName();
    /// The registered name, or "Group not defined".
    [[nodiscard]] static QString GetNameByType(std::int32_t type);
    /// The registered type, or -1 for a null or unregistered name.
    [[nodiscard]] static std::int32_t GetTypeByName(const QString &name);
};

} // namespace purgo
