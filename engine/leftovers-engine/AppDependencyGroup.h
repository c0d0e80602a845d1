#pragma once

#include "engine/leftovers-engine/AppDependencyGroupListener.h"
#include "engine/leftovers-engine/AppDependencyGroupName.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/leftovers-engine/internal/ItemSet.h"
#include "foundation/utilities/MessagePopoverInfo.h"

#include <QtCore/QHash>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace purgo {

class AppDependenciesList;

/// The row that shows a group.
class AppDependencyGroupViewModelListener
{
public:
    virtual ~AppDependencyGroupViewModelListener() = default;
    virtual void onGroupSelectionDidChange(const AppDependencyGroupPtr &group) = 0;
};

/// One kind of an application's related files ("Executables", "Caches", …): its items by path
/// (those of one path in the order they were added), the selected ones (its remove list), and the sums over its high-level
/// items whose size is known. Every change is bracketed by will-change and did-change notices to
/// the owning list, which keeps its own sums from them.
///
/// Not locked: used on the caller's thread (the main thread in practice).
class AppDependencyGroup final : public AppDependencyItemDelegate, public std::enable_shared_from_this<AppDependencyGroup>
{
    struct Private
    {
    };

public:
    AppDependencyGroup(Private, const QString &name);
    AppDependencyGroup(const AppDependencyGroup &) = delete;
    AppDependencyGroup &operator=(const AppDependencyGroup &) = delete;

    /// `initWithName:`; a null name gives "unknown group" (type -1).
    [[nodiscard]] static AppDependencyGroupPtr make(const QString &name);
    [[nodiscard]] static AppDependencyGroupPtr CreateGroupWithName(const QString &name,
                                                                   const std::shared_ptr<AppDependencyGroupListener> &listener);

    [[nodiscard]] static QString GetUnknownGroupName() { return AppDependencyGroupName::GetUnknownGroupName(); }
    [[nodiscard]] static QString GetBinariesGroupName() { return AppDependencyGroupName::GetBinariesGroupName(); }
    [[nodiscard]] static QString GetGroupNameByType(std::int32_t type) { return AppDependencyGroupName::GetNameByType(type); }
    [[nodiscard]] static std::int32_t GetGroupTypeByName(const QString &name) { return AppDependencyGroupName::GetTypeByName(name); }
    /// The groups a reset of an application leaves unselected (types 0-4 and 14-18).
    [[nodiscard]] static bool IsGroupNeedForExecution(const QString &name);
    /// Every group but the executables and the uncertain ones may be selected when only service
    /// files are removed.
    [[nodiscard]] static bool canSelectForRemoveServiceFiles(const QString &name);
    /// One of the groups holding the item has the name of `type`.
    [[nodiscard]] static bool IsAppDepItem(const AppDependencyItemPtr &item, std::int32_t inGroupWithType);
    /// The display name of the name's type.
    [[nodiscard]] static QString localizedNameWithName(const QString &name);

    void setListener(const std::shared_ptr<AppDependencyGroupListener> &listener) { m_pListener = listener; }
    [[nodiscard]] const QString &getName() const { return m_sGroupName; }
    [[nodiscard]] std::int32_t getType() const { return m_type; }
    /// The popover of the group's question-mark button: the description of its type (empty for
    /// a type without one), no link.
    [[nodiscard]] MessagePopoverInfoImpl messageInfo() const;
    [[nodiscard]] bool isContainsAppInfos() const { return m_containsAppInfos; }
    [[nodiscard]] QString localizedName() const;

    [[nodiscard]] std::int64_t getCountOfItems() const { return std::int64_t(m_arrItems.size()); }
    [[nodiscard]] std::int64_t getTotalSize() const { return m_nTotalSize; }
    [[nodiscard]] std::int64_t getCountOfFiles() const { return countOfFiles; }
    [[nodiscard]] std::int64_t getCountOfFolders() const { return countOfFolders; }
    [[nodiscard]] std::int64_t getCountOfNonFileSystemItem() const { return countOfNonFileSystemItem; }
    /// Null outside 0 … count − 1.
    [[nodiscard]] AppDependencyItemPtr getItemWithIndex(std::int64_t index) const;
    [[nodiscard]] AppDependencyItemPtr getItemWithPath(const QString &path) const
    {
        const auto it = m_dictItems.find(path);
        return it == m_dictItems.end() ? nullptr : it->second;
    }
    [[nodiscard]] std::vector<AppDependencyItemPtr> buildCopyOfItemsArray() const { return m_arrItems; }
    /// Over a copy, in order.
    void iterateAllDependencyItemsWithBlock(const std::function<void(const AppDependencyItemPtr &)> &block) const;
    /// By identity.
    [[nodiscard]] bool isContainsItem(const AppDependencyItemPtr &item) const { return item && m_setItems.count(item.get()); }
    /// By identity, and with `checkContent` also by path.
    [[nodiscard]] bool isContains(const AppDependencyItemPtr &item, bool checkContent) const;
    /// The item itself when held, else the item held under the path, else null.
    [[nodiscard]] AppDependencyItemPtr searchDependencyItemByItem(const AppDependencyItemPtr &item, const QString &path) const;
    [[nodiscard]] bool isInRemoveList(const AppDependencyItemPtr &item) const { return m_arrRemoveList.contains(item); }

