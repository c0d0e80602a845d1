#pragma once

#include <QtCore/QFile>
#include <QtCore/QString>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace purgo::monitor {

/// Calls `visit(name, isRealFolder)` for every entry of the folder at `path` but "." and "..",
/// in listing order. `name` is the file system's name (bytes, valid during the call);
/// `isRealFolder` is true for a folder that is not a link, taken from the listing where the file
/// system gives the kind, else from one look at the entry. False when the folder cannot be listed.
template<typename Visit>
bool forEachFolderEntry(const QString &path, Visit &&visit)
{
    DIR *dir = ::opendir(QFile::encodeName(path).constData());
    if (!dir)
        return false;
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        bool isRealFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat st {};
            isRealFolder = ::fstatat(::dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        visit(name, isRealFolder);
    }
    ::closedir(dir);
    return true;
}

} // namespace purgo::monitor
