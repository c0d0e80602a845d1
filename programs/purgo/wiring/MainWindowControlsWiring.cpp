/*
 * Registers the pane header's maker under its class name and fills in two of the remains view's
 * file actions, which open shared window controllers at a given position.
 */
#include "programs/purgo/wiring/MainWindowControlsWiring.h"

#include "screens/details/AppDependenciesVC.h"
#include "screens/main-window-controls/AppGroupHelpWC.h"
#include "screens/pane-header/DefaultHeaderController.h"
#include "screens/main-window-controls/SpotlightWC.h"
#include "toolkit/ui-kit/views/DrawnViews.h"
#include "toolkit/ui-kit/views/ViewControllerFactory.h"

namespace purgo {

void wireMainWindowControls()
{
    ViewControllerFactory::registerClass(QStringLiteral("DefaultHeaderController"), [](const QString &nibName) -> ViewControllerPtr {
        return std::make_shared<DefaultHeaderController>(nibName);
    });
    // A reference to the shared defaults, so the assignments below change them in place; other
    // members stay as they are.
    RemainsFileActions &actions = AppDependenciesVC::defaultFileActions();
    actions.showDocumentsByType = [](const QPoint &position, const QStringList &extensions) {
        // With no extensions to look for, no window opens.
        if (!extensions.isEmpty())
            SpotlightWC::sharedController().showControllerAtPosition(position, extensions);
    };
    actions.showLoginItemsHelp = [](const QPoint &position, const QString &message) {
        AppGroupHelpWC::sharedController().showControllerAtPosition(position, message);
    };
}

} // namespace purgo
