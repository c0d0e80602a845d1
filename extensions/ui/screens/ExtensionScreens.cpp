#include "app/ui-kit/views/DrawnViews.h"
#include "apps/protocols/AppsContainer.h"
#include "extensions/startup/StartupItemController.h"
#include "extensions/ui/screens/ExtensionScreens.h"

#include "app/main-window/controls/ScreenControllerFactory.h"
#include "app/ui-kit/views/ViewControllerFactory.h"
#include "extensions/ui/LoginItemPopover.h"
#include "extensions/ui/screens/AppDepExtensionsVC.h"
#include "extensions/ui/screens/AppListExtensionsVC.h"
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
    factory.makeExtensionsList = [](std::weak_ptr<ExtensionsScreenHost> host) -> std::shared_ptr<ExtensionsListColumn> {
        return AppListExtensionsVC::make(std::move(host));
    };
    factory.makeExtensionsPane = [](std::weak_ptr<ExtensionsScreenHost> host) -> std::shared_ptr<ExtensionsPane> {
        return AppDepExtensionsVC::make(std::move(host));
    };
    factory.makeStartupList = [](std::weak_ptr<StartupItemsViewControllerDelegate> delegate,
                                 std::weak_ptr<BottomBarRefreshProtocol> bottomBar) -> std::shared_ptr<StartupListColumn> {
        return StartupItemsViewController::make(std::move(delegate), std::move(bottomBar));
    };
    factory.makeStartupDetails = [](std::weak_ptr<StartupItemDetailsViewControllerDelegate> delegate) -> std::shared_ptr<StartupDetailsPane> {
        return StartupItemDetailsViewController::make(std::move(delegate));
    };

    ViewControllerFactory::registerClass(QStringLiteral("AppListExtensionsVC"), [](const QString &) -> ViewControllerPtr {
        return AppListExtensionsVC::make({});
    });
    ViewControllerFactory::registerClass(QStringLiteral("AppDepExtensionsVC"), [](const QString &) -> ViewControllerPtr {
        return AppDepExtensionsVC::make({});
    });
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
