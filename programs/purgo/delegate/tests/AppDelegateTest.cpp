/*
 * Drives the application delegate through its start, its documents and requests and its windows,
 * with the steps outside it replaced by lines in a log that the tests compare in order.
 * Completions the delegate hands out are kept in the fixture instead of being run, so a test
 * decides when the policy is answered, the guide closes or the main window takes requests. Some
 * steps are posted to the event loop and reach the log after `settle()`, which is why many tests
 * compare the log, clear it and settle in turn. The last test uses the program's own environment
 * instead and checks that its start-up windows are freed.
 */
#include "programs/purgo/delegate/AppDelegate.h"

#include "screens/details/QuickLookController.h"
#include "engine/main-window-core/DragAndDropManager.h"
#include "screens/main-window/ApplicationsVC.h"
#include "screens/main-window/WindowController.h"
#include "programs/purgo/delegate/CocoaServicesActionHandler.h"
#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/StyledText.h"
#include "toolkit/cocoa/SystemAlert.h"
#include "toolkit/common-controls/diskaccess/InitialAlertsManager.h"
#include "screens/permissions/PGInitialAlertsManager.h"
#include "platform/NotificationCenter.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"
#include "toolkit/quicklook/PreviewPanel.h"
#include "platform/tests/EventLoopWait.h"
#include "foundation/preferences/ShellDefaults.h"
#include "tests/common/TestSupport.h"
#include "foundation/utilities/AppNotification.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>

#include <unistd.h>

namespace purgo {
namespace {

/// A request window that records what it is asked to show.
class RecordingRequestWindow final : public FastRemoveWindow
{
public:
    // Logging the construction lets a test tell a reused window from a new one. The bool is
    // written as a number, so a window for the helper reads "from helper 1".
    RecordingRequestWindow(QStringList &log, bool fromHelper) : m_log(log)
    {
        m_log << QStringLiteral("request window made, from helper %1").arg(fromHelper);
    }
    // The call's own helper flag is left out of the log; the origin shown there is the one given
    // when the window was made, even if a later request comes from the other side.
    void showRemoveWindowWithPaths(const QList<PathForRemovePtr> &paths, bool) override
    {
        m_log << QStringLiteral("request window: %1 paths").arg(paths.size());
    }
    void showUpdateWindowWithItems(const QList<UpdaterItemPtr> &items, bool) override
    {
        m_log << QStringLiteral("request window: %1 updates").arg(items.size());
    }
    void showRemoveWindowWithAppItems(const QList<AppsContainerPtr> &items, bool) override
    {
        m_log << QStringLiteral("request window: %1 applications").arg(items.size());
    }
    // There is no widget behind this double, so a delegate that asks for the request window's
    // widget gets null in these tests.
    QWidget *window() const override { return nullptr; }
    // The block is dropped without being run: a test must not wait for what follows the closing of
    // this window.
    void closeWithOkBlock(std::function<void()>) override {}
    void minimizerButtonHandler() override {}
    void fullScreenButtonHandler() override {}

private:
    // A reference to the fixture's log. It stays valid because the delegates that own these
    // windows are locals of the test bodies and go before the fixture does.
    QStringList &m_log;
};

/// A delegate whose every step outside itself is recorded; the alerts wait for the test's answer.
class AppDelegateTest : public ::testing::Test
{
protected:
    // If the temporary folder cannot be made, the assertion leaves before the system root is
    // changed, and the test body does not run; `TearDown` still does.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Set before a test makes its delegate, so that what is looked up through the system root
        // lies in the temporary folder and not in the account running the tests.
        platform::SystemRoot::set(m_dir.path(), m_dir.filePath(QStringLiteral("home")));
        QDir().mkpath(m_dir.filePath(QStringLiteral("home")));
    }
    void TearDown() override
    {
        // Events a test left behind run while the root still points into the temporary folder;
        // after the reset they would meet the real one.
        QCoreApplication::processEvents();
        platform::SystemRoot::reset();
    }

