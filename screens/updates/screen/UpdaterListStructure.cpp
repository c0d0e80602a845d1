/*
 * Turns a flat list of updates into the rows of a list: it filters by the search query, sorts by
 * the chosen order and, for orders other than by name, groups the result into sections. The
 * setters for items, sort order and query store their input and run the same rebuild, which ends
 * by replacing the display rows and posting a notification to the weakly held listener. State is
 * changed on the main thread; a setter called elsewhere queues itself there and returns at once.
 * The query has its own lock, and collation keys are cached between rebuilds because comparing
 * names by locale is costly.
 */
#include "platform/Clock.h"
#include "screens/updates/screen/UpdaterListStructure.h"

#include "platform/Dispatch.h"

#include <QtCore/QCollator>
#include <QtCore/QLocale>
#include <QtCore/QLoggingCategory>

#include <algorithm>
#include <array>
#include <map>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcUpdatesList, "purgo.updates.list")

// The order Finder lists names in: case-insensitive, numbers by value, by the user's locale. The
// "C" locale collates by code points only, so it falls back to the neutral English order.
QCollator finderCollator()
{
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Digit runs compare as numbers, so "App 2" comes before "App 10".
    collator.setNumericMode(true);
    return collator;
}

// A vector of pointers to a derived type does not convert to a vector of base pointers, so each
// pointer is converted singly. The rows share ownership with the input.
template<typename Items>
std::vector<UpdaterDisplayItemPtr> asDisplayItems(const Items &entries)
{
    std::vector<UpdaterDisplayItemPtr> out;
    out.reserve(entries.size());
    for (const auto &entry : entries)
        out.push_back(entry);
    return out;
}

} // namespace

// The object must be owned by a shared pointer, since the deferred calls below reach it through
// weak_from_this().
std::shared_ptr<UpdaterListStructure> UpdaterListStructure::make(platform::ClockPtr clock)
{
    return std::make_shared<UpdaterListStructure>(Private{}, std::move(clock));
}

// A null clock is replaced by the default one, so date grouping always has a clock to pass on.
UpdaterListStructure::UpdaterListStructure(Private, platform::ClockPtr clock)
    : m_clock(clock ? std::move(clock) : platform::Clock::defaultClock()), m_collator(finderCollator())
{
}

// Returns the cached collation key, making a new one when the item is unknown or its name has
// changed since. The reference points into the hash and holds only until the next insertion.
const QCollatorSortKey &UpdaterListStructure::nameKey(const UpdaterItemPtr &item)
{
    const QString name = item->name();
    auto found = m_nameKeys.find(item.get());
    if (found == m_nameKeys.end() || found->name != name)
        found = m_nameKeys.insert(item.get(), NameKey{name, m_collator.sortKey(name)});
    return found->key;
}

