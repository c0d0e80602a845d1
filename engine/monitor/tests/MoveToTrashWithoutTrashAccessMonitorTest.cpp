#include "engine/monitor/AppsInTrashWatcher.h"

#include "platform/Clock.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace purgo::monitor {
namespace {

/// A root with the system's and the user's Applications folders and the user's Trash, watched
/// without Trash access; reports are the accepted bundles' paths relative to the Trash.
class WithoutTrashAccessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_home = m_dir.filePath(QStringLiteral("Users/tester"));
        m_trash = m_home + QStringLiteral("/.Trash");
        m_apps = m_dir.filePath(QStringLiteral("Applications"));
        m_userApps = m_home + QStringLiteral("/Applications");
        ASSERT_TRUE(QDir().mkpath(m_trash));
        ASSERT_TRUE(QDir().mkpath(m_apps));
        platform::SystemRoot::set(m_dir.path(), m_home);
        m_clock = std::make_shared<platform::ManualClock>();
        platform::Clock::setDefaultClock(m_clock);
    }
    void TearDown() override
    {
        m_watcher.reset();
        m_clock->cancelAllTimers();
        platform::Clock::setDefaultClock(nullptr);
        platform::SystemRoot::reset();
    }

    QString makeApp(const QString &relative, const QString &identifier = QStringLiteral("com.example.app")) const
    {
        const QString path = m_dir.filePath(relative);
        EXPECT_TRUE(QDir().mkpath(path + QStringLiteral("/Contents/MacOS")));
        EXPECT_TRUE(platform::PropertyList::writeFile(path + QStringLiteral("/Contents/Info.plist"),
                                                      QVariantMap{{QStringLiteral("CFBundleIdentifier"), identifier}},
                                                      platform::PropertyList::Format::Xml));
        return path;
    }
    void start()
    {
        m_watcher = std::make_unique<AppsInTrashWatcher>(
            [this](const platform::BundlePtr &bundle) { m_reports.append(QDir(m_trash).relativeFilePath(bundle->bundlePath())); },
            false, m_trash, QStringList{m_userApps, m_apps});
        ASSERT_TRUE(m_watcher->monitor());
        ASSERT_FALSE(m_watcher->trashWatcher());
    }
    void move(const QString &from, const QString &to) const
    {
        ASSERT_TRUE(QDir().rename(m_dir.filePath(from), m_dir.filePath(to))) << from.toStdString();
    }
    /// Lets the folders' events arrive, then moves time on by `ms`.
    void settle(qint64 ms)
    {
        QTest::qWait(60);
        QCoreApplication::processEvents();
        m_clock->advance(ms);
        QCoreApplication::processEvents();
    }
    QStringList takeReports() { return std::exchange(m_reports, {}); }

    QTemporaryDir m_dir;
    QString m_home, m_trash, m_apps, m_userApps;
    std::shared_ptr<platform::ManualClock> m_clock;
    std::unique_ptr<AppsInTrashWatcher> m_watcher;
    QStringList m_reports;
};

TEST_F(WithoutTrashAccessTest, MovesIntoTheTrashAreReportedFiveSecondsLater)
{
    makeApp(QStringLiteral("Applications/Foo.app"), QStringLiteral("com.example.foo"));
    makeApp(QStringLiteral("Applications/Bar.app"), QStringLiteral("com.example.bar"));
    makeApp(QStringLiteral("Applications/Games/Chess.app"), QStringLiteral("com.example.chess"));
    makeApp(QStringLiteral("Applications/Games/Board/Go.app"), QStringLiteral("com.example.go"));
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("Applications/Games/Empty"))));
    start();
    MoveToTrashWithoutTrashAccessMonitor *monitor = m_watcher->monitor();
    EXPECT_EQ(monitor->submonitors().size(), 2U); // the user's folder first, though it is missing
    EXPECT_EQ(monitor->submonitors()[1]->applicationsCount(), 4);

    // Foo.app to the Trash: reported after 5.0 s, not before.
    move(QStringLiteral("Applications/Foo.app"), QStringLiteral("Users/tester/.Trash/Foo.app"));
    settle(4900);
    EXPECT_TRUE(takeReports().isEmpty());
    settle(100);
    EXPECT_EQ(takeReports(), QStringList{QStringLiteral("Foo.app")});

    // Into Games: not reported; renamed in place: not reported; deleted: not reported.
    move(QStringLiteral("Applications/Bar.app"), QStringLiteral("Applications/Games/Bar.app"));
    settle(5000);
    move(QStringLiteral("Applications/Games/Bar.app"), QStringLiteral("Applications/Games/Baz.app"));
    settle(5000);
    EXPECT_TRUE(takeReports().isEmpty());
    // The renamed bundle is tracked under its new name: its move to the Trash is seen.
    move(QStringLiteral("Applications/Games/Baz.app"), QStringLiteral("Users/tester/.Trash/Baz.app"));
    settle(5000);
    EXPECT_EQ(takeReports(), QStringList{QStringLiteral("Baz.app")});

    // The whole Games folder to the Trash: its bundles at both depths, found inside it.
    move(QStringLiteral("Applications/Games"), QStringLiteral("Users/tester/.Trash/Games"));
    settle(5000);
    QStringList reports = takeReports();
    reports.sort();
    EXPECT_EQ(reports, (QStringList{QStringLiteral("Games/Board/Go.app"), QStringLiteral("Games/Chess.app")}));
    EXPECT_EQ(monitor->submonitors()[1]->applicationsCount(), 0);
}

