/*
 * Shows what one application leaves behind as an outline, and turns clicks, keys and menu choices
 * into selection changes or file actions. Setting an item attaches the view's links to its model
 * and rebuilds the outline, which then asks this class for children, cells and row views. The data
 * of a row is a Node cached in m_nodes, so an outline item stays the same object across reloads
 * until another application is set. Selecting for removal goes through an alert manager whose
 * callbacks write the model, and the links bring the view up to date when the model reports a
 * change.
 */
#include "toolkit/cocoa/AppearanceObserver.h"
#include "screens/details/AppDependenciesVC.h"

#include "engine/leftovers-engine/AppDependenciesList.h"
#include "engine/leftovers-engine/AppDependencyGroup.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/removal-review/RemoveRequests.h"
#include "screens/details/AppDependenceTreeItemCellView.h"
#include "screens/details/QuickLookController.h"
#include "screens/details/SelectedFilesContexMenuItem.h"
#include "screens/details/SupportedDocumentTypesItemRowView.h"
#include "screens/details/TreeItemCellViewDisplayItem.h"
#include "screens/main-window-selection/ConcurrentSelectionAlertManager.h"
#include "engine/texts/AppDependenciesLocalizable.h"
#include "engine/texts/AppsListLocalizable.h"
#include "engine/texts/SystemAlertRequestWarningAlertsLocalizable.h"
#include "toolkit/ui-kit/controls/CheckboxWithAccentBackground.h"
#include "toolkit/ui-kit/controls/DisclosureButton.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/FigmaTextStyle.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/ui-kit/views/TableExtensions.h"
#include "engine/apps-list/AppItemInfo.h"
#include "engine/apps-list/AppsList.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/apps/protocols/AppsGroupContainer.h"
#include "engine/kb/domains/SkipListItem.h"
#include "engine/kb/domains/SkipListManager.h"
#include "engine/files/DepFileItem.h"
#include "engine/files/FileItemData.h"
#include "engine/files/SimpleFileTree.h"
#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/StyledText.h"
#include "toolkit/cocoa/SystemAlert.h"
#include "toolkit/cocoa/Unsmoothable.h"
#include "toolkit/common-controls/TextField.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"
#include "platform/desktop/Workspace.h"
#include "foundation/utilities/AppNotification.h"
#include "foundation/utilities/SystemUtilities.h"

#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QCursor>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcRemains, "purgo.details.remains")

constexpr int ActionsBarHeight = 48;

std::shared_ptr<HiddenItemRevealer> &hiddenRevealer()
{
    // One revealer serves the whole process: setHiddenItemRevealer() replaces it through the
    // returned reference, and every view reads it at the moment of a reveal, so a later
    // replacement also counts for views that already exist.
    static std::shared_ptr<HiddenItemRevealer> revealer;
    return revealer;
}

const QString AliasAlertDefaultsKey = QStringLiteral("showRevealInFinderAliasAlert");

/// The alias warning as a sheet on `window`, with its do-not-show-again box.
void showAliasAlert(QWidget *window, const QString &fileName, std::function<void()> reveal)
{
    const auto defaults = platform::UserDefaults::standard();
    // An unset key reads as true, so the warning appears until the user opts out. Without a window
    // there is nothing to attach a sheet to, and the file is revealed unasked.
    if (!defaults->boolean(AliasAlertDefaultsKey, true) || !window) {
        reveal();
        return;
    }
    const SystemAlertPtr alert = SystemAlert::make();
    alert->setMessageText(AppDependenciesLocalizable::showInFinderAliasAlertTitle());
    alert->setInformativeText(AppDependenciesLocalizable::showInFinderAliasAlertMessageForFileName(fileName));
    alert->addButtonWithTitle(AppDependenciesLocalizable::showInFinderAliasAlertDefaultButtonTitle());
    alert->setShowsSuppressionButton(true);
    alert->suppressionButton()->setText(SystemAlertRequestWarningAlertsLocalizable::warningAlertSuppressionCheckboxTitle());
    // The callback holds the alert itself, which keeps it alive until the sheet is answered and
    // lets the box be read then. The response value is ignored because the alert has one button,
    // so the reveal always follows.
    alert->beginSheetModalForWindow(window, [alert, reveal = std::move(reveal)](ModalResponse) {
        // Ticking the box stores false, which the check at the top of this function finds next
        // time and reveals at once. Leaving it unticked writes nothing.
        if (alert->suppressionButton()->isChecked())
            platform::UserDefaults::standard()->set(AliasAlertDefaultsKey, false);
        reveal();
    });
}

} // namespace

/// The view's shared links to the model, which holds listeners weakly.
class AppDependenciesVC::Links final : public AppItemUserListener,
                                       public AppDependenciesListViewModelListener,
                                       public AppsRemoveModeManagerListener
{
public:
    explicit Links(AppDependenciesVC *view) : view(view) {}
    // Expert Mode shows the files of uncertain ownership, and hides them again.
    void appsRemoveModeManagerModeChanged(AppsRemoveModeManager &) override
    {
        // The mode decides whether orderedGroupNames() leaves a group out, so the number and the
        // indices of the top rows can change and a repaint alone would not do.
        if (view)
            view->reloadContent();
    }
    void appsRemoveModeManagerEnabledStateChanged(AppsRemoveModeManager &) override {}
    void onAppItemDependenciesChanged(const AppsContainerPtr &item) override
    {
        // News about an application other than the one shown is ignored, as its rows are not in
        // the outline.
        if (view && item && item == view->m_selectedAppItem)
            view->reloadContent();
    }
    void onListSelectionDidChange(const std::shared_ptr<AppDependenciesList> &list) override
    {
        // The list is compared with the one the shown item has now, so a late call from an earlier
        // item's list cannot change the buttons.
        if (view && list && list == view->dependenciesList())
            view->updateTopButtons();
    }
    QPointer<AppDependenciesVC> view;
};

RemainsFileActions &AppDependenciesVC::defaultFileActions()
{
    // The entries are matched to the struct's members by position, and several share a signature,
    // so a swapped pair of them would still compile. Two are empty by default, which is why
    // callers test an action before they run it. The returned reference is writable, but a view
    // copies the set when it is constructed, so a change here reaches only views made later.
    static RemainsFileActions actions{
        [](const QUrl &url) { Workspace::revealInFinderUrl(url); },
        [](const QString &path) { platform::Workspace::showInfo(path); },
        [](const QStringList &paths) {
            QuickLookController::sharedQuickLookController().setFileItemsByPaths(paths);
            QuickLookController::showPreviewPanel();
        },
        [](const QString &bundlePath) {
            const auto started = platform::Workspace::launchApplication(QUrl::fromLocalFile(bundlePath));
            if (!started)
                qCWarning(lcRemains) << "could not launch" << bundlePath;
        },
        {},
        [](const QString &path, bool isDirectory, bool isFile) {
            SkipListManager::shared()->addSkipListItem(SkipListItem::make(path, isDirectory, isFile));
        },
        [](const QPoint &position, const QString &message) { qCInfo(lcRemains) << "login-items help at" << position << message; },
        {},
        showAliasAlert,
    };
    return actions;
}

