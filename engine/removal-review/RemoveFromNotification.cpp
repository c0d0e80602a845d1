/*
 * Turns an offer's files into review rows, then sorts the rows back into named groups for the
 * panel. The collector keeps one item per path, and when it builds the rows it records which item
 * each row came from. The info data reads that record while it takes over the rows of a model, and
 * passes the finished groups to the panel's container afterwards. The rows therefore have to be
 * built before they are grouped: a row the collector does not know lands in the unknown group. The
 * purpose line uses the size and count taken during the same grouping step.
 */
#include "engine/removal-protocols/DisplayItemSources.h"
#include "engine/removal-review/RemoveFromNotification.h"

#include "engine/texts/SelectedFilesLocalizable.h"
#include "engine/leftovers-engine/AppDependencyGroup.h"
#include "engine/leftovers-engine/AppDependencyGroupName.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/removal-dock/DockChanger.h"
#include "engine/removal-review/RemoverDisplayInfo.h"
#include "engine/updates-core/FeedResolvers.h"
#include "engine/updates-core/UpdaterItem.h"

#include "platform/Bundle.h"

#include <QtCore/QFileInfo>

#include <algorithm>

namespace purgo {

void RemoveFromNotificationItemsCollector::addToRemoveItem(const FastRemoveItemPtr &item)
{
    if (!item)
        return;
    const std::optional<QString> path = item->removeItemPath();
    if (!path)
        return;
    // The path is the key, so two items for one path never both reach the review. Between two
    // items of the same kind the first one stays.
    const auto it = m_itemsForRemove.constFind(*path);
    if (it == m_itemsForRemove.constEnd()) {
        m_itemsForRemove.insert(*path, item);
        return;
    }
    if (item->depItem() && !(*it)->depItem())
        m_itemsForRemove.insert(*path, item);
}

void RemoveFromNotificationItemsCollector::addDockTilesOfApplication(const QString &bundlePath)
{
    // Tiles are looked up by identifier, so a bundle that cannot be read or has no identifier adds
    // nothing.
    const platform::BundlePtr bundle = platform::Bundle::atPath(bundlePath);
    const QString identifier = bundle ? bundle->bundleIdentifier() : QString();
    if (identifier.isEmpty())
        return;
    const QSet<QString> tiles = DockChanger::buildListOfAppsInDock().value(identifier);
    // A QSet has no fixed order; sorting makes the tiles go in by path, the same way on each run.
    QStringList paths(tiles.cbegin(), tiles.cend());
    paths.sort();
    const QString group = AppDependencyGroup::GetGroupNameByType(AppDependencyGroupName::DockIcon);
    for (const QString &path : std::as_const(paths)) {
        // exists() follows links and is false for a link whose target is gone, so isSymLink() is
        // asked too: a tile at such a link still counts as standing and is left.
        const QFileInfo standing(path);
        // With the bundle at /Applications/A.app, a tile for that path is taken whether or not the
        // bundle is there. A tile for /Other/A.app is taken only if nothing is left at that path.
        if (!DockChanger::isSamePath(path, bundlePath) && (standing.exists() || standing.isSymLink()))
            continue;
        addToRemoveItem(FastRemoveItem::makeWithDependencyItem(AppDependencyDocIconItem::make(path), group));
    }
}

void RemoveFromNotificationItemsCollector::addToUpdateItem(const std::shared_ptr<UpdaterItem> &item)
{
    if (item)
        m_itemsToUpdate.append(item);
}

void RemoveFromNotificationItemsCollector::fillRemoveDisplayInfo(RemoverDisplayInfo &info)
{
    for (const FastRemoveItemPtr &item : std::as_const(m_itemsForRemove)) {
        const ReviewDisplayItemPtr row = item->buildReviewDisplayItem();
        if (!row)
            continue;
        // The entry holds the row itself as well as its item. While the row is held its address
        // cannot be used again, so the raw pointer that serves as the key cannot come to mean a
        // different row.
        m_itemsByDisplayItem[row.get()] = {row, item};
        info.addReviewDisplayItem(row);
    }
}

FastRemoveItemPtr RemoveFromNotificationItemsCollector::itemForDisplayItem(const ReviewDisplayItem *item) const
{
    const auto it = m_itemsByDisplayItem.find(item);
    return it == m_itemsByDisplayItem.end() ? nullptr : it->second.second;
}

void RemoveFromNotificationInfoData::reset()
{
    // A new collector takes the place of the old one, which is not emptied: whoever still holds
    // the old one keeps its contents.
    m_itemsCollector = std::make_shared<RemoveFromNotificationItemsCollector>();
    m_selectedSize.reset();
    m_isSizeCalculated = false;
    m_countOfItems = 0;
    m_isFullyRemovedAtStart = false;
    m_isSuccessfullyRemoved = false;
}

void RemoveFromNotificationInfoData::addItemsFrom(const OperationsDisplayInfoPtr &info)
{
    const quint64 total = info ? info->calculateTotalSize() : 0;
    // A total of 0 is kept as "no size", which also covers a null info.
    m_selectedSize = total == 0 ? std::nullopt : std::optional<quint64>(total);
    m_isSizeCalculated = info && info->isPossibleToRun();
    m_countOfItems = info ? info->countOfItemsForPerformOperations() : 0;
    // The groups are rebuilt from nothing, so a second call replaces the rows and does not add
    // them twice.
    m_itemsToDisplay.clear();
    m_groupOrder.clear();
    if (!info)
        return;
    info->iterateItemsWithBlock([this](const ReviewDisplayItemPtr &item) {
        if (!item)
            return;
        const FastRemoveItemPtr source = m_itemsCollector ? m_itemsCollector->itemForDisplayItem(item.get()) : nullptr;
        const QString name = source ? AppDependencyGroup::GetGroupNameByType(source->getGroupType())
                                    : AppDependencyGroup::GetUnknownGroupName();
        // The hash keeps no order, so the name is noted when first met. The test has to come
        // before the append to the group below, because operator[] creates the entry.
        if (!m_itemsToDisplay.contains(name))
            m_groupOrder.append(name);
        m_itemsToDisplay[name].append(item);
    });
}

void RemoveFromNotificationInfoData::addTo(ReviewDisplayItemsContainer &container)
{
    QStringList names = m_groupOrder;
    // Groups go by the number of their type. The sort is stable, so names with the same number
    // keep the order in which they were first met.
    std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return AppDependencyGroup::GetGroupTypeByName(a) < AppDependencyGroup::GetGroupTypeByName(b);
    });
    for (const QString &name : std::as_const(names)) {
        // A null title is handed on as an empty string that is not null.
        const QString title = AppDependencyGroup::localizedNameWithName(name);
        container.addFileGroupWithName(title.isNull() ? QString(QLatin1String("")) : title, m_itemsToDisplay.value(name));
    }
}

