/*
 * Exercises the Trash on real files: moves into it, the names items get there, refusals, and
 * restoring. The fixture builds a temporary tree and sets it as the system root, so paths such as
 * the home's .Trash resolve inside that tree. The root and the volume finder are process-wide
 * settings, which the fixture puts back after each test. Cases about other volumes need a second
 * device; they take a folder in /dev/shm and skip themselves when it is missing or on the same
 * device. Tests check the returned path or error code and then the files on disk, since a refused
 * move must also leave the item where it was.
 */
#include "platform/Trash.h"
#include "platform/FileSystem.h"
#include "platform/SystemRoot.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <functional>
#include <iostream>
#include <optional>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using purgo::platform::Error;
using purgo::platform::FileSystem;
using purgo::platform::SystemRoot;
using purgo::platform::Trash;

namespace {

// Compared with literals such as 0700u and 01733u, so the value has to hold the permission and
// sticky bits without the file type bits.
quint32 modeOf(const QString &path)
{
    return FileSystem::mode(path);
}

/// A root with a home folder "Users/ann" and an "Applications" folder, set as the system root.
class TrashTest : public ::testing::Test
{
protected:
    // A failed ASSERT here keeps the test body from running, but GoogleTest still calls TearDown,
    // which therefore must cope with a root that was never set.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_root = m_dir.path();
        m_home = m_root + QStringLiteral("/Users/ann");
        ASSERT_TRUE(QDir().mkpath(m_home));
        ASSERT_TRUE(QDir().mkpath(m_root + QStringLiteral("/Applications")));
        // Comes last, once the folders exist. The .Trash folder is left out on purpose: tests rely
        // on the first move creating it.
        SystemRoot::set(m_root, m_home);
    }
    void TearDown() override
    {
        // An empty function removes the finder a test installed. Left in place, it would send
        // later tests to the root of a volume folder that is already deleted.
        Trash::setVolumeRootFinderForTesting({});
        SystemRoot::reset();
    }
    QString app(const QString &name) const { return m_root + QStringLiteral("/Applications/") + name; }
    QString homeTrash() const { return m_home + QStringLiteral("/.Trash"); }

    /// Puts the home (and so every Trash) on `volume`, another device than the items of the
    /// fixture, so that a move to the Trash copies; returns the volume's Trash of this user.
    QString useTrashOnOtherDevice(const QTemporaryDir &volume)
    {
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so
        // cannot be used in a function that returns a QString.
        EXPECT_TRUE(QDir().mkpath(volume.path() + QStringLiteral("/vol")));
        SystemRoot::set(m_root, volume.path() + QStringLiteral("/vol")); // home elsewhere
        // The finder ignores its argument, so even items in the fixture count as lying on this
        // volume. The root is captured by value and stays valid after the QTemporaryDir is gone.
        Trash::setVolumeRootFinderForTesting([root = volume.path()](const QString &) { return root; });
        // Only the path is built here; the folder is not created. For user id 501 it ends in
        // "/.Trashes/501".
        return volume.path() + QStringLiteral("/.Trashes/%1").arg(::geteuid());
    }

    /// A temporary folder on another device than the fixture (tmpfs /dev/shm), or empty.
    std::unique_ptr<QTemporaryDir> otherDevice() const
    {
        // The path alone proves nothing, so the device numbers are compared: if the system's
        // temporary folder is on the same tmpfs, a move would be a plain rename and the copy would
        // go untested. The caller owns the folder, which is deleted with the pointer; null means
        // the test should skip.
        auto dir = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/purgo-trash-test-XXXXXX"));
        if (!dir->isValid() || FileSystem::fileIdentity(dir->path()).device == FileSystem::fileIdentity(m_root).device)
            return nullptr;
        return dir;
    }

    // Deletes the whole tree when the fixture object is destroyed, which is after TearDown.
    QTemporaryDir m_dir;
    QString m_root;
    QString m_home;
};

