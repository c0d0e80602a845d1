#pragma once

#include "platform/SessionLoginItemsFile.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtGui/QImage>

#include <functional>
#include <mutex>
#include <optional>

namespace purgo {

/// One session login item.
struct SessionLoginItemRecord
{
    /// The item's file; empty when it cannot be resolved (the file is gone, or the list names
    /// no path).
    QUrl url;
    std::optional<QString> displayName;
    /// A 32×32 image; null when the item has none.
    QImage icon;

    /// Equal when the URLs are both empty or equal and the names both absent or equal; the
    /// icon does not count.
    [[nodiscard]] bool isEqualToRecord(const SessionLoginItemRecord &other) const;
};

/// The user's session login items (the applications and files that open at login) as records:
/// the scan attaches each to its application, the startup-programs screens list, check, remove
/// and restore them.
///
/// `enumerateItems`, `hasRecord` and `removeRecord` hold the object's lock (recursive) for their
/// whole run, and their callbacks run inside it on the caller's thread.
///
///     SessionLoginItems::sharedInstance().enumerateItems([](const SessionLoginItemRecord &r) { ... });
class SessionLoginItems final
{
public:
    /// Status numbers of `removeRecord`.
    static constexpr int NoError = 0;
    /// The list could not be read, so nothing could be removed.
    static constexpr int ListUnavailableError = -1;
    /// The list could not be written.
    static constexpr int RemoveFailedError = -2;

    using ListVisitor = std::function<bool(const platform::SessionLoginItemsFile &list,
                                           const platform::SessionLoginItemEntry &item)>;
    using ItemVisitor = std::function<void(const QUrl &url, const QImage &icon, const std::optional<QString> &displayName)>;
    using RecordVisitor = std::function<void(const SessionLoginItemRecord &record)>;

    /// The list of the user whose home folder `SystemRoot` names.
    SessionLoginItems();
    /// The list kept in `listPath` (tests).
    explicit SessionLoginItems(QString listPath);
    SessionLoginItems(const SessionLoginItems &) = delete;
    SessionLoginItems &operator=(const SessionLoginItems &) = delete;

    [[nodiscard]] static SessionLoginItems &sharedInstance();

    /// The records of the last refresh.
    [[nodiscard]] QList<SessionLoginItemRecord> items() const;

    /// Rebuilds the records from the list.
    void updateLoginItemRecords();
    /// Calls `visitor` with each item of a snapshot of the list until it answers false. Nothing
    /// happens when the list cannot be read.
    void enumerateSessionLoginItems(const ListVisitor &visitor) const;
    /// Calls `visitor` with the resolved URL, icon and name of every item.
    void enumerateSessionItems(const ItemVisitor &visitor) const;
    /// Refreshes, then calls `visitor` with each record (the count read again after each call).
    void updateLoginItemsAndEnumerate(const RecordVisitor &visitor);
    /// The same under the lock.
    void enumerateItems(const RecordVisitor &visitor);

    [[nodiscard]] bool hasRecord(const SessionLoginItemRecord &record) { return hasRecord(record, true); }
    /// Whether an equal record exists: among fresh records with `update`, else among the stored.
    [[nodiscard]] bool hasRecord(const SessionLoginItemRecord &record, bool update);
    /// Removes the first item equal to `record`. True when it was removed or none matched; false
    /// when the list could not be read or written (the status in `errorNumber`). The records
    /// are refreshed after a true answer. `taken`, when given, gets the item taken out, with what
    /// puts it back where it was (nothing when none matched).
    bool removeRecord(const SessionLoginItemRecord &record, int *errorNumber,
                      std::optional<platform::SessionLoginItemsFile::RemovedItem> *taken = nullptr);
    /// Appends the record's file to the list (its name as the list gives it); false when the
    /// record has no file URL or the list could not be written. An item `removeRecord` took out
    /// goes back at its place instead, with its own entry (the file byte for byte as before when
    /// nothing else changed it). The records are not refreshed.
    bool addRecord(const SessionLoginItemRecord &record);

    /// The image of an icon file, drawn into 32×32; a null image when it cannot be read.
    [[nodiscard]] static QImage imageFromIconRef(const QString &iconPath);

private:
    [[nodiscard]] platform::SessionLoginItemsFile list() const;
    [[nodiscard]] static SessionLoginItemRecord recordFor(const platform::SessionLoginItemEntry &entry, bool withIcon);

    const std::optional<QString> m_listPath;
    mutable std::recursive_mutex m_monitor;
    mutable std::mutex m_itemsLock; // Guards items.
    QList<SessionLoginItemRecord> m_items;
    std::mutex m_placesLock; // Guards the places below.
    /// The items this object took out of the list, by physical path, until they go back.
    QHash<QString, platform::SessionLoginItemsFile::RemovedItem> m_removedPlaces;
};

} // namespace purgo
