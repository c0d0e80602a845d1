/*
 * Ties one application entry to the list of its related files. Commands flow down: selection
 * rules, merges and subtractions walk the list's groups by name and act on the items in them.
 * Events flow up: the list calls back into the container, which first refreshes the owning entry
 * and then tells the applications list or the details view. The entry and both listeners are held
 * weakly, so each use locks them and copes with their being gone. Questions about state are
 * answered from the list at the time of the call; nothing is cached here.
 */
#include "engine/apps-model/DependenciesContainer.h"

#include "engine/leftovers-engine/AppDependencyGroup.h"
#include "engine/leftovers-engine/AppDependencyGroupName.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/leftovers-engine/DependencyModelServices.h"
#include "engine/files/PathsGenerator.h"
#include "foundation/utilities/StringExtensions.h"

#include <atomic>

namespace purgo {

namespace {

// Incremented before use, so the first container gets 1. Being atomic, it gives distinct numbers
// even to containers created on different threads.
std::atomic<std::int64_t> g_lastContainerUid{0};

// Turns the items' force-selection switch on for one selection rule and restores it afterwards.
class ForcedSelection final
{
public:
    ForcedSelection() : m_wasEnabled(AppDependencyItem::isForceSelectionEnabled()) { AppDependencyItem::EnableForceSelection(); }
    ~ForcedSelection()
    {
        // The switch is shared by all items. Restoring the earlier state, rather than plainly
        // turning it off, lets a nested scope end without cancelling the outer one.
        if (!m_wasEnabled)
            AppDependencyItem::DisableForceSelection();
    }
    ForcedSelection(const ForcedSelection &) = delete;
    ForcedSelection &operator=(const ForcedSelection &) = delete;

private:
    const bool m_wasEnabled;
};

// Calls `block` with every item of the group by index, skipping missing ones.
void forEachItemByIndex(const AppDependencyGroup &group, const std::function<void(const AppDependencyItemPtr &)> &block)
{
    // The count is read once before the loop, so a block should not add or remove items of this
    // group; the callers here only read items or set their selection.
    const std::int64_t count = group.getCountOfItems();
    for (std::int64_t index = 0; index < count; ++index) {
        if (const AppDependencyItemPtr item = group.getItemWithIndex(index))
            block(item);
    }
}

} // namespace

DependenciesContainer::DependenciesContainer(Private, const AppsContainerPtr &appItem)
    : m_uid(++g_lastContainerUid)
    , m_appItem(appItem)
{
}

// Creation takes two steps because the list needs shared pointers to the container, which do not
// exist while its constructor runs. The other methods use m_dependenciesList without a null check,
// so a container must come from here; the Private argument keeps outside code from constructing
// one directly.
std::shared_ptr<DependenciesContainer> DependenciesContainer::make(const AppsContainerPtr &appItem)
{
    auto container = std::make_shared<DependenciesContainer>(Private{}, appItem);
    container->m_dependenciesList = AppDependenciesList::make(container, container);
    return container;
}

void DependenciesContainer::performCompleteRemoveSelection()
{
    // The list itself refuses the change while the applications are being scanned.
    const ForcedSelection forced;
    m_dependenciesList->setSelection(true);
}

void DependenciesContainer::performResetSelectionWithResetPreviousState(bool reset, bool keepCommonFiles)
{
    const ForcedSelection forced;
    for (const QString &groupName : m_dependenciesList->getFastNamesOfGroups()) {
        const AppDependencyGroupPtr group = m_dependenciesList->getGroupWithName(groupName);
        if (!group)
            continue;
        const bool serviceFiles = AppDependencyGroup::canSelectForRemoveServiceFiles(groupName);
        forEachItemByIndex(*group, [&](const AppDependencyItemPtr &item) {
            bool target = false;
            if (serviceFiles && keepCommonFiles)
                target = !item->isShared();
            else if (serviceFiles)
                target = item->isHighLevelItem() && !item->hasLowerLevelItems();
            // With `reset` each item is set to exactly its target, so items outside the
            // service-file groups are cleared. Without it the rule only adds: a shared service
            // file with keepCommonFiles has the target false, and loses its selection in the first
            // case but keeps it in the second.
            if (reset)
                item->setSelection(target);
            else if (target)
                item->setSelection(true);
        });
    }
}

bool DependenciesContainer::hasItemsForResetSelection() const
{
    for (const QString &groupName : m_dependenciesList->getFastNamesOfGroups()) {
        if (!AppDependencyGroup::canSelectForRemoveServiceFiles(groupName))
            continue;
        const AppDependencyGroupPtr group = m_dependenciesList->getGroupWithName(groupName);
        if (group && group->getCountOfItems() > 0)
            return true;
    }
    return false;
}

void DependenciesContainer::addAllItemsTo(const std::shared_ptr<DependenciesContainerProtocol> &target, bool withBinaries)
{
    if (!target)
        return;
    const std::shared_ptr<AppDependenciesList> targetList = target->dependenciesList();
    for (const QString &groupName : m_dependenciesList->getFastNamesOfGroups()) {
        if (!withBinaries && groupName == AppDependencyGroup::GetBinariesGroupName())
            continue;
        const AppDependencyGroupPtr group = m_dependenciesList->getGroupWithName(groupName);
        if (!group)
            continue;
        for (const AppDependencyItemPtr &item : group->buildCopyOfItemsArray())
            targetList->addDependencyItem(item, groupName, true);
    }
}

void DependenciesContainer::addFileItem(const std::shared_ptr<DepFileItem> &fileItem)
{
    // When the generator makes no item of the file, nothing is added and the caller is not told.
    if (const AppDependencyItemPtr item = AppDependencyItemGenerator::GetInstance()->createWithDepItem(fileItem))
        addAppDependencyItem(item);
}

void DependenciesContainer::addAppDependencyItem(const std::shared_ptr<AppDependencyItem> &item)
{
    m_dependenciesList->addDependencyItem(item);
}

void DependenciesContainer::removeAllItemsFrom(const std::shared_ptr<DependenciesContainerProtocol> &source)
{
    if (!source)
        return;
    const std::shared_ptr<AppDependenciesList> sourceList = source->dependenciesList();
    for (const QString &groupName : sourceList->getFastNamesOfGroups()) {
        const AppDependencyGroupPtr group = sourceList->getGroupWithName(groupName);
        if (!group)
            continue;
        // The loop runs over a copy of the group's items because `source` may be this very
        // container, and then each removal changes the group being walked.
        for (const AppDependencyItemPtr &item : group->buildCopyOfItemsArray())
            m_dependenciesList->removeItem(item, groupName);
    }
}

void DependenciesContainer::removeAllItemsRemovedByUser()
{
    m_dependenciesList->removeAllItemsRemovedByUser();
}

bool DependenciesContainer::isAllBinariesInTrash() const
{
    const QString trash = PathsGenerator::GetInstance().buildTrashDirectory();
    const AppDependencyGroupPtr executables = m_dependenciesList->getGroupWithName(AppDependencyGroup::GetBinariesGroupName());
    // An entry without executables must answer false here; the check below starts from true and
    // would otherwise report an empty group as trashed.
    if (!executables || executables->getCountOfItems() == 0)
        return false;
    bool allInTrash = true;
    forEachItemByIndex(*executables, [&](const AppDependencyItemPtr &item) {
        const QString path = item->getPathOfItem();
        // Items without a path have no say. The walk cannot be stopped early, so testing
        // allInTrash first spares the folder comparison once one executable is found elsewhere.
        if (allInTrash && !path.isEmpty() && !StringParentFolder::isInFolder(path, trash))
            allInTrash = false;
    });
    return allInTrash;
}

int DependenciesContainer::getRemoveState() const
{
    return m_dependenciesList->getRemoveState();
}

void DependenciesContainer::setSelection(bool selected)
{
    m_dependenciesList->setSelection(selected);
}

void DependenciesContainer::selectWithKeepCommonServiceFiles()
{
    for (const QString &groupName : m_dependenciesList->buildOrderedNamesOfGroups()) {
        const AppDependencyGroupPtr group = m_dependenciesList->getGroupWithName(groupName);
        if (!group)
            continue;
        const bool executables = group->getType() == 0;
        // What may be another product's is never selected with the rest.
        if (group->getType() == AppDependencyGroupName::Uncertain)
            continue;
        forEachItemByIndex(*group, [&](const AppDependencyItemPtr &item) {
            // This only switches selection on. A shared file outside the executables is left as it
            // was, so one selected earlier stays selected.
            if (executables || !item->isShared())
                item->setSelection(true);
        });
    }
    // Listeners are told once, after the whole pass, when the items already hold their final
    // state.
    m_dependenciesList->notifyViewModelListenersThatSelectionChanged();
}

bool DependenciesContainer::hasAnySelected() const
{
    bool found = false;
    m_dependenciesList->iterateAllDependencyItemsWithBlock([&found](const AppDependencyItemPtr &item) {
        if (item->isSelectedForRemove())
            found = true;
    });
    return found;
}

bool DependenciesContainer::hasAnyPossibleToSelect() const
{
    // Selecting the entry leaves the files of uncertain ownership as they are.
    bool found = false;
    m_dependenciesList->iterateAllDependencyGroupsWithBlock([&found](const AppDependencyGroupPtr &group) {
        if (group->getType() == AppDependencyGroupName::Uncertain)
            return;
        group->iterateAllDependencyItemsWithBlock([&found](const AppDependencyItemPtr &item) {
            // Items already selected do not count, so the answer turns false once everything that
            // can be selected is.
            if (item->isCanBeSelectedForRemove() && !item->isSelectedForRemove())
                found = true;
        });
    });
    return found;
}

bool DependenciesContainer::isAllServiceFilesSelected() const
{
    for (const QString &groupName : m_dependenciesList->getFastNamesOfGroups()) {
        if (!AppDependencyGroup::canSelectForRemoveServiceFiles(groupName))
            continue;
        const AppDependencyGroupPtr group = m_dependenciesList->getGroupWithName(groupName);
        // Only an unselected item gives false. An entry with no service files therefore counts as
        // fully selected; hasItemsForResetSelection tells the two cases apart.
        if (group && group->hasUnselectedItem())
            return false;
    }
    return true;
}

bool DependenciesContainer::isCanChangeSelection() const
{
    return !DependencyModelServices::isAppsListScanning();
}

bool DependenciesContainer::isSizeCalculated() const
{
    if (DependencyModelServices::isAppsListScanning())
        return false;
    return m_dependenciesList->isAllDependenciesCalculated();
}

std::int64_t DependenciesContainer::getTotalSize() const
{
    // Zero also stands for "not known yet", during a scan or while sizes are still being
    // calculated. Ask isSizeCalculated to tell it from a real total of zero.
    return isSizeCalculated() ? m_dependenciesList->getTotalSize() : 0;
}

std::uint64_t DependenciesContainer::getSizeOfDependenciesInRemoveList() const
{
    return m_dependenciesList->getSizeOfDependenciesInRemoveList();
}

void DependenciesContainer::onItemsOfGroupChanged(const AppDependencyGroupPtr &group)
{
    if (!group)
        return;
    const AppsContainerPtr owner = getAppItem();
    if (owner) {
        // Any change can alter what a leftover entry shows, since it is described by its files.
        // Another entry is refreshed only when the changed group holds application infos.
        if (owner->isLeftover())
            owner->updateLeftoverInfoBecauseItemsChanged();
        else if (group->isContainsAppInfos())
            owner->updateInfoBecausePathsChanged();
    }
    // This comes after the owner's refresh so that the view reads the updated entry. The owner
    // passed on may be null.
    if (const std::shared_ptr<AppItemUserListener> user = userListener())
        user->onAppItemDependenciesChanged(owner);
}

void DependenciesContainer::onDepencyItemAdded(const AppDependencyItemPtr &, const AppDependencyGroupPtr &group)
{
    onItemsOfGroupChanged(group);
}

void DependenciesContainer::onDepencyItemRemoved(const AppDependencyItemPtr &, const AppDependencyGroupPtr &group)
{
    onItemsOfGroupChanged(group);
}

void DependenciesContainer::onDependencyRemoveListChangedIn(const std::shared_ptr<AppDependenciesList> &list)
{
    if (list != m_dependenciesList)
        return;
    if (const std::shared_ptr<AppItemListener> appsList = listener())
        appsList->onAppItemSelectionChanged(getAppItem());
}

void DependenciesContainer::onDependenciesListChanged(const std::shared_ptr<AppDependenciesList> &list)
{
    // The strong pointer is kept for the whole method: if the applications list drops the entry in
    // onAppItemRemoved, the entry still lives when the details view is told below.
    const AppsContainerPtr owner = getAppItem();
    const std::shared_ptr<AppItemListener> appsList = listener();
    if (list && list == m_dependenciesList && appsList) {
        // A list left without any dependencies means that the entry itself goes from the
        // applications list.
        if (list->getTotalCountOfDependencies() > 0)
            appsList->onAppItemDependenciesChanged(owner);
        else
            appsList->onAppItemRemoved(owner);
    }
    if (const std::shared_ptr<AppItemUserListener> user = userListener())
        user->onAppItemDependenciesChanged(owner);
}

} // namespace purgo
