#pragma once

#include <QtCore/QHashFunctions>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace purgo {

/// Why a file resists removal.
enum class RemoveErrorType : std::uint8_t {
    ParentFolderHasReadOnlyAccess = 0, ///< the containing folder is not writable
    ParentFolderLocked = 1,            ///< the containing folder carries the immutable flag
    FolderHasReadOnlyAccess = 2,       ///< the item is a folder and is not writable
    FileLocked = 3,                    ///< the item carries the immutable flag
    DiskHasntTrash = 4,                ///< another volume than the root one, without a usable Trash
    ReadOnlyDisk = 5,
    RemoteDisk = 6,
    ReadOnlyNTFSDisk = 7,
    FolderWithHardLink = 8,
    HaventRightToDelete = 9, ///< the process may not delete the item
};
/// The kind of a raw value; nothing for 10 or more.
[[nodiscard]] std::optional<RemoveErrorType> removeErrorTypeFromRawValue(int raw);

inline size_t qHash(RemoveErrorType type, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<std::uint8_t>(type), seed);
}

/// The summary of the kinds, which decides whether the removal with more rights may take it.
enum class GroupType : std::uint8_t {
    ReadOnlyAccess = 0,
    LockedFiles = 1,
    HardLinkFolder = 2,
    NetworkDisk = 3,
    ReadOnlyNTFSDisk = 4,
    ReadOnlyDisk = 5,
    HaventRightToDelete = 6,
    Unknown = 7,
    NotRemoved = 8, ///< never computed; a value of the type only
};

/// One file or folder that the in-process removal could not remove. It looks at the file once,
/// when it is made, and records why it resists (`errorTypes`) and the group of that (`removeGroupType`).
///
///     FinderRemoverItem item(path);
///     if (item.isCanBeRemovedPermanently(permanentRun)) hand it to the second pass;
///
/// Immutable flags are Linux's immutable attribute; a folder's link count is asked as a
/// directory hard link (folders always have two or more links here).
class FinderRemoverItem
{
public:
    explicit FinderRemoverItem(std::optional<QString> path);
    virtual ~FinderRemoverItem() = default;
    FinderRemoverItem(const FinderRemoverItem &) = delete;
    FinderRemoverItem &operator=(const FinderRemoverItem &) = delete;

    [[nodiscard]] const std::optional<QString> &path() const { return m_path; }
    [[nodiscard]] const QSet<RemoveErrorType> &errorTypes() const { return m_errorTypes; }
    [[nodiscard]] GroupType removeGroupType() const { return m_removeGroupType; }
    void setRemoveGroupType(GroupType type) { m_removeGroupType = type; }

    /// Whether the removal with administrator rights may take the item; `permanently` is true
    /// when the run deletes rather than moves to the Trash.
    [[nodiscard]] bool isCanBeRemovedPermanently(bool permanently) const;
    [[nodiscard]] static bool isCanBeRemovedPermanently(GroupType group, bool permanently);

    /// The group of a set of kinds (the first matching rule wins).
    [[nodiscard]] static GroupType groupForErrorTypes(const QSet<RemoveErrorType> &types);
    /// True when `types` holds every kind of `list` (true for an empty list).
    [[nodiscard]] static bool containsAll(const QSet<RemoveErrorType> &types, const QList<RemoveErrorType> &list);
    /// The kinds found for the item at `path` now.
    [[nodiscard]] static QSet<RemoveErrorType> inspect(const std::optional<QString> &path);

private:
    QSet<RemoveErrorType> m_errorTypes;
    GroupType m_removeGroupType = GroupType::Unknown;
    std::optional<QString> m_path;
};
using FinderRemoverItemPtr = std::shared_ptr<FinderRemoverItem>;

} // namespace purgo
