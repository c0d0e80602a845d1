// The panel over the removal model itself with a scripted run: the administrator-rights fix and
// the permanent-deletion offer that follow a removal, and the ends that wait for them.

#include "screens/details-review/ReviewPanelServices.h"

#include "toolkit/ui-kit/views/CustomProgressBar.h"
#include "screens/main-window-animations/RemoveAnimationContainer.h"
#include "screens/main-window-animations/SuccessRemoveResultsAnimationView.h"
#include "screens/details-review/SelectedFilesVC.h"
#include "screens/details-review/tests/ReviewPanelFakes.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "engine/removal-engine/ProposePermanentRemoveLocalizable.h"
#include "engine/removal-review/RemovePossibilityChecker.h"
#include "engine/removal-review/RemoveRequests.h"
#include "engine/removal-review/RemoverDisplayInfo.h"
#include "engine/texts/SelectedFilesLocalizable.h"
#include "foundation/utilities/AppErrors.h"
#include "screens/selection-info/SelectionCounters.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace purgo::test {
namespace {

/// A run that ends on the next main-queue turn: every item removed except those whose path is
/// in `keep`, which stay with `error`.
class ScriptedPipeline final : public RemovalPipeline
{
public:
    // An item stays behind if any one of its paths is in `keep`; all items that stay share the one
    // `error`. An empty `keep` removes everything.
    ScriptedPipeline(QStringList keep, std::optional<platform::Error> error) : m_keep(std::move(keep)), m_error(std::move(error)) {}

    void setContext(const std::optional<QString> &) override {}
    // Stores the data at once, so a test can read it before the run ends, and queues the rest on
    // the main thread. The queued block holds a plain `this`; the fixture's `pipelines` list keeps
    // the pipeline alive until it has run.
    void startUsing(const std::shared_ptr<MultiStepRemoverData> &data, std::function<void()> completion) override
    {
        this->data = data;
        platform::onMain([this, data, completion] {
            QList<UnifiedRemoveItemPtr> removed;
            QList<UnifiedRemoveErrorInfoPtr> failed;
            // Without a list of items the run still ends normally, with nothing removed and
            // nothing failed.
            for (const UnifiedRemoveItemPtr &item : data->unifiedRemoverItems.value_or(QList<UnifiedRemoveItemPtr>())) {
                const auto paths = item->unifiedRemoveItemPaths();
                const bool stays = std::any_of(m_keep.begin(), m_keep.end(), [&](const QString &path) { return paths.contains(path); });
                if (stays)
                    failed.append(std::make_shared<const UnifiedRemoveErrorInfo>(item, m_error));
                else
                    removed.append(item);
            }
            if (const auto listener = data->unifiedRemoverProgressListener.lock())
                listener->ondidRemoveItems(removed);
            // Set before `completion`, so that whatever the completion calls can already read the
            // failures through `notRemovedInfo`.
            m_notRemoved = failed;
            completion();
        });
    }
    void stop() override {}
    bool canStop() const override { return false; }
    bool wasStopped() const override { return false; }
    // Empty optional until the run has ended; after that a list, which has no entries when every
    // item was removed.
    std::optional<QList<UnifiedRemoveErrorInfoPtr>> notRemovedInfo() const override { return m_notRemoved; }
    // A fixed answer. Tests put the same path into `world.brokenTrashVolumes` to make the Trash of
    // this run count as broken.
    QSet<QString> removeFromVolumes() override { return {QStringLiteral("/Volumes/Data")}; }

