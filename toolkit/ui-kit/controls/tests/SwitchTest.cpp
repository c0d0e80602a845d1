/*
 * Drives a switch with mouse events sent straight to it and reads the knob and track as they would
 * look at a chosen moment. SwitchScene installs a manual clock that stays at 10 seconds, so an
 * animation is examined by passing a later time to the presented... calls and no test has to wait.
 * Flips made by code must show at once, while flips by the user must animate and send the action.
 * The last test compares how two path builders treat open and closed outlines.
 */
#include "toolkit/ui-kit/controls/Switch.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/cocoa/tests/CocoaTestSupport.h"

#include "platform/Clock.h"
#include "platform/animation/Layer.h"
#include "platform/animation/MediaTiming.h"

#include <gtest/gtest.h>

#include <QtGui/QMouseEvent>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QApplication>

using namespace purgo;
using namespace purgo::test;

namespace {

/// A loaded 50 × 20 switch on a manual media clock.
struct SwitchScene
{
    // Installs the clock before the switch is loaded and coloured, so that animations started from
    // then on are timed by it. The size is set first as well, and the knob positions expected in
    // the tests follow from 50 × 20.
    SwitchScene()
    {
        platform::setMediaClock(clock);
        sw.resize(50, 20);
        sw.awakeFromNib();
        sw.setColors(QColor(Qt::blue), QColor(Qt::white), QColor(Qt::gray), QColor(Qt::lightGray));
    }
    // The media clock is shared beyond this scene, so it is taken out here, or later tests would
    // run on a stopped clock. This body runs before the members are destroyed.
    ~SwitchScene() { platform::setMediaClock(nullptr); }
    // A copy would remove the shared clock when destroyed, while the first scene still relied on
    // it.
    SwitchScene(const SwitchScene &) = delete;
    SwitchScene &operator=(const SwitchScene &) = delete;

    // sendEvent delivers at once, so the flip is done when this returns. The release lists no held
    // buttons because Qt reports the state after the event.
    void click(QPointF at = QPointF(10, 10))
    {
        QMouseEvent down(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&sw, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&sw, &up);
    }
    double now() const { return clock->now(); }

    std::shared_ptr<platform::ManualMediaClock> clock = std::make_shared<platform::ManualMediaClock>(10.0);
    TQSwitch sw;
};

// Picks a window text colour that stays readable: (30, 30, 34) has lightness 32, below 128, and so
// gets white.
QPalette paletteWithWindow(const QColor &window)
{
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, window.lightness() < 128 ? Qt::white : Qt::black);
    return palette;
}

} // namespace

TEST(TQSwitch, KnobGeometryAndCodeFlipsShowAtOnce)
{
    SwitchScene scene;
    // The knob keeps 2 points from the edges: 20 - 2 × 2 gives the height of 16. Switched on, its
    // left edge is at 50 - 2 - 26 = 22.
    EXPECT_EQ(scene.sw.knobFrame(), QRectF(2, 2, 26, 16));
    scene.sw.setIsOn(true);
    EXPECT_EQ(scene.sw.knobFrame(), QRectF(22, 2, 26, 16));
    EXPECT_EQ(scene.sw.presentedKnobFrame(scene.now()), QRectF(22, 2, 26, 16)) << "by code: no animation";
    EXPECT_EQ(scene.sw.presentedTrackColor(scene.now()), QColor(Qt::blue));
    EXPECT_EQ(scene.sw.accessibilityValue(), 1);

    // Taken as a starting count because the flip above may already have notified; only the
    // increase matters.
    const int notices = scene.sw.accessibilityValueChangedCount();
    scene.sw.setIsOn(true);
    EXPECT_EQ(scene.sw.accessibilityValueChangedCount(), notices + 1) << "the same value still notifies";
    EXPECT_TRUE(scene.sw.knobView().layer()->animationKeys().isEmpty());
}

