#pragma once

#include "platform/Error.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <atomic>
#include <functional>
#include <optional>

namespace purgo::platform {

/// True for a member name that stays inside the folder it is unpacked into: relative, made of
/// "/"-separated components that are neither empty, "." nor "..", without "\", NUL or control
/// characters, valid UTF-8, and at most `maxDepth` components deep. A trailing "/" (a folder)
/// is allowed.
[[nodiscard]] bool isSafeArchiveMemberName(const QByteArray &name, int maxDepth);

/// Where a symbolic link in the folder `folder` (the components of a member path; empty: the top)
/// with the target `target` leads, as components below the folder unpacked into: resolved
/// lexically, and through the links of `links` (member path → target) where the way passes one.
/// Nothing when it leads out: an absolute target, a ".." above the top, or links that loop.
[[nodiscard]] std::optional<QList<QByteArray>> resolveArchiveLink(QList<QByteArray> folder, const QByteArray &target,
                                                                  const QHash<QByteArray, QByteArray> &links);

/// While it lives, libarchive reads member names and link targets on this thread as UTF-8 and
/// gives them whole through its `archive_entry_*_utf8` accessors, whatever the process's locale.
/// In the C locale (the privileged helper's) it would otherwise give no name at all for a ZIP
/// member whose UTF-8 name is not ASCII. Hold it from opening an archive reader to freeing it:
/// the reader takes the locale's character set when it first converts a name. What the reader
/// calls back meanwhile runs with the same character set (LC_CTYPE only; the rest of the locale
/// stays).
///
///     const ArchiveUtf8Names names;
///     archive *a = archive_read_new(); ... archive_entry_pathname_utf8(entry) ...
class ArchiveUtf8Names final
{
public:
    ArchiveUtf8Names();
    ~ArchiveUtf8Names();
    ArchiveUtf8Names(const ArchiveUtf8Names &) = delete;
    ArchiveUtf8Names &operator=(const ArchiveUtf8Names &) = delete;

private:
    void *m_previous = nullptr; ///< the thread's locale before (a locale_t); null: none was set
};

/// How much one archive may hold; counted as the data is actually read, never as headers claim.
/// A file counts with its full length, holes included, as a later copy writes them.
struct ArchiveLimits
{
    qint64 maxEntries = 200000;
    qint64 maxEntryBytes = 4ll * 1024 * 1024 * 1024;
    qint64 maxTotalBytes = 16ll * 1024 * 1024 * 1024;
    int maxPathBytes = 4096;
    int maxDepth = 256;
    /// All files together hold at most this many times the archive's size (see
    /// `Options::sourceBytes`), or `minExpansionBytes` when that is more; 0: no such bound.
    /// Ordinary archives of applications unpack to 2–10 times their size.
    double maxExpansion = 100;
    qint64 minExpansionBytes = 64ll * 1024 * 1024;
    /// Unpacking stops before the destination's file system keeps less than this free for
    /// unprivileged users; negative: no such bound.
    qint64 freeSpaceReserve = 256ll * 1024 * 1024;
};

/// One member as a listing hands it over (`ArchiveExtractor::Options::listing`).
struct ArchiveListedMember
{
    enum class Kind { folder, file, link, hardLink };
    QByteArray name;   ///< without a leading "./" or a trailing "/"
    Kind kind = Kind::file;
    /// The permission bits the archive records, set-id and sticky bits included (an unpacking
    /// never gives them; whoever installs by the listing might).
    quint32 mode = 0;
    QByteArray target; ///< a link's target; a hard link's member
    /// The count of names the archive records for a file (1 when it records none).
    quint32 names = 1;
};

/// Unpacks archives in process, the stand-in of the system's `ditto -x -k` and `tar -x`: ZIP, tar
/// (plain, gzip, bzip2, xz, detected from the data), cpio, xar and ISO 9660, read from the file in
/// 262,144-byte pieces.
///
/// Everything is written below directory descriptors of the destination: each folder is opened
/// with O_NOFOLLOW, each file created with O_EXCL|O_NOFOLLOW, so nothing is written through a link
/// or over an existing item. Files and folders never get set-user-ID, set-group-ID, sticky, group
/// write or other write bits; owners are the process's own.
///
/// Names are taken as UTF-8 whatever the process's locale (see `ArchiveUtf8Names`). The whole
/// archive is refused ("Unsafe archive entry: " and the escaped name, code `UnsafeEntry`) on an
/// entry whose name or link target does not read as UTF-8, a file or link without a name, an
/// absolute name, a ".." component, a symbolic or hard link that leads out of the destination
/// (resolved lexically, also through links made before it), a device, fifo or socket, and
/// anything over the limits; a ZIP whose central directory lists more entries than `maxEntries`,
/// or whose central directory and local headers disagree on a member's name or sizes (one
/// archive would be two trees: this reader goes by the local headers, most tools by the
/// directory), before any member is made (`readMember` refuses the latter as `Unreadable`). A file takes the whole length its entry declares (a sparse
/// member's holes included), counted against the bounds. An archive that unpacks to more than
/// its expansion bound or into the free-space reserve fails with code `TooLarge`. Every failure
/// removes what this call made in the destination (through descriptors, never following a
/// link); what was there before stays.
///
///     ArchiveExtractor::Options options;
///     options.progress = [](double part) { ... };
///     if (const Result<void> r = ArchiveExtractor::extract(zipPath, folder, options); !r) ...
class ArchiveExtractor final
{
public:
    ArchiveExtractor() = delete;

