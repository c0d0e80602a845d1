/*
 * Draws the rows of a block's list and works out which rows the user has scrolled out of view. In
 * a cell, hover, processing and the item's new state decide through updateControls what is
 * visible, while layoutView alone places the parts. The scroll tracker stores the visible range
 * when a gesture starts and compares it with the current one on every move; rows that dropped out
 * go to its delegate. Dragging the bar and scrolling in steps end differently: a drag on release,
 * steps after a quiet delay.
 */
#include "screens/helper/blocks/HelperCells.h"

#include "screens/helper/blocks/HelperControls.h"
#include "engine/helper/model/HelperModel.h"
#include "platform/Dispatch.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/FigmaTextStyle.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/ui-kit/views/DrawnViews.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QScrollBar>

#include <algorithm>

namespace purgo::helper {

// --- HelperTableCellView -------------------------------------------------------------------------

HelperTableCellView::HelperTableCellView(QWidget *parent) : TableCellViewWithTrackingArea(parent) {}

// Insets the highlight by 6 at each side and 1 above and below: a row of 300 × 28 at the origin
// gives a rectangle at (6, 1) of 288 × 26.
QRectF HelperTableCellView::highlightRect(const QRectF &bounds)
{
    return QRectF(bounds.x() + 6, bounds.y() + 1, bounds.width() - 12, bounds.height() - 2);
}

void HelperTableCellView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    TableCellViewWithTrackingArea::drawRect(painter, dirtyRect);
    if (!isHovered())
        return;
    QPainterPath path;
    path.addRoundedRect(highlightRect(QRectF(rect())), 4, 4);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, color(FigmaColor::helper_row_bg_hover).resolved());
}

void HelperTableCellView::hoverStateDidChange(bool)
{
    // drawRect reads the hover state, so without a repaint the highlight would lag behind the
    // pointer.
    setNeedsDisplay();
}

// --- CellViewWithActionButton --------------------------------------------------------------------

namespace {

constexpr int kCellIconSize = 16;
constexpr int kCellIconLeft = 12;
// The icon's left edge and size plus a gap of 6: 12 + 16 + 6 = 34. A change to either icon value
// has to be carried over here by hand.
constexpr int kCellNameLeft = 34;
constexpr int kCellDotSize = 8;
constexpr int kCellButtonWidth = 96;
constexpr int kCellButtonHeight = 20;
constexpr int kCellIndicatorSize = 16;
constexpr int kCellTrailing = 10;

} // namespace

CellViewWithActionButton::CellViewWithActionButton(QWidget *parent)
    : HelperTableCellView(parent), m_iconImgView(new ImageView(this)), m_appNameLabel(new TQTextField(this)),
      m_actionButton(new HelperActionButton(this)), m_progressIndicator(new PGProgressIndicator(this)),
      m_newBadgeView(new ColoredView(this))
{
    // Icon, name and dot let mouse events through to the cell; the button has to receive its own
    // clicks and is left out.
    m_iconImgView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_appNameLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_newBadgeView->setAttribute(Qt::WA_TransparentForMouseEvents);
    awakeFromNib();
}

CellViewWithActionButton::~CellViewWithActionButton() = default;

void CellViewWithActionButton::awakeFromNib()
{
    HelperTableCellView::awakeFromNib();
    // The constructor already calls this method, so a later call from elsewhere must not set up
    // the controls a second time.
    if (m_awoken)
        return;
    m_awoken = true;
    m_actionButton->awakeFromNib();
    m_progressIndicator->awakeFromNib();
    m_actionButton->setVisible(false);
    // The button's block may run after the cell has gone; the guarded pointer is null then and the
    // click is ignored.
    QPointer<CellViewWithActionButton> self(this);
    m_actionButton->setActionBlock([self] {
        if (self)
            self->onAction();
    });
    m_actionButton->setDelegate(this);
    m_newBadgeView->setBackgroundColor(color(FigmaColor::other_green));
    // Half of kCellDotSize, which makes the square view a circle.
    m_newBadgeView->setCornerRadius(4);
    m_newBadgeView->setBorderColor(QColor(Qt::transparent));
    m_progressIndicator->setAnimate(false);
    updateControls();
}

void CellViewWithActionButton::onAction()
{
    // The cell shows progress only if a listener exists and accepts the request. Otherwise the
    // button stays, and the user can press it again.
    const auto listener = m_listener.lock();
    if (listener && listener->cellDidRequestAction(*this))
        setIsProcessing(true);
}

void CellViewWithActionButton::setIsProcessing(bool processing)
{
    if (processing == m_isProcessing)
        return;
    m_isProcessing = processing;
    updateControls();
}

