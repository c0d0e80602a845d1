#include "toolkit/cocoa/LayerHostView.h"

#include "platform/animation/LayerPainter.h"
#include "platform/animation/MediaTiming.h"

#include <QtCore/QAtomicInteger>
#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>
#include <QtGui/QColorSpace>
#include <QtGui/QPaintEngine>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtGui/QWindow>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <span>
#include <utility>

namespace purgo {

using platform::LayerPainter;

namespace {

QAtomicInteger<qint64> poolFrames;
bool poolPainting = true;

/// The widget's place in its window's backing store as a device of its own: a painter begun on
/// it paints into `store` (the same pixels, at the same offset, as the widget's own painter)
/// and reports the widget's metrics, as that painter's device does.
class StoreCanvas final : public QPaintDevice
{
public:
    StoreCanvas(QImage &store, const QPoint &offset, const QHash<PaintDeviceMetric, int> &metrics)
        : m_store(store), m_offset(offset), m_metrics(metrics)
    {
    }
    ~StoreCanvas() override = default;

    [[nodiscard]] QPaintEngine *paintEngine() const override { return nullptr; }

protected:
    [[nodiscard]] int metric(PaintDeviceMetric metric) const override { return m_metrics.value(metric, 0); }
    [[nodiscard]] QPaintDevice *redirected(QPoint *offset) const override
    {
        *offset = m_offset;
        return &m_store;
    }

private:
    QImage &m_store;
    QPoint m_offset;
    QHash<PaintDeviceMetric, int> m_metrics;
};

/// One thread of the global thread pool, kept while frames come (and for a while after) to paint
/// them: one thread, so that the fonts and glyphs it prepares for one frame serve the next (each
/// thread has its own, and loading them again costs more than the frame). A looping scene paints
/// such frames a few times a second, with pauses of a second or more between them: the thread is
/// kept over those too, and given back to the pool after a few seconds without a frame or, at
/// the latest, with the application.
class FramePainterThread final
{
public:
    static FramePainterThread &shared()
    {
        // Made after the pool, so that it goes first at exit and ends its loop: the pool waits for
        // its threads when it goes.
        QThreadPool::globalInstance();
        static FramePainterThread thread;
        return thread;
    }

    ~FramePainterThread() { stop(); }

    /// Runs `job` on the thread and returns once it ran; false (not run) when the pool has no
    /// thread to spare or no application runs.
    bool run(const std::function<void()> &job)
    {
        QCoreApplication *application = QCoreApplication::instance();
        if (!application || QCoreApplication::closingDown())
            return false;
        std::unique_lock lock(m_mutex);
        if (!m_running) {
            if (m_application != application) {
                // Ends the loop as the application goes, before it waits for the pool's threads.
                qAddPostRoutine([] { shared().stop(); });
                m_application = application;
            }
            if (!QThreadPool::globalInstance()->tryStart([this] { loop(); }))
                return false;
            m_running = true;
        }
        m_job = &job;
        m_wake.notify_one();
        m_finished.wait(lock, [this] { return !m_job && m_ran; });
        m_ran = false;
        return true;
    }

private:
    FramePainterThread() = default;

    void loop()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            // Idle for a while: the thread goes back to the pool.
            m_wake.wait_for(lock, std::chrono::milliseconds(idleMilliseconds), [this] { return m_job || m_stopping; });
            if (!m_job) {
                m_stopping = false;
                m_running = false;
                m_finished.notify_all();
                return;
            }
            const std::function<void()> *job = std::exchange(m_job, nullptr);
            lock.unlock();
            (*job)();
            lock.lock();
            m_ran = true;
            m_finished.notify_all();
        }
    }

    void stop()
    {
        std::unique_lock lock(m_mutex);
        m_application = nullptr;
        if (!m_running)
            return;
        m_stopping = true;
        m_wake.notify_one();
        m_finished.wait(lock, [this] { return !m_running; });
    }

    static constexpr int idleMilliseconds = 5000;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_finished;
    const std::function<void()> *m_job = nullptr;
    bool m_ran = false;
    bool m_running = false;
    bool m_stopping = false;
    QCoreApplication *m_application = nullptr;
};

