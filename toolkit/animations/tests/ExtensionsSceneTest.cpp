/*
 * Builds the extensions scene and compares its layers, timeline, rebuilds and release with fixed
 * numbers. setupScene() creates ten layers under the view's root and three groups of appliers that
 * animate them. The tests then carry the clock forward with playTo() and read an animated value
 * with shown() at the same moment. Speed and palette are set before setupScene() so that the build
 * takes them in. The last tests save frames in both appearances and follow a shown view until its
 * host stops ticking.
 */
#include "platform/animation/LayerTransform.h"
#include "toolkit/animations/ExtensionsView.h"

#include "toolkit/animations/AnimationsBundle.h"
#include "toolkit/animations/CommonTextContainerView.h"
#include "toolkit/animations/tests/SceneTestSupport.h"
#include "platform/animation/Layer.h"
#include "toolkit/cocoa/LayerHostView.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QFontMetricsF>
#include <QtTest/QTest>
#include <QtWidgets/QWidget>

#include <iterator>
#include <vector>

using namespace purgo;
using namespace purgo::animations;
using purgo::test::shown;

namespace {

class ExtensionsSceneTest : public purgo::test::SceneClockTest
{
protected:
    void TearDown() override
    {
        // One test points the bundle at a temporary directory. That choice is not tied to the test
        // object, so it is undone here, or later tests would look for pictures in a directory that
        // has been deleted.
        PurgoAnimationsBundle::setResourceBundleForTesting(std::nullopt);
        SceneClockTest::TearDown();
    }
};

// A view whose recommendation says something else.
class OtherText final : public ExtensionsView
{
public:
    // The text is in place before the test calls setupScene(), which is when the label is built. A
    // call made from the base constructor would not reach this override yet.
    explicit OtherText(QString text) : m_text(std::move(text)) {}
    QString bottomLabelText() const override { return m_text; }

private:
    QString m_text;
};

// Lives at file level because a Qt message handler is a plain function pointer and cannot carry
// captured state.
QStringList capturedMessages;

void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedMessages << message;
}

} // namespace

TEST_F(ExtensionsSceneTest, ANewViewHasItsTextsAndNothingElse)
{
    ExtensionsView view;
    ASSERT_NE(view.textContainer(), nullptr);
    EXPECT_EQ(view.textContainer()->titleText(), QStringLiteral("Extensions"));
    EXPECT_EQ(view.textContainer()->subtitleText(),
              QStringLiteral("Programs that add functionality or customize experience\nwith browsers, apps, and system processes"));
    // The constructor makes the texts alone. Layers, appliers and the arrow exist once
    // setupScene() has run.
    EXPECT_TRUE(view.layer()->sublayers().isEmpty());
    EXPECT_EQ(view.appliers().count(), 0u);
    EXPECT_EQ(view.arrowManager(), nullptr);
    EXPECT_EQ(view.sizeHint(), QSize(588, 592));
    EXPECT_EQ(view.config(), PaletteAnimationConfig::defaults());

    // A written config, and a changed copy of it, reach the text container.
    PaletteAnimationConfig config = view.config();
    config.foregroundColor = QColor(Qt::red);
    view.setConfig(config);
    EXPECT_EQ(view.textContainer()->config(), config);
    // config() is copied here, so changing the copy has no effect on the view until setConfig()
    // hands it back.
    PaletteAnimationConfig changed = view.config();
    changed.foregroundColor1 = QColor(Qt::green);
    view.setConfig(changed);
    EXPECT_EQ(view.textContainer()->config().foregroundColor1, DynamicColor(QColor(Qt::green)));
}