    // Builds a fresh environment over the same log at each call. Its lambdas capture the fixture,
    // so a delegate must not outlive the test. Steps without a result add a line; steps with a
    // completion also store it and return without calling it, as a window waiting for the user
    // would.
    AppDelegate::Environment recording()
    {
        AppDelegate::Environment e;
        // The returned lambda copies `step`, since the reference ends with the call to `note`.
        const auto note = [this](const QString &step) { return [this, step] { log << step; }; };
        e.migrateSettings = note(QStringLiteral("migrate settings"));
        e.disablePreviousVersionMonitor = [this](const QString &identifier) { log << QStringLiteral("previous monitor ") + identifier; };
        e.createSelectionManager = note(QStringLiteral("selection manager"));
        // The flag is logged as a number too: year "2026", version "17.0.0" and true give "gate
        // 2026 17.0.0 1", the line in `kBeforeLaunchingFinishes`.
        e.compatibilityGate = [this](const QString &year, const QString &version, bool allow) {
            log << QStringLiteral("gate %1 %2 %3").arg(year, version).arg(allow);
        };
        e.restoreAccessToFolders = note(QStringLiteral("restore access"));
        e.sendCrashReports = note(QStringLiteral("crash reports"));
        // Reads the fixture's flag at the moment of asking. The setter below writes the same flag,
        // so an acceptance during a test is seen by later questions.
        e.isUserAcceptedPrivacyPolicy = [this] { return accepted; };
        e.setUserAcceptedPrivacyPolicy = [this](bool value) {
            log << QStringLiteral("policy accepted %1").arg(value);
            accepted = value;
        };
        // The answer is up to the test: it calls `policyAnswer` with true or false. Showing the
        // policy again would replace the stored completion.
        e.showPrivacyPolicy = [this](std::function<void(bool)> completion) {
            log << QStringLiteral("privacy policy");
            policyAnswer = std::move(completion);
        };
        // `guideClosed` stays empty until the guide is asked for, so an empty one proves that the
        // start never got that far.
        e.showDiskAccessInstruction = [this](std::function<void()> completion) {
            log << QStringLiteral("disk access guide");
            guideClosed = std::move(completion);
        };
        e.setNeedToShowWarningAlert = note(QStringLiteral("warning alert due"));
        e.initDownloaders = note(QStringLiteral("downloaders"));
        e.bringStartUpAlertForward = note(QStringLiteral("alert forward"));
        e.makeServicesHandler = [this](const std::shared_ptr<DragAndDropManager> &) {
            log << QStringLiteral("services");
            return nullptr;
        };
        // No observer is registered, so the returned token is empty and letting go of it ends
        // nothing. The stored handler may still lead to the delegate and must not be called once
        // that is gone.
        e.observeTrashedApplications = [this](std::function<void(const QString &, qint64, qint64)> handler) {
            log << QStringLiteral("monitor notices");
            trashNotice = std::move(handler);
            return std::shared_ptr<void>();
        };
        // Both callbacks are ignored; what counts is the place of this step among the others.
        e.urlHandlerDidFinishLaunching = [this](std::function<bool()>, std::function<bool(ScreenState)>) { log << QStringLiteral("url handler"); };
        e.handleOpenWithURLs = [this](const QStringList &urls) { log << QStringLiteral("urls ") + urls.join(QLatin1Char(' ')); };
        e.recordLaunch = note(QStringLiteral("record launch"));
        e.startUserNotifications = note(QStringLiteral("notifications"));
        e.homeFolder = [this] { return m_dir.filePath(QStringLiteral("home")); };
        e.createAppleScriptController = note(QStringLiteral("applescript"));
        e.createPromotionAndRuleBase = note(QStringLiteral("promotion and rule base"));
        // The parameter `accepted` hides the fixture's flag of that name: here it is the callback
        // that says the main window takes outside requests.
        e.createMainWindow = [this](std::function<void()> accepted) -> std::unique_ptr<main_window::WindowController> {
            log << QStringLiteral("main window");
            outsideRequestsAccepted = std::move(accepted);
            // Without `makeWindow` the step is logged but yields no window, so
            // `getMainWindowCtrl()` stays null in tests that do not set it.
            return makeWindow ? makeWindow() : nullptr;
        };
        e.announceLaunch = note(QStringLiteral("announce launch"));
        // Judged by the ending of the path alone, so the bundles named in the tests need not exist
        // on disk.
        e.isApplicationAtPath = [](const QString &path) { return path.endsWith(QLatin1String(".app")); };
        e.uninstallPaths = [this](const std::shared_ptr<DragAndDropManager> &, const QStringList &bundles) {
            log << QStringLiteral("uninstall ") + bundles.join(QLatin1Char(' '));
        };
        // The path's text decides the message, and no file is read. "/m/request.trfortd" gives
        // three paths to remove, "/m/update.trfortd" two items to update, while
        // "/m/invalid.trfortd" or another suffix gives no message at all.
        e.loadWatcherMessage = [](const QString &path) -> std::optional<WatcherMessage> {
            if (!path.endsWith(QLatin1String(".trfortd")) || path.contains(QLatin1String("invalid")))
                return std::nullopt;
            WatcherMessage message;
            if (path.contains(QLatin1String("update"))) {
                // Null items are enough, because the recording window reads the size of the list
                // and never an element.
                message.setItemsToUpdate({UpdaterItemPtr(), UpdaterItemPtr()});
                return message;
            }
            message.setPathsForRemove({PathForRemovePtr(), PathForRemovePtr(), PathForRemovePtr()});
            return message;
        };
        e.makeFastRemoveWindow = [this](bool fromHelper, RequestWindowHost &) {
            return std::make_unique<RecordingRequestWindow>(log, fromHelper);
        };
        // Names the test program itself as an accepted monitor, so a notice carrying this
        // process's own pid can pass for one from the monitor.
        e.acceptedMonitorPrograms = [] { return QStringList{QCoreApplication::applicationFilePath()}; };
        e.forgetRemovedItemsOfApplication = [this](const QString &path) { log << QStringLiteral("forget removed items of ") + path; };
        e.activateWatcher = [this](QWidget *) { log << QStringLiteral("activate watcher"); };
        e.terminate = note(QStringLiteral("terminate"));
        return e;
    }

