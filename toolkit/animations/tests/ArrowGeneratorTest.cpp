/*
 * Checks the arrow layers that ArrowGenerator builds: three chevrons in a container that slides in
 * (horizontal) or shows at once (vertical), and then repeat their steps. The tests put an arrow
 * into the fixture's scene layer and move the clock to read positions and opacity. Times are
 * written in nominal seconds, multiplied by the speed factor and added to Start. Later cycles are
 * reached by playing the layers forward, not by one jump of the clock.
 */
#include "platform/animation/LayerTransform.h"
#include "toolkit/animations/ArrowGenerator.h"

#include "toolkit/animations/tests/SceneTestSupport.h"
#include "platform/animation/LayerPainter.h"

#include <gtest/gtest.h>

using namespace purgo;
using namespace purgo::animations;
using purgo::test::shown;

namespace {

class ArrowGeneratorTest : public purgo::test::SceneClockTest
{
protected:
    void TearDown() override
    {
        // Repeating chains hold their layers through their delegates until the tree goes.
        scene->removeAllAnimations();
        for (const auto &layer : scene->sublayers())
            layer->removeFromSuperlayer();
        SceneClockTest::TearDown();
    }
    platform::LayerPtr scene = platform::Layer::create(QStringLiteral("scene"));
};

} // namespace

TEST_F(ArrowGeneratorTest, HorizontalEntranceAndRest)
{
    const struct
    {
        const char *name;
        double speedK;
        double yOffset;
    } rows[] = {
        {"speed 1", 1.0, 21},
        {"factory speed", 5.0 / 7.0, 0},
        {"shifted up", 5.0 / 7.0, -30},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        media->set(Start);
        auto generator = ArrowGenerator::create();
        const auto arrow = generator->generateHorizontalArrow(scene, 0, row.yOffset, row.speedK);
        arrow->setPosition(QPointF(100, 900)); // the caller's y does not move the slide
        scene->addSublayer(arrow);
        ASSERT_EQ(arrow->sublayers().size(), 3);
        EXPECT_EQ(generator->animationAppliers().size(), 4u);
        EXPECT_EQ(generator->onAppearanceUpdateOperations().size(), 3u);
        const double k = row.speedK;
        const auto at = [&](double seconds) { return Start + k * seconds; };

        // The entrance starts at nominal 1.813602 and the fade is complete 0.565524 later, at
        // 2.379126. The reads at 1.8 and 2.389126 sit just outside it on either side.
        EXPECT_EQ(shown(arrow, QStringLiteral("opacity"), at(1.8)), 0);
        EXPECT_EQ(shown(arrow, QStringLiteral("opacity"), at(1.813602 + 0.565524 + 0.01)), 1);
        // With yOffset 21 the arrow goes from 563 to 557, and with −30 from 512 to 506: a rise of
        // 6 points whatever the offset.
        EXPECT_DOUBLE_EQ(shown(arrow, QStringLiteral("position.y"), at(1.813602)), row.yOffset + 542);
        EXPECT_DOUBLE_EQ(shown(arrow, QStringLiteral("position.y"), at(2.4)), row.yOffset + 536);
        EXPECT_DOUBLE_EQ(shown(arrow, QStringLiteral("position.x"), at(2.4)), 100);

        const auto first = arrow->sublayers()[0];
        EXPECT_EQ(shown(first, QStringLiteral("position.x"), at(2.3)), 0); // before its first step
        EXPECT_GT(shown(first, QStringLiteral("position.x"), at(2.5)), 0); // pushing right
        // After the first cycle the chevrons rest 7 points left of where they started, for the
        // short pause before the next cycle.
        playTo(scene, at(4.025309 + 0.678118 + 0.015));
        // The last step of the cycle ends at nominal 4.703427 and this read comes 0.015 later.
        // From starts of 0, 17 and 26, the shift of −7 gives −7, 10 and 19.
        EXPECT_NEAR(shown(first, QStringLiteral("position.x"), media->now()), -7, 1e-6);
        EXPECT_NEAR(shown(arrow->sublayers()[1], QStringLiteral("position.x"), media->now()), 10, 1e-6);
        EXPECT_NEAR(shown(arrow->sublayers()[2], QStringLiteral("position.x"), media->now()), 19, 1e-6);
        EXPECT_NEAR(shown(first, QStringLiteral("opacity"), media->now()), 1, 1e-6);
        // The second cycle runs the same steps one interval later and ends at the same rest.
        playTo(scene, at(4.025309 + 0.678118 + 0.015 + ArrowGenerator::HorizontalInterval));
        EXPECT_NEAR(shown(first, QStringLiteral("position.x"), media->now()), -7, 1e-6);
        // The key now holds the second run's animation. HorizontalInterval goes inside at(), so it
        // scales with the speed like the other nominal times.
        EXPECT_NEAR(first->animationForKey(QStringLiteral("0-1"))->beginTime(),
                    at(2.313602 + ArrowGenerator::HorizontalInterval), 1e-9);
        arrow->removeFromSuperlayer();
    }
}

