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
    /// True when the table lists `pid`.
    [[nodiscard]] static bool contains(qint32 pid);

    /// Tests only: read "<folder>/<pid>/…" instead of /proc; empty restores /proc.
    static void setProcFolderForTesting(const QString &folder);
};

} // namespace purgo::platform
