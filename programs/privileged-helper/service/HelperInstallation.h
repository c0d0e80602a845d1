#pragma once

#include "platform/Error.h"

#include <QtCore/QString>

namespace purgo {

/// The root step of installing the helper: run as root from the application's bundle (the
/// helper started with "--install"), it puts the helper in place and starts it.
///
/// The helper, "purgo-pkgtool" and "purgo-unpacker" (when built) and the launchd property list
/// are taken from the folder of the running helper and written, each as a new file renamed into
/// place, to "<root>/Library/PrivilegedHelperTools/<helper>" (0755), ".../purgo-pkgtool" and
/// ".../purgo-unpacker" (0755) and
/// "<root>/Library/LaunchDaemons/com.quillory.PGUpdaterHelper.plist" (0644), all root's. The
/// client is recorded beside the installed helper (`AuthorizedClient::recordFor`, 0644, root's).
class HelperInstallation final
{
public:
    HelperInstallation() = delete;

    /// Installs from `sourceFolder` under `root` for `clientExecutable`; the installed helper's
    /// path.
    [[nodiscard]] static platform::Result<QString> install(const QString &sourceFolder, const QString &clientExecutable,
                                                           const QString &root);
    /// Starts the installed helper as a daemon of its own session and waits up to five seconds
    /// for it to listen on `socketPath` anew.
    [[nodiscard]] static platform::Result<void> start(const QString &helper, const QString &root, const QString &socketPath);
};

} // namespace purgo