TEST_F(ExtensionsSceneTest, TenLayersTwoGroupsAndTheirAppliers)
{
    ExtensionsView view;
    view.setupScene(0);
    // The width depends on the font at hand, so the label's bounds and the arrow's place are
    // worked out from it instead of being fixed numbers.
    const double w = view.bottomLabelTextWidth();
    // The values before any animation applies, in the order of the root's sublayers. The arrow
    // starts at 259 - w / 2 and is 41 wide, so it ends at 300 - w / 2, exactly where the label
    // centred on x 300 begins.
    const struct
    {
        QString name;
        QRectF bounds;
        QPointF position;
        QPointF anchor;
        double opacity;
        platform::LayerTransform transform;
    } rows[] = {
        {"illust bg", {0, 0, 200, 200}, {288, 420}, {0.5, 1}, 0, {}},
        {"select startup", {0, 0, w, 20}, {300, 556}, {0.5, 0.5}, 0, {}},
        {"arrow", {0, 0, 41, 24}, {259 - w / 2, 536}, {0, 0}, 0, {}},
        {"details", {0, 0, 246.5, 198}, {293.715, 314.96}, {0.51, 0.52}, 1, platform::LayerTransform::scale(0, 0, 1)},
        {"browser bg@2x", {0, 0, 132, 96}, {228, 268}, {0, 0}, 0, platform::LayerTransform::scale(1, 0.1, 1)},
        {"lines", {0, 0, 94, 194}, {223, 293}, {0, 0}, 0, {}},
        {"header@2x", {0, 0, 132, 14}, {228, 268}, {0, 0}, 0, platform::LayerTransform::scale(0.3, 1, 1)},
        {"browser header@2x", {0, 0, 16, 4}, {234, 273}, {0, 0}, 0, {}},
        {"puzzle bg@2x", {0, 0, 111, 111}, {345, 358}, {0.5, 0.5}, 0, platform::LayerTransform::scale(0.2, 0.2, 1)},
        {"puzzle@2x", {0, 0, 44, 44.5}, {347, 357.375}, {0.5, 0.75}, 0, platform::LayerTransform::scale(0.4, 0.4, 1)},
    };
    const auto &layers = view.layer()->sublayers();
    ASSERT_EQ(layers.size(), 10);
    for (int i = 0; i < 10; ++i) {
        const auto &row = rows[i];
        SCOPED_TRACE(row.name.toStdString());
        EXPECT_EQ(layers[i]->name(), row.name);
        EXPECT_EQ(layers[i]->bounds(), row.bounds);
        EXPECT_EQ(layers[i]->position(), row.position);
        EXPECT_EQ(layers[i]->anchorPoint(), row.anchor);
        // For the arrow, the resting opacity and transform are not compared; its starting look is
        // covered by the product below.
        if (row.name != QLatin1String("arrow")) {
            EXPECT_EQ(layers[i]->opacity(), row.opacity);
            EXPECT_EQ(layers[i]->transform(), row.transform);
        }
        // A product of zero means nothing shows at the start, whichever way a layer is hidden.
        // "details" has opacity 1 but scale 0, while "header@2x" has scale 0.3 but opacity 0.
        EXPECT_EQ(shown(layers[i], QStringLiteral("opacity"), Start) * shown(layers[i], QStringLiteral("transform.scale.x"), Start), 0);
    }

    const auto &groups = view.appliers();
    ASSERT_EQ(groups.titlesInstantAnimationAppliers.size(), 1u);
    // The 36 are "details" (index 0), its 13 pieces (1 to 13), the browser background (14), the
    // line container (15), its 16 lines (16 to 31) and the last four layers (32 to 35). The
    // indices below rely on this order.
    ASSERT_EQ(groups.middleAppliersWithRepetition.size(), 36u);
    ASSERT_EQ(groups.bottomAppliersWithRepetition.size(), 1u);
    // An applier without repetition gives 0, so comparing the interval also checks that the
    // applier is of the repeating kind.
    const auto interval = [](const std::shared_ptr<InstantAnimationApplier> &a) {
        const auto r = std::dynamic_pointer_cast<InstantAnimationApplierWithRepetition>(a);
        return r ? r->repeatingAnimationsManager()->repeatingInterval() : 0.0;
    };
    EXPECT_DOUBLE_EQ(interval(groups.titlesInstantAnimationAppliers[0]), 2.699786);
    EXPECT_EQ(groups.titlesInstantAnimationAppliers[0]->animations().size(), 7);
    const auto &middle = groups.middleAppliersWithRepetition;
    EXPECT_EQ(middle[0]->layer(), layers[3]); // "details", then its thirteen pieces
    EXPECT_DOUBLE_EQ(interval(middle[0]), 4);
    EXPECT_EQ(middle[0]->animations().size(), 2);
    const auto details = layers[3];
    const auto lines = layers[5];
    ASSERT_EQ(details->sublayers().size(), 13);
    ASSERT_EQ(lines->sublayers().size(), 16);
    int drift = 0;
    for (int r = 0; r < 13; ++r) {
        EXPECT_EQ(middle[1 + r]->layer(), details->sublayers()[r]);
        EXPECT_DOUBLE_EQ(interval(middle[1 + r]), 4);
        // The pieces have no animations of their own. Their movement sits in the repeating manager
        // as base animations, which are counted here instead and must come to 54 + 16 = 70.
        EXPECT_TRUE(middle[1 + r]->animations().isEmpty());
        drift += int(std::dynamic_pointer_cast<InstantAnimationApplierWithRepetition>(middle[1 + r])
                         ->repeatingAnimationsManager()->baseAnimations().size());
        EXPECT_EQ(details->sublayers()[r]->opacity(), 1);
    }
    EXPECT_EQ(drift, 9 * 6 + 4 * 4);
    EXPECT_EQ(details->sublayers()[8]->anchorPoint(), QPointF(0.5, 0));
    EXPECT_EQ(middle[14]->layer(), layers[4]); // "browser bg@2x"
    EXPECT_EQ(middle[15]->layer(), lines);
    int barAnimations = 0;
    for (int n = 0; n < 16; ++n) {
        EXPECT_EQ(middle[16 + n]->layer(), lines->sublayers()[n]);
        // The first five lines are opaque from the start, yet they do not show, because their
        // container begins at opacity 0.
        EXPECT_EQ(lines->sublayers()[n]->opacity(), n < 5 ? 1 : 0);
        barAnimations += int(middle[16 + n]->animations().size());
    }
    EXPECT_EQ(barAnimations, 38);
    EXPECT_EQ(lines->sublayers()[15]->position(), QPointF(0, 190));
    EXPECT_EQ(lines->sublayers()[2]->bounds(), QRectF(0, 0, 94, 4));
    EXPECT_EQ(middle[32]->layer(), layers[6]);
    EXPECT_EQ(middle[35]->layer(), layers[9]);
    EXPECT_EQ(groups.bottomAppliersWithRepetition[0]->layer(), layers[1]);
}

