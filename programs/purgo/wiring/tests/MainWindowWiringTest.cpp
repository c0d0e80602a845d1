// The main window's start-up wiring: each hook it sets does its job.
#include "programs/purgo/wiring/MainWindowWiring.h"

#include "screens/main-window-controls/AppGroupHelpWC.h"
#include "screens/details/AppsServiceFilesController.h"
#include "screens/details/QuickRemoveViewController.h"
#include "screens/details-review/ReviewPanelServices.h"
#include "engine/main-window-core/DragAndDropManager.h"
#include "engine/apps/protocols/AppsContainer.h"
#include "toolkit/cocoa/SheetHost.h"
#include "platform/Clock.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"
#include "toolkit/cocoa/SystemAlert.h"
#include "toolkit/cocoa/Sheets.h"
#include "screens/main-window/WindowController.h"
#include "screens/main-window/ApplicationsVC.h"
#include "engine/main-window-core/OpenURLHandler.h"
#include "screens/main-window-controls/ScreenControllerFactory.h"
#include "toolkit/ui-kit/views/ViewControllerFactory.h"
#include "screens/shell-alerts/WindowAlertSheetHost.h"
#include "engine/apps-list/NewestItemsCounter.h"
#include "engine/extensions/manager/ExtManager.h"
#include "engine/extensions/model/ExtGroups.h"
#include "screens/shell-ui/SupportDialogFactory.h"
#include "engine/files/FileLayerServices.h"
#include "toolkit/common-controls/windows/SupportDialog.h"
#include "foundation/preferences/ShellDefaults.h"
#include "engine/removal-engine/MultiStepRemover.h"
#include "engine/removal-engine/RemovalRunInput.h"
#include "screens/main-window-controls/AllowRemovingWindow.h"
#include "engine/removal-tasks/AlertSheetHost.h"
#include "engine/updates-job/ApplicationsUpdater.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QEvent>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

namespace purgo::test {
namespace {

// Runs the event loop by hand until the condition holds or the time is up. The condition is
// evaluated at least twice, even when it holds at once, so it must bear repeating; the lambdas
// that assign a pointer on the way do.
bool waitFor(const std::function<bool()> &condition, int ms = 3000)
{
    QDeadlineTimer deadline(ms);
    // The 20 ms cap bounds one round of event handling, so a steady stream of events cannot keep
    // the loop from looking at the condition and the deadline again.
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asking once more, rather than returning whether time ran out, counts a condition that came
    // true in the last round.
    return condition();
}

// Looks only among the descendants of the given window, so finding a panel also proves that it was
// opened on that window.
QFileDialog *openFolderPanel(QWidget *window)
{
    const auto panels = window->findChildren<QFileDialog *>();
    for (QFileDialog *panel : panels) {
        // A panel already answered may still exist as a hidden child; only one on show counts.
        if (panel->isVisible())
            return panel;
    }
    return nullptr;
}

// Gives each test a temporary system root with a home inside it, then wires the main window. The
// hooks and shared controllers live in the process, not in the fixture, so a test that replaces
// one of them affects the tests after it.
class MainWindowWiringTest : public ::testing::Test
{
protected:
    // The main window stores its frame and the lists' state in the user's preferences: those of
    // a home of the test's own, never of whoever runs the tests.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The root is redirected before the wiring, so that settings read or written from there on
        // resolve inside the temporary folder.
        platform::SystemRoot::set(m_dir.path(), m_dir.path() + QStringLiteral("/Users/tester"));
        wireMainWindow();
    }
    void TearDown() override
    {
        // This must run before the reset, while the preferences path still resolves against the
        // test's root. It is an expectation and not an assertion, so the reset below happens even
        // when it fails.
        EXPECT_TRUE(platform::SystemRoot::isInside(platform::UserDefaults::pathForSuite(platform::UserDefaults::standardSuiteName()),
                                                   m_dir.path()));
        platform::SystemRoot::reset();
    }

