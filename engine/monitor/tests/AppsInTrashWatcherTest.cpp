/*
 * Drives an AppsInTrashWatcher over a real temporary Trash folder and checks which bundles it
 * reports, and when. Bundles move on disk while time comes from a manual clock, so settle() joins
 * the two: it waits for real file events, then advances the clock. Reports collect as paths
 * relative to the Trash, and takeReports() empties them between steps. The last test calls the
 * folder search directly, without a watcher.
 */
#include "engine/monitor/AppsInTrashWatcher.h"

#include "platform/Clock.h"
#include "platform/PropertyList.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace purgo::monitor {
namespace {

class TrashWatchingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Installed before start() creates the watcher, so that its delays follow this clock and
        // not real time.
        m_clock = std::make_shared<platform::ManualClock>();
        platform::Clock::setDefaultClock(m_clock);
        m_trash = m_dir.filePath(QStringLiteral("Users/tester/.Trash"));
        m_apps = m_dir.filePath(QStringLiteral("Applications"));
        ASSERT_TRUE(QDir().mkpath(m_trash));
        ASSERT_TRUE(QDir().mkpath(m_apps));
    }
    void TearDown() override
    {
        // The watcher goes while the manual clock is still the default one; its callback also
        // writes to m_reports, which must outlive it.
        m_watcher.reset();
        m_clock->cancelAllTimers();
        platform::Clock::setDefaultClock(nullptr);
    }

    /// A bundle with an Info.plist; `identifier` empty leaves the identifier out.
    QString makeApp(const QString &relative, const QString &identifier = QStringLiteral("com.example.app")) const
    {
        const QString path = m_dir.filePath(relative);
        EXPECT_TRUE(QDir().mkpath(path + QStringLiteral("/Contents/MacOS")));
        QVariantMap info;
        if (!identifier.isEmpty())
            info.insert(QStringLiteral("CFBundleIdentifier"), identifier);
        EXPECT_TRUE(platform::PropertyList::writeFile(path + QStringLiteral("/Contents/Info.plist"), info,
                                                      platform::PropertyList::Format::Xml));
        return path;
    }
    void start()
    {
        // With `true` the watcher has a trashWatcher(), which settle() and the listing counts
        // depend on.
        m_watcher = std::make_unique<AppsInTrashWatcher>(
            [this](const platform::BundlePtr &bundle) { m_reports.append(QDir(m_trash).relativeFilePath(bundle->bundlePath())); },
            true, m_trash);
        ASSERT_TRUE(m_watcher->trashWatcher()->isWatching());
    }
    void move(const QString &from, const QString &toInTrash) const
    {
        // A rename brings the bundle into the Trash in one step, contents included. It fails when
        // the target name is already taken.
        ASSERT_TRUE(QDir().rename(m_dir.filePath(from), m_trash + QLatin1Char('/') + toInTrash));
    }
    /// Lets the watcher's events arrive, then moves time on and runs what fell due.
    void settle(qint64 ms)
    {
        // Real time for the file events. The manual clock stands still here, so a delay started by
        // an event counts from before the advance below.
        QTest::qWait(60);
        m_clock->advance(ms);
        QCoreApplication::processEvents();
        // The advance may have started a folder search. Its end is awaited for at most 2 s of real
        // time, and the events it leaves are processed afterwards; a timeout shows only in the
        // test's own expectations.
        DirectoryWatcher *dw = m_watcher->trashWatcher();
        (void)QTest::qWaitFor([dw] { return dw->pendingSearches() == 0; }, 2000);
        QCoreApplication::processEvents();
    }
    QStringList takeReports() { return std::exchange(m_reports, {}); }

    QTemporaryDir m_dir;
    std::shared_ptr<platform::ManualClock> m_clock;
    QString m_trash, m_apps;
    std::unique_ptr<AppsInTrashWatcher> m_watcher;
    QStringList m_reports;
};

