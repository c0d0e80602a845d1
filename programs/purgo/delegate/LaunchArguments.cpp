/*
 * Passes each application path found in the arguments to the selector, then gives the storage the
 * same full list; with an empty selector the selections are skipped and the storage still reads.
 */
#include "programs/purgo/delegate/LaunchArguments.h"

#include "engine/main-window-core/LaunchArgumentsStorage.h"
#include "engine/apps-list/AutoSelectByDmgManager.h"

namespace purgo {

void readLaunchArguments(const QStringList &arguments, const std::function<void(const QString &path)> &selectItemWithPath,
                         LaunchArgumentsStorage &storage)
{
    for (const QString &path : AutoSelectByDmgManager::appPathsFromLaunchArguments(arguments)) {
        if (selectItemWithPath)
            selectItemWithPath(path);
    }
    storage.readArguments(arguments);
}

} // namespace purgo
