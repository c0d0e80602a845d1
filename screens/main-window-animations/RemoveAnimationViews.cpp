/*
 * Builds the two trash icons of the Remove button: a still picture in an image view, and a can
 * assembled from layers on a timeline host. The trash view's constructor creates the host and the
 * whole resting layer tree, so later calls only adjust it: opening or closing sets the lid's
 * transform, and starting or stopping inserts or takes out one extra layer of falling lines. That
 * layer is held as a member, so it survives outside the tree and the next start reuses it.
 */
#include "screens/main-window-animations/RemoveAnimationViews.h"

#include "platform/animation/LayerTransform.h"
#include "screens/main-window-animations/AnimationSupport.h"
#include "toolkit/cocoa/ImageView.h"
#include "toolkit/cocoa/LayerHostView.h"
#include "toolkit/cocoa/ViewExtensions.h"
#include "platform/animation/Layer.h"

#include <limits>

namespace purgo {

namespace {

/// The settings every trash layer shares.
void setUpLayer(platform::Layer &layer, const QString &name, const QSizeF &size, const QPointF &position,
                const QPointF &anchor, const QImage &contents)
{
    layer.setName(name);
    layer.setBounds(QRectF(QPointF(), size));
    layer.setPosition(position);
    layer.setAnchorPoint(anchor);
    // A null image leaves the contents unset, which is how the container in setupLayers stays a
    // plain holder for its sublayers.
    if (!contents.isNull())
        layer.setContents(contents);
    layer.setContentsGravity(platform::ContentsGravity::ResizeAspect);
}

} // namespace

RemoveAnimationViewBase::RemoveAnimationViewBase(QWidget *parent) : View(parent) {}

RemovePermanentllyAnimationView::RemovePermanentllyAnimationView(QWidget *parent)
    : RemoveAnimationViewBase(parent), m_imageView(new ImageView)
{
    m_imageView->setGeometry(0, 0, 100, 100);
    m_imageView->setImage(removalAnimationImage(ImageName));
}

void RemovePermanentllyAnimationView::installImage()
{
    // Once the image view is a child of this view a repeated call does nothing, and an image view
    // that was destroyed reads as null through the QPointer.
    if (m_imageView && m_imageView->parentWidget() != this)
        addToContainer(m_imageView, this);
}

TrashAnimationView::TrashAnimationView(QWidget *parent)
    : RemoveAnimationViewBase(parent), m_host(makeTimelineHost(this)), m_capLayer(platform::Layer::create()),
      m_trashLinesLayer1(platform::Layer::create())
{
    addToContainer(m_host, this);
    setupLayers();
}

const platform::LayerPtr &TrashAnimationView::layer() const
{
    return m_host->rootLayer();
}

void TrashAnimationView::setupLayers()
{
    const QImage cap = removalAnimationImage(CapImageName);
    const QImage can = removalAnimationImage(CanImageName);
    const QImage lines = removalAnimationImage(LinesImageName);

    // Anchor {1, 1} places the position (26, 14) at the lid's lower right corner: closed, the lid
    // spans x 8 to 26 and y 9 to 14, and the open angle turns it about that corner.
    setUpLayer(*m_capLayer, QStringLiteral("cap"), {18, 5}, {26, 14}, {1, 1}, cap);

    auto container = platform::Layer::create();
    setUpLayer(*container, QStringLiteral("traah bin"), {22, 22}, {6, 9}, {0, 0}, {});
    container->setContentsGravity(platform::ContentsGravity::Center);
    auto trash = platform::Layer::create();
    setUpLayer(*trash, QStringLiteral("trash"), {22, 22}, {0, 0}, {0, 0}, can);
    auto trashLines = platform::Layer::create();
    setUpLayer(*trashLines, QStringLiteral("trash lines"), {22, 22}, {0, 0}, {0, 0}, lines);
    container->addSublayer(trash);
    container->addSublayer(trashLines);

    m_capLayer->setTransform(isOpen() ? platform::LayerTransform::rotation(OpenAngle) : platform::LayerTransform());
    // The order sets the stacking: the can goes in first, so the lid lies on top of it.
    layer()->addSublayer(container);
    layer()->addSublayer(m_capLayer);
}

void TrashAnimationView::setIsOpen(bool open)
{
    RemoveAnimationViewBase::setIsOpen(open);
    m_capLayer->setTransform(open ? platform::LayerTransform::rotation(OpenAngle) : platform::LayerTransform());
    m_host->update();
}

void TrashAnimationView::startAnimating()
{
    const QImage lines = removalAnimationImage(LinesImageName);
    // This return comes before anything is changed, so without the picture no fall starts and one
    // already running goes on.
    if (lines.isNull())
        return;
    // A second start re-configures the same layer: take it out first, so it goes back right
    // under the lid and its running animation is replaced.
    if (m_trashLinesLayer1->superlayer())
        m_trashLinesLayer1->removeFromSuperlayer();
    platform::Layer &layer1 = *m_trashLinesLayer1;
    setUpLayer(layer1, QStringLiteral("trash lines"), {22, 22}, {6, -8}, {0, 0}, lines);
    layer1.setOpacity(1);

    // The target 9 is the y of the can's container, so each fall ends with the copy exactly over
    // the still lines, 17 below its own resting y of -8.
    auto fall = makeRemovalAnimation(QStringLiteral("position.y"), layer()->currentTime() + 0.1, 0.7, 9.0);
    fall->setRepeatCount(std::numeric_limits<double>::infinity());
    layer1.addAnimation(fall, LinesAnimationKey);

    // Taking the lid's index pushes the lid up by one: [can, lid] becomes [can, lines, lid], so
    // the lines pass behind the lid. If the lid is not in the tree, the lines go on top.
    const qsizetype capIndex = layer()->sublayers().indexOf(m_capLayer);
    layer()->insertSublayer(m_trashLinesLayer1, capIndex < 0 ? layer()->sublayers().size() : capIndex);
    m_host->animationsDidChange();
}

void TrashAnimationView::stopAnimating()
{
    m_trashLinesLayer1->removeAllAnimations();
    m_trashLinesLayer1->removeFromSuperlayer();
    m_host->update();
}

ImageView *RemovePermanentllyAnimationView::imageView() const
{
    return m_imageView;
}

LayerHostView *TrashAnimationView::layerHost() const
{
    return m_host;
}

} // namespace purgo
