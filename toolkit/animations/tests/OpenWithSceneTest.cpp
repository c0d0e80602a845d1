/*
 * Pins the layout, timing, colours and lifetime of the Open With animation scene to fixed numbers.
 * A scene is built with setupScene, the clock moves forward from Start through playTo, and shown()
 * reads what a layer presents at that moment, which can differ from the value stored in the layer.
 * Tests that play several scenes in a row put the shared clock back to Start before each one.
 * Several tests address layers and appliers by index, so adding or moving a layer shifts the
 * numbers in more than one of them.
 */
#include "toolkit/animations/OpenWithView.h"

#include "toolkit/animations/AnimationsBundle.h"
#include "toolkit/animations/tests/SceneTestSupport.h"
#include "platform/animation/Layer.h"

#include <gtest/gtest.h>

#include <QtCore/QPointer>

#include <algorithm>
#include <optional>
#include <vector>

using namespace purgo;
using namespace purgo::animations;
using purgo::test::shown;

namespace {

using OpenWithSceneTest = purgo::test::SceneClockTest;

// A view with other texts and a recommendation of a fixed size.
class OtherTexts final : public OpenWithView
{
public:
    // Leaving out `measured` keeps the real text measurement; passing it makes the geometry
    // independent of the fonts installed on the machine, so positions can be compared with exact
    // numbers.
    OtherTexts(QString subtitle, QString recommendation, std::optional<QSizeF> measured = {})
        : m_subtitle(std::move(subtitle)), m_recommendation(std::move(recommendation)), m_measured(measured)
    {
    }
    QString subtitleText() const override { return m_subtitle; }
    QString recommendationText() const override { return m_recommendation; }
    QSizeF measureRecommendation(const QString &text, const QFont &font) const override
    {
        // The test is for a stored size, not for a non-empty one: QSizeF(0, 16) is returned as it
        // stands, which lets a test ask for a recommendation of width 0.
        return m_measured ? *m_measured : OpenWithView::measureRecommendation(text, font);
    }

private:
    QString m_subtitle;
    QString m_recommendation;
    std::optional<QSizeF> m_measured;
};

// Tells repeating appliers from plain ones through the dynamic type. A plain applier fails the
// cast and gives 0.0, so comparing with 0.0 in the tests means "does not repeat".
double repeatInterval(const ApplierGroups::ApplierPtr &applier)
{
    const auto repeating = std::dynamic_pointer_cast<InstantAnimationApplierWithRepetition>(applier);
    return repeating ? repeating->repeatingAnimationsManager()->repeatingInterval() : 0.0;
}

// A property that is unset or holds no colour gives an invalid QColor, which equals no real
// colour, so a missing value fails the comparison instead of passing by chance.
QColor layerColor(const platform::LayerPtr &layer, const char *property)
{
    return layer->value(QLatin1String(property)).value<QColor>();
}

} // namespace

// The root layer exists from construction, while sublayers, text container, appliers and arrow
// generator come with the set-up. Callers may therefore use layer() before setupScene, but must
// expect null from the other two getters.
TEST_F(OpenWithSceneTest, ANewViewHoldsNothingYet)
{
    OpenWithView view;
    EXPECT_EQ(view.sizeHint(), QSize(588, 592));
    EXPECT_EQ(view.textContainer(), nullptr);
    EXPECT_TRUE(view.layer()->sublayers().isEmpty());
    EXPECT_EQ(view.appliers().count(), 0u);
    EXPECT_EQ(view.arrowManager(), nullptr);
    EXPECT_EQ(view.config(), PaletteAnimationConfig::defaults());
    EXPECT_EQ(view.config().borderColor.light().alpha(), 0);
}

