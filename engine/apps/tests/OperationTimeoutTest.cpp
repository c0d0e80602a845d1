/*
 * Checks addOperationWithTimeout with a clock moved by hand, so a limit of 0.6 seconds passes
 * without real waiting. Work runs on a queue with one worker, while the timeout checks run on a
 * separate serial queue that owns the clock's time. Each test adds work, moves the time through
 * passTime and then reads the atomic flags set by the two blocks.
 */
#include "engine/apps/OperationTimeout.h"

#include "platform/Clock.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

using namespace purgo;

namespace {

class OperationTimeoutTest : public ::testing::Test
{
protected:
    /// Moves the check queue's clock past the limit and waits until due checks ran.
    void passTime(qint64 ms)
    {
        m_clock->advance(ms);
        m_checks.sync([] {});
    }

    // Must be declared before m_checks, whose initializer takes this clock.
    std::shared_ptr<platform::ManualClock> m_clock = std::make_shared<platform::ManualClock>();
    platform::SerialQueue m_checks{QStringLiteral("timeout.checks"), m_clock};
    platform::OperationQueue m_queue{1, QStringLiteral("timeout.work")};
};

} // namespace

TEST_F(OperationTimeoutTest, FinishedBlockNeverTimesOut)
{
    std::atomic<bool> ran{false}, timedOut{false};
    addOperationWithTimeout(m_queue, 0.6, [&] { ran = true; }, [&] { timedOut = true; }, m_checks);
    ASSERT_TRUE(m_queue.waitUntilAllOperationsAreFinished(5000));
    passTime(600);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(timedOut);
}

TEST_F(OperationTimeoutTest, RunningBlockTimesOutAndRunsOn)
{
    std::promise<void> started, release;
    auto releaseFuture = release.get_future().share();
    std::atomic<bool> finished{false}, timedOut{false};
    addOperationWithTimeout(
        m_queue, 0.6,
        [&, releaseFuture] {
            started.set_value();
            releaseFuture.wait();
            finished = true;
        },
        [&] { timedOut = true; }, m_checks);
    // The block has to be running before time moves. Still waiting in the queue, it would be
    // cancelled and finished would stay false.
    started.get_future().wait();
    // The limit of 0.6 s is 600 ms: at 599 no check is due, one more millisecond makes it so.
    passTime(599);
    EXPECT_FALSE(timedOut);
    passTime(1);
    EXPECT_TRUE(timedOut);
    release.set_value();
    ASSERT_TRUE(m_queue.waitUntilAllOperationsAreFinished(5000));
    EXPECT_TRUE(finished) << "cancelling does not stop a running block";
}

TEST_F(OperationTimeoutTest, WaitingOperationIsCancelled)
{
    std::promise<void> release;
    auto releaseFuture = release.get_future().share();
    // Occupies the single worker, so the operation added next cannot start before release is set.
    m_queue.addOperation([releaseFuture] { releaseFuture.wait(); });
    std::atomic<bool> ran{false}, timedOut{false};
    addOperationWithTimeout(m_queue, 0.6, [&] { ran = true; }, [&] { timedOut = true; }, m_checks);
    passTime(600);
    EXPECT_TRUE(timedOut);
    release.set_value();
    ASSERT_TRUE(m_queue.waitUntilAllOperationsAreFinished(5000));
    EXPECT_FALSE(ran) << "the limit counts from adding, waiting included";
}
