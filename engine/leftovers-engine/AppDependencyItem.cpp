/*
 * Implements the selectable, removable entries of a dependency list, and the cache that shares
 * them by path. An item wraps a file's data and holds weak links to its owning groups, keyed by
 * the owner's identifier; questions about sharing walk from delegate to group, list, container and
 * app. State changes are stored first and then reported to the live delegates. Items come from the
 * make functions, which set the self link that later calls rely on. Dock icon and login entries
 * have no file data, so they use prefixed paths and removers of their own.
 */
#include "engine/leftovers-engine/AppDependencyItem.h"

#include "engine/apps/protocols/DependenciesContainerProtocol.h"
#include "engine/leftovers-engine/AppDependenciesList.h"
#include "engine/leftovers-engine/AppDependencyGroup.h"
#include "engine/leftovers-engine/BundleTreeNode.h"
#include "engine/leftovers-engine/DependencyModelServices.h"
#include "engine/files/BundleDepFileItem.h"
#include "engine/files/PathsGenerator.h"
#include "engine/removal-protocols/ExtensionItems.h"
#include "engine/removal-protocols/RemoveAccumulator.h"
#include "engine/removal-protocols/UnifiedRemoveWorkers.h"
#include "foundation/utilities/FileManagerUtils.h"
#include "foundation/utilities/StringExtensions.h"
#include "foundation/utilities/WorkspaceIcons.h"
#include "platform/Dispatch.h"

#include <algorithm>

