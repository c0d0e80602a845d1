// The program's whole start-up wiring on a demo tree: after `wireApplication` (and, for the main
// window's own screen, once the window is made), every hook that a lower library leaves to the
// program is set, each row checking what the hook now does (or that the library holds the
// program's object), or saying why its default does the real job here.
#include "engine/details-core/AISummaryInstall.h"
#include "engine/removal-engine/SharedDocumentEdits.h"
#include "screens/details/RemainsOutlineCells.h"
#include "screens/selection-info/SelectionCounters.h"
#include "screens/details-review/SelectedFilesDataDisplayController.h"
#include "engine/main-window-core/DragAndDropManager.h"
#include "screens/main-window-list/AppsListInterfaces.h"
#include "programs/purgo/wiring/AccessStartWiring.h"
#include "programs/purgo/wiring/ExtensionsWiring.h"
#include "programs/purgo/wiring/MainWindowWiring.h"
#include "programs/purgo/wiring/PromotionWiring.h"
#include "programs/purgo/wiring/RemovalWiring.h"
#include "screens/details-info/AppFileInfoViewController.h"
#include "engine/shell-core/WatcherMessage.h"
#include "screens/shell-windows/AccessUserFolderVC.h"
#include "engine/apps/protocols/AppsContainer.h"
#include "engine/extensions/startup/EnableItemManagerImp.h"
#include "engine/kb/core/ExtensionsSkipList.h"
#include "engine/leftovers-engine/SubdomainsSearcher.h"
#include "toolkit/common-controls/diskaccess/InitialAlertsManager.h"
#include "engine/permissions-privacy/PermissionsItemFactory.h"
#include "platform/Bundle.h"
#include "platform/UserDefaults.h"
#include "engine/removal-engine/UnifiedRemoveItems.h"
#include "engine/updates-job/ApplicationsUpdater.h"
#include "programs/purgo/wiring/tests/ControlPresses.h"
#include "programs/purgo/wiring/tests/DemoTreeStart.h"
#include "screens/extensions/UnremovedInfo.h"
#include "screens/extensions/screens/ExtensionItemMenu.h"
#include "engine/kb/domains/DomainIdentifier.h"
#include "engine/kb/domains/SkipListManager.h"
#include "foundation/preferences/AppAppearanceManager.h"
#include "foundation/preferences/ShellDefaults.h"
#include "engine/promotion/PromoModeManager.h"
#include "engine/removal-tasks/AlertSheetHost.h"
#include "engine/removal-tasks/HiddenFilesScripts.h"

#include "screens/details/AppDependenciesVC.h"
#include "screens/details/AppFileInfoPresenter.h"
#include "screens/details-review/ReviewPanelServices.h"
#include "screens/details-review/ReviewRowCells.h"
#include "screens/details-review/SelectedFilesVC.h"
#include "screens/main-window-controls/ScreenControllerFactory.h"
#include "engine/main-window-core/AutoSelectByDmgInterfaceInteractor.h"
#include "engine/main-window-core/OpenURLHandler.h"
#include "screens/main-window-list/AppsListContextMenuController.h"
#include "screens/main-window-selection/ConcurrentSelectionAlertManager.h"
#include "screens/main-window/ApplicationsVC.h"
#include "screens/main-window/ToolBarVC.h"
#include "screens/main-window/BottomBarVC.h"
#include "toolkit/ui-kit/controls/TrackingButtons.h"
#include "screens/main-window-list/AppsListDataDisplayController.h"
#include "screens/main-window-list/AppsListVC.h"
#include "screens/main-window/ToolsOffer.h"
#include "screens/main-window/WindowController.h"
#include "engine/shell-core/DiskAccessRestoreManager.h"
#include "engine/shell-core/LaunchdJobUnloader.h"
#include "engine/shell-core/UserNotificationsManager.h"
#include "screens/shell-menu/MainMenuDelegate.h"
#include "screens/shell-ui/ShellMainWindow.h"
#include "screens/shell-ui/SupportDialogFactory.h"
#include "programs/purgo/wiring/ApplicationWiring.h"
#include "toolkit/cocoa/Button.h"
#include "toolkit/cocoa/Sheets.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/ui-kit/views/ContactUsAndNewsPanelPresenter.h"
#include "toolkit/ui-kit/views/ViewControllerFactory.h"
#include "engine/apps-list/AppsListManager.h"
#include "engine/apps-list/AutoSelectByDmgManager.h"
#include "engine/apps-model/BaseAppItem.h"
#include "engine/default-apps/DefaultApplicationItem.h"
#include "screens/default-apps/window/DefaultApplicationsVC.h"
#include "engine/extensions/browsers/ChromiumExtensions.h"
#include "engine/extensions/manager/ExtManager.h"
#include "engine/extensions/model/ExtModelServices.h"
#include "engine/extensions/startup/SuiteLoginItemSwitches.h"
#include "engine/history/log/QOLogAsync.h"
#include "engine/history/model/HRStartupItems.h"
#include "engine/history/restore/HRCustomActionPerformers.h"
#include "screens/history/HRHistoryHooks.h"
#include "screens/history/HRRestorationManager.h"
#include "engine/kb/core/KnowledgeBaseData.h"
#include "engine/leftovers-engine/BundleExcludeList.h"
#include "engine/leftovers-engine/DependencyModelServices.h"
#include "engine/files/BundleDepFileItem.h"
#include "engine/files/FileLayerServices.h"
#include "engine/files/SharedServices.h"
#include "engine/files/UserExtSkipList.h"
#include "engine/leftovers-separation/DependenciesTreeSeparator.h"
#include "engine/leftovers-separation/SupportReportSources.h"
#include "toolkit/animations/EmptyViewGenerator.h"
#include "toolkit/cocoa/FontsManager.h"
#include "toolkit/cocoa/Nib.h"
#include "toolkit/cocoa/WebPageBridge.h"
#include "toolkit/cocoa/Workspace.h"
#include "foundation/cocoa-core/UtmMarks.h"
#include "toolkit/common-controls/PackageLinks.h"
#include "toolkit/common-controls/windows/AboutWindow.h"
#include "foundation/base/DisplayNameCacher.h"
#include "foundation/guard/SecurityAndPrivacyAccessManager.h"
#include "toolkit/guard-ui/LimitedTimePerformerControllerObjcCover.h"
#include "foundation/selfupdate/SparkleManager.h"
#include "screens/permissions/DiskAccessConfig.h"
#include "screens/permissions/PGInitialAlertsManager.h"
#include "platform/Dispatch.h"
#include "platform/desktop/ApplicationActivation.h"
#include "toolkit/quicklook/PreviewPanel.h"
#include "foundation/preferences/ApplicationSettings.h"
#include "screens/preferences/TQPreferencesPresenter.h"
#include "engine/promotion/HTMLDownloader.h"
#include "engine/promotion/PGLinks.h"
#include "engine/promotion/PromoLink.h"
#include "engine/promotion/PromoManager.h"
#include "engine/promotion/PromoSettings.h"
#include "engine/promotion/ServerCommunicationImpl.h"
#include "engine/promotion/rating/RateLoaders.h"
#include "engine/removal-engine/DependencyDisplaySource.h"
#include "engine/removal-engine/MultiStepRemover.h"
#include "engine/removal-engine/PipelineServices.h"
#include "engine/removal-engine/PreOperationsCloseAlertManager.h"
#include "engine/removal-engine/RemovalServices.h"
#include "engine/removal-engine/ReviewDisplayItems.h"
#include "engine/removal-engine/StartupPreUninstallDisabler.h"
#include "screens/main-window-controls/AllowRemovingWindow.h"
#include "engine/removal-protocols/RemovedItemDataCollected.h"
#include "engine/removal-protocols/UnifiedRemoveWorkers.h"
#include "engine/removal-review/RemoveRequests.h"
#include "engine/removal-review/ReviewServices.h"
#include "engine/removal-tasks/AppleScriptsManager2.h"
#include "engine/updates-core/ApplicationUpdate.h"
#include "engine/updates-core/UpdatePerformer.h"
#include "engine/updates-core/UpdaterTypes.h"
#include "engine/updates-discovery/UpdateReader.h"
#include "engine/updates-discovery/UpdatesManager.h"
#include "engine/updates-discovery/readers/VendorEndpoints.h"
#include "engine/updates-install/CustomUpdatePerformer.h"
#include "foundation/utilities/AppNotification.h"

#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrlQuery>
#include <QtGui/QAction>
#include <QtGui/QShortcut>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>
#include <QtTest/QTest>

#include <cstdio>
#include <functional>
#include <memory>

namespace purgo::test {

// Defined in another source file of this test program, so it is declared here in `purgo::test` and
// above the unnamed namespace. Moved inside that namespace it would name a different function with
// internal linkage, and the update row that calls it would no longer link.
bool knownApplicationResolverIsSet();

namespace {

/// The wired program's background work (a fetch that fails offline, the scan) may still run
/// when the last test ends. As the program does at its end, the queues are let go idle (within
/// a bound) before the application object goes; otherwise a worker's event loop can outlive it
/// and crash the process after every test has passed.
class QueuesIdleAtTheEnd final : public ::testing::Environment
{
public:
    // GoogleTest runs this after the last test and before `RUN_ALL_TESTS` returns. The answer is
    // dropped on purpose: queues still busy when the bound of 10000 is reached do not turn a
    // passed run into a failed one, the program simply goes on to its end.
    void TearDown() override { static_cast<void>(platform::waitUntilQueuesAreIdle(10000)); }
};
// The registration happens while the globals are initialised, which is before `main` can start the
// tests. GoogleTest takes ownership of the environment, so nothing here deletes it. The variable
// exists just to have an initialiser that makes the call, hence the attribute that silences the
// unused warning.
[[maybe_unused]] ::testing::Environment *const queuesIdleAtTheEnd = ::testing::AddGlobalTestEnvironment(new QueuesIdleAtTheEnd);

/// The application delegate as the wiring sees it, recording what reaches it.
class RecordingDelegate final : public ApplicationDelegateSide
{
public:
    // The rows for the time-limited performer and for the shell's dialogs compare addresses with
    // this member, so `delegateWindow` has to hand out this very widget. As a `QWidget` held by
    // value it also needs a `QApplication` to exist before a `Wired` is constructed.
    QWidget window;
    int previewPanelsControlled = 0;
    int mainWindowActivations = 0;
    QStringList finderNotices;

