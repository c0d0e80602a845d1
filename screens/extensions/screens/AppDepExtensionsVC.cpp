/*
 * Drives a list pane that shows one group as an outline of sections, items and their dependencies,
 * with sorting, a select-all control, a context menu and a disk-access panel. updateWithGroup
 * takes a group in, listens to it and leads to applySorting, which turns the sorted elements into
 * a tree of nodes that the outline data methods read. The outline holds those nodes as opaque
 * pointers, so selection and expansion follow node identity across a rebuild. Panes come from
 * make, because menus and sheets need shared ownership. Group notices and scan results return
 * through the main queue with weak pointers.
 */
#include "toolkit/ui-kit/views/DrawnViews.h"

#include "screens/extensions/screens/ExtensionItemMenu.h"
#include "screens/extensions/screens/ExtensionsSortController.h"
#include "toolkit/common-controls/TextField.h"
#include "engine/extensions/model/ExtItem.h"
#include "engine/extensions/startup/StartupItemController.h"
#include "screens/extensions/screens/AppDepExtensionsVC.h"

#include "screens/details/RemainsOutlineCells.h"
#include "screens/pane-header/DefaultHeaderController.h"
#include "screens/main-window-controls/ListCompanionViews.h"
#include "screens/main-window-controls/SortByButton.h"
#include "engine/texts/AppModelLocalizable.h"
#include "engine/texts/ExtensionsLocalizable.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/ui-kit/views/EventHandleViews.h"
#include "toolkit/ui-kit/views/LayoutHelpers.h"
#include "toolkit/ui-kit/views/ViewControllerFactory.h"
#include "engine/extensions/browsers/BrowserItems.h"
#include "engine/extensions/browsers/BrowserScanners.h"
#include "engine/extensions/manager/ExtManager.h"
#include "engine/extensions/manager/ExtensionsListStructure.h"
#include "engine/extensions/model/UserExtSkipList.h"
#include "screens/extensions/screens/ExtensionItemCells.h"
#include "screens/extensions/screens/ScreenSupport.h"
#include "screens/extensions/screens/StartupItemCells.h"
#include "toolkit/ui-kit/controls/CheckboxWithAccentBackground.h"
#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/LayoutConstraint.h"
#include "toolkit/cocoa/StyledText.h"
#include "toolkit/cocoa/Unsmoothable.h"
#include "engine/permissions-access/FullDiskAccessManager.h"
#include "screens/permissions/DiskAccessConfigurators.h"
#include "platform/Dispatch.h"
#include "foundation/utilities/AppNotification.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>

