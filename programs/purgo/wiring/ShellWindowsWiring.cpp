/*
 * Gives the screen controller factory a maker for the folder-access page, which is made when the
 * factory's slot is called, not during the wiring.
 */
#include "programs/purgo/wiring/ShellWindowsWiring.h"

#include "screens/main-window-controls/ScreenControllerFactory.h"
#include "screens/shell-windows/AccessUserFolderVC.h"
#include "engine/apps/protocols/AppsContainer.h"

namespace purgo {

void wireShellWindows()
{
    ScreenControllerFactory::shared().makeAccessUserFolderPane = []() -> std::shared_ptr<AccessUserFolderPane> {
        return AccessUserFolderVC::make();
    };
}

} // namespace purgo
