// The success animation: the layers it builds, its timeline read back from the layers at the
// transition's speed, its texts, a second run, an appearance switch, the Show details button's
// look, and pictures of its key frames.
#include "platform/animation/LayerTransform.h"
#include "screens/main-window-animations/SuccessRemoveResultsAnimationView.h"

#include "screens/main-window-animations/tests/AnimationsTestSupport.h"
#include "toolkit/ui-kit/style/ColorCatalog.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/cocoa/CustomButtonStyle.h"
#include "toolkit/cocoa/LayerHostView.h"
#include "toolkit/cocoa/StyledText.h"
#include "platform/animation/Layer.h"

#include <QtCore/QtMath>
#include <QtGui/QPainter>
#include <QtGui/QPalette>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace purgo {
namespace {

using platform::LayerTransform;

// Seconds of real time before the timeline starts. The speed does not shorten it: an animation
// listed at t begins at kDelay + t / kSpeed, so the one at 0.761956 begins 0.00355 + 0.15239 =
// 0.1559 s after the start.
constexpr double kDelay = 0.003550433333333336;
constexpr double kSpeed = 5.0;

// Gives each test a fresh view of a fixed size, on which the expected positions depend. Time comes
// from the base fixture's media clock: the tests ask the layers for their values at chosen moments
// instead of waiting for them.
class SuccessViewTest : public test::AnimationsFixture
{
protected:
    void SetUp() override
    {
        AnimationsFixture::SetUp();
        view.resize(560, 480);
    }
    void TearDown() override
    {
        // The palette belongs to the whole application, so the dark one set by the appearance test
        // would otherwise stay for the tests that run after it.
        QApplication::setPalette(QPalette());
        AnimationsFixture::TearDown();
    }

    // Call it only after showResults, as the layer is used without a check. A value that is
    // missing reads as an empty string.
    QString stringOf(const QString &layer) const
    {
        return view.layerNamed(layer)->value(QStringLiteral("string")).toString();
    }

