#pragma once

#include "platform/Error.h"
#include "engine/removal-protocols/RemoveAccumulator.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

namespace purgo {

/// The root of the volume a path lies on: the system root for the system volume,
/// "/Volumes/<name>" (under the system root) for any other volume. Judged on the path as macOS
/// would write it (`SystemRoot::toLogical`), returned as a physical path.
[[nodiscard]] QString volumeRootOfPath(const QString &path);

/// The volumes on which a removal's items lie, collected while the removal is prepared; one
/// per removal. Not thread-safe: filled by the pipeline's prepare step, read after it.
class VolumesCollector final : public VolumesRegistry
{
public:
    /// Adds the volume root of the item's path (each volume once).
    void addItem(const UnifiedRemoveFileItem &item) override;
    void addPath(const QString &path);
    /// Physical paths of the volume roots.
    [[nodiscard]] const QSet<QString> &urls() const { return m_urls; }

private:
    QSet<QString> m_urls;
};

/// Finds volumes whose Trash folder is missing, damaged (a file where the folder should be) or
/// locked, and repairs missing and damaged ones. Synchronous, on the caller's thread.
class TrashPathResolver final
{
public:
    /// Repairs the Trash folders of the volumes of `urls`; stops at the first volume that
    /// cannot be repaired and reports its error (which may be empty).
    [[nodiscard]] platform::Result<void> repairTrashFoldersForUrls(const QList<QString> &urls) const;
    /// The volume roots whose Trash folder is unusable or carries the immutable flag.
    [[nodiscard]] QSet<QString> volumesWithCorruptedOrLockedTrashWithUrls(const QList<QString> &urls) const;

    /// The usable Trash folder for items at `url`, created when it can be; nothing when there is
    /// none (it cannot be made, or something other than a folder is there).
    [[nodiscard]] std::optional<QString> usableTrashFolder(const QString &url) const;
    /// The volume roots of `urls` that have no usable Trash folder.
    [[nodiscard]] QSet<QString> volumesWithoutUsableTrash(const QList<QString> &urls) const;
    /// Repairs one volume root: creates its missing Trash, or deletes a file standing where the
    /// Trash folder should be (without creating the folder in the same step).
    [[nodiscard]] platform::Result<void> repairVolumeRoot(const QString &volumeRoot) const;
};

} // namespace purgo
