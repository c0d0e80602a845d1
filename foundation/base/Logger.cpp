/*
 * Collects log lines in memory and writes them to a file in batches after a delay. add() queues a
 * line and schedules a write if none is pending; write() takes the whole queue, and puts it back
 * if the file cannot be written. m_lock guards the queue and flags, while m_writeLock keeps writes
 * one after another.
 */
#include "foundation/base/Logger.h"

#include "foundation/base/PathsManager.h"
#include "platform/Dispatch.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

namespace purgo {

// A time of 14:05:09 at UTC+2 is written as 12:05:09 +0000.
QString standardDateDescription(const QDateTime &date)
{
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

namespace {

void scheduleOnBackgroundQueue(double delaySeconds, std::function<void()> task)
{
    // One serial queue per scheduled write, as only one write is pending at a time.
    platform::SerialQueue queue(QStringLiteral("TQLoger_bg"));
    queue.asyncAfter(qint64(delaySeconds * 1000.0), std::move(task));
}

} // namespace

TQLoger::TQLoger(Private, QString logPath, bool includingDate, Scheduler scheduler, Now now)
    : m_logPath(std::move(logPath))
    , m_includingDate(includingDate)
    , m_scheduler(scheduler ? std::move(scheduler) : Scheduler(scheduleOnBackgroundQueue))
    , m_now(now ? std::move(now) : Now([] { return QDateTime::currentDateTimeUtc(); }))
{
}

std::shared_ptr<TQLoger> TQLoger::make(const QString &logPath, bool includingDate, Scheduler scheduler, Now now)
{
    return std::make_shared<TQLoger>(Private{}, logPath, includingDate, std::move(scheduler), std::move(now));
}

std::shared_ptr<TQLoger> TQLoger::makeLimitedTimePerformerLog(const QDateTime &created, Scheduler scheduler, Now now)
{
    const QString name = QStringLiteral("LimitedTimePerformer_") + standardDateDescription(created)
        + QStringLiteral(".log");
    return make(TQPathsManager::shared().applicationSafeLogsFolder() + QLatin1Char('/') + name, true,
                std::move(scheduler), std::move(now));
}

bool TQLoger::needSave() const
{
    std::lock_guard guard(m_lock);
    return m_needSave;
}

void TQLoger::add(const QString &message)
{
    const QString line = m_includingDate ? standardDateDescription(m_now()) + QStringLiteral(", ") + message
                                         : message;
    bool schedule = false;
    {
        std::lock_guard guard(m_lock);
        m_pending.append(line);
        // At the limit the oldest line gives way and is counted, so the file can report the gap.
        if (m_pending.size() > MaxPendingLines) {
            m_pending.removeFirst();
            ++m_dropped;
        }
        // Only the first line after a write was taken schedules one; lines added before it runs
        // share it.
        schedule = !m_needSave;
        m_needSave = true;
    }
    // Called without m_lock, so a scheduler may run the task at once. The captured pointer keeps
    // the logger alive until then.
    if (schedule)
        m_scheduler(WriteDelaySeconds, [self = shared_from_this()] { self->write(); });
}

void TQLoger::write()
{
    std::lock_guard writing(m_writeLock);
    QStringList lines;
    qsizetype dropped = 0;
    bool fileStarted = false;
    {
        std::lock_guard guard(m_lock);
        if (m_needSave) {
            // Cleared as the lines are taken, so a line added during the file work schedules its
            // own write.
            m_needSave = false;
            lines.swap(m_pending);
            dropped = m_dropped;
            m_dropped = 0;
        }
        fileStarted = m_fileStarted;
    }

    QDir().mkpath(QFileInfo(m_logPath).absolutePath()); // a failure shows in the write below
    if (lines.isEmpty() && dropped == 0)
        return;

    QStringList toWrite = lines;
    if (dropped > 0)
        toWrite.prepend(QStringLiteral("(%1 lines were dropped while the log could not be written)").arg(dropped));
    const QByteArray text = toWrite.join(QLatin1Char('\n')).toUtf8();

    bool written = false;
    if (!fileStarted) {
        // The first write replaces whatever an earlier instance left.
        QSaveFile file(m_logPath);
        written = file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
    } else {
        QFile file(m_logPath);
        // Batches carry no final newline, so the separator goes in front: "a", "b" and then "c"
        // become three lines.
        written = file.open(QIODevice::WriteOnly | QIODevice::Append)
            && file.write(QByteArray(1, '\n') + text) == text.size() + 1;
    }

    std::lock_guard guard(m_lock);
    if (written) {
        m_fileStarted = true;
        return;
    }
    // Keep the lines for the write that the next added line schedules.
    m_pending = lines + m_pending;
    // The count goes back, not the notice made from it: 3 lost earlier and 2 trimmed below are
    // reported as 5.
    m_dropped += dropped;
    while (m_pending.size() > MaxPendingLines) {
        m_pending.removeFirst();
        ++m_dropped;
    }
}

TQAssert &TQAssert::shared()
{
    static TQAssert instance;
    return instance;
}

} // namespace purgo
