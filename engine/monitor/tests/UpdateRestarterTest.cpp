#include "engine/monitor/UpdateRestarter.h"

#include "platform/PropertyList.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <sys/resource.h>

// The sanitizer runtimes open files of their own (reports, symbolizer), so a process without
// any file descriptor cannot run under them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PURGO_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define PURGO_SANITIZED 1
#endif
#endif

namespace purgo::monitor {
namespace {

class UpdateRestarterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_apps = m_dir.filePath(QStringLiteral("Applications"));
        m_trash = m_dir.filePath(QStringLiteral("Users/tester/.Trash"));
        m_bundle = m_apps + QStringLiteral("/Purgo.app/Contents/Library/LoginItems/PurgoMonitor.app");
        ASSERT_TRUE(QDir().mkpath(m_bundle + QStringLiteral("/Contents")));
        ASSERT_TRUE(QDir().mkpath(m_trash));
        writeVersion(QStringLiteral("1.2a"));
    }
    void writeVersion(const QString &version) const
    {
        ASSERT_TRUE(platform::PropertyList::writeFile(m_bundle + QStringLiteral("/Contents/Info.plist"),
                                                      QVariantMap{{QStringLiteral("CFBundleVersion"), version}},
                                                      platform::PropertyList::Format::Xml));
    }
    std::unique_ptr<UpdateRestarter> make()
    {
        return std::make_unique<UpdateRestarter>(m_bundle, m_trash, [this] { ++m_quits; });
    }
    /// Lets the watcher's events arrive; true when the restarter quit within the time.
    bool quitsWithin(int ms)
    {
        return QTest::qWaitFor([&] { return m_quits > 0; }, ms);
    }

    QTemporaryDir m_dir;
    QString m_apps, m_trash, m_bundle;
    int m_quits = 0;
};

TEST_F(UpdateRestarterTest, WatchesTheBundleTheEnclosingFolderAndTheTrash)
{
    const auto restarter = make();
    EXPECT_EQ(restarter->lastBuild(), QStringLiteral("1.2a"));
    const QStringList watched = restarter->watchedPaths();
    for (const QString &path : {m_bundle, m_apps, m_trash})
        EXPECT_TRUE(watched.contains(path)) << qPrintable(path);

    // Changes that leave the bundle and its version as they were: nothing.
    writeVersion(QStringLiteral("1.2a"));
    ASSERT_TRUE(QDir().mkpath(m_trash + QStringLiteral("/Other.app")));
    ASSERT_TRUE(QDir().mkpath(m_apps + QStringLiteral("/Another.app")));
    EXPECT_FALSE(quitsWithin(300));
}

TEST_F(UpdateRestarterTest, QuitsOnceOnAnotherVersionEvenByLetterCase)
{
    const auto restarter = make();
    writeVersion(QStringLiteral("1.2A"));
    EXPECT_TRUE(quitsWithin(2000));
    writeVersion(QStringLiteral("1.3"));
    QTest::qWait(100);
    EXPECT_EQ(m_quits, 1);
    EXPECT_TRUE(restarter->hasQuit());
}

TEST_F(UpdateRestarterTest, QuitsWhenTheEnclosingProgramGoesToTheTrash)
{
    const auto restarter = make();
    ASSERT_TRUE(QDir().rename(m_apps + QStringLiteral("/Purgo.app"), m_trash + QStringLiteral("/Purgo.app")));
    EXPECT_TRUE(quitsWithin(2000));
}

TEST_F(UpdateRestarterTest, ABundleAlreadyGoneAtLaunchQuitsAtOnce)
{
    // Started from a copy that was removed before the watch began: no event would ever come.
    ASSERT_TRUE(QDir(m_apps + QStringLiteral("/Purgo.app")).removeRecursively());
    const auto restarter = make();
    EXPECT_EQ(m_quits, 1);
}

TEST_F(UpdateRestarterTest, ABundlePutBackInPlaceIsWatchedItself)
{
    // An installer swaps in a copy of the same build: the watches move with the old folder.
    const auto restarter = make();
    const QString staged = m_apps + QStringLiteral("/PurgoMonitor.app");
    ASSERT_TRUE(QDir().mkpath(staged + QStringLiteral("/Contents")));
    ASSERT_TRUE(QFile::copy(m_bundle + QStringLiteral("/Contents/Info.plist"), staged + QStringLiteral("/Contents/Info.plist")));
    ASSERT_TRUE(QDir().rename(m_bundle, m_trash + QStringLiteral("/PurgoMonitor.app")));
    ASSERT_TRUE(QDir().rename(staged, m_bundle));
    EXPECT_FALSE(quitsWithin(300)) << "the same build is in place";

    // Removing the copy in place is seen, though nothing else around it changes.
    ASSERT_TRUE(QDir(m_bundle).removeRecursively());
    EXPECT_TRUE(quitsWithin(2000));
}

TEST_F(UpdateRestarterTest, ABundleThatCannotBeWatchedQuitsAtOnce)
{
#ifdef PURGO_SANITIZED
    GTEST_SKIP() << "the sanitizer runtime needs file descriptors of its own";
#endif
    // No file can be opened, so no watch can be set: the monitor would never hear of its bundle.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit none = saved;
    none.rlim_cur = 0;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
    auto restarter = make();
    ::setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(m_quits, 1);
    EXPECT_TRUE(restarter->hasQuit());
}

TEST_F(UpdateRestarterTest, UnreadableInfoIsNoVersionChangeAndNoBundlePathNeverQuits)
{
    const auto restarter = make();
    ASSERT_TRUE(QFile::remove(m_bundle + QStringLiteral("/Contents/Info.plist")));
    EXPECT_FALSE(quitsWithin(300));
    EXPECT_FALSE(restarter->checkBundle());

    UpdateRestarter nowhere(QString(), m_trash, [this] { ++m_quits; });
    EXPECT_TRUE(nowhere.watchedPaths().isEmpty());
    EXPECT_EQ(m_quits, 0);
}

} // namespace
} // namespace purgo::monitor
