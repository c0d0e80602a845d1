/*
 * Exercises the performer that runs a calculation on a pooled worker and gives up waiting for it
 * after a time limit. Calculations block at a gate, so the tests choose which ones overrun; an
 * abandoned one keeps its worker and counts as stuck in the process-wide pool until it returns.
 * Once the stuck limit is reached, new calculations are refused and logged. A series makes many
 * calls on one worker; its body is run again on another thread when a call is given up or
 * deferred, so the body keeps its progress outside itself. Log output is held back and read on
 * request.
 */
#include "foundation/guard/LimitedTimePerformer.h"
#include "foundation/guard/SimpleLimitedTimePerformer.h"

#include "foundation/base/Logger.h"
#include "platform/Clock.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

using namespace purgo;

namespace {

/// A logger whose writes run only when the test asks, so the file can be read without waiting.
struct ManualLog
{
    // Declared first and so destroyed last: the folder outlives the logger that writes into it.
    QTemporaryDir dir;
    std::vector<std::function<void()>> pending;
    std::mutex lock;
    std::shared_ptr<TQLoger> logger;

    ManualLog()
    {
        // The scheduler given to the logger captures `this`, so a ManualLog must stay where it was
        // created while its logger is in use.
        logger = TQLoger::make(dir.filePath(QStringLiteral("Logs/performer.log")), true,
                               [this](double, std::function<void()> task) {
                                   // The delay is ignored and the write is only queued. The lock
                                   // is needed because log lines may come from several threads.
                                   std::lock_guard guard(lock);
                                   pending.push_back(std::move(task));
                               });
    }
    // Runs the queued writes on the calling thread, then returns the whole file, including lines
    // from earlier flushes. A file that was never created reads as an empty string.
    QString flushAndRead()
    {
        std::vector<std::function<void()>> tasks;
        {
            std::lock_guard guard(lock);
            // The tasks are taken out under the lock but run without it, so a write that schedules
            // another one does not deadlock; the new one waits for the next flush.
            tasks.swap(pending);
        }
        for (auto &task : tasks)
            task();
        QFile file(logger->logPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

/// A gate that a calculation waits at until the test opens it.
struct Gate
{
    // Shared so that a calculation that outlives its test's Gate still has valid semaphores.
    std::shared_ptr<QSemaphore> open = std::make_shared<QSemaphore>(0);
    std::shared_ptr<QSemaphore> finished = std::make_shared<QSemaphore>(0);

    // Each run of the calculation uses up one permit of `open`, so a gate released once lets one
    // calculation through and then blocks again.
    std::function<int()> blockedCalculation(int value) const
    {
        return [open = open, finished = finished, value] {
            open->acquire();
            // Signalled before the calculation has returned. The pool may count it as stuck for a
            // moment longer, which is why tests poll stuckCount after waitFinished.
            finished->release();
            return value;
        };
    }
    void release(int n = 1) const { open->release(n); }
    bool waitFinished(int n = 1) const { return finished->tryAcquire(n, 30000); }
};

/// Whether `condition` holds within 10 seconds (what a late call does after its caller left).
bool eventually(const std::function<bool()> &condition)
{
    // Up to 2000 x 5 ms = 10 seconds, with one last check after the loop.
    for (int i = 0; i < 2000; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

class LimitedTimePerformerTest : public ::testing::Test
{
protected:
    // Waits at most 10 seconds. If something is still stuck after that, the tests that set a limit
    // allow for it by counting from the current number.
    void SetUp() override
    {
        // Calculations left by earlier tests end just after their gate opened.
        for (int i = 0; i < 2000 && internal::PerformerPool::instance().stuckCount() > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The limit is shared by the whole process, so a test that lowers it must not pass it on, even
    // when it fails.
    void TearDown() override { internal::PerformerPool::instance().setStuckLimit(internal::PerformerPool::DefaultStuckLimit); }
};

TEST_F(LimitedTimePerformerTest, ReturnsValueInTimeAndLogsNothing)
{
    ManualLog log;
    LimitedTimePerformer performer(log.logger);
    // The 30 second limit is far beyond what these calculations need, so a slow machine does not
    // turn them into overruns.
    EXPECT_EQ(performer.calculateWithMaxTime<int>(30.0, QStringLiteral("read /x"), [] { return 42; }), 42);
    // A false or zero value is a value, not a missing one.
    EXPECT_EQ(performer.calculateBoolWithMaxTime(30.0, QStringLiteral("flag"), [] { return false; }),
              std::optional<bool>(false));
    EXPECT_EQ(performer.calculateIntWithMaxTime(30.0, QStringLiteral("n"), [] { return qint64(0); }),
              std::optional<qint64>(0));
    EXPECT_EQ(performer.calculateStringWithMaxTime(30.0, {}, [] { return QStringLiteral("t"); }),
              std::optional<QString>(QStringLiteral("t")));
    // Nothing is waiting to be saved and nothing has been written.
    EXPECT_FALSE(log.logger->needSave());
    EXPECT_TRUE(log.flushAndRead().isEmpty());
}

TEST_F(LimitedTimePerformerTest, OverrunWithIdentifierGivesNothingAndIsLoggedOnce)
{
    ManualLog log;
    LimitedTimePerformer performer(log.logger);
    Gate gate;
    // The gate stays shut, so the call can only return by giving up after 0.05 seconds; the 7 is
    // never delivered.
    const auto result = performer.calculateWithMaxTime<int>(0.05, QStringLiteral("read /Volumes/Slow"),
                                                            gate.blockedCalculation(7));
    EXPECT_FALSE(result.has_value());

    const QString text = log.flushAndRead();
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Splitting gives one part only if there is a single entry and no newline after it.
    ASSERT_EQ(lines.size(), 1) << text.toStdString();
    // Only the end is compared, because the line begins with the current time.
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral(" +0000, LimitedTimePerformer::read /Volumes/Slow")))
        << text.toStdString();

    // The calculation still ends later, on its own worker, without touching the caller.
    gate.release();
    EXPECT_TRUE(gate.waitFinished());
}

TEST_F(LimitedTimePerformerTest, OverrunWithoutIdentifierLogsNothing)
{
    ManualLog log;
    LimitedTimePerformer performer(log.logger);
    Gate gate;
    // Gives up like any other overrun, but without an identifier there is nothing to log.
    EXPECT_FALSE(performer.calculateWithMaxTime<int>(0.02, QString(), gate.blockedCalculation(1)).has_value());
    EXPECT_FALSE(log.logger->needSave());
    gate.release();
    EXPECT_TRUE(gate.waitFinished());
}

TEST_F(LimitedTimePerformerTest, NonPositiveTimesDoNotWait)
{
    LimitedTimePerformer performer(nullptr);
    Gate gate;
    // NaN is tested on its own because every ordered comparison with it is false, so a check such
    // as `maxTime <= 0` would not catch it.
    for (const double maxTime : {0.0, -1.0, std::nan("")}) {
        SCOPED_TRACE(maxTime);
        EXPECT_FALSE(performer.calculateWithMaxTime<int>(maxTime, QString(), gate.blockedCalculation(1)).has_value());
    }
    // Three calls were given up, and each left a calculation waiting at the gate.
    gate.release(3);
    EXPECT_TRUE(gate.waitFinished(3));
}

TEST_F(LimitedTimePerformerTest, OverrunsOnOneThreadDoNotDelayOthers)
{
    ManualLog log;
    LimitedTimePerformer performer(log.logger);
    Gate gate;
    // Each is written by one thread and read after the join, so no lock is needed.
    std::optional<int> first, second;
    std::thread a([&] { first = performer.calculateWithMaxTime<int>(0.05, QStringLiteral("a"), gate.blockedCalculation(1)); });
    std::thread b([&] { second = performer.calculateWithMaxTime<int>(0.05, QStringLiteral("b"), gate.blockedCalculation(2)); });
    // Both joins return while the gate is still shut, which shows that each caller gave up by
    // itself.
    a.join();
    b.join();
    EXPECT_FALSE(first.has_value());
    EXPECT_FALSE(second.has_value());
    // Both calculations still hang; a later call gets a worker of its own.
    EXPECT_EQ(performer.calculateWithMaxTime<int>(30.0, QStringLiteral("c"), [] { return 3; }), 3);

    const QString text = log.flushAndRead();
    EXPECT_TRUE(text.contains(QStringLiteral("LimitedTimePerformer::a")));
    EXPECT_TRUE(text.contains(QStringLiteral("LimitedTimePerformer::b")));
    gate.release(2);
    EXPECT_TRUE(gate.waitFinished(2));
}

TEST_F(LimitedTimePerformerTest, TimeLimitRunsOnTheGivenClock)
{
    // The clock stands still until the test advances it, so the 5 second limit cannot run out on
    // real time.
    auto clock = std::make_shared<platform::ManualClock>();
    LimitedTimePerformer performer(nullptr, clock);
    // In time: the value is there before the clock moves at all.
    EXPECT_EQ(performer.calculateWithMaxTime<int>(5.0, QStringLiteral("quick"), [] { return 1; }), 1);

    Gate gate;
    std::atomic_bool returned{false};
    // Starts with a value, so an empty result at the end must have been assigned by the call.
    std::optional<int> result{0};
    std::thread caller([&] {
        result = performer.calculateWithMaxTime<int>(5.0, QStringLiteral("slow"), gate.blockedCalculation(2));
        returned = true;
    });
    // The caller must have set its timer first. If the clock moved earlier, the limit would count
    // from the later time and the two steps below would not reach it.
    while (clock->pendingTimerCount() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // One millisecond short of the 5000 ms limit.
    clock->advance(4999);
    // Real time in which a caller that gave up too early would have set `returned`.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(returned) << "gave up before its time on the clock";
    // 4999 + 1 = 5000 ms: the limit is reached and the caller leaves.
    clock->advance(1);
    caller.join();
    EXPECT_FALSE(result.has_value());
    // The timer is gone once the call has returned.
    EXPECT_EQ(clock->pendingTimerCount(), 0);
    gate.release();
    EXPECT_TRUE(gate.waitFinished());
}

TEST_F(LimitedTimePerformerTest, StuckWorkersAreBoundedAndStartAgainWhenOneEnds)
{
    auto &pool = internal::PerformerPool::instance();
    const int stuckBefore = pool.stuckCount();
    // Counted from what is stuck already: with 0 before, the limit is 2 and the two hangs below
    // reach it.
    pool.setStuckLimit(stuckBefore + 2);

    ManualLog log;
    LimitedTimePerformer performer(log.logger);
    Gate gate;
    EXPECT_FALSE(performer.calculateWithMaxTime<int>(0.01, QStringLiteral("hang 1"), gate.blockedCalculation(1)).has_value());
    EXPECT_FALSE(performer.calculateWithMaxTime<int>(0.01, QStringLiteral("hang 2"), gate.blockedCalculation(2)).has_value());
    EXPECT_EQ(pool.stuckCount(), stuckBefore + 2);

    // At the limit a new calculation is not started at all: no value, no new thread, logged.
    const int threads = pool.threadCount();
    std::atomic_bool ran{false};
    // Refused at once, long before its 30 seconds, and the lambda is not run.
    EXPECT_FALSE(performer.calculateWithMaxTime<int>(30.0, QStringLiteral("refused"), [&] {
        ran = true;
        return 3;
    }).has_value());
    EXPECT_FALSE(ran);
    EXPECT_LE(pool.threadCount(), threads);
    const QString text = log.flushAndRead();
    // A refusal leaves two traces in the log: this reason and the usual line with the identifier.
    EXPECT_TRUE(text.contains(QStringLiteral("calculations are still running past their time limit; not started: refused")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("LimitedTimePerformer::refused")));

    // One stuck calculation ends: calculations run again.
    gate.release();
    ASSERT_TRUE(gate.waitFinished());
    // waitFinished returns slightly before the pool lowers its count, so the count is polled for
    // up to 5 seconds. Calling too early could meet the limit again.
    for (int i = 0; i < 1000 && pool.stuckCount() > stuckBefore + 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(performer.calculateWithMaxTime<int>(30.0, QStringLiteral("after"), [] { return 4; }), 4);

    // The first permit let one of the two hanging calculations go; this one is for the other.
    gate.release();
    EXPECT_TRUE(gate.waitFinished());
}

TEST_F(LimitedTimePerformerTest, ThrowingCalculationGivesNoValue)
{
    LimitedTimePerformer performer(nullptr);
    // The exception does not reach the caller; the result is simply empty, as after an overrun.
    EXPECT_FALSE(performer.calculateWithMaxTime<int>(30.0, QStringLiteral("throws"), []() -> int {
        throw std::runtime_error("broken");
    }).has_value());
}

TEST_F(LimitedTimePerformerTest, ASeriesMakesItsCallsOnOneWorkerWithTheirValues)
{
    ManualLog log;
    LimitedTimePerformer performer(log.logger);
    // Filled on the worker without a lock. That holds because performCallsWithMaxTime returns only
    // after the body has ended, and no call here is given up.
    std::vector<std::thread::id> threads;
    std::vector<int> values;
    performer.performCallsWithMaxTime(30.0, QStringLiteral("series"), [&](LimitedCalls &calls) {
        for (int i = 0; i < 200; ++i) {
            // A missing value becomes -1, which is outside 0 to 199 and so shows up in the
            // comparison below.
            values.push_back(calls.call([&] {
                threads.push_back(std::this_thread::get_id());
                return i;
            }).value_or(-1));
            EXPECT_FALSE(calls.givenUp());
        }
    });
    ASSERT_EQ(values.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(values[std::size_t(i)], i);
    ASSERT_EQ(threads.size(), 200u);
    EXPECT_NE(threads.front(), std::this_thread::get_id()) << "the calls ran on the caller's thread";
    // All 200 entries equal the first, so no call moved to another worker.
    EXPECT_EQ(std::count(threads.begin(), threads.end(), threads.front()), 200) << "the calls were spread over workers";
    EXPECT_FALSE(log.logger->needSave());
}

TEST_F(LimitedTimePerformerTest, AnOverrunningCallOfASeriesIsGivenUpAndTheSeriesGoesOnElsewhere)
{
    auto &pool = internal::PerformerPool::instance();
    const int stuckBefore = pool.stuckCount();
    ManualLog log;
    LimitedTimePerformer performer(log.logger);
    Gate gate;
    // What the given-up run sees once its call returns; the series keeps these alive.
    auto runs = std::make_shared<std::atomic<int>>(0);
    auto lateRunSawGivenUp = std::make_shared<std::atomic<bool>>(false);
    // Lives outside the body, so the second run goes on where the first one stopped.
    int next = 0;
    std::vector<int> results;
    std::vector<std::thread::id> threads;
    // `gate`, `runs` and `lateRunSawGivenUp` are copied because the first run wakes up after
    // performCallsWithMaxTime has returned. The rest is captured by reference and belongs to the
    // run that has not been given up.
    performer.performCallsWithMaxTime(0.05, QStringLiteral("read /Volumes/Slow"), [&, gate, runs, lateRunSawGivenUp](LimitedCalls &calls) {
        ++*runs;
        threads.push_back(std::this_thread::get_id());
        while (next < 5) {
            // Advanced before the call, so a given-up call is not repeated. The first run makes
            // calls 0 and 1 and hangs in 2 with `next` at 3; the second run makes 3 and 4, which
            // gives 0, 1, 3, 4.
            const int i = next++;
            const std::optional<int> value = calls.call([i, gate] { return i == 2 ? gate.blockedCalculation(i)() : i; });
            // Checked right after the call and before any captured reference is used, because the
            // replacement run, or the test itself, may have moved on by now.
            if (calls.givenUp()) {
                *lateRunSawGivenUp = !value.has_value();
                return; // the caller's state is no longer this run's
            }
            results.push_back(value.value_or(-1));
        }
    });
    EXPECT_EQ(results, (std::vector<int>{0, 1, 3, 4})) << "the overrun call gave nothing, the series went on after it";
    EXPECT_EQ(runs->load(), 2);
    ASSERT_EQ(threads.size(), 2u);
    EXPECT_NE(threads[0], threads[1]) << "the series went on on the worker of the stuck call";
    EXPECT_EQ(pool.stuckCount(), stuckBefore + 1) << "the given-up call counts as stuck while it runs";
    const QString text = log.flushAndRead();
    EXPECT_EQ(text.count(QStringLiteral("LimitedTimePerformer::read /Volumes/Slow")), 1) << text.toStdString();

    gate.release();
    ASSERT_TRUE(gate.waitFinished());
    // The late run ends on its own worker, so both results appear some time after the gate opened.
    EXPECT_TRUE(eventually([&] { return pool.stuckCount() == stuckBefore; }));
    EXPECT_TRUE(eventually([&] { return lateRunSawGivenUp->load(); }));

    // Limits of zero, below zero or NaN do not wait for a hung call either.
    for (const double maxTime : {0.0, -1.0, std::nan("")}) {
        SCOPED_TRACE(maxTime);
        Gate shut;
        bool afterGivenUp = false;
        performer.performCallsWithMaxTime(maxTime, QString(), [&afterGivenUp, shut](LimitedCalls &calls) {
            // The first run sets the flag and hangs. The second finds it set and makes no call,
            // which ends the series.
            const bool first = !afterGivenUp;
            afterGivenUp = true;
            // The last statement of the first run: after it returns late, it does not touch
            // `afterGivenUp`, which may no longer exist.
            if (first)
                (void)calls.call(shut.blockedCalculation(1));
        });
        EXPECT_TRUE(afterGivenUp);
        shut.release();
        EXPECT_TRUE(shut.waitFinished());
    }
}

TEST_F(LimitedTimePerformerTest, CallsOfASeriesAreRefusedWhileTheStuckLimitIsReached)
{
    auto &pool = internal::PerformerPool::instance();
    const int stuckBefore = pool.stuckCount();
    // One stuck calculation is enough to reach the limit.
    pool.setStuckLimit(stuckBefore + 1);
    ManualLog log;
    LimitedTimePerformer performer(log.logger);

    // Reached during a series: its next call is not made; once the stuck call ends, calls run again.
    Gate gate;
    std::vector<std::optional<int>> values;
    // Counts the calls that really ran, so a refused call leaves it unchanged.
    std::atomic<int> made{0};
    performer.performCallsWithMaxTime(30.0, QStringLiteral("series"), [&](LimitedCalls &calls) {
        values.push_back(calls.call([&] { return ++made; }));
        // Hangs on another worker while the series is between two calls, which takes the only free
        // place.
        EXPECT_FALSE(performer.calculateWithMaxTime<int>(0.01, QStringLiteral("hang"), gate.blockedCalculation(9)).has_value());
        // Refused: no value, and `made` stays at 1. That is why the call after the gate opens
        // gives 2 and not 3.
        values.push_back(calls.call([&] { return ++made; }));
        gate.release();
        EXPECT_TRUE(gate.waitFinished());
        // The next call would be refused as well if it came before the pool had noticed the end.
        EXPECT_TRUE(eventually([&] { return pool.stuckCount() == stuckBefore; }));
        values.push_back(calls.call([&] { return ++made; }));
        EXPECT_FALSE(calls.givenUp());
    });
    EXPECT_EQ(values, (std::vector<std::optional<int>>{1, std::nullopt, 2}));
    QString text = log.flushAndRead();
    EXPECT_EQ(text.count(QStringLiteral("not started: series")), 1) << text.toStdString();

    // Reached before a series starts: it runs here and none of its calls is made.
    EXPECT_FALSE(performer.calculateWithMaxTime<int>(0.01, QStringLiteral("hang"), gate.blockedCalculation(9)).has_value());
    std::thread::id ranOn;
    values.clear();
    performer.performCallsWithMaxTime(30.0, QStringLiteral("refused"), [&](LimitedCalls &calls) {
        ranOn = std::this_thread::get_id();
        for (int i = 0; i < 3; ++i)
            values.push_back(calls.call([&] { return ++made; }));
    });
    // Three refusals and no value; `made` stays at 2.
    EXPECT_EQ(values, (std::vector<std::optional<int>>(3, std::nullopt)));
    EXPECT_EQ(made.load(), 2);
    // With no worker to be had, the body runs on the caller's own thread.
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    text = log.flushAndRead();
    // Each refused call is logged, not just the first.
    EXPECT_EQ(text.count(QStringLiteral("not started: refused")), 3) << text.toStdString();

    // The stuck call ends while such a series runs here: its next call is deferred, and the
    // series goes on on a worker from that call.
    int next = 0;
    values.clear();
    std::vector<std::thread::id> runs;
    performer.performCallsWithMaxTime(30.0, QStringLiteral("deferred"), [&](LimitedCalls &calls) {
        runs.push_back(std::this_thread::get_id());
        while (next < 4) {
            // The second run also starts with `next` at 2. Without the check on `runs` it would
            // release the gate again and wait for a calculation that is no longer there.
            if (next == 2 && runs.size() == 1) {
                gate.release();
                EXPECT_TRUE(gate.waitFinished());
                EXPECT_TRUE(eventually([&] { return pool.stuckCount() == stuckBefore; }));
            }
            const std::optional<int> value = calls.call([&] { return next; });
            // A deferred call has not been made. Returning without storing a value or advancing
            // `next` lets the run on the worker make it.
            if (calls.callDeferred())
                return; // `next` stays: the next run makes this call first
            EXPECT_FALSE(calls.givenUp());
            values.push_back(value);
            ++next;
        }
    });
    // Calls 0 and 1 are refused on the caller's thread, call 2 is deferred and then made on the
    // worker, and call 3 follows there.
    EXPECT_EQ(values, (std::vector<std::optional<int>>{std::nullopt, std::nullopt, 2, 3}));
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0], std::this_thread::get_id());
    EXPECT_NE(runs[1], std::this_thread::get_id());
    text = log.flushAndRead();
    // Only the two refused calls are logged; the deferred one is not.
    EXPECT_EQ(text.count(QStringLiteral("not started: deferred")), 2) << text.toStdString();
}

TEST_F(LimitedTimePerformerTest, AThrowingCallGivesNothingAndWhatTheSeriesThrowsReachesTheCaller)
{
    LimitedTimePerformer performer(nullptr);
    std::vector<std::optional<int>> values;
    EXPECT_THROW(performer.performCallsWithMaxTime(30.0, QString(), [&](LimitedCalls &calls) {
        // An exception thrown inside a call is caught and gives an empty value, and the series
        // goes on to the next call.
        values.push_back(calls.call([]() -> int { throw std::runtime_error("call"); }));
        values.push_back(calls.call([] { return 5; }));
        // Thrown by the body and not by a call, so it passes through to the caller. The two
        // exception types are unrelated, so the test can tell which one came out.
        throw std::logic_error("series");
    }), std::logic_error);
    EXPECT_EQ(values, (std::vector<std::optional<int>>{std::nullopt, 5}));
}

TEST_F(LimitedTimePerformerTest, LogFileNamesFollowCreationTimeAndNeverCollide)
{
    // Names are taken for the whole process, so each run of this test uses a second of its own.
    static qint64 run = 0;
    // The first run uses 4 May 2026, and a repeated run in the same process uses the day after.
    const QDateTime created = QDateTime(QDate(2026, 5, 4), QTime(13, 2, 11), Qt::UTC).addDays(run++);
    const QString description = created.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
    const QString first = LimitedTimePerformer::logFileName(created);
    // The same second again, so the name gets the suffix " 2" before its extension.
    const QString second = LimitedTimePerformer::logFileName(created);
    const QString later = LimitedTimePerformer::logFileName(created.addSecs(1));
    EXPECT_EQ(first, QStringLiteral("LimitedTimePerformer_") + description + QStringLiteral(".log"));
    EXPECT_EQ(second, QStringLiteral("LimitedTimePerformer_") + description + QStringLiteral(" 2.log"));
    EXPECT_EQ(later, QStringLiteral("LimitedTimePerformer_") + created.addSecs(1).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                         + QStringLiteral(" +0000.log"));
    // `run` has already been raised, so 1 means the first run, the only one whose date matches the
    // fixed text.
    if (run == 1) {
        EXPECT_EQ(first, QStringLiteral("LimitedTimePerformer_2026-05-04 13:02:11 +0000.log"));
    }
}

} // namespace

namespace {

TEST(SimpleLimitedTimePerformerTest, GivesValueOrDefault)
{
    // Wraps a performer without a logger; callers pass a default and no identifier.
    SimpleLimitedTimePerformer simple(std::make_shared<LimitedTimePerformer>(nullptr));
    EXPECT_EQ(simple.calculateIntWithMaxTime(30.0, -1, [] { return qint64(12); }), 12);
    // A value equal to the default is still the calculation's own.
    EXPECT_EQ(simple.calculateIntWithMaxTime(30.0, -1, [] { return qint64(-1); }), -1);
    Gate gate;
    auto calculation = gate.blockedCalculation(5);
    // The gate is shut, so the limit passes and the default -7 is returned instead of 5.
    EXPECT_EQ(simple.calculateIntWithMaxTime(0.02, -7, [calculation] { return qint64(calculation()); }), -7);
    gate.release();
    EXPECT_TRUE(gate.waitFinished());
}

} // namespace
