/*
 * Each removal becomes a task in a table keyed by the address of its Finder remover. remove()
 * enters the task, hands over the items and starts the remover, which then reports back through
 * the listener methods. Those methods find the task again by the same address. onRemoverFinished()
 * takes the task out and runs its completion, so a later report for that remover finds nothing and
 * is dropped.
 */
#include "engine/removal-engine/RootFileRemover.h"

#include "engine/removal-tasks/AlertSheetHost.h"

#include <optional>

namespace purgo {

namespace {

// A missing item or a null path gives nothing; an empty path that is not null is passed on as it
// is.
std::optional<QString> pathOfFileItem(const UnifiedRemoveFileItemPtr &item)
{
    if (!item)
        return std::nullopt;
    const QString path = item->getUnifiedRemoveFileItemPath();
    if (path.isNull())
        return std::nullopt;
    return path;
}

} // namespace

// The base class is initialised before the members, so the path is read from fileItem before
// std::move empties it.
RootFileRemoveItem::RootFileRemoveItem(UnifiedRemoveFileItemPtr fileItem, UnifiedRemoveErrorInfoPtr errorInfo)
    : FinderRemoverItem(pathOfFileItem(fileItem)), m_fileItem(std::move(fileItem)), m_errorInfo(std::move(errorInfo))
{
}

void RootFileRemover::remove(const QList<RootFileRemoveItemPtr> &items, bool permanently,
                             const UnifiedRemovedInfoCheckListenerPtr &listener, std::function<void()> completion)
{
    // shared_from_this() needs this object to be owned by a shared_ptr already.
    const std::shared_ptr<FinderRemoverListener> self = shared_from_this();
    FinderRemoverPtr remover;
    if (m_factory)
        remover = m_factory(permanently, self);
    else if (permanently)
        remover = std::make_shared<FinderRemoverPermanent>(self, std::weak_ptr<AppleScriptsManager2Delegate>());
    else
        remover = std::make_shared<FinderRemoverToTrash>(self, std::weak_ptr<AppleScriptsManager2Delegate>());
    {
        // The task goes in before start(), since reports may come on another thread and would
        // otherwise find no task. Its shared pointer keeps the remover alive, so the address used
        // as key cannot be reused meanwhile.
        std::lock_guard guard(m_lock);
        m_tasks.insert(remover.get(), Task{remover, listener, std::move(completion)});
    }
    QList<FinderRemoverItemPtr> finderItems;
    for (const RootFileRemoveItemPtr &item : items)
        finderItems.append(item);
    (void)remover->addItems(finderItems);
    // A remover that does not start is finished here, so the completion still runs, on the
    // caller's thread.
    if (!remover->start())
        onRemoverFinished(remover);
}

void RootFileRemover::onUserWasnotAllowedExecuteRemover(const FinderRemoverPtr &)
{
}

void RootFileRemover::onUserNotGrantedControlToFinder(const FinderRemoverPtr &, const platform::Error &error)
{
    postShowGrantAccessToControlAppError(error);
}

void RootFileRemover::onRemoverDidRemove(const FinderRemoverPtr &remover, const QList<FinderRemoverItemPtr> &items)
{
    // Copied under the lock and called after it is released, so the listener may call back into
    // this object without a deadlock.
    UnifiedRemovedInfoCheckListenerPtr listener;
    {
        std::lock_guard guard(m_lock);
        const auto it = m_tasks.constFind(remover.get());
        if (it == m_tasks.constEnd())
            return; // a late report of a removal that has ended
        listener = it->listener;
    }
    QList<UnifiedRemoveErrorInfoPtr> resolved;
    for (const FinderRemoverItemPtr &item : items) {
        const auto rootItem = std::dynamic_pointer_cast<RootFileRemoveItem>(item);
        if (!rootItem)
            return; // a report with foreign items resolves nothing
        resolved.append(rootItem->errorInfo());
    }
    if (listener)
        listener->onUnifiedRemoveErrorInfosWasResolvedAndRemoved(resolved);
}

void RootFileRemover::onRemoverFinished(const FinderRemoverPtr &remover)
{
    // Moved out under the lock but completed outside it: the completion may start another removal,
    // which takes the same lock.
    std::optional<Task> task;
    {
        std::lock_guard guard(m_lock);
        const auto it = m_tasks.find(remover.get());
        if (it == m_tasks.end())
            return;
        task = std::move(it.value());
        m_tasks.erase(it);
    }
    if (task->completion)
        task->completion();
}

int RootFileRemover::taskCount() const
{
    std::lock_guard guard(m_lock);
    return int(m_tasks.size());
}

} // namespace purgo
