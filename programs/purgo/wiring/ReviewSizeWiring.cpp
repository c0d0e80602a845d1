/*
 * Installs the two functions with which review rows ask for their sizes with high priority. Both
 * unwrap the display item to the engine's own object and pass that to the calculation chosen at
 * the time of the request.
 */
#include "programs/purgo/wiring/ReviewSizeWiring.h"

#include "engine/apps-list/AppsListManager.h"
#include "engine/leftovers-engine/SizeCalculation.h"
#include "engine/removal-engine/DependencyDisplaySource.h"
#include "engine/removal-engine/ReviewDisplayItems.h"

namespace purgo {

namespace {

std::shared_ptr<SizeCalculation> reviewSizeCalculation()
{
    const std::shared_ptr<AppsListManager> manager = AppsListManager::sharedManager();
    return manager && manager->sizeCalculation() ? manager->sizeCalculation() : SizeCalculation::GetInstance();
}

} // namespace

void wireReviewSizeRequests()
{
    // One function already present is enough to leave both alone, so a set installed earlier is
    // never mixed with this one, and a second call changes nothing.
    const RemoveDisplaySizeRequests installed = RemoveDisplaySizeRequests::installed();
    if (installed.calculateWithHighPrioritySizeOfAppItem || installed.calculateWithHighPrioritySizeOfAppDependencyItem)
        return;
    RemoveDisplaySizeRequests requests;
    requests.calculateWithHighPrioritySizeOfAppItem = [](const AppsContainerInterfacePtr &item) {
        // Items that are not backed by this display source have no engine object to measure, so
        // their request is ignored.
        if (const auto source = std::dynamic_pointer_cast<AppsContainerDisplaySource>(item))
            reviewSizeCalculation()->calculateWithHighPrioritySizeOfAppItem(source->appsContainer());
    };
    requests.calculateWithHighPrioritySizeOfAppDependencyItem = [](const AppDependencyItemInterfacePtr &item) {
        if (const auto source = std::dynamic_pointer_cast<AppDependencyDisplaySource>(item))
            reviewSizeCalculation()->calculateWithHighPrioritySizeOfAppDependencyItem(source->dependencyItem());
    };
    RemoveDisplaySizeRequests::install(std::move(requests));
}

} // namespace purgo
