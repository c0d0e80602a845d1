#include "app/shell/wiring/RightPaneWiring.h"

#include "app/details/AppFileInfoPresenter.h"
#include "app/details/info/AppFileInfoViewController.h"
#include "app/details/info/AppGeneralInfoViewContoller.h"
#include "app/details/info/InformationTable.h"
#include "app/details/rightpane/DependenciesEmptySelectionStateViewController.h"
#include "app/details/rightpane/DependenciesScanningStateViewController.h"
#include "app/ui-kit/views/ViewControllerFactory.h"

namespace purgo {

void wireRightPane()
{
    ViewControllerFactory::registerClass(QStringLiteral("AppGeneralInfoViewContoller"), [](const QString &nibName) -> ViewControllerPtr {
        return std::make_shared<AppGeneralInfoViewContoller>(nibName);
    });
    ViewControllerFactory::registerClass(QStringLiteral("AppFileInfoViewController"), [](const QString &nibName) -> ViewControllerPtr {
        return std::make_shared<AppFileInfoViewControllerImpl>(nibName);
    });
    ViewControllerFactory::registerClass(QStringLiteral("InformationTable"), [](const QString &nibName) -> ViewControllerPtr {
        return std::make_shared<InformationTable>(nibName);
    });
    ViewControllerFactory::registerClass(QStringLiteral("DependenciesScanningStateViewController"),
                                         [](const QString &nibName) -> ViewControllerPtr {
                                             return std::make_shared<DependenciesScanningStateViewController>(nibName);
                                         });
    ViewControllerFactory::registerClass(QStringLiteral("DependenciesEmptySelectionStateViewController"),
                                         [](const QString &nibName) -> ViewControllerPtr {
                                             return std::make_shared<DependenciesEmptySelectionStateViewController>(nibName);
                                         });
    AppFileInfoViewControllerFactory::setShared(std::make_shared<AppFileInfoViewControllerFactoryImpl>());
}

} // namespace purgo
