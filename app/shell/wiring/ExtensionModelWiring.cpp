#include "app/shell/wiring/ExtensionModelWiring.h"

#include "apps/list/AppsListManager.h"
#include "extensions/model/ExtModelServices.h"
#include "extensions/model/UserExtSkipList.h"
#include "leftovers/files/UserExtSkipList.h"

namespace purgo {

void wireExtensions()
{
    extensions::ExtModelServices::setUserFolderAccessTest([] {
        const auto manager = AppsListManager::sharedManager();
        return !manager || manager->isUserFolderAccessibleCachedValue();
    });
    UserExtSkipList::setSource([]() -> std::shared_ptr<const UserExtensionsSkipListItems> {
        return std::dynamic_pointer_cast<const UserExtensionsSkipListItems>(extensions::ExtModelServices::userSkipList());
    });
}

} // namespace purgo
