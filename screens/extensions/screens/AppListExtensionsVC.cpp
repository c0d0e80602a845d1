/*
 * Draws the left column of the extensions screen: a searchable table of extension groups, each row
 * with name, details, size, selected count and a badge for new items. The list structure supplies
 * the rows. It receives the text of the search bar and reports changes back to the column, which
 * reloads the table and selects the active group's row again. Choosing a row stores the group in
 * the shared `CategoryActiveItemManager` and passes it to the host for the right pane. Each cell
 * listens to its own group through a relay that posts updates to the main queue. The column has to
 * be owned by a shared pointer before its view loads, because loading calls `shared_from_this`.
 */
#include "engine/extensions/startup/StartupItemController.h"
#include "screens/extensions/screens/AppListExtensionsVC.h"

#include "screens/main-window-controls/SortByButton.h"
#include "engine/main-window-core/CategoryActiveItemManager.h"
#include "screens/main-window-search/NoAppsFoundInfo.h"
#include "screens/main-window-search/SearchBarViewController.h"
#include "engine/texts/BottomBarLocalizable.h"
#include "engine/texts/ExtensionsLocalizable.h"
#include "toolkit/ui-kit/controls/MessagePopover.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/views/DrawnViews.h"
#include "toolkit/ui-kit/views/EventHandleViews.h"
#include "toolkit/ui-kit/views/LayoutHelpers.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/extensions/manager/ExtManager.h"
#include "screens/extensions/screens/ScreenSupport.h"
#include "screens/extensions/screens/StartupItemCells.h"
#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/LayoutConstraint.h"
#include "toolkit/cocoa/StyledText.h"
#include "toolkit/cocoa/Unsmoothable.h"
#include "toolkit/common-controls/TextField.h"
#include "platform/Dispatch.h"
#include "engine/removal-review/TrashManager.h"
#include "engine/apps/protocols/ScreenState.h"
#include "foundation/utilities/StringExtensions.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>

#include <algorithm>

namespace purgo {

namespace {

// Used both as the height of the search row and as the top of the table, so the two stay flush
// when it changes.
constexpr int GroupsSearchBarHeight = 52;
constexpr quint64 NoExtensionGroupsForSearchQuery = 2;

/// The rounded badge behind the count of new items.
class BadgeBackground final : public View
{
public:
    explicit BadgeBackground(QWidget *parent) : View(parent) {}
    // Fills the whole of `rect()`, so the shape follows whatever width `updateNewestBadge` gives
    // the badge.
    void drawRect(QPainter &painter, const QRectF &) override
    {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color(static_cast<FigmaColor>(187)).resolved());
        painter.drawRoundedRect(QRectF(rect()), 8.0, 8.0);
    }
};

} // namespace

// ---- the group cell

class AppListExtensionsCellView::Listener final : public extensions::GenericExtGroupListener,
                                                 public screens::MainQueueRelay<AppListExtensionsCellView>
{
public:
    using MainQueueRelay::MainQueueRelay;
    void onGroupDidChange(extensions::GenericExtGroup &group) override { refresh(group); }
    void onGroupMemberEnableStateChanged(extensions::GenericExtGroup &group) override { refresh(group); }

private:
    // The posted block runs later, when the cell may already show another group. The raw pointer
    // is therefore compared with the cell's current group and not dereferenced; a change of a
    // group the cell no longer shows is dropped.
    void refresh(extensions::GenericExtGroup &group)
    {
        const extensions::GenericExtGroup *changed = &group;
        post([changed](AppListExtensionsCellView &cell) {
            if (cell.extGroup().get() == changed)
                cell.updateContent();
        });
    }
};

