/*
 * Builds a repeating timer out of single delayed calls: schedule() queues one tick, and tick()
 * checks the active flag, hands the completion to the target queue and calls schedule() again. A
 * tick that finds the flag off ends the chain, so the flag must be set before the first tick falls
 * due.
 */
#include "engine/helper/model/PGTimer.h"
#include "platform/Clock.h"

#include <cmath>

namespace purgo::helper {

std::shared_ptr<PGTimer> PGTimer::make(platform::DispatchQueue queue, double repeatInterval,
                                       std::function<void()> completion, platform::ClockPtr clock)
{
    return std::make_shared<PGTimer>(Private{}, std::move(queue), repeatInterval, std::move(completion), std::move(clock));
}

PGTimer::PGTimer(Private, platform::DispatchQueue queue, double repeatInterval, std::function<void()> completion,
                 platform::ClockPtr clock)
    : m_syncQueue(syncQueueLabel, std::move(clock))
    , m_queue(std::move(queue))
    , m_repeatInterval(repeatInterval)
    , m_completion(std::move(completion))
{
}

bool PGTimer::isActive() const
{
    std::lock_guard guard(m_lock);
    return m_isActive;
}

void PGTimer::setIsActive(bool active)
{
    std::lock_guard guard(m_lock);
    m_isActive = active;
}

void PGTimer::schedule()
{
    // Whole milliseconds: 1.5 s gives 1500, 0.0004 s gives 0, and a negative interval counts as 0.
    const qint64 delayMs = std::llround(std::max(0.0, m_repeatInterval) * 1000.0);
    m_syncQueue.asyncAfter(delayMs, [self = shared_from_this()] { self->tick(); });
}

void PGTimer::tick()
{
    if (!isActive())
        return;
    if (m_completion)
        m_queue.async(m_completion);
    // Follows the queuing of the completion, not its end, so a slow completion does not delay the
    // next tick.
    schedule();
}

} // namespace purgo::helper