void CellViewWithActionButton::configure(const HelperListItemPtr &item, const Content &content, bool processing)
{
    m_item = item;
    m_iconImgView->setImage(content.icon);
    const auto bridge = MarkupStyleBridge::attributedString(FigmaColor::helper_row_text_title, TextAlignment::left,
                                                            LineBreakMode::byTruncatingTail, std::nullopt, std::nullopt,
                                                            FigmaTextStyle::helper_body);
    m_appNameLabel->setAttributedStringValue(bridge->convertString(MarkupStyleBridge::prepareString(content.name)));
    // The title decides for the whole button: while it is unchanged, the image is not replaced
    // either, so contents with the same title must have the same image.
    if (content.buttonTitle != m_actionButton->title()) {
        m_actionButton->imageView()->setImage(content.buttonImage);
        m_actionButton->setTitle(content.buttonTitle);
        m_actionButton->updateAppearance();
    }
    setIsProcessing(processing);
    m_appNameLeadingConstraintActive = false;
    // Needed although setIsProcessing may have updated already: that method returns early when the
    // value is unchanged, and the new item can still differ in its dot.
    updateControls();
    layoutView();
}

void CellViewWithActionButton::actionButtonStateDidChange(ButtonState state)
{
    // The name gives way once the button reports hover or press, and gets its width back at none.
    m_appNameLeadingConstraintActive = state != ButtonState::none;
    layoutView();
}

void CellViewWithActionButton::hoverStateDidChange(bool hovered)
{
    HelperTableCellView::hoverStateDidChange(hovered);
    // The item is marked before updateControls runs, so the controls are decided from its state
    // after the marking.
    if (hovered)
        if (const auto item = m_item.lock(); item && item->isNew())
            item->markAsSeen();
    updateControls();
}

void CellViewWithActionButton::updateControls()
{
    // A hovered idle row shows the button, and a processing row the indicator instead. The dot
    // needs a new item and no hover, but is independent of processing.
    m_actionButton->setVisible(isHovered() && !m_isProcessing);
    m_progressIndicator->setAnimate(m_isProcessing);
    const auto item = m_item.lock();
    m_newBadgeView->setVisible(!isHovered() && item && item->isNew());
    setNeedsDisplay();
}

void CellViewWithActionButton::layoutView()
{
    HelperTableCellView::layoutView();
    const int h = height();
    m_iconImgView->setGeometry(kCellIconLeft, (h - kCellIconSize) / 2, kCellIconSize, kCellIconSize);
    // The design's width, wider where the title needs it ("Uninstall" in a wider face).
    const int buttonWidth = std::max(kCellButtonWidth, m_actionButton->fittingWidth(kCellButtonHeight));
    // In a row 300 wide with a button of 96, the button starts at 300 - 10 - 96 = 194. The name
    // then ends at 190 while room is made for the button, and otherwise at 300 - 10 - 20 - 6 =
    // 264.
    m_actionButton->setGeometry(width() - kCellTrailing - buttonWidth, (h - kCellButtonHeight) / 2, buttonWidth, kCellButtonHeight);
    m_progressIndicator->setGeometry(width() - kCellTrailing - kCellIndicatorSize - 2, (h - kCellIndicatorSize) / 2, kCellIndicatorSize,
                                     kCellIndicatorSize);
    // The dot stands just before the indicator, so both show while a new row's action runs.
    m_newBadgeView->setGeometry(m_progressIndicator->x() - 6 - kCellDotSize, (h - kCellDotSize) / 2, kCellDotSize, kCellDotSize);
    // While the button's box shows, the name ends before it; otherwise before the icon alone.
    const int nameRight = m_appNameLeadingConstraintActive ? m_actionButton->x() - 4 : width() - kCellTrailing - kCellButtonHeight - 6;
    const int nameHeight = m_appNameLabel->sizeHint().height();
    // In a very narrow row the right limit can fall left of the name's start, so the width is held
    // at zero.
    m_appNameLabel->setGeometry(kCellNameLeft, (h - nameHeight) / 2, std::max(0, nameRight - kCellNameLeft), nameHeight);
}

int rowOfCell(const QTableView &table, const QWidget &cell)
{
    // Compares the widgets set on the first column one by one. Without a model the loop does not
    // start and the result is -1, the same as for a cell that is not in the table.
    const QAbstractItemModel *model = table.model();
    for (int row = 0; model && row < model->rowCount(); ++row)
        if (table.indexWidget(model->index(row, 0)) == &cell)
            return row;
    return -1;
}

// --- ScrolledRowsTracker -------------------------------------------------------------------------

