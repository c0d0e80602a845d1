/*
 * Builds the layers common to the remains scene: four circles, a background, the hint label and
 * three file pictures. setupScene opens the build, adds the layers from back to front while their
 * appliers are filled, and starts the appliers once all are ready. The hint's text comes from a
 * virtual method, so a subclass can change both the text and the width measured from it.
 */
#include "toolkit/animations/RemainsViewBase.h"

#include "toolkit/animations/AnimationsBundle.h"
#include "toolkit/animations/CommonLocalizable.h"
#include "toolkit/animations/CommonTextContainerView.h"
#include "toolkit/cocoa/FontsManager.h"
#include "platform/animation/Layer.h"

#include <QtGui/QFontMetricsF>

namespace purgo::animations {

// These are layer names, separate from the image names that setupScene loads: the layer
// circle_1@2x shows the image remains_circle_1. BottomLabel is likewise a name and not the text on
// screen.
const QString RemainsViewBase::Circle1 = QStringLiteral("circle_1@2x");
const QString RemainsViewBase::Circle2 = QStringLiteral("circle_2@2x");
const QString RemainsViewBase::Circle3 = QStringLiteral("circle_3@2x");
const QString RemainsViewBase::Circle4 = QStringLiteral("circle_4@2x");
const QString RemainsViewBase::IllustBg = QStringLiteral("illust bg");
const QString RemainsViewBase::BottomLabel = QStringLiteral("select startup");
const QString RemainsViewBase::FileLeft = QStringLiteral("file_left@2x");
const QString RemainsViewBase::File = QStringLiteral("file@2x");
const QString RemainsViewBase::FileRight = QStringLiteral("file_right@2x");

RemainsViewBase::RemainsViewBase(QWidget *parent)
    : BaseEmptyTabAnimationViewImp(QSize(588, 592), parent)
    , m_sFProTextRegularFont(sceneFont(QStringLiteral("SFProText-Medium"), 14, SystemFontWeight::Medium))
{
    // Inside a constructor a virtual call reaches this class's version, so an override in a
    // subclass would not run here.
    setupTextContainer();
}

void RemainsViewBase::setupTextContainer()
{
    // The inherited version has to run first, since the texts go into the container that
    // textContainer() returns afterwards; without a container they are skipped.
    BaseEmptyTabAnimationViewImp::setupTextContainer();
    if (CommonTextContainerView *container = textContainer()) {
        container->setTitleText(CommonLocalizable::remainsTitle());
        container->setSubtitleText(CommonLocalizable::remainsSubtitle());
    }
}

QString RemainsViewBase::bottomLabelText() const
{
    return CommonLocalizable::remainsSelectRecommendation();
}

double RemainsViewBase::bottomLabelTextWidth() const
{
    // Measures with the same font that buildBottomLabel gives the label; if the two differed, the
    // width would no longer fit the drawn text. The text depends on the subclass, so the width is
    // computed anew on each call.
    return QFontMetricsF(m_sFProTextRegularFont).horizontalAdvance(bottomLabelText());
}

void RemainsViewBase::setupScene(double timeOffset)
{
    beginSceneBuild(timeOffset, m_appliers);

    const SceneImage circle1 = PurgoAnimationsBundle::image(QStringLiteral("remains_circle_1"));
    const SceneImage circle2 = PurgoAnimationsBundle::image(QStringLiteral("remains_circle_2"));
    const SceneImage circle3 = PurgoAnimationsBundle::image(QStringLiteral("remains_circle_3"));
    const SceneImage circle4 = PurgoAnimationsBundle::image(QStringLiteral("remains_circle_4"));
    const SceneImage background = PurgoAnimationsBundle::image(QStringLiteral("Pasteimage-21"));
    const SceneImage fileLeft = PurgoAnimationsBundle::image(QStringLiteral("file_left"));
    const SceneImage file = PurgoAnimationsBundle::image(QStringLiteral("file"));
    const SceneImage fileRight = PurgoAnimationsBundle::image(QStringLiteral("file_right"));

    // The anchor decides which point of a picture its position names. With bottomCentre, the left
    // file of 184 by 213 at (297, 415) covers x from 205 to 389 and y from 202 to 415; with top,
    // circle 1 at (230, 280) extends to (240, 290).
    const QPointF top(0, 0);
    const QPointF bottomCentre(0.5, 1);
    // A picture layer: built, filled by its builder through its applier, then added on top.
    const auto picture = [&](const QString &name, const SceneImage &image, const QSizeF &size, const QPointF &position,
                             const QPointF &anchor, double contentsScale, std::optional<double> interval,
                             const std::function<void(InstantAnimationApplier &)> &builder) {
        addPictureLayer(name, image, size, position, anchor, contentsScale, interval,
                        m_appliers.middleAppliersWithRepetition, builder);
    };

    picture(Circle1, circle1, QSizeF(10, 10), QPointF(230, 280), top, 2, 3.6,
            [this](InstantAnimationApplier &a) { setupCircle1Animations(a); });
    picture(Circle2, circle2, QSizeF(12, 12), QPointF(360, 238), top, 2, 3.6,
            [this](InstantAnimationApplier &a) { setupCircle2Animations(a); });
    picture(Circle3, circle3, QSizeF(23, 23), QPointF(220, 320), top, 2, 3.6,
            [this](InstantAnimationApplier &a) { setupCircle3Animations(a); });
    picture(Circle4, circle4, QSizeF(23, 23), QPointF(360, 292), top, 2, 3.6,
            [this](InstantAnimationApplier &a) { setupCircle4Animations(a); });
    // The background keeps the layer's own contents scale of 1.
    picture(IllustBg, background, QSizeF(200, 200), QPointF(288, 420), bottomCentre, 1, 3.188948,
            [this](InstantAnimationApplier &a) { setupIllustBgAnimations(a, 0); });
    // The order of these calls is the stacking order: the label lies above the background and
    // below the three files, which are added after it.
    buildBottomLabel();
    picture(FileLeft, fileLeft, QSizeF(184, 213), QPointF(297, 415), bottomCentre, 2, 3.4832,
            [this](InstantAnimationApplier &a) { setupFileLeftAnimations(a); });
    picture(File, file, QSizeF(223, 258), QPointF(294, 377), bottomCentre, 2, std::nullopt,
            [this](InstantAnimationApplier &a) { setupFileAnimations(a); });
    picture(FileRight, fileRight, QSizeF(184, 213), QPointF(294, 415), bottomCentre, 2, 3.4832,
            [this](InstantAnimationApplier &a) { setupFileRightAnimations(a); });

    // Has to stay last, because the appliers are filled while the layers are built, and all of
    // them start from the one layer time read here.
    m_appliers.start(timeOffset, currentLayerTime());
}

void RemainsViewBase::buildBottomLabel()
{
    const ProposeToSelectAttributes &attributes = proposeToSelectAttributes();
    auto label = platform::Layer::create(BottomLabel);
    m_bottomLabelLayer = label;
    // Provisional size and place. RemainsView sets the bounds and position again in
    // rebuildArrowAndHint, after the base set-up has finished.
    label->setBounds(QRectF(0, 0, bottomLabelTextWidth(), attributes.defaultHeight + attributes.heightAdditional));
    label->setPosition(QPointF(280, attributes.startAnimationYPosition));
    label->setAnchorPoint(QPointF(0.5, 0.5));
    label->setContentsGravity(platform::ContentsGravity::Center);
    // The label starts fully transparent and stays unseen until its opacity is raised.
    label->setOpacity(0);
    label->setBorderWidth(1);
    bindLayerColor(label, QStringLiteral("borderColor"), &PaletteAnimationConfig::borderColor);

    auto applier = std::make_shared<InstantAnimationApplier>(label);
    // The list shares ownership of the applier, which would otherwise end with this method, before
    // setupScene starts the appliers.
    m_appliers.bottomAppliersWithRepetition.push_back(applier);
    setupBottomLabelAnimations(*applier);

    label->setString(bottomLabelText());
    label->setFontSize(14);
    bindLayerColor(label, QStringLiteral("foregroundColor"), &PaletteAnimationConfig::foregroundColor3);
    // RemainsView reads this font back from the label to work out its height, so it must be set
    // before rebuildArrowAndHint runs.
    label->setFont(m_sFProTextRegularFont);
    label->setWrapped(true);
    layer()->addSublayer(label);
}

} // namespace purgo::animations
