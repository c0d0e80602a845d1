// The updates screen as the start-up wiring joins it: the main window's factory makes its list
// column and details pane, its forms are known by name, and the empty-view factory's "Updater"
// scene is the screen's own.
#include "app/shell/wiring/UpdatesScreenWiring.h"

#include "app/main-window/controls/ScreenControllerFactory.h"
#include "app/ui-kit/views/ViewControllerFactory.h"
#include "apps/protocols/AppsContainer.h"
#include "packages/animations/EmptyViewGenerator.h"
#include "packages/cocoa/Nib.h"
#include "updates/ui/screen/UpdaterAppDetailsViewController.h"
#include "updates/ui/screen/UpdaterAppListViewController.h"
#include "updates/ui/screen/UpdaterEmptyViewController.h"
#include "updates/ui/screen/UpdaterListStructure.h"
#include "updates/ui/screen/UpdaterViewBase.h"

#include <gtest/gtest.h>

namespace purgo {
namespace {

// Both callbacks are empty: the test needs this object for its identity, to see that the column
// keeps the listener it was given.
class NoListener final : public UpdaterAppListViewControllerListener
{
public:
    void onUpdaterAppListSelectionChanged(const UpdaterItemPtr &) override {}
    void updaterUpdateApps(const QList<UpdaterItemPtr> &) override {}
};

TEST(UpdatesScreenWiringTest, TheFactoryFormsAndSceneAreTheScreensOwn)
{
    // Checked before the wiring, so the list structure is shown to need no registration.
    ASSERT_TRUE(std::dynamic_pointer_cast<UpdaterListStructure>(makeUpdatesDisplayList()));
    wireUpdatesScreen();
    wireUpdatesScreen(); // a second call changes nothing

    auto &factory = ScreenControllerFactory::shared();
    const auto listener = std::make_shared<NoListener>();
    // The cast gives null for any other controller, and the assertion below then stops the test
    // before `column` is used.
    const auto column = std::dynamic_pointer_cast<UpdaterAppListViewController>(factory.updaterList(listener));
    ASSERT_TRUE(column) << "not the placeholder";
    EXPECT_EQ(column->listener(), listener);
    EXPECT_TRUE(std::dynamic_pointer_cast<UpdaterAppDetailsViewController>(factory.updaterDetails()));

    // Forms are found by string at run time, so the compiler cannot notice a name that is missing
    // or misspelt in the registration.
    for (const char *name : {"UpdaterAppDetailsViewController", "UpdaterEmptyViewController"})
        EXPECT_TRUE(ViewControllerFactory::hasClass(QString::fromLatin1(name))) << name;
    // A known name is not enough: this makes the form and checks that the object has the right
    // class.
    EXPECT_TRUE(std::dynamic_pointer_cast<UpdaterEmptyViewController>(
        ViewControllerFactory::instantiateFromNib(QStringLiteral("UpdaterEmptyViewController"))));
    for (const char *name : {"UpdaterAppItemCell", "UpdaterSectionCellView"})
        EXPECT_TRUE(NibRegistry::hasNib(QString::fromLatin1(name))) << name;

    // 4 is the state for which the generator must answer with the screen's own scene.
    const auto scene = animations::EmptyViewGenerator::generateViewForState(4);
    EXPECT_NE(dynamic_cast<UpdaterViewBase *>(scene.get()), nullptr);
    // The maker is held statically; an empty one takes it away for later tests.
    animations::EmptyViewGenerator::registerUpdaterSceneMaker({});
}

} // namespace
} // namespace purgo
