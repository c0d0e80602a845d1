#pragma once

#include "toolkit/cocoa/DraggableViews.h"

#include <QtGui/QPainterPath>

namespace purgo {

/// The part of a backing layer the popup backgrounds use: whether the view has one, its corner
/// radius and whether it clips what the view draws to its rounded bounds. `paintEvent` applies
/// the clip before `drawRect`.
class LayerBackedView : public NSViewWindowDraggable
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LayerBackedView)

public:
    explicit LayerBackedView(QWidget *parent = nullptr);

    [[nodiscard]] bool hasLayer() const { return m_hasLayer; }
    void setWantsLayer(bool wants);
    [[nodiscard]] bool layerMasksToBounds() const { return m_masksToBounds; }
    void setLayerMasksToBounds(bool masks);
    [[nodiscard]] double layerCornerRadius() const { return m_layerCornerRadius; }
    void setLayerCornerRadius(double radius);
    /// The rounded bounds the layer clips to; empty while it does not clip.
    [[nodiscard]] QPainterPath layerClip() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_hasLayer = false;
    bool m_masksToBounds = false;
    double m_layerCornerRadius = 0;
};

} // namespace purgo