// Builds the child views once and leaves them without content; `updateWithGroup` fills them, and
// does so again each time the table reuses the cell.
AppListExtensionsCellView::AppListExtensionsCellView(QWidget *parent)
    : TableCellViewWithTracking(parent), m_listener(std::make_shared<Listener>(this))
{
    // `viewForCell` asks the table for a reusable cell under this same identifier.
    setObjectName(Identifier);
    m_icon = new QLabel(this);
    m_name = new TQTextField(this);
    m_detail = new TQTextField(this);
    m_size = new TQTextField(this);
    m_selected = new TQTextField(this);
    m_spinner = new PGProgressIndicator(this);
    m_spinner->setToolTip(ExtensionsLocalizable::searchingProgressIndicatorToolTip());
    m_spinner->hide();
    m_newestContainer = new BadgeBackground(this);
    m_newestContainer->setObjectName(QStringLiteral("newestContainer"));
    m_newestLabel = new TQTextField(m_newestContainer);
    m_newestContainer->hide();
    // The badge has no click signal, so its mouse events are picked up in `eventFilter`.
    m_newestContainer->installEventFilter(this);
    m_infoButton = new Button(this);
    m_infoButton->setObjectName(QStringLiteral("infoButton"));
    m_infoButton->setAttributedTitle(screens::styledText(QStringLiteral("i"), 273, 75, TextAlignment::center));
    m_infoButton->hide();
    connect(m_infoButton, &Button::activated, this, &AppListExtensionsCellView::infoButtonPressed);
}

// The listener is a shared object that can outlive the cell, with updates perhaps still queued. It
// is told to forget the cell first, and then taken off the group.
AppListExtensionsCellView::~AppListExtensionsCellView()
{
    m_listener->forget();
    if (const auto group = extGroup())
        group->removeListener(m_listener);
}

// Moves the listener from the previous group to the new one, so a reused cell stops following the
// group it showed before. With a null group, `updateContent` returns early and the labels keep
// their last texts.
void AppListExtensionsCellView::updateWithGroup(const extensions::GenericExtGroupPtr &group)
{
    if (const auto previous = extGroup(); previous && previous != group)
        previous->removeListener(m_listener);
    m_group = group;
    if (group)
        group->addListener(m_listener);
    updateContent();
    // A reused cell may have been left with the mouse over it; the button comes back with the next
    // `mouseEntered`.
    m_infoButton->hide();
}

// Refreshes all parts from the group, for a new group as well as for each change the listener
// reports. The layout comes last because it reads the new text widths and which of the labels are
// hidden.
void AppListExtensionsCellView::updateContent()
{
    const auto group = extGroup();
    if (!group)
        return;
    m_name->setAttributedStringValue(screens::styledText(group->localizedName(), 275, 75));
    m_icon->setPixmap(startupIconPixmap(group->icon(), 32));
    m_icon->setToolTip(group->groupDescription());
    m_detail->setAttributedStringValue(screens::styledText(group->details(), 278, 74));
    // A group counts as busy while it is scanned and also afterwards until its total size is
    // known. The spinner's own animation flag serves as the previous state, so repeated updates
    // during a scan don't restart it. The size text is still set while its label is hidden and is
    // ready when the label returns.
    const bool busy = group->isScanning() || !group->totalSizeCalculated();
    if (busy != m_spinner->animate()) {
        m_spinner->setVisible(busy);
        m_spinner->setAnimate(busy);
        m_size->setHidden(busy);
    }
    updateSize();
    updateSelectedCounter();
    updateNewestBadge();
    layoutContent();
}

void AppListExtensionsCellView::updateSize()
{
    const auto group = extGroup();
    if (!group)
        return;
    // Zero and negative totals show a dash, so the unsigned conversion gets positive values only.
    const qint64 total = group->totalSize();
    const QString text = total < 1 ? QStringLiteral("-") : StringFileSize::convertToStringFromFileSize(std::uint64_t(total));
    // The text color depends on the row's selection, which is why `setBackgroundStyle` calls this
    // method again.
    m_size->setAttributedStringValue(screens::styledText(text, m_isSelected ? 273 : 277, 75, TextAlignment::right));
}

