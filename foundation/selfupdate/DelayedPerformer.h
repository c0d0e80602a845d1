#pragma once

#include "platform/Dispatch.h"

#include <QtCore/QList>

#include <atomic>
#include <functional>
#include <mutex>

namespace purgo {

/// Holds blocks back until the update flow has been quiet for `waitingInterval` seconds.
///
/// While waiting, added blocks are kept in order; every `restartWait` cancels the pending run
/// and schedules a new one `waitingInterval` seconds later on the queue. Once the blocks have
/// run (`performAllOperations`) the performer is released for good: added blocks run at once on
/// the caller's thread. Blocks always run outside the lock, so a block may add further blocks.
class DelayedPerformer final
{
public:
    /// `queue` runs the delayed call (the main queue in the application).
    explicit DelayedPerformer(double waitingInterval,
                              platform::DispatchQueue queue = platform::DispatchQueue::main());
    DelayedPerformer(const DelayedPerformer &) = delete;
    DelayedPerformer &operator=(const DelayedPerformer &) = delete;
    ~DelayedPerformer();

    void setWaitingInterval(double seconds) { m_waitingInterval = seconds; }
    [[nodiscard]] double waitingInterval() const { return m_waitingInterval; }

    /// Cancels the pending run and schedules one after `waitingInterval`; nothing once released.
    void restartWait();
    /// Keeps the block while waiting; runs it now once released.
    void addBlock(std::function<void()> block);
    /// Releases the performer and runs the held blocks in the order added.
    void performAllOperations();

    [[nodiscard]] bool shouldWait() const;

private:
    std::atomic<double> m_waitingInterval;
    const platform::DispatchQueue m_queue;
    mutable std::mutex m_lock; // Guards the members below.
    bool m_shouldWait = true;
    QList<std::function<void()>> m_blocks;
    platform::DelayedTask m_pending;
    std::shared_ptr<DelayedPerformer *> m_self; // Lets a pending run find a live performer.
};

} // namespace purgo
