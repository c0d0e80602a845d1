#pragma once

#include "screens/permissions/LayerBackedView.h"

#include "toolkit/cocoa/Appearance.h"
#include "toolkit/cocoa/ViewController.h"

#include <QtCore/QPointer>
#include <QtGui/QPainterPath>

#include <functional>
#include <optional>
#include <variant>

namespace purgo {

/// The background of a popup-look window: a rounded panel with a thin border, a header band
/// across its top (only its two upper corners rounded), an optional hairline under the header,
/// and a surface that drags the window. Geometry is in the view's own coordinates with y growing
/// upwards (the header is the top band); `drawRect` flips once onto the painter.
class PopupBackgroundWindowMainView : public LayerBackedView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PopupBackgroundWindowMainView)

public:
    using DrawBlock = std::function<void(QPainter &painter, const QRectF &rect)>;
    /// How the header band is painted: a colour, a callback clipped to the header shape, or not.
    struct HeaderNone
    {
    };
    using HeaderConfig = std::variant<DynamicColor, DrawBlock, HeaderNone>;

    explicit PopupBackgroundWindowMainView(QWidget *parent = nullptr);

    /// Fills `rect` with the header tint ("pop_up_bg4").
    static void defaultHeaderPainter(QPainter &painter, const QRectF &rect);

    [[nodiscard]] double headerHeight() const { return m_headerHeight; }
    void setHeaderHeight(double height);
    [[nodiscard]] const DrawBlock &firstDrawingBlock() const { return m_firstDrawingBlock; }
    [[nodiscard]] const std::optional<DynamicColor> &fillColor() const { return m_fillColor; }
    void setFillColor(std::optional<DynamicColor> colour);
    [[nodiscard]] const HeaderConfig &headerFill() const { return m_headerFill; }
    void setHeaderFill(HeaderConfig fill);
    [[nodiscard]] double cornerRadius() const { return m_cornerRadius; }
    /// Sets the layer's corner radius too; no redraw.
    void setCornerRadius(double radius);
    [[nodiscard]] const DynamicColor &borderColor() const { return m_borderColor; }
    [[nodiscard]] double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width);
    [[nodiscard]] bool isHeaderSeparatorVisible() const { return m_isHeaderSeparatorVisible; }
    void setIsHeaderSeparatorVisible(bool visible);
    [[nodiscard]] const DynamicColor &headerSeparatorColor() const { return m_headerSeparatorColor; }
    void setHeaderSeparatorColor(const DynamicColor &colour);
    [[nodiscard]] double headerSeparatorHeight() const { return m_headerSeparatorHeight; }
    void setHeaderSeparatorHeight(double height);
    [[nodiscard]] double headerSeparatorLeadingPadding() const { return m_headerSeparatorLeadingPadding; }
    void setHeaderSeparatorLeadingPadding(double padding);
    [[nodiscard]] double headerSeparatorTrailingPadding() const { return m_headerSeparatorTrailingPadding; }
    void setHeaderSeparatorTrailingPadding(double padding);
    [[nodiscard]] bool isConfigured() const { return m_isConfigured; }

    /// The header shape (y up). The radius is clamped to the header height and half the width,
    /// so the arcs never cross the band's lower edge or each other.
    [[nodiscard]] QPainterPath headerPath() const;
    /// The separator rectangle (y up); none when it is not drawn.
    [[nodiscard]] std::optional<QRectF> separatorRect() const;
    /// Redraw requests since creation (for tests of the setters' redraw rules).
    [[nodiscard]] int redrawRequests() const { return m_redrawRequests; }

    void awakeFromNib() override;
    void viewDidMoveToSuperview() override;
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

private:
    void configureLayerOnce();
    void redraw();

    double m_headerHeight = 107;
    DrawBlock m_firstDrawingBlock;
    std::optional<DynamicColor> m_fillColor;
    HeaderConfig m_headerFill;
    double m_cornerRadius = 24;
    DynamicColor m_borderColor;
    double m_borderWidth = 1;
    bool m_isHeaderSeparatorVisible = false;
    DynamicColor m_headerSeparatorColor;
    double m_headerSeparatorHeight = 1;
    double m_headerSeparatorLeadingPadding = 0;
    double m_headerSeparatorTrailingPadding = 0;
    bool m_isConfigured = false;
    int m_redrawRequests = 0;
};

/// The controller of a popup background: its view (layer-backed, clear, rounded) holds the main
/// view that draws everything. A window controller creates it, loads its view and places that
/// view behind its own content.
///
///     auto background = PopupWindowBackgroundVC::create(QStringLiteral("PopupWindowBackgroundVC"), {}, 107);
///     background->mainView()->setIsHeaderSeparatorVisible(true);
class PopupWindowBackgroundVC : public ViewController
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PopupWindowBackgroundVC)

public:
    explicit PopupWindowBackgroundVC(const QString &nibName = QStringLiteral("PopupWindowBackgroundVC"),
                                     QObject *parent = nullptr);

    /// The controller of the named form with `headerHeight` (107 when none is given); the bundle
    /// argument stands for where the form lives and is not read here.
    [[nodiscard]] static std::unique_ptr<PopupWindowBackgroundVC> create(const QString &nibName, const QString &bundle,
                                                                         std::optional<double> headerHeight);

    [[nodiscard]] PopupBackgroundWindowMainView *mainView() const { return m_mainView; }
    [[nodiscard]] double headerHeight() const { return m_headerHeight; }
    void setHeaderHeight(double height) { m_headerHeight = height; }
    [[nodiscard]] double cornerRadius() const { return m_cornerRadius; }
    /// Re-applies the radius; loads the view when it is not loaded yet.
    void setCornerRadius(double radius);

    void loadView() override;
    void viewDidLoad() override;

private:
    void applyCornerRadius();

    QPointer<PopupBackgroundWindowMainView> m_mainView; // Owned by the view.
    double m_headerHeight = 107;
    double m_cornerRadius = 24;
};

} // namespace purgo
