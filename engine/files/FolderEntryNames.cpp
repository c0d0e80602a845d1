/*
 * Lists a folder's entry names from the kept listing of an earlier walk when a fresh one matches,
 * else by reading the folder itself. Both routes apply the same filters and hand accepted names to
 * one shared decoder, in the order their source gives them.
 */
#include "engine/files/FolderEntryNames.h"

#include "engine/files/internal/DirectoryReader.h"
#include "engine/files/internal/KeptFolders.h"

#include <QtCore/QFile>

#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>

namespace purgo {

namespace {

/// A link `QDir` lists: its target exists (looked at relative to the folder's descriptor
/// `folderFd`, else by its path below `folder`).
bool linkTargetExists(int folderFd, const QByteArray &folder, const char *name)
{
    struct stat target {};
    // Without AT_SYMLINK_NOFOLLOW the link is followed, so a dangling link or a link loop fails
    // here and counts as having no target.
    if (folderFd >= 0)
        return ::fstatat(folderFd, name, &target, 0) == 0;
    return ::stat((folder + '/' + name).constData(), &target) == 0;
}

} // namespace

QStringList folderEntryNames(const QString &path, bool withHidden)
{
    // An empty function stands for no name filter.
    return folderEntryNames(path, withHidden, {});
}

QStringList folderEntryNames(const QString &path, bool withHidden, const std::function<bool(QByteArrayView)> &wanted)
{
    QStringList names;
    const QByteArray encoded = QFile::encodeName(path);
    const auto add = [&](const char *name, std::size_t length) {
        names.append(QFile::decodeName(QByteArray::fromRawData(name, qsizetype(length))));
    };
    // The scan's walk read most folders a moment ago: its listing stands for the disk then.
    internal::KeptFolders &kept = internal::KeptFolders::shared();
    struct stat folder {};
    // Kept listings are found by device and inode, hence this one lstat; a path that is itself a
    // link fails S_ISDIR and goes on to the direct read.
    if (!kept.isEmpty() && kept.isFresh() && ::lstat(encoded.constData(), &folder) == 0 && S_ISDIR(folder.st_mode)) {
        if (const std::shared_ptr<const internal::KeptFolder> listing = kept.find(folder.st_dev, folder.st_ino)) {
            for (std::size_t index = 0; index < listing->size(); ++index) {
                const internal::KeptFolder::Entry &entry = listing->entry(index);
                const char *name = listing->name(entry);
                const std::size_t length = std::strlen(name);
                // A mode of 0 matches none of the three types below, so such an entry is dropped.
                const std::uint32_t mode = entry.mode & ~internal::KeptFolder::OtherDevice; // 0: gone when described
                // The tests run from cheap to costly: without `withHidden`, ".config" is refused
                // on its first byte, and only a link that `wanted` accepted costs a stat.
                if ((withHidden || name[0] != '.') && (S_ISDIR(mode) || S_ISREG(mode) || S_ISLNK(mode))
                    && (!wanted || wanted(QByteArrayView(name, qsizetype(length))))
                    && (!S_ISLNK(mode) || linkTargetExists(-1, encoded, name)))
                    add(name, length);
            }
            return names;
        }
    }
    const internal::Directory dir = internal::Directory::openPath(encoded);
    // A folder that cannot be opened gives the same empty list as one without entries.
    if (!dir.isOpen())
        return names;
    dir.forEach([&](const char *name, std::size_t length, internal::EntryType type) {
        using Type = internal::EntryType;
        if ((withHidden || name[0] != '.') && (type == Type::Directory || type == Type::Regular || type == Type::SymLink)
            && (!wanted || wanted(QByteArrayView(name, qsizetype(length))))
            && (type != Type::SymLink || linkTargetExists(dir.fd(), encoded, name)))
            add(name, length);
        // True asks for the next entry, so the listing runs to its end.
        return true;
    });
    return names;
}

} // namespace purgo
