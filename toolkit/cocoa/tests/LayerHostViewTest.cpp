#include "platform/animation/LayerTransform.h"
#include "toolkit/cocoa/LayerHostView.h"
#include "toolkit/cocoa/LayerAnimations.h"

#include "platform/Clock.h"
#include "platform/animation/Layer.h"
#include "platform/animation/MediaTiming.h"

#include <gtest/gtest.h>

#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtTest/QTest>

#include <cmath>
#include <functional>
#include <limits>

using namespace purgo;
using namespace purgo::platform;

namespace {

class CountingDelegate final : public AnimationDelegate
{
public:
    void animationDidStop(const AnimationPtr &, bool finished) override { finished ? ++finishedCount : ++removedCount; }
    int finishedCount = 0;
    int removedCount = 0;
};

/// A layer filling `frame` in black.
LayerPtr blackBox(const QRectF &frame)
{
    auto layer = Layer::create();
    layer->setFrame(frame);
    layer->setBackgroundColor(Qt::black);
    return layer;
}

/// The regions of the paint events a widget receives while this lives.
class RegionRecorder final : public QObject
{
public:
    explicit RegionRecorder(QObject *watched) { watched->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            regions.append(static_cast<QPaintEvent *>(event)->region());
        return false;
    }
    QList<QRegion> regions;
};

/// A 60-point window whose layer view holds one black 10-point dot at its origin.
struct DotInAWindow
{
    DotInAWindow()
    {
        window.resize(60, 60);
        view->resize(60, 60);
        dot->setFrame(QRectF(0, 0, 10, 10));
        dot->setBackgroundColor(Qt::black);
        view->rootLayer()->addSublayer(dot);
    }
    /// Shows the window; false when it never came on screen.
    bool show()
    {
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }

    QWidget window;
    LayerHostView *view = new LayerHostView(&window);
    const LayerPtr dot = Layer::create();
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
    EXPECT_EQ(image.pixelColor(5, 35), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(5, 5).alpha(), 0);

    auto delegate = std::make_shared<CountingDelegate>();
    auto fade = BasicAnimation::create(QStringLiteral("opacity"));
    fade->setDuration(1.0);
    fade->setDelegate(delegate);
    dot->addAnimation(fade, QStringLiteral("fade"));
    view.show();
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
    EXPECT_EQ(oldDot->superlayer(), nullptr);
    EXPECT_EQ(root->bounds(), QRectF(0, 0, 30, 20));
    EXPECT_EQ(root->anchorPoint(), QPointF(0, 0));
    EXPECT_EQ(view.renderAt(0.0).pixelColor(2, 2), QColor(Qt::black));

    view.setRootLayer(nullptr); // an empty one
    ASSERT_NE(view.rootLayer(), nullptr);
    EXPECT_TRUE(view.rootLayer()->sublayers().isEmpty());
}

TEST(LayerHostView, AShownViewDrivesItsTreeOnlyWhileAnAnimationRunsOrWaitsToBegin)
{
    auto clock = std::make_shared<ManualMediaClock>(10.0);
    setMediaClock(clock);
    DotInAWindow shown;
    ASSERT_TRUE(shown.show());
    LayerHostView *view = shown.view;
    const auto &dot = shown.dot;

    // A still tree: no frames, no wake-ups.
    const qint64 still = view->advanceCount();
    QTest::qWait(250);
    EXPECT_FALSE(view->isTicking());
    EXPECT_FALSE(view->isWaiting());
    EXPECT_EQ(view->advanceCount(), still);

    // The tree tells the view of an animation added to a layer below the root, and the view
    // rests again once it ended (kept at its end value, as finished timelines are).
    auto fade = BasicAnimation::create(QStringLiteral("opacity"));
    fade->setToValue(0.0);
    fade->setDuration(1.0);
    fade->setFillMode(FillMode::Forwards);
    fade->setRemovedOnCompletion(false);
    dot->addAnimation(fade, QStringLiteral("fade"));
    EXPECT_TRUE(view->isTicking());
    clock->set(11.5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->isTicking(); }, 2000));
    EXPECT_FALSE(view->isWaiting());
    EXPECT_DOUBLE_EQ(dot->presentedValue(QStringLiteral("opacity"), clock->now()).toDouble(), 0.0);
    const qint64 ended = view->advanceCount();
    QTest::qWait(150);
    EXPECT_EQ(view->advanceCount(), ended);

    // An animation that begins later wakes the view at its start instead of ticking until then;
    // one in a layer whose time stands still never moves.
    auto paused = Layer::create();
    paused->setSpeed(0.0);
    auto spin = BasicAnimation::create(QStringLiteral("transform.rotation.z"));
    spin->setToValue(6.28);
    spin->setRepeatCount(1e9);
    paused->addAnimation(spin, QStringLiteral("spin"));
    view->rootLayer()->addSublayer(paused);
    EXPECT_FALSE(view->isTicking());
    EXPECT_FALSE(view->isWaiting());

    // The dot is shown again: a move of a layer that cannot be seen changes no pixel, and takes
    // no frames.
    dot->removeAnimation(QStringLiteral("fade"));
    auto later = BasicAnimation::create(QStringLiteral("position.x"));
    later->setToValue(30.0);
    later->setDuration(0.5);
    later->setBeginTime(11.7);
    dot->addAnimation(later, QStringLiteral("later"));
    EXPECT_FALSE(view->isTicking());
    EXPECT_TRUE(view->isWaiting());
    clock->set(11.8);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->isTicking(); }, 2000));
    clock->set(12.5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->isTicking() && !view->isWaiting(); }, 2000));
    EXPECT_EQ(dot->animationForKey(QStringLiteral("later")), nullptr);
    setMediaClock(nullptr);
}

