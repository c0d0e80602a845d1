/*
 * Walks the dependency groups of each leftover, gathers the distinct items that report themselves
 * shared, then asks each one to drop its surplus leftovers. Gathering and changing are separate
 * passes, because the second alters the groups that the first reads.
 */
#include "engine/leftovers-separation/DuplicateRemainsFilter.h"

#include "engine/apps-list/AppsListManager.h"
#include "engine/leftovers-engine/AppDependenciesList.h"
#include "engine/leftovers-engine/AppDependencyGroup.h"
#include "engine/leftovers-engine/AppDependencyItem.h"

#include <QtCore/QList>
#include <QtCore/QSet>

#include <vector>

namespace purgo {

void DuplicateRemainsFilter::removeDuplicates()
{
    removeDuplicates(AppsListManager::sharedManager()->getLeftovers());
}

void DuplicateRemainsFilter::removeDuplicates(const AppsListPtr &leftovers)
{
    if (!leftovers)
        return;
    // Items by identity, in the order first met, so that a run is repeatable.
    QSet<const AppDependencyItem *> seen;
    // The set has no order of its own, so it only answers whether an item was met, while this
    // vector carries the order. An item found under leftovers A and B is stored at A and skipped
    // at B, so it is called once.
    std::vector<AppDependencyItemPtr> shared;
    const QList<AppsContainerPtr> items = leftovers->getAppsWithSort(-1);
    for (const AppsContainerPtr &leftover : items) {
        const std::shared_ptr<AppDependenciesList> dependencies = leftover ? leftover->getDependencies() : nullptr;
        if (!dependencies)
            continue;
        for (const QString &name : dependencies->getFastNamesOfGroups()) {
            const AppDependencyGroupPtr group = dependencies->getGroupWithName(name);
            if (!group)
                continue;
            const std::int64_t count = group->getCountOfItems();
            for (std::int64_t index = 0; index < count; ++index) {
                const AppDependencyItemPtr item = group->getItemWithIndex(index);
                if (item && item->isShared() && !seen.contains(item.get())) {
                    seen.insert(item.get());
                    shared.push_back(item);
                }
            }
        }
    }
    // Must wait until the walk is over: an item leaving a group in mid-loop could make the count
    // read beforehand too large.
    for (const AppDependencyItemPtr &item : shared)
        item->removeLeftoverDuplicates();
}

} // namespace purgo
