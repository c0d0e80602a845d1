/*
 * Drives the list column of the updates screen: it builds the widgets, feeds an outline from the
 * update list and answers for the bottom bar, menus and keys. Typing in the search field or
 * choosing an order goes through applySearchAndSort into the list; the list reports back through
 * onListStructureChanged, which reloads the outline and tells the listener the selection. Two
 * states stay apart throughout: the selected row, held by the outline, and the ticked updates,
 * held by the items and read through the manager. Expansion is remembered by the sections and
 * copied to the outline before a reload, then back after a user's click. The view must be loaded
 * after the list is set, as make does.
 */
#include "toolkit/cocoa/LayoutConstraint.h"

#include "screens/updates/screen/UpdaterCells.h"
#include "screens/updates/screen/UpdaterListStructure.h"
#include "screens/main-window-search/NoAppsFoundInfo.h"
#include "screens/updates/screen/UpdaterAppListViewController.h"

#include "screens/main-window-controls/SortByButton.h"
#include "screens/main-window-list/ApplicationCellView.h"
#include "screens/main-window-list/AppsListDataDisplayController.h"
#include "screens/main-window-search/SearchBarViewController.h"
#include "engine/texts/DefaultApplicationsLocalizable.h"
#include "engine/texts/UpdaterLocalizable.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/views/EventHandleViews.h"
#include "toolkit/ui-kit/views/LayoutHelpers.h"
#include "toolkit/common-controls/TextField.h"
#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/HoverableViews.h"
#include "screens/bouncing-arrows/BouncingArrow.h"
#include "platform/desktop/Workspace.h"
#include "engine/removal-review/TrashManager.h"
#include "foundation/utilities/AppNotification.h"
#include "foundation/utilities/SystemUtilities.h"

#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollArea>

#include <algorithm>
#include <cmath>

namespace purgo {

namespace {

constexpr int kSearchRowTop = 8;
constexpr int kSearchRowHeight = 52;
constexpr int kSearchFieldHeight = 34;
constexpr int kSortButtonHeight = 32;
// Comes to 47, the width the button needs beside its title.
constexpr int kSortButtonChrome = 12 + 11 + 10 + 14; // leading, gap, arrow, trailing

// Decides the wording for an update that cannot be installed here: the store's title and warning,
// or those for launching the application itself.
bool isStoreType(UpdaterItemType type)
{
    return type == UpdaterItemType::appStore || type == UpdaterItemType::iOS;
}

// Doubles as a type test: the cast gives null for a null entry as well as for an update, so
// callers need no check of their own.
UpdatesSectionPtr asSection(const UpdaterDisplayItemPtr &entry)
{
    return std::dynamic_pointer_cast<UpdatesSection>(entry);
}

UpdaterItemPtr asUpdate(const UpdaterDisplayItemPtr &entry)
{
    return std::dynamic_pointer_cast<UpdaterItem>(entry);
}

} // namespace

// ---- actions outside the program

UpdaterScreenActions &UpdaterScreenActions::shared()
{
    // Built on the first call and shared from then on, so a function put into a member takes
    // effect for later callers everywhere.
    static UpdaterScreenActions actions;
    return actions;
}

void UpdaterScreenActions::reveal(const QUrl &url) const
{
    if (revealUrl)
        revealUrl(url);
    else
        Workspace::revealInFinderUrl(url);
}

void UpdaterScreenActions::info(const QString &path) const
{
    if (showInfo)
        showInfo(path);
    else
        (void)platform::Workspace::showInfo(path);
}

// ---- the sort button as the sort menu drives it

/// Puts the sort menu's entries into the button's pop-up menu and checks them as it opens.
class UpdaterAppListViewController::SortButtonAdapter final : public UpdaterSortButton
{
public:
    // The menu has no parent, so the adapter owns it and deletes it itself. Both pointers are
    // QPointers because the button can be destroyed first, with the rest of the view.
    explicit SortButtonAdapter(SortByButton *button) : m_button(button), m_menu(new QMenu) {}
    ~SortButtonAdapter() override
    {
        // Detached before the delete, so the button is not left with a dead menu; a menu someone
        // else has set meanwhile is left alone.
        if (m_button && m_button->menu() == m_menu)
            m_button->setMenu(nullptr);
        delete m_menu;
    }
    SortButtonAdapter(const SortButtonAdapter &) = delete;
    SortButtonAdapter &operator=(const SortButtonAdapter &) = delete;

