#pragma once

#include "platform/Error.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <sys/types.h>

QT_BEGIN_NAMESPACE
class QObject;
QT_END_NAMESPACE

namespace purgo::platform {

/// A flag another thread sets to stop a running process. Shared so that the runner and the
/// canceller both keep it alive: `auto cancel = std::make_shared<std::atomic_bool>(false);`.
using ProcessCancelFlag = std::shared_ptr<std::atomic_bool>;

/// How to run a process. Every field has a safe default: inherited environment, the current
/// folder, empty standard input, no time limit, 64 MiB of each output kept.
struct ProcessOptions
{
    /// Variables for the child. With `replaceEnvironment` false they are added to (and override)
    /// the inherited environment; with true they are the child's whole environment.
    QProcessEnvironment environment;
    bool replaceEnvironment = false;

    /// The child's working folder; empty keeps ours.
    QString workingDirectory;

    /// Bytes written to the child's standard input, which is then closed.
    QByteArray standardInput;

    /// Whole-run time limit; zero means none. On expiry the child's whole process group gets
    /// SIGTERM, then SIGKILL after `killGrace`.
    std::chrono::milliseconds timeout{0};
    std::chrono::milliseconds killGrace{2000};

    /// Bytes kept of each of standard output and standard error; the rest is read and dropped
    /// (the child never blocks on a full pipe) and `outputTruncated` is set. Negative: no cap.
    qint64 maxOutputBytes = 64ll * 1024 * 1024;

    /// When set to true by another thread the process group is stopped as on a time-out.
    ProcessCancelFlag cancel;

    /// When set, standard error goes into the pipe of standard output (the result's
    /// `standardError` stays empty), and every piece read from that pipe is handed to this
    /// callback as it arrives, on the thread that runs the process. A piece is whatever one read
    /// returned: several lines or part of one. The pieces are kept in `standardOutput` as well.
    std::function<void(const QByteArray &chunk)> onOutputChunk;

    /// The child's working folder as an open folder of ours (it need not be reachable by path
    /// for the child); beats `workingDirectory`. Stays open here.
    int workingDirectoryFd = -1;
    /// Descriptors the child gets as 3, 4, ... in this order (they stay open here).
    QList<int> passedDescriptors;

    /// What the child may do, set before the program runs; unset fields change nothing.
    struct Confinement
    {
        /// The user and group the child runs as, with no supplementary groups and no
        /// capabilities (none left in its bounding set either). Only root can switch; a child
        /// that cannot does not run.
        std::optional<uid_t> uid;
        gid_t gid = 0;
        /// The largest file the child may write (RLIMIT_FSIZE): a write past it fails and the
        /// child gets SIGXFSZ.
        std::optional<qint64> maxFileBytes;
        /// The descriptors it may hold at once (RLIMIT_NOFILE).
        std::optional<int> maxDescriptors;
        /// No new privileges for it or what it starts (PR_SET_NO_NEW_PRIVS), and no core files.
        bool noNewPrivileges = false;
    };
    Confinement confinement;

    /// Called on the thread that runs the process about every `watchInterval` while the child
    /// runs; when it returns false the child's whole process group is killed at once (SIGKILL)
    /// and `ProcessResult::stoppedByWatch` is set.
    std::function<bool()> watch;
    std::chrono::milliseconds watchInterval{20};
};

/// What became of a process.
struct ProcessResult
{
    enum class ExitStatus { NormalExit, CrashExit };

    /// The exit code on a normal exit; -1 otherwise.
    int exitCode = -1;
    ExitStatus exitStatus = ExitStatus::CrashExit;
    /// The signal that ended the process on a crash exit, else 0.
    int signal = 0;
    bool timedOut = false;
    bool cancelled = false;
    /// `ProcessOptions::watch` said stop.
    bool stoppedByWatch = false;
    bool outputTruncated = false;
    QByteArray standardOutput;
    QByteArray standardError;
    /// Set when the process could not be started (missing program, bad folder, no permission).
    std::optional<Error> error;

    /// Started, exited normally with code 0, not stopped by us.
    [[nodiscard]] bool succeeded() const
    {
        return !error && !timedOut && !cancelled && !stoppedByWatch
               && exitStatus == ExitStatus::NormalExit && exitCode == 0;
    }
};

/// Runs a program with an argument vector, never through a shell.
///
/// `run()` blocks the calling thread (any thread; no event loop needed) until the child has
/// exited or was stopped. The child leads its own process group, so a time-out or a cancel stops
/// everything it started too. A normal exit leaves the child's background descendants alone.
///
///     ProcessOptions options;
///     options.timeout = std::chrono::seconds(10);
///     const ProcessResult r = ProcessRunner::run("/usr/bin/zsh", {"-c", script, "--", name}, options);
///     if (!r.succeeded()) ...
class ProcessRunner final
{
public:
    ProcessRunner() = delete;

    /// Runs `program` (a path containing a slash; a relative one is taken against our current
    /// folder) with `arguments` passed byte-for-byte. A bare name is refused with NotFound: look
    /// it up with `findExecutable` first.
    [[nodiscard]] static ProcessResult run(const QString &program, const QStringList &arguments,
                                           const ProcessOptions &options = {});

    /// Runs the process on a thread of its own and calls `done` with the result on the thread
    /// of `context` (through its event loop). Nothing is called when `context` is destroyed
    /// first. With a null `context`, `done` runs on the main thread (on the worker thread when
    /// there is no application object).
    static void runAsync(const QString &program, const QStringList &arguments,
                         const ProcessOptions &options, QObject *context,
                         std::function<void(const ProcessResult &)> done);

    /// The absolute path of the executable `name` found in `searchPaths`, or in PATH when
    /// `searchPaths` is empty; empty when not found. A name with a slash is returned when it
    /// is an executable file.
    [[nodiscard]] static QString findExecutable(const QString &name,
                                                const QStringList &searchPaths = {});
};

} // namespace purgo::platform
