#include "engine/files/internal/ParallelTasks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <vector>
#include <mutex>
#include <set>
#include <thread>

#include <sched.h>

using purgo::internal::ParallelTasks;

namespace {

TEST(ParallelTasksTest, EveryTaskRunsOnceWhereverItWasAddedAndRunWaitsForAll)
{
    // Trees of tasks that add their children (as a walk adds sub-folders), some of whose tasks
    // run a small walk of their own; with one worker and with several.
    for (int threads : {1, 2, 8}) {
        SCOPED_TRACE(threads);
        ParallelTasks tasks(threads);
        std::atomic<int> ran{0};
        std::atomic<int> nestedRan{0};
        std::atomic<int> nestedWalks{0};
        std::mutex lock;
        std::set<std::thread::id> workers;
        std::function<void(int, int)> folder = [&](int depth, int index) {
            ++ran;
            {
                std::lock_guard guard(lock);
                workers.insert(std::this_thread::get_id());
            }
            if (index % 17 == 0) {
                ++nestedWalks;
                ParallelTasks inner(2);
                for (int i = 0; i < 3; ++i)
                    inner.add([&] { ++nestedRan; });
                inner.run();
            }
            // After a walk of its own, this task still adds to the outer walk.
            if (depth < 5)
                for (int child = 0; child < 4; ++child)
                    tasks.add([&folder, depth, index, child] { folder(depth + 1, index * 4 + child); });
        };
        tasks.add([&] { folder(0, 0); });
        tasks.add([&] { folder(5, 1); });
        tasks.run();
        // 1 + 4 + ... + 4^5 tasks below the first root, and the second root alone.
        EXPECT_EQ(ran.load(), 1365 + 1);
        // Every walk of a task's own ran its three tasks before the task went on.
        EXPECT_GT(nestedWalks.load(), 10);
        EXPECT_EQ(nestedRan.load(), 3 * nestedWalks.load());
        EXPECT_LE(int(workers.size()), threads) << "no more threads than asked";
    }
}

TEST(ParallelTasksTest, InOrderConsumesEveryIndexOnceAscendingOnTheCallerAfterItsPreparation)
{
    // Preparations of uneven length (seeded), so that later chunks are often ready before
    // earlier ones and the caller both waits for chunks and prepares some itself.
    struct Case
    {
        std::size_t count;
        std::size_t perTask;
    };
    for (const Case c : {Case{0, 8}, Case{1, 8}, Case{7, 8}, Case{8, 8}, Case{203, 8}, Case{64, 1}, Case{50, 100}}) {
        SCOPED_TRACE(testing::Message() << c.count << " indexes, " << c.perTask << " a task");
        std::mt19937 random(unsigned(c.count * 31 + c.perTask));
        std::vector<int> delaysUs(c.count);
        for (int &delay : delaysUs)
            delay = int(random() % 300);
        std::vector<std::atomic<bool>> prepared(c.count);
        std::vector<std::atomic<int>> preparations(c.count);
        std::vector<std::size_t> consumed;
        std::atomic<int> consuming{0};
        bool overlapped = false;
        bool consumedUnprepared = false;
        bool consumedElsewhere = false;
        const std::thread::id caller = std::this_thread::get_id();
        ParallelTasks::forEachIndexInOrder(
            c.count, c.perTask,
            [&](std::size_t i) {
                std::this_thread::sleep_for(std::chrono::microseconds(delaysUs[i]));
                ++preparations[i];
                prepared[i] = true;
            },
            [&](std::size_t i) {
                if (consuming.fetch_add(1) != 0)
                    overlapped = true;
                consumedUnprepared = consumedUnprepared || !prepared[i];
                consumedElsewhere = consumedElsewhere || std::this_thread::get_id() != caller;
                consumed.push_back(i);
                consuming.fetch_sub(1);
            });
        std::vector<std::size_t> ascending(c.count);
        for (std::size_t i = 0; i < c.count; ++i)
            ascending[i] = i;
        EXPECT_EQ(consumed, ascending);
        for (std::size_t i = 0; i < c.count; ++i)
            EXPECT_EQ(preparations[i].load(), 1) << "index " << i;
        EXPECT_FALSE(consumedUnprepared);
        EXPECT_FALSE(consumedElsewhere);
        EXPECT_FALSE(overlapped);
    }
}

// A thread held to some of the processors counts only those; the limit still holds.
TEST(ParallelTasksTest, TheWorkerCountIsThatOfTheProcessorsTheThreadMayRunOn)
{
    cpu_set_t original;
    ASSERT_EQ(::sched_getaffinity(0, sizeof original, &original), 0);
    std::vector<int> allowed;
    for (int cpu = 0; cpu < CPU_SETSIZE && allowed.size() < 2; ++cpu)
        if (CPU_ISSET(cpu, &original))
            allowed.push_back(cpu);
    if (allowed.size() < 2)
        GTEST_SKIP() << "this process may run on one processor only";
    const int all = CPU_COUNT(&original);
    EXPECT_EQ(ParallelTasks::defaultThreadCount(1000), all);
    // Run on a thread of its own, so that the test's own thread keeps its processors.
    int held = 0, heldAndLimited = 0;
    std::thread([&] {
        cpu_set_t two;
        CPU_ZERO(&two);
        for (const int cpu : allowed)
            CPU_SET(cpu, &two);
        if (::sched_setaffinity(0, sizeof two, &two) != 0)
            return;
        held = ParallelTasks::defaultThreadCount(8);
        heldAndLimited = ParallelTasks::defaultThreadCount(1);
    }).join();
    EXPECT_EQ(held, 2);
    EXPECT_EQ(heldAndLimited, 1);
}

} // namespace
