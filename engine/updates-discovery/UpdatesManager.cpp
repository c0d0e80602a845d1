/*
 * Scans application folders for available updates and maintains the resulting list, its selection
 * and the scan state. Changes to the list run on one serial queue, while a mutex lets other
 * threads read copies of it. A scan starts on that queue, waits for its prerequisites, hands each
 * bundle to a worker and returns; workers come back to the queue to add what they found, and a
 * group notification ends the scan there. Skip-list changes, validation and removal edit the same
 * list through the same queue. The display list and listeners are told on the main queue, and work
 * queued for later holds weak references to the manager.
 */
#include "platform/Clock.h"
#include "engine/updates-discovery/UpdatesManager.h"

#include "engine/kb/core/KnowledgeBase.h"
#include "foundation/base/VersionStrings.h"
#include "platform/Bundle.h"
#include "platform/FileSystem.h"
#include "platform/NotificationCenter.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"
#include "foundation/preferences/WrongRemoteVersionChecker.h"
#include "engine/homebrew/HomebrewManager.h"
#include "engine/updates-core/ApplicationUpdate.h"
#include "engine/updates-core/UpdaterAppVersionReader.h"
#include "engine/updates-discovery/UpdateInfoCacheManager.h"
#include "foundation/utilities/ApplicationDirectoryUtils.h"
#include "foundation/utilities/SystemUtilities.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QThread>

#include <cstdio>
#include <unordered_set>

Q_LOGGING_CATEGORY(lcUpdatesManager, "purgo.updates.manager")

namespace purgo {

namespace {

using State = UpdatesScanState::State;

// Guards the pointer alone; callers get their own shared reference and use the manager outside
// this lock.
QMutex g_sharedMutex;
std::shared_ptr<UpdatesManager> g_shared;

void walkForApplications(const QString &folder, const QString &excludedPath, QStringList &out)
{
    QDir dir(folder);
    // Hidden and system entries are included, and sorting by name gives the walk a stable order
    // within each folder.
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &entry : entries) {
        const QString path = entry.filePath();
        if (ApplicationDirectoryUtils::isApplicationAtPath(path)) {
            // A plain text comparison, so the excluded path must be spelled the way the walk
            // builds it: root, slash, entry names.
            if (path != excludedPath)
                out.append(path);
            continue; // nothing inside a bundle is checked
        }
        // Linked folders are not entered, which keeps the recursion from looping through a link to
        // a parent. Packages that are not applications are passed over too. The application test
        // runs earlier, so a link which that test accepts is still listed.
        if (entry.isSymLink() || !entry.isDir() || platform::FileSystem::isPackage(path))
            continue;
        walkForApplications(path, excludedPath, out);
    }
}

// Gives "2.1 (210)" for version 2.1 with build 210, or "?" when no version could be read.
QString installedText(const std::optional<AppVersion> &version)
{
    if (!version)
        return QStringLiteral("?");
    return version->version + QStringLiteral(" (") + version->build + QLatin1Char(')');
}

} // namespace

QStringList UpdatesAppUrlsFetcher::defaultRoots()
{
    return {platform::SystemRoot::resolve(QStringLiteral("/Applications")),
            platform::SystemRoot::resolve(QStringLiteral("/Library/Input Methods"))};
}

QStringList UpdatesAppUrlsFetcher::fetch(const QString &excludedPath, const QStringList &roots)
{
    QStringList urls;
    // Results follow the order of the roots, and a root that is not a folder is skipped. Nothing
    // removes duplicates, so overlapping roots would list an application twice.
    for (const QString &root : roots) {
        if (QFileInfo(root).isDir())
            walkForApplications(root, excludedPath, urls);
    }
    return urls;
}

std::shared_ptr<UpdatesManager> UpdatesManager::make(Environment environment)
{
    auto manager = std::make_shared<UpdatesManager>(Private{}, std::move(environment));
    // Registration is a separate step because `shared_from_this` does not work inside a
    // constructor; the `shared_ptr` must own the object first.
    manager->start();
    return manager;
}

