/*
 * Wraps an update item for display and keeps its progress, cached values and listener behind one
 * lock, so that several threads can share it. The constructor copies icon, name and size once;
 * setState then records progress and tells the listener on the main thread. path and
 * targetVersionText ask the update item at each call instead.
 */
#include "engine/updates-core/UpdateAppDisplayItem.h"

#include "foundation/utilities/StringExtensions.h"

#include "platform/Dispatch.h"

#include <algorithm>

namespace purgo {

std::shared_ptr<UpdateAppDisplayItem> UpdateAppDisplayItem::initWithUpdateItem(const UpdaterItemPtr &updateItem)
{
    return ReviewDisplayItem::create<UpdateAppDisplayItem>(updateItem);
}

UpdateAppDisplayItem::UpdateAppDisplayItem(UpdaterItemPtr updateItem)
    : ReviewDisplayItem(ReviewDisplayItemType::ApplicationUpdate)
    , m_updateItem(std::move(updateItem))
{
    if (m_updateItem) {
        m_cachedIcon = m_updateItem->icon();
        m_cachedName = m_updateItem->name();
        m_cachedSize = std::min(m_updateItem->updateSize(), MaxCachedSize);
    }
}

QString UpdateAppDisplayItem::path() const
{
    return m_updateItem ? m_updateItem->path() : QString();
}

QString UpdateAppDisplayItem::targetVersionText() const
{
    return m_updateItem ? versionChangeText(*m_updateItem).second : QString();
}

UpdateAppDisplayProgress UpdateAppDisplayItem::state() const
{
    std::lock_guard guard(m_lock);
    return m_state;
}

void UpdateAppDisplayItem::setState(const UpdateAppDisplayProgress &state)
{
    {
        // Progress, error and removed mark change under one hold of the lock, so snapshot cannot
        // catch setState halfway, with updated stored but no mark yet. Any state other than a
        // failure with an error clears the earlier error.
        std::lock_guard guard(m_lock);
        m_state = state;
        const bool failedWithError = state.kind == UpdateAppDisplayProgress::Kind::updateFailed && state.error;
        setRemoveError(failedWithError ? std::optional(state.error->toError()) : std::nullopt);
        setIsMarkedAsRemoved(state.kind == UpdateAppDisplayProgress::Kind::updated);
    }
    const auto self = std::static_pointer_cast<UpdateAppDisplayItem>(ReviewDisplayItem::self());
    if (!self)
        return;
    // The block keeps the item alive until it runs and looks the listener up only then, so one
    // replaced or destroyed in the meantime is not called.
    platform::onMain([self] {
        if (const std::shared_ptr<UpdateAppDisplayItemListener> listener = self->listener())
            listener->onUpdateStateChanged(self);
    });
}

UpdateAppDisplayItem::Snapshot UpdateAppDisplayItem::snapshot() const
{
    std::lock_guard guard(m_lock);
    return {m_state, removeError(), isMarkedAsRemoved()};
}

std::shared_ptr<UpdateAppDisplayItemListener> UpdateAppDisplayItem::listener() const
{
    std::lock_guard guard(m_lock);
    return m_listener.lock();
}

void UpdateAppDisplayItem::setListener(const std::weak_ptr<UpdateAppDisplayItemListener> &listener)
{
    std::lock_guard guard(m_lock);
    m_listener = listener;
}

QString UpdateAppDisplayItem::getCachedIcon() const
{
    std::lock_guard guard(m_lock);
    return m_cachedIcon;
}

std::optional<QString> UpdateAppDisplayItem::getCachedName() const
{
    std::lock_guard guard(m_lock);
    return m_cachedName;
}

quint64 UpdateAppDisplayItem::getCachedSize() const
{
    std::lock_guard guard(m_lock);
    return m_cachedSize;
}

QString UpdateAppDisplayItem::getCachedDisplaySize() const
{
    std::lock_guard guard(m_lock);
    return m_cachedDisplaySize.value_or(QString());
}

void UpdateAppDisplayItem::updateCachedSize()
{
    ReviewDisplayItem::updateCachedSize();
    const quint64 size = m_updateItem ? std::min(m_updateItem->updateSize(), MaxCachedSize) : 0;
    std::lock_guard guard(m_lock);
    // Only the first call sets size and text. If the constructor cached 5 and the item reports 7
    // at the first call, 7 stays, even if the item later reports 9.
    if (m_cachedDisplaySize)
        return;
    m_cachedSize = size;
    m_cachedDisplaySize = StringFileSize::convertToStringFromFileSize(size);
}

// The block is never called, so an update offers nothing to remove.
void UpdateAppDisplayItem::enumerateRemovePairs(const RemovePairBlock &)
{
}

} // namespace purgo
