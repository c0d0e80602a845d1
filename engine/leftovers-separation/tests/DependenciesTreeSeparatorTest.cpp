/*
 * Builds small application bundles and data files on disk, runs the separation engine over them
 * and checks what comes out: the applications reported to a log, the nodes of the domain tree, the
 * completion count and the report text. A typical test makes its bundles first, then an engine,
 * feeds it through a full scan or direct calls, and drains the main queue before reading results.
 * The services, delegate and log come from the fixture and are shared by the engines of one test,
 * so tests that use several engines clear the log between them. Later tests cover lifetime,
 * concurrent readers and the process-wide shared instance.
 */
#include "engine/leftovers-separation/tests/SeparationTestSupport.h"

#include "engine/leftovers-engine/BundleGroupTree.h"
#include "engine/leftovers-separation/SupportReport.h"

#include <QtCore/QDir>

#include <future>
#include <thread>

namespace purgo::test {
namespace {

// A null node counts as not holding the path, so a lookup that found nothing gives a failed
// expectation and not a crash.
bool nodeHolds(const BundleTreeNodePtr &node, const QString &path)
{
    return node && node->getDependencies().contains(path);
}

class SeparationEngineTest : public SeparationFixture
{
};

TEST_F(SeparationEngineTest, ABundleInsideAnotherRegistersTheOuterBundleFirst)
{
    const QString outer = bundle(QStringLiteral("Suite.app"), QStringLiteral("com.acme.suite"));
    // The inner bundle lies within the folder of the outer one, so the engine can discover the
    // suite from this path alone, by walking up its parents.
    const QString inner = bundle(QStringLiteral("Suite.app/Contents/Library/LoginItems/Agent.app"), QStringLiteral("com.acme.agent"));
    const auto engine = makeEngine();
    runFullScan(engine, {inner});

    // Only the inner path was found, yet the outer application reached the tree first; the
    // inner one is recorded as contained in it, not as an application of its own.
    EXPECT_EQ(m_log->appPaths(), QStringList{outer});
    const BundleTreeNodePtr agent = nodeOf(engine, QStringLiteral("com.acme.agent"));
    ASSERT_NE(agent, nullptr);
    // Domains are compared in their prefixed form: the identifier com.acme.suite appears in the
    // set as bi:com.acme.suite.
    EXPECT_TRUE(agent->containsInDomains().contains(QStringLiteral("bi:com.acme.suite")));
    // The single entry is the suite; the contained agent has a tree node but is not listed as a
    // separated bundle.
    EXPECT_EQ(engine->allSeparatedBundles().size(), 1u);
}

TEST_F(SeparationEngineTest, ABatchOfFoundApplicationsIsRegisteredAsOneAtATimeWouldBe)
{
    // The bundles of a batch are read side by side; what reaches the tree and the delegate, and
    // in which order, must be what registering the paths one by one gives: enclosing bundles
    // first, a path met twice registered twice, paths that name no bundle left out.
    QStringList found;
    // Of the 24 applications, 18 are found directly. The six with i = 0, 4, 8, 12, 16 and 20 get a
    // helper inside; for 0, 8 and 16 the outer path follows its helper, while for 4, 12 and 20 the
    // outer application can be reached through the helper alone.
    for (int i = 0; i < 24; ++i) {
        const QString app = bundle(QStringLiteral("App%1.app").arg(i), QStringLiteral("com.acme.app%1").arg(i));
        if (i % 4 == 0) {
            const QString helper = bundle(QStringLiteral("App%1.app/Contents/Helpers/Helper%1.app").arg(i),
                                          QStringLiteral("com.acme.app%1.helper").arg(i));
            found.append(helper); // before its enclosing bundle, or alone
            if (i % 8 == 0)
                found.append(app);
        } else {
            found.append(app);
        }
    }
    // Index 3 is App2.app, because App0 contributed two entries (helper, then application) ahead
    // of App1 and App2. This is the path met twice; the plain folder and the missing application
    // after it are the ones that name no bundle.
    found.append(found.at(3));
    found.append(folder(QStringLiteral("Plain")));
    found.append(path(QStringLiteral("Gone.app")));

    const auto batch = makeEngine();
    runFullScan(batch, found);
    // Both engines report to the same log, so the batch result is copied out and the log emptied
    // before the second engine starts.
    std::vector<SeparationLog::App> fromBatch;
    {
        const std::lock_guard lock(m_log->lock);
        fromBatch = m_log->apps;
        m_log->apps.clear();
    }
    const auto oneByOne = makeEngine();
    // An empty scan brings the second engine to the state after a finished run before paths are
    // added by hand. Whatever it logged is dropped below, so that the comparison starts from
    // nothing.
    runFullScan(oneByOne, {});
    {
        const std::lock_guard lock(m_log->lock);
        m_log->apps.clear();
    }
    for (const QString &path : std::as_const(found))
        oneByOne->addBundleWithPath(path);
    drainMainQueue();

    const std::lock_guard lock(m_log->lock);
    // The loop below indexes both lists with one counter, so a difference in length has to stop
    // the test here.
    ASSERT_EQ(fromBatch.size(), m_log->apps.size());
    // Guards against two short or empty lists agreeing with each other and proving nothing.
    ASSERT_GT(fromBatch.size(), 20u);
    for (std::size_t i = 0; i < fromBatch.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(fromBatch[i].path, m_log->apps[i].path);
        EXPECT_EQ(fromBatch[i].domain, m_log->apps[i].domain);
        EXPECT_EQ(fromBatch[i].visible, m_log->apps[i].visible);
    }
    // The order of the separated bundles is not part of the promise being tested, so both lists
    // are sorted; the order of registration was already compared entry by entry above.
    QStringList batchBundles;
    QStringList serialBundles;
    for (const auto &item : batch->allSeparatedBundles())
        batchBundles.append(item->bundle()->getPath());
    for (const auto &item : oneByOne->allSeparatedBundles())
        serialBundles.append(item->bundle()->getPath());
    batchBundles.sort();
    serialBundles.sort();
    EXPECT_EQ(batchBundles, serialBundles);
}

TEST_F(SeparationEngineTest, OnlyPathsThatNameABundleAreRegistered)
{
    // The initialisers create the folder and the bundle on disk as the table is built, whereas the
    // missing application is just a path with nothing behind it.
    struct Row
    {
        const char *name;
        QString path;
        bool registered;
    } rows[] = {
        {"plain folder", folder(QStringLiteral("Notes")), false},
        {"missing application", path(QStringLiteral("Gone.app")), false},
        {"application", bundle(QStringLiteral("Editor.app"), QStringLiteral("com.acme.editor")), true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The log outlives each row's engine, so it is emptied to keep one row's applications from
        // answering for the next.
        m_log->apps.clear();
        const auto engine = makeEngine();
        runFullScan(engine, {row.path});
        EXPECT_EQ(m_log->appPaths().contains(row.path), row.registered);
        EXPECT_EQ(m_log->completions > 0, true);
    }
}

TEST_F(SeparationEngineTest, FoundIdentifiersGetDomainsUnlessAKnownDomainLiesInsideThem)
{
    const QString editor = bundle(QStringLiteral("Editor.app"), QStringLiteral("com.acme.editor"));
    // What decides is where the known domain com.acme.editor sits in the found identifier. At
    // position 0, as in com.acme.editor.helper, the identifier gets its own node; after a prefix,
    // as in ABCDE12345.com.acme.editor, it gets none, and letter case makes no difference.
    struct Row
    {
        const char *name;
        QString identifier;
        bool strong;
        bool created;
    } rows[] = {
        {"no node found", QStringLiteral("com.beta.tool"), false, true},
        {"known domain at the start", QStringLiteral("com.acme.editor.helper"), true, true},
        {"known domain after a prefix", QStringLiteral("ABCDE12345.com.acme.editor"), true, false},
        {"known domain after a group prefix, other case", QStringLiteral("group.COM.acme.Editor"), false, false},
    };
    // One engine serves all rows, so nodes made by earlier rows are still in the tree when later
    // identifiers arrive.
    const auto engine = makeEngine();
    runFullScan(engine, {editor});
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        engine->onFoundBundleIdItem(std::make_shared<const BundleIdItem>(row.identifier, row.strong));
        const BundleTreeNodePtr node = nodeOf(engine, row.identifier);
        EXPECT_EQ(node != nullptr, row.created);
        if (node) {
            // The node takes over the strong flag of the item that created it: false for
            // com.beta.tool, true for com.acme.editor.helper.
            EXPECT_EQ(node->isStrongAppReference(), row.strong);
        }
    }
}

TEST_F(SeparationEngineTest, ARefreshRegistersEveryEarlierApplicationAgainAndRunsEveryStep)
{
    const QString found = bundle(QStringLiteral("Found.app"), QStringLiteral("com.acme.found"));
    const QString added = bundle(QStringLiteral("Added.app"), QStringLiteral("com.acme.added"));
    const auto engine = makeEngine();
    runFullScan(engine, {found});
    engine->addUserSelectedApps({added}, m_delegate);
    drainMainQueue();
    // Right after the call that introduced it, a picked path counts as new as well as selected.
    EXPECT_TRUE(engine->isNewUserSelectedPath(added));

    m_log->apps.clear();
    m_statuses.clear();
    // An empty list adds nothing but still starts a complete run, which makes it the way to
    // refresh.
    engine->addUserSelectedApps({}, m_delegate);
    drainMainQueue();

    // Both lists are sorted because the test fixes which applications are registered again, not
    // their order. One came from the scan and the other from the user, so both sources must be
    // remembered.
    QStringList paths = m_log->appPaths();
    paths.sort();
    QStringList expected{added, found};
    expected.sort();
    EXPECT_EQ(paths, expected);
    EXPECT_TRUE(engine->isUserSelectedPath(added));
    // The second call ends the path's time as new, while its selection lasts until it is dropped
    // explicitly.
    EXPECT_FALSE(engine->isNewUserSelectedPath(added));
    // The completion count was not reset with the log: one for the full scan and one for each of
    // the two calls to addUserSelectedApps.
    EXPECT_EQ(m_log->completions, 3);
    EXPECT_TRUE(engine->isCanBeUsed());
    for (const char *step : {"Processing old apps...", "Adding new apps...", "Adding sub apps...", "Adding steam apps...",
                             "Start search dependencies...", "Start reseparateGroupItems...", "Start moveSubAppsDomains...",
                             "Start add dependencies...", "End add dependencies..."})
        EXPECT_TRUE(m_statuses.contains(QString::fromLatin1(step))) << step;

    engine->dropUserSelectedApp(added);
    EXPECT_FALSE(engine->isUserSelectedPath(added));
}

TEST_F(SeparationEngineTest, ChangedIdentifiersMoveTheirFilesIntoTheDeepestMatchingBranch)
{
    // In the first row acme.editor matches the tail of com.acme.editor, so its file must move to
    // that node. In the second nothing matches zeta.tool, so the file is expected under a node of
    // that same name.
    struct Row
    {
        const char *name;
        QString changed;
        QString target; // the node that should hold the file afterwards
    } rows[] = {
        {"continues com.acme.editor", QStringLiteral("acme.editor"), QStringLiteral("com.acme.editor")},
        {"first component under no top level", QStringLiteral("zeta.tool"), QStringLiteral("zeta.tool")},
    };
    const QString editor = bundle(QStringLiteral("Editor.app"), QStringLiteral("com.acme.editor"));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh engine for each row keeps nodes and files of the previous row from influencing
        // where this file lands.
        const auto engine = makeEngine();
        runFullScan(engine, {editor});
        const QString file = homeFile(QStringLiteral("Library/Caches/") + row.changed + QStringLiteral("/cache.db"));
        ASSERT_TRUE(engine->separatorAddDepItem(depItem(file, kCaches), DomainBundleIdentifier::make(row.changed)));
        // The file is placed under the changed identifier before the identifier is announced as
        // changed, so the call below has something to move.
        m_changedIds = {row.changed};
        engine->reseparateGroupItems();
        EXPECT_TRUE(nodeHolds(nodeOf(engine, row.target), file));
    }
}

TEST_F(SeparationEngineTest, ADelegateThatGoesMidRunGetsNothingMoreAndTheEngineStillFinishes)
{
    const QString editor = bundle(QStringLiteral("Editor.app"), QStringLiteral("com.acme.editor"));
    homeFile(QStringLiteral("Library/Caches/com.acme.editor/cache.db"));
    // Held here only, with the type the engine takes, so that dropping it ends it.
    std::shared_ptr<DependenciesTreeSeparatorDelegate> delegate = std::move(m_delegate);
    // The capture by reference lets the search drop the test's own pointer in the middle of the
    // run. The order matters: the application is reported while the delegate lives, the delegate
    // goes, and then the search ends.
    m_services.startAppsSearch = [&delegate, editor](const std::weak_ptr<AppsSearcherDelegate> &weak) -> std::shared_ptr<AppsSearcherBase> {
        const auto engine = weak.lock();
        engine->onFoundAppsPaths({editor});
        delegate.reset();
        engine->onAppsSearchComplete();
        // The search has already completed inside this call, so there is no running searcher to
        // hand back.
        return nullptr;
    };
    const auto engine = makeEngine();
    engine->tryToFindDependenciesUsingDelegate(delegate);
    drainMainQueue();

    EXPECT_EQ(m_log->appPaths(), QStringList{editor});
    // The cache file exists on disk, but files are reported after the search ends, when the
    // delegate is gone. The log still holds the application reported earlier.
    EXPECT_TRUE(m_log->files.empty());
    EXPECT_EQ(m_log->completions, 0);
    EXPECT_TRUE(engine->isCanBeUsed());
}

TEST_F(SeparationEngineTest, AnEngineLetGoFreesItsTreeWhetherOrNotItsRunEnded)
{
    // The statistics of the tree's nodes name nodes of the same tree; the tree must go with the
    // engine all the same, also when a run stops before its results (which drop those names).
    const QString editor = bundle(QStringLiteral("Editor.app"), QStringLiteral("com.acme.editor"));
    const QString cache = homeFile(QStringLiteral("Library/Caches/com.acme.editor/cache.db"));
    struct Row
    {
        const char *name;
        bool fullScan;
    } rows[] = {
        {"items placed, no results yet", false},
        {"a whole scan", true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto engine = makeEngine();
        if (row.fullScan) {
            runFullScan(engine, {editor});
        } else {
            // Items are placed by direct calls, so this row has a filled tree without the results
            // stage of a run.
            EXPECT_TRUE(engine->addDepItem(depItem(editor, kExecutables)));
            EXPECT_TRUE(engine->addDepItem(depItem(cache, kCaches), DepFileItemPtr(), false,
                                           DomainBundleIdentifier::make(QStringLiteral("com.acme.editor"))));
        }
        BundleTreeNodePtr node = nodeOf(engine, QStringLiteral("com.acme.editor"));
        ASSERT_TRUE(node);
        // Without statistics on the node there would be no references between nodes, and the
        // release checks below would pass without testing anything.
        ASSERT_TRUE(node->currentNodeStats()) << "the application was counted";
        // Weak references observe the objects without keeping them alive; the root pointer
        // returned by the getter is a temporary that is gone after its statement.
        const std::weak_ptr<BundleTreeNode> nodeGone = node;
        const std::weak_ptr<RootTreeNode> rootGone = engine->rootTreeElement();
        const std::weak_ptr<DependenciesTreeSeparator> engineGone = engine;
        // The test's own strong reference to the node has to go first, or the node would outlive
        // the engine because of the test itself.
        node.reset();
        engine.reset();
        drainMainQueue();
        // A surviving engine would keep its tree, so the two checks below mean something only once
        // the engine is known to be gone.
        ASSERT_TRUE(engineGone.expired());
        EXPECT_TRUE(rootGone.expired());
        EXPECT_TRUE(nodeGone.expired());
    }
}

TEST_F(SeparationEngineTest, ReadersSeeNothingWhileARunChangesTheEngine)
{
    const QString editor = bundle(QStringLiteral("Editor.app"), QStringLiteral("com.acme.editor"));
    std::promise<void> reached;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // Atomic because the test thread sets it while the run, on another thread, reads and clears
    // it. It stays false during the first scan so that the scan passes this step without stopping.
    std::atomic<bool> hold{false};
    m_services.updateStatus = [&](const QString &status) {
        if (hold && status == QLatin1String("Start add dependencies...")) {
            // Cleared before signalling, since setting the value of a promise a second time would
            // throw.
            hold = false;
            reached.set_value();
            released.wait();
        }
    };
    const auto engine = makeEngine();
    const auto identifier = DomainBundleIdentifier::make(QStringLiteral("com.acme.editor"));
    // An engine that has not completed a run is treated like one in the middle of a run: it is not
    // usable and lookups return null.
    EXPECT_FALSE(engine->isCanBeUsed());
    EXPECT_EQ(engine->getTreeForDomainIdentifier(identifier), nullptr);
    runFullScan(engine, {editor});
    ASSERT_TRUE(engine->isCanBeUsed());
    EXPECT_NE(engine->getTreeForDomainIdentifier(identifier), nullptr);

    hold = true;
    // The run needs its own thread, because it will block in the status callback while this thread
    // makes its checks.
    std::thread run([&] { engine->addUserSelectedApps({}, m_delegate); });
    // From here until the release the run is known to be paused inside its work, so the checks do
    // not depend on timing.
    reached.get_future().wait();
    EXPECT_FALSE(engine->isCanBeUsed());
    EXPECT_EQ(engine->getTreeForDomainIdentifier(identifier), nullptr);
    EXPECT_TRUE(engine->allSeparatedBundles().empty());
    // A refused read returns false and leaves the callback uncalled; a call would record a
    // failure.
    EXPECT_FALSE(engine->readSeparationState([](const auto &) { ADD_FAILURE() << "read during a run"; }));
    // The release must come before the join, otherwise the two threads would wait for each other
    // for ever.
    release.set_value();
    run.join();
    drainMainQueue();

    EXPECT_TRUE(engine->isCanBeUsed());
    EXPECT_NE(engine->getTreeForDomainIdentifier(identifier), nullptr);
    EXPECT_EQ(engine->allSeparatedBundles().size(), 1u);
    bool read = false;
    EXPECT_TRUE(engine->readSeparationState([&](const DependenciesTreeSeparator::SeparationState &state) {
        // The root is fetched from inside the read callback, so that getter must not wait for the
        // read to finish.
        read = state.rootTree == engine->rootTreeElement();
    }));
    EXPECT_TRUE(read);
}

TEST_F(SeparationEngineTest, TheSharedEngineIsOneAndARecreationKeepsTheScanningListener)
{
    struct Listener final : ScanningDirectoryNameListener
    {
        void onScanningDirectoryChangedWithDirectoryName(const QString &name) override { names.append(name); }
        void onStartSearchingForDependencies() override { ++starts; }
        QStringList names;
        int starts = 0;
    };
    DependenciesTreeSeparator::setSharedServices(testServices());
    // Removes an engine left by earlier code, so that the threads below compete to create the
    // first one.
    DependenciesTreeSeparator::setShared(nullptr);
    EXPECT_EQ(DependenciesTreeSeparator::currentInstance(), nullptr);

    std::vector<std::shared_ptr<DependenciesTreeSeparator>> seen(6);
    std::vector<std::thread> threads;
    // Each thread writes to its own slot of a vector that is not resized meanwhile, so the results
    // need no lock; the joins make them visible here.
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = DependenciesTreeSeparator::GetInstance(); });
    for (std::thread &thread : threads)
        thread.join();
    for (const auto &engine : seen)
        EXPECT_EQ(engine, seen.front());