    std::shared_ptr<MultiStepRemoverData> data;

private:
    QStringList m_keep;
    std::optional<platform::Error> m_error;
    std::optional<QList<UnifiedRemoveErrorInfoPtr>> m_notRemoved;
};

class ReviewPanelRemovalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Set before a model or panel is built, so that code using the default clock moves with
        // `world.advance` too.
        platform::Clock::setDefaultClock(world.clock);
        // The shared services outlast a single test, so each test begins by resetting them.
        ReviewPanelServices::shared().reset();
    }
    void TearDown() override
    {
        // The panel has no parent widget and its environment holds a plain pointer to `world`, so
        // it must go while `world` still exists. Deleting null is fine when a test stopped before
        // making it. `world.list` belongs to the panel and dangles from here on.
        delete panel;
        world.clock->cancelAllTimers();
        // The default must not keep pointing to a clock that belongs to the finished test.
        platform::Clock::setDefaultClock(nullptr);
    }

    /// A model of two files whose runs fail as `runs` say, in a shown, ready panel.
    void openWithRuns(QList<std::pair<QStringList, std::optional<platform::Error>>> runs)
    {
        RemoverDisplayInfo::Environment env;
        // Each call takes the first entry off the captured list, hence `mutable`. With {{second},
        // sudoers} followed by {{}, nullopt}, the first run keeps `second` and the next removes
        // everything. Once the list is used up, a default pair also gives a run that removes
        // everything.
        env.makePipeline = [this, runs]() mutable {
            const auto run = runs.isEmpty() ? std::pair<QStringList, std::optional<platform::Error>>() : runs.takeFirst();
            auto pipeline = std::make_shared<ScriptedPipeline>(run.first, run.second);
            pipelines.append(pipeline);
            return pipeline;
        };
        env.preremovalScripts = [](const DomainIdentifierPtr &, bool) { return QList<KnowledgeRecordRemovalScriptsPtr>(); };
        env.postremovalScripts = env.preremovalScripts;
        // With the setting off, a run that deletes permanently must owe it to the confirmed offer.
        env.removeFilesPermanently = [] { return false; };
        env.onRemovedPaths = [](const QSet<QString> &) {};
        model = RemoverDisplayInfo::make(env);
        for (const QString &path : {first, second}) {
            // An offered file of known size, as the Trash monitor offers it.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(10, 'x'));
            file.close();
            const PathForRemovePtr offered = PathForRemove::make(path, 8, QStringLiteral("com.example.offered"));
            // Matches the ten bytes just written. The size is known up front, unlike in the
            // hand-over test.
            offered->setSize(10);
            const FastRemoveItemPtr item = FastRemoveItem::makeWithPathForRemove(offered);
            offeredItems.append(item);
            model->addReviewDisplayItem(item->buildReviewDisplayItem());
        }

        panel = new SelectedFilesVC(nullptr, world.environment());
        panel->resize(720, 520);
        panel->configWithData(std::make_shared<ScriptedDataManager>(model));
        panel->setPresenterController(presenter);
        panel->show();
        // Moves no time, but gives the clock and the main queue their turns, which is enough here
        // for the readiness check to end.
        world.advance(0);
        ASSERT_TRUE(model->isPossibleToRun());
        ASSERT_EQ(panel->state(), ReviewPanelState::ready);
    }

    // Must stay above `first` and `second`, whose initializers call it; members are initialized in
    // the order of declaration.
    QTemporaryDir folder;
    QString first = folder.filePath(QStringLiteral("first.db"));
    QString second = folder.filePath(QStringLiteral("second.db"));
    PanelWorld world;
    std::shared_ptr<RemoverDisplayInfo> model;
    QList<FastRemoveItemPtr> offeredItems;
    // One entry for each run started, so its size tells whether a run was repeated.
    QList<std::shared_ptr<ScriptedPipeline>> pipelines;
    std::shared_ptr<FakePresenter> presenter = std::make_shared<FakePresenter>();
    SelectedFilesVC *panel = nullptr;
    // An item that stays with this error brings in the permissions fixer, whereas `trashError`
    // leads to the permanent-deletion offer, and only if the volume's Trash is broken.
    const platform::Error sudoers{ErrorExtra::quilloryErrorDomain(), ErrorExtra::sudoersFileHasWrongPermissionsErrorCode};
    const platform::Error trashError{QStringLiteral("NSCocoaErrorDomain"), 513};
};

TEST_F(ReviewPanelRemovalTest, TheFixersReportsDriveTheBarAndTheEndWaitsForIt)
{
    openWithRuns({{{second}, sudoers}});
    panel->pressMainButton();
    // The scripted run ends on a queued turn, so draining the queue is enough to reach the fixer.
    world.advance(0);
    ASSERT_EQ(world.fixerReports.size(), 1);
    EXPECT_EQ(panel->state(), ReviewPanelState::running); // no outcome under the fixer's sheet

    world.fixerReports[0](SudoriesFixingResultState::fixingStarted);
    EXPECT_TRUE(panel->isProgressBarVisible());
    EXPECT_FALSE(panel->isMainButtonEnabled());
    // Remembered so that the ignored report can be shown to leave the bar where it was.
    const float fill = panel->progressBar()->finalValue();
    world.fixerReports[0](SudoriesFixingResultState::notFixed); // ignored
    EXPECT_EQ(panel->state(), ReviewPanelState::running);
    EXPECT_FLOAT_EQ(panel->progressBar()->finalValue(), fill);

    world.fixerReports[0](SudoriesFixingResultState::fixingFinished);
    EXPECT_TRUE(panel->isMainButtonEnabled());
    EXPECT_EQ(panel->state(), ReviewPanelState::failed);
    // One request for the hint, with 2 as its number of attempts; it comes only after the fixer
    // has finished.
    EXPECT_EQ(world.list->hints, QList<int>{2});
    EXPECT_EQ(pipelines.size(), 1);
}

