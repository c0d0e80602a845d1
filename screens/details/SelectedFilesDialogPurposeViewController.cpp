/*
 * Shows a purpose text with the selected size beside it, or a spinner while that size is still
 * being calculated. The view is built on the first view() call, and display data may arrive before
 * or after that. Both paths end in refresh(), which waits until data and view exist and then
 * updates the labels and the spinner together.
 */
#include "screens/details/SelectedFilesDialogPurposeViewController.h"

#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/FigmaTextStyle.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/ui-kit/views/DrawnViews.h"
#include "toolkit/common-controls/TextField.h"
#include "foundation/utilities/StringExtensions.h"

#include <QtWidgets/QHBoxLayout>

namespace purgo {

SelectedFilesDialogPurposeViewController::~SelectedFilesDialogPurposeViewController()
{
    // The view is created without a parent, so it is deleted here; the labels, the spinner and the
    // layout are its descendants and go with it.
    delete m_view;
}

ColoredView *SelectedFilesDialogPurposeViewController::view()
{
    // This test is what keeps the view from being built twice, as awakeFromNib() has no check of
    // its own.
    if (!m_view)
        awakeFromNib();
    return m_view;
}

void SelectedFilesDialogPurposeViewController::awakeFromNib()
{
    m_view = new ColoredView;
    m_view->setObjectName(QStringLiteral("SelectedFilesDialogPurposeViewController"));
    m_view->setBackgroundColor(color(FigmaColor::bg_4));
    auto *stack = new QHBoxLayout(m_view);
    stack->setContentsMargins(16, 8, 16, 8);
    stack->setSpacing(6);
    m_purposeTitle = new TQTextField(m_view);
    m_selectedSizeLabel = new TQTextField(m_view);
    m_progressContainer = new QWidget(m_view);
    m_progressContainer->setFixedSize(18, 18);
    m_spinner = new PGProgressIndicator(m_progressContainer);
    m_spinner->setGeometry(1, 1, 16, 16);
    // An explicit hide keeps the container hidden when its parent is shown, and gives refresh()
    // the state from which it can start the spinner.
    m_progressContainer->hide();
    stack->addWidget(m_purposeTitle, 0, Qt::AlignVCenter);
    stack->addWidget(m_selectedSizeLabel, 0, Qt::AlignVCenter);
    stack->addWidget(m_progressContainer, 0, Qt::AlignVCenter);
    stack->addStretch(1);
    // Applies data set before the view existed. It comes last because refresh() uses the labels,
    // the container and the spinner.
    refresh();
}

void SelectedFilesDialogPurposeViewController::setDisplayInfo(std::optional<CustomPurposeViewData> info)
{
    m_displayInfo = std::move(info);
    refresh();
}

void SelectedFilesDialogPurposeViewController::refresh()
{
    // Clearing the data also stops here, so the labels and spinner stay as they were.
    if (!m_displayInfo || !m_view)
        return;
    const auto bridge = MarkupStyleBridge::attributedString(FigmaColor::text_3, TextAlignment::left, LineBreakMode::byWordWrapping,
                                                            std::nullopt, std::nullopt, FigmaTextStyle::body_101);
    bridge->objcApplyWithFigmaStyle(FigmaTextStyle::body_104, FigmaColor::text_3, QStringLiteral("b"));
    m_purposeTitle->setAttributedStringValue(bridge->convertString(m_displayInfo->purposeText));

    // A missing size becomes an empty text; whether the label is shown depends on isSizeCalculated
    // alone.
    const QString size = m_displayInfo->selectedSize ? StringFileSize::convertToStringFromFileSize(*m_displayInfo->selectedSize) : QString();
    const auto sizeStyle = MarkupStyleBridge::attributedString(FigmaColor::text_3, TextAlignment::left, LineBreakMode::byWordWrapping,
                                                               std::nullopt, 24.0, FigmaTextStyle::body_104);
    m_selectedSizeLabel->setAttributedStringValue(sizeStyle->convertString(MarkupStyleBridge::prepareString(size)));
    const bool calculated = m_displayInfo->isSizeCalculated;
    m_selectedSizeLabel->setHidden(!calculated);

    // Acts only on a change of state, so repeated refreshes during one calculation neither restart
    // the animation nor raise the start count. isHidden() reports the container's own flag, so
    // this also works while the surrounding window is not visible.
    if (m_progressContainer->isHidden() && !calculated) {
        m_progressContainer->show();
        m_spinner->startAnimation();
        ++m_spinnerStarts;
    } else if (!m_progressContainer->isHidden() && calculated) {
        m_progressContainer->hide();
        m_spinner->stopAnimation();
    }
}

} // namespace purgo
