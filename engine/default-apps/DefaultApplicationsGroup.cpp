/*
 * Holds the document types that have a default item as a sorted list, and derives from it the
 * narrower list that matches the search text. Data flows one way, from m_items to m_filteredItems,
 * so each change of content or order is followed by a new filter pass. A new search text needs
 * only the filter, because filtering keeps the sorted order.
 */
#include "engine/default-apps/DefaultApplicationsGroup.h"

#include <QtCore/QSet>

#include <algorithm>

namespace purgo {

namespace {

// Gives the text to sort by for the three textual options. sortItems handles applicationsCount by
// itself and returns before asking for a key.
QString groupSortKey(const DefaultApplicationsContainer &container, DefaultApplicationsGroupSortOption option)
{
    switch (option) {
    case DefaultApplicationsGroupSortOption::kind:
        return container.defaultReadableDescription();
    case DefaultApplicationsGroupSortOption::ext:
        return container.ext();
    case DefaultApplicationsGroupSortOption::defaultApplication:
        return container.defaultApplicationName();
    case DefaultApplicationsGroupSortOption::applicationsCount:
        return QString();
    }
    return QString();
}

// Lower case by the default mapping, in composed form, so that canonically equivalent texts match.
QString searchForm(const QString &text)
{
    return text.toLower().normalized(QString::NormalizationForm_C);
}

} // namespace

void DefaultApplicationsGroup::updateWithContainers(const QList<DefaultApplicationsContainerPtr> &containers)
{
    QList<DefaultApplicationsContainerPtr> listed;
    listed.reserve(containers.size());
    for (const DefaultApplicationsContainerPtr &container : containers) {
        // From here on m_items holds no null container, which lets the sort and the filter
        // dereference its entries unchecked.
        if (container && container->defaultItem())
            listed.append(container);
    }
    m_items = std::move(listed);
    sortItems();
    applyFilter();
    // Counted over m_items and not the filtered list, so a search does not alter the number. Three
    // types with the handlers a, a and b give 2.
    QSet<QString> defaults;
    for (const DefaultApplicationsContainerPtr &container : std::as_const(m_items))
        defaults.insert(container->defaultBundleID());
    m_appsCount = defaults.size();
}

void DefaultApplicationsGroup::setSortOption(DefaultApplicationsGroupSortOption option)
{
    m_sortOption = option;
    sortItems();
    applyFilter();
}

void DefaultApplicationsGroup::setSearchQuery(const std::optional<QString> &query)
{
    m_searchQuery = query;
    applyFilter();
}

void DefaultApplicationsGroup::sortItems()
{
    if (m_sortOption == DefaultApplicationsGroupSortOption::applicationsCount) {
        // Most applications first. Types with equal counts keep the order they had before, so
        // after a switch from another option the ties still follow that earlier sort.
        std::stable_sort(m_items.begin(), m_items.end(), [](const auto &a, const auto &b) {
            return a->apps().size() > b->apps().size();
        });
        return;
    }
    // Compute each key once; the composition and scalar comparison are not free.
    struct Keyed
    {
        QList<uint> key;
        DefaultApplicationsContainerPtr container;
    };
    QList<Keyed> keyed;
    keyed.reserve(m_items.size());
    for (const auto &container : std::as_const(m_items))
        keyed.append({groupSortKey(*container, m_sortOption).normalized(QString::NormalizationForm_C).toUcs4(), container});
    // The same order as compareDefaultAppsText, on keys prepared in advance: a prefix comes first,
    // and a container with an empty key goes to the top.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        return std::lexicographical_compare(a.key.cbegin(), a.key.cend(), b.key.cbegin(), b.key.cend());
    });
    for (qsizetype i = 0; i < keyed.size(); ++i)
        m_items[i] = keyed.at(i).container;
}

void DefaultApplicationsGroup::applyFilter()
{
    // No query and an empty query both show the whole list. The text is not trimmed, so a single
    // space is a real search.
    const QString query = m_searchQuery ? searchForm(*m_searchQuery) : QString();
    if (query.isEmpty()) {
        m_filteredItems = m_items;
        return;
    }
    QList<DefaultApplicationsContainerPtr> filtered;
    for (const DefaultApplicationsContainerPtr &container : std::as_const(m_items)) {
        const DefaultApplicationItemPtr &defaultItem = container->defaultItem();
        // Both sides go through searchForm, so the query "É" finds a name spelled with "e" and a
        // combining accent. A match in any one of the three texts is enough.
        if (searchForm(container->ext()).contains(query) || searchForm(container->defaultReadableDescription()).contains(query)
            || (defaultItem && searchForm(defaultItem->appName()).contains(query)))
            filtered.append(container);
    }
    m_filteredItems = std::move(filtered);
}

} // namespace purgo
