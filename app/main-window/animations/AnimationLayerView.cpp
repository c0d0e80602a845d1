#include "app/main-window/animations/AnimationLayerView.h"

#include "platform/animation/LayerPainter.h"
#include "platform/animation/MediaTiming.h"

#include <QtGui/QPainter>

namespace purgo {

namespace {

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

AnimationLayerView::AnimationLayerView(QWidget *parent) : QWidget(parent), m_root(platform::Layer::create(QStringLiteral("root")))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_root->setAnchorPoint(QPointF(0, 0));
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, &AnimationLayerView::tick);
}

AnimationLayerView::~AnimationLayerView()
{
    m_root->removeAllAnimations();
}

void AnimationLayerView::setRootLayer(platform::LayerPtr root)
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

void AnimationLayerView::animationsDidChange()
{
    update();
    if (isVisible() && !m_timer.isActive() && hasRunningAnimations())
        m_timer.start();
}

bool AnimationLayerView::hasRunningAnimations() const
{
    return runs(*m_root);
}

QImage AnimationLayerView::renderAt(double mediaTime) const
{
    return platform::LayerPainter::render(*m_root, size(), mediaTime);
}

void AnimationLayerView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    platform::LayerPainter::paint(painter, *m_root, platform::currentMediaTime());
}

void AnimationLayerView::resizeEvent(QResizeEvent *event)
{
    m_root->setBounds(QRectF(0, 0, width(), height()));
    m_root->setPosition(QPointF(0, 0));
    QWidget::resizeEvent(event);
}

void AnimationLayerView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    animationsDidChange();
}

void AnimationLayerView::hideEvent(QHideEvent *event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}

void AnimationLayerView::tick()
{
    m_root->advance(platform::currentMediaTime());
    update();
    if (!hasRunningAnimations())
        m_timer.stop(); // the last frame is painted by the update above
}

} // namespace purgo
