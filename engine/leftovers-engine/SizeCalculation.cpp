#include "engine/leftovers-engine/SizeCalculation.h"

#include "engine/apps/protocols/DependenciesContainerProtocol.h"
#include "engine/leftovers-engine/AppDependenciesList.h"
#include "engine/leftovers-engine/AppDependencyGroup.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/files/DepFileItem.h"
#include "engine/files/FileItem.h"
#include "engine/files/FileItemData.h"
#include "engine/files/SimpleFileTree.h"
#include "engine/files/SimpleSizeCalculation.h"
#include "platform/BatchedMainTasks.h"

#include <QtCore/QScopeGuard>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>

namespace purgo {

namespace {

/// The results of measurements finished on the queue, on their way to the main thread: one
/// main-queue task delivers every result finished by the time it runs, in the order they
/// finished, so that a busy main thread meets one task per turn of its loop instead of one per
/// measurement. Never destroyed: workers may still finish while the process ends.
platform::BatchedMainTasks &finishedMeasurements()
{
    static const auto *const results = new std::shared_ptr<platform::BatchedMainTasks>(
        platform::BatchedMainTasks::make(QStringLiteral("A size result")));
    return **results;
}

/// How long one main-queue turn may go on reporting sizes known in advance before it lets the
/// main queue's other work in.
constexpr auto kReportingTurn = std::chrono::milliseconds(8);
/// How many items of known size a turn may still take once its reporting time is over.
constexpr int kKnownTakenLate = 32;

} // namespace

/// A measurement started ahead of the calculation (measureAhead), shared by the thread that
/// measures and the main thread that takes the result.
struct SizeCalculation::AheadMeasurement
{
    FileItemDataPtr data; // what is measured (the key of the kept measurements)
    std::atomic<bool> cancelled{false};
    std::mutex lock;
    bool done = false; // guarded by lock, as the three below
    std::uint64_t size = 0;
    std::shared_ptr<const SimpleFileTree> tree;
    std::function<void()> whenDone; // set by the main thread while it waits for the result
};

struct SizeCalculation::Report
{
    DepFileItemPtr item;
    FileItemDataPtr data;
    bool ready = false;
    bool deliver = true; // false: a measurement that ended without a size to report
    std::uint64_t size = 0;
    std::shared_ptr<const SimpleFileTree> tree; // a tree measured ahead, set with the size
    AheadPtr ahead;                            // the measurement started ahead this one waits for
};

/// The threads of the calculator's queue that run its measurements. A thread that has measured
/// waits a little for the next measurement before it goes back to the queue's pool: after a scan
/// the main thread hands over thousands of short measurements one by one, and waking a sleeping
/// thread for each costs the main thread more than the measurement itself. So a thread first
/// watches for work for a few tens of microseconds (about the time the main thread takes to
/// hand over the next measurement), then sleeps a few milliseconds, then leaves. Only the
/// threads change: every measurement handed over starts as soon as a thread is free, as on the
/// queue itself, and the calculator still hands over at most four at once.
class SizeMeasurementLanes final : public std::enable_shared_from_this<SizeMeasurementLanes>
{
public:
    explicit SizeMeasurementLanes(platform::DispatchQueue queue) : m_queue(std::move(queue)) {}

    void async(platform::Task block)
    {
        bool startLane = false;
        bool wakeLane = false;
        {
            std::lock_guard guard(m_lock);
            m_blocks.push_back(std::move(block));
            m_blockCount.store(m_blocks.size(), std::memory_order_release);
            // Each waiting block needs a thread of its own: a watching lane, a sleeping one, or
            // a new one. Of the sleeping lanes the caller wakes one at a time; a woken lane
            // wakes the next one when more blocks wait (see serve), so that handing over
            // several blocks costs the caller one wake-up.
            if (m_blocks.size() > m_watchingLanes + m_sleepingLanes)
                startLane = true;
            else if (m_blocks.size() > m_watchingLanes && m_wakesUnderWay == 0)
                wakeLane = takeWake();
        }
        if (wakeLane)
            m_moreWork.notify_one();
        if (startLane)
            m_queue.async([self = shared_from_this()] { self->serve(); });
    }

private:
    void serve()
    {
        std::unique_lock lock(m_lock);
        for (;;) {
            if (!m_blocks.empty()) {
                platform::Task block = std::move(m_blocks.front());
                m_blocks.pop_front();
                m_blockCount.store(m_blocks.size(), std::memory_order_release);
                lock.unlock();
                block();
                block = {}; // what the block holds goes outside the lock
                lock.lock();
                continue;
            }
            ++m_watchingLanes;
            lock.unlock();
            const auto until = std::chrono::steady_clock::now() + kLaneWatch;
            while (m_blockCount.load(std::memory_order_acquire) == 0 && std::chrono::steady_clock::now() < until) {
            }
            lock.lock();
            --m_watchingLanes;
            if (!m_blocks.empty())
                continue;
            ++m_sleepingLanes;
            bool more = false;
            {
                // The wait is not work: the pool may start another thread meanwhile.
                const platform::BlockingScope waiting;
                more = m_moreWork.wait_for(lock, kLaneLinger, [this] { return !m_blocks.empty(); });
            }
            --m_sleepingLanes;
            if (m_wakesUnderWay > 0)
                --m_wakesUnderWay;
            if (!more)
                return;
            // Blocks this lane does not take and no watching lane will: wake the next lane.
            bool wakeNext = false;
            if (m_blocks.size() > 1 + m_watchingLanes + m_wakesUnderWay)
                wakeNext = takeWake();
            if (wakeNext)
                m_moreWork.notify_one();
        }
    }

