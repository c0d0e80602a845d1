/*
 * Tests the Lottie loader and the two player views against small animations written to a temporary
 * bundle. The fixture installs that bundle and a manual clock as process-wide defaults, so playing
 * time moves only when a test advances the clock. Tests typically advance it, call
 * updateAnimationFrame by hand to let the player react, and then look at progress, pace, rest
 * state or the centre pixel. The colour of that pixel tells which file is shown.
 */
#include "toolkit/ui-kit/views/AnimationPlayerView.h"

#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/animation/LottieAnimation.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <cmath>

using namespace purgo;

namespace animation_player_test {

// A 100 × 100 animation of 60 frames at 30 per second: an 80-point square of `colour` in the
// middle, and a marker "intro" over frames 10 to 30.
QByteArray squareAnimation(const QColor &colour)
{
    // Lottie colours are fractions from 0 to 1, so red becomes [1,0,0,1].
    const QString fill = QStringLiteral("[%1,%2,%3,1]").arg(colour.redF()).arg(colour.greenF()).arg(colour.blueF());
    return QStringLiteral(R"({"v":"5.5.2","fr":30,"ip":0,"op":60,"w":100,"h":100,"nm":"square","ddd":0,"assets":[],
"layers":[{"ddd":0,"ind":1,"ty":4,"nm":"box","sr":1,
"ks":{"o":{"a":0,"k":100},"r":{"a":0,"k":0},"p":{"a":0,"k":[50,50,0]},"a":{"a":0,"k":[0,0,0]},"s":{"a":0,"k":[100,100,100]}},
"ao":0,"shapes":[{"ty":"gr","nm":"g","it":[
{"ty":"rc","d":1,"nm":"r","s":{"a":0,"k":[80,80]},"p":{"a":0,"k":[0,0]},"r":{"a":0,"k":0}},
{"ty":"fl","nm":"f","c":{"a":0,"k":%1},"o":{"a":0,"k":100},"r":1},
{"ty":"tr","p":{"a":0,"k":[0,0]},"a":{"a":0,"k":[0,0]},"s":{"a":0,"k":[100,100]},"r":{"a":0,"k":0},"o":{"a":0,"k":100},"sk":{"a":0,"k":0},"sa":{"a":0,"k":0}}]}],
"ip":0,"op":60,"st":0,"bm":0}],
"markers":[{"tm":10,"cm":"intro","dr":20}]})")
        .arg(fill)
        .toUtf8();
}

QPalette darkPalette()
{
    QPalette palette;
    // The two palettes set nothing but the window colour, which is enough for the view to tell
    // dark from light.
    palette.setColor(QPalette::Window, QColor(0x1E, 0x1E, 0x1E));
    return palette;
}

QPalette lightPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0xEC, 0xEC, 0xEC));
    return palette;
}

// A main bundle whose resources hold "square_light.json" (red) and "square_dark.json" (blue),
// and a manual clock as the default clock.
class PlayerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        const QString resources = m_root.path() + QStringLiteral("/Test.app/Contents/Resources");
        QDir().mkpath(resources);
        test::writeFile(resources + QStringLiteral("/square_light.json"), squareAnimation(Qt::red));
        test::writeFile(resources + QStringLiteral("/square_dark.json"), squareAnimation(Qt::blue));
        // The JSON breaks off inside the layers array, so it exists as a file but cannot be
        // parsed.
        test::writeFile(resources + QStringLiteral("/broken.json"), QByteArray("{\"v\":\"5.5.2\", \"layers\": ["));
        platform::Bundle::setMainBundlePath(m_root.path() + QStringLiteral("/Test.app"));
        // Installed before a test body creates its players, so they run on this clock.
        clock = std::make_shared<platform::ManualClock>();
        platform::Clock::setDefaultClock(clock);
    }
    void TearDown() override
    {
        // Both settings are global; putting them back keeps this fixture's clock and folder out of
        // later tests.
        platform::Clock::setDefaultClock(nullptr);
        platform::Bundle::setMainBundlePath(QString());
    }

    QString resource(const QString &name) const
    {
        return m_root.path() + QStringLiteral("/Test.app/Contents/Resources/") + name;
    }

    // The pixel (50, 50) is the centre only for a 100 × 100 picture, so views are resized to that
    // before this is used.
    static QColor centre(const AnimationPlayerView &view) { return view.currentImage().pixelColor(50, 50); }

    std::shared_ptr<platform::ManualClock> clock;

private:
    QTemporaryDir m_root;
};

