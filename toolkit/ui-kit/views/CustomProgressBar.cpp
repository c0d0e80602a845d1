/*
 * Grows a fill towards a requested value and slides stripes across it. setProgress() sets the
 * target and step and starts a chain of timers, each scheduled by the one before; runOnGui() takes
 * every firing to tick(), which moves the value and resizes the fill. The fill layer holds the
 * gradient and the candy layer, and the candy layer holds the stripes; all four are made in
 * awakeFromNib(), so methods that touch them check for that first. A generation number turns late
 * callbacks of a stopped chain into no-ops.
 */
#include "toolkit/ui-kit/views/CustomProgressBar.h"

#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/views/SmallViews.h"

#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/animation/Animation.h"
#include "platform/animation/Layer.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>

#include <cmath>
#include <limits>

namespace purgo {

CustomProgressBar::CustomProgressBar(QWidget *parent)
    : View(parent), m_host(new LayerHostView(this)), m_clock(platform::Clock::defaultClock())
{
    m_host->setFlipped(true);
    // The host covers the whole bar, so without this it would take the mouse events meant for the
    // bar.
    m_host->setAttribute(Qt::WA_TransparentForMouseEvents);
}

CustomProgressBar::~CustomProgressBar()
{
    *m_alive = false;
    if (m_timerId)
        m_clock->cancelTimer(m_timerId);
}

QImage CustomProgressBar::patternImage(int height)
{
    const QImage named = namedImage(QStringLiteral("progress1"));
    if (!named.isNull())
        return named;
    // Our own stripes: light bands at 45° over a clear ground, one period 24 points wide.
    const int h = std::max(1, height);
    QImage stripes(24, h, QImage::Format_ARGB32_Premultiplied);
    stripes.fill(Qt::transparent);
    QPainter painter(&stripes);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 70));
    // Bands start one tile width apart, so one cut at the right edge goes on at the left. With h =
    // 20 the band from x = 0 spans 20 to 32 at the top and is cut at 24; the band from x = -24
    // spans -4 to 8 there and supplies the missing 8 points.
    for (int x = -24; x <= 24; x += 24)
        painter.drawPolygon(QPolygonF({QPointF(x, h), QPointF(x + 12, h), QPointF(x + 12 + h, 0), QPointF(x + h, 0)}));
    return stripes;
}

void CustomProgressBar::awakeFromNib()
{
    m_fillLayer = platform::Layer::create(QStringLiteral("fill"));
    m_fillLayer->setMasksToBounds(true);
    m_fillLayer->setCornerRadius(4.0);
    m_gradient = platform::Layer::createGradient(QStringLiteral("gradient"));
    m_gradient->setMasksToBounds(true);
    m_gradient->setStartPoint(QPointF(0, 0.5));
    m_gradient->setEndPoint(QPointF(1, 0.5));
    m_candyLayer = platform::Layer::create(QStringLiteral("candy"));
    m_animateLayer = platform::Layer::create(QStringLiteral("stripes"));
    // Measured at twice the bar's height, the height the stripe layer gets later; the width is the
    // distance of one slide.
    m_imageWidth = int(patternImage(std::max(1, height() * 2)).deviceIndependentSize().width());
    m_candyAnimatable = true;
    m_progressValueCurrent = 0.0f;
    m_progressValueFinal = 0.0f;
    m_progressValueStep = 0.0f;
    m_fillLayer->addSublayer(m_gradient);
    m_host->rootLayer()->addSublayer(m_fillLayer);
    // The stripe layer has no frame yet, so startCandyAnimation() calls this again once it has set
    // one.
    updateLayer();
    // The step is 0 here, so the chain ends at its first tick without touching the layers.
    setProgress(0.0f, false);
}

