#include "platform/FolderWatcher.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace purgo::platform {
namespace {

using Change = FolderWatcher::Change;

class FolderWatcherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_watcher = std::make_unique<FolderWatcher>([this](FolderWatcher *, Change change, const QString &path) {
            m_events.append(FolderWatcher::changeName(change) + QLatin1Char(' ') + QDir(m_dir.path()).relativeFilePath(path));
        });
    }
    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    /// Events until `expected` arrived (or a second passed), then a short settle for extras.
    QStringList waitFor(const QString &expected)
    {
        (void)QTest::qWaitFor([&] { return m_events.contains(expected); }, 2000);
        QTest::qWait(50);
        return std::exchange(m_events, {});
    }

    QTemporaryDir m_dir;
    std::unique_ptr<FolderWatcher> m_watcher;
    QStringList m_events;
};

TEST_F(FolderWatcherTest, FolderEntriesAreWritesReportedOncePerWakeUp)
{
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("Trash/Inner"))));
    ASSERT_TRUE(m_watcher->addPath(path(QStringLiteral("Trash"))));
    EXPECT_FALSE(m_watcher->addPath(path(QStringLiteral("missing"))));
    QTest::qWait(20);
    m_events.clear();

    // Several entries at once: one write for the folder.
    for (const char *name : {"a", "b", "c"}) {
        QFile f(path(QStringLiteral("Trash/") + QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(waitFor(QStringLiteral("write Trash")), QStringList{QStringLiteral("write Trash")});

    // Inside an entry (a file written, a subfolder's entries) the folder hears nothing.
    QFile f(path(QStringLiteral("Trash/a")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("Trash/Inner/deeper"))));
    EXPECT_TRUE(waitFor(QStringLiteral("never")).isEmpty());

    // Moved out is a write too.
    ASSERT_TRUE(QFile::rename(path(QStringLiteral("Trash/b")), path(QStringLiteral("b"))));
    EXPECT_EQ(waitFor(QStringLiteral("write Trash")), QStringList{QStringLiteral("write Trash")});
}

TEST_F(FolderWatcherTest, WatchedItemItselfRenamedDeletedOrChanged)
{
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("Apps/Foo.app"))));
    QFile plist(path(QStringLiteral("Info.plist")));
    ASSERT_TRUE(plist.open(QIODevice::WriteOnly));
    plist.close();
    ASSERT_TRUE(m_watcher->addPath(path(QStringLiteral("Apps/Foo.app"))));
    ASSERT_TRUE(m_watcher->addPath(path(QStringLiteral("Info.plist"))));

    ASSERT_TRUE(plist.open(QIODevice::Append));
    plist.write("1");
    plist.close();
    EXPECT_EQ(waitFor(QStringLiteral("write Info.plist")), QStringList{QStringLiteral("write Info.plist")});

    ASSERT_TRUE(QFile::setPermissions(path(QStringLiteral("Info.plist")), QFile::ReadOwner));
    EXPECT_EQ(waitFor(QStringLiteral("attrib Info.plist")), QStringList{QStringLiteral("attrib Info.plist")});

    ASSERT_TRUE(QDir().rename(path(QStringLiteral("Apps/Foo.app")), path(QStringLiteral("Foo.app"))));
    EXPECT_EQ(waitFor(QStringLiteral("rename Apps/Foo.app")), QStringList{QStringLiteral("rename Apps/Foo.app")});

    ASSERT_TRUE(QFile::remove(path(QStringLiteral("Info.plist"))));
    const QStringList deleted = waitFor(QStringLiteral("delete Info.plist"));
    EXPECT_TRUE(deleted.contains(QStringLiteral("delete Info.plist"))) << qPrintable(deleted.join(QLatin1Char(',')));
    // The kernel dropped the watch of the deleted file.
    (void)QTest::qWaitFor([&] { return !m_watcher->isWatching(path(QStringLiteral("Info.plist"))); }, 1000);
    EXPECT_FALSE(m_watcher->isWatching(path(QStringLiteral("Info.plist"))));
    EXPECT_TRUE(m_watcher->isWatching(path(QStringLiteral("Apps/Foo.app"))));
}

TEST_F(FolderWatcherTest, RemovedPathsAreSilentAndTheDelegateMayChangeWatches)
{
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("A"))));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("B"))));
    ASSERT_TRUE(m_watcher->addPath(path(QStringLiteral("A"))));
    ASSERT_TRUE(m_watcher->addPath(path(QStringLiteral("B"))));
    m_watcher->removePath(path(QStringLiteral("B")));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("B/x"))));
    EXPECT_TRUE(waitFor(QStringLiteral("never")).isEmpty());

    // A delegate that drops every watch while hearing the first of two reports.
    int heard = 0;
    m_watcher = std::make_unique<FolderWatcher>([&](FolderWatcher *watcher, Change, const QString &) {
        ++heard;
        watcher->removeAllPaths();
    });
    ASSERT_TRUE(m_watcher->addPath(path(QStringLiteral("A"))));
    ASSERT_TRUE(m_watcher->addPath(path(QStringLiteral("B"))));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("A/y"))));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("B/y"))));
    (void)QTest::qWaitFor([&] { return heard > 0; }, 2000);
    QTest::qWait(50);
    EXPECT_GE(heard, 1);
    EXPECT_TRUE(m_watcher->watchedPaths().isEmpty());
}

} // namespace
} // namespace purgo::platform