UpdatesManager::UpdatesManager(Private, Environment env)
    : m_env(std::move(env))
    , m_stateItem(UpdatesScanState::make())
    , m_intervalsManager(120.0, m_env.clock)
    , m_queue(QStringLiteral("UpdaterModel.Queue"), m_env.clock)
{
    if (!m_env.clock)
        m_env.clock = platform::Clock::defaultClock();
    if (!m_env.postItemSelectionChanged)
        m_env.postItemSelectionChanged = [] { platform::NotificationCenter::defaultCenter().post(kSelectionChangedNotification); };
    if (!m_env.enumerationRoots)
        m_env.enumerationRoots = [] { return UpdatesAppUrlsFetcher::defaultRoots(); };
    // An optional set to an empty string counts as given and excludes no path, while an unset one
    // is replaced by the path of the running program.
    if (!m_env.ownBundlePath) {
        const auto own = platform::Bundle::mainBundle();
        m_env.ownBundlePath = own ? own->bundlePath() : QString();
    }
    if (!m_env.networkMonitor)
        m_env.networkMonitor = NetworkMonitor::shared();
    if (!m_env.isKnowledgeBaseUpdating)
        m_env.isKnowledgeBaseUpdating = [] {
            const auto kb = KnowledgeBase::sharedInstance();
            return kb && kb->isCheckingUpdates();
        };
    if (!m_env.isHomebrewReady)
        m_env.isHomebrewReady = [] { return HomebrewManager::shared().isReady(); };
    if (!m_env.knowledgeBaseFile)
        m_env.knowledgeBaseFile = []() -> std::optional<QString> {
            // The downloaded knowledge base is preferred, and the other one is used when the
            // downloaded file is not there.
            for (const bool downloaded : {true, false}) {
                const auto path = KnowledgeBasePathSearcher::findPathWithDownload(downloaded);
                if (path && QFileInfo::exists(*path))
                    return path;
            }
            return std::nullopt;
        };
    m_skipList = m_env.skipList ? m_env.skipList : std::make_shared<UpdatesSkipListImpl>();
    m_logger = m_env.logger ? m_env.logger : UpdatesLogger::make();
    m_reader = m_env.reader ? m_env.reader : std::make_shared<AppUpdateReaderBuilder>();
    // Starting the count here means an unforced `validateItems` does nothing in the first five
    // seconds of the manager's life.
    m_lastCheckTime = m_env.clock->monotonicNow();
}

UpdatesManager::~UpdatesManager() = default;

void UpdatesManager::start()
{
    m_env.networkMonitor->startMonitoring();
    m_env.networkMonitor->listeners().addListener(std::static_pointer_cast<NetworkMonitorStateListener>(shared_from_this()));
    m_skipList->setListener(std::static_pointer_cast<UpdatesSkipListListener>(shared_from_this()));
}

std::shared_ptr<UpdatesManager> UpdatesManager::shared()
{
    QMutexLocker locker(&g_sharedMutex);
    return g_shared;
}

void UpdatesManager::setShared(std::shared_ptr<UpdatesManager> manager)
{
    QMutexLocker locker(&g_sharedMutex);
    g_shared = std::move(manager);
}

std::vector<UpdaterItemPtr> UpdatesManager::items() const
{
    QMutexLocker locker(&m_lock);
    return m_items;
}

// Belongs on `m_queue`: callers read the list, change it and store it here, and the mutex alone
// would not stop two such sequences from losing an entry.
void UpdatesManager::setItemsOnQueue(std::vector<UpdaterItemPtr> items)
{
    {
        QMutexLocker locker(&m_lock);
        m_items = items;
    }
    // Queued while on `m_queue`, so successive lists are handed to the main queue in the order in
    // which they were made.
    if (const auto list = m_env.displayList)
        platform::DispatchQueue::main().async([list, items = std::move(items)] { list->setItems(items); });
}

