/*
 * Checks the ApplicationsView scene against fixed numbers: the layer tree that setupScene builds,
 * the applier paired with each picture, and the values shown at chosen moments. The tests set a
 * controlled media clock from the base fixture, build a view and step its layers forward with
 * playTo before reading presented values. Lookups go through illustrationOf and picture, which
 * report a broken tree as a test failure and still return a usable layer. They need setupScene to
 * have run, since a new view has no sublayers.
 */
#include "toolkit/animations/ApplicationsView.h"

#include "toolkit/animations/AnimationsBundle.h"
#include "toolkit/animations/CommonTextContainerView.h"
#include "toolkit/animations/tests/SceneTestSupport.h"
#include "platform/animation/Layer.h"

#include <gtest/gtest.h>

using namespace purgo;
using namespace purgo::animations;
using purgo::test::shown;

namespace {

class ApplicationsSceneTest : public purgo::test::SceneClockTest
{
protected:
    // The bundle override is set through a static call and would otherwise carry over into later
    // tests, whose images would then come back null.
    void TearDown() override
    {
        PurgoAnimationsBundle::setResourceBundleForTesting(std::nullopt);
        SceneClockTest::TearDown();
    }
};

// Expects exactly one sublayer in the view, the named container. On a mismatch it records a
// non-fatal failure and returns a fresh layer without sublayers, so callers can go on
// dereferencing the result. A fatal ASSERT is not usable here because the function returns a
// value.
platform::LayerPtr illustrationOf(const ApplicationsView &view)
{
    const auto &layers = view.layer()->sublayers();
    if (layers.size() != 1 || layers.first()->name() != ApplicationsView::Illustration) {
        ADD_FAILURE() << "no single container layer";
        return platform::Layer::create();
    }
    return layers.first();
}

platform::LayerPtr picture(const ApplicationsView &view, const QString &name)
{
    for (const auto &layer : illustrationOf(view)->sublayers()) {
        if (layer->name() == name)
            return layer;
    }
    ADD_FAILURE() << "no layer " << name.toStdString();
    return platform::Layer::create();
}

std::shared_ptr<InstantAnimationApplierWithRepetition> repeating(const std::shared_ptr<InstantAnimationApplier> &a)
{
    return std::dynamic_pointer_cast<InstantAnimationApplierWithRepetition>(a);
}

} // namespace

TEST_F(ApplicationsSceneTest, ANewViewHasItsTextsAndNothingElse)
{
    ApplicationsView view;
    ASSERT_NE(view.textContainer(), nullptr);
    EXPECT_EQ(view.textContainer()->titleText(), QStringLiteral("Uninstall applications"));
    EXPECT_EQ(view.textContainer()->subtitleText(),
              QStringLiteral("Select application. Review service files.\nUninstall any application completely."));
    EXPECT_TRUE(view.layer()->sublayers().isEmpty());
    EXPECT_EQ(view.appliers().count(), 0u);
    EXPECT_EQ(view.arrowManager(), nullptr);
    EXPECT_EQ(view.sizeHint(), QSize(588, 592));
    EXPECT_EQ(view.config(), PaletteAnimationConfig::defaults());

    // A written config reaches the text container.
    PaletteAnimationConfig config = PaletteAnimationConfig::defaults();
    config.foregroundColor2 = QColor(Qt::red);
    view.setConfig(config);
    EXPECT_EQ(view.textContainer()->config(), config);
    EXPECT_EQ(view.config(), config);
}