// Covers the plain case from an empty start, then asks again for an item that is already in the
// Trash, which must succeed without giving it a new number.
TEST_F(TrashTest, MovesIntoTheHomeTrashAndCreatesIt)
{
    const QString bundle = app(QStringLiteral("Some App.app"));
    purgo::test::writeFile(bundle + QStringLiteral("/Contents/Info.plist"), "plist");
    // Guards the point of the test: the move below has to create the Trash itself, with access for
    // its owner only.
    ASSERT_FALSE(QFileInfo::exists(homeTrash()));

    const auto trashed = Trash::moveToTrash(bundle);
    ASSERT_TRUE(trashed.ok()) << trashed.error().toString().toStdString();
    EXPECT_EQ(*trashed, homeTrash() + QStringLiteral("/Some App.app"));
    EXPECT_EQ(modeOf(homeTrash()), 0700u);
    EXPECT_FALSE(FileSystem::exists(bundle));
    EXPECT_EQ(purgo::test::readFile(*trashed + QStringLiteral("/Contents/Info.plist")), "plist");
    const auto again = Trash::moveToTrash(*trashed); // already there: stays as it is
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(*again, *trashed);
    EXPECT_TRUE(FileSystem::exists(*trashed));
    // Asking for the folder of a path in the home, here the home itself, must agree with where the
    // move really put the item.
    const auto folder = Trash::trashFolderFor(m_home);
    ASSERT_TRUE(folder.ok());
    EXPECT_EQ(*folder, homeTrash());
}

TEST_F(TrashTest, AFolderReachedThroughALinkThatNowLeadsElsewhereIsResolvedAgain)
{
    // Items are named through a link to their folder; the folder's resolved path is remembered.
    const QString real = m_root + QStringLiteral("/Library/Real");
    // Three paths play a part: "Real" is the folder first linked to, "Moved" is where that same
    // folder ends up, and "Link" is the only name given to the moves.
    const QString moved = m_root + QStringLiteral("/Library/Moved");
    const QString link = m_root + QStringLiteral("/Library/Link");
    purgo::test::writeFile(real + QStringLiteral("/a"), "first");
    purgo::test::writeFile(real + QStringLiteral("/b"), "old b");
    ASSERT_TRUE(QFile::link(real, link));
    // This move makes the link's folder known, so that the second move has an earlier answer that
    // could be out of date.
    const auto first = Trash::moveToTrash(link + QStringLiteral("/a"));
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(purgo::test::readFile(*first), "first");

    // The folder moves away, the link follows it, and a new folder takes the old place.
    ASSERT_TRUE(QDir().rename(real, moved));
    // QFile::link does not replace an existing name, so the old link has to go first.
    ASSERT_TRUE(QFile::remove(link));
    ASSERT_TRUE(QFile::link(moved, link));
    // Both folders now hold a "b" with different contents. A path remembered from the first move
    // would pick this one, and the content check below would show it.
    purgo::test::writeFile(real + QStringLiteral("/b"), "new folder's b");
    const auto second = Trash::moveToTrash(link + QStringLiteral("/b"));
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(purgo::test::readFile(*second), "old b") << "the item the link leads to now";
    EXPECT_TRUE(QFile::exists(real + QStringLiteral("/b")));
}

TEST_F(TrashTest, TheHomeTrashSeenBeforeGivesTheSameAnswersAsAFullLook)
{
    // The first move looks at everything and remembers the home's Trash; the moves after it
    // must answer exactly as that full look would, whatever changed in between.
    purgo::test::writeFile(app(QStringLiteral("first")), "1");
    ASSERT_TRUE(Trash::moveToTrash(app(QStringLiteral("first"))).ok());

    // The home contains its own .Trash, so moving it would put a folder inside itself.
    const auto holder = Trash::moveToTrash(m_home);
    ASSERT_FALSE(holder.ok());
    EXPECT_EQ(holder.error().code(), Error::PermissionDenied) << "the item that holds the Trash stays";
    EXPECT_TRUE(QFileInfo(homeTrash()).isDir());
    const auto missing = Trash::moveToTrash(app(QStringLiteral("missing")));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code(), Error::NotFound);
    const auto inTrash = Trash::moveToTrash(homeTrash() + QStringLiteral("/first"));
    ASSERT_TRUE(inTrash.ok());
    EXPECT_EQ(*inTrash, homeTrash() + QStringLiteral("/first")) << "already in the Trash: stays";
    // The name is free in Applications again, yet "first" from the opening move is still in the
    // Trash, so this one must become "first 2".
    purgo::test::writeFile(app(QStringLiteral("first")), "again");
    const auto taken = Trash::moveToTrash(app(QStringLiteral("first")));
    ASSERT_TRUE(taken.ok());
    EXPECT_EQ(*taken, homeTrash() + QStringLiteral("/first 2"));

    // The Trash folder is moved away and a new one takes its place: items go to the new one.
    const QString old = m_home + QStringLiteral("/Old Trash");
    // Nothing is created in its place here, so the next move has to notice that the folder is gone
    // and make a new one. Holding on to the old folder would drop "second" into "Old Trash".
    ASSERT_TRUE(QDir().rename(homeTrash(), old));
    purgo::test::writeFile(app(QStringLiteral("second")), "2");
    const auto second = Trash::moveToTrash(app(QStringLiteral("second")));
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(*second, homeTrash() + QStringLiteral("/second"));
    EXPECT_EQ(purgo::test::readFile(*second), "2");
    EXPECT_FALSE(QFileInfo::exists(old + QStringLiteral("/second")));

    // A link in the Trash's place is refused, not followed into the folder it leads to.
    ASSERT_TRUE(QDir(homeTrash()).removeRecursively());
    // The link leads to a real folder of the same user, so a check that follows links would accept
    // it.
    ASSERT_TRUE(QFile::link(old, homeTrash()));
    purgo::test::writeFile(app(QStringLiteral("third")), "3");
    const auto third = Trash::moveToTrash(app(QStringLiteral("third")));
    ASSERT_FALSE(third.ok());
    EXPECT_EQ(third.error().code(), Error::PermissionDenied);
    EXPECT_TRUE(QFileInfo::exists(app(QStringLiteral("third"))));
    EXPECT_FALSE(QFileInfo::exists(old + QStringLiteral("/third")));
}