void UpdatesManager::update()
{
    std::weak_ptr<UpdatesManager> weak = weak_from_this();
    m_queue.async([weak] {
        if (const auto self = weak.lock())
            self->scanBody();
    });
}

void UpdatesManager::scanBody()
{
    // The state is set and tested on the same queue, so of two `update` calls in a row the second
    // finds the scan running and leaves. The state stays `isScanning` after this method returns,
    // until `finishScan`.
    if (m_stateItem->state() == State::isScanning)
        return;
    setScanState(State::isScanning);
    // Tested after the scanning state was entered, so going offline also empties the list and the
    // scan log. `networkReachabilityDidChange` starts the next attempt from the state set here.
    if (!m_env.networkMonitor->isReachable()) {
        setScanState(State::noIntenetConnection);
        return;
    }

    const auto clock = m_env.clock;
    const qint64 kbStart = clock->monotonicNow();
    // This wait and the next one block `m_queue`, so skip-list changes, removals and validation
    // wait with them. Both have a limit, after which the scan goes on with what there is.
    while (m_env.isKnowledgeBaseUpdating()) {
        if (clock->elapsedSince(kbStart) >= kKnowledgeBaseWaitLimitMs) {
            qCWarning(lcUpdatesManager) << "knowledge base still updating after 150 s; scanning with the loaded copy";
            break;
        }
        QThread::msleep(static_cast<unsigned long>(m_env.pollIntervalMs));
    }
    const qint64 brewStart = clock->monotonicNow();
    while (!m_env.isHomebrewReady()) {
        // Homebrew gets at most 6 seconds; after that the scan continues without it.
        if (clock->elapsedSince(brewStart) >= 6000)
            break;
        QThread::msleep(static_cast<unsigned long>(m_env.pollIntervalMs));
    }

    // Runs before the first bundle is checked, so that no worker meets cached data from an older
    // knowledge base.
    refreshCachesIfKnowledgeBaseChanged();
    const QStringList urls = UpdatesAppUrlsFetcher::fetch(m_env.ownBundlePath.value_or(QString()), m_env.enumerationRoots());

    // Both counters are reset before the first worker starts, since `finishScan` derives the final
    // state from them.
    m_answeredThisScan = 0;
    m_loadFailuresThisScan = 0;
    const auto operations = std::make_shared<platform::OperationQueue>(10, QStringLiteral("UpdaterModel.Scan"));
    {
        QMutexLocker locker(&m_lock);
        // Kept as a member so that `waitUntilIdle` can wait for this scan's workers.
        m_scanOperations = operations;
    }
    // The total is set before any worker can raise the checked count.
    m_stateItem->setTotalAppsCount(urls.size());
    std::weak_ptr<UpdatesManager> weak = weak_from_this();
    for (const QString &url : urls) {
        // Entered here and not inside the operation; otherwise the group could look finished
        // before the workers had begun.
        m_scanGroup.enter();
        operations->addOperation([weak, url, group = m_scanGroup] {
            if (const auto self = weak.lock())
                self->processBundle(url);
            // Reached even when the manager is gone, because the group is captured on its own.
            // Each enter needs its leave, or the notification would not fire.
            group.leave();
        });
    }
    // The scan must not wait here for its workers: they call `m_queue.sync` to add items, and a
    // wait on that queue would block both sides. A notification frees the queue and runs the end
    // of the scan on it later.
    m_scanGroup.notify(m_queue, [weak] {
        if (const auto self = weak.lock())
            self->finishScan();
    });
}

