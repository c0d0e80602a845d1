#include "app/shell/wiring/AccessWiring.h"

#include "app/details/AppDependenciesVC.h"
#include "removal/engine/ui/HiddensManager.h"
#include "removal/tasks/AppleScriptsManager2.h"
#include "removal/tasks/HiddenFilesScripts.h"

namespace purgo {

void wireAccess()
{
    AppleScriptsManager2::shared()->setExecutor(
        std::make_shared<ShippedScriptsExecutor>(AppleScriptsManager2::makeLaunchScriptExecutor()));
    AppDependenciesVC::setHiddenItemRevealer(HiddensManager::sharedManager());
}

} // namespace purgo