    /// Error domain of the extractor's own errors.
    static inline const QString Domain = QStringLiteral("com.quillory.platform.ArchiveExtractor");
    enum Code {
        Unreadable = 1,  ///< the file cannot be opened or is no archive libarchive reads
        UnsafeEntry = 2, ///< a refused entry (see above)
        WriteFailed = 3, ///< the destination cannot be written
        Stopped = 4,     ///< `stop` was set
        MemberMissing = 5,  ///< `readMember`: no regular file of that name
        MemberTooLarge = 6, ///< `readMember`: the member holds more than asked for
        TooLarge = 7,    ///< over the expansion bound or into the free-space reserve
    };
    /// Bytes fed to the reader at a time.
    static constexpr qint64 ReadChunkBytes = 262144;

    struct Options
    {
        ArchiveLimits limits;
        /// Symbolic links in the top folder that lead outside are left out instead of refusing
        /// the archive (the usual link to /Applications on a disk image); one further down that
        /// leads outside still refuses it.
        bool skipOutsideTopLinks = false;
        /// Members below "__MACOSX/" (resource forks a ZIP tool stored beside the files) are
        /// left out, as `ditto` folds them back into the files they belong to.
        bool skipResourceForkFolder = true;
        /// Members (names without a leading "./") for which this answers false are left out,
        /// unread. Empty: every member.
        std::function<bool(const QByteArray &name)> memberFilter;
        /// Fed bytes / file size after each piece; 0…1.
        std::function<void(double part)> progress;
        /// Checked between entries and pieces; set means stop (code `Stopped`).
        const std::atomic_bool *stop = nullptr;
        /// The size the expansion bound is taken of; negative: the archive file's own. For an
        /// archive that came out of another one, the first archive's size, with what that one
        /// unpacked to in `alreadyWritten`, so the bound holds for both together.
        qint64 sourceBytes = -1;
        qint64 alreadyWritten = 0;
        /// A listing: when set, nothing is written. Every member the filter lets through is
        /// checked as an unpacking checks it (its name, links that lead out, a member below a
        /// link or a file, a name twice, devices, FIFOs and sockets) and handed here instead;
        /// each file's data is read and counted against the limits and the expansion bound as if
        /// it were written (`written` then says how much), so a listing costs no more than the
        /// unpacking it stands for. The free-space reserve is not asked.
        std::function<void(const ArchiveListedMember &)> listing;
        /// When set, receives the bytes this call wrote (as the limits count them).
        qint64 *written = nullptr;
        /// The free bytes for unprivileged users of the file system that holds the destination,
        /// given the destination folder's descriptor; negative when unknown. Empty: `fstatvfs`.
        /// Asked again every few megabytes written, so it must follow what was written.
        std::function<qint64(int destinationFd)> freeBytes;
    };

    /// The path that names the open descriptor `fd` itself ("/proc/self/fd/<fd>"): an archive
    /// given by it is read through that descriptor, from its start, without being opened again,
    /// so its file need not be one this process could open (a descriptor handed to an unpacker
    /// that runs as a user of its own).
    [[nodiscard]] static QString descriptorPath(int fd);
    /// The descriptor `path` names as `descriptorPath` makes it; nothing for any other path.
    [[nodiscard]] static std::optional<int> descriptorOfPath(const QString &path);

    /// Unpacks the archive file at `archivePath` into the existing folder `destination`.
    [[nodiscard]] static Result<void> extract(const QString &archivePath, const QString &destination,
                                              const Options &options);
    [[nodiscard]] static Result<void> extract(const QString &archivePath, const QString &destination)
    {
        return extract(archivePath, destination, Options{});
    }

    /// The bytes of the one regular-file member named exactly `memberName`, read into memory from
    /// the archive file (nothing is written); fails as soon as more than `maxBytes` come out, and
    /// on an entry before it whose name does not read as UTF-8 (`UnsafeEntry`: it might be that one).
    ///
    ///     const auto locale = ArchiveExtractor::readMember(omniJa, "default.locale", 1024);
    [[nodiscard]] static Result<QByteArray> readMember(const QString &archivePath, const QByteArray &memberName, qint64 maxBytes);

    /// The name as the refusal message shows it: printable ASCII as is, "\" as "\\", other bytes
    /// as "\xNN".
    [[nodiscard]] static QString escapedName(const QByteArray &name);
};

} // namespace purgo::platform
