#pragma once

#include "engine/history/model/HRRemovalSessions.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "engine/removal-engine/SharedDocumentEdits.h"
#include "engine/removal-tasks/BashScript.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

/// Putting removed files back from the Trash: the items whose file is still in the Trash get
/// their destination's parent folder made, are moved back, and whatever failed is retried by
/// one administrator script.
///
///     auto restore = std::make_shared<HRRestoreOperationManagerImpl>();
///     restore->restore(items, [](const QList<HRRemovalLogPtr> &all, qint64 notRestored) { ... });
///     // keep `restore` until the completion ran (on the restore's queue)
///
/// The paths come from a log file the user can write, so every stage checks them first
/// (`HRRestorePathGuard`): the file must lie directly in one of this user's Trash folders and
/// its destination inside the root or home, outside any Trash, with no symbolic link among its
/// existing parent folders. A refused item reads "not available" (permission denied), is
/// counted and never reaches a script.
namespace purgo {

/// The stage of a two-stage operation.
enum class HROperationType { regular, script };

/// Runs a script task and reports its result (on any thread). The default hands the script to
/// the shared task runner; tests give a scripted one.
class HRRestoreTasks final
{
public:
    using Completion = std::function<void(const BashTaskExecutionResult &)>;
    using Runner = std::function<void(const BashScriptPtr &, Completion)>;

    HRRestoreTasks() = delete;
    using PlainMove = std::function<platform::Result<void>(const QString &trashedPath, const QString &originalPath)>;

    static void run(const BashScriptPtr &script, Completion completion);
    /// An empty function restores the shared task runner.
    static void setRunnerForTesting(Runner runner);

    /// The plain move of a file back (`platform::Trash::restore`, which never replaces).
    [[nodiscard]] static platform::Result<void> movePlainly(const QString &trashedPath, const QString &originalPath);
    /// Tests only: replaces the plain move; an empty function restores it.
    static void setPlainMoveForTesting(PlainMove move);
};

/// Decides whether a logged item may be moved back. Remembers its answers per item and per
/// folder for the life of the object (the plain stages of one restore); the administrator
/// stages ask a new guard, so that they see the file system as it is right before the script.
/// Thread-safe.
class HRRestorePathGuard final
{
public:
    /// Why an item is refused; nothing when it may be moved.
    [[nodiscard]] std::optional<QString> refusal(const HRRemovalLog &item);
    /// True when `item` may be moved; otherwise marks it not available (permission denied) and
    /// logs one warning.
    [[nodiscard]] bool admit(const HRRemovalLog &item);
    /// The admitted items, in order; the others are marked as `admit` does.
    [[nodiscard]] QList<HRRemovalLogPtr> admitted(const QList<HRRemovalLogPtr> &items);

    /// The folder that contains `path` ("/" for a top-level item).
    [[nodiscard]] static QString parentFolder(const QString &path);

private:
    [[nodiscard]] std::optional<QString> trashFolderRefusal(const QString &folder, const QString &item);
    [[nodiscard]] std::optional<QString> parentChainRefusal(const QString &folder);

    std::mutex m_lock;
    QHash<const HRRemovalLog *, std::optional<QString>> m_items; // item → refusal
    QHash<QString, std::optional<QString>> m_trashFolders;   // folder → refusal
    QHash<QString, std::optional<QString>> m_parentChains;   // folder → refusal
};
using HRRestorePathGuardPtr = std::shared_ptr<HRRestorePathGuard>;

/// Keeps the items whose file is still in the Trash.
class HRSourceExistanceChecker
{
public:
    virtual ~HRSourceExistanceChecker() = default;
    /// The items whose source exists, in order; the others are marked "source not available".
    [[nodiscard]] virtual QList<HRRemovalLogPtr> checkSources(const QList<HRRemovalLogPtr> &of) = 0;
};

/// Existence by `lstat` (a link is the item itself), or, where many items share a folder, by
/// that folder's listing, which answers the same. Stateless.
class HRSourceExistanceCheckerImpl final : public HRSourceExistanceChecker
{
public:
    [[nodiscard]] QList<HRRemovalLogPtr> checkSources(const QList<HRRemovalLogPtr> &of) override;
};

/// One stage of making the destinations' parent folders.
class HRDestinationRestorerOperation
{
public:
    using Completion = std::function<void()>;
    virtual ~HRDestinationRestorerOperation() = default;
    virtual void start(Completion completion) = 0;
    /// The items whose folder could not be made (read after the completion).
    [[nodiscard]] virtual QList<HRRemovalLogPtr> itemsWithError() const = 0;
};
using HRDestinationRestorerOperationPtr = std::shared_ptr<HRDestinationRestorerOperation>;

/// Makes each missing parent folder with its missing parents (default attributes), unless
/// another item of the same restore brings that folder back. Works inside `start`.
class HRDestinationRestorerOperationImpl final : public HRDestinationRestorerOperation
{
public:
    /// `allItems`: every item of the restore (the folders they bring back are not made).
    HRDestinationRestorerOperationImpl(QList<HRRemovalLogPtr> items, QList<HRRemovalLogPtr> allItems, HRRestorePathGuardPtr guard);
    void start(Completion completion) override;
    [[nodiscard]] QList<HRRemovalLogPtr> itemsWithError() const override { return m_itemsWithError; }

