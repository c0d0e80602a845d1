/*
 * Runs AppsListManager through whole scans with a scripted engine in place of the real one. The
 * fixture hands the manager an Environment whose callbacks replay ScriptedApp records to the
 * separator's delegate, count the scans and answer from fixture fields. A test fills those fields,
 * asks for a rescan and waits until the manager is idle, because results reach the lists by way of
 * the main queue. The lists, groups and sizes are then compared with the script or with what lies
 * on disk.
 */
#include "engine/apps-list/AppsListManager.h"

#include "engine/apps-list/AppsList.h"
#include "engine/apps/AppSecurityInfoManager.h"
#include "engine/apps/SessionLoginItems.h"
#include "engine/apps-list/AppsSearch.h"
#include "engine/apps-list/SingleAppItem.h"
#include "engine/leftovers-engine/AppDependenciesList.h"
#include "engine/leftovers-engine/AppDependencyGroup.h"
#include "engine/leftovers-engine/SizeCalculation.h"
#include "engine/leftovers-engine/tests/ModelTestSupport.h"
#include "engine/files/BundleDepFileItem.h"
#include "foundation/utilities/AppNotification.h"
#include "platform/NotificationCenter.h"
#include "platform/SystemRoot.h"
#include "tools/demo-root/DemoTree.h"

#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <atomic>
#include <thread>

#include <sys/stat.h>

namespace purgo {
namespace {

using test::drainMainQueue;

/// What the scripted engine reports for one identifier.
struct ScriptedApp
{
    QString bundleId;
    // Decides whether replay() reports an application first or goes straight to the files, which
    // then end up among the leftovers.
    QString bundlePath; // empty: leftovers only
    QStringList files;
    // Handed on with the files; a skipped record lands in the skipped leftovers instead of the
    // visible ones.
    bool skipped = false;
    QStringList executables; // beside the bundle in its executables group
};

// The Environment's callbacks capture the fixture and use its fields, so no scan may still be
// running when the fixture goes away. TearDown() sees to that by waiting first.
class AppsListManagerTest : public test::ModelFixture
{
protected:
    void SetUp() override
    {
        test::ModelFixture::SetUp();
        m_sizes = SizeCalculation::make();
        m_manager = AppsListManager::make(environment());
        // The shared pointer outlives a single test, so TearDown() has to clear it again.
        AppsListManager::setShared(m_manager);
        // Both observers count into the fixture, which lets a test compare announced starts with
        // announced ends.
        m_tokens.push_back(platform::NotificationCenter::defaultCenter().addObserver(
            AppNotification::PrepareForRescanNotificationName(), QVariant(), [this](const platform::Notification &) { ++m_prepares; }));
        m_tokens.push_back(platform::NotificationCenter::defaultCenter().addObserver(
            AppNotification::ScanFinishedNotificationName(), QVariant(), [this](const platform::Notification &) { ++m_finishes; }));
    }
    // The order matters: the scan has to end while its callbacks can still reach the fixture, then
    // the observers go, then the shared pointer and the fixture's own reference to the manager.
    void TearDown() override
    {
        waitForIdle();
        m_tokens.clear();
        AppsListManager::setShared(nullptr);
        m_manager.reset();
        test::ModelFixture::TearDown();
    }

