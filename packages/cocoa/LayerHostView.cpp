#include "packages/cocoa/LayerHostView.h"

#include "platform/animation/LayerPainter.h"
#include "platform/animation/MediaTiming.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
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

/// One frame clock for every view that drives its tree: the views advance together at each
/// frame, so a window with a dozen spinning indicators repaints once a frame, not a dozen times.
class LayerHostFrameDriver final : public QObject
{
public:
    /// The driver of this application; made on first use when `make`, else null until then.
    static LayerHostFrameDriver *shared(bool make = true)
    {
        static QPointer<LayerHostFrameDriver> driver;
        if (!driver && make && QCoreApplication::instance())
            driver = new LayerHostFrameDriver(QCoreApplication::instance());
        return driver;
    }

    void add(LayerHostView *view)
    {
        if (!m_views.contains(view))
            m_views.append(view);
        if (!m_timer.isActive())
            m_timer.start();
    }

    void remove(LayerHostView *view)
    {
        m_views.removeAll(view);
        if (m_views.isEmpty())
            m_timer.stop();
    }

private:
    explicit LayerHostFrameDriver(QObject *parent) : QObject(parent)
    {
        m_timer.setInterval(16);
        connect(&m_timer, &QTimer::timeout, this, &LayerHostFrameDriver::frame);
    }

    void frame()
    {
        // A view may stop, start others or go away while the frame runs.
        const QList<QPointer<LayerHostView>> views = m_views;
        for (const QPointer<LayerHostView> &view : views)
            if (view && view->m_ticking)
                view->tick();
        m_views.removeAll(nullptr);
        if (m_views.isEmpty())
            m_timer.stop();
    }

    QTimer m_timer;
    QList<QPointer<LayerHostView>> m_views;
};

LayerHostView::LayerHostView(QWidget *parent)
    : QWidget(parent)
    , m_root(platform::Layer::create(QStringLiteral("root")))
{
    m_root->setAnchorPoint(QPointF(0, 0));
}

LayerHostView::~LayerHostView()
{
    stopTicking();
    m_root->removeAllAnimations();
}

void LayerHostView::startTicking()
{
    if (m_ticking)
        return;
    if (LayerHostFrameDriver *driver = LayerHostFrameDriver::shared()) {
        m_ticking = true;
        driver->add(this);
    }
}

void LayerHostView::stopTicking()
{
    if (!m_ticking)
        return;
    m_ticking = false;
    // Views outliving the application (or its driver) have nothing to leave.
    if (LayerHostFrameDriver *driver = LayerHostFrameDriver::shared(false))
        driver->remove(this);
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
        stopTicking();
    else
        animationsDidChange();
}

void LayerHostView::animationsDidChange()
{
    update();
    if (isVisible() && !m_ticking && (!m_restsWhenIdle || hasRunningAnimations()))
        startTicking();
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
    stopTicking();
    QWidget::hideEvent(event);
}

void LayerHostView::tick()
{
    m_root->advance(platform::currentMediaTime());
    update();
    if (m_restsWhenIdle && !hasRunningAnimations())
        stopTicking(); // the update above paints the final frame
}

} // namespace purgo
