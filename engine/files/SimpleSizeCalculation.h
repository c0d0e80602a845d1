#pragma once

#include "engine/files/ObjectsProcessor.h"
#include "engine/files/SimpleSizeCalculationTask.h"

#include <QtCore/QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace purgo {

class SimpleFileTree;

/// The deep folder measurement that the size calculators share: every entry below the folder,
/// pre-order, links never followed.
///
/// - Every non-folder entry adds its allocated size (st_blocks × 512; a symbolic link its own).
/// - A folder adds nothing itself; a folder hard link (two or more links to one folder) is not
///   descended into.
/// - With `skipTrashLog`, ".DS_Store" entries are neither counted nor put into the tree.
/// - With a tree, every entry goes into it, except what lies inside a package or a backup folder:
///   those appear as single entries while their contents still count.
/// - `isCancelled`, when given, is asked before each entry; a cancelled walk answers 0.
class FolderSizeWalk final
{
public:
    FolderSizeWalk() = delete;

    [[nodiscard]] static std::uint64_t sizeOfFolder(const QString &path, SimpleFileTree *tree, bool skipTrashLog,
                                                    const std::function<bool()> &isCancelled);
    /// As above; with `useKeptFolders`, a folder the applications search's walk kept (see
    /// `MetadataQuery::setKeepsFolderListings`) is measured from its listing instead of being read
    /// again, and the listing is dropped. Same answer and tree as a read of the disk at the time of
    /// the walk.
    [[nodiscard]] static std::uint64_t sizeOfFolder(const QString &path, SimpleFileTree *tree, bool skipTrashLog,
                                                    const std::function<bool()> &isCancelled, bool useKeptFolders);
    /// What a measurement does with the folders the applications search's walk kept.
    enum class KeptListings {
        unused,      // reads the disk
        taken,       // measures from them and drops them (as `useKeptFolders` above)
        leftInPlace, // measures from them and leaves them for whatever reads them next
    };
    /// With `entries`, also counts what a tree of the walk would hold (as above: nothing inside a
    /// package or a backup folder), whether or not a tree is given; ".DS_Store" entries never
    /// count, whatever `skipTrashLog`. It is set to 0 for a cancelled walk or a folder that cannot
    /// be opened.
    [[nodiscard]] static std::uint64_t sizeOfFolder(const QString &path, SimpleFileTree *tree, bool skipTrashLog,
                                                    const std::function<bool()> &isCancelled, KeptListings kept,
                                                    std::int64_t *entries = nullptr);
    /// Drops every folder the walk kept (the measurements they were kept for are done); the
    /// memory is given back on a thread of the pool.
    static void releaseKeptFolders();
    /// The allocated size the file system reports for the item itself; 0 when none.
    [[nodiscard]] static std::uint64_t sizeOfFile(const QString &path);
};

/// The process-wide measurer of plain paths: four workers measure the added tasks, newest first,
/// and each task's listener hears on the main thread. A calculator lives as long as its owner
/// holds it; letting it go drops its waiting tasks and ends its workers.
///
///     auto task = std::make_shared<SimpleSizeCalculationTask>(listener, path);
///     SimpleSizeCalculation::GetInstance()->addTask(task);   // listener: itemSize() is known
///
/// Thread-safe. ".DS_Store" files count here (unlike the list's own size calculation), except for
/// a task that `measuresAsTheList`.
class SimpleSizeCalculation final : public ObjectProcessorDelegate,
                                    public ObjectProcessorWorker,
                                    public std::enable_shared_from_this<SimpleSizeCalculation>
{
    struct Private
    {
    };

public:
    explicit SimpleSizeCalculation(Private) {}
    SimpleSizeCalculation(const SimpleSizeCalculation &) = delete;
    SimpleSizeCalculation &operator=(const SimpleSizeCalculation &) = delete;

    [[nodiscard]] static std::shared_ptr<SimpleSizeCalculation> GetInstance();
    /// A calculator of its own (tests, tools) with four started workers.
    [[nodiscard]] static std::shared_ptr<SimpleSizeCalculation> make();

    /// Queues the task; null is ignored.
    void addTask(const SimpleSizeCalculationTaskPtr &task);
    /// Drops the waiting tasks and stops the workers after their current task; tasks added
    /// later are measured.
    void cancelAllTasks();

    /// A worker that reaches this calculation weakly: the calculation owns the processor that
    /// holds the workers, so a calculation of its own is freed when its owner lets it go.
    [[nodiscard]] std::shared_ptr<ObjectProcessorWorker> createWorker() override;
    void onObjectsProcessorWorkBegin(ObjectsProcessor &) override {}
    void onObjectsProcessorWorkCompleted(ObjectsProcessor &) override {}
    /// Measures one task (other objects are ignored) and tells its listener on the main thread.
    void performWorkForObject(const std::any &object) override;

    /// The folder's size with ".DS_Store" files counted, no tree, no cancellation.
    [[nodiscard]] static std::uint64_t fastFolderSizeOfItemWithPath(const QString &path);
    [[nodiscard]] static std::uint64_t sizeOfFile(const QString &path) { return FolderSizeWalk::sizeOfFile(path); }

    [[nodiscard]] const std::shared_ptr<ObjectsProcessor> &processor() const { return m_pProcessor; }

private:
    std::shared_ptr<ObjectsProcessor> m_pProcessor;
};

} // namespace purgo
