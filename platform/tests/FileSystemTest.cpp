/*
 * Checks FileSystem against real files in a temporary folder that the fixture makes anew for each
 * test. The query tests create items with Qt or POSIX calls and compare what is reported for their
 * paths; the removal and move tests look both at what went and at what had to stay. For prepared
 * items, the identity is taken first and handed over with the path, so the operation can notice
 * that the path now leads elsewhere. Parts that need root, the immutable flag or a read-only mount
 * are skipped or left early where the machine does not offer them.
 */
#include "platform/FileSystem.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>

#include <cstdlib>
#include <functional>
#include <unordered_set>

#include <sys/stat.h>
#include <unistd.h>

using purgo::platform::Error;
using purgo::platform::FileIdentity;
using purgo::platform::FileSystem;
using purgo::platform::PreparedItem;
using purgo::platform::Result;

namespace {

// gtest builds a new fixture object for each test, and QTemporaryDir deletes its folder when that
// object goes. Whatever a test leaves undeletable, such as an immutable file, would stay behind on
// the machine.
class FileSystemTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps gtest from running the test body, so path() is not used with a
    // folder that could not be made.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

TEST_F(FileSystemTest, SizesCountAllocatedBlocksAndSparseFilesAsEmpty)
{
    const QString sparse = path(QStringLiteral("sparse"));
    {
        QFile f(sparse);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(10 * 1024 * 1024)); // ftruncate: no block written
    }
    // The length is 10485760 bytes, yet no block stands behind it, so the allocated size is 0.
    EXPECT_EQ(FileSystem::logicalSize(sparse), 10 * 1024 * 1024);
    EXPECT_EQ(FileSystem::allocatedSize(sparse), 0);

    const QString dense = path(QStringLiteral("dense"));
    purgo::test::writeFile(dense, QByteArray(10000, 'x'));
    EXPECT_EQ(FileSystem::logicalSize(dense), 10000);
    // Only a lower bound, as the block size depends on the file system: with 4096-byte blocks,
    // 10000 bytes take three blocks, or 12288 bytes. That is 24 units of 512, the unit in which
    // stat counts blocks.
    EXPECT_GE(FileSystem::allocatedSize(dense), 10000);
    EXPECT_EQ(FileSystem::allocatedSize(dense) % 512, 0);

    // A size of 0 does not tell a missing item from an empty one; facts() does, through its
    // NotFound error.
    EXPECT_EQ(FileSystem::allocatedSize(path(QStringLiteral("missing"))), 0);
    const auto missing = FileSystem::facts(path(QStringLiteral("missing")));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code(), Error::NotFound);
}

TEST_F(FileSystemTest, SymbolicLinksAreDescribedNotFollowed)
{
    const QString target = path(QStringLiteral("target"));
    purgo::test::writeFile(target, QByteArray(5000, 'x'));
    const QString link = path(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(target, link));
    const QString dangling = path(QStringLiteral("dangling"));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("nowhere")), dangling));
    const QString folderLink = path(QStringLiteral("Linked.app"));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("Real.app"))));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("Real.app")), folderLink));

    EXPECT_TRUE(FileSystem::isSymLink(link));
    EXPECT_FALSE(FileSystem::isSymLink(target));
    // For a symbolic link the system reports the length of the stored target path in bytes, hence
    // the UTF-8 size and not the 5000 of the target.
    EXPECT_EQ(FileSystem::logicalSize(link), target.toUtf8().size()); // the link's own length
    EXPECT_NE(FileSystem::fileIdentity(link), FileSystem::fileIdentity(target));
    // QFile::exists follows links and would say false here; this one asks about the link itself.
    EXPECT_TRUE(FileSystem::exists(dangling));
    EXPECT_TRUE(FileSystem::isSymLink(dangling));
    // The link is named like a package and leads to one, but as a link it is neither a folder nor
    // a package.
    EXPECT_FALSE(FileSystem::isDirectory(folderLink));
    EXPECT_FALSE(FileSystem::isPackage(folderLink));
    EXPECT_TRUE(FileSystem::isPackage(path(QStringLiteral("Real.app"))));
}

