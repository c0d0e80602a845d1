#pragma once

#include "engine/extensions/model/ExtModelServices.h"
#include "engine/files/UserExtSkipList.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <memory>
#include <mutex>
#include <optional>

namespace purgo::extensions {

class GenericExtItem;

/// One entry of the user's skip list: its stored dictionary ("groupId", "uniqueIdentifier",
/// "displayName", "path") and the item it was made from, when that item was seen in this run.
class UserExtSkipItem final
{
public:
    UserExtSkipItem() = default;
    explicit UserExtSkipItem(QVariantMap info) : m_info(std::move(info)) {}
    /// The entry of an extension item; missing values leave their key out.
    [[nodiscard]] static std::shared_ptr<UserExtSkipItem> fromItem(const std::shared_ptr<GenericExtItem> &item);

    [[nodiscard]] const QVariantMap &info() const { return m_info; }
    [[nodiscard]] std::optional<QString> propertyWithKey(const QString &key) const;
    [[nodiscard]] std::optional<QString> groupIdentifier() const { return propertyWithKey(QStringLiteral("groupId")); }
    [[nodiscard]] std::optional<QString> uniqueIdentifier() const
    {
        return propertyWithKey(QStringLiteral("uniqueIdentifier"));
    }
    [[nodiscard]] std::optional<QString> displayName() const { return propertyWithKey(QStringLiteral("displayName")); }
    [[nodiscard]] std::optional<QString> path() const { return propertyWithKey(QStringLiteral("path")); }
    [[nodiscard]] std::shared_ptr<GenericExtItem> skipItemGenerator() const { return m_generator; }
    void setSkipItemGenerator(std::shared_ptr<GenericExtItem> item) { m_generator = std::move(item); }

private:
    QVariantMap m_info;
    std::shared_ptr<GenericExtItem> m_generator;
};
using UserExtSkipItemPtr = std::shared_ptr<UserExtSkipItem>;

/// The user's skip list of extensions and startup programs, stored under "KEY_skip_extensions"
/// of the standard user defaults as group identifier → array of entry dictionaries. Every write
/// posts "SkipListChangedNotification".
///
/// Thread-safe: one mutex guards the entries. A group asks it while holding its own lock (lock
/// order: group, then list); the list tells an item's group `updateSkippedItem` only after
/// releasing its mutex.
class UserExtSkipList final : public ExtUserSkipListAccess, public UserExtensionsSkipListItems
{
public:
    static inline const QString storedKey = QStringLiteral("KEY_skip_extensions");
    static inline const QString changedNotificationName = QStringLiteral("SkipListChangedNotification");

    /// Loads the stored value: entries that are not dictionaries or whose values are not texts
    /// are skipped, "7mi" and "8ii" entries become installation-file entries ("inst"), other
    /// unknown identifiers are dropped. Loading writes nothing.
    UserExtSkipList();

    /// "1si", "3ip", "4w", "5ss", "9bp", "6pp", "inst" for types 0 to 6; nothing otherwise.
    [[nodiscard]] static std::optional<QString> convertGroupIdentifierFromGroupType(ExtGroupType type);
    /// The nine identifiers "1si", "1la", "2li", "3ip", "4w", "5ss", "9bp", "6pp", "inst" to
    /// their types; 7 for any other.
    [[nodiscard]] static ExtGroupType convertGroupTypeFromGroupIdentifier(const std::optional<QString> &identifier);

    [[nodiscard]] bool containsItem(const GenericExtItem &item) const override;
    void addExtItem(const std::shared_ptr<GenericExtItem> &item) override;
    void removeExtItem(const GenericExtItem &item);
    /// A new entry is stored and written; one already stored only takes the new entry's item.
    void addSkipItem(const UserExtSkipItemPtr &entry);
    void removeSkipItem(const UserExtSkipItemPtr &entry);
    /// Empties the list and stores an empty dictionary.
    void reset();

    /// The identifiers with entries, in the order "1si", "1la", "2li", "3ip", "4w", "5ss", "6pp",
    /// "inst", "9bp".
    [[nodiscard]] QStringList groupIdentifiersWithItems() const;
    /// Nothing for an identifier that never had entries.
    [[nodiscard]] std::optional<QList<UserExtSkipItemPtr>> itemsForGroupIdentifier(const QString &identifier) const;
    [[nodiscard]] std::optional<int> itemCountForGroupIdentifier(const QString &groupIdentifier) const override;

    /// The entries a stored value gives (exposed for the fuzz target).
    [[nodiscard]] static QList<UserExtSkipItemPtr> entriesOfStoredValue(const QVariant &stored);

private:
    /// Stores the list (unless loading), then hands the entry's item to its group, unlocked.
    void synchronizeAfterUpdateItem(const UserExtSkipItemPtr &entry, std::unique_lock<std::mutex> &lock);
    bool addLocked(const UserExtSkipItemPtr &entry);

    mutable std::mutex m_mutex;
    QHash<QString, QList<UserExtSkipItemPtr>> m_items;
    QHash<QString, UserExtSkipItemPtr> m_itemsFastSearch;
    bool m_needSynchronize = false;
};

} // namespace purgo::extensions
