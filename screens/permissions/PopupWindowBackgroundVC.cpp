/*
 * Draws a popup window's background and hosts it in a view controller. The main view keeps the
 * header, separator, fill and border settings; its setters request a repaint, and `drawRect`
 * paints everything from the current values. The controller builds a root view with the main view
 * inside it, then hands over the header height and corner radius once the view has loaded.
 * Geometry is computed with y growing upwards, so the header lies at the high end of y.
 */
#include "screens/permissions/PopupWindowBackgroundVC.h"

#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "toolkit/cocoa/AppKitExtensions.h"
#include "toolkit/cocoa/BezierPath.h"

#include <QtGui/QPainter>

#include <algorithm>

namespace purgo {

PopupBackgroundWindowMainView::PopupBackgroundWindowMainView(QWidget *parent)
    : LayerBackedView(parent), m_fillColor(color(FigmaColor::bg_10)), m_headerFill(DrawBlock(&defaultHeaderPainter)),
      m_borderColor(color(FigmaColor::stroke_1)), m_headerSeparatorColor(color(FigmaColor::button_plusminus_disabled))
{
}

// The colour is resolved at each draw, not stored when the view is built.
void PopupBackgroundWindowMainView::defaultHeaderPainter(QPainter &painter, const QRectF &rect)
{
    painter.fillRect(rect, color(FigmaColor::pop_up_bg4).resolved());
}

void PopupBackgroundWindowMainView::redraw()
{
    ++m_redrawRequests;
    setNeedsDisplay();
}

void PopupBackgroundWindowMainView::setHeaderHeight(double height)
{
    m_headerHeight = height;
    redraw();
}

void PopupBackgroundWindowMainView::setFillColor(std::optional<DynamicColor> colour)
{
    m_fillColor = std::move(colour);
    redraw();
}

void PopupBackgroundWindowMainView::setHeaderFill(HeaderConfig fill)
{
    m_headerFill = std::move(fill);
    redraw();
}

void PopupBackgroundWindowMainView::setCornerRadius(double radius)
{
    m_cornerRadius = radius;
    // The base setter already schedules the repaint, so `redraw` is not called and its request
    // counter stays unchanged.
    setLayerCornerRadius(radius);
}

void PopupBackgroundWindowMainView::setBorderWidth(double width)
{
    m_borderWidth = width;
    redraw();
}

void PopupBackgroundWindowMainView::setIsHeaderSeparatorVisible(bool visible)
{
    // An unchanged value returns early, which saves a repaint and leaves the request counter
    // alone.
    if (m_isHeaderSeparatorVisible == visible)
        return;
    m_isHeaderSeparatorVisible = visible;
    redraw();
}

void PopupBackgroundWindowMainView::setHeaderSeparatorColor(const DynamicColor &colour)
{
    if (m_headerSeparatorColor == colour)
        return;
    m_headerSeparatorColor = colour;
    redraw();
}

void PopupBackgroundWindowMainView::setHeaderSeparatorHeight(double height)
{
    if (m_headerSeparatorHeight == height)
        return;
    m_headerSeparatorHeight = height;
    redraw();
}

void PopupBackgroundWindowMainView::setHeaderSeparatorLeadingPadding(double padding)
{
    if (m_headerSeparatorLeadingPadding == padding)
        return;
    m_headerSeparatorLeadingPadding = padding;
    redraw();
}

void PopupBackgroundWindowMainView::setHeaderSeparatorTrailingPadding(double padding)
{
    if (m_headerSeparatorTrailingPadding == padding)
        return;
    m_headerSeparatorTrailingPadding = padding;
    redraw();
}

void PopupBackgroundWindowMainView::configureLayerOnce()
{
    // Both `awakeFromNib` and `viewDidMoveToSuperview` lead here, in either order. The guard lets
    // the first one win, so moving the view to another parent later does not overwrite layer
    // settings changed since.
    if (m_isConfigured)
        return;
    m_isConfigured = true;
    setWantsLayer(true);
    setLayerMasksToBounds(true);
    setLayerCornerRadius(m_cornerRadius);
}

void PopupBackgroundWindowMainView::awakeFromNib()
{
    LayerBackedView::awakeFromNib();
    configureLayerOnce();
}

void PopupBackgroundWindowMainView::viewDidMoveToSuperview()
{
    LayerBackedView::viewDidMoveToSuperview();
    configureLayerOnce();
}

QPainterPath PopupBackgroundWindowMainView::headerPath() const
{
    const double w = width();
    const double h = m_headerHeight;
    // The lower edge of the header. In a view 360 high with a header of 107 it is 253, and the
    // header spans 253 to 360.
    const double y0 = height() - h;
    // The radius may not exceed the header's height or half the width, or the arcs would overrun
    // the shape: a radius of 10 on a header 6 high becomes 6. A negative result becomes 0.
    const double r = std::max(0.0, std::min({m_cornerRadius, h, w / 2}));
    QPainterPath path;
    path.moveTo(0, y0);
    path.lineTo(0, y0 + h - r);
    // Runs from the left edge (180 degrees) up to the top edge (90 degrees). Only the two top
    // corners are rounded; the lower ones stay square where the header meets the body.
    appendArcWithCenter(path, QPointF(r, y0 + h - r), r, 180, 90, true);
    path.lineTo(w - r, y0 + h);
    appendArcWithCenter(path, QPointF(w - r, y0 + h - r), r, 90, 0, true);
    path.lineTo(w, y0);
    path.lineTo(0, y0);
    return path;
}

std::optional<QRectF> PopupBackgroundWindowMainView::separatorRect() const
{
    if (!m_isHeaderSeparatorVisible || m_headerHeight <= 0 || m_headerSeparatorHeight <= 0)
        return std::nullopt;
    const double y0 = height() - m_headerHeight;
    // The line starts at the header's lower edge and grows up into the header. With a width of 480
    // and paddings of 20 it is 440 long.
    return QRectF(m_headerSeparatorLeadingPadding, y0,
                  width() - m_headerSeparatorLeadingPadding - m_headerSeparatorTrailingPadding, m_headerSeparatorHeight);
}

void PopupBackgroundWindowMainView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    LayerBackedView::drawRect(painter, dirtyRect);
    const QRectF bounds(0, 0, width(), height());
    // The flip below maps y to height minus y: at height 360, y 253 lands 107 below the top.
    // `restore` at the end undoes it for whoever uses the painter next.
    painter.save();
    // The view is not flipped: draw with y growing upwards.
    painter.setTransform(QTransform(1, 0, 0, -1, 0, height()), true);
    painter.setRenderHint(QPainter::Antialiasing);
    // Painting order matters from here on, as each step covers the one before. An opaque fill
    // colour hides what this block draws, while no fill colour leaves it visible.
    if (m_firstDrawingBlock)
        m_firstDrawingBlock(painter, bounds);
    if (m_fillColor)
        painter.fillRect(bounds, m_fillColor->resolved());
    const QPainterPath header = headerPath();
    const QRectF headerRect(0, height() - m_headerHeight, width(), m_headerHeight);
    if (const auto *fill = std::get_if<DynamicColor>(&m_headerFill)) {
        painter.fillPath(header, fill->resolved());
    } else if (const auto *block = std::get_if<DrawBlock>(&m_headerFill)) {
        if (*block && painter.isActive()) {
            performWithSavedState(painter, [&] {
                // Intersecting keeps the rounded clip set in `paintEvent`; replacing it would lose
                // that clip. The saved state confines both the clip and any painter changes made
                // by the block to the header.
                painter.setClipPath(header, Qt::IntersectClip);
                (*block)(painter, headerRect);
            });
        }
    }
    if (const std::optional<QRectF> separator = separatorRect())
        painter.fillRect(*separator, m_headerSeparatorColor.resolved());
    if (m_borderWidth > 0) {
        QPainterPath border;
        border.addRoundedRect(bounds, m_cornerRadius, m_cornerRadius);
        // The stroke is centred on the bounds, so only its inner half lies within the view: a
        // width of 2 shows as 1.
        painter.strokePath(border, QPen(m_borderColor.resolved(), m_borderWidth));
    }
    painter.restore();
}

