/*
 * Picks from an update's versions and builds the pair of texts that shows the change, turning to
 * builds when the versions alone look the same.
 */
#include "engine/removal-protocols/DisplayItemSources.h"
#include "engine/updates-core/FeedResolvers.h"
#include "engine/updates-core/UpdaterItem.h"

namespace purgo {

std::pair<QString, QString> versionChangeText(const UpdaterItem &item)
{
    const QString currentVersion = item.currentVersion();
    const QString currentBuild = item.currentBuild();
    const QString updateVersion = item.updateVersion();
    const std::optional<QString> updateBuild = item.updateBuild();
    if (item.useBuildNumberInUI())
        return {currentBuild, updateBuild.value_or(updateVersion)};
    if (currentVersion != updateVersion)
        return {currentVersion, updateVersion};
    if (updateBuild && !updateBuild->isEmpty() && !currentBuild.isEmpty()) {
        // Version "3.1" going from build "310" to "315" gives "3.1 (310)" and "3.1 (315)"; with
        // "3.1" as the offered build too, it gives "310" and "3.1".
        if (*updateBuild == updateVersion)
            return {currentBuild, *updateBuild};
        return {currentVersion + QStringLiteral(" (") + currentBuild + QLatin1Char(')'),
                updateVersion + QStringLiteral(" (") + *updateBuild + QLatin1Char(')')};
    }
    return {currentVersion, updateVersion};
}

} // namespace purgo
