// The administrator stage of a restore through the real task runner and root side (with a
// stand-in for the elevation program): a file that root took to the Trash and the plain move
// could not put back is moved by the root script with its bytes, mode, owner and times; when
// the rights are refused it stays in the Trash with its status, and counts.
#include "engine/history/log/tests/LogTestSupport.h"
#include "engine/history/restore/HRRestoreOperations.h"
#include "engine/removal-tasks/BashTask.h"
#include "engine/history/restore/tests/RestoreTestSupport.h"
#include "platform/AdminRunner.h"
#include "platform/Bundle.h"
#include "platform/SystemRoot.h"
#include "platform/Trash.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace purgo {
namespace {

class HRRestoreElevationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QDir().mkpath(home() + QStringLiteral("/.Trash"));
        QDir().mkpath(home() + QStringLiteral("/Library/Preferences"));
        QDir().mkpath(root() + QStringLiteral("/Library/Shared"));
        platform::SystemRoot::set(root(), home());
        m_oldHome = qgetenv("HOME");
        m_oldRoot = qgetenv("PURGO_ROOT");
        qputenv("HOME", QFile::encodeName(home()));
        qputenv("PURGO_ROOT", QFile::encodeName(root()));
        const QString bundle = m_dir.path() + QStringLiteral("/Purgo.app");
        test::useRestoreTaskStandIns();
        test::writeRestoreLaunchScript(bundle);
        platform::Bundle::setMainBundlePath(bundle);
    }
    void TearDown() override
    {
        HRRestoreTasks::setPlainMoveForTesting({});
        platform::AdminRunner::setElevationProgramForTesting({});
        platform::Bundle::setMainBundlePath({});
        qputenv("HOME", m_oldHome);
        if (m_oldRoot.isNull())
            qunsetenv("PURGO_ROOT");
        else
            qputenv("PURGO_ROOT", m_oldRoot);
        platform::SystemRoot::reset();
    }

    QString root() const { return m_dir.path() + QStringLiteral("/root"); }
    QString home() const { return root() + QStringLiteral("/Users/tester"); }

    /// The elevation program: a /bin/sh script with `body`.
    void useElevation(const QString &body)
    {
        const QString file = m_dir.path() + QStringLiteral("/bin/fake-sudo");
        test::writeFile(file, ("#!/bin/sh\n" + body + "\n").toUtf8());
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        platform::AdminRunner::setElevationProgramForTesting(file);
    }

    /// A file in the Trash with a mode, an owner and times of its own.
    HRRemovalLogPtr trashed(const QString &name, const QString &original)
    {
        const QString path = home() + QStringLiteral("/.Trash/") + name;
        test::writeFile(path, "bytes of " + name.toUtf8());
        const QByteArray encoded = QFile::encodeName(path);
        ::chmod(encoded.constData(), 0604);
        if (test::isRoot())
            (void)::chown(encoded.constData(), 4321, 4321);
        const timespec times[2] = {{1600000000, 123456789}, {1500000000, 987654321}};
        ::utimensat(AT_FDCWD, encoded.constData(), times, AT_SYMLINK_NOFOLLOW);
        return std::make_shared<HRRemovalLogImpl>(QUrl::fromLocalFile(original), QUrl::fromLocalFile(path), 1);
    }

    /// A file at `original` with a mode, an owner and times of its own, taken to the Trash by the
    /// root side as a removal does (and so in its record). Needs root.
    HRRemovalLogPtr takenByRoot(const QString &original)
    {
        test::writeFile(original, "bytes of " + QFileInfo(original).fileName().toUtf8());
        const QByteArray encoded = QFile::encodeName(original);
        ::chmod(encoded.constData(), 0604);
        (void)::chown(encoded.constData(), 4321, 4321);
        const timespec times[2] = {{1600000000, 123456789}, {1500000000, 987654321}};
        ::utimensat(AT_FDCWD, encoded.constData(), times, AT_SYMLINK_NOFOLLOW);
        struct stat st {};
        EXPECT_EQ(::lstat(encoded.constData(), &st), 0);
        const QString trash = home() + QStringLiteral("/.Trash");
        QByteArray report;
        EXPECT_EQ(platform::PreparedItemsRequest::perform(
                      {"trash", "4321",
                       platform::PreparedItemsRequest::encodeItem(
                           platform::PreparedItem{original, platform::FileIdentity{quint64(st.st_dev), quint64(st.st_ino)}}, trash)},
                      &report),
                  0)
            << report.constData();
        const QString trashed = trash + QLatin1Char('/') + QFileInfo(original).fileName();
        // Root working on the tree keeps its record there, for the root script too.
        EXPECT_TRUE(test::recordsNaming(trashed).tree);
        EXPECT_FALSE(test::recordsNaming(trashed).machine);
        return std::make_shared<HRRemovalLogImpl>(QUrl::fromLocalFile(original), QUrl::fromLocalFile(trashed), 1);
    }

    static std::pair<QList<HRRemovalLogPtr>, qint64> restore(const QList<HRRemovalLogPtr> &items)
    {
        auto manager = std::make_shared<HRRestoreOperationManagerImpl>();
        std::atomic_bool done = false;
        qint64 failed = -1;
        manager->restore(items, [&](const QList<HRRemovalLogPtr> &, qint64 notRestored) {
            failed = notRestored;
            done = true;
        });
        EXPECT_TRUE(test::waitUntil([&] { return done.load(); }, 60000));
        // The scripts a restore starts without waiting for them end before the process does.
        EXPECT_TRUE(test::waitUntil([] { return BashTasksManager::shared()->runningTaskCount() == 0; }, 60000));
        return {items, failed};
    }

    QTemporaryDir m_dir;
    QByteArray m_oldHome;
    QByteArray m_oldRoot;
};

