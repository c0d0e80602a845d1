#include "platform/FileSystem.h"
#include "platform/OwnedFd.h"
#include "platform/StagedMove.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace purgo::platform;

namespace {

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

/// Every entry below `folder` (itself left out), with the owner of each.
QStringList entriesWithOwners(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        (void)::lstat(native(path).constData(), &st);
        found.append(QDir(folder).relativeFilePath(path) + QStringLiteral(" uid=") + QString::number(st.st_uid));
    }
    found.sort();
    return found;
}

struct StagedMoveFixture
{
    QString dir;
    QString trash;
    QString daemons;
    /// Root's daemon in the Trash as root recorded it.
    struct stat recorded {};
};

/// A user's Trash (hers alone) holding root's daemon "job.plist" and her own "mine.plist", and
/// root's "Library/LaunchDaemons" the daemon goes back to, below `dir`.
void prepareTree(const QString &dir, uid_t user, StagedMoveFixture *f)
{
    f->dir = dir;
    f->trash = f->dir + "/Users/ann/.Trash";
    f->daemons = f->dir + "/Library/LaunchDaemons";
    ASSERT_TRUE(QDir().mkpath(f->trash));
    ASSERT_TRUE(QDir().mkpath(f->daemons));
    for (const QString &folder : {f->dir, f->dir + "/Users", f->dir + "/Library", f->daemons})
        ASSERT_EQ(::chmod(native(folder).constData(), 0755), 0);
    ASSERT_EQ(::chown(native(f->dir + "/Users/ann").constData(), user, user), 0);
    ASSERT_EQ(::chmod(native(f->dir + "/Users/ann").constData(), 0755), 0);
    ASSERT_EQ(::chown(native(f->trash).constData(), user, user), 0);
    ASSERT_EQ(::chmod(native(f->trash).constData(), 0700), 0);
    purgo::test::writeFile(f->trash + "/job.plist", "root's daemon");
    purgo::test::writeFile(f->trash + "/mine.plist", "the user's");
    ASSERT_EQ(::chown(native(f->trash + "/mine.plist").constData(), user, user), 0);
    ASSERT_EQ(::lstat(native(f->trash + "/job.plist").constData(), &f->recorded), 0);
}

/// The check root makes of the item in its private folder: the very file it recorded.
std::function<bool(int, const QByteArray &)> isRecorded(const struct stat &recorded)
{
    return [recorded](int folder, const QByteArray &name) {
        struct stat st {};
        return ::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_dev == recorded.st_dev
               && st.st_ino == recorded.st_ino;
    };
}

} // namespace