namespace purgo {

using ExtSortType = extensions::ExtGroupSortType;

namespace {

// layoutContent stacks these bands: header, controls, then the list in whatever height is left,
// with the disk-access panel at the bottom while it is shown.
constexpr int PaneHeaderHeight = 96;
constexpr int PaneControlsHeight = 44;
constexpr int DiskAccessPanelHeight = 64;

// The erased pointer shares ownership with the node and keeps its address, so the same node is the
// same outline item each time it is handed over.
OutlineItem asOutlineItem(const ExtOutlineNodePtr &node)
{
    return std::static_pointer_cast<void>(node);
}

// The cast is unchecked, so it may be given only items that asOutlineItem produced. A null item
// comes back as a null node.
ExtOutlineNodePtr asNode(const OutlineItem &item)
{
    return std::static_pointer_cast<ExtOutlineNode>(item);
}

/// The application's name as the disk-access text names it.
QString productName()
{
    return extensions::ExtGroupConstData::appShortName();
}

} // namespace

// ---- expand storage

bool AppDepExtensionsVCExpandStateStorage::expandStateFor(const std::optional<QString> &key, ExtGroupType groupType) const
{
    // Without a key there is nothing to look up, so the section counts as expanded. An unknown
    // group or title gives the same answer below, and only a saved collapse yields false.
    if (!key)
        return true;
    const auto found = m_storage.find(groupType);
    if (found == m_storage.end())
        return true;
    return found->second.value(*key, true);
}

void AppDepExtensionsVCExpandStateStorage::saveExpandState(bool expanded, const std::optional<QString> &key, ExtGroupType groupType)
{
    if (!key)
        return;
    // States are kept per group type first, so two groups with a section of the same title don't
    // share one state. Saving again overwrites the earlier value.
    m_storage[groupType].insert(*key, expanded);
}

// ---- the view

/// The group's notices, moved to the main queue.
class AppDepExtensionsVC::GroupRelay final : public extensions::GenericExtGroupListener
{
public:
    // The relay holds the pane weakly, since the pane owns the relay and a strong pointer back
    // would keep both alive forever.
    explicit GroupRelay(std::weak_ptr<AppDepExtensionsVC> pane) : m_pane(std::move(pane)) {}
    void onGroupDidChange(extensions::GenericExtGroup &group) override
    {
        // Only the address is carried to the main queue, and it is compared there but never
        // dereferenced. A notice from a group the pane has since replaced is therefore dropped,
        // even if that group no longer exists.
        const extensions::GenericExtGroup *changed = &group;
        platform::onMain([pane = m_pane, changed] {
            const auto live = pane.lock();
            // Passing the current group again leaves the listener registration alone and refreshes
            // the sort title, the select-all state and the rows.
            if (live && live->m_extGroup.get() == changed)
                live->updateWithGroup(live->m_extGroup);
        });
    }

private:
    std::weak_ptr<AppDepExtensionsVC> m_pane;
};

// The relay needs a weak pointer to the pane, which can't be had inside the constructor, so it is
// attached here. The view is asked for last because viewDidLoad reads the access check through
// updateWithGroup.
std::shared_ptr<AppDepExtensionsVC> AppDepExtensionsVC::make(std::weak_ptr<ExtensionsScreenHost> host, AccessCheck accessCheck)
{
    auto pane = std::make_shared<AppDepExtensionsVC>();
    pane->m_host = std::move(host);
    pane->m_accessCheck = std::move(accessCheck);
    pane->m_groupRelay = std::make_shared<GroupRelay>(pane);
    static_cast<void>(pane->view());
    return pane;
}

AppDepExtensionsVC::AppDepExtensionsVC(const QString &nibName)
    : MoveResponderSupportViewController(nibName), m_menuController(std::make_shared<AppDepExtensionsContextualMenuController>())
{
}

AppDepExtensionsVC::~AppDepExtensionsVC()
{
    // The outline may outlive the pane inside a window; it must not ask a pane that is gone.
    if (m_outlineView)
        m_outlineView->setDataSource(nullptr);
    // Taking the relay off the group keeps the group, which may outlive the pane, from calling a
    // listener that has no pane behind it.
    if (m_extGroup && m_groupRelay)
        m_extGroup->removeListener(m_groupRelay);
    // The menu is created without a Qt parent, so nothing else deletes it.
    delete m_contextMenu;
}

void AppDepExtensionsVC::loadView()
{
    auto *root = new ColoredView;
    root->setObjectName(QStringLiteral("AppDepExtensionsVC"));
    root->setBackgroundColor(color(static_cast<FigmaColor>(13)));
    m_root = root;
    m_header = instantiateFromNib<DefaultHeaderController>();
    m_header->view()->setParent(root);
    m_sortControlContainer = new QWidget(root);
    m_sortControlContainer->setObjectName(QStringLiteral("sortControlContainer"));
    m_selectAllCheckbox = makeRemainsCheckbox(m_sortControlContainer);
    m_selectAllButton = new Button(m_sortControlContainer);
    m_selectAllButton->setObjectName(QStringLiteral("selectAllButton"));
    m_sortButton = new SortByButton(m_sortControlContainer);
    m_sortButton->awakeFromNib();
    m_outlineView = new EventHandleOutlineView;
    m_outlineView->setObjectName(QStringLiteral("outlineView"));
    // With no indentation, items and dependencies start at the same left edge as section titles,
    // and the cells decide any inset themselves.
    m_outlineView->setIndentationPerLevel(0);
    m_scrollArea = screens::makeListScrollArea(root, m_outlineView);
    m_topGradientSeparatorView = new GradientSeparatorView(root);
    m_topGradientSeparatorView->setObjectName(QStringLiteral("topGradientSeparatorView"));
    m_topGradientSeparatorView->hide();
    m_noExtensionsView = new QWidget(root);
    m_noExtensionsView->setObjectName(QStringLiteral("noExtensionsView"));
    m_noExtensionsImgView = new QLabel(m_noExtensionsView);
    m_noExtensionLabel = new TQTextField(m_noExtensionsView);
    // Stays hidden until updateNoExtLabel has seen a sorted list, so the empty notice doesn't
    // appear before a group is known.
    m_noExtensionsView->hide();
    auto *panel = new ColoredView(root);
    panel->setBackgroundColor(color(static_cast<FigmaColor>(13)));
    m_fullDiskAccessPanel = panel;
    m_fullDiskAccessPanel->setObjectName(QStringLiteral("fullDiskAccessPanel"));
    m_fullDiskAccessDescription = new TQTextField(panel);
    m_grantDiskAccessBtn = new Button(panel);
    m_grantDiskAccessBtn->setObjectName(QStringLiteral("grantDiskAccessBtn"));
    m_fullDiskAccessPanel->hide();
    // Resizes of the root arrive through eventFilter, which is what keeps the manually placed
    // children in step with the window.
    root->installEventFilter(this);
    setView(root);
}

void AppDepExtensionsVC::viewDidLoad()
{
    m_outlineView->setDataSource(this);
    m_outlineView->setKeyEventHandler(this);
    m_outlineView->setKeyCodes(defaultHandledKeyCodes());
    // Selecting a row by mouse, key or code ends up here. Section and dependency rows are passed
    // over, and a row that has no item cell at the moment gives null and is skipped.
    connect(m_outlineView, &TableView::selectionDidChange, this, [this](int row) {
        const auto node = nodeAtRow(row);
        if (node && node->kind == ExtOutlineNode::Kind::item)
            if (auto *cell = qobject_cast<AppDepExtensionsCellView *>(m_outlineView->viewAtColumn(0, row, false)))
                cell->wasSelected();
    });
    m_contextMenu = new QMenu;
    m_outlineView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_outlineView, &QWidget::customContextMenuRequested, this, &AppDepExtensionsVC::showContextMenu);
    m_menuController->setValidationDelegate(this);

    m_rescanObserver = platform::NotificationCenter::defaultCenter().addObserver(
        AppNotification::PrepareForRescanNotificationName(), QVariant(), [this](const platform::Notification &) { prepareForRescan(); });
    // Access can be granted outside the application, so the panel is worked out again on this
    // notice instead of waiting for the next sort or group change.
    m_activeObserver = platform::NotificationCenter::defaultCenter().addObserver(
        extensions::ExtManagerUpdatableCover::becomeActiveNotification, QVariant(),
        [this](const platform::Notification &) { updateFullDiskAccessPanelHiddenState(); });

    // This must exist before updateWithGroup runs below, because that method dereferences it as
    // soon as there is a group and an outline.
    m_sortController = std::make_unique<AppDepExtensionsSortController>(m_sortButton, this);
    m_header->configureWithTitle(ExtensionsLocalizable::headerTitle(), ExtensionsLocalizable::headerDescription());
    m_grantDiskAccessBtn->setAttributedTitle(
        screens::styledText(ExtensionsLocalizable::fullDiskAccessCellButtonTitle(), 49, 78, TextAlignment::center));
    connect(m_grantDiskAccessBtn, &Button::activated, this, &AppDepExtensionsVC::onGrantDiskAccessPressed);
    m_fullDiskAccessDescription->setAttributedStringValue(screens::styledMarkup(
        ExtensionsLocalizable::fullDiskAccessCellContents(MarkupStyleBridge::prepareString(productName())), 273, 75,
        TextAlignment::left, LineBreakMode::byWordWrapping));
    // Button and checkbox share one handler, so pressing either has the same result and
    // checkAllItemsSelected brings both back into agreement.
    connect(m_selectAllButton, &Button::activated, this, &AppDepExtensionsVC::selectAllButtonPressed);
    connect(m_selectAllCheckbox, &Button::activated, this, &AppDepExtensionsVC::selectAllButtonPressed);
    // A group handed over before the view was loaded was only stored, and this call is what
    // finally puts it on screen.
    updateWithGroup(m_extGroup);
    layoutContent();
}

