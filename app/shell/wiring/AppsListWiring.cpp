#include "app/shell/wiring/AppsListWiring.h"

#include "app/main-window/list/AppsListInterfaces.h"
#include "app/main-window/search/NoAppsFoundInfo.h"
#include "app/shell/core/DiskAccessRestoreManager.h"
#include "app/shell/ui/MoveToApplicationsManager.h"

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
        if (window)
            MoveToApplicationsManager::shared().tryToMoveToApplicationsForce(false, window, {});
    };
}

} // namespace purgo
