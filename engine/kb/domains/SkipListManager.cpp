/*
 * Keeps the listed entries in a hash by path with a separate list of paths for their order; the
 * arrays by kind are derived from those two and rebuilt after a change. A change goes through the
 * same steps: alter hash and order under the lock, rebuild, schedule the save, then announce with
 * the lock released. Loading takes the older list first, then the stored one, then the cloud
 * folders. Two flags tie loading to saving: one keeps an unreadable stored list from being
 * overwritten, the other remembers that the older list still has to be erased.
 */
#include "engine/kb/domains/SkipListManager.h"
#include "foundation/utilities/AppNotification.h"

#include "engine/files/PathsGenerator.h"
#include "platform/NotificationCenter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>

namespace purgo {

Q_LOGGING_CATEGORY(lcSkipList, "purgo.kb.skiplist")

namespace {

// Recursive: the creation of the shared manager may announce a change (a cloud-storage folder
// found), and an observer on the same thread may ask for the shared manager again.
std::recursive_mutex g_skipListLock;

// Built on first use; both callers hold g_skipListLock while they use the returned reference.
std::shared_ptr<SkipListManager> &sharedSkipListManager()
{
    static std::shared_ptr<SkipListManager> manager;
    return manager;
}

// QFileInfo::exists() follows a symbolic link and answers false when its target is gone, so a
// dangling link is counted through isSymLink().
bool existsAt(const QString &path)
{
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

} // namespace

// Two steps, because start() uses weak_from_this(), which yields a usable pointer only once a
// shared_ptr owns the object; called from the constructor it would be empty.
std::shared_ptr<SkipListManager> SkipListManager::make(Environment environment)
{
    auto manager = std::make_shared<SkipListManager>(Private{}, std::move(environment));
    manager->start();
    return manager;
}

void SkipListManager::start()
{
    load();
    if (auto *app = QCoreApplication::instance()) {
        // The connection holds a weak pointer so that it does not keep a replaced manager alive
        // until the program quits.
        std::weak_ptr<SkipListManager> weak = weak_from_this();
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [weak] {
            if (auto strong = weak.lock())
                strong->flushPendingSave();
        });
    }
}

std::shared_ptr<SkipListManager> SkipListManager::shared()
{
    std::lock_guard guard(g_skipListLock);
    auto &manager = sharedSkipListManager();
    if (!manager) {
        Environment environment;
        environment.defaults = platform::UserDefaults::standard();
        environment.homeDirectory = PathsGenerator::GetInstance().getHomeDirectory();
        // Published before it loads: an observer of the creation's announcement reaches this
        // manager instead of making a second one (other threads wait for the lock).
        const auto created = std::make_shared<SkipListManager>(Private{}, std::move(environment));
        manager = created;
        created->start();
    }
    return manager;
}

void SkipListManager::setShared(std::shared_ptr<SkipListManager> manager)
{
    std::lock_guard guard(g_skipListLock);
    sharedSkipListManager() = std::move(manager);
}

SkipListManager::SkipListManager(Private, Environment environment)
    : m_env(std::move(environment))
{
    if (!m_env.defaults)
        m_env.defaults = platform::UserDefaults::standard();
}

SkipListManager::~SkipListManager()
{
    // The delayed save holds a weak pointer, which can no longer be locked here, so a save still
    // waiting has to be written by the destructor itself.
    flushPendingSave();
}

void SkipListManager::setDropUserSelectedApp(std::function<void(const QString &)> hook)
{
    std::lock_guard guard(m_lock);
    m_env.dropUserSelectedApp = std::move(hook);
}

void SkipListManager::setResetUpdatesSkipList(std::function<void()> hook)
{
    std::lock_guard guard(m_lock);
    m_env.resetUpdatesSkipList = std::move(hook);
}

bool SkipListManager::hasProgramHooks() const
{
    std::lock_guard guard(m_lock);
    return m_env.dropUserSelectedApp && m_env.resetUpdatesSkipList;
}

void SkipListManager::load()
{
    // Runs before the stored list is read, so older entries come first and win over duplicates: a
    // path in both lists keeps the application entry made here, and the stored entry for it is
    // dropped.
    migrateOldSkipApplications();

    const QVariant stored = m_env.defaults->value(storedListKey);
    // An invalid value means nothing is stored yet. That does not count as unreadable, so the next
    // save may write the list.
    if (stored.isValid()) {
        if (stored.metaType().id() != QMetaType::QString) {
            qCWarning(lcSkipList) << "The stored skip list is not a text; it is kept until the list changes";
            m_keepUnreadableStoredList = true;
        } else {
            auto items = SkipListItem::decodeList(stored.toString().toUtf8());
            if (!items) {
                qCWarning(lcSkipList).noquote() << "The stored skip list cannot be read (" << items.error().message()
                                                << "); it is kept until the list changes:" << stored.toString();
                // Loading goes on with the migrated entries and the cloud folders in memory;
                // saveToStorage() refuses to write while this flag is set.
                m_keepUnreadableStoredList = true;
            } else {
                std::lock_guard guard(m_lock);
                for (const auto &item : *items)
                    insertItemLocked(item);
            }
        }
    }

    // The older list goes once its entries are safe: at once, or, while an unreadable stored
    // list is kept, with the first save that replaces it (until then it migrates on every start).
    eraseOldSkipApplicationsIfSaved();

    // Comes after the stored entries are in, so that a cloud folder already listed keeps its entry
    // and its place.
    addCloudFolders();
    // Needed even when no cloud folder was found: until this call the loaded entries are in the
    // hash but not in the arrays the getters return.
    updateCaches(false);
}

void SkipListManager::eraseOldSkipApplicationsIfSaved()
{
    {
        std::lock_guard guard(m_lock);
        // Called from load() and again after each write. Clearing the flag under the lock lets one
        // caller alone go on to remove the key.
        if (!m_oldListPendingErase || m_keepUnreadableStoredList)
            return;
        m_oldListPendingErase = false;
    }
    m_env.defaults->remove(oldListKey);
}

void SkipListManager::migrateOldSkipApplications()
{
    const QVariant old = m_env.defaults->value(oldListKey);
    // A missing value has neither type, so the method leaves here with m_oldListPendingErase still
    // false and nothing is erased later.
    if (old.metaType().id() != QMetaType::QVariantList && old.metaType().id() != QMetaType::QStringList)
        return;
    const QVariantList list = old.toList();
    std::lock_guard guard(m_lock);
    for (const QVariant &element : list) {
        if (element.metaType().id() == QMetaType::QString)
            insertItemLocked(SkipListItem::make(element.toString(), false, false));
    }
    // Set even when the older list was empty or held no text, so that such a list is removed as
    // well.
    m_oldListPendingErase = true;
}

// The caller holds m_lock. Hash and order list grow together here, which keeps each path in both
// exactly once; the arrays stay out of date until updateCaches() runs.
bool SkipListManager::insertItemLocked(const SkipListItemPtr &item)
{
    if (!item || m_cachedItems.contains(item->path()))
        return false;
    m_cachedItems.insert(item->path(), item);
    m_cachedItemsSortedKeys.append(item->path());
    return true;
}

QList<SkipListItemPtr> SkipListManager::cachedItemsArray() const
{
    std::lock_guard guard(m_lock);
    return m_cachedItemsArray;
}

QList<SkipListItemPtr> SkipListManager::cachedApplications() const
{
    std::lock_guard guard(m_lock);
    return m_cachedApplications;
}

QList<SkipListItemPtr> SkipListManager::cachedFolders() const
{
    std::lock_guard guard(m_lock);
    return m_cachedFolders;
}

QList<SkipListItemPtr> SkipListManager::cachedFiles() const
{
    std::lock_guard guard(m_lock);
    return m_cachedFiles;
}

// A change by the user permits the next save to replace an unreadable stored list. Cloud folders
// found by the program do not come through here.
void SkipListManager::userChangedLocked()
{
    m_keepUnreadableStoredList = false;
}

void SkipListManager::addSkipListItem(const SkipListItemPtr &item)
{
    {
        std::lock_guard guard(m_lock);
        // A null entry or a listed path ends the call without a save or an announcement, and
        // leaves an unreadable stored list protected.
        if (!insertItemLocked(item))
            return;
        userChangedLocked();
    }
    updateCaches(true);
}

void SkipListManager::addSkipListItems(const QList<SkipListItemPtr> &items)
{
    addItems(items, true);
}

// Common path for entries from the user and for cloud folders; `byUser` decides whether an
// unreadable stored list may now be replaced.
void SkipListManager::addItems(const QList<SkipListItemPtr> &items, bool byUser)
{
    if (items.isEmpty())
        return;
    QStringList inserted;
    std::function<void(const QString &)> drop;
    {
        std::lock_guard guard(m_lock);
        for (const auto &item : items) {
            if (insertItemLocked(item))
                inserted.append(item->path());
        }
        if (inserted.isEmpty())
            return;
        if (byUser)
            userChangedLocked();
        // Copied under the lock and called after its release, so the hook may call back into the
        // manager and another thread may replace it meanwhile.
        drop = m_env.dropUserSelectedApp;
    }
    if (drop) {
        for (const QString &path : inserted)
            drop(path);
    }
    updateCaches(true);
}

bool SkipListManager::contains(const QString &path) const
{
    std::lock_guard guard(m_lock);
    return m_cachedItems.contains(path);
}

void SkipListManager::remove(const QString &path)
{
    {
        std::lock_guard guard(m_lock);
        if (!m_cachedItems.remove(path))
            return;
        // Removing one occurrence is enough, since insertItemLocked() never lists a path twice.
        m_cachedItemsSortedKeys.removeOne(path);
        userChangedLocked();
    }
    updateCaches(true);
}

// Walks the paths in the order they were added, so the full array and each array by kind keep that
// order. The caller holds m_lock.
void SkipListManager::rebuildLocked()
{
    m_cachedItemsArray.clear();
    m_cachedApplications.clear();
    m_cachedFolders.clear();
    m_cachedFiles.clear();
    for (const QString &key : std::as_const(m_cachedItemsSortedKeys)) {
        const SkipListItemPtr item = m_cachedItems.value(key);
        if (!item)
            continue;
        m_cachedItemsArray.append(item);
        switch (item->kind()) {
        case SkipListItem::Kind::File:
            m_cachedFiles.append(item);
            break;
        case SkipListItem::Kind::Folder:
            m_cachedFolders.append(item);
            break;
        case SkipListItem::Kind::Application:
            m_cachedApplications.append(item);
            break;
        }
    }
}

void SkipListManager::scheduleSaveLocked()
{
    // Each change restarts the wait: with changes at 0 ms and 300 ms the first task is cancelled
    // and one save runs at about 800 ms.
    m_pendingSave.cancel();
    std::weak_ptr<SkipListManager> weak = weak_from_this();
    m_pendingSave = m_env.saveQueue.asyncAfter(SaveDelayMs, [weak] {
        if (auto strong = weak.lock())
            strong->saveToStorage();
    });
}

void SkipListManager::updateCaches(bool announce)
{
    {
        std::lock_guard guard(m_lock);
        rebuildLocked();
        scheduleSaveLocked();
    }
    // Announced after the lock is released and the arrays are rebuilt, so an observer that reads
    // the list sees the new entries.
    if (announce)
        AppNotification::CreateSkipListChangedNotification();
}

void SkipListManager::saveToStorage()
{
    QByteArray json;
    {
        std::lock_guard guard(m_lock);
        // This write covers whatever was waiting, so the delayed one is dropped; a
        // flushPendingSave() right after it finds nothing to do.
        m_pendingSave.cancel();
        if (m_keepUnreadableStoredList) {
            qCInfo(lcSkipList) << "The unreadable stored skip list stays until the list is changed";
            return;
        }
        json = SkipListItem::encodeList(m_cachedItemsArray);
    }
    if (json.isEmpty())
        return;
    // The new list is set before the older one is erased, and synchronize() comes last so that it
    // covers both changes.
    m_env.defaults->set(storedListKey, QString::fromUtf8(json));
    eraseOldSkipApplicationsIfSaved();
    m_env.defaults->synchronize();
}

void SkipListManager::flushPendingSave()
{
    bool pending = false;
    {
        std::lock_guard guard(m_lock);
        pending = m_pendingSave.isValid() && !m_pendingSave.hasStarted() && !m_pendingSave.isCancelled();
    }
    if (pending)
        saveToStorage();
}

bool SkipListManager::isSavePending() const
{
    std::lock_guard guard(m_lock);
    return m_pendingSave.isValid() && !m_pendingSave.hasStarted() && !m_pendingSave.isCancelled();
}

// Each call builds a separate tree from the entries of that moment; a scan that holds one is not
// affected by later changes to the list.
std::shared_ptr<UserBundleFilePathPrefixTree> SkipListManager::buildSkipTree() const
{
    auto tree = std::make_shared<UserBundleFilePathPrefixTree>();
    QString home;
    {
        std::lock_guard guard(m_lock);
        for (const auto &item : m_cachedItemsArray)
            tree->addPath(item->path());
        home = m_env.homeDirectory;
    }
    if (!home.isEmpty()) {
        for (const char *relative : {"Library/Developer/Xcode/Archives", "Library/Developer/Xcode/DerivedData"}) {
            const QString path = home + QLatin1Char('/') + QLatin1String(relative);
            if (existsAt(path))
                tree->addPath(path);
        }
    }
    return tree;
}

void SkipListManager::reset()
{
    std::function<void()> resetUpdates;
    {
        std::lock_guard guard(m_lock);
        resetUpdates = m_env.resetUpdatesSkipList;
    }
    // Called without the lock held, and before the list is emptied.
    if (resetUpdates)
        resetUpdates();
    {
        std::lock_guard guard(m_lock);
        m_cachedItems.clear();
        m_cachedItemsSortedKeys.clear();
        userChangedLocked();
    }
    // Must precede addCloudFolders(), which passes over every folder the state marks as added.
    m_env.defaults->set(cloudFoldersStateKey, QVariantMap());
    addCloudFolders();
    // Needed when no cloud folder exists: addItems() then returns early, and the arrays would
    // still show the entries just cleared.
    updateCaches(true);
}

void SkipListManager::addCloudFolders()
{
    QString home;
    {
        std::lock_guard guard(m_lock);
        home = m_env.homeDirectory;
    }
    if (home.isEmpty())
        return;

    QVariantMap state;
    if (const auto stored = m_env.defaults->dictionary(cloudFoldersStateKey)) {
        bool allBooleans = true;
        for (auto it = stored->cbegin(); it != stored->cend(); ++it)
            allBooleans = allBooleans && it.value().metaType().id() == QMetaType::Bool;
        // One value that is not a boolean discards the whole state, and the folders are then
        // treated as never added.
        if (allBooleans)
            state = *stored;
    }

    QList<SkipListItemPtr> found;
    for (const char *name : {"Google Drive", "Dropbox", "OneDrive"}) {
        const QString path = home + QLatin1Char('/') + QLatin1String(name);
        // The state is keyed by full path, such as "/Users/me/Dropbox". A recorded folder is
        // passed over even if it is no longer listed, so one the user removed does not return at
        // the next start.
        if (state.value(path).toBool())
            continue;
        // A folder that does not exist is not recorded, so it is still picked up on a later start
        // once it appears.
        if (existsAt(path)) {
            found.append(SkipListItem::make(path, true, false));
            state.insert(path, true);
        }
    }
    m_env.defaults->set(cloudFoldersStateKey, state);
    addItems(found, false);
}

} // namespace purgo
