/*
 * Shows removed apps as a scrolling table with an icon, a name and a size in each row. New items
 * replace the old ones as a whole and reload the table, which asks the list, as its delegate, for
 * the row count, heights, cells and row views. Cells are reused where the table offers one and are
 * filled from display items that already hold finished text, while the row views draw the
 * separators. Since the table holds a pointer to the list as delegate, it must be destroyed before
 * the list's own members are.
 */
#include "screens/monitor/RemovedAppList.h"

#include "engine/shell-core/SimpleRemainsInfo.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "foundation/utilities/StringExtensions.h"
#include "foundation/utilities/WorkspaceIcons.h"

#include <QtGui/QPainter>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionSlider>
#include <QtWidgets/QVBoxLayout>

namespace purgo::monitor {

namespace {

// Names the cell in its constructor and asks the table for a reusable one in viewForCell, so both
// places must use the same text.
const QString kCellIdentifier = QStringLiteral("removedAppCell");
const QString kRowIdentifier = QStringLiteral("rowView");

// The cell's form inside its 41-point row.
constexpr double kCellIconLeft = 22;
constexpr double kCellIconSize = 32;
constexpr double kCellTextLeft = 66;
constexpr double kCellRightInset = 14;
// The most the size text may take. The name gives up this full width even when the size is
// shorter, so names end at the same place in every row.
constexpr double kCellSizeWidth = 80;
constexpr double kCellLabelHeight = 16;

// Name and size share this left-aligned style; the size lines up on the right only because
// layoutView narrows its label to the text and places it against the right inset.
std::shared_ptr<MarkupStyleBridge> cellBridge()
{
    return MarkupStyleBridge::attributedString(FigmaColor::text_7, TextAlignment::left, LineBreakMode::byWordWrapping,
                                               std::nullopt, std::nullopt, FigmaTextStyle::footnote_2);
}

/// The list's scroller: a thin rounded knob over no track or arrows, drawn only while there is
/// something to scroll, so the window's rim shows beside it.
class KnobScroller final : public QScrollBar
{
public:
    static constexpr int Breadth = 8;

