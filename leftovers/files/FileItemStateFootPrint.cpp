/*
 * Finds out what became of a file by its device and inode rather than its name. forPath records
 * the identity, resolve looks for it again from the cheapest place to the dearest, and
 * initSourcePath turns the answer into flags.
 */
#include "leftovers/files/FileItemStateFootPrint.h"

#include "platform/SystemRoot.h"
#include "leftovers/files/internal/DirectoryReader.h"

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
        // The entry itself is compared, not a link's target. One that vanishes during the read
        // just fails to match.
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

// "/a/b" gives "/a"; "/a" and a name without a slash both give "/".
QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

} // namespace

FileReference FileReference::forPath(const QString &path)
{
    return FileReference{platform::FileSystem::fileIdentity(path)};
}

std::optional<QString> FileReference::resolve(const QString &lastKnownPath) const
{
    if (!identity.isValid())
        return std::nullopt;
    // An existing path is not enough: another file may have taken the old name, and then the
    // search goes on.
    if (!lastKnownPath.isEmpty() && platform::FileSystem::fileIdentity(lastKnownPath) == identity)
        return lastKnownPath;
    if (!lastKnownPath.isEmpty()) {
        if (auto renamed = findInFolder(folderOf(lastKnownPath), identity))
            return renamed;
    }
    // Only the Trash's top level is read. This is also the only place searched when no last path
    // is known.
    return findInFolder(platform::SystemRoot::home() + QStringLiteral("/.Trash"), identity);
}

// At most one flag is set. Both stay false when the file is still at `sourcePath`, and
// `changedFilePath` has a value only with `isMoved`.
FileItemStateFootPrint FileItemStateFootPrint::initSourcePath(const QString &sourcePath, const FileReference &reference)
{
    FileItemStateFootPrint footprint;
    const std::optional<QString> current = reference.resolve(sourcePath);
    if (!current) {
        footprint.isRemoved = true;
    } else if (*current != sourcePath) {
        footprint.isMoved = true;
        footprint.changedFilePath = current;
    }
    return footprint;
}

} // namespace purgo