TEST(LayerHostView, ASlowDriftIsPaintedWhenItHasMovedPartOfAPixelAndAFastMoveAtEveryFrame)
{
    DotInAWindow shown;
    ASSERT_TRUE(shown.show());
    LayerHostView *view = shown.view;
    const auto &dot = shown.dot;

    // A tenth of a pixel a second: looked at again every tenth of a second, not every frame.
    auto drift = BasicAnimation::create(QStringLiteral("position.x"));
    drift->setFromValue(5.0);
    drift->setToValue(7.0);
    drift->setDuration(20.0);
    dot->addAnimation(drift, QStringLiteral("drift"));
    const qint64 before = view->advanceCount();
    QTest::qWait(600);
    const qint64 slow = view->advanceCount() - before;
    EXPECT_GE(slow, 2);
    EXPECT_LE(slow, 12);
    EXPECT_FALSE(view->isTicking());
    EXPECT_TRUE(view->isWaiting());

    // Sixty pixels a second: every frame, from the moment it is added.
    auto run = BasicAnimation::create(QStringLiteral("position.y"));
    run->setFromValue(0.0);
    run->setToValue(60.0);
    run->setDuration(2.0);
    dot->addAnimation(run, QStringLiteral("run"));
    EXPECT_TRUE(view->isTicking());
    const qint64 fastBefore = view->advanceCount();
    QTest::qWait(600);
    EXPECT_GT(view->advanceCount() - fastBefore, slow + 4);
    EXPECT_TRUE(view->isTicking());
}

TEST(LayerHostView, TheClockStopsWhileTheViewIsHiddenOrItsWindowMinimisedAndGoesOnWhenSeenAgain)
{
    QWidget window;
    window.resize(60, 60);
    auto *view = new LayerHostView(&window);
    view->resize(40, 40);
    auto dot = Layer::create();
    dot->setFrame(QRectF(5, 5, 20, 20));
    dot->setBackgroundColor(Qt::black);
    view->rootLayer()->addSublayer(dot);
    auto pulse = BasicAnimation::create(QStringLiteral("opacity"));
    pulse->setFromValue(0.2);
    pulse->setToValue(1.0);
    pulse->setDuration(0.2);
    pulse->setRepeatCount(std::numeric_limits<double>::infinity());
    dot->addAnimation(pulse, QStringLiteral("pulse"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const auto advances = [&] {
        const qint64 from = view->advanceCount();
        QTest::qWait(200);
        return view->advanceCount() - from;
    };
    EXPECT_TRUE(view->isTicking());
    EXPECT_GE(advances(), 3);

    // Hidden views and minimised windows take no frames; shown again, they go on.
    const std::function<void()> hideAndShow[][2] = {
        {[&] { view->hide(); }, [&] { view->show(); }},
        {[&] { window.hide(); }, [&] { window.show(); }},
        {[&] { window.showMinimized(); }, [&] { window.showNormal(); }},
    };
    int step = 0;
    for (const auto &pair : hideAndShow) {
        SCOPED_TRACE(step++);
        pair[0]();
        QCoreApplication::processEvents();
        EXPECT_FALSE(view->isTicking());
        EXPECT_FALSE(view->isWaiting()); // a looping animation has no end to wait for
        EXPECT_EQ(advances(), 0);
        pair[1]();
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->isTicking(); }, 2000));
        EXPECT_GE(advances(), 3);
    }

    // A finite animation that ends while the window is minimised still tells its delegate at its
    // end, without frames in between.
    auto delegate = std::make_shared<CountingDelegate>();
    auto fade = BasicAnimation::create(QStringLiteral("opacity"));
    fade->setDuration(0.15);
    fade->setDelegate(delegate);
    dot->removeAnimation(QStringLiteral("pulse"));
    window.showMinimized();
    QCoreApplication::processEvents();
    dot->addAnimation(fade, QStringLiteral("fade"));
    EXPECT_FALSE(view->isTicking());
    EXPECT_TRUE(view->isWaiting());
    const qint64 before = view->advanceCount();
    EXPECT_TRUE(QTest::qWaitFor([&] { return delegate->finishedCount == 1; }, 2000));
    EXPECT_LE(view->advanceCount() - before, 2);
    EXPECT_FALSE(view->isTicking());
    EXPECT_FALSE(view->isWaiting());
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
    const auto spinning = [&window](int x) {
        auto *view = new LayerHostView(&window);
        view->setGeometry(x, 0, 40, 40);
        auto spin = BasicAnimation::create(QStringLiteral("transform.rotation.z"));
        spin->setToValue(6.28);
        spin->setRepeatCount(1e9);
        view->rootLayer()->addAnimation(spin, QStringLiteral("spin"));
        return view;
    };
    auto *first = spinning(0);
    window.show();
    QTest::qWait(7);
    auto *second = spinning(40);
    second->show();
    QTest::qWait(5);
    auto *third = spinning(80);
    third->show();
    EventCounter firstPaints(first, QEvent::Paint);
    EventCounter thirdPaints(third, QEvent::Paint);
    const int passesBefore = passes.count;
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstPaints.count >= 12 && thirdPaints.count >= 12; }, 30000));
    const int framePasses = passes.count - passesBefore;
    EXPECT_LE(framePasses, std::max(firstPaints.count, thirdPaints.count) + 2);
}