TEST_F(OpenWithSceneTest, ThirtyFiveLayersInTableOrderWithTheirAppliers)
{
    // The fixed size of 120 × 16 explains two rows below. The label is 16 + 4 = 20 high, and its
    // left edge is 300 - 120 / 2 = 240, which is where the arrow ends: 199 + 41 = 240.
    OtherTexts view(QStringLiteral("one\ntwo"), QStringLiteral("hint"), QSizeF(120, 16));
    view.setupScene(0);
    // Covers layers 0 to 14, in the order in which they must be added. A position refers to the
    // anchor point: {0, 0} places the top left corner, {0.5, 1} the middle of the bottom edge.
    const struct
    {
        const char *name;
        QRectF bounds;
        QPointF position;
        QPointF anchor;
    } rows[] = {
        {"map_shadow@2x", {0, 0, 216, 151}, {177, 305}, {0, 0}},
        {"circle_3@2x", {0, 0, 14.5, 14}, {360, 290}, {0, 0}},
        {"circle_4@2x", {0, 0, 14, 14.5}, {230, 330}, {0, 0}},
        {"circle_1@2x", {0, 0, 21, 21}, {360, 300}, {0, 0}},
        {"circle_2@2x", {0, 0, 28, 27.5}, {250, 330}, {0, 0}},
        {"illust bg", {0, 0, 200, 200}, {288, 420}, {0.5, 1}},
        {"precesses", {-1200, 0, 2988, 60}, {-2400, 135}, {0, 0}},
        {"Items that", {-1200, 0, 2988, 50}, {-2400, 100}, {0, 0}},
        {"Startup programs", {-1200, 0, 2988, 50}, {-2400, 64}, {0, 0}},
        {"select startup", {0, 0, 120, 20}, {300, 528}, {0.5, 0.5}},
        {"arrow", {0, 0, 41, 24}, {199, 536}, {0, 0}},
        {"map_1@2x", {0, 0, 65, 110}, {198, 322}, {0, 0}},
        {"map_2@2x", {0, 0, 50, 117}, {241, 322}, {0, 0}},
        {"map_3@2x", {0, 0, 50, 117}, {290, 322}, {0, 0}},
        {"map_4@2x", {0, 0, 65, 110}, {318, 322}, {0, 0}},
    };
    const auto &layers = view.layer()->sublayers();
    // Stops the test on a wrong count, since the indexed reads below would run past the end of a
    // shorter list.
    ASSERT_EQ(layers.size(), 35);
    for (int i = 0; i < 35; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(layers[i]->name(), OpenWithView::layerNames().at(i));
        // The stored opacity is 0 throughout, so a layer becomes visible through its animations
        // and not through the set-up itself.
        EXPECT_EQ(layers[i]->opacity(), 0);
    }
    for (int i = 0; i < int(std::size(rows)); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(layers[i]->name(), QLatin1String(rows[i].name));
        EXPECT_EQ(layers[i]->bounds(), rows[i].bounds);
        EXPECT_EQ(layers[i]->position(), rows[i].position);
        EXPECT_EQ(layers[i]->anchorPoint(), rows[i].anchor);
    }
    // The 18 route steps fill indices 15 to 32 and share one frame, so each picture covers the
    // whole route area and the steps line up without offsets of their own. The pole and the sign
    // follow at 33 and 34.
    for (int step = 0; step < 18; ++step) {
        EXPECT_EQ(layers[15 + step]->name(), QStringLiteral("path_step_%1@2x").arg(step + 1));
        EXPECT_EQ(layers[15 + step]->bounds(), QRectF(0, 0, 224, 155));
        EXPECT_EQ(layers[15 + step]->position(), QPointF(152, 322));
    }
    // The pole's anchor lies at the middle of its bottom edge, so scaling it vertically makes it
    // grow out of its foot at y 356. The sign below is anchored at its left edge and widens to the
    // right.
    EXPECT_EQ(layers[33]->bounds(), QRectF(0, 0, 22, 130));
    EXPECT_EQ(layers[33]->position(), QPointF(289, 356));
    EXPECT_EQ(layers[33]->anchorPoint(), QPointF(0.5, 1));
    EXPECT_EQ(layers[34]->bounds(), QRectF(0, 0, 127.5, 63));
    EXPECT_EQ(layers[34]->position(), QPointF(226, 313));
    EXPECT_EQ(layers[34]->anchorPoint(), QPointF(0, 1));
    // Only the text layers carry borders, and "Items that" none.
    EXPECT_EQ(layers[6]->value(QStringLiteral("borderWidth")).toDouble(), 1);
    EXPECT_EQ(layers[7]->value(QStringLiteral("borderWidth")).toDouble(), 0);
    EXPECT_EQ(layers[8]->value(QStringLiteral("borderWidth")).toDouble(), 1);
    EXPECT_EQ(layers[9]->value(QStringLiteral("borderWidth")).toDouble(), 1);
    // The background keeps its own contents scale; every other picture is drawn at 2.
    EXPECT_EQ(layers[5]->value(QStringLiteral("contents")).value<QImage>().devicePixelRatio(), 1);
    EXPECT_EQ(layers[11]->value(QStringLiteral("contents")).value<QImage>().devicePixelRatio(), 2);

    // Titles: the three labels; middle: circles, background, map, route, pole, sign; bottom:
    // shadow and recommendation.
    const auto &groups = view.appliers();
    // The three groups hold 3 + 29 + 2 = 34 appliers for 35 layers. The one left over is layer 10,
    // the arrow, which appears in none of them.
    ASSERT_EQ(groups.titlesInstantAnimationAppliers.size(), 3u);
    ASSERT_EQ(groups.middleAppliersWithRepetition.size(), 29u);
    ASSERT_EQ(groups.bottomAppliersWithRepetition.size(), 2u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(groups.titlesInstantAnimationAppliers[i]->layer(), layers[6 + i]);
    // Maps the position in the middle group to the layer index. Layers 0 and 6 to 10 are skipped:
    // shadow, labels, recommendation and arrow. From entry 5 on, the layer index is the entry plus
    // 6.
    const int middleLayers[29] = {1, 2, 3, 4, 5, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27,
                                  28, 29, 30, 31, 32, 33, 34};
    for (int i = 0; i < 29; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(groups.middleAppliersWithRepetition[i]->layer(), layers[middleLayers[i]]);
        // Entries 0 to 3 are the circles and entry 28 is the sign, each with its own period in
        // seconds; the 0.0 in between stands for appliers without repetition.
        const double expected = i < 4 ? 3.689 : i == 28 ? 5.214 : 0.0;
        EXPECT_DOUBLE_EQ(repeatInterval(groups.middleAppliersWithRepetition[i]), expected);
    }
    EXPECT_EQ(groups.bottomAppliersWithRepetition[0]->layer(), layers[0]);
    EXPECT_EQ(groups.bottomAppliersWithRepetition[1]->layer(), layers[9]);
    EXPECT_EQ(view.onAppearanceUpdateOperations().size(), 39u);
    EXPECT_EQ(OpenWithView::timeline(20, -28, {}).size(), 57u + 102u);

    // Steps 7 and 14 swap the keys of their second hide and third fade-in.
    const auto step7 = groups.middleAppliersWithRepetition[5 + 4 + 6]->animations();
    const auto step14 = groups.middleAppliersWithRepetition[5 + 4 + 13]->animations();
    // Begin times are absolute on the media clock, so Start is subtracted before they are compared
    // with scene seconds.
    const double t0 = Start;
    const struct
    {
        const QHash<QString, std::shared_ptr<platform::BasicAnimation>> &animations;
        const char *key;
        double to;
        double begin;
    } swapped[] = {
        {step7, "opacityAnimation66", 1, 8.3}, {step7, "opacityAnimation67", 0, 7.5},
        {step14, "opacityAnimation101", 1, 8.9}, {step14, "opacityAnimation102", 0, 7.5},
    };
    // In both steps the lower key number belongs to the later animation: key 66 fades in at 8.3,
    // key 67 hides at 7.5. Code that takes key order for time order would get these two steps
    // wrong.
    for (const auto &row : swapped) {
        SCOPED_TRACE(row.key);
        const auto animation = row.animations.value(QLatin1String(row.key));
        // QHash::value gives a null pointer for an unknown key, so a renamed key must end the test
        // here, before the pointer is used.
        ASSERT_TRUE(animation);
        EXPECT_EQ(animation->toValue().toDouble(), row.to);
        EXPECT_NEAR(animation->beginTime() - t0, row.begin, 1e-9);
    }
    view.setLayer();
}

// What the scene presents at nominal times t (× speedK), for several speeds and time offsets.
TEST_F(OpenWithSceneTest, PresentedValuesAtGivenTimes)
{
    // `t` is in nominal seconds, at speed 1 and offset 0; the loop below turns it into clock time
    // for each run. Rows that fall inside a movement carry a wider tolerance than the default.
    struct Row
    {
        const char *what;
        const char *layer;
        const char *keyPath;
        double t;
        double value;
        double tolerance = 1e-6;
    };
    // Later rows repeat earlier ones shifted by a period. Circle 3 is back at 2.2 + 3.689 = 5.889
    // and again at 9.578; the sign starts to tilt at 3.936, then at 3.936 + 5.214 = 9.15 and at
    // 14.364. The map pieces chain in steps of 0.6, from 0.541368 to 2.941368, and the first
    // drawing of the route starts one step every 0.1, so step 18 begins at 2.332 + 17 × 0.1 =
    // 4.032. Changing a period or a start time means changing the whole chain.
    std::vector<Row> rows = {
        // The labels: the title slides from 0.0959 and fades from 0.09846.
        {"title before its slide", "Startup programs", "position.y", 0.0959, 20},
        {"title half way", "Startup programs", "position.y", 0.2959, 40, 1e-3},
        {"title not yet fading", "Startup programs", "opacity", 0.09846, 0},
        {"title in place", "Startup programs", "position.y", 0.5, 60},
        {"title shrunk", "Startup programs", "fontSize", 0.5, 26},
        {"first line from", "Items that", "position.y", 0.576797, 70},
        {"first line in place", "Items that", "position.y", 0.976797, 100},
        {"first line size", "Items that", "fontSize", 0.976797, 16},
        {"second line from", "precesses", "position.y", 0.976797, 100},
        {"second line in place", "precesses", "position.y", 1.316797, 122},
        {"second line size", "precesses", "fontSize", 1.316797, 16},
        {"title at 10", "Startup programs", "fontSize", 10, 26},
        {"first line at 10", "Items that", "fontSize", 10, 16},
        {"second line at 10", "precesses", "fontSize", 10, 16},
        // The background grows, then drifts three times and rests.
        {"background small", "illust bg", "bounds.size.width", 0.541368, 80},
        {"background grown", "illust bg", "bounds.size.height", 1.225871, 200},
        {"background first drift x", "illust bg", "position.x", 4.815168, 290},
        {"background first drift y", "illust bg", "position.y", 4.815168, 414},
        {"background second drift x", "illust bg", "position.x", 6.301512, 298, 1e-4}, // the third has begun
        {"background second drift y", "illust bg", "position.y", 6.300512, 416, 1e-4},
        {"background at rest x", "illust bg", "position.x", 7.551459, 294},
        {"background at rest y", "illust bg", "position.y", 7.551459, 421},
        {"background still at rest", "illust bg", "position.y", 12, 421},
        // The map: the shadow is there at 3.0; the pieces unfold in turn.
        {"shadow not yet", "map_shadow@2x", "opacity", 2.689695, 0},
        {"shadow opaque", "map_shadow@2x", "opacity", 3.0, 1},
        {"piece 1 folded", "map_1@2x", "transform.scale.x", 0.541368, 0},
        {"piece 1 open", "map_1@2x", "transform.scale.x", 1.141368, 1},
        {"piece 2 from 0.4", "map_2@2x", "transform.scale.x", 1.141368, 0.4},
        {"piece 2 hidden", "map_2@2x", "opacity", 1.238021, 0},
        {"piece 3 from 0.4", "map_3@2x", "transform.scale.x", 1.741368, 0.4},
        {"piece 4 from 0.4", "map_4@2x", "transform.scale.x", 2.341368, 0.4},
        {"piece 4 open", "map_4@2x", "transform.scale.x", 2.941368, 1},
        {"piece 4 opaque", "map_4@2x", "opacity", 2.941368, 1},
        // A circle flies in, then drifts out and back every 3.689.
        {"circle 3 start x", "circle_3@2x", "position.x", 1.19, 360},
        {"circle 3 placed x", "circle_3@2x", "position.x", 1.99, 429},
        {"circle 3 placed y", "circle_3@2x", "position.y", 2.2, 244},
        {"circle 3 drifted x", "circle_3@2x", "position.x", 4.046414, 430, 1e-4},
        {"circle 3 drifted y", "circle_3@2x", "position.y", 4.046414, 249, 1e-3},
        {"circle 3 back", "circle_3@2x", "position.y", 5.889, 244, 1e-3},
        {"circle 3 drifted again", "circle_3@2x", "position.y", 7.735414, 249, 1e-3},
        {"circle 3 back again", "circle_3@2x", "position.y", 9.578, 244, 1e-3},
        {"circle 1 drifted", "circle_1@2x", "position.x", 4.046414, 417, 1e-3},
        {"circle 2 drifted", "circle_2@2x", "position.y", 4.046414, 327, 1e-3},
        {"circle 4 placed", "circle_4@2x", "position.x", 2.2, 143},
        // The route: drawn from 2.332 to 4.132, hidden 4.882 to 5.0 and 7.55 to 7.7, drawn unevenly
        // the third time, whole from 9.3.
        {"step 1 not yet", "path_step_1@2x", "opacity", 2.332, 0},
        {"step 1 drawn", "path_step_1@2x", "opacity", 2.432, 1},
        {"step 18 not yet", "path_step_18@2x", "opacity", 4.032, 0},
        {"step 18 drawn", "path_step_18@2x", "opacity", 4.132, 1},
        {"step 1 hidden", "path_step_1@2x", "opacity", 4.9, 0},
        {"step 18 hidden", "path_step_18@2x", "opacity", 4.99, 0},
        {"step 9 hidden again", "path_step_9@2x", "opacity", 7.6, 0},
        {"step 11 last even", "path_step_11@2x", "opacity", 8.8, 1},
        {"step 12 at 8.75", "path_step_12@2x", "opacity", 8.75, 0},
        {"step 12 drawn", "path_step_12@2x", "opacity", 8.85, 1},
        {"step 13 at 8.85", "path_step_13@2x", "opacity", 8.85, 0},
        {"step 15 at 8.95", "path_step_15@2x", "opacity", 8.95, 0},
        {"step 17 at 9.15", "path_step_17@2x", "opacity", 9.15, 0},
        {"step 18 at 9.2", "path_step_18@2x", "opacity", 9.2, 0},
        {"step 18 whole", "path_step_18@2x", "opacity", 9.3, 1},
        {"step 1 whole later", "path_step_1@2x", "opacity", 14, 1},
        // The pole pops up; the sign widens out of it and tilts from 3.936, 9.15, 14.364.
        {"pole from", "pole_pointer@2x", "position.y", 2.36, 334},
        {"pole up", "pole_pointer@2x", "position.y", 2.96, 356},
        {"pole flat", "pole_pointer@2x", "transform.scale.y", 2.365, 0},
        {"pole full", "pole_pointer@2x", "transform.scale.y", 2.965, 1},
        {"sign from", "arr_pointer@2x", "position.x", 2.928, 176},
        {"sign out", "arr_pointer@2x", "position.x", 3.528, 232},
        {"sign rests", "arr_pointer@2x", "position.x", 3.827795, 226},
        {"sign narrow", "arr_pointer@2x", "transform.scale.x", 2.928, 0},
        {"sign wide", "arr_pointer@2x", "transform.scale.x", 3.528, 1.1},
        {"sign settled", "arr_pointer@2x", "transform.scale.x", 3.827795, 1},
        {"sign upright", "arr_pointer@2x", "transform.rotation.z", 3.936, 0},
        {"sign tilted", "arr_pointer@2x", "transform.rotation.z", 4.436, -0.06},
        {"sign upright again", "arr_pointer@2x", "transform.rotation.z", 9.15, 0},
        {"sign tilted again", "arr_pointer@2x", "transform.rotation.z", 9.65, -0.06},
        {"sign third tilt", "arr_pointer@2x", "transform.rotation.z", 14.864, -0.06},
        // The recommendation line and the arrow (H = 16: from 528 to 522; the arrow 512 to 506).
        {"hint from", "select startup", "position.y", 1.813602, 528},
        {"hint risen", "select startup", "position.y", 2.313602, 522},
        {"hint opaque", "select startup", "opacity", 2.379126, 1},
        {"arrow from", "arrow", "position.y", 1.813602, 512},
        {"arrow risen", "arrow", "position.y", 2.313602, 506},
    };
    // Played forward: repetitions join as earlier runs end.
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.t < b.t; });
    // speedK multiplies durations, so 2 plays at half speed and 5/7 plays faster than nominal. The
    // offset is tried at both a neutral and a changed speed, because the two combine differently:
    // one scales, the other shifts.
    const struct
    {
        double speedK;
        double offset;
    } runs[] = {{1, 0}, {2, 0}, {5.0 / 7.0, 0}, {1, 6}, {5.0 / 7.0, 6}};
    for (const auto &run : runs) {
        SCOPED_TRACE(testing::Message() << "speedK " << run.speedK << ", offset " << run.offset);
        // The previous run left the clock at its last row, so it goes back before the next view is
        // built and takes its begin times from it.
        media->set(Start);
        // The height of 16 is what the hint and arrow rows assume: the label moves from 528 to
        // 522, the arrow from 512 to 506.
        OtherTexts view(QStringLiteral("Select file extension, choose application\nfor opening such files"),
                        QStringLiteral("hint"), QSizeF(100, 16));
        view.setSpeedK(run.speedK);
        view.setupScene(run.offset);
        const auto root = view.layer();
        for (const Row &row : rows) {
            // The offset shows the choreography that many seconds (not multiplied) later.
            const double at = Start + row.t * run.speedK - run.offset;
            // What the offset has already passed cannot be played to. At offset 6, rows before t =
            // 6 are skipped at speed 1, and rows before t = 8.4 at speed 5/7.
            if (at < Start)
                continue;
            SCOPED_TRACE(row.what);
            playTo(root, at);
            EXPECT_NEAR(shown(test::childNamed(root, QLatin1String(row.layer)), QLatin1String(row.keyPath), at),
                        row.value, row.tolerance);
        }
        // Played from the start, the layers keep the sizes the set-up gave them while the labels
        // present the ended ones (an offset writes the ended values into the layers).
        const auto modelSize = [&](const QString &name) {
            // Reads the stored value, not the presented one. The two differ for the labels: the
            // rows above show 26, 16 and 16 at t = 10, while the layers still store 70, 30 and 25.
            return test::childNamed(root, name)->value(QStringLiteral("fontSize")).toDouble();
        };
        if (run.offset == 0) {
            EXPECT_EQ(modelSize(OpenWithView::Title), 70);
            EXPECT_EQ(modelSize(OpenWithView::FirstLine), 30);
            EXPECT_EQ(modelSize(OpenWithView::SecondLine), 25);
        }
        // Both periods follow the speed.
        EXPECT_DOUBLE_EQ(repeatInterval(view.appliers().middleAppliersWithRepetition[0]), 3.689 * run.speedK);
        // At speedK 2 the circles repeat every 7.378 seconds and the sign every 10.428. A period
        // that stayed fixed would let the repeats drift away from the stretched fly-ins.
        EXPECT_DOUBLE_EQ(repeatInterval(view.appliers().middleAppliersWithRepetition[28]), 5.214 * run.speedK);
        view.setLayer();
    }
}

