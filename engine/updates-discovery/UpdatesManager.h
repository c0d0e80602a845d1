#pragma once

#include "foundation/base/WeakDelegates.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "engine/updates-core/CheckUpdatesIntervalManager.h"
#include "engine/updates-core/UpdaterItem.h"
#include "engine/updates-core/UpdatesScanState.h"
#include "engine/updates-discovery/AppUpdateReaderBuilder.h"
#include "engine/updates-discovery/UpdatesLogger.h"
#include "engine/updates-discovery/UpdatesSkipList.h"
#include "foundation/utilities/NetworkMonitor.h"

#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace purgo {

/// What the updates screen offers the scan: the list it shows, its search text and the selection
/// of its filtered rows. Called on the main thread.
class UpdatesDisplayList
{
public:
    virtual ~UpdatesDisplayList() = default;
    virtual void setItems(const std::vector<UpdaterItemPtr> &items) = 0;
    [[nodiscard]] virtual QString searchQuery() const = 0;
    virtual void selectAll() = 0;
    virtual void deselectAll() = 0;
};

/// Told on the main thread after every change of the scan state.
class UpdatesManagerListener
{
public:
    virtual ~UpdatesManagerListener() = default;
    virtual void updatesManagerStateDidChange() = 0;
};

/// The bundles the scan checks: every application bundle below the roots (by default
/// "/Applications" and "/Library/Input Methods" under the system root), in enumeration order,
/// without descending into bundles or other packages, except `excludedPath`.
class UpdatesAppUrlsFetcher final
{
public:
    UpdatesAppUrlsFetcher() = delete;
    [[nodiscard]] static QStringList defaultRoots();
    [[nodiscard]] static QStringList fetch(const QString &excludedPath, const QStringList &roots = defaultRoots());
};

