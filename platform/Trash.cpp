#include "platform/Trash.h"

#include "platform/Bundle.h"
#include "platform/SystemRoot.h"
#include "platform/SystemError.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMutex>

#include <cerrno>
#include <functional>
#include <optional>
#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcTrash, "purgo.platform.trash", QtWarningMsg)

namespace purgo::platform {

namespace {

constexpr int kNameMax = 255; // bytes in one path component
constexpr int kMaxNumber = 10000;

QMutex s_finderMutex;
std::function<QString(const QString &)> *s_finder = nullptr; // guarded by s_finderMutex

QByteArray enc(const QString &path)
{
    return QFile::encodeName(path);
}

Error errnoError(int err, const QString &what)
{
    Error::PlatformCode otherwise = Error::IoError;
    if (err == EROFS)
        otherwise = Error::PermissionDenied;
    else if (err == EEXIST || err == ENOTEMPTY)
        otherwise = Error::AlreadyExists;
    return internal::systemError(err, what, otherwise);
}

QString absoluteClean(const QString &path)
{
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
}

QString parentOf(const QString &cleanPath)
{
    const qsizetype slash = cleanPath.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : cleanPath.left(slash);
}

QString nameOf(const QString &cleanPath)
{
    return cleanPath.mid(cleanPath.lastIndexOf(QLatin1Char('/')) + 1);
}

/// The canonical path of a folder (links resolved), remembered per spelling. A remembered answer
/// is used only while the spelling and the remembered path both still lead to the folder it was
/// worked out for (two stat calls instead of a readlink per component), so a folder that was
/// moved or replaced is resolved again. Moving a whole folder of items to the Trash resolves
/// the same few folders for every item.
QString canonicalFolderPath(const QString &folder, struct stat *folderStat = nullptr)
{
    struct CachedFolder
    {
        dev_t device;
        ino_t inode;
        QString canonical;
    };
    static QMutex cacheMutex;
    static QHash<QString, CachedFolder> cache;
    constexpr qsizetype kMaxCachedFolders = 1024;

    struct stat st;
    if (::stat(enc(folder).constData(), &st) != 0)
        return QString();
    if (folderStat)
        *folderStat = st;
    {
        QMutexLocker lock(&cacheMutex);
        const auto it = cache.constFind(folder);
        if (it != cache.constEnd() && it->device == st.st_dev && it->inode == st.st_ino) {
            // A spelling that was its own resolved path leads to the same folder: using it names
            // the same entries even if a link has appeared in it since.
            if (it->canonical == folder)
                return it->canonical;
            struct stat again;
            if (::stat(enc(it->canonical).constData(), &again) == 0 && again.st_dev == st.st_dev
                && again.st_ino == st.st_ino)
                return it->canonical;
        }
    }
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty())
        return canonical;
    QMutexLocker lock(&cacheMutex);
    if (cache.size() >= kMaxCachedFolders)
        cache.clear();
    cache.insert(folder, CachedFolder{st.st_dev, st.st_ino, canonical});
    return canonical;
}

/// The home's Trash folder as the last full look found it, for a home spelled by its own
/// resolved path and a Trash on the home's device. While a folder of the same identity stands
/// at that path, the home's spelling, resolution and device are as they were then.
struct RememberedHomeTrash
{
    QString home;
    QString trash;
    dev_t device = 0;
    ino_t inode = 0;
};

QMutex s_homeTrashMutex;
std::optional<RememberedHomeTrash> s_homeTrash; // guarded by s_homeTrashMutex

void rememberHomeTrash(const QString &home, const QString &trash, const struct stat &trashStat)
{
    QMutexLocker lock(&s_homeTrashMutex);
    s_homeTrash = RememberedHomeTrash{home, trash, trashStat.st_dev, trashStat.st_ino};
}

/// The remembered home Trash while the home is spelled as then and its Trash folder is still
/// the same folder.
std::optional<QString> rememberedHomeTrash()
{
    RememberedHomeTrash remembered;
    {
        QMutexLocker lock(&s_homeTrashMutex);
        if (!s_homeTrash)
            return std::nullopt;
        remembered = *s_homeTrash;
    }
    struct stat st;
    if (remembered.home != SystemRoot::home() || ::lstat(enc(remembered.trash).constData(), &st) != 0
        || !S_ISDIR(st.st_mode) || st.st_dev != remembered.device || st.st_ino != remembered.inode)
        return std::nullopt;
    return remembered.trash;
}

/// The physical form of `path` with its parent folders' links resolved; the last component is
/// kept as it is (a link stays the link).
QString physicalItemPath(const QString &path, struct stat *parentStat = nullptr)
{
    const QString clean = absoluteClean(path);
    const QString parent = canonicalFolderPath(parentOf(clean), parentStat);
    if (parent.isEmpty())
        return clean;
    return parent == QLatin1String("/") ? QLatin1Char('/') + nameOf(clean) : parent + QLatin1Char('/') + nameOf(clean);
}

/// rename(2) that never replaces. Falls back to a checked rename only on file systems without
/// RENAME_NOREPLACE (EINVAL), where a race is possible but nothing better exists.
int renameNoReplace(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL)
        return -1;
    struct stat st;
    if (::lstat(to.constData(), &st) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::rename(from.constData(), to.constData());
}

int removeEntry(const char *path, const struct stat *, int, struct FTW *)
{
    return ::remove(path) == 0 || errno == ENOENT ? 0 : -1;
}

/// Removes a tree without following links or crossing into other mounts.
bool removeTree(const QByteArray &path)
{
    return ::nftw(path.constData(), removeEntry, 32, FTW_DEPTH | FTW_PHYS | FTW_MOUNT) == 0;
}

/// Calls `visit` with the path of each entry of the folder `folder` ("." and ".." left out) until
/// it returns an error; returns that error, or 0, or the errno of opening the folder.
int forEachEntry(const QByteArray &folder, const std::function<int(const QByteArray &)> &visit)
{
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return errno;
    int err = 0;
    while (const dirent *entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        err = visit(folder + '/' + entry->d_name);
        if (err)
            break;
    }
    ::closedir(dir);
    return err;
}

/// Copies one item (a tree for a folder) to `to`, which must not exist; links are copied as
/// links. Owner (when we may), mode and times are kept. Returns 0 or an errno value;
/// `created` tells whether `to` itself was made (so that a failure may remove it).
int copyItem(const QByteArray &from, const QByteArray &to, bool *created = nullptr)
{
    struct stat st;
    if (::lstat(from.constData(), &st) != 0)
        return errno;
    const bool root = ::geteuid() == 0;
    const timespec times[2] = {st.st_atim, st.st_mtim};

    if (S_ISLNK(st.st_mode)) {
        QByteArray target(st.st_size > 0 ? st.st_size + 1 : 4096, '\0');
        const ssize_t n = ::readlink(from.constData(), target.data(), target.size());
        if (n < 0)
            return errno;
        target.truncate(n);
        if (::symlink(target.constData(), to.constData()) != 0)
            return errno;
        if (created)
            *created = true;
        if (root)
            (void)::lchown(to.constData(), st.st_uid, st.st_gid);
        ::utimensat(AT_FDCWD, to.constData(), times, AT_SYMLINK_NOFOLLOW);
        return 0;
    }
    if (S_ISREG(st.st_mode)) {
        const int in = ::open(from.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (in < 0)
            return errno;
        const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (out < 0) {
            const int err = errno;
            ::close(in);
            return err;
        }
        if (created)
            *created = true;
        int err = 0;
        char buffer[1 << 16];
        for (;;) {
            const ssize_t n = ::read(in, buffer, sizeof buffer);
            if (n == 0)
                break;
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                err = errno;
                break;
            }
            for (ssize_t done = 0; done < n;) {
                const ssize_t w = ::write(out, buffer + done, n - done);
                if (w < 0) {
                    if (errno == EINTR)
                        continue;
                    err = errno;
                    break;
                }
                done += w;
            }
            if (err)
                break;
        }
        if (!err && root)
            (void)::fchown(out, st.st_uid, st.st_gid);
        if (!err)
            ::fchmod(out, st.st_mode & 07777);
        if (!err)
            ::futimens(out, times);
        if (::close(out) != 0 && !err)
            err = errno;
        ::close(in);
        return err;
    }
    if (S_ISDIR(st.st_mode)) {
        if (::mkdir(to.constData(), 0700) != 0)
            return errno;
        if (created)
            *created = true;
        const int err = forEachEntry(from, [&](const QByteArray &entry) {
            return copyItem(entry, to + entry.mid(from.size()));
        });
        if (err)
            return err;
        if (root)
            (void)::lchown(to.constData(), st.st_uid, st.st_gid);
        ::chmod(to.constData(), st.st_mode & 07777);
        ::utimensat(AT_FDCWD, to.constData(), times, 0);
        return 0;
    }
    return ENOTSUP; // sockets, devices and pipes are not carried across devices
}

/// Looks at the whole tree at `path` before a copy: 0 when every entry is a file, a folder or a
/// link on `device`; EXDEV for an entry on another file system (a mount inside the tree, whose
/// content is not the item's to copy and whose mount point would stop the deletion), ENOTSUP for
/// a socket, device or pipe; `culprit` then names the entry. Links are not followed.
int checkCopyableTree(const QByteArray &path, dev_t device, QByteArray *culprit)
{
    struct stat st;
    if (::lstat(path.constData(), &st) != 0)
        return errno;
    if (st.st_dev != device) {
        *culprit = path;
        return EXDEV;
    }
    if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))
        return 0;
    if (!S_ISDIR(st.st_mode)) {
        *culprit = path;
        return ENOTSUP;
    }
    return forEachEntry(path, [&](const QByteArray &entry) { return checkCopyableTree(entry, device, culprit); });
}

