#pragma once

#include <QtCore/QString>

#include <functional>
#include <memory>

namespace purgo {

/// Unloads a launchd job that the startup-programs switching may have loaded for a bundle
/// identifier (`disableSandboxedLoginItemWithBundleID:withCompletion:`). The login-item
/// registration waits for its completion before it registers or unregisters a companion and
/// ignores the result.
///
/// The extensions' startup switching installs the real one at start-up; until then `shared()`
/// completes at once with false. The completion may run on any thread.
class LaunchdJobUnloader
{
public:
    using Completion = std::function<void(bool success)>;

    virtual ~LaunchdJobUnloader() = default;

    virtual void disableSandboxedLoginItemWithBundleID(const QString &bundleId, Completion completion) = 0;

    /// The installed unloader, else one that completes at once.
    [[nodiscard]] static std::shared_ptr<LaunchdJobUnloader> shared();
    /// Installs `unloader` (null restores the default).
    static void setShared(std::shared_ptr<LaunchdJobUnloader> unloader);
};

} // namespace purgo
