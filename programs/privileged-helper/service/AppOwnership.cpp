/*
 * Reads the owner, group and permissions of an item and applies them to a whole tree. Paths are
 * opened one component at a time without following links, and from there the walk works on
 * descriptors, so a name swapped meanwhile cannot redirect a change. The apply functions fill a
 * Change, walk() adds the device of the top item, and walkFolder() descends and hands each item to
 * changeItem(). Failures on single items are passed over and not reported.
 */
#include "programs/privileged-helper/service/AppOwnership.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QList>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace purgo {

namespace {

/// Bundles nest folders a few levels deep; far deeper trees are not walked further.
constexpr int MaxDepth = 256;

struct Change
{
    uid_t uid = 0;
    gid_t gid = 0;
    // Without a value, modes are not set; applyUser() uses this.
    std::optional<mode_t> mode;
    // Set by walk() from the top item; entries on another device, such as a mounted volume, are
    // skipped.
    dev_t device = 0;
};

/// Changes the item open as `fd` (any kind; O_PATH is enough): owner and group, then the mode
/// for files and folders. The mode goes through the descriptor's own entry in /proc, which
/// names the open item and no path on disk.
void changeItem(int fd, const struct stat &st, const Change &change)
{
    (void)::fchownat(fd, "", change.uid, change.gid, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW);
    if (!change.mode || S_ISLNK(st.st_mode))
        return;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    (void)::chmod(self.constData(), *change.mode);
}

void walkFolder(int folderFd, const Change &change, int depth)
{
    // The folder at this depth still gets its own change from the caller; only its contents are
    // left alone.
    if (depth > MaxDepth)
        return;
    // closedir() closes the descriptor it was given, so the listing gets a duplicate and folderFd
    // stays usable for openat().
    DIR *listing = ::fdopendir(::dup(folderFd));
    if (!listing)
        return;
    QList<QByteArray> names;
    while (const dirent *entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << name;
    }
    ::closedir(listing);
    for (const QByteArray &name : names) {
        // The entry itself, whatever it is now; a link is opened as the link.
        const int fd = ::openat(folderFd, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st{};
        if (::fstat(fd, &st) != 0 || st.st_dev != change.device) {
            ::close(fd);
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            // An O_PATH descriptor cannot be listed. Opening "." through it gives a readable one
            // for the same folder, with no second lookup by name.
            const int folder = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (folder >= 0) {
                walkFolder(folder, change, depth + 1);
                ::close(folder);
            }
            changeItem(fd, st, change);
        } else if (S_ISLNK(st.st_mode) || (S_ISREG(st.st_mode) && st.st_nlink == 1)) {
            // A file with more than one hard link is left alone, since the change would also reach
            // its other names, perhaps outside the tree. Sockets, pipes and devices are skipped
            // too.
            changeItem(fd, st, change);
        }
        ::close(fd);
    }
}

void walk(int fd, const Change &given)
{
    struct stat st{};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return;
    Change change = given;
    change.device = st.st_dev;
    if (S_ISDIR(st.st_mode)) {
        const int folder = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            walkFolder(folder, change, 0);
            ::close(folder);
        }
    } else if (!S_ISREG(st.st_mode) || st.st_nlink != 1) {
        return;
    }
    changeItem(fd, st, change);
}

void walkPath(const QString &path, const Change &change)
{
    const int fd = AppOwnership::openNoFollow(path, O_PATH);
    if (fd < 0)
        return;
    walk(fd, change);
    ::close(fd);
}

} // namespace

std::optional<AppOwnership> AppOwnership::of(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return AppOwnership{quint32(st.st_uid), quint32(st.st_gid), quint16(st.st_mode & 07777)};
}

std::optional<AppOwnership> AppOwnership::of(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return std::nullopt;
    return AppOwnership{quint32(st.st_uid), quint32(st.st_gid), quint16(st.st_mode & 07777)};
}

// "/a//b/" gives the names a and b. A link in the middle fails the open; a last one does too,
// unless `flags` has O_PATH, which opens the link itself. "/" alone returns the root folder,
// opened for reading whatever `flags` says.
int AppOwnership::openNoFollow(const QString &path, int flags)
{
    if (!path.startsWith(QLatin1Char('/'))) {
        errno = EINVAL;
        return -1;
    }
    const QList<QByteArray> parts = QFile::encodeName(path).split('/');
    QList<QByteArray> names;
    for (const QByteArray &part : parts) {
        if (part.isEmpty())
            continue;
        if (part == "." || part == "..") {
            errno = EINVAL;
            return -1;
        }
        names << part;
    }
    int fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (qsizetype i = 0; fd >= 0 && i < names.size(); ++i) {
        const bool last = i + 1 == names.size();
        const int next = ::openat(fd, names[i].constData(),
                                  (last ? flags : O_RDONLY | O_DIRECTORY) | O_NOFOLLOW | O_CLOEXEC);
        // close() may change errno, and callers need the reason openat() failed.
        const int error = errno;
        ::close(fd);
        fd = next;
        errno = error;
    }
    return fd;
}

void AppOwnership::apply(int fd, const AppOwnership &ownership)
{
    // The set-user and set-group bits are never handed on: 04755 becomes 0755.
    walk(fd, Change{uid_t(ownership.owner), gid_t(ownership.group), mode_t(ownership.permissions & ~(S_ISUID | S_ISGID)), 0});
}

void AppOwnership::applyUser(int fd, uid_t uid, gid_t gid)
{
    walk(fd, Change{uid, gid, std::nullopt, 0});
}

void AppOwnership::apply(const QString &path, const AppOwnership &ownership)
{
    walkPath(path, Change{uid_t(ownership.owner), gid_t(ownership.group), mode_t(ownership.permissions & ~(S_ISUID | S_ISGID)), 0});
}

void AppOwnership::applyUser(const QString &path, uid_t uid, gid_t gid)
{
    walkPath(path, Change{uid, gid, std::nullopt, 0});
}

} // namespace purgo
