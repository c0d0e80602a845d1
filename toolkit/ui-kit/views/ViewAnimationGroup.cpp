/*
 * Moves a set of numbers from start to end values in timed frames. run fills a shared group and
 * applies the start values; each frame then computes progress from the clock and schedules the
 * next one until progress reaches 1. The pending timer and main-queue callbacks hold the group, so
 * it lives until its last frame without an outside owner.
 */
#include "toolkit/ui-kit/views/ViewAnimationGroup.h"

#include "platform/Clock.h"
#include "platform/Dispatch.h"

#include <algorithm>

namespace purgo {

namespace {

struct RunningGroup : std::enable_shared_from_this<RunningGroup>
{
    qint64 durationMs = 0;
    qint64 start = 0;
    QList<ViewAnimationGroup::Change> changes;
    std::function<void()> completion;
    platform::ClockPtr clock;

    void applyAt(double progress)
    {
        for (const ViewAnimationGroup::Change &change : std::as_const(changes)) {
            // Halfway from 180 to 64 this applies 180 - 116 * 0.5 = 122; at the end it passes `to`
            // itself, free of rounding.
            if (change.apply)
                change.apply(progress >= 1.0 ? change.to : change.from + (change.to - change.from) * progress);
        }
    }

    void scheduleFrame()
    {
        clock->scheduleTimer(ViewAnimationGroup::frameIntervalMs, [self = shared_from_this()] {
            platform::onMain([self] { self->frame(); });
        });
    }

    void frame()
    {
        // The division relies on run having handled durations of 0 or less before any frame.
        const double progress = std::clamp(double(clock->elapsedSince(start)) / double(durationMs), 0.0, 1.0);
        applyAt(progress);
        if (progress < 1.0) {
            scheduleFrame();
            return;
        }
        if (completion)
            completion();
    }
};

} // namespace

void ViewAnimationGroup::run(double durationSeconds, QList<Change> changes, std::function<void()> completion,
                             platform::ClockPtr clock)
{
    auto group = std::make_shared<RunningGroup>();
    group->changes = std::move(changes);
    group->completion = std::move(completion);
    group->clock = clock ? std::move(clock) : platform::Clock::defaultClock();
    // Rounds to whole milliseconds: 0.25 gives 250, while 0.0004 gives 0 and takes the immediate
    // path.
    group->durationMs = qint64(durationSeconds * 1000.0 + 0.5);
    if (group->durationMs <= 0) {
        group->applyAt(1.0);
        platform::onMain([group] {
            if (group->completion)
                group->completion();
        });
        return;
    }
    group->start = group->clock->monotonicNow();
    group->applyAt(0.0);
    group->scheduleFrame();
}

} // namespace purgo
