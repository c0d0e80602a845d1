/*
 * Keeps the files found for one application in named groups, beside a prefix tree of listed paths,
 * a list of items ticked for removal, and running totals. Adding an item first looks in the tree
 * for a listed folder above it, then for listed paths below it, and so leaves the item out, splits
 * it or lists it whole. Groups report back through the group and item events, which adjust the
 * totals and the remove list and pass notices on to the listeners. The totals hold only if a group
 * announces a change both before and after it happens. At the end, SelectionMemory stores ticked
 * paths by application identifier and ticks them again in a given list.
 */
#include "engine/leftovers-engine/AppDependenciesList.h"

#include "engine/leftovers-engine/AppDependencyGroup.h"
#include "engine/leftovers-engine/DependencyModelServices.h"
#include "engine/files/SystemSkipList.h"
#include "foundation/utilities/SystemUtilities.h"

#include <algorithm>
#include <utility>

namespace purgo {

namespace {

// "/a/b" gives "/a", "/a" gives "/", and a path without any slash gives a null string.
QString parentFolderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

// The test for a trailing slash matters for the root: "/" and "a" give "/a", not "//a".
QString joinedPath(const QString &folder, const QString &relative)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder + relative;
    return folder + QLatin1Char('/') + relative;
}

} // namespace

AppDependenciesList::AppDependenciesList(Private, const DependenciesContainerProtocolPtr &container,
                                         const std::shared_ptr<AppDependenciesListListener> &listener)
    : m_pListener(listener)
    , m_container(container)
    , m_prefixTree(std::make_shared<UserBundleFilePathPrefixTree>())
{
}

// The list must be owned by a shared pointer, because groups and notices are handed
// shared_from_this().
std::shared_ptr<AppDependenciesList> AppDependenciesList::make(const DependenciesContainerProtocolPtr &container,
                                                               const std::shared_ptr<AppDependenciesListListener> &listener)
{
    return std::make_shared<AppDependenciesList>(Private{}, container, listener);
}

AppsContainerPtr AppDependenciesList::appItem() const
{
    const DependenciesContainerProtocolPtr owner = container();
    return owner ? owner->getAppItem() : nullptr;
}

// Loops that can change groups run over this copy: an emptied group is erased from m_arrGroups by
// onDependencyGroupDidChanged, which would upset a loop over the container itself. The copied
// pointers also keep such a group alive until the loop ends.
std::vector<AppDependencyGroupPtr> AppDependenciesList::groupsSnapshot() const
{
    return std::vector<AppDependencyGroupPtr>(m_arrGroups.cbegin(), m_arrGroups.cend());
}

// ---------------------------------------------------------------------------------------------
// Adding and removing

void AppDependenciesList::addDependencyItem(const AppDependencyItemPtr &item)
{
    // Without a file item there is no group type to read, so the item is dropped. The overload
    // that takes a group name does accept such items.
    if (!item || !item->getDepFileItem())
        return;
    addDependencyItem(item, item->getDepFileItem()->getGroupType());
}

void AppDependenciesList::addDependencyItem(const AppDependencyItemPtr &item, std::int32_t toGroup)
{
    addDependencyItem(item, AppDependencyGroup::GetGroupNameByType(toGroup), false);
}

