/*
 * A popup's background view that imitates a layer with plain painting. `configureLayer` switches
 * the layer state on once, `layoutView` resolves the border colour and keeps the overlay on top,
 * and `paintEvent` sets the rounded clip before `drawRect` fills the content. The border is drawn
 * by a child widget that reads the radius, width and colour back from its owner, because a
 * parent's own painting would lie below its subviews.
 */
#include "toolkit/ui-kit/views/PopupWindowMainView.h"

#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/cocoa/BezierPath.h"

#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>

namespace purgo {

namespace {

// Draws the layer's border above the view's subviews; clicks pass through.
class LayerBorderOverlay final : public QWidget
{
public:
    explicit LayerBorderOverlay(PopupWindowMainView *owner) : QWidget(owner), m_owner(owner)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_owner->hasLayer() || m_owner->layerBorderWidth() <= 0)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double w = m_owner->layerBorderWidth();
        const double r = m_owner->layerCornerRadius();
        painter.setPen(QPen(m_owner->layerBorderColor(), w));
        painter.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so the rectangle is inset by half the width: 0.25 on each
        // side for a border of 0.5. Otherwise the outer half would be cut off at the widget's
        // edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2), r, r);
    }

private:
    PopupWindowMainView *m_owner; // Parent.
};

} // namespace

PopupWindowMainView::PopupWindowMainView(QWidget *parent)
    : NSViewWindowDraggable(parent), m_borderColor(color(FigmaColor::stroke_1)), m_borderOverlay(new LayerBorderOverlay(this))
{
}

void PopupWindowMainView::setFirstDrawBlock(DrawBlock block)
{
    m_firstDrawBlock = std::move(block);
    setNeedsDisplay();
}

void PopupWindowMainView::setDrawHeader(bool draw)
{
    m_drawHeader = draw;
    setNeedsDisplay();
}

void PopupWindowMainView::setDrawBackground(bool draw)
{
    m_drawBackground = draw;
    setNeedsDisplay();
}

// Before the layer exists only `m_cornerRadius` changes, and `configureLayer` copies it later.
// Afterwards the clip and the overlay follow at once.
void PopupWindowMainView::setCornerRadius(double radius)
{
    m_cornerRadius = radius;
    if (hasLayer()) {
        m_layerCornerRadius = radius;
        update();
        m_borderOverlay->update();
    }
}

void PopupWindowMainView::setBorderColor(const DynamicColor &colour)
{
    m_borderColor = colour;
    // A layout pass is requested, not just a repaint, because `layoutView` is where the colour is
    // resolved for the border.
    setNeedsLayout();
}

// Both `awakeFromNib` and `viewDidMoveToSuperview` call this; whichever comes first does the work.
// The border colour is left to `layoutView`.
void PopupWindowMainView::configureLayer()
{
    if (m_isConfigured)
        return;
    m_isConfigured = true;
    setAttribute(Qt::WA_TranslucentBackground);
    m_layerCornerRadius = m_cornerRadius;
    m_layerBorderWidth = 0.5;
    m_borderOverlay->setGeometry(rect());
    m_borderOverlay->raise();
    m_borderOverlay->show();
    update();
}

void PopupWindowMainView::awakeFromNib()
{
    NSViewWindowDraggable::awakeFromNib();
    configureLayer();
}

void PopupWindowMainView::viewDidMoveToSuperview()
{
    NSViewWindowDraggable::viewDidMoveToSuperview();
    configureLayer();
}

void PopupWindowMainView::layoutView()
{
    NSViewWindowDraggable::layoutView();
    m_borderOverlay->setGeometry(rect());
    // Subviews added since the last pass would lie above the overlay, so it is raised each time.
    m_borderOverlay->raise();
    if (hasLayer()) {
        m_layerBorderColor = m_borderColor.resolved();
        m_borderOverlay->update();
    }
}

QPainterPath PopupWindowMainView::headerPath() const
{
    // Built bottom-up (the band lies at the top, y growing upwards), then flipped into the view.
    const double w = width();
    // In a view 300 high with a band of 48, `y0` is 252 and the band spans 252 to 300, which the
    // final flip turns into 0 to 48. With radius 32 the straight sides are 48 - 32 - 0.5 = 15.5
    // long.
    const double y0 = height() - m_headerHeight;
    const double h = m_headerHeight;
    const double r = m_cornerRadius;
    QPainterPath path;
    path.moveTo(0.25, y0 + 0.25);
    path.lineTo(0.25, y0 + h - r - 0.25);
    appendArcWithCenter(path, QPointF(r + 0.25, y0 + h - r - 0.25), r, 180, 90, true);
    path.lineTo(w - 0.25 - r, y0 + h - 0.25);
    appendArcWithCenter(path, QPointF(w - 0.25 - r, y0 + h - r - 0.25), r, 90, 0, true);
    path.lineTo(w - 0.25, y0 + 0.25);
    path.lineTo(0.25, y0 + 0.25);
    return QTransform(1, 0, 0, -1, 0, height()).map(path);
}

// The order sets what covers what: the base's drawing, the first draw block, the background fill,
// then the header. A block's drawing therefore lies under the fill unless `drawBackground` is off.
void PopupWindowMainView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    NSViewWindowDraggable::drawRect(painter, dirtyRect);
    const QRectF bounds(rect());
    if (m_firstDrawBlock)
        m_firstDrawBlock(painter, bounds);
    if (m_drawBackground)
        painter.fillRect(bounds, color(FigmaColor::bg_10).resolved());
    if (m_drawHeader) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color(FigmaColor::pop_up_bg1).resolved());
        painter.drawPath(headerPath());
        painter.restore();
    }
}

void PopupWindowMainView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (hasLayer()) {
        // The layer clips everything the view draws to its rounded bounds.
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), m_layerCornerRadius, m_layerCornerRadius);
        // Set before `drawRect`, so the first draw block and the fills are cut to the rounded
        // shape as well.
        painter.setClipPath(clip);
        painter.setRenderHint(QPainter::Antialiasing);
    }
    drawRect(painter, QRectF(event->rect()));
}

} // namespace purgo
