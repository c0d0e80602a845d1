#pragma once

#include <QtCore/QString>

#include <optional>
#include <sys/types.h>

namespace purgo {

/// The owner, group and permission bits of an application, read before a package installation
/// and given afterwards to every item of the installed bundle.
///
/// Every walk works by descriptors: the top item is opened from "/" one component at a time
/// (`openNoFollow`), each folder below it with `openat(O_NOFOLLOW | O_DIRECTORY)` relative to the
/// folder that holds it, and every change is made on a descriptor of the item itself. No path
/// string is resolved twice, so swapping a folder of the bundle for a link while the walk runs
/// leads it nowhere. The walk stays on the top item's file system, changes owners on links
/// themselves, gives links no mode, never gives set-user-ID or set-group-ID bits, and leaves
/// devices, fifos, sockets and files with more than one name alone (a second name may be
/// anyone's file).
struct AppOwnership
{
    quint32 owner = 0;
    quint32 group = 0;
    quint16 permissions = 0;
    friend bool operator==(const AppOwnership &, const AppOwnership &) = default;

    /// The item's own attributes (not a link's target); nothing when they cannot be read.
    [[nodiscard]] static std::optional<AppOwnership> of(const QString &path);
    /// The attributes of the item open as `fd`.
    [[nodiscard]] static std::optional<AppOwnership> of(int fd);

    /// Opens the item at the absolute `path` walking from "/" one component at a time with
    /// O_NOFOLLOW, so no link on the way (the item itself included) is followed; "." and ".."
    /// components are refused. `flags` are added to the last component's open (O_DIRECTORY,
    /// O_PATH); the descriptor, or -1 with errno set.
    [[nodiscard]] static int openNoFollow(const QString &path, int flags);

    /// Gives the item open as `fd` and everything below it the owner and group, then the
    /// permission bits (the top folder's mode reaches every item). Failures are ignored.
    static void apply(int fd, const AppOwnership &ownership);
    /// Gives the item open as `fd` and everything below it the user and group; no mode changes.
    /// Failures are ignored.
    static void applyUser(int fd, uid_t uid, gid_t gid);

    /// `apply` on the item at `path`, opened with `openNoFollow`; nothing when it cannot be.
    static void apply(const QString &path, const AppOwnership &ownership);
    /// `applyUser` on the item at `path`, opened with `openNoFollow`; nothing when it cannot be.
    static void applyUser(const QString &path, uid_t uid, gid_t gid);
};

} // namespace purgo