TEST_F(FileSystemTest, PackagesAreFoldersWithAPackageExtension)
{
    struct Case
    {
        const char *name;
        bool folder;
        bool package;
    };
    // The rows pin the rules: case does not matter (PREFPANE), only the last extension counts
    // (Install.pkg.txt), a plain file is no package whatever its name (file.app), and a name that
    // is nothing but a dot and a word has no extension (.app).
    const Case cases[] = {
        {"Some App.app", true, true},
        {"Kit.framework", true, true},
        {"Pane.prefPane", true, true},
        {"Pane.PREFPANE", true, true},
        {"Ext.systemextension", true, true},
        {"Doc.rtfd", true, true},
        {"Install.pkg", true, true},
        {"Install.pkg.txt", true, false},
        {"file.app", false, false},
        {"plain", true, false},
        {".app", true, false},
        {"Photos Library.photoslibrary", true, true},
        {"Mail.appex", true, true},
        {"Helper.xpc", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString p = path(QString::fromUtf8(c.name));
        if (c.folder)
            ASSERT_TRUE(QDir().mkpath(p));
        else
            purgo::test::writeFile(p, "x");
        EXPECT_EQ(FileSystem::isPackage(p), c.package);
        // A trailing slash must not change the answer, neither by hiding the extension nor by
        // making a file pass for a folder.
        EXPECT_EQ(FileSystem::isPackage(p + QLatin1Char('/')), c.package);
    }
    EXPECT_TRUE(FileSystem::isPackageExtension(QStringLiteral("bundle")));
    EXPECT_FALSE(FileSystem::isPackageExtension(QString()));
}

// Nothing is created for these paths; the answer comes from the text alone.
TEST_F(FileSystemTest, HiddenMeansALeadingDotInTheLastComponent)
{
    EXPECT_TRUE(FileSystem::isHidden(QStringLiteral("/a/.Trash")));
    // The trailing slash does not count as an empty last component, so ".config" is judged.
    EXPECT_TRUE(FileSystem::isHidden(QStringLiteral("/a/.config/")));
    // A hidden folder further up does not make the item hidden.
    EXPECT_FALSE(FileSystem::isHidden(QStringLiteral("/a/.hidden/visible")));
    EXPECT_FALSE(FileSystem::isHidden(QStringLiteral("/a/b.c")));
    // ".." begins with a dot but means the parent folder and is not a hidden name.
    EXPECT_FALSE(FileSystem::isHidden(QStringLiteral("/a/..")));
}

TEST_F(FileSystemTest, IdentityIsSharedByHardLinksAndHashable)
{
    const QString a = path(QStringLiteral("a"));
    const QString b = path(QStringLiteral("sub/b"));
    purgo::test::writeFile(a, "same");
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("sub"))));
    // Gives the same inode a second name, which QFile::link cannot do, as it makes symbolic links
    // on Unix. The folder "sub" has to exist by now.
    ASSERT_EQ(::link(QFile::encodeName(a).constData(), QFile::encodeName(b).constData()), 0);
    const QString copy = path(QStringLiteral("copy"));
    ASSERT_TRUE(QFile::copy(a, copy));

    const FileIdentity ia = FileSystem::fileIdentity(a);
    EXPECT_TRUE(ia.isValid());
    EXPECT_EQ(ia, FileSystem::fileIdentity(b));
    EXPECT_NE(ia, FileSystem::fileIdentity(copy));
    EXPECT_FALSE(FileSystem::fileIdentity(path(QStringLiteral("missing"))).isValid());

    // Three identities go in and two stay, as the hard link collapses into the original. This
    // needs equality and hash to agree, and it is tried for both Qt's and the standard library's
    // hashing.
    QSet<FileIdentity> qset{ia, FileSystem::fileIdentity(b), FileSystem::fileIdentity(copy)};
    std::unordered_set<FileIdentity> stdset{ia, FileSystem::fileIdentity(b), FileSystem::fileIdentity(copy)};
    EXPECT_EQ(qset.size(), 2);
    EXPECT_EQ(stdset.size(), 2u);
    // The copy has an inode of its own and does not add to the count.
    EXPECT_EQ(FileSystem::facts(a)->linkCount, 2u);
}