    AppsListManager::Environment environment()
    {
        AppsListManager::Environment env;
        env.sizeCalculation = m_sizes;
        // Signatures are not checked here: every check fails and no name is known.
        env.securityInfo = std::make_shared<AppSecurityInfoManager>(
            nullptr, std::make_shared<AppsNotarizationStateManager>([](const QStringList &, const QString &) { return false; }));
        env.steamRealAppBundlePath = [](const QString &) { return std::optional<QString>(); };
        // Replays on the thread that calls it and ignores the queue it is given. The script is
        // passed by reference, so a test must not change m_script while a scan runs.
        env.startSeparation = [this](const QStringList &, const std::shared_ptr<DependenciesTreeSeparatorDelegate> &delegate,
                                     const platform::DispatchQueue &) {
            ++m_fullScans;
            replay(delegate, m_script);
        };
        // Replays the whole script whatever paths are asked for; the paths are just recorded. A
        // partial scan for Beta therefore reports Alpha's files again as well.
        env.startPartialSeparation = [this](const QStringList &paths, const std::shared_ptr<DependenciesTreeSeparatorDelegate> &delegate,
                                            const platform::DispatchQueue &) {
            ++m_partialScans;
            m_partialPaths = paths;
            replay(delegate, m_script);
        };
        env.checkKnowledgeBaseForUpdates = [] {};
        env.hideDomainIdentifier = [](const DomainIdentifierPtr &) { return false; };
        env.hideInRemainsDomainIdentifier = [](const DomainIdentifierPtr &) { return false; };
        env.skipUniqueIdentifiers = [] { return QStringList(); };
        env.scanGuardStarted = [] {};
        env.startSideScans = [] {};
        env.prepareLeftoverNames = [] {};
        env.loadPermissions = [] {};
        env.isApplicationsFolderAccessible = [] { return true; };
        // This and the next two callbacks read the fixture when they are called, not when the
        // Environment is built, so a test can set the fields after SetUp() as long as it does so
        // before the scan.
        env.checkUserFolderAccessible = [this] { return m_homeReadable; };
        env.buildListOfAppsInDock = [this] { return m_dock; };
        env.sessionLoginItems = [this] { return m_loginItems; };
        env.logScanStatus = [this](const QString &status) {
            // Keeps appends apart when status lines are logged from more than one thread.
            std::lock_guard guard(m_logLock);
            m_log.append(status);
        };
        return env;
    }

    /// The engine's reports of `script`, as the separation sends them on its queue.
    void replay(const std::shared_ptr<DependenciesTreeSeparatorDelegate> &delegate, const std::vector<ScriptedApp> &script)
    {
        // For each record the application is reported before its files, so that the files find an
        // application to join. Without a bundle path that first report is left out.
        for (const ScriptedApp &app : script) {
            const DomainIdentifierPtr id = DomainBundleIdentifier::make(app.bundleId);
            if (!app.bundlePath.isEmpty())
                delegate->foundAppInfo(bundleItem(app.bundlePath, 0), id, true);
            std::vector<DepFileItemPtr> files;
            for (const QString &f : app.files)
                files.push_back(depItem(f, test::kSupport, -1));
            for (const QString &f : app.executables)
                files.push_back(depItem(f, test::kExecutables, -1));
            // A fresh group for each record, waited on before the next one, so work entered for
            // one identifier is done before another is reported.
            platform::DispatchGroup group;
            delegate->foundDependendencies(files, id, app.skipped, group);
            group.wait(10000);
        }
        // Sent once after the last record, and for an empty script too, since the scan ends on
        // this report.
        delegate->onDependenciesTreeSeparatorComplete();
    }

    // Spins the event loop for up to ten seconds until the scan is over, then drains the main
    // queue so that work queued by the end of the scan has run as well. A missing manager counts
    // as a failure. The check is an EXPECT, so the test goes on after a timeout.
    void waitForIdle()
    {
        EXPECT_TRUE(QTest::qWaitFor([this] { return m_manager && !m_manager->isScanning(); }, 10000));
        drainMainQueue();
    }

    /// Two installed applications with service files, a leftover, a skipped leftover and a
    /// leftover folder that encloses a file of an installed application.
    void writeTree()
    {
        const QString alpha = bundle(QStringLiteral("Applications/Alpha.app"), QStringLiteral("com.acme.alpha"));
        const QString beta = bundle(QStringLiteral("Applications/Beta.app"), QStringLiteral("com.acme.beta"));
        // Position counts: a later test edits m_script[0] and expects Alpha there. The last record
        // claims the folder Library/Shared/Acme, while the first claims alpha.cfg inside it; this
        // overlap is what the scan has to resolve.
        m_script = {
            {QStringLiteral("com.acme.alpha"), alpha,
             {file(QStringLiteral("Library/Caches/com.acme.alpha/cache.db"), QByteArray(5000, 'a')),
              file(QStringLiteral("Library/Shared/Acme/alpha.cfg"), QByteArray(100, 'c'))}},
            {QStringLiteral("com.acme.beta"), beta, {file(QStringLiteral("Library/Preferences/com.acme.beta.plist"), QByteArray(300, 'b'))}},
            {QStringLiteral("com.gone.app"), QString(), {file(QStringLiteral("Library/Caches/com.gone.app/data"), QByteArray(9000, 'g'))}},
            {QStringLiteral("com.skipped.app"), QString(), {file(QStringLiteral("Library/Logs/skipped.log")), }, true},
            // A leftover folder holding a file of Alpha.
            {QStringLiteral("com.acme"), QString(), {path(QStringLiteral("Library/Shared/Acme"))}},
        };
    }

