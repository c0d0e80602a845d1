/*
 * Supplies the review list's outline with rows, children, heights and cells, and reacts to its
 * clicks. `displayGroups` rebuilds the flat list of top-level nodes from the delegate's
 * information and carries the open states over by key; the outline then pulls what it shows
 * through the data source methods. Child nodes are made when first asked for and kept until the
 * next rebuild, because the outline knows its items by identity. A press on an error button is
 * traced from the widget back to its row, and from there to a message or a hint shown through
 * `m_hints`. Callbacks that may outlive the controller hold a weak pointer to `m_alive` and do
 * nothing once it has expired.
 */
#include "screens/details/RemainsOutlineCells.h"

#include "screens/details-review/ReviewRowCells.h"
#include "screens/details-review/ReviewRows.h"
#include "screens/removal-ui/UnremovedFileHintWC.h"
#include "screens/details-review/SelectedFilesDataDisplayController.h"

#include "screens/details/ReviewPanelCells.h"
#include "screens/details/ReviewPanelViews.h"
#include "screens/details/SelectedFilesContextMenuController.h"
#include "screens/details/SelectedFilesSectionCellView.h"
#include "screens/details/TreeItemCellViewDisplayItem.h"
#include "screens/main-window-controls/AppGroupHelpWC.h"
#include "engine/texts/SelectedFilesLocalizable.h"
#include "engine/texts/TextTable.h"
#include "toolkit/ui-kit/controls/TitleButtons.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/FigmaTextStyle.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/ui-kit/views/DrawnViews.h"
#include "screens/extensions/UnremovedInfo.h"
#include "engine/files/SimpleFileTree.h"
#include "toolkit/cocoa/SheetHost.h"
#include "toolkit/cocoa/Sheets.h"
#include "toolkit/common-controls/TextField.h"
#include "platform/Dispatch.h"
#include "engine/updates-core/UpdateAppDisplayItem.h"
#include "screens/updates/NotUpdatedApplicationInfoBuilder.h"
#include "screens/updates/SelectedFilesApplicationUpdateCell.h"
#include "platform/WatchedPointer.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtWidgets/QMenu>

#include <algorithm>

