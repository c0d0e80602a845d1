/*
 * Checks layers, their animations and their timing by naming exact media times, so no test waits
 * for real time. The fixture installs a manual clock standing at 50 before it creates the layer,
 * and tests attach animations and then either sample the layer at a chosen time or drive it with
 * advance(). Sampling yields the value that shows at that time, while advance() is the step that
 * finishes animations, drops those not meant to stay and tells their delegates. The clock supplies
 * "now" where a test names no time, as with a begin time of zero or currentTime(). Delegates and
 * tree observers here only record what they are told, or react to it, and the test then checks the
 * record.
 */
#include "platform/Clock.h"
#include "platform/animation/Animation.h"
#include "platform/animation/Layer.h"
#include "platform/animation/LayerTransform.h"
#include "platform/animation/LayerValues.h"
#include "platform/animation/Transaction.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QSizeF>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>

using namespace purgo::platform;

namespace {

// One call of animationDidStop. The weak reference locks only while something else, normally the
// layer, still holds the attached animation.
struct StopRecord
{
    // Weak: the animation holds its delegate, so a strong reference back would keep both alive.
    std::weak_ptr<Animation> animation;
    bool finished;
};

// Keeps stops in the order they arrive. One instance can serve several animations, so tests tell
// the calls apart by index and by the animation recorded.
class RecordingDelegate final : public AnimationDelegate
{
public:
    void animationDidStop(const AnimationPtr &animation, bool finished) override
    {
        stops.push_back({animation, finished});
    }
    std::vector<StopRecord> stops;
};

class LayerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // At 50 the many animations that begin at 60 are still to come, and a begin time replaced
        // by "now" can be told from a literal zero.
        clock = std::make_shared<ManualMediaClock>(50.0);
        // The clock is set through a free function and not on the layer, so it would stay set
        // after the test if TearDown() did not take it back.
        setMediaClock(clock);
        layer = Layer::create(QStringLiteral("layer"));
    }
    void TearDown() override { setMediaClock(nullptr); }

    // Builds a linear opacity animation: fade(0, 1, 60, 1) shows 0.5 at 60.5. It leaves fill mode,
    // removal and delegate at their defaults, so a test that needs the end value to stay must set
    // both the fill mode and removedOnCompletion.
    std::shared_ptr<BasicAnimation> fade(double from, double to, double begin, double duration)
    {
        auto animation = BasicAnimation::create(QStringLiteral("opacity"));
        animation->setFromValue(from);
        animation->setToValue(to);
        animation->setBeginTime(begin);
        animation->setDuration(duration);
        return animation;
    }

    std::shared_ptr<ManualMediaClock> clock;
    LayerPtr layer;
};

} // namespace

TEST_F(LayerFixture, KeyPathsReadAndWriteParts)
{
    // Starting values that differ from zero show whether writing one part leaves the others alone:
    // position.y = 9 must give (5, 9), not (0, 9).
    layer->setBounds(QRectF(0, 0, 40, 20));
    layer->setPosition(QPointF(5, 6));
    struct Row
    {
        const char *keyPath;
        QVariant value;
        const char *checkPath;
        QVariant expected;
    };
    // The rows run in order on one layer and build on each other. Writing transform.scale = 2 sets
    // both axes, and the next row sets only x to 3, so y must still read 2. Moving or dropping a
    // row can change what later rows expect.
    const Row rows[] = {
        {"position.y", 9.0, "position", QPointF(5, 9)},
        {"bounds.size.width", 80.0, "bounds", QRectF(0, 0, 80, 20)},
        {"bounds.origin.x", 3.0, "bounds.origin", QPointF(3, 0)},
        {"transform.scale", 2.0, "transform.scale.y", 2.0},
        {"transform.scale.x", 3.0, "transform.scale.y", 2.0},
        {"transform.rotation.z", M_PI, "transform.rotation", M_PI},
        {"transform.translation", QSizeF(4, 5), "transform.translation.y", 5.0},
        {"opacity", 0, "opacity", 0.0}, // an integer becomes the property's number type
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.keyPath);
        EXPECT_TRUE(layer->setValue(QString::fromLatin1(row.keyPath), row.value));
        // Reads mostly through a different path than the one written, which shows that whole
        // values and their parts are views of the same property.
        EXPECT_EQ(layer->value(QString::fromLatin1(row.checkPath)), row.expected);
    }
}