    KnobScroller() : QScrollBar(Qt::Vertical) { setAttribute(Qt::WA_TranslucentBackground); }
    // Fixes the breadth and leaves the height to the base class.
    [[nodiscard]] QSize sizeHint() const override { return {Breadth, QScrollBar::sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // An empty range means that all rows fit, so nothing is painted and what lies behind the
        // bar stays visible.
        if (maximum() <= minimum())
            return;
        QStyleOptionSlider option;
        initStyleOption(&option);
        // Where the style puts the handle, so the knob is where a press finds it.
        const QRect handle = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
        if (handle.isEmpty())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The inset thins the knob only to the eye; the area that takes the mouse stays the
        // style's. A handle 8 wide gives a knob 4 wide, whose corner radius of 2 makes the ends
        // half circles.
        const QRectF knob = QRectF(handle).adjusted(2, 1, -2, -1);
        QColor colour = color(FigmaColor::text_7).resolved();
        colour.setAlphaF(0.45);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawRoundedRect(knob, knob.width() / 2, knob.width() / 2);
    }
};

} // namespace

// --- item --------------------------------------------------------------------------------------

RemovedAppDisplayItem::RemovedAppDisplayItem(const SimpleRemainsInfo &info)
    : m_name(info.displayName())
    , m_appIconImage(WorkspaceIcons::iconForFile(info.mainPath()))
    , m_size(info.getRemainsSize() == 0 ? QString() : StringFileSize::convertToStringFromFileSize(info.getRemainsSize()))
{
}

// Takes the size as finished text. The constructor from remains info formats it instead and turns
// 0 bytes into an empty text, so such a row shows no size.
RemovedAppDisplayItem::RemovedAppDisplayItem(QString name, QImage appIconImage, QString size)
    : m_name(std::move(name)), m_appIconImage(std::move(appIconImage)), m_size(std::move(size))
{
}

// --- cell --------------------------------------------------------------------------------------

RemovedAppCellView::RemovedAppCellView(QWidget *parent)
    : TableCellView(parent)
    , m_iconImgView(new ImageView(this))
    , m_appNameLabel(new TQTextField(this))
    , m_sizeLabel(new TQTextField(this))
{
    setObjectName(kCellIdentifier);
}

// Every field is overwritten, even with empty text, because a reused cell still holds the content
// of its former row.
void RemovedAppCellView::updateWithItem(const RemovedAppDisplayItem &item)
{
    Q_ASSERT(m_appNameLabel && m_sizeLabel && m_iconImgView);
    // The name is plain text: escaped, it can neither open nor close a tag.
    m_appNameLabel->setAttributedStringValue(cellBridge()->convertString(MarkupStyleBridge::prepareString(item.name())));
    m_sizeLabel->setAttributedStringValue(cellBridge()->convertString(MarkupStyleBridge::prepareString(item.size())));
    m_iconImgView->setImage(item.appIconImage());
    // Needed after each change of text, since the width and left edge of the size label depend on
    // it.
    layoutView();
}

void RemovedAppCellView::layoutView()
{
    const double h = height();
    m_iconImgView->setGeometry(QRectF(kCellIconLeft, (h - kCellIconSize) / 2, kCellIconSize, kCellIconSize).toRect());
    const double top = (h - kCellLabelHeight) / 2;
    // In a cell 400 wide this is 400 - 14 - 80 = 306, so the name gets 306 - 66 - 8 = 232 points.
    // Below a width of 168 the name's width would turn negative, and it is held at 0.
    const double sizeLeft = width() - kCellRightInset - kCellSizeWidth;
    m_appNameLabel->setGeometry(QRectF(kCellTextLeft, top, std::max(0.0, sizeLeft - kCellTextLeft - 8), kCellLabelHeight).toRect());
    // A size text 50 wide in a 400 wide cell starts at 336 and ends at 386; one wider than 80 is
    // cut to 80.
    const double sizeWidth = std::min<double>(kCellSizeWidth, m_sizeLabel->sizeHint().width());
    m_sizeLabel->setGeometry(QRectF(width() - kCellRightInset - sizeWidth, top, sizeWidth, kCellLabelHeight).toRect());
}

// --- row ---------------------------------------------------------------------------------------

QRectF RemovedAppRowView::separatorRect(const QRectF &bounds)
{
    // The 66 repeats the text's left edge and the 80 is that plus the right inset of 14, so both
    // must follow if the cell's constants change. Bounds of 400 × 41 give a line from 66 to 386 at
    // y = 40.
    return {66, bounds.height() - 1, bounds.width() - 80, 1};
}

void RemovedAppRowView::setIsLastRow(bool last)
{
    m_isLastRow = last;
    setNeedsDisplay();
}

void RemovedAppRowView::drawSelectionInRect(QPainter &, const QRectF &)
{
    // A selected row looks like any other.
}

void RemovedAppRowView::drawSeparatorInRect(QPainter &painter, const QRectF &)
{
    if (m_isLastRow)
        return;
    // Saving and restoring keeps the changed composition mode from affecting whatever is drawn
    // next with this painter.
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.fillRect(separatorRect(QRectF(rect())), color(FigmaColor::stroke_1).resolved());
    painter.restore();
}

void RemovedAppRowView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    // The base class paints first, so that nothing it draws covers the separator.
    TableRowView::drawRect(painter, dirtyRect);
    drawSeparatorInRect(painter, dirtyRect);
}

// --- list --------------------------------------------------------------------------------------

RemovedAppList *RemovedAppList::addToContainerView(QWidget *container)
{
    // The container becomes the parent and owns the list, so the caller must not delete the
    // returned pointer while the container does. The container must not have a layout yet, as Qt
    // refuses a second one.
    auto *list = new RemovedAppList(container);
    // The list's four edges are tied to the container's.
    auto *edges = new QVBoxLayout(container);
    edges->setContentsMargins(0, 0, 0, 0);
    edges->setSpacing(0);
    edges->addWidget(list);
    return list;
}

RemovedAppList::RemovedAppList(QWidget *parent)
    : View(parent), m_scrollArea(new QScrollArea(this)), m_tableView(new TableView)
{
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of the new bar and deletes the one it had.
    m_scrollArea->setVerticalScrollBar(new KnobScroller);
    // Lets the table follow the width of the viewport, which is needed as there is no horizontal
    // bar to reach anything beyond it.
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setAutoFillBackground(false);
    m_scrollArea->viewport()->setAutoFillBackground(false);
    m_scrollArea->viewport()->setAttribute(Qt::WA_NoSystemBackground);
    // With both roles transparent, even a background fill that uses them paints nothing and the
    // window shows through.
    QPalette clear = m_scrollArea->palette();
    clear.setColor(QPalette::Window, Qt::transparent);
    clear.setColor(QPalette::Base, Qt::transparent);
    m_scrollArea->setPalette(clear);
    m_scrollArea->viewport()->setPalette(clear);
    m_tableView->setAutoFillBackground(false);
    m_tableView->setRowHeight(RowHeight);
    m_tableView->setDelegate(this);
    // The table was made without a parent; from here the scroll area owns it.
    m_scrollArea->setWidget(m_tableView);
}

// Left to the base class, the children would be deleted only after m_items is gone, and a table
// calling its delegate then would reach a half-destroyed list. Deleting the scroll area takes the
// table with it.
RemovedAppList::~RemovedAppList()
{
    // The table goes while its delegate is still whole.
    delete m_scrollArea;
}

void RemovedAppList::updateWithItems(QList<RemovedAppDisplayItem> items)
{
    // The items must be in place before the reload, because the delegate methods read them from
    // here. An empty list gives a table with no rows.
    m_items = std::move(items);
    m_tableView->reloadData();
}

void RemovedAppList::layoutView()
{
    m_scrollArea->setGeometry(rect());
}

int RemovedAppList::numberOfRows(const TableView &) const
{
    return int(m_items.size());
}

QWidget *RemovedAppList::viewForCell(TableView &table, int, int row)
{
    // The column is ignored, but a row outside the current items gets no cell rather than reading
    // past the list.
    if (row < 0 || row >= m_items.size())
        return nullptr;
    // The cast gives null both when there is nothing to reuse and when the view is of another
    // type; either way a new cell is made.
    auto *cell = qobject_cast<RemovedAppCellView *>(table.makeViewWithIdentifier(kCellIdentifier));
    if (!cell)
        cell = new RemovedAppCellView;
    cell->updateWithItem(m_items.at(row));
    return cell;
}

double RemovedAppList::heightOfRow(const TableView &, int) const
{
    // The same constant is set on the table in the constructor, so the two heights agree.
    return RowHeight;
}

TableRowView *RemovedAppList::rowViewForRow(TableView &, int row)
{
    auto *view = new RemovedAppRowView;
    view->setObjectName(kRowIdentifier);
    // The flag is set once, when the row view is made: with 3 items, row 2 gets no separator. A
    // change of items therefore has to go through a reload to move it.
    view->setIsLastRow(row == m_items.size() - 1);
    return view;
}

} // namespace purgo::monitor