void AppDependenciesVC::setHiddenItemRevealer(std::shared_ptr<HiddenItemRevealer> revealer)
{
    hiddenRevealer() = std::move(revealer);
}

bool AppDependenciesVC::hasHiddenItemRevealer()
{
    return bool(hiddenRevealer());
}

AppDependenciesVC::AppDependenciesVC(QWidget *parent)
    : QWidget(parent), m_links(std::make_shared<Links>(this)), m_actions(defaultFileActions())
{
    // No matching removal is needed in the destructor: the manager holds the links weakly and the
    // view owns them, so the entry lapses together with m_links.
    AppsRemoveModeManager::shared()->addListener(m_links);
    setObjectName(QStringLiteral("AppDependenciesVC"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_actionsBar = new QWidget(this);
    m_actionsBar->setFixedHeight(ActionsBarHeight);
    m_actionsBarContent = new QWidget(m_actionsBar);
    m_selectAllCheckbox = makeRemainsCheckbox(m_actionsBarContent);
    m_btnCompleteRemoval = new Button(m_actionsBarContent);
    // The checkbox and the text button beside it run the same slot, so both act as one control for
    // the whole application.
    connect(m_selectAllCheckbox, &Button::activated, this, &AppDependenciesVC::completeRemovalButtonPressed);
    connect(m_btnCompleteRemoval, &Button::activated, this, &AppDependenciesVC::completeRemovalButtonPressed);
    layout->addWidget(m_actionsBar);

    m_outline = new CustomOutlineView;
    // The outline reports opened and closed rows through this function, which stores them in the
    // model. expandAll() reads them from there after each reload.
    m_outline->writeExpansion = [this](const OutlineItem &item, bool expanded, bool children) { writeExpansion(item, expanded, children); };
    m_outline->setKeyEventHandler(this);
    m_outline->setDataSource(this);
    connect(m_outline, &TableView::rowDoubleClicked, this, &AppDependenciesVC::rowWasDoubleClicked);
    connect(m_outline, &TableView::selectionDidChange, this, [this](int row) {
        // Only a real row replaces the remembered one. When a reload clears the selection, the
        // earlier item stays known and can be selected again.
        if (const OutlineItem item = m_outline->itemAtRow(row))
            m_lastSelectedItem = item;
        noteSelectedRowOnVisibleRows(row);
    });
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The outline was made without a parent; the scroll area takes ownership of it here and
    // deletes it with itself.
    m_scroll->setWidget(m_outline);
    m_scroll->viewport()->setAutoFillBackground(true);
    m_outline->setAutoFillBackground(true);
    layout->addWidget(m_scroll, 1);
    setAutoFillBackground(true);
    // The ground of the list, in the appearance the application has now and after each switch:
    // rows made in one appearance never keep its ground in the other.
    followAppAppearance(this, [this] {
        // One palette goes to the scroll area, its viewport, the outline and this widget, because
        // each of them fills its own background and would otherwise show a different ground at its
        // edges. Both roles are set so that the colour holds whichever of the two a widget paints
        // with.
        QPalette palette = m_scroll->palette();
        palette.setColor(QPalette::Window, appropriateAppearance_cgColor(color(FigmaColor::bg_10)));
        palette.setColor(QPalette::Base, appropriateAppearance_cgColor(color(FigmaColor::bg_10)));
        m_scroll->setPalette(palette);
        m_scroll->viewport()->setPalette(palette);
        m_outline->setPalette(palette);
        setPalette(palette);
    });

    setIsBarsVisible(true);
    updateTopButtons();
    // No item is shown yet, so there is nothing to select. The three-argument setSelectedAppItem()
    // enables both controls once it is given an item.
    m_selectAllCheckbox->setEnabled(false);
    m_btnCompleteRemoval->setEnabled(false);

    // The block captures the bare view pointer, so the observer must not outlive the view; the
    // destructor therefore resets it first. It runs on the main queue because it rebuilds widgets.
    m_containerObserver = platform::NotificationCenter::defaultCenter().addObserver(
        AppNotification::ContainerDataChangedNotificationName(), QVariant(),
        [this](const platform::Notification &) { onContainerDataChanged(); }, platform::DispatchQueue::main());
}

AppDependenciesVC::~AppDependenciesVC()
{
    // The order matters: first no more notifications, then no more data requests from the outline
    // to an object being destroyed, and last the links are taken off the model by showing no item.
    m_containerObserver.reset();
    if (m_outline)
        m_outline->setDataSource(nullptr);
    setSelectedAppItem(nullptr);
}

void AppDependenciesVC::setFileActions(RemainsFileActions actions)
{
    m_actions = std::move(actions);
}

// --- the item shown ------------------------------------------------------------------------------

std::shared_ptr<AppDependenciesList> AppDependenciesVC::dependenciesList() const
{
    // Null is a normal answer here, both with no item shown and with an item that has no
    // dependencies container yet. Callers have to test it.
    if (!m_selectedAppItem)
        return nullptr;
    const auto deps = m_selectedAppItem->dependenciesContainer();
    return deps ? deps->dependenciesList() : nullptr;
}

std::shared_ptr<SupportedFileTypesGroup> AppDependenciesVC::typesGroup() const
{
    return m_selectedAppItem ? m_selectedAppItem->getSupportedFileTypesGroup() : nullptr;
}

void AppDependenciesVC::setSelectedAppItem(const AppsContainerPtr &item, int filterState, bool isLeftover)
{
    Q_UNUSED(filterState)
    Q_UNUSED(isLeftover)
    setSelectedAppItem(item);
    // This follows the call above because the title and the state are computed from
    // m_selectedAppItem. It also runs when the same item is set again, a case in which the
    // one-argument version returns early and refreshes nothing.
    updateTopButtons();
    const bool enabled = item != nullptr;
    m_selectAllCheckbox->setEnabled(enabled);
    m_btnCompleteRemoval->setEnabled(enabled);
    m_selectAllCheckbox->setWindowOpacity(enabled ? 1.0 : 0.5);
}

void AppDependenciesVC::setSelectedAppItem(const AppsContainerPtr &item)
{
    // Setting the item already shown keeps the nodes, the open rows and the selection. Use
    // reloadContent() to rebuild the rows of the same item.
    if (item == m_selectedAppItem)
        return;
    // The links are removed from the list they were added to, not from the one the item would
    // return now, since the container may have received a new list in the meantime.
    if (m_attachedList)
        m_attachedList->removeViewModelListener(m_links);
    if (m_selectedAppItem) {
        // The container has a single user listener. It is cleared only while it is still ours, so
        // that a listener set later by someone else is not lost.
        if (const auto deps = m_selectedAppItem->dependenciesContainer(); deps && deps->userListener() == m_links)
            deps->setUserListener(nullptr);
    }
    m_attachedList.reset();
    // The new item is stored before the links are attached, because the links compare a reported
    // item with this member and would ignore news that arrives during the attaching.
    m_selectedAppItem = item;
    // The nodes own shared pointers to the earlier application's groups, items and types. Clearing
    // them releases those objects, and the reload below asks for new nodes.
    m_nodes.clear();
    if (item) {
        if (const auto deps = item->dependenciesContainer()) {
            deps->setUserListener(m_links);
            m_attachedList = deps->dependenciesList();
            if (m_attachedList)
                m_attachedList->addViewModelListener(m_links);
            deps->removeAllItemsRemovedByUser();
        }
    }
    if (!m_outline)
        return;
    const OutlineItem remembered = m_lastSelectedItem;
    m_outline->reloadOutline();
    expandAll();
    selectItemAgain(remembered);
}

void AppDependenciesVC::onContainerDataChanged()
{
    // This can arrive with nothing shown, and then there is nothing to rebuild. Unlike
    // reloadContent(), this path does not run m_onReloadBlock.
    if (!m_selectedAppItem || !m_outline)
        return;
    const OutlineItem selected = m_outline->itemAtRow(m_outline->selectedRow());
    m_outline->reloadOutline();
    const auto manager = AppsListManager::sharedManager();
    // While a scan runs the data can change again and again, so the rows are not opened from the
    // model each time. Without a manager no scan is assumed and they are opened.
    if (!manager || !manager->isScanning())
        expandAll();
    selectItemAgain(selected ? selected : m_lastSelectedItem);
}

void AppDependenciesVC::reloadContent()
{
    // The selected item is read before the reload, since rows may move or vanish in it. An item is
    // kept rather than a row number, because row 7 can be a different file afterwards.
    const OutlineItem selected = m_outline->itemAtRow(m_outline->selectedRow());
    m_outline->reloadOutline();
    expandAll();
    selectItemAgain(selected ? selected : m_lastSelectedItem);
    // Run last, when the rows exist and are opened, since the block set by
    // scrollToSupportedDocumentTypes() looks for a row.
    if (m_onReloadBlock)
        m_onReloadBlock();
}

void AppDependenciesVC::selectItemAgain(const OutlineItem &item)
{
    if (!item)
        return;
    // A negative row means the item is no longer in the outline or sits under a closed parent. The
    // selection is then left as the reload made it.
    const int row = m_outline->rowForItem(item);
    if (row >= 0)
        m_outline->selectRow(row);
}

void AppDependenciesVC::setIsSelectionEnable(bool enable)
{
    m_isSelectionEnable = enable;
    // The flag is read when viewForItem() fills a cell, so cells already on screen take it over
    // only through a reload.
    reloadContent();
}

void AppDependenciesVC::setIsBarsVisible(bool visible)
{
    m_isBarsVisible = visible;
    // A hidden bar takes no height, so the list moves up to the top edge. The content keeps its
    // full size and is hidden separately.
    m_actionsBar->setFixedHeight(visible ? ActionsBarHeight : 0);
    m_actionsBarContent->setVisible(visible);
    m_actionsBarContent->setGeometry(0, 0, width(), ActionsBarHeight);
    // Both controls are centred on the middle of the bar. With a height of 48 the middle is 24:
    // the checkbox runs from 16 to 32 and the button from 12 to 36.
    const int mid = ActionsBarHeight / 2;
    m_selectAllCheckbox->setGeometry(28, mid - 8, 16, 16);
    m_btnCompleteRemoval->setGeometry(50, mid - 12, 160, 24);
}

void AppDependenciesVC::updateTopButtons()
{
    bool deselect = false;
    // The alert manager decides what the next press would do, and the title names that action.
    // When it is a deselect the box shows as ticked; otherwise the box shows the container's own
    // remove state, and off when there is no item or container.
    if (m_selectedAppItem)
        deselect = alertManager().nextActionIsDeselectForContainer(m_selectedAppItem);
    const QString title = deselect ? AppDependenciesLocalizable::deselectAll() : AppDependenciesLocalizable::selectAll();
    int state = ControlStateValue::off;
    if (deselect)
        state = ControlStateValue::on;
    else if (m_selectedAppItem)
        if (const auto deps = m_selectedAppItem->dependenciesContainer())
            state = deps->getRemoveState();
    m_selectAllCheckbox->setNewState(state);
    const auto bridge = MarkupStyleBridge::attributedString(FigmaColor::text_3, TextAlignment::left, LineBreakMode::byTruncatingTail,
                                                            std::nullopt, std::nullopt, FigmaTextStyle::footnote_3);
    m_btnCompleteRemoval->setAttributedTitle(bridge->convertString(title));
}

ConcurrentSelectionAlertManager &AppDependenciesVC::alertManager()
{
    // The host is asked on each call, so its manager is used as soon as there is one. Until then a
    // manager owned by this view stands in, made on first need and kept, so the reference stays
    // valid as long as the view.
    if (m_host)
        if (ConcurrentSelectionAlertManager *manager = m_host->concurrentSelectionAlertManager())
            return *manager;
    if (!m_fallbackAlertManager)
        m_fallbackAlertManager = std::make_unique<ConcurrentSelectionAlertManager>();
    return *m_fallbackAlertManager;
}

// --- outline data ----------------------------------------------------------------------------------

OutlineItem AppDependenciesVC::itemFor(Node node, const void *key) const
{
    // The key is the address of the model object, so the same object always yields the same
    // outline item and the outline can find its row again. The cached node owns that object, hence
    // the address cannot pass to another one while the entry exists. On a hit the node passed in
    // is dropped.
    auto it = m_nodes.find(key);
    if (it == m_nodes.end())
        it = m_nodes.insert(key, std::make_shared<Node>(std::move(node)));
    return std::static_pointer_cast<void>(it.value());
}

const AppDependenciesVC::Node *AppDependenciesVC::nodeOf(const OutlineItem &item) const
{
    // The cast is valid only for items made by itemFor(). The result is null for a null item,
    // which stands for the root, and it does not own the node.
    return static_cast<const Node *>(item.get());
}

const AppDependenciesVC::Node *AppDependenciesVC::nodeAtRow(int row) const
{
    // The outline item is a temporary here, so the returned pointer relies on m_nodes to keep the
    // node alive. Do not hold it across a change of the shown application, which clears that map.
    return nodeOf(m_outline->itemAtRow(row));
}

QStringList AppDependenciesVC::orderedGroupNames() const
{
    const auto list = dependenciesList();
    QStringList names = list ? list->buildOrderedNamesOfGroups() : QStringList();
    // The files another product may also use are shown in Expert Mode only.
    if (!AppsRemoveModeManager::shared()->isExpertModeTurnOn())
        names.removeAll(AppDependencyGroup::GetGroupNameByType(AppDependencyGroupName::Uncertain));
    return names;
}

int AppDependenciesVC::numberOfChildrenOfItem(const OutlineView &, const OutlineItem &item) const
{
    if (!item) {
        const auto types = typesGroup();
        // The file types come as one extra top row after the groups, and only when there are some.
        // Three group names and a non-empty types group give 4 rows; with no types there are 3.
        return int(orderedGroupNames().size()) + (types && !types->fileTypes().isEmpty() ? 1 : 0);
    }
    const Node *node = nodeOf(item);
    switch (node->kind) {
    case Node::group:
        return int(node->depGroup->getCountOfItems());
    case Node::typesGroup:
        return int(node->types->fileTypes().size());
    case Node::item: {
        // An item's children are the entries of its file tree, one level deep. An item without
        // file data or without a tree has none, and the entries themselves fall to the default
        // below.
        const FileItemDataPtr data = node->depItem->getFileItemData();
        const auto tree = data ? data->subItems() : nullptr;
        return tree ? int(tree->countOfItems()) : 0;
    }
    default:
        return 0;
    }
}

OutlineItem AppDependenciesVC::child(const OutlineView &, int index, const OutlineItem &item) const
{
    if (!item) {
        const QStringList names = orderedGroupNames();
        // Indices below the number of names are groups and the one after them is the types group.
        // With three names, 0 to 2 are groups and 3 is the types row.
        if (index < names.size()) {
            const AppDependencyGroupPtr group = dependenciesList()->getGroupWithName(names.at(index));
            // A name without a group gives a null item. Callers such as expandAll() skip it.
            return group ? itemFor(Node{Node::group, group, {}, {}, {}, {}}, group.get()) : nullptr;
        }
        const auto types = typesGroup();
        return types ? itemFor(Node{Node::typesGroup, {}, types, {}, {}, {}}, types.get()) : nullptr;
    }
    const Node *node = nodeOf(item);
    switch (node->kind) {
    case Node::group: {
        const AppDependencyItemPtr depItem = node->depGroup->getItemWithIndex(index);
        return depItem ? itemFor(Node{Node::item, {}, {}, depItem, {}, {}}, depItem.get()) : nullptr;
    }
    case Node::typesGroup: {
        const auto &types = node->types->fileTypes();
        // The model may hold fewer types than when the outline last counted them, so the index is
        // checked before the list is read.
        if (index < 0 || index >= types.size())
            return nullptr;
        return itemFor(Node{Node::fileType, {}, {}, {}, {}, types.at(index)}, types.at(index).get());
    }
    case Node::item: {
        const FileItemDataPtr data = node->depItem->getFileItemData();
        const auto tree = data ? data->subItems() : nullptr;
        const SimpleFileTreeItemPtr entry = tree ? tree->itemAtIndex(index) : nullptr;
        return entry ? itemFor(Node{Node::entry, {}, {}, {}, entry, {}}, entry.get()) : nullptr;
    }
    default:
        return nullptr;
    }
}

bool AppDependenciesVC::isItemExpandable(const OutlineView &, const OutlineItem &item) const
{
    const Node *node = nodeOf(item);
    // An item row counts as expandable even when it has no entries. expandAll() therefore also
    // checks the number of children before it opens one.
    return node && (node->kind == Node::group || node->kind == Node::typesGroup || node->kind == Node::item);
}

bool AppDependenciesVC::isGroupItem(const OutlineView &, const OutlineItem &item) const
{
    const Node *node = nodeOf(item);
    return node && (node->kind == Node::group || node->kind == Node::typesGroup);
}

double AppDependenciesVC::heightOfRowByItem(const OutlineView &, const OutlineItem &item) const
{
    const Node *node = nodeOf(item);
    if (!node)
        return 30;
    switch (node->kind) {
    case Node::item:
        return ItemRowHeight;
    case Node::entry:
        return EntryRowHeight;
    case Node::group:
    case Node::typesGroup:
        return GroupRowHeight;
    case Node::fileType:
        return FileTypeRowHeight;
    }
    return 30;
}

QWidget *AppDependenciesVC::viewForItem(OutlineView &outline, int, const OutlineItem &item)
{
    const Node *node = nodeOf(item);
    if (!node)
        return nullptr;
    // A cell of a row that left the view is used again for a row of its kind.
    const auto reuse = [&]<typename Cell>() -> Cell * {
        if (auto *cell = qobject_cast<Cell *>(outline.makeViewWithIdentifier(Cell::Identifier)))
            return cell;
        // Counts only cells that had to be made new; a reused cell leaves the number as it is.
        ++m_madeCells;
        return new Cell;
    };
    switch (node->kind) {
    case Node::group: {
        // The cell type cannot be deduced from an argument, so the lambda's call operator is named
        // in full with its template argument.
        auto *cell = reuse.operator()<AppDependenceHeaderCellView>();
        cell->setSelectable(m_isSelectionEnable);
        cell->display(node->depGroup, this);
        return cell;
    }
    case Node::typesGroup: {
        auto *cell = reuse.operator()<AppDependenceHeaderCellView>();
        // Group rows and the types row share one cell class, so a reused cell may come from either
        // kind. Each use has to set the selectable flag again, or a checkbox state would carry
        // over from the earlier row.
        cell->setSelectable(false);
        cell->display(nullptr, this);
        // The name and the arrow are set by hand after display(), which was given no group to take
        // them from.
        cell->setName(SupportedFileTypesGroup::localizedGroupName(), QString());
        cell->expandButton()->setIsExpanded(node->types->isOutlineViewItemExpanded());
        return cell;
    }
    case Node::item: {
        auto *cell = reuse.operator()<AppDependenceCellView>();
        cell->setSelectable(m_isSelectionEnable);
        cell->display(node->depItem, this);
        return cell;
    }
    case Node::entry: {
        auto *cell = reuse.operator()<AppDependenceTreeItemCellView>();
        cell->configureWithDisplayItem(TreeItemCellViewDisplayItemImp::withSimpleFileTreeItem(*node->treeEntry));
        return cell;
    }
    case Node::fileType: {
        // This kind does not go through the reuse helper, because the signal must be connected
        // exactly once, when the cell is made. Connecting at each reuse would open the question
        // several times for one press.
        auto *cell = qobject_cast<AppDependenceExtCellView *>(outline.makeViewWithIdentifier(AppDependenceExtCellView::Identifier));
        if (!cell) {
            ++m_madeCells;
            cell = new AppDependenceExtCellView;
            // The lambda may keep the bare cell pointer: the cell is the sender, so the connection
            // ends with it. The type is read at the press, so a reused cell reports the type it
            // shows then.
            connect(cell, &AppDependenceExtCellView::questionButtonPressed, this, [this, cell] {
                questionExtensionButtonPressed(cell->fileType(),
                                               cell->questionButton()->mapToGlobal(cell->questionButton()->rect().topLeft()));
            });
        }
        cell->configWithSupporttedFileType(node->type);
        return cell;
    }
    }
    return nullptr;
}

TableRowView *AppDependenciesVC::rowViewForItem(OutlineView &outline, const OutlineItem &item)
{
    const Node *node = nodeOf(item);
    if (!node)
        return nullptr;
    const int row = outline.rowForItem(item);
    // The separators depend on the row below, so its node is looked up here. It is null for the
    // last row and for an item the outline does not know.
    const Node *next = row >= 0 && row + 1 < outline.numberOfRows() ? nodeOf(outline.itemAtRow(row + 1)) : nullptr;
    // The end of the list counts as a group boundary, so the last row is drawn like the last row
    // of a group.
    const bool nextIsGroup = !next || next->kind == Node::group || next->kind == Node::typesGroup;
    // With row 5 selected this is true for row 4 only. noteSelectedRowOnVisibleRows() updates the
    // mark when the selection moves later.
    const bool nextSelected = row >= 0 && outline.selectedRow() == row + 1;
    switch (node->kind) {
    case Node::typesGroup:
        return new AppDependenceExtRowView;
    case Node::group: {
        auto *view = new AppDependenceHeaderRowView;
        view->rowIndex = row;
        view->rowBeforeSelectedRow = nextSelected;
        return view;
    }
    case Node::fileType: {
        auto *view = new SupportedDocumentTypesItemRowView;
        // The outline draws its selection emphasised, as its other rows do.
        view->setEmphasized(true);
        view->setNextRowSelected(nextSelected);
        return view;
    }
    case Node::item: {
        auto *view = new AppDependenceRowView;
        view->rowIndex = row;
        view->rowBeforeGroupRow = nextIsGroup;
        view->rowBeforeSelectedRow = nextSelected;
        view->item = node->depItem;
        return view;
    }
    case Node::entry: {
        auto *view = new TreeItemRowView;
        // Marks the last entry of an opened folder item when another item follows. If a group or
        // the end of the list follows instead, the next mark is set.
        view->rowBeforeGroupRow = next && next->kind == Node::item;
        view->rowBeforeSectionRow = nextIsGroup;
        view->rowBeforeSelectedRow = nextSelected;
        return view;
    }
    }
    return nullptr;
}

void AppDependenciesVC::noteSelectedRowOnVisibleRows(int selectedRow)
{
    // The row just above the selection draws no separator; only rows already made are told.
    const TableView::RowRange visible = m_outline->rowsInRect(m_outline->visibleRect());
    // The range is half open: location 3 and length 4 cover the rows 3 to 6.
    for (int row = visible.location; row < visible.location + visible.length; ++row) {
        if (row == selectedRow)
            continue;
        // The false asks for an existing row view only. A null result passes through the casts
        // below as null and ends in the continue.
        TableRowView *view = m_outline->rowViewAtRow(row, false);
        const bool nextSelected = selectedRow >= 0 && selectedRow == row + 1;
        if (auto *itemRow = qobject_cast<AppDependenceRowView *>(view))
            itemRow->rowBeforeSelectedRow = nextSelected;
        else if (auto *groupRow = qobject_cast<AppDependenceHeaderRowView *>(view))
            groupRow->rowBeforeSelectedRow = nextSelected;
        else if (auto *typeRow = qobject_cast<SupportedDocumentTypesItemRowView *>(view))
            typeRow->setNextRowSelected(nextSelected);
        else
            continue;
        view->update();
    }
}

// --- expansion -----------------------------------------------------------------------------------

void AppDependenciesVC::writeExpansion(const OutlineItem &item, bool expanded, bool children)
{
    const Node *node = nodeOf(item);
    if (!node)
        return;
    switch (node->kind) {
    case Node::group:
        // Only a group has rows below it that can be opened themselves, so it alone takes the flag
        // for its children; the types group and the items store just their own state.
        node->depGroup->setIsOutlineViewItemExpanded(expanded, children);
        break;
    case Node::typesGroup:
        node->types->setIsOutlineViewItemExpanded(expanded);
        break;
    case Node::item:
        node->depItem->setIsOutlineViewItemExpanded(expanded);
        break;
    default:
        break;
    }
}

void AppDependenciesVC::expandAll()
{
    // Rows open as their model says; an item closed in the model stays closed with its subtree.
    const std::function<void(const OutlineItem &)> walk = [&](const OutlineItem &parent) {
        // The walk asks the model through the same methods the outline uses, so it gets the cached
        // nodes and the outline recognises the items it is told to open.
        const int count = numberOfChildrenOfItem(*m_outline, parent);
        for (int i = 0; i < count; ++i) {
            const OutlineItem item = child(*m_outline, i, parent);
            const Node *node = nodeOf(item);
            if (!node)
                continue;
            bool open = false;
            if (node->kind == Node::group)
                open = node->depGroup->isOutlineViewItemExpanded();
            else if (node->kind == Node::typesGroup)
                open = node->types->isOutlineViewItemExpanded();
            else if (node->kind == Node::item)
                open = node->depItem->isOutlineViewItemExpanded() && numberOfChildrenOfItem(*m_outline, item) > 0;
            // Rows are also closed here, not just opened, because the outline may still have a row
            // open that the model says is closed. Its children are then not visited.
            if (!open) {
                if (m_outline->isItemExpanded(item))
                    m_outline->collapseItem(item);
                continue;
            }
            if (!m_outline->isItemExpanded(item))
                m_outline->expandItem(item);
            // Only groups are walked into. The children of the types group are file types and
            // those of an item are entries, and neither can be opened.
            if (node->kind == Node::group)
                walk(item);
        }
    };
    walk(nullptr);
}

void AppDependenciesVC::appdependenceCellViewDidChangeExpandButton(AppDependenceCellView &cell)
{
    m_outline->expandButtonPressed(&cell, QGuiApplication::keyboardModifiers() & Qt::AltModifier);
}

void AppDependenciesVC::headerCellViewDidChangeExpandButton(AppDependenceHeaderCellView &cell)
{
    m_outline->expandButtonPressed(&cell, QGuiApplication::keyboardModifiers() & Qt::AltModifier);
}

// --- selection -----------------------------------------------------------------------------------

void AppDependenciesVC::notifyCantDelete()
{
    const platform::BundlePtr main = platform::Bundle::mainBundle();
    // The path reported is that of the running application itself, or an empty string when no main
    // bundle is found.
    AppNotification::createCantDeleteApplicationNotificationWithPath(main ? main->bundlePath() : QString(), false);
}

void AppDependenciesVC::performSelectionOfAppDependencyItem(const AppDependencyItemPtr &item)
{
    if (!item)
        return;
    // The callback holds the item weakly, so an answer that comes after the item was dropped does
    // nothing and does not keep the item alive.
    const auto tellListener = [weak = std::weak_ptr<AppDependencyItem>(item)] {
        if (const AppDependencyItemPtr i = weak.lock())
            if (const auto listener = i->viewModelListener())
                listener->onDependecyItemSelectionDidChange(i);
    };
    // An item that may not be removed is refused before any question is asked. Its listener is
    // still told, though the selection did not change.
    if (!item->isCanBeSelectedForRemove()) {
        notifyCantDelete();
        tellListener();
        return;
    }
    // The manager gets whether the item is shared and its present state, 1 for selected and 0 for
    // not, and answers with the selection to set. The model is written only in that callback,
    // never here directly.
    alertManager().processPartialSelectionWithAlert(
        item->isShared(), item->isSelectedForRemove() ? 1 : 0,
        [weak = std::weak_ptr<AppDependencyItem>(item)](bool select) {
            if (const AppDependencyItemPtr i = weak.lock())
                i->setSelection(select);
        },
        tellListener);
}

void AppDependenciesVC::performHeaderCellViewCheckBoxActionFor(const AppDependencyGroupPtr &group)
{
    if (!group)
        return;
    // Both flags start as true and are disproved by the items. An empty group thus ends with
    // nothingSelectable still true and is refused like one whose items are all locked.
    bool allSelectableSelected = true;
    bool nothingSelectable = true;
    group->iterateAllDependencyItemsWithBlock([&](const AppDependencyItemPtr &item) {
        if (!item->isCanBeSelectedForRemove())
            return;
        nothingSelectable = false;
        if (!item->isSelectedForRemove())
            allSelectableSelected = false;
    });
    const auto tellListener = [weak = std::weak_ptr<AppDependencyGroup>(group)] {
        if (const AppDependencyGroupPtr g = weak.lock())
            if (const auto listener = g->viewModelListener())
                listener->onGroupSelectionDidChange(g);
    };
    if (nothingSelectable) {
        notifyCantDelete();
        tellListener();
        return;
    }
    int state = group->getRemoveState();
    // A state of -1 can come from locked items alone. With three items, one locked and the other
    // two selected, nothing more can be selected, so the group is treated as fully selected and
    // the press is not taken for another select.
    if (state == -1 && allSelectableSelected)
        state = 1;
    alertManager().processPartialSelectionWithAlert(
        group->hasSharedItemsExcludingSelected(true), state,
        [weak = std::weak_ptr<AppDependencyGroup>(group)](bool select) {
            if (const AppDependencyGroupPtr g = weak.lock())
                g->setSelection(select);
        },
        tellListener);
}

bool AppDependenciesVC::appdependenceCellViewPerformSelectToRemoveAction(AppDependenceCellView &cell)
{
    performSelectionOfAppDependencyItem(cell.depItem());
    // The click went to the checkbox, so the focus is given back to the outline and the arrow,
    // Enter and Space keys work on its rows again.
    m_outline->setFocus();
    return true;
}

bool AppDependenciesVC::headerCellViewPerformCheckBoxAction(AppDependenceHeaderCellView &cell)
{
    performHeaderCellViewCheckBoxActionFor(cell.depGroup());
    m_outline->setFocus();
    return true;
}

void AppDependenciesVC::completeRemovalButtonPressed()
{
    // The item and its container are held by strong pointers for the whole call and in the
    // callbacks, so the answer changes the application that was asked about even if another one is
    // shown by then.
    const AppsContainerPtr item = m_selectedAppItem;
    const auto deps = item ? item->dependenciesContainer() : nullptr;
    if (!deps) {
        reloadContent();
        return;
    }
    // Taking the whole selection back needs no question. Only selecting goes through the alert
    // manager.
    if (deps->areAllSelected()) {
        deps->setSelection(false);
    } else {
        // The guarded pointer lets the callbacks still write the model when the view is gone,
        // while the steps that touch widgets are skipped.
        QPointer<AppDependenciesVC> self(this);
        alertManager().processCheckboxSelectionForAppsContainer(
            item,
            [self, item, deps](bool select) {
                deps->setSelection(select);
                // The note about the common folder is shown only after a select, only for a group
                // container, and only when its combined path cannot be removed.
                if (select && item->isGroupContainer())
                    if (const auto group = std::dynamic_pointer_cast<AppsGroupContainer>(item); group && !group->canRemoveCombinedPath())
                        if (self && self->m_host)
                            self->m_host->showFolderWillNotBeRemovedAlertForGroup(item);
                if (self)
                    self->reloadContent();
            },
            [self, deps] {
                // The middle answer selects the application but keeps its common service files, so
                // it calls a method of its own instead of setSelection().
                deps->selectWithKeepCommonServiceFiles();
                if (self)
                    self->reloadContent();
            },
            [self, deps] {
                // This answer leaves the selection as it was. The listeners are told and the
                // buttons computed again all the same, so that both show the model's state and not
                // that of the press.
                if (const auto list = deps->dependenciesList())
                    list->notifyViewModelListenersThatSelectionChanged();
                if (self)
                    self->updateTopButtons();
            });
    }
    // Runs on both paths: after a plain deselect no callback refreshes the rows, so this call has
    // to.
    reloadContent();
    updateTopButtons();
}

void AppDependenciesVC::applicationResetButtonPressed()
{
    if (m_selectedAppItem)
        if (const auto deps = m_selectedAppItem->dependenciesContainer())
            deps->performResetSelectionWithResetPreviousState(true, false);
    reloadContent();
}

// --- keys, focus, mouse --------------------------------------------------------------------------

void AppDependenciesVC::makeFirstResponder()
{
    m_outline->setFocus();
    int row = m_lastSelectedItem ? m_outline->rowForItem(m_lastSelectedItem) : -1;
    // With nothing to return to, row 1 is preferred, because row 0 is always a group or types
    // heading. One row alone gives 0, and an empty outline gives -1.
    if (row < 0)
        row = m_outline->numberOfRows() > 1 ? 1 : (m_outline->numberOfRows() > 0 ? 0 : -1);
    m_outline->selectRow(row);
}

bool AppDependenciesVC::eventHandleViewTranslateEvent(const QKeyEvent &event)
{
    const int code = KeyCode::of(event);
    // The node is looked up before the key is known, so it may be null when no row is selected.
    // Each branch that uses it tests it.
    const Node *node = nodeAtRow(m_outline->selectedRow());
    if (code == KeyCode::arrowLeft) {
        // The neighbours are held weakly and may be gone. The key counts as handled even then, so
        // the outline does not act on it in its own way.
        if (const auto left = m_left.lock())
            left->makeFirstResponder();
        return true;
    }
    if (code == KeyCode::arrowRight || code == KeyCode::tab) {
        if (const auto right = m_right.lock())
            right->makeFirstResponder();
        return true;
    }
    if (code == KeyCode::enter || code == KeyCode::secondEnter) {
        // The row is noted first and selected again afterwards, because the action can lead to a
        // reload that moves the selection. An item whose selection cannot be changed is skipped,
        // but the key is still taken.
        const int row = m_outline->selectedRow();
        if (node && node->kind == Node::item && node->depItem->isCanChangeSelection())
            performSelectionOfAppDependencyItem(node->depItem);
        else if (node && node->kind == Node::group)
            performHeaderCellViewCheckBoxActionFor(node->depGroup);
        m_outline->selectRow(row);
        m_outline->setFocus();
        return true;
    }
    if (code == KeyCode::space) {
        // Space is taken on every row, though only item rows with a preview action open one.
        if (node && node->kind == Node::item && m_actions.quickLook)
            m_actions.quickLook({node->depItem->getPath()});
        return true;
    }
    return false;
}

void AppDependenciesVC::rowWasDoubleClicked(int row)
{
    const Node *node = nodeAtRow(row);
    // Only entries inside a folder item react to a double click; item rows have an open button for
    // the same purpose.
    if (node && node->kind == Node::entry)
        revealInFinderForRow(row);
}

void AppDependenciesVC::openFolderButtonPressed(AppDependenceCellView &cell)
{
    // Disabled for a second after a press.
    QPointer<Button> button = cell.openButton();
    button->setEnabled(false);
    platform::DispatchQueue::main().asyncAfter(1000, [button] {
        if (button)
            button->setEnabled(true);
    });
    // The row is found through the item, not the cell. itemFor() looks up the address of the
    // dependency item and returns the node already cached for it, so the temporary node merely
    // fills the parameter.
    const int row = m_outline->rowForItem(itemFor(Node{Node::item, {}, {}, cell.depItem(), {}, {}}, cell.depItem().get()));
    revealInFinderForRow(row);
}

void AppDependenciesVC::questionExtensionButtonPressed(const std::shared_ptr<AppItemSupportedFileType> &type, const QPoint &screenPosition)
{
    // A type without extensions would give an empty list to show, so nothing is opened for it.
    if (type && !type->getExtensions().isEmpty() && m_actions.showDocumentsByType)
        m_actions.showDocumentsByType(screenPosition, type->getExtensions());
}

// --- reveal, info, menu --------------------------------------------------------------------------

std::optional<QString> AppDependenciesVC::pathOfNode(const Node &node)
{
    if (node.kind == Node::item) {
        const QString path = node.depItem->getPath();
        // An empty path becomes nullopt, so callers have one test for having no file. Headings and
        // file type rows, and entries whose address is not a local file, end the same way.
        return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
    }
    if (node.kind == Node::entry) {
        const auto url = SelectedFilesContexMenuItem::fileURL(*node.treeEntry);
        if (url && url->isLocalFile())
            return url->toLocalFile();
    }
    return std::nullopt;
}

void AppDependenciesVC::revealInFinderForRow(int row)
{
    const Node *node = nodeAtRow(row);
    if (!node)
        return;
    if (node->kind == Node::item) {
        const std::int32_t type = node->depItem->getType();
        // A login item is answered with help text instead of a file. The text has two wordings,
        // one for systems that speak of settings, and it appears 10 pixels below the pointer: at
        // (200, 300) it is placed at (200, 310).
        if (type == AppDependencyItem::LoginItemKind) {
            const bool settings = texts::usesSettingsWording();
            if (m_actions.showLoginItemsHelp)
                m_actions.showLoginItemsHelp(QCursor::pos() + QPoint(0, 10),
                                             settings ? AppDependenciesLocalizable::openLoginItemsPreferenceTabAlertMessageUPSettings()
                                                      : AppDependenciesLocalizable::openLoginItemsPreferenceTabAlertMessage());
            return;
        }
        // This kind is left without any reveal, although it may have a path.
        if (type == AppDependencyItem::DocIconKind)
            return;
    }
    if (const std::optional<QString> path = pathOfNode(*node))
        doRevealInFinderPath(*path);
}

void AppDependenciesVC::doRevealInFinderPath(const QString &path)
{
    if (path.isEmpty())
        return;
    const QUrl url = QUrl::fromLocalFile(path);
    if (!url.isValid())
        return;
    const std::shared_ptr<HiddenItemRevealer> hidden = hiddenRevealer();
    const QFileInfo info(path);
    // The test looks at the link itself and does not follow it. Plain files and folders are
    // finished in this branch: hidden ones go to the revealer when there is one, the others to the
    // normal action.
    if (!info.isSymLink()) {
        if (hidden && hidden->isItemHidden(path))
            hidden->showHiddenFileAt(path, window());
        else if (m_actions.revealUrl)
            m_actions.revealUrl(url);
        return;
    }
    // An alias: the link itself is shown, not what it points to.
    const QString target = platform::SystemRoot::linkTarget(path);
    const QFileInfo resolvedInfo(target);
    // A link whose target is missing is not revealed, and the user gets no message.
    if (target.isEmpty() || !resolvedInfo.exists())
        return;
    const bool isDirectory = resolvedInfo.isDir();
    if (!isDirectory && hidden && hidden->isItemHidden(path))
        hidden->showHiddenFileAt(path, window());
    // The action and the address are copied and the view is not captured, because a sheet may
    // answer after the view is gone.
    const auto reveal = [revealUrl = m_actions.revealUrl, url] {
        if (revealUrl)
            revealUrl(url);
    };
    // Only a link to a folder asks first. A link to a file, or a set of actions without the alert,
    // reveals at once.
    if (isDirectory && m_actions.aliasAlert)
        m_actions.aliasAlert(window(), QFileInfo(path).fileName(), reveal);
    else
        reveal();
}

std::optional<QString> AppDependenciesVC::getSelectedDependencyPathIfKeyWindowAndFirstResponder() const
{
    // Both tests are needed: the outline can keep its selection while another window or another
    // control is in use, and a menu command must not act on it then.
    if (!isActiveWindow() || !m_outline->hasFocus())
        return std::nullopt;
    const Node *node = nodeAtRow(m_outline->selectedRow());
    if (!node || (node->kind != Node::item && node->kind != Node::entry))
        return std::nullopt;
    const std::optional<QString> path = pathOfNode(*node);
    // The model can still list a file that has been deleted since, so the disk is checked before
    // the path is given out.
    if (!path || !SelectedFilesContexMenuItem::somethingExistsAt(*path))
        return std::nullopt;
    return path;
}

bool AppDependenciesVC::canPerformAppMenuAction(int action) const
{
    // Action 0 reveals the selected file and action 1 shows its information, as
    // performAppMenuAction() carries them out. Any other number is refused.
    return (action == 0 || action == 1) && hasSelectedDependency();
}

void AppDependenciesVC::performAppMenuAction(int action)
{
    if (action == 0) {
        revealInFinderForRow(m_outline->selectedRow());
    } else if (action == 1) {
        if (const std::optional<QString> path = getSelectedDependencyPathIfKeyWindowAndFirstResponder(); path && m_actions.showInfo)
            m_actions.showInfo(*path);
    }
}

QString AppDependenciesVC::displayNameOf(const AppDependencyItem &item)
{
    const QString name = item.getName();
    if (!name.isEmpty())
        return name;
    // Only the last suffix is cut off, so a path ending in "My.Tool.app" gives "My.Tool".
    return QFileInfo(item.getPath()).completeBaseName();
}

QMenu *AppDependenciesVC::contextMenuForRow(int row)
{
    const Node *node = nodeAtRow(row);
    if (!node || (node->kind != Node::item && node->kind != Node::entry))
        return nullptr;
    m_outline->selectRow(row);
    // makeFirstResponder() selects the last remembered row itself, so the clicked row has to be
    // selected once more after it.
    if (!m_outline->hasFocus())
        makeFirstResponder(), m_outline->selectRow(row);
    auto *menu = new QMenu(this);
    // The menu deletes itself when it closes. Until then it is a child of the view, so a menu that
    // is never opened goes with the view.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The path is worked out now and copied into the actions, so they do not depend on the node,
    // which a change of the shown application would remove.
    const std::optional<QString> path = pathOfNode(*node);
    menu->addAction(AppDependenciesLocalizable::revealItem(), this, [this, row] { revealInFinderForRow(row); });
    menu->addAction(AppDependenciesLocalizable::getInfoOfItem(), this, [this, path] {
        if (path && m_actions.showInfo)
            m_actions.showInfo(*path);
    });
    menu->addAction(AppDependenciesLocalizable::quickLookItem(), this, [this, path] {
        if (path && m_actions.quickLook)
            m_actions.quickLook({*path});
    });
    // Entries end here with the three file actions. Selecting, launching and the skip list apply
    // to whole items only.
    if (node->kind != Node::item)
        return menu;
    // The actions below keep the item by a strong pointer, as the menu stays open after this
    // method has returned.
    const AppDependencyItemPtr item = node->depItem;
    menu->addSeparator();
    if (m_isSelectionEnable) {
        // The wording follows the state at the time the menu is built, while the action goes
        // through performSelectionOfAppDependencyItem() and reads the state again.
        menu->addAction(item->isSelectedForRemove() ? AppDependenciesLocalizable::deselectItem() : AppDependenciesLocalizable::selectItem(),
                        this, [this, item] { performSelectionOfAppDependencyItem(item); });
    }
    // Items of other kinds stop here, so launching, searching and the skip list are offered for
    // files only.
    if (item->getType() != AppDependencyItem::FileKind)
        return menu;
    // One separator between the sections, also when the select entry is left out.
    if (!menu->actions().isEmpty() && !menu->actions().constLast()->isSeparator())
        menu->addSeparator();
    const QString name = displayNameOf(*item);
    const DepFileItemPtr dep = item->getDepFileItem();
    const bool isBundle = dep && dep->isBundleDepItem();
    if (isBundle) {
        menu->addAction(AppDependenciesLocalizable::launch(name), this, [this, item] {
            if (m_actions.launch)
                m_actions.launch(item->getPath());
        });
        menu->addAction(AppDependenciesLocalizable::lookUp(name), this, [this, item] {
            if (m_actions.webSearch)
                m_actions.webSearch(QFileInfo(item->getPath()).completeBaseName());
        });
        menu->addSeparator();
    }
    menu->addAction(AppDependenciesLocalizable::addToSkipList(name), this, [this, item, isBundle] {
        const QFileInfo info(item->getPath());
        // A bundle is a folder on disk but is passed with both flags false. A plain folder gives
        // true and false, a file false and true; a path that no longer exists counts as a file.
        const bool isDirectory = info.isDir() && !isBundle;
        const bool isFile = !info.isDir() && !isBundle;
        if (m_actions.addToSkipList)
            m_actions.addToSkipList(item->getPath(), isDirectory, isFile);
    });
    return menu;
}

void AppDependenciesVC::contextMenuEvent(QContextMenuEvent *event)
{
    // The event's position is relative to this widget, while rows are measured in the outline,
    // which also moves when scrolled. Without the mapping the wrong row would be picked.
    const QPoint inOutline = m_outline->mapFrom(this, event->pos());
    QMenu *menu = contextMenuForRow(m_outline->rowAtPoint(inOutline));
    if (menu)
        menu->popup(event->globalPos());
}

// --- visibility ----------------------------------------------------------------------------------

void AppDependenciesVC::setVisibleToUser(bool visible)
{
    // The flag is stored before the notification is posted, so an observer that asks this view at
    // once gets the new value.
    m_isVisibleToUser = visible;
    platform::NotificationCenter::defaultCenter().post(AppDependenceHeaderCellView::VisibilityNotification);
}

void AppDependenciesVC::showEvent(QShowEvent *event)
{
    // The base class runs first, so the notification goes out after Qt has handled the event;
    // hideEvent() keeps the same order.
    QWidget::showEvent(event);
    setVisibleToUser(true);
}

void AppDependenciesVC::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    setVisibleToUser(false);
}

void AppDependenciesVC::scrollToSupportedDocumentTypes()
{
    const auto types = typesGroup();
    const OutlineItem item = types ? itemFor(Node{Node::typesGroup, {}, types, {}, {}, {}}, types.get()) : nullptr;
    // The row is negative when the application has no types group or the outline has not built its
    // row yet. The code below then waits for a reload.
    const int row = item ? m_outline->rowForItem(item) : -1;
    if (row >= 0) {
        scrollToMakeRowVisibleAtTop(*m_outline, row);
        return;
    }
    // One waiting block is enough. This also ends a retry that fails, since the block is still set
    // then, and the next reload within the second tries again.
    if (m_onReloadBlock)
        return;
    // Try again after the next reload within a second, never later (the main queue's clock).
    QPointer<AppDependenciesVC> self(this);
    m_onReloadBlock = [self] {
        // The short delay lets the reload that runs this block finish before the row is looked up
        // and scrolled to.
        platform::DispatchQueue::main().asyncAfter(1, [self] {
            if (self)
                self->scrollToSupportedDocumentTypes();
        });
    };
    // This timer alone clears the block, even after a successful scroll, so every reloadContent()
    // within the second brings the types row to the top again.
    platform::DispatchQueue::main().asyncAfter(1000, [self] {
        if (self)
            self->m_onReloadBlock = nullptr;
    });
}

} // namespace purgo
