/*
 * Builds the scene under a test-controlled media clock and compares its layers, animations and
 * appliers with fixed expected numbers. A test sets speed, config or attributes, calls setupScene,
 * moves the layer tree forward with playTo and reads presented values with shown, with times
 * counted from Start. A constructed scene has texts but no layers, so setupScene has to run before
 * a layer is looked up. Rebuilding replaces the layers, so a layer pointer taken earlier refers to
 * the previous build. Config changes reach existing layers through a layout pass, while new hint
 * positions need another setupScene.
 */
#include "toolkit/animations/RemainsViewBase.h"

#include "toolkit/animations/AnimationsBundle.h"
#include "toolkit/animations/CommonTextContainerView.h"
#include "toolkit/animations/tests/SceneTestSupport.h"
#include "platform/animation/Layer.h"
#include "platform/animation/LayerPainter.h"

#include <gtest/gtest.h>

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

using namespace purgo;
using namespace purgo::animations;
using purgo::test::shown;

namespace {

class RemainsSceneTest : public purgo::test::SceneClockTest
{
protected:
    void TearDown() override
    {
        // The bundle override is static, so it outlives the test that set it. Without this reset,
        // the empty bundle of WithoutItsImagesTheSceneStillBuilds would also apply to the tests
        // that run after it.
        PurgoAnimationsBundle::setResourceBundleForTesting(std::nullopt);
        SceneClockTest::TearDown();
    }
};

// Searches only the direct sublayers of the scene's host layer and returns the first match, so it
// needs a scene that has been built.
platform::LayerPtr named(const RemainsViewBase &scene, const QString &name)
{
    for (const auto &layer : scene.layer()->sublayers()) {
        if (layer->name() == name)
            return layer;
    }
    ADD_FAILURE() << "no layer " << name.toStdString();
    // ADD_FAILURE marks the test as failed but does not stop it. Returning a fresh layer instead
    // of a null pointer lets callers go on dereferencing the result, so the other checks still
    // report.
    return platform::Layer::create();
}

// Returns the repeat interval in seconds, or 0.0 for an applier that is not of the repeating type.
// The layer table below relies on that zero for the File and BottomLabel rows.
double intervalOf(const std::shared_ptr<InstantAnimationApplier> &applier)
{
    const auto repeating = std::dynamic_pointer_cast<InstantAnimationApplierWithRepetition>(applier);
    return repeating ? repeating->repeatingAnimationsManager()->repeatingInterval() : 0.0;
}

// A scene whose hint says something else.
class OtherHint final : public RemainsViewBase
{
public:
    // Differs from the usual text in both wording and length, so a label built with a fixed string
    // or a fixed width would not match the checks on this scene.
    QString bottomLabelText() const override { return QStringLiteral("A much longer hint than the usual one"); }
};

} // namespace

TEST_F(RemainsSceneTest, ANewSceneHasItsTextsButNoPicture)
{
    RemainsViewBase scene;
    ASSERT_NE(scene.textContainer(), nullptr);
    EXPECT_EQ(scene.textContainer()->titleText(), QStringLiteral("Remaining files"));
    EXPECT_EQ(scene.textContainer()->subtitleText(), QStringLiteral("Unneeded service files left\nafter deleted applications"));
    // The host layer exists from construction but stays empty, and no applier is made until
    // setupScene runs.
    EXPECT_TRUE(scene.layer()->sublayers().isEmpty());
    EXPECT_EQ(scene.appliers().count(), 0u);
    EXPECT_EQ(scene.bottomLabelLayer(), nullptr);
    EXPECT_EQ(scene.sizeHint(), QSize(588, 592));
}

