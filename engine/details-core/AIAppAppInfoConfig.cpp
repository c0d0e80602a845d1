/*
 * Builds the configuration for one application item: a getter that forwards to the item and, while
 * the model is not ready, a description looked up beforehand.
 */
#include "engine/details-core/AIAppAppInfoConfig.h"

#include "engine/details-core/KBAppsInfoManager.h"

namespace purgo {

std::shared_ptr<const AIAppAppInfoConfig> AIAppAppInfoConfig::forItem(const AppsContainerPtr &item,
                                                                      const AISummarySystem &system)
{
    // With no item, both members stay empty.
    if (!item)
        return std::make_shared<const AIAppAppInfoConfig>();
    std::optional<QString> cached;
    if (!system.isModelReady()) {
        if (const std::shared_ptr<KBAppsInfoManager> appsInfo = system.appsInfoManager())
            cached = appsInfo->descriptionForBundleId(item->getBundleID());
    }
    // The lambda holds the item, so it stays alive as long as a copy of the getter does.
    Getter getter = [item](AppsContainer::DescriptionCompletion completion) {
        item->getAppAIDescriptionWithCompletion([completion](const std::optional<QString> &description) {
            if (completion)
                completion(description);
        });
    };
    return std::make_shared<const AIAppAppInfoConfig>(std::move(getter), std::move(cached));
}

} // namespace purgo
