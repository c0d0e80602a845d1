/*
 * Feeds the outline with rows and cells from the tree a presenter built, and keeps the two in
 * step. The tree enters through `showDataOfPresenter`, and the outline then reads it back through
 * the data source methods, where a null item stands for the root. Expansion runs both ways: a
 * reload copies it from the tree into the outline, and a later expand or collapse is copied back
 * into the tree. Selection changes go on to the delegate, except during a reload. The outline view
 * here also records the pressed row and starts text drags, and the section header cell asks for
 * its toggling through a delegate call.
 */
#include "screens/main-window-list/AppsListDataDisplayController.h"

#include "screens/main-window-list/ApplicationCellView.h"
#include "screens/details/RemainsOutlineCells.h"
#include "screens/selection-info/SelectionCounters.h"
#include "screens/main-window-list/AppsListContentPresenter.h"
#include "toolkit/ui-kit/controls/DisclosureButton.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/FigmaTextStyle.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/ui-kit/views/LayoutHelpers.h"
#include "engine/apps/protocols/DependenciesContainerProtocol.h"
#include "engine/leftovers-engine/AppDependenciesList.h"
#include "engine/leftovers-engine/AppDependencyGroup.h"
#include "toolkit/common-controls/TextField.h"
#include "engine/removal-review/RemoveRequests.h"

#include <QtCore/QMimeData>
#include <QtGui/QDrag>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <typeinfo>

namespace purgo {

namespace {

/// Whether a row is a section; its class is final, so its type alone tells (no cast through
/// the entries' classes, which each row's height would pay).
bool isSection(const AppsListItem *node)
{
    // The null test has to come first, since `typeid` on a dereferenced null pointer throws
    // `std::bad_typeid`.
    return node && typeid(*node) == typeid(AppsListSection);
}

} // namespace

void AppsListView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    View::drawRect(painter, dirtyRect);
    // Fills the whole view, not just the dirty part, and covers whatever the base class drew
    // before it.
    painter.fillRect(QRectF(rect()), appropriateAppearance_cgColor(color(FigmaColor::bg_3)));
}

AppsListOutlineView::AppsListOutlineView(QWidget *parent) : EventHandleOutlineView(parent)
{
    setIndentationPerLevel(0.0);
}

void AppsListOutlineView::mousePressEvent(QMouseEvent *event)
{
    m_pressPosition = event->position().toPoint();
    // Row and position are stored before the base class handles the press, because selection
    // handlers run inside that call and may ask for the clicked row. The flag is up only for the
    // length of the call; that is how a selection made by the user is told from one made by code.
    m_clickedRow = rowAtPoint(event->position());
    m_isKeyOrMouseDown = true;
    EventHandleOutlineView::mousePressEvent(event);
    m_isKeyOrMouseDown = false;
    // Runs after the base class has finished, so the handler sees the selection as the press left
    // it.
    if (event->button() == Qt::LeftButton && m_clickedRow == -1 && m_emptyAreaEventHandler)
        m_emptyAreaEventHandler->didClickOnEmptyArea();
}

