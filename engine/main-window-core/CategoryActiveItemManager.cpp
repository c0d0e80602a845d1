/*
 * Remembers one active entry for applications and one for remains, so that switching screens does
 * not lose the other's choice, and announces requests to select an application by path.
 */
#include "engine/main-window-core/CategoryActiveItemManager.h"

#include "platform/NotificationCenter.h"

namespace purgo {

CategoryActiveItemManager &CategoryActiveItemManager::shared()
{
    static CategoryActiveItemManager manager;
    return manager;
}

QString CategoryActiveItemManager::pathForForceActionAvailableNotificationName()
{
    return QStringLiteral("pathForForceActionAvailable");
}

void CategoryActiveItemManager::tryToSelectAppAt(const QString &path)
{
    // Stored before the post, so an observer that reads the path finds the new one.
    m_appPathToSelect = path;
    platform::NotificationCenter::defaultCenter().post(pathForForceActionAvailableNotificationName());
}

AppsContainerPtr CategoryActiveItemManager::selectedItem(bool remainsOnScreen) const
{
    return remainsOnScreen ? remains() : application();
}

void CategoryActiveItemManager::setSelectedItem(const AppsContainerPtr &item, bool remainsOnScreen)
{
    // The item's own kind wins over the flag: a leftover goes to m_remains even when
    // remainsOnScreen is false. The flag only decides which slot a null item clears.
    if ((item && item->isLeftover()) || (!item && remainsOnScreen))
        m_remains = item;
    else
        m_application = item;
}

} // namespace purgo
