/*
 * Tests a progress bar that grows towards its target in small timed steps, on a manual clock, so
 * that a test decides when time passes. A test sets a value, advances the clock and reads the
 * current value, the width of the fill layer and whether the bar is still growing. Targets only go
 * up within a test, and reaching 1.0 starts a short delay before the completion runs. The last
 * test also covers the sliding candy layers and the change of colours with the palette.
 */
#include "platform/animation/Animation.h"
#include "toolkit/ui-kit/views/CustomProgressBar.h"

#include "toolkit/ui-kit/style/ColorCatalog.h"
#include "toolkit/ui-kit/style/FigmaColor.h"

#include "toolkit/cocoa/tests/CocoaTestSupport.h"

#include "platform/Clock.h"
#include "platform/animation/Layer.h"
#include "platform/animation/MediaTiming.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>

using namespace purgo;

namespace progress_bar_test {

class ProgressBarFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test starts with its own colour catalogue, and TearDown removes it so that no later
        // test finds it.
        ColorCatalog::setShared(std::make_shared<ColorCatalog>());
        clock = std::make_shared<platform::ManualClock>();
        bar.setClock(clock);
        bar.resize(300, 8);
        bar.awakeFromNib();
    }
    void TearDown() override { ColorCatalog::setShared(nullptr); }

    // Runs `count` ticks of `intervalMs`.
    void ticks(int count, qint64 intervalMs = 33)
    {
        for (int i = 0; i < count; ++i)
            clock->advance(intervalMs);
    }
    bool fillShown() const
    {
        // The fill counts as shown when it hangs directly below the root layer of the bar's host;
        // hiding it means taking it out of the layer tree.
        return bar.fillLayer()->superlayer() == bar.layerHost()->rootLayer().get();
    }

    // Members are destroyed in reverse order, so the bar goes before the fixture lets go of its
    // clock.
    std::shared_ptr<platform::ManualClock> clock;
    CustomProgressBar bar;
};

TEST_F(ProgressBarFixture, GrowsInThirtyStepsAndNeverShrinks)
{
    bar.setProgress(0.5f, false);
    bar.setProgress(0.3f, false);
    EXPECT_FLOAT_EQ(bar.finalValue(), 0.5f) << "a smaller value is ignored";
    // Half of the thirty steps cover half the way: 0.25 of 300 points is a fill 75 wide.
    ticks(15);
    EXPECT_NEAR(bar.currentValue(), 0.25f, 1e-5);
    EXPECT_NEAR(bar.fillLayer()->bounds().width(), 75.0, 1.0);
    ticks(15);
    EXPECT_NEAR(bar.currentValue(), 0.5f, 1e-5);
    // Adding thirty small floats may miss the target slightly, hence the tolerance above. One more
    // tick lands on the exact value and ends the growth.
    ticks(1);
    EXPECT_FLOAT_EQ(bar.currentValue(), 0.5f);
    EXPECT_FALSE(bar.isGrowing());
    ticks(10);
    EXPECT_FLOAT_EQ(bar.currentValue(), 0.5f);

    // A forced call changes nothing, whatever the value.
    bar.setProgress(0.9f, true);
    EXPECT_FLOAT_EQ(bar.finalValue(), 0.5f);
    EXPECT_FALSE(bar.isGrowing());
}

TEST_F(ProgressBarFixture, ReachingFullCallsTheCompletionOnceAFifthOfASecondLater)
{
    int calls = 0;
    bar.setCompletionOnFinish([&] { ++calls; });
    bar.setProgress(0.9f, false);
    ticks(40);
    EXPECT_EQ(calls, 0) << "0.9 is not full";
    bar.setProgress(1.0f, false);
    int steps = 0;
    // Near full the bar steps faster, so 7 ms is enough for one step. The limit of 40 keeps a bar
    // that never finishes from hanging the test.
    while (bar.isGrowing() && steps < 40) {
        clock->advance(7); // 1/150 s
        ++steps;
    }
    EXPECT_GE(steps, 30);
    EXPECT_LE(steps, 31);
    EXPECT_FLOAT_EQ(bar.currentValue(), 1.0f);
    EXPECT_EQ(calls, 0);
    // 195 ms is still short of the 200 ms delay, and 10 more pass it. The callback is then
    // dropped, so a further second cannot call it again.
    clock->advance(195);
    EXPECT_EQ(calls, 0);
    clock->advance(10);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(bar.completionOnFinish());
    clock->advance(1000);
    EXPECT_EQ(calls, 1);
}

TEST_F(ProgressBarFixture, FillWidthsAndTheCandyAnimation)
{
    struct Row
    {
        float value;
        double width;
    };
    // The values must rise, because the bar ignores a smaller target. Widths are cut to whole
    // points: 0.333 × 300 = 99.9 gives 99. Thirty-two ticks cover the thirty steps with some to
    // spare.
    for (const Row &row : {Row{0.333f, 99}, Row{0.5f, 150}, Row{1.0f, 300}}) {
        SCOPED_TRACE(row.value);
        bar.setProgress(row.value, false);
        ticks(32, row.value == 1.0f ? 7 : 33);
        EXPECT_EQ(bar.fillLayer()->bounds().width(), row.width);
        EXPECT_TRUE(fillShown());
    }

    bar.turnOnCandyAnimation(true);
    EXPECT_EQ(bar.candyLayer()->superlayer(), bar.fillLayer().get());
    EXPECT_EQ(bar.animateLayer()->superlayer(), bar.candyLayer().get());
    EXPECT_GT(bar.candyLayer()->zPosition(), bar.fillLayer()->zPosition());
    const auto slide = std::dynamic_pointer_cast<platform::BasicAnimation>(bar.animateLayer()->animationForKey(QStringLiteral("position")));
    ASSERT_TRUE(slide);
    // The slide covers exactly one image width, from left of the origin to the origin.
    EXPECT_EQ(slide->fromValue().toPointF(), QPointF(-bar.imageWidth(), 0));
    EXPECT_EQ(slide->toValue().toPointF(), QPointF(0, 0));
    EXPECT_DOUBLE_EQ(slide->duration(), 0.5);
    EXPECT_EQ(bar.gradient()->colors(), (QList<QColor>{color(FigmaColor::bg_3).resolved(Appearance::Light),
                                                       color(FigmaColor::bg_3).resolved(Appearance::Light)}));

    const QString folder = test::binaryDir() + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    bar.setFixedSize(300, 8);
    EXPECT_TRUE(bar.layerHost()->renderAt(platform::currentMediaTime()).save(folder + QStringLiteral("/progress-bar-light.png")));
    QPalette dark = bar.palette();
    // A dark window colour in the palette is what switches the gradient to its dark colours; no
    // appearance is set directly.
    dark.setColor(QPalette::Window, QColor(0x1E, 0x1E, 0x1E));
    bar.setPalette(dark);
    EXPECT_EQ(bar.gradient()->colors().first(), color(FigmaColor::bg_3).resolved(Appearance::Dark));
    EXPECT_TRUE(bar.layerHost()->renderAt(platform::currentMediaTime()).save(folder + QStringLiteral("/progress-bar-dark.png")));

    // Without the candy animation the fill leaves at the next tick.
    bar.turnOnCandyAnimation(false);
    EXPECT_FALSE(fillShown());
    // A tick while the candy animation is off must not bring the fill layer back.
    bar.tick();
    EXPECT_FALSE(fillShown());
}

} // namespace progress_bar_test
