/*
 * Builds a looping picture out of layers on a child host view: a folder that pops open, two
 * circles behind it, and five icons that fly out and return. A set-up first ends the previous
 * picture, then makes a new root layer whose clock times the animations added after it. One-shot
 * animations go straight onto the layers, while the repeating ones are handed to managers that the
 * view keeps alive. When an icon's cycle ends, a hook fetches a replacement through the weakly
 * held delegate. A generation counter, raised whenever a picture ends, makes hooks of earlier
 * pictures do nothing.
 */
#include "toolkit/animations/ScanningAnimationView.h"

#include "platform/animation/LayerTransform.h"
#include "toolkit/animations/AnimationsBundle.h"
#include "toolkit/animations/SceneScheme.h"
#include "toolkit/cocoa/IconRepresentations.h"
#include "toolkit/cocoa/LayerHostView.h"
#include "platform/animation/Layer.h"

#include <QtCore/QPointer>
#include <QtCore/QtMath>
#include <QtGui/QPixmap>

namespace purgo::animations {

// All five icon layers carry this same name, so the name alone cannot tell one icon from another.
const QString ScanningAnimationView::IconLayerName = QStringLiteral("Image Layer");

namespace scanning_internal {

constexpr double IconSide = 80;
constexpr double IconContentsScale = 2;

// An animation of the picture: design times divided by the view's speed factor.
std::shared_ptr<platform::BasicAnimation> scanAnimation(const platform::Layer &root, double speed, double begin,
                                                        double duration, const char *keyPath, double to,
                                                        std::optional<double> from = std::nullopt)
{
    // Dividing by the speed factor shortens both the delay and the length: at 1.3, a begin of 0.5
    // and a duration of 0.5 each become about 0.385 seconds.
    return makeSceneAnimation(root, 1.0 / speed, begin, duration, QLatin1String(keyPath), to, from);
}

// The layer settings every picture layer shares: invisible until its animations show it.
platform::LayerPtr scanLayer(const QString &name, const QRectF &bounds, const QPointF &position,
                             const QPointF &anchor, double zPosition)
{
    auto layer = platform::Layer::create(name);
    layer->setBounds(bounds);
    layer->setPosition(position);
    layer->setAnchorPoint(anchor);
    layer->setZPosition(zPosition);
    // The picture is fitted into the bounds with its proportions kept, so animating bounds.size
    // scales the picture with it.
    layer->setContentsGravity(platform::ContentsGravity::ResizeAspect);
    // The animations fill forwards only, so until the first opacity animation begins the layer
    // shows this value and stays unseen.
    layer->setOpacity(0);
    return layer;
}

// The icon as the layer shows it: its picture for the layer's pixel size.
void setIconContents(platform::Layer &layer, const QIcon &icon)
{
    // A null icon leaves the layer's contents as they were: empty during set-up, the previous
    // picture during a later exchange.
    if (icon.isNull())
        return;
    const int pixels = qRound(IconSide * IconContentsScale);
    // 80 points at scale 2 ask for 160 × 160 pixels. The ratio of 1.0 keeps Qt from multiplying
    // that by a screen's ratio; the ratio of 2 is put on the image afterwards. Qt may return a
    // smaller picture, which the layer's gravity then fits to its bounds.
    QImage image = icon.pixmap(QSize(pixels, pixels), 1.0).toImage();
    if (image.isNull())
        return;
    image.setDevicePixelRatio(IconContentsScale);
    layer.setContents(image);
}

// One icon's path, in points of the flipped view (y grows downwards) and design seconds.
// `position`, `anchor`, `scale` and `degrees` set the layer up; `start` and `end` are the flight's
// two ends, run backwards on the return. `flyOut` and `fadeOut` are begin times.
struct IconFlight
{
    QPointF position;
    QPointF anchor;
    double scale;
    double degrees;
    QPointF start;
    QPointF end;
    double flyOut;
    double fadeOut;
    double fadeOutDuration;
};

// Row n - 1 belongs to icon n. The first icon rises straight up by 156 points, from y 290 to 134.
// The flights are staggered, the second icon leaving first at 1.444588 and the fourth last at
// 2.058576. With a flight of 0.46 that last one arrives at 2.518576, before the common return at
// 2.688456; a later `flyOut` must keep that order.
const IconFlight iconFlights[5] = {
    {{720, 440}, {0.5, 1}, 0.5, 0, {306, 290}, {306, 134}, 1.748497, 2.905651, 0.215546},
    {{701, 398}, {1, 1}, 0.5, -46, {320, 270}, {198, 190}, 1.444588, 2.913442, 0.186239},
    {{701, 398}, {0.5, 1}, 1, -33, {320, 270}, {221, 141}, 1.598576, 2.913442, 0.186239},
    {{885, 334}, {1, 1}, 1, 51, {300, 330}, {461, 250}, 2.058576, 2.869211, 0.215546},
    {{885, 334}, {1, 1}, 1, 32, {300, 330}, {417, 166}, 1.935344, 2.869211, 0.215546},
};

} // namespace scanning_internal

ScanningAnimationView::ScanningAnimationView(QWidget *parent)
    : QWidget(parent)
    , m_host(new LayerHostView(this))
{
    // The size is set before the host takes rect(), so the host and its clip start at the full 588
    // × 592. Qt holds back the resize event of a hidden widget until it is shown, which is why the
    // geometry is also set here by hand.
    resize(sizeHint());
    m_host->setFlipped(true);
    m_host->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_host->setGeometry(rect());
    // The outer ripple grows far beyond the view: it is drawn only inside.
    m_host->rootLayer()->setMasksToBounds(true);
    m_host->rootLayer()->setBounds(QRectF(QPointF(0, 0), QSizeF(size())));
}

ScanningAnimationView::~ScanningAnimationView()
{
    // The host is a child widget and is deleted only later, by the QWidget destructor, so the
    // layers can still be taken off it here.
    endPicture();
}

const QStringList &ScanningAnimationView::imageNames()
{
    // These must stay in step with the names that setupFolderLayers and setupCircles load.
    static const QStringList names{QStringLiteral("folder_back"), QStringLiteral("folder1"),
                                   QStringLiteral("circle_bg")};
    return names;
}

void ScanningAnimationView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_host->setGeometry(rect());
    // A hidden host hears of its new size only when shown; the clip must follow now.
    m_host->rootLayer()->setBounds(QRectF(QPointF(0, 0), QSizeF(size())));
    // Only the root layer's frame follows the view. The folder, circles and icons keep their fixed
    // positions in points, so a resize neither scales nor re-centres the picture.
    if (m_root)
        m_root->setFrame(QRectF(QPointF(0, 0), QSizeF(size())));
}

