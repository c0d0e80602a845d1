// The right-pane wiring: every form it registers is made by name as its own class, and the
// file-information presenter finds the installed factory.
#include "programs/purgo/wiring/RightPaneWiring.h"

#include "screens/details/AppFileInfoPresenter.h"
#include "screens/details-info/AppFileInfoViewController.h"
#include "screens/details-info/AppGeneralInfoViewContoller.h"
#include "screens/details-info/InformationTable.h"
#include "screens/details-rightpane/DependenciesEmptySelectionStateViewController.h"
#include "screens/details-rightpane/DependenciesScanningStateViewController.h"
#include "toolkit/ui-kit/views/ViewControllerFactory.h"

#include <gtest/gtest.h>

using namespace purgo;

// Clears the shared file-information factory, runs the wiring, then makes each form by its name
// and builds a presenter on the result. A cast gives null both for a form that was not made and
// for one of another class, so each expectation covers both cases.
TEST(RightPaneWiringTest, RegistersTheFormsAndInstallsTheFileInfoFactory)
{
    // Without this, a factory left by earlier code in the same process could satisfy the check
    // below even if the wiring installed none.
    AppFileInfoViewControllerFactory::setShared(nullptr);
    wireRightPane();
    EXPECT_TRUE(std::dynamic_pointer_cast<AppGeneralInfoViewContoller>(
        ViewControllerFactory::instantiateFromNib(QStringLiteral("AppGeneralInfoViewContoller"))));
    // Here the registered name and the class differ: the name has no Impl suffix, but the object
    // made must be the Impl class.
    EXPECT_TRUE(std::dynamic_pointer_cast<AppFileInfoViewControllerImpl>(
        ViewControllerFactory::instantiateFromNib(QStringLiteral("AppFileInfoViewController"))));
    EXPECT_TRUE(std::dynamic_pointer_cast<InformationTable>(ViewControllerFactory::instantiateFromNib(QStringLiteral("InformationTable"))));
    EXPECT_TRUE(std::dynamic_pointer_cast<DependenciesScanningStateViewController>(
        ViewControllerFactory::instantiateFromNib(QStringLiteral("DependenciesScanningStateViewController"), false)));
    EXPECT_TRUE(std::dynamic_pointer_cast<DependenciesEmptySelectionStateViewController>(
        ViewControllerFactory::instantiateFromNib(QStringLiteral("DependenciesEmptySelectionStateViewController"))));

    ASSERT_TRUE(std::dynamic_pointer_cast<AppFileInfoViewControllerFactoryImpl>(AppFileInfoViewControllerFactory::shared()));
    // Built only after the factory is confirmed, since the presenter is given no controller and
    // has to obtain one itself.
    AppFileInfoPresenterImpl presenter;
    ASSERT_TRUE(presenter.vc());
    EXPECT_TRUE(dynamic_cast<AppFileInfoViewControllerImpl *>(presenter.vc()));
    EXPECT_TRUE(presenter.view());
}