// The checks run in a fixed order: a listed folder above the item, then listed paths that make the
// item split, then listed items it absorbs. Only an item that passes all of them reaches its group
// and the tree. Splitting calls this method again for the separate parts.
void AppDependenciesList::addDependencyItem(const AppDependencyItemPtr &item, const QString &toGroupWithName, bool forced)
{
    if (!item)
        return;
    // The group is made only when the item is listed in it, so that an item left out never
    // leaves an empty group behind.
    const QString groupName = toGroupWithName.isNull() ? AppDependencyGroup::GetUnknownGroupName() : toGroupWithName;
    const std::int32_t groupType = AppDependencyGroup::GetGroupTypeByName(groupName);
    const QString path = item->getPath();
    // An item without a path (no file behind it) takes no place in the tree of listed paths:
    // recorded, its empty path would be the parent of every other path and hide them all.
    const bool hasPath = !path.isEmpty();
    // The lookup gets the parent folder, so for "/L/A/x" it asks about "/L/A" and the item's own
    // path cannot count as a folder above it.
    const std::optional<QString> terminator =
        hasPath ? m_prefixTree->terminatorPrefixForPath(parentFolderOf(path)) : std::optional<QString>();

    // Executables go on even below a listed folder. For other items this branch is the end: either
    // the folder above gives way, or the item is left out with a report mark that names the
    // folder.
    if (groupType != AppDependencyGroupName::Binaries && terminator) {
        // What is the entry's for certain is never hidden in a folder only perhaps its: the
        // uncertain folder gives way and is split around the item.
        if (const AppDependencyItemPtr folder = groupType != AppDependencyGroupName::Uncertain ? takeUncertainFolder(*terminator) : nullptr) {
            // The item goes first, so that its path is in the tree when the folder is added again
            // and makes the folder split. With "/L/A" uncertain and "/L/A/x" certain, x is listed
            // in its own group, then "/L/A" comes back as its other children, say "/L/A/y", still
            // uncertain.
            addDependencyItem(item, groupName, forced);
            addDependencyItem(folder, AppDependencyGroup::GetGroupNameByType(AppDependencyGroupName::Uncertain), forced);
            return;
        }
        if (const DepFileItemPtr &depItem = item->getDepFileItem())
            depItem->addReportMarkThatWasRemovedDueToParentFolder(*terminator);
        return;
    }

    // Only an executable can get here with a listed folder above it, so items of the other groups
    // are marked high level.
    item->setIsHighLevelItem(!terminator.has_value());

    const QStringList nested = hasPath ? m_prefixTree->subpathsForPath(path) : QStringList();
    const FileItemPtr &fileItem = item->getFileItem();
    // A package or backup is one thing and is not split, and an item without a file has no
    // children to split into. These go on to be listed whole.
    if (!nested.isEmpty() && fileItem && !fileItem->isPackage() && !fileItem->isBackup()) {
        if (!fileItem->getChildren()) {
            const std::shared_ptr<const SystemSkipList> skipList = DependencyModelServices::systemSkipList();
            fileItem->loadNextLevelWithSkipList(skipList.get());
        }
        const QSet<QString> nestedPaths(nested.cbegin(), nested.cend());
        if (const FileItemChildren children = fileItem->getChildren()) {
            // A child that is itself listed is skipped, but one that merely contains a listed path
            // is not. With "/A/b/c" listed, adding "/A" adds "/A/b", which is split in turn around
            // c, while "/A/d" is listed whole.
            for (const FileItemPtr &child : *children) {
                if (nestedPaths.contains(child->buildFullPath()) || isTrashLogLastPathComponent(child->getNameWithExt()))
                    continue;
                const DepFileItemPtr part = DepFileItem::make(child, groupType);
                // An entry of a folder of uncertain ownership is uncertain for the folder's reason.
                if (const DepFileItemPtr &whole = item->getDepFileItem())
                    part->ownershipNote = whole->ownershipNote;
                addDependencyItem(AppDependencyItem::make(part), groupName, forced);
            }
        }
        // The split folder itself is neither listed nor put in the tree, so items found inside it
        // later are compared with its parts and not with the folder.
        return;
    }

    // Listed whole, the folder takes in the items listed below it: they leave their groups
    // (a split folder above keeps them where they are, its other entries beside them).
    if (const std::optional<QStringList> below = hasPath ? m_prefixTree->subpathsOfPath(path) : std::nullopt) {
        // The tree gives these paths relative to the folder, while items hold full ones, so they
        // are joined before comparing.
        QSet<QString> paths;
        for (const QString &relative : *below)
            paths.insert(joinedPath(path, relative));
        std::vector<AppDependencyItemPtr> covered;
        for (const AppDependencyGroupPtr &listedIn : groupsSnapshot()) {
            // Executables keep their entries here; removeSubitemsOfPath later ties them to the
            // folder.
            if (listedIn->getType() == AppDependencyGroupName::Binaries)
                continue;
            for (const AppDependencyItemPtr &listed : listedIn->buildCopyOfItemsArray()) {
                if (paths.contains(listed->getPath()))
                    covered.push_back(listed);
            }
        }
        // Removal waits until the search is over, since removing an item changes the groups being
        // searched.
        for (const AppDependencyItemPtr &listed : covered)
            listed->removeFromModel();
    }

    const AppDependencyGroupPtr group = getOrCreateGroupWithName(groupName);
    // If the group refuses the item, its path must stay out of the tree, where it would make later
    // items below it look covered by a folder that is not listed.
    if (!group->addDependencyItem(item))
        return;
    if (hasPath)
        m_prefixTree->addPath(path);
    // Without an application the item stays listed, but no size calculation is started and no list
    // notice is sent.
    if (!appItem())
        return;
    // An item of unknown size makes the remembered "all calculated" answer stale. During a scan
    // only that answer is reset and the calculation is not started from here.
    if (item->isNeedCalculateSize()) {
        m_bIsSizeOfAllDepItemsCalculated = false;
        if (!DependencyModelServices::isAppsListScanning())
            DependencyModelServices::startSizeCalculation();
    }
    removeSubitemsOfPath(path, item);
    notifyListenerThatListChanged();
}

