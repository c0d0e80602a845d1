/*
 * Connects the updates screen to the main window's factory and to the registry that makes
 * controllers by class name. One guarded function stores lambdas, so no column or pane is built
 * until somebody asks for one. The list's lambda passes its weak listener on to the controller it
 * makes; the details pane takes nothing from its caller.
 */
#include "engine/apps/protocols/AppsContainer.h"
#include "screens/updates/screen/UpdatesScreen.h"

#include "screens/updates/screen/UpdaterAppDetailsViewController.h"
#include "screens/updates/screen/UpdaterAppListViewController.h"
#include "screens/updates/screen/UpdaterCells.h"
#include "screens/updates/screen/UpdaterEmptyViewController.h"

#include "screens/main-window-controls/ScreenControllerFactory.h"
#include "toolkit/ui-kit/views/ViewControllerFactory.h"

namespace purgo {

void registerUpdatesScreen()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;

    auto &factory = ScreenControllerFactory::shared();
    factory.makeUpdaterList = [](std::weak_ptr<UpdaterAppListViewControllerListener> listener) -> std::shared_ptr<UpdaterListColumn> {
        return UpdaterAppListViewController::make(std::move(listener));
    };
    factory.makeUpdaterDetails = []() -> std::shared_ptr<UpdaterDetailsPane> { return UpdaterAppDetailsViewController::make(); };

    UpdaterAppItemCell::registerNib();
    UpdaterSectionCellView::registerNib();
    // The name handed to the lambda is ignored, as each one is registered under a single class
    // name and makes just that class.
    ViewControllerFactory::registerClass(QStringLiteral("UpdaterAppDetailsViewController"), [](const QString &) -> ViewControllerPtr {
        return UpdaterAppDetailsViewController::make();
    });
    ViewControllerFactory::registerClass(QStringLiteral("UpdaterEmptyViewController"), [](const QString &) -> ViewControllerPtr {
        return UpdaterEmptyViewController::make();
    });
}

} // namespace purgo
