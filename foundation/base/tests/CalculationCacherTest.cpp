/*
 * Pins down how a calculation cacher shares its results: one calculation per key for synchronous
 * calls, one per lane for asynchronous requests that overlap, and the first stored value for
 * everyone when two calculations of a key race. Where calculations must overlap, semaphores hold
 * them inside the closure, so the overlap is forced rather than left to timing, and a counter
 * shows how often the closure ran. Asynchronous results are read after an empty `sync` on the
 * serial queues, which returns once the blocks queued before it have run.
 */
#include "foundation/base/CalculationCacher.h"

#include "platform/Dispatch.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace purgo {
namespace {

using Cacher = TQCalculationCacher<QString, int>;

TEST(CalculationCacherTest, SynchronousFormsCalculateOncePerKey)
{
    std::atomic<int> calls{0};
    Cacher cacher([&](const QString &key) {
        ++calls;
        return int(key.size());
    });
    EXPECT_EQ(cacher.value(QStringLiteral("abc")), 3);
    EXPECT_EQ(cacher.value(QStringLiteral("abc")), 3);
    // Finds what `value` stored; "de" below goes the other way round. Both forms thus share one
    // store, and two keys cost two calls.
    EXPECT_EQ(cacher.valueComputingUnlocked(QStringLiteral("abc")), 3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(cacher.valueComputingUnlocked(QStringLiteral("de")), 2);
    EXPECT_EQ(cacher.value(QStringLiteral("de")), 2);
    EXPECT_EQ(calls, 2);
}

TEST(CalculationCacherTest, UnlockedRaceKeepsTheFirstStoredValue)
{
    platform::DispatchSemaphore bothInside(0);
    platform::DispatchSemaphore release(0);
    std::atomic<int> calls{0};
    Cacher cacher([&](const QString &) {
        // Numbers the calculations 1 and 2, so the value returned tells which of them was stored.
        const int mine = ++calls;
        bothInside.signal();
        release.wait();
        return mine;
    });
    int a = 0, b = 0;
    std::thread first([&] { a = cacher.valueComputingUnlocked(QStringLiteral("k")); });
    std::thread second([&] { b = cacher.valueComputingUnlocked(QStringLiteral("k")); });
    // Two signals mean that both threads are inside the calculation at once, which could not
    // happen if the cacher held its lock while calculating.
    ASSERT_TRUE(bothInside.wait(10000));
    ASSERT_TRUE(bothInside.wait(10000));
    release.signal();
    release.signal();
    first.join();
    second.join();
    EXPECT_EQ(calls, 2);
    // Both calculated, but the one that comes to store second drops its own number and returns the
    // stored one: a and b are both 1 or both 2.
    EXPECT_EQ(a, b);
    EXPECT_EQ(cacher.value(QStringLiteral("k")), a);
}

TEST(CalculationCacherTest, OneFlightServesEveryWaiterInRequestOrder)
{
    platform::DispatchSemaphore started(0);
    platform::DispatchSemaphore release(0);
    std::atomic<int> calls{0};
    auto cacher = std::make_shared<Cacher>([&](const QString &key) {
        ++calls;
        started.signal();
        release.wait();
        return int(key.size());
    });
    platform::SerialQueue work(QStringLiteral("work"));
    platform::SerialQueue completions(QStringLiteral("completions"));
    std::vector<platform::SerialQueue> ownQueues;
    // Filled before the first request: the callbacks index this vector from other threads, so it
    // must not grow any more by then.
    for (int i = 0; i < 10; ++i)
        ownQueues.emplace_back(QStringLiteral("own %1").arg(i));

    std::mutex lock;
    QList<int> order;
    std::atomic<int> onOwnQueue{0};
    for (int i = 0; i < 10; ++i) {
        // Each round makes two requests for the same key and lane: one delivered on the shared
        // queue, where the order shows, and one on a queue of its own.
        cacher->value(QStringLiteral("four"), work, QStringLiteral("lane"), completions, [&, i](const int &v) {
            EXPECT_EQ(v, 4);
            std::lock_guard guard(lock);
            order.append(i);
        });
        cacher->value(QStringLiteral("four"), work, QStringLiteral("lane"), ownQueues[size_t(i)], [&, i](const int &) {
            if (ownQueues[size_t(i)].isCurrent())
                ++onOwnQueue;
        });
        if (i == 0) {
            ASSERT_TRUE(started.wait(10000)); // the flight is running while the others arrive
        }
    }
    release.signal();
    // The order of these waits matters: once `work` is drained the flight has handed its results
    // to the completion queues, and only then does draining those catch every callback.
    work.sync([] {});
    completions.sync([] {});
    for (auto &q : ownQueues)
        q.sync([] {});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(order, QList<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(onOwnQueue, 10);
}

TEST(CalculationCacherTest, TwoLanesCalculateTwiceAndDeliverTheFirstStoredValue)
{
    std::atomic<int> calls{0};
    platform::DispatchSemaphore bothInside(0);
    platform::DispatchSemaphore releaseFirst(0);
    platform::DispatchSemaphore releaseSecond(0);
    auto cacher = std::make_shared<Cacher>([&](const QString &) {
        // The first calculation to enter returns 100 and waits for `releaseFirst`, the second
        // returns 200 and waits for `releaseSecond`, so the test can let them finish in the
        // opposite order.
        const int mine = ++calls;
        bothInside.signal();
        (mine == 1 ? releaseFirst : releaseSecond).wait();
        return mine * 100;
    });
    platform::OperationQueue operations(2);
    platform::SerialQueue completions(QStringLiteral("completions"));
    QList<int> delivered;
    platform::DispatchSemaphore deliveredOne(0);
    for (const QString &lane : {QStringLiteral("a"), QStringLiteral("b")}) {
        cacher->value(QStringLiteral("k"), operations, lane, completions, [&](const int &v) {
            // Needs no lock: the callbacks run one after another on the serial queue, and the list
            // is read after that queue is drained.
            delivered.append(v);
            deliveredOne.signal();
        });
    }
    ASSERT_TRUE(bothInside.wait(10000));
    ASSERT_TRUE(bothInside.wait(10000));
    releaseSecond.signal(); // the second calculation stores and delivers first
    // Releasing the first calculation before this delivery would leave open which of the two
    // values is stored.
    ASSERT_TRUE(deliveredOne.wait(10000));
    releaseFirst.signal();
    ASSERT_TRUE(operations.waitUntilAllOperationsAreFinished(10000));
    completions.sync([] {});
    EXPECT_EQ(calls, 2);
    // The first calculation produced 100, yet its waiter gets the 200 that was stored before it.
    EXPECT_EQ(delivered, QList<int>({200, 200}));
    EXPECT_EQ(cacher->value(QStringLiteral("k")), 200);
}

TEST(CalculationCacherTest, CachedValuesStillArriveAsynchronouslyOnTheCompletionQueue)
{
    std::atomic<int> calls{0};
    Cacher cacher([&](const QString &) { return ++calls; });
    EXPECT_EQ(cacher.value(QStringLiteral("k")), 1);

    platform::SerialQueue completions(QStringLiteral("completions"));
    std::atomic<bool> delivered{false};
    std::atomic<bool> ranInline{false};
    const std::thread::id caller = std::this_thread::get_id();
    bool executorUsed = false;
    // The executor passed last only notes that it was called and would run nothing; a stored value
    // must not need it.
    cacher.value(QStringLiteral("k"), QString(), completions, [&](const int &v) {
        EXPECT_EQ(v, 1);
        ranInline = std::this_thread::get_id() == caller;
        delivered = completions.isCurrent();
    }, [&](platform::Task) { executorUsed = true; });
    completions.sync([] {});
    // Also proves that the callback ran at all; without it, the two false flags below would hold
    // for a callback that never came.
    EXPECT_TRUE(delivered);
    EXPECT_FALSE(ranInline);
    EXPECT_FALSE(executorUsed);
    EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace purgo
