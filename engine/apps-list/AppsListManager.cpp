/*
 * Runs the application scan and owns the three lists it works on: applications, leftovers and
 * skipped leftovers. A scan goes from rescan() or refindDependenciesIncludingApps() through
 * prepareForScan(), which empties the lists, to the search; onFoundAppsAndDependencies() then
 * starts a chain of callbacks that ends in onFinishScanning(). Side work goes through the
 * functions of the Environment, whose empty members get defaults. Model changes that may not
 * happen yet are queued as delayed tasks and tried again on the main queue when the scan state or
 * the permission to act is set.
 */
#include "engine/apps-list/AppsListManager.h"

#include "engine/apps-list/AppsList.h"
#include "engine/apps-model/BaseAppItem.h"
#include "engine/apps/AppSecurityInfoManager.h"
#include "engine/apps/AppsSearchers.h"
#include "engine/apps/ScanLocationManager.h"
#include "engine/apps/SessionLoginItems.h"
#include "engine/apps/SteamManager.h"
#include "engine/apps-list/AppsSearch.h"
#include "engine/apps/protocols/AppsGroupContainer.h"
#include "engine/default-apps/DefaultApplicationsCollector.h"
#include "engine/kb/core/KnowledgeBase.h"
#include "engine/kb/core/LeftoversNamesStorage.h"
#include "engine/kb/domains/FileTrees.h"
#include "engine/kb/domains/SkipLeftovers.h"
#include "engine/leftovers-engine/AppDependenciesList.h"
#include "engine/leftovers-engine/AppDependencyGroup.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/leftovers-engine/SizeCalculation.h"
#include "engine/files/PathsGenerator.h"
#include "foundation/guard/LimitedTimePerformerController.h"
#include "engine/permissions-privacy/PermissionsManager.h"
#include "platform/Dispatch.h"
#include "platform/FileSystem.h"
#include "platform/NotificationCenter.h"
#include "platform/SystemRoot.h"
#include "foundation/preferences/ApplicationSettings.h"
#include "engine/homebrew/HomebrewManager.h"
#include "platform/UserDefaults.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>

#include <unordered_set>

#include <unistd.h>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcAppsScan, "purgo.apps.scan")

std::mutex &sharedManagerLock()
{
    // A function-local static is built on first use, so this lock and the two slots below do not
    // depend on the initialization order of other source files.
    static std::mutex lock;
    return lock;
}

std::shared_ptr<AppsListManager> &sharedManagerSlot()
{
    static std::shared_ptr<AppsListManager> manager;
    return manager;
}

AppsListManager::Environment &sharedEnvironmentSlot()
{
    static AppsListManager::Environment environment;
    return environment;
}

bool isReadableFolder(const QString &path)
{
    // Listing the names in a folder needs the read right and reaching its entries needs the
    // execute right, so a folder that grants only one of them counts as unreadable.
    return ::access(QFile::encodeName(path).constData(), R_OK | X_OK) == 0;
}

// Fn is deduced from the slot alone: callers pass the lambda in braces, which takes no part in
// deduction, and it is then converted to the slot's function type. Without the braces the two
// arguments would deduce different types and the call would not compile.
template<typename Fn>
void fillDefault(Fn &slot, Fn fallback)
{
    if (!slot)
        slot = std::move(fallback);
}

