#include "engine/removal-engine/TrashFolders.h"

#include "platform/FileSystem.h"
#include "platform/SystemRoot.h"
#include "platform/Trash.h"
#include "foundation/utilities/FileManagerUtils.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace purgo {

namespace {
Q_LOGGING_CATEGORY(lcTrashFolders, "purgo.removal.trash")
} // namespace

QString volumeRootOfPath(const QString &path)
{
    const QString logical = platform::SystemRoot::toLogical(platform::SystemRoot::standardized(path));
    // Components after the leading "/": "Volumes", the volume's name, …
    const QStringList parts = logical.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!logical.startsWith(QLatin1Char('/')) || parts.size() < 2 || parts.at(0) != QLatin1String("Volumes"))
        return platform::SystemRoot::root();
    return platform::SystemRoot::toPhysical(QStringLiteral("/Volumes/") + parts.at(1));
}

void VolumesCollector::addItem(const UnifiedRemoveFileItem &item)
{
    addPath(item.getUnifiedRemoveFileItemPath());
}

void VolumesCollector::addPath(const QString &path)
{
    if (path.isNull())
        return;
    m_urls.insert(volumeRootOfPath(path));
}

// ---------------------------------------------------------------------------------------------

std::optional<QString> TrashPathResolver::usableTrashFolder(const QString &url) const
{
    const platform::Result<QString> trash = platform::Trash::trashFolderFor(url, true);
    if (!trash)
        return std::nullopt; // a volume without a Trash the file manager can make
    const auto facts = platform::FileSystem::facts(*trash);
    if (!facts || !facts->isDirectory())
        return std::nullopt;
    return *trash;
}

QSet<QString> TrashPathResolver::volumesWithoutUsableTrash(const QList<QString> &urls) const
{
    QSet<QString> roots;
    for (const QString &url : urls) {
        if (!usableTrashFolder(url))
            roots.insert(volumeRootOfPath(url));
    }
    return roots;
}

QSet<QString> TrashPathResolver::volumesWithCorruptedOrLockedTrashWithUrls(const QList<QString> &urls) const
{
    QSet<QString> roots;
    for (const QString &url : urls) {
        const std::optional<QString> trash = usableTrashFolder(url);
        if (!trash) {
            roots.insert(volumeRootOfPath(url));
            continue;
        }
        // A flag that cannot be read reads as not set: the Trash then counts as usable.
        if (FileManagerUtils::isFileLocked(*trash))
            roots.insert(volumeRootOfPath(url));
    }
    return roots;
}

platform::Result<void> TrashPathResolver::repairVolumeRoot(const QString &volumeRoot) const
{
    const bool systemVolume = volumeRoot == platform::SystemRoot::root();
    const QString trashPath = systemVolume ? platform::SystemRoot::expandTilde(QStringLiteral("~/.Trash"))
                                           : volumeRoot + QStringLiteral("/.Trashes");
    const auto facts = platform::FileSystem::facts(trashPath);
    if (!facts || facts->isDirectory()) {
        if (!usableTrashFolder(volumeRoot))
            return platform::Error(); // no domain, code or description: no caller reads it
        return {};
    }
    // Something other than a folder stands where the Trash folder belongs: it goes, and the
    // file manager makes the folder when the next move to the Trash needs it.
    if (::unlink(QFile::encodeName(trashPath).constData()) != 0) {
        const int error = errno;
        return platform::Error(QStringLiteral("NSPOSIXErrorDomain"), error, QString::fromLocal8Bit(std::strerror(error)));
    }
    return {};
}

platform::Result<void> TrashPathResolver::repairTrashFoldersForUrls(const QList<QString> &urls) const
{
    const QSet<QString> roots = volumesWithoutUsableTrash(urls);
    for (const QString &root : roots) {
        const platform::Result<void> repaired = repairVolumeRoot(root);
        if (!repaired) {
            qCInfo(lcTrashFolders).noquote() << "the Trash of" << root << "could not be repaired";
            return repaired;
        }
    }
    return {};
}

} // namespace purgo
