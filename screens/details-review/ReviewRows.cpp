/*
 * Turns the engine's display items into the nodes that the review list's outline shows.
 * `makeReviewRow` picks a branch by the item's class, copies the cached values into a row model
 * and wraps that model in a node; the other factories make titles, spacers and child nodes. The
 * node's kind tells which of its fields is filled, so the accessors test the kind before they
 * cast. A row model holds its display item weakly: methods that go back to the item lock it and
 * answer with something empty or false once it is gone. Questions from the file menu reach the
 * node first, which passes them to the row model, the related item or the tree entry.
 */
#include "screens/details-review/ReviewRows.h"

#include "screens/extensions/UnremovedInfo.h"
#include "engine/files/SimpleFileTree.h"
#include "engine/removal-engine/DependencyDisplaySource.h"
#include "engine/removal-review/GroupedExtensionItem.h"
#include "engine/updates-core/UpdateAppDisplayItem.h"

namespace purgo {

// --- row model -----------------------------------------------------------------------------------

SelectedFilesVCRowData::SelectedFilesVCRowData(const ReviewDisplayItemPtr &removeDisplayItem)
    : isRemoved(removeDisplayItem && removeDisplayItem->isMarkedAsRemoved()), m_removeDisplayItem(removeDisplayItem)
{
}

QList<ReviewDisplayItemPtr> SelectedFilesVCRowData::subItems() const
{
    const ReviewDisplayItemPtr item = removeDisplayItem();
    // An item without a list and an item that is gone both give an empty list, so callers can loop
    // over the result without a check.
    return item ? item->subItems().value_or(QList<ReviewDisplayItemPtr>()) : QList<ReviewDisplayItemPtr>();
}

bool SelectedFilesVCRowData::hasSubItems() const
{
    if (simpleFileTree && simpleFileTree->countOfItems() > 0)
        return true;
    // `countOfItems` was copied when the row was made. An application row with a count of 3
    // therefore still answers true after its display item is gone, when `subItems()` is already
    // empty.
    if (!subItems().isEmpty() || countOfItems > 0)
        return true;
    const ReviewDisplayItemPtr item = removeDisplayItem();
    return item && item->hasSubItems();
}

bool SelectedFilesVCRowData::displayedError() const
{
    const ReviewDisplayItemPtr item = removeDisplayItem();
    return item && item->displayedError();
}

// Const because the row itself does not change: the mark goes to the display item, and is dropped
// when that item no longer exists.
void SelectedFilesVCRowData::setDisplayedError(bool shown) const
{
    if (const ReviewDisplayItemPtr item = removeDisplayItem())
        item->setDisplayedError(shown);
}

bool SelectedFilesVCRowData::isSystemExtension() const
{
    return UnremovedSystemExtension::isSystemExtensionPath(path);
}

std::optional<QString> SelectedFilesVCRowData::expandStateCacheKey() const
{
    // A null item makes the cast null, so a row whose item is gone falls through to its path. An
    // expandable item's answer is final even when it holds no key; path and name are not tried
    // then.
    const ReviewDisplayItemPtr item = removeDisplayItem();
    if (const auto *expandable = dynamic_cast<const RemoveDispalayExpandableItem *>(item.get()))
        return expandable->expandStateCacheKey();
    if (!path.isEmpty())
        return path;
    if (!displayName.isEmpty())
        return displayName;
    // Without a key the open state cannot be carried over a rebuild, and the row starts closed.
    return std::nullopt;
}

std::optional<QUrl> SelectedFilesVCRowData::fileURLForSelectedFilesContexMenu() const
{
    return path.isEmpty() ? std::nullopt : std::optional<QUrl>(QUrl::fromLocalFile(path));
}

// --- outline nodes -------------------------------------------------------------------------------

std::shared_ptr<SelectedFilesListItem> SelectedFilesListItem::groupTitle(const QString &title)
{
    // The constructor is private, which `std::make_shared` cannot reach, so the factories use
    // `new` directly.
    auto node = std::shared_ptr<SelectedFilesListItem>(new SelectedFilesListItem(Kind::groupTitle));
    node->m_title = title;
    return node;
}

std::shared_ptr<SelectedFilesListItem> SelectedFilesListItem::groupEnd()
{
    auto node = std::shared_ptr<SelectedFilesListItem>(new SelectedFilesListItem(Kind::groupEnd));
    // A group end travels as text, like a title: `rowItem` returns this string for it, and the row
    // views recognise the end of a group by it.
    node->m_title = SelectedFilesRowViewsProvider::emptyRowID();
    return node;
}

std::shared_ptr<SelectedFilesListItem> SelectedFilesListItem::spacer(double height)
{
    auto node = std::shared_ptr<SelectedFilesListItem>(new SelectedFilesListItem(Kind::spacer));
    node->m_height = height;
    return node;
}

std::shared_ptr<SelectedFilesListItem> SelectedFilesListItem::row(const SelectedFilesVCRowDataPtr &row)
{
    auto node = std::shared_ptr<SelectedFilesListItem>(new SelectedFilesListItem(Kind::row));
    node->m_row = row;
    return node;
}

std::shared_ptr<SelectedFilesListItem> SelectedFilesListItem::updateRow(const std::shared_ptr<UpdateAppDisplayItem> &item)
{
    auto node = std::shared_ptr<SelectedFilesListItem>(new SelectedFilesListItem(Kind::updateRow));
    node->m_item = item;
    return node;
}

std::shared_ptr<SelectedFilesListItem> SelectedFilesListItem::relatedFile(const std::shared_ptr<RemoveDisplayAppDependencyItem> &item)
{
    auto node = std::shared_ptr<SelectedFilesListItem>(new SelectedFilesListItem(Kind::relatedFile));
    node->m_item = item;
    return node;
}

std::shared_ptr<SelectedFilesListItem> SelectedFilesListItem::fileTreeEntry(const std::shared_ptr<const SimpleFileTreeItem> &entry)
{
    auto node = std::shared_ptr<SelectedFilesListItem>(new SelectedFilesListItem(Kind::fileTreeEntry));
    node->m_entry = entry;
    return node;
}

std::shared_ptr<SelectedFilesListItem> SelectedFilesListItem::otherItem(const ReviewDisplayItemPtr &item)
{
    auto node = std::shared_ptr<SelectedFilesListItem>(new SelectedFilesListItem(Kind::otherItem));
    node->m_item = item;
    return node;
}

std::shared_ptr<UpdateAppDisplayItem> SelectedFilesListItem::updateItem() const
{
    // The kind stands in for a runtime class check. `m_item` is typed as the base class, and the
    // static cast holds because the `updateRow` factory, which takes this class, is what sets the
    // kind.
    return m_kind == Kind::updateRow ? std::static_pointer_cast<UpdateAppDisplayItem>(m_item) : nullptr;
}

std::shared_ptr<RemoveDisplayAppDependencyItem> SelectedFilesListItem::relatedItem() const
{
    return m_kind == Kind::relatedFile ? std::static_pointer_cast<RemoveDisplayAppDependencyItem>(m_item) : nullptr;
}

RemoveDispalayExpandableItem *SelectedFilesListItem::expandable() const
{
    if (m_kind == Kind::row)
        return m_row.get();
    // The pointer is borrowed from `m_item` and lives no longer than the node keeps that item. The
    // cast goes to the concrete class first, from which the expandable base is reached.
    if (m_kind == Kind::relatedFile)
        return static_cast<RemoveDisplayAppDependencyItem *>(m_item.get());
    return nullptr;
}

ReviewRowItem SelectedFilesListItem::rowItem()
{
    switch (m_kind) {
    case Kind::groupTitle:
    case Kind::groupEnd:
        return m_title;
    case Kind::spacer:
        return m_height;
    default:
        // `shared_from_this` needs a node already owned by a shared pointer, which the factories
        // ensure.
        return std::static_pointer_cast<ReviewRowObject>(shared_from_this());
    }
}

bool SelectedFilesListItem::standsForFile() const
{
    return m_kind == Kind::row || m_kind == Kind::relatedFile || m_kind == Kind::fileTreeEntry;
}

namespace {

/// The leftovers model's item behind a related file, when it has one.
AppDependencyItemPtr dependencyOf(const RemoveDisplayAppDependencyItem &item)
{
    // A cast from null gives null, so a related item without any source, or with a source of
    // another class, ends up without a dependency.
    const auto source = std::dynamic_pointer_cast<AppDependencyDisplaySource>(item.item());
    return source ? source->dependencyItem() : nullptr;
}

} // namespace

std::optional<QUrl> SelectedFilesListItem::fileURLForSelectedFilesContexMenu() const
{
    switch (m_kind) {
    case Kind::row:
        return m_row->fileURLForSelectedFilesContexMenu();
    case Kind::relatedFile: {
        const auto related = relatedItem();
        // The model's item is asked first; the path cached in the display item serves when there
        // is none.
        if (const AppDependencyItemPtr dependency = dependencyOf(*related))
            return SelectedFilesContexMenuItem::fileURL(*dependency);
        return related->cachedPath().isEmpty() ? std::nullopt : std::optional<QUrl>(QUrl::fromLocalFile(related->cachedPath()));
    }
    case Kind::fileTreeEntry:
        return SelectedFilesContexMenuItem::fileURL(*m_entry);
    default:
        return std::nullopt;
    }
}

bool SelectedFilesListItem::fileExistsAtSpecifiedPath() const
{
    switch (m_kind) {
    case Kind::row:
        return m_row->fileExistsAtSpecifiedPath();
    case Kind::relatedFile: {
        const auto related = relatedItem();
        if (const AppDependencyItemPtr dependency = dependencyOf(*related))
            return SelectedFilesContexMenuItem::fileExists(*dependency);
        return SelectedFilesContexMenuItem::somethingExistsAt(related->cachedPath());
    }
    case Kind::fileTreeEntry:
        return SelectedFilesContexMenuItem::fileExists(*m_entry);
    default:
        return false;
    }
}

// --- the class table -----------------------------------------------------------------------------

namespace {

// Fills what the row classes have in common. The item is used unchecked, so it must not be null;
// `makeReviewRow` tests it before any branch.
SelectedFilesVCRowDataPtr baseRow(const ReviewDisplayItemPtr &item)
{
    auto row = std::make_shared<SelectedFilesVCRowData>(item);
    row->displayName = item->getCachedName().value_or(QString());
    row->displaySize = item->getCachedDisplaySize();
    row->icon = item->getCachedIcon();
    // The size counts as final once the item can be removed; until then the row keeps its spinner.
    row->isSizeCalculated = item->isCanRemove();
    row->isRemoved = item->isMarkedAsRemoved();
    return row;
}

} // namespace

SelectedFilesListItemPtr makeReviewRow(const ReviewDisplayItemPtr &item)
{
    if (!item)
        return nullptr;
    // The first matching class wins. A class derived from one tested earlier would take the
    // earlier branch, so a new subclass that needs its own row has to be tested above its base.
    if (const auto app = std::dynamic_pointer_cast<RemoveDisplayAppItem>(item)) {
        auto row = baseRow(item);
        row->isAppWithItems = true;
        row->countOfItems = app->cachedCountOfDependencies();
        row->path = app->path();
        row->removeType = std::int32_t(app->removeType());
        return SelectedFilesListItem::row(row);
    }
    if (const auto dependency = std::dynamic_pointer_cast<RemoveDisplayAppDependencyItem>(item)) {
        auto row = baseRow(item);
        row->path = dependency->cachedPath();
        row->error = dependency->removeError();
        // Without a source the type falls back to 0, a file or folder, and `showHintForRow` then
        // explains an error by the row's path.
        row->depType = dependency->item() ? dependency->item()->getType() : 0;
        row->simpleFileTree = dependency->cachedSimpleFileTree();
        return SelectedFilesListItem::row(row);
    }
    if (const auto file = std::dynamic_pointer_cast<RemoveDisplayFileItem>(item)) {
        auto row = baseRow(item);
        row->path = file->getUnifiedRemoveFileItemPath();
        row->error = file->removeError();
        return SelectedFilesListItem::row(row);
    }
    if (std::dynamic_pointer_cast<RemoveDisplayExtensionLoginItem>(item)) {
        auto row = baseRow(item);
        row->error = item->removeError();
        // Marks the row as a login item, so an error is explained by a message on manual removal.
        // The path stays empty, and with it the row offers no file to the menu.
        row->depType = 2;
        return SelectedFilesListItem::row(row);
    }
    if (const auto grouped = std::dynamic_pointer_cast<RemoveDisplayGroupedExtensionItem>(item)) {
        auto row = baseRow(item);
        row->error = item->removeError();
        // With a tree set, the list takes the row's children from the tree and not from the item's
        // sub items.
        row->simpleFileTree = grouped->getCachedSimpleTree();
        return SelectedFilesListItem::row(row);
    }
    if (const auto browser = std::dynamic_pointer_cast<RemoveDisplayBrowserExtensionItem>(item)) {
        auto row = baseRow(item);
        row->error = item->removeError();
        row->simpleFileTree = browser->getCachedSimpleTree();
        return SelectedFilesListItem::row(row);
    }
    // An update has no row model: the node carries the item itself, so it has no open state to
    // keep.
    if (const auto update = std::dynamic_pointer_cast<UpdateAppDisplayItem>(item))
        return SelectedFilesListItem::updateRow(update);
    return nullptr;
}

} // namespace purgo