// Calls the naming function directly, with no files involved, so that each rule for placing the
// number can be seen by itself.
TEST_F(TrashTest, NumberedNamesKeepTheExtension)
{
    struct Case
    {
        const char *name;
        // The number to try: 1 stands for the name as it is, and from 2 on it is written into the
        // name.
        int n;
        // Matters for names with dots: "com.cobalt.Weather" as a folder has no extension, while
        // "Weather.bundle" as a folder does.
        bool folder;
        const char *expected;
    };
    // Only the last extension is split off, so "archive.tar.gz" becomes "archive.tar 2.gz". A
    // leading dot, a trailing dot, and a dot followed by text with a space, as in "Version 1.5
    // beta", do not start an extension, and the number goes at the end.
    const Case cases[] = {
        {"A.app", 1, true, "A.app"},
        {"A.app", 2, true, "A 2.app"},
        {"notes.txt", 3, false, "notes 3.txt"},
        {"archive.tar.gz", 2, false, "archive.tar 2.gz"},
        {".hidden", 2, false, ".hidden 2"},
        {"Version 1.5 beta", 2, false, "Version 1.5 beta 2"},
        {"trailing.", 2, false, "trailing. 2"},
        {"plain", 12, false, "plain 12"},
        // A folder named by a reversed domain has no extension: the number goes after it all.
        {"com.cobalt.Weather", 2, true, "com.cobalt.Weather 2"},
        {"com.cobalt.Weather.plist", 2, false, "com.cobalt.Weather 2.plist"},
        {"Weather.bundle", 3, true, "Weather 3.bundle"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Trash::numberedName(QString::fromUtf8(c.name), c.n, c.folder), QString::fromUtf8(c.expected));
    }
    // A name at the length limit is shortened so the number fits, never split inside a character.
    const QString longName = QString(120, QChar(0x65E5)).left(84) + QStringLiteral(".app"); // 84 × 3 + 4 bytes
    // The input is 84 × 3 + 4 = 256 bytes, and " 2" would make it 258. Dropping one three-byte
    // character gives 83 × 3 + 2 + 4 = 255, which just fits. The limit counts UTF-8 bytes, not
    // QString characters.
    const QString numbered = Trash::numberedName(longName, 2);
    EXPECT_LE(numbered.toUtf8().size(), 255);
    EXPECT_TRUE(numbered.endsWith(QLatin1String(" 2.app")));
    EXPECT_EQ(QString::fromUtf8(numbered.toUtf8()), numbered);
}

