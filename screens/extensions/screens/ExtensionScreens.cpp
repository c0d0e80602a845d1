#include "toolkit/ui-kit/views/DrawnViews.h"
#include "engine/apps/protocols/AppsContainer.h"
#include "engine/extensions/startup/StartupItemController.h"
#include "screens/extensions/screens/ExtensionScreens.h"

#include "screens/main-window-controls/ScreenControllerFactory.h"
#include "toolkit/ui-kit/views/ViewControllerFactory.h"
#include "screens/extensions/LoginItemPopover.h"
#include "screens/extensions/screens/AppDepExtensionsVC.h"
#include "screens/extensions/screens/AppListExtensionsVC.h"
#include "screens/extensions/screens/StartupItemDetailsViewController.h"
#include "screens/extensions/screens/StartupItemsViewController.h"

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