    // Caller holds the lock. True when a sleeping lane is there to be woken (and counts it).
    bool takeWake()
    {
        if (m_sleepingLanes <= m_wakesUnderWay)
            return false;
        ++m_wakesUnderWay;
        return true;
    }

    static constexpr auto kLaneWatch = std::chrono::microseconds(60);
    static constexpr auto kLaneLinger = std::chrono::milliseconds(3);

    const platform::DispatchQueue m_queue;
    std::mutex m_lock; // Guards the blocks and the counts of lanes.
    std::deque<platform::Task> m_blocks;
    std::atomic<std::size_t> m_blockCount{0}; // m_blocks.size(), for the watching lanes
    std::size_t m_watchingLanes = 0;
    std::size_t m_sleepingLanes = 0;
    std::size_t m_wakesUnderWay = 0; // sleeping lanes woken that have not taken the lock yet
    std::condition_variable m_moreWork;
};

namespace {

bool isSameEntry(const std::weak_ptr<AppsContainer> &passed, const AppsContainerPtr &entry)
{
    return !passed.owner_before(entry) && !entry.owner_before(passed);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// SizeCalculationTask

SizeCalculationTaskPtr SizeCalculationTask::make(platform::DispatchQueue queue, std::shared_ptr<SizeMeasurementLanes> lanes)
{
    return std::make_shared<SizeCalculationTask>(Private{}, std::move(queue), std::move(lanes));
}

void SizeCalculationTask::calculateSizeOfItem(const std::shared_ptr<DepFileItem> &item,
                                              const std::shared_ptr<SizeCalculationTaskDelegate> &delegate)
{
    m_pDelegate = delegate;
    calculateAsyncSizeOfItem(item);
}

void SizeCalculationTask::cancel()
{
    std::lock_guard guard(m_lock);
    m_bIsTaskCanceled = true;
}

bool SizeCalculationTask::isCanceled() const
{
    std::lock_guard guard(m_lock);
    return m_bIsTaskCanceled;
}

void SizeCalculationTask::notifyAboutFinishCalculateData(const std::shared_ptr<DepFileItem> &item, std::uint64_t size)
{
    if (const auto delegate = m_pDelegate.lock())
        delegate->onSizeCalculationTaskComplete(shared_from_this(), item, size);
}

void SizeCalculationTask::calculateAsyncSizeOfItem(const std::shared_ptr<DepFileItem> &item)
{
    const FileItemPtr fileItem = item ? item->getFileItem() : nullptr;
    const FileItemDataPtr data = fileItem ? fileItem->getData() : nullptr;
    if (!fileItem || !data || !data->isNeedCalculateSize()) {
        notifyAboutFinishCalculateData(item, data ? data->getSize() : 0);
        return;
    }
    const QString path = fileItem->buildFullPath();
    auto cache = std::dynamic_pointer_cast<SizeCalculation>(m_pDelegate.lock());
    if (!cache)
        cache = SizeCalculation::GetInstance();
    std::uint64_t cached = 0;
    if (cache->getCachedSize(&cached, path)) {
        notifyAboutFinishCalculateData(item, cached);
        return;
    }
    const bool isFolder = fileItem->isDir();
    const bool withoutTree = fileItem->isPackage() || fileItem->isBackup();
    const bool isLink = fileItem->isSymLink();
    platform::Task measure = [self = shared_from_this(), item, data, path, isFolder, withoutTree, isLink] {
        std::uint64_t size = 0;
        if (isFolder) {
            std::shared_ptr<SimpleFileTree> tree = withoutTree ? nullptr : std::make_shared<SimpleFileTree>();
            size = self->fastFolderSizeOfItemWithPath(path, tree.get());
            if (!self->isCanceled())
                data->setSubItems(std::move(tree));
        } else {
            size = sizeOfFile(path, isLink);
        }
        finishedMeasurements().post([self, item, size] {
            if (self->isCanceled())
                self->notifyAboutFinishCalculateData(nullptr, 0);
            else
                self->notifyAboutFinishCalculateData(item, size);
        });
    };
    if (m_lanes)
        m_lanes->async(std::move(measure));
    else
        m_pThread.async(std::move(measure));
}

std::uint64_t SizeCalculationTask::fastFolderSizeOfItemWithPath(const QString &path, SimpleFileTree *tree) const
{
    return FolderSizeWalk::sizeOfFolder(path, tree, true, [this] { return isCanceled(); }, true);
}

std::uint64_t SizeCalculationTask::sizeOfFile(const QString &path, bool)
{
    return FolderSizeWalk::sizeOfFile(path);
}

// ---------------------------------------------------------------------------------------------
// SizeCalculation

SizeCalculation::SizeCalculation(Private)
    : m_pCalculationSizeThread(QStringLiteral("Size Calculation Queue")),
      m_lanes(std::make_shared<SizeMeasurementLanes>(m_pCalculationSizeThread)),
      m_aheadQueue(QStringLiteral("Size Calculation Queue"), maxMeasurementsAhead)
{
}

std::shared_ptr<SizeCalculation> SizeCalculation::GetInstance()
{
    static const std::shared_ptr<SizeCalculation> instance = make();
    return instance;
}

std::shared_ptr<SizeCalculation> SizeCalculation::make()
{
    return std::make_shared<SizeCalculation>(Private{});
}

void SizeCalculation::calculateSizeOfAppsInList(const SizeCalculationListPtr &list)
{
    m_isCalculating = true;
    if (list && std::find(m_arrListWithApps.begin(), m_arrListWithApps.end(), list) == m_arrListWithApps.end())
        m_arrListWithApps.push_back(list);
    calculateNextItem();
}

void SizeCalculation::forEachWaitingItem(const AppsContainerPtr &item,
                                         const std::function<void(const AppDependencyItemPtr &)> &action) const
{
    const std::shared_ptr<AppDependenciesList> list = item ? item->getDependencies() : nullptr;
    if (!list)
        return;
    for (const QString &name : list->getFastNamesOfGroups()) {
        const AppDependencyGroupPtr group = list->getGroupWithName(name);
        if (!group)
            continue;
        for (std::int64_t index = group->getCountOfItems() - 1; index >= 0; --index)
            if (const AppDependencyItemPtr dependency = group->getItemWithIndex(index))
                action(dependency);
    }
}

void SizeCalculation::calculateWithHighPrioritySizeOfAppItem(const AppsContainerPtr &item)
{
    if (!item || m_arrListWithApps.empty())
        return;
    forEachWaitingItem(item, [this](const AppDependencyItemPtr &dependency) {
        calculateWithHighPrioritySizeOfAppDependencyItem(dependency);
    });
}

void SizeCalculation::calculateWithHighPrioritySizeOfAppDependencyItem(const AppDependencyItemPtr &item)
{
    if (!item || !item->isNeedCalculateSize() || m_arrListWithApps.empty())
        return;
    const DepFileItemPtr &fileItem = item->getDepFileItem();
    if (fileItem && !m_arrItemsInCalculation.contains(fileItem))
        m_arrPriorityItemsForCalculation.insert(fileItem);
}

void SizeCalculation::clearPriorityItems()
{
    cancelPreviousTasks();
    m_arrPriorityItemsForCalculation.clear();
}

void SizeCalculation::setCachedSizes(const std::optional<CachedSizes> &sizes)
{
    std::lock_guard guard(m_aheadLock);
    m_pCachedSizes = sizes;
}

bool SizeCalculation::getCachedSize(std::uint64_t *size, const QString &path) const
{
    std::lock_guard guard(m_aheadLock);
    if (!m_pCachedSizes)
        return false;
    const auto it = m_pCachedSizes->constFind(path);
    if (it == m_pCachedSizes->cend())
        return false;
    if (size)
        *size = std::uint64_t(std::max<qint64>(it.value(), 0));
    return true;
}

void SizeCalculation::cancelPreviousTasks()
{
    m_isCalculating = false;
    for (const SizeCalculationTaskPtr &task : m_arrCalculationTasks)
        task->cancel();
    m_arrCalculationTasks.clear();
    m_arrItemsInCalculation.clear();
    // Sizes measured but not reported yet, and measurements started ahead that were waited for,
    // are kept for when their items are taken again.
    {
        std::lock_guard guard(m_aheadLock);
        for (const ReportPtr &report : m_reports) {
            AheadPtr kept = report->ahead;
            if (kept) {
                std::lock_guard aheadGuard(kept->lock);
                kept->whenDone = nullptr;
            } else if (report->ready && report->deliver) {
                kept = std::make_shared<AheadMeasurement>();
                kept->data = report->data;
                kept->done = true;
                kept->size = report->size;
                kept->tree = report->tree;
            }
            if (kept && report->data)
                m_ahead.emplace(report->data.get(), std::move(kept));
        }
    }
    m_reports.clear();
    m_reportsByTask.clear();
    m_reportsByAhead.clear();
    // The items that were being measured wait again, in whichever application they are.
    m_passedEntries.clear();
}

void SizeCalculation::renewAllItems()
{
    cancelPreviousTasks();
    m_arrItemsInCalculation.clear();
    m_arrPriorityItemsForCalculation.clear();
    m_arrItemsForCalculation.clear();
    m_arrListWithApps.clear();
    dropAheadMeasurements();
}

void SizeCalculation::measureAhead(const std::vector<DepFileItemPtr> &items)
{
    struct Work
    {
        AheadPtr ahead;
        QString path;
        bool isFolder = false;
        bool withTree = false;
    };
    std::vector<Work> work;
    {
        std::lock_guard guard(m_aheadLock);
        for (const DepFileItemPtr &item : items) {
            const FileItemPtr fileItem = item ? item->getFileItem() : nullptr;
            const FileItemDataPtr data = fileItem ? fileItem->getData() : nullptr;
            if (!data || !data->isNeedCalculateSize() || m_ahead.count(data.get()))
                continue;
            QString path = fileItem->buildFullPath();
            // A path met again (under another item) is measured once; a cached one not at all.
            if (path.isEmpty() || m_aheadPaths.contains(path) || (m_pCachedSizes && m_pCachedSizes->contains(path)))
                continue;
            auto ahead = std::make_shared<AheadMeasurement>();
            ahead->data = data;
            m_ahead.emplace(data.get(), ahead);
            m_aheadPaths.insert(path);
            work.push_back(Work{std::move(ahead), std::move(path), fileItem->isDir(), !fileItem->isPackage() && !fileItem->isBackup()});
        }
    }
    if (work.empty())
        return;
    m_aheadQueue.async([work = std::move(work)] {
        for (const Work &next : work) {
            AheadMeasurement &ahead = *next.ahead;
            const auto cancelled = [&ahead] { return ahead.cancelled.load(std::memory_order_relaxed); };
            if (cancelled())
                continue;
            std::shared_ptr<SimpleFileTree> tree = next.isFolder && next.withTree ? std::make_shared<SimpleFileTree>() : nullptr;
            const std::uint64_t size = next.isFolder ? FolderSizeWalk::sizeOfFolder(next.path, tree.get(), true, cancelled,
                                                                                   FolderSizeWalk::KeptListings::leftInPlace)
                                                     : SizeCalculationTask::sizeOfFile(next.path, false);
            if (cancelled())
                continue; // the size may be short; nobody takes it
            std::function<void()> whenDone;
            {
                std::lock_guard guard(ahead.lock);
                ahead.done = true;
                ahead.size = size;
                ahead.tree = std::move(tree);
                whenDone = std::move(ahead.whenDone);
            }
            if (whenDone)
                whenDone();
        }
    });
}

std::size_t SizeCalculation::countOfMeasurementsAhead() const
{
    std::lock_guard guard(m_aheadLock);
    return m_ahead.size();
}

bool SizeCalculation::isMeasuringAhead() const
{
    std::lock_guard guard(m_aheadLock);
    return std::any_of(m_ahead.cbegin(), m_ahead.cend(), [](const auto &entry) {
        std::lock_guard aheadGuard(entry.second->lock);
        return !entry.second->done;
    });
}

SizeCalculation::AheadPtr SizeCalculation::takeAheadMeasurement(const FileItemDataPtr &data)
{
    std::lock_guard guard(m_aheadLock);
    const auto it = m_ahead.find(data.get());
    if (it == m_ahead.end())
        return nullptr;
    AheadPtr ahead = std::move(it->second);
    m_ahead.erase(it);
    return ahead;
}

void SizeCalculation::dropAheadMeasurements()
{
    auto dropped = std::make_shared<std::unordered_map<const FileItemData *, AheadPtr>>(); // let go outside the lock
    QSet<QString> paths;
    {
        std::lock_guard guard(m_aheadLock);
        dropped->swap(m_ahead);
        paths.swap(m_aheadPaths);
    }
    if (dropped->empty())
        return;
    for (const auto &[data, ahead] : *dropped) {
        ahead->cancelled.store(true, std::memory_order_relaxed);
        std::lock_guard guard(ahead->lock);
        ahead->whenDone = nullptr;
    }
    // Their trees are freed on the pool, not on the main thread.
    platform::DispatchQueue::global(platform::QualityOfService::Background).async([dropped] { dropped->clear(); });
}

DepFileItemPtr SizeCalculation::getNextItemDataForCalculate()
{
    OrderedItems *from = &m_arrPriorityItemsForCalculation;
    if (from->empty()) {
        if (m_arrItemsForCalculation.empty())
            findMoreItemsForCalculate();
        if (m_arrItemsForCalculation.empty())
            return nullptr;
        from = &m_arrItemsForCalculation;
    }
    return from->takeFirst();
}

void SizeCalculation::findMoreItemsForCalculate()
{
    // An entry found with nothing waiting keeps nothing waiting until a group takes an item:
    // sizes, once known, stay known, and a measurement that was under way either delivers its
    // size or was cancelled, which forgets the passed entries. So a walk goes past the entries
    // the last walk passed, as long as they come in the same order, without looking into them
    // again; each walk costs what the list holds plus the entries it looks into.
    const std::uint64_t added = AppDependencyGroup::countOfItemsAddedToAnyGroup();
    if (added != m_passedEntriesAddedCount) {
        m_passedEntries.clear();
        m_passedEntriesAddedCount = added;
    }
    // A copy: registering a list from inside a walk must not disturb it.
    const std::vector<SizeCalculationListPtr> lists = m_arrListWithApps;
    for (const SizeCalculationListPtr &list : lists) {
        std::vector<std::weak_ptr<AppsContainer>> &passed = m_passedEntries[list.get()];
        std::size_t index = 0;
        bool inPassedPart = true;
        bool foundAny = false;
        list->iterateAllItemsWithAction([&](const AppsContainerPtr &item, bool *stop) {
            const std::size_t at = index++;
            if (inPassedPart && at < passed.size() && isSameEntry(passed[at], item))
                return;
            if (inPassedPart) {
                inPassedPart = false;
                passed.resize(at);
            }
            const DependenciesContainerProtocolPtr container = item ? item->dependenciesContainer() : nullptr;
            bool found = false;
            if (container && !container->isSizeCalculated()) {
                // All of this application's waiting items are collected; no further one is visited.
                forEachWaitingItem(item, [&](const AppDependencyItemPtr &dependency) {
                    const DepFileItemPtr &fileItem = dependency->getDepFileItem();
                    if (dependency->isNeedCalculateSize() && fileItem && !m_arrItemsInCalculation.contains(fileItem)) {
                        m_arrItemsForCalculation.insert(fileItem);
                        found = true;
                    }
                });
            }
            if (found) {
                foundAny = true;
                *stop = true;
            } else {
                passed.push_back(item);
            }
        });
        if (inPassedPart && index < passed.size())
            passed.resize(index); // the list got shorter
        if (foundAny)
            return;
    }
}

void SizeCalculation::calculateNextItem()
{
    // A report made at once comes back here from inside the loop below; the loop itself goes
    // on with the next item, so that a long run of known sizes does not nest one call per item.
    if (m_inCalculateNextItem)
        return;
    m_inCalculateNextItem = true;
    const auto done = qScopeGuard([this] { m_inCalculateNextItem = false; });
    // Sizes known already are reported for a few milliseconds per turn. After that the turn
    // still starts the measurements its free slots can take, but takes no more than a few items
    // whose sizes are known (those wait for the next turn).
    const auto turnEnds = std::chrono::steady_clock::now() + kReportingTurn;
    bool reporting = true;
    int knownTakenLate = 0;
    const auto goOnLater = qScopeGuard([this, &reporting] {
        if (reporting || m_reports.empty() || !m_reports.front()->ready || m_continuationQueued)
            return;
        m_continuationQueued = true;
        finishedMeasurements().post([weak = weak_from_this()] {
            if (const auto self = weak.lock()) {
                self->m_continuationQueued = false;
                self->calculateNextItem();
            }
        });
    });
    for (;;) {
        if (reporting && deliverReadyReports() > 0 && std::chrono::steady_clock::now() >= turnEnds)
            reporting = false; // the rest in a later turn of the main queue
        if (m_arrCalculationTasks.size() >= maxItemsInCalculation)
            return;
        if (!reporting && !m_reports.empty() && m_reports.back()->ready && ++knownTakenLate > kKnownTakenLate)
            return;
        const DepFileItemPtr item = getNextItemDataForCalculate();
        if (!item) {
            m_isCalculating = false;
            // The lists' sizes are known: what the search's walk kept for them, and what was
            // measured ahead of them, is not needed.
            if (m_arrItemsInCalculation.empty() && !m_arrListWithApps.empty()) {
                FolderSizeWalk::releaseKeptFolders();
                dropAheadMeasurements();
                m_passedEntries.clear();
            }
            return;
        }
        const FileItemPtr fileItem = item->getFileItem();
        const FileItemDataPtr data = fileItem ? fileItem->getData() : nullptr;
        // Taken before (it was asked for first and is still on its way), or known by now.
        if (!data || !data->isNeedCalculateSize() || m_arrItemsInCalculation.contains(item))
            continue;
        auto report = std::make_shared<Report>();
        report->item = item;
        report->data = data;
        m_reports.push_back(report);
        m_arrItemsInCalculation.insert(item);
        if (const AheadPtr ahead = takeAheadMeasurement(data)) {
            std::lock_guard guard(ahead->lock);
            if (ahead->done) {
                report->ready = true;
                report->size = ahead->size;
                report->tree = ahead->tree;
            } else {
                report->ahead = ahead;
                m_reportsByAhead.emplace(ahead.get(), report);
                ahead->whenDone = [weak = weak_from_this(), key = ahead.get()] {
                    finishedMeasurements().post([weak, key] {
                        if (const auto self = weak.lock())
                            self->onAheadMeasurementDone(key);
                    });
                };
            }
            continue;
        }
        const SizeCalculationTaskPtr task = SizeCalculationTask::make(m_pCalculationSizeThread, m_lanes);
        m_arrCalculationTasks.insert(task);
        m_reportsByTask.emplace(task.get(), report);
        task->calculateSizeOfItem(item, shared_from_this());
    }
}

std::size_t SizeCalculation::deliverReadyReports()
{
    std::size_t delivered = 0;
    while (!m_reports.empty() && m_reports.front()->ready) {
        // Out of the reports before anyone hears of it: a listener may cancel them.
        const ReportPtr report = std::move(m_reports.front());
        m_reports.pop_front();
        m_arrItemsInCalculation.erase(report->item);
        if (!report->deliver)
            continue;
        if (report->tree)
            report->data->setSubItems(report->tree);
        report->data->onSizeCalculated(report->size);
        ++delivered;
    }
    return delivered;
}

void SizeCalculation::onSizeCalculationTaskComplete(const SizeCalculationTaskPtr &task, const DepFileItemPtr &item,
                                                    std::uint64_t size)
{
    if (task) {
        m_arrCalculationTasks.erase(task);
        const auto it = m_reportsByTask.find(task.get());
        if (it != m_reportsByTask.end()) {
            const ReportPtr report = it->second;
            m_reportsByTask.erase(it);
            report->ready = true;
            report->deliver = item != nullptr;
            report->size = size;
        }
    }
    calculateNextItem();
}

void SizeCalculation::onAheadMeasurementDone(const AheadMeasurement *ahead)
{
    const auto it = m_reportsByAhead.find(ahead);
    if (it == m_reportsByAhead.end())
        return;
    const ReportPtr report = it->second;
    m_reportsByAhead.erase(it);
    {
        std::lock_guard guard(report->ahead->lock);
        report->size = report->ahead->size;
        report->tree = report->ahead->tree;
    }
    report->ahead.reset();
    report->ready = true;
    calculateNextItem();
}

} // namespace purgo