namespace purgo {

namespace {

/// A row view with the look of the review's group frames.
class ReviewListRowView final : public TableRowView
{
public:
    explicit ReviewListRowView(const SelectedFilesRowViewType &type) : m_type(type) {}
    void drawRect(QPainter &painter, const QRectF &) override { RemoveListRowView::drawRow(painter, QRectF(rect()), m_type); }
    // Left empty so that a selected row looks like any other and the group frame is not painted
    // over.
    void drawSelectionInRect(QPainter &, const QRectF &) override {}

private:
    SelectedFilesRowViewType m_type;
};

/// A cell to reuse under `identifier`, or a new one from `make` (counted).
template<typename Cell, typename Make>
Cell *reuseOrMake(OutlineView &outline, const QString &identifier, int &made, Make make)
{
    // A waiting cell of another class fails the cast and a new one is made, so an identifier
    // should stay tied to one cell class.
    if (auto *cell = dynamic_cast<Cell *>(outline.makeViewWithIdentifier(identifier)))
        return cell;
    ++made;
    Cell *cell = make();
    cell->setObjectName(identifier);
    return cell;
}

QString errorText(const platform::Error &error)
{
    // An error without a message still has to show something, so its general text form is used.
    return error.message().isEmpty() ? error.toString() : error.message();
}

} // namespace

// One table for the whole process, made on first use. While its functions are empty, the list uses
// its own update cell and its own information builder.
ReviewUpdateRowCells &ReviewUpdateRowCells::shared()
{
    static ReviewUpdateRowCells cells;
    return cells;
}

// Stands between the update cells and the controller. Cells are given this shared object in place
// of the controller, whose destructor clears `list`; a press that arrives later then does nothing.
class SelectedFilesDataDisplayController::UpdateCellLink final : public SelectedFilesApplicationUpdateCellListener
{
public:
    explicit UpdateCellLink(SelectedFilesDataDisplayController *list) : list(list) {}
    void applicationUpdateCellViewOnErrorButtonPressed(SelectedFilesApplicationUpdateCell *cell) override
    {
        if (list)
            list->applicationUpdateCellViewOnErrorButtonPressed(cell);
    }
    SelectedFilesDataDisplayController *list;
};

namespace {

/// The outline around the row whose menu is open, over the list while the menu shows.
class ContextMenuHighlight final : public QWidget
{
public:
    // Row rectangle and level are read once, here, so the outline is drawn where the row was when
    // the menu opened.
    ContextMenuHighlight(OutlineView *outline, int row)
        : QWidget(outline), m_row(outline->rectOfRow(row)), m_level(outline->levelForRow(row))
    {
        setObjectName(QStringLiteral("contextMenuHighlight"));
        // The widget covers the whole list, so without this it would take the mouse events meant
        // for the rows.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(outline->rect());
        // A child widget added to a window that is already visible stays hidden until it is shown,
        // and it must be raised to lie above the row views.
        show();
        raise();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        drawContextMenuHighlight(painter, m_row, m_level);
    }

private:
    QRectF m_row;
    int m_level;
};

/// Opens the list's file menu for a right click on a row, the row outlined while it is open.
class ContextMenuFilter final : public QObject
{
public:
    ContextMenuFilter(OutlineView *outline, SelectedFilesContextMenuController *menus) : m_outline(outline), m_menus(menus) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // False passes the event on, so everything but the list's own context menu request is
        // handled as usual.
        if (watched != m_outline || event->type() != QEvent::ContextMenu)
            return false;
        auto *menuEvent = static_cast<QContextMenuEvent *>(event);
        const int row = m_outline->rowAtPoint(menuEvent->pos());
        // A click below the last row is consumed without a menu.
        if (row < 0)
            return true;
        std::unique_ptr<QMenu> menu(m_menus->menuForClickedRow(row));
        if (menu) {
            // `exec` returns when the menu closes, so the highlight, a local of this block, is on
            // screen exactly while the menu is open.
            const ContextMenuHighlight highlight(m_outline, row);
            menu->exec(menuEvent->globalPos());
        }
        return true;
    }

private:
    platform::WatchedPointer<OutlineView> m_outline;
    SelectedFilesContextMenuController *m_menus;
};

} // namespace

SelectedFilesDataDisplayController::SelectedFilesDataDisplayController(CustomOutlineView *outlineView,
                                                                       SelectedFilesDataDisplayControllerDelegate *delegate)
    : m_outlineView(outlineView), m_delegate(delegate)
{
    if (outlineView) {
        outlineView->setDataSource(this);
        // The outline reports opening and closing here, and `writeExpansion` stores it in the
        // models, from which the next rebuild restores it.
        outlineView->writeExpansion = [this, alive = std::weak_ptr<bool>(m_alive)](const OutlineItem &item, bool expanded,
                                                                                  bool children) {
            if (alive.lock())
                writeExpansion(item, expanded, children);
        };
    }
    m_contextMenuController = std::make_unique<SelectedFilesContextMenuController>(
        outlineView, [](const OutlineItem &item) -> const SelectedFilesContexMenuItemDelegate * {
            SelectedFilesListItem *node = nodeOf(item);
            // Titles, group ends, spacers, update rows and other items stand for no file and give
            // null.
            return node && node->standsForFile() ? node : nullptr;
        });
    // Made even without an outline, since the destructor uses it unchecked.
    m_updateCellLink = std::make_shared<UpdateCellLink>(this);
    if (outlineView) {
        m_contextMenuFilter = std::make_unique<ContextMenuFilter>(outlineView, m_contextMenuController.get());
        outlineView->installEventFilter(m_contextMenuFilter.get());
    }
    m_hints.showMessage = [](const QPoint &position, const QString &message) {
        AppGroupHelpWC::sharedController().showControllerAtPosition(position, message);
    };
    m_hints.showHint = [this, alive = std::weak_ptr<bool>(m_alive)](QWidget *anchor, const OperationErrorInfoPtr &info) {
        if (!alive.lock() || !info)
            return;
        if (UnremovedFileHintWC *old = m_hintWC) {
            // The old hint hides asynchronously and may be destroyed before it has finished, for
            // instance together with its parent; the guarded pointer turns null then.
            // `deleteLater` is used because the completion may be running inside the hint's own
            // code.
            QPointer<UnremovedFileHintWC> closing(old);
            old->hideWithCompletion([closing] {
                if (closing)
                    closing->deleteLater();
            });
        }
        m_hintWC = new UnremovedFileHintWC(m_outlineView.data());
        m_hintWC->showControllerFromView(anchor, PrefferedHintDirectionAbove, info);
    };
}