    // Looks in the list of applications alone, so the result is null for an identifier known just
    // as a leftover. The leftover() lookup is its counterpart.
    AppsContainerPtr app(const QString &bundleId) const
    {
        return m_manager->getList()->getAppWithIdentifier(DomainBundleIdentifier::make(bundleId));
    }
    AppsContainerPtr leftover(const QString &bundleId) const
    {
        return m_manager->getLeftovers()->getAppWithIdentifier(DomainBundleIdentifier::make(bundleId));
    }

    std::shared_ptr<SizeCalculation> m_sizes;
    std::shared_ptr<AppsListManager> m_manager;
    std::vector<ScriptedApp> m_script;
    // Atomic because the scan callbacks count while the test's own thread reads.
    std::atomic<int> m_fullScans{0};
    std::atomic<int> m_partialScans{0};
    QStringList m_partialPaths;
    bool m_homeReadable = true;
    QHash<QString, QSet<QString>> m_dock;
    QList<SessionLoginItemRecord> m_loginItems;
    std::mutex m_logLock;
    QStringList m_log;
    int m_prepares = 0;
    int m_finishes = 0;
    std::vector<platform::ObserverToken> m_tokens;
};

TEST_F(AppsListManagerTest, AScanFillsTheListsAndMeasuresTheFiles)
{
    writeTree();
    m_manager->rescan();
    // Both calls happen in one turn of the main thread, so the first scan is still marked as
    // running when the second request arrives.
    m_manager->rescan(); // a second request while scanning is dropped
    EXPECT_TRUE(m_manager->isScanning());
    waitForIdle();
    EXPECT_EQ(m_fullScans.load(), 1);
    EXPECT_EQ(m_prepares, 1) << "the active flag is set twice, announced once";
    EXPECT_EQ(m_finishes, 1);

    ASSERT_TRUE(app(QStringLiteral("com.acme.alpha")));
    ASSERT_TRUE(app(QStringLiteral("com.acme.beta")));
    ASSERT_TRUE(leftover(QStringLiteral("com.gone.app")));
    EXPECT_FALSE(leftover(QStringLiteral("com.skipped.app")));
    EXPECT_TRUE(m_manager->getSkipLeftoversList()->getAppWithIdentifier(DomainBundleIdentifier::make(QStringLiteral("com.skipped.app"))));
    // The leftover folder that encloses an installed application's file left the leftovers.
    const AppsContainerPtr acme = leftover(QStringLiteral("com.acme"));
    // Either outcome is accepted: the entry is gone, or it is still there but holds no dependency.
    EXPECT_TRUE(!acme || acme->getDependencies()->getTotalCountOfDependencies() == 0);
    EXPECT_TRUE(m_log.contains(QStringLiteral("Scan is finished.")));

    // Every size is measured after the scan.
    const AppsContainerPtr alpha = app(QStringLiteral("com.acme.alpha"));
    // Measuring goes on after the scan is reported as finished, so it needs a wait of its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return alpha->dependenciesContainer()->isSizeCalculated(); }, 10000));
    // The cache file alone has 5000 bytes; the configuration file and the bundle come on top.
    EXPECT_GT(alpha->dependenciesContainer()->getTotalSize(), 5000);
    EXPECT_EQ(m_manager->findAppItemByAppPath(path(QStringLiteral("Applications/Alpha.app"))), alpha);
    EXPECT_EQ(m_manager->appByIdentifier(DomainBundleIdentifier::make(QStringLiteral("com.gone.app"))), leftover(QStringLiteral("com.gone.app")));
    EXPECT_TRUE(m_manager->isVisibleApp(alpha));
    EXPECT_FALSE(m_manager->isVisibleLeftover(alpha));
}

/// Counts the list's change reports.
class CountingListListener final : public AppsListListener
{
public:
    // Reads the count at the moment of the report. Looking at the list later would show the full
    // number and hide a report sent halfway through.
    void onAppsListChanged(const AppsListPtr &list) override { counts.push_back(list->countOfApps()); }
    void onAddedItem(const AppsContainerPtr &, const AppsListPtr &) override {}
    void onRemovedItem(const AppsContainerPtr &, const AppsListPtr &) override {}
    void onRemoveListChangedForList(const AppsListPtr &) override {}
    std::vector<std::int64_t> counts;
};

TEST_F(AppsListManagerTest, ABurstOfFoundApplicationsIsTakenOverInOneTurnOfTheMainQueueInOrder)
{
    // The engine reports from its queue while the main thread is busy elsewhere (here: joining
    // the engine's thread). Every report handed over by the time the main queue gets to them is
    // applied in that one turn, in the order reported: the list's listener never sees part of the
    // burst, and main-queue work queued in between runs after them all, as does work queued after
    // the last one.
    const auto listener = std::make_shared<CountingListListener>();
    m_manager->getList()->setListener(listener);
    const auto search = AppsSearch::make(m_manager);
    constexpr int kApps = 40;
    // Files and items are prepared here, so the engine thread has nothing to do but report.
    std::vector<BundleDepFileItemPtr> bundles;
    for (int i = 0; i < kApps; ++i)
        bundles.push_back(bundleItem(bundle(QStringLiteral("Applications/App%1.app").arg(i), QStringLiteral("com.acme.app%1").arg(i)), 0));
    // Belongs to index 39, the last of the 40 applications, so its report follows directly on the
    // one that creates its owner.
    const DepFileItemPtr lastFile = depItem(file(QStringLiteral("Library/Caches/com.acme.app39/cache.db")), test::kSupport, -1);
    // Minus one stands for a block that never ran, which a count of zero could not be told from.
    std::int64_t seenBetween = -1;
    std::int64_t seenAfter = -1;
    std::thread engine([&] {
        for (int i = 0; i < kApps; ++i) {
            search->foundAppInfo(bundles[std::size_t(i)], DomainBundleIdentifier::make(QStringLiteral("com.acme.app%1").arg(i)), true);
            // Queued right behind the first report. If each report were applied in its own place
            // in the queue, this block would see 1 application; taken over in one turn, it sees
            // 40.
            if (i == 0)
                platform::onMain([&] { seenBetween = m_manager->getList()->countOfApps(); });
        }
        // The files of the last application found: they join it, not the leftovers.
        search->foundDependendencies({lastFile}, DomainBundleIdentifier::make(QStringLiteral("com.acme.app39")), false, std::nullopt);
        platform::onMain([&] { seenAfter = m_manager->getList()->countOfApps(); });
    });
    // While the main thread is blocked here its queue cannot turn, so all 40 reports and the file
    // are handed over before the first is applied. Draining the queue before the join would break
    // that premise.
    engine.join();
    drainMainQueue();

    EXPECT_EQ(seenBetween, kApps);
    EXPECT_EQ(seenAfter, kApps);
    ASSERT_FALSE(listener->counts.empty());
    // The minimum covers every report: a single one sent after 12 applications would bring it down
    // to 12.
    EXPECT_EQ(*std::min_element(listener->counts.begin(), listener->counts.end()), kApps) << "no report shows part of the burst";
    const AppsContainerPtr last = app(QStringLiteral("com.acme.app39"));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->getDependencies()->getTotalCountOfDependencies(), 2) << "its bundle and its file";
    // Had the file been handled before its application, the identifier would have turned up among
    // the leftovers.
    EXPECT_FALSE(leftover(QStringLiteral("com.acme.app39")));
}

TEST_F(AppsListManagerTest, AForcedRescanDuringAScanRunsOnceAfterIt)
{
    writeTree();
    m_manager->rescan();
    // Unlike a plain rescan, a forced one is remembered while a scan runs. Two requests merge into
    // one follow-up, which makes two full scans in all.
    m_manager->rescanForced();
    m_manager->rescanForced();
    waitForIdle();
    // The wait above may return in the gap between the two scans, so the count is awaited together
    // with the idle state.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_fullScans.load() == 2 && !m_manager->isScanning(); }, 10000));
    // Leaves time for an unwanted third scan to show up before the count is checked again.
    QTest::qWait(100);
    EXPECT_EQ(m_fullScans.load(), 2);
    EXPECT_EQ(m_prepares, m_finishes);
}

TEST_F(AppsListManagerTest, ChangesDuringAScanRunAfterItInOrder)
{
    writeTree();
    m_manager->rescan();
    waitForIdle();
    const AppsContainerPtr gone = leftover(QStringLiteral("com.gone.app"));
    ASSERT_TRUE(gone);
    // Not during a scan: a leftover removed from the model goes to the skipped leftovers.
    m_manager->removeFromModelAppItem(gone);
    EXPECT_FALSE(leftover(QStringLiteral("com.gone.app")));
    // The entry itself moves and is not rebuilt: its list is now the skipped one, and restoring it
    // brings the same object back.
    EXPECT_EQ(gone->getList(), m_manager->getSkipLeftoversList());
    m_manager->restoreFromSkipListLeftoverWithIdentifier(gone->domainIdentifier());
    EXPECT_EQ(leftover(QStringLiteral("com.gone.app")), gone);

    // During a scan, changes wait and run afterwards in the order asked.
    const auto skippedNow = [&] {
        return m_manager->getSkipLeftoversList()->getAppWithIdentifier(gone->domainIdentifier()) == gone;
    };
    m_manager->rescan();
    QStringList order;
    // Both flags start at the opposite of what is expected, so an operation that never runs fails
    // the test too.
    bool movedBeforeFirst = true;
    bool movedBeforeSecond = false;
    m_manager->addPostScanOpperation([&] {
        order.append(QStringLiteral("first"));
        movedBeforeFirst = skippedNow();
    });
    // Asked for between the two operations on purpose: the first must still find the leftover in
    // place, the second must find it moved.
    m_manager->removeFromModelAppItem(gone);
    m_manager->addPostScanOpperation([&] {
        order.append(QStringLiteral("second"));
        movedBeforeSecond = skippedNow();
    });
    // Nothing may have run yet, neither the operations nor the removal, because the scan is still
    // going on.
    EXPECT_TRUE(order.isEmpty());
    EXPECT_FALSE(skippedNow());
    waitForIdle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return order.size() == 2; }, 5000));
    EXPECT_EQ(order, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    EXPECT_FALSE(movedBeforeFirst);
    EXPECT_TRUE(movedBeforeSecond);
    // Not scanning: at once.
    m_manager->addPostScanOpperation([&] { order.append(QStringLiteral("now")); });
    EXPECT_EQ(order.last(), QStringLiteral("now"));
}

