/*
 * Shows the days of the removal history as a table, one row per day with a date and a count, and
 * tells a listener which day is chosen. The table pulls rows from the optional list of groups,
 * where no value means there is no history to show. A right click opens the menu of the row under
 * the pointer or, elsewhere, the table's own menu; both are filled as they open, so they follow
 * what is allowed at that moment. Menu actions travel from the row to the controller and on to the
 * listener, and a row is removed only after the completion reports success.
 */
#include "screens/history/HRGroupsViewController.h"

#include "screens/history/HRRestorationViewController.h"
#include "toolkit/ui-kit/views/CommonComponentsDrawer.h"
#include "toolkit/ui-kit/views/EventHandleViews.h"
#include "engine/history/model/HRStringsLocalizable.h"
#include "screens/history/HRHistoryWidgets.h"
#include "toolkit/cocoa/Nib.h"

#include <QtGui/QContextMenuEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QScrollArea>

namespace purgo {

namespace {

// Distance of the selection shape from the row's sides. The texts start 10 points further in, at
// 25, so they stay inside the shape.
constexpr double RowSideInset = 15;

/// The entry is out of the Trash again: restored, or back with its list or service left as it was.
bool hasComeBack(const HRRemovalLogStatus &status)
{
    using Error = HRRemovalLogStatusError;
    // Just these two error kinds count as back. An entry whose restoration ended with another
    // error still counts as held in the Trash.
    return status == HRRemovalLogStatus::restored()
           || status == HRRemovalLogStatus::restorationCompletedWithError(Error::listNotUpdated)
           || status == HRRemovalLogStatus::restorationCompletedWithError(Error::serviceStillOff);
}

} // namespace

// --- the row's menu ----------------------------------------------------------------------------

void HRGroupContextMenuController::fill(QMenu &menu)
{
    // Each action is the context object of its own connection, so clearing the menu removes the
    // handler with it. The handler calls through `this`, so this object has to outlive the menu's
    // items.
    const auto add = [&](const QString &title, void (HRGroupContextMenuController::*action)()) {
        QAction *item = menu.addAction(title);
        item->setShortcut(QKeySequence());
        QObject::connect(item, &QAction::triggered, item, [this, action] { (this->*action)(); });
    };
    add(HRStringsLocalizable::restoreAllFilesGroupContextMenuItem(), &HRGroupContextMenuController::restore);
    // Sets the restoring action apart from the two that remove history.
    menu.addSeparator();
    add(HRStringsLocalizable::clearHistoryForThisDateGroupContextMenuItem(), &HRGroupContextMenuController::clear);
    add(HRStringsLocalizable::clearAllHistoryGroupContextMenuItem(), &HRGroupContextMenuController::clearAll);
}

// The three actions forward to the delegate, which is the row's cell; it adds the group and passes
// the request on. Without a delegate they do nothing.
void HRGroupContextMenuController::restore()
{
    if (m_delegate)
        m_delegate->restore();
}

void HRGroupContextMenuController::clear()
{
    if (m_delegate)
        m_delegate->clear();
}

void HRGroupContextMenuController::clearAll()
{
    if (m_delegate)
        m_delegate->clearAll();
}

// --- the date row ------------------------------------------------------------------------------

HRLogsGroupCellView::HRLogsGroupCellView(QWidget *parent) : TableCellView(parent)
{
    // Clicks on the texts select the row below them.
    m_titleLabel = new HRTransparentLabel(this);
    m_infoLabel = new HRTransparentLabel(this);
}

HRLogsGroupCellView::~HRLogsGroupCellView() = default;

// Called for a new cell and again by `refreshCounts` on a visible one, so it has to replace
// everything it sets. A null group leaves the cell unchanged.
void HRLogsGroupCellView::configure(const HRRemovalLogGroupViewModelPtr &group)
{
    if (!group)
        return;
    m_titleLabel->setAttributedStringValue(historyStyledText(HRHistoryDateFormatter::dayString(group->date()),
                                                             FigmaColor::text_1, FigmaTextStyle::footnote_2,
                                                             TextAlignment::left));
    // What the day still holds in the Trash: an entry restored (wholly or in part) is back.
    qint64 count = 0;
    // Counts over all sessions of the day and skips null entries. A day with 5 entries, 2 of them
    // restored, shows 3.
    for (const HRRemovalLogSessionViewModelPtr &session : group->sessions())
        for (const HRLogViewModelPtr &log : session->logs())
            count += log && !hasComeBack(log->status()) ? 1 : 0;
    m_infoLabel->setAttributedStringValue(historyStyledText(HRStringsLocalizable::buildGroupTitleFilesCount(count),
                                                            FigmaColor::text_2, FigmaTextStyle::footnote_2,
                                                            TextAlignment::right));
    m_group = group;
    // The menu starts empty and is filled in `menuWillOpen`. Replacing it destroys the previous
    // menu with its actions, and this must precede the replacement of the menu controller below,
    // which those actions call.
    m_menu = std::make_unique<QMenu>();
    QObject::connect(m_menu.get(), &QMenu::aboutToShow, this, &HRLogsGroupCellView::menuWillOpen);
    m_menuController = std::make_unique<HRGroupContextMenuController>(this);
    // The new texts may need other widths, and no resize event comes for a change of text.
    layoutLabels();
}

void HRLogsGroupCellView::menuWillOpen()
{
    if (!m_menu)
        return;
    // Emptied at each opening, as otherwise the items would pile up. It stays empty when the group
    // has no listener or changes aren't allowed, for example while a restore runs.
    m_menu->clear();
    const auto groupListener = m_group ? m_group->listener() : nullptr;
    if (groupListener && groupListener->canChangeHistory() && m_menuController)
        m_menuController->fill(*m_menu);
}

// The listener is held weakly and may be gone, in which case the choice has no effect. The same
// guard stands in the two methods below.
void HRLogsGroupCellView::restore()
{
    if (const auto listener = m_listener.lock(); listener && m_group)
        listener->restoreAllFiles(m_group);
}

void HRLogsGroupCellView::clear()
{
    if (const auto listener = m_listener.lock(); listener && m_group)
        listener->clearHistory(m_group);
}

void HRLogsGroupCellView::clearAll()
{
    if (const auto listener = m_listener.lock(); listener && m_group)
        listener->clearAllHistory();
}

void HRLogsGroupCellView::resizeEvent(QResizeEvent *event)
{
    TableCellView::resizeEvent(event);
    layoutLabels();
}

// In a row 250 wide the texts share 25 to 225. A date of 90 takes 25 to 115, and after a gap of 6
// the count gets 121 to 225, a width of 104.
void HRLogsGroupCellView::layoutLabels()
{
    // The day is read whole: it takes its width first, the file count (right-aligned) the rest.
    const int left = int(RowSideInset) + 10;
    const int right = width() - int(RowSideInset) - 10;
    // Limits the date to the space between the insets; for a row narrower than both insets
    // together that space is taken as 0, not negative.
    const int titleWidth = std::min(m_titleLabel->sizeHint().width(), std::max(0, right - left));
    m_titleLabel->setGeometry(left, 0, titleWidth, height());
    // When the date fills the whole space, the count would start beyond the right limit. Holding
    // it at `right` makes its width 0 instead of negative.
    const int infoLeft = std::min(right, left + titleWidth + 6);
    m_infoLabel->setGeometry(infoLeft, 0, right - infoLeft, height());
}

HRDatesTableRowViewImpl::HRDatesTableRowViewImpl(QWidget *parent) : HRDatesTableRowView(parent)
{
    setObjectName(identifier());
}

void HRDatesTableRowViewImpl::drawSelectionInRect(QPainter &painter, const QRectF &)
{
    const QRectF shape = QRectF(rect()).adjusted(RowSideInset, 2, -RowSideInset, -2);
    // The parent widget supplies the focus state. The outline appears only when it has the focus
    // in the active window, which shows where key presses go; otherwise the chosen day keeps its
    // fill without a border.
    const QWidget *table = parentWidget();
    const bool emphasized = table && table->hasFocus() && table->isActiveWindow();
    CommonComponentsDrawer::drawRectangleWithRect(painter, shape, 8, color(FigmaColor::bg_2),
                                                  emphasized ? std::optional<DynamicColor>(color(FigmaColor::stroke_7))
                                                             : std::nullopt,
                                                  1);
}

// --- the controller ----------------------------------------------------------------------------

HRGroupsViewController::HRGroupsViewController(QObject *parent)
    : MoveResponderSupportViewController(nibName, parent), m_tableViewContextMenu(std::make_unique<QMenu>())
{
    // The layout is registered under its name once, by the first controller made, and later ones
    // reuse it. That is why the builder captures nothing and works on the `owner` it is given; an
    // owner of another class gets false.
    if (!NibRegistry::hasNib(nibName)) {
        NibRegistry::registerNib(nibName, [](QObject *owner) {
            auto *controller = qobject_cast<HRGroupsViewController *>(owner);
            if (!controller)
                return false;
            auto *root = new View;
            auto *grid = new QGridLayout(root);
            grid->setContentsMargins(0, 0, 0, 0);
            auto *table = new EventHandleTableView;
            // Lets the table take the focus by click and by Tab; the outline of the selected row
            // depends on that focus.
            table->setFocusPolicy(Qt::StrongFocus);
            auto *scroll = makeHistoryScrollArea(root, table);
            auto *status = new HRStyledLabel(root);
            // Where the first row's date would stand.
            status->setContentsMargins(int(RowSideInset) + 14, 14, 12, 2);
            status->setMinimumHeight(56);
            // List and status share one grid cell, so the status lies over the top of the list
            // instead of pushing it down. That is also why `showStatus` raises it.
            grid->addWidget(scroll, 0, 0);
            grid->addWidget(status, 0, 0, Qt::AlignTop);
            controller->m_tableView = table;
            controller->m_statusLabel = status;
            controller->setView(root);
            return true;
        });
    }
}

HRGroupsViewController::~HRGroupsViewController()
{
    // The table was given this controller as a plain pointer. Clearing it keeps a table that lives
    // longer from calling a destroyed delegate.
    if (m_tableView)
        m_tableView->setDelegate(nullptr);
}

void HRGroupsViewController::viewDidLoad()
{
    MoveResponderSupportViewController::viewDidLoad();
    m_statusLabel->setAttributedStringValue({});
    m_statusLabel->hide();
    m_tableView->setDelegate(this);
    connect(m_tableView, &TableView::selectionDidChange, this, &HRGroupsViewController::selectionDidChange);
    connect(m_tableViewContextMenu.get(), &QMenu::aboutToShow, this, &HRGroupsViewController::tableMenuWillOpen);
    // The filter lets `eventFilter` catch the table's context-menu events and choose between the
    // two kinds of menu.
    m_tableView->installEventFilter(this);
    m_tableView->setKeyEventHandler(this);
}

void HRGroupsViewController::setGroups(std::optional<QList<HRRemovalLogGroupViewModelPtr>> groups)
{
    // Stored before the reload because the table asks `numberOfRows` and `viewForCell` for the new
    // content. Calling `view()` in between makes sure the view is loaded, as `m_tableView` is set
    // during loading.
    m_groups = std::move(groups);
    static_cast<void>(view());
    m_tableView->reloadData();
}

HRRemovalLogGroupViewModelPtr HRGroupsViewController::selectedGroup() const
{
    // Without a table, a selection or a matching group the result is null, so callers must check
    // it.
    const int row = m_tableView ? m_tableView->selectedRow() : -1;
    if (!m_groups || row < 0 || row >= m_groups->size())
        return nullptr;
    return m_groups->at(row);
}

void HRGroupsViewController::showGroups(const QList<HRRemovalLogGroupViewModelPtr> &groups)
{
    // The groups get their listener before they are shown, because a row's menu asks it for
    // permission when it opens. The controller must be owned by a `shared_ptr`; otherwise the
    // pointer passed here is null.
    for (const HRRemovalLogGroupViewModelPtr &group : groups)
        group->setListener(std::static_pointer_cast<HRRemovalLogGroupViewModelListener>(weak_from_this().lock()));
    setGroups(groups);
    if (groups.isEmpty())
        return;
    // Days shown again (a new scan) must not stand under the empty-history text.
    m_statusLabel->hide();
    // The list never stands without a chosen day while it has days.
    if (m_tableView->selectedRow() < 0)
        m_tableView->selectRow(0);
}

void HRGroupsViewController::showStatus(const QString &text)
{
    // Loads the view first, since the label doesn't exist before that and this may be the first
    // call.
    static_cast<void>(view());
    // The status stands where the first row would, in from the row's side like its text.
    m_statusLabel->setAttributedStringValue(historyStyledText(text, FigmaColor::text_1, FigmaTextStyle::body_302,
                                                              TextAlignment::left, LineBreakMode::byWordWrapping));
    m_statusLabel->show();
    m_statusLabel->raise();
}

int HRGroupsViewController::numberOfRows(const TableView &) const
{
    return m_groups ? int(m_groups->size()) : 0;
}

QWidget *HRGroupsViewController::viewForCell(TableView &, int, int row)
{
    // The check guards against a row number from before a change of the list.
    if (!m_groups || row < 0 || row >= m_groups->size())
        return nullptr;
    // Each request gets a new cell, so no text, menu or group of another day can be left on it.
    auto *cell = new HRLogsGroupCellView;
    cell->setObjectName(cellIdentifier);
    cell->configure(m_groups->at(row));
    cell->setListener(std::static_pointer_cast<HRLogsGroupCellViewListener>(weak_from_this().lock()));
    return cell;
}

double HRGroupsViewController::heightOfRow(const TableView &, int) const
{
    return rowHeight;
}

TableRowView *HRGroupsViewController::rowViewForRow(TableView &, int)
{
    return new HRDatesTableRowViewImpl;
}

HRLogsGroupCellView *HRGroupsViewController::cellAtRow(int row)
{
    return m_tableView ? qobject_cast<HRLogsGroupCellView *>(m_tableView->viewAtColumn(0, row, true)) : nullptr;
}

// Row -1, a cleared selection, is ignored here. Code that leaves the list without a day has to
// call `noGroupSelected` itself.
void HRGroupsViewController::selectionDidChange(int row)
{
    if (!m_groups || row < 0 || row >= m_groups->size())
        return;
    const HRRemovalLogGroupViewModelPtr group = m_groups->at(row);
    // The counter learns the chosen day first, so it already refers to this day when the listener
    // begins to show its files.
    if (const auto counter = m_sessionViewModelSelectionCounter.lock())
        counter->chooseGroup(group->groupID());
    if (const auto listener = m_listener.lock())
        listener->groupSelected(group);
}

bool HRGroupsViewController::canChangeHistory()
{
    // The master decides; when it is missing or gone the answer is no and the menus stay empty.
    const auto master = m_abilitiesMaster.lock();
    return master && master->canChangeHistory();
}

void HRGroupsViewController::restoreAllFiles(const HRRemovalLogGroupViewModelPtr &group)
{
    if (const auto listener = m_listener.lock())
        listener->restoreAllFiles(group);
}

// Builds the callback that updates the list after a removal. The groups are captured by value
// because `m_groups` may change before the answer comes. If the answer is false or the controller
// is gone, the rows stay.
HRClearCompletion HRGroupsViewController::clearCompletion(const QList<HRRemovalLogGroupViewModelPtr> &groups, bool all)
{
    return [self = weak_from_this(), groups, all](bool cleared) {
        const auto controller = self.lock();
        if (!cleared || !controller)
            return;
        if (all) {
            // No value, rather than an empty list, marks the history as gone. The status text then
            // takes the place of the rows, and the listener is told that no day is left to show.
            controller->setGroups(std::nullopt);
            controller->showStatus(HRStringsLocalizable::historyEmptyProgressStateString());
            if (const auto listener = controller->m_listener.lock())
                listener->noGroupSelected();
        } else {
            controller->removeGroups(groups);
        }
    };
}

void HRGroupsViewController::clearHistory(const HRRemovalLogGroupViewModelPtr &group)
{
    const auto listener = m_listener.lock();
    if (!m_groups || !listener || !group)
        return;
    // The row stays until the completion reports success, so a declined or failed removal leaves
    // the list intact.
    listener->removeLogs({group}, false, clearCompletion({group}, false));
}

void HRGroupsViewController::clearAllHistory()
{
    const auto listener = m_listener.lock();
    if (!m_groups || !listener)
        return;
    listener->removeLogs(*m_groups, true, clearCompletion(*m_groups, true));
}

void HRGroupsViewController::clearAllHistoryMenuItemAction()
{
    clearAllHistory();
}

// Looks each day up by its date and not by its position, as every removal moves the later rows up.
// Clearing the first and third of three days removes index 0, and then finds the third day at
// index 1.
void HRGroupsViewController::removeGroups(const QList<HRRemovalLogGroupViewModelPtr> &groups)
{
    for (const HRRemovalLogGroupViewModelPtr &cleared : groups) {
        // Removing the last day resets `m_groups` to no value, so this has to be tested again for
        // each group before the list is used.
        if (!m_groups)
            break;
        for (int i = 0; i < m_groups->size(); ++i) {
            if (m_groups->at(i)->date() == cleared->date()) {
                removeGroup(i);
                // Leaves the inner loop after a match, because the removal has changed the list it
                // walks over.
                break;
            }
        }
    }
    if (m_groups && m_groups->isEmpty())
        if (const auto listener = m_listener.lock())
            listener->noGroupSelected();
}

// Removes one day and chooses a neighbour. With four days, removing index 2 selects row 1;
// removing index 0 selects row 0, now the day that followed. After the last day the empty-history
// text appears.
void HRGroupsViewController::removeGroup(int index)
{
    if (!m_groups || index < 0 || index >= m_groups->size())
        return;
    // The row leaves at once (the table has no slide-out animation).
    m_groups->removeAt(index);
    // The selection is cleared before the reload, so an old row number isn't carried over to a
    // list where it stands for another day.
    m_tableView->selectRow(-1);
    m_tableView->reloadData();
    if (index - 1 >= 0) {
        m_tableView->selectRow(index - 1);
    } else if (!m_groups->isEmpty()) {
        m_tableView->selectRow(0);
    } else {
        setGroups(std::nullopt);
        showStatus(HRStringsLocalizable::historyEmptyProgressStateString());
        if (const auto listener = m_listener.lock())
            listener->noGroupSelected();
    }
}

void HRGroupsViewController::refreshCounts()
{
    if (!m_groups || !m_tableView)
        return;
    // Updates the cells in place instead of reloading the table, so selection and scroll position
    // aren't disturbed. Rows for which the table returns no cell are skipped; their count is
    // worked out when `viewForCell` makes them.
    for (int row = 0; row < m_groups->size(); ++row)
        if (auto *cell = qobject_cast<HRLogsGroupCellView *>(m_tableView->viewAtColumn(0, row, false)))
            cell->configure(m_groups->at(row));
}

void HRGroupsViewController::tableMenuWillOpen()
{
    m_tableViewContextMenu->clear();
    // Menu for clicks outside the rows. It offers just the clearing of everything, since no day is
    // under the pointer, and stays empty while changes aren't allowed.
    if (!canChangeHistory())
        return;
    QAction *item = m_tableViewContextMenu->addAction(HRStringsLocalizable::clearAllHistoryGroupContextMenuItem());
    item->setShortcut(QKeySequence());
    connect(item, &QAction::triggered, this, &HRGroupsViewController::clearAllHistoryMenuItemAction);
}

void HRGroupsViewController::makeFirstResponder()
{
    if (m_tableView)
        m_tableView->setFocus(Qt::OtherFocusReason);
}

bool HRGroupsViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tableView && event->type() == QEvent::ContextMenu) {
        auto *menuEvent = static_cast<QContextMenuEvent *>(event);
        // A negative row means the click hit no day. The table's menu then opens, as it also does
        // for a row whose cell or cell menu is missing.
        const int row = m_tableView->rowAtPoint(QPointF(menuEvent->pos()));
        HRLogsGroupCellView *cell = row >= 0 ? cellAtRow(row) : nullptr;
        QMenu *menu = cell && cell->menu() ? cell->menu() : m_tableViewContextMenu.get();
        // Opening triggers `aboutToShow`, which fills the menu just before it is seen. The cell or
        // this controller keeps owning it, so nothing is deleted here.
        menu->popup(menuEvent->globalPos());
        // Returning true ends the handling, so the table doesn't process the same click as well.
        return true;
    }
    return MoveResponderSupportViewController::eventFilter(watched, event);
}

EventHandleTableView *HRGroupsViewController::tableView() const
{
    return m_tableView;
}

} // namespace purgo
