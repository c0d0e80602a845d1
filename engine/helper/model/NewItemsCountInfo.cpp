/*
 * Keeps three sets of item keys in user defaults and works out which items are new by comparing
 * each scan's keys with those of the scan before. Scans come in through `update`; the badge and
 * label sets it fills are then emptied independently of each other. A change reads the stored set,
 * alters it and writes it back under one lock, and listeners are called once that lock is
 * released.
 */
#include "engine/helper/model/NewItemsCountInfo.h"

#include <algorithm>

namespace purgo::helper {

std::shared_ptr<NewItemsCountInfo> NewItemsCountInfo::make(const QString &prefix, bool detectFirstStart,
                                                           platform::UserDefaultsPtr suite)
{
    return std::make_shared<NewItemsCountInfo>(Private{}, prefix, detectFirstStart, std::move(suite));
}

// A first start is recognised by the cached set's key being absent, so the flag depends on
// m_cachedState and must stay declared after it, as members are initialised in declaration order.
// A stored empty set is not a first start.
NewItemsCountInfo::NewItemsCountInfo(Private, const QString &prefix, bool detectFirstStart, platform::UserDefaultsPtr suite)
    : m_cachedState(StoredSet::initCodable(prefix + cachedStateSuffix, {}, suite))
    , m_badgeItems(StoredSet::initCodable(prefix + badgeItemsSuffix, {}, suite))
    , m_labelItems(StoredSet::initCodable(prefix + labelItemsSuffix, {}, suite))
    , m_isFirstStart(detectFirstStart && !m_cachedState.container()->contains(m_cachedState.key()))
{
}

QSet<QString> NewItemsCountInfo::read(const StoredSet &set)
{
    const QStringList stored = set.wrappedValue();
    return QSet<QString>(stored.begin(), stored.end());
}

void NewItemsCountInfo::write(StoredSet &set, const QSet<QString> &values)
{
    QStringList list(values.begin(), values.end());
    // A set has no order; a sorted array keeps the stored data the same for the same set.
    std::sort(list.begin(), list.end());
    set.setWrappedValue(list);
}

// Call without m_lock held: the mutex is not recursive, and a listener that asks for `badgeCount`
// would lock it again.
void NewItemsCountInfo::notifyCountsChanged()
{
    m_listeners.invoke([this](NewItemsCountInfoListener &listener) { listener.countsChanged(*this); });
}

qint64 NewItemsCountInfo::badgeCount() const
{
    std::lock_guard guard(m_lock);
    return read(m_badgeItems).size();
}

qint64 NewItemsCountInfo::labelsCount() const
{
    std::lock_guard guard(m_lock);
    return read(m_labelItems).size();
}

void NewItemsCountInfo::clearBadge()
{
    {
        std::lock_guard guard(m_lock);
        if (read(m_badgeItems).isEmpty())
            return;
        write(m_badgeItems, {});
    }
    notifyCountsChanged();
}

void NewItemsCountInfo::markSeen(const QList<NewItemsTrackablePtr> &items)
{
    const qint64 before = labelsCount();
    {
        std::lock_guard guard(m_lock);
        for (const NewItemsTrackablePtr &item : items) {
            if (!item)
                continue;
            // Read again for each item, so a duplicate finds its key already gone and writes
            // nothing.
            QSet<QString> labels = read(m_labelItems);
            if (labels.remove(item->trackingIdentifier()))
                write(m_labelItems, labels);
        }
    }
    if (labelsCount() != before)
        notifyCountsChanged();
}

void NewItemsCountInfo::clearLabels()
{
    {
        std::lock_guard guard(m_lock);
        write(m_labelItems, {});
    }
    notifyCountsChanged();
    m_listeners.invoke([](NewItemsCountInfoListener &listener) { listener.labelsCleared(); });
}

bool NewItemsCountInfo::hasLabel(const QString &key) const
{
    std::lock_guard guard(m_lock);
    return read(m_labelItems).contains(key);
}

bool NewItemsCountInfo::removeLabel(const QString &key)
{
    {
        std::lock_guard guard(m_lock);
        QSet<QString> labels = read(m_labelItems);
        if (!labels.remove(key))
            return false;
        write(m_labelItems, labels);
    }
    notifyCountsChanged();
    return true;
}

// With cached {a, b} and keys {b, c}, c is added and a removed, so a badge set {a} becomes {c}; b,
// known before, gains no mark. Repeated keys collapse into one.
void NewItemsCountInfo::update(const QStringList &keys)
{
    {
        std::lock_guard guard(m_lock);
        const QSet<QString> current(keys.begin(), keys.end());
        const QSet<QString> cached = read(m_cachedState);
        const QSet<QString> added = current - cached;
        const QSet<QString> removed = cached - current;
        // On a detected first start the keys go only into the cached set, so the next scan has a
        // base to compare with and nothing is marked new.
        if (!m_isFirstStart) {
            write(m_badgeItems, (read(m_badgeItems) | added) - removed);
            write(m_labelItems, (read(m_labelItems) | added) - removed);
        }
        m_isFirstStart = false;
        write(m_cachedState, current);
    }
    notifyCountsChanged();
}

bool NewItemsCountInfo::isFirstStart() const
{
    std::lock_guard guard(m_lock);
    return m_isFirstStart;
}

QSet<QString> NewItemsCountInfo::cachedState() const
{
    std::lock_guard guard(m_lock);
    return read(m_cachedState);
}

QSet<QString> NewItemsCountInfo::badgeItems() const
{
    std::lock_guard guard(m_lock);
    return read(m_badgeItems);
}

QSet<QString> NewItemsCountInfo::labelItems() const
{
    std::lock_guard guard(m_lock);
    return read(m_labelItems);
}

} // namespace purgo::helper