// Runs the numbering through real moves. The Trash is not emptied between rows, so each row needs
// names that no other row uses.
TEST_F(TrashTest, TakenNamesAreNeverOverwritten)
{
    struct Case
    {
        const char *name;
        bool folder;
        // Names already in the Trash before the move. With "B.app" and "B 2.app" both taken, the
        // first free number is 3.
        QStringList taken;
        const char *expected;
    };
    const Case cases[] = {
        {"A.app", true, {QStringLiteral("A.app")}, "A 2.app"},
        {"B.app", true, {QStringLiteral("B.app"), QStringLiteral("B 2.app")}, "B 3.app"},
        {"notes.txt", false, {QStringLiteral("notes.txt")}, "notes 2.txt"},
        {".hidden", false, {QStringLiteral(".hidden")}, ".hidden 2"},
        {"archive.tar.gz", false, {QStringLiteral("archive.tar.gz")}, "archive.tar 2.gz"},
        {"com.cobalt.Weather", true, {QStringLiteral("com.cobalt.Weather")}, "com.cobalt.Weather 2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The taken entries are plain files even where the moved item is a folder: a name is taken
        // whatever kind of entry holds it, and a file's content can be read back afterwards.
        for (const QString &taken : c.taken)
            purgo::test::writeFile(homeTrash() + QLatin1Char('/') + taken, "old " + taken.toUtf8());
        const QString item = app(QString::fromUtf8(c.name));
        // A folder item comes into being through the file written inside it, which later proves
        // that the content came along.
        if (c.folder)
            purgo::test::writeFile(item + QStringLiteral("/inner"), "new");
        else
            purgo::test::writeFile(item, "new");

        const auto trashed = Trash::moveToTrash(item);
        ASSERT_TRUE(trashed.ok()) << trashed.error().toString().toStdString();
        EXPECT_EQ(*trashed, homeTrash() + QLatin1Char('/') + QString::fromUtf8(c.expected));
        // The old entries must still have their own content; a right name for the new item would
        // not show that nothing was replaced.
        for (const QString &taken : c.taken)
            EXPECT_EQ(purgo::test::readFile(homeTrash() + QLatin1Char('/') + taken), "old " + taken.toUtf8());
        EXPECT_EQ(purgo::test::readFile(c.folder ? *trashed + QStringLiteral("/inner") : *trashed), "new");
    }
}

// The names pile up in one Trash and each must arrive without a number, so the list may not hold
// the same name twice.
TEST_F(TrashTest, HostileNamesArriveUnchanged)
{
    for (const QString &name : purgo::test::hostileNames()) {
        SCOPED_TRACE(name.toStdString());
        const QString item = app(name);
        // Each file contains its own name, so a mix-up between two items would show in the
        // content.
        purgo::test::writeFile(item, name.toUtf8());
        const auto trashed = Trash::moveToTrash(item);
        ASSERT_TRUE(trashed.ok()) << trashed.error().toString().toStdString();
        EXPECT_EQ(*trashed, homeTrash() + QLatin1Char('/') + name);
        EXPECT_EQ(purgo::test::readFile(*trashed), name.toUtf8());
        EXPECT_FALSE(FileSystem::exists(item));
    }
}

// Following a link would take away the file or folder it points to, so the targets are checked as
// well as the links. Both a link to a file and one to a folder are tried, as code may treat them
// differently.
TEST_F(TrashTest, SymbolicLinksMoveAsLinks)
{
    const QString target = m_root + QStringLiteral("/Library/kept.txt");
    purgo::test::writeFile(target, "target");
    const QString folderTarget = m_root + QStringLiteral("/Library/KeptFolder");
    purgo::test::writeFile(folderTarget + QStringLiteral("/inside"), "inside");
    const QString link = app(QStringLiteral("link.txt"));
    const QString folderLink = app(QStringLiteral("Linked.app"));
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_TRUE(QFile::link(folderTarget, folderLink));

    for (const QString &item : {link, folderLink}) {
        const auto trashed = Trash::moveToTrash(item);
        ASSERT_TRUE(trashed.ok());
        EXPECT_TRUE(FileSystem::isSymLink(*trashed));
        EXPECT_FALSE(FileSystem::exists(item));
    }
    EXPECT_EQ(purgo::test::readFile(target), "target");
    EXPECT_EQ(purgo::test::readFile(folderTarget + QStringLiteral("/inside")), "inside");
    // The link was made with an absolute target, so it must still point to the same place from its
    // new folder.
    EXPECT_EQ(QFile::symLinkTarget(homeTrash() + QStringLiteral("/link.txt")), target);
}

// No move has come before, so these refusals come from a first look at the home.
// TheHomeTrashSeenBeforeGivesTheSameAnswersAsAFullLook asks the same after a successful move.
TEST_F(TrashTest, RefusesToMoveWhatHoldsTheTrash)
{
    const auto result = Trash::moveToTrash(m_home);
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(QFileInfo(m_home).isDir());
    const auto missing = Trash::moveToTrash(app(QStringLiteral("missing")));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code(), Error::NotFound);
}