    const auto listener = std::make_shared<Listener>();
    seen.front()->setScanningDirectoryNameListener(listener);
    const auto recreated = DependenciesTreeSeparator::RecreateInstance();
    // The old engine is still held in the vector, so its address cannot have been reused and the
    // inequality is conclusive.
    EXPECT_NE(recreated, seen.front());
    EXPECT_EQ(DependenciesTreeSeparator::GetInstance(), recreated);
    EXPECT_EQ(recreated->scanningDirectoryNameListener(), listener);
    recreated->onStartScanningPath(QStringLiteral("/Applications"));
    EXPECT_EQ(listener->names, QStringList{QStringLiteral("/Applications")});

    // Set while no engine exists, the listener goes to the first one made, however it is made,
    // without one being made for it; set while one exists, it goes to that one.
    for (const bool recreate : {false, true}) {
        SCOPED_TRACE(recreate ? "recreated" : "made on first use");
        DependenciesTreeSeparator::setShared(nullptr);
        const auto waiting = std::make_shared<Listener>();
        DependenciesTreeSeparator::setSharedScanningDirectoryNameListener(waiting);
        EXPECT_EQ(DependenciesTreeSeparator::currentInstance(), nullptr);
        const auto made = recreate ? DependenciesTreeSeparator::RecreateInstance() : DependenciesTreeSeparator::GetInstance();
        EXPECT_EQ(made->scanningDirectoryNameListener(), waiting);
        EXPECT_EQ(DependenciesTreeSeparator::RecreateInstance()->scanningDirectoryNameListener(), waiting) << "carried over";
        // An engine exists at this point, so the new listener replaces the carried-over one at
        // once and is not kept for a later engine.
        const auto newer = std::make_shared<Listener>();
        DependenciesTreeSeparator::setSharedScanningDirectoryNameListener(newer);
        EXPECT_EQ(DependenciesTreeSeparator::GetInstance()->scanningDirectoryNameListener(), newer);
    }
    DependenciesTreeSeparator::setShared(nullptr);
    // The waiting listener was used up by the engine that received it, so an engine made after a
    // plain reset starts without one.
    EXPECT_EQ(DependenciesTreeSeparator::GetInstance()->scanningDirectoryNameListener(), nullptr) << "nothing left waiting";

