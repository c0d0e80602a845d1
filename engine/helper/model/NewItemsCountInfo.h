#pragma once

#include "foundation/base/UserDefault.h"
#include "foundation/base/WeakDelegates.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <mutex>

namespace purgo::helper {

/// An item that can be new: its key in a `NewItemsCountInfo`.
class NewItemsTrackable
{
public:
    virtual ~NewItemsTrackable() = default;
    [[nodiscard]] virtual QString trackingIdentifier() const = 0;
};
using NewItemsTrackablePtr = std::shared_ptr<NewItemsTrackable>;

class NewItemsCountInfo;

/// Told about the new-items state of one feature. Called on the thread of the change, after
/// the tracker released its lock.
class NewItemsCountInfoListener
{
public:
    virtual ~NewItemsCountInfoListener() = default;
    virtual void countsChanged(NewItemsCountInfo &info) = 0;
    virtual void labelsCleared() = 0;
};

/// What the blocks, the features manager and the list items see of a feature's new items.
class NewStateStorage
{
public:
    virtual ~NewStateStorage() = default;
    /// New items found since the window was last opened.
    [[nodiscard]] virtual qint64 badgeCount() const = 0;
    /// New items whose rows the user has not looked at yet.
    [[nodiscard]] virtual qint64 labelsCount() const = 0;
    /// Removes every new mark; tells the listeners even when there was none.
    virtual void clearLabels() = 0;
    /// Whether the key carries a new mark.
    [[nodiscard]] virtual bool hasLabel(const QString &key) const = 0;
    /// Removes the key's new mark; when it had one, tells the listeners that the counts changed
    /// and answers true.
    virtual bool removeLabel(const QString &key) = 0;
};

/// Which items of one feature are new, remembered across runs of the helper.
///
/// Two senses are kept apart: badge items (new since the window was last opened; all cleared
/// when it opens) and label items (new rows the user has not looked at; cleared one by one or
/// all at once). An item is new exactly once: when a scan turns up a key the previous scan did
/// not have. A key that vanishes loses both marks and is new again when it comes back. With
/// first-start detection, the items of the very first scan of a helper that never stored its
/// state are not new.
///
/// The three sets live in the given suite (the helper's own standard suite) as JSON arrays of
/// strings under "<prefix>_cachedState", "<prefix>_newFoundUpdates" and "<prefix>_newItemsLabels";
/// unreadable data reads as the empty set and is replaced by the next write.
///
/// Thread-safe: every read and write of the sets and of the first-start flag happens under one
/// lock; listeners are called after it is released, on the calling thread.
///
///     auto info = NewItemsCountInfo::make(QStringLiteral("startup_programs"), true);
///     info->update(keys);            // after each scan
///     info->badgeCount();            // for the status item
class NewItemsCountInfo final : public NewStateStorage, public std::enable_shared_from_this<NewItemsCountInfo>
{
    struct Private
    {
    };

public:
    static inline const QString cachedStateSuffix = QStringLiteral("_cachedState");
    static inline const QString badgeItemsSuffix = QStringLiteral("_newFoundUpdates");
    static inline const QString labelItemsSuffix = QStringLiteral("_newItemsLabels");

    /// A null suite is the standard suite.
    [[nodiscard]] static std::shared_ptr<NewItemsCountInfo> make(const QString &prefix, bool detectFirstStart,
                                                                 platform::UserDefaultsPtr suite = {});
    NewItemsCountInfo(Private, const QString &prefix, bool detectFirstStart, platform::UserDefaultsPtr suite);

    [[nodiscard]] WeakDelegates<NewItemsCountInfoListener> &listeners() { return m_listeners; }

    [[nodiscard]] qint64 badgeCount() const override;
    [[nodiscard]] qint64 labelsCount() const override;
    /// Empties the badge items and tells the listeners; nothing when there are none.
    void clearBadge();
    /// Removes the keys of `items` from the label items; tells the listeners when the count changed.
    void markSeen(const QList<NewItemsTrackablePtr> &items);
    void clearLabels() override;
    [[nodiscard]] bool hasLabel(const QString &key) const override;
    bool removeLabel(const QString &key) override;

    /// The reconciliation after a scan: `keys` are the keys of every item the scan found.
    void update(const QStringList &keys);
    /// The same with the items' own keys.
    template<typename Items>
    void updateWithItems(const Items &items)
    {
        QStringList keys;
        for (const auto &item : items)
            keys.append(item->trackingIdentifier());
        update(keys);
    }

    [[nodiscard]] bool isFirstStart() const;
    [[nodiscard]] QSet<QString> cachedState() const;
    [[nodiscard]] QSet<QString> badgeItems() const;
    [[nodiscard]] QSet<QString> labelItems() const;

private:
    using StoredSet = UserDefault<QStringList>;
    [[nodiscard]] static QSet<QString> read(const StoredSet &set);
    static void write(StoredSet &set, const QSet<QString> &values);
    void notifyCountsChanged();

    WeakDelegates<NewItemsCountInfoListener> m_listeners;
    mutable std::mutex m_lock;
    StoredSet m_cachedState;  // guarded by m_lock
    StoredSet m_badgeItems;   // guarded by m_lock
    StoredSet m_labelItems;   // guarded by m_lock
    bool m_isFirstStart;      // guarded by m_lock
};
using NewItemsCountInfoPtr = std::shared_ptr<NewItemsCountInfo>;

} // namespace purgo::helper
