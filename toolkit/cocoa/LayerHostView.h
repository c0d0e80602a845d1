#pragma once

#include "platform/animation/Layer.h"
#include "platform/animation/LayerPainter.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QRegion>
#include <QtGui/QWindow>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace purgo {

/// Follows whether what a widget paints can be seen: the widget shown, in a window that is
/// exposed (mapped, not covered as far as the window system tells) and not minimised. A view
/// that animates asks `isSeen` before it takes frames and is told through `changed` when the
/// answer may have turned: its window exposed or hidden from view, minimised or restored,
/// given a native window. Its own show and hide it learns from its own events, where it calls
/// `follow` so that the window it is in now is the one watched.
class FrameVisibility final : public QObject
{
    Q_DISABLE_COPY_MOVE(FrameVisibility)

public:
    FrameVisibility(QWidget *widget, std::function<void()> changed);
    ~FrameVisibility() override;

    [[nodiscard]] bool isSeen() const;
    /// Watches the window the widget is in now.
    void follow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void stopWatching();

    QWidget *m_widget;
    std::function<void()> m_changed;
    QPointer<QWidget> m_window;
    QPointer<QWindow> m_handle;
};


/// A view that shows a layer tree and drives its animations. The view learns of every change
/// of its tree from the tree itself: a changed layer repaints the view, and while an animation
/// runs the view advances the tree about sixty times a second (the display's rate), repainting
/// only where the animations move; a picture that moves by less than half a device pixel a
/// frame (a slow drift or sway) is advanced when it has moved that far, at least ten times a
/// second, and any change other than of place, size, turn or opacity takes every frame. A tree
/// that has kept moving for `LoopAfter` seconds without any other change is taken as a loop (a
/// decorative scene, a spinner): from then on it is advanced at most fifteen times a second
/// (every fourth frame of the display) and a part of it is painted again once it has moved by a
/// whole device pixel, until it stops or something else changes.
/// Nothing runs otherwise: a still tree, a view that is hidden or wholly covered by opaque
/// widgets of its window, a window that is minimised or not exposed (covered, unmapped) get no
/// frames; an animation
/// that waits to begin wakes the view at its start, and one that ends while its window is not
/// exposed is advanced at its end (its delegate is told then), without frames. With
/// `setFlipped(false)` (the default) layer coordinates have their origin at the bottom left and
/// y grows upwards, as the scenes give them; `setFlipped(true)` uses Qt's top-left origin.
class LayerHostView final : public QWidget, private platform::LayerTreeObserver
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LayerHostView)