TEST_F(PlayerFixture, AnimationFilesLoadOrGiveNothing)
{
    const auto animation = platform::LottieAnimation::loadedFrom(resource(QStringLiteral("square_light.json")));
    ASSERT_TRUE(animation);
    // One frame of tolerance, here and in the duration, allows for counting the last frame in or
    // out.
    EXPECT_NEAR(animation->totalFrames(), 60, 1);
    EXPECT_DOUBLE_EQ(animation->frameRate(), 30.0);
    EXPECT_NEAR(animation->duration(), 2.0, 1.0 / 30 + 1e-6);
    EXPECT_EQ(animation->size(), QSize(100, 100));
    // The file gives a start of 10 and a length of 20; the loaded marker holds the end frame, 30.
    EXPECT_EQ(animation->markers(), (QList<platform::LottieAnimation::Marker>{{QStringLiteral("intro"), 10, 30}}));
    const QImage frame = animation->frame(0, QSize(100, 100));
    EXPECT_EQ(frame.pixelColor(50, 50), QColor(Qt::red));
    // The square covers 10 to 90 on both axes, so (2, 2) lies in the transparent border.
    EXPECT_EQ(frame.pixelColor(2, 2).alpha(), 0);
    // Aspect fit: a wide picture keeps the square in the middle.
    EXPECT_EQ(animation->frame(0, QSize(200, 100)).pixelColor(55, 50).alpha(), 0);
    // In a 200 × 100 image the picture takes x 50 to 150 and the square x 60 to 140, so x 55 is
    // clear and x 100 is filled.
    EXPECT_EQ(animation->frame(0, QSize(200, 100)).pixelColor(100, 50), QColor(Qt::red));
    // An image drawn into again keeps nothing of what it held, beside the picture or under it.
    for (const QSize &size : {QSize(100, 100), QSize(200, 100), QSize(100, 200)}) {
        // The trace number encodes the size: 200 × 100 shows as 200100.
        SCOPED_TRACE(size.width() * 1000 + size.height());
        QImage reused(size, QImage::Format_ARGB32_Premultiplied);
        // Half-transparent green would show in the corners or tint the red if old pixels were
        // kept.
        reused.fill(QColor(0, 255, 0, 128));
        animation->renderInto(0, reused);
        EXPECT_EQ(reused.pixelColor(2, 2).alpha(), 0);
        EXPECT_EQ(reused.pixelColor(size.width() - 3, size.height() - 3).alpha(), 0);
        EXPECT_EQ(reused.pixelColor(size.width() / 2, size.height() / 2), QColor(Qt::red));
        EXPECT_EQ(reused, animation->frame(0, size));
    }

    for (const QString &name : {QStringLiteral("missing.json"), QStringLiteral("broken.json"), QString()}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(platform::LottieAnimation::loadedFrom(name.isEmpty() ? QString() : resource(name)));
    }
}

TEST_F(PlayerFixture, PlaysOnceAtSpeedOneAndCompletesOnce)
{
    AnimationPlayerView player;
    player.resize(100, 100);
    player.setAnimation(platform::LottieAnimation::loadedFrom(resource(QStringLiteral("square_light.json"))));
    QList<bool> completions;
    player.play([&](bool finished) { completions.append(finished); });
    // Taken from the loaded animation instead of a fixed 2.0, since it may differ by up to a
    // frame.
    const double duration = player.animation()->duration();
    clock->advance(500);
    // Holds before any updateAnimationFrame call: progress follows the clock, not the last drawn
    // frame.
    EXPECT_DOUBLE_EQ(player.currentProgress(), 0.5 / duration);
    // With 2 s and 60 frames this is floor(0.25 * 59) = 14. The tiny addend keeps a product just
    // under a whole number from dropping a frame.
    EXPECT_EQ(player.currentFrame(), int(std::floor(0.5 / duration * (player.animation()->totalFrames() - 1) + 1e-9)));
    player.updateAnimationFrame();
    EXPECT_TRUE(completions.isEmpty());
    clock->advance(1500);
    EXPECT_DOUBLE_EQ(player.currentProgress(), 1.0);
    player.updateAnimationFrame();
    // The second update after the end must not run the completion again.
    player.updateAnimationFrame();
    EXPECT_EQ(completions, QList<bool>{true});
    EXPECT_FALSE(player.isAnimationPlaying());

    // A stretch, looping: stopping tells the completion it did not finish.
    player.play(0.5, 0.75, true, [&](bool finished) { completions.append(finished); });
    clock->advance(750);
    // The loop wraps within its stretch of 0.25: with a duration of 2 s, 0.75 / 2 = 0.375 leaves
    // 0.125, so progress is 0.625.
    EXPECT_NEAR(player.currentProgress(), 0.5 + std::fmod(0.75 / duration, 0.25), 1e-9);
    player.updateAnimationFrame();
    EXPECT_TRUE(player.isAnimationPlaying());
    player.stop();
    EXPECT_EQ(completions, (QList<bool>{true, false}));
}

