/*
 * Runs the list column of the startup-programs screen: a state filter, a search field and a sort
 * button above a table of section titles and programs. A notice from the group, a new query,
 * another segment or another sort leads to reloadItems, which rebuilds m_items through
 * rebuildItems and puts the selection back. Table rows index m_items directly, so the table has to
 * be reloaded when m_items is replaced. The selection goes out through the delegate, while
 * CategoryActiveItemManager holds the program that a reload may select again. Screens come from
 * make, which sets up the relays before the view is loaded.
 */
#include "screens/extensions/screens/StartupItemsViewController.h"

#include "screens/extensions/screens/ExtensionItemMenu.h"
#include "screens/extensions/screens/StartupItemCells.h"
#include "screens/main-window-controls/SegmentController.h"
#include "screens/main-window-controls/SortByButton.h"
#include "engine/main-window-core/CategoryActiveItemManager.h"
#include "screens/main-window-list/ApplicationCellView.h"
#include "screens/main-window-search/NoAppsFoundInfo.h"
#include "screens/main-window-search/SearchBarViewController.h"
#include "engine/texts/ExtensionsLocalizable.h"
#include "engine/texts/StartupItemsLocalizable.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/views/DrawnViews.h"
#include "toolkit/ui-kit/views/LayoutHelpers.h"
#include "engine/extensions/manager/ExtManager.h"
#include "engine/extensions/manager/ExtensionsListStructure.h"
#include "engine/extensions/model/UserExtSkipList.h"
#include "screens/extensions/LoginItemPopover.h"
#include "screens/extensions/screens/ExtensionsSortController.h"
#include "screens/extensions/screens/ScreenSupport.h"
#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/LayoutConstraint.h"
#include "platform/Dispatch.h"
#include "foundation/utilities/AppNotification.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>

namespace purgo {

namespace {

// Heights of the two strips above the table, which therefore starts at 48 + 52 = 100.
constexpr int StartupSegmentBarHeight = 48;
constexpr int StartupSearchBarHeight = 52;
constexpr quint64 NoDefaultApplicationsForSearchQuery = 0x40;

} // namespace

/// The group's notices, moved to the main queue.
class StartupItemsViewController::GroupRelay final : public extensions::GenericExtGroupListener
{
public:
    explicit GroupRelay(std::weak_ptr<StartupItemsViewController> screen) : m_screen(std::move(screen)) {}
    void onGroupDidChange(extensions::GenericExtGroup &) override
    {
        // The block copies the weak pointer instead of using the relay, since the screen and its
        // relay may both be gone when the main queue runs it; then nothing happens.
        platform::onMain([screen = m_screen] {
            if (const auto live = screen.lock())
                live->groupDidChange();
        });
    }

private:
    // Weak because the screen owns this relay: a strong pointer back would keep both alive for
    // good.
    std::weak_ptr<StartupItemsViewController> m_screen;
};

/// The recorded item's notices, moved to the main queue.
class StartupItemsViewController::ItemRelay final : public extensions::StartupItemControllerListener
{
public:
    explicit ItemRelay(std::weak_ptr<StartupItemsViewController> screen) : m_screen(std::move(screen)) {}
    void startupItemControllerStateDidChange(extensions::StartupItemController &controller) override
    {
        // The controller outlives the call only through the screen's record; look it up there.
        extensions::StartupItemController *raw = &controller;
        // A notice that arrives after the record was cleared or moved to another item is dropped;
        // raw is compared as an address before it is used.
        platform::onMain([screen = m_screen, raw] {
            const auto live = screen.lock();
            if (live && live->m_infoForPopover && live->m_infoForPopover->item.get() == raw)
                live->startupItemControllerStateDidChange(*raw);
        });
    }

private:
    std::weak_ptr<StartupItemsViewController> m_screen;
};

std::shared_ptr<StartupItemsViewController> StartupItemsViewController::make(std::weak_ptr<StartupItemsViewControllerDelegate> delegate,
                                                                             std::weak_ptr<BottomBarRefreshProtocol> bottomBar,
                                                                             GroupSource groupSource, ControllerMaker controllerMaker)
{
    auto screen = std::make_shared<StartupItemsViewController>();
    screen->m_delegate = std::move(delegate);
    screen->m_bottomBar = std::move(bottomBar);
    screen->m_groupSource = std::move(groupSource);
    screen->m_controllerMaker = std::move(controllerMaker);
    // The relays need a weak pointer to the screen, which exists once make_shared has returned, so
    // the constructor could not make them.
    screen->m_groupRelay = std::make_shared<GroupRelay>(screen);
    screen->m_itemRelay = std::make_shared<ItemRelay>(screen);
    // Loading the view comes last: viewDidLoad resolves the group, and group() remembers its
    // answer, so a group source or relay set later would be ignored.
    static_cast<void>(screen->view());
    return screen;
}

StartupItemsViewController::StartupItemsViewController(const QString &nibName) : MoveResponderSupportViewController(nibName) {}

StartupItemsViewController::~StartupItemsViewController()
{
    // The table may outlive the column inside a window; it must not ask a column that is gone.
    if (m_tableView) {
        m_tableView->setDelegate(nullptr);
        m_tableView->setKeyEventHandler(nullptr);
    }
    // The group and the item controllers are shared and can live on, so the relays are taken off
    // them here.
    if (m_cachedGroup && m_groupRelay)
        m_cachedGroup->removeListener(m_groupRelay);
    if (m_infoForPopover && m_infoForPopover->item)
        m_infoForPopover->item->removeListener(m_itemRelay.get());
    // Reads m_menuController directly, as menuController() would make one in the middle of the
    // destruction.
    if (m_itemMenuPresentedFor && m_menuController)
        m_itemMenuPresentedFor->removeListener(m_menuController->stateListener().get());
    if (m_popover)
        m_popover->close();
    // The menu was made without a parent, so no widget deletes it.
    delete m_tableMenu;
}

// Builds the bare widgets; viewDidLoad later puts the segment and search views into the two
// containers. The table is made without a parent and handed to the scroll area.
void StartupItemsViewController::loadView()
{
    auto *root = new ColoredView;
    root->setObjectName(QStringLiteral("StartupItemsViewController"));
    root->setBackgroundColor(color(static_cast<FigmaColor>(21)));
    root->setMinimumWidth(300);
    m_root = root;
    m_stateSortContainer = new QWidget(root);
    m_stateSortContainer->setObjectName(QStringLiteral("stateSortContainer"));
    m_searchBarContainer = new QWidget(root);
    m_searchBarContainer->setObjectName(QStringLiteral("searchBarContainer"));
    m_sortByButton = new SortByButton(root);
    m_sortByButton->awakeFromNib();
    m_tableView = new UserSelectionHandlingEventHandleTableView;
    m_tableView->setObjectName(QStringLiteral("tableView"));
    m_scrollArea = screens::makeListScrollArea(root, m_tableView);
    // Both the layout and viewWillAppear depend on the root's Resize and Show events, which reach
    // eventFilter through this.
    root->installEventFilter(this);
    setView(root);
}

// Connects the controls and then fills the list. prepareContent has to come after the search,
// segment and sort controllers are made, because it reads the query and the segment and uses
// m_sortController without a check.
void StartupItemsViewController::viewDidLoad()
{
    m_rescanObserver = platform::NotificationCenter::defaultCenter().addObserver(
        AppNotification::PrepareForRescanNotificationName(), QVariant(), [this](const platform::Notification &) { prepareForRescan(); });

    m_tableView->setDelegate(this);
    connect(m_tableView, &TableView::selectionDidChange, this, &StartupItemsViewController::selectionDidChange);

    m_searchVC = std::make_shared<SearchBarViewController>();
    m_noResultInfo = std::make_shared<NoAppsFoundInfo>(NoDefaultApplicationsForSearchQuery, QString(), m_searchVC);
    m_noResultInfo->noAppsFoundSource = NoAppsFoundSource::startupPrograms;
    m_searchVC->setDelegate(this);
    m_searchVC->setNextKeyView(m_tableView);
    if (QWidget *bar = m_searchVC->view())
        bar->setParent(m_searchBarContainer);

    m_tableMenu = new QMenu;
    m_tableView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tableView, &QWidget::customContextMenuRequested, this, &StartupItemsViewController::showContextMenu);
    m_tableView->setKeyEventHandler(this);

