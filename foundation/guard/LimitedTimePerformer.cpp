/*
 * Runs calculations in jobs of a shared pool and stops waiting for those that exceed their time
 * limit, while the job itself runs on. The typed functions forward to one template; a series of
 * calls shares one job and is run again in a new one after a call was given up. Missing results
 * all end in one reporting function, which tells calculations that were never started from those
 * that started without delivering.
 */
#include "foundation/guard/LimitedTimePerformer.h"

#include "foundation/base/Logger.h"
#include "foundation/guard/internal/GuardLog.h"
#include "foundation/guard/internal/GuardPaths.h"
#include "platform/Clock.h"

#include <QtCore/QDir>

#include <mutex>
#include <set>

namespace purgo {

namespace {

const QString MessagePrefix = QStringLiteral("LimitedTimePerformer::");

} // namespace

LimitedTimePerformer::LimitedTimePerformer()
    : m_logger(TQLoger::make(QDir(internal::GuardPaths::current().safeLogsFolder)
                                 .filePath(logFileName(QDateTime::currentDateTimeUtc()))))
{
}

LimitedTimePerformer::LimitedTimePerformer(std::shared_ptr<TQLoger> logger, platform::ClockPtr clock)
    : m_logger(std::move(logger))
    , m_clock(std::move(clock))
{
}

LimitedTimePerformer::~LimitedTimePerformer() = default;

// Gives each name once per process, so that performers made at the same described time do not
// share a log. Names already taken get a number: "X.log", then "X 2.log", then "X 3.log". The set
// and the loop are guarded by the lock because performers may be made in several threads.
QString LimitedTimePerformer::logFileName(const QDateTime &created)
{
    static std::mutex lock;
    static std::set<QString> taken;
    const QString stem = QStringLiteral("LimitedTimePerformer_") + standardDateDescription(created);
    std::lock_guard guard(lock);
    QString name = stem + QStringLiteral(".log");
    for (int n = 2; !taken.insert(name).second; ++n)
        name = stem + QStringLiteral(" %1.log").arg(n);
    return name;
}

std::optional<QString> LimitedTimePerformer::calculateStringWithMaxTime(double maxTime, const QString &identifier,
                                                                        std::function<QString()> block)
{
    return calculateWithMaxTime<QString>(maxTime, identifier, std::move(block));
}

std::optional<bool> LimitedTimePerformer::calculateBoolWithMaxTime(double maxTime, const QString &identifier,
                                                                   std::function<bool()> block)
{
    return calculateWithMaxTime<bool>(maxTime, identifier, std::move(block));
}

std::optional<qint64> LimitedTimePerformer::calculateIntWithMaxTime(double maxTime, const QString &identifier,
                                                                    std::function<qint64()> block)
{
    return calculateWithMaxTime<qint64>(maxTime, identifier, std::move(block));
}

// The series can run several times, from its beginning each time, so whatever it does outside its
// limited calls must bear repeating.
void LimitedTimePerformer::performCallsWithMaxTime(double maxTimePerCall, const QString &identifier,
                                                   std::function<void(LimitedCalls &)> series)
{
    // Kept alive by every run, also by one whose call was given up and still runs.
    const auto shared = std::make_shared<const std::function<void(LimitedCalls &)>>(std::move(series));
    internal::PerformerPool &pool = internal::PerformerPool::instance();
    for (;;) {
        // Each turn gets a new state. A run that was given up holds on to its old one and cannot
        // disturb the watch over its successor.
        auto state = std::make_shared<internal::LimitedSeriesState>();
        // The state and the series are held by shared pointers because a run can outlive this
        // method. The performer and the identifier are only borrowed, so a run must not touch them
        // once its call has been given up.
        const bool started = pool.start([this, &identifier, state, shared] {
            LimitedCalls calls(this, &identifier, state.get());
            std::exception_ptr failure;
            try {
                (*shared)(calls);
            } catch (...) {
                // Carries the exception over to the waiting thread, which rethrows it. After a
                // call was given up nobody waits any more, and the exception is dropped.
                failure = std::current_exception();
            }
            // Comes before the state is ended, so the pool has been told by the time the caller is
            // released.
            internal::PerformerPool::instance().jobDelivered();
            if (!calls.givenUp())
                state->ended(std::move(failure)); // the caller may return and free what it shared
        });
        if (!started) {
            // When the pool takes no job, the series runs in the calling thread without a state,
            // and its exceptions reach the caller directly. A deferred call leads to another
            // attempt with the pool; otherwise the work is done.
            LimitedCalls refused(this, &identifier, nullptr);
            (*shared)(refused);
            if (!refused.callDeferred())
                return;
            continue;
        }
        std::exception_ptr failure;
        if (state->watch(maxTimePerCall, &failure)) {
            if (failure)
                std::rethrow_exception(failure);
            return;
        }
        reportMissingValue(identifier, true);
    }
}

void LimitedCalls::reportRefused() const
{
    m_performer->reportMissingValue(*m_identifier, false);
}

void LimitedCalls::reportFailed() const
{
    m_performer->reportMissingValue(*m_identifier, true);
}

// A refused calculation named "size" logs two entries, the count of stuck calculations and
// "LimitedTimePerformer::size"; one that had started logs only the second. Without a name, a
// refusal still logs the count, while a started calculation leaves no trace.
void LimitedTimePerformer::reportMissingValue(const QString &identifier, bool started) const
{
    if (!started && m_logger) {
        m_logger->add(QStringLiteral("LimitedTimePerformer: %1 calculations are still running past their "
                                     "time limit; not started: %2")
                          .arg(internal::PerformerPool::instance().stuckCount())
                          .arg(identifier.isEmpty() ? QStringLiteral("(unnamed)") : identifier));
    }
    if (identifier.isEmpty())
        return;
    const QString message = MessagePrefix + identifier;
    qCWarning(internal::lcGuard).noquote() << message;
    if (m_logger)
        m_logger->add(message);
}

} // namespace purgo
