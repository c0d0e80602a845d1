#include "screens/main-window-list/AppsListContentPresenter.h"

#include "engine/apps-list/AppsGroupItem.h"
#include "engine/apps/protocols/DependenciesContainerProtocol.h"
#include "engine/leftovers-engine/BundleExcludeList.h"
#include "foundation/preferences/ApplicationSettings.h"

#include <QtCore/QHash>

#include <algorithm>

namespace purgo {

bool AppsListContentPresenter::containsIgnoringCase(QStringView text, QStringView needle)
{
    // Folding an ASCII character is its lower case; characters beyond ASCII may fold to ASCII
    // letters (the Kelvin sign to "k"), so other texts go to Qt's own search.
    const auto ascii = [](QStringView s) { return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x80; }); };
    if (needle.isEmpty() || !ascii(text) || !ascii(needle))
        return text.contains(needle, Qt::CaseInsensitive);
    const auto lower = [](QChar c) { return c.unicode() >= u'A' && c.unicode() <= u'Z' ? char16_t(c.unicode() + 32) : c.unicode(); };
    return std::search(text.begin(), text.end(), needle.begin(), needle.end(), [&](QChar a, QChar b) { return lower(a) == lower(b); })
           != text.end();
}

void AppsListContentPresenter::representList(const std::shared_ptr<ApplicationsListProtocol> &list, std::int32_t filterState,
                                             const std::optional<QString> &query)
{
    m_searchQuery = query;
    m_apps.clear();
    m_appsAfterFilter.clear();
    m_orderedArray.clear();
    m_hasSections = false;
    if (!list) {
        m_rootItem = std::make_shared<RootAppsListItem>();
        return;
    }
    const SORT_TYPE sort = list->displaySortType();
    const AppsPresort presort = AppsListSorter::convertToAppsPresortFromSelectedSort(sort);
    m_apps = sorted(list->sorter(), presort, list->getAppsWithSort(SORT_TYPE(presort)));

    for (const AppsContainerPtr &item : std::as_const(m_apps)) {
        if (!item)
            continue;
        if (filterState == 2 && !item->hasAppWith32bitOnlyArchitecture())
            continue;
        if (filterState == 1) {
            const auto container = item->dependenciesContainer();
            if (!container || container->getRemoveState() == 0)
                continue;
        }
        m_appsAfterFilter.append(item);
    }

    const bool searching = query && !query->isEmpty();
    QList<AppsContainerPtr> kept;
    for (const AppsContainerPtr &item : std::as_const(m_appsAfterFilter)) {
        // Only a group entry can be a group item: the cast is spared for the others.
        if (const auto group = item->isGroupContainer() ? std::dynamic_pointer_cast<AppsGroupItem>(item) : nullptr) {
            group->applyFilter(query);
            if (searching && group->displayCountOfChildren() == 0)
                continue;
        } else if (searching && !containsIgnoringCase(item->displayName(), *query)) {
            continue;
        }
        kept.append(item);
    }
    m_appsAfterFilter = std::move(kept);

    if (list->type() == AppsList::leftovers || (list->type() == AppsList::applications && !UserDefaultsSettings::unsafeUninstallMode()))
        m_appsAfterFilter.removeIf([](const AppsContainerPtr &item) { return isSystemItem(item); });

    // The newest entries stay in their section until the list is loaded again: a mark cleared
    // by a click would otherwise move the clicked row away from under the pointer.
    m_rootItem = m_listBuilder.build(m_appsAfterFilter, list->sortBySelected(), list->sortByUnused(), sort,
                                     [list](const AppsContainerPtr &entry) { return list->isShownAsNewest(entry); });
    m_hasSections = m_rootItem->displayCountOfChildren() > 0
                    && std::dynamic_pointer_cast<AppsListSection>(m_rootItem->displayChildAtIndex(0)) != nullptr;
    appendOrdered(m_rootItem);
}