TEST_F(FileSystemTest, DirectoriesWithManyLinksAreNotDirectoryHardLinks)
{
    const QString parent = path(QStringLiteral("parent"));
    ASSERT_TRUE(QDir().mkpath(parent + QStringLiteral("/one")));
    ASSERT_TRUE(QDir().mkpath(parent + QStringLiteral("/two")));
    // Where subfolders are counted as links, this folder has 4: its name in the parent, its own
    // ".", and the ".." of each of the two subfolders. A count above 1 is therefore normal for a
    // folder and must not be taken for a hard link.
    ASSERT_GE(FileSystem::facts(parent)->linkCount, 2u);
    EXPECT_FALSE(FileSystem::isDirectoryHardLink(parent));
}

TEST_F(FileSystemTest, DatesAreReadInUtc)
{
    const QString file = path(QStringLiteral("dated"));
    purgo::test::writeFile(file, "x");
    const QDateTime modified = QDateTime(QDate(2020, 5, 17), QTime(10, 11, 12, 345), Qt::UTC);
    // Differs from the modification date in each part, so that mixing up the two times would show.
    const QDateTime accessed = QDateTime(QDate(2021, 1, 2), QTime(3, 4, 5), Qt::UTC);
    {
        // setFileTime works only on an open file. The block closes it again before the dates are
        // read back.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
        ASSERT_TRUE(f.setFileTime(accessed, QFileDevice::FileAccessTime));
    }
    EXPECT_EQ(FileSystem::modificationDate(file), modified);
    EXPECT_EQ(FileSystem::accessDate(file), accessed);
    // QDateTime compares moments, so a date in local time would pass the equality checks above;
    // the time spec needs a check of its own.
    EXPECT_EQ(FileSystem::modificationDate(file).timeSpec(), Qt::UTC);
    const QDateTime created = FileSystem::creationDate(file);
    ASSERT_TRUE(created.isValid());
    // Birth time where kept (the real creation, now-ish), else the modification date.
    EXPECT_TRUE(created == modified || created.secsTo(QDateTime::currentDateTimeUtc()) < 3600);
    // A missing item gives an invalid date, not the start of the epoch.
    EXPECT_FALSE(FileSystem::creationDate(path(QStringLiteral("missing"))).isValid());
}

TEST_F(FileSystemTest, AwkwardNamesWork)
{
    for (const QString &name : purgo::test::hostileNames()) {
        SCOPED_TRACE(name.toStdString());
        const QString p = path(name);
        purgo::test::writeFile(p, "abc");
        EXPECT_TRUE(FileSystem::exists(p));
        // Three bytes are what was just written, so the name was passed on unchanged and led to
        // this very file.
        EXPECT_EQ(FileSystem::logicalSize(p), 3);
        EXPECT_TRUE(FileSystem::fileIdentity(p).isValid());
    }
}

TEST_F(FileSystemTest, OwnerAndMode)
{
    const QString file = path(QStringLiteral("moded"));
    purgo::test::writeFile(file, "x");
    // Set-user-ID plus rwxr-x---. Reading back exactly 04750 means that the special bits are kept
    // while the file type bits, which would make it 0104750, are masked out.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 04750), 0);
    EXPECT_EQ(FileSystem::mode(file), 04750u);
    // New files belong to the effective user, which need not be the real one.
    EXPECT_EQ(FileSystem::ownerUid(file), ::geteuid());
    EXPECT_TRUE(FileSystem::facts(file)->isRegularFile());
    EXPECT_TRUE(FileSystem::facts(m_dir.path())->isDirectory());
}

TEST_F(FileSystemTest, ReadOnlyVolume)
{
    EXPECT_FALSE(FileSystem::isOnReadOnlyVolume(m_dir.path()));
    EXPECT_FALSE(FileSystem::isOnReadOnlyVolume(path(QStringLiteral("not/yet/there"))));

    // A read-only mount of this machine, if there is one.
    QFile mounts(QStringLiteral("/proc/self/mounts"));
    ASSERT_TRUE(mounts.open(QIODevice::ReadOnly));
    QString readOnlyMount;
    for (const QByteArray &line : mounts.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // A line holds device, mount point, type and options, separated by spaces. Options are
        // split at commas so that "ro" matches as a whole: "rw,errors=remount-ro" does not count.
        // The kernel writes a space in a mount point as \040, and such entries are passed over so
        // that nothing needs decoding. The size check drops the empty piece after the last line
        // break.
        if (fields.size() >= 4 && fields.at(3).split(',').contains("ro") && !fields.at(1).contains('\\')) {
            readOnlyMount = QString::fromUtf8(fields.at(1));
            break;
        }
    }
    if (readOnlyMount.isEmpty())
        GTEST_SKIP() << "no read-only mount on this machine";
    EXPECT_TRUE(FileSystem::isOnReadOnlyVolume(readOnlyMount)) << readOnlyMount.toStdString();
    // The child does not exist, so a true answer can come only from the volume above it.
    EXPECT_TRUE(FileSystem::isOnReadOnlyVolume(readOnlyMount + QStringLiteral("/purgo-missing-child")));
}