// Hiding the label at a count of zero also affects the layout: `layoutContent` then centers the
// size text vertically instead of making room for a second line. A caller that changes the count
// has to run the layout afterwards, as `updateContent` does.
void AppListExtensionsCellView::updateSelectedCounter()
{
    const auto group = extGroup();
    const qint64 count = group ? group->countOfSelectedItems() : 0;
    if (count < 1) {
        m_selected->hide();
        m_sizeYCenter = -1.0;
        return;
    }
    m_selected->setAttributedStringValue(screens::styledText(
        QLocale().toString(count) + QLatin1Char(' ') + BottomBarLocalizable::selectedStateForCount(count), 49, 74, TextAlignment::right));
    m_selected->show();
    m_sizeYCenter = 1.0;
}

// Picks the drawing, the tooltip and the width by the number of digits: 9 new items use the
// one-digit form, 10 to 99 the two-digit form, and 100 or more the three-digit form.
void AppListExtensionsCellView::updateNewestBadge()
{
    const auto group = extGroup();
    const qint64 count = group ? group->countOfNewestItems() : 0;
    if (count < 1) {
        m_newestContainer->hide();
        return;
    }
    m_badgeImage = count < 10 ? QStringLiteral("ext_badge_1digit")
                              : (count <= 99 ? QStringLiteral("ext_badge_2digits") : QStringLiteral("ext_badge_3digits"));
    m_newestContainer->setToolTip(ExtensionsLocalizable::groupCellNewestItemsBadgeTooltipForItemsCount(count));
    m_newestLabel->setAttributedStringValue(
        screens::styledText(ExtensionsLocalizable::groupCellNewestItemsBadgeLabelForItemsCount(count), 270, 75, TextAlignment::center));
    // The badge grows with a text wider than its drawing (a larger substitute font); the text is
    // centred in the badge's width, not in its own.
    m_newestLabel->setPreferredMaxLayoutWidth(0);
    // The text gets 8 points of room in total. With 12 new items the nominal width is 26: a text
    // 15 wide needs 23 and the badge stays at 26, while a text 30 wide makes it 38.
    const int nominal = count < 10 ? 20 : (count <= 99 ? 26 : 34);
    const int width = std::max(nominal, m_newestLabel->sizeHint().width() + 8);
    m_newestContainer->resize(width, 18);
    m_newestLabel->setPreferredMaxLayoutWidth(width);
    m_newestLabel->setGeometry(count > 99 ? 2 : 1, -1, width, 18);
    m_newestContainer->show();
}

// Hides the badge at once, without waiting for the group to report a change. A later
// `updateContent` decides afresh from the group's count, so the badge returns if the group still
// has new items.
void AppListExtensionsCellView::newestBadgeClick()
{
    m_newestContainer->hide();
    if (const auto group = extGroup())
        group->markAsSeen();
}

bool AppListExtensionsCellView::eventFilter(QObject *watched, QEvent *event)
{
    // Qt delivers the release to the widget that got the press, even if the pointer has since
    // moved away. The bounds check lets the user cancel a click by dragging off the badge.
    if (watched == m_newestContainer && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && m_newestContainer->rect().contains(mouse->position().toPoint())) {
            newestBadgeClick();
            return true;
        }
    }
    return TableCellViewWithTracking::eventFilter(watched, event);
}

// Creates the popover on the first press and keeps it for later ones. Its message is fixed at
// creation, so it must be dropped before the cell shows another group; `prepareForReuse` does
// that.
void AppListExtensionsCellView::infoButtonPressed()
{
    const auto group = extGroup();
    if (!group)
        return;
    if (!m_popover) {
        m_popover = MessagePopoverController::createPopoverWithMessage(group->groupDescription(), std::nullopt);
        if (m_popover && m_popover->popover) {
            // While the popover is open, `mouseExited` leaves the button visible as its anchor, so
            // closing has to hide it. This happens even with the mouse still over the cell; the
            // next `mouseEntered` shows the button again.
            connect(m_popover->popover, &Popover::didClose, this, [this] {
                m_popoverShown = false;
                m_infoButton->hide();
            });
        }
    }
    if (m_popover && m_popover->popover) {
        m_popover->popover->showRelativeToRect(QRectF(m_infoButton->rect()), m_infoButton, Popover::RectEdge::maxX);
        m_popoverShown = true;
    }
}

