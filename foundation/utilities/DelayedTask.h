#pragma once

#include "platform/Dispatch.h"

#include <QtCore/QtGlobal>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace purgo {

/// Runs one block once after a delay, however often it is asked to run within that delay (a
/// trailing-edge throttle used to coalesce change notifications).
///
/// The first `doTask()` opens a window of `delay` seconds; further calls inside the window do
/// not move its end; the block runs once when the window closes, on `queue`; the next call after
/// that opens a new window. A pending run keeps the task alive until it has fired. Time comes
/// from the queue's clock, so tests drive it with a ManualClock.
///
///     auto task = DelayedTask::make(0.3, [this] { emitSelectionChanged(); });
///     task->doTask(); task->doTask();   // one emit, 0.3 s after the first call
///
/// Thread-safe; the block runs on `queue` (the main thread by default), or inline in a
/// `doTask()` called after the window has already closed.
class DelayedTask final : public std::enable_shared_from_this<DelayedTask>
{
    struct Private
    {
    };

public:
    using Block = std::function<void()>;

    /// `initWithDelay:andBlock:`.
    [[nodiscard]] static std::shared_ptr<DelayedTask> make(double delay, Block block,
                                                           platform::DispatchQueue queue = platform::DispatchQueue::main());

    DelayedTask(Private, double delay, Block block, platform::DispatchQueue queue);
    DelayedTask(const DelayedTask &) = delete;
    DelayedTask &operator=(const DelayedTask &) = delete;

    /// Asks for one run; see the class comment.
    void doTask();

    /// True while a run is due.
    [[nodiscard]] bool isPending() const;

private:
    const qint64 m_delayMs;
    const Block m_block;
    const platform::DispatchQueue m_queue;
    mutable std::mutex m_mutex;
    std::optional<qint64> m_dueTime; // monotonic milliseconds of the queue's clock
    platform::DelayedTask m_pending;
};

} // namespace purgo