    m_stateSortController = std::make_shared<SegmentController>();
    m_stateSortController->setOnSegmentSelected([this](qint64) { applyFilter(true); });
    if (QWidget *segments = m_stateSortController->view())
        segments->setParent(m_stateSortContainer);

    m_sortController = std::make_unique<AppDepExtensionsSortController>(m_sortByButton, this);
    prepareContent();
    layoutContent();
}

// Filter first, rows second: rebuildItems computes the rows from the group as filtered, so
// reloadItems must follow applyFilter.
void StartupItemsViewController::prepareContent()
{
    const auto g = group();
    m_sortController->setSortType(g ? g->sortType() : extensions::ExtSortState);
    applyFilter(false);
    updateSortTitle();
    reloadItems(false);
    // The shared manager may already hold an active program when the screen is built; its row is
    // selected here. If the filter hides that program, nothing is selected.
    const auto active = CategoryActiveItemManager::shared().startupItem();
    for (size_t row = 0; row < m_items.size(); ++row) {
        const auto &cell = m_items[row];
        if (!cell.isHeader() && cell.controller && active && cell.controller->innerObject() == active) {
            m_tableView->selectRow(int(row));
            break;
        }
    }
}

// Called by eventFilter when the root is shown. It hands over the filter without reloading the
// rows, then brings the selected row into view.
void StartupItemsViewController::viewWillAppear()
{
    applyFilter(false);
    if (m_tableView->selectedRow() >= 0)
        scrollRowToVisibleIfNeed(*m_tableView, m_tableView->selectedRow());
}

bool StartupItemsViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_root && event->type() == QEvent::Resize)
        layoutContent();
    if (watched == m_root && event->type() == QEvent::Show)
        viewWillAppear();
    // The event is looked at and not consumed: the base class decides, so the root still gets its
    // own resize and show handling.
    return MoveResponderSupportViewController::eventFilter(watched, event);
}

