#pragma once

#include "engine/apps/protocols/DependenciesContainerProtocol.h"
#include "engine/kb/domains/BundleFilePathPrefixTree.h"
#include "engine/leftovers-engine/AppDependencyGroupListener.h"
#include "engine/leftovers-engine/internal/ItemSet.h"
#include "foundation/utilities/WeakListeners.h"

#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace purgo {

/// The dependencies container of an entry, told of changes of its list.
class AppDependenciesListListener
{
public:
    virtual ~AppDependenciesListListener() = default;
    virtual void onDepencyItemAdded(const AppDependencyItemPtr &item, const AppDependencyGroupPtr &group) = 0;
    virtual void onDepencyItemRemoved(const AppDependencyItemPtr &item, const AppDependencyGroupPtr &group) = 0;
    virtual void onDependencyRemoveListChangedIn(const std::shared_ptr<AppDependenciesList> &list) = 0;
    virtual void onDependenciesListChanged(const std::shared_ptr<AppDependenciesList> &list) = 0;
};

/// A view that shows a list.
class AppDependenciesListViewModelListener
{
public:
    virtual ~AppDependenciesListViewModelListener() = default;
    virtual void onListSelectionDidChange(const std::shared_ptr<AppDependenciesList> &list) = 0;
};

/// An application's related files sorted into named groups by kind, with the application's
/// remove list and the sums over all groups but the uncertain one (always equal to the sums over
/// those groups, because every change of a group is bracketed by its will-change and did-change
/// notices).
///
/// Adding keeps the listed paths free of overlaps with a prefix tree of the listed paths: a file
/// inside a listed folder is left out (in the executables group it is listed but not counted); a
/// package or backup folder takes the listed items below it out of their groups, and the
/// executables among them become its lower-level items; any other folder below which paths are
/// listed is split into its other entries.
///
/// Not locked: used on the caller's thread (the main thread in practice). The list lives as long
/// as its dependencies container, which it names weakly.
///
///     list->addDependencyItem(item, AppDependencyGroup::GetGroupNameByType(8), false);
///     list->setSelection(true);
///     qDebug() << list->getRemoveState() << list->getSizeOfDependenciesInRemoveList();
class AppDependenciesList final : public AppDependencyGroupListener, public std::enable_shared_from_this<AppDependenciesList>
{
    struct Private
    {
    };

public:
    AppDependenciesList(Private, const DependenciesContainerProtocolPtr &container,
                        const std::shared_ptr<AppDependenciesListListener> &listener);
    AppDependenciesList(const AppDependenciesList &) = delete;
    AppDependenciesList &operator=(const AppDependenciesList &) = delete;

    /// `initWithContainer:withListener:` (both held weakly).
    [[nodiscard]] static std::shared_ptr<AppDependenciesList> make(const DependenciesContainerProtocolPtr &container,
                                                                   const std::shared_ptr<AppDependenciesListListener> &listener);

    /// Into the group of the item's file's group type; nothing for null or an item without file.
    void addDependencyItem(const AppDependencyItemPtr &item);
    void addDependencyItem(const AppDependencyItemPtr &item, std::int32_t toGroup);
    void addDependencyItem(const AppDependencyItemPtr &item, const QString &toGroupWithName)
    {
        addDependencyItem(item, toGroupWithName, false);
    }
    /// See the class comment; `forced` is passed on to the entries of a split folder.
    void addDependencyItem(const AppDependencyItemPtr &item, const QString &toGroupWithName, bool forced);
    /// Forgets the item's path in the prefix tree, then removes it from the named group.
    void removeItem(const AppDependencyItemPtr &item, const QString &fromGroupWithName);
    void removeItemWithPath(const QString &path, const QString &fromGroupWithName);
    /// The listed items below `path` leave their groups, the executables among them become
    /// lower-level items of `highLevelItem`.
    void removeSubitemsOfPath(const QString &path, const AppDependencyItemPtr &highLevelItem);
    /// Gives the lower-level items of a high-level item the value.
    void setSelection(bool selected, const AppDependencyItemPtr &forLowLevelItemOf);

