/*
 * Examines one path on disk, collects the reasons it resists removal into a set, and reduces that
 * set to a single group by a fixed priority. The constructor runs inspect once and feeds its
 * result to groupForErrorTypes, so the stored kinds and group are a snapshot that later changes on
 * disk do not touch. The group, together with the caller's permanent flag, then decides whether a
 * further pass may take the item. A group set from outside replaces the computed one without
 * changing the stored kinds.
 */
#include "engine/removal-engine/FinderRemoverItem.h"

#include "platform/FileSystem.h"
#include "platform/Trash.h"
#include "foundation/utilities/FileManagerUtils.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <fcntl.h>
#include <unistd.h>

namespace purgo {

namespace {

// AT_EACCESS asks with the effective user and group, where plain access() would use the real ones.
// Any failure, a missing path included, reads as not writable.
bool isWritableForUs(const QString &path)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
}

// Works on the text alone, so for a symbolic link it gives the folder holding the link, not that
// of its target. "/a/b/" gives "/a", "/a" gives "/", and "a" gives ".".
QString containingFolderOf(const QString &path)
{
    // Cleaning drops a trailing slash; without it "/a/b/" would yield "/a/b", the item itself.
    QString clean = QDir::cleanPath(path);
    const qsizetype slash = clean.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral(".");
    return slash == 0 ? QStringLiteral("/") : clean.left(slash);
}

} // namespace

std::optional<RemoveErrorType> removeErrorTypeFromRawValue(int raw)
{
    // The bound relies on HaventRightToDelete being the last enumerator: 9 passes, 10 and -1 do
    // not. A kind added after it must move the bound.
    if (raw < 0 || raw > static_cast<int>(RemoveErrorType::HaventRightToDelete))
        return std::nullopt;
    return static_cast<RemoveErrorType>(raw);
}

FinderRemoverItem::FinderRemoverItem(std::optional<QString> path)
    : m_path(std::move(path))
{
    // Reads the member, because the parameter has already been moved from.
    m_errorTypes = inspect(m_path);
    m_removeGroupType = groupForErrorTypes(m_errorTypes);
}

QSet<RemoveErrorType> FinderRemoverItem::inspect(const std::optional<QString> &path)
{
    QSet<RemoveErrorType> types;
    if (!path || path->isEmpty())
        return types;
    const QString parent = containingFolderOf(*path);
    const auto facts = platform::FileSystem::facts(*path);
    if (!facts)
        return types; // gone already: nothing to say about it
    const bool isFolder = facts->isDirectory();

    // Recorded beside any finer reason found below; the grouping looks at this kind last, so a
    // finer one wins.
    if (!platform::FileSystem::canDelete(*path))
        types.insert(RemoveErrorType::HaventRightToDelete);

    // The item's volume; without it the item's own rules are skipped as one.
    if (const auto volume = platform::FileSystem::volumeFacts(*path)) {
        // Items on the root volume skip the Trash lookup, so they cannot get DiskHasntTrash.
        if (volume->mountPoint != QLatin1String("/")) {
            const auto trash = platform::Trash::trashFolderFor(*path, true);
            if (!trash || !FileManagerUtils::fileExistsWithoutTraversingSymbolicLinkAtPath(*trash))
                types.insert(RemoveErrorType::DiskHasntTrash);
        }
        if (volume->readOnly) {
            types.insert(RemoveErrorType::ReadOnlyDisk);
            // The NTFS kind is added only on top of ReadOnlyDisk, and the grouping depends on that
            // pairing.
            if (volume->format.toLower().contains(QLatin1String("ntfs")))
                types.insert(RemoveErrorType::ReadOnlyNTFSDisk);
        }
        if (!volume->local)
            types.insert(RemoveErrorType::RemoteDisk);
        if (FileManagerUtils::isFileLocked(*path))
            types.insert(RemoveErrorType::FileLocked);
        if (isFolder) {
            // Asked of folders only: emptying a folder needs write access to it, while unlinking a
            // plain file depends on its parent.
            if (!isWritableForUs(*path))
                types.insert(RemoveErrorType::FolderHasReadOnlyAccess);
            // Every folder here has two or more links ("." and its entry); only a directory
            // hard link is what the rule means.
            if (platform::FileSystem::isDirectoryHardLink(*path))
                types.insert(RemoveErrorType::FolderWithHardLink);
        }
    }

    // The parent is checked even when the volume facts were unavailable. If it cannot be examined,
    // stop here, since the writability test would otherwise report it as read-only.
    if (!platform::FileSystem::facts(parent))
        return types;
    if (FileManagerUtils::isFileLocked(parent))
        types.insert(RemoveErrorType::ParentFolderLocked);
    if (!isWritableForUs(parent))
        types.insert(RemoveErrorType::ParentFolderHasReadOnlyAccess);
    return types;
}

// The order of the tests is the priority. {FileLocked, RemoteDisk} gives NetworkDisk, so that item
// can be taken only by a permanent run, although LockedFiles alone could be taken by either.
GroupType FinderRemoverItem::groupForErrorTypes(const QSet<RemoveErrorType> &types)
{
    if (types.contains(RemoveErrorType::ReadOnlyDisk))
        return types.contains(RemoveErrorType::ReadOnlyNTFSDisk) ? GroupType::ReadOnlyNTFSDisk : GroupType::ReadOnlyDisk;
    if (types.contains(RemoveErrorType::RemoteDisk))
        return GroupType::NetworkDisk;
    if (types.contains(RemoveErrorType::FolderWithHardLink))
        return GroupType::HardLinkFolder;
    if (types.contains(RemoveErrorType::FileLocked) || types.contains(RemoveErrorType::ParentFolderLocked))
        return GroupType::LockedFiles;
    // A missing Trash has no group of its own and shares one that may be taken in both modes.
    if (types.contains(RemoveErrorType::DiskHasntTrash))
        return GroupType::ReadOnlyAccess;
    if (types.contains(RemoveErrorType::ParentFolderHasReadOnlyAccess)
        || types.contains(RemoveErrorType::FolderHasReadOnlyAccess))
        return GroupType::ReadOnlyAccess;
    if (types.contains(RemoveErrorType::HaventRightToDelete))
        return GroupType::HaventRightToDelete;
    // An empty set also ends here, as for an absent path or a file already gone.
    return GroupType::Unknown;
}

bool FinderRemoverItem::containsAll(const QSet<RemoveErrorType> &types, const QList<RemoveErrorType> &list)
{
    for (const RemoveErrorType type : list) {
        if (!types.contains(type))
            return false;
    }
    return true;
}

// The first three groups ignore the flag, the next three need a permanent run, and the last three
// are refused either way.
bool FinderRemoverItem::isCanBeRemovedPermanently(GroupType group, bool permanently)
{
    switch (group) {
    case GroupType::ReadOnlyAccess:
    case GroupType::LockedFiles:
    case GroupType::HaventRightToDelete:
        return true;
    case GroupType::HardLinkFolder:
    case GroupType::NetworkDisk:
    case GroupType::Unknown:
        return permanently;
    case GroupType::ReadOnlyNTFSDisk:
    case GroupType::ReadOnlyDisk:
    case GroupType::NotRemoved:
        return false;
    }
    // Reached only by a value outside the enumerators, such as one cast from a raw number.
    return false;
}

bool FinderRemoverItem::isCanBeRemovedPermanently(bool permanently) const
{
    // Uses the stored group, so a value given to setRemoveGroupType changes the answer.
    return isCanBeRemovedPermanently(m_removeGroupType, permanently);
}

} // namespace purgo
