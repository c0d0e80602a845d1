/*
 * Keeps the extensions the user chose to skip in two views of the same entries: lists by group
 * identifier, which are what gets stored, and a hash by unique identifier for lookup. Both change
 * together under the mutex. The constructor parses the stored value and fills them through
 * addLocked. Later changes to the set of entries end in synchronizeAfterUpdateItem, which writes
 * the whole list, releases the lock, and only then posts the notification and calls the item's
 * group.
 */
#include "engine/extensions/model/UserExtSkipList.h"

#include "engine/extensions/model/ExtGroup.h"
#include "engine/extensions/model/ExtItem.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

namespace purgo::extensions {

namespace {

const QString kGroupId = QStringLiteral("groupId");
const QString kUniqueIdentifier = QStringLiteral("uniqueIdentifier");
const QString kInstallations = QStringLiteral("inst");

/// The stored dictionary of an entry: only text values are kept.
std::optional<QVariantMap> entryDictionary(const QVariant &value)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    QVariantMap info = value.toMap();
    // One value of another type rejects the whole entry. An empty dictionary passes here and is
    // dropped later by addLocked for want of an identifier.
    for (auto it = info.cbegin(); it != info.cend(); ++it)
        if (it.value().typeId() != QMetaType::QString)
            return std::nullopt;
    return info;
}

void putText(QVariantMap &info, const QString &key, const std::optional<QString> &value)
{
    if (value)
        info.insert(key, *value);
}

} // namespace

std::shared_ptr<UserExtSkipItem> UserExtSkipItem::fromItem(const std::shared_ptr<GenericExtItem> &item)
{
    if (!item)
        return nullptr;
    QVariantMap info;
    putText(info, kGroupId, UserExtSkipList::convertGroupIdentifierFromGroupType(item->groupType()));
    putText(info, kUniqueIdentifier, item->skipItemUniqueIdentifier());
    info.insert(QStringLiteral("displayName"), item->displayName());
    putText(info, QStringLiteral("path"), item->pathToDelete());
    auto entry = std::make_shared<UserExtSkipItem>(std::move(info));
    // The entry keeps the live item so that its group can be told when the entry is added or
    // removed. Entries loaded from the defaults have none until the same item is added again.
    entry->setSkipItemGenerator(item);
    return entry;
}

std::optional<QString> UserExtSkipItem::propertyWithKey(const QString &key) const
{
    const auto it = m_info.constFind(key);
    if (it == m_info.cend())
        return std::nullopt;
    return it.value().toString();
}

UserExtSkipList::UserExtSkipList()
{
    const auto entries = entriesOfStoredValue(platform::UserDefaults::standard()->value(storedKey));
    std::lock_guard guard(m_mutex);
    for (const auto &entry : entries)
        addLocked(entry);
    // Set last: addLocked itself stores nothing, and from here on changes made through the public
    // methods are written.
    m_needSynchronize = true;
}

QList<UserExtSkipItemPtr> UserExtSkipList::entriesOfStoredValue(const QVariant &stored)
{
    QList<UserExtSkipItemPtr> entries;
    if (stored.typeId() != QMetaType::QVariantMap)
        return entries;
    const QVariantMap groups = stored.toMap();
    for (auto group = groups.cbegin(); group != groups.cend(); ++group) {
        // These two identifiers are absent from the conversion table and would be dropped as
        // unknown without this exception.
        const bool old = group.key() == QStringLiteral("7mi") || group.key() == QStringLiteral("8ii");
        if (convertGroupTypeFromGroupIdentifier(group.key()) == ExtGroupAllExtensions && !old)
            continue;
        if (group.value().typeId() != QMetaType::QVariantList)
            continue;
        for (const QVariant &value : group.value().toList()) {
            auto info = entryDictionary(value);
            if (!info)
                continue;
            if (old) {
                // The entry's own groupId, not the key it was stored under, picks its list in
                // addLocked, so it has to be rewritten too.
                info->insert(kGroupId, kInstallations);
                QString unique = info->value(kUniqueIdentifier).toString();
                // Example: "7mi-abc" becomes "inst-abc". A replaced text starts with "inst", so
                // the second prefix cannot match it again.
                for (const QString &prefix : {QStringLiteral("7mi"), QStringLiteral("8ii")})
                    if (unique.startsWith(prefix))
                        unique.replace(0, prefix.size(), kInstallations);
                // A missing identifier stays missing rather than becoming an empty one that all
                // such entries would share.
                if (info->contains(kUniqueIdentifier))
                    info->insert(kUniqueIdentifier, unique);
            }
            entries << std::make_shared<UserExtSkipItem>(std::move(*info));
        }
    }
    return entries;
}

std::optional<QString> UserExtSkipList::convertGroupIdentifierFromGroupType(ExtGroupType type)
{
    return purgo::UserExtSkipList::convertGroupIdentifierFromGroupType(type);
}