    // True from the start, even before `madeMainWindow` has run. The review panel's row relies on
    // it: it asks the services whether the main window is open at a moment when no real window
    // need exist yet.
    [[nodiscard]] bool isMainWindowOpened() const override { return true; }
    void makeMainWindowActive() override
    {
        // The activation is kept in two forms. The counter lets a row compare before and after
        // without caring what earlier rows did, while the recorded text goes to the log shared
        // with the desktop recorders, where a press of a control can be seen to have reached the
        // delegate.
        ++mainWindowActivations;
        RecordedCalls::shared().record(QStringLiteral("delegate: make the main window active"));
    }
    // This and the other commands below record their call and do nothing else. The window the
    // tests work on is made by `madeMainWindow`, so a command that arrives here leaves the screens
    // as they are and shows as a line in the record.
    void createWindowController() override { RecordedCalls::shared().record(QStringLiteral("delegate: create the main window")); }
    void showAplications() override { RecordedCalls::shared().record(QStringLiteral("delegate: show the applications")); }
    void showUpdates() override { RecordedCalls::shared().record(QStringLiteral("delegate: show the updates")); }
    void closeFastRemoveCtrl() override { RecordedCalls::shared().record(QStringLiteral("delegate: close the request window")); }
    // Quitting is recorded instead of carried out. A menu item that ends the program is pressed
    // like the others, and a real quit would stop the run before the remaining controls had their
    // turn.
    void terminate() override { RecordedCalls::shared().record(QStringLiteral("delegate: terminate")); }
    /// The menu's view of the main window, once it is made (as the program's delegate keeps it).
    std::unique_ptr<MainMenuWindow> menuWindow;
    // Null until `madeMainWindow` has filled `menuWindow`, so callers have to test the pointer, as
    // the restore step of the last test does. The delegate keeps ownership and the caller gets a
    // plain view of it.
    [[nodiscard]] MainMenuWindow *mainMenuWindow() override { return menuWindow.get(); }
    // There is no request window in these tests, so the answer is null throughout, and the
    // requests to close, minimise or enlarge that window end as entries in the record.
    [[nodiscard]] QWidget *fastRemoveWindow() const override { return nullptr; }
    void closeFastRemoveWindowWithOkBlock(std::function<void()>) override
    {
        // The block passed in is dropped and never run, so nothing that was meant to follow the
        // closing happens here. The text is the same as that of `closeFastRemoveCtrl`; the record
        // does not tell the two ways of closing apart.
        RecordedCalls::shared().record(QStringLiteral("delegate: close the request window"));
    }
    void minimizeFastRemoveWindow() override { RecordedCalls::shared().record(QStringLiteral("delegate: minimise the request window")); }
    void toggleFastRemoveWindowFullScreen() override
    {
        RecordedCalls::shared().record(QStringLiteral("delegate: the request window full screen"));
    }
    void terminateApplication() override { RecordedCalls::shared().record(QStringLiteral("delegate: terminate the application")); }
    // The method is const, so the address of `window` is a pointer to a const widget, while the
    // interface wants a mutable one. The cast is allowed because the delegate lives inside a
    // `Wired` that is itself not const.
    [[nodiscard]] QWidget *delegateWindow() const override { return const_cast<QWidget *>(&window); }
    void showConfirmationFinderAlert(QWidget *, bool aboutApplications, std::function<void(bool)> completion) override
    {
        finderNotices << (aboutApplications ? QStringLiteral("applications") : QStringLiteral("items"));
        // The answer is given at once, before the method returns. The Finder row depends on that:
        // its lambda writes to a local variable by reference and the row reads the variable
        // directly after the call.
        completion(true);
    }
    // Accepting is what makes the next method matter: the preview panel's row passes when showing
    // the panel leads to `beginPreviewPanelControl` and its counter rises. A refusal here would
    // leave the counter unchanged and fail that row.
    [[nodiscard]] bool acceptsPreviewPanelControl(platform::PreviewPanel &) override { return true; }
    void beginPreviewPanelControl(platform::PreviewPanel &) override { ++previewPanelsControlled; }
};

/// The tree, the delegate and the wiring, made once for the whole table.
struct Wired
{
    // The demo tree is written below this folder, so it must be constructed before the tree is
    // started; members are initialised in the order they are declared. `wired()` makes one `Wired`
    // on the heap and never deletes it, which keeps the folder and the delegate available to hooks
    // that still point at them.
    QTemporaryDir dir;
    demo::DemoTree tree;
    RecordingDelegate delegate;
    // What `wireApplication` returns is kept for the whole run, because the tests reach the main
    // menu through it. Letting it go after the call would take the menu away from the rows that
    // read it and from both tests of the controls.
    ApplicationWiring wiring;
};

Wired &wired()
{
    // The lambda runs on the first call and its result is kept, so every test can begin with
    // `wired()` and whichever runs first pays for the start. Code inside the lambda must not call
    // `wired()` again: entering the initialisation of the same static a second time is undefined.
    // The main window therefore has a function and a static of its own.
    static Wired *made = [] {
        // Whatever the presses of the controls test reach goes to recorders: the session bus is
        // the test's own, addresses handed to the desktop are recorded, programs are not
        // started, and no request leaves the machine.
        installCallRecorders();
        // Both spellings are set because HTTP clients differ in which one they read. Each points
        // at the loopback address, so a client that honours these variables stays on this machine
        // and its fetch ends as it would offline. They are set before the wiring runs, since the
        // wiring may start background work.
        for (const char *proxy : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
            qputenv(proxy, "http://127.0.0.1:9");
        // An exception list inherited from the caller's environment would let the hosts it names
        // go around the proxy. Removing it in both spellings makes the loopback proxy hold for
        // them too.
        qunsetenv("no_proxy");
        qunsetenv("NO_PROXY");
        // The launcher answers true, so the calling code goes on as if the program had started.
        // The record joins the arguments with spaces: a program `viewer` with the arguments `a`
        // and `b` is written as `start viewer a b`. It is installed before the tree is started, so
        // starts made during the wiring are recorded as well.
        TQWorkspace::setLauncher([](const QString &program, const QStringList &arguments) {
            RecordedCalls::shared().record(QStringLiteral("start %1 %2").arg(program, arguments.join(u' ')));
            return true;
        });
        // Constructing this also constructs the delegate's widget, so the application object must
        // exist by now. The plain `new` without a matching delete is what lets hooks hold pointers
        // into it until the process ends.
        auto *state = new Wired;
        QString error;
        // The tree goes into a subfolder of the temporary directory, and an empty root in the
        // result means it could not be written, with the reason in `error`. This has to come
        // before `wireApplication`, so that the wiring finds the demo tree in place when it
        // starts.
        state->tree = startOnDemoTree(state->dir.filePath(QStringLiteral("demo-root")), demo::DemoOptions{QStringLiteral("demo"), 4, 100, 1}, &error);
        if (state->tree.root.isEmpty())
            qFatal("the demo tree cannot be written: %s", qPrintable(error));
        // The options are filled completely before the one call to `wireApplication`. The delegate
        // is passed by address, so it has to outlive the wiring; being a member of the same
        // lasting `Wired`, it does.
        ApplicationWiringOptions options;
        options.delegate = &state->delegate;
        // The factory makes a Qt file dialog as a child of the given widget, so Qt deletes it
        // together with that parent. A later row checks that the window controller has a panel
        // factory at all, which is what this option provides for.
        options.applicationPanel = [](QWidget *parent) { return new QFileDialog(parent); };
        // Both members are replaced by functions that do nothing instead of being emptied, so code
        // that calls them without testing them still works. With them a scan neither asks for a
        // knowledge base update nor requests that a promotion show itself, and the windows under
        // test change because of what the tests do.
        options.scan.adjustEnvironment = [](AppsListManager::Environment &environment) {
            environment.checkKnowledgeBaseForUpdates = [] {};
            environment.requestPromotionAutoShow = [] {};
        };
        state->wiring = wireApplication(options);
        return state;
    }();
    return *made;
}

/// The main window as the delegate makes it once the start-up sequence allows; the hooks of the
/// window's own screen are set then.
main_window::WindowController &madeMainWindow()
{
    // As with `wired()`, the window is made on the first call and the same one is returned
    // afterwards, so the rows at the end of the table and both tests of the controls share it. A
    // change one test leaves on the window is there for the next.
    static main_window::WindowController *made = [] {
        // The wiring has to come first: creating the main window uses hooks and factories that the
        // wiring installs. With this call a caller may ask for the window straight away and still
        // get the right order.
        static_cast<void>(wired());
        // Ownership is released from the smart pointer and not taken up again, so the window lives
        // until the process ends. Hooks set while it is made may refer to it, and later tests use
        // them.
        main_window::WindowController *window = createMainWindow().release();
        // From this point `mainMenuWindow()` answers with a real object. It can be set only now,
        // because the menu's view is made from the finished window; until then the delegate
        // reports none.
        wired().delegate.menuWindow = MainMenuWindow::of(window);
        return window;
    }();
    return *made;
}

/// One hook: its setter, the area whose wiring sets it, and what shows that it is set (an
/// empty answer), or why its default serves the program.
struct HookRow
{
    // A label for the failure message, not something the compiler checks against a real setter.
    // When a setter is renamed, this text has to be changed by hand.
    const char *setter;
    const char *owner;
    // Returns an empty string when the hook is set and otherwise the complaint to print. It may be
    // left empty just in a row that gives a reason in `leftAtDefault`, because calling an empty
    // `std::function` throws. Some checks act for real, such as opening the preview panel or
    // resetting the nested-application search.
    std::function<QString()> check;
    // Null in an ordinary row, and then `check` is run. Any text here turns the row into a
    // statement: the loop tests that the text is not blank and skips the check. The row for
    // `DragAndDropManager::setShared` is of this kind.
    const char *leftAtDefault = nullptr;
};

QString expect(bool holds, const char *what)
{
    // An empty string stands for success all through the table, so the complaint itself must not
    // be empty or a failure would pass unseen. For example, `expect(false, "no updates manager")`
    // gives that text, and the test prints it as `UpdatesManager::setShared (updates): no updates
    // manager`.
    return holds ? QString() : QString::fromLatin1(what);
}

const QList<HookRow> &hookRows()
{
    // The lambdas capture nothing and look up the wired state when they run, so building the table
    // touches no hook. The order of the rows counts: those at the end make the main window, so the
    // earlier ones look at the state the wiring alone leaves, provided no other test has made the
    // window before.
    static const QList<HookRow> rows = {
        // The entry and the application shell.
        {"TQFontsManager_ObjC::setForceSystem", "application shell",
         [] { return expect(TQFontsManager_ObjC::forceSystem(), "the system fonts are not forced"); }},
        {"MarkupStyleBridge::setUseSystemFontInterpolation", "application shell",
         [] { return expect(MarkupStyleBridge::useSystemFontInterpolation(), "the markup keeps its own fonts"); }},
        {"LimitedTimePerformerControllerObjcCover::setWindowWithBlock", "application shell",
         [] {
             // The address is compared, not merely tested for null. Some other window would also
             // be non-null, yet the performer would then show over the wrong one.
             return expect(LimitedTimePerformerControllerObjcCover::shared()->windowFromBlock() == &wired().delegate.window,
                           "the time-limited performer does not show over the delegate's window");
         }},
        {"ShellMainWindow::setProvider", "application shell",
         [] { return expect(ShellMainWindow::window() == &wired().delegate.window, "the shell's dialogs have no main window"); }},
        {"ReviewPanelServices::setMakeMainWindowActive and the other delegate members", "application shell",
         [] {
             // The count is read first because the delegate is shared by all rows. If nothing has
             // activated the window yet, this row sees it go from 0 to 1, and the reminder's row
             // below then starts from 1 and expects 2. Comparing with a fixed number would tie
             // each row to its place in the table.
             const int before = wired().delegate.mainWindowActivations;
             ReviewPanelServices::shared().makeMainWindowActive();
             return expect(ReviewPanelServices::shared().isMainWindowOpened() && wired().delegate.mainWindowActivations == before + 1,
                           "the review panel does not reach the delegate");
         }},
        {"UserNotificationsManager::setBringApplicationForward", "application shell",
         [] {
             // The row plays the user's answer to the reminder: it passes the identifiers of the
             // reminder and of its Check button and expects exactly one activation. That proves
             // the whole way from the response to the delegate, where a test for a stored function
             // would prove just its presence.
             const int before = wired().delegate.mainWindowActivations;
             UserNotificationsManager::shared()->didReceiveResponse(UserNotificationsManager::remindToCheckIdentifier,
                                                                    UserNotificationsManager::checkActionIdentifier);
             return expect(wired().delegate.mainWindowActivations == before + 1, "the reminder's Check opens nothing");
         }},
        {"RemovalServices::setFinderConfirmation", "application shell",
         [] {
             // Two things are asked: that the answer came back and that it came from this
             // delegate. Another implementation could confirm as well, but it would not lengthen
             // `finderNotices`. `confirmed` is captured by reference, which works because the
             // recording delegate answers during the call.
             const qsizetype before = wired().delegate.finderNotices.size();
             bool confirmed = false;
             RemovalServices::showConfirmationFinderAlert(nullptr, true, [&confirmed](bool answer) { confirmed = answer; });
             return expect(confirmed && wired().delegate.finderNotices.size() == before + 1, "the Finder notice does not come from the delegate");
         }},
        {"platform::PreviewPanel::setControlHook", "application shell",
         [] {
             const int before = wired().delegate.previewPanelsControlled;
             platform::PreviewPanel::sharedPreviewPanel()->makeKeyAndOrderFront();
             // The result is saved before the panel is hidden, so hiding it cannot influence the
             // answer. The comparison is "more than before" and not "one more", which leaves room
             // for control being taken more than once while the panel is shown.
             const bool controlled = wired().delegate.previewPanelsControlled > before;
             // The panel is put away again because all tests share one process, and the tests of
             // the controls walk the top-level windows that are visible.
             platform::PreviewPanel::sharedPreviewPanel()->orderOut();
             return expect(controlled, "the delegate does not take control of the preview panel");
         }},
        {"AppleScriptsManager2::setDataDecoder", "removal",
         [] { return expect(AppleScriptsManager2::shared()->dataDecoder() != nullptr, "the scripts' data cannot be decoded"); }},
        {"AppPermissionsItemFactory::setShared", "application shell",
         [] {
             // The cast gives null both when no factory is shared and when the shared one is of
             // another type, so a single test covers a missing object and a library default left
             // in place. Other rows that cast to a class of the program work in the same way.
             return expect(std::dynamic_pointer_cast<const PermissionsItemFactory>(AppPermissionsItemFactory::shared()) != nullptr,
                           "no permission rows can be made");
         }},
        {"PreOperationsCloseAlertManager::setAccessoryFactory", "application shell",
         [] { return expect(PreOperationsCloseAlertManager::hasAccessoryFactory(), "the close alert shows no list"); }},
        {"TQWorkspace::setApplicationLookup", "application shell",
         [] { return expect(TQWorkspace::applicationLookup() != nullptr, "the workspace knows no application registry"); }},
        {"setUtmMarker", "start-up access sequence",
         [] {
             // The host comes from the marking code itself, so the row asks about a link that
             // counts as the maker's own. An empty host is tested for separately, since an address
             // without a host would prove nothing. What is looked for is the presence of the mark,
             // not its value.
             const QString host = UtmMarks::makerWebHost();
             const QUrl marked = withUtmMarks(QUrl(QStringLiteral("https://%1/purgo/").arg(host)));
             return expect(!host.isEmpty() && QUrlQuery(marked).hasQueryItem(QStringLiteral("utm_source")),
                           "the product's links carry no campaign marks");
         }},
        {"DisplayNameCacher::setSharedBoundedRunner", "application shell",
         [] { return expect(DisplayNameCacher::shared().hasBoundedRunner(), "display names are looked up without a time limit"); }},
        {"SecurityAndPrivacyAccessManager::setScriptRunner", "application shell",
         [] { return expect(SecurityAndPrivacyAccessManager::hasScriptRunner(), "the Automation probe has no script runner"); }},
        {"LimitedTimePerformerControllerObjcCover::setEmailComposer", "promotion",
         [] { return expect(LimitedTimePerformerControllerObjcCover::hasEmailComposer(), "the support e-mail cannot be written"); }},
        {"HTMLDownloader::setLocaleIdentifiersProvider", "application shell",
         [] {
             // The system's languages, as the downloaders try them (none in the C locale).
             return expect(HTMLDownloader::hasLocaleIdentifiersProvider()
                               && HTMLDownloader::localeIdentifiers() == identifiersToBeIteratedByHTMLDownloader(),
                           "the page downloaders do not try the system's languages");
         }},
        {"WebPageBridge::setLocalPageFolders", "promotion",
         [] { return expect(!VOVevezEreziviHTMLControllerHandlerImp::localPageFolders().isEmpty(), "no promotion page folder may be shown"); }},
        {"PGLinks::setProviders", "application shell",
         [] {
             // The links are generated as one text and searched for the titles of two collections.
             // Both must be there, so a provider that supplies just one of them fails the row.
             const QString links = PGLinksFacade::generate();
             return expect(links.contains(QLatin1String("General")) && links.contains(QLatin1String("Common controls")),
                           "the link tree lacks the program's collections");
         }},
        {"main menu", "application shell", [] { return expect(wired().wiring.mainMenu != nullptr, "no main menu was made"); }},
        {"SparkleManager::registerCheckForUpdate and setProxyCheckFoUpdatesBlock", "application shell",
         [] {
             // The order of the conditions matters: the menu pointer is tested before it is used,
             // and `&&` stops at the first false one. The row wants both halves, the menu item
             // that asks for a check and the block that carries it out.
             return expect(wired().wiring.mainMenu && wired().wiring.mainMenu->checkForUpdatesAction()
                               && bool(SparkleManager::shared().proxyCheckFoUpdatesBlock()),
                           "Check for Updates is not the self-updater's");
         }},
        {"OpenURLHandler::setPerformUpgradeIfExists", "application shell",
         [] { return expect(bool(OpenURLHandler::shared()->performUpgradeIfExists()), "the upgrade address asks for no update check"); }},
        {"PromoTestModeUi::addShortcutsTo", "application shell",
         [] {
             // The search looks at the direct items of each menu and does not go into submenus.
             // The text must match exactly, so a keyboard mnemonic added to the title would make
             // the item go unnoticed here.
             bool found = false;
             for (QMenu *menu : wired().wiring.mainMenu->menus()) {
                 for (const QAction *action : menu->actions())
                     found = found || action->text() == QLatin1String("Test Mode");
             }
             return expect(found, "the test mode's hidden items are missing from the menu");
         }},

        // The scan and the file layer.
        {"FileLayerServices::setBundleIdentifierNormaliser", "main window",
         [] {
             // Any change to the identifier is enough; the row does not say what the normalised
             // form should be. It distinguishes a normaliser that acts on the prefix from one that
             // hands the identifier back unchanged.
             return expect(FileLayerServices::appropriateBundleIdentifier(QStringLiteral("group.com.example.notes")) != QLatin1String("group.com.example.notes"),
                           "a \"group.\" container identifier is not normalised");
         }},
        {"DragAndDropManager::setShared", "application delegate", {},
         "the application delegate makes the process's manager and shares it as it is made, before the wiring runs; the "
         "delegate's own tests check it"},
        {"AppFileInfoViewControllerFactory::setShared", "remains view",
         [] {
             return expect(std::dynamic_pointer_cast<AppFileInfoViewControllerFactoryImpl>(AppFileInfoViewControllerFactory::shared()) != nullptr,
                           "no file-information view can be made");
         }},
        {"SupportReportSources::setShared", "scan", [] {
             // `shared()` is read into a local value and one member is looked at, the one that
             // asks where to save the report. It stands as evidence that the scan's wiring has
             // filled in the sources.
             const SupportReportSources sources = SupportReportSources::shared();
             return expect(bool(sources.chooseReportPath), "the support report has no save panel");
         }},

        // Extensions, startup programs and history.
        {"ExtManager::setShared", "extensions",
         [] { return expect(::purgo::ExtManager::shared() == extensions::ExtManager::sharedManager(), "the removal sees no extensions manager"); }},
        {"ExtManagerProtocol::setShared", "extensions",
         [] { return expect(ExtManagerProtocol::shared() == extensions::ExtManager::sharedManager(), "the list has no extension groups"); }},
        {"ExtManagerUpdatableCover::setShared", "extensions",
         [] {
             // Two classes with the same name meet here, one in `purgo` and one in
             // `purgo::extensions`. The row asks that both give the same object, so that a refresh
             // asked for through the first reaches the extensions the second holds.
             return expect(::purgo::ExtManagerUpdatableCover::shared() == extensions::ExtManagerUpdatableCover::shared(),
                           "extensions cannot be refreshed");
         }},
        {"SuiteLoginItemSwitches::setShared", "extensions and startup programs",
         [] { return expect(extensions::SuiteLoginItemSwitches::shared() != nullptr, "the suite's login items cannot be switched"); }},
        {"EnableItemManager::setSharedManager", "extensions and startup programs",
         [] {
             return expect(std::dynamic_pointer_cast<extensions::EnableItemManagerImp>(EnableItemManager::sharedManager()) != nullptr,
                           "the history cannot switch startup items back");
         }},
        {"StartupItemFactory::setShared", "extensions and startup programs",
         [] { return expect(StartupItemFactory::shared() != nullptr, "the history cannot make startup items"); }},
        {"HRStartupItems::setExtManager", "history",
         [] {
             // The cast brings the concrete manager to the interface type that the history stores,
             // so that two pointers of the same type are compared. What counts is that it is the
             // same object: a second manager would have startup items of its own.
             return expect(HRStartupItems::extManager() == std::static_pointer_cast<ExtManagerInterface>(extensions::ExtManager::sharedManager()),
                           "the history has no startup items");
         }},
        {"HRFullDiskAccessGate::setShared", "history",
         [] { return expect(std::dynamic_pointer_cast<ProgramAccessGate>(HRFullDiskAccessGate::shared()) != nullptr, "the history has no access gate"); }},
        {"LaunchdJobUnloader::setShared", "extensions and startup programs",
         [] { return expect(std::dynamic_pointer_cast<EnableItemManagerUnloader>(LaunchdJobUnloader::shared()) != nullptr, "launch jobs cannot be unloaded"); }},

        // Removal and updates.
        {"RemovalServices::setTrashMonitor", "removal",
         [] {
             return expect(std::dynamic_pointer_cast<TrashMonitorMessenger>(RemovalServices::trashMonitor()) != nullptr,
                           "the removal cannot pause the Trash monitor");
         }},
        {"RemovalServices::setSessionLoginItems", "removal",
         [] {
             return expect(std::dynamic_pointer_cast<SharedSessionLoginItems>(RemovalServices::sessionLoginItems()) != nullptr,
                           "the removal cannot remove session login items");
         }},
        {"StartupPreUninstallDisabler::setStartupItems", "removal",
         [] { return expect(StartupPreUninstallDisabler::startupItems() != nullptr, "startup items are not switched off before a removal"); }},
        {"RemoveDataCollector::setShared", "promotion",
         [] {
             // The collector must be the very one that the server communication holds. Any other
             // collector would be non-null too, but removals counted there would not be in the
             // object the server side knows.
             return expect(RemoveDataCollector::shared() == ServerCommunicationImpl::shared()->removeDataCollector(), "removals are not counted");
         }},
        {"ServerCommunication::setShared", "promotion",
         [] { return expect(std::dynamic_pointer_cast<RemovedAppsUpload>(ServerCommunication::shared()) != nullptr, "the removal reports to no server"); }},
        {"ServerCommunicationImpl::setShared", "promotion",
         [] { return expect(ServerCommunicationImpl::shared()->hasSeparatedBundlesSource(), "the uploads do not know the scanned applications"); }},
        {"SharedDocumentEdits::setFolder", "removal",
         [] { return expect(SharedDocumentEdits::hasFolder(), "a restore cannot put back what a removal took out of browsers' documents"); }},
        {"RemovalServices::setDockBackupPathBuilder", "removal",
         [] { return expect(RemovalServices::buildDockBackupPlistFilePath().has_value(), "the Dock is not backed up before icons go"); }},
        {"UnifiedFileRemover::setShared", "removal",
         [] {
             // The worker is brought to the type that `GetInstance` returns and the two are
             // compared as objects. This shows that the general entry point leads to the program's
             // worker; the row for login items below does the same for its own pair.
             return expect(UnifiedFileRemover::GetInstance() == std::static_pointer_cast<UnifiedFileRemover>(UnifiedFileRemoverWorker::shared()),
                           "no file remover");
         }},
        {"UnifiedLoginItemRemover::setShared", "removal",
         [] {
             return expect(UnifiedLoginItemRemover::GetInstance()
                               == std::static_pointer_cast<UnifiedLoginItemRemover>(UnifiedLoginItemRemoverWorker::shared()),
                           "no login-item remover");
         }},
        {"ReviewServices::setApplicationsUpdaterFactory", "review panel",
         [] { return expect(ReviewServices::makeApplicationsUpdater({}) != nullptr, "the review panel cannot run updates"); }},
        {"ExtModelServices::setCountOfExtensionsSource", "extensions",
         [] { return expect(extensions::ExtModelServices::countOfExtensions().has_value(), "the extensions are not counted"); }},
        {"UpdatesManager::setShared", "updates", [] { return expect(UpdatesManager::shared() != nullptr, "no updates manager"); }},
        {"UpdatePerformerFactory::registerMaker", "update job",
         [] {
             // All four kinds are asked and the answers joined, so one missing maker fails the
             // row, though the message does not say which. The list is written out by hand: a kind
             // added to the enumeration is not covered until it is added here.
             bool all = true;
             for (const UpdatePerformerKind kind : {UpdatePerformerKind::custom, UpdatePerformerKind::appStore, UpdatePerformerKind::sparkle,
                                                    UpdatePerformerKind::homebrew})
                 all = all && UpdatePerformerFactory::hasMaker(kind);
             return expect(all, "an update kind has no performer");
         }},
        {"UpdateInstallerFactory::setPrivilegedMaker", "install",
         [] { return expect(UpdateInstallerFactory::hasPrivilegedMaker(), "a privileged update has no installer"); }},
        {"UpdateReaderMakers::install (with installUpdateReaders)", "updates",
         [] {
             // The makers are stored under the integer value of the item type, hence the casts.
             // Each of the three look-ups must find something, and one absent reader is enough to
             // fail the row.
             const UpdateReaderMakers makers = UpdateReaderMakers::installed();
             return expect(makers.find(int(UpdaterItemType::sparkle)) && makers.find(int(UpdaterItemType::homebrew))
                               && makers.find(int(UpdaterItemType::appStore)),
                           "the update feeds cannot be read");
         }},
        {"VendorEndpoints::registerDefaults", "updates",
         [] {
             // One vendor's key serves as a sample for the whole table. The value read through the
             // settings is compared with the built-in one, which shows that the addresses arrived
             // in the settings and not just that the table exists.
             const QString key = VendorEndpoints::settingKey(VendorEndpoints::gitHub);
             return expect(platform::UserDefaults::standard()->string(key) == VendorEndpoints::builtInDefaults().value(key),
                           "the vendors' update addresses are not registered");
         }},
        {"SUFeedURLReplacer::setKnownApplicationResolver", "updates",
         [] { return expect(knownApplicationResolverIsSet(), "known applications keep their own feeds"); }},
        {"ApplicationUpdate::setManualUpdateWorkspace", "updates screen",
         [] { return expect(ApplicationUpdate::hasManualUpdateWorkspace(), "a manual update has no desktop"); }},
        {"ReviewServices::setUpdateItemsSource", "updates",
         [] { return expect(ReviewServices::hasUpdateItemsSource(), "the review panel sees no updates"); }},
        {"ReviewServices::setValidateUpdateItemsOnExists", "updates",
         [] { return expect(ReviewServices::hasValidateUpdateItemsOnExists(), "the review panel keeps updates of removed applications"); }},
        {"RemovalServices::setLogWriterFactory", "removal",
         [] { return expect(dynamic_cast<QOLogAsync *>(RemovalServices::logWriter().get()) != nullptr, "removals are not written to the history log"); }},
        {"AppsContainerDisplaySource::setListMembershipTest", "removal",
         [] { return expect(AppsContainerDisplaySource::hasListMembershipTest(), "the review cannot tell listed applications"); }},
        {"MultiStepRemover::setScriptsFolderAccessRequester", "removal",
         [] { return expect(MultiStepRemover::hasScriptsFolderAccessRequester(), "the scripts folder is never asked for"); }},
        {"ApplicationsUpdater::setScriptsFolderAccessRequester", "main window",
         [] { return expect(bool(ApplicationsUpdater::scriptsFolderAccessRequester()), "an update never asks for the scripts folder"); }},
        {"AllowRemovingWindow::setVisibilityHandler", "removal",
         [] { return expect(AllowRemovingWindow::hasVisibilityHandler(), "the permission window's visibility reaches nobody"); }},
        {"PreOperationsCloseAlertManager::setBrowserExtensionsAlertFactory", "removal",
         [] { return expect(PreOperationsCloseAlertManager::hasBrowserExtensionsAlertFactory(), "no browser-extensions alert"); }},
        {"RemoveDisplaySizeRequests::install", "review sizes",
         [] {
             // Both functions are required because the review asks for sizes of applications and
             // of their remaining files separately. With one of them missing, part of the sizes
             // would not be requested ahead of the others.
             const RemoveDisplaySizeRequests requests = RemoveDisplaySizeRequests::installed();
             return expect(requests.calculateWithHighPrioritySizeOfAppItem && requests.calculateWithHighPrioritySizeOfAppDependencyItem,
                           "the review's sizes are not asked for first");
         }},
        {"SandboxedLoginItemsSwitch::setHandler", "extensions and startup programs",
         [] { return expect(SandboxedLoginItemsSwitch::hasHandler(), "sandboxed login items cannot be switched off"); }},
        {"V8Cleaner::setShared", "extensions",
         [] { return expect(std::dynamic_pointer_cast<extensions::ChromiumPreferencesCleaner>(V8Cleaner::shared()) != nullptr,
                            "the browsers' preferences are not cleaned"); }},

        // The scan's services and the dependency model.
        {"AppsListManager::setSharedEnvironment", "scan",
         [] {
             // The manager is tested before its environment is read. `isPromotionTestMode` serves
             // as the sign that the program's environment was installed, since the row takes a
             // manager without it to be running on the default one.
             const auto manager = AppsListManager::sharedManager();
             return expect(manager && bool(manager->environment().isPromotionTestMode), "the list manager has the default environment");
         }},
        {"AppsListManager::Environment::resetSubdomainsSearcher", "scan",
         [] {
             // The hook is really called, and the searcher's generation must rise by exactly one,
             // for instance from 3 to 4. A hook that is set but does nothing would pass a test for
             // presence and fail this one. The call does reset the searcher, which the rows that
             // follow do not depend on.
             const std::uint64_t before = SubdomainsSearcher::shared()->generation();
             AppsListManager::sharedManager()->environment().resetSubdomainsSearcher();
             return expect(SubdomainsSearcher::shared()->generation() == before + 1, "a rescan keeps the nested applications of the last");
         }},
        {"installContentTracking", "scan",
         [] {
             // Tracking takes two steps, a reset and an update, and the row asks for both. With
             // just one of them set the list would either never start afresh or never take up
             // changes.
             const AppsListManager::Environment &environment = AppsListManager::sharedManager()->environment();
             return expect(environment.resetContentTracker && environment.updateContentTracker, "the list does not track content");
         }},
        {"installAutoSelection (with AutoSelectByDmgManager::setShared)", "disk-image auto-selection",
         [] {
             const AppsListManager::Environment &environment = AppsListManager::sharedManager()->environment();
             return expect(AutoSelectByDmgManager::shared() && environment.tryToSelectSomeContent && environment.resetAutoSelection,
                           "disk images select nothing");
         }},
        {"installSeparationEngine", "scan",
         [] { return expect(bool(AppsListManager::sharedManager()->environment().startSeparation), "the remains are never separated"); }},
        {"installAISummaries", "scan",
         [] { return expect(bool(AppsListManager::sharedManager()->environment().isAISummarySupported), "no summaries are offered"); }},
        {"installApplicationDirectoryUtils", "main window",
         [] { return expect(FileLayerServices::hasApplicationTest(), "the file layer cannot tell applications"); }},
        {"installApplicationSecurityServices", "scan",
         [] { return expect(FileLayerServices::hasSandboxTest(), "the file layer cannot tell sandboxed bundles"); }},
        {"FileLayerServices::setSystemBundleTest", "scan",
         [] { return expect(FileLayerServices::hasSystemBundleTest(), "the file layer cannot tell system bundles"); }},
        {"BundleExcludeList::setSharedSource", "scan",
         [] { return expect(BundleExcludeList::hasSharedSource(), "the knowledge base's system domains are not excluded"); }},
        {"UserExtSkipList::setSource", "extensions", [] { return expect(UserExtSkipList::hasSource(), "the user's extension skip list is empty"); }},
        {"DependenciesTreeSeparator::setSharedServices", "extensions",
         [] { return expect(DependenciesTreeSeparator::hasSharedServices(), "the separation finds no Safari extensions"); }},
        {"DependencyModelServices::setAppsListScanningTest", "scan",
         [] { return expect(DependencyModelServices::hasAppsListScanningTest(), "the model cannot see the scan running"); }},
        {"DependencyModelServices::setSizeCalculationStarter", "scan",
         [] { return expect(DependencyModelServices::hasSizeCalculationStarter(), "the model cannot start size calculation"); }},
        {"DependencyModelServices::setItemSelectionChangedPoster", "scan",
         [] { return expect(DependencyModelServices::hasItemSelectionChangedPoster(), "selection changes are not announced"); }},
        {"DependencyModelServices::setDockTest", "scan",
         [] { return expect(DependencyModelServices::hasDockTest(), "the model cannot see the Dock"); }},
        {"DependencyModelServices::setStartupProgramsChangeHandler", "extensions",
         [] { return expect(DependencyModelServices::hasStartupProgramsChangeHandler(), "startup program changes reach nobody"); }},
        {"DependencyModelServices::setSessionLoginItemsTest", "scan",
         [] { return expect(DependencyModelServices::hasSessionLoginItemsTest(), "the model cannot see session login items"); }},
        {"ExtModelServices::setBrowserScannerFactory", "extensions",
         [] { return expect(extensions::ExtModelServices::hasBrowserScannerFactory(), "browser extensions are never scanned"); }},
        {"ExtModelServices::setUserFolderAccessTest", "extensions",
         [] { return expect(extensions::ExtModelServices::hasUserFolderAccessTest(), "the extensions cannot test the home folder"); }},
        {"SharedExtManager::setSafariAppExtensionAdder", "extensions",
         [] { return expect(extensions::ExtManager::hasSafariAppExtensionAdder(), "Safari application extensions are never added"); }},
        {"AppNotification::setMarkSelectionChanged", "main window",
         [] { return expect(AppNotification::hasMarkSelectionChanged(), "selection changes are not marked"); }},
        {"KnowledgeBaseData::setTestModeProvider", "application shell",
         [] { return expect(KnowledgeBaseData::hasTestModeProvider(), "the knowledge base cannot see the test mode"); }},

        // The main window, its screens and views.
        {"ViewControllerFactory::registerClass and the screens' register calls", "main window",
         [] {
             // The names are gathered instead of stopping at the first gap, so one run shows all
             // that is absent, for example `no maker for InformationTable, DefaultApplicationsVC`.
             // They are looked up as strings and must agree letter for letter with the
             // registration, so `AppGeneralInfoViewContoller` has to stay spelled as it is.
             QStringList missing;
             for (const char *name : {"DefaultHeaderController", "DefaultHeaderControllerWithContactUsAndNews", "AppGeneralInfoViewContoller",
                                      "AppFileInfoViewController", "InformationTable", "DependenciesScanningStateViewController",
                                      "DependenciesEmptySelectionStateViewController", "NoAppsFoundForSearchQueryVC", "QuickRemoveViewController",
                                      "DefaultApplicationsVC", "SelectDefaultApplicationVC"}) {
                 if (!ViewControllerFactory::hasClass(QString::fromLatin1(name)))
                     missing << QString::fromLatin1(name);
             }
             return missing.isEmpty() ? QString() : QStringLiteral("no maker for ") + missing.join(QStringLiteral(", "));
         }},
        {"registerExtensionScreens, registerUpdatesScreen, registerOpenWithWindow, the advertisement page", "main window",
         [] {
             // The factory's makers are function members that separate registration calls fill in.
             // Testing them all in one row means a screen that was forgotten shows up here, before
             // anyone chooses it in the left menu.
             const ScreenControllerFactory &factory = ScreenControllerFactory::shared();
             return expect(factory.makeExtensionsList && factory.makeExtensionsPane && factory.makeUpdaterList && factory.makeUpdaterDetails
                               && factory.makeOpenWithWindow && factory.makeAdvertisementPage,
                           "a screen of the left menu cannot be made");
         }},
        {"ExtensionsNewestCounts::resetCountOfNewestItems", "main window",
         [] { return expect(bool(ExtensionsNewestCounts::resetCountOfNewestItems()), "the extensions' newest counts are never cleared"); }},
        {"main_window::WindowController::setApplicationPanelFactory", "application shell",
         [] { return expect(bool(main_window::WindowController::applicationPanelFactory()), "the uninstall command opens the plain file dialog"); }},
        {"ConcurrentSelectionAlertManager::setMainWindowProvider", "main window",
         [] { return expect(ConcurrentSelectionAlertManager::hasMainWindowProvider(), "the selection alerts have no window"); }},
        {"AppDependenciesVC::setHiddenItemRevealer", "remains view",
         [] { return expect(AppDependenciesVC::hasHiddenItemRevealer(), "hidden remains cannot be revealed"); }},
        {"SelectedFilesVC::setDefaultEnvironment", "review panel",
         [] { return expect(bool(SelectedFilesVC::defaultEnvironment().makeAlertSheetHost), "the review panel's alerts have no sheet host"); }},
        {"DefaultApplicationsCollector::installBundleExtensionsHook", "Open With window",
         [] { return expect(BundleDepFileItem::hasExtensionsListFactory(), "a bundle's document types are not listed"); }},
        {"DefaultApplicationsAppLocator::setShared", "Open With window",
         [] { return expect(DefaultApplicationsAppLocator::shared() != nullptr, "the Open With window cannot find applications"); }},
        {"FinderAutomationCheck::setShared", "Open With window",
         [] { return expect(FinderAutomationCheck::shared() != nullptr, "the Finder's Automation access is never checked"); }},
        {"FileSearchWindow::setShared", "Open With window",
         [] { return expect(FileSearchWindow::shared() != nullptr, "the documents-by-type window cannot be opened"); }},
        {"animations::EmptyViewGenerator::setPaletteLookup, setImageLookup, registerUpdaterSceneMaker", "empty views",
         [] {
             return expect(animations::EmptyViewGenerator::hasPaletteLookup() && animations::EmptyViewGenerator::hasImageLookup()
                               && animations::EmptyViewGenerator::hasUpdaterSceneMaker(),
                           "the empty views lack the style's colours, images or the updater scene");
         }},
        {"platform::ApplicationActivation::install", "activation",
         [] { return expect(platform::ApplicationActivation::isInstalled(), "the program is never told it became active"); }},

        // The shell's windows, preferences and history.
        {"TQAboutWC::registerForm", "application shell", [] { return expect(NibRegistry::hasNib(TQAboutWC::formName), "the About window has no form"); }},
        {"PreferencesNoNeedDiskAccessView::registerForm", "access",
         [] { return expect(NibRegistry::hasNib(PreferencesNoNeedDiskAccessView::formName), "the access page has no form"); }},
        {"PreferencesWCNib::registerProgramTabViews", "preferences",
         [] {
             return expect(PreferencesWCNib::hasTabView(QStringLiteral("PreferencesGeneralView"))
                               && PreferencesWCNib::hasTabView(QStringLiteral("PreferencesHelperTabView")),
                           "the preferences window has no tabs");
         }},
        {"ShellResetHooks::set", "application shell",
         [] { return expect(bool(ShellResetHooks::current().resetShellSettings), "resetting the settings leaves the shell's settings alone"); }},
        {"PGInitialAlertsManager::setPrivacyPolicyFactory", "start-up access sequence",
         [] { return expect(PGInitialAlertsManager::hasPrivacyPolicyFactory(), "the start-up sequence shows no privacy policy"); }},
        {"HRRestorationManager::setPresenterFactory", "history",
         [] { return expect(HRRestorationManager::hasPresenterFactory(), "a restoration shows no progress"); }},
        {"HRPromotionHooks::setShared", "history", [] { return expect(bool(HRPromotionHooks::shared().appName), "the history does not know the product's name"); }},
        {"DiskAccessRestoreManager::setNewsHooks", "promotion",
         [] { return expect(DiskAccessRestoreManager::hasNewsHooks(), "the news never show after the access refresh"); }},
        {"TQSupportDialogFactory::setEmailComposer", "promotion",
         [] { return expect(TQSupportDialogFactory::hasEmailComposer(), "the support dialog cannot write its e-mail"); }},
        {"TQSupportDialogFactory::setBackgroundViewMaker", "promotion",
         [] { return expect(TQSupportDialogFactory::hasBackgroundViewMaker(), "the support dialog has no background"); }},

        // The promotion.
        {"PromoManager::setWindows", "promotion", [] { return expect(PromoManager::hasWindows(), "the promotion manager has no news window"); }},
        {"PromoManager::setSharedEnvironment", "promotion",
         [] { return expect(PromoManager::hasSharedEnvironment(), "the promotion manager cannot build a report"); }},
        {"PromoManager::setArchitectureDescriptionSource", "promotion",
         [] { return expect(PromoManager::hasArchitectureDescriptionSource(), "the promotion's report lacks the architecture"); }},
        {"PromoSettings::setApplicationLookup", "promotion",
         [] { return expect(PromoSettings::hasApplicationLookup(), "the promotion cannot find the suite's applications"); }},
        {"UploadConsent::setPrivacyPolicyAcceptedSource", "promotion",
         [] { return expect(UploadConsent::hasPrivacyPolicyAcceptedSource(), "uploads never see the accepted privacy policy"); }},
        {"PromoLink::setNewsLinkEnvironment", "application shell",
         [] { return expect(PromoLink::hasNewsLinkEnvironment(), "the news address has no scan locations"); }},
        {"SharedServices::setFactories", "promotion", [] { return expect(SharedServices::shared().rate() != nullptr, "no rate manager"); }},
        {"ApplicationsScreenPromotion::setLaunchStep", "promotion",
         [] { return expect(ApplicationsScreenPromotion::hasLaunchStep(), "the rating step never runs at launch"); }},
        {"ToolsOffer::setPresenterFactory", "promotion", [] { return expect(ToolsOffer::hasPresenterFactory(), "the tools offer cannot be shown"); }},
        {"ToolBarVC::setSupportDialogOpener", "application shell",
         [] {
             // The opener has to be of the program's own type and also the same object that the
             // contact panel uses. The toolbar and the panel thus lead to one support dialog; two
             // openers of the right type would not be enough.
             const auto opener = ToolBarVC::supportDialogOpener();
             return expect(std::dynamic_pointer_cast<SupportDialogWindowOpener>(opener) != nullptr
                               && opener == ContactUsAndNewsPanelPresenterImpl::supportDialogOpener(),
                           "the toolbar's support button opens no support dialog");
         }},
        {"ToolBarVC::setNewsSource", "promotion", [] { return expect(ToolBarVC::hasNewsSource(), "the toolbar's news button has no news"); }},
        {"ToolBarVC::setNewsDialogPresenter", "promotion",
         [] { return expect(ToolBarVC::hasNewsDialogPresenter(), "the toolbar's news button opens nothing"); }},
        {"ContactUsAndNewsPanelPresenterImpl::setPanelFactory", "promotion",
         [] { return expect(ContactUsAndNewsPanelPresenterImpl::hasPanelFactory(), "the contact panel cannot be made"); }},
        {"ContactUsAndNewsPanelPresenterImpl::setSupportDialogOpener", "promotion",
         [] {
             return expect(std::dynamic_pointer_cast<SupportDialogWindowOpener>(ContactUsAndNewsPanelPresenterImpl::supportDialogOpener()) != nullptr,
                           "the contact panel opens no support dialog");
         }},
        {"ContactUsAndNewsPanelPresenterImpl::setNewsWindowPresenter", "promotion",
         [] { return expect(ContactUsAndNewsPanelPresenterImpl::hasNewsWindowPresenter(), "the contact panel opens no news"); }},

        // Hooks set on the shared objects.
        {"AppleScriptsManager2::setExecutor", "access",
         [] { return expect(std::dynamic_pointer_cast<ShippedScriptsExecutor>(AppleScriptsManager2::shared()->executor()) != nullptr,
                            "the removal's scripts are not the shipped ones"); }},
        {"DomainIdentifierBuilder::setGamesBundleIdentifierSource (installGamesLibrary)", "scan",
         [] { return expect(DomainIdentifierBuilder::shared()->hasGamesBundleIdentifierSource(), "games are not told from their libraries"); }},
        {"ReviewPanelServices::setTryToShowRecommendationWithListener", "recommendations",
         [] { return expect(ReviewPanelServices::shared().hasRecommendationHook(), "the review panel shows no recommendation"); }},
        {"AppsListHooks::setLeftoversTabActive", "recommendations",
         [] { return expect(bool(AppsListHooks::shared().setLeftoversTabActive), "the recommendations do not see the leftovers tab"); }},
        {"AppAppearanceManager::setApplier and setAnnouncer", "preferences",
         [] { return expect(AppAppearanceManager::shared().hasApplierAndAnnouncer(), "the appearance choice is neither applied nor announced"); }},
        {"PreferencesModel::setNotificationsTarget", "application shell",
         [] { return expect(PreferencesModel::shared()->hasNotificationsTarget(), "the notification settings reach nobody"); }},
        {"SkipListManager::setDropUserSelectedApp and setResetUpdatesSkipList", "scan, updates",
         [] { return expect(SkipListManager::shared()->hasProgramHooks(), "the skip list's changes reach neither the engine nor the updates"); }},
        {"PromoModeManager::setHooks", "promotion", [] { return expect(PromoModeManager::shared()->hasHooks(), "the test mode shows no alert"); }},
        {"SelectionManager::setHooks", "promotion",
         [] { return expect(SelectionManager::shared().hasPresenterFactory(), "the selection offer cannot be shown"); }},

        // Hooks that are public members of the libraries' shared objects.
        {"UnremovedInfoBuilder::hooks", "start-up access sequence, promotion",
         [] {
             return expect(UnremovedInfoBuilder::hooks().diskAccessInstructionPopupConfigurator
                               && UnremovedInfoBuilder::hooks().openRestoreSudoPermissionsGuideURL,
                           "the unremoved-items notice has no access guide");
         }},
        {"TasksAppServices::openRestoreSudoPermissionsGuide and openAutomationGrantAccessGuide", "promotion",
         [] {
             return expect(TasksAppServices::instance().openRestoreSudoPermissionsGuide && TasksAppServices::instance().openAutomationGrantAccessGuide,
                           "the task alerts' guide buttons open nothing");
         }},
        {"StartupItemsPaneReveal::setHandler", "main window",
         [] { return expect(StartupItemsPaneReveal::hasHandler(), "the review's login-item button opens nothing"); }},
        {"TasksAppServices::showSupportDialog", "main window",
         [] { return expect(bool(TasksAppServices::instance().showSupportDialog), "a failed task opens no support dialog"); }},
        {"RemainsFileActions::webSearch and ExtensionItemActions::webSearch", "promotion",
         [] {
             return expect(AppDependenciesVC::defaultFileActions().webSearch && ExtensionItemActions::shared().webSearch,
                           "a remains or extension row cannot be searched for on the web");
         }},
        {"ReviewUpdateRowCells", "review panel",
         [] {
             // An update row needs three parts from these hooks: a cell, its contents and the
             // information shown when an update did not succeed. They are tested together because
             // the review uses them for the same row.
             const ReviewUpdateRowCells &cells = ReviewUpdateRowCells::shared();
             return expect(cells.makeCell && cells.configure && cells.notUpdatedInfo, "the review's update rows have no cells");
         }},
        {"ScreenControllerFactory::makeAccessUserFolderPane", "shell windows",
         [] {
             return expect(std::dynamic_pointer_cast<AccessUserFolderVC>(ScreenControllerFactory::shared().accessUserFolderPane()) != nullptr,
                           "the home-folder access view cannot be made");
         }},

        // Set when the delegate makes the main window, after the wiring.
        {"AppsListContextMenuController::setResetRequester", "main window",
         [] {
             // The window is asked for in each row of this group, although the first request makes
             // it and the others get it back. Each row can therefore be moved or removed without
             // another one losing the window it needs. Making it before the check is essential:
             // these hooks are still unset after the wiring.
             static_cast<void>(madeMainWindow());
             return expect(AppsListContextMenuController::hasResetRequester(), "the list's reset command reaches nobody");
         }},
        {"ReviewPanelServices::setDisableDragAndDrop, setEnableDragAndDrop, setOnRemoveDialogClosed", "main window",
         [] {
             static_cast<void>(madeMainWindow());
             return expect(ReviewPanelServices::shared().hasDragAndDropHooks(), "the review panel cannot pause dragging");
         }},
        {"OpenURLHandler::setOpenScreenStateBlock and setOpenDefaultApps", "main window",
         [] {
             static_cast<void>(madeMainWindow());
             return expect(OpenURLHandler::shared()->hasScreenBlocks(), "the program's addresses show no screen");
         }},
        {"AutoSelectByDmgInterfaceInteractor::setSharedMainWindowSide", "disk-image auto-selection",
         [] {
             static_cast<void>(madeMainWindow());
             return expect(AutoSelectByDmgInterfaceInteractor::sharedMainWindowSide()->hasMainWindowCtrl(),
                           "the auto-selection reaches no main window");
         }},
        {"DragAndDropManager::setHostProvider and setCommonFilesQuestion", "main window",
         [] {
             static_cast<void>(madeMainWindow());
             // The manager is the one the application delegate shares, as the row above that is
             // left at its default explains. Here the pointer is tested first, and then the two
             // hooks that the main window adds: where dropped items go and the question about
             // common files.
             const auto manager = DragAndDropManager::shared();
             return expect(manager && manager->hasHostProvider() && bool(manager->commonFilesQuestion()),
                           "dropped applications reach no screen");
         }},
    };
    return rows;
}

// Each row's hook is set after the wiring (or left at its default for the reason it gives).
TEST(StartupWiringTest, EveryHookIsSet)
{
    // The result is not needed, just the start it causes. Most checks read global objects of the
    // libraries directly, and without this call they would find those objects in their default
    // state.
    static_cast<void>(wired());
    // Failures are collected and reported together after the loop. A fatal assertion inside it
    // would stop at the first unset hook and hide the others.
    QStringList unset;
    for (const HookRow &row : hookRows()) {
        if (row.leftAtDefault) {
            // A row may stay at its default only with a reason that has some text; spaces alone do
            // not count. The `continue` that follows keeps such a row from reaching `check`, which
            // it is free to leave empty.
            EXPECT_FALSE(QString::fromLatin1(row.leftAtDefault).trimmed().isEmpty()) << row.setter << ": a default needs its reason";
            continue;
        }
        // Rows run in the order of the table, and their effects on shared objects remain. A row
        // that counts calls therefore reads its starting value itself, immediately before it acts.
        const QString failure = row.check();
        if (!failure.isEmpty())
            unset << QStringLiteral("%1 (%2): %3").arg(QLatin1String(row.setter), QLatin1String(row.owner), failure);
    }
    EXPECT_TRUE(unset.isEmpty()) << unset.join(u'\n').toStdString();
}

// QObject::receivers is protected; a pointer to it taken through a class of our own reads it on
// any object without pretending the object is of that class.
struct ReceiversOf : QObject
{
    static int count(const QObject *object, const char *signal)
    {
        // `receivers` belongs to `QObject`, so its address has the type of a pointer to a
        // `QObject` member even though it is named through this class. Access is checked against
        // the class named in the expression, which is why `&ReceiversOf::receivers` is allowed
        // here and `&QObject::receivers` would not be.
        int (QObject::*receivers)(const char *) const = &ReceiversOf::receivers;
        // The signal must be given in the form the `SIGNAL` macro makes; a name the object does
        // not have counts as zero receivers. The number covers every connection, whoever made it,
        // so it shows that someone listens and not what the listener does. The last test looks at
        // that by pressing the controls.
        return (object->*receivers)(signal);
    }
};

/// "Class 'name' in Window > ... > Parent", for a failure message.
QString describeControl(const QObject *object)
{
    // The path is built from the inside outwards by putting each further parent in front. A button
    // in a `BottomBarView` inside a `QWidget` first gives `BottomBarView` and then `QWidget >
    // BottomBarView`. An object without a parent ends with an empty path.
    QString path;
    for (const QObject *p = object->parent(); p; p = p->parent())
        path = QString::fromLatin1(p->metaObject()->className()) + (path.isEmpty() ? QString() : QStringLiteral(" > ") + path);
    return QStringLiteral("%1 '%2' in %3").arg(QString::fromLatin1(object->metaObject()->className()), object->objectName(), path);
}

/// Whether `object` is a control: a button of the toolkit or of Qt, a menu item or a shortcut.
bool isControl(const QObject *object)
{
    // The casts accept subclasses too. This list and the branches of `isConnected` belong
    // together: that function treats whatever is none of the first three kinds as a shortcut, so a
    // new kind added here needs a branch there, or it will be asked for signals it does not have.
    return qobject_cast<const Button *>(object) || qobject_cast<const QAbstractButton *>(object) ||
           qobject_cast<const QAction *>(object) || qobject_cast<const QShortcut *>(object);
}

/// Whether a handler takes what the user does with the control: one of the signals through which
/// it hands that on is connected.
bool isConnected(const QObject *object)
{
    // Stops at the first signal that has a receiver, so one connection is enough. A control may
    // hand on the user's action through any of the listed signals, and asking for a particular one
    // would report controls that are wired another way.
    const auto any = [object](std::initializer_list<const char *> names) {
        for (const char *signal : names)
            if (ReceiversOf::count(object, signal) > 0)
                return true;
        return false;
    };
    // The toolkit's own button is asked first and by its own signal, `activated()`. The branch
    // returns in either case, so such a button is not judged a second time by the signals of Qt's
    // buttons.
    if (qobject_cast<const Button *>(object))
        return any({SIGNAL(activated())});
    // Handlers of Qt's buttons may listen to the press, the release, the completed click or the
    // change of state. A checkbox, for instance, is often followed through `toggled(bool)` alone
    // and still counts as connected.
    if (qobject_cast<const QAbstractButton *>(object))
        return any({SIGNAL(clicked(bool)), SIGNAL(pressed()), SIGNAL(released()), SIGNAL(toggled(bool))});
    if (qobject_cast<const QAction *>(object)) {
        // A submenu's own item opens its menu.
        if (static_cast<const QAction *>(object)->menu())
            return true;
        return any({SIGNAL(triggered(bool)), SIGNAL(toggled(bool))});
    }
    // What arrives here is a shortcut, because `isControl` lets nothing else through. The second
    // signal is sent when several shortcuts share a key sequence, and a handler on it counts as
    // well.
    return any({SIGNAL(activated()), SIGNAL(activatedAmbiguously())});
}

/// The controls that no handler takes by design, each with its reason: the control's class and
/// the class of a view or window that holds it.
struct UnhandledControl
{
    // Both names are full class names with their namespace, as Qt's meta-object reports them. The
    // control is identified by its class together with a holder, so the same kind of button
    // elsewhere in the program still needs its handler. The reason is there for the reader and
    // takes no part in the match.
    const char *control;
    const char *holder;
    const char *reason;
};
constexpr UnhandledControl kUnhandledControls[] = {
    {"purgo::BlinkingButton", "purgo::BottomBarView",
     "the bottom bar's recommendation alert button stays hidden: a recommendation is presented at once instead"},
};

bool isUnhandledByDesign(const QObject *object)
{
    for (const UnhandledControl &u : kUnhandledControls) {
        // The class name must be equal, so a subclass of a listed control is not excused. That
        // keeps an entry from covering more controls than its reason speaks of.
        if (qstrcmp(object->metaObject()->className(), u.control) != 0)
            continue;
        // The holder may be at any height above the control, not just its direct parent. A button
        // placed inside a stack or a box of the bottom bar is therefore still recognised.
        for (const QObject *p = object->parent(); p; p = p->parent())
            if (qstrcmp(p->metaObject()->className(), u.holder) == 0)
                return true;
    }
    return false;
}

// Every button, menu item and shortcut of the program's windows and menus is connected to a
// handler: once the main window is open (the main menu attached to it), after each screen the
// View menu shows in it, and with the windows the application menu opens (About, Settings). One
// left unwired is named with the views that hold it.
TEST(StartupWiringTest, EveryButtonMenuItemAndShortcutOfTheOpenWindowsIsConnected)
{
    static_cast<void>(wired());
    // The order here is wiring, window, menu. The window is made and shown before the menu is
    // attached, so that the attaching finds a window to join.
    madeMainWindow().showWindow();
    if (wired().wiring.mainMenu)
        wired().wiring.mainMenu->attachToProgramWindows();
    // Work that the showing and attaching have queued is carried out before the first look, so
    // that controls made a little later are present too.
    QCoreApplication::processEvents();
    // The pointers serve as keys and are not followed again, since a screen may have deleted its
    // views by the time the next one is collected. Each control is judged once, the first time it
    // is seen.
    QSet<const QObject *> controls;
    int menuItems = 0;
    QStringList unwired;
    QStringList windows;
    const auto collect = [&] {
        QCoreApplication::processEvents();
        // The list contains hidden top-level widgets too, and their controls are checked like the
        // others. Visibility decides just which class names go into `windows`, the list that later
        // proves that Settings opened.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->isVisible())
                windows << QString::fromLatin1(top->metaObject()->className());
            // `findChildren` goes down through all levels but leaves out the object it starts
            // from, so the top-level widget is put in front by hand. A window owned by another
            // widget is reached twice this way, and the `controls` set keeps its contents from
            // being counted again.
            QList<QObject *> objects = top->findChildren<QObject *>();
            objects.prepend(top);
            for (QObject *object : objects) {
                if (!isControl(object) || controls.contains(object))
                    continue;
                controls.insert(object);
                if (qobject_cast<QAction *>(object))
                    ++menuItems;
                // A control is reported only if it has no handler and no entry in the table of
                // intended exceptions. It is described at once, while it and its parents still
                // exist; keeping the pointer for the end could leave it pointing at a deleted
                // view.
                if (!isConnected(object) && !isUnhandledByDesign(object))
                    unwired << describeControl(object);
            }
        }
    };
    // Looks at the main window as it first opens, before any menu item has changed the screen.
    // Controls that belong only to this first state would otherwise be missed.
    collect();
    // Each screen the View menu shows in the main window, then the windows the application menu
    // opens: About and Settings.
    if (wired().wiring.mainMenu) {
        // The list names the screens by hand, so a screen added to the View menu has to be added
        // here to be covered. The two entries that open windows of their own come last, after the
        // screens of the main window.
        for (const MainMenuEntry entry : {MainMenuEntry::showLeftovers, MainMenuEntry::showExtensions, MainMenuEntry::showStartupItems,
                                          MainMenuEntry::showDefaultApp, MainMenuEntry::showRemovalHistory, MainMenuEntry::showUpdater,
                                          MainMenuEntry::showApplications, MainMenuEntry::about, MainMenuEntry::preferences}) {
            if (QAction *action = wired().wiring.mainMenu->action(entry)) {
                // Each from the main window alone, as a user who closed the last one.
                for (QWidget *top : QApplication::topLevelWidgets())
                    if (top != madeMainWindow().window() && top->isVisible())
                        top->close();
                // The item is triggered as a choice in the menu would trigger it, so the real path
                // to the screen is used. `collect` then handles the pending events first and looks
                // at what the screen has put up.
                action->trigger();
                collect();
            }
        }
    }
    // Windows are seen again in each round, and several controls can share one description, so
    // duplicates are removed. Sorting makes the message the same from run to run, whatever order
    // the widgets were found in.
    windows.removeDuplicates();
    unwired.removeDuplicates();
    unwired.sort();
    // A check on the test itself: with no menu items found, the later check for unwired controls
    // could pass without having looked at the menu. The Settings window is tested below for the
    // same reason.
    EXPECT_GT(menuItems, 0) << "the main menu is not attached";
    EXPECT_TRUE(windows.contains(QStringLiteral("purgo::TQPreferencesWindow"))) << "the Settings window did not open: " << windows.join(u' ').toStdString();
    EXPECT_TRUE(unwired.isEmpty()) << controls.size() << " controls, unwired:\n" << unwired.join(u'\n').toStdString();
}

/// The controls whose press the check leaves out, or that may show no effect, each with its
/// reason (the control's class, its name or text, a class that holds it).
const QList<ControlWithoutEffect> &controlsWithoutEffect()
{
    // The last test hands these rows to `ControlPresses` and afterwards fails if one of them
    // matches no control. An entry whose button has been renamed or removed therefore has to go as
    // well; it cannot stay behind and hide a later control.
    static const QList<ControlWithoutEffect> rows = {
        {"QAction", "News", "QMenu", false,
         "shows the news fetched from the maker's server: offline, as here, nothing comes (see the promotion's tests)"},
        {"purgo::CheckboxWithAccentBackground", "", "purgo::AppDependenceHeaderCellView", false,
         "a group header's box asks the group's model, and for shared items an alert, before the rows change: on a "
         "loaded machine that comes later than the check waits (two of ten runs side by side)"},
        {"purgo::TwoStyledButtonWithTrackingArea", "buttonShowSelectedItems", "purgo::BottomBarView", false,
         "the bottom bar's Remove is offered only on the review state, whose panel its own press opened when the state "
         "was restored (so a second press may find it open); the main window's end-to-end tests press it"},
        {"QAction", "All Applications", "QMenu", false,
         "the list's filter choice in force in every restored state (the other filter items are pressed from it)"},
        {"QAction", "Select All Remaining Files", "QMenu", false,
         "offered here only while the History window is in front and the right pane shows no application's files"},
        {"QAction", "How to use this feature?", "QMenu", false,
         "shows its overlay on the main window's screens; pressed here only while the Settings window is in front"},
    };
    return rows;
}

/// Clicks the list's first application row and then the bottom bar's Remove; waits for the
/// review panel to be ready.
void openTheReviewOfTheFirstApplication(main_window::WindowController &window)
{
    ApplicationsVC &screen = *window.getApplicationsVC();
    AppsListOutlineView *outline = screen.appsListVC()->viewWithAppsList();
    AppsListDataDisplayController *display = screen.appsListVC()->dataDisplayController();
    // Rows without an item and the headings of groups are passed over, because only an application
    // can be chosen for removal. If row 0 is a heading and row 1 an application, row 1 is clicked
    // and the loop ends there.
    for (int row = 0; row < outline->numberOfRows(); ++row) {
        const AppsContainerPtr item = display->appItemAtRowIndex(row);
        if (!item || item->isGroupContainer())
            continue;
        const QRectF rect = outline->rectOfRow(row);
        // The row is brought into view first and the events are handled, and then its rectangle is
        // asked for again for the click. Scrolling and the layout that follows can move rows, so
        // the first rectangle is used just for scrolling.
        outline->scrollPoint(rect.topLeft());
        QCoreApplication::processEvents();
        QTest::mouseClick(outline, Qt::LeftButton, {}, outline->rectOfRow(row).center().toPoint());
        break;
    }
    // The button becomes available when the selection has reached the bottom bar, which happens
    // after the click. If it does not within the time, the function returns without a review
    // panel. A list with no application row ends the same way, since nothing was clicked.
    if (!spinUntil([&screen] { return screen.bottomBar()->removeButtonEnabled(); }, 10000))
        return;
    QWidget *remove = screen.bottomBar()->getRemoveButtonForOverlay();
    // A real mouse click in the middle of the button, so the panel opens along the path a user
    // takes, with no shortcut into the controller.
    QTest::mouseClick(remove, Qt::LeftButton, {}, remove->rect().center());
    // The panel is tested for existence before its state is read, as it may not be there yet just
    // after the click. The outcome is not reported: after the bound the caller goes on with
    // whatever state the panel has reached.
    spinUntil([&screen] { return screen.selectedFilesVC() && screen.selectedFilesVC()->state() == ReviewPanelState::ready; }, 20000);
}

/// Every item of the main menu and of its submenus.
QList<QAction *> mainMenuItems()
{
    QList<QAction *> items;
    if (!wired().wiring.mainMenu)
        return items;
    // A `std::function` is used because a lambda cannot call itself by name. An item with a
    // submenu is replaced by the items below it: a menu with Open and a submenu Recent holding A
    // and B gives Open, A and B. Separators are actions as well and come along.
    std::function<void(QMenu *)> add = [&](QMenu *menu) {
        for (QAction *action : menu->actions()) {
            if (action->menu())
                add(action->menu());
            else
                items << action;
        }
    };
    for (QMenu *menu : wired().wiring.mainMenu->menus())
        add(menu);
    return items;
}

// Every button, menu item and shortcut of the program's windows does something when pressed: on
// each screen the View menu shows in the main window (with an application's details in the right
// pane), in the History, About and Settings windows, and with the review panel of an application
// open, each visible, enabled control is pressed from that screen's state and must change what a
// user sees, the settings, or reach the desktop (a dialog, an address, a reveal, a notification,
// the delegate). Each without effect is named with the views that hold it.
TEST(StartupWiringTest, EveryButtonMenuItemAndShortcutOfTheOpenWindowsHasAnEffectWhenPressed)
{
    static_cast<void>(wired());
    main_window::WindowController &window = madeMainWindow();
    // The same window as in the test before, if that one ran, so it may show another screen now.
    // The restore step brings each screen to a known state before its controls are pressed.
    window.showWindow();
    MainMenuDelegate *menu = wired().wiring.mainMenu.get();
    // Fatal, because the test steers everything through the menu and uses the pointer directly
    // from here on.
    ASSERT_NE(menu, nullptr);
    menu->attachToProgramWindows();
    const auto manager = AppsListManager::sharedManager();
    // Both conditions are needed. Before the scan begins it is not running either, but the list is
    // still empty; while it runs the list may hold a few applications and go on changing. The
    // bound is five minutes, written as 5 * 60 * 1000 milliseconds.
    ASSERT_TRUE(spinUntil([&] { return manager->getList()->countOfApps() > 0 && !manager->isScanning(); }, 5 * 60 * 1000))
        << "the scan did not finish";

    // The program quits through the window's own hook; here the quit is recorded instead.
    window.terminate = [] { RecordedCalls::shared().record(QStringLiteral("the main window quits the program")); };
    // The condition is never true, so this is a plain pause of the full 500 in which events go on
    // being handled. Work that follows the end of the scan can settle before the first press.
    spinUntil([] { return false; }, 500);

    ControlPresses presses;
    presses.setExemptions(controlsWithoutEffect());
    // The files behind the standard settings and behind the shared group settings lie in these
    // folders. Watching them lets a press count whose sole result is a changed setting, with
    // nothing to see on the screen.
    presses.setWatchedFolders({QFileInfo(platform::UserDefaults::standard()->filePath()).absolutePath(),
                               QFileInfo(UserDefaultsSettings::appGroupDefaults()->filePath()).absolutePath()});
    // The function itself is passed and not its result, so the items can be asked for anew. Menus
    // can be rebuilt by a press, and a list taken once could then hold actions that no longer
    // exist.
    presses.setMenuActions(mainMenuItems);
    // Before each press every menu is validated as it is when it opens (the text commands by
    // the widget with the focus).
    presses.setBeforePress([menu] {
        // The general validation comes first and then each menu with its submenus, the outer menu
        // before the inner. Without it an item could still carry the enabled state of an earlier
        // screen, and be pressed or passed over wrongly.
        menu->validateAll();
        std::function<void(QMenu *)> validate = [&](QMenu *m) {
            menu->validateMenu(m);
            for (QAction *action : m->actions())
                if (action->menu())
                    validate(action->menu());
        };
        for (QMenu *m : menu->menus())
            validate(m);
    });
    // An effect ends the wait at once; only a press without one waits this long (a selection
    // that asks the model first, say, shows after a second or more on a loaded machine).
    presses.setPatienceMs(4000);
    struct Screen
    {
        // The name is passed to `pressAll` as the label of the round. `entry` is the menu item
        // that brings the screen up; the Review round uses the same entry as Applications and
        // differs by its flag.
        const char *name;
        MainMenuEntry entry;
        // True for History, About and Settings, which open beside the main window. The restore
        // step then puts the main window on Applications first, so that what lies behind such a
        // window is the same each time.
        bool ownWindow;
        // The default lets the other entries be written with three values. When it is true, the
        // restore step keeps an open review panel and the selection that belongs to it, and opens
        // the panel if it is not there.
        bool review = false;
    };
    const Screen screens[] = {
        {"Applications", MainMenuEntry::showApplications, false}, {"Remaining Files", MainMenuEntry::showLeftovers, false},
        {"Extensions", MainMenuEntry::showExtensions, false},     {"Startup Programs", MainMenuEntry::showStartupItems, false},
        {"Default Applications", MainMenuEntry::showDefaultApp, false}, {"Updates", MainMenuEntry::showUpdater, false},
        {"History", MainMenuEntry::showRemovalHistory, true},    {"About", MainMenuEntry::about, true},
        {"Settings", MainMenuEntry::preferences, true},
        {"Review", MainMenuEntry::showApplications, false, true},
    };
    QWidget *mainWindow = window.window();
    // Read before the first press and captured by value below. A press may switch the mode, and
    // the restore step needs the original setting, not the one in force at that moment.
    const bool expertMode = AppsRemoveModeManager::shared()->isExpertModeTurnOn();
    for (const Screen &screen : screens) {
        // Each screen starts with the main window alone.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top != mainWindow && top->isVisible())
                top->close();
        // The function is replaced in each round. It refers to the current element of `screens` by
        // reference, which holds because the array outlives the loop and `pressAll` runs within
        // the same round. Its steps go from the outside in: scan, panel, sheets, selection, mode,
        // window, screen.
        presses.setRestore([&screen, &window, menu, mainWindow, expertMode] {
            // A scan a press started (Rescan, a setting) has ended; the review panel is closed,
            // nothing is selected for removal, the list shows every application, and the remove
            // mode is as it was.
            spinUntil([] { return !AppsListManager::sharedManager()->isScanning(); }, 60 * 1000);
            // The panel is closed in every round but that of the review. Hiding it is animated and
            // reports its end through the callback, so the step waits for that before it touches
            // the screen underneath.
            if (SelectedFilesVC *panel = window.getApplicationsVC()->selectedFilesVC(); panel && !screen.review) {
                bool closed = false;
                panel->hideAnimationWithCompletion([&closed](bool) { closed = true; });
                spinUntil([&closed] { return closed; }, 3000);
            }
            // The Open With view over the main window closes through its own button.
            // Sheets a press left on the main window (Open With, an alert) end as their own
            // cancel ends them.
            for (int i = 0; i < 5; ++i) {
                // Each pass ends the topmost sheet and waits until it is no longer on top, so
                // sheets stacked on one another go one at a time. The limit of five passes, each
                // waiting at most 1000, keeps a sheet that will not close from holding up the run
                // forever.
                QWidget *sheet = tq_topSheet(mainWindow);
                if (!sheet)
                    break;
                tq_endSheet(sheet);
                spinUntil([mainWindow, sheet] { return tq_topSheet(mainWindow) != sheet; }, 1000);
            }
            // The review round is left out because its panel shows the very selection that would
            // be cleared here. The filter is set back only when it differs from 0, which spares
            // the list a needless change on most presses.
            if (MainMenuWindow *menuWindow = wired().delegate.mainMenuWindow(); menuWindow && !screen.review) {
                menuWindow->deselectAll();
                if (menu->readState().filterState != 0)
                    menuWindow->setFilterState(0);
            }
            // Compared first, so the setting is written only after a press has really changed it.
            // A write on every restore could itself look like a change in the settings being
            // watched.
            if (AppsRemoveModeManager::shared()->isExpertModeTurnOn() != expertMode)
                AppsRemoveModeManager::shared()->setIsExpertModeTurnOn(expertMode);
            // Just the minimised and full-screen bits are cleared and the rest is kept: a window
            // that is maximised and full screen comes back maximised. Presses of the window
            // commands can leave either state behind.
            mainWindow->setWindowState(mainWindow->windowState() & ~(Qt::WindowMinimized | Qt::WindowFullScreen));
            mainWindow->show();
            mainWindow->activateWindow();
            // `activateWindow` asks the window system, which may answer later or not at all in a
            // test session. Setting Qt's active window directly makes the main window count as
            // active at once, which matters for commands that depend on the window in front.
            QApplication::setActiveWindow(mainWindow);
            // Applications is shown first, and the item triggered next opens the separate window
            // over it. The order matters, since the window opened last should be the one in front
            // when its controls are pressed.
            if (screen.ownWindow)
                menu->action(MainMenuEntry::showApplications)->trigger();
            if (QAction *action = menu->action(screen.entry))
                action->trigger();
            QCoreApplication::processEvents();
            // The Open With sheet stays over the main window until its own Close ends it.
            if (menu->readState().openWithShown) {
                // `QPointer` is used because a click on one button may delete the sheet and with
                // it other buttons in the list; such an entry then reads as null and is skipped.
                // The buttons are gathered before any is clicked, so the list of widgets is not
                // walked while it changes.
                QList<QPointer<Button>> closers;
                // The button is found by its own object name and that of its parent, so a close
                // button with the same name in another window is left alone. Renaming either in
                // the form would make this step find nothing.
                for (QWidget *widget : QApplication::allWidgets())
                    if (widget->objectName() == QLatin1String("closeBtn") && widget->isVisible() && widget->parent()
                        && widget->parent()->objectName() == QLatin1String("OpenWithWindowController"))
                        if (auto *button = qobject_cast<Button *>(widget))
                            closers << button;
                // The state is read again before every click, so the clicking stops as soon as the
                // sheet is reported gone.
                for (const QPointer<Button> &button : closers)
                    if (button && menu->readState().openWithShown)
                        button->performClick();
                spinUntil([menu] { return !menu->readState().openWithShown; }, 3000);
                // The screen is chosen again because the first choice above was made while the
                // sheet was still over the window. Choosing it once the sheet has gone leaves the
                // intended screen in place.
                if (QAction *action = menu->action(screen.entry))
                    action->trigger();
            }
            // The review panel of the first application of the list, as a click on its row and
            // the bottom bar's Remove open it.
            if (screen.review && !window.getApplicationsVC()->selectedFilesVC())
                openTheReviewOfTheFirstApplication(window);
            // Set this variable to see on the error stream the state each press starts from. It is
            // printed at the end of the restore step, after all repairs, so a control that is
            // unexpectedly disabled can be matched with the screen, sheet or mode in force.
            if (qEnvironmentVariableIsSet("PURGO_TRACE_PRESSES")) {
                const MainMenuState st = menu->readState();
                std::fprintf(stderr, "restored: screen %d review %d/%d prefs %d sheet %d openWith %d scanning %d expert %d filter %d mini %d key %d home %d active %s\n",
                             st.screen, st.reviewPanelOpen, st.reviewPanelVisible, st.preferencesOpen, st.hasSheet, st.openWithShown, st.isScanning,
                             st.expertMode, st.filterState, st.windowMiniaturized, st.mainWindowKey, st.homeFolderAccessibleCached,
                             QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none");
            }
        });
        // Runs the whole round for one screen with the restore and validation functions set above.
        // The results add up in `presses` over all rounds and are judged together after the loop.
        presses.pressAll(QString::fromLatin1(screen.name));
    }
    const QStringList without = presses.withoutEffect();
    // One check after all rounds, so the message lists each control without an effect at once,
    // with the number of presses to show how much was covered.
    EXPECT_TRUE(without.isEmpty()) << presses.pressedCount() << " controls pressed, without effect:\n" << without.join(u'\n').toStdString();
    // Controls the restored state does not offer again (a press before disabled or removed them
    // for the rest of the run) are named, not judged.
    if (!presses.neverPressed().isEmpty())
        std::printf("not pressed (no restored state offered them):\n%s\n", qPrintable(presses.neverPressed().join(u'\n')));
    // Keeps the table of exemptions honest: a row that matched no control in the whole run fails
    // the test. It can be judged only here, since a row may belong to a screen that comes late in
    // the list.
    EXPECT_TRUE(presses.unusedExemptions().isEmpty()) << "exemptions that match no control: " << presses.unusedExemptions().join(u'\n').toStdString();
    // Set this variable to print what each press was seen to do. This helps to tell a press that
    // did its real work from one that passed because of some unrelated change.
    if (qEnvironmentVariableIsSet("PURGO_SHOW_PRESSES"))
        std::printf("%s\n", qPrintable(presses.effects().join(u'\n')));
}

} // namespace
} // namespace purgo::test