TEST_F(LayerFixture, UnknownKeyPathsAreRefused)
{
    // Four ways to be refused: an unknown property, a part the type lacks, a value that cannot
    // become the needed type, and an invalid QVariant. A refusal returns false and leaves the
    // model at its defaults, which the checks below confirm.
    EXPECT_FALSE(layer->setValue(QStringLiteral("nonsense"), 1.0));
    EXPECT_FALSE(layer->setValue(QStringLiteral("position.z"), 1.0));
    EXPECT_FALSE(layer->setValue(QStringLiteral("position.x"), QStringLiteral("left")));
    EXPECT_FALSE(layer->setValue(QStringLiteral("opacity"), QVariant()));
    EXPECT_DOUBLE_EQ(layer->opacity(), 1.0);
    // A plain number has no parts, so reading one gives an invalid QVariant and not zero.
    EXPECT_FALSE(layer->value(QStringLiteral("opacity.x")).isValid());
    EXPECT_EQ(layer->position(), QPointF());
}

TEST_F(LayerFixture, AddingCopiesAndABeginTimeOfZeroMeansNow)
{
    // Moves "now" away from the fixture's 50, so that the begin time must come from the moment of
    // adding and not from when the layer was created.
    clock->set(70.0);
    auto animation = fade(0, 1, 0.0, 1.0);
    layer->addAnimation(animation, QStringLiteral("fade"));
    const AnimationPtr attached = layer->animationForKey(QStringLiteral("fade"));
    ASSERT_TRUE(attached);
    EXPECT_NE(attached, animation);
    EXPECT_DOUBLE_EQ(attached->beginTime(), 70.0);
    // The resolved begin time is written to the layer's copy only. The caller's object keeps its
    // zero and would mean "now" again if added a second time.
    EXPECT_DOUBLE_EQ(animation->beginTime(), 0.0);

    animation->setDuration(100.0); // later changes to the caller's object do not reach the layer
    EXPECT_DOUBLE_EQ(attached->duration(), 1.0);
    // (70.5 − 70) / 1 = 0.5. With the caller's new duration of 100 it would be 0.005.
    EXPECT_DOUBLE_EQ(layer->presentedValue(QStringLiteral("opacity"), 70.5).toDouble(), 0.5);
}

TEST_F(LayerFixture, ATakenKeyIsReplacedAndTheOldAnimationToldItDidNotFinish)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    auto first = fade(0, 1, 60, 1);
    first->setDelegate(delegate);
    layer->addAnimation(first, QStringLiteral("a"));
    layer->addAnimation(fade(1, 0, 60, 1), QStringLiteral("b"));
    // This strong reference must be taken before the replacement. The delegate's record is weak,
    // and once the layer lets go of the old animation nothing else here would keep it alive for
    // the comparison.
    const AnimationPtr firstAttached = layer->animationForKey(QStringLiteral("a"));

    // Replacing a key also moves it to the end of the order. At 60.5 "b" alone would show 0.5, but
    // the new "a" lies above it and shows 0.3.
    layer->addAnimation(fade(0.2, 0.4, 60, 1), QStringLiteral("a"));
    EXPECT_EQ(layer->animationKeys(), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
    // An assertion that ends the test, because the lines after it index into the vector.
    ASSERT_EQ(delegate->stops.size(), 1u);
    EXPECT_EQ(delegate->stops[0].animation.lock(), firstAttached);
    EXPECT_FALSE(delegate->stops[0].finished);
    // The newest animation is on top.
    EXPECT_DOUBLE_EQ(layer->presentedValue(QStringLiteral("opacity"), 60.5).toDouble(), 0.3);
}

