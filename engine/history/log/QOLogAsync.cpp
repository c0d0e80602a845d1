#include "engine/history/log/QOLogAsync.h"

#include "engine/apps/protocols/AppsContainer.h"
#include "engine/history/log/HRFileManager.h"
#include "engine/history/log/RemovalLogGrouping.h"
#include "engine/kb/domains/DomainIdentifier.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "engine/removal-engine/AppRemoveItem.h"
#include "engine/removal-engine/ReviewDisplayItems.h"
#include "engine/removal-review/RemoveRequests.h"

#include <unordered_set>

namespace purgo {

// ---------------------------------------------------------------------------------------------
// QOLogItemBuilder

std::optional<QOLogItemBuilder::BuiltItem> QOLogItemBuilder::buildLogItem(const UnifiedRemoveItemPtr &item,
                                                                          const std::optional<QString> &context)
{
    QString path;
    QString groupIdentifier;
    if (const auto dependency = std::dynamic_pointer_cast<AppDependencyItem>(item)) {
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
            if (groupIdentifier.isEmpty() || identifier < groupIdentifier)
                groupIdentifier = identifier;
        }
        if (groupIdentifier.isEmpty())
            return std::nullopt;
        path = dependency->getPath();
    } else if (const auto display = std::dynamic_pointer_cast<RemoveDisplayFileItem>(item)) {
        // A path of a removal request (the helper's or the monitor's). Only quick-removal rows
        // are logged; one whose request named no application still is, under "unknown", so that
        // every file the request moved can be found and put back from the history.
        // An extension's or startup item's row (and each of its files) is logged under the
        // item's own identity, so that the history shows and restores it like any removal.
        const RemoveDisplayFileItemDelegatePtr delegate = display->delegate();
        if (const auto fast = std::dynamic_pointer_cast<FastRemoveItem>(delegate)) {
            const DomainIdentifierPtr &domain = fast->getDomainIdentifier();
            groupIdentifier = domain ? domain->uniqueIdentifier() : QString();
        } else if (delegate && (delegate->removeDisplayItemType() == 2 || delegate->removeDisplayItemType() == 3)) {
            groupIdentifier = delegate->removeLogGroupIdentifier();
        } else {
            return std::nullopt;
        }
        if (groupIdentifier.isEmpty())
            groupIdentifier = UnknownGroupIdentifier;
        path = display->getUnifiedRemoveFileItemPath();
    } else if (const auto app = std::dynamic_pointer_cast<AppRemoveItem>(item)) {
        path = app->path();
        const QString identifier = platform::Bundle(path).bundleIdentifier();
        groupIdentifier = identifier.isEmpty() ? UnknownGroupIdentifier : identifier;
    } else {
        return std::nullopt;
    }
    if (path.isEmpty())
        return std::nullopt;
    HRFileManagerImpl files;
    auto logItem = std::make_shared<QOLogRemoveItem>(path, files.sizeOfPathUnthrowable(path));
    logItem->setContext(context);
    if (const auto file = std::dynamic_pointer_cast<UnifiedRemoveFileItem>(item))
        logItem->setPathInTrashSource([file] { return file->pathInTrash(); });
    return BuiltItem{std::move(logItem), std::move(groupIdentifier)};
}

QList<QOLogItemBuilder::BuiltItem> QOLogItemBuilder::buildMemberLogItems(const QString &groupIdentifier, const QStringList &paths,
                                                                           const std::optional<QString> &context)
{
    QList<BuiltItem> built;
    HRFileManagerImpl files;
    for (const QString &path : paths) {
        if (path.isEmpty())
            continue;
        auto logItem = std::make_shared<QOLogRemoveItem>(path, files.sizeOfPathUnthrowable(path));
        logItem->setContext(context);
        built.append(BuiltItem{std::move(logItem), groupIdentifier.isEmpty() ? UnknownGroupIdentifier : groupIdentifier});
    }
    return built;
}

// ---------------------------------------------------------------------------------------------
// QOLogAsync

struct QOLogAsync::State
{
    platform::OperationQueue serialInternalQ{1, QOLogAsync::QueueName};
    QOLogRunPtr run; // touched only by the queue's operations
};

QOLogAsync::QOLogAsync() : m_state(std::make_shared<State>()) {}

QOLogAsync::~QOLogAsync() = default;

void QOLogAsync::beginLogForRemoveItems(const QList<UnifiedRemoveItemPtr> &items, const std::optional<QString> &context,
                                        const std::optional<QString> &dockBackupPath,
                                        std::function<void()> itemsWereProcessed)
{
    const std::shared_ptr<State> state = m_state;
    state->serialInternalQ.addOperation([state, items, context, dockBackupPath,
                                         itemsWereProcessed = std::move(itemsWereProcessed)] {
        const std::shared_ptr<QOLog> &front = QOLog::shared();
        if (state->run)
            front->endLog(state->run); // a run that was never ended still gets its one log
        state->run = purgo::beginLogForRemoveItems(items, context, dockBackupPath, itemsWereProcessed, front);
    });
}

void QOLogAsync::endLogWithCompletion(std::function<void()> completion)
{
    const std::shared_ptr<State> state = m_state;
    state->serialInternalQ.addOperation([state, completion = std::move(completion)] {
        if (state->run) {
            QOLog::shared()->endLog(state->run);
            state->run = nullptr;
        }
        if (completion)
            completion();
    });
}

} // namespace purgo
