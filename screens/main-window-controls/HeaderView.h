#pragma once

#include "toolkit/cocoa/Appearance.h"
#include "toolkit/cocoa/View.h"

namespace purgo {

/// The header box of a list section: rounded top corners, filled and outlined in the colours set
/// (all clear at first, so nothing shows). A change of a field asks for no redraw by itself.
///
///     header->setFillColor(color(FigmaColor::bg_5));
///     header->setBorderOffset(-18); // the shape reaches from edge to edge
class HeaderView : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HeaderView)

public:
    explicit HeaderView(QWidget *parent = nullptr) : View(parent) {}

    [[nodiscard]] bool isFlipped() const { return true; }
    [[nodiscard]] double radius() const { return m_radius; }
    void setRadius(double radius) { m_radius = radius; }
    [[nodiscard]] double borderOffset() const { return m_borderOffset; }
    void setBorderOffset(double offset) { m_borderOffset = offset; }
    [[nodiscard]] const DynamicColor &borderColor() const { return m_borderColor; }
    void setBorderColor(const DynamicColor &colour) { m_borderColor = colour; }
    [[nodiscard]] const DynamicColor &fillColor() const { return m_fillColor; }
    void setFillColor(const DynamicColor &colour) { m_fillColor = colour; }
    [[nodiscard]] const DynamicColor &backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const DynamicColor &colour) { m_backgroundColor = colour; }

    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

private:
    double m_radius = 8;
    double m_borderOffset = 0;
    DynamicColor m_borderColor = DynamicColor(QColor(Qt::transparent));
    DynamicColor m_fillColor = DynamicColor(QColor(Qt::transparent));
    DynamicColor m_backgroundColor = DynamicColor(QColor(Qt::transparent));
};

} // namespace purgo