    [[nodiscard]] std::int64_t getCountOfGroups() const { return m_arrGroups.size(); }
    /// The group names in the list's own order.
    [[nodiscard]] QStringList getFastNamesOfGroups() const { return m_arrGroups.keys(); }
    /// The names of the groups of types 0 to 18 that exist, in type order.
    [[nodiscard]] QStringList buildOrderedNamesOfGroups() const;
    [[nodiscard]] AppDependencyGroupPtr getGroupWithName(const QString &name) const;
    [[nodiscard]] AppDependencyGroupPtr getGroupWithType(std::int32_t type) const;
    AppDependencyGroupPtr getOrCreateGroupWithName(const QString &name);

    [[nodiscard]] std::int64_t getTotalCountOfDependencies() const { return m_nTotalCountOfDependencies; }
    [[nodiscard]] std::int64_t getTotalSize() const { return m_nTotalSize; }
    [[nodiscard]] std::int64_t getCountOfFiles() const { return countOfFiles; }
    [[nodiscard]] std::int64_t getCountOfFolders() const { return countOfFolders; }
    [[nodiscard]] std::int64_t getCountOfNonFileSystemItem() const { return countOfNonFileSystemItem; }

    [[nodiscard]] std::vector<AppDependencyItemPtr> getRemoveList() const { return m_arrRemoveList.items(); }
    [[nodiscard]] std::int64_t getCountOfDependenciesInRemoveList() const { return std::int64_t(m_arrRemoveList.size()); }
    [[nodiscard]] std::uint64_t getSizeOfDependenciesInRemoveList() const { return m_nRemoveListSize; }
    /// 0 nothing selected, -1 fewer items than the list holds (the uncertain group's never
    /// counted among them) or only uncertain ones, 1 otherwise.
    [[nodiscard]] int getRemoveState() const;

    [[nodiscard]] bool isContainsItem(const AppDependencyItemPtr &item) const { return findGroup(item) != nullptr; }
    /// The first group, in the list's order, that holds the item by identity.
    [[nodiscard]] AppDependencyGroupPtr findGroup(const AppDependencyItemPtr &thatContains) const;
    [[nodiscard]] bool isContainsGroup(const AppDependencyGroupPtr &group) const;

    [[nodiscard]] bool isAllDependenciesCalculated();
    void setNeedRecalculateSize() { m_bIsSizeOfAllDepItemsCalculated = false; }
    [[nodiscard]] bool hasSharedItems() const { return hasSharedItemsExcludingSelected(false); }
    /// Some group but the uncertain one holds an item another entry lists too (a selected one
    /// only when `excludingSelected` is false).
    [[nodiscard]] bool hasSharedItemsExcludingSelected(bool excludingSelected) const;
    [[nodiscard]] bool hasUniqueItems() const { return hasUniqueItemsExcludingSelected(false); }
    [[nodiscard]] bool hasUniqueItemsExcludingSelected(bool excludingSelected) const;
    /// False without an entry; else the container's answer (false while scanning).
    [[nodiscard]] bool isCanChangeSelection() const;
    /// Every group's items, when the list may change selection; selecting leaves the uncertain
    /// group's as they are.
    void setSelection(bool selected);
    void removeAllItemsRemovedByUser();
    /// Some group other than the executables holds an item.
    [[nodiscard]] bool hasServiceFiles() const;

    /// Over a snapshot of the groups in the list's order; each group walks a copy of its items,
    /// so the blocks may remove items.
    void iterateAllDependencyGroupsWithBlock(const std::function<void(const AppDependencyGroupPtr &)> &block) const;
    void iterateAllDependencyItemsWithBlock(const std::function<void(const AppDependencyItemPtr &)> &block) const;
    void iterateAllDependencyItemsWithNamedBlock(const std::function<void(const AppDependencyItemPtr &, const QString &)> &block) const;

    /// Held weakly.
    void addViewModelListener(const std::shared_ptr<AppDependenciesListViewModelListener> &listener);
    void removeViewModelListener(const std::shared_ptr<AppDependenciesListViewModelListener> &listener);
    void notifyViewModelListenersThatSelectionChanged();
    void notifyListenerThatListChanged();
    void notifyListenerThatRemoveListChanged();
    void notifyListenerThatItemAdded(const AppDependencyItemPtr &item, const AppDependencyGroupPtr &group);
    /// While held (the holds nest), the listener hears of added items once per group, when the
    /// last hold is released: of the group's last item added, in the order the groups first
    /// gained one. Adding many files at once then updates the entry once instead of once a file
    /// (an entry's dates and details are read again from all its files each time).
    void holdItemAddedNotices() { ++m_itemAddedHolds; }
    void releaseItemAddedNotices();
    void notifyListenerThatItemRemoved(const AppDependencyItemPtr &item, const AppDependencyGroupPtr &group);