/// Moves `from` to `to` across devices: copy, then delete the original. `to` must not exist.
/// A tree that cannot be carried whole is refused before anything is copied.
Result<void> moveAcrossDevices(const QString &from, const QString &to)
{
    const QByteArray src = enc(from);
    const QByteArray dst = enc(to);
    struct stat top;
    if (::lstat(src.constData(), &top) != 0)
        return errnoError(errno, from);
    QByteArray culprit;
    if (const int err = checkCopyableTree(src, top.st_dev, &culprit)) {
        if (err == EXDEV)
            return Error::platform(Error::Unsupported, QStringLiteral("%1 holds %2, which is on another file system; nothing was copied")
                                                           .arg(from, QFile::decodeName(culprit)));
        if (err == ENOTSUP)
            return Error::platform(Error::Unsupported, QStringLiteral("%1 holds %2, a socket, device or pipe that cannot be copied; nothing was copied")
                                                           .arg(from, QFile::decodeName(culprit)));
        return errnoError(err, QStringLiteral("looking through %1").arg(from));
    }
    bool created = false;
    if (const int err = copyItem(src, dst, &created)) {
        if (created)
            removeTree(dst);
        return errnoError(err, QStringLiteral("copying %1 to %2").arg(from, to));
    }
    if (!removeTree(src)) {
        const int err = errno;
        // The copy is complete and stays; what is left of the original is reported.
        const bool denied = err == EACCES || err == EPERM || err == EROFS;
        return Error::platform(denied ? Error::PermissionDenied : Error::IoError,
                               QStringLiteral("%1 was copied to %2 but could not be removed: %3")
                                   .arg(from, to, QString::fromLocal8Bit(::strerror(err))));
    }
    return {};
}

