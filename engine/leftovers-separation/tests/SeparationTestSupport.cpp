/*
 * Implements the fixture that separation tests run on: a delegate copies what the engine reports
 * into a log, a fake model makes and stores group entries, and the fixture builds the rule base
 * and the services. A test fills the fixture's fields, calls makeEngine, then runFullScan, and
 * reads the log or the model. Several service callbacks capture the fixture and read its fields
 * when called, so the fixture must outlive the engine's use of them, and later field changes can
 * still take effect.
 */
#include "engine/leftovers-separation/tests/SeparationTestSupport.h"

#include "engine/leftovers-engine/AppDependencyGroupName.h"

#include "engine/kb/domains/BundleFilePathPrefixTree.h"
#include "engine/kb/store/DataDecompressor.h"
#include "engine/kb/store/KnowledgeBaseDefaults.h"
#include "engine/leftovers-engine/AppsGroupInfo.h"
#include "engine/leftovers-engine/SubdomainsSearcher.h"
#include "platform/Bundle.h"
#include "platform/UserDefaults.h"

#include <QtCore/QDir>

#include <algorithm>

namespace purgo::test {

// ---------------------------------------------------------------------------------------------
// Log and delegate

QStringList SeparationLog::appPaths() const
{
    // The delegate writes under the same mutex; the list is a copy, so the caller can use it after
    // the lock is released.
    const std::lock_guard guard(lock);
    QStringList paths;
    for (const App &app : apps)
        paths.append(app.path);
    return paths;
}

QStringList SeparationLog::filesOf(const QString &domain) const
{
    const std::lock_guard guard(lock);
    QStringList paths;
    // Reports are joined without removing duplicates: a path reported twice for a domain is listed
    // twice, which lets a test notice it.
    for (const Files &report : files) {
        if (report.domain == domain)
            paths += report.paths;
    }
    paths.sort();
    return paths;
}

QStringList SeparationLog::reportedDomains() const
{
    const std::lock_guard guard(lock);
    QStringList domains;
    for (const Files &report : files)
        domains.append(report.domain);
    domains.removeDuplicates();
    domains.sort();
    return domains;
}

bool SeparationLog::skipLeftoverOf(const QString &domain) const
{
    const std::lock_guard guard(lock);
    // The first report of the domain decides, and later ones are not consulted. False also means
    // that nothing was recorded for it.
    for (const Files &report : files) {
        if (report.domain == domain)
            return report.skipLeftover;
    }
    return false;
}

void RecordingSeparatorDelegate::foundAppInfo(const std::shared_ptr<BundleDepFileItem> &bundle, const DomainIdentifierPtr &identifier,
                                              bool isVisibleByUser)
{
    const std::lock_guard guard(m_log->lock);
    // A null bundle or identifier is recorded as an empty string, so the report still counts.
    m_log->apps.push_back({bundle ? bundle->getPath() : QString(), identifier ? identifier->uniqueIdentifier() : QString(),
                           isVisibleByUser});
}

void RecordingSeparatorDelegate::foundDependendencies(const std::vector<std::shared_ptr<DepFileItem>> &items,
                                                      const DomainIdentifierPtr &identifier, bool isSkipLeftover,
                                                      const std::optional<platform::DispatchGroup> &group)
{
    // As the application search does, an empty result is no result.
    if (items.empty())
        return;
    // Files of uncertain ownership are listed apart: "<domain> (uncertain)", with their reasons.
    SeparationLog::Files report{identifier ? identifier->uniqueIdentifier() : QString(), {}, isSkipLeftover};
    // For example, a certain file a and an uncertain file b of com.acme.editor give two records:
    // com.acme.editor with a, and "com.acme.editor (uncertain)" with b and its note. Both carry
    // the same skip flag.
    SeparationLog::Files uncertain{report.domain + QStringLiteral(" (uncertain)"), {}, isSkipLeftover};
    for (const auto &item : items) {
        if (item->getGroupType() != AppDependencyGroupName::Uncertain) {
            report.paths.append(item->getPath());
        } else {
            uncertain.paths.append(item->getPath());
            uncertain.notes.insert(item->getPath(), item->ownershipNote);
        }
    }
    report.paths.sort();
    uncertain.paths.sort();
    {
        // The lock covers only the appends and ends before the dispatch group is touched.
        const std::lock_guard guard(m_log->lock);
        for (SeparationLog::Files *files : {&report, &uncertain}) {
            if (!files->paths.isEmpty())
                m_log->files.push_back(*files);
        }
    }
    if (holdGroup && group) {
        // Entering comes before the block is queued, so a leave cannot precede its enter. The
        // lambda holds a copy of the optional, because the parameter is only a reference.
        group->enter();
        platform::onMain([group] { group->leave(); });
    }
}

void RecordingSeparatorDelegate::onDependenciesTreeSeparatorComplete()
{
    const std::lock_guard guard(m_log->lock);
    // A count rather than a flag, so a repeated completion shows.
    ++m_log->completions;
}

// ---------------------------------------------------------------------------------------------
// Model

AppsContainerPtr FakeSeparationModel::addGroupWithInfo(const std::shared_ptr<AppsGroupInfo> &info)
{
    if (!info)
        return nullptr;
    // Recorded on every call with information, whereas a second group with the same identifier
    // replaces the first in entries.
    groupsMade.append(info->uniqueIdentifier());
    auto group = std::make_shared<FakeEntry>(DomainGroupIdentifier::make(info->uniqueIdentifier()));
    group->single = false;
    group->container = FakeContainer::make(group);
    // The information's own identifier is tested here, but the entry is stored below under its
    // domain identifier, the key that appByIdentifier looks up. The raw pointer serves only as a
    // set key; entries shares ownership of the group.
    if (groupsWithAppInfo.contains(info->uniqueIdentifier()))
        withAppInfo.insert(group.get());
    entries.insert(group->domainIdentifier()->uniqueIdentifier(), group);
    return group;
}

AppsContainerPtr FakeSeparationModel::appByIdentifier(const DomainIdentifierPtr &identifier) const
{
    // An unknown identifier gives a default-constructed null pointer, the same answer as a null
    // identifier.
    return identifier ? entries.value(identifier->uniqueIdentifier()) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Fixture

void SeparationFixture::SetUp()
{
    ModelFixture::SetUp();
    // These folders are removed, not just emptied, so a test must create the ones it needs;
    // homeFolder and homeBundle do so with mkpath.
    for (const QString &folder : {QStringLiteral("Library"), QStringLiteral("Desktop"), QStringLiteral("Applications")})
        QDir(home(folder)).removeRecursively();
    QDir(modelRoot() + QStringLiteral("/Applications")).removeRecursively();
    m_kbFolder = path(QStringLiteral("kb"));
    m_delegate = std::make_shared<RecordingSeparatorDelegate>(m_log);
}

void SeparationFixture::TearDown()
{
    // Blocks still queued run here, before the base class takes down its state.
    drainMainQueue();
    ModelFixture::TearDown();
}

std::shared_ptr<KnowledgeBase> SeparationFixture::knowledgeBase(const QByteArray &body)
{
    // The number keeps rising for the whole process, so each call gets its own bundle, preferences
    // and support folder, even twice within one test.
    static int counter = 0;
    const QString folder = m_kbFolder + QStringLiteral("/%1").arg(++counter);
    const QString bundlePath = folder + QStringLiteral("/Rules.app");
    // The body goes in unchanged between the base tags. If compression fails, the expectation
    // records it and an empty file is written, so the test continues.
    const std::optional<QByteArray> stored =
        DataCompressor::compressData("<?xml version=\"1.0\"?>\n<base>" + body + "</base>");
    EXPECT_TRUE(stored.has_value());
    // Despite its name, this resource holds the compressed rule document.
    writeFile(bundlePath + QStringLiteral("/Contents/Resources/auth.cer"), stored.value_or(QByteArray()));
    KnowledgeBaseOptions options;
    options.defaults = std::make_shared<KnowledgeBaseDefaults>(platform::UserDefaults::atPath(folder + QStringLiteral("/prefs.plist")),
                                                               folder + QStringLiteral("/support"),
                                                               std::make_shared<platform::Bundle>(bundlePath));
    options.withUpdater = false;
    return KnowledgeBase::make(options);
}

DependenciesTreeSeparatorServices SeparationFixture::testServices()
{
    // Works on a copy, so defaults made for one engine do not leak into the next. Services guarded
    // by an if keep what the test put in m_services; the unguarded ones, such as buildSkipTree,
    // homeDirectory and resultsWaitMs, are overwritten whatever the test set.
    DependenciesTreeSeparatorServices services = m_services;
    if (!services.knowledgeBase)
        services.knowledgeBase = knowledgeBase(m_kbBody);
    if (!services.subdomains) {
        SubdomainsSearcher::Options options;
        services.subdomains = std::make_shared<SubdomainsSearcher>(options);
    }
    if (!services.startAppsSearch) {
        // The application search reports straight away, on the calling thread.
        services.startAppsSearch = [this](const std::weak_ptr<AppsSearcherDelegate> &weak) -> std::shared_ptr<AppsSearcherBase> {
            // The search does not keep its delegate alive; if that is already gone, nothing is
            // reported.
            if (const auto delegate = weak.lock()) {
                QList<BundleIdItemPtr> items;
                // The flag is false for these and true for the strong ones below. An identifier in
                // both lists is delivered twice, the weak one first.
                for (const QString &identifier : std::as_const(m_foundIdentifiers))
                    items.append(std::make_shared<const BundleIdItem>(identifier, false));
                for (const QString &identifier : std::as_const(m_foundStrongIdentifiers))
                    items.append(std::make_shared<const BundleIdItem>(identifier, true));
                delegate->onFoundAppsPaths(m_foundApps);
                delegate->onFoundBundleIdItems(items);
                // Completion comes last, after the paths and identifiers. All three calls happen
                // before startAppsSearch returns, so the engine hears of completion before it
                // receives the null searcher.
                delegate->onAppsSearchComplete();
            }
            return nullptr;
        };
    }
    if (!services.enumerateSteamIds)
        services.enumerateSteamIds = [](const auto &) {};
    services.loadArchitectures = [](const QStringList &) {};
    if (!services.updateStatus) {
        services.updateStatus = [this](const QString &status) {
            const std::lock_guard lock(m_statusLock);
            m_statuses.append(status);
        };
    }
    services.findSafariExtensionsForAppPath = [this](const QString &path) { m_safariScans.append(path); };
    services.buildSkipTree = [this] {
        // Each call builds a new tree from the paths held at that moment.
        auto tree = std::make_shared<UserBundleFilePathPrefixTree>();
        for (const QString &skipped : std::as_const(m_skipPaths))
            tree->addPath(skipped);
        return tree;
    };
    services.onSkippedWithPath = [](const QString &) {};
    services.changedBundleIds = [this] { return m_changedIds; };
    if (!services.treeRules) {
        auto rules = std::make_shared<BundleTreeRules>();
        // An exact match only, unlike the next rule. With com.sys in m_systemDomains, com.sys.tool
        // is not a system domain here.
        rules->isSystemDomainIdentifier = [this](const DomainIdentifierPtr &id) {
            return id && m_systemDomains.contains(id->uniqueIdentifier());
        };
        // Whatever the setting, and below a system domain too, as the shared rule judges.
        rules->isActuallySystemDomainIdentifier = [this](const DomainIdentifierPtr &id) {
            if (!id)
                return false;
            const QString unique = id->uniqueIdentifier();
            return std::any_of(m_systemDomains.cbegin(), m_systemDomains.cend(), [&unique](const QString &system) {
                // The added dot keeps the match on whole name parts: com.sys covers com.sys.tool
                // but not com.system.
                return unique == system || unique.startsWith(system + QLatin1Char('.'));
            });
        };
        rules->displaysSystemApplications = [] { return false; };
        // The knowledge base adds no system domains of its own; a domain simply takes its parent's
        // answer.
        rules->knowledgeBaseSystemDomain = [](const DomainIdentifierPtr &, bool parentIsSystem) { return parentIsSystem; };
        services.treeRules = rules;
    }
    services.homeDirectory = modelHome();
    services.resultsWaitMs = 100;
    return services;
}

DependenciesTreeSeparatorPtr SeparationFixture::makeEngine()
{
    auto engine = DependenciesTreeSeparator::make(testServices());
    // m_skipPaths should be filled before this point, since the engine is handed out with its skip
    // tree ready.
    engine->prepareForScan();
    engine->changeSkipUniqueIdentifiers({});
    engine->setAppsModel(m_model);
    return engine;
}

void SeparationFixture::runFullScan(const DependenciesTreeSeparatorPtr &engine, const QStringList &apps, const QStringList &identifiers)
{
    // Stored first, because the fake search reads these fields when the engine starts it. Leaving
    // out the identifiers clears those of an earlier scan, while m_foundStrongIdentifiers keeps
    // whatever the test set.
    m_foundApps = apps;
    m_foundIdentifiers = identifiers;
    engine->tryToFindDependenciesUsingDelegate(m_delegate);
    // Runs the group leaves that a delegate with holdGroup has queued.
    drainMainQueue();
}

QString SeparationFixture::home(const QString &relative)
{
    return modelHome() + QLatin1Char('/') + relative;
}

QString SeparationFixture::homeFile(const QString &relative, const QByteArray &data)
{
    writeFile(home(relative), data);
    return home(relative);
}

QString SeparationFixture::homeFolder(const QString &relative)
{
    // An EXPECT, since ASSERT cannot be used in a function that returns a value; the path is
    // returned even on failure. An existing folder counts as success.
    EXPECT_TRUE(QDir().mkpath(home(relative)));
    return home(relative);
}

QString SeparationFixture::homeBundle(const QString &relative, const QString &bundleId)
{
    // The fixture's bundle maker writes into the test folder; a bundle in the home folder is
    // made there and moved.
    const QString made = bundle(QStringLiteral("made/") + relative, bundleId);
    const QString target = home(relative);
    // The rename does not create parent folders: for Applications/Tool.app, the home Applications
    // folder has to exist first.
    EXPECT_TRUE(QDir().mkpath(QFileInfo(target).path()));
    // QDir does not rename onto an existing bundle, so each relative path can be made once per
    // test.
    EXPECT_TRUE(QDir().rename(made, target));
    return target;
}

} // namespace purgo::test