TEST_F(ArrowGeneratorTest, AnOffsetPastTheEntranceShowsTheArrowAtOnceInPhase)
{
    const double k = 5.0 / 7.0;
    auto settled = ArrowGenerator::create();
    // The offset of 7 is in media seconds and is not scaled by k. The entrance is over by nominal
    // 2.4, about 1.71 s at this speed, so the arrow must already stand at 21 + 536 = 557.
    const auto arrow = settled->generateHorizontalArrow(scene, 7, 21, k);
    scene->addSublayer(arrow);
    EXPECT_EQ(shown(arrow, QStringLiteral("opacity"), Start), 1);
    EXPECT_EQ(shown(arrow, QStringLiteral("position.y"), Start), 557);

    // The chevrons run in the phase they would have reached 7 s into a fresh arrow.
    media->set(Start - 7);
    auto fresh = ArrowGenerator::create();
    const auto reference = fresh->generateHorizontalArrow(scene, 0, 21, k);
    scene->addSublayer(reference);
    // Steps of 1/60 s take the fresh arrow through about 420 frames up to Start. It is advanced
    // alone because the offset arrow was built at Start; stepping the whole scene would feed that
    // one times before its own beginning.
    for (double t = Start - 7 + 1.0 / 60; t < Start; t += 1.0 / 60) {
        media->set(t);
        reference->advance(t);
    }
    playTo({arrow, reference}, Start + 1.0);
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        EXPECT_NEAR(shown(arrow->sublayers()[c], QStringLiteral("position.x"), media->now()),
                    shown(reference->sublayers()[c], QStringLiteral("position.x"), media->now()), 1e-6);
        EXPECT_NEAR(shown(arrow->sublayers()[c], QStringLiteral("opacity"), media->now()),
                    shown(reference->sublayers()[c], QStringLiteral("opacity"), media->now()), 1e-6);
    }
}

TEST_F(ArrowGeneratorTest, TheVerticalArrowShowsAtOnceAndPointsDown)
{
    const double k = 5.0 / 7.0;
    auto generator = ArrowGenerator::create();
    const auto arrow = generator->generateVerticalArrow(scene, 0, k);
    scene->addSublayer(arrow);
    EXPECT_EQ(arrow->position(), QPointF(523, 522));
    EXPECT_EQ(shown(arrow, QStringLiteral("opacity"), Start), 1);
    EXPECT_TRUE(arrow->animationKeys().isEmpty());
    const double xs[3] = {0, 17, 26};
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(shown(arrow->sublayers()[c], QStringLiteral("position.x"), Start + k * 0.11), xs[c]);
    EXPECT_EQ(arrow->sublayers()[0]->bounds(), QRectF(0, 0, 24.5, 24));

    // A quarter turn: a point (x, y) of the container lands at (y, −x) from its anchor.
    const QTransform turn = arrow->transform().toQTransform();
    // The corner (41, 24) maps to (24, −41), which from the position (523, 522) is (547, 481), the
    // limits the painted pixels are held to below.
    for (const QPointF p : {QPointF(1, 0), QPointF(0, 1), QPointF(41, 24)}) {
        const QPointF q = turn.map(p);
        EXPECT_NEAR(q.x(), p.y(), 1e-9);
        EXPECT_NEAR(q.y(), -p.x(), 1e-9);
    }
    // Painted, it covers x 523 to 547 and y 481 to 522 of the scene.
    platform::LayerPainter::render(*scene, QSize(600, 600), Start).copy(500, 460, 70, 80)
        .save(test::artefactsDir() + QStringLiteral("/arrow-vertical.png"));
    const QImage frame = platform::LayerPainter::render(*scene, QSize(600, 600), Start);
    // Uniting a null QRect with another rectangle gives the other one, so ink grows into the
    // bounding box of the painted pixels. If nothing is painted, left stays 0 and the check
    // against 523 fails, so an empty frame cannot pass.
    QRect ink;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            if (frame.pixelColor(x, y).alpha() > 0)
                ink |= QRect(x, y, 1, 1);
    EXPECT_GE(ink.left(), 523);
    EXPECT_LE(ink.right(), 547);
    EXPECT_GE(ink.top(), 481);
    EXPECT_LE(ink.bottom(), 522);

    // Every cycle ends where it started.
    playTo(scene, Start + k * (1.822708 + 0.678118 + 0.015));
    // The cycle is over at nominal 2.500826, 0.015 before this read. Unlike the horizontal arrow,
    // which rests 7 points to the left, this one is back at its starting positions.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(shown(arrow->sublayers()[c], QStringLiteral("position.x"), media->now()), xs[c], 1e-6);
}

TEST_F(ArrowGeneratorTest, AppearanceUpdatesRenderTheChevronsAgain)
{
    ArrowGenerator idle;
    idle.updateForCurrentAppearance(); // nothing built: nothing to do
    EXPECT_TRUE(idle.onAppearanceUpdateOperations().empty());

    auto generator = ArrowGenerator::create();
    const auto arrow = generator->generateHorizontalArrow(scene, 0, 0, 1);
    const auto chevron = arrow->sublayers()[0];
    // With the contents blanked first, a non-null image afterwards can only come from the update.
    chevron->setContents(QImage());
    generator->updateForCurrentAppearance();
    EXPECT_FALSE(chevron->value(QStringLiteral("contents")).value<QImage>().isNull());
}