    /// Lets the posted steps run.
    void settle()
    {
        // Several rounds, so that a posted step which posts another one in its turn is also
        // carried through before the log is compared.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    // Deleted with the fixture, which is after `TearDown` has taken the system root away from it.
    QTemporaryDir m_dir;
    QStringList log;
    // False is a first start: the policy shows. A test of a later start sets it to true before
    // launching finishes.
    bool accepted = false;
    // This and the callbacks below are empty until their step has run. Tests assert them before
    // the call, since calling an empty `std::function` throws.
    std::function<void(bool)> policyAnswer;
    std::function<void()> guideClosed;
    std::function<void(const QString &, qint64, qint64)> trashNotice;
    std::function<void()> outsideRequestsAccepted;
    // Set by a test that needs a real main window, before its delegate finishes launching.
    std::function<std::unique_ptr<main_window::WindowController>()> makeWindow;
};

// What `applicationWillFinishLaunching` logs, in this order, whether or not the policy was
// accepted.
const QStringList kBeforeLaunchingFinishes = {
    QStringLiteral("migrate settings"), QStringLiteral("previous monitor com.quillory.Purgo"), QStringLiteral("selection manager"),
    QStringLiteral("gate 2026 17.0.0 1"), QStringLiteral("restore access"),   QStringLiteral("crash reports"),
};
// The loading stage, which must not begin before the policy is accepted and the guide is closed.
// The main window comes last, after the rule base.
const QStringList kLoading = {
    QStringLiteral("record launch"), QStringLiteral("notifications"), QStringLiteral("applescript"),
    QStringLiteral("promotion and rule base"), QStringLiteral("main window"),
};
// These follow at the end of `applicationDidFinishLaunching` without waiting for an answer: on a
// first start they come right after "privacy policy", on a later one after the loading stage.
const QStringList kAfterTheAlerts = {QStringLiteral("services"), QStringLiteral("monitor notices"), QStringLiteral("url handler")};

// The log is cleared after each stage, so every comparison covers just the steps set off by the
// last call. No events are processed until the end: each answer must bring its steps before it
// returns, and "announce launch" alone is posted.
TEST_F(AppDelegateTest, FirstStartShowsThePolicyThenTheGuideThenLoadsAndAnnounces)
{
    AppDelegate delegate(recording());
    delegate.applicationWillFinishLaunching();
    EXPECT_EQ(log, kBeforeLaunchingFinishes);
    log.clear();

    delegate.applicationDidFinishLaunching();
    EXPECT_EQ(log, QStringList{QStringLiteral("privacy policy")} + kAfterTheAlerts);
    log.clear();
    ASSERT_TRUE(policyAnswer);
    policyAnswer(true);
    EXPECT_EQ(log, (QStringList{QStringLiteral("policy accepted 1"), QStringLiteral("downloaders"), QStringLiteral("disk access guide")}));
    log.clear();
    ASSERT_TRUE(guideClosed);
    guideClosed();
    // Closing the guide, not accepting the policy, is what releases the loading stage.
    EXPECT_EQ(log, QStringList{QStringLiteral("warning alert due")} + kLoading);
    log.clear();
    settle();
    EXPECT_EQ(log, QStringList{QStringLiteral("announce launch")});
}

// An answer of no must lead to the end alone: no downloaders, no guide, no loading.
TEST_F(AppDelegateTest, DecliningThePolicyEndsTheProgramBeforeAnyRuleBaseOrWindow)
{
    AppDelegate delegate(recording());
    delegate.applicationWillFinishLaunching();
    delegate.applicationDidFinishLaunching();
    log.clear();
    policyAnswer(false);
    // Lets posted steps run first, so that a loading stage merely put off would show in the log as
    // well.
    settle();
    EXPECT_EQ(log, QStringList{QStringLiteral("terminate")});
    EXPECT_FALSE(accepted);
    // Still empty, so the disk access guide was never asked for.
    EXPECT_FALSE(guideClosed);
}

// `applicationWillFinishLaunching` is not called here, so the log starts at "downloaders". With
// the policy accepted before the start, neither the policy nor the guide shows, and the loading
// stage runs inside `applicationDidFinishLaunching`.
TEST_F(AppDelegateTest, PolicyAcceptedEarlierLoadsEverythingBeforeTheServicesAndTheUrlHandler)
{
    accepted = true;
    AppDelegate delegate(recording());
    delegate.applicationDidFinishLaunching();
    EXPECT_EQ(log, QStringList{QStringLiteral("downloaders")} + kLoading + kAfterTheAlerts);
    log.clear();
    settle();
    EXPECT_EQ(log, QStringList{QStringLiteral("announce launch")});
}

// Each row hands its documents over before launching finishes, as `runPurgo` does. A valid message
// alone must not bring up the main window; an invalid one, a bundle or a URL must.
TEST_F(AppDelegateTest, DocumentsChooseTheRequestWindowTheRemovalOrTheMainWindow)
{
    // The row with a bundle expects no "uninstall" line: the bundle waits until the main window
    // takes outside requests, and this test never calls `outsideRequestsAccepted`.
    const struct
    {
        const char *name;
        QStringList files;
        QStringList urls;
        QStringList expected; // after launching finished and the posted steps ran
    } rows[] = {
        {"a valid message shows only the request window",
         {QStringLiteral("/m/request.trfortd")},
         {},
         {QStringLiteral("downloaders"), QStringLiteral("record launch"), QStringLiteral("notifications"), QStringLiteral("applescript"),
          QStringLiteral("promotion and rule base"), QStringLiteral("request window made, from helper 0"),
          QStringLiteral("request window: 3 paths"), QStringLiteral("announce launch")}},
        {"an update request comes from the helper",
         {QStringLiteral("/m/update.trfortd")},
         {},
         {QStringLiteral("downloaders"), QStringLiteral("record launch"), QStringLiteral("notifications"), QStringLiteral("applescript"),
          QStringLiteral("promotion and rule base"), QStringLiteral("request window made, from helper 1"),
          QStringLiteral("request window: 2 updates"), QStringLiteral("announce launch")}},
        {"an invalid message shows the main window",
         {QStringLiteral("/m/invalid.trfortd")},
         {},
         {QStringLiteral("downloaders"), QStringLiteral("record launch"), QStringLiteral("notifications"), QStringLiteral("applescript"),
          QStringLiteral("promotion and rule base"), QStringLiteral("main window"), QStringLiteral("announce launch")}},
        {"a bundle and a message: both, and the sequence makes the main window",
         {QStringLiteral("/m/request.trfortd"), QStringLiteral("/Applications/Notes.app")},
         {},
         {QStringLiteral("downloaders"), QStringLiteral("record launch"), QStringLiteral("notifications"), QStringLiteral("applescript"),
          QStringLiteral("promotion and rule base"), QStringLiteral("main window"), QStringLiteral("request window made, from helper 0"),
          QStringLiteral("request window: 3 paths"), QStringLiteral("announce launch")}},
        {"a URL goes to the handler and its path ends in the main window",
         {},
         {QStringLiteral("purgo://openTab/some/path?tab=remains")},
         {QStringLiteral("urls purgo://openTab/some/path?tab=remains"), QStringLiteral("downloaders"), QStringLiteral("record launch"),
          QStringLiteral("notifications"), QStringLiteral("applescript"), QStringLiteral("promotion and rule base"),
          QStringLiteral("main window"), QStringLiteral("announce launch")}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        log.clear();
        accepted = true;
        // A new delegate for each row, made after the log and the flag are set again. The previous
        // row's delegate is already gone, so no document or request window carries over.
        AppDelegate delegate(recording());
        // An empty list is not handed over at all, as in `runPurgo`, so a row tests the documents
        // it names and no empty request.
        if (!row.files.isEmpty())
            delegate.openFiles(row.files);
        if (!row.urls.isEmpty())
            delegate.openURLs(row.urls);
        delegate.applicationDidFinishLaunching();
        settle();
        // The steps of `kAfterTheAlerts` have their place checked by the tests of the plain start;
        // without them a row lists what its documents change.
        log.removeAll(QStringLiteral("services"));
        log.removeAll(QStringLiteral("monitor notices"));
        log.removeAll(QStringLiteral("url handler"));
        EXPECT_EQ(log, row.expected);
    }
}

TEST_F(AppDelegateTest, NothingOpensOrRunsUntilThePolicyIsAcceptedAndItsAlertsAreOver)
{
    // A first start handed a URL, then every road to the main window while the policy shows (a
    // companion's message through a second start, a reminder's click, a review's close, the
    // program made active): each brings the alert forward and nothing else runs. Accepted, what
    // came waits for the guide too, then goes in order before the loading; declined, none of it
    // runs.
    for (const bool accepting : {true, false}) {
        SCOPED_TRACE(accepting ? "accepted" : "declined");
        log.clear();
        // Both passes share the fixture. The callbacks of the first pass belong to a delegate that
        // is gone, so they are emptied before the next one is made.
        accepted = false;
        policyAnswer = nullptr;
        guideClosed = nullptr;
        AppDelegate delegate(recording());
        delegate.applicationWillFinishLaunching();
        // Comes before the policy shows, so its "alert forward" stands ahead of "privacy policy"
        // in the expected log.
        delegate.openURLs({QStringLiteral("purgo://openTab/x")});
        delegate.applicationDidFinishLaunching();
        delegate.openFile(QStringLiteral("/m/request.trfortd"));
        delegate.createWindowController();
        delegate.makeMainWindowActive();
        delegate.applicationDidBecomeActive();
        settle();
        log.removeAll(QStringLiteral("services"));
        log.removeAll(QStringLiteral("monitor notices"));
        log.removeAll(QStringLiteral("url handler"));
        QStringList expected = kBeforeLaunchingFinishes;
        expected << QStringLiteral("alert forward") << QStringLiteral("privacy policy");
        // One line for each of the four calls made while the policy is open: `openFile`,
        // `createWindowController`, `makeMainWindowActive` and `applicationDidBecomeActive`.
        for (int i = 0; i < 4; ++i)
            expected << QStringLiteral("alert forward");
        EXPECT_EQ(log, expected) << "nothing but the alert";
        EXPECT_FALSE(delegate.getMainWindowCtrl());
        EXPECT_FALSE(delegate.startUpAlertsAreOver());
        log.clear();
        ASSERT_TRUE(policyAnswer);
        if (!accepting) {
            policyAnswer(false);
            settle();
            EXPECT_EQ(log, QStringList{QStringLiteral("terminate")});
            // The rest of the pass is about the guide, which does not show after a refusal.
            continue;
        }
        policyAnswer(true);
        // Arrives after the acceptance but with the guide still open: it must be held like the
        // earlier requests and come out behind them.
        delegate.processWatcherMessageWithPath(QStringLiteral("/m/update.trfortd"));
        settle();
        EXPECT_EQ(log, (QStringList{QStringLiteral("policy accepted 1"), QStringLiteral("downloaders"), QStringLiteral("disk access guide"),
                                    QStringLiteral("alert forward")}))
            << "the guide is a start-up alert too";
        log.clear();
        ASSERT_TRUE(guideClosed);
        // Releases all that was held. The URL goes to its handler before "record launch"; the two
        // messages follow the main window and share one request window, made with helper 0 for the
        // first of them although the update comes second. The several calls for the main window
        // lead to a single "main window" line.
        guideClosed();
        settle();
        EXPECT_TRUE(delegate.startUpAlertsAreOver());
        // In the order they came, as at any start: the URL's path ends in the main window, the
        // messages in the request window.
        EXPECT_EQ(log, (QStringList{QStringLiteral("warning alert due"), QStringLiteral("urls purgo://openTab/x"), QStringLiteral("record launch"),
                                    QStringLiteral("notifications"), QStringLiteral("applescript"), QStringLiteral("promotion and rule base"),
                                    QStringLiteral("main window"), QStringLiteral("request window made, from helper 0"), QStringLiteral("request window: 3 paths"),
                                    QStringLiteral("request window: 2 updates"), QStringLiteral("announce launch")}));
    }
}

// Bundles opened at the start are kept until the main window reports that it takes outside
// requests; the test plays that report by calling `outsideRequestsAccepted` itself.
TEST_F(AppDelegateTest, BundlesWaitUntilTheMainWindowTakesOutsideRequests)
{
    accepted = true;
    {
        // The delegate's manager is the process's while the delegate lives.
        AppDelegate gone(recording());
        ASSERT_TRUE(gone.dragAndDropManager());
        EXPECT_EQ(DragAndDropManager::shared(), gone.dragAndDropManager());
    }
    // The shared manager went with its delegate, so the next delegate starts with one of its own.
    EXPECT_FALSE(DragAndDropManager::shared());
    AppDelegate delegate(recording());
    delegate.openFiles({QStringLiteral("/Applications/Notes.app"), QStringLiteral("/Applications/Chat.app")});
    // Opening a bundle alone is enough to call for the main window, even before launching has
    // finished.
    EXPECT_TRUE(delegate.needCreateWindowController());
    delegate.applicationDidFinishLaunching();
    settle();
    // Neither the end of launching nor the posted steps may start the removal.
    EXPECT_FALSE(log.filter(QStringLiteral("uninstall")).size());
    ASSERT_TRUE(outsideRequestsAccepted);
    outsideRequestsAccepted();
    // Both bundles arrive in one call, in the order they were opened, and not as two separate
    // removals.
    EXPECT_EQ(log.filter(QStringLiteral("uninstall")), QStringList{QStringLiteral("uninstall /Applications/Notes.app /Applications/Chat.app")});
    // Later bundles go at once.
    log.clear();
    delegate.openFile(QStringLiteral("/Applications/Mail.app"));
    // The report is given a second time. The log still holds one line, for the later bundle, so
    // bundles already passed on are not sent again.
    outsideRequestsAccepted();
    EXPECT_EQ(log, QStringList{QStringLiteral("uninstall /Applications/Mail.app")});
}

// One "request window made" line followed by three requests is the proof of reuse; a second window
// would log its own construction.
TEST_F(AppDelegateTest, ASecondRequestReusesTheOpenRequestWindowAndTheTrashOfferOpensItForApplications)
{
    accepted = true;
    AppDelegate delegate(recording());
    delegate.applicationDidFinishLaunching();
    settle();
    log.clear();
    delegate.processWatcherMessageWithPath(QStringLiteral("/m/first.trfortd"));
    delegate.processWatcherMessageWithPath(QStringLiteral("/m/update.trfortd"));
    // Goes through the notification rather than a call on the delegate, so the delegate's
    // subscription is tested too. One null entry is enough, as the log takes only the count.
    AppNotification::CreateRemoveAppsInTrashNotificationWithItems(QVariant::fromValue(QList<AppsContainerPtr>{nullptr}));
    settle();
    EXPECT_EQ(log, (QStringList{QStringLiteral("request window made, from helper 0"), QStringLiteral("request window: 3 paths"),
                                QStringLiteral("request window: 2 updates"), QStringLiteral("request window: 1 applications")}));
    // Empty requests show nothing; a forgotten window is made anew.
    log.clear();
    // The request window is still open here; an empty list must not reach it, or a line with 0
    // paths would appear.
    delegate.removePaths({}, true);
    delegate.closeFastRemoveCtrl();
    settle();
    EXPECT_EQ(delegate.getFastRemoveCtrl(), nullptr);
    // With the old window forgotten, the update makes a new one, and it is made as from the
    // helper.
    delegate.updateItems({UpdaterItemPtr()});
    settle();
    EXPECT_EQ(log, (QStringList{QStringLiteral("request window made, from helper 1"), QStringLiteral("request window: 1 updates")}));
}

// Starting from a notice that is taken, each further row changes one part of it, the sender's
// user, its process or the object, so a refusal can be put down to that part.
TEST_F(AppDelegateTest, TrashNoticesAreTakenOnlyFromThisUsersMonitorInTheRunningBundle)
{
    AppDelegate delegate(recording());
    delegate.applicationDidFinishLaunching();
    // The handler is there as soon as launching has finished, even though the policy has not been
    // answered in this test.
    ASSERT_TRUE(trashNotice);
    const qint64 uid = qint64(::getuid());
    // The own pid passes because `acceptedMonitorPrograms` lists this test program. In the rows,
    // -1 stands for no process and 1 is a process running another program.
    const qint64 self = qint64(::getpid());
    const struct
    {
        const char *name;
        QString object;
        qint64 uid;
        qint64 pid;
        bool taken;
    } rows[] = {
        {"our monitor and an application", QStringLiteral("/Users/demo/.Trash/Notes.app"), uid, self, true},
        {"another user", QStringLiteral("/Users/demo/.Trash/Notes.app"), uid + 1, self, false},
        {"an unknown sender", QStringLiteral("/Users/demo/.Trash/Notes.app"), uid, -1, false},
        {"another program", QStringLiteral("/Users/demo/.Trash/Notes.app"), uid, 1, false},
        {"not an application", QStringLiteral("/Users/demo/.Trash/notes.txt"), uid, self, false},
        {"no object", QString(), uid, self, false},
    };
    for (const auto &row : rows) {
        log.clear();
        trashNotice(row.object, row.uid, row.pid);
        // A taken notice leaves one line and a refused one none; the log is cleared for each row
        // so that the counts do not add up.
        EXPECT_EQ(log.size(), row.taken ? 1 : 0) << row.name;
    }
}

// The switch acts on the main window. With none, the notice must be dropped without logging
// "activate watcher".
TEST_F(AppDelegateTest, TheMonitorSwitchOfTheOfferNeedsTheMainWindow)
{
    accepted = true;
    AppDelegate delegate(recording());
    delegate.applicationDidFinishLaunching();
    settle();
    log.clear();
    platform::NotificationCenter::defaultCenter().post(QStringLiteral("WatcherOfferWC:ActivateWatcher"));
    EXPECT_TRUE(log.isEmpty()); // the recording environment made no main window
}

TEST_F(AppDelegateTest, TheEarlierEditionsFoldersGoButNothingBehindALink)
{
    const QString home = m_dir.filePath(QStringLiteral("home"));
    const QString support = home + QLatin1Char('/') + AppDelegate::previousEditionSupportFolder;
    QString withJoiner = QStringLiteral("Purgo & Rudivavevor");
    // Puts a zero-width non-joiner inside the second word: it begins at index 8, so the character
    // goes in at 15, between "Rudivav" and "evor". The two names look alike on screen but are
    // different folders, and both must be removed.
    withJoiner.insert(withJoiner.indexOf(QStringLiteral("Rudivavevor")) + 7, QChar(0x200C));
    const QString plain = support + QStringLiteral("/Purgo & Rudivavevor");
    const QString joined = support + QLatin1Char('/') + withJoiner;
    test::writeFile(plain + QStringLiteral("/a.plist"), "a");
    test::writeFile(joined + QStringLiteral("/b.plist"), "b");
    // A neighbour under the same support folder, which must survive: the removal goes by name and
    // does not take the whole folder.
    test::writeFile(support + QStringLiteral("/Other/c.plist"), "c");
    AppDelegate::fixPreviousBadDecisions(home);
    EXPECT_FALSE(QFileInfo::exists(plain));
    EXPECT_FALSE(QFileInfo::exists(joined));
    EXPECT_TRUE(QFileInfo::exists(support + QStringLiteral("/Other/c.plist")));

    // A link anywhere below the home: the folder it reaches stays.
    const QString elsewhere = m_dir.filePath(QStringLiteral("elsewhere"));
    // The folder behind the link bears the very name that is removed, so it is the link, and not a
    // different name, that must protect it.
    test::writeFile(elsewhere + QStringLiteral("/Purgo & Rudivavevor/keep.plist"), "k");
    // The real folder makes way first, since a link cannot be created where something already
    // exists. Its parent is then ensured for the link to lie in.
    QDir(support).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(support).path()));
    // The second argument is the link's own path: `support` now leads to `elsewhere`, outside the
    // home.
    ASSERT_TRUE(QFile::link(elsewhere, support));
    AppDelegate::fixPreviousBadDecisions(home);
    EXPECT_TRUE(QFileInfo::exists(elsewhere + QStringLiteral("/Purgo & Rudivavevor/keep.plist")));
    // No home, nothing.
    AppDelegate::fixPreviousBadDecisions(QString());
}

// The asks build on each other through the stored settings: the first notice marks itself as
// shown, which brings the check box to the second, and the ticked box silences the third. Their
// order cannot be changed.
TEST_F(AppDelegateTest, TheFinderNoticeAsksOnTheWindowAndOffersTheCheckBoxFromTheSecondTime)
{
    AppDelegate delegate(recording());
    QWidget window;
    window.resize(600, 400);
    window.show();
    // Empty means not answered yet, which differs from an answer of no.
    std::optional<bool> answer;
    const auto ask = [&](QWidget *on, bool aboutApplications) {
        // Emptied for each ask, or the answer of the previous one would satisfy the wait at once.
        answer.reset();
        delegate.showConfirmationFinderAlert(on, aboutApplications, [&](bool confirmed) { answer = confirmed; });
    };
    // Looks among the top-level widgets and then among the window's children, so the alert is
    // found whichever way it is attached. Hidden alerts are skipped: one that was answered may
    // still exist.
    const auto shownAlert = [&]() -> SystemAlert * {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *alert = qobject_cast<SystemAlert *>(widget); alert && alert->isVisible())
                return alert;
        }
        for (auto *alert : window.findChildren<SystemAlert *>())
            if (alert->isVisible())
                return alert;
        return nullptr;
    };

    // No window: yes at once.
    ask(nullptr, true);
    EXPECT_EQ(answer, true);
    // With no window nothing was shown, so the setting stays false and the next ask still counts
    // as the first notice.
    EXPECT_FALSE(ShellDefaults::wasConfirmationFinderAlertShown());

    // The first notice about applications: no check box; confirming says yes.
    ask(&window, true);
    SystemAlert *alert = nullptr;
    ASSERT_TRUE(test::spinUntil([&] { return (alert = shownAlert()) != nullptr; }));
    EXPECT_EQ(alert->messageText(), QStringLiteral("Uninstalling Applications"));
    EXPECT_FALSE(alert->showsSuppressionButton());
    // Button 0 confirms; button 1, used further down, cancels.
    alert->buttons().at(0)->click();
    ASSERT_TRUE(test::spinUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer, true);
    EXPECT_TRUE(ShellDefaults::wasConfirmationFinderAlertShown());

    // The second, about items: the check box; ticked and cancelled says no and stops the notice.
    ask(&window, false);
    ASSERT_TRUE(test::spinUntil([&] { return (alert = shownAlert()) != nullptr; }));
    EXPECT_EQ(alert->messageText(), QStringLiteral("Items Removal"));
    ASSERT_TRUE(alert->showsSuppressionButton());
    // Ticked before the click that ends the alert. The tick must be kept even though the answer is
    // no.
    alert->suppressionButton()->setChecked(true);
    alert->buttons().at(1)->click();
    ASSERT_TRUE(test::spinUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer, false);
    EXPECT_TRUE(ShellDefaults::dontShowConfirmationFinderAlert());

    // From now on: yes at once.
    ask(&window, true);
    // Checked without processing events: the answer has to come within the call, with no alert in
    // between.
    EXPECT_EQ(answer, true);
    // The settings belong to the process, not to this delegate, so they are put back for the tests
    // that run after this one.
    ShellDefaults::setDontShowConfirmationFinderAlert(false);
    ShellDefaults::setWasConfirmationFinderAlertShown(false);
}