    void setMenuActions(const QList<QAction *> &actions) override
    {
        // QMenu's clear deletes just those actions the menu itself owns, and addActions does not
        // take ownership, so the entries still belong to whoever passed them and can be set again.
        m_menu->clear();
        m_menu->addActions(actions);
        if (m_button)
            m_button->setMenu(m_menu);
    }
    void setAttributedTitle(const AttributedString &title) override
    {
        if (m_button)
            m_button->setAttributedTitle(title);
    }
    /// Checks the entries before the menu shows.
    void validateWith(const std::weak_ptr<UpdaterSortMenuController> &controller)
    {
        // The menu is also the connection's context, so the connection ends with it. The weak
        // pointer keeps the menu from holding the sort controller alive.
        QObject::connect(m_menu, &QMenu::aboutToShow, m_menu, [controller] {
            if (const auto sort = controller.lock())
                sort->validateMenu();
        });
    }

private:
    QPointer<SortByButton> m_button;
    QPointer<QMenu> m_menu;
};

// ---- making

std::shared_ptr<UpdaterAppListViewController> UpdaterAppListViewController::make(std::weak_ptr<UpdaterAppListViewControllerListener> listener,
                                                                                  ManagerSource managerSource)
{
    // The order matters. The object must already be in a shared_ptr, since loading hands out
    // weak_from_this, and the manager source and list must be set, since viewDidLoad uses the list
    // without a null check.
    auto controller = std::make_shared<UpdaterAppListViewController>();
    controller->m_listener = std::move(listener);
    controller->m_managerSource = std::move(managerSource);
    const auto manager = controller->updatesManager();
    // The cast gives null when the manager's display list is of another type; the column then
    // falls back to an empty list, so m_list is not null once make returns.
    controller->m_list = manager ? std::dynamic_pointer_cast<UpdaterListStructure>(manager->displayList()) : nullptr;
    if (!controller->m_list)
        controller->m_list = UpdaterListStructure::make();
    static_cast<void>(controller->view());
    return controller;
}

UpdaterAppListViewController::UpdaterAppListViewController(const QString &nibName) : MoveResponderSupportViewController(nibName) {}

UpdaterAppListViewController::~UpdaterAppListViewController()
{
    // The outline may outlive the column inside a window; it must not ask a column that is gone.
    if (m_outlineView) {
        m_outlineView->setDataSource(nullptr);
        m_outlineView->setKeyEventHandler(nullptr);
    }
    // The context menu was created without a parent, so no widget deletes it. Deleting a null
    // QPointer does nothing.
    delete m_contextMenu;
}

std::shared_ptr<UpdatesManager> UpdaterAppListViewController::updatesManager() const
{
    // Asked afresh at each call and not cached, so a source may answer differently over time. The
    // result may be null, and callers check it.
    return m_managerSource ? m_managerSource() : UpdatesManager::shared();
}

void UpdaterAppListViewController::loadView()
{
    // The widgets get no Qt layout: layoutContent places them by hand, and the event filter
    // installed below runs it again at each resize of the root.
    auto *root = new ColoredView;
    root->setObjectName(QStringLiteral("UpdaterAppListViewController"));
    root->setBackgroundColor(color(FigmaColor::bg_3));
    root->setMinimumWidth(300);
    m_root = root;
    m_searchBarContainer = new QWidget(root);
    m_searchBarContainer->setObjectName(QStringLiteral("searchBarContainer"));
    m_sortByButton = new SortByButton(root);
    m_sortByButton->awakeFromNib();
    m_outlineView = new AppsListOutlineView;
    m_outlineView->setObjectName(QStringLiteral("outlineView"));
    m_outlineView->setFocusPolicy(Qt::StrongFocus);
    auto *scroll = new QScrollArea(root);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of the outline, which was made without a parent, and with a
    // resizable widget keeps it as wide as the viewport.
    scroll->setWidget(m_outlineView);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    m_outlineView->setAutoFillBackground(false);
    m_scrollArea = scroll;
    m_contextMenu = new QMenu;
    root->installEventFilter(this);
    setView(root);
}

void UpdaterAppListViewController::viewDidLoad()
{
    const std::weak_ptr<UpdaterAppListViewController> self = weak_from_this();

    // The context menu, built afresh for the clicked row.
    m_outlineView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_outlineView, &QWidget::customContextMenuRequested, this, &UpdaterAppListViewController::showContextMenu);
    m_outlineView->setKeyEventHandler(this);
    // Called for its effect: it creates the sort controller now, while the sort button from
    // loadView is there to be wrapped.
    static_cast<void>(sortController());