SelectedFilesDataDisplayController::~SelectedFilesDataDisplayController()
{
    // Cut first, as cells may still hold the link after the controller is gone.
    m_updateCellLink->list = nullptr;
    if (m_outlineView) {
        m_outlineView->removeEventFilter(m_contextMenuFilter.get());
        // Another controller may have taken over the outline by now, and its data source must
        // stay.
        if (m_outlineView->dataSource() == this)
            m_outlineView->setDataSource(nullptr);
        m_outlineView->writeExpansion = nullptr;
    }
}

SelectedFilesListItem *SelectedFilesDataDisplayController::nodeOf(const OutlineItem &item)
{
    // Unchecked: it relies on the outline holding nothing but nodes handed out by `child`. The
    // null root item gives a null node, which callers have to expect.
    return static_cast<SelectedFilesListItem *>(item.get());
}

SelectedFilesListItemPtr SelectedFilesDataDisplayController::childNode(const void *address,
                                                                       const std::function<SelectedFilesListItemPtr()> &make) const
{
    // Returns the same node each time the outline asks for the same object; a fresh one would look
    // like a different item and lose its open state. The address works as a key because the stored
    // node owns the object behind it, so that address cannot be given to another object while the
    // entry exists.
    auto it = m_childNodes.find(address);
    if (it == m_childNodes.end())
        it = m_childNodes.insert(address, make());
    return it.value();
}

// --- rows ----------------------------------------------------------------------------------------

void SelectedFilesDataDisplayController::addRowDataAndRestoreExpandedState(const SelectedFilesListItemPtr &row)
{
    if (!row)
        return;
    // The other kinds have no row model and are appended as they are.
    if (row->kind() == SelectedFilesListItem::Kind::row) {
        const SelectedFilesVCRowDataPtr &data = row->rowData();
        if (const std::optional<QString> key = data->expandStateCacheKey()) {
            // A row shown for the first time opens where it holds a file that may be another
            // product's too, so that the file's row, which says whose, is seen before the removal.
            const auto cached = m_expandedStatesCache ? m_expandedStatesCache->constFind(*key) : QHash<QString, bool>::const_iterator();
            // The cache exists only during `displayGroups`; at other times the row is treated as
            // new. A stored false also counts: a row the user closed stays closed, even if it
            // holds a file of uncertain ownership.
            if (m_expandedStatesCache && cached != m_expandedStatesCache->cend())
                data->setIsExpanded(cached.value());
            else
                data->setIsExpanded(holdsFileOfUncertainOwnership(*data));
        }
    }
    m_datasOfRows.append(row);
}

bool SelectedFilesDataDisplayController::holdsFileOfUncertainOwnership(const SelectedFilesVCRowData &row)
{
    // Looks at the direct sub items and stops at the first related file with a note. An empty
    // pointer or an item of another class fails the cast and is passed over.
    for (const ReviewDisplayItemPtr &sub : row.subItems()) {
        if (const auto *related = dynamic_cast<const RemoveDisplayAppDependencyItem *>(sub.get());
            related && !relatedFileOwnershipNote(*related).isEmpty())
            return true;
    }
    return false;
}

void SelectedFilesDataDisplayController::addFileGroupWithName(const std::optional<QString> &name, const QList<ReviewDisplayItemPtr> &items)
{
    // Without a name the items are left out too. An empty name is still a name and gets its title
    // row.
    if (!name || items.isEmpty())
        return;
    m_datasOfRows.append(SelectedFilesListItem::groupTitle(*name));
    // Two items that both have a row give six entries: title, row, spacer, row, spacer, group end.
    addFileGroupItems(items);
    m_datasOfRows.append(SelectedFilesListItem::groupEnd());
}

