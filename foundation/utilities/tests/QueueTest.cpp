/*
 * Pins the queue's contract: values leave in the order they came, and an exhausted queue answers
 * with an empty optional.
 */
#include "foundation/utilities/Queue.h"

#include <gtest/gtest.h>

#include <QtCore/QString>

namespace purgo {
namespace {

TEST(QueueTest, NewQueueGivesNothingAndStaysEmpty)
{
    Queue<int> queue;
    EXPECT_EQ(queue.dequeue(), std::nullopt);
    EXPECT_TRUE(queue.isEmpty());
}

TEST(QueueTest, ElementsLeaveInTheOrderTheyCame)
{
    Queue<QString> queue;
    queue.enqueue(QStringLiteral("a"));
    queue.enqueue(QStringLiteral("b"));
    EXPECT_EQ(queue.dequeue(), QStringLiteral("a"));
    queue.enqueue(QStringLiteral("c")); // interleaved use keeps the order
    EXPECT_EQ(queue.dequeue(), QStringLiteral("b"));
    EXPECT_EQ(queue.dequeue(), QStringLiteral("c"));
    EXPECT_EQ(queue.dequeue(), std::nullopt);
}

TEST(QueueTest, HoldsMoveOnlyValues)
{
    // A unique_ptr cannot be copied, so this compiles as long as enqueue and dequeue move the
    // value through.
    Queue<std::unique_ptr<int>> queue;
    queue.enqueue(std::make_unique<int>(7));
    auto front = queue.dequeue();
    ASSERT_TRUE(front.has_value());
    // The first star opens the optional, the second the pointer inside it.
    EXPECT_EQ(**front, 7);
}

} // namespace
} // namespace purgo
