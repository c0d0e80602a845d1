#pragma once

#include "platform/Clock.h"

#include <QtCore/QList>

#include <functional>
#include <memory>

namespace purgo {

/// Changes a few view properties together over a short time: each change is a number moved from
/// `from` to `to` and applied through `apply` (a constraint constant, an alpha, a hidden state
/// read from the number). Frames run on the main queue, timed by `clock`; the last frame applies
/// every `to` exactly, then `completion` runs on the main queue. A duration of 0 applies the end
/// values at once and completes on the next main-queue turn.
///
///     ViewAnimationGroup::run(0.25, {{180, 64, [=](double w) { iconWidth = w; relayout(); }}},
///                             [] { done(); });
class ViewAnimationGroup final
{
public:
    struct Change
    {
        double from = 0;
        double to = 0;
        std::function<void(double value)> apply;
    };

    /// Frames are this many milliseconds apart.
    static constexpr int frameIntervalMs = 16;

    static void run(double durationSeconds, QList<Change> changes, std::function<void()> completion = {},
                    platform::ClockPtr clock = platform::Clock::defaultClock());
};

} // namespace purgo
