#include "updates/performers/AppStoreUpdatePerformer.h"

#include "updates/core/ApplicationUpdate.h"
#include "updates/core/tests/UpdatesTestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QSet>

#include <atomic>
#include <mutex>

using namespace purgo;
using purgo::test::processEventsFor;
using purgo::test::waitUntil;
using platform::StoreDownload;
using platform::StoreDownloadStatus;

namespace {

/// A store that records purchases and answers as scripted; the test sends the queue callbacks.
class FakeStore final : public platform::StoreServices
{
public:
    enum class Answer { downloads, error, noDownloads, never };

    void primaryAccount(AccountReply reply) override
    {
        ++accountAsked;
        if (account)
            reply(account);
        // No account: no reply at all, as a store without a signed-in user.
    }
    void performPurchase(const platform::StorePurchase &purchase, PurchaseCompletion completion) override
    {
        std::lock_guard guard(lock);
        purchases.push_back(purchase);
        pending = std::move(completion);
        if (answer != Answer::never)
            complete();
    }
    void complete()
    {
        PurchaseCompletion completion = std::exchange(pending, {});
        const platform::StorePurchase purchase = purchases.back();
        switch (answer) {
        case Answer::downloads: completion(purchase, std::nullopt, {StoreDownload{purchase.itemIdentifier, StoreDownloadStatus{}}}); break;
        case Answer::error: completion(std::nullopt, platform::Error(QStringLiteral("Store"), 5), {}); break;
        case Answer::noDownloads:
        case Answer::never: completion(purchase, std::nullopt, {}); break;
        }
    }
    QList<StoreDownload> downloads() override { return queue; }
    void cancelDownload(const StoreDownload &) override { ++cancelled; }
    void removeDownloadWithItemIdentifier(quint64) override { ++removed; }

    void send(const StoreDownloadStatus &status, bool removal)
    {
        for (const auto &observer : observers()) {
            const StoreDownload download{42, status};
            if (removal)
                observer->downloadQueueChangedWithRemoval(download);
            else
                observer->downloadQueueStatusChangedForDownload(download);
        }
    }

    std::recursive_mutex lock;
    Answer answer = Answer::downloads;
    std::optional<platform::StoreAccount> account;
    std::vector<platform::StorePurchase> purchases;
    PurchaseCompletion pending;
    QList<StoreDownload> queue;
    std::atomic<int> accountAsked{0}, cancelled{0}, removed{0};
};

class AppStorePerformerTest : public purgo::test::UpdatesFixture
{
protected:
    void SetUp() override
    {
        UpdatesFixture::SetUp();
        m_store = std::make_shared<FakeStore>();
        platform::StoreServices::setShared(m_store);
        m_path = makeApp(QStringLiteral("Notes.app"), QStringLiteral("com.example.notes"), QStringLiteral("1.0"), QStringLiteral("1"));
    }
    void TearDown() override
    {
        platform::StoreServices::setShared(nullptr);
        UpdatesFixture::TearDown();
    }

    std::shared_ptr<AppStoreUpdatePerformer> makePerformer(AppStoreUpdatePerformer::Environment env = {})
    {
        if (!env.runningAppStore)
            env.runningAppStore = [] { return std::nullopt; };
        if (!env.isSystemAtLeast)
            env.isSystemAtLeast = [](const QString &) { return true; };
        return AppStoreUpdatePerformer::make(ApplicationUpdate::make({.path = m_path, .bundleID = QStringLiteral("com.example.notes"),
                                                                      .type = UpdaterItemType::appStore, .currentVersion = QStringLiteral("1.0"),
                                                                      .currentBuild = QStringLiteral("1"), .updateVersion = QStringLiteral("2.0"),
                                                                      .updateBuild = QStringLiteral("2"), .trackId = 42, .canBeUpdated = true}),
                                             nullptr, std::move(env));
    }

    void run(const std::shared_ptr<AppStoreUpdatePerformer> &performer)
    {
        performer->update([this](const UpdatePerformerEvent &event) {
            std::lock_guard guard(m_lock);
            m_events.push_back(event);
        });
    }
    std::vector<UpdatePerformerEvent> events()
    {
        std::lock_guard guard(m_lock);
        return m_events;
    }
    std::vector<UpdatePerformerEvent> finals()
    {
        std::vector<UpdatePerformerEvent> out;
        for (const auto &e : events())
            if (e.kind == UpdatePerformerEvent::Kind::failed || e.kind == UpdatePerformerEvent::Kind::successfullyUpdated)
                out.push_back(e);
        return out;
    }

