// The separation engine over a generated tree, as a full scan runs it. See SeparationTrees.h.
#include "engine/leftovers-separation/tests/support/SeparationTrees.h"

#include "engine/apps/AppsSearcherBase.h"
#include "engine/apps/ScanLocationManager.h"
#include "engine/kb/core/CachedSubdomainAppsSearcher.h"
#include "engine/kb/domains/BundleFilePathPrefixTree.h"
#include "engine/kb/store/DataDecompressor.h"
#include "engine/kb/store/KnowledgeBaseDefaults.h"
#include "engine/leftovers-engine/AppDependencyGroupName.h"
#include "engine/leftovers-engine/BundleExcludeList.h"
#include "engine/leftovers-engine/SubdomainsSearcher.h"
#include "engine/files/FileLayerServices.h"
#include "engine/leftovers-separation/DependenciesTreeSeparator.h"
#include "engine/leftovers-separation/SupportReport.h"
#include "foundation/guard/LimitedTimePerformer.h"
#include "platform/Bundle.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"
#include "foundation/preferences/ApplicationSettings.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <mutex>

namespace purgo::test {

namespace {

/// The nested applications of a bundle, read from the bundle every time: trees of other seeds
/// reuse identifiers and versions, so no answer is kept.
class FreshNestedAppsReader final : public NestedAppsReader
{
public:
    explicit FreshNestedAppsReader(const QString &folder) : m_searcher(folder) {}
    Answer searchSubdomainApps(const QString &appFolder, const QString &bundleIdentifier, const QString &version) override
    {
        // The last argument is handed work as a function and drops it without running it, so
        // nothing the searcher defers through it takes place. That fits the rule of the class that
        // no answer is kept.
        return m_searcher.searchSubdomainApps(appFolder, bundleIdentifier, version, [](std::function<void()>) {});
    }
    // Nothing is kept here between calls, so there is nothing to reset.
    void resetCache() override {}

private:
    CachedSubdomainAppsSearcher m_searcher;
};

/// What the application search found, kept until the engine is handed it.
class FoundByTheSearch final : public AppsSearcherDelegate
{
public:
    // Deliveries put on this serial queue run one after another, which is why the path and item
    // lists need no lock of their own and why drain() can wait for them with one empty block.
    platform::DispatchQueue getWorkingQueue() override { return m_queue; }
    void onFoundAppsPaths(const QStringList &found) override { paths.append(found); }
    void onFoundBundleIdItems(const QList<BundleIdItemPtr> &found) override { items.append(found); }
    void onStartScanningPath(const QString &) override {}
    void onAppsSearchComplete() override {}
    bool addAliasPath(const QString &path, int type) override
    {
        // This method answers its caller, so it can run on the caller's thread instead of the
        // queue; the lock keeps two such calls from changing the list at once.
        const std::lock_guard guard(m_aliasesLock);
        aliases.append({path, type});
        return !path.isEmpty();
    }
    /// Returns once every delivery queued so far has run.
    void drain() const { m_queue.sync([] {}); }

    QStringList paths;
    QList<BundleIdItemPtr> items;
    QList<std::pair<QString, int>> aliases;

private:
    platform::SerialQueue m_queue{QStringLiteral("separation-trees.search")};
    std::mutex m_aliasesLock;
};

/// Records what the engine reports.
class ListsRecorder final : public DependenciesTreeSeparatorDelegate
{
public:
    void foundAppInfo(const std::shared_ptr<BundleDepFileItem> &, const DomainIdentifierPtr &identifier, bool isVisibleByUser) override
    {
        // Every report leaves a line in found, one without an identifier under the text "(none)".
        // Only an identified, visible application enters visible, the set by which run() tells an
        // application's own files from remains.
        const QString domain = identifier ? identifier->uniqueIdentifier() : QStringLiteral("(none)");
        found.append(domain + (isVisibleByUser ? QStringLiteral(" visible") : QStringLiteral(" hidden")));
        if (identifier && isVisibleByUser)
            visible.insert(identifier->uniqueIdentifier());
    }
    void foundDependendencies(const std::vector<std::shared_ptr<DepFileItem>> &items, const DomainIdentifierPtr &identifier,
                              bool isSkipLeftover, const std::optional<platform::DispatchGroup> &) override
    {
        // Reports that name no domain or hold no items are dropped, which also makes the look at
        // the first item below valid.
        if (!identifier || items.empty())
            return;
        // The files of uncertain ownership come in reports of their own.
        Report report{identifier->uniqueIdentifier(), {}, isSkipLeftover, items.front()->getGroupType() == AppDependencyGroupName::Uncertain};
        for (const auto &item : items)
            report.paths.append(item->getPath());
        reports.push_back(report);
    }
    void onDependenciesTreeSeparatorComplete() override { complete = true; }

