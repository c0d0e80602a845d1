/*
 * Connects the lower libraries to the shell's managers by storing callbacks, most of which look up
 * their shared object when they run. The reset hooks and the applications list's environment are
 * read, changed and written back whole, so entries set by earlier wiring survive. Notification
 * delivery starts last, once the preferences have their target.
 */
#include "programs/purgo/wiring/ShellWiring.h"

#include "engine/shell-core/DiskAccessRestoreManager.h"
#include "engine/shell-core/ShellSettings.h"
#include "engine/shell-core/UserNotificationsManager.h"
#include "engine/shell-core/WatcherMessage.h"
#include "engine/apps/ScanLocationManager.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/leftovers-engine/DependencyModelServices.h"
#include "foundation/preferences/ApplicationSettings.h"
#include "engine/removal-engine/RemovalServices.h"
#include "engine/removal-review/TrashManager.h"
#include "foundation/utilities/AppNotification.h"

namespace purgo {

void wireShell(const ShellWiringOptions &options)
{
    AppNotification::setMarkSelectionChanged([] { TrashManager::sharedInstance()->markAsChanged(); });
    DependencyModelServices::setItemSelectionChangedPoster([] { AppNotification::CreateItemSelectionChangedNotification(); });

    RemovalServices::setTrashMonitor(std::make_shared<TrashMonitorMessenger>());

    ShellResetHooks reset = ShellResetHooks::current();
    reset.resetShellSettings = [] { ShellSettings::resetSettingsToDefault(); };
    reset.resetScanLocations = [] { ScanLocationManager::shared()->resetLocations(); };
    // The option is copied into the closure because `options` may be a default temporary, gone by
    // the time a reset runs. The test inside covers an option left empty.
    reset.setHelperEnabled = [setHelperEnabled = options.setHelperEnabled](bool enabled) {
        if (setHelperEnabled)
            setHelperEnabled(enabled);
    };
    ShellResetHooks::set(std::move(reset));

    AppsListManager::Environment environment = AppsListManager::sharedManager()->environment();
    environment.checkUserFolderAccessible = [] {
        DiskAccessRestoreManager &access = DiskAccessRestoreManager::GetInstance();
        // The cached answer is renewed before it is read, so access granted between two scans
        // shows at the next one.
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