    std::shared_ptr<FakeStore> m_store;
    QString m_path;
    std::mutex m_lock;
    std::vector<UpdatePerformerEvent> m_events;
};

TEST_F(AppStorePerformerTest, TheDownloadIsFollowedToItsEnd)
{
    auto performer = makePerformer();
    run(performer);
    ASSERT_EQ(m_store->purchases.size(), 1u);
    EXPECT_EQ(m_store->accountAsked.load(), 0) << "no account from 12 on";
    EXPECT_FALSE(m_store->purchases[0].appleID);
    ASSERT_EQ(m_store->observers().size(), 1);
    m_store->send({.percentComplete = 0.5F}, false);
    m_store->send({.percentComplete = 1.0F, .phaseType = 1}, true);
    ASSERT_TRUE(waitUntil([&] { return !finals().empty(); }));
    processEventsFor(50);
    ASSERT_EQ(finals().size(), 1u);
    EXPECT_EQ(finals()[0], UpdatePerformerEvent::successfullyUpdated(QStringLiteral("2.0")));
    EXPECT_TRUE(m_store->observers().isEmpty()) << "the observer left the queue";
    const auto all = events();
    EXPECT_NE(std::find(all.begin(), all.end(), UpdatePerformerEvent::progressed(0.5)), all.end());
}

TEST_F(AppStorePerformerTest, PurchaseAndDownloadFailures)
{
    struct Row
    {
        const char *name;
        FakeStore::Answer answer;
        std::optional<StoreDownloadStatus> removal;
        UpdaterError::Kind expected;
    };
    const Row rows[] = {
        {"purchase error", FakeStore::Answer::error, std::nullopt, UpdaterError::Kind::purchaseFailed},
        {"no downloads", FakeStore::Answer::noDownloads, std::nullopt, UpdaterError::Kind::noDownloads},
        {"download failed", FakeStore::Answer::downloads, StoreDownloadStatus{.isFailed = true}, UpdaterError::Kind::downloadFailed},
        {"download cancelled", FakeStore::Answer::downloads, StoreDownloadStatus{.isCancelled = true}, UpdaterError::Kind::cancelled},
    };
    for (const Row &row : rows) {
        {
            std::lock_guard guard(m_lock);
            m_events.clear();
        }
        m_store->answer = row.answer;
        auto performer = makePerformer();
        run(performer);
        if (row.removal)
            m_store->send(*row.removal, true);
        ASSERT_TRUE(waitUntil([&] { return !finals().empty(); })) << row.name;
        processEventsFor(30);
        ASSERT_EQ(finals().size(), 1u) << row.name;
        ASSERT_TRUE(finals()[0].error) << row.name;
        EXPECT_EQ(finals()[0].error->kind(), row.expected) << row.name;
    }
}

TEST_F(AppStorePerformerTest, OlderSystemsNeedAnAccount)
{
    m_store->account = platform::StoreAccount{7, QStringLiteral("user@example.com")};
    AppStoreUpdatePerformer::Environment env;
    env.isSystemAtLeast = [](const QString &) { return false; };
    env.accountWaitMs = 50;
    auto performer = makePerformer(env);
    run(performer);
    ASSERT_EQ(m_store->purchases.size(), 1u);
    EXPECT_EQ(m_store->purchases[0].accountIdentifier, 7u);
    EXPECT_EQ(m_store->purchases[0].appleID, QStringLiteral("user@example.com"));

    m_store->account.reset();
    auto unsigned_ = makePerformer(env);
    {
        std::lock_guard guard(m_lock);
        m_events.clear();
    }
    run(unsigned_);
    ASSERT_TRUE(waitUntil([&] { return !finals().empty(); }));
    EXPECT_EQ(finals()[0].error->kind(), UpdaterError::Kind::notSignedIn);
}

TEST_F(AppStorePerformerTest, TheBuyParametersHoldExactlySixPairs)
{
    const auto purchase = AppStoreUpdatePerformer::makePurchase(42, std::nullopt);
    const QStringList pairs = purchase.buyParameters.split(QLatin1Char('&'));
    EXPECT_EQ(QSet<QString>(pairs.begin(), pairs.end()),
              (QSet<QString>{"productType=C", "price=0", "salableAdamId=42", "pg=default", "appExtVrsId=0", "pricingParameters=STDRDL"}));
    EXPECT_EQ(purchase.downloadKind, QStringLiteral("software"));
    EXPECT_EQ(purchase.downloadItemIdentifier, 42u);
}

TEST_F(AppStorePerformerTest, QuittingTheStoreFallsBackToTerminate)
{
    std::atomic<int> scripts{0};
    std::atomic<qint32> terminated{0};
    qint64 delay = -1;
    std::function<void()> later;
    AppStoreUpdatePerformer::Environment env;
    env.runningAppStore = [] { return std::optional<qint32>(321); };
    env.runAppleScript = [&](const QString &source) {
        EXPECT_EQ(source, QStringLiteral("tell application \"App Store\" to quit"));
        ++scripts;
        return false;
    };
    env.terminate = [&](qint32 pid) { terminated = pid; };
    env.after = [&](qint64 ms, std::function<void()> task) {
        delay = ms;
        later = std::move(task);
    };
    auto performer = makePerformer(env);
    run(performer);
    EXPECT_EQ(scripts.load(), 1);
    EXPECT_EQ(terminated.load(), 321);
    EXPECT_EQ(delay, 1000);
    EXPECT_TRUE(m_store->purchases.empty()) << "the purchase waits for the manual clock";
    later();
    EXPECT_EQ(m_store->purchases.size(), 1u);

    // A quit script that works: the purchase starts at once.
    env.runAppleScript = [](const QString &) { return true; };
    env.terminate = [](qint32) { ADD_FAILURE() << "terminate"; };
    auto quiet = makePerformer(env);
    run(quiet);
    EXPECT_EQ(m_store->purchases.size(), 2u);
}

TEST_F(AppStorePerformerTest, StopSendsOneCancelAndLateAnswersNothing)
{
    // Before the start and twice: only one cancel, and only while in progress.
    auto idle = makePerformer();
    idle->stop();
    EXPECT_EQ(idle->state(), AppStoreUpdatePerformer::PerformerState::none);

    m_store->queue = {StoreDownload{42, StoreDownloadStatus{}}};
    auto performer = makePerformer();
    run(performer);
    ASSERT_EQ(m_store->observers().size(), 1);
    performer->stop();
    performer->stop();
    EXPECT_EQ(m_store->cancelled.load(), 1);
    EXPECT_TRUE(m_store->observers().isEmpty());
    m_store->send({.percentComplete = 1.0F}, true); // nobody listens any more
    ASSERT_TRUE(waitUntil([&] { return !finals().empty(); }));
    processEventsFor(50);
    ASSERT_EQ(finals().size(), 1u);
    EXPECT_EQ(finals()[0].error->kind(), UpdaterError::Kind::cancelled);

    // A purchase answer after a stop, and one after the performer is gone, send nothing.
    {
        std::lock_guard guard(m_lock);
        m_events.clear();
    }
    m_store->answer = FakeStore::Answer::never;
    auto waiting = makePerformer();
    run(waiting);
    waiting->stop();
    m_store->answer = FakeStore::Answer::downloads;
    m_store->complete();
    processEventsFor(50);
    EXPECT_EQ(finals().size(), 1u);
    EXPECT_TRUE(m_store->observers().isEmpty());

    m_store->answer = FakeStore::Answer::never;
    auto released = makePerformer();
    run(released);
    released.reset();
    m_store->answer = FakeStore::Answer::downloads;
    m_store->complete();
    EXPECT_TRUE(m_store->observers().isEmpty());
}

TEST_F(AppStorePerformerTest, TheStandInStoreFailsThePurchase)
{
    platform::StoreServices::setShared(nullptr);
    auto performer = makePerformer();
    run(performer);
    ASSERT_TRUE(waitUntil([&] { return !finals().empty(); }));
    EXPECT_EQ(finals()[0].error->kind(), UpdaterError::Kind::purchaseFailed);
}

} // namespace
