/*
 * Takes the icons of removed applications out of the Dock and records for each item whether that
 * worked. Items are added first, then the backup is made, and only then does the removal run;
 * without a recorded backup it edits nothing. The edits are written back after a delay and checked
 * after another, and a check that disagrees gets one more write-back before the result is final.
 * The relaunch of the Dock is a separate call, to be made after the removal.
 */
#include "platform/Clock.h"
#include "engine/removal-dock/DockItemsRemover.h"

#include "engine/removal-tasks/ScriptObjects.h"
#include "foundation/utilities/AppErrors.h"

namespace purgo {

DockItemsRemover::DockItemsRemover(BackupPathBuilder backupPathBuilder, platform::ClockPtr clock,
                                   std::shared_ptr<DockDefaultsTasks> tasks)
    : m_dockChanger(DockChanger::init(std::move(tasks))),
      m_backupPathBuilder(std::move(backupPathBuilder)),
      m_queue(QueueName, std::move(clock))
{
}

void DockItemsRemover::addDockItems(const QList<UnifiedRemoveDocIconItemPtr> &items)
{
    for (const UnifiedRemoveDocIconItemPtr &item : items) {
        // Null items are dropped here, because the later loops dereference each item unchecked.
        if (item)
            m_dockItems.append(item);
    }
}

void DockItemsRemover::createBackup(std::function<void()> completion)
{
    if (m_dockItems.isEmpty()) {
        if (completion)
            completion();
        return;
    }
    std::optional<QString> built = m_backupPathBuilder ? m_backupPathBuilder() : std::nullopt;
    const QString path = built.value_or(QString());
    // Weak, so a running export does not keep the remover alive; the completion is called even
    // when it is gone.
    std::weak_ptr<DockItemsRemover> weak = weak_from_this();
    m_dockChanger->makeDockBackup(path, [weak, path, completion = std::move(completion)](bool ok) {
        // Only a successful export to a non-empty path is recorded, and `removeOnQueue` refuses to
        // edit without one.
        if (ok && !path.isEmpty()) {
            if (auto self = weak.lock())
                self->m_backupFilePath = path;
        }
        if (completion)
            completion();
    });
}

void DockItemsRemover::removeDockIcons(std::function<void()> completion,
                                       const std::weak_ptr<UnifiedRemoverProgressListener> &progressListener)
{
    // Kept as members because the steps run as separate jobs; a second call before `finish` would
    // replace them.
    m_progressListener = progressListener;
    m_completion = std::move(completion);
    auto self = shared_from_this();
    m_queue.async([self] { self->removeOnQueue(); });
}

void DockItemsRemover::removeOnQueue()
{
    if (!m_backupFilePath) {
        // Without a backup a failed edit could not be undone: the Dock stays as it is, and the
        // icons that stay in it are not reported as removed.
        reportAllItemsNotRemoved();
        finish();
        return;
    }
    // All items are edited in the working copy first, so one write-back covers them.
    for (const UnifiedRemoveDocIconItemPtr &item : m_dockItems)
        m_dockChanger->removeApplicationFromEveryListWithPath(item->getUnifiedRemoveDocIconItemAppPath());
    if (!m_dockChanger->hasChanges()) {
        // None of the applications has a tile left in the Dock.
        reportAllItemsRemoved();
        finish();
        return;
    }
    auto self = shared_from_this();
    m_queue.asyncAfter(FirstWriteDelayMs, [self] {
        self->m_dockChanger->applyChanges(self->m_queue, [self](bool ok) { self->afterWriteBack(ok, true); });
    });
}

void DockItemsRemover::afterWriteBack(bool ok, bool retryAllowed)
{
    // A failed write-back ends the run at once; the retry is for a check that disagrees.
    if (!ok) {
        reportAllItemsNotRemoved();
        finish();
        return;
    }
    auto self = shared_from_this();
    m_queue.asyncAfter(CheckDelayMs, [self, retryAllowed] { self->check(retryAllowed); });
}

void DockItemsRemover::check(bool retryAllowed)
{
    const DockBarIconRemoveValidationResult result = m_dockChanger->validateDockBarIconsRemoval(itemPaths());
    if (retryAllowed && result.kind() != DockBarIconRemoveValidationResult::Kind::success) {
        auto self = shared_from_this();
        m_queue.asyncAfter(RetryDelayMs, [self] {
            // Writes the same working copy again without new edits. Passing `false` makes the next
            // check final.
            self->m_dockChanger->applyChanges(self->m_queue, [self](bool ok) { self->afterWriteBack(ok, false); });
        });
        return;
    }
    switch (result.kind()) {
    case DockBarIconRemoveValidationResult::Kind::success:
        reportAllItemsRemoved();
        break;
    case DockBarIconRemoveValidationResult::Kind::dockBarShouldBeRestored: {
        // Counts for all items, even those whose icon did go, as the restore is meant to bring the
        // old tiles back.
        reportAllItemsNotRemoved();
        auto self = shared_from_this();
        // The restore's completion comes on the main queue; the step's completion follows it.
        m_dockChanger->restoreDockFromBackupFile(*m_backupFilePath, [self] { self->finish(); });
        // Skips the `finish` below, which would complete the step before the restore is over.
        return;
    }
    case DockBarIconRemoveValidationResult::Kind::notRemovedAppsFinded: {
        // These paths keep the spelling `itemPaths` gave them, so an exact match is enough here.
        const QStringList &stayed = result.notRemovedPaths();
        for (const UnifiedRemoveDocIconItemPtr &item : m_dockItems) {
            if (stayed.contains(item->getUnifiedRemoveDocIconItemAppPath()))
                reportNotRemoved(item);
            else
                reportRemoved(item);
        }
        break;
    }
    }
    finish();
}

QStringList DockItemsRemover::itemPaths() const
{
    QStringList paths;
    for (const UnifiedRemoveDocIconItemPtr &item : m_dockItems)
        paths.append(item->getUnifiedRemoveDocIconItemAppPath());
    return paths;
}

void DockItemsRemover::reportRemoved(const UnifiedRemoveDocIconItemPtr &item)
{
    item->onUnifiedRemoveItemRemoveCompleted(true, std::nullopt);
    m_removedItems.append(item);
    // Copied for the closure, which then needs nothing of the remover when it runs on the main
    // queue.
    const std::weak_ptr<UnifiedRemoverProgressListener> listener = m_progressListener;
    const UnifiedRemoveItemPtr removed = item;
    platform::onMain([listener, removed] {
        if (auto alive = listener.lock())
            alive->ondidRemoveItems({removed});
    });
}

// Unlike a removed item, this one is not announced to the listener; it goes into the collected
// errors.
void DockItemsRemover::reportNotRemoved(const UnifiedRemoveDocIconItemPtr &item)
{
    const platform::Error error = ErrorExtra::dockIconWasNotRemoved();
    item->onUnifiedRemoveItemRemoveCompleted(false, error);
    m_notRemovedInfo.append(std::make_shared<const UnifiedRemoveErrorInfo>(item, error));
}

void DockItemsRemover::reportAllItemsRemoved()
{
    for (const UnifiedRemoveDocIconItemPtr &item : m_dockItems)
        reportRemoved(item);
}

void DockItemsRemover::reportAllItemsNotRemoved()
{
    for (const UnifiedRemoveDocIconItemPtr &item : m_dockItems)
        reportNotRemoved(item);
}

void DockItemsRemover::finish()
{
    std::function<void()> completion = std::move(m_completion);
    // A moved-from `std::function` has no specified content, so it is emptied explicitly and
    // cannot be called twice.
    m_completion = nullptr;
    platform::onMain([completion] {
        if (completion)
            completion();
    });
}

void DockItemsRemover::relaunchDockIfNeeded(CompoundBashScript &delayedTasks, const std::function<void()> &completion)
{
    // `false` asks each Dock to quit first; the script is for those that refuse.
    m_dockChanger->relaunchDockIfNeededWithDelayedTasks(delayedTasks, false, completion);
}

} // namespace purgo