TEST_F(ExtensionsSceneTest, TimelinePointsAtSpeedOne)
{
    ExtensionsView view;
    view.setupScene(0);
    const auto root = view.layer();
    const auto bg = test::childNamed(root, ExtensionsView::IllustBg);
    const auto text = test::childNamed(root, ExtensionsView::SelectStartup);
    const auto details = test::childNamed(root, ExtensionsView::Details);
    const auto lines = test::childNamed(root, ExtensionsView::Lines);
    const auto header = test::childNamed(root, ExtensionsView::Header);
    const auto browserHeader = test::childNamed(root, ExtensionsView::BrowserHeader);
    // Pieces and lines are numbered from 1 here and in the rows, while sublayers() counts from 0.
    const auto piece = [&](int r) { return details->sublayers()[r - 1]; };
    const auto bar = [&](int n) { return lines->sublayers()[n - 1]; };
    const auto at = [](double t) { return Start + t; };
    // Rows are grouped by layer, not sorted by time, and each value is read at its row's own time.
    // End points use the tight default tolerance. Rows caught in mid-movement accept a small
    // range: 0.01 with a tolerance of 0.01 passes for an opacity from 0 to 0.02, so the fade has
    // barely begun.
    const struct
    {
        const char *what;
        platform::LayerPtr layer;
        const char *keyPath;
        double t;
        double value;
        double tolerance = 1e-9;
    } rows[] = {
        {"background invisible", bg, "opacity", 0.2795, 0},
        {"background full size", bg, "bounds.size.width", 0.879577, 200},
        {"background opaque", bg, "opacity", 1.088177, 1},
        {"background at rest x", bg, "position.x", 6.161144, 293},
        {"background at rest y", bg, "position.y", 6.161144, 421},
        {"text risen", text, "position.y", 2.313602, 550},
        {"text opaque", text, "opacity", 2.379126, 1},
        {"dots not yet", browserHeader, "opacity", 0.0955, 0},
        {"dots fading in", browserHeader, "opacity", 0.12, 0.01, 0.01},
        {"header narrow", header, "transform.scale.x", 0.0955, 0.3},
        {"header widening", header, "transform.scale.x", 0.1, 0.3, 0.01},
        {"header still invisible", header, "opacity", 0.106, 0},
        {"header fading", header, "opacity", 0.12, 0.005, 0.005},
        {"panel overshoot", details, "transform.scale.xy", 1.078577, 1.1},
        {"panel settled", details, "transform.scale.xy", 1.378577, 1},
        {"piece 1 at rest", piece(1), "position.x", 1.399577, 0},
        {"piece 1 out", piece(1), "position.y", 3.399577, 69},
        {"piece 1 back", piece(1), "position.x", 5.399577, 0},
        {"piece 5 turned", piece(5), "transform.rotation.z", 3.399577, 1},
        {"piece 12 back early", piece(12), "position.x", 5.357955, 233},
        {"piece 12 resting", piece(12), "position.y", 5.39, 33},
        {"piece 13 resting", piece(13), "position.x", 5.39, 221},
        {"line 6 hidden", bar(6), "opacity", 1.69, 0},
        {"line 6 shown", bar(6), "opacity", 1.892115, 1},
        {"line 6 still shown", bar(6), "opacity", 3.151, 1},
        {"line 6 gone", bar(6), "opacity", 3.351, 0},
        {"container slid", lines, "position.x", 1.178577, 243},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        playTo(root, at(row.t));
        EXPECT_NEAR(shown(row.layer, QLatin1String(row.keyPath), at(row.t)), row.value, row.tolerance);
    }
    // Rows 1 to 11 leave again at once; rows 12 and 13 rest until 5.399577.
    playTo(root, at(5.5));
    // Piece 1 leaves at 1.399577, is out at 3.399577 and back at 5.399577, one interval of 4 s
    // later. At 5.5 the second round is 0.100423 s old, so neither piece may still be at its
    // resting place.
    EXPECT_NE(shown(piece(1), QStringLiteral("position.x"), at(5.5)), 0);
    EXPECT_NE(shown(piece(12), QStringLiteral("position.x"), at(5.5)), 233);

    // "detail_9@2x" turns about the middle of its top edge.
    EXPECT_EQ(piece(9)->anchorPoint(), QPointF(0.5, 0));

    // From 5.21 the column ends where it began: lines 12 to 16 in the places of lines 1 to 5.
    playTo(root, at(5.21));
    const double ends[5] = {0, 16, 28, 40, 52};
    for (int n = 12; n <= 16; ++n) {
        EXPECT_NEAR(shown(bar(n), QStringLiteral("position.y"), at(5.21)), ends[n - 12], 1e-9) << n;
        EXPECT_EQ(shown(bar(n), QStringLiteral("opacity"), at(5.21)), 1) << n;
    }
    for (int n = 1; n <= 11; ++n)
        EXPECT_EQ(shown(bar(n), QStringLiteral("opacity"), at(5.21)), 0) << n;
    EXPECT_EQ(shown(bar(16), QStringLiteral("position.y"), at(5.21)) - 190, -138);
}

