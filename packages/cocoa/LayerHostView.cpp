#include "packages/cocoa/LayerHostView.h"

#include "platform/animation/LayerPainter.h"
#include "platform/animation/MediaTiming.h"

#include <QtGui/QPainter>

namespace purgo {

using platform::LayerPainter;

namespace {

/// Whether an animation of `layer` or of a layer below it has not ended yet.
bool runs(const platform::Layer &layer)
{
    const double time = layer.currentTime();
    for (const QString &key : layer.animationKeys())
        if (const platform::AnimationPtr animation = layer.animationForKey(key); animation && !animation->hasEnded(time))
            return true;
    for (const platform::LayerPtr &sublayer : layer.sublayers())
        if (runs(*sublayer))
            return true;
    return false;
}

} // namespace

LayerHostView::LayerHostView(QWidget *parent)
    : QWidget(parent)
    , m_root(platform::Layer::create(QStringLiteral("root")))
{
    m_root->setAnchorPoint(QPointF(0, 0));
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, &LayerHostView::tick);
}

LayerHostView::~LayerHostView()
{
    m_root->removeAllAnimations();
}

void LayerHostView::setRootLayer(platform::LayerPtr root)
{
    if (!root)
        root = platform::Layer::create(QStringLiteral("root"));
    if (root == m_root)
        return;
    m_root->removeAllAnimations();
    m_root = std::move(root);
    m_root->removeFromSuperlayer();
    m_root->setAnchorPoint(QPointF(0, 0));
    m_root->setBounds(QRectF(0, 0, width(), height()));
    m_root->setPosition(QPointF(0, 0));
    animationsDidChange();
}

void LayerHostView::setFlipped(bool flipped)
{
    m_flipped = flipped;
    update();
}

void LayerHostView::setRestsWhenIdle(bool rests)
{
    m_restsWhenIdle = rests;
    if (rests && !hasRunningAnimations())
        m_timer.stop();
    else
        animationsDidChange();
}

void LayerHostView::animationsDidChange()
{
    update();
    if (isVisible() && !m_timer.isActive() && (!m_restsWhenIdle || hasRunningAnimations()))
        m_timer.start();
}

bool LayerHostView::hasRunningAnimations() const
{
    return runs(*m_root);
}

QImage LayerHostView::renderAt(double mediaTime) const
{
    return LayerPainter::render(*m_root, size(), mediaTime,
                                m_flipped ? LayerPainter::Origin::TopLeft : LayerPainter::Origin::BottomLeft);
}

void LayerHostView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    LayerPainter::paint(painter, *m_root, platform::currentMediaTime(),
                        m_flipped ? LayerPainter::Origin::TopLeft : LayerPainter::Origin::BottomLeft, height());
}

void LayerHostView::resizeEvent(QResizeEvent *event)
{
    m_root->setBounds(QRectF(0, 0, width(), height()));
    m_root->setPosition(QPointF(0, 0));
    QWidget::resizeEvent(event);
}

void LayerHostView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    animationsDidChange();
}

void LayerHostView::hideEvent(QHideEvent *event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}

void LayerHostView::tick()
{
    m_root->advance(platform::currentMediaTime());
    update();
    if (m_restsWhenIdle && !hasRunningAnimations())
        m_timer.stop(); // the update above paints the final frame
}

} // namespace purgo
