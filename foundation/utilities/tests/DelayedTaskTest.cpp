/*
 * Drives the timing and hand-over helpers from a test thread: a delayed task that folds several
 * requests into one run, a collector that passes items to its listener in batches, and a bridge
 * that bounds how long a calculation may take. The delayed task runs on a manual clock, so its
 * tests step time by hand. Work done on a serial queue is awaited with an empty sync before its
 * results are read. The bridge tests use real time limits, and a latch stands in for slow work.
 * The default clock and the scan controller are set through static calls, so a test that installs
 * one takes it out again at its end.
 */
#include "foundation/utilities/DelayedTask.h"
#include "foundation/utilities/LimitedTimePerformerBridge.h"
#include "foundation/utilities/SafeCollector.h"

#include "platform/Clock.h"
#include "platform/Dispatch.h"

#include "foundation/utilities/tests/TestScanController.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QList>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace purgo {
namespace {

class DelayedTaskTest : public ::testing::Test
{
protected:
    // Must stay above the queue: members are initialised in order of declaration, and the queue
    // takes this clock in its initialiser.
    std::shared_ptr<platform::ManualClock> m_clock = std::make_shared<platform::ManualClock>();
    platform::SerialQueue m_queue{QStringLiteral("delayed task test"), m_clock};
    std::atomic_int m_runs{0};
    std::vector<qint64> m_runTimes; // written on the queue, read after sync

    // Delays are given in seconds while the clock counts milliseconds, so 2.0 falls due after
    // 2000. The block holds a plain `this`, so the fixture has to outlive every run.
    std::shared_ptr<DelayedTask> makeTask(double delay)
    {
        return DelayedTask::make(delay, [this] {
            m_runs += 1;
            m_runTimes.push_back(m_clock->monotonicNow());
        }, m_queue);
    }

