#include "apps/protocols/AppsContainer.h"
#include "updates/ui/screen/UpdatesScreen.h"

#include "updates/ui/screen/UpdaterAppDetailsViewController.h"
#include "updates/ui/screen/UpdaterAppListViewController.h"
#include "updates/ui/screen/UpdaterCells.h"
#include "updates/ui/screen/UpdaterEmptyViewController.h"

#include "app/main-window/controls/ScreenControllerFactory.h"
#include "app/ui-kit/views/ViewControllerFactory.h"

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
    ViewControllerFactory::registerClass(QStringLiteral("UpdaterAppDetailsViewController"), [](const QString &) -> ViewControllerPtr {
        return UpdaterAppDetailsViewController::make();
    });
    ViewControllerFactory::registerClass(QStringLiteral("UpdaterEmptyViewController"), [](const QString &) -> ViewControllerPtr {
        return UpdaterEmptyViewController::make();
    });
}

} // namespace purgo
