#pragma once

#include <QtCore/QByteArray>

#include <cstdint>
#include <functional>
#include <vector>

#include <sys/types.h>

namespace purgo::internal {

/// What the folder listing tells of an entry without a further system call.
enum class EntryType : std::uint8_t { Unknown, Directory, Regular, SymLink, Other };

/// One entry of a folder listing: the raw name bytes (never "." or "..") and its type.
struct RawEntry
{
    QByteArray name;
    EntryType type = EntryType::Unknown;
};

/// Reads folders with few system calls: one `openat` per folder (relative to its parent's
/// descriptor, never following a final symbolic link), then `getdents64` into a 64 KiB buffer,
/// which hands over many names with their types at once. Entries whose type the file system does
/// not report are described with one `fstatat` (no-follow).
///
/// A descriptor is owned by the `Directory` that opened it.
class Directory final
{
public:
    Directory() = default;
    ~Directory();
    Directory(Directory &&other) noexcept;
    Directory &operator=(Directory &&other) noexcept;
    Directory(const Directory &) = delete;
    Directory &operator=(const Directory &) = delete;

    /// Opens the folder at an absolute path (a final symbolic link is not followed).
    [[nodiscard]] static Directory openPath(const QByteArray &path);
    /// Opens the sub-folder `name` of this folder; falls back to `fullPath` when the process is
    /// out of descriptors.
    [[nodiscard]] Directory openChild(const QByteArray &name, const QByteArray &fullPath) const;

    [[nodiscard]] bool isOpen() const { return m_fd >= 0; }
    [[nodiscard]] int fd() const { return m_fd; }
    /// (device, inode) of the open folder, read once with fstat.
    [[nodiscard]] bool identity(dev_t *device, ino_t *inode) const;

    /// Every entry, in the order the file system lists them. False when reading failed (the
    /// entries read before the failure are kept).
    bool readAll(std::vector<RawEntry> *entries) const;

    /// Calls `fn` for every entry while it returns true. False when reading failed.
    bool forEach(const std::function<bool(const char *name, std::size_t length, EntryType type)> &fn) const;

    /// The type of `name` inside this folder by fstatat (no-follow); Unknown when it is gone.
    [[nodiscard]] EntryType statType(const char *name) const;

    /// One bulk read of an open folder `fd` from its current position: as many entry records as
    /// fit into `buffer` (one getdents64 call). The bytes filled, 0 at the end of the folder, -1
    /// on an error.
    [[nodiscard]] static long readBatch(int fd, char *buffer, std::size_t size);
    /// Calls `fn` for every entry of a batch that `readBatch` filled, "." and ".." left out. The
    /// type is what the listing tells (Unknown when the file system does not say).
    static void forEachInBatch(const char *buffer, long length,
                               const std::function<void(const char *name, EntryType type)> &fn);

    /// How many folders were opened for reading in this process so far (all threads); the
    /// benchmarks compare it with the number of folders in a tree.
    [[nodiscard]] static std::uint64_t openedFolders();

private:
    explicit Directory(int fd);
    int m_fd = -1;
    mutable bool m_listed = false; // a later listing must go back to the start

};

} // namespace purgo::internal
