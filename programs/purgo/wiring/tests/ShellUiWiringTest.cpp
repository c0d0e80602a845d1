// The shell's windows as wired: the move into the Applications folder switches both companions'
// login items off through the wired hooks, the contact-us panel and the toolbar's support button open
// the support dialog, and on a
// demo tree the Trash monitor's switch writes its autostart entry and starts the companion, and
// switching it off removes both.

#include "programs/purgo/wiring/ShellUiWiring.h"

#include "engine/shell-core/tests/LoginItemsFixture.h"
#include "screens/main-window/ToolBarVC.h"
#include "screens/shell-ui/MonitorTrashActivatorController.h"
#include "screens/shell-ui/SupportDialogFactory.h"
#include "toolkit/ui-kit/views/ContactUsAndNewsPanelPresenter.h"
#include "foundation/preferences/ApplicationSettings.h"
#include "engine/removal-tasks/MoveToApplicationsPerformer.h"
#include "tools/demo-root/DemoTree.h"

#include "platform/Bundle.h"
#include "platform/LoginItemService.h"
#include "platform/SystemRoot.h"

#include <QtCore/QFileInfo>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

namespace purgo {
namespace {

// Drives the wired shell from the outside, through the shared controllers and hooks that the
// program itself uses. Setup builds a demo tree under the fixture's root before wiring, and the
// inherited helpers then supply the identifiers, the autostart folder and the count of running
// companion copies. The tests compare two separate effects of a login item, its autostart file and
// its process, since one can change without the other.
class ShellUiWiringTest : public test::LoginItemsFixture
{
protected:
    void SetUp() override
    {
        test::LoginItemsFixture::SetUp();
        demo::DemoOptions options;
        options.userName = QStringLiteral("ann");
        options.applications = 4;
        options.files = 120;
        QString error;
        // A failed write shows as an empty root with the reason in error. The fatal assertion then
        // ends setup before any wiring, and the test body doesn't run.
        const demo::DemoTree tree = demo::writeDemoTree(rootPath(QStringLiteral("/")), options, &error);
        ASSERT_FALSE(tree.root.isEmpty()) << error.toStdString();
        // Wiring runs twice on purpose of the checks below: they must hold when the hooks are
        // installed over themselves.
        wireShellUi();
        wireShellUi();
    }

    QString entry(const QString &identifier) const
    {
        return autostartFolder() + QLatin1Char('/') + identifier + QStringLiteral(".desktop");
    }
};

TEST_F(ShellUiWiringTest, TheMonitorSwitchOnADemoTreeWritesItsEntryAndStartsTheCompanion)
{
    // Empty means that no answer has come yet, which no enum value could say. The callback writes
    // through a reference, so the waits have to finish while this variable is in scope.
    std::optional<ActivationModificationResult> result;
    MonitorTrashActivatorController::shared().setActivated(true, nullptr, false,
                                                           [&](ActivationModificationResult r) { result = r; });
    // qWaitFor keeps the event loop turning while it polls, so a completion delivered as an event
    // can arrive. The assertion is fatal because the next line dereferences the result.
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 10000));
    EXPECT_EQ(*result, ActivationModificationResult::activated);
    EXPECT_TRUE(QFileInfo::exists(entry(monitorId())));
    ASSERT_TRUE(waitForCopies(monitorId(), 1));

    // Without the reset the second wait would end at once on the activated value left from the
    // first call.
    result.reset();
    MonitorTrashActivatorController::shared().setActivated(false, nullptr, false,
                                                           [&](ActivationModificationResult r) { result = r; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 10000));
    EXPECT_EQ(*result, ActivationModificationResult::deactivated);
    EXPECT_FALSE(QFileInfo::exists(entry(monitorId())));
    EXPECT_TRUE(waitForCopies(monitorId(), 0));
}