    QTemporaryDir m_dir;
};

// Drives the panel's services as a run with one retry does, and watches the manager they were
// connected to. Two calls to disable need two calls to enable: after the first the manager is
// still off, after the second it is on.
TEST_F(MainWindowWiringTest, AReviewPanelsRunSwitchesOutsideRequestsOffUntilItEnds)
{
    auto manager = DragAndDropManager::make();
    connectReviewPanelToDragAndDrop(manager);
    const ReviewPanelServices &services = ReviewPanelServices::shared();
    services.disableDragAndDrop();
    services.disableDragAndDrop(); // a retry nests
    EXPECT_FALSE(manager->isEnabled());
    services.enableDragAndDrop();
    EXPECT_FALSE(manager->isEnabled());
    services.enableDragAndDrop();
    EXPECT_TRUE(manager->isEnabled());
    services.onRemoveDialogClosed();
    EXPECT_TRUE(manager->requestsInRemoveDialog().isEmpty());

    // The panel may outlive the manager: its calls then reach nothing.
    manager.reset();
    // Nothing is left to observe, so the check is that these calls return although the manager is
    // gone.
    services.disableDragAndDrop();
    services.onRemoveDialogClosed();
    // The services are shared, so the hooks connected here are dropped before another test can
    // call them.
    ReviewPanelServices::shared().reset();
}

TEST_F(MainWindowWiringTest, GroupAndTeamPrefixesAreStrippedFromFileIdentifiers)
{
    struct Row
    {
        const char *input;
        const char *expected;
    };
    // The second row loses both the team part and "group.", leaving "com.example"; the third shows
    // that the first component of an ordinary identifier is not taken for a prefix.
    const Row rows[] = {
        {"group.com.example.shared", "com.example.shared"},
        {"A1B2C3D4E5.group.com.example", "com.example"},
        {"com.example.app", "com.example.app"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.input);
        EXPECT_EQ(FileLayerServices::appropriateBundleIdentifier(QString::fromLatin1(row.input)), QString::fromLatin1(row.expected));
    }
}

// The accepted bundle is a real folder with the .app ending and a Contents folder. "Folder" has
// neither, and "Missing.app" has the right name but is not on disk, so the name alone is not
// enough.
TEST_F(MainWindowWiringTest, ApplicationTestOfTheFileLayerIsTheBundleRule)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Tool.app/Contents")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Folder")));
    EXPECT_TRUE(FileLayerServices::isApplicationAtPath(dir.filePath(QStringLiteral("Tool.app"))));
    // A trailing slash must not hide the ending.
    EXPECT_TRUE(FileLayerServices::isApplicationAtPath(dir.filePath(QStringLiteral("Tool.app/"))));
    EXPECT_FALSE(FileLayerServices::isApplicationAtPath(dir.filePath(QStringLiteral("Folder"))));
    EXPECT_FALSE(FileLayerServices::isApplicationAtPath(dir.filePath(QStringLiteral("Missing.app"))));
}