TEST_F(ExtensionsSceneTest, SpeedTwoDoublesEveryTime)
{
    ExtensionsView view;
    // The factor has to be known before the build, since the begin times and durations are
    // computed from it there.
    view.setSpeedK(2);
    view.setupScene(0);
    const auto details = test::childNamed(view.layer(), ExtensionsView::Details);
    const auto piece = details->sublayers()[0];
    // 5.5 s at speed one falls in the second round of the drift, so the clock must reach 11 s here
    // for that round's animation to have been added.
    playTo(view.layer(), Start + 2 * 5.5);
    const auto second = piece->animationForKey(QStringLiteral("0-1"));
    ASSERT_TRUE(second);
    // The pause between rounds is stretched along with the first start: 2 * (1.399577 + 4) gives
    // 10.799154 s. The duration of 4 is twice the 2 s that the way out takes at speed one.
    EXPECT_NEAR(second->beginTime(), Start + 2 * (1.399577 + 4), 1e-9);
    EXPECT_NEAR(second->duration(), 4, 1e-12);
    EXPECT_NEAR(shown(test::childNamed(view.layer(), ExtensionsView::IllustBg), QStringLiteral("opacity"), Start + 2 * 1.088177),
                1, 1e-9);
    view.setLayer();
}

TEST_F(ExtensionsSceneTest, ALaterShowingStartsAtTheEndWithTheDriftInPhase)
{
    const double k = 5.0 / 7.0;
    ExtensionsView later;
    later.setSpeedK(k);
    // The offset is in clock seconds and is not multiplied by k. The last rest of the main scene,
    // 6.161144 s at speed one, comes at 6.161144 * 5 / 7 = 4.400817 s, so an offset of 6 lies
    // beyond it.
    later.setupScene(6);
    ExtensionsView first;
    first.setSpeedK(k);
    first.setupScene(0);

    // Every main-scene animation has ended by 4.400817 s: all shows its end at once.
    const auto root = later.layer();
    EXPECT_EQ(test::childNamed(root, ExtensionsView::IllustBg)->presentedValue(QStringLiteral("position"), Start).toPointF(),
              QPointF(293, 421));
    EXPECT_EQ(shown(test::childNamed(root, ExtensionsView::SelectStartup), QStringLiteral("position.y"), Start), 550);
    // "details" is missing from this list because it appears by its scale, which is checked after
    // the loop.
    for (const QString &name : {ExtensionsView::IllustBg, ExtensionsView::SelectStartup, ExtensionsView::BrowserBg,
                                ExtensionsView::Lines, ExtensionsView::Header, ExtensionsView::BrowserHeader,
                                ExtensionsView::PuzzleBg, ExtensionsView::Puzzle}) {
        EXPECT_EQ(shown(test::childNamed(root, name), QStringLiteral("opacity"), Start), 1) << name.toStdString();
        EXPECT_EQ(shown(test::childNamed(root, name), QStringLiteral("transform.scale.x"), Start), 1) << name.toStdString();
    }
    EXPECT_EQ(shown(test::childNamed(root, ExtensionsView::Details), QStringLiteral("transform.scale.xy"), Start), 1);

    // The drift of the later showing is the first one's, six seconds ahead.
    const auto laterPiece = test::childNamed(root, ExtensionsView::Details)->sublayers()[4];
    const auto firstPiece = test::childNamed(first.layer(), ExtensionsView::Details)->sublayers()[4];
    // At this speed a round of the drift takes 4 * 5 / 7, about 2.857 s. The samples span 3.4 s,
    // so they also cover the change from one round to the next.
    const double times[] = {0.3, 1.1, 2.0, 3.7};
    // The later scene is read at t and the first at 6 + t. Both run on the same clock, so the
    // early readings are kept until the clock has moved on by six seconds.
    std::vector<double> laterX;
    for (double t : times) {
        // Both roots are played together, so the first scene's repetitions are also carried
        // through these moments before it is read.
        playTo({root, first.layer()}, Start + t);
        laterX.push_back(shown(laterPiece, QStringLiteral("position.x"), Start + t));
    }
    for (size_t i = 0; i < std::size(times); ++i) {
        // The first scene now has as much time behind it as the later one claimed through its
        // offset, so the two x values must agree.
        playTo({root, first.layer()}, Start + 6 + times[i]);
        EXPECT_NEAR(laterX[i], shown(firstPiece, QStringLiteral("position.x"), Start + 6 + times[i]), 1e-9)
            << times[i];
    }
    later.setLayer();
    first.setLayer();
}

