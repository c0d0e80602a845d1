/*
 * Checks the values that animations yield at chosen times. The fixture installs a manual clock and
 * a layer; its tests attach an animation and read the result through presentedValue, passing the
 * time explicitly, so nothing waits. The AnimationTiming tests need no layer and ask the animation
 * itself through simpleTime and hasEnded. The installed clock is shared by the process, so
 * TearDown puts the monotonic one back after each fixture test.
 */
#include "platform/animation/Animation.h"
#include "platform/animation/Layer.h"

#include <gtest/gtest.h>

#include <limits>

using namespace purgo::platform;

namespace {

class AnimationValues : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clock = std::make_shared<ManualMediaClock>(100.0);
        setMediaClock(clock);
        layer = Layer::create();
        // The model value lies outside the ramp's 0…10, so reading 100 shows that the animation
        // has no effect at that time.
        layer->setZPosition(100.0);
    }
    void TearDown() override { setMediaClock(nullptr); }

    // zPosition from 0 to 10 during [begin, begin + 2), linear unless told.
    std::shared_ptr<BasicAnimation> ramp(double begin, double duration = 2.0)
    {
        auto animation = BasicAnimation::create(QStringLiteral("zPosition"));
        animation->setFromValue(0.0);
        animation->setToValue(10.0);
        animation->setBeginTime(begin);
        animation->setDuration(duration);
        return animation;
    }
    double shown(double time) { return layer->presentedValue(QStringLiteral("zPosition"), time).toDouble(); }

    std::shared_ptr<ManualMediaClock> clock;
    LayerPtr layer;
};

} // namespace

TEST_F(AnimationValues, FillModesOutsideTheActiveTime)
{
    struct Row
    {
        const char *name;
        FillMode mode;
        // Expected values at 100.5, 101, 102, 103 and 200. The active time excludes its end, so
        // atEnd already shows the fill, or the model value where the mode has none.
        double before, atStart, middle, atEnd, after;
    };
    // Animation over layer time [101, 103); the model value is 100.
    const Row rows[] = {
        {"removed", FillMode::Removed, 100, 0, 5, 100, 100},
        {"forwards", FillMode::Forwards, 100, 0, 5, 10, 10},
        {"backwards", FillMode::Backwards, 0, 0, 5, 100, 100},
        {"both", FillMode::Both, 0, 0, 5, 10, 10},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        layer->removeAllAnimations();
        auto animation = ramp(101.0);
        animation->setFillMode(row.mode);
        // Removal on completion is the default and would hide the forward fill after 103.
        animation->setRemovedOnCompletion(false);
        layer->addAnimation(animation, QStringLiteral("ramp"));
        EXPECT_DOUBLE_EQ(shown(100.5), row.before);
        EXPECT_DOUBLE_EQ(shown(101.0), row.atStart);
        EXPECT_DOUBLE_EQ(shown(102.0), row.middle);
        EXPECT_DOUBLE_EQ(shown(103.0), row.atEnd);
        EXPECT_DOUBLE_EQ(shown(200.0), row.after);
    }
}

TEST_F(AnimationValues, RemovalOnCompletionWinsOverForwardFill)
{
    auto animation = ramp(101.0);
    animation->setFillMode(FillMode::Forwards);
    layer->addAnimation(animation, QStringLiteral("ramp")); // removed on completion by default
    // 1.9 of 2 seconds have passed, so the ramp stands at 0.95 × 10 = 9.5.
    EXPECT_NEAR(shown(102.9), 9.5, 1e-9);
    // The model value is back as soon as the time is over, before advance takes the ended
    // animation off the layer.
    EXPECT_DOUBLE_EQ(shown(103.0), 100.0);
    layer->advance(103.0);
    EXPECT_TRUE(layer->animationKeys().isEmpty());
}

