/*
 * Runs the monitor inside the test process over a temporary Trash and a manual clock, and compares
 * what it posts with what it presents. The fixture observes the delegate's notification on the
 * session bus and replaces the window presenter with a recorder. The Trash tests rename bundles
 * into place and call settle, which moves both real and manual time on; the appearance test posts
 * the main program's announcement instead. Without a session bus the tests are skipped.
 */
#include "programs/monitor/app/MonitorStartup.h"

#include "engine/shell-core/WatcherMessage.h"
#include "engine/shell-core/tests/MessagesTestSupport.h"
#include "platform/Clock.h"
#include "platform/DistributedNotificationCenter.h"
#include "platform/PropertyList.h"
#include "foundation/preferences/AppAppearanceManager.h"
#include "foundation/preferences/ApplicationSettings.h"

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace purgo::monitor {
namespace {

class AppDelegateTest : public test::MessagesFixture
{
protected:
    void SetUp() override
    {
        test::MessagesFixture::SetUp();
        // Installed before start() creates the monitor, so that the timers behind the Trash
        // refresh follow this clock and wait for settle to advance it.
        m_clock = std::make_shared<platform::ManualClock>();
        platform::Clock::setDefaultClock(m_clock);
        m_trash = m_home + QStringLiteral("/.Trash");
        m_ownBundle = m_dir.filePath(QStringLiteral("Applications/Purgo.app/Contents/Library/LoginItems/PurgoMonitor.app"));
        ASSERT_TRUE(QDir().mkpath(m_trash));
        // The folder has to exist, because the delegate drops each report while its own bundle is
        // missing.
        ASSERT_TRUE(QDir().mkpath(m_ownBundle));
        auto token = platform::DistributedNotificationCenter::defaultCenter().addObserver(
            QLatin1String(AppDelegate::AppMovedToTrashNotification),
            [this](const QString &, const QString &object, const QVariantMap &, const platform::NotificationSender &) {
                // Other tests on the same bus post too: only this test's Trash counts.
                if (object.startsWith(m_trash + QLatin1Char('/')))
                    m_posted.append(object);
            });
        if (!token)
            GTEST_SKIP() << "no session bus";
        m_token = std::move(*token);
    }
    void TearDown() override
    {
        // The monitor goes first, while the clock it was started with is still installed. After a
        // skip in SetUp this still runs, with no monitor to reset.
        m_monitor.reset();
        m_clock->cancelAllTimers();
        platform::Clock::setDefaultClock(nullptr);
        test::MessagesFixture::TearDown();
    }

    AppDelegate::Environment environment() const
    {
        AppDelegate::Environment env;
        env.trashDirectory = m_trash;
        env.ownBundlePath = [path = m_ownBundle] { return path; };
        env.fullAccessGranted = [] { return true; };
        // One test deletes the own bundle, and the test process has to live on to check the
        // outcome.
        env.quitOnBundleChange = false;
        return env;
    }
    void start()
    {
        m_monitor = startMonitor({}, environment());
        ASSERT_TRUE(m_monitor);
        // Replaces the presenter that startMonitor installed, so accepted bundles are recorded and
        // no window opens.
        m_monitor->delegate->setWindowPresenter([this](const platform::BundlePtr &b) { m_shown.append(b->bundlePath()); });
    }
    QString makeApp(const QString &name) const
    {
        const QString path = m_dir.filePath(QStringLiteral("Applications/") + name);
        EXPECT_TRUE(QDir().mkpath(path + QStringLiteral("/Contents")));
        // The name goes in whole: "Foo.app" gets the identifier "com.example.Foo.app".
        EXPECT_TRUE(platform::PropertyList::writeFile(path + QStringLiteral("/Contents/Info.plist"),
                                                      QVariantMap{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.") + name}},
                                                      platform::PropertyList::Format::Xml));
        return path;
    }
    // A rename brings the bundle into the Trash in one step, with its Info.plist already inside.
    void trash(const QString &appPath) const { ASSERT_TRUE(QDir().rename(appPath, m_trash + QLatin1Char('/') + QFileInfo(appPath).fileName())); }
    /// Lets the Trash's events arrive, runs the refresh and waits for the posts to come back.
    void settle(int expectedPosts)
    {
        // Real time lets the file events arrive, then 2000 ms of manual time make the delayed
        // refresh due. The wait ends early once the expected number of posts is in, and the last
        // 100 ms give a surplus post the chance to show up.
        QTest::qWait(60);
        m_clock->advance(2000);
        (void)QTest::qWaitFor([&] { return m_posted.size() >= expectedPosts; }, 2000);
        QTest::qWait(100);
    }

    std::shared_ptr<platform::ManualClock> m_clock;
    QString m_trash, m_ownBundle;
    std::unique_ptr<RunningMonitor> m_monitor;
    platform::ObserverToken m_token;
    QStringList m_posted, m_shown;
};

/// Records what the appearance manager applies.
class RecordingApplier final : public AppearanceApplier
{
public:
    void applyAppearance(AppAppearanceType type) override { applied.append(type); }
    QList<AppAppearanceType> applied;
};

TEST_F(AppDelegateTest, AnAppearanceChosenInTheMainProgramIsAppliedHere)
{
    const auto applier = std::make_shared<RecordingApplier>();
    // start() passes no wiring function, so wireMonitor does not put its own applier in place of
    // this one.
    AppAppearanceManager::shared().setApplier(applier);
    start();
    // The main program stores the choice in the group suite and announces it.
    AppAppearanceDefaults::setAppAppearanceTypeValue(*UserDefaultsSettings::appGroupDefaults(), int(AppAppearanceType::dark));
    ASSERT_TRUE(platform::DistributedNotificationCenter::defaultCenter().post(AppAppearanceManager::appearanceChangedNotificationName).ok());
    // The announcement travels over the bus and is then passed to the main thread, so the result
    // has to be waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return applier->applied.contains(AppAppearanceType::dark); }, 5000));
    AppAppearanceDefaults::setAppAppearanceTypeValue(*UserDefaultsSettings::appGroupDefaults(), int(AppAppearanceType::automatic));
    // The manager is shared by the whole process and would otherwise keep the recorder for later
    // tests.
    AppAppearanceManager::shared().setApplier(nullptr);
}

TEST_F(AppDelegateTest, TrashedApplicationIsAnnouncedAndShownUnlessExcluded)
{
    const QString foo = makeApp(QStringLiteral("Foo.app"));
    const QString bar = makeApp(QStringLiteral("Bar.app"));
    start();
    // A second copy does not start while this one listens.
    EXPECT_FALSE(startMonitor({}, environment()));

    // The main program excludes Foo before it moves it to the Trash.
    // (The command file is handed over as the monitor's server hands it to the GUI thread.)
    const auto command = FileMessage::CreateMessageForMonitorToExcludeRemovedPaths({foo}).saveToFile();
    ASSERT_TRUE(command);
    // openFile returns true for whatever it is given, so the two checks that follow are the ones
    // that prove the command was carried out.
    EXPECT_TRUE(m_monitor->delegate->openFile(*command));
    EXPECT_FALSE(QFileInfo::exists(*command));
    // The exclusion is kept as the bundle's name without its extension: a path ending in "Foo.app"
    // leaves "Foo".
    EXPECT_EQ(m_monitor->delegate->commands().prefixes(), QStringList{QStringLiteral("Foo")});

    trash(foo);
    trash(bar);
    // Two bundles are trashed but one post is expected; a wrong one for Foo would land in the same
    // list and fail the comparison.
    settle(1);
    const QString barInTrash = m_trash + QStringLiteral("/Bar.app");
    EXPECT_EQ(m_posted, QStringList{barInTrash});
    EXPECT_EQ(m_shown, QStringList{barInTrash});
}

TEST_F(AppDelegateTest, NothingIsReportedWhileTheOwnBundleIsGone)
{
    const QString app = makeApp(QStringLiteral("Chess.app"));
    start();
    ASSERT_TRUE(QDir(m_ownBundle).removeRecursively());
    trash(app);
    // Asks for one post although none should come: with 0 the wait would end at once, while 1 uses
    // the full two seconds and gives a wrong post time to arrive.
    settle(1);
    EXPECT_TRUE(m_posted.isEmpty());
    EXPECT_TRUE(m_shown.isEmpty());
}

} // namespace
} // namespace purgo::monitor