TEST_F(ExtensionsSceneTest, TheRecommendationAndItsArrowForAnyWidth)
{
    // An empty text is the narrow limit: with w = 0 the label shrinks to the point x 300, and the
    // arrow spans 259 to 300.
    for (const QString &text : {QString(), QStringLiteral("Select extensions to manage them"),
                                QStringLiteral("A much longer recommendation than the usual one, in another language")}) {
        SCOPED_TRACE(text.toStdString());
        OtherText view(text);
        view.setupScene(0);
        // Measured from the view's font and not taken from bottomLabelTextWidth(), so the expected
        // width does not rest on the view's own calculation.
        const double w = QFontMetricsF(view.textFont()).horizontalAdvance(text);
        const auto label = test::childNamed(view.layer(), ExtensionsView::SelectStartup);
        const auto arrow = test::childNamed(view.layer(), QStringLiteral("arrow"));
        // The text layer spans y 546 to 566, the arrow y 536 to 560.
        const QRectF textFrame(label->position() - QPointF(w / 2, 10), label->bounds().size());
        EXPECT_NEAR(textFrame.top(), 546, 1e-9);
        EXPECT_NEAR(textFrame.bottom(), 566, 1e-9);
        const QRectF arrowFrame(arrow->position(), arrow->bounds().size());
        EXPECT_NEAR(arrowFrame.top(), 536, 1e-9);
        EXPECT_NEAR(arrowFrame.bottom(), 560, 1e-9);
        EXPECT_NEAR(arrowFrame.left(), 259 - w / 2, 1e-9);
        EXPECT_NEAR(arrowFrame.right(), 300 - w / 2, 1e-9);
        EXPECT_NEAR(arrowFrame.right(), textFrame.left(), 1e-9);
        EXPECT_EQ(label->value(QStringLiteral("string")).toString(), text);
    }
}

