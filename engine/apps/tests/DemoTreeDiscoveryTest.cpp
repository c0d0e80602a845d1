// The application search and its neighbours on a whole demo tree.
#include "engine/apps/AppSecurityInfoManager.h"
#include "engine/apps/AppsSearcherBase.h"
#include "engine/apps/ScanLocationManager.h"
#include "engine/apps/SessionLoginItems.h"
#include "engine/apps/SteamManager.h"
#include "engine/kb/domains/BundleFilePathPrefixTree.h"
#include "engine/files/SystemSkipList.h"
#include "platform/CodeSigning.h"
#include "platform/LaunchServices.h"
#include "platform/SystemRoot.h"
#include "tools/demo-root/DemoTree.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <mutex>

using namespace purgo;

namespace {

// Skips nothing, so no folder of the demo tree is left out on account of a system list.
class EmptySystemSkipList final : public SystemSkipList
{
public:
    bool contains(const QString &, bool) const override { return false; }
};

// Gathers what the search reports. The callbacks may arrive on another thread than the one polling
// isComplete(), so paths and complete are changed under the lock.
class CollectingDelegate final : public AppsSearcherDelegate
{
public:
    platform::DispatchQueue getWorkingQueue() override { return queue; }
    void onFoundAppsPaths(const QStringList &found) override
    {
        std::lock_guard guard(lock);
        paths.append(found);
    }
    void onFoundBundleIdItems(const QList<BundleIdItemPtr> &) override {}
    void onStartScanningPath(const QString &) override {}
    void onAppsSearchComplete() override
    {
        std::lock_guard guard(lock);
        complete = true;
    }
    bool addAliasPath(const QString &, int) override { return true; }
    bool isComplete()
    {
        std::lock_guard guard(lock);
        return complete;
    }

    platform::SerialQueue queue{QStringLiteral("demo.working")};
    std::mutex lock;
    QStringList paths;
    bool complete = false;
};

// The demo tree is written once and shared by the tests of this suite, which should therefore only
// read it. The redirected system root is process-wide state, so it is set before each test and
// reset after it.
class DemoTreeDiscoveryTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        demo::DemoOptions options;
        options.userName = QStringLiteral("ann");
        options.applications = 24;
        options.files = 1500;
        options.seed = 11;
        // Only the description of the tree is kept here; the files live in s_dir, whose destructor
        // deletes them. The folder must therefore last as long as the suite.
        s_tree = new demo::DemoTree(demo::writeDemoTree(s_dir->path() + "/root", options));
    }
    static void TearDownTestSuite()
    {
        delete s_tree;
        delete s_dir;
    }
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, so no test runs against an empty root.
        // TearDown still runs and has to cope with a root that was never set.
        ASSERT_FALSE(s_tree->root.isEmpty());
        platform::SystemRoot::set(s_tree->root, s_tree->home);
        // Invalidated after the root has changed, so that answers gathered under the previous root
        // are not reused. TearDown keeps the same order.
        platform::LaunchServices::invalidate();
    }
    void TearDown() override
    {
        platform::SystemRoot::reset();
        platform::LaunchServices::invalidate();
        // Just one test sets a tool path, but clearing it here after every test keeps it from
        // leaking into the next one, even when an assertion ends that test early.
        platform::CodeSigning::setToolPath({});
    }

    static QTemporaryDir *s_dir;
    static demo::DemoTree *s_tree;
};

QTemporaryDir *DemoTreeDiscoveryTest::s_dir = nullptr;
demo::DemoTree *DemoTreeDiscoveryTest::s_tree = nullptr;

} // namespace

TEST_F(DemoTreeDiscoveryTest, TheSearchFindsEachApplicationOnce)
{
    QTemporaryDir defaults;
    ScanLocationManager::Environment env;
    // The settings live in a temporary folder of their own, so the user's real defaults neither
    // influence the search nor get changed. The callbacks below report no earlier version, no
    // running bundles and no skipped folders.
    env.defaults = platform::UserDefaults::atPath(defaults.path() + "/defaults.plist");
    env.previousLaunchedVersion = [] { return std::nullopt; };
    env.runningApplicationBundles = [] { return QStringList(); };
    env.skippedFolders = [] { return QStringList(); };
    AppsSearcherServices services;
    services.updateStatus = [](const QString &) {};
    services.scanLocations = ScanLocationManager::make(env);
    services.skipTree = std::make_shared<UserBundleFilePathPrefixTree>();
    services.onSkippedWithPath = [](const QString &) {};
    services.systemSkipList = std::make_shared<EmptySystemSkipList>();
    // A null group for every domain: the search has to find the applications without help from
    // knowledge records.
    services.groupLookup = [](const DomainIdentifier &) { return KnowledgeRecordGroupPtr(); };
    services.isUserFolderAccessibleCachedValue = [] { return true; };
    services.homeDirectory = s_tree->home;

    auto delegate = std::make_shared<CollectingDelegate>();
    const auto search = AppsSearcherBase::make(services);
    search->findAppsWithDelegate(delegate);
    // qWaitFor keeps processing events while it polls, so work posted to this thread can proceed.
    // It gives up after two minutes, and the assertion then stops the test before half-collected
    // paths are compared.
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate->isComplete(); }, 120000));

    // Read without the lock, which relies on the search reporting no more paths once it has called
    // onAppsSearchComplete().
    QStringList found = delegate->paths;
    // Both lists are sorted because the order in which applications are found is not part of the
    // expectation. Duplicates survive sorting and would still make the comparison fail.
    found.sort();
    QStringList expected = s_tree->applicationBundles;
    expected.sort();
    EXPECT_EQ(found, expected);
    EXPECT_EQ(QSet<QString>(found.begin(), found.end()).size(), found.size()) << "each once";
    // value(0) gives an empty text when the tree has no portable application, so the check fails
    // instead of reading out of range.
    EXPECT_TRUE(found.contains(s_tree->portableApps.value(0))) << "found through the registry";
}

