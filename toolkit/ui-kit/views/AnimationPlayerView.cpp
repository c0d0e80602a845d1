/*
 * Plays a vector animation by deriving progress from a monotonic clock, so a late or skipped timer
 * step changes smoothness but not speed. `play` records the start time and bounds, `updateTimer`
 * picks how often to step, `updateAnimationFrame` ends, rests or repaints the run, and
 * `currentImage` renders the frame for drawing. Each change to playing, resting or visibility has
 * to be followed by a stop or a new choice of the timer. A subclass picks between two files by the
 * light or dark appearance and carries the progress over.
 */
#include "toolkit/ui-kit/views/AnimationPlayerView.h"

#include "toolkit/ui-kit/views/LayoutHelpers.h"

#include "platform/Bundle.h"
#include "platform/Clock.h"

#include <QtCore/QEvent>
#include <QtGui/QShowEvent>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace purgo {

// The visibility callback wakes a resting loop when the view becomes seen, and in either direction
// lets the timer be chosen anew.
AnimationPlayerView::AnimationPlayerView(QWidget *parent)
    : View(parent), m_clock(platform::Clock::defaultClock()),
      m_visibility(new FrameVisibility(this, [this] {
          if (m_visibility->isSeen())
              wake();
          updateTimer();
      }))
{
    // Qt's default coarse timer may be off by about 5 percent, which would make frame steps
    // uneven.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &AnimationPlayerView::updateAnimationFrame);
}

void AnimationPlayerView::showEvent(QShowEvent *event)
{
    View::showEvent(event);
    m_visibility->follow();
    wake();
    setNeedsDisplay();
    updateTimer();
}

void AnimationPlayerView::hideEvent(QHideEvent *event)
{
    View::hideEvent(event);
    updateTimer();
}

void AnimationPlayerView::setRestAfter(std::optional<double> seconds)
{
    m_restAfter = seconds;
    // Without a limit a loop must not stay at rest, so removing the limit sets it going again.
    if (!seconds)
        wake();
}

void AnimationPlayerView::wake()
{
    const qint64 now = m_clock->monotonicNow();
    // Renewed even when the loop isn't resting: this is how a call puts off the next rest.
    m_wokenAt = now;
    if (!m_resting)
        return;
    m_resting = false;
    // The run gets a new base at the frame it stood on. With the old start time the time spent
    // resting would count as played, and the picture would jump.
    m_startProgress = m_progress;
    m_startTime = now;
    m_playedSince = now;
    updateTimer();
}

// Chooses between three states: no timer, regular steps while the view is seen, and one long wait
// for the end of a single run that is out of sight. An unseen loop needs no timer, because its
// progress follows from the clock.
void AnimationPlayerView::updateTimer()
{
    if (!m_playing || !m_animation || m_resting) {
        m_timer.stop();
        return;
    }
    if (m_visibility->isSeen()) {
        // One step a frame of the animation's own rate (within 10 to 60 a second); a loop that
        // has played for a while, no more often than a layer view's loop.
        double rate = std::clamp(m_animation->frameRate(), 10.0, 60.0);
        m_loopPaced = stepsAsALoop();
        if (m_loopPaced)
            rate = std::min(rate, 1.0 / LayerHostView::LoopFrameInterval);
        // A rate of 30 gives 33 ms and 60 gives 17 ms.
        const int interval = std::max(1, int(std::lround(1000.0 / rate)));
        // Starting a running timer begins its interval again, so it is left alone when nothing
        // changes; repeated calls would otherwise delay the next step.
        if (!m_timer.isActive() || m_timer.interval() != interval)
            m_timer.start(interval);
        return;
    }
    if (!m_loop && m_animation->duration() > 0) {
        // From 0.25 to 1 in an animation of 2 seconds, 0.75 * 2 = 1.5 s remain, so the timer waits
        // 1500 ms. The cap of one day keeps the milliseconds within an int.
        const double remaining = std::max(0.0, m_to - currentProgress()) * m_animation->duration();
        m_timer.start(int(std::ceil(std::min(remaining, 86400.0) * 1000.0)));
        return;
    }
    m_timer.stop();
}

