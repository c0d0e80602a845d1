/*
 * Plays the startup programs scene on the manual media clock and compares its layers, appliers and
 * shown values with worked numbers. Nearly every test builds a view, calls setupScene(0), finds
 * layers by name and then moves the clock with playTo, because a repeating animation's next run is
 * added only as the layer tree is advanced. Values are read for an explicit media time, so a test
 * can also ask about a moment the clock is not at. Times are written as seconds after Start.
 */
#include "platform/animation/LayerTransform.h"
#include "toolkit/animations/StartupProgramsView.h"

#include "toolkit/animations/AnimationsBundle.h"
#include "toolkit/animations/CommonTextContainerView.h"
#include "toolkit/animations/tests/SceneTestSupport.h"
#include "platform/animation/Layer.h"

#include <gtest/gtest.h>

#include <QtCore/QtMath>
#include <QtGui/QFontMetricsF>

#include <array>
#include <cmath>

using namespace purgo;
using namespace purgo::animations;
using purgo::test::shown;

namespace {

class StartupSceneTest : public purgo::test::SceneClockTest
{
protected:
    void TearDown() override
    {
        // The override is static and would outlive the test. nullopt removes it, whereas the null
        // BundlePtr used further down is itself an override, one without any images.
        PurgoAnimationsBundle::setResourceBundleForTesting(std::nullopt);
        SceneClockTest::TearDown();
    }
};

// Gives 0 for an applier that does not repeat, so one table of intervals can cover both kinds.
double startupInterval(const std::shared_ptr<InstantAnimationApplier> &applier)
{
    const auto repeating = std::dynamic_pointer_cast<InstantAnimationApplierWithRepetition>(applier);
    return repeating ? repeating->repeatingAnimationsManager()->repeatingInterval() : 0.0;
}

// A scene whose hint says more.
class LongerHint final : public StartupProgramsView
{
public:
    QString bottomLabelText() const override
    {
        // Only the text differs from the base class, so any shift of the arrow comes from the
        // width of the text.
        return StartupProgramsView::bottomLabelText() + QStringLiteral(" and a good deal more");
    }
};

using Matrix = std::array<std::array<double, 4>, 4>;

Matrix product(const Matrix &a, const Matrix &b)
{
    // The zero start matters, because the loops add each of the four partial products onto the
    // element.
    Matrix m{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                m[i][j] += a[i][k] * b[k][j];
    return m;
}

// The 3D matrix of a transform's turns in the row-vector form (a point times the matrix), the
// turn about x applied first, as the layer model applies its parts.
Matrix rotationMatrix(const platform::LayerTransform &t)
{
    const double cx = std::cos(t.rotationX), sx = std::sin(t.rotationX);
    const double cz = std::cos(t.rotationZ), sz = std::sin(t.rotationZ);
    const Matrix x{{{1, 0, 0, 0}, {0, cx, sx, 0}, {0, -sx, cx, 0}, {0, 0, 0, 1}}};
    const Matrix z{{{cz, sz, 0, 0}, {-sz, cz, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    // With row vectors the left factor acts first, so x before z here means the turn about x comes
    // before the turn about z. Swapping the two would give a different matrix.
    return product(x, z);
}

} // namespace

TEST_F(StartupSceneTest, ANewViewHasItsTextsAndNothingElse)
{
    StartupProgramsView view;
    ASSERT_NE(view.textContainer(), nullptr);
    EXPECT_EQ(view.textContainer()->titleText(), QStringLiteral("Startup Programs"));
    EXPECT_EQ(view.textContainer()->subtitleText(),
              QStringLiteral("Programs and processes that automatically run\nwhen you log in to your Mac"));
    // Layers, appliers and the arrow come from setupScene; the constructor provides only the text
    // container.
    EXPECT_TRUE(view.layer()->sublayers().isEmpty());
    EXPECT_EQ(view.appliers().count(), 0u);
    EXPECT_EQ(view.arrowManager(), nullptr);
    EXPECT_EQ(view.sizeHint(), QSize(588, 592));
}

TEST_F(StartupSceneTest, SeventeenLayersWithTheirAppliersInOrder)
{
    const struct
    {
        // speedK stretches the repeat intervals: 3.800459 for the background at speed 1 becomes
        // about 2.714614 at 5/7.
        const char *name;
        double speedK;
    } runs[] = {{"speed 1", 1.0}, {"speed 5/7", 5.0 / 7.0}};
    for (const auto &run : runs) {
        SCOPED_TRACE(run.name);
        StartupProgramsView view;
        view.setSpeedK(run.speedK);
        view.setupScene(0);
        const auto &layers = view.layer()->sublayers();
        QStringList names;
        for (const auto &layer : layers)
            names << layer->name();
        // The order is compared as well as the names, since the tests also reach layers by index.
        const QStringList expected{
            "illust bg", "star_1@2x", "star_2@2x", "star_3@2x", "star_4@2x", "star_5@2x",
            "star_6@2x", "star_7@2x", "star_8@2x", "rain_1@2x", "rain_2@2x", "Cloud_1@2x",
            "cloud_2@2x", "rain_3@2x", "rocket",    "select startup", "arrow"};
        EXPECT_EQ(names, expected);
        const auto rocket = test::childNamed(view.layer(), StartupProgramsView::Rocket);
        ASSERT_EQ(rocket->sublayers().size(), 2);
        EXPECT_EQ(rocket->sublayers()[0]->name(), QStringLiteral("flame@2x"));
        EXPECT_EQ(rocket->sublayers()[1]->name(), QStringLiteral("rocket_1@2x"));
        EXPECT_EQ(rocket->sublayers()[1]->position(), QPointF(2, 19));
        // The flame is opaque in its own right; it is the parent "rocket" that starts at opacity
        // 0, as the loop below checks for the top-level layers.
        EXPECT_EQ(rocket->sublayers()[0]->opacity(), 1);
        for (const auto &layer : layers)
            EXPECT_EQ(shown(layer, QStringLiteral("opacity"), Start), 0) << layer->name().toStdString();

        const auto &middle = view.appliers().middleAppliersWithRepetition;
        // Seventeen appliers and seventeen top-level layers do not pair up one to one. The flame
        // and the rocket body, both sublayers of "rocket", take places 15 and 16, the hint's
        // applier is in the bottom list, and the arrow has its own manager.
        ASSERT_EQ(middle.size(), 17u);
        ASSERT_EQ(view.appliers().bottomAppliersWithRepetition.size(), 1u);
        EXPECT_TRUE(view.appliers().titlesInstantAnimationAppliers.empty());
        EXPECT_EQ(view.appliers().bottomAppliersWithRepetition[0]->layer(), test::childNamed(view.layer(), "select startup"));
        const double k = run.speedK;
        // Zero stands for an applier without repetition, as for the eight stars at 1 to 8. Place
        // 15, the flame, is the one interval that is not multiplied by k.
        const double intervals[17] = {3.800459 * k, 0, 0, 0, 0, 0, 0, 0, 0, 6.948392 * k, 6.948392 * k,
                                      6.709093 * k, 3.288586 * k, 6.948392 * k, 0, 5.945408, 2.365328 * k};
        // Counts animations that run once apart from those that repeat. The totals of 64 and 31
        // add up to the 95 timeline entries checked below, so an animation that is dropped or put
        // in the wrong group changes a total.
        int once = 0;
        int repeatingCount = 0;
        for (size_t i = 0; i < 17; ++i) {
            EXPECT_NEAR(startupInterval(middle[i]), intervals[i], 1e-12) << i;
            once += int(middle[i]->animations().size());
            if (const auto r = std::dynamic_pointer_cast<InstantAnimationApplierWithRepetition>(middle[i]))
                repeatingCount += int(r->repeatingAnimationsManager()->baseAnimations().size());
        }
        once += int(view.appliers().bottomAppliersWithRepetition[0]->animations().size());
        EXPECT_EQ(once, 64);
        EXPECT_EQ(repeatingCount, 31);
        EXPECT_EQ(StartupProgramsView::timeline(13, {}).size(), 95u);
        EXPECT_EQ(middle[15]->layer(), rocket->sublayers()[0]);
        EXPECT_EQ(middle[16]->layer(), rocket->sublayers()[1]);
        view.setLayer();
    }
}

TEST_F(StartupSceneTest, TheFlameIsTurnedAsItsMatrixSays)
{
    // The numbers are a turn of 54° about x followed by one of 45° about z. For example, the first
    // element of the second row is −cos 54° · sin 45° = −0.587785 · 0.707107 = −0.415627.
    const Matrix expected{{{0.707107, 0.707107, 0, 0},
                           {-0.415627, 0.415627, 0.809017, 0},
                           {0.572061, -0.572061, 0.587785, 0},
                           {0, 0, 0, 1}}};
    StartupProgramsView view;
    view.setupScene(0);
    const auto flame = test::childNamed(view.layer(), StartupProgramsView::Rocket)->sublayers()[0];
    const platform::LayerTransform transform = flame->transform();
    EXPECT_EQ(transform, StartupProgramsView::flameTransform());
    EXPECT_DOUBLE_EQ(transform.scaleX, 1);
    // The expected elements have six decimals, hence the tolerance of 1e-6.
    const Matrix m = rotationMatrix(transform);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(m[i][j], expected[i][j], 1e-6) << i << ", " << j;

    // A tilt animates the turn about x; the turn about z stays.
    playTo(view.layer(), Start + 5);
    const auto presented = flame->presentedValue(QStringLiteral("transform"), Start + 5).value<platform::LayerTransform>();
    EXPECT_NEAR(presented.rotationZ, qDegreesToRadians(45.0), 1e-12);
    EXPECT_NE(presented.rotationX, transform.rotationX);
}

TEST_F(StartupSceneTest, TimelinePointsAtSpeedOne)
{
    StartupProgramsView view;
    view.setupScene(0);
    const auto at = [](double t) { return Start + t; };
    const auto host = view.layer();
    const auto bg = test::childNamed(host, StartupProgramsView::IllustBg);

    playTo(host, at(4.815168));
    EXPECT_EQ(bg->presentedValue(QStringLiteral("position"), at(4.815168)).toPointF(), QPointF(293, 420.5));
    EXPECT_EQ(bg->presentedValue(QStringLiteral("bounds"), at(4.815168)).toRectF().size(), QSizeF(200, 200));

    // Stars rest for good after 5.846176.
    playTo(host, at(5.85));
    for (int n = 1; n <= 8; ++n) {
        const auto star = test::childNamed(host, StartupProgramsView::starLayerName(n));
        // 5.85 is just after the last star settles and 12.0 is well ahead of the clock. Asking
        // ahead works because the stars have no repeat interval, so no later run could change the
        // answer.
        for (double t : {5.85, 12.0}) {
            EXPECT_EQ(shown(star, QStringLiteral("opacity"), at(t)), 1) << n;
            EXPECT_EQ(shown(star, QStringLiteral("transform.scale"), at(t)), 1) << n;
            EXPECT_NEAR(shown(star, QStringLiteral("transform.rotation.z"), at(t)), 1.5, 1e-12) << n;
        }
    }

    // Rain 1 sweeps again at 8.483392 and 10.350425.
    playTo(host, at(11));
    const auto rain1 = test::childNamed(host, StartupProgramsView::Rain1);
    // In a key such as "4-1" the first number picks the animation and the second the run, with 0
    // for the first pass. A repeat begins one interval after its first pass: 1.535 + 6.948392 =
    // 8.483392, and 3.402033 + 6.948392 = 10.350425.
    ASSERT_TRUE(rain1->animationForKey(QStringLiteral("0-1")));
    EXPECT_NEAR(rain1->animationForKey(QStringLiteral("0-1"))->beginTime(), at(8.483392), 1e-9);
    ASSERT_TRUE(rain1->animationForKey(QStringLiteral("4-1")));
    EXPECT_NEAR(rain1->animationForKey(QStringLiteral("4-1"))->beginTime(), at(10.350425), 1e-9);

    // Rain 2's recurrences of its first sweep's motion show nothing: it stands where its
    // second sweep left it, invisible.
    const auto rain2 = test::childNamed(host, StartupProgramsView::Rain2);
    // Samples eight moments, 8.96 to 9.66. Position and opacity are both checked, so a recurrence
    // that moved the layer while it was invisible would fail too.
    for (double t = 8.96; t < 9.75; t += 0.1) {
        playTo(host, at(t));
        EXPECT_NEAR(rain2->presentedValue(QStringLiteral("position"), at(t)).toPointF().x(), -324, 1e-9) << t;
        EXPECT_NEAR(rain2->presentedValue(QStringLiteral("position"), at(t)).toPointF().y(), 373, 1e-9) << t;
        EXPECT_EQ(shown(rain2, QStringLiteral("opacity"), at(t)), 0) << t;
    }

    // Rain 3 sweeps twice and never again.
    const auto rain3 = test::childNamed(host, StartupProgramsView::Rain3);
    // One moment inside each of the two sweeps. The clock already stands later than both, but the
    // values are computed for the time passed in.
    EXPECT_GT(shown(rain3, QStringLiteral("opacity"), at(5.3)), 0.3);
    EXPECT_GT(shown(rain3, QStringLiteral("opacity"), at(7.1)), 0.3);
    playTo(host, at(30));
    for (double t : {7.71, 12.0, 19.0, 26.0, 30.0})
        EXPECT_EQ(shown(rain3, QStringLiteral("opacity"), at(t)), 0) << t;
    // Playing on to 30 covers several intervals of 6.948392, and still there is no run 1 of the
    // first animation.
    EXPECT_TRUE(rain3->animationForKey(QStringLiteral("0-1")) == nullptr);
}

TEST_F(StartupSceneTest, LoopsThatTakeOverFromTheirPredecessors)
{
    StartupProgramsView view;
    view.setupScene(0);
    const auto host = view.layer();
    const auto rocket = test::childNamed(host, StartupProgramsView::Rocket);
    const auto flame = rocket->sublayers()[0];
    const auto body = rocket->sublayers()[1];
    const auto at = [](double t) { return Start + t; };

    // The body never gets back to (2, 6): each later swing out takes over first.
    double closest = 1e9;
    // The flame's last tilt of a cycle never reaches 1; the one before it does.
    double firstTilt = 0;
    double lastTilt = 0;
    // Steps by one frame, the same sixtieth of a second that playTo uses, so that short peaks are
    // not missed. Frames up to 5 are left out of the distance to the rest point.
    for (double t = 4.5; t < 20; t += 1.0 / 60) {
        playTo(host, at(t));
        const QPointF p = body->presentedValue(QStringLiteral("position"), at(t)).toPointF();
        if (t > 5)
            closest = std::min(closest, std::hypot(p.x() - 2, p.y() - 6));
        const double tilt = shown(flame, QStringLiteral("transform.rotation.x"), at(t));
        if (t > 5.4 && t < 6.0)
            firstTilt = std::max(firstTilt, tilt);
        if (t > 7.72 && t < 9.3)
            lastTilt = std::max(lastTilt, tilt);
    }
    // Half a point is the margin: a body that came nearer than that to (2, 6) in any counted frame
    // would fail.
    EXPECT_GT(closest, 0.5);
    EXPECT_NEAR(firstTilt, 1, 1e-6);
    // The two peaks are kept apart by their time windows. The later tilt has to stay clearly below
    // 1, which tells a swing that was cut off from one that ended.
    EXPECT_LT(lastTilt, 0.99);
}

TEST_F(StartupSceneTest, AtFiveSeventhsTheFlameKeepsItsOwnInterval)
{
    StartupProgramsView view;
    // The speed is set before setupScene, which builds the animations whose times are read below.
    view.setSpeedK(5.0 / 7.0);
    view.setupScene(0);
    const auto flame = test::childNamed(view.layer(), StartupProgramsView::Rocket)->sublayers()[0];
    const auto first = flame->animationForKey(QStringLiteral("0-0"));
    const auto last = flame->animationForKey(QStringLiteral("3-0"));
    ASSERT_TRUE(first && last);
    // The first cycle runs from 1.794286 to 6.572551, which is 4.778265 seconds and so shorter
    // than the flame's interval of 5.945408. At this speed the last tilt therefore ends before the
    // next cycle begins.
    EXPECT_NEAR(first->beginTime() - Start, 1.794286, 1e-6);
    EXPECT_NEAR(last->beginTime() + last->duration() - Start, 6.572551, 1e-6);
    // Just past the repeat at 1.794286 + 5.945408 = 7.739694. An interval scaled by 5/7 would be
    // 4.246720 and would start the repeat at 6.041006 instead.
    playTo(view.layer(), Start + 7.8);
    const auto again = flame->animationForKey(QStringLiteral("0-1"));
    ASSERT_TRUE(again);
    EXPECT_NEAR(again->beginTime() - Start, 7.739694, 1e-6);
    view.setLayer();
}

TEST_F(StartupSceneTest, TheHintAndItsArrow)
{
    StartupProgramsView view;
    view.setupScene(0);
    const auto label = test::childNamed(view.layer(), StartupProgramsView::BottomLabel);
    // The width is measured with the view's own hint font, so the expected numbers hold whichever
    // font the machine provides.
    const double w = QFontMetricsF(view.hintFont()).horizontalAdvance(
        QStringLiteral("Select startup programs to change their states"));
    EXPECT_DOUBLE_EQ(view.bottomLabelTextWidth(), w);
    EXPECT_EQ(label->bounds(), QRectF(0, 0, w, 20));
    EXPECT_EQ(label->position(), QPointF(300, 556));
    EXPECT_EQ(label->value(QStringLiteral("string")).toString(), view.bottomLabelText());
    EXPECT_EQ(label->value(QStringLiteral("borderColor")).value<QColor>().alpha(), 0);
    playTo(view.layer(), Start + 2.4);
    // By 2.4 the hint has moved from its built position of 556 to 550 and is fully opaque.
    EXPECT_EQ(shown(label, QStringLiteral("position.y"), Start + 2.4), 550);
    EXPECT_EQ(shown(label, QStringLiteral("opacity"), Start + 2.4), 1);
    const auto arrow = test::childNamed(view.layer(), QStringLiteral("arrow"));
    // The label is centred on x = 300, so its left edge is at 300 − w / 2 and the arrow stands 41
    // to the left of that. With w = 280 the arrow would be at 119.
    EXPECT_EQ(arrow->position(), QPointF(259 - w / 2, 536));
    ASSERT_TRUE(view.arrowManager());

    LongerHint longer;
    longer.setupScene(0);
    // A centred label grows on both sides, so a text 40 wider moves the arrow only 20 to the left.
    const double extra = longer.bottomLabelTextWidth() - w;
    EXPECT_GT(extra, 0);
    EXPECT_NEAR(test::childNamed(longer.layer(), QStringLiteral("arrow"))->position().x(), 259 - w / 2 - extra / 2, 1e-9);

    // A config with a visible border shows at the next layout.
    PaletteAnimationConfig config = PaletteAnimationConfig::defaults();
    config.borderColor = QColor(Qt::red);
    view.setConfig(config);
    EXPECT_EQ(view.textContainer()->config(), config);
    // setConfig passes the config to the text container at once, but the hint keeps its old border
    // until layoutPass.
    EXPECT_EQ(label->value(QStringLiteral("borderColor")).value<QColor>().alpha(), 0);
    view.layoutPass();
    EXPECT_EQ(label->value(QStringLiteral("borderColor")).value<QColor>(), QColor(Qt::red));
}

TEST_F(StartupSceneTest, RebuildsKeepOnePictureAndEighteenAppliers)
{
    StartupProgramsView view;
    view.setupScene(0);
    // Weak pointers let the test see whether the first build is released without keeping it alive
    // itself.
    std::weak_ptr<platform::Layer> firstHost = view.layer();
    std::weak_ptr<InstantAnimationApplier> flameApplier = view.appliers().middleAppliersWithRepetition[15];
    std::weak_ptr<ArrowGenerator> firstArrow = view.arrowManager();
    // Playing to 12 first lets repeats be added, so the release is checked for a scene that has
    // been running and not just for a fresh one.
    playTo(view.layer(), Start + 12);
    for (int i = 0; i < 200; ++i)
        view.setupScene(0);
    // If each of the 201 builds added to the list, it would hold 3417 appliers.
    EXPECT_EQ(view.appliers().middleAppliersWithRepetition.size(), 17u);
    EXPECT_EQ(view.appliers().bottomAppliersWithRepetition.size(), 1u);
    EXPECT_EQ(view.layer()->sublayers().size(), 17);
    EXPECT_TRUE(firstHost.expired());
    EXPECT_TRUE(flameApplier.expired());
    EXPECT_TRUE(firstArrow.expired());
    // Sixteen pictures ("rocket" has none), the hint's two colours and the arrow.
    EXPECT_EQ(view.onAppearanceUpdateOperations().size(), 16u + 2 + 1);
    view.layoutPass();
}

TEST_F(StartupSceneTest, EveryImageIsInTheBundleAndAMissingOneLeavesAnEmptyLayer)
{
    for (const QString &name : StartupProgramsView::imageNames())
        EXPECT_FALSE(PurgoAnimationsBundle::image(name).isNull()) << name.toStdString();

    // A null bundle makes each image lookup come back empty. The scene must still build all its
    // layers and appliers, so a missing picture costs only that picture.
    PurgoAnimationsBundle::setResourceBundleForTesting(platform::BundlePtr());
    StartupProgramsView view;
    view.setupScene(0);
    ASSERT_EQ(view.layer()->sublayers().size(), 17);
    EXPECT_TRUE(view.layer()->sublayers()[0]->value(QStringLiteral("contents")).value<QImage>().isNull());
    view.layoutPass();
    EXPECT_EQ(view.appliers().count(), 18u);
}

TEST_F(StartupSceneTest, FramesAtTwoFiveAndNineSeconds)
{
    StartupProgramsView view;
    view.setupScene(0);
    for (double t : {2.0, 5.0, 9.0}) {
        playTo(view.layer(), Start + t);
        // The texts live in a separate layer tree, so they are passed second and painted over the
        // scene.
        const QImage frame = test::saveFrame({view.layer(), view.textContainer()->layer()}, Start + t,
                                             QStringLiteral("startup-%1s.png").arg(t));
        // A coarse check that something is painted near the middle of the frame; the saved images,
        // such as startup-2s.png, are there for the eye.
        EXPECT_NE(frame.pixelColor(293, 330), QColor(0xF5, 0xF7, 0xFA)) << t;
    }
}