QList<AppsContainerPtr> AppsListContentPresenter::sorted(const AppsListSorter &sorter, AppsPresort presort,
                                                        const QList<AppsContainerPtr> &apps)
{
    // A search runs the whole pipeline at every key over the same entries. When they are the
    // ones sorted last time and that order is still strictly increasing, it is the one order
    // the stable sort would give, so it is taken again after one comparison per neighbouring
    // pair instead of a sort's many (each a comparison of names as people sort them). The
    // entries still get ready for the sort first, as the sorter has them.
    const AppsListSorter::Comparator comparator = AppsListSorter::comparatorForSort(presort);
    if (!comparator) {
        m_lastSort.reset();
        return apps;
    }
    if (m_lastSort && m_lastSort->presort == presort && m_lastSort->given == apps) {
        for (const AppsContainerPtr &entry : apps)
            if (entry)
                entry->prepareForSortWithSorter(sorter, std::int64_t(presort));
        const QList<AppsContainerPtr> &order = m_lastSort->sorted;
        // By name, the order held strictly over the names of last time: when every entry has
        // the same name still, every comparison gives what it gave then.
        const bool byName = presort == AppsPresort::nameAZ || presort == AppsPresort::nameZA;
        if (byName && !m_lastSort->names.isEmpty() && m_lastSort->names.size() == order.size()) {
            bool sameNames = true;
            for (qsizetype index = 0; index < order.size() && sameNames; ++index)
                sameNames = order.at(index)->displayName() == m_lastSort->names.at(index);
            if (sameNames)
                return order;
        }
        bool strict = true;
        for (qsizetype index = 1; index < order.size() && strict; ++index)
            strict = comparator(order.at(index - 1), order.at(index)) < 0;
        if (strict) {
            m_lastSort->names.clear();
            if (byName) {
                m_lastSort->names.reserve(order.size());
                for (const AppsContainerPtr &entry : order)
                    m_lastSort->names.append(entry->displayName());
            }
            return order;
        }
    }
    // By name, with entries added or gone since last time and the others under the same names:
    // the order of last time held strictly, so it still holds for the entries kept, and each
    // added entry goes where a binary search puts it. When every added entry then stands strictly
    // between its neighbours, the order is strict throughout, the one the sort would give.
    const bool byName = presort == AppsPresort::nameAZ || presort == AppsPresort::nameZA;
    if (byName && m_lastSort && m_lastSort->presort == presort && !m_lastSort->names.isEmpty()
        && m_lastSort->names.size() == m_lastSort->sorted.size()) {
        if (std::optional<QList<AppsContainerPtr>> merged = mergedIntoLastOrder(sorter, presort, apps, comparator)) {
            QStringList names;
            names.reserve(merged->size());
            for (const AppsContainerPtr &entry : std::as_const(*merged))
                names.append(entry->displayName());
            m_lastSort = LastSort{presort, apps, *merged, std::move(names)};
            return *std::move(merged);
        }
    }
    QList<AppsContainerPtr> result = sorter.sortApps(apps, presort).value_or(apps);
    m_lastSort = LastSort{presort, apps, result};
    if (byName) {
        bool strict = true;
        for (qsizetype index = 1; index < result.size() && strict; ++index)
            strict = comparator(result.at(index - 1), result.at(index)) < 0;
        if (strict) {
            m_lastSort->names.reserve(result.size());
            for (const AppsContainerPtr &entry : std::as_const(result))
                m_lastSort->names.append(entry->displayName());
        }
    }
    return result;
}

std::optional<QList<AppsContainerPtr>> AppsListContentPresenter::mergedIntoLastOrder(const AppsListSorter &sorter, AppsPresort presort,
                                                                                     const QList<AppsContainerPtr> &apps,
                                                                                     const AppsListSorter::Comparator &comparator) const
{
    // Past this many new entries a whole sort costs no more.
    constexpr qsizetype MostAdded = 64;
    QHash<const AppsContainer *, bool> given; // whether it was sorted last time
    given.reserve(apps.size());
    for (const AppsContainerPtr &entry : apps) {
        if (!entry || given.contains(entry.get()))
            return std::nullopt; // the sort's own handling of these stays
        given.insert(entry.get(), false);
    }
    // Ready for the comparisons first, as the sorter has them (this may touch what they read).
    for (const AppsContainerPtr &entry : apps)
        entry->prepareForSortWithSorter(sorter, std::int64_t(presort));
    const QList<AppsContainerPtr> &last = m_lastSort->sorted;
    QList<AppsContainerPtr> order;
    order.reserve(apps.size());
    for (qsizetype index = 0; index < last.size(); ++index) {
        const AppsContainerPtr &entry = last.at(index);
        const auto found = given.find(entry.get());
        if (found == given.end())
            continue;
        if (entry->displayName() != m_lastSort->names.at(index))
            return std::nullopt;
        found.value() = true;
        order.append(entry);
    }
    if (apps.size() - order.size() > MostAdded)
        return std::nullopt;
    for (const AppsContainerPtr &entry : apps) {
        if (given.value(entry.get()))
            continue;
        const auto at = std::upper_bound(order.begin(), order.end(), entry,
                                         [&](const AppsContainerPtr &a, const AppsContainerPtr &b) { return comparator(a, b) < 0; });
        const qsizetype position = at - order.begin();
        if ((position > 0 && comparator(order.at(position - 1), entry) >= 0)
            || (position < order.size() && comparator(entry, order.at(position)) >= 0))
            return std::nullopt;
        order.insert(position, entry);
    }
    return order;
}