bool AnimationPlayerView::stepsAsALoop() const
{
    return m_playing && m_loop
        && double(m_clock->monotonicNow() - m_playedSince) / 1000.0 >= LayerHostView::LoopAfter;
}

AnimationPlayerView::~AnimationPlayerView()
{
    // A completion never outlives its view unheard.
    if (m_playing)
        finish(false);
    // The window closes in the widget's own destructor, after this one: what it tells the
    // visibility's watcher then reaches no player.
    delete std::exchange(m_visibility, nullptr);
}

void AnimationPlayerView::setAnimation(platform::LottieAnimationPtr animation)
{
    // Ends the run while the old animation is still set, because `finish` works out the progress
    // from its duration.
    if (m_playing)
        finish(false);
    m_animation = std::move(animation);
    m_progress = 0.0;
    // The cache is keyed by frame number, so frame 0 of the old animation would otherwise pass for
    // frame 0 of the new one.
    m_cachedFrame = -1;
    setNeedsDisplay();
}

// While playing, this is the start progress plus elapsed time over duration; stopped or resting,
// it is the stored value. A loop wraps within its stretch: from 0.2 to 0.6 an advance to 1.1 gives
// 0.2 + fmod(0.9, 0.4) = 0.3. An empty stretch returns its end, which avoids fmod by zero.
double AnimationPlayerView::currentProgress() const
{
    if (!m_playing || m_resting || !m_animation || m_animation->duration() <= 0)
        return m_progress;
    const double elapsed = double(m_clock->monotonicNow() - m_startTime) / 1000.0;
    const double advanced = m_startProgress + elapsed / m_animation->duration();
    if (!m_loop)
        return std::min(advanced, m_to);
    const double span = m_to - m_from;
    if (span <= 0)
        return m_to;
    return m_from + std::fmod(advanced - m_from, span);
}

void AnimationPlayerView::setCurrentProgress(double progress)
{
    m_progress = std::clamp(progress, 0.0, 1.0);
    m_startProgress = m_progress;
    m_startTime = m_clock->monotonicNow();
    setNeedsDisplay();
}

int AnimationPlayerView::currentFrame() const
{
    if (!m_animation)
        return 0;
    const int last = std::max(0, m_animation->totalFrames() - 1);
    // The tiny addition keeps a product that rounding left just below a whole number from falling
    // to the frame before. With 101 frames progress 0.5 gives frame 50, and the last frame needs
    // progress 1.
    return std::clamp(int(std::floor(currentProgress() * last + 1e-9)), 0, last);
}

void AnimationPlayerView::play(Completion completion)
{
    play(m_progress, 1.0, false, std::move(completion));
}

void AnimationPlayerView::play(double fromProgress, double toProgress, bool loop, Completion completion)
{
    // The old completion hears false before any field of the new run is written.
    if (m_playing)
        finish(false);
    if (!m_animation) {
        if (completion)
            completion(false);
        return;
    }
    m_from = std::clamp(fromProgress, 0.0, 1.0);
    m_to = std::clamp(toProgress, 0.0, 1.0);
    m_loop = loop;
    m_progress = m_from;
    m_startProgress = m_from;
    m_startTime = m_clock->monotonicNow();
    m_playedSince = m_startTime;
    m_wokenAt = m_startTime;
    m_resting = false;
    m_completion = std::move(completion);
    m_playing = true;
    updateTimer();
    setNeedsDisplay();
}

void AnimationPlayerView::stop()
{
    if (m_playing)
        finish(false);
}

void AnimationPlayerView::finish(bool finished)
{
    // Must come before m_playing is cleared, since a stopped player reports the stored progress
    // and the position reached would be lost.
    m_progress = currentProgress();
    m_playing = false;
    m_resting = false;
    m_timer.stop();
    // The completion is moved out before the call, so it can start another run whose own
    // completion is then kept.
    if (Completion completion = std::exchange(m_completion, {}))
        completion(finished);
}