// Declared first: the root side, once started, serves later scripts of the same process.
TEST_F(HRRestoreElevationTest, RefusedRightsLeaveTheItemsInTheTrashAndCountThem)
{
    useElevation(QStringLiteral("exit 1"));
    const auto first = trashed(QStringLiteral("one"), root() + QStringLiteral("/Library/Shared/one"));
    const auto second = trashed(QStringLiteral("two"), root() + QStringLiteral("/Library/Shared/two"));
    HRRestoreTasks::setPlainMoveForTesting([](const QString &, const QString &) -> platform::Result<void> {
        return platform::Error::platform(platform::Error::PermissionDenied, QStringLiteral("denied"));
    });
    const auto [items, failed] = restore({first, second});
    EXPECT_EQ(failed, 2);
    for (const auto &item : {first, second}) {
        EXPECT_EQ(item->status(), HRRemovalLogStatus::restorationCompletedWithError(HRRemovalLogStatusError::permissionDenied));
        EXPECT_TRUE(QFile::exists(item->sourceURL().toLocalFile()));
        EXPECT_FALSE(QFile::exists(item->destURL().toLocalFile()));
    }
}

TEST_F(HRRestoreElevationTest, TheRootScriptMovesWhatThePlainMoveCouldNotWithItsAttributes)
{
    if (!test::isRoot())
        GTEST_SKIP() << "the root script puts back what root recorded taking: it needs root";
    useElevation(QStringLiteral("exec \"$@\""));
    const QString dest = root() + QStringLiteral("/Library/Shared/a \"quoted\" $name.txt");
    const auto item = takenByRoot(dest);
    struct stat before {};
    ASSERT_EQ(::lstat(QFile::encodeName(item->sourceURL().toLocalFile()).constData(), &before), 0);
    // The user side may not write there: the plain move fails.
    HRRestoreTasks::setPlainMoveForTesting([](const QString &, const QString &) -> platform::Result<void> {
        return platform::Error::platform(platform::Error::PermissionDenied, QStringLiteral("denied"));
    });

    const auto [items, failed] = restore({item});
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(item->status(), HRRemovalLogStatus::restored());
    EXPECT_FALSE(QFile::exists(item->sourceURL().toLocalFile()));
    struct stat after {};
    ASSERT_EQ(::lstat(QFile::encodeName(dest).constData(), &after), 0); // before reading it
    EXPECT_EQ(test::readFile(dest), QByteArray("bytes of a \"quoted\" $name.txt"));
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_atim.tv_sec, before.st_atim.tv_sec);
    EXPECT_EQ(after.st_atim.tv_nsec, before.st_atim.tv_nsec);
}

} // namespace
} // namespace purgo
