/*
 * Collects bundle items by pointer identity, keeps one shared record per domain identifier, and
 * lists the items in sorted order. A bundle has to be added before a lookup can give the caller a
 * record to fill in.
 */
#include "engine/leftovers-engine/BundlesTreeManager.h"

#include "engine/files/BundleDepFileItem.h"

#include <algorithm>

namespace purgo {

void BundlesTreeManager::addBundle(const SeparatedBundleItemPtr &item)
{
    if (!item || !item->domainIdentifier())
        return;
    _bundlesWithGroups.insert(item);
    bundleInfoForBundleId.insert(item->domainIdentifier()->uniqueIdentifier(), std::make_shared<BundleTreeInfo>());
}

BundleTreeInfoPtr BundlesTreeManager::bundleInfo(const QString &uniqueIdentifier) const
{
    // A missing identifier yields a null pointer and adds no entry to the hash.
    return bundleInfoForBundleId.value(uniqueIdentifier);
}

std::vector<SeparatedBundleItemPtr> BundlesTreeManager::bundlesWithGroups() const
{
    std::vector<SeparatedBundleItemPtr> items(_bundlesWithGroups.cbegin(), _bundlesWithGroups.cend());
    // One order whatever the run: a group's members come in it.
    const auto keyOf = [](const SeparatedBundleItemPtr &item) {
        const auto bundle = item ? item->bundle() : nullptr;
        // A missing bundle counts as an empty path, which sorts first; the identifier breaks ties
        // between equal paths.
        return std::pair(bundle ? bundle->getPath() : QString(),
                         item && item->domainIdentifier() ? item->domainIdentifier()->uniqueIdentifier() : QString());
    };
    std::stable_sort(items.begin(), items.end(), [&keyOf](const SeparatedBundleItemPtr &a, const SeparatedBundleItemPtr &b) { return keyOf(a) < keyOf(b); });
    return items;
}

} // namespace purgo