TEST_F(LayerFixture, DidStopReportsFinishOnceAndRemovalAsUnfinished)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    auto kept = fade(0, 1, 60, 1);
    kept->setFillMode(FillMode::Forwards);
    kept->setRemovedOnCompletion(false);
    kept->setDelegate(delegate);
    layer->addAnimation(kept, QStringLiteral("kept"));
    auto running = fade(0, 1, 60, 10);
    // Uses another property so that this animation does not cover the opacity values checked
    // below.
    running->setKeyPath(QStringLiteral("zPosition"));
    running->setDelegate(delegate);
    layer->addAnimation(running, QStringLiteral("running"));

    layer->advance(60.5);
    EXPECT_TRUE(delegate->stops.empty());
    // The end time is not part of the active interval: a fade over [60, 61) has finished at
    // exactly 61. The second advance must not report the same finish again.
    layer->advance(61.0);
    layer->advance(62.0);
    ASSERT_EQ(delegate->stops.size(), 1u);
    // The lock succeeds because removal on completion is off, so the layer still holds the
    // finished animation under its key.
    EXPECT_EQ(delegate->stops[0].animation.lock(), layer->animationForKey(QStringLiteral("kept")));
    EXPECT_TRUE(delegate->stops[0].finished);

    // Forward fill with removal switched off: the end value stays although the model says 1.
    layer->setOpacity(0.25);
    EXPECT_DOUBLE_EQ(layer->presentedValue(QStringLiteral("opacity"), 62.0).toDouble(), 1.0);

    // Removing a finished animation tells nobody; removing a running one says "not finished".
    layer->removeAllAnimations();
    ASSERT_EQ(delegate->stops.size(), 2u);
    EXPECT_FALSE(delegate->stops[1].finished);
    // With nothing attached, the model value shows again, even at a time when the forward fill
    // showed 1 before.
    EXPECT_DOUBLE_EQ(layer->presentedValue(QStringLiteral("opacity"), 62.0).toDouble(), 0.25);
}

TEST_F(LayerFixture, LeavingTheTreeStopsTheAnimationsOfTheSubtree)
{
    auto parent = Layer::create();
    parent->addSublayer(layer);
    auto child = Layer::create();
    layer->addSublayer(child);
    auto delegate = std::make_shared<RecordingDelegate>();
    auto animation = fade(0, 1, 60, 10);
    animation->setDelegate(delegate);
    // The animation sits one level below the layer that gets removed, so the removal has to reach
    // the whole subtree. It has not begun either (the clock is at 50, it begins at 60), and its
    // delegate is still told that it did not finish.
    child->addAnimation(animation, QStringLiteral("fade"));

    layer->removeFromSuperlayer();
    EXPECT_EQ(layer->superlayer(), nullptr);
    EXPECT_TRUE(parent->sublayers().isEmpty());
    EXPECT_TRUE(child->animationKeys().isEmpty());
    ASSERT_EQ(delegate->stops.size(), 1u);
    EXPECT_FALSE(delegate->stops[0].finished);
}

TEST_F(LayerFixture, ALayerThatGoesAwayTakesItsSublayersOutOfTheTree)
{
    // A delegate that holds the layer it animates, as a repeating manager does: without the
    // sublayers leaving the tree when their superlayer goes, the two would keep each other.
    struct Holder final : AnimationDelegate
    {
        // Closes a cycle of strong references: the layer holds its animation, the animation its
        // delegate, and the delegate the layer.
        LayerPtr held;
        std::vector<bool> *stops = nullptr;
        void animationDidStop(const AnimationPtr &, bool finished) override { stops->push_back(finished); }
    };
    // Must outlive the holders, which keep a plain pointer to it and write through it while the
    // parent is being destroyed.
    std::vector<bool> stops;
    auto parent = Layer::create();
    auto child = Layer::create();
    auto grandchild = Layer::create();
    parent->addSublayer(child);
    child->addSublayer(grandchild);
    std::vector<std::weak_ptr<AnimationDelegate>> holders;
    // The braced list holds copies of both pointers, but only until the loop ends, so it does not
    // keep the layers alive for the checks below.
    for (const LayerPtr &target : {child, grandchild}) {
        auto holder = std::make_shared<Holder>();
        holder->held = target;
        holder->stops = &stops;
        auto animation = fade(0, 1, 60, 10);
        animation->setDelegate(holder);
        target->addAnimation(animation, QStringLiteral("fade"));
        holders.push_back(holder);
    }
    const std::weak_ptr<Layer> weakChild = child;
    const std::weak_ptr<Layer> weakGrandchild = grandchild;
    // Gives up the test's own references. From here the child lives through its parent and its
    // holder, the grandchild through the child and its own holder.
    child.reset();
    grandchild.reset();

    // Destroying the parent has to stop the animations at both levels. That releases the
    // delegates, and with them the last references to the two layers.
    parent.reset();
    EXPECT_TRUE(weakChild.expired());
    EXPECT_TRUE(weakGrandchild.expired());
    for (const auto &holder : holders)
        EXPECT_TRUE(holder.expired());
    EXPECT_EQ(stops, (std::vector<bool>{false, false})); // told they did not finish
}

