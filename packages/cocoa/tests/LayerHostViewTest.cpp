/*
 * Tests how a view that hosts a layer tree draws it, ticks its animations and lets go of it. Tests
 * that depend on animation progress install a manual clock, set it past an animation's end and let
 * the event loop run until the effect appears; they remove the clock at the end because the
 * setting outlasts the test. Lifetime is checked with weak pointers that must have expired once
 * the view or the root is gone.
 */
#include "packages/cocoa/LayerHostView.h"

#include "platform/animation/MediaTiming.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>

using namespace purgo;
using namespace purgo::platform;

namespace {

// Counts completions that ran to the end apart from those that were cut short, so the test can
// require a natural finish.
class CountingDelegate final : public AnimationDelegate
{
public:
    void animationDidStop(const AnimationPtr &, bool finished) override { finished ? ++finishedCount : ++removedCount; }
    int finishedCount = 0;
    int removedCount = 0;
};

} // namespace

TEST(LayerHostView, DrivesCompletionsWhileShownAndPaintsWithTheOriginBelow)
{
    auto clock = std::make_shared<ManualMediaClock>(10.0);
    setMediaClock(clock);
    LayerHostView view;
    view.resize(40, 40);
    auto dot = Layer::create();
    dot->setFrame(QRectF(0, 0, 10, 10));
    dot->setBackgroundColor(Qt::black);
    view.rootLayer()->addSublayer(dot);

    // Origin at the bottom left by default: the dot sits in the lower left corner.
    const QImage image = view.renderAt(10.0);
    // With y going up, the dot's 0 to 10 lands on image rows 30 to 39 of 40, so (5, 35) is inside
    // it and (5, 5) is clear.
    EXPECT_EQ(image.pixelColor(5, 35), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(5, 5).alpha(), 0);

    auto delegate = std::make_shared<CountingDelegate>();
    auto fade = BasicAnimation::create(QStringLiteral("opacity"));
    fade->setDuration(1.0);
    fade->setDelegate(delegate);
    dot->addAnimation(fade, QStringLiteral("fade"));
    view.show();
    // Two seconds on from 10, past the end of the one-second fade; the wait below lets the view's
    // own ticks notice.
    clock->set(12.0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return delegate->finishedCount == 1; }, 5000));
    EXPECT_TRUE(dot->animationKeys().isEmpty());
    view.hide();
    setMediaClock(nullptr);
}

TEST(LayerHostView, ClosingTheViewReleasesItsLayerTree)
{
    // Delegates that hold their layer (as repeating animations do) must not keep the tree of
    // a closed view alive.
    struct Holder final : AnimationDelegate
    {
        // Closes a cycle: layer, its animation, the delegate and back to the layer. Reference
        // counts alone would not free it.
        LayerPtr held;
        void animationDidStop(const AnimationPtr &, bool) override {}
    };
    std::weak_ptr<Layer> root;
    std::weak_ptr<Layer> dot;
    {
        LayerHostView view;
        auto layer = Layer::create();
        view.rootLayer()->addSublayer(layer);
        for (const LayerPtr &target : {view.rootLayer(), layer}) {
            auto holder = std::make_shared<Holder>();
            holder->held = target;
            auto spin = BasicAnimation::create(QStringLiteral("transform.rotation.z"));
            spin->setToValue(3.0);
            // Far too many turns to finish, so the release has to come from closing the view.
            spin->setRepeatCount(1e9);
            spin->setDelegate(holder);
            target->addAnimation(spin, QStringLiteral("spin"));
        }
        root = view.rootLayer();
        dot = layer;
    }
    EXPECT_TRUE(root.expired());
    EXPECT_TRUE(dot.expired());
}