// The steps build on each other: two refused restores must leave the trashed item in place, or the
// third, successful one would have nothing to move.
TEST_F(TrashTest, RestoreMovesBackWithoutOverwriting)
{
    const QString item = app(QStringLiteral("Tool.app"));
    purgo::test::writeFile(item + QStringLiteral("/Contents/x"), "x");
    const auto trashed = Trash::moveToTrash(item);
    ASSERT_TRUE(trashed.ok());

    // A plain file now stands where the bundle was. It must block the restore even though it is a
    // different kind of entry.
    purgo::test::writeFile(item, "newcomer");
    auto taken = Trash::restore(*trashed, item);
    ASSERT_FALSE(taken.ok());
    EXPECT_EQ(taken.error().code(), Error::AlreadyExists);
    EXPECT_EQ(purgo::test::readFile(item), "newcomer");
    EXPECT_TRUE(FileSystem::exists(*trashed));

    // The missing folder "Gone" is reported, not created.
    auto noParent = Trash::restore(*trashed, m_root + QStringLiteral("/Gone/Tool.app"));
    ASSERT_FALSE(noParent.ok());
    EXPECT_EQ(noParent.error().code(), Error::NotFound);

    // The destination has to be free again before the restore can succeed.
    ASSERT_TRUE(QFile::remove(item));
    const auto restored = Trash::restore(*trashed, item);
    ASSERT_TRUE(restored.ok()) << restored.error().toString().toStdString();
    EXPECT_EQ(purgo::test::readFile(item + QStringLiteral("/Contents/x")), "x");
    EXPECT_FALSE(FileSystem::exists(*trashed));

    // The item is back at its destination, so both ends are wrong now: the source is gone and the
    // target is taken. The missing source is what gets reported.
    const auto gone = Trash::restore(*trashed, item);
    ASSERT_FALSE(gone.ok());
    EXPECT_EQ(gone.error().code(), Error::NotFound);
}

TEST_F(TrashTest, ReadOnlyParentKeepsTheItem)
{
    // Root may write anywhere, so the move is attempted as an unprivileged user.
    const passwd *nobody = ::getpwnam("nobody");
    // The account is needed only when running as root; other users keep their own ids, and the
    // null pointer is then never read.
    if (purgo::test::isRoot() && !nobody)
        GTEST_SKIP() << "no unprivileged user to run as";
    const uid_t uid = purgo::test::isRoot() ? nobody->pw_uid : ::geteuid();
    const gid_t gid = purgo::test::isRoot() ? nobody->pw_gid : ::getegid();
    // QTemporaryDir makes its folder for the owner alone, so another user could not even reach the
    // item through it.
    ASSERT_EQ(::chmod(QFile::encodeName(m_root).constData(), 0755), 0);
    // The user must own the home to be able to create .Trash there. Otherwise the move could be
    // denied for that reason and not because of the locked folder.
    for (const QString &folder : {m_root + QStringLiteral("/Users"), m_home})
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), uid, gid), 0);
    const QString locked = m_home + QStringLiteral("/Locked");
    const QString item = locked + QStringLiteral("/file.txt");
    purgo::test::writeFile(item, "stays");
    ASSERT_EQ(::chown(QFile::encodeName(locked).constData(), uid, gid), 0);
    ASSERT_EQ(::chown(QFile::encodeName(item).constData(), uid, gid), 0);
    // Taking a name out of a folder needs write access to that folder, not to the file. This comes
    // last because the file had to be written first.
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0555), 0);

    // The callback returns true for the expected refusal, which arrives here as status 0; a
    // negative status means that the change of user did not work.
    const int status = purgo::test::runUnprivileged([&] {
        const auto result = Trash::moveToTrash(item);
        return !result.ok() && result.error().code() == Error::PermissionDenied;
    });
    ::chmod(QFile::encodeName(locked).constData(), 0755);
    // The folder was made writable again before this way out, as deleting the temporary tree has
    // to remove the file inside it.
    if (status < 0)
        GTEST_SKIP() << "cannot drop privileges here";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(purgo::test::readFile(item), "stays");
}

