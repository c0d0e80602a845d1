#pragma once

#include "platform/Error.h"

#include <QtCore/QString>

#include <functional>

namespace purgo::platform {

/// Moves items to the Trash in the macOS layout and back.
///
/// Items on the home folder's file system (same device as `SystemRoot::home()`) go to
/// "<home>/.Trash"; items elsewhere go to "<mount point>/.Trashes/<uid>", the mount point being
/// the highest ancestor on the item's device. A missing Trash folder is created (mode 0700; a
/// missing ".Trashes" gets 01733: sticky and open to every user for their own folders).
///
/// Nothing is ever overwritten. When the name is taken in the Trash, the item gets the first
/// free name of "name 2.ext", "name 3.ext", … (the extension is the part after the last dot
/// that is not the first character and holds no space, so "A.app" → "A 2.app",
/// "archive.tar.gz" → "archive.tar 2.gz", ".hidden" → ".hidden 2", "Version 1.5 beta" →
/// "Version 1.5 beta 2"; a name that would pass 255 bytes is shortened before the number). The move is a rename(2) that refuses to replace (renameat2
/// RENAME_NOREPLACE), so a race cannot overwrite either; only across devices is the item
/// copied and then deleted. Symbolic links are moved as links, never followed.
class Trash final
{
public:
    Trash() = delete;

    /// Moves `path` to its Trash and returns the item's new path there.
    [[nodiscard]] static Result<QString> moveToTrash(const QString &path);

    /// Moves a trashed item back to `originalPath`. Fails with AlreadyExists when that name is
    /// taken, NotFound when the trashed item or the destination's parent folder is missing.
    [[nodiscard]] static Result<void> restore(const QString &trashedPath, const QString &originalPath);

    /// The Trash folder that `moveToTrash(path)` would use, created when `create` is true.
    [[nodiscard]] static Result<QString> trashFolderFor(const QString &path, bool create = false);

    /// The candidate name number `n` for `name`: n = 1 gives `name`, n ≥ 2 gives "name n.ext"
    /// for a file. A folder keeps its whole name before the number ("com.cobalt.Weather 2"), as
    /// the Finder numbers it, unless its extension makes it a package ("Weather 2.app").
    [[nodiscard]] static QString numberedName(const QString &name, int n, bool isFolder = false);

    /// The mount point of the volume holding `path`: the highest folder above it (links in
    /// its parent folders resolved) on the same device.
    [[nodiscard]] static QString volumeRoot(const QString &path);

    /// Tests only: replaces `volumeRoot` in the choice of the Trash folder (a test cannot mount
    /// a volume); an empty function restores the real one.
    static void setVolumeRootFinderForTesting(std::function<QString(const QString &)> finder);
};

} // namespace purgo::platform
