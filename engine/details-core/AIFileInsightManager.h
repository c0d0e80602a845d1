#pragma once

#include "engine/details-core/AIFileInsightRequest.h"
#include "engine/details-core/AIPromptInfo.h"

#include <QtCore/QHash>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// The one place that makes application summaries. Every summary made in a run is kept in
/// memory by lower-cased bundle identifier, so an application is summarised at most once; only
/// the request for the application asked about last is answered; before a request starts, its
/// prompt context (App Store and apps-info descriptions) is gathered in the background.
///
///     AIFileInsightManager::shared()->requestInsight(bundleId, path, name,
///         [](const std::optional<QString> &summary) { show(summary); });
///
/// Main thread only. The prompt context is gathered on the global queue and handed back to the
/// main thread before the request starts; results arrive on the main thread.
class AIFileInsightManager final : public std::enable_shared_from_this<AIFileInsightManager>
{
    struct Private
    {
    };

public:
    using Completion = std::function<void(const std::optional<QString> &)>;

    /// What the manager asks of the rest of the program. Empty members take the defaults.
    struct Environment
    {
        /// The prompt context for a lower-cased identifier; blocks, never fails. Default: an
        /// `AIPromptInfoLoader` made with the manager.
        std::function<PromptInfo(const QString &bundleIdentifier)> loadPromptInfo;
        /// Given to every request (the locale and the model). Default: the system's.
        AIFileInsightRequest::Environment requestEnvironment;
    };

    [[nodiscard]] static std::shared_ptr<AIFileInsightManager> make(Environment environment = {});
    AIFileInsightManager(Private, Environment environment);

    /// The process-wide manager, made on first use.
    [[nodiscard]] static std::shared_ptr<AIFileInsightManager> shared();
    /// Replaces it (tests); null makes a fresh one on next use.
    static void setShared(std::shared_ptr<AIFileInsightManager> manager);

    /// The completion gets the summary, or nothing when none could be made; at most once, at
    /// once for a cached summary, otherwise later on the main thread. A later call replaces it.
    void requestInsight(const QString &bundleIdentifier, const std::optional<QString> &path,
                        const std::optional<QString> &name, Completion completion);

    /// The cached summary of an identifier (any letter case).
    [[nodiscard]] std::optional<QString> cachedInsight(const QString &bundleIdentifier) const;
    /// The current request, or null.
    [[nodiscard]] const std::shared_ptr<AIFileInsightRequest> &currentRequest() const { return m_aiFileInsightRequest; }

private:
    void onResult(const std::shared_ptr<AIFileInsightRequest> &request, const QString &key,
                  const std::optional<QString> &summary);

    std::shared_ptr<AIFileInsightRequest> m_aiFileInsightRequest;
    QHash<QString, FileInsight> m_insightsCache;
    Environment m_environment;
};

} // namespace purgo