bool AppsListContentPresenter::isSystemItem(const AppsContainerPtr &item)
{
    const DomainIdentifierPtr &identifier = item->domainIdentifier();
    if (!identifier)
        return false;
    return BundleExcludeList::GetInstance().isActuallySystemDomainIdentifier(identifier)
           || containsIgnoringCase(identifier->uniqueIdentifier(), u"com.apple.AppStore");
}

void AppsListContentPresenter::appendOrdered(const AppsListItemPtr &node)
{
    if (!node || !node->isExpanded())
        return;
    for (std::int64_t i = 0; i < node->displayCountOfChildren(); ++i) {
        const AppsListItemPtr child = node->displayChildAtIndex(i);
        if (!child)
            continue;
        m_orderedArray.append(child);
        appendOrdered(child);
    }
}

AppsContainerPtr AppsListContentPresenter::firstFilteredAppItem() const
{
    return m_appsAfterFilter.isEmpty() ? nullptr : m_appsAfterFilter.first();
}

std::int64_t AppsListContentPresenter::indexOfItem(const AppsContainerPtr &item) const
{
    if (!item)
        return NotFound;
    const qsizetype index = m_appsAfterFilter.indexOf(item);
    return index < 0 ? NotFound : index;
}

AppsContainerPtr AppsListContentPresenter::itemAtIndex(std::int64_t index) const
{
    return index >= 0 && index < m_appsAfterFilter.size() ? m_appsAfterFilter.at(index) : nullptr;
}

AppsContainerPtr AppsListContentPresenter::findItemPosibleToSelectNearAtIndex(std::int64_t index) const
{
    if (m_appsAfterFilter.isEmpty() || index < 0)
        return m_appsAfterFilter.isEmpty() ? nullptr : m_appsAfterFilter.first();
    return index < m_appsAfterFilter.size() ? m_appsAfterFilter.at(index) : m_appsAfterFilter.last();
}

bool iterateChildrenOfAppsListItem(const AppsListItemPtr &node, const std::function<void(const AppsListItemPtr &, bool *stop)> &block)
{
    if (!node)
        return false;
    for (std::int64_t i = 0; i < node->displayCountOfChildren(); ++i) {
        const AppsListItemPtr child = node->displayChildAtIndex(i);
        if (!child)
            continue;
        bool stop = false;
        block(child, &stop);
        if (stop || iterateChildrenOfAppsListItem(child, block))
            return true;
    }
    return false;
}

bool AppsListContentPresenter::visibleAppsListTreeContains(const AppsListItemPtr &item) const
{
    if (!item)
        return false;
    bool found = false;
    iterateChildrenOfAppsListItem(m_rootItem, [&](const AppsListItemPtr &node, bool *stop) {
        if (node == item)
            found = *stop = true;
    });
    return found;
}

AppsContainerPtr AppsListContentPresenter::findItemWithDomainIdentifier(const DomainIdentifierPtr &identifier) const
{
    if (!identifier)
        return nullptr;
    // Only an equal identifier matches: one that merely contains it belongs to another entry.
    AppsContainerPtr found;
    iterateChildrenOfAppsListItem(m_rootItem, [&](const AppsListItemPtr &node, bool *stop) {
        const auto container = std::dynamic_pointer_cast<AppsContainer>(node);
        if (container && container->domainIdentifier()
            && container->domainIdentifier()->uniqueIdentifier() == identifier->uniqueIdentifier()) {
            found = container;
            *stop = true;
        }
    });
    return found;
}

AppsContainerPtr AppsListContentPresenter::findItemNearestToItem(const AppsListItemPtr &item) const
{
    const qsizetype index = item ? m_orderedArray.indexOf(item) : -1;
    if (index < 0)
        return nullptr;
    const bool hasMembers = item->displayCountOfChildren() > 0;
    AppsListItemPtr answer;
    for (qsizetype i = index + 1; i < m_orderedArray.size() && !answer; ++i) {
        const AppsListItemPtr &row = m_orderedArray.at(i);
        if (row->isSelectableObject() && !(hasMembers && item->containsItem(row)))
            answer = row;
    }
    for (qsizetype i = index - 1; i >= 0 && !answer; --i)
        if (m_orderedArray.at(i)->isSelectableObject())
            answer = m_orderedArray.at(i);
    return std::dynamic_pointer_cast<AppsContainer>(answer);
}

} // namespace purgo