void CustomProgressBar::updateLayer()
{
    if (!m_gradient)
        return;
    const QColor fill = color(FigmaColor::bg_3).resolved(AppAppearance::of(palette()));
    m_gradient->setColors({fill, fill});
    // The pattern as the layer's background: tiled across the whole layer.
    const QRectF bounds = m_animateLayer->bounds();
    // At least one point each way, since a painter cannot work on an empty image.
    const QSize size = bounds.size().toSize().expandedTo(QSize(1, 1));
    const QImage tile = patternImage(size.height());
    QImage tiled(size, QImage::Format_ARGB32_Premultiplied);
    tiled.fill(Qt::transparent);
    QPainter painter(&tiled);
    painter.drawTiledPixmap(QRect(QPoint(), size), QPixmap::fromImage(tile));
    painter.end();
    m_animateLayer->setContents(tiled);
}

// Runs the callable at once on the GUI thread and queues it from any other. The weak flag is
// tested when the callable runs, not when it is queued, so one that outlives the bar does nothing.
void CustomProgressBar::runOnGui(std::function<void()> fn)
{
    const std::weak_ptr<bool> alive = m_alive;
    auto guarded = [alive, fn = std::move(fn)] {
        if (const auto flag = alive.lock(); flag && *flag)
            fn();
    };
    if (platform::isMainThread())
        guarded();
    else
        platform::onMain(std::move(guarded));
}

void CustomProgressBar::scheduleTick(qint64 intervalMs)
{
    const quint64 generation = m_timerGeneration;
    m_timerId = m_clock->scheduleTimer(intervalMs, [this, generation, intervalMs] {
        runOnGui([this, generation, intervalMs] {
            if (!m_timerRunning || generation != m_timerGeneration)
                return;
            tick();
            // tick() may just have ended the chain through stopForced(); scheduling regardless
            // would start it again.
            if (m_timerRunning && generation == m_timerGeneration)
                scheduleTick(intervalMs);
        });
    });
}

// A value equal to the last target is accepted and restarts the chain from where the fill stands.
// Going from 0 to 0.6 gives a step of 0.02 every 33 ms, about one second; going from 0.4 to
// exactly 1.0 gives the same step every 7 ms, about 0.2 s.
void CustomProgressBar::setProgress(float value, bool forced)
{
    // A forced call changes nothing, as the callers have always had it.
    if (m_progressValueFinal > value || forced)
        return;
    m_progressValueFinal = value;
    if (m_progressValueCurrent > value)
        m_progressValueCurrent = value;
    m_progressValueStep = (m_progressValueFinal - m_progressValueCurrent) / 30.0f;
    // The old timer must go before a new one is scheduled, or two chains would advance the same
    // value.
    stopForced();
    m_intervalMs = value == 1.0f ? 7 : 33; // 1/150 s and 1/30 s
    m_timerRunning = true;
    ++m_timerGeneration;
    scheduleTick(m_intervalMs);
}

// Leaves the current and final values alone, so a later setProgress() continues from the width
// already reached. A timer id of 0 means that none is pending.
void CustomProgressBar::stopForced()
{
    m_timerRunning = false;
    ++m_timerGeneration;
    if (m_timerId) {
        m_clock->cancelTimer(m_timerId);
        m_timerId = 0;
    }
}

void CustomProgressBar::tick()
{
    m_progressValueCurrent += m_progressValueStep;
    if (m_progressValueStep == 0.0f) {
        stopForced();
        return;
    }
    // The test is strict: a value that lands exactly on the target ticks once more, is then
    // clamped back to it and stops.
    if (m_progressValueCurrent > m_progressValueFinal) {
        m_progressValueCurrent = m_progressValueFinal;
        stopForced();
        if (m_completionOnFinish && m_progressValueCurrent == 1.0f) {
            const std::weak_ptr<bool> alive = m_alive;
            // This timer's id is not kept, so stopForced() does not cancel it. The completion is
            // read when it fires, so one set during the wait is the one called.
            m_clock->scheduleTimer(200, [this, alive] {
                if (alive.expired())
                    return;
                runOnGui([this] {
                    // The member is emptied before the call, which makes it run once and lets the
                    // completion install a new one.
                    if (const std::function<void()> completion = std::exchange(m_completionOnFinish, {}))
                        completion();
                });
            });
        }
    }
    if (!m_fillLayer)
        return;
    // Without the candy animation the fill leaves the bar. With it the fill stays in place (taking
    // it out and back would end the stripes' slide in this layer tree) at the new width.
    if (!m_candyAnimatable) {
        m_fillLayer->removeFromSuperlayer();
    } else {
        // Cut down to whole points: a width of 205 at 0.5 gives 102.
        const double fillWidth = std::trunc(width() * double(m_progressValueCurrent));
        m_fillLayer->setFrame(QRectF(0, 0, fillWidth, height()));
        m_gradient->setFrame(QRectF(QPointF(), m_fillLayer->bounds().size()));
        if (m_gradient->superlayer() != m_fillLayer.get())
            m_fillLayer->insertSublayer(m_gradient, 0);
        if (m_fillLayer->superlayer() != m_host->rootLayer().get())
            m_host->rootLayer()->addSublayer(m_fillLayer);
    }
    m_host->update();
}

