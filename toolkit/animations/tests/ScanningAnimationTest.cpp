/*
 * Plays the scanning scene on a hand-driven media clock and checks what its layers show at chosen
 * moments. A test builds a view, may attach a FakeDelegate, calls setupLayers() and then moves the
 * clock with playTo(), which lets finished animations start their next run and ask the delegate
 * for new icons. Begin times count from the clock at setupLayers(), so a moment written at(t)
 * lines up only when that call was made at Start. The delegate's list of requests shows how often,
 * and for how many icons, the view asked.
 */
#include "platform/animation/LayerTransform.h"
#include "toolkit/animations/ScanningAnimationView.h"

#include "toolkit/animations/AnimationsBundle.h"
#include "toolkit/animations/tests/SceneTestSupport.h"
#include "toolkit/cocoa/LayerHostView.h"
#include "platform/animation/Layer.h"

#include <gtest/gtest.h>

#include <QtGui/QPainter>
#include <QtGui/QPixmap>

#include <deque>

using namespace purgo;
using namespace purgo::animations;
using purgo::test::shown;

namespace {

class ScanningAnimationTest : public purgo::test::SceneClockTest
{
protected:
    void TearDown() override
    {
        // The override is static and would outlive the test. nullopt lifts it, unlike the null
        // BundlePtr that a test below passes to have no bundle at all.
        PurgoAnimationsBundle::setResourceBundleForTesting(std::nullopt);
        SceneClockTest::TearDown();
    }
    // Seconds after the set-up.
    static double at(double t) { return Start + t; }
};

// Gives the icon one picture per entry in sides, so that availableSizes() later tells which of
// them the view kept.
QIcon solidIcon(const QColor &colour, QList<int> sides = {128})
{
    QIcon icon;
    for (int side : sides) {
        QPixmap pixmap(side, side);
        pixmap.fill(colour);
        QPainter painter(&pixmap);
        painter.fillRect(QRect(side / 4, side / 4, side / 2, side / 2), Qt::white);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// Answers each request from a queue of answer sizes (the last one repeats) and counts them.
class FakeDelegate final : public ScanningAnimationViewDelegate
{
public:
    // {3, 1} answers 3 icons to the first request and 1 to each later one, {5} answers 5 each
    // time, and an empty queue answers none.
    explicit FakeDelegate(std::deque<int> answers) : m_answers(std::move(answers)) {}
    QList<QIcon> scanningAnimationViewWithAppsIconsWithMaxCount(qint64 maxCount) override
    {
        requests.push_back(maxCount);
        // The last size stays in the queue, since nothing is popped once a single entry is left.
        // The empty case is split off because front() on an empty deque is undefined.
        const int n = m_answers.size() > 1 ? m_answers.front() : m_answers.empty() ? 0 : m_answers.front();
        if (m_answers.size() > 1)
            m_answers.pop_front();
        QList<QIcon> icons;
        const QColor colours[] = {QColor(0x4F, 0x8D, 0xEB), QColor(0xE5, 0x73, 0x73), QColor(0x5C, 0xC2, 0x8E),
                                  QColor(0xF2, 0xB1, 0x4C), QColor(0xB7, 0x9A, 0xE6)};
        // A request caps the answer: a size of 5 with a maxCount of 1 yields one icon. The served
        // count runs on across requests, so the sixth coloured icon repeats the first colour.
        for (int i = 0; i < std::min<qint64>(n, maxCount); ++i)
            icons << (icon.isNull() ? solidIcon(colours[(served++) % 5]) : icon);
        return icons;
    }
    std::vector<qint64> requests;
    // When set, it is given out in place of the coloured icons, which lets a test choose the
    // picture sizes.
    QIcon icon;
    int served = 0;

private:
    std::deque<int> m_answers;
};

// An empty layer gives a null QImage, because value() falls back to a default-constructed one when
// the variant holds nothing it can convert.
QImage contentsOf(const platform::LayerPtr &layer)
{
    return layer->value(QStringLiteral("contents")).value<QImage>();
}

// Keeps the sublayer order, so index 0 is icon 1. The layers belong to the latest setupLayers();
// after another set-up the list has to be fetched again.
std::vector<platform::LayerPtr> iconLayers(const ScanningAnimationView &view)
{
    std::vector<platform::LayerPtr> icons;
    for (const auto &layer : view.layer()->sublayers()) {
        if (layer->name() == ScanningAnimationView::IconLayerName)
            icons.push_back(layer);
    }
    return icons;
}

} // namespace

// Construction alone builds neither the root layer nor the managers. The interval is 1.915734 /
// 1.3 = 1.47364 s, the unscaled cycle divided by the scene's speed.
TEST_F(ScanningAnimationTest, ANewViewHasNoPicture)
{
    ScanningAnimationView view;
    EXPECT_EQ(view.layer(), nullptr);
    EXPECT_TRUE(view.appIconsAnimationManagers().empty());
    EXPECT_EQ(view.delegate(), nullptr);
    EXPECT_EQ(view.sizeHint(), QSize(588, 592));
    EXPECT_TRUE(ScanningAnimationView::isFlipped());
    EXPECT_FALSE(ScanningAnimationView::wantsDefaultClipping());
    EXPECT_NEAR(ScanningAnimationView::repeatingIntervalForAppIcons, 1.4736415384615384, 1e-15);
}

// The rows follow sublayer order, which is not the stacking order: by z the circles (0) lie behind
// the folder back (1), and the icons (2) between it and the folder front (3). Names repeat among
// circles and icons, so layers are picked by index.
TEST_F(ScanningAnimationTest, NineLayersSevenManagersAndTheFolderAndCirclesWithoutADelegate)
{
    ScanningAnimationView view;
    view.setupLayers();
    const auto &layers = view.layer()->sublayers();
    ASSERT_EQ(layers.size(), 9);
    const struct
    {
        const char *name;
        QRectF bounds;
        QPointF position;
        double z;
    } rows[] = {
        {"folder_back@2x", {0, 0, 226, 157}, {302, 325}, 1}, {"folder1@2x", {0, 0, 258, 136}, {304, 348}, 3},
        {"circle_bg@2x", {-190, 0, 78, 77}, {304, 242}, 0},  {"circle_bg@2x", {0, 0, 68, 67}, {304, 242}, 0},
        {"Image Layer", {0, 0, 80, 80}, {720, 440}, 2},      {"Image Layer", {0, 0, 80, 80}, {701, 398}, 2},
        {"Image Layer", {0, 0, 80, 80}, {701, 398}, 2},      {"Image Layer", {0, 0, 80, 80}, {885, 334}, 2},
        {"Image Layer", {0, 0, 80, 80}, {885, 334}, 2},
    };
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(layers[i]->name(), QLatin1String(rows[i].name));
        EXPECT_EQ(layers[i]->bounds(), rows[i].bounds);
        EXPECT_EQ(layers[i]->position(), rows[i].position);
        EXPECT_EQ(layers[i]->zPosition(), rows[i].z);
        EXPECT_EQ(shown(layers[i], QStringLiteral("opacity"), at(0)), 0);
    }
    EXPECT_EQ(layers[1]->transform(), platform::LayerTransform::scale(1, 1.2));
    EXPECT_NEAR(layers[5]->transform().scaleX, 0.5, 1e-12);
    EXPECT_NEAR(layers[5]->transform().rotationZ, -46 * M_PI / 180, 1e-12);
    ASSERT_EQ(view.appIconsAnimationManagers().size(), 7u);
    for (const auto &manager : view.appIconsAnimationManagers())
        EXPECT_DOUBLE_EQ(manager->repeatingInterval(), 1.915734 / 1.3);
    // The managers start at the first circle, layer 2: nine layers less the two folder halves make
    // seven.
    EXPECT_EQ(view.appIconsAnimationManagers()[0]->layer(), layers[2]);
    EXPECT_EQ(view.appIconsAnimationManagers()[0]->baseAnimations().size(), 2);
    EXPECT_EQ(view.appIconsAnimationManagers()[6]->baseAnimations().size(), 8);

    // Nothing shows before 0.17 s; then the circles.
    playTo(view.layer(), at(0.169));
    for (const auto &layer : layers)
        EXPECT_EQ(shown(layer, QStringLiteral("opacity"), at(0.169)), 0);
    playTo(view.layer(), at(0.2));
    EXPECT_GT(shown(layers[2], QStringLiteral("opacity"), at(0.2)), 0.7);
    EXPECT_GT(shown(layers[3], QStringLiteral("opacity"), at(0.2)), 0);

    // The folder halves grow to less than their bounds; the front's stretch relaxes.
    playTo(view.layer(), at(1.1));
    EXPECT_EQ(layers[0]->presentedValue(QStringLiteral("bounds"), at(1.1)).toRectF().size(), QSizeF(186, 137));
    EXPECT_EQ(layers[1]->presentedValue(QStringLiteral("bounds"), at(1.1)).toRectF().size(), QSizeF(208, 126));
    EXPECT_EQ(shown(layers[0], QStringLiteral("opacity"), at(1.1)), 1);
    EXPECT_EQ(shown(layers[1], QStringLiteral("transform.scale.y"), at(1.1)), 1);

    // The icons fly, but without a delegate they stay empty for ever.
    for (double t = 1.2; t < 12; t += 0.5) {
        // The samples run from 1.2 to 11.7 s, about seven cycles, so an image that arrived with a
        // later refresh would be noticed too.
        playTo(view.layer(), at(t));
        for (const auto &icon : iconLayers(view))
            EXPECT_TRUE(contentsOf(icon).isNull());
    }
    EXPECT_EQ(view.appIconsAnimationManagers().size(), 7u);
}

// The flyOut values are unscaled scene times, and dividing by 1.3 gives clock time. Icon 1 starts
// at 1.748497 / 1.3 = 1.345 s and arrives at (1.748497 + 0.46) / 1.3 = 1.699 s.
TEST_F(ScanningAnimationTest, IconsFlyOutAtTheirBegins)
{
    ScanningAnimationView view;
    const struct
    {
        double flyOut;
        QPointF start;
        QPointF end;
    } rows[] = {
        {1.748497, {306, 290}, {306, 134}}, {1.444588, {320, 270}, {198, 190}}, {1.598576, {320, 270}, {221, 141}},
        {2.058576, {300, 330}, {461, 250}}, {1.935344, {300, 330}, {417, 166}},
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i + 1);
        // The pass before left the clock at its arrival time. It has to be wound back before
        // setupLayers(), or the new begins would be counted from that later moment and miss at().
        media->set(Start);
        view.setupLayers();
        const auto icons = iconLayers(view);
        ASSERT_EQ(icons.size(), 5u);
        const double begin = rows[i].flyOut / 1.3;
        const double arrived = (rows[i].flyOut + 0.46) / 1.3;
        playTo(view.layer(), at(begin - 0.001));
        EXPECT_EQ(shown(icons[i], QStringLiteral("opacity"), at(begin - 0.001)), 0);
        // Across the begin the opacity jumps from 0 to 0.5 instead of fading up from 0, so the two
        // samples sit close on either side of it.
        playTo(view.layer(), at(begin + 1e-6));
        EXPECT_NEAR(icons[i]->presentedValue(QStringLiteral("position"), at(begin + 1e-6)).toPointF().x(),
                    rows[i].start.x(), 1e-3);
        EXPECT_NEAR(shown(icons[i], QStringLiteral("opacity"), at(begin + 1e-6)), 0.5, 1e-3);
        playTo(view.layer(), at(arrived));
        EXPECT_EQ(icons[i]->presentedValue(QStringLiteral("position"), at(arrived)).toPointF(), rows[i].end);
        EXPECT_EQ(shown(icons[i], QStringLiteral("transform.scale.xy"), at(arrived)), 1);
    }
}