    /// True when `folder` is the destination of one of `items` or lies below one.
    [[nodiscard]] static bool isBroughtBack(const QString &folder, const QList<HRRemovalLogPtr> &items);

private:
    const QList<HRRemovalLogPtr> m_items;
    const QList<HRRemovalLogPtr> m_allItems;
    const HRRestorePathGuardPtr m_guard;
    QList<HRRemovalLogPtr> m_itemsWithError;
};

/// Makes the folders with one script, with the user's own rights (root makes no folder a log
/// names); never reports an error itself (a folder that was not made shows up as a failed move).
class HRDestinationRestorerOperationUsingScriptImpl final : public HRDestinationRestorerOperation
{
public:
    explicit HRDestinationRestorerOperationUsingScriptImpl(QList<HRRemovalLogPtr> items) : m_items(std::move(items)) {}
    void start(Completion completion) override;
    [[nodiscard]] QList<HRRemovalLogPtr> itemsWithError() const override { return {}; }

private:
    const QList<HRRemovalLogPtr> m_items;
};

/// Makes the destinations' parent folders: plainly, then by script for what failed.
class HRDestinationRestorerManager final : public std::enable_shared_from_this<HRDestinationRestorerManager>
{
public:
    HRDestinationRestorerManager(QList<HRRemovalLogPtr> items, QList<HRRemovalLogPtr> allItems, HRRestorePathGuardPtr guard);
    /// Returns at once; `completion` runs on the manager's queue.
    void start(std::function<void()> completion);

private:
    void step(HROperationType stage);

