#include "permissions/privacy/PermissionsItemFactory.h"

#include "permissions/privacy/PermissionsManager.h"

namespace purgo {

std::shared_ptr<AppPermissionsItem> PermissionsItemFactory::makeEmptyPermissionsItem() const
{
    return PermissionsManager::makeEmptyPermissionsItem();
}

} // namespace purgo