// Null means that the folder cannot give way, and addDependencyItem then leaves its item out.
// Otherwise the folder is gone from both the tree and its group, and the caller has to add it
// again or it is lost from the list.
AppDependencyItemPtr AppDependenciesList::takeUncertainFolder(const QString &path)
{
    const AppDependencyGroupPtr uncertain = getGroupWithType(AppDependencyGroupName::Uncertain);
    const AppDependencyItemPtr folder = uncertain ? uncertain->getItemWithPath(path) : nullptr;
    const FileItemPtr &fileItem = folder ? folder->getFileItem() : nullptr;
    // A package or backup is one thing: it is not split.
    if (!fileItem || !fileItem->isDir() || fileItem->isPackage() || fileItem->isBackup())
        return nullptr;
    // The executables listed below it keep their places among the listed paths.
    const QStringList executables = m_prefixTree->subpathsForPath(path);
    // The removal comes between reading the paths below the folder and adding them back, so they
    // end up in the tree whatever the removal drops.
    removeItem(folder, uncertain->getName());
    for (const QString &executable : executables)
        m_prefixTree->addPath(executable);
    return folder;
}

// The path leaves the tree even when no group has the given name, so the caller must name the
// group that really holds the item.
void AppDependenciesList::removeItem(const AppDependencyItemPtr &item, const QString &fromGroupWithName)
{
    if (!item)
        return;
    m_prefixTree->removePath(item->getPath());
    if (const AppDependencyGroupPtr group = getGroupWithName(fromGroupWithName))
        group->removeDependencyItem(item);
}

void AppDependenciesList::removeItemWithPath(const QString &path, const QString &fromGroupWithName)
{
    m_prefixTree->removePath(path);
    if (const AppDependencyGroupPtr group = getGroupWithName(fromGroupWithName))
        group->removeDependencyItemWithPath(path);
}

// Settles what lies below a folder once it is listed. Ordinary items leave their groups with a
// report mark naming the folder. Executables stay listed but become lower-level items, and are
// attached to `highLevelItem` when one is given.
void AppDependenciesList::removeSubitemsOfPath(const QString &path, const AppDependencyItemPtr &highLevelItem)
{
    if (path.isEmpty())
        return;
    const QStringList nested = m_prefixTree->subpathsForPath(path);
    if (nested.isEmpty())
        return;
    const QSet<QString> nestedPaths(nested.cbegin(), nested.cend());
    for (const AppDependencyGroupPtr &group : groupsSnapshot()) {
        for (const AppDependencyItemPtr &listed : group->buildCopyOfItemsArray()) {
            if (!nestedPaths.contains(listed->getPath()))
                continue;
            if (group->getType() == AppDependencyGroupName::Binaries) {
                listed->setIsHighLevelItem(false);
                if (highLevelItem)
                    highLevelItem->addContainedExecutable(listed);
            } else {
                removeItem(listed, group->getName());
                if (const DepFileItemPtr &depItem = listed->getDepFileItem())
                    depItem->addReportMarkThatWasRemovedDueToParentFolder(path);
            }
        }
    }
}

void AppDependenciesList::setSelection(bool selected, const AppDependencyItemPtr &forLowLevelItemOf)
{
    // Only a high-level item that has lower-level items passes its tick on; for others the call
    // does nothing.
    if (!forLowLevelItemOf || !forLowLevelItemOf->isHighLevelItem() || !forLowLevelItemOf->hasLowerLevelItems())
        return;
    const QStringList nested = m_prefixTree->subpathsForPath(forLowLevelItemOf->getPath());
    const QSet<QString> nestedPaths(nested.cbegin(), nested.cend());
    iterateAllDependencyItemsWithBlock([&](const AppDependencyItemPtr &item) {
        if (nestedPaths.contains(item->getPath()))
            item->setSelection(selected);
    });
}