// Disconnects before letting go of the popover, so that a close signal sent during its teardown
// does not reach the cell. The flag and the button, which that signal would have reset, are reset
// here instead.
void AppListExtensionsCellView::forgetPopover()
{
    if (m_popover && m_popover->popover)
        disconnect(m_popover->popover, nullptr, this, nullptr);
    m_popover.reset();
    m_popoverShown = false;
    m_infoButton->hide();
}

void AppListExtensionsCellView::prepareForReuse()
{
    TableCellViewWithTracking::prepareForReuse();
    forgetPopover();
}

void AppListExtensionsCellView::setBackgroundStyle(BackgroundStyle style)
{
    // The base class is told `normal` whatever the row's state, so it applies no emphasized look
    // of its own. The selection is kept in `m_isSelected`, and here it changes just the color of
    // the size text.
    TableCellViewWithTracking::setBackgroundStyle(BackgroundStyle::normal);
    const bool selected = style == BackgroundStyle::emphasized;
    if (selected != m_isSelected) {
        m_isSelected = selected;
        updateSize();
    }
}

void AppListExtensionsCellView::mouseEntered(const MouseCrossingEvent &event)
{
    TableCellViewWithTracking::mouseEntered(event);
    m_infoButton->show();
}

void AppListExtensionsCellView::mouseExited(const MouseCrossingEvent &event)
{
    TableCellViewWithTracking::mouseExited(event);
    if (!m_popoverShown)
        m_infoButton->hide();
}

void AppListExtensionsCellView::resizeEvent(QResizeEvent *event)
{
    TableCellViewWithTracking::resizeEvent(event);
    layoutContent();
}

// Lays the row out from the right edge inwards. For a width of 300, a size text 50 wide, no
// selected count and a visible badge 20 wide: the size column ends at 270 and starts at 220, the
// badge covers 190 to 210, the info button 164 to 184, and the name runs from 76 to 158.
void AppListExtensionsCellView::layoutContent()
{
    const int w = width();
    const int cy = height() / 2;
    m_icon->setGeometry(32, cy - 16, 32, 32);
    // The size column is as wide as its texts (the spinner's width while the size is counted),
    // each text at its own width against the column's right edge; the name takes the rest.
    const int sizeRight = w - 30;
    // With a selected count the two lines share the height. For a center of 30 the size text
    // covers 13 to 31 and the count 31 to 47; alone, the size text covers 21 to 39. `isHidden` is
    // used because it reports the label's own state, even when the cell is not on screen yet.
    const int sizeTop = m_selected->isHidden() ? cy - 9 : cy - 17;
    const int sizeText = m_size->isHidden() ? 0 : m_size->sizeHint().width();
    const int selectedText = m_selected->isHidden() ? 0 : m_selected->sizeHint().width();
    const int sizeWidth = std::max({16, sizeText, selectedText});
    screens::placeTextLine(m_size, sizeRight - sizeText, sizeTop, sizeText, 18);
    screens::placeTextLine(m_selected, sizeRight - selectedText, cy + 1, selectedText, 16);
    m_spinner->setGeometry(sizeRight - 16, cy - 8, 16, 16);
    const int badgeRight = sizeRight - sizeWidth - 10;
    m_newestContainer->move(badgeRight - m_newestContainer->width(), cy - 9);
    m_infoButton->setGeometry(badgeRight - m_newestContainer->width() - 26, cy - 10, 20, 20);
    const int textLeft = 76;
    // Room for the info button is kept free even while it is hidden, so the name doesn't change
    // width when the mouse enters the row.
    const int textRight = badgeRight - (m_newestContainer->isHidden() ? 0 : m_newestContainer->width() + 6) - 26;
    screens::placeTextLine(m_name, textLeft, cy - 18, textRight - textLeft, 18);
    screens::placeTextLine(m_detail, textLeft, cy + 2, textRight - textLeft, 16);
}

// ---- the column

