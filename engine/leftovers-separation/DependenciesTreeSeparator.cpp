/*
 * Drives one separation: files the applications and identifiers a search reports in a tree of
 * domains, looks for their dependencies and hands the results to a delegate. A run starts either
 * with an application search, whose reports come back as callbacks, or with paths chosen by the
 * user, which are registered directly; both end in findAllDependenciesAndAddItToDelegate. A
 * separator by domain and one by name are told of new tree nodes and application names. Other
 * threads can read the results only between the end of one run and the start of the next, which
 * m_usableLock and _isCanBeUsed enforce.
 */
#include "engine/leftovers-separation/DependenciesTreeSeparator.h"

#include "engine/apps/AppSecurityInfoManager.h"
#include "engine/apps/AppsSearcherBase.h"
#include "engine/apps/SteamManager.h"
#include "engine/kb/domains/BundleFilePathPrefixTree.h"
#include "engine/kb/domains/DomainIdentifier.h"
#include "engine/kb/domains/SkipListManager.h"
#include "engine/leftovers-engine/AppsGroupInfo.h"
#include "engine/leftovers-engine/BundleGroupTree.h"
#include "engine/leftovers-engine/BundleTreeNode.h"
#include "engine/leftovers-engine/NameSeparators.h"
#include "engine/leftovers-engine/SubdomainsSearcher.h"
#include "engine/files/ChangedBundleIds.h"
#include "engine/files/FileItem.h"
#include "engine/files/FileItemData.h"
#include "engine/files/PathsGenerator.h"
#include "engine/files/SharedSkipList.h"
#include "engine/files/internal/ParallelTasks.h"
#include "engine/leftovers-separation/DepSource.h"
#include "platform/SystemRoot.h"
#include "engine/status-history/AppReport.h"
#include "foundation/preferences/ApplicationSettings.h"
#include "foundation/utilities/ApplicationDirectoryUtils.h"
#include "foundation/utilities/StringExtensions.h"

#include <algorithm>
#include <vector>

