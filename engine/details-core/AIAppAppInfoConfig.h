#pragma once

#include "engine/details-core/AISummarySystem.h"
#include "engine/apps/protocols/AppsContainer.h"

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// What the details view of an application needs for its summary: a getter that asks the item
/// for it (ending in the summary manager), and the apps-info description to show at once while
/// no on-device model is ready. Immutable; the view compares configurations by identity.
///
///     const auto config = AIAppAppInfoConfig::forItem(item);
///     if (config->cachedDescription()) show(*config->cachedDescription());
///     else if (config->getAppAIDescription()) config->getAppAIDescription()(showSummary);
class AIAppAppInfoConfig final
{
public:
    using Getter = std::function<void(AppsContainer::DescriptionCompletion completion)>;

    explicit AIAppAppInfoConfig(Getter getAppAIDescription = {}, std::optional<QString> cachedDescription = {})
        : m_getAppAIDescription(std::move(getAppAIDescription))
        , m_cachedDescription(std::move(cachedDescription))
    {
    }

    /// For an application item (held by the getter). The description is looked up without
    /// waiting: none before the apps-info table is loaded, and none while the model is ready.
    [[nodiscard]] static std::shared_ptr<const AIAppAppInfoConfig> forItem(const AppsContainerPtr &item,
                                                                           const AISummarySystem &system = {});

    [[nodiscard]] const Getter &getAppAIDescription() const { return m_getAppAIDescription; }
    [[nodiscard]] const std::optional<QString> &cachedDescription() const { return m_cachedDescription; }

private:
    const Getter m_getAppAIDescription;
    const std::optional<QString> m_cachedDescription;
};

} // namespace purgo
