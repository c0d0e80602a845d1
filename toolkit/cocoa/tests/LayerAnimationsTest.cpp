/*
 * Checks how animations are moved back in time so that a layer looks as if its scene had already
 * played for a while, how repeating animations are chained, and how a block runs without implicit
 * animations. Appliers collect animations first and act on the layer when applied, shifting begin
 * times and writing end values that are already reached. The repetition manager is the delegate of
 * the animations it schedules, so each finished one leads to the next. Time comes from a manual
 * clock standing at 1000, or from explicit times passed to the layer, so results are exact.
 */
#include "toolkit/cocoa/LayerAnimations.h"

#include "platform/animation/MediaTiming.h"

#include <gtest/gtest.h>

using namespace purgo;
using namespace purgo::platform;

namespace {

// Ended animations stay on the layer and hold their end value, so tests can still find them by
// key. Without a from value, the motion starts at the layer's model value.
std::shared_ptr<BasicAnimation> basic(const QString &keyPath, double begin, double duration, const QVariant &to,
                                      const QVariant &from = {})
{
    auto animation = BasicAnimation::create(keyPath);
    animation->setBeginTime(begin);
    animation->setDuration(duration);
    animation->setToValue(to);
    animation->setFromValue(from);
    animation->setFillMode(FillMode::Forwards);
    animation->setRemovedOnCompletion(false);
    return animation;
}

class LayerAnimations : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clock = std::make_shared<ManualMediaClock>(1000.0);
        setMediaClock(clock);
        layer = Layer::create();
    }
    void TearDown() override
    {
        layer->removeAllAnimations(); // ends the delegate cycles
        // The clock is shared by all layers, so it is taken back here and the next test does not
        // inherit it.
        setMediaClock(nullptr);
    }
    std::shared_ptr<ManualMediaClock> clock;
    LayerPtr layer;
};

} // namespace

TEST_F(LayerAnimations, EndedAnimationsLeaveTheLastEndingValue)
{
    InstantAnimationApplier applier(layer);
    applier.addAnimation(basic(QStringLiteral("opacity"), 0, 1.0, 1), QStringLiteral("a"));
    applier.addAnimation(basic(QStringLiteral("opacity"), 0, 2.0, 0), QStringLiteral("b"));
    layer->setOpacity(0.5);
    // The animations end at 1 and 2, both before the offset of 3, so neither is put on the layer
    // and only the later end value, 0, remains in the model.
    applier.applyAnimations(3.0, 0.0);
    EXPECT_DOUBLE_EQ(layer->opacity(), 0.0);
    EXPECT_TRUE(layer->animationKeys().isEmpty());
}

TEST_F(LayerAnimations, EndAtExactlyOffsetPlusNowIsNotWritten)
{
    InstantAnimationApplier applier(layer);
    applier.addAnimation(basic(QStringLiteral("opacity"), 3.0, 2.0, 0.25), QStringLiteral("a"));
    applier.applyAnimations(0.0, 5.0); // end 5 == 0 + 5
    EXPECT_DOUBLE_EQ(layer->opacity(), 1.0);
    EXPECT_EQ(layer->animationKeys(), QStringList{QStringLiteral("a")});

    InstantAnimationApplier later(layer);
    later.addAnimation(basic(QStringLiteral("opacity"), 3.0, 2.0, 0.25), QStringLiteral("b"));
    // One thousandth past the end is enough for the value to be written, so the comparison is
    // strict. A second applier is used because the first one still holds its own animation.
    later.applyAnimations(0.0, 5.001);
    EXPECT_DOUBLE_EQ(layer->opacity(), 0.25);
}

TEST_F(LayerAnimations, AnimationsWithoutKeyPathOrToValue)
{
    InstantAnimationApplier applier(layer);
    applier.addAnimation(basic(QString(), 0, 1.0, 0.0), QStringLiteral("nameless"));
    applier.addAnimation(basic(QStringLiteral("opacity"), 0, 1.0, QVariant()), QStringLiteral("noTarget"));
    // Both would have ended by 5, the point where an end value is normally written. One names no
    // property and the other has no value to write, so the opacity keeps its default of 1.
    applier.applyAnimations(5.0, 0.0);
    EXPECT_DOUBLE_EQ(layer->opacity(), 1.0); // the model is never set to an empty value
    EXPECT_TRUE(layer->animationKeys().isEmpty());
}

