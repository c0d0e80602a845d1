#pragma once

#include <QtCore/QString>

#include <atomic>
#include <cstdint>
#include <memory>

namespace purgo {

class SimpleSizeCalculationTask;
using SimpleSizeCalculationTaskPtr = std::shared_ptr<SimpleSizeCalculationTask>;

/// Hears, on the main thread, that a task's size is known.
class SimpleSizeCalculationTaskListener
{
public:
    virtual ~SimpleSizeCalculationTaskListener() = default;
    virtual void onSimpleSizeCalculationTaskComplete(const SimpleSizeCalculationTaskPtr &task) = 0;
};

/// One path to measure with `SimpleSizeCalculation`.
class SimpleSizeCalculationTask final
{
public:
    SimpleSizeCalculationTask() = default;
    SimpleSizeCalculationTask(std::shared_ptr<SimpleSizeCalculationTaskListener> listener, QString path)
        : listener(std::move(listener)), itemPath(std::move(path))
    {
    }
    SimpleSizeCalculationTask(const SimpleSizeCalculationTask &) = delete;
    SimpleSizeCalculationTask &operator=(const SimpleSizeCalculationTask &) = delete;

    [[nodiscard]] std::uint64_t itemSize() const { return m_itemSize.load(std::memory_order_acquire); }
    void setItemSize(std::uint64_t size) { m_itemSize.store(size, std::memory_order_release); }
    /// What the path holds, counted as the list counts the files of an application's item: 1 for
    /// a file, a link, a package, a backup folder or nothing at the path; for another folder, 1
    /// and every entry below it that its tree would hold (see `FolderSizeWalk`). Known with the
    /// size when `countsEntries`; 1 otherwise.
    [[nodiscard]] std::int64_t itemDeepCount() const { return m_itemDeepCount.load(std::memory_order_acquire); }
    void setItemDeepCount(std::int64_t count) { m_itemDeepCount.store(count, std::memory_order_release); }

    /// Told when the size is known (held strongly until then). Set before `addTask`.
    std::shared_ptr<SimpleSizeCalculationTaskListener> listener;
    /// The path to measure. Set before `addTask`.
    QString itemPath;
    /// Measures as the list's own size calculation does: ".DS_Store" files count nothing. Where a
    /// size is shown beside the list's for the same files (the leftovers of a trashed
    /// application), it is the same size. Set before `addTask`.
    bool measuresAsTheList = false;
    /// Counts the entries of a folder in the same walk as its size (`itemDeepCount`). Set before
    /// `addTask`.
    bool countsEntries = false;

private:
    std::atomic<std::uint64_t> m_itemSize{0};
    std::atomic<std::int64_t> m_itemDeepCount{1};
};

} // namespace purgo