std::shared_ptr<AppListExtensionsVC> AppListExtensionsVC::make(std::weak_ptr<ExtensionsScreenHost> host, GroupsSource groups,
                                                               SelectionCount selectionCount)
{
    // Works in two steps because `viewDidLoad` calls `shared_from_this`, which needs an existing
    // shared owner and so cannot run from the constructor.
    auto column = std::make_shared<AppListExtensionsVC>();
    column->m_host = std::move(host);
    column->m_groupsSource = std::move(groups);
    column->m_selectionCount = std::move(selectionCount);
    // Asks for the view just to have it loaded now. This must follow the assignments above, since
    // `viewDidLoad` hands `m_groupsSource` to the list structure.
    static_cast<void>(column->view());
    return column;
}

AppListExtensionsVC::AppListExtensionsVC(const QString &nibName) : MoveResponderSupportViewController(nibName) {}

AppListExtensionsVC::~AppListExtensionsVC()
{
    // The table may outlive the column inside a window; it must not ask a column that is gone.
    if (m_tableView) {
        m_tableView->setDelegate(nullptr);
        m_tableView->setKeyEventHandler(nullptr);
    }
    // The menu is created without a parent widget, so nothing else deletes it.
    delete m_contextMenu;
}

void AppListExtensionsVC::loadView()
{
    auto *root = new ColoredView;
    root->setObjectName(QStringLiteral("AppListExtensionsVC"));
    root->setBackgroundColor(color(static_cast<FigmaColor>(21)));
    root->setMinimumWidth(300);
    m_root = root;
    m_searchBarContainer = new QWidget(root);
    m_searchBarContainer->setObjectName(QStringLiteral("searchBarContainer"));
    m_sortButton = new SortByButton(root);
    // The views are built in code, not loaded from a nib, so the button's wake-up step is called
    // by hand.
    m_sortButton->awakeFromNib();
    m_tableView = new EventHandleTableView;
    m_tableView->setObjectName(QStringLiteral("tableView"));
    m_scrollArea = screens::makeListScrollArea(root, m_tableView);
    // The resize and show events of the root view drive the layout and the search query; see
    // `eventFilter`.
    root->installEventFilter(this);
    setView(root);
}

// Connects the list structure, table, search bar and context menu. Several later methods use
// `m_listStructure`, `m_noAppsInfo` and `m_contextMenu` without a null check and rely on this
// having run.
void AppListExtensionsVC::viewDidLoad()
{
    m_contextMenu = new QMenu;
    m_tableView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tableView, &QWidget::customContextMenuRequested, this, &AppListExtensionsVC::showContextMenu);
    m_listStructure = extensions::ExtensionsListStructure::make(m_groupsSource);
    m_listStructure->setDelegate(std::static_pointer_cast<AppListExtensionsVC>(shared_from_this()));
    m_tableView->setDelegate(this);
    m_tableView->setKeyEventHandler(this);
    // A row of -1, meaning no selection, is ignored, so losing the selection does not empty the
    // right pane. The table has already selected the row here, hence `false` for
    // `changeSelection`.
    connect(m_tableView, &TableView::selectionDidChange, this, [this](int row) {
        if (row >= 0)
            showGroupAtIndex(row, false);
    });
    m_sortButton->setAttributedTitle(screens::styledText(ExtensionsLocalizable::sortLabelAll(), 273, 78, TextAlignment::right));

    m_searchBar = std::make_shared<SearchBarViewController>();
    m_noAppsInfo = std::make_shared<NoAppsFoundInfo>(NoExtensionGroupsForSearchQuery, QString(), m_searchBar);
    m_noAppsInfo->noAppsFoundSource = NoAppsFoundSource::extensions;
    // Set after `m_noAppsInfo` exists, because `onSearhQueryDidChanged` uses that object without
    // checking it.
    m_searchBar->setDelegate(this);
    m_searchBar->setNextKeyView(m_tableView);
    if (QWidget *bar = m_searchBar->view())
        bar->setParent(m_searchBarContainer);
    m_listStructure->setSearchQuery(m_searchBar->searchQuery());
    reload();
    layoutContent();
}

