#pragma once

#include "engine/apps-list/AppsListDataContainer.h"
#include "engine/apps-list/AppsListSorter.h"
#include "engine/apps-list/NewestItemsCounter.h"
#include "engine/apps/protocols/DependenciesContainerProtocol.h"
#include "engine/leftovers-engine/SizeCalculation.h"
#include "foundation/utilities/AppNotification.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace purgo {

class AppsGroupInfo;
class AppsList;
class AppsListManager;
using AppsListPtr = std::shared_ptr<AppsList>;

/// The list view of a list; every call arrives on the main queue.
class AppsListListener
{
public:
    virtual ~AppsListListener() = default;
    virtual void onAppsListChanged(const AppsListPtr &list) = 0;
    virtual void onAddedItem(const AppsContainerPtr &item, const AppsListPtr &list) = 0;
    virtual void onRemovedItem(const AppsContainerPtr &item, const AppsListPtr &list) = 0;
    virtual void onRemoveListChangedForList(const AppsListPtr &list) = 0;
};

/// What the list view asks of a list; other implementations are accepted too.
class ApplicationsListProtocol
{
public:
    virtual ~ApplicationsListProtocol() = default;
    [[nodiscard]] virtual SORT_TYPE displaySortType() const = 0;
    virtual void setDisplaySortType(SORT_TYPE sort) = 0;
    [[nodiscard]] virtual QList<AppsContainerPtr> getAppsWithSort(SORT_TYPE sort) = 0;
    [[nodiscard]] virtual const AppsListSorter &sorter() const = 0;
    [[nodiscard]] virtual bool sortBySelected() const = 0;
    virtual void setSortBySelected(bool selected) = 0;
    [[nodiscard]] virtual bool sortByUnused() const = 0;
    virtual void setSortByUnused(bool unused) = 0;
    [[nodiscard]] virtual std::int32_t type() const = 0;
    [[nodiscard]] virtual std::int64_t countOfApps() const = 0;
    [[nodiscard]] virtual bool isHasAppsThatSearchDependencies() = 0;
    /// Whether `entry` stands with the newest entries: marked new now, or marked new when the
    /// list was last loaded (a mark cleared since, by selecting the entry, say, keeps the entry
    /// in its place until the list is loaded again, so that the list does not move under the
    /// pointer).
    [[nodiscard]] virtual bool isShownAsNewest(const AppsContainerPtr &entry) const { return entry && entry->isNewest(); }
};