    /// Moves time to `ms` and waits until what fell due has run on the queue.
    void advanceTo(qint64 ms)
    {
        // The clock takes a step, not a target: going to 1900 from 500 advances it by 1400.
        // Targets therefore have to rise within a test.
        m_clock->advance(ms - m_clock->monotonicNow());
        // On a serial queue the empty block runs after what was queued before it, so once this
        // returns the run times can be read without a lock.
        m_queue.sync([] {});
    }
};

// The window is counted from the first request and later ones do not extend it. Requests at 0, 500
// and 1900 give one run at 2000; if each restarted the delay, the run would come at 3900.
TEST_F(DelayedTaskTest, CallsWithinTheWindowRunTheBlockOnceWhenItCloses)
{
    auto task = makeTask(2.0);
    task->doTask();
    advanceTo(500);
    task->doTask();
    advanceTo(1900);
    task->doTask();
    advanceTo(1999);
    EXPECT_EQ(m_runs, 0);
    advanceTo(2000);
    EXPECT_EQ(m_runs, 1);
    EXPECT_EQ(m_runTimes, std::vector<qint64>({2000}));
    EXPECT_FALSE(task->isPending());

    // The second window opens at 2500 and closes at 4500, so the old window leaves no trace in the
    // new one.
    advanceTo(2500);
    task->doTask(); // a new window
    advanceTo(4499);
    EXPECT_EQ(m_runs, 1);
    advanceTo(4500);
    EXPECT_EQ(m_runs, 2);
    advanceTo(10000);
    EXPECT_EQ(m_runs, 2) << "no run without a request";
}

TEST_F(DelayedTaskTest, PendingRunKeepsTheTaskAlive)
{
    std::weak_ptr<DelayedTask> weak;
    {
        auto task = makeTask(1.0);
        weak = task;
        task->doTask();
    }
    // The local pointer went out of scope above, so only the pending run can still own the task.
    EXPECT_FALSE(weak.expired());
    advanceTo(1000);
    EXPECT_EQ(m_runs, 1);
    m_queue.sync([] {});
    EXPECT_TRUE(weak.expired()) << "released once the run has fired";
}

TEST_F(DelayedTaskTest, ZeroDelayRunsAtOnce)
{
    auto task = makeTask(0.0);
    // Neither the clock nor the queue is driven here, so the test expects the block to have run
    // before doTask returns.
    task->doTask();
    EXPECT_EQ(m_runs, 1);
}

TEST(DelayedTaskMainQueueTest, RunsOnTheMainThreadByDefault)
{
    auto clock = std::make_shared<platform::ManualClock>();
    // The task is made without a queue or a clock, so manual time reaches it through the default
    // clock.
    platform::Clock::setDefaultClock(clock);
    int runs = 0;
    bool onMain = false;
    auto task = DelayedTask::make(0.3, [&] {
        ++runs;
        onMain = platform::isMainThread();
    });
    task->doTask();
    clock->advance(100);
    task->doTask();
    clock->advance(199);
    // At 299 of 300 ms nothing is due. Handling events first makes sure that a run posted too
    // early would be counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0);
    clock->advance(1);
    // The run arrives through the main event loop, so events have to be pumped. The loop stops at
    // the first run, and after 100 rounds at the latest, so a missing run fails the test instead
    // of hanging it.
    for (int i = 0; i < 100 && runs == 0; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(onMain);
    // Later tests would otherwise stand still on a clock that nobody advances.
    platform::Clock::setDefaultClock(nullptr);
}

// ---------------------------------------------------------------------------------------------

class BatchListener final : public SafeCollectorListener<int>
{
public:
    // Keeps each batch as a list of its own, empty ones included, so that tests can see where one
    // hand-over ends and the next begins. The lock is needed because the test thread reads the
    // batches.
    void onSafeCollector(SafeCollector<int> &, QList<int> &items) override
    {
        std::lock_guard guard(mutex);
        batches.append(items);
    }
    // Empties the store as it reads it, so each expectation sees only what was handed over since
    // the last one.
    QList<QList<int>> take()
    {
        std::lock_guard guard(mutex);
        return std::exchange(batches, {});
    }

private:
    std::mutex mutex;
    QList<QList<int>> batches;
};

TEST(SafeCollectorTest, HandsOverFullBatchesAndForcedRests)
{
    auto listener = std::make_shared<BatchListener>();
    auto collector = SafeCollector<int>::make(listener, 3);
    collector->addObject(1);
    collector->addObject(2);
    collector->workQueue().sync([] {});
    EXPECT_TRUE(listener->take().isEmpty());
    collector->addObject(3);
    collector->workQueue().sync([] {});
    EXPECT_EQ(listener->take(), QList<QList<int>>({{1, 2, 3}}));

    // The limit of 3 is no maximum: it is compared after the whole call, so five items are not
    // split into three and two.
    collector->addObjects({4, 5, 6, 7, 8});
    collector->workQueue().sync([] {});
    EXPECT_EQ(listener->take(), QList<QList<int>>({{4, 5, 6, 7, 8}})) << "one batch for one call";

    collector->addObject(9);
    collector->pushObjectsForced();
    collector->pushObjectsForced();
    collector->workQueue().sync([] {});
    EXPECT_EQ(listener->take(), QList<QList<int>>({{9}, {}})) << "a forced push with nothing hands over an empty batch";
}

TEST(SafeCollectorTest, BatchIsDroppedWhileTheListenerIsGone)
{
    auto listener = std::make_shared<BatchListener>();
    auto collector = SafeCollector<int>::make(listener, 2);
    std::weak_ptr<BatchListener> weak = listener;
    // Drops the last reference the test holds. The weak pointer can expire only if the collector
    // does not own its listener.
    listener.reset();
    collector->addObjects({1, 2});
    collector->workQueue().sync([] {});
    EXPECT_TRUE(weak.expired());

    auto second = std::make_shared<BatchListener>();
    auto other = SafeCollector<int>::make(second, 2);
    // With a limit of 2, the forced push hands over {1} and the count goes back to 0, so item 2 is
    // the first of a new batch and stays held. A count left at 1 would have sent {2} as well.
    other->addObject(1);
    other->pushObjectsForced();
    other->addObject(2);
    other->workQueue().sync([] {});
    EXPECT_EQ(second->take(), QList<QList<int>>({{1}})) << "the counter starts again after a hand-over";
}

// ---------------------------------------------------------------------------------------------

/// A latch a block waits on, so that an overrun needs no sleeping.
struct Gate
{
    std::mutex mutex;
    std::condition_variable cv;
    bool open = false;
    void wait()
    {
        std::unique_lock lock(mutex);
        // The condition covers both spurious wake-ups and a release that comes before the wait.
        cv.wait(lock, [&] { return open; });
    }
    void release()
    {
        std::lock_guard guard(mutex);
        open = true;
        cv.notify_all();
    }
};

TEST(LimitedTimePerformerBridgeTest, SimpleFormGivesTheResultInTimeOrTheDefault)
{
    EXPECT_EQ(LimitedTimePerformerBridge::calculateIntWithMaxTime(30.0, 7, [] { return -5; }), -5);

    // Shared with the block, which is still waiting after the call has timed out and so needs its
    // own hold on the latch.
    auto gate = std::make_shared<Gate>();
    EXPECT_EQ(LimitedTimePerformerBridge::calculateIntWithMaxTime(0.01, 7, [gate] {
                  gate->wait();
                  return -5;
              }),
              7);
    // Lets the overrun block finish; it would otherwise wait for ever on its thread.
    gate->release();
}

TEST(LimitedTimePerformerBridgeTest, WatchdogFormsThroughARealController)
{
    test::ScopedTestScanController controller;
    EXPECT_EQ(LimitedTimePerformerBridge::calculateIntWithMaxTime(30.0, -1, QStringLiteral("test"), QStringLiteral("/x"),
                                                                  [] { return -5; }),
              -5);
    bool ran = false;
    EXPECT_TRUE(LimitedTimePerformerBridge::performWithMaxTime(30.0, QStringLiteral("test"), QStringLiteral("/x"),
                                                               [&] { ran = true; }));
    EXPECT_TRUE(ran);
}

// Records what the bridge passes on and gives answers that can only have come from here. It
// applies no time limit, and performWithMaxTime reports failure without running its block.
class FakeController final : public LimitedTimeScanController
{
public:
    std::int64_t calculateIntWithMaxTime(double maxTime, std::int64_t defaultValue, const QString &identifier,
                                         const QString &scanItemId, const std::function<std::int64_t()> &block) override
    {
        seen = {maxTime, defaultValue, identifier, scanItemId};
        // For -9 this gives 4294967287, whose low 32 bits read as -9 again when taken as a signed
        // 32-bit number.
        return block() + (std::int64_t(1) << 32); // high bits the bridge must drop
    }
    bool performWithMaxTime(double, const QString &identifier, const QString &, const std::function<void()> &) override
    {
        seen.identifier = identifier;
        return false;
    }
    struct
    {
        double maxTime = 0;
        std::int64_t defaultValue = 0;
        QString identifier;
        QString scanItemId;
    } seen;
};

TEST(LimitedTimePerformerBridgeTest, WatchdogFormsGoToTheInstalledController)
{
    auto controller = std::make_shared<FakeController>();
    LimitedTimePerformerBridge::setScanController(controller);
    const std::int32_t answer = LimitedTimePerformerBridge::calculateIntWithMaxTime(
        2.5, -3, QStringLiteral("message"), QStringLiteral("/item"), [] { return -9; });
    EXPECT_EQ(answer, -9) << "the low 32 bits of the answer";
    EXPECT_EQ(controller->seen.maxTime, 2.5);
    EXPECT_EQ(controller->seen.defaultValue, -3) << "widened with its sign";
    EXPECT_EQ(controller->seen.identifier, QStringLiteral("message"));
    EXPECT_EQ(controller->seen.scanItemId, QStringLiteral("/item"));
    EXPECT_FALSE(LimitedTimePerformerBridge::performWithMaxTime(1.0, QStringLiteral("p"), QStringLiteral("/i"), [] {}));
    EXPECT_EQ(controller->seen.identifier, QStringLiteral("p"));
    // Uninstalls the fake, so that later tests do not get its altered answers.
    LimitedTimePerformerBridge::setScanController(nullptr);
}

} // namespace
} // namespace purgo