// The resize is observed, not consumed: the event still goes to the base class, whose answer is
// returned.
bool AppDepExtensionsVC::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_root && event->type() == QEvent::Resize)
        layoutContent();
    return MoveResponderSupportViewController::eventFilter(watched, event);
}

void AppDepExtensionsVC::layoutContent()
{
    if (!m_root)
        return;
    const int w = m_root->width();
    const int h = m_root->height();
    m_header->view()->setGeometry(0, 0, w, PaneHeaderHeight);
    m_sortControlContainer->setGeometry(0, PaneHeaderHeight, w, PaneControlsHeight);
    m_selectAllCheckbox->setGeometry(30, (PaneControlsHeight - 16) / 2, 16, 16);
    m_selectAllButton->setGeometry(52, (PaneControlsHeight - 24) / 2, 140, 24);
    m_sortButton->adjustSize();
    // The button sits 30 from the right edge but never left of 200, which keeps it clear of the
    // select-all button ending at 52 + 140 = 192. With a button 120 wide, a pane of 600 puts it at
    // 450, while a pane of 300 would give 150 and so uses 200.
    m_sortButton->move(std::max(200, w - 30 - m_sortButton->width()), (PaneControlsHeight - m_sortButton->height()) / 2);
    // isHidden reads the widget's own flag, whereas isVisible would also be false while the window
    // is not on screen and would lay the panel out with no height.
    const bool panel = !m_fullDiskAccessPanel->isHidden();
    const int panelHeight = panel ? DiskAccessPanelHeight : 0;
    const int top = PaneHeaderHeight + PaneControlsHeight;
    // For a height of 600 the list gets 600 - 140 = 460, or 396 with the panel shown. The clamp
    // stops a very low pane from asking for a negative height.
    m_scrollArea->setGeometry(0, top, w, std::max(0, h - top - panelHeight));
    // Along the top edge of the list, over its first row.
    m_topGradientSeparatorView->setGeometry(0, top, w, 1);
    m_topGradientSeparatorView->raise();
    // The empty notice starts right under the header, not under the controls, since
    // updateNoExtLabel hides the controls whenever the list is empty.
    m_noExtensionsView->setGeometry(0, PaneHeaderHeight, w, std::max(0, h - PaneHeaderHeight - panelHeight));
    const int cy = m_noExtensionsView->height() / 2;
    // The image is 80 square and ends 10 above the middle, and the label begins at the middle.
    m_noExtensionsImgView->setGeometry(w / 2 - 40, cy - 90, 80, 80);
    // The wrapping width has to be set before sizeHint is read on the next line, as the height of
    // the text depends on where it wraps.
    m_noExtensionLabel->setPreferredMaxLayoutWidth(std::max(100, w - 120));
    m_noExtensionLabel->setGeometry(60, cy, std::max(0, w - 120), std::max(20, m_noExtensionLabel->sizeHint().height()));
    m_fullDiskAccessPanel->setGeometry(0, h - panelHeight, w, panelHeight);
    m_fullDiskAccessDescription->setPreferredMaxLayoutWidth(std::max(100, w - 220));
    m_fullDiskAccessDescription->setGeometry(30, 12, std::max(0, w - 220), 40);
    m_grantDiskAccessBtn->setGeometry(w - 170, 16, 140, 30);
}

// ---- the group

void AppDepExtensionsVC::updateWithGroup(const ExtGroupPtr &group)
{
    // The old group is released before m_extGroup is overwritten. Passing the same group again
    // skips both this and the addListener call, so the relay is never registered twice.
    if (m_extGroup && m_extGroup != group && m_groupRelay)
        m_extGroup->removeListener(m_groupRelay);
    if (!m_accessCheck) // only the main window's pane tells the cover
        extensions::ExtManagerUpdatableCover::shared()->setExtensionsTabGroup(group);
    const bool changed = m_extGroup != group;
    m_extGroup = group;
    if (changed && m_extGroup && m_groupRelay)
        m_extGroup->addListener(m_groupRelay);
    // Before the view is loaded the group is only remembered and listened to. viewDidLoad calls
    // this method again once the widgets exist.
    if (!m_extGroup || !m_outlineView)
        return;
    m_sortController->setSortType(m_extGroup->sortType());
    updateSortButtonTitle();
    checkAllItemsSelected();
    applySorting();
}

QString AppDepExtensionsVC::noExtensionText() const
{
    if (!m_extGroup)
        return {};
    // Stays false unless the manager, its skip list and an identifier for this group type are all
    // available and at least one entry is skipped. The text can then differ between a group with
    // nothing in it and one whose items the user has skipped.
    bool skipped = false;
    if (const auto manager = extensions::ExtManager::sharedManager()) {
        const auto list = std::dynamic_pointer_cast<extensions::UserExtSkipList>(manager->userSkipList());
        const auto identifier = extensions::UserExtSkipList::convertGroupIdentifierFromGroupType(m_extGroup->type());
        skipped = list && identifier && list->itemCountForGroupIdentifier(*identifier).value_or(0) > 0;
    }
    return AppModelLocalizable::noItemsForType(m_extGroup->type(), skipped);
}

void AppDepExtensionsVC::updateSortButtonTitle()
{
    m_sortButton->setAttributedTitle(
        screens::styledText(m_sortController->getSortTitle(true), 273, 78, TextAlignment::right, LineBreakMode::byTruncatingTail));
    // The new title changes the button's width, and its right-aligned position is computed from
    // that width.
    layoutContent();
}

void AppDepExtensionsVC::appDepExtensionsSortControllerSortDidCHange(AppDepExtensionsSortController &controller)
{
    if (!m_extGroup)
        return;
    // The choice is stored in the group, not just in the controller, because both the sorting and
    // updateWithGroup read it back from there.
    m_extGroup->setSortType(controller.sortType());
    updateSortButtonTitle();
    applySorting();
}

