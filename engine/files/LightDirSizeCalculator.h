#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include <sys/types.h>

namespace purgo {

/// Measures the allocated size of a folder with bulk reads, one folder at a time, and builds
/// nothing but one number. With `withTimeout`, every open, bulk read and close is run under a
/// time limit of one second, so that a folder on an unresponsive volume cannot stall the caller:
/// a call that overruns counts as failed (-1) and ends the reading of that folder, keeping what
/// was counted before.
///
/// Counted: the allocated size (st_blocks × 512) of every file below the folder. Not counted:
/// symbolic links (aliases), ".DS_Store" files, folders themselves, and anything on another
/// volume mounted inside (not entered). Nested folders are read with the same time-limit flag.
///
///     LightDirSizeCalculator calculator(true);
///     const quint64 bytes = calculator.calculateSizeOfDirectory(path);
///
/// One measurement at a time per object. A timed call owns its buffer and descriptor: one that
/// overruns frees its buffer and closes what it opened when it finally returns.
///
/// Pace: with or without the limit the reading runs on one thread at the pace of `du -s`. With
/// the limit a measurement runs on one worker of the time-limited performer while the caller
/// watches the limit of the call in progress; no call is handed to another thread unless one
/// overruns, and the reading then goes on with the next folder on a fresh worker.
class LightDirSizeCalculator
{
public:
    /// The size of one bulk read's buffer.
    static constexpr std::size_t attrBufferSize = 25600;
    /// The time limit of each system call with `withTimeout`, in seconds.
    static constexpr double callTimeLimit = 1.0;

    /// Object types of `EntryAttrs`.
    enum ObjectType : std::uint32_t { RegularFile = 1, Directory = 2, SymbolicLink = 5, OtherObject = 7 };
    /// The mount-point bit of `mountStatus`.
    static constexpr std::uint32_t mountPointFlag = 1;

    /// One decoded entry of a bulk read. A field the read did not fill is 0.
    struct EntryAttrs
    {
        QByteArray name;
        std::uint32_t objectType = 0;
        std::uint64_t totalSize = 0;
        std::uint64_t allocatedSize = 0;
        std::uint32_t linkCount = 0;
        std::uint32_t mountStatus = 0;
    };

    /// One bulk read of the open folder `fd` (on device `device`) into `buffer`: fills `entries`
    /// and answers their number, 0 at the end of the folder, -1 on an error.
    using BulkRead = std::function<int(int fd, dev_t device, char *buffer, std::size_t size,
                                       std::vector<EntryAttrs> &entries)>;

    LightDirSizeCalculator() : LightDirSizeCalculator(false) {}
    /// `initWithTimeout:`.
    explicit LightDirSizeCalculator(bool withTimeout);
    virtual ~LightDirSizeCalculator() = default;
    LightDirSizeCalculator(const LightDirSizeCalculator &) = delete;
    LightDirSizeCalculator &operator=(const LightDirSizeCalculator &) = delete;

    /// The summed allocated size of the files below `path`; 0 when it cannot be read or is no
    /// folder.
    [[nodiscard]] virtual quint64 calculateSizeOfDirectory(const QString &path);

    [[nodiscard]] bool withTimeout() const { return m_withTimeout; }
    void setWithTimeout(bool withTimeout) { m_withTimeout = withTimeout; }

    /// The bulk read on the real file system: one getdents64, then fstatat (no-follow) of each
    /// entry that is not a symbolic link.
    static int readEntries(int fd, dev_t device, char *buffer, std::size_t size, std::vector<EntryAttrs> &entries);
    /// Replaces the bulk read (tests stand in a read that stalls); empty restores `readEntries`.
    void setBulkRead(BulkRead read);

    /// An open folder, closed when its holder lets it go (defined where it is used).
    struct OpenFolder;

private:
    bool m_withTimeout;
    BulkRead m_bulkRead;
};

} // namespace purgo