TEST_F(RemainsSceneTest, NineLayersWithTheirAppliersInTheirGroups)
{
    RemainsViewBase scene;
    scene.setupScene(0);
    // Rows stand in sublayer order, back to front, because the loop below matches them by index.
    // Position and anchor belong together: an anchor of (0.5, 1) puts the position at the middle
    // of the layer's bottom edge, one of (0, 0) at its top left corner.
    const struct
    {
        QString name;
        QSizeF size;
        QPointF position;
        QPointF anchor;
        double interval; // 0: a plain applier
    } rows[] = {
        {RemainsViewBase::Circle1, {10, 10}, {230, 280}, {0, 0}, 3.6},
        {RemainsViewBase::Circle2, {12, 12}, {360, 238}, {0, 0}, 3.6},
        {RemainsViewBase::Circle3, {23, 23}, {220, 320}, {0, 0}, 3.6},
        {RemainsViewBase::Circle4, {23, 23}, {360, 292}, {0, 0}, 3.6},
        {RemainsViewBase::IllustBg, {200, 200}, {288, 420}, {0.5, 1}, 3.188948},
        {RemainsViewBase::BottomLabel, {scene.bottomLabelTextWidth(), 20}, {280, 556}, {0.5, 0.5}, 0},
        {RemainsViewBase::FileLeft, {184, 213}, {297, 415}, {0.5, 1}, 3.4832},
        {RemainsViewBase::File, {223, 258}, {294, 377}, {0.5, 1}, 0},
        {RemainsViewBase::FileRight, {184, 213}, {294, 415}, {0.5, 1}, 3.4832},
    };
    const auto &layers = scene.layer()->sublayers();
    // A fatal check, as the loop indexes layers 0 to 8 and middle 0 to 7; with fewer entries it
    // would read past the end.
    ASSERT_EQ(layers.size(), 9);
    const auto &middle = scene.appliers().middleAppliersWithRepetition;
    ASSERT_EQ(middle.size(), 8u);
    ASSERT_EQ(scene.appliers().bottomAppliersWithRepetition.size(), 1u);
    EXPECT_TRUE(scene.appliers().titlesInstantAnimationAppliers.empty());
    size_t m = 0;
    for (int i = 0; i < 9; ++i) {
        const auto &row = rows[i];
        SCOPED_TRACE(row.name.toStdString());
        const auto &layer = layers[i];
        EXPECT_EQ(layer->name(), row.name);
        EXPECT_EQ(layer->bounds(), QRectF(QPointF(0, 0), row.size));
        EXPECT_EQ(layer->position(), row.position);
        EXPECT_EQ(layer->anchorPoint(), row.anchor);
        // With a time offset of 0 every layer starts fully transparent, although its model
        // geometry is already in place.
        EXPECT_EQ(shown(layer, QStringLiteral("opacity"), Start), 0);
        // The label is sixth among the sublayers but its applier is kept in the bottom group, so m
        // advances only on the other rows. After the label row m is still 5, and FileLeft,
        // sublayer 6, is compared with middle[5].
        const auto applier = row.name == RemainsViewBase::BottomLabel ? scene.appliers().bottomAppliersWithRepetition[0]
                                                                       : middle[m++];
        EXPECT_EQ(applier->layer(), layer);
        EXPECT_DOUBLE_EQ(intervalOf(applier), row.interval);
    }
    EXPECT_EQ(scene.bottomLabelLayer(), layers[5]);
    EXPECT_FALSE(layers[0]->value(QStringLiteral("contents")).value<QImage>().isNull());
}

TEST_F(RemainsSceneTest, NinetyAnimationsOnceOrRepeating)
{
    RemainsViewBase scene;
    scene.setupScene(0);
    qsizetype once = 0;
    qsizetype repeating = 0;
    // A repeating applier counts on both sides: its own animations run once, and the base
    // animations of its manager are the patterns for the later repeats.
    const auto count = [&](const std::shared_ptr<InstantAnimationApplier> &applier) {
        once += applier->animations().size();
        if (const auto r = std::dynamic_pointer_cast<InstantAnimationApplierWithRepetition>(applier))
            repeating += r->repeatingAnimationsManager()->baseAnimations().size();
    };
    for (const auto &applier : scene.appliers().middleAppliersWithRepetition)
        count(applier);
    for (const auto &applier : scene.appliers().bottomAppliersWithRepetition)
        count(applier);
    // The one-shot terms add up to 62 and the repeating ones to 28, which gives the 90 of the
    // test's name. Adding or removing an animation in the scene means changing the matching sum.
    EXPECT_EQ(once, 4 * 9 + 9 + 2 + 6 + 3 + 6);
    EXPECT_EQ(repeating, 4 * 6 + 2 + 2);
}