    m_searchVC = std::make_shared<SearchBarViewController>();
    m_noResultInfo = std::make_shared<NoAppsFoundInfo>(BouncingArrow::NoExtensionsForSearchQuery, QString(), m_searchVC);
    m_searchVC->setDelegate(this);
    m_searchVC->setNextKeyView(m_outlineView);
    if (QWidget *bar = m_searchVC->view())
        bar->setParent(m_searchBarContainer);

    // Set before the search and order are applied, so a change they cause is already heard.
    m_list->setListener(self);
    UpdaterAppItemCell::registerNib();
    UpdaterSectionCellView::registerNib();
    registerNibs(*m_outlineView, {&UpdaterAppItemCell::staticMetaObject, &UpdaterSectionCellView::staticMetaObject});
    m_outlineView->setDataSource(this);
    connect(m_outlineView, &TableView::selectionDidChange, this, &UpdaterAppListViewController::selectionDidChange);
    connect(m_outlineView, &OutlineView::itemDidExpand, this, &UpdaterAppListViewController::syncExpansionFromOutline);
    connect(m_outlineView, &OutlineView::itemDidCollapse, this, &UpdaterAppListViewController::syncExpansionFromOutline);

    // The reload that follows is asked for outright, so the first fill of the outline does not
    // depend on the list reporting a change.
    applySearchAndSort();
    reloadOutline();
    // The callback captures a weak pointer: a strong one would let the observer keep the column
    // alive, and a notification after its end finds nothing to call.
    m_rescanObserver = platform::NotificationCenter::defaultCenter().addObserver(
        AppNotification::PrepareForRescanNotificationName(), QVariant(), [self](const platform::Notification &) {
            if (const auto screen = self.lock())
                screen->prepareForRescan();
        });
    layoutContent();
}

const std::shared_ptr<UpdaterSortMenuController> &UpdaterAppListViewController::sortController()
{
    // Made on first use, so applySearchAndSort can rely on it at any time after loadView. The
    // listener is attached last: onSortTypeChanged comes back to this method, and a call while
    // m_sortController was still null would start a second one.
    if (!m_sortController) {
        m_sortButtonAdapter = std::make_shared<SortButtonAdapter>(m_sortByButton);
        m_sortController = UpdaterSortMenuController::make(m_sortButtonAdapter);
        m_sortButtonAdapter->validateWith(m_sortController);
        m_sortController->setListener(weak_from_this());
    }
    return m_sortController;
}

bool UpdaterAppListViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_root && event->type() == QEvent::Resize)
        layoutContent();
    // The resize is only observed, not consumed; the base class decides whether the event goes on.
    return MoveResponderSupportViewController::eventFilter(watched, event);
}

void UpdaterAppListViewController::layoutContent()
{
    if (!m_root)
        return;
    const int width = m_root->width();
    const int height = m_root->height();
    // Centres the 34-high field in the 52-high row: 8 + (52 - 34) / 2 = 17. The 32-high sort
    // button likewise starts at 18, and the list below at 60.
    const int rowTop = kSearchRowTop + (kSearchRowHeight - kSearchFieldHeight) / 2;
    // The search bar spans the row: collapsed, its button stands after the sort button; expanded,
    // its field takes the whole row and the sort button steps aside.
    const bool searching = m_searchVC && (m_searchVC->isActive() || !m_searchVC->searchQuery().isEmpty());
    const TQTextField *title = m_sortByButton->titleLabel();
    // Takes the wider of the label's own hint and the measured text, so the title is not cut when
    // one falls short of the other; 40 stands in when there is no label.
    const double titleWidth =
        title ? std::max(double(title->sizeHint().width()), Button::attributedStringSize(title->attributedStringValue(), title->font()).width())
              : 40.0;
    // At most what leaves the search button its room.
    const int buttonWidth = std::max(0, std::min(width - 18 - 24 - kSearchFieldHeight - 18, int(std::ceil(titleWidth)) + kSortButtonChrome + 4));
    m_sortByButton->setGeometry(18, kSearchRowTop + (kSearchRowHeight - kSortButtonHeight) / 2, buttonWidth, kSortButtonHeight);
    m_sortByButton->setHidden(searching);
    m_searchBarContainer->setGeometry(18, rowTop, std::max(kSearchFieldHeight, width - 36), kSearchFieldHeight);
    if (m_searchVC && m_searchVC->view()) {
        m_searchVC->view()->setGeometry(0, 0, m_searchBarContainer->width(), m_searchBarContainer->height());
        // Measured inside the container, which also starts at 18. With a button 132 wide the
        // search button stands at 156; with the widest, 206, at 230, which is exactly the last
        // place where it fits in the 264-wide container.
        const double buttonX = std::min(double(buttonWidth + 24), double(std::max(0, m_searchBarContainer->width() - kSearchFieldHeight)));
        // Sets the position just when it has changed. The 1.0 on both sides is needed because
        // qFuzzyCompare does not work against zero, and the position can be 0.
        if (!qFuzzyCompare(m_searchVC->buttonXPosition() + 1.0, buttonX + 1.0))
            m_searchVC->setButtonXPosition(buttonX, false);
    }
    m_sortByButton->raise(); // over the bar's empty part, where it takes the clicks
    const int top = kSearchRowTop + kSearchRowHeight;
    m_scrollArea->setGeometry(0, top, width, std::max(0, height - top));
}

