#pragma once

#include <functional>
#include <memory>

namespace purgo::platform {
class SystemLanguageModel;
using SystemLanguageModelPtr = std::shared_ptr<SystemLanguageModel>;
} // namespace purgo::platform

namespace purgo {

class KBAppsInfoManager;

/// What decides whether on-device summaries can be offered, and where they come from. Empty
/// members take the defaults; tests set their own.
struct AISummarySystem
{
    /// The system reports version 16.0 or later. Default: `MacOSVersion` of the system root.
    std::function<bool()> isSystemAtLeast16;
    /// Default: `platform::SystemLanguageModel::defaultModel()`.
    std::function<platform::SystemLanguageModelPtr()> model;
    /// Default: `KBAppsInfoManager::shared()`.
    std::function<std::shared_ptr<KBAppsInfoManager>()> appsInfo;

    [[nodiscard]] bool isAtLeast16() const;
    /// The model reports available (whatever the version).
    [[nodiscard]] bool isModelAvailable() const;
    /// Version 16.0 or later and the model is available.
    [[nodiscard]] bool isModelReady() const;
    /// Version 16.0 or later and the model is available or could be switched on.
    [[nodiscard]] bool isAISummarySupported() const;
    [[nodiscard]] std::shared_ptr<KBAppsInfoManager> appsInfoManager() const;
};

} // namespace purgo
