// The helper's update check with fake readers on a manual clock: the knowledge-base file and the
// feed cache, the main application's records, the 120-second interval, the main application
// itself, the order of the hand-over and the wait for Homebrew.
#include "engine/helper/model/tests/HelperTestSupport.h"
#include "engine/helper/updates/HelperUpdatesManager.h"
#include "engine/helper/updates/tests/UpdatesTestSupport.h"

#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/UserDefaults.h"
#include "foundation/preferences/ApplicationSettings.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace purgo::helper {
namespace {

using Kind = test::FakeReaders::Kind;

// Runs the manager on a manual clock with fake readers, so the outcome of a check follows from
// what a test sets up. Tests that need other settings change a copy of environment() and assign
// m_manager before the first check().
class HelperUpdatesManagerTest : public test::HelperFixture
{
protected:
    void SetUp() override
    {
        HelperFixture::SetUp();
        // The manager looks for wrong-version and minimum-system records in this suite, which is
        // separate from the helper's own UserDefaults::standard().
        m_mainSuite = platform::UserDefaults::suite(QStringLiteral("com.quillory.Purgo-Tri"));
        // Lies inside the helper's Caches folder, the only place where the manager agrees to
        // remove a feed cache.
        m_cache = m_home + QStringLiteral("/Library/Caches/") + test::helperSuiteName + QStringLiteral("/UpdaterCache");
    }
    void TearDown() override
    {
        m_clock->cancelAllTimers();
        HelperFixture::TearDown();
    }

    // Returns a new value on each call, so a test can change fields without touching other
    // managers. The callbacks capture this fixture, so no manager may use them after the fixture
    // is gone.
    HelperUpdatesManager::Environment environment()
    {
        HelperUpdatesManager::Environment environment;
        environment.reader = m_readers->builder(m_clock);
        environment.clock = m_clock;
        environment.isHomebrewReady = [] { return true; };
        environment.mainApplicationPath = m_root + QStringLiteral("/Applications/Purgo.app");
        // Asked anew on each call, so a test can put a new file in place between two checks of the
        // same manager.
        environment.knowledgeBaseFile = [this]() -> std::optional<QString> {
            std::lock_guard guard(m_lock);
            return m_knowledgeBaseFile;
        };
        environment.refreshKnowledgeBase = [this] { ++m_refreshes; };
        environment.writeLine = [this](const QString &line) {
            std::lock_guard guard(m_lock);
            m_lines.append(line);
        };
        return environment;
    }
    // Made on first use and then kept, so what it remembers about earlier reads carries over
    // between checks. Resetting m_manager imitates a later run: stored defaults stay, memory does
    // not.
    std::shared_ptr<HelperUpdatesManager> manager()
    {
        if (!m_manager)
            m_manager = HelperUpdatesManager::make(environment());
        return m_manager;
    }
    /// One whole check; the names of the updates in the order handed over.
    QStringList check()
    {
        std::atomic<bool> done{false};
        QStringList names;
        // The names are filled in before done is set, so once the wait sees true the list is
        // complete. An entry reads "Found 2.0".
        manager()->update([&](const HelperUpdatesManager::Updates &updates) {
            for (const auto &update : updates)
                names.append(update->name() + QLatin1Char(' ') + update->updateVersion());
            done = true;
        });
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(test::waitUntil([&] { return done.load(); }, 20000));
        return names;
    }
    // Returns the bundle path, which is what reads() records and what the skip settings use as
    // key. The installed version is 1.0, below the default offer of 2.0.
    QString app(const QString &name, const QString &identifier, Kind kind, const QString &version = QStringLiteral("2.0"),
                std::optional<QString> build = std::nullopt)
    {
        m_readers->answer(identifier, {kind, version, build});
        return makeApp(name + QStringLiteral(".app"), identifier, QStringLiteral("1.0"));
    }
    void writeKnowledgeBaseFile()
    {
        const QString path = m_root + QStringLiteral("/kb/auth.cer");
        // Removing the file first gives the next one its own creation date. The manager compares
        // that date, and the content is the same each time, so writing over the old file could go
        // unnoticed.
        QFile::remove(path);
        QThread::msleep(15); // a new file, born a moment later
        purgo::test::writeFile(path, "rules");
        std::lock_guard guard(m_lock);
        m_knowledgeBaseFile = path;
    }

