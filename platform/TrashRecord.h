#pragma once

#include "platform/Error.h"
#include "platform/FileSystem.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace purgo::platform {

/// Root's own record of the items it moved to a Trash, kept in a folder only root can change
/// (`folder`), so that what root puts back is only what it took: a removal log and a Trash
/// are the user's to write, and anything in them could name a file of the user's own.
///
/// Each entry holds the item as root moved it (device, inode, and when it was made, so that a
/// later item with the same inode number is another), where it went, where it came from, and
/// the folders from "/" to the one it came from, as root walked them. `restore` moves an item
/// back only when it is one of those entries, at the place the entry says, into the very folder
/// it came from, all through descriptors without following a link.
///
/// Entries of items no longer at their place in the Trash are dropped when one is added. Each
/// user (the owner of the Trash an item went to) has a share of the record of their own
/// (`MaxEntriesPerUser`, `MaxBytesPerUser`) beside its whole bounds: an entry is never dropped to
/// make room, and once a user's share or the record is full, `add` fails with TooLarge (and
/// `checkRoom` says so before anything is moved), so that the user sees it.
/// Writers take turns through a lock file beside the record.
class TrashRecord final
{
public:
    TrashRecord() = delete;

    struct Entry
    {
        FileIdentity item;
        qint64 madeSeconds = 0;
        quint32 madeNanoseconds = 0;
        QString trashedPath;
        QString originalPath;
        /// "/" first, the original folder last.
        QList<FileIdentity> folders;
        friend bool operator==(const Entry &, const Entry &) = default;
    };

    /// A user's share of the record, and the whole record's bounds.
    static constexpr qsizetype MaxEntriesPerUser = 10000;
    static constexpr qint64 MaxBytesPerUser = 4ll * 1024 * 1024;
    static constexpr qsizetype MaxEntries = 100000;
    static constexpr qint64 MaxRecordBytes = 64ll * 1024 * 1024;

    /// Where the record lives: on a real system "/var/lib/com.quillory.Purgo", in a tree (a system
    /// root other than "/", `SystemRoot`) "<root>/private/var/lib/com.quillory.Purgo", so that
    /// root working on a tree keeps its record in that tree. Made (0700) when missing, with the
    /// folders above it in a tree; it must belong to the running user (root), be writable by
    /// nobody else and lie beyond any link.
    [[nodiscard]] static QString folder();

    /// Nothing when the record has room for one more entry of the user `owner`; TooLarge, saying
    /// whose share is full, otherwise.
    [[nodiscard]] static Result<void> checkRoom(uint owner);

    /// Records the item `moved` (`FileSystem::movePreparedItem`'s account of it) that root
    /// moved from `originalPath`, whose identity is `item`; TooLarge when there is no room.
    [[nodiscard]] static Result<void> add(const FileIdentity &item, const QString &originalPath, const MovedItem &moved);

    /// Moves the item at `trashedPath` back to `originalPath` when the record holds it there
    /// and the folders from "/" to its original folder are still the ones recorded; the entry
    /// then goes. The item is moved through `StagedMove`: checked against the entry only once it
    /// is in a folder of root's alone in the original folder, so that nothing swapped in for it
    /// ever stands there loose. PermissionDenied with the reason otherwise (and where what was
    /// taken in went); AlreadyExists when something stands at the original path, the item then
    /// back in the Trash (its entry naming where) or kept where the error says.
    [[nodiscard]] static Result<void> restore(const QString &trashedPath, const QString &originalPath);

    /// The text of one entry, and the entry in one line of the record; nothing for anything else.
    [[nodiscard]] static QByteArray encode(const Entry &entry);
    [[nodiscard]] static std::optional<Entry> decode(const QByteArray &line);
};

} // namespace purgo::platform
