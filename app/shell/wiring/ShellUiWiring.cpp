#include "app/shell/wiring/ShellUiWiring.h"

#include "app/shell/core/MonitorTrashFolderSwitch.h"
#include "app/shell/ui/HelperLaunchManager.h"
#include "app/shell/ui/SupportDialogFactory.h"
#include "app/main-window/window/ToolBarVC.h"
#include "app/ui-kit/views/ContactUsAndNewsPanelPresenter.h"
#include "removal/tasks/MoveToApplicationsPerformer.h"

#include <memory>

namespace purgo {

void wireShellUi()
{
    static bool wired = false;
    if (wired)
        return;
    wired = true;

    MoveToApplicationsPerformer::LoginItems &items = MoveToApplicationsPerformer::LoginItems::shared();
    items.disableMonitor = [](std::function<void()> done) {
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
    return [](bool enabled) { HelperLaunchManager::shared().changeHelperState(enabled, false, false, nullptr); };
}

} // namespace purgo