TEST_F(ApplicationsSceneTest, TwelvePicturesInTheContainerWithTheirAppliers)
{
    ApplicationsView view;
    view.setupScene(0);
    const auto illustration = illustrationOf(view);
    EXPECT_EQ(illustration->bounds(), QRectF(0, 0, 127, 115.5));
    // The container's frame in the view.
    const QPointF topLeft = illustration->position()
        - QPointF(illustration->anchorPoint().x() * 127, illustration->anchorPoint().y() * 115.5);
    // 227.5 + 127 = 354.5 and 279.81 + 115.5 = 395.31. Working back through the anchor point
    // checks the resulting frame, so position and anchor may change together as long as the frame
    // stays.
    EXPECT_NEAR(topLeft.x(), 227.5, 1e-9);
    EXPECT_NEAR(topLeft.x() + 127, 354.5, 1e-9);
    EXPECT_NEAR(topLeft.y(), 279.81, 1e-9);
    EXPECT_NEAR(topLeft.y() + 115.5, 395.31, 1e-9);
    EXPECT_EQ(illustration->opacity(), 1);

    // One row for each picture, in the order of pictureLayerNames, which is also the order of the
    // sublayers and of the middle appliers. The fifth row has a repetition interval but no
    // repeating base animations, so it still expects the repeating applier type, with a count of
    // 0.
    const struct
    {
        QRectF bounds;
        QPointF position;
        QPointF anchor;
        double interval; // 0: a plain applier
        int keyed;
        int repeatingCount;
    } rows[] = {
        {{0, 0, 11, 11}, {0, 0}, {0, 0}, 3.329557, 5, 4},
        {{0, 0, 22, 22}, {33, 90}, {0, 0}, 3.329557, 5, 4},
        {{0, 0, 12, 12}, {110, 81}, {0, 0}, 3.329557, 5, 4},
        {{0, 0, 18, 18}, {79, 13}, {0, 0}, 3.329557, 5, 4},
        {{0, 0, 200, 200}, {63, 152}, {0.5, 1}, 2.822582, 7, 0},
        {{0, -14, 207, 153}, {66, 124}, {0.5, 1}, 0, 2, 0},
        {{0, 0, 74, 81}, {68, 64}, {0.5, 0.5}, 0, 4, 0},
        {{0, 0, 170, 155}, {-18, -26}, {0, 0}, 0, 4, 0},
        {{0, 0, 185, 151}, {-25, -21}, {0, 0}, 0, 4, 0},
        {{0, 0, 208, 152}, {-37, -8}, {0, 0}, 0, 4, 0},
        {{0, 0, 240, 174}, {-54, 13}, {0, 0}, 0, 1, 0},
        {{0, 0, 28, 28}, {65, 121}, {0.5, 1}, 0, 3, 0},
    };
    const auto &layers = illustration->sublayers();
    ASSERT_EQ(layers.size(), 12);
    const auto &middle = view.appliers().middleAppliersWithRepetition;
    ASSERT_EQ(middle.size(), 12u);
    EXPECT_TRUE(view.appliers().titlesInstantAnimationAppliers.empty());
    EXPECT_TRUE(view.appliers().bottomAppliersWithRepetition.empty());
    int total = 0;
    for (int i = 0; i < 12; ++i) {
        const auto &row = rows[i];
        const auto &layer = layers[i];
        SCOPED_TRACE(layer->name().toStdString());
        EXPECT_EQ(layer->name(), ApplicationsView::pictureLayerNames()[i]);
        EXPECT_EQ(layer->bounds(), row.bounds);
        EXPECT_EQ(layer->position(), row.position);
        EXPECT_EQ(layer->anchorPoint(), row.anchor);
        EXPECT_EQ(layer->opacity(), 0);
        EXPECT_FALSE(layer->value(QStringLiteral("contents")).value<QImage>().isNull());
        EXPECT_EQ(middle[i]->layer(), layer);
        EXPECT_EQ(middle[i]->animations().size(), row.keyed);
        const auto withRepetition = repeating(middle[i]);
        EXPECT_EQ(withRepetition != nullptr, row.interval > 0);
        if (withRepetition) {
            EXPECT_DOUBLE_EQ(withRepetition->repeatingAnimationsManager()->repeatingInterval(), row.interval);
            EXPECT_EQ(withRepetition->repeatingAnimationsManager()->baseAnimations().size(), row.repeatingCount);
        }
        total += row.keyed + row.repeatingCount;
    }
    // Keyed animations add up to 49 (four times 5, then 7, 2, 4, 4, 4, 4, 1 and 3) and repeating
    // ones to 16 (four times 4). The timeline must hold the same 65, so an entry added to it
    // without an applier shows up here.
    EXPECT_EQ(total, 65);
    EXPECT_EQ(qsizetype(ApplicationsView::timeline().size()), 65);
    EXPECT_TRUE(middle[0]->animations().contains(QStringLiteral("positionYAnimation2")));
}