TEST_F(LayerFixture, ADelegateMayAddAndRemoveWhileBeingTold)
{
    // A delegate that chains: on each finish it adds the next and removes the one before.
    struct Chain final : AnimationDelegate
    {
        // A plain pointer, so this delegate adds no ownership of the layer. The fixture's layer
        // outlives the chain.
        Layer *target = nullptr;
        std::weak_ptr<Chain> self;
        int next = 1;
        void animationDidStop(const AnimationPtr &animation, bool finished) override
        {
            // Only a real finish extends the chain, so a stop caused by removal adds nothing. The
            // limit ends it after key "3".
            if (!finished || next > 3)
                return;
            // The copy keeps the delegate and the removal setting, which is why the next link
            // reports back here too and stays attached when it ends.
            auto again = std::static_pointer_cast<BasicAnimation>(animation->copy());
            again->setBeginTime(animation->beginTime() + 1.0);
            target->addAnimation(again, QString::number(next));
            // The animation that just finished has key next − 1, so next − 2 is the one before it.
            // When "1" finishes at 62, next is 2: "2" is added and "0" removed, both while the
            // layer is still busy telling delegates.
            if (next >= 2)
                target->removeAnimation(QString::number(next - 2));
            ++next;
        }
    };
    auto chain = std::make_shared<Chain>();
    chain->target = layer.get();
    auto first = fade(0, 1, 60, 1);
    first->setRemovedOnCompletion(false);
    first->setDelegate(chain);
    layer->addAnimation(first, QStringLiteral("0"));
    // Links end at 61, 62, 63 and 64, and steps of 0.5 are exact in binary, so each end is hit
    // precisely. "2" finishing adds "3" and removes "1"; "3" finishing adds nothing, which leaves
    // "2" and "3".
    for (double t = 60.0; t <= 66.0; t += 0.5)
        layer->advance(t);
    EXPECT_EQ(layer->animationKeys(), (QStringList{QStringLiteral("2"), QStringLiteral("3")}));
    layer->removeAllAnimations(); // breaks the delegate cycle
}

TEST_F(LayerFixture, WithoutAFromValueAnAnimationStartsFromThePresentedValueAtItsBegin)
{
    layer->setValue(QStringLiteral("position"), QPointF(0, 0));
    auto rise = BasicAnimation::create(QStringLiteral("position.y"));
    rise->setFromValue(0.0);
    rise->setToValue(10.0);
    rise->setBeginTime(60.0);
    rise->setDuration(2.0);
    rise->setFillMode(FillMode::Forwards);
    rise->setRemovedOnCompletion(false);
    layer->addAnimation(rise, QStringLiteral("rise"));

    // Starts while `rise` is half-way (y = 5) and goes on to 20.
    auto onwards = BasicAnimation::create(QStringLiteral("position.y"));
    // No from value is set on purpose: the start has to be worked out from what shows beneath this
    // animation at 61.
    onwards->setToValue(20.0);
    onwards->setBeginTime(61.0);
    onwards->setDuration(2.0);
    onwards->setFillMode(FillMode::Forwards);
    onwards->setRemovedOnCompletion(false);
    layer->addAnimation(onwards, QStringLiteral("onwards"));

    const auto y = [&](double t) { return layer->presentedValue(QStringLiteral("position.y"), t).toDouble(); };
    EXPECT_DOUBLE_EQ(y(60.5), 2.5);
    EXPECT_DOUBLE_EQ(y(61.0), 5.0);   // picks up where the layer was, no jump
    EXPECT_DOUBLE_EQ(y(62.0), 12.5);  // 5 → 20, half-way
    EXPECT_DOUBLE_EQ(y(70.0), 20.0);
    // Only the animated part changes: x keeps its model value.
    EXPECT_DOUBLE_EQ(layer->presentedValue(QStringLiteral("position.x"), 62.0).toDouble(), 0.0);

    // With nothing below it, it starts from the model value.
    layer->removeAnimation(QStringLiteral("rise"));
    // The earlier samples did not freeze the start at 5. With "rise" gone, the animation runs from
    // the model's 4 to 20, so half-way at 62 it shows 4 + 16 / 2 = 12.
    layer->setValue(QStringLiteral("position.y"), 4.0);
    EXPECT_DOUBLE_EQ(y(62.0), 12.0);
}