// With answers {3, 1} the set-up asks once for five icons and gets three, so icons 4 and 5 start
// empty. After that each icon asks for itself, with a maxCount of 1, when the animation given last
// in its list finishes, even if another one still runs.
TEST_F(ScanningAnimationTest, IconsAreRefreshedOnlyWhenTheLastBaseAnimationFinishes)
{
    auto delegate = std::make_shared<FakeDelegate>(std::deque<int>{3, 1});
    ScanningAnimationView view;
    view.setDelegate(delegate);
    view.setupLayers();
    ASSERT_EQ(delegate->requests, std::vector<qint64>{5});
    const auto icons = iconLayers(view);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(contentsOf(icons[i]).isNull(), i >= 3) << i;

    // Icons 2 to 5 finish their shrink (given last) at 2.3729 s; icon 1 its fade-out at 2.4009 s.
    // The fade-outs of icons 2 and 3 end later (2.3844 s) and ask nothing.
    playTo(view.layer(), at(2.37));
    EXPECT_EQ(delegate->requests.size(), 1u);
    playTo(view.layer(), at(2.39));
    EXPECT_EQ(delegate->requests.size(), 5u);
    playTo(view.layer(), at(2.41));
    EXPECT_EQ(delegate->requests, (std::vector<qint64>{5, 1, 1, 1, 1, 1}));

    // Icons 4 and 5 flew empty once and show an image from their second flight on.
    for (int i = 3; i < 5; ++i)
        EXPECT_FALSE(contentsOf(icons[i]).isNull()) << i;

    // One request per icon per cycle from then on.
    playTo(view.layer(), at(2.41 + 10 * ScanningAnimationView::repeatingIntervalForAppIcons));
    // Each of the five icons has asked once by 2.41 s and ten times more in the ten cycles since,
    // which with the set-up's request makes 1 + 5 * 11 = 56.
    EXPECT_EQ(delegate->requests.size(), 1u + 5 * 11);
    // Each icon layer holds at most two copies of each of its eight repeated animations.
    for (const auto &icon : icons)
        EXPECT_LE(icon->animationKeys().size(), 16);
}