bool AppListExtensionsVC::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_root && event->type() == QEvent::Resize)
        layoutContent();
    // Each time the column is shown, the list gets the search bar's current text again. The null
    // checks cover a show event that comes before `viewDidLoad` has created both objects.
    if (watched == m_root && event->type() == QEvent::Show && m_listStructure && m_searchBar)
        m_listStructure->setSearchQuery(m_searchBar->searchQuery());
    return MoveResponderSupportViewController::eventFilter(watched, event);
}

void AppListExtensionsVC::layoutContent()
{
    if (!m_root)
        return;
    const int w = m_root->width();
    const int h = m_root->height();
    screens::layoutSearchRow(m_sortButton, m_searchBarContainer, m_searchBar ? m_searchBar->view() : nullptr, w, 0,
                             GroupsSearchBarHeight);
    // The table takes what is left below the search row: 548 of a height of 600. The lower bound
    // of 0 avoids a negative height while the column is smaller than the search row.
    m_scrollArea->setGeometry(0, GroupsSearchBarHeight, w, std::max(0, h - GroupsSearchBarHeight));
}

int AppListExtensionsVC::numberOfRows(const TableView &) const
{
    return m_listStructure ? int(m_listStructure->count()) : 0;
}

// Reuses a cell the table offers, or makes a new one. In both cases `updateWithGroup` replaces the
// content, so nothing of the cell's earlier row may be relied on.
QWidget *AppListExtensionsVC::viewForCell(TableView &table, int column, int row)
{
    if (column != 0 || !m_listStructure)
        return nullptr;
    auto *cell = qobject_cast<AppListExtensionsCellView *>(table.makeViewWithIdentifier(AppListExtensionsCellView::Identifier));
    if (!cell)
        cell = new AppListExtensionsCellView;
    cell->updateWithGroup(m_listStructure->extGroupAtIndex(row));
    return cell;
}

TableRowView *AppListExtensionsVC::rowViewForRow(TableView &, int)
{
    return new StartupItemRowView;
}

// The active group is held by the shared manager, not by the column, so other code can change it
// and it does not depend on this object's lifetime.
ExtGroupPtr AppListExtensionsVC::selectedGroup() const
{
    return CategoryActiveItemManager::shared().extensionsGroup();
}

// The one place in the column that makes a group active: it updates the manager, then the host's
// right pane. Pass `true` for `changeSelection` when the call does not come from the table itself;
// the row is then selected too, or the selection cleared if there is no group.
void AppListExtensionsVC::showGroupAtIndex(qint64 index, bool changeSelection)
{
    const auto group = m_listStructure ? m_listStructure->extGroupAtIndex(index) : nullptr;
    CategoryActiveItemManager::shared().setExtensionsGroup(group);
    if (const auto host = m_host.lock())
        host->updateAppDepExtensionsVCWithCategory(group);
    if (changeSelection) {
        // Without the blocker, `selectRow` would emit `selectionDidChange`, whose handler calls
        // this method again.
        const QSignalBlocker blocker(m_tableView);
        m_tableView->selectRow(group ? int(index) : -1);
    }
}

// A group that is not in the current list, for instance because the search filters it out, changes
// nothing: the earlier group stays active.
void AppListExtensionsVC::showExtensionGroup(const ExtGroupPtr &group)
{
    const qint64 index = m_listStructure ? m_listStructure->indexOfExtGroup(group) : -1;
    if (index >= 0)
        showGroupAtIndex(index, true);
}

void AppListExtensionsVC::reload()
{
    {
        // Keeps selection changes during the reload from being taken for a choice by the user,
        // which would replace the active group.
        const QSignalBlocker blocker(m_tableView);
        m_tableView->reloadData();
    }
    // The group is looked up by identity because its row may have moved: one at row 4 can be at
    // row 1 once a search narrows the list. If it is filtered out, no row is selected here but it
    // stays active in the manager.
    if (const auto group = selectedGroup(); group && m_listStructure && m_listStructure->indexOfExtGroup(group) >= 0)
        showGroupAtIndex(m_listStructure->indexOfExtGroup(group), true);
}

