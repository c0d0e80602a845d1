#include "platform/DiskImage.h"

#include "platform/ArchiveExtractor.h"
#include "platform/TempDir.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QUuid>

#include <cerrno>
#include <sys/stat.h>

namespace purgo::platform {

Result<QString> DiskImage::volumesFolder()
{
    const Result<QString> temp = TempDir::path();
    if (!temp)
        return temp.error();
    const QString folder = *temp + QStringLiteral("/Volumes");
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
        return Error::platform(Error::IoError, QStringLiteral("cannot make %1").arg(folder));
    if (Result<void> checked = TempDir::verifyPrivateFolder(folder); !checked)
        return checked.error();
    return folder;
}

Result<QString> DiskImage::attach(const QString &imagePath, const std::atomic_bool *stop)
{
    const Result<QString> volumes = volumesFolder();
    if (!volumes)
        return volumes.error();
    QString mountPoint;
    for (;;) {
        mountPoint = *volumes + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        if (::mkdir(QFile::encodeName(mountPoint).constData(), 0700) == 0)
            break;
        if (errno != EEXIST)
            return Error::platform(Error::IoError, QStringLiteral("cannot make %1").arg(mountPoint));
    }
    ArchiveExtractor::Options options;
    options.skipOutsideLinks = true;
    options.skipResourceForkFolder = false;
    options.stop = stop;
    const Result<void> extracted = ArchiveExtractor::extract(imagePath, mountPoint, options);
    if (!extracted) {
        detach(mountPoint);
        return Error(Domain, 1, extracted.error().message());
    }
    return mountPoint;
}

void DiskImage::detach(const QString &mountPoint)
{
    const Result<QString> volumes = volumesFolder();
    if (!volumes)
        return;
    const QFileInfo info(mountPoint);
    // Only a mount point of ours: a direct child of the volumes folder, a real folder.
    if (info.isSymLink() || !info.isDir() || QDir::cleanPath(info.absolutePath()) != QDir::cleanPath(*volumes))
        return;
    QDir(mountPoint).removeRecursively();
}

} // namespace purgo::platform
