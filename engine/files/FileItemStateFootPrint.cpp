#include "engine/files/FileItemStateFootPrint.h"

#include "engine/files/internal/DirectoryReader.h"
#include "platform/SystemRoot.h"
#include "platform/Trash.h"

#include <QtCore/QFile>

#include <fcntl.h>
#include <sys/stat.h>

namespace purgo {

namespace {

/// The entry of `folder` whose identity is `identity`, by one bulk read and a stat per entry.
std::optional<QString> findInFolder(const QString &folder, const platform::FileIdentity &identity)
{
    const internal::Directory dir = internal::Directory::openPath(QFile::encodeName(folder));
    std::optional<QString> found;
    dir.forEach([&](const char *name, std::size_t, internal::EntryType) {
        struct stat st {};
        if (::fstatat(dir.fd(), name, &st, AT_SYMLINK_NOFOLLOW) == 0 && quint64(st.st_dev) == identity.device
            && quint64(st.st_ino) == identity.inode) {
            found = folder + QLatin1Char('/') + QFile::decodeName(name);
            return false;
        }
        return true;
    });
    return found;
}

/// Every entry of `folder` by identity, by one bulk read and a stat per entry.
QHash<platform::FileIdentity, QString> listFolderByIdentity(const QString &folder)
{
    QHash<platform::FileIdentity, QString> entries;
    const internal::Directory dir = internal::Directory::openPath(QFile::encodeName(folder));
    dir.forEach([&](const char *name, std::size_t, internal::EntryType) {
        struct stat st {};
        if (::fstatat(dir.fd(), name, &st, AT_SYMLINK_NOFOLLOW) == 0)
            entries.insert({quint64(st.st_dev), quint64(st.st_ino)}, folder + QLatin1Char('/') + QFile::decodeName(name));
        return true;
    });
    return entries;
}

QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

std::optional<QString> findEntry(const QString &folder, const platform::FileIdentity &identity,
                                 FileReferenceLookup *lookup)
{
    return lookup ? lookup->find(folder, identity) : findInFolder(folder, identity);
}

/// The Trash folder of the volume that held `path`: asked for the nearest folder above it that
/// still exists (the item itself is gone when it was moved).
std::optional<QString> volumeTrashFolderOf(const QString &path)
{
    QString folder = folderOf(path);
    while (!platform::FileSystem::exists(folder) && folder != QLatin1String("/"))
        folder = folderOf(folder);
    const auto trash = platform::Trash::trashFolderFor(folder);
    if (!trash)
        return std::nullopt;
    return *trash;
}

} // namespace

std::optional<QString> FileReferenceLookup::find(const QString &folder, const platform::FileIdentity &identity)
{
    {
        std::lock_guard guard(m_lock);
        const auto known = m_folders.constFind(folder);
        if (known != m_folders.constEnd()) {
            const auto entry = known->constFind(identity);
            return entry == known->constEnd() ? std::nullopt : std::optional<QString>(*entry);
        }
    }
    // Read outside the lock; two threads reading one folder at once keep either listing.
    QHash<platform::FileIdentity, QString> entries = listFolderByIdentity(folder);
    std::lock_guard guard(m_lock);
    const auto stored = m_folders.insert(folder, std::move(entries));
    const auto entry = stored->constFind(identity);
    return entry == stored->constEnd() ? std::nullopt : std::optional<QString>(*entry);
}

FileReference FileReference::forPath(const QString &path)
{
    return FileReference{platform::FileSystem::fileIdentity(path)};
}

std::optional<QString> FileReference::resolve(const QString &lastKnownPath, FileReferenceLookup *lookup) const
{
    if (!identity.isValid())
        return std::nullopt;
    if (!lastKnownPath.isEmpty() && platform::FileSystem::fileIdentity(lastKnownPath) == identity)
        return lastKnownPath;
    if (!lastKnownPath.isEmpty()) {
        if (auto renamed = findEntry(folderOf(lastKnownPath), identity, lookup))
            return renamed;
    }
    const QString homeTrash = platform::SystemRoot::home() + QStringLiteral("/.Trash");
    if (auto trashed = findEntry(homeTrash, identity, lookup))
        return trashed;
    if (lastKnownPath.isEmpty())
        return std::nullopt;
    // An item on another volume goes to that volume's Trash.
    const std::optional<QString> volumeTrash = volumeTrashFolderOf(lastKnownPath);
    if (!volumeTrash || platform::FileSystem::fileIdentity(*volumeTrash) == platform::FileSystem::fileIdentity(homeTrash))
        return std::nullopt;
    return findEntry(*volumeTrash, identity, lookup);
}

FileItemStateFootPrint FileItemStateFootPrint::initSourcePath(const QString &sourcePath, const FileReference &reference,
                                                              FileReferenceLookup *lookup)
{
    FileItemStateFootPrint footprint;
    const std::optional<QString> current = reference.resolve(sourcePath, lookup);
    if (!current) {
        // Not found is not "removed" when the old path cannot be examined (a folder on it we
        // may not search, a link loop): the file may well still be there.
        const platform::Result<bool> present = platform::FileSystem::presence(sourcePath);
        footprint.isRemoved = present.ok();
    } else if (*current != sourcePath) {
        footprint.isMoved = true;
        footprint.changedFilePath = current;
    }
    return footprint;
}

} // namespace purgo
