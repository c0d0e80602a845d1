#pragma once

#include "engine/updates-core/AppStoreApiRequestsLimit.h"
#include "engine/updates-discovery/UpdateReader.h"

#include <functional>
#include <optional>
#include <variant>

namespace purgo {

/// Decides where an installed application announces its updates, paces App Store lookups, runs
/// the reader of that source with its fallbacks, and turns every outcome into one `Response`,
/// so that no application's failure stops a scan. Synchronous; one builder serves all the
/// scan's worker threads (its only shared state is the pacer, which locks itself).
///
///     AppUpdateReaderBuilder builder;
///     const auto response = builder.readUpdate(bundle);
///     if (const auto *found = std::get_if<AppUpdateReaderBuilder::Found>(&response)) ...
class AppUpdateReaderBuilder
{
public:
    struct Found
    {
        UpdaterItemPtr item;
    };
    struct NoUpdates
    {
    };
    using Response = std::variant<UpdaterReaderError, Found, NoUpdates>;

    /// What the builder asks of the rest of the system; the defaults are complete.
    struct Environment
    {
        /// The makers of the readers (default: the installed set, read at every use).
        std::function<UpdateReaderMakers()> makers;
        /// The Homebrew cask recorded for an application path (default: the shared manager).
        std::function<std::optional<QString>(const QString &appPath)> caskNameFor;
        /// Whether the running system is at least 12.0.0.
        std::function<bool()> isMonterey;
        /// Sleeps the calling thread for whole seconds.
        std::function<void(std::uint32_t seconds)> sleepSeconds;
        /// The App Store pacer's clock (default: the default clock).
        platform::ClockPtr clock;
    };

    AppUpdateReaderBuilder();
    explicit AppUpdateReaderBuilder(Environment environment);
    virtual ~AppUpdateReaderBuilder() = default;

    [[nodiscard]] virtual Response readUpdate(const platform::BundlePtr &bundle);
    [[nodiscard]] virtual Response makeReader(const platform::BundlePtr &bundle, int rawType);
    virtual void waitForAppStoreLimit(int rawType);
    /// The raw `UpdaterItemType` of the bundle's update source.
    [[nodiscard]] int detectSourceType(const platform::Bundle &bundle, bool withHomebrew) const;

private:
    [[nodiscard]] static Response asError(const platform::Error &error);

    Environment m_env;
    AppStoreApiRequestsLimit m_appStoreLimit;
};

} // namespace purgo