// ---------------------------------------------------------------------------------------------
// Groups

QStringList AppDependenciesList::buildOrderedNamesOfGroups() const
{
    QStringList names;
    // Walking the types gives an order that does not depend on how the groups are stored. A type
    // without a group in the list is passed over.
    for (std::int32_t type = AppDependencyGroupName::firstType; type <= AppDependencyGroupName::lastType; ++type) {
        const QString name = AppDependencyGroup::GetGroupNameByType(type);
        if (m_arrGroups.contains(name))
            names.append(name);
    }
    return names;
}

AppDependencyGroupPtr AppDependenciesList::getGroupWithName(const QString &name) const
{
    if (name.isNull())
        return nullptr;
    return m_arrGroups.value(name);
}

AppDependencyGroupPtr AppDependenciesList::getGroupWithType(std::int32_t type) const
{
    return getGroupWithName(AppDependencyGroup::GetGroupNameByType(type));
}

AppDependencyGroupPtr AppDependenciesList::getOrCreateGroupWithName(const QString &name)
{
    const QString groupName = name.isNull() ? AppDependencyGroup::GetUnknownGroupName() : name;
    if (AppDependencyGroupPtr group = m_arrGroups.value(groupName))
        return group;
    AppDependencyGroupPtr group = AppDependencyGroup::CreateGroupWithName(groupName, shared_from_this());
    // The group has to be stored before it takes its first item, because group events change the
    // totals only for groups found here.
    m_arrGroups.insert(groupName, group);
    return group;
}

AppDependencyGroupPtr AppDependenciesList::findGroup(const AppDependencyItemPtr &thatContains) const
{
    for (const AppDependencyGroupPtr &group : m_arrGroups) {
        if (group->isContainsItem(thatContains))
            return group;
    }
    return nullptr;
}

bool AppDependenciesList::isContainsGroup(const AppDependencyGroupPtr &group) const
{
    // The pointer is compared as well as the name: an emptied group may have been replaced by a
    // new one of the same name, and events of the old one must not touch the totals.
    return group && m_arrGroups.value(group->getName()) == group;
}

// ---------------------------------------------------------------------------------------------
// Queries

int AppDependenciesList::getRemoveState() const
{
    // The result is 0 when nothing is ticked, 1 when everything certain is ticked and -1 for a
    // part of it. With 5 certain items, 6 ticked of which 2 are uncertain leave 4, and 4 < 5 gives
    // -1; 7 ticked of which 2 are uncertain leave 5 and give 1.
    if (m_arrRemoveList.empty())
        return 0;
    // Files of uncertain ownership the user ticked are no part of "everything" (they are not
    // counted in it either).
    std::int64_t certain = std::int64_t(m_arrRemoveList.size());
    if (const AppDependencyGroupPtr uncertain = getGroupWithType(AppDependencyGroupName::Uncertain)) {
        for (const AppDependencyItemPtr &item : m_arrRemoveList.items()) {
            if (uncertain->isContainsItem(item))
                --certain;
        }
        // Needed when the list holds uncertain files only: the comparison below would then be 0 <
        // 0 and report that everything is ticked.
        if (certain == 0)
            return -1;
    }
    return certain < getTotalCountOfDependencies() ? -1 : 1;
}

bool AppDependenciesList::isAllDependenciesCalculated()
{
    // Only a positive answer is remembered. addDependencyItem clears it when it lists an item
    // whose size is still unknown; a negative answer is worked out afresh on the next call.
    if (m_bIsSizeOfAllDepItemsCalculated)
        return true;
    for (const AppDependencyGroupPtr &group : groupsSnapshot()) {
        if (!group->isAllDependenciesCalculated())
            return false;
    }
    m_bIsSizeOfAllDepItemsCalculated = true;
    return true;
}

bool AppDependenciesList::hasSharedItemsExcludingSelected(bool excludingSelected) const
{
    // What may be another product's is never selected with the entry: nothing to ask about.
    return std::any_of(m_arrGroups.cbegin(), m_arrGroups.cend(), [excludingSelected](const AppDependencyGroupPtr &group) {
        return group->getType() != AppDependencyGroupName::Uncertain && group->hasSharedItemsExcludingSelected(excludingSelected);
    });
}