TEST_F(OpenWithSceneTest, TheFlyInsPlayOnceAndOnlyTheDriftsAndTiltsRepeat)
{
    OpenWithView view;
    view.setupScene(0);
    const auto &middle = view.appliers().middleAppliersWithRepetition;
    // Each circle splits its movement in two: three animations belong to the applier and play
    // once, four belong to its repetition manager. Moving one across would repeat a fly-in or stop
    // a drift after its first run.
    for (int c = 0; c < 4; ++c) {
        const auto circle = std::dynamic_pointer_cast<InstantAnimationApplierWithRepetition>(middle[c]);
        ASSERT_TRUE(circle);
        EXPECT_EQ(circle->animations().size(), 3) << c;
        EXPECT_EQ(circle->repeatingAnimationsManager()->baseAnimations().size(), 4u) << c;
    }
    const auto sign = std::dynamic_pointer_cast<InstantAnimationApplierWithRepetition>(middle[28]);
    ASSERT_TRUE(sign);
    EXPECT_EQ(sign->animations().size(), 5);
    EXPECT_EQ(sign->repeatingAnimationsManager()->baseAnimations().size(), 4u);

    // After three circle periods the fly-in keys are still the only keyed animations, and each
    // drift keeps at most two runs on its layer.
    playTo(view.layer(), Start + 3 * 3.689 + 2.5);
    const auto circle3 = middle[0]->layer();
    int runs = 0;
    for (const QString &key : circle3->animationKeys()) {
        // A hyphen in the key marks a run added by the repetition; the fly-in keys have none and
        // stay out of the count.
        if (key.contains(QLatin1Char('-')))
            ++runs;
    }
    // Four drift animations with at most two runs each give 8. The lower bound of 4 makes sure
    // that the drift is still going, since a stopped repetition would satisfy the upper bound
    // alone.
    EXPECT_LE(runs, 8);
    EXPECT_GE(runs, 4);
    view.setLayer();
}

