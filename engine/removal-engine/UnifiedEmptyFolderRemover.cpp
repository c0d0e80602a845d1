#include "engine/removal-engine/UnifiedEmptyFolderRemover.h"

#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/leftovers-engine/DependencyModelServices.h"
#include "engine/files/DepFileItem.h"
#include "engine/files/FileItem.h"

#include <QtCore/QFile>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace purgo {

namespace {

/// Finder's own files, which do not make a folder hold anything: its folder settings and a
/// custom folder icon. (The helpers of foundation/utilities/SystemUtilities.h say the same; that header
/// cannot join this library's unity build, whose `Workspace` class its namespace would clash with.)
bool isFinderOwnFile(const QString &name)
{
    return name == QLatin1String(".DS_Store") || name == QLatin1String("Icon\r") || name == QLatin1String("Icon?");
}

/// Walks the folder open at `fd` (which this takes over) without following links: false at the
/// first element that is not Finder's own, or at a folder that cannot be read.
bool holdsOnlyFinderFiles(int fd)
{
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    bool empty = true;
    while (empty) {
        errno = 0;
        const dirent *entry = ::readdir(dir);
        if (!entry) {
            empty = errno == 0; // a read error leaves the folder not empty
            break;
        }
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        if (!isFinderOwnFile(QFile::decodeName(name))) {
            empty = false;
            break;
        }
        // An ignored name may still be a folder: what it holds counts.
        struct stat st;
        if (::fstatat(::dirfd(dir), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            empty = false;
            break;
        }
        if (S_ISDIR(st.st_mode)) {
            const int child = ::openat(::dirfd(dir), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            empty = child >= 0 && holdsOnlyFinderFiles(child);
        }
    }
    ::closedir(dir);
    return empty;
}

} // namespace

bool UnifiedEmptyFolderRemover::isEmptyFolder(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    // O_NOFOLLOW: a candidate that is a symbolic link is not opened at all.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    return holdsOnlyFinderFiles(fd);
}

QString UnifiedEmptyFolderRemover::logContext(const std::optional<QString> &context)
{
    return context ? *context + QStringLiteral("_empty_folder") : QStringLiteral("empty_folder");
}

void UnifiedEmptyFolderRemover::removePermanently(bool permanently, std::function<void()> completion)
{
    if (!m_folders) {
        if (completion)
            completion();
        return;
    }
    const std::shared_ptr<const SystemSkipList> skipList = DependencyModelServices::systemSkipList();
    QList<UnifiedRemoveItemPtr> items;
    for (const QString &folder : *m_folders) {
        // Read now, from the disk: what the review saw may have changed since.
        if (!isEmptyFolder(folder))
            continue;
        const FileItemPtr tree = FileItem::createTreeForPath(folder, skipList.get());
        if (!tree)
            continue;
        const DepFileItemPtr depItem = DepFileItem::make(tree, ApplicationSupportGroupType);
        if (AppDependencyItemPtr item = AppDependencyItemGenerator::GetInstance()->createWithDepItem(depItem))
            items.append(item);
    }
    if (items.isEmpty()) {
        if (completion)
            completion();
        return;
    }
    m_unifiedRemover = UnifiedRemover::initWithPermanentlyFlag(permanently);
    m_unifiedRemover->removeItems(items, logContext(m_context), std::nullopt, {},
                                  [completion = std::move(completion)] {
                                      if (completion)
                                          completion();
                                  });
}

} // namespace purgo