// Stacked animations of one property: a part animation shows over what lies beneath it, one
// without a to value ends at what lies beneath, one of the whole property hides all before it.
// The values asked for are the same whatever was asked before (more times than the layer keeps),
// and follow a change of the model, the start of an animation from the presented value included.
TEST_F(LayerFixture, StackedAnimationsShowTheSameValuesInAnyOrderAndFollowTheModel)
{
    layer->setValue(QStringLiteral("position"), QPointF(1, 2));
    // An empty from or to leaves that end unset, so it is taken from what lies beneath. Every
    // animation added here lasts two seconds and stays at its end, so later ones always have
    // something defined below them.
    const auto add = [&](const QString &keyPath, std::optional<double> from, std::optional<double> to, double begin,
                         const QString &key) {
        auto animation = BasicAnimation::create(keyPath);
        if (from)
            animation->setFromValue(*from);
        if (to)
            animation->setToValue(*to);
        animation->setBeginTime(begin);
        animation->setDuration(2.0);
        animation->setFillMode(FillMode::Forwards);
        animation->setRemovedOnCompletion(false);
        layer->addAnimation(animation, key);
    };
    add(QStringLiteral("position.y"), 0.0, 10.0, 60.0, QStringLiteral("rise"));
    add(QStringLiteral("position.x"), std::nullopt, 30.0, 61.0, QStringLiteral("slide")); // from the model's x
    add(QStringLiteral("position.y"), 50.0, std::nullopt, 64.0, QStringLiteral("fall"));  // back to rise's end

    // What the layer's animations show at `t` (a root layer's time is media time).
    const auto shown = [&](double t) {
        // The animations are on parts, yet the layer lists the whole property, with the parts that
        // are not animated filled in.
        for (const auto &[name, value] : layer->animatedValuesAt(t))
            if (name == QLatin1String("position"))
                return value.toPointF();
        // No expected row holds this point, so a missing "position" entry fails the comparison.
        return QPointF(-1, -1);
    };
    struct Expected
    {
        double time;
        QPointF position;
    };
    const auto check = [&](const std::vector<Expected> &rows) {
        // Forwards, backwards and again, with more times in between than the layer keeps.
        for (int pass = 0; pass < 3; ++pass)
            for (size_t n = 0; n < rows.size(); ++n) {
                // The middle pass runs backwards, so a result remembered from a later time would
                // show up at an earlier one.
                const Expected &row = rows[pass == 1 ? rows.size() - 1 - n : n];
                SCOPED_TRACE(testing::Message() << "pass " << pass << " at " << row.time);
                EXPECT_EQ(shown(row.time), row.position);
                // The list of animated values and the single key path must agree at the same
                // moment.
                EXPECT_EQ(layer->presentedValue(QStringLiteral("position"), row.time).toPointF(), row.position);
                // The result is dropped on purpose. The extra query at a slightly different time
                // pushes out what the layer remembers for the rows.
                shown(row.time + 0.001);
            }
    };
    // At 62 "slide" is half-way from 1 to 30, which gives x = 15.5, and "rise" has reached 10. At
    // 65 "fall" is half-way from 50 back to the 10 beneath it, so y = 30.
    check({{60.0, {1, 0}}, {61.0, {1, 5}}, {62.0, {15.5, 10}}, {63.0, {30, 10}}, {65.0, {30, 30}}, {70.0, {30, 10}}});

    // A new model x: the slide starts from it.
    layer->setValue(QStringLiteral("position.x"), 5.0);
    // The new model x moves the start of "slide" although its begin time is long past: half-way
    // from 5 to 30 is 17.5.
    check({{60.0, {5, 0}}, {62.0, {17.5, 10}}, {65.0, {30, 30}}});

    // The whole position animated: it hides everything before it while it shows.
    auto jump = BasicAnimation::create(QStringLiteral("position"));
    jump->setFromValue(QPointF(0, 0));
    jump->setToValue(QPointF(100, 200));
    jump->setBeginTime(66.0);
    jump->setDuration(2.0);
    jump->setFillMode(FillMode::Forwards);
    jump->setRemovedOnCompletion(false);
    layer->addAnimation(jump, QStringLiteral("jump"));
    // At 65 "jump" has not begun, and a forward fill shows nothing before the begin, so the older
    // animations are still visible. From 66 on it supplies both coordinates.
    check({{65.0, {30, 30}}, {67.0, {50, 100}}, {70.0, {100, 200}}});
    // After it a part animation shows over it again.
    add(QStringLiteral("position.y"), std::nullopt, 0.0, 70.0, QStringLiteral("settle"));
    // "settle" starts at 70 from the 200 that "jump" ends on, so y is 100 at 71, while x stays at
    // the 100 of "jump".
    check({{67.0, {50, 100}}, {71.0, {100, 100}}, {73.0, {100, 0}}, {80.0, {100, 0}}});
    // Every animation has ended by then: what shows after that follows a removal all the same.
    layer->removeAnimation(QStringLiteral("jump"));
    // Without "jump", "settle" starts from the 10 on which "fall" ended, so y is 5 at 71, and x is
    // again the 30 of "slide".
    check({{71.0, {30, 5}}, {73.0, {30, 0}}, {80.0, {30, 0}}});
}