TEST_F(OpenWithSceneTest, TheRecommendationGrowsWithItsHeightAndTheArrowMeetsIt)
{
    // The layer is 4 higher than the text, and 16 more in text height lowers the centre by 2. The
    // rise is 6 in both cases: 528 to 522 and 530 to 524.
    const struct
    {
        double height;
        double layerHeight;
        double startY;
        double endY;
    } heights[] = {{16, 20, 528, 522}, {32, 36, 530, 524}};
    for (const auto &h : heights) {
        // Width 0 goes with an empty text and covers the case without a recommendation: the label
        // keeps its height and the arrow still ends at the label's position. The width of 57.5
        // shows that half points are not rounded away.
        for (double width : {0.0, 57.5, 260.0}) {
            SCOPED_TRACE(testing::Message() << "H " << h.height << ", W " << width);
            media->set(Start);
            OtherTexts view(QStringLiteral("a\nb"), width == 0 ? QString() : QStringLiteral("some text"),
                            QSizeF(width, h.height));
            view.setupScene(0);
            const auto label = test::childNamed(view.layer(), OpenWithView::SelectStartup);
            const auto arrow = test::childNamed(view.layer(), QStringLiteral("arrow"));
            EXPECT_EQ(label->bounds(), QRectF(0, 0, width, h.layerHeight));
            EXPECT_DOUBLE_EQ(label->position().y(), h.startY);
            // The label is anchored at its centre, so half the width leads to its left edge. The
            // arrow's right edge must meet it for every width, which ties the arrow's x to the
            // measured text.
            const double left = label->position().x() - width / 2;
            EXPECT_DOUBLE_EQ(arrow->position().x() + arrow->bounds().width(), left);
            playTo(view.layer(), Start + 3);
            EXPECT_DOUBLE_EQ(shown(label, QStringLiteral("position.y"), Start + 3), h.endY);
            // The arrow ends at 506 for both heights; only its x depends on the recommendation.
            EXPECT_DOUBLE_EQ(shown(arrow, QStringLiteral("position.y"), Start + 3), 506);
            view.setLayer();
        }
    }

    // Measured in "SFProText-Regular" 14, else the regular system font of that size.
    OpenWithView plain;
    plain.setupScene(0);
    const QFont font = OpenWithView::recommendationFont();
    EXPECT_EQ(font.pixelSize(), 14);
    const QSizeF size = plain.measureRecommendation(plain.recommendationText(), font);
    // These are floating-point sizes, so dividing by 16 and multiplying again does not round to
    // whole lines: a height of 17 stays 17 and gives a layer of 21.
    EXPECT_EQ(test::childNamed(plain.layer(), OpenWithView::SelectStartup)->bounds().size(),
              QSizeF(size.width(), size.height() / 16 * 16 + 4));
    plain.setLayer();
}

