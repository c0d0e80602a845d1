/*
 * Fills the shared hooks of the applications list with closures that ask the disk-access and move
 * managers at the time of each call, and registers the no-results page.
 */
#include "programs/purgo/wiring/AppsListWiring.h"

#include "screens/main-window-list/AppsListInterfaces.h"
#include "screens/main-window-search/NoAppsFoundInfo.h"
#include "engine/shell-core/DiskAccessRestoreManager.h"
#include "screens/shell-ui/MoveToApplicationsManager.h"

namespace purgo {

void wireAppsList()
{
    registerNoAppsFoundForSearchQueryVC();
    AppsListHooks &hooks = AppsListHooks::shared();
    hooks.isUserFolderAccessibleCachedValue = [] { return DiskAccessRestoreManager::GetInstance().isUserFolderAccessibleCachedValue(); };
    hooks.isUserFolderAccessibleNotCachedValue = [] {
        return DiskAccessRestoreManager::GetInstance().isUserFolderAccessibleNotCachedValue();
    };
    hooks.offerMoveToApplications = [](QWidget *window) {
        // Without a window no offer is made. The empty last argument means that nothing is passed
        // to be told of the outcome.
        if (window)
            MoveToApplicationsManager::shared().tryToMoveToApplicationsForce(false, window, {});
    };
}

} // namespace purgo