void UpdatesManager::finishScan()
{
    // The state tells what this scan asked and was answered. "Every version is installed" only
    // when a source answered this time and none was out of reach; a scan that asked no source
    // (none named, or every one answered a moment ago) has nothing to tell. What an unreachable
    // source would have offered is unknown, so that is never "all installed" either.
    m_stateWhenEmpty = m_loadFailuresThisScan.load() > 0 ? State::noIntenetConnection
        : m_answeredThisScan.load() > 0                  ? State::noUpdates
                                                         : State::noUpdateSources;
    // With 30 answers, one failed load and an empty list the state is `noIntenetConnection`; with
    // one item in the list it is `foundResults`. The value for an empty list is stored either way,
    // because the list may be emptied later by a removal or a skip.
    setScanState(items().empty() ? m_stateWhenEmpty.load() : State::foundResults);
}

void UpdatesManager::processBundle(const QString &path)
{
    // The skip list comes first, so a skipped application is neither opened nor asked about,
    // whatever its last check time.
    if (m_skipList->isSkipped(path)) {
        m_logger->logScanResult(UpdatesScanLogType::skipList(), path);
    } else if (m_intervalsManager.shouldCheckUpdates(path)) {
        checkBundle(path);
    } else {
        // Answered "nothing newer" a moment ago and not asked now: logged as before, but not an
        // answer of this scan.
        const auto bundle = BundleUtils::safeCreateBundleWithPath(path);
        const auto version = bundle ? UpdaterAppVersionReader::installedVersion(*bundle) : std::nullopt;
        m_logger->logScanResult(UpdatesScanLogType::noUpdates(installedText(version)), path);
    }
    // Counted on each path through this method, including a bundle that could not be opened, so
    // the checked count can reach the total.
    m_stateItem->incrementCheckedAppsCount();
}

void UpdatesManager::checkBundle(const QString &path)
{
    const auto bundle = BundleUtils::safeCreateBundleWithPath(path);
    // Leaves no entry in the scan log, since nothing was asked.
    if (!bundle)
        return;
    const QString bundleID = bundle->bundleIdentifier();
    // An empty identifier is passed as an absent one, so the checker is not asked about an empty
    // name.
    if (!MinOsVersionChecker::isRequirementSatisfied(bundleID.isEmpty() ? std::nullopt : std::optional<QString>(bundleID))) {
        m_logger->logScanResult(UpdatesScanLogType::failed(UpdaterReaderError(UpdaterReaderError::Kind::notSupportedForThisMacOSVersion)), path);
        return;
    }
    // A placeholder visible in reports while the read below blocks; the outcome overwrites it.
    m_logger->logScanResult(UpdatesScanLogType::willSearch(), path);
    const auto response = m_reader->readUpdate(bundle);

    const auto *error = std::get_if<UpdaterReaderError>(&response);
    if (error) {
        // Of the reader's errors, this kind alone counts as a source out of reach. The others are
        // logged but are neither a failure to load nor an answer in the sum made by `finishScan`.
        if (error->kind() == UpdaterReaderError::Kind::failedLoadData)
            ++m_loadFailuresThisScan;
        m_logger->logScanResult(UpdatesScanLogType::failed(*error), path);
        return;
    }
    ++m_answeredThisScan;
    if (std::holds_alternative<AppUpdateReaderBuilder::NoUpdates>(response)) {
        // The time is recorded when nothing newer exists, which lets the next scan pass the
        // application over for a while. A found update records no time, so a new scan asks again
        // and can refill the list it emptied.
        m_intervalsManager.updateLastCheckDate(path);
        m_logger->logScanResult(UpdatesScanLogType::noUpdates(installedText(UpdaterAppVersionReader::installedVersion(*bundle))), path);
        return;
    }
    const UpdaterItemPtr item = std::get<AppUpdateReaderBuilder::Found>(response).item;
    if (!item)
        return;
    const QString installed = item->currentVersion() + QStringLiteral(" (") + item->currentBuild() + QLatin1Char(')');
    const QString offered = versionChangeText(*item).second;
    const QString declaredBuild = item->updateBuild().value_or(QStringLiteral("?"));
    const QString bundleIdOfItem = item->bundleID();
    // Tested before the skip list. A refused version is treated just like "nothing newer",
    // including the recorded time, so it does not reach the list.
    if (!WrongRemoteVersionChecker::isAllowedVersion(bundleIdOfItem.isEmpty() ? std::nullopt : std::optional<QString>(bundleIdOfItem), offered)) {
        const QString line = QStringLiteral("Updater: Suppressing previously recorded wrong-remote update for ") + item->name()
            + QStringLiteral(" [") + bundleIdOfItem + QStringLiteral("]. Declared update: ") + item->updateVersion()
            + QStringLiteral(" (") + declaredBuild + QStringLiteral("). Installed: ") + installed + QLatin1Char('.');
        std::fprintf(stdout, "%s\n", line.toLocal8Bit().constData());
        std::fflush(stdout);
        m_intervalsManager.updateLastCheckDate(path);
        m_logger->logScanResult(UpdatesScanLogType::noUpdates(installed), path);
        return;
    }
    // Unlike the test in `processBundle`, this one includes the offered version, so a single
    // version can be skipped while a later one is still shown.
    if (m_skipList->shouldSkip(offered, item->path())) {
        m_logger->logScanResult(UpdatesScanLogType::skipList(), path);
        return;
    }
    // Reads like "2.2 (220)", or "2.2 (?)" when the source declares no build.
    m_logger->logScanResult(UpdatesScanLogType::found(item->updateVersion() + QStringLiteral(" (") + declaredBuild + QLatin1Char(')'), installed), path);
    // The worker waits until the item is in the list. Its group is left after that, so
    // `finishScan` sees the complete list. It also means this method must not run on `m_queue`.
    m_queue.sync([this, item] { addItem(item); });
}