TEST_F(ExtensionsSceneTest, RebuildsLeaveOnlyTheNewBuild)
{
    ExtensionsView view;
    view.setupScene(0);
    // Weak pointers watch the first build without keeping it alive; a shared pointer here would
    // make the expired() checks below fail.
    std::weak_ptr<platform::Layer> firstRoot = view.layer();
    std::weak_ptr<ArrowGenerator> firstArrow = view.arrowManager();
    std::weak_ptr<InstantAnimationApplier> firstPiece = view.appliers().middleAppliersWithRepetition[1];
    // Ten seconds take the scene through several rounds of the drift, so the build being replaced
    // has repetitions under way, not just its initial animations.
    playTo(view.layer(), Start + 10);
    for (int i = 0; i < 200; ++i)
        view.setupScene(0);
    EXPECT_TRUE(firstRoot.expired());
    EXPECT_TRUE(firstArrow.expired());
    EXPECT_TRUE(firstPiece.expired());
    EXPECT_EQ(view.layer()->sublayers().size(), 10);
    EXPECT_EQ(view.appliers().titlesInstantAnimationAppliers.size(), 1u);
    EXPECT_EQ(view.appliers().middleAppliersWithRepetition.size(), 36u);
    EXPECT_EQ(view.appliers().bottomAppliersWithRepetition.size(), 1u);
    // Pictures (1 + 13 + 1 + 16 + 4), the text's two colours and the arrow.
    EXPECT_EQ(view.onAppearanceUpdateOperations().size(), 35u + 2 + 1);

    // A move into a window rebuilds the same way.
    QWidget window;
    view.setParent(&window);
    EXPECT_EQ(view.layer()->sublayers().size(), 10);
    EXPECT_EQ(view.onAppearanceUpdateOperations().size(), 38u);
    // The view was declared before the window, so the window is destroyed first and would delete
    // its child, an object on the stack. Taking the view out prevents that.
    view.setParent(nullptr);
}

TEST_F(ExtensionsSceneTest, AViewWithOperationsRegisteredIsFreed)
{
    // Made on the heap so that the test picks the moment of deletion and can look at the weak
    // pointers straight afterwards.
    auto *view = new ExtensionsView;
    view->setupScene(0);
    std::weak_ptr<platform::Layer> root = view->layer();
    std::weak_ptr<ArrowGenerator> arrow = view->arrowManager();
    std::weak_ptr<InstantAnimationApplier> applier = view->appliers().bottomAppliersWithRepetition[0];
    const auto operations = view->onAppearanceUpdateOperations(); // copies outlive the view
    playTo(view->layer(), Start + 3);
    delete view;
    // The copied operations are still alive here, so an expired root also proves that none of them
    // holds the layers, the arrow or this applier strongly.
    EXPECT_TRUE(root.expired());
    EXPECT_TRUE(arrow.expired());
    EXPECT_TRUE(applier.expired());
    // Calling the copies after the view is gone must have no effect and must not touch freed
    // memory.
    for (const auto &operation : operations)
        operation(); // those holding the view weakly do nothing now
}

