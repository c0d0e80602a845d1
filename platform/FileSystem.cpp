#include "platform/FileSystem.h"

#include "platform/internal/SystemError.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSet>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

namespace purgo::platform {

namespace {

QDateTime toDate(const statx_timestamp &t)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000, Qt::UTC);
}

} // namespace

bool FileFacts::isDirectory() const
{
    return S_ISDIR(mode);
}

bool FileFacts::isRegularFile() const
{
    return S_ISREG(mode);
}

bool FileFacts::isSymLink() const
{
    return S_ISLNK(mode);
}

Result<FileFacts> FileSystem::facts(const QString &path)
{
    if (path.isEmpty())
        return Error::platform(Error::NotFound, QStringLiteral("empty path"));
    const QByteArray encoded = QFile::encodeName(path);
    struct statx sx;
    const unsigned mask = STATX_BASIC_STATS | STATX_BTIME;
    if (::statx(AT_FDCWD, encoded.constData(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, mask, &sx) != 0)
        return internal::systemError(errno, path);

    FileFacts f;
    f.identity = {static_cast<quint64>(makedev(sx.stx_dev_major, sx.stx_dev_minor)), sx.stx_ino};
    f.mode = sx.stx_mode;
    f.ownerUid = sx.stx_uid;
    f.groupId = sx.stx_gid;
    f.linkCount = sx.stx_nlink;
    f.logicalSize = static_cast<qint64>(sx.stx_size);
    f.allocatedSize = static_cast<qint64>(sx.stx_blocks) * 512;
    f.modificationDate = toDate(sx.stx_mtime);
    f.accessDate = toDate(sx.stx_atime);
    f.creationDate = (sx.stx_mask & STATX_BTIME) ? toDate(sx.stx_btime) : f.modificationDate;
    return f;
}

bool FileSystem::exists(const QString &path)
{
    return facts(path).ok();
}

bool FileSystem::isDirectory(const QString &path)
{
    const Result<FileFacts> f = facts(path);
    return f && f->isDirectory();
}

bool FileSystem::isSymLink(const QString &path)
{
    const Result<FileFacts> f = facts(path);
    return f && f->isSymLink();
}

qint64 FileSystem::allocatedSize(const QString &path)
{
    const Result<FileFacts> f = facts(path);
    return f ? f->allocatedSize : 0;
}

qint64 FileSystem::logicalSize(const QString &path)
{
    const Result<FileFacts> f = facts(path);
    return f ? f->logicalSize : 0;
}

const QStringList &FileSystem::packageExtensions()
{
    static const QStringList extensions = {
        QStringLiteral("app"),         QStringLiteral("bundle"),        QStringLiteral("framework"),
        QStringLiteral("plugin"),      QStringLiteral("kext"),          QStringLiteral("appex"),
        QStringLiteral("prefPane"),    QStringLiteral("xpc"),           QStringLiteral("systemextension"),
        QStringLiteral("saver"),       QStringLiteral("qlgenerator"),   QStringLiteral("mdimporter"),
        QStringLiteral("wdgt"),        QStringLiteral("pkg"),           QStringLiteral("mpkg"),
        QStringLiteral("rtfd"),        QStringLiteral("photoslibrary"), QStringLiteral("component"),
        QStringLiteral("vst"),         QStringLiteral("vst3"),          QStringLiteral("driver"),
        QStringLiteral("dext"),        QStringLiteral("action"),        QStringLiteral("workflow"),
        QStringLiteral("colorPicker"), QStringLiteral("service"),       QStringLiteral("docset"),
        QStringLiteral("xcodeproj"),   QStringLiteral("xcworkspace"),   QStringLiteral("xcarchive"),
        QStringLiteral("dSYM"),        QStringLiteral("sparsebundle"),  QStringLiteral("scptd"),
    };
    return extensions;
}

bool FileSystem::isPackageExtension(const QString &extension)
{
    static const QSet<QString> lowered = [] {
        QSet<QString> set;
        for (const QString &e : packageExtensions())
            set.insert(e.toLower());
        return set;
    }();
    return !extension.isEmpty() && lowered.contains(extension.toLower());
}

bool FileSystem::isPackage(const QString &path)
{
    QString name = path;
    while (name.size() > 1 && name.endsWith(QLatin1Char('/')))
        name.chop(1);
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || !isPackageExtension(name.mid(dot + 1)))
        return false;
    return isDirectory(path);
}

bool FileSystem::isHidden(const QString &path)
{
    QString cleaned = path;
    while (cleaned.size() > 1 && cleaned.endsWith(QLatin1Char('/')))
        cleaned.chop(1);
    const QString name = cleaned.mid(cleaned.lastIndexOf(QLatin1Char('/')) + 1);
    return name.startsWith(QLatin1Char('.')) && name != QLatin1String(".") && name != QLatin1String("..");
}

bool FileSystem::isOnReadOnlyVolume(const QString &path)
{
    // A missing item is judged by the folder it would be created in.
    QString probe = QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
    for (;;) {
        struct statvfs vfs;
        if (::statvfs(QFile::encodeName(probe).constData(), &vfs) == 0)
            return (vfs.f_flag & ST_RDONLY) != 0;
        if (errno != ENOENT && errno != ENOTDIR)
            return false;
        if (probe == QLatin1String("/"))
            return false;
        const qsizetype slash = probe.lastIndexOf(QLatin1Char('/'));
        probe = slash <= 0 ? QStringLiteral("/") : probe.left(slash);
    }
}

QDateTime FileSystem::creationDate(const QString &path)
{
    const Result<FileFacts> f = facts(path);
    return f ? f->creationDate : QDateTime();
}

QDateTime FileSystem::modificationDate(const QString &path)
{
    const Result<FileFacts> f = facts(path);
    return f ? f->modificationDate : QDateTime();
}

QDateTime FileSystem::accessDate(const QString &path)
{
    const Result<FileFacts> f = facts(path);
    return f ? f->accessDate : QDateTime();
}

FileIdentity FileSystem::fileIdentity(const QString &path)
{
    const Result<FileFacts> f = facts(path);
    return f ? f->identity : FileIdentity();
}

bool FileSystem::isDirectoryHardLink(const QString &)
{
    return false;
}

quint32 FileSystem::ownerUid(const QString &path)
{
    const Result<FileFacts> f = facts(path);
    return f ? f->ownerUid : 0;
}

quint32 FileSystem::mode(const QString &path)
{
    const Result<FileFacts> f = facts(path);
    return f ? (f->mode & 07777) : 0;
}

} // namespace purgo::platform