TEST_F(RemainsSceneTest, TimelinePointsAtSpeedOne)
{
    RemainsViewBase scene;
    scene.setupScene(0);
    const auto at = [](double t) { return Start + t; };
    const auto bg = named(scene, RemainsViewBase::IllustBg);
    const auto file = named(scene, RemainsViewBase::File);
    const auto left = named(scene, RemainsViewBase::FileLeft);
    const auto right = named(scene, RemainsViewBase::FileRight);
    const auto label = named(scene, RemainsViewBase::BottomLabel);
    const auto circle1 = named(scene, RemainsViewBase::Circle1);
    const auto circle4 = named(scene, RemainsViewBase::Circle4);
    // Rows are grouped by layer, not by time, so t steps back between some of them, for example
    // from 1.33 to 1.2. Circle 1 reaches its swing point at 3.4969 and is back at 5.2969, 1.8 s
    // later, which is half of its 3.6 s interval.
    const struct
    {
        const char *what;
        platform::LayerPtr layer;
        const char *keyPath;
        double t;
        double value;
        // Used by each row that gives no tolerance of its own. The sample times are rounded, so an
        // exact comparison would fail on values that are still moving.
        double tolerance = 1e-3;
    } rows[] = {
        {"background grows from 80", bg, "bounds.size.width", 0.242874, 80},
        {"background full size", bg, "bounds.size.width", 0.93, 200},
        {"background in", bg, "opacity", 1.33, 1},
        {"file narrowed", file, "bounds.size.width", 1.2, 184},
        {"file dropped", file, "position.y", 1.2, 438},
        {"file in", file, "opacity", 0.96, 1},
        {"circle out at its rest point", circle1, "position.x", 1.64, 179},
        {"circle at its swing point", circle1, "position.y", 3.4969, 267},
        {"circle wider at its swing point", circle1, "bounds.size.width", 3.4969, 14},
        {"circle back at rest", circle1, "position.x", 5.2969, 179},
        // Circle 4 turns back 0.016115 before its swing ends, a hair short of its swing point.
        {"circle 4 swings to its own point", circle4, "position.x", 3.480831, 423, 0.01},
        {"left file spread", left, "position.x", 1.85, 290},
        {"left file turned", left, "transform.rotation.z", 1.85, -0.46},
        {"right file spread", right, "position.y", 1.85, 430},
        {"right file turned", right, "transform.rotation.z", 1.85, 0.46},
        {"right file rocks", right, "transform.rotation.z", 3.48, 0.38},
        {"hint before", label, "opacity", 1.8, 0},
        {"hint risen", label, "position.y", 2.32, 550},
        {"hint in", label, "opacity", 2.38, 1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        playTo(scene.layer(), at(row.t));
        EXPECT_NEAR(shown(row.layer, QLatin1String(row.keyPath), at(row.t)), row.value, row.tolerance);
    }

    // The background comes to rest after 6.228063 and nothing moves it again.
    for (double t : {6.24, 9.0, 20.0}) {
        SCOPED_TRACE(t);
        // The first time lies just past the end of the movement and the last more than four
        // intervals of 3.188948 s later, so a repeat that shifted the background would show here.
        playTo(scene.layer(), at(t));
        EXPECT_NEAR(bg->presentedValue(QStringLiteral("position"), at(t)).toPointF().x(), 294, 1e-9);
        EXPECT_NEAR(bg->presentedValue(QStringLiteral("position"), at(t)).toPointF().y(), 420, 1e-9);
        EXPECT_EQ(bg->presentedValue(QStringLiteral("bounds"), at(t)).toRectF().size(), QSizeF(200, 200));
        EXPECT_EQ(shown(bg, QStringLiteral("opacity"), at(t)), 1);
    }
}

TEST_F(RemainsSceneTest, RepeatingStepsRecurEveryInterval)
{
    const struct
    {
        const char *name;
        double speedK;
    } rows[] = {{"speed 1", 1.0}, {"speed 2", 2.0}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The previous row has played on to Start + 13 * k. The expected begin times count from
        // Start, so the clock has to return there before the next scene is built.
        media->set(Start);
        RemainsViewBase scene;
        scene.setSpeedK(row.speedK);
        scene.setupScene(0);
        // The factor stretches time, so a larger one is slower: with 2.0 the 3.6 s interval
        // becomes 7.2 s and the first repeat begins at Start + 10.593892.
        const double k = row.speedK;
        // The indices follow the middle group as checked in the layer table: 0 is Circle1, 4 is
        // IllustBg and 5 is FileLeft.
        const auto &middle = scene.appliers().middleAppliersWithRepetition;
        EXPECT_DOUBLE_EQ(intervalOf(middle[0]), 3.6 * k);
        EXPECT_DOUBLE_EQ(intervalOf(middle[4]), 3.188948 * k);
        EXPECT_DOUBLE_EQ(intervalOf(middle[5]), 3.4832 * k);

        const auto circle = named(scene, RemainsViewBase::Circle1);
        EXPECT_NEAR(circle->animationForKey(QStringLiteral("positionXAnimation"))->beginTime(), Start + 1.134133 * k,
                    1e-9);
        // The first repeating swing runs at 5.296946, again at 8.896946 and 12.496946.
        EXPECT_NEAR(circle->animationForKey(QStringLiteral("0-0"))->beginTime(), Start + 5.296946 * k, 1e-9);
        // Stops between the third run and a fourth, which would begin at 12.496946 + 3.6 =
        // 16.096946. The number after the dash in a key counts the runs from 0, so "0-1" and "0-2"
        // are present now.
        playTo(scene.layer(), Start + 13 * k);
        const auto second = circle->animationForKey(QStringLiteral("0-1"));
        const auto third = circle->animationForKey(QStringLiteral("0-2"));
        ASSERT_TRUE(second);
        ASSERT_TRUE(third);
        EXPECT_NEAR(second->beginTime(), Start + 8.896946 * k, 1e-9);
        EXPECT_NEAR(third->beginTime(), Start + 12.496946 * k, 1e-9);
        EXPECT_EQ(circle->animationForKey(QStringLiteral("0-0")), nullptr); // older runs leave

        // The right file's repeating tilts run a little ahead of the left file's.
        const auto left = named(scene, RemainsViewBase::FileLeft);
        const auto right = named(scene, RemainsViewBase::FileRight);
        for (const char *key : {"0-3", "1-3"}) {
            const auto l = left->animationForKey(QLatin1String(key));
            const auto r = right->animationForKey(QLatin1String(key));
            if (l && r) {
                // The lead of the second tilt is twice that of the first, 2 * 0.007275 = 0.01455,
                // and both stretch with k like the other times.
                const double ahead = key[0] == '0' ? 0.007275 : 0.01455;
                EXPECT_NEAR(l->beginTime() - r->beginTime(), ahead * k, 1e-9) << key;
            }
        }
        scene.setLayer(); // ends the chains before the next row
    }
}

TEST_F(RemainsSceneTest, ALaterShowingStartsSettled)
{
    RemainsViewBase scene;
    // At this factor the background's 6.228063 s shrink to 6.228063 * 5 / 7 = 4.448616, well
    // inside the offset of 6. At speed 1 the same offset would fall short of that end.
    scene.setSpeedK(5.0 / 7.0);
    scene.setupScene(6);
    // Everything that ends by 6 s shows its end at once: the last one-shot ends at 4.448616.
    const auto bg = named(scene, RemainsViewBase::IllustBg);
    // Read at Start with no playTo before it: the offset passed to setupScene alone has to bring
    // the layers to their end values.
    EXPECT_EQ(bg->presentedValue(QStringLiteral("position"), Start).toPointF(), QPointF(294, 420));
    EXPECT_EQ(shown(bg, QStringLiteral("opacity"), Start), 1);
    EXPECT_EQ(shown(named(scene, RemainsViewBase::BottomLabel), QStringLiteral("position.y"), Start), 550);
    EXPECT_EQ(shown(named(scene, RemainsViewBase::File), QStringLiteral("position.y"), Start), 438);
    for (const auto &layer : scene.layer()->sublayers())
        EXPECT_EQ(shown(layer, QStringLiteral("opacity"), Start), 1) << layer->name().toStdString();
}

TEST_F(RemainsSceneTest, RebuildsKeepTheAppliersAndNothingOfEarlierBuilds)
{
    RemainsViewBase scene;
    scene.setupScene(0);
    // Weak pointers, because a shared one held by the test would itself keep the first build alive
    // and the expiry checks below could not pass.
    std::weak_ptr<platform::Layer> firstHost = scene.layer();
    std::weak_ptr<platform::Layer> firstCircle = scene.layer()->sublayers().first();
    std::weak_ptr<InstantAnimationApplier> firstApplier = scene.appliers().middleAppliersWithRepetition.front();
    playTo(scene.layer(), Start + 10); // let the repeating chains run
    // Together with the build above this makes 201 builds. If each one appended its appliers or
    // its ten appearance operations, the counts below would grow with the number of rebuilds
    // instead of staying at those of a single build.
    for (int i = 0; i < 200; ++i)
        scene.setupScene(0);
    EXPECT_EQ(scene.appliers().middleAppliersWithRepetition.size(), 8u);
    EXPECT_EQ(scene.appliers().bottomAppliersWithRepetition.size(), 1u);
    EXPECT_EQ(scene.layer()->sublayers().size(), 9);
    EXPECT_EQ(scene.textContainer()->appliers().count(), 3u);
    EXPECT_TRUE(firstHost.expired());
    EXPECT_TRUE(firstCircle.expired());
    EXPECT_TRUE(firstApplier.expired());
    // Appearance operations: eight images and the hint's two colours, plus the text container's own.
    EXPECT_EQ(scene.onAppearanceUpdateOperations().size(), 10u);
}

TEST_F(RemainsSceneTest, TheHintTakesItsTextColoursAndGeometryFromTheScene)
{
    OtherHint scene;
    scene.setupScene(0);
    const auto label = scene.bottomLabelLayer();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->value(QStringLiteral("string")).toString(), QStringLiteral("A much longer hint than the usual one"));
    EXPECT_DOUBLE_EQ(label->bounds().width(),
                     QFontMetricsF(scene.sFProTextRegularFont()).horizontalAdvance(scene.bottomLabelText()));
    EXPECT_EQ(label->value(QStringLiteral("borderWidth")).toDouble(), 1);
    // The border has a width from the start but is fully transparent under the default config, so
    // it only becomes visible once a config gives it a colour.
    EXPECT_EQ(label->value(QStringLiteral("borderColor")).value<QColor>().alpha(), 0);

    // A written config reaches the text container at once and the layers at the next layout.
    PaletteAnimationConfig config = PaletteAnimationConfig::defaults();
    config.borderColor = QColor(Qt::red);
    // foregroundColor3 is the config field that colours the hint.
    config.foregroundColor3 = QColor(Qt::darkGreen);
    scene.setConfig(config);
    EXPECT_EQ(scene.textContainer()->config(), config);
    EXPECT_EQ(label->value(QStringLiteral("borderColor")).value<QColor>().alpha(), 0);
    // The layout pass runs the appearance operations, which write the config's colours into the
    // existing layer. The label pointer stays valid here because nothing is rebuilt.
    scene.layoutPass();
    EXPECT_EQ(label->value(QStringLiteral("borderColor")).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(label->value(QStringLiteral("foregroundColor")).value<QColor>(), QColor(Qt::darkGreen));

    // The hint's start and end come from the scene's attributes at build time.
    ProposeToSelectAttributes attributes = scene.proposeToSelectAttributes();
    // Start and end replace the default movement, which goes from 556 to 550.
    attributes.startAnimationYPosition = 500;
    attributes.endAnimationYPosition = 480;
    scene.setProposeToSelectAttributes(attributes);
    // The animations already on the label keep their old end, 550; writing the attributes alone
    // does not move a hint that has been built.
    EXPECT_EQ(shown(label, QStringLiteral("position.y"), Start + 5), 550);
    scene.setupScene(0);
    // The label is fetched again because setupScene made a new one. Its model position is the
    // start value, 500, while the animation carries the presented value to the end, 480.
    EXPECT_EQ(scene.bottomLabelLayer()->position(), QPointF(280, 500));
    EXPECT_EQ(shown(scene.bottomLabelLayer(), QStringLiteral("position.y"), Start + 5), 480);
}

TEST_F(RemainsSceneTest, WithoutItsImagesTheSceneStillBuilds)
{
    // A null bundle pointer is an override in its own right: no images can be found. It differs
    // from std::nullopt, which TearDown passes to remove the override.
    PurgoAnimationsBundle::setResourceBundleForTesting(platform::BundlePtr());
    RemainsViewBase scene;
    scene.setupScene(0);
    const auto &layers = scene.layer()->sublayers();
    ASSERT_EQ(layers.size(), 9);
    EXPECT_TRUE(layers[0]->value(QStringLiteral("contents")).value<QImage>().isNull());
    scene.layoutPass(); // the appearance operations cope with empty images
    // The eight middle appliers and the one for the hint are made even though the image layers
    // have nothing to draw.
    EXPECT_EQ(scene.appliers().count(), 9u);
}

TEST_F(RemainsSceneTest, ALayoutUnderTheDarkAppearanceRendersImagesAndColoursAgain)
{
    RemainsViewBase scene;
    PaletteAnimationConfig config = PaletteAnimationConfig::defaults();
    config.foregroundColor3 = DynamicColor(QColor(Qt::darkBlue), QColor(Qt::white));
    scene.setConfig(config);
    scene.setupScene(6);
    const auto file = named(scene, RemainsViewBase::File);
    const auto label = named(scene, RemainsViewBase::BottomLabel);
    const SceneImage fileImage = PurgoAnimationsBundle::image(QStringLiteral("file"));
    // Reads the layer anew on each call, since a layout pass under another appearance puts a
    // different image into it.
    const auto contents = [&] { return file->value(QStringLiteral("contents")).value<QImage>(); };
    // The coordinates are image pixels, not scene points: y = 400 lies beyond the layer's height
    // of 258, so the image has to be larger than the layer it fills.
    EXPECT_EQ(contents().pixelColor(223, 400), fileImage.resolved(Appearance::Light).pixelColor(223, 400));

    QPalette dark = scene.palette();
    dark.setColor(QPalette::Window, QColor(0x1E, 0x1E, 0x1E));
    // The appearance is taken from the palette, where a dark Window colour selects the dark
    // variants of images and colours.
    scene.setPalette(dark); // a palette change is a layout pass under the new appearance
    EXPECT_EQ(contents().pixelColor(223, 400), fileImage.resolved(Appearance::Dark).pixelColor(223, 400));
    // Guards the comparison above: if both variants had the same colour at this pixel, a scene
    // that stayed light would pass as dark.
    EXPECT_NE(fileImage.resolved(Appearance::Dark).pixelColor(223, 400),
              fileImage.resolved(Appearance::Light).pixelColor(223, 400));
    EXPECT_EQ(label->value(QStringLiteral("foregroundColor")).value<QColor>(), QColor(Qt::white));

    QImage frame(588, 592, QImage::Format_ARGB32_Premultiplied);
    frame.fill(QColor(0x1E, 0x1E, 0x1E));
    QPainter painter(&frame);
    // The text container has a layer tree of its own, so it is painted separately, after the scene
    // and therefore on top of it. The frame has the size of the scene's size hint, 588 by 592.
    platform::LayerPainter::paint(painter, *scene.layer(), Start);
    platform::LayerPainter::paint(painter, *scene.textContainer()->layer(), Start);
    // Painting has to be finished before the image is saved.
    painter.end();
    frame.save(test::artefactsDir() + QStringLiteral("/remains-dark-settled.png"));
}
