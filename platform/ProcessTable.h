#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace purgo::platform {

/// One entry of the kernel's process table.
struct ProcessInfo
{
    qint32 pid = 0;
    /// The short command name ("comm").
    QString name;
    /// The executable's path; empty when it cannot be read (another user's process).
    QString executablePath;
    /// For a program inside an application bundle ("<X>.app/Contents/MacOS/…") the bundle's name
    /// without ".app", else `name`: what the workspace would show as the application's name.
    QString applicationName;
    /// The real user id of the process; -1 when it cannot be read.
    qint64 userId = -1;
    /// When the process started, in clock ticks after boot ("starttime" of /proc/<pid>/stat);
    /// nothing when it cannot be read. The kernel hands a freed id to a later process, so an
    /// id with an equal start time names the same process.
    std::optional<quint64> startTime;

    /// True when both name one process: equal ids and known, equal start times.
    [[nodiscard]] bool isSameProcess(const ProcessInfo &other) const
    {
        return pid == other.pid && startTime && other.startTime && *startTime == *other.startTime;
    }
};

/// A running application as the workspace lists it: a process of this user whose executable
/// lies in the "Contents/MacOS" folder of a bundle.
struct RunningApplicationInfo
{
    ProcessInfo process;
    /// The bundle folder, physical.
    QString bundlePath;
    /// The bundle's "CFBundleIdentifier"; empty when it names none.
    QString bundleIdentifier;
};

/// The process table, read from /proc (the sysctl KERN_PROC_ALL query of macOS).
///
/// Thread-safe; every call reads the table anew. Processes that have ended but were not yet
/// reaped by their parent are still listed, as the kernel lists them.
class ProcessTable final
{
public:
    ProcessTable() = delete;

    /// Every process id, in ascending order; nothing when the table cannot be read.
    [[nodiscard]] static std::optional<QList<qint32>> processIds();
    /// Every process with its names; nothing when the table cannot be read.
    [[nodiscard]] static std::optional<QList<ProcessInfo>> processList();
    /// One process as the table shows it now; nothing when it is gone. Compare with an earlier
    /// entry through `isSameProcess` before acting on an id read earlier.
    [[nodiscard]] static std::optional<ProcessInfo> processInfo(qint32 pid);
    /// True when the table lists `pid`.
    [[nodiscard]] static bool contains(qint32 pid);
    /// The system root the process works on: its PURGO_ROOT (resolved against its working
    /// folder when relative), "/" when it sets none; nothing when its environment cannot be read
    /// (another user's process, or one that has gone).
    [[nodiscard]] static std::optional<QString> systemRootOf(qint32 pid);

    /// The running applications of the user this program runs as and of this system, in
    /// ascending id order (the workspace's `runningApplications`): a process counts when it
    /// works on this system root (its PURGO_ROOT names it), or names no other root and runs from
    /// a bundle under it. Another tree's programs are that tree's own, also when their bundle
    /// lies under this root. Nothing is listed when the table cannot be read.
    [[nodiscard]] static QList<RunningApplicationInfo> runningApplications();

    /// This program's system root (`SystemRoot::root()`, which comes from its PURGO_ROOT and
    /// which the programs it starts inherit), canonical: the root `runningApplications` lists
    /// the programs of.
    [[nodiscard]] static QString thisSystemRoot();
    /// The root the programs this one starts inherit: its PURGO_ROOT ("/" when unset), canonical.
    /// The same as `thisSystemRoot` in the programs; a tool or a test may set its root apart.
    [[nodiscard]] static QString inheritedSystemRoot();
    /// True when the process works on this program's system root (either of the two above); a
    /// process whose environment cannot be read works on none we may act for.
    [[nodiscard]] static bool worksOnThisSystemRoot(qint32 pid);

    /// Tests only: read "<folder>/<pid>/…" instead of /proc; empty restores /proc.
    static void setProcFolderForTesting(const QString &folder);
    /// Tests only: `processList` and `runningApplications` list only the processes whose
    /// executable lies inside `folder` (a test's own tree), so that what other tests and builds
    /// run on the machine stays out of sight; empty lists every process again.
    static void setExecutableScopeForTesting(const QString &folder);
};

} // namespace purgo::platform
