#pragma once

#include "platform/Dispatch.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <mutex>
#include <vector>

namespace purgo::monitor {

/// One exclusion: a report whose name relative to the Trash folder begins with `prefix`
/// (literally, case-sensitive) is not offered.
class NameExcluder final
{
public:
    explicit NameExcluder(QString prefix) : m_prefix(std::move(prefix)) {}

    [[nodiscard]] const QString &prefix() const { return m_prefix; }
    [[nodiscard]] bool isExcludedName(const QString &name) const { return name.startsWith(m_prefix); }

private:
    QString m_prefix;
};

using NameExcluderPtr = std::shared_ptr<const NameExcluder>;

/// The monitor's command files and the exclusions they leave, in memory only (empty at every
/// start). Used on the main thread; the list itself is guarded so that a reader elsewhere sees
/// a whole list.
///
///     MonitorCommands commands;
///     commands.processOpenFileWithPath(path);              // a file handed to the monitor
///     if (!commands.isExcludedReport(bundlePath, trashDir)) // a bundle found in the Trash
///         offer(bundlePath);
class MonitorCommands final
{
public:
    /// The extension of a command file.
    static constexpr const char *CommandExtension = "msgfortdhelp";
    /// How long exclusions stay after a clear command arrives, in milliseconds.
    static constexpr qint64 ClearDelayMs = 5000;

    /// `queue` runs the delayed clearing (the main queue unless a test gives another).
    explicit MonitorCommands(platform::DispatchQueue queue = platform::DispatchQueue::main());

    /// Handles one file handed to the monitor. Only a file with the extension "msgfortdhelp" is
    /// given to the reader, which reads and deletes only a command file of the monitor's own
    /// private folder; any other file is left as it is. Unreadable files and unknown commands
    /// change nothing.
    void processOpenFileWithPath(const QString &path);

    /// True when the bundle lies below `trashDirectory` and an exclusion, tried from the last
    /// added to the first, matches its path relative to that folder.
    [[nodiscard]] bool isExcludedReport(const QString &bundlePath, const QString &trashDirectory) const;

    [[nodiscard]] std::vector<NameExcluderPtr> excluders() const;
    void setExcluders(std::vector<NameExcluderPtr> excluders);
    /// The prefixes in list order (tests, logs).
    [[nodiscard]] QStringList prefixes() const;

    /// The prefix an exclude command gives for a path: its last component without the extension.
    [[nodiscard]] static QString prefixForPath(const QString &path);

private:
    void scheduleClear();

    platform::DispatchQueue m_queue;
    mutable std::mutex m_mutex;
    std::vector<NameExcluderPtr> m_excluders;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace purgo::monitor
