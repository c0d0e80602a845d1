#pragma once

#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "engine/removal-engine/RemovalServices.h"
#include "engine/removal-protocols/UnifiedRemoveProtocols.h"
#include "engine/removal-tasks/AlertSheetHost.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace purgo {

/// Carries out one removal run: removes the items one after another in list order, each to the
/// Trash or permanently as fixed at creation; brackets the run with the removal log; reports
/// removed items in batches (at most one unforced report a second); records every item that
/// stayed; gives the files that failed a second pass with more rights after asking; runs the
/// Homebrew clean-up for the removed paths; tells the Trash monitor to drop its exclusions;
/// then calls the completion on the main thread.
///
///     auto remover = UnifiedRemover::initWithPermanentlyFlag(false);
///     remover->setWindowForFinderAlert(window);
///     remover->removeItems(items, u"main"_s, backupPath, progressListener, [remover] {
///         const auto stayed = *remover->getNotRemovedInfo();
///     });
///
/// A remover serves one run; keep it alive until its completion ran. Start it on the main
/// thread. Progress reports and the completion come on the main thread.
class UnifiedRemover final : public UnifiedRemovedInfoCheckListener,
                             public UnifiedRemoveItemListener,
                             public std::enable_shared_from_this<UnifiedRemover>
{
public:
    /// `clock` drives the progress throttle (the default clock when null).
    [[nodiscard]] static std::shared_ptr<UnifiedRemover> initWithPermanentlyFlag(bool permanently,
                                                                                 platform::ClockPtr clock = {});

    /// Starts the run and returns at once; a remover that was started already ignores it.
    void removeItems(const QList<UnifiedRemoveItemPtr> &items, const std::optional<QString> &context,
                     const std::optional<QString> &createdDockBarBackup,
                     const std::weak_ptr<UnifiedRemoverProgressListener> &listener, std::function<void()> completion);
    /// Hands out no further item; the item under way finishes and the run ends as usual.
    /// Any thread.
    void stop();
    /// Whether the run has items it has not handed out yet (none once stopped): what a stop
    /// now would keep from being removed. Any thread.
    [[nodiscard]] bool hasItemsLeftToHandOut() const { return !m_bRemoveCanceled && !m_allHandedOut; }
    /// Whether a stop kept items of the run from being handed out.
    [[nodiscard]] bool wasStoppedEarly() const { return m_stoppedEarly; }

    /// The records of the items that stayed, once the run is over; nothing before.
    [[nodiscard]] std::optional<QList<UnifiedRemoveErrorInfoPtr>> getNotRemovedInfo() const;
    [[nodiscard]] quint64 getCountOfItems() const { return m_nCountOfItems; }
    [[nodiscard]] bool isAllItemsProcessed() const { return m_isAllItemsProcessed; }
    [[nodiscard]] bool isRemoveFinished() const { return m_bRemoveFinished; }

    [[nodiscard]] std::shared_ptr<AlertSheetHost> windowForFinderAlert() const;
    void setWindowForFinderAlert(const std::weak_ptr<AlertSheetHost> &window);

    [[nodiscard]] bool isNeedRemoveToTrash() const override { return !m_removePermanently; }
    void onUnifiedItem(const UnifiedRemoveItemPtr &item, bool removeCompleted,
                       const std::optional<platform::Error> &error) override;
    void askAboutAbilityToRemoveWithTextAboutRemovingOnlyApps(bool onlyApps, std::function<void(bool)> completion) override;
    void onUnifiedRemoveErrorInfosWasResolvedAndRemoved(const QList<UnifiedRemoveErrorInfoPtr> &infos) override;

    /// The queue labels.
    static inline const QString WorkingQueueName = QStringLiteral("com.quillory.remove.duplicates.work");
    static inline const QString RemoveQueueName = QStringLiteral("com.quillory.remove.duplicates.remover1");
    /// Unforced progress reports are this far apart at least.
    static constexpr qint64 ProgressIntervalMs = 1000;

    UnifiedRemover(bool permanently, platform::ClockPtr clock);

private:
    void handleRemoveItems(const QList<UnifiedRemoveItemPtr> &items,
                           const std::weak_ptr<UnifiedRemoverProgressListener> &listener, std::function<void()> completion);
    void removeNextItem();
    void takeUpAnswer(const UnifiedRemoveItemPtr &item, bool removeCompleted, const std::optional<platform::Error> &error);
    void updateListenerForced(bool forced);
    void addRemovedItem(const UnifiedRemoveItemPtr &item);
    void doPostRemoveTasks();
    void removedProcessFinished();
    void onRemoveAllItemsFinished();
    void finilizeRemoving();
    void onRemoveAllItemsFinishedCompletion();
    [[nodiscard]] std::shared_ptr<RemovalLogWriter> delogAsync();

    // Working queue state.
    int m_nCurrentRemoveItemIndex = -1;
    std::optional<QList<UnifiedRemoveItemPtr>> m_arrItemsForRemove;
    /// The paths of every item of the run: what a restore of the run can bring back.
    QStringList m_runPaths;
    platform::SerialQueue m_pWorkingQueue;
    platform::SerialQueue m_pRemoveQueue1;
    const int m_nCountOfRemoveQueues = 1;
    int m_nCountOfRemoveQueuesThatFinishWork = 0;
    std::atomic<bool> m_bRemoveCanceled = false;
    std::atomic<bool> m_allHandedOut = false; // the last item has been handed out
    std::atomic<bool> m_stoppedEarly = false; // the run ended by a stop with items never handed out
    /// Items handed out by one task of the working queue before the next task continues.
    static constexpr int ItemsPerWorkingTask = 256;
    struct InlineAnswer
    {
        UnifiedRemoveItemPtr item;
        bool removeCompleted = false;
        std::optional<platform::Error> error;
    };
    bool m_handingOut = false;                    // an item is being handed out on the working queue
    std::optional<InlineAnswer> m_answerInline; // its answer, when given before the hand-out returned
    qint64 m_pLastListenerUpdate = 0; // monotonic milliseconds of the clock
    QList<UnifiedRemoveItemPtr> m_removedItems;
    QSet<const UnifiedRemoveItem *> m_removedItemKeys;

    const platform::ClockPtr m_clock;
    const bool m_removePermanently;
    std::atomic<bool> m_started = false;
    std::atomic<bool> m_isAllItemsProcessed = false;
    std::atomic<bool> m_bRemoveFinished = false;
    std::atomic<quint64> m_nCountOfItems = 0;

    mutable std::mutex m_lock; // guards the fields below
    std::weak_ptr<AlertSheetHost> m_windowForFinderAlert;
    std::weak_ptr<UnifiedRemoverProgressListener> m_progressListener;
    std::function<void()> m_removeCompletion;
    QList<UnifiedRemoveErrorInfoPtr> m_notRemovedInfo;
    std::shared_ptr<RemovalLogWriter> m_delogAsync;

    std::mutex m_syncRemovedPaths; // guards m_removedPaths
    QSet<QString> m_removedPaths;
};

} // namespace purgo
