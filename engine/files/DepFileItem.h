#pragma once

#include "engine/files/FileItem.h"

#include <QtCore/QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace purgo {

class BundleDepFileItem;
class DepFileItem;
using DepFileItemPtr = std::shared_ptr<DepFileItem>;

/// What a dependency file item asks of the bundle-tree node it is assigned to. The bundle tree
/// of the separation engine implements it.
class DepFileItemTreeNode
{
public:
    virtual ~DepFileItemTreeNode() = default;
    virtual void addDepFileItem(const DepFileItemPtr &item) = 0;
    virtual void removeDepFileItem(const DepFileItemPtr &item) = 0;
    /// True when `node` lies below this node.
    [[nodiscard]] virtual bool isHasChildTreeNode(const DepFileItemTreeNode *node) const = 0;
    virtual void addReportMark(const QString &mark, bool deep) = 0;
};
using DepFileItemTreeNodePtr = std::shared_ptr<DepFileItemTreeNode>;

/// The facts of a knowledge-base record that a dependency file item takes over.
class DepFileItemRecord
{
public:
    virtual ~DepFileItemRecord() = default;
    [[nodiscard]] virtual std::int32_t dependecyType() const = 0;
    [[nodiscard]] virtual bool hideInRemains() const = 0;
};

/// Ranks of assignments to bundle-tree nodes: a higher type may replace a lower one.
namespace SeparatorType {
constexpr std::int32_t NotAssigned = 0;
/// 1 to 4: the separators by name and by domain.
constexpr std::int32_t KnowledgeRecord = 5;
constexpr std::int32_t ExplicitDomain = 6;
} // namespace SeparatorType

/// A file item as a candidate dependency of an application: its group type, the knowledge
/// base's flags, the name the separators match it by, and the bundle-tree node it is assigned
/// to (weakly) with the strength of that assignment.
///
/// Used on the separation engine's queue; only the associated bundle identifier has a lock.
class DepFileItem : public std::enable_shared_from_this<DepFileItem>
{
protected:
    struct Private
    {
    };

public:
    DepFileItem(Private, FileItemPtr fileItem, std::int32_t groupType);
    virtual ~DepFileItem();
    DepFileItem(const DepFileItem &) = delete;
    DepFileItem &operator=(const DepFileItem &) = delete;

    /// `initWithFileItem:withGroup:`.
    [[nodiscard]] static DepFileItemPtr make(const FileItemPtr &fileItem, std::int32_t groupType);
    /// The same file item, group type and parent item; unassigned.
    [[nodiscard]] DepFileItemPtr createCopyOfDepFileItem() const;

    /// Takes the record's group type and hide-in-remains flag; nothing for null.
    void applyKnowledgeRecord(const DepFileItemRecord *record);
    /// Sets the group type and forgets the separator type (the node stays).
    void clearSeparatorTypeAndChangeGroupType(std::int32_t groupType);

    [[nodiscard]] const FileItemPtr &getFileItem() const { return m_pFileItem; }
    /// The file item's full path; "" without one.
    [[nodiscard]] QString getPath() const;
    [[nodiscard]] std::int32_t getGroupType() const { return m_eType; }
    [[nodiscard]] bool hideInRemains() const { return m_hideInRemains; }
    /// Something is at the path now (a dangling symbolic link counts). Right after
    /// `prepareForSeparation` or `readExistenceAhead` the first answer is the one it read.
    [[nodiscard]] bool isExist() const;
    [[nodiscard]] virtual bool isBundleDepItem() const { return false; }

    void setParentDepFileItem(const DepFileItemPtr &parent) { m_pParentDepFileItem = parent; }
    [[nodiscard]] DepFileItemPtr getParentDepFileItem() const { return m_pParentDepFileItem.lock(); }
    /// Back to unassigned: no parent item, no node, separator type 0.
    void prepareForReseparate();

    void addToBundleTreeNode(const DepFileItemTreeNodePtr &node, std::int32_t separatorType)
    {
        addToBundleTreeNode(node, separatorType, false);
    }
    /// Assigns the item when `separatorType` is higher than the current one or `force` is set.
    /// Below a parent item whose node exists the new node must lie below that node, except for
    /// an assignment from a knowledge-base record (type 5).
    void addToBundleTreeNode(const DepFileItemTreeNodePtr &node, std::int32_t separatorType, bool force);
    [[nodiscard]] std::int32_t getCurrentSeparatorType() const { return m_eSeparatorType; }
    [[nodiscard]] DepFileItemTreeNodePtr getCurrentBundleTree() const { return m_pTreeNode.lock(); }
    [[nodiscard]] bool isSeparated() const { return getCurrentBundleTree() != nullptr; }

    void setNameUsedToSeparateItem(const QString &name) { m_sNameUsedToSeparateItem = name; }
    /// The name set, else the file item's name, else "".
    [[nodiscard]] QString getNameUsedToSeparateItem() const;

    /// Records on the current node that the item went with its enclosing folder `folderPath`.
    void addReportMarkThatWasRemovedDueToParentFolder(const QString &folderPath);

    /// For an application container: the bundle identifier its metadata names, worked out once;
    /// none when it equals the folder's own name.
    [[nodiscard]] std::optional<QString> assosiatedBundleIdentifier();
    [[nodiscard]] std::optional<QString> calculateAssosiatedBundleIdentifier() const;

    /// Reads now, on the calling thread, what the separation and the lists will ask of the item
    /// and what needs the disk but nothing of the separation: whether it exists, its associated
    /// bundle identifier, the bundle item it converts into
    /// (`BundleDepFileItem::ConvertFromDepFileItem`) and its file's dates. A search rule's walk does it beside the other rules' walks, so that the
    /// separation, which places one item at a time, finds them read.
    void prepareForSeparation();
    /// Reads now whether something is at the path, for the next `isExist` to answer (a
    /// registration reads it beside the other bundles' readings, and places it one by one).
    void readExistenceAhead();
    /// The bundle item (null: none) that `prepareForSeparation` worked out, handed out once;
    /// nothing when none was worked out or it was handed out already.
    [[nodiscard]] std::optional<std::shared_ptr<BundleDepFileItem>> takePreparedBundle();

    bool isInSkipList = false;
    /// Why the item is not surely the entry's it is listed under ("also used by Orbit Browser
    /// Beta"): empty for an item that surely is.
    QString ownershipNote;

private:
    FileItemPtr m_pFileItem;
    bool m_hideInRemains = false;
    std::int32_t m_eType;
    QString m_sNameUsedToSeparateItem; // null: none
    std::weak_ptr<DepFileItem> m_pParentDepFileItem;
    std::weak_ptr<DepFileItemTreeNode> m_pTreeNode;
    std::int32_t m_eSeparatorType = SeparatorType::NotAssigned;

    mutable std::mutex m_associatedLock; // Guards the four below.
    bool assosiatedBundleIdentifierCachedFlag = false;
    std::optional<QString> assosiatedBundleIdentifierCached;
    std::optional<std::shared_ptr<BundleDepFileItem>> m_preparedBundle;
    mutable std::optional<bool> m_existenceReadAhead;
};

} // namespace purgo
