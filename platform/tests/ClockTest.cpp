/*
 * Checks the two clocks: ManualClock, whose time and timers move only when a test calls advance(),
 * and the system clock with real timers. The manual tests note the time seen inside each callback,
 * which shows that timers run at their own deadlines and not at the end of the advance. The system
 * test has to wait for a real timer and guards the shared values for callbacks from another
 * thread. The default clock is shared by the process, so the test that replaces it puts it back.
 */
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <QtCore/QTimeZone>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

using namespace purgo::platform;

namespace {

const QDateTime kStart(QDate(2024, 3, 1), QTime(12, 0), QTimeZone::utc());

TEST(ManualClockTest, TimeMovesOnlyWhenAdvanced)
{
    ManualClock clock(kStart);
    EXPECT_EQ(clock.now(), kStart);
    EXPECT_EQ(clock.monotonicNow(), 0);

    clock.advance(1500);
    EXPECT_EQ(clock.now(), kStart.addMSecs(1500));
    EXPECT_EQ(clock.monotonicNow(), 1500);
    // 1500 - 500: the argument is an earlier monotonic reading, not a duration.
    EXPECT_EQ(clock.elapsedSince(500), 1000);

    clock.advance(-100); // never backwards
    EXPECT_EQ(clock.monotonicNow(), 1500);

    // Setting the wall time (a clock change) leaves monotonic time alone.
    clock.setNow(kStart.addDays(-1));
    EXPECT_EQ(clock.now(), kStart.addDays(-1));
    EXPECT_EQ(clock.monotonicNow(), 1500);
    clock.advance(10);
    EXPECT_EQ(clock.now(), kStart.addDays(-1).addMSecs(10));

    // Without a start time the clock begins at a fixed date, so such tests do not depend on the
    // day they run.
    EXPECT_EQ(ManualClock().now(), QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc()));
}

TEST(ManualClockTest, TimersFireInDeadlineOrderAtTheirOwnTime)
{
    ManualClock clock(kStart);
    std::vector<std::pair<int, qint64>> fired; // (timer, monotonic time seen inside it)
    // `which` is copied because the callback outlives this call; the clock and the list are taken
    // by reference and live as long as the test.
    auto record = [&](int which) { return [&, which] { fired.emplace_back(which, clock.monotonicNow()); }; };
    clock.scheduleTimer(300, record(3));
    clock.scheduleTimer(100, record(1));
    clock.scheduleTimer(200, record(2));
    clock.scheduleTimer(200, record(22)); // same deadline: scheduling order
    clock.scheduleTimer(-5, record(0));   // negative delay: due at once
    // Even the timer that is already due only waits here: scheduling runs no callback, advance()
    // does.
    EXPECT_EQ(clock.pendingTimerCount(), 5);

    clock.advance(99);
    ASSERT_EQ(fired.size(), 1u);
    // It sees time 0, neither -5 nor the 99 that the advance ends at.
    EXPECT_EQ(fired[0], std::make_pair(0, qint64(0)));

    clock.advance(150); // now 249
    // 99 + 150 = 249 passes 100 and 200 but not 300. Each callback sees its own deadline, and the
    // clock reads 249 only after the last one.
    const std::vector<std::pair<int, qint64>> expected{{0, 0}, {1, 100}, {2, 200}, {22, 200}};
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(clock.monotonicNow(), 249);
    EXPECT_EQ(clock.pendingTimerCount(), 1);
}

TEST(ManualClockTest, TimerScheduledWhileFiringFiresInTheSameAdvanceWhenDue)
{
    ManualClock clock;
    std::vector<qint64> fired;
    clock.scheduleTimer(100, [&] {
        fired.push_back(clock.monotonicNow());
        clock.scheduleTimer(100, [&] { fired.push_back(clock.monotonicNow()); });     // due at 200
        clock.scheduleTimer(1000, [&] { fired.push_back(-1); });                      // due at 1100
    });
    // The new delays count from 100, the time inside the callback. After each callback the clock
    // must look for due timers again, or the one at 200 would be missed.
    clock.advance(500);
    EXPECT_EQ(fired, (std::vector<qint64>{100, 200}));
    EXPECT_EQ(clock.pendingTimerCount(), 1);
}