namespace {

// A picture with detail in every pixel, so that resampling differences show.
QImage patternImage(int width, int height, double ratio)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QColor::fromRgb((x * 37) % 256, (y * 53) % 256, ((x + y) * 29) % 256, 90 + (x * y) % 166));
    image.setDevicePixelRatio(ratio);
    return image;
}

// A tree of every kind of solid-colour fill (backgrounds, borders, paths, text), each through a
// transform, an opacity, a clip, a mask or a group, over `size`; with `sampled`, also an image
// through a scale and a rotation and a gradient layer.
LayerPtr sceneTree(const QSizeF &size, bool sampled)
{
    auto scene = Layer::create(QStringLiteral("scene"));
    scene->setFrame(QRectF(QPointF(0, 0), size));

    auto text = Layer::create(QStringLiteral("text"));
    text->setBounds(QRectF(-20, 0, 180, 40));
    text->setPosition(QPointF(70.4, 90.2));
    text->setString(QStringLiteral("Almost gone, Wj"));
    QFont font;
    font.setBold(true);
    text->setFont(font);
    text->setFontSize(29);
    text->setForegroundColor(QColor(20, 90, 200));
    text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    text->setOpacity(0.45);
    scene->addSublayer(text);

    auto turned = Layer::create(QStringLiteral("turned text"));
    turned->setBounds(QRectF(0, 0, 120, 30));
    turned->setPosition(QPointF(60.5, 40.25));
    turned->setString(QStringLiteral("Leftovers"));
    turned->setFontSize(21);
    turned->setForegroundColor(QColor(250, 250, 250));
    LayerTransform tilt = LayerTransform::scale(1.2, 0.8);
    tilt.rotationZ = -0.4;
    turned->setTransform(tilt);
    turned->setOpacity(0.8);
    scene->addSublayer(turned);

    auto clipped = Layer::create(QStringLiteral("clipped"));
    clipped->setFrame(QRectF(92.5, 12.25, 50, 44));
    clipped->setBackgroundColor(QColor(255, 0, 0, 200));
    clipped->setCornerRadius(9);
    clipped->setMasksToBounds(true);
    clipped->setBorderWidth(1.5);
    clipped->setBorderColor(QColor(0, 0, 0, 150));
    auto overflow = Layer::create();
    overflow->setFrame(QRectF(-10, 20, 70, 40));
    overflow->setBackgroundColor(QColor(0, 160, 0, 170));
    overflow->setTransform(LayerTransform::scale(1.1, 0.9));
    clipped->addSublayer(overflow);
    scene->addSublayer(clipped);

    auto group = Layer::create(QStringLiteral("group"));
    group->setFrame(QRectF(8, 60, 60, 50));
    group->setOpacity(0.55);
    for (const QRectF &frame : {QRectF(0, 0, 40, 30), QRectF(15.5, 12.5, 40, 30)}) {
        auto part = Layer::create();
        part->setFrame(frame);
        part->setBackgroundColor(QColor(230, 120, 0));
        part->setCornerRadius(6);
        group->addSublayer(part);
    }
    scene->addSublayer(group);

    auto masked = Layer::create(QStringLiteral("masked"));
    masked->setFrame(QRectF(100, 70, 44, 44));
    masked->setBackgroundColor(QColor(120, 0, 160));
    QPainterPath circle;
    circle.addEllipse(QRectF(3.5, 3.5, 36, 36));
    auto mask = Layer::create();
    mask->setFrame(QRectF(0, 0, 44, 44));
    mask->setPath(circle);
    mask->setFillColor(QColor(0, 0, 0, 180));
    masked->setMask(mask);
    auto stroke = Layer::create();
    stroke->setFrame(QRectF(0, 0, 44, 44));
    stroke->setPath(circle);
    stroke->setFillColor(Qt::transparent);
    stroke->setStrokeColor(QColor(250, 250, 0));
    stroke->setLineWidth(3);
    stroke->setStrokeEnd(0.7);
    masked->addSublayer(stroke);
    scene->addSublayer(masked);

    if (sampled) {
        auto image = Layer::create(QStringLiteral("image"));
        image->setBounds(QRectF(0, 0, 40, 30));
        image->setPosition(QPointF(45.3, 38.6));
        image->setContents(patternImage(80, 60, 2.0));
        image->setContentsGravity(ContentsGravity::ResizeAspect);
        LayerTransform turn = LayerTransform::scale(1.7, 1.3);
        turn.rotationZ = 0.35;
        image->setTransform(turn);
        image->setOpacity(0.6);
        group->addSublayer(image);
        auto gradient = Layer::createGradient(QStringLiteral("gradient"));
        gradient->setFrame(QRectF(5, 5, 30, 30));
        gradient->setColors({QColor(255, 0, 0, 200), QColor(0, 0, 255, 120)});
        scene->addSublayer(gradient);
    }
    return scene;
}