void UpdatesManager::addItem(const UpdaterItemPtr &item)
{
    bool selectNew = false;
    {
        QMutexLocker locker(&m_lock);
        selectNew = m_selectNewItemsByDefault;
    }
    // Registered before the selection is set below, so that the manager hears of that change as
    // well.
    item->addWithListener(std::static_pointer_cast<UpdaterItemListener>(shared_from_this()));
    auto list = items();
    list.push_back(item);
    setItemsOnQueue(std::move(list));
    bool selected = false;
    if (selectNew) {
        const QString query = m_env.displayList ? m_env.displayList->searchQuery().toLower() : QString();
        selected = query.isEmpty() || item->name().toLower().contains(query);
    }
    item->setWithSelected(selected);
}

// Expected on `m_queue`, since entering a scan replaces the list. Each call also posts the
// selection notice and informs the listeners, even if the state is the same as before.
void UpdatesManager::setScanState(State state)
{
    m_stateItem->update(state);
    if (state == State::noUpdates || state == State::noIntenetConnection || state == State::foundResults || state == State::noUpdateSources) {
        {
            QMutexLocker locker(&m_lock);
            m_selectNewItemsByDefault = false;
        }
        // Each of these states marks an end, so the 24-hour wait begins anew from here.
        scheduleDailyRescan();
    } else if (state == State::isScanning) {
        // A new scan starts with an empty log and list; results of the previous one do not mix
        // with it.
        m_logger->resetScanLogs();
        {
            QMutexLocker locker(&m_lock);
            m_selectNewItemsByDefault = false;
        }
        setItemsOnQueue({});
    }
    updateSelectionInfo();
    std::weak_ptr<UpdatesManager> weak = weak_from_this();
    platform::DispatchQueue::main().async([weak] {
        if (const auto self = weak.lock())
            self->m_listeners.invoke([](UpdatesManagerListener &l) { l.updatesManagerStateDidChange(); });
    });
}