/// Every empty member of `env` gets its default.
void completeEnvironment(AppsListManager::Environment &env)
{
    using Task = AppsListManager::Task;
    // By default nothing is separated and the delegate hears of completion before this call
    // returns, so whoever waits for that answer can go on.
    fillDefault(env.startSeparation, {[](const QStringList &, const std::shared_ptr<DependenciesTreeSeparatorDelegate> &delegate,
                                         const platform::DispatchQueue &) { delegate->onDependenciesTreeSeparatorComplete(); }});
    fillDefault(env.startPartialSeparation, {[](const QStringList &, const std::shared_ptr<DependenciesTreeSeparatorDelegate> &delegate,
                                                const platform::DispatchQueue &) { delegate->onDependenciesTreeSeparatorComplete(); }});
    fillDefault(env.markSeparatorAsCannotBeUsed, {[] {}});
    fillDefault(env.saveSeparatorReport, {[](const QString &) {}});
    fillDefault(env.validateLeftovers, {[] {}});
    fillDefault(env.checkKnowledgeBaseForUpdates, {[] { KnowledgeBase::sharedInstance()->checkForUpdates(); }});
    // A null identifier gives false without touching the knowledge base.
    fillDefault(env.hideDomainIdentifier, {[](const DomainIdentifierPtr &id) {
                    return id && KnowledgeBase::sharedInstance()->hideDomainIdentifier(id.get());
                }});
    fillDefault(env.hideInRemainsDomainIdentifier, {[](const DomainIdentifierPtr &id) {
                    return id && KnowledgeBase::sharedInstance()->hideInRemainsDomainIdentifier(id.get());
                }});
    fillDefault(env.skipUniqueIdentifiers, {[] { return SkipLeftoversManager::shared()->buildListOfSkipUniqueIdentifiers(); }});
    fillDefault(env.scanGuardStarted, {[] { LimitedTimePerformerController::shared()->onScanStarted(); }});
    fillDefault(env.startSideScans, {[] {
                    // The application search's walk first: it is the longest and needs nothing
                    // that comes before the search.
                    SpotlightAppsSearcher::walkAhead(PathsGenerator::GetInstance().getHomeDirectory());
                    SteamManagerObjc::rescan();
                    ScanLocationManager::shared()->requestRescan();
                    HomebrewManager::shared().startScan();
                }});
    fillDefault(env.prepareLeftoverNames, {[] { LeftoversNamesStorage::shared().prepareForUse(); }});
    fillDefault(env.loadPermissions, {[] { PermissionsManager::shared().load(); }});
    fillDefault(env.preloadKBAppsInfo, {[] {}});
    fillDefault(env.updateUpdates, {[] {}});
    fillDefault(env.requestPromotionAutoShow, {[] {}});
    fillDefault(env.clearScanStatusLog, {[] {}});
    fillDefault(env.logScanStatus, {[](const QString &status) { qCInfo(lcAppsScan).noquote() << status; }});
    fillDefault(env.isApplicationsFolderAccessible,
                {[] { return isReadableFolder(platform::SystemRoot::resolve(QStringLiteral("/Applications"))); }});
    fillDefault(env.checkUserFolderAccessible, {[] { return isReadableFolder(platform::SystemRoot::home()); }});
    // A function that takes a Task has to call it, because the scan goes on from that callback;
    // one that dropped it would leave the scan active. The defaults call it at once, so the next
    // stage may run before the call returns.
    fillDefault(env.refreshExtensionGroups, {[](Task done) { done(); }});
    fillDefault(env.prepareExtensionsForFutureRefresh, {[] {}});
    fillDefault(env.searchExtensions, {[](Task done) { done(); }});
    fillDefault(env.resetContentTracker, {[] {}});
    fillDefault(env.updateContentTracker, {[](Task done) { done(); }});
    fillDefault(env.markRemovalDataChanged, {[] {}});
    fillDefault(env.resetSubdomainsSearcher, {[] {}});
    fillDefault(env.resetAutoSelection, {[] {}});
    fillDefault(env.tryToSelectSomeContent, {[](Task done) { done(); }});
    fillDefault(env.sendInstalledApps, {[](const QList<AppsContainerPtr> &) {}});
    fillDefault(env.isPromotionTestMode, {[] { return false; }});
    fillDefault(env.applicationSupportFolder, {[] {
                    return platform::SystemRoot::home() + QStringLiteral("/Library/Application Support/Purgo");
                }});
    fillDefault(env.buildListOfAppsInDock, {[] { return QHash<QString, QSet<QString>>(); }});
    fillDefault(env.sessionLoginItems, {[] {
                    QList<SessionLoginItemRecord> records;
                    SessionLoginItems::sharedInstance().enumerateItems(
                        [&records](const SessionLoginItemRecord &record) { records.append(record); });
                    return records;
                }});
    fillDefault(env.isAISummarySupported, {[] { return false; }});
    fillDefault(env.appAIDescription, {[](const QString &, const QString &, const QString &,
                                          std::function<void(const std::optional<QString> &)> completion) {
                    if (completion)
                        completion(std::nullopt);
                }});
    // The shared instance is fetched only when the slot is empty. As an argument of fillDefault()
    // it would be evaluated even when the environment brings its own object.
    if (!env.sizeCalculation)
        env.sizeCalculation = SizeCalculation::GetInstance();
    if (!env.securityInfo)
        env.securityInfo = AppSecurityInfoManager::shared();
    fillDefault(env.steamRealAppBundlePath,
                {[](const QString &bundleId) { return SteamManager::shared()->realAppBundlePathForBundleId(bundleId); }});
}

} // namespace

