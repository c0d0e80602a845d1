/*
 * Draws and runs the chooser's application list: the table sorts out mouse events by the row under
 * the pointer, a row view paints a card behind each entry, and a cell shows the application on
 * top. The row view derives its colour and separator from three inputs: its selection, the focus
 * of the table around it, and two flags its owner sets. The cell's check image has its own flag,
 * so moving the selection does not move the check.
 */
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "screens/default-apps/window/SelectDefaultApplicationCells.h"

#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/views/CommonComponentsDrawer.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "screens/default-apps/window/OpenWithStyles.h"
#include "foundation/utilities/DateExtensions.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

namespace purgo {

// ---- table

void IgnoreEmptyAreaEventsTableView::mousePressEvent(QMouseEvent *event)
{
    const int row = rowAtPoint(event->position());
    // Stored before the base class runs, so code it triggers already reads the new row. A press
    // below the rows stores −1, which clears the earlier row.
    m_clickedRow = row;
    if (row == -1) {
        // Below the last row: no selection change, no deselection, no drag.
        event->accept();
        return;
    }
    EventHandleTableView::mousePressEvent(event);
}

void IgnoreEmptyAreaEventsTableView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const int row = rowAtPoint(event->position());
    m_clickedRow = row;
    // The base class is not called here. A double-click with another button still updates the
    // clicked row but emits nothing.
    event->accept();
    if (row >= 0 && event->button() == Qt::LeftButton)
        emit doubleClicked(row);
}

void IgnoreEmptyAreaEventsTableView::contextMenuEvent(QContextMenuEvent *event)
{
    m_clickedRow = rowAtPoint(QPointF(event->pos()));
    EventHandleTableView::contextMenuEvent(event);
}

// ---- row view

namespace {

// A row copies this string into its object name when constructed, so a changed value reaches only
// rows built later.
QString &rowIdentifier()
{
    static QString identifier = QStringLiteral("SelectDefaultApplicationRowView");
    return identifier;
}

} // namespace

QString SelectDefaultApplicationRowView::identifier()
{
    return rowIdentifier();
}

SelectDefaultApplicationRowView::SelectDefaultApplicationRowView(QWidget *parent) : TableRowView(parent)
{
    setObjectName(identifier());
}

void SelectDefaultApplicationRowView::setIsLastInSection(bool last)
{
    m_isLastInSection = last;
    setNeedsDisplay();
}

void SelectDefaultApplicationRowView::setNextRowSelected(bool selected)
{
    // The row does not look at its neighbour, so whoever changes the selection must update the row
    // above it: selecting row 5 needs true on row 4.
    m_nextRowSelected = selected;
    setNeedsDisplay();
}

bool SelectDefaultApplicationRowView::isEmphasized() const
{
    // The nearest table among the ancestors decides. A row outside a table counts as unfocused, so
    // if selected it gets case 184.
    for (QWidget *ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (qobject_cast<TableView *>(ancestor))
            return openwith::hasKeyWindowFocus(ancestor);
    }
    return false;
}

int SelectDefaultApplicationRowView::cardColour() const
{
    // drawRowBackground repeats this 24/22/184 choice; change both together or the reported case
    // no longer matches the card drawn.
    if (!isSelected())
        return 24;
    return isEmphasized() ? 22 : 184;
}

bool SelectDefaultApplicationRowView::drawsSeparator() const
{
    return !m_isLastInSection && !isSelected() && !m_nextRowSelected;
}

void SelectDefaultApplicationRowView::drawRowBackground(QPainter &painter, bool selected)
{
    // Follows the argument, not isSelected(), so the resting card can be painted on a selected row
    // before the selection card covers it.
    const int card = selected ? (isEmphasized() ? 22 : 184) : 24;
    const DynamicColor colour = color(static_cast<FigmaColor>(card));
    CommonComponentsDrawer::drawCellBackgroundInRect(painter, QRectF(rect()), DynamicColor(QColor(Qt::transparent)),
                                                     CellBackgroundType::single, EdgeInsets{}, colour, colour, isEmphasized());
}