// The item and its Trash share a device here, unlike in the copying tests. The item lies in
// "Data", but .Trashes belongs at the root of the volume.
TEST_F(TrashTest, OtherVolumesUseTheirOwnTrashesFolder)
{
    auto volume = otherDevice();
    if (!volume)
        GTEST_SKIP() << "no second file system (/dev/shm) to act as another volume";
    Trash::setVolumeRootFinderForTesting([root = volume->path()](const QString &) { return root; });

    const QString item = volume->path() + QStringLiteral("/Data/report.pdf");
    purgo::test::writeFile(item, "pdf");
    const auto trashed = Trash::moveToTrash(item);
    ASSERT_TRUE(trashed.ok()) << trashed.error().toString().toStdString();
    const QString trashes = volume->path() + QStringLiteral("/.Trashes");
    EXPECT_EQ(*trashed, trashes + QStringLiteral("/%1/report.pdf").arg(::geteuid()));
    // Everyone may enter and add a folder (the 3s), only the owner may list the names, and the
    // sticky bit (01000) keeps users from removing each other's folders.
    EXPECT_EQ(modeOf(trashes), 01733u);
    EXPECT_EQ(modeOf(trashes + QStringLiteral("/%1").arg(::geteuid())), 0700u);
    EXPECT_EQ(purgo::test::readFile(*trashed), "pdf");
}

TEST_F(TrashTest, PlantedUserTrashOnAVolumeIsRefused)
{
    auto volume = otherDevice();
    if (!volume)
        GTEST_SKIP() << "no second file system (/dev/shm) to act as another volume";
    Trash::setVolumeRootFinderForTesting([root = volume->path()](const QString &) { return root; });
    const QString elsewhere = volume->path() + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QDir().mkpath(volume->path() + QStringLiteral("/.Trashes")));
    // The link takes the exact name of this user's folder and leads to a folder that exists and
    // could be written to, so being a link is the only reason to refuse it.
    ASSERT_TRUE(QFile::link(elsewhere, volume->path() + QStringLiteral("/.Trashes/%1").arg(::geteuid())));

    const QString item = volume->path() + QStringLiteral("/item");
    purgo::test::writeFile(item, "x");
    const auto trashed = Trash::moveToTrash(item);
    ASSERT_FALSE(trashed.ok());
    EXPECT_EQ(trashed.error().code(), Error::PermissionDenied);
    EXPECT_TRUE(FileSystem::exists(item));
    // Shows that the refusal came before anything was written through the link.
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
}

