/*
 * Checks how the rows of a Timeline become layer animations. feedTimeline() picks the rows meant
 * for one target, scales their times by a speed factor and hands them to an applier, whose
 * applyAnimations() then puts them on the layer. Values at later times can be read straight from
 * the layer, but repeating rows have to be played, since the end of one run is what adds the next.
 * The palette defaults at the end need neither layer nor clock.
 */
#include "toolkit/animations/AnimationsBundle.h"
#include "toolkit/animations/SceneScheme.h"

#include "toolkit/animations/tests/SceneTestSupport.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

using namespace purgo;
using namespace purgo::animations;
using purgo::test::shown;

namespace {

class SceneSchemeTest : public purgo::test::SceneClockTest
{
protected:
    // This layer is never shown; it serves as the clock that rows are timed against. It is made
    // before SetUp() installs the manual media clock, so its time is to be read from the test body
    // on.
    platform::LayerPtr clock = platform::Layer::create(QStringLiteral("view"));
};

} // namespace

// The first row begins at 1.5 * speedK - timeOffset: at 5/7 with T = 6 that is 1.0714 - 6 =
// -4.9286 s. The speed scales the row's own times but not T.
TEST_F(SceneSchemeTest, BeginTimesAndDurationsFollowTheTimeScale)
{
    // A row at offset 1.5 lasting 0.5, and one at 3 lasting 1, started with T = 0 or 6.
    const struct
    {
        const char *name;
        double speedK;
        double timeOffset;
        double begin;    // seconds after the set-up at which the first row begins on the layer
        double duration; // of the first row
        // With T = 6 at speed 1 the second row ran from -3 to -2 s, so its end value 1 shows at
        // once. With T = 0 it has yet to begin, and the layer's own opacity of 0 shows.
        double shownAtStart; // the second row's value just after the set-up
    } rows[] = {
        {"first showing, speed 1", 1.0, 0.0, 1.5, 0.5, 0.0},
        {"first showing, factory speed", 5.0 / 7.0, 0.0, 1.5 * 5 / 7, 0.5 * 5 / 7, 0.0},
        {"later showing, speed 1", 1.0, 6.0, 1.5 - 6.0, 0.5, 1.0},
        {"later showing, factory speed", 5.0 / 7.0, 6.0, 1.5 * 5 / 7 - 6.0, 0.5 * 5 / 7, 1.0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        auto layer = platform::Layer::create(QStringLiteral("dot"));
        layer->setOpacity(0);
        const Timeline timeline{
            {QStringLiteral("dot"), QStringLiteral("positionXAnimation"), QStringLiteral("position.x"), 0, 100, 1.5, 0.5},
            {QStringLiteral("dot"), QStringLiteral("opacityAnimation"), QStringLiteral("opacity"), std::nullopt, 1, 3, 1},
            {QStringLiteral("other"), QStringLiteral("opacityAnimation1"), QStringLiteral("opacity"), std::nullopt, 0.5, 0, 1},
        };
        InstantAnimationApplier applier(layer);
        // The row for "other" is passed over, so two of the three are fed.
        EXPECT_EQ(feedTimeline(applier, timeline, QStringLiteral("dot"), row.speedK, *clock), 2);
        applier.applyAnimations(row.timeOffset, clock->currentTime());

        const auto move = layer->animationForKey(QStringLiteral("positionXAnimation"));
        ASSERT_TRUE(move);
        EXPECT_NEAR(move->beginTime() - Start, row.begin, 1e-9);
        EXPECT_NEAR(move->duration(), row.duration, 1e-9);
        // Together with staying on the layer after completion, this keeps the end value in force:
        // position.x still reads 100 at 10 s, long after the move.
        EXPECT_EQ(move->fillMode(), platform::FillMode::Forwards);
        EXPECT_FALSE(move->isRemovedOnCompletion());
        EXPECT_EQ(move->timingFunction(),
                  platform::TimingFunction::named(platform::TimingFunction::Name::EaseInEaseOut));
        EXPECT_NEAR(shown(layer, QStringLiteral("opacity"), Start + 0.001), row.shownAtStart, 1e-6);
        EXPECT_NEAR(shown(layer, QStringLiteral("position.x"), Start + 10), 100, 1e-9);
    }
}

// A missing from value does not simply mean the layer's own position: "b" begins at the 10 that
// "a" leaves behind. From the layer's 40 it would show 35 at 2.5 s instead of 20. The easing is
// symmetric, so half the time is half the way.
TEST_F(SceneSchemeTest, AnAnimationWithoutFromValueStartsFromWhatTheLayerShows)
{
    auto layer = platform::Layer::create(QStringLiteral("dot"));
    layer->setPosition(QPointF(40, 0));
    const Timeline timeline{
        {QStringLiteral("dot"), QStringLiteral("a"), QStringLiteral("position.x"), std::nullopt, 10, 1, 1},
        {QStringLiteral("dot"), QStringLiteral("b"), QStringLiteral("position.x"), std::nullopt, 30, 2, 1},
    };
    InstantAnimationApplier applier(layer);
    feedTimeline(applier, timeline, QStringLiteral("dot"), 1.0, *clock);
    applier.applyAnimations(0, clock->currentTime());
    EXPECT_DOUBLE_EQ(shown(layer, QStringLiteral("position.x"), Start + 0.5), 40); // the model, before it
    EXPECT_DOUBLE_EQ(shown(layer, QStringLiteral("position.x"), Start + 1.5), 25); // half-way 40 → 10
    EXPECT_DOUBLE_EQ(shown(layer, QStringLiteral("position.x"), Start + 2.5), 20); // half-way 10 → 30
}

// Runs of x begin at 2, 3, 4 and 5 s, counted from the row's own begin. Counting from the end of
// the run before would put the second at 3.5 s.
TEST_F(SceneSchemeTest, RepeatingRowsRecurEveryIntervalFromTheirOwnBegin)
{
    auto layer = platform::Layer::create(QStringLiteral("dot"));
    // Runs of 1.5 s every 1 s: each run after the first is added when its predecessor ends
    // and starts part-way through.
    const Timeline timeline{
        {QStringLiteral("dot"), QStringLiteral("x"), QStringLiteral("position.x"), 0, 10, 2, 1.5, Playing::Repeating},
        {QStringLiteral("dot"), QStringLiteral("y"), QStringLiteral("position.y"), 0, 10, 0.5, 0.25, Playing::Once},
    };
    // The interval of 1 s is shorter than the 1.5 s run, so a run added at its predecessor's end
    // is already 0.5 s old.
    auto applier = std::make_shared<InstantAnimationApplierWithRepetition>(layer, 1.0);
    EXPECT_EQ(feedTimeline(*applier, timeline, QStringLiteral("dot"), 1.0, *clock), 2);
    applier->applyAnimations(0, clock->currentTime());

    const double easedHalf =
        platform::TimingFunction::named(platform::TimingFunction::Name::EaseInEaseOut).evaluate(0.75 / 1.5);
    std::vector<double> begins;
    // The == below relies on steps of 0.25 being exact in binary. A step such as 0.1 would drift,
    // and that check would be skipped silently.
    for (double t = Start; t < Start + 7; t += 0.25) {
        playTo(layer, t);
        // Run 2 begins at 4 but is added only when run 1 ends at 4.5: it shows from its middle.
        if (t == Start + 4.75) {
            EXPECT_NEAR(shown(layer, QStringLiteral("position.x"), t), 10 * easedHalf, 1e-6);
        }
        // One run is seen at several samples, so its begin is entered once, with a tolerance for
        // the rounding that subtracting Start leaves. The begin of y, 0.5 s, must stay out, or it
        // would sort to the front and be taken for the first run.
        for (const QString &key : layer->animationKeys()) {
            if (!key.startsWith(QLatin1String("0-")))
                continue;
            const double begin = layer->animationForKey(key)->beginTime() - Start;
            if (std::find_if(begins.begin(), begins.end(), [&](double b) { return std::abs(b - begin) < 1e-9; })
                == begins.end())
                begins.push_back(begin);
        }
    }
    layer->removeAllAnimations(); // ends the chain, which holds the layer
    std::sort(begins.begin(), begins.end());
    ASSERT_GE(begins.size(), 4u);
    for (size_t n = 0; n < 4; ++n)
        EXPECT_NEAR(begins[n], 2.0 + double(n), 1e-9) << "run " << n;
}

// A plain applier skips a repeating row instead of playing it once. Both rows name the same layer,
// so it is their Playing value that decides.
TEST_F(SceneSchemeTest, OnlyAnApplierWithRepetitionTakesRepeatingRows)
{
    auto layer = platform::Layer::create(QStringLiteral("dot"));
    const Timeline timeline{
        {QStringLiteral("dot"), QStringLiteral("x"), QStringLiteral("position.x"), 0, 10, 0, 1, Playing::Repeating},
        {QStringLiteral("dot"), QStringLiteral("o"), QStringLiteral("opacity"), 0, 1, 0, 1, Playing::Once},
    };
    InstantAnimationApplier plain(layer);
    EXPECT_EQ(feedTimeline(plain, timeline, QStringLiteral("dot"), 1.0, *clock), 1);
    EXPECT_EQ(plain.animations().keys(), QStringList{QStringLiteral("o")});
}

// The bottom group is filled first here and yet wins, so the starting order comes from the groups
// and not from the order of filling.
TEST_F(SceneSchemeTest, TheGroupsStartInOrderAndEmpty)
{
    // Two appliers of one layer write the same property: the group started last wins.
    auto layer = platform::Layer::create(QStringLiteral("dot"));
    ApplierGroups groups;
    const auto applierTo = [&](double value) {
        auto applier = std::make_shared<InstantAnimationApplier>(layer);
        applier->addAnimation(makeSceneAnimation(*clock, 1.0, -1, 0.5, QStringLiteral("opacity"), value), QStringLiteral("k"));
        return applier;
    };
    groups.bottomAppliersWithRepetition.push_back(applierTo(0.25));
    groups.titlesInstantAnimationAppliers.push_back(applierTo(0.75));
    groups.middleAppliersWithRepetition.push_back(applierTo(0.5));
    EXPECT_EQ(groups.count(), 3u);
    groups.start(0, clock->currentTime());
    // No time has passed and opacity() is read without one, so applying has already written 0.25
    // to the layer itself.
    EXPECT_DOUBLE_EQ(layer->opacity(), 0.25);
    groups.clear();
    EXPECT_EQ(groups.count(), 0u);
}

// Compares the light variants of the colours. Border has an alpha of 0, so it is fully transparent
// by default.
TEST(PaletteAnimationConfig, DefaultColours)
{
    const PaletteAnimationConfig config = PaletteAnimationConfig::defaults();
    const auto components = [](const DynamicColor &c) {
        const QColor q = c.light();
        return std::array<double, 4>{q.redF(), q.greenF(), q.blueF(), q.alphaF()};
    };
    const struct
    {
        const char *name;
        DynamicColor PaletteAnimationConfig::*field;
        std::array<double, 4> rgba;
    } rows[] = {
        {"border", &PaletteAnimationConfig::borderColor, {0.795254, 0.795254, 0.795254, 0}},
        {"foreground", &PaletteAnimationConfig::foregroundColor, {0.486924, 0.563203, 0.639228, 1}},
        {"foreground 1", &PaletteAnimationConfig::foregroundColor1, {0.486275, 0.564706, 0.639216, 1}},
        {"foreground 2", &PaletteAnimationConfig::foregroundColor2, {0.152941, 0.313725, 0.415686, 1}},
        {"foreground 3", &PaletteAnimationConfig::foregroundColor3, {0.486275, 0.564706, 0.639216, 1}},
        {"foreground 4", &PaletteAnimationConfig::foregroundColor4, {0.364706, 0.423529, 0.478431, 1}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const auto rgba = components(config.*row.field);
        // QColor keeps 16-bit components, so 0.486924 does not come back exactly. The tolerance
        // still tells foreground from foreground 1, whose reds differ by about 0.00065.
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(rgba[i], row.rgba[i], 1e-4);
    }
}
