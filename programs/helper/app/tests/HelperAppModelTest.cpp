// The helper model on a manual clock with fake scanners: parallel scans reported in finishing
// order, one request at a time, the Homebrew scan before an updates scan, a feature without a
// scanner, and a scanner that never calls back.
#include "programs/helper/app/HelperAppModelImpl.h"
#include "engine/helper/model/NewItemsCountInfo.h"
#include "engine/helper/model/tests/HelperTestSupport.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace purgo::helper {
namespace {

// The least a scanner's info can be: no items, no state and no label storage. These tests are
// about when scanners run, so they never look inside it.
class FakeInfo final : public HelperAppModelCategoryInfo
{
public:
    WeakDelegates<HelperAppModelCategoryInfoListener> &listeners() override { return m_listeners; }
    std::vector<HelperListItemPtr> items() const override { return {}; }
    ScanningState scanningState() const override { return ScanningState::none; }
    std::shared_ptr<NewStateStorage> newLabelsStorage() const override { return nullptr; }
    void resort() override {}

private:
    WeakDelegates<HelperAppModelCategoryInfoListener> m_listeners;
};

/// Keeps every request's completion until the test finishes it.
class FakeScanner final : public HelperModelScanner
{
public:
    HelperAppModelCategoryInfoPtr info() const override { return m_info; }
    // Returns at once with the completion unanswered, so the model sees a scanner at work until
    // the test calls finish(). The lock is there because the model may call this on another thread
    // while the test reads the counts.
    void scan(bool silent, Completion completion) override
    {
        std::lock_guard guard(m_lock);
        m_silent.push_back(silent);
        m_pending.push_back(std::move(completion));
    }
    void stop() override { ++m_stops; }
    int stops() const { return m_stops; }
    int started() const
    {
        // Counts the recorded flags and not the pending completions, because finish() removes the
        // latter: after one scan has started and finished this still gives 1.
        std::lock_guard guard(m_lock);
        return int(m_silent.size());
    }
    std::vector<bool> silentFlags() const
    {
        std::lock_guard guard(m_lock);
        return m_silent;
    }
    /// Calls the oldest kept completion.
    void finish()
    {
        // The completion is taken out under the lock but called after it is released, so whatever
        // it sets off may enter scan() or started() without a deadlock.
        Completion completion;
        {
            std::lock_guard guard(m_lock);
            // With nothing pending the assertion fails the test and leaves this method only; the
            // calling test goes on.
            ASSERT_FALSE(m_pending.empty());
            completion = std::move(m_pending.front());
            m_pending.erase(m_pending.begin());
        }
        completion();
    }

private:
    const HelperAppModelCategoryInfoPtr m_info = std::make_shared<FakeInfo>();
    mutable std::mutex m_lock;
    std::vector<bool> m_silent;
    std::vector<Completion> m_pending;
    std::atomic<int> m_stops{0};
};

class FakeFactory final : public HelperModelScannerFactory
{
public:
    // A feature missing from the map gives null, which is how a test sets up a feature without a
    // scanner.
    HelperModelScannerPtr makeScanner(HelperFeature feature) const override
    {
        const auto found = scanners.find(feature);
        return found == scanners.end() ? nullptr : found->second;
    }
    std::map<HelperFeature, std::shared_ptr<FakeScanner>> scanners;
};

// Writes each notice as text, so that one list comparison checks both content and order. The list
// has no lock: the notices must arrive on the main thread, where the tests read it, and each
// method checks that.
class RecordingObserver final : public HelperAppModelObserver
{
public:
    void featureScanDidFinish(HelperFeature feature) override
    {
        EXPECT_TRUE(platform::isMainThread());
        events.append(QStringLiteral("finished %1").arg(rawValue(feature)));
    }
    void scanDidFinish(const QList<HelperFeature> &features) override
    {
        EXPECT_TRUE(platform::isMainThread());
        QStringList raw;
        for (const HelperFeature feature : features)
            raw.append(QString::number(rawValue(feature)));
        events.append(QStringLiteral("all ") + raw.join(QLatin1Char(',')));
    }
    QStringList events;
};

// Gives each test a manual clock, one fake scanner per feature and a recording listener. Time
// stands still unless a test advances the clock, so no request reaches its limit by accident.
class HelperAppModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Filled before a test calls makeModel(), because the model takes its scanners from the
        // factory when it is made; a later change of the map would not reach it.
        for (const HelperFeature feature : allHelperFeatures())
            m_factory->scanners[feature] = std::make_shared<FakeScanner>();
    }
    // Dropping the timers also ends a request that still waits for a scanner, so it does not hold
    // its queue into the next test.
    void TearDown() override { m_clock->cancelAllTimers(); }

    std::shared_ptr<HelperAppModelImpl> makeModel()
    {
        HelperAppModelImpl::Environment environment;
        environment.scannersFactory = m_factory;
        // The counter is atomic because the model may start the Homebrew scan away from the main
        // thread.
        environment.startHomebrewScan = [this] { ++m_homebrewScans; };
        environment.clock = m_clock;
        auto model = HelperAppModelImpl::make(environment);
        // The model keeps a weak reference only; the fixture's own pointer keeps the listener
        // alive for the whole test.
        model->setListener(m_observer);
        return model;
    }
    FakeScanner &scanner(HelperFeature feature) { return *m_factory->scanners.at(feature); }
    bool eventsAre(const QStringList &expected)
    {
        // Waits for the complete list, so a missing, extra or misplaced notice makes this false
        // once the wait runs out.
        return test::waitUntil([&] { return m_observer->events == expected; });
    }

    std::shared_ptr<platform::ManualClock> m_clock = std::make_shared<platform::ManualClock>();
    std::shared_ptr<FakeFactory> m_factory = std::make_shared<FakeFactory>();
    std::shared_ptr<RecordingObserver> m_observer = std::make_shared<RecordingObserver>();
    std::atomic<int> m_homebrewScans{0};
};