void SelectDefaultApplicationRowView::drawBackgroundInRect(QPainter &painter, const QRectF &)
{
    drawRowBackground(painter, false);
}

void SelectDefaultApplicationRowView::drawSelectionInRect(QPainter &painter, const QRectF &)
{
    drawRowBackground(painter, true);
}

void SelectDefaultApplicationRowView::drawSeparatorInRect(QPainter &painter, const QRectF &)
{
    if (!drawsSeparator())
        return;
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.fillRect(QRectF(0, height() - 1, width(), 1), color(static_cast<FigmaColor>(21)).resolved());
    painter.restore();
}

void SelectDefaultApplicationRowView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    // The separator comes last so that neither the card nor the base class's drawing covers it.
    drawBackgroundInRect(painter, dirtyRect);
    TableRowView::drawRect(painter, dirtyRect);
    drawSeparatorInRect(painter, dirtyRect);
}

// ---- cell

SelectDefaultApplicationCell::SelectDefaultApplicationCell(QWidget *parent)
    : TableCellView(parent), m_applicationNameLabel(new TQTextField(this)), m_dateLabel(new TQTextField(this)),
      m_iconIngView(new ImageView(this)), m_checkImgView(new ImageView(this))
{
    setObjectName(Identifier);
    m_applicationNameLabel->setObjectName(QStringLiteral("applicationNameLabel"));
    m_dateLabel->setObjectName(QStringLiteral("dateLabel"));
    m_iconIngView->setObjectName(QStringLiteral("iconIngView"));
    m_checkImgView->setObjectName(QStringLiteral("checkImgView"));
    m_checkImgView->setImage(namedImage(QStringLiteral("default_app_check")));
    awakeFromNib();
}

void SelectDefaultApplicationCell::awakeFromNib()
{
    TableCellView::awakeFromNib();
    m_checkImgView->hide();
}

void SelectDefaultApplicationCell::setIsSelected(bool selected)
{
    m_isSelected = selected;
    m_checkImgView->setHidden(!selected);
}

void SelectDefaultApplicationCell::configure(const DefaultApplicationItemPtr &item, const std::optional<QDateTime> &date)
{
    // A null item leaves the cell's previous contents in place.
    if (!item)
        return;
    m_iconIngView->setImage(item->appIcon());
    m_applicationNameLabel->setAttributedStringValue(openwith::styledText(item->appName(), 275, 75));
    const QString dateText = date ? DateExtra::localizedShortStringDate(*date) : QString();
    // The dash also stands in when a date formats to an empty string.
    m_dateLabel->setAttributedStringValue(openwith::styledText(dateText.isEmpty() ? QStringLiteral("-") : dateText, 278, 74));
    layoutContent();
}

void SelectDefaultApplicationCell::resizeEvent(QResizeEvent *event)
{
    TableCellView::resizeEvent(event);
    layoutContent();
}

void SelectDefaultApplicationCell::layoutContent()
{
    // With a 400 by 48 cell, the icon starts at 14, the name runs from 56 to 238, the date from
    // 246 to 356 and the check from 366 to 386. The check's space is kept while it is hidden, so
    // dates line up across rows. At widths of 218 or less the name's width is clamped to 0.
    const int w = width();
    const int cy = height() / 2;
    m_iconIngView->setGeometry(14, cy - 16, 32, 32);
    m_checkImgView->setGeometry(w - 34, cy - 10, 20, 20);
    const int dateWidth = 110;
    const int dateRight = w - 44;
    m_dateLabel->setGeometry(dateRight - dateWidth, cy - 8, dateWidth, 16);
    const int nameLeft = 56;
    m_applicationNameLabel->setGeometry(nameLeft, cy - 9, std::max(0, dateRight - dateWidth - 8 - nameLeft), 18);
}

} // namespace purgo