/// A delegate of the panel other than the controller.
class OtherPanelDelegate final : public platform::PreviewPanelDelegate
{
public:
    bool previewPanelHandleEvent(platform::PreviewPanel &, const QKeyEvent &) override { return false; }
};

// The panel and the controller are both shared by the process. Giving the panel back must undo
// what the delegate set and leave alone what someone else has set since.
TEST_F(AppDelegateTest, ThePreviewPanelIsGivenToTheQuickLookControllerAndTakenBackOnlyWhereItsStill)
{
    AppDelegate delegate(recording());
    // Clears the hook, so that control of the panel passes through the direct calls below.
    platform::PreviewPanel::setControlHook({});
    platform::PreviewPanel *panel = platform::PreviewPanel::sharedPreviewPanel();
    QuickLookController &controller = QuickLookController::sharedQuickLookController();
    EXPECT_TRUE(delegate.acceptsPreviewPanelControl(*panel));
    delegate.beginPreviewPanelControl(*panel);
    EXPECT_EQ(controller.previewPanel(), panel);
    EXPECT_EQ(panel->delegate(), &controller);
    EXPECT_EQ(panel->dataSource(), &controller);
    delegate.endPreviewPanelControl(*panel);
    EXPECT_EQ(controller.previewPanel(), nullptr);
    EXPECT_EQ(panel->delegate(), nullptr);
    EXPECT_EQ(panel->dataSource(), nullptr);

    // Another delegate set meanwhile stays.
    OtherPanelDelegate other;
    delegate.beginPreviewPanelControl(*panel);
    // The data source is left as the controller's. Ending control must therefore clear that one
    // and keep this delegate: each is judged on its own.
    panel->setDelegate(&other);
    delegate.endPreviewPanelControl(*panel);
    EXPECT_EQ(panel->delegate(), &other);
    EXPECT_EQ(panel->dataSource(), nullptr);
    // `other` is a local and the shared panel outlives it, so the panel must not keep pointing at
    // it.
    panel->setDelegate(nullptr);
}