// For a root of 400 × 600 the segments get 364 × 36 at (18, 8) and the table 400 × 500 from y =
// 100. Sizes are held at 0 or more for a root smaller than its margins and strips.
void StartupItemsViewController::layoutContent()
{
    if (!m_root)
        return;
    const int w = m_root->width();
    const int h = m_root->height();
    m_stateSortContainer->setGeometry(18, 8, std::max(0, w - 36), StartupSegmentBarHeight - 12);
    // A resize can arrive after loadView but before viewDidLoad has made the segment and search
    // controllers, hence this check and the null passed for the search view below.
    if (m_stateSortController && m_stateSortController->view()) {
        m_stateSortController->view()->setGeometry(0, 0, m_stateSortContainer->width(), m_stateSortContainer->height());
        m_stateSortController->layoutSegments();
    }
    screens::layoutSearchRow(m_sortByButton, m_searchBarContainer, m_searchVC ? m_searchVC->view() : nullptr, w,
                             StartupSegmentBarHeight, StartupSearchBarHeight);
    const int top = StartupSegmentBarHeight + StartupSearchBarHeight;
    m_scrollArea->setGeometry(0, top, w, std::max(0, h - top));
}

// ---- the group and its rows

extensions::GenericExtGroupPtr StartupItemsViewController::group()
{
    // While m_groupResolved is set the first answer stands, null included, so a missing group is
    // not searched for again.
    if (m_groupResolved)
        return m_cachedGroup;
    m_groupResolved = true;
    extensions::GenericExtGroupPtr found;
    // A group source replaces the manager entirely; the shared cover is told of the group in the
    // other case alone.
    if (m_groupSource) {
        found = m_groupSource();
    } else if (const auto manager = extensions::ExtManager::sharedManager(); manager && manager->groups()) {
        found = manager->groups()->findGroupWithType(extensions::ExtGroupStartupItems, true);
        extensions::ExtManagerUpdatableCover::shared()->setStartupProgramsTabGroup(found);
    }
    // The relay leaves the former group before it joins the new one, so one group at a time
    // reports to the screen.
    if (m_cachedGroup && m_groupRelay)
        m_cachedGroup->removeListener(m_groupRelay);
    m_cachedGroup = found;
    if (m_cachedGroup && m_groupRelay)
        m_cachedGroup->addListener(m_groupRelay);
    return m_cachedGroup;
}

// Segment 1 means active and 2 disabled; another index, or a segment controller not made yet,
// means no restriction.
extensions::StartupProgramStateFilter StartupItemsViewController::currentSPState() const
{
    if (!m_stateSortController)
        return extensions::StartupProgramStateFilter::all;
    switch (m_stateSortController->selectedSegment()) {
    case 1:
        return extensions::StartupProgramStateFilter::active;
    case 2:
        return extensions::StartupProgramStateFilter::disabled;
    default:
        return extensions::StartupProgramStateFilter::all;
    }
}

// Makes a filter from the query and the segment, hands it to the manager's groups, or to the
// screen's own group when there are none to ask, and reloads the rows on request. The bottom bar
// is refreshed either way, as its title without a selection depends on the segment.
void StartupItemsViewController::applyFilter(bool reload)
{
    const auto g = group();
    extensions::ExtGroupsPtr container;
    if (!m_groupSource)
        if (const auto manager = extensions::ExtManager::sharedManager())
            container = manager->groups();
    if (!container && !g)
        return;
    // The scan's threads read the filter the group holds, under the group's lock, while they add
    // items: a filter once handed over never changes, a new one replaces it.
    auto condition = std::make_shared<extensions::StartupPrrogramFilterCondition>();
    condition->setSearchQuery(m_searchVC ? m_searchVC->searchQuery() : QString());
    condition->setStateFilter(currentSPState());
    m_filterCondition = std::move(condition);
    if (container)
        container->applySearchQuery(m_filterCondition);
    else
        g->setSearchQuery(m_filterCondition);
    if (reload)
        reloadItems(true);
    updateBottomBar();
    const qint64 count = g ? g->filteredItemsCount() : 0;
    // True when the list ran empty under an unchanged filter: with the same query, 1 match before
    // and 0 now, the query is dropped so that other programs can show again. A newly typed query
    // without matches differs from the previous filter and stays in the field.
    const bool clearSearch = *m_prevFilterCondition == *m_filterCondition && count == 0 && m_prevCount > 0;
    // Stored before the field is cleared, so that a further pass set off by the clearing compares
    // with this one and finds a count of 0, not the old count.
    m_prevFilterCondition = m_filterCondition;
    m_prevCount = count;
    if (clearSearch)
        clearSearchField();
}

void StartupItemsViewController::clearSearchField()
{
    if (m_searchVC)
        m_searchVC->clearSearchField();
}

// True asks the caller to reload the table; false means that the rows stand and m_items was left
// alone.
bool StartupItemsViewController::rebuildItems()
{
    const auto g = group();
    if (!g)
        return true;
    const auto elements = AppDepExtensionsSortedListCalculator(g).calculateGroupCellsSortedArrayWithWereNewest(m_wereNewest);

    // Compare before making controllers, so that an unchanged list makes none.
    bool same = elements.size() == m_items.size();
    // A title must meet an equal title and a program the controller of the very same item object,
    // at the same index; the first difference ends the loop. A mere change of order therefore
    // counts as a change.
    for (size_t i = 0; same && i < elements.size(); ++i) {
        const auto &row = m_items[i];
        if (const auto *title = std::get_if<QString>(&elements[i]))
            same = row.isHeader() && *row.header == *title;
        else
            same = !row.isHeader() && row.controller && row.controller->innerObject() == std::get<ExtItemPtr>(elements[i]);
    }
    if (same)
        return false;

    // Programs still listed keep their controllers (and the listeners on them).
    std::unordered_map<const extensions::GenericExtItem *, extensions::StartupItemControllerPtr> existing;
    // Keyed by the item object's address, so a new object for the same program gets a new
    // controller.
    for (const auto &row : m_items)
        if (!row.isHeader() && row.controller)
            existing.emplace(row.controller->innerObject().get(), row.controller);
    std::vector<StartupCellObject> rows;
    rows.reserve(elements.size());
    for (const auto &element : elements) {
        if (const auto *title = std::get_if<QString>(&element)) {
            rows.push_back(StartupCellObject::makeHeader(*title));
            continue;
        }
        const auto &item = std::get<ExtItemPtr>(element);
        extensions::StartupItemControllerPtr controller;
        if (const auto found = existing.find(item.get()); found != existing.end()) {
            controller = found->second;
        } else {
            controller = m_controllerMaker ? m_controllerMaker(item) : extensions::StartupItemControllerImp::make(item);
            ++m_controllersMade;
        }
        // An item for which no controller could be made gets no row.
        if (controller)
            rows.push_back(StartupCellObject::makeRegular(std::move(controller)));
    }
    // Catches what the first comparison cannot: if 1 of 5 elements gets no controller there are 4
    // rows, so the sizes differ on each call although the rows have not changed.
    if (sameStartupRows(rows, m_items))
        return false;
    m_items = std::move(rows);
    return true;
}