QImage windowPixels(QWidget &window)
{
    return window.screen()->grabWindow(window.winId()).toImage();
}

// A window background with detail in every pixel, copied as whole pixels (the same in every
// part however it is clipped).
class Backdrop final : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        static const QImage picture = patternImage(190, 150, 1.0).convertToFormat(QImage::Format_RGB32);
        QPainter painter(this);
        painter.drawImage(QPoint(0, 0), picture);
    }
};

} // namespace

TEST(LayerHostView, FramesOfSolidColoursArePaintedOnAPoolThreadAsOnTheGuiThread)
{
    auto clock = std::make_shared<ManualMediaClock>(10.0);
    setMediaClock(clock);
    // The view at an odd offset in its window, over a background of its own.
    Backdrop window;
    window.resize(190, 150);
    auto *view = new LayerHostView(&window);
    view->setGeometry(13, 7, 160, 130);
    auto solid = sceneTree(QSizeF(160, 130), false);
    auto sampled = sceneTree(QSizeF(160, 130), true);
    // An animation under way: the frame shows the values of that moment either way.
    auto fade = BasicAnimation::create(QStringLiteral("opacity"));
    fade->setFromValue(0.2);
    fade->setToValue(0.9);
    fade->setDuration(4.0);
    fade->setBeginTime(9.0);
    for (const LayerPtr &tree : {solid, sampled})
        tree->sublayers().first()->addAnimation(fade, QStringLiteral("fade"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    struct Case
    {
        bool sampled; // an image and a gradient: painted on the GUI thread
        bool flipped;
        QRect dirty; // in the view; empty: the whole view
    };
    const Case cases[] = {
        {false, false, {}}, {false, true, {}}, {false, true, QRect(30, 20, 70, 55)},
        {false, false, QRect(95, 60, 40, 50)}, {true, false, {}}, {true, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "sampled " << c.sampled << " flipped " << c.flipped << " dirty "
                                        << c.dirty.x() << "," << c.dirty.y());
        view->setRootLayer(c.sampled ? sampled : solid);
        view->setFlipped(c.flipped);
        view->hide(); // only the repaints below paint it
        view->show();
        const QRect dirty = c.dirty.isEmpty() ? view->rect() : c.dirty;

        LayerHostView::setPaintsOnPoolThread(false);
        window.repaint();
        view->repaint(dirty);
        const QImage gui = windowPixels(window);
        LayerHostView::setPaintsOnPoolThread(true);
        window.repaint();
        const qint64 before = LayerHostView::framesPaintedOnPoolThread();
        view->repaint(dirty);
        const QImage pooled = windowPixels(window);
        EXPECT_EQ(LayerHostView::framesPaintedOnPoolThread(), before + (c.sampled ? 0 : 1));
        ASSERT_EQ(gui.size(), pooled.size());
        ASSERT_EQ(gui.format(), pooled.format());
        EXPECT_TRUE(gui == pooled);
        // The view draws in the part repainted: the comparison is not of the background alone.
        Backdrop bare;
        bare.resize(window.size());
        EXPECT_NE(gui.copy(dirty.translated(view->pos())), bare.grab().toImage().convertToFormat(gui.format()).copy(dirty.translated(view->pos())));
    }
    LayerHostView::setPaintsOnPoolThread(true);
    setMediaClock(nullptr);
}

TEST(LayerHostView, AShownTreeIsPaintedAgainOnlyWhenItChangedOrAnAnimationRuns)
{
    // A shown screen with a still picture costs nothing: the view keeps its frame until a layer
    // changes or an animation runs.
    LayerHostView view;
    view.resize(40, 40);
    auto dot = Layer::create();
    dot->setFrame(QRectF(0, 0, 10, 10));
    dot->setBackgroundColor(Qt::black);
    view.rootLayer()->addSublayer(dot);
    EventCounter paints(&view, QEvent::Paint);
    view.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return paints.count > 0; }, 2000));
    QTest::qWait(50);
    const int settled = paints.count;
    QTest::qWait(300); // some eighteen frames
    EXPECT_EQ(paints.count, settled);

    dot->setOpacity(0.5); // a model change: one more frame
    ASSERT_TRUE(QTest::qWaitFor([&] { return paints.count > settled; }, 2000));
    QTest::qWait(50);
    const int changed = paints.count;
    QTest::qWait(300);
    EXPECT_EQ(paints.count, changed);

    auto spin = BasicAnimation::create(QStringLiteral("opacity"));
    spin->setFromValue(0.2);
    spin->setToValue(1.0);
    spin->setDuration(0.1);
    spin->setRepeatCount(1e9);
    dot->addAnimation(spin, QStringLiteral("pulse")); // a looping animation paints every frame
    const int before = paints.count;
    EXPECT_TRUE(QTest::qWaitFor([&] { return paints.count >= before + 6; }, 3000));
    view.hide();
}

