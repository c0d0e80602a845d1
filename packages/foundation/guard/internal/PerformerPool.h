#pragma once

#include "platform/Clock.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace purgo::internal {

/// The shared state of one time-limited call: the slot lock, the "value is there" flag and
/// the condition the caller waits on. The typed slot lives in a subclass.
class LimitedCallState : public std::enable_shared_from_this<LimitedCallState>
{
public:
    virtual ~LimitedCallState() = default;

    /// Worker side: stores the value (under the slot lock) and wakes the caller. When the caller
    /// has already given up, the call stops counting as stuck.
    void finish(const std::function<void()> &store);

    /// Caller side: waits at most `maxTime` seconds for `finish`, then runs `take` under the slot
    /// lock. When the value is not there, the call is counted as stuck until it finishes. With a
    /// clock, the time limit is measured on that clock (tests drive it by hand); without one, on
    /// the monotonic clock of the system.
    void waitAndTake(double maxTime, const std::function<void()> &take, const platform::ClockPtr &clock = nullptr);

private:
    std::mutex m_lock;
    std::condition_variable m_signal;
    bool m_done = false;
    bool m_expired = false;
    bool m_abandoned = false;
};

/// The worker threads of every `LimitedTimePerformer` of the process.
///
/// A call gets an idle worker or a new one, so a calculation that never returns blocks only its
/// own worker. Workers whose calculation overran ("stuck") are counted; once `stuckLimit()` of
/// them are still running, new calculations are refused instead of starting yet another thread,
/// and the refusal is logged. Idle workers are kept for a while and then end.
///
/// The pool lives until the process ends (it is never destroyed, since stuck workers may still
/// be running at exit).
class PerformerPool final
{
public:
    static PerformerPool &instance();

    /// Runs `job` on a worker. False (and `job` is dropped) when the stuck limit is reached.
    [[nodiscard]] bool start(std::function<void()> job);

    /// Called by a job on its worker when the caller has its value: the worker is about to be free.
    void jobDelivered();

    void stuckBegan();
    void stuckEnded();

    [[nodiscard]] int stuckCount() const;
    [[nodiscard]] int threadCount() const;
    [[nodiscard]] int peakThreadCount() const;
    [[nodiscard]] int stuckLimit() const;
    /// Changes the limit (tests, benchmarks); at least 1.
    void setStuckLimit(int limit);
    void resetPeakThreadCount();

    static constexpr int DefaultStuckLimit = 32;
    static constexpr int MaxIdleWorkers = 16;

private:
    PerformerPool() = default;
    void workerLoop();

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    int m_threads = 0;
    int m_idle = 0;
    int m_soonIdle = 0; // Workers whose job has delivered its value and is about to return.
    int m_peak = 0;
    int m_stuck = 0;
    int m_stuckLimit = DefaultStuckLimit;
    bool m_limitReported = false;
};

} // namespace purgo::internal