PopupWindowBackgroundVC::PopupWindowBackgroundVC(const QString &nibName, QObject *parent)
    : ViewController(nibName, parent)
{
}

std::unique_ptr<PopupWindowBackgroundVC> PopupWindowBackgroundVC::create(const QString &nibName, const QString &bundle,
                                                                           std::optional<double> headerHeight)
{
    Q_UNUSED(bundle)
    auto controller = std::make_unique<PopupWindowBackgroundVC>(nibName);
    // Only a missing height gives 107; an explicit 0 is kept. The value waits here until
    // `viewDidLoad` passes it to the main view.
    controller->m_headerHeight = headerHeight.value_or(107);
    return controller;
}

void PopupWindowBackgroundVC::loadView()
{
    // The form: the main view fills the controller's view.
    auto *root = new LayerBackedView;
    root->resize(480, 360);
    auto *main = new PopupBackgroundWindowMainView;
    addSameSizeSubview(root, main);
    // The views are built in code, so this call is made by hand to set up the layer.
    main->awakeFromNib();
    m_mainView = main;
    setView(root);
}

void PopupWindowBackgroundVC::viewDidLoad()
{
    ViewController::viewDidLoad();
    if (auto *root = qobject_cast<LayerBackedView *>(view())) {
        // The root needs its layer before `applyCornerRadius` runs, because that method skips a
        // root without one.
        root->setWantsLayer(true);
        root->setLayerMasksToBounds(true);
    }
    applyCornerRadius();
    if (m_mainView)
        m_mainView->setHeaderHeight(m_headerHeight);
}

void PopupWindowBackgroundVC::setCornerRadius(double radius)
{
    m_cornerRadius = radius;
    applyCornerRadius();
}

void PopupWindowBackgroundVC::applyCornerRadius()
{
    if (auto *root = qobject_cast<LayerBackedView *>(view()); root && root->hasLayer())
        root->setLayerCornerRadius(m_cornerRadius);
    // The main view gets the radius whether or not the root has a layer, since its header shape
    // and border use it too.
    if (m_mainView)
        m_mainView->setCornerRadius(m_cornerRadius);
}

} // namespace purgo