TEST_F(ReviewPanelRemovalTest, AFixedFileStartsTheRunAgainAndItsEndShowsTheOutcome)
{
    openWithRuns({{{second}, sudoers}, {{}, std::nullopt}});
    panel->pressMainButton();
    world.advance(0);
    ASSERT_EQ(world.fixerReports.size(), 1);
    world.fixerReports[0](SudoriesFixingResultState::fixedProceed);
    // The second run starts inside the report itself, before the queue is drained, so the panel
    // goes on running without a failed state between.
    EXPECT_EQ(pipelines.size(), 2);
    EXPECT_EQ(panel->state(), ReviewPanelState::running);
    // Gives the second run and the steps after it time to end; the outcome is not expected at
    // once.
    world.advance(2000);
    EXPECT_EQ(panel->state(), ReviewPanelState::succeeded);
    EXPECT_TRUE(world.list->hints.isEmpty()); // the failed state never showed
}

TEST_F(ReviewPanelRemovalTest, ABrokenTrashOffersPermanentDeletion)
{
    world.brokenTrashVolumes = {QStringLiteral("/Volumes/Data")};
    openWithRuns({{{second}, trashError}, {{}, std::nullopt}});
    panel->pressMainButton();
    world.advance(0);
    // The panel's environment was asked once, with exactly the volumes that the pipeline reported.
    EXPECT_EQ(world.askedVolumes, QList<QList<QString>>{{QStringLiteral("/Volumes/Data")}});
    ASSERT_EQ(world.alerts.size(), 1);
    // The count is of what stayed: two files were offered, `first` was removed and `second` was
    // not, so 1.
    EXPECT_EQ(world.alerts[0].alert->messageText(), ProposePermanentRemoveLocalizable::alertTitleWithItemsCount(1));
    EXPECT_EQ(world.alerts[0].alert->informativeText(), ProposePermanentRemoveLocalizable::alertDescriptionWithItemsCount(1));
    // Errors in the list are hidden while the offer is open, and the outcome is held back as well.
    EXPECT_EQ(world.list->hideErrors, QList<bool>{true});
    EXPECT_EQ(panel->state(), ReviewPanelState::running);

    // "Confirm": the new run deletes permanently; its end shows the outcome.
    world.alerts[0].handler(ModalResponseCode::ok);
    EXPECT_EQ(world.list->hideErrors, (QList<bool>{true, false}));
    ASSERT_EQ(pipelines.size(), 2);
    // `removeFilesPermanently` returns false, so this flag can only come from confirming the
    // offer.
    EXPECT_TRUE(pipelines[1]->data->unifiedRemoverUsePermanentRemoveForFiles);
    world.advance(2000);
    EXPECT_EQ(panel->state(), ReviewPanelState::succeeded);
}

TEST_F(ReviewPanelRemovalTest, CancellingTheOfferShowsTheFailureAfterIt)
{
    world.brokenTrashVolumes = {QStringLiteral("/Volumes/Data")};
    openWithRuns({{{second}, trashError}});
    panel->pressMainButton();
    world.advance(0);
    ASSERT_EQ(world.alerts.size(), 1);
    EXPECT_TRUE(world.list->hints.isEmpty());
    world.alerts[0].handler(ModalResponseCode::cancel);
    // Cancelling shows the errors again just as confirming does; the difference is that no new run
    // starts and the failure appears at once.
    EXPECT_EQ(world.list->hideErrors, (QList<bool>{true, false}));
    EXPECT_EQ(panel->state(), ReviewPanelState::failed);
    EXPECT_EQ(world.list->hints, QList<int>{2});
    EXPECT_EQ(pipelines.size(), 1);
}

TEST_F(ReviewPanelRemovalTest, ASoundTrashOrAnErrorFreeRunOffersNothing)
{
    openWithRuns({{{second}, trashError}});
    panel->pressMainButton();
    world.advance(0);
    // The error is the same as in the offer tests, but `brokenTrashVolumes` is empty, so the run
    // goes straight to its failed end.
    EXPECT_TRUE(world.alerts.isEmpty());
    EXPECT_TRUE(world.fixerReports.isEmpty());
    EXPECT_EQ(panel->state(), ReviewPanelState::failed);
    // A later change of the model (the application became active) opens no sheet either.
    world.brokenTrashVolumes = {QStringLiteral("/Volumes/Data")};
    // The volume now counts as broken and the failed item is still there, yet a mere change notice
    // must not bring up the offer once the run is over.
    panel->onOperationsDisplayInfoChanged(model);
    EXPECT_TRUE(world.alerts.isEmpty());
}

