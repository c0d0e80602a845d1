#pragma once

#include "platform/Error.h"
#include "engine/updates-helper-protocol/UpdaterXPCProtocol.h"
#include "engine/updates-install/UpdateInstaller.h"

#include <QtCore/QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace purgo {

/// The client of the privileged helper: an `UpdateInstaller` that has the helper install an
/// application bundle or a package as root.
///
/// `install` returns at once; its work runs on a thread of its own: connect to the helper's
/// socket (only to a helper that root runs: its folder root-owned and writable by nobody else,
/// the server's peer credentials uid 0), answer the helper's challenge (`UpdaterXPCProtocol`),
/// ask its version ("3.5" within the timeout, else the
/// helper is installed again through `Blesser` and asked once more), send the install request
/// with the current user's name and home folder (for a bundle that came out of a signed archive
/// given with `setSignedArchive`: the archive itself, open, beside the request, with its
/// signatures, so that root checks and unpacks it), raise the progress from 0.1 by 0.05 per
/// interval up to 0.95 while the helper works, and call the completion once with the helper's
/// answer: success, or `CIFailedInstallHelper` carrying the helper's error (none when no
/// helper could be reached or the connection broke).
///
/// `stop` returns at once too: it connects anew and sends the helper `stop`; the helper then
/// ends its installer process and answers the stopped request (a failure as "stopped").
///
///     auto installer = std::make_shared<PrivilegedUpdateInstaller>();
///     installer->install(oldApp, package, receipt, [](bool ok, const auto &error) { ... }, {});
///
/// Thread-safe. The completion and the progress are called on the installer's thread.
class PrivilegedUpdateInstaller final : public UpdateInstaller
{
public:
    /// Installs (or replaces) the helper; nothing on success, else the error to report
    /// (a refused administrator prompt: domain "SMJobBless", code -1).
    using Blesser = std::function<std::optional<platform::Error>()>;

    struct Options
    {
        /// The helper's socket; empty: the one of this tree's helper
        /// (`UpdaterXPCProtocol::socketPathUnder` the system root).
        QString socketPath;
        /// Empty: `PrivilegedHelperInstaller::bless` with the running program's bundle.
        Blesser bless;
        /// How long the version answer may take.
        std::chrono::milliseconds versionTimeout{1000};
        /// One progress step (0.05) per interval.
        std::chrono::milliseconds progressInterval{1000};
        /// The user the request names; empty: the current user and home folder.
        QString username;
        QString homeDirectory;
    };

    /// The default socket, blessing and timing.
    PrivilegedUpdateInstaller();
    explicit PrivilegedUpdateInstaller(Options options);
    ~PrivilegedUpdateInstaller() override;

    void install(const QString &oldApplication, const QString &update, const std::optional<QString> &receipt,
                 Completion completion, Progress progress) override;
    void stop() override;
    [[nodiscard]] bool isPrivileged() const override { return true; }
    void setSignedArchive(const SignedArchive &archive) override;

    /// The request `install` sends for `update` in the place of `oldApplication`: for a bundle
    /// that came out of `archive`, the archive itself, open in the request's `archiveFile` (to go
    /// beside it), with its signatures.
    [[nodiscard]] static UpdaterXPCProtocol::Install installRequest(const QString &oldApplication, const QString &update,
                                                                    const std::optional<QString> &receipt,
                                                                    const std::optional<SignedArchive> &archive,
                                                                    const QString &username, const QString &homeDirectory);

    /// The version the helper answers, or why there is no usable helper at `socketPath`
    /// ("no helper" when none that root runs listens there). Blocks up to `timeout`.
    [[nodiscard]] static platform::Result<QString> helperVersion(const QString &socketPath,
                                                                 std::chrono::milliseconds timeout);

    struct State;

private:
    std::shared_ptr<State> m_state;
};

/// Installs the privileged helper from the running program's bundle, with administrator rights
/// (the root side of `platform::AdminRunner`), and only when the bundle is one that nobody but
/// root and the user can change. The root step is the bundle's own helper, started with
/// "--install" and the client's executable: the helper and "purgo-pkgtool" are copied to
/// "/Library/PrivilegedHelperTools" and the bundle's launchd property list to
/// "/Library/LaunchDaemons/com.quillory.PGUpdaterHelper.plist" under the system root (root-owned,
/// 0755 and 0644), the calling program is recorded beside the helper as its one client
/// (`AuthorizedClient::recordFor`), and the helper is started as root, detached.
class PrivilegedHelperInstaller final
{
public:
    PrivilegedHelperInstaller() = delete;

    /// The domain and code of a refused administrator prompt.
    static inline const QString blessDomain = QStringLiteral("SMJobBless");
    static constexpr int blessRefused = -1;

    /// Installs the helper of the bundle at `bundlePath` for the client `clientExecutable`;
    /// nothing on success.
    [[nodiscard]] static std::optional<platform::Error> bless(const QString &bundlePath, const QString &clientExecutable);
    /// `bless` for the running program.
    [[nodiscard]] static std::optional<platform::Error> blessRunningProgram();
};

} // namespace purgo
