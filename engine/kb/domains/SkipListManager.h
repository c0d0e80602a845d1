#pragma once

#include "engine/kb/domains/BundleFilePathPrefixTree.h"
#include "engine/kb/domains/SkipListItem.h"
#include "platform/Dispatch.h"
#include "platform/UserDefaults.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <mutex>

namespace purgo {

/// The user's skip list of applications, folders and files.
///
/// Entries are kept in the order they were added, one per path (paths compared as whole,
/// exact texts). Scans never look at the entries: they take a prefix tree from
/// `buildSkipTree()` and ask it for every candidate path, so a path is skipped when it equals an
/// entry's path or lies below it. Every change rebuilds the arrays by kind, posts
/// "SkipListChangedNotification" on the calling thread and moves the one pending save to 0.5 s
/// after the change; a pending save is written before the program quits.
///
/// The list is stored in the standard user defaults: "KEY_skip_applications_JSON" (a JSON array
/// of entries), "cloudFoldersStateKey" (cloud-storage folders already added once) and the older
/// "KEY_skip_applications" (read once, then removed). A stored list that cannot be read is left
/// as it is (and logged) until the user changes the list.
///
/// Thread-safe; used from the main thread by the screens, read by scans.
///
///     auto manager = SkipListManager::shared();
///     manager->addSkipListItem(SkipListItem::make(appPath, false, false));
///     auto tree = manager->buildSkipTree();
class SkipListManager final : public std::enable_shared_from_this<SkipListManager>
{
    struct Private
    {
    };

public:
    static inline const QString storedListKey = QStringLiteral("KEY_skip_applications_JSON");
    static inline const QString oldListKey = QStringLiteral("KEY_skip_applications");
    static inline const QString cloudFoldersStateKey = QStringLiteral("cloudFoldersStateKey");
    static constexpr qint64 SaveDelayMs = 500;

    /// What the manager needs of its surroundings.
    struct Environment
    {
        platform::UserDefaultsPtr defaults;  // the standard user defaults
        QString homeDirectory;               // empty: no developer-tool or cloud folders
        platform::DispatchQueue saveQueue = platform::DispatchQueue::main();
        /// Forget that the user picked this application by hand (the separation engine).
        std::function<void(const QString &path)> dropUserSelectedApp;
        /// Forget the applications and versions skipped for updates (the updates manager).
        std::function<void()> resetUpdatesSkipList;
    };

    /// A manager filled from storage.
    [[nodiscard]] static std::shared_ptr<SkipListManager> make(Environment environment);
    /// The process-wide manager (the `skipListManager` accessor): the standard user defaults,
    /// the user's home folder and the main queue.
    [[nodiscard]] static std::shared_ptr<SkipListManager> shared();
    /// Replaces the process-wide manager (tests; null: make a new one on next use).
    static void setShared(std::shared_ptr<SkipListManager> manager);

    SkipListManager(Private, Environment environment);
    ~SkipListManager();
    SkipListManager(const SkipListManager &) = delete;
    SkipListManager &operator=(const SkipListManager &) = delete;

    /// The hooks of the layers above (set once they exist).
    void setDropUserSelectedApp(std::function<void(const QString &)> hook);
    void setResetUpdatesSkipList(std::function<void()> hook);
    /// Whether the program has set the two hooks above.
    [[nodiscard]] bool hasProgramHooks() const;

    [[nodiscard]] QList<SkipListItemPtr> cachedItemsArray() const;
    [[nodiscard]] QList<SkipListItemPtr> cachedApplications() const;
    [[nodiscard]] QList<SkipListItemPtr> cachedFolders() const;
    [[nodiscard]] QList<SkipListItemPtr> cachedFiles() const;

    /// Inserts the entry unless its path is listed (the listed entry and its kind stay).
    void addSkipListItem(const SkipListItemPtr &item);
    /// The same for several entries, with one announcement at most; every inserted path is also
    /// dropped from the applications the user picked by hand.
    void addSkipListItems(const QList<SkipListItemPtr> &items);
    /// Exactly this path is listed (a path below a listed folder is not).
    [[nodiscard]] bool contains(const QString &path) const;
    /// Removes the entry of exactly this path; entries below it stay.
    void remove(const QString &path);

    /// Writes the list now.
    void saveToStorage();
    /// Writes a pending save now (at quit); nothing when none is pending.
    void flushPendingSave();
    [[nodiscard]] bool isSavePending() const;

    /// A new tree of every listed path and the developer-tool folders that exist.
    [[nodiscard]] std::shared_ptr<UserBundleFilePathPrefixTree> buildSkipTree() const;

    /// Empties the list, the updates skip list and the cloud-folder state, then adds the
    /// existing cloud-storage folders again.
    void reset();

    /// The cloud-storage folders of the home folder that exist and were never added before.
    void addCloudFolders();

private:
    /// Loads the stored list and arranges the save at quit.
    void start();
    void load();
    void migrateOldSkipApplications();
    void eraseOldSkipApplicationsIfSaved();
    bool insertItemLocked(const SkipListItemPtr &item);
    void addItems(const QList<SkipListItemPtr> &items, bool byUser);
    /// Rebuilds the arrays under the lock and schedules the save; then announces when asked.
    void updateCaches(bool announce);
    void rebuildLocked();
    void scheduleSaveLocked();
    void userChangedLocked();

    Environment m_env;
    mutable std::recursive_mutex m_lock;
    QHash<QString, SkipListItemPtr> m_cachedItems;
    QStringList m_cachedItemsSortedKeys;
    QList<SkipListItemPtr> m_cachedItemsArray;
    QList<SkipListItemPtr> m_cachedApplications;
    QList<SkipListItemPtr> m_cachedFolders;
    QList<SkipListItemPtr> m_cachedFiles;
    platform::DelayedTask m_pendingSave;
    bool m_keepUnreadableStoredList = false;
    bool m_oldListPendingErase = false; // the older list was read and is still stored
};

} // namespace purgo