// Activation brings the main window back when no window is visible at all; any other visible
// window is reason enough to leave it hidden.
TEST_F(AppDelegateTest, ReopenBringsBackAClosedMainWindowAndLeavesAVisibleWindowAlone)
{
    accepted = true;
    // A real controller is needed here because visibility is tested. The hooks start no scan and
    // finish the disk access warning at once, so the start waits for nothing.
    makeWindow = [] {
        ApplicationsVC::Hooks hooks;
        hooks.startScan = [] {};
        hooks.showDiskAccessWarning = [](QWidget *, std::function<void()> completion) { completion(); };
        return std::make_unique<main_window::WindowController>(ApplicationsVC::make(std::move(hooks)));
    };
    AppDelegate delegate(recording());
    delegate.applicationDidFinishLaunching();
    settle();
    ASSERT_NE(delegate.getMainWindowCtrl(), nullptr);
    QWidget *main = delegate.getMainWindowCtrl()->window();
    EXPECT_TRUE(delegate.isMainWindowOpened());

    main->hide();
    EXPECT_FALSE(delegate.isMainWindowOpened());
    QWidget other;
    other.show();
    // `other` is still visible, so the hidden main window must stay hidden.
    delegate.applicationDidBecomeActive();
    EXPECT_FALSE(main->isVisible());

    other.hide();
    // Now both are hidden, and the same call must show the main window again.
    delegate.applicationDidBecomeActive();
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(delegate.delegateWindow(), main);
    EXPECT_NE(delegate.mainMenuWindow(), nullptr);
}

