/*
 * Coalesces calls by due time: the first doTask() fixes when the run is due, and an early call
 * replaces the queued request with one for the time left. The queued request calls doTask() again,
 * so the same method both arms the wait and runs the block.
 */
#include "platform/Clock.h"
#include "foundation/utilities/DelayedTask.h"

#include <cmath>

namespace purgo {

std::shared_ptr<DelayedTask> DelayedTask::make(double delay, Block block, platform::DispatchQueue queue)
{
    return std::make_shared<DelayedTask>(Private{}, delay, std::move(block), std::move(queue));
}

DelayedTask::DelayedTask(Private, double delay, Block block, platform::DispatchQueue queue)
    : m_delayMs(std::isfinite(delay) && delay > 0 ? static_cast<qint64>(std::llround(delay * 1000.0)) : 0)
    , m_block(std::move(block))
    , m_queue(std::move(queue))
{
}

void DelayedTask::doTask()
{
    {
        std::lock_guard guard(m_mutex);
        const platform::ClockPtr clock = m_queue.clock();
        const qint64 now = clock->monotonicNow();
        if (!m_dueTime)
            m_dueTime = now + m_delayMs;
        // With a 300 ms delay, calls at 1000 and 1100 both aim at 1300: the second waits 200 ms.
        if (now < *m_dueTime) {
            m_pending.cancel();
            m_pending = m_queue.asyncAfter(*m_dueTime - now, [self = shared_from_this()] { self->doTask(); });
            return;
        }
        m_dueTime.reset();
        m_pending.cancel();
        m_pending = platform::DelayedTask(); // drops the request, which holds this task
    }
    // Runs with the mutex released, so the block may itself call doTask() and open a new window.
    if (m_block)
        m_block();
}

bool DelayedTask::isPending() const
{
    std::lock_guard guard(m_mutex);
    return m_dueTime.has_value();
}

} // namespace purgo