    // The shared engine and its services are process-wide, so they are cleared to keep this
    // fixture's services from reaching other tests.
    DependenciesTreeSeparator::setShared(nullptr);
    DependenciesTreeSeparator::setSharedServices({});
}

TEST_F(SeparationEngineTest, WhatTheEngineShowsOfAnApplication)
{
    m_skipPaths = {path(QStringLiteral("Skipped"))};
    // Three rows are hidden for different reasons, but just the one under the skipped folder is
    // flagged as being in the skip list; the Trash and an enclosing application hide without that
    // flag.
    struct Row
    {
        const char *name;
        QString path;
        bool shown;
        bool inSkipList;
    } rows[] = {
        {"plain", bundle(QStringLiteral("Editor.app"), QStringLiteral("com.acme.editor")), true, false},
        {"in the Trash", homeBundle(QStringLiteral(".Trash/Old.app"), QStringLiteral("com.acme.old")), false, false},
        {"under a skipped folder", bundle(QStringLiteral("Skipped/Tool.app"), QStringLiteral("com.acme.tool")), false, true},
        {"inside another application", bundle(QStringLiteral("Editor.app/Contents/Helpers/Helper.app"), QStringLiteral("com.acme.helper")),
         false, false},
    };
    const auto engine = makeEngine();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const BundleDepFileItemPtr item = bundleItem(row.path);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(engine->isCanShowAppWithInfo(item), row.shown);
        EXPECT_EQ(item->isInSkipList, row.inSkipList);
    }
    EXPECT_FALSE(engine->isCanShowAppWithInfo(nullptr));

    // An application the user picked is shown even under a skipped folder.
    const QString picked = rows[2].path;
    engine->addUserSelectedApps({picked}, m_delegate);
    drainMainQueue();
    EXPECT_TRUE(engine->isCanShowAppWithInfo(bundleItem(picked)));
}

