#pragma once

#include "platform/animation/Layer.h"

#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

namespace purgo {

/// Shows a layer tree with y downwards and repaints it about sixty times a second only while an
/// animation of the tree still runs, so a finished timeline that keeps its final values costs
/// nothing. Whoever adds animations calls `animationsDidChange`. Passes mouse events through.
class AnimationLayerView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AnimationLayerView)

public:
    explicit AnimationLayerView(QWidget *parent = nullptr);
    /// The tree leaves the view: the root layer's animations are removed.
    ~AnimationLayerView() override;

    /// The root layer; its bounds follow the view's size.
    [[nodiscard]] const platform::LayerPtr &rootLayer() const { return m_root; }
    /// Shows `root` (a new layer when null) in place of the current root, which loses its
    /// animations.
    void setRootLayer(platform::LayerPtr root);
    /// Repaints now and, while visible, until every animation of the tree has ended.
    void animationsDidChange();
    /// Whether the view is repainting for running animations.
    [[nodiscard]] bool isTicking() const { return m_timer.isActive(); }

    /// The tree as presented at `mediaTime`, at the view's size.
    [[nodiscard]] QImage renderAt(double mediaTime) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void tick();
    [[nodiscard]] bool hasRunningAnimations() const;

    platform::LayerPtr m_root;
    QTimer m_timer;
};

} // namespace purgo
