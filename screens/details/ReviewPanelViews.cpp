/*
 * Decides what each review list row looks like and paints the frames, the context menu outline and
 * the border around the list. An item goes through rowViewTypeForItem() to become a kind plus a
 * frame part; SelectedFilesRowViewsProvider stores that on a new or reused row view, whose paint
 * event passes it to drawRow(). A group's frame is therefore pieced together from separate rows,
 * and the list must order them as opening row, further rows, then spacer.
 */
#include "screens/details/ReviewPanelViews.h"

#include "toolkit/ui-kit/style/FigmaColor.h"
#include "foundation/utilities/ValueTracker.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace purgo {

// Maps the held alternative to a row type. For example, the items "Tools", an opening object, a
// non-opening object, 8.0 and "emptyRow" give section, top, middle, bottom and empty. The number's
// value is not read here, only its type. A null object pointer counts as a middle row.
SelectedFilesRowViewType rowViewTypeForItem(const ReviewRowItem &item)
{
    using Kind = SelectedFilesRowViewType::Kind;
    if (const auto *text = std::get_if<QString>(&item))
        return {*text == SelectedFilesRowViewsProvider::emptyRowID() ? Kind::empty : Kind::section,
                CellBackgroundType::single};
    if (std::holds_alternative<double>(item))
        return {Kind::cellBackgroudType, CellBackgroundType::bottom};
    const auto &object = std::get<std::shared_ptr<ReviewRowObject>>(item);
    return {Kind::cellBackgroudType,
            object && object->opensGroupFrame() ? CellBackgroundType::top : CellBackgroundType::middle};
}

std::shared_ptr<ValueTracker> sizeLabelWidthCellTracker()
{
    // Created on the first call and kept by this static reference, so the tracker outlives the
    // individual cells and lists that use it.
    static const std::shared_ptr<ValueTracker> tracker = ValueTracker::createMaxValueTracker();
    return tracker;
}

RemoveListRowView::RemoveListRowView(QWidget *parent) : QWidget(parent) {}

void RemoveListRowView::setType(const SelectedFilesRowViewType &type)
{
    m_type = type;
    update();
}

void RemoveListRowView::paintEvent(QPaintEvent *event)
{
    static_cast<void>(event);
    QPainter painter(this);
    drawRow(painter, QRectF(rect()), m_type);
}

void RemoveListRowView::drawRow(QPainter &painter, const QRectF &rect, const SelectedFilesRowViewType &type)
{
    // Sections and empty rows carry a background type too, but it is meaningless for them, so the
    // kind has to be tested first.
    if (type.kind != SelectedFilesRowViewType::Kind::cellBackgroudType)
        return;
    // The painter may be the caller's, so the antialiasing hint and whatever the drawer changes
    // are undone by the matching restore().
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double offset = removeListTableViewBorderOffset;
    CommonComponentsDrawer::drawCellBackgroundInRect(painter, rect, color(FigmaColor::bg_3), type.cellBackgroundType,
                                                     EdgeInsets{offset, offset, 0, offset}, color(FigmaColor::stroke_1),
                                                     color(FigmaColor::bg_6), false);
    painter.restore();
}

RemoveListRowView *SelectedFilesRowViewsProvider::rowViewForItem(const ReviewRowItem &item, RemoveListRowView *reusable) const
{
    // A new view needs the list as its parent, which then owns it; with the list gone, even a
    // reusable view is not handed out.
    if (!m_outlineView)
        return nullptr;
    RemoveListRowView *view = reusable ? reusable : new RemoveListRowView(m_outlineView);
    // Set for reused views as well, otherwise one would keep drawing the frame part of its
    // previous item.
    view->setType(rowViewTypeForItem(item));
    return view;
}

QRectF contextMenuHighlightRect(const QRectF &rowRect, int level)
{
    // The outline sits 6 points inside the group frame: 10 + 6 = 16 from each side. A nested row
    // at y 100, 300 wide and 40 high gives x 16, y 104, width 268 and height 32.
    const double offset = RemoveListRowView::removeListTableViewBorderOffset + 6;
    return {offset, rowRect.y() + (level == 0 ? 14 : 4), rowRect.width() - 2 * offset, rowRect.height() - 8};
}

void drawContextMenuHighlight(QPainter &painter, const QRectF &rowRect, int level)
{
    painter.save();
    painter.setPen(QPen(color(FigmaColor::stroke_6).resolved(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(contextMenuHighlightRect(rowRect, level));
    painter.restore();
}

QColor SelectedFilesContainerView::borderColor()
{
    return color(FigmaColor::stroke_1).resolved();
}

void SelectedFilesContainerView::paintEvent(QPaintEvent *event)
{
    static_cast<void>(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The colour is read on every drawing, so an appearance switch recolours the border.
    painter.setPen(QPen(borderColor(), borderWidth));
    painter.setBrush(Qt::NoBrush);
    // A stroke is centred on its path, so the path moves in by half the width to keep the whole
    // line inside the widget. For 200 by 100 it starts at 0.5, 0.5 and measures 199 by 99.
    const double half = borderWidth / 2;
    painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), cornerRadius, cornerRadius);
}

void SelectedFilesContainerView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        update();
    QWidget::changeEvent(event);
}

} // namespace purgo
