/*
 * Shows a group's title in a child text field placed by hand, with no Qt layout: a new title and a
 * change of the cell's size both end in layoutTitle, which centres the field vertically and limits
 * its width.
 */
#include "screens/details/SelectedFilesSectionCellView.h"

#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/FigmaTextStyle.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/common-controls/TextField.h"

#include <QtGui/QResizeEvent>

namespace purgo {

SelectedFilesSectionCellView::SelectedFilesSectionCellView(QWidget *parent)
    : TableCellView(parent), m_titleField(new TQTextField(this))
{
    m_titleField->setObjectName(QStringLiteral("titleField"));
    resize(320, CellHeight);
    layoutTitle();
}

void SelectedFilesSectionCellView::configureWithTitle(const QString &title)
{
    const auto bridge = MarkupStyleBridge::attributedString(FigmaColor::text_3, TextAlignment::left, LineBreakMode::byWordWrapping,
                                                            std::nullopt, std::nullopt, FigmaTextStyle::footnote_1);
    m_titleField->setAttributedStringValue(bridge->convertString(title));
    layoutTitle();
}

int SelectedFilesSectionCellView::titleLineHeight()
{
    // Measures a throwaway cell set up like a real one, so the height follows the same style and
    // fonts; the sample has both a capital and a descender.
    SelectedFilesSectionCellView cell;
    cell.configureWithTitle(QStringLiteral("Ag"));
    return cell.m_titleField->sizeHint().height();
}

void SelectedFilesSectionCellView::resizeEvent(QResizeEvent *event)
{
    TableCellView::resizeEvent(event);
    layoutTitle();
}

void SelectedFilesSectionCellView::layoutTitle()
{
    if (!m_titleField)
        return;
    const QSize text = m_titleField->sizeHint();
    // At width 320 with insets of 16 the title gets at most 288; below 32 the outer max gives 0
    // instead of a negative width.
    const int width = std::max(0, std::min(text.width(), this->width() - 2 * TitleInset));
    m_titleField->setGeometry(TitleInset, (height() - text.height()) / 2, width, text.height());
}

} // namespace purgo
