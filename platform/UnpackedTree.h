#pragma once

#include "platform/ArchiveExtractor.h"
#include "platform/Error.h"
#include "platform/UnpackingUser.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <functional>
#include <optional>
#include <sys/types.h>

namespace purgo::platform {

/// What an unpacker root does not trust wrote into a folder of its own, read through
/// descriptors: every folder opened with O_NOFOLLOW below the one before, nothing reached through
/// a link, whoever made it and whenever.
///
///     // (7-Zip or the confined unpacker has ended, and every process of its user with it)
///     const Result<qint64> bytes = UnpackedTree::takeOver(folderFd, {::geteuid(), ::getegid()}, limits);
class UnpackedTree final
{
public:
    UnpackedTree() = delete;

    /// One item of a tree.
    struct Item
    {
        QByteArray path; ///< relative to the walked folder
        mode_t type = 0; ///< S_IFDIR, S_IFREG, S_IFLNK or another kind
        qint64 size = 0;
        nlink_t links = 1;
        QByteArray target; ///< a link's
        mode_t mode = 0;   ///< the permission bits it had when the walk came to it
    };
    enum class WalkEnd { done, tooMany, tooDeep, failed };

    /// Every item below the folder open as `dirFd` (names sorted, each folder followed by what it
    /// holds), made ours to handle on the way: folders get (mode & 0755) | 0700, files mode & 0755
    /// (no set-user-ID, set-group-ID, sticky or group and other write bits), and each item becomes
    /// `owner`'s when one is given; a file with another name too is left as it is (that name may be
    /// anywhere). Stops after `maxItems` items or below `maxDepth` folders.
    static WalkEnd walk(int dirFd, qsizetype maxItems, int maxDepth, QList<Item> &items,
                        const std::optional<UnpackingUser> &owner = std::nullopt);

    /// What a folder holds while an unpacker writes into it.
    struct Usage
    {
        qint64 items = 0;
        qint64 bytes = 0; ///< the lengths of its files
    };
    /// Adds what is below the folder open as `dirFd` to `usage` until it passes `most`; false when
    /// it passed. A folder the unpacker made unreadable to us is opened up (the walk after the
    /// unpacking sets every mode).
    [[nodiscard]] static bool measure(int dirFd, const Usage &most, Usage &usage);
    /// A watch for `ProcessOptions::watch`: false once the folder open as `dirFd` holds more than
    /// `most`. A walk costs time with many items: it runs again no sooner than it took three times.
    [[nodiscard]] static std::function<bool()> watch(int dirFd, const Usage &most);

    /// Takes over the tree below the folder open as `dirFd` for `owner` (`walk`) and checks it as
    /// an archive's members are checked: nothing that was set-user-ID, set-group-ID or sticky when
    /// the walk came to it (the walk takes the bits off first), only folders, files with one name
    /// and links that lead nowhere outside it (resolved lexically, through the tree's own links), names that
    /// `isSafeArchiveMemberName` takes, within the items, depth, file and total sizes of
    /// `limits`. The bytes its files hold; errors of `ArchiveExtractor::Domain`.
    [[nodiscard]] static Result<qint64> takeOver(int dirFd, const UnpackingUser &owner, const ArchiveLimits &limits);
};

} // namespace purgo::platform