// ---- the list

void UpdaterAppListViewController::applySearchAndSort()
{
    // The one path by which the query and the order reach the list. The list reports changes back
    // through onListStructureChanged, so callers need not reload the outline.
    m_list->setSearchQuery(m_searchVC ? m_searchVC->searchQuery() : QString());
    m_list->setSortType(sortController()->sortType());
}

void UpdaterAppListViewController::onListStructureChanged(UpdaterListStructure &structure)
{
    // The found updates may have changed without a selection notice (installed, skipped, a new
    // search for updates): the summary of the ticked ones is counted again; the main window
    // reads it when it hears of the selection below.
    TrashManager::sharedInstance()->markAsChanged();
    const qint64 count = qint64(structure.displayItems().size());
    const QString query = structure.searchQuery();
    // The search found something before and what it found has gone (updated or skipped):
    // show the whole list again rather than the page for a search without results.
    const bool clearSearch = m_prevSearchQuery && *m_prevSearchQuery == query && count < m_prevCount && count == 0 && !query.isEmpty();
    // Stored before the field is cleared: clearing can lead back into this method, and writing
    // afterwards would overwrite the values that inner call had stored.
    m_prevSearchQuery = query;
    m_prevCount = count;
    if (clearSearch && m_searchVC) {
        // The reload is left to the list change that the emptied query brings.
        m_searchVC->clearSearchField();
        return;
    }
    reloadOutline();
}

void UpdaterAppListViewController::reloadOutline()
{
    if (!m_outlineView)
        return;
    ++m_reloadCount;
    // Row and entry are both read before the reload: the entry finds the same item again at its
    // new place, the row serves when the item has gone.
    const int oldRow = m_outlineView->selectedRow();
    const UpdaterDisplayItemPtr oldEntry = displayItem(m_outlineView->itemAtRow(oldRow));

    // While this is set, selectionDidChange and syncExpansionFromOutline do nothing. Otherwise the
    // signals of a half-rebuilt outline would reach the listener and overwrite the expansion the
    // sections remember.
    m_reloading = true;
    for (const UpdaterDisplayItemPtr &entry : m_list->displayItems()) {
        // The sections hold the true state, so it is copied to the outline before the rows are
        // built; the variant without reload avoids rebuilding once per section.
        if (const auto section = asSection(entry))
            m_outlineView->setItemExpandedWithoutReload(outlineItem(entry), section->isExpanded());
    }
    m_outlineView->reloadOutline();

    int row = -1;
    if (oldEntry) {
        row = rowOf(oldEntry);
        if (row < 0 && oldRow >= 0) {
            // Walks up to the nearest update, passing over section rows. If row 5 was selected and
            // five rows remain, it starts at row 4; if that is a section, row 3 is tried. With no
            // update above, the row stays -1 and nothing is selected.
            for (int candidate = std::min(oldRow, m_outlineView->numberOfRows() - 1); candidate >= 0; --candidate) {
                if (itemAtRow(candidate)) {
                    row = candidate;
                    break;
                }
            }
        }
    }
    m_outlineView->selectRow(row);
    m_reloading = false;

    // The listener is told once per reload, even if the same row stays selected, because it also
    // reads the ticked summary at that moment.
    if (row >= 0) {
        selectionDidChange(row);
        return;
    }
    if (const auto listener = m_listener.lock())
        listener->onUpdaterAppListSelectionChanged(nullptr);
}