bool AppDepExtensionsVC::appDepExtensionsSortControllerIsSortValid(AppDepExtensionsSortController &, ExtSortType sort)
{
    // Without a group no sort is valid, so the controller has nothing to offer.
    return m_extGroup && m_extGroup->isValidSort(sort);
}

ExtOutlineNodePtr AppDepExtensionsVC::itemNode(const ExtItemPtr &item)
{
    // Reuses the item's node when there is one, which lets applySorting find the selected item
    // again after a rebuild. The item must not be null, as it is dereferenced below.
    auto &node = m_itemNodes[item.get()];
    if (!node || node->item != item) {
        node = std::make_shared<ExtOutlineNode>();
        node->kind = ExtOutlineNode::Kind::item;
        node->item = item;
    }
    // Dependency nodes are made new on each rebuild, so unlike item nodes they don't keep their
    // identity. Clearing first stops a reused node from collecting its dependencies twice.
    node->children.clear();
    for (const auto &dependency : item->depItemsCopy()) {
        auto child = std::make_shared<ExtOutlineNode>();
        child->kind = ExtOutlineNode::Kind::dependency;
        child->dependency = dependency;
        node->children.push_back(std::move(child));
    }
    return node;
}

// Turns the flat sorted list into a tree, where a title opens a section and the items after it
// become its children. For example, "A", x, y, "B", z gives two roots with two children and one.
// Items that come before any title become roots themselves, which is how a list without titles
// ends up flat.
void AppDepExtensionsVC::rebuildNodes()
{
    m_rootNodes.clear();
    ExtOutlineNodePtr section;
    // Gathers the nodes in use during this pass and then replaces m_itemNodes, so nodes of items
    // that have left the list are let go.
    std::unordered_map<const extensions::GenericExtItem *, ExtOutlineNodePtr> keep;
    for (const auto &element : m_extGroupItems) {
        if (const auto *title = std::get_if<QString>(&element)) {
            // Section nodes are cached by title so that they stay the same outline item across
            // rebuilds. No kind is set on a new one, so section rows rely on the node's default
            // kind.
            auto &cached = m_sectionNodes[*title];
            if (!cached) {
                cached = std::make_shared<ExtOutlineNode>();
                cached->title = *title;
            }
            section = cached;
            // The cached node still carries the children of the last rebuild. Each title is
            // expected once per list, as a second occurrence would empty the section already
            // filled.
            section->children.clear();
            m_rootNodes.push_back(section);
            continue;
        }
        const auto &item = std::get<ExtItemPtr>(element);
        auto node = itemNode(item);
        keep.emplace(item.get(), node);
        if (section)
            section->children.push_back(node);
        else
            m_rootNodes.push_back(node);
    }
    m_itemNodes = std::move(keep);
}

void AppDepExtensionsVC::applySorting()
{
    // Expanding or collapsing sets m_applyingExpansion, and a call that arrives during that time
    // returns here instead of rebuilding the tree under the outline.
    if (!m_extGroup || !m_outlineView || m_applyingExpansion)
        return;
    // Selection and visibility are read before the nodes change, since row numbers mean something
    // else after the reload.
    const int selectedRow = m_outlineView->selectedRow();
    const auto selectedNode = nodeAtRow(selectedRow);
    const QRectF visible = m_outlineView->visibleRect();
    const bool wasVisible = selectedRow >= 0 && visible.intersects(m_outlineView->rectOfRow(selectedRow));

    m_extGroupItems = AppDepExtensionsSortedListCalculator(m_extGroup).calculateGroupCellsSortedArrayWithWereNewest(m_wereNewest);
    rebuildNodes();
    // The remembered state is set on every section without reloading, and a single reload then
    // shows them all. Item rows are not touched, as the storage keeps states for sections only.
    m_applyingExpansion = true;
    for (const auto &node : m_rootNodes)
        if (node->kind == ExtOutlineNode::Kind::section)
            m_outlineView->setItemExpandedWithoutReload(asOutlineItem(node), m_expandStorage.expandStateFor(node->title, m_extGroup->type()));
    m_outlineView->reloadOutline();
    m_applyingExpansion = false;
    updateNoExtLabel();
    checkAllItemsSelected();

    if (selectedNode) {
        // The row is looked up again by node, because the same item may now be elsewhere. A
        // negative row means it is no longer shown, and the selection is then not restored.
        const int row = m_outlineView->rowForItem(asOutlineItem(selectedNode));
        if (row >= 0) {
            m_outlineView->selectRow(row);
            // The list follows the row only if it was in view before, so a refresh doesn't pull
            // back a user who has scrolled away from the selection.
            if (wasVisible)
                scrollRowToVisibleIfNeed(*m_outlineView, row);
        }
    }
    updateFullDiskAccessPanelHiddenState();
    // Has to come after updateNoExtLabel, whose result it reads from the hidden flag of the empty
    // notice.
    updateDisplayingGradientSeparator();
}

void AppDepExtensionsVC::updateDisplayingGradientSeparator()
{
    if (!m_topGradientSeparatorView)
        return;
    // The name sorts have no section title at the top of the list to set it off.
    const int sort = m_extGroup ? m_extGroup->sortType() : 0;
    const bool listed = m_noExtensionsView && m_noExtensionsView->isHidden();
    m_topGradientSeparatorView->setVisible(listed && (sort == extensions::ExtSortNameAscending || sort == extensions::ExtSortNameDescending));
}

void AppDepExtensionsVC::updateNoExtLabel()
{
    // The controls and list on one side and the empty notice on the other are never shown
    // together: this flag switches them in opposite directions.
    const bool empty = m_extGroupItems.empty();
    m_sortControlContainer->setHidden(empty);
    m_scrollArea->setHidden(empty);
    m_noExtensionsView->setVisible(empty);
    if (empty)
        m_noExtensionsView->raise();
    QString icon;
    if (m_extGroup)
        if (const auto name = extensions::ExtGroupConstData::largeIconNameForType(m_extGroup->type()))
            icon = extensions::ExtGroupConstData::imagePath(*name);
    m_noExtensionsImgView->setPixmap(icon.isEmpty() ? QPixmap() : startupIconPixmap(icon, 80));
    m_noExtensionsImgView->setProperty("iconPath", icon);
    m_noExtensionLabel->setAttributedStringValue(
        screens::styledMarkup(noExtensionText(), 276, 75, TextAlignment::center, LineBreakMode::byWordWrapping));
    // The label's height depends on the text just set, and its place on the view, so the layout is
    // redone here.
    layoutContent();
}

