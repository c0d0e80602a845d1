/*
 * Answers whether on-device summaries can be offered and connects them to the applications list.
 * Each question goes through the system's replaceable functions and falls back to the process-wide
 * defaults when one is empty.
 */
#include "engine/details-core/AISummarySystem.h"

#include "engine/details-core/AIFileInsightManager.h"
#include "engine/details-core/AIFileInsightRequest.h"
#include "engine/details-core/AISummaryInstall.h"
#include "engine/details-core/KBAppsInfoManager.h"
#include "foundation/base/MacOSVersion.h"
#include "platform/SystemLanguageModel.h"

namespace purgo {

namespace {

// A function that is set but returns null also falls back to the default model.
platform::SystemLanguageModelPtr modelOf(const AISummarySystem &system)
{
    if (system.model) {
        if (platform::SystemLanguageModelPtr model = system.model())
            return model;
    }
    return platform::SystemLanguageModel::defaultModel();
}

bool systemIsAtLeast16(const AISummarySystem &system)
{
    return system.isSystemAtLeast16 ? system.isSystemAtLeast16()
                                    : MacOSVersion::GetInstance().isMacOSHasVersion(QStringLiteral("16.0"), false, true);
}

} // namespace

bool AISummarySystem::isAtLeast16() const
{
    return systemIsAtLeast16(*this);
}

bool AISummarySystem::isModelAvailable() const
{
    return modelOf(*this)->isAvailable();
}

bool AISummarySystem::isModelReady() const
{
    // The version comes first, so on an older system the model is not asked at all.
    return systemIsAtLeast16(*this) && modelOf(*this)->isAvailable();
}

bool AISummarySystem::isAISummarySupported() const
{
    return systemIsAtLeast16(*this) && AIFileInsightRequest::isAppleIntelligenceSupported(modelOf(*this));
}

// The result can be null when a caller's own function returns null, hence the check in
// installAISummaries.
std::shared_ptr<KBAppsInfoManager> AISummarySystem::appsInfoManager() const
{
    return appsInfo ? appsInfo() : KBAppsInfoManager::shared();
}

// The first two callbacks hold their own copy of `system`, so they stay valid after this call
// returns. The third looks up the shared manager at each request, so `system` has no influence on
// it.
void installAISummaries(AppsListManager::Environment &environment, AISummarySystem system)
{
    environment.preloadKBAppsInfo = [system] {
        if (const std::shared_ptr<KBAppsInfoManager> manager = system.appsInfoManager())
            manager->preload();
    };
    environment.isAISummarySupported = [system] { return system.isAISummarySupported(); };
    environment.appAIDescription = [](const QString &bundleId, const QString &path, const QString &name,
                                      std::function<void(const std::optional<QString> &)> completion) {
        AIFileInsightManager::shared()->requestInsight(bundleId, path, name, std::move(completion));
    };
}

} // namespace purgo
