#pragma once

#include "platform/Error.h"
#include "engine/removal-engine/RootFileRemover.h"
#include "engine/removal-protocols/UnifiedRemoveWorkers.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace purgo {

/// Removes one file or folder at a time, to the Trash or permanently as the listener's run
/// wants, on the caller's thread; afterwards selects the failed files that the second pass may
/// still remove and hands them to the root-file remover.
///
/// Keeps no state between calls except its root-file remover.
class UnifiedFileRemoverWorker final : public UnifiedFileRemover
{
public:
    /// The file operations (tests replace them to make a file resist).
    struct FileOperations
    {
        std::function<platform::Result<QString>(const QString &)> moveToTrash;
        std::function<platform::Result<void>(const QString &)> removeItem;
    };

    UnifiedFileRemoverWorker();

    /// The shared worker, made on first use.
    [[nodiscard]] static std::shared_ptr<UnifiedFileRemoverWorker> shared();

    void removeItem(const UnifiedRemoveFileItemPtr &item, const UnifiedRemoveItemListenerPtr &listener) override;

    void recycleItem(const UnifiedRemoveFileItemPtr &item, const UnifiedRemoveItemListenerPtr &listener);
    void deleteItem(const UnifiedRemoveFileItemPtr &item, const UnifiedRemoveItemListenerPtr &listener);
    static void notifyListenerThatItemRemoveSucceed(const UnifiedRemoveItemListenerPtr &listener,
                                                    const UnifiedRemoveFileItemPtr &item);
    static void onDuplicateItemRemoveFailed(const UnifiedRemoveFileItemPtr &item,
                                            const std::optional<platform::Error> &error,
                                            const UnifiedRemoveItemListenerPtr &listener);

    /// The second pass, once after the run with all its error records: asks the listener, then
    /// lets the root-file remover take the files that may be removed with more rights.
    void checkNotRemovedItems(const QList<UnifiedRemoveErrorInfoPtr> &infos,
                              const UnifiedRemovedInfoCheckListenerPtr &listener, std::function<void()> completion);
    /// True when every item with a path is an application bundle (true for none).
    [[nodiscard]] static bool isOnlyAppsIn(const QList<RootFileRemoveItemPtr> &items);
    /// A root-file item for a record of a file that the second pass may take; null otherwise.
    [[nodiscard]] static RootFileRemoveItemPtr generateFinderRemoverItemFromErrorInfo(const UnifiedRemoveErrorInfoPtr &info,
                                                                                      bool permanently);

    [[nodiscard]] const std::shared_ptr<RootFileRemover> &rootRemover() const { return m_rootRemover; }
    void setFileOperationsForTesting(FileOperations operations);

private:
    [[nodiscard]] FileOperations fileOperations() const;

    std::shared_ptr<RootFileRemover> m_rootRemover;
    mutable std::mutex m_operationsLock;
    FileOperations m_operations;
};

/// Removes a group item through its members (a browser extension and its files): reports once
/// for the group, success when every member succeeded, failure at the first member's failure.
class UnifiedMultiItemRemover final : public UnifiedRemoveItemListener,
                                      public std::enable_shared_from_this<UnifiedMultiItemRemover>
{
public:
    /// Starts the removal of every member at once. A group without members succeeds at once.
    [[nodiscard]] static std::shared_ptr<UnifiedMultiItemRemover> make(const UnifiedRemoveItemListenerPtr &targetListener,
                                                                       const UnifiedRemoveItemPtr &targetRemoveItem,
                                                                       const QList<UnifiedRemoveItemPtr> &itemsToBeRemoved);

    void onUnifiedItem(const UnifiedRemoveItemPtr &item, bool removeCompleted,
                       const std::optional<platform::Error> &error) override;
    /// The target listener's answer: members remove as the whole run does, also members still
    /// under way after the group reported (while the run lives; the trash once it has gone).
    [[nodiscard]] bool isNeedRemoveToTrash() const override;

    UnifiedMultiItemRemover(UnifiedRemoveItemListenerPtr targetListener, UnifiedRemoveItemPtr removeItem,
                            QList<UnifiedRemoveItemPtr> items);

private:
    void removeItems();

    UnifiedRemoveItemListenerPtr m_targetListener; // until the group has been reported (guarded by m_lock)
    const std::weak_ptr<UnifiedRemoveItemListener> m_answeringListener; // asked after that
    UnifiedRemoveItemPtr m_removeItem; // until the group has been reported (guarded by m_lock)
    QList<UnifiedRemoveItemPtr> m_itemsToBeRemoved;
    mutable std::mutex m_lock; // members may report from several threads
    qint64 m_countOfItemsToBeRemoved = 0;
    bool m_wasCalled = false;
};

/// Removes session login items (by record, then by name through System Events) and puts them
/// back for the restore.
class UnifiedLoginItemRemoverWorker final : public UnifiedLoginItemRemover
{
public:
    [[nodiscard]] static std::shared_ptr<UnifiedLoginItemRemoverWorker> shared();

    /// Outcome on the main queue; on success the item is switched off first.
    void removeItem(const UnifiedRemoveLoginItemPtr &item, Completion completion) override;
    void addItem(const LoginItemExtItemInterfacePtr &item, Completion completion) override;

    /// The names tried, in order, for a login item's name.
    [[nodiscard]] static QStringList nameVariants(const QString &name);
};

} // namespace purgo