// Ends the current picture, and does nothing harmful when there is none yet. The counter goes up
// before the layers leave, so a hook that runs during the removal already sees a foreign
// generation. In the destructor this is the check that counts, because the hook's QPointer is not
// yet cleared at that point.
void ScanningAnimationView::endPicture()
{
    ++m_generation; // hooks of the old picture ask nothing any more
    if (m_root)
        m_root->removeFromSuperlayer(); // its layers lose their animations: the chains end
    m_root.reset();
    m_appIconsAnimationManagers.clear();
}

QList<QIcon> ScanningAnimationView::appsIcons(qint64 maxCount)
{
    // The locked pointer keeps the delegate alive until the call below has returned, even if its
    // owner lets go of it meanwhile.
    const auto delegate = m_delegate.lock();
    if (!delegate)
        return {};
    QList<QIcon> icons = delegate->scanningAnimationViewWithAppsIconsWithMaxCount(maxCount);
    for (QIcon &icon : icons)
        icon = withRepresentationsOfPixelSize(icon, 128, 128);
    return icons;
}

void ScanningAnimationView::setupLayers()
{
    // This must come first: it raises the generation that setupIcon captures for its hooks and
    // empties the manager list that the new picture fills.
    endPicture();
    m_root = platform::Layer::create(QStringLiteral("scanning"));
    m_root->setMasksToBounds(false);
    m_root->setAnchorPoint(QPointF(0, 0));
    m_root->setFrame(QRectF(QPointF(0, 0), QSizeF(size())));
    m_host->rootLayer()->addSublayer(m_root);

    // The root layer has to exist by now, since these steps add to it and read its clock. Stacking
    // comes from the z positions (circles 0, folder back 1, icons 2, folder front 3), so the icons
    // emerge between the folder's halves whatever the call order. The order does fix the manager
    // list: circles first, then icons 1 to 5.
    setupFolderLayers();
    setupCircles();
    const QList<QIcon> icons = appsIcons(5);
    // With fewer than five icons the remaining layers start empty but still run their cycle, and
    // each asks for an icon when it ends. Given three icons, numbers 4 and 5 start empty.
    for (int number = 1; number <= 5; ++number)
        setupIcon(number, number <= icons.size() ? icons.at(number - 1) : QIcon());
}