TEST_F(FileSystemTest, VolumeFactsComeFromTheMountTable)
{
    const auto facts = FileSystem::volumeFacts(m_dir.path());
    ASSERT_TRUE(facts.ok()) << facts.error().toString().toStdString();
    // The mount point is a folder above the item, on the item's device.
    EXPECT_TRUE(m_dir.path().startsWith(facts->mountPoint == QLatin1String("/") ? QStringLiteral("/") : facts->mountPoint + QLatin1Char('/')))
        << facts->mountPoint.toStdString();
    // Comparing devices catches a mount point that is merely a textual prefix of the path but
    // belongs to another volume.
    EXPECT_EQ(FileSystem::fileIdentity(facts->mountPoint).device, FileSystem::fileIdentity(m_dir.path()).device);
    EXPECT_FALSE(facts->format.isEmpty());
    EXPECT_FALSE(facts->readOnly);

    // Known kinds of this machine's own mounts.
    const auto proc = FileSystem::volumeFacts(QStringLiteral("/proc/self/status"));
    // The path asked about is a file two levels below the mount, so the mount point has to be
    // found by going upwards.
    ASSERT_TRUE(proc.ok());
    EXPECT_EQ(proc->mountPoint, QStringLiteral("/proc"));
    EXPECT_EQ(proc->format, QStringLiteral("proc"));
    EXPECT_TRUE(proc->local);
    if (QFileInfo(QStringLiteral("/dev/shm")).isDir()) {
        // This folder lies below /dev, which is often a mount too; the deepest mount above the
        // path has to win.
        const auto shm = FileSystem::volumeFacts(QStringLiteral("/dev/shm"));
        ASSERT_TRUE(shm.ok());
        EXPECT_EQ(shm->mountPoint, QStringLiteral("/dev/shm"));
        EXPECT_EQ(shm->format, QStringLiteral("tmpfs"));
    }
    EXPECT_FALSE(FileSystem::volumeFacts(path(QStringLiteral("missing"))).ok());

    // The reader is set through a static function and so applies beyond this test object. It
    // answers with the same facts for whatever path is asked.
    FileSystem::setVolumeFactsReaderForTesting([](const QString &) {
        return purgo::platform::Result<purgo::platform::VolumeFacts>(
            purgo::platform::VolumeFacts{QStringLiteral("/Volumes/Share"), QStringLiteral("smbfs"), true, false});
    });
    EXPECT_EQ(FileSystem::volumeFacts(m_dir.path())->format, QStringLiteral("smbfs"));
    // An empty function brings the normal reader back, as the next check confirms. Without this,
    // later tests in the same process would still get the made-up volume.
    FileSystem::setVolumeFactsReaderForTesting({});
    EXPECT_NE(FileSystem::volumeFacts(m_dir.path())->format, QStringLiteral("smbfs"));
}