TEST_F(SeparationEngineTest, SkipTestsAndAliasesRefuseWhatIsMissing)
{
    const auto engine = makeEngine();
    // The skip list takes identifiers in their prefixed form, while the checks below build theirs
    // from the bare com.acme.skipped; both must come to the same key.
    engine->changeSkipUniqueIdentifiers({QStringLiteral("bi:com.acme.skipped")});
    // A missing domain counts as skipped, whereas a missing path, below, counts as not selected.
    EXPECT_TRUE(engine->isSkipDomainIdentifier(nullptr));
    EXPECT_TRUE(engine->isSkipDomainIdentifier(DomainBundleIdentifier::make(QStringLiteral("com.acme.skipped"))));
    EXPECT_FALSE(engine->isSkipDomainIdentifier(DomainBundleIdentifier::make(QStringLiteral("com.acme.kept"))));
    EXPECT_FALSE(engine->isUserSelectedPath(std::nullopt));
    EXPECT_FALSE(engine->isNewUserSelectedPath(std::nullopt));

    EXPECT_FALSE(engine->addAliasPath(QString(), 16));
    EXPECT_TRUE(engine->addAliasPath(QStringLiteral("/a"), 16));
    EXPECT_TRUE(engine->addAliasPath(QStringLiteral("/b"), 17));
    // Adding the same path and type again still returns true, yet the enumeration below gives two
    // entries, so the repeat is not stored twice.
    EXPECT_TRUE(engine->addAliasPath(QStringLiteral("/a"), 16));
    QStringList seen;
    engine->enumerateAliasesWithBlock([&seen](const QString &aliasPath, std::int32_t type) { seen.append(aliasPath + QString::number(type)); });
    // An empty callback must be accepted quietly; calling an empty std::function would throw.
    engine->enumerateAliasesWithBlock({});
    // Each entry is the path with its type appended, such as /a and 16 giving /a16, and sorting
    // makes the check independent of the enumeration order.
    seen.sort();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("/a16"), QStringLiteral("/b17")}));
}

