#include "engine/removal-review/RemovePossibilityChecker.h"

#include "engine/leftovers-engine/tests/ModelTestSupport.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

namespace purgo::test {
namespace {

/// A row whose readiness the test sets.
class ReadyRow final : public ReviewDisplayItem
{
public:
    explicit ReadyRow(QString name) : ReviewDisplayItem(ReviewDisplayItemType::ApplicationFile), name(std::move(name)) {}
    bool isCanRemove() const override
    {
        ++examined;
        return ready;
    }
    void updateCachedSize() override { ++sized; }
    QString name;
    bool ready = false;
    mutable int examined = 0;
    int sized = 0;
};

class CheckRecorder final : public RemoverDisplayRemovePossibilityCheckListener
{
public:
    void onRemoverDisplayInfoRemovePossibilityInProgress(const OperationsDisplayInfoPtr &) override { events.append(QStringLiteral("progress")); }
    void onRemoverDisplayInfoRemovePossibilityCheckCompleted(const OperationsDisplayInfoPtr &) override { events.append(QStringLiteral("done")); }
    QStringList events;
};

class RemovePossibilityCheckerTest : public ::testing::Test
{
protected:
    void SetUp() override { platform::Clock::setDefaultClock(clock); }
    void TearDown() override
    {
        clock->cancelAllTimers();
        platform::Clock::setDefaultClock(nullptr);
    }
    /// Moves time on a second at most at a time, running the main queue after each step (a pass
    /// runs there and schedules the next).
    void advance(qint64 ms)
    {
        do {
            const qint64 step = std::min<qint64>(ms, 1000);
            clock->advance(step);
            drainMainQueue();
            ms -= step;
        } while (ms > 0);
    }
    const std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
};

TEST_F(RemovePossibilityCheckerTest, ReadyRowsLeaveAndTheEndIsToldOnce)
{
    auto first = ReviewDisplayItem::create<ReadyRow>(QStringLiteral("first"));
    auto second = ReviewDisplayItem::create<ReadyRow>(QStringLiteral("second"));
    auto last = ReviewDisplayItem::create<ReadyRow>(QStringLiteral("last"));
    last->ready = true;
    const auto recorder = std::make_shared<CheckRecorder>();
    const auto checker = RemoveDisplayInfoRemovePossibilityChecker::make(nullptr, {first, second, last}, recorder);
    EXPECT_FALSE(checker->isPossibleToRun());
    EXPECT_TRUE(recorder->events.isEmpty()) << "the first pass runs on the main queue, after 0 s";

    advance(0);
    EXPECT_EQ(recorder->events, QStringList{QStringLiteral("progress")});
    EXPECT_EQ(checker->items().size(), 2);
    EXPECT_EQ(last->sized, 1);

    second->ready = true;
    advance(999);
    EXPECT_EQ(recorder->events.size(), 1) << "the next pass waits a whole second";
    advance(1);
    EXPECT_EQ(recorder->events, (QStringList{QStringLiteral("progress"), QStringLiteral("progress")}));
    EXPECT_EQ(last->examined, 1) << "a ready row is never examined again";

    first->ready = true;
    advance(1000);
    EXPECT_EQ(recorder->events, (QStringList{QStringLiteral("progress"), QStringLiteral("progress"), QStringLiteral("done")}));
    EXPECT_TRUE(checker->isPossibleToRun());
    advance(5000);
    EXPECT_EQ(recorder->events.size(), 3);
    EXPECT_EQ(clock->pendingTimerCount(), 0);
}

TEST_F(RemovePossibilityCheckerTest, WithoutAListenerThePollingGoesOnUntilTheCheckerGoes)
{
    auto row = ReviewDisplayItem::create<ReadyRow>(QStringLiteral("row"));
    auto recorder = std::make_shared<CheckRecorder>();
    auto checker = RemoveDisplayInfoRemovePossibilityChecker::make(nullptr, {row}, recorder);
    advance(0);
    recorder.reset(); // the panel closed
    advance(3000);
    EXPECT_EQ(row->examined, 4);
    row->ready = true;
    advance(1000);
    EXPECT_TRUE(checker->isPossibleToRun()) << "complete also without a listener";

    auto never = ReviewDisplayItem::create<ReadyRow>(QStringLiteral("never"));
    auto polling = RemoveDisplayInfoRemovePossibilityChecker::make(nullptr, {never}, nullptr);
    advance(0);
    advance(2000);
    EXPECT_EQ(never->examined, 3);
    polling.reset(); // the model let it go: pending passes do nothing
    advance(5000);
    EXPECT_EQ(never->examined, 3);

    auto empty = RemoveDisplayInfoRemovePossibilityChecker::make(nullptr, {}, nullptr);
    advance(0);
    EXPECT_TRUE(empty->isPossibleToRun());
}

} // namespace
} // namespace purgo::test
