/*
 * Sets two process-wide hooks. The launch-script executor is wrapped by the shipped-scripts
 * executor, so the manager sees one executor that covers both kinds of script.
 */
#include "programs/purgo/wiring/AccessWiring.h"

#include "screens/details/AppDependenciesVC.h"
#include "screens/removal-ui/HiddensManager.h"
#include "engine/removal-tasks/AppleScriptsManager2.h"
#include "engine/removal-tasks/HiddenFilesScripts.h"

namespace purgo {

void wireAccess()
{
    AppleScriptsManager2::shared()->setExecutor(
        std::make_shared<ShippedScriptsExecutor>(AppleScriptsManager2::makeLaunchScriptExecutor()));
    AppDependenciesVC::setHiddenItemRevealer(HiddensManager::sharedManager());
}

} // namespace purgo