TEST(LayerHostView, ANewRootLayerTakesTheViewsFrameAndReleasesTheOldTree)
{
    LayerHostView view;
    view.resize(30, 20);
    // Puts the origin at the top left, so the dot covers pixel (2, 2); unflipped it would fill
    // rows 15 to 19.
    view.setFlipped(true);
    std::weak_ptr<Layer> oldRoot = view.rootLayer();
    auto oldDot = Layer::create();
    view.rootLayer()->addSublayer(oldDot);

    auto root = Layer::create();
    auto dot = Layer::create();
    dot->setFrame(QRectF(0, 0, 5, 5));
    dot->setBackgroundColor(Qt::black);
    root->addSublayer(dot);
    view.setRootLayer(root);

    EXPECT_EQ(view.rootLayer(), root);
    EXPECT_TRUE(oldRoot.expired());
    // The test still holds the old dot, so it survives the old root and must be detached from it.
    EXPECT_EQ(oldDot->superlayer(), nullptr);
    EXPECT_EQ(root->bounds(), QRectF(0, 0, 30, 20));
    EXPECT_EQ(root->anchorPoint(), QPointF(0, 0));
    EXPECT_EQ(view.renderAt(0.0).pixelColor(2, 2), QColor(Qt::black));

    view.setRootLayer(nullptr); // an empty one
    ASSERT_NE(view.rootLayer(), nullptr);
    EXPECT_TRUE(view.rootLayer()->sublayers().isEmpty());
}

TEST(LayerHostView, RestingViewDrivesTheTreeOnlyWhileAnAnimationRuns)
{
    auto clock = std::make_shared<ManualMediaClock>(10.0);
    setMediaClock(clock);
    LayerHostView always;
    LayerHostView resting;
    resting.setRestsWhenIdle(true);
    always.show();
    resting.show();
    EXPECT_TRUE(always.isTicking()); // the default drives the tree whenever shown
    EXPECT_FALSE(resting.isTicking());

    auto fade = BasicAnimation::create(QStringLiteral("opacity"));
    fade->setToValue(0.0);
    fade->setDuration(1.0);
    fade->setFillMode(FillMode::Forwards);
    fade->setRemovedOnCompletion(false); // kept at its end value, as finished timelines are
    resting.rootLayer()->addAnimation(fade, QStringLiteral("fade"));
    resting.animationsDidChange();
    EXPECT_TRUE(resting.isTicking());

    // Half a second past the fade's end. The finished animation stays attached, so resting must
    // depend on whether it still runs, not on whether it exists.
    clock->set(11.5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !resting.isTicking(); }, 2000));
    EXPECT_TRUE(always.isTicking());
    EXPECT_DOUBLE_EQ(resting.rootLayer()->presentedValue(QStringLiteral("opacity"), clock->now()).toDouble(), 0.0);
    setMediaClock(nullptr);
}

namespace {

/// Counts the paints of a view, or the repaint passes of a window.
class EventCounter final : public QObject
{
public:
    EventCounter(QObject *watched, QEvent::Type type) : m_type(type) { watched->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type)
            ++count;
        // False passes the event on, so counting does not stop the paint.
        return false;
    }
    int count = 0;

private:
    QEvent::Type m_type;
};

} // namespace

TEST(LayerHostView, ViewsStartedApartRepaintTheirWindowOnceAFrame)
{
    // A list's spinners start as their rows appear, at any moment: they still advance together,
    // so the window repaints once a frame rather than once for each of them.
    QWidget window;
    window.resize(120, 40);
    EventCounter passes(&window, QEvent::UpdateRequest);
    auto *first = new LayerHostView(&window);
    first->setGeometry(0, 0, 40, 40);
    window.show();
    // Uneven waits start the views out of step.
    QTest::qWait(7);
    auto *second = new LayerHostView(&window);
    second->setGeometry(40, 0, 40, 40);
    second->show();
    QTest::qWait(5);
    auto *third = new LayerHostView(&window);
    third->setGeometry(80, 0, 40, 40);
    third->show();
    EventCounter firstPaints(first, QEvent::Paint);
    EventCounter thirdPaints(third, QEvent::Paint);
    const int passesBefore = passes.count;
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstPaints.count >= 12 && thirdPaints.count >= 12; }, 30000));
    const int framePasses = passes.count - passesBefore;
    // Three views ticking apart could need about 36 passes for 12 paints each; in step it is about
    // 12, with 2 spare for passes under way at the edges.
    EXPECT_LE(framePasses, std::max(firstPaints.count, thirdPaints.count) + 2);
}