TEST_F(AnimationValues, TimingFunctionsShapeTheValues)
{
    struct Row
    {
        const char *name;
        TimingFunction function;
        double quarter, half, threeQuarters;
    };
    // Each number is ten times the eased progress at 0.25, 0.5 and 0.75. Ease-in and ease-out
    // mirror each other, so their opposite entries add up to 10: 0.93465 + 9.06535.
    const Row rows[] = {
        {"linear", TimingFunction::named(TimingFunction::Name::Linear), 2.5, 5.0, 7.5},
        {"ease-in", TimingFunction::named(TimingFunction::Name::EaseIn), 0.93465, 3.15357, 6.21862},
        {"ease-out", TimingFunction::named(TimingFunction::Name::EaseOut), 3.78138, 6.84643, 9.06535},
        {"ease-in-ease-out", TimingFunction::named(TimingFunction::Name::EaseInEaseOut), 1.29162, 5.0, 8.70838},
        {"default", TimingFunction::named(TimingFunction::Name::Default), 4.08511, 8.02403, 9.60459},
        {"custom (0, 0.4) (0.4, 0.75)", TimingFunction(0.0, 0.4, 0.4, 0.75), 5.31494, 7.36368, 8.83944},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        auto animation = ramp(101.0);
        animation->setTimingFunction(row.function);
        // The rows share one key, and each expects its own animation to show rather than the
        // previous row's.
        layer->addAnimation(animation, QStringLiteral("ramp"));
        EXPECT_NEAR(shown(101.5), row.quarter, 1e-4);
        EXPECT_NEAR(shown(102.0), row.half, 1e-4);
        EXPECT_NEAR(shown(102.5), row.threeQuarters, 1e-4);
    }
}