TEST(LayerHostView, APartThatMovedLessThanHalfAPixelIsNotPaintedAgainWhileAnotherPartPulses)
{
    // A slow sway beside a quick pulse: the pulse takes every frame, the sway keeps its pixels
    // until it has moved far enough to show.
    LayerHostView view;
    view.resize(100, 40);
    const LayerPtr pulsing = blackBox(QRectF(0, 0, 10, 40));
    const LayerPtr swaying = blackBox(QRectF(70, 0, 10, 40));
    view.rootLayer()->addSublayer(pulsing);
    view.rootLayer()->addSublayer(swaying);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    auto pulse = BasicAnimation::create(QStringLiteral("opacity"));
    pulse->setFromValue(0.2);
    pulse->setToValue(1.0);
    pulse->setDuration(0.1);
    pulse->setRepeatCount(1e9);
    pulsing->addAnimation(pulse, QStringLiteral("pulse"));
    auto sway = BasicAnimation::create(QStringLiteral("position.x"));
    sway->setFromValue(75.0);
    sway->setToValue(77.0);
    sway->setDuration(20.0); // a tenth of a pixel a second
    swaying->addAnimation(sway, QStringLiteral("sway"));
    QTest::qWait(100); // the first frames paint both
    RegionRecorder recorder(&view);
    QTest::qWait(500);
    const QRect swayArea(60, 0, 40, 40);
    qsizetype pulses = 0;
    qsizetype sways = 0;
    for (const QRegion &region : std::as_const(recorder.regions)) {
        pulses += region.intersects(QRect(0, 0, 12, 40)) ? 1 : 0;
        sways += region.intersects(swayArea) ? 1 : 0;
    }
    EXPECT_GE(pulses, 6);
    EXPECT_EQ(sways, 0);
    view.hide();
}

