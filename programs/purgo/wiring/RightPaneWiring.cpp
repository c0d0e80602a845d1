/*
 * Fills the view-controller factory with makers keyed by class name, so code that knows just the
 * name of a form can ask for its controller. Each maker receives the nib name at the time of the
 * request and returns a new shared controller, so no form is built while the wiring runs. The
 * file-information view also gets a factory object, which is created here and installed as the
 * shared one.
 */
#include "programs/purgo/wiring/RightPaneWiring.h"

#include "screens/details/AppFileInfoPresenter.h"
#include "screens/details-info/AppFileInfoViewController.h"
#include "screens/details-info/AppGeneralInfoViewContoller.h"
#include "screens/details-info/InformationTable.h"
#include "screens/details-rightpane/DependenciesEmptySelectionStateViewController.h"
#include "screens/details-rightpane/DependenciesScanningStateViewController.h"
#include "toolkit/ui-kit/views/ViewControllerFactory.h"

namespace purgo {

void wireRightPane()
{
    // The key repeats the class's own spelling, "Contoller", so a request by name has to use that
    // spelling too.
    ViewControllerFactory::registerClass(QStringLiteral("AppGeneralInfoViewContoller"), [](const QString &nibName) -> ViewControllerPtr {
        return std::make_shared<AppGeneralInfoViewContoller>(nibName);
    });
    // Key and class differ here: the name asked for has no "Impl", while the object made is
    // `AppFileInfoViewControllerImpl`.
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
