/*
 * Copies and moves file trees without following links inside them and without replacing an
 * existing target. The work is done by copyEntry and copyFolderContents, which call each other and
 * address entries by an open folder and a name, so that a path is not resolved anew at every
 * level. The first failure stops the walk and travels up as the entry's name and an errno value.
 * The outer functions check that the target is absent before copying, and that check is what
 * entitles them to delete the target after a failure.
 */
#include "engine/updates-install/internal/TreeCopy.h"

#include "platform/FileSystem.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QList>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace purgo::internal {

namespace {

platform::Error failure(const QByteArray &what, int err)
{
    return platform::Error::platform(platform::Error::IoError,
                                     QStringLiteral("cannot copy %1: %2").arg(QString::fromLocal8Bit(what),
                                                                              QString::fromLocal8Bit(std::strerror(err))));
}

bool copyEntry(int fromDir, const char *fromName, int toDir, const char *toName, QByteArray &failedAt, int &err);

bool copyFolderContents(int from, int to, QByteArray &failedAt, int &err)
{
    // fdopendir takes over the descriptor it is given and closedir closes it. The duplicate leaves
    // the caller's own descriptor open for reaching the entries during the listing.
    const int listFd = ::dup(from);
    DIR *dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!dir) {
        // Saved before close, which may change errno. No name is recorded here, so the message
        // falls back to the root of the copy.
        err = errno;
        if (listFd >= 0)
            ::close(listFd);
        return false;
    }
    bool ok = true;
    while (dirent *e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        if (!copyEntry(from, e->d_name, to, e->d_name, failedAt, err)) {
            ok = false;
            break;
        }
    }
    ::closedir(dir);
    return ok;
}