// ---------------------------------------------------------------------------------------------
// AppGroupManager

AppGroupManager &AppGroupManager::GetInstance()
{
    static AppGroupManager instance;
    return instance;
}

platform::UserDefaultsPtr AppGroupManager::appGroupDefaults() const
{
    return UserDefaultsSettings::appGroupDefaults();
}

// ---------------------------------------------------------------------------------------------
// Creation

AppsListManager::AppsListManager(Private, Environment environment)
    : m_env(std::move(environment))
    , m_pAppsList(AppsList::make(AppsList::applications))
    , m_pLeftoversList(AppsList::make(AppsList::leftovers))
    , m_pSkippedLeftoversList(AppsList::make(AppsList::skippedLeftovers))
    , m_defaultAppCollector(std::make_shared<DefaultApplicationsCollector>())
{
    completeEnvironment(m_env);
}

AppsListManager::~AppsListManager() = default;

std::shared_ptr<AppsListManager> AppsListManager::make(Environment environment)
{
    // The search and the lists need a shared pointer to the manager, which does not exist yet
    // while the constructor runs. That is why the wiring is done here, after construction.
    auto manager = std::make_shared<AppsListManager>(Private{}, std::move(environment));
    manager->m_pSearch = AppsSearch::make(manager);
    for (const AppsListPtr &list : {manager->m_pAppsList, manager->m_pLeftoversList, manager->m_pSkippedLeftoversList}) {
        list->setLeftoversList(manager->m_pLeftoversList);
        list->setOwnerManager(manager);
        // The manager owns the list and the list keeps this hook, so a strong pointer in the hook
        // would close a cycle and neither would ever be freed.
        list->setChangeHook([weak = std::weak_ptr<AppsListManager>(manager)] {
            if (const auto owner = weak.lock())
                owner->m_env.markRemovalDataChanged();
        });
    }
    return manager;
}

std::shared_ptr<AppsListManager> AppsListManager::sharedManager()
{
    // The lock is held while the manager is built, so that two threads cannot build two. It is not
    // recursive: nothing that make() runs may call sharedManager().
    std::lock_guard guard(sharedManagerLock());
    if (!sharedManagerSlot())
        sharedManagerSlot() = make(sharedEnvironmentSlot());
    return sharedManagerSlot();
}

void AppsListManager::setSharedEnvironment(Environment environment)
{
    std::shared_ptr<AppsListManager> existing;
    {
        std::lock_guard guard(sharedManagerLock());
        // The environment is stored as given, for a manager built later; one that already exists
        // gets it below, after the lock is released.
        sharedEnvironmentSlot() = environment;
        existing = sharedManagerSlot();
    }
    if (existing)
        existing->setEnvironment(std::move(environment));
}

void AppsListManager::setShared(std::shared_ptr<AppsListManager> manager)
{
    std::lock_guard guard(sharedManagerLock());
    sharedManagerSlot() = std::move(manager);
}

void AppsListManager::setEnvironment(Environment environment)
{
    // The whole set is replaced: a member left empty in the new environment goes back to its
    // default, not to the function used before.
    m_env = std::move(environment);
    completeEnvironment(m_env);
}

// ---------------------------------------------------------------------------------------------
// Model access

QList<AppsListPtr> AppsListManager::getAllLists() const
{
    // The skipped leftovers are left out, so a caller that needs them must ask for that list
    // separately.
    return {m_pAppsList, m_pLeftoversList};
}

AppsContainerPtr AppsListManager::appByIdentifier(const DomainIdentifierPtr &identifier) const
{
    // Applications win over leftovers when both lists know the identifier; the skipped leftovers
    // are not searched.
    if (AppsContainerPtr app = m_pAppsList->getAppWithIdentifier(identifier, true))
        return app;
    return m_pLeftoversList->getAppWithIdentifier(identifier, true);
}

