#include "foundation/base/Timer.h"
#include "platform/Clock.h"

#include <QtCore/QtGlobal>

#include <cmath>
#include <mutex>

namespace purgo {

struct TQTimer::State
{
    State(std::function<void()> action, platform::ClockPtr clock, qint64 intervalMs)
        : action(std::move(action))
        , clock(std::move(clock))
        , timerQueue(QStringLiteral("com.quillory.TQTimer"), this->clock)
        , intervalMs(intervalMs)
    {
    }

    const std::function<void()> action;
    const platform::ClockPtr clock;
    const platform::SerialQueue timerQueue;
    const qint64 intervalMs;

    std::mutex lock;             // Guards the members below.
    bool isRunning = false;
    quint64 generation = 0;      // Changes with every start and stop; stale firings see it.
    qint64 startedAt = 0;        // Monotonic time of the first firing.
    platform::DelayedTask timer; // The next firing.
};

TQTimer::TQTimer(double interval, std::function<void()> action, platform::ClockPtr clock)
    : m_interval(interval)
{
    if (!clock)
        clock = platform::Clock::defaultClock();
    // An interval of zero or less would spin; one millisecond is the finest step of the clock.
    const qint64 intervalMs = std::max<qint64>(1, qint64(std::llround(interval * 1000.0)));
    m_state = std::make_shared<State>(std::move(action), std::move(clock), intervalMs);
}

TQTimer::~TQTimer()
{
    stop();
}

bool TQTimer::isRunning() const
{
    std::lock_guard guard(m_state->lock);
    return m_state->isRunning;
}

platform::DispatchQueue TQTimer::timerQueue() const
{
    return m_state->timerQueue;
}

void TQTimer::start()
{
    std::lock_guard guard(m_state->lock);
    if (m_state->isRunning)
        return;
    m_state->isRunning = true;
    const quint64 generation = ++m_state->generation;
    m_state->startedAt = m_state->clock->monotonicNow();
    const std::weak_ptr<State> weakState = m_state;
    m_state->timer = m_state->timerQueue.asyncAfter(0, [weakState, generation] { fire(weakState, generation, 0); });
}

void TQTimer::stop()
{
    std::lock_guard guard(m_state->lock);
    if (!m_state->isRunning)
        return;
    m_state->isRunning = false;
    ++m_state->generation;
    m_state->timer.cancel();
    m_state->timer = {};
}

void TQTimer::fire(const std::weak_ptr<State> &weakState, quint64 generation, qint64 firing)
{
    const std::shared_ptr<State> state = weakState.lock();
    if (!state)
        return;
    {
        std::lock_guard guard(state->lock);
        if (!state->isRunning || state->generation != generation)
            return;
        // Schedule the next firing before running the action, so the period does not stretch.
        const qint64 nextDeadline = state->startedAt + (firing + 1) * state->intervalMs;
        const qint64 delay = std::max<qint64>(0, nextDeadline - state->clock->monotonicNow());
        state->timer = state->timerQueue.asyncAfter(delay, [weakState, generation, firing] {
            fire(weakState, generation, firing + 1);
        });
    }
    if (state->action)
        state->action();
}

} // namespace purgo