bool AppDependenciesList::hasUniqueItemsExcludingSelected(bool excludingSelected) const
{
    // The uncertain group counts here, unlike in hasSharedItemsExcludingSelected.
    return std::any_of(m_arrGroups.cbegin(), m_arrGroups.cend(), [excludingSelected](const AppDependencyGroupPtr &group) {
        return group->hasUniqueItemsExcludingSelected(excludingSelected);
    });
}

bool AppDependenciesList::isCanChangeSelection() const
{
    if (!appItem())
        return false;
    const DependenciesContainerProtocolPtr owner = container();
    return owner && owner->isCanChangeSelection();
}

void AppDependenciesList::setSelection(bool selected)
{
    if (!isCanChangeSelection())
        return;
    // What may be another product's is never selected with the rest, only by itself.
    for (const AppDependencyGroupPtr &group : groupsSnapshot()) {
        // Unticking does reach the uncertain group, so files ticked there one by one are cleared
        // with the rest.
        if (!selected || group->getType() != AppDependencyGroupName::Uncertain)
            group->setSelection(selected);
    }
}

void AppDependenciesList::removeAllItemsRemovedByUser()
{
    for (const AppDependencyGroupPtr &group : groupsSnapshot()) {
        std::vector<AppDependencyItemPtr> removed;
        group->collectAllRemovedItems(removed);
        for (const AppDependencyItemPtr &item : removed)
            group->removeDependencyItem(item);
    }
}

bool AppDependenciesList::hasServiceFiles() const
{
    return std::any_of(m_arrGroups.cbegin(), m_arrGroups.cend(), [](const AppDependencyGroupPtr &group) {
        return AppDependencyGroup::canSelectForRemoveServiceFiles(group->getName()) && group->getCountOfItems() > 0;
    });
}

// The block may change the list: a group dropped meanwhile is still visited safely through the
// snapshot, and a group created meanwhile is not visited.
void AppDependenciesList::iterateAllDependencyGroupsWithBlock(const std::function<void(const AppDependencyGroupPtr &)> &block) const
{
    for (const AppDependencyGroupPtr &group : groupsSnapshot())
        block(group);
}

void AppDependenciesList::iterateAllDependencyItemsWithBlock(const std::function<void(const AppDependencyItemPtr &)> &block) const
{
    for (const AppDependencyGroupPtr &group : groupsSnapshot())
        group->iterateAllDependencyItemsWithBlock(block);
}

void AppDependenciesList::iterateAllDependencyItemsWithNamedBlock(
    const std::function<void(const AppDependencyItemPtr &, const QString &)> &block) const
{
    for (const AppDependencyGroupPtr &group : groupsSnapshot()) {
        const QString name = group->getName();
        group->iterateAllDependencyItemsWithBlock([&](const AppDependencyItemPtr &item) { block(item, name); });
    }
}

// ---------------------------------------------------------------------------------------------
// Listeners

void AppDependenciesList::addViewModelListener(const std::shared_ptr<AppDependenciesListViewModelListener> &listener)
{
    m_viewModelListeners.add(listener);
}

void AppDependenciesList::removeViewModelListener(const std::shared_ptr<AppDependenciesListViewModelListener> &listener)
{
    m_viewModelListeners.remove(listener);
}

void AppDependenciesList::notifyViewModelListenersThatSelectionChanged()
{
    const std::shared_ptr<AppDependenciesList> self = shared_from_this();
    m_viewModelListeners.notify([&self](const auto &listener) { listener->onListSelectionDidChange(self); });
}

void AppDependenciesList::notifyListenerThatListChanged()
{
    if (const auto owner = listener())
        owner->onDependenciesListChanged(shared_from_this());
}

void AppDependenciesList::notifyListenerThatRemoveListChanged()
{
    if (const auto owner = listener())
        owner->onDependencyRemoveListChangedIn(shared_from_this());
}

