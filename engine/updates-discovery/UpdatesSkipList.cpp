/*
 * Keeps the user's skipped applications in memory and skipped versions in the preferences, and
 * answers the update scan from both. The path list is loaded once by the constructor; after that a
 * change to it goes through saveSkippedItemsLocked, which writes it out and rebuilds the lookup
 * set. Skipped versions are read from the store again for each question. One mutex guards the
 * list, the set and the listener, and it is released before the notification is posted or the
 * listener is called, since either may call back into the list.
 */
#include "engine/updates-discovery/UpdatesSkipList.h"

#include "platform/NotificationCenter.h"
#include "foundation/preferences/ApplicationSettings.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QStringList>

namespace purgo {

UpdatesSkipListImpl::UpdatesSkipListImpl()
{
    // The stored list is taken whole or not at all: one entry that is not text, as in ["/A", 5],
    // leaves the list empty. The stored value stays as it was until the next save.
    if (const auto defaults = groupDefaults()) {
        const QVariant stored = defaults->value(kSkippedItemsKey);
        if (stored.typeId() == QMetaType::QVariantList || stored.typeId() == QMetaType::QStringList) {
            const QVariantList list = stored.toList();
            bool allTexts = true;
            for (const QVariant &entry : list)
                allTexts = allTexts && entry.typeId() == QMetaType::QString;
            if (allTexts) {
                for (const QVariant &entry : list) {
                    m_skippedItems.push_back(std::make_shared<UpdaterSkipItemImpl>(entry.toString()));
                    m_paths.insert(entry.toString());
                }
            }
        }
    }
}

platform::UserDefaultsPtr UpdatesSkipListImpl::groupDefaults()
{
    return UserDefaultsSettings::appGroupDefaults();
}

platform::UserDefaultsPtr UpdatesSkipListImpl::versionsDefaults()
{
    // Skipped versions fall back to the standard suite, but skipped applications do not: without
    // the group suite those live in memory only.
    if (auto defaults = groupDefaults())
        return defaults;
    return platform::UserDefaults::standard();
}

void UpdatesSkipListImpl::setListener(const std::weak_ptr<UpdatesSkipListListener> &listener)
{
    QMutexLocker locker(&m_mutex);
    m_listener = listener;
}

// Takes the mutex, which is not recursive, so a call with the lock held would deadlock. The
// returned pointer keeps the listener alive while it is being called.
std::shared_ptr<UpdatesSkipListListener> UpdatesSkipListImpl::listener() const
{
    QMutexLocker locker(&m_mutex);
    return m_listener.lock();
}

std::vector<UpdaterSkipItemPtr> UpdatesSkipListImpl::skippedItems() const
{
    QMutexLocker locker(&m_mutex);
    return m_skippedItems;
}

// The items must not be null, since saving calls path() on each. Replacing the whole list posts
// the notification but does not tell the listener.
void UpdatesSkipListImpl::setSkippedItems(std::vector<UpdaterSkipItemPtr> items)
{
    {
        QMutexLocker locker(&m_mutex);
        m_skippedItems = std::move(items);
        saveSkippedItemsLocked();
    }
    platform::NotificationCenter::defaultCenter().post(kChangedNotification);
}

bool UpdatesSkipListImpl::isSkipped(const QString &path) const
{
    QMutexLocker locker(&m_mutex);
    return m_paths.contains(path);
}

void UpdatesSkipListImpl::add(const QString &path)
{
    {
        QMutexLocker locker(&m_mutex);
        // A path already listed returns without saving, posting or telling, so no duplicate is
        // added here.
        if (m_paths.contains(path))
            return;
        m_skippedItems.push_back(std::make_shared<UpdaterSkipItemImpl>(path));
        saveSkippedItemsLocked();
    }
    platform::NotificationCenter::defaultCenter().post(kChangedNotification);
    if (const auto target = listener())
        target->onAddedToSkipList(path);
}

void UpdatesSkipListImpl::remove(const QString &path)
{
    {
        QMutexLocker locker(&m_mutex);
        // Removes each item with this path, duplicates included. The save, the notification and
        // the listener call follow even when nothing matched.
        std::erase_if(m_skippedItems, [&](const UpdaterSkipItemPtr &item) { return item->path() == path; });
        saveSkippedItemsLocked();
    }
    platform::NotificationCenter::defaultCenter().post(kChangedNotification);
    if (const auto target = listener())
        target->onRemovedFromSkipList(path);
}

bool UpdatesSkipListImpl::shouldSkip(const QString &version, const QString &key) const
{
    QMutexLocker locker(&m_mutex);
    const auto versions = readSkippedVersions();
    const auto it = versions.constFind(key);
    return it != versions.constEnd() && *it == version;
}

void UpdatesSkipListImpl::skip(const QString &version, const QString &key)
{
    {
        QMutexLocker locker(&m_mutex);
        auto versions = readSkippedVersions();
        // The insert replaces the key's earlier version: after skipping 2.0 and then 2.1,
        // shouldSkip is false for 2.0. Reading and writing back under one lock keeps two
        // concurrent skips from losing an entry.
        versions.insert(key, version);
        writeSkippedVersions(versions);
    }
    platform::NotificationCenter::defaultCenter().post(kChangedNotification);
    if (const auto target = listener())
        target->onAddedToSkipList(key);
}

void UpdatesSkipListImpl::reset()
{
    {
        QMutexLocker locker(&m_mutex);
        m_skippedItems.clear();
        saveSkippedItemsLocked();
    }
    platform::NotificationCenter::defaultCenter().post(kChangedNotification);
    QMutexLocker locker(&m_mutex);
    writeSkippedVersions({});
}

// Callers hold the lock. Absent or undecodable data gives an empty map, and the next skip then
// stores its own map over it.
QMap<QString, QString> UpdatesSkipListImpl::readSkippedVersions() const
{
    QMap<QString, QString> versions;
    const auto defaults = versionsDefaults();
    if (!defaults)
        return versions;
    const QJsonDocument document = QJsonDocument::fromJson(defaults->data(kSkippedVersionsKey));
    if (!document.isObject())
        return versions;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString())
            return {}; // not a map of texts: the stored value does not decode
        versions.insert(it.key(), it.value().toString());
    }
    return versions;
}

void UpdatesSkipListImpl::writeSkippedVersions(const QMap<QString, QString> &versions)
{
    const auto defaults = versionsDefaults();
    if (!defaults)
        return;
    QJsonObject object;
    for (auto it = versions.begin(); it != versions.end(); ++it)
        object.insert(it.key(), it.value());
    defaults->set(kSkippedVersionsKey, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

void UpdatesSkipListImpl::saveSkippedItemsLocked()
{
    QStringList paths;
    QVariantList stored;
    for (const auto &item : m_skippedItems) {
        paths.append(item->path());
        stored.append(item->path());
    }
    if (const auto defaults = groupDefaults())
        defaults->set(kSkippedItemsKey, stored);
    // isSkipped and add look only at this set, so it is rebuilt from the list even when there was
    // no suite to write to.
    m_paths = QSet<QString>(paths.begin(), paths.end());
}

} // namespace purgo