TEST_F(ExtensionsSceneTest, LayoutPassesReuseThePicturesTheyRendered)
{
    ExtensionsView view;
    view.setupScene(0);
    const auto bg = test::childNamed(view.layer(), ExtensionsView::IllustBg);
    const auto piece = test::childNamed(view.layer(), ExtensionsView::Details)->sublayers()[0];
    view.layoutPass();
    // A cache key identifies the picture data, and copies that share the data share the key.
    // Rendering anew would produce another key even for equal pixels, so equal keys after the
    // second pass prove reuse.
    const qint64 bgKey = bg->value(QStringLiteral("contents")).value<QImage>().cacheKey();
    const qint64 pieceKey = piece->value(QStringLiteral("contents")).value<QImage>().cacheKey();
    view.layoutPass();
    EXPECT_EQ(bg->value(QStringLiteral("contents")).value<QImage>().cacheKey(), bgKey);
    EXPECT_EQ(piece->value(QStringLiteral("contents")).value<QImage>().cacheKey(), pieceKey);
    EXPECT_EQ(bg->value(QStringLiteral("contents")).value<QImage>().devicePixelRatio(), 1);
}

TEST_F(ExtensionsSceneTest, EveryImageIsInTheBundleAndAMissingOneIsNamedInTheLog)
{
    for (const QString &name : ExtensionsView::imageNames())
        EXPECT_FALSE(PurgoAnimationsBundle::image(name).isNull()) << name.toStdString();
    for (const char *name : {"arrow_1", "arrow_2", "arrow_3"})
        EXPECT_FALSE(PurgoAnimationsBundle::image(QLatin1String(name)).isNull()) << name;
    EXPECT_EQ(ExtensionsView::imageNames().size(), 24);

    // A bundle that lacks "puzzle": the scene builds with that layer empty and says which.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The search expects the layout of a real bundle: the named folder, with Contents/Resources
    // inside it and Info.plist in Contents. The parent directory is what gets passed to the
    // search.
    const QString resources = dir.path() + QStringLiteral("/PurgoAnimations_PurgoAnimations.bundle/Contents/Resources");
    ASSERT_TRUE(QDir().mkpath(resources));
    const QString source = QStringLiteral(PURGO_BINARY_DIR
                                          "/Purgo.app/Contents/Resources/PurgoAnimations_PurgoAnimations.bundle/Contents");
    // Copies the scene's pictures except "puzzle", so that one name is known to be absent while
    // its neighbours still load.
    for (const QString &name : ExtensionsView::imageNames()) {
        if (name != QLatin1String("puzzle"))
            QFile::copy(source + QStringLiteral("/Resources/") + name + QStringLiteral(".svg"),
                        resources + QLatin1Char('/') + name + QStringLiteral(".svg"));
    }
    QFile::copy(source + QStringLiteral("/Info.plist"),
                dir.path() + QStringLiteral("/PurgoAnimations_PurgoAnimations.bundle/Contents/Info.plist"));
    const auto bundle = PurgoAnimationsBundle::findResourceBundle({dir.path()});
    ASSERT_TRUE(bundle);
    PurgoAnimationsBundle::setResourceBundleForTesting(bundle);
    capturedMessages.clear();
    // The handler is in place just while the scene is built. The previous one returns before the
    // checks, so later messages go their usual way again.
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    ExtensionsView view;
    view.setupScene(0);
    qInstallMessageHandler(previous);
    // Looks for this message among those captured instead of expecting it alone, since other
    // messages may arrive during the build.
    EXPECT_TRUE(capturedMessages.contains(QStringLiteral("Warning: Unable to locate image named 'puzzle'")))
        << capturedMessages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(view.layer()->sublayers().size(), 10);
    EXPECT_TRUE(test::childNamed(view.layer(), ExtensionsView::Puzzle)->value(QStringLiteral("contents")).value<QImage>().isNull());
    // The layer behind the puzzle still has its picture, so one missing image does not keep the
    // others from loading.
    EXPECT_FALSE(test::childNamed(view.layer(), ExtensionsView::PuzzleBg)->value(QStringLiteral("contents")).value<QImage>().isNull());
}