/// The process-wide model of the updates feature: scans the installed applications for updates
/// (at most 10 bundles at once), keeps the found updates with their selection and the scan
/// state valid, and restarts the scan daily and when the network returns after a scan that found
/// none.
///
/// Threads: `items` changes only on the serial queue "UpdaterModel.Queue"; other threads read a
/// copy. The display list receives every new list on the main queue, in order. Listeners and
/// the selection notice run on the main queue.
///
///     auto manager = UpdatesManager::make({});
///     manager->update();                       // one scan; a second call while it runs is ignored
///     manager->scanState()->state();           // isScanning … foundResults
class UpdatesManager final : public NetworkMonitorStateListener,
                             public UpdatesSkipListListener,
                             public UpdaterItemListener,
                             public std::enable_shared_from_this<UpdatesManager>
{
    struct Private
    {
    };

public:
    enum class SelectionState { none = 0, all = 1, some = 2, emptyList = 3 };

    /// The neighbours of the manager; every default is complete.
    struct Environment
    {
        std::shared_ptr<UpdatesDisplayList> displayList;
        /// Refreshes an application of the applications list whose bundle changed.
        std::function<void(const QString &appPath)> refreshApplicationAfterBundleChange;
        /// Posts the coalesced item-selection notice (default: the notification
        /// "DuplicateItemSelectionChangedNotification" on the default center).
        std::function<void()> postItemSelectionChanged;
        /// The folders enumerated for bundles (default: `UpdatesAppUrlsFetcher::defaultRoots`).
        std::function<QStringList()> enumerationRoots;
        /// The bundle never checked (default: the running program's own bundle).
        std::optional<QString> ownBundlePath;
        platform::ClockPtr clock;
        std::shared_ptr<NetworkMonitor> networkMonitor;
        std::shared_ptr<AppUpdateReaderBuilder> reader;
        std::shared_ptr<UpdatesLogger> logger;
        std::shared_ptr<UpdatesSkipListImpl> skipList;
        /// The knowledge base is being downloaded (default: the shared knowledge base).
        std::function<bool()> isKnowledgeBaseUpdating;
        /// The Homebrew index is ready (default: the shared Homebrew manager).
        std::function<bool()> isHomebrewReady;
        /// The knowledge-base file whose creation date decides whether the document cache is
        /// emptied (default: the downloaded copy, else the bundled one).
        std::function<std::optional<QString>()> knowledgeBaseFile;
        /// Milliseconds between the polls of the two waits (2000).
        qint64 pollIntervalMs = 2000;
    };

    [[nodiscard]] static std::shared_ptr<UpdatesManager> make(Environment environment);
    UpdatesManager(Private, Environment environment);
    ~UpdatesManager() override;

    /// The program's manager, or null before the shell made it.
    [[nodiscard]] static std::shared_ptr<UpdatesManager> shared();
    static void setShared(std::shared_ptr<UpdatesManager> manager);

    /// Starts a scan on the queue (ignored while one runs).
    void update();
    [[nodiscard]] std::vector<UpdaterItemPtr> items() const;
    [[nodiscard]] std::shared_ptr<UpdatesSkipList> updaterSkipList() const { return m_skipList; }
    [[nodiscard]] std::optional<QString> updateLogsFolderURL() const { return m_logger->updateLogsFolderURL(); }
    [[nodiscard]] QString buildScanInfoReport() const { return m_logger->buildScanReport(); }
    [[nodiscard]] const std::shared_ptr<UpdatesLogger> &logger() const { return m_logger; }
    [[nodiscard]] const std::shared_ptr<UpdatesScanState> &scanState() const { return m_stateItem; }
    [[nodiscard]] WeakDelegates<UpdatesManagerListener> &listeners() { return m_listeners; }
    /// The list the updates screen shows, given in the environment (null without one).
    [[nodiscard]] const std::shared_ptr<UpdatesDisplayList> &displayList() const { return m_env.displayList; }

    void selectAll();
    void deselectAll();
    void toggleSelection();
    [[nodiscard]] SelectionState selectionState() const;
    [[nodiscard]] bool isAllSelected() const { return selectionState() == SelectionState::all; }
    [[nodiscard]] std::vector<UpdaterItemPtr> selectedApps() const;
    void onUserChangedSelection() { stopSelectingNewItems(); }

    /// Drops items whose application is gone or was updated by other means (at once).
    void validateItemsOnExists() { validateItems(true); }
    /// The same, at most once per 5 seconds.
    void applicationWillBecomeActive() { validateItems(false); }
    /// Drops the updated items; must not be called on the manager's queue.
    void removeItems(const std::vector<UpdaterItemPtr> &items);
    /// Reads one bundle again and adds its update; must not be called on the manager's queue.
    void checkBundle(const QString &path);

    void networkReachabilityDidChange(bool isReachable) override;
    void onRemovedFromSkipList(const QString &path) override;
    void onAddedToSkipList(const QString &path) override;
    void onSelectionStateChangedWithItem(const UpdaterItemPtr &item) override;

    /// Waits until the queued scan work, re-checks and validations are done (tests).
    void waitUntilIdle(qint64 timeoutMs = 60000);

    static inline const QString kLastCheckKey = QStringLiteral("updates_data_lastCheck");
    static inline const QString kSelectionChangedNotification = QStringLiteral("DuplicateItemSelectionChangedNotification");
    static constexpr qint64 kKnowledgeBaseWaitLimitMs = 150000;

private:
    void start();
    void scanBody();
    void processBundle(const QString &path);
    void addItem(const UpdaterItemPtr &item);
    void setItemsOnQueue(std::vector<UpdaterItemPtr> items);
    void setScanState(UpdatesScanState::State state);
    void scheduleDailyRescan();
    void refreshCachesIfKnowledgeBaseChanged();
    void validateItems(bool force);
    void stopSelectingNewItems();
    void scheduleSelectionInfoUpdate();
    void updateSelectionInfo();
    void finishScan();

    Environment m_env;
    std::shared_ptr<UpdatesScanState> m_stateItem;
    std::shared_ptr<UpdatesSkipListImpl> m_skipList;
    std::shared_ptr<UpdatesLogger> m_logger;
    std::shared_ptr<AppUpdateReaderBuilder> m_reader;
    CheckUpdatesIntervalManager m_intervalsManager;
    WeakDelegates<UpdatesManagerListener> m_listeners;
    platform::SerialQueue m_queue;
    platform::OperationQueue m_removeFromSkipListOperation{1};
    std::shared_ptr<platform::OperationQueue> m_scanOperations; // guarded by m_lock
    platform::DispatchGroup m_scanGroup;

    mutable QMutex m_lock; // selectNewItemsByDefault, the copy of items
    bool m_selectNewItemsByDefault = false;
    std::vector<UpdaterItemPtr> m_items; // written on m_queue only
    std::atomic<qint64> m_lastCheckTime; // monotonic ms
    std::atomic<quint64> m_timerGeneration{0};
    std::atomic<quint64> m_selectionGeneration{0};
    /// What this scan asked and was answered: sources that answered (nothing newer, or an
    /// offer), and sources that could not be reached. A bundle left out because its source
    /// answered in an earlier scan counts as neither.
    std::atomic<int> m_answeredThisScan{0};
    std::atomic<int> m_loadFailuresThisScan{0};
    /// What the last scan had to say without its found updates; the list emptied later (updates
    /// installed, skipped or gone) shows this state.
    std::atomic<UpdatesScanState::State> m_stateWhenEmpty{UpdatesScanState::State::noUpdates};
};

} // namespace purgo
