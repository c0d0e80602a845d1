#pragma once

#include "engine/removal-review/OperationsDisplayInfo.h"
#include "engine/removal-review/RemoveRequests.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

namespace purgo {

class RemoverDisplayInfo;
class UpdaterItem;

/// What an offer of the menu-bar helper or the Trash monitor holds: files to remove, one per
/// path, and updates; it turns the files into review rows and remembers which row came from
/// which file.
class RemoveFromNotificationItemsCollector final
{
public:
    /// Ignored without a path. A later item of a path replaces the stored one only when it
    /// carries a dependency item and the stored one does not.
    void addToRemoveItem(const FastRemoveItemPtr &item);
    /// The Dock's tiles of the application whose bundle is at `bundlePath` (wherever it is now,
    /// the Trash too), each as the Dock icon a removal takes out: every tile of the bundle's
    /// identifier that points at this bundle or at a place no application holds any more. The
    /// tile another copy of the application still stands behind is left. What a scan gives an
    /// application's list entry, for an application whether a list holds it or not.
    void addDockTilesOfApplication(const QString &bundlePath);
    void addToUpdateItem(const std::shared_ptr<UpdaterItem> &item);
    [[nodiscard]] const QList<std::shared_ptr<UpdaterItem>> &itemsToUpdate() const { return m_itemsToUpdate; }
    void setItemsToUpdate(const QList<std::shared_ptr<UpdaterItem>> &items) { m_itemsToUpdate = items; }
    [[nodiscard]] const QMap<QString, FastRemoveItemPtr> &itemsForRemove() const { return m_itemsForRemove; }

    /// One row per stored file (files that make no row are left out).
    void fillRemoveDisplayInfo(RemoverDisplayInfo &info);
    /// The offered file a row was built from, or null.
    [[nodiscard]] FastRemoveItemPtr itemForDisplayItem(const ReviewDisplayItem *item) const;

private:
    QMap<QString, FastRemoveItemPtr> m_itemsForRemove;
    QList<std::shared_ptr<UpdaterItem>> m_itemsToUpdate;
    std::unordered_map<const ReviewDisplayItem *, std::pair<ReviewDisplayItemPtr, FastRemoveItemPtr>> m_itemsByDisplayItem;
};

/// An offer as its window and the review panel see it: where it came from, what it holds, the
/// size and count of the purpose line, whether all was gone at opening and whether the removal
/// succeeded. It is also the panel's grouping: offered files by their group's kind, the
/// unknown group ("Group not defined") first.
class RemoveFromNotificationInfoData final : public SelectedFilesGroups,
                                             public PurposeViewDataBuilder,
                                             public std::enable_shared_from_this<RemoveFromNotificationInfoData>
{
public:
    explicit RemoveFromNotificationInfoData(bool isActionFromHelper) : m_isActionFromHelper(isActionFromHelper) {}

    [[nodiscard]] bool isActionFromHelper() const { return m_isActionFromHelper; }
    [[nodiscard]] bool isSuccessfullyRemoved() const { return m_isSuccessfullyRemoved; }
    void setIsSuccessfullyRemoved(bool removed) { m_isSuccessfullyRemoved = removed; }
    [[nodiscard]] bool isFullyRemovedAtStart() const { return m_isFullyRemovedAtStart; }
    [[nodiscard]] const std::shared_ptr<RemoveFromNotificationItemsCollector> &itemsCollector() const { return m_itemsCollector; }
    void setItemsCollector(std::shared_ptr<RemoveFromNotificationItemsCollector> collector) { m_itemsCollector = std::move(collector); }

    /// Forgets the previous offer (the origin stays).
    void reset();

    void addItemsFrom(const OperationsDisplayInfoPtr &info) override;
    void addTo(ReviewDisplayItemsContainer &container) override;
    [[nodiscard]] CustomPurposeViewData buildPurposeViewData() override;

    /// Accounts files already gone, then notes whether everything was, then calls `callback`.
    void validateIsAlreadyFullyRemovedInfo(const OperationsDisplayInfoPtr &info, std::function<void()> callback);

private:
    const bool m_isActionFromHelper;
    std::optional<quint64> m_selectedSize;
    bool m_isSizeCalculated = false;
    std::int64_t m_countOfItems = 0;
    bool m_isFullyRemovedAtStart = false;
    bool m_isSuccessfullyRemoved = false;
    std::shared_ptr<RemoveFromNotificationItemsCollector> m_itemsCollector = std::make_shared<RemoveFromNotificationItemsCollector>();
    QHash<QString, QList<ReviewDisplayItemPtr>> m_itemsToDisplay;
    QStringList m_groupOrder; // the names of m_itemsToDisplay as first met
};

} // namespace purgo
