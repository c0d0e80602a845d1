#pragma once

#include "engine/details-core/AIPromptInfo.h"
#include "platform/UserDefaults.h"

#include <QtCore/QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace purgo {

class AppStoreApiRequestsLimit;

/// How the App Store source finds applications and reaches the lookup service. Empty members
/// take the defaults.
struct AppStorePromptInfoSourceOptions
{
    /// The bundle path of the application with an identifier: the first running one with a
    /// bundle, else the application registry's first. Default: the process table and LaunchServices.
    std::function<std::optional<QString>(const QString &bundleIdentifier)> locateApplication;
    /// Where the lookup service's base address is set: the standard user defaults.
    platform::UserDefaultsPtr defaults;
    /// The spacing of App Store lookups shared with the updates' lookups: one for the process.
    std::shared_ptr<AppStoreApiRequestsLimit> limit;
    std::chrono::milliseconds timeout{10000};
    qint64 maxBodyBytes = 4ll * 1024 * 1024;
    /// Tests only: plain http to 127.0.0.1.
    bool allowLoopbackHttp = false;
};

/// The application's App Store description, from the store's public lookup service, for an
/// application installed from the App Store (a receipt, or a wrapped iPhone or iPad
/// application). Others give an empty map without any network traffic. Blocks.
class AppStorePromptInfoSource final : public AIPromptInfoSource
{
public:
    explicit AppStorePromptInfoSource(AppStorePromptInfoSourceOptions options = {});

    [[nodiscard]] QString sourceTypeName() const override { return QStringLiteral("purgo::AppStorePromptInfoSource"); }
    [[nodiscard]] platform::Result<PromptInfo> promptInfo(const QString &bundleIdentifier) override;

    /// The lookup answer's first result's "description".
    [[nodiscard]] static platform::Result<QString> descriptionFromLookup(const QByteArray &body);

private:
    AppStorePromptInfoSourceOptions m_options;
};

/// Asks every source in order, one after the other, and merges their answers (a later source's
/// text replaces an earlier one's of the same kind). A source that fails contributes nothing and
/// writes one diagnostic line. Never fails; blocks; keeps no state between calls.
class AIPromptInfoLoader final
{
public:
    using Sources = std::vector<std::shared_ptr<AIPromptInfoSource>>;

    /// The App Store source, then the shared apps-info manager.
    AIPromptInfoLoader();
    explicit AIPromptInfoLoader(Sources sources, std::function<void(const QString &)> diagnostics = {});

    [[nodiscard]] PromptInfo loadPromptInfo(const QString &bundleIdentifier) const;
    [[nodiscard]] const Sources &sources() const { return m_sources; }

private:
    Sources m_sources;
    /// Default: a line on the standard output.
    std::function<void(const QString &)> m_diagnostics;
};

} // namespace purgo