TEST_F(FileSystemTest, DeleteAccessFollowsTheFolderRightsAndTheStickyBit)
{
    const QString own = path(QStringLiteral("own"));
    purgo::test::writeFile(own, "x");
    EXPECT_TRUE(FileSystem::canDelete(own));
    EXPECT_TRUE(FileSystem::canDelete(m_dir.path()));
    EXPECT_FALSE(FileSystem::canDelete(path(QStringLiteral("missing"))));
    // The root folder has no parent folder that it could be removed from.
    EXPECT_FALSE(FileSystem::canDelete(QStringLiteral("/")));
    // A dangling link can be deleted: the link is the item.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("nowhere")), path(QStringLiteral("dangling"))));
    EXPECT_TRUE(FileSystem::canDelete(path(QStringLiteral("dangling"))));

    if (!purgo::test::isRoot())
        GTEST_SKIP() << "the rows for other users need root";
    // Rows judged by an unprivileged user: a folder open to all but not writable, a sticky
    // folder with another user's file, and one with the user's own file.
    ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0);
    QDir().mkpath(path(QStringLiteral("closed")));
    purgo::test::writeFile(path(QStringLiteral("closed/file")), "x");
    // Others may enter and read but not write, and deleting a file needs write access to its
    // folder, not to the file.
    ASSERT_EQ(::chmod(QFile::encodeName(path(QStringLiteral("closed"))).constData(), 0755), 0);
    QDir().mkpath(path(QStringLiteral("sticky")));
    // Everyone may write here, but the sticky bit limits deleting to the owner of the file, the
    // owner of the folder and root.
    ASSERT_EQ(::chmod(QFile::encodeName(path(QStringLiteral("sticky"))).constData(), 01777), 0);
    purgo::test::writeFile(path(QStringLiteral("sticky/roots")), "x");
    const QString closedFile = path(QStringLiteral("closed/file"));
    const QString rootsFile = path(QStringLiteral("sticky/roots"));
    const QString ownFile = path(QStringLiteral("sticky/mine"));
    EXPECT_TRUE(FileSystem::canDelete(closedFile)) << "root may";
    // The file "mine" is created inside the callback so that it belongs to the unprivileged user.
    // The three answers are joined into one result, where a status of 0 stands for true and -1 for
    // a user switch that did not work.
    const int status = purgo::test::runUnprivileged([&] {
        QFile mine(ownFile);
        if (!mine.open(QIODevice::WriteOnly))
            return false;
        mine.close();
        return !FileSystem::canDelete(closedFile) && !FileSystem::canDelete(rootsFile) && FileSystem::canDelete(ownFile);
    });
    if (status == -1)
        GTEST_SKIP() << "cannot drop to an unprivileged user";
    EXPECT_EQ(status, 0);

    // An immutable item, or an item in an immutable folder, cannot be deleted even by root.
    const QString locked = path(QStringLiteral("locked"));
    purgo::test::writeFile(locked, "x");
    // Fails where the file system or the rights do not allow the flag, and then there is nothing
    // to test.
    if (::system(("chattr +i '" + locked.toStdString() + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "the file system keeps no immutable flag";
    EXPECT_FALSE(FileSystem::canDelete(locked));
    // Clearing the flag shows that it alone stood in the way, and it lets the fixture delete the
    // folder at the end.
    ASSERT_EQ(::system(("chattr -i '" + locked.toStdString() + "'").c_str()), 0);
    EXPECT_TRUE(FileSystem::canDelete(locked));
    // Now the flag sits on the folder while the file has none: removing an entry changes the
    // folder, so the file is stuck as well.
    ASSERT_EQ(::system(("chattr +i '" + path(QStringLiteral("closed")).toStdString() + "'").c_str()), 0);
    EXPECT_FALSE(FileSystem::canDelete(closedFile));
    ASSERT_EQ(::system(("chattr -i '" + path(QStringLiteral("closed")).toStdString() + "'").c_str()), 0);
}

TEST_F(FileSystemTest, RemoveItemDeletesTreesWithoutFollowingLinks)
{
    // Outside the tree: must survive a link into it.
    const QString outside = path(QStringLiteral("outside"));
    purgo::test::writeFile(outside + QStringLiteral("/keep"), "k");
    const QString tree = path(QStringLiteral("tree"));
    for (const QString &name : purgo::test::hostileNames()) {
        // Such a name would become several nested folders here and not one awkward entry.
        if (name.contains(QLatin1Char('/')))
            continue;
        // Each name becomes a folder with content, so the removal has to descend through it and
        // not just unlink it.
        purgo::test::writeFile(tree + QLatin1Char('/') + name + QStringLiteral("/deep/file"), "x");
    }
    // Three sorts of link lie in the tree: to a folder, to a file and to nothing. Following the
    // first would empty "outside"; the last must not be mistaken for an entry that is already
    // gone.
    ASSERT_TRUE(QFile::link(outside, tree + QStringLiteral("/link-to-outside")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/keep"), tree + QStringLiteral("/link-to-file")));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("nowhere")), tree + QStringLiteral("/dangling")));
    ASSERT_TRUE(FileSystem::removeItem(tree).ok());
    EXPECT_FALSE(FileSystem::exists(tree));
    EXPECT_TRUE(QFile::exists(outside + QStringLiteral("/keep")));

    // A link itself is the item; its target stays.
    const QString link = path(QStringLiteral("link"));
    // The same rule at the top level, where the path given is itself a link to a folder.
    ASSERT_TRUE(QFile::link(outside, link));
    ASSERT_TRUE(FileSystem::removeItem(link).ok());
    EXPECT_FALSE(FileSystem::exists(link));
    EXPECT_TRUE(QFile::exists(outside + QStringLiteral("/keep")));

    const auto missing = FileSystem::removeItem(path(QStringLiteral("missing")));
    ASSERT_FALSE(missing.ok());
    // Removing what is not there is an error, not a silent success.
    EXPECT_EQ(missing.error().code(), int(Error::NotFound));

    // An entry that cannot go is reported; the rest of the tree still goes.
    if (!purgo::test::isRoot())
        return;
    const QString partial = path(QStringLiteral("partial"));
    purgo::test::writeFile(partial + QStringLiteral("/a/stays"), "x");
    purgo::test::writeFile(partial + QStringLiteral("/b/goes"), "x");
    // The flag on "stays" also holds back "a" and "partial", which cannot become empty, while "b"
    // can go completely.
    if (::system(("chattr +i '" + partial.toStdString() + "/a/stays' 2>/dev/null").c_str()) != 0)
        return;
    // The result is kept and the flag cleared before anything is checked: a failing ASSERT returns
    // at once and would leave a file that the fixture cannot delete.
    const auto result = FileSystem::removeItem(partial);
    ::system(("chattr -i '" + partial.toStdString() + "/a/stays'").c_str());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code(), int(Error::PermissionDenied));
    EXPECT_TRUE(QFile::exists(partial + QStringLiteral("/a/stays")));
    EXPECT_FALSE(FileSystem::exists(partial + QStringLiteral("/b")));
}

TEST_F(FileSystemTest, APreparedItemIsRemovedOnlyWhileItsPathLeadsToIt)
{
    // The victim folder holds a file called "item" as well. Once "shared/app" is a link to it, the
    // unchanged path "shared/app/item" leads to the victim's file.
    const QString victim = path(QStringLiteral("victim"));
    const QString item = path(QStringLiteral("shared/app/item"));
    // The folder has to go first, because QFile::link does not replace an existing name.
    const auto swapParentForLink = [&] {
        QDir(path(QStringLiteral("shared/app"))).removeRecursively();
        QFile::link(victim, path(QStringLiteral("shared/app")));
    };
    const auto replaceItem = [&] {
        // The prepared file is kept aside, so that the newcomer cannot reuse its inode.
        QFile::rename(item, path(QStringLiteral("shared/kept")));
        purgo::test::writeFile(item, "a newcomer");
    };
    // One scenario: what is prepared, what happens to it before the removal, and the outcome.
    struct Row
    {
        const char *name;
        bool folder;                     ///< the item is a folder tree, else a file
        std::function<void()> meanwhile; ///< done between the preparation and the removal
        const char *refusal;             ///< in the refusal's text; null when it is removed
    };
    const Row rows[] = {
        {"a file as prepared", false, {}, nullptr},
        {"a folder tree as prepared", true, {}, nullptr},
        {"a parent folder swapped for a link", false, swapParentForLink, "symbolic link"},
        {"the item replaced by another file", false, replaceItem, "no longer the item"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Takes away the link an earlier row may have left, without touching its target; on a real
        // folder or a missing name it fails without effect. Then "shared" can be cleared for the
        // next row.
        QFile::remove(path(QStringLiteral("shared/app")));
        QDir(path(QStringLiteral("shared"))).removeRecursively();
        purgo::test::writeFile(victim + QStringLiteral("/item"), "keep me");
        purgo::test::writeFile(row.folder ? item + QStringLiteral("/deep/file") : item, "prepared");
        // The identity is read before the change, so it stands for the item that was meant,
        // whatever the path leads to afterwards.
        const PreparedItem prepared{item, FileSystem::fileIdentity(item)};
        if (row.meanwhile)
            row.meanwhile();
        const Result<void> removed = FileSystem::removePreparedItem(prepared);
        EXPECT_EQ(removed.ok(), row.refusal == nullptr) << (removed ? std::string() : removed.error().message().toStdString());
        // After a refusal something must still be found at the path: the victim's file through the
        // link, or the newcomer.
        EXPECT_EQ(FileSystem::exists(item), row.refusal != nullptr);
        if (row.refusal) {
            EXPECT_EQ(removed.error().code(), Error::PermissionDenied);
            // Both refusals carry the same error code, so only the text shows that the intended
            // check was the one that stopped the removal.
            EXPECT_TRUE(removed.error().message().contains(QLatin1String(row.refusal))) << removed.error().message().toStdString();
        }
        EXPECT_EQ(purgo::test::readFile(victim + QStringLiteral("/item")), QByteArray("keep me"));
    }
    // Paths that could lead anywhere are refused before anything is opened.
    const FileIdentity victimItem = FileSystem::fileIdentity(victim + QStringLiteral("/item"));
    for (const QString &bad : {QStringLiteral("relative/item"), path(QStringLiteral("shared/../victim/item")), QStringLiteral("/")}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_FALSE(FileSystem::removePreparedItem({bad, victimItem}).ok());
    }
    EXPECT_EQ(purgo::test::readFile(victim + QStringLiteral("/item")), QByteArray("keep me"));
}

TEST_F(FileSystemTest, APreparedItemMovesUnderAFreeNameAndNeverReplaces)
{
    const QString trash = path(QStringLiteral("Trash"));
    QDir().mkpath(trash);
    // Takes the identity right before the move, so the refusal further down comes from the
    // destination folder and not from a changed item.
    const auto move = [](const QString &item, const QString &folder) {
        return FileSystem::movePreparedItem({item, FileSystem::fileIdentity(item)}, folder, ::geteuid());
    };
    // A dangling link and a file hold the first two names.
    ASSERT_TRUE(QFile::link(QStringLiteral("/nonexistent/target"), trash + QStringLiteral("/report.txt")));
    purgo::test::writeFile(trash + QStringLiteral("/report 1.txt"), "older");
    const QString report = path(QStringLiteral("src/report.txt"));
    purgo::test::writeFile(report, "report");
    const Result<QString> moved = move(report, trash);
    ASSERT_TRUE(moved.ok()) << moved.error().message().toStdString();
    // "report.txt" is held by the dangling link and "report 1.txt" by a file, which leaves 2. The
    // number goes before the extension. A lookup that followed links would think the first name
    // free.
    EXPECT_EQ(*moved, trash + QStringLiteral("/report 2.txt"));
    EXPECT_EQ(purgo::test::readFile(*moved), QByteArray("report"));
    // Both holders of the earlier names must be as they were, the link included.
    EXPECT_EQ(QFileInfo(trash + QStringLiteral("/report.txt")).symLinkTarget(), QStringLiteral("/nonexistent/target"));
    EXPECT_EQ(purgo::test::readFile(trash + QStringLiteral("/report 1.txt")), QByteArray("older"));

    // A folder's name has no extension to keep.
    const QString bundle = path(QStringLiteral("src/Data.bundle"));
    QDir().mkpath(bundle);
    // An empty folder is the hard case: a plain POSIX rename would quietly replace it.
    QDir().mkpath(trash + QStringLiteral("/Data.bundle"));
    const Result<QString> folder = move(bundle, trash);
    ASSERT_TRUE(folder.ok());
    // The number comes after the whole name, where a file would have become "Data 1.bundle".
    EXPECT_EQ(*folder, trash + QStringLiteral("/Data.bundle 1"));

    // A missing folder is made private; a folder that is a link is refused and the item stays.
    const QString notes = path(QStringLiteral("src/notes"));
    purgo::test::writeFile(notes, "notes");
    ASSERT_TRUE(move(notes, path(QStringLiteral("New"))).ok());
    // Access for the owner only, however the folder above is set.
    EXPECT_EQ(FileSystem::mode(path(QStringLiteral("New"))), 0700u);
    const QString left = path(QStringLiteral("src/left"));
    purgo::test::writeFile(left, "left");
    ASSERT_TRUE(QFile::link(trash, path(QStringLiteral("Linked"))));
    // The link leads to a folder that took items a moment ago, so it is refused for being a link
    // and not for its target.
    EXPECT_FALSE(move(left, path(QStringLiteral("Linked"))).ok());
    EXPECT_EQ(purgo::test::readFile(left), QByteArray("left"));
    // Both ends are checked: the item keeps its content at the old place, and nothing has slipped
    // through the link.
    EXPECT_FALSE(QFile::exists(trash + QStringLiteral("/left")));
}

} // namespace