// A 128-pixel picture is preferred to smaller and larger ones alike, and the reduced icon carries
// that size alone.
TEST_F(ScanningAnimationTest, IconsAreShownFromTheir128PixelPictures)
{
    auto delegate = std::make_shared<FakeDelegate>(std::deque<int>{5});
    delegate->icon = solidIcon(Qt::red, {32, 128, 256});
    ScanningAnimationView view;
    view.setDelegate(delegate);
    const QList<QIcon> reduced = view.appsIcons(2);
    ASSERT_EQ(reduced.size(), 2);
    EXPECT_EQ(reduced[0].availableSizes(), QList<QSize>{QSize(128, 128)});
    view.setupLayers();
    const QImage shownImage = contentsOf(iconLayers(view)[0]);
    EXPECT_EQ(shownImage.size(), QSize(128, 128));

    // An icon without a 128-pixel picture is used as it is.
    delegate->icon = solidIcon(Qt::red, {32, 256});
    EXPECT_EQ(view.appsIcons(1).first().availableSizes(), (QList<QSize>{QSize(32, 32), QSize(256, 256)}));
    view.setupLayers();
    // Without a 128-pixel picture the contents come out at 160 by 160, twice the 80 by 80 bounds
    // of an icon layer.
    EXPECT_EQ(contentsOf(iconLayers(view)[0]).size(), QSize(160, 160));

    view.setDelegate(nullptr);
    EXPECT_TRUE(view.appsIcons(5).isEmpty());
}

