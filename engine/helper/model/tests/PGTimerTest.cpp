// The repeating timer on a manual clock: ticks one interval apart from the start, none after it
// was stopped, also from a tick already waiting; the features' raw values.
#include "engine/helper/model/HelperFeature.h"
#include "engine/helper/model/PGTimer.h"
#include "engine/helper/model/tests/HelperTestSupport.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

namespace purgo::helper {
namespace {

class PGTimerTest : public ::testing::Test
{
protected:
    void TearDown() override { m_clock->cancelAllTimers(); }

    /// Moves the clock on and lets the tick that fell due run on its queue and reach the main
    /// thread; the next tick is scheduled by then.
    void advance(qint64 ms, int expectedTicks)
    {
        m_clock->advance(ms);
        ASSERT_TRUE(test::waitUntil([&] { return m_ticks == expectedTicks && m_clock->pendingTimerCount() == 1; }))
            << "ticks " << m_ticks << ", pending " << m_clock->pendingTimerCount();
    }

    std::shared_ptr<platform::ManualClock> m_clock = std::make_shared<platform::ManualClock>();
    int m_ticks = 0;
    QList<qint64> m_tickTimes;
};

TEST_F(PGTimerTest, TicksEveryIntervalAfterTheStartAndNeverAfterItStopped)
{
    const auto timer = PGTimer::make(platform::DispatchQueue::main(), 30.0, [this] {
        ++m_ticks;
        m_tickTimes.append(m_clock->monotonicNow());
    }, m_clock);
    EXPECT_FALSE(timer->isActive());
    timer->setIsActive(true);
    timer->schedule();

    advance(29999, 0);
    advance(1, 1);
    advance(30000, 2);
    advance(30000, 3);
    EXPECT_EQ(m_tickTimes, (QList<qint64>{30000, 60000, 90000}));

    // The fourth tick already waits for its time: stopping keeps it from running the work.
    ASSERT_EQ(m_clock->pendingTimerCount(), 1);
    timer->setIsActive(false);
    m_clock->advance(30000);
    ASSERT_TRUE(test::waitUntil([&] { return m_clock->pendingTimerCount() == 0; }));
    test::processEventsFor(50);
    m_clock->advance(120000);
    test::processEventsFor(50);
    EXPECT_EQ(m_ticks, 3);
}

TEST_F(PGTimerTest, AnInactiveTimerNeverRunsItsWork)
{
    const auto timer = PGTimer::make(platform::DispatchQueue::main(), 1.0, [this] { ++m_ticks; }, m_clock);
    timer->schedule();
    m_clock->advance(1000);
    ASSERT_TRUE(test::waitUntil([&] { return m_clock->pendingTimerCount() == 0; }));
    test::processEventsFor(50);
    EXPECT_EQ(m_ticks, 0);
}

TEST(HelperFeatureTest, RawValuesInTheirOrder)
{
    EXPECT_EQ(allHelperFeatures(),
              (QList<HelperFeature>{HelperFeature::startupPrograms, HelperFeature::update, HelperFeature::unusedApps}));
    for (const HelperFeature feature : allHelperFeatures())
        EXPECT_EQ(helperFeatureFromRawValue(rawValue(feature)), feature);
    EXPECT_EQ(rawValue(HelperFeature::update), 1);
    EXPECT_FALSE(helperFeatureFromRawValue(-1));
    EXPECT_FALSE(helperFeatureFromRawValue(3));
}

} // namespace
} // namespace purgo::helper
