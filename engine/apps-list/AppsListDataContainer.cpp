/*
 * Stores list entries by key and derives from them the list of root entries, which is kept until
 * the content changes. Each change to the map raises m_generation and drops the caches in the same
 * locked section, then updates the random collector, which has its own lock. Asking entries for
 * their parents, searching groups and running callbacks happen on a copy of the map, taken under
 * the lock and walked after it is released.
 */
#include "engine/apps-list/AppsListDataContainer.h"

#include "engine/apps/protocols/AppsGroupContainer.h"
#include "foundation/base/Locks.h"

namespace purgo {

AppsContainerPtr AppsListDataContainer::objectForKey(const QString &key) const
{
    return performLocked(lock, [&] { return appsList.value(key); });
}

void AppsListDataContainer::setObject(const AppsContainerPtr &container, const QString &key)
{
    removeObjectForKey(key);
    {
        std::lock_guard guard(lock);
        appsList.insert(key, container);
        // removeObjectForKey() has already raised the count once, so one call takes it from, say,
        // 4 to 6. cachedRootItems() only tests whether it differs.
        ++m_generation;
        clearCacheLocked();
    }
    randomCollector.insert(key);
}

void AppsListDataContainer::removeObjectForKey(const QString &key)
{
    {
        std::lock_guard guard(lock);
        appsList.remove(key);
        ++m_generation;
        clearCacheLocked();
    }
    randomCollector.remove(key);
}

void AppsListDataContainer::removeAll()
{
    {
        std::lock_guard guard(lock);
        appsList.clear();
        ++m_generation;
        clearCacheLocked();
    }
    randomCollector.removeAll();
}

std::int64_t AppsListDataContainer::count() const
{
    return performLocked(lock, [&] { return std::int64_t(appsList.size()); });
}

void AppsListDataContainer::clearCache()
{
    std::lock_guard guard(lock);
    clearCacheLocked();
}

// The caller must already hold the lock. The mutex is not recursive, so a locked section has to
// call this and not clearCache().
void AppsListDataContainer::clearCacheLocked()
{
    _cachedRootItems.reset();
    cachedSortType = -1;
    sortedRootContainers.reset();
}

void AppsListDataContainer::clearSortCache()
{
    std::lock_guard guard(lock);
    cachedSortType = -1;
    sortedRootContainers.reset();
}

AppsContainerPtr AppsListDataContainer::randomApp()
{
    // The pick and the look-up lock separately, so a key removed in between gives null, as an
    // empty collector does.
    const std::optional<QString> key = randomCollector.randomItem();
    return key ? objectForKey(*key) : nullptr;
}

QList<AppsContainerPtr> AppsListDataContainer::rootsOf(const QMap<QString, AppsContainerPtr> &entries)
{
    QList<AppsContainerPtr> roots;
    for (const AppsContainerPtr &entry : entries)
        if (entry && !entry->parent())
            roots.append(entry);
    return roots;
}

QList<AppsContainerPtr> AppsListDataContainer::getAllAppsWithSorter(const AppsListSorter *, std::int32_t) const
{
    // QMap is implicitly shared, so this copy is cheap until one side changes.
    const QMap<QString, AppsContainerPtr> copy = performLocked(lock, [&] { return appsList; });
    return rootsOf(copy);
}

QList<AppsContainerPtr> AppsListDataContainer::cachedRootItems()
{
    QMap<QString, AppsContainerPtr> copy;
    std::uint64_t generation = 0;
    {
        std::lock_guard guard(lock);
        if (_cachedRootItems)
            return *_cachedRootItems;
        copy = appsList;
        generation = m_generation;
    }
    // The parents are asked outside the lock.
    QList<AppsContainerPtr> roots = rootsOf(copy);
    std::lock_guard guard(lock);
    // Roots scanned at generation 7 are not kept if the count has since become 9; the caller still
    // gets them, as the state of its own copy.
    if (generation == m_generation) {
        _cachedRootItems = roots;
        cachedAppsListCount = copy.size();
    }
    return roots;
}

QList<AppsContainerPtr> AppsListDataContainer::getAppsWithSorter(const AppsListSorter *, std::int32_t)
{
    const QList<AppsContainerPtr> roots = cachedRootItems();
    {
        std::lock_guard guard(lock);
        // A missing cache or another entry count means a change since the call above. The retry
        // happens once, so constant changes cannot hold the caller here.
        if (_cachedRootItems && appsList.size() == cachedAppsListCount)
            return roots;
        // The content changed meanwhile: start over from what it holds now.
        clearCacheLocked();
    }
    return cachedRootItems();
}

void AppsListDataContainer::iterateItemsWithAction(const std::function<void(const AppsContainerPtr &, bool *)> &action) const
{
    const QMap<QString, AppsContainerPtr> copy = performLocked(lock, [&] { return appsList; });
    bool stop = false;
    for (const AppsContainerPtr &entry : copy) {
        action(entry, &stop);
        if (stop)
            return;
    }
}

AppsContainerPtr AppsListDataContainer::findAppWithIdentifier(const DomainIdentifierPtr &identifier, bool deep) const
{
    if (!identifier)
        return nullptr;
    if (AppsContainerPtr found = objectForKey(identifier->uniqueIdentifier()))
        return found;
    if (!deep)
        return nullptr;
    const QMap<QString, AppsContainerPtr> copy = performLocked(lock, [&] { return appsList; });
    for (const AppsContainerPtr &entry : copy)
        if (const auto group = asGroupContainer(entry))
            if (AppsContainerPtr child = group->getChildWithDomainIdentifier(identifier))
                return child;
    return nullptr;
}

} // namespace purgo