void SelectedFilesDataDisplayController::addFileGroupItems(const QList<ReviewDisplayItemPtr> &items)
{
    for (const ReviewDisplayItemPtr &item : items) {
        if (SelectedFilesListItemPtr row = makeReviewRow(item))
            addRowDataAndRestoreExpandedState(row);
        // Added even when no row could be made, so an item of an unknown class leaves just its
        // gap.
        m_datasOfRows.append(SelectedFilesListItem::spacer(spacerHeight));
    }
}

void SelectedFilesDataDisplayController::displayGroups(SelectedFilesGroups &groups)
{
    // The states are collected from the old rows before these are cleared. Where two rows share a
    // key, the later one decides for both.
    m_expandedStatesCache = QHash<QString, bool>();
    for (const SelectedFilesListItemPtr &row : std::as_const(m_datasOfRows)) {
        if (row->kind() != SelectedFilesListItem::Kind::row)
            continue;
        if (const std::optional<QString> key = row->rowData()->expandStateCacheKey())
            m_expandedStatesCache->insert(*key, row->rowData()->isExpanded());
    }
    m_datasOfRows.clear();
    // The nodes belong to the old rows' objects and would otherwise keep those alive and be found
    // again by address.
    m_childNodes.clear();

    groups.addItemsFrom(m_delegate ? m_delegate->removerDisplayInfo() : nullptr);
    // The rows come back in through this controller's own methods, which look up the cache, so it
    // has to remain set until this call is done.
    groups.addTo(*this);

    if (m_outlineView) {
        // The open rows open again, all marked before one reload, which reads the rows once. The
        // open related files of every row open as their nodes are made (`child`), so that only
        // the rows the outline shows are visited.
        for (const SelectedFilesListItemPtr &row : std::as_const(m_datasOfRows)) {
            if (row->kind() == SelectedFilesListItem::Kind::row && row->rowData()->isExpanded())
                m_outlineView->setItemExpandedWithoutReload(row, true);
        }
        m_outlineView->reloadOutline();
    }
    // Dropped so that rows added outside a rebuild do not pick up states that are out of date.
    m_expandedStatesCache.reset();
}

void SelectedFilesDataDisplayController::expandFirstItemIfOnlyOneVisible()
{
    const qsizetype count = m_datasOfRows.size();
    // A lone item is one entry, or two with its spacer. A titled group with one item has four
    // entries (title, row, spacer, group end) and is not opened by this.
    const bool one = count == 1 || (count == 2 && m_datasOfRows.at(1)->kind() == SelectedFilesListItem::Kind::spacer);
    if (one && m_outlineView)
        m_outlineView->setItemExpanded(m_datasOfRows.first(), true, false);
}

void SelectedFilesDataDisplayController::writeExpansion(const OutlineItem &item, bool expanded, bool children)
{
    SelectedFilesListItem *node = nodeOf(item);
    if (!node)
        return;
    // For a row the state goes to the row model, for a related file to its display item; the other
    // kinds have none.
    if (RemoveDispalayExpandableItem *expandable = node->expandable())
        expandable->setIsExpanded(expanded);
    if (!children || node->kind() != SelectedFilesListItem::Kind::row)
        return;
    // Writes to the display items and not to nodes, because the children's nodes may not have been
    // made yet. `child` reads the state when it makes them.
    for (const ReviewDisplayItemPtr &sub : node->rowData()->subItems()) {
        if (auto *expandable = dynamic_cast<RemoveDispalayExpandableItem *>(sub.get()))
            expandable->setIsExpanded(expanded);
    }
}

// --- data source ---------------------------------------------------------------------------------

int SelectedFilesDataDisplayController::numberOfChildrenOfItem(const OutlineView &, const OutlineItem &item) const
{
    // The null item is the invisible root, whose children are the top-level rows.
    if (!item)
        return int(m_datasOfRows.size());
    const SelectedFilesListItem *node = nodeOf(item);
    switch (node->kind()) {
    case SelectedFilesListItem::Kind::row: {
        const SelectedFilesVCRowDataPtr &data = node->rowData();
        // A tree takes the place of the sub items. `child` makes the same choice, and the two must
        // agree or the indexes would point into the wrong list.
        if (data->simpleFileTree)
            return int(data->simpleFileTree->countOfItems());
        return int(data->subItems().size());
    }
    case SelectedFilesListItem::Kind::relatedFile: {
        const auto &tree = node->relatedItem()->cachedSimpleFileTree();
        return tree && tree->countOfItems() > 0 ? int(tree->countOfItems()) : 0;
    }
    default:
        return 0;
    }
}

