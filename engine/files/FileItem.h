#pragma once

#include <QtCore/QString>

#include <memory>
#include <vector>

namespace purgo {

class FileItem;
class FileItemData;
class SystemSkipList;
using FileItemPtr = std::shared_ptr<FileItem>;
using FileItemDataPtr = std::shared_ptr<FileItemData>;
/// The children of a folder item, sorted by name. A snapshot: later changes of the folder give
/// the item a new list and leave this one as it was.
using FileItemList = std::vector<FileItemPtr>;
using FileItemChildren = std::shared_ptr<const FileItemList>;

/// Hears of items added to or removed from a file tree. Inside a tree every item listens to its
/// parent and forwards both events unchanged, so the root's listener hears of every change with
/// the item and its direct parent.
class FileItemListener
{
public:
    virtual ~FileItemListener() = default;
    /// The item that acts as parent for the items listening to this object.
    [[nodiscard]] virtual FileItemPtr getFileItemParent() = 0;
    virtual void onAddedFileItem(const FileItemPtr &item, const FileItemPtr &parent) = 0;
    virtual void onRemovedFileItem(const FileItemPtr &item, const FileItemPtr &parent) = 0;
};

/// One node of a scanned file tree: its name, its parent (weakly), its kind and its children.
///
/// A tree is built from a path down to a depth while honouring a skip list. It does not descend
/// into packages, backup folders, directory hard links or symbolic links (links are never
/// followed, so a tree has no cycles). Only a root keeps its full path; inner items build theirs
/// on first request from their parents. Folders are read with one `openat` and bulk `getdents64`
/// reads each; entries of known type need no further system call.
///
/// Ownership: a parent holds its children strongly, a child names its parent weakly; keep the
/// root alive while using the tree (an inner item whose parents are gone and whose path was never
/// asked knows only its name; `DepFileItem` asks for the path when it wraps an item). Building and refreshing run on the caller's thread and must
/// not overlap with other changes of the same tree; reading (names, flags, children snapshots,
/// full paths, data) is safe from any thread.
///
///     FileItemPtr tree = FileItem::createTreeForPath(home + "/Library/Caches", 2, &skipList);
///     if (tree && tree->getChildren())
///         for (const FileItemPtr &child : *tree->getChildren())
///             qDebug() << child->buildFullPath() << child->isDir();
class FileItem final : public FileItemListener, public std::enable_shared_from_this<FileItem>
{
    struct Private
    {
    };

public:
    explicit FileItem(Private) {}
    ~FileItem() override;
    FileItem(const FileItem &) = delete;
    FileItem &operator=(const FileItem &) = delete;

    /// `initWithSkipList:`: an empty item with every flag false (the skip list is not used).
    [[nodiscard]] static FileItemPtr make();

    /// The whole tree below `path` (depth unlimited). Null when the path does not exist or the
    /// skip list holds it (prefix test). `skipList` may be null.
    [[nodiscard]] static FileItemPtr createTreeForPath(const QString &path, const SystemSkipList *skipList);
    /// The tree below `path` to `deep` levels: negative is unlimited, 0 the item alone.
    [[nodiscard]] static FileItemPtr createTreeForPath(const QString &path, int deep, const SystemSkipList *skipList);
    /// The general form: with `parent` the item becomes its child named `name` (the parent must
    /// be the folder of `path`); without, a root named `name` (the path's last component when
    /// empty). `enumerationSource` asks the skip list for an exact match instead of a prefix.
    [[nodiscard]] static FileItemPtr createTreeForPath(const QString &path, bool enumerationSource, int deep,
                                                       const FileItemPtr &parent, const QString &name,
                                                       const SystemSkipList *skipList);

    /// Created on first call and kept.
    [[nodiscard]] FileItemDataPtr getData();

    [[nodiscard]] bool isExist() const { return m_bIsExist; }
    /// A folder the tree may descend into (links, directory hard links: false).
    [[nodiscard]] bool isDir() const { return m_bIsDir; }
    [[nodiscard]] bool isPackage() const { return m_bIsPackage; }
    [[nodiscard]] bool isBackup() const { return m_bIsBackup; }
    /// Any symbolic link (to a folder, a file or nothing).
    [[nodiscard]] bool isSymLink() const { return m_bIsSymLink; }
    /// The depth a root was loaded with (0 for inner items).
    [[nodiscard]] int getDeep() const { return m_nDeep; }

    /// Null until the item's children were read; then the children sorted by name.
    [[nodiscard]] FileItemChildren getChildren() const;
    [[nodiscard]] FileItemPtr getChildrenWithName(const QString &name) const;
    [[nodiscard]] const QString &getNameWithExt() const { return m_sNameWithExt; }
    /// The listener's parent item: the parent inside a tree; null for a root.
    [[nodiscard]] FileItemPtr getParent() const;
    /// The absolute path; built from the parents on first request and kept.
    [[nodiscard]] QString buildFullPath() const;

    /// For a root: an outside observer of the whole tree (held weakly).
    void setListener(const std::weak_ptr<FileItemListener> &listener);

    /// True when the children hold this very object under its name.
    [[nodiscard]] bool isHasChild(const FileItemPtr &item) const;
    /// Stores `item` under its name (replacing another object of that name) and tells the
    /// listener; nothing when it is null or already held.
    void addChild(const FileItemPtr &item);
    /// Removes `item` when it is held under its name and tells the listener.
    void removeChild(const FileItemPtr &item);
    /// Tells the listener that the child `name` went, without changing the children.
    void notifyThatRemovedChildWithName(const QString &name);

    /// Re-reads this folder: children that disappeared are announced as removed, new entries are
    /// loaded (to this item's depth; the skip list's prefix test applies) and announced as added;
    /// kept children stay the same objects and are not re-read. Nothing for a non-folder or when
    /// the folder cannot be listed.
    void updateContentOfDirWithSkipList(const SystemSkipList *skipList);
    void loadNextLevelWithSkipList(const SystemSkipList *skipList) { updateContentOfDirWithSkipList(skipList); }

    // FileItemListener: forwards to this item's own listener.
    [[nodiscard]] FileItemPtr getFileItemParent() override;
    void onAddedFileItem(const FileItemPtr &item, const FileItemPtr &parent) override;
    void onRemovedFileItem(const FileItemPtr &item, const FileItemPtr &parent) override;

private:
    friend class FileItemLoader;

    [[nodiscard]] std::shared_ptr<FileItemListener> listener() const;
    void setChildren(std::shared_ptr<FileItemList> children);
    [[nodiscard]] bool hasOutsideListenerAbove() const;

    mutable QString m_sFullPath;                   // Set for roots; built lazily for others.
    std::weak_ptr<FileItemListener> m_pListener;   // The parent inside a tree.
    QString m_sNameWithExt;
    int m_nDeep = 0;
    bool m_bIsExist = false;
    bool m_bIsDir = false;
    bool m_bIsSymLink = false;
    bool m_bIsPackage = false;
    bool m_bIsBackup = false;
    std::shared_ptr<const FileItemList> m_arrChildren; // Null until read; replaced, never changed.
    FileItemDataPtr m_pData;
};

} // namespace purgo
