#include "engine/files/internal/ParallelTasks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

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

} // namespace