    // A fixed start makes the intervals independent of the day and time of the run.
    std::shared_ptr<platform::ManualClock> m_clock = std::make_shared<platform::ManualClock>(QDateTime(QDate(2024, 6, 1), QTime(9, 0), Qt::UTC));
    std::shared_ptr<test::FakeReaders> m_readers = std::make_shared<test::FakeReaders>();
    std::shared_ptr<HelperUpdatesManager> m_manager;
    platform::UserDefaultsPtr m_mainSuite;
    QString m_cache;
    // Taken by the file and line callbacks, which may run on another thread than the test.
    std::mutex m_lock;
    std::optional<QString> m_knowledgeBaseFile;
    QStringList m_lines;
    std::atomic<int> m_refreshes{0};
};

TEST_F(HelperUpdatesManagerTest, WithoutAKnowledgeBaseFileNothingIsRefreshedAndTheCheckRuns)
{
    app(QStringLiteral("Found"), QStringLiteral("com.vendor.found"), Kind::found);
    // The folder has to exist beforehand, or its presence after the check would prove nothing
    // about it being left alone.
    QDir().mkpath(m_cache);
    EXPECT_EQ(check(), QStringList{QStringLiteral("Found 2.0")});
    EXPECT_EQ(m_refreshes, 0);
    EXPECT_TRUE(QFileInfo::exists(m_cache));
    // Without a file there is no creation date to remember, so no value is stored either.
    EXPECT_FALSE(platform::UserDefaults::standard()->contains(HelperUpdatesManager::lastCheckKey));
}

TEST_F(HelperUpdatesManagerTest, AReplacedKnowledgeBaseFileIsReadAgainAndTheFeedCacheGoesBeforeAnyReader)
{
    app(QStringLiteral("Found"), QStringLiteral("com.vendor.found"), Kind::found);
    // Both start with values that fail the expectations below, so the test cannot pass if the hook
    // never ran.
    std::atomic<int> refreshesAtRead{-1};
    std::atomic<bool> cacheAtRead{true};
    // Takes a snapshot at the moment of reading. This shows the order: rules refreshed and cache
    // removed first, readers after that, so no reader can use a feed cached under the old rules.
    m_readers->setOnRead([&](const QString &) {
        refreshesAtRead = m_refreshes.load();
        cacheAtRead = QFileInfo::exists(m_cache);
    });
    writeKnowledgeBaseFile();
    purgo::test::writeFile(m_cache + QStringLiteral("/feed_el"), "cached");

    // First run: nothing stored yet, so the file counts as replaced.
    EXPECT_EQ(check(), QStringList{QStringLiteral("Found 2.0")});
    EXPECT_EQ(m_refreshes, 1);
    EXPECT_EQ(refreshesAtRead, 1);
    EXPECT_FALSE(cacheAtRead);
    const QByteArray stored = platform::UserDefaults::standard()->data(HelperUpdatesManager::lastCheckKey);
    const auto storedDate = json::decode<ReferenceDate>(stored);
    ASSERT_TRUE(storedDate) << stored.toStdString();
    // The stored date is the creation date of the file, not the time of the check. The next check
    // compares against it to decide whether the file was replaced.
    EXPECT_EQ(storedDate->value, platform::FileSystem::creationDate(*m_knowledgeBaseFile));

    // The same file again: nothing happens to the cache.
    purgo::test::writeFile(m_cache + QStringLiteral("/feed_el"), "cached");
    // The creation date equals the stored one, so the refresh count stays at 1 and the newly
    // written cache file survives.
    check();
    EXPECT_EQ(m_refreshes, 1);
    EXPECT_TRUE(QFileInfo::exists(m_cache));

    // A new file: read again, cache gone, also for a manager of a later run.
    writeKnowledgeBaseFile();
    // The new manager has nothing but the stored date to go by, so this shows that the comparison
    // outlives the manager. The counter belongs to the fixture and goes on from 1 to 2.
    m_manager.reset();
    check();
    EXPECT_EQ(m_refreshes, 2);
    EXPECT_FALSE(QFileInfo::exists(m_cache));
}

TEST_F(HelperUpdatesManagerTest, TheFeedCacheIsRemovedOnlyInsideTheHelpersCachesFolderAndLinksAreNotFollowed)
{
    const QString outside = m_root + QStringLiteral("/elsewhere/UpdaterCache");
    const QString target = m_root + QStringLiteral("/precious");
    purgo::test::writeFile(outside + QStringLiteral("/keep"), "x");
    purgo::test::writeFile(target + QStringLiteral("/keep"), "x");
    // Only the parent is created, since the cache path itself must be free for the link.
    QDir().mkpath(QFileInfo(m_cache).path());
    ASSERT_TRUE(QFile::link(target, m_cache));

    std::optional<QString> folder = outside;
    auto env = environment();
    // Captures the variable by reference, so changing folder later redirects this same manager.
    env.cacheFolder = [&] { return folder; };
    m_manager = HelperUpdatesManager::make(env);
    writeKnowledgeBaseFile();
    check();
    // The rules are read again even when the cache folder is refused; only the removal is left
    // out.
    EXPECT_EQ(m_refreshes, 1);
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/keep"))) << "outside the helper's Caches folder";

    folder = m_cache;
    // Another new file is needed, because a check with an unchanged one would not try to remove
    // the cache at all.
    writeKnowledgeBaseFile();
    check();
    EXPECT_EQ(m_refreshes, 2);
    EXPECT_FALSE(QFileInfo(m_cache).isSymLink()) << "the link itself goes";
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/keep"))) << "its target stays";
}

TEST_F(HelperUpdatesManagerTest, SkippedApplicationsAndVersionsAreLeftOut)
{
    const QString skipped = app(QStringLiteral("Skipped"), QStringLiteral("com.vendor.skipped"), Kind::found);
    const QString sameVersion = app(QStringLiteral("Same"), QStringLiteral("com.vendor.same"), Kind::found, QStringLiteral("3.0"));
    const QString otherVersion = app(QStringLiteral("Other"), QStringLiteral("com.vendor.other"), Kind::found, QStringLiteral("3.1"));
    const auto group = UserDefaultsSettings::appGroupDefaults();
    // Lists bundle paths whose updates are left out whatever their version.
    group->set(QStringLiteral("KEY_skip_Updates"), QVariantList{skipped});
    // A JSON object from bundle path to the skipped version. Same declares 3.0 and matches its
    // entry, so it is left out; Other declares 3.1 against a skipped 3.0 and is offered.
    group->set(QStringLiteral("updater_skipped_versions"),
               QJsonDocument(QJsonObject{{sameVersion, QStringLiteral("3.0")}, {otherVersion, QStringLiteral("3.0")}}).toJson());

    EXPECT_EQ(check(), QStringList{QStringLiteral("Other 3.1")});
    EXPECT_FALSE(m_readers->reads().contains(skipped)) << "a skipped application is never read";
    // A skipped version needs the read, since the declared version is only known afterwards.
    EXPECT_TRUE(m_readers->reads().contains(sameVersion));
}

TEST_F(HelperUpdatesManagerTest, AnUpdateThatProvedWrongIsSuppressedWithItsLineAndNotReadAgainForAWhile)
{
    const QString wrong = app(QStringLiteral("Wrong"), QStringLiteral("com.vendor.wrong"), Kind::found, QStringLiteral("3.0"),
                              QStringLiteral("301"));
    // Has no build number, which the line shows as "(?)".
    app(QStringLiteral("Unbuilt"), QStringLiteral("com.vendor.unbuilt"), Kind::found, QStringLiteral("5.0"));
    // The key ends in the bundle identifier and the value is the wrong version. An update is
    // suppressed when it declares that version, here 3.0 against 3.0.
    m_mainSuite->set(QStringLiteral("WrongRemoteVersion.com.vendor.wrong"), QStringLiteral("3.0"));
    m_mainSuite->set(QStringLiteral("WrongRemoteVersion.com.vendor.unbuilt"), QStringLiteral("5.0"));
    // Matches Found's identifier and version exactly but sits in the helper's own defaults, so it
    // must have no effect.
    platform::UserDefaults::standard()->set(QStringLiteral("WrongRemoteVersion.com.vendor.found"), QStringLiteral("2.0"));
    app(QStringLiteral("Found"), QStringLiteral("com.vendor.found"), Kind::found);

    EXPECT_EQ(check(), QStringList{QStringLiteral("Found 2.0")}) << "the helper's own suite holds no such records";
    QStringList lines = m_lines;
    // Sorted so that the comparison does not depend on which application was read first.
    lines.sort();
    EXPECT_EQ(lines, (QStringList{
                         "HelperUpdater: Suppressing previously recorded wrong-remote update for Unbuilt [com.vendor.unbuilt]. Declared update: 5.0 (?).",
                         "HelperUpdater: Suppressing previously recorded wrong-remote update for Wrong [com.vendor.wrong]. Declared update: 3.0 (301).",
                     }));

    m_readers->clearReads();
    // 100 seconds is inside the 120-second interval, so Wrong and Unbuilt are not read. Found is,
    // because an update handed over does not start the interval.
    m_clock->advance(100000);
    check();
    EXPECT_FALSE(m_readers->reads().contains(wrong));
    EXPECT_EQ(m_readers->reads().size(), 1) << "only the found update is read again";
    // Makes 121 seconds since the first check, so the interval is over and Wrong is read again.
    m_clock->advance(21000);
    check();
    EXPECT_TRUE(m_readers->reads().contains(wrong));
}

TEST_F(HelperUpdatesManagerTest, TheSuppressionLineGoesToStandardOutput)
{
    app(QStringLiteral("Wrong"), QStringLiteral("com.vendor.wrong"), Kind::found, QStringLiteral("3.0"), QStringLiteral("301"));
    m_mainSuite->set(QStringLiteral("WrongRemoteVersion.com.vendor.wrong"), QStringLiteral("3.0"));
    auto env = environment();
    // With no callback set, the manager writes to standard output itself and ends the line with a
    // newline, as the comparison below expects.
    env.writeLine = {};
    m_manager = HelperUpdatesManager::make(env);
    ::testing::internal::CaptureStdout();
    const QStringList found = check();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(found.isEmpty());
    EXPECT_EQ(out, "HelperUpdater: Suppressing previously recorded wrong-remote update for Wrong [com.vendor.wrong]. "
                   "Declared update: 3.0 (301).\n");
}

TEST_F(HelperUpdatesManagerTest, AnApplicationWithoutUpdateIsReadAgainOnlyAfterTheInterval)
{
    const QString current = app(QStringLiteral("Current"), QStringLiteral("com.vendor.current"), Kind::noUpdates);
    const QString failing = app(QStringLiteral("Failing"), QStringLiteral("com.vendor.failing"), Kind::error);
    struct Step
    {
        qint64 advanceMs;
        bool currentRead;
    };
    // The clock stands at 0, 100, 120 and 121 seconds. At exactly 120 the application is still
    // held back, so the interval must be exceeded. The read at 121 also shows that checks without
    // a read do not restart the interval; otherwise only 21 seconds would have passed.
    const Step steps[] = {{0, true}, {100000, false}, {20000, false}, {1000, true}};
    for (const Step &step : steps) {
        SCOPED_TRACE(step.advanceMs);
        m_clock->advance(step.advanceMs);
        m_readers->clearReads();
        EXPECT_TRUE(check().isEmpty());
        EXPECT_EQ(m_readers->reads().contains(current), step.currentRead);
        EXPECT_TRUE(m_readers->reads().contains(failing)) << "an error records nothing";
    }
}

TEST_F(HelperUpdatesManagerTest, TheMinimumSystemDictionaryHoldsAnApplicationBackUntilItIsMetThenIsPruned)
{
    const QString needy = app(QStringLiteral("Needy"), QStringLiteral("com.vendor.needy"), Kind::found);
    // Maps bundle identifiers to the system version they need. The second entry belongs to no
    // application created here and shows what pruning leaves alone.
    m_mainSuite->set(QStringLiteral("MinOsVersionCheckerUnmetVersions"),
                     QVariantMap{{QStringLiteral("com.vendor.needy"), QStringLiteral("15.0")},
                                 {QStringLiteral("com.vendor.other"), QStringLiteral("16.0")}});
    EXPECT_TRUE(check().isEmpty());
    EXPECT_FALSE(m_readers->reads().contains(needy));
    // An unmet entry must stay, or the next check would read and offer the application too early.
    EXPECT_TRUE(m_mainSuite->dictionary(QStringLiteral("MinOsVersionCheckerUnmetVersions"))->contains(QStringLiteral("com.vendor.needy")));

    // 15.1 meets the needed 15.0, so Needy is offered and its entry removed. The other entry asks
    // for 16.0, is still unmet and stays.
    setSystemVersion(QStringLiteral("15.1"));
    EXPECT_EQ(check(), QStringList{QStringLiteral("Needy 2.0")});
    EXPECT_EQ(*m_mainSuite->dictionary(QStringLiteral("MinOsVersionCheckerUnmetVersions")),
              (QVariantMap{{QStringLiteral("com.vendor.other"), QStringLiteral("16.0")}}));
}

TEST_F(HelperUpdatesManagerTest, TheMainApplicationIsNeverACandidateAndCapitalsComeFirst)
{
    // Its reader would report an update, so its absence from the result comes from the exclusion
    // alone.
    const QString main = app(QStringLiteral("Purgo"), QStringLiteral("com.quillory.Purgo-Tri"), Kind::found);
    app(QStringLiteral("beta"), QStringLiteral("com.vendor.beta"), Kind::found);
    app(QStringLiteral("Zeta"), QStringLiteral("com.vendor.zeta"), Kind::found);
    // Sorted by character code, where "Z" comes before "b". The scanner sorts its own list again
    // without letter case, so this order is not the one displayed.
    EXPECT_EQ(check(), (QStringList{"Zeta 2.0", "beta 2.0"}));
    EXPECT_FALSE(m_readers->reads().contains(main));
    EXPECT_EQ(manager()->mainApplicationPath(), main);
}

TEST_F(HelperUpdatesManagerTest, WithHomebrewNotReadyTheCheckStartsAfterSixSecondsOfPolling)
{
    app(QStringLiteral("Found"), QStringLiteral("com.vendor.found"), Kind::found);
    std::atomic<int> polls{0};
    auto env = environment();
    env.isHomebrewReady = [&] {
        ++polls;
        return false;
    };
    m_manager = HelperUpdatesManager::make(env);
    std::atomic<bool> done{false};
    m_manager->update([&](const HelperUpdatesManager::Updates &) { done = true; });
    int advances = 0;
    while (!done) {
        // Advancing before the next timer is set would move the clock past nothing, and the count
        // of advances would be wrong. The wait also ends when the check completes instead of
        // setting another timer.
        ASSERT_TRUE(test::waitUntil([&] { return done || m_clock->pendingTimerCount() == 1; }));
        if (done)
            break;
        EXPECT_TRUE(m_readers->reads().isEmpty()) << "no reader before the wait ends";
        m_clock->advance(2000);
        ++advances;
        // Ends the loop if the manager goes on polling beyond its limit.
        ASSERT_LE(advances, 3);
    }
    EXPECT_EQ(advances, 3);
    // Homebrew is asked at 0, 2, 4 and 6 seconds. The fourth answer is still no, but the limit is
    // reached and the check goes on without it.
    EXPECT_EQ(polls, 4);
    EXPECT_EQ(m_readers->reads().size(), 1);
}

// The program's end stops a check that waits for Homebrew: cancelled, it ends at once and reports
// nothing; with its timer dropped unrun (the clock stopped), it goes on without Homebrew. Either
// way no queue waits for a timer that never comes.
TEST_F(HelperUpdatesManagerTest, AWaitingCheckEndsWhenCancelledOrWhenItsTimerIsDropped)
{
    app(QStringLiteral("Found"), QStringLiteral("com.vendor.found"), Kind::found);
    struct Case
    {
        const char *name;
        bool cancel;
        bool completes;
    };
    for (const Case &c : {Case{"cancelled", true, false}, Case{"timer dropped", false, true}}) {
        SCOPED_TRACE(c.name);
        auto env = environment();
        env.isHomebrewReady = [] { return false; };
        // An hour, so the wait cannot run out by itself and only the cancel or the dropped timer
        // can end it.
        env.homebrewWaitLimitMs = 3600 * 1000;
        auto manager = HelperUpdatesManager::make(env);
        std::atomic<bool> completed{false};
        manager->update([&](const HelperUpdatesManager::Updates &) { completed = true; });
        // The timer must be set first; acting earlier would hit a check that is not waiting yet.
        ASSERT_TRUE(test::waitUntil([&] { return m_clock->pendingTimerCount() == 1; })) << "the check waits for Homebrew";
        if (c.cancel) {
            manager->cancel();
            EXPECT_TRUE(manager->isCancelled());
        } else {
            m_clock->cancelAllTimers();
        }
        EXPECT_TRUE(platform::waitUntilQueuesAreIdle(10000)) << "the check still waits";
        EXPECT_EQ(completed.load(), c.completes);
        // A dropped timer lets the single application be read; a cancelled check ends before any
        // reader starts.
        EXPECT_EQ(m_readers->reads().size(), c.completes ? 1 : 0);
        // A cancelled manager checks nothing more.
        if (c.cancel) {
            // The call must neither set a timer nor run its completion, so a caller cannot count
            // on being called back after cancel().
            manager->update([&](const HelperUpdatesManager::Updates &) { completed = true; });
            EXPECT_TRUE(platform::waitUntilQueuesAreIdle(10000));
            EXPECT_EQ(m_clock->pendingTimerCount(), 0);
            EXPECT_FALSE(completed.load());
        }
        // Both cases share the clock and the readers. A leftover timer or read would spoil the
        // counts of the next one.
        m_clock->cancelAllTimers();
        m_readers->clearReads();
    }
}

TEST(ReferenceDateTest, SecondsSinceTwoThousandOneAsJson)
{
    const QDateTime moment = QDateTime(QDate(2001, 1, 1), QTime(0, 1, 40, 250), Qt::UTC);
    // One minute and 40.25 seconds after the start of 2001 in UTC gives 60 + 40.25 = 100.25, so
    // milliseconds survive as a fraction.
    EXPECT_EQ(json::encode(ReferenceDate{moment}), QByteArray("100.25"));
    EXPECT_EQ(json::decode<ReferenceDate>(QByteArray("100.25"))->value, moment);
    // Moments before 2001 are negative: minus 3600 seconds is one hour earlier, 23:00 on the last
    // day of 2000.
    EXPECT_EQ(json::decode<ReferenceDate>(QByteArray("-3600"))->value, QDateTime(QDate(2000, 12, 31), QTime(23, 0), Qt::UTC));
    // Only a bare number is accepted. 1e300 is valid JSON but far beyond what a date can hold, and
    // "12x" shows that trailing characters are not ignored.
    for (const char *bad : {"\"100\"", "[100]", "1e300", "null", "", "12x"})
        EXPECT_FALSE(json::decode<ReferenceDate>(QByteArray(bad))) << bad;
}

} // namespace
} // namespace purgo::helper
