#pragma once

#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "engine/removal-dock/DockChanger.h"
#include "engine/removal-protocols/UnifiedRemoveProtocols.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace purgo {

class CompoundBashScript;

/// The Dock-icon step of one removal: backs the Dock preferences up, drops the tiles of the
/// removed applications through an editor of its own, writes the preferences back, reads them
/// again to check the outcome, tries once more when the check fails, restores the backup when
/// the Dock ended up in an unexpected state, and reports for every item whether its icon went.
///
///     auto dock = std::make_shared<DockItemsRemover>(RemovalServices::buildDockBackupPlistFilePath);
///     dock->addDockItems(items);
///     dock->createBackup([=] {
///         ...   // files removed, then:
///         dock->removeDockIcons([=] { read dock->notRemovedInfo(); }, listener);
///     });
///
/// Without a backup the Dock is not touched and every item is reported not removed. The
/// edits, delayed write-backs and checks run on the remover's serial queue, whose timers use the
/// given clock; the item callbacks run there too, the listener and the completion on the main
/// queue. One remover serves one removal.
class DockItemsRemover final : public std::enable_shared_from_this<DockItemsRemover>
{
public:
    /// Where a backup of this removal goes; nothing when there is no such place.
    using BackupPathBuilder = std::function<std::optional<QString>()>;

    /// Creates the editor now, so its initial state is the Dock at this moment.
    explicit DockItemsRemover(BackupPathBuilder backupPathBuilder = {}, platform::ClockPtr clock = {},
                              std::shared_ptr<DockDefaultsTasks> tasks = {});

    void addDockItems(const QList<UnifiedRemoveDocIconItemPtr> &items);
    [[nodiscard]] bool hasDockItems() const { return !m_dockItems.isEmpty(); }

    /// Backs the Dock up when there are items; `completion` runs afterwards (at once without items).
    void createBackup(std::function<void()> completion);
    /// Removes the icons; `completion` runs exactly once, on the main queue.
    void removeDockIcons(std::function<void()> completion,
                         const std::weak_ptr<UnifiedRemoverProgressListener> &progressListener = {});
    /// Hands the relaunch to the editor (without the script variant); `completion` runs before
    /// this returns.
    void relaunchDockIfNeeded(CompoundBashScript &delayedTasks, const std::function<void()> &completion);

    [[nodiscard]] const std::optional<QString> &backupFilePath() const { return m_backupFilePath; }
    void setBackupFilePath(const std::optional<QString> &path) { m_backupFilePath = path; }
    /// Complete once the completion of `removeDockIcons` ran.
    [[nodiscard]] const QList<UnifiedRemoveItemPtr> &removedItems() const { return m_removedItems; }
    [[nodiscard]] const QList<UnifiedRemoveErrorInfoPtr> &notRemovedInfo() const { return m_notRemovedInfo; }
    [[nodiscard]] const std::shared_ptr<DockChanger> &dockChanger() const { return m_dockChanger; }

    static inline const QString QueueName = QStringLiteral("com.quillory.dockitemsRemover.queue");
    static constexpr qint64 FirstWriteDelayMs = 3000;
    static constexpr qint64 CheckDelayMs = 1000;
    static constexpr qint64 RetryDelayMs = 2000;

private:
    void removeOnQueue();
    void afterWriteBack(bool ok, bool retryAllowed);
    void check(bool retryAllowed);
    [[nodiscard]] QStringList itemPaths() const;
    void reportRemoved(const UnifiedRemoveDocIconItemPtr &item);
    void reportNotRemoved(const UnifiedRemoveDocIconItemPtr &item);
    void reportAllItemsRemoved();
    void reportAllItemsNotRemoved();
    void finish();

    const std::shared_ptr<DockChanger> m_dockChanger;
    QList<UnifiedRemoveDocIconItemPtr> m_dockItems;
    std::optional<QString> m_backupFilePath;
    const BackupPathBuilder m_backupPathBuilder;
    platform::SerialQueue m_queue;
    QList<UnifiedRemoveItemPtr> m_removedItems;
    QList<UnifiedRemoveErrorInfoPtr> m_notRemovedInfo;
    std::weak_ptr<UnifiedRemoverProgressListener> m_progressListener;
    std::function<void()> m_completion;
};

} // namespace purgo