void UpdaterAppListViewController::prepareForRescan()
{
    // No count is below 0, so the next list change cannot clear the search; that change then
    // stores its own count again.
    m_prevCount = 0;
}

void UpdaterAppListViewController::syncExpansionFromOutline()
{
    if (m_reloading || !m_outlineView)
        return;
    // The signals are used without asking which row moved: the sections are compared with the
    // outline, and just those that differ are written.
    for (const UpdaterDisplayItemPtr &entry : m_list->displayItems()) {
        const auto section = asSection(entry);
        if (!section)
            continue;
        const bool expanded = m_outlineView->isItemExpanded(outlineItem(entry));
        if (expanded != section->isExpanded())
            section->setIsExpanded(expanded);
    }
}

void UpdaterAppListViewController::toggleExpansion(const UpdatesSectionPtr &section)
{
    if (!section || !m_outlineView)
        return;
    // Changes the outline alone. Its expand and collapse signals then run
    // syncExpansionFromOutline, which stores the new state in the section.
    const OutlineItem item = outlineItem(section);
    if (m_outlineView->isItemExpanded(item))
        m_outlineView->collapseItem(item);
    else
        m_outlineView->expandItem(item);
}

void UpdaterAppListViewController::onSortTypeChanged(UpdaterSortType)
{
    applySearchAndSort();
    layoutContent(); // the button's title changed
}

void UpdaterAppListViewController::onItemCheckboxClicked(const UpdaterItemPtr &item)
{
    if (!item)
        return;
    // The manager hears of the user's choice before the tick changes; selectFocusedItem keeps the
    // same order.
    if (const auto manager = updatesManager())
        manager->onUserChangedSelection();
    item->setWithSelected(!item->isSelected());
}

// ---- outline

int UpdaterAppListViewController::numberOfChildrenOfItem(const OutlineView &, const OutlineItem &item) const
{
    // A null item stands for the invisible root, whose children are the top-level entries:
    // sections, or the updates themselves in a flat list. An update has no children.
    if (!item)
        return int(m_list->displayItems().size());
    if (const auto section = asSection(displayItem(item)))
        return int(section->items().size());
    return 0;
}

OutlineItem UpdaterAppListViewController::child(const OutlineView &, int index, const OutlineItem &item) const
{
    // An index outside the list gives no entry.
    if (index < 0)
        return nullptr;
    if (!item) {
        const auto &entries = m_list->displayItems();
        // The comparison covers an empty list and an index left over from a longer one; the cast
        // is sound because negative indexes have already returned.
        return size_t(index) < entries.size() ? outlineItem(entries[size_t(index)]) : nullptr;
    }
    if (const auto section = asSection(displayItem(item))) {
        const auto &items = section->items();
        return size_t(index) < items.size() ? outlineItem(items[size_t(index)]) : nullptr;
    }
    return nullptr;
}

bool UpdaterAppListViewController::isItemExpandable(const OutlineView &, const OutlineItem &item) const
{
    return item && asSection(displayItem(item)) != nullptr;
}

bool UpdaterAppListViewController::isGroupItem(const OutlineView &outline, const OutlineItem &item) const
{
    return isItemExpandable(outline, item);
}

bool UpdaterAppListViewController::shouldSelectItem(const OutlineView &, const OutlineItem &item) const
{
    // Sections cannot be selected, so a selected row leads to an update and selectedItem needs no
    // section case.
    return item && asUpdate(displayItem(item)) != nullptr;
}

double UpdaterAppListViewController::heightOfRowByItem(const OutlineView &, const OutlineItem &item) const
{
    return item && asUpdate(displayItem(item)) ? UpdaterAppItemCell::RowHeight : UpdaterSectionCellView::RowHeight;
}

TableRowView *UpdaterAppListViewController::rowViewForItem(OutlineView &, const OutlineItem &item)
{
    const UpdaterDisplayItemPtr entry = displayItem(item);
    if (asUpdate(entry))
        return new UpdaterItemRowView;
    if (asSection(entry)) {
        auto *row = new ApplicationGroupRowView;
        row->setObjectName(ApplicationGroupRowView::Identifier);
        return row;
    }
    return nullptr;
}

