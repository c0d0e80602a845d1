#pragma once

#include "toolkit/cocoa/View.h"
#include "toolkit/cocoa/VisualEffectView.h"

#include <QtGui/QColor>
#include <QtGui/QPainterPath>

#include <functional>
#include <optional>

namespace purgo {

/// A tinted pane over a Gaussian-like blur of what lies behind it (the backdrop view's picture,
/// blurred by `blurRadius`). The class name is spelled so.
class TQBluredView : public VisualEffectView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQBluredView)

public:
    explicit TQBluredView(QWidget *parent = nullptr);

    /// Red 117, green 138, blue 190 of 255 at alpha 0.17 unless set.
    [[nodiscard]] const QColor &color() const { return m_color; }
    void setColor(const QColor &colour);
    [[nodiscard]] double blurRadius() const { return m_blurRadius; }
    /// Blurs the picture again with the new radius.
    void setBlurRadius(double radius);

protected:
    [[nodiscard]] int backdropBlurRadius() const override;
    [[nodiscard]] QColor tintColor() const override { return m_color; }

private:
    QColor m_color;
    double m_blurRadius = 1.0;
};

/// A view that casts a shadow around (outer) or into (inner) a shape its owner gives as a path
/// of the bounds. The shadow is painted as the path's blurred silhouette, cut by a mask: for an
/// outer shadow everything around the shape, for an inner one the shape itself.
///
/// A shadow needs a path closure; without one nothing is drawn. Removing the closure later keeps
/// the last shadow. A widget paints only inside its bounds: an outer shadow shows where the
/// shape leaves room for it.
class TQShadowView : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQShadowView)

public:
    using BuildShadowPathBlock = std::function<QPainterPath(const QRectF &bounds)>;

    explicit TQShadowView(QWidget *parent = nullptr);

    [[nodiscard]] const std::optional<QColor> &shadowColor() const { return m_shadowColor; }
    void setShadowColor(const std::optional<QColor> &colour);
    [[nodiscard]] double shadowRadius() const { return m_shadowRadius; }
    void setShadowRadius(double radius);
    /// In the platform's sense: a negative height lowers the shadow.
    [[nodiscard]] QSizeF shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(const QSizeF &offset);
    [[nodiscard]] float shadowOpacity() const { return m_shadowOpacity; }
    void setShadowOpacity(float opacity);
    [[nodiscard]] bool isInnerShadow() const { return m_isInnerShadow; }
    void setInnerShadow(bool inner);
    void setBuildShadowPathBlock(BuildShadowPathBlock block);

    /// Recomputes the shadow and mask paths from the closure (nothing without one).
    void updateShadowPath();

    /// The bounds enlarged by 3 × (radius + the larger offset component) on every side.
    [[nodiscard]] static QRectF outerRect(const QRectF &bounds, double radius, const QSizeF &offset);
    [[nodiscard]] const std::optional<QPainterPath> &shadowPath() const { return m_shadowPath; }
    [[nodiscard]] const std::optional<QPainterPath> &maskPath() const { return m_maskPath; }

    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;
    void layoutView() override;

private:
    std::optional<QColor> m_shadowColor;
    double m_shadowRadius = 1.0;
    QSizeF m_shadowOffset{0.0, 0.0};
    float m_shadowOpacity = 1.0f;
    bool m_isInnerShadow = false;
    BuildShadowPathBlock m_buildShadowPathBlock;
    std::optional<QPainterPath> m_shadowPath;
    std::optional<QPainterPath> m_maskPath;
};

/// A view whose look comes from a closure run at every paint pass ("update layer"); an
/// appearance change asks for one. Without the closure it draws nothing.
class TQUpdateLayerHandlingView : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQUpdateLayerHandlingView)

public:
    using OnUpdateLayer = std::function<void(QPainter &painter)>;

    explicit TQUpdateLayerHandlingView(QWidget *parent = nullptr) : View(parent) {}

    [[nodiscard]] static bool wantsUpdateLayer() { return true; }
    /// Stores it; no pass is asked for.
    void setOnUpdateLayer(OnUpdateLayer block) { m_onUpdateLayer = std::move(block); }
    void updateLayer(QPainter &painter);

    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

protected:
    void changeEvent(QEvent *event) override;

private:
    OnUpdateLayer m_onUpdateLayer;
};

} // namespace purgo