// Sorts on keys fetched once per item instead of collating names in each comparison. Descending
// order swaps the operands rather than reversing the result, so items with equal names keep their
// incoming order in both directions.
std::vector<UpdaterItemPtr> UpdaterListStructure::sortedByName(std::vector<UpdaterItemPtr> items, bool ascending)
{
    struct Keyed
    {
        QCollatorSortKey key;
        UpdaterItemPtr item;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(items.size());
    for (UpdaterItemPtr &item : items) {
        // A copy, not a reference: the next call may insert into the hash and move its entries.
        QCollatorSortKey key = nameKey(item);
        keyed.push_back({std::move(key), std::move(item)});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [ascending](const Keyed &a, const Keyed &b) {
        return ascending ? a.key.compare(b.key) < 0 : b.key.compare(a.key) < 0;
    });
    std::vector<UpdaterItemPtr> out;
    out.reserve(keyed.size());
    for (Keyed &entry : keyed)
        out.push_back(std::move(entry.item));
    return out;
}

// Returns true when the caller may go on. Otherwise it queues `retry`, which calls the same setter
// again on the main thread, and returns false; the caller must then return without touching any
// state. The queued call is dropped if the structure is gone by then.
bool UpdaterListStructure::ensureMainThread(const char *setter, std::function<void(UpdaterListStructure &)> retry)
{
    if (platform::isMainThread())
        return true;
    qCWarning(lcUpdatesList) << setter << "called off the main thread; carried over to the main queue";
    platform::onMain([weak = weak_from_this(), retry = std::move(retry)] {
        if (const auto self = weak.lock())
            retry(*self);
    });
    return false;
}

void UpdaterListStructure::setDisplayItems(std::vector<UpdaterDisplayItemPtr> displayItems)
{
    // The dropped sections leave their items' listener lists: a search rebuilds on every key.
    for (const UpdaterDisplayItemPtr &entry : m_displayItems) {
        const auto section = std::dynamic_pointer_cast<UpdatesSection>(entry);
        if (section && std::find(displayItems.begin(), displayItems.end(), entry) == displayItems.end())
            section->stopListening();
    }
    m_displayItems = std::move(displayItems);
    notifyListener();
}

void UpdaterListStructure::setItems(const std::vector<UpdaterItemPtr> &items)
{
    if (!ensureMainThread("setItems", [items](UpdaterListStructure &self) { self.setItems(items); }))
        return;
    // The same pointers in the same order still need a rebuild, as names, sizes or dates inside
    // the items may have changed. Only the pruning of keys is skipped.
    const bool same = items == m_items;
    m_items = items;
    // Sorting and filtering dereference items without a check, so nulls must go here.
    std::erase(m_items, nullptr);
    if (same) {
        rebuild();
        return;
    }
    // Keys of items no longer listed go (an address may be taken again by a new item).
    QHash<const UpdaterItem *, NameKey> kept;
    kept.reserve(qsizetype(m_items.size()));
    for (const UpdaterItemPtr &item : m_items) {
        if (const auto found = m_nameKeys.constFind(item.get()); found != m_nameKeys.cend())
            kept.insert(item.get(), *found);
    }
    m_nameKeys = std::move(kept);
    rebuild();
}

void UpdaterListStructure::setSortType(std::optional<UpdaterSortType> sortType)
{
    if (!ensureMainThread("setSortType", [sortType](UpdaterListStructure &self) { self.setSortType(sortType); }))
        return;
    if (sortType == m_sortType)
        return;
    m_sortType = sortType;
    rebuild();
}

QString UpdaterListStructure::searchQuery() const
{
    QMutexLocker locker(&m_queryLock);
    return m_searchQuery;
}

void UpdaterListStructure::setSearchQuery(const QString &query)
{
    if (!ensureMainThread("setSearchQuery", [query](UpdaterListStructure &self) { self.setSearchQuery(query); }))
        return;
    {
        // The lock ends with this block, before rebuild(), which takes it again through
        // searchQuery(); holding it across that call would deadlock.
        QMutexLocker locker(&m_queryLock);
        if (query == m_searchQuery)
            return;
        m_searchQuery = query;
    }
    rebuild();
}

// The query must already be in lower case; only the name is lowered here. "Notes" matches "ote",
// and an empty query matches every name.
bool UpdaterListStructure::nameMatches(const QString &name, const QString &loweredQuery)
{
    return loweredQuery.isEmpty() || name.toLower().contains(loweredQuery, Qt::CaseSensitive);
}

// Each order uses a stable sort, so ties keep the order in which the items came in.
std::vector<UpdaterItemPtr> UpdaterListStructure::sortedItems(std::vector<UpdaterItemPtr> items, UpdaterSortType sortType)
{
    switch (sortType) {
    case UpdaterSortType::nameAZ:
        return sortedByName(std::move(items), true);
    case UpdaterSortType::nameZA:
        return sortedByName(std::move(items), false);
    case UpdaterSortType::sizeLargeToSmall:
        std::stable_sort(items.begin(), items.end(), [](const UpdaterItemPtr &a, const UpdaterItemPtr &b) {
            return a->updateSize() > b->updateSize();
        });
        return items;
    case UpdaterSortType::sizeSmallToLarge:
        std::stable_sort(items.begin(), items.end(), [](const UpdaterItemPtr &a, const UpdaterItemPtr &b) {
            return a->updateSize() < b->updateSize();
        });
        return items;
    case UpdaterSortType::updateDate: {
        // Read each date once: the items guard their values with a lock.
        std::vector<std::pair<std::optional<QDateTime>, UpdaterItemPtr>> dated;
        dated.reserve(items.size());
        // std::move is only a cast here: the date is read before emplace_back takes over the
        // pointer, so the item is still valid for that call.
        for (UpdaterItemPtr &item : items)
            dated.emplace_back(item->updateDate(), std::move(item));
        std::stable_sort(dated.begin(), dated.end(), [](const auto &a, const auto &b) {
            // Items without a date go after all dated ones. Two undated items compare as equal,
            // which keeps the ordering consistent for the sort.
            if (!a.first || !b.first)
                return a.first.has_value() && !b.first.has_value();
            return *a.first > *b.first;
        });
        items.clear();
        for (auto &entry : dated)
            items.push_back(std::move(entry.second));
        return items;
    }
    case UpdaterSortType::applicationsSource:
        std::stable_sort(items.begin(), items.end(), [](const UpdaterItemPtr &a, const UpdaterItemPtr &b) {
            // The numeric order of the type's enumerators decides which source comes first.
            return int(a->type()) < int(b->type());
        });
        return items;
    }
    return items;
}

// Walks the ranges in a fixed order, reversed for descending, and skips the empty ones. With
// updates only in less1MB and more1GB, descending gives two sections, more1GB first.
std::vector<UpdatesSectionPtr> UpdaterListStructure::sectionsBySize(const std::vector<UpdaterItemPtr> &items, bool ascending)
{
    std::map<SortBySizeRange, std::vector<UpdaterItemPtr>> buckets;
    bucketUpdatesBySize(items, 1000, 1'000'000, buckets);
    std::array ranges{SortBySizeRange::less100KB, SortBySizeRange::less1MB,  SortBySizeRange::less10MB,
                      SortBySizeRange::less100MB, SortBySizeRange::less1GB, SortBySizeRange::more1GB};
    if (!ascending)
        std::reverse(ranges.begin(), ranges.end());
    std::vector<UpdatesSectionPtr> sections;
    for (const SortBySizeRange range : ranges) {
        const auto found = buckets.find(range);
        if (found == buckets.end() || found->second.empty())
            continue;
        sections.push_back(UpdatesSection::make(sortBySizeRangeTitle(range), found->second, true));
    }
    return sections;
}

// The filtered and sorted items are kept as well as the rows, because selecting works on them.
// Without a chosen sort order the list is grouped by source.
void UpdaterListStructure::rebuild()
{
    ++m_rebuildCount;
    // Lowered once here, as nameMatches() expects.
    const QString query = searchQuery().toLower();
    std::vector<UpdaterItemPtr> matching;
    matching.reserve(m_items.size());
    if (query.isEmpty()) {
        matching = m_items;
    } else {
        for (const UpdaterItemPtr &item : m_items) {
            if (nameMatches(item->name(), query))
                matching.push_back(item);
        }
    }
    const UpdaterSortType sort = m_sortType.value_or(UpdaterSortType::applicationsSource);
    m_filteredItems = sortedItems(std::move(matching), sort);

    switch (sort) {
    case UpdaterSortType::nameAZ:
    case UpdaterSortType::nameZA:
        setDisplayItems(asDisplayItems(m_filteredItems));
        return;
    case UpdaterSortType::sizeLargeToSmall:
        setDisplayItems(asDisplayItems(sectionsBySize(m_filteredItems, false)));
        return;
    case UpdaterSortType::sizeSmallToLarge:
        setDisplayItems(asDisplayItems(sectionsBySize(m_filteredItems, true)));
        return;
    case UpdaterSortType::updateDate:
        setDisplayItems(asDisplayItems(groupUpdatesByDate(m_filteredItems, m_clock)));
        return;
    case UpdaterSortType::applicationsSource:
        setDisplayItems(asDisplayItems(groupUpdatesBySource(m_filteredItems)));
        return;
    }
}

// Touches only items that pass the current search; those filtered out keep their selection.
void UpdaterListStructure::selectAll()
{
    if (!ensureMainThread("selectAll", [](UpdaterListStructure &self) { self.selectAll(); }))
        return;
    for (const UpdaterItemPtr &item : m_filteredItems)
        item->setWithSelected(true);
}

void UpdaterListStructure::deselectAll()
{
    if (!ensureMainThread("deselectAll", [](UpdaterListStructure &self) { self.deselectAll(); }))
        return;
    for (const UpdaterItemPtr &item : m_filteredItems)
        item->setWithSelected(false);
}

void UpdaterListStructure::notifyListener()
{
    // Each rebuild posts its own call, and the listener reads the state current when that call
    // runs. Both pointers are weak, so a pending call keeps neither the structure nor the listener
    // alive.
    platform::onMain([weak = weak_from_this()] {
        const auto self = weak.lock();
        if (!self)
            return;
        if (const auto listener = self->m_listener.lock())
            listener->onListStructureChanged(*self);
    });
}

} // namespace purgo
