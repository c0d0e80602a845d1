/*
 * Carries a scan from its start to its end, and applies batches of per-application tasks that may
 * need a partial scan first. The separation engine is started on the background queue and reports
 * applications and files back; dependency items are built where the report arrives, and only the
 * change to the lists is posted to the main thread. When the engine completes, the finish goes
 * through the main queue behind the earlier additions, then back to the background queue, where
 * Dock and login items are added and the listener is told. An AddAppsOperation acts at once if its
 * applications are already in the model, otherwise after a partial scan or after the scan now
 * running.
 */
#include "engine/apps-list/AppsSearch.h"

#include "engine/apps-list/AppsList.h"
#include "engine/apps/SessionLoginItems.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/leftovers-engine/AppDependenciesList.h"
#include "engine/leftovers-engine/AppDependencyGroup.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/leftovers-engine/SizeCalculation.h"
#include "engine/files/BundleDepFileItem.h"
#include "platform/HeapGrowth.h"
#include "platform/NotificationCenter.h"
#include "foundation/utilities/SystemUtilities.h"

#include <unordered_set>

namespace purgo {

namespace {

/// What the size calculation will measure of these dependency items.
std::vector<std::shared_ptr<DepFileItem>> measuredFiles(const std::vector<AppsSearch::Dependency> &made)
{
    // The files come out in the order of the items, and each item must be non-null.
    std::vector<std::shared_ptr<DepFileItem>> files;
    files.reserve(made.size());
    for (const AppsSearch::Dependency &dependency : made)
        files.push_back(dependency.item->getDepFileItem());
    return files;
}

/// Adds the items to the entry, which hears of them once per group rather than once an item.
void addAllToAppItem(const AppsContainerPtr &item, const std::vector<AppsSearch::Dependency> &made)
{
    // The list is fetched once, so that the hold and the release reach the same object. Every hold
    // needs its release, so no early return belongs between them.
    const std::shared_ptr<AppDependenciesList> list = item->getDependencies();
    if (list)
        list->holdItemAddedNotices();
    for (const AppsSearch::Dependency &dependency : made)
        AppsSearch::addToAppItem(item, dependency);
    if (list)
        list->releaseItemAddedNotices();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// AppsSearch

AppsSearch::AppsSearch(Private, std::weak_ptr<AppsListManager> manager)
    : m_pManager(std::move(manager)), m_pBackgroundQueue(QStringLiteral("com.quillory.appslistmanager.background"))
{
}

std::shared_ptr<AppsSearch> AppsSearch::make(const std::weak_ptr<AppsListManager> &manager)
{
    // Shared ownership is required, since the queued blocks keep the search alive through
    // shared_from_this.
    return std::make_shared<AppsSearch>(Private{}, manager);
}

void AppsSearch::prepareForSearchWithListener(const std::shared_ptr<AppsSearchListener> &listener)
{
    m_bIsSearching = true;
    // Held weakly: the listener must be kept alive by someone else to hear of the end.
    m_pListener = listener;
}

void AppsSearch::prepareForFinishSearch()
{
    m_bIsSearching = false;
    m_pListener.reset();
}

void AppsSearch::findAppsDependenciesWithListener(const std::shared_ptr<AppsSearchListener> &listener)
{
    // A start that is turned away, because the manager is gone or a search is running, returns
    // without telling the listener.
    const auto manager = m_pManager.lock();
    if (!manager || isSearching())
        return;
    const AppsListManager::Environment &env = manager->environment();
    env.logScanStatus(QStringLiteral("Start scanning..."));
    platform::onMain([request = env.requestPromotionAutoShow] { request(); });
    prepareForSearchWithListener(listener);
    prepareSizesAhead(*manager);
    // Read on the calling thread before the hop, so the run works with the skip list as it stood
    // at the start.
    const QStringList skipped = env.skipUniqueIdentifiers();
    // The start function is copied into the block, so replacing the manager's environment later
    // does not affect a run already queued. The search passes itself as the delegate that receives
    // the engine's reports.
    m_pBackgroundQueue.async([self = shared_from_this(), start = env.startSeparation, skipped] {
        start(skipped, self, self->m_pBackgroundQueue);
    });
}

// The partial counterpart of the full search: it takes application paths in place of the skip list
// and asks for no promotion. Reports and the finish then follow the same path.
void AppsSearch::refindAppsDependenciesWithListener(const std::shared_ptr<AppsSearchListener> &listener, const QStringList &appPaths)
{
    const auto manager = m_pManager.lock();
    if (!manager || isSearching())
        return;
    const AppsListManager::Environment &env = manager->environment();
    env.logScanStatus(QStringLiteral("Start add apps..."));
    prepareForSearchWithListener(listener);
    prepareSizesAhead(*manager);
    m_pBackgroundQueue.async([self = shared_from_this(), start = env.startPartialSeparation, appPaths] {
        start(appPaths, self, self->m_pBackgroundQueue);
    });
}

void AppsSearch::prepareSizesAhead(const AppsListManager &manager)
{
    // Reads left from an earlier run are dropped, because readEndOfRunAhead does nothing while
    // some are held. A null m_sizesAhead is what switches off measuring during the run.
    m_endOfRunReads.reset();
    // The sizes of what the run finds are calculated after it (see onFinishScanning) only when
    // the home folder is readable.
    m_sizesAhead = manager.environment().measuresSizesAhead && manager.isUserFolderAccessibleCachedValue()
                       ? manager.sizeCalculation()
                       : nullptr;
}

void AppsSearch::addToAppItem(const AppsContainerPtr &appItem, const std::shared_ptr<DepFileItem> &dependency)
{
    if (!appItem || !dependency)
        return;
    addToAppItem(appItem, Dependency{AppDependencyItemGenerator::GetInstance()->createWithDepItem(dependency), dependency->getGroupType()});
}

// Null files are left out, so the result can be shorter than the input: a, null, b gives two
// dependencies, in that order. The group type is taken from the file here, so the later addition
// needs only the finished pair.
std::vector<AppsSearch::Dependency> AppsSearch::makeDependencies(const std::vector<std::shared_ptr<DepFileItem>> &files)
{
    std::vector<Dependency> made;
    made.reserve(files.size());
    const std::shared_ptr<AppDependencyItemGenerator> generator = AppDependencyItemGenerator::GetInstance();
    for (const std::shared_ptr<DepFileItem> &file : files) {
        if (file)
            made.push_back(Dependency{generator->createWithDepItem(file), file->getGroupType()});
    }
    return made;
}

void AppsSearch::addToAppItem(const AppsContainerPtr &appItem, const Dependency &dependency)
{
    if (!appItem || !dependency.item)
        return;
    // An entry without a dependencies list silently takes nothing.
    if (const auto list = appItem->getDependencies())
        list->addDependencyItem(dependency.item, dependency.groupType);
}

void AppsSearch::foundAppInfo(const std::shared_ptr<BundleDepFileItem> &bundle, const DomainIdentifierPtr &identifier,
                              bool isVisibleByUser)
{
    if (!bundle)
        return;
    std::vector<Dependency> made = makeDependencies({bundle});
    // Must come before the post, which moves the items away.
    if (m_sizesAhead)
        m_sizesAhead->measureAhead(measuredFiles(made));
    // The lists belong to the main thread, so the report is posted rather than applied here. The
    // manager is held weakly, and a report that outlives it is dropped.
    m_mainReports->post([weak = m_pManager, made = std::move(made), identifier, isVisibleByUser] {
        const auto manager = weak.lock();
        if (!manager)
            return;
        const AppsListPtr list = manager->getList();
        const AppsContainerPtr item = isVisibleByUser ? list->addAppWithIdentifier(identifier)
                                                      : list->addAppNotVisibleAppWithIdentifier(identifier);
        // No entry from the list means the bundle's item is dropped.
        if (item)
            addAllToAppItem(item, made);
    });
}

void AppsSearch::foundDependendencies(const std::vector<std::shared_ptr<DepFileItem>> &items, const DomainIdentifierPtr &identifier,
                                      bool isSkipLeftover, const std::optional<platform::DispatchGroup> &group)
{
    // Returns before the group is entered, so an ignored report leaves nothing to balance.
    if (items.empty() || !identifier)
        return;
    // The files are being reported: the end of the run is near.
    readEndOfRunAhead();
    std::vector<Dependency> made = makeDependencies(items);
    // Skipped leftovers are not measured; the others are, while the scan goes on.
    if (m_sizesAhead && !isSkipLeftover)
        m_sizesAhead->measureAhead(measuredFiles(made));
    // Entered before posting. If the block itself entered the group, someone waiting on it could
    // find it empty and go on before these files were added.
    if (group)
        group->enter();
    m_mainReports->post([weak = m_pManager, made = std::move(made), identifier, isSkipLeftover, group] {
        // Each way out of the block must call this exactly once, or the group would stay occupied
        // or be left too often.
        const auto leave = [&group] {
            if (group)
                group->leave();
        };
        const auto manager = weak.lock();
        if (!manager) {
            leave();
            return;
        }
        // Looked up when the block runs, not when the files were reported, so an application added
        // by an earlier block is found. An installed application takes the files even when
        // isSkipLeftover is set.
        AppsContainerPtr item = manager->getList()->getAppWithIdentifier(identifier);
        if (!item) {
            // Files of no installed application are leftovers.
            const AppsListPtr list = isSkipLeftover ? manager->getSkipLeftoversList() : manager->getLeftovers();
            item = list->addAppWithIdentifier(identifier);
        }
        if (item)
            addAllToAppItem(item, made);
        leave();
    });
}

void AppsSearch::onDependenciesTreeSeparatorComplete()
{
    // The separation's working records are gone: what its threads freed goes back, beside the
    // steps that finish the scan.
    platform::returnFreedMemorySoon();
    // Through the main queue, so that every addition queued before runs first.
    platform::onMain([self = shared_from_this()] {
        // Back to the background queue, because onFinishSearch may block while it waits for the
        // reads started ahead.
        self->m_pBackgroundQueue.async([self] { self->onFinishSearch(); });
    });
}

void AppsSearch::readEndOfRunAhead()
{
    // Only the first report of a run starts the reads; later ones return here.
    if (m_endOfRunReads)
        return;
    const auto manager = m_pManager.lock();
    if (!manager)
        return;
    auto reads = std::make_shared<EndOfRunReads>();
    m_endOfRunReads = reads;
    // Runs on a global queue beside the separation. The block holds its own copy of the
    // environment and shares ownership of the results, so both last until the reads are done. The
    // results may be used only after waiting on done.
    reads->done.async(platform::DispatchQueue::global(), [reads, self = shared_from_this(), env = manager->environment()] {
        reads->appsInDock = env.buildListOfAppsInDock();
        reads->loginItems = self->readBundleLoginItems();
    });
}

void AppsSearch::addDockItems()
{
    const auto manager = m_pManager.lock();
    if (manager)
        addDockItems(manager->environment().buildListOfAppsInDock());
}

void AppsSearch::addDockItems(const QHash<QString, QSet<QString>> &appsInDock)
{
    // One addition for each pair of identifier and path: an identifier with two paths leads to two
    // calls.
    for (auto it = appsInDock.cbegin(); it != appsInDock.cend(); ++it)
        for (const QString &path : it.value())
            addDocItemIntoAppWithBundleId(it.key(), path);
}

void AppsSearch::addDocItemIntoAppWithBundleId(const QString &bundleId, const QString &appPath)
{
    // The identifier is only checked for being empty; the owner is found through the path.
    if (bundleId.isEmpty() || appPath.isEmpty())
        return;
    platform::onMain([appPath] {
        const AppDependencyItemPtr cached = AppDependencyItemGenerator::GetInstance()->getCachedItemByPath(appPath);
        if (!cached)
            return; // not an application the scan found
        const auto dockIcon = AppDependencyDocIconItem::make(appPath);
        // Collected in a set, so a group reached more than once is handled once.
        std::unordered_set<AppDependencyGroupPtr> groups;
        cached->addAppDepGroupsToSet(groups);
        // Climbs from the group to its list, the list's container and the application entry. A
        // missing link skips that group and the others still get the icon; one icon object is
        // shared by all of them.
        for (const AppDependencyGroupPtr &group : groups) {
            const auto list = group->getGroupDependenciesList();
            const auto container = list ? list->container() : nullptr;
            const AppsContainerPtr owner = container ? container->getAppItem() : nullptr;
            const auto ownerContainer = owner ? owner->dependenciesContainer() : nullptr;
            if (ownerContainer)
                ownerContainer->dependenciesList()->addDependencyItem(dockIcon, 15);
        }
    });
}

void AppsSearch::addLoginItemsFromSharedPlist()
{
    addLoginItems(readBundleLoginItems());
}

// Loads the bundles on the calling thread, which keeps that work out of the main-queue blocks that
// add the items. Records without a URL, or whose bundle cannot be created, are skipped, so the
// result may be shorter than the list of records.
std::vector<AppsSearch::BundleLoginItem> AppsSearch::readBundleLoginItems() const
{
    std::vector<BundleLoginItem> found;
    const auto manager = m_pManager.lock();
    if (!manager)
        return found;
    for (const SessionLoginItemRecord &record : manager->environment().sessionLoginItems()) {
        if (record.url.isEmpty())
            continue;
        const platform::BundlePtr bundle = BundleUtils::safeCreateBundleWithUrl(record.url);
        if (!bundle)
            continue;
        // The record is copied into shared ownership, because the list being walked is a temporary
        // that ends with the loop.
        found.push_back(BundleLoginItem{bundle->bundleIdentifier(), bundle->bundlePath(), std::make_shared<const SessionLoginItemRecord>(record)});
    }
    return found;
}

void AppsSearch::addLoginItems(const std::vector<BundleLoginItem> &items)
{
    for (const BundleLoginItem &item : items)
        addLoginItemIntoAppWithBundleId(item.bundleId, item.appPath, *item.record, item.record->displayName);
}

void AppsSearch::addLoginItemIntoAppWithBundleId(const QString &bundleId, const QString &appPath,
                                                 const SessionLoginItemRecord &loginItem,
                                                 const std::optional<QString> &loginItemName)
{
    if (bundleId.isEmpty() || appPath.isEmpty())
        return;
    // The record is copied because the caller's reference may be gone by the time the block runs.
    // A missing name becomes an empty string.
    platform::onMain([weak = m_pManager, bundleId, appPath, record = std::make_shared<const SessionLoginItemRecord>(loginItem),
                      name = loginItemName.value_or(QString())] {
        const auto manager = weak.lock();
        // Only the list of installed applications is searched, so a login item whose application
        // is not there is dropped.
        const AppsContainerPtr app = manager ? manager->getList()->getAppWithBundleID(bundleId, false) : nullptr;
        if (!app)
            return;
        const auto item = AppDependencyLoginItem::make(appPath, record, name);
        if (const auto list = app->getDependencies())
            list->addDependencyItem(item, AppDependencyGroup::GetGroupNameByType(14));
    });
}

// Runs on the background queue. The Dock and login additions are only queued for the main queue
// here, so they may still be waiting when the listener is called. Without a manager these steps
// are skipped, but the listener is still told.
void AppsSearch::onFinishSearch()
{
    const auto manager = m_pManager.lock();
    if (manager) {
        const AppsListManager::Environment &env = manager->environment();
        // Read ahead while the files were reported, or now.
        const std::shared_ptr<EndOfRunReads> reads = std::exchange(m_endOfRunReads, nullptr);
        if (reads)
            (void)reads->done.wait();
        env.logScanStatus(QStringLiteral("Add dock items..."));
        if (reads)
            addDockItems(reads->appsInDock);
        else
            addDockItems();
        env.logScanStatus(QStringLiteral("Add login items..."));
        if (reads)
            addLoginItems(reads->loginItems);
        else
            addLoginItemsFromSharedPlist();
        env.validateLeftovers();
    }
    // Locked before prepareForFinishSearch, which clears the member. The search is marked as ended
    // before the call, so the listener meets it in its finished state.
    const auto listener = m_pListener.lock();
    prepareForFinishSearch();
    if (listener)
        listener->onFoundAppsAndDependencies();
}

// ---------------------------------------------------------------------------------------------
// AddAppsOperation

void AddAppsOperation::addTask(const AddAppTaskPtr &task)
{
    // Nulls are refused here, which lets the loops below use each task unchecked.
    if (task)
        m_arrTasks.push_back(task);
}

void AddAppsOperation::addTaskForPath(const QString &path)
{
    addTask(std::make_shared<AddAppTask>(AddAppTaskID(path, nullptr)));
}

// If both uninstall and reset are set, only the uninstall is carried out. The completion belongs
// to this task alone and hears whether its application was found.
void AddAppsOperation::addTaskWithID(const AddAppTaskID &identifier, bool uninstall, bool reset, bool turnOnSelectedFilter,
                                     std::function<void(bool)> completion)
{
    auto task = std::make_shared<AddAppTask>(identifier);
    task->isNeedUninstall = uninstall;
    task->isNeedReset = reset;
    task->isNeedTurnOnSelectedFilter = turnOnSelectedFilter;
    task->completionHandler = std::move(completion);
    addTask(task);
}

// Tasks identified without a path are left out: three tasks, one of them without a path, give two
// paths.
QStringList AddAppsOperation::getPaths() const
{
    QStringList paths;
    for (const AddAppTaskPtr &task : m_arrTasks)
        if (task->identifier.path())
            paths.append(*task->identifier.path());
    return paths;
}

// One application not found is enough for false. An operation without tasks would give true, which
// is why performForManager tests for the empty operation first.
bool AddAppsOperation::isContainsApps(const AppsListManager &manager) const
{
    for (const AddAppTaskPtr &task : m_arrTasks)
        if (!manager.findAppByTaskID(task->identifier))
            return false;
    return true;
}

void AddAppsOperation::performForManager(const std::shared_ptr<AppsListManager> &manager, std::function<void(bool)> completion)
{
    if (isEmptyOperation() || !manager) {
        if (completion)
            completion(false);
        return;
    }
    // Tested before the scan state, so applications already in the model are handled without a
    // partial scan, even while another scan runs.
    if (isContainsApps(*manager)) {
        performAfterRefindLogicWithManager(manager, std::move(completion));
        return;
    }
    if (manager->isScanning()) {
        // Carried out once the running scan has ended, rather than answered with nothing done.
        manager->addPostScanOpperation([self = shared_from_this(), weak = std::weak_ptr<AppsListManager>(manager),
                                        completion = std::move(completion)]() mutable {
            if (const auto owner = weak.lock())
                self->performForManager(owner, std::move(completion));
        });
        return;
    }
    // The captured self keeps the operation alive until the partial scan answers, even if its
    // other owners let go. A failed scan or a vanished manager gives the completion false, and the
    // tasks' own handlers are not called.
    manager->refindDependenciesIncludingApps(getPaths(), [self = shared_from_this(), weak = std::weak_ptr<AppsListManager>(manager),
                                                          completion = std::move(completion)](bool found) mutable {
        const auto owner = weak.lock();
        if (found && owner) {
            self->performAfterRefindLogicWithManager(owner, std::move(completion));
        } else if (completion) {
            completion(false);
        }
    });
}

void AddAppsOperation::performAfterRefindLogicWithManager(const std::shared_ptr<AppsListManager> &manager,
                                                          std::function<void(bool)> completion)
{
    // Tasks run in the order they were added, and one whose application is missing does not stop
    // the rest.
    for (const AddAppTaskPtr &task : m_arrTasks) {
        const AppsContainerPtr app = manager->findAppByTaskID(task->identifier);
        if (app) {
            const auto container = app->dependenciesContainer();
            if (task->isNeedUninstall) {
                const auto list = app->getDependencies();
                const auto group = list ? list->getGroupWithName(AppDependencyGroup::GetBinariesGroupName()) : nullptr;
                // The executable at the task's path is selected first, so that the selection is in
                // place when performCompleteRemoveSelection runs.
                if (group && task->identifier.path())
                    if (const AppDependencyItemPtr executable = group->getItemWithPath(*task->identifier.path()))
                        executable->setSelection(true);
                if (container)
                    container->performCompleteRemoveSelection();
            } else if (task->isNeedReset && container) {
                container->performResetSelectionWithResetPreviousState(true, false);
            }
            // Independent of the branches above: the notice is posted after an uninstall or a
            // reset, or when neither was asked for.
            if (task->isNeedTurnOnSelectedFilter)
                platform::NotificationCenter::defaultCenter().post(TurnOnSelectedFilterNotification, {},
                                                                   {{QStringLiteral("item"), QVariant::fromValue(app)}});
        }
        if (task->completionHandler)
            task->completionHandler(app != nullptr);
    }
    // True means that the tasks were gone through, not that every application was found; that
    // answer goes to each task's own handler.
    if (completion)
        completion(true);
}

} // namespace purgo
