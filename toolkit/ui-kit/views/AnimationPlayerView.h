#pragma once

#include "toolkit/cocoa/Appearance.h"
#include "toolkit/cocoa/LayerHostView.h"
#include "toolkit/cocoa/View.h"

#include "platform/Clock.h"
#include "platform/animation/LottieAnimation.h"

#include <QtCore/QTimer>
#include <QtGui/QImage>

#include <functional>
#include <optional>

namespace purgo {

/// Plays a vector animation (`platform::LottieAnimation`) scaled to fit the view and centred.
///
/// Progress runs from 0 to 1 over the animation's frames at speed 1, measured on the process's
/// monotonic clock; while playing where it can be seen, a GUI timer steps at the
/// animation's own frame rate (`updateAnimationFrame` does one step) and repaints when the frame
/// changed; a loop that has played for `LayerHostView::LoopAfter` seconds steps no more often than
/// a layer view's loop takes frames. Hidden, or in a window minimised or out of view, it takes no steps: a run that ends
/// meanwhile is ended at its end (its completion called then), a loop waits to be seen again. `play` runs once from the current progress to the end
/// (at the end it finishes at once); `play(from, to, loop, completion)` runs a stretch, once or for
/// ever. A completion learns whether the run finished (false when stopped or replaced).
class AnimationPlayerView : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AnimationPlayerView)

public:
    using Completion = std::function<void(bool finished)>;

    explicit AnimationPlayerView(QWidget *parent = nullptr);
    ~AnimationPlayerView() override;

    [[nodiscard]] const platform::LottieAnimationPtr &animation() const { return m_animation; }
    /// Shows `animation` at progress 0, stopped (a running completion learns false).
    void setAnimation(platform::LottieAnimationPtr animation);

    [[nodiscard]] double currentProgress() const;
    /// Moves to `progress` (clamped to 0…1); a running play goes on from there.
    void setCurrentProgress(double progress);
    /// The frame shown at the current progress.
    [[nodiscard]] int currentFrame() const;

    void play(Completion completion = {});
    void play(double fromProgress, double toProgress, bool loop, Completion completion = {});
    /// Stops where it is (the completion learns false).
    void stop();
    [[nodiscard]] bool isAnimationPlaying() const { return m_playing; }

    /// Seconds a loop plays before it rests (none, the default: it plays for ever). A resting
    /// loop stays on the frame it reached and takes no steps until `wake`: the view shown again,
    /// its window back in view, or a caller's own reason (the pointer over the picture).
    [[nodiscard]] std::optional<double> restAfter() const { return m_restAfter; }
    void setRestAfter(std::optional<double> seconds);
    [[nodiscard]] bool isResting() const { return m_resting; }
    /// A resting loop plays on from its frame; a playing one plays `restAfter` seconds from now.
    void wake();

    /// Advances to the clock's time: ends a finished run (calling its completion) and repaints.
    void updateAnimationFrame();

    /// How long (ms) between two steps while the run is seen; 0 while it takes none (for tests).
    [[nodiscard]] int stepMilliseconds() const { return m_timer.isActive() && m_visibility->isSeen() ? m_timer.interval() : 0; }

    /// The picture of the current frame at the view's size.
    [[nodiscard]] QImage currentImage() const;

    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void finish(bool finished);
    /// Steps at the frame rate where the run can be seen, else waits for its end (or nothing).
    void updateTimer();
    /// Whether the run is a loop that has played long enough to step at a loop's pace.
    [[nodiscard]] bool stepsAsALoop() const;

    platform::LottieAnimationPtr m_animation;
    platform::ClockPtr m_clock;
    QTimer m_timer;
    // The run: progress at `m_startTime` (monotonic ms), bounds and loop.
    bool m_playing = false;
    double m_progress = 0.0;
    double m_from = 0.0;
    double m_to = 1.0;
    bool m_loop = false;
    qint64 m_startTime = 0;
    double m_startProgress = 0.0;
    qint64 m_playedSince = 0; // monotonic ms at which the run began
    bool m_loopPaced = false; // the timer steps at a loop's pace
    std::optional<double> m_restAfter;
    qint64 m_wokenAt = 0; // monotonic ms since which a loop plays towards its rest
    bool m_resting = false;   // a loop stands on `m_progress`
    Completion m_completion;
    // The last drawn frame, reused while the frame and size stay.
    mutable QImage m_cache;
    mutable int m_cachedFrame = -1;
    int m_requestedFrame = -1; // the frame the last repaint was asked for
    FrameVisibility *m_visibility;
};

/// An animation player with one animation file for the light appearance and one for the dark
/// appearance, named as JSON resources of the main bundle. It loads the file of the view's
/// appearance and plays it; when the appearance changes it swaps to the other file and goes on
/// from the same progress. A missing or unreadable file leaves the player as it was.
class TQAnimationPlayerView : public AnimationPlayerView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQAnimationPlayerView)

public:
    /// Loads and plays at once.
    TQAnimationPlayerView(std::optional<QString> lightModeFileName, std::optional<QString> darkModeFileName,
                          QWidget *parent = nullptr);
    /// A view made from a form: no names, nothing is ever loaded.
    explicit TQAnimationPlayerView(QWidget *parent = nullptr);

    [[nodiscard]] const std::optional<QString> &lightModeFileName() const { return m_lightModeFileName; }
    [[nodiscard]] const std::optional<QString> &darkModeFileName() const { return m_darkModeFileName; }

    /// Loads the file of the current appearance and plays it from the current progress.
    void loadAndPlay();
    virtual void viewDidChangeEffectiveAppearance();

protected:
    void changeEvent(QEvent *event) override;

private:
    std::optional<QString> m_lightModeFileName;
    std::optional<QString> m_darkModeFileName;
    std::optional<Appearance> m_appearance;
};

} // namespace purgo