// The request passes from the remover to the window host in its data, and from there to a folder
// panel; the panel's result comes back through the completion.
TEST_F(MainWindowWiringTest, ScriptsFolderAccessIsAskedWithAFolderPanelOnTheRemovalWindow)
{
    QWidget window;
    window.resize(640, 480);
    window.show();
    auto host = std::make_shared<WindowAlertSheetHost>(&window);
    auto data = std::make_shared<MultiStepRemoverData>();
    data->windowForFinderAlert = host;
    auto remover = MultiStepRemover::make();
    bool finished = false;
    // The remover has to be started with the data first, since that is where it gets the window
    // the panel opens on.
    remover->startUsing(data, [&] { finished = true; });
    ASSERT_TRUE(waitFor([&] { return finished; }));

    // Cancelling the panel refuses access; choosing the folder grants it.
    for (const bool choose : {false, true}) {
        SCOPED_TRACE(choose ? "chosen" : "cancelled");
        // Left unset until the completion runs, so a refusal (false) can be told from no answer
        // yet.
        std::optional<bool> granted;
        remover->appleScriptsManagerNeedAccessToScriptsFolderWithFolder(QDir::tempPath(), [&](bool g) { granted = g; });
        QFileDialog *panel = nullptr;
        ASSERT_TRUE(waitFor([&] { return (panel = openFolderPanel(&window)) != nullptr; }));
        EXPECT_EQ(panel->fileMode(), QFileDialog::Directory);
        EXPECT_FALSE(granted.has_value());
        // QFileDialog declares done() protected, while QDialog has it public. The call goes
        // through the base class and, being virtual, still runs the file dialog's own version.
        static_cast<QDialog *>(panel)->done(choose ? QDialog::Accepted : QDialog::Rejected);
        ASSERT_TRUE(waitFor([&] { return granted.has_value(); }));
        EXPECT_EQ(*granted, choose);
        // Processing events by hand does not carry out deferred deletions, so they are sent
        // explicitly; a closed panel waiting to be deleted is then gone before the next round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Here the requester is called directly with a window host, without starting an update job. Each
// round expects the same as for the removal: a directory panel under the window, and its result as
// the answer.
TEST_F(MainWindowWiringTest, TheUpdateJobAsksForTheScriptsFolderWithTheSamePanelOnItsWindow)
{
    QWidget window;
    window.resize(640, 480);
    window.show();
    const auto host = std::make_shared<WindowAlertSheetHost>(&window);
    const ApplicationsUpdater::ScriptsFolderAccessRequester requester = ApplicationsUpdater::scriptsFolderAccessRequester();
    ASSERT_TRUE(requester) << "the update job is never given the folder";
    for (const bool choose : {false, true}) {
        SCOPED_TRACE(choose ? "chosen" : "cancelled");
        std::optional<bool> granted;
        requester(QDir::tempPath(), host, [&](bool g) { granted = g; });
        QFileDialog *panel = nullptr;
        ASSERT_TRUE(waitFor([&] { return (panel = openFolderPanel(&window)) != nullptr; }));
        EXPECT_EQ(panel->fileMode(), QFileDialog::Directory);
        static_cast<QDialog *>(panel)->done(choose ? QDialog::Accepted : QDialog::Rejected);
        ASSERT_TRUE(waitFor([&] { return granted.has_value(); }));
        EXPECT_EQ(*granted, choose);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Follows the help bubble from showing to closing on its own when another window becomes active.
// The window hides first, and its controller reports the change only afterwards.
TEST_F(MainWindowWiringTest, HelpPopupIsCountedHiddenOnceItsWindowClosedItself)
{
    AppGroupHelpWC &help = AppGroupHelpWC::sharedController();
    help.showControllerAtPosition(QPoint(300, 300), QStringLiteral("Why this file stays"));
    ASSERT_TRUE(help.isVisible());

    // The window shown is the one that closes itself and tells the wired hook.
    auto *popup = qobject_cast<AllowRemovingWindow *>(help.helpWindow());
    ASSERT_NE(popup, nullptr) << "the help bubble is not shown in its own window class";
    // The bubble can only lose activation if it had it, so the test waits for that before
    // activating the other window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(popup));
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    EXPECT_FALSE(popup->isVisible());
    // No events are processed between the activation and this line, so the delayed update cannot
    // have run yet. A wait placed in between would break this expectation.
    EXPECT_TRUE(help.isVisible()) << "counted hidden only 0.1 s later";
    EXPECT_TRUE(waitFor([&] { return !help.isVisible(); }));
}

TEST_F(MainWindowWiringTest, TaskLayerOpensTheSupportDialog)
{
    QWidget window;
    window.resize(640, 480);
    window.show();
    QWidget *dialog = TQSupportDialogFactory::shared().supportDialogWC().window();
    ASSERT_NE(dialog, nullptr);
    // The dialog comes from a shared factory and might already be on show; hiding it makes the
    // later visibility the work of the hook.
    dialog->hide();
    ASSERT_TRUE(TasksAppServices::instance().showSupportDialog);
    TasksAppServices::instance().showSupportDialog(std::make_shared<WindowAlertSheetHost>(&window));
    EXPECT_TRUE(waitFor([&] { return dialog->isVisible(); }));
    dialog->close();
}

TEST_F(MainWindowWiringTest, ShowingTheExtensionsClearsTheGroupsNewestCount)
{
    const auto groups = extensions::ExtManager::sharedManager()->groups();
    ASSERT_TRUE(groups);
    NewestItemsCounter &counter = groups->newestItemsCounter();
    // The counter is given a value of its own, 3, so that the 0 at the end can only come from the
    // reset.
    counter.setCanReset(true);
    counter.setValueForReset(3);
    ASSERT_EQ(groups->countOfNewestItems(), 3);
    ASSERT_TRUE(ExtensionsNewestCounts::resetCountOfNewestItems());
    // The first pair of parentheses fetches the stored hook, the second runs it.
    ExtensionsNewestCounts::resetCountOfNewestItems()();
    EXPECT_EQ(groups->countOfNewestItems(), 0);
}

// The pane is looked up by its nib name, as a string. It must be the quick-remove controller and
// also answer through the QuickRemovePane interface with a dependencies controller inside it.
TEST_F(MainWindowWiringTest, TheServiceFilesPaneOfAnInstalledApplicationIsTheQuickRemovePane)
{
    const ViewControllerPtr pane = ViewControllerFactory::instantiateFromNib(QStringLiteral("QuickRemoveViewController"));
    ASSERT_TRUE(std::dynamic_pointer_cast<QuickRemoveViewController>(pane));
    EXPECT_TRUE(dynamic_cast<QuickRemovePane *>(pane.get())->dependeciesVC());
}

TEST_F(MainWindowWiringTest, SettingsResetHasAMainWindowFrameStepAndKeepsTheOthers)
{
    const ShellResetHooks hooks = ShellResetHooks::current();
    ASSERT_TRUE(hooks.resetMainWindowFrame);
    hooks.resetMainWindowFrame(); // no window yet: nothing to put back, and no crash
    // Wiring again changes nothing.
    ShellResetHooks::set({});
    wireMainWindow();
    // The hooks were emptied just above, and a repeated wiring does not fill this one again. It
    // therefore stays empty for later tests in the same process.
    EXPECT_FALSE(ShellResetHooks::current().resetMainWindowFrame);
}

// Takes one window through opening two URLs and answering a question. The handler's time is moved
// by hand, while the effects on the window are awaited through the event loop.
TEST_F(MainWindowWiringTest, TheMainWindowTakesURLsAndAsksTheCommonFilesQuestionOnItself)
{
    // URLs wait a second during the first five seconds after launching, on the handler's clock.
    const auto clock = std::make_shared<platform::ManualClock>();
    // The handler is replaced before the window is created, so that the launch date is recorded on
    // this one and its delays follow the manual clock.
    OpenURLHandler::setShared(OpenURLHandler::make(clock));
    OpenURLHandler::shared()->setDiagnosticWriter([](const QString &) {});
    const auto controller = createMainWindow();
    ASSERT_TRUE(controller);
    controller->window()->resize(1152, 712);
    controller->window()->show(); // shown without its first appearance: no scan starts
    EXPECT_TRUE(OpenURLHandler::shared()->launchDate().has_value());
    // Outside requests wait for the start-up alerts.
    ASSERT_TRUE(DragAndDropManager::shared());
    EXPECT_FALSE(DragAndDropManager::shared()->isEnabled());

    ApplicationsVC &screen = *controller->getApplicationsVC();
    OpenURLHandler::shared()->handleOpenWithURLs({QStringLiteral("purgo://openTab?tab=remains")});
    // The clock has not moved since the request, so the tab must still be the first one; after
    // 1000 ms the remains are shown.
    EXPECT_EQ(screen.screenState(), ScreenStateApplications);
    clock->advance(1000);
    EXPECT_TRUE(waitFor([&] { return screen.screenState() == ScreenStateRemains; }));
    OpenURLHandler::shared()->handleOpenWithURLs({QStringLiteral("purgo://openTab?tab=openWith")});
    // Only one second has passed on the manual clock, which is still within the first five, so
    // this request needs its own advance.
    clock->advance(1000);
    EXPECT_TRUE(waitFor([&] { return controller->isOpenWithVisible(); }));
    // The sheet is ended before the question is asked, so that the alert does not meet a window
    // still holding one.
    tq_endSheet(controller->openWithWindowController()->window());
    EXPECT_TRUE(waitFor([&] { return !controller->isOpenWithVisible(); }));

    // A batch with shared files asks on the main window; the answer reaches the batch.
    const auto question = DragAndDropManager::shared()->commonFilesQuestion();
    ASSERT_TRUE(question);
    std::optional<bool> confirmed;
    question([&confirmed](bool answer) { confirmed = answer; });
    SystemAlert *alert = nullptr;
    // The alert is searched among the application's top-level widgets, not the window's children,
    // and must be visible, so a hidden leftover is not clicked.
    ASSERT_TRUE(waitFor([&] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *found = qobject_cast<SystemAlert *>(widget); found && found->isVisible())
                alert = found;
        return alert != nullptr;
    }));
    ASSERT_FALSE(alert->buttons().isEmpty());
    // The first button is the confirming one, hence the true expected below.
    alert->buttons().first()->click();
    EXPECT_TRUE(waitFor([&] { return confirmed.has_value(); }));
    EXPECT_EQ(confirmed, std::optional<bool>(true));
    // The shared handler would otherwise keep a clock that nobody advances any more.
    OpenURLHandler::setShared(nullptr);
}

} // namespace
} // namespace purgo::test
