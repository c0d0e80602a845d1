/*
 * Refreshes one application after its bundle changed: the cached dependency item leads to the
 * bundle, which reads its name and version again, and then the owning application is looked up and
 * updated.
 */
#include "engine/apps-list/BundleChangeRefresh.h"

#include "engine/apps-list/AppsListManager.h"
#include "engine/apps/protocols/AppsContainer.h"
#include "engine/leftovers-engine/AppDependenciesList.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/files/BundleDepFileItem.h"

namespace purgo {

void refreshApplicationAfterBundleChange(const QString &path, const BundleChangeRefreshSources &sources)
{
    const auto item = sources.cachedDependencyItem ? sources.cachedDependencyItem(path)
                                                   : AppDependencyItemGenerator::GetInstance()->getCachedItemByPath(path);
    if (!item)
        return;
    const auto bundle = std::dynamic_pointer_cast<BundleDepFileItem>(item->getDepFileItem());
    if (!bundle)
        return;
    // Comes before the lookup of the application, so a cached bundle is refreshed even when no
    // application is found for the path.
    bundle->refreshDisplayNameAndVersionNumber();

    AppsContainerPtr app;
    if (sources.appItemForPath) {
        app = sources.appItemForPath(path);
    } else if (const auto manager = AppsListManager::sharedManager()) {
        app = manager->findAppItemByAppPath(path);
    }
    if (!app)
        return;
    // Sizes are marked stale before the application is told of the change.
    if (const auto dependencies = app->getDependencies())
        dependencies->setNeedRecalculateSize();
    app->updateInfoBecausePathsChanged();
}

} // namespace purgo