void ScanningAnimationView::setupFolderLayers()
{
    using namespace scanning_internal;
    const SceneImage backImage = PurgoAnimationsBundle::image(QStringLiteral("folder_back"));
    const SceneImage frontImage = PurgoAnimationsBundle::image(QStringLiteral("folder1"));

    auto back = scanLayer(QStringLiteral("folder_back@2x"), QRectF(0, 0, 226, 157), QPointF(302, 325),
                          QPointF(0.5, 1), folderBottomZPosition);
    renderImage(*back, backImage, 2);
    addFolderBackAnimations(Speed, back);
    m_root->addSublayer(back);

    auto front = scanLayer(QStringLiteral("folder1@2x"), QRectF(0, 0, 258, 136), QPointF(304, 348), QPointF(0.5, 1),
                           folderTopZPosition);
    renderImage(*front, frontImage, 8);
    // The front half starts stretched to 1.2 in height; the last animation of
    // addFolderFrontAnimations has no start value and so settles it from there to 1.
    front->setTransform(platform::LayerTransform::scale(1, 1.2));
    addFolderFrontAnimations(Speed, front);
    m_root->addSublayer(front);
}

// Grows the back half from nothing to 186 × 137 about its anchor at the bottom middle, so it rises
// from a fixed lower edge. The opacity starts a little later, but all three end together at design
// time 1.0 (0.55711 + 0.44289). The end values hold by forward fill; the layer's own bounds stay
// 226 × 157.
void ScanningAnimationView::addFolderBackAnimations(double speed, const platform::LayerPtr &layer)
{
    using scanning_internal::scanAnimation;
    layer->addAnimation(scanAnimation(*m_root, speed, 0.5, 0.5, "bounds.size.width", 186, 0),
                        QStringLiteral("boundsSizeWidthAnimation"));
    layer->addAnimation(scanAnimation(*m_root, speed, 0.5, 0.5, "bounds.size.height", 137, 0),
                        QStringLiteral("boundsSizeHeightAnimation"));
    layer->addAnimation(scanAnimation(*m_root, speed, 0.55711, 0.44289, "opacity", 1, 0),
                        QStringLiteral("opacityAnimation4"));
}

void ScanningAnimationView::addFolderFrontAnimations(double speed, const platform::LayerPtr &layer)
{
    using scanning_internal::scanAnimation;
    layer->addAnimation(scanAnimation(*m_root, speed, 0.5, 0.436276, "bounds.size.width", 208, 0),
                        QStringLiteral("boundsSizeWidthAnimation1"));
    layer->addAnimation(scanAnimation(*m_root, speed, 0.5, 0.436276, "bounds.size.height", 126, 0),
                        QStringLiteral("boundsSizeHeightAnimation1"));
    layer->addAnimation(scanAnimation(*m_root, speed, 0.5, 0.246276, "opacity", 1, 0.4),
                        QStringLiteral("opacityAnimation25"));
    // Begins after the growth has ended at 0.936276, so the stretch relaxes only once the folder
    // has its full size.
    layer->addAnimation(scanAnimation(*m_root, speed, 0.97342, 0.4, "transform.scale.y", 1),
                        QStringLiteral("transformScaleYAnimation"));
}