/// The visible widget of that object name, or null.
QWidget *visibleWidget(const QString &objectName)
{
    // Searches nested widgets as well as windows, since it is also used for buttons. A hidden
    // widget of the same name, left from an earlier case, does not count.
    for (QWidget *widget : QApplication::allWidgets()) {
        if (widget->objectName() == objectName && widget->isVisible())
            return widget;
    }
    return nullptr;
}

/// The program's own start-up windows: however one ends (answered, or still open when the
/// program quits), its window goes with its manager, which its completion must not keep alive.
TEST_F(AppDelegateTest, TheProgramsStartUpWindowsAreFreedWhenAnsweredAndWhenTheProgramQuits)
{
    // Takes the analytics events of the start-up windows and drops them; the sink is emptied again
    // at the end.
    PGInitialAlertsManager::setEventSink([](const TQAnalyticsEventData &) {});
    const AppDelegate::Environment program = AppDelegate::Environment::program();
    // Ends the window through its button, or quits the program when there is none.
    const auto end = [](QWidget *button) {
        // A null button fails the cast and leads to the quit. `aboutToQuit` is a private signal
        // that cannot be emitted from here, so it is invoked by name; directly, so that directly
        // connected slots have run before this returns. The application itself goes on, ready for
        // the next case.
        if (auto *clickable = dynamic_cast<Button *>(button))
            clickable->performClick();
        else
            ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    };

    struct PolicyCase
    {
        const char *ending;
        const char *button; // null: the program quits with the window open
        // Empty when the program quits with the window open: the completion must then not be
        // called at all, neither with yes nor with no.
        std::optional<bool> answer;
    };
    for (const PolicyCase &c : {PolicyCase{"accepted", "LegalWindow.AcceptButton", true},
                                PolicyCase{"declined", "LegalWindow.QuitButton", false},
                                PolicyCase{"open at quit", nullptr, std::nullopt}}) {
        SCOPED_TRACE(c.ending);
        std::optional<bool> answer;
        program.showPrivacyPolicy([&answer](bool accepted) { answer = accepted; });
        QWidget *accept = visibleWidget(QStringLiteral("LegalWindow.AcceptButton"));
        ASSERT_NE(accept, nullptr) << "the policy window does not show";
        // Becomes null when the window is deleted, which a plain pointer could not tell. Taken
        // before the ending, as the button goes with its window.
        const QPointer<QWidget> window = accept->window();
        end(c.button ? visibleWidget(QString::fromLatin1(c.button)) : nullptr);
        // Deletions asked for with `deleteLater` wait for the event loop to come round; sending
        // the deferred ones here carries them out before the check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(answer, c.answer);
        EXPECT_TRUE(window.isNull()) << "the window outlives its end";
    }

    // The home has no full disk access, so the guide shows.
    for (const bool answered : {true, false}) {
        SCOPED_TRACE(answered ? "guide answered" : "guide open at quit");
        bool closed = false;
        program.showDiskAccessInstruction([&closed] { closed = true; });
        const QPointer<QWidget> window = visibleWidget(QStringLiteral("TQDiskAccessInstructionPopupWindow"));
        ASSERT_FALSE(window.isNull()) << "the guide does not show";
        Button *limited = nullptr;
        // The button is found by its visible title, as it is looked up within the guide and not by
        // an object name.
        for (Button *button : window->findChildren<Button *>()) {
            if (button->isVisible() && button->title() == QLatin1String("Use with Limited Access"))
                limited = button;
        }
        ASSERT_NE(limited, nullptr);
        end(answered ? limited : nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Answering runs the completion; quitting with the guide open must free the window without
        // running it.
        EXPECT_EQ(closed, answered);
        EXPECT_TRUE(window.isNull()) << "the guide outlives its end";
    }
    PGInitialAlertsManager::setEventSink({});
}

} // namespace
} // namespace purgo