TEST_F(PlayerFixture, ALoopSeenForAWhileStepsAtALoopsPace)
{
    AnimationPlayerView player;
    player.resize(100, 100);
    player.setAnimation(platform::LottieAnimation::loadedFrom(resource(QStringLiteral("square_light.json"))));
    player.show();
    // The pace is tested on a window that is really on screen, since a hidden player takes no
    // steps.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&player));
    // 1000 / 30 rounds to 33 ms.
    const int ownPace = int(std::lround(1000.0 / 30.0));
    const int loopPace = int(std::lround(1000.0 * LayerHostView::LoopFrameInterval));
    // If both paces were equal, the comparisons below could not tell them apart.
    ASSERT_GT(loopPace, ownPace);

    // Once: the animation's own rate to the end, however long it takes.
    player.play(0.0, 1.0, false);
    EXPECT_EQ(player.stepMilliseconds(), ownPace);
    clock->advance(qint64(LayerHostView::LoopAfter * 1000) / 4);
    player.updateAnimationFrame();
    EXPECT_EQ(player.stepMilliseconds(), ownPace);

    // A loop: its own rate at first, a loop's pace once it has played that long.
    player.play(0.0, 1.0, true);
    EXPECT_EQ(player.stepMilliseconds(), ownPace);
    // Stops 100 ms short of the threshold; the advance by 200 below then passes it by 100 ms.
    clock->advance(qint64(LayerHostView::LoopAfter * 1000) - 100);
    player.updateAnimationFrame();
    EXPECT_EQ(player.stepMilliseconds(), ownPace);
    clock->advance(200);
    player.updateAnimationFrame();
    EXPECT_EQ(player.stepMilliseconds(), loopPace);
    EXPECT_TRUE(player.isAnimationPlaying());

    // Played again: its own rate again.
    player.play(0.25, 0.75, true);
    EXPECT_EQ(player.stepMilliseconds(), ownPace);
    player.hide();
    EXPECT_EQ(player.stepMilliseconds(), 0);
}

TEST_F(PlayerFixture, ALoopRestsOnItsFrameAfterItsPlayUntilShownAgainOrWoken)
{
    AnimationPlayerView player;
    player.resize(100, 100);
    player.setAnimation(platform::LottieAnimation::loadedFrom(resource(QStringLiteral("square_light.json"))));
    player.setRestAfter(3.0);
    player.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&player));

    // A run played once ends at its end, never resting on the way.
    player.play(0.0, 0.5, false);
    clock->advance(2900);
    player.updateAnimationFrame();
    EXPECT_FALSE(player.isResting());

    // A loop plays its time, then stands on the frame it reached and takes no steps.
    player.play(0.0, 1.0, true);
    // 2900 ms stays under the 3 s play time, and the 200 ms further down bring it to 3100.
    clock->advance(2900);
    player.updateAnimationFrame();
    EXPECT_FALSE(player.isResting());
    EXPECT_GT(player.stepMilliseconds(), 0);
    clock->advance(200);
    player.updateAnimationFrame();
    ASSERT_TRUE(player.isResting());
    EXPECT_EQ(player.stepMilliseconds(), 0);
    // Resting is a pause within playing: no steps are taken, yet the run has not ended.
    EXPECT_TRUE(player.isAnimationPlaying());
    const int frame = player.currentFrame();
    const double progress = player.currentProgress();
    // 1234 ms is no whole number of 2 s loops, so a loop still running would show another
    // progress.
    clock->advance(1234);
    EXPECT_EQ(player.currentFrame(), frame);
    EXPECT_DOUBLE_EQ(player.currentProgress(), progress);

    // Shown again: on from that frame, for its whole time again.
    player.hide();
    player.show();
    EXPECT_FALSE(player.isResting());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&player));
    EXPECT_GT(player.stepMilliseconds(), 0);
    // The wait for the window takes real time, but the manual clock stands still, so progress must
    // match exactly.
    EXPECT_DOUBLE_EQ(player.currentProgress(), progress);
    clock->advance(100);
    EXPECT_NE(player.currentProgress(), progress);
    // Makes 2900 ms since the view was shown again, still within the renewed play time.
    clock->advance(2800);
    player.updateAnimationFrame();
    EXPECT_FALSE(player.isResting());
    // A wake while it plays (the pointer over it) gives it its whole time from then.
    player.wake();
    // By now 5800 ms have passed since the show but only 2900 since the wake, so no rest proves
    // that wake restarted the count.
    clock->advance(2900);
    player.updateAnimationFrame();
    EXPECT_FALSE(player.isResting());
    clock->advance(200);
    player.updateAnimationFrame();
    EXPECT_TRUE(player.isResting());
    player.wake();
    EXPECT_FALSE(player.isResting());

    // Without a play time it never rests.
    player.setRestAfter(std::nullopt);
    // Twenty times the former play time.
    clock->advance(60000);
    player.updateAnimationFrame();
    EXPECT_FALSE(player.isResting());
    EXPECT_GT(player.stepMilliseconds(), 0);
}