TEST_F(HelperAppModelTest, ThreeScansRunSideBySideAndReportInFinishingOrder)
{
    const auto model = makeModel();
    ASSERT_EQ(model->scanners().size(), 3u);
    EXPECT_EQ(model->scanners().at(HelperFeature::update).get(), &scanner(HelperFeature::update));

    model->scanFeatures(allHelperFeatures(), true);
    ASSERT_TRUE(test::waitUntil([&] {
        return scanner(HelperFeature::startupPrograms).started() == 1 && scanner(HelperFeature::update).started() == 1
            && scanner(HelperFeature::unusedApps).started() == 1;
    })) << "all three start before any finished";
    EXPECT_EQ(scanner(HelperFeature::update).silentFlags(), std::vector<bool>{true});

    // In the notices 0 stands for the startup programs, 1 for the updates and 2 for the unused
    // applications. The last one started finishes first here, so the order of the request cannot
    // pass for the finishing order.
    scanner(HelperFeature::unusedApps).finish();
    ASSERT_TRUE(eventsAre({QStringLiteral("finished 2")}));
    // No wait between these two: the model must keep the order even when completions follow each
    // other directly.
    scanner(HelperFeature::startupPrograms).finish();
    scanner(HelperFeature::update).finish();
    EXPECT_TRUE(eventsAre({QStringLiteral("finished 2"), QStringLiteral("finished 0"), QStringLiteral("finished 1"),
                           QStringLiteral("all 0,1,2")}))
        << m_observer->events.join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(m_homebrewScans, 1);
}

// The second request asks for a scanner that is already free again. It must wait all the same,
// because the queue is held by the whole first request and not by single scanners.
TEST_F(HelperAppModelTest, ASecondRequestWaitsForEveryScannerOfTheFirst)
{
    const auto model = makeModel();
    model->scanFeatures({HelperFeature::unusedApps, HelperFeature::startupPrograms}, false);
    // A plain bool is enough, since the completion runs on the main thread, where the test reads
    // it.
    bool done = false;
    model->scanFeature(HelperFeature::unusedApps, false, [&] {
        EXPECT_TRUE(platform::isMainThread());
        done = true;
    });
    ASSERT_TRUE(test::waitUntil([&] { return scanner(HelperFeature::startupPrograms).started() == 1; }));
    scanner(HelperFeature::unusedApps).finish();
    // There is no event to wait for when nothing should happen, so a fixed time gives a request
    // that was let through too early the chance to show.
    test::processEventsFor(100);
    EXPECT_EQ(scanner(HelperFeature::unusedApps).started(), 1) << "the second request waits for the startup scan too";

    scanner(HelperFeature::startupPrograms).finish();
    ASSERT_TRUE(test::waitUntil([&] { return scanner(HelperFeature::unusedApps).started() == 2; }));
    EXPECT_EQ(scanner(HelperFeature::unusedApps).silentFlags(), (std::vector<bool>{false, false}));
    EXPECT_FALSE(done);
    scanner(HelperFeature::unusedApps).finish();
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    // The closing notice keeps the order of the request, 2 before 0. The single-feature request
    // adds nothing to the list, as it answers through its completion, so there is no second entry
    // for 2.
    EXPECT_TRUE(eventsAre({QStringLiteral("finished 2"), QStringLiteral("finished 0"), QStringLiteral("all 2,0")}));
}