TEST(TQSwitch, AUserFlipAnimatesOverPointThreeSecondsAndSendsTheAction)
{
    SwitchScene scene;
    QSignalSpy actions(&scene.sw, &TQSwitch::action);
    scene.click(QPointF(200, 200)); // released outside: flips all the same
    EXPECT_TRUE(scene.sw.isOn());
    EXPECT_EQ(actions.count(), 1);
    // The clock has not moved since the click, so this is also the moment the flip began.
    const double start = scene.now();
    const QRectF half = scene.sw.presentedKnobFrame(start + 0.15);
    EXPECT_GT(half.x(), 2.0);
    EXPECT_LT(half.x(), 22.0) << "halfway through, the knob is on its way";
    EXPECT_EQ(scene.sw.presentedKnobFrame(start + 0.3).x(), 22.0);
    // The track is only required to differ from its final blue here, as the exact mix depends on
    // the timing curve.
    const QColor midTrack = scene.sw.presentedTrackColor(start + 0.15);
    EXPECT_NE(midTrack, QColor(Qt::blue));
    EXPECT_EQ(scene.sw.presentedTrackColor(start + 0.31), QColor(Qt::blue));
}

TEST(TQSwitch, InteractionOffIgnoresClicksButNotTheAccessibilityPress)
{
    SwitchScene scene;
    QSignalSpy actions(&scene.sw, &TQSwitch::action);
    scene.sw.setEnableUserInteraction(false);
    scene.click();
    EXPECT_FALSE(scene.sw.isOn());
    EXPECT_EQ(actions.count(), 0);
    EXPECT_TRUE(scene.sw.accessibilityPerformPress());
    EXPECT_TRUE(scene.sw.isOn());
    EXPECT_EQ(actions.count(), 1);

    // Interaction is allowed again first, so that only the disabled state can explain why the next
    // click is ignored. The switch is on by now, and a click that got through would turn it off.
    scene.sw.setEnableUserInteraction(true);
    scene.sw.setControlEnabled(false);
    scene.click();
    EXPECT_TRUE(scene.sw.isOn()) << "a disabled switch ignores clicks";
}

TEST(TQSwitch, EnteringAWindowEnablesIt)
{
    QWidget window;
    // The window owns the switch once it is the parent. It is disabled beforehand, so being
    // enabled afterwards must come from entering the window.
    auto *sw = new TQSwitch;
    sw->setControlEnabled(false);
    sw->setParent(&window);
    ASSERT_TRUE(showAndActivate(&window));
    EXPECT_TRUE(sw->isControlEnabled());
    EXPECT_EQ(sw->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(sw->property("accessibilitySubrole").toString(), QStringLiteral("AXSwitch"));
}

TEST(TQSwitch, AnAppearanceChangeRecoloursUnanimatedAtTheNextLayerUpdate)
{
    SwitchScene scene;
    const DynamicColor track{QColor(Qt::blue), QColor(Qt::darkBlue)};
    scene.sw.setColors(track, QColor(Qt::white), QColor(Qt::gray), QColor(Qt::white));
    scene.sw.setIsOn(true);
    EXPECT_EQ(scene.sw.presentedTrackColor(scene.now()), QColor(Qt::blue));
    // The palette belongs to the whole application; it is saved here and put back at the end. The
    // EXPECT checks between carry on after a failure, so the restore is still reached.
    const QPalette before = QApplication::palette();
    QApplication::setPalette(paletteWithWindow(QColor(30, 30, 34)));
    scene.sw.viewDidChangeEffectiveAppearance();
    scene.sw.updateLayer();
    EXPECT_EQ(scene.sw.presentedTrackColor(scene.now()), QColor(Qt::darkBlue));
    EXPECT_TRUE(scene.sw.backgroundLayer()->animationKeys().isEmpty()) << "no animation";
    QApplication::setPalette(before);
}

TEST(CgPath, NeverClosesAnOpenPathUnlikeQuartzPath)
{
    // One move and two lines make 3 elements; closing adds a line back to the start, hence 4 from
    // quartzPath. With an explicit closePath the two builders must agree.
    const QList<PathElement> open = {PathElement::moveTo({0, 0}), PathElement::lineTo({10, 0}),
                                     PathElement::lineTo({10, 10})};
    EXPECT_EQ(cgPath(open).elementCount(), 3);
    EXPECT_EQ(quartzPath(open)->elementCount(), 4) << "quartzPath closes it";
    const QList<PathElement> closed = {PathElement::moveTo({0, 0}), PathElement::lineTo({10, 0}),
                                       PathElement::closePath()};
    EXPECT_EQ(cgPath(closed).elementCount(), quartzPath(closed)->elementCount());
    EXPECT_TRUE(cgPath({}).isEmpty());
}
