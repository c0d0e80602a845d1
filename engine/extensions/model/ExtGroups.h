#pragma once

#include "engine/extensions/model/ExtGroup.h"

#include <QtCore/QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace purgo {
class NewestItemsCounter;
}

namespace purgo::extensions {

/// The seven extension groups for the whole run: in creation order, filtered by the search query
/// and ordered for display, refreshed one after another, with the process-wide count of newest
/// extensions.
///
/// The groups' changes arrive on any thread; the container reads the groups' counts through
/// their atomics only and hands every change of the counter (main-thread only) to the main queue.
/// The filter and the newest-items operations are used on the main thread.
class ExtGroups final : public GenericExtGroupListener, public std::enable_shared_from_this<ExtGroups>
{
public:
    static inline const QString newestExtensionsCountChangedNotificationName =
        QStringLiteral("NewestExtensionsCountChangedNotification");

    /// Listens to every group and makes the groups visible.
    [[nodiscard]] static std::shared_ptr<ExtGroups> make(std::vector<GenericExtGroupPtr> groups);
    explicit ExtGroups(std::vector<GenericExtGroupPtr> groups);
    ~ExtGroups() override;

    [[nodiscard]] qint64 count() const { return static_cast<qint64>(m_filteredGroups.size()); }
    /// The filtered groups.
    [[nodiscard]] const std::vector<GenericExtGroupPtr> &items() const { return m_filteredGroups; }
    [[nodiscard]] GenericExtGroupPtr groupAtIndex(qint64 index) const;
    [[nodiscard]] const std::vector<GenericExtGroupPtr> &allGroupsIncludeHidden() const { return m_groups; }
    [[nodiscard]] std::vector<GenericExtGroupPtr> allVisibleGroups() const;
    /// Preference panes, internet plug-ins, then the others in creation order.
    [[nodiscard]] const std::vector<GenericExtGroupPtr> &allGroupsOrderedForUpdateDependecies() const
    {
        return m_dependencyOrder;
    }
    [[nodiscard]] GenericExtGroupPtr findGroupWithType(ExtGroupType type, bool includeHidden) const;
    [[nodiscard]] static bool isGroupHidden(const GenericExtGroup &) { return false; }

    void setSearchQuery(std::shared_ptr<const ExtensionsFilterCondition> query);
    const std::vector<GenericExtGroupPtr> &applySearchQuery(std::shared_ptr<const ExtensionsFilterCondition> query);
    /// 0/1 by name, 2/3 by count of items, 4 by the fixed order number; ascending first.
    [[nodiscard]] std::vector<GenericExtGroupPtr> sortGroupsUsingSort(const std::vector<GenericExtGroupPtr> &groups,
                                                                     int sort) const;

    void markAllGroupsAsNeededToCheckRemovedItems();
    void prepareForFutureRefresh();
    /// Refreshes the groups one after another in the dependency order, then completes.
    void refreshGroupsWithCompletion(std::function<void()> completion);
    void searchDependenciesWithCompletion(std::function<void()> completion);

    // Newest items (main thread).
    [[nodiscard]] qint64 countOfNewestItems() const;
    [[nodiscard]] qint64 calculateCountOfNewItems() const;
    /// Every item of the visible groups counts as new until reset.
    void processAllItemsAsNew();
    /// The counter follows the groups again; groups with newest items sort newest first.
    void processNewestItems();
    void resetCountOfNewestItems();
    [[nodiscard]] NewestItemsCounter &newestItemsCounter() { return *m_counter; }

    void onGroupWillChange(GenericExtGroup &group) override;
    void onGroupDidChange(GenericExtGroup &group) override;

private:
    void updateFilteredGroups();
    void refreshGroupWithIndex(size_t index, std::function<void()> completion);
    void searchDependenciesStartingFromGroupWithIndex(size_t index, std::function<void()> completion);
    void scheduleCounterUpdate();

    const std::vector<GenericExtGroupPtr> m_groups;
    std::vector<GenericExtGroupPtr> m_dependencyOrder;
    std::vector<GenericExtGroupPtr> m_filteredGroups;
    bool m_filterChanged = true;
    bool m_hasFiltered = false;
    std::shared_ptr<const ExtensionsFilterCondition> m_searchQuery;
    std::unique_ptr<NewestItemsCounter> m_counter;
    std::atomic<bool> m_counterUpdatePending{false};
};
using ExtGroupsPtr = std::shared_ptr<ExtGroups>;

} // namespace purgo::extensions
