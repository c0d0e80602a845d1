/*
 * Writes the history log of a removal run without blocking the caller. Beginning a run queues an
 * operation that turns the removed items into log items on several threads, gathers them into
 * groups and opens a run in the shared log; ending queues another that closes it. Both go through
 * one serial queue, so an end requested after a begin finds the run that begin opened. Paths,
 * bundle identifiers and sizes are read from the disk, so the caller must leave the items in place
 * until itemsWereProcessed is called.
 */
#include "history/log/QOLogAsync.h"

#include "apps/protocols/AppsContainer.h"
#include "history/log/HRFileManager.h"
#include "kb/domains/DomainIdentifier.h"
#include "leftovers/engine/AppDependencyItem.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "removal/engine/AppRemoveItem.h"

#include <QtCore/QThread>

#include <algorithm>
#include <atomic>
#include <unordered_set>
#include <vector>

namespace purgo {

namespace {

/// Calls `fn` for every index below `count`, on several pool threads and the calling one;
/// returns when all calls returned.
void forEachIndexConcurrently(qsizetype count, const std::function<void(qsizetype)> &fn)
{
    if (count <= 0)
        return;
    // Each index is handed out exactly once, to whichever thread asks next, so one slow item does
    // not hold up the rest. A thread stops when it draws a number at or past the count.
    std::atomic<qsizetype> next{0};
    const auto work = [&] {
        for (qsizetype i = next++; i < count; i = next++)
            fn(i);
    };
    // The calling thread is one of the workers, hence the minus one: 8 cores and 3 items give 2
    // helpers, and a single item gives none.
    const qsizetype helpers = std::min<qsizetype>(std::max(QThread::idealThreadCount(), 1), count) - 1;
    const platform::DispatchGroup group;
    const platform::DispatchQueue queue = platform::DispatchQueue::global(platform::QualityOfService::Background);
    for (qsizetype h = 0; h < helpers; ++h)
        group.async(queue, work);
    work();
    // The helpers use `next` and `fn` by reference from this call, so it must not return before
    // they have finished.
    group.wait();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// QOLogItemBuilder

std::optional<QOLogItemBuilder::BuiltItem> QOLogItemBuilder::buildLogItem(const UnifiedRemoveItemPtr &item,
                                                                          const std::optional<QString> &context)
{
    QString path;
    QString groupIdentifier;
    if (const auto dependency = std::dynamic_pointer_cast<AppDependencyItem>(item)) {
        // Items of this kind get no log entry, whoever owns them.
        if (dependency->getType() == AppDependencyItem::DocIconKind)
            return std::nullopt;
        std::unordered_set<std::shared_ptr<AppsContainer>> owners;
        dependency->addAppItemsToSet(owners);
        // Any owner will do; the smallest identifier, so that a run's grouping does not depend
        // on the order of a hash set.
        for (const std::shared_ptr<AppsContainer> &owner : owners) {
            const DomainIdentifierPtr &domain = owner ? owner->domainIdentifier() : nullptr;
            if (!domain)
                continue;
            const QString &identifier = domain->uniqueIdentifier();
            // With owners "com.b" and "com.a" the item is filed under "com.a", whichever the set
            // yields first.
            if (groupIdentifier.isEmpty() || identifier < groupIdentifier)
                groupIdentifier = identifier;
        }
        // A dependency without an identified owner is left out of the log, unlike an application
        // without an identifier, which goes to the unknown group below.
        if (groupIdentifier.isEmpty())
            return std::nullopt;
        path = dependency->getPath();
    } else if (const auto app = std::dynamic_pointer_cast<AppRemoveItem>(item)) {
        path = app->path();
        // Read from the bundle on disk, so the application must still be there.
        const QString identifier = platform::Bundle(path).bundleIdentifier();
        groupIdentifier = identifier.isEmpty() ? UnknownGroupIdentifier : identifier;
    } else {
        return std::nullopt;
    }
    if (path.isEmpty())
        return std::nullopt;
    // A size that cannot be read is logged as 0; the item itself is still recorded.
    HRFileManagerImpl files;
    auto logItem = std::make_shared<QOLogRemoveItem>(path, files.sizeOfPathUnthrowable(path));
    logItem->setContext(context);
    return BuiltItem{std::move(logItem), std::move(groupIdentifier)};
}

// ---------------------------------------------------------------------------------------------
// QOLogAsync

struct QOLogAsync::State
{
    // One operation at a time, which is why `run` needs no lock.
    platform::OperationQueue serialInternalQ{1, QOLogAsync::QueueName};
    QOLogRunPtr run; // touched only by the queue's operations
};

QOLogAsync::QOLogAsync() : m_state(std::make_shared<State>()) {}

QOLogAsync::~QOLogAsync() = default;

void QOLogAsync::beginLogForRemoveItems(const QList<UnifiedRemoveItemPtr> &items, const std::optional<QString> &context,
                                        const std::optional<QString> &dockBackupPath,
                                        std::function<void()> itemsWereProcessed)
{
    // The operation holds the state rather than this object, so a queued one still works after the
    // object is destroyed.
    const std::shared_ptr<State> state = m_state;
    state->serialInternalQ.addOperation([state, items, context, dockBackupPath,
                                         itemsWereProcessed = std::move(itemsWereProcessed)] {
        // Group identifiers in the order they first appear, with their items.
        QList<std::pair<QString, QList<BaseLogItemPtr>>> byGroup;
        // A linear search instead of a map, because the order of first appearance must survive.
        const auto addToGroup = [&byGroup](const QString &identifier, BaseLogItemPtr item) {
            for (auto &group : byGroup) {
                if (group.first == identifier) {
                    group.second.append(std::move(item));
                    return;
                }
            }
            byGroup.append({identifier, {std::move(item)}});
        };
        // Added before any item, so the Dock backup's group comes first in the log.
        if (dockBackupPath) {
            addToGroup(QOLogGroup::customActionsGroupID,
                       std::make_shared<QOLogCustomActionItem>(QOLogCustomActionItem::DockStateType, *dockBackupPath,
                                                               std::nullopt));
        }
        // Each index fills its own slot, so the threads need no lock; the results are then taken
        // in index order.
        std::vector<std::optional<QOLogItemBuilder::BuiltItem>> built(std::size_t(items.size()));
        // Returns only when every slot is filled, so the loop below reads them without
        // synchronisation.
        forEachIndexConcurrently(items.size(), [&](qsizetype i) {
            built[std::size_t(i)] = QOLogItemBuilder::buildLogItem(items.at(i), context);
        });
        for (auto &result : built) {
            // An empty slot is an item that buildLogItem chose not to log.
            if (result)
                addToGroup(result->groupIdentifier, std::move(result->item));
        }
        // Every file's reference and size are taken: the engine may remove from here on.
        if (itemsWereProcessed)
            itemsWereProcessed();

        // From here on only data already in memory is used, so the files may disappear meanwhile.
        QList<QOLogGroupPtr> groups;
        groups.reserve(byGroup.size());
        for (const auto &[identifier, groupItems] : byGroup) {
            auto group = std::make_shared<QOLogGroup>(identifier);
            for (const BaseLogItemPtr &item : groupItems)
                group->add(item);
            groups.append(group);
        }
        const std::shared_ptr<QOLog> &front = QOLog::shared();
        // Begin, begin, end therefore closes two runs: the first one here and the second in
        // endLogWithCompletion.
        if (state->run)
            front->endLog(state->run); // a run that was never ended still gets its one log
        state->run = front->beginLogOfGroups(groups);
    });
}

void QOLogAsync::endLogWithCompletion(std::function<void()> completion)
{
    const std::shared_ptr<State> state = m_state;
    state->serialInternalQ.addOperation([state, completion = std::move(completion)] {
        if (state->run) {
            QOLog::shared()->endLog(state->run);
            // Cleared so that a second end, or the next begin, does not close the same run again.
            state->run = nullptr;
        }
        // Called even when there was no run to end, so a caller waiting for it is always answered.
        // It runs on the queue, not on the caller's thread.
        if (completion)
            completion();
    });
}

} // namespace purgo
