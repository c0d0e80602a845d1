/*
 * Answers questions about items on disk and makes fresh temporary names and folders. The Trash
 * path sits in a mutex-guarded cache tied to the home folder, and the in-Trash test is built on
 * it. Temporary names come from the random string function and are checked for existence; the
 * folder variant then claims such a name with mkdir, which settles races that the check alone
 * cannot.
 */
#include "foundation/utilities/FileManagerUtils.h"

#include "platform/FileSystem.h"
#include "platform/SystemRoot.h"
#include "platform/TempDir.h"
#include "platform/Trash.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtCore/QRandomGenerator>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace purgo::FileManagerUtils {

namespace {

const QString &defaultAlphabet()
{
    static const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    return alphabet;
}

/// The Trash path is kept once found; it is looked up again only when the home folder changes
/// (tests and tools move the system root).
struct TrashCache
{
    QMutex mutex;
    QString home;
    QString trashPath;
};

TrashCache &trashCache()
{
    static TrashCache cache;
    return cache;
}

} // namespace

std::optional<QString> getTrashPath()
{
    TrashCache &cache = trashCache();
    // Held through the lookup as well, so threads that arrive together wait for one result instead
    // of each searching.
    QMutexLocker locker(&cache.mutex);
    const QString home = platform::SystemRoot::home();
    if (!cache.trashPath.isEmpty() && cache.home == home)
        return cache.trashPath;
    const auto folder = platform::Trash::trashFolderFor(home, true);
    // A failure leaves the cache as it was, so the next call looks again.
    if (!folder.ok() || folder.value().isEmpty())
        return std::nullopt;
    QString path = QDir::cleanPath(folder.value());
    // cleanPath drops a trailing slash, so it is put back here to keep the promised form.
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    cache.home = home;
    cache.trashPath = path;
    return path;
}

bool isFileLocked(const QString &path)
{
    // The immutable flag of the item itself; a link is not followed, and devices, sockets and
    // pipes are not opened at all.
    const auto facts = platform::FileSystem::facts(path);
    if (!facts.ok() || !(facts.value().isRegularFile() || facts.value().isDirectory()))
        return false;
    const QByteArray native = QFile::encodeName(path);
    // The item may change after the check above: O_NOFOLLOW refuses a link put in its place, and
    // O_NONBLOCK keeps a pipe from stalling the open.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    int flags = 0;
    // A file system that does not support these flags fails the call, and the item then counts as
    // not locked.
    const bool read = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    ::close(fd);
    return read && (flags & FS_IMMUTABLE_FL) != 0;
}

bool isFileInTrash(const QString &path)
{
    if (path.isEmpty())
        return false;
    const auto trash = getTrashPath();
    return trash && platform::SystemRoot::isStrictlyInside(path, *trash);
}

QString getTempFilePathWithExt(const QString &extension)
{
    const auto folder = platform::TempDir::path();
    if (!folder.ok())
        return {};
    const QDir dir(folder.value());
    // Each collision makes the next name one character longer (10, then 11), so the choice of
    // names widens until a free one turns up.
    for (std::int64_t length = 10;; ++length) {
        QString name = randomStringWithLength(length);
        // A slash in the extension would point into another folder, so "a/b" gives a name ending
        // in ".a_b".
        if (!extension.isEmpty())
            name += QLatin1Char('.') + QString(extension).replace(QLatin1Char('/'), QLatin1Char('_'));
        const QString path = dir.filePath(name);
        if (!fileExistsWithoutTraversingSymbolicLinkAtPath(path))
            return path;
    }
}

QString getTempFolderPath()
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString path = getTempFilePathWithExt();
        if (path.isEmpty())
            return {};
        // mkdir fails when anything took the name meanwhile: never reuse an existing path.
        if (::mkdir(QFile::encodeName(path).constData(), 0700) == 0)
            return path;
        // A taken name is worth another try, up to 100 in all; other errors end the search at
        // once.
        if (errno != EEXIST)
            return {};
    }
    return {};
}

QString randomStringWithLength(std::int64_t length)
{
    return randomStringWithLength(length, defaultAlphabet());
}

QString randomStringWithLength(std::int64_t length, const QString &withAlfabet)
{
    if (length <= 0 || withAlfabet.isEmpty())
        return {};
    QString result;
    result.reserve(length);
    QRandomGenerator *generator = QRandomGenerator::system();
    // The upper bound is exclusive: with the default 62 characters the index runs from 0 to 61.
    for (std::int64_t i = 0; i < length; ++i)
        result.append(withAlfabet.at(generator->bounded(static_cast<int>(withAlfabet.size()))));
    return result;
}

bool fileExistsWithoutTraversingSymbolicLinkAtPath(const QString &path, bool *isDirectory)
{
    if (isDirectory)
        *isDirectory = false;
    if (path.isEmpty())
        return false;
    const QFileInfo followed(path);
    if (followed.exists()) {
        if (isDirectory)
            *isDirectory = followed.isDir();
        return true;
    }
    // QFileInfo::exists() follows links and says false for a dangling one, so the link itself is
    // tested here.
    return isFileAtPathSymbolicLink(path);
}

bool isFileAtPathSymbolicLink(const QString &path)
{
    return !path.isEmpty() && platform::FileSystem::isSymLink(path);
}

} // namespace purgo::FileManagerUtils
