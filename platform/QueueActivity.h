#pragma once

// What the queues of platform/Dispatch.h hold at one moment, for a driver that waits until a
// program's work is done (the desktop probe) instead of waiting a fixed time.

namespace purgo::platform {

struct QueueActivity
{
    /// Tasks that a pool thread runs now, those waiting inside a task included.
    int running = 0;
    /// Tasks queued for the pool that no thread has taken yet.
    int queued = 0;
    /// Tasks posted to the main thread (onMain, the main queue) that have not run yet.
    int onMain = 0;
    /// Tasks and timers scheduled for later (asyncAfter, the real clock's timers) that fall due
    /// within the time asked about: the next step of work that runs in steps (an animation's
    /// frames, a fade, a short delay before the next part of a change).
    int dueSoon = 0;

    [[nodiscard]] bool idle() const { return running == 0 && queued == 0 && onMain == 0 && dueSoon == 0; }
};

/// The queues now, with what falls due within `soonMs` milliseconds. Thread-safe.
[[nodiscard]] QueueActivity queueActivity(qint64 soonMs = 0);

} // namespace purgo::platform
