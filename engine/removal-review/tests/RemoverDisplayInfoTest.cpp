/*
 * Drives RemoverDisplayInfo, the model behind the removal review, from adding rows through the
 * readiness check and one or more runs to the account of what went and what stayed.
 * ScriptedPipeline stands in for the removal itself: it deletes files, tells the progress listener
 * what went and keeps the failures, from which the model splits application rows and later joins
 * them again. The order is fixed: add rows, let the readiness check finish on the manual clock and
 * the main queue, then run. The last two tests work on RemoveDisplayInfoRemoveTree alone, which
 * adds up sizes so that nested paths count once.
 */
#include "engine/removal-review/RemoverDisplayInfo.h"

#include "engine/apps-list/AppsListManager.h"
#include "platform/Clock.h"
#include "engine/removal-engine/DependencyDisplaySource.h"
#include "engine/removal-review/RemovePossibilityChecker.h"
#include "engine/removal-review/RemoveRequests.h"
#include "engine/removal-review/tests/ReviewTestSupport.h"
#include "engine/removal-tasks/ScriptObjects.h"
#include "foundation/utilities/AppErrors.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtTest/QTest>

#include <unistd.h>

namespace purgo::test {
namespace {

/// A pipeline whose run is a script of the test: it reports what it removed and what stayed.
class ScriptedPipeline final : public RemovalPipeline
{
public:
    using Run = std::function<void(ScriptedPipeline &pipeline, const std::shared_ptr<MultiStepRemoverData> &data)>;
    explicit ScriptedPipeline(Run run) : m_run(std::move(run)) {}

    void setContext(const std::optional<QString> &context) override { this->context = context; }
    // The whole run happens inside this call and the completion is called before it returns, so a
    // test can check the outcome right after run(). The data is stored first, which lets a test
    // look at what the attempt was given.
    void startUsing(const std::shared_ptr<MultiStepRemoverData> &data, std::function<void()> completion) override
    {
        this->data = data;
        m_run(*this, data);
        completion();
    }
    void stop() override { ++stops; }
    bool canStop() const override { return false; }
    bool wasStopped() const override { return stoppedEarly; }
    std::optional<QList<UnifiedRemoveErrorInfoPtr>> notRemovedInfo() const override { return notRemoved; }
    QSet<QString> removeFromVolumes() override { return {QStringLiteral("/")}; }

    /// Reports every item of the run removed except `keep`, which stays with `error`.
    static Run removeAllBut(const QStringList &keep, std::optional<platform::Error> error)
    {
        // Both values are captured by copy, because the script is called long after removeAllBut
        // has returned.
        return [keep, error](ScriptedPipeline &pipeline, const std::shared_ptr<MultiStepRemoverData> &data) {
            QList<UnifiedRemoveItemPtr> removed;
            QList<UnifiedRemoveErrorInfoPtr> failed;
            for (const UnifiedRemoveItemPtr &item : data->unifiedRemoverItems.value_or(QList<UnifiedRemoveItemPtr>())) {
                // One path found in keep holds back the whole item. The texts have to be equal; a
                // path below a kept folder doesn't match.
                const auto paths = item->unifiedRemoveItemPaths();
                const bool stays = std::any_of(keep.begin(), keep.end(), [&](const QString &path) { return paths.contains(path); });
                if (stays)
                    failed.append(std::make_shared<const UnifiedRemoveErrorInfo>(item, error));
                else
                    removed.append(item);
            }
            // The files go, as the real run would take them.
            for (const UnifiedRemoveItemPtr &item : removed) {
                // QFile::remove doesn't delete folders, so a folder handled by this script is
                // reported as removed but stays on disk. Tests that need folders to go use
                // trashAllBut.
                for (const QString &path : item->unifiedRemoveItemPaths())
                    QFile::remove(path);
            }
            // The data holds its listener weakly, so it may be gone by now. Removed items are
            // reported here, while the failed ones are left in notRemoved, where notRemovedInfo()
            // hands them out.
            if (const auto listener = data->unifiedRemoverProgressListener.lock())
                listener->ondidRemoveItems(removed);
            pipeline.notRemoved = failed;
        };
    }

    std::optional<QString> context;
    std::shared_ptr<MultiStepRemoverData> data;
    // Stays nullopt until a script sets it, which differs from an empty list, where a run did
    // report and nothing failed.
    std::optional<QList<UnifiedRemoveErrorInfoPtr>> notRemoved;
    int stops = 0;
    bool stoppedEarly = false; // the run reports that a stop kept items from being removed

private:
    Run m_run;
};

// Appends a mark for scripts that need administrator rights, so that one comparison of lists
// covers the texts, their order and the rights.
QStringList scriptTexts(const std::shared_ptr<CompoundBashScript> &script)
{
    QStringList texts;
    for (const BashScriptPtr &part : script->scripts())
        texts.append(part->buildScript() + (part->requireAdminPrivileges() ? QStringLiteral(" [admin]") : QString()));
    return texts;
}

// Keeps everything the model asked for or reported (pipelines, script requests, removed paths) in
// fields that the tests read afterwards. The lambdas given to the model capture this fixture, so a
// model must not outlive its test.
class RemoverDisplayInfoTest : public ReviewFixture
{
protected:
    void SetUp() override
    {
        ReviewFixture::SetUp();
        clock = std::make_shared<platform::ManualClock>();
        platform::Clock::setDefaultClock(clock);
    }
    void TearDown() override
    {
        // Timers are cancelled while the clock is still at hand and before the base fixture is
        // taken down, so none can fire into a test that has ended.
        clock->cancelAllTimers();
        platform::Clock::setDefaultClock(nullptr);
        ReviewFixture::TearDown();
    }