void AppDependenciesList::notifyListenerThatItemAdded(const AppDependencyItemPtr &item, const AppDependencyGroupPtr &group)
{
    // While notices are held, only the latest item of each group is kept. Adding a and b to group
    // G and c to group H leaves two notices, (G, b) and (H, c).
    if (m_itemAddedHolds > 0) {
        const auto held = std::find_if(m_heldItemAddedNotices.begin(), m_heldItemAddedNotices.end(),
                                       [&group](const auto &notice) { return notice.first == group; });
        if (held != m_heldItemAddedNotices.end())
            held->second = item;
        else
            m_heldItemAddedNotices.emplace_back(group, item);
        return;
    }
    if (const auto owner = listener())
        owner->onDepencyItemAdded(item, group);
}

void AppDependenciesList::releaseItemAddedNotices()
{
    // Holds nest, and only the release that brings the count to zero sends the notices. A release
    // without a hold stops at the first test, so the count cannot go negative.
    if (m_itemAddedHolds <= 0 || --m_itemAddedHolds > 0)
        return;
    // The member is emptied before the loop, so a listener that adds items or starts a new hold
    // cannot alter the notices being walked.
    for (const auto &[group, item] : std::exchange(m_heldItemAddedNotices, {}))
        notifyListenerThatItemAdded(item, group);
}

void AppDependenciesList::notifyListenerThatItemRemoved(const AppDependencyItemPtr &item, const AppDependencyGroupPtr &group)
{
    if (const auto owner = listener())
        owner->onDepencyItemRemoved(item, group);
}

// ---------------------------------------------------------------------------------------------
// Group events

void AppDependenciesList::applyGroupToSums(const AppDependencyGroup &group, int sign)
{
    // What may be another product's is no part of what the entry holds for certain.
    if (group.getType() == AppDependencyGroupName::Uncertain)
        return;
    // The old numbers are taken off before a change and the new ones put on after it. A group
    // going from 3 to 4 items moves a total of 10 to 7 and then to 11.
    m_nTotalSize += sign * group.getTotalSize();
    m_nTotalCountOfDependencies += sign * group.getCountOfItems();
    countOfFiles += sign * group.getCountOfFiles();
    countOfFolders += sign * group.getCountOfFolders();
    countOfNonFileSystemItem += sign * group.getCountOfNonFileSystemItem();
}

// Must come while the group still has its old numbers, since those are what is subtracted.
void AppDependenciesList::onDependencyGroupWillChange(const AppDependencyGroupPtr &group)
{
    if (!isContainsGroup(group))
        return;
    applyGroupToSums(*group, -1);
}

void AppDependenciesList::onDependencyGroupDidChanged(const AppDependencyGroupPtr &group)
{
    if (!isContainsGroup(group))
        return;
    applyGroupToSums(*group, +1);
    // An emptied group is dropped only after its numbers are applied. From then on isContainsGroup
    // is false for it, and its later events leave the totals alone.
    if (group->getCountOfItems() == 0)
        m_arrGroups.remove(group->getName());
    notifyListenerThatListChanged();
}

void AppDependenciesList::addToRemoveList(const AppDependencyItemPtr &item)
{
    // A repeated insert ends here, so a size is not counted twice. An unknown size is left out now
    // and added by onDependencyItemDidCalculateSize.
    if (!m_arrRemoveList.insert(item))
        return;
    if (!item->isNeedCalculateSize())
        m_nRemoveListSize += item->getSize();
}

void AppDependenciesList::takeFromRemoveList(const AppDependencyItemPtr &item)
{
    if (!m_arrRemoveList.erase(item))
        return;
    // An item's size may have grown since it was added: taking 120 from a sum of 100 stops at 0
    // instead of going below. The reset for an empty list clears what is left when sizes have
    // shrunk.
    if (!item->isNeedCalculateSize())
        m_nRemoveListSize -= std::min(m_nRemoveListSize, item->getSize());
    if (m_arrRemoveList.empty())
        m_nRemoveListSize = 0;
}

