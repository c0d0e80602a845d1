/*
 * Sizes, toggles and draws the alert's checkbox, and hands the titles of its suppression variant
 * to a styling hook. The on/off state is held in m_on: a mouse release flips it and the drawing
 * chooses the box from it.
 */
#include "toolkit/cocoa/Unsmoothable.h"
#include "toolkit/common-controls/alert/AlertControls.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <algorithm>

namespace purgo {

void TQCustomAlertTQSelectedListSelectAllButtonCell::applyPaddings(bool macOS11OrLater)
{
    textPaddingLeft = macOS11OrLater ? 10.0 : 8.0;
    textPaddingTop = -1.0;
}

TQCustomAlertTQCheckboxWithCalculatedIntrinsicContentWidth::TQCustomAlertTQCheckboxWithCalculatedIntrinsicContentWidth(
    QWidget *parent)
    : Button(parent)
{
    setImagePosition(ImagePosition::imageLeft);
}

QSizeF TQCustomAlertTQCheckboxWithCalculatedIntrinsicContentWidth::intrinsicContentSize() const
{
    const QSizeF base = Button::intrinsicContentSize();
    // Taking the wider of the two images keeps the width the same when the box is toggled. With
    // images 14 and 16 wide, a title of 100 and a select-all padding of 10, the sum is 100 + 16 +
    // 10 + 5 = 131.
    const double imageWidth = std::max(image().isNull() ? 0.0 : image().deviceIndependentSize().width(),
                                       alternateImage().isNull() ? 0.0 : alternateImage().deviceIndependentSize().width());
    const double titleWidth = attributedStringSize(attributedTitle(), font()).width();
    const auto *selectAll = dynamic_cast<const TQCustomAlertTQSelectedListSelectAllButtonCell *>(cell());
    const double extraInset = selectAll ? selectAll->textPaddingLeft : 0.0;
    return QSizeF(std::max(base.width(), titleWidth + imageWidth + extraInset + 5.0), base.height());
}

void TQCustomAlertTQCheckboxWithCalculatedIntrinsicContentWidth::setOn(bool on)
{
    m_on = on;
    setNeedsDisplay();
}

void TQCustomAlertTQCheckboxWithCalculatedIntrinsicContentWidth::mouseUp(QMouseEvent *event)
{
    // A release outside the control leaves the state alone. The flip comes before the base
    // handler, so whatever that triggers already sees the new state.
    if (isEnabled() && rect().contains(event->position().toPoint()))
        setOn(!m_on);
    Button::mouseUp(event);
}

void TQCustomAlertTQCheckboxWithCalculatedIntrinsicContentWidth::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    // The box: the image when off, the alternate image when on; a drawn box without images.
    const QImage &box = m_on && !alternateImage().isNull() ? alternateImage() : image();
    // Centred vertically: in a control 20 high the box starts at 3.
    const QRectF boxRect(0, (height() - 14) / 2.0, 14, 14);
    if (box.isNull()) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
        painter.setBrush(m_on ? QColor(0x2A, 0x6C, 0xE0) : QColor(Qt::white));
        // The half-point inset keeps the one-point outline inside the box.
        painter.drawRoundedRect(boxRect.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        painter.restore();
    } else {
        cell()->drawImage(&painter, box, boxRect, this);
    }
    // The title starts at 14 + 6 = 20.
    const double inset = boxRect.right() + 6;
    AttributedString title = attributedTitle();
    ParagraphStyle left;
    left.alignment = TextAlignment::left;
    // Works on a copy of the title and respects a paragraph style it already has.
    if (!paragraphStyleAt(title, 0))
        addAttribute(title, TextAttribute::paragraphStyle, QVariant::fromValue(left));
    cell()->drawTitle(&painter, title, QRectF(inset, 0, width() - inset, height()), this);
    Q_UNUSED(dirtyRect)
}

QString TQCustomAlertSuppressionButton::title() const
{
    return Button::title();
}

void TQCustomAlertSuppressionButton::setTitle(const QString &title)
{
    Button::setTitle(title);
    const QString current = this->title();
    // A hook that always sets a non-empty title through this method would recurse without end.
    if (!current.isEmpty() && m_applyStylesOnTitleBlock)
        m_applyStylesOnTitleBlock(current);
}

} // namespace purgo
