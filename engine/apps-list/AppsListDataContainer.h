#pragma once

#include "engine/apps/ItemsCollectorForRandomAccess.h"
#include "engine/apps/protocols/AppsContainer.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

namespace purgo {

class AppsListSorter;

/// The store behind one applications list: every entry of the list (single applications,
/// groups and the members of groups) by key, with look-ups, counts, random picks and the list of
/// root entries (those without a parent), which it keeps until its content changes.
///
///     container.setObject(entry, entry->domainIdentifier()->uniqueIdentifier());
///     const QList<AppsContainerPtr> roots = container.getAppsWithSorter(&sorter, 2);
///
/// Thread-safe: the main thread and the scanning threads call it. One lock guards the
/// dictionary and the caches; walks, group searches and root scans run on copies outside it, so
/// a walking callback may call back into the container.
class AppsListDataContainer final
{
public:
    /// How many random picks a picked entry is held back for.
    static constexpr std::int64_t randomHoldBackCount = 20;

    AppsListDataContainer() = default;
    AppsListDataContainer(const AppsListDataContainer &) = delete;
    AppsListDataContainer &operator=(const AppsListDataContainer &) = delete;

    [[nodiscard]] AppsContainerPtr objectForKey(const QString &key) const;
    /// Replaces or inserts the entry under the key.
    void setObject(const AppsContainerPtr &container, const QString &key);
    /// Removing an absent key is harmless.
    void removeObjectForKey(const QString &key);
    void removeAll();
    /// Entries of every kind, members of groups included.
    [[nodiscard]] std::int64_t count() const;
    /// Drops the root list and the sort cache (the owner calls it when a parent changes).
    void clearCache();
    void clearSortCache();

    /// A random entry, not one of the last 20 picked while others remain; null when empty.
    [[nodiscard]] AppsContainerPtr randomApp();
    [[nodiscard]] std::int64_t potentialRandomAppsCount() const { return randomCollector.count(); }

    /// The root entries computed afresh, in the order of their keys (neither sorted nor cached).
    [[nodiscard]] QList<AppsContainerPtr> getAllAppsWithSorter(const AppsListSorter *sorter, std::int32_t sortType) const;
    /// The cached root entries, in the order of their keys; the sorter and the sort type are not
    /// applied here (the list builder sorts).
    [[nodiscard]] QList<AppsContainerPtr> getAppsWithSorter(const AppsListSorter *sorter, std::int32_t sortType);

    /// Calls `action` with each entry as the container held them when the walk began, until it
    /// sets the stop flag.
    void iterateItemsWithAction(const std::function<void(const AppsContainerPtr &item, bool *stop)> &action) const;
    /// The entry of that identity; with `deep`, also a member that only a group knows.
    [[nodiscard]] AppsContainerPtr findAppWithIdentifier(const DomainIdentifierPtr &identifier, bool deep) const;

private:
    [[nodiscard]] QList<AppsContainerPtr> cachedRootItems();
    [[nodiscard]] static QList<AppsContainerPtr> rootsOf(const QMap<QString, AppsContainerPtr> &entries);
    void clearCacheLocked();

    mutable std::mutex lock; // Guards everything below.
    /// By key, so that every walk over the entries goes in one order whatever the run.
    QMap<QString, AppsContainerPtr> appsList;
    std::int32_t cachedSortType = -1;
    std::optional<QList<AppsContainerPtr>> sortedRootContainers;
    std::optional<QList<AppsContainerPtr>> _cachedRootItems;
    std::int64_t cachedAppsListCount = 0;
    std::uint64_t m_generation = 0; // counts content changes, so a root list of an older copy is not kept

    ItemsCollectorForRandomAccess<QString> randomCollector{randomHoldBackCount}; // Has its own lock.
};

} // namespace purgo
