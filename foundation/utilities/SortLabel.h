#pragma once

#include <QtCore/QString>

#include <array>
#include <optional>

namespace purgo {

/// The sort options of the default-applications screen, in menu order.
enum class DefaultApplicationsGroupSortOption { kind = 0, ext = 1, defaultApplication = 2, applicationsCount = 3 };

/// The stored raw value of an option ("sortByKind", "sortByExtension", "sortByDefaultApp",
/// "sortByAppsCount"), and back (nothing for an unknown text).
[[nodiscard]] QString rawValue(DefaultApplicationsGroupSortOption option);
[[nodiscard]] std::optional<DefaultApplicationsGroupSortOption> defaultApplicationsGroupSortOption(const QString &rawValue);

/// The integer raw value of an option (0 kind, 1 ext, 2 defaultApplication, 3 applicationsCount),
/// and back (nothing for any other integer).
[[nodiscard]] int intRawValue(DefaultApplicationsGroupSortOption option);
[[nodiscard]] std::optional<DefaultApplicationsGroupSortOption> defaultApplicationsGroupSortOptionFromInt(qint64 rawValue);

/// Every option, in menu order.
[[nodiscard]] std::array<DefaultApplicationsGroupSortOption, 4> allDefaultApplicationsGroupSortOptions();

/// The sort menu of the default-applications screen.
class DefaultApplicationsSortMenu final
{
public:
    DefaultApplicationsSortMenu() = delete;

    /// The localised label of an option ("Sort by Kind"), or its short form ("Kind") for the
    /// column header (table "DefaultApplicationsLocalizable").
    [[nodiscard]] static QString columnTitle(DefaultApplicationsGroupSortOption option, bool shortForm);
};

} // namespace purgo