void AppDepExtensionsVC::checkAllItemsSelected()
{
    const qint64 selected = m_extGroup ? m_extGroup->countOfSelectedItems() : 0;
    const qint64 selectable = m_extGroup ? m_extGroup->countOfCanBeSelectedItems() : 0;
    // At least one selected item is required, so that an empty group, where 0 equals 0, doesn't
    // count as fully selected. With 5 selectable items, 5 selected gives a ticked box and the
    // deselect title, 2 gives a mixed box and the select title, and 0 gives an empty box.
    const bool all = selected >= 1 && selected == selectable;
    const QString title = all ? ExtensionsLocalizable::deselectAll() : ExtensionsLocalizable::selectAll();
    // The plain title is kept as a property because selectAllButtonPressed reads it to decide what
    // a press does.
    m_selectAllButton->setProperty("titleText", title);
    m_selectAllButton->setAttributedTitle(screens::styledText(title, 273, 78, TextAlignment::left));
    m_selectAllCheckbox->setNewState(all ? ControlStateValue::on : (selected > 0 ? ControlStateValue::mixed : ControlStateValue::off));
    const bool enabled = selectable > 0;
    m_selectAllButton->setEnabled(enabled);
    m_selectAllCheckbox->setEnabled(enabled);
    // The effect is made on the first call and reused afterwards, and later calls only change its
    // opacity.
    auto *fade = qobject_cast<QGraphicsOpacityEffect *>(m_selectAllCheckbox->graphicsEffect());
    if (!fade) {
        fade = new QGraphicsOpacityEffect(m_selectAllCheckbox);
        m_selectAllCheckbox->setGraphicsEffect(fade);
    }
    fade->setOpacity(enabled ? 1.0 : 0.5);
}

void AppDepExtensionsVC::doSelectAll()
{
    if (m_extGroup)
        m_extGroup->selectAll();
    checkAllItemsSelected();
}

void AppDepExtensionsVC::selectAllButtonPressed()
{
    // The shown title decides, not the state of the checkbox, so a mixed state selects the rest.
    // With 2 of 5 items selected the title still offers to select all, and a press selects instead
    // of clearing.
    if (m_selectAllButton->property("titleText").toString() == ExtensionsLocalizable::selectAll()) {
        doSelectAll();
        return;
    }
    if (m_extGroup)
        m_extGroup->deselectAll();
    checkAllItemsSelected();
}

// ---- outline data

ExtOutlineNodePtr AppDepExtensionsVC::nodeAtRow(int row) const
{
    // A row of -1, which is how the outline reports no selection, gives a null node, so callers
    // can pass selectedRow unchecked.
    return m_outlineView && row >= 0 ? asNode(m_outlineView->itemAtRow(row)) : nullptr;
}

// Answers -1 for an item that has no node in the present list. Callers treat any negative row as
// not shown.
int AppDepExtensionsVC::rowOfItem(const ExtItemPtr &item) const
{
    const auto found = m_itemNodes.find(item.get());
    if (found == m_itemNodes.end() || !m_outlineView)
        return -1;
    return m_outlineView->rowForItem(asOutlineItem(found->second));
}

int AppDepExtensionsVC::numberOfChildrenOfItem(const OutlineView &, const OutlineItem &item) const
{
    // A null item stands for the invisible root, so its children are the top-level rows.
    if (!item)
        return int(m_rootNodes.size());
    return int(asNode(item)->children.size());
}

OutlineItem AppDepExtensionsVC::child(const OutlineView &, int index, const OutlineItem &item) const
{
    // The reference stays valid after the temporary pointer from asNode is gone, because the item
    // passed in still owns the node.
    const auto &children = item ? asNode(item)->children : m_rootNodes;
    return index >= 0 && size_t(index) < children.size() ? asOutlineItem(children[size_t(index)]) : nullptr;
}

bool AppDepExtensionsVC::isItemExpandable(const OutlineView &, const OutlineItem &item) const
{
    const auto node = asNode(item);
    // Dependencies are leaves, and a section or item without children gets nothing to expand.
    return node && node->kind != ExtOutlineNode::Kind::dependency && !node->children.empty();
}

QWidget *AppDepExtensionsVC::viewForItem(OutlineView &outline, int, const OutlineItem &item)
{
    // Cells are reused from other rows, so each branch sets the content and callbacks again and
    // creates a cell only when none is available.
    const auto node = asNode(item);
    if (!node)
        return nullptr;
    switch (node->kind) {
    case ExtOutlineNode::Kind::section: {
        auto *cell = qobject_cast<GroupLabelWithIconCell *>(outline.makeViewWithIdentifier(GroupLabelWithIconCell::Identifier));
        if (!cell)
            cell = new GroupLabelWithIconCell(nullptr, makeRemainsDisclosureButton(nullptr));
        // A browser's section shows the browser's icon.
        QString icon;
        // The section node knows only its title, so the browser is found by comparing that title
        // with each browser's group name. A section that matches none gets an empty image.
        for (const unsigned type : extensions::BrowserPluginExtItem::allBrowserTypes())
            if (const auto info = extensions::BrowsersInfo::shared()->infoForType(type); info && info->groupName() == node->title)
                icon = info->icon();
        cell->configureWithIcon(icon.isEmpty() ? QImage() : startupIconPixmap(icon, 16).toImage(), node->title, this,
                                outline.isItemExpanded(item));
        return cell;
    }
    case ExtOutlineNode::Kind::item: {
        auto *cell = qobject_cast<AppDepExtensionsCellView *>(outline.makeViewWithIdentifier(AppDepExtensionsCellView::Identifier));
        if (!cell)
            cell = new AppDepExtensionsCellView;
        cell->configureWithGroupSort(m_extGroup ? m_extGroup->sortType() : 0);
        // The callback lives as long as the cell, which may be kept for reuse, and a strong
        // pointer would hold a node that has already left the list.
        const std::weak_ptr<ExtOutlineNode> weak = node;
        cell->onExpandPressed = [this, weak](AppDepExtensionsCellView &) {
            if (const auto live = weak.lock())
                expandOrCollapse(live);
        };
        // The item is taken from the cell at the moment of the press, so the callback acts on what
        // the cell shows then.
        cell->onCheckboxPressed = [this](AppDepExtensionsCellView &pressed, bool selected) {
            if (const auto target = pressed.extItem())
                target->applySelectionState(selected);
            checkAllItemsSelected();
        };
        cell->setExtensionItem(node->item, outline.isItemExpanded(item));
        return cell;
    }
    case ExtOutlineNode::Kind::dependency: {
        auto *cell = qobject_cast<ExtItemDependencyCellView *>(outline.makeViewWithIdentifier(ExtItemDependencyCellView::Identifier));
        if (!cell)
            cell = new ExtItemDependencyCellView;
        cell->configure(node->dependency);
        cell->onRevealPressed = [](ExtItemDependencyCellView &pressed) {
            if (pressed.item() && ExtensionItemActions::shared().revealUrl)
                ExtensionItemActions::shared().revealUrl(QUrl::fromLocalFile(pressed.item()->path()));
        };
        return cell;
    }
    }
    return nullptr;
}