TEST_F(OpenWithSceneTest, TheSubtitleShowsItsFirstTwoLines)
{
    // Text without a line break leaves the second label empty, a third line is dropped, and an
    // empty subtitle empties both labels. QString compares null and empty as equal, so either form
    // passes.
    const struct
    {
        QString subtitle;
        QString first;
        QString second;
    } rows[] = {
        {QStringLiteral("All on one line"), QStringLiteral("All on one line"), QString()},
        {QStringLiteral("one\ntwo\nthree"), QStringLiteral("one"), QStringLiteral("two")},
        {QString(), QString(), QString()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.subtitle.toStdString());
        // No size is given here, so the recommendation is measured with the real font; the label
        // texts do not depend on the result.
        OtherTexts view(row.subtitle, QStringLiteral("hint"));
        view.setupScene(0);
        EXPECT_EQ(test::childNamed(view.layer(), OpenWithView::FirstLine)->value(QStringLiteral("string")).toString(),
                  row.first);
        EXPECT_EQ(test::childNamed(view.layer(), OpenWithView::SecondLine)->value(QStringLiteral("string")).toString(),
                  row.second);
        view.setLayer();
    }
    // The plain view checks the built-in texts, with the second label showing what follows the
    // line break of the default subtitle.
    OpenWithView view;
    view.setupScene(0);
    EXPECT_EQ(test::childNamed(view.layer(), OpenWithView::Title)->value(QStringLiteral("string")).toString(),
              QStringLiteral("Open With..."));
    EXPECT_EQ(test::childNamed(view.layer(), OpenWithView::SecondLine)->value(QStringLiteral("string")).toString(),
              QStringLiteral("for opening such files"));
    view.setLayer();
}

