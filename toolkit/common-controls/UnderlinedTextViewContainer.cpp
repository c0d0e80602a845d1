#include "toolkit/common-controls/UnderlinedTextViewContainer.h"

#include <QtGui/QPainter>
#include <QtGui/QPen>

namespace purgo {

QList<QLineF> TQUnderlinedTextView::linkUnderlines() const
{
    QList<QLineF> lines;
    const AttributedString &text = attributedString();
    const QPointF origin = textContainerOrigin() + QPointF(lineFragmentPadding(), 0);
    // Runs in text order; each link run is measured per line it touches.
    qsizetype start = 0;
    const qsizetype length = text.string.size();
    while (start < length) {
        const QVariant link = attributeAt(text, start, TextAttribute::link);
        qsizetype end = start + 1;
        while (end < length && attributeAt(text, end, TextAttribute::link) == link)
            ++end;
        if (link.isValid() && !link.isNull()) {
            for (const QRectF &box : textLayout().rectsForRange(start, end - start)) {
                const QRectF line(box.left(), box.bottom() - m_lineYOffset, box.width(), m_strokeWidth);
                const double y = line.bottom();
                lines.append(QLineF(QPointF(line.left(), y) + origin, QPointF(line.right(), y) + origin));
            }
        }
        start = end;
    }
    return lines;
}

void TQUnderlinedTextView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    drawWithDisabledFontSmoothing(painter, [&] {
        TQTextView::drawRect(painter, dirtyRect);
        const QList<QLineF> lines = linkUnderlines();
        if (lines.isEmpty())
            return;
        painter.save();
        QPen pen(m_strokeColor);
        pen.setWidthF(m_strokeWidth);
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        for (const QLineF &line : lines)
            painter.drawLine(line);
        painter.restore();
    });
}

TQUnderlinedTextView *TQUnderlinedTextViewContainer::underlinedTextView()
{
    if (!m_underlinedTextView) {
        // A hidden child until set-up hosts it, so that it never outlives the container.
        m_underlinedTextView = new TQUnderlinedTextView(this);
        m_underlinedTextView->hide();
        m_underlinedTextView->setGeometry(0, 0, 1, 1);
        m_underlinedTextView->setStrokeColor(m_strokeColor);
        m_underlinedTextView->setLineYOffset(m_lineYOffset);
        m_underlinedTextView->setStrokeWidth(m_strokeWidth);
    }
    return m_underlinedTextView;
}

void TQUnderlinedTextViewContainer::setStrokeColor(const QColor &colour)
{
    m_strokeColor = colour;
    underlinedTextView()->setStrokeColor(colour);
    underlinedTextView()->setNeedsDisplay();
}

void TQUnderlinedTextViewContainer::setLineYOffset(double offset)
{
    m_lineYOffset = offset;
    underlinedTextView()->setLineYOffset(offset);
    underlinedTextView()->setNeedsLayout();
}

void TQUnderlinedTextViewContainer::setStrokeWidth(double width)
{
    m_strokeWidth = width;
    underlinedTextView()->setStrokeWidth(width);
    underlinedTextView()->setNeedsLayout();
}

} // namespace purgo