void CustomProgressBar::turnOnCandyAnimation(bool on)
{
    cleanLayers();
    // Set after the old layers are detached and before the start, which reads it to decide whether
    // the stripes slide.
    m_candyAnimatable = on;
    if (on)
        startCandyAnimation();
    if (m_candyLayer && m_fillLayer)
        m_candyLayer->setZPosition(m_fillLayer->zPosition() + 1);
}

void CustomProgressBar::cleanLayers()
{
    if (!m_fillLayer)
        return;
    m_fillLayer->removeFromSuperlayer();
    m_candyLayer->removeFromSuperlayer();
    // Walks a copy, because removing a sublayer changes the list being read.
    for (const platform::LayerPtr &sub : QList<platform::LayerPtr>(m_fillLayer->sublayers())) {
        if (sub != m_gradient)
            sub->removeFromSuperlayer();
    }
    for (const platform::LayerPtr &sub : QList<platform::LayerPtr>(m_candyLayer->sublayers()))
        sub->removeFromSuperlayer();
}

void CustomProgressBar::startCandyAnimation()
{
    if (!m_fillLayer)
        return;
    m_host->rootLayer()->addSublayer(m_fillLayer);
    m_candyLayer->removeFromSuperlayer();
    m_candyLayer->setFrame(QRectF(0, 0, 2.0 * width(), 2.0 * height()));
    m_candyLayer->setMasksToBounds(true);
    m_fillLayer->addSublayer(m_candyLayer);
    if (!m_candyLayer->sublayers().contains(m_animateLayer)) {
        // The extra image widths keep the bar covered while the stripes slide by one: a bar of 200
        // with a pattern of 24 gets stripes 448 wide. The frame must be set before updateLayer(),
        // which tiles the image to the layer's bounds.
        m_animateLayer->setFrame(QRectF(0, 0, 2.0 * (width() + m_imageWidth), 2.0 * height()));
        m_candyLayer->addSublayer(m_animateLayer);
        updateLayer();
    }
    if (m_candyAnimatable)
        startAnimationForLayer(m_animateLayer);
}

// Slides by exactly one pattern width in half a second, so the last frame looks like the first and
// the repeat shows no jump.
void CustomProgressBar::startAnimationForLayer(const platform::LayerPtr &layer)
{
    if (!layer)
        return;
    auto slide = platform::BasicAnimation::create(QStringLiteral("position"));
    slide->setDuration(0.5);
    slide->setFromValue(QPointF(-m_imageWidth, 0));
    slide->setToValue(QPointF(0, 0));
    slide->setRepeatCount(double(std::numeric_limits<float>::max()));
    layer->setPosition(QPointF(0, 0));
    layer->addAnimation(slide, QStringLiteral("position"));
}

void CustomProgressBar::resizeEvent(QResizeEvent *event)
{
    View::resizeEvent(event);
    m_host->setGeometry(rect());
}

void CustomProgressBar::changeEvent(QEvent *event)
{
    View::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        updateLayer();
}

} // namespace purgo