void ScanningAnimationView::setupCircles()
{
    using scanning_internal::scanAnimation;
    using scanning_internal::scanLayer;
    const SceneImage circleImage = PurgoAnimationsBundle::image(QStringLiteral("circle_bg"));
    const platform::Layer &root = *m_root;
    const QPointF centre(0.5, 0.5);

    // The outer circle ripples: it widens to 13 times its size while it fades out.
    auto outer = scanLayer(QStringLiteral("circle_bg@2x"), QRectF(-190, 0, 78, 77), QPointF(304, 242), centre,
                           circlesZPosition);
    renderImage(*outer, circleImage, 2);
    outer->addAnimation(scanAnimation(root, Speed, 0.220639, 0.750639, "opacity", 0, 0.8), QStringLiteral("opacityAnimation"));
    // At 13 times its size the 78-point circle is 1014 points wide, more than the view, and relies
    // on the host's clip.
    outer->addAnimation(scanAnimation(root, Speed, 0.220639, 0.899868, "transform.scale", 13),
                        QStringLiteral("transformScaleAnimation"));
    outer->addAnimation(scanAnimation(root, Speed, 2.221576, 1.154215, "opacity", 0, 0.8),
                        QStringLiteral("opacityAnimation1"));
    // The earlier ripple's end value of 13 is still held, so this one needs its explicit start at
    // 0. It also needs a key of its own, since an animation added under a used key replaces the
    // one there.
    outer->addAnimation(scanAnimation(root, Speed, 2.221572, 1.316289, "transform.scale", 13, 0),
                        QStringLiteral("transformScaleAnimation1"));
    const auto outerOpacity = scanAnimation(root, Speed, 4.500032, 1.154215, "opacity", 0, 0.8);
    const auto outerScale = scanAnimation(root, Speed, 4.341855, 1.316289, "transform.scale", 13, 0);
    m_root->addSublayer(outer);
    // The third ripple is not added to the layer here; it becomes the base that the manager
    // repeats.
    auto outerManager = RepeatingAnimationsManager::create(outer, repeatingIntervalForAppIcons);
    m_appIconsAnimationManagers.push_back(outerManager);
    outerManager->addBaseAnimation(outerOpacity);
    outerManager->addBaseAnimation(outerScale);
    outerManager->startAnimations();

    // The inner circle fades in, grows, settles and then beats.
    auto inner = scanLayer(QStringLiteral("circle_bg@2x"), QRectF(0, 0, 68, 67), QPointF(304, 242), centre,
                           circlesZPosition);
    renderImage(*inner, circleImage, 2);
    inner->addAnimation(scanAnimation(root, Speed, 0.220639, 0.884667, "opacity", 0.4, 0), QStringLiteral("opacityAnimation3"));
    // No start value is given, so each scale step carries on from the size shown. This one ends at
    // 0.220639 + 0.564955 = 0.785594, exactly where the next begins.
    inner->addAnimation(scanAnimation(root, Speed, 0.220639, 0.564955, "transform.scale", 3.8),
                        QStringLiteral("transformScaleAnimation3"));
    inner->addAnimation(scanAnimation(root, Speed, 0.785594, 0.753421, "transform.scale", 3.6),
                        QStringLiteral("transformScaleAnimation4"));
    inner->addAnimation(scanAnimation(root, Speed, 2.014055, 0.577108, "transform.scale", 4),
                        QStringLiteral("transformScaleAnimation5"));
    inner->addAnimation(scanAnimation(root, Speed, 2.591163, 0.577108, "transform.scale", 3.5),
                        QStringLiteral("transformScaleAnimation6"));
    // The beat goes from the held 3.5 up to 4 and back to 3.5. Ending at the value it started from
    // lets it repeat without a jump in size.
    const auto innerGrow = scanAnimation(root, Speed, 4.134339, 0.577108, "transform.scale", 4);
    const auto innerShrink = scanAnimation(root, Speed, 4.711446, 0.577108, "transform.scale", 3.5);
    m_root->addSublayer(inner);
    auto innerManager = RepeatingAnimationsManager::create(inner, repeatingIntervalForAppIcons);
    m_appIconsAnimationManagers.push_back(innerManager);
    innerManager->addBaseAnimation(innerGrow);
    innerManager->addBaseAnimation(innerShrink);
    innerManager->startAnimations();
}

