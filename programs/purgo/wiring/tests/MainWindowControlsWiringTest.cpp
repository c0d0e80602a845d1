// The main-window controls wiring: the header container finds the pane header, and the remains
// view's hooks open the two floating windows.
#include "programs/purgo/wiring/MainWindowControlsWiring.h"

#include "screens/details/AppDependenciesVC.h"
#include "screens/main-window-controls/AppGroupHelpWC.h"
#include "screens/pane-header/DefaultHeaderController.h"
#include "screens/main-window-controls/SpotlightWC.h"
#include "toolkit/ui-kit/views/DefaultHeaderControllerContainer.h"
#include "toolkit/ui-kit/views/DrawnViews.h"

#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace purgo;

// Everything starts with the wiring call, because both halves of the test read what it registers:
// the container takes its header from it, and the remains view's default actions take their hooks.
// The second half then observes the two shared window controllers rather than any return value.
TEST(MainWindowControlsWiringTest, TheHeaderContainerHoldsThePaneHeaderAndTheRemainsHooksOpenTheWindows)
{
    wireMainWindowControls();
    DefaultHeaderControllerContainer container;
    container.resize(600, 90);
    // The cast gives null for any other header type, so the assertion below stops the test before
    // the pointer is used.
    auto *header = dynamic_cast<DefaultHeaderController *>(container.defaultHeader().get());
    ASSERT_NE(header, nullptr);
    container.awakeFromNib();
    EXPECT_EQ(header->view()->parentWidget(), &container);
    header->configureWithTitle(QStringLiteral("Extensions"), QStringLiteral("Remove them"));
    EXPECT_EQ(header->titleTextField()->stringValue(), QStringLiteral("Extensions"));

    const RemainsFileActions &actions = AppDependenciesVC::defaultFileActions();
    ASSERT_TRUE(actions.showLoginItemsHelp);
    ASSERT_TRUE(actions.showDocumentsByType);
    actions.showLoginItemsHelp(QPoint(500, 400), QStringLiteral("Open the login items"));
    EXPECT_TRUE(AppGroupHelpWC::sharedController().isVisible());
    EXPECT_EQ(AppGroupHelpWC::sharedController().messageLabel()->text(), QStringLiteral("Open the login items"));
    // The empty list has to come first: once the "pdf" call has shown the shared window, a visible
    // window would no longer tell the two cases apart.
    actions.showDocumentsByType(QPoint(500, 400), {});
    EXPECT_FALSE(SpotlightWC::sharedController().isVisible()) << "no extension, no window";
    actions.showDocumentsByType(QPoint(500, 400), {QStringLiteral("pdf")});
    EXPECT_TRUE(SpotlightWC::sharedController().isVisible());
    EXPECT_EQ(SpotlightWC::sharedController().searchTypes(), QStringList{QStringLiteral("pdf")});
    // The controller is shared and outlives the test, so the search begun for "pdf" is ended here.
    SpotlightWC::sharedController().stopSearching();
}
