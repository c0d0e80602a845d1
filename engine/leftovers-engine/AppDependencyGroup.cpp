/*
 * Holds one group of an application's related files and keeps four views of it in step: a
 * path-ordered array, a path map, an identity set and the list of selected items. Adding an item
 * registers the group as its delegate, and from then on size, selection and level changes come
 * back through the onDependencyItem callbacks. Each callback updates the group's own state first
 * and then passes the news to the owning list. The list is held weakly, so a group without one
 * still works but sends no notices and refuses to change its whole selection.
 */
#include "engine/leftovers-engine/AppDependencyGroup.h"

#include "engine/texts/AppModelLocalizable.h"
#include "engine/leftovers-engine/AppDependenciesList.h"
#include "engine/leftovers-engine/DependencyModelServices.h"

#include <algorithm>
#include <atomic>

namespace purgo {

namespace {

// Stands in for a null name only; an empty but non-null name is kept as given.
const QString kUnnamedGroup = QStringLiteral("unknown group");

bool isAppInfoGroupType(std::int32_t type)
{
    return type == AppDependencyGroupName::Binaries || type == AppDependencyGroupName::PrefPanes
        || type == AppDependencyGroupName::KernelExtensions;
}

} // namespace

AppDependencyGroup::AppDependencyGroup(Private, const QString &name)
    : m_containsAppInfos(false)
    , m_type(AppDependencyGroupName::Unknown)
    , m_sGroupName(name.isNull() ? kUnnamedGroup : name)
{
    // The type is derived here and not in the initialiser list because m_type is declared before
    // m_sGroupName, so the name does not exist yet when m_type is initialised.
    m_type = GetGroupTypeByName(m_sGroupName);
    m_containsAppInfos = isAppInfoGroupType(m_type);
}

AppDependencyGroupPtr AppDependencyGroup::make(const QString &name)
{
    return std::make_shared<AppDependencyGroup>(Private{}, name);
}

AppDependencyGroupPtr AppDependencyGroup::CreateGroupWithName(const QString &name,
                                                             const std::shared_ptr<AppDependencyGroupListener> &listener)
{
    AppDependencyGroupPtr group = make(name);
    group->setListener(listener);
    return group;
}

bool AppDependencyGroup::IsGroupNeedForExecution(const QString &name)
{
    const std::int32_t type = GetGroupTypeByName(name);
    // Both ranges include their ends. Type 8 lies in the gap between them and gives false, as does
    // -1 for a name without a known type.
    return (type >= AppDependencyGroupName::Binaries && type <= AppDependencyGroupName::Plugins)
        || (type >= AppDependencyGroupName::LoginItems && type <= AppDependencyGroupName::Uncertain);
}

bool AppDependencyGroup::canSelectForRemoveServiceFiles(const QString &name)
{
    const std::int32_t type = GetGroupTypeByName(name);
    // A name of unknown type passes this test, since only two types are excluded.
    return type != AppDependencyGroupName::Binaries && type != AppDependencyGroupName::Uncertain;
}

bool AppDependencyGroup::IsAppDepItem(const AppDependencyItemPtr &item, std::int32_t inGroupWithType)
{
    if (!item)
        return false;
    std::unordered_set<AppDependencyGroupPtr> groups;
    // The groups come from the item itself, so the answer covers every group it reports, not just
    // those of one list.
    item->addAppDepGroupsToSet(groups);
    const QString name = GetGroupNameByType(inGroupWithType);
    return std::any_of(groups.begin(), groups.end(), [&name](const AppDependencyGroupPtr &group) {
        return group && group->getName() == name;
    });
}

QString AppDependencyGroup::localizedNameWithName(const QString &name)
{
    return AppModelLocalizable::localizedDependenciesGroupNameForType(GetGroupTypeByName(name));
}

QString AppDependencyGroup::localizedName() const
{
    return AppModelLocalizable::localizedDependenciesGroupNameForType(m_type);
}

AppDependencyItemPtr AppDependencyGroup::getItemWithIndex(std::int64_t index) const
{
    if (index < 0 || index >= getCountOfItems())
        return nullptr;
    return m_arrItems[std::size_t(index)];
}

void AppDependencyGroup::iterateAllDependencyItemsWithBlock(const std::function<void(const AppDependencyItemPtr &)> &block) const
{
    // The copy holds its own references: a block may add or remove items without upsetting the
    // loop, and a removed item stays alive until the walk ends. Items added meanwhile are not
    // visited.
    const std::vector<AppDependencyItemPtr> items = m_arrItems;
    for (const AppDependencyItemPtr &item : items)
        block(item);
}

bool AppDependencyGroup::isContains(const AppDependencyItemPtr &item, bool checkContent) const
{
    if (isContainsItem(item))
        return true;
    // Items with an empty path are never entered in the map, so several of them can share a group;
    // only identity tells them apart.
    return checkContent && item && m_dictItems.contains(item->getPath());
}

AppDependencyItemPtr AppDependencyGroup::searchDependencyItemByItem(const AppDependencyItemPtr &item, const QString &path) const
{
    if (isContainsItem(item))
        return item;
    return getItemWithPath(path);
}

// Every change of the sums must sit between this call and notifyDidChange, because the list
// derives its totals from the pair. A return between the two would leave those totals wrong.
void AppDependencyGroup::notifyWillChange()
{
    if (const auto list = listener())
        list->onDependencyGroupWillChange(shared_from_this());
}

void AppDependencyGroup::notifyDidChange()
{
    if (const auto list = listener())
        list->onDependencyGroupDidChanged(shared_from_this());
}

// Must see the same size and file data when subtracting as when adding, or a remainder stays in
// the sums. For example, an item of 4096 bytes without file data, with sign -1, lowers the total
// size by 4096 and countOfNonFileSystemItem by 1.
void AppDependencyGroup::applyItemToSums(const AppDependencyItem &item, int sign)
{
    m_nTotalSize += sign * std::int64_t(item.getSize());
    if (const FileItemDataPtr &data = item.getFileItemData()) {
        countOfFiles += sign * data->countOfFiles();
        countOfFolders += sign * data->countOfFolders();
    } else {
        countOfNonFileSystemItem += sign;
    }
}

namespace {
std::atomic<std::uint64_t> itemsAddedToAnyGroup{0};
} // namespace

std::uint64_t AppDependencyGroup::countOfItemsAddedToAnyGroup()
{
    return itemsAddedToAnyGroup.load(std::memory_order_acquire);
}

bool AppDependencyGroup::addDependencyItem(const AppDependencyItemPtr &item)
{
    if (!item || isContains(item, true))
        return false;
    // Raised only after the check above, so a refused duplicate does not count, and never lowered
    // when an item leaves.
    itemsAddedToAnyGroup.fetch_add(1, std::memory_order_acq_rel);
    m_bIsSizeOfAllDepItemsCalculated = false;
    notifyWillChange();

    const AppDependencyGroupPtr self = shared_from_this();
    item->addDelegate(self);
    item->setSelection(false);

    // By path, so that a group lists its items in one order whatever order they came in.
    const QString path = item->getPath();
    // upper_bound puts an item after those with an equal path, which keeps items with empty paths
    // in the order they were added. With "/a" and "/c" held, "/b" goes in at index 1.
    m_arrItems.insert(std::upper_bound(m_arrItems.begin(), m_arrItems.end(), path,
                                       [](const QString &wanted, const AppDependencyItemPtr &held) { return wanted < held->getPath(); }),
                      item);
    m_setItems.insert(item.get());
    if (!path.isEmpty())
        m_dictItems.insert_or_assign(path, item);
    // An item whose size is not known yet is left out here and joins the sums in
    // onDependencyItemDidCalculateSize.
    if (!item->isNeedCalculateSize() && item->isHighLevelItem())
        applyItemToSums(*item, +1);

    if (const auto list = listener())
        list->onDependencyItemDidAddedToGroup(item, self);
    notifyDidChange();
    return true;
}

void AppDependencyGroup::removeDependencyItem(const AppDependencyItemPtr &item)
{
    if (!isContainsItem(item))
        return;
    const AppDependencyGroupPtr self = shared_from_this();
    // Sent before anything is touched, so the listener can still find the item in the group.
    if (const auto list = listener())
        list->onDependencyItemWillRemovedFromGroup(item, self);
    notifyWillChange();

    m_arrItems.erase(std::find(m_arrItems.begin(), m_arrItems.end(), item));
    m_setItems.erase(item.get());
    const QString path = item->getPath();
    // The entry is erased only if it belongs to this very item, so another item held under the
    // same path keeps its own.
    if (const auto it = m_dictItems.find(path); it != m_dictItems.end() && it->second == item)
        m_dictItems.erase(it);
    m_arrRemoveList.erase(item);
    // Mirrors the condition used when adding: an item that never entered the sums must not be
    // taken out of them.
    if (!item->isNeedCalculateSize() && item->isHighLevelItem())
        applyItemToSums(*item, -1);
    item->removeDelegate(self);
    if (item->isSelectedForRemove())
        DependencyModelServices::postItemSelectionChanged();

    if (const auto list = listener())
        list->onDependencyItemDidRemovedFromGroup(item, self);
    notifyDidChange();
}

void AppDependencyGroup::removeDependencyItemWithPath(const QString &path)
{
    // The local pointer keeps the item alive while the group drops its own references.
    if (const AppDependencyItemPtr item = getItemWithPath(path))
        removeDependencyItem(item);
}

void AppDependencyGroup::collectAllRemovedItems(std::vector<AppDependencyItemPtr> &items) const
{
    for (const AppDependencyItemPtr &item : m_arrItems) {
        if (item->checkIsRemovedByUser())
            items.push_back(item);
    }
}

bool AppDependencyGroup::isAllDependenciesCalculated()
{
    // Only a positive answer is remembered; adding an item clears it. While a size is missing,
    // each call searches the items again.
    if (m_bIsSizeOfAllDepItemsCalculated)
        return true;
    for (const AppDependencyItemPtr &item : m_arrItems) {
        if (item->isNeedCalculateSize())
            return false;
    }
    m_bIsSizeOfAllDepItemsCalculated = true;
    return true;
}

bool AppDependencyGroup::hasUnselectedItem() const
{
    return std::any_of(m_arrItems.begin(), m_arrItems.end(),
                       [](const AppDependencyItemPtr &item) { return !item->isSelectedForRemove(); });
}

bool AppDependencyGroup::isCanChangeSelection() const
{
    const std::shared_ptr<AppDependenciesList> list = getGroupDependenciesList();
    return list && list->isCanChangeSelection();
}

void AppDependencyGroup::setSelection(bool selected)
{
    // Without an owning list this is false, so the call does nothing.
    if (!isCanChangeSelection())
        return;
    for (const AppDependencyItemPtr &item : buildCopyOfItemsArray())
        item->setSelection(selected);
}

bool AppDependencyGroup::hasSharedItemsExcludingSelected(bool excludingSelected) const
{
    return std::any_of(m_arrItems.begin(), m_arrItems.end(), [excludingSelected](const AppDependencyItemPtr &item) {
        return item->isSharedAndShouldBeUnselected(excludingSelected);
    });
}

bool AppDependencyGroup::hasUniqueItemsExcludingSelected(bool excludingSelected) const
{
    return std::any_of(m_arrItems.begin(), m_arrItems.end(), [excludingSelected](const AppDependencyItemPtr &item) {
        // Not the opposite of hasSharedItemsExcludingSelected: a group with one shared and one
        // unique item answers true to both, and an empty group false to both.
        return !item->isSharedAndShouldBeUnselected(excludingSelected);
    });
}

int AppDependencyGroup::getRemoveState() const
{
    if (m_arrRemoveList.empty())
        return 0;
    // With five items, two selected give -1 and five give 1. An empty group has already returned
    // 0.
    return std::int64_t(m_arrRemoveList.size()) < getCountOfItems() ? -1 : 1;
}

std::shared_ptr<AppDependenciesList> AppDependencyGroup::getGroupDependenciesList() const
{
    const auto list = listener();
    return list ? list->getGroupDependenciesList() : nullptr;
}

void AppDependencyGroup::onDependencyItemDidCalculateSize(const AppDependencyItemPtr &item)
{
    if (!isContainsItem(item))
        return;
    notifyWillChange();
    // A lower-level item adds nothing to the sums even once its size is known.
    if (item->isHighLevelItem())
        applyItemToSums(*item, +1);
    notifyDidChange();
    // Comes after the did-change notice, so the list's totals already include the new size when it
    // hears of it.
    if (const auto list = listener())
        list->onDependencyItemDidCalculateSize(item, shared_from_this());
}

void AppDependencyGroup::onDependencyItemSelectionChanged(const AppDependencyItemPtr &item)
{
    // The remove list takes only held items, which keeps it a subset of the group; the notices
    // below go out either way.
    if (isContainsItem(item)) {
        if (item->isSelectedForRemove())
            m_arrRemoveList.insert(item);
        else
            m_arrRemoveList.erase(item);
    }
    const AppDependencyGroupPtr self = shared_from_this();
    if (const auto list = listener())
        list->onDependencyItemSelectionDidChanged(item, self);
    if (const auto view = viewModelListener())
        view->onGroupSelectionDidChange(self);
}

void AppDependencyGroup::onDependencyItemLevelChanged(const AppDependencyItemPtr &item)
{
    // An item still waiting for its size has added nothing to the total, so a change of level has
    // nothing to move.
    if (!item || item->isNeedCalculateSize())
        return;
    notifyWillChange();
    const std::int64_t size = std::int64_t(item->getSize());
    // Reads the level after it has changed. In a group of 1000 bytes, an item of 300 that becomes
    // lower-level leaves 700, and becoming high-level again restores 1000.
    m_nTotalSize += item->isHighLevelItem() ? size : -size;
    notifyDidChange();
}

void AppDependencyGroup::setIsOutlineViewItemExpanded(bool expanded, bool applyToChildren)
{
    m_isOutlineViewItemExpanded = expanded;
    if (!applyToChildren)
        return;
    for (const AppDependencyItemPtr &item : m_arrItems)
        item->setIsOutlineViewItemExpanded(expanded);
}

MessagePopoverInfoImpl AppDependencyGroup::messageInfo() const
{
    return MessagePopoverInfoImpl{AppModelLocalizable::localizedDependenciesGroupDescriptionForType(getType()), std::nullopt,
                                  std::nullopt};
}

} // namespace purgo
