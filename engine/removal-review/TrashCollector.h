#pragma once

#include "engine/apps/protocols/AppsContainer.h"

#include <memory>
#include <unordered_set>

namespace purgo {

class AppDependencyItem;
class ApplicationsListProtocol;
class RemoverDisplayInfo;
class ReviewRequest;

/// Fills a review model with what a request covers: one row per application, leftover group or
/// custom selection, the chosen extensions and updates, and the folders to remove once empty.
class TrashCollector final
{
public:
    TrashCollector() = delete;

    /// Nothing without a request. A request that ignores the selection brings its custom
    /// selections, extensions and updates; otherwise its `mode` names the lists taken.
    static void addReviewDisplayItemsToInfo(RemoverDisplayInfo &info, const ReviewRequest *request);
    /// Every dependency item chosen for removal in the list.
    static void addSelectedDependenciesItemsFrom(ApplicationsListProtocol &list,
                                                 std::unordered_set<std::shared_ptr<AppDependencyItem>> &set);
};

} // namespace purgo