void UpdatesManager::scheduleDailyRescan()
{
    // Raising the number retires timers armed earlier: a timer remembers its own number and stops
    // when it no longer matches.
    const quint64 generation = ++m_timerGeneration;
    std::weak_ptr<UpdatesManager> weak = weak_from_this();
    // The timer repeats every 24 hours until a later end of a scan replaces it.
    auto arm = std::make_shared<std::function<void()>>();
    *arm = [weak, generation, armWeak = std::weak_ptr<std::function<void()>>(arm)] {
        // A retired timer returns without arming itself again, which ends its chain and frees its
        // function.
        const auto self = weak.lock();
        if (!self || self->m_timerGeneration.load() != generation)
            return;
        // When this scan ends, `scheduleDailyRescan` runs again and replaces the timer. The repeat
        // below matters when no new end state is reached in the meantime.
        self->update();
        // The function knows itself through a weak pointer, while the waiting timer holds the
        // strong one. A strong capture of itself would form a cycle that is never freed.
        if (const auto again = armWeak.lock())
            (void)platform::DispatchQueue::main().asyncAfter(86400LL * 1000, [again] { (*again)(); });
    };
    platform::DispatchQueue::main().async([arm] {
        (void)platform::DispatchQueue::main().asyncAfter(86400LL * 1000, [arm] { (*arm)(); });
    });
}

void UpdatesManager::networkReachabilityDidChange(bool isReachable)
{
    // Limited to a scan that ended for lack of a connection, so a network that comes and goes does
    // not restart a scan that already had results.
    if (isReachable && m_stateItem->state() == State::noIntenetConnection)
        update();
}

void UpdatesManager::refreshCachesIfKnowledgeBaseChanged()
{
    const auto file = m_env.knowledgeBaseFile();
    if (!file)
        return;
    const QDateTime created = platform::FileSystem::creationDate(*file);
    if (!created.isValid())
        return;
    const auto defaults = platform::UserDefaults::standard();
    // The creation date of the file serves as its version mark. Any difference counts, not just a
    // later date, so going back to an older file clears the cache as well.
    if (defaults->date(kLastCheckKey) == created)
        return;
    if (const auto folder = UpdateInfoCacheManager::cacheFolderURL())
        (void)platform::FileSystem::removeItem(*folder);
    // Stored after the removal: if the program stops in between, the next scan clears the cache
    // again instead of keeping old entries. The result of the removal is not checked.
    defaults->set(kLastCheckKey, created);
}

void UpdatesManager::validateItems(bool force)
{
    const qint64 now = m_env.clock->monotonicNow();
    // Unforced calls are limited by time: one made 5000 ms after the last accepted call is
    // dropped, one at 5001 ms goes through. A forced call passes and also restarts the count.
    if (!force && now - m_lastCheckTime.load() <= 5000)
        return;
    m_lastCheckTime.store(now);
    std::weak_ptr<UpdatesManager> weak = weak_from_this();
    m_queue.async([weak] {
        const auto self = weak.lock();
        if (!self)
            return;
        const State state = self->m_stateItem->state();
        // Tested on the queue and not at the call, because a scan may have started in between. The
        // list is being filled then and is left alone.
        if (state == State::isScanning)
            return;
        const auto before = self->items();
        std::vector<UpdaterItemPtr> kept;
        for (const auto &item : before) {
            // An application that was deleted or moved leaves the list.
            if (!QFileInfo::exists(item->path()))
                continue;
            // Items the program can update itself stay without a look at the disk; the version
            // check below is for those that are updated by other means.
            if (item->canBeUpdated()) {
                kept.push_back(item);
                continue;
            }
            const auto bundle = BundleUtils::safeCreateBundleWithPath(item->path());
            const auto installed = bundle ? UpdaterAppVersionReader::installedVersion(*bundle) : std::nullopt;
            // Compares the version noted when the item was made with the one on disk now. Listed
            // at 2.1 and now found at 2.2, the item has been updated elsewhere and is dropped. An
            // unreadable version keeps it.
            if (installed && isLaterRelease(item->currentVersion(), installed->version)) {
                if (self->m_env.refreshApplicationAfterBundleChange)
                    self->m_env.refreshApplicationAfterBundleChange(item->path());
                continue;
            }
            kept.push_back(item);
        }
        // Items are dropped and none is added here, so a different count is enough to show a
        // change.
        const bool changed = kept.size() != before.size();
        self->setItemsOnQueue(kept);
        // Only a list this pass emptied changes the state: an empty one already tells what the
        // last scan found (or, before the first scan, that there is nothing to report yet).
        if (kept.empty() && !before.empty())
            self->setScanState(self->m_stateWhenEmpty.load());
        if (changed)
            self->scheduleSelectionInfoUpdate();
    });
}

