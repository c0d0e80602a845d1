#include "packages/common-controls/PaddedButtonCells.h"

#include "packages/cocoa/StyledText.h"
#include "packages/foundation/base/MacOSVersion.h"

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

SupportDialogCheckboxButtton::SupportDialogCheckboxButtton(QWidget *parent)
    : Button(parent), m_cellClass(std::make_unique<SupportDialogCheckboxCell>())
{
}

SupportDialogCheckboxButtton::~SupportDialogCheckboxButtton() = default;

QSizeF SupportDialogCheckboxButtton::intrinsicContentSize() const
{
    const QSizeF base = Button::intrinsicContentSize();
    return QSizeF(base.width() + 2 * m_cellClass->customTextPaddingLeft(), base.height());
}

} // namespace purgo