void AppDependenciesList::onDependencyItemSelectionDidChanged(const AppDependencyItemPtr &item, const AppDependencyGroupPtr &group)
{
    const bool selected = item->isSelectedForRemove();
    const QString path = item->getPath();
    // The same path can be listed in several groups, and those entries must agree. The test for a
    // different state keeps two of them from answering each other without end.
    iterateAllDependencyItemsWithBlock([&](const AppDependencyItemPtr &other) {
        if (other != item && other->getPath() == path && other->isSelectedForRemove() != selected)
            other->setSelection(selected);
    });

    if (isContainsGroup(group) && group->isContainsItem(item)) {
        bool changed = false;
        if (selected) {
            if (!m_arrRemoveList.contains(item)) {
                addToRemoveList(item);
                changed = true;
            }
            // Ticking a folder ticks the items listed below it. Unticking has no such step here,
            // so those items keep their own ticks.
            setSelection(true, item);
        } else if (m_arrRemoveList.contains(item)) {
            takeFromRemoveList(item);
            changed = true;
        }
        if (m_arrRemoveList.empty())
            m_nRemoveListSize = 0;
        // The notices go out only after the remove list and the lower-level items are up to date,
        // and only if this item really entered or left the list.
        if (changed) {
            DependencyModelServices::postItemSelectionChanged();
            notifyListenerThatRemoveListChanged();
        }
    }
    notifyViewModelListenersThatSelectionChanged();
}

void AppDependenciesList::onDependencyItemDidCalculateSize(const AppDependencyItemPtr &item, const AppDependencyGroupPtr &)
{
    if (!m_arrRemoveList.contains(item))
        return;
    // Completes addToRemoveList for an item ticked before its size was known. Each call adds the
    // size, so it must come once per such item.
    m_nRemoveListSize += item->getSize();
    DependencyModelServices::postItemSelectionChanged();
}

void AppDependenciesList::onDependencyItemDidAddedToGroup(const AppDependencyItemPtr &item, const AppDependencyGroupPtr &group)
{
    notifyListenerThatItemAdded(item, group);
}

void AppDependenciesList::onDependencyItemWillRemovedFromGroup(const AppDependencyItemPtr &item, const AppDependencyGroupPtr &group)
{
    // This has to happen before the removal: afterwards the group no longer contains the item, the
    // test would fail, and the item would stay in the remove list.
    if (isContainsGroup(group) && group->isContainsItem(item) && m_arrRemoveList.contains(item))
        takeFromRemoveList(item);
}

void AppDependenciesList::onDependencyItemDidRemovedFromGroup(const AppDependencyItemPtr &item, const AppDependencyGroupPtr &group)
{
    notifyListenerThatItemRemoved(item, group);
}

// ---------------------------------------------------------------------------------------------
// Selection memory

void SelectionMemory::saveSelectionOfList(const std::shared_ptr<AppsListContents> &list)
{
    if (!list)
        return;
    list->iterateAllItemsWithAction([this](const AppsContainerPtr &item) { saveSelectionOfAppItem(item); });
}

void SelectionMemory::saveSelectionOfAppItem(const AppsContainerPtr &appItem)
{
    if (!appItem)
        return;
    const std::shared_ptr<AppDependenciesList> list = appItem->getDependencies();
    if (!list)
        return;
    // Only ticked items are stored, and as paths, so applySelectionToList can tick items but never
    // untick them.
    for (const AppDependencyItemPtr &item : list->getRemoveList())
        saveSelectionInDomainIdentifier(appItem->domainIdentifier(), item->getPath());
}

void SelectionMemory::saveSelectionInDomainIdentifier(const DomainIdentifierPtr &identifier, const QString &path)
{
    if (!identifier || path.isNull())
        return;
    // Paths of one application share a set, so repeated saves add to it and duplicates collapse.
    m_selection[identifier->uniqueIdentifier()].insert(path);
}

void SelectionMemory::applySelectionToList(const std::shared_ptr<AppsListContents> &list) const
{
    if (!list)
        return;
    const std::shared_ptr<AppDependencyItemGenerator> &generator = AppDependencyItemGenerator::GetInstance();
    for (auto it = m_selection.cbegin(); it != m_selection.cend(); ++it) {
        const DomainIdentifierPtr identifier = DomainIdentifierBuilder::restore(it.key());
        if (!identifier)
            continue;
        const AppsContainerPtr app = list->getAppWithIdentifier(identifier);
        const std::shared_ptr<AppDependenciesList> dependencies = app ? app->getDependencies() : nullptr;
        if (!dependencies)
            continue;
        for (const QString &path : it.value()) {
            const AppDependencyItemPtr item = generator->getCachedItemByPath(path);
            // The item is looked up by path alone, so it is ticked only if this application's list
            // really contains it. Stored paths with no cached item are passed over.
            if (item && dependencies->isContainsItem(item))
                item->setSelection(true);
        }
    }
}

} // namespace purgo