// Playing to 3 s first lets the icons begin to repeat, so the old picture is replaced while its
// animations keep renewing themselves. Neither they nor the twenty further set-ups may keep it
// alive.
TEST_F(ScanningAnimationTest, ANewSetupReplacesThePictureAndItsManagers)
{
    auto delegate = std::make_shared<FakeDelegate>(std::deque<int>{5, 1});
    ScanningAnimationView view;
    view.setDelegate(delegate);
    view.setupLayers();
    // These are weak pointers because a shared one held here would itself keep the old picture
    // alive.
    std::weak_ptr<platform::Layer> firstRoot = view.layer();
    std::weak_ptr<RepeatingAnimationsManager> firstManager = view.appIconsAnimationManagers().front();
    playTo(view.layerHost()->rootLayer(), at(3));
    for (int i = 0; i < 20; ++i)
        view.setupLayers();
    EXPECT_EQ(view.appIconsAnimationManagers().size(), 7u);
    EXPECT_TRUE(firstRoot.expired());
    EXPECT_TRUE(firstManager.expired());
    ASSERT_EQ(view.layerHost()->rootLayer()->sublayers().size(), 1);
    EXPECT_EQ(view.layerHost()->rootLayer()->sublayers().first(), view.layer());

    // Only the newest picture's five icons ask for new ones: once each per cycle.
    const size_t before = delegate->requests.size();
    // Rewinding makes at(2.41) fall 2.41 s after this set-up, when each icon has asked once. An
    // older picture still at work would push the count above afterSetup + 5.
    media->set(Start);
    view.setupLayers();
    const size_t afterSetup = delegate->requests.size();
    EXPECT_EQ(afterSetup, before + 1);
    playTo(view.layerHost()->rootLayer(), at(2.41));
    EXPECT_EQ(delegate->requests.size(), afterSetup + 5);
}

