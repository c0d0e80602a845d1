#pragma once

#include "engine/apps/protocols/AppsContainer.h"

#include <QtCore/QList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// The sort the user chose for a list (stored per kind of list).
using SORT_TYPE = std::int32_t;

/// The display sorts; 6 has no name and no menu entry.
namespace DisplaySort {
constexpr SORT_TYPE sizeLargeToSmall = 0;
constexpr SORT_TYPE sizeSmallToLarge = 1;
constexpr SORT_TYPE nameAZ = 2;
constexpr SORT_TYPE nameZA = 3;
constexpr SORT_TYPE dateNewToOld = 4;
constexpr SORT_TYPE dateOldToNew = 5;
constexpr SORT_TYPE newestFirst = 7;
constexpr SORT_TYPE verifiedFirst = 8;
constexpr SORT_TYPE notVerifiedFirst = 9;
constexpr SORT_TYPE permissionsMostFirst = 10;
constexpr SORT_TYPE permissionsLeastFirst = 11;
} // namespace DisplaySort

/// The comparisons behind the display sorts (0 to 9); any other value has no comparison.
enum class AppsPresort : std::int32_t {
    nameAZ = 0,
    nameZA = 1,
    sizeLargeToSmall = 2,
    sizeSmallToLarge = 3,
    dateNewToOld = 4,
    dateOldToNew = 5,
    verifiedFirst = 6,
    notVerifiedFirst = 7,
    permissionsMostFirst = 8,
    permissionsLeastFirst = 9,
};

/// Turns a chosen sort into a comparison of entries and sorts with it.
///
///     const auto sorted = list->sorter().sortApps(entries, DisplaySort::nameAZ);
///
/// Stateless; comparisons read the entries on the calling thread (the main thread).
class AppsListSorter final
{
public:
    /// A negative, zero or positive answer as the first entry orders before, with or after the second.
    using Comparator = std::function<int(const AppsContainerPtr &first, const AppsContainerPtr &second)>;

    /// `sortApps:displaySortType:`: none when the sort has no comparison.
    [[nodiscard]] std::optional<QList<AppsContainerPtr>> sortApps(const QList<AppsContainerPtr> &apps, SORT_TYPE displaySortType) const;
    /// `sortApps:usingSort:`: every entry prepares for the sort first (groups prepare their
    /// members); none when the presort has no comparison.
    [[nodiscard]] std::optional<QList<AppsContainerPtr>> sortApps(const QList<AppsContainerPtr> &apps, AppsPresort presort) const;

    /// Display sort → presort; values above 11 give 0.
    [[nodiscard]] static AppsPresort convertToAppsPresortFromSelectedSort(SORT_TYPE sort);
    /// Null for a presort outside 0 to 9.
    [[nodiscard]] static Comparator comparatorForSort(AppsPresort presort);

    /// Names by the locale's comparison; reverted: Z to A.
    [[nodiscard]] static Comparator comparatorForSortAppsFromAtoZWithRevert(bool revert);
    /// Total sizes as unsigned numbers; reverted: largest first.
    [[nodiscard]] static Comparator comparatorForSortAppsBySizeAscendingWithRevert(bool revert);
    /// Last-use dates, newest first; reverted: oldest first. An entry without a date is oldest.
    [[nodiscard]] static Comparator comparatorForSortAppsFromNewToOldWithRevert(bool revert);
    /// Security states (lower first when verified first); equal states by name A to Z.
    [[nodiscard]] static Comparator comparatorForSortAppsByVerificationWithVerifiedFirst(bool verifiedFirst);
    /// Privacy-permission counts (more first when most first); equal counts by name A to Z.
    [[nodiscard]] static Comparator comparatorForSortAppsByPermissionsWithMostFirst(bool mostFirst);
};

} // namespace purgo
