#include "foundation/guard/internal/PerformerPool.h"

#include "foundation/guard/internal/GuardLog.h"
#include "platform/Clock.h"

#include <QtCore/QLoggingCategory>

#include <chrono>
#include <cmath>
#include <thread>

namespace purgo::internal {

namespace {

constexpr auto IdleWorkerLifetime = std::chrono::seconds(30);
// Longer limits are waited as this (a bit over 31 years) so the deadline cannot overflow.
constexpr double LongestWait = 1e9;

thread_local bool t_delivered = false; // This worker's job called jobDelivered().

} // namespace

void LimitedCallState::finish(const std::function<void()> &store)
{
    // Counted as free before the caller can see the value, so its next call reuses this worker.
    PerformerPool::instance().jobDelivered();
    bool wasAbandoned = false;
    {
        std::lock_guard guard(m_lock);
        if (store)
            store();
        m_done = true;
        wasAbandoned = m_abandoned;
    }
    m_signal.notify_all();
    if (wasAbandoned)
        PerformerPool::instance().stuckEnded();
}

void LimitedCallState::waitAndTake(double maxTime, const std::function<void()> &take,
                                   const platform::ClockPtr &clock)
{
    if (clock && maxTime > 0) {
        // The timer is set before the slot lock is taken: its callback takes that lock.
        const std::weak_ptr<LimitedCallState> weak = weak_from_this();
        const auto timer = clock->scheduleTimer(qint64(std::min(maxTime, LongestWait) * 1000.0), [weak] {
            if (const auto self = weak.lock()) {
                {
                    std::lock_guard guard(self->m_lock);
                    self->m_expired = true;
                }
                self->m_signal.notify_all();
            }
        });
        std::unique_lock guard(m_lock);
        m_signal.wait(guard, [this] { return m_done || m_expired; });
        guard.unlock();
        clock->cancelTimer(timer);
        maxTime = 0; // Waited; what follows only takes the value.
    }
    std::unique_lock guard(m_lock);
    if (!m_done && maxTime > 0) { // NaN and negative times do not wait.
        const auto wait = std::chrono::duration<double>(std::min(maxTime, LongestWait));
        const auto deadline = std::chrono::steady_clock::now()
                              + std::chrono::duration_cast<std::chrono::steady_clock::duration>(wait);
        m_signal.wait_until(guard, deadline, [this] { return m_done; });
    }
    take();
    if (!m_done && !m_abandoned) {
        m_abandoned = true;
        PerformerPool::instance().stuckBegan();
    }
}

void LimitedSeriesState::beginCall()
{
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard guard(m_lock);
    m_callStart = now;
    m_inCall = true;
}

bool LimitedSeriesState::endCall()
{
    bool givenUp = false;
    {
        std::lock_guard guard(m_lock);
        m_inCall = false;
        givenUp = m_givenUp;
    }
    if (givenUp)
        PerformerPool::instance().stuckEnded();
    return !givenUp;
}

void LimitedSeriesState::ended(std::exception_ptr failure)
{
    {
        std::lock_guard guard(m_lock);
        m_failure = std::move(failure);
        m_ended = true;
    }
    m_signal.notify_all();
}

bool LimitedSeriesState::watch(double maxTime, std::exception_ptr *failure)
{
    // NaN and negative times do not wait.
    const auto limit = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(maxTime > 0 ? std::min(maxTime, LongestWait) : 0.0));
    std::unique_lock guard(m_lock);
    for (;;) {
        if (m_ended) {
            if (failure)
                *failure = std::move(m_failure);
            return true;
        }
        const auto now = std::chrono::steady_clock::now();
        if (m_inCall) {
            const auto deadline = m_callStart + limit;
            if (now >= deadline) {
                m_givenUp = true;
                // Counted under the lock, so that the call's end cannot be counted first.
                PerformerPool::instance().stuckBegan();
                return false;
            }
            m_signal.wait_until(guard, deadline);
        } else {
            // Between two calls: the next one starts later than now, so its limit falls due
            // later than now + limit at the earliest.
            m_signal.wait_until(guard, now + std::max<std::chrono::steady_clock::duration>(limit, std::chrono::milliseconds(1)));
        }
    }
}

PerformerPool &PerformerPool::instance()
{
    // Deliberately leaked: stuck workers may outlive static destruction.
    static PerformerPool *const pool = new PerformerPool;
    return *pool;
}

bool PerformerPool::start(std::function<void()> job)
{
    std::unique_lock guard(m_lock);
    if (refusesLocked())
        return false;
    m_jobs.push_back(std::move(job));
    if (qsizetype(m_jobs.size()) <= m_idle + m_soonIdle) {
        const bool wake = m_idle > 0;
        guard.unlock();
        if (wake)
            m_wake.notify_one();
        return true;
    }
    ++m_threads;
    m_peak = std::max(m_peak, m_threads);
    guard.unlock();
    std::thread([this] { workerLoop(); }).detach();
    return true;
}

bool PerformerPool::refusesLocked()
{
    if (m_stuck < m_stuckLimit)
        return false;
    if (!m_limitReported) {
        m_limitReported = true;
        qCWarning(lcGuard).noquote()
            << "LimitedTimePerformer:" << m_stuck
            << "calculations are still running past their time limit; further calculations"
               " are not started (they give no value) until one of them ends";
    }
    return true;
}

bool PerformerPool::admits()
{
    if (!m_refusing.load(std::memory_order_acquire))
        return true;
    std::lock_guard guard(m_lock);
    return !refusesLocked();
}

void PerformerPool::workerLoop()
{
    std::unique_lock guard(m_lock);
    for (;;) {
        if (m_jobs.empty()) {
            if (m_idle >= MaxIdleWorkers)
                break;
            ++m_idle;
            const bool woken = m_wake.wait_for(guard, IdleWorkerLifetime, [this] { return !m_jobs.empty(); });
            --m_idle;
            if (!woken)
                break;
        }
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        guard.unlock();
        job();
        job = nullptr; // Release the call's state outside the pool lock.
        guard.lock();
        if (t_delivered) {
            t_delivered = false;
            --m_soonIdle;
        }
    }
    --m_threads;
}

void PerformerPool::jobDelivered()
{
    std::lock_guard guard(m_lock);
    if (!t_delivered) {
        t_delivered = true;
        ++m_soonIdle;
    }
}

void PerformerPool::stuckBegan()
{
    std::lock_guard guard(m_lock);
    ++m_stuck;
    updateRefusingLocked();
}

void PerformerPool::stuckEnded()
{
    std::lock_guard guard(m_lock);
    --m_stuck;
    updateRefusingLocked();
    if (m_limitReported && m_stuck < m_stuckLimit) {
        m_limitReported = false;
        qCInfo(lcGuard) << "LimitedTimePerformer: a stuck calculation ended; calculations start again";
    }
}

int PerformerPool::stuckCount() const
{
    std::lock_guard guard(m_lock);
    return m_stuck;
}

int PerformerPool::threadCount() const
{
    std::lock_guard guard(m_lock);
    return m_threads;
}

int PerformerPool::peakThreadCount() const
{
    std::lock_guard guard(m_lock);
    return m_peak;
}

void PerformerPool::setStuckLimit(int limit)
{
    std::lock_guard guard(m_lock);
    m_stuckLimit = std::max(1, limit);
    m_limitReported = false;
    updateRefusingLocked();
}

void PerformerPool::resetPeakThreadCount()
{
    std::lock_guard guard(m_lock);
    m_peak = m_threads;
}

} // namespace purgo::internal
