#include "extensions/ui/screens/ExtensionScreens.h"

#include "app/main-window/controls/ScreenControllerFactory.h"
#include "app/ui-kit/views/ViewControllerFactory.h"
#include "extensions/ui/LoginItemPopover.h"
#include "extensions/ui/screens/StartupItemDetailsViewController.h"
#include "extensions/ui/screens/StartupItemsViewController.h"

namespace purgo {

void registerExtensionScreens()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;

    auto &factory = ScreenControllerFactory::shared();
    factory.makeStartupList = [](std::weak_ptr<StartupItemsViewControllerDelegate> delegate,
                                 std::weak_ptr<BottomBarRefreshProtocol> bottomBar) -> std::shared_ptr<StartupListColumn> {
        return StartupItemsViewController::make(std::move(delegate), std::move(bottomBar));
    };
    factory.makeStartupDetails = [](std::weak_ptr<StartupItemDetailsViewControllerDelegate> delegate) -> std::shared_ptr<StartupDetailsPane> {
        return StartupItemDetailsViewController::make(std::move(delegate));
    };

    ViewControllerFactory::registerClass(QStringLiteral("StartupItemsViewController"), [](const QString &) -> ViewControllerPtr {
        return StartupItemsViewController::make({}, {});
    });
    ViewControllerFactory::registerClass(QStringLiteral("StartupItemDetailsViewController"), [](const QString &) -> ViewControllerPtr {
        return StartupItemDetailsViewController::make({});
    });
    ViewControllerFactory::registerClass(QStringLiteral("LoginItemPopupVC"), [](const QString &nibName) -> ViewControllerPtr {
        return std::make_shared<LoginItemPopupVC>(nibName);
    });
}

} // namespace purgo