    /// A model whose attempts run `runs` in turn.
    std::shared_ptr<RemoverDisplayInfo> model(QList<ScriptedPipeline::Run> runs)
    {
        RemoverDisplayInfo::Environment env;
        // The lambda is mutable and owns its copy of the list, taking one script per attempt. With
        // two scripts the first run gets the first, a retry the second, and a third attempt would
        // find the list empty and remove everything. Each pipeline is kept, so pipelines.size() is
        // the number of attempts.
        env.makePipeline = [this, runs]() mutable {
            auto pipeline = std::make_shared<ScriptedPipeline>(runs.isEmpty() ? ScriptedPipeline::removeAllBut({}, std::nullopt)
                                                                              : runs.takeFirst());
            pipelines.append(pipeline);
            return pipeline;
        };
        // Notes each request together with the leftover flag, so a test can check how often and
        // for which application scripts were asked. Requests for the scripts after removal are not
        // noted.
        env.preremovalScripts = [this](const DomainIdentifierPtr &id, bool leftover) {
            asked.append(id->uniqueIdentifier() + (leftover ? QStringLiteral(" leftover") : QString()));
            return pre;
        };
        env.postremovalScripts = [this](const DomainIdentifierPtr &, bool) { return post; };
        // With this setting off, run(nullptr, false) counts as a removal to the Trash, and only
        // true as the second argument makes it a permanent one.
        env.removeFilesPermanently = [] { return false; };
        env.onRemovedPaths = [this](const QSet<QString> &paths) { removedPaths.unite(paths); };
        return RemoverDisplayInfo::make(env);
    }

    /// A row for a path handed over as the Trash monitor hands it over: no size, no count.
    std::pair<FastRemoveItemPtr, ReviewDisplayItemPtr> handedOver(const QString &path)
    {
        // The item is returned along with its row so that a test can hold on to it while the
        // measuring goes on.
        const FastRemoveItemPtr item = FastRemoveItem::makeWithPathForRemove(PathForRemove::make(path, kSupport, QStringLiteral("com.example.tool")));
        return {item, item->buildReviewDisplayItem()};
    }

    /// Runs the readiness check until it ends, while the shared size calculation measures.
    bool waitUntilReady(const std::shared_ptr<RemoverDisplayInfo> &info)
    {
        info->checkPossibilityToRunWithListener(nullptr);
        // Two kinds of time meet here: the measuring takes real time, while the passes of the
        // check follow the manual clock. Each poll therefore moves the clock by one pass and
        // drains the queue, since without that the check would never look again. It gives up after
        // 10 seconds.
        return QTest::qWaitFor([&] {
            clock->advance(RemoveDisplayInfoRemovePossibilityChecker::PassIntervalMs);
            drainMainQueue();
            return info->isPossibleToRun();
        }, 10000);
    }

    /// Runs the readiness check to its end.
    void makeReady(const std::shared_ptr<RemoverDisplayInfo> &info)
    {
        info->checkPossibilityToRunWithListener(nullptr);
        // A single pass without any waiting is enough only if all sizes and counts are known
        // already; rows from handedOver need waitUntilReady. The ASSERT below leaves just this
        // helper, so after a failure the calling test still goes on.
        clock->advance(0);
        drainMainQueue();
        ASSERT_TRUE(info->isPossibleToRun());
    }

    std::shared_ptr<RemoveDisplayAppItem> appRow(const AppsContainerPtr &app, RemoveDisplayAppItemRemoveType type = RemoveDisplayAppItemRemoveType::Whole)
    {
        return RemoveDisplayAppItemFactory{AppsContainerDisplaySource::make(app), std::nullopt, type}.buildItem();
    }

