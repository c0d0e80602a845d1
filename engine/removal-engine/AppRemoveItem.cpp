/*
 * Hands a bundle to the shared file removal worker as a single file item, and names its path to
 * the run unless that is empty.
 */
#include "engine/removal-engine/AppRemoveItem.h"

#include "engine/removal-engine/UnifiedRemoveItems.h"

namespace purgo {

void AppRemoveItem::removeItemWithListener(const UnifiedRemoveItemListenerPtr &listener)
{
    // shared_from_this() needs the item to be owned by a shared_ptr already.
    UnifiedFileRemoverWorker::shared()->removeItem(std::dynamic_pointer_cast<UnifiedRemoveFileItem>(shared_from_this()),
                                                   listener);
}

QSet<QString> AppRemoveItem::unifiedRemoveItemPaths() const
{
    if (m_path.isEmpty())
        return {};
    return {m_path};
}

void AppRemoveItem::enumerateUnifiedRemoveItemPaths(const std::function<void(const QString &path)> &block) const
{
    if (!m_path.isEmpty())
        block(m_path);
}

} // namespace purgo
