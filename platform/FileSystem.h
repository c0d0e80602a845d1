#pragma once

#include "platform/Error.h"

#include <QtCore/QDateTime>
#include <QtCore/QHashFunctions>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <compare>
#include <cstddef>
#include <functional>

namespace purgo::platform {

/// Which file an item is: (device, inode). Hard links to one file have equal identities.
struct FileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;

    [[nodiscard]] bool isValid() const { return device != 0 || inode != 0; }
    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
    friend auto operator<=>(const FileIdentity &, const FileIdentity &) = default;
};

inline size_t qHash(const FileIdentity &id, size_t seed = 0) noexcept
{
    return qHashMulti(seed, id.device, id.inode);
}

/// The file system an item lies on, as the mount table describes it.
struct VolumeFacts
{
    QString mountPoint; ///< where the volume is mounted (physical path)
    QString format;     ///< the file-system type as the kernel names it ("ext4", "nfs4", "ntfs3", "fuseblk", …)
    bool readOnly = false;
    bool local = true; ///< false for a network file system
};

/// The facts of one item as one lstat/statx call gives them (a final symbolic link is
/// described itself, never followed).
struct FileFacts
{
    FileIdentity identity;
    quint32 mode = 0;        ///< st_mode: type and permission bits
    quint32 ownerUid = 0;
    quint32 groupId = 0;
    quint64 linkCount = 0;
    qint64 logicalSize = 0;  ///< st_size
    qint64 allocatedSize = 0; ///< st_blocks × 512
    QDateTime creationDate;  ///< birth time where the file system keeps one, else modification
    QDateTime modificationDate;
    QDateTime accessDate;

    [[nodiscard]] bool isDirectory() const;
    [[nodiscard]] bool isRegularFile() const;
    [[nodiscard]] bool isSymLink() const;
};

/// An item prepared for a removal with more rights: its path and which file was there then.
struct PreparedItem
{
    QString path;
    FileIdentity identity;
};

/// What `FileSystem::movePreparedItem` moved, as it found it: the folders it walked from "/" to
/// the item's folder (that one included), each without a link, and the item when it made it.
struct MovedItem
{
    QList<FileIdentity> folders;
    /// Birth time where the file system keeps one, else the last change of the item's
    /// attributes, in seconds and nanoseconds: with the identity it tells the item from a later
    /// one that gets its inode number.
    qint64 madeSeconds = 0;
    quint32 madeNanoseconds = 0;
    QString path; ///< where it is now
};

/// Facts about items on disk. Every function works on the item itself: a final symbolic link
/// is never followed (lstat semantics). Dates are UTC. Functions with a plain return value give
/// 0 / false / an invalid date when the item does not exist or cannot be examined; use `facts()`
/// to tell those cases apart.
class FileSystem final
{
public:
    FileSystem() = delete;

    [[nodiscard]] static Result<FileFacts> facts(const QString &path);

    /// True when something (including a dangling link) is at `path`. False also when the item
    /// cannot be examined; where that must not count as "gone", use `presence()`.
    [[nodiscard]] static bool exists(const QString &path);
    /// Whether something (including a dangling link) is at `path`: false only when the item or
    /// a folder on its path is missing (ENOENT, ENOTDIR); any other failure to examine it (a
    /// folder we may not search, a link loop, a name too long, an I/O error) is that error.
    [[nodiscard]] static Result<bool> presence(const QString &path);
    [[nodiscard]] static bool isDirectory(const QString &path);
    [[nodiscard]] static bool isSymLink(const QString &path);

    /// Space taken on disk: st_blocks × 512 (a sparse file counts only its written blocks).
    [[nodiscard]] static qint64 allocatedSize(const QString &path);
    /// The byte length (st_size).
    [[nodiscard]] static qint64 logicalSize(const QString &path);

    /// A package is a real folder (not a link) whose name ends in one of `packageExtensions()`
    /// (compared without regard to case).
    [[nodiscard]] static bool isPackage(const QString &path);
    /// True when `extension` (without the dot) names a package type.
    [[nodiscard]] static bool isPackageExtension(const QString &extension);
    /// The package extensions, without dots: "app", "bundle", "framework", …
    [[nodiscard]] static const QStringList &packageExtensions();

    /// True when the last path component starts with ".".
    [[nodiscard]] static bool isHidden(const QString &path);

    /// True when the file system holding `path` (or its nearest existing ancestor) is mounted
    /// read-only.
    [[nodiscard]] static bool isOnReadOnlyVolume(const QString &path);

    [[nodiscard]] static QDateTime creationDate(const QString &path);
    [[nodiscard]] static QDateTime modificationDate(const QString &path);
    [[nodiscard]] static QDateTime accessDate(const QString &path);