double AppDepExtensionsVC::heightOfRowByItem(const OutlineView &, const OutlineItem &item) const
{
    const auto node = asNode(item);
    if (!node)
        return 26.0;
    switch (node->kind) {
    case ExtOutlineNode::Kind::section:
        return 38.0;
    case ExtOutlineNode::Kind::item:
        return 50.0;
    case ExtOutlineNode::Kind::dependency:
        return 26.0;
    }
    return 26.0;
}

bool AppDepExtensionsVC::isGroupItem(const OutlineView &, const OutlineItem &item) const
{
    const auto node = asNode(item);
    return node && node->kind == ExtOutlineNode::Kind::section;
}

TableRowView *AppDepExtensionsVC::rowViewForItem(OutlineView &outline, const OutlineItem &item)
{
    const auto node = asNode(item);
    if (!node || node->kind == ExtOutlineNode::Kind::section)
        return new ExtensionsSectionRowView;
    auto *row = new AppDepExtensionsRowView(node->kind == ExtOutlineNode::Kind::dependency);
    // Separators depend on the neighbouring row, so the row's own index is needed to look at the
    // next node. On the last row there is no next node, and the flags that need one stay false.
    const int index = outline.rowForItem(item);
    const auto next = nodeAtRow(index + 1);
    if (node->kind == ExtOutlineNode::Kind::item) {
        // An expanded item leaves the line to its last dependency. If item a is open with d1 and
        // d2 and item b follows, neither a nor d1 draws a separator, but d2 does.
        row->shouldDisplaySeparator = node->children.empty() || !outline.isItemExpanded(item);
        row->isLastInSection = next && next->kind == ExtOutlineNode::Kind::section;
    } else {
        row->shouldDisplaySeparator = next && next->kind != ExtOutlineNode::Kind::dependency;
    }
    return row;
}

bool AppDepExtensionsVC::shouldSelectItem(const OutlineView &, const OutlineItem &item) const
{
    const auto node = asNode(item);
    // Dependencies can be selected as well as items, which is why the path, quick-look and menu
    // methods handle both kinds.
    return node && node->kind != ExtOutlineNode::Kind::section;
}

void AppDepExtensionsVC::expandButtonPressed(QObject *sender)
{
    auto *button = qobject_cast<QWidget *>(sender);
    if (!button || !m_outlineView)
        return;
    // The button doesn't know its row, so the rows are searched for the cell that contains it.
    // Rows without a cell at the moment are skipped, and the search ends at the first match.
    for (int row = 0; row < m_outlineView->numberOfRows(); ++row) {
        QWidget *cell = m_outlineView->viewAtColumn(0, row, false);
        if (cell && cell->isAncestorOf(button)) {
            if (const auto node = nodeAtRow(row))
                expandOrCollapse(node);
            return;
        }
    }
}

void AppDepExtensionsVC::expandOrCollapse(const ExtOutlineNodePtr &node)
{
    const OutlineItem item = asOutlineItem(node);
    const bool expand = !m_outlineView->isItemExpanded(item);
    // Only sections are remembered, under the group's type, so that applySorting can restore them.
    // Whether an item is open is known to the outline alone.
    if (node->kind == ExtOutlineNode::Kind::section && m_extGroup)
        m_expandStorage.saveExpandState(expand, node->title, m_extGroup->type());
    // Rows below the toggled node move, so the selection is carried over by node. Collapsing a
    // section with 3 closed items above a selected row 6 puts the selection on row 3. If the
    // selected node itself is folded away, nothing is selected again.
    const int selected = m_outlineView->selectedRow();
    const auto selectedNode = nodeAtRow(selected);
    m_applyingExpansion = true;
    if (expand)
        m_outlineView->expandItem(item);
    else
        m_outlineView->collapseItem(item);
    m_applyingExpansion = false;
    if (selectedNode) {
        const int row = m_outlineView->rowForItem(asOutlineItem(selectedNode));
        if (row >= 0)
            m_outlineView->selectRow(row);
    }
}

// ---- selection and commands

void AppDepExtensionsVC::scrollToMakeVisibleAndSelectItem(const ExtItemPtr &item)
{
    // Brings the row to the top of the list, whereas selectItem scrolls only as far as needed.
    // Both do nothing for an item that isn't shown.
    const int row = rowOfItem(item);
    if (row < 0)
        return;
    m_outlineView->selectRow(row);
    scrollToMakeRowVisibleAtTop(*m_outlineView, row);
}

void AppDepExtensionsVC::selectItem(const ExtItemPtr &item)
{
    const int row = rowOfItem(item);
    if (row < 0)
        return;
    scrollRowToVisibleIfNeed(*m_outlineView, row);
    m_outlineView->selectRow(row);
}