// Sends one icon through its cycle: out of the folder while growing and fading in, back while
// shrinking and fading out, then an exchange of its picture. `number` must be 1 to 5, as it
// indexes the flight table.
void ScanningAnimationView::setupIcon(int number, const QIcon &icon)
{
    using namespace scanning_internal;
    const IconFlight &f = iconFlights[number - 1];
    const platform::Layer &root = *m_root;

    auto layer = scanLayer(IconLayerName, QRectF(0, 0, IconSide, IconSide), f.position, f.anchor,
                           applicationsZPosition);
    setIconContents(*layer, icon);
    platform::LayerTransform transform = platform::LayerTransform::scale(f.scale, f.scale);
    // No animation touches the rotation, so the tilt set here lasts through every cycle.
    transform.rotationZ = qDegreesToRadians(f.degrees);
    layer->setTransform(transform);

    const double back = 2.688456;
    const double backDuration = 0.396301;
    const auto xOut = scanAnimation(root, Speed, f.flyOut, 0.46, "position.x", f.end.x(), f.start.x());
    const auto yOut = scanAnimation(root, Speed, f.flyOut, 0.46, "position.y", f.end.y(), f.start.y());
    const auto fadeIn = scanAnimation(root, Speed, f.flyOut, 0.46, "opacity", 1, 0.5);
    const auto grow = scanAnimation(root, Speed, f.flyOut, 0.46, "transform.scale.xy", 1, 0.5);
    const auto yBack = scanAnimation(root, Speed, back, backDuration, "position.y", f.start.y(), f.end.y());
    const auto xBack = scanAnimation(root, Speed, back, backDuration, "position.x", f.start.x(), f.end.x());
    const auto shrink = scanAnimation(root, Speed, back, backDuration, "transform.scale.xy", 0.5, 1);
    const auto fadeOut = scanAnimation(root, Speed, f.fadeOut, f.fadeOutDuration, "opacity", 0);
    m_root->addSublayer(layer);

    auto manager = RepeatingAnimationsManager::create(layer, repeatingIntervalForAppIcons);
    m_appIconsAnimationManagers.push_back(manager);
    // The base animation given last decides when the icon, back in the folder, gets a new one.
    const std::vector<platform::AnimationPtr> order =
        number == 1 ? std::vector<platform::AnimationPtr>{xOut, yOut, fadeIn, grow, yBack, xBack, shrink, fadeOut}
                    : std::vector<platform::AnimationPtr>{xOut, yOut, fadeIn, grow, xBack, yBack, fadeOut, shrink};
    for (const auto &animation : order)
        manager->addBaseAnimation(animation);
    // Acts only on the last of the eight base animations (index 7 of 8), so the delegate is asked
    // once per cycle. For the first icon that is the fade-out, and its picture changes at opacity
    // 0. The hook holds the layer strongly but the view weakly. If the delegate is gone or has no
    // icon, the old picture flies again.
    manager->setOnFinishedAnimation([weak = QPointer<ScanningAnimationView>(this), layer,
                                     generation = m_generation](qsizetype index, qsizetype count) {
        if (index + 1 != count || !weak || weak->m_generation != generation)
            return;
        const QList<QIcon> icons = weak->appsIcons(1);
        if (!icons.isEmpty())
            setIconContents(*layer, icons.first());
    });
    manager->startAnimations();
}

} // namespace purgo::animations
