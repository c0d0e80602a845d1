#pragma once

#include "engine/apps/protocols/AppsContainer.h"
#include "platform/Dispatch.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <cstdint>
#include <deque>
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
class FileItemData;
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
/// A scan hands over the items it finds as it finds them (`measureAhead`): they are measured
/// at once on the pool, several side by side, while the scan goes on, and each result is kept
/// until the calculation comes to its item, which then takes it as a size known in advance. So
/// the sizes reach the lists as they always did, after the scan and in the calculation's order,
/// but hardly any has to be measured by then.
///
/// Items are taken in a fixed order (priority items in the order asked, then each application's
/// waiting items in the walking order), and their sizes are reported in the order taken,
/// whichever measurement finishes first: the same lists give the same reports in the same order
/// whether the sizes were measured ahead or not. Results come back to the main thread in one
/// main-queue task for all that finished by then, and a run of sizes known in advance is
/// reported a few milliseconds' worth per main-queue turn, so that other main-queue work comes in
/// between.
///
///     SizeCalculation::GetInstance()->calculateSizeOfAppsInList(appsList);
///
/// Main thread only, apart from `measureAhead`: the sets and the flag have no lock; results
/// come back on the main queue.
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
    void setCachedSizes(const std::optional<CachedSizes> &sizes);
    /// True and the size when exactly that path is cached; `size` may be null.
    [[nodiscard]] bool getCachedSize(std::uint64_t *size, const QString &path) const;
    [[nodiscard]] bool isCalculating() const { return m_isCalculating; }

    /// From any thread: starts measuring these items now, side by side on the pool, unless their
    /// size is known, cached or already being measured ahead. A result is kept, unreported, until
    /// the calculation takes its item (or until the lists' sizes are all known, or everything is
    /// cancelled); a measurement still under way then is waited for, not started again.
    void measureAhead(const std::vector<std::shared_ptr<DepFileItem>> &items);
    /// Measurements started ahead that no calculation has taken yet (tests).
    [[nodiscard]] std::size_t countOfMeasurementsAhead() const;
    /// Whether one of those is still under way (tests).
    [[nodiscard]] bool isMeasuringAhead() const;
    /// The most measured ahead at once.
    static constexpr int maxMeasurementsAhead = 4;
    void setIsCalculating(bool calculating) { m_isCalculating = calculating; }

    void onSizeCalculationTaskComplete(const SizeCalculationTaskPtr &task, const std::shared_ptr<DepFileItem> &item,
                                       std::uint64_t size) override;

    /// Measurements under way (tests).
    [[nodiscard]] std::size_t countOfRunningTasks() const { return m_arrCalculationTasks.size(); }
    /// The most measured at once.
    static constexpr std::size_t maxItemsInCalculation = 4;

private:
    struct AheadMeasurement;
    using AheadPtr = std::shared_ptr<AheadMeasurement>;
    /// An item taken, waiting for its size to be reported in the order taken.
    struct Report;
    using ReportPtr = std::shared_ptr<Report>;

    void cancelPreviousTasks();
    void renewAllItems();
    [[nodiscard]] std::shared_ptr<DepFileItem> getNextItemDataForCalculate();
    void findMoreItemsForCalculate();
    void calculateNextItem();
    /// Reports the sizes at the front of the reports that are known, in the order taken; how
    /// many it reported.
    std::size_t deliverReadyReports();
    void onAheadMeasurementDone(const AheadMeasurement *ahead);
    /// The measurement started ahead for the data, taken out of the kept ones; null when none.
    [[nodiscard]] AheadPtr takeAheadMeasurement(const std::shared_ptr<FileItemData> &data);
    /// Forgets the measurements started ahead, stopping those under way.
    void dropAheadMeasurements();
    /// The entry's dependency items that still need a size, in the walking order.
    void forEachWaitingItem(const AppsContainerPtr &item,
                            const std::function<void(const std::shared_ptr<AppDependencyItem> &)> &action) const;

    /// Items in the order they are to be taken, each once.
    class OrderedItems final
    {
    public:
        [[nodiscard]] bool empty() const { return m_order.empty(); }
        void insert(const std::shared_ptr<DepFileItem> &item)
        {
            if (m_members.insert(item).second)
                m_order.push_back(item);
        }
        [[nodiscard]] std::shared_ptr<DepFileItem> takeFirst()
        {
            std::shared_ptr<DepFileItem> first = std::move(m_order.front());
            m_order.pop_front();
            m_members.erase(first);
            return first;
        }
        void clear()
        {
            m_order.clear();
            m_members.clear();
        }

    private:
        std::deque<std::shared_ptr<DepFileItem>> m_order;
        std::unordered_set<std::shared_ptr<DepFileItem>> m_members;
    };

    platform::ConcurrentQueue m_pCalculationSizeThread;
    const std::shared_ptr<SizeMeasurementLanes> m_lanes;
    std::unordered_set<SizeCalculationTaskPtr> m_arrCalculationTasks;
    /// The items taken whose size is not reported yet.
    std::unordered_set<std::shared_ptr<DepFileItem>> m_arrItemsInCalculation;
    OrderedItems m_arrPriorityItemsForCalculation;
    OrderedItems m_arrItemsForCalculation;
    std::vector<SizeCalculationListPtr> m_arrListWithApps;
    /// The items taken, in the order taken, until their sizes are reported.
    std::deque<ReportPtr> m_reports;
    std::unordered_map<const SizeCalculationTask *, ReportPtr> m_reportsByTask;
    std::unordered_map<const AheadMeasurement *, ReportPtr> m_reportsByAhead;
    /// Whether a main-queue task to go on with the reports is queued.
    bool m_continuationQueued = false;

    /// The queue of the measurements started ahead (at most maxMeasurementsAhead at once).
    platform::ConcurrentQueue m_aheadQueue;
    mutable std::mutex m_aheadLock; // Guards the two below and the cached sizes.
    std::unordered_map<const FileItemData *, AheadPtr> m_ahead;
    QSet<QString> m_aheadPaths;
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
