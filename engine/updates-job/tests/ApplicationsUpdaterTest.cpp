#include "engine/updates-job/ApplicationsUpdater.h"

#include "engine/updates-core/ApplicationUpdate.h"
#include "engine/updates-core/tests/UpdatesTestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

using namespace purgo;
using purgo::test::waitUntil;
using Kind = UpdateAppDisplayProgress::Kind;

namespace {

/// A performer the test drives: it records its start and stop and sends what the test tells it.
class ScriptedPerformer final : public UpdatePerformer
{
public:
    explicit ScriptedPerformer(UpdaterItemPtr item) : m_item(std::move(item)) {}
    UpdaterItemPtr item() const override { return m_item; }
    void update(Completion completion) override
    {
        std::lock_guard guard(m_lock);
        m_completion = std::move(completion);
        m_started = true;
    }
    void stop() override { m_stopped = true; }
    void send(const UpdatePerformerEvent &event)
    {
        Completion completion;
        {
            std::lock_guard guard(m_lock);
            completion = m_completion;
        }
        // Sent from a thread of its own, as a performer's queue would.
        std::thread([completion, event] { completion(event); }).join();
    }
    bool started()
    {
        std::lock_guard guard(m_lock);
        return m_started;
    }
    std::atomic<bool> m_stopped{false};

private:
    UpdaterItemPtr m_item;
    std::mutex m_lock;
    Completion m_completion;
    bool m_started = false;
};

class ApplicationsUpdaterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (auto kind : {UpdatePerformerKind::appStore, UpdatePerformerKind::sparkle, UpdatePerformerKind::custom,
                          UpdatePerformerKind::homebrew}) {
            UpdatePerformerFactory::registerMaker(kind, [this](const UpdaterItemPtr &item, const auto &) -> UpdatePerformerPtr {
                auto performer = std::make_shared<ScriptedPerformer>(item);
                std::lock_guard guard(m_lock);
                m_performers[item->bundleID()] = performer;
                return performer;
            });
        }
    }
    void TearDown() override
    {
        for (auto kind : {UpdatePerformerKind::appStore, UpdatePerformerKind::sparkle, UpdatePerformerKind::custom,
                          UpdatePerformerKind::homebrew})
            UpdatePerformerFactory::registerMaker(kind, {});
    }

    static UpdaterItemPtr update(const QString &id, UpdaterItemType type)
    {
        return ApplicationUpdate::make({.path = "/Applications/" + id + ".app", .bundleID = id, .type = type,
                                        .currentVersion = "1.0", .updateVersion = "2.0", .canBeUpdated = true});
    }

    std::shared_ptr<ApplicationsUpdater> makeJob(const QList<UpdaterItemPtr> &items,
                                                 PreremovalCloseAlertResponse answer = PreremovalCloseAlertResponse::nothingToClose)
    {
        ApplicationsUpdaterEnvironment env;
        env.beginProcessLog = [this] { ++m_logsBegun; };
        env.processLogger = [] { return std::shared_ptr<UpdateProcessLogger>(); };
        env.dropInstalled = [this](const std::vector<UpdaterItemPtr> &installed) {
            std::lock_guard guard(m_lock);
            m_dropped.push_back(installed);
        };
        env.showCloseAlert = [answer](const auto &, const auto &, bool, std::function<void(PreremovalCloseAlertResponse)> handler) {
            handler(answer);
        };
        env.runShellTask = [](const auto &, const auto &, std::function<void(bool)> completion) { completion(true); };
        return ApplicationsUpdater::initWithItems(items, env);
    }

    std::shared_ptr<ScriptedPerformer> performer(const QString &id)
    {
        std::lock_guard guard(m_lock);
        const auto it = m_performers.find(id);
        return it == m_performers.end() ? nullptr : it->second;
    }
    bool running(const QString &id)
    {
        const auto p = performer(id);
        return p && p->started();
    }
    std::vector<std::vector<UpdaterItemPtr>> dropped()
    {
        std::lock_guard guard(m_lock);
        return m_dropped;
    }

    std::mutex m_lock;
    std::map<QString, std::shared_ptr<ScriptedPerformer>> m_performers;
    std::vector<std::vector<UpdaterItemPtr>> m_dropped;
    std::atomic<int> m_logsBegun{0};
};