QWidget *UpdaterAppListViewController::viewForItem(OutlineView &outline, int, const OutlineItem &item)
{
    const UpdaterDisplayItemPtr entry = displayItem(item);
    if (const auto update = asUpdate(entry)) {
        // Tries a cell from the outline first, then one from the registered class, then a plain
        // new one. A reused cell may still show another update, so the delegate and the item are
        // set each time.
        auto *cell = qobject_cast<UpdaterAppItemCell *>(outline.makeViewWithIdentifier(UpdaterAppItemCell::NibName));
        if (!cell)
            cell = makeRegisteredView<UpdaterAppItemCell>(outline);
        if (!cell)
            cell = UpdaterAppItemCell::make();
        cell->setDelegate(weak_from_this());
        cell->configureWithItem(update);
        return cell;
    }
    if (const auto section = asSection(entry)) {
        auto *cell = qobject_cast<UpdaterSectionCellView *>(outline.makeViewWithIdentifier(UpdaterSectionCellView::NibName));
        if (!cell)
            cell = makeRegisteredView<UpdaterSectionCellView>(outline);
        if (!cell)
            cell = UpdaterSectionCellView::make();
        cell->setListener(weak_from_this());
        cell->configureWithSection(section);
        return cell;
    }
    return nullptr;
}

UpdaterItemPtr UpdaterAppListViewController::itemAtRow(int row) const
{
    // Also null for a section row, since the cast to an update fails. reloadOutline uses this to
    // tell the two kinds of row apart.
    return m_outlineView ? asUpdate(displayItem(m_outlineView->itemAtRow(row))) : nullptr;
}

UpdaterItemPtr UpdaterAppListViewController::selectedItem() const
{
    return m_outlineView ? itemAtRow(m_outlineView->selectedRow()) : nullptr;
}

UpdaterItemPtr UpdaterAppListViewController::clickedItem() const
{
    // Follows the row stored by noteClickedRow, which may differ from the selected one: a right
    // click can open the menu for an unselected update.
    return m_outlineView ? itemAtRow(m_outlineView->clickedRow()) : nullptr;
}

int UpdaterAppListViewController::rowOf(const UpdaterDisplayItemPtr &item) const
{
    return m_outlineView ? m_outlineView->rowForItem(outlineItem(item)) : -1;
}

void UpdaterAppListViewController::selectionDidChange(int row)
{
    if (m_reloading)
        return; // the reload reports its selection once it is done
    if (const auto listener = m_listener.lock())
        listener->onUpdaterAppListSelectionChanged(itemAtRow(row));
}

// ---- search

void UpdaterAppListViewController::onSearhQueryDidChanged()
{
    // Needed here too, as a non-empty query hides the sort button.
    layoutContent();
    if (m_noResultInfo) {
        m_noResultInfo->searchQueryString = m_searchVC ? m_searchVC->searchQuery() : QString();
        m_noResultInfo->noAppsFoundSource = NoAppsFoundSource::updates;
    }
    // Comes last: a changed list reports a selection to the listener, which can then already find
    // the new query in the no-results information.
    applySearchAndSort();
}

void UpdaterAppListViewController::searchBarIsActiveStateChanged(SearchBarPresenter &, bool active)
{
    layoutContent();
    // Brings the selected row back into view when the search is closed.
    if (!active && m_outlineView && m_outlineView->selectedRow() >= 0)
        scrollRowToVisibleIfNeed(*m_outlineView, m_outlineView->selectedRow());
}

void UpdaterAppListViewController::makeSearchBarActive()
{
    if (m_searchVC)
        m_searchVC->makeSearchFieldActive();
}

void UpdaterAppListViewController::makeFirstResponder()
{
    if (m_outlineView && m_outlineView->window())
        m_outlineView->setFocus(Qt::OtherFocusReason);
}

bool UpdaterAppListViewController::hasntResultsForNonEmptySearchQuery() const
{
    // An empty list without a query does not count: then there is nothing to update, rather than
    // nothing found.
    return m_searchVC && m_list->displayItems().empty() && !m_searchVC->searchQuery().isEmpty();
}

// ---- bottom bar

std::shared_ptr<ScanProgressItem> UpdaterAppListViewController::scanProgressItem()
{
    const auto manager = updatesManager();
    return manager ? manager->scanState() : nullptr;
}

