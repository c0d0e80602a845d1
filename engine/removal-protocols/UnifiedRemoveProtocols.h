#pragma once

#include "platform/Error.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

/// The contract between everything a removal run removes and the parties that follow the run.
///
/// An item (a file or folder, a group of files, a session login item, a Dock icon, an extension)
/// removes itself when asked and reports the outcome exactly once to the listener it was given;
/// the remover then answers the item with the final outcome. An item that stayed is recorded as
/// a `UnifiedRemoveErrorInfo`.
///
///     class MyFile final : public UnifiedRemoveFileItem { ... };
///     item->removeItemWithListener(remover);   // later: remover->onUnifiedItem(item, true, {})
namespace purgo {

class RemoveAccumulator;
class RemovedItemDataCollected;
/// One session login item (defined by the application discovery layer); only named here.
struct SessionLoginItemRecord;

class UnifiedRemoveItem;
using UnifiedRemoveItemPtr = std::shared_ptr<UnifiedRemoveItem>;

/// Tells whether the run moves items to the Trash.
class RemoveTypeIdentifier
{
public:
    virtual ~RemoveTypeIdentifier() = default;
    /// True when the run moves items to the Trash, false when it deletes them.
    [[nodiscard]] virtual bool isNeedRemoveToTrash() const = 0;
};

/// Receives the outcome of one item's removal.
class UnifiedRemoveItemListener : public virtual RemoveTypeIdentifier
{
public:
    /// Called exactly once per `removeItemWithListener`, from any thread, before or after that
    /// call returned. `error` may be absent also on failure.
    virtual void onUnifiedItem(const UnifiedRemoveItemPtr &item, bool removeCompleted,
                               const std::optional<platform::Error> &error) = 0;
};
using UnifiedRemoveItemListenerPtr = std::shared_ptr<UnifiedRemoveItemListener>;

/// Anything a removal run removes.
///
/// Items are shared objects: an item passes itself to its listener with `shared_from_this()`,
/// so it must be owned by a std::shared_ptr while it is removed. The refinements below derive
/// from it virtually, so one class may be, say, a file item and a Dock-icon item at once; cast
/// between them with std::dynamic_pointer_cast.
class UnifiedRemoveItem : public std::enable_shared_from_this<UnifiedRemoveItem>
{
public:
    virtual ~UnifiedRemoveItem() = default;

    /// Starts the removal; leads exactly once to `listener->onUnifiedItem(...)`.
    virtual void removeItemWithListener(const UnifiedRemoveItemListenerPtr &listener) = 0;
    /// The remover's answer with the final outcome (on the remover's working queue).
    virtual void onUnifiedRemoveItemRemoveCompleted(bool completed, const std::optional<platform::Error> &error) = 0;
    /// The paths the item stands for (empty when it has none).
    [[nodiscard]] virtual QSet<QString> unifiedRemoveItemPaths() const = 0;
    /// Calls `block` with each path of `unifiedRemoveItemPaths`. An item of one path overrides
    /// it to make no set: a review walks every file's paths after a run.
    virtual void enumerateUnifiedRemoveItemPaths(const std::function<void(const QString &path)> &block) const
    {
        const QSet<QString> paths = unifiedRemoveItemPaths();
        for (const QString &path : paths)
            block(path);
    }
    /// Called by the pipeline before the run (never by the remover): the item registers what it
    /// touches with the run's collectors. Items that have nothing to register keep this default.
    virtual void onUnifiedRemoverPrepareForRemove(RemoveAccumulator &) {}
    /// For an item removed through files of its own that the run is not handed (a browser
    /// extension's folders): those files' paths and the identity a removal log records them
    /// under, so that the history shows and restores them. Nothing for any other item.
    [[nodiscard]] virtual std::optional<std::pair<QString, QStringList>> loggedMemberFiles() const { return std::nullopt; }
};

/// A file or folder.
class UnifiedRemoveFileItem : public virtual UnifiedRemoveItem
{
public:
    /// The item's path; a null text when it has none.
    [[nodiscard]] virtual QString getUnifiedRemoveFileItemPath() const = 0;