TEST_F(HelperAppModelTest, OnlyAnUpdatesRequestStartsAHomebrewScan)
{
    const auto model = makeModel();
    int completions = 0;
    model->scanFeature(HelperFeature::startupPrograms, true, [&] { ++completions; });
    model->scanFeatures({HelperFeature::startupPrograms, HelperFeature::unusedApps}, true);
    // The startup scanner serves both requests, so its count tells which one is running: 1 is the
    // single request, 2 the one for two features.
    ASSERT_TRUE(test::waitUntil([&] { return scanner(HelperFeature::startupPrograms).started() == 1; }));
    scanner(HelperFeature::startupPrograms).finish();
    ASSERT_TRUE(test::waitUntil([&] { return scanner(HelperFeature::startupPrograms).started() == 2; }));
    scanner(HelperFeature::startupPrograms).finish();
    scanner(HelperFeature::unusedApps).finish();
    ASSERT_TRUE(eventsAre({QStringLiteral("finished 0"), QStringLiteral("finished 2"), QStringLiteral("all 0,2")}));
    EXPECT_EQ(m_homebrewScans, 0);

    model->scanFeature(HelperFeature::update, true, [&] { ++completions; });
    ASSERT_TRUE(test::waitUntil([&] { return scanner(HelperFeature::update).started() == 1; }));
    // The scanner has already started at this point, so a count of 1 shows that the Homebrew scan
    // was not left until after it.
    EXPECT_EQ(m_homebrewScans, 1) << "started before the updates scanner";
    scanner(HelperFeature::update).finish();
    // One completion comes from the first startup request and one from this updates request.
    ASSERT_TRUE(test::waitUntil([&] { return completions == 2; }));
}

TEST_F(HelperAppModelTest, AFeatureWithoutAScannerStillCompletes)
{
    // Must come before makeModel(), which asks the factory for the scanners.
    m_factory->scanners.erase(HelperFeature::update);
    const auto model = makeModel();
    EXPECT_EQ(model->scanners().count(HelperFeature::update), 0u);
    bool done = false;
    model->scanFeature(HelperFeature::update, false, [&] { done = true; });
    // No scanner exists that could call back, so the completion has to come from the model itself.
    ASSERT_TRUE(test::waitUntil([&] { return done; }));

    model->scanFeatures({HelperFeature::update, HelperFeature::startupPrograms}, false);
    ASSERT_TRUE(test::waitUntil([&] { return scanner(HelperFeature::startupPrograms).started() == 1; }));
    scanner(HelperFeature::startupPrograms).finish();
    // The feature without a scanner gets no notice of its own, yet the closing notice still names
    // it, because that one repeats the request as given.
    EXPECT_TRUE(eventsAre({QStringLiteral("finished 0"), QStringLiteral("all 1,0")}));
}

// One scanner of the first request answers and the other stays silent; the updates request behind
// it shows whether the queue is held or free.
TEST_F(HelperAppModelTest, AScannerThatNeverCallsBackFreesTheQueueAfterTheLimit)
{
    const auto model = makeModel();
    model->scanFeatures({HelperFeature::startupPrograms, HelperFeature::unusedApps}, true);
    bool second = false;
    model->scanFeature(HelperFeature::update, true, [&] { second = true; });
    ASSERT_TRUE(test::waitUntil([&] {
        return scanner(HelperFeature::startupPrograms).started() == 1 && scanner(HelperFeature::unusedApps).started() == 1;
    }));
    scanner(HelperFeature::unusedApps).finish();
    ASSERT_TRUE(eventsAre({QStringLiteral("finished 2")}));

    // The limit is 30 * 60 * 1000 = 1,800,000 ms. This step stops at 1,799,999, and the single
    // millisecond further down reaches it.
    m_clock->advance(HelperAppModelImpl::defaultScanWaitLimitMs - 1);
    test::processEventsFor(100);
    EXPECT_EQ(m_observer->events, QStringList{QStringLiteral("finished 2")}) << "the limit is not reached yet";
    EXPECT_EQ(scanner(HelperFeature::update).started(), 0);

    m_clock->advance(1);
    // At the limit the silent startup scanner is reported as finished, after the one that did
    // answer, and the closing notice follows.
    ASSERT_TRUE(eventsAre({QStringLiteral("finished 2"), QStringLiteral("finished 0"), QStringLiteral("all 0,2")}));
    ASSERT_TRUE(test::waitUntil([&] { return scanner(HelperFeature::update).started() == 1; })) << "the queue is free";

    // The lost scanner calls back at last: nothing is reported twice.
    scanner(HelperFeature::startupPrograms).finish();
    scanner(HelperFeature::update).finish();
    ASSERT_TRUE(test::waitUntil([&] { return second; }));
    test::processEventsFor(50);
    // The three notices are those of the first request; the updates request reports to its
    // completion only.
    EXPECT_EQ(m_observer->events.size(), 3);
    EXPECT_EQ(m_clock->pendingTimerCount(), 0) << "a finished request leaves no limit behind";
}

