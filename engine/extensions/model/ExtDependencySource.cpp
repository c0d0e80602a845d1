/*
 * Maps an extension item to files in two ways. An item whose path is unknown to the dependency
 * cache gets the files of its domain's tree node; a cached one is traced to its owning
 * application, whose dependency groups are read out. The result separates no answer (nullopt) from
 * an answer without files (an empty vector), and the call can also change the leftovers list.
 */
#include "engine/extensions/model/ExtDependencySource.h"

#include "engine/apps-list/AppsList.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/apps/protocols/AppsContainer.h"
#include "engine/extensions/model/ExtItem.h"
#include "engine/kb/domains/DomainIdentifier.h"
#include "engine/leftovers-engine/AppDependenciesList.h"
#include "engine/leftovers-engine/AppDependencyGroup.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/leftovers-engine/BundleTreeNode.h"
#include "engine/leftovers-separation/DependenciesTreeSeparator.h"

#include <algorithm>
#include <unordered_set>

namespace purgo::extensions {

std::optional<std::vector<DepFileItemPtr>> separatedDependencyFiles(const GenericExtItem &item)
{
    const auto separator = DependenciesTreeSeparator::GetInstance();
    if (!separator || !separator->isCanBeUsed())
        return std::nullopt;
    std::vector<DepFileItemPtr> files;
    const auto bundleID = item.bundleID();
    const auto path = item.pathToDelete();
    if (!bundleID || !path)
        return files;

    const auto cached = AppDependencyItemGenerator::GetInstance()->getCachedItemByPath(*path);
    if (!cached) {
        // Not part of any application's files: the files of the extension's own domain.
        const auto node = separator->getTreeForDomainIdentifier(DomainBundleIdentifier::make(*bundleID));
        if (!node)
            return files;
        BundleTreeNode::DepItemSet set;
        node->addDependenciesToSet(set, false);
        node->addReportMark(QStringLiteral("extention"), false);
        files.assign(set.begin(), set.end());
        // Ordered by path so that the result does not depend on the set's iteration order.
        std::sort(files.begin(), files.end(), [](const auto &a, const auto &b) { return a->getPath() < b->getPath(); });
        return files;
    }

    std::unordered_set<std::shared_ptr<AppsContainer>> apps;
    cached->addAppItemsToSet(apps);
    // A file shared by two applications gives a set of size 2 and an empty result, since it has no
    // single owner.
    if (apps.size() != 1)
        return files;
    const AppsContainerPtr app = *apps.begin();
    const auto manager = AppsListManager::sharedManager();
    if (!manager || !app)
        return files;
    // An application counts only when the cached item is its main bundle; one of a listed
    // application's other files yields an empty list unless the application is a visible leftover.
    const bool listedAsApplication = manager->isVisibleApp(app) && app->getMainBundleDependencyItem() == cached;
    const bool leftover = manager->isVisibleLeftover(app);
    if (!listedAsApplication && !leftover)
        return files;
    if (const auto dependencies = app->getDependencies()) {
        for (const QString &name : dependencies->getFastNamesOfGroups()) {
            const auto group = dependencies->getGroupWithName(name);
            if (!group)
                continue;
            for (std::int64_t index = 0; index < group->getCountOfItems(); ++index)
                if (const auto dependency = group->getItemWithIndex(index))
                    files.push_back(dependency->getDepFileItem());
        }
    }
    // Runs after the files are collected above, so the entry leaves its list only once its
    // dependencies have been read.
    if (leftover)
        if (const auto list = app->getList())
            list->removeFromModelAppItem(app);
    return files;
}

} // namespace purgo::extensions