TEST(AnimationTiming, RepeatsReversesSpeedAndOffset)
{
    struct Row
    {
        const char *name;
        double repeatCount;
        bool autoreverses;
        double speed;
        double timeOffset;
        double at;
        // Progress within one cycle, from 0 to 1; nullopt when the animation has no effect at that
        // time.
        std::optional<double> simple;
    };
    // With autoreverses a cycle lasts 2: at 1.75 the way back has 2 − 1.75 = 0.25 left, and at 1e6
    // + 1.25 the even 1e6 drops out, leaving 2 − 1.25 = 0.75. Speed 2 turns 0.25 into 0.5, and an
    // offset of 0.5 is added to the time. After the end, forward fill holds the last progress
    // reached: 1 after two whole cycles, 0.5 after one and a half.
    const double infinite = std::numeric_limits<double>::infinity();
    // Duration 1, begin 0, fill forwards.
    const Row rows[] = {
        {"first cycle", 2, false, 1, 0, 0.5, 0.5},
        {"second cycle", 2, false, 1, 0, 1.25, 0.25},
        {"end of two cycles", 2, false, 1, 0, 5.0, 1.0},
        {"reverse half", 1, true, 1, 0, 1.75, 0.25},
        {"end of a reversed cycle is the start", 1, true, 1, 0, 9.0, 0.0},
        {"fractional repeat ends part-way", 1.5, false, 1, 0, 9.0, 0.5},
        {"endless", infinite, false, 1, 0, 1e6 + 0.25, 0.25},
        {"endless and reversing", infinite, true, 1, 0, 1e6 + 1.25, 0.75},
        {"double speed", 1, false, 2, 0, 0.25, 0.5},
        {"time offset", 1, false, 1, 0.5, 0.0, 0.5},
        {"before the start without backward fill", 1, false, 1, 0, -0.5, std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        auto animation = BasicAnimation::create(QStringLiteral("opacity"));
        animation->setDuration(1.0);
        animation->setRepeatCount(row.repeatCount);
        animation->setAutoreverses(row.autoreverses);
        animation->setSpeed(row.speed);
        animation->setTimeOffset(row.timeOffset);
        animation->setFillMode(FillMode::Forwards);
        const auto simple = animation->simpleTime(row.at);
        // A mismatch ends the test here, so the dereferences below run only when both sides hold a
        // value.
        ASSERT_EQ(simple.has_value(), row.simple.has_value());
        if (simple) {
            EXPECT_NEAR(*simple, *row.simple, 1e-9);
        }
    }
}

TEST(AnimationTiming, EndlessNeverEndsAndZeroDurationMeansAQuarterSecond)
{
    auto endless = BasicAnimation::create(QStringLiteral("opacity"));
    endless->setDuration(1.0);
    endless->setRepeatCount(3.4028235e38); // the largest float, used as "for ever"
    EXPECT_FALSE(endless->hasEnded(1e12));

    // No duration is set, so the quarter second stands in for it; the end itself, 0.25, already
    // counts as ended.
    auto unset = BasicAnimation::create(QStringLiteral("opacity"));
    EXPECT_DOUBLE_EQ(unset->effectiveDuration(), 0.25);
    EXPECT_FALSE(unset->hasEnded(0.2));
    EXPECT_TRUE(unset->hasEnded(0.25));
}

TEST_F(AnimationValues, KeyframesWithKeyTimesAndDiscreteMode)
{
    auto keyframes = KeyframeAnimation::create(QStringLiteral("zPosition"));
    keyframes->setValues({0.0, 10.0, 0.0});
    // Key times are fractions of the 4-second duration: 10 is reached 1 second in, at 102. At
    // 103.5 the progress is 0.625, and (0.625 − 0.25) / 0.75 is half of the second segment.
    keyframes->setKeyTimes({0.0, 0.25, 1.0});
    keyframes->setBeginTime(101.0);
    keyframes->setDuration(4.0);
    layer->addAnimation(keyframes, QStringLiteral("k"));
    EXPECT_DOUBLE_EQ(shown(101.5), 5.0);  // half-way to the first key time
    EXPECT_DOUBLE_EQ(shown(102.0), 10.0);
    EXPECT_DOUBLE_EQ(shown(103.5), 5.0);  // half of the long second segment

    // Discrete mode does not interpolate: 0 holds until the key time at 102, then 10 holds.
    keyframes->setCalculationMode(KeyframeAnimation::CalculationMode::Discrete);
    layer->addAnimation(keyframes, QStringLiteral("k"));
    EXPECT_DOUBLE_EQ(shown(101.5), 0.0);
    EXPECT_DOUBLE_EQ(shown(102.5), 10.0);
}

TEST_F(AnimationValues, GroupMembersRunInTheGroupsTime)
{
    auto move = BasicAnimation::create(QStringLiteral("position.x"));
    move->setFromValue(0.0);
    move->setToValue(10.0);
    // A member's begin time counts from the start of the group's cycle, not in layer time.
    move->setBeginTime(0.5); // half a second into the group
    move->setDuration(1.0);
    auto fade = BasicAnimation::create(QStringLiteral("opacity"));
    fade->setFromValue(1.0);
    fade->setToValue(0.0);
    fade->setDuration(2.0);
    auto group = AnimationGroup::create();
    group->setAnimations({move, fade});
    group->setBeginTime(101.0);
    group->setDuration(2.0);
    group->setRepeatCount(2);
    layer->addAnimation(group, QStringLiteral("group"));

    EXPECT_DOUBLE_EQ(layer->presentedValue(QStringLiteral("position.x"), 101.25).toDouble(), 0.0); // member not begun
    // One second into the group the move has run 0.5 of its 1 second, and the fade 1 of its 2.
    EXPECT_DOUBLE_EQ(layer->presentedValue(QStringLiteral("position.x"), 102.0).toDouble(), 5.0);
    EXPECT_DOUBLE_EQ(layer->presentedValue(QStringLiteral("opacity"), 102.0).toDouble(), 0.5);
    // Three seconds in, the second cycle is at 1 second, so the value matches the one at 102. Two
    // cycles of 2 seconds end at 105.
    EXPECT_DOUBLE_EQ(layer->presentedValue(QStringLiteral("position.x"), 104.0).toDouble(), 5.0); // second cycle
    EXPECT_DOUBLE_EQ(layer->presentedValue(QStringLiteral("position.x"), 106.0).toDouble(), 0.0); // over: model
}
