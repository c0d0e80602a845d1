/*
 * Joins the stored choice to monitor the Trash with the monitor's login item. A change by the user
 * starts the registration, stores the choice and posts the notification, while the restart check
 * goes straight to the registration and leaves the choice alone. Both start-up steps wait on the
 * main queue and look at the settings when they fire, not when they are requested.
 */
#include "engine/shell-core/MonitorTrashFolderSwitch.h"

#include "engine/shell-core/LoginItemsRegisterCenter.h"
#include "engine/shell-core/WatcherMessage.h"

#include "platform/Dispatch.h"
#include "platform/ProcessTable.h"
#include "foundation/preferences/ShellDefaults.h"
#include "foundation/utilities/AppNotification.h"

namespace purgo {

namespace {

constexpr qint64 kStartDelayMs = 1000;

} // namespace

void MonitorTrashFolderSwitch::enableMonitorInLoginItems(bool enable, Completion completion)
{
    const QString id = monitorBundleIdentifier();
    if (enable)
        LoginItemsRegisterCenter::registerWithBundleID(id, std::move(completion));
    else
        LoginItemsRegisterCenter::unregisterWithBundleID(id, std::move(completion));
}

QString MonitorTrashFolderSwitch::monitorBundleIdentifier()
{
    return WatcherSettings::GetInstance().getMonitorAppBundleID();
}

bool MonitorTrashFolderSwitch::monitorTrashFolderIsActive()
{
    // The stored choice is tested first, so the process table is read only when the monitor is
    // wanted; a running monitor without the choice counts as inactive.
    if (!ShellDefaults::isUserSelectedToMonitorTrash())
        return false;
    const QString id = monitorBundleIdentifier();
    for (const platform::RunningApplicationInfo &app : platform::ProcessTable::runningApplications()) {
        if (app.bundleIdentifier == id)
            return true;
    }
    return false;
}

void MonitorTrashFolderSwitch::changeMonitorTrashFolderFlagToNewValue(bool value, Completion completion)
{
    enableMonitorInLoginItems(value, [completion = std::move(completion)](bool success) {
        if (completion)
            completion(success);
    });
    // This does not wait for the registration, so the choice is stored even if the system later
    // refuses it. Outside an Applications folder the login item still changes, but the choice
    // stays as it was.
    if (LoginItemsRegisterCenter::isAppInApplicationsFolder())
        ShellDefaults::storeUserSelectedToMonitorTrash(value);
    AppNotification::CreateHideRecommendationWithTypeNotification(0);
}

void MonitorTrashFolderSwitch::activateMonitorTrashFolderAtStart()
{
    platform::DispatchQueue::main().asyncAfter(kStartDelayMs, [] {
        // Switching on stores true, so later launches find a value and skip this step.
        if (!ShellDefaults::hasUserSelectedToMonitorTrashValue() && LoginItemsRegisterCenter::isAppInApplicationsFolder())
            changeMonitorTrashFolderFlagToNewValue(true, [](bool) {});
    });
}

void MonitorTrashFolderSwitch::restartMonitorTrashFolderIfNeeded(std::function<void()> completion)
{
    platform::DispatchQueue::main().asyncAfter(kStartDelayMs, [completion = std::move(completion)] {
        // `finish` holds its own copy of the completion, because the registration may report back
        // after this block has ended.
        const auto finish = [completion] {
            if (completion)
                completion();
        };
        if (!LoginItemsRegisterCenter::isAppInApplicationsFolder() || !ShellDefaults::isUserSelectedToMonitorTrash()) {
            finish();
            return;
        }
        // A monitor that runs from this bundle is left alone. One that is not running, or runs
        // from another copy, falls through to the registration, which unregisters first and so
        // replaces the stray copy.
        if (monitorTrashFolderIsActive() && !LoginItemsRegisterCenter::needForcedRestardFor(monitorBundleIdentifier())) {
            finish();
            return;
        }
        enableMonitorInLoginItems(true, [finish](bool) { finish(); });
    });
}

} // namespace purgo