TEST_F(LayerFixture, LayerTimeFollowsBeginSpeedAndOffset)
{
    auto parent = Layer::create();
    parent->addSublayer(layer);
    parent->setSpeed(2.0);
    parent->setBeginTime(10.0);
    layer->setTimeOffset(3.0);

    EXPECT_DOUBLE_EQ(parent->convertTime(20.0, nullptr), 20.0);     // (20 − 10) × 2
    // The layer's own time builds on its parent's: parent time 20 plus the offset of 3.
    EXPECT_DOUBLE_EQ(layer->convertTime(20.0, nullptr), 23.0);
    EXPECT_DOUBLE_EQ(layer->convertTime(20.0, parent.get()), 23.0); // parent time 20 + offset
    EXPECT_DOUBLE_EQ(parent->convertTime(23.0, layer.get()), 20.0);
    clock->set(15.0);
    // Media time 15 is (15 − 10) × 2 = 10 in the parent and 13 in the layer.
    EXPECT_DOUBLE_EQ(layer->currentTime(), 13.0);

    // An animation in layer time [13, 15) runs at twice the media speed.
    layer->addAnimation(fade(0, 1, 13.0, 2.0), QStringLiteral("fade"));
    // advance() and presentedValue() take media time. 15.5 becomes layer time 14, the middle of
    // [13, 15).
    EXPECT_DOUBLE_EQ(layer->presentedValue(QStringLiteral("opacity"), 15.5).toDouble(), 0.5);
    // Layer time 14.98, just short of the end. Media time 16 below is layer time 15, where the
    // animation is over and gets removed.
    layer->advance(15.99);
    EXPECT_EQ(layer->animationKeys().size(), 1);
    layer->advance(16.0);
    EXPECT_TRUE(layer->animationKeys().isEmpty());
}

TEST_F(LayerFixture, TransformAndBoundsAnimateByKeyPath)
{
    layer->setBounds(QRectF(0, 0, 10, 10));
    auto grow = BasicAnimation::create(QStringLiteral("bounds.size.width"));
    grow->setFromValue(10.0);
    grow->setToValue(30.0);
    grow->setBeginTime(60.0);
    grow->setDuration(1.0);
    layer->addAnimation(grow, QStringLiteral("grow"));
    auto spin = BasicAnimation::create(QStringLiteral("transform.rotation.z"));
    spin->setFromValue(0.0);
    spin->setToValue(2 * M_PI);
    spin->setBeginTime(60.0);
    spin->setDuration(1.0);
    // "spin" and "pulse" animate different parts of the one transform, so neither may overwrite
    // the other's result.
    layer->addAnimation(spin, QStringLiteral("spin"));
    auto pulse = BasicAnimation::create(QStringLiteral("transform.scale"));
    pulse->setFromValue(1.0);
    pulse->setToValue(3.0);
    pulse->setBeginTime(60.0);
    pulse->setDuration(1.0);
    layer->addAnimation(pulse, QStringLiteral("pulse"));

    // Half-way through all three: width 20 between 10 and 30, half a turn, and a scale of 2 on
    // both axes from the single scale path.
    const LayerState state = layer->presentationAt(60.5);
    EXPECT_EQ(state.value(QStringLiteral("bounds")).toRectF(), QRectF(0, 0, 20, 10));
    const auto transform = state.value(QStringLiteral("transform")).value<LayerTransform>();
    EXPECT_DOUBLE_EQ(transform.rotationZ, M_PI); // a full turn is interpolated, not skipped
    EXPECT_DOUBLE_EQ(transform.scaleX, 2.0);
    EXPECT_DOUBLE_EQ(transform.scaleY, 2.0);
    EXPECT_EQ(layer->bounds(), QRectF(0, 0, 10, 10)); // the model is untouched
}

