/*
 * Drives the App Store performer and its manual-installation download observer against fakes,
 * without a real store or privileged helper. FakeStore becomes the shared StoreServices before a
 * performer is made; it answers a purchase inside performPurchase, or later through complete(),
 * and the test then plays the download queue with send(). Performer events arrive through run() in
 * m_events under m_lock, and finals() picks those that end an update. The manual-installation
 * tests reuse this fixture but mostly call the observer's queue callbacks themselves. Where an
 * answer may come later, tests wait, then keep processing events to catch a surplus one.
 */
#include "engine/updates-performers/AppStoreUpdatePerformer.h"

#include "engine/updates-core/ApplicationUpdate.h"
#include "engine/updates-core/tests/UpdatesTestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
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
    // The first three values make performPurchase answer before it returns. With never, the
    // completion stays in pending until the test calls complete() itself, usually after switching
    // to another value.
    enum class Answer { downloads, error, noDownloads, never };

    void primaryAccount(AccountReply reply) override
    {
        // Counted before the account is looked at, so a test can also prove that nobody asked.
        ++accountAsked;
        if (account)
            reply(account);
        // No account: no reply at all, as a store without a signed-in user.
    }
    void performPurchase(const platform::StorePurchase &purchase, PurchaseCompletion completion) override
    {
        // The completion may run right here, with the lock still held. The mutex is recursive so
        // that code reached from the completion can come back into the store on the same thread.
        std::lock_guard guard(lock);
        purchases.push_back(purchase);
        pending = std::move(completion);
        if (answer != Answer::never)
            complete();
    }
    void complete()
    {
        // Taking the completion out of pending first means one purchase is answered once, and a
        // purchase made from inside the callback can store its own completion. The answer goes
        // with the latest purchase, so a test that delays an answer must not start another
        // purchase in between.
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
    QString downloadDirectory() override { return downloadDir; }

    // Plays one queue change to each registered observer. The download is number 42, the trackId
    // that makePerformer gives its update; with no observer left, the call does nothing.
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
    // Empty means primaryAccount stays silent, so the performer has to end the wait by its own
    // time limit.
    std::optional<platform::StoreAccount> account;
    std::vector<platform::StorePurchase> purchases;
    PurchaseCompletion pending;
    // What downloads() reports. It is independent of send(): a test that expects a cancel must put
    // the download here as well.
    QList<StoreDownload> queue;
    QString downloadDir;
    std::atomic<int> accountAsked{0}, cancelled{0}, removed{0};
};

