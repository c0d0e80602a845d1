// The details wiring: the contact-us presenter finds the settings panel's controller, and the
// preview panel is controlled by the process's Quick Look controller.
#include "programs/purgo/wiring/DetailsWiring.h"

#include "screens/details/QuickLookController.h"
#include "toolkit/ui-kit/views/ContactUsAndNewsPanelPresenter.h"
#include "toolkit/quicklook/PreviewPanel.h"
#include "screens/main-window-panels/ContactUsAndNewsPanelViewController.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace purgo;

// Both tests work on hooks that belong to the whole process, so each first empties its hook, then
// calls wireDetails(), checks what that installed, and empties the hook again for the tests that
// follow. The first follows the factory through make() to the concrete controller behind the
// presenter; the second follows a file list from the shared Quick Look controller into the shared
// preview panel.
TEST(DetailsWiringTest, TheContactUsPresenterGetsTheSettingsPanel)
{
    ContactUsAndNewsPanelPresenterImpl::setPanelFactory({});
    // With an empty factory make() gives nothing, so the presenter made below can only come from
    // the wiring.
    EXPECT_FALSE(ContactUsAndNewsPanelPresenterImpl::make());
    wireDetails();
    const auto presenter = ContactUsAndNewsPanelPresenterImpl::make();
    ASSERT_TRUE(presenter);
    auto *panel = dynamic_cast<ContactUsAndNewsPanelViewController *>(&presenter->vc());
    ASSERT_TRUE(panel);
    EXPECT_EQ(presenter->view(), panel->view());
    EXPECT_TRUE(panel->contactUsButton());
    ContactUsAndNewsPanelPresenterImpl::setPanelFactory({});
}

TEST(DetailsWiringTest, ThePreviewPanelShowsTheFilesOfTheQuickLookController)
{
    platform::PreviewPanel::setControlHook({});
    wireDetails();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString notes = dir.filePath(QStringLiteral("notes.txt"));
    test::writeFile(notes, "first line\n");
    QuickLookController &controller = QuickLookController::sharedQuickLookController();
    // Only notes.txt exists on disk; other.txt is just a path. The panel is expected to start with
    // the first entry.
    controller.setFileItemsByPaths({notes, dir.filePath(QStringLiteral("other.txt"))});
    QuickLookController::showPreviewPanel();
    platform::PreviewPanel *panel = platform::PreviewPanel::sharedPreviewPanel();
    EXPECT_EQ(panel->dataSource(), &controller);
    EXPECT_EQ(panel->delegate(), &controller);
    EXPECT_EQ(controller.previewPanel(), panel);
    EXPECT_EQ(panel->shownKind(), QStringLiteral("text"));
    EXPECT_EQ(panel->shownTitle(), QStringLiteral("notes.txt"));
    QuickLookController::showPreviewPanel();
    EXPECT_FALSE(panel->isVisible()) << "a second press takes it away";
    // Controller and panel are shared objects that outlive this test, so control is given back by
    // hand.
    controller.endPreviewPanelControl(*panel);
    platform::PreviewPanel::setControlHook({});
}
