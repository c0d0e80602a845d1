/*
 * Holds the extension groups, derives from them a filtered display list and a separate processing
 * order, and keeps one counter in step with their newest items. A new search query is pushed into
 * the groups first and the display list is then rebuilt from their answers, whereas refresh and
 * dependency search walk the processing order one group at a time. Change notices from the groups
 * end in a single pending main-queue task that sums the counts again. Objects have to come from
 * make(), because listening and the asynchronous steps need a shared pointer to the container.
 */
#include "engine/extensions/model/ExtGroups.h"

#include "engine/extensions/model/ExtModelServices.h"

#include "engine/apps-list/NewestItemsCounter.h"
#include "platform/Dispatch.h"
#include "engine/status-history/AppReport.h"

#include <QtCore/QCollator>
#include <QtCore/QLocale>

#include <algorithm>

namespace purgo::extensions {

// Registration happens here and not in the constructor, since no shared pointer to the container
// exists until construction has ended. The first filter run then fills the display list; before
// it, count() is 0.
std::shared_ptr<ExtGroups> ExtGroups::make(std::vector<GenericExtGroupPtr> groups)
{
    auto container = std::make_shared<ExtGroups>(std::move(groups));
    for (const auto &group : container->m_groups)
        group->addListener(container);
    container->updateFilteredGroups();
    return container;
}

ExtGroups::ExtGroups(std::vector<GenericExtGroupPtr> groups)
    : m_groups(std::move(groups))
    , m_counter(std::make_unique<NewestItemsCounter>(newestExtensionsCountChangedNotificationName))
{
    // The outer loop fixes the priority of the two leading types, and the second pass appends the
    // rest as created. Groups created in type order 0 to 6 are therefore processed as 5, 1, 0, 2,
    // 3, 4, 6.
    for (ExtGroupType first : {ExtGroupPreferencePanes, ExtGroupInternetPlugins})
        for (const auto &group : m_groups)
            if (group->type() == first)
                m_dependencyOrder.push_back(group);
    for (const auto &group : m_groups)
        if (std::find(m_dependencyOrder.begin(), m_dependencyOrder.end(), group) == m_dependencyOrder.end())
            m_dependencyOrder.push_back(group);
}

ExtGroups::~ExtGroups() = default;

GenericExtGroupPtr ExtGroups::groupAtIndex(qint64 index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return m_filteredGroups[size_t(index)];
}

std::vector<GenericExtGroupPtr> ExtGroups::allVisibleGroups() const
{
    std::vector<GenericExtGroupPtr> visible;
    for (const auto &group : m_groups)
        if (!group->isHidden())
            visible.push_back(group);
    return visible;
}

// Without includeHidden the search runs over the filtered list, so a group that the current query
// left without items is not found either, even though it is not hidden.
GenericExtGroupPtr ExtGroups::findGroupWithType(ExtGroupType type, bool includeHidden) const
{
    const auto &groups = includeHidden ? m_groups : m_filteredGroups;
    const auto it = std::find_if(groups.begin(), groups.end(), [&](const auto &g) { return g->type() == type; });
    return it == groups.end() ? nullptr : *it;
}

void ExtGroups::setSearchQuery(std::shared_ptr<const ExtensionsFilterCondition> query)
{
    m_searchQuery = std::move(query);
    m_filterChanged = true;
    updateFilteredGroups();
}

const std::vector<GenericExtGroupPtr> &ExtGroups::applySearchQuery(std::shared_ptr<const ExtensionsFilterCondition> query)
{
    setSearchQuery(std::move(query));
    return m_filteredGroups;
}

// Runs once at the start and after that only when setSearchQuery() has raised the flag. Other
// calls return early and leave the existing list as it is.
void ExtGroups::updateFilteredGroups()
{
    if (!m_filterChanged && m_hasFiltered)
        return;
    m_filterChanged = false;
    m_hasFiltered = true;
    std::vector<GenericExtGroupPtr> filtered;
    for (const auto &group : m_groups) {
        group->setSearchQuery(m_searchQuery);
        group->setHidden(isGroupHidden(*group));
        // An empty query keeps groups that have no items. With a query that has content, or with
        // no query object at all, a group needs at least one matching item, which is why the query
        // is handed to the group before its count is read.
        if (!group->isHidden() && ((m_searchQuery && m_searchQuery->isEmpty()) || group->filteredItemsCount() >= 1))
            filtered.push_back(group);
    }
    m_filteredGroups = sortGroupsUsingSort(filtered, 4);
}

// Sorts a copy, so the caller's list keeps its order. The sorts are stable: groups with equal
// names, counts or order numbers stay in their incoming sequence, and an unknown sort number
// returns the list unchanged.
std::vector<GenericExtGroupPtr> ExtGroups::sortGroupsUsingSort(const std::vector<GenericExtGroupPtr> &groups, int sort) const
{
    std::vector<GenericExtGroupPtr> sorted = groups;
    // English replaces the C locale so that names are compared by language rules. Numeric mode
    // puts "Item 2" before "Item 10".
    const QLocale locale = QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    auto byName = [&](bool descending) {
        std::stable_sort(sorted.begin(), sorted.end(), [&](const auto &a, const auto &b) {
            const int c = collator.compare(a->loggingName(), b->loggingName());
            return descending ? c > 0 : c < 0;
        });
    };
    switch (sort) {
    case 0: byName(false); break;
    case 1: byName(true); break;
    case 2:
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a->countOfItems() < b->countOfItems(); });
        break;
    case 3:
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a->countOfItems() > b->countOfItems(); });
        break;
    case 4:
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a->sortOrderID() < b->sortOrderID(); });
        break;
    default: break;
    }
    return sorted;
}