OutlineItem SelectedFilesDataDisplayController::child(const OutlineView &, int index, const OutlineItem &item) const
{
    // Wraps a tree's entry in its node, for rows and related files alike; a missing tree or entry
    // gives no item.
    const auto entryNode = [this](const std::shared_ptr<const SimpleFileTree> &tree, int index) -> OutlineItem {
        const SimpleFileTreeItemPtr entry = tree ? tree->itemAtIndex(index) : nullptr;
        if (!entry)
            return nullptr;
        return childNode(entry.get(), [&] { return SelectedFilesListItem::fileTreeEntry(entry); });
    };
    if (!item)
        return index >= 0 && index < m_datasOfRows.size() ? m_datasOfRows.at(index) : nullptr;
    const SelectedFilesListItem *node = nodeOf(item);
    switch (node->kind()) {
    case SelectedFilesListItem::Kind::row: {
        const SelectedFilesVCRowDataPtr &data = node->rowData();
        if (data->simpleFileTree)
            return entryNode(data->simpleFileTree, index);
        // Kept in a local because `sub` below refers into the list, which `subItems` returns by
        // value.
        const QList<ReviewDisplayItemPtr> subItems = data->subItems();
        if (index < 0 || index >= subItems.size() || !subItems.at(index))
            return nullptr;
        const ReviewDisplayItemPtr &sub = subItems.at(index);
        // The function captures by reference, which holds because `childNode` calls it before
        // returning and does not store it.
        return childNode(sub.get(), [&] {
            const auto related = std::dynamic_pointer_cast<RemoveDisplayAppDependencyItem>(sub);
            // An item of another class still gets a node, so that the children match the count
            // given by `numberOfChildrenOfItem`.
            if (!related)
                return SelectedFilesListItem::otherItem(sub);
            SelectedFilesListItemPtr made = SelectedFilesListItem::relatedFile(related);
            // Made once per rebuild: its open state is taken back from the display item here.
            if (related->isExpanded() && m_outlineView)
                m_outlineView->setItemExpandedWithoutReload(made, true);
            return made;
        });
    }
    case SelectedFilesListItem::Kind::relatedFile:
        return entryNode(node->relatedItem()->cachedSimpleFileTree(), index);
    default:
        return nullptr;
    }
}

bool SelectedFilesDataDisplayController::isItemExpandable(const OutlineView &, const OutlineItem &item) const
{
    const SelectedFilesListItem *node = nodeOf(item);
    // The root gives no node and counts as not expandable.
    if (!node)
        return false;
    if (node->kind() == SelectedFilesListItem::Kind::row) {
        const SelectedFilesVCRowDataPtr &data = node->rowData();
        return !data->subItems().isEmpty() || (data->simpleFileTree && data->simpleFileTree->countOfItems() > 0);
    }
    if (node->kind() == SelectedFilesListItem::Kind::relatedFile) {
        const auto &tree = node->relatedItem()->cachedSimpleFileTree();
        return tree && tree->countOfItems() > 0;
    }
    return false;
}

