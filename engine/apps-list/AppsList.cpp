/*
 * Keeps the entries of one list under the unique identifier of each, and passes changes on to a
 * listener through the main queue. Adding an entry attaches the list as its listener, stores it,
 * joins it to its group if that is present, counts it if new and then reports the change; removal
 * undoes this in an order that keeps the count right. Entries report back through the onAppItem...
 * methods, which act on the same store, counter and pending flag. The list must be owned by a
 * shared pointer, since additions, removals and reports take shared or weak pointers to it.
 */
#include "engine/apps-list/AppsList.h"

#include "engine/apps-list/AppsGroupItem.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/apps-list/SingleAppItem.h"
#include "engine/apps/protocols/AppsGroupContainer.h"
#include "platform/Dispatch.h"
#include "platform/UserDefaults.h"

#include <QtCore/QMetaType>

namespace purgo {

namespace {

const QString kAppsSortTypeKey = QStringLiteral("KEY_appsSortType_1");
const QString kRemainsSortTypeKey = QStringLiteral("KEY_appsSortType_remains");

// newestFirst is refused although it lies within 0 to 11: it lives in a flag of the list and not
// in the defaults, so selecting it leaves the stored choice untouched.
bool isStorableSort(qint64 sort)
{
    return sort >= 0 && sort <= 11 && sort != DisplaySort::newestFirst;
}

SORT_TYPE readStoredSort(const QString &key)
{
    const QVariant stored = platform::UserDefaults::standard()->value(key);
    // The stored type is checked first because QVariant would also convert text: a string "5"
    // gives nameAZ here, while a number 5 is accepted.
    switch (stored.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double: {
        const qint64 sort = stored.toLongLong();
        return isStorableSort(sort) ? SORT_TYPE(sort) : DisplaySort::nameAZ;
    }
    default:
        return DisplaySort::nameAZ; // missing, or not a number
    }
}

void writeStoredSort(const QString &key, SORT_TYPE sort)
{
    // A sort that cannot be stored is dropped silently and the earlier value stays.
    if (isStorableSort(sort))
        platform::UserDefaults::standard()->set(key, qint64(sort));
}

} // namespace

AppsList::AppsList(Private, std::int32_t type)
    : m_type(type)
    , newestItemsCounter(type == leftovers ? std::optional<QString>(AppNotification::NewestRemainsCountChangedNotificationName())
                                           : std::nullopt)
{
}

AppsListPtr AppsList::make(std::int32_t type)
{
    return std::make_shared<AppsList>(Private{}, type);
}

QString AppsList::keyOf(const AppsContainerPtr &item)
{
    // The entry must not be null and must have a domain identifier; neither is checked here, so
    // callers test the entry first.
    return item->domainIdentifier()->uniqueIdentifier();
}

// ---------------------------------------------------------------------------------------------
// Look-ups and additions

AppsContainerPtr AppsList::getAppWithIdentifier(const DomainIdentifierPtr &identifier, bool deep) const
{
    return identifier ? dataContainer.findAppWithIdentifier(identifier, deep) : nullptr;
}

AppsContainerPtr AppsList::getAppWithBundleID(const QString &bundleId, bool deep) const
{
    return bundleId.isEmpty() ? nullptr : getAppWithIdentifier(DomainBundleIdentifier::make(bundleId), deep);
}

AppsContainerPtr AppsList::getNotVisibleAppWithIdentifier(const DomainIdentifierPtr &identifier, bool deep) const
{
    return identifier ? notVisibleDataContainer.findAppWithIdentifier(identifier, deep) : nullptr;
}

AppsContainerPtr AppsList::getNotVisibleAppWithBundleID(const QString &bundleId, bool) const
{
    return bundleId.isEmpty() ? nullptr : getNotVisibleAppWithIdentifier(DomainBundleIdentifier::make(bundleId), false);
}

AppsContainerPtr AppsList::generateContainerForIdentifier(const DomainIdentifierPtr &identifier) const
{
    return SingleAppItem::make(identifier);
}

AppsContainerPtr AppsList::addAppWithIdentifier(const DomainIdentifierPtr &identifier)
{
    if (!identifier)
        return nullptr;
    // Adding the same identifier twice returns the existing entry and sends no second onAddedItem.
    if (AppsContainerPtr shown = getAppWithIdentifier(identifier))
        return shown;
    const AppsContainerPtr item = generateContainerForIdentifier(identifier);
    if (!item)
        return nullptr;
    addAppItem(item);
    // An application that comes back absorbs its leftover entry.
    const AppsListPtr leftoversList = m_leftoversList.lock();
    // The list itself is ruled out because its look-up would now return the entry just added. The
    // leftover is merged after that entry is stored and listened to.
    if (leftoversList && leftoversList.get() != this)
        if (const AppsContainerPtr leftover = leftoversList->getAppWithIdentifier(identifier))
            leftoversList->combineApp(leftover, item);
    // addAppItem has already asked for a change report, so the listener gets onAppsListChanged
    // before onAddedItem.
    notifyListener([item](AppsListListener &listener, const AppsListPtr &list) { listener.onAddedItem(item, list); });
    return item;
}

AppsContainerPtr AppsList::addAppNotVisibleAppWithIdentifier(const DomainIdentifierPtr &identifier)
{
    if (!identifier)
        return nullptr;
    if (AppsContainerPtr hidden = getNotVisibleAppWithIdentifier(identifier))
        return hidden;
    const AppsContainerPtr item = generateContainerForIdentifier(identifier);
    // A hidden entry is only stored: the list does not become its listener, does not count it as
    // new and reports nothing.
    if (item)
        notVisibleDataContainer.setObject(item, keyOf(item));
    return item;
}

AppsContainerPtr AppsList::addGroupWithInfo(const std::shared_ptr<AppsGroupInfo> &info)
{
    if (!info)
        return nullptr;
    const std::shared_ptr<AppsListManager> owner = m_ownerManager.lock();
    // An owner that was never set or is already gone leads to the shared manager.
    const AppsGroupItemPtr group = owner ? AppsGroupItem::make(info, owner) : AppsGroupItem::make(info);
    if (!group)
        return nullptr;
    // For a group the listener gets the change report alone, without onAddedItem.
    addAppItem(group);
    return group;
}

void AppsList::combineApp(const AppsContainerPtr &app, const AppsContainerPtr &parent)
{
    if (!app || !parent || app == parent)
        return;
    const auto from = app->dependenciesContainer();
    const auto to = parent->dependenciesContainer();
    if (from && to)
        from->addAllItemsTo(to, false);
    // The entry leaves the list it belongs to, which need not be this one: addAppWithIdentifier
    // calls this on the leftovers list with a parent from another list. The files are handed over
    // first, while the entry is still in place.
    if (const AppsListPtr list = app->getList())
        list->removeFromModelAppItem(app);
}

void AppsList::addAppItem(const AppsContainerPtr &item)
{
    if (!item)
        return;
    const auto self = shared_from_this();
    if (const auto container = item->dependenciesContainer())
        container->setListener(self);
    // Guards against registering twice when an entry that already reports to this list is added.
    if (!item->listeners().hasListener(self))
        item->listeners().add(self);
    // Storing must come before onAppItemDidChange below, which counts only entries the list
    // contains.
    dataContainer.setObject(item, keyOf(item));
    // The entry joins its preferred group only if that group is already in this list; otherwise it
    // is stored without joining one here.
    if (const DomainGroupIdentifierPtr groupId = item->preferedGroupIdentifier())
        if (const auto group = asGroupContainer(dataContainer.objectForKey(groupId->uniqueIdentifier())))
            group->add(item);
    onAppItemDidChange(item);
    notifyListenerThatListChanged();
}

void AppsList::removeFromModelAppItem(const AppsContainerPtr &item)
{
    if (!item)
        return;
    onAppItemRemoved(item);
    // This runs even when onAppItemRemoved returned early because the entry was not in this list,
    // so a group member is still taken out of its group.
    if (const auto group = asGroupContainer(item->parent()))
        group->remove(item);
}

void AppsList::onAppItemRemoved(const AppsContainerPtr &item)
{
    // Compares the entry itself and not just its key, so a different entry stored under the same
    // identifier is not removed by mistake.
    if (!item || dataContainer.objectForKey(keyOf(item)) != item)
        return;
    // Must run before the entry leaves the store: onAppItemWillChange ignores entries not
    // contained, and the newest count would stay one too high.
    onAppItemWillChange(item);
    const auto self = shared_from_this();
    // An entry that reports another list as its own keeps its listeners; it is only dropped from
    // this store.
    if (item->getList() == self) {
        if (const auto container = item->dependenciesContainer())
            container->setListener(nullptr);
        item->listeners().remove(self);
    }
    dataContainer.removeObjectForKey(keyOf(item));
    notifyListenerThatListChanged();
    notifyListener([item](AppsListListener &listener, const AppsListPtr &list) { listener.onRemovedItem(item, list); });
}

void AppsList::removeAllAppsFromModel()
{
    dataContainer.removeAll();
    m_newestAtLoad.clear();
    // Entries are dropped without onAppItemWillChange, so the count is set to zero directly. The
    // listener gets one change report and no onRemovedItem calls.
    newestItemsCounter.setActualValue(0);
    // The display sort falls back to the stored one.
    m_isNewestDisplaySortSelected = false;
    notifyListenerThatListChanged();
}

bool AppsList::isContainsAppItem(const AppsContainerPtr &item) const
{
    return item && dataContainer.objectForKey(keyOf(item)) == item;
}

void AppsList::iterateAllItemsWithAction(const std::function<void(const AppsContainerPtr &)> &action) const
{
    dataContainer.iterateItemsWithAction([&](const AppsContainerPtr &item, bool *) { action(item); });
}

void AppsList::iterateAllItemsWithAction(const std::function<void(const AppsContainerPtr &, bool *)> &action) const
{
    dataContainer.iterateItemsWithAction(action);
}

QList<AppsContainerPtr> AppsList::getAppsWithSort(SORT_TYPE sort)
{
    return dataContainer.getAppsWithSorter(&m_sorter, sort);
}

QList<AppsContainerPtr> AppsList::getAppsWithSortAll(SORT_TYPE sort) const
{
    return dataContainer.getAllAppsWithSorter(&m_sorter, sort);
}

QList<AppsContainerPtr> AppsList::getNotVisibleApps()
{
    return notVisibleDataContainer.getAppsWithSorter(&m_sorter, -1);
}

// ---------------------------------------------------------------------------------------------
// Announcements

void AppsList::notifyListener(std::function<void(AppsListListener &, const AppsListPtr &)> call)
{
    // Always later on the main queue, also when the change happened there. A change after this
    // notice gets a change report of its own after it, never one delivered before it.
    m_listChangePending.store(false);
    // The weak pointer keeps a queued notice from prolonging the list's life; if the list is gone
    // by then, the notice is dropped. The listener is looked up on delivery, so one set in the
    // meantime receives it.
    platform::DispatchQueue::main().async([weak = weak_from_this(), call = std::move(call)] {
        const AppsListPtr self = weak.lock();
        if (!self)
            return;
        if (const auto listener = self->m_pListener.lock())
            call(*listener, self);
    });
}

void AppsList::notifyListenerThatListChanged()
{
    // Done before the pending test, because a change that rides on a queued report must still
    // discard the sorted results.
    dataContainer.clearSortCache();
    // Changes come in floods while a scan adds files and sizes; the listener reads the list as it
    // is when the report arrives, so one report queued at a time shows every change before it.
    if (m_listChangePending.exchange(true))
        return;
    platform::DispatchQueue::main().async([weak = weak_from_this()] {
        const AppsListPtr self = weak.lock();
        if (!self)
            return;
        // Cleared before the hook and the listener run, so that a change either of them makes
        // queues a new report instead of being lost.
        self->m_listChangePending.store(false);
        if (self->m_changeHook)
            self->m_changeHook();
        if (const auto listener = self->m_pListener.lock())
            listener->onAppsListChanged(self);
    });
}

// ---------------------------------------------------------------------------------------------
// Entry events

std::shared_ptr<AppsList> AppsList::getParentList() const
{
    return std::const_pointer_cast<AppsList>(shared_from_this());
}

void AppsList::onAppItemSelectionChanged(const AppsContainerPtr &)
{
    notifyListener([](AppsListListener &listener, const AppsListPtr &list) { listener.onRemoveListChangedForList(list); });
}

void AppsList::onAppItemDependenciesChanged(const AppsContainerPtr &item)
{
    if (!isContainsAppItem(item))
        return;
    notifyListenerThatListChanged();
    // Makes isHasAppsThatSearchDependencies look through the entries again.
    m_bIsHasAppsThatCalculatingSize = true;
}

// First half of a pair with onAppItemDidChange around each change of an entry. With a count of 3,
// an entry losing its mark gives 2 here and stays at 2 afterwards; one that keeps its mark goes to
// 2 and back to 3; one gaining it stays at 3 and then goes to 4.
void AppsList::onAppItemWillChange(const AppsContainerPtr &item)
{
    if (isContainsAppItem(item) && item->isNewest())
        newestItemsCounter.setActualValue(newestItemsCounter.actualValue() - 1);
}

void AppsList::onAppItemDidChange(const AppsContainerPtr &item)
{
    if (isContainsAppItem(item) && item->isNewest())
        newestItemsCounter.setActualValue(newestItemsCounter.actualValue() + 1);
}

void AppsList::onAppItemDidChangeParent(const AppsContainerPtr &, const AppsContainerPtr &)
{
    dataContainer.clearCache();
    notifyListenerThatListChanged();
}

bool AppsList::isHasAppsThatSearchDependencies()
{
    // The flag spares the walk through all entries: once a walk finds every size calculated, calls
    // return at once until an entry's dependencies change.
    if (!m_bIsHasAppsThatCalculatingSize)
        return false;
    bool waiting = false;
    dataContainer.iterateItemsWithAction([&](const AppsContainerPtr &item, bool *stop) {
        const auto container = item->dependenciesContainer();
        if (container && !container->isSizeCalculated()) {
            waiting = true;
            *stop = true;
        }
    });
    if (!waiting)
        m_bIsHasAppsThatCalculatingSize = false;
    return waiting;
}

// ---------------------------------------------------------------------------------------------
// Sorts and newest entries

SORT_TYPE AppsList::appsSortType()
{
    return readStoredSort(kAppsSortTypeKey);
}

void AppsList::setAppsSortType(SORT_TYPE sort)
{
    writeStoredSort(kAppsSortTypeKey, sort);
}

SORT_TYPE AppsList::remainsSortType()
{
    return readStoredSort(kRemainsSortTypeKey);
}

void AppsList::setRemainsSortType(SORT_TYPE sort)
{
    writeStoredSort(kRemainsSortTypeKey, sort);
}

SORT_TYPE AppsList::displaySortType() const
{
    if (m_isNewestDisplaySortSelected)
        return DisplaySort::newestFirst;
    // Skipped leftovers share the stored sort of the applications list.
    return m_type == leftovers ? remainsSortType() : appsSortType();
}

void AppsList::setDisplaySortType(SORT_TYPE sort)
{
    // With 4 stored, choosing newestFirst sets the flag and the write below is refused, so 4 is
    // still there once the flag is cleared. Any other sort clears the flag.
    m_isNewestDisplaySortSelected = sort == DisplaySort::newestFirst;
    if (m_type == leftovers)
        setRemainsSortType(sort);
    else
        setAppsSortType(sort);
}

void AppsList::processNewestItems()
{
    newestItemsCounter.setCanReset(false);
    bool anyNew = false;
    m_newestAtLoad.clear();
    dataContainer.iterateItemsWithAction([&](const AppsContainerPtr &item, bool *) {
        if (item->isNewest()) {
            anyNew = true;
            // Remembers the entry without owning it, so isShownAsNewest can still recognise it
            // after its mark is cleared.
            m_newestAtLoad.insert(item.get(), item);
        }
    });
    // Without new entries the current sort is left as it is.
    if (anyNew)
        setDisplaySortType(DisplaySort::newestFirst);
}

bool AppsList::isShownAsNewest(const AppsContainerPtr &entry) const
{
    if (!entry)
        return false;
    if (entry->isNewest())
        return true;
    const auto found = m_newestAtLoad.constFind(entry.get());
    // The address alone is not enough, since a later entry may reuse that of a destroyed one; the
    // weak pointer then locks to null and does not match.
    return found != m_newestAtLoad.cend() && found->lock() == entry;
}

void AppsList::processAllItemsAsNew()
{
    newestItemsCounter.setCanReset(true);
    // The value handed over is the number of shown entries; those kept apart as not visible are
    // not included.
    newestItemsCounter.setValueReseted(countOfApps());
}

} // namespace purgo