/// One list of the applications screen: the installed applications (type 1), the leftovers of
/// removed applications (type 2) or the skipped leftovers (type 0). Entries are kept by the
/// unique identifier of their domain identifier; entries found but not shown (system
/// applications) are kept apart. The list listens to its entries, counts the newest ones,
/// remembers the sort chosen for its kind ("KEY_appsSortType_1", "KEY_appsSortType_remains")
/// and tells its listener about changes, always later on the main queue.
///
///     const AppsContainerPtr entry = list->addAppWithIdentifier(identifier);
///     const auto shown = list->sorter().sortApps(list->getAppsWithSort(-1), list->displaySortType());
///
/// Used on the main thread; the stores lock for themselves.
class AppsList final : public ApplicationsListProtocol,
                       public AppItemListener,
                       public AppItemDataListener,
                       public AppsListContents,
                       public SizeCalculationList,
                       public std::enable_shared_from_this<AppsList>
{
    struct Private
    {
    };

public:
    enum Type : std::int32_t { skippedLeftovers = 0, applications = 1, leftovers = 2 };

    AppsList(Private, std::int32_t type);
    /// `initWithType:`.
    [[nodiscard]] static AppsListPtr make(std::int32_t type);

    /// Held weakly.
    void setListener(const std::shared_ptr<AppsListListener> &listener) { m_pListener = listener; }
    /// The leftovers list whose entries a new application absorbs (the manager's); held weakly.
    void setLeftoversList(const AppsListPtr &list) { m_leftoversList = list; }
    /// Told (on the main queue) whenever the list changed, so the removal engine's data can be
    /// marked as changed. Empty: nothing.
    void setChangeHook(std::function<void()> hook) { m_changeHook = std::move(hook); }

    // Look-ups of shown entries.
    [[nodiscard]] AppsContainerPtr getAppWithIdentifier(const DomainIdentifierPtr &identifier) const override
    {
        return getAppWithIdentifier(identifier, false);
    }
    [[nodiscard]] AppsContainerPtr getAppWithIdentifier(const DomainIdentifierPtr &identifier, bool deep) const;
    [[nodiscard]] AppsContainerPtr getAppWithBundleID(const QString &bundleId, bool deep) const;
    /// The shown entry, created when missing (it absorbs a leftover entry of the same identity).
    AppsContainerPtr addAppWithIdentifier(const DomainIdentifierPtr &identifier);

    // Entries not shown.
    [[nodiscard]] AppsContainerPtr getNotVisibleAppWithIdentifier(const DomainIdentifierPtr &identifier) const
    {
        return getNotVisibleAppWithIdentifier(identifier, false);
    }
    [[nodiscard]] AppsContainerPtr getNotVisibleAppWithIdentifier(const DomainIdentifierPtr &identifier, bool deep) const;
    [[nodiscard]] AppsContainerPtr getNotVisibleAppWithBundleID(const QString &bundleId, bool deep) const;
    AppsContainerPtr addAppNotVisibleAppWithIdentifier(const DomainIdentifierPtr &identifier);

    /// A new group entry made from the group information and added; null for null information.
    AppsContainerPtr addGroupWithInfo(const std::shared_ptr<AppsGroupInfo> &info);
    /// The manager whose lists hold the members of new groups (held weakly); without one, the
    /// shared manager.
    void setOwnerManager(const std::shared_ptr<AppsListManager> &manager) { m_ownerManager = manager; }

    /// A new single application entry of the identifier.
    [[nodiscard]] AppsContainerPtr generateContainerForIdentifier(const DomainIdentifierPtr &identifier) const;
    void addAppItem(const AppsContainerPtr &item);
    void removeFromModelAppItem(const AppsContainerPtr &item);
    /// Empties the shown entries (those not shown stay).
    void removeAllAppsFromModel();
    /// Moves the entry's files (without its executables) into `parent` and drops the entry.
    void combineApp(const AppsContainerPtr &app, const AppsContainerPtr &parent);
    [[nodiscard]] bool isContainsAppItem(const AppsContainerPtr &item) const;

    void iterateAllItemsWithAction(const std::function<void(const AppsContainerPtr &item)> &action) const override;
    void iterateAllItemsWithAction(const std::function<void(const AppsContainerPtr &item, bool *stop)> &action) const override;
    [[nodiscard]] QList<AppsContainerPtr> getAppsWithSortAll(SORT_TYPE sort) const;
    [[nodiscard]] QList<AppsContainerPtr> getNotVisibleApps();
    [[nodiscard]] AppsContainerPtr randomApp() { return dataContainer.randomApp(); }
    [[nodiscard]] std::int64_t potentialRandomAppsCount() const { return dataContainer.potentialRandomAppsCount(); }

    // Newest entries.
    [[nodiscard]] std::int64_t countOfNewestItems() const { return newestItemsCounter.visibleValue(); }
    void processNewestItems();
    [[nodiscard]] bool isShownAsNewest(const AppsContainerPtr &entry) const override;
    void processAllItemsAsNew();
    void resetCountOfNewestItems() { newestItemsCounter.resetValue(); }
    [[nodiscard]] NewestItemsCounter &newestCounter() { return newestItemsCounter; }
    [[nodiscard]] bool isNewestDisplaySortSelected() const { return m_isNewestDisplaySortSelected; }

    // ApplicationsListProtocol.
    [[nodiscard]] SORT_TYPE displaySortType() const override;
    void setDisplaySortType(SORT_TYPE sort) override;
    [[nodiscard]] QList<AppsContainerPtr> getAppsWithSort(SORT_TYPE sort) override;
    [[nodiscard]] const AppsListSorter &sorter() const override { return m_sorter; }
    [[nodiscard]] bool sortBySelected() const override { return m_sortBySelected; }
    void setSortBySelected(bool selected) override { m_sortBySelected = selected; }
    [[nodiscard]] bool sortByUnused() const override { return m_sortByUnused; }
    void setSortByUnused(bool unused) override { m_sortByUnused = unused; }
    [[nodiscard]] std::int32_t type() const override { return m_type; }
    [[nodiscard]] std::int64_t countOfApps() const override { return dataContainer.count(); }
    [[nodiscard]] bool isHasAppsThatSearchDependencies() override;

    // AppItemListener.
    [[nodiscard]] std::shared_ptr<AppsList> getParentList() const override;
    void onAppItemSelectionChanged(const AppsContainerPtr &item) override;
    void onAppItemDependenciesChanged(const AppsContainerPtr &item) override;
    void onAppItemRemoved(const AppsContainerPtr &item) override;

    // AppItemDataListener.
    void onAppItemWillChange(const AppsContainerPtr &item) override;
    void onAppItemDidChange(const AppsContainerPtr &item) override;
    void onAppItemWillChangeParent(const AppsContainerPtr &, const AppsContainerPtr &) override {}
    void onAppItemDidChangeParent(const AppsContainerPtr &item, const AppsContainerPtr &parent) override;

    /// The stored sorts of the two kinds of list: valid is 0 to 11 but not 7; anything else
    /// reads as 2 and is never written.
    [[nodiscard]] static SORT_TYPE appsSortType();
    static void setAppsSortType(SORT_TYPE sort);
    [[nodiscard]] static SORT_TYPE remainsSortType();
    static void setRemainsSortType(SORT_TYPE sort);

private:
    [[nodiscard]] static QString keyOf(const AppsContainerPtr &item);
    void notifyListenerThatListChanged();
    void notifyListener(std::function<void(AppsListListener &, const AppsListPtr &)> call);

    std::weak_ptr<AppsListListener> m_pListener;
    const std::int32_t m_type;
    AppsListDataContainer dataContainer;
    AppsListDataContainer notVisibleDataContainer;
    AppsListSorter m_sorter;
    NewestItemsCounter newestItemsCounter;
    /// The entries marked new when the newest entries were last taken in (main thread).
    QHash<const AppsContainer *, std::weak_ptr<AppsContainer>> m_newestAtLoad;
    bool m_bIsHasAppsThatCalculatingSize = false;
    bool m_isNewestDisplaySortSelected = false;
    bool m_sortBySelected = false;
    bool m_sortByUnused = false;
    std::weak_ptr<AppsList> m_leftoversList;
    std::function<void()> m_changeHook;
    /// A change report is queued on the main queue and not yet delivered: later changes ride on it.
    std::atomic<bool> m_listChangePending{false};
    std::weak_ptr<AppsListManager> m_ownerManager;
};

} // namespace purgo
