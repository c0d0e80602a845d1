/*
 * Tests the logger with a hand-driven scheduler and time source, so that delays and dates need no
 * real waiting. Adding a line asks the scheduler for a write unless one is already pending, and
 * runAll() plays the moment when that write is due. The fixture gives each test a fresh temporary
 * folder, and its callbacks point back into the fixture, which therefore has to outlive their use.
 * One test uses the real queue with a manual default clock instead, and has to put the default
 * back before it ends.
 */
#include "foundation/base/Logger.h"
#include "foundation/base/PathsManager.h"

#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/SystemRoot.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <thread>

namespace purgo {
namespace {

/// Collects scheduled writes; the test runs them when "one second" has passed.
struct ManualScheduler
{
    struct Entry
    {
        // In seconds. It is recorded for the tests to check and is never waited for.
        double delay;
        std::function<void()> task;
    };
    std::vector<Entry> entries;

    TQLoger::Scheduler scheduler()
    {
        // Captures this, so the ManualScheduler must stay in place for as long as a logger may
        // call the function.
        return [this](double delay, std::function<void()> task) { entries.push_back({delay, std::move(task)}); };
    }
    void runAll()
    {
        // The list is emptied before any task runs. A task that schedules again then adds to a
        // fresh list instead of disturbing this loop, and its entry waits for the next runAll().
        auto pending = std::move(entries);
        entries.clear();
        for (auto &e : pending)
            e.task();
    }
};

class LoggerTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running without a usable folder.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    ManualScheduler m_scheduler;
    // Fixed and in UTC, so the expected text does not depend on the time zone of the machine.
    QDateTime m_now = QDateTime(QDate(2026, 5, 4), QTime(13, 2, 11), Qt::UTC);
    // Reads m_now at each call, so a test can move time after the logger has been made.
    TQLoger::Now now() { return [this] { return m_now; }; }
};

TEST_F(LoggerTest, LinesWithinASecondShareOneWriteAndLaterWritesHoldEveryLine)
{
    auto log = TQLoger::make(path("Logs/deep/perf.log"), true, m_scheduler.scheduler(), now());
    log->add(QStringLiteral("first"));
    log->add(QStringLiteral("second"));
    // Lines are dated when added, not when written: the first two keep 13:02:11 although the write
    // happens after this step.
    m_now = m_now.addSecs(1);
    log->add(QStringLiteral("third, with \"quotes\" and ünïcode"));
    ASSERT_EQ(m_scheduler.entries.size(), 1u);
    EXPECT_EQ(m_scheduler.entries.front().delay, 1.0);
    EXPECT_FALSE(QFile::exists(path("Logs/deep/perf.log")));

    m_scheduler.runAll(); // the missing folders are created
    EXPECT_FALSE(log->needSave());
    EXPECT_EQ(QString::fromUtf8(test::readFile(path("Logs/deep/perf.log"))),
              QStringLiteral("2026-05-04 13:02:11 +0000, first\n"
                             "2026-05-04 13:02:11 +0000, second\n"
                             "2026-05-04 13:02:12 +0000, third, with \"quotes\" and ünïcode"));

    log->add(QStringLiteral("fourth"));
    // runAll() emptied the list, so this one entry is a new write, asked for by "fourth".
    ASSERT_EQ(m_scheduler.entries.size(), 1u);
    m_scheduler.runAll();
    const QStringList lines = QString::fromUtf8(test::readFile(path("Logs/deep/perf.log"))).split('\n');
    // The three lines already written are still there, so a later write does not leave only the
    // new line in the file.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines.last(), QStringLiteral("2026-05-04 13:02:12 +0000, fourth"));
}

TEST_F(LoggerTest, WithoutDatesAndReplacingAnEarlierInstancesFile)
{
    test::writeFile(path("plain.log"), "left by an earlier run\n");
    auto log = TQLoger::make(path("plain.log"), false, m_scheduler.scheduler(), now());
    log->add(QStringLiteral("a"));
    log->add(QStringLiteral("b"));
    m_scheduler.runAll();
    // The first write replaced the old content, and lines are joined by a newline with none at the
    // end.
    EXPECT_EQ(test::readFile(path("plain.log")), QByteArray("a\nb"));
}

TEST_F(LoggerTest, AFailedWriteKeepsTheLinesForTheNextWrite)
{
    // A file where the folder should be: the folder cannot be made, the write fails silently.
    test::writeFile(path("blocked"), "x");
    auto log = TQLoger::make(path("blocked/sub/log.log"), false, m_scheduler.scheduler(), now());
    log->add(QStringLiteral("one"));
    m_scheduler.runAll();
    EXPECT_TRUE(m_scheduler.entries.empty()); // no retry on its own

    QFile::remove(path("blocked"));
    log->add(QStringLiteral("two"));
    m_scheduler.runAll();
    EXPECT_EQ(test::readFile(path("blocked/sub/log.log")), QByteArray("one\ntwo"));
}

TEST_F(LoggerTest, MemoryStaysBoundedWhenWritesKeepFailing)
{
    test::writeFile(path("blocked"), "x");
    auto log = TQLoger::make(path("blocked/log.log"), false, m_scheduler.scheduler(), now());
    const qsizetype total = TQLoger::MaxPendingLines + 5;
    for (qsizetype i = 0; i < total; ++i)
        log->add(QString::number(i));
    m_scheduler.runAll();
    QFile::remove(path("blocked"));
    log->add(QStringLiteral("last"));
    m_scheduler.runAll();

    const QStringList lines = QString::fromUtf8(test::readFile(path("blocked/log.log"))).split('\n');
    // With "last", MaxPendingLines + 6 lines were added, so 0 to 5 were dropped. The file holds
    // one notice followed by the newest MaxPendingLines lines, starting with "6".
    ASSERT_EQ(lines.size(), TQLoger::MaxPendingLines + 1);
    EXPECT_TRUE(lines.first().contains(QStringLiteral("6 lines were dropped")));
    EXPECT_EQ(lines.at(1), QStringLiteral("6")); // the oldest lines went first
    EXPECT_EQ(lines.last(), QStringLiteral("last"));
}

TEST_F(LoggerTest, ManyThreadsAddingLoseNoLine)
{
    auto log = TQLoger::make(path("threads.log"), false, m_scheduler.scheduler(), now());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is copied because the loop changes it while the threads run. What is captured by
        // reference lives until the joins below.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i)
                log->add(QStringLiteral("%1-%2").arg(t).arg(i));
        });
    }
    for (auto &t : threads)
        t.join();
    // No write ran during the adds, so 2000 lines from four threads must still have asked for only
    // one.
    EXPECT_EQ(m_scheduler.entries.size(), 1u);
    m_scheduler.runAll();
    EXPECT_EQ(QString::fromUtf8(test::readFile(path("threads.log"))).split('\n').size(), 2000);
}