// Guards the indexing for its callers: it refuses -1 (no selection), rows past the end, titles and
// rows without a controller.
bool StartupItemsViewController::isValidRegularRow(int row) const
{
    return row >= 0 && size_t(row) < m_items.size() && !m_items[size_t(row)].isHeader() && m_items[size_t(row)].controller;
}

extensions::StartupItemControllerPtr StartupItemsViewController::selectedItem() const
{
    const int row = m_tableView ? m_tableView->selectedRow() : -1;
    return isValidRegularRow(row) ? m_items[size_t(row)].controller : nullptr;
}

// Compares item objects and not controllers, so a program is found even after its controller was
// replaced. The answer is -1 when the program is not among the rows, for instance because the
// filter hides it.
int StartupItemsViewController::rowOfItem(const extensions::GenericExtItemPtr &inner) const
{
    for (size_t row = 0; row < m_items.size(); ++row)
        if (!m_items[row].isHeader() && m_items[row].controller && m_items[row].controller->innerObject() == inner)
            return int(row);
    return -1;
}

// Unchanged rows leave the table alone. Changed rows are reloaded, and the selected program is
// selected again at its new row if it is still listed and active; otherwise nothing is selected.
// The delegate hears null when the selection is lost, and also when unchanged rows are empty.
void StartupItemsViewController::reloadItems(bool scrollToSelection)
{
    const auto delegate = m_delegate.lock();
    const auto active = CategoryActiveItemManager::shared().startupItem();
    extensions::StartupItemControllerPtr keep;
    const int selected = m_tableView->selectedRow();
    // The selection is kept if its program is also the active one. The controller is taken before
    // rebuildItems replaces m_items, after which the old index could mean another row.
    if (isValidRegularRow(selected) && active && m_items[size_t(selected)].controller->innerObject() == active) {
        keep = m_items[size_t(selected)].controller;
        if (!rebuildItems()) {
            if (m_items.empty() && delegate)
                delegate->startupItemsViewControllerDidSelect(nullptr);
            return;
        }
    } else if (!rebuildItems()) {
        // Unchanged rows: no reload (the Part reloads here; a change that alters no visible row
        // must not cost a reload or lose the scroll position).
        if (m_items.empty() && delegate)
            delegate->startupItemsViewControllerDidSelect(nullptr);
        return;
    }
    ++m_reloadCount;
    // The reload clears the selection without telling anybody; the kept one comes back below.
    {
        const QSignalBlocker blocker(m_tableView);
        m_tableView->reloadData();
        m_tableView->selectRow(-1);
    }
    if (!keep) {
        if (delegate)
            delegate->startupItemsViewControllerDidSelect(nullptr);
        updateBottomBar();
        return;
    }
    // A program from row 3 may now stand at row 5, or be gone (-1). The active item is read again,
    // since it may have changed since the start of the method.
    const int row = rowOfItem(keep->innerObject());
    if (row >= 0 && CategoryActiveItemManager::shared().startupItem() == keep->innerObject()) {
        // Done outside the blocker, so that selectionDidChange runs and passes the program to the
        // delegate.
        m_tableView->selectRow(row);
        // The flag is set while a new mark is being cleared; a reload in that time must not move
        // the list under the user's pointer.
        if (scrollToSelection && !m_ignoreScrollEvents)
            scrollRowToVisibleIfNeed(*m_tableView, row);
    } else if (delegate) {
        delegate->startupItemsViewControllerDidSelect(nullptr);
    }
}

// With the count at 0, a list emptied by the rescan does not look to applyFilter like one that ran
// empty by itself, so the user's query stays in the field.
void StartupItemsViewController::prepareForRescan()
{
    m_prevCount = 0;
    m_wereNewest.clear();
}

// The sort type is taken over first, so that the button's title agrees with the rows reloaded
// after it. A screen that is gone by then, or whose root has no parent, does not reload.
void StartupItemsViewController::groupDidChange()
{
    syncSortTypeWithGroup();
    const std::weak_ptr<StartupItemsViewController> weak = shared_from_this();
    platform::onMain([weak] {
        const auto screen = weak.lock();
        if (screen && screen->m_root && screen->m_root->parentWidget())
            screen->applyFilter(true);
    });
}

