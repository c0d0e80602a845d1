/*
 * Forwards to the static maker in PermissionsManager, so each call returns a separate item.
 */
#include "engine/permissions-privacy/PermissionsItemFactory.h"

#include "engine/permissions-privacy/PermissionsManager.h"

namespace purgo {

std::shared_ptr<AppPermissionsItem> PermissionsItemFactory::makeEmptyPermissionsItem() const
{
    return PermissionsManager::makeEmptyPermissionsItem();
}

} // namespace purgo