QWidget *SelectedFilesDataDisplayController::viewForItem(OutlineView &outline, int column, const OutlineItem &item)
{
    SelectedFilesListItem *node = nodeOf(item);
    // The list has a single column; other columns get no view.
    if (!node || column != 0)
        return nullptr;
    using Kind = SelectedFilesListItem::Kind;
    switch (node->kind()) {
    case Kind::relatedFile: {
        auto *cell = reuseOrMake<SelectedFilesItemCellView>(outline, SelectedFilesItemCellView::Identifier, m_madeCells,
                                                            [] { return new SelectedFilesItemCellView; });
        // Set on every pass, as is the content: a reused cell still carries what its previous row
        // gave it.
        cell->setListener(this);
        cell->configureWith(*node->relatedItem());
        return cell;
    }
    case Kind::fileTreeEntry: {
        auto *cell = reuseOrMake<SelectedFilesItemSubTreeElement>(outline, SelectedFilesItemSubTreeElement::Identifier, m_madeCells,
                                                                  [] { return new SelectedFilesItemSubTreeElement; });
        cell->removeLisConfigureWithDisplayItem(TreeItemCellViewDisplayItemImp::withSimpleFileTreeItem(*node->treeEntry()));
        return cell;
    }
    case Kind::row: {
        const SelectedFilesVCRowDataPtr &data = node->rowData();
        // Rows of applications and plain rows reuse cells separately, since the identifier also
        // decides how a new cell is built.
        const QString identifier = data->isAppWithItems ? SelectedFilesCellView::AppWithItemsIdentifier : SelectedFilesCellView::MainIdentifier;
        auto *cell = reuseOrMake<SelectedFilesCellView>(outline, identifier, m_madeCells,
                                                        [&identifier] { return new SelectedFilesCellView(identifier); });
        cell->setListener(this, this);
        cell->configureWith(*data, m_hideErrorsWhileUpdate);
        // Without a delegate no removal is taken to be running.
        cell->setIsRemovingProcessing(m_delegate && m_delegate->isRemovingProcessing());
        return cell;
    }
    case Kind::updateRow: {
        const ReviewUpdateRowCells &other = ReviewUpdateRowCells::shared();
        // Both functions are needed to replace the built-in cell; with one missing, the row falls
        // back to the cell below.
        if (other.makeCell && other.configure) {
            auto *cell = reuseOrMake<TableCellView>(outline, ReviewUpdateRowCells::Identifier, m_madeCells,
                                                    [&other] { return other.makeCell(nullptr); });
            other.configure(cell, node->updateItem(), [this, alive = std::weak_ptr<bool>(m_alive)](QWidget *resultButton) {
                if (alive.lock())
                    showErrorWindowForStatusButton(resultButton);
            });
            return cell;
        }
        auto *cell = reuseOrMake<SelectedFilesApplicationUpdateCell>(outline, SelectedFilesApplicationUpdateCell::Identifier, m_madeCells,
                                                                     [] { return SelectedFilesApplicationUpdateCell::make(); });
        // The cell gets the link and not the controller, so it can outlast the controller.
        cell->setListener(m_updateCellLink);
        cell->configureWithItem(node->updateItem());
        return cell;
    }
    case Kind::groupTitle: {
        auto *cell = reuseOrMake<SelectedFilesSectionCellView>(outline, SelectedFilesSectionCellView::CellIdentifier, m_madeCells,
                                                               [] { return new SelectedFilesSectionCellView; });
        cell->configureWithTitle(node->title());
        return cell;
    }
    // Group ends and spacers have no content of their own: the row view draws their part of the
    // frame.
    default:
        return nullptr;
    }
}

double SelectedFilesDataDisplayController::heightOfRowByItem(const OutlineView &outline, const OutlineItem &item) const
{
    const SelectedFilesListItem *node = nodeOf(item);
    if (!node)
        return unknownRowHeight;
    using Kind = SelectedFilesListItem::Kind;
    switch (node->kind()) {
    case Kind::relatedFile:
        return relatedFileRowHeight;
    case Kind::fileTreeEntry:
        return fileTreeEntryRowHeight;
    case Kind::row:
        return node->rowData()->isAppWithItems ? appRowHeight : itemRowHeight;
    case Kind::updateRow:
        return updateRowHeight;
    case Kind::groupTitle:
        // The lower or higher first title applies only to the entry that is first in the list and
        // also sits in the outline's row 0; later titles take the general height.
        if (!m_datasOfRows.isEmpty() && m_datasOfRows.first().get() == node && outline.rowForItem(item) == 0)
            return firstGroupTitleHeight;
        // Never lower than the title's line (the fonts here draw it taller than the row's
        // designed height), or its tops and descenders are cut.
        if (m_groupTitleLineHeight == 0)
            m_groupTitleLineHeight = SelectedFilesSectionCellView::titleLineHeight();
        // The measured height is kept after the first title, 0 meaning not measured yet. With a
        // designed height of 20 and a line of 23, for example, the row becomes 23 high.
        return std::max<double>(groupTitleHeight, m_groupTitleLineHeight);
    case Kind::groupEnd:
        return groupEndHeight;
    case Kind::spacer:
        return node->height();
    default:
        return unknownRowHeight;
    }
}

