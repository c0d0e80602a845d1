#include "platform/BatchedMainTasks.h"

#include "platform/tests/EventLoopWait.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include <stdexcept>
#include <thread>

using namespace purgo::platform;

namespace {

using purgo::test::spinUntil;

TEST(BatchedMainTasksTest, TasksHandedOverBeforeTheMainQueueGetsToThemRunInOneTurnInOrder)
{
    // Everything is handed over from another thread while the main thread waits for it, so the
    // main queue gets to the tasks only afterwards.
    const auto batch = BatchedMainTasks::make(QStringLiteral("A test task"));
    QStringList ran;
    QStringList seenByQueuedBetween;
    QStringList seenByQueuedAfter;
    bool laterSeenByTheBatch = true;
    std::thread poster([&] {
        batch->post([&] { ran << QStringLiteral("a"); });
        // Queued between two tasks: it runs after both, with the whole batch.
        onMain([&] { seenByQueuedBetween = ran; });
        batch->post([&] { ran << QStringLiteral("b"); });
        batch->post([] { throw std::runtime_error("a task that throws"); });
        batch->post([&] {
            ran << QStringLiteral("c");
            // Handed over while the batch runs: it waits for the next turn.
            batch->post([&] { ran << QStringLiteral("later"); });
        });
        batch->post([&] { laterSeenByTheBatch = ran.contains(QStringLiteral("later")); });
        onMain([&] { seenByQueuedAfter = ran; });
    });
    poster.join();
    ASSERT_TRUE(spinUntil([&] { return ran.contains(QStringLiteral("later")); }));

    const QStringList batchRun{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    EXPECT_EQ(seenByQueuedBetween, batchRun);
    EXPECT_EQ(seenByQueuedAfter, batchRun) << "the task queued by the batch comes after what was queued before it";
    EXPECT_FALSE(laterSeenByTheBatch);
    EXPECT_EQ(ran, batchRun + QStringList{QStringLiteral("later")}) << "one task that throws stops none of the others";

    // Once run, the next task opens a new turn.
    bool again = false;
    batch->post([&] { again = true; });
    EXPECT_FALSE(again);
    EXPECT_TRUE(spinUntil([&] { return again; }));
}

} // namespace