namespace purgo {

namespace {

// Process-wide and on at start. While on, setSelection ignores isCanChangeSelection, but
// isCanBeSelectedForRemove still applies.
std::atomic<bool> g_forceSelection{true};

/// What a group leads to: its list's container and the container's entry.
struct DelegateOwner
{
    AppDependencyGroupPtr group;
    DependenciesContainerProtocolPtr container;
    AppsContainerPtr app;
};

// Walks delegate, group, list, container and app, stopping at the first null. The result can
// therefore be filled in part: a group without a list gives a group but no container or app.
// Callers test the field they need.
DelegateOwner ownerOfDelegate(const AppDependencyItemDelegatePtr &delegate)
{
    DelegateOwner owner;
    if (!delegate)
        return owner;
    owner.group = delegate->getItemDependencyGroup();
    if (!owner.group)
        return owner;
    const std::shared_ptr<AppDependenciesList> list = owner.group->getGroupDependenciesList();
    owner.container = list ? list->container() : nullptr;
    owner.app = owner.container ? owner.container->getAppItem() : nullptr;
    return owner;
}

// "/Applications/Foo.app" gives "Foo.app". Text without a slash is returned whole, and a path
// ending in a slash gives an empty name.
QString lastPathComponent(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

QString withoutExtension(const QString &name)
{
    // Only the last dot counts, and not at position 0: "Foo.app" gives "Foo", "a.tar.gz" gives
    // "a.tar", and ".hidden" stays as it is.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Creation

AppDependencyItem::AppDependencyItem(Private, DepFileItemPtr depItem)
    : m_pDepItem(std::move(depItem))
    , m_pFileItem(m_pDepItem ? m_pDepItem->getFileItem() : nullptr)
    , m_pFileItemData(m_pFileItem ? m_pFileItem->getData() : nullptr)
    , m_sPath(m_pFileItem ? m_pFileItem->buildFullPath() : QString(QLatin1String("")))
{
}

AppDependencyItem::~AppDependencyItem() = default;

// Finishes what the constructor can't do: the owning shared_ptr exists only after make_shared
// returns, and both the self link and the listener registration need it. Each make function must
// call this before handing out its item.
void AppDependencyItem::adopt(const AppDependencyItemPtr &item)
{
    item->m_self = item;
    if (item->m_pFileItemData)
        item->m_pFileItemData->addListener(item);
}

// Neither reads nor fills the generator's cache, so a direct call can produce a second item for a
// path already cached. createWithDepItem is the way to get the shared one.
AppDependencyItemPtr AppDependencyItem::make(const DepFileItemPtr &depItem)
{
    auto item = std::make_shared<AppDependencyItem>(Private{}, depItem);
    adopt(item);
    return item;
}

// ---------------------------------------------------------------------------------------------
// Facts

QString AppDependencyItem::getUnifiedRemoveFileItemPath() const
{
    return m_sPath.isEmpty() ? QString() : m_sPath;
}

QString AppDependencyItem::getName() const
{
    const QString path = getPath();
    const QString name = path.isEmpty() ? QString() : StringFileManager::getDisplayNameAtPath(path);
    // Falls back to the last path component when no display name is found.
    return name.isEmpty() ? lastPathComponent(path) : name;
}

QImage AppDependencyItem::getIcon() const
{
    const QString path = getPath();
    // Without a path, the icon is looked up for a placeholder name instead of an empty string.
    return WorkspaceIcons::iconForFile(path.isEmpty() ? QStringLiteral("/NonExistent.file") : path);
}

std::uint64_t AppDependencyItem::getSize() const
{
    return m_pFileItemData ? m_pFileItemData->getSize() : 0;
}

QString AppDependencyItem::getDisplaySize() const
{
    // A size that still has to be calculated is shown as 0, whatever getSize returns at that
    // moment.
    return StringFileSize::convertToStringFromFileSize(isNeedCalculateSize() ? 0 : getSize());
}

std::optional<QDateTime> AppDependencyItem::getCreationDate() const
{
    return m_pFileItemData ? m_pFileItemData->getCreationDate() : std::nullopt;
}

std::optional<QDateTime> AppDependencyItem::getLastAccessDate() const
{
    return m_pFileItemData ? m_pFileItemData->getLastAccessDate() : std::nullopt;
}

std::optional<QDateTime> AppDependencyItem::getLastModificationDate() const
{
    return m_pFileItemData ? m_pFileItemData->lastModificationDate() : std::nullopt;
}

bool AppDependencyItem::isSizeCalculating() const
{
    // Items without file data, such as dock icons and login items, are never calculating and, in
    // isNeedCalculateSize, never need it.
    return m_pFileItemData && m_pFileItemData->isSizeCalculating();
}

bool AppDependencyItem::isNeedCalculateSize() const
{
    return m_pFileItemData && m_pFileItemData->isNeedCalculateSize();
}

std::int64_t AppDependencyItem::deepCount() const
{
    // An item without file data still counts as one entry.
    if (!m_pFileItemData)
        return 1;
    // The files a user counts: a folder counts the files (and packages) it holds, never itself
    // or the folders inside; a file, or a package the list shows as one entry, counts one.
    if (const auto tree = m_pFileItemData->subItems())
        return tree->countOfFilesAndPackages();
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Selection

void AppDependencyItem::EnableForceSelection()
{
    g_forceSelection.store(true);
}

void AppDependencyItem::DisableForceSelection()
{
    g_forceSelection.store(false);
}

bool AppDependencyItem::isForceSelectionEnabled()
{
    return g_forceSelection.load();
}

// Applies a selection request to the right item and passes the result on. The checks run in order:
// permission to change, permission to be selected, forwarding to an enclosing item, then whether
// the value changes at all.
void AppDependencyItem::setSelection(bool selected)
{
    if (!isCanChangeSelection() && !isForceSelectionEnabled())
        return;
    if (selected && !isCanBeSelectedForRemove()) {
        // The request is refused and the state stays the same, yet the notice is sent so that a
        // view already showing the new state can read the real one back. Deselecting never ends
        // here.
        notifyListenerThatItemSelectionChanged();
        return;
    }
    // An executable inside a listed folder hands the request to the folder's item, which then sets
    // all its executables. If that item no longer exists, the executable goes on and changes
    // itself.
    if (!isHighLevelItem()) {
        if (const AppDependencyItemPtr enclosing = highLevelItem()) {
            enclosing->setSelection(selected);
            return;
        }
    }
    // A repeated value sends no notice and does not reach the contained executables.
    if (selected == m_bIsSelected.load())
        return;
    // Stored before the notices go out, so a listener that reads the selection sees the new value.
    m_bIsSelected.store(selected);
    notifyListenerThatItemSelectionChanged();
    apps.invoke([selected](const AppDependencyItemPtr &executable) { executable->setSelectionFromParent(selected); });
}

// Must not go through setSelection: that would forward to the enclosing item, which already holds
// the new value and returns at once, leaving this item unchanged.
void AppDependencyItem::setSelectionFromParent(bool selected)
{
    m_bIsSelected.store(selected);
    notifyListenerThatItemSelectionChanged();
}

// Looks for a second distinct owner among single, non-leftover apps. Owners A, A and B give true
// at B; A together with a leftover gives false. With excludingSelected, an item already selected
// for removal is not reported.
bool AppDependencyItem::isSharedAndShouldBeUnselected(bool excludingSelected) const
{
    AppsContainerPtr first;
    for (const DelegateEntry &entry : liveDelegates()) {
        const AppsContainerPtr app = ownerOfDelegate(entry.delegate).app;
        if (!app || !app->isSingleAppItem() || app->isLeftover())
            continue;
        if (!first) {
            first = app;
            continue;
        }
        if (app == first)
            continue;
        if (!excludingSelected || !isSelectedForRemove())
            return true;
    }
    return false;
}

// Answers from the cache when it can. The owners are read without m_lock because liveDelegates
// takes that lock itself.
bool AppDependencyItem::isPartOfTheAppItself() const
{
    std::uint64_t generation = 0;
    {
        std::lock_guard guard(m_lock);
        if (m_isPartOfTheAppItselfCached)
            return *m_isPartOfTheAppItselfCached;
        generation = m_ownersGeneration;
    }
    // The owners are asked outside the lock; an answer computed while the owners changed is
    // returned but not kept.
    const bool answer = calculateIsPartOfTheAppItselfCached();
    std::lock_guard guard(m_lock);
    if (generation == m_ownersGeneration)
        m_isPartOfTheAppItselfCached = answer;
    return answer;
}

// Call this after changing the owners, with m_lock released. The reset drops the kept answer, and
// the raised count stops a running calculation from storing an old one: a reader that noted 4
// finds 5 and keeps nothing.
void AppDependencyItem::invalidateIsPartOfTheAppItselfCached()
{
    std::lock_guard guard(m_lock);
    m_isPartOfTheAppItselfCached.reset();
    ++m_ownersGeneration;
}

// One matching owner is enough; with no live owners the answer is false.
bool AppDependencyItem::calculateIsPartOfTheAppItselfCached() const
{
    for (const DelegateEntry &entry : liveDelegates()) {
        const AppsContainerPtr app = ownerOfDelegate(entry.delegate).app;
        if (app && app->isSingleAppItem() && app->isTheAppItself())
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Executables inside a listed folder

void AppDependencyItem::setIsHighLevelItem(bool highLevel)
{
    // The groups add or subtract the item's size on this notice, so it is sent only when the
    // level changes: a repeated value would count the size twice.
    if (m_isHighLevelItem.exchange(highLevel) == highLevel)
        return;
    const AppDependencyItemPtr me = self();
    for (const DelegateEntry &entry : liveDelegates())
        entry.delegate->onDependencyItemLevelChanged(me);
}

// The link is weak, so the result is null both for an item that was never enclosed and for one
// whose enclosing item is gone.
AppDependencyItemPtr AppDependencyItem::highLevelItem() const
{
    std::lock_guard guard(m_linksLock);
    return m_highLevelItem.lock();
}

void AppDependencyItem::setHighLevelItem(const AppDependencyItemPtr &item)
{
    std::lock_guard guard(m_linksLock);
    m_highLevelItem = item;
}

// Links both ways: the back link carries selection requests up to this item, and apps carries the
// result down. The executable's level flag is not touched here; setIsHighLevelItem changes it
// separately.
void AppDependencyItem::addContainedExecutable(const AppDependencyItemPtr &executable)
{
    if (!executable)
        return;
    executable->setHighLevelItem(self());
    apps.addListener(executable);
}

void AppDependencyItem::removeContainedExecutable(const AppDependencyItemPtr &executable)
{
    if (!executable)
        return;
    // Clears the back link, so from here on the executable handles its own selection. Its current
    // selection is kept.
    executable->setHighLevelItem(nullptr);
    apps.removeListener(executable);
}

// ---------------------------------------------------------------------------------------------
// Owning groups

std::optional<std::int64_t> AppDependencyItem::getAppUIDfromDelegate(const AppDependencyItemDelegatePtr &delegate)
{
    // The container's identifier is the key of m_arrDelegates. A group outside a list, or a list
    // without a container, has no key.
    const DependenciesContainerProtocolPtr container = ownerOfDelegate(delegate).container;
    if (!container)
        return std::nullopt;
    return container->getUniqueIdentifier();
}

// Registers an owning group on the main queue. Both pointers are captured weakly, so a waiting
// call keeps neither the item nor the group alive, and it does nothing if the item is gone by
// then.
void AppDependencyItem::addDelegate(const AppDependencyItemDelegatePtr &delegate)
{
    const std::weak_ptr<AppDependencyItem> weakSelf = m_self;
    const std::weak_ptr<AppDependencyItemDelegate> weakDelegate = delegate;
    platform::onMain([weakSelf, weakDelegate] {
        const AppDependencyItemPtr item = weakSelf.lock();
        if (!item)
            return;
        const AppDependencyItemDelegatePtr live = weakDelegate.lock();
        // Each owner has one slot, so a second group of the same container replaces the first. A
        // delegate that has died or has no container gives no key and is not stored.
        if (const std::optional<std::int64_t> key = getAppUIDfromDelegate(live)) {
            {
                std::lock_guard guard(item->m_lock);
                item->m_arrDelegates[*key] = live;
            }
            // Takes m_lock itself, so the block above has to release it first.
            item->invalidateIsPartOfTheAppItselfCached();
        }
        // A new owner can turn leftover entries for the same file into duplicates, so the owners
        // are checked again after each call.
        item->checkIsNeedRemoveLeftOversDelegates();
    });
}

void AppDependencyItem::removeDelegate(const AppDependencyItemDelegatePtr &delegate)
{
    const std::weak_ptr<AppDependencyItem> weakSelf = m_self;
    // The key is taken now: by the time the main queue runs, the group may have left its list.
    const std::optional<std::int64_t> key = getAppUIDfromDelegate(delegate);
    // Used only to compare addresses in the queued block and never dereferenced, since the group
    // may be destroyed by then.
    const AppDependencyItemDelegate *identity = delegate.get();
    platform::onMain([weakSelf, key, identity] {
        const AppDependencyItemPtr item = weakSelf.lock();
        if (!item || !key)
            return;
        {
            std::lock_guard guard(item->m_lock);
            const auto it = item->m_arrDelegates.find(*key);
            if (it == item->m_arrDelegates.end())
                return;
            // A later group of the same owner replaced this one: keep it.
            const AppDependencyItemDelegatePtr current = it->second.lock();
            // An expired entry passes this test and is erased, as nothing live is lost with it.
            if (current && current.get() != identity)
                return;
            item->m_arrDelegates.erase(it);
        }
        item->invalidateIsPartOfTheAppItselfCached();
    });
}

void AppDependencyItem::removeDelegatesRelatedWithAppItem(const std::shared_ptr<AppsContainer> &appItem)
{
    std::vector<std::int64_t> keys;
    // The keys are gathered first and erased afterwards, so groups, lists and containers are not
    // called while m_lock is held. A null appItem matches nothing.
    for (const DelegateEntry &entry : liveDelegates()) {
        if (appItem && ownerOfDelegate(entry.delegate).app == appItem)
            keys.push_back(entry.key);
    }
    {
        std::lock_guard guard(m_lock);
        for (const std::int64_t key : keys)
            m_arrDelegates.erase(key);
    }
    invalidateIsPartOfTheAppItselfCached();
}

// Takes a snapshot of strong pointers under the lock. Callers loop over it with the lock released,
// so a callback may add or remove delegates without breaking the loop, and no delegate dies
// halfway. Keys of expired entries go to stale when the caller asks for them.
std::vector<AppDependencyItem::DelegateEntry> AppDependencyItem::liveDelegates(std::vector<std::int64_t> *stale) const
{
    std::vector<DelegateEntry> entries;
    std::lock_guard guard(m_lock);
    entries.reserve(m_arrDelegates.size());
    for (const auto &[key, weak] : m_arrDelegates) {
        if (AppDependencyItemDelegatePtr delegate = weak.lock())
            entries.push_back(DelegateEntry{key, std::move(delegate)});
        else if (stale)
            stale->push_back(key);
    }
    return entries;
}

void AppDependencyItem::clearDelegatesKeysIfNeeded(const std::vector<std::int64_t> &stale)
{
    if (stale.empty())
        return;
    {
        std::lock_guard guard(m_lock);
        for (const std::int64_t key : stale) {
            const auto it = m_arrDelegates.find(key);
            // Checked again under the lock, because a new group may have taken the key since the
            // snapshot was made; such an entry stays.
            if (it != m_arrDelegates.end() && it->second.expired())
                m_arrDelegates.erase(it);
        }
    }
    invalidateIsPartOfTheAppItselfCached();
}

void AppDependencyItem::iterateDelegatesWithBlock(const std::function<void(const AppDependencyItemDelegatePtr &)> &block) const
{
    for (const DelegateEntry &entry : liveDelegates())
        block(entry.delegate);
}

// The block gets the result of getItemDependencyGroup as it is, null included;
// addAppDepGroupsToSet filters nulls out.
void AppDependencyItem::enumerateGroups(const std::function<void(const AppDependencyGroupPtr &)> &block) const
{
    for (const DelegateEntry &entry : liveDelegates())
        block(entry.delegate->getItemDependencyGroup());
}

// Adds to what the set already holds, so several items can be gathered into one set and an app
// they share appears once.
void AppDependencyItem::addAppItemsToSet(std::unordered_set<std::shared_ptr<AppsContainer>> &set) const
{
    for (const DelegateEntry &entry : liveDelegates()) {
        if (AppsContainerPtr app = ownerOfDelegate(entry.delegate).app)
            set.insert(std::move(app));
    }
}

void AppDependencyItem::addAppDepGroupsToSet(std::unordered_set<AppDependencyGroupPtr> &set) const
{
    for (const DelegateEntry &entry : liveDelegates()) {
        if (AppDependencyGroupPtr group = entry.delegate->getItemDependencyGroup())
            set.insert(std::move(group));
    }
}

// Counts entries, not live groups: an expired delegate is included until a notice or a removal
// clears it.
std::size_t AppDependencyItem::delegatesCount() const
{
    std::lock_guard guard(m_lock);
    return m_arrDelegates.size();
}

// Asks each owning group to drop this item. The snapshot keeps the loop valid while those removals
// change the delegate map.
void AppDependencyItem::removeFromModel()
{
    const AppDependencyItemPtr me = self();
    for (const DelegateEntry &entry : liveDelegates()) {
        if (const AppDependencyGroupPtr group = entry.delegate->getItemDependencyGroup())
            group->removeDependencyItem(me);
    }
}

bool AppDependencyItem::checkIsRemovedByUser() const
{
    const QString path = getPath();
    // An item without a path counts as removed.
    if (path.isEmpty())
        return true;
    // Symbolic links are not followed, so a link whose target is missing still counts as present.
    if (!FileManagerUtils::fileExistsWithoutTraversingSymbolicLinkAtPath(path))
        return true;
    // A file that was moved to the Trash counts as removed although it still exists.
    return PathsGenerator::GetInstance().pathInTrash(path);
}

// Takes the item out of leftover groups once something other than a leftover owns it too. Owners
// without an app are not counted.
void AppDependencyItem::checkIsNeedRemoveLeftOversDelegates()
{
    std::int64_t owners = 0;
    std::vector<AppDependencyGroupPtr> leftoverGroups;
    for (const DelegateEntry &entry : liveDelegates()) {
        const DelegateOwner owner = ownerOfDelegate(entry.delegate);
        if (!owner.app)
            continue;
        ++owners;
        if (owner.app->isLeftover())
            leftoverGroups.push_back(owner.group);
    }
    // Acts only on a mix. Three owners with one leftover give 1 against 3, so the leftover group
    // loses the item; two leftovers out of two give 2 against 2 and both stay.
    if (leftoverGroups.empty() || std::int64_t(leftoverGroups.size()) == owners)
        return;
    const QString path = getPath();
    for (const AppDependencyGroupPtr &group : leftoverGroups)
        group->removeDependencyItemWithPath(path);
}

// When several leftover entries hold this item, keeps it in the best-ranked one and removes it
// from the others. Owners that are not leftovers are ignored.
void AppDependencyItem::removeLeftoverDuplicates()
{
    struct Candidate
    {
        AppWithGroup pair;
        bool hasUniqueItems = false;
        bool hasSeveralItems = false;
        QString uniqueIdentifier;
    };
    // The ranking facts are read once per candidate, so the sort compares fixed values even if a
    // list changes meanwhile.
    std::vector<Candidate> candidates;
    for (const DelegateEntry &entry : liveDelegates()) {
        const DelegateOwner owner = ownerOfDelegate(entry.delegate);
        if (!owner.app || !owner.app->isLeftover() || !owner.group)
            continue;
        Candidate candidate;
        candidate.pair = AppWithGroup{owner.app, owner.group->getName()};
        if (const std::shared_ptr<AppDependenciesList> list = owner.app->getDependencies()) {
            candidate.hasUniqueItems = list->hasUniqueItems();
            candidate.hasSeveralItems = list->getTotalCountOfDependencies() > 1;
        }
        candidate.uniqueIdentifier = owner.app->domainIdentifier() ? owner.app->domainIdentifier()->uniqueIdentifier() : QString();
        candidates.push_back(std::move(candidate));
    }
    if (candidates.size() < 2)
        return;
    // Unique items first, then lists of more than one item, then by identifier.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate &a, const Candidate &b) {
        if (a.hasUniqueItems != b.hasUniqueItems)
            return a.hasUniqueItems;
        if (a.hasSeveralItems != b.hasSeveralItems)
            return a.hasSeveralItems;
        // Makes the choice independent of delegate order when identifiers differ. If A has unique
        // items and B and C do not, A wins; if all else is equal, "com.a" comes before "com.b".
        return a.uniqueIdentifier < b.uniqueIdentifier;
    });
    const AppDependencyItemPtr me = self();
    // Starts at 1 because the candidate at 0 keeps the item.
    for (std::size_t i = 1; i < candidates.size(); ++i) {
        if (const std::shared_ptr<AppDependenciesList> list = candidates[i].pair.app->getDependencies())
            list->removeItem(me, candidates[i].pair.groupName);
    }
}

// ---------------------------------------------------------------------------------------------
// Notices

void AppDependencyItem::notifyDelegates(const std::function<void(const AppDependencyItemDelegatePtr &)> &call)
{
    // Expired keys are collected along with the snapshot but cleared only after the calls, so
    // clean-up needs no separate pass over the map.
    std::vector<std::int64_t> stale;
    const std::vector<DelegateEntry> entries = liveDelegates(&stale);
    for (const DelegateEntry &entry : entries)
        call(entry.delegate);
    clearDelegatesKeysIfNeeded(stale);
}

void AppDependencyItem::notifyListenerThatItemSizeWasCalculated()
{
    const AppDependencyItemPtr me = self();
    notifyDelegates([&me](const AppDependencyItemDelegatePtr &delegate) { delegate->onDependencyItemDidCalculateSize(me); });
}

// Groups are told first, then the view model listener, so a view reacting here finds the groups
// already notified. The listener is copied out under m_linksLock and called without it.
void AppDependencyItem::notifyListenerThatItemSelectionChanged()
{
    const AppDependencyItemPtr me = self();
    notifyDelegates([&me](const AppDependencyItemDelegatePtr &delegate) { delegate->onDependencyItemSelectionChanged(me); });
    if (const std::shared_ptr<AppDependencyItemViewModelListener> listener = viewModelListener())
        listener->onDependecyItemSelectionDidChange(me);
}

void AppDependencyItem::notifyListenerThatItemRemoved()
{
    const AppDependencyItemPtr me = self();
    notifyDelegates([&me](const AppDependencyItemDelegatePtr &delegate) { delegate->onDependencyItemWasRemoved(me); });
}

std::shared_ptr<AppDependencyItemViewModelListener> AppDependencyItem::viewModelListener() const
{
    std::lock_guard guard(m_linksLock);
    return m_viewModelListener.lock();
}

void AppDependencyItem::setViewModelListener(const std::shared_ptr<AppDependencyItemViewModelListener> &listener)
{
    std::lock_guard guard(m_linksLock);
    m_viewModelListener = listener;
}

// ---------------------------------------------------------------------------------------------
// Removal

std::optional<RemovedItemDataCollected> AppDependencyItem::generateCachedRemoveData() const
{
    if (!m_pDepItem || !m_pDepItem->isBundleDepItem())
        return std::nullopt;
    // The static cast relies on the isBundleDepItem test above; other items have no record to
    // send.
    return std::static_pointer_cast<BundleDepFileItem>(m_pDepItem)->generateRemoveDataForSending();
}

std::optional<RemovedItemDataCollected> AppDependencyItem::cachedRemoveData() const
{
    std::lock_guard guard(m_lock);
    // Returns a copy, so the caller can use the record after the lock is released and after a
    // later removal replaces it.
    return m_cachedRemoveData ? std::optional<RemovedItemDataCollected>(*m_cachedRemoveData) : std::nullopt;
}

// Builds the removal record before the file is handed to the remover, so the completion handler
// only has to read the kept copy. A new attempt replaces the record of an earlier one, with null
// if there is none.
void AppDependencyItem::removeItemWithListener(const UnifiedRemoveItemListenerPtr &listener)
{
    {
        // Generated before m_lock is taken, which keeps the lock for the pointer swap alone.
        std::optional<RemovedItemDataCollected> record = generateCachedRemoveData();
        auto kept = record ? std::make_unique<const RemovedItemDataCollected>(std::move(*record)) : nullptr;
        std::lock_guard guard(m_lock);
        m_cachedRemoveData = std::move(kept);
    }
    UnifiedFileRemover::GetInstance()->removeItem(std::static_pointer_cast<UnifiedRemoveFileItem>(self()), listener);
}

void AppDependencyItem::onUnifiedRemoveItemRemoveCompleted(bool completed, const std::optional<platform::Error> &)
{
    // A failed removal leaves the item in its groups and sends no record.
    if (!completed)
        return;
    // Held strongly, unlike in addDelegate: the groups may release the item during the removal
    // notice, and the record is still read from it afterwards.
    const AppDependencyItemPtr me = self();
    platform::onMain([me] {
        me->notifyListenerThatItemRemoved();
        if (const std::optional<RemovedItemDataCollected> record = me->cachedRemoveData())
            RemoveDataCollector::shared()->addData(record);
    });
}

// Items without a stored path add nothing to the paths to remove.
QSet<QString> AppDependencyItem::unifiedRemoveItemPaths() const
{
    if (m_sPath.isEmpty())
        return {};
    return {m_sPath};
}

void AppDependencyItem::enumerateUnifiedRemoveItemPaths(const std::function<void(const QString &path)> &block) const
{
    if (!m_sPath.isEmpty())
        block(m_sPath);
}

// Collects what has to be known before removal starts. An application is registered as such;
// anything else is registered by path, together with the applications found inside its bundle
// tree.
void AppDependencyItem::onUnifiedRemoverPrepareForRemove(RemoveAccumulator &accumulator)
{
    PreremovalAlertRegistry &alerts = accumulator.preremoveAlertManager();
    if (const BundleDepFileItemPtr bundle = BundleDepFileItem::ConvertFromDepFileItem(m_pDepItem)) {
        alerts.addApplicationToRemove(bundle);
    } else {
        if (!m_sPath.isEmpty())
            alerts.addPath(m_sPath);
        const auto node = m_pDepItem ? std::dynamic_pointer_cast<BundleTreeNode>(m_pDepItem->getCurrentBundleTree()) : nullptr;
        if (node) {
            for (const BundleDepFileItemPtr &application : node->getAppInfos())
                alerts.addApplicationToRemove(application);
        }
    }
    // Done for both cases above, so applications and plain files alike are covered by the
    // locked-file and volume steps.
    accumulator.lockedFilesManager().addAppDependencyItem(*this);
    accumulator.volumesCollector().addItem(*this);
}

// ---------------------------------------------------------------------------------------------
// Dock icon

AppDependencyDocIconItem::AppDependencyDocIconItem(Private p, QString appPath)
    : AppDependencyItem(p, nullptr)
    , m_sAppPath(std::move(appPath))
{
}

std::shared_ptr<AppDependencyDocIconItem> AppDependencyDocIconItem::make(const QString &appPath)
{
    auto item = std::make_shared<AppDependencyDocIconItem>(Private{}, appPath);
    adopt(item);
    // Caching uses getPath, so it has to wait until the derived object is complete. An item
    // already cached under the same key is replaced.
    AppDependencyItemGenerator::GetInstance()->cacheItem(item);
    return item;
}

QString AppDependencyDocIconItem::getPath() const
{
    // The prefix keeps this entry apart from the application itself in path-keyed look-ups:
    // "/Applications/Foo.app" becomes "#:DocIcon:/Applications/Foo.app". It is not a file path, so
    // icon and name use m_sAppPath.
    return QStringLiteral("#:DocIcon:") + m_sAppPath;
}

QImage AppDependencyDocIconItem::getIcon() const
{
    return WorkspaceIcons::iconForFile(m_sAppPath);
}

QString AppDependencyDocIconItem::getName() const
{
    return StringFileManager::getDisplayNameAtPath(m_sAppPath);
}

bool AppDependencyDocIconItem::checkIsRemovedByUser() const
{
    // Tests the Dock and not the disk: the entry counts as present while the Dock lists the
    // application, and an empty path counts as removed.
    return m_sAppPath.isEmpty() || !DependencyModelServices::isHasInDockApplicationWithPath(m_sAppPath);
}

void AppDependencyDocIconItem::removeItemWithListener(const UnifiedRemoveItemListenerPtr &listener)
{
    // Goes to the Dock remover and not the file remover, so the application at m_sAppPath is not
    // passed on as a file to delete.
    UnifiedDocIconRemover::GetInstance()->removeItem(std::static_pointer_cast<AppDependencyDocIconItem>(self()), listener);
}

void AppDependencyDocIconItem::onUnifiedRemoverPrepareForRemove(RemoveAccumulator &accumulator)
{
    // Registers the application's real path, not the prefixed key, and leaves out the locked-file
    // and volume steps of the base class.
    accumulator.preremoveAlertManager().addPath(m_sAppPath);
}

// ---------------------------------------------------------------------------------------------
// Login item

AppDependencyLoginItem::AppDependencyLoginItem(Private p, QString appPath, std::shared_ptr<const SessionLoginItemRecord> record,
                                               QString name)
    : AppDependencyItem(p, nullptr)
    , m_sAppPath(std::move(appPath))
    , m_sLoginItemName(std::move(name))
    , m_loginItemRecord(std::move(record))
{
}

std::shared_ptr<AppDependencyLoginItem> AppDependencyLoginItem::make(const QString &appPath,
                                                                     const std::shared_ptr<const SessionLoginItemRecord> &record,
                                                                     const QString &name)
{
    auto item = std::make_shared<AppDependencyLoginItem>(Private{}, appPath, record, name);
    adopt(item);
    AppDependencyItemGenerator::GetInstance()->cacheItem(item);
    return item;
}

std::shared_ptr<const SessionLoginItemRecord> AppDependencyLoginItem::getSessionLoginItemRecord() const
{
    // The record can be replaced through setLoginItemRecord, so it is copied out under its own
    // lock.
    std::lock_guard guard(m_recordLock);
    return m_loginItemRecord;
}

void AppDependencyLoginItem::setLoginItemRecord(const std::shared_ptr<const SessionLoginItemRecord> &record)
{
    std::lock_guard guard(m_recordLock);
    m_loginItemRecord = record;
}

QString AppDependencyLoginItem::getPath() const
{
    // As with the Dock icon, the prefix gives the entry a key of its own, so one application can
    // have a file, a Dock and a login entry in the cache together.
    return QStringLiteral("#:LoginItem:") + m_sAppPath;
}

QImage AppDependencyLoginItem::getIcon() const
{
    return WorkspaceIcons::iconForFile(m_sAppPath);
}

QString AppDependencyLoginItem::getName() const
{
    // A display name of "Foo.app" is shown as "Foo".
    return withoutExtension(StringFileManager::getDisplayNameAtPath(m_sAppPath));
}

bool AppDependencyLoginItem::checkIsRemovedByUser() const
{
    // Presence is decided by the session's login items holding this record; the application's file
    // is not looked at.
    return !DependencyModelServices::sessionLoginItemsHaveRecord(getSessionLoginItemRecord());
}

void AppDependencyLoginItem::removeItemWithListener(const UnifiedRemoveItemListenerPtr &listener)
{
    // Set before the removal begins, so it stays set even if the removal fails.
    DependencyModelServices::setStartupProgramsWasChanged(true);
    const auto me = std::static_pointer_cast<AppDependencyLoginItem>(self());
    // The callback holds the item strongly until the remover answers. The listener may be null,
    // and a failure reaches it as success == false without an error value.
    UnifiedLoginItemRemover::GetInstance()->removeItem(me, [me, listener](bool success) {
        if (listener)
            listener->onUnifiedItem(me, success, std::nullopt);
    });
}

// ---------------------------------------------------------------------------------------------
// Generator

AppDependencyItemGenerator::AppDependencyItemGenerator()
{
    clearCache();
}

const std::shared_ptr<AppDependencyItemGenerator> &AppDependencyItemGenerator::GetInstance()
{
    static const std::shared_ptr<AppDependencyItemGenerator> instance = std::make_shared<AppDependencyItemGenerator>();
    return instance;
}

void AppDependencyItemGenerator::clearCache()
{
    // The swap leaves the cache empty at once, and since old is declared outside the inner block,
    // item destructors run only after the lock is released.
    QHash<QString, AppDependencyItemPtr> old;
    {
        std::lock_guard guard(m_pSynchronizeVar);
        old.swap(m_pCache);
    }
    // The forgotten items are released outside the lock.
}

AppDependencyItemPtr AppDependencyItemGenerator::getCachedItemByPath(const QString &path) const
{
    std::lock_guard guard(m_pSynchronizeVar);
    // A path that is not cached gives a null pointer.
    return m_pCache.value(path);
}

AppDependencyItemPtr AppDependencyItemGenerator::getCachedItemByDepItem(const DepFileItemPtr &depItem) const
{
    return depItem ? getCachedItemByPath(depItem->getPath()) : nullptr;
}

void AppDependencyItemGenerator::cacheItem(const AppDependencyItemPtr &item)
{
    if (!item)
        return;
    // Items with an empty path are never cached; otherwise they would all share one key and
    // replace each other.
    const QString path = item->getPath();
    if (path.isEmpty())
        return;
    std::lock_guard guard(m_pSynchronizeVar);
    m_pCache.insert(path, item);
}

// Returns the cached item for the path, or creates and caches one. Look-up and insertion share one
// lock hold, so two threads asking for the same path get the same item. With an empty path each
// call makes a new item.
AppDependencyItemPtr AppDependencyItemGenerator::createWithDepItem(const DepFileItemPtr &depItem)
{
    if (!depItem)
        return nullptr;
    const QString path = depItem->getPath();
    std::lock_guard guard(m_pSynchronizeVar);
    if (const auto it = m_pCache.constFind(path); it != m_pCache.constEnd())
        return *it;
    AppDependencyItemPtr item = AppDependencyItem::make(depItem);
    if (!path.isEmpty())
        m_pCache.insert(path, item);
    return item;
}

// Returns the item at the prefix itself, if cached, followed by those below it in no particular
// order. No prefix gives an empty result.
std::vector<AppDependencyItemPtr> AppDependencyItemGenerator::cachedItemsWithPathPrefix(const std::optional<QString> &prefix) const
{
    std::vector<AppDependencyItemPtr> items;
    if (!prefix)
        return items;
    // The added slash limits the match to whole path components: "/Library/Foo" finds
    // "/Library/Foo/a" but not "/Library/Foobar". The root already ends in a slash and is left
    // alone.
    const QString below = *prefix == QLatin1String("/") ? *prefix : *prefix + QLatin1Char('/');
    std::lock_guard guard(m_pSynchronizeVar);
    if (const auto it = m_pCache.constFind(*prefix); it != m_pCache.constEnd())
        items.push_back(*it);
    for (auto it = m_pCache.constBegin(); it != m_pCache.constEnd(); ++it) {
        // The second test matters for "/": that key starts with itself and was already added
        // above.
        if (it.key().startsWith(below) && it.key() != *prefix)
            items.push_back(it.value());
    }
    return items;
}

std::size_t AppDependencyItemGenerator::count() const
{
    std::lock_guard guard(m_pSynchronizeVar);
    return std::size_t(m_pCache.size());
}

std::optional<QString> AppDependencyItem::getVersionIfHas() const
{
    const auto bundle = std::dynamic_pointer_cast<BundleDepFileItem>(m_pDepItem);
    // An empty version string is reported as no version, the same as for an item that is not a
    // bundle.
    if (!bundle || bundle->getVersion().isEmpty())
        return std::nullopt;
    return bundle->getVersion();
}

} // namespace purgo