TEST_F(LoggerTest, RealQueueWritesAfterTheDelayOfTheClock)
{
    auto clock = std::make_shared<platform::ManualClock>();
    // Set before the logger is made, since that logger gets no scheduler or time source of its
    // own.
    platform::Clock::setDefaultClock(clock);
    auto log = TQLoger::make(path("queued.log"), false);
    log->add(QStringLiteral("queued"));
    // One millisecond short of the one-second delay, so the line must still be unsaved.
    clock->advance(999);
    EXPECT_TRUE(log->needSave());
    clock->advance(1);
    // The write was handed to its queue; wait for it to run.
    for (int i = 0; i < 500 && log->needSave(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The default clock is shared by the whole process, so it is reset before later tests can pick
    // up the manual one.
    platform::Clock::setDefaultClock(nullptr);
    EXPECT_FALSE(log->needSave());
    // needSave() turning false is not taken as proof that the file exists, so that is waited for
    // separately.
    for (int i = 0; i < 500 && !QFile::exists(path("queued.log")); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(test::readFile(path("queued.log")), QByteArray("queued"));
}

TEST_F(LoggerTest, PerformerLogLivesInTheSafeLogsFolder)
{
    const QDateTime created(QDate(2026, 5, 4), QTime(13, 2, 11), Qt::UTC);
    auto log = TQLoger::makeLimitedTimePerformerLog(created, m_scheduler.scheduler(), now());
    // The creation date becomes part of the file name, in the same format as the dates in front of
    // lines.
    EXPECT_EQ(log->logPath(), TQPathsManager::shared().applicationSafeLogsFolder()
                                  + QStringLiteral("/LimitedTimePerformer_2026-05-04 13:02:11 +0000.log"));
    EXPECT_TRUE(log->includingDate());
}

TEST(AssertTest, HasNoEffect)
{
    // The condition is false, yet execution goes on to the next line.
    TQAssert::shared().assertWithCondition(false, QStringLiteral("ignored"));
    EXPECT_EQ(&TQAssert::shared(), &TQAssert::shared());
}

} // namespace
} // namespace purgo
