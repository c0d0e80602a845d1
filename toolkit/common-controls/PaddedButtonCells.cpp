#include "toolkit/cocoa/Unsmoothable.h"
#include "toolkit/common-controls/PaddedButtonCells.h"

#include "toolkit/cocoa/StyledText.h"
#include "foundation/base/MacOSVersion.h"

#include <QtGui/QPainter>

namespace purgo {

void ButtonCellWithPadding::drawImage(QPainter *painter, const QImage &image, const QRectF &frame,
                                      QWidget *controlView)
{
    ButtonCell::drawImage(painter, image, frame.translated(imagePaddingLeft, imagePaddingTop), controlView);
}

QRectF ButtonCellWithPadding::drawTitle(QPainter *painter, const AttributedString &title, const QRectF &frame,
                                        QWidget *controlView)
{
    const QRectF moved = frame.translated(textPaddingLeft, textPaddingTop);
    if (painter)
        drawWithDisabledFontSmoothing(*painter, [&] { ButtonCell::drawTitle(painter, title, moved, controlView); });
    return moved;
}

bool ButtonCellWithPadding::isMacOS11OrLater()
{
    return MacOSVersion::GetInstance().isMacOSHasVersion(QStringLiteral("11"), false, true);
}

void TQPreferencesCheckboxButtonCell::applyPaddings(bool macOS11OrLater)
{
    textPaddingLeft = macOS11OrLater ? 14.0 : 12.0;
    textPaddingTop = -0.5;
}

void TQPreferencesCheckboxButtonP8605Cell::applyPaddings(bool macOS11OrLater)
{
    textPaddingLeft = macOS11OrLater ? 8.0 : 6.0;
    textPaddingTop = -0.5;
}

void SupportDialogCheckboxCell::awakeFromNib()
{
    ButtonCellWithPadding::awakeFromNib();
    textPaddingLeft = m_customTextPaddingLeft;
    textPaddingTop = customTextPaddingTop;
}

TQCheckboxButton::TQCheckboxButton(QWidget *parent) : Button(parent)
{
    setImagePosition(ImagePosition::imageLeft);
    // Connected first, so the state has turned over when the owner's action reads it.
    connect(this, &Button::activated, this, [this] { setOn(!m_on); });
}

void TQCheckboxButton::setOn(bool on)
{
    if (m_on == on)
        return;
    m_on = on;
    setNeedsDisplay();
}

void TQCheckboxButton::drawRect(QPainter &painter, const QRectF &)
{
    const QImage &box = m_on && !alternateImage().isNull() ? alternateImage() : image();
    const QSizeF boxSize = box.isNull() ? QSizeF(14, 14) : box.deviceIndependentSize();
    const QRectF boxRect(0, (height() - boxSize.height()) / 2.0, boxSize.width(), boxSize.height());
    if (box.isNull()) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
        painter.setBrush(m_on ? QColor(0x2A, 0x6C, 0xE0) : QColor(Qt::white));
        painter.drawRoundedRect(boxRect.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        painter.restore();
    } else {
        cell()->drawImage(&painter, box, boxRect, this);
    }
    const double inset = boxRect.right();
    cell()->drawTitle(&painter, attributedTitle(), QRectF(inset, 0, width() - inset, height()), this);
}

SupportDialogCheckboxButtton::SupportDialogCheckboxButtton(QWidget *parent)
    : TQCheckboxButton(parent), m_cellClass(std::make_unique<SupportDialogCheckboxCell>())
{
}

SupportDialogCheckboxButtton::~SupportDialogCheckboxButtton() = default;

QSizeF SupportDialogCheckboxButtton::intrinsicContentSize() const
{
    const QSizeF base = TQCheckboxButton::intrinsicContentSize();
    return QSizeF(base.width() + 2 * m_cellClass->customTextPaddingLeft(), base.height());
}

} // namespace purgo