    /// Where a move to the Trash put the item. The remover notes it; the removal log reads it,
    /// because a move across devices copies the item and no search by identity finds the copy.
    void notePathInTrash(const QString &path)
    {
        std::lock_guard guard(m_trashLock);
        m_pathInTrash = path;
    }
    [[nodiscard]] std::optional<QString> pathInTrash() const
    {
        std::lock_guard guard(m_trashLock);
        return m_pathInTrash;
    }

private:
    mutable std::mutex m_trashLock; // the remover writes on its queue, the log reads on its own
    std::optional<QString> m_pathInTrash;
};
using UnifiedRemoveFileItemPtr = std::shared_ptr<UnifiedRemoveFileItem>;

/// A session login item.
class UnifiedRemoveLoginItem : public virtual UnifiedRemoveItem
{
public:
    [[nodiscard]] virtual std::shared_ptr<const SessionLoginItemRecord> getSessionLoginItemRecord() const = 0;
    /// The login item's name; nothing when the item has none.
    [[nodiscard]] virtual std::optional<QString> getUnifiedRemoveLoginItemName() const = 0;
    virtual void setIsEnabled(bool enabled) = 0;
};
using UnifiedRemoveLoginItemPtr = std::shared_ptr<UnifiedRemoveLoginItem>;

/// An application's icon in the Dock.
class UnifiedRemoveDocIconItem : public virtual UnifiedRemoveItem
{
public:
    /// The path of the application whose Dock icon the item stands for.
    [[nodiscard]] virtual QString getUnifiedRemoveDocIconItemAppPath() const = 0;
};
using UnifiedRemoveDocIconItemPtr = std::shared_ptr<UnifiedRemoveDocIconItem>;

/// An item that can describe itself for the anonymous removal report.
class UnifiedRemoveItemInfoGenerator
{
public:
    virtual ~UnifiedRemoveItemInfoGenerator() = default;
    [[nodiscard]] virtual std::optional<RemovedItemDataCollected> generateRemoveDataForSending() const = 0;
};

/// The record of one item that was not removed. Immutable; compared by identity.
class UnifiedRemoveErrorInfo final
{
public:
    UnifiedRemoveErrorInfo(UnifiedRemoveItemPtr item, std::optional<platform::Error> error)
        : m_item(std::move(item)), m_error(std::move(error))
    {
    }

    [[nodiscard]] const UnifiedRemoveItemPtr &item() const { return m_item; }
    [[nodiscard]] const std::optional<platform::Error> &error() const { return m_error; }

private:
    UnifiedRemoveItemPtr m_item;
    std::optional<platform::Error> m_error;
};
using UnifiedRemoveErrorInfoPtr = std::shared_ptr<const UnifiedRemoveErrorInfo>;

/// The party of the second pass: asked before files that resisted are removed with more rights,
/// and told which records that pass resolved.
class UnifiedRemovedInfoCheckListener : public virtual RemoveTypeIdentifier
{
public:
    /// `onlyApps`: every file in question is an application. `completion(true)` lets the
    /// removal go on.
    virtual void askAboutAbilityToRemoveWithTextAboutRemovingOnlyApps(bool onlyApps,
                                                                      std::function<void(bool)> completion) = 0;
    virtual void onUnifiedRemoveErrorInfosWasResolvedAndRemoved(const QList<UnifiedRemoveErrorInfoPtr> &infos) = 0;
};
using UnifiedRemovedInfoCheckListenerPtr = std::shared_ptr<UnifiedRemovedInfoCheckListener>;

/// Receives the items removed since the previous report.
class UnifiedRemoverProgressListener
{
public:
    virtual ~UnifiedRemoverProgressListener() = default;
    virtual void ondidRemoveItems(const QList<UnifiedRemoveItemPtr> &items) = 0;
};

} // namespace purgo