void AppDepExtensionsVC::changeSelectionOfItemAtRow(int row)
{
    const auto node = nodeAtRow(row);
    if (!node || node->kind != ExtOutlineNode::Kind::item)
        return;
    // Selection here means the item's checkbox state, not the highlighted row. The cell and the
    // select-all control are updated by hand afterwards, and a row without a cell at the moment
    // simply has no checkbox to update.
    node->item->applySelectionState(!node->item->isSelected());
    if (auto *cell = qobject_cast<AppDepExtensionsCellView *>(m_outlineView->viewAtColumn(0, row, false)))
        cell->updateCheckbox();
    checkAllItemsSelected();
}

std::optional<QString> AppDepExtensionsVC::pathForSelectedItem() const
{
    // A missing outline is treated as row -1, so it ends in no path, just like no selection or a
    // selected section.
    const auto node = nodeAtRow(m_outlineView ? m_outlineView->selectedRow() : -1);
    if (!node)
        return std::nullopt;
    if (node->kind == ExtOutlineNode::Kind::item)
        return extensions::ExtensionItemPathFinder::pathForExtensionItem(*node->item, false);
    if (node->kind == ExtOutlineNode::Kind::dependency)
        return extensions::ExtensionItemPathFinder::pathForDependencyItem(*node->dependency);
    return std::nullopt;
}

bool AppDepExtensionsVC::hasSelectedExtensions() const
{
    // The menu commands are enabled only if the pane's list has the focus in the key window and
    // the selected row leads to a path.
    return screens::isKeyWindowFocus(m_root, m_outlineView) && pathForSelectedItem().has_value();
}

bool AppDepExtensionsVC::canPerformAppMenuAction(qint64 action, QAction *)
{
    if (action == AppMenuGeneralFileMenuDelegate::revealInFinder || action == AppMenuGeneralFileMenuDelegate::getInfo)
        return hasSelectedExtensions();
    return false;
}

void AppDepExtensionsVC::performAppMenuAction(qint64 action)
{
    if (action == AppMenuGeneralFileMenuDelegate::revealInFinder)
        revealSelectedItem();
    else if (action == AppMenuGeneralFileMenuDelegate::getInfo)
        showInfoOfSelectedItem();
}

void AppDepExtensionsVC::revealSelectedItem()
{
    // The actions are replaceable callables that may be unset, so each is tested before it is
    // called.
    if (const auto path = pathForSelectedItem(); path && ExtensionItemActions::shared().revealUrl)
        ExtensionItemActions::shared().revealUrl(QUrl::fromLocalFile(*path));
}

void AppDepExtensionsVC::showInfoOfSelectedItem()
{
    if (const auto path = pathForSelectedItem(); path && ExtensionItemActions::shared().showInfo)
        ExtensionItemActions::shared().showInfo(*path);
}

void AppDepExtensionsVC::quickLook()
{
    const auto node = nodeAtRow(m_outlineView->selectedRow());
    if (!node)
        return;
    std::optional<QString> path;
    // Passes true where pathForSelectedItem passes false, so the item previewed may have a
    // different path from the one revealed. That is why the shared method isn't used here.
    if (node->kind == ExtOutlineNode::Kind::item)
        path = extensions::ExtensionItemPathFinder::pathForExtensionItem(*node->item, true);
    else if (node->kind == ExtOutlineNode::Kind::dependency)
        path = extensions::ExtensionItemPathFinder::pathForDependencyItem(*node->dependency);
    if (path && ExtensionItemActions::shared().quickLook)
        ExtensionItemActions::shared().quickLook({*path});
}

void AppDepExtensionsVC::makeFirstResponder()
{
    // An empty list is hidden and can't take the focus, so it goes on to the pane at the right if
    // there is one.
    if (m_extGroupItems.empty()) {
        if (const auto right = rightNextResponder())
            right->makeFirstResponder();
        return;
    }
    m_outlineView->setFocus(Qt::OtherFocusReason);
    // An existing selection is kept. Otherwise row 1 is chosen if it can be selected, as in a
    // sectioned list where row 0 is a title and row 1 its first item. If row 1 is itself a section
    // title, row 0 is taken.
    if (m_outlineView->selectedRow() < 0) {
        const int rows = m_outlineView->numberOfRows();
        if (rows > 1)
            m_outlineView->selectRow(shouldSelectItem(*m_outlineView, m_outlineView->itemAtRow(1)) ? 1 : 0);
        else if (rows == 1)
            m_outlineView->selectRow(0);
    }
}

// Returning true marks the key as handled. Space previews the selected row and Enter toggles its
// checkbox, while other keys go to the base class.
bool AppDepExtensionsVC::eventHandleViewTranslateEvent(const QKeyEvent &event)
{
    const int code = KeyCode::of(event);
    if (code == KeyCode::space) {
        quickLook();
        return true;
    }
    if (KeyCode::isEnterEvent(event)) {
        changeSelectionOfItemAtRow(m_outlineView->selectedRow());
        return true;
    }
    return MoveResponderSupportViewController::eventHandleViewTranslateEvent(event);
}

// ---- context menu

void AppDepExtensionsVC::menuNeedsUpdate(int row)
{
    // Clearing first matters for sections and blank space: the method returns with an empty menu,
    // which showContextMenu takes as a sign to show nothing.
    m_contextMenu->clear();
    const auto node = nodeAtRow(row);
    if (!node || node->kind == ExtOutlineNode::Kind::section)
        return;
    // The row under the pointer becomes the selected one, so commands that work on the selection
    // act on the row the menu was opened for.
    if (row != m_outlineView->selectedRow())
        m_outlineView->selectRow(row);
    if (node->kind == ExtOutlineNode::Kind::dependency) {
        m_menuController->updateMenu(m_contextMenu, node->dependency);
        return;
    }
    // The menu entries hold their blocks for as long as they exist, and the pane owns the menu, so
    // a strong pointer here would keep the pane alive through its own menu.
    const std::weak_ptr<AppDepExtensionsVC> weak = shared_from_this();
    const auto item = node->item;
    // Stays empty unless the item is managed in the system settings, so the menu controller can
    // tell whether that entry has anything to do.
    AppDepExtensionsContextualMenuController::Block manage;
    if (item->shouldManageInSystemPreferences())
        manage = [weak, item] {
            if (const auto pane = weak.lock())
                item->manageInSystemPreferencesUsingWindowForDialogue(screens::alertHostFor(pane->m_root), [] {});
        };
    // No switching from here: the startup-programs screen switches, and no entry does nothing.
    m_menuController->updateMenu(
        m_contextMenu, item, nullptr,
        [weak, row] {
            if (const auto pane = weak.lock())
                pane->changeSelectionOfItemAtRow(row);
        },
        nullptr, manage);
}

