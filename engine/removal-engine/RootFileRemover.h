#pragma once

#include "engine/removal-engine/FinderRemoverItem.h"
#include "engine/removal-engine/FinderRemovers.h"
#include "engine/removal-protocols/UnifiedRemoveProtocols.h"

#include <QtCore/QHash>
#include <QtCore/QList>

#include <functional>
#include <memory>
#include <mutex>

namespace purgo {

/// A Finder remover item that remembers the unified item and the error record it came from.
class RootFileRemoveItem final : public FinderRemoverItem
{
public:
    /// The path is the file item's path (none when it gives none); the item is classified now.
    RootFileRemoveItem(UnifiedRemoveFileItemPtr fileItem, UnifiedRemoveErrorInfoPtr errorInfo);

    [[nodiscard]] const UnifiedRemoveFileItemPtr &fileItem() const { return m_fileItem; }
    [[nodiscard]] const UnifiedRemoveErrorInfoPtr &errorInfo() const { return m_errorInfo; }

private:
    UnifiedRemoveFileItemPtr m_fileItem;
    UnifiedRemoveErrorInfoPtr m_errorInfo;
};
using RootFileRemoveItemPtr = std::shared_ptr<RootFileRemoveItem>;

/// The second pass over files that resisted: hands them to a Finder remover (to the Trash or
/// permanently) and reports the error records it resolved to the run's listener.
///
/// One per process (held by the shared file remover). Several removals may run at once, one
/// task per Finder remover. Removals start on the remover's working queue and reports arrive on
/// the main queue: the task table has a lock.
class RootFileRemover final : public FinderRemoverListener, public std::enable_shared_from_this<RootFileRemover>
{
public:
    /// Starts one removal and returns at once. `completion` runs when it has ended.
    void remove(const QList<RootFileRemoveItemPtr> &items, bool permanently,
                const UnifiedRemovedInfoCheckListenerPtr &listener, std::function<void()> completion);

    void onUserWasnotAllowedExecuteRemover(const FinderRemoverPtr &remover) override;
    void onUserNotGrantedControlToFinder(const FinderRemoverPtr &remover, const platform::Error &error) override;
    void onRemoverDidRemove(const FinderRemoverPtr &remover, const QList<FinderRemoverItemPtr> &items) override;
    void onRemoverFinished(const FinderRemoverPtr &remover) override;

    [[nodiscard]] int taskCount() const;

    /// Makes the Finder remover of a removal (tests give their own).
    using RemoverFactory = std::function<FinderRemoverPtr(bool permanently, const std::shared_ptr<FinderRemoverListener> &)>;
    void setRemoverFactoryForTesting(RemoverFactory factory) { m_factory = std::move(factory); }

private:
    struct Task
    {
        FinderRemoverPtr remover;
        UnifiedRemovedInfoCheckListenerPtr listener;
        std::function<void()> completion;
    };

    mutable std::mutex m_lock; // guards m_tasks
    QHash<FinderRemover *, Task> m_tasks;
    RemoverFactory m_factory;
};

} // namespace purgo