    // One delivery of the engine, kept in order of arrival. A domain can have several; run() joins
    // their paths when it sorts them into lists.
    struct Report
    {
        QString domain;
        QStringList paths;
        bool skipLeftover = false;
        bool uncertain = false;
    };
    QSet<QString> visible;
    QStringList found;
    std::vector<Report> reports;
    bool complete = false;
};

/// Every application bundle below the search's places, nested ones included, as the metadata
/// query names them.
QStringList bundlesBelow(const QStringList &folders)
{
    QStringList found;
    for (const QString &folder : folders) {
        // The walk goes into bundles, so an application nested in Contents/Library/LoginItems is
        // found as well. Hidden folders are entered; symbolic links are left out, so a linked
        // bundle is not counted again.
        QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The test is on the end of the name: "Tide Clock.app" passes, an extension ending in
            // ".appex" does not.
            if (path.endsWith(QLatin1String(".app")))
                found.append(path);
        }
    }
    // The order of a folder walk depends on the file system; sorting gives the search the same
    // input for the same tree.
    found.sort();
    return found;
}

} // namespace

struct SeparationTreeRunner::State
{
    QString work;
    QString error;
    std::shared_ptr<KnowledgeBase> knowledgeBase;
    platform::UserDefaultsPtr groupDefaults;
    PreferenceItem<bool>::Ptr nestedEnabled;
    std::shared_ptr<BundleTreeRules> rules;
    int rulesAtOnce = 1; // the knowledge base's own count, for the parallel form
};

// A failure leaves its text in error and an object that is built but not ready; run() then gives
// empty lists. The rule document is stored as a file inside a bundle made for it, and the
// knowledge base is made over that bundle.
SeparationTreeRunner::SeparationTreeRunner(const QString &ruleDocument, const QString &workFolder) : m_state(std::make_unique<State>())
{
    State &s = *m_state;
    s.work = QDir::cleanPath(workFolder);
    QFile document(ruleDocument);
    if (!document.open(QIODevice::ReadOnly)) {
        s.error = QStringLiteral("cannot read the rule document %1").arg(ruleDocument);
        return;
    }
    const std::optional<QByteArray> stored = DataCompressor::compressData(document.readAll());
    const QString bundlePath = s.work + QStringLiteral("/Rules.app");
    QDir().mkpath(bundlePath + QStringLiteral("/Contents/Resources"));
    QFile cer(bundlePath + QStringLiteral("/Contents/Resources/auth.cer"));
    // The tests run left to right: no compressed data, a file that cannot be opened and a write
    // shorter than the data end in the same error, and stored is not read before it is known to
    // hold a value.
    if (!stored || !cer.open(QIODevice::WriteOnly | QIODevice::Truncate) || cer.write(*stored) != stored->size()) {
        s.error = QStringLiteral("cannot store the rule file");
        return;
    }
    // Closing writes out what the file object still buffers, so the whole rule file is on disk
    // before the knowledge base is made.
    cer.close();
    KnowledgeBaseOptions options;
    options.defaults = std::make_shared<KnowledgeBaseDefaults>(platform::UserDefaults::atPath(s.work + QStringLiteral("/kb.plist")),
                                                               s.work + QStringLiteral("/support"), std::make_shared<platform::Bundle>(bundlePath));
    options.withUpdater = false;
    s.knowledgeBase = KnowledgeBase::make(options);
    s.knowledgeBase->prepareForUse();
    // Taken before any run changes it: a serial run sets the count to 1, and a later parallel one
    // needs the original number back.
    s.rulesAtOnce = s.knowledgeBase->searchRulesAtOnce();

    // What the scan's start-up wiring sets: the system domains, the system-bundle test and the
    // settings' store (here one of the runner's own).
    BundleExcludeList::setSharedSource(s.knowledgeBase);
    // The exclude list takes an optional identifier while this test gets a plain string, so an
    // empty string is turned into nullopt first.
    FileLayerServices::setSystemBundleTest([](const QString &bundleIdentifier, const QString &path) {
        return BundleExcludeList::GetInstance().isSystemBundleWithID(
            bundleIdentifier.isEmpty() ? std::nullopt : std::optional<QString>(bundleIdentifier), path);
    });
    s.groupDefaults = platform::UserDefaults::atPath(s.work + QStringLiteral("/group.plist"));
    // The function holds its own copy of the pointer and not the runner, because the provider is
    // set through a static call and is not taken back when the runner goes.
    UserDefaultsSettings::setAppGroupDefaultsProvider([defaults = s.groupDefaults] { return defaults; });
    s.nestedEnabled = PreferenceItem<bool>::make(QStringLiteral("SubdomainsSearcher.enabled"), true);

    auto rules = std::make_shared<BundleTreeRules>();
    rules->isSystemDomainIdentifier = [](const DomainIdentifierPtr &id) { return BundleExcludeList::GetInstance().isSystemDomainIdentifier(id); };
    rules->isActuallySystemDomainIdentifier = [](const DomainIdentifierPtr &id) {
        return BundleExcludeList::GetInstance().isActuallySystemDomainIdentifier(id);
    };
    // Read at each call, not stored: run() sets the mode for its combination of settings, and the
    // one set of rules made here follows it.
    rules->displaysSystemApplications = [] { return UserDefaultsSettings::unsafeUninstallMode(); };
    rules->knowledgeBaseSystemDomain = [kb = s.knowledgeBase](const DomainIdentifierPtr &id, bool parentIsSystem) {
        return kb->isSystemDomainIdentifier(id.get(), parentIsSystem);
    };
    s.rules = rules;
}