QString UpdaterAppListViewController::actionTitle()
{
    const UpdaterItemPtr selected = selectedItem();
    // Only a selected update that cannot be installed changes the title; with no selection, or an
    // installable one, the button acts on the ticked updates. performBottomBarAction tests the
    // same condition, so title and action must change together.
    if (selected && !selected->canBeUpdated())
        return isStoreType(selected->type()) ? UpdaterLocalizable::openAppStoreButtonTitle() : UpdaterLocalizable::launchAppButtonTitle();
    return UpdaterLocalizable::updateButtonTitle();
}

bool UpdaterAppListViewController::isActionEnabled()
{
    const auto manager = updatesManager();
    // A running scan disables the button in every case, launching included.
    if (manager && manager->scanState()->isScanning())
        return false;
    const UpdaterItemPtr selected = selectedItem();
    // Enabled without any tick, because the action concerns the selected row. With an installable
    // row selected and nothing ticked, the button is disabled.
    if (selected && !selected->canBeUpdated())
        return true;
    // The updates manager keeps what is ticked.
    return manager && !manager->selectedApps().empty();
}

bool UpdaterAppListViewController::selectedFilesInfoIsVisible()
{
    const UpdaterItemPtr selected = selectedItem();
    // Hidden when the button would act on the selected application alone, since the ticked files
    // then have no part in the action.
    return !selected || selected->canBeUpdated();
}

std::optional<QString> UpdaterAppListViewController::warningText()
{
    const UpdaterItemPtr selected = selectedItem();
    if (!selected || selected->canBeUpdated())
        return std::nullopt;
    // A specific reason for the refusal takes precedence. Without one, the general text below says
    // whether the store or the application itself has to do the update.
    if (const auto refusal = selected->installRefusal()) {
        switch (*refusal) {
        case UpdateInstallRefusal::insecureOffer:
            return UpdaterLocalizable::updateOfferedOverInsecureConnection();
        case UpdateInstallRefusal::informationalOnly:
            return UpdaterLocalizable::updateIsReleaseNoteOnly();
        case UpdateInstallRefusal::otherProcessor:
            return UpdaterLocalizable::updateIsForAppleSiliconOnly();
        }
    }
    return isStoreType(selected->type()) ? UpdaterLocalizable::applicationCanBeUpdatedOnlyViaAppStore()
                                         : UpdaterLocalizable::applicationCanBeUpdatedOnlyByItSelf();
}

QSet<QString> UpdaterAppListViewController::possibleActionTitles()
{
    // Must hold each title that actionTitle can return; a new title there belongs here as well.
    return {UpdaterLocalizable::updateButtonTitle(), UpdaterLocalizable::launchAppButtonTitle(),
            UpdaterLocalizable::openAppStoreButtonTitle()};
}

void UpdaterAppListViewController::performBottomBarAction()
{
    const UpdaterItemPtr selected = selectedItem();
    // This way needs neither the manager nor the listener, so it comes before their check. The
    // ticked updates are not touched.
    if (selected && !selected->canBeUpdated()) {
        selected->doManualUpdate();
        return;
    }
    const auto manager = updatesManager();
    const auto listener = m_listener.lock();
    if (!manager || !listener)
        return;
    // Kept in a named variable because begin and end must come from one and the same vector.
    const std::vector<UpdaterItemPtr> chosen = manager->selectedApps();
    listener->updaterUpdateApps(QList<UpdaterItemPtr>(chosen.begin(), chosen.end()));
}

// ---- context menu

void UpdaterAppListViewController::showContextMenu(const QPoint &position)
{
    const int row = m_outlineView->rowAtPoint(position);
    // Must precede menuWillOpen, which builds the menu for clickedItem.
    m_outlineView->noteClickedRow(row);
    menuWillOpen(m_contextMenu);
    // Empty for a section or the space below the rows, where no menu is shown.
    if (m_contextMenu->actions().isEmpty())
        return;
    // Returns at once while the menu stays open, so the menu has to outlive this call and is kept
    // as a member.
    m_contextMenu->popup(m_outlineView->mapToGlobal(position));
}

