/*
 * Checks the folder paths TQPathsManager builds, its test for hidden paths, and the firing of
 * TQTimer. Most path tests hand home folder, library folder and program identifier to the
 * constructor, so the results do not depend on the machine; the shared instance is compared with
 * platform::SystemRoot instead. The timer tests run on a clock moved by hand and follow one order:
 * advance the clock, drain the timer's queue, then read the counter. Without the drain the counter
 * could be read before the handler has run.
 */
#include "foundation/base/PathsManager.h"
#include "foundation/base/Timer.h"

#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/SystemRoot.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>

#include <atomic>
#include <thread>

namespace purgo {
namespace {

TEST(PathsManagerTest, ProgramIdentifierFallsBackToNameThenUnknown)
{
    EXPECT_EQ(TQPathsManager::programIdentifier({{"CFBundleIdentifier", "com.quillory.Purgo-Tri"},
                                                 {"CFBundleName", "Purgo"}}),
              QStringLiteral("com.quillory.Purgo-Tri"));
    EXPECT_EQ(TQPathsManager::programIdentifier({{"CFBundleName", "Purgo"}}), QStringLiteral("Purgo"));
    // An identifier that is not a string counts as absent. With no name to fall back on either,
    // the fixed text is the result.
    EXPECT_EQ(TQPathsManager::programIdentifier({{"CFBundleIdentifier", 5}}), QStringLiteral("UnknownBundleId"));
    EXPECT_EQ(TQPathsManager::programIdentifier({}), QStringLiteral("UnknownBundleId"));
}

TEST(PathsManagerTest, Locations)
{
    const TQPathsManager plain(QStringLiteral("/Users/ann"), QStringLiteral("/Users/ann/Library"), QStringLiteral("UnknownBundleId"));
    EXPECT_EQ(plain.homeURL(), QStringLiteral("/Users/ann"));
    EXPECT_EQ(plain.mobileDataPath(), QStringLiteral("/Users/ann/Library/Mobile Documents"));
    // The identifier is the last component here, but for the logs it stands before the Logs
    // folder.
    EXPECT_EQ(plain.applicationFolderPathInApplicationSupport(),
              QStringLiteral("/Users/ann/Library/Application Support/UnknownBundleId"));
    EXPECT_EQ(plain.applicationSafeLogsFolder(), QStringLiteral("/Users/ann/Library/UnknownBundleId/Logs"));
    EXPECT_EQ(plain.systemDownloadsFolder(), QStringLiteral("/Users/ann/Downloads"));
    EXPECT_EQ(plain.systemDesktopFolder(), QStringLiteral("/Users/ann/Desktop"));
    EXPECT_EQ(plain.systemDocumentsFolder(), QStringLiteral("/Users/ann/Documents"));

    // A Library folder inside the program's own container already names the program.
    const QString container = QStringLiteral("/Users/ann/Library/Containers/com.quillory.Purgo-Tri/Data/Library");
    // The library path already has the identifier as a component, so just Logs is added. Adding
    // the identifier again would give Library/com.quillory.Purgo-Tri/Logs inside the container.
    const TQPathsManager contained(QStringLiteral("/Users/ann"), container, QStringLiteral("com.quillory.Purgo-Tri"));
    EXPECT_EQ(contained.applicationSafeLogsFolder(), container + QStringLiteral("/Logs"));
}

TEST(PathsManagerTest, SharedInstanceFollowsTheSystemRoot)
{
    const TQPathsManager &shared = TQPathsManager::shared();
    EXPECT_EQ(&shared, &TQPathsManager::shared());
    EXPECT_EQ(shared.homeURL(), platform::SystemRoot::home());
    // The last component is the program identifier, which this test leaves open, so just the part
    // before it is compared.
    EXPECT_TRUE(shared.applicationFolderPathInApplicationSupport().startsWith(
        platform::SystemRoot::home() + QStringLiteral("/Library/Application Support/")));
}

TEST(PathsManagerTest, HiddenPaths)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A temporary folder may be reached through a symbolic link. The canonical form keeps link
    // resolution from changing the paths in the rows.
    const QString root = QDir(dir.path()).canonicalPath();
    test::writeFile(root + "/.secret/inner/file.txt", "x");
    test::writeFile(root + "/Documents/report.txt", "x");
    test::writeFile(root + "/Documents/.hidden-file", "x");
    // The two rows with .. show that a path is resolved before it is judged: .secret/inner/.. is
    // .secret and hidden, while .secret/.. is the folder above and not hidden, although its text
    // contains a dot name. A file need not exist to be judged.
    const struct
    {
        const char *name;
        QString path;
        bool hidden;
    } rows[] = {
        {"inside a dot folder", root + "/.secret/inner/file.txt", true},
        {"dot folder itself", root + "/.secret", true},
        {"dot file", root + "/Documents/.hidden-file", true},
        {"ordinary file", root + "/Documents/report.txt", false},
        {"ordinary missing file", root + "/Documents/none.txt", false},
        {"dot folder through ..", root + "/.secret/inner/..", true},
        {"back out of a dot folder", root + "/.secret/..", false},
        {"empty", QString(), false},
        {"root", QStringLiteral("/"), false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TQPathsManager::isHiddenPath(row.path), row.hidden);
    }
}

class TimerTest : public ::testing::Test
{
protected:
    // The default clock is shared by the whole process, so it is reset after each test to keep one
    // test from affecting the next.
    void TearDown() override { platform::Clock::setDefaultClock(nullptr); }