CustomPurposeViewData RemoveFromNotificationInfoData::buildPurposeViewData()
{
    CustomPurposeViewData data;
    data.selectedSize = m_selectedSize;
    data.isSizeCalculated = m_isSizeCalculated;
    using State = SelectedFilesLocalizable::RemoveFromNotificationDialogState;
    // Gone at opening wins over removed successfully when both flags are set.
    const State state = m_isFullyRemovedAtStart ? State::fullyRemovedAtStart
                        : m_isSuccessfullyRemoved ? State::successfullyRemoved
                                                  : State::other;
    data.purposeText = SelectedFilesLocalizable::dialogTitleRemoveFromNotificationWithCount(m_countOfItems, state);
    return data;
}

void RemoveFromNotificationInfoData::validateIsAlreadyFullyRemovedInfo(const OperationsDisplayInfoPtr &info,
                                                                       std::function<void()> callback)
{
    if (!info) {
        // Without a model there is nothing to check: the flag keeps its value, but the caller
        // still gets its callback.
        if (callback)
            callback();
        return;
    }
    // Both are held weakly, so a check still running does not keep a closed offer or its model
    // alive. If either is gone the flag is not touched, yet the callback runs all the same.
    std::weak_ptr<RemoveFromNotificationInfoData> weakSelf = weak_from_this();
    std::weak_ptr<OperationsDisplayInfo> weakInfo = info;
    info->checkAlreadyAlreadyPerformedOperatiosWithCompletion([weakSelf, weakInfo, callback = std::move(callback)] {
        const auto self = weakSelf.lock();
        const auto model = weakInfo.lock();
        if (self && model)
            self->m_isFullyRemovedAtStart = model->isAllOperationsPermormedSuccessfuly();
        if (callback)
            callback();
    });
}

} // namespace purgo