// The group decides the sort; the button's controller follows when the group's type was changed
// elsewhere. Equal types leave the title and the layout untouched.
void StartupItemsViewController::syncSortTypeWithGroup()
{
    const auto g = group();
    const extensions::ExtGroupSortType groupSort = g ? g->sortType() : extensions::ExtSortState;
    if (m_sortController && m_sortController->sortType() != groupSort) {
        m_sortController->setSortType(groupSort);
        updateSortTitle();
    }
}

void StartupItemsViewController::updateSortTitle()
{
    const QString title = m_sortController ? m_sortController->getSortTitle(true) : QString();
    m_sortByButton->setAttributedTitle(screens::styledText(title, 273, 78, TextAlignment::right, LineBreakMode::byTruncatingTail));
    // The search row is laid out around the sort button, so a new title calls for a new layout.
    layoutContent();
}

void StartupItemsViewController::appDepExtensionsSortControllerSortDidCHange(AppDepExtensionsSortController &controller)
{
    setSortType(controller.sortType());
}

// Newest is accepted if the group itself allows it, and so not without a group. Selected-first is
// refused on this screen; other types pass.
bool StartupItemsViewController::appDepExtensionsSortControllerIsSortValid(AppDepExtensionsSortController &, extensions::ExtGroupSortType sort)
{
    if (sort == extensions::ExtSortNewest) {
        const auto g = group();
        return g && g->isValidSort(extensions::ExtSortNewest);
    }
    return sort != extensions::ExtSortSelectedFirst;
}

// The rows are computed from the group, so it must have the new type before reloadItems runs.
void StartupItemsViewController::setSortType(extensions::ExtGroupSortType sort)
{
    if (const auto g = group())
        g->setSortType(sort);
    updateSortTitle();
    reloadItems(true);
}

// ---- selection

void StartupItemsViewController::selectionDidChange(int row)
{
    const extensions::StartupItemControllerPtr selected = isValidRegularRow(row) ? m_items[size_t(row)].controller : nullptr;
    // The active item follows the user's own choice here. Code that selects a row sets it
    // separately, as selectItemRow does, so clearing or restoring the selection in a reload does
    // not overwrite it.
    if (m_tableView->isUserSelecting()) {
        CategoryActiveItemManager::shared().setStartupItem(selected ? selected->innerObject() : nullptr);
        if (selected) {
            if (auto *cell = qobject_cast<StartupItemCell *>(m_tableView->viewAtColumn(0, row, false))) {
                // Should clearing the mark reload the list, the flag keeps that reload from
                // scrolling during the user's click.
                m_ignoreScrollEvents = true;
                cell->clearNewMark();
                m_ignoreScrollEvents = false;
            }
        }
    }
    if (const auto delegate = m_delegate.lock())
        delegate->startupItemsViewControllerDidSelect(selected ? selected->innerObject() : nullptr);
    updateBottomBar();
}

// The active item has to be set here, because selectionDidChange sets it for the user's own
// selections alone. Without that step the next reload with changed rows would drop the selection.
void StartupItemsViewController::selectItemRow(const extensions::StartupItemControllerPtr &item, int row)
{
    if (row < 0 || size_t(row) >= m_items.size())
        return;
    m_tableView->selectRow(row);
    CategoryActiveItemManager::shared().setStartupItem(item ? item->innerObject() : nullptr);
}

// Null, or a program that is not among the rows, changes nothing: the current selection stays.
void StartupItemsViewController::showAndSelectItem(const ExtItemPtr &item)
{
    const int row = item ? rowOfItem(item) : -1;
    if (row < 0)
        return;
    selectItemRow(m_items[size_t(row)].controller, row);
    scrollRowToVisibleIfNeed(*m_tableView, row);
}

// Takes the next program below, else the nearest one above, and skips titles. With the rows title,
// A, B, title, C, a selected B gives C, and a selected C gives B.
void StartupItemsViewController::selectNeighbourOfSelectedItem()
{
    const int selected = m_tableView->selectedRow();
    if (selected < 1)
        return;
    for (int row = selected + 1; row < int(m_items.size()); ++row)
        if (isValidRegularRow(row))
            return selectItemRow(m_items[size_t(row)].controller, row);
    for (int row = selected - 1; row >= 0; --row)
        if (isValidRegularRow(row))
            return selectItemRow(m_items[size_t(row)].controller, row);
}

// ---- table

QWidget *StartupItemsViewController::viewForCell(TableView &table, int, int row)
{
    if (row < 0 || size_t(row) >= m_items.size())
        return nullptr;
    const auto &object = m_items[size_t(row)];
    if (object.isHeader()) {
        // Title cells and program cells are reused under separate identifiers, so the casts find
        // the fitting class; a new cell is made when there is none to reuse.
        auto *cell = qobject_cast<StartupItemsHeaderCell *>(table.makeViewWithIdentifier(StartupItemsHeaderCell::Identifier));
        if (!cell)
            cell = new StartupItemsHeaderCell;
        cell->setTitle(*object.header);
        return cell;
    }
    auto *cell = qobject_cast<StartupItemCell *>(table.makeViewWithIdentifier(StartupItemCell::Identifier));
    if (!cell)
        cell = new StartupItemCell;
    // A reused cell may still carry its former program, so the delegate and the controller are set
    // on new and reused cells alike.
    cell->setDelegate(this);
    cell->configure(object.controller);
    return cell;
}