TEST_F(ApplicationsSceneTest, TimelinePointsForEachSpeedAndOffset)
{
    const struct
    {
        const char *name;
        double speedK;
        double offset;
    } runs[] = {{"speed 1", 1, 0}, {"speed 5/7", 5.0 / 7.0, 0}, {"speed 0.5", 0.5, 0}, {"speed 1, offset 6", 1, 6},
                {"speed 5/7, offset 6", 5.0 / 7.0, 6}};
    for (const auto &run : runs) {
        SCOPED_TRACE(run.name);
        // The previous run left the clock at a later time and at() counts from Start, so the clock
        // goes back before the next view is built.
        media->set(Start);
        ApplicationsView view;
        view.setSpeedK(run.speedK);
        view.setupScene(run.offset);
        const double k = run.speedK;
        // Nominal time n shows at this media time.
        const auto at = [&](double n) { return Start + n * k - run.offset; };
        const auto card = [&](int n) { return picture(view, QStringLiteral("card %1@2x").arg(n)); };
        const auto bg = picture(view, QStringLiteral("illust bg"));
        const auto one1 = picture(view, QStringLiteral("one 1"));

        // With an offset of 6 these early moments lie before Start: nominal 3.1 at speed 1 would
        // be Start − 2.9, earlier than the view itself.
        if (run.offset == 0) {
            playTo(view.layer(), at(0.7171));
            for (const auto &layer : illustrationOf(view)->sublayers())
                EXPECT_EQ(shown(layer, QStringLiteral("opacity"), at(0.7171)), 0) << layer->name().toStdString();
            EXPECT_GT(shown(bg, QStringLiteral("opacity"), at(0.75)), 0);

            playTo(view.layer(), at(3.1));
            const double t = at(3.1);
            EXPECT_NEAR(shown(card(1), QStringLiteral("position.y"), t), 11, 1e-9);
            EXPECT_NEAR(shown(card(2), QStringLiteral("position.y"), t), -52, 1e-9);
            EXPECT_EQ(shown(card(1), QStringLiteral("opacity"), t), 1);
            EXPECT_EQ(shown(card(2), QStringLiteral("opacity"), t), 1);
            // Nominal 3.1 catches the cards in mid-sequence: the first two at rest, the third
            // part-way down and still fading in, the fourth invisible. The strict bounds reject
            // both end values, so a card that jumps instead of moving fails.
            const double falling = shown(card(3), QStringLiteral("position.y"), t);
            EXPECT_GT(falling, -89);
            EXPECT_LT(falling, -34);
            EXPECT_GT(shown(card(3), QStringLiteral("opacity"), t), 0);
            EXPECT_LT(shown(card(3), QStringLiteral("opacity"), t), 1);
            EXPECT_EQ(shown(card(4), QStringLiteral("opacity"), t), 0);
            // The box grows upwards from its bottom edge.
            const auto box = picture(view, QStringLiteral("box"));
            EXPECT_NEAR(box->presentedValue(QStringLiteral("bounds"), at(1.9)).toRectF().height(), 153, 1e-9);
            EXPECT_NEAR(box->presentedValue(QStringLiteral("bounds"), at(1.9412)).toRectF().height(), 92, 1e-3);
        }

        playTo(view.layer(), at(10));
        const double t = at(10);
        const double rest[4] = {11, -52, -34, -16};
        for (int n = 1; n <= 4; ++n) {
            EXPECT_NEAR(shown(card(n), QStringLiteral("position.y"), t), rest[n - 1], 1e-9) << n;
            EXPECT_EQ(shown(card(n), QStringLiteral("opacity"), t), 1) << n;
        }
        EXPECT_EQ(bg->presentedValue(QStringLiteral("position"), t).toPointF(), QPointF(66, 141));
        EXPECT_EQ(bg->presentedValue(QStringLiteral("bounds"), t).toRectF().size(), QSizeF(200, 200));
        const auto apps = picture(view, QStringLiteral("apps"));
        EXPECT_EQ(apps->presentedValue(QStringLiteral("bounds"), t).toRectF().size(), QSizeF(48, 48));
        // The small shapes run their loop every 3.329557: the second run of the way back (from
        // 8.768777) is under way at 10.
        const auto secondBack = one1->animationForKey(QStringLiteral("2-1"));
        ASSERT_TRUE(secondBack);
        // The key now holds the second run, one interval after the first: 5.43922 + 3.329557 =
        // 8.768777. It lasts 1.535327 and ends at 10.304104, which is why x at nominal 10 must lie
        // strictly between the two ends of the move.
        EXPECT_NEAR(secondBack->beginTime(), at(5.43922 + 3.329557), 1e-9);
        EXPECT_NEAR(secondBack->duration(), 1.535327 * k, 1e-12);
        const double x = shown(one1, QStringLiteral("position.x"), t);
        EXPECT_GT(x, -60);
        EXPECT_LT(x, -47);
        view.setLayer(); // ends the chains before the next run
    }
}

