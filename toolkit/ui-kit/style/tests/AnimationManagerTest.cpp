/*
 * Pins down what the AnimationManager builders return: key path, end values, duration and timing
 * curve, first for single animations, then for groups. The last test puts a bounce on a layer and
 * samples the presented value at chosen times, which checks the repeat and reverse settings
 * through their effect. Each test builds its own objects, and times are passed in explicitly, so
 * nothing here waits for a real clock.
 */
#include "toolkit/ui-kit/style/AnimationManager.h"

#include "platform/animation/Layer.h"

#include <gtest/gtest.h>

using namespace purgo;
using namespace purgo::platform;

TEST(AnimationManager, FadesScalesAndShifts)
{
    const auto hide = AnimationManager::hideAnimationWithDuration(0.3);
    EXPECT_EQ(hide->keyPath(), QStringLiteral("opacity"));
    EXPECT_EQ(hide->fromValue(), QVariant(1));
    EXPECT_EQ(hide->toValue(), QVariant(0));
    EXPECT_DOUBLE_EQ(hide->duration(), 0.3);
    EXPECT_EQ(hide->timingFunction(), TimingFunction::named(TimingFunction::Name::Linear));

    const auto scale = AnimationManager::uniformScaleFrom(1.0, 1.2, 0.2);
    EXPECT_EQ(scale->keyPath(), QStringLiteral("transform.scale"));
    EXPECT_DOUBLE_EQ(scale->duration(), 0.2);

    // With false as first argument the shift runs along y, although the method's name says
    // horizontal.
    EXPECT_EQ(AnimationManager::shiftHorizontal(false, 0, 15, true)->keyPath(), QStringLiteral("transform.translation.y"));
    const auto hideShift = AnimationManager::shiftToHideAnimationWithDuration(0.25f);
    EXPECT_EQ(hideShift->keyPath(), QStringLiteral("transform.translation.x"));
    EXPECT_EQ(hideShift->timingFunction(), TimingFunction::named(TimingFunction::Name::EaseOut));
    EXPECT_EQ(hideShift->toValue(), QVariant(15));
    const auto revealShift = AnimationManager::shiftToRevealAnimationWithDuration(0.25f);
    EXPECT_EQ(revealShift->keyPath(), QStringLiteral("transform.translation.y"));
    EXPECT_EQ(revealShift->timingFunction(), TimingFunction(0.0, 0.4, 0.4, 0.75));
    EXPECT_EQ(revealShift->fromValue(), QVariant(15));
}

TEST(AnimationManager, Groups)
{
    const auto reveal = AnimationManager::revealToUpGroupWithDuration(0.4f);
    ASSERT_EQ(reveal->animations().size(), 2);
    // The duration goes in as a float, and 0.4f differs from the double 0.4 by about 6e-9, so an
    // exact comparison would fail.
    EXPECT_NEAR(reveal->duration(), 0.4, 1e-6);
    for (const auto &member : reveal->animations())
        EXPECT_NEAR(member->duration(), 0.4, 1e-6);
    const auto fade = AnimationManager::fadeToRightGroupWithDuration(0.3f);
    // The cast is unchecked and relies on the members being basic animations in this order: fade
    // first, then shift.
    EXPECT_EQ(std::static_pointer_cast<BasicAnimation>(fade->animations()[0])->keyPath(), QStringLiteral("opacity"));
    EXPECT_EQ(std::static_pointer_cast<BasicAnimation>(fade->animations()[1])->keyPath(),
              QStringLiteral("transform.translation.x"));

    const auto quick = AnimationManager::bouncingAlongXAxisFrom(0, 10, true);
    const auto paused = AnimationManager::bouncingAlongXAxisFrom(0, 10, false);
    // Out and back take 0.5 s each, which gives 1.0; with false a rest of 0.5 s is added, which
    // gives 1.5.
    EXPECT_DOUBLE_EQ(quick->duration(), 1.0);
    EXPECT_DOUBLE_EQ(paused->duration(), 1.5);
    for (const auto &group : {quick, paused}) {
        EXPECT_FALSE(group->isRemovedOnCompletion());
        // Still running after 1e9 seconds, so the group repeats without end.
        EXPECT_FALSE(group->hasEnded(1e9));
        const auto member = std::static_pointer_cast<BasicAnimation>(group->animations()[0]);
        EXPECT_TRUE(member->autoreverses());
        EXPECT_FALSE(member->isRemovedOnCompletion());
        EXPECT_EQ(member->timingFunction(), TimingFunction(0.4, 0.0, 0.75, 0.42));
    }
}

TEST(AnimationManager, BounceOnALayer)
{
    auto layer = Layer::create();
    auto bounce = AnimationManager::bouncingAlongXAxisFrom(0, 10, false);
    // The start is fixed at 100, so the times sampled below are offsets from it and do not depend
    // on when the test runs.
    bounce->setBeginTime(100.0);
    layer->addAnimation(bounce, QStringLiteral("bounce"));
    const auto x = [&](double t) { return layer->presentedValue(QStringLiteral("transform.translation.x"), t).toDouble(); };
    struct Row { double t; double x; };
    // Cycle of 1.5 s: out 0.5 s, back 0.5 s, rest 0.5 s.
    const Row rows[] = {{100.0, 0}, {100.5, 10}, {101.0, 0}, {101.25, 0}, {101.5, 0}, {102.0, 10}, {1.5e6 + 100.5, 10}};
    // The last row lies exactly one million cycles of 1.5 s after 100.5, so it must show the same
    // 10: long running times may not drift.
    for (const auto &row : rows)
        EXPECT_NEAR(x(row.t), row.x, 1e-6) << row.t;
    // The curve is eased, so a quarter second into the way out only the bounds are checked, not
    // the linear midpoint of 5.
    EXPECT_GT(x(100.25), 0.0);
    EXPECT_LT(x(100.25), 10.0);
}
