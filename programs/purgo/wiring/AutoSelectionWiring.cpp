/*
 * Adds content tracking and then automatic selection to the environment the caller passes in. The
 * selection's settings are filled with the program's defaults, offered to the caller for changes,
 * and then moved into the installation.
 */
#include "programs/purgo/wiring/AutoSelectionWiring.h"

#include "engine/main-window-core/AutoSelectByDmgInterfaceInteractor.h"
#include "foundation/links/PGLink.h"
#include "engine/apps-list/ContentTracking.h"
#include "platform/DistributedNotificationCenter.h"


namespace purgo {

void installContentTrackingAndAutoSelection(AppsListManager::Environment &environment,
                                            const std::function<void(AutoSelectByDmgManager::Settings &)> &adjust)
{
    installContentTracking(environment);

    AutoSelectByDmgManager::Settings settings;
    settings.configSources.remoteUrl = []() -> std::optional<QUrl> {
        // The address as configured: a document is fetched, no campaign marks are added.
        const QUrl url(PGLinkItem::info(PGLink::autoSelectConfig).linkStrValue);
        // An empty or malformed address yields no value instead of an unusable URL.
        if (!url.isValid() || url.isEmpty())
            return std::nullopt;
        return url;
    };
    settings.selection.makeInteractor = [] { return std::make_shared<AutoSelectByDmgInterfaceInteractor>(); };
    // The pointer is set only when the centre is available; otherwise the settings keep their
    // default.
    if (auto &center = platform::DistributedNotificationCenter::defaultCenter(); center.isAvailable())
        settings.notificationCenter = &center;
    // Runs after the defaults, so a caller can override each of them.
    if (adjust)
        adjust(settings);
    installAutoSelection(environment, std::move(settings));
}

} // namespace purgo