TEST_F(SeparationEngineTest, TheReportReadsTheLastSeparationAndNothingBeforeItEnds)
{
    const QString editor = bundle(QStringLiteral("Editor.app"), QStringLiteral("com.acme.editor"));
    const auto engine = makeEngine();
    // The text built from default input serves as the baseline for "nothing to report", so the
    // test does not depend on its wording.
    const QString empty = SeparationReportTexts::build({}).separationInfo;
    EXPECT_EQ(engine->reportTexts().separationInfo, empty);

    const QString finderData = homeFile(QStringLiteral("Library/Application Support/Editor/.DS_Store"));
    const QString unplaced = homeFile(QStringLiteral("Library/Application Support/Qwxz/data"));
    runFullScan(engine, {editor});
    ASSERT_TRUE(engine->addDepItem(depItem(finderData, kSupport)));
    // No known application matches the folder Qwxz, so the item is refused; the report must list
    // it all the same, next to the placed one.
    EXPECT_FALSE(engine->addDepItem(depItem(unplaced, kSupport)));
    const QString info = engine->reportTexts().separationInfo;
    EXPECT_NE(info, empty);
    EXPECT_TRUE(info.contains(finderData));
    EXPECT_TRUE(info.contains(unplaced));
    EXPECT_TRUE(info.contains(QStringLiteral("com.acme.editor")));

    // Withdrawing usability hides the separation from the report again, although the engine has
    // just described it in full.
    engine->markAsCannotBeUsed();
    EXPECT_EQ(engine->reportTexts().separationInfo, empty);
}

} // namespace
} // namespace purgo::test
