#pragma once

#include "engine/removal-protocols/ExtensionItems.h"
#include "engine/removal-protocols/UnifiedRemoveProtocols.h"

#include <functional>
#include <memory>

/// The shared workers that remove files, login items and Dock icons for the items of the
/// leftovers model and of the review panel.
///
/// The removal engine implements the file and login-item workers; the start-up wiring installs
/// them with `setShared`. Until then `GetInstance` gives a worker that removes nothing and
/// reports failure, so an item never waits for ever and never counts as removed.
namespace purgo {

class UnifiedFileRemover
{
public:
    virtual ~UnifiedFileRemover() = default;
    /// Moves the item to the Trash or deletes it, as `listener->isNeedRemoveToTrash()` says, and
    /// reports the outcome once to the listener before returning. Without a listener nothing is
    /// removed and nothing reported.
    virtual void removeItem(const UnifiedRemoveFileItemPtr &item, const UnifiedRemoveItemListenerPtr &listener) = 0;

    [[nodiscard]] static std::shared_ptr<UnifiedFileRemover> GetInstance();
    static void setShared(std::shared_ptr<UnifiedFileRemover> remover);
};

class UnifiedLoginItemRemover
{
public:
    using Completion = std::function<void(bool success)>;

    virtual ~UnifiedLoginItemRemover() = default;
    /// Removes a session login item; `completion(true)` on the main queue when it is gone.
    virtual void removeItem(const UnifiedRemoveLoginItemPtr &item, Completion completion) = 0;
    /// Puts a session login item back (the restore and the startup-programs screen use it).
    virtual void addItem(const LoginItemExtItemInterfacePtr &item, Completion completion) = 0;

    [[nodiscard]] static std::shared_ptr<UnifiedLoginItemRemover> GetInstance();
    static void setShared(std::shared_ptr<UnifiedLoginItemRemover> remover);
};

/// Dock icons are removed by the Dock editor after the run, never by this worker: its removal
/// does nothing and reports nothing.
class UnifiedDocIconRemover final
{
public:
    [[nodiscard]] static std::shared_ptr<UnifiedDocIconRemover> GetInstance();
    void removeItem(const UnifiedRemoveDocIconItemPtr &item, const UnifiedRemoveItemListenerPtr &listener) const;
};

} // namespace purgo
