/*
 * Moves a removal run along as a chain of short tasks, each step queuing the next once its own
 * answer has come. The log opens first and control passes through the main thread to a serial
 * working queue, which hands out items, takes up their answers, starts the second pass and the
 * Homebrew script, closes the log and returns to the main thread to finish. The item list, the
 * index and the pending batch have no lock because only working-queue tasks touch them. What other
 * threads read is atomic or sits behind one of two mutexes.
 */
#include "platform/Clock.h"
#include "engine/removal-engine/UnifiedRemover.h"

#include "foundation/preferences/ApplicationSettings.h"
#include "engine/removal-engine/UnifiedRemoveItems.h"
#include "engine/removal-tasks/BashTask.h"
#include "engine/removal-tasks/CustomBashScript.h"
#include "engine/homebrew/HomebrewManager.h"

#include <QtCore/QLoggingCategory>

namespace purgo {

namespace {
Q_LOGGING_CATEGORY(lcUnifiedRemover, "purgo.removal.remover")
} // namespace

// An instance must be owned by a shared_ptr, since the run calls shared_from_this() and
// weak_from_this() on it.
UnifiedRemover::UnifiedRemover(bool permanently, platform::ClockPtr clock)
    : m_pWorkingQueue(WorkingQueueName), m_pRemoveQueue1(RemoveQueueName),
      m_clock(clock ? std::move(clock) : platform::Clock::defaultClock()), m_removePermanently(permanently)
{
}

std::shared_ptr<UnifiedRemover> UnifiedRemover::initWithPermanentlyFlag(bool permanently, platform::ClockPtr clock)
{
    return std::make_shared<UnifiedRemover>(permanently, std::move(clock));
}

std::shared_ptr<AlertSheetHost> UnifiedRemover::windowForFinderAlert() const
{
    std::lock_guard guard(m_lock);
    // The window is held weakly, so this gives null when none was set or it has since gone.
    return m_windowForFinderAlert.lock();
}

void UnifiedRemover::setWindowForFinderAlert(const std::weak_ptr<AlertSheetHost> &window)
{
    std::lock_guard guard(m_lock);
    m_windowForFinderAlert = window;
}

std::shared_ptr<RemovalLogWriter> UnifiedRemover::delogAsync()
{
    std::lock_guard guard(m_lock);
    // Made on first use and then kept, so the writer that opens the log is also the one that
    // closes it.
    if (!m_delogAsync)
        m_delogAsync = RemovalServices::logWriter();
    return m_delogAsync;
}

std::optional<QList<UnifiedRemoveErrorInfoPtr>> UnifiedRemover::getNotRemovedInfo() const
{
    // Nullopt means the run is still going, while an empty list means it ended and nothing stayed.
    // The list returned is a copy.
    if (!m_bRemoveFinished)
        return std::nullopt;
    std::lock_guard guard(m_lock);
    return m_notRemovedInfo;
}

// ---------------------------------------------------------------------------------------------
// Start

void UnifiedRemover::removeItems(const QList<UnifiedRemoveItemPtr> &items, const std::optional<QString> &context,
                                 const std::optional<QString> &createdDockBarBackup,
                                 const std::weak_ptr<UnifiedRemoverProgressListener> &listener,
                                 std::function<void()> completion)
{
    // The exchange tests and sets in one step, so of two simultaneous calls just one goes on. The
    // completion of the refused call is not run.
    if (m_started.exchange(true))
        return; // a remover serves one run
    // Every caller starts on the main thread; the run begins there once the log took the items.
    const platform::DispatchQueue startQueue = platform::DispatchQueue::main();
    // The log callback holds the remover weakly: if the remover is gone by then, no item is handed
    // out and the completion does not run.
    const std::weak_ptr<UnifiedRemover> weakSelf = weak_from_this();
    delogAsync()->beginLogForRemoveItems(items, context, createdDockBarBackup,
                                         [weakSelf, startQueue, items, listener, completion = std::move(completion)] {
                                             startQueue.async([weakSelf, items, listener, completion] {
                                                 if (const auto self = weakSelf.lock())
                                                     self->handleRemoveItems(items, listener, completion);
                                             });
                                         });
}

void UnifiedRemover::handleRemoveItems(const QList<UnifiedRemoveItemPtr> &items,
                                       const std::weak_ptr<UnifiedRemoverProgressListener> &listener,
                                       std::function<void()> completion)
{
    {
        std::lock_guard guard(m_lock);
        m_progressListener = listener;
        m_removeCompletion = std::move(completion);
    }
    m_nCountOfItems = quint64(items.size());
    const auto self = shared_from_this();
    m_pWorkingQueue.async([self, items] {
        // The list, index and throttle start are set inside the task, before the first hand-out,
        // so they stay confined to the working queue. The index starts at -1 because
        // removeNextItem() advances it before use.
        self->m_arrItemsForRemove = items;
        self->m_nCurrentRemoveItemIndex = -1;
        self->m_nCountOfRemoveQueuesThatFinishWork = 0;
        self->m_pLastListenerUpdate = self->m_clock->monotonicNow();
        for (int chain = 0; chain < self->m_nCountOfRemoveQueues; ++chain)
            self->removeNextItem();
    });
}

// ---------------------------------------------------------------------------------------------
// Working queue

void UnifiedRemover::removeNextItem()
{
    // Items whose removal answers before it returns (files) are taken up here, one after another,
    // a batch per task of the working queue; an item that answers later continues the chain from
    // its answer. Either way an item is handed out only after the previous one answered.
    for (int handedOut = 0;; ++handedOut) {
        // Tested before the index moves, so the next task resumes at the right item. With 600
        // items that all answer at once, the tasks hand out 256, 256 and 88. Between them, other
        // work waiting on the queue gets its turn.
        if (handedOut == ItemsPerWorkingTask) {
            const auto self = shared_from_this();
            m_pWorkingQueue.async([self] { self->removeNextItem(); });
            return;
        }
        ++m_nCurrentRemoveItemIndex;
        // An empty list ends here on the first pass (0 >= 0), and the closing steps and the
        // completion still follow.
        if (m_bRemoveCanceled || m_nCurrentRemoveItemIndex >= m_arrItemsForRemove->size()) {
            // A stop counts as early only if an item was left. With 10 items, a stop during index
            // 3 arrives here with 4 and sets the flag; a stop during index 9 arrives with 10 and
            // does not.
            if (m_nCurrentRemoveItemIndex < m_arrItemsForRemove->size())
                m_stoppedEarly = true;
            m_allHandedOut = true;
            break;
        }
        if (m_nCurrentRemoveItemIndex + 1 == m_arrItemsForRemove->size())
            m_allHandedOut = true; // a stop from now on keeps nothing from being removed
        const UnifiedRemoveItemPtr item = m_arrItemsForRemove->at(m_nCurrentRemoveItemIndex);
        const auto self = shared_from_this();
        // One chain: every item goes to the one remove queue, after the previous one answered.
        // The remove queue is idle whenever an item is handed out, so the removal runs on this
        // thread as a task of that queue, without a thread switch per item.
        m_answerInline.reset();
        // Must be set before the item starts, because onUnifiedItem() uses it to tell an answer
        // given during the hand-out from a later one.
        m_handingOut = true;
        m_pRemoveQueue1.sync([self, item] { item->removeItemWithListener(self); });
        m_handingOut = false;
        // From here the chain depends on the item: it must answer exactly once. Without an answer
        // the run would wait forever, and a second one would advance the chain twice.
        if (!m_answerInline)
            return; // the answer comes later, queued on the working queue
        const InlineAnswer answer = std::move(*m_answerInline);
        m_answerInline.reset();
        takeUpAnswer(answer.item, answer.removeCompleted, answer.error);
    }
    // The chain that ends last starts the closing steps, which must run once per run.
    if (++m_nCountOfRemoveQueuesThatFinishWork == m_nCountOfRemoveQueues) {
        m_isAllItemsProcessed = true;
        const auto self = shared_from_this();
        m_pWorkingQueue.async([self] { self->doPostRemoveTasks(); });
    }
}

// May be called on any thread. The queue test comes first in the condition so that the two
// unlocked fields after it are read only on the working queue.
void UnifiedRemover::onUnifiedItem(const UnifiedRemoveItemPtr &item, bool removeCompleted,
                                   const std::optional<platform::Error> &error)
{
    // The answer of the item being handed out, given before the hand-out returned: taken up by
    // the hand-out itself, right after it.
    if (m_pWorkingQueue.isCurrent() && m_handingOut && !m_answerInline) {
        m_answerInline = InlineAnswer{item, removeCompleted, error};
        return;
    }
    const auto self = shared_from_this();
    m_pWorkingQueue.async([self, item, removeCompleted, error] {
        self->takeUpAnswer(item, removeCompleted, error);
        // Once the chain has ended, a late answer is still recorded but must not advance the index
        // or count the chain as finished again.
        if (!self->m_isAllItemsProcessed)
            self->removeNextItem();
    });
}

void UnifiedRemover::takeUpAnswer(const UnifiedRemoveItemPtr &item, bool removeCompleted,
                                  const std::optional<platform::Error> &error)
{
    // A null item leaves no record, but the callers carry on with the next item all the same.
    if (!item)
        return;
    item->onUnifiedRemoveItemRemoveCompleted(removeCompleted, error);
    if (removeCompleted) {
        addRemovedItem(item);
        updateListenerForced(false);
    } else {
        // The lock is needed although this runs on the working queue, because getNotRemovedInfo()
        // and the final step read the list from other threads.
        std::lock_guard guard(m_lock);
        m_notRemovedInfo.append(std::make_shared<const UnifiedRemoveErrorInfo>(item, error));
    }
}

// Feeds two collections: the paths add up over the whole run for the Homebrew step, while the
// items last only until the next progress report.
void UnifiedRemover::addRemovedItem(const UnifiedRemoveItemPtr &item)
{
    {
        std::lock_guard guard(m_syncRemovedPaths);
        m_removedPaths.unite(item->unifiedRemoveItemPaths());
    }
    // Items are compared by address, so one added twice before a report appears in it once. The
    // raw keys stay valid because m_removedItems owns the same items and both are cleared
    // together.
    if (!m_removedItemKeys.contains(item.get())) {
        m_removedItemKeys.insert(item.get());
        m_removedItems.append(item);
    }
}

void UnifiedRemover::updateListenerForced(bool forced)
{
    const qint64 now = m_clock->monotonicNow();
    // With the last report at 5000, an item removed at 6000 still waits and one at 6001 triggers a
    // report carrying everything gathered since. A forced report goes out even when the batch is
    // empty.
    if (!forced && now - m_pLastListenerUpdate <= ProgressIntervalMs)
        return; // the items wait for a later report
    m_pLastListenerUpdate = now;
    const QList<UnifiedRemoveItemPtr> batch = m_removedItems;
    m_removedItems.clear();
    m_removedItemKeys.clear();
    std::weak_ptr<UnifiedRemoverProgressListener> listener;
    {
        std::lock_guard guard(m_lock);
        listener = m_progressListener;
    }
    platform::onMain([listener, batch] {
        // The listener is locked only on the main thread, right before use; if it has gone, the
        // batch is dropped.
        if (const auto l = listener.lock())
            l->ondidRemoveItems(batch);
    });
}

void UnifiedRemover::doPostRemoveTasks()
{
    QList<UnifiedRemoveErrorInfoPtr> infos;
    {
        std::lock_guard guard(m_lock);
        // The second pass works on a copy, as records it resolves are taken out of
        // m_notRemovedInfo meanwhile.
        infos = m_notRemovedInfo;
    }
    const std::weak_ptr<UnifiedRemover> weakSelf = weak_from_this();
    UnifiedFileRemoverWorker::shared()->checkNotRemovedItems(infos, shared_from_this(), [weakSelf] {
        if (const auto self = weakSelf.lock())
            self->removedProcessFinished();
    });
}

void UnifiedRemover::removedProcessFinished()
{
    const auto self = shared_from_this();
    // Queued rather than run directly, so that resolved records reported before this call are
    // taken up first and make it into the forced last report.
    m_pWorkingQueue.async([self] {
        self->updateListenerForced(true);
        self->onRemoveAllItemsFinished();
    });
}

void UnifiedRemover::askAboutAbilityToRemoveWithTextAboutRemovingOnlyApps(bool onlyApps,
                                                                          std::function<void(bool)> completion)
{
    // In mode 1 the answer is yes without an alert and arrives on the caller's thread before this
    // returns. Any other value asks the user and answers later on the working queue.
    if (UserDefaultsSettings::fileRemoveMode() == 1) {
        if (completion)
            completion(true);
        return;
    }
    // Mode 0: Finder moves what needs more rights, after the user confirmed it.
    const auto self = shared_from_this();
    platform::onMain([self, onlyApps, completion = std::move(completion)] {
        RemovalServices::showConfirmationFinderAlert(self->windowForFinderAlert(), onlyApps, [self, completion](bool ok) {
            self->m_pWorkingQueue.async([completion, ok] {
                if (completion)
                    completion(ok);
            });
        });
    });
}

void UnifiedRemover::onUnifiedRemoveErrorInfosWasResolvedAndRemoved(const QList<UnifiedRemoveErrorInfoPtr> &infos)
{
    const auto self = shared_from_this();
    m_pWorkingQueue.async([self, infos] {
        for (const UnifiedRemoveErrorInfoPtr &info : infos) {
            if (!info)
                continue;
            {
                std::lock_guard guard(self->m_lock);
                // Matches by pointer, so the listener must be given the same record objects that
                // the second pass received, not equal copies.
                self->m_notRemovedInfo.removeAll(info);
            }
            if (info->item()) {
                // The item was already told of its failure in takeUpAnswer(); this second call
                // replaces that outcome with success.
                info->item()->onUnifiedRemoveItemRemoveCompleted(true, std::nullopt);
                self->addRemovedItem(info->item());
            }
        }
        self->updateListenerForced(false);
    });
}

void UnifiedRemover::onRemoveAllItemsFinished()
{
    QSet<QString> paths;
    {
        std::lock_guard guard(m_syncRemovedPaths);
        paths = m_removedPaths;
    }
    // Asked only after the second pass, so the paths include files that were removed there.
    const std::optional<QString> text = HomebrewManager::shared().scriptRemovalTextFor(paths);
    if (!text) {
        finilizeRemoving();
        return;
    }
    const std::weak_ptr<UnifiedRemover> weakSelf = weak_from_this();
    // The callback carries its own copy of the queue, so it can queue the next step without first
    // locking the remover.
    const platform::SerialQueue working = m_pWorkingQueue;
    ScriptPerformerWithCompletion::performWithScript(std::make_shared<CustomBashScript>(*text, false), 60.0,
                                                     [weakSelf, working] {
                                                         working.async([weakSelf] {
                                                             if (const auto self = weakSelf.lock())
                                                                 self->finilizeRemoving();
                                                         });
                                                     });
}

void UnifiedRemover::finilizeRemoving()
{
    const std::weak_ptr<UnifiedRemover> weakSelf = weak_from_this();
    delogAsync()->endLogWithCompletion([weakSelf] {
        if (const auto self = weakSelf.lock())
            self->onRemoveAllItemsFinishedCompletion();
    });
}

void UnifiedRemover::onRemoveAllItemsFinishedCompletion()
{
    const auto self = shared_from_this();
    platform::onMain([self] {
        // Set before the completion runs, so that getNotRemovedInfo() already returns the list
        // inside it.
        self->m_bRemoveFinished = true;
        QList<UnifiedRemoveErrorInfoPtr> infos;
        std::function<void()> completion;
        {
            // The lock is released before the completion is called: the completion may call
            // getNotRemovedInfo(), which takes the same non-recursive mutex and would deadlock.
            std::lock_guard guard(self->m_lock);
            infos = self->m_notRemovedInfo;
            completion = self->m_removeCompletion;
        }
        for (const UnifiedRemoveErrorInfoPtr &info : infos) {
            const auto file = std::dynamic_pointer_cast<UnifiedRemoveFileItem>(info->item());
            // Only file items with a known error are logged; the other records remain available
            // through getNotRemovedInfo().
            if (!file || !info->error())
                continue;
            const platform::Error &error = *info->error();
            const QString suffix = error.underlying()
                                       ? QStringLiteral("; underlyingError %1").arg(error.underlying()->toString())
                                       : QString();
            // All three values go into one arg() call, so a path that itself contains "%2" is not
            // taken for a placeholder, as it would be with chained calls.
            qCWarning(lcUnifiedRemover).noquote()
                << QStringLiteral("try remove \"%1\" ended with error %2%3")
                       .arg(file->getUnifiedRemoveFileItemPath(), error.toString(), suffix);
        }
        RemovalServices::trashMonitor()->cancelExcludeRemovedPaths();
        if (completion)
            completion();
    });
}

void UnifiedRemover::stop()
{
    // The flag is read between items, so removed items still get their second pass, Homebrew step
    // and completion. A stop before the start makes the run hand out nothing and still finish.
    m_bRemoveCanceled = true;
}

} // namespace purgo
