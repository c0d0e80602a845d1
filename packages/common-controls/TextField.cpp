#include "packages/common-controls/TextField.h"

#include "packages/foundation/base/TextAttributes.h"

#include <QtGui/QPainter>

#include <cmath>

namespace purgo {

TQTextField::TQTextField(QWidget *parent) : View(parent), m_font(QFont()) {}

void TQTextField::setAttributedStringValue(const AttributedString &value)
{
    if (value == m_value)
        return;
    m_value = value;
    refresh();
}

void TQTextField::setTextColor(const std::optional<QColor> &colour)
{
    if (colour == m_textColor)
        return;
    m_textColor = colour;
    refresh();
}

void TQTextField::setDefaultFont(const QFont &font)
{
    m_font = font;
    refresh();
}

void TQTextField::setPreferredMaxLayoutWidth(double width)
{
    m_maxWidth = width;
    refresh();
}

void TQTextField::refresh()
{
    AttributedString shown = m_value;
    if (m_textColor)
        addAttribute(shown, TextAttribute::foregroundColor, *m_textColor);
    m_layout.setDefaultFont(m_font);
    m_layout.setText(shown);
    m_layout.layout(m_maxWidth);
    // Sizes itself to the text unless constraints or a layout place it.
    if (parentWidget() == nullptr || !parentWidget()->layout())
        resize(sizeHint());
    updateGeometry();
    setNeedsDisplay();
}

QSize TQTextField::sizeHint() const
{
    const QSizeF size = m_value.string.isEmpty() ? QSizeF(0, 0) : m_layout.size();
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

void TQTextField::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    View::drawRect(painter, dirtyRect);
    m_layout.draw(painter, QPointF(0, 0));
}

} // namespace purgo