TEST_F(OpenWithSceneTest, APaletteShowsAtTheNextLayoutAndTheFifthForegroundNowhere)
{
    OpenWithView view;
    PaletteAnimationConfig before = PaletteAnimationConfig::defaults();
    before.foregroundColor2 = QColor(Qt::darkGreen);
    // A palette given before the set-up is used while the layers are built, so the title has its
    // colour without a layout pass.
    view.setConfig(before);
    view.setupScene(0);
    const auto root = view.layer();
    const auto title = test::childNamed(root, OpenWithView::Title);
    EXPECT_EQ(layerColor(title, "foregroundColor"), QColor(Qt::darkGreen));

    // Written after the build: only stored until the next layout pass.
    PaletteAnimationConfig after = before;
    after.borderColor = QColor(Qt::red);
    after.foregroundColor = QColor(Qt::blue);
    after.foregroundColor1 = QColor(Qt::cyan);
    after.foregroundColor2 = QColor(Qt::magenta);
    after.foregroundColor3 = QColor(Qt::yellow);
    view.setConfig(after);
    // The old colour must still be there: setConfig alone does not touch existing layers, so a
    // caller who changes the palette later has to let a layout pass follow.
    EXPECT_EQ(layerColor(title, "foregroundColor"), QColor(Qt::darkGreen));
    view.layoutPass();
    // The numbering of the colours does not follow the order of the lines on screen: the
    // unnumbered one colours the second subtitle line, 1 the first line, 2 the title and 3 the
    // recommendation. The border colour is shared by all four.
    const struct
    {
        const QString &name;
        QColor text;
    } lines[] = {{OpenWithView::SecondLine, Qt::blue},
                 {OpenWithView::FirstLine, Qt::cyan},
                 {OpenWithView::Title, Qt::magenta},
                 {OpenWithView::SelectStartup, Qt::yellow}};
    for (const auto &line : lines) {
        SCOPED_TRACE(line.name.toStdString());
        const auto layer = test::childNamed(root, line.name);
        EXPECT_EQ(layerColor(layer, "foregroundColor"), line.text);
        EXPECT_EQ(layerColor(layer, "borderColor"), QColor(Qt::red));
    }

    // `foregroundColor4` changes no value of any layer.
    const auto snapshot = [&] {
        // Takes the three colour properties of every sublayer in order. A layer without one of
        // them contributes an invalid QVariant, which compares equal to another invalid one, so
        // pictures and labels can be handled alike.
        std::vector<QVariantMap> values;
        for (const auto &layer : root->sublayers()) {
            QVariantMap map;
            for (const char *property : {"foregroundColor", "borderColor", "backgroundColor"})
                map.insert(QLatin1String(property), layer->value(QLatin1String(property)));
            values.push_back(map);
        }
        return values;
    };
    // Taken after the previous palette has been laid out, so that the fifth foreground colour is
    // the one difference between the two snapshots.
    const auto unchanged = snapshot();
    after.foregroundColor4 = QColor(Qt::red);
    view.setConfig(after);
    view.layoutPass();
    EXPECT_EQ(snapshot(), unchanged);
    view.setLayer();
}

