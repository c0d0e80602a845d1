#pragma once

#include "platform/Error.h"

#include <QtCore/QString>

#include <sys/types.h>

namespace purgo {

/// Whether root may put an update bundle in the place of an installed application for a user.
/// Root takes the decision itself, on the bundles as they lie (the update already staged in
/// root's private folder); what the user side checked counts for nothing here.
///
/// - The signing identity must be the installed application's: when the installed application
///   has a signing record, the update must have one with the same team identifier and the same
///   leaf certificate.
/// - A signing record can be written by anyone, so root also replaces only what the user could
///   replace with their own rights (write and search in the folder that holds the application,
///   the sticky bit respected, and write in the application's own folder), unless the user is
///   an administrator (`isAdministrator`).
class BundleUpdatePolicy final
{
public:
    BundleUpdatePolicy() = delete;

    /// The user for whom the update is installed.
    struct User
    {
        uid_t uid = 0;
        gid_t gid = 0;
        QString name;
        bool administrator = false;
    };

    /// Nothing when `update` may take `installed`'s place for `user`; else why not.
    [[nodiscard]] static platform::Result<void> check(const QString &installed, const QString &update, const User &user);

    /// The user is a member of the group "sudo" or "admin" (primary or supplementary), as the
    /// system's user and group databases say.
    [[nodiscard]] static bool isAdministrator(const QString &name, gid_t primaryGroup);
    /// The user could rename or remove the item at `path` with their own rights.
    [[nodiscard]] static bool userCanReplace(const QString &path, const User &user);
};

} // namespace purgo