namespace {

// Sorts notices into two counters by their flag. The layer pointers serve only for comparing
// addresses, so holding them plainly is enough.
class ChangeRecorder final : public LayerTreeObserver
{
public:
    void layerTreeDidChange(const Layer &, bool animations) override { (animations ? animationChanges : valueChanges)++; }
    void layerAnimationsWillChange(const Layer &layer) override { willChange.push_back(&layer); }
    std::vector<const Layer *> willChange;
    int valueChanges = 0;
    int animationChanges = 0;
};

} // namespace

TEST_F(LayerFixture, TheRootsObserverHearsOfEveryChangeBelowItIncludingMasks)
{
    ChangeRecorder recorder;
    // The layer gets a plain pointer to a local object and outlives this function, so the observer
    // has to be taken off again before the test returns.
    layer->setTreeObserver(&recorder);
    auto child = Layer::create();
    auto grandchild = Layer::create();
    auto mask = Layer::create();
    auto maskPart = Layer::create();
    child->addSublayer(grandchild);
    mask->addSublayer(maskPart);
    EXPECT_EQ(recorder.valueChanges + recorder.animationChanges, 0); // not in the tree yet

    struct Case
    {
        const char *what;
        std::function<void()> change;
        bool animations;
    };
    // The cases depend on their order: grandchild is heard only after the subtree joins, and the
    // mask's layers only once the mask is set. The fade in the mask begins "now" at 50 and lasts
    // one second, so moving the clock to 60 and advancing ends it.
    const Case cases[] = {
        {"a subtree joins", [&] { layer->addSublayer(child); }, true},
        {"a value deep down", [&] { grandchild->setOpacity(0.5); }, false},
        {"a property that does not animate", [&] { grandchild->setWrapped(true); }, false},
        {"a mask is set", [&] { child->setMask(mask); }, true},
        {"a value inside the mask", [&] { maskPart->setBackgroundColor(Qt::red); }, false},
        {"an animation inside the mask", [&] { maskPart->addAnimation(fade(0, 1, 0, 1), QStringLiteral("f")); }, true},
        {"a timing", [&] { grandchild->setSpeed(2.0); }, true},
        {"an animation ends", [&] { clock->set(60.0); layer->advance(60.0); }, true},
        {"a subtree leaves", [&] { child->removeFromSuperlayer(); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const int values = recorder.valueChanges;
        const int animations = recorder.animationChanges;
        c.change();
        EXPECT_EQ(recorder.animationChanges > animations, c.animations);
        // For the cases that expect no animation change, the check above would also pass if
        // nothing were reported. This one demands a notice of some kind.
        EXPECT_TRUE(recorder.valueChanges > values || recorder.animationChanges > animations);
    }
    // Before its animations change, a layer is named (where it shows may move or go).
    EXPECT_NE(std::find(recorder.willChange.cbegin(), recorder.willChange.cend(), maskPart.get()), recorder.willChange.cend());
    // Out of the tree, its changes are its own.
    const int before = recorder.valueChanges + recorder.animationChanges;
    grandchild->setOpacity(0.1);
    maskPart->setOpacity(0.1);
    EXPECT_EQ(recorder.valueChanges + recorder.animationChanges, before);

    // A mask cannot be the layer itself or one that holds it.
    layer->addSublayer(child);
    // Clears the earlier mask, so that a refused mask can be seen as null afterwards.
    child->setMask(nullptr);
    // layer is an ancestor of grandchild, so accepting it as a mask would make the tree contain
    // itself.
    grandchild->setMask(layer);
    child->setMask(child);
    EXPECT_EQ(grandchild->mask(), nullptr);
    EXPECT_EQ(child->mask(), nullptr);
    layer->setTreeObserver(nullptr);
}

TEST_F(LayerFixture, TheScheduleTellsWhenTheTreeNextMovesAndWhenAnAnimationEnds)
{
    // The clock stands at 50.
    struct Case
    {
        const char *what;
        std::function<void(Layer &)> setUp;
        // The earliest time at which something needs drawing again: "now" if an animation is under
        // way, its begin if it still waits, empty if nothing will move.
        std::optional<double> nextFrame;
        std::optional<double> nextEnd;
    };
    // Never ends, so it can ask for frames but cannot give an end time. As with other animations,
    // a begin of 0 becomes 50 when it is added.
    const auto loop = [](double begin) {
        auto spin = BasicAnimation::create(QStringLiteral("transform.rotation.z"));
        spin->setToValue(6.28);
        spin->setBeginTime(begin);
        spin->setRepeatCount(std::numeric_limits<double>::infinity());
        return spin;
    };
    // An end that already passed but was not yet handled by advance() counts as due now: a fade
    // over [40, 42) gives 50 for both times, not 42.
    const Case cases[] = {
        {"nothing attached", [](Layer &) {}, std::nullopt, std::nullopt},
        {"under way", [&](Layer &l) { l.addAnimation(fade(0, 1, 49, 2), QStringLiteral("f")); }, 50.0, 51.0},
        {"waits to begin", [&](Layer &l) { l.addAnimation(fade(0, 1, 53, 2), QStringLiteral("f")); }, 53.0, 55.0},
        {"a loop for ever", [&](Layer &l) { l.addAnimation(loop(0), QStringLiteral("s")); }, 50.0, std::nullopt},
        {"a loop that waits", [&](Layer &l) { l.addAnimation(loop(52), QStringLiteral("s")); }, 52.0, std::nullopt},
        {"ended, not yet advanced", [&](Layer &l) { l.addAnimation(fade(0, 1, 40, 2), QStringLiteral("f")); }, 50.0, 50.0},
        {"ended and kept at its end",
         [&](Layer &l) {
             auto kept = fade(0, 1, 40, 2);
             kept->setRemovedOnCompletion(false);
             kept->setFillMode(FillMode::Forwards);
             l.addAnimation(kept, QStringLiteral("f"));
             // Delivers the finish. After that the kept animation only holds its end value and
             // needs neither a frame nor another end.
             l.advance(50.0);
         },
         std::nullopt, std::nullopt},
        {"without a key, in a layer at double speed",
         [&](Layer &l) {
             // Layer time is (t − 50) × 2, so the fade over layer time [4, 6) begins at media time
             // 52 and ends at 53. The schedule answers in media time.
             l.setSpeed(2.0);
             l.setBeginTime(50.0);
             l.addAnimation(fade(0, 1, 4, 2), QString());
         },
         52.0, 53.0},
        {"in a sublayer's mask whose time stands still",
         [&](Layer &l) {
             auto sub = Layer::create();
             auto mask = Layer::create();
             // At speed zero the layer's time does not advance, so even an endless loop changes
             // nothing and asks for no frame.
             mask->setSpeed(0.0);
             mask->addAnimation(loop(0), QStringLiteral("s"));
             sub->setMask(mask);
             l.addSublayer(sub);
         },
         std::nullopt, std::nullopt},
        {"in a sublayer's mask",
         [&](Layer &l) {
             auto sub = Layer::create();
             auto mask = Layer::create();
             mask->addAnimation(fade(0, 1, 51, 1), QStringLiteral("f"));
             sub->setMask(mask);
             l.addSublayer(sub);
         },
         51.0, 52.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh root per case keeps animations of earlier cases out of the schedule.
        auto root = Layer::create();
        c.setUp(*root);
        const AnimationSchedule schedule = root->animationSchedule(50.0);
        // Must end the test on a mismatch, since the optional is dereferenced next.
        ASSERT_EQ(schedule.nextFrame.has_value(), c.nextFrame.has_value());
        if (c.nextFrame)
            EXPECT_NEAR(*schedule.nextFrame, *c.nextFrame, 1e-9);
        ASSERT_EQ(schedule.nextEnd.has_value(), c.nextEnd.has_value());
        if (c.nextEnd)
            EXPECT_NEAR(*schedule.nextEnd, *c.nextEnd, 1e-9);
    }
}

TEST(Transaction, NestsAndRemembersDisabledActions)
{
    EXPECT_FALSE(Transaction::disableActions());
    Transaction::begin();
    Transaction::setDisableActions(true);
    Transaction::begin();
    EXPECT_TRUE(Transaction::disableActions()); // inherited by the inner transaction
    // Changes the inner level only. Its commit brings the outer level's true back into force.
    Transaction::setDisableActions(false);
    Transaction::commit();
    EXPECT_TRUE(Transaction::disableActions());
    Transaction::commit();
    EXPECT_FALSE(Transaction::disableActions());
    // The nesting state is reached through static calls, so a begin() without its commit() would
    // carry over into tests that run later.
    EXPECT_EQ(Transaction::depth(), 0);
}
