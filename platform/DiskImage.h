#pragma once

#include "platform/ArchiveExtractor.h"
#include "platform/Error.h"
#include "platform/ProcessRunner.h"

#include <QtCore/QString>

#include <optional>
#include <sys/types.h>

namespace purgo::platform {

/// Disk images, the stand-in of `hdiutil attach` and `detach`. Nothing is mounted: attaching
/// unpacks the image's volume, read-only, into a fresh mount point "<private temporary
/// folder>/Volumes/<UUID>" (or a folder the caller made), and detaching removes that folder.
///
/// The image's own bytes decide how it is read, never its name: a UDIF image (the "koly"
/// trailer) and a raw HFS+, APFS or partitioned disk (GPT, Apple partition map) go to 7-Zip
/// (`7zz`, run as a separate process in the C.UTF-8 locale, from a system folder only), an ISO
/// 9660 image to libarchive (`ArchiveExtractor`); an encrypted image is reported as such (code
/// `Encrypted`), anything else as unreadable. 7-Zip is told the types it opens ("-thfs.dmg",
/// "-tapfs.gpt", ...), reads the very file whose bytes were judged (handed to it open), and its
/// listing must show exactly that chain: only the files of an HFS+ or APFS volume are taken,
/// never what another format (a tar, a gzip stream, a FAT partition) holds.
///
/// What the volume holds is checked as `ArchiveExtractor` checks archive members, before 7-Zip
/// writes (its listing) and after (the tree it wrote, walked without following links): every name
/// stays inside, no link leads out (a link at the volume's top that leads outside, as the usual
/// link to /Applications, is left out), only files, folders and links (no file with a second
/// name), within the limits and the expansion bound of `ArchiveLimits` against the image's size,
/// and what 7-Zip wrote is exactly what it listed, so that a name it rewrote or a member it left
/// out refuses the whole image. A file listed without its length (or as empty while the image
/// holds data for it) refuses the image. While 7-Zip unpacks, it writes no file longer than the
/// longest listed one (a file-size limit) and its folder is watched: past the items and bytes the
/// listing holds it is killed. It runs without new privileges and with few descriptors, into a
/// folder handed to it open; with `Options::unpackAs` (root's road) as that user, with no
/// capabilities, every process of that user ended before and after it, and what it wrote becomes
/// the caller's before it is checked.
/// Modes lose set-user-ID, set-group-ID, sticky and group or other write bits. The volume's own
/// records at its top (the HFS+ private folders, ".fseventsd", ".Trashes", ".DS_Store",
/// ".background", the journal, the volume icon) are left out; an HFS+ volume's folder, which
/// 7-Zip puts around its files, is not kept, so the mount point holds the volume's top. An image
/// of which 7-Zip lists or writes nothing at all fails, whatever its status (an empty volume, with
/// only its own records, attaches empty). Every failure leaves nothing behind. Thread-safe.
///
///     const Result<QString> mounted = DiskImage::attach(image);
///     if (!mounted) ...;                  // mounted.error().code() == DiskImage::Encrypted, ...
///     ... *mounted + "/Foo.app" ...
///     DiskImage::detach(*mounted);
class DiskImage final
{
public:
    DiskImage() = delete;

    static inline const QString Domain = QStringLiteral("com.quillory.platform.DiskImage");
    enum Code {
        Unreadable = 1,  ///< no disk image this stand-in reads, or 7-Zip failed (its message kept)
        Encrypted = 2,   ///< the image is encrypted: it needs a passphrase
        UnsafeEntry = 3, ///< a name or link leading out, a device, a name 7-Zip changed or a member it left out
        TooLarge = 4,    ///< over the limits or the expansion bound, or into the free-space reserve
        ToolMissing = 5, ///< 7-Zip is not installed
        Stopped = 6,     ///< `Options::cancel` was set
        WriteFailed = 7, ///< the folder cannot be written, or is not a new private one
    };

    /// What the image's own bytes say it is.
    enum class Format { unknown, udif, encrypted, iso9660, hfs, apfs, partitioned };
    [[nodiscard]] static Format formatOf(const QString &imagePath);

    /// A user and group to run as.
    struct Identity
    {
        uid_t uid = 0;
        gid_t gid = 0;
    };

    struct Options
    {
        ArchiveLimits limits;
        /// For a caller running as root: the user 7-Zip runs as, one of its own that nothing else
        /// runs as (its processes are ended); an ISO 9660 image, read in this process, is then
        /// refused. Unset: 7-Zip runs as the caller.
        std::optional<Identity> unpackAs;
        /// Set by another thread: stop (code `Stopped`).
        ProcessCancelFlag cancel;
        /// When set, receives 7-Zip's message when it ends with a warning (status 1); the image
        /// is attached all the same when the checks pass.
        QString *warning = nullptr;
    };

    /// The folder that holds the mount points.
    [[nodiscard]] static Result<QString> volumesFolder();
    /// Attaches the image; the mount point's path.
    [[nodiscard]] static Result<QString> attach(const QString &imagePath, const Options &options);
    [[nodiscard]] static Result<QString> attach(const QString &imagePath) { return attach(imagePath, Options{}); }
    /// Unpacks the image's volume into `folder`: an empty folder of this user's that nobody else
    /// can write (root's own, on the privileged helper's road). On failure it is left empty.
    [[nodiscard]] static Result<void> attachInto(const QString &imagePath, const QString &folder, const Options &options);
    /// Removes a mount point made by `attach`; anything else is left alone.
    static void detach(const QString &mountPoint);

    /// The 7-Zip program used: "7zz" in /usr/bin, /usr/local/bin or /bin, a file that only root
    /// (or this user) can change, in a folder likewise; empty when there is none.
    [[nodiscard]] static QString sevenZipProgram();
    /// For tests: the program to take instead (checked alike; a path that does not exist stands
    /// for a missing 7-Zip); empty goes back to the search.
    static void setSevenZipProgramForTesting(const QString &path);
};

} // namespace purgo::platform
