#pragma once

#include "toolkit/cocoa/Appearance.h"
#include "toolkit/cocoa/DraggableViews.h"

#include <functional>

namespace purgo {

/// The content view of the application's popup windows: a rounded, clipped outline with a
/// hairline border, a filled background and (optionally) a header band across the top with
/// rounded upper corners. Its background drags the window. `firstDrawBlock` draws first in
/// every pass, for backgrounds the view does not know.
///
/// The view's layer (set up once, by `configureLayer`, `awakeFromNib` or a move to a superview)
/// clips its content to the rounded bounds and draws the border: corner radius `cornerRadius`,
/// width 0.5, colour `borderColor` (applied at each layout pass).
class PopupWindowMainView : public NSViewWindowDraggable
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PopupWindowMainView)

public:
    using DrawBlock = std::function<void(QPainter &painter, const QRectF &bounds)>;

    explicit PopupWindowMainView(QWidget *parent = nullptr);

    [[nodiscard]] double headerHeight() const { return m_headerHeight; }
    [[nodiscard]] const DrawBlock &firstDrawBlock() const { return m_firstDrawBlock; }
    void setFirstDrawBlock(DrawBlock block);
    [[nodiscard]] bool drawHeader() const { return m_drawHeader; }
    void setDrawHeader(bool draw);
    [[nodiscard]] bool drawBackground() const { return m_drawBackground; }
    void setDrawBackground(bool draw);
    [[nodiscard]] double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    [[nodiscard]] bool isConfigured() const { return m_isConfigured; }
    [[nodiscard]] const DynamicColor &borderColor() const { return m_borderColor; }
    void setBorderColor(const DynamicColor &colour);

    /// The layer as set up: present after `configureLayer`, with its radius, clip and border.
    [[nodiscard]] bool hasLayer() const { return m_isConfigured; }
    [[nodiscard]] double layerCornerRadius() const { return m_layerCornerRadius; }
    [[nodiscard]] bool layerMasksToBounds() const { return m_isConfigured; }
    [[nodiscard]] double layerBorderWidth() const { return m_layerBorderWidth; }
    [[nodiscard]] QColor layerBorderColor() const { return m_layerBorderColor; }

    /// Sets the layer up, once per view.
    void configureLayer();
    /// The header band in the view's coordinates (y down).
    [[nodiscard]] QPainterPath headerPath() const;

    void awakeFromNib() override;
    void viewDidMoveToSuperview() override;
    void layoutView() override;
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_headerHeight = 48;
    DrawBlock m_firstDrawBlock;
    bool m_drawHeader = true;
    bool m_drawBackground = true;
    double m_cornerRadius = 32;
    bool m_isConfigured = false;
    DynamicColor m_borderColor;
    double m_layerCornerRadius = 0;
    double m_layerBorderWidth = 0;
    QColor m_layerBorderColor;
    QWidget *m_borderOverlay = nullptr; // Child, owned by the view.
};

} // namespace purgo
