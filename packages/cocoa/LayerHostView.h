#pragma once

#include "platform/animation/Layer.h"
#include "platform/animation/LayerPainter.h"

#include <QtGui/QRegion>
#include <QtWidgets/QWidget>

namespace purgo {

/// A view that shows a layer tree and drives its animations: while visible it advances the
/// tree about sixty times a second and repaints when an animation runs or a layer changed. With `setRestsWhenIdle(true)` it does so only
/// while an animation of the tree still runs (the owner calls `animationsDidChange` after adding
/// some), so a finished timeline that keeps its final values costs nothing. With `setFlipped(false)` (the default) layer
/// coordinates have their origin at the bottom left and y grows upwards, as the scenes give
/// them; `setFlipped(true)` uses Qt's top-left origin.
class LayerHostView final : public QWidget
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
    [[nodiscard]] bool restsWhenIdle() const { return m_restsWhenIdle; }
    void setRestsWhenIdle(bool rests);
    /// Repaints now and, while visible, drives the tree again (until it is idle, when resting).
    void animationsDidChange();
    /// Whether the view is driving the tree now.
    [[nodiscard]] bool isTicking() const { return m_ticking; }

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
    void tick();
    void startTicking();
    void stopTicking();
    [[nodiscard]] bool hasRunningAnimations() const;
    [[nodiscard]] platform::LayerPainter::Origin origin() const;

    platform::LayerPtr m_root;
    bool m_ticking = false;
    bool m_flipped = false;
    bool m_restsWhenIdle = false;
    quint64 m_paintedChanges = ~quint64(0); // the layers' change count at the last paint
    QRegion m_animatedArea;                  // where the running animations painted last frame
    double m_frameTime = 0.0;                // the media time of the last tick
};

} // namespace purgo