TEST_F(PlayerFixture, SwapsTheFileOnAnAppearanceChangeAndKeepsTheProgress)
{
    TQAnimationPlayerView view(QStringLiteral("square_light"), QStringLiteral("square_dark"));
    // Set explicitly so that the result does not depend on the palette of the machine running the
    // test.
    view.setPalette(lightPalette());
    view.resize(100, 100);
    ASSERT_TRUE(view.animation());
    // Nothing calls play here: the view starts by itself.
    EXPECT_TRUE(view.isAnimationPlaying());
    EXPECT_EQ(centre(view), QColor(Qt::red));
    const double duration = view.animation()->duration();
    clock->advance(500);

    const QString folder = test::binaryDir() + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    // The pictures are also saved under the test's output folder, where they can be looked at.
    EXPECT_TRUE(view.currentImage().save(folder + QStringLiteral("/animation-player-light.png")));

    view.setPalette(darkPalette());
    EXPECT_EQ(centre(view), QColor(Qt::blue));
    // The clock has not moved since the swap, so the new file must stand exactly where the old one
    // was.
    EXPECT_DOUBLE_EQ(view.currentProgress(), 0.5 / duration);
    EXPECT_TRUE(view.isAnimationPlaying());
    clock->advance(500);
    // After the swap time runs on from the carried progress: 0.5 s before plus 0.5 s after.
    EXPECT_DOUBLE_EQ(view.currentProgress(), 1.0 / duration);
    EXPECT_TRUE(view.currentImage().save(folder + QStringLiteral("/animation-player-dark.png")));

    view.setPalette(lightPalette());
    EXPECT_EQ(centre(view), QColor(Qt::red));
    EXPECT_DOUBLE_EQ(view.currentProgress(), 1.0 / duration);
}

TEST_F(PlayerFixture, AMissingDarkFileKeepsTheLightAnimation)
{
    TQAnimationPlayerView view(QStringLiteral("square_light"), QStringLiteral("square_missing"));
    view.setPalette(lightPalette());
    view.resize(100, 100);
    const platform::LottieAnimationPtr light = view.animation();
    ASSERT_TRUE(light);
    clock->advance(400);
    view.setPalette(darkPalette());
    // Compares pointers: the same animation object stays in place, not a reloaded copy.
    EXPECT_EQ(view.animation(), light);
    EXPECT_EQ(centre(view), QColor(Qt::red));
    // The failed swap must not restart the run either, so the 400 ms already played still count.
    EXPECT_DOUBLE_EQ(view.currentProgress(), 0.4 / light->duration());
    EXPECT_TRUE(view.isAnimationPlaying());

    // An unreadable file is the same as a missing one.
    TQAnimationPlayerView broken(QStringLiteral("square_light"), QStringLiteral("broken"));
    broken.setPalette(darkPalette());
    EXPECT_TRUE(broken.animation());
}

TEST_F(PlayerFixture, AViewFromAFormOrWithoutBothNamesLoadsNothing)
{
    TQAnimationPlayerView fromForm;
    // Two changes in a row drive the appearance handling both ways on a view that has no file
    // names.
    fromForm.setPalette(darkPalette());
    fromForm.setPalette(lightPalette());
    EXPECT_FALSE(fromForm.animation());
    EXPECT_FALSE(fromForm.lightModeFileName());

    TQAnimationPlayerView halfNamed(QStringLiteral("square_light"), std::nullopt);
    // One name of the pair is not enough, even though its file exists.
    EXPECT_FALSE(halfNamed.animation());
}

} // namespace animation_player_test