void UpdatesManager::removeItems(const std::vector<UpdaterItemPtr> &items)
{
    // Matching goes by path and not by object, so an item of an earlier scan removes its successor
    // in the current list.
    QSet<QString> paths;
    for (const auto &item : items)
        paths.insert(item->path());
    // Synchronous, so the list no longer holds the items when this method returns. It must not be
    // called from `m_queue` itself.
    m_queue.sync([this, paths] {
        std::vector<UpdaterItemPtr> kept;
        for (const auto &item : this->items()) {
            if (!paths.contains(item->path())) {
                kept.push_back(item);
            } else if (m_env.refreshApplicationAfterBundleChange) {
                m_env.refreshApplicationAfterBundleChange(item->path());
            }
        }
        // Taken before the list is replaced, because the state changes just when this call removed
        // the last item, not when the list was empty already.
        const bool emptied = kept.empty() && !this->items().empty();
        setItemsOnQueue(std::move(kept));
        if (emptied)
            setScanState(m_stateWhenEmpty.load());
    });
    scheduleSelectionInfoUpdate();
}

void UpdatesManager::onAddedToSkipList(const QString &path)
{
    std::weak_ptr<UpdatesManager> weak = weak_from_this();
    m_queue.async([weak, path] {
        const auto self = weak.lock();
        if (!self)
            return;
        const auto before = self->items();
        std::vector<UpdaterItemPtr> kept;
        for (const auto &item : before) {
            if (item->path() == path)
                item->setWithSelected(false);
            else
                kept.push_back(item);
        }
        const bool wasEmpty = before.empty();
        const bool isEmpty = kept.empty();
        self->setItemsOnQueue(std::move(kept));
        // Items are only removed here, so the two values differ in one case: the last item was
        // taken out.
        if (wasEmpty != isEmpty)
            self->setScanState(isEmpty ? self->m_stateWhenEmpty.load() : State::foundResults);
    });
}

void UpdatesManager::onRemovedFromSkipList(const QString &path)
{
    std::weak_ptr<UpdatesManager> weak = weak_from_this();
    m_queue.async([weak, path] {
        const auto self = weak.lock();
        if (!self)
            return;
        // The check reads the bundle and may wait for a source, which would hold up the queue. It
        // also calls `m_queue.sync` to add its item, so running it on `m_queue` would make the
        // queue wait for itself.
        self->m_removeFromSkipListOperation.addOperation([weak, path] {
            const auto manager = weak.lock();
            if (!manager)
                return;
            // Compared before and after the check, so the state changes when the application
            // brings the first item into an empty list; an item added to a filled list leaves the
            // state alone.
            const bool wasEmpty = manager->items().empty();
            manager->checkBundle(path);
            const bool isEmpty = manager->items().empty();
            if (wasEmpty != isEmpty)
                manager->m_queue.sync([&] { manager->setScanState(isEmpty ? manager->m_stateWhenEmpty.load() : State::foundResults); });
        });
    });
}

void UpdatesManager::onSelectionStateChangedWithItem(const UpdaterItemPtr &)
{
    // One click on "select all" can report a change for each row, so the notice is delayed and
    // merged.
    scheduleSelectionInfoUpdate();
}

