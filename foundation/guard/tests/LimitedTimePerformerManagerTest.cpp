/*
 * Exercises the manager that guards scan operations with a time limit and keeps a property list of
 * the identifiers that failed. Tests drive it with operations that wait at a gate, so an overrun
 * happens on demand and the test decides when it ends. In a safe scan an overrun is given up,
 * recorded and saved; in a normal scan the caller waits, and a periodic check reports long-running
 * identifiers to listeners. Mode settings take effect at the next onScanStarted. The tests share
 * one process-wide pool of workers, so each opened gate is waited for before its test ends.
 */
#include "foundation/guard/LimitedTimePerformerManager.h"

#include "foundation/guard/tests/GuardTestSupport.h"
#include "platform/Clock.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>

#include <atomic>
#include <thread>

using namespace purgo;
using purgo::test::Gate;
using platform::SystemRoot;

namespace {

/// Collects every checker report.
class RecordingListener final : public LimitedTimePerformerManagerListener
{
public:
    // The report is stored before the semaphore is released, so a waiter that wakes up finds it in
    // the list. The callback runs after m_lock is given up and may therefore call back into this
    // object.
    void frozenIdentifiersDidUpdate(LimitedTimePerformerManager &, const QStringList &identifiers) override
    {
        {
            std::lock_guard guard(m_lock);
            m_reports.append(identifiers);
        }
        m_reported.release();
        if (onReport)
            onReport();
    }
    /// Waits for the next report and returns it (sorted).
    std::optional<QStringList> nextReport()
    {
        // Each permit stands for one stored report, so takeFirst below does not meet an empty
        // list. The wait is 30 seconds of real time; on timeout the empty optional fails the
        // caller's comparison instead of hanging the test.
        if (!m_reported.tryAcquire(1, 30000))
            return std::nullopt;
        std::lock_guard guard(m_lock);
        QStringList report = m_reports.takeFirst();
        report.sort();
        return report;
    }
    // Read without the lock, so set it before the listener is added to a manager.
    std::function<void()> onReport;

private:
    std::mutex m_lock;
    QList<QStringList> m_reports;
    QSemaphore m_reported;
};

class LimitedTimePerformerManagerTest : public test::PerformerTest
{
protected:
    // With startChecker false the tests call checkFrozenIdentifiers themselves, and no timed check
    // interferes with their counts.
    LimitedTimePerformerManager::Configuration configuration(bool startChecker = false) const
    {
        return managerConfiguration(failedPath(), startChecker);
    }
    QString failedPath() const
    {
        return m_dir.filePath(QStringLiteral("Users/ann/Library/Application Support/id/SkippedIdentifiers.plist"));
    }
    // Reads the file rather than asking the manager, which separates what was saved from what is
    // only in memory. An unreadable or missing file gives an empty list, the same as an empty
    // saved set, so a test that needs the file to be absent must check that separately. Sorting
    // makes the result independent of the order of saving.
    QStringList savedIdentifiers() const
    {
        const auto plist = platform::PropertyList::readFile(failedPath());
        if (!plist.ok())
            return {};
        QStringList list = plist.value().toStringList();
        list.sort();
        return list;
    }
};

TEST_F(LimitedTimePerformerManagerTest, FailedIdentifierIsSkippedInEveryMode)
{
    auto manager = LimitedTimePerformerManager::make(configuration());
    // Recorded by hand before any scan, so the skipping below owes nothing to an overrun.
    manager->addFailedIdentifier(QStringLiteral("read /Volumes/Dead"));
    for (const bool safe : {false, true}) {
        SCOPED_TRACE(safe ? "safe scan" : "normal scan");
        manager->setIsSafe(safe);
        // Changing the setting does not change the scan in progress; the new mode is taken over
        // here.
        manager->onScanStarted();
        ASSERT_EQ(manager->isCurrentlyScanSafe(), safe);
        bool ran = false;
        // The 30 second limit rules out an overrun: a false result with `ran` still false can only
        // mean that the operation was skipped.
        EXPECT_FALSE(manager->performWithMaxTime(30.0, QStringLiteral("read /Volumes/Dead"), [&] { ran = true; }));
        EXPECT_EQ(manager->calculateIntWithMaxTime(30.0, -1, QStringLiteral("read /Volumes/Dead"), [&] {
            ran = true;
            return qint64(5);
        }), -1);
        EXPECT_FALSE(ran);
        // Other identifiers run and give their values.
        EXPECT_TRUE(manager->performWithMaxTime(30.0, QStringLiteral("read /Applications"), [] {}));
        // A calculation may return the same number as the default; the second call with 9 shows
        // that this identifier really is calculated.
        EXPECT_EQ(manager->calculateIntWithMaxTime(30.0, -1, QStringLiteral("n"), [] { return qint64(-1); }), -1);
        EXPECT_EQ(manager->calculateIntWithMaxTime(30.0, -1, QStringLiteral("n"), [] { return qint64(9); }), 9);
    }
}

TEST_F(LimitedTimePerformerManagerTest, SafeScanOverrunIsRecordedAndSkippedAfterRestart)
{
    const QString id = QStringLiteral("bundle info /Applications/Hang.app");
    {
        // The first manager lives only in this block, so the identifier can reach the second one
        // through the file alone.
        auto manager = LimitedTimePerformerManager::make(configuration());
        manager->setIsSafe(true);
        manager->onScanStarted();
        Gate gate;
        // The gate is shut, so the 0.05 second limit passes and the default -1 comes back instead
        // of 3. The identifier is in memory and in the file as soon as the call returns.
        EXPECT_EQ(manager->calculateIntWithMaxTime(0.05, -1, id, gate.calculation(3)), -1);
        EXPECT_TRUE(manager->isFailedIdentifier(id));
        EXPECT_EQ(savedIdentifiers(), QStringList{id});

        std::atomic_bool ranAgain{false};
        EXPECT_FALSE(manager->performWithMaxTime(30.0, id, [&] { ranAgain = true; }));
        EXPECT_FALSE(ranAgain);
        // Lets the abandoned calculation finish and waits for it, so that it does not count as
        // stuck in a later test.
        gate.open->release();
        EXPECT_TRUE(gate.ended->tryAcquire(1, 30000));
    }
    // A new process: the file is read back, and the identifier is skipped in a normal scan too.
    auto restarted = LimitedTimePerformerManager::make(configuration());
    restarted->setIsSafe(false);
    restarted->onScanStarted();
    bool ran = false;
    EXPECT_FALSE(restarted->performWithMaxTime(30.0, id, [&] { ran = true; }));
    EXPECT_FALSE(ran);
}

TEST_F(LimitedTimePerformerManagerTest, OperationsRefusedAtTheStuckLimitAreNotRecorded)
{
    // Once the performer refuses new calculations (too many stuck ones), operations give no
    // value at once, but they never ran: recording them would skip them after every restart.
    auto &pool = internal::PerformerPool::instance();
    // The stuck count belongs to the whole process. This gives calculations left by earlier tests
    // up to 2000 x 5 ms = 10 seconds to end.
    for (int i = 0; i < 2000 && pool.stuckCount() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // A destructor puts the limit back even when an ASSERT leaves the test early.
    struct RestoreLimit
    {
        ~RestoreLimit() { internal::PerformerPool::instance().setStuckLimit(internal::PerformerPool::DefaultStuckLimit); }
    } restore;
    // Leaves room for exactly one more stuck calculation: with 0 stuck now, the limit is 1 and the
    // first hang reaches it.
    pool.setStuckLimit(pool.stuckCount() + 1);

    auto manager = LimitedTimePerformerManager::make(configuration());
    manager->setIsSafe(true);
    manager->onScanStarted();
    const QString hang = QStringLiteral("read /Volumes/Dead/A");
    Gate gate;
    EXPECT_EQ(manager->calculateIntWithMaxTime(0.02, -1, hang, gate.calculation(1)), -1);
    ASSERT_TRUE(manager->isFailedIdentifier(hang));

    const QString healthy = QStringLiteral("read /Applications/Fine.app");
    std::atomic_bool ran{false};
    // Refused while `hang` is stuck. The default comes back although the limit is 30 seconds, and
    // the healthy identifier must stay out of both the set and the file.
    EXPECT_EQ(manager->calculateIntWithMaxTime(30.0, -1, healthy, [&] {
        ran = true;
        return qint64(2);
    }), -1);
    EXPECT_FALSE(ran);
    EXPECT_FALSE(manager->isFailedIdentifier(healthy));
    EXPECT_EQ(savedIdentifiers(), QStringList{hang});

    gate.open->release();
    EXPECT_TRUE(gate.ended->tryAcquire(1, 30000));
}

TEST_F(LimitedTimePerformerManagerTest, ExemptOverrunsAreNotRecorded)
{
    auto manager = LimitedTimePerformerManager::make(configuration());
    manager->setIsSafe(true);
    manager->onScanStarted();
    // Two paths in the home folder and one photo library outside it, so both kinds of exemption
    // are covered.
    const QStringList exempt = {
        QStringLiteral("size ") + m_home + QStringLiteral("/Desktop/Project"),
        QStringLiteral("size ") + m_home + QStringLiteral("/Downloads"),
        QStringLiteral("size /Volumes/Photos/Family.photoslibrary"),
    };
    Gate gate;
    for (const QString &id : exempt) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_TRUE(manager->isExemptIdentifier(id));
        // All three operations overrun at the same shut gate in a safe scan, which would record
        // any other identifier.
        EXPECT_EQ(manager->calculateIntWithMaxTime(0.02, -1, id, gate.calculation(1)), -1);
        EXPECT_FALSE(manager->isFailedIdentifier(id));
        // Adding an exempt identifier directly has no effect either.
        manager->addFailedIdentifier(id);
        EXPECT_FALSE(manager->isFailedIdentifier(id));
    }
    // Not even an empty list was written.
    EXPECT_FALSE(QFile::exists(failedPath()));
    // Lying in the home folder is not enough to be exempt.
    EXPECT_FALSE(manager->isExemptIdentifier(QStringLiteral("size ") + m_home + QStringLiteral("/Library")));
    // Each of the three overrun calculations needs a permit of its own.
    gate.open->release(exempt.size());
    EXPECT_TRUE(gate.ended->tryAcquire(exempt.size(), 30000));
}

TEST_F(LimitedTimePerformerManagerTest, CheckerReportsHangingOperationEveryFiveSecondsUntilItEnds)
{
    auto listener = std::make_shared<RecordingListener>();
    // The checker runs on the fixture's manual clock, so a check takes place when the test
    // advances it by 5 seconds.
    auto manager = LimitedTimePerformerManager::make(configuration(/*startChecker=*/true));
    manager->listeners().addListener(listener);
    manager->onScanStarted(); // a normal scan

    const QString id = QStringLiteral("read ") + m_home + QStringLiteral("/Library/Stuck");
    Gate gate;
    // Needs its own thread because a normal scan does not give up: the limit is 1 second, yet the
    // call blocks until the gate opens and then returns 8.
    std::thread scan([&] { EXPECT_EQ(manager->calculateIntWithMaxTime(1.0, -1, id, gate.calculation(8)), 8); });
    // The operation must be running before the clock moves, or the first check would not see it
    // and the later reports would shift by one.
    ASSERT_TRUE(gate.began->tryAcquire(1, 30000));

    // Taking the report after each step makes sure that this check is over before the clock moves
    // again.
    m_clock->advance(5000); // first sight: start date, not yet a candidate
    EXPECT_EQ(listener->nextReport(), QStringList());
    m_clock->advance(5000); // running for 5 s > 1 s
    EXPECT_EQ(listener->nextReport(), QStringList{id});
    m_clock->advance(5000);
    EXPECT_EQ(listener->nextReport(), QStringList{id});

    gate.open->release();
    // The operation has to be over before the next check, which then reports an empty list.
    scan.join();
    m_clock->advance(5000);
    EXPECT_EQ(listener->nextReport(), QStringList());
    // The normal scan records nothing by itself; that is the listener's business.
    EXPECT_FALSE(manager->isFailedIdentifier(id));
}

TEST_F(LimitedTimePerformerManagerTest, CheckerIgnoresShortAndExemptOperations)
{
    auto manager = LimitedTimePerformerManager::make(configuration());
    manager->onScanStarted();
    const QString slow = QStringLiteral("read /Volumes/Net");
    const QString exempt = QStringLiteral("read ") + m_home + QStringLiteral("/Documents/Big");
    const QString generous = QStringLiteral("read /Volumes/Generous");
    Gate gate;
    std::vector<std::thread> scans;
    // Three operations hang together with limits of 1, 1 and 60 seconds; only the first is both
    // over its limit and not exempt.
    scans.emplace_back([&] { (void)manager->calculateIntWithMaxTime(1.0, 0, slow, gate.calculation(1)); });
    scans.emplace_back([&] { (void)manager->calculateIntWithMaxTime(1.0, 0, exempt, gate.calculation(1)); });
    scans.emplace_back([&] { (void)manager->calculateIntWithMaxTime(60.0, 0, generous, gate.calculation(1)); });
    ASSERT_TRUE(gate.began->tryAcquire(3, 30000));

    // The first check only notes when each operation was seen, so nothing is reported yet.
    EXPECT_EQ(manager->checkFrozenIdentifiers(), QStringList());
    m_clock->advance(5000);
    // Five seconds later `slow` is over its limit (5 > 1), `exempt` is over it but left out, and
    // `generous` is still within it (5 < 60).
    EXPECT_EQ(manager->checkFrozenIdentifiers(), QStringList{slow});
    gate.open->release(3);
    for (auto &scan : scans)
        scan.join();
    EXPECT_EQ(manager->checkFrozenIdentifiers(), QStringList());
}

TEST_F(LimitedTimePerformerManagerTest, ListenerMayStartGuardedRunFromItsReport)
{
    // The checker tells its listeners outside its lock: a listener that runs a guarded operation
    // at once (a misuse the manager survives) must not deadlock.
    auto manager = LimitedTimePerformerManager::make(configuration());
    auto listener = std::make_shared<RecordingListener>();
    bool nestedRan = false;
    // Runs on the thread that calls checkFrozenIdentifiers, in the middle of its report. Nothing
    // is running at that time, so the test also relies on empty reports being delivered.
    listener->onReport = [&] { nestedRan = manager->performWithMaxTime(1.0, QStringLiteral("nested"), [] {}); };
    manager->listeners().addListener(listener);
    (void)manager->checkFrozenIdentifiers();
    EXPECT_TRUE(nestedRan);
}

TEST_F(LimitedTimePerformerManagerTest, SafeStateDescriptionFollowsSettingsAndScanStarts)
{
    auto manager = LimitedTimePerformerManager::make(configuration());
    EXPECT_EQ(manager->safeStateDescription(), std::nullopt);

    // Applies to one scan: the first onScanStarted below uses it up and the second starts a normal
    // scan.
    manager->makeOnlyNextScanSafe();
    manager->onScanStarted();
    EXPECT_TRUE(manager->isCurrentlyScanSafe());
    EXPECT_EQ(manager->safeStateDescription(), QStringLiteral("safe mode init"));
    manager->onScanStarted(); // the next-scan-only setting was used up
    EXPECT_FALSE(manager->isCurrentlyScanSafe());
    EXPECT_EQ(manager->safeStateDescription(), std::nullopt);

    manager->makeOnlyNextScanSafe();
    // Withdrawn before a scan starts, so the next scan is a normal one.
    manager->disableMakeOnlyNextScanSafe();
    manager->onScanStarted();
    EXPECT_FALSE(manager->isCurrentlyScanSafe());

    // Setting and running scan now disagree, and the description says so until the next scan start
    // brings them together.
    manager->setIsSafe(true); // during a normal scan
    EXPECT_EQ(manager->safeStateDescription(), QStringLiteral("safe mode not restarted"));
    manager->onScanStarted();
    EXPECT_EQ(manager->safeStateDescription(), QStringLiteral("safe mode"));
    // The opposite disagreement: the setting is off, but the scan in progress stays safe.
    manager->setIsSafe(false); // during a safe scan started by persistent safe mode
    EXPECT_EQ(manager->safeStateDescription(), QStringLiteral("safe scan"));

    // The settings live in the suite, so a new manager sees them.
    manager->setIsSafe(true);
    EXPECT_TRUE(LimitedTimePerformerManager::make(configuration())->isSafe());
}

TEST_F(LimitedTimePerformerManagerTest, LoadsOnlyTheStringsOfAnArray)
{
    // In the first case the array holds a, 3, b and a dictionary, and only a and b are kept.
    // Contents that are no array give an empty set rather than an error.
    const struct
    {
        const char *name;
        QByteArray contents;
        QStringList expected;
    } cases[] = {
        {"strings and numbers",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array><string>a</string>"
         "<integer>3</integer><string>b</string><dict/></array></plist>",
         {"a", "b"}},
        {"not an array", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><string>b</string></dict></plist>", {}},
        {"garbage", "\x00\x01garbage", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Written before the manager is made, because the manager loads the file when it is
        // created.
        test::writeFile(failedPath(), c.contents);
        auto manager = LimitedTimePerformerManager::make(configuration());
        QStringList loaded = manager->failedIdentifiers().values();
        loaded.sort();
        EXPECT_EQ(loaded, c.expected);
    }
    // A missing file counts as an empty set.
    QFile::remove(failedPath());
    EXPECT_TRUE(LimitedTimePerformerManager::make(configuration())->failedIdentifiers().isEmpty());
}

TEST_F(LimitedTimePerformerManagerTest, AddAndRemoveKeepTheFileInStep)
{
    auto manager = LimitedTimePerformerManager::make(configuration());
    manager->addFailedIdentifier(QStringLiteral("b"));
    manager->addFailedIdentifier(QStringLiteral("a"));
    EXPECT_EQ(savedIdentifiers(), (QStringList{"a", "b"}));
    manager->removeFailedIdentifier(QStringLiteral("b"));
    EXPECT_EQ(savedIdentifiers(), QStringList{"a"});

    // Many threads at once: the file ends with the final set.
    std::vector<std::thread> threads;
    // The names t0-0 to t7-19 are all different, so 8 x 20 = 160 additions join the remaining "a"
    // and the file must hold 161. An older set saved over a newer one would leave fewer.
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i)
                manager->addFailedIdentifier(QStringLiteral("t%1-%2").arg(t).arg(i));
        });
    }
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(savedIdentifiers().size(), 1 + 8 * 20);
}

} // namespace
