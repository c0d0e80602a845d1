#pragma once

#include <QtCore/QString>

#include <optional>
#include <sys/types.h>

namespace purgo {

/// The owner, group and permission bits of an application, read before a package installation
/// and given afterwards to every item of the installed bundle.
struct AppOwnership
{
    quint32 owner = 0;
    quint32 group = 0;
    quint16 permissions = 0;
    friend bool operator==(const AppOwnership &, const AppOwnership &) = default;

    /// The item's own attributes (not a link's target); nothing when they cannot be read.
    [[nodiscard]] static std::optional<AppOwnership> of(const QString &path);

    /// Gives `path` and everything below it the owner and group, then the permission bits (the
    /// top folder's mode reaches every item). The walk stays in the bundle (no link is followed),
    /// owners change on links themselves, links get no mode, and set-user-ID and set-group-ID
    /// bits are never given. Failures are ignored.
    static void apply(const QString &path, const AppOwnership &ownership);

    /// Gives `path` and everything below it the user and group; no mode changes. Failures are
    /// ignored.
    static void applyUser(const QString &path, uid_t uid, gid_t gid);
};

} // namespace purgo
