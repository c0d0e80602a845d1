#pragma once

#include "platform/FileSystem.h"

#include <QtCore/QString>

#include <optional>

namespace purgo {

/// What stands in for a file reference URL here: the file's identity, taken when it was seen.
/// Resolving it finds the file again by that identity at its old path, elsewhere in its old
/// folder (a rename) or at the top of the user's Trash (a move to the Trash); a file moved
/// anywhere else counts as gone.
struct FileReference
{
    platform::FileIdentity identity;

    /// The reference of the item at `path` now (invalid when nothing is there).
    [[nodiscard]] static FileReference forPath(const QString &path);
    /// Where the referenced file is now, looked for from `lastKnownPath`; none when not found.
    [[nodiscard]] std::optional<QString> resolve(const QString &lastKnownPath) const;
};

/// Whether a file seen at one path has since been removed or moved.
///
///     auto footprint = FileItemStateFootPrint::initSourcePath(loggedPath, loggedReference);
///     if (footprint.isMoved) restoreFrom(*footprint.changedFilePath);
class FileItemStateFootPrint final
{
public:
    [[nodiscard]] static FileItemStateFootPrint initSourcePath(const QString &sourcePath, const FileReference &reference);

    bool isRemoved = false;
    bool isMoved = false;
    std::optional<QString> changedFilePath;
};

} // namespace purgo