SeparationTreeRunner::~SeparationTreeRunner() = default;

bool SeparationTreeRunner::isReady(QString *error) const
{
    // The text is written on success too, where it is empty, so a caller's old message does not
    // survive the call.
    if (error)
        *error = m_state->error;
    return m_state->error.isEmpty() && m_state->knowledgeBase;
}

SeparationLists SeparationTreeRunner::run(const GeneratedTree &tree, const TreeSettings &settings, Form form)
{
    State &s = *m_state;
    SeparationLists lists;
    if (!isReady())
        return lists;
    // Set on every run, since the knowledge base is shared by all of them and would otherwise keep
    // the last form's count. This count, the system root and the two settings below are state
    // outside the call, so two runs must not overlap.
    s.knowledgeBase->setSearchRulesAtOnce(form == Form::serial ? 1 : s.rulesAtOnce);
    platform::SystemRoot::set(tree.root, tree.home);
    UserDefaultsSettings::setUnsafeUninstallMode(settings.showSystemApplications);
    s.nestedEnabled->setValue(settings.nestedApplications);

    // Builds a new skip tree on each call. The search takes one at once, the engine gets the
    // function itself; it refers to the arguments of run(), so it is valid only until run()
    // returns.
    const auto skipTree = [&tree, &settings] {
        auto skip = std::make_shared<UserBundleFilePathPrefixTree>();
        if (settings.skipApplication && !tree.skippedApplication.isEmpty())
            skip->addPath(tree.skippedApplication);
        return skip;
    };
    SubdomainsSearcher::Options nestedOptions;
    nestedOptions.reader = std::make_shared<FreshNestedAppsReader>(s.work + QStringLiteral("/nested"));
    nestedOptions.enabledPreferences = s.nestedEnabled;
    nestedOptions.performer = std::make_shared<LimitedTimePerformer>(nullptr);
    // One object serves both halves: the application search registers bundle paths with it, and
    // the engine gets the same object as its subdomains service.
    const auto nested = std::make_shared<SubdomainsSearcher>(nestedOptions);

    // The application search's own steps over the tree: the metadata query's applications, the
    // folder walk, the bundle identifiers of the user's Library.
    AppsSearcherServices searchServices;
    searchServices.updateStatus = [](const QString &) {};
    searchServices.registerWithApps = [nested](const QStringList &paths) { nested->registerWithApps(paths); };
    searchServices.isUserFolderAccessibleCachedValue = [] { return true; };
    searchServices.isPathAccessible = [](const QString &) { return true; };
    // The functions from here on answer for a machine with nothing else on it: no outside groups,
    // no running applications, no skipped folders. What the host has installed therefore adds
    // nothing through them.
    searchServices.extGroups = [] { return QList<QList<std::optional<QString>>>(); };
    searchServices.applicationURLsForBundleIdentifier = [](const QString &) { return QList<QUrl>(); };
    ScanLocationManager::Environment locations;
    locations.defaults = platform::UserDefaults::atPath(s.work + QStringLiteral("/locations.plist"));
    locations.previousLaunchedVersion = [] { return std::optional<QString>(); };
    locations.runningApplicationBundles = [] { return QStringList(); };
    locations.skippedFolders = [] { return QStringList(); };
    locations.saveAccess = [](const QString &) {};
    locations.removeAccess = [](const QString &) {};
    searchServices.scanLocations = ScanLocationManager::make(locations);
    searchServices.skipTree = skipTree();
    searchServices.onSkippedWithPath = [](const QString &) {};
    searchServices.systemSkipList = s.knowledgeBase->systemSkipList();
    searchServices.groupLookup = [kb = s.knowledgeBase](const DomainIdentifier &identifier) { return kb->groupByDomainIdentifier(&identifier); };
    searchServices.homeDirectory = tree.home;
    const auto found = std::make_shared<FoundByTheSearch>();
    {
        const auto searcher = AppsSearcherBase::make(searchServices);
        searcher->setDelegate(found);
        searcher->processAppWithPaths(bundlesBelow({tree.home, tree.root + QStringLiteral("/Applications"),
                                                    tree.root + QStringLiteral("/System/Applications")}),
                                      AppPathSource::spotlight);
        searcher->continueSearchAfterSpotlightComplete(true);
        // The lists of found are read without a lock further down, so the deliveries must have run
        // by then.
        found->drain();
    }

    DependenciesTreeSeparatorServices services;
    services.knowledgeBase = s.knowledgeBase;
    services.subdomains = nested;
    // The search has already run, so its results are replayed in one go: aliases, paths,
    // identifiers, then the end. Null is returned because there is no live searcher to hand over.
    services.startAppsSearch = [found](const std::weak_ptr<AppsSearcherDelegate> &weak) -> std::shared_ptr<AppsSearcherBase> {
        if (const auto engine = weak.lock()) {
            for (const auto &[path, type] : found->aliases)
                (void)engine->addAliasPath(path, type);
            engine->onFoundAppsPaths(found->paths);
            engine->onFoundBundleIdItems(found->items);
            engine->onAppsSearchComplete();
        }
        return nullptr;
    };
    services.enumerateSteamIds = [](const auto &) {};
    services.loadArchitectures = [](const QStringList &) {};
    // The engine's lines come from its working queue and the rules' walks: kept under a lock.
    struct Statuses
    {
        std::mutex lock;
        QStringList lines;
    };
    const auto statuses = std::make_shared<Statuses>();
    services.updateStatus = [statuses](const QString &line) {
        const std::lock_guard guard(statuses->lock);
        statuses->lines.append(line);
    };
    services.findSafariExtensionsForAppPath = [](const QString &) {};
    services.buildSkipTree = skipTree;
    services.onSkippedWithPath = [](const QString &) {};
    services.changedBundleIds = [] { return QStringList(); };
    services.treeRules = s.rules;
    services.homeDirectory = tree.home;
    services.resultsWaitMs = 1000;

    const auto recorder = std::make_shared<ListsRecorder>();
    {
        // The engine is released at the end of this block, so its texts are asked for inside it.
        const auto engine = DependenciesTreeSeparator::make(services);
        engine->prepareForScan();
        QStringList skipped;
        if (settings.skipLeftover && !tree.skippedLeftover.isEmpty())
            skipped.append(tree.skippedLeftover);
        engine->changeSkipUniqueIdentifiers(skipped);
        engine->tryToFindDependenciesUsingDelegate(recorder);
        // Handling one posted event can post another. Five rounds deliver such chains to that
        // depth and still end.
        for (int round = 0; round < 5; ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        const SeparationReportTexts texts = engine->reportTexts();
        lists.separationInfo = texts.separationInfo;
        lists.skipSection = texts.skipSection;
    }
    {
        const std::lock_guard guard(statuses->lock);
        lists.statuses = statuses->lines;
    }
    lists.applicationsFound = recorder->found;
    // A line reads like "bi:com.kesmar.tideclock listed: path, path", with "skipped" for "listed"
    // or "uncertain" after it where that applies.
    for (const ListsRecorder::Report &report : recorder->reports)
        lists.reports.append(QStringLiteral("%1 %2%3: %4")
                                 .arg(report.domain, report.skipLeftover ? QStringLiteral("skipped") : QStringLiteral("listed"),
                                      report.uncertain ? QStringLiteral(" uncertain") : QString(), report.paths.join(QStringLiteral(", "))));
    // As the applications model files them: an application's own, the skipped remains (and
    // those the rule file hides from the remains list), the remains.
    for (const ListsRecorder::Report &report : recorder->reports) {
        // Uncertain files go to a list of their own, and skipped ones among them to none; these
        // show only in their line of reports.
        if (report.uncertain) {
            if (!report.skipLeftover)
                lists.uncertain[report.domain] += report.paths;
            continue;
        }
        const DomainIdentifierPtr domain = DomainIdentifierBuilder::restore(report.domain);
        // The domain is tested first, so a null result of restore counts as not hidden.
        const bool hidden = domain && (s.knowledgeBase->hideDomainIdentifier(domain.get()) || s.knowledgeBase->hideInRemainsDomainIdentifier(domain.get()));
        // Visibility is asked first: a report for a visible application is its own even when
        // marked as skipped or when its domain is hidden. Only then do those two marks part
        // skipped remains from plain ones.
        QHash<QString, QStringList> &list = recorder->visible.contains(report.domain) ? lists.applications
                                            : report.skipLeftover || hidden            ? lists.skippedRemains
                                                                                       : lists.remains;
        list[report.domain] += report.paths;
    }
    return lists;
}

} // namespace purgo::test
