/*
 * Checks how a path is traced to its volume, and how that volume's Trash is examined, made and
 * repaired. Most tests damage or remove the Trash, ask the resolver which volumes are affected,
 * repair, and look again. The order of these calls matters: asking for the usable Trash can itself
 * make the folder, so a check that it is missing has to come first. Paths are mapped through the
 * system root, and volumes are reported by their root path in that mapped form.
 */
#include "engine/removal-engine/TrashFolders.h"

#include "platform/FileSystem.h"
#include "platform/SystemRoot.h"
#include "platform/Trash.h"
#include "engine/removal-engine/tests/EngineTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>


namespace purgo::test {
namespace {

class TrashFoldersTest : public EngineFixture
{
protected:
    QString physical(const QString &logicalPath) const { return platform::SystemRoot::toPhysical(logicalPath); }
};

TEST_F(TrashFoldersTest, VolumeRootOfAPath)
{
    struct Row
    {
        const char *path;
        const char *root; // logical; "/" is the system volume
    };
    // The root is the first name below "/Volumes", however deep the path goes, and a trailing
    // slash changes nothing. "/Volumes" itself, a longer name such as "/VolumesX" and a "Volumes"
    // further down all belong to the system volume.
    const Row rows[] = {
        {"/Volumes/Backup/Apps/Tool.app", "/Volumes/Backup"},
        {"/Volumes/Backup", "/Volumes/Backup"},
        {"/Volumes/Backup/", "/Volumes/Backup"},
        {"/Applications/Tool.app", "/"},
        {"/Volumes", "/"},
        {"/Users/a/Library/x", "/"},
        {"/VolumesX/Backup/y", "/"},
        {"/Applications/Volumes/Backup", "/"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.path);
        // Both sides are mapped, since the function takes and returns physical paths.
        EXPECT_EQ(volumeRootOfPath(physical(QString::fromUtf8(row.path))), physical(QString::fromUtf8(row.root)));
    }
}

TEST_F(TrashFoldersTest, CollectorKeepsEachVolumeOnce)
{
    VolumesCollector collector;
    collector.addItem(TestFileItem(physical(QStringLiteral("/Volumes/Backup/a"))));
    collector.addItem(TestFileItem(physical(QStringLiteral("/Volumes/Backup/b/c"))));
    collector.addItem(TestFileItem(home() + QStringLiteral("/Library/x")));
    collector.addItem(TestFileItem(QString())); // an item without a path adds nothing
    // Four items give two entries: the first two share a volume, the third lies on the system
    // volume.
    EXPECT_EQ(collector.urls(), (QSet<QString>{physical(QStringLiteral("/Volumes/Backup")), root()}));
}

TEST_F(TrashFoldersTest, MissingTrashOfTheSystemVolumeIsMadeByTheRepair)
{
    ASSERT_TRUE(QDir(home() + QStringLiteral("/.Trash")).removeRecursively());
    const QString file = home() + QStringLiteral("/Library/x");
    writeFile(file, "x");
    TrashPathResolver resolver;
    // Asking for the usable Trash makes it, as the file manager does.
    ASSERT_TRUE(resolver.repairTrashFoldersForUrls({file}).ok());
    EXPECT_TRUE(QFileInfo(home() + QStringLiteral("/.Trash")).isDir());
    EXPECT_TRUE(resolver.volumesWithCorruptedOrLockedTrashWithUrls({file}).isEmpty());
}

TEST_F(TrashFoldersTest, AFileWhereTheTrashBelongsMakesTheVolumeUnusableUntilRepaired)
{
    ASSERT_TRUE(QDir(home() + QStringLiteral("/.Trash")).removeRecursively());
    // A plain file now holds the name that the folder needs, so the folder cannot be made until
    // the file is gone.
    writeFile(home() + QStringLiteral("/.Trash"), "not a folder");
    const QString file = home() + QStringLiteral("/Library/x");
    writeFile(file, "x");
    TrashPathResolver resolver;
    EXPECT_FALSE(resolver.usableTrashFolder(file).has_value());
    EXPECT_EQ(resolver.volumesWithCorruptedOrLockedTrashWithUrls({file}), QSet<QString>{root()});
    // The repair deletes the file and succeeds without making the folder in the same step.
    ASSERT_TRUE(resolver.repairVolumeRoot(root()).ok());
    // Checked before the next call, which makes the folder and would hide what the repair alone
    // did.
    EXPECT_FALSE(platform::FileSystem::exists(home() + QStringLiteral("/.Trash")));
    EXPECT_TRUE(resolver.usableTrashFolder(file).has_value());
}

TEST_F(TrashFoldersTest, AFileNamedTrashesOnAnotherVolumeIsDeleted)
{
    // Another file system stands in for an external disk: "/Volumes/Backup" links to it.
    QTemporaryDir shm(QStringLiteral("/dev/shm/purgo-volume-XXXXXX"));
    // Different device numbers prove that the two folders are on separate file systems; on the
    // same one the link would not behave like another disk.
    if (!shm.isValid() || platform::FileSystem::fileIdentity(shm.path()).device
                              == platform::FileSystem::fileIdentity(home()).device)
        GTEST_SKIP() << "no second file system (/dev/shm) to act as another volume";
    const QString volume = physical(QStringLiteral("/Volumes/Backup"));
    // Only the parent is made: the last name has to stay free for the link.
    QDir().mkpath(QFileInfo(volume).path());
    ASSERT_TRUE(QFile::link(shm.path(), volume));
    // While it is set, the finder answers with this folder for any path. The lambda keeps its own
    // copy of the path.
    platform::Trash::setVolumeRootFinderForTesting([shm = shm.path()](const QString &) { return shm; });
    writeFile(shm.path() + QStringLiteral("/Apps/Tool.app/Contents/Info.plist"), "<plist/>");
    writeFile(shm.path() + QStringLiteral("/.Trashes"), "junk");
    const QString item = volume + QStringLiteral("/Apps/Tool.app");

    TrashPathResolver resolver;
    // The volume is named by the path of the link, as the item was given, and not by the folder it
    // leads to.
    EXPECT_EQ(resolver.volumesWithoutUsableTrash({item}), QSet<QString>{volume});
    ASSERT_TRUE(resolver.repairTrashFoldersForUrls({item}).ok());
    EXPECT_FALSE(platform::FileSystem::exists(shm.path() + QStringLiteral("/.Trashes")));
    // The next look makes the folder.
    EXPECT_TRUE(resolver.usableTrashFolder(item).has_value());
    EXPECT_TRUE(QFileInfo(shm.path() + QStringLiteral("/.Trashes")).isDir());
    // The finder is not tied to the fixture, so it has to be cleared here or later tests would get
    // a folder that no longer exists.
    platform::Trash::setVolumeRootFinderForTesting({});
}

TEST_F(TrashFoldersTest, ALockedTrashIsReportedButNotRepaired)
{
    const QString trash = home() + QStringLiteral("/.Trash");
    const QString file = home() + QStringLiteral("/Library/x");
    writeFile(file, "x");
    // Setting the flag can fail, and without it the Trash would be an ordinary usable one.
    if (!setLocked(trash, true))
        GTEST_SKIP() << "the file system keeps no immutable flag";
    TrashPathResolver resolver;
    // The two queries part here: a locked Trash counts as corrupted or locked, yet not as missing
    // a usable Trash. The repair therefore reports success and leaves the lock, as the last query
    // confirms.
    EXPECT_EQ(resolver.volumesWithCorruptedOrLockedTrashWithUrls({file}), QSet<QString>{root()});
    EXPECT_TRUE(resolver.volumesWithoutUsableTrash({file}).isEmpty());
    EXPECT_TRUE(resolver.repairTrashFoldersForUrls({file}).ok());
    EXPECT_TRUE(resolver.volumesWithCorruptedOrLockedTrashWithUrls({file}).contains(root()));
    // An immutable folder cannot be deleted, so the lock has to go before the test's files are
    // cleared away.
    ASSERT_TRUE(setLocked(trash, false));
}

} // namespace
} // namespace purgo::test
