/*
 * Packs the paths to remove and the items to update into one watcher message and sends it under
 * the sender's identity.
 */
#include "engine/shell-core/NotificationsManager.h"

#include "engine/shell-core/WatcherMessage.h"
#include "platform/Bundle.h"

namespace purgo {

NotificationsManager &NotificationsManager::GetInstance()
{
    static NotificationsManager manager = [] {
        // Read once, on the first call, and kept for the life of the process. Without a main
        // bundle both strings are empty.
        const platform::BundlePtr own = platform::Bundle::mainBundle();
        return NotificationsManager(own ? own->bundleIdentifier() : QString(), own ? own->bundlePath() : QString());
    }();
    return manager;
}

NotificationsManager::NotificationsManager(QString senderBundleId, QString senderBundlePath)
    : m_senderBundleId(std::move(senderBundleId)), m_senderBundlePath(std::move(senderBundlePath))
{
}

void NotificationsManager::performActionRemove(const QList<PathForRemovePtr> &removeItems,
                                               const QList<UpdaterItemPtr> &updateItems) const
{
    // Both lists travel in the same message, so one call leads to one send. The result is dropped
    // because the caller has no way to receive it.
    WatcherMessage message;
    message.setPathsForRemove(removeItems);
    message.setItemsToUpdate(updateItems);
    (void)message.send(m_senderBundleId, m_senderBundlePath);
}

} // namespace purgo
