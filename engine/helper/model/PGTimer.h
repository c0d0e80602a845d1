#pragma once

#include "platform/Dispatch.h"

#include <functional>
#include <memory>
#include <mutex>

namespace purgo::helper {

/// A repeating timer on dispatch queues: each tick is scheduled on a private serial queue
/// ("com.quillory.timerSyncQueue") one interval after the previous tick ran, and queues the
/// completion on the target queue while the timer is active. The first completion runs one full
/// interval after the start; missed time is not made up. A stopped timer never runs its
/// completion again, also from a tick that was already waiting; it is not restarted (make a new
/// one). A queued tick holds the timer.
///
///     auto timer = PGTimer::make(platform::DispatchQueue::main(), 1800, [] { rescan(); });
///     timer->setIsActive(true);
///     timer->schedule();
///     ...
///     timer->setIsActive(false);
class PGTimer final : public std::enable_shared_from_this<PGTimer>
{
    struct Private
    {
    };

public:
    static inline const QString syncQueueLabel = QStringLiteral("com.quillory.timerSyncQueue");

    /// `repeatInterval` in seconds; a null clock is the default clock at the time of each tick.
    [[nodiscard]] static std::shared_ptr<PGTimer> make(platform::DispatchQueue queue, double repeatInterval,
                                                       std::function<void()> completion, platform::ClockPtr clock = {});
    PGTimer(Private, platform::DispatchQueue queue, double repeatInterval, std::function<void()> completion,
            platform::ClockPtr clock);

    [[nodiscard]] bool isActive() const;
    void setIsActive(bool active);
    /// Queues one tick, one interval from now.
    void schedule();
    [[nodiscard]] double repeatInterval() const { return m_repeatInterval; }

private:
    void tick();

    platform::SerialQueue m_syncQueue;
    const platform::DispatchQueue m_queue;
    const double m_repeatInterval;
    const std::function<void()> m_completion;
    mutable std::mutex m_lock;
    bool m_isActive = false; // guarded by m_lock
};
using PGTimerPtr = std::shared_ptr<PGTimer>;

} // namespace purgo::helper