AppsContainerPtr AppsListManager::findAppItemByAppPath(const QString &path) const
{
    // Only the cache of items is asked, so a path without a cached item gives null even if
    // something exists there on disk.
    const AppDependencyItemPtr item = AppDependencyItemGenerator::GetInstance()->getCachedItemByPath(path);
    if (!item)
        return nullptr;
    // The owners through the groups that still hold the item: a group that let the item go
    // forgets it as a delegate only later, on the main queue, and an application that no longer
    // holds its bundle (skipped a moment ago) must not be taken for a listed one.
    std::unordered_set<AppDependencyGroupPtr> groups;
    item->addAppDepGroupsToSet(groups);
    std::unordered_set<AppsContainerPtr> owners;
    for (const AppDependencyGroupPtr &holder : groups) {
        if (!holder->isContainsItem(item))
            continue;
        const auto list = holder->getGroupDependenciesList();
        const auto container = list ? list->container() : nullptr;
        if (AppsContainerPtr owner = container ? container->getAppItem() : nullptr)
            owners.insert(std::move(owner));
    }
    AppsContainerPtr single, member, group, any;
    for (const AppsContainerPtr &owner : owners) {
        if (!owner)
            continue;
        any = owner;
        if (owner->isGroupContainer())
            group = owner;
        else if (owner->parent())
            member = owner;
        else
            single = owner;
    }
    // Several applications can hold the same bundle, so the result goes by rank: an entry outside
    // any group, then a member of a group, then a group itself. For a bundle held by a group and
    // by one of its members, the member is returned. Within one rank the set's order decides,
    // which is unspecified.
    return single ? single : member ? member : group ? group : any;
}

QList<AppsContainerPtr> AppsListManager::findAppItemsFullyInTrash() const
{
    QList<AppsContainerPtr> inTrash;
    m_pAppsList->iterateAllItemsWithAction([&](const AppsContainerPtr &entry) {
        const auto container = entry->dependenciesContainer();
        if (container && container->isAllBinariesInTrash())
            inTrash.append(entry);
    });
    return inTrash;
}

bool AppsListManager::isVisibleApp(const AppsContainerPtr &item) const
{
    // The item must name the list as its own and the list must still contain it; a pointer kept
    // from before a rescan can fail this test.
    return item && item->getList() == m_pAppsList && m_pAppsList->isContainsAppItem(item);
}

bool AppsListManager::isVisibleLeftover(const AppsContainerPtr &item) const
{
    return item && item->getList() == m_pLeftoversList && m_pLeftoversList->isContainsAppItem(item);
}

