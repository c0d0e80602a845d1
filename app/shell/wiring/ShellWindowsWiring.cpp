#include "app/shell/wiring/ShellWindowsWiring.h"

#include "app/main-window/controls/ScreenControllerFactory.h"
#include "app/shell/ui/windows/AccessUserFolderVC.h"
#include "apps/protocols/AppsContainer.h"

namespace purgo {

void wireShellWindows()
{
    ScreenControllerFactory::shared().makeAccessUserFolderPane = []() -> std::shared_ptr<AccessUserFolderPane> {
        return AccessUserFolderVC::make();
    };
}

} // namespace purgo