    /// Waits until the timer's queue ran everything handed to it so far.
    static void drain(const TQTimer &timer) { timer.timerQueue().sync([] {}); }

    // A new fixture object is built for each test, so each starts with its own clock.
    std::shared_ptr<platform::ManualClock> m_clock = std::make_shared<platform::ManualClock>();
};

TEST_F(TimerTest, FiresAtOnceThenEveryIntervalUntilStopped)
{
    // Atomic because the handler changes it on the timer's queue while the test thread reads it.
    std::atomic<int> fired{0};
    std::atomic<bool> onMain{false};
    // The interval is in seconds and the clock counts milliseconds: 2.0 means 2000 steps of
    // advance.
    TQTimer timer(2.0, [&] {
        ++fired;
        if (platform::isMainThread())
            onMain = true;
    }, m_clock);
    EXPECT_FALSE(timer.isRunning());
    m_clock->advance(10000);
    drain(timer);
    EXPECT_EQ(fired, 0); // creating does not start it

    timer.start();
    // No time passes, but the first firing is due at the moment of the start, so this is enough to
    // release it.
    m_clock->advance(0);
    drain(timer);
    EXPECT_EQ(fired, 1);
    timer.start(); // already running: nothing changes
    // One step short of the interval: 1999 gives no firing, and the single step after it gives the
    // second one.
    m_clock->advance(1999);
    drain(timer);
    EXPECT_EQ(fired, 1);
    m_clock->advance(1);
    drain(timer);
    EXPECT_EQ(fired, 2);
    // Each interval is drained before the next begins, so the expected count does not depend on
    // how one long advance over several intervals would be counted.
    m_clock->advance(2000);
    drain(timer);
    m_clock->advance(2000);
    drain(timer);
    EXPECT_EQ(fired, 4);
    EXPECT_FALSE(onMain);

    timer.stop();
    timer.stop(); // stopped: nothing changes
    EXPECT_FALSE(timer.isRunning());
    m_clock->advance(10000);
    drain(timer);
    EXPECT_EQ(fired, 4);

    timer.start(); // a restart fires at once again
    m_clock->advance(0);
    drain(timer);
    EXPECT_EQ(fired, 5);
}

TEST_F(TimerTest, StartAndStopFromManyThreadsLeaveOneConsistentState)
{
    std::atomic<int> fired{0};
    auto timer = std::make_unique<TQTimer>(1.0, [&] { ++fired; }, m_clock);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value because the loop changes it while the threads
        // run. The references stay valid because all threads are joined below.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                // Adding the thread number shifts the pattern: at the same i, two threads start
                // the timer while the other two stop it.
                if ((i + t) % 2)
                    timer->start();
                else
                    timer->stop();
            }
        });
    }
    for (auto &t : threads)
        t.join();
    // The last call of the race may have been a start, so one more stop brings the timer to a
    // known state.
    timer->stop();
    drain(*timer);
    // How often the handler ran during the race cannot be predicted, so from here on just the
    // change is checked. The drain before this line lets firings already queued be counted first.
    const int before = fired;
    m_clock->advance(5000);
    drain(*timer);
    EXPECT_EQ(fired, before); // no stray source survived the last stop

    timer->start();
    m_clock->advance(0);
    drain(*timer);
    EXPECT_EQ(fired, before + 1);
    // This copy of the queue outlives the timer, so the queue can still be drained after the timer
    // is gone.
    auto queue = timer->timerQueue();
    timer.reset(); // destroying a running timer stops it
    m_clock->advance(5000);
    queue.sync([] {});
    EXPECT_EQ(fired, before + 1);
}

} // namespace
} // namespace purgo
