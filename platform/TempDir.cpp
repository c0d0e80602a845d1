/*
 * Gives the process one temporary folder of its own, made on first request, and hands out freshly
 * named files and folders inside it. The folder's path is cached under a mutex, beside a plain
 * char copy and its maker's pid, from which the exit handler deletes the tree. createFile and
 * createFolder get the folder through path() and do their own work after the mutex is released.
 * verifyPrivateFolder judges both a candidate base and the folder just made.
 */
#include "platform/TempDir.h"

#include "platform/SystemError.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMutex>
#include <QtCore/QRandomGenerator>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcTempDir, "purgo.platform.tempdir", QtWarningMsg)

namespace purgo::platform {

namespace {

QMutex s_mutex;
QString s_path;           // guarded by s_mutex
pid_t s_ownerPid = 0;     // the process that made s_path
char s_exitPath[4096];    // a copy for the exit handler, which must not touch Qt
bool s_exitHandlerInstalled = false;

Error tempDirError(int err, const QString &what)
{
    return internal::systemError(err, what, err == EEXIST ? Error::AlreadyExists : Error::IoError);
}

int removeTreeEntry(const char *path, const struct stat *, int, struct FTW *)
{
    ::remove(path);
    // Returning 0 even when the removal failed keeps nftw walking, so one stubborn entry does not
    // stop the rest from being deleted.
    return 0;
}

void removeTree(const char *path)
{
    // An empty string means no folder is recorded. FTW_DEPTH visits the contents before their
    // folder, which must be empty to be removed; FTW_PHYS deletes links instead of following them,
    // and FTW_MOUNT stays on one file system.
    if (path[0])
        ::nftw(path, removeTreeEntry, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
}

void removeAtExit()
{
    // A forked child that exits must not remove its parent's folder.
    if (s_ownerPid == ::getpid())
        removeTree(s_exitPath);
}

/// A name part without separators.
QString sanitized(const QString &part)
{
    QString s = part;
    s.replace(QLatin1Char('/'), QLatin1Char('_'));
    // A NUL would end the name early once it is passed on as a C string.
    s.remove(QChar(0));
    return s;
}

QString randomName(int length)
{
    // sizeof counts the closing NUL, so minus 1 leaves 62 characters and indexes from 0 to 61.
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString s;
    s.reserve(length);
    for (int i = 0; i < length; ++i)
        s.append(QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet - 1))]));
    return s;
}

Result<QString> makeFolder(const QString &templatePath)
{
    // mkdtemp overwrites the X's in place, so it needs a writable buffer, which afterwards holds
    // the real path.
    QByteArray name = QFile::encodeName(templatePath);
    if (!::mkdtemp(name.data()))
        return tempDirError(errno, templatePath);
    return QFile::decodeName(name);
}

// The caller holds s_mutex. s_path is set only after every check has passed, so a failed attempt
// caches nothing and the next call tries again.
Result<QString> ensureFolderLocked()
{
    if (!s_path.isEmpty())
        return s_path;

    QString base;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime)) {
        const Result<void> usable = TempDir::verifyPrivateFolder(runtime);
        if (usable)
            base = runtime;
        else
            qCWarning(lcTempDir).noquote() << "not using XDG_RUNTIME_DIR:" << usable.error().message();
    }
    if (base.isEmpty())
        base = QDir::tempPath();

    const Result<QString> made = makeFolder(base + QStringLiteral("/purgo-") + QString::number(::geteuid()) + QStringLiteral("-XXXXXX"));
    if (!made)
        return made.error();
    if (const Result<void> check = TempDir::verifyPrivateFolder(*made); !check) {
        // Not ours after all (a file system that ignores the mode or the owner): refuse it.
        ::rmdir(QFile::encodeName(*made).constData());
        return check.error();
    }
    const QByteArray encoded = QFile::encodeName(*made);
    if (size_t(encoded.size()) < sizeof s_exitPath) {
        std::memcpy(s_exitPath, encoded.constData(), encoded.size() + 1);
        s_ownerPid = ::getpid();
        // One registration serves every later folder, because the handler reads s_exitPath only at
        // exit.
        if (!s_exitHandlerInstalled)
            s_exitHandlerInstalled = std::atexit(removeAtExit) == 0;
    }
    s_path = *made;
    return s_path;
}

} // namespace

Result<QString> TempDir::path()
{
    QMutexLocker lock(&s_mutex);
    return ensureFolderLocked();
}

Result<TempFile> TempDir::createFile(const QString &prefix, const QString &suffix)
{
    const Result<QString> folder = path();
    if (!folder)
        return folder.error();
    // Only a name collision is retried: O_EXCL fails with EEXIST when the name is taken, even by a
    // link.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString file = QStringLiteral("%1/%2%3%4").arg(*folder, sanitized(prefix), randomName(12), sanitized(suffix));
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return tempDirError(errno, file);
        }
        // The descriptor belongs to this function until open() succeeds; from then on the QFile
        // closes it, when its last owner lets go.
        auto handle = std::make_shared<QFile>(file);
        if (!handle->open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            ::unlink(QFile::encodeName(file).constData());
            return Error::platform(Error::IoError, QStringLiteral("%1: %2").arg(file, handle->errorString()));
        }
        return TempFile{file, std::move(handle)};
    }
    return Error::platform(Error::AlreadyExists, QStringLiteral("no free temporary file name in %1").arg(*folder));
}

Result<QString> TempDir::createFolder(const QString &prefix)
{
    const Result<QString> folder = path();
    if (!folder)
        return folder.error();
    return makeFolder(QStringLiteral("%1/%2XXXXXX").arg(*folder, sanitized(prefix)));
}

Result<void> TempDir::verifyPrivateFolder(const QString &path)
{
    // lstat describes a link itself, where stat would report on its target.
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return tempDirError(errno, path);
    if (S_ISLNK(st.st_mode))
        return Error::platform(Error::PermissionDenied, QStringLiteral("%1 is a symbolic link").arg(path));
    if (!S_ISDIR(st.st_mode))
        return Error::platform(Error::PermissionDenied, QStringLiteral("%1 is not a folder").arg(path));
    if (st.st_uid != ::geteuid())
        return Error::platform(Error::PermissionDenied, QStringLiteral("%1 belongs to user %2").arg(path, QString::number(st.st_uid)));
    // The mask 077 keeps the group and other bits: 0700 gives 0 and passes, 0750 gives 050 and is
    // refused.
    if ((st.st_mode & 077) != 0)
        return Error::platform(Error::PermissionDenied,
                               QStringLiteral("%1 is open to others (mode %2)")
                                   .arg(path, QStringLiteral("%1").arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'))));
    return {};
}

void TempDir::reset()
{
    QMutexLocker lock(&s_mutex);
    // A forked child inherits s_path but has another pid, so it forgets the folder without
    // deleting its parent's.
    if (!s_path.isEmpty() && s_ownerPid == ::getpid())
        removeTree(s_exitPath);
    s_path.clear();
    s_exitPath[0] = '\0';
    s_ownerPid = 0;
}

} // namespace purgo::platform
