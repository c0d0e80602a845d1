#include "engine/files/ObjectsProcessor.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>

using namespace purgo;
using namespace std::chrono_literals;

namespace {

/// Records processed objects; can hold every worker at a gate until released.
class Recorder final : public ObjectProcessorDelegate, public std::enable_shared_from_this<Recorder>
{
public:
    class Worker final : public ObjectProcessorWorker
    {
    public:
        explicit Worker(Recorder *owner) : m_owner(owner) {}
        void performWorkForObject(const std::any &object) override { m_owner->process(std::any_cast<int>(object)); }

    private:
        Recorder *m_owner;
    };

    std::shared_ptr<ObjectProcessorWorker> createWorker() override { return std::make_shared<Worker>(this); }
    void onObjectsProcessorWorkBegin(ObjectsProcessor &) override
    {
        std::lock_guard guard(lock);
        ++begins;
    }
    void onObjectsProcessorWorkCompleted(ObjectsProcessor &) override
    {
        std::lock_guard guard(lock);
        ++completions;
        processedAtCompletion = processed.size();
        changed.notify_all();
    }

    void process(int value)
    {
        std::unique_lock guard(lock);
        started.push_back(value);
        changed.notify_all();
        changed.wait(guard, [&] { return !gateClosed; });
        processed.push_back(value);
        changed.notify_all();
    }

    template<typename Pred>
    bool waitFor(Pred pred, std::chrono::milliseconds limit = 10s)
    {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, limit, pred);
    }
    void openGate()
    {
        std::lock_guard guard(lock);
        gateClosed = false;
        changed.notify_all();
    }

    std::mutex lock;
    std::condition_variable changed;
    bool gateClosed = false;
    std::vector<int> started;
    std::vector<int> processed;
    int begins = 0;
    int completions = 0;
    std::size_t processedAtCompletion = 0; // how many were processed when the last round completed
};

std::vector<std::any> objects(std::initializer_list<int> values)
{
    return std::vector<std::any>(values.begin(), values.end());
}

TEST(StartStopTriggerTest, CyclesAdvanceOnEachStop)
{
    struct Listener final : StartStopTriggerListener
    {
        void onTriggerStarted(StartStopTrigger &) override { ++starts; }
        void onTriggerStopped(StartStopTrigger &) override { ++stops; }
        int starts = 0;
        int stops = 0;
    };
    auto listener = std::make_shared<Listener>();
    StartStopTrigger trigger(listener);
    EXPECT_TRUE(trigger.isPaused());
    EXPECT_EQ(trigger.cycle(), 1u);
    trigger.stop();
    trigger.start();
    trigger.start();
    EXPECT_FALSE(trigger.isPaused());
    trigger.stop();
    trigger.stop();
    trigger.start();
    trigger.stop();
    EXPECT_EQ(listener->starts, 2);
    EXPECT_EQ(listener->stops, 2);
    EXPECT_EQ(trigger.cycle(), 3u);
}

TEST(ObjectsProcessorTest, ProcessesLastInFirstOutAndCompletes)
{
    auto recorder = std::make_shared<Recorder>();
    auto processor = ObjectsProcessor::make(1, recorder, false);
    processor->addObject(1);
    processor->addObjects(objects({2, 3}));
    // Without auto-start the objects wait for the caller.
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(processor->isWorking());
    EXPECT_EQ(processor->countOfWaitingObjects(), 3u);

    processor->getController().start();
    ASSERT_TRUE(recorder->waitFor([&] { return recorder->completions == 1; }));
    EXPECT_EQ(recorder->processed, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(recorder->begins, 1);
    EXPECT_FALSE(processor->isWorking());
    EXPECT_TRUE(processor->getController().isPaused());
}

TEST(ObjectsProcessorTest, AutoStartsOncePerRoundOfWork)
{
    auto recorder = std::make_shared<Recorder>();
    recorder->gateClosed = true;
    auto processor = ObjectsProcessor::make(2, recorder, true);
    processor->addObjects(objects({1, 2}));
    ASSERT_TRUE(recorder->waitFor([&] { return recorder->started.size() == 2; }));
    EXPECT_TRUE(processor->isWorking());
    // Arrivals during work do not start it again.
    processor->addObject(3);
    recorder->openGate();
    ASSERT_TRUE(recorder->waitFor([&] { return recorder->completions == 1; }));
    EXPECT_EQ(recorder->processed.size(), 3u);
    EXPECT_EQ(recorder->begins, 1);

    // After completion the next arrival starts a new round.
    processor->addObject(4);
    ASSERT_TRUE(recorder->waitFor([&] { return recorder->completions == 2; }));
    EXPECT_EQ(recorder->begins, 2);
    EXPECT_EQ(recorder->processed.back(), 4);
}

TEST(ObjectsProcessorTest, StopEndsTheLoopsAndKeepsWaitingObjects)
{
    auto recorder = std::make_shared<Recorder>();
    recorder->gateClosed = true;
    auto processor = ObjectsProcessor::make(1, recorder, true);
    processor->addObjects(objects({1, 2, 3, 4}));
    ASSERT_TRUE(recorder->waitFor([&] { return recorder->started.size() == 1; }));

    processor->getController().stop();
    // The workers hear of the stop through the processor's work queue; give it a moment before
    // the object in hand is released, so that the loop sees its cycle end.
    std::this_thread::sleep_for(300ms);
    recorder->openGate();
    ASSERT_TRUE(recorder->waitFor([&] { return !recorder->processed.empty(); }));
    std::this_thread::sleep_for(1200ms);
    std::size_t done = 0;
    {
        std::lock_guard guard(recorder->lock);
        done = recorder->processed.size();
    }
    EXPECT_EQ(done, 1u) << "a stopped loop takes no further object";
    const std::size_t waiting = processor->countOfWaitingObjects();
    EXPECT_EQ(waiting, 4u - done) << "the stop does not clear waiting objects";
    if (waiting > 0) {
        EXPECT_TRUE(processor->isWorking()) << "stays working while objects wait";
        EXPECT_EQ(recorder->completions, 0);
    }

    // Starting again finishes the rest.
    processor->getController().start();
    ASSERT_TRUE(recorder->waitFor([&] { return recorder->completions >= 1 && recorder->processed.size() == 4; }));
    ASSERT_TRUE(recorder->waitFor([&] { return !processor->isWorking(); }, 2s));
    EXPECT_EQ(recorder->processed.front(), 4);
    EXPECT_FALSE(processor->isWorking());
}

TEST(ObjectsProcessorTest, ManyObjectsOverSeveralWorkers)
{
    auto recorder = std::make_shared<Recorder>();
    auto processor = ObjectsProcessor::make(4, recorder, true);
    std::vector<std::any> many;
    for (int i = 0; i < 500; ++i)
        many.emplace_back(i);
    processor->addObjects(std::move(many));
    ASSERT_TRUE(recorder->waitFor([&] { return recorder->completions == 1; }));
    std::vector<int> sorted = recorder->processed;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(sorted.size(), 500u);
    for (int i = 0; i < 500; ++i)
        EXPECT_EQ(sorted[std::size_t(i)], i);

    // Destroying a started processor ends its loops without waiting for the delegate.
    processor.reset();
}

} // namespace

