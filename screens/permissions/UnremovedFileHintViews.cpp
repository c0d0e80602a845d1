/*
 * Draws the unremoved-file hint from separate pieces that have to agree on one direction value.
 * The bubble strokes its own rounded border, then paints over a short stretch of it where the
 * pointer's base will sit. The pointer is a widget of its own that places itself on the matching
 * edge of an area and paints a small triangle. Setup that depends on the base classes happens in
 * `awakeFromNib`, so a bubble has its colour and radius only after that call.
 */
#include "screens/permissions/UnremovedFileHintViews.h"

#include "toolkit/ui-kit/controls/ButtonStyleModifiers.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/views/SmallViews.h"

#include <QtGui/QPainter>

namespace purgo {

namespace {
constexpr double kBubbleRadius = 12;
// Half of the pointer's width of 8, so the gap in the border is exactly as wide as the pointer's
// base. Change the two together.
constexpr double kGapHalfWidth = 4;
} // namespace

void UnremovedFileHintWCContentView::awakeFromNib()
{
    ColoredView::awakeFromNib();
    setBackgroundColor(DynamicColor(QColor(Qt::transparent)));
    setAttribute(Qt::WA_TranslucentBackground);
}

void UnremovedFileHintWCBackgroundView::awakeFromNib()
{
    ColoredView::awakeFromNib();
    setBackgroundColor(purgo::color(FigmaColor::bg_7));
    // The base draws no border because `drawRect` strokes a thinner one itself and has to
    // interrupt it at the gap.
    setBorderWidth(0);
    setCornerRadius(kBubbleRadius);
}

void UnremovedFileHintWCBackgroundView::setDirection(quint32 direction)
{
    m_direction = direction;
    setNeedsDisplay();
}

std::optional<QLineF> UnremovedFileHintWCBackgroundView::gapSegment() const
{
    // The shift is subtracted: a bubble 200 wide with shift -30 has its centre at 130, and the gap
    // runs from 126 to 134.
    const double centre = width() / 2.0 - m_arrowShift;
    // Direction 0 stands above its anchor: the pointer leaves the bubble's lower edge.
    if (m_direction == PrefferedHintDirectionAbove)
        return QLineF(centre - kGapHalfWidth, height(), centre + kGapHalfWidth, height());
    if (m_direction == PrefferedHintDirectionBelow)
        return QLineF(centre - kGapHalfWidth, 0, centre + kGapHalfWidth, 0);
    return std::nullopt;
}

void UnremovedFileHintWCBackgroundView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    // The base paints first, so the border and then the gap land on top of it.
    ColoredView::drawRect(painter, dirtyRect);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath border;
    border.addRoundedRect(QRectF(rect()), cornerRadius(), cornerRadius());
    painter.strokePath(border, QPen(purgo::color(FigmaColor::stroke_7).resolved(), 0.5));
    // The gap is no real break: a line in the bubble's own colour hides the border. Without a
    // background colour there is nothing to hide it with, and the border stays whole.
    if (const std::optional<QLineF> gap = gapSegment(); gap && backgroundColor()) {
        QPen pen(backgroundColor()->resolved(), 1);
        // Flat caps end the line exactly at the segment's ends; square or round ones would hide
        // half a point more on each side.
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.drawLine(*gap);
    }
    painter.restore();
}

UnremovedFileHintTriangle::UnremovedFileHintTriangle(const QRectF &area, quint32 direction, QWidget *parent)
    : QWidget(parent), m_direction(direction)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Centred on the area's lower edge (direction 0) or upper edge (direction 1).
    const double x = area.width() / 2.0 - width / 2.0;
    // In an area of 200 by 100, direction 0 gives x 96 and y 95, and direction 1 gives y 0. Other
    // directions also land at the bottom, but `pointerPath` is empty for them.
    const double y = direction == PrefferedHintDirectionBelow ? 0.0 : area.height() - height;
    setGeometry(QRectF(x, y, width, height).toRect());
}

UnremovedFileHintTriangle::UnremovedFileHintTriangle(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(int(width), int(height));
}

void UnremovedFileHintTriangle::setColor(const DynamicColor &colour)
{
    m_color = colour;
    update();
}

void UnremovedFileHintTriangle::setBorderWidth(double widthValue)
{
    m_borderWidth = widthValue;
    update();
}

void UnremovedFileHintTriangle::setBorderColor(const DynamicColor &colour)
{
    m_borderColor = colour;
    update();
}

QPainterPath UnremovedFileHintTriangle::pointerPath() const
{
    QPainterPath path;
    if (!m_direction)
        return path;
    // The class's constants `width` and `height` hide the widget's functions of the same name, so
    // the qualified call is needed to follow the actual size.
    const double w = QWidget::width();
    const double h = QWidget::height();
    if (*m_direction == PrefferedHintDirectionAbove) {
        // Apex at the bottom centre, the open side at the top where it meets the bubble.
        path.moveTo(0, 0);
        path.lineTo(w / 2, h);
        path.lineTo(w, 0);
    } else if (*m_direction == PrefferedHintDirectionBelow) {
        path.moveTo(0, h);
        path.lineTo(w / 2, 0);
        path.lineTo(w, h);
    }
    return path;
}

void UnremovedFileHintTriangle::paintEvent(QPaintEvent *)
{
    const QPainterPath path = pointerPath();
    if (path.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen of width 0 still draws a one-pixel line in Qt, so this test is what makes 0 mean no
    // border.
    if (m_borderWidth > 0)
        painter.strokePath(path, QPen(m_borderColor.resolved(), m_borderWidth));
    // The fill closes the open side and covers the stroke's inner half.
    painter.fillPath(path, m_color.resolved());
}

void UnremovedFilePopupReadmoreBtn::awakeFromNib()
{
    HoverCustomButton::awakeFromNib();
    setWithImage(namedImage(QStringLiteral("third_h28_btn_default")), namedImage(QStringLiteral("third_h28_btn_hover")),
                 namedImage(QStringLiteral("third_h28_btn_pressed")));
}

CustomButtonStyleModifierPtr UnremovedFilePopupReadmoreBtn::styleModifier() const
{
    return modifier(FigmaCustomButtonStyle::unremovedFilePopupReadmoreBtn);
}

void UnremovedFilePopupActiveBtn::awakeFromNib()
{
    HoverCustomButton::awakeFromNib();
    setWithImage(namedImage(QStringLiteral("primary_h28_btn_default")),
                 namedImage(QStringLiteral("primary_h28_btn_hover")),
                 namedImage(QStringLiteral("primary_h28_btn_pressed")));
}

CustomButtonStyleModifierPtr UnremovedFilePopupActiveBtn::styleModifier() const
{
    return modifier(FigmaCustomButtonStyle::unremovedFilePopupActiveBtn);
}

} // namespace purgo