ExtGroupType UserExtSkipList::convertGroupTypeFromGroupIdentifier(const std::optional<QString> &identifier)
{
    // Three identifiers share type 0, so the way back is not exact: "2li" gives 0, but 0 gives
    // "1si".
    static const QHash<QString, ExtGroupType> table{
        {QStringLiteral("1si"), 0}, {QStringLiteral("2li"), 0}, {QStringLiteral("1la"), 0},
        {QStringLiteral("3ip"), 1}, {QStringLiteral("4w"), 2},  {QStringLiteral("5ss"), 3},
        {QStringLiteral("9bp"), 4}, {QStringLiteral("6pp"), 5}, {QStringLiteral("inst"), 6},
    };
    if (!identifier)
        return ExtGroupAllExtensions;
    return table.value(*identifier, ExtGroupAllExtensions);
}

bool UserExtSkipList::containsItem(const GenericExtItem &item) const
{
    const auto identifier = item.skipItemUniqueIdentifier();
    std::lock_guard guard(m_mutex);
    return identifier && m_itemsFastSearch.contains(*identifier);
}

void UserExtSkipList::addExtItem(const std::shared_ptr<GenericExtItem> &item)
{
    addSkipItem(UserExtSkipItem::fromItem(item));
}

void UserExtSkipList::removeExtItem(const GenericExtItem &item)
{
    const auto identifier = item.skipItemUniqueIdentifier();
    if (!identifier)
        return;
    UserExtSkipItemPtr entry;
    {
        // The scope ends the lock before removeSkipItem, which takes the same non-recursive mutex.
        std::lock_guard guard(m_mutex);
        entry = m_itemsFastSearch.value(*identifier);
    }
    removeSkipItem(entry);
}

bool UserExtSkipList::addLocked(const UserExtSkipItemPtr &entry)
{
    const auto unique = entry ? entry->uniqueIdentifier() : std::nullopt;
    if (!unique)
        return false;
    // Identifiers are unique across all groups: the first entry wins and keeps its stored texts,
    // and only its live item is replaced. False tells the caller that there is nothing to write.
    if (const auto stored = m_itemsFastSearch.value(*unique)) {
        stored->setSkipItemGenerator(entry->skipItemGenerator());
        return false;
    }
    // Checked before either container is touched, so an entry without a group ends up in neither.
    const auto group = entry->groupIdentifier();
    if (!group)
        return false;
    m_items[*group].append(entry);
    m_itemsFastSearch.insert(*unique, entry);
    return true;
}

void UserExtSkipList::addSkipItem(const UserExtSkipItemPtr &entry)
{
    std::unique_lock lock(m_mutex);
    if (addLocked(entry))
        synchronizeAfterUpdateItem(entry, lock);
}

void UserExtSkipList::removeSkipItem(const UserExtSkipItemPtr &entry)
{
    const auto unique = entry ? entry->uniqueIdentifier() : std::nullopt;
    if (!unique)
        return;
    std::unique_lock lock(m_mutex);
    // Looked up by identifier, so the caller may pass another entry object with the same one. The
    // removal from the list then needs the stored pointer, since pointers are what it compares.
    const auto stored = m_itemsFastSearch.take(*unique);
    if (!stored)
        return;
    // An emptied list stays under its key, so its count becomes 0, not nothing.
    if (const auto group = stored->groupIdentifier())
        m_items[*group].removeAll(stored);
    synchronizeAfterUpdateItem(stored, lock);
}

void UserExtSkipList::reset()
{
    std::unique_lock lock(m_mutex);
    m_items.clear();
    m_itemsFastSearch.clear();
    synchronizeAfterUpdateItem(nullptr, lock);
}

void UserExtSkipList::synchronizeAfterUpdateItem(const UserExtSkipItemPtr &entry, std::unique_lock<std::mutex> &lock)
{
    if (m_needSynchronize) {
        QVariantMap fullInfo;
        for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
            QVariantList infos;
            for (const auto &item : it.value())
                infos << item->info();
            fullInfo.insert(it.key(), infos);
        }
        // Written while the mutex is held, so two changes at once cannot store the older list
        // last.
        const auto defaults = platform::UserDefaults::standard();
        defaults->set(storedKey, fullInfo);
        (void)defaults->synchronize();
    }
    const bool write = m_needSynchronize;
    // Observers and the group may ask this list again, which would block if the mutex were still
    // held.
    lock.unlock();
    if (write)
        platform::NotificationCenter::defaultCenter().post(changedNotificationName);
    const auto item = entry ? entry->skipItemGenerator() : nullptr;
    if (const auto group = item ? item->extGroup() : nullptr)
        group->updateSkippedItem(item);
}

QStringList UserExtSkipList::groupIdentifiersWithItems() const
{
    static const QStringList order{"1si", "1la", "2li", "3ip", "4w", "5ss", "6pp", "inst", "9bp"};
    std::lock_guard guard(m_mutex);
    QStringList identifiers;
    for (const QString &identifier : order)
        if (!m_items.value(identifier).isEmpty())
            identifiers << identifier;
    return identifiers;
}

std::optional<QList<UserExtSkipItemPtr>> UserExtSkipList::itemsForGroupIdentifier(const QString &identifier) const
{
    std::lock_guard guard(m_mutex);
    const auto it = m_items.constFind(identifier);
    if (it == m_items.cend())
        return std::nullopt;
    return it.value();
}

std::optional<int> UserExtSkipList::itemCountForGroupIdentifier(const QString &groupIdentifier) const
{
    const auto items = itemsForGroupIdentifier(groupIdentifier);
    return items ? std::optional<int>(int(items->size())) : std::nullopt;
}

} // namespace purgo::extensions