class AppStorePerformerTest : public purgo::test::UpdatesFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes first because makeApp relies on it. The fake store has to be
        // shared before a test makes a performer.
        UpdatesFixture::SetUp();
        m_store = std::make_shared<FakeStore>();
        platform::StoreServices::setShared(m_store);
        m_path = makeApp(QStringLiteral("Notes.app"), QStringLiteral("com.example.notes"), QStringLiteral("1.0"), QStringLiteral("1"));
    }
    void TearDown() override
    {
        // Takes the fake out of the process-wide slot, so the next test does not meet this one's
        // store.
        platform::StoreServices::setShared(nullptr);
        UpdatesFixture::TearDown();
    }

    // Fills in only the hooks the test left unset, so a test can override one and keep harmless
    // defaults for the others. The environment is taken by value: changing the caller's copy
    // afterwards does not reach a performer already made.
    std::shared_ptr<AppStoreUpdatePerformer> makePerformer(AppStoreUpdatePerformer::Environment env = {})
    {
        // With no App Store running there is nothing to quit, and the purchase starts within
        // update().
        if (!env.runningAppStore)
            env.runningAppStore = [] { return std::nullopt; };
        if (!env.isSystemAtLeast) // a system before 26.1: the legacy observer
            env.isSystemAtLeast = [](const QString &version) { return version != QLatin1String("26.1"); };
        // An update from 1.0 (build 1) to 2.0 (build 2). The trackId has to match the number
        // send() uses and the name of the item folder in the manual tests, since observers ignore
        // downloads with another number.
        return AppStoreUpdatePerformer::make(ApplicationUpdate::make({.path = m_path, .bundleID = QStringLiteral("com.example.notes"),
                                                                      .type = UpdaterItemType::appStore, .currentVersion = QStringLiteral("1.0"),
                                                                      .currentBuild = QStringLiteral("1"), .updateVersion = QStringLiteral("2.0"),
                                                                      .updateBuild = QStringLiteral("2"), .trackId = 42, .canBeUpdated = true}),
                                             nullptr, std::move(env));
    }

    void run(const std::shared_ptr<AppStoreUpdatePerformer> &performer)
    {
        performer->update([this](const UpdatePerformerEvent &event) {
            // Events may come from another thread, so both the writing here and the reading in
            // events() take m_lock.
            std::lock_guard guard(m_lock);
            m_events.push_back(event);
        });
    }
    std::vector<UpdatePerformerEvent> events()
    {
        std::lock_guard guard(m_lock);
        return m_events;
    }
    // Failures and successes end an update; progress and other kinds are left out. It locks
    // through events(), and m_lock is not recursive, so a caller must not hold m_lock here. That
    // is why the tests clear m_events in a small scope of its own.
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
    // No waiting is needed: without an account lookup and with a store that answers at once, the
    // purchase is made before run() returns.
    ASSERT_EQ(m_store->purchases.size(), 1u);
    EXPECT_EQ(m_store->accountAsked.load(), 0) << "no account from 12 on";
    EXPECT_FALSE(m_store->purchases[0].appleID);
    ASSERT_EQ(m_store->observers().size(), 1);
    m_store->send({.percentComplete = 0.5F}, false);
    // The store put the new release in place before it takes the download off its queue.
    makeApp(QStringLiteral("Notes.app"), QStringLiteral("com.example.notes"), QStringLiteral("2.0"), QStringLiteral("2"));
    // The removal is what ends the download. By now the bundle at m_path is already 2.0, the
    // version the success event is expected to name.
    m_store->send({.percentComplete = 1.0F, .phaseType = 1}, true);
    ASSERT_TRUE(waitUntil([&] { return !finals().empty(); }));
    // The first final event has arrived; these extra milliseconds give a wrong second one the
    // chance to show up before the count is checked.
    processEventsFor(50);
    ASSERT_EQ(finals().size(), 1u);
    EXPECT_EQ(finals()[0], UpdatePerformerEvent::successfullyUpdated(QStringLiteral("2.0")));
    EXPECT_TRUE(m_store->observers().isEmpty()) << "the observer left the queue";
    const auto all = events();
    // One half is exact in both float and double, so the 0.5F sent above can be compared for
    // equality.
    EXPECT_NE(std::find(all.begin(), all.end(), UpdatePerformerEvent::progressed(0.5)), all.end());
}

TEST_F(AppStorePerformerTest, PurchaseAndDownloadFailures)
{
    // A row without a removal fails in the purchase answer itself. The others get a good purchase
    // and then lose the download from the queue with the given status.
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
            // finals() reads the whole list, so the events of the previous row have to go or the
            // count of one below would not hold.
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
    // Answering false for each version takes the performer down the path that asks for an account.
    // The fake replies at once, so the purchase below exists as soon as run() returns.
    env.isSystemAtLeast = [](const QString &) { return false; };
    // Keeps the second half short: there the store gives no reply, and only this limit of 50 ms
    // ends the wait, with notSignedIn.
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
    // Compared as a set, because the order of the pairs in the string does not matter.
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
    // Returning false plays a quit script that failed, which has to lead to terminate() with the
    // process id 321 reported above.
    env.runAppleScript = [&](const QString &source) {
        EXPECT_EQ(source, QStringLiteral("tell application \"App Store\" to quit"));
        ++scripts;
        return false;
    };
    env.terminate = [&](qint32 pid) { terminated = pid; };
    // Stands for the timer: it keeps the delay and the task, and nothing runs until the test calls
    // later(). So the test can see the state between terminating and purchasing without waiting a
    // real second.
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
    // Must not be reached now. The after hook still only stores its task, so the second purchase
    // below also proves that nothing was delayed.
    env.terminate = [](qint32) { ADD_FAILURE() << "terminate"; };
    auto quiet = makePerformer(env);
    run(quiet);
    EXPECT_EQ(m_store->purchases.size(), 2u);
}

