// The disk-access timer on a manual clock with a scripted probe.

#include "toolkit/common-controls/diskaccess/DiskAccessTimer.h"

#include "foundation/base/Timer.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>

#include <atomic>
#include <memory>

namespace purgo {
namespace {

class CountingDelegate final : public TQDiskAccessTimerDelegate
{
public:
    void diskAccessGranted() override { ++told; }
    int told = 0;
};

class DiskAccessTimerTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        m_clock->cancelAllTimers();
        QCoreApplication::sendPostedEvents();
    }

    [[nodiscard]] std::unique_ptr<TQDiskAccessTimer> makeTimer()
    {
        auto timer = std::make_unique<TQDiskAccessTimer>(
            [this] {
                ++m_probes;
                return m_granted.load();
            },
            m_clock);
        timer->setDelegate(m_delegate);
        return timer;
    }

    /// Moves the clock and waits until the ticks that fell due have run on the timer's queue.
    void advance(const TQDiskAccessTimer &timer, qint64 ms)
    {
        m_clock->advance(ms);
        timer.timer().timerQueue().sync([] {});
    }
    /// One turn of the main queue.
    static void runMain() { QCoreApplication::sendPostedEvents(); }

    std::shared_ptr<platform::ManualClock> m_clock = std::make_shared<platform::ManualClock>();
    std::shared_ptr<CountingDelegate> m_delegate = std::make_shared<CountingDelegate>();
    std::atomic<bool> m_granted{false};
    std::atomic<int> m_probes{0};
};

TEST_F(DiskAccessTimerTest, NothingRunsBeforeStart)
{
    auto timer = makeTimer();
    advance(*timer, 5000);
    runMain();
    EXPECT_EQ(m_probes, 0);
    EXPECT_FALSE(timer->isRunning());
    EXPECT_EQ(TQDiskAccessTimer::interval, 0.25);
}

TEST_F(DiskAccessTimerTest, AccessAlreadyGrantedTellsOnceOnTheFirstMainTurnAndStops)
{
    m_granted = true;
    auto timer = makeTimer();
    timer->start();
    advance(*timer, 0);
    EXPECT_EQ(m_probes, 1);         // the first probe comes at once
    EXPECT_EQ(m_delegate->told, 0); // and is told on the main queue, not on the timer's
    runMain();
    EXPECT_EQ(m_delegate->told, 1);
    EXPECT_FALSE(timer->isRunning());
    advance(*timer, 2000);
    runMain();
    EXPECT_EQ(m_probes, 1);
    EXPECT_EQ(m_delegate->told, 1);
}

TEST_F(DiskAccessTimerTest, NeverGrantedProbesFourTimesASecondUntilStopped)
{
    auto timer = makeTimer();
    timer->start();
    advance(*timer, 0);
    for (int i = 0; i < 4; ++i)
        advance(*timer, 250);
    runMain();
    EXPECT_EQ(m_probes, 5); // at 0, 250, 500, 750 and 1000 ms
    EXPECT_TRUE(timer->isRunning());
    timer->stop();
    timer->stop(); // a stopped timer stays stopped
    advance(*timer, 5000);
    runMain();
    EXPECT_EQ(m_probes, 5);
    EXPECT_EQ(m_delegate->told, 0);
}

TEST_F(DiskAccessTimerTest, AGrantWhileRunningIsSeenWithinOnePeriod)
{
    auto timer = makeTimer();
    timer->start();
    advance(*timer, 0);
    advance(*timer, 250);
    runMain();
    m_granted = true;
    advance(*timer, 249);
    runMain();
    EXPECT_EQ(m_delegate->told, 0);
    advance(*timer, 1);
    runMain();
    EXPECT_EQ(m_delegate->told, 1);
    EXPECT_FALSE(timer->isRunning());
}

TEST_F(DiskAccessTimerTest, StartTwiceMakesOneSource)
{
    auto timer = makeTimer();
    timer->start();
    timer->start();
    advance(*timer, 0);
    advance(*timer, 250);
    EXPECT_EQ(m_probes, 2);
    EXPECT_EQ(m_clock->pendingTimerCount(), 1);
}

TEST_F(DiskAccessTimerTest, ADelegateThatWentAwayHearsNothingAndTheTimerStillStops)
{
    m_granted = true;
    auto timer = makeTimer();
    const std::weak_ptr<CountingDelegate> watch = m_delegate;
    m_delegate.reset();
    ASSERT_TRUE(watch.expired());
    timer->start();
    advance(*timer, 0);
    runMain();
    EXPECT_FALSE(timer->isRunning());
    advance(*timer, 1000);
    EXPECT_EQ(m_probes, 1);
}

TEST_F(DiskAccessTimerTest, ReleasedTimerLeavesItsPendingNoticeEmpty)
{
    m_granted = true;
    auto timer = makeTimer();
    timer->start();
    advance(*timer, 0); // the notice waits for the main queue
    timer.reset();
    runMain();
    EXPECT_EQ(m_delegate->told, 0);
}

TEST_F(DiskAccessTimerTest, BusyMainThreadStillGivesOneNotice)
{
    m_granted = true;
    auto timer = makeTimer();
    timer->start();
    // Four ticks find access while the main thread does not turn: four notices wait.
    advance(*timer, 0);
    for (int i = 0; i < 3; ++i)
        advance(*timer, 250);
    EXPECT_EQ(m_probes, 4);
    runMain();
    EXPECT_EQ(m_delegate->told, 1);
    EXPECT_FALSE(timer->isRunning());
}

TEST_F(DiskAccessTimerTest, NoticeOfAStoppedRunIsDroppedAndARestartTellsAgain)
{
    m_granted = true;
    auto timer = makeTimer();
    timer->start();
    advance(*timer, 0);
    timer->stop(); // the window closed before the notice reached the main thread
    runMain();
    EXPECT_EQ(m_delegate->told, 0);

    timer->start(); // a window shown again watches again
    advance(*timer, 0);
    runMain();
    EXPECT_EQ(m_delegate->told, 1);
    EXPECT_FALSE(timer->isRunning());
}

} // namespace
} // namespace purgo