    const QList<HRRemovalLogPtr> m_items;
    const QList<HRRemovalLogPtr> m_allItems;
    const HRRestorePathGuardPtr m_guard;
    std::function<void()> m_completion;
    platform::OperationQueue m_internalSerialQ;
    HRDestinationRestorerOperationPtr m_operation;
};

/// One stage of moving the files back.
class HRFileMoveOperation
{
public:
    using Completion = std::function<void()>;
    virtual ~HRFileMoveOperation() = default;
    virtual void start(Completion completion) = 0;
    /// The items to retry or that failed (read after the completion).
    [[nodiscard]] virtual QList<HRRemovalLogPtr> itemsWithError() const = 0;
};
using HRFileMoveOperationPtr = std::shared_ptr<HRFileMoveOperation>;

/// Moves each file back without ever replacing anything. Works inside `start`. A destination
/// that is taken makes the item "not available" (destination used) at once: no script can
/// change that. Any other failure marks it failed (permission denied) for the script stage.
class HRFileMoveOperationImpl final : public HRFileMoveOperation
{
public:
    HRFileMoveOperationImpl(QList<HRRemovalLogPtr> items, HRRestorePathGuardPtr guard);
    void start(Completion completion) override;
    [[nodiscard]] QList<HRRemovalLogPtr> itemsWithError() const override { return m_itemsWithError; }
    /// Items that failed for good: refused, or their destination was taken (never retried).
    [[nodiscard]] QList<HRRemovalLogPtr> settledItems() const { return m_settledItems; }

private:
    const QList<HRRemovalLogPtr> m_items;
    const HRRestorePathGuardPtr m_guard;
    QList<HRRemovalLogPtr> m_itemsWithError;
    QList<HRRemovalLogPtr> m_settledItems;
};

/// Moves the files with one administrator script. Afterwards an item reads restored only when
/// its file left the Trash and its destination exists; "destination used" when the destination
/// exists otherwise; else "permission denied". When the script did not run (rights refused),
/// every item stays as it was and counts as an error.
class HRFileMoveOperationUsingScriptImpl final : public HRFileMoveOperation,
                                                 public std::enable_shared_from_this<HRFileMoveOperationUsingScriptImpl>
{
public:
    explicit HRFileMoveOperationUsingScriptImpl(QList<HRRemovalLogPtr> items) : m_items(std::move(items)) {}
    void start(Completion completion) override;
    [[nodiscard]] QList<HRRemovalLogPtr> itemsWithError() const override;

private:
    const QList<HRRemovalLogPtr> m_items;
    mutable std::mutex m_lock;
    QList<HRRemovalLogPtr> m_itemsWithError;
};

class HRFileMoveOperationManager
{
public:
    virtual ~HRFileMoveOperationManager() = default;
    /// Returns at once; `completion` runs on the manager's queue.
    virtual void start(std::function<void()> completion) = 0;
    /// The items not restored by the last stage that ran, and those refused or whose
    /// destination was taken on the way (read after the completion).
    [[nodiscard]] virtual qint64 itemsWithErrorCount() const = 0;
};

/// Moves plainly, then retries what failed with one script.
class HRFileMoveOperationManagerImpl final : public HRFileMoveOperationManager,
                                             public std::enable_shared_from_this<HRFileMoveOperationManagerImpl>
{
public:
    HRFileMoveOperationManagerImpl(QList<HRRemovalLogPtr> items, HRRestorePathGuardPtr guard);
    void start(std::function<void()> completion) override;
    [[nodiscard]] qint64 itemsWithErrorCount() const override;

private:
    void step(HROperationType stage);

    mutable std::mutex m_lock;
    qint64 m_itemsWithErrorCount = 0;
    qint64 m_settledCount = 0; // destination used: never retried, always counted
    const QList<HRRemovalLogPtr> m_items;
    const HRRestorePathGuardPtr m_guard;
    std::function<void()> m_onAllItemsProcessed;
    HRFileMoveOperationPtr m_fileMoveOperation;
    platform::OperationQueue m_internalSerialQ;
};

class HRRestoreOperationManager
{
public:
    /// All given items (statuses updated) and the number not restored.
    using Completion = std::function<void(const QList<HRRemovalLogPtr> &, qint64)>;
    virtual ~HRRestoreOperationManager() = default;
    /// Returns at once; `completion` runs on the restore's queue.
    virtual void restore(const QList<HRRemovalLogPtr> &items, Completion completion) = 0;
};
using HRRestoreOperationManagerPtr = std::shared_ptr<HRRestoreOperationManager>;

/// Source check and path check, folders, moves (shallowest destination first), what the removal
/// took out of other programs' documents (`SharedDocumentEdits`: a daemon of the system's that
/// its removal switched off is loaded again by an administrator script; a file whose service
/// stays off reads so), then "killall cfprefsd" without waiting. Each step holds the manager
/// weakly.
class HRRestoreOperationManagerImpl final : public HRRestoreOperationManager,
                                            public std::enable_shared_from_this<HRRestoreOperationManagerImpl>
{
public:
    HRRestoreOperationManagerImpl();
    void restore(const QList<HRRemovalLogPtr> &items, Completion completion) override;

    /// `items` ordered by the depth of their destination, shallowest first (stable).
    [[nodiscard]] static QList<HRRemovalLogPtr> shallowestFirst(const QList<HRRemovalLogPtr> &items);

private:
    void checkSources(const QList<HRRemovalLogPtr> &items, Completion completion);
    void restoreDestinations();
    void moveFiles();
    void finish();
    /// Loads the system's daemons that are back and were switched off by their removal, one
    /// administrator script each, from the `next`-th; then `report`.
    void loadSystemJobs(const std::shared_ptr<SharedDocumentEdits::Result> &documents, qsizetype next);
    void report(const SharedDocumentEdits::Result &documents);

    QList<HRRemovalLogPtr> m_initialItems;
    QList<HRRemovalLogPtr> m_items;
    Completion m_onAllItemsProcessed;
    std::shared_ptr<HRFileMoveOperationManagerImpl> m_fileMoveOperation;
    std::shared_ptr<HRDestinationRestorerManager> m_destinationRestorerManager;
    platform::OperationQueue m_internalSerialQ;
    qint64 m_correptedItemsCountAfterSourceChecking = 0;
    HRRestorePathGuardPtr m_guard;
};

} // namespace purgo