    /// False for null or an item already held (by identity or path).
    bool addDependencyItem(const AppDependencyItemPtr &item);
    /// How many items all groups of the process have taken so far: the only way an item that
    /// needs a size joins an application, so the size calculation knows an application it found
    /// complete stays complete while this number stays the same.
    [[nodiscard]] static std::uint64_t countOfItemsAddedToAnyGroup();
    /// Nothing unless the group holds the item by identity.
    void removeDependencyItem(const AppDependencyItemPtr &item);
    void removeDependencyItemWithPath(const QString &path);
    /// Appends every item the user removed.
    void collectAllRemovedItems(std::vector<AppDependencyItemPtr> &items) const;

    [[nodiscard]] bool isAllDependenciesCalculated();
    [[nodiscard]] bool hasUnselectedItem() const;
    [[nodiscard]] bool isCanChangeSelection() const;
    void setSelection(bool selected);
    [[nodiscard]] bool hasSharedItems() const { return hasSharedItemsExcludingSelected(false); }
    [[nodiscard]] bool hasSharedItemsExcludingSelected(bool excludingSelected) const;
    [[nodiscard]] bool hasUniqueItems() const { return hasUniqueItemsExcludingSelected(false); }
    [[nodiscard]] bool hasUniqueItemsExcludingSelected(bool excludingSelected) const;
    /// 0 nothing selected, 1 every item, -1 some.
    [[nodiscard]] int getRemoveState() const;
    [[nodiscard]] std::shared_ptr<AppDependenciesList> getGroupDependenciesList() const;

    // AppDependencyItemDelegate.
    [[nodiscard]] AppDependencyGroupPtr getItemDependencyGroup() override { return shared_from_this(); }
    void onDependencyItemDidCalculateSize(const AppDependencyItemPtr &item) override;
    void onDependencyItemSelectionChanged(const AppDependencyItemPtr &item) override;
    void onDependencyItemWasRemoved(const AppDependencyItemPtr &item) override { removeDependencyItem(item); }
    void onDependencyItemLevelChanged(const AppDependencyItemPtr &item) override;

    [[nodiscard]] bool isOutlineViewItemExpanded() const { return m_isOutlineViewItemExpanded; }
    void setIsOutlineViewItemExpanded(bool expanded) { m_isOutlineViewItemExpanded = expanded; }
    void setIsOutlineViewItemExpanded(bool expanded, bool applyToChildren);
    [[nodiscard]] std::shared_ptr<AppDependencyGroupViewModelListener> viewModelListener() const { return m_viewModelListener.lock(); }
    void setViewModelListener(const std::shared_ptr<AppDependencyGroupViewModelListener> &listener) { m_viewModelListener = listener; }

private:
    [[nodiscard]] std::shared_ptr<AppDependencyGroupListener> listener() const { return m_pListener.lock(); }
    void notifyWillChange();
    void notifyDidChange();
    /// Adds (+1) or subtracts (-1) what a high-level item of known size counts for.
    void applyItemToSums(const AppDependencyItem &item, int sign);

    bool m_containsAppInfos;
    std::int32_t m_type;
    std::weak_ptr<AppDependencyGroupListener> m_pListener;
    QString m_sGroupName;
    std::vector<AppDependencyItemPtr> m_arrItems;
    // Most groups hold a few items: a node map costs what they hold, a hash table of the Qt kind
    // some 2 KB at its first insert (and a scan makes thousands of groups).
    std::unordered_map<QString, AppDependencyItemPtr> m_dictItems;
    std::unordered_set<const AppDependencyItem *> m_setItems;
    internal::ItemSet<AppDependencyItem> m_arrRemoveList;
    std::int64_t m_nTotalSize = 0;
    std::int64_t countOfNonFileSystemItem = 0;
    std::int64_t countOfFolders = 0;
    std::int64_t countOfFiles = 0;
    bool m_bIsSizeOfAllDepItemsCalculated = true;
    bool m_isOutlineViewItemExpanded = true;
    std::weak_ptr<AppDependencyGroupViewModelListener> m_viewModelListener;
};

} // namespace purgo
