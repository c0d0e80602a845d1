#pragma once

#include "engine/main-window-core/SortedAppsListBuilder.h"
#include "engine/apps-list/AppsList.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <memory>
#include <optional>

namespace purgo {

/// Turns a model list (the applications, the remains or the quick-scan list) into the rows the
/// list shows: sorted, filtered by the filter state and the search query, system entries left
/// out, and grouped into sections; and answers where an entry is among them.
///
///     AppsListContentPresenter presenter;
///     presenter.representList(list, 0, QStringLiteral("mail"));
///     view.showDataOfPresenter(presenter);
///
/// Every `representList` builds anew from scratch. Main thread only.
class AppsListContentPresenter final
{
public:
    static constexpr std::int64_t NotFound = -1;

    /// `representList:filterState:search:`: filter 1 keeps entries with something ticked, 2 those
    /// with 32-bit-only code, others all; a query keeps entries whose name holds it (letter case
    /// ignored, accents count) and groups with a member left.
    void representList(const std::shared_ptr<ApplicationsListProtocol> &list, std::int32_t filterState,
                       const std::optional<QString> &query);

    [[nodiscard]] RootAppsListItemPtr buildRootItem() const { return m_rootItem; }
    [[nodiscard]] bool hasSections() const { return m_hasSections; }
    [[nodiscard]] const std::optional<QString> &searchQuery() const { return m_searchQuery; }

    [[nodiscard]] bool appsListIsEmpty() const { return m_apps.isEmpty(); }
    [[nodiscard]] bool filteredAppsListIsEmpty() const { return m_appsAfterFilter.isEmpty(); }
    [[nodiscard]] std::int64_t filteredAppsCount() const { return m_appsAfterFilter.size(); }
    [[nodiscard]] AppsContainerPtr firstFilteredAppItem() const;
    [[nodiscard]] const QList<AppsContainerPtr> &apps() const { return m_apps; }
    [[nodiscard]] const QList<AppsContainerPtr> &appsAfterFilter() const { return m_appsAfterFilter; }
    /// Every row an expanded-tree walk reaches, in display order.
    [[nodiscard]] const QList<AppsListItemPtr> &orderedArray() const { return m_orderedArray; }
    /// Only a query of length 0 counts as empty; none does not.
    [[nodiscard]] bool isSearchQueryEmpty() const { return m_searchQuery && m_searchQuery->isEmpty(); }

    [[nodiscard]] std::int64_t indexOfItem(const AppsContainerPtr &item) const;
    [[nodiscard]] AppsContainerPtr itemAtIndex(std::int64_t index) const;
    /// The item at `index`, the last one beyond the end, none for an empty list.
    [[nodiscard]] AppsContainerPtr findItemPosibleToSelectNearAtIndex(std::int64_t index) const;
    /// Whether the row tree holds the item at any depth, expanded or not.
    [[nodiscard]] bool visibleAppsListTreeContains(const AppsListItemPtr &item) const;
    /// The first entry, depth first, whose unique identifier equals that of `identifier`.
    [[nodiscard]] AppsContainerPtr findItemWithDomainIdentifier(const DomainIdentifierPtr &identifier) const;
    /// The nearest selectable row after the item (not one of its own members), else before it;
    /// only an entry is returned.
    [[nodiscard]] AppsContainerPtr findItemNearestToItem(const AppsListItemPtr &item) const;

    /// Whether the entry counts as part of the system (hidden on the applications screen unless
    /// the unsafe mode is on, always on the remains screen).
    /// Whether `text` holds `needle` ignoring case, as `QString::contains` with
    /// `Qt::CaseInsensitive` answers it (faster for ASCII texts).
    [[nodiscard]] static bool containsIgnoringCase(QStringView text, QStringView needle);
    [[nodiscard]] static bool isSystemItem(const AppsContainerPtr &item);

private:
    void appendOrdered(const AppsListItemPtr &node);
    /// The entries in the sort's order (see `representList`).
    [[nodiscard]] QList<AppsContainerPtr> sorted(const AppsListSorter &sorter, AppsPresort presort, const QList<AppsContainerPtr> &apps);
    /// `apps` in the order of the last sort by name with the entries added since inserted, when
    /// that order is strict (then it is the sort's own); none when it cannot tell.
    [[nodiscard]] std::optional<QList<AppsContainerPtr>> mergedIntoLastOrder(const AppsListSorter &sorter, AppsPresort presort,
                                                                             const QList<AppsContainerPtr> &apps,
                                                                             const AppsListSorter::Comparator &comparator) const;

    /// The last sort: its entries as given and as sorted.
    struct LastSort
    {
        AppsPresort presort;
        QList<AppsContainerPtr> given;
        QList<AppsContainerPtr> sorted;
        QStringList names; // of `sorted`, once it held strictly by name
    };

    SortedAppsListBuilder m_listBuilder;
    std::optional<QString> m_searchQuery;
    QList<AppsContainerPtr> m_apps;
    QList<AppsContainerPtr> m_appsAfterFilter;
    QList<AppsListItemPtr> m_orderedArray;
    RootAppsListItemPtr m_rootItem = std::make_shared<RootAppsListItem>();
    bool m_hasSections = false;
    std::optional<LastSort> m_lastSort;
};

/// Calls `block` for every row below `node`, depth first, parents before their members,
/// expanded or not, until it sets its stop flag; true when it did.
bool iterateChildrenOfAppsListItem(const AppsListItemPtr &node, const std::function<void(const AppsListItemPtr &, bool *stop)> &block);

} // namespace purgo