/// Makes `path` when missing with exactly `mode`, and checks that it is a real folder of
/// ours that others cannot write into.
Result<void> ensureOwnFolder(const QString &path, mode_t mode, bool create)
{
    const QByteArray p = enc(path);
    if (create && ::mkdir(p.constData(), mode) == 0)
        ::chmod(p.constData(), mode); // past the umask
    struct stat st;
    if (::lstat(p.constData(), &st) != 0)
        return errnoError(errno, path);
    if (!S_ISDIR(st.st_mode))
        return Error::platform(Error::PermissionDenied, QStringLiteral("%1 is not a folder").arg(path));
    if (st.st_uid != ::geteuid() || (st.st_mode & 022) != 0)
        return Error::platform(Error::PermissionDenied, QStringLiteral("%1 is not a private folder of this user").arg(path));
    return {};
}

QString volumeTrashesFolder(const QString &volume)
{
    return volume == QLatin1String("/") ? QStringLiteral("/.Trashes") : volume + QStringLiteral("/.Trashes");
}

} // namespace

QString Trash::numberedName(const QString &name, int n, bool isFolder)
{
    if (n <= 1)
        return name;
    QString base = name;
    QString extension;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const bool splits = dot > 0 && dot < name.size() - 1 && !name.mid(dot + 1).contains(QLatin1Char(' '))
                        && (!isFolder || Bundle::isPackageExtension(name.mid(dot + 1)));
    if (splits) {
        base = name.left(dot);
        extension = name.mid(dot);
    }
    const QString number = QStringLiteral(" %1").arg(n);
    while (!base.isEmpty() && (base + number + extension).toUtf8().size() > kNameMax) {
        base.chop(1);
        if (!base.isEmpty() && base.back().isHighSurrogate())
            base.chop(1);
    }
    return base + number + extension;
}

