/*
 * Runs the task queues on real threads and checks order, exclusion, concurrency limits,
 * cancellation, groups, delayed tasks, calls onto the main thread, deadlock reports and shutdown.
 * Many tests hold tasks at a Gate or a DispatchSemaphore, look at the queue in that state, release
 * them and then wait with a time limit, so that a hang shows up as a failed check. Tasks mostly
 * capture locals of the test by reference, so the work has to be drained before those locals go.
 * The test body itself runs on the main thread, and calls posted there are served while spinUntil
 * waits. The default clock and the fatal-deadlock switch are global state, so a test that changes
 * one sets it back.
 */
#include "platform/Clock.h"
#include "platform/Dispatch.h"

#include "platform/PoolTask.h"
#include "platform/QueueActivity.h"
#include "platform/DispatchPool.h"
#include "platform/tests/EventLoopWait.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QThread>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <numeric>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace purgo::platform;

namespace {

using purgo::test::kPatience;
using purgo::test::spinUntil;

/// A one-shot gate tasks wait on without telling the pool (like a foreign lock would).
class Gate
{
public:
    // Sets the flag under the mutex, so a waiter cannot miss it between testing the predicate and
    // going to sleep. The gate never closes again: a waitOpen that comes later returns true at
    // once.
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        // Notifying with the lock still held keeps a woken waiter inside waitOpen until this call
        // is done with the condition variable.
        m_cv.notify_all();
    }
    // Returns false if the gate is still closed after patienceMs. The predicate absorbs spurious
    // wake-ups and is tested once more at the timeout.
    bool waitOpen(qint64 patienceMs = kPatience)
    {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::milliseconds(patienceMs), [&] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    // Guarded by m_mutex; goes from false to true and never back.
    bool m_open = false;
};

/// Counts how many of a set of tasks run at the same moment.
struct ConcurrencyMeter
{
    std::atomic<int> running{0};
    std::atomic<int> peak{0};
    void enter()
    {
        // Takes the value from the increment itself. Reading running again afterwards could miss a
        // moment of overlap if another task left in between.
        const int now = ++running;
        int seen = peak;
        // A failed exchange reloads seen, so the loop ends once another thread has stored a peak
        // at least as high. With now = 3 and peak 2 it stores 3; if another thread gets 4 in
        // first, seen becomes 4 and the loop stops.
        while (now > seen && !peak.compare_exchange_weak(seen, now)) {
        }
    }
    void leave() { --running; }
};

// ---------------------------------------------------------------------------------------------
// Serial queues

TEST(SerialQueueTest, KeepsOrderAndExclusionUnderLoad)
{
    constexpr int kQueues = 6;
    constexpr int kTasks = 1500;
    std::vector<SerialQueue> queues;
    // Plain vectors without a lock: seen[q] is written only by tasks of queue q, so the exclusion
    // under test is also what protects them.
    std::vector<std::vector<int>> seen(kQueues);
    std::vector<ConcurrencyMeter> meters(kQueues);
    for (int q = 0; q < kQueues; ++q)
        queues.emplace_back(QStringLiteral("order-%1").arg(q));

    // Each queue is fed by its own thread; sync calls in between must see every earlier task done.
    std::atomic<int> syncMismatches{0};
    std::vector<std::thread> feeders;
    for (int q = 0; q < kQueues; ++q) {
        // q is captured by value because the loop variable moves on while the thread runs. The
        // vectors captured by reference have their final size before the first thread starts, so
        // their elements stay in place.
        feeders.emplace_back([&, q] {
            for (int i = 0; i < kTasks; ++i) {
                queues[q].async([&, q, i] {
                    meters[q].enter();
                    seen[q].push_back(i);
                    meters[q].leave();
                });
                // True at i = 299, 599 and so on up to 1499, which gives five syncs per queue. At
                // i = 299 the sync must find exactly 300 entries.
                if (i % 300 == 299) {
                    queues[q].sync([&, q, i] {
                        if (int(seen[q].size()) != i + 1)
                            ++syncMismatches;
                    });
                }
            }
        });
    }
    for (auto &t : feeders)
        t.join();
    for (int q = 0; q < kQueues; ++q) {
        // The empty sync is a barrier: it gets its turn behind all the queued tasks, so once it
        // returns seen[q] is complete and can be read from this thread.
        ASSERT_TRUE(queues[q].sync([] {}));
        ASSERT_EQ(int(seen[q].size()), kTasks) << "queue " << q;
        for (int i = 0; i < kTasks; ++i)
            ASSERT_EQ(seen[q][i], i) << "queue " << q;
        EXPECT_EQ(meters[q].peak, 1) << "two tasks of one serial queue ran at once";
    }
    EXPECT_EQ(syncMismatches, 0);
}

TEST(SerialQueueTest, KnowsItsNameAndWhetherItIsCurrent)
{
    SerialQueue queue(QStringLiteral("com.quillory.test \"queue\""));
    SerialQueue other(QStringLiteral("other"));
    EXPECT_EQ(queue.name(), QStringLiteral("com.quillory.test \"queue\""));
    EXPECT_FALSE(queue.isCurrent());
    EXPECT_FALSE(queue.isMain());

    // Each flag starts at the opposite of what is expected, so a sync that returned without
    // running its block would fail the checks.
    bool insideCurrent = false, otherCurrent = true, nestedBoth = false;
    queue.sync([&] {
        insideCurrent = queue.isCurrent();
        otherCurrent = other.isCurrent();
        // During the nested sync both queues count as current, because the outer task on queue is
        // still in progress while the inner block runs for other.
        other.sync([&] { nestedBoth = queue.isCurrent() && other.isCurrent(); });
    });
    EXPECT_TRUE(insideCurrent);
    EXPECT_FALSE(otherCurrent);
    EXPECT_TRUE(nestedBoth);

    DispatchQueue copy = queue; // a handle: the same queue
    EXPECT_TRUE(copy == queue);
    EXPECT_FALSE(copy == other);
}

TEST(SerialQueueTest, SyncFromItsOwnTaskRunsInlineInsteadOfDeadlocking)
{
    SerialQueue queue(QStringLiteral("reentrant"));
    std::vector<int> order;
    DispatchSemaphore done;
    queue.async([&] {
        order.push_back(1);
        // Waiting for a turn here would mean waiting for the very task that makes the call. The
        // order 1, 2, 3 proves that the block ran in the middle of that task.
        queue.sync([&] { order.push_back(2); });
        order.push_back(3);
        done.signal();
    });
    // The signal is the task's last step, so after this wait order is complete and needs no lock.
    ASSERT_TRUE(done.wait(kPatience));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(SerialQueueTest, QueuedWorkOutlivesTheQueueObject)
{
    std::atomic<int> ran{0};
    DispatchGroup group;
    Gate gate; // outlives the block: the first task may still be waking up when the handle goes
    {
        SerialQueue queue(QStringLiteral("short-lived"));
        // Holds the serial queue so that the counted tasks pile up behind it. It is not in the
        // group, but the group can only empty after it has ended, since the counted tasks come
        // later in the same queue.
        queue.async([&] { gate.waitOpen(); });
        for (int i = 0; i < 10; ++i)
            group.async(queue, [&] { ++ran; });
        gate.open();
    } // the handle goes; the queued tasks still run
    ASSERT_TRUE(group.wait(kPatience));
    EXPECT_EQ(ran, 10);
}

TEST(SerialQueueTest, ATaskThatThrowsIsLoggedAndTheQueueGoesOn)
{
    SerialQueue queue(QStringLiteral("throwing"));
    std::vector<int> order;
    queue.async([&] { order.push_back(1); });
    // The exception must stop at the task's edge: the third task still has to run, which leaves 1
    // and 3 in order.
    queue.async([] { throw std::runtime_error("task failed"); });
    queue.async([&] { order.push_back(3); });
    DispatchGroup group;
    // Throws an int, which a handler for std::exception alone would not catch. The group must
    // count the task as finished all the same, or the wait below runs into its limit.
    group.async(DispatchQueue::global(), [] { throw 42; });
    ASSERT_TRUE(group.wait(kPatience)); // the group is left even so
    // The group covers only the global task, so the serial queue needs its own barrier before
    // order is read.
    queue.sync([] {});
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
}

// ---------------------------------------------------------------------------------------------
// Concurrency limits

struct LimitCase
{
    const char *name;
    // Must be at least 1, as the test divides by it. A value above the number of tasks could never
    // be reached as a peak.
    int limit;
    // Chooses what is tested: true for an OperationQueue, false for a ConcurrentQueue fed through
    // a DispatchGroup.
    bool operationQueue;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// LimitCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const LimitCase &c, std::ostream *os)
{
    *os << c.name;
}

class ConcurrencyLimitTest : public ::testing::TestWithParam<LimitCase>
{
};

TEST_P(ConcurrencyLimitTest, LimitIsReachedAndNeverExceeded)
{
    const LimitCase c = GetParam();
    constexpr int kTasks = 48;
    ConcurrencyMeter meter;
    std::atomic<int> started{0};
    std::atomic<int> done{0};
    // Each task holds its slot until `limit` tasks have started, so the limit is surely reached.
    auto task = [&] {
        meter.enter();
        const int n = ++started;
        // Rounds n up to a full batch. With a limit of 4 the fifth task gets ((5 - 1) / 4 + 1) * 4
        // = 8 and so holds its slot until eight have started. The min keeps a last, partly filled
        // batch from waiting for tasks that do not exist.
        const int needed = std::min(kTasks, ((n - 1) / c.limit + 1) * c.limit);
        QElapsedTimer t;
        t.start();
        // The time limit matters when a queue grants fewer slots than promised: the tasks then
        // give up, and the peak check fails instead of the test spinning for ever.
        while (started < needed && t.elapsed() < kPatience)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        // The meter is left while the task still holds its slot, so a successor that takes the
        // slot over is never counted together with it.
        meter.leave();
        ++done;
    };
    if (c.operationQueue) {
        OperationQueue queue(c.limit);
        for (int i = 0; i < kTasks; ++i)
            queue.addOperation(task);
        ASSERT_TRUE(queue.waitUntilAllOperationsAreFinished(kPatience));
    } else {
        ConcurrentQueue queue(QStringLiteral("limited"), c.limit);
        DispatchGroup group;
        for (int i = 0; i < kTasks; ++i)
            group.async(queue, task);
        ASSERT_TRUE(group.wait(kPatience));
    }
    EXPECT_EQ(done, kTasks);
    // Equality tests both directions: a higher peak means the limit was broken, a lower one that
    // slots were left unused.
    EXPECT_EQ(meter.peak, c.limit);
}

// The name of each case becomes part of the test name, so it has to be unique and made of letters
// and digits, which GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Queues, ConcurrencyLimitTest,
                         ::testing::Values(LimitCase{"serialOperations", 1, true},
                                           LimitCase{"fourOperations", 4, true},
                                           LimitCase{"twelveOperations", 12, true},
                                           LimitCase{"concurrentQueueOfThree", 3, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(OperationQueueTest, RaisingTheLimitStartsWaitingOperations)
{
    OperationQueue queue(1);
    EXPECT_EQ(queue.maxConcurrentOperationCount(), 1);
    Gate gate;
    ConcurrencyMeter meter;
    std::atomic<int> started{0};
    for (int i = 0; i < 3; ++i) {
        queue.addOperation([&] {
            meter.enter();
            ++started;
            gate.waitOpen();
            meter.leave();
        });
    }
    // With a limit of 1 the first operation sits at the gate and the other two wait. The count of
    // 3 that follows shows that operationCount covers both running and waiting operations.
    ASSERT_TRUE(spinUntil([&] { return started == 1; }));
    EXPECT_EQ(queue.operationCount(), 3);
    queue.setMaxConcurrentOperationCount(3);
    // Nothing has finished yet, as the gate is still closed. Only the raised limit can have
    // started the other two.
    ASSERT_TRUE(spinUntil([&] { return started == 3; }));
    gate.open();
    ASSERT_TRUE(queue.waitUntilAllOperationsAreFinished(kPatience));
    EXPECT_EQ(meter.peak, 3);
    EXPECT_EQ(queue.operationCount(), 0);
}

TEST(PoolTaskTest, EveryTaskRunsOnceOnAPoolThreadWithWhatItWasGiven)
{
    // A pool of the test's own, so that waitForDone covers just these tasks.
    QThreadPool pool;
    pool.setMaxThreadCount(4);
    std::mutex lock;
    std::vector<int> seen;
    std::atomic<int> onCaller{0};
    const auto caller = std::this_thread::get_id();
    for (int i = 0; i < 100; ++i) {
        const std::vector<int> payload(8, i); // built here, read on the pool thread
        // payload is copied into the task because the original dies at the end of each loop pass,
        // perhaps before a pool thread gets to it. Everything else is captured by reference and
        // outlives waitForDone.
        startOnPool(pool, [&, payload] {
            if (std::this_thread::get_id() == caller)
                ++onCaller;
            const std::lock_guard guard(lock);
            seen.push_back(payload.back());
        });
    }
    ASSERT_TRUE(pool.waitForDone(10000));
    // Four threads finish in no fixed order, so the values are sorted first. Compared with 0 to
    // 99, a lost task then shows as a gap and one that ran twice as a duplicate.
    std::sort(seen.begin(), seen.end());
    std::vector<int> expected(100);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(onCaller.load(), 0);
}

// ---------------------------------------------------------------------------------------------
// Blocking tasks must not starve the pool

TEST(DispatchPoolTest, ManyTasksBlockedOnALaterTaskDoNotDeadlock)
{
    // 40 tasks wait on a semaphore that only the 41st, queued after them, signals. The first
    // round starts threads; later rounds find idle ones, which must be woken for the whole burst.
    constexpr int kBlocked = 40;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        DispatchSemaphore latch;
        DispatchGroup group;
        std::atomic<int> released{0};
        for (int i = 0; i < kBlocked; ++i) {
            group.async(DispatchQueue::global(), [&] {
                // Counts only waits that ended with a signal. Waits that time out would also empty
                // the group, but leave released below 40.
                if (latch.wait(kPatience))
                    ++released;
            });
        }
        // Has to get a thread while all the tasks before it may be blocked, and does so at a
        // different quality of service. It signals once per waiter, since each wait uses up one
        // signal.
        group.async(DispatchQueue::global(QualityOfService::Utility), [&] {
            for (int i = 0; i < kBlocked; ++i)
                latch.signal();
        });
        ASSERT_TRUE(group.wait(kPatience));
        EXPECT_EQ(released, kBlocked);
    }
    // The pool may add threads to get past blocked tasks, but must stay within its cap while doing
    // so.
    const auto stats = internal::WorkerPool::instance().stats();
    EXPECT_LE(stats.peakThreads, stats.cap);
}

TEST(DispatchPoolTest, TasksWaitingWithoutTellingThePoolStillLetLaterWorkRun)
{
    // Waits the pool cannot see (a foreign lock): more blocked tasks than running threads.
    const int blocked = std::max(4, QThread::idealThreadCount()) + 4;
    Gate gate;
    DispatchGroup group;
    std::atomic<int> released{0};
    OperationQueue queue; // no limit of its own
    for (int i = 0; i < blocked; ++i) {
        // Entered here and not inside the operation: otherwise the wait below could find the group
        // still empty and return before anything had run.
        group.enter();
        queue.addOperation([&] {
            if (gate.waitOpen())
                ++released;
            group.leave();
        });
    }
    // Comes last in the queue, behind all the blocked operations. The waits return true only if
    // the pool finds a thread for this one before their patience runs out.
    queue.addOperation([&] { gate.open(); });
    ASSERT_TRUE(group.wait(kPatience));
    EXPECT_EQ(released, blocked);
}

TEST(DispatchPoolTest, SerialQueuesWaitingOnEachOtherInAChainDoNotStarve)
{
    // 40 serial queues, each task syncing onto the next queue, the last waiting on a gate that a
    // task queued afterwards opens.
    constexpr int kChain = 40;
    std::vector<SerialQueue> queues;
    for (int i = 0; i < kChain; ++i)
        queues.emplace_back(QStringLiteral("chain-%1").arg(i));
    DispatchSemaphore lastGate;
    // A std::function, because the lambda calls itself by name. step(i) runs on queue i and blocks
    // it until the rest of the chain is done. A queue waits only on the one with the next higher
    // index, so the waits never form a circle.
    std::function<void(int)> step = [&](int i) {
        if (i == kChain - 1) {
            lastGate.wait(kPatience);
            return;
        }
        queues[i + 1].sync([&, i] { step(i + 1); });
    };
    DispatchGroup group;
    // Each queue starts a chain of its own that runs through to the last queue, so step(39) is
    // reached 40 times, once per starting point. That is why the task below signals 40 times.
    for (int i = 0; i < kChain; ++i)
        group.async(queues[i], [&, i] { step(i); });
    group.async(DispatchQueue::global(), [&] {
        for (int i = 0; i < kChain; ++i)
            lastGate.signal();
    });
    ASSERT_TRUE(group.wait(kPatience));
}

// ---------------------------------------------------------------------------------------------
// Cancellation

TEST(OperationQueueTest, CancelledOperationsNeverRunAndRunningOnesSeeTheFlag)
{
    OperationQueue queue(1, QStringLiteral("cancelling"));
    EXPECT_EQ(queue.name(), QStringLiteral("cancelling"));
    std::atomic<bool> firstStarted{false};
    std::atomic<bool> sawCancel{false};
    std::atomic<bool> currentMatches{false};
    OperationPtr first;
    first = queue.addOperation([&](const Operation &self) {
        currentMatches = Operation::current() == &self;
        firstStarted = true;
        QElapsedTimer t;
        t.start();
        // Cancelling does not interrupt a running operation; it has to look at the flag itself.
        // The time limit ends the loop if the flag never comes.
        while (!self.isCancelled() && t.elapsed() < kPatience)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        sawCancel = self.isCancelled();
    });
    // Created at full size because atomics can be neither copied nor moved, so the vector could
    // not grow.
    std::vector<std::atomic<bool>> ran(6);
    std::vector<OperationPtr> later;
    for (int i = 0; i < 6; ++i)
        later.push_back(queue.addOperation([&, i] { ran[i] = true; }));
    // The first operation must really be running before anything is cancelled. Cancelled while
    // still queued, it would never run and sawCancel would stay false.
    ASSERT_TRUE(spinUntil([&] { return firstStarted.load(); }));
    EXPECT_TRUE(first->isExecuting());
    // One running and six waiting.
    EXPECT_EQ(queue.operationCount(), 7);

    // Cancelling queued operations takes them out at once.
    later[1]->cancel();
    later[4]->cancel();
    EXPECT_TRUE(later[1]->isFinished());
    EXPECT_TRUE(later[1]->isCancelled());
    EXPECT_FALSE(later[1]->isExecuting());
    // 7 - 2 = 5: the cancelled operations leave the count without ever getting a turn, even though
    // the only slot is still taken.
    EXPECT_EQ(queue.operationCount(), 5);
    EXPECT_FALSE(queue.waitUntilAllOperationsAreFinished(20)); // the first still runs

    // Ends the polling loop and so frees the only slot, after which the four operations that were
    // not cancelled run.
    first->cancel();
    ASSERT_TRUE(queue.waitUntilAllOperationsAreFinished(kPatience));
    EXPECT_TRUE(sawCancel);
    EXPECT_TRUE(currentMatches);
    // This thread is not inside an operation.
    EXPECT_EQ(Operation::current(), nullptr);
    EXPECT_TRUE(first->isFinished());
    // Expects true for 0, 2, 3 and 5, and false for the cancelled 1 and 4.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(ran[i].load(), i != 1 && i != 4) << "operation " << i;
}

TEST(OperationQueueTest, CancelAllStopsQueuedAndFlagsRunning)
{
    OperationQueue queue(2);
    Gate gate;
    std::atomic<int> started{0}, cancelledSeen{0}, lateRuns{0};
    // These two fill both slots, so the twenty added after them stay queued.
    for (int i = 0; i < 2; ++i) {
        queue.addOperation([&](const Operation &self) {
            ++started;
            gate.waitOpen();
            if (self.isCancelled())
                ++cancelledSeen;
        });
    }
    std::vector<OperationPtr> queued;
    for (int i = 0; i < 20; ++i)
        queued.push_back(queue.addOperation([&] { ++lateRuns; }));
    // Cancelling before both have started would remove them as queued operations, and
    // cancelledSeen would stay below 2.
    ASSERT_TRUE(spinUntil([&] { return started == 2; }));
    queue.cancelAllOperations();
    // The twenty queued operations are gone; the two running ones count until they return.
    EXPECT_EQ(queue.operationCount(), 2);
    for (const auto &op : queued)
        EXPECT_TRUE(op->isFinished() && op->isCancelled());
    // Opened only after the cancel, so both operations are sure to find the flag set when they
    // look.
    gate.open();
    ASSERT_TRUE(queue.waitUntilAllOperationsAreFinished(kPatience));
    EXPECT_EQ(cancelledSeen, 2);
    EXPECT_EQ(lateRuns, 0);
    // The queue goes on working after a cancel-all.
    auto after = queue.addOperation([&] { ++lateRuns; });
    ASSERT_TRUE(after->waitUntilFinished(kPatience));
    EXPECT_EQ(lateRuns, 1);
}

TEST(OperationQueueTest, SuspendedQueueStartsNothingUntilResumed)
{
    OperationQueue queue(2);
    // Suspended before the first operation is added, so none can slip through.
    queue.setSuspended(true);
    EXPECT_TRUE(queue.isSuspended());
    std::atomic<int> ran{0};
    auto op = queue.addOperation([&] { ++ran; });
    // An operation that is held back counts as unfinished, so the waits on it and on the queue
    // both report false. The limit of 0 below only asks, without blocking.
    EXPECT_FALSE(op->waitUntilFinished(30));
    EXPECT_FALSE(queue.waitUntilAllOperationsAreFinished(0));
    EXPECT_EQ(ran, 0);
    queue.setSuspended(false);
    ASSERT_TRUE(queue.waitUntilAllOperationsAreFinished(kPatience));
    EXPECT_EQ(ran, 1);
}

TEST(OperationQueueTest, DestroyingASuspendedQueueCancelsWhatItHeld)
{
    // Declared outside the block so that the operation can still be asked about after its queue is
    // gone.
    OperationPtr op;
    {
        OperationQueue queue(1);
        queue.setSuspended(true);
        op = queue.addOperation([] { ADD_FAILURE() << "ran"; });
    }
    // Cancelling has to finish the operation as well, or a thread waiting on it would never be
    // released once the queue is gone.
    EXPECT_TRUE(op->waitUntilFinished(kPatience));
    EXPECT_TRUE(op->isCancelled());
}

TEST(OperationQueueTest, WaitingOnItsOwnQueueFromAnOperationReportsInsteadOfHanging)
{
    // With the asserts off, a detected deadlock comes back as a false result that the test can
    // check.
    internal::setFatalDeadlockAsserts(false);
    OperationQueue queue(2);
    // Starts at -1, so that an operation that never ran differs from a wait that returned false.
    std::atomic<int> result{-1};
    // The operation is itself among those being waited for, so this wait without a limit could
    // never end. It has to return false instead.
    queue.addOperation([&] { result = queue.waitUntilAllOperationsAreFinished() ? 1 : 0; });
    ASSERT_TRUE(queue.waitUntilAllOperationsAreFinished(kPatience));
    EXPECT_EQ(result, 0);
    internal::setFatalDeadlockAsserts(true);
}

// ---------------------------------------------------------------------------------------------
// Groups and semaphores

TEST(DispatchGroupTest, TimedWaitAndNotify)
{
    DispatchGroup group;
    EXPECT_TRUE(group.wait(0)); // empty
    DispatchSemaphore release;
    SerialQueue queue(QStringLiteral("group"));
    std::atomic<int> ran{0};
    group.async(queue, [&] { release.wait(kPatience); ++ran; });
    group.async(DispatchQueue::global(), [&] { ++ran; });
    // A third member with no task behind it; it holds the group until the leave further down.
    group.enter();

    std::atomic<bool> notified{false};
    std::atomic<int> ranWhenNotified{-1};
    // notified is stored last, so whoever sees it true also sees the count taken before it.
    group.notify(queue, [&] { ranWhenNotified = ran.load(); notified = true; });

    EXPECT_FALSE(group.wait(0));
    EXPECT_FALSE(group.wait(30));
    // The global task may or may not have finished by now, so the exact count is 2 or 3.
    EXPECT_GE(group.count(), 1);
    release.signal();
    EXPECT_FALSE(group.wait(30)); // the manual enter still holds it
    EXPECT_FALSE(notified);
    // Brings the count to zero, which ends the wait and queues the notification. The notification
    // runs on its own thread's time, hence the separate spin for it.
    group.leave();
    ASSERT_TRUE(group.wait(kPatience));
    ASSERT_TRUE(spinUntil([&] { return notified.load(); }));
    EXPECT_EQ(ranWhenNotified, 2);

    // An unbalanced leave is ignored; notify on an empty group runs at once.
    group.leave();
    EXPECT_EQ(group.count(), 0);
    std::atomic<bool> immediate{false};
    group.notify(DispatchQueue::global(), [&] { immediate = true; });
    ASSERT_TRUE(spinUntil([&] { return immediate.load(); }));
}

TEST(DispatchGroupTest, NotifyOnMainRunsOnTheMainThread)
{
    DispatchGroup group;
    for (int i = 0; i < 5; ++i)
        group.async(DispatchQueue::global(), [] {});
    std::atomic<bool> onMainThread{false}, ran{false};
    group.notify(DispatchQueue::main(), [&] {
        onMainThread = isMainThread();
        ran = true;
    });
    // The notification needs this very thread. A plain blocking wait here would keep it from
    // running.
    ASSERT_TRUE(spinUntil([&] { return ran.load(); }));
    EXPECT_TRUE(onMainThread);
}

TEST(DispatchSemaphoreTest, CountsAndTimesOut)
{
    DispatchSemaphore sem(2);
    EXPECT_TRUE(sem.wait(0));
    EXPECT_TRUE(sem.wait(0));
    EXPECT_FALSE(sem.wait(0));
    EXPECT_FALSE(sem.wait(20));
    // The lambda holds a copy, yet its signal satisfies the wait on sem below: copies share one
    // count.
    DispatchQueue::global().async([sem] { sem.signal(); });
    EXPECT_TRUE(sem.wait(kPatience));
}

// ---------------------------------------------------------------------------------------------
// The main thread

TEST(MainThreadTest, OnMainFromWorkersRunsOnTheMainThreadInPostingOrder)
{
    EXPECT_TRUE(isMainThread());
    constexpr int kPosts = 200;
    // Needs no lock as long as onMain keeps its promise, since it is then written and read on the
    // main thread only.
    std::vector<int> order;
    std::atomic<bool> offMain{false};
    DispatchQueue::global().async([&] {
        if (isMainThread())
            offMain = true;
        // A single worker makes all the posts, which gives them one definite order to compare
        // with.
        for (int i = 0; i < kPosts; ++i) {
            onMain([&, i] {
                if (!isMainThread())
                    offMain = true;
                order.push_back(i);
            });
        }
    });
    ASSERT_TRUE(spinUntil([&] { return int(order.size()) == kPosts; }));
    for (int i = 0; i < kPosts; ++i)
        ASSERT_EQ(order[i], i);
    EXPECT_FALSE(offMain);
}

TEST(MainThreadTest, SyncOnMainWaitsForTheMainThreadAndRunsInlineThere)
{
    bool inline_ = false;
    EXPECT_TRUE(syncOnMain([&] { inline_ = true; }));
    EXPECT_TRUE(inline_); // no event loop needed on the main thread

    std::atomic<int> result{-1};
    std::atomic<bool> ranOnMain{false};
    std::atomic<bool> finished{false};
    // A plain int will do: the block that writes it and the check that reads it both run on the
    // main thread.
    int value = 0;
    DispatchQueue::global().async([&] {
        // Turns -1 into 1 or 0, so a call that was refused differs from one that never returned.
        result = syncOnMain([&] {
            ranOnMain = isMainThread();
            value = 42;
        });
        finished = true;
    });
    ASSERT_TRUE(spinUntil([&] { return finished.load(); }));
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(ranOnMain);
    EXPECT_EQ(value, 42);

    EXPECT_TRUE(DispatchQueue::main().isMain());
    EXPECT_TRUE(DispatchQueue::main().isCurrent());
    bool globalIsCurrent = true;
    DispatchQueue::global().sync([&] { globalIsCurrent = DispatchQueue::main().isCurrent(); });
    EXPECT_TRUE(globalIsCurrent); // a concurrent sync runs inline, here on the main thread
}

/// The main thread blocks on something whose task then calls syncOnMain: reported, not a hang.
struct MainWaitCase
{
    const char *name;
    int kind; // 0: SerialQueue::sync, 1: DispatchGroup::wait, 2: OperationQueue wait
};

void PrintTo(const MainWaitCase &c, std::ostream *os)
{
    *os << c.name;
}

class SyncOnMainDeadlockTest : public ::testing::TestWithParam<MainWaitCase>
{
protected:
    void SetUp() override { internal::setFatalDeadlockAsserts(false); }
    // GoogleTest calls this even when an ASSERT leaves the test body early, so the switch is
    // always set back.
    void TearDown() override { internal::setFatalDeadlockAsserts(true); }
};

TEST_P(SyncOnMainDeadlockTest, IsDetectedInsteadOfDeadlocking)
{
    std::atomic<int> result{-1};
    std::atomic<bool> mainRan{false};
    auto task = [&] {
        // Wait until the main thread is blocked on us, then ask for it.
        QElapsedTimer t;
        t.start();
        // Makes sure the request comes after the main thread has blocked. The opposite order is a
        // different case, covered by SyncOnMainRaceTest.
        while (!internal::mainThreadIsWaiting() && t.elapsed() < kPatience)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The main thread cannot run the block while it waits for this task, so the call must
        // return false with mainRan untouched.
        result = syncOnMain([&] { mainRan = true; }) ? 1 : 0;
    };
    switch (GetParam().kind) {
    case 0: {
        SerialQueue queue(QStringLiteral("waited-on"));
        queue.async(task);
        // Returns true although the task's own request was refused: the refusal lets the task end,
        // and the sync then gets its turn.
        EXPECT_TRUE(queue.sync([] {}));
        break;
    }
    case 1: {
        DispatchGroup group;
        group.async(DispatchQueue::global(), task);
        EXPECT_TRUE(group.wait()); // without limit: only such waits can deadlock
        break;
    }
    case 2: {
        OperationQueue queue(1);
        queue.addOperation(task);
        EXPECT_TRUE(queue.waitUntilAllOperationsAreFinished());
        break;
    }
    }
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(mainRan);
}

INSTANTIATE_TEST_SUITE_P(Waits, SyncOnMainDeadlockTest,
                         ::testing::Values(MainWaitCase{"serialSync", 0}, MainWaitCase{"groupWait", 1},
                                           MainWaitCase{"operationQueueWait", 2}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SyncOnMainRaceTest, MainWaitingAfterTheWorkerAskedRunsItsSyncInline)
{
    // The other order: the worker already waits for the main thread when the main thread syncs
    // onto the worker's queue. The main thread must not block; the worker's request is then served.
    internal::setFatalDeadlockAsserts(false);
    SerialQueue queue(QStringLiteral("asks-first"));
    std::atomic<int> result{-1};
    queue.async([&] {
        result = syncOnMain([] {}) ? 1 : 0;
    });
    QElapsedTimer t;
    t.start();
    // This loop only sleeps and serves no events, so the worker's request stays open until the
    // sync below.
    while (internal::threadsWaitingOn(internal::mainTarget()) == 0 && t.elapsed() < kPatience)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    bool ran = false;
    // The queue is held by a task that waits for this thread, so waiting for a turn here would
    // close the circle.
    EXPECT_TRUE(queue.sync([&] { ran = true; }));
    EXPECT_TRUE(ran);
    ASSERT_TRUE(spinUntil([&] { return result != -1; }));
    EXPECT_EQ(result, 1);
    internal::setFatalDeadlockAsserts(true);
}

TEST(SyncOnMainRaceTest, TimedWaitOnTheMainThreadIsNotADeadlock)
{
    // A timed wait ends by itself: the worker's request just waits for it and then runs.
    DispatchGroup group;
    std::atomic<int> result{-1};
    std::atomic<bool> ranOnMain{false};
    group.async(DispatchQueue::global(), [&] { result = syncOnMain([&] { ranOnMain = isMainThread(); }) ? 1 : 0; });
    EXPECT_FALSE(group.wait(100)); // the member cannot finish while the main thread waits
    // Serving events lets the worker's request through. The task stores result before it leaves
    // the group, so a count of 0 means result is final.
    ASSERT_TRUE(spinUntil([&] { return group.count() == 0; }));
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(ranOnMain);
}

// ---------------------------------------------------------------------------------------------
// Delayed tasks

TEST(DelayedTaskTest, RunOnTheQueueWhenTheManualClockReachesThem)
{
    // Time moves only through advance, so the delays below cost no real waiting and the limits can
    // be hit to the millisecond.
    auto clock = std::make_shared<ManualClock>();
    SerialQueue queue(QStringLiteral("timers"), clock);
    EXPECT_EQ(queue.clock(), clock);
    std::vector<int> fired;
    std::atomic<bool> onQueue{true};
    // Makes a task that logs its own delay. which is copied because the returned lambda lives on
    // after this call.
    auto record = [&](int which) {
        return [&, which] {
            if (!queue.isCurrent())
                onQueue = false;
            fired.push_back(which);
        };
    };
    // Scheduled out of order on purpose: the order of firing has to come from the due times, not
    // from the calls.
    queue.asyncAfter(1000, record(1000));
    DelayedTask cancelled = queue.asyncAfter(700, record(700));
    queue.asyncAfter(500, record(500));
    DelayedTask last = queue.asyncAfter(1500, record(1500));

    clock->advance(499);
    // advance only hands the due tasks to the queue. The empty sync waits for them to run, so that
    // fired can be read here.
    queue.sync([] {});
    EXPECT_TRUE(fired.empty());

    cancelled.cancel();
    EXPECT_TRUE(cancelled.isCancelled());
    // Four were scheduled and one was cancelled, which leaves three.
    EXPECT_EQ(clock->pendingTimerCount(), 3); // its timer is gone at once
    // 499 + 1 = 500: a task runs when its time is exactly reached, not only once it has passed.
    clock->advance(1);
    queue.sync([] {});
    EXPECT_EQ(fired, (std::vector<int>{500}));

    // One jump to 5500 passes both 1000 and 1500, which must still fire in order of their due
    // times.
    clock->advance(5000);
    queue.sync([] {});
    EXPECT_EQ(fired, (std::vector<int>{500, 1000, 1500}));
    EXPECT_TRUE(onQueue);
    EXPECT_TRUE(last.hasStarted());
    last.cancel(); // too late: no effect
    EXPECT_FALSE(last.isCancelled());
    EXPECT_EQ(clock->pendingTimerCount(), 0);
}

TEST(DelayedTaskTest, CancelAfterTheTimerFiredButBeforeTheTaskStartedStillWins)
{
    auto clock = std::make_shared<ManualClock>();
    SerialQueue queue(QStringLiteral("busy"), clock);
    Gate gate;
    queue.async([&] { gate.waitOpen(); }); // keeps the queue busy
    std::atomic<bool> ran{false};
    DelayedTask task = queue.asyncAfter(10, [&] { ran = true; });
    clock->advance(10); // handed to the busy queue
    // The timer has fired, but the task has not begun. Until it begins, a cancel must still stop
    // it.
    task.cancel();
    gate.open();
    // Queued behind the cancelled task, so if that were going to run it would have done so by the
    // time this returns.
    queue.sync([] {});
    EXPECT_FALSE(ran);
    EXPECT_TRUE(task.isCancelled());
    EXPECT_FALSE(task.hasStarted());
}

TEST(DelayedTaskTest, AClockLetGoWithATaskStillPendingIsFreed)
{
    // Watches the clock's lifetime without extending it.
    std::weak_ptr<ManualClock> weakClock;
    std::atomic<bool> ran{false};
    DelayedTask task;
    {
        auto clock = std::make_shared<ManualClock>();
        weakClock = clock;
        Clock::setDefaultClock(clock);
        SerialQueue queue(QStringLiteral("pending"));
        task = queue.asyncAfter(60000, [&] { ran = true; });
        EXPECT_EQ(clock->pendingTimerCount(), 1);
        // Takes the default's reference away, so that at the end of the block nothing but a leaked
        // one could keep the clock alive.
        Clock::setDefaultClock(nullptr);
    }
    // The clock kept the timer and the timer's task the task's state: the state must not keep the clock.
    EXPECT_TRUE(weakClock.expired());
    task.cancel(); // its clock is gone: harmless
    EXPECT_FALSE(ran);
}

TEST(DelayedTaskTest, QueuesWithoutAClockFollowTheDefaultClock)
{
    auto clock = std::make_shared<ManualClock>();
    Clock::setDefaultClock(clock);
    std::atomic<int> ran{0};
    std::atomic<bool> onMainThread{false};
    DispatchQueue::global().asyncAfter(60000, [&] { ++ran; });
    DispatchQueue::main().asyncAfter(60000, [&] {
        onMainThread = isMainThread();
        ++ran;
    });
    EXPECT_EQ(clock->pendingTimerCount(), 2);
    clock->advance(60000);
    // Set back before the wait: advance has already handed both tasks to their queues, so they no
    // longer need the clock.
    Clock::setDefaultClock(nullptr);
    ASSERT_TRUE(spinUntil([&] { return ran == 2; }));
    EXPECT_TRUE(onMainThread);
}

TEST(DelayedTaskTest, MainQueueUsesTheEventLoopWithTheRealClock)
{
    std::vector<int> fired;
    DelayedTask early = DispatchQueue::main().asyncAfter(5, [&] { fired.push_back(5); });
    DispatchQueue::main().asyncAfter(40, [&] { fired.push_back(40); });
    DispatchQueue::main().asyncAfter(15, [&] { fired.push_back(15); });
    early.cancel();
    // Also scheduled from a worker thread.
    DispatchQueue::global().async([&] { DispatchQueue::main().asyncAfter(1, [&] { fired.push_back(1); }); });
    ASSERT_TRUE(spinUntil([&] { return fired.size() == 3; }));
    // The worker may schedule its task late, so the order of firing is not fixed; only the set of
    // tasks that ran is checked.
    std::sort(fired.begin(), fired.end());
    EXPECT_EQ(fired, (std::vector<int>{1, 15, 40}));
    EXPECT_TRUE(early.isCancelled());
    DelayedTask none;
    EXPECT_FALSE(none.isValid());
    none.cancel(); // harmless
}

} // namespace

namespace {

TEST(QueuesAtExitTest, WaitingForIdleLetsRunningWorkFinishAndServesItsMainThreadCalls)
{
    // Work that is still running, one task that asks the main thread, and one queued behind it.
    SerialQueue queue(QStringLiteral("QueuesAtExitTest"));
    // Used the other way round here: the task opens it to tell the test that it is running.
    Gate started;
    std::atomic<int> finished{0};
    std::atomic<bool> servedOnMain{false};
    queue.async([&] {
        started.open();
        QThread::msleep(150);
        // Needs the main thread, which is busy in waitUntilQueuesAreIdle by then. The wait
        // therefore has to serve such calls, or the queue would never become idle.
        syncOnMain([&] { servedOnMain = true; });
        ++finished;
    });
    queue.async([&] { ++finished; });
    ASSERT_TRUE(started.waitOpen());
    EXPECT_TRUE(waitUntilQueuesAreIdle(kPatience));
    EXPECT_EQ(finished.load(), 2);
    EXPECT_TRUE(servedOnMain.load());

    // Work that does not end in time: the wait gives up.
    Gate release;
    queue.async([&] { release.waitOpen(); });
    EXPECT_FALSE(waitUntilQueuesAreIdle(100));
    release.open();
    // Drains the task before release, which it holds by reference, goes out of scope.
    EXPECT_TRUE(waitUntilQueuesAreIdle(kPatience));
}

TEST(QueueActivityTest, CountsWorkUntilItIsDoneOnThePoolAndOnTheMainThread)
{
    // Earlier tests may have left work behind, and the counts below need a quiet start.
    ASSERT_TRUE(waitUntilQueuesAreIdle(kPatience));
    EXPECT_TRUE(queueActivity().idle());

    // Running (also while it waits inside the task), queued behind it, then done.
    SerialQueue queue(QStringLiteral("QueueActivityTest"));
    Gate started;
    Gate release;
    queue.async([&] {
        started.open();
        release.waitOpen();
    });
    queue.async([] {});
    ASSERT_TRUE(started.waitOpen());
    EXPECT_GE(queueActivity().running, 1);
    EXPECT_FALSE(queueActivity().idle());
    release.open();
    ASSERT_TRUE(waitUntilQueuesAreIdle(kPatience));
    EXPECT_TRUE(queueActivity().idle());

    // Posted to the main thread: waiting until the main thread has run it, from a pool thread
    // too, and from the main queue.
    onMain([] {});
    DispatchQueue::main().async([] {});
    // Both posts still count, since the main thread has served no events since they were made.
    EXPECT_EQ(queueActivity().onMain, 2);
    DispatchQueue::global().async([] { onMain([] {}); });
    QDeadlineTimer posted(kPatience);
    // Polls with plain sleeps because spinUntil would serve the posted calls and lower the very
    // count being checked.
    while (queueActivity().onMain < 3 && !posted.hasExpired())
        QThread::msleep(5); // the main thread's events are not served meanwhile
    EXPECT_EQ(queueActivity().onMain, 3);
    EXPECT_FALSE(queueActivity().idle());
    EXPECT_TRUE(spinUntil([] { return queueActivity().idle(); }));
    EXPECT_EQ(queueActivity().onMain, 0);

    // A task scheduled for later is due soon when it falls due within the time asked about,
    // on a queue of the pool (the real clock's timer) and on the main thread (a QTimer).
    std::atomic<int> ran{0};
    DispatchQueue::global().asyncAfter(400, [&] { ++ran; });
    DispatchQueue::main().asyncAfter(400, [&] { ++ran; });
    // Without a time span, tasks that are merely scheduled do not count as activity. The two
    // checks below ask 100 ms ahead, too short for a delay of 400 ms, and 5000 ms ahead, which
    // covers both tasks.
    EXPECT_TRUE(queueActivity().idle());
    EXPECT_EQ(queueActivity(100).dueSoon, 0);
    EXPECT_EQ(queueActivity(5000).dueSoon, 2);
    EXPECT_FALSE(queueActivity(5000).idle());
    EXPECT_TRUE(spinUntil([&] { return ran.load() == 2; }));
    // ran is raised inside the tasks, so it can reach 2 a moment before the queues count them as
    // done.
    EXPECT_TRUE(spinUntil([] { return queueActivity(5000).idle(); }));
}

/// The names of this process's threads, as the kernel lists them.
QStringList threadNames()
{
    QStringList names;
    // On Linux this directory holds one entry per thread of the process, and the comm file in each
    // gives the thread's name followed by a newline, hence the trimming.
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        // A thread may end between the listing and this open; its entry is then skipped.
        if (comm.open(QIODevice::ReadOnly))
            names.append(QString::fromUtf8(comm.readAll()).trimmed());
    }
    return names;
}

TEST(QueuesAtExitTest, StoppingEndsAndJoinsEveryThreadOfThePoolAndTheTimers)
{
    // Work of every kind: queued tasks, a task still running, an operation queue, a delayed
    // task far in the future and a starved queue that makes the pool start its watchdog.
    SerialQueue queue(QStringLiteral("QueuesAtExitTest.stop"));
    OperationQueue operations(2);
    std::atomic<int> finished{0};
    for (int i = 0; i < 20; ++i)
        operations.addOperation([&] { QThread::msleep(2); ++finished; });
    queue.async([&] { QThread::msleep(200); ++finished; });
    std::atomic<bool> lateTaskRan{false};
    const DelayedTask late = queue.asyncAfter(60 * 60 * 1000, [&] { lateTaskRan = true; });
    // Built at its final size because a Gate can be neither copied nor moved. These gates are
    // never opened: each task simply blocks for 300 ms without the pool being told.
    std::vector<Gate> held(24);
    for (Gate &gate : held)
        DispatchQueue::global().async([&] { gate.waitOpen(300); ++finished; });
    // The delayed task needs the timer thread. Seeing it alive first gives its absence after the
    // stop a meaning.
    ASSERT_TRUE(spinUntil([] { return threadNames().contains(QStringLiteral("purgo-timers")); }));

    EXPECT_TRUE(stopQueues(kPatience));
    // The 20 operations, the one long task and the 24 held tasks. The task an hour away is not
    // waited for and must never start.
    EXPECT_EQ(finished.load(), 20 + 1 + 24) << "the queued work ran to its end first";
    const QStringList names = threadNames();
    EXPECT_FALSE(names.contains(QStringLiteral("purgo-pool"))) << names.join(u',').toStdString();
    EXPECT_FALSE(names.contains(QStringLiteral("purgo-pool-watch"))) << names.join(u',').toStdString();
    EXPECT_FALSE(names.contains(QStringLiteral("purgo-timers"))) << names.join(u',').toStdString();
    EXPECT_EQ(internal::WorkerPool::instance().stats().threads, 0);
    EXPECT_FALSE(late.hasStarted());
    EXPECT_FALSE(lateTaskRan.load());

    // Work queued later starts the machinery anew.
    std::atomic<bool> ranAfter{false};
    std::atomic<bool> delayedAfter{false};
    // Uses the same queue object as before the stop, so existing handles must stay usable. The
    // delayed task next to it also needs the timers back.
    queue.async([&] { ranAfter = true; });
    queue.asyncAfter(10, [&] { delayedAfter = true; });
    EXPECT_TRUE(spinUntil([&] { return ranAfter.load() && delayedAfter.load(); }));
}

} // namespace