    std::shared_ptr<platform::ManualClock> clock;
    QList<std::shared_ptr<ScriptedPipeline>> pipelines;
    QList<KnowledgeRecordRemovalScriptsPtr> pre;
    QList<KnowledgeRecordRemovalScriptsPtr> post;
    QStringList asked;
    QSet<QString> removedPaths;
};

TEST_F(RemoverDisplayInfoTest, AnEmptyModel)
{
    const auto info = model({});
    EXPECT_TRUE(info->isAllOperationsPermormedSuccessfuly());
    // The progress is a float widened to double. 0.99f is not the double 0.99, so the expected
    // value has to take the same way or the comparison fails.
    EXPECT_DOUBLE_EQ(info->currentProgress(), double(0.99f));
    EXPECT_EQ(info->calculateTotalSize(), 0u);
    info->addReviewDisplayItem(nullptr);
    const AppsContainerPtr empty = addApp(QStringLiteral("com.example.empty"), {});
    info->addReviewDisplayItem(appRow(empty));
    EXPECT_TRUE(info->items().isEmpty()) << "an application row without files is empty";
    EXPECT_EQ(info->countOfItemsForPerformOperations(), 0);

    const AppsContainerPtr app = addApp(QStringLiteral("com.example.tool"), {{file(QStringLiteral("Prefs/a.plist")), kPreferences}});
    const auto row = appRow(app);
    info->addReviewDisplayItem(row);
    // Adding the same row again changes nothing: one row, one operation.
    info->addReviewDisplayItem(row);
    EXPECT_EQ(info->items().size(), 1);
    EXPECT_EQ(info->countOfItemsForPerformOperations(), 1);
    // Without a finished readiness check run() returns without making a pipeline, even though
    // there is something to remove.
    info->run(nullptr, false);
    EXPECT_TRUE(pipelines.isEmpty()) << "no attempt before the check completed";
}

TEST_F(RemoverDisplayInfoTest, ScriptsForEveryVersionAndForLeftovers)
{
    // Each version gets one script. 1.2 fits both "^1\." and the script without a pattern, yet
    // only pre-v1 is run for it; 2.0 gets pre-v2, which needs administrator rights. A leftover has
    // no version to match, so pre-any is left for it.
    pre = {std::make_shared<KnowledgeRecordRemovalScripts>(QList<CustomRemovalScriptPtr>{
        std::make_shared<CustomRemovalScript>(QStringLiteral("pre-v1"), QStringLiteral("^1\\."), false),
        std::make_shared<CustomRemovalScript>(QStringLiteral("pre-v2"), QStringLiteral("^2\\."), true),
        std::make_shared<CustomRemovalScript>(QStringLiteral("pre-any"), std::nullopt, false)})};
    post = {std::make_shared<KnowledgeRecordRemovalScripts>(
        QList<CustomRemovalScriptPtr>{std::make_shared<CustomRemovalScript>(QStringLiteral("post-any"), std::nullopt, false)})};

    const AppsContainerPtr app = addApp(QStringLiteral("com.example.tool"), {{file(QStringLiteral("Prefs/tool.plist")), kPreferences}});
    // Two bundles with the same identifier but different versions, so one application counts with
    // both 1.2 and 2.0 among the affected ones.
    app->dependenciesContainer()->addAppDependencyItem(bundleDependency(QStringLiteral("Applications/Tool.app"), QStringLiteral("com.example.tool"), QStringLiteral("1.2")));
    app->dependenciesContainer()->addAppDependencyItem(bundleDependency(QStringLiteral("Old/Tool.app"), QStringLiteral("com.example.tool"), QStringLiteral("2.0")));
    const QString homeCache = modelHome() + QStringLiteral("/Library/Caches/com.example.tool.db");
    writeFile(homeCache, "x");
    app->dependenciesContainer()->addAppDependencyItem(item(homeCache, kCaches, 1));
    const AppsContainerPtr gone = addApp(QStringLiteral("com.example.gone"), {{file(QStringLiteral("Support/gone.db")), kSupport}}, true);
    drainMainQueue();

    const auto info = model({});
    info->setContext(QStringLiteral("Applications"));
    info->addReviewDisplayItem(appRow(app));
    info->addReviewDisplayItem(appRow(gone, RemoveDisplayAppItemRemoveType::Partial));
    makeReady(info);
    info->run(nullptr, false);
    ASSERT_EQ(pipelines.size(), 1);
    const auto &data = pipelines.first()->data;
    EXPECT_EQ(pipelines.first()->context, QStringLiteral("Applications"));

    EXPECT_EQ(info->affectedApps().value(QStringLiteral("bi:com.example.tool")), (QSet<QString>{QStringLiteral("1.2"), QStringLiteral("2.0")}));
    // One script per version, then the leftover's script chosen without a version; the
    // unversioned after-script once per version and once for the leftover.
    EXPECT_EQ(scriptTexts(data->compoundBashScriptBeforeRemove),
              (QStringList{QStringLiteral("pre-v1"), QStringLiteral("pre-v2 [admin]"), QStringLiteral("pre-any")}));
    EXPECT_EQ(scriptTexts(data->compoundBashScriptAfterRemove),
              (QStringList{QStringLiteral("post-any"), QStringLiteral("post-any"), QStringLiteral("post-any")}));
    // Scripts are asked for once per application, not once per version: com.example.tool has two
    // versions but appears once.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("bi:com.example.tool"), QStringLiteral("bi:com.example.gone leftover")}));

    // The folders that hold the removed files were never listed: none is a candidate.
    EXPECT_EQ(data->emptyFoldersForRemove.value_or(QStringList{QStringLiteral("none")}), QStringList());
    EXPECT_TRUE(info->isLastTimeRemovedToTrash());
    EXPECT_TRUE(info->isAllOperationsPermormedSuccessfuly());
}

TEST_F(RemoverDisplayInfoTest, AMakersFolderLeftEmptyStaysWhileTheFoldersTheRequestNamedAreCandidates)
{
    // The application's own folder is the maker's only entry: once it goes, the maker's folder
    // is empty, yet the review listed only the application's folder.
    file(QStringLiteral("Support/Cobalt/Weather/state.db"));
    const QString appFolder = path(QStringLiteral("Support/Cobalt/Weather"));
    const QString suite = path(QStringLiteral("Apps/Cobalt Suite"));
    // The folder is empty and has no row of its own, so it can become a candidate only through
    // addEmptyFolderPathForRemove.
    ASSERT_TRUE(QDir().mkpath(suite));
    const AppsContainerPtr app = addApp(QStringLiteral("com.cobalt.weather"), {{appFolder, kSupport}});
    drainMainQueue();

    const auto info = model({});
    info->addReviewDisplayItem(appRow(app));
    info->addEmptyFolderPathForRemove(suite); // a group's own folder, which a request names
    makeReady(info);
    info->run(nullptr, false);
    ASSERT_EQ(pipelines.size(), 1);
    // Exactly one candidate: the named suite. Neither Support/Cobalt, the parent that would be
    // left empty, nor the application's own folder is in the list.
    EXPECT_EQ(pipelines.first()->data->emptyFoldersForRemove.value_or(QStringList()), QStringList{suite});
}

TEST_F(RemoverDisplayInfoTest, AFailedFileSplitsItsApplicationAndARetryJoinsIt)
{
    const QString prefs = file(QStringLiteral("Prefs/tool.plist"));
    const QString caches = file(QStringLiteral("Caches/tool.db"));
    const QString support = file(QStringLiteral("Support/tool"));
    const AppsContainerPtr app =
        addApp(QStringLiteral("com.example.tool"), {{prefs, kPreferences}, {caches, kCaches}, {support, kSupport}});
    const platform::Error sudoers(ErrorExtra::quilloryErrorDomain(), ErrorExtra::sudoersFileHasWrongPermissionsErrorCode);

    // The first attempt leaves the caches file behind with the sudoers error, the second one takes
    // everything it is given.
    const auto info = model({ScriptedPipeline::removeAllBut({caches}, sudoers), ScriptedPipeline::removeAllBut({}, std::nullopt)});
    const auto row = appRow(app);
    info->addReviewDisplayItem(row);
    // A second row of the same file: its bytes are counted once.
    info->addReviewDisplayItem(ReviewDisplayItem::create<RemoveDisplayAppDependencyItem>(AppDependencyDisplaySource::make(dependency(prefs))));
    // Three files of 10 bytes make 30. The second row for the preferences file would bring the sum
    // to 40 if rows were added up instead of paths.
    EXPECT_EQ(info->calculateTotalSize(), 30u);
    makeReady(info);

    info->run(nullptr, false);
    EXPECT_FALSE(info->isProcessing());
    EXPECT_EQ(info->getCountOfErrorsLastTry(), 1);
    EXPECT_TRUE(info->sudoersFileHasIssue());
    // Preferences and support went, 10 bytes each, and the caches file stayed. After one attempt
    // the last try and the total are still the same number.
    EXPECT_EQ(info->getRemovedSizeLastTry(), 20u);
    EXPECT_EQ(info->getTotalRemovedSize(), 20u);
    EXPECT_FALSE(info->isAllOperationsPermormedSuccessfuly());
    // The application row stands aside; its rows stand alone, the failed one with its error.
    EXPECT_EQ(info->itemsThatCanBeCombined(), QList<ReviewDisplayItemPtr>{row});
    // Three rows for the application's files plus the separate row of the preferences file that
    // was added above.
    ASSERT_EQ(info->items().size(), 4);
    EXPECT_FALSE(info->items().contains(row));
    int failed = 0;
    for (const ReviewDisplayItemPtr &item : info->items()) {
        // Rows of files that went have no error. The one that failed carries it and must not be
        // marked as removed, or the retry would have nothing to pick up.
        if (item->removeError()) {
            ++failed;
            EXPECT_FALSE(item->isMarkedAsRemoved());
        }
    }
    EXPECT_EQ(failed, 1);
    EXPECT_TRUE(removedPaths.contains(prefs));
    EXPECT_FALSE(removedPaths.contains(caches));

    // The retry touches only what is left, and the application row comes back whole.
    info->run(nullptr, false);
    ASSERT_EQ(pipelines.size(), 2);
    // Only the caches file is handed over again; passing on files that already went would report
    // them a second time.
    EXPECT_EQ(pipelines[1]->data->unifiedRemoverItems->size(), 1);
    EXPECT_FALSE(info->sudoersFileHasIssue());
    EXPECT_EQ(info->getCountOfErrorsLastTry(), 0);
    EXPECT_TRUE(info->itemsThatCanBeCombined().isEmpty());
    EXPECT_TRUE(info->items().contains(row));
    // The application row has taken the place of its three file rows, and the separate preferences
    // row is still there.
    EXPECT_EQ(info->items().size(), 2);
    EXPECT_TRUE(info->isAllOperationsPermormedSuccessfuly());
    // The total adds up over the attempts, 20 + 10 = 30, while the last try covers only the 10
    // bytes of the retry.
    EXPECT_EQ(info->getTotalRemovedSize(), 30u);
    EXPECT_EQ(info->getRemovedSizeLastTry(), 10u);
    EXPECT_EQ(info->calculateTotalSize(), 30u) << "fixed at the first attempt";
    // The division is done in float before widening, because a quotient that isn't exact would
    // differ from one worked out in double.
    EXPECT_DOUBLE_EQ(info->currentProgress(), double(float(info->countPerformedOperations()) / float(info->countOfItemsForPerformOperations())));
}

TEST_F(RemoverDisplayInfoTest, ARunCountsAsStoppedOnlyWhenTheStopKeptSomething)
{
    const platform::Error denied(QStringLiteral("test"), 13);
    // A run stopped before the caches were begun (they are in no record), and one whose stop
    // came too late to keep anything while the caches failed on their own.
    const struct
    {
        const char *name;
        bool stoppedEarly;
        bool cachesFail;
    } rows[] = {
        {"the stop kept the caches", true, false},
        {"the caches failed", false, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The flag becomes 1 or 0 in the names, which gives each row its own files and its own
        // application. The files of the first row are partly gone by the time the second one runs.
        const QString prefs = file(QStringLiteral("Prefs/%1.plist").arg(row.stoppedEarly));
        const QString caches = file(QStringLiteral("Caches/%1.db").arg(row.stoppedEarly));
        const AppsContainerPtr app =
            addApp(QStringLiteral("com.example.tool%1").arg(row.stoppedEarly), {{prefs, kPreferences}, {caches, kCaches}});
        // Capturing the row by reference holds because the run takes place within the same pass of
        // the loop.
        const auto run = [&row, caches, denied](ScriptedPipeline &pipeline, const std::shared_ptr<MultiStepRemoverData> &data) {
            ScriptedPipeline::removeAllBut({caches}, denied)(pipeline, data);
            // The list is set but empty, so the caches file is reported neither as removed nor as
            // failed. The model still has to see that it wasn't dealt with.
            if (!row.cachesFail)
                pipeline.notRemoved = QList<UnifiedRemoveErrorInfoPtr>{};
            pipeline.stoppedEarly = row.stoppedEarly;
        };
        const auto info = model({run});
        info->addReviewDisplayItem(appRow(app));
        makeReady(info);
        info->run(nullptr, false);
        // The answer follows what the pipeline says about the stop and not whether something is
        // left over, since in both rows the caches file stays.
        EXPECT_EQ(info->wasStoppedLastTry(), row.stoppedEarly);
        EXPECT_FALSE(info->isAllOperationsPermormedSuccessfuly()) << "the caches are still there";
        EXPECT_FALSE(info->canStopOperations()) << "a finished run has nothing to stop";
    }
}

TEST_F(RemoverDisplayInfoTest, OnlyTheProgramsSudoersErrorRaisesTheFlag)
{
    struct Row
    {
        const char *name;
        std::optional<platform::Error> error;
        bool flagged;
    };
    // Domain and code both have to match: 15002 in the right domain and 15001 in another one leave
    // the flag down, as does a failure without an error.
    const std::vector<Row> rows = {
        {"program domain, 15001", platform::Error(QStringLiteral("com.quillory.error"), 15001), true},
        {"program domain, 15002", platform::Error(QStringLiteral("com.quillory.error"), 15002), false},
        {"other domain, 15001", platform::Error(QStringLiteral("com.quillory.bashtask"), 15001), false},
        {"no error", std::nullopt, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString failing = file(QStringLiteral("Caches/%1").arg(QString::fromLatin1(row.name).replace(QLatin1Char(' '), QLatin1Char('_'))));
        // The distance from the start of the vector is the row's index, which gives every
        // application an identifier of its own.
        const AppsContainerPtr app = addApp(QStringLiteral("com.example.%1").arg(&row - rows.data()), {{failing, kCaches}});
        const auto info = model({ScriptedPipeline::removeAllBut({failing}, row.error)});
        info->addReviewDisplayItem(appRow(app));
        makeReady(info);
        // True asks for permanent removal, so the run must not count as one to the Trash.
        info->run(nullptr, true);
        EXPECT_EQ(info->sudoersFileHasIssue(), row.flagged);
        EXPECT_FALSE(info->isLastTimeRemovedToTrash());
        pipelines.clear();
    }
}

TEST_F(RemoverDisplayInfoTest, FilesRemovedOutsideTheProgramAreAccounted)
{
    const QString prefs = file(QStringLiteral("Prefs/tool.plist"));
    const QString caches = file(QStringLiteral("Caches/tool.db"));
    const AppsContainerPtr app = addApp(QStringLiteral("com.example.tool"), {{prefs, kPreferences}, {caches, kCaches}});
    const auto info = model({ScriptedPipeline::removeAllBut({caches}, platform::Error(QStringLiteral("test"), 1))});
    const auto row = appRow(app);
    info->addReviewDisplayItem(row);
    makeReady(info);
    info->run(nullptr, false);
    ASSERT_EQ(info->getCountOfErrorsLastTry(), 1);
    EXPECT_EQ(info->itemsThatCanBeCombined(), QList<ReviewDisplayItemPtr>{row});

    bool called = false;
    info->checkAlreadyAlreadyPerformedOperatiosWithCompletion([&] { called = true; });
    EXPECT_TRUE(called) << "nothing went outside the program yet: at once";

    // The test deletes the file itself, so the model can learn of it only by looking at the disk
    // again.
    ASSERT_TRUE(QFile::remove(caches));
    called = false;
    info->checkAlreadyAlreadyPerformedOperatiosWithCompletion([&] { called = true; });
    EXPECT_FALSE(called) << "accounted later on the main queue";
    drainMainQueue();
    EXPECT_TRUE(called);
    // The vanished file now counts as dealt with: its error is gone and the application row
    // replaces its split rows, without a second run.
    EXPECT_EQ(info->getCountOfErrorsLastTry(), 0);
    EXPECT_TRUE(info->isAllOperationsPermormedSuccessfuly());
    EXPECT_EQ(info->items(), QList<ReviewDisplayItemPtr>{row});
}

/// A run that moves every item's files out of the way (folders whole), except those under `keep`.
ScriptedPipeline::Run trashAllBut(const QStringList &keep, std::optional<platform::Error> error)
{
    return [keep, error](ScriptedPipeline &pipeline, const std::shared_ptr<MultiStepRemoverData> &data) {
        QList<UnifiedRemoveItemPtr> removed;
        QList<UnifiedRemoveErrorInfoPtr> failed;
        for (const UnifiedRemoveItemPtr &item : data->unifiedRemoverItems.value_or(QList<UnifiedRemoveItemPtr>())) {
            const auto paths = item->unifiedRemoveItemPaths();
            if (std::any_of(keep.begin(), keep.end(), [&](const QString &path) { return paths.contains(path); })) {
                failed.append(std::make_shared<const UnifiedRemoveErrorInfo>(item, error));
                continue;
            }
            for (const QString &path : paths) {
                // QFileInfo::isDir also returns true for a link to a folder. Without the second
                // condition the files in the link's target would be deleted, when only the link
                // itself should go.
                const QFileInfo info(path);
                if (info.isDir() && !info.isSymLink())
                    QDir(path).removeRecursively();
                else
                    QFile::remove(path);
            }
            removed.append(item);
        }
        if (const auto listener = data->unifiedRemoverProgressListener.lock())
            listener->ondidRemoveItems(removed);
        pipeline.notRemoved = failed;
    };
}

TEST_F(RemoverDisplayInfoTest, AHandedOverPathCountsEveryFileAndFolderThatGoesWithIt)
{
    // The main window's review counts the files of an application's folder: the files below it,
    // a link as one file (never followed), a package as one file, no folder and no ".DS_Store".
    // A handed-over path counts the same way, in the review and in what the run removed.
    const QString elsewhere = folder(QStringLiteral("elsewhere"));
    // Five files behind the link make a wrong count stand out: if the link were followed,
    // Support/Linked would not come to 2.
    for (int i = 0; i < 5; ++i)
        file(QStringLiteral("elsewhere/f%1").arg(i));
    // Uses EXPECT because the lambda returns a value, and ASSERT works only in functions that
    // return void.
    const auto link = [this](const QString &relative, const QString &target) {
        EXPECT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path(relative)).constData()), 0);
        return path(relative);
    };
    // The files are made when the row is reached, and make returns the path to hand over.
    struct Shape
    {
        const char *name;
        std::function<QString()> make;
        qint64 count;
    };
    const std::vector<Shape> shapes = {
        {"a single file", [&] { return file(QStringLiteral("Caches/one.db")); }, 1},
        {"an empty folder holds no file", [&] { return folder(QStringLiteral("Support/Empty")); }, 0},
        {"a folder of 54 files in nested folders",
         [&] {
             // 3 folders of 9 files, each with a sub-folder of 9 more: 3 × (9 + 9) = 54.
             for (int f = 0; f < 3; ++f) {
                 for (int i = 0; i < 9; ++i) {
                     file(QStringLiteral("Support/Tool/part%1/file%2").arg(f).arg(i));
                     file(QStringLiteral("Support/Tool/part%1/inner/file%2").arg(f).arg(i));
                 }
             }
             // Its 4000 bytes are there to be measured, but the file doesn't count, so the number
             // stays at 54.
             file(QStringLiteral("Support/Tool/part0/.DS_Store"), QByteArray(4000, 's'));
             return path(QStringLiteral("Support/Tool"));
         },
         54},
        {"a link inside a folder is one file and is not followed",
         [&] {
             file(QStringLiteral("Support/Linked/real.txt"));
             link(QStringLiteral("Support/Linked/to-elsewhere"), elsewhere);
             return path(QStringLiteral("Support/Linked"));
         },
         2},
        {"a package inside a folder is one file",
         [&] {
             // The two files inside Kit.bundle count as one, because the package is taken as a
             // whole. With notes.txt that makes 2 and not 3.
             file(QStringLiteral("Support/Plugins/Kit.bundle/Contents/MacOS/kit"));
             file(QStringLiteral("Support/Plugins/Kit.bundle/Contents/Info.plist"));
             file(QStringLiteral("Support/Plugins/notes.txt"));
             return path(QStringLiteral("Support/Plugins"));
         },
         2},
    };
    QStringList paths;
    qint64 total = 0;
    for (const Shape &shape : shapes) {
        SCOPED_TRACE(shape.name);
        const QString handed = shape.make();
        paths.append(handed);
        total += shape.count;
        // Each path alone: the count asked before it arrived is not the one kept.
        const auto alone = model({});
        const auto [item, row] = handedOver(handed);
        alone->addReviewDisplayItem(row);
        // The count isn't known yet, so any number from 0 up will do. Asking this early matters
        // all the same: an answer kept from here would make the check after the wait fail.
        EXPECT_GE(alone->calculateTotalUniqueItemsCount(), 0);
        ASSERT_TRUE(waitUntilReady(alone));
        EXPECT_EQ(row->deepCount(), shape.count);
        EXPECT_EQ(alone->calculateTotalUniqueItemsCount(), shape.count);
    }

