/*
 * Switches the Trash monitor flag on and reports success through the completion; the int overload
 * only wraps its completion and calls the Result one.
 */
#include "screens/shell-ui/MonitorTrashActivator.h"

#include "engine/shell-core/MonitorTrashFolderSwitch.h"

namespace purgo {

void MonitorTrashActivator::activateForWindow(QWidget *window, std::function<void(Result)> completion)
{
    Q_UNUSED(window)
    MonitorTrashFolderSwitch::changeMonitorTrashFolderFlagToNewValue(true, [completion = std::move(completion)](bool) {
        if (completion)
            completion(Result::succeeded);
    });
}

void MonitorTrashActivator::activateForWindow(QWidget *window, std::function<void(int)> completion)
{
    // Naming the function type selects the Result overload; succeeded then arrives as 0.
    activateForWindow(window, std::function<void(Result)>([completion = std::move(completion)](Result result) {
                          if (completion)
                              completion(static_cast<int>(result));
                      }));
}

} // namespace purgo
