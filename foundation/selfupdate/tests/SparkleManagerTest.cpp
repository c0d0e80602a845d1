/*
 * Drives the manager with a fake updater, a manual clock and a serial queue, so waits of up to 30
 * seconds are checked without real delay. make() builds a manager from these parts, emitEvent()
 * plays the updater's side, and advance() moves the clock and lets due work finish. Blocks from
 * record() note their names in m_ran, and the window callback fills m_raised; the tests compare
 * both with the expected order and moment. The facade is tested over the same manager, never
 * through shared().
 */
#include "foundation/selfupdate/SparkleManager.h"

#include "platform/Clock.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>

using namespace purgo;
using platform::FakeUpdater;
using platform::ManualClock;
using platform::UpdaterEvent;

namespace {

class SparkleManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The queue and the manager share this clock, so timers and "now" move together, and only
        // when a test advances it.
        m_clock = std::make_shared<ManualClock>(QDateTime(QDate(2026, 5, 4), QTime(12, 0), Qt::UTC));
        m_queue = std::make_unique<platform::SerialQueue>(QStringLiteral("updates"), m_clock);
        m_updater = std::make_shared<FakeUpdater>();
        // One hour in seconds; the last-check rows and the remind-later times below are measured
        // against it.
        m_updater->setUpdateCheckInterval(3600);
        m_defaults = platform::UserDefaults::atPath(m_dir.filePath(QStringLiteral("prefs.plist")));
    }

    std::shared_ptr<SparkleManagerInternal> make()
    {
        SparkleManagerInternal::Configuration c;
        c.updater = m_updater;
        c.defaults = m_defaults;
        c.clock = m_clock;
        c.queue = *m_queue;
        c.raiseWindow = [this](const QString &identifier) {
            // The callback is run by the queue, not by the test's own call, so the list is changed
            // under the lock.
            std::lock_guard guard(m_lock);
            m_raised.append(identifier);
        };
        return SparkleManagerInternal::make(std::move(c));
    }
    /// Moves time on and lets the queue run what fell due.
    void advance(double seconds)
    {
        m_clock->advance(qint64(seconds * 1000));
        // The empty block serves as a barrier: sync() returns once it has run, and on a serial
        // queue the work ahead of it has finished by then.
        m_queue->sync([] {});
    }
    std::function<void()> record(const QString &name)
    {
        return [this, name] {
            std::lock_guard guard(m_lock);
            m_ran.append(name);
        };
    }
    // Returns a copy taken under the lock, since blocks may run on the queue as well as inside a
    // call made by the test.
    QStringList ran()
    {
        std::lock_guard guard(m_lock);
        return m_ran;
    }

    QTemporaryDir m_dir;
    std::shared_ptr<ManualClock> m_clock;
    std::unique_ptr<platform::SerialQueue> m_queue;
    std::shared_ptr<FakeUpdater> m_updater;
    platform::UserDefaultsPtr m_defaults;
    std::mutex m_lock;
    QStringList m_ran;
    QStringList m_raised;
};

TEST_F(SparkleManagerTest, ConfiguresTheFramework)
{
    // start() has run by the time make() returns, so the checks need neither an event nor a step
    // in time.
    auto manager = make();
    EXPECT_TRUE(m_updater->hasDelegate());
    EXPECT_TRUE(m_updater->automaticallyChecksForUpdates());
    EXPECT_EQ(m_updater->updateCycleResets(), 1);
}

TEST_F(SparkleManagerTest, HeldBlocksRunInOrderAfterQuietPeriodPushedBackByEvents)
{
    auto manager = make(); // no last check: waits
    manager->addPostUpdateWithBlock(record("a"));
    manager->addPostUpdateWithBlock(record("b"));
    advance(9.0);
    EXPECT_TRUE(ran().isEmpty());
    // At 9 s the first wait has one second left; this event moves its end to 14 s.
    m_updater->emitEvent(UpdaterEvent::DidFindValidUpdate); // 5 s from now
    advance(4.9);
    EXPECT_TRUE(ran().isEmpty());
    // At 13.9 s the end moves again, to 43.9 s. The next two steps stop at 43.8 s, with nothing
    // run, and at 43.9 s, when both blocks run.
    m_updater->emitEvent(UpdaterEvent::WillDownloadUpdate); // 30 s from now
    advance(29.9);
    EXPECT_TRUE(ran().isEmpty());
    advance(0.1);
    EXPECT_EQ(ran(), (QStringList{"a", "b"}));

    // Released: a new block runs inside the call; the old ones do not run again.
    manager->addPostUpdateWithBlock(record("c"));
    EXPECT_EQ(ran(), (QStringList{"a", "b", "c"}));
    // Longer than the longest wait started here, 30 s, so a leftover timer would have fired by
    // now.
    advance(60);
    EXPECT_EQ(ran(), (QStringList{"a", "b", "c"}));
}