    /// Invalid (all zero) when the item does not exist.
    [[nodiscard]] static FileIdentity fileIdentity(const QString &path);

    /// Always false here. On macOS a directory with two or more links is a directory hard
    /// link and scanners do not descend into it; on Linux every directory has at least two
    /// links ("." and its entry), and directory hard links do not exist, so the rule must not
    /// stop a scan.
    [[nodiscard]] static bool isDirectoryHardLink(const QString &path);

    /// The volume holding the item (for a symbolic link: the link itself): its mount point and
    /// type from /proc/self/mountinfo, whether it is mounted read-only and whether it is local
    /// (not NFS, SMB/CIFS, AFS, 9P, Ceph, GlusterFS, WebDAV, SSHFS or a similar network file
    /// system). An error when the item does not exist or the mount table cannot be read.
    [[nodiscard]] static Result<VolumeFacts> volumeFacts(const QString &path);
    /// Tests only: answers volumeFacts() instead of the mount table; empty restores it.
    static void setVolumeFactsReaderForTesting(std::function<Result<VolumeFacts>(const QString &)> reader);

    /// Deletes the item: a file or a symbolic link (never its target), or a folder with everything
    /// in it. Links are never followed and other mounted file systems inside the folder are not
    /// entered (their mount points stay, so the folder stays too). Goes on past an entry that
    /// cannot be deleted and reports the first failure.
    [[nodiscard]] static Result<void> removeItem(const QString &path);
    /// Deletes the entry `name` of the open folder `parentFd` as `removeItem` deletes a path:
    /// a link is removed, never followed, and a folder goes with everything in it on its own file
    /// system. Nothing is looked up by path.
    static Result<void> removeItemAt(int parentFd, const QByteArray &name);

    /// Deletes the prepared item only when its path still leads to that same file: the path is
    /// opened from "/" one folder at a time without following any link (a link in place of a
    /// parent folder is refused), the entry's (device, inode) must equal the prepared identity,
    /// and everything is deleted through descriptors as `removeItem` does. The immutable and
    /// append-only attributes of the item and its folder are cleared first (when we may).
    /// Refusals are PermissionDenied with the reason; NotFound when nothing is at the path.
    [[nodiscard]] static Result<void> removePreparedItem(const PreparedItem &item);
    /// Moves the prepared item, checked the same way, into `folder` (opened the same way; made
    /// with mode 0700 for `owner` when missing) under its own name or the first free of
    /// "name 1.ext", "name 2.ext", … (folders and names without a dot get "name 1"). Never
    /// replaces a name, a dangling link included, and never copies: a folder on another device
    /// is an error. Returns the new path.
    [[nodiscard]] static Result<QString> movePreparedItem(const PreparedItem &item, const QString &folder, quint32 owner,
                                                          MovedItem *moved = nullptr);

    /// Opens the folder at the absolute `path` from "/", one component at a time, never through a
    /// link (a link on the way is refused); each folder walked ("/" first, the folder itself
    /// last) is added to `walked` when given. The descriptor, which the caller closes.
    [[nodiscard]] static Result<int> openFolderWithoutLinks(const QString &path, QList<FileIdentity> *walked = nullptr);

    /// True when this process may delete the item: it exists; its folder can be written and
    /// searched by us; when that folder has the sticky bit, we own the item or the folder or are
    /// root; and neither the item nor its folder carries the immutable or append-only attribute.
    [[nodiscard]] static bool canDelete(const QString &path);

    /// The whole content of a regular file (a symbolic link to one is followed), read from
    /// outside input with a bound: TooLarge when it holds more than `maxBytes`, InvalidData when
    /// it is no regular file (a pipe or a device is never opened for waiting), NotFound or
    /// IoError when it cannot be read.
    [[nodiscard]] static Result<QByteArray> readFile(const QString &path, qint64 maxBytes);

    /// Lifts the download quarantine of an item and of everything in it (links are not
    /// followed): the "com.apple.quarantine" extended attribute, kept here as
    /// "user.com.apple.quarantine". Files that carry none are left untouched, so an item nothing
    /// quarantined is fine whoever owns it; the first attribute that cannot be removed is the error.
    [[nodiscard]] static Result<void> removeQuarantine(const QString &path);

    /// The owner's user id; 0 also when the item is missing (use `facts()` to tell).
    [[nodiscard]] static quint32 ownerUid(const QString &path);
    /// The permission bits (st_mode & 07777).
    [[nodiscard]] static quint32 mode(const QString &path);
};

} // namespace purgo::platform

template<>
struct std::hash<purgo::platform::FileIdentity>
{
    size_t operator()(const purgo::platform::FileIdentity &id) const noexcept
    {
        return purgo::platform::qHash(id);
    }
};