// Such a move has to copy and then delete, so an entry that cannot be copied must be found before
// the first file is written; otherwise half a copy would be left in the Trash.
TEST_F(TrashTest, ACopyAcrossDevicesRefusesATreeItCannotCarryWholeBeforeCopying)
{
    auto volume = otherDevice();
    if (!volume)
        GTEST_SKIP() << "no second file system (/dev/shm) to copy across";
    const QString trash = useTrashOnOtherDevice(*volume);

    struct Row
    {
        const char *name;
        // Gets the path "Contents/odd" in the bundle and creates the unusual entry there.
        std::function<bool(const QString &inside)> plant; ///< false: cannot be set up here
        // A part of the error message, needed because both rows fail with the same code.
        const char *why;
    };
    // Set by the second row once its mount is in place, so that the loop knows what to check and
    // unmount.
    std::optional<QString> mounted;
    const Row rows[] = {
        {"a pipe", [](const QString &inside) { return ::mkfifo(QFile::encodeName(inside).constData(), 0600) == 0; },
         "socket, device or pipe"},
        {"another file system mounted inside",
         [&](const QString &inside) {
             QDir().mkpath(inside);
             // Written before the mount, which then covers it. Reading it after the unmount shows
             // that the folder underneath was not touched either.
             purgo::test::writeFile(inside + QStringLiteral("/under the mount"), "hidden");
             if (!purgo::test::mountTmpfs(inside))
                 return false;
             mounted = inside;
             purgo::test::writeFile(inside + QStringLiteral("/on the mount"), "mounted");
             return true;
         },
         "another file system"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString bundle = app(QStringLiteral("Held.app"));
        // Rows reuse one bundle, so the pipe of the first row must be gone before the second is
        // set up.
        QDir(bundle).removeRecursively();
        // Entries around the odd one, so that a copy that starts would have something to copy.
        purgo::test::writeFile(bundle + QStringLiteral("/Contents/a"), "a");
        purgo::test::writeFile(bundle + QStringLiteral("/Contents/z"), "z");
        if (!row.plant(bundle + QStringLiteral("/Contents/odd"))) {
            std::cout << "[  SKIPPED ROW ] " << row.name << ": cannot be set up here (mounting needs root)\n";
            continue;
        }
        const auto trashed = Trash::moveToTrash(bundle);
        ASSERT_FALSE(trashed.ok());
        EXPECT_EQ(trashed.error().code(), Error::Unsupported);
        EXPECT_TRUE(trashed.error().message().contains(QLatin1String(row.why))) << trashed.error().message().toStdString();
        // Hidden and system entries are included so that a leftover under a dot name or a copied
        // pipe would count. A Trash folder that was never created also reads as empty.
        EXPECT_TRUE(QDir(trash).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) << "no copy was left";
        EXPECT_EQ(purgo::test::readFile(bundle + QStringLiteral("/Contents/a")), "a");
        EXPECT_EQ(purgo::test::readFile(bundle + QStringLiteral("/Contents/z")), "z");
        if (mounted) {
            EXPECT_EQ(purgo::test::readFile(*mounted + QStringLiteral("/on the mount")), "mounted");
            // Has to happen before the next check, and before the temporary tree is deleted, since
            // a mount point cannot be removed.
            purgo::test::unmount(*mounted);
            EXPECT_EQ(purgo::test::readFile(*mounted + QStringLiteral("/under the mount")), "hidden");
            mounted.reset();
        }
    }
}

// Sends one bundle there and back, since restoring has to copy too when the Trash is on another
// device.
TEST_F(TrashTest, CopiesAcrossDevicesKeepingLinksModesAndTimes)
{
    auto volume = otherDevice();
    if (!volume)
        GTEST_SKIP() << "no second file system (/dev/shm) to copy across";
    // The item lives in the fixture; its Trash is (by the finder) on the other device.
    (void)useTrashOnOtherDevice(*volume);

    const QString bundle = app(QStringLiteral("Copied.app"));
    purgo::test::writeFile(bundle + QStringLiteral("/Contents/MacOS/tool"), "binary");
    ASSERT_EQ(::chmod(QFile::encodeName(bundle + QStringLiteral("/Contents/MacOS/tool")).constData(), 0755), 0);
    // A relative target, so the link belongs to the bundle: it should lead to the tool beside it
    // wherever the bundle goes.
    ASSERT_TRUE(QFile::link(QStringLiteral("MacOS/tool"), bundle + QStringLiteral("/Contents/link")));
    // Long past, so the time of a freshly written copy could not match it, and in whole seconds,
    // so no fraction can be lost.
    const QDateTime old(QDate(2019, 3, 4), QTime(5, 6, 7), Qt::UTC);
    {
        // Done after the file was written, as writing would set a new time. The block closes the
        // file before the move.
        QFile f(bundle + QStringLiteral("/Contents/MacOS/tool"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }

    const auto trashed = Trash::moveToTrash(bundle);
    ASSERT_TRUE(trashed.ok()) << trashed.error().toString().toStdString();
    EXPECT_TRUE(SystemRoot::isInside(*trashed, volume->path() + QStringLiteral("/.Trashes")));
    EXPECT_FALSE(FileSystem::exists(bundle));
    const QString tool = *trashed + QStringLiteral("/Contents/MacOS/tool");
    EXPECT_EQ(purgo::test::readFile(tool), "binary");
    EXPECT_EQ(modeOf(tool), 0755u);
    EXPECT_EQ(FileSystem::modificationDate(tool), old);
    EXPECT_TRUE(FileSystem::isSymLink(*trashed + QStringLiteral("/Contents/link")));
    // symLinkTarget gives an absolute path worked out from the link's folder, so the relative link
    // now has to resolve to the tool in the Trash and not to the old bundle.
    EXPECT_EQ(QFile::symLinkTarget(*trashed + QStringLiteral("/Contents/link")), tool);

    // And back again across the devices.
    const auto restored = Trash::restore(*trashed, bundle);
    ASSERT_TRUE(restored.ok()) << restored.error().toString().toStdString();
    EXPECT_EQ(purgo::test::readFile(bundle + QStringLiteral("/Contents/MacOS/tool")), "binary");
    EXPECT_FALSE(FileSystem::exists(*trashed));
}

} // namespace