namespace purgo {

namespace {
/// The process-wide engine and the services new shared engines are made with.
struct SharedEngine
{
    // Guards the fields below. It is not recursive and is left free while an engine is being made,
    // since that runs knowledge base and service code which could come back here.
    std::mutex lock;
    std::shared_ptr<DependenciesTreeSeparator> engine;
    // Kept as they were given: the defaults are filled into each engine's own copy. That is why
    // hasSharedServices can tell whether a callback was set.
    DependenciesTreeSeparatorServices services;
    /// Set while no engine existed: the listener the first one made gets.
    std::optional<std::weak_ptr<ScanningDirectoryNameListener>> listener;
};

SharedEngine &sharedEngine()
{
    // Made on first use, which the language guards against several threads, so it does not depend
    // on the order in which other static objects are set up.
    static SharedEngine shared;
    return shared;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Services

DependenciesTreeSeparatorServices DependenciesTreeSeparatorServices::withDefaults() const
{
    // Works on a copy and fills just the gaps, so a caller can replace a single service and keep
    // the defaults for the rest.
    DependenciesTreeSeparatorServices s = *this;
    if (!s.knowledgeBase)
        s.knowledgeBase = KnowledgeBase::sharedInstance();
    if (!s.subdomains)
        s.subdomains = SubdomainsSearcher::shared();
    if (!s.enumerateSteamIds) {
        s.enumerateSteamIds = [](const std::function<void(const QString &, const QSet<QString> &)> &visitor) {
            SteamManager::shared()->enumerateIds(visitor);
        };
    }
    if (!s.loadArchitectures)
        s.loadArchitectures = [](const QStringList &paths) { Is32bitOnlyExecutableArchitectureCollector::shared()->loadFor(paths); };
    if (!s.updateStatus)
        s.updateStatus = [](const QString &status) { AppReport::shared()->updateStatus(status); };
    if (!s.findSafariExtensionsForAppPath)
        s.findSafariExtensionsForAppPath = [](const QString &) {};
    if (!s.buildSkipTree)
        s.buildSkipTree = [] { return SkipListManager::shared()->buildSkipTree(); };
    if (!s.onSkippedWithPath)
        s.onSkippedWithPath = [](const QString &path) { SharedSkipList::shared().onSkippedWithPath(path); };
    if (!s.changedBundleIds)
        s.changedBundleIds = [] { return ChangedBundleIds::shared().arrayChangedBundleIds(); };
    if (s.homeDirectory.isEmpty())
        s.homeDirectory = PathsGenerator::GetInstance().getHomeDirectory();
    // A list given by the caller replaces this one as a whole; the two are not merged.
    if (s.ownBundleIdentifiers.isEmpty()) {
        const QString main = PathsGenerator::mainAppBundleIdentifier();
        s.ownBundleIdentifiers = {main, main + QStringLiteral("-UIHelper"), main + QStringLiteral("-Monitor"),
                                  QStringLiteral("com.quillory.PGUpdaterHelper")};
    }
    if (!s.startAppsSearch) {
        // The search's found applications go to the nested-application index, and its status
        // lines to the same history as the engine's.
        AppsSearcherServices searchServices;
        // Captures the index chosen above, so this block has to stay below the defaults for
        // subdomains and updateStatus. Otherwise it would capture a null index or an empty
        // callback.
        searchServices.registerWithApps = [subdomains = s.subdomains](const QStringList &paths) { subdomains->registerWithApps(paths); };
        searchServices.updateStatus = s.updateStatus;
        // The searcher is returned so that the engine can hold on to it until the search reports
        // its end.
        s.startAppsSearch = [searchServices](const std::weak_ptr<AppsSearcherDelegate> &delegate) {
            auto searcher = AppsSearcherBase::make(searchServices);
            searcher->findAppsWithDelegate(delegate);
            return searcher;
        };
    }
    // A negative limit, say -1, becomes 0 and is not passed on to the wait for the main queue.
    if (s.resultsWaitMs < 0)
        s.resultsWaitMs = 0;
    return s;
}

// ---------------------------------------------------------------------------------------------
// Creation and the shared instance

DependenciesTreeSeparator::DependenciesTreeSeparator(Private, Services services)
    : m_services(services.withDefaults())
{
    // The holder must not contain null: isSkipDomainIdentifier uses what it loads without a test,
    // even before changeSkipUniqueIdentifiers was called.
    m_skipUniqueIdentifiers.store(std::make_shared<const QSet<QString>>());
}

DependenciesTreeSeparator::~DependenciesTreeSeparator() = default;

// Builds the engine in steps because the root node needs a shared pointer to it, which does not
// exist yet inside the constructor. The order counts: the tree first, then the knowledge base,
// then the two separators, which take the root and the knowledge base's name separators.
std::shared_ptr<DependenciesTreeSeparator> DependenciesTreeSeparator::make(Services services)
{
    auto engine = std::make_shared<DependenciesTreeSeparator>(Private(), std::move(services));
    engine->m_rootTreeElement = RootTreeNode::make(engine, engine->m_services.treeRules);
    engine->m_services.knowledgeBase->prepareForUse();
    engine->m_pSeparatorByDomain = std::make_unique<SeparatorByDomain>(engine->m_rootTreeElement);
    engine->m_pSeparatorByName = std::make_unique<SeparatorByName>(engine->m_rootTreeElement,
                                                                   engine->m_services.knowledgeBase->separators());
    engine->m_pSeparatorByName->doInitContent();
    // The engine owns the separator and the separator owns this callback, so a shared pointer
    // captured here would form a cycle and the engine would never be freed.
    engine->m_pSeparatorByName->onEditionOnlyMatch = [weak = std::weak_ptr<DependenciesTreeSeparator>(engine)](
                                                         const DepFileItemPtr &item, const std::vector<BundleTreeNodePtr> &editions) {
        if (const auto self = weak.lock())
            self->m_editionOnlyMatches.emplace_back(item, editions);
    };
    // The root's two sub-roots reached the listener before the separators existed.
    for (const BundleTreeNodePtr &subRoot : engine->m_rootTreeElement->getSubTrees())
        engine->onAddedSubBundleTree(subRoot);
    return engine;
}

// Returns the shared engine, making it on first use. Two threads may both find none and each make
// one; the first to store its engine wins, and the other's is dropped when the stored one is
// returned.
std::shared_ptr<DependenciesTreeSeparator> DependenciesTreeSeparator::GetInstance()
{
    SharedEngine &shared = sharedEngine();
    {
        const std::lock_guard lock(shared.lock);
        if (shared.engine)
            return shared.engine;
    }
    Services services;
    {
        const std::lock_guard lock(shared.lock);
        services = shared.services;
    }
    auto created = make(services);
    const std::lock_guard lock(shared.lock);
    if (!shared.engine) {
        // Taking the listener out hands it over once. From then on a new listener goes straight to
        // the engine.
        if (shared.listener)
            created->setScanningDirectoryNameListener(*std::exchange(shared.listener, std::nullopt));
        shared.engine = created;
    }
    return shared.engine;
}

std::shared_ptr<DependenciesTreeSeparator> DependenciesTreeSeparator::currentInstance()
{
    SharedEngine &shared = sharedEngine();
    const std::lock_guard lock(shared.lock);
    return shared.engine;
}

// Replaces the shared engine with a fresh one that takes over the scanning listener. The former
// engine lives on for as long as somebody still holds it; its applications and selected paths are
// not carried over.
std::shared_ptr<DependenciesTreeSeparator> DependenciesTreeSeparator::RecreateInstance()
{
    SharedEngine &shared = sharedEngine();
    Services services;
    std::shared_ptr<DependenciesTreeSeparator> old;
    {
        const std::lock_guard lock(shared.lock);
        services = shared.services;
        old = shared.engine;
    }
    auto created = make(services);
    const std::lock_guard lock(shared.lock);
    // A listener set on the engine while this one was made is the newer one.
    if (shared.engine)
        old = shared.engine;
    if (old)
        created->setScanningDirectoryNameListener(old->m_scanningDirectoryNameListener);
    else if (shared.listener)
        created->setScanningDirectoryNameListener(*shared.listener);
    shared.listener.reset();
    shared.engine = created;
    return created;
}

// Can be called before an engine exists: the listener then waits in the shared state for the first
// one made.
void DependenciesTreeSeparator::setSharedScanningDirectoryNameListener(const std::weak_ptr<ScanningDirectoryNameListener> &listener)
{
    SharedEngine &shared = sharedEngine();
    const std::lock_guard lock(shared.lock);
    if (shared.engine)
        shared.engine->setScanningDirectoryNameListener(listener);
    else
        shared.listener = listener;
}

// Reaches engines made from now on. One that exists keeps the copy it was made with until
// RecreateInstance replaces it.
void DependenciesTreeSeparator::setSharedServices(Services services)
{
    SharedEngine &shared = sharedEngine();
    const std::lock_guard lock(shared.lock);
    shared.services = std::move(services);
}

bool DependenciesTreeSeparator::hasSharedServices()
{
    SharedEngine &shared = sharedEngine();
    const std::lock_guard lock(shared.lock);
    // One callback stands for the whole set: services stored without it count as not set.
    return bool(shared.services.findSafariExtensionsForAppPath);
}

DependenciesTreeSeparator::Services DependenciesTreeSeparator::sharedServices()
{
    SharedEngine &shared = sharedEngine();
    const std::lock_guard lock(shared.lock);
    return shared.services;
}

// Also accepts null, after which GetInstance makes a new engine. A listener still waiting is
// dropped, not given to the engine passed in.
void DependenciesTreeSeparator::setShared(std::shared_ptr<DependenciesTreeSeparator> engine)
{
    SharedEngine &shared = sharedEngine();
    const std::lock_guard lock(shared.lock);
    shared.engine = std::move(engine);
    shared.listener.reset();
}

// ---------------------------------------------------------------------------------------------
// Set-up

void DependenciesTreeSeparator::setWorkingQueue(const platform::DispatchQueue &queue) { m_pWorkQueue = queue; }

// The queue is made when first asked for and then kept, so later calls get the same one unless
// setWorkingQueue puts another in its place.
platform::DispatchQueue DependenciesTreeSeparator::getWorkingQueue()
{
    if (!m_pWorkQueue)
        m_pWorkQueue = platform::SerialQueue(QStringLiteral("com.quillory.dependenciestreeseparator"));
    return *m_pWorkQueue;
}

void DependenciesTreeSeparator::prepareForScan()
{
    // Built before the lock is taken, so that readers of the groups wait for no more than the
    // swap.
    auto tree = std::make_shared<BundleGroupTree>(BundleGroupTree::domainGroupsOf(m_services.knowledgeBase), nullptr);
    const std::lock_guard lock(m_groupsLock);
    m_bundleGroupTree = std::move(tree);
}

std::shared_ptr<BundleGroupTree> DependenciesTreeSeparator::bundleGroupTree() const
{
    const std::lock_guard lock(m_groupsLock);
    return m_bundleGroupTree;
}

std::vector<std::shared_ptr<AppsGroupInfo>> DependenciesTreeSeparator::createdGroups() const
{
    const std::lock_guard lock(m_groupsLock);
    return m_createdGroups;
}

void DependenciesTreeSeparator::changeSkipUniqueIdentifiers(const QStringList &skipUniqueIdentifiers)
{
    // The tree and the set are each replaced whole, so a thread testing a path or identifier sees
    // the former or the new one, never one half filled.
    m_skipTree.store(m_services.buildSkipTree());
    m_skipUniqueIdentifiers.store(std::make_shared<const QSet<QString>>(skipUniqueIdentifiers.cbegin(), skipUniqueIdentifiers.cend()));
}

void DependenciesTreeSeparator::setScanningDirectoryNameListener(const std::weak_ptr<ScanningDirectoryNameListener> &listener)
{
    const std::lock_guard lock(m_groupsLock);
    m_scanningDirectoryNameListener = listener;
}

std::shared_ptr<ScanningDirectoryNameListener> DependenciesTreeSeparator::scanningDirectoryNameListener() const
{
    const std::lock_guard lock(m_groupsLock);
    // The shared pointer returned keeps the listener alive during the caller's use of it, after
    // the lock has been given up.
    return m_scanningDirectoryNameListener.lock();
}

void DependenciesTreeSeparator::status(const QString &text) const { m_services.updateStatus(text); }

// Clears what an earlier run left behind and closes the results to other threads. The closing
// comes first, so that nobody reads while the rest changes.
void DependenciesTreeSeparator::beginRun()
{
    markAsCannotBeUsed();
    {
        // An application's names may have been read again since (a renamed bundle): the installed
        // names are gathered afresh for this run.
        const std::lock_guard lock(m_installedNamesMadeLock);
        m_installedNamesMade.reset();
    }
    // Folders read ahead for an earlier run that never used them are read again when asked.
    dropFolderEntriesAhead();
    // Walks an earlier run started and never took saw the folders as they were then.
    m_rulesStartedAhead = false;
    m_services.knowledgeBase->dropDependenciesAhead();
}

// Starts the rules' walks at most once a run. The search may report applications in several
// batches, and each report calls this; beginRun clears the flag for the next run.
void DependenciesTreeSeparator::startRulesAhead()
{
    if (std::exchange(m_rulesStartedAhead, true))
        return;
    m_services.knowledgeBase->findDependenciesAhead();
}

void DependenciesTreeSeparator::markAsCannotBeUsed()
{
    // Taken exclusively, so this waits for readers still inside readSeparationState. After it
    // returns, no reader holds pointers into lists the run is about to change.
    const std::unique_lock lock(m_usableLock);
    _isCanBeUsed = false;
}

// ---------------------------------------------------------------------------------------------
// The two runs

void DependenciesTreeSeparator::tryToFindDependenciesUsingDelegate(const std::shared_ptr<DependenciesTreeSeparatorDelegate> &delegate)
{
    beginRun();
    // Set before the search starts, because a found application is recorded only while a delegate
    // is there to be told of it.
    m_pDelegate = delegate;
    m_nestedBundles.clear();
    m_identifiersWithoutTopDomain.clear();
    status(QStringLiteral("Start search apps..."));
    // The search gets a weak pointer and does not keep the engine alive. This call only starts the
    // run: the found items arrive through the onFound methods, and onAppsSearchComplete carries
    // on.
    m_pAppsSearcher = m_services.startAppsSearch(weak_from_this());
}

// Separates again with added applications and without a new application search. The tree is
// emptied, then the new paths, the earlier selected ones and lastly the applications known before
// are registered. The whole dependency search follows inside this call.
void DependenciesTreeSeparator::addUserSelectedApps(const QStringList &paths,
                                                    const std::shared_ptr<DependenciesTreeSeparatorDelegate> &usingDelegate)
{
    beginRun();
    startRulesAhead();
    m_pDelegate = usingDelegate;
    status(QStringLiteral("Processing old apps..."));

    // Children before their node, so that every item leaves the tree.
    std::function<void(const BundleTreeNodePtr &)> clear = [&clear](const BundleTreeNodePtr &node) {
        for (const BundleTreeNodePtr &child : node->getSubTrees())
            clear(child);
        node->prepareForReseparate();
    };
    clear(m_rootTreeElement);

    // Moved out before registering, because each application found writes itself back into
    // m_arrAllAddedApps. A loop over the member itself would run over a map that changes under it.
    const QMap<QString, SeparatedBundleItemPtr> oldAllAdded = std::exchange(m_arrAllAddedApps, {});
    m_nestedBundles.clear();
    QSet<QString> oldUserSelected;
    {
        const std::lock_guard lock(m_selectedLock);
        oldUserSelected = std::exchange(m_arrUserSelectedApps, {});
        m_arrNewUserSelectedApps.clear();
    }

    status(QStringLiteral("Adding new apps..."));
    for (const QString &path : paths) {
        {
            // Recorded before the path is registered, since visibility is decided during
            // registration and a selected path is shown even outside the usual folders. The inner
            // block frees the lock first: isUserSelectedPath takes the same one, and holding it
            // across addBundleWithPath would deadlock.
            const std::lock_guard lock(m_selectedLock);
            m_arrNewUserSelectedApps.insert(path);
            m_arrUserSelectedApps.insert(path);
        }
        addBundleWithPath(path);
    }
    // Earlier selections stay selected but do not count as new; isNewUserSelectedPath answers for
    // the paths of this call.
    for (const QString &path : std::as_const(oldUserSelected)) {
        {
            const std::lock_guard lock(m_selectedLock);
            m_arrUserSelectedApps.insert(path);
        }
        addBundleWithPath(path);
    }
    // A path registered in one of the loops above comes round again here. The map is keyed by
    // path, so it keeps the item registered last.
    for (auto it = oldAllAdded.cbegin(); it != oldAllAdded.cend(); ++it)
        addBundleWithPath(it.key());

    findAllDependenciesAndAddItToDelegate();
}

// Forgets the selection and nothing more: the application stays where it is in the tree, and the
// change shows when visibility is next decided.
void DependenciesTreeSeparator::dropUserSelectedApp(const QString &path)
{
    const std::lock_guard lock(m_selectedLock);
    m_arrUserSelectedApps.remove(path);
}

bool DependenciesTreeSeparator::isUserSelectedPath(const std::optional<QString> &path) const
{
    if (!path)
        return false;
    const std::lock_guard lock(m_selectedLock);
    return m_arrUserSelectedApps.contains(*path);
}

bool DependenciesTreeSeparator::isNewUserSelectedPath(const std::optional<QString> &path) const
{
    if (!path)
        return false;
    const std::lock_guard lock(m_selectedLock);
    return m_arrNewUserSelectedApps.contains(*path);
}

// ---------------------------------------------------------------------------------------------
// Reading from other threads

BundleTreeNodePtr DependenciesTreeSeparator::getTreeForDomainIdentifier(const DomainIdentifierPtr &identifier) const
{
    const std::shared_lock lock(m_usableLock);
    if (!_isCanBeUsed)
        return nullptr;
    // Asks without creating, so a reader on another thread cannot add a node to the tree.
    return BundleTreeNode::GetTreeWithDomainIdentifier(identifier, m_rootTreeElement, false);
}

std::vector<SeparatedBundleItemPtr> DependenciesTreeSeparator::allSeparatedBundles() const
{
    const std::shared_lock lock(m_usableLock);
    if (!_isCanBeUsed)
        return {};
    // Copies the pointers, so the list stays valid for the caller when a later run empties the
    // map.
    return {m_arrAllAddedApps.cbegin(), m_arrAllAddedApps.cend()};
}

// Gives the reader a view of the finished separation and returns false, without calling it, when
// there is none. The state holds pointers to the engine's own lists, which are good only during
// the call. The reader must not start a run: that asks for the lock exclusively while this thread
// still shares it, and would wait for itself.
bool DependenciesTreeSeparator::readSeparationState(const std::function<void(const SeparationState &)> &reader) const
{
    if (!reader)
        return false;
    const std::shared_lock lock(m_usableLock);
    if (!_isCanBeUsed)
        return false;
    SeparationState state;
    state.rootTree = m_rootTreeElement;
    state.skipTree = m_skipTree.load();
    const auto skipped = m_skipUniqueIdentifiers.load();
    state.skipUniqueIdentifiers = QStringList(skipped->cbegin(), skipped->cend());
    state.createdGroups = createdGroups();
    state.systemItems = &m_arrSystemItems;
    state.partlyNotProcessedItems = &m_arrPartlyNotProcessedItems;
    state.fullyNotProcessedItems = &m_arrFullyNotProcessedItems;
    state.savedFileItems = &m_arrSavedFileItems;
    {
        const std::lock_guard aliasesLock(m_aliasesLock);
        // Copied rather than pointed to, since addAliasPath may extend this list under its own
        // lock without regard to m_usableLock.
        state.aliases = m_brokenAliasesPathes;
    }
    reader(state);
    return true;
}

// ---------------------------------------------------------------------------------------------
// The tree, skipping and aliases

BundleTreeNodePtr DependenciesTreeSeparator::getTreeWithDomainIdentifier(const DomainIdentifierPtr &identifier, bool createIfNotExist)
{
    return BundleTreeNode::GetTreeWithDomainIdentifier(identifier, m_rootTreeElement, createIfNotExist);
}

std::shared_ptr<KnowledgeBaseDomainNode> DependenciesTreeSeparator::createDomainWithIdentifier(const DomainIdentifierPtr &identifier)
{
    return getTreeWithDomainIdentifier(identifier, true);
}

bool DependenciesTreeSeparator::isSkipPath(const QString &path) const
{
    // The local pointer keeps the tree alive even if changeSkipUniqueIdentifiers swaps in another
    // one meanwhile.
    const std::shared_ptr<UserBundleFilePathPrefixTree> tree = m_skipTree.load();
    // The plain tree's test: the user tree's own would report every asked path as skipped.
    if (!tree || !tree->BundleFilePathPrefixTree::hasTerminatorPrefixForPath(path))
        return false;
    // Reported for paths really skipped, so asking about other paths leaves no trace.
    m_services.onSkippedWithPath(path);
    return true;
}

bool DependenciesTreeSeparator::isSkipDomainIdentifier(const DomainIdentifierPtr &identifier) const
{
    // No identifier means skip. The test is for null: an empty string that is not null goes on to
    // the lookup in the set.
    if (!identifier || identifier->uniqueIdentifier().isNull())
        return true;
    return m_skipUniqueIdentifiers.load()->contains(identifier->uniqueIdentifier());
}

// Returns false for an empty path alone; a pair already listed also gives true, without a second
// entry. The same path with another type is an entry of its own.
bool DependenciesTreeSeparator::addAliasPath(const QString &path, int type)
{
    if (path.isEmpty())
        return false;
    const std::pair<QString, std::int32_t> entry(path, std::int32_t(type));
    const std::lock_guard lock(m_aliasesLock);
    if (std::find(m_brokenAliasesPathes.cbegin(), m_brokenAliasesPathes.cend(), entry) == m_brokenAliasesPathes.cend())
        m_brokenAliasesPathes.push_back(entry);
    return true;
}

// Calls the block on a copy with the lock free, so it may call addAliasPath itself. Aliases added
// that way are not visited in this pass.
void DependenciesTreeSeparator::enumerateAliasesWithBlock(const AliasBlock &block) const
{
    if (!block)
        return;
    std::vector<std::pair<QString, std::int32_t>> copy;
    {
        const std::lock_guard lock(m_aliasesLock);
        copy = m_brokenAliasesPathes;
    }
    for (const auto &[path, type] : copy)
        block(path, type);
}

void DependenciesTreeSeparator::prepareForStartFindAllDependenciesFiles()
{
    m_pSeparatorByDomain->prepareForStartFindAllDependenciesFiles();
    m_pSeparatorByName->prepareForStartFindAllDependenciesFiles();
}

// ---------------------------------------------------------------------------------------------
// The application search's reports

void DependenciesTreeSeparator::onFoundAppsPaths(const QStringList &paths)
{
    m_services.loadArchitectures(paths);
    // The first applications found: the walk of the whole tree has ended. The rules' walks are
    // queued after the executables' reads, which the applications list waits for sooner.
    startRulesAhead();
    // Reading a bundle (its Info.plist, under the scan's watchdog) takes most of the time and
    // needs nothing of the engine: the bundles are read side by side, and registered one by one
    // in the order given as soon as each is read, while later ones are still being read. A few
    // registrations a task: one each would cost more in handing over than in reading.
    std::vector<PreparedBundle> order = registrationsFor(paths);
    // Placing each bundle asks whether system applications are shown: the defaults are read once.
    const UserDefaultsSettings::UnsafeUninstallModeHeld mode;
    // The first function runs on several threads and writes just its own element, which is why
    // prepareBundle is const. The second changes the tree and the maps and so must run one at a
    // time, in the order of the list.
    internal::ParallelTasks::forEachIndexInOrder(
        order.size(), 8, [this, &order](std::size_t i) { prepareBundle(order[i]); },
        [this, &order](std::size_t i) {
            addPreparedBundle(order[i]);
            // Lets go of the item and domain as soon as they are placed, instead of holding them
            // until the last bundle is done.
            order[i] = PreparedBundle{};
        });
}

void DependenciesTreeSeparator::onFoundBundleIdItems(const QList<BundleIdItemPtr> &items)
{
    for (const BundleIdItemPtr &item : items)
        onFoundBundleIdItem(item);
}

void DependenciesTreeSeparator::onFoundBundleIdItem(const BundleIdItemPtr &item)
{
    if (!item || item->str.isNull())
        return;
    // An identifier that begins with a vendor's name rather than a top domain
    // ("jetbrains.webstorm.0a1b2c3d") is decided once every identifier is in: the vendor it
    // names may come later.
    const qsizetype dot = item->str.indexOf(QLatin1Char('.'));
    // An identifier like "com.acme.tool" passes at once. One without a dot gives -1 and one that
    // starts with a dot gives 0, and both go straight on as well, since they have no first part to
    // judge.
    if (dot > 0 && !SeparatorByDomain::isTopDomain(item->str.left(dot).toLower())) {
        m_identifiersWithoutTopDomain.push_back(item);
        return;
    }
    addFoundBundleIdItem(item);
}

void DependenciesTreeSeparator::addIdentifiersWithoutTopDomain()
{
    // Emptied by the exchange, so a later run does not take these up again. Sorting makes the tree
    // independent of the order in which the search happened to find them.
    std::vector<BundleIdItemPtr> items = std::exchange(m_identifiersWithoutTopDomain, {});
    std::sort(items.begin(), items.end(), [](const BundleIdItemPtr &a, const BundleIdItemPtr &b) { return a->str < b->str; });
    for (const BundleIdItemPtr &item : items) {
        // An empty answer means no known vendor fits, and the identifier is then filed as it
        // stands. The strong reference is carried over to the completed one.
        const QString qualified = m_pSeparatorByDomain->withVendorsTopDomain(item->str);
        addFoundBundleIdItem(qualified.isEmpty() ? item : std::make_shared<const BundleIdItem>(qualified, item->strongAppReference));
    }
}

void DependenciesTreeSeparator::addFoundBundleIdItem(const BundleIdItemPtr &item)
{
    const QString &identifier = item->str;
    const BundleTreeNodePtr found = m_pSeparatorByDomain->findTreeNodeUsingPartDomainSearchForItemWithName(identifier);
    // A node whose name lies further inside the identifier (a prefix such as a team identifier
    // in front of a known domain) already stands for it.
    const bool insideAfterStart = found && !found->getFullName().isEmpty()
                                  && identifier.indexOf(found->getFullName(), 1, Qt::CaseInsensitive) > 0;
    // The search for the name starts at character 1, so a match at the very beginning does not
    // count. With a node "com.acme.tool", "ABCDE12345.com.acme.tool" matches at 11 and gets no
    // node of its own. With a node "com.acme", "com.acme.tool" has no match after its start, and
    // its node is made.
    if (!insideAfterStart)
        (void)createDomainNodeWithIdentifier(DomainBundleIdentifier::make(identifier));
    if (item->strongAppReference) {
        if (const BundleTreeNodePtr node = getTreeWithDomainIdentifier(DomainBundleIdentifier::make(identifier), false))
            node->markAsTreeWithStrongAppReference();
    }
}

void DependenciesTreeSeparator::onStartScanningPath(const QString &path)
{
    if (const auto listener = scanningDirectoryNameListener())
        listener->onScanningDirectoryChangedWithDirectoryName(path);
}

void DependenciesTreeSeparator::onAppsSearchComplete()
{
    // The search has made its last report and its searcher can go. The remaining steps run on the
    // thread that called.
    m_pAppsSearcher.reset();
    findAllDependenciesAndAddItToDelegate();
}

// ---------------------------------------------------------------------------------------------
// Registering applications

void DependenciesTreeSeparator::addBundleWithPath(const QString &path)
{
    if (path.isEmpty())
        return;
    // Enclosing bundles are registered before what they contain: for
    // "/Applications/A.app/Contents/B.app" first A.app, then B.app. The recursion ends at a path
    // with no bundle around it.
    if (const std::optional<QString> parent = StringParentFolder::parentBundlePath(path))
        addBundleWithPath(*parent);
    // A path met again (an enclosing bundle of several) gets a new item, as it always did.
    const BundleDepFileItemPtr bundle = makeBundleItem(path);
    if (bundle && (bundle->isInOtherApp() || BundleDepFileItem::isPathInFramework(path)))
        m_nestedBundles.push_back(bundle);
    if (bundle)
        (void)addDepItem(bundle);
}

// The second half of addBundleWithPath for a bundle read ahead. It does not climb to the enclosing
// bundles, because registrationsFor has already put them in the list before it. Paths for which no
// item could be made are passed over here.
void DependenciesTreeSeparator::addPreparedBundle(const PreparedBundle &prepared)
{
    const BundleDepFileItemPtr &bundle = prepared.item;
    if (!bundle)
        return;
    if (bundle->isInOtherApp() || BundleDepFileItem::isPathInFramework(prepared.path))
        m_nestedBundles.push_back(bundle);
    // The domain read ahead is the one placing the item would read from the same Info.plist.
    (void)addDepItem(bundle, DepFileItemPtr(), false, prepared.domain);
}

namespace {

/// The system's own applications folders: the rule base's skip list holds "/System", but with
/// "Display System Applications" on, the applications there are listed (and may be removed).
bool isInSystemApplicationsFolder(const QString &path)
{
    const QString logical = platform::SystemRoot::toLogical(path);
    // The closing slash matters: "/System/Applications/Mail.app" matches, while the folder itself
    // or a neighbour such as "/System/ApplicationsOld" does not.
    for (const char *folder : {"/System/Applications/", "/System/Cryptexes/App/System/Applications/",
                               "/System/Volumes/Preboot/Cryptexes/App/System/Applications/"}) {
        if (logical.startsWith(QLatin1String(folder)))
            return true;
    }
    return false;
}

bool displaysSystemApplications()
{
    const auto &rules = BundleTreeRules::standard();
    // Missing rules, or rules without the callback, count as not displayed.
    return rules && rules->displaysSystemApplications && rules->displaysSystemApplications();
}

} // namespace

BundleDepFileItemPtr DependenciesTreeSeparator::makeBundleItem(const QString &path) const
{
    const std::int32_t group = BundleDepFileItem::GroupTypeByFileName(path);
    // Judged by the file name, before an item is made for the path, so a path that names no known
    // kind of bundle costs little.
    if (group == BundleGroupType::None)
        return nullptr;
    const auto skipList = m_services.knowledgeBase->systemSkipList();
    // Both conditions are needed to pass no skip list below. A bundle elsewhere, or a system one
    // while they are not displayed, is still held against the list.
    const bool listedSystemApplication = isInSystemApplicationsFolder(path) && displaysSystemApplications();
    const FileItemPtr fileItem = FileItem::createTreeForPath(path, 0, listedSystemApplication ? nullptr : skipList.get());
    if (!fileItem)
        return nullptr;
    return BundleDepFileItem::CreateFromFileItem(fileItem, group);
}

std::vector<DependenciesTreeSeparator::PreparedBundle> DependenciesTreeSeparator::registrationsFor(const QStringList &paths)
{
    // The registrations in addBundleWithPath's order: the enclosing bundles outermost first,
    // then the path; a bundle enclosing several paths is registered again for each.
    std::vector<PreparedBundle> order;
    order.reserve(std::size_t(paths.size()));
    QHash<QString, QStringList> chains; // a path's enclosing bundles, outermost first, and itself
    for (const QString &path : paths) {
        if (path.isEmpty())
            continue;
        // The chain of enclosing bundles is worked out once for each distinct path, so a path
        // given twice climbs once but is still listed twice.
        auto chain = chains.constFind(path);
        if (chain == chains.constEnd()) {
            QStringList made;
            for (std::optional<QString> at = path; at && !at->isEmpty(); at = StringParentFolder::parentBundlePath(*at))
                made.prepend(*at);
            chain = chains.insert(path, made);
        }
        // For X.app and Y.app, both inside Suite.app, the list becomes Suite, X, Suite, Y.
        for (const QString &at : *chain)
            order.push_back(PreparedBundle{at, nullptr, nullptr});
    }
    return order;
}

// Does the slow reading for one bundle and may run beside others: it changes nothing but the
// registration passed in. The item stays null for a path that is not a bundle, and the domain
// stays null for one inside a framework.
void DependenciesTreeSeparator::prepareBundle(PreparedBundle &registration) const
{
    registration.item = makeBundleItem(registration.path);
    // Placing it first asks whether the bundle is there; the applications list then shows its
    // dates: both are read here, beside the other bundles' readings.
    if (registration.item) {
        registration.item->readExistenceAhead();
        if (const FileItemPtr &file = registration.item->getFileItem()) {
            const FileItemDataPtr data = file->getData();
            (void)data->getCreationDate();
            (void)data->lastModificationDate();
        }
    }
    // Placing a bundle reads the domain of its Info.plist; a framework's is never placed.
    if (registration.item && !BundleDepFileItem::isPathInFramework(registration.item->getPath()))
        registration.domain = DomainIdentifierBuilder::shared()->findIdentifierForBundleAt(registration.item->getPath());
}

// Follows the placing of a bundle in a node: the application is recorded and reported, then its
// names are tied to that node so that files can be matched by name.
void DependenciesTreeSeparator::onAddedBundleDepItem(const BundleDepFileItemPtr &item, const BundleTreeNodePtr &tree)
{
    if (!item)
        return;
    processAppInfo(item, tree);
    // Every name the bundle goes by names it: its executable's, its file's and the one its
    // Info.plist gives ("Code" of "Visual Studio Code.app" whose executable is "Electron").
    QStringList names{item->getBinaryName(), item->getDisplayName(), item->getBundleNameFromBundle().value_or(QString())};
    // A null string equals an empty one in Qt, so this takes out both kinds. An empty name must
    // not be registered, and equal names are registered once: executable, file and bundle name all
    // "Tool" give a single relation.
    names.removeAll(QString());
    names.removeDuplicates();
    for (const QString &name : std::as_const(names))
        m_pSeparatorByName->registerRelationBetweenBundleTree(tree, name);
}

void DependenciesTreeSeparator::onAddedSubBundleTree(const BundleTreeNodePtr &node)
{
    // The root announces its sub-roots while it is made, before the separators exist.
    if (!m_pSeparatorByDomain || !m_pSeparatorByName)
        return;
    // Both separators learn of each node added after they exist. For the sub-roots made earlier,
    // make() repeats this call.
    m_pSeparatorByDomain->registedBundleNode(node);
    m_pSeparatorByName->registerRelationWithBundleTree(node);
}

// Records an application and tells the delegate of it. Once the delegate is gone nothing is
// recorded at all, neither in the groups nor among the added applications.
void DependenciesTreeSeparator::processAppInfo(const BundleDepFileItemPtr &item, const BundleTreeNodePtr &tree)
{
    const auto delegate = m_pDelegate.lock();
    if (!item || !tree || !delegate)
        return;
    const DomainIdentifierPtr domain = tree->buildDomainIdentifier();
    auto separated = std::make_shared<const SeparatedBundleItem>(item, domain);
    if (const auto groups = bundleGroupTree())
        groups->addItem(separated);
    // Keyed by path: a bundle registered again, such as one enclosing several others, replaces its
    // former entry.
    if (!item->getPath().isNull())
        m_arrAllAddedApps.insert(item->getPath(), separated);
    if (isCanShowSafariExtensionOfInfo(item))
        m_services.findSafariExtensionsForAppPath(item->getPath());
    // isCanShowAppWithInfo stands first because it may also set isInSkipList on the item. With the
    // two sides swapped, bundles in a system domain would miss that.
    const bool visible = isCanShowAppWithInfo(item) && !tree->isSystemBundleID();
    item->setIsVisibleByUser(visible);
    // Hidden applications are reported as well, with the flag telling the delegate so.
    delegate->foundAppInfo(item, domain, visible);
}

// Decides visibility by the first rule that applies. System items and those in the Trash stay
// hidden even if selected; a selected path is then shown whatever the skip list or its folder
// says. Other items must be off the skip list, in a folder meant for display, and not inside
// another application or a framework.
bool DependenciesTreeSeparator::isCanShowAppWithInfo(const BundleDepFileItemPtr &item) const
{
    if (!item || item->isSystem())
        return false;
    if (PathsGenerator::GetInstance().pathInTrash(item->getPath()))
        return false;
    if (isUserSelectedPath(item->getPath()))
        return true;
    if (isSkipPath(item->getPath())) {
        item->isInSkipList = true;
        return false;
    }
    // Written on both outcomes, so an item asked about again after the skip list changed does not
    // keep the earlier mark.
    item->isInSkipList = false;
    return item->isInAppropriateForDisplayPath() && !item->isInOtherApp() && !item->isInFramework();
}

// Looser than the test for showing an application: neither the skip list nor lying inside another
// application or a framework rules it out.
bool DependenciesTreeSeparator::isCanShowSafariExtensionOfInfo(const BundleDepFileItemPtr &item) const
{
    if (!item || item->isSystem())
        return false;
    if (PathsGenerator::GetInstance().pathInTrash(item->getPath()))
        return false;
    if (isUserSelectedPath(item->getPath()))
        return true;
    return item->isInAppropriateForDisplayPath();
}

// ---------------------------------------------------------------------------------------------
// The search steps

void DependenciesTreeSeparator::findAllDependenciesAndAddItToDelegate()
{
    if (const auto listener = scanningDirectoryNameListener())
        listener->onStartSearchingForDependencies();
    // Done now because the search has delivered its identifiers, and before nested and Steam
    // applications add nodes of their own.
    addIdentifiersWithoutTopDomain();

    status(QStringLiteral("Adding sub apps..."));
    m_services.subdomains->iterateAllSubdomains([this](const QString &, const QSet<QString> &nested) {
        for (const QString &identifier : nested) {
            // A node is created even if nothing was filed under the identifier yet, so that files
            // of a nested application have a place of their own until moveSubAppsDomains moves
            // them.
            const BundleTreeNodePtr node = createDomainNodeWithIdentifier(DomainBundleIdentifier::make(identifier));
            if (!node)
                continue;
            for (const QString &name : m_services.subdomains->namesFor(identifier))
                m_pSeparatorByName->registerRelationBetweenBundleTree(node, name);
        }
    });

    status(QStringLiteral("Adding steam apps..."));
    const auto skipList = m_services.knowledgeBase->systemSkipList();
    m_services.enumerateSteamIds([this, &skipList](const QString &identifier, const QSet<QString> &paths) {
        const BundleTreeNodePtr node = createDomainNodeWithIdentifier(DomainBundleIdentifier::make(identifier));
        if (!node)
            return;
        for (const QString &path : paths) {
            const FileItemPtr fileItem = FileItem::createTreeForPath(path, skipList.get());
            // An application known by its identifier may have no files left at a listed path; its
            // node has been made all the same.
            if (!fileItem || !fileItem->isExist())
                continue;
            DepFileItemPtr item;
            // An application becomes a bundle item. If that gives nothing, or the path is a plain
            // folder, the item is filed as application support instead.
            if (ApplicationDirectoryUtils::isApplicationAtPath(path))
                item = BundleDepFileItem::CreateFromFileItem(fileItem, kExecutablesGroup);
            if (!item)
                item = DepFileItem::make(fileItem, kApplicationSupportGroup);
            // Put straight on the node: the identifier came with the path, so neither separator
            // has to search for a domain.
            item->addToBundleTreeNode(node, SeparatorType::ExplicitDomain);
        }
    });

    status(QStringLiteral("Will start search dependencies..."));
    // The delegate applies the found applications on the main queue. Their dependency items
    // must exist before the groups collect their folders' files, or a suite's application
    // would be taken for a file of its folder: let the main queue catch up first (bounded).
    if (!platform::isMainThread()) {
        const platform::DispatchGroup applied;
        applied.enter();
        // Captured by value, so the closure can still leave the group when it runs after the wait
        // below has given up and this block has ended.
        platform::onMain([applied] { applied.leave(); });
        // Running out of time is noted in the status and the search goes on with what has been
        // applied so far.
        if (!applied.wait(m_services.resultsWaitMs))
            status(QStringLiteral("Found applications were not taken over within %1 ms").arg(m_services.resultsWaitMs));
    }
    // Held for the rest of the run, so both distributions work on the same groups even if
    // prepareForScan puts in new ones.
    const auto groups = bundleGroupTree();
    if (groups)
        groups->distributeApps();

    // The lists of the last run go before the rules fill them again. Readers cannot notice, since
    // beginRun has closed the results to them.
    m_arrFullyNotProcessedItems.clear();
    m_arrPartlyNotProcessedItems = {};
    m_arrSystemItems.clear();
    m_editionOnlyMatches.clear();
    m_receiptBills.clear();
    m_receiptInstalledBundles.reset();
    m_launchedPrograms.reset();
    m_launchJobPrograms.clear();

    status(QStringLiteral("Start search dependencies..."));
    registerNestedApplicationNames();
    // Needs the engine to be owned by a shared pointer, which make() ensures.
    DepSource::FindAllDependenciesForSeparator(shared_from_this());
    status(QStringLiteral("End search dependencies..."));
    readFolderEntriesAhead();
    // From here the placing steps run one after another, and each works on the tree as the one
    // before left it. Changing their order can change where an item ends up.
    attachNamedHelpers();
    placeMakersRecordsOfAProductOnItsNode();
    placeUnplacedByProductName();
    placeUnplacedByGluedName();
    placeUnplacedLaunchJobsOfGoneApplications();
    placeUnplacedTwoPartIdentifiers();
    placeUnplacedByDeletedProductName();
    placeUnplacedByInstalledNameWithMore();
    placeUnplacedByNameInSeveralPlaces();
    placeUnplacedRecordsOfOneWordIdentifiers();
    placeUnplacedCrashRecordsOfAPart();
    joinGluedIdentifiersToTheirProduct();
    placeMakersRecordsNamedByTheirProduct();
    placeUnplacedByNameOfFoundRemains();

    // The searcher handed over looks nodes up without creating them, and holds the engine weakly
    // in case the function outlives it.
    m_rootTreeElement->addDepFileItemsToMainBundleTreeWithSearcher(
        [weak = weak_from_this()](const DomainIdentifierPtr &identifier) -> BundleTreeNodePtr {
            const auto self = weak.lock();
            return self ? self->getTreeWithDomainIdentifier(identifier, false) : nullptr;
        },
        true);

    status(QStringLiteral("Start reseparateGroupItems..."));
    reseparateGroupItems();
    status(QStringLiteral("Start moveSubAppsDomains..."));
    // Has to come before the results are handed to the delegate just below, which would otherwise
    // get the items under the nested domains.
    moveSubAppsDomains();

    status(QStringLiteral("Start add dependencies..."));
    addAllDependendenciesUsingDelegate();
    status(QStringLiteral("End add dependencies..."));

    // A second pass, since items have moved between nodes after the first.
    if (groups)
        groups->distributeApps();
    if (const auto delegate = m_pDelegate.lock())
        delegate->onDependenciesTreeSeparatorComplete();
    // The results open to other threads as the very last step, after the delegate was told. Inside
    // that completion call the reading methods still return nothing.
    const std::unique_lock lock(m_usableLock);
    _isCanBeUsed = true;
}

// Moves the items of identifiers known to have changed into the deepest branch of the tree that
// fits their parts. Branches are looked for under com, net and org alone.
void DependenciesTreeSeparator::reseparateGroupItems()
{
    static const QSet<QString> topLevelNames{QStringLiteral("com"), QStringLiteral("net"), QStringLiteral("org")};
    const BundleTreeNodePtr subRoot = m_rootTreeElement->rootTreeWithBundleIdentifier();
    for (const QString &identifier : m_services.changedBundleIds()) {
        const QStringList components = identifier.split(QLatin1Char('.'), Qt::SkipEmptyParts);
        if (components.isEmpty() || !subRoot)
            continue;
        // Loops over a copy of the list, since moving items may change the tree beneath.
        for (const BundleTreeNodePtr &top : std::vector<BundleTreeNodePtr>(subRoot->getSubTrees())) {
            if (!top || !topLevelNames.contains(top->getLevelName().toLower()))
                continue;
            const BundleTreeNodePtr branch = top->getDeepestBranchWithComponents(components);
            if (!branch)
                continue;
            bool qualifies = false;
            branch->iterateNodesUpToRoot([&qualifies](const BundleTreeNodePtr &node) {
                // The branch needs a named level other than com, net or org. One ending in "acme"
                // below "com" qualifies; "com" by itself does not, or items would land on a node
                // shared by unrelated makers.
                if (!node->getLevelName().isEmpty() && !topLevelNames.contains(node->getLevelName()))
                    qualifies = true;
            });
            if (!qualifies)
                continue;
            const BundleTreeNodePtr own = getTreeWithDomainIdentifier(DomainBundleIdentifier::make(identifier), false);
            const DomainIdentifierPtr branchDomain = branch->buildDomainIdentifier();
            status(QStringLiteral("Move potential group %1 into %2")
                       .arg(identifier, branchDomain ? branchDomain->uniqueIdentifier() : QString()));
            // With no node of its own for the identifier nothing is moved, though the status line
            // above has been written.
            if (own)
                own->transferDepFilesToBundleTree(branch, true, true);
        }
    }
}

// Settles the nested applications once files are placed. Those with a single parent have their
// items moved to that application's node, and those listed for hiding are marked and left where
// they are.
void DependenciesTreeSeparator::moveSubAppsDomains()
{
    m_services.subdomains->iterateAllSubdomains(
        [this](const SubdomainsSearcher::Map &subdomains) {
            // The nested bundles' domains, the deepest first: a domain below another nested one
            // ("com.acme.browser.extension.beta", the Beta's, below "com.acme.browser.extension",
            // the plain browser's) moves into its own application before the move of the one
            // above it takes what lies below. Then by name, so that every run moves the same way.
            struct Move
            {
                BundleTreeNodePtr node;
                BundleTreeNodePtr main;
                QString sub;
                QString mainIdentifier;
            };
            // The nodes are looked up before the first move, so that no lookup depends on what an
            // earlier move did to the tree.
            std::vector<Move> moves;
            for (auto it = subdomains.cbegin(); it != subdomains.cend(); ++it) {
                const BundleTreeNodePtr main = getTreeWithDomainIdentifier(DomainBundleIdentifier::make(it.key()), false);
                // The application may have no node in this tree; its nested items then stay under
                // their own domains.
                if (!main)
                    continue;
                for (const QString &sub : it.value()) {
                    if (const BundleTreeNodePtr node = getTreeWithDomainIdentifier(DomainBundleIdentifier::make(sub), false))
                        moves.push_back(Move{node, main, sub, it.key()});
                }
            }
            std::sort(moves.begin(), moves.end(), [](const Move &a, const Move &b) {
                // A larger level is deeper, so "com.acme.browser.extension.beta" is sorted before
                // "com.acme.browser.extension".
                if (a.node->getLevel() != b.node->getLevel())
                    return a.node->getLevel() > b.node->getLevel();
                return std::pair(a.sub, a.mainIdentifier) < std::pair(b.sub, b.mainIdentifier);
            });
            for (const Move &move : moves)
                move.node->transferDepFilesToBundleTree(move.main, true, true, QStringLiteral("apps_content"));
        },
        [this](const SubdomainsSearcher::Map &toBeHidden) {
            // The keys are the nested identifiers and the values their parents. Sorted, the status
            // line reads the same in every run.
            QStringList identifiers = toBeHidden.keys();
            identifiers.sort();
            status(QStringLiteral("ToBeHiddenSet: %1").arg(identifiers.join(QStringLiteral(", "))));
            for (const QString &identifier : std::as_const(identifiers)) {
                // Hidden instead of moved: more than one application contains it, so there is no
                // single node to give its items to.
                if (const BundleTreeNodePtr node = getTreeWithDomainIdentifier(DomainBundleIdentifier::make(identifier), false))
                    node->setHideInRemains(true);
            }
        });
}

} // namespace purgo