// The outline takes table row views: each draws the part of the group frame that the row type of
// the review's row views gives its row.
TableRowView *SelectedFilesDataDisplayController::rowViewForItem(OutlineView &, const OutlineItem &item)
{
    SelectedFilesListItem *node = nodeOf(item);
    if (!node)
        return nullptr;
    // Each call makes a new view for the outline. The type is worked out from the node's
    // neighbours-independent form: a text, a height or the node itself.
    return new ReviewListRowView(rowViewTypeForItem(node->rowItem()));
}

// --- cell listeners ------------------------------------------------------------------------------

int SelectedFilesDataDisplayController::rowOfView(QWidget *view) const
{
    if (!m_outlineView || !view)
        return -1;
    // Climbs from a button or cell to the row view that lies directly in the outline. A widget
    // from elsewhere runs out of parents and gives -1.
    for (QWidget *w = view; w && w != m_outlineView; w = w->parentWidget()) {
        if (w->parentWidget() == m_outlineView && qobject_cast<TableRowView *>(w))
            return m_outlineView->rowAtPoint(QRectF(w->geometry()).center());
    }
    return -1;
}

void SelectedFilesDataDisplayController::cellViewOnStatusButtonPressed(SelectedFilesCellView &cell)
{
    showErrorWindowForStatusButton(cell.statusButton());
}

void SelectedFilesDataDisplayController::cellViewExpandedStateChanged(QWidget &cell, bool)
{
    const int row = rowOfView(&cell);
    if (row < 0 || !m_outlineView)
        return;
    const OutlineItem item = m_outlineView->itemAtRow(row);
    // With Alt held, the children open or close along with the row.
    const bool withChildren = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
    // The new state is the opposite of what the outline holds now; the state reported by the cell
    // is not used.
    m_outlineView->setItemExpanded(item, !m_outlineView->isItemExpanded(item), withChildren);
}

// --- hints ---------------------------------------------------------------------------------------

QWidget *SelectedFilesDataDisplayController::windowForHints() const
{
    return m_outlineView ? m_outlineView->window() : nullptr;
}

void SelectedFilesDataDisplayController::showErrorWindowForStatusButton(QWidget *statusButton)
{
    if (!m_outlineView || !statusButton)
        return;
    // The window is brought forward before the row is looked up, so this happens even when no hint
    // follows.
    if (QWidget *window = windowForHints())
        window->activateWindow();
    const int row = rowOfView(statusButton);
    if (row < 0)
        return;
    const SelectedFilesListItem *node = nodeOf(m_outlineView->itemAtRow(row));
    if (!node)
        return;
    // Item rows and update rows can explain an error; a button in a row of another kind leads
    // nowhere.
    if (node->kind() == SelectedFilesListItem::Kind::row) {
        showHintForRow(*node->rowData(), statusButton);
    } else if (node->kind() == SelectedFilesListItem::Kind::updateRow) {
        const ReviewUpdateRowCells &other = ReviewUpdateRowCells::shared();
        // The shared table's builder takes precedence where one is set, as with the update cells.
        if (m_hints.showHint)
            m_hints.showHint(statusButton, other.notUpdatedInfo ? other.notUpdatedInfo(node->updateItem(), windowForHints())
                                                                : NotUpdatedApplicationInfoBuilder::make(node->updateItem(), windowForHints())->build());
    }
}

void SelectedFilesDataDisplayController::applicationUpdateCellViewOnErrorButtonPressed(SelectedFilesApplicationUpdateCell *cell)
{
    if (cell)
        showErrorWindowForStatusButton(cell->resultBtn());
}