/// Qt's raster engine cuts a fill of more than a few dozen runs of pixels (a glyph at a fraction
/// of full opacity, say) into slices for the global thread pool and waits for them, unless it
/// already runs on a thread of that pool: for the small fills of a frame, waking the pool's
/// threads costs many times the fill. This paints the frame on a pool thread, into the backing
/// store's own pixels and with the widget painter's state, while the GUI thread waits: the same
/// operations on the same pixels, the runs filled one after the other. For solid colours that
/// is the same picture; images and gradients are sampled along each run from where it starts,
/// and Qt joins neighbouring runs only within a slice, so their frames stay on the GUI thread.
/// False (nothing painted) where it cannot be the same painting: a device other than a raster
/// image, a painter whose state was changed, no thread to spare in the pool.
bool paintOnPoolThread(QPainter &painter, const QWidget &widget, const QHash<QPaintDevice::PaintDeviceMetric, int> &metrics,
                       const QRegion &region, const std::function<void(QPainter &)> &paint)
{
    if (!poolPainting)
        return false;
    QPaintEngine *engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice()
        || engine->paintDevice()->devType() != QInternal::Image)
        return false;
    auto *store = static_cast<QImage *>(engine->paintDevice());
    if (store->depth() != 32 || painter.hasClipping() || painter.font() != QFont()
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    if (QThreadPool::globalInstance()->contains(QThread::currentThread()))
        return false;

    // The painter's begin detached the store's pixels: they are the widget painter's alone.
    QImage pixels(const_cast<uchar *>(store->constBits()), store->width(), store->height(), store->bytesPerLine(),
                  store->format());
    pixels.setDevicePixelRatio(store->devicePixelRatio());
    pixels.setColorSpace(store->colorSpace());
    // The widget painter's offset into the store; where its device transform is another, the
    // frame is left to that painter.
    const QTransform device = painter.deviceTransform();
    const QPoint offset = widget.mapTo(widget.window(), QPoint(0, 0));
    const QPainter::RenderHints hints = painter.renderHints();
    const Qt::LayoutDirection direction = painter.layoutDirection();
    const QFont font = painter.font();
    const QPen pen = painter.pen();
    const QBrush brush = painter.brush();
    const QPointF brushOrigin = painter.brushOrigin();
    const QBrush background = painter.background();
    const Qt::BGMode backgroundMode = painter.backgroundMode();
    const qreal opacity = painter.opacity();

    bool painted = false;
    const bool ran = FramePainterThread::shared().run([&] {
        StoreCanvas canvas(pixels, -offset, metrics);
        QPainter poolPainter(&canvas);
        if (!poolPainter.isActive() || poolPainter.deviceTransform() != device)
            return;
        poolPainter.setRenderHints(~QPainter::RenderHints(), false);
        poolPainter.setRenderHints(hints);
        poolPainter.setLayoutDirection(direction);
        poolPainter.setFont(font);
        poolPainter.setPen(pen);
        poolPainter.setBrush(brush);
        poolPainter.setBrushOrigin(brushOrigin);
        poolPainter.setBackground(background);
        poolPainter.setBackgroundMode(backgroundMode);
        poolPainter.setOpacity(opacity);
        poolPainter.setClipRegion(region);
        paint(poolPainter);
        painted = true;
    });
    if (!ran || !painted)
        return false;
    poolFrames.fetchAndAddRelaxed(1);
    return true;
}

} // namespace

FrameVisibility::FrameVisibility(QWidget *widget, std::function<void()> changed)
    : QObject(widget), m_widget(widget), m_changed(std::move(changed))
{
}

FrameVisibility::~FrameVisibility()
{
    stopWatching();
}

bool FrameVisibility::isSeen() const
{
    if (!m_widget->isVisible())
        return false;
    const QWidget *top = m_widget->window();
    if (top->isMinimized())
        return false;
    const QWindow *handle = top->windowHandle();
    return handle && handle->isExposed();
}

void FrameVisibility::stopWatching()
{
    if (m_window)
        m_window->removeEventFilter(this);
    if (m_handle)
        m_handle->removeEventFilter(this);
    m_window = nullptr;
    m_handle = nullptr;
}

