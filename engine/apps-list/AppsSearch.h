#pragma once

#include "engine/apps-list/AppsSearchListener.h"
#include "engine/apps-model/BaseAppItem.h"
#include "engine/leftovers-engine/DependenciesTreeSeparatorDelegate.h"
#include "platform/BatchedMainTasks.h"
#include "platform/Dispatch.h"

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace purgo {

class AppDependencyItem;
class AppsListManager;
class SizeCalculation;
struct SessionLoginItemRecord;


/// One scan from start to end on the serial queue "com.quillory.appslistmanager.background":
/// it starts the separation engine and, as the engine's delegate, puts every found application
/// and group of files into the manager's lists on the main queue (in the order reported), then
/// adds the Dock icons and session login items of the found applications, validates the
/// leftovers and tells its listener.
///
/// A request while a scan runs is dropped (the manager checks its own state first).
class AppsSearch final : public DependenciesTreeSeparatorDelegate, public std::enable_shared_from_this<AppsSearch>
{
    struct Private
    {
    };

public:
    AppsSearch(Private, std::weak_ptr<AppsListManager> manager);
    [[nodiscard]] static std::shared_ptr<AppsSearch> make(const std::weak_ptr<AppsListManager> &manager);

    [[nodiscard]] bool isSearching() const { return m_bIsSearching.load(); }
    void prepareForSearchWithListener(const std::shared_ptr<AppsSearchListener> &listener);
    void prepareForFinishSearch();
    void findAppsDependenciesWithListener(const std::shared_ptr<AppsSearchListener> &listener);
    void refindAppsDependenciesWithListener(const std::shared_ptr<AppsSearchListener> &listener, const QStringList &appPaths);

    // The separation engine's reports.
    void foundAppInfo(const std::shared_ptr<BundleDepFileItem> &bundle, const DomainIdentifierPtr &identifier,
                      bool isVisibleByUser) override;
    void foundDependendencies(const std::vector<std::shared_ptr<DepFileItem>> &items, const DomainIdentifierPtr &identifier,
                              bool isSkipLeftover, const std::optional<platform::DispatchGroup> &group) override;
    void onDependenciesTreeSeparatorComplete() override;

    static void addToAppItem(const AppsContainerPtr &appItem, const std::shared_ptr<DepFileItem> &dependency);
    /// A found file's dependency item, made from the process-wide generator, with the group the
    /// file goes into.
    struct Dependency
    {
        std::shared_ptr<AppDependencyItem> item;
        std::int32_t groupType = -1;
    };
    /// Made for the found files, in order, on the scan's queue: the generator makes each path's
    /// item once, for whichever report names it first, and the reports come in order.
    [[nodiscard]] static std::vector<Dependency> makeDependencies(const std::vector<std::shared_ptr<DepFileItem>> &files);
    static void addToAppItem(const AppsContainerPtr &appItem, const Dependency &dependency);
    void addDockItems();
    void addDockItems(const QHash<QString, QSet<QString>> &appsInDock);
    void addDocItemIntoAppWithBundleId(const QString &bundleId, const QString &appPath);
    void addLoginItemsFromSharedPlist();
    /// A session login item that opens an application bundle, with the bundle's identifier and path.
    struct BundleLoginItem
    {
        QString bundleId;
        QString appPath;
        std::shared_ptr<const SessionLoginItemRecord> record;
    };
    /// The session login items that open an application bundle (reading the bundles).
    [[nodiscard]] std::vector<BundleLoginItem> readBundleLoginItems() const;
    void addLoginItems(const std::vector<BundleLoginItem> &items);
    void addLoginItemIntoAppWithBundleId(const QString &bundleId, const QString &appPath, const SessionLoginItemRecord &loginItem,
                                         const std::optional<QString> &loginItemName);
    void onFinishSearch();

    [[nodiscard]] const platform::DispatchQueue &backgroundQueue() const { return m_pBackgroundQueue; }
    /// The manager whose lists this run fills; null once it is gone.
    [[nodiscard]] std::shared_ptr<AppsListManager> manager() const { return m_pManager.lock(); }

private:
    /// Before a run starts (main thread): where the files it finds are measured ahead, null when
    /// the sizes will not be calculated after it (the home folder is not readable).
    void prepareSizesAhead(const AppsListManager &manager);
    /// What the end of a run adds, read on the pool while the run still reports its files: the
    /// Dock's applications and the session login items with their bundles.
    struct EndOfRunReads
    {
        platform::DispatchGroup done;
        QHash<QString, QSet<QString>> appsInDock;
        std::vector<BundleLoginItem> loginItems;
    };
    void readEndOfRunAhead();

    std::weak_ptr<AppsListManager> m_pManager;
    /// Set on the main thread before a run starts, read by the run on the background queue.
    std::shared_ptr<SizeCalculation> m_sizesAhead;
    /// The end of the run's reads, once started (background queue; cleared before each run).
    std::shared_ptr<EndOfRunReads> m_endOfRunReads;
    std::weak_ptr<AppsSearchListener> m_pListener;
    std::atomic<bool> m_bIsSearching{false};
    platform::SerialQueue m_pBackgroundQueue;
    /// The engine's reports on their way to the main queue, in the order reported: the engine
    /// reports hundreds of applications in a burst, and the lists' listeners (the window's list
    /// among them) refresh once per main-queue task that changed a list, not once per
    /// application. Main-queue work queued after a report still runs after it, which is what
    /// the engine relies on when it lets the main queue catch up before it collects the files.
    const std::shared_ptr<platform::BatchedMainTasks> m_mainReports =
        platform::BatchedMainTasks::make(QStringLiteral("Taking over a found application"));
};

/// One request to add an application to the lists, with what to do once it is there.
class AddAppTask final
{
public:
    explicit AddAppTask(AddAppTaskID identifier) : identifier(std::move(identifier)) {}

    AddAppTaskID identifier;
    bool isFromTrash = false;
    /// Select the whole application for removal and start the removal.
    bool isNeedUninstall = false;
    /// Reset the application's selection.
    bool isNeedReset = false;
    /// Show the application in the list's selected-files filter.
    bool isNeedTurnOnSelectedFilter = false;
    /// Told whether the application was found.
    std::function<void(bool)> completionHandler;
};
using AddAppTaskPtr = std::shared_ptr<AddAppTask>;

/// Requests to add applications (dropped on the window, released from the skip list): it makes
/// sure they are in the lists, with a partial scan when needed, then applies each follow-up.
class AddAppsOperation final : public std::enable_shared_from_this<AddAppsOperation>
{
public:
    /// The in-process notification that shows an application in the selected-files filter.
    static inline const QString TurnOnSelectedFilterNotification = QStringLiteral("TurnOnSelectedFilterAndSelectRowForFile");

    void addTask(const AddAppTaskPtr &task);
    void addTaskForPath(const QString &path);
    void addTaskWithID(const AddAppTaskID &identifier, bool uninstall, bool reset, bool turnOnSelectedFilter,
                       std::function<void(bool)> completion);
    [[nodiscard]] bool isEmptyOperation() const { return m_arrTasks.empty(); }
    [[nodiscard]] const std::vector<AddAppTaskPtr> &getTasks() const { return m_arrTasks; }
    [[nodiscard]] QStringList getPaths() const;

    /// Carries the tasks out; the completion hears false for an empty operation.
    void performForManager(const std::shared_ptr<AppsListManager> &manager, std::function<void(bool)> completion);
    [[nodiscard]] bool isContainsApps(const AppsListManager &manager) const;
    void performAfterRefindLogicWithManager(const std::shared_ptr<AppsListManager> &manager, std::function<void(bool)> completion);

private:
    std::vector<AddAppTaskPtr> m_arrTasks;
};

} // namespace purgo
