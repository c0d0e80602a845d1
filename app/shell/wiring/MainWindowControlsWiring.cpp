#include "app/shell/wiring/MainWindowControlsWiring.h"

#include "app/details/AppDependenciesVC.h"
#include "app/main-window/controls/AppGroupHelpWC.h"
#include "app/main-window/controls/DefaultHeaderController.h"
#include "app/main-window/controls/SpotlightWC.h"
#include "app/ui-kit/views/DrawnViews.h"
#include "app/ui-kit/views/ViewControllerFactory.h"

namespace purgo {

void wireMainWindowControls()
{
    ViewControllerFactory::registerClass(QStringLiteral("DefaultHeaderController"), [](const QString &nibName) -> ViewControllerPtr {
        return std::make_shared<DefaultHeaderController>(nibName);
    });
    RemainsFileActions &actions = AppDependenciesVC::defaultFileActions();
    actions.showDocumentsByType = [](const QPoint &position, const QStringList &extensions) {
        if (!extensions.isEmpty())
            SpotlightWC::sharedController().showControllerAtPosition(position, extensions);
    };
    actions.showLoginItemsHelp = [](const QPoint &position, const QString &message) {
        AppGroupHelpWC::sharedController().showControllerAtPosition(position, message);
    };
}

} // namespace purgo