void FrameVisibility::follow()
{
    QWidget *top = m_widget->window();
    QWindow *handle = top->windowHandle();
    if (m_window == top && m_handle == handle)
        return;
    stopWatching();
    m_window = top;
    top->installEventFilter(this);
    m_handle = handle;
    if (handle)
        handle->installEventFilter(this);
}

bool FrameVisibility::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    const bool window = watched == m_window.data()
        && (type == QEvent::WindowStateChange || type == QEvent::WinIdChange || type == QEvent::Show);
    const bool handle = watched == m_handle.data() && type == QEvent::Expose;
    if (window || handle) {
        // The handle may be new (a native window made or remade).
        if (window)
            follow();
        if (m_changed)
            m_changed();
    }
    return QObject::eventFilter(watched, event);
}

/// One frame clock for every view whose animations run where they are seen: the views advance together at each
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
        if (!view->loopingAt(platform::currentMediaTime()))
            pace(false);
        if (!m_timer.isActive())
            m_timer.start();
    }

    void remove(LayerHostView *view)
    {
        m_views.removeAll(view);
        if (m_views.isEmpty())
            m_timer.stop();
    }

    /// Frames come at the display's rate again from the next one on (a view stopped looping).
    void everyFrame() { pace(false); }

private:
    static constexpr int frameMilliseconds = 16;

    explicit LayerHostFrameDriver(QObject *parent) : QObject(parent)
    {
        m_timer.setInterval(frameMilliseconds);
        connect(&m_timer, &QTimer::timeout, this, &LayerHostFrameDriver::frame);
    }

    void frame()
    {
        // A view may stop, start others or go away while the frame runs.
        const QList<QPointer<LayerHostView>> views = m_views;
        const double now = platform::currentMediaTime();
        bool loops = true;
        for (const QPointer<LayerHostView> &view : views) {
            if (view && view->m_ticking && !view->tooSoonForLoop(now))
                view->tick();
            if (view && view->m_ticking && !view->loopingAt(now))
                loops = false;
        }
        m_views.removeAll(nullptr);
        if (m_views.isEmpty())
            m_timer.stop();
        else
            pace(loops);
    }

    /// While every view it drives is a loop, the clock comes no more often than a loop takes
    /// frames: a wake-up between two of them would find nothing to do.
    void pace(bool loops)
    {
        const int interval = loops ? int(std::lround(LayerHostView::LoopFrameInterval * 1000.0)) : frameMilliseconds;
        if (m_timer.interval() != interval)
            m_timer.setInterval(interval);
    }

    QTimer m_timer;
    QList<QPointer<LayerHostView>> m_views;
};

LayerHostView::LayerHostView(QWidget *parent)
    : QWidget(parent)
    , m_root(platform::Layer::create(QStringLiteral("root")))
    , m_visibility(new FrameVisibility(this, [this] {
        // A window that comes into view paints the frame of that moment and takes frames
        // again; one that goes out of view stops them.
        m_animatedParts.clear();
        m_nextVisibleChange = 0.0;
        if (m_visibility->isSeen())
            wake();
        if (!m_inTick)
            schedule(platform::currentMediaTime());
    }))
{
    m_root->setAnchorPoint(QPointF(0, 0));
    m_root->setTreeObserver(this);
}

