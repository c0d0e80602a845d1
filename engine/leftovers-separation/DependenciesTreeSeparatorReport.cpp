// What the support report reads of the last separation.

#include "engine/leftovers-separation/DependenciesTreeSeparator.h"

#include "engine/kb/domains/BundleFilePathPrefixTree.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/leftovers-engine/AppsGroupInfo.h"
#include "engine/leftovers-separation/SupportReport.h"

#include <algorithm>

namespace purgo {

namespace {

// Set iteration order is not relied on: sorting by path gives the same list for the same items.
// Null items are skipped, but two items with one path give two entries.
QStringList sortedPathsOf(const DependenciesTreeSeparator::DepItemSet &items)
{
    QStringList paths;
    paths.reserve(qsizetype(items.size()));
    for (const DepFileItemPtr &item : items) {
        if (item)
            paths.append(item->getPath());
    }
    paths.sort();
    return paths;
}

ReportGroupRecord reportRecordOfGroup(const AppsGroupInfo &group)
{
    ReportGroupRecord record;
    record.uniqueIdentifier = group.uniqueIdentifier();
    for (const SeparatedBundleItemPtr &separated : group.separatedBundles()) {
        if (separated && separated->bundle())
            record.bundles.append({separated->bundle()->getPath(), separated->bundle()->getBundleID()});
    }
    // The group keeps its members in no fixed order; two reports of one scan read the same.
    std::sort(record.bundles.begin(), record.bundles.end());
    record.groupFolder = group.groupPath();
    // These paths stay in the order the group returns them, unlike the bundles and extra
    // dependencies, which are sorted here.
    for (const auto &item : group.filesFromFolderCombining()) {
        if (item)
            record.folderCombiningPaths.append(item->getPath());
    }
    for (const DepFileItemPtr &item : group.extraDependencies()) {
        if (item)
            record.extraDependencies.append(item->getPath());
    }
    record.extraDependencies.sort();
    return record;
}

} // namespace

// Everything is copied into the inputs while the state is being read, and the texts are built only
// after the read returns. The read's result is dropped, so if the callback does not run, the texts
// come from default inputs.
SeparationReportTexts DependenciesTreeSeparator::reportTexts() const
{
    SeparationReportInputs inputs;
    (void)readSeparationState([&inputs](const SeparationState &state) {
        // Without a skip tree the path list stays empty, and sorting it does nothing.
        if (state.skipTree)
            inputs.skipTreePaths = state.skipTree->getAllPaths();
        inputs.skipTreePaths.sort();
        inputs.skipUniqueIdentifiers = state.skipUniqueIdentifiers;
        inputs.skipUniqueIdentifiers.sort();
        inputs.rootTree = state.rootTree;
        // Groups keep the order in which createAppGroups() recorded them, which is only those the
        // model found to have an application dependency.
        for (const auto &group : state.createdGroups) {
            if (group)
                inputs.groups.append(reportRecordOfGroup(*group));
        }
        inputs.systemPaths = sortedPathsOf(*state.systemItems);
        const auto &partly = state.partlyNotProcessedItems->sets();
        // Iterators are used because a range-based loop would yield the values without their keys.
        for (auto it = partly.cbegin(); it != partly.cend(); ++it)
            inputs.partlyNotSeparated.insert(it.key(), sortedPathsOf(DepItemSet(it->cbegin(), it->cend())));
        inputs.fullyNotSeparated = sortedPathsOf(*state.fullyNotProcessedItems);
    });
    return SeparationReportTexts::build(inputs);
}

} // namespace purgo
