/*
 * Checks how FinderRemoverItem judges why a file resists removal. The first tests feed sets of
 * error kinds straight into the static functions, to fix which group wins and whether that group
 * may go into a second removal pass. The fixture tests then build items on real files, with the
 * volume's facts replaced or the immutable flag set, and compare the kinds each item recorded.
 * Tests that lock something unlock it again before judging, so that clean-up can delete it, and
 * are skipped where the flag cannot be set.
 */
#include "engine/removal-engine/FinderRemoverItem.h"

#include "platform/FileSystem.h"
#include "engine/removal-engine/tests/EngineTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>


#include <sys/stat.h>

namespace purgo::test {
namespace {

using Kind = RemoveErrorType;
using Group = GroupType;

TEST(FinderRemoverItemGroups, KindsDecideTheGroupAndTheGroupDecidesTheSecondPass)
{
    struct Row
    {
        const char *name;
        QSet<Kind> kinds;
        Group group;
        bool inTrashRun;
        bool inPermanentRun;
    };
    // The mixed rows fix the order of precedence. A read-only disk beats a network disk, a network
    // disk or a hard-link folder beats a lock, a lock beats read-only access, and read-only access
    // beats the bare missing right. The last two columns are the answers for a run to the Trash
    // and for a permanent run; a hard-link folder, for example, is refused in the first and
    // accepted in the second.
    const Row rows[] = {
        {"nothing recorded", {}, Group::Unknown, false, true},
        {"no right to delete", {Kind::HaventRightToDelete}, Group::HaventRightToDelete, true, true},
        {"read-only folder", {Kind::FolderHasReadOnlyAccess, Kind::HaventRightToDelete}, Group::ReadOnlyAccess, true, true},
        {"read-only parent", {Kind::ParentFolderHasReadOnlyAccess}, Group::ReadOnlyAccess, true, true},
        {"no Trash on the disk", {Kind::DiskHasntTrash, Kind::HaventRightToDelete}, Group::ReadOnlyAccess, true, true},
        {"locked file in read-only folder", {Kind::FileLocked, Kind::ParentFolderHasReadOnlyAccess}, Group::LockedFiles, true, true},
        {"locked parent", {Kind::ParentFolderLocked}, Group::LockedFiles, true, true},
        {"hard-link folder", {Kind::FolderWithHardLink, Kind::FileLocked}, Group::HardLinkFolder, false, true},
        {"network disk, locked", {Kind::RemoteDisk, Kind::FileLocked}, Group::NetworkDisk, false, true},
        {"read-only disk", {Kind::ReadOnlyDisk, Kind::RemoteDisk}, Group::ReadOnlyDisk, false, false},
        {"read-only NTFS", {Kind::ReadOnlyDisk, Kind::ReadOnlyNTFSDisk, Kind::DiskHasntTrash}, Group::ReadOnlyNTFSDisk, false, false},
        // The NTFS kind alone, without the read-only kind, is not a read-only disk.
        {"NTFS kind alone", {Kind::ReadOnlyNTFSDisk}, Group::Unknown, false, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const Group group = FinderRemoverItem::groupForErrorTypes(row.kinds);
        EXPECT_EQ(int(group), int(row.group));
        EXPECT_EQ(FinderRemoverItem::isCanBeRemovedPermanently(group, false), row.inTrashRun);
        EXPECT_EQ(FinderRemoverItem::isCanBeRemovedPermanently(group, true), row.inPermanentRun);
    }
    // NotRemoved is tested apart from the table, since no row's set of kinds leads to it.
    EXPECT_FALSE(FinderRemoverItem::isCanBeRemovedPermanently(Group::NotRemoved, true));
}

TEST(FinderRemoverItemGroups, RawValuesAndContainment)
{
    // The raw values run from 0 to 9. The two values just outside, 10 and -1, must give no kind at
    // all instead of being cast to an invalid one.
    EXPECT_EQ(removeErrorTypeFromRawValue(0), Kind::ParentFolderHasReadOnlyAccess);
    EXPECT_EQ(removeErrorTypeFromRawValue(9), Kind::HaventRightToDelete);
    EXPECT_FALSE(removeErrorTypeFromRawValue(10).has_value());
    EXPECT_FALSE(removeErrorTypeFromRawValue(-1).has_value());
    // The second set must lie within the first. An empty second set is contained in anything, even
    // in another empty set.
    EXPECT_TRUE(FinderRemoverItem::containsAll({}, {}));
    EXPECT_FALSE(FinderRemoverItem::containsAll({}, {Kind::FileLocked}));
    EXPECT_TRUE(FinderRemoverItem::containsAll({Kind::FileLocked, Kind::RemoteDisk}, {Kind::RemoteDisk}));
    EXPECT_FALSE(FinderRemoverItem::containsAll({Kind::FileLocked}, {Kind::FileLocked, Kind::RemoteDisk}));
}

class FinderRemoverItemTest : public EngineFixture
{
protected:
    void TearDown() override
    {
        // The replaced reader is static and would otherwise give its false facts to later tests.
        // It is cleared before the base fixture cleans up.
        platform::FileSystem::setVolumeFactsReaderForTesting({});
        EngineFixture::TearDown();
    }
    /// Makes every item's volume look like `facts`.
    static void useVolume(const platform::VolumeFacts &facts)
    {
        // The facts are captured by value and the path is ignored, so the same volume is reported
        // for whatever file an item asks about.
        platform::FileSystem::setVolumeFactsReaderForTesting(
            [facts](const QString &) { return platform::Result<platform::VolumeFacts>(facts); });
    }
    static bool lock(const QString &path) { return setLocked(path, true); }
    static void unlock(const QString &path) { (void)setLocked(path, false); }
};

TEST_F(FinderRemoverItemTest, NoPathOrAVanishedFileRecordsNothing)
{
    // With no kinds recorded the group is Unknown, which is refused in a Trash run but accepted in
    // a permanent one.
    const FinderRemoverItem none(std::nullopt);
    EXPECT_TRUE(none.errorTypes().isEmpty());
    EXPECT_EQ(int(none.removeGroupType()), int(Group::Unknown));
    EXPECT_FALSE(none.isCanBeRemovedPermanently(false));
    EXPECT_TRUE(none.isCanBeRemovedPermanently(true));
    const FinderRemoverItem gone(home() + QStringLiteral("/gone"));
    EXPECT_TRUE(gone.errorTypes().isEmpty());
}

TEST_F(FinderRemoverItemTest, APlainFileOnTheRootVolumeHasNothingAgainstIt)
{
    const QString file = home() + QStringLiteral("/Library/plain");
    writeFile(file, "x");
    const FinderRemoverItem item(file);
    EXPECT_TRUE(item.errorTypes().isEmpty()) << "the Trash check is skipped on the root volume";
    // Folders have two or more links here; that is not a directory hard link.
    QDir().mkpath(home() + QStringLiteral("/Library/folder/sub"));
    EXPECT_FALSE(FinderRemoverItem(home() + QStringLiteral("/Library/folder")).errorTypes().contains(Kind::FolderWithHardLink));
}

TEST_F(FinderRemoverItemTest, VolumeKindsComeFromTheVolume)
{
    const QString file = home() + QStringLiteral("/Library/file");
    writeFile(file, "x");
    // The third value is true in just this read-only case, and the fourth is false in just the
    // network cases. The file itself stays on the test's own disk; the volume kinds come from
    // these facts alone.
    useVolume({QStringLiteral("/Volumes/Windows"), QStringLiteral("ntfs3"), true, true});
    const FinderRemoverItem ntfs(file);
    EXPECT_TRUE(ntfs.errorTypes().contains(Kind::ReadOnlyDisk));
    EXPECT_TRUE(ntfs.errorTypes().contains(Kind::ReadOnlyNTFSDisk));
    EXPECT_EQ(int(ntfs.removeGroupType()), int(Group::ReadOnlyNTFSDisk));
    EXPECT_FALSE(ntfs.isCanBeRemovedPermanently(true));

    // The item built above keeps its kinds; the new facts reach just the items constructed from
    // here on.
    useVolume({QStringLiteral("/Volumes/Share"), QStringLiteral("nfs4"), false, false});
    const FinderRemoverItem remote(file);
    EXPECT_EQ(remote.errorTypes(), QSet<Kind>{Kind::RemoteDisk});
    EXPECT_EQ(int(remote.removeGroupType()), int(Group::NetworkDisk));

    // Another volume without a Trash that can be made: something else stands in its place.
    ASSERT_TRUE(QDir(home() + QStringLiteral("/.Trash")).removeRecursively());
    // A plain file now holds the name, so a Trash folder can be neither found nor created there.
    writeFile(home() + QStringLiteral("/.Trash"), "a file");
    useVolume({QStringLiteral("/Volumes/Stick"), QStringLiteral("vfat"), false, true});
    const FinderRemoverItem noTrash(file);
    EXPECT_EQ(noTrash.errorTypes(), QSet<Kind>{Kind::DiskHasntTrash});
    EXPECT_EQ(int(noTrash.removeGroupType()), int(Group::ReadOnlyAccess));
    // The same on the root volume: the Trash is not asked about.
    useVolume({QStringLiteral("/"), QStringLiteral("ext4"), false, true});
    // The obstacle at .Trash is still in place, so the empty result comes from the mount point "/"
    // and not from a usable Trash.
    EXPECT_TRUE(FinderRemoverItem(file).errorTypes().isEmpty());
}

TEST_F(FinderRemoverItemTest, NetworkDiskWinsOverALockedFile)
{
    const QString file = home() + QStringLiteral("/Library/locked");
    writeFile(file, "x");
    if (!lock(file))
        GTEST_SKIP() << "the file system keeps no immutable flag";
    useVolume({QStringLiteral("/Volumes/Share"), QStringLiteral("cifs"), false, false});
    const FinderRemoverItem item(file);
    // The kinds were recorded when the item was constructed, so the flag can go now without
    // changing the expectations below. Left set, it would keep the fixture from deleting the file.
    unlock(file);
    EXPECT_TRUE(item.errorTypes().contains(Kind::FileLocked));
    EXPECT_TRUE(item.errorTypes().contains(Kind::RemoteDisk));
    EXPECT_EQ(int(item.removeGroupType()), int(Group::NetworkDisk));
}

TEST_F(FinderRemoverItemTest, ALockedFileInAFolderWeCannotWrite)
{
    // Setting the flag takes privileges, and so does switching to another user for the check. As
    // root alone the folder's permission bits would not count.
    if (!isRoot())
        GTEST_SKIP() << "needs root to lock a file and to judge it as another user";
    // A folder open to all for reading, writable only by its owner (root).
    const QString folder = path(QStringLiteral("shared"));
    const QString file = folder + QStringLiteral("/locked");
    writeFile(file, "x");
    // The other user has to pass through the test's own directory to reach the shared folder, so
    // it is opened for reading and searching.
    ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    if (!lock(file))
        GTEST_SKIP() << "the file system keeps no immutable flag";
    // The comparison runs inside the callback as the other user, and just a status comes back: 0
    // when everything matched, -1 when the user could not be switched.
    const int status = runUnprivileged([&] {
        const FinderRemoverItem item(file);
        return item.errorTypes() == QSet<Kind>{Kind::FileLocked, Kind::ParentFolderHasReadOnlyAccess, Kind::HaventRightToDelete}
               && item.removeGroupType() == Group::LockedFiles && item.isCanBeRemovedPermanently(false);
    });
    // Comes before the skip below, since leaving the test with the flag set would leave a file
    // that cannot be deleted.
    unlock(file);
    if (status == -1)
        GTEST_SKIP() << "cannot drop to an unprivileged user";
    EXPECT_EQ(status, 0);

    // As root the same file resists only by its flag.
    ASSERT_TRUE(lock(file));
    const FinderRemoverItem asRoot(file);
    unlock(file);
    // Root passes over the permission bits, so the read-only parent drops out of the set. The
    // immutable flag holds for root too, which is why the missing right to delete remains.
    EXPECT_EQ(asRoot.errorTypes(), (QSet<Kind>{Kind::FileLocked, Kind::HaventRightToDelete}));
    EXPECT_EQ(int(asRoot.removeGroupType()), int(Group::LockedFiles));
}

TEST_F(FinderRemoverItemTest, ALockedParentFolder)
{
    const QString folder = home() + QStringLiteral("/Library/LockedParent");
    writeFile(folder + QStringLiteral("/file"), "x");
    if (!lock(folder))
        GTEST_SKIP() << "the file system keeps no immutable flag";
    // Just the folder carries the flag. Deleting a file changes its folder's entries, which an
    // immutable folder does not allow, so the file cannot be deleted although it is not locked
    // itself.
    const FinderRemoverItem item(folder + QStringLiteral("/file"));
    unlock(folder);
    EXPECT_TRUE(item.errorTypes().contains(Kind::ParentFolderLocked));
    EXPECT_TRUE(item.errorTypes().contains(Kind::HaventRightToDelete));
    EXPECT_EQ(int(item.removeGroupType()), int(Group::LockedFiles));
}

} // namespace
} // namespace purgo::test