// Titles are 33 high and programs 64; loginItemPopoverAnchor counts on the 64 when it centres its
// box at 32, so the two must change together.
double StartupItemsViewController::heightOfRow(const TableView &, int row) const
{
    return row >= 0 && size_t(row) < m_items.size() && m_items[size_t(row)].isHeader() ? 33.0 : 64.0;
}

bool StartupItemsViewController::isGroupRow(const TableView &, int row) const
{
    return row >= 0 && size_t(row) < m_items.size() && m_items[size_t(row)].isHeader();
}

// Titles are refused, so a click on one cannot make it the selected row.
bool StartupItemsViewController::shouldSelectRow(const TableView &, int row) const
{
    return isValidRegularRow(row);
}

TableRowView *StartupItemsViewController::rowViewForRow(TableView &, int row)
{
    if (isGroupRow(*m_tableView, row))
        return new ApplicationGroupRowView;
    return new StartupItemRowView;
}

// ---- search

void StartupItemsViewController::onSearhQueryDidChanged()
{
    // The information for an empty result gets the query before the filter runs, so it is up to
    // date if the reload leaves no rows.
    m_noResultInfo->searchQueryString = m_searchVC ? m_searchVC->searchQuery() : QString();
    m_noResultInfo->noAppsFoundSource = NoAppsFoundSource::startupPrograms;
    applyFilter(true);
}

// The list may have scrolled away from the selection during the search; leaving the search field
// brings the selected row back into view.
void StartupItemsViewController::searchBarIsActiveStateChanged(SearchBarPresenter &, bool active)
{
    if (!active && m_tableView->selectedRow() >= 0)
        scrollRowToVisibleIfNeed(*m_tableView, m_tableView->selectedRow());
}

void StartupItemsViewController::makeSearchBarActive()
{
    if (m_searchVC)
        m_searchVC->makeSearchFieldActive();
}

void StartupItemsViewController::makeFirstResponder()
{
    if (!m_items.empty() && m_tableView && m_tableView->window())
        m_tableView->setFocus(Qt::OtherFocusReason);
}

// Titles count as rows too, so this is true when not even a title is left under the query.
bool StartupItemsViewController::hasntResultsForNonEmptySearchQuery() const
{
    return m_items.empty() && m_searchVC && !m_searchVC->searchQuery().isEmpty();
}

bool StartupItemsViewController::eventHandleViewTranslateEvent(const QKeyEvent &event)
{
    return MoveResponderSupportViewController::eventHandleViewTranslateEvent(event);
}

std::optional<QString> StartupItemsViewController::buildRightPanelDescriptionLabel() const
{
    // Reads the cached group, because group() is not const and would start the search for one.
    const auto g = m_cachedGroup;
    const bool groupSkipped = g && g->hasUserSkippedItems();
    bool listSkipped = false;
    // With a group source the shared manager is left out, and the list of skipped programs then
    // counts as empty.
    if (const auto manager = m_groupSource ? nullptr : extensions::ExtManager::sharedManager()) {
        const auto list = std::dynamic_pointer_cast<extensions::UserExtSkipList>(manager->userSkipList());
        const auto identifier = extensions::UserExtSkipList::convertGroupIdentifierFromGroupType(extensions::ExtGroupStartupItems);
        listSkipped = list && identifier && list->itemCountForGroupIdentifier(*identifier).value_or(0) > 0;
    }
    return StartupItemsLocalizable::emptySelectionText(qint64(m_items.size()), int(currentSPState()), groupSkipped, listSkipped,
                                                       screens::isMacOS13OrLater());
}

// ---- bottom bar

void StartupItemsViewController::updateBottomBar()
{
    if (const auto bar = m_bottomBar.lock())
        bar->update();
}

// The title and the analytics identifier both go through requestedButtonType with the same stored
// kind, so a busy program keeps its earlier title and the two agree. The call updates that stored
// kind, which is why neither method is const.
QString StartupItemsViewController::actionTitle()
{
    const auto selected = selectedItem();
    return startupActionTitle(m_tableView && m_tableView->selectedRow() >= 0, requestedButtonType(selected.get(), m_previousRequestedButtonType),
                              currentSPState());
}

// No action without a selected program, while it is switching, or when it is broken.
bool StartupItemsViewController::isActionEnabled()
{
    const auto selected = selectedItem();
    return selected && !selected->isLoading() && !selected->isBroken();
}

std::int64_t StartupItemsViewController::bottomBarBottomAnalyticsIdentifier()
{
    const auto selected = selectedItem();
    return startupBottomBarAnalyticsIdentifier(requestedButtonType(selected.get(), m_previousRequestedButtonType));
}

// Has to cover the texts startupActionTitle gives for the three kinds; a new kind must be added in
// both places.
QSet<QString> StartupItemsViewController::possibleActionTitles()
{
    return {ExtensionsLocalizable::disableItem(), ExtensionsLocalizable::enableItem(), StartupItemsLocalizable::removeButtonTitle()};
}

void StartupItemsViewController::performBottomBarAction()
{
    const auto selected = selectedItem();
    if (!selected)
        return;
    // A program that cannot be switched is removed through the delegate. requestedButtonType tests
    // the same condition for `remove`, so the button's title and its action agree.
    if (!selected->canBeDisabled()) {
        if (const auto delegate = m_delegate.lock(); delegate && selected->innerObject())
            delegate->startupItemsViewControllerWantsToRemove(selected->innerObject());
        return;
    }
    // Recorded before the switch, because the record must hold the old state.
    recordSwitch(selected);
    selected->setEnabledStateWithWindow(screens::alertHostFor(m_root), !selected->enabled());
}