// Called by the list structure when its rows change. With `shouldClearSearch` set, it just empties
// the search field; the reload and the host update are skipped for that call.
void AppListExtensionsVC::categoriesListStructureDidChangeWithShouldClearSearch(bool shouldClearSearch)
{
    if (shouldClearSearch) {
        if (m_searchBar)
            m_searchBar->clearSearchField();
        return;
    }
    reload();
    const bool empty = m_listStructure->count() == 0;
    const bool queryEmpty = !m_searchBar || m_searchBar->searchQuery().isEmpty();
    // Empties the right pane when there are no rows, or when no search is running and no group is
    // active. During a search that hides just the active group, the pane keeps showing it. The
    // manager's group is left alone, so a later `reload` can bring it back.
    if (empty || (queryEmpty && !selectedGroup()))
        if (const auto host = m_host.lock())
            host->updateAppDepExtensionsVCWithCategory(nullptr);
}

// The info for an empty result gets the new query before the list does, so it is already up to
// date if the filtering leaves no rows and the host has to show it.
void AppListExtensionsVC::onSearhQueryDidChanged()
{
    const QString query = m_searchBar ? m_searchBar->searchQuery() : QString();
    m_noAppsInfo->searchQueryString = query;
    m_noAppsInfo->noAppsFoundSource = NoAppsFoundSource::extensions;
    m_listStructure->setSearchQuery(query);
}

bool AppListExtensionsVC::isSearching() const
{
    return m_searchBar && !m_searchBar->searchQuery().isEmpty();
}

// Tells a search without matches from a list that has no groups at all.
bool AppListExtensionsVC::hasntResultsForNonEmptySearchQuery() const
{
    return m_listStructure && m_listStructure->count() == 0 && isSearching();
}

void AppListExtensionsVC::makeSearchBarActive()
{
    if (m_searchBar)
        m_searchBar->makeSearchFieldActive();
}

void AppListExtensionsVC::makeFirstResponder()
{
    if (m_listStructure && m_listStructure->count() > 0)
        m_tableView->setFocus(Qt::OtherFocusReason);
}

// Left, right and Tab go to the base class, which handles moving the focus between panes. For
// other keys, such as up and down, the column reports them as not handled.
bool AppListExtensionsVC::eventHandleViewTranslateEvent(const QKeyEvent &event)
{
    const int code = KeyCode::of(event);
    if (code == KeyCode::arrowLeft || code == KeyCode::arrowRight || code == KeyCode::tab)
        return MoveResponderSupportViewController::eventHandleViewTranslateEvent(event);
    return false;
}

std::optional<QString> AppListExtensionsVC::buildRightPanelDescriptionLabel() const
{
    return ExtensionsLocalizable::selectExtensionsGroupFromList();
}

void AppListExtensionsVC::performDeselectAll()
{
    if (m_listStructure)
        m_listStructure->enumerateGroupsWithBlock([](const extensions::GenericExtGroupPtr &group) { group->deselectAll(); });
}

QString AppListExtensionsVC::actionTitle()
{
    return BottomBarLocalizable::remove();
}

QSet<QString> AppListExtensionsVC::possibleActionTitles()
{
    return {BottomBarLocalizable::remove()};
}

// A `SelectionCount` passed to `make` takes precedence over the `TrashManager`. Missing selection
// info counts as nothing selected and disables the action.
bool AppListExtensionsVC::isActionEnabled()
{
    if (m_selectionCount)
        return m_selectionCount() >= 1;
    const auto info = TrashManager::sharedInstance()->selectionInfoForScreenState(ScreenStateExtensions);
    return info && info->count >= 1;
}

// Hidden while the apps list is being scanned; without a manager it counts as visible.
bool AppListExtensionsVC::selectedFilesInfoIsVisible()
{
    const auto manager = AppsListManager::sharedManager();
    return !manager || !manager->isScanning();
}

// ---- context menu