QString Trash::volumeRoot(const QString &path)
{
    QString current = physicalItemPath(path);
    struct stat st;
    // A missing item is judged by the nearest existing folder above it.
    while (::lstat(enc(current).constData(), &st) != 0) {
        if (current == QLatin1String("/"))
            return current;
        current = parentOf(current);
    }
    const dev_t device = st.st_dev;
    while (current != QLatin1String("/")) {
        const QString parent = parentOf(current);
        struct stat ps;
        if (::stat(enc(parent).constData(), &ps) != 0 || ps.st_dev != device)
            break;
        current = parent;
    }
    return current;
}

void Trash::setVolumeRootFinderForTesting(std::function<QString(const QString &)> finder)
{
    QMutexLocker lock(&s_finderMutex);
    delete s_finder;
    s_finder = finder ? new std::function<QString(const QString &)>(std::move(finder)) : nullptr;
}

namespace {

/// The Trash folder for an item already resolved (`item`) and examined (`itemStat`); fills
/// `trashStat` with the folder's own facts when it exists.
Result<QString> trashFolderForItem(const QString &item, const struct stat &itemStat, bool create, struct stat *trashStat)
{
    struct stat hs;
    const QString home = canonicalFolderPath(SystemRoot::home(), &hs);
    if (!home.isEmpty() && hs.st_dev == itemStat.st_dev) {
        const QString trash = home + QStringLiteral("/.Trash");
        const QByteArray t = enc(trash);
        struct stat ts;
        if (::lstat(t.constData(), &ts) != 0) {
            if (errno != ENOENT)
                return errnoError(errno, trash);
            if (!create)
                return trash;
            if (::mkdir(t.constData(), 0700) == 0)
                ::chmod(t.constData(), 0700);
            if (::lstat(t.constData(), &ts) != 0)
                return errnoError(errno, trash);
        }
        if (!S_ISDIR(ts.st_mode))
            return Error::platform(Error::PermissionDenied, QStringLiteral("%1 is not a folder").arg(trash));
        if (home == SystemRoot::home() && ts.st_dev == hs.st_dev)
            rememberHomeTrash(home, trash, ts);
        if (trashStat)
            *trashStat = ts;
        return trash;
    }

    QString volume;
    {
        QMutexLocker lock(&s_finderMutex);
        volume = s_finder ? (*s_finder)(item) : QString();
    }
    if (volume.isEmpty())
        volume = Trash::volumeRoot(item);
    const QString trashes = volumeTrashesFolder(volume);
    const QString trash = trashes + QLatin1Char('/') + QString::number(::geteuid());
    if (create) {
        // ".Trashes" is shared by every user of the volume: sticky and writable by all,
        // as macOS makes it; each user's folder inside is private.
        const QByteArray t = enc(trashes);
        if (::mkdir(t.constData(), 01733) == 0)
            ::chmod(t.constData(), 01733);
        struct stat ts;
        if (::lstat(t.constData(), &ts) != 0)
            return errnoError(errno, trashes);
        if (!S_ISDIR(ts.st_mode))
            return Error::platform(Error::PermissionDenied, QStringLiteral("%1 is not a folder").arg(trashes));
    } else if (!QFileInfo::exists(trash)) {
        return trash;
    }
    if (const Result<void> own = ensureOwnFolder(trash, 0700, create); !own)
        return own.error();
    if (trashStat && ::lstat(enc(trash).constData(), trashStat) != 0)
        return errnoError(errno, trash);
    return trash;
}

} // namespace

Result<QString> Trash::trashFolderFor(const QString &path, bool create)
{
    const QString item = physicalItemPath(path);
    struct stat st;
    if (::lstat(enc(item).constData(), &st) != 0)
        return errnoError(errno, item);
    return trashFolderForItem(item, st, create, nullptr);
}

