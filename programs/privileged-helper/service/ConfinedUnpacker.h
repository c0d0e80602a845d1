#pragma once

#include "programs/privileged-helper/service/UnpackerReply.h"

#include "platform/ArchiveExtractor.h"
#include "platform/Error.h"
#include "platform/ProcessRunner.h"
#include "platform/UnpackingUser.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace purgo {

/// Root's side of the unpacker ("purgo-unpacker", `Unpacker`): no parser of a user's bytes runs
/// in root's process. Every archive, package and property list root needs read goes to the
/// unpacker, started for the request (one process a call, never one a file) with its input as
/// descriptors root opened and, where it writes, a folder of root's handed to it open:
///
/// - as root it runs in the sandbox (`UnpackingSandbox`: bubblewrap and a system-call filter, no
///   run without it), started as a user fresh for the run (`UnpackingUser`: never root, never the
///   requesting user, held by no other process), with no supplementary groups and no
///   capabilities, without new privileges, with few descriptors and no file longer than the
///   limits allow, within a time that follows its input's size (`UnpackingSandbox::timeLimitFor`);
///   it writes only into a folder of its own made for the run inside the folder asked for, which
///   nobody else can enter, and nothing it started outlives it (the sandbox's pid namespace), or
///   the call fails; otherwise
///   it runs as this process's own user;
/// - its folder is watched while it runs: past what it may write (the limits, and the expansion
///   bound of `platform::ArchiveLimits` against its input's size) it is killed;
/// - what it wrote becomes this process's user's and is checked through descriptors before
///   anything uses it (`UnpackedTree::takeOver`: a set-id or sticky bit, a device, a FIFO or a
///   socket refuses it), and only then moved into the folder asked for; its reply is read as the
///   listing it stands for (`UnpackerReply`, `PackageListing::fromReply`), every path and index
///   checked again.
///
/// The program is "purgo-unpacker" beside the running executable, a file only root (or this
/// user) can change; without one nothing is read and every call fails.
class ConfinedUnpacker final
{
public:
    ConfinedUnpacker() = delete;

    /// How a call runs.
    struct Run
    {
        /// The user it runs as when this process is root (a fresh `UnpackingUser::unused` when
        /// unset; a uid of 0, or one a process holds, is refused). Ignored for any other process,
        /// which it runs as.
        std::optional<platform::UnpackingUser> user;
        platform::ProcessCancelFlag cancel;
    };

    /// The unpacker's path; empty when there is none to trust.
    [[nodiscard]] static QString program();
    /// For tests: the program to run instead (checked alike); empty goes back to the one beside
    /// the running executable.
    static void setProgramForTesting(const QString &path);

    /// Unpacks the archive open as `archiveFd` (root's own copy, which the unpacker reads through
    /// that descriptor) into `folder`, an empty folder of this process's user's that nobody else
    /// can reach, within `limits` (`ArchiveExtractor`'s checks and bounds); the tree is taken
    /// over and checked before it is left there. The bytes its files hold; `archiveName` names
    /// the archive in messages.
    [[nodiscard]] static platform::Result<qint64> unpackArchive(int archiveFd, const QString &archiveName, const QString &folder,
                                                                const platform::ArchiveLimits &limits, const Run &run);

    /// The records of each bundle open as a folder in `bundleFds`, in that order: its
    /// "Contents/Info.plist" and its signing record ("Contents/_CodeSignature/SigningInfo.plist",
    /// or "_CodeSignature/SigningInfo.plist" in a bundle without "Contents"), each opened below the
    /// bundle's descriptor one folder at a time without following a link. A file that is not
    /// there gives nothing; one that is a link, no regular file or longer than 4 MiB counts as
    /// unreadable (for a signing record: `BundleRecords::Signing::unreadable`).
    [[nodiscard]] static platform::Result<QList<BundleRecords>> readBundles(const QList<int> &bundleFds, const Run &run);

    /// The listing of the package open as `packageFd` (root's own copy) for the applications with
    /// `identifier`: the unpacker expands it whole (writing at most `maxBytes`) into a folder of
    /// its own below `scratchParent` (root's own), removed again. Fails when it cannot run or its
    /// reply is no listing; a package it could not list comes with `PackageListing::refusal`.
    [[nodiscard]] static platform::Result<PackageListing> listPackage(int packageFd, const QString &identifier, qint64 maxBytes,
                                                                      const QString &scratchParent, const Run &run);

    /// Unpacks every component's payload of the package open as `packageFd` into `folder` (an empty
    /// folder as for `unpackArchive`), within `limits`: each component's tree
    /// (`PackageListing::Component::tree`, below `folder`) is taken over and checked; what else
    /// the unpacker left there is of no use. Fails when the package cannot be unpacked.
    [[nodiscard]] static platform::Result<PackageListing> unpackPackage(int packageFd, const QString &folder,
                                                                        const platform::ArchiveLimits &limits, const Run &run);

    /// Expands the table of contents of the package open as `packageFd` into `folder` (an empty
    /// folder as for `unpackArchive`), taken over and checked.
    [[nodiscard]] static platform::Result<void> expandTableOfContents(int packageFd, const QString &folder, const Run &run);
};

} // namespace purgo