namespace {

TEST(ObjectsProcessorTest, AThrowingWorkerDoesNotStopCompletion)
{
    struct Thrower final : ObjectProcessorDelegate
    {
        struct Worker final : ObjectProcessorWorker
        {
            explicit Worker(Thrower *owner) : owner(owner) {}
            void performWorkForObject(const std::any &object) override
            {
                if (std::any_cast<int>(object) == 2)
                    throw std::runtime_error("broken object");
                std::lock_guard guard(owner->lock);
                ++owner->processed;
            }
            Thrower *owner;
        };
        std::shared_ptr<ObjectProcessorWorker> createWorker() override { return std::make_shared<Worker>(this); }
        void onObjectsProcessorWorkBegin(ObjectsProcessor &) override {}
        void onObjectsProcessorWorkCompleted(ObjectsProcessor &) override
        {
            std::lock_guard guard(lock);
            done = true;
            changed.notify_all();
        }
        std::mutex lock;
        std::condition_variable changed;
        int processed = 0;
        bool done = false;
    };
    auto delegate = std::make_shared<Thrower>();
    auto processor = ObjectsProcessor::make(1, delegate, true);
    processor->addObjects(objects({1, 2, 3}));
    std::unique_lock guard(delegate->lock);
    ASSERT_TRUE(delegate->changed.wait_for(guard, 10s, [&] { return delegate->done; }));
    EXPECT_EQ(delegate->processed, 2);
}

// The processor paces its own completion check with the system clock: a program or test whose
// default clock stands still (or drops its timers) never leaves it working forever with its loops
// holding pool threads. The moment the delayed check is for, when objects wait and no loop runs,
// comes first on purpose: a processor without workers begins a round for its objects, which are
// then cancelled, and only the delayed check can find the work done. Seeded rounds of arrivals
// over four workers then meet the same moment by chance.
TEST(ObjectsProcessorTest, EveryRoundCompletesWhileTheDefaultClockStandsStill)
{
    const auto frozen = std::make_shared<platform::ManualClock>();
    platform::Clock::setDefaultClock(frozen);
    const std::shared_ptr<void> restore(nullptr, [&](void *) {
        frozen->cancelAllTimers();
        platform::Clock::setDefaultClock(nullptr);
    });
    {
        auto recorder = std::make_shared<Recorder>();
        auto idle = ObjectsProcessor::make(0, recorder, true);
        for (int round = 1; round <= 3; ++round) {
            idle->addObjects(objects({round, round + 10}));
            // Once the round began, its completion check has seen the objects wait with no loop to
            // take them and looks again later; the cancellation queues behind it.
            ASSERT_TRUE(recorder->waitFor([&] { return recorder->begins == round; }));
            idle->cancelAllObjects();
            ASSERT_TRUE(recorder->waitFor([&] { return recorder->completions == round; }, 5s))
                << "round " << round << " of cancelled objects did not complete";
            EXPECT_FALSE(idle->isWorking());
        }
    }

    auto recorder = std::make_shared<Recorder>();
    auto processor = ObjectsProcessor::make(4, recorder, true);
    std::mt19937 random(20261229);
    int expected = 0;
    for (int round = 1; round <= 1000; ++round) {
        const int count = 1 + int(random() % 4);
        for (int i = 0; i < count; ++i) {
            processor->addObject(round * 10 + i);
            if (random() % 3 == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(random() % 200));
        }
        expected += count;
        ASSERT_TRUE(recorder->waitFor([&] { return int(recorder->processedAtCompletion) == expected; }))
            << "round " << round << " did not complete";
    }
    processor.reset();
    EXPECT_TRUE(platform::waitUntilQueuesAreIdle(10000)) << "the loops still run";
}

} // namespace