// ---- switching and the login-item popover

void StartupItemsViewController::recordSwitch(const extensions::StartupItemControllerPtr &item)
{
    // Application login items on macOS 13 or later are recorded, as the popover concerns them
    // alone. For other programs, and for one that has no row, an earlier record stays as it is.
    if (!item || !screens::isMacOS13OrLater() || item->kind() != extensions::StartupItemsExtGroupItemKind::applicationLoginItem)
        return;
    for (size_t row = 0; row < m_items.size(); ++row) {
        if (!m_items[row].isHeader() && m_items[row].controller == item) {
            setInfoForPopover(LoginItemChangesInfo{item->enabled(), int(row), item});
            return;
        }
    }
}

// The listener and the record move together: the relay must leave the old item before the record
// is overwritten, or it would stay on an item that nobody remembers. Passing nullopt ends the
// listening.
void StartupItemsViewController::setInfoForPopover(std::optional<LoginItemChangesInfo> info)
{
    if (m_infoForPopover && m_infoForPopover->item)
        m_infoForPopover->item->removeListener(m_itemRelay.get());
    m_infoForPopover = std::move(info);
    if (m_infoForPopover && m_infoForPopover->item)
        m_infoForPopover->item->addListener(m_itemRelay);
}

// Reached through ItemRelay on the main queue. The popover is shown once the program is idle, was
// changed by the user in the app and differs from the recorded state: recorded on and now off
// gives a popover for off. Until then the record stays, and later notices are checked again.
void StartupItemsViewController::startupItemControllerStateDidChange(extensions::StartupItemController &)
{
    if (!screens::isMacOS13OrLater() || !m_infoForPopover || !m_infoForPopover->item || !m_infoForPopover->previousRow)
        return;
    const auto item = m_infoForPopover->item;
    if (item->isLoading() || !item->isValueWasChangedInAppByUser() || item->enabled() == m_infoForPopover->previousState)
        return;
    const bool enabled = item->enabled();
    const int row = *m_infoForPopover->previousRow;
    // The item, its state and the row were copied out first, as this clears the record they come
    // from. It also ends the listening, so further notices of the same switch show no second
    // popover.
    setInfoForPopover(std::nullopt);
    if (m_popover)
        m_popover->close();
    m_popover.reset();
    if (m_tableView)
        m_popover = LoginItemPopover::showLoginItemPopover(m_tableView, false, enabled, loginItemPopoverAnchor(m_tableView->rectOfRow(row)));
}

void StartupItemsViewController::startupItemCellWantsToRemove(StartupItemCell &, const extensions::StartupItemControllerPtr &item)
{
    if (const auto delegate = m_delegate.lock(); delegate && item && item->innerObject())
        delegate->startupItemsViewControllerWantsToRemove(item->innerObject());
}

// Reloads between this call and startupItemCellDidClearNewMark do not scroll. The two calls must
// come as a pair, or reloads would go on leaving the selected row out of view.
void StartupItemsViewController::startupItemCellWillClearNewMark(StartupItemCell &, const extensions::StartupItemControllerPtr &)
{
    m_ignoreScrollEvents = true;
}

void StartupItemsViewController::startupItemCellDidClearNewMark(StartupItemCell &, const extensions::StartupItemControllerPtr &)
{
    m_ignoreScrollEvents = false;
}

// The old state has to be recorded before the cell switches the program; afterwards the comparison
// with the new state would find no change.
void StartupItemsViewController::startupItemCellWillSwitch(StartupItemCell &, const extensions::StartupItemControllerPtr &item)
{
    recordSwitch(item);
}

// ---- context menu

const std::shared_ptr<AppDepExtensionsContextualMenuController> &StartupItemsViewController::menuController()
{
    // Made at first use and then kept, so that the state listener added to an item is the same
    // object when it is removed.
    if (!m_menuController) {
        m_menuController = std::make_shared<AppDepExtensionsContextualMenuController>();
        m_menuController->setValidationDelegate(this);
    }
    return m_menuController;
}

// The menu controller's one state listener moves from the former menu's program to the new one. It
// is taken off first, so programs whose menus were opened earlier stop reporting to it.
void StartupItemsViewController::setItemMenuPresentedFor(const extensions::StartupItemControllerPtr &item)
{
    if (m_itemMenuPresentedFor)
        m_itemMenuPresentedFor->removeListener(menuController()->stateListener().get());
    m_itemMenuPresentedFor = item;
    if (m_itemMenuPresentedFor)
        m_itemMenuPresentedFor->addListener(menuController()->stateListener());
}

