/*
 * Registers two callbacks that look up their shared object afresh on each call, so nothing is
 * captured at wiring.
 */
#include "programs/purgo/wiring/ExtensionModelWiring.h"

#include "engine/apps-list/AppsListManager.h"
#include "engine/extensions/model/ExtModelServices.h"
#include "engine/extensions/model/UserExtSkipList.h"
#include "engine/files/UserExtSkipList.h"

namespace purgo {

void wireExtensions()
{
    extensions::ExtModelServices::setUserFolderAccessTest([] {
        const auto manager = AppsListManager::sharedManager();
        // With no applications manager the folder counts as accessible.
        return !manager || manager->isUserFolderAccessibleCachedValue();
    });
    UserExtSkipList::setSource([]() -> std::shared_ptr<const UserExtensionsSkipListItems> {
        // Gives null when the model's list is absent or of another type.
        return std::dynamic_pointer_cast<const UserExtensionsSkipListItems>(extensions::ExtModelServices::userSkipList());
    });
}

} // namespace purgo