TEST_F(AppsListManagerTest, DockIconsAndLoginItemsJoinTheirApplications)
{
    writeTree();
    // The second dock entry belongs to no scripted application; it must not disturb the first,
    // whose group is expected to hold exactly one item.
    m_dock = {{QStringLiteral("com.acme.alpha"), {path(QStringLiteral("Applications/Alpha.app"))}},
              {QStringLiteral("com.not.installed"), {path(QStringLiteral("Applications/Missing.app"))}}};
    SessionLoginItemRecord login;
    // The record carries a file URL and a display name but no bundle identifier.
    login.url = QUrl::fromLocalFile(path(QStringLiteral("Applications/Beta.app")));
    login.displayName = QStringLiteral("Beta");
    m_loginItems = {login};
    m_manager->rescan();
    waitForIdle();
    const auto alphaList = app(QStringLiteral("com.acme.alpha"))->getDependencies();
    // Groups are looked up by the name of their type; 15 gives the dock icons and 14 the login
    // items, as the name checks below confirm.
    const auto dock = alphaList->getGroupWithName(AppDependencyGroup::GetGroupNameByType(15));
    ASSERT_TRUE(dock);
    EXPECT_EQ(dock->getName(), QStringLiteral("Dock Icon"));
    EXPECT_EQ(dock->getCountOfItems(), 1);
    const auto betaLogin = app(QStringLiteral("com.acme.beta"))->getDependencies()->getGroupWithName(AppDependencyGroup::GetGroupNameByType(14));
    ASSERT_TRUE(betaLogin);
    EXPECT_EQ(betaLogin->getName(), QStringLiteral("Login Items"));
    EXPECT_EQ(betaLogin->getCountOfItems(), 1);
    // Beta is not in the dock, so it gets no such group, not even an empty one.
    EXPECT_FALSE(app(QStringLiteral("com.acme.beta"))->getDependencies()->getGroupWithName(AppDependencyGroup::GetGroupNameByType(15)));
}