public:
    explicit LayerHostView(QWidget *parent = nullptr);
    /// The tree leaves the window: the root layer's animations are removed, and the rest of the
    /// tree loses its animations once the root is released.
    ~LayerHostView() override;

    /// The root layer; its frame follows the view's size.
    [[nodiscard]] const platform::LayerPtr &rootLayer() const { return m_root; }
    /// Shows `root` (a new layer when null) in place of the current root layer, which loses its
    /// animations and is released; the new root's frame follows the view's size from now on.
    void setRootLayer(platform::LayerPtr root);
    [[nodiscard]] bool isFlipped() const { return m_flipped; }
    void setFlipped(bool flipped);
    /// Repaints the whole view and looks again at what the tree's animations need (the tree
    /// tells the view of its changes itself; this is for a caller that changed what a layer
    /// shows some other way).
    void animationsDidChange();
    /// Whether the view drives the tree at every frame now.
    [[nodiscard]] bool isTicking() const { return m_ticking; }
    /// Whether the view waits to advance the tree at a later time (an animation that begins
    /// later, or one that ends while no frames are shown).
    [[nodiscard]] bool isWaiting() const;
    /// How many times the view advanced its tree so far (frames and wake-ups), for tests.
    [[nodiscard]] qint64 advanceCount() const { return m_advances; }
    /// Seconds of motion after which a tree is taken as a loop, and the shortest time between
    /// two of its frames from then on.
    static constexpr double LoopAfter = 5.0;
    /// A loop shows every fourth frame of a 60 Hz display: an even cadence at a quarter of the
    /// processor time of showing all of them.
    static constexpr int LoopDisplayFrames = 4;
    static constexpr double LoopFrameInterval = LoopDisplayFrames / 60.0;
    /// Whether the view drives its tree as a loop now (see above).
    [[nodiscard]] bool isLooping() const;

    /// Seconds of play after which a moving tree rests (none, the default: it never does).
    [[nodiscard]] std::optional<double> restAfter() const { return m_restAfter; }
    void setRestAfter(std::optional<double> seconds);
    /// Whether the tree rests now: its time stands still until `wake`.
    [[nodiscard]] bool isResting() const { return m_resting; }
    /// Lets a resting tree play on from where it rests; a playing one plays `restAfter` seconds
    /// from now on.
    void wake();

    /// The tree as presented at `mediaTime`, at the view's size (for tests and snapshots).
    [[nodiscard]] QImage renderAt(double mediaTime) const;

    /// A frame painted into a raster backing store is painted on a thread of the global thread
    /// pool while the GUI thread waits (the same pixels; Qt's raster engine then fills its spans
    /// without handing slices to other threads). How many frames were, in this process, and
    /// whether frames are (on by default; off paints every frame on the GUI thread), for tests
    /// and benchmarks.
    [[nodiscard]] static qint64 framesPaintedOnPoolThread();
    static void setPaintsOnPoolThread(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    friend class LayerHostFrameDriver;
    void layerTreeDidChange(const platform::Layer &layer, bool animations) override;
    void layerAnimationsWillChange(const platform::Layer &layer) override;
    /// Asks for a repaint of where the layers whose animations changed show at `time`, with
    /// where they showed before.
    void repaintChangedLayers(double time);
    void tick();
    /// When the frame after the one at `now` first shows other pixels, where the picture moves
    /// by less than `visibleShift` a frame; 0 for the next frame. `recentRate` is how fast
    /// (device pixels a second) the moving parts went since they were last painted.
    [[nodiscard]] double nextVisibleChange(double now, double recentRate) const;
    /// Starts frames, a wake-up or nothing, as the tree's animations at `now` need; `seen` tells
    /// whether frames would be seen, and `known` what the animations need at `now`, when the
    /// caller knows.
    void schedule(double now, std::optional<bool> seen = std::nullopt,
                  std::optional<platform::AnimationSchedule> known = std::nullopt);
    void startTicking();
    void stopTicking();
    /// Whether frames are due for the picture to be seen: the window shows it and some of the
    /// view is not covered. `clock`: the media time now, where the caller has just read it.
    [[nodiscard]] bool framesAreSeen(std::optional<double> clock = std::nullopt) const;
    /// Whether the tree is taken as a loop at `now`.
    [[nodiscard]] bool loopingAt(double now) const;
    /// Whether a frame at `now` would come sooner than a loop takes them.
    [[nodiscard]] bool tooSoonForLoop(double now) const;
    /// How far (device pixels) a part moves before it is painted again at `now`.
    [[nodiscard]] double visibleShift(double now) const;
    [[nodiscard]] platform::LayerPainter::Origin origin() const;
    /// Brings the tree to rest on its frame at media time `now`.
    void rest(double now);
    /// The display's frames, numbered from the media clock's zero.
    static constexpr double DisplayFrame = 1.0 / 60.0;
    [[nodiscard]] static double displayFrameTime(qint64 frame) { return double(frame) * DisplayFrame; }

    platform::LayerPtr m_root;
    bool m_ticking = false;
    bool m_flipped = false;
    bool m_inTick = false;
    bool m_treeChanged = true; // a layer changed since the last paint: the whole view is painted
    // The moving parts of the tree as last painted: where, and the media time of their picture.
    struct PaintedPart
    {
        std::weak_ptr<const platform::Layer> layer;
        QRect rect;
        double time = 0.0;
    };
    platform::TextLayouts m_textLayouts; // the labels' layouts, kept from frame to frame
    std::vector<PaintedPart> m_animatedParts;
    double m_frameTime = 0.0;  // the media time of the last frame
    std::optional<double> m_tickedAt; // when the clock last drove the tree (a loop's frame shows a display frame's time)
    std::optional<double> m_paintedTime; // the media time of the frame on screen
    // Layers whose animations changed, and where they showed on screen before.
    std::vector<std::weak_ptr<const platform::Layer>> m_changedLayers;
    QRegion m_changedArea;
    qint64 m_advances = 0;
    QTimer *m_wake = nullptr;  // a wake-up at a later time, made on first use
    // While the picture moves slowly, the media time before which the next frame would show the
    // same pixels (0: none).
    double m_nextVisibleChange = 0.0;
    // The media time since which the tree has moved without a pause or another change (none
    // while it is still).
    std::optional<double> m_movingSince;
    // The first end of an animation, as the tree was when it was last scheduled (none: not
    // known, the tree changed since): the tree has nothing to advance before then.
    std::optional<double> m_nextEnd;
    // Whether some of the view was not covered by opaque widgets, and when that was looked at.
    mutable bool m_uncovered = true;
    mutable std::optional<double> m_uncoveredAt;
    std::optional<double> m_restAfter;
    // The media time since which the tree has played (frames taken) since it began or was woken.
    std::optional<double> m_playingSince;
    bool m_resting = false;
    double m_speedBeforeRest = 1.0;
    FrameVisibility *m_visibility;
};

} // namespace purgo
