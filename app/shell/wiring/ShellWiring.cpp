#include "app/shell/wiring/ShellWiring.h"

#include "app/shell/core/DiskAccessRestoreManager.h"
#include "app/shell/core/ShellSettings.h"
#include "app/shell/core/UserNotificationsManager.h"
#include "app/shell/core/WatcherMessage.h"
#include "apps/ScanLocationManager.h"
#include "apps/list/AppsListManager.h"
#include "leftovers/engine/DependencyModelServices.h"
#include "preferences/ApplicationSettings.h"
#include "removal/engine/RemovalServices.h"
#include "removal/review/TrashManager.h"
#include "utilities/AppNotification.h"

namespace purgo {

void wireShell(const ShellWiringOptions &options)
{
    AppNotification::setMarkSelectionChanged([] { TrashManager::sharedInstance()->markAsChanged(); });
    DependencyModelServices::setItemSelectionChangedPoster([] { AppNotification::CreateItemSelectionChangedNotification(); });

    RemovalServices::setTrashMonitor(std::make_shared<TrashMonitorMessenger>());

    UserDefaultsSettings::setResetHooks({
        [] { ShellSettings::resetSettingsToDefault(); },
        [] { ScanLocationManager::shared()->resetLocations(); },
        [setHelperEnabled = options.setHelperEnabled](bool enabled) {
            if (setHelperEnabled)
                setHelperEnabled(enabled);
        },
    });

    AppsListManager::Environment environment = AppsListManager::sharedManager()->environment();
    environment.checkUserFolderAccessible = [] {
        DiskAccessRestoreManager &access = DiskAccessRestoreManager::GetInstance();
        access.updateIsUserFolderAccessibleCachedValue();
        return access.isUserFolderAccessibleCachedValue();
    };
    environment.isApplicationsFolderAccessible = [] {
        return DiskAccessRestoreManager::GetInstance().isApplicationsFolderAccessible();
    };
    AppsListManager::setSharedEnvironment(std::move(environment));

    PreferencesModel::shared()->setNotificationsTarget(UserNotificationsManager::shared());
    UserNotificationsManager::shared()->startDelivering();
}

} // namespace purgo