TEST_F(AppsListManagerTest, APartialScanKeepsTheSelection)
{
    writeTree();
    m_manager->rescan();
    waitForIdle();
    const QString cache = path(QStringLiteral("Library/Caches/com.acme.alpha/cache.db"));
    // Selects a file of Alpha although the partial scan asks for Beta: the replay reports Alpha's
    // files again, which puts the selection at risk.
    AppDependencyItemGenerator::GetInstance()->getCachedItemByPath(cache)->setSelection(true);

    bool done = false;
    bool result = false;
    m_manager->refindDependenciesIncludingApps({path(QStringLiteral("Applications/Beta.app"))}, [&](bool found) {
        done = true;
        result = found;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
    EXPECT_TRUE(result);
    EXPECT_EQ(m_partialScans.load(), 1);
    EXPECT_EQ(m_partialPaths, QStringList{path(QStringLiteral("Applications/Beta.app"))});
    // Looked up afresh, because the scan may have put another object in place of the one selected
    // above.
    const AppDependencyItemPtr again = AppDependencyItemGenerator::GetInstance()->getCachedItemByPath(cache);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->isSelectedForRemove()) << "the selection came back";

    // While scanning a partial scan answers false at once.
    m_manager->rescan();
    bool refused = true;
    m_manager->refindDependenciesIncludingApps({}, [&](bool found) { refused = !found; });
    EXPECT_TRUE(refused);
}

TEST_F(AppsListManagerTest, ADropDuringAScanIsPerformedAfterIt)
{
    writeTree();
    m_manager->rescan();
    waitForIdle();
    // Without a pending operation the caller hears false.
    std::optional<bool> none;
    m_manager->performAddAppsOperationWithCompletion([&](bool ok) { none = ok; });
    EXPECT_EQ(none, false);

    // Dropped while a scan runs: carried out after the scan.
    m_manager->rescan();
    std::optional<bool> taskResult, operationResult;
    // This task names the application by path alone; the one further down uses the identifier
    // alone.
    m_manager->getAddAppsOpertion()->addTaskWithID(AddAppTaskID(path(QStringLiteral("Applications/Alpha.app")), nullptr), false,
                                                   false, true, [&](bool found) { taskResult = found; });
    m_manager->performAddAppsOperationWithCompletion([&](bool ok) { operationResult = ok; });
    EXPECT_FALSE(taskResult) << "nothing is answered before the scan ends";
    waitForIdle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return operationResult.has_value(); }, 10000));
    // Both levels answer: the task's own callback and the completion of the whole operation.
    EXPECT_EQ(taskResult, true);
    EXPECT_EQ(operationResult, true);

    // Already listed: the follow-ups run at once, without a scan.
    const int scans = m_fullScans + m_partialScans;
    std::optional<bool> listed;
    m_manager->getAddAppsOpertion()->addTaskWithID(AddAppTaskID(std::nullopt, DomainBundleIdentifier::make(QStringLiteral("com.acme.beta"))),
                                                   false, true, false, [&](bool found) { listed = found; });
    // The result is checked on the next line without turning the event loop, so the follow-up has
    // to run within this call.
    m_manager->performAddAppsOperation();
    EXPECT_EQ(listed, true);
    EXPECT_EQ(m_fullScans + m_partialScans, scans);
}