TEST_F(ShellUiWiringTest, MovingTheApplicationSwitchesBothCompanionsOff)
{
    // Registers both items directly with the service, so the hooks under test have something real
    // to switch off.
    for (const QString &id : {monitorId(), helperId()})
        ASSERT_TRUE(platform::LoginItemService::loginItemServiceWithIdentifier(id)->registerAndReturnError().ok());
    // One running copy of each is confirmed first; otherwise the later count of zero would also
    // pass for a companion that never started.
    ASSERT_TRUE(waitForCopies(monitorId(), 1));
    ASSERT_TRUE(waitForCopies(helperId(), 1));

    const MoveToApplicationsPerformer::LoginItems &items = MoveToApplicationsPerformer::LoginItems::shared();
    ASSERT_TRUE(items.disableMonitor && items.disableHelper);
    bool monitorDone = false;
    items.disableMonitor([&] { monitorDone = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitorDone; }, 10000));
    bool helperDone = false;
    items.disableHelper([&] { helperDone = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return helperDone; }, 10000));

    for (const QString &id : {monitorId(), helperId()}) {
        EXPECT_FALSE(QFileInfo::exists(entry(id))) << id.toStdString();
        EXPECT_TRUE(waitForCopies(id, 0)) << id.toStdString();
    }
}

TEST_F(ShellUiWiringTest, TheResetAppliesTheHelperSettingWithoutForcingOrOffering)
{
    // The setting outlives this test, so its old value is kept and put back at the end.
    const bool old = UserDefaultsSettings::needLaunchHelperOnStart()->value();
    UserDefaultsSettings::needLaunchHelperOnStart()->setValue(true);
    const auto apply = helperLaunchSettingApplier();
    apply(true);
    EXPECT_TRUE(waitForCopies(helperId(), 1)) << "the setting asks for the helper and none ran";
    // The setting is still true here, so it is the argument false that brings the count from one
    // copy to zero.
    apply(false);
    EXPECT_TRUE(waitForCopies(helperId(), 0));
    EXPECT_FALSE(QFileInfo::exists(entry(helperId())));
    UserDefaultsSettings::needLaunchHelperOnStart()->setValue(old);
}

/// A contact-us panel that only keeps its blocks.
class FakePanel final : public ContactUsAndNewsPanel
{
public:
    // The label is a member: the pointer is good only while the panel lives, and the receiver must
    // not delete it.
    QWidget *view() override { return &m_view; }
    void setContactUsBlock(std::function<void()> block) override { contactUs = std::move(block); }
    void setShowNewsBlock(std::function<void()> block) override { showNews = std::move(block); }

    std::function<void()> contactUs;
    std::function<void()> showNews;

private:
    QLabel m_view;
};

TEST_F(ShellUiWiringTest, TheContactUsPanelOpensTheSupportDialog)
{
    platform::Bundle::setMainBundlePath(QStringLiteral(PURGO_BUNDLE_DIR));
    FakePanel *panel = nullptr;
    ContactUsAndNewsPanelPresenterImpl::setPanelFactory([&panel] {
        auto made = std::make_unique<FakePanel>();
        // Ownership leaves with the return value, so this raw pointer stays usable only as long as
        // the presenter keeps the panel.
        panel = made.get();
        return made;
    });
    const auto presenter = ContactUsAndNewsPanelPresenterImpl::make();
    ASSERT_TRUE(presenter && panel && panel->contactUs);
    panel->contactUs();
    QWidget *dialog = TQSupportDialogFactory::shared().supportDialogWC().window();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    dialog->close();
    // The factory holds a reference to the local panel pointer and has to be removed before that
    // variable goes out of scope.
    ContactUsAndNewsPanelPresenterImpl::setPanelFactory({});
}

TEST_F(ShellUiWiringTest, TheToolbarsSupportButtonOpensTheSupportDialog)
{
    platform::Bundle::setMainBundlePath(QStringLiteral(PURGO_BUNDLE_DIR));
    QWidget dialogHost;
    ToolBarVC toolbar(&dialogHost);
    toolbar.awakeFromNib();
    QWidget *dialog = TQSupportDialogFactory::shared().supportDialogWC().window();
    ASSERT_TRUE(dialog);
    // The dialog is shared between tests, so it is closed first; being visible afterwards can then
    // only come from the button.
    dialog->close();
    ASSERT_FALSE(dialog->isVisible());
    Q_EMIT toolbar.supportButton()->activated();
    EXPECT_TRUE(dialog->isVisible()) << "the toolbar's support button opened no dialog";
    dialog->close();
}

} // namespace
} // namespace purgo