TEST_F(LayerAnimations, ZeroOffsetAddsFutureAnimationsUnchanged)
{
    InstantAnimationApplier applier(layer);
    applier.addAnimation(basic(QStringLiteral("position.y"), 1010.0, 1.0, 40.0), QStringLiteral("rise"));
    applier.addAnimation(basic(QStringLiteral("opacity"), 1012.0, 1.0, 0.0), QStringLiteral("fade"));
    applier.applyAnimations(0.0);
    EXPECT_EQ(layer->animationKeys().size(), 2);
    EXPECT_DOUBLE_EQ(layer->animationForKey(QStringLiteral("rise"))->beginTime(), 1010.0);
    EXPECT_DOUBLE_EQ(layer->animationForKey(QStringLiteral("fade"))->beginTime(), 1012.0);
    EXPECT_DOUBLE_EQ(layer->value(QStringLiteral("position.y")).toDouble(), 0.0);
}

TEST_F(LayerAnimations, SixSecondsOffsetShowsTheSceneAsAlreadyPlayed)
{
    // Absolute begin times in layer time, as the illustrations build them.
    InstantAnimationApplier applier(layer);
    applier.addAnimation(basic(QStringLiteral("opacity"), 1001.0, 1.0, 0.0), QStringLiteral("fade"));
    applier.addAnimation(basic(QStringLiteral("position.x"), 1004.0, 4.0, 80.0), QStringLiteral("slide"));
    // Both begin times move back by 6. The fade then runs from 995 to 996 and is over at 1000; the
    // slide runs from 998 to 1002, so at 1000 it has covered 2 of its 4 seconds, 40 of 80.
    applier.applyAnimations(6.0, layer->currentTime());

    // The fade ended before now + 6: its end value is in the model and it is shown at once.
    EXPECT_DOUBLE_EQ(layer->opacity(), 0.0);
    EXPECT_DOUBLE_EQ(layer->animationForKey(QStringLiteral("fade"))->beginTime(), 995.0);
    EXPECT_DOUBLE_EQ(layer->presentedValue(QStringLiteral("opacity"), 1000.0).toDouble(), 0.0);
    // The slide is half-way at once.
    EXPECT_DOUBLE_EQ(layer->presentedValue(QStringLiteral("position.x"), 1000.0).toDouble(), 40.0);
    EXPECT_DOUBLE_EQ(layer->presentedValue(QStringLiteral("position.x"), 1002.0).toDouble(), 80.0);
}

TEST_F(LayerAnimations, AnimationUnderWayAtTheOffsetStartsTheModelWhereItGotTo)
{
    // The fade has no from value, so this model value is the 0 from which its progress is
    // computed.
    layer->setOpacity(0.0);
    InstantAnimationApplier applier(layer);
    auto fadeIn = basic(QStringLiteral("opacity"), 2.0, 4.0, 1.0);
    applier.addAnimation(fadeIn, QStringLiteral("fadeIn"));
    // The very low current time keeps the end value from being written, as 6 is not before 3 −
    // 100. The opacity checked below therefore comes from the progress at the offset alone.
    applier.applyAnimations(3.0, -100.0); // begin 2 < 3 ≤ end 6
    EXPECT_DOUBLE_EQ(layer->opacity(), 0.25); // 0 + (3 − 2) × (1 − 0) ÷ 4
    // The applier shifts the very object it was given, 2 − 3 = −1, so applying is not idempotent:
    // each further call subtracts its offset again.
    EXPECT_DOUBLE_EQ(fadeIn->beginTime(), -1.0);
    ASSERT_TRUE(layer->animationForKey(QStringLiteral("fadeIn")));

    // Applying again moves the stored animation again.
    applier.applyAnimations(1.0, -100.0);
    EXPECT_DOUBLE_EQ(fadeIn->beginTime(), -2.0);
}

