#include "engine/apps-list/AppsListSorter.h"

#include "engine/apps-model/BaseAppDisplayInfo.h"
#include "engine/apps/protocols/DependenciesContainerProtocol.h"
#include "engine/permissions-privacy/AppPermissionsInfo.h"

#include <QtCore/QCollator>

#include <algorithm>

namespace purgo {

namespace {

// Gives exactly -1, 0 or 1. "App 2" comes before "App 10", and "Mail" and "mail" compare as equal.
// Each thread builds its collator once, on its first call, and no collator is shared between
// threads.
int compareNames(const AppsContainerPtr &first, const AppsContainerPtr &second)
{
    // The locale's comparison of names as people sort them: digits by value, case ignored.
    thread_local const QCollator collator = [] {
        QCollator made;
        made.setNumericMode(true);
        made.setCaseSensitivity(Qt::CaseInsensitive);
        return made;
    }();
    const int order = collator.compare(first->displayName(), second->displayName());
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// An entry without a dependencies container counts as 0 bytes and so lands among the smallest.
std::uint64_t totalSizeOf(const AppsContainerPtr &entry)
{
    const auto container = entry->dependenciesContainer();
    return container ? std::uint64_t(container->getTotalSize()) : 0;
}

// Uses only the less-than operator, never a subtraction, which could wrap: for unsigned sizes 3
// and 5 this gives -1, while 3 - 5 would be a huge positive number.
template<typename T>
int threeWay(const T &first, const T &second)
{
    return first < second ? -1 : second < first ? 1 : 0;
}

std::int64_t securityStateOf(const AppsContainerPtr &entry)
{
    const auto info = entry->displayInfo();
    return info ? std::int64_t(info->securityState()) : 0;
}

// A missing permissions item or missing info counts as 0, the same as an application with no
// permissions.
std::int64_t permissionsAmountOf(const AppsContainerPtr &entry)
{
    const auto item = entry->permissionsItem();
    const auto info = item ? item->permissions() : nullptr;
    return info ? info->permissionsAmount() : 0;
}

} // namespace

// Always yields a list, because the conversion turns a value outside the table into nameAZ and
// every presort in the table has a comparison.
std::optional<QList<AppsContainerPtr>> AppsListSorter::sortApps(const QList<AppsContainerPtr> &apps, SORT_TYPE displaySortType) const
{
    return sortApps(apps, convertToAppsPresortFromSelectedSort(displaySortType));
}

std::optional<QList<AppsContainerPtr>> AppsListSorter::sortApps(const QList<AppsContainerPtr> &apps, AppsPresort presort) const
{
    // Looked up before the entries prepare, so a presort without a comparison leaves them
    // untouched.
    const Comparator comparator = comparatorForSort(presort);
    if (!comparator)
        return std::nullopt;
    for (const AppsContainerPtr &entry : apps)
        if (entry)
            entry->prepareForSortWithSorter(*this, std::int64_t(presort));
    QList<AppsContainerPtr> sorted = apps;
    // The comparisons call methods on both entries, so a null left in here would crash the sort.
    sorted.removeAll(nullptr);
    // Stable, so entries that compare as equal keep their incoming order: sizes 5, 3, 5 sorted
    // largest first give the first 5, the second 5, then 3.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const AppsContainerPtr &a, const AppsContainerPtr &b) { return comparator(a, b) < 0; });
    return sorted;
}

AppsPresort AppsListSorter::convertToAppsPresortFromSelectedSort(SORT_TYPE sort)
{
    // By display sort: 6 has no name and sorts by name; the newest-first sort puts the newest
    // first by its dividers and sorts by size within them.
    using P = AppsPresort;
    // The two numberings differ, so a cast cannot replace the table: display sort 0 is
    // sizeLargeToSmall, whose presort value is 2, while presort 0 is nameAZ. The order of the rows
    // is the display sort's number.
    static constexpr AppsPresort presorts[] = {P::sizeLargeToSmall, P::sizeSmallToLarge, P::nameAZ,      P::nameZA,
                                               P::dateNewToOld,     P::dateOldToNew,     P::nameAZ,      P::sizeLargeToSmall,
                                               P::verifiedFirst,    P::notVerifiedFirst, P::permissionsMostFirst,
                                               P::permissionsLeastFirst};
    if (sort < 0 || sort > 11)
        return AppsPresort::nameAZ;
    return presorts[sort];
}

AppsListSorter::Comparator AppsListSorter::comparatorForSort(AppsPresort presort)
{
    // The revert flag is relative to each comparison's own base order. Sizes start from smallest
    // first and dates from newest first, so sizeLargeToSmall and dateOldToNew both pass true.
    switch (presort) {
    case AppsPresort::nameAZ:
        return comparatorForSortAppsFromAtoZWithRevert(false);
    case AppsPresort::nameZA:
        return comparatorForSortAppsFromAtoZWithRevert(true);
    case AppsPresort::sizeLargeToSmall:
        return comparatorForSortAppsBySizeAscendingWithRevert(true);
    case AppsPresort::sizeSmallToLarge:
        return comparatorForSortAppsBySizeAscendingWithRevert(false);
    case AppsPresort::dateNewToOld:
        return comparatorForSortAppsFromNewToOldWithRevert(false);
    case AppsPresort::dateOldToNew:
        return comparatorForSortAppsFromNewToOldWithRevert(true);
    case AppsPresort::verifiedFirst:
        return comparatorForSortAppsByVerificationWithVerifiedFirst(true);
    case AppsPresort::notVerifiedFirst:
        return comparatorForSortAppsByVerificationWithVerifiedFirst(false);
    case AppsPresort::permissionsMostFirst:
        return comparatorForSortAppsByPermissionsWithMostFirst(true);
    case AppsPresort::permissionsLeastFirst:
        return comparatorForSortAppsByPermissionsWithMostFirst(false);
    default:
        return nullptr; // no such comparison
    }
}

AppsListSorter::Comparator AppsListSorter::comparatorForSortAppsFromAtoZWithRevert(bool revert)
{
    return [revert](const AppsContainerPtr &a, const AppsContainerPtr &b) {
        // Swapping the arguments keeps equal names at 0, so ties stay in incoming order in both
        // directions.
        return revert ? compareNames(b, a) : compareNames(a, b);
    };
}

AppsListSorter::Comparator AppsListSorter::comparatorForSortAppsBySizeAscendingWithRevert(bool revert)
{
    return [revert](const AppsContainerPtr &a, const AppsContainerPtr &b) {
        return revert ? threeWay(totalSizeOf(b), totalSizeOf(a)) : threeWay(totalSizeOf(a), totalSizeOf(b));
    };
}

AppsListSorter::Comparator AppsListSorter::comparatorForSortAppsFromNewToOldWithRevert(bool revert)
{
    return [revert](const AppsContainerPtr &a, const AppsContainerPtr &b) {
        // No date counts as the oldest.
        const QDateTime first = a->getLastAccessDate().value_or(QDateTime());
        const QDateTime second = b->getLastAccessDate().value_or(QDateTime());
        // INT64_MIN lies below any real timestamp, so undated entries come last with newest first
        // and first when reverted. For times 1000 and 2000, newest first compares 2000 with 1000
        // and gives 1, placing the second entry ahead.
        const auto key = [](const QDateTime &date) { return date.isValid() ? date.toMSecsSinceEpoch() : INT64_MIN; };
        return revert ? threeWay(key(first), key(second)) : threeWay(key(second), key(first));
    };
}

AppsListSorter::Comparator AppsListSorter::comparatorForSortAppsByVerificationWithVerifiedFirst(bool verifiedFirst)
{
    return [verifiedFirst](const AppsContainerPtr &a, const AppsContainerPtr &b) {
        const std::int64_t first = securityStateOf(a);
        const std::int64_t second = securityStateOf(b);
        if (first == second)
            return compareNames(a, b);
        // Equal states have already returned, so two answers are enough. States 1 and 3 give -1
        // with verifiedFirst and 1 without it.
        return (verifiedFirst ? first < second : first > second) ? -1 : 1;
    };
}

AppsListSorter::Comparator AppsListSorter::comparatorForSortAppsByPermissionsWithMostFirst(bool mostFirst)
{
    return [mostFirst](const AppsContainerPtr &a, const AppsContainerPtr &b) {
        const std::int64_t first = permissionsAmountOf(a);
        const std::int64_t second = permissionsAmountOf(b);
        if (first == second)
            return compareNames(a, b);
        // With counts 2 and 5, mostFirst gives 1 and puts the 5 ahead; otherwise the answer is -1
        // and the 2 stays ahead.
        return (mostFirst ? second > first : second < first) ? 1 : -1;
    };
}

} // namespace purgo
