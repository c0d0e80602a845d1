#pragma once

#include <QtCore/QDateTime>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace purgo::platform {

namespace internal {
class TimerTable;
} // namespace internal

class Clock;
using ClockPtr = std::shared_ptr<Clock>;

/// Wall time, monotonic time and one-shot timers, behind an interface so that tests can drive
/// time by hand (see ManualClock). Queues schedule their delayed tasks through a clock
/// (`DispatchQueue::asyncAfter`), so a test advances the clock instead of sleeping.
///
/// Implementations are thread-safe.
class Clock
{
public:
    using TimerId = quint64;

    virtual ~Clock() = default;

    /// Wall-clock time, UTC.
    [[nodiscard]] virtual QDateTime now() const = 0;
    /// Monotonic time in milliseconds from an arbitrary origin; never goes back.
    [[nodiscard]] virtual qint64 monotonicNow() const = 0;
    /// Milliseconds passed since `monotonicStart`, a value earlier read from monotonicNow().
    [[nodiscard]] qint64 elapsedSince(qint64 monotonicStart) const { return monotonicNow() - monotonicStart; }

    /// Calls `fn` once when `delayMs` milliseconds of monotonic time have passed (a negative delay
    /// counts as 0), on a thread of the clock's choosing. The callback must be short: queues use it
    /// only to hand their task over. Returns an id for cancelTimer, never 0.
    virtual TimerId scheduleTimer(qint64 delayMs, std::function<void()> fn) = 0;
    /// Drops a timer that has not fired yet. True when it was dropped; false when it fired, is
    /// firing or is unknown.
    virtual bool cancelTimer(TimerId id) = 0;

    /// The real clock; its timers fire on one process-wide timer thread.
    [[nodiscard]] static ClockPtr system();
    /// The clock used by queues that were given none: system() unless a test set another.
    [[nodiscard]] static ClockPtr defaultClock();
    /// Replaces the default clock; null restores system(). Meant for tests.
    static void setDefaultClock(ClockPtr clock);
    /// Ends the real clock's timer thread and joins it: timers that have not fired are dropped
    /// (their callbacks never run). For the end of the program (`platform::stopQueues`); a timer
    /// scheduled later starts the thread anew.
    static void stopSystemTimers();
};

/// A clock for tests: time stands still until `advance` moves it, and timers fire inside
/// `advance`, on the calling thread, in order of their deadlines.
///
///     auto clock = std::make_shared<ManualClock>();
///     SerialQueue queue(QStringLiteral("test"), clock);
///     queue.asyncAfter(5000, [&] { fired = true; });
///     clock->advance(5000);   // hands the task to the queue
///     queue.sync([] {});      // waits until it ran
class ManualClock final : public Clock
{
public:
    /// Starts at `start` (UTC; default 2001-01-01 00:00:00) with monotonic time 0.
    explicit ManualClock(const QDateTime &start = {});
    ~ManualClock() override;

    [[nodiscard]] QDateTime now() const override;
    [[nodiscard]] qint64 monotonicNow() const override;
    TimerId scheduleTimer(qint64 delayMs, std::function<void()> fn) override;
    bool cancelTimer(TimerId id) override;

    /// Moves wall and monotonic time forward by `ms` (negative counts as 0) and fires every timer
    /// that falls due, earliest first; while a timer fires, time reads as its deadline. A timer
    /// scheduled by a firing callback also fires if it falls due within this advance.
    void advance(qint64 ms);
    /// Sets the wall time only (monotonic time and timers are untouched).
    void setNow(const QDateTime &now);
    /// Timers scheduled and not yet fired or cancelled.
    [[nodiscard]] int pendingTimerCount() const;
    /// Drops every pending timer unfired. A test ends with this: a callback that never fires may
    /// hold a queue that holds this clock, and the two would keep each other alive.
    void cancelAllTimers();

private:
    mutable std::mutex m_mutex;
    QDateTime m_wallAtZero; // wall time when monotonic time was 0
    qint64 m_monotonic = 0;
    std::unique_ptr<internal::TimerTable> m_timers; // never null
};

} // namespace purgo::platform
