#pragma once

#include "platform/DiskImage.h"
#include "platform/Error.h"
#include "programs/privileged-helper/service/AppOwnership.h"
#include "programs/privileged-helper/service/PeerCheck.h"
#include "programs/privileged-helper/service/UpdaterXPCService.h"

#include <QtCore/QString>

#include <chrono>
#include <functional>
#include <optional>

namespace purgo {

/// A user as the user database knows it.
struct HelperUser
{
    QString name;
    gid_t gid = 0;
    /// A member of the group "sudo" or "admin".
    bool administrator = false;
};

/// One install request, run as root on the service's thread.
///
/// Root runs no parser over the user's bytes: the archives, packages and property lists it reads
/// (the old application's records, the update's, what a package holds) are read by the confined
/// unpacker (`ConfinedUnpacker`, as a user of its own), through descriptors root opened; root
/// judges what it hands back. The old application and its folder are opened once, when the
/// request is checked: everything root judges of it, and what it replaces, are those items.
///
/// Nothing the request says is taken on trust: the user name must be the peer's own, the home
/// folder a real folder the peer owns, and the old application an existing real ".app" folder
/// (no link on the way) inside an application folder ("/Applications", "/Library/Input
/// Methods", the peer's "~/Applications"); otherwise the request is refused (106) and nothing
/// changes. The update file and the receipt are opened with the peer's file-system identity and
/// copied once into a root-owned private staging folder; every check and the installation work
/// on that copy. What can be decided without the update's bytes is decided before a byte is
/// copied; a file whose allocated blocks fall far below its size (sparse, a memory file never
/// written) is never copied, a file is copied only up to the size it had, and what root stages
/// for one user at a time (copies and what it unpacks of them) is counted against
/// `Options::maxStagedBytesPerUser`.
///
/// - "app": the bundle must carry the old application's bundle identifier and pass
///   `BundleUpdatePolicy` (the installed application's signing identity; an application the
///   user could not replace alone only for an administrator who authenticated for the request,
///   `Options::authenticateAdministrator`: any process of the user may have sent it); it takes the old
///   one's place through `BundleSwap::replaceAt`, by descriptors (the old one, which must still
///   be the item checked, goes to the requesting user's Trash; on any failure it stays
///   untouched). The bundle keeps the modes it was unpacked with and belongs to
///   the peer.
/// - an archive handed over by descriptor (`Install::archive`; a ZIP or tar by its name): the
///   installed application's keys are read first (without one the user must have the right to
///   replace it; with one the request must carry the signature it needs), then its
///   bytes are copied once from the descriptor into the staging folder, and that copy is checked
///   against the keys the installed application ships (`BundleUpdatePolicy::installedKeys`, read
///   through descriptors of the installed bundle): with a key, the signature must verify (EdDSA
///   when the application has an EdDSA key), else the request is refused. Root has its copy
///   unpacked as `Options::imageUnpacker` into a folder of root's handed over, root taking over
///   only the tree it checked: a ZIP or tar by the unpacker (`ConfinedUnpacker::unpackArchive`,
///   `platform::ArchiveExtractor`'s bounds; no archive nested in it), a disk image, ".dmg",
///   through `platform::DiskImage` with 7-Zip; the first bundle in it (on an image, the only one)
///   must pass the same checks as an "app" update, where a verifying key stands in for the right
///   to replace. The bundle takes the old one's place owned by the old one's owner and group.
/// - "pkg": the unpacker lists the package (`ConfinedUnpacker::listPackage`). One of its
///   PackageInfo files must put a bundle with the old application's
///   identifier into an application folder, at a path the package's Distribution expects when it
///   names any (106). Before the installer runs, the package's own listing decides what it may
///   write (106 otherwise): no scripts; every payload entry inside such an application or a
///   folder that leads to one; each application it writes the old application's, and one already
///   there passes `BundleUpdatePolicy::check` against the package's (its signing identity, and
///   the user's right to replace it or an authenticated administrator: no key covers a package);
///   where nothing stands, a user who is no authenticated administrator may have a package write
///   only inside the user's own
///   application folder, or an expected application that is brought into that folder at once
///   for an old application there (it never stays: on any failure it is removed and the request
///   fails); no member may be anything but a folder, a plain file of one name without set-id or
///   sticky bits or a link that stays inside its application (`PackageListing::memberRefusal`),
///   and the PackageInfo and Distribution hold only what the listing reads
///   (`PackageInspection::packageInfoRefusal`, `distributionRefusal`). Only for an administrator
///   who authenticated is the package handed to the installer: for anyone else root has the
///   unpacker unpack it (`ConfinedUnpacker::unpackPackage`) and puts its one application, judged
///   as an archive's bundle (its identifier, `BundleUpdatePolicy::check`, the release order), in
///   the old application's place, owned like it; where the package would put it anywhere but
///   there (or, on its way into the user's folder, in the system's folder under the old name), or
///   writes more than one application, the request is refused. The installer runs with its own
///   arguments only ("-pkg", the package, "-target", the root) and only HOME and USER. Afterwards only the bundles this installation put in
///   place (not the item there before, by device, inode and birth) that carry the old
///   identifier get the old application's ownership (else the peer's) and are brought to the old
///   application's folder by descriptors: into its place when the name matches, else beside it,
///   where an existing item is never replaced. A bundle that was there before keeps its owner.
///   A receipt goes into the updated bundle.
/// - anything else: 104.
class UpdateInstallation final
{
public:
    struct Options
    {
        /// The user with this uid; empty: the system's user database.
        std::function<std::optional<HelperUser>(uid_t)> lookUpUser;
        /// The installer program; empty: "/usr/sbin/installer" where it exists, else
        /// "purgo-pkgtool" beside the running helper.
        QString installerProgram;
        /// Where staging folders are made.
        QString stagingParent = QStringLiteral("/var/tmp");
        /// What root holds in staging folders for one user at a time (copies and what it
        /// unpacks of them).
        qint64 maxStagedBytesPerUser = 16ll * 1024 * 1024 * 1024;
        /// Asks an administrator to authenticate for the request of `peer`; true when given.
        /// Empty: the system's authority (`authorityProgram` for the peer process, named by its
        /// pid, start time and uid, the administrator action, with the user asked), else never
        /// given.
        std::function<bool(const PeerIdentity &peer)> authenticateAdministrator;
        /// The system's authority; empty: "/usr/bin/pkcheck" (a fixed path, never a search).
        QString authorityProgram;
        /// The longest wait for the authority: the installations of every user wait meanwhile.
        /// Past it the authority is ended with what it started, and the answer is no.
        std::chrono::milliseconds authenticationTimeLimit{std::chrono::minutes(2)};
        /// The user 7-Zip and the unpacker run as; empty: an id fresh for the request that no
        /// account, group, process or user namespace holds (`platform::UnpackingUser::unused`).
        /// Never root nor the requesting user.
        std::optional<platform::DiskImage::Identity> imageUnpacker;
    };

    /// The service's installer with these options.
    [[nodiscard]] static UpdaterXPCService::Installer installer(Options options);

    /// Runs one request.
    [[nodiscard]] static UpdaterXPCService::Outcome perform(const UpdaterXPCProtocol::Install &request,
                                                            const PeerIdentity &peer, UpdaterXPCService &service,
                                                            const Options &options);

    /// Moves `path` into the Trash of the user `uid` whose home is `home`: "<home>/.Trash" on the
    /// home's file system, else "<volume>/.Trashes/<uid>"; made when missing, owned by the user,
    /// never reached through a link; a taken name is numbered.
    [[nodiscard]] static platform::Result<QString> moveToUserTrash(const QString &path, uid_t uid, gid_t gid,
                                                                   const QString &home);

    /// Puts `receipt` into "<app>/Contents/_MASReceipt/receipt" (0644, root's), never through
    /// a link.
    [[nodiscard]] static platform::Result<void> installReceipt(const QString &receipt, const QString &app);
};

} // namespace purgo
