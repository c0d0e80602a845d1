#pragma once

#include "platform/Error.h"
#include "engine/updates-helper-protocol/UpdaterXPCProtocol.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>
#include <optional>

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
///   an administrator (`isAdministrator`) who authenticated as one for this request
///   (`User::authenticates`; membership of the group alone is no authentication: any process
///   of the user could have sent the request), or a key that the installed application ships
///   verified the update's archive, as root checked it (`checkArchive`).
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
        /// Asks for an administrator's authentication for this request, once; true when it was
        /// given. Asked only of an administrator, and only where the user's own rights fall
        /// short. None: never given.
        std::function<bool()> authenticates;
        /// An administrator who authenticated for this request.
        [[nodiscard]] bool authenticatedAdministrator() const { return administrator && authenticates && authenticates(); }
    };

    /// Nothing when `update` may take `installed`'s place for `user`; else why not.
    /// `verifiedByInstalledKey`: the archive `update` came out of passed `checkArchive`.
    [[nodiscard]] static platform::Result<void> check(const QString &installed, const QString &update, const User &user,
                                                      bool verifiedByInstalledKey = false);

    /// The keys an installed application ships for its updates: "SUPublicEDKey" (base64), and
    /// the DSA key of "SUPublicDSAKeyFile" or "SUPublicDSAKey" (PEM; empty when one is named but
    /// cannot be read).
    struct InstalledKeys
    {
        QByteArray ed;
        std::optional<QByteArray> dsa;
        friend bool operator==(const InstalledKeys &, const InstalledKeys &) = default;
    };
    /// The keys of the installed bundle open as `bundleFd` (a folder opened without links), read
    /// through descriptors below it: "Contents/Info.plist" and the key file in
    /// "Contents/Resources", each opened without following a link. Only items nobody but root
    /// can change count (the bundle, its "Contents", "Info.plist", "Resources" and the key file
    /// owned by root and writable by nobody else): a key anywhere else is anyone's, and the
    /// application then ships none.
    [[nodiscard]] static InstalledKeys installedKeys(int bundleFd);

    enum class ArchiveVerdict {
        noKey,    ///< the installed application ships no key: the archive proves nothing
        verified, ///< the key verifies the archive
        refused,  ///< the application ships a key and the archive's signature does not verify
    };
    /// Whether the archive open as `archiveFd` (root's own copy) is signed for the installed
    /// application: with an EdDSA key its EdDSA signature must verify (a DSA key beside it is not
    /// enough); with only a DSA key its DSA signature must.
    [[nodiscard]] static ArchiveVerdict checkArchive(const InstalledKeys &keys, int archiveFd,
                                                     const UpdaterXPCProtocol::ArchiveSignatures &signatures);

    /// Whether the signatures an archive's request carries are those the keys need (EdDSA with
    /// an EdDSA key, else DSA with a readable DSA key); nothing is verified.
    [[nodiscard]] static bool hasSignatureFor(const InstalledKeys &keys, const UpdaterXPCProtocol::ArchiveSignatures &signatures);

    /// The user may have `installed` replaced without a key standing in: one who could replace it
    /// with their own rights, or an administrator who authenticated.
    [[nodiscard]] static bool mayReplace(const QString &installed, const User &user);
    /// The refusal when `mayReplace` is false.
    [[nodiscard]] static platform::Error cannotReplace(const QString &installed);

    /// The user is a member of the group "sudo" or "admin" (primary or supplementary), as the
    /// system's user and group databases say.
    [[nodiscard]] static bool isAdministrator(const QString &name, gid_t primaryGroup);
    /// The user could rename or remove the item at `path` with their own rights.
    [[nodiscard]] static bool userCanReplace(const QString &path, const User &user);
};

} // namespace purgo