void AnimationPlayerView::updateAnimationFrame()
{
    if (m_playing && !m_loop && currentProgress() >= m_to) {
        m_progress = m_to;
        finish(true);
    }
    // A step within the same frame shows the same picture.
    if (const int frame = currentFrame(); frame != m_requestedFrame || !m_playing) {
        m_requestedFrame = frame;
        setNeedsDisplay();
    }
    if (m_playing && m_loop && m_restAfter && m_visibility->isSeen()
        && double(m_clock->monotonicNow() - m_wokenAt) / 1000.0 >= *m_restAfter) {
        // Played its time: stands on the frame just shown.
        m_progress = currentProgress();
        m_resting = true;
        m_timer.stop();
        return;
    }
    if (m_playing && !m_visibility->isSeen())
        updateTimer(); // the wait for the end, again: the step came early or the view went out of view
    else if (m_playing && !m_loopPaced && stepsAsALoop())
        updateTimer(); // a loop from now on
}

QImage AnimationPlayerView::currentImage() const
{
    if (!m_animation || size().isEmpty())
        return {};
    const int frame = currentFrame();
    // A change of size needs a new image and a new rendering, while a change of frame renders into
    // the existing image.
    if (m_cache.size() != size() || m_cachedFrame != frame) {
        if (m_cache.size() != size())
            m_cache = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        m_animation->renderInto(frame, m_cache);
        m_cachedFrame = frame;
    }
    return m_cache;
}

void AnimationPlayerView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    View::drawRect(painter, dirtyRect);
    const QImage image = currentImage();
    if (!image.isNull())
        painter.drawImage(QPointF(0, 0), image);
}

TQAnimationPlayerView::TQAnimationPlayerView(std::optional<QString> lightModeFileName,
                                             std::optional<QString> darkModeFileName, QWidget *parent)
    : AnimationPlayerView(parent), m_lightModeFileName(std::move(lightModeFileName)),
      m_darkModeFileName(std::move(darkModeFileName))
{
    loadAndPlay();
}

TQAnimationPlayerView::TQAnimationPlayerView(QWidget *parent) : AnimationPlayerView(parent) {}

void TQAnimationPlayerView::loadAndPlay()
{
    if (!m_lightModeFileName || !m_darkModeFileName)
        return;
    // Saved first because `setAnimation` goes back to 0. If the appearance changes at 0.4, the
    // other file plays from 0.4 to 1; after a completed run it goes to its last frame.
    const double progress = currentProgress();
    const bool dark = isDarkAppearance(this);
    m_appearance = dark ? Appearance::Dark : Appearance::Light;
    const QString &name = dark ? *m_darkModeFileName : *m_lightModeFileName;
    const platform::BundlePtr bundle = platform::Bundle::mainBundle();
    const QString path = bundle ? bundle->pathForResource(name, QStringLiteral("json")) : QString();
    // The returns here and below come before `setAnimation`, so a failed load leaves the current
    // animation and its run untouched.
    if (path.isEmpty())
        return;
    platform::LottieAnimationPtr animation = platform::LottieAnimation::loadedFrom(path);
    if (!animation)
        return;
    setAnimation(std::move(animation));
    setCurrentProgress(progress);
    play();
}

void TQAnimationPlayerView::viewDidChangeEffectiveAppearance()
{
    loadAndPlay();
}

void TQAnimationPlayerView::changeEvent(QEvent *event)
{
    AnimationPlayerView::changeEvent(event);
    if (event->type() != QEvent::PaletteChange)
        return;
    const Appearance now = isDarkAppearance(this) ? Appearance::Dark : Appearance::Light;
    // A palette can change without a switch between light and dark, and reloading then would
    // restart the run for nothing. m_appearance stays empty until a load is tried with both names,
    // so a view without names doesn't react.
    if (m_appearance && *m_appearance != now)
        viewDidChangeEffectiveAppearance();
}

} // namespace purgo