// Fills m_tableMenu for a row and leaves it empty for a title or a place outside the rows, which
// showContextMenu takes as no menu. A click on another program selects that one first, so that the
// menu and the selection agree.
void StartupItemsViewController::menuNeedsUpdate(int row)
{
    m_tableMenu->clear();
    if (row < 0 || size_t(row) >= m_items.size())
        return;
    if (row != m_tableView->selectedRow() && isValidRegularRow(row))
        m_tableView->selectRow(row); // a programmatic selection
    if (m_items[size_t(row)].isHeader())
        return;
    // The actions hold the controller itself, so they still reach the right program if m_items is
    // rebuilt while the menu is open. The screen is held weakly: it owns the menu, and a strong
    // pointer in the menu's actions could keep it alive.
    const auto item = m_items[size_t(row)].controller;
    const std::weak_ptr<StartupItemsViewController> weak = shared_from_this();
    // The window is looked up when an action runs and not while the menu is filled; it is null
    // once the screen is gone.
    const auto window = [weak] {
        const auto screen = weak.lock();
        return screen ? screens::alertHostFor(screen->m_root) : nullptr;
    };
    AppDepExtensionsContextualMenuController::Block manage;
    if (item->shouldManageInSystemPreferences())
        manage = [item, window] { item->manageInSystemPreferencesWithDialogueWindow(window()); };
    menuController()->updateMenu(
        m_tableMenu, item->innerObject(),
        [weak, item, window] {
            // The old state is recorded ahead of the switch, as in performBottomBarAction. If the
            // screen is gone the program is switched all the same, and no popover follows.
            if (const auto screen = weak.lock())
                screen->recordSwitch(item);
            item->switchEnabledWithWindow(window());
        },
        nullptr,
        [weak, item] {
            const auto screen = weak.lock();
            if (!screen)
                return;
            if (const auto delegate = screen->m_delegate.lock(); delegate && item->innerObject())
                delegate->startupItemsViewControllerWantsToRemove(item->innerObject());
        },
        manage);
    setItemMenuPresentedFor(item);
}

void StartupItemsViewController::menuWillOpen()
{
    makeFirstResponder();
}

// Fills the menu first and then looks whether it has entries, since menuNeedsUpdate reports
// nothing itself. The position is in the table's coordinates, hence mapToGlobal. popup returns at
// once, so code placed after it could not count on the user's choice.
void StartupItemsViewController::showContextMenu(const QPoint &position)
{
    const int row = m_tableView->rowAtPoint(position);
    m_tableView->setClickedRow(row);
    menuNeedsUpdate(row);
    if (m_tableMenu->actions().isEmpty())
        return;
    menuWillOpen();
    m_tableMenu->popup(m_tableView->mapToGlobal(position));
}

// A target that is not an extension item, or whose program has left the rows, makes the entry
// invalid. Types from ExtMenuEnable to ExtMenuManage are refused while the program is loading, and
// the rest stay available. The test relies on the numeric order of these types.
bool StartupItemsViewController::isMenuItemValid(AppDepExtensionsContextualMenuController &, int type, const ExtMenuTarget &target)
{
    const auto *item = std::get_if<extensions::GenericExtItemPtr>(&target);
    const int row = item ? rowOfItem(*item) : -1;
    if (row < 0)
        return false;
    if (type >= ExtMenuEnable && type <= ExtMenuManage)
        return !m_items[size_t(row)].controller->isLoading();
    return true;
}

// The selection moves to a neighbour before the program goes to the skip list and leaves the rows.
// The neighbour also becomes the active item, so the reload that follows can keep it.
void StartupItemsViewController::willPerformActionFor(AppDepExtensionsContextualMenuController &, int type)
{
    if (type == ExtMenuAddToSkipList)
        selectNeighbourOfSelectedItem();
}

// ---- application menu

bool StartupItemsViewController::canPerformAppMenuAction(qint64 action, QAction *)
{
    if (action != AppMenuGeneralFileMenuDelegate::revealInFinder && action != AppMenuGeneralFileMenuDelegate::getInfo)
        return false;
    // Without the focus check this screen would also claim the command while another window or
    // view has the focus.
    return screens::isKeyWindowFocus(m_root, m_tableView) && m_tableView->selectedRow() >= 0;
}

void StartupItemsViewController::performAppMenuAction(qint64 action)
{
    if (action == AppMenuGeneralFileMenuDelegate::revealInFinder)
        revealSelectedItemInFinder();
    else if (action == AppMenuGeneralFileMenuDelegate::getInfo)
        showInfoOfSelectedItem();
}

void StartupItemsViewController::revealSelectedItemInFinder()
{
    const auto selected = selectedItem();
    if (!selected || !selected->innerObject())
        return;
    // A program without a path, or a revealUrl that is not set, turns the command into a no-op.
    if (const auto path = extensions::ExtensionItemPathFinder::pathForExtensionItem(*selected->innerObject(), false);
        path && ExtensionItemActions::shared().revealUrl)
        ExtensionItemActions::shared().revealUrl(QUrl::fromLocalFile(*path));
}

void StartupItemsViewController::showInfoOfSelectedItem()
{
    const auto selected = selectedItem();
    if (!selected || !selected->innerObject())
        return;
    // Works like the reveal command, except that showInfo takes the plain path where revealUrl
    // takes a file URL.
    if (const auto path = extensions::ExtensionItemPathFinder::pathForExtensionItem(*selected->innerObject(), false);
        path && ExtensionItemActions::shared().showInfo)
        ExtensionItemActions::shared().showInfo(*path);
}

UserSelectionHandlingEventHandleTableView *StartupItemsViewController::tableView() const
{
    return m_tableView;
}

// The column and the view controller share one widget, so asking for either gives the same view.
QWidget *StartupItemsViewController::columnView()
{
    return view();
}

QWidget *StartupItemsViewController::view()
{
    return ViewController::view();
}

// The screen owns the menu and deletes it in its destructor; callers must not delete it or keep it
// longer than the screen.
QMenu *StartupItemsViewController::tableMenu() const
{
    return m_tableMenu;
}

// Null until viewDidLoad has made the controller; the screen keeps its ownership.
SegmentController *StartupItemsViewController::stateSortController() const
{
    return m_stateSortController.get();
}

} // namespace purgo