    // Constructed with the fixture, so before SetUp runs, and destroyed after TearDown.
    SuccessRemoveResultsAnimationView view;
};

TEST_F(SuccessViewTest, TimelineReadBackFromTheLayers)
{
    // Taken before the run, because the begin times below are measured from it.
    const double start = media->now();
    view.showResults(QStringLiteral("<b>1.2 MB</b>"), QStringLiteral("You just successfully removed 3 files:"), kDelay,
                     kSpeed);
    // An invalid variant, used in the rows that give no starting number.
    const QVariant current;
    const QVariant scale14 = QVariant::fromValue(LayerTransform::scale(1.4, 1.4, 1));
    const QVariant identity = QVariant::fromValue(LayerTransform());
    struct Row
    {
        const char *layer;
        test::TimelineRow animation;
    };
    // Each row gives key, key path, from, to, begin and duration, the last two in seconds at speed
    // 1. The circle's growth ends where its shrinking begins: 0.829456 + 0.42087 = 1.250326. The
    // left stroke grows from 1.253 to 1.553, so the right one, starting at 1.362624, overlaps it.
    const Row rows[] = {
        {"shadow dissapearing", {"boundsSizeWidthAnimation1", "bounds.size.width", current, 800.0, 0.829456, 1.851039}},
        {"shadow dissapearing", {"boundsSizeHeightAnimation1", "bounds.size.height", current, 800.0, 0.829456, 1.851039}},
        {"shadow dissapearing", {"opacityAnimation15", "opacity", current, 0.0, 0.829456, 0.999774}},
        {"circle bg", {"opacityAnimation16", "opacity", current, 1.0, 0.761956, 0.4}},
        {"circle bg", {"boundsSizeWidthAnimation2", "bounds.size.width", current, 225.0, 0.829456, 0.42087}},
        {"circle bg", {"boundsSizeHeightAnimation2", "bounds.size.height", current, 225.0, 0.829456, 0.42087}},
        {"circle bg", {"boundsSizeWidthAnimation3", "bounds.size.width", 225.0, 195.0, 1.250326, 0.389268}},
        {"circle bg", {"boundsSizeHeightAnimation3", "bounds.size.height", 225.0, 195.0, 1.250326, 0.389268}},
        {"right side check", {"boundsSizeHeightAnimation4", "bounds.size.height", 0.0, 62.0, 1.362624, 0.6}},
        {"right side check", {"opacityAnimation17", "opacity", current, 2.0, 1.362624, 0.6}},
        {"left side check", {"boundsSizeHeightAnimation5", "bounds.size.height", 0.0, 31.0, 1.253, 0.3}},
        {"left side check", {"opacityAnimation18", "opacity", current, 1.0, 1.253, 0.3}},
        {"congratulations", {"positionYAnimation4", "position.y", 267.0, 287.0, 1.669943, 0.4}},
        {"congratulations", {"opacityAnimation19", "opacity", current, 1.0, 1.669943, 0.4}},
        {"youJustSuccesfullyRemovedLayer", {"positionYAnimation5", "position.y", 319.0, 329.0, 2.0, 0.4}},
        {"youJustSuccesfullyRemovedLayer", {"opacityAnimation20", "opacity", current, 1.0, 2.0, 0.4}},
        {"removed size", {"transformScaleAnimation", "transform", scale14, identity, 2.264053, 0.4}},
        {"removed size", {"positionYAnimation6", "position.y", 342.0, 372.0, 2.264053, 0.4}},
        {"removed size", {"opacityAnimation21", "opacity", current, 1.0, 2.264053, 0.4}},
    };
    // Counts the rows that matched, to be compared with the number of animations attached.
    int read = 0;
    for (const Row &row : rows) {
        const platform::LayerPtr layer = view.layerNamed(QString::fromLatin1(row.layer));
        // Ends the test here, since the next step dereferences the layer.
        ASSERT_NE(layer, nullptr) << row.layer;
        read += test::expectTimelineRow(*layer, row.animation, start, kDelay, kSpeed) ? 1 : 0;
    }
    // Each layer holds exactly the animations of the table.
    int attached = 0;
    for (const platform::LayerPtr &layer : view.layer()->sublayers())
        attached += int(layer->animationKeys().size());
    // The table has 19 rows. One animation more on a sublayer, or one row that does not match,
    // makes the two numbers differ.
    EXPECT_EQ(attached, read);

    // The moments the design names, at speed 5.
    const auto beginOf = [&](const char *layer, const char *key) {
        // Seconds from the start of the run to the animation's begin, with the delay included.
        return view.layerNamed(QString::fromLatin1(layer))->animationForKey(QString::fromLatin1(key))->beginTime() - start;
    };
    EXPECT_NEAR(beginOf("circle bg", "opacityAnimation16"), 0.156, 0.001);
    EXPECT_NEAR(beginOf("shadow dissapearing", "boundsSizeWidthAnimation1"), 0.169, 0.001);
    EXPECT_NEAR(beginOf("left side check", "boundsSizeHeightAnimation5"), 0.254, 0.001);
    EXPECT_NEAR(beginOf("right side check", "boundsSizeHeightAnimation4"), 0.276, 0.001);
    EXPECT_NEAR(beginOf("congratulations", "opacityAnimation19"), 0.338, 0.001);
    EXPECT_NEAR(beginOf("youJustSuccesfullyRemovedLayer", "opacityAnimation20"), 0.404, 0.001);
    // The last to begin: 0.00355 + 2.264053 / 5 = 0.4564.
    EXPECT_NEAR(beginOf("removed size", "opacityAnimation21"), 0.456, 0.001);
    const platform::LayerPtr halo = view.layerNamed(QStringLiteral("shadow dissapearing"));
    // The halo's fade ends at 0.00355 + (0.829456 + 0.999774) / 5 = 0.3694, so it is complete at
    // 0.370 and still under way at 0.300.
    EXPECT_NEAR(halo->presentedValue(QStringLiteral("opacity"), start + 0.370).toDouble(), 0.0, 1e-6);
    EXPECT_GT(halo->presentedValue(QStringLiteral("opacity"), start + 0.300).toDouble(), 0.0);
    // The halo goes on growing after it has faded out, until 0.00355 + (0.829456 + 1.851039) / 5 =
    // 0.5396. The two readings, at 0.535 and 0.541, lie on either side of that moment.
    EXPECT_LT(halo->presentedValue(QStringLiteral("bounds.size.width"), start + 0.535).toDouble(), 800.0);
    EXPECT_DOUBLE_EQ(halo->presentedValue(QStringLiteral("bounds.size.width"), start + 0.541).toDouble(), 800.0);

    // Final values stay: the check mark is drawn and the size stands at its place, unscaled.
    const double end = start + 0.6;
    // At 0.6 s even the longest animation, the halo's growth, is over. A layer that fell back to
    // its own value would be caught here, as the stroke's own height is 0.
    EXPECT_DOUBLE_EQ(view.layerNamed(QStringLiteral("right side check"))
                         ->presentedValue(QStringLiteral("bounds.size.height"), end).toDouble(), 62.0);
    EXPECT_DOUBLE_EQ(view.layerNamed(QStringLiteral("circle bg"))
                         ->presentedValue(QStringLiteral("bounds.size.width"), end).toDouble(), 195.0);
    const platform::LayerPtr size = view.layerNamed(QStringLiteral("removed size"));
    EXPECT_EQ(size->presentedValue(QStringLiteral("transform"), end).value<LayerTransform>(), LayerTransform());
    EXPECT_DOUBLE_EQ(size->presentedValue(QStringLiteral("position.y"), end).toDouble(), 372.0);
}

TEST_F(SuccessViewTest, LayersAreSetUpInDrawingOrder)
{
    view.showResults(QStringLiteral("<b>1.2 MB</b>"), QStringLiteral("Title"), kDelay, kSpeed);
    // The width given to the view in SetUp; the centred layers stand at half of it, 280.
    const double w = 560;
    struct Row
    {
        const char *name;
        QRectF bounds;
        QPointF position;
        QPointF anchor;
        double opacity;
    };
    // The state before any animation acts. With anchor (0, 0) the position is the layer's corner,
    // with (0.5, 0.5) its centre. The size's anchor (0.5, 0) keeps its top edge and its middle in
    // place while it is scaled. The halo alone starts with some opacity, but its bounds are empty.
    const Row rows[] = {
        {"shadow dissapearing", {0, 0, 0, 0}, {w / 2, 162}, {0.5, 0.5}, 0.46},
        {"circle bg", {0, 0, 15, 15}, {w / 2, 172}, {0.5, 0.5}, 0},
        {"right side check", {0, -191, 11, 0}, {w / 2 - 11, 193}, {0, 0}, 0},
        {"left side check", {0, -191, 11, 0}, {w / 2 - 33.75, 170.5}, {0, 0}, 0},
        {"congratulations", {0, 0, w, 44}, {1, 287}, {0, 0}, 0},
        {"youJustSuccesfullyRemovedLayer", {0, 0, w, 36}, {0, 329}, {0, 0}, 0},
        {"removed size", {0, 0, w, 60}, {w / 2, 372}, {0.5, 0}, 0},
    };
    const QList<platform::LayerPtr> &layers = view.layer()->sublayers();
    // Must stop the test on a mismatch, because the loop uses the layer index for the table too
    // and would read past its end.
    ASSERT_EQ(layers.size(), qsizetype(std::size(rows)));
    for (qsizetype i = 0; i < layers.size(); ++i) {
        const Row &row = rows[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(layers[i]->name(), QString::fromLatin1(row.name));
        EXPECT_EQ(layers[i]->bounds(), row.bounds);
        EXPECT_EQ(layers[i]->position(), row.position);
        EXPECT_EQ(layers[i]->anchorPoint(), row.anchor);
        EXPECT_DOUBLE_EQ(layers[i]->opacity(), row.opacity);
    }
    // The strokes turn −135° and −45°; the size starts enlarged.
    EXPECT_NEAR(layers[2]->transform().rotationZ, qDegreesToRadians(-135.0), 1e-9);
    // The turn is about the anchor, the stroke's own starting corner. At −45° the 31 points of the
    // left stroke lead about 21.9 right and 21.9 down, from (246.25, 170.5) to about (268.2,
    // 192.4), next to (269, 193), where the right stroke starts.
    EXPECT_NEAR(layers[3]->transform().rotationZ, qDegreesToRadians(-45.0), 1e-9);
    // This is the layer's own scale; its animation starts from 1.4, not from this value.
    EXPECT_EQ(layers[6]->transform(), LayerTransform::scale(1.2, 1.2, 1));
    // The halo needs its picture from the beginning, although its bounds are still empty.
    EXPECT_FALSE(layers[0]->value(QStringLiteral("contents")).value<QImage>().isNull());
    EXPECT_FALSE(layers[1]->value(QStringLiteral("contents")).value<QImage>().isNull());
}

TEST_F(SuccessViewTest, TextsAreConvertedFromTheirTagsAndAnEmptySizeStillAnimates)
{
    // The escaped brackets must come out as text. If entities were decoded before the tags are
    // taken out, "<Pro>" would be lost as a tag.
    view.showResults(QStringLiteral("<b>1.2 MB</b>"), QStringLiteral("“Notes &amp; &lt;Pro&gt;” is now up to date."),
                     kDelay, kSpeed);
    EXPECT_EQ(stringOf(QStringLiteral("congratulations")), QStringLiteral("Congratulations!"));
    EXPECT_EQ(stringOf(QStringLiteral("youJustSuccesfullyRemovedLayer")),
              QStringLiteral("“Notes & <Pro>” is now up to date."));
    EXPECT_EQ(stringOf(QStringLiteral("removed size")), QStringLiteral("1.2 MB"));

    view.showResults(QString(), QStringLiteral("2 apps are now up to date."), kDelay, kSpeed);
    // QString compares null and empty as equal, so either passes.
    EXPECT_EQ(stringOf(QStringLiteral("removed size")), QString());
    // The layer and its fade exist even with nothing to write in them, so the timeline is the same
    // for runs without a size.
    EXPECT_NE(view.layerNamed(QStringLiteral("removed size"))->animationForKey(QStringLiteral("opacityAnimation21")),
              nullptr);
}

TEST_F(SuccessViewTest, SecondRunReplacesEverything)
{
    view.showResults(QStringLiteral("1 KB"), QStringLiteral("First"), kDelay, kSpeed);
    const platform::LayerPtr first = view.layer();
    // One operation for each of the seven layers; after the second run the count must be 7 again,
    // not 14.
    EXPECT_EQ(view.appearanceOperationCount(), 7);
    // Moves the clock so that an animation left over from the first run would show an old begin
    // time.
    media->advance(1.0);
    // Another delay and speed, so that values kept from the first run cannot pass for new ones.
    view.showResults(QStringLiteral("2 KB"), QStringLiteral("Second"), 0.5, 1.0);
    EXPECT_NE(view.layer(), first);
    EXPECT_EQ(view.layer()->sublayers().size(), 7);
    EXPECT_EQ(view.appearanceOperationCount(), 7);
    EXPECT_DOUBLE_EQ(view.showResultsDelay(), 0.5);
    // At speed 1 the table's time counts in full: 0.5 + 0.761956 = 1.261956 s from now. The
    // tolerance of 1e-9 requires that the media clock stood still since the call.
    EXPECT_NEAR(view.layerNamed(QStringLiteral("circle bg"))->animationForKey(QStringLiteral("opacityAnimation16"))->beginTime(),
                media->now() + 0.5 + 0.761956, 1e-9);
}

TEST_F(SuccessViewTest, AppearanceSwitchRecolorsTextsWithoutRestartingAnimations)
{
    // Light and dark differ, so the colour found on the layer tells which appearance it was taken
    // for.
    const DynamicColor text3(QColor(0x33, 0x33, 0x33), QColor(0xEE, 0xEE, 0xEE));
    auto catalog = std::make_shared<ColorCatalog>();
    catalog->insert(assetName(FigmaColor::text_3), text3);
    // Installed before the run, because the texts get their colour while the layers are set up.
    ColorCatalog::setShared(catalog);
    view.showResults(QStringLiteral("<b>1.2 MB</b>"), QStringLiteral("Title"), kDelay, kSpeed);
    const platform::LayerPtr congratulations = view.layerNamed(QStringLiteral("congratulations"));
    // Kept to compare identity: a restart would put another animation object under the same key.
    const platform::AnimationPtr fade = congratulations->animationForKey(QStringLiteral("opacityAnimation19"));
    EXPECT_EQ(congratulations->value(QStringLiteral("foregroundColor")).value<QColor>(), text3.light());

    QPalette dark;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, Qt::white);
    QApplication::setPalette(dark);
    test::processEvents(); // the palette change lays the view out again
    // The shared catalog outlives the test, so it is taken out again. The checks below compare
    // with the local colour and do not need it.
    ColorCatalog::setShared(nullptr);
    EXPECT_EQ(congratulations->value(QStringLiteral("foregroundColor")).value<QColor>(), text3.dark());
    EXPECT_EQ(congratulations->animationForKey(QStringLiteral("opacityAnimation19")), fade);
}

TEST_F(SuccessViewTest, ShowDetailsButtonLook)
{
    ShowDetailsButton button;
    EXPECT_EQ(button.useCursor(), Qt::PointingHandCursor);
    CustomButtonStyle style;
    // Applied to a default style, so what is read below was set by the modifier or is the default.
    button.styleModifier()->apply(style);
    EXPECT_EQ(style.textColor, color(FigmaColor::button_text_2));
    EXPECT_DOUBLE_EQ(style.headIndent, 15);
    EXPECT_DOUBLE_EQ(style.tailIndent, 15);
    // An empty optional must not be dereferenced below.
    ASSERT_TRUE(style.font.has_value());
    EXPECT_TRUE(style.font->bold());
}

TEST_F(SuccessViewTest, KeyFramePictures)
{
    const double start = media->now();
    view.showResults(QStringLiteral("<b>1.2 MB</b>"), QStringLiteral("You just successfully removed 3 files:"), kDelay,
                     kSpeed);
    // Nothing shows yet at 160 ms; from 260 ms on the results do.
    const struct
    {
        int ms;
        bool shows;
    } frames[] = {{160, false}, {260, true}, {300, true}, {360, true}, {420, true}, {600, true}};
    // At 160 ms the circle is only some 4 ms into its 80 ms fade and still tiny, which must not
    // count as showing. By 260 ms the left stroke has begun, at 254 ms.
    for (const auto &row : frames) {
        SCOPED_TRACE(row.ms);
        QImage frame(view.size(), QImage::Format_ARGB32_Premultiplied);
        frame.fill(Qt::white);
        QPainter painter(&frame);
        // Renders the layers for a given moment without moving the clock. Dividing by 1000.0 keeps
        // the fraction; whole-number division would give 0 for all frames.
        painter.drawImage(0, 0, view.layerHost()->renderAt(start + row.ms / 1000.0));
        painter.end();
        if (row.shows)
            savePicture(frame, QStringLiteral("success-view-%1ms").arg(row.ms));
        else
            EXPECT_FALSE(showsSomething(frame)) << "the results show before their time";
    }
}

} // namespace
} // namespace purgo
