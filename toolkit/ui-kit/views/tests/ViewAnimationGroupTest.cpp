// The animation group: values in between on a hand-driven clock, exact end values, the completion
// once at the end on the main queue, and a zero duration completing on the next turn.
#include "toolkit/ui-kit/views/ViewAnimationGroup.h"

#include "toolkit/cocoa/tests/CocoaTestSupport.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

namespace purgo {
namespace {

TEST(ViewAnimationGroupTest, InterpolatesOnTheClockAndCompletesOnceAtTheEnd)
{
    auto clock = std::make_shared<platform::ManualClock>();
    double width = -1, alpha = -1;
    int completions = 0;
    ViewAnimationGroup::run(0.25, {{180, 64, [&](double v) { width = v; }}, {0, 1, [&](double v) { alpha = v; }}},
                            [&] { ++completions; }, clock);
    EXPECT_DOUBLE_EQ(width, 180) << "the start values apply at once";
    EXPECT_DOUBLE_EQ(alpha, 0);
    // Frames come every 16 ms; after 112 ms the group is 0.448 of the way.
    for (int i = 0; i < 7; ++i) {
        clock->advance(ViewAnimationGroup::frameIntervalMs);
        test::processEvents();
    }
    EXPECT_NEAR(alpha, 0.448, 1e-9);
    EXPECT_NEAR(width, 180 - 116 * 0.448, 1e-9);
    EXPECT_EQ(completions, 0);
    for (int i = 0; i < 20; ++i) {
        clock->advance(ViewAnimationGroup::frameIntervalMs);
        test::processEvents();
    }
    EXPECT_DOUBLE_EQ(width, 64);
    EXPECT_DOUBLE_EQ(alpha, 1);
    EXPECT_EQ(completions, 1);
}

TEST(ViewAnimationGroupTest, ZeroDurationAppliesAtOnceAndCompletesOnTheNextTurn)
{
    double value = 0;
    int completions = 0;
    ViewAnimationGroup::run(0, {{1, 5, [&](double v) { value = v; }}}, [&] { ++completions; });
    EXPECT_DOUBLE_EQ(value, 5);
    EXPECT_EQ(completions, 0);
    test::processEvents();
    EXPECT_EQ(completions, 1);
}

} // namespace
} // namespace purgo