TEST(LayerHostView, ATreeThatKeepsMovingAloneTakesAQuarterOfTheFramesUntilSomethingElseChanges)
{
    auto clock = std::make_shared<ManualMediaClock>(20.0);
    setMediaClock(clock);
    DotInAWindow shown;
    ASSERT_TRUE(shown.show());
    LayerHostView *view = shown.view;
    auto sway = BasicAnimation::create(QStringLiteral("position.x"));
    sway->setFromValue(0.0);
    sway->setToValue(150.0); // pixels at every frame of the display, and of a loop
    sway->setDuration(1.0);
    sway->setAutoreverses(true);
    sway->setRepeatCount(std::numeric_limits<double>::infinity());
    shown.dot->addAnimation(sway, QStringLiteral("sway"));
    ASSERT_TRUE(view->isTicking());

    // One frame is taken at a moment the clock shows, and the next one as soon as the clock moved
    // by a frame of the display (or, for a loop, by four).
    const qint64 beforeFrames = view->advanceCount();
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->advanceCount() > beforeFrames; }, 1000));
    const auto frameAfter = [&](double step) {
        const qint64 from = view->advanceCount();
        clock->advance(step);
        QTest::qWaitFor([&] { return view->advanceCount() > from; }, 150);
        return view->advanceCount() > from;
    };
    EXPECT_FALSE(view->isLooping());
    EXPECT_TRUE(frameAfter(1.0 / 60.0));
    EXPECT_TRUE(frameAfter(1.0 / 60.0));

    // Left to itself past the loop's threshold: every fourth frame of the display.
    clock->advance(LayerHostView::LoopAfter);
    EXPECT_TRUE(frameAfter(1.0 / 60.0));
    EXPECT_TRUE(view->isLooping());
    ASSERT_EQ(LayerHostView::LoopDisplayFrames, 4);
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_FALSE(frameAfter(1.0 / 60.0));
        EXPECT_FALSE(frameAfter(1.0 / 60.0));
        EXPECT_FALSE(frameAfter(1.0 / 60.0));
        EXPECT_TRUE(frameAfter(1.0 / 60.0));
    }
    EXPECT_TRUE(view->isTicking());

    // Another change of the tree (a colour, as a hover or a new appearance gives): every frame again.
    shown.dot->setBackgroundColor(Qt::darkGray);
    EXPECT_FALSE(view->isLooping());
    EXPECT_TRUE(frameAfter(1.0 / 60.0));
    EXPECT_TRUE(frameAfter(1.0 / 60.0));
    EXPECT_TRUE(frameAfter(1.0 / 60.0));
    setMediaClock(nullptr);
}

TEST(LayerHostView, ALoopPaintsAPartAgainOnceItHasMovedByAWholePixel)
{
    // Beside a pulse that takes every frame, a sway of 0.9 pixel a loop frame (0.225 a display
    // frame): before the loop it is painted again at every frame that moved it half a pixel, in
    // the loop at every frame that moved it a pixel.
    ASSERT_EQ(LayerHostView::LoopDisplayFrames, 4);
    const double speed = 0.9 / LayerHostView::LoopFrameInterval; // pixels a second
    auto clock = std::make_shared<ManualMediaClock>(30.0);
    setMediaClock(clock);
    QWidget window;
    window.resize(200, 40);
    auto *view = new LayerHostView(&window);
    view->resize(200, 40);
    const LayerPtr pulsing = blackBox(QRectF(0, 0, 10, 40));
    const LayerPtr swaying = blackBox(QRectF(70, 0, 10, 40));
    view->rootLayer()->addSublayer(pulsing);
    view->rootLayer()->addSublayer(swaying);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    auto pulse = BasicAnimation::create(QStringLiteral("opacity"));
    pulse->setFromValue(0.2);
    pulse->setToValue(1.0);
    pulse->setDuration(0.2);
    pulse->setAutoreverses(true);
    pulse->setRepeatCount(std::numeric_limits<double>::infinity());
    pulsing->addAnimation(pulse, QStringLiteral("pulse"));
    auto sway = BasicAnimation::create(QStringLiteral("position.x"));
    sway->setFromValue(75.0);
    sway->setToValue(75.0 + speed * 100.0);
    sway->setDuration(100.0);
    swaying->addAnimation(sway, QStringLiteral("sway"));

    const auto sways = [&](double step, int frames) {
        RegionRecorder recorder(view);
        for (int frame = 0; frame < frames; ++frame) {
            const qint64 from = view->advanceCount();
            clock->advance(step);
            QTest::qWaitFor([&] { return view->advanceCount() > from; }, 150);
            QCoreApplication::sendPostedEvents();
            QTest::qWait(5);
        }
        std::pair<int, int> painted; // pulses, sways
        for (const QRegion &region : std::as_const(recorder.regions)) {
            painted.first += region.intersects(QRect(0, 0, 12, 40)) ? 1 : 0;
            painted.second += region.intersects(QRect(60, 0, 140, 40)) ? 1 : 0;
        }
        return painted;
    };
    sways(1.0 / 60.0, 4); // the first frames paint both
    // 0.225 pixel a display frame: every third frame.
    const auto [pulsesBefore, swaysBefore] = sways(1.0 / 60.0, 24);
    EXPECT_GE(pulsesBefore, 20);
    EXPECT_GE(swaysBefore, 6);
    EXPECT_LE(swaysBefore, 10);

    clock->advance(LayerHostView::LoopAfter);
    sways(LayerHostView::LoopFrameInterval, 4);
    ASSERT_TRUE(view->isLooping());
    // 0.9 pixel a loop frame: every second frame too (at half a pixel it would be every one).
    const auto [pulsesInLoop, swaysInLoop] = sways(LayerHostView::LoopFrameInterval, 24);
    EXPECT_GE(pulsesInLoop, 20);
    EXPECT_GE(swaysInLoop, 10);
    EXPECT_LE(swaysInLoop, 14);
    setMediaClock(nullptr);
}