// The program's end: a request waiting for a scanner that never answers ends at once, not at
// its limit, and reports nothing; every scanner is told to stop; queued and later requests do
// nothing. A request whose limit timer the clock drops unrun (a stopped clock) ends as well.
TEST_F(HelperAppModelTest, StoppingEndsTheWaitingRequestAtOnceAndLaterRequestsDoNothing)
{
    const auto model = makeModel();
    model->scanFeatures({HelperFeature::startupPrograms, HelperFeature::unusedApps}, true);
    bool queued = false;
    model->scanFeature(HelperFeature::update, true, [&] { queued = true; });
    ASSERT_TRUE(test::waitUntil([&] { return scanner(HelperFeature::startupPrograms).started() == 1; }));

    model->stop();
    // The manual clock has not moved, so only stop() can have ended the wait. The 10 seconds are
    // real time and bound the test.
    EXPECT_TRUE(platform::waitUntilQueuesAreIdle(10000)) << "the request still waits for its scanners";
    // The updates scanner never started and is told to stop as well, once like the others.
    for (const HelperFeature feature : allHelperFeatures())
        EXPECT_EQ(scanner(feature).stops(), 1) << rawValue(feature);
    bool later = false;
    model->scanFeature(HelperFeature::unusedApps, false, [&] { later = true; });
    EXPECT_TRUE(platform::waitUntilQueuesAreIdle(10000));
    test::processEventsFor(100);
    EXPECT_TRUE(m_observer->events.isEmpty()) << m_observer->events.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(queued);
    EXPECT_FALSE(later);
    EXPECT_EQ(scanner(HelperFeature::update).started(), 0);
    // The one start belongs to the first request; the request made after the stop would have
    // raised it to 2.
    EXPECT_EQ(scanner(HelperFeature::unusedApps).started(), 1);

    // Another model whose clock drops the limit: the request stops waiting and reports the
    // scanner that did not answer, as at the limit.
    const auto other = makeModel();
    other->scanFeatures({HelperFeature::startupPrograms}, true);
    ASSERT_TRUE(test::waitUntil([&] { return scanner(HelperFeature::startupPrograms).started() == 2; }));
    // Drops the limit without letting time pass: the timer's function never runs, and still the
    // request must not wait for ever.
    m_clock->cancelAllTimers();
    EXPECT_TRUE(eventsAre({QStringLiteral("finished 0"), QStringLiteral("all 0")}));
}

TEST_F(HelperAppModelTest, AScannerThatTurnsTheRequestDownAtOnceIsReported)
{
    class TurningDown final : public HelperModelScanner
    {
    public:
        HelperAppModelCategoryInfoPtr info() const override { return m_info; }
        // Calls back before scan() has returned, so the model has to accept a completion while it
        // is still starting the other scanners.
        void scan(bool, Completion completion) override { completion(); }
        const HelperAppModelCategoryInfoPtr m_info = std::make_shared<FakeInfo>();
    };
    class Factory final : public HelperModelScannerFactory
    {
    public:
        HelperModelScannerPtr makeScanner(HelperFeature) const override { return std::make_shared<TurningDown>(); }
    };
    HelperAppModelImpl::Environment environment;
    environment.scannersFactory = std::make_shared<Factory>();
    environment.startHomebrewScan = [] {};
    environment.clock = m_clock;
    const auto model = HelperAppModelImpl::make(environment);
    model->setListener(m_observer);
    model->scanFeatures(allHelperFeatures(), false);
    // Each scanner finishes inside its own start, so the finishing order is the starting order,
    // which follows the request.
    EXPECT_TRUE(eventsAre({QStringLiteral("finished 0"), QStringLiteral("finished 1"), QStringLiteral("finished 2"),
                           QStringLiteral("all 0,1,2")}));
}

} // namespace
} // namespace purgo::helper