TEST_F(DemoTreeDiscoveryTest, GameLaunchersTakeTheirGamesIdentifiers)
{
    // Without this count an empty list would let the loop below pass with nothing checked.
    ASSERT_EQ(s_tree->games.size(), 3u);
    const auto steam = SteamManager::make(s_tree->home);
    // The scans must have finished before identifiers are asked for; the wait is limited to 20
    // seconds.
    ASSERT_TRUE(steam->waitForScans(20000));
    for (const demo::DemoGame &game : s_tree->games) {
        SCOPED_TRACE(game.name.toStdString());
        const std::optional<QString> identifier = steam->bundleIdForAppAtPath(game.launcherPath);
        // A launcher without a real application gets an identifier made from its number, so an
        // appId of "10" would give "steam_app_10". Otherwise it takes the identifier of the real
        // application, and that identifier must lead back to the application's path.
        if (game.realAppPath.isEmpty()) {
            EXPECT_EQ(identifier, std::optional<QString>("steam_app_" + game.appId));
        } else {
            EXPECT_EQ(identifier, std::optional<QString>(game.realAppIdentifier));
            EXPECT_EQ(steam->realAppBundlePathForBundleId(game.realAppIdentifier), std::optional<QString>(game.realAppPath));
        }
    }
}

TEST_F(DemoTreeDiscoveryTest, SigningRecordsGiveTheNotarisationStates)
{
    platform::CodeSigning::setToolPath(QStringLiteral(PURGO_CODESIGN_TOOL));
    // An application signed but not notarised and one not signed at all share the state insecure.
    const QHash<QString, NotarizationState> expected{{"developerID", NotarizationState::notarizedDeveloperID},
                                                      {"appStore", NotarizationState::appStore},
                                                      {"developerIDNotNotarized", NotarizationState::insecure},
                                                      {"unsigned", NotarizationState::insecure}};
    QSet<QString> seen;
    for (const demo::DemoApp &app : s_tree->apps) {
        // Takes the first installed application of each signing kind and passes over the rest, so
        // the signing tool is not run again for a kind already covered.
        if (!app.installed || seen.contains(app.signing))
            continue;
        seen.insert(app.signing);
        SCOPED_TRACE(app.signing.toStdString());
        const NotarizationState state = AppsNotarizationStateManager::calculate(app.appPath, [](const QStringList &a, const QString &p) {
            return platform::CodeSigning::check(a, p);
        });
        // A signing kind missing from the table gives a value-initialised state, not an error, so
        // a new kind in the demo tree needs its own entry above.
        EXPECT_EQ(int(state), int(expected.value(app.signing)));
    }
    // Guards against a tree with too little variety, where the loop would prove almost nothing.
    EXPECT_GE(seen.size(), 3);
    const NotarizationState safari = AppsNotarizationStateManager::calculate(
        s_tree->root + "/System/Applications/Safari.app",
        [](const QStringList &a, const QString &p) { return platform::CodeSigning::check(a, p); });
    EXPECT_EQ(safari, NotarizationState::appleSystem);
}

TEST_F(DemoTreeDiscoveryTest, LoginItemsOfTheTree)
{
    SessionLoginItems items;
    // The records are collected here, before items() is read.
    items.updateLoginItemRecords();
    const QList<SessionLoginItemRecord> records = items.items();
    // Two records are expected not to resolve, so a minimum of three leaves at least one that
    // must.
    ASSERT_GE(records.size(), 3);
    int resolved = 0;
    // The negated test adds 1 for a record with an address and 0 for one without. Five records
    // would have to give 3.
    for (const SessionLoginItemRecord &record : records)
        resolved += !record.url.isEmpty();
    EXPECT_EQ(resolved, records.size() - 2) << "the removed tool and the alias-only item resolve to nothing";
    // The record is looked up with an empty address and a null image, so the name is all that can
    // identify the removed tool.
    EXPECT_TRUE(items.hasRecord(SessionLoginItemRecord{QUrl(), QString("Removed Tool"), QImage()}, false));
}