std::optional<QDateTime> AppsListManager::getLastOpenedDateForApplicationWithBundleID(const QString &bundleId) const
{
    // The visible applications are asked first, and those that are not shown serve as the
    // fallback. An application without a recorded date gives nullopt, just as an unknown bundle
    // does.
    AppsContainerPtr app = m_pAppsList->getAppWithBundleID(bundleId, true);
    if (!app)
        app = m_pAppsList->getNotVisibleAppWithBundleID(bundleId, true);
    return app ? app->getLastAccessDate() : std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Scan state

bool AppsListManager::isCalculating() const
{
    return m_env.sizeCalculation->isCalculating();
}

void AppsListManager::notifyAboutScanStateChanges()
{
    const bool scanning = isScanning();
    // The state may be set to the same value several times during one scan, as rescan() and
    // prepareForScan() both do. Only a real change posts a notification, so observers see one
    // start and one finish.
    if (scanning == cachedScanState)
        return;
    cachedScanState = scanning;
    if (scanning)
        AppNotification::CreatePrepareForRescanNotification();
    else
        AppNotification::CreateScanFinishedNotification();
}

void AppsListManager::setIsScanningActive(bool active)
{
    // The flag is stored first, since the notification and the delayed tasks both look at the
    // state. The tasks are checked on every call, even when the value stays the same.
    m_isScanningActive = active;
    notifyAboutScanStateChanges();
    checkDelayedTasks();
}

void AppsListManager::setCanPerformActions(bool canPerform)
{
    m_canPerformActions = canPerform;
    checkDelayedTasks();
}

void AppsListManager::updateIsUserFolderAccessibleCachedValue()
{
    m_userFolderAccessible = m_env.checkUserFolderAccessible();
}

bool AppsListManager::isPossibleToRescan()
{
    if (isScanning())
        return false;
    // The delegate can veto a scan; without one, or once it is gone, the scan is allowed.
    const auto delegate = m_delegate.lock();
    return !delegate || delegate->isPossibleToStartScanForAppsListManager(*this);
}

void AppsListManager::rescan()
{
    if (!isPossibleToRescan())
        return;
    if (!m_checkedKnowledgeBaseUpdates) {
        // The update check is made once in the life of this manager, at its first scan that is
        // allowed to start.
        m_checkedKnowledgeBaseUpdates = true;
        m_env.checkKnowledgeBaseForUpdates();
    }
    m_env.scanGuardStarted();
    m_env.startSideScans();
    m_env.clearScanStatusLog();
    log(QStringLiteral("Start scan all items..."));
    // The scan is marked active before the preparations, so that another request arriving
    // meanwhile finds it running. prepareForScan() sets the flag again because
    // refindDependenciesIncludingApps() gets there without this step.
    setIsScanningActive(true);
    // This has to precede prepareForScan(), which derives the permission to act from the cached
    // value; onFinishScanning() reads it again to decide whether sizes are calculated.
    updateIsUserFolderAccessibleCachedValue();
    // Running size calculations are cancelled before the item cache and the lists they work from
    // are emptied.
    m_env.sizeCalculation->cancelAllCalculations();
    AppDependencyItemGenerator::GetInstance()->clearCache();
    prepareForScan();
    m_env.prepareLeftoverNames();
    m_env.loadPermissions();
    m_env.preloadKBAppsInfo();
    // The search starts only when the extension groups are ready. The weak pointer lets the
    // manager be destroyed while that work is still under way; the callback then does nothing.
    m_env.refreshExtensionGroups([weak = weak_from_this()] {
        if (const auto self = weak.lock())
            self->startFullScan();
    });
    m_defaultAppCollector->prepareForRescan();
    m_env.updateUpdates();
}

void AppsListManager::startFullScan()
{
    m_pSearch->findAppsDependenciesWithListener(shared_from_this());
}

void AppsListManager::rescanForced()
{
    // The request is only remembered as a flag, so five calls during one scan lead to a single
    // rescan after it.
    if (isScanning())
        m_bNeedRescanAfterScanCompleted = true;
    else
        rescan();
}

void AppsListManager::prepareForScan()
{
    setIsScanningActive(true);
    // Both folders must be accessible. If one is not, operations that need this permission stay in
    // the delayed queue until setCanPerformActions() is called with true.
    setCanPerformActions(m_env.isApplicationsFolderAccessible() && m_userFolderAccessible);
    for (const AppsListPtr &list : {m_pAppsList, m_pLeftoversList, m_pSkippedLeftoversList})
        list->removeAllAppsFromModel();
    m_env.resetContentTracker();
    m_env.prepareExtensionsForFutureRefresh();
    m_env.markRemovalDataChanged();
    m_env.markSeparatorAsCannotBeUsed();
    m_env.resetSubdomainsSearcher();
}

void AppsListManager::refindDependenciesIncludingApps(const QStringList &appPaths, Completion completion)
{
    // A running scan is not interrupted and the request is not queued: the completion hears false
    // at once, and the caller has to ask again.
    if (isScanning()) {
        if (completion)
            completion(false);
        return;
    }
    m_env.clearScanStatusLog();
    log(QStringLiteral("Refind dependencies including apps..."));
    // The selection must be saved before prepareForScan() empties the lists; onFinishScanning()
    // puts it back on the entries found anew.
    m_pSavedSelection = std::make_shared<SelectionMemory>();
    m_pSavedSelection->saveSelectionOfList(m_pAppsList);
    m_pSavedSelection->saveSelectionOfList(m_pLeftoversList);
    AppDependencyItemGenerator::GetInstance()->clearCache();
    prepareForScan();
    m_pScanCompletion = std::move(completion);
    m_env.refreshExtensionGroups([weak = weak_from_this(), appPaths] {
        if (const auto self = weak.lock())
            self->m_pSearch->refindAppsDependenciesWithListener(self, appPaths);
    });
}

void AppsListManager::onFoundAppsAndDependencies()
{
    // The stages run one after another: extensions, clean-up of the leftovers, content tracker,
    // finish. Each hop goes back to the main queue, and each callback holds only a weak pointer,
    // so destroying the manager ends the chain quietly.
    platform::onMain([weak = weak_from_this()] {
        const auto self = weak.lock();
        if (!self)
            return;
        self->log(QStringLiteral("Start search extensions..."));
        self->m_env.searchExtensions([weak] {
            const auto manager = weak.lock();
            if (!manager)
                return;
            manager->log(QStringLiteral("End search extensions..."));
            // This waits for the extension search, so that files found by it also count as
            // belonging to installed applications.
            manager->removeParentDirectoriesFromRemains();
            manager->log(QStringLiteral("End remove parent directories from remains..."));
            platform::onMain([weak] {
                const auto owner = weak.lock();
                if (!owner)
                    return;
                owner->m_env.updateContentTracker([weak] {
                    platform::onMain([weak] {
                        if (const auto last = weak.lock())
                            last->onFinishScanning();
                    });
                });
            });
        });
    });
}

void AppsListManager::startCalculateSizes()
{
    m_env.sizeCalculation->calculateSizeOfAppsInList(m_pAppsList);
    m_env.sizeCalculation->calculateSizeOfAppsInList(m_pLeftoversList);
}

void AppsListManager::onFinishScanning()
{
    // Without access to the user folder no sizes are calculated; the rest of the finish still
    // takes place.
    if (m_userFolderAccessible)
        startCalculateSizes();
    m_defaultAppCollector->configureWithApps(m_pAppsList->getAppsWithSort(-1) + m_pAppsList->getNotVisibleApps());
    if (m_pSavedSelection) {
        m_pSavedSelection->applySelectionToList(m_pAppsList);
        m_pSavedSelection->applySelectionToList(m_pLeftoversList);
        m_pSavedSelection.reset();
    }
    // The completion is taken out of the member before it is called, so that it can start another
    // refind with its own completion. A moved-from std::function has an unspecified value, hence
    // the explicit null.
    Completion completion = std::move(m_pScanCompletion);
    m_pScanCompletion = nullptr;
    log(QStringLiteral("Scan is finished."));
    if (completion) {
        m_env.resetAutoSelection();
        // The scan is marked inactive before the completion runs, so that code called from it no
        // longer sees this scan as running.
        setIsScanningActive(false);
        completion(true);
    } else {
        bool waiting = false;
        {
            std::lock_guard guard(m_delayedLock);
            waiting = !delayedTasks.empty();
        }
        // When delayed tasks or a new scan are about to change the model, selecting content would
        // be wasted work, so the automatic selection is reset and the scan ends right away.
        if (waiting || m_bNeedRescanAfterScanCompleted) {
            m_env.resetAutoSelection();
            setIsScanningActive(false);
        } else {
            // Here the scan stays active until the selection is done, which may be after this
            // method has returned; delayed tasks that need an idle manager wait until then too.
            m_env.tryToSelectSomeContent([weak = weak_from_this()] {
                if (const auto self = weak.lock())
                    self->setIsScanningActive(false);
            });
        }
    }
    if (m_bNeedRescanAfterScanCompleted) {
        // The flag is cleared before rescan(), so that a request made during the new scan is
        // recorded afresh and not wiped out.
        m_bNeedRescanAfterScanCompleted = false;
        rescan();
    } else {
        // The list is reported only when no rescan follows, because a rescan would have emptied it
        // by now.
        m_env.sendInstalledApps(m_pAppsList->getAppsWithSort(-1));
    }
    if (const auto delegate = m_delegate.lock())
        delegate->appsListManagerOnScanFinished(*this);
    if (m_env.isPromotionTestMode()) {
        platform::DispatchQueue::main().asyncAfter(250, [weak = weak_from_this()] {
            const auto self = weak.lock();
            if (!self)
                return;
            const QString report = self->m_env.applicationSupportFolder() + QStringLiteral("/LastScanReport");
            const QFileInfo existing(report);
            // isDir() follows symbolic links, so a link to a folder is told apart here: it is
            // removed as a link, and the folder it points to keeps its content.
            if (existing.isDir() && !existing.isSymLink())
                QDir(report).removeRecursively();
            else
                QFile::remove(report);
            self->m_env.saveSeparatorReport(report);
        });
    }
}

// ---------------------------------------------------------------------------------------------
// Deferred work

void AppsListManager::addPostScanOpperation(Task task)
{
    // Outside a scan the task runs at once, on the caller's thread; otherwise it runs later on the
    // main queue. An empty task is dropped, since calling it would throw.
    if (!task)
        return;
    if (!isScanning()) {
        task();
        return;
    }
    // The waiting tasks are also run by state changes during the scan (its own start among
    // them): a post-scan operation that finds the scan still running waits again.
    addDelayedTask([weak = weak_from_this(), task = std::move(task)]() mutable {
        if (const auto self = weak.lock())
            self->addPostScanOpperation(std::move(task));
    });
}

void AppsListManager::addDelayedTask(Task task)
{
    std::lock_guard guard(m_delayedLock);
    delayedTasks.push_back(std::move(task));
}

void AppsListManager::checkDelayedTasks()
{
    // The tasks run in a later turn of the main queue, not inside the setter that led here, so the
    // code after that setter is not interrupted by model changes.
    platform::DispatchQueue::main().async([weak = weak_from_this()] {
        const auto self = weak.lock();
        if (!self)
            return;
        std::vector<Task> tasks;
        {
            std::lock_guard guard(self->m_delayedLock);
            // Swapping the queue out lets the tasks run without the lock. A task may then call
            // addDelayedTask() without a deadlock, and what it adds waits for the next check
            // instead of being run again in this loop.
            tasks.swap(self->delayedTasks);
        }
        // A change that still cannot act queues itself again.
        for (Task &task : tasks)
            task();
    });
}

std::shared_ptr<AddAppsOperation> AppsListManager::getAddAppsOpertion()
{
    // Callers share one pending operation and can add to it until
    // performAddAppsOperationWithCompletion() takes it; the next call here then creates a new one.
    if (!m_pAddAppsOperation)
        m_pAddAppsOperation = std::make_shared<AddAppsOperation>();
    return m_pAddAppsOperation;
}

void AppsListManager::performAddAppsOperationWithCompletion(Completion completion)
{
    // While acting is not permitted, the whole call is queued with its completion, and the pending
    // operation stays open for further additions.
    if (!m_canPerformActions) {
        addDelayedTask([weak = weak_from_this(), completion = std::move(completion)]() mutable {
            if (const auto self = weak.lock())
                self->performAddAppsOperationWithCompletion(std::move(completion));
        });
        return;
    }
    // The operation leaves the member before it is performed, so applications added while it runs
    // go into a new operation.
    const std::shared_ptr<AddAppsOperation> operation = std::move(m_pAddAppsOperation);
    m_pAddAppsOperation.reset();
    if (!operation) {
        // Nothing pending: the caller hears so instead of waiting forever.
        if (completion)
            completion(false);
        return;
    }
    operation->performForManager(shared_from_this(), std::move(completion));
}

// ---------------------------------------------------------------------------------------------
// Model changes

void AppsListManager::removeFromModelAppItem(const AppsContainerPtr &item)
{
    if (!item)
        return;
    if (!mayChangeModel()) {
        addDelayedTask([weak = weak_from_this(), item] {
            if (const auto self = weak.lock())
                self->removeFromModelAppItem(item);
        });
        return;
    }
    // What removal means depends on the list: an application leaves the model, while a leftover
    // moves to the skipped leftovers, from where it can be restored. An item of another list, or
    // of none, is left alone.
    const AppsListPtr list = item->getList();
    if (list == m_pAppsList)
        m_pAppsList->removeFromModelAppItem(item);
    else if (list == m_pLeftoversList)
        moveAppItem(item, m_pSkippedLeftoversList);
}

void AppsListManager::forceRemoveFromModelAppItem(const AppsContainerPtr &item)
{
    // Unlike removeFromModelAppItem(), this neither waits for a suitable moment nor keeps a
    // leftover in the skipped list.
    if (!item)
        return;
    if (const AppsListPtr list = item->getList())
        list->removeFromModelAppItem(item);
}

void AppsListManager::moveAppItem(const AppsContainerPtr &item, const AppsListPtr &toList)
{
    if (!item)
        return;
    // The parent is read before the removal, which may cut the link to it; the group is needed
    // again at the end.
    const AppsContainerPtr parent = item->parent();
    if (const AppsListPtr from = item->getList())
        from->removeFromModelAppItem(item);
    // A null target turns the move into a plain removal.
    if (toList)
        toList->addAppItem(item);
    // Losing a member can change which list the group itself belongs in, so the former group is
    // asked to place itself again.
    if (const auto group = asGroupContainer(parent))
        group->moveToPreferedList();
}

void AppsListManager::restoreFromSkipListLeftoverWithIdentifier(const DomainIdentifierPtr &identifier)
{
    if (!mayChangeModel()) {
        addDelayedTask([weak = weak_from_this(), identifier] {
            if (const auto self = weak.lock())
                self->restoreFromSkipListLeftoverWithIdentifier(identifier);
        });
        return;
    }
    if (const AppsContainerPtr skipped = m_pSkippedLeftoversList->getAppWithIdentifier(identifier))
        moveAppItem(skipped, m_pLeftoversList);
    // The calculation is started even when nothing was found under the identifier.
    m_env.sizeCalculation->startCalculate();
}

void AppsListManager::updateModelAfterAddToSkipListBundleWithPath(const QString &path)
{
    if (!mayChangeModel()) {
        addDelayedTask([weak = weak_from_this(), path] {
            if (const auto self = weak.lock())
                self->updateModelAfterAddToSkipListBundleWithPath(path);
        });
        return;
    }
    // The path is resolved only here, once the change is allowed: a task that waited through a
    // scan must find the item of the new model, since the scan clears the item cache.
    updateModelAfterAddToSkipListBundleItem(AppDependencyItemGenerator::GetInstance()->getCachedItemByPath(path));
}

void AppsListManager::updateModelAfterAddToSkipListBundleItem(const AppDependencyItemPtr &item)
{
    if (!item)
        return;
    // The groups are collected into a set of their own first, because the loop below takes the
    // item out of each of them.
    std::unordered_set<AppDependencyGroupPtr> groups;
    item->addAppDepGroupsToSet(groups);
    for (const AppDependencyGroupPtr &group : groups) {
        const auto list = group->getGroupDependenciesList();
        const auto container = list ? list->container() : nullptr;
        // The owner is marked before the group lets the item go, while the group still leads to
        // it; a group without a list or container is only relieved of the item.
        if (const AppsContainerPtr owner = container ? container->getAppItem() : nullptr)
            owner->markThatHasElementInSkipList();
        group->removeDependencyItem(item);
    }
    std::unordered_set<AppsContainerPtr> owners;
    item->addAppItemsToSet(owners);
    // Groups also record the path itself, so that they know of the skipped bundle apart from the
    // dependency item; owners that are not groups are passed over.
    for (const AppsContainerPtr &owner : owners)
        if (const auto group = asGroupContainer(owner))
            group->addSkipPath(item->getPath());
}

void AppsListManager::removeParentDirectoriesFromRemains()
{
    // A leftover folder that encloses a file of an installed application must not be offered as a
    // remainder, as removing it would take that file along. If an application holds
    // /Library/Foo/Bar/data, a leftover item /Library/Foo is dropped from the model.
    SimpleFilesTree installed;
    m_pAppsList->iterateAllItemsWithAction([&](const AppsContainerPtr &entry) {
        if (const auto list = entry->getDependencies())
            list->iterateAllDependencyItemsWithBlock([&](const AppDependencyItemPtr &item) {
                const QString path = item->getPath();
                if (!path.isEmpty())
                    installed.addWithPath(path);
            });
    });
    // The items are collected first and removed after the walk, because removing them inside it
    // would change the lists being iterated.
    std::vector<AppDependencyItemPtr> enclosing;
    m_pLeftoversList->iterateAllItemsWithAction([&](const AppsContainerPtr &entry) {
        if (const auto list = entry->getDependencies())
            list->iterateAllDependencyItemsWithBlock([&](const AppDependencyItemPtr &item) {
                const QString path = item->getPath();
                if (!path.isEmpty() && installed.doesPathContainAnyAdded(path))
                    enclosing.push_back(item);
            });
    });
    for (const AppDependencyItemPtr &item : enclosing)
        item->removeFromModel();
}

} // namespace purgo
