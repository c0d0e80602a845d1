/*
 * Creates the process-wide instance on the first call to `shared()`.
 */
#include "engine/shell-core/AppMonitorManager.h"

namespace purgo {

AppMonitorManager &AppMonitorManager::shared()
{
    static AppMonitorManager instance;
    return instance;
}

} // namespace purgo
