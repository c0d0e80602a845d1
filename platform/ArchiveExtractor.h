#pragma once

#include "platform/Error.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <atomic>
#include <functional>

namespace purgo::platform {

/// True for a member name that stays inside the folder it is unpacked into: relative, made of
/// "/"-separated components that are neither empty, "." nor "..", without "\", NUL or control
/// characters, valid UTF-8, and at most `maxDepth` components deep. A trailing "/" (a folder)
/// is allowed.
[[nodiscard]] bool isSafeArchiveMemberName(const QByteArray &name, int maxDepth);

/// How much one archive may hold; counted as the data is actually read, never as headers claim.
struct ArchiveLimits
{
    qint64 maxEntries = 200000;
    qint64 maxEntryBytes = 4ll * 1024 * 1024 * 1024;
    qint64 maxTotalBytes = 16ll * 1024 * 1024 * 1024;
    int maxPathBytes = 4096;
    int maxDepth = 256;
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
/// The whole archive is refused ("Unsafe archive entry: " and the escaped name, code
/// `UnsafeEntry`) on an absolute name, a ".." component, a symbolic or hard link that leads out of
/// the destination (resolved lexically, also through links made before it), a device, fifo or
/// socket, and anything over the limits. What was written before a refusal stays inside the
/// destination; the caller removes it.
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
    };
    /// Bytes fed to the reader at a time.
    static constexpr qint64 ReadChunkBytes = 262144;

    struct Options
    {
        ArchiveLimits limits;
        /// Symbolic links that lead outside are left out instead of refusing the archive (the
        /// usual link to /Applications on a disk image).
        bool skipOutsideLinks = false;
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
    };

    /// Unpacks the archive file at `archivePath` into the existing folder `destination`.
    [[nodiscard]] static Result<void> extract(const QString &archivePath, const QString &destination,
                                              const Options &options);
    [[nodiscard]] static Result<void> extract(const QString &archivePath, const QString &destination)
    {
        return extract(archivePath, destination, Options{});
    }

    /// The name as the refusal message shows it: printable ASCII as is, "\" as "\\", other bytes
    /// as "\xNN".
    [[nodiscard]] static QString escapedName(const QByteArray &name);
};

} // namespace purgo::platform
