#pragma once

#include "platform/Clock.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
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

/// The shared state of one run of a series of time-limited calls on one worker: the worker
/// brackets each call with `beginCall` and `endCall`, the caller watches the call in progress and
/// gives it up once it has run `maxTime` seconds. Nothing is handed over per call: the caller
/// sleeps until the series ends or the running call's limit falls due.
class LimitedSeriesState final
{
public:
    /// Worker side: a call starts now.
    void beginCall();
    /// Worker side: the call returned. False when the caller gave it up meanwhile: the series no
    /// longer belongs to this worker, and the call stops counting as stuck.
    [[nodiscard]] bool endCall();
    /// Worker side: the series returned (with what it threw, if anything) without a call given up.
    void ended(std::exception_ptr failure);

    /// Caller side: waits until the series ends (true; `failure` gets what it threw) or one of
    /// its calls has run `maxTime` seconds (false: the call is given up and counted as stuck until
    /// it returns). A maximum time of zero, below zero or NaN gives up the first call at once.
    [[nodiscard]] bool watch(double maxTime, std::exception_ptr *failure);

private:
    std::mutex m_lock;
    std::condition_variable m_signal;
    std::chrono::steady_clock::time_point m_callStart;
    std::exception_ptr m_failure;
    bool m_inCall = false;
    bool m_givenUp = false;
    bool m_ended = false;
};

/// The worker threads of every `LimitedTimePerformer` of the process.
///
/// A call gets an idle worker or a new one, so a calculation that never returns blocks only its
/// own worker. Workers whose calculation overran ("stuck") are counted; once the stuck limit of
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

    /// True when a calculation may start now; false (logged as `start` logs it) when the stuck
    /// limit is reached. For calls a running job makes on its own worker.
    [[nodiscard]] bool admits();

    /// Called by a job on its worker when the caller has its value: the worker is about to be free.
    void jobDelivered();

    void stuckBegan();
    void stuckEnded();

    [[nodiscard]] int stuckCount() const;
    [[nodiscard]] int threadCount() const;
    [[nodiscard]] int peakThreadCount() const;
    /// Changes the limit (tests, benchmarks); at least 1.
    void setStuckLimit(int limit);
    void resetPeakThreadCount();

    static constexpr int DefaultStuckLimit = 32;
    static constexpr int MaxIdleWorkers = 16;

private:
    PerformerPool() = default;
    void workerLoop();
    /// With the lock held: true, and the refusal logged once, when the stuck limit is reached.
    bool refusesLocked();
    void updateRefusingLocked() { m_refusing.store(m_stuck >= m_stuckLimit, std::memory_order_release); }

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
    std::atomic<bool> m_refusing{false}; // m_stuck >= m_stuckLimit, readable without the lock
};

} // namespace purgo::internal