    [[nodiscard]] DependenciesContainerProtocolPtr container() const { return m_container.lock(); }
    void setContainer(const DependenciesContainerProtocolPtr &container) { m_container = container; }
    [[nodiscard]] const std::shared_ptr<UserBundleFilePathPrefixTree> &prefixTree() const { return m_prefixTree; }
    void setPrefixTree(std::shared_ptr<UserBundleFilePathPrefixTree> tree) { m_prefixTree = std::move(tree); }

    // AppDependencyGroupListener.
    [[nodiscard]] std::shared_ptr<AppDependenciesList> getGroupDependenciesList() override { return shared_from_this(); }
    void onDependencyGroupWillChange(const AppDependencyGroupPtr &group) override;
    void onDependencyGroupDidChanged(const AppDependencyGroupPtr &group) override;
    void onDependencyItemSelectionDidChanged(const AppDependencyItemPtr &item, const AppDependencyGroupPtr &group) override;
    void onDependencyItemDidCalculateSize(const AppDependencyItemPtr &item, const AppDependencyGroupPtr &group) override;
    void onDependencyItemDidAddedToGroup(const AppDependencyItemPtr &item, const AppDependencyGroupPtr &group) override;
    void onDependencyItemWillRemovedFromGroup(const AppDependencyItemPtr &item, const AppDependencyGroupPtr &group) override;
    void onDependencyItemDidRemovedFromGroup(const AppDependencyItemPtr &item, const AppDependencyGroupPtr &group) override;

private:
    [[nodiscard]] std::shared_ptr<AppDependenciesListListener> listener() const { return m_pListener.lock(); }
    [[nodiscard]] AppsContainerPtr appItem() const;
    [[nodiscard]] std::vector<AppDependencyGroupPtr> groupsSnapshot() const;
    void applyGroupToSums(const AppDependencyGroup &group, int sign);
    /// The folder listed at `path` in the uncertain group, taken out of it to be split around
    /// an item of a certain group below it; null where none is or it is not to be split.
    AppDependencyItemPtr takeUncertainFolder(const QString &path);
    void addToRemoveList(const AppDependencyItemPtr &item);
    void takeFromRemoveList(const AppDependencyItemPtr &item);

    std::weak_ptr<AppDependenciesListListener> m_pListener;
    std::int64_t m_nTotalSize = 0;
    std::int64_t m_nTotalCountOfDependencies = 0;
    QMap<QString, AppDependencyGroupPtr> m_arrGroups;
    bool m_bIsSizeOfAllDepItemsCalculated = true;
    std::uint64_t m_nRemoveListSize = 0;
    internal::ItemSet<AppDependencyItem> m_arrRemoveList;
    std::weak_ptr<DependenciesContainerProtocol> m_container;
    std::int64_t countOfFiles = 0;
    std::int64_t countOfFolders = 0;
    std::int64_t countOfNonFileSystemItem = 0;
    Listeners<AppDependenciesListViewModelListener> m_viewModelListeners;
    std::shared_ptr<UserBundleFilePathPrefixTree> m_prefixTree;
    int m_itemAddedHolds = 0;
    std::vector<std::pair<AppDependencyGroupPtr, AppDependencyItemPtr>> m_heldItemAddedNotices; // a group once
};

/// Remembers which files of which applications were selected, so that a new search of the
/// dependencies can select them again.
class SelectionMemory final
{
public:
    /// Every entry's remove list.
    void saveSelectionOfList(const std::shared_ptr<AppsListContents> &list);
    void saveSelectionOfAppItem(const AppsContainerPtr &appItem);
    void saveSelectionInDomainIdentifier(const DomainIdentifierPtr &identifier, const QString &path);
    /// Selects, in every entry the list still has, the remembered files its list still holds.
    /// The memory is kept.
    void applySelectionToList(const std::shared_ptr<AppsListContents> &list) const;

    /// Unique domain identifier → paths of the selected files.
    [[nodiscard]] const QHash<QString, QSet<QString>> &selection() const { return m_selection; }

private:
    QHash<QString, QSet<QString>> m_selection;
};

} // namespace purgo
