#include "engine/history/log/RemovalLogGrouping.h"

#include "foundation/utilities/ConcurrentCompactMap.h"

namespace purgo {

QList<QOLogGroupPtr> groupLogItems(const QList<UnifiedRemoveItemPtr> &items, const std::optional<QString> &context,
                                   const std::optional<QString> &dockBackupPath,
                                   const std::function<void()> &itemsWereProcessed, const LogItemBuilder &builder)
{
    // Group identifiers in the order they first appear, with their items.
    QList<std::pair<QString, QList<BaseLogItemPtr>>> byGroup;
    const auto addToGroup = [&byGroup](const QString &identifier, BaseLogItemPtr item) {
        for (auto &group : byGroup) {
            if (group.first == identifier) {
                group.second.append(std::move(item));
                return;
            }
        }
        byGroup.append({identifier, {std::move(item)}});
    };
    if (dockBackupPath) {
        addToGroup(QOLogGroup::customActionsGroupID,
                   std::make_shared<QOLogCustomActionItem>(QOLogCustomActionItem::DockStateType, *dockBackupPath,
                                                           std::nullopt));
    }
    // Building an item may look at the disk for every path: the items are built in parallel.
    const QList<QOLogItemBuilder::BuiltItem> built = concurrentCompactMap(
        items, [&](const UnifiedRemoveItemPtr &item) { return builder(item, context); });
    for (const QOLogItemBuilder::BuiltItem &result : built) {
        if (result.item)
            addToGroup(result.groupIdentifier, result.item);
    }
    // An item removed through files of its own: each of them, under the item's identity.
    for (const UnifiedRemoveItemPtr &item : items) {
        const auto members = item ? item->loggedMemberFiles() : std::nullopt;
        if (!members)
            continue;
        for (const QOLogItemBuilder::BuiltItem &member : QOLogItemBuilder::buildMemberLogItems(members->first, members->second, context))
            addToGroup(member.groupIdentifier, member.item);
    }
    // Every file's reference and size are taken: the engine may remove from here on.
    if (itemsWereProcessed)
        itemsWereProcessed();

    QList<QOLogGroupPtr> groups;
    groups.reserve(byGroup.size());
    for (const auto &[identifier, groupItems] : byGroup) {
        auto group = std::make_shared<QOLogGroup>(identifier);
        for (const BaseLogItemPtr &item : groupItems)
            group->add(item);
        groups.append(group);
    }
    return groups;
}

QOLogRunPtr beginLogForRemoveItems(const QList<UnifiedRemoveItemPtr> &items, const std::optional<QString> &context,
                                   const std::optional<QString> &dockBackupPath,
                                   const std::function<void()> &itemsWereProcessed, const std::shared_ptr<QOLog> &log,
                                   const LogItemBuilder &builder)
{
    const QList<QOLogGroupPtr> groups = groupLogItems(items, context, dockBackupPath, itemsWereProcessed, builder);
    if (!log)
        return nullptr;
    return log->beginLogOfGroups(groups);
}

} // namespace purgo