TEST_F(AppStorePerformerTest, StopSendsOneCancelAndLateAnswersNothing)
{
    // Before the start and twice: only one cancel, and only while in progress.
    auto idle = makePerformer();
    // A stop before update() has no effect and leaves the state at none.
    idle->stop();
    EXPECT_EQ(idle->state(), AppStoreUpdatePerformer::PerformerState::none);

    // The store has to list the download, or stop() would find nothing to cancel and the count
    // below would stay at zero.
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
    // Holds the completion back, so that the stop arrives between the purchase and its answer.
    m_store->answer = FakeStore::Answer::never;
    auto waiting = makePerformer();
    run(waiting);
    waiting->stop();
    m_store->answer = FakeStore::Answer::downloads;
    m_store->complete();
    processEventsFor(50);
    // The single final event is the cancellation from stop() itself; the late answer must neither
    // add a second one nor register an observer.
    EXPECT_EQ(finals().size(), 1u);
    EXPECT_TRUE(m_store->observers().isEmpty());

    m_store->answer = FakeStore::Answer::never;
    auto released = makePerformer();
    run(released);
    // Gives up the test's reference while the store still holds the completion. Answering
    // afterwards must not bring an observer into the queue.
    released.reset();
    m_store->answer = FakeStore::Answer::downloads;
    m_store->complete();
    EXPECT_TRUE(m_store->observers().isEmpty());
}

TEST_F(AppStorePerformerTest, TheStandInStoreFailsThePurchase)
{
    // Undoes what SetUp installed: m_store still exists, but the performer no longer reaches it.
    // The failure has to arrive as an ordinary final event instead of leaving the update hanging.
    platform::StoreServices::setShared(nullptr);
    auto performer = makePerformer();
    run(performer);
    ASSERT_TRUE(waitUntil([&] { return !finals().empty(); }));
    EXPECT_EQ(finals()[0].error->kind(), UpdaterError::Kind::purchaseFailed);
}

/// A privileged installer that records what it was handed and answers as told, on a thread of
/// its own, after a progress of one half.
class FakePrivilegedInstaller final : public UpdateInstaller
{
public:
    // The value neither reports no success and no error, a combination the observer has to turn
    // into an error of its own.
    enum class Answer { success, error, neither };
    explicit FakePrivilegedInstaller(Answer answer) : m_answer(answer) {}
    void install(const QString &oldApplication, const QString &update, const std::optional<QString> &receipt, Completion completion,
                 Progress progress) override
    {
        std::lock_guard guard(lock);
        ++installs;
        this->oldApplication = oldApplication;
        this->update = update;
        this->receipt = receipt;
        // Looked up during the call, because the observer deletes its private folder once the
        // installation ends and a later check would find nothing.
        packageWasThere = QFileInfo::exists(update);
        receiptWasThere = receipt && QFileInfo::exists(*receipt);
        // The detached thread works on copies of the answer and both callbacks, not on this
        // object, so it does not matter if the installer goes away first.
        std::thread([answer = m_answer, completion, progress] {
            progress(0.5);
            switch (answer) {
            case Answer::success: completion(true, std::nullopt); break;
            case Answer::error: completion(false, platform::Error(QStringLiteral("Helper"), 7)); break;
            case Answer::neither: completion(false, std::nullopt); break;
            }
        }).detach();
    }
    void stop() override {}
    [[nodiscard]] bool isPrivileged() const override { return true; }

    std::mutex lock;
    int installs = 0;
    QString oldApplication, update;
    std::optional<QString> receipt;
    bool packageWasThere = false, receiptWasThere = false;

private:
    const Answer m_answer;
};