void ExtGroups::markAllGroupsAsNeededToCheckRemovedItems()
{
    for (const auto &group : m_groups)
        group->setNeedCheckRemovedItems(true);
}

void ExtGroups::prepareForFutureRefresh()
{
    for (const auto &group : m_dependencyOrder)
        group->prepareForFutureRefresh();
}

void ExtGroups::refreshGroupsWithCompletion(std::function<void()> completion)
{
    refreshGroupWithIndex(0, std::move(completion));
}

// Handles one group and continues with index + 1 from that group's completion, so two groups are
// not refreshed at once by the same walk. With seven groups, index 7 ends the walk and calls the
// completion.
void ExtGroups::refreshGroupWithIndex(size_t index, std::function<void()> completion)
{
    if (index >= m_dependencyOrder.size()) {
        if (completion)
            completion();
        return;
    }
    const auto group = m_dependencyOrder[index];
    AppReport::shared()->updateStatus(QStringLiteral("Start refresh %1...").arg(group->loggingName()));
    std::weak_ptr<ExtGroups> weak = weak_from_this();
    // The weak pointer keeps a running refresh from prolonging the container's life; once the
    // container is gone the walk stops there and the completion is not called. The callback moves
    // the completion onward, so a group may call it just once.
    group->refreshWithCompletion([weak, index, completion = std::move(completion)]() mutable {
        if (const auto self = weak.lock())
            self->refreshGroupWithIndex(index + 1, std::move(completion));
    });
}

void ExtGroups::searchDependenciesWithCompletion(std::function<void()> completion)
{
    searchDependenciesStartingFromGroupWithIndex(0, std::move(completion));
}

void ExtGroups::searchDependenciesStartingFromGroupWithIndex(size_t index, std::function<void()> completion)
{
    // Each group's update completes synchronously, so the walk is a loop.
    for (; index < m_dependencyOrder.size(); ++index) {
        const auto &group = m_dependencyOrder[index];
        AppReport::shared()->updateStatus(QStringLiteral("Add some dependencies to %1...").arg(group->loggingName()));
        group->updateDependenciesWithCompletion({});
    }
    if (completion)
        completion();
}

qint64 ExtGroups::countOfNewestItems() const
{
    return m_counter->visibleValue();
}

// Sums over all groups, including those the query has filtered out, so searching does not alter
// the count.
qint64 ExtGroups::calculateCountOfNewItems() const
{
    qint64 sum = 0;
    for (const auto &group : m_groups)
        sum += group->countOfNewestItems();
    return sum;
}

void ExtGroups::processAllItemsAsNew()
{
    // The shared manager's count when its wiring gave one, else the visible groups' own.
    qint64 all = 0;
    if (const auto count = ExtModelServices::countOfExtensions())
        all = *count;
    else
        for (const auto &group : allVisibleGroups())
            all += group->countOfItems();
    m_counter->setCanReset(true);
    m_counter->setValueReseted(all);
}

// The counter is set from a fresh sum first. Groups without newest items keep the sort type they
// had.
void ExtGroups::processNewestItems()
{
    m_counter->setCanReset(false);
    m_counter->setActualValue(calculateCountOfNewItems());
    for (const auto &group : m_groups)
        if (group->countOfNewestItems() > 0)
            group->setSortType(ExtSortNewest);
}

void ExtGroups::resetCountOfNewestItems()
{
    m_counter->resetValue();
}

void ExtGroups::onGroupWillChange(GenericExtGroup &)
{
    scheduleCounterUpdate();
}

void ExtGroups::onGroupDidChange(GenericExtGroup &)
{
    scheduleCounterUpdate();
}

void ExtGroups::scheduleCounterUpdate()
{
    // The counter lives on the main thread: one pending update reads the groups' counts (atomics)
    // when it runs, so a burst of changes costs one main-queue task.
    if (m_counterUpdatePending.exchange(true))
        return;
    std::weak_ptr<ExtGroups> weak = weak_from_this();
    platform::onMain([weak] {
        const auto self = weak.lock();
        if (!self)
            return;
        // The flag is cleared before the counts are read. A change that arrives during the sum
        // then schedules another update; clearing the flag afterwards could swallow that change
        // and leave the counter stale.
        self->m_counterUpdatePending = false;
        const qint64 sum = self->calculateCountOfNewItems();
        if (sum != self->m_counter->actualValue())
            self->m_counter->setActualValue(sum);
    });
}

} // namespace purgo::extensions
