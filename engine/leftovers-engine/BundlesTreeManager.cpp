#include "engine/leftovers-engine/BundlesTreeManager.h"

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
    return bundleInfoForBundleId.value(uniqueIdentifier);
}

std::vector<SeparatedBundleItemPtr> BundlesTreeManager::bundlesWithGroups() const
{
    return {_bundlesWithGroups.cbegin(), _bundlesWithGroups.cend()};
}

} // namespace purgo