class ManualInstallationTest : public AppStorePerformerTest
{
protected:
    void SetUp() override
    {
        AppStorePerformerTest::SetUp();
        m_store->downloadDir = m_root + QStringLiteral("/store-downloads");
        // The store keeps each item's files in a folder named after its number, here 42; put()
        // drops the package and the receipt there.
        m_itemFolder = m_store->downloadDir + QStringLiteral("/42");
        ASSERT_TRUE(QDir().mkpath(m_itemFolder));
    }
    std::shared_ptr<AppStoreDownloadObserverWithManualInstallation> makeObserver(FakePrivilegedInstaller::Answer answer)
    {
        m_installer = std::make_shared<FakePrivilegedInstaller>(answer);
        // The observer gets a function that returns the installer, not the installer itself. Each
        // call of makeObserver replaces m_installer, so tests look at the one made last.
        auto observer = std::make_shared<AppStoreDownloadObserverWithManualInstallation>([this] { return m_installer; });
        observer->setHandlers([this] { ++m_completions; },
                              [this](const UpdaterError &error) {
                                  std::lock_guard guard(m_lock);
                                  m_errors.push_back(error);
                              },
                              [this](const ProgressState &state) {
                                  std::lock_guard guard(m_lock);
                                  m_progress.push_back(state);
                              });
        // The handlers are set before observing starts, so no early callback is lost. m_path is
        // what the installer later receives as the old application.
        observer->observe(AppStoreUpdatePerformer::makePurchase(42, std::nullopt), m_path);
        return observer;
    }
    static StoreDownload status(float percent, int phase, bool failed = false)
    {
        return StoreDownload{42, StoreDownloadStatus{.isFailed = failed, .percentComplete = percent, .phaseType = phase}};
    }
    // The temporary QFile closes at the end of the statement and leaves an empty file, which is
    // enough for linking and existence checks.
    void put(const QString &name) { QFile(m_itemFolder + QLatin1Char('/') + name).open(QIODevice::WriteOnly); }
    std::vector<UpdaterError> errors()
    {
        std::lock_guard guard(m_lock);
        return m_errors;
    }

    QString m_itemFolder;
    std::shared_ptr<FakePrivilegedInstaller> m_installer;
    std::atomic<int> m_completions{0};
    std::vector<UpdaterError> m_errors;
    std::vector<ProgressState> m_progress;
};

TEST_F(ManualInstallationTest, PackageLinksFromEightyPercentBelowWhole)
{
    put(QStringLiteral("Notes.pkg"));
    put(QStringLiteral("receipt"));
    struct Row
    {
        float percent;
        bool linked;
    };
    // The range is closed below and open above: 0.79 is too early, 0.8 links, and 1.0 no longer
    // does. Each row has a new observer, so a link cannot carry over from the one before.
    for (const Row row : {Row{0.79F, false}, Row{1.0F, false}, Row{0.8F, true}}) {
        SCOPED_TRACE(row.percent);
        auto observer = makeObserver(FakePrivilegedInstaller::Answer::success);
        observer->downloadQueueStatusChangedForDownload(status(row.percent, 0));
        EXPECT_EQ(observer->hardLinkedPkgPath().has_value(), row.linked);
        if (row.linked) {
            EXPECT_TRUE(QFileInfo::exists(*observer->hardLinkedPkgPath()));
            EXPECT_EQ(QFileInfo(*observer->hardLinkedPkgPath()).fileName(), QStringLiteral("Notes.pkg"));
            EXPECT_FALSE(observer->hardLinkedPkgPath()->startsWith(QStringLiteral("/tmp/purgo-42"))) << "a private folder, not a guessable one";
            ASSERT_TRUE(observer->hardLinkedReceiptPath());
            EXPECT_TRUE(QFileInfo::exists(*observer->hardLinkedReceiptPath()));
        }
    }

    // Another item's download, or one without metadata or status, changes nothing.
    auto observer = makeObserver(FakePrivilegedInstaller::Answer::success);
    // All of these use 0.9, inside the linking range, or a failure, so only the foreign or absent
    // number or status can explain that nothing happens.
    observer->downloadQueueStatusChangedForDownload(StoreDownload{43, StoreDownloadStatus{.percentComplete = 0.9F}});
    observer->downloadQueueStatusChangedForDownload(StoreDownload{std::nullopt, StoreDownloadStatus{.percentComplete = 0.9F}});
    observer->downloadQueueStatusChangedForDownload(StoreDownload{42, std::nullopt});
    observer->downloadQueueChangedWithRemoval(StoreDownload{43, StoreDownloadStatus{.isFailed = true}});
    EXPECT_FALSE(observer->hardLinkedPkgPath());
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(m_completions.load(), 0);
}

