/*
 * Gives the move to the Applications folder its two login-item switches and hands one
 * support-dialog opener to two presenters. The switches take a completion callback, so the caller
 * can chain its next step after each.
 */
#include "programs/purgo/wiring/ShellUiWiring.h"

#include "engine/shell-core/MonitorTrashFolderSwitch.h"
#include "screens/shell-ui/HelperLaunchManager.h"
#include "screens/shell-ui/SupportDialogFactory.h"
#include "screens/main-window/ToolBarVC.h"
#include "toolkit/ui-kit/views/ContactUsAndNewsPanelPresenter.h"
#include "engine/removal-tasks/MoveToApplicationsPerformer.h"

#include <memory>

namespace purgo {

void wireShellUi()
{
    // A plain flag without a lock, which is enough as long as calls come from one thread.
    static bool wired = false;
    if (wired)
        return;
    wired = true;

    MoveToApplicationsPerformer::LoginItems &items = MoveToApplicationsPerformer::LoginItems::shared();
    items.disableMonitor = [](std::function<void()> done) {
        // The result of the switch is dropped, so `done` runs whatever the outcome; it may be
        // empty, and calling an empty `std::function` would throw.
        MonitorTrashFolderSwitch::enableMonitorInLoginItems(false, [done = std::move(done)](bool) {
            if (done)
                done();
        });
    };
    items.disableHelper = [](std::function<void()> done) {
        HelperLaunchManager::shared().changeHelperState(false, false, true, nullptr, std::move(done));
    };

    // Held for the whole run; the presenters keep it weakly.
    static const auto supportOpener = std::make_shared<SupportDialogWindowOpener>();
    ContactUsAndNewsPanelPresenterImpl::setSupportDialogOpener(supportOpener);
    ToolBarVC::setSupportDialogOpener(supportOpener);
}

std::function<void(bool enabled)> helperLaunchSettingApplier()
{
    // Captures nothing and looks the manager up when called.
    return [](bool enabled) { HelperLaunchManager::shared().changeHelperState(enabled, false, false, nullptr); };
}

} // namespace purgo