LayerHostView::~LayerHostView()
{
    stopTicking();
    m_root->setTreeObserver(nullptr);
    m_root->removeAllAnimations();
    // The window closes in the widget's own destructor, after this one: what it tells the
    // visibility's watcher then reaches no host view.
    delete std::exchange(m_visibility, nullptr);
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

bool LayerHostView::isWaiting() const
{
    return m_wake && m_wake->isActive();
}

bool LayerHostView::isLooping() const
{
    return loopingAt(platform::currentMediaTime());
}

bool LayerHostView::loopingAt(double now) const
{
    return m_movingSince && now - *m_movingSince >= LoopAfter;
}

bool LayerHostView::tooSoonForLoop(double now) const
{
    // The frame clock may come a few milliseconds early.
    constexpr double earliness = 0.004;
    return loopingAt(now) && m_tickedAt && now - *m_tickedAt < LoopFrameInterval - earliness;
}

bool LayerHostView::framesAreSeen(std::optional<double> clock) const
{
    if (!m_visibility->isSeen())
        return false;
    // Working out what covers the view walks its window's widgets: done again at most ten times
    // a second while frames come (and at once when the view is repainted).
    const double now = clock ? *clock : platform::currentMediaTime();
    if (!m_uncoveredAt || now - *m_uncoveredAt >= 0.1 || now < *m_uncoveredAt) {
        m_uncovered = !visibleRegion().isEmpty();
        m_uncoveredAt = now;
    }
    return m_uncovered;
}

void LayerHostView::setRootLayer(platform::LayerPtr root)
{
    if (!root)
        root = platform::Layer::create(QStringLiteral("root"));
    if (root == m_root)
        return;
    m_root->setTreeObserver(nullptr);
    m_root->removeAllAnimations();
    m_resting = false;
    m_playingSince.reset();
    m_root = std::move(root);
    m_root->removeFromSuperlayer();
    m_root->setAnchorPoint(QPointF(0, 0));
    m_root->setBounds(QRectF(0, 0, width(), height()));
    m_root->setPosition(QPointF(0, 0));
    m_root->setTreeObserver(this);
    animationsDidChange();
}

void LayerHostView::setRestAfter(std::optional<double> seconds)
{
    m_restAfter = seconds;
    if (!seconds)
        wake();
}

void LayerHostView::wake()
{
    m_playingSince.reset();
    if (!m_resting)
        return;
    m_resting = false;
    // The tree's time goes on from the frame it rests on: its begin is moved to now.
    const double time = m_root->timeOffset();
    m_root->setBeginTime(platform::currentMediaTime());
    m_root->setTimeOffset(time);
    m_root->setSpeed(m_speedBeforeRest);
}

void LayerHostView::rest(double now)
{
    const double time = m_root->convertTime(now, nullptr);
    m_speedBeforeRest = m_root->speed();
    // The tree is scheduled once below, not at each of these changes.
    const bool inTick = std::exchange(m_inTick, true);
    m_root->setSpeed(0.0);
    m_root->setTimeOffset(time);
    m_inTick = inTick;
    m_resting = true;
    m_playingSince.reset();
    // Parts that kept an earlier picture (moved by less than they are painted for) are painted
    // at the resting time: the whole view once.
    m_animatedParts.clear();
    m_nextVisibleChange = 0.0;
    m_treeChanged = true;
    update();
    schedule(now);
}

void LayerHostView::setFlipped(bool flipped)
{
    m_flipped = flipped;
    update();
}

void LayerHostView::animationsDidChange()
{
    m_nextVisibleChange = 0.0;
    m_treeChanged = true;
    update();
    if (!m_inTick)
        schedule(platform::currentMediaTime());
}

void LayerHostView::layerTreeDidChange(const platform::Layer &, bool animations)
{
    m_nextEnd.reset();
    if (!animations) {
        // Something else than motion changed: not a loop left to itself (any more).
        if (m_movingSince && m_ticking)
            if (LayerHostFrameDriver *driver = LayerHostFrameDriver::shared(false))
                driver->everyFrame();
        m_movingSince.reset();
        // A model value, a timing, a sublayer or a mask: the whole view is painted again.
        if (!m_treeChanged) {
            m_treeChanged = true;
            update();
        }
        return;
    }
    // An animation added, removed or ended repaints only where its layer showed and shows. While
    // the view ticks (or advances the tree), the tick does that and looks at the animations.
    if (m_ticking || m_inTick)
        return;
    m_nextVisibleChange = 0.0;
    const double now = platform::currentMediaTime();
    repaintChangedLayers(now);
    schedule(now);
}

void LayerHostView::layerAnimationsWillChange(const platform::Layer &layer)
{
    if (m_treeChanged || !m_paintedTime || !m_visibility->isSeen())
        return; // the whole view is painted next anyway, or nothing is seen
    // A moving part followed from frame to frame is on screen where it was last painted (an
    // ended repetition handing over to the next one changes the animations of such a part).
    const auto followed = std::find_if(m_animatedParts.cbegin(), m_animatedParts.cend(), [&](const PaintedPart &part) {
        return part.layer.lock().get() == &layer;
    });
    m_changedArea += followed != m_animatedParts.cend()
        ? followed->rect
        : LayerPainter::paintedArea(*m_root, layer, *m_paintedTime, QRectF(rect()), origin()).toAlignedRect();
    m_changedLayers.push_back(layer.weak_from_this());
}

void LayerHostView::repaintChangedLayers(double time)
{
    if (m_changedLayers.empty())
        return;
    QRegion area = std::exchange(m_changedArea, {});
    for (const auto &weak : std::exchange(m_changedLayers, {})) {
        const auto layer = weak.lock();
        if (!layer)
            continue;
        // A part this frame repaints where it is now already has that place in the frame.
        const bool repainted = std::any_of(m_animatedParts.cbegin(), m_animatedParts.cend(), [&](const PaintedPart &part) {
            return part.time == time && part.layer.lock() == layer;
        });
        if (!repainted)
            area += LayerPainter::paintedArea(*m_root, *layer, time, QRectF(rect()), origin()).toAlignedRect();
    }
    if (!m_treeChanged && !area.isEmpty())
        update(area);
}

void LayerHostView::schedule(double now, std::optional<bool> seen, std::optional<platform::AnimationSchedule> known)
{
    m_nextEnd.reset();
    if (!isVisible()) {
        stopTicking();
        m_movingSince.reset();
        if (m_wake)
            m_wake->stop();
        return;
    }
    const platform::AnimationSchedule plan = known ? *known : m_root->animationSchedule(now);
    if (plan.nextEnd && *plan.nextEnd > now)
        m_nextEnd = plan.nextEnd;
    // A tree with nothing left to move has ended its play: the next one counts afresh.
    if (!plan.nextFrame)
        m_playingSince.reset();
    // Frames while an animation moves where it can be seen; otherwise the tree is only advanced
    // when an animation ends (or, seen, when one begins).
    const bool frames = seen ? *seen : framesAreSeen();
    std::optional<double> at = plan.nextEnd;
    if (frames && plan.nextFrame)
        at = at ? std::min(*at, *plan.nextFrame) : plan.nextFrame;
    if (frames && at && *at <= now) {
        if (!m_movingSince)
            m_movingSince = now;
        if (!m_playingSince)
            m_playingSince = now;
        // A picture that moves by less than a part of a pixel a frame takes its next frame when
        // it has moved that far (or an animation ends before then); a loop no sooner than its
        // frames come.
        if (m_nextVisibleChange > now && !(plan.nextEnd && *plan.nextEnd <= now)) {
            double next = m_nextVisibleChange;
            if (loopingAt(now))
                next = std::max(next, m_tickedAt.value_or(now) + LoopFrameInterval);
            at = plan.nextEnd ? std::min(*plan.nextEnd, next) : next;
        } else {
            if (m_wake)
                m_wake->stop();
            startTicking();
            return;
        }
    } else {
        m_movingSince.reset();
    }
    stopTicking();
    if (!at) {
        if (m_wake)
            m_wake->stop();
        return;
    }
    if (!m_wake) {
        m_wake = new QTimer(this);
        m_wake->setSingleShot(true);
        m_wake->setTimerType(Qt::PreciseTimer);
        connect(m_wake, &QTimer::timeout, this, &LayerHostView::tick);
    }
    constexpr double longest = 24.0 * 3600.0; // a day: a wake-up then finds the next one
    m_wake->start(int(std::ceil(std::clamp(*at - now, 0.0, longest) * 1000.0)));
}

QImage LayerHostView::renderAt(double mediaTime) const
{
    return LayerPainter::render(*m_root, size(), mediaTime,
                                m_flipped ? LayerPainter::Origin::TopLeft : LayerPainter::Origin::BottomLeft);
}

void LayerHostView::paintEvent(QPaintEvent *event)
{
    // A view that was wholly covered takes frames again once something of it shows (the
    // widget that covered it went, and what was behind it is painted).
    if (!m_uncovered && !m_ticking && !m_inTick && !isWaiting()) {
        m_uncoveredAt.reset();
        schedule(platform::currentMediaTime());
    }
    if (m_treeChanged) {
        m_changedLayers.clear();
        m_changedArea = {};
    }
    m_treeChanged = false;
    // While the view drives the tree, a frame shows the time its tick measured the changed
    // places at.
    const double time = (m_ticking || m_nextVisibleChange > 0) && m_frameTime > 0 ? m_frameTime
                                                                                   : platform::currentMediaTime();
    m_paintedTime = time;
    const auto origin = m_flipped ? LayerPainter::Origin::TopLeft : LayerPainter::Origin::BottomLeft;
    const double canvasHeight = height();
    // Only the layers that reach the repainted part are drawn; a view over a part that another
    // view repaints, where none of its layers reaches, draws nothing.
    const QRegion &within = event->region();
    if (!LayerPainter::paintsWithin(*m_root, time, within, origin, canvasHeight))
        return;
    QPainter painter(this);
    const auto paint = [&](QPainter &target) {
        LayerPainter::paint(target, *m_root, time, origin, canvasHeight, within, m_textLayouts);
    };
    if (LayerPainter::fillsWithSolidColoursOnly(*m_root, time)) {
        // The device the pool thread's painter reports: the widget's metrics. A widget has no
        // colour count of its own (asking for one warns, on every frame); the canvas reports
        // none, as a 32-bit image does.
        QHash<PaintDeviceMetric, int> metrics;
        for (auto which : {PdmWidth, PdmHeight, PdmWidthMM, PdmHeightMM, PdmDepth, PdmDpiX, PdmDpiY, PdmPhysicalDpiX,
                           PdmPhysicalDpiY, PdmDevicePixelRatio, PdmDevicePixelRatioScaled})
            metrics.insert(which, metric(which));
        if (paintOnPoolThread(painter, *this, metrics, event->region(), paint))
            return;
    }
    paint(painter);
}

qint64 LayerHostView::framesPaintedOnPoolThread()
{
    return poolFrames.loadRelaxed();
}

void LayerHostView::setPaintsOnPoolThread(bool on)
{
    poolPainting = on;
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
    m_visibility->follow();
    wake();
    animationsDidChange();
}

void LayerHostView::hideEvent(QHideEvent *event)
{
    stopTicking();
    m_movingSince.reset();
    if (m_wake)
        m_wake->stop();
    m_animatedParts.clear();
    m_changedLayers.clear();
    m_changedArea = {};
    QWidget::hideEvent(event);
}

void LayerHostView::tick()
{
    ++m_advances;
    const double clock = platform::currentMediaTime();
    // A loop shows the display frame nearest to the clock, a later one than it showed last: the
    // frame after it, which the look-ahead below works out, is then the one a loop shows next.
    double now = clock;
    if (loopingAt(clock)) {
        now = displayFrameTime(std::llround(clock / DisplayFrame));
        if (now <= m_frameTime)
            now = displayFrameTime(std::llround(m_frameTime / DisplayFrame) + 1);
    }
    m_tickedAt = clock;
    // A delegate told of an ended animation may change the tree, or close the view.
    const QPointer<LayerHostView> alive(this);
    const platform::LayerPtr root = m_root;
    // Nothing ends before the first end the last frame found, unless the tree changed since.
    if (!m_nextEnd || now >= *m_nextEnd) {
        m_inTick = true;
        root->advance(now);
        if (!alive)
            return;
        m_inTick = false;
    }
    // Asked once a frame (what covers the view is looked at again ten times a second).
    const bool seen = framesAreSeen(clock);
    if (!seen) {
        // Nobody sees the frames (hidden, minimised, covered or unmapped): none are painted, and
        // the next exposure paints the frame of that moment.
        m_animatedParts.clear();
        m_changedLayers.clear();
        m_changedArea = {};
        schedule(now, false);
        return;
    }
    m_frameTime = now;
    // Only what changed is painted again: everything after a change of a layer (the change
    // asked for that already), else the places of the running animations now and at the last
    // frame.
    // A part that moved by less than a visible shift since it was painted keeps its picture
    // (unless a neighbour's repaint reaches it).
    std::vector<PaintedPart> parts;
    QRegion dirty;
    double recentRate = 0.0; // how fast the parts moved since they were painted, in device pixels a second
    const platform::AnimationSchedule plan = m_root->animationSchedule(now);
    if (plan.nextFrame && *plan.nextFrame <= now)
        for (const LayerPainter::AnimatedPart &moving : LayerPainter::animatedParts(*m_root, now, QRectF(rect()), origin())) {
            const QRect area = moving.rect.toAlignedRect();
            const auto layer = moving.layer.lock();
            const auto before = std::find_if(m_animatedParts.begin(), m_animatedParts.end(), [&](const PaintedPart &part) {
                return layer && part.layer.lock() == layer;
            });
            if (before != m_animatedParts.end()) {
                const double shift = LayerPainter::largestShift(*m_root, *layer, before->time, now, origin(), height())
                    * devicePixelRatioF();
                if (now > before->time)
                    recentRate = std::max(recentRate, shift / (now - before->time));
                if (shift < visibleShift(now)) {
                    parts.push_back(*before);
                    m_animatedParts.erase(before);
                    continue;
                }
                dirty += before->rect;
                m_animatedParts.erase(before);
            } else if (layer && m_paintedTime) {
                // A part not followed before (the whole view was painted last): where the picture
                // on screen shows it.
                dirty += LayerPainter::paintedArea(*m_root, *layer, *m_paintedTime, QRectF(rect()), origin()).toAlignedRect();
            }
            dirty += area;
            parts.push_back({moving.layer, area, now});
        }
    // Parts that stopped moving, or went.
    for (const PaintedPart &gone : std::as_const(m_animatedParts))
        dirty += gone.rect;
    if (!m_treeChanged && !dirty.isEmpty())
        update(dirty);
    const bool moving = !parts.empty();
    m_animatedParts = std::move(parts);
    repaintChangedLayers(now);
    m_nextVisibleChange = moving ? nextVisibleChange(now, recentRate) : 0.0;
    if (m_restAfter && m_playingSince && clock - *m_playingSince >= *m_restAfter && plan.nextFrame) {
        rest(now);
        return;
    }
    schedule(now, true, plan);
}

double LayerHostView::nextVisibleChange(double now, double recentRate) const
{
    // A shift that shows (visibleShift): what a frame between two of these would add is not
    // seen. The picture is looked at over one frame and over longer spans up to `longest`, the
    // longest wait: a picture that speeds up is caught, and so is one that loops back to where
    // it was.
    const double quantum = visibleShift(now);
    const bool loop = loopingAt(now);
    constexpr double frame = DisplayFrame;
    const double longest = (loop ? 2 * LoopDisplayFrames : 6) * frame;
    // A picture that moved that fast since it was last painted takes the next frame: looking
    // ahead would only tell so again (or that it slows down, which the next frame sees).
    if (recentRate * 1.5 * frame > quantum)
        return 0.0;
    // The fastest rate over the spans decides; once it asks for the next frame, longer spans
    // can only ask for it sooner. The spans end on display frames, so that a later frame looks
    // ahead to the same times (the layers keep what they showed at the last few), and a loop,
    // which shows every `LoopDisplayFrames`th display frame, looks at the ones it shows next.
    auto next = qint64(std::ceil(now / frame - 1e-6));
    if (displayFrameTime(next) - now < frame / 2)
        ++next;
    double rate = 0.0; // device pixels a second
    static constexpr int spans[] = {1, 2, 4, 6};
    static constexpr int loopSpans[] = {LoopDisplayFrames, 2 * LoopDisplayFrames};
    for (const int frames : loop ? std::span<const int>(loopSpans) : std::span<const int>(spans)) {
        const double to = displayFrameTime(next + frames - 1);
        const double span = to - now;
        const double shift = platform::LayerPainter::largestShift(*m_root, now, to, origin(), height())
            * devicePixelRatioF();
        if (!std::isfinite(shift))
            return 0.0;
        rate = std::max(rate, shift / span);
        if (rate * 1.5 * frame > quantum)
            return 0.0;
    }
    const double wait = rate * longest <= quantum ? longest : quantum / rate;
    return wait < 1.5 * frame ? 0.0 : now + wait;
}

double LayerHostView::visibleShift(double now) const
{
    // Half a device pixel shows; a loop, which nobody follows closely, moves a part on screen a
    // whole pixel at a time.
    return loopingAt(now) ? 1.0 : 0.5;
}

LayerPainter::Origin LayerHostView::origin() const
{
    return m_flipped ? LayerPainter::Origin::TopLeft : LayerPainter::Origin::BottomLeft;
}

} // namespace purgo