TEST_F(WithoutTrashAccessTest, GoneOrUntrackedBundlesAreNotReported)
{
    makeApp(QStringLiteral("Applications/Gone.app"), QStringLiteral("com.example.gone"));
    makeApp(QStringLiteral("Applications/Quick.app"), QStringLiteral("com.example.quick"));
    makeApp(QStringLiteral("Elsewhere/Linked.app"), QStringLiteral("com.example.linked"));
    makeApp(QStringLiteral("Applications/Backups.backupdb/Saved.app"), QStringLiteral("com.example.saved"));
    ASSERT_TRUE(QFile::link(m_dir.filePath(QStringLiteral("Elsewhere/Linked.app")), m_dir.filePath(QStringLiteral("Applications/Linked.app"))));
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("Applications/Tools/Deep"))));
    start();
    const int listings = m_watcher->monitor()->listingCount();

    // Nothing happens: nothing is listed.
    settle(60'000);
    EXPECT_EQ(m_watcher->monitor()->listingCount(), listings);

    // Deleted permanently.
    ASSERT_TRUE(QDir(m_dir.filePath(QStringLiteral("Applications/Gone.app"))).removeRecursively());
    // Trashed and the Trash emptied within 5.0 s.
    move(QStringLiteral("Applications/Quick.app"), QStringLiteral("Users/tester/.Trash/Quick.app"));
    settle(1000);
    ASSERT_TRUE(QDir(m_trash + QStringLiteral("/Quick.app")).removeRecursively());
    settle(5000);
    // A level-2 folder without applications is not observed: a bundle added there later is not
    // tracked, so its move to the Trash goes unseen.
    makeApp(QStringLiteral("Applications/Tools/Deep/Late.app"), QStringLiteral("com.example.late"));
    settle(100);
    move(QStringLiteral("Applications/Tools/Deep/Late.app"), QStringLiteral("Users/tester/.Trash/Late.app"));
    settle(5000);
    // Reached through a link, or in a backup folder: never tracked.
    move(QStringLiteral("Elsewhere/Linked.app"), QStringLiteral("Users/tester/.Trash/Linked.app"));
    move(QStringLiteral("Applications/Backups.backupdb/Saved.app"), QStringLiteral("Users/tester/.Trash/Saved.app"));
    settle(5000);
    EXPECT_EQ(takeReports(), QStringList());

    // A folder made later at level 1 is observed from then on.
    makeApp(QStringLiteral("Applications/Tools/Hammer.app"), QStringLiteral("com.example.hammer"));
    settle(100);
    move(QStringLiteral("Applications/Tools/Hammer.app"), QStringLiteral("Users/tester/.Trash/Hammer.app"));
    settle(5000);
    EXPECT_EQ(takeReports(), QStringList{QStringLiteral("Hammer.app")});
}

TEST_F(WithoutTrashAccessTest, TheTreeStopsAtItsLevelBound)
{
    QString deep = QStringLiteral("Applications");
    for (int level = 1; level <= MoveToTrashWithoutTrashAccessMonitor::MaxLevels + 2; ++level)
        deep += QStringLiteral("/L%1").arg(level);
    makeApp(deep + QStringLiteral("/Deep.app"));
    start();
    // The top folder, the missing user folder aside, and one object per level below the bound.
    EXPECT_EQ(m_watcher->monitor()->folderObjectCount(), 1 + MoveToTrashWithoutTrashAccessMonitor::MaxLevels);
}

} // namespace
} // namespace purgo::monitor