TEST_F(ManualInstallationTest, APackageThatAppearsLateIsLinkedLaterAndNoReceiptIsHandedOver)
{
    auto observer = makeObserver(FakePrivilegedInstaller::Answer::success);
    // The progress is right but the folder is still empty. A missing package is no error: the next
    // status change, at 0.9, tries again.
    observer->downloadQueueStatusChangedForDownload(status(0.85F, 0));
    EXPECT_FALSE(observer->hardLinkedPkgPath());
    put(QStringLiteral("Notes.pkg"));
    observer->downloadQueueStatusChangedForDownload(status(0.9F, 1));
    ASSERT_TRUE(observer->hardLinkedPkgPath());
    EXPECT_FALSE(observer->hardLinkedReceiptPath()) << "no receipt in the store's folder";

    observer->downloadQueueChangedWithRemoval(status(0.9F, 1, true));
    ASSERT_TRUE(waitUntil([&] { return m_completions.load() == 1; }));
    std::lock_guard guard(m_installer->lock);
    EXPECT_FALSE(m_installer->receipt);
}

TEST_F(ManualInstallationTest, AFailureWhileInstallingIsInstalledThroughThePrivilegedInstaller)
{
    put(QStringLiteral("Notes.pkg"));
    put(QStringLiteral("receipt"));
    auto observer = makeObserver(FakePrivilegedInstaller::Answer::success);
    observer->downloadQueueStatusChangedForDownload(status(0.95F, 1));
    ASSERT_TRUE(observer->hardLinkedPkgPath());
    // Remembered now, because the observer forgets the path after the installation and the test
    // still has to check that the folder was deleted.
    const QString folder = QFileInfo(*observer->hardLinkedPkgPath()).path();
    {
        std::lock_guard guard(m_lock);
        // Drops the progress of the download itself, so that only what the installation reports is
        // counted below.
        m_progress.clear();
    }
    observer->downloadQueueChangedWithRemoval(status(0.95F, 1, true));
    observer->downloadQueueChangedWithRemoval(status(0.95F, 1, true)); // a second failure starts nothing
    ASSERT_TRUE(waitUntil([&] { return m_completions.load() == 1; }));
    processEventsFor(30);
    EXPECT_TRUE(errors().empty());
    {
        std::lock_guard guard(m_installer->lock);
        EXPECT_EQ(m_installer->installs, 1);
        EXPECT_EQ(m_installer->oldApplication, m_path);
        EXPECT_TRUE(m_installer->packageWasThere);
        EXPECT_TRUE(m_installer->receiptWasThere);
    }
    {
        std::lock_guard guard(m_lock);
        ASSERT_EQ(m_progress.size(), 2u);
        // Installation progress fills the last fifth. The observer reports 0.8 on its own at the
        // start; the installer's 0.5 then becomes 0.9, as 0.8 + 0.2 × 0.5.
        EXPECT_FLOAT_EQ(m_progress[0].percentComplete, 0.8F);
        EXPECT_FLOAT_EQ(m_progress[1].percentComplete, 0.9F);
        EXPECT_EQ(m_progress[1].phase, QStringLiteral("Installing"));
    }
    EXPECT_FALSE(QFileInfo::exists(folder)) << "the private folder is gone afterwards";
    EXPECT_FALSE(observer->hardLinkedPkgPath());
}

