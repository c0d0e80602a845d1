#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <mutex>

namespace purgo {

/// The platform's standard date description: UTC, "2026-05-04 13:02:11 +0000".
[[nodiscard]] QString standardDateDescription(const QDateTime &date);

/// A small diagnostic line log written to one file in the background.
///
/// `add` only takes a lock and appends; the first line after an idle period schedules one write
/// 1.0 s later on a background queue ("TQLoger_bg"), which every further line joins. The file
/// holds every line this instance collected, in order, joined by "\n" (none after the last),
/// UTF-8, and nothing from earlier instances. Write failures are silent; the lines are written
/// with the next write.
///
/// Memory and disk work stay bounded: written lines are not kept in memory; the first write
/// replaces the file and later writes append only the new lines. At most `maxPendingLines`
/// unwritten lines are kept (oldest dropped first, and a note of how many were dropped is
/// written in their place).
///
///     auto log = TQLoger::make(folder + "/Scan.log");
///     log->add(QStringLiteral("slow read of ") + path);
class TQLoger final : public std::enable_shared_from_this<TQLoger>
{
    struct Private {};
public:
    /// Runs `task` `delaySeconds` later, off the calling thread. Tests pass a manual one.
    using Scheduler = std::function<void(double delaySeconds, std::function<void()> task)>;
    using Now = std::function<QDateTime()>;

    static constexpr double WriteDelaySeconds = 1.0;
    static constexpr qsizetype MaxPendingLines = 10000;

    /// `initWithLogURL:includingDate:`. An empty scheduler or clock means the real ones.
    [[nodiscard]] static std::shared_ptr<TQLoger> make(const QString &logPath, bool includingDate = true,
                                                       Scheduler scheduler = {}, Now now = {});
    TQLoger(Private, QString logPath, bool includingDate, Scheduler scheduler, Now now);

    /// The time-limited performer's log: "LimitedTimePerformer_<date>.log" in the paths
    /// manager's `applicationSafeLogsFolder`, named after `created`, lines with dates.
    [[nodiscard]] static std::shared_ptr<TQLoger> makeLimitedTimePerformerLog(const QDateTime &created,
                                                                              Scheduler scheduler = {},
                                                                              Now now = {});

    /// `addWithMessage:`. Any thread; returns at once.
    void add(const QString &message);

    [[nodiscard]] const QString &logPath() const { return m_logPath; }
    [[nodiscard]] bool includingDate() const { return m_includingDate; }
    /// True while lines wait for a write.
    [[nodiscard]] bool needSave() const;

private:
    void write();

    const QString m_logPath;
    const bool m_includingDate;
    const Scheduler m_scheduler;
    const Now m_now;

    mutable std::mutex m_lock;   // Guards the members below.
    QStringList m_pending;       // Lines not yet written.
    qsizetype m_dropped = 0;     // Lines dropped from m_pending since the last write.
    bool m_needSave = false;
    bool m_fileStarted = false;  // The first successful write replaced the file.
    std::mutex m_writeLock;      // One write at a time.
};

/// The package's assertion entry point. In this system it has no effect.
class TQAssert final
{
public:
    [[nodiscard]] static TQAssert &shared();
    void assertWithCondition(bool condition, const QString &message) const
    {
        Q_UNUSED(condition);
        Q_UNUSED(message);
    }

private:
    TQAssert() = default;
};

} // namespace purgo