UpdatesManager::SelectionState UpdatesManager::selectionState() const
{
    const auto list = items();
    if (list.empty())
        return SelectionState::emptyList;
    bool any = false;
    bool all = true;
    bool selectable = false;
    for (const auto &item : list) {
        // Items that cannot be updated do not take part: with three rows, two of them updatable
        // and both selected, the result is `all`.
        if (!item->canBeUpdated())
            continue;
        selectable = true;
        any = any || item->isSelected();
        all = all && item->isSelected();
    }
    // Rows none of which can be selected are not "all selected".
    if (all && selectable)
        return SelectionState::all;
    // Also reached when no row can be selected, where `any` is still false and the result is
    // `none`.
    return any ? SelectionState::some : SelectionState::none;
}

void UpdatesManager::toggleSelection()
{
    switch (selectionState()) {
    case SelectionState::all: deselectAll(); break;
    case SelectionState::none:
    // A partial selection is completed first, so repeated toggling goes from some to all, then to
    // none.
    case SelectionState::some: selectAll(); break;
    case SelectionState::emptyList: break;
    }
}

void UpdatesManager::selectAll()
{
    stopSelectingNewItems();
    // The display list does the selecting; without one nothing is selected.
    if (m_env.displayList)
        m_env.displayList->selectAll();
}

void UpdatesManager::deselectAll()
{
    stopSelectingNewItems();
    if (m_env.displayList)
        m_env.displayList->deselectAll();
}

std::vector<UpdaterItemPtr> UpdatesManager::selectedApps() const
{
    std::vector<UpdaterItemPtr> selected;
    // `items()` returns a copy, so a scan that changes the list meanwhile does not disturb the
    // loop.
    for (const auto &item : items()) {
        if (item->isSelected())
            selected.push_back(item);
    }
    return selected;
}

void UpdatesManager::stopSelectingNewItems()
{
    if (m_stateItem->state() != State::isScanning)
        return;
    QMutexLocker locker(&m_lock);
    m_selectNewItemsByDefault = false;
}

void UpdatesManager::scheduleSelectionInfoUpdate()
{
    // Each call takes a new number, and a delayed block posts if its number is still the latest.
    // Five changes within 100 ms therefore lead to one notice, about 100 ms after the last.
    const quint64 generation = ++m_selectionGeneration;
    std::weak_ptr<UpdatesManager> weak = weak_from_this();
    platform::DispatchQueue::main().async([weak, generation] {
        const auto self = weak.lock();
        if (!self)
            return;
        (void)platform::DispatchQueue::main().asyncAfter(100, [weak, generation] {
            const auto manager = weak.lock();
            if (manager && manager->m_selectionGeneration.load() == generation)
                manager->updateSelectionInfo();
        });
    });
}

void UpdatesManager::updateSelectionInfo()
{
    // The callback is copied, so the notice goes out even if the manager is destroyed before the
    // main queue gets to it.
    const auto post = m_env.postItemSelectionChanged;
    platform::DispatchQueue::main().async([post] { post(); });
}

void UpdatesManager::waitUntilIdle(qint64 timeoutMs)
{
    const qint64 start = platform::Clock::system()->monotonicNow();
    // One kind of work starts another: a queued `update` creates workers, and their end queues
    // `finishScan`. Several rounds follow such chains. `timeoutMs` limits each wait and is
    // compared with the total after a round, so the call can last longer than that.
    for (int round = 0; round < 3; ++round) {
        m_queue.sync([] {});
        std::shared_ptr<platform::OperationQueue> operations;
        {
            QMutexLocker locker(&m_lock);
            operations = m_scanOperations;
        }
        if (operations)
            (void)operations->waitUntilAllOperationsAreFinished(timeoutMs);
        (void)m_scanGroup.wait(timeoutMs);
        (void)m_removeFromSkipListOperation.waitUntilAllOperationsAreFinished(timeoutMs);
        // Lets blocks that the finished workers put on the queue, such as the end of the scan, run
        // before the next round.
        m_queue.sync([] {});
        if (platform::Clock::system()->elapsedSince(start) > timeoutMs)
            break;
    }
}

} // namespace purgo