void UpdaterAppListViewController::menuWillOpen(QMenu *menu)
{
    if (!menu)
        return;
    // Deletes the actions of the previous opening along with their connections. It happens before
    // the item check, so a click on a section leaves no old entries behind.
    menu->clear();
    const UpdaterItemPtr item = clickedItem();
    if (!item)
        return;
    QAction *reveal = menu->addAction(DefaultApplicationsLocalizable::revealInFinderItem());
    connect(reveal, &QAction::triggered, this, &UpdaterAppListViewController::showInFinder);
    menu->addSeparator();
    // "&" doubled: a menu would take it for a mnemonic and drop it.
    QString name = item->name();
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    QAction *skip = menu->addAction(UpdaterLocalizable::addToSkipListMenuItemTitleWithAppName(name));
    connect(skip, &QAction::triggered, this, &UpdaterAppListViewController::addToSkipList);
    QAction *skipVersion = menu->addAction(UpdaterLocalizable::skipThisUpdate());
    connect(skipVersion, &QAction::triggered, this, &UpdaterAppListViewController::skipThisUpdate);
    for (QAction *action : menu->actions())
        action->setShortcut(QKeySequence());
}

void UpdaterAppListViewController::revealItem(const UpdaterItemPtr &item)
{
    if (item)
        UpdaterScreenActions::shared().reveal(QUrl::fromLocalFile(item->path()));
}

void UpdaterAppListViewController::showInFinder()
{
    revealItem(clickedItem());
}

void UpdaterAppListViewController::addToSkipList()
{
    const UpdaterItemPtr item = clickedItem();
    const auto manager = updatesManager();
    // Adds the application by its path alone; skipThisUpdate also passes a version, the second
    // part of versionChangeText, ahead of the path.
    if (item && manager && manager->updaterSkipList())
        manager->updaterSkipList()->add(item->path());
}

void UpdaterAppListViewController::skipThisUpdate()
{
    const UpdaterItemPtr item = clickedItem();
    const auto manager = updatesManager();
    if (item && manager && manager->updaterSkipList())
        manager->updaterSkipList()->skip(versionChangeText(*item).second, item->path());
}

// ---- main menu and keys

bool UpdaterAppListViewController::isKeyWindowFocus() const
{
    // Demands the focus in the outline itself, so the file menu's entries do not act on a row
    // while the user is typing in the search field.
    return m_root && m_outlineView && m_root->window() == QApplication::activeWindow() && m_outlineView->hasFocus();
}

bool UpdaterAppListViewController::canPerformAppMenuAction(qint64 action, QAction *)
{
    if (action != AppMenuGeneralFileMenuDelegate::revealInFinder && action != AppMenuGeneralFileMenuDelegate::getInfo)
        return false;
    return isKeyWindowFocus() && selectedItem() != nullptr;
}

void UpdaterAppListViewController::performAppMenuAction(qint64 action)
{
    const UpdaterItemPtr selected = selectedItem();
    if (!selected)
        return;
    if (action == AppMenuGeneralFileMenuDelegate::revealInFinder)
        revealItem(selected);
    else if (action == AppMenuGeneralFileMenuDelegate::getInfo)
        UpdaterScreenActions::shared().info(selected->path());
}

bool UpdaterAppListViewController::hasFocusedUnselectedItem() const
{
    // Looser than isKeyWindowFocus: an active window is enough, so a selected row counts even with
    // the focus in the search field.
    const bool focused = m_root && m_outlineView
                         && (m_root->window() == QApplication::activeWindow() || m_outlineView->hasFocus());
    const UpdaterItemPtr selected = selectedItem();
    return focused && selected && selected->canBeUpdated() && !selected->isSelected();
}

void UpdaterAppListViewController::selectFocusedItem()
{
    const UpdaterItemPtr selected = selectedItem();
    if (!selected || !selected->canBeUpdated())
        return;
    if (const auto manager = updatesManager())
        manager->onUserChangedSelection();
    // Sets the tick rather than toggling it, so calling this on an update already ticked leaves it
    // ticked.
    selected->setWithSelected(true);
}

bool UpdaterAppListViewController::eventHandleViewTranslateEvent(const QKeyEvent &event)
{
    // Enter is consumed even when no update is selected; the checkbox handler ignores null. Other
    // keys go on to the base class.
    if (KeyCode::isEnterEvent(event)) {
        onItemCheckboxClicked(selectedItem());
        return true;
    }
    return MoveResponderSupportViewController::eventHandleViewTranslateEvent(event);
}

AppsListOutlineView *UpdaterAppListViewController::outlineView() const
{
    return m_outlineView;
}

SortByButton *UpdaterAppListViewController::sortByButton() const
{
    return m_sortByButton;
}

} // namespace purgo