ScrolledRowsTracker::ScrolledRowsTracker(QTableView *tableView, QObject *delegate)
    : m_delegate(delegate), m_tableView(tableView)
{
    if (!tableView)
        return;
    QScrollBar *bar = tableView->verticalScrollBar();
    connect(bar, &QScrollBar::sliderPressed, this, [this] {
        m_sliderDown = true;
        willStart();
    });
    connect(bar, &QScrollBar::sliderReleased, this, [this] {
        m_sliderDown = false;
        didEnd();
    });
    // A click on the bar's arrows or track scrolls in steps, as the wheel does.
    connect(bar, &QScrollBar::actionTriggered, this, [this](int action) {
        // SliderMove is left out because a drag is already covered by press and release. Qt emits
        // this signal before the bar's value changes, so stepScrolled still sees the rows from
        // before the step.
        if (action != QAbstractSlider::SliderMove && !m_sliderDown)
            stepScrolled();
    });
    // Only the user's scrolling counts; a reload or a scroll made by the block does not.
    connect(bar, &QScrollBar::valueChanged, this, [this] {
        if (m_sliderDown || m_stepScrolling)
            didLive();
    });
    // Wheel events arrive at the viewport, not at the scroll bar, and the filter sees them before
    // the table scrolls.
    tableView->viewport()->installEventFilter(this);
    if (const RowRange range = visibleRowRange(tableView)) {
        m_prevTop = range->first;
        m_prevBottom = range->second;
    }
}

void ScrolledRowsTracker::stepScrolled()
{
    // Only the first step of a series stores the starting range; later ones extend the series.
    if (!m_stepScrolling) {
        m_stepScrolling = true;
        willStart();
    }
    // Each step outdates the timers before it. After three quick steps the generation is 3, so the
    // timers carrying 1 and 2 return and the third ends the series.
    const quint64 generation = ++m_stepGeneration;
    QPointer<ScrolledRowsTracker> self(this);
    platform::DispatchQueue::main().asyncAfter(wheelEndDelayMs, [self, generation] {
        if (!self || self->m_stepGeneration != generation)
            return;
        self->m_stepScrolling = false;
        self->didEnd();
    });
}

ScrolledRowsTracker::~ScrolledRowsTracker()
{
    if (m_tableView)
        m_tableView->viewport()->removeEventFilter(this);
}

ScrolledRowsTracker::RowRange ScrolledRowsTracker::visibleRowRange(const QTableView *tableView)
{
    if (!tableView || !tableView->model())
        return std::nullopt;
    const QRect visible = tableView->viewport()->rect();
    const int rows = tableView->model()->rowCount();
    if (visible.isEmpty() || rows == 0)
        return std::nullopt;
    // The viewport's own coordinates: y grows downwards, so the smallest y is the top.
    int top = tableView->rowAt(visible.top() + 1);
    int bottom = tableView->rowAt(visible.bottom());
    // rowAt gives -1 where there is no row. If only the top misses, the range starts at row 0; if
    // both miss, it becomes the whole table.
    if (top == -1) {
        if (bottom != -1)
            return bottom >= 0 ? RowRange(std::pair(0, bottom)) : std::nullopt;
        top = 0;
    }
    // The rows end above the viewport's lower edge: three rows in a tall table give 0 to 2.
    if (bottom == -1)
        bottom = rows - 1;
    if (top >= 0 && bottom >= 0)
        return std::pair(std::min(top, bottom), std::max(top, bottom));
    return std::nullopt;
}

void ScrolledRowsTracker::willStart()
{
    // Takes a fresh starting range, so rows moved by a reload or by code since the last gesture
    // are not reported as scrolled out by the user.
    const RowRange range = visibleRowRange(m_tableView);
    m_prevTop = range ? std::optional<int>(range->first) : std::nullopt;
    m_prevBottom = range ? std::optional<int>(range->second) : std::nullopt;
}

void ScrolledRowsTracker::didLive()
{
    if (!m_tableView)
        return;
    const RowRange range = visibleRowRange(m_tableView);
    if (!range)
        return;
    // With no earlier range there is nothing to compare, so the current one is stored and no rows
    // are reported.
    if (!m_prevTop || !m_prevBottom) {
        m_prevTop = range->first;
        m_prevBottom = range->second;
        return;
    }
    std::set<int> rows;
    // Scrolling down from 0–9 to 3–12 adds rows 0, 1 and 2 here, and the loop below adds none.
    // Going back up from 3–12 to 0–9, the loop below adds 10, 11 and 12 instead.
    for (int row = *m_prevTop; row < range->first; ++row)
        rows.insert(row);
    for (int row = range->second + 1; row <= *m_prevBottom; ++row)
        rows.insert(row);
    // The stored range moves on before the delegate is told, so a move caused by the delegate does
    // not report the same rows again.
    m_prevTop = range->first;
    m_prevBottom = range->second;
    if (!rows.empty())
        if (auto *delegate = dynamic_cast<ScrolledRowsTrackerDelegate *>(m_delegate.data()))
            delegate->rowsDidScrollOut(rows);
}

void ScrolledRowsTracker::didEnd()
{
    // One last comparison catches a movement since the latest value change; if the range is the
    // same, nothing is sent.
    didLive();
}

bool ScrolledRowsTracker::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only observed: the base class's result is returned, so the table still scrolls.
    if (event->type() == QEvent::Wheel && m_tableView && watched == m_tableView->viewport())
        stepScrolled();
    return QObject::eventFilter(watched, event);
}

} // namespace purgo::helper
