#pragma once

#include "engine/apps-list/AppsSearchListener.h"
#include "engine/apps-model/AppsListManagerProtocol.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace purgo::platform {
class DispatchQueue;
class UserDefaults;
using UserDefaultsPtr = std::shared_ptr<UserDefaults>;
} // namespace purgo::platform

namespace purgo {

class AppsList;
using AppsListPtr = std::shared_ptr<AppsList>;
struct SessionLoginItemRecord;

class AddAppsOperation;
class AppSecurityInfoManager;
class AppDependencyItem;
class AppsSearch;
class DefaultApplicationsCollector;
class DependenciesTreeSeparatorDelegate;
class SelectionMemory;
class SizeCalculation;

/// The kind of an applications-list entry (`containerType`).
enum class AppsContainerType : std::int64_t { singleApp = 0, commonPathGroup = 1, plainGroup = 2 };

/// The defaults suite that the suite's three programs share.
class AppGroupManager final
{
public:
    [[nodiscard]] static AppGroupManager &GetInstance();
    /// "W4R9HX2LQC.group.com.quillory.Purgo-Tri" (the settings' application-group suite).
    [[nodiscard]] platform::UserDefaultsPtr appGroupDefaults() const;
};

class AppsListManager;

/// The main window, which may refuse a scan (while the removal review is shown) and hears when
/// one finished.
class AppsListManagerDelegate
{
public:
    virtual ~AppsListManagerDelegate() = default;
    [[nodiscard]] virtual bool isPossibleToStartScanForAppsListManager(AppsListManager &manager) = 0;
    virtual void appsListManagerOnScanFinished(AppsListManager &manager) = 0;
};

/// The process-wide model of the applications screen: the installed applications, the leftovers
/// of removed applications and the skipped leftovers; the scan state and its notifications
/// ("PrepareForRescanNotification", "ScanFinishedNotification"); full and partial scans and their
/// end; changes of the model deferred while a scan runs.
///
///     AppsListManager::sharedManager()->rescan();
///     AppsListManager::sharedManager()->addPostScanOpperation([] { ... });   // after the scan
///
/// Main thread only, apart from `onFoundAppsAndDependencies`, which the scan calls on its queue.
class AppsListManager final : public AppsListManagerProtocol,
                              public AppsSearchListener,
                              public std::enable_shared_from_this<AppsListManager>
{
    struct Private
    {
    };

public:
    using Completion = std::function<void(bool)>;
    using Task = std::function<void()>;

    /// What the manager asks of the rest of the program. An empty member takes its default; the
    /// defaults of the later neighbours do nothing, or call their completion at once.
    struct Environment
    {
        // The separation engine. On the scan's queue: start a full scan (recreate the engine, set
        // its queue, prepare it, hand it the skipped identifiers, start it with the delegate) or
        // a partial one of the given application paths. Default: it reports its end at once.
        std::function<void(const QStringList &skipUniqueIdentifiers, const std::shared_ptr<DependenciesTreeSeparatorDelegate> &delegate,
                           const platform::DispatchQueue &queue)>
            startSeparation;
        std::function<void(const QStringList &appPaths, const std::shared_ptr<DependenciesTreeSeparatorDelegate> &delegate,
                           const platform::DispatchQueue &queue)>
            startPartialSeparation;
        std::function<void()> markSeparatorAsCannotBeUsed;
        std::function<void(const QString &path)> saveSeparatorReport;
        /// The leftover validator's `validateContent` and `validateNames`.
        std::function<void()> validateLeftovers;

        // The knowledge base. Default: the shared base.
        std::function<void()> checkKnowledgeBaseForUpdates;
        std::function<bool(const DomainIdentifierPtr &)> hideDomainIdentifier;
        std::function<bool(const DomainIdentifierPtr &)> hideInRemainsDomainIdentifier;
        /// The unique identifiers of the skipped leftovers. Default: the skipped-leftovers manager.
        std::function<QStringList()> skipUniqueIdentifiers;

        // Side work at a rescan. Defaults: the scan watchdog, the game library, the scan
        // locations, Homebrew, the leftover names, the privacy permissions.
        std::function<void()> scanGuardStarted;
        std::function<void()> startSideScans;
        std::function<void()> prepareLeftoverNames;
        std::function<void()> loadPermissions;
        std::function<void()> preloadKBAppsInfo;
        std::function<void()> updateUpdates;
        std::function<void()> requestPromotionAutoShow;

        // The scan status log. Default: the log category "purgo.apps.scan".
        std::function<void()> clearScanStatusLog;
        std::function<void(const QString &)> logScanStatus;

        // Folder readability. Default: access() on the applications folder and the home folder.
        std::function<bool()> isApplicationsFolderAccessible;
        std::function<bool()> checkUserFolderAccessible;

        // Extensions, content tracking, the removal engine, the auto-selection.
        std::function<void(Task)> refreshExtensionGroups;
        std::function<void()> prepareExtensionsForFutureRefresh;
        std::function<void(Task)> searchExtensions;
        std::function<void()> resetContentTracker;
        std::function<void(Task)> updateContentTracker;
        std::function<void()> markRemovalDataChanged;
        std::function<void()> resetSubdomainsSearcher;
        std::function<void()> resetAutoSelection;
        std::function<void(Task)> tryToSelectSomeContent;
        std::function<void(const QList<AppsContainerPtr> &)> sendInstalledApps;
        std::function<bool()> isPromotionTestMode;
        /// The application's support folder ("LastScanReport" goes there in test mode).
        std::function<QString()> applicationSupportFolder;

        // What the scan's end adds. Default: none in the Dock; the user's session login items.
        std::function<QHash<QString, QSet<QString>>()> buildListOfAppsInDock;
        std::function<QList<SessionLoginItemRecord>()> sessionLoginItems;

        // The AI summary. Default: no summaries (the system is older than 16.0).
        std::function<bool()> isAISummarySupported;
        std::function<void(const QString &bundleId, const QString &path, const QString &name,
                           std::function<void(const std::optional<QString> &)> completion)>
            appAIDescription;

        /// The size calculation. Default: the shared one.
        std::shared_ptr<SizeCalculation> sizeCalculation;
        /// Whether a scan hands the files it finds to the size calculation as it finds them, to
        /// be measured while it goes on (`SizeCalculation::measureAhead`); the sizes reach the
        /// lists after the scan either way, the same reports in the same order.
        bool measuresSizesAhead = true;
        /// Developer names and notarisation states. Default: the shared manager.
        std::shared_ptr<AppSecurityInfoManager> securityInfo;
        /// The real application of a game launcher's identifier. Default: the game library.
        std::function<std::optional<QString>(const QString &bundleId)> steamRealAppBundlePath;
    };

    AppsListManager(Private, Environment environment);
    ~AppsListManager() override;

    /// The process-wide manager, created on first use with the environment set by
    /// `setSharedEnvironment` (or the defaults).
    [[nodiscard]] static std::shared_ptr<AppsListManager> sharedManager();
    /// The environment of the shared manager (start-up wiring); applies to the existing one too.
    static void setSharedEnvironment(Environment environment);
    /// Replaces the shared manager (tests); null makes a fresh one on next use.
    static void setShared(std::shared_ptr<AppsListManager> manager);
    /// A manager of its own (tests, tools).
    [[nodiscard]] static std::shared_ptr<AppsListManager> make(Environment environment);

    /// The environment with every default filled in.
    [[nodiscard]] const Environment &environment() const { return m_env; }
    void setEnvironment(Environment environment);

    // Model access.
    [[nodiscard]] AppsListPtr getList() const { return m_pAppsList; }
    [[nodiscard]] AppsListPtr getLeftovers() const { return m_pLeftoversList; }
    [[nodiscard]] AppsListPtr getSkipLeftoversList() const { return m_pSkippedLeftoversList; }
    [[nodiscard]] QList<AppsListPtr> getAllLists() const;
    [[nodiscard]] AppsContainerPtr appByIdentifier(const DomainIdentifierPtr &identifier) const override;
    [[nodiscard]] AppsContainerPtr findAppItemByAppPath(const QString &path) const override;
    [[nodiscard]] QList<AppsContainerPtr> findAppItemsFullyInTrash() const;
    [[nodiscard]] bool isVisibleApp(const AppsContainerPtr &item) const;
    [[nodiscard]] bool isVisibleLeftover(const AppsContainerPtr &item) const;
    [[nodiscard]] std::optional<QDateTime> getLastOpenedDateForApplicationWithBundleID(const QString &bundleId) const;
    [[nodiscard]] const std::shared_ptr<DefaultApplicationsCollector> &defaultAppCollector() const { return m_defaultAppCollector; }
    [[nodiscard]] const std::shared_ptr<SizeCalculation> &sizeCalculation() const { return m_env.sizeCalculation; }

    // Scan state and control.
    [[nodiscard]] bool isScanning() const override { return isScanningActive() || isInfiniteScanEnable(); }
    [[nodiscard]] bool isScanningActive() const { return m_isScanningActive; }
    [[nodiscard]] bool isInfiniteScanEnable() const { return m_isInfiniteScanEnable; }
    [[nodiscard]] bool isCalculating() const;
    [[nodiscard]] bool canPerformActions() const { return m_canPerformActions; }
    void setCanPerformActions(bool canPerform);
    void setIsScanningActive(bool active);
    [[nodiscard]] bool isPossibleToRescan();
    void rescan();
    void rescanForced();
    /// A partial scan that adds the applications at `appPaths`; false at once while scanning.
    void refindDependenciesIncludingApps(const QStringList &appPaths, Completion completion);
    void prepareForScan();
    void startCalculateSizes();
    /// From the scan run, on its queue.
    void onFoundAppsAndDependencies() override;
    void onFinishScanning();
    [[nodiscard]] bool isUserFolderAccessibleCachedValue() const { return m_userFolderAccessible; }
    void updateIsUserFolderAccessibleCachedValue();

    // Deferred work.
    /// Runs at once when not scanning, else after the scan.
    void addPostScanOpperation(Task task);
    void addDelayedTask(Task task);
    /// Runs the waiting tasks, in the order added, on the main queue.
    void checkDelayedTasks();
    [[nodiscard]] std::shared_ptr<AddAppsOperation> getAddAppsOpertion();
    void performAddAppsOperation() { performAddAppsOperationWithCompletion({}); }
    /// Without a pending operation the completion hears false.
    void performAddAppsOperationWithCompletion(Completion completion);

    // Model changes.
    void removeFromModelAppItem(const AppsContainerPtr &item);
    void forceRemoveFromModelAppItem(const AppsContainerPtr &item);
    void moveAppItem(const AppsContainerPtr &item, const AppsListPtr &toList);
    void updateModelAfterAddToSkipListBundleWithPath(const QString &path);
    void updateModelAfterAddToSkipListBundleItem(const std::shared_ptr<AppDependencyItem> &item);
    void restoreFromSkipListLeftoverWithIdentifier(const DomainIdentifierPtr &identifier);
    void removeParentDirectoriesFromRemains();

    /// Held weakly.
    void setDelegate(const std::shared_ptr<AppsListManagerDelegate> &delegate) { m_delegate = delegate; }
    [[nodiscard]] const std::shared_ptr<AppsSearch> &search() const { return m_pSearch; }

private:
    void notifyAboutScanStateChanges();
    [[nodiscard]] bool mayChangeModel() const { return m_canPerformActions && !isScanning(); }
    void log(const QString &status) const { m_env.logScanStatus(status); }
    void startFullScan();

    Environment m_env;
    std::shared_ptr<AppsSearch> m_pSearch;
    const AppsListPtr m_pAppsList;
    const AppsListPtr m_pLeftoversList;
    const AppsListPtr m_pSkippedLeftoversList;
    std::shared_ptr<AddAppsOperation> m_pAddAppsOperation;
    Completion m_pScanCompletion;
    bool m_bNeedRescanAfterScanCompleted = false;
    std::shared_ptr<SelectionMemory> m_pSavedSelection;
    bool m_canPerformActions = false;
    bool m_isScanningActive = false;
    bool m_isInfiniteScanEnable = false;
    bool cachedScanState = false;
    bool m_userFolderAccessible = true;
    bool m_checkedKnowledgeBaseUpdates = false;
    mutable std::mutex m_delayedLock; // Guards delayedTasks.
    std::vector<Task> delayedTasks;
    std::weak_ptr<AppsListManagerDelegate> m_delegate;
    std::shared_ptr<DefaultApplicationsCollector> m_defaultAppCollector;
};

} // namespace purgo
