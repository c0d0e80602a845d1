#pragma once

#include "engine/extensions/model/ExtGroupTypes.h"
#include "engine/extensions/model/ExtItemListener.h"
#include "engine/extensions/model/ExtensionsFilterCondition.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <vector>

namespace purgo {
class BundleFilePathPrefixTree;
}

namespace purgo::extensions {

class GenericExtGroup;

/// Fills a group: delivers items through the group's `addItemFromScanner` and calls its
/// completion once per scan.
class ExtScanner
{
public:
    using Completion = std::function<void()>;
    virtual ~ExtScanner() = default;
    virtual void startScanWithDelegate(const std::shared_ptr<GenericExtGroup> &delegate, Completion completion) = 0;
    /// Refreshes the switch state of what the last scan found.
    virtual void refreshStateForFindedItems() {}
};

/// Told before and after every change of a group, and when a member's switch changed. Held
/// weakly; called on the thread that made the change, while the group's lock is held: a
/// listener never waits on another thread.
class GenericExtGroupListener
{
public:
    virtual ~GenericExtGroupListener() = default;
    virtual void onGroupWillChange(GenericExtGroup &) {}
    virtual void onGroupDidChange(GenericExtGroup &) {}
    virtual void onGroupMemberEnableStateChanged(GenericExtGroup &) {}
};

/// One extension group: its visible, filtered, skipped and selected items, running totals, the
/// skip decision for found items, the search filter and the orders of its items.
///
/// Thread-safe: every change of the arrays, sets, totals, `isScanning` and the skip tree happens
/// under one recursive lock of the group; readers get copies. The totals and the newest count are
/// also kept as atomics, so that other objects (the container) read them without the lock.
/// Lock order: the group, then the user's skip list.
class GenericExtGroup : public GenericExtItemListener, public std::enable_shared_from_this<GenericExtGroup>
{
public:
    /// The name of the coalesced in-process notice a group posts after it changed.
    static inline const QString groupDidChangedNotificationName = QStringLiteral("GEG: groupDidChangeNotification");

    /// A group of `type`; hidden until a container shows it. Call through `create`.
    GenericExtGroup(ExtGroupType type, std::optional<QString> contentPath);
    ~GenericExtGroup() override;

    template<typename Group = GenericExtGroup, typename... Args>
    static std::shared_ptr<Group> create(Args &&...args)
    {
        auto group = std::make_shared<Group>(std::forward<Args>(args)...);
        group->clearContent();
        return group;
    }

    [[nodiscard]] ExtGroupType type() const { return m_type; }
    [[nodiscard]] QString loggingName() const;
    [[nodiscard]] const std::optional<QString> &contentPath() const { return m_contentPath; }
    [[nodiscard]] int sortOrderID() const { return ExtGroupConstData::sortOrderID(m_type); }
    /// The localised group name.
    [[nodiscard]] QString localizedName() const;
    /// The path of the group's icon image; empty when it has none.
    [[nodiscard]] QString icon() const;
    /// The localised count line: items, and for the startup programs also the enabled ones.
    [[nodiscard]] QString details() const;
    /// The localised description of the type, naming the product.
    [[nodiscard]] QString groupDescription() const;

    // Items and counts.
    [[nodiscard]] std::vector<GenericExtItemPtr> allItems() const;
    /// A copy of the visible items when the query is empty, the filtered items otherwise, none
    /// without a query.
    [[nodiscard]] std::vector<GenericExtItemPtr> filteredItems() const;
    [[nodiscard]] std::vector<GenericExtItemPtr> itemsWithSkippedItems() const;
    [[nodiscard]] std::vector<GenericExtItemPtr> skippedItems() const;
    [[nodiscard]] std::vector<GenericExtItemPtr> userSkippedItems() const;
    [[nodiscard]] bool hasUserSkippedItems() const;
    [[nodiscard]] qint64 countOfItems() const;
    [[nodiscard]] qint64 filteredItemsCount() const;
    [[nodiscard]] qint64 countOfEnabledItems() const;
    [[nodiscard]] qint64 countOfSelectedItems() const;
    [[nodiscard]] qint64 countOfCanBeSelectedItems() const;
    [[nodiscard]] std::vector<GenericExtItemPtr> selectedItems() const;
    [[nodiscard]] qint64 selectedSize() const { return m_selectedSize.load(); }
    /// 0 while the group is hidden.
    [[nodiscard]] qint64 countOfNewestItems() const { return m_isHidden.load() ? 0 : m_countOfNewestItems.load(); }
    [[nodiscard]] virtual qint64 totalSize() const { return m_totalSize.load(); }
    [[nodiscard]] virtual bool totalSizeCalculated() const { return m_countOfItemsThatNeedCalculateSize.load() == 0; }
    [[nodiscard]] qint64 countOfItemsThatNeedCalculateSize() const { return m_countOfItemsThatNeedCalculateSize.load(); }
    [[nodiscard]] bool hasItem(const GenericExtItemPtr &item) const;
    [[nodiscard]] GenericExtItemPtr findItemWithDisplayPath(const QString &path,
                                                            const std::optional<QString> &bundleID) const;
    void enumerateAllItems(const std::function<void(const GenericExtItemPtr &)> &block) const;
    [[nodiscard]] virtual bool needsFullDiskAccess() const { return false; }

