#pragma once

#include "engine/default-apps/DefaultApplicationsContainer.h"
#include "foundation/utilities/SortLabel.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace purgo {

/// The list behind the document-type table: the types that have a default application, sorted
/// by one of four options and narrowed by the search text, and the number of distinct default
/// applications. Sort option and search text survive refills. Main thread only.
///
///     group.updateWithContainers(containers);
///     group.setSearchQuery(u"pdf"_s);
///     for (const auto &type : group.filteredItems()) ...
class DefaultApplicationsGroup final
{
public:
    DefaultApplicationsGroup() = default;

    /// Keeps the containers with a default item, in the given order, then sorts and filters.
    void updateWithContainers(const QList<DefaultApplicationsContainerPtr> &containers);

    [[nodiscard]] qint64 itemsCount() const { return m_items.size(); }
    [[nodiscard]] qint64 appsCount() const { return m_appsCount; }
    [[nodiscard]] const QList<DefaultApplicationsContainerPtr> &items() const { return m_items; }
    [[nodiscard]] const QList<DefaultApplicationsContainerPtr> &filteredItems() const { return m_filteredItems; }

    [[nodiscard]] DefaultApplicationsGroupSortOption sortOption() const { return m_sortOption; }
    /// Stores the option, then sorts and filters again (also for the option already set).
    void setSortOption(DefaultApplicationsGroupSortOption option);
    [[nodiscard]] const std::optional<QString> &searchQuery() const { return m_searchQuery; }
    /// Stores the text, then filters again.
    void setSearchQuery(const std::optional<QString> &query);

    void sortItems();
    void applyFilter();

private:
    QList<DefaultApplicationsContainerPtr> m_items;
    QList<DefaultApplicationsContainerPtr> m_filteredItems;
    qint64 m_appsCount = 0;
    DefaultApplicationsGroupSortOption m_sortOption = DefaultApplicationsGroupSortOption::applicationsCount;
    std::optional<QString> m_searchQuery;
};

} // namespace purgo