Result<QString> Trash::moveToTrash(const QString &path)
{
    {
        // The common case in a look at the home's Trash and the rename. A rename that works
        // decides as the full look below would: it refuses to cross devices (an item not on the
        // home's device, or a mount point), to put a folder inside itself (an item that holds
        // the Trash) and to replace (an item already in the Trash keeps its place). Whatever
        // fails here is looked at again in full, which gives the same answer or error as ever.
        const QString clean = absoluteClean(path);
        if (clean != QLatin1String("/")) {
            if (const std::optional<QString> trash = rememberedHomeTrash()) {
                const QString target = *trash + QLatin1Char('/') + nameOf(clean);
                if (renameNoReplace(enc(clean), enc(target)) == 0)
                    return target;
            }
        }
    }

    struct stat parentStat {};
    const QString item = physicalItemPath(path, &parentStat);
    if (item == QLatin1String("/"))
        return Error::platform(Error::PermissionDenied, QStringLiteral("the root folder cannot be moved to the Trash"));
    const QString name = nameOf(item);
    const QByteArray from = enc(item);
    struct stat st;
    if (::lstat(from.constData(), &st) != 0)
        return errnoError(errno, item);

    struct stat trashStat {};
    const Result<QString> trash = trashFolderForItem(item, st, true, &trashStat);
    if (!trash)
        return trash.error();
    if (SystemRoot::isInside(*trash, item))
        return Error::platform(Error::PermissionDenied,
                               QStringLiteral("%1 holds the Trash and cannot be moved into it").arg(item));

    if (parentStat.st_dev == trashStat.st_dev && parentStat.st_ino == trashStat.st_ino)
        return item; // already in its Trash

    bool acrossDevices = false;
    for (int n = 1; n <= kMaxNumber; ++n) {
        const QString target = *trash + QLatin1Char('/') + numberedName(name, n, S_ISDIR(st.st_mode));
        if (!acrossDevices) {
            if (renameNoReplace(from, enc(target)) == 0)
                return target;
            if (errno == EEXIST || errno == ENOTEMPTY)
                continue;
            if (errno != EXDEV)
                return errnoError(errno, QStringLiteral("moving %1 to the Trash").arg(item));
            acrossDevices = true;
            qCInfo(lcTrash).noquote() << "moving" << item << "to the Trash by copying";
        }
        struct stat ts;
        if (::lstat(enc(target).constData(), &ts) == 0)
            continue;
        const Result<void> moved = moveAcrossDevices(item, target);
        if (moved)
            return target;
        if (moved.error().code() == Error::AlreadyExists && ::lstat(from.constData(), &ts) == 0
            && ::lstat(enc(target).constData(), &ts) == 0)
            continue; // the name was taken meanwhile
        return moved.error();
    }
    return Error::platform(Error::AlreadyExists, QStringLiteral("no free name for %1 in the Trash").arg(name));
}

Result<void> Trash::restore(const QString &trashedPath, const QString &originalPath)
{
    const QString to = absoluteClean(originalPath);
    // The rename refuses to replace; what went wrong is looked at only when it failed, so that
    // a restore of many items costs one call per item. The rename reaches the item through the
    // links of its folders as the resolved path would; the folders are resolved only to look at
    // a failure.
    if (renameNoReplace(enc(absoluteClean(trashedPath)), enc(to)) == 0)
        return {};
    const QString from = physicalItemPath(trashedPath);
    if (renameNoReplace(enc(from), enc(to)) == 0)
        return {};
    const int renameError = errno;
    struct stat st;
    if (::lstat(enc(from).constData(), &st) != 0)
        return errnoError(errno, from);
    const QString parent = parentOf(to);
    struct stat ps;
    if (::stat(enc(parent).constData(), &ps) != 0 || !S_ISDIR(ps.st_mode))
        return Error::platform(Error::NotFound, QStringLiteral("the folder %1 no longer exists").arg(parent));
    if (renameError == EEXIST || renameError == ENOTEMPTY || ::lstat(enc(to).constData(), &ps) == 0)
        return Error::platform(Error::AlreadyExists, QStringLiteral("%1 already exists").arg(to));
    if (renameError != EXDEV)
        return errnoError(renameError, QStringLiteral("moving %1 back to %2").arg(from, to));
    return moveAcrossDevices(from, to);
}

} // namespace purgo::platform