void AppListExtensionsVC::menuNeedsUpdate(int row)
{
    m_contextMenu->clear();
    // The group is remembered for the menu's actions, so they apply to the group that was clicked
    // even if rows move while the menu is open.
    m_menuGroup = m_listStructure ? m_listStructure->extGroupAtIndex(row) : nullptr;
    if (!m_menuGroup)
        return;
    const qint64 selectable = m_menuGroup->countOfCanBeSelectedItems();
    // Compares with the selectable items, not with all of them: with 5 items of which 4 can be
    // selected, 4 selected already give the "deselect" title. With nothing selectable, 0 equals 0
    // as well, but the entry is then hidden below.
    const bool allSelected = m_menuGroup->countOfSelectedItems() == selectable;
    QAction *select = m_contextMenu->addAction(allSelected ? ExtensionsLocalizable::groupMenuDeselectAll()
                                                           : ExtensionsLocalizable::groupMenuSelectAll());
    select->setProperty("entryKind", QStringLiteral("selectAll"));
    select->setVisible(selectable > 0);
    connect(select, &QAction::triggered, this, &AppListExtensionsVC::selectAllItemsMenuItemPressed);
    QAction *skip = m_contextMenu->addAction(ExtensionsLocalizable::groupMenuAddAllItemsToSkipList());
    skip->setProperty("entryKind", QStringLiteral("skipAll"));
    // Depends on the number of all items, so a group with none that can be selected still offers
    // the skip list.
    skip->setVisible(m_menuGroup->countOfItems() > 0);
    connect(skip, &QAction::triggered, this, &AppListExtensionsVC::addAllToSkipList);
}

void AppListExtensionsVC::menuWillOpen(int row)
{
    if (row < 0)
        return;
    // Opening the menu also makes the clicked group the active one, so the right pane shows the
    // items the menu acts on.
    showGroupAtIndex(row, true);
    if (!m_tableView->hasFocus())
        m_tableView->setFocus(Qt::PopupFocusReason);
}

void AppListExtensionsVC::showContextMenu(const QPoint &position)
{
    const int row = m_tableView->rowAtPoint(position);
    // Comes first because it sets `m_menuGroup`; a click outside the rows leaves that null and no
    // menu opens.
    menuNeedsUpdate(row);
    if (!m_menuGroup)
        return;
    menuWillOpen(row);
    // `popup` returns at once, before an entry is chosen, so the actions need the group kept in a
    // member and not in a local variable.
    m_contextMenu->popup(m_tableView->mapToGlobal(position));
}

void AppListExtensionsVC::selectAllItemsMenuItemPressed()
{
    if (!m_menuGroup)
        return;
    // The counts are compared again rather than taken from the entry's title, as the selection may
    // have changed while the menu was open.
    if (m_menuGroup->countOfSelectedItems() == m_menuGroup->countOfCanBeSelectedItems()) {
        m_menuGroup->deselectAll();
        return;
    }
    // When the `selectAllInPane` callback is set, it takes over the selecting; the group selects
    // its own items only without it.
    if (selectAllInPane)
        selectAllInPane(m_menuGroup);
    else
        m_menuGroup->selectAll();
}

void AppListExtensionsVC::addAllToSkipList()
{
    if (m_menuGroup)
        m_menuGroup->addAllToUserSkipList();
}

TQTextField *AppListExtensionsCellView::nameLabel() const
{
    return m_name;
}

TQTextField *AppListExtensionsCellView::detailLabel() const
{
    return m_detail;
}

TQTextField *AppListExtensionsCellView::totalSizeLabel() const
{
    return m_size;
}

TQTextField *AppListExtensionsCellView::selectedCounterLabel() const
{
    return m_selected;
}

TQTextField *AppListExtensionsCellView::newestItemsCounterLabel() const
{
    return m_newestLabel;
}

QWidget *AppListExtensionsCellView::newestContainer() const
{
    return m_newestContainer;
}

PGProgressIndicator *AppListExtensionsCellView::progressIndicator() const
{
    return m_spinner;
}

Button *AppListExtensionsCellView::infoButton() const
{
    return m_infoButton;
}

QWidget *AppListExtensionsVC::columnView()
{
    return view();
}

QWidget *AppListExtensionsVC::view()
{
    return ViewController::view();
}

EventHandleTableView *AppListExtensionsVC::tableView() const
{
    return m_tableView;
}

QMenu *AppListExtensionsVC::contextMenu() const
{
    return m_contextMenu;
}

} // namespace purgo