TEST(LayerHostView, AViewWhollyCoveredByAnOpaqueWidgetTakesNoFramesUntilItShowsAgain)
{
    QWidget window;
    window.resize(80, 60);
    auto *view = new LayerHostView(&window);
    view->resize(60, 60);
    auto dot = Layer::create();
    dot->setFrame(QRectF(5, 5, 20, 20));
    dot->setBackgroundColor(Qt::black);
    view->rootLayer()->addSublayer(dot);
    auto pulse = BasicAnimation::create(QStringLiteral("opacity"));
    pulse->setFromValue(0.2);
    pulse->setToValue(1.0);
    pulse->setDuration(0.2);
    pulse->setRepeatCount(std::numeric_limits<double>::infinity());
    dot->addAnimation(pulse, QStringLiteral("pulse"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(view->isTicking());
    const auto advances = [&] {
        const qint64 from = view->advanceCount();
        QTest::qWait(200);
        return view->advanceCount() - from;
    };

    // A cover over part of the view: what shows beside it still moves.
    auto *cover = new QWidget(&window);
    cover->setAttribute(Qt::WA_OpaquePaintEvent);
    cover->setGeometry(0, 0, 30, 60);
    cover->show();
    EXPECT_GE(advances(), 3);

    // Over all of it (as the blurred backdrop behind a sheet is): no frames, and none to wait for.
    cover->setGeometry(0, 0, 80, 60);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->isTicking(); }, 1000));
    EXPECT_FALSE(view->isWaiting());
    EXPECT_EQ(advances(), 0);

    // A see-through cover hides nothing.
    cover->setAttribute(Qt::WA_OpaquePaintEvent, false);
    cover->update();
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->isTicking(); }, 1000));
    cover->setAttribute(Qt::WA_OpaquePaintEvent);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->isTicking(); }, 1000));

    // The cover goes: the view paints the frame of that moment and moves again.
    delete cover;
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->isTicking(); }, 1000));
    EXPECT_GE(advances(), 3);
}

// A repeating motion is a chain of animations, each handing over to the next as it ends: what
// the window shows after each frame is what painting all of it at that moment shows, with no
// trace of where the dot was, through handovers that change the picture and ones that do not.
TEST(LayerHostView, AMotionHandedOverToItsRepetitionsLeavesNothingBehindOnScreen)
{
    auto clock = std::make_shared<ManualMediaClock>(30.0);
    setMediaClock(clock);
    Backdrop window;
    window.resize(190, 150);
    auto *view = new LayerHostView(&window);
    view->setGeometry(10, 10, 170, 130);
    view->setFlipped(true);
    auto dot = Layer::create();
    dot->setFrame(QRectF(20, 40, 24, 24));
    dot->setCornerRadius(6);
    dot->setBackgroundColor(QColor(200, 30, 30));
    view->rootLayer()->addSublayer(dot);
    // Out and back, each a third of a second, again every 0.7 s: a pause at the start between
    // the two, the return handing over to the next outward run.
    const auto run = [&](double from, double to, double begin) {
        auto move = BasicAnimation::create(QStringLiteral("position.x"));
        move->setFromValue(from);
        move->setToValue(to);
        move->setBeginTime(begin);
        move->setDuration(1.0 / 3.0);
        move->setRemovedOnCompletion(false); // as a scene's timeline gives them: kept, holding the end
        move->setFillMode(FillMode::Forwards);
        return move;
    };
    const auto repeating = RepeatingAnimationsManager::create(dot, 0.7);
    repeating->addBaseAnimation(run(32, 140, 30.0));
    repeating->addBaseAnimation(run(140, 32, 30.35));
    repeating->startAnimations();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    int handedOver = 0;
    for (int frame = 0; frame < 150; ++frame) {
        SCOPED_TRACE(frame);
        const QStringList before = dot->animationKeys();
        const qint64 from = view->advanceCount();
        clock->advance(1.0 / 60.0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->advanceCount() > from; }, 1000));
        QCoreApplication::processEvents();
        if (dot->animationKeys() != before)
            ++handedOver;
        const QImage screen = windowPixels(window);
        window.repaint(); // all of it, at the same moment
        ASSERT_TRUE(screen == windowPixels(window));
    }
    EXPECT_GE(handedOver, 6);
    setMediaClock(nullptr);
}