TEST_F(ExtensionsSceneTest, FramesInBothAppearances)
{
    for (const bool dark : {false, true}) {
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
        const QColor background = dark ? QColor(0x1E, 0x1E, 0x1E) : QColor(0xF5, 0xF7, 0xFA);
        // Each pass restarts the clock, because the previous view has left it at 6 s and the times
        // below count from Start.
        media->set(Start);
        ExtensionsView view;
        QPalette palette = view.palette();
        // The dark look is given through the window colour alone. The same colour fills the saved
        // frame, so a pixel that differs from it belongs to the scene.
        palette.setColor(QPalette::Window, background);
        view.setPalette(palette);
        PaletteAnimationConfig config = PaletteAnimationConfig::defaults();
        config.foregroundColor3 = DynamicColor(QColor(0x7C, 0x90, 0xA3), QColor(0xB0, 0xBE, 0xCC));
        view.setConfig(config);
        view.setupScene(0);
        view.layoutPass();
        for (double t : {0.5, 1.5, 3.0, 6.0}) {
            playTo(view.layer(), Start + t);
            // The texts have a root layer of their own beside the scene's, so both are passed for
            // one complete picture.
            const QImage frame = test::saveFrame({view.layer(), view.textContainer()->layer()}, Start + t,
                                                 QStringLiteral("extensions-%1-%2s.png").arg(look).arg(t), background);
            // At 0.5 s the scene is still coming in. By 1.5 s the panel, settled at 1.378577 s,
            // covers this point: it is 246.5 by 198 and placed around (293.7, 315).
            if (t >= 1.5) {
                EXPECT_NE(frame.pixelColor(294, 330), background) << t;
            }
        }
        view.setLayer();

        media->set(Start);
        ExtensionsView later;
        later.setPalette(palette);
        later.setSpeedK(5.0 / 7.0);
        // Started six seconds in, this view is saved at Start without being played, so the picture
        // shows the settled scene straight from the set-up.
        later.setupScene(6);
        later.layoutPass();
        test::saveFrame({later.layer(), later.textContainer()->layer()}, Start,
                        QStringLiteral("extensions-%1-offset6.png").arg(look), background);
        later.setLayer();
    }
}

TEST_F(ExtensionsSceneTest, TheSceneRestsAfterItsPlayAndThePointerOverItPlaysItOn)
{
    QWidget window;
    // The window becomes the parent and deletes the view at the end of the test.
    auto *view = new ExtensionsView;
    view->setParent(&window);
    view->setupScene(0);
    window.resize(view->size());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    LayerHostView *host = view->layerHost();
    // Its entrance waits to begin or plays.
    ASSERT_TRUE(host->isTicking() || host->isWaiting());
    // Moves the test clock, then gives the host up to 150 ms of real time to take the step. The
    // outcome is ignored on purpose: a host that has come to rest does not advance any more, so
    // the wait simply runs out.
    const auto step = [&](double seconds) {
        const qint64 from = host->advanceCount();
        media->advance(seconds);
        (void)QTest::qWaitFor([&] { return host->advanceCount() > from; }, 150);
    };
    const double shownAt = media->now();
    // Half a second of room is left on either side of PlaySeconds. Before that window the host
    // must not rest, and the next loop gives up at the end of it, so a host that never rests fails
    // the test instead of hanging it.
    while (media->now() < shownAt + ExtensionsView::PlaySeconds - 0.5) {
        step(0.25);
        ASSERT_FALSE(host->isResting()) << media->now() - shownAt;
    }
    while (media->now() < shownAt + ExtensionsView::PlaySeconds + 0.5 && !host->isResting())
        step(0.25);
    ASSERT_TRUE(host->isResting());
    EXPECT_FALSE(host->isTicking());
    EXPECT_FALSE(host->isWaiting());
    // The resting picture is kept as the measure for two things: it must not change while time
    // passes, and it must change once play goes on.
    const QImage rest = host->renderAt(media->now());
    const qint64 advances = host->advanceCount();
    // The clock jumps 30 s and the event loop runs for 100 ms, which would give a ticking host the
    // chance to advance. Neither the count nor the picture rendered at the new time may differ.
    media->advance(30);
    QTest::qWait(100);
    EXPECT_EQ(host->advanceCount(), advances);
    EXPECT_EQ(host->renderAt(media->now()), rest);

    // The event is sent straight to the view, so the test does not depend on where the real
    // pointer is.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(view, &enter);
    EXPECT_FALSE(host->isResting());
    EXPECT_TRUE(host->isTicking());
    // Half a second of play is enough for the drifting pieces to leave the places they rested in.
    step(0.5);
    EXPECT_NE(host->renderAt(media->now()), rest);
}