TEST_F(SparkleManagerTest, RecentLastCheckReleasesAtOnce)
{
    // Each row is a last check so many seconds ago. A negative number is a date ahead of now, and
    // exactly 3600 is the boundary, where the interval is no longer greater than the elapsed time,
    // so the manager waits.
    const struct
    {
        const char *name;
        std::optional<qint64> secondsAgo;
        bool releasedAtStart;
    } cases[] = {
        {"recent", 100, true},
        {"in the future", -100, true},
        {"older than the interval", 7200, false},
        {"exactly one interval", 3600, false},
        {"never", std::nullopt, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_ran.clear();
        // The date is worked out from the current clock in each round, because the waiting rows
        // move it on by 10 s.
        m_updater->setLastUpdateCheckDate(c.secondsAgo ? std::optional(m_clock->now().addSecs(-*c.secondsAgo))
                                                       : std::nullopt);
        // Each round needs a manager of its own: a release cannot be undone, and the last check is
        // looked at only during start().
        auto manager = make();
        EXPECT_EQ(manager->delayedPerformer().shouldWait(), !c.releasedAtStart);
        manager->addPostUpdateWithBlock(record("x"));
        EXPECT_EQ(ran().size(), c.releasedAtStart ? 1 : 0);
        if (!c.releasedAtStart) {
            // The two steps, 9.9 s and 0.1 s, add up to InitialWaitingInterval.
            advance(9.9);
            EXPECT_TRUE(ran().isEmpty());
            advance(0.1);
            EXPECT_EQ(ran().size(), 1);
        }
    }
}

TEST_F(SparkleManagerTest, EndingEventsReleaseAndRelaunchEventsChangeNothing)
{
    for (const UpdaterEvent event : {UpdaterEvent::FailedToDownloadUpdate, UpdaterEvent::UserDidCancelDownload,
                                     UpdaterEvent::DidNotFindUpdate, UpdaterEvent::DidAbortWithError,
                                     UpdaterEvent::UserDidSkipThisVersion, UpdaterEvent::DidCancelInstallUpdateOnQuit}) {
        SCOPED_TRACE(int(event));
        m_ran.clear();
        auto manager = make();
        manager->addPostUpdateWithBlock(record("x"));
        m_updater->emitEvent(event);
        // Time has not moved, so the block must have run within emitEvent().
        EXPECT_EQ(ran(), QStringList{"x"});
        EXPECT_FALSE(manager->delayedPerformer().shouldWait());
    }

    m_ran.clear();
    auto manager = make();
    manager->addPostUpdateWithBlock(record("y"));
    advance(5);
    m_updater->runScript({UpdaterEvent::WillRelaunchApplication, UpdaterEvent::DidRelaunchApplication});
    EXPECT_TRUE(ran().isEmpty());
    advance(5); // the first wait was not pushed back
    EXPECT_EQ(ran(), QStringList{"y"});
}

TEST_F(SparkleManagerTest, QuestionsAreAnsweredYesAndTheAlertIsRaised)
{
    auto manager = make();
    EXPECT_TRUE(m_updater->emitEvent(UpdaterEvent::MayCheckForUpdates));
    EXPECT_TRUE(m_updater->emitEvent(UpdaterEvent::ShouldShowUpdateAlertForScheduledUpdate));
    // The two steps stop just before and exactly at RaiseAlertDelayMs, 1000 ms.
    advance(0.9);
    EXPECT_TRUE(m_raised.isEmpty());
    advance(0.1);
    EXPECT_EQ(m_raised, QStringList{FakeUpdater::AlertWindowIdentifier});
    // The alert event came last, so its 20 s have replaced the 4 s set by MayCheckForUpdates.
    EXPECT_DOUBLE_EQ(manager->delayedPerformer().waitingInterval(), 20.0);
}

TEST_F(SparkleManagerTest, BackgroundCheckHonoursRemindLaterTime)
{
    auto manager = make();
    const QDateTime now = m_clock->now();
    // `checks` says whether the updater is asked, `keyKept` whether the stored value is still
    // there afterwards. Only a time that has passed is cleared. A value that is not a date neither
    // blocks the check nor is removed, and with `ignore` the key is not even read.
    const struct
    {
        const char *name;
        QVariant stored;
        bool ignore;
        bool checks;
        bool keyKept;
    } cases[] = {
        {"no time", QVariant(), false, true, false},
        {"time ahead", now.addSecs(60), false, false, true},
        {"time now", now, false, false, true},
        {"time passed", now.addSecs(-60), false, true, false},
        {"not a date", QStringLiteral("tomorrow"), false, true, true},
        {"ignored", now.addSecs(60), true, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each round overwrites the key, so what the previous one left behind does not matter.
        m_defaults->set(SparkleManagerInternal::RemindLaterKey, c.stored);
        const int before = m_updater->backgroundChecks();
        manager->checkForUpdatesInBackground(c.ignore);
        // The updater's count runs on through all rounds, so only the difference is compared.
        EXPECT_EQ(m_updater->backgroundChecks() - before, c.checks ? 1 : 0);
        EXPECT_EQ(m_defaults->value(SparkleManagerInternal::RemindLaterKey).isValid(), c.stored.isValid() && c.keyKept);
    }
    // The manager's plain form checks at once, whatever the time.
    SparkleManager plain(manager);
    m_defaults->set(SparkleManagerInternal::RemindLaterKey, now.addSecs(60));
    const int before = m_updater->backgroundChecks();
    plain.checkForUpdatesInBackground();
    EXPECT_EQ(m_updater->backgroundChecks(), before + 1);
}

TEST_F(SparkleManagerTest, DismissingTheAlertSetsOrClearsRemindLater)
{
    auto manager = make();
    m_updater->emitEvent(UpdaterEvent::UserDidDismissUpdateAlert, {false, std::nullopt});
    // Dismissed without the permanent flag, the alert is put off by the 3600 s interval from
    // SetUp.
    EXPECT_EQ(manager->remindLaterTime(), m_clock->now().addSecs(3600));
    m_updater->emitEvent(UpdaterEvent::WillDownloadUpdate);
    EXPECT_EQ(manager->remindLaterTime(), std::nullopt);

    // Stores a time again, so that the permanent dismissal below has something to clear; otherwise
    // the last check would prove nothing.
    m_updater->emitEvent(UpdaterEvent::UserDidDismissUpdateAlert, {false, std::nullopt});
    ASSERT_TRUE(manager->remindLaterTime().has_value());
    m_updater->emitEvent(UpdaterEvent::UserDidDismissUpdateAlert, {true, std::nullopt});
    EXPECT_EQ(manager->remindLaterTime(), std::nullopt);
}

TEST_F(SparkleManagerTest, MenuItemAndProxyStartUserChecks)
{
    auto manager = make();
    SparkleManager facade(manager);
    QAction item(QStringLiteral("Check for Updates…"));
    facade.registerCheckForUpdate(&item);
    // The signal is delivered within trigger(), so the check is already recorded, with the item as
    // its sender.
    item.trigger();
    EXPECT_EQ(m_updater->userChecks(), QList<QObject *>{&item});

    int proxied = 0;
    // The block is kept in the internal manager, not in the facade, so the direct call on
    // `manager` below runs it.
    facade.setProxyCheckFoUpdatesBlock([&] { ++proxied; });
    ASSERT_TRUE(facade.proxyCheckFoUpdatesBlock() != nullptr);
    QObject sender;
    manager->proxyCheckFoUpdates(&sender);
    EXPECT_EQ(m_updater->userChecks().size(), 2);
    // The sender handed to the proxy call reaches the updater unchanged.
    EXPECT_EQ(m_updater->userChecks().last(), &sender);
    EXPECT_EQ(proxied, 1);
}

} // namespace