TEST_F(LayerAnimations, RepetitionChainKeepsTwoPerBaseAnimation)
{
    auto manager = RepeatingAnimationsManager::create(layer, 2.0);
    std::vector<std::pair<qsizetype, qsizetype>> finished;
    manager->setOnFinishedAnimation([&](qsizetype i, qsizetype count) { finished.emplace_back(i, count); });
    manager->addBaseAnimation(basic(QStringLiteral("opacity"), 1001.0, 1.0, 0.0, 1.0));
    manager->addBaseAnimation(basic(QStringLiteral("position.x"), 1001.0, 10.0, 5.0, 0.0));
    manager->startAnimations();
    EXPECT_EQ(layer->animationKeys(), (QStringList{QStringLiteral("0-0"), QStringLiteral("1-0")}));

    // The next repetition begins at 1001 + 2 = 1003, one interval after the first began, not after
    // it ended. The finished one stays beside it, so that its end value fills the gap from 1002 to
    // 1003.
    layer->advance(1002.0); // (0, 0) finishes
    EXPECT_EQ(layer->animationKeys(), (QStringList{QStringLiteral("0-0"), QStringLiteral("1-0"), QStringLiteral("0-1")}));
    EXPECT_DOUBLE_EQ(layer->animationForKey(QStringLiteral("0-1"))->beginTime(), 1003.0);

    // The repetition from 1003 ends here. Its successor is added and the one before it is dropped,
    // which keeps the layer from collecting finished animations however long the chain runs.
    layer->advance(1004.0); // (0, 1) finishes
    EXPECT_EQ(layer->animationKeys(), (QStringList{QStringLiteral("1-0"), QStringLiteral("0-1"), QStringLiteral("0-2")}));
    EXPECT_DOUBLE_EQ(layer->animationForKey(QStringLiteral("0-2"))->beginTime(), 1005.0);
    ASSERT_EQ(finished.size(), 2u);
    // The callback gets the index of the base animation and the number of base animations, not the
    // number of the repetition, so both calls report the same pair.
    EXPECT_EQ(finished[0], (std::pair<qsizetype, qsizetype>(0, 2)));
    EXPECT_EQ(finished[1], (std::pair<qsizetype, qsizetype>(0, 2)));

    // Between repetitions the finished one holds its end state.
    EXPECT_DOUBLE_EQ(layer->presentedValue(QStringLiteral("opacity"), 1004.5).toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(layer->presentedValue(QStringLiteral("opacity"), 1005.5).toDouble(), 0.5);

    // A removal stops the chain: nothing is scheduled for an unfinished stop.
    layer->removeAnimation(QStringLiteral("0-2"));
    // Well past 1006, where the removed repetition would have ended, yet before 1011, where the
    // other base animation ends, so a new key could only come from the broken chain.
    layer->advance(1010.0);
    EXPECT_FALSE(layer->animationForKey(QStringLiteral("0-3")));
}

TEST_F(LayerAnimations, RepetitionEdgeCases)
{
    auto manager = RepeatingAnimationsManager::create(layer, 1.0);
    auto base = manager->addBaseAnimation(basic(QStringLiteral("opacity"), 1010.0, 1.0, 0.0));
    manager->addRepetition(1, 0, std::nullopt); // index == count: nothing
    EXPECT_TRUE(layer->animationKeys().isEmpty());

    manager->startAnimations(2.0);
    // Each start shifts the base animation again, 1010 − 2 − 2 = 1006, and replaces the first
    // repetition under the same key.
    manager->startAnimations(2.0);
    EXPECT_DOUBLE_EQ(base->beginTime(), 1006.0); // moved back twice
    EXPECT_DOUBLE_EQ(layer->animationForKey(QStringLiteral("0-0"))->beginTime(), 1006.0);

    // A stop that is not one of the layer's repetitions is ignored.
    manager->animationDidStop(base, true);
    EXPECT_EQ(layer->animationKeys(), QStringList{QStringLiteral("0-0")});
    EXPECT_EQ(RepeatingAnimationsManager::key(12, 3), QStringLiteral("12-3"));
}

TEST_F(LayerAnimations, UnparsableKeysCountAsTheFirstRepetitionOfTheFirstAnimation)
{
    auto manager = RepeatingAnimationsManager::create(layer, 1.0);
    manager->addBaseAnimation(basic(QStringLiteral("opacity"), 1001.0, 1.0, 0.0));
    auto stray = basic(QStringLiteral("opacity"), 1001.0, 1.0, 0.0);
    // The manager was never started, so a second repetition can only result from this stray
    // animation's stop, its key being read as index 0, repetition 0.
    stray->setDelegate(manager);
    layer->addAnimation(stray, QStringLiteral("x-y-z"));
    layer->advance(1002.0);
    EXPECT_TRUE(layer->animationForKey(QStringLiteral("0-1")));
}

namespace {
// Statics, so that the callback below touches nothing of its own after replacing itself.
bool g_probeAlive = false;
bool g_aliveAfterReplacing = false;
int g_calls = 0;
// Mirrors its own lifetime in a flag. The callback holds it through a shared pointer, so copies of
// the callback share one probe and the flag falls when the last copy is gone.
struct Probe
{
    Probe() { g_probeAlive = true; }
    ~Probe() { g_probeAlive = false; }
};
} // namespace

TEST_F(LayerAnimations, FinishCallbackMayReplaceItself)
{
    auto manager = RepeatingAnimationsManager::create(layer, 1.0);
    manager->addBaseAnimation(basic(QStringLiteral("opacity"), 1001.0, 1.0, 0.0));
    // A one-shot callback: it clears itself; what it captured must outlive the call.
    manager->setOnFinishedAnimation([probe = std::make_shared<Probe>(), manager = manager.get()](qsizetype, qsizetype) {
        ++g_calls;
        // This drops the stored callback while it is still running. The manager must hold it until
        // the call returns, or the captures would be destroyed under the running code.
        manager->setOnFinishedAnimation(nullptr);
        g_aliveAfterReplacing = g_probeAlive;
    });
    manager->startAnimations();
    layer->advance(1002.0);
    // The second repetition has finished with no callback set; the chain must go on regardless.
    layer->advance(1004.0);
    EXPECT_EQ(g_calls, 1);
    EXPECT_TRUE(g_aliveAfterReplacing);
    EXPECT_FALSE(g_probeAlive); // released once the call is over
    EXPECT_TRUE(layer->animationForKey(QStringLiteral("0-2")));
}

TEST_F(LayerAnimations, ApplierWithRepetitionStartsBothWithTheSameOffset)
{
    InstantAnimationApplierWithRepetition applier(layer, 1.5);
    applier.addAnimation(basic(QStringLiteral("opacity"), 1010.0, 1.0, 0.0), QStringLiteral("fade"));
    auto spin = applier.addRepeatingAnimation(basic(QStringLiteral("transform.rotation.z"), 1010.0, 1.0, 3.0));
    // One call hands the same offset to the plain and the repeating animation, 1010 − 4 = 1006 for
    // both, so the two stay in step.
    applier.applyAnimations(4.0);
    EXPECT_DOUBLE_EQ(layer->animationForKey(QStringLiteral("fade"))->beginTime(), 1006.0);
    EXPECT_DOUBLE_EQ(spin->beginTime(), 1006.0);
    EXPECT_TRUE(layer->animationForKey(QStringLiteral("0-0")));
    EXPECT_DOUBLE_EQ(applier.repeatingAnimationsManager()->repeatingInterval(), 1.5);
}

TEST_F(LayerAnimations, RelativeToAnotherLayersTime)
{
    auto other = Layer::create();
    other->setTimeOffset(50.0);
    InstantAnimationApplier applier(layer);
    auto fade = basic(QStringLiteral("opacity"), 1045.0, 1.0, 0.5);
    applier.addAnimation(fade, QStringLiteral("fade"));
    // The fade ends at 1046, before 1050 but after this layer's own 1000, so its end value is
    // written only if the other layer's time is used.
    applier.applyAnimations(0.0, *other); // now = 1050 in the other layer's time
    EXPECT_DOUBLE_EQ(layer->opacity(), 0.5);
}

TEST(PerformWithoutAnimation, ReturnsTheBlocksValueInsideADisabledTransaction)
{
    auto layer = Layer::create();
    const int result = performWithoutAnimation([&] {
        EXPECT_TRUE(Transaction::disableActions());
        layer->setOpacity(0.3);
        return 42;
    });
    EXPECT_EQ(result, 42);
    // The setting must not outlast the block, or later changes elsewhere would silently lose their
    // implicit animations.
    EXPECT_FALSE(Transaction::disableActions());
    EXPECT_TRUE(layer->animationKeys().isEmpty());
    // With no implicit animation added, the new opacity is presented at once and not approached
    // over time.
    EXPECT_DOUBLE_EQ(layer->presentedValue(QStringLiteral("opacity"), currentMediaTime()).toDouble(), 0.3);
    performWithoutAnimation([] {}); // a block without a result
    EXPECT_EQ(Transaction::depth(), 0);
}
