#pragma once

#include "platform/FileSystem.h"

#include <QtCore/QHash>
#include <QtCore/QString>

#include <mutex>
#include <optional>

namespace purgo {

/// Folder listings by file identity, each folder read once and kept: for resolving many
/// references against folders that do not change meanwhile (the end of a removal, where
/// hundreds of files may be looked for in one folder and one Trash). Thread-safe.
class FileReferenceLookup final
{
public:
    /// The entry of `folder` whose identity is `identity`.
    [[nodiscard]] std::optional<QString> find(const QString &folder, const platform::FileIdentity &identity);

private:
    std::mutex m_lock;
    QHash<QString, QHash<platform::FileIdentity, QString>> m_folders;
};

/// What stands in for a file reference URL here: the file's identity, taken when it was seen.
/// Resolving it finds the file again by that identity at its old path, elsewhere in its old
/// folder (a rename), at the top of the user's Trash or at the top of the Trash of the volume
/// the file was on (a move to the Trash); a file moved anywhere else counts as gone.
struct FileReference
{
    platform::FileIdentity identity;

    /// The reference of the item at `path` now (invalid when nothing is there).
    [[nodiscard]] static FileReference forPath(const QString &path);
    /// Where the referenced file is now, looked for from `lastKnownPath`; none when not found.
    /// With `lookup`, folders are read through it (and so only once).
    [[nodiscard]] std::optional<QString> resolve(const QString &lastKnownPath, FileReferenceLookup *lookup = nullptr) const;
};

/// Whether a file seen at one path has since been removed or moved. Neither, when the file is
/// not found and its old path cannot be examined (that is no proof that it went).
///
///     auto footprint = FileItemStateFootPrint::initSourcePath(loggedPath, loggedReference);
///     if (footprint.isMoved) restoreFrom(*footprint.changedFilePath);
class FileItemStateFootPrint final
{
public:
    [[nodiscard]] static FileItemStateFootPrint initSourcePath(const QString &sourcePath, const FileReference &reference,
                                                               FileReferenceLookup *lookup = nullptr);

    bool isRemoved = false;
    bool isMoved = false;
    std::optional<QString> changedFilePath;
};

} // namespace purgo