TEST_F(TrashWatchingTest, DropsAreReportedOnceTwoSecondsAfterTheLastChange)
{
    makeApp(QStringLiteral("Applications/Foo.app"));
    makeApp(QStringLiteral("Applications/Bar.app"));
    makeApp(QStringLiteral("Applications/Baz.app"));
    start();
    const int listedAtStart = m_watcher->trashWatcher()->listingCount();

    move(QStringLiteral("Applications/Foo.app"), QStringLiteral("Foo.app"));
    // 1999 + 1 = 2000 ms: the report is due exactly at the second call, not a millisecond earlier.
    settle(1999);
    EXPECT_TRUE(takeReports().isEmpty());
    settle(1);
    EXPECT_EQ(takeReports(), QStringList{QStringLiteral("Foo.app")});

    // Two drops 1.5 s apart: one refresh, one report each.
    move(QStringLiteral("Applications/Bar.app"), QStringLiteral("Bar.app"));
    settle(1500);
    move(QStringLiteral("Applications/Baz.app"), QStringLiteral("Baz.app"));
    // Now 3000 ms have passed since Bar.app but only 1500 since Baz.app. That nothing is reported
    // shows that the second drop restarted the wait; 500 ms more complete it.
    settle(1500);
    EXPECT_TRUE(takeReports().isEmpty());
    settle(500);
    EXPECT_EQ(takeReports(), (QStringList{QStringLiteral("Bar.app"), QStringLiteral("Baz.app")}));
    // Two listings for three drops: one for Foo.app, one shared by Bar.app and Baz.app.
    EXPECT_EQ(m_watcher->trashWatcher()->listingCount(), listedAtStart + 2);

    // Emptying the Trash reports nothing; without events nothing is listed.
    for (const QString &name : QDir(m_trash).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        ASSERT_TRUE(QDir(m_trash + QLatin1Char('/') + name).removeRecursively());
    settle(2000);
    EXPECT_TRUE(takeReports().isEmpty());
    const int listed = m_watcher->trashWatcher()->listingCount();
    settle(10000);
    EXPECT_EQ(m_watcher->trashWatcher()->listingCount(), listed);
}

TEST_F(TrashWatchingTest, FoldersAreSearchedOutermostBundlesOnly)
{
    makeApp(QStringLiteral("Applications/Games/One.app"));
    makeApp(QStringLiteral("Applications/Games/Two/Two.app"));
    makeApp(QStringLiteral("Applications/Games/Two/Three/Three.app"));
    makeApp(QStringLiteral("Applications/Games/Two/Three/Three.app/Contents/Helpers/Inner.app"));
    makeApp(QStringLiteral("Applications/Outer.app"));
    makeApp(QStringLiteral("Applications/Outer.app/Contents/Library/Inner.app"));
    makeApp(QStringLiteral("Applications/NoId.app"), QString());
    makeApp(QStringLiteral("Applications/Later.app"));
    start();

    move(QStringLiteral("Applications/Games"), QStringLiteral("Games"));
    move(QStringLiteral("Applications/Outer.app"), QStringLiteral("Outer.app"));
    move(QStringLiteral("Applications/NoId.app"), QStringLiteral("NoId.app"));
    settle(2000);
    EXPECT_EQ(takeReports(), QStringList{QStringLiteral("Outer.app")}); // the bundle at once, no identifier: none
    // Bundles inside a dropped folder take a further 2000 ms. Neither Inner.app appears in the two
    // lists, because a bundle's own contents are not reported separately.
    settle(2000);
    EXPECT_EQ(takeReports(), (QStringList{QStringLiteral("Games/One.app"), QStringLiteral("Games/Two/Two.app"),
                                          QStringLiteral("Games/Two/Three/Three.app")}));

    // A bundle moved into a folder already in the Trash: the Trash itself does not change.
    move(QStringLiteral("Applications/Later.app"), QStringLiteral("Games/Later.app"));
    // 4000 ms cover the wait for a direct drop and the further one for a folder search, so the
    // empty result does not come from stopping too early.
    settle(4000);
    EXPECT_TRUE(takeReports().isEmpty());
}

TEST_F(TrashWatchingTest, FolderSearchStopsAtItsDepthBound)
{
    QString deep = m_dir.filePath(QStringLiteral("deep"));
    // Far.app ends up below MaxSearchDepth + 2 nested folders, past the bound, while Near.app lies
    // directly in the start folder. Neither has an Info.plist, so the search finds Near.app
    // without one.
    for (int i = 0; i < DirectoryWatcher::MaxSearchDepth + 2; ++i)
        deep += QStringLiteral("/d");
    ASSERT_TRUE(QDir().mkpath(deep + QStringLiteral("/Far.app")));
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("deep/Near.app"))));
    // The link leads back to its own parent. A search that followed it would list Near.app again
    // below "deep/loop"; the single expected result rules that out.
    ASSERT_TRUE(QFile::link(m_dir.filePath(QStringLiteral("deep")), m_dir.filePath(QStringLiteral("deep/loop"))));
    EXPECT_EQ(DirectoryWatcher::searchFolderForApps(m_dir.filePath(QStringLiteral("deep"))),
              QStringList{m_dir.filePath(QStringLiteral("deep/Near.app"))});
}

} // namespace
} // namespace purgo::monitor