TEST(StagedMove, WhatAnotherUserSwapsInWhileRootPutsAnItemBackNeverStandsInTheDestination)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "moving another user's files into a folder of root's needs root";
    const passwd *nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const uid_t user = nobody->pw_uid;

    // The user works in her own Trash with her own rights, as a program of hers would, at the
    // moments the move stops at.
    const auto asUser = [](const std::function<bool()> &work) { EXPECT_EQ(purgo::test::runUnprivileged(work), 0); };
    const auto exchange = [](const QString &a, const QString &b) {
        return ::renameat2(AT_FDCWD, QFile::encodeName(a).constData(), AT_FDCWD, QFile::encodeName(b).constData(), RENAME_EXCHANGE) == 0;
    };
    const auto create = [](const QString &path, const char *text) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        const bool written = fd >= 0 && ::write(fd, text, std::strlen(text)) == ssize_t(std::strlen(text));
        if (fd >= 0)
            ::close(fd);
        return written;
    };

    struct Row
    {
        const char *name;
        std::function<void(StagedMove::Step, const StagedMoveFixture &)> meanwhile;
        /// Error::NoError when the item takes its place.
        Error::PlatformCode error;
        /// What stands in the destination afterwards, beside the folders' own entries.
        QStringList destination;
        /// The user's file went back into her Trash (under a name other than its own).
        bool userFileBackInTrash;
    };
    const std::vector<Row> rows = {
        {"nothing changed", [](StagedMove::Step, const StagedMoveFixture &) {}, Error::NoError, {"job.plist uid=0"}, false},
        {"swapped for the user's file as it leaves the Trash, its name there filled at once",
         [&](StagedMove::Step step, const StagedMoveFixture &f) {
             if (step == StagedMove::Step::privateFolderMade)
                 asUser([&] { return exchange(f.trash + "/job.plist", f.trash + "/mine.plist"); });
             else
                 asUser([&] { return create(f.trash + "/job.plist", "filler"); });
         },
         Error::PermissionDenied,
         {},
         true},
        {"swapped, and the Trash gone before root could send the file back",
         [&](StagedMove::Step step, const StagedMoveFixture &f) {
             if (step == StagedMove::Step::privateFolderMade) {
                 asUser([&] { return exchange(f.trash + "/job.plist", f.trash + "/mine.plist"); });
                 return;
             }
             asUser([&] {
                 return ::rename(QFile::encodeName(f.trash + "/mine.plist").constData(),
                                 QFile::encodeName(f.dir + "/Users/ann/kept.plist").constData())
                            == 0
                        && ::rmdir(QFile::encodeName(f.trash).constData()) == 0;
             });
         },
         Error::PermissionDenied,
         {"private uid=0", "private/item uid=65534"},
         false},
        {"its name in the destination taken meanwhile",
         [&](StagedMove::Step step, const StagedMoveFixture &f) {
             if (step == StagedMove::Step::takenIn)
                 purgo::test::writeFile(f.daemons + "/job.plist", "another daemon");
         },
         Error::AlreadyExists,
         {"job.plist uid=0"},
         false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir temporary;
        ASSERT_TRUE(temporary.isValid());
        StagedMoveFixture f;
        ASSERT_NO_FATAL_FAILURE(prepareTree(QFileInfo(temporary.path()).canonicalFilePath(), user, &f));

        const Result<int> trashFd = FileSystem::openFolderWithoutLinks(f.trash);
        const Result<int> daemonsFd = FileSystem::openFolderWithoutLinks(f.daemons);
        ASSERT_TRUE(trashFd.ok() && daemonsFd.ok());
        const OwnedFd from(*trashFd);
        const OwnedFd to(*daemonsFd);
        StagedMove::setPauseForTesting([&](StagedMove::Step step) { row.meanwhile(step, f); });
        StagedMove::Outcome outcome;
        const Result<void> moved = StagedMove::move(
            {from.fd, "job.plist", f.trash + "/job.plist"}, {to.fd, "job.plist", f.daemons + "/job.plist"}, isRecorded(f.recorded),
            &outcome);
        StagedMove::setPauseForTesting({});

        EXPECT_EQ(moved.ok() ? Error::NoError : moved.error().code(), row.error)
            << (moved.ok() ? std::string() : moved.error().message().toStdString());
        // Nothing of the user's stands in root's folder, under any name; what root keeps of hers
        // is in a folder of root's that nobody else may enter, which the error names.
        QStringList destination = entriesWithOwners(f.daemons);
        if (!outcome.keptIn.isEmpty()) {
            EXPECT_TRUE(moved.error().message().contains(outcome.keptIn)) << moved.error().message().toStdString();
            struct stat kept {};
            ASSERT_EQ(::lstat(native(outcome.keptIn).constData(), &kept), 0);
            EXPECT_EQ(kept.st_mode & 07777, 0700u);
            destination.replaceInStrings(QFileInfo(outcome.keptIn).fileName(), QStringLiteral("private"));
        }
        EXPECT_EQ(destination, row.destination);
        if (row.error == Error::NoError)
            EXPECT_EQ(purgo::test::readFile(f.daemons + "/job.plist"), "root's daemon");
        if (row.error == Error::AlreadyExists) {
            EXPECT_EQ(purgo::test::readFile(f.daemons + "/job.plist"), "another daemon");
            EXPECT_EQ(purgo::test::readFile(f.trash + "/job.plist"), "root's daemon") << "back in the Trash under its own name";
            EXPECT_EQ(outcome.backInSourceAs, "job.plist");
        }
        if (row.userFileBackInTrash) {
            ASSERT_FALSE(outcome.backInSourceAs.isEmpty());
            EXPECT_NE(outcome.backInSourceAs, "job.plist");
            EXPECT_EQ(purgo::test::readFile(f.trash + "/" + QFile::decodeName(outcome.backInSourceAs)), "the user's");
            EXPECT_EQ(purgo::test::readFile(f.trash + "/job.plist"), "filler");
            EXPECT_EQ(purgo::test::readFile(f.trash + "/mine.plist"), "root's daemon") << "where the user's swap left it";
        }
    }
}