TEST_F(AppsListManagerTest, AnApplicationTakenOffTheSkipListAtOnceIsLookedForAgain)
{
    // Alpha's bundle shares its executables group with a helper, so the group stays when the
    // bundle leaves it.
    writeTree();
    // Has to be set before the rescan, since the replay reads the script then. The file is
    // reported in the same group as the bundle, so that group still has a member once the bundle
    // is gone.
    m_script[0].executables = {file(QStringLiteral("Library/PrivilegedHelperTools/com.acme.alpha.helper"))};
    m_manager->rescan();
    waitForIdle();
    const QString alpha = path(QStringLiteral("Applications/Alpha.app"));
    ASSERT_EQ(m_manager->findAppItemByAppPath(alpha), app(QStringLiteral("com.acme.alpha")));

    // Skipped, and taken back before the main queue turns: the application no longer holds its
    // bundle, so the operation looks for it again instead of taking it as listed.
    m_manager->updateModelAfterAddToSkipListBundleWithPath(alpha);
    // The lookup by path stops finding the application at once, which is what makes the operation
    // search instead of answering straight away.
    EXPECT_FALSE(m_manager->findAppItemByAppPath(alpha));
    m_manager->getAddAppsOpertion()->addTaskForPath(alpha);
    std::optional<bool> done;
    m_manager->performAddAppsOperationWithCompletion([&](bool ok) { done = ok; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.has_value(); }, 10000));
    EXPECT_EQ(done, true);
    // Exactly one partial scan, for exactly this path, shows that the application was searched for
    // and not taken as already listed.
    EXPECT_EQ(m_partialScans.load(), 1);
    EXPECT_EQ(m_partialPaths, QStringList{alpha});
    waitForIdle();
    const AppsContainerPtr again = app(QStringLiteral("com.acme.alpha"));
    ASSERT_TRUE(again);
    // Being listed is not enough: the application must hold its bundle again, at the same path.
    ASSERT_TRUE(again->getMainBundleDependencyItem());
    EXPECT_EQ(again->getMainBundleDependencyItem()->getPathOfItem(), alpha);
    EXPECT_EQ(m_manager->findAppItemByAppPath(alpha), again);
}