TEST_F(ApplicationsSceneTest, RebuildsKeepOnePictureAndTwelveAppliers)
{
    ApplicationsView view;
    view.setupScene(0);
    std::weak_ptr<platform::Layer> firstHost = view.layer();
    // Weak pointers, so the test does not itself keep the first layer or applier alive. Playing 12
    // seconds before the rebuilds gets the repeating chains going, and these must not hold the old
    // layers either.
    std::weak_ptr<InstantAnimationApplier> firstApplier = view.appliers().middleAppliersWithRepetition.front();
    playTo(view.layer(), Start + 12);
    for (int i = 0; i < 200; ++i)
        view.setupScene(0);
    EXPECT_EQ(view.appliers().middleAppliersWithRepetition.size(), 12u);
    EXPECT_EQ(view.appliers().count(), 12u);
    EXPECT_EQ(view.layer()->sublayers().size(), 1);
    EXPECT_TRUE(firstHost.expired());
    EXPECT_TRUE(firstApplier.expired());
    EXPECT_EQ(view.arrowManager(), nullptr);
    // Twelve pictures plus the text container's own operations.
    EXPECT_EQ(view.onAppearanceUpdateOperations().size(), 12u);
}

TEST_F(ApplicationsSceneTest, EveryImageIsInTheBundleAndAMissingOneLeavesAnEmptyLayer)
{
    for (const QString &name : ApplicationsView::imageNames())
        EXPECT_FALSE(PurgoAnimationsBundle::image(name).isNull()) << name.toStdString();

    // An optional that holds a null bundle makes image lookups come back empty. This differs from
    // the nullopt that TearDown passes to end the override.
    PurgoAnimationsBundle::setResourceBundleForTesting(platform::BundlePtr());
    ApplicationsView view;
    view.setupScene(0);
    const auto &layers = illustrationOf(view)->sublayers();
    ASSERT_EQ(layers.size(), 12);
    EXPECT_TRUE(layers[0]->value(QStringLiteral("contents")).value<QImage>().isNull());
    // A layout pass runs the appearance operations, so this also covers updating the pictures
    // while their images are missing.
    view.layoutPass();
    EXPECT_EQ(view.appliers().count(), 12u);
}

TEST_F(ApplicationsSceneTest, FramesAtOneThreeAndEightSeconds)
{
    ApplicationsView view;
    view.setupScene(0);
    for (double t : {1.0, 3.0, 8.0}) {
        playTo(view.layer(), Start + t);
        const QImage frame = test::saveFrame({view.layer(), view.textContainer()->layer()}, Start + t,
                                             QStringLiteral("applications-%1s.png").arg(t));
        // The picture shows in the middle of the view by then.
        EXPECT_NE(frame.pixelColor(294, 330), QColor(0xF5, 0xF7, 0xFA)) << t;
    }
}