TEST(StagedMove, AUserSwappingHerFileInWithoutPauseNeverHasItStandInTheDestination)
{
    // Programs of the user's exchange her file with the daemon in her Trash as fast as they can
    // (RENAME_EXCHANGE, over and over) and fill the daemon's name the moment it is free, while
    // root puts the daemon back. A watcher of root's reads the destination all the while: at no
    // moment does anything but a folder nobody else may enter, or root's own daemon under its own
    // name, stand there; afterwards nothing of either is lost.
    if (::geteuid() != 0)
        GTEST_SKIP() << "moving another user's files into a folder of root's needs root";
    const passwd *nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const uid_t user = nobody->pw_uid;
    const gid_t group = nobody->pw_gid;

    int mismatches = 0;
    int placed = 0;
    for (int run = 0; run < 400 && (mismatches < 5 || placed < 5); ++run) {
        SCOPED_TRACE(run);
        QTemporaryDir temporary;
        ASSERT_TRUE(temporary.isValid());
        StagedMoveFixture f;
        ASSERT_NO_FATAL_FAILURE(prepareTree(QFileInfo(temporary.path()).canonicalFilePath(), user, &f));
        const QByteArray job = native(f.trash + "/job.plist");
        const QByteArray mine = native(f.trash + "/mine.plist");
        const QByteArray daemons = native(f.daemons);

        // Two programs of hers: one exchanges the two names over and over, the other makes an
        // empty file at the daemon's name whenever it is free.
        const auto startAsUser = [&](void (*loop)(const QByteArray &, const QByteArray &)) -> pid_t {
            int ready[2];
            if (::pipe2(ready, O_CLOEXEC) != 0)
                return -1;
            const pid_t child = ::fork();
            if (child == 0) {
                // Only system calls from here: the test's other threads are not in this copy.
                if (::setgroups(0, nullptr) != 0 || ::setgid(group) != 0 || ::setuid(user) != 0)
                    ::_exit(125);
                (void)!::write(ready[1], "r", 1);
                loop(job, mine);
                ::_exit(0);
            }
            ::close(ready[1]);
            char mark = 0;
            const bool started = child > 0 && ::read(ready[0], &mark, 1) == 1;
            ::close(ready[0]);
            return started ? child : -1;
        };
        const pid_t swapper = startAsUser([](const QByteArray &job, const QByteArray &mine) {
            for (;;)
                (void)::renameat2(AT_FDCWD, job.constData(), AT_FDCWD, mine.constData(), RENAME_EXCHANGE);
        });
        const pid_t filler = startAsUser([](const QByteArray &job, const QByteArray &) {
            for (;;)
                if (const int fd = ::open(job.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644); fd >= 0)
                    ::close(fd);
        });
        ASSERT_GT(swapper, 0);
        ASSERT_GT(filler, 0);

        std::atomic_bool moving{true};
        std::vector<std::string> seen;
        std::thread watcher([&] {
            while (moving.load()) {
                const OwnedFd folder(::open(daemons.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
                DIR *listing = folder.fd >= 0 ? ::fdopendir(::dup(folder.fd)) : nullptr;
                if (!listing)
                    continue;
                while (const dirent *entry = ::readdir(listing)) {
                    const std::string name = entry->d_name;
                    struct stat st {};
                    if (name == "." || name == ".." || ::fstatat(folder.fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                        continue;
                    const bool privateFolder = S_ISDIR(st.st_mode) && st.st_uid == 0 && (st.st_mode & 077) == 0;
                    const bool rootsDaemon = name == "job.plist" && st.st_uid == 0 && st.st_ino == f.recorded.st_ino;
                    if (!privateFolder && !rootsDaemon && seen.size() < 4)
                        seen.push_back(name + " uid=" + std::to_string(st.st_uid));
                }
                ::closedir(listing);
            }
        });

        const Result<int> trashFd = FileSystem::openFolderWithoutLinks(f.trash);
        const Result<int> daemonsFd = FileSystem::openFolderWithoutLinks(f.daemons);
        Result<void> moved = Error::platform(Error::NotFound, QStringLiteral("not run"));
        if (trashFd.ok() && daemonsFd.ok()) {
            const OwnedFd from(*trashFd);
            const OwnedFd to(*daemonsFd);
            moved = StagedMove::move({from.fd, "job.plist", f.trash + "/job.plist"}, {to.fd, "job.plist", f.daemons + "/job.plist"},
                                     isRecorded(f.recorded));
        }
        moving = false;
        watcher.join();
        for (const pid_t child : {swapper, filler}) {
            ::kill(child, SIGKILL);
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
        }
        ASSERT_TRUE(trashFd.ok() && daemonsFd.ok());

        EXPECT_EQ(seen, std::vector<std::string>()) << "what stood in root's folder while it moved";
        if (moved.ok()) {
            ++placed;
            EXPECT_EQ(entriesWithOwners(f.daemons), QStringList({"job.plist uid=0"}));
            EXPECT_EQ(purgo::test::readFile(f.daemons + "/job.plist"), "root's daemon");
        } else {
            ++mismatches;
            EXPECT_EQ(moved.error().code(), Error::PermissionDenied) << moved.error().message().toStdString();
            EXPECT_EQ(entriesWithOwners(f.daemons), QStringList()) << "the user's file went back to her Trash";
        }
        // Nothing lost: the daemon and the user's file are each in one place, whichever names
        // the swaps left them under, beside the empty file that filled the name.
        QStringList contents;
        for (const QString &folder : {f.trash, f.daemons})
            for (const QFileInfo &entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
                contents.append(QString::fromUtf8(purgo::test::readFile(entry.filePath())));
        contents.removeAll(QString());
        contents.sort();
        EXPECT_EQ(contents, QStringList({"root's daemon", "the user's"}));
        if (HasFailure())
            break;
    }
    // The race was run both ways: root took the user's file at least once, and its own as often.
    EXPECT_GE(mismatches, 1);
    EXPECT_GE(placed, 1);
}
