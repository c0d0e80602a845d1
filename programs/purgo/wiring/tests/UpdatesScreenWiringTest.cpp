// The updates screen as the start-up wiring joins it: the main window's factory makes its list
// column and details pane, its forms are known by name, and the empty-view factory's "Updater"
// scene is the screen's own.
#include "programs/purgo/wiring/UpdatesScreenWiring.h"

#include "screens/main-window-controls/ScreenControllerFactory.h"
#include "toolkit/ui-kit/views/ViewControllerFactory.h"
#include "engine/apps/protocols/AppsContainer.h"
#include "toolkit/animations/EmptyViewGenerator.h"
#include "toolkit/cocoa/Nib.h"
#include "screens/updates/screen/UpdaterAppDetailsViewController.h"
#include "screens/updates/screen/UpdaterAppListViewController.h"
#include "screens/updates/screen/UpdaterEmptyViewController.h"
#include "screens/updates/screen/UpdaterListStructure.h"
#include "screens/updates/screen/UpdaterViewBase.h"

#include <gtest/gtest.h>

namespace purgo {
namespace {

// Satisfies the listener interface with empty bodies, so the test has an object to hand to the
// factory and compare by identity; selections and update requests have no effect.
class NoListener final : public UpdaterAppListViewControllerListener
{
public:
    void onUpdaterAppListSelectionChanged(const UpdaterItemPtr &) override {}
    void updaterUpdateApps(const QList<UpdaterItemPtr> &) override {}
};

TEST(UpdatesScreenWiringTest, TheFactoryFormsAndSceneAreTheScreensOwn)
{
    // Runs before any wiring, so the list's concrete type must not depend on wireUpdatesScreen
    // having been called.
    ASSERT_TRUE(std::dynamic_pointer_cast<UpdaterListStructure>(makeUpdatesDisplayList()));
    wireUpdatesScreen();
    wireUpdatesScreen(); // a second call changes nothing

    auto &factory = ScreenControllerFactory::shared();
    const auto listener = std::make_shared<NoListener>();
    const auto column = std::dynamic_pointer_cast<UpdaterAppListViewController>(factory.updaterList(listener));
    // Fatal, because the next check dereferences column; a null here means the factory returned
    // some other type.
    ASSERT_TRUE(column) << "not the placeholder";
    EXPECT_EQ(column->listener(), listener);
    EXPECT_TRUE(std::dynamic_pointer_cast<UpdaterAppDetailsViewController>(factory.updaterDetails()));

    for (const char *name : {"UpdaterAppDetailsViewController", "UpdaterEmptyViewController"})
        EXPECT_TRUE(ViewControllerFactory::hasClass(QString::fromLatin1(name))) << name;
    // A known name alone does not prove which class it makes, so the form is also built by name
    // and its type checked.
    EXPECT_TRUE(std::dynamic_pointer_cast<UpdaterEmptyViewController>(
        ViewControllerFactory::instantiateFromNib(QStringLiteral("UpdaterEmptyViewController"))));
    // The cells are looked up in NibRegistry, a registry apart from the one that knows the two
    // controllers above.
    for (const char *name : {"UpdaterAppItemCell", "UpdaterSectionCellView"})
        EXPECT_TRUE(NibRegistry::hasNib(QString::fromLatin1(name))) << name;

    const auto scene = animations::EmptyViewGenerator::generateViewForState(4);
    EXPECT_NE(dynamic_cast<UpdaterViewBase *>(scene.get()), nullptr);
    // The scene maker is registered with a static generator and would outlive this test, so an
    // empty one takes its place.
    animations::EmptyViewGenerator::registerUpdaterSceneMaker({});
}

} // namespace
} // namespace purgo
