#pragma once

#include "apps/protocols/AppsContainer.h"
#include "platform/Dispatch.h"

#include <QtCore/QHash>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace purgo {

class AppDependencyItem;
class DepFileItem;
class SimpleFileTree;
class SizeCalculationTask;
using SizeCalculationTaskPtr = std::shared_ptr<SizeCalculationTask>;
class SizeMeasurementLanes;

/// What the size calculation asks of an applications list: its entries, one by one, until the
/// action sets the stop flag. The applications list implements it.
class SizeCalculationList
{
public:
    virtual ~SizeCalculationList() = default;
    virtual void iterateAllItemsWithAction(const std::function<void(const AppsContainerPtr &item, bool *stop)> &action) const = 0;
};
using SizeCalculationListPtr = std::shared_ptr<SizeCalculationList>;

class SizeCalculationTaskDelegate
{
public:
    virtual ~SizeCalculationTaskDelegate() = default;
    /// `item` is null for a cancelled task.
    virtual void onSizeCalculationTaskComplete(const SizeCalculationTaskPtr &task, const std::shared_ptr<DepFileItem> &item,
                                               std::uint64_t size) = 0;
};

/// One measurement of one dependency file item on the calculator's queue; a folder also gets
/// its file tree (packages and backups none). The result comes back once, on the main queue
/// (at once, on the caller's thread, when the size is already known or cached).
class SizeCalculationTask final : public std::enable_shared_from_this<SizeCalculationTask>
{
    struct Private
    {
    };

public:
    SizeCalculationTask(Private, platform::DispatchQueue queue, std::shared_ptr<SizeMeasurementLanes> lanes)
        : m_pThread(std::move(queue)), m_lanes(std::move(lanes))
    {
    }
    /// `initWithWorkThread:`. With `lanes` (made over the same queue) the measurement runs on a
    /// thread of the queue that has just measured, when one is free.
    [[nodiscard]] static SizeCalculationTaskPtr make(platform::DispatchQueue queue, std::shared_ptr<SizeMeasurementLanes> lanes = {});

    /// Keeps the delegate weakly and starts the measurement.
    void calculateSizeOfItem(const std::shared_ptr<DepFileItem> &item, const std::shared_ptr<SizeCalculationTaskDelegate> &delegate);
    void cancel();
    [[nodiscard]] bool isCanceled() const;
    void notifyAboutFinishCalculateData(const std::shared_ptr<DepFileItem> &item, std::uint64_t size);

    /// The folder's size without ".DS_Store" files, filling `tree` when given; 0 once cancelled.
    [[nodiscard]] std::uint64_t fastFolderSizeOfItemWithPath(const QString &path, SimpleFileTree *tree) const;
    /// The allocated size the file system reports for the item itself (a link is not followed).
    [[nodiscard]] static std::uint64_t sizeOfFile(const QString &path, bool isSymbolicLink);

private:
    void calculateAsyncSizeOfItem(const std::shared_ptr<DepFileItem> &item);

    mutable std::mutex m_lock; // Guards the flag.
    bool m_bIsTaskCanceled = false;
    const platform::DispatchQueue m_pThread;
    const std::shared_ptr<SizeMeasurementLanes> m_lanes;
    std::weak_ptr<SizeCalculationTaskDelegate> m_pDelegate;
};

/// The process-wide background measurement of the files that the applications list shows:
/// it works through the registered lists one application at a time, measures every dependency
/// file item whose size is unknown (at most four at once, on the concurrent queue "Size
/// Calculation Queue"), lets the details pane and the removal review push items to the front,
/// and takes sizes known in advance (the Spotlight search's) without touching the disk.
///
/// The limit of four and the report of every result through the main queue before the next
/// measurement starts are deliberate: the disk is never asked for more than four sizes at once,
/// and the sets stay on the main thread without locks. After a scan most measurements read what
/// the search's walk kept and take a fraction of a millisecond, so the pace is set by the two
/// hand-offs between threads per item (slower the busier the machine), not by the disk. Results
/// that finish while the main thread is busy come back together, in one main-queue task, in the
/// order they finished.
///
///     SizeCalculation::GetInstance()->calculateSizeOfAppsInList(appsList);
///
/// Main thread only: the sets and the flag have no lock; results come back on the main queue.
class SizeCalculation final : public SizeCalculationTaskDelegate, public std::enable_shared_from_this<SizeCalculation>
{
    struct Private
    {
    };

public:
    using CachedSizes = QHash<QString, qint64>;

