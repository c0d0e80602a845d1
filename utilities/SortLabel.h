#pragma once

#include <QtCore/QString>

#include <optional>

namespace purgo {

/// The sort options of the default-applications screen, in menu order.
enum class DefaultApplicationsGroupSortOption { kind, ext, defaultApplication, applicationsCount };

/// The stored raw value of an option ("sortByKind", "sortByExtension", "sortByDefaultApp",
/// "sortByAppsCount"), and back (nothing for an unknown text).
[[nodiscard]] QString rawValue(DefaultApplicationsGroupSortOption option);
[[nodiscard]] std::optional<DefaultApplicationsGroupSortOption> defaultApplicationsGroupSortOption(const QString &rawValue);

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