TEST_F(ReviewPanelRemovalTest, AHandOverShowsAndReportsEveryFileThatGoes)
{
    // The Trash monitor hands over a folder of 54 files (in folders below it, one of them a link
    // to a folder elsewhere) and a file, without sizes. The counter counts as the main window's
    // review does: the files, never a folder ("You just successfully removed 55 files").
    const auto write = [this](const QString &relative) {
        const QString path = folder.filePath(relative);
        // Opening a file for writing does not create its folders, so they are made first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(100, 'x'));
    };
    // These ten files lie outside `Tool` and are reachable from it only through the link. A count
    // that followed the link would come out too high.
    for (int i = 0; i < 10; ++i)
        write(QStringLiteral("elsewhere/f%1").arg(i));
    for (int part = 0; part < 4; ++part) {
        for (int i = 0; i < 13; ++i)
            write(QStringLiteral("Tool/part%1/file%2").arg(part).arg(i)); // 4 × 13 = 52
    }
    write(QStringLiteral("Tool/deep/er/file")); // the file and the link: 54
    // The second argument is the link to create. Its folder exists only because the file beside it
    // was written just before.
    ASSERT_TRUE(QFile::link(folder.filePath(QStringLiteral("elsewhere")), folder.filePath(QStringLiteral("Tool/deep/er/link"))));
    write(QStringLiteral("notes.txt"));
    // 52 numbered files, the deep file and the link make 54; `notes.txt` is the one more, 55 in
    // all.
    const qint64 expected = 54 + 1;

    RemoverDisplayInfo::Environment env;
    env.makePipeline = [this] {
        auto pipeline = std::make_shared<ScriptedPipeline>(QStringList(), std::nullopt);
        pipelines.append(pipeline);
        return pipeline;
    };
    env.preremovalScripts = [](const DomainIdentifierPtr &, bool) { return QList<KnowledgeRecordRemovalScriptsPtr>(); };
    env.postremovalScripts = env.preremovalScripts;
    env.removeFilesPermanently = [] { return false; };
    env.onRemovedPaths = [](const QSet<QString> &) {};
    model = RemoverDisplayInfo::make(env);
    for (const QString &relative : {QStringLiteral("Tool"), QStringLiteral("notes.txt")}) {
        // No `setSize` here, so the model starts without sizes, and readiness has to be waited for
        // instead of being there after `advance(0)`.
        const FastRemoveItemPtr item = FastRemoveItem::makeWithPathForRemove(
            PathForRemove::make(folder.filePath(relative), 3, QStringLiteral("com.example.offered")));
        offeredItems.append(item);
        model->addReviewDisplayItem(item->buildReviewDisplayItem());
    }
    panel = new SelectedFilesVC(nullptr, world.environment());
    panel->resize(720, 520);
    panel->configWithData(std::make_shared<ScriptedDataManager>(model, SelectedFilesSource::notification));
    panel->setPresenterController(presenter);
    panel->show();
    // Two clocks are at work: the wait lasts up to 10 s of real time, and each poll moves the
    // manual clock on by one pass of the checker.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        world.advance(RemoveDisplayInfoRemovePossibilityChecker::PassIntervalMs);
        return panel->state() == ReviewPanelState::ready;
    }, 10000)) << "state " << int(panel->state());
    // Checked before the run, so the number shown for review and the number reported afterwards
    // are both held to 55.
    EXPECT_EQ(panel->displaySelectionInfo()->selectedCount(), expected);

    panel->pressMainButton();
    world.advance(2000);
    ASSERT_EQ(panel->state(), ReviewPanelState::succeeded);
    // The checks below go through this pointer, so a missing container must end the test here.
    ASSERT_NE(panel->animationContainer(), nullptr);
    EXPECT_EQ(panel->animationContainer()->removedCount(), expected);
    EXPECT_EQ(RemoveAnimationContainer::resultTexts(SuccessOperationsType::remove, 0, panel->animationContainer()->removedCount(),
                                                    std::nullopt)
                  .title,
              SelectedFilesLocalizable::successfulyRemovedItems(expected));
    const auto shown = panel->animationContainer()->resultsAnimationView()->layerNamed(QStringLiteral("youJustSuccesfullyRemovedLayer"));
    ASSERT_TRUE(shown);
    // Looks only for the number in the drawn text, so the wording around it may change.
    EXPECT_TRUE(shown->value(QStringLiteral("string")).toString().contains(QString::number(expected)))
        << shown->value(QStringLiteral("string")).toString().toStdString();
}

} // namespace
} // namespace purgo::test