void SelectedFilesDataDisplayController::showHintForRow(const SelectedFilesVCRowData &row, QWidget *statusButton)
{
    if (!row.error)
        return;
    const QPoint origin = statusButton->mapToGlobal(QPoint(0, 0));
    // Dock icons and login items are not explained by a file, so they get the error text followed,
    // on a new line, by how to remove them by hand. For login items the wording depends on whether
    // the system speaks of settings.
    if (row.depType == 1 || row.depType == 2) {
        const QString manual = row.depType == 1 ? SelectedFilesLocalizable::manualRemoveMessageForDocItem()
                               : texts::usesSettingsWording() ? SelectedFilesLocalizable::manualRemoveMessageForLoginItemUPSettings()
                                                              : SelectedFilesLocalizable::manualRemoveMessageForLoginItem();
        if (m_hints.showMessage)
            m_hints.showMessage(origin, errorText(*row.error) + QLatin1Char('\n') + manual);
        return;
    }
    // The hint is about the file at the path, so without a path there is nothing to show.
    if (row.path.isEmpty() || !m_hints.showHint)
        return;
    OperationErrorInfoPtr info;
    // A system extension gets its own information object; other paths go through the builder,
    // which also receives the window.
    if (row.isSystemExtension())
        info = std::make_shared<UnremovedSystemExtension>(row.path, row.error);
    else
        info = UnremovedInfoBuilder::make(row.path, *row.error, windowForHints())->build();
    m_hints.showHint(statusButton, info);
}

void SelectedFilesDataDisplayController::tryToShowErrorHintAboveFirstErrorRow(int attempts)
{
    // Ends the repeated tries. Started with 3, the method looks for the cell at 3, 2 and 1 and
    // returns at 0.
    if (attempts <= 0 || !m_outlineView)
        return;
    // With a sheet open the attempt is given up for good; no retry is scheduled on this path.
    if (QWidget *window = windowForHints(); window && tq_hasAnySheet(window))
        return;
    SelectedFilesListItemPtr first;
    for (const SelectedFilesListItemPtr &row : std::as_const(m_datasOfRows)) {
        // A row with an error: an application row that was not removed has none of its own, and
        // would leave the failed rows below it without their hint.
        const SelectedFilesVCRowDataPtr data = row->kind() == SelectedFilesListItem::Kind::row ? row->rowData() : nullptr;
        // Removed rows are passed over, and so are Dock icons and login items (types 1 and 2),
        // whose errors are shown on a press of their button.
        if (data && !data->isRemoved && data->depType == 0 && data->error) {
            first = row;
            break;
        }
    }
    if (!first)
        return;
    // A negative row means that the outline does not show the node, so there is nothing to point
    // at.
    const int row = m_outlineView->rowForItem(first);
    if (row < 0)
        return;
    // Scrolled into view, not made: a cell not made yet is tried again once the list has drawn.
    const QRectF rect = m_outlineView->rectOfRow(row);
    const QRectF visible = m_outlineView->visibleRect();
    // Scrolls when either edge is out of view, bringing the row's top to the top. With 100 to 500
    // visible, a row from 480 to 530 moves the list to 480.
    if (rect.top() < visible.top() || rect.bottom() > visible.bottom())
        m_outlineView->scrollPoint(QPointF(0, rect.top()));
    auto *cell = qobject_cast<SelectedFilesCellView *>(m_outlineView->viewAtColumn(0, row, false));
    // The hint needs the cell's button as its anchor, so it can be shown only once the cell
    // exists.
    if (cell) {
        showErrorWindowForStatusButton(cell->statusButton());
        return;
    }
    // The retry starts over and searches the rows again, so a list rebuilt in the meantime is
    // judged by its new rows.
    platform::DispatchQueue::main().asyncAfter(hintRetryDelayMs, [this, alive = std::weak_ptr<bool>(m_alive), attempts] {
        if (alive.lock())
            tryToShowErrorHintAboveFirstErrorRow(attempts - 1);
    });
}

CustomOutlineView *SelectedFilesDataDisplayController::outlineView() const
{
    return m_outlineView;
}

SelectedFilesContextMenuController *SelectedFilesDataDisplayController::contextMenuController() const
{
    // The controller keeps ownership; the pointer is valid for as long as the controller lives.
    return m_contextMenuController.get();
}

UnremovedFileHintWC *SelectedFilesDataDisplayController::hintWC() const
{
    // This is the latest hint made: showing a new one replaces the pointer at once, while the
    // previous hint may still be closing.
    return m_hintWC;
}

} // namespace purgo