TEST_F(AppsListManagerTest, AnUnreadableHomeMeasuresNothingAndDefersChanges)
{
    writeTree();
    // Set before the rescan, as the manager asks for it through the Environment. The scan still
    // fills the lists; it is the measuring and the later changes that are held back.
    m_homeReadable = false;
    m_manager->rescan();
    waitForIdle();
    const AppsContainerPtr alpha = app(QStringLiteral("com.acme.alpha"));
    ASSERT_TRUE(alpha);
    // Gives measuring time to start if it were going to; checking at once could pass too early.
    QTest::qWait(200);
    EXPECT_FALSE(m_sizes->isCalculating());
    EXPECT_FALSE(alpha->dependenciesContainer()->isSizeCalculated()) << "no sizes without a readable home";
    EXPECT_FALSE(m_manager->canPerformActions());
    const AppsContainerPtr gone = leftover(QStringLiteral("com.gone.app"));
    // No scan is running here, so the removal is held back by the unreadable home alone.
    m_manager->removeFromModelAppItem(gone);
    drainMainQueue();
    EXPECT_EQ(leftover(QStringLiteral("com.gone.app")), gone) << "the change waits";
}

/// The allocated bytes of the item at `path` when it is no folder; else of every entry below it
/// that is no folder and no ".DS_Store", as `du` would add them without the folders.
std::uint64_t expectedSize(const QString &path, bool inside = false)
{
    // lstat, not stat: a symbolic link counts with its own blocks and is not followed, so a link
    // to a folder cannot pull in a foreign tree or a loop. An item that cannot be read adds 0.
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    // st_blocks counts units of 512 bytes: a file with 8 blocks takes 4096 bytes, however short
    // its content. A ".DS_Store" is left out when met inside a folder but counted when it is the
    // item asked for.
    if (!S_ISDIR(st.st_mode))
        return inside && QFileInfo(path).fileName() == QStringLiteral(".DS_Store") ? 0 : std::uint64_t(st.st_blocks) * 512;
    std::uint64_t sum = 0;
    // Hidden brings in dot files, and System brings in broken links and special files, which QDir
    // would otherwise leave out and the sum would miss.
    for (const QString &name : QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        sum += expectedSize(path + QLatin1Char('/') + name, true);
    return sum;
}

TEST_F(AppsListManagerTest, EndToEndOnADemoTree)
{
    const QString root = folder(QStringLiteral("root"));
    QString error;
    const demo::DemoTree tree = demo::writeDemoTree(root, demo::DemoOptions{QStringLiteral("demo"), 12, 600, 3}, &error);
    ASSERT_FALSE(tree.root.isEmpty()) << error.toStdString();
    platform::SystemRoot::set(tree.root, tree.home);
    // The script is built from the demo tree's own records, so the expectations below and the
    // replayed reports share one source.
    m_script.clear();
    for (const demo::DemoApp &demoApp : tree.apps) {
        // An application that is not installed gets an empty bundle path, so replay() reports its
        // files without announcing an application.
        ScriptedApp scripted{demoApp.bundleIdentifier, demoApp.installed ? demoApp.appPath : QString(), {}};
        // QFileInfo::exists follows links and is false for a dangling one; the second test keeps
        // such links in the script. Files that are really absent are dropped.
        for (const QString &f : demoApp.serviceFiles)
            if (QFileInfo::exists(f) || QFileInfo(f).isSymLink())
                scripted.files.append(f);
        m_script.push_back(scripted);
    }
    m_manager->rescan();
    waitForIdle();

    int installed = 0, gone = 0;
    for (const demo::DemoApp &demoApp : tree.apps) {
        SCOPED_TRACE(demoApp.bundleIdentifier.toStdString());
        if (demoApp.installed) {
            ++installed;
            EXPECT_TRUE(app(demoApp.bundleIdentifier));
        } else if (!demoApp.serviceFiles.isEmpty()) {
            ++gone;
            // Remains may show up as a leftover or under an application in the list; both count as
            // found. Removed applications without service files are not checked, as there is
            // nothing to find.
            EXPECT_TRUE(leftover(demoApp.bundleIdentifier) || app(demoApp.bundleIdentifier));
        }
    }
    EXPECT_GT(installed, 0);
    EXPECT_GT(gone, 0) << "the demo tree has remains of removed applications";

    // Every size equals the allocated bytes of the files below it.
    QList<AppsContainerPtr> entries = m_manager->getList()->getAppsWithSort(-1) + m_manager->getLeftovers()->getAppsWithSort(-1);
    // Sizes arrive one by one after the scan, so the comparison starts when every entry in the
    // snapshot has been measured, or the test stops after thirty seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return std::all_of(entries.begin(), entries.end(),
                           [](const AppsContainerPtr &e) { return e->dependenciesContainer()->isSizeCalculated(); });
    }, 30000));
    for (const AppsContainerPtr &entry : entries) {
        SCOPED_TRACE(entry->domainIdentifier()->uniqueIdentifier().toStdString());
        std::uint64_t sum = 0;
        entry->getDependencies()->iterateAllDependencyItemsWithBlock([&](const AppDependencyItemPtr &item) {
            // Other kinds of item are not compared with the disk and add nothing to the sum.
            if (item->getType() != AppDependencyItem::FileKind)
                return;
            EXPECT_EQ(item->getSize(), expectedSize(item->getPath())) << item->getPath().toStdString();
            sum += item->getSize();
        });
        // The entry's total must equal the sum over its file items, so a file counted twice or
        // left out shows here even when each single size is right.
        EXPECT_EQ(std::uint64_t(entry->dependenciesContainer()->getTotalSize()), sum);
    }
}

} // namespace
} // namespace purgo