TEST_F(ManualInstallationTest, WhatIsNotInstalledAndHowInstallerFailuresEnd)
{
    put(QStringLiteral("Notes.pkg"));
    struct Row
    {
        const char *name;
        int lastPhase;
        FakePrivilegedInstaller::Answer answer;
        UpdaterError::Kind expected;
        int installs;
    };
    // The phase of the last status decides. At 0 the failure is passed on and the installer is not
    // asked, although a package was linked; at 1 the installer runs once and its result decides
    // the error.
    const Row rows[] = {
        {"failed while downloading", 0, FakePrivilegedInstaller::Answer::success, UpdaterError::Kind::downloadFailed, 0},
        {"installer error", 1, FakePrivilegedInstaller::Answer::error, UpdaterError::Kind::appStoreUpdateError, 1},
        {"installer without success or error", 1, FakePrivilegedInstaller::Answer::neither, UpdaterError::Kind::undefinedError, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        {
            std::lock_guard guard(m_lock);
            m_errors.clear();
        }
        auto observer = makeObserver(row.answer);
        observer->downloadQueueStatusChangedForDownload(status(0.9F, row.lastPhase));
        ASSERT_TRUE(observer->hardLinkedPkgPath());
        const QString folder = QFileInfo(*observer->hardLinkedPkgPath()).path();
        observer->downloadQueueChangedWithRemoval(status(0.9F, row.lastPhase, true));
        ASSERT_TRUE(waitUntil([&] { return !errors().empty(); }));
        EXPECT_EQ(errors().front().kind(), row.expected);
        std::lock_guard guard(m_installer->lock);
        EXPECT_EQ(m_installer->installs, row.installs);
        // The private folder has to go on each of these paths, also when no installation was
        // tried.
        EXPECT_FALSE(QFileInfo::exists(folder));
    }

    // A cancel is reported as cancelled; a stop with an empty queue leaves isStopping alone.
    auto observer = makeObserver(FakePrivilegedInstaller::Answer::success);
    // The store's queue is empty here, so there is no download to cancel and the observer does not
    // count as stopping.
    observer->stop();
    EXPECT_FALSE(observer->isStopping());
    {
        std::lock_guard guard(m_lock);
        m_errors.clear();
    }
    observer->downloadQueueChangedWithRemoval(StoreDownload{42, StoreDownloadStatus{.isCancelled = true}});
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors().front().kind(), UpdaterError::Kind::cancelled);
}

TEST_F(ManualInstallationTest, ThePerformerUsesTheManualObserverFrom26Point1)
{
    put(QStringLiteral("Notes.pkg"));
    m_installer = std::make_shared<FakePrivilegedInstaller>(FakePrivilegedInstaller::Answer::success);
    AppStoreUpdatePerformer::Environment env;
    env.isSystemAtLeast = [](const QString &) { return true; };
    // Returns a bare observer, without the handlers that the fixture's makeObserver sets;
    // connecting it and registering it with the store is left to the performer, as the observer
    // count below shows.
    env.makeObserver = [this](bool manual) -> std::shared_ptr<PurchaseDownloadObserver> {
        EXPECT_TRUE(manual);
        return std::make_shared<AppStoreDownloadObserverWithManualInstallation>([this] { return m_installer; });
    };
    auto performer = makePerformer(env);
    run(performer);
    ASSERT_EQ(m_store->observers().size(), 1);
    m_store->send({.percentComplete = 0.9F, .phaseType = 1}, false);
    // The package installed puts the new release in place.
    makeApp(QStringLiteral("Notes.app"), QStringLiteral("com.example.notes"), QStringLiteral("2.0"), QStringLiteral("2"));
    // The store reports a failure, yet the update succeeds: the package was linked at 0.9 in phase
    // 1, so the privileged installer takes over. The 2.0 bundle has to be in place before this
    // line, as in a real installation.
    m_store->send({.isFailed = true, .percentComplete = 0.9F, .phaseType = 1}, true);
    ASSERT_TRUE(waitUntil([&] { return !finals().empty(); }));
    processEventsFor(30);
    EXPECT_EQ(finals(), (std::vector{UpdatePerformerEvent::successfullyUpdated(QStringLiteral("2.0"))}));
}

} // namespace