TEST_F(OpenWithSceneTest, ARebuildLeavesOneSceneAndOldAppliersNeverStartAgain)
{
    OpenWithView view;
    view.setupScene(0);
    // Weak pointers watch the first scene without keeping it alive; a shared pointer held here
    // would itself stop the layer, arrow generator or applier from being released.
    std::weak_ptr<platform::Layer> firstRoot = view.layer();
    std::weak_ptr<ArrowGenerator> firstArrow = view.arrowManager();
    std::weak_ptr<InstantAnimationApplier> firstSign = view.appliers().middleAppliersWithRepetition[28];
    // Ten seconds in, the sign has begun its second tilt at 9.15, so the rebuild has to let go of
    // an applier whose repetition is already running.
    playTo(view.layer(), Start + 10);
    for (int i = 0; i < 50; ++i)
        view.setupScene(0);
    // All three must be gone after the rebuilds. An expired applier cannot start another run,
    // which is how the test shows that the old repetitions have ended.
    EXPECT_TRUE(firstRoot.expired());
    EXPECT_TRUE(firstArrow.expired());
    EXPECT_TRUE(firstSign.expired());
    // The counts equal those of a single set-up. Lists that were appended to instead of cleared
    // would have grown with each of the 50 rebuilds.
    EXPECT_EQ(view.layer()->sublayers().size(), 35);
    EXPECT_EQ(view.appliers().titlesInstantAnimationAppliers.size(), 3u);
    EXPECT_EQ(view.appliers().middleAppliersWithRepetition.size(), 29u);
    EXPECT_EQ(view.appliers().bottomAppliersWithRepetition.size(), 2u);
    EXPECT_EQ(view.onAppearanceUpdateOperations().size(), 39u);

    // A move into a window rebuilds the same way, with a new arrow generator.
    const ArrowGenerator *before = view.arrowManager().get();
    QWidget window;
    view.setParent(&window);
    EXPECT_NE(view.arrowManager().get(), before);
    EXPECT_EQ(view.layer()->sublayers().size(), 35);
    EXPECT_EQ(view.onAppearanceUpdateOperations().size(), 39u);
    // `window` is declared after `view` and so is destroyed first, and a QWidget deletes its
    // children. Without this detachment it would call delete on a view that lives on the stack.
    view.setParent(nullptr);
}

