/*
 * Runs the search for installed applications and passes what it finds to a delegate. The metadata
 * query's answer is moved to the scanning queue, where its paths are processed before the folder
 * walk and the bundle identifier search start. Paths from these sources meet in
 * `processAppWithPaths`, which drops repeats and filters; identifiers pass through
 * `processBundleIdItem`, which also looks up their applications. Results gather in two waiting
 * lists that share one lock and one delivery date, and `notifyDelegateAboutComplete` empties both
 * before it reports the end.
 */
#include "engine/apps/AppsSearcherBase.h"

#include "engine/apps/ScanLocationManager.h"
#include "engine/kb/domains/BundleFilePathPrefixTree.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/SystemRoot.h"

#include <algorithm>

namespace purgo {

std::shared_ptr<AppsSearcherBase> AppsSearcherBase::make(const AppsSearcherServices &services)
{
    // Defaults are filled in once here, so the service callbacks can be called everywhere without
    // a test for an empty function.
    return std::make_shared<AppsSearcherBase>(Private{}, std::make_shared<const AppsSearcherServices>(services.withDefaults()));
}

// The searchers share one set of services. The home prefix ends in a slash so that
// "/Users/me2/X.app" is not taken for a path inside "/Users/me".
AppsSearcherBase::AppsSearcherBase(Private, AppsSearcherServicesPtr services)
    : m_services(std::move(services))
    , m_pScanningQueue(QStringLiteral("com.quillory.appssearcher.scanner"))
    , m_pSpotlightAppsSearcher(std::make_shared<SpotlightAppsSearcher>(m_services))
    , m_pFileManageAppsSearcher(std::make_shared<FileManageAppsSearcher>(m_services))
    , m_pBundleIDsSearcher(std::make_shared<BundleIDsSearcher>(m_services))
    , m_homePrefix(m_services->homeDirectory + QLatin1Char('/'))
{
}

void AppsSearcherBase::status(const QString &line) const
{
    m_services->updateStatus(line);
}

void AppsSearcherBase::findAppsWithDelegate(const std::weak_ptr<AppsSearcherDelegate> &delegate)
{
    // Set before any searcher starts, since the notifying methods drop their results when no
    // delegate can be locked.
    m_pDelegate = delegate;
    // The Dock's tiles are read while the applications are searched for.
    if (isCanSearchInHomeFolder())
        m_pBundleIDsSearcher->startReadingDockTiles();
    // Passed weakly because this object owns the searcher; a strong reference back could keep both
    // alive for good.
    m_pSpotlightAppsSearcher->findAppsWithDelegate(weak_from_this(), std::nullopt);
}

bool AppsSearcherBase::isCanSearchInHomeFolder()
{
    return m_services->isUserFolderAccessibleCachedValue();
}

void AppsSearcherBase::onSpotlightAppsSearcherDoneWithMetadataItems(const std::vector<MetadataItemPtr> &items, qint64)
{
    // The search object stays alive through the queued work until the completion.
    m_pScanningQueue.async([self = shared_from_this(), items] {
        self->status(QStringLiteral("Process result of search apps using Spotlight..."));
        QStringList paths;
        for (const MetadataItemPtr &item : items) {
            // Items without a string path are left out rather than turned into empty paths.
            const QVariant path = item->valueForAttribute(MetadataAttribute::Path);
            if (path.typeId() == QMetaType::QString)
                paths.append(path.toString());
        }
        // By path: the applications are registered in one order, however the query found them.
        paths.sort();
        self->processAppWithPaths(paths, AppPathSource::spotlight);
        self->continueSearchAfterSpotlightComplete(!paths.isEmpty());
    });
}

// The completion is queued as soon as the calls above it return, so a result has to be reported by
// then to be sure of reaching the delegate before the end is announced.
void AppsSearcherBase::continueSearchAfterSpotlightComplete(bool)
{
    status(QStringLiteral("Start search apps in folders..."));
    m_pFileManageAppsSearcher->findAppsWithDelegate(weak_from_this());
    if (isCanSearchInHomeFolder())
        m_pBundleIDsSearcher->findIDsWithDelegate(weak_from_this());
    status(QStringLiteral("Search apps is about to end..."));
    notifyDelegateAboutComplete();
}

// Calls the delegate directly on the caller's thread, neither batched nor sent through its working
// queue.
void AppsSearcherBase::onFileManageAppsSearcherStartScanningPath(const QString &path)
{
    if (const auto delegate = m_pDelegate.lock())
        delegate->onStartScanningPath(path);
}

void AppsSearcherBase::onFileManageAppsSearcherFoundAppWithPath(const QString &path)
{
    processAppWithPaths({path}, AppPathSource::folderWalk);
}

void AppsSearcherBase::onFileManageAppsSearcherFoundAliasPath(const QString &path, int type)
{
    if (const auto delegate = m_pDelegate.lock())
        (void)delegate->addAliasPath(path, type);
}

void AppsSearcherBase::onBundleIDsSearcherFoundBundleIDItem(const BundleIdItemPtr &item)
{
    processBundleIdItem(item);
}

// Names the base class's method explicitly to bypass the report to the shared flag; asking here
// has no side effect. Without a tree no path counts as skipped.
bool AppsSearcherBase::isInUserSkipList(const QString &path) const
{
    const auto &skipTree = m_services->skipTree;
    return skipTree && skipTree->BundleFilePathPrefixTree::hasTerminatorPrefixForPath(path);
}

// The order of the tests decides. Rejections come first, so an application on a read-only volume
// is refused even when the folder walk found it. Then the location can accept a path, and only
// metadata results and identifier lookups from elsewhere depend on `isPathAccessible`.
bool AppsSearcherBase::shouldDisplayAppWithPath(const QString &path, AppPathSource source)
{
    // The skip tree is asked without its report to the shared flag, and only a path it skips is
    // reported: the flag tells that applications were skipped, not that some were looked at.
    const auto &skipTree = m_services->skipTree;
    if (skipTree && skipTree->BundleFilePathPrefixTree::hasTerminatorPrefixForPath(path)) {
        m_services->onSkippedWithPath(path);
        return false;
    }
    // Prefixes of the system are judged where the path lies inside the system root.
    const QString logical = platform::SystemRoot::toLogical(path);
    if (logical.startsWith(QLatin1String("/private/var/folders/")))
        return false;
    if (logical.startsWith(QLatin1String("/Volumes")) && platform::FileSystem::isOnReadOnlyVolume(path))
        return false;
    if (logical.startsWith(QLatin1String("/Applications/")))
        return true;
    if (path.startsWith(m_homePrefix))
        return true;
    if (m_services->scanLocations->containsPath(path))
        return true;
    if (source == AppPathSource::folderWalk)
        return true;
    return m_services->isPathAccessible(path);
}

void AppsSearcherBase::processAppWithPaths(const QStringList &paths, AppPathSource source)
{
    if (paths.isEmpty())
        return;
    // Receives the list as found, with repeats and with paths that the filter below refuses.
    m_services->registerWithApps(paths);
    QStringList kept;
    // From the last to the first: of two equal paths the later one stays.
    for (qsizetype i = paths.size() - 1; i >= 0; --i) {
        const QString &path = paths.at(i);
        if (m_arrProcessedPaths.contains(path))
            continue;
        // Remembered before the path is judged, so a refused path is not judged again when another
        // source reports it; the source that came first counts.
        m_arrProcessedPaths.insert(path);
        // The left side runs first and reports a skipped path to the shared flag; the right side
        // then keeps that path for the delegate. Paths refused for other reasons are dropped.
        if (shouldDisplayAppWithPath(path, source) || isInUserSkipList(path))
            kept.append(path);
    }
    // Restores the order of the input: A, B, A is collected as A, B and handed on as B, A.
    std::reverse(kept.begin(), kept.end());
    notifyDelegateAboutFoundAppWithPaths(kept);
}

void AppsSearcherBase::processBundleIdItem(const BundleIdItemPtr &item)
{
    if (!item || item->str.isEmpty() || m_arrProcessedBundleIDs.contains(item->str))
        return;
    // Recorded before the lookup, so each identifier is looked up once per search. Its application
    // paths are handed on ahead of the item itself.
    m_arrProcessedBundleIDs.insert(item->str, item);
    addAdditionalPathsForBundleID(item->str);
    notifyDelegateAboutFoundBundleIdItem(item);
}

bool AppsSearcherBase::addAdditionalPathsForBundleID(const QString &bundleID)
{
    const QList<QUrl> urls = m_services->applicationURLsForBundleIdentifier(bundleID);
    QStringList paths;
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    processAppWithPaths(paths, AppPathSource::bundleIdentifierLookup);
    // Tells whether the registry returned anything, even if each path was already processed or
    // refused.
    return !urls.isEmpty();
}

// The caller must hold `m_waitingLock`. Both lists share the date: a path at 0 ms goes out at
// once, an identifier at 400 ms waits, and a path at 1000 ms goes out and moves the date, so the
// identifier waits on. No timer is involved; a waiting entry leaves with a later due entry of its
// own kind or with the completion.
template<typename List>
std::optional<List> AppsSearcherBase::takeDueBatch(List &waiting)
{
    const qint64 now = m_services->clock->monotonicNow();
    if (m_pDelegateUpdateDate && now - *m_pDelegateUpdateDate < BatchIntervalMs)
        return std::nullopt;
    m_pDelegateUpdateDate = now;
    List taken;
    taken.swap(waiting);
    return taken;
}

void AppsSearcherBase::notifyDelegateAboutFoundAppWithPaths(const QStringList &paths)
{
    const auto delegate = m_pDelegate.lock();
    if (!delegate || paths.isEmpty())
        return;
    std::optional<QStringList> batch;
    {
        std::lock_guard guard(m_waitingLock);
        m_arrFoundAppsPaths.append(paths);
        batch = takeDueBatch(m_arrFoundAppsPaths);
    }
    if (!batch)
        return;
    // Queued after the lock is released. The weak reference lets the delegate go away while a
    // batch is pending; that batch is then dropped.
    delegate->getWorkingQueue().async([weak = m_pDelegate, batch = std::move(*batch)] {
        if (const auto receiver = weak.lock())
            receiver->onFoundAppsPaths(batch);
    });
}

void AppsSearcherBase::notifyDelegateAboutFoundBundleIdItem(const BundleIdItemPtr &item)
{
    const auto delegate = m_pDelegate.lock();
    if (!delegate || !item)
        return;
    std::optional<QList<BundleIdItemPtr>> batch;
    {
        std::lock_guard guard(m_waitingLock);
        m_arrFoundBundleIdItems.append(item);
        batch = takeDueBatch(m_arrFoundBundleIdItems);
    }
    if (!batch)
        return;
    delegate->getWorkingQueue().async([weak = m_pDelegate, batch = std::move(*batch)] {
        if (const auto receiver = weak.lock())
            receiver->onFoundBundleIdItems(batch);
    });
}

void AppsSearcherBase::notifyDelegateAboutComplete()
{
    const auto delegate = m_pDelegate.lock();
    if (!delegate)
        return;
    // The strong reference keeps the search alive until this block has run, as the waiting lists
    // are emptied only here on the delegate's queue.
    delegate->getWorkingQueue().async([self = shared_from_this()] {
        QStringList paths;
        QList<BundleIdItemPtr> items;
        {
            std::lock_guard guard(self->m_waitingLock);
            paths.swap(self->m_arrFoundAppsPaths);
            items.swap(self->m_arrFoundBundleIdItems);
        }
        const auto receiver = self->m_pDelegate.lock();
        if (!receiver) {
            self->status(QStringLiteral("End search apps... Delegate is nil..."));
            return;
        }
        // The flush ignores the batch interval, and either list may be empty. The end is announced
        // last, after both lists are delivered.
        receiver->onFoundAppsPaths(paths);
        receiver->onFoundBundleIdItems(items);
        self->status(QStringLiteral("End search apps..."));
        receiver->onAppsSearchComplete();
    });
}

} // namespace purgo
