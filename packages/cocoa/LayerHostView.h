#pragma once

#include "platform/animation/Layer.h"

#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

namespace purgo {

/// A view that shows a layer tree and drives its animations: while visible it advances the
/// tree and repaints about sixty times a second. With `setFlipped(false)` (the default) layer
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

    /// The tree as presented at `mediaTime`, at the view's size (for tests and snapshots).
    [[nodiscard]] QImage renderAt(double mediaTime) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void tick();

    platform::LayerPtr m_root;
    QTimer m_timer;
    bool m_flipped = false;
};

} // namespace purgo