// The names are looked up before the override hides the real bundle. Without a bundle the nine
// layers and seven managers are still built; the folder back merely has no contents.
TEST_F(ScanningAnimationTest, EveryImageIsInTheBundleAndAMissingOneLeavesAnEmptyLayer)
{
    for (const QString &name : ScanningAnimationView::imageNames())
        EXPECT_FALSE(PurgoAnimationsBundle::image(name).isNull()) << name.toStdString();

    PurgoAnimationsBundle::setResourceBundleForTesting(platform::BundlePtr());
    ScanningAnimationView view;
    view.setupLayers();
    ASSERT_EQ(view.layer()->sublayers().size(), 9);
    EXPECT_TRUE(contentsOf(view.layer()->sublayers()[0]).isNull());
    EXPECT_EQ(view.appIconsAnimationManagers().size(), 7u);
}

TEST_F(ScanningAnimationTest, FramesAtHalfASecondOneAndAHalfAndTwoPointTwo)
{
    auto delegate = std::make_shared<FakeDelegate>(std::deque<int>{5, 1});
    ScanningAnimationView view;
    view.setDelegate(delegate);
    view.setupLayers();
    for (double t : {0.5, 1.5, 2.2}) {
        playTo(view.layerHost()->rootLayer(), at(t));
        QImage frame = view.layerHost()->renderAt(at(t));
        // The light ground goes into the saved picture only. The check below reads the rendered
        // frame itself, where an alpha above 0 means that something was drawn.
        QImage framed(frame.size(), QImage::Format_ARGB32_Premultiplied);
        framed.fill(QColor(0xF5, 0xF7, 0xFA));
        QPainter painter(&framed);
        painter.drawImage(0, 0, frame);
        painter.end();
        framed.save(test::artefactsDir() + QStringLiteral("/scanning-%1s.png").arg(t));
        EXPECT_EQ(frame.size(), QSize(588, 592));
        // The folder shows in the middle of the view.
        EXPECT_GT(frame.pixelColor(304, 320).alpha(), 0) << t;
    }
}