    // Changing content.
    /// The skip decision: skipped by the user's list, by the skip tree or the knowledge base, or
    /// shown (once).
    void addItem(const GenericExtItemPtr &item);
    /// `addItem` for an item of the group's current scanner; results of an older scanner (one
    /// from before the last clearing) are dropped. Overridable by a delegate that collects the
    /// scanners' items its own way.
    virtual void addItemFromScanner(const GenericExtItemPtr &item, const ExtScanner *scanner);
    [[nodiscard]] std::shared_ptr<ExtScanner> scanner() const;
    void removeItem(const GenericExtItemPtr &item);
    /// Re-evaluates the skip state of an item after the user's list or the skip tree changed.
    void updateSkippedItem(const GenericExtItemPtr &item);
    /// Rebuilds the skip tree, then re-evaluates every visible item below one of the folders.
    void skipAllItemsInFolders(const QStringList &folders);
    void addAllToUserSkipList();
    void setNeedCheckRemovedItems(bool value) { m_needCheckRemovedItems = value; }
    [[nodiscard]] bool needCheckRemovedItems() const { return m_needCheckRemovedItems.load(); }
    /// Once per request: reports removed items (the group then drops them).
    void checkRemovedItems();
    void markAsSeen();
    void setSkipTree(std::shared_ptr<const BundleFilePathPrefixTree> tree);

    // Selection and search.
    void selectAll();
    void deselectAll();
    /// Filters the visible items with `query`, which the group then also reads, under its lock,
    /// on the threads that add items: it is never changed once handed over (a new filter
    /// replaces it).
    void setSearchQuery(std::shared_ptr<const ExtensionsFilterCondition> query);

    // Hidden state.
    [[nodiscard]] bool isHidden() const { return m_isHidden.load(); }
    /// Deselects all items when the group becomes hidden.
    void setHidden(bool hidden);

    // Sorting.
    /// The stored number when it is a number, else the type's default.
    [[nodiscard]] ExtGroupSortType sortType() const;
    /// Ignores a type above 6 and a sort type `isValidSort` refuses.
    void setSortType(ExtGroupSortType sortType);
    [[nodiscard]] bool isValidSort(ExtGroupSortType sortType) const;
    /// Removes the stored sort type of a group that has one (one change); nothing otherwise.
    void resetSortType();
    [[nodiscard]] std::optional<std::vector<GenericExtItemPtr>> sortedItems() const;
    [[nodiscard]] std::optional<std::vector<GenericExtItemPtr>> sortedItemsUsingSort(ExtGroupSortType sortType) const;

    // Refresh.
    virtual void clearContent();
    void prepareForFutureRefresh();
    /// Prepares, then scans when the user's folder is accessible (else completes at once, empty),
    /// then updates the dependencies and calls the completion.
    void refreshWithCompletion(std::function<void()> completion);
    void updateDependenciesWithCompletion(const std::function<void()> &completion);
    [[nodiscard]] bool isScanning() const { return m_isScanning.load(); }
    void setIsScanning(bool scanning);
    void performChangeAndNotify(const std::function<void()> &block);

    void addListener(const std::shared_ptr<GenericExtGroupListener> &listener);
    void removeListener(const std::shared_ptr<GenericExtGroupListener> &listener);

    // GenericExtItemListener
    void onExtItemWillChanged(GenericExtItem &item) override;
    void onExtItemWasChanged(GenericExtItem &item) override;
    void onExtItemWasRemoved(GenericExtItem &item) override;
    void onExtItemChangedEnableState(GenericExtItem &item) override;

protected:
    /// A new scanner for each clearing; none in the base class.
    [[nodiscard]] virtual std::shared_ptr<ExtScanner> buildScanner() { return nullptr; }
    /// `updateDepItems` of every item, visible and skipped.
    virtual void updateDependenciesOfAllItems();
    /// Whether sorting by kind applies (every group but installation files).
    [[nodiscard]] virtual bool sortsByKind() const { return m_type != ExtGroupInstallations; }
    [[nodiscard]] virtual bool isStartupGroup() const { return m_type == ExtGroupStartupItems; }
    void notifyThatGroupWillChange();
    void notifyThatGroupDidChange();
    std::recursive_mutex &lock() const { return m_lock; }

private:
    [[nodiscard]] GenericExtItemPtr owned(GenericExtItem &item) const;
    [[nodiscard]] bool isVisible(const GenericExtItem *item) const;
    [[nodiscard]] bool inSkipTree(const GenericExtItem &item) const;
    void addToTotals(const GenericExtItemPtr &item);
    void removeFromTotals(const GenericExtItemPtr &item);
    void changeSelectionForAllItems(bool selected);
    [[nodiscard]] std::vector<std::shared_ptr<GenericExtGroupListener>> liveListeners() const;

    const ExtGroupType m_type;
    const std::optional<QString> m_contentPath;
    mutable std::recursive_mutex m_lock;
    std::vector<GenericExtItemPtr> m_visibleItems;
    std::unordered_set<const GenericExtItem *> m_visibleSet;
    std::vector<GenericExtItemPtr> m_filteredItems;
    std::unordered_set<GenericExtItemPtr> m_skippedItems;
    std::unordered_set<GenericExtItemPtr> m_userSkippedItems;
    std::unordered_set<GenericExtItemPtr> m_selectedItems;
    std::shared_ptr<const ExtensionsFilterCondition> m_searchQuery;
    std::shared_ptr<const BundleFilePathPrefixTree> m_skipTree;
    std::shared_ptr<ExtScanner> m_scanner;
    std::vector<std::weak_ptr<GenericExtGroupListener>> m_listeners;
    std::atomic<qint64> m_selectedSize{0};
    std::atomic<qint64> m_totalSize{0};
    std::atomic<qint64> m_countOfNewestItems{0};
    std::atomic<qint64> m_countOfItemsThatNeedCalculateSize{0};
    std::atomic<bool> m_isHidden{true};
    std::atomic<bool> m_isScanning{false};
    std::atomic<bool> m_needCheckRemovedItems{false};
};
using GenericExtGroupPtr = std::shared_ptr<GenericExtGroup>;

} // namespace purgo::extensions
