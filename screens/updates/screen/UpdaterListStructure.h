#pragma once

#include "screens/updates/screen/UpdaterListInterfaces.h"
#include "engine/updates-discovery/UpdateSourceGrouping.h"
#include "engine/updates-discovery/UpdatesManager.h"
#include "engine/updates-discovery/UpdatesSection.h"
#include "screens/updates/screen/UpdaterSortMenuController.h"

#include "platform/Clock.h"

#include <QtCore/QCollator>
#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QString>

#include <memory>
#include <optional>
#include <vector>

namespace purgo {

class UpdaterListStructure;

/// The model of the updates list: the found updates whose name holds the search text, in the
/// chosen order, as a flat list (name orders) or as sections (size, date, source). One instance
/// serves the program: the start-up wiring makes it and hands it to the updates manager, which
/// gives it every new list on the main queue; the list screen sets the search and the order.
///
///     auto list = UpdaterListStructure::make();
///     list->setListener(screen);
///     list->setItems(found);                                   // rebuilds
///     list->setSortType(UpdaterSortType::sizeSmallToLarge);    // rebuilds when it changed
///
/// Main thread: every setter runs there; one called from another thread is logged and carried
/// over to the main queue. `searchQuery` may be read from any thread (the scan asks it).
class UpdaterListStructure final : public UpdatesDisplayList, public std::enable_shared_from_this<UpdaterListStructure>
{
    struct Private
    {
    };

public:
    using SortBySizeRange = ::purgo::SortBySizeRange;

    /// `clock` dates the date sections ("today" is the day of the rebuild).
    [[nodiscard]] static std::shared_ptr<UpdaterListStructure> make(platform::ClockPtr clock = platform::Clock::defaultClock());
    UpdaterListStructure(Private, platform::ClockPtr clock);

    [[nodiscard]] std::shared_ptr<UpdaterListStructureListener> listener() const { return m_listener.lock(); }
    /// Held weakly.
    void setListener(const std::weak_ptr<UpdaterListStructureListener> &listener) { m_listener = listener; }

    /// The top-level rows: sections, or the items themselves in a name order.
    [[nodiscard]] const std::vector<UpdaterDisplayItemPtr> &displayItems() const { return m_displayItems; }
    /// Stores the rows and tells the listener.
    void setDisplayItems(std::vector<UpdaterDisplayItemPtr> displayItems);
    [[nodiscard]] const std::vector<UpdaterItemPtr> &items() const { return m_items; }
    /// Stores the items and always rebuilds.
    void setItems(const std::vector<UpdaterItemPtr> &items) override;
    /// The matching items in their order.
    [[nodiscard]] const std::vector<UpdaterItemPtr> &filteredItems() const { return m_filteredItems; }

    /// None counts as the source order.
    [[nodiscard]] std::optional<UpdaterSortType> sortType() const { return m_sortType; }
    /// Rebuilds only for another value (none and a value differ).
    void setSortType(std::optional<UpdaterSortType> sortType);
    [[nodiscard]] QString searchQuery() const override;
    /// Rebuilds only for another text.
    void setSearchQuery(const QString &query);

    /// Recomputes the filtered items and the rows.
    void rebuild();
    /// Selects (or deselects) the items the search shows; each item decides whether it accepts.
    void selectAll() override;
    void deselectAll() override;

    /// The size sections of `items` (kept in their order), largest range first unless
    /// `ascending`; empty ranges give none.
    [[nodiscard]] static std::vector<UpdatesSectionPtr> sectionsBySize(const std::vector<UpdaterItemPtr> &items, bool ascending);
    /// The order `items` are shown in under `sortType` (a stable sort).
    [[nodiscard]] std::vector<UpdaterItemPtr> sortedItems(std::vector<UpdaterItemPtr> items, UpdaterSortType sortType);
    /// Whether `name` holds `loweredQuery` (already lower-cased; empty matches every name).
    [[nodiscard]] static bool nameMatches(const QString &name, const QString &loweredQuery);

    /// How many rebuilds ran (tests, bench).
    [[nodiscard]] int rebuildCount() const { return m_rebuildCount; }

private:
    /// True on the main thread; elsewhere logs, posts `retry` to the main queue and answers false.
    bool ensureMainThread(const char *setter, std::function<void(UpdaterListStructure &)> retry);
    void notifyListener();
    [[nodiscard]] std::vector<UpdaterItemPtr> sortedByName(std::vector<UpdaterItemPtr> items, bool ascending);
    /// The collation key of an item's name, kept while the item is listed and its name stays.
    [[nodiscard]] const QCollatorSortKey &nameKey(const UpdaterItemPtr &item);

    std::weak_ptr<UpdaterListStructureListener> m_listener;
    std::vector<UpdaterDisplayItemPtr> m_displayItems;
    std::vector<UpdaterItemPtr> m_items;
    std::vector<UpdaterItemPtr> m_filteredItems;
    std::optional<UpdaterSortType> m_sortType;
    mutable QMutex m_queryLock; // the query, read by the scan's threads
    QString m_searchQuery;
    platform::ClockPtr m_clock;
    QCollator m_collator;
    struct NameKey
    {
        QString name;
        QCollatorSortKey key;
    };
    QHash<const UpdaterItem *, NameKey> m_nameKeys; // of the listed items
    int m_rebuildCount = 0;
};

} // namespace purgo