TEST_F(ApplicationsUpdaterTest, OneSourceRunsInListOrderWhileSourcesOverlap)
{
    auto job = makeJob({update("a1", UpdaterItemType::sparkle), update("b", UpdaterItemType::homebrew),
                        update("a2", UpdaterItemType::sparkle)});
    job->run(nullptr, false);
    ASSERT_TRUE(waitUntil([&] { return running("a1") && running("b"); }));
    EXPECT_FALSE(performer("a2"));
    job->run(nullptr, false); // ignored during a run
    EXPECT_TRUE(job->isProcessing());
    EXPECT_EQ(job->items()[2]->state().kind, Kind::waiting);

    performer("a1")->send(UpdatePerformerEvent::progressed(0.5));
    EXPECT_EQ(job->items()[0]->state(), UpdateAppDisplayProgress::updating(0.5));
    EXPECT_DOUBLE_EQ(job->currentProgress(), 0.5 / 3);
    performer("a1")->send(UpdatePerformerEvent::failed(UpdaterError(UpdaterError::Kind::updateError)));
    ASSERT_TRUE(waitUntil([&] { return running("a2"); }));
    // A failed row counts as done for progress, not as performed.
    EXPECT_DOUBLE_EQ(job->currentProgress(), 1.0 / 3);
    EXPECT_EQ(job->countPerformedOperations(), 0);

    performer("a2")->send(UpdatePerformerEvent::successfullyUpdated("2.0"));
    performer("b")->send(UpdatePerformerEvent::successfullyUpdated("2.0"));
    ASSERT_TRUE(waitUntil([&] { return !job->isProcessing(); }));
    // A late second final event changes nothing.
    performer("a1")->send(UpdatePerformerEvent::successfullyUpdated("2.0"));
    EXPECT_EQ(job->items()[0]->state().kind, Kind::updateFailed);
    EXPECT_EQ(job->countPerformedOperations(), 2);
    EXPECT_FALSE(job->isAllOperationsPermormedSuccessfuly());
    EXPECT_FALSE(job->wasStoppedLastTry());
    ASSERT_EQ(dropped().size(), 1u);
    EXPECT_EQ(dropped()[0].size(), 2u);
    EXPECT_EQ(m_logsBegun.load(), 1);
}

TEST_F(ApplicationsUpdaterTest, DecliningLeavesEveryRowNone)
{
    auto job = makeJob({update("a", UpdaterItemType::sparkle), update("b", UpdaterItemType::appStore)},
                       PreremovalCloseAlertResponse::cancel);
    job->run(nullptr, false);
    ASSERT_TRUE(waitUntil([&] { return !job->isProcessing(); }));
    for (const auto &row : job->items())
        EXPECT_EQ(row->state().kind, Kind::none);
    EXPECT_FALSE(job->wasStoppedLastTry());
    EXPECT_TRUE(job->isAlreadyUseRemove());
    EXPECT_TRUE(dropped().empty());
    EXPECT_FALSE(performer("a"));
}

TEST_F(ApplicationsUpdaterTest, StopWithThreeLanesWaitsForTheirFinalEvents)
{
    auto job = makeJob({update("a", UpdaterItemType::sparkle), update("b", UpdaterItemType::homebrew),
                        update("c", UpdaterItemType::appStore), update("a2", UpdaterItemType::sparkle)});
    job->run(nullptr, false);
    ASSERT_TRUE(waitUntil([&] { return running("a") && running("b") && running("c"); }));
    job->stopOperations();
    ASSERT_TRUE(waitUntil([&] { return performer("a")->m_stopped && performer("b")->m_stopped && performer("c")->m_stopped; }));
    performer("a")->send(UpdatePerformerEvent::failed(UpdaterError(UpdaterError::Kind::cancelled)));
    performer("b")->send(UpdatePerformerEvent::successfullyUpdated("2.0"));
    EXPECT_TRUE(job->isProcessing());
    EXPECT_EQ(job->items()[3]->state().kind, Kind::waiting);
    EXPECT_FALSE(performer("a2"));
    performer("c")->send(UpdatePerformerEvent::failed(std::nullopt));
    ASSERT_TRUE(waitUntil([&] { return !job->isProcessing(); }));
    EXPECT_EQ(job->items()[3]->state().kind, Kind::none);
    EXPECT_TRUE(job->wasStoppedLastTry());
    ASSERT_EQ(dropped().size(), 1u);
}

