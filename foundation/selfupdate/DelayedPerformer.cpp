/*
 * Collects blocks under a lock until a timer on the queue or a direct performAllOperations() call
 * releases them. Each restartWait() replaces the timer. The release is final: m_shouldWait never
 * turns true again, so later restarts do nothing and later blocks run at once.
 */
#include "foundation/selfupdate/DelayedPerformer.h"

namespace purgo {

DelayedPerformer::DelayedPerformer(double waitingInterval, platform::DispatchQueue queue)
    : m_waitingInterval(waitingInterval)
    , m_queue(std::move(queue))
    , m_self(std::make_shared<DelayedPerformer *>(this))
{
}

DelayedPerformer::~DelayedPerformer()
{
    std::lock_guard guard(m_lock);
    m_pending.cancel();
    *m_self = nullptr;
}

void DelayedPerformer::restartWait()
{
    std::lock_guard guard(m_lock);
    if (!m_shouldWait)
        return;
    m_pending.cancel();
    const std::weak_ptr<DelayedPerformer *> weak = m_self;
    // The interval is read here, so a changed one applies only to waits started afterwards; 0.5 s
    // becomes 500 ms.
    m_pending = m_queue.asyncAfter(qint64(m_waitingInterval.load() * 1000.0), [weak] {
        if (const auto self = weak.lock(); self && *self)
            (*self)->performAllOperations();
    });
}

void DelayedPerformer::addBlock(std::function<void()> block)
{
    {
        std::lock_guard guard(m_lock);
        if (m_shouldWait) {
            m_blocks.append(std::move(block));
            return;
        }
    }
    if (block)
        block();
}

void DelayedPerformer::performAllOperations()
{
    QList<std::function<void()>> blocks;
    {
        std::lock_guard guard(m_lock);
        m_shouldWait = false;
        m_pending.cancel();
        // Swapping empties the list under the lock, so if the timer and a direct call both get
        // here, only one of them receives the blocks.
        blocks.swap(m_blocks);
    }
    for (const auto &block : blocks) {
        if (block)
            block();
    }
}

bool DelayedPerformer::shouldWait() const
{
    std::lock_guard guard(m_lock);
    return m_shouldWait;
}

} // namespace purgo
