/*
 * Builds the illustration of the startup-programs tab as a tree of layers and gives their motion
 * to appliers. setupScene drives a build: it empties the applier groups, takes a new host layer,
 * fetches the pictures, adds the layers from back to front and then starts the groups from one
 * time offset. The motion comes from builder methods that receive the applier of their layer, so
 * places and sizes are set here while the animation rows are kept in tables. m_appliers and
 * m_arrowManager belong to the latest build and are refilled by the next one. The title and
 * subtitle are set from the constructor, not by setupScene.
 */
#include "toolkit/animations/StartupProgramsView.h"

#include "platform/animation/LayerTransform.h"
#include "toolkit/animations/AnimationsBundle.h"
#include "toolkit/animations/CommonLocalizable.h"
#include "toolkit/animations/CommonTextContainerView.h"
#include "toolkit/cocoa/FontsManager.h"
#include "platform/animation/Layer.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QtMath>
#include <QtGui/QFontMetricsF>

namespace purgo::animations {

// These name layers, not images: the layer "Cloud_1@2x" shows the image "cloud_1". The same
// constant names the layer and goes along with its rows when they are fed, so the two stay in
// step.
const QString StartupProgramsView::IllustBg = QStringLiteral("illust bg");
const QString StartupProgramsView::Rain1 = QStringLiteral("rain_1@2x");
const QString StartupProgramsView::Rain2 = QStringLiteral("rain_2@2x");
const QString StartupProgramsView::Rain3 = QStringLiteral("rain_3@2x");
const QString StartupProgramsView::Cloud1 = QStringLiteral("Cloud_1@2x");
const QString StartupProgramsView::Cloud2 = QStringLiteral("cloud_2@2x");
const QString StartupProgramsView::Rocket = QStringLiteral("rocket");
const QString StartupProgramsView::Flame = QStringLiteral("flame@2x");
const QString StartupProgramsView::RocketBody = QStringLiteral("rocket_1@2x");
const QString StartupProgramsView::BottomLabel = QStringLiteral("select startup");

StartupProgramsView::StartupProgramsView(QWidget *parent)
    : BaseEmptyTabAnimationViewImp(QSize(588, 592), parent)
    , m_hintFont(sceneFont(QStringLiteral("SFProText-Medium"), 14, SystemFontWeight::Medium))
{
    // A virtual call from a constructor runs this class's version; an override in a subclass is
    // not reached here.
    setupTextContainer();
}

void StartupProgramsView::setupTextContainer()
{
    // The base version runs before the container is asked for. If there is none, the two texts are
    // skipped.
    BaseEmptyTabAnimationViewImp::setupTextContainer();
    if (CommonTextContainerView *container = textContainer()) {
        container->setTitleText(CommonLocalizable::startupProgramsTitle());
        container->setSubtitleText(CommonLocalizable::startupProgramsSubtitle());
    }
}

QString StartupProgramsView::bottomLabelText() const
{
    return CommonLocalizable::startupProgramsSelectRecommendation();
}

// Goes through the virtual bottomLabelText(), so an override of the text also moves the arrow,
// which buildArrow places by this width.
double StartupProgramsView::bottomLabelTextWidth() const
{
    return QFontMetricsF(m_hintFont).horizontalAdvance(bottomLabelText());
}

QString StartupProgramsView::starLayerName(int number)
{
    return QStringLiteral("star_%1@2x").arg(number);
}

// Built at the first call and shared by later ones, hence the reference. A name that setupScene
// uses but this list lacks would give a default SceneImage, because images.value() finds no entry.
const QStringList &StartupProgramsView::imageNames()
{
    static const QStringList names{
        QStringLiteral("rain_1"), QStringLiteral("rain_2"), QStringLiteral("cloud_1"), QStringLiteral("cloud_2"),
        QStringLiteral("rain_3"), QStringLiteral("flame"),  QStringLiteral("rocket"),  QStringLiteral("Pasteimage-21"),
        QStringLiteral("star_1"), QStringLiteral("star_2"), QStringLiteral("star_3"),  QStringLiteral("star_4"),
        QStringLiteral("star_5"), QStringLiteral("star_6"), QStringLiteral("star_7"),  QStringLiteral("star_8"),
    };
    return names;
}

// The angles are stored in radians: 54° is about 0.942 and 45° about 0.785. The x turn thus starts
// close to 1, the value the flame's rows tilt back to.
platform::LayerTransform StartupProgramsView::flameTransform()
{
    platform::LayerTransform transform;
    transform.rotationX = qDegreesToRadians(54.0);
    transform.rotationZ = qDegreesToRadians(45.0);
    return transform;
}

void StartupProgramsView::setupScene(double timeOffset)
{
    BaseEmptyTabAnimationViewImp::setupScene(timeOffset);
    // Emptied before the builders run; otherwise a second build would start the previous build's
    // appliers along with its own.
    m_appliers.clear();
    // Has to come before the builders too, since feed() dereferences layer().
    setLayer();
    const platform::LayerPtr host = layer();
    // The rain and the clouds reach beyond the view; only what lies inside is drawn.
    host->setMasksToBounds(true);

    QHash<QString, SceneImage> images;
    for (const QString &name : imageNames())
        images.insert(name, PurgoAnimationsBundle::image(name));

    using Builder = std::function<void(InstantAnimationApplier &)>;
    // A picture layer: built, filled by its builder through its applier, then added on top.
    const auto picture = [&](const QString &name, const QString &image, const QSizeF &size, const QPointF &position,
                             const QPointF &anchor, double contentsScale, std::optional<double> interval,
                             const Builder &builder) {
        addPictureLayer(name, images.value(image), size, position, anchor, contentsScale, interval,
                        m_appliers.middleAppliersWithRepetition, builder);
    };
    const QPointF centre(0.5, 0.5);
    const QPointF topLeft(0, 0);
    const double v = VerticalOffset;
    // The stars pass no repeat interval; their rows all play once.
    const std::nullopt_t plain = std::nullopt;

    // With the anchor at (0.5, 1) the 200 × 200 disc covers x 193 to 393 and y 220 to 420.
    picture(IllustBg, QStringLiteral("Pasteimage-21"), {200, 200}, {293, 420}, {0.5, 1}, 1, 3.800459,
            [&](InstantAnimationApplier &a) { setupIllustBgAnimations(a, v); });
    // A star's number is its place in the table plus one: entry 0 gets the layer "star_1@2x" and
    // the image "star_1". The builder feeds rows under a number of its own, so moving an entry
    // would mix the names.
    const struct
    {
        double side;
        QPointF position;
        QPointF anchor;
        void (StartupProgramsView::*builder)(InstantAnimationApplier &);
    } stars[8] = {
        {9.5, {287.75, 217.75}, centre, &StartupProgramsView::setupStar1Animations},
        {9.5, {360.75, 348.99}, {0.5, 0.42}, &StartupProgramsView::setupStar2Animations},
        {9.5, {227.75, 273.75}, centre, &StartupProgramsView::setupStar3Animations},
        {9.5, {260.75, 304.75}, centre, &StartupProgramsView::setupStar4Animations},
        {12.5, {265.5, 250.25}, {0.44, 0.5}, &StartupProgramsView::setupStar5Animations},
        {12.5, {235.25, 329.25}, centre, &StartupProgramsView::setupStar6Animations},
        {14.5, {369.25, 297.25}, centre, &StartupProgramsView::setupStar7Animations},
        {14.5, {338, 243}, {0.5, 0.41}, &StartupProgramsView::setupStar8Animations},
    };
    for (int i = 0; i < 8; ++i) {
        const auto &star = stars[i];
        picture(starLayerName(i + 1), QStringLiteral("star_%1").arg(i + 1), {star.side, star.side}, star.position,
                star.anchor, 2, plain, [&](InstantAnimationApplier &a) { (this->*star.builder)(a); });
    }
    picture(Rain1, QStringLiteral("rain_1"), {586, 456}, {470, -343}, topLeft, 2, 6.948392,
            [&](InstantAnimationApplier &a) { setupRain1Animations(a, v); });
    picture(Rain2, QStringLiteral("rain_2"), {562, 459}, {325, -234}, topLeft, 2, 6.948392,
            [&](InstantAnimationApplier &a) { setupRain2Animations(a, v); });
    // The interval is the length of the cloud's two drifts: 3.132251 + 3.576842 = 6.709093. New
    // durations in its rows need a new value here.
    picture(Cloud1, QStringLiteral("cloud_1"), {181, 150}, {80, 177}, topLeft, 2, 6.709093,
            [&](InstantAnimationApplier &a) { setupCloud1Animations(a, v); });
    // Again the sum of both drifts: 1.507521 + 1.781065 = 3.288586.
    picture(Cloud2, QStringLiteral("cloud_2"), {246, 192}, {282, 309}, topLeft, 2, 3.288586,
            [&](InstantAnimationApplier &a) { setupCloud2Animations(a, v); });
    picture(Rain3, QStringLiteral("rain_3"), {641, 554}, {167, -209}, topLeft, 2, 6.948392,
            [&](InstantAnimationApplier &a) { setupRain3Animations(a, v); });

    // The rocket has no picture of its own: it holds the flame and the body.
    auto rocket = makeSceneLayer(Rocket, QSizeF(259.714417, 264), QPointF(163.554307, 470.4), QPointF(0.16, 0.85));
    // The anchor puts the layer's corner at (122, 246): 163.554307 − 0.16 × 259.714417 and 470.4 −
    // 0.85 × 264.
    rocket->setContentsGravity(platform::ContentsGravity::Center);
    // Hides the flame and the body as well, until the rocket's opacity row fades the group in.
    rocket->setOpacity(0);
    auto rocketApplier = std::make_shared<InstantAnimationApplier>(rocket);
    m_appliers.middleAppliersWithRepetition.push_back(rocketApplier);
    setupRocketAnimations(*rocketApplier, images.value(QStringLiteral("flame")), rocket,
                          images.value(QStringLiteral("rocket")), v);
    host->addSublayer(rocket);

    buildBottomLabel();
    buildArrow(timeOffset);

    // Comes last because the appliers must have their rows by now. The arrow is not in these
    // groups, so buildArrow was given timeOffset directly.
    m_appliers.start(timeOffset, currentLayerTime());
}

void StartupProgramsView::buildBottomLabel()
{
    auto label = addHintLabel(BottomLabel, bottomLabelText(), m_hintFont, 300, [this](const platform::LayerPtr &layer) {
        auto applier = std::make_shared<InstantAnimationApplier>(layer);
        m_appliers.bottomAppliersWithRepetition.push_back(applier);
        setupBottomLabelAnimations(*applier);
    });
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
}

void StartupProgramsView::buildArrow(double timeOffset)
{
    m_arrowManager = ArrowGenerator::create();
    // Reads the arrow of the build current when it runs.
    appendAppearanceUpdateOperation([weak = QPointer<StartupProgramsView>(this)] {
        // The first test covers a view already destroyed, the second a view without an arrow.
        if (weak && weak->m_arrowManager)
            weak->m_arrowManager->updateForCurrentAppearance();
    });
    auto arrow = m_arrowManager->generateHorizontalArrow(layer(), timeOffset, 0, speedK());
    // Its right edge meets the hint's left edge.
    arrow->setPosition(QPointF(259 - bottomLabelTextWidth() / 2, 536));
    layer()->addSublayer(arrow);
}

} // namespace purgo::animations