TEST_F(ApplicationsUpdaterTest, NoRowsFinishesAtOnce)
{
    auto job = makeJob({});
    EXPECT_DOUBLE_EQ(job->currentProgress(), 0.99);
    EXPECT_TRUE(job->isAllOperationsPermormedSuccessfuly());
    job->run(nullptr, false);
    ASSERT_TRUE(waitUntil([&] { return !job->isProcessing(); }));
    EXPECT_TRUE(dropped().empty());
}

TEST_F(ApplicationsUpdaterTest, MissingMakerFailsTheRowAndTheLaneGoesOn)
{
    UpdatePerformerFactory::registerMaker(UpdatePerformerKind::homebrew, {});
    auto job = makeJob({update("h1", UpdaterItemType::homebrew), update("h2", UpdaterItemType::homebrew)});
    job->run(nullptr, false);
    ASSERT_TRUE(waitUntil([&] { return !job->isProcessing(); }));
    for (const auto &row : job->items()) {
        EXPECT_EQ(row->state().kind, Kind::updateFailed);
        ASSERT_TRUE(row->state().error);
        EXPECT_EQ(row->state().error->kind(), UpdaterError::Kind::undefinedError);
    }
}

TEST_F(ApplicationsUpdaterTest, SecondRunRerunsEveryRowAndHandsOverAgain)
{
    auto job = makeJob({update("a", UpdaterItemType::custom)});
    job->run(nullptr, false);
    ASSERT_TRUE(waitUntil([&] { return running("a"); }));
    performer("a")->send(UpdatePerformerEvent::successfullyUpdated("2.0"));
    ASSERT_TRUE(waitUntil([&] { return !job->isProcessing(); }));
    {
        std::lock_guard guard(m_lock);
        m_performers.clear();
    }
    job->run(nullptr, false);
    ASSERT_TRUE(waitUntil([&] { return running("a"); }));
    performer("a")->send(UpdatePerformerEvent::successfullyUpdated("2.0"));
    ASSERT_TRUE(waitUntil([&] { return !job->isProcessing(); }));
    EXPECT_EQ(dropped().size(), 2u);
    EXPECT_TRUE(job->isAllOperationsPermormedSuccessfuly());
}

TEST_F(ApplicationsUpdaterTest, MainThreadReadsDuringARun)
{
    QList<UpdaterItemPtr> items;
    for (int i = 0; i < 6; ++i)
        items << update(QStringLiteral("r%1").arg(i), UpdaterItemType(1 + i % 6));
    auto job = makeJob(items);
    job->run(nullptr, false);
    ASSERT_TRUE(waitUntil([&] { return running("r0"); }));
    std::thread sender([&] {
        for (int i = 0; i < 6; ++i) {
            const QString id = QStringLiteral("r%1").arg(i);
            while (!running(id))
                std::this_thread::yield();
            for (int step = 1; step <= 10; ++step)
                performer(id)->send(UpdatePerformerEvent::progressed(step / 10.0));
            performer(id)->send(UpdatePerformerEvent::successfullyUpdated("2.0"));
        }
    });
    double last = 0.0;
    while (job->isProcessing() || last < 1.0) {
        last = job->currentProgress();
        (void)job->countPerformedOperations();
        (void)job->wasStoppedLastTry();
        QCoreApplication::processEvents();
        if (!job->isProcessing() && job->countPerformedOperations() == 6)
            break;
    }
    sender.join();
    ASSERT_TRUE(waitUntil([&] { return !job->isProcessing(); }));
    EXPECT_EQ(job->countPerformedOperations(), 6);
}

} // namespace
