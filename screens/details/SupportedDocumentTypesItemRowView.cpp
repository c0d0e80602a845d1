/*
 * Paints a row in two steps, the selection card first and the hairline separator after it. The
 * setters store a state and ask for a repaint, and drawRect reads those states back when the paint
 * comes. The static helpers take the states as arguments, so they can be used without a row.
 */
#include "screens/details/SupportedDocumentTypesItemRowView.h"

#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/views/CommonComponentsDrawer.h"

#include <QtGui/QPainter>

namespace purgo {

SupportedDocumentTypesItemRowView::SupportedDocumentTypesItemRowView(QWidget *parent)
    : TableRowView(parent)
{
    // Not opaque: what lies under the row shows through; the background draws nothing.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAutoFillBackground(false);
}

void SupportedDocumentTypesItemRowView::setNextRowSelected(bool selected)
{
    m_nextRowSelected = selected;
    update();
}

void SupportedDocumentTypesItemRowView::setRowSelected(bool selected)
{
    setSelected(selected);
    update();
}

void SupportedDocumentTypesItemRowView::setEmphasized(bool emphasized)
{
    m_emphasized = emphasized;
    update();
}

std::optional<QRectF> SupportedDocumentTypesItemRowView::separatorRect(const QRectF &bounds, bool selected, bool nextRowSelected)
{
    // The line lies on this row's bottom edge, where the next row begins, so a selection on either
    // side removes it; this is why a row has to be told about its neighbour.
    if (selected || nextRowSelected)
        return std::nullopt;
    const double inset = CommonComponentsDrawer::tableViewBorderOffset;
    // Only the size of bounds is used, so bounds must start at the origin: a row 40 high has its
    // line from y 39 to 40.
    return QRectF(inset, bounds.height() - 1.0, bounds.width() - 2 * inset, 1.0);
}

void SupportedDocumentTypesItemRowView::drawSelection(QPainter &painter, const QRectF &bounds, bool emphasized)
{
    const double inset = CommonComponentsDrawer::tableViewBorderOffset;
    CommonComponentsDrawer::drawCellBackgroundInRect(painter, bounds, DynamicColor(QColor(Qt::transparent)),
                                                     CellBackgroundType::single, EdgeInsets{0, inset, 0, inset},
                                                     color(FigmaColor::stroke_1),
                                                     emphasized ? color(FigmaColor::bg_4) : color(FigmaColor::other_5),
                                                     emphasized);
}

void SupportedDocumentTypesItemRowView::drawSeparator(QPainter &painter, const QRectF &bounds, bool selected, bool nextRowSelected)
{
    if (const auto rect = separatorRect(bounds, selected, nextRowSelected))
        CommonComponentsDrawer::drawRectangleWithRect(painter, *rect, 0, color(FigmaColor::stroke_1), std::nullopt, 0);
}

void SupportedDocumentTypesItemRowView::drawRect(QPainter &painter, const QRectF &)
{
    // The whole row is the basis, not the dirty rectangle, because card and line are placed from
    // the row's edges.
    const QRectF bounds = rect();
    if (isSelected())
        drawSelection(painter, bounds, m_emphasized);
    drawSeparator(painter, bounds, isSelected(), m_nextRowSelected);
}

} // namespace purgo