TEST(ManualClockTest, CancelledTimerNeverFires)
{
    ManualClock clock;
    int fired = 0;
    // The callbacks add different amounts, so the sum tells which of them ran: 10 means the second
    // alone.
    const auto a = clock.scheduleTimer(10, [&] { fired += 1; });
    const auto b = clock.scheduleTimer(20, [&] { fired += 10; });
    EXPECT_NE(a, 0u);
    EXPECT_TRUE(clock.cancelTimer(a));
    EXPECT_FALSE(clock.cancelTimer(a)); // already gone
    clock.advance(100);
    EXPECT_EQ(fired, 10);
    EXPECT_FALSE(clock.cancelTimer(b)); // fired
}

TEST(ManualClockTest, CancellingAllTimersFiresNoneAndLetsGoOfTheirCallbacks)
{
    ManualClock clock;
    int fired = 0;
    auto held = std::make_shared<int>(0);
    const std::weak_ptr<int> watch = held;
    clock.scheduleTimer(10, [&fired, held] { fired += 1; });
    const auto later = clock.scheduleTimer(20, [&fired] { fired += 10; });
    // From here on only the timer's callback keeps the value alive, so `watch` expires exactly
    // when that callback is destroyed.
    held.reset();
    clock.cancelAllTimers();
    EXPECT_EQ(clock.pendingTimerCount(), 0);
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(clock.cancelTimer(later));
    // A timer made afterwards gets a new id and fires as usual.
    const auto fresh = clock.scheduleTimer(5, [&fired] { fired += 100; });
    // An old id must not come to name a new timer, or a late cancel would hit the wrong one.
    EXPECT_NE(fresh, later);
    clock.advance(100);
    EXPECT_EQ(fired, 100);
}

TEST(SystemClockTest, RealTimersFireOnceAndCancelledOnesDoNot)
{
    const ClockPtr clock = Clock::system();
    EXPECT_LE(qAbs(clock->now().msecsTo(QDateTime::currentDateTimeUtc())), 5000);
    EXPECT_EQ(clock->now().timeSpec(), Qt::UTC);
    const qint64 start = clock->monotonicNow();

    std::mutex mutex;
    std::condition_variable cv;
    std::atomic<int> cancelledRuns{0};
    bool markerRan = false;
    const auto cancelled = clock->scheduleTimer(10, [&] { ++cancelledRuns; });
    EXPECT_TRUE(clock->cancelTimer(cancelled));
    // Due 50 ms after the cancelled timer, so by the time this one has run, the other would have
    // had its turn.
    clock->scheduleTimer(60, [&] {
        std::lock_guard lock(mutex);
        markerRan = true;
        cv.notify_all();
    });
    std::unique_lock lock(mutex);
    // The condition is checked before waiting, so a callback that ran earlier is not missed. The
    // long limit matters only on failure.
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return markerRan; }));
    // `start` was read before the timer was scheduled, so the elapsed time cannot be less than the
    // delay.
    EXPECT_GE(clock->elapsedSince(start), 60);
    EXPECT_EQ(cancelledRuns, 0);
}

TEST(DefaultClockTest, TestsCanReplaceAndRestoreIt)
{
    EXPECT_EQ(Clock::defaultClock(), Clock::system());
    auto manual = std::make_shared<ManualClock>();
    Clock::setDefaultClock(manual);
    EXPECT_EQ(Clock::defaultClock(), manual);
    // Null brings the system clock back; without this, later tests in the process would get a
    // clock that stands still.
    Clock::setDefaultClock(nullptr);
    EXPECT_EQ(Clock::defaultClock(), Clock::system());
}

} // namespace