TEST_F(OpenWithSceneTest, AReleasedViewWithOperationsRegisteredIsFreed)
{
    // Created on the heap so that the test decides when it is destroyed and can look at what
    // remains afterwards.
    auto *view = new OpenWithView;
    view->setupScene(0);
    QPointer<OpenWithView> watched(view);
    std::weak_ptr<platform::Layer> root = view->layer();
    std::weak_ptr<ArrowGenerator> arrow = view->arrowManager();
    const auto operations = view->onAppearanceUpdateOperations(); // copies outlive the view
    playTo(view->layer(), Start + 5);
    delete view;
    EXPECT_TRUE(watched.isNull());
    // The copied operations are still alive at this point, so expiry also shows that none of them
    // owns the root layer or the arrow generator. An operation capturing either one strongly would
    // fail here.
    EXPECT_TRUE(root.expired());
    EXPECT_TRUE(arrow.expired());
    for (const auto &operation : operations)
        operation(); // those holding the view weakly do nothing now
}

TEST_F(OpenWithSceneTest, EveryImageIsInTheBundle)
{
    // Thirty is the number of layers less the four text labels and the arrow: 35 - 4 - 1. The
    // arrow's three pictures are looked up by name further down.
    EXPECT_EQ(OpenWithView::imageNames().size(), 30);
    // EXPECT rather than ASSERT, so one run lists every missing picture by name.
    for (const QString &name : OpenWithView::imageNames())
        EXPECT_FALSE(PurgoAnimationsBundle::image(name).isNull()) << name.toStdString();
    for (const char *name : {"arrow_1", "arrow_2", "arrow_3"})
        EXPECT_FALSE(PurgoAnimationsBundle::image(QLatin1String(name)).isNull()) << name;
}

TEST_F(OpenWithSceneTest, FramesInBothAppearances)
{
    for (const bool dark : {false, true}) {
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
        const QColor background = dark ? QColor(0x1E, 0x1E, 0x1E) : QColor(0xF5, 0xF7, 0xFA);
        PaletteAnimationConfig config = PaletteAnimationConfig::defaults();
        if (dark) {
            // In the dark look three of the text colours share one tone and the title gets a
            // brighter one; the light look keeps the defaults.
            config.foregroundColor = config.foregroundColor1 = config.foregroundColor3 = QColor(0xA4, 0xB4, 0xC4);
            config.foregroundColor2 = QColor(0xE4, 0xEC, 0xF4);
        }
        QPalette palette;
        palette.setColor(QPalette::Window, background);

        media->set(Start);
        OpenWithView view;
        view.setPalette(palette);
        view.setConfig(config);
        view.setupScene(0);
        view.layoutPass();
        // The times must ascend, as the scene is played forward from one to the next without going
        // back to Start.
        for (double t : {0.0, 1.0, 3.0, 6.0, 10.0}) {
            playTo(view.layer(), Start + t);
            const QImage frame = test::saveFrame({view.layer()}, Start + t,
                                                 QStringLiteral("openwith-%1-%2s.png").arg(look).arg(t), background);
            // By 3.0 the last map piece has opened (2.941368) and the pole is at full height
            // (2.965), while the sign has only begun to widen at 2.928, so it is checked from 6.0
            // on.
            if (t >= 3.0) {
                // The sample points follow from the layout. The map pieces reach from y 322 to 439
                // or a little less; the pole covers x 278 to 300 and y 226 to 356; the sign covers
                // x 226 to 353.5 and y 250 to 313. Moving one of these layers may mean moving its
                // point.
                EXPECT_NE(frame.pixelColor(290, 390), background) << t; // the map
                EXPECT_NE(frame.pixelColor(289, 240), background) << t; // the pole
            }
            if (t >= 6.0)
                EXPECT_NE(frame.pixelColor(300, 285), background) << t; // the sign
        }
        // The view itself draws the same scene.
        const QImage grabbed = view.grab().toImage();
        grabbed.save(test::artefactsDir() + QStringLiteral("/openwith-%1-grab-10s.png").arg(look));
        EXPECT_EQ(grabbed.pixelColor(290, 390).alpha(), 255);
        view.setLayer();

        media->set(Start);
        OpenWithView later;
        later.setPalette(palette);
        later.setConfig(config);
        later.setSpeedK(5.0 / 7.0);
        later.setupScene(6);
        later.layoutPass();
        // Saved at Start without playing anything. Offset 6 at speedK 5/7 corresponds to nominal
        // second 8.4, when the map has long unfolded, so the very first frame must already show
        // it.
        const QImage settled =
            test::saveFrame({later.layer()}, Start, QStringLiteral("openwith-%1-offset6.png").arg(look), background);
        EXPECT_NE(settled.pixelColor(290, 390), background);
        later.setLayer();
    }
}