TEST(LayerHostView, ALoopRestsOnItsFrameAfterItsPlayAndPlaysOnFromThereWhenShownAgain)
{
    auto clock = std::make_shared<ManualMediaClock>(40.0);
    setMediaClock(clock);
    DotInAWindow shown;
    ASSERT_TRUE(shown.show());
    LayerHostView *view = shown.view;
    constexpr double play = 3.0;
    view->setRestAfter(play);
    const auto swayX = [&] {
        return shown.dot->presentedValue(QStringLiteral("position.x"), currentMediaTime()).toDouble();
    };
    const auto step = [&](double seconds) {
        const qint64 from = view->advanceCount();
        clock->advance(seconds);
        (void)QTest::qWaitFor([&] { return view->advanceCount() > from; }, 150);
    };
    // A slow-motion fade in that ends before the loop starts: a play of its own, over by then.
    auto fade = BasicAnimation::create(QStringLiteral("opacity"));
    fade->setFromValue(0.0);
    fade->setToValue(1.0);
    fade->setDuration(play * 0.8);
    shown.dot->addAnimation(fade, QStringLiteral("fade"));
    ASSERT_TRUE(view->isTicking());
    for (int frame = 0; frame < 60 && shown.dot->animationForKey(QStringLiteral("fade")); ++frame)
        step(play / 20.0);
    shown.dot->removeAnimation(QStringLiteral("fade"));
    step(1.0);
    EXPECT_FALSE(view->isTicking());

    auto sway = BasicAnimation::create(QStringLiteral("position.x"));
    sway->setFromValue(0.0);
    sway->setToValue(50.0);
    sway->setDuration(1.7);
    sway->setAutoreverses(true);
    sway->setRepeatCount(std::numeric_limits<double>::infinity());
    shown.dot->addAnimation(sway, QStringLiteral("sway"));
    // The loop plays its whole time (the fade's play does not count), then rests.
    for (double played = 0; played < play - 0.2; played += 0.1) {
        step(0.1);
        ASSERT_FALSE(view->isResting()) << played;
    }
    EXPECT_TRUE(view->isTicking());
    for (int frame = 0; frame < 10 && !view->isResting(); ++frame)
        step(0.1);
    ASSERT_TRUE(view->isResting());
    EXPECT_FALSE(view->isTicking());
    EXPECT_FALSE(view->isWaiting());
    const double rested = swayX();
    const QImage restingPicture = view->renderAt(currentMediaTime());
    const qint64 advances = view->advanceCount();
    clock->advance(10.0);
    QTest::qWait(100);
    EXPECT_EQ(view->advanceCount(), advances);
    EXPECT_DOUBLE_EQ(swayX(), rested);
    EXPECT_EQ(view->renderAt(currentMediaTime()), restingPicture);

    // Shown again: it plays on from the frame it rested on, for its whole time again.
    view->hide();
    view->show();
    EXPECT_FALSE(view->isResting());
    EXPECT_TRUE(view->isTicking());
    EXPECT_DOUBLE_EQ(swayX(), rested);
    step(0.25);
    EXPECT_NE(swayX(), rested);
    for (double played = 0.25; played < play - 0.2; played += 0.25) {
        // A wake while it plays (the pointer over the picture) gives it its whole time from then.
        if (played >= 1.0 && played < 1.25)
            view->wake();
        step(0.25);
    }
    EXPECT_FALSE(view->isResting());
    for (int frame = 0; frame < 20 && !view->isResting(); ++frame)
        step(0.1);
    EXPECT_TRUE(view->isResting());

    // Woken by its caller: plays again; a view without a play time never rests.
    view->wake();
    EXPECT_TRUE(view->isTicking());
    view->setRestAfter(std::nullopt);
    step(play + 1.0);
    step(0.1);
    EXPECT_FALSE(view->isResting());
    EXPECT_TRUE(view->isTicking());
    setMediaClock(nullptr);
}