    // All of them in one review, removed in one run: the run removed what the review counted.
    const auto info = model({trashAllBut({}, std::nullopt)});
    QList<FastRemoveItemPtr> items;
    for (const QString &handed : std::as_const(paths)) {
        const auto [item, row] = handedOver(handed);
        items.append(item);
        info->addReviewDisplayItem(row);
    }
    (void)info->calculateTotalUniqueItemsCount(); // the panel asks as it opens
    ASSERT_TRUE(waitUntilReady(info));
    // The five shapes add up to 1 + 0 + 54 + 2 + 2 = 59.
    EXPECT_EQ(info->calculateTotalUniqueItemsCount(), total);
    info->run(nullptr, false);
    ASSERT_TRUE(info->isAllOperationsPermormedSuccessfuly());
    for (const QString &handed : std::as_const(paths))
        EXPECT_FALSE(QFileInfo::exists(handed)) << handed.toStdString();
    EXPECT_TRUE(QFileInfo::exists(elsewhere + QStringLiteral("/f0"))) << "the link was not followed";
    // By now the files are gone from the disk, so both numbers must come from what was counted
    // before the run; a fresh count would find nothing.
    EXPECT_EQ(info->countPerformedOperations(), total);
    EXPECT_EQ(info->calculateTotalUniqueItemsCount(), total);
}

TEST_F(RemoverDisplayInfoTest, AHandedOverFolderThatStaysIsNotCountedAsRemoved)
{
    for (int i = 0; i < 7; ++i)
        file(QStringLiteral("Support/Goes/f%1").arg(i)); // 7 files
    for (int i = 0; i < 4; ++i)
        file(QStringLiteral("Caches/Stays/sub/f%1").arg(i)); // 4 files
    const QString goes = path(QStringLiteral("Support/Goes"));
    const QString stays = path(QStringLiteral("Caches/Stays"));
    // The first attempt keeps Caches/Stays as a whole and the second takes what is left. A
    // handed-over folder is a single item, so it fails or goes with all its files.
    const auto info = model({trashAllBut({stays}, platform::Error(QStringLiteral("test"), 1)), trashAllBut({}, std::nullopt)});
    QList<FastRemoveItemPtr> items;
    for (const QString &handed : {goes, stays}) {
        const auto [item, row] = handedOver(handed);
        items.append(item);
        info->addReviewDisplayItem(row);
    }
    ASSERT_TRUE(waitUntilReady(info));
    // 7 files in the one folder and 4 in the other, before anything is removed.
    EXPECT_EQ(info->calculateTotalUniqueItemsCount(), 11);

    info->run(nullptr, false);
    EXPECT_EQ(info->getCountOfErrorsLastTry(), 1);
    EXPECT_FALSE(info->isAllOperationsPermormedSuccessfuly());
    EXPECT_EQ(info->countPerformedOperations(), 7) << "only what went";
    EXPECT_TRUE(QFileInfo::exists(stays));

    // The retry takes the rest; every file counts once over both runs.
    info->run(nullptr, false);
    EXPECT_TRUE(info->isAllOperationsPermormedSuccessfuly());
    // 7 from the first run and 4 from the retry. Had the failed folder been counted at the first
    // attempt as well, this would come to 15.
    EXPECT_EQ(info->countPerformedOperations(), 11);
    EXPECT_EQ(info->calculateTotalUniqueItemsCount(), 11);
}

TEST_F(RemoverDisplayInfoTest, TheTotalSizeFollowsRowsAddedAfterItWasAsked)
{
    const QString prefs = file(QStringLiteral("Prefs/tool.plist"));
    const QString caches = file(QStringLiteral("Caches/tool.db"));
    const auto info = model({});
    info->addReviewDisplayItem(appRow(addApp(QStringLiteral("com.example.tool"), {{prefs, kPreferences}})));
    EXPECT_EQ(info->calculateTotalSize(), 10u);
    EXPECT_EQ(info->calculateTotalSize(), 10u) << "asked again over the same files";
    // The sum asked for above must not be handed out again now that another file has joined: 10 +
    // 10 = 20.
    info->addReviewDisplayItem(appRow(addApp(QStringLiteral("com.example.other"), {{caches, kCaches}})));
    EXPECT_EQ(info->calculateTotalSize(), 20u);
    // A second row of a file already counted adds nothing; the sum is the same, over other rows.
    info->addReviewDisplayItem(ReviewDisplayItem::create<RemoveDisplayAppDependencyItem>(AppDependencyDisplaySource::make(dependency(prefs))));
    EXPECT_EQ(info->calculateTotalSize(), 20u);
    // Nothing has been run yet, so what still needs removing is the whole total.
    EXPECT_EQ(info->calculateTotalSizeThatNeedToRemove(), 20u);
}

TEST(RemoveDisplayInfoRemoveTreeTest, SameSizesMeansTheSamePathsSizesAndOrder)
{
    struct Row
    {
        const char *name;
        QList<std::pair<QString, qint64>> first;
        QList<std::pair<QString, qint64>> second;
        bool same;
    };
    const QString a = QStringLiteral("/a/b");
    // Two trees are the same only if paths, sizes and order all agree. Paths are brought into one
    // form when added, so "/a//b/" equals "/a/b". The text made with fromLatin1 has storage of its
    // own, which shows that the characters are compared and not just whether both share the same
    // data.
    const std::vector<Row> rows = {
        {"one text", {{a, 1}, {QStringLiteral("/a/c"), 2}}, {{a, 1}, {QStringLiteral("/a/c"), 2}}, true},
        {"equal texts apart", {{QStringLiteral("/a/b"), 1}}, {{QString::fromLatin1("/a/b"), 1}}, true},
        {"another size", {{a, 1}}, {{a, 2}}, false},
        {"another path of that length", {{a, 1}}, {{QStringLiteral("/a/x"), 1}}, false},
        {"another order", {{a, 1}, {QStringLiteral("/a/c"), 1}}, {{QStringLiteral("/a/c"), 1}, {a, 1}}, false},
        {"one path more", {{a, 1}}, {{a, 1}, {QStringLiteral("/a/c"), 1}}, false},
        {"both empty", {}, {}, true},
        {"an unclean form of the same path", {{a, 1}}, {{QStringLiteral("/a//b/"), 1}}, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        RemoveDisplayInfoRemoveTree first;
        RemoveDisplayInfoRemoveTree second;
        for (const auto &[path, size] : row.first)
            first.addPath(path, size);
        for (const auto &[path, size] : row.second)
            second.addPath(path, size);
        EXPECT_EQ(first.hasSameSizes(second), row.same);
        EXPECT_EQ(second.hasSameSizes(first), row.same);
        // Compared entry by entry as the paths come, before any is added.
        bool entries = first.count() == std::size_t(row.second.size());
        for (qsizetype index = 0; index < row.second.size(); ++index)
            entries = entries && first.isSameEntry(std::size_t(index), row.second.at(index).first, row.second.at(index).second);
        EXPECT_EQ(entries, row.same);
        // The first part taken over, the rest added: the same tree.
        for (std::size_t taken = 0; taken <= first.count(); ++taken) {
            RemoveDisplayInfoRemoveTree rebuilt;
            rebuilt.addFirstEntries(first, taken);
            for (qsizetype index = qsizetype(taken); index < row.first.size(); ++index)
                rebuilt.addPath(row.first.at(index).first, row.first.at(index).second);
            EXPECT_TRUE(rebuilt.hasSameSizes(first)) << taken;
        }
    }
}

TEST(RemoveDisplayInfoRemoveTreeTest, APathCountsOnce)
{
    struct Row
    {
        const char *name;
        QList<std::pair<QString, qint64>> urls;
        qint64 total;
    };
    // A sized path covers everything below it, whichever is added first: /a with 100 and /a/b with
    // 50 give 100. In the deeper rows /x/y with 9 hides the 5 below it, so adding /q gives 9 + 1 =
    // 10 and adding /x/v gives 9 + 2 = 11. A repeated path keeps its last size. "/a//b/" and
    // "/a/b" are one path, so 20 replaces 50, and /a/bc is a sibling and not a child, which makes
    // 20 + 3 = 23.
    const std::vector<Row> rows = {
        {"a folder and a file inside it", {{QStringLiteral("/a"), 100}, {QStringLiteral("/a/b"), 50}}, 100},
        {"the file first", {{QStringLiteral("/a/b"), 50}, {QStringLiteral("/a"), 100}}, 100},
        {"siblings", {{QStringLiteral("/a/b"), 50}, {QStringLiteral("/a/c"), 30}}, 80},
        {"the same path twice: the last size", {{QStringLiteral("/a/b"), 50}, {QStringLiteral("/a/b"), 20}}, 20},
        {"the root", {{QStringLiteral("/"), 7}, {QStringLiteral("/x"), 9}}, 7},
        {"a sized folder shallower than another sized path", {{QStringLiteral("/x/y/z"), 5}, {QStringLiteral("/q"), 1}, {QStringLiteral("/x/y"), 9}}, 10},
        {"a sized folder as deep as the shortest path", {{QStringLiteral("/x/y/z/w"), 5}, {QStringLiteral("/x/y"), 9}, {QStringLiteral("/x/v"), 2}}, 11},
        {"one path written two ways", {{QStringLiteral("/a//b/"), 50}, {QStringLiteral("/a/b"), 20}, {QStringLiteral("/a/bc"), 3}}, 23},
        {"nothing", {}, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        RemoveDisplayInfoRemoveTree tree;
        for (const auto &[path, size] : row.urls)
            tree.addURL(QUrl::fromLocalFile(path), size);
        EXPECT_EQ(tree.calculateTotalSizeSuitableForDisplay(), row.total);
    }
}

} // namespace
} // namespace purgo::test