bool copyEntry(int fromDir, const char *fromName, int toDir, const char *toName, QByteArray &failedAt, int &err)
{
    struct stat st {};
    if (::fstatat(fromDir, fromName, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        err = errno;
        failedAt = fromName;
        return false;
    }
    // Keeps only the permission bits: a source mode of 04755 arrives as 0755, without set-user-ID.
    const mode_t mode = st.st_mode & 0777;
    if (S_ISLNK(st.st_mode)) {
        // One byte more than PATH_MAX, so that an overlong target shows as n > PATH_MAX instead of
        // being cut off unnoticed. readlinkat adds no terminator; left(n) supplies it. The link is
        // recreated with the same text, whether or not it leads anywhere.
        QByteArray target(PATH_MAX + 1, '\0');
        const ssize_t n = ::readlinkat(fromDir, fromName, target.data(), size_t(target.size()));
        if (n < 0 || n > PATH_MAX || ::symlinkat(target.left(n).constData(), toDir, toName) != 0) {
            err = n < 0 ? errno : (n > PATH_MAX ? ENAMETOOLONG : errno);
            failedAt = fromName;
            return false;
        }
        return true;
    }
    if (S_ISDIR(st.st_mode)) {
        const int from = ::openat(fromDir, fromName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // Created with 0700 so that it can be filled even if the source folder is read-only, such
        // as 0555. The real mode follows once the contents are in.
        if (from < 0 || ::mkdirat(toDir, toName, 0700) != 0) {
            err = errno;
            failedAt = fromName;
            if (from >= 0)
                ::close(from);
            return false;
        }
        const int to = ::openat(toDir, toName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (to < 0) {
            err = errno;
            failedAt = toName;
            ::close(from);
            return false;
        }
        // Entries are created through the new folder's descriptor, which was opened without
        // following a link.
        const bool ok = copyFolderContents(from, to, failedAt, err);
        if (ok)
            (void)::fchmod(to, mode);
        ::close(from);
        ::close(to);
        return ok;
    }
    if (!S_ISREG(st.st_mode))
        return true; // devices, fifos and sockets are not part of an application
    const int from = ::openat(fromDir, fromName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    // O_EXCL makes an existing name an error instead of overwriting it. The file stays private
    // with 0600 until its contents are complete.
    const int to = from < 0 ? -1 : ::openat(toDir, toName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (from < 0 || to < 0) {
        err = errno;
        failedAt = fromName;
        if (from >= 0)
            ::close(from);
        return false;
    }
    bool ok = true;
    // One 1 MiB buffer per thread, kept between files. Sharing it across the recursion works
    // because no other entry is copied while it holds data.
    static thread_local QByteArray buffer(1 << 20, '\0');
    for (;;) {
        const ssize_t n = ::read(from, buffer.data(), size_t(buffer.size()));
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        // write may take less than it was given: with n at 1000 and 400 written, the next round
        // sends the remaining 600.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(to, buffer.constData() + done, size_t(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok)
            break;
    }
    // fchmod is not subject to the umask, so the file gets exactly the source's permission bits. A
    // failure here fails the copy, whereas for a folder it is ignored.
    if (ok && ::fchmod(to, mode) != 0)
        ok = false;
    if (!ok) {
        // Read before the descriptors are closed, since close could replace the value.
        err = errno;
        failedAt = fromName;
    } else {
        // Set last, because writing the data changes the modification time. Only regular files
        // keep their times; folders and links get new ones.
        const timespec times[2] = {st.st_atim, st.st_mtim};
        (void)::futimens(to, times);
    }
    ::close(from);
    ::close(to);
    return ok;
}

} // namespace

void removeTreeAt(int dir, const QByteArray &name)
{
    (void)platform::FileSystem::removeItemAt(dir, name);
}

platform::Result<void> copyTreeAt(int fromDir, const QByteArray &fromName, int toDir, const QByteArray &toName)
{
    struct stat existing {};
    // Any answer other than "no such entry" stops the copy, so an unreadable folder is also
    // reported as an existing target. Without this check, the clean-up below could delete
    // something that was there before.
    if (::fstatat(toDir, toName.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT)
        return platform::Error::platform(platform::Error::AlreadyExists,
                                         QStringLiteral("%1 exists already").arg(QString::fromLocal8Bit(toName)));
    QByteArray failedAt;
    int err = 0;
    if (copyEntry(fromDir, fromName.constData(), toDir, toName.constData(), failedAt, err))
        return {};
    // Removes a partial copy so that the name is free again; its own failure is not reported, the
    // copy's error is.
    removeTreeAt(toDir, toName);
    return failure(failedAt.isEmpty() ? fromName : failedAt, err);
}

platform::Result<void> copyTree(const QString &source, const QString &target)
{
    // cleanPath drops a trailing slash, without which the last component would be empty:
    // "/a/Tool.app/" splits into the folder "/a" and the name "Tool.app".
    const QByteArray from = QFile::encodeName(QDir::cleanPath(source));
    const QByteArray to = QFile::encodeName(QDir::cleanPath(target));
    const int slashFrom = from.lastIndexOf('/');
    const int slashTo = to.lastIndexOf('/');
    if (slashFrom < 0 || slashTo < 0)
        return platform::Error::platform(platform::Error::InvalidData, QStringLiteral("not an absolute path"));
    struct stat existing {};
    if (::lstat(to.constData(), &existing) == 0 || errno != ENOENT)
        return platform::Error::platform(platform::Error::AlreadyExists, QStringLiteral("%1 exists already").arg(target));
    // With the slash at index 0 the part before it is empty, so the root folder is named
    // explicitly.
    const int fromDir = ::open(slashFrom == 0 ? "/" : from.left(slashFrom).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int toDir = ::open(slashTo == 0 ? "/" : to.left(slashTo).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QByteArray failedAt;
    int err = 0;
    bool ok = fromDir >= 0 && toDir >= 0;
    if (!ok)
        err = errno;
    else
        ok = copyEntry(fromDir, from.mid(slashFrom + 1).constData(), toDir, to.mid(slashTo + 1).constData(), failedAt, err);
    if (fromDir >= 0)
        ::close(fromDir);
    if (toDir >= 0)
        ::close(toDir);
    if (!ok) {
        QFileInfo made(target);
        // exists() follows links and is false for a dangling one, so links are asked for
        // separately. They are then removed as links, not through to their target.
        if (made.exists() || made.isSymLink()) {
            if (made.isDir() && !made.isSymLink())
                QDir(target).removeRecursively();
            else
                QFile::remove(target);
        }
        return failure(failedAt.isEmpty() ? from : failedAt, err);
    }
    return {};
}

platform::Result<void> moveTree(const QString &source, const QString &target)
{
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(target);
    // The kernel checks for an existing target and renames in one step, so nothing can appear in
    // between and be replaced.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return {};
    // Only a move between file systems falls back to copying. Unlike a rename, that route loses
    // special mode bits and the times of folders.
    if (errno != EXDEV)
        return failure(from, errno);
    if (platform::Result<void> copied = copyTree(source, target); !copied)
        return copied;
    // The source is removed only after a complete copy. The result of the removal is not checked,
    // so remains of the source do not turn the move into an error.
    const QFileInfo info(source);
    if (info.isDir() && !info.isSymLink())
        QDir(source).removeRecursively();
    else
        QFile::remove(source);
    return {};
}

} // namespace purgo::internal