void AppsListOutlineView::mouseMoveEvent(QMouseEvent *event)
{
    EventHandleOutlineView::mouseMoveEvent(event);
    // A drag needs the left button held, a press that began on a row, and enough movement. With a
    // start distance of 10, moving 6 across and 4 down is enough, as the two are added.
    if (!(event->buttons() & Qt::LeftButton) || m_clickedRow < 0 || !dragStringForRow
        || (event->position().toPoint() - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    const std::optional<QString> text = dragStringForRow(m_clickedRow);
    if (!text)
        return;
    // `setMimeData` gives the data to the drag, and Qt deletes the drag itself when it is done
    // with it, so neither is deleted here. `exec` does not return until the drag ends.
    auto *drag = new QDrag(this);
    auto *data = new QMimeData;
    data->setText(*text);
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
}

void AppsListOutlineView::keyPressEvent(QKeyEvent *event)
{
    // As with a press, the flag marks selection changes made by arrow keys as the user's own.
    m_isKeyOrMouseDown = true;
    EventHandleOutlineView::keyPressEvent(event);
    m_isKeyOrMouseDown = false;
}

/// The section a header cell listens to.
class ApplicationGroupCellView::Listener final : public AppsListItemViewListener
{
public:
    explicit Listener(ApplicationGroupCellView *cell) : cell(cell) {}
    void applistItemParametersChanged() override
    {
        // The section can hold the listener longer than the cell lives; the `QPointer` is null by
        // then.
        if (!cell)
            return;
        // Only a difference is applied, so the cell is left alone when some other parameter of the
        // section changed.
        if (const AppsListSectionPtr section = cell->currentSection(); section && section->isExpanded() != cell->isExpanded())
            cell->setIsExpanded(section->isExpanded());
    }
    QPointer<ApplicationGroupCellView> cell;
};

ApplicationGroupCellView::ApplicationGroupCellView(QWidget *parent)
    : TableCellView(parent), m_listener(std::make_shared<Listener>(this))
{
    setObjectName(Identifier);
    m_triangle = makeRemainsDisclosureButton(this);
    m_title = new TQTextField(this);
    connect(m_triangle, &CustomDisclosureButton::action, this, &ApplicationGroupCellView::triangleButtonPressed);
    resize(360, 35);
}

ApplicationGroupCellView::~ApplicationGroupCellView()
{
    // The cell holds its section weakly, so the section may be gone already; if not, the listener
    // is taken off it.
    if (const AppsListSectionPtr old = m_section.lock())
        old->removeViewListener(m_listener);
}

void ApplicationGroupCellView::configureWithSection(const AppsListSectionPtr &section)
{
    if (!section)
        return;
    setIsExpanded(section->isExpanded());
    // A reused cell leaves the section it showed before, so that it does not go on hearing from a
    // section no longer on it.
    if (const AppsListSectionPtr old = m_section.lock(); old && old != section)
        old->removeViewListener(m_listener);
    m_section = section;
    section->addViewListener(m_listener);
    m_title->setAttributedStringValue(
        MarkupStyleBridge::attributedString(FigmaColor::text_3, TextAlignment::left, LineBreakMode::byTruncatingTail, std::nullopt,
                                            std::nullopt, FigmaTextStyle::footnote_3)
            ->convertString(MarkupStyleBridge::prepareString(section->name())));
    // The title's height depends on the text just set, so the parts are placed again even though
    // the cell's size has not changed.
    layoutParts();
}

void ApplicationGroupCellView::setIsExpanded(bool expanded)
{
    m_isExpanded = expanded;
    m_triangle->setIsExpanded(expanded);
}

void ApplicationGroupCellView::triangleButtonPressed()
{
    // The wish is worked out before the delegate is called, because that call toggles the outline
    // and may come back through the section's listener to change `m_isExpanded`. Negating the
    // field afterwards could then give the old state again.
    const bool requested = !m_isExpanded;
    if (m_delegate)
        m_delegate->applicationGroupCellViewChangeIsExpandedState(*this, requested);
    m_isExpanded = requested;
}

void ApplicationGroupCellView::mousePressEvent(QMouseEvent *event)
{
    // An accepted press is not passed on to the parent widgets, so Qt does not hand it to the
    // outline as a click on a row.
    event->accept(); // only the triangle acts
}

void ApplicationGroupCellView::resizeEvent(QResizeEvent *event)
{
    TableCellView::resizeEvent(event);
    layoutParts();
}

void ApplicationGroupCellView::layoutParts()
{
    // At 360 by 35 the middle is 17, so the triangle starts at y 9, and a title 16 high does too
    // and is 282 wide. Below a width of 78 the title gets 0 instead of a negative width.
    const int midY = height() / 2;
    m_triangle->setGeometry(28, midY - 8, 16, 16);
    // As tall as its line, descenders included ("Today" under a search keeps its "y").
    const int titleHeight = std::max(16, m_title->sizeHint().height());
    m_title->setGeometry(50, midY - titleHeight / 2, std::max(0, width() - 50 - 28), titleHeight);
}

AppsListDataDisplayController::AppsListDataDisplayController(AppsListDataDisplayControllerDelegate *delegate, AppsListOutlineView *outlineView)
    : m_delegate(delegate), m_outlineView(outlineView), m_rootItem(std::make_shared<RootAppsListItem>())
{
    // The outline refers back to this object from here on; the destructor undoes it.
    outlineView->setDataSource(this);
    connect(outlineView, &TableView::selectionDidChange, this, [this](int row) {
        if (m_reloading)
            return; // rows read again: the list controller selects its item afterwards
        // Both delegate calls come from one signal, sent when the outline has already changed its
        // selection. The rows' neighbour marks are brought up to date between them, so the second
        // call finds them right.
        if (m_delegate)
            m_delegate->onOutlineViewSelectionIsChanging();
        updateRowNeighbours();
        // Selections made by code, such as through `selectItem`, are not reported here.
        if (m_outlineView && m_outlineView->isKeyOrMouseDown())
            SelectionManager::shared().onSelectionChanged();
        if (m_delegate)
            m_delegate->onOutlineViewSelectionDidChange();
        Q_UNUSED(row);
    });
    outlineView->dragStringForRow = [this](int row) -> std::optional<QString> {
        const OutlineItem item = m_outlineView ? m_outlineView->itemAtRow(row) : nullptr;
        return item ? dragStringForItems({listItem(item)}) : std::nullopt;
    };
    connect(outlineView, &OutlineView::itemDidExpand, this, &AppsListDataDisplayController::syncExpansionIntoModel);
    connect(outlineView, &OutlineView::itemDidCollapse, this, &AppsListDataDisplayController::syncExpansionIntoModel);
}

AppsListDataDisplayController::~AppsListDataDisplayController()
{
    // If the outline has been given another data source meanwhile, that one stays.
    if (m_outlineView && m_outlineView->dataSource() == this)
        m_outlineView->setDataSource(nullptr);
}

void AppsListDataDisplayController::showDataOfPresenter(const AppsListContentPresenter &presenter)
{
    // The tree is shared with the presenter, not copied, so expansion changes made here land in
    // the same items.
    m_rootItem = presenter.buildRootItem();
    // Set before the reload, so the rows are read with the right starting level at once.
    if (m_outlineView)
        m_outlineView->setStartIndentationLevel(presenter.hasSections() ? 1 : 0);
    reloadData();
}

void AppsListDataDisplayController::reloadData()
{
    if (!m_outlineView)
        return;
    // The model's expansion states come back at once, then the rows are read once.
    iterateAppsListItemsWithBlock([this](const AppsListItemPtr &item, bool *) {
        // Collapsed items are written too, which clears an expansion the outline may remember from
        // before. Items without children have no state to restore.
        if (item->displayCountOfChildren() > 0)
            m_outlineView->setItemExpandedWithoutReload(outlineItem(item), item->isExpanded());
    });
    m_reloading = true;
    // Read once for all the cells a reload configures: it reads a setting.
    m_checkboxesVisibleForReload = checkboxesVisible();
    m_outlineView->reloadOutline();
    // The stored answer holds for this reload only; a cell made later, for instance while
    // scrolling, reads the setting again.
    m_checkboxesVisibleForReload.reset();
    m_reloading = false;
    // The selection handler normally does this, but it returned early while `m_reloading` was set.
    updateRowNeighbours();
}

void AppsListDataDisplayController::syncExpansionIntoModel()
{
    if (!m_outlineView)
        return;
    iterateAppsListItemsWithBlock([this](const AppsListItemPtr &item, bool *) {
        // An item without a row at present keeps the state the model has. When a section is
        // collapsed, an expanded group inside it loses its row but stays marked as expanded, so it
        // can come back that way.
        if (item->displayCountOfChildren() > 0 && m_outlineView->rowForItem(outlineItem(item)) >= 0) {
            const bool expanded = m_outlineView->isItemExpanded(outlineItem(item));
            // Writing only real changes spares the item's listeners needless calls.
            if (expanded != item->isExpanded())
                item->setIsExpanded(expanded);
        }
    });
    updateRowNeighbours();
}

void AppsListDataDisplayController::updateRowNeighbours()
{
    if (!m_outlineView)
        return;
    const int selected = m_outlineView->selectedRow();
    // With row 4 selected, row 3 gets true and the others false. If row 0 or nothing is selected,
    // no row gets true. Rows without an `ApplicationRowView` are passed over.
    for (int row = 0; row < m_outlineView->numberOfRows(); ++row)
        if (auto *view = qobject_cast<ApplicationRowView *>(m_outlineView->rowViewAtRow(row, false)))
            view->setNextRowSelected(selected >= 0 && row + 1 == selected);
}

int AppsListDataDisplayController::rowForItem(const AppsListItemPtr &item) const
{
    // -1 covers a null item and a missing outline as well as an item that has no row, and the
    // select methods below then do nothing.
    return item && m_outlineView ? m_outlineView->rowForItem(outlineItem(item)) : -1;
}

void AppsListDataDisplayController::selectItem(const AppsListItemPtr &item)
{
    const int row = rowForItem(item);
    if (row >= 0)
        m_outlineView->selectRow(row);
}

void AppsListDataDisplayController::selectAndShowItem(const AppsListItemPtr &item)
{
    const int row = rowForItem(item);
    if (row < 0)
        return;
    // A row of 0 or more also proves that the outline exists, so it is used here without another
    // test. Selecting comes before scrolling, so the row is already marked when it comes into
    // view.
    m_outlineView->selectRow(row);
    scrollRowToVisibleIfNeed(*m_outlineView, row);
}

void AppsListDataDisplayController::selectAndShowAtTopItem(const AppsListItemPtr &item)
{
    const int row = rowForItem(item);
    if (row < 0)
        return;
    m_outlineView->selectRow(row);
    scrollToTopRow(*m_outlineView, row);
}

bool AppsListDataDisplayController::selectAndShowItemWithDependencyPath(const QString &path)
{
    if (path.isEmpty())
        return false;
    AppsContainerPtr found;
    iterateAllAppsContainersWithBlock([&](const AppsContainerPtr &container) {
        // This walk cannot be stopped, so later entries are just skipped and the first match wins.
        // Parents come before members, which means a group is tried before the applications in it.
        if (found)
            return;
        const auto dependencies = container->getDependencies();
        // Either the dependencies or their binaries group may be missing, and such an entry simply
        // does not match.
        const auto binaries = dependencies ? dependencies->getGroupWithName(AppDependencyGroup::GetBinariesGroupName()) : nullptr;
        if (binaries && binaries->getItemWithPath(path))
            found = container;
    });
    if (!found)
        return false;
    selectAndShowItem(found);
    // True says that the entry is in the tree; if it has no row, nothing has been selected.
    return true;
}

bool AppsListDataDisplayController::checkboxesVisible() const
{
    // Leftovers show checkboxes whatever the remove mode says.
    return AppsRemoveModeManager::shared()->isCheckboxVisibleInAppList() || (m_delegate && m_delegate->isLeftoversOnScreen());
}

void AppsListDataDisplayController::updateCheckboxesVisabilityStateAnimated(bool)
{
    if (!m_outlineView)
        return;
    const bool visible = checkboxesVisible();
    // Cells that do not exist yet need no update, since `viewForItem` gives each one the current
    // state.
    for (int row = 0; row < m_outlineView->numberOfRows(); ++row)
        if (auto *cell = qobject_cast<ApplicationCellView *>(m_outlineView->viewAtColumn(0, row, false)))
            cell->setIsCheckboxVisible(visible, true);
}

bool AppsListDataDisplayController::isAllSelected() const
{
    bool all = true;
    iterateAppsListItemsWithBlock([&](const AppsListItemPtr &item, bool *stop) {
        const auto container = std::dynamic_pointer_cast<AppsContainer>(item);
        const auto dependencies = container ? container->dependenciesContainer() : nullptr;
        // The inner assignment stops the walk and its negation makes `all` false in one step.
        // Sections and entries without a container are ignored, so an empty list counts as all
        // selected, and in `isAllDeselected` as all deselected too.
        if (dependencies && !dependencies->areAllSelected())
            all = !(*stop = true);
    });
    return all;
}

bool AppsListDataDisplayController::isAllDeselected() const
{
    bool none = true;
    iterateAppsListItemsWithBlock([&](const AppsListItemPtr &item, bool *stop) {
        const auto container = std::dynamic_pointer_cast<AppsContainer>(item);
        const auto dependencies = container ? container->dependenciesContainer() : nullptr;
        // Any state but 0 counts as ticked, so a partly ticked entry is enough to make the answer
        // false.
        if (dependencies && dependencies->getRemoveState() != 0)
            none = !(*stop = true);
    });
    return none;
}

bool AppsListDataDisplayController::isApplicationsListEmpty() const
{
    // Counts the top level only, so a list whose sections are all collapsed is not empty.
    return !m_rootItem || m_rootItem->displayCountOfChildren() == 0;
}

bool AppsListDataDisplayController::applicationsListContainsItem(const AppsListItemPtr &item) const
{
    if (!item)
        return false;
    bool found = false;
    iterateAppsListItemsWithBlock([&](const AppsListItemPtr &node, bool *stop) {
        // Compares pointers, not identifiers: another object standing for the same application is
        // not found.
        if (node == item)
            found = *stop = true;
    });
    return found;
}

void AppsListDataDisplayController::iterateAppsListItemsWithBlock(const std::function<void(const AppsListItemPtr &, bool *stop)> &block) const
{
    // The walk starts below the root, so the block is not called for the root itself, and it
    // enters collapsed items as well.
    iterateChildrenOfAppsListItem(m_rootItem, block);
}

// Offers no stop flag, so the block sees each entry in the tree; sections are left out because
// they are not containers.
void AppsListDataDisplayController::iterateAllAppsContainersWithBlock(const std::function<void(const AppsContainerPtr &)> &block) const
{
    iterateAppsListItemsWithBlock([&](const AppsListItemPtr &item, bool *) {
        if (const auto container = std::dynamic_pointer_cast<AppsContainer>(item))
            block(container);
    });
}

int AppsListDataDisplayController::clickedRowIndex() const
{
    return m_outlineView ? m_outlineView->clickedRow() : -1;
}

int AppsListDataDisplayController::selectedRowIndex() const
{
    return m_outlineView ? m_outlineView->selectedRow() : -1;
}

AppsContainerPtr AppsListDataDisplayController::appItemAtRowIndex(int row) const
{
    if (!m_outlineView)
        return nullptr;
    const OutlineItem item = m_outlineView->itemAtRow(row);
    // A section row gives null here, just like a row that does not exist.
    return item ? std::dynamic_pointer_cast<AppsContainer>(listItem(item)) : nullptr;
}

std::optional<QString> AppsListDataDisplayController::dragStringForItems(const QList<AppsListItemPtr> &items) const
{
    if (items.isEmpty() || selectedRowIndex() >= 0)
        return std::nullopt;
    const auto container = std::dynamic_pointer_cast<AppsContainer>(items.first());
    // Only the first item counts, and a section has no text to drag.
    if (!container)
        return std::nullopt;
    return container->dndParametersString();
}

int AppsListDataDisplayController::numberOfChildrenOfItem(const OutlineView &, const OutlineItem &item) const
{
    const AppsListItemPtr node = item ? listItem(item) : m_rootItem;
    return node ? int(node->displayCountOfChildren()) : 0;
}

OutlineItem AppsListDataDisplayController::child(const OutlineView &, int index, const OutlineItem &item) const
{
    const AppsListItemPtr node = item ? listItem(item) : m_rootItem;
    return node ? outlineItem(node->displayChildAtIndex(index)) : nullptr;
}

bool AppsListDataDisplayController::isItemExpandable(const OutlineView &, const OutlineItem &item) const
{
    // The root, passed as null, is not expandable; a section or group is, as long as it has
    // something to show.
    return item && listItem(item)->displayCountOfChildren() > 0;
}

QWidget *AppsListDataDisplayController::viewForItem(OutlineView &outline, int, const OutlineItem &item)
{
    const AppsListItemPtr node = listItem(item);
    if (const auto container = std::dynamic_pointer_cast<AppsContainer>(node)) {
        // Group members are built differently from the start, so they have their own identifier
        // and a waiting cell of one kind is not taken for the other.
        const bool member = container->isGroupContainerItem();
        const QString identifier = member ? ApplicationCellView::GroupItemIdentifier : ApplicationCellView::Identifier;
        // The cell that showed this entry last, when it waits: its texts stay as they are, and
        // laying out a cell's texts anew is most of what a cell costs at a reload.
        auto *cell = qobject_cast<ApplicationCellView *>(outline.makeViewWithIdentifier(identifier, [&container](const QWidget &view) {
            // Matches on the very same entry object.
            const auto *shown = qobject_cast<const ApplicationCellView *>(&view);
            return shown && shown->appItem() == container;
        }));
        if (!cell)
            cell = new ApplicationCellView(member);
        // Inside a reload the stored answer is used, otherwise the setting is read. It is set
        // without animation, since the cell is only now being filled.
        cell->setIsCheckboxVisible(m_checkboxesVisibleForReload ? *m_checkboxesVisibleForReload : checkboxesVisible(), false);
        // Host and delegate are set on reused cells too, and before the entry is displayed, so
        // nothing from earlier use remains when the cell fills itself.
        cell->setHost(m_delegate ? m_delegate->cellHost() : nullptr);
        cell->setDelegate(m_delegate ? m_delegate->cellDelegate() : nullptr);
        cell->displayAppsContainer(container, m_delegate && m_delegate->isLeftoversOnScreen());
        return cell;
    }
    if (const auto section = std::dynamic_pointer_cast<AppsListSection>(node)) {
        auto *cell = qobject_cast<ApplicationGroupCellView *>(outline.makeViewWithIdentifier(ApplicationGroupCellView::Identifier));
        if (!cell)
            cell = new ApplicationGroupCellView();
        // This makes the triangle's press come back to
        // `applicationGroupCellViewChangeIsExpandedState` below.
        cell->setDelegate(this);
        cell->configureWithSection(section);
        return cell;
    }
    return nullptr;
}

double AppsListDataDisplayController::heightOfRowByItem(const OutlineView &, const OutlineItem &item) const
{
    // Asked for every row at each reload: no shared pointers are copied.
    const auto *node = static_cast<const AppsListItem *>(item.get());
    if (isSection(node))
        return sectionRowHeight;
    const auto *container = dynamic_cast<const AppsContainer *>(node);
    // The last member of a group is taller by the correction; the other members have the plain
    // member height. A null node fails both tests and gets the ordinary height.
    if (container && container->isGroupContainerItem())
        return groupItemRowHeight + (container->isLastInGroupContainer() ? ApplicationCellView::lastCellInGroupVerticalCorection : 0.0);
    return rowHeight;
}

bool AppsListDataDisplayController::isGroupItem(const OutlineView &, const OutlineItem &item) const
{
    // The cast is unchecked and relies on the outline holding only items that `child` made from
    // list items.
    return isSection(static_cast<const AppsListItem *>(item.get()));
}

bool AppsListDataDisplayController::shouldSelectItem(const OutlineView &outline, const OutlineItem &item) const
{
    // Sections are headings, and leaving them out here keeps the selection on entries.
    return !isGroupItem(outline, item);
}

TableRowView *AppsListDataDisplayController::rowViewForItem(OutlineView &outline, const OutlineItem &item)
{
    if (isGroupItem(outline, item)) {
        auto *row = new ApplicationGroupRowView();
        row->setObjectName(ApplicationGroupRowView::Identifier);
        return row;
    }
    auto *row = new ApplicationRowView();
    row->setObjectName(ApplicationRowView::Identifier);
    return row;
}

bool AppsListDataDisplayController::canReuseRowView(const OutlineView &outline, const TableRowView &view, const OutlineItem &item) const
{
    // Has to agree with `rowViewForItem`: a row view of the other kind must not be reused, or a
    // section would be drawn as an entry or the other way round.
    if (isGroupItem(outline, item))
        return qobject_cast<const ApplicationGroupRowView *>(&view) != nullptr;
    return qobject_cast<const ApplicationRowView *>(&view) != nullptr;
}

void AppsListDataDisplayController::applicationGroupCellViewChangeIsExpandedState(ApplicationGroupCellView &cell, bool)
{
    // The outline's own state decides, not the one the cell asks for.
    toggleExpansionOfItem(cell.currentSection());
}

void AppsListDataDisplayController::toggleExpansionOfItem(const AppsListItemPtr &item)
{
    if (!item || !m_outlineView)
        return;
    const OutlineItem node = outlineItem(item);
    // Either call makes the outline signal the change, and `syncExpansionIntoModel` then writes it
    // into the item, so the model is not touched here.
    if (m_outlineView->isItemExpanded(node))
        m_outlineView->collapseItem(node);
    else
        m_outlineView->expandItem(node);
}

} // namespace purgo