    explicit SizeCalculation(Private);
    [[nodiscard]] static std::shared_ptr<SizeCalculation> GetInstance();
    /// A calculator of its own (tests, benchmarks).
    [[nodiscard]] static std::shared_ptr<SizeCalculation> make();

    /// Registers the list (once) and starts; `isCalculating` becomes true.
    void calculateSizeOfAppsInList(const SizeCalculationListPtr &list);
    /// Puts the entry's waiting file items before all others; starts nothing.
    void calculateWithHighPrioritySizeOfAppItem(const AppsContainerPtr &item);
    void calculateWithHighPrioritySizeOfAppDependencyItem(const std::shared_ptr<AppDependencyItem> &item);
    /// Cancels the running measurements and forgets the priority items.
    void clearPriorityItems();
    void startCalculate() { calculateNextItem(); }
    /// Cancels everything and forgets the lists: nothing is measured until a list is registered.
    void cancelAllCalculations() { renewAllItems(); }
    void setCachedSizes(const std::optional<CachedSizes> &sizes) { m_pCachedSizes = sizes; }
    /// True and the size when exactly that path is cached; `size` may be null.
    [[nodiscard]] bool getCachedSize(std::uint64_t *size, const QString &path) const;
    [[nodiscard]] bool isCalculating() const { return m_isCalculating; }
    void setIsCalculating(bool calculating) { m_isCalculating = calculating; }

    void onSizeCalculationTaskComplete(const SizeCalculationTaskPtr &task, const std::shared_ptr<DepFileItem> &item,
                                       std::uint64_t size) override;

    /// Measurements under way (tests).
    [[nodiscard]] std::size_t countOfRunningTasks() const { return m_arrCalculationTasks.size(); }
    /// The most measured at once.
    static constexpr std::size_t maxItemsInCalculation = 4;

private:
    void cancelPreviousTasks();
    void renewAllItems();
    [[nodiscard]] std::shared_ptr<DepFileItem> getNextItemDataForCalculate();
    void findMoreItemsForCalculate();
    void calculateNextItem();
    /// The entry's dependency items that still need a size, in the walking order.
    void forEachWaitingItem(const AppsContainerPtr &item,
                            const std::function<void(const std::shared_ptr<AppDependencyItem> &)> &action) const;

    platform::ConcurrentQueue m_pCalculationSizeThread;
    const std::shared_ptr<SizeMeasurementLanes> m_lanes;
    std::unordered_set<SizeCalculationTaskPtr> m_arrCalculationTasks;
    std::unordered_set<std::shared_ptr<DepFileItem>> m_arrItemsInCalculation;
    std::unordered_set<std::shared_ptr<DepFileItem>> m_arrPriorityItemsForCalculation;
    std::unordered_set<std::shared_ptr<DepFileItem>> m_arrItemsForCalculation;
    std::vector<SizeCalculationListPtr> m_arrListWithApps;
    std::optional<CachedSizes> m_pCachedSizes;
    /// Per registered list, the entries the last search for waiting items went past, in walking
    /// order: each had nothing waiting (see findMoreItemsForCalculate).
    std::unordered_map<const SizeCalculationList *, std::vector<std::weak_ptr<AppsContainer>>> m_passedEntries;
    /// The groups' count of added items when the passed entries were last valid.
    std::uint64_t m_passedEntriesAddedCount = 0;
    bool m_isCalculating = false;
    bool m_inCalculateNextItem = false;
};

} // namespace purgo