void AppDepExtensionsVC::showContextMenu(const QPoint &position)
{
    const int row = m_outlineView->rowAtPoint(position);
    menuNeedsUpdate(row);
    if (m_contextMenu->actions().isEmpty())
        return;
    // By now menuNeedsUpdate has selected the clicked row, so taking the focus doesn't move the
    // selection to a default row.
    if (!m_outlineView->hasFocus())
        makeFirstResponder();
    // popup returns at once while the menu stays open, so the menu has to be a member and not a
    // local object.
    m_contextMenu->popup(m_outlineView->mapToGlobal(position));
}

// ---- full disk access

void AppDepExtensionsVC::updateFullDiskAccessPanelHiddenState()
{
    // An access check given to make takes the place of the system query, here and in
    // grantAccessWindowClosed.
    const bool granted = m_accessCheck ? m_accessCheck() : FullDiskAccessManager::fullAccessGranted();
    const bool hidden = !(m_extGroup && m_extGroup->needsFullDiskAccess() && !granted);
    // The list's height depends on the panel, so the layout is redone, but only when the panel
    // really appears or disappears.
    if (m_fullDiskAccessPanel->isHidden() != hidden) {
        m_fullDiskAccessPanel->setHidden(hidden);
        layoutContent();
    }
}

void AppDepExtensionsVC::onGrantDiskAccessPressed()
{
    if (!m_root || !m_root->window())
        return;
    // Kept in a member because the sheet outlives this call, and a local presenter would go away
    // as soon as the method returned.
    m_diskAccessPresenter = std::make_shared<DiskAccessInstructionPopupPresenterImpl>();
    const std::weak_ptr<AppDepExtensionsVC> weak = shared_from_this();
    m_diskAccessPresenter->showAsSheetIn(m_root->window(), [weak] {
        const auto pane = weak.lock();
        if (!pane)
            return;
        pane->grantAccessWindowClosed();
        // The presenter is released through the main queue, not directly, since it may own the
        // very block that is running here.
        platform::onMain([weak] {
            if (const auto live = weak.lock())
                live->m_diskAccessPresenter.reset();
        });
    });
}

void AppDepExtensionsVC::grantAccessWindowClosed()
{
    const bool granted = m_accessCheck ? m_accessCheck() : FullDiskAccessManager::fullAccessGranted();
    // The panel is brought up to date whatever the outcome, and only granted access goes on to a
    // new scan.
    updateFullDiskAccessPanelHiddenState();
    if (!granted)
        return;
    extensions::GenericExtGroupPtr browsers;
    // The pane's own group is scanned only if it is the browser group and an access check was
    // supplied. Otherwise the manager's browser group is used, even if the pane is showing another
    // group, and without a manager or groups nothing is scanned.
    if (m_extGroup && m_extGroup->type() == extensions::ExtGroupBrowserPlugins && m_accessCheck)
        browsers = m_extGroup; // tests hand their own group
    else if (const auto manager = extensions::ExtManager::sharedManager(); manager && manager->groups())
        browsers = manager->groups()->findGroupWithType(extensions::ExtGroupBrowserPlugins, true);
    if (!browsers)
        return;
    const auto finisher = std::make_shared<extensions::SafariExtensionsScanFinisher>(browsers);
    const std::weak_ptr<AppDepExtensionsVC> weak = shared_from_this();
    // The completion captures the finisher itself, which keeps it alive until the scan has
    // reported back.
    finisher->scanWithCompletion([weak, finisher](const std::vector<extensions::GenericExtItemPtr> &found) {
        platform::onMain([weak, found] {
            const auto pane = weak.lock();
            // The pane may have closed or moved to another group during the scan, and the results
            // then leave the list and its selection alone.
            if (!pane || !pane->m_extGroup || pane->m_extGroup->type() != extensions::ExtGroupBrowserPlugins)
                return;
            // Sorting comes first because selectItem looks the item up among the rebuilt nodes,
            // and a newly found item has none until then.
            pane->applySorting();
            if (!found.empty())
                pane->selectItem(found.front());
        });
    });
}

QWidget *AppDepExtensionsVC::view()
{
    return ViewController::view();
}

EventHandleOutlineView *AppDepExtensionsVC::outlineView() const
{
    return m_outlineView;
}

CheckboxWithAccentBackground *AppDepExtensionsVC::selectAllCheckbox() const
{
    return m_selectAllCheckbox;
}

Button *AppDepExtensionsVC::selectAllButton() const
{
    return m_selectAllButton;
}

QWidget *AppDepExtensionsVC::noExtensionsView() const
{
    return m_noExtensionsView;
}

QWidget *AppDepExtensionsVC::sortControlContainer() const
{
    return m_sortControlContainer;
}

QWidget *AppDepExtensionsVC::topGradientSeparatorView() const
{
    return m_topGradientSeparatorView;
}

QWidget *AppDepExtensionsVC::fullDiskAccessPanel() const
{
    return m_fullDiskAccessPanel;
}

// The pane keeps ownership of the menu and deletes it in its destructor, so callers must neither
// delete it nor hold on to it longer than the pane.
QMenu *AppDepExtensionsVC::contextMenu() const
{
    return m_contextMenu;
}

// The controller is created in the constructor, so it is there even before the view is loaded, and
// the reference is good for as long as the pane lives.
AppDepExtensionsContextualMenuController &AppDepExtensionsVC::contextualMenuController()
{
    return *m_menuController;
}

} // namespace purgo
