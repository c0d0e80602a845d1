#pragma once

#include "platform/Error.h"
#include "platform/OwnedFd.h"
#include "platform/ProcessRunner.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <chrono>
#include <optional>

namespace purgo::platform {

/// The sandbox a program of root's runs in over a user's bytes (the unpacker, 7-Zip):
/// bubblewrap ("bwrap"), started by root's child only once it is the unpacking user (no groups,
/// no capabilities, no new privileges: `confineUnpacker`), never by root itself, so that every
/// file made inside is that user's outside too. Inside:
///
/// - every namespace of its own (`--unshare-all`): no network, its own processes (a pid
///   namespace that ends with the run, and the run with this process: `--die-with-parent`), its
///   own mounts; a read-only root of its own with the system's programs and libraries, fresh
///   "/proc", a read-only "/dev" of its own and a small "/tmp" of its own, and nothing else of
///   the machine's (no "/dev/shm", "/var/tmp" or home of the host's);
/// - one folder it may write, the run's, handed in open and taken as its working folder
///   (bwrap's own binds would look the folder up again by its path, which the unpacking user may
///   not walk: the run's folder lies in a folder of root's alone);
/// - a system-call filter (libseccomp) that refuses a set-user-ID, set-group-ID or sticky mode in
///   every call that sets or makes one (chmod, fchmod, fchmodat, fchmodat2, creat, open, openat,
///   mkdir, mkdirat, mknod, mknodat), refuses openat2 and io_uring whole, whose arguments it
///   cannot read, and refuses to set extended attributes (access lists among them) as a file
///   system without them does.
///
/// Where bwrap is missing or cannot start, nothing runs and the caller fails: there is no run
/// outside it.
class UnpackingSandbox final
{
public:
    UnpackingSandbox() = delete;

    /// bwrap in /usr/bin or /bin, a file only root can change; empty when there is none.
    [[nodiscard]] static QString program();
    /// For tests: the program to start instead (checked alike); empty goes back to the system's.
    static void setProgramForTesting(const QString &path);

    /// A run of `tool` with `arguments` inside the sandbox: the program and arguments to hand to
    /// `ProcessRunner::run` with `options`, which this sets (the descriptors it passes, after the
    /// caller's own, and its working folder). `folderFd` is the run's folder (or -1: none, the
    /// run starts in an empty "/"); `options.confinement` must name the unpacking user.
    struct Launch
    {
        QString program;
        QStringList arguments;
        /// The filter's bytes, passed to bwrap; held until the run is over.
        OwnedFd filter;
    };
    [[nodiscard]] static Result<Launch> prepare(const QString &tool, const QStringList &arguments, int folderFd, ProcessOptions &options);
    /// The error of a run that `prepare` made when the sandbox itself failed (no user
    /// namespaces, a mount refused: bwrap's own message and status), so that nothing ran in it;
    /// nothing when the program ran, whatever came of it.
    [[nodiscard]] static std::optional<Error> startFailure(const ProcessResult &ran);

    /// How long a run over inputs of `inputBytes` may take: ten seconds, and a second for each
    /// MiB, at most 20 minutes (no small input holds a run, nor whoever waits for it, for long).
    [[nodiscard]] static std::chrono::milliseconds timeLimitFor(qint64 inputBytes);

    /// For tests: folders shown inside at their own paths besides the system's, read-only and
    /// writable (a stand-in's own folder, a folder its probe writes to).
    static void setFoldersForTesting(const QStringList &readOnly, const QStringList &writable);
};

} // namespace purgo::platform
