// The program's whole start-up wiring on a demo tree: after `wireApplication`, every hook that a
// lower library leaves to the program is set, each row checking what the hook now does (or that
// the library holds the program's object), or saying why its default does the real job here.
#include "app/shell/wiring/tests/DemoTreeStart.h"

#include "app/details/AppFileInfoPresenter.h"
#include "app/details/review/ReviewPanelServices.h"
#include "app/main-window/core/AutoSelectByDmgInterfaceInteractor.h"
#include "app/main-window/core/OpenURLHandler.h"
#include "app/shell/core/LaunchdJobUnloader.h"
#include "app/shell/menu/MainMenuDelegate.h"
#include "app/shell/ui/ShellMainWindow.h"
#include "app/shell/wiring/ApplicationWiring.h"
#include "app/ui-kit/style/MarkupStyleBridge.h"
#include "apps/model/BaseAppItem.h"
#include "extensions/manager/ExtManager.h"
#include "extensions/model/ExtModelServices.h"
#include "extensions/startup/SuiteLoginItemSwitches.h"
#include "history/model/HRStartupItems.h"
#include "history/restore/HRCustomActionPerformers.h"
#include "history/ui/HRHistoryHooks.h"
#include "leftovers/files/FileLayerServices.h"
#include "leftovers/separation/SupportReportSources.h"
#include "packages/cocoa/FontsManager.h"
#include "packages/cocoa/WebPageBridge.h"
#include "packages/cocoa/Workspace.h"
#include "packages/cocoa/core/UtmMarks.h"
#include "packages/common-controls/PackageLinks.h"
#include "packages/foundation/base/DisplayNameCacher.h"
#include "packages/foundation/guard/SecurityAndPrivacyAccessManager.h"
#include "packages/foundation/selfupdate/SparkleManager.h"
#include "packages/foundation/guard/ui/LimitedTimePerformerControllerObjcCover.h"
#include "platform/quicklook/PreviewPanel.h"
#include "promotion/HTMLDownloader.h"
#include "promotion/PGLinks.h"
#include "promotion/rating/RateLoaders.h"
#include "promotion/ServerCommunicationImpl.h"
#include "removal/engine/PipelineServices.h"
#include "removal/engine/PreOperationsCloseAlertManager.h"
#include "removal/engine/RemovalServices.h"
#include "removal/engine/StartupPreUninstallDisabler.h"
#include "removal/protocols/RemovedItemDataCollected.h"
#include "removal/protocols/UnifiedRemoveWorkers.h"
#include "removal/review/ReviewServices.h"
#include "removal/tasks/AppleScriptsManager2.h"
#include "updates/discovery/UpdatesManager.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QUrlQuery>
#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

namespace purgo::test {
namespace {

/// The application delegate as the wiring sees it, recording what reaches it.
class RecordingDelegate final : public ApplicationDelegateSide
{
public:
    // The one window this delegate hands out. Rows compare its address with what a hook returns,
    // which proves that the hook reaches this very delegate and not just some window.
    QWidget window;
    // The counters are never reset, so a row reads the value just before it acts and compares with
    // that, instead of expecting a fixed number that depends on the order of the rows.
    int previewPanelsControlled = 0;
    int mainWindowActivations = 0;
    QStringList finderNotices;

    // Constantly true; the review-panel row depends on it when it asks the same question through
    // `ReviewPanelServices`.
    [[nodiscard]] bool isMainWindowOpened() const override { return true; }
    void makeMainWindowActive() override { ++mainWindowActivations; }
    void createWindowController() override {}
    void showAplications() override {}
    void showUpdates() override {}
    void closeFastRemoveCtrl() override {}
    void terminate() override {}
    // This process has neither a main menu window nor a fast-remove window, so both getters answer
    // null and the commands for those windows have empty bodies.
    [[nodiscard]] MainMenuWindow *mainMenuWindow() override { return nullptr; }
    [[nodiscard]] QWidget *fastRemoveWindow() const override { return nullptr; }
    void closeFastRemoveWindowWithOkBlock(std::function<void()>) override {}
    void minimizeFastRemoveWindow() override {}
    void toggleFastRemoveWindowFullScreen() override {}
    void terminateApplication() override {}
    // The interface makes this getter const but wants a mutable widget, hence the cast. The
    // delegate is a non-const member of a heap-allocated `Wired`, so the window behind the cast is
    // not a const object.
    [[nodiscard]] QWidget *delegateWindow() const override { return const_cast<QWidget *>(&window); }
    void showConfirmationFinderAlert(QWidget *, bool aboutApplications, std::function<void(bool)> completion) override
    {
        // Records which kind of notice was asked for (true gives "applications", false gives
        // "items"), then answers yes before returning. The Finder row reads its flag straight
        // after the call, so an answer given later through the event loop would make that row
        // fail.
        finderNotices << (aboutApplications ? QStringLiteral("applications") : QStringLiteral("items"));
        completion(true);
    }
    // Accepts so that the panel goes on to `beginPreviewPanelControl`, the call that the
    // preview-panel row counts. Answering false here would make that row fail even with the hook
    // set.
    [[nodiscard]] bool acceptsPreviewPanelControl(platform::PreviewPanel &) override { return true; }
    void beginPreviewPanelControl(platform::PreviewPanel &) override { ++previewPanelsControlled; }
};

/// The tree, the delegate and the wiring, made once for the whole table.
struct Wired
{
    // The order of the members matters: they would be destroyed in reverse, the wiring before the
    // delegate it was given and the folder after the tree that lies in it.
    QTemporaryDir dir;
    demo::DemoTree tree;
    RecordingDelegate delegate;
    ApplicationWiring wiring;
};

// The first caller pays for the whole start-up and later calls get the same object. It is a
// function and not a global object because the delegate contains a `QWidget`, which must not be
// made before the application object exists.
Wired &wired()
{
    // The state is held by a plain pointer that is never deleted. Hooks installed in the libraries
    // keep referring to the delegate, so it has to stay alive for as long as any of them may be
    // called, also while other statics are being destroyed.
    static Wired *made = [] {
        auto *state = new Wired;
        QString error;
        // Starting on the demo tree comes before the wiring, so that whatever the wiring reads at
        // start-up already finds the tree. An empty root is the sign of failure and `error`
        // carries the reason; the process then stops, because no row would mean anything without
        // the tree.
        state->tree = startOnDemoTree(state->dir.filePath(QStringLiteral("demo-root")), demo::DemoOptions{QStringLiteral("demo"), 4, 100, 1}, &error);
        if (state->tree.root.isEmpty())
            qFatal("the demo tree cannot be written: %s", qPrintable(error));
        ApplicationWiringOptions options;
        // The options take an address, not a copy, so the delegate must live at least as long as
        // the wiring. Both sit in the same `Wired`, which ensures it.
        options.delegate = &state->delegate;
        // Puts empty functions in place of two callbacks of the scan, so that the test neither
        // asks for a newer knowledge base nor makes a promotion appear. The other members of the
        // environment keep what the wiring gave them.
        options.scan.adjustEnvironment = [](AppsListManager::Environment &environment) {
            environment.checkKnowledgeBaseForUpdates = [] {};
            environment.requestPromotionAutoShow = [] {};
        };
        // The result is stored, not dropped, because the menu and update rows read `mainMenu` from
        // it later.
        state->wiring = wireApplication(options);
        return state;
    }();
    return *made;
}

/// One hook: its setter, the area whose wiring sets it, and what shows that it is set (an
/// empty answer), or why its default serves the program.
struct HookRow
{
    // Text for the failure message; nothing looks the setter up by this name. Renaming a setter
    // therefore still compiles with the old text here, which has to be changed by hand.
    const char *setter;
    const char *owner;
    // Returns an empty string when the hook is set and otherwise says what is missing. A row with
    // `leftAtDefault` leaves this function empty, so it must not be called before that field has
    // been looked at.
    std::function<QString()> check;
    // Null, the default, means that `check` has to run. Any other value skips the check and is
    // itself the written reason.
    const char *leftAtDefault = nullptr;
};

// Turns a condition into the answer a row gives: `expect(true, "x")` is an empty string and
// `expect(false, "x")` is "x". A failure with an empty text would thus count as success, so each
// row needs a real message.
QString expect(bool holds, const char *what)
{
    return holds ? QString() : QString::fromLatin1(what);
}

// Building the table wires nothing: the lambdas call `wired()` when they run, not when they are
// stored. A new hook needs a row here, since the test knows nothing of setters that are not
// listed.
const QList<HookRow> &hookRows()
{
    static const QList<HookRow> rows = {
        // The entry and the application shell.
        {"TQFontsManager_ObjC::setForceSystem", "application shell",
         [] { return expect(TQFontsManager_ObjC::forceSystem(), "the system fonts are not forced"); }},
        {"MarkupStyleBridge::setUseSystemFontInterpolation", "application shell",
         [] { return expect(MarkupStyleBridge::useSystemFontInterpolation(), "the markup keeps its own fonts"); }},
        {"LimitedTimePerformerControllerObjcCover::setWindowWithBlock", "application shell",
         [] {
             // Calls the installed block and compares the window it returns, so a block that is
             // set but answers with another window fails as well.
             return expect(LimitedTimePerformerControllerObjcCover::shared()->windowFromBlock() == &wired().delegate.window,
                           "the time-limited performer does not show over the delegate's window");
         }},
        {"ShellMainWindow::setProvider", "application shell",
         [] { return expect(ShellMainWindow::window() == &wired().delegate.window, "the shell's dialogs have no main window"); }},
        {"ReviewPanelServices::setMakeMainWindowActive and the other delegate members", "application shell",
         [] {
             // Acts through the services and looks at the delegate. From 0 the counter must reach
             // exactly 1: staying at 0 means the call was lost, and 2 means it was forwarded
             // twice.
             const int before = wired().delegate.mainWindowActivations;
             ReviewPanelServices::shared().makeMainWindowActive();
             return expect(ReviewPanelServices::shared().isMainWindowOpened() && wired().delegate.mainWindowActivations == before + 1,
                           "the review panel does not reach the delegate");
         }},
        {"RemovalServices::setFinderConfirmation", "application shell",
         [] {
             // The delegate ignores the parent window, so null will do. Two results are needed
             // together: the yes must come back through the callback, and exactly one notice must
             // have been recorded; a default that just answered yes would fail on the second.
             const qsizetype before = wired().delegate.finderNotices.size();
             bool confirmed = false;
             RemovalServices::showConfirmationFinderAlert(nullptr, true, [&confirmed](bool answer) { confirmed = answer; });
             return expect(confirmed && wired().delegate.finderNotices.size() == before + 1, "the Finder notice does not come from the delegate");
         }},
        {"platform::PreviewPanel::setControlHook", "application shell",
         [] {
             // Bringing the panel to the front is what makes it look for a controller. The row
             // asks for more calls than before rather than exactly one more, so it does not depend
             // on how often control is begun while the panel comes up.
             const int before = wired().delegate.previewPanelsControlled;
             platform::PreviewPanel::sharedPreviewPanel()->makeKeyAndOrderFront();
             // Taken before the panel is ordered out and judged after, so the panel is hidden
             // again for the following rows whether or not the check holds.
             const bool controlled = wired().delegate.previewPanelsControlled > before;
             platform::PreviewPanel::sharedPreviewPanel()->orderOut();
             return expect(controlled, "the delegate does not take control of the preview panel");
         }},
        {"AppleScriptsManager2::setDataDecoder", "removal",
         [] { return expect(AppleScriptsManager2::shared()->dataDecoder() != nullptr, "the scripts' data cannot be decoded"); }},
        {"AppPermissionsItemFactory::setShared", "application shell",
         [] { return expect(AppPermissionsItemFactory::shared() != nullptr, "no permission rows can be made"); }},
        {"PreOperationsCloseAlertManager::setAccessoryFactory", "application shell",
         [] { return expect(PreOperationsCloseAlertManager::hasAccessoryFactory(), "the close alert shows no list"); }},
        {"TQWorkspace::setApplicationLookup", "application shell",
         [] { return expect(TQWorkspace::applicationLookup() != nullptr, "the workspace knows no application registry"); }},
        {"setUtmMarker", "start-up access sequence",
         [] {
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
             // Looks for two collection names in the generated text. Both must be there, so a
             // provider list that yields just one of them fails.
             const QString links = PGLinksFacade::generate();
             return expect(links.contains(QLatin1String("General")) && links.contains(QLatin1String("Common controls")),
                           "the link tree lacks the program's collections");
         }},
        {"main menu", "application shell", [] { return expect(wired().wiring.mainMenu != nullptr, "no main menu was made"); }},
        {"SparkleManager::registerCheckForUpdate and setProxyCheckFoUpdatesBlock", "application shell",
         [] {
             // The menu pointer is tested first, so a missing menu gives a failure message and not
             // a crash. The block is converted to bool and not called, which shows that it is set
             // without starting an update check.
             return expect(wired().wiring.mainMenu && wired().wiring.mainMenu->checkForUpdatesAction()
                               && bool(SparkleManager::shared().proxyCheckFoUpdatesBlock()),
                           "Check for Updates is not the self-updater's");
         }},
        {"OpenURLHandler::setPerformUpgradeIfExists", "application shell",
         [] { return expect(bool(OpenURLHandler::shared()->performUpgradeIfExists()), "the upgrade address asks for no update check"); }},
        {"PromoTestModeUi::addShortcutsTo", "application shell",
         [] {
             // Looks through the actions directly in each top-level menu and does not go down into
             // submenus. Visibility is not asked for, because the items are hidden and must be
             // found all the same.
             bool found = false;
             for (QMenu *menu : wired().wiring.mainMenu->menus()) {
                 // Once true, `found` stays true, so an item in the first menu is not forgotten
                 // when the later menus have none.
                 for (const QAction *action : menu->actions())
                     found = found || action->text() == QLatin1String("Test Mode");
             }
             return expect(found, "the test mode's hidden items are missing from the menu");
         }},

        // The scan and the file layer.
        {"FileLayerServices::setBundleIdentifierNormaliser", "main window",
         [] {
             // Passes when the answer differs from the input, that is, when
             // "group.com.example.notes" comes back as something else. The exact form it takes is
             // not checked here.
             return expect(FileLayerServices::appropriateBundleIdentifier(QStringLiteral("group.com.example.notes")) != QLatin1String("group.com.example.notes"),
                           "a \"group.\" container identifier is not normalised");
         }},
        {"AutoSelectByDmgInterfaceInteractor::setSharedMainWindowSide", "disk-image auto-selection",
         [] { return expect(AutoSelectByDmgInterfaceInteractor::sharedMainWindowSide() != nullptr, "the auto-selection has no main window side"); }},
        {"DragAndDropManager::setShared", "application delegate", {},
         "the application delegate makes the process's manager and shares it as it is made, before the wiring runs; the "
         "delegate's own tests check it"},
        {"AppFileInfoViewControllerFactory::setShared", "remains view",
         [] { return expect(AppFileInfoViewControllerFactory::shared() != nullptr, "no file-information view can be made"); }},
        {"SupportReportSources::setShared", "scan", [] {
             // Tests that the function is set without calling it, since a call would ask for a
             // path and hold up the test.
             const SupportReportSources sources = SupportReportSources::shared();
             return expect(bool(sources.chooseReportPath), "the support report has no save panel");
         }},

        // Extensions, startup programs and history.
        {"ExtManager::setShared", "extensions", [] { return expect(extensions::ExtManager::sharedManager() != nullptr, "no extensions manager"); }},
        {"ExtManagerProtocol::setShared", "extensions", [] { return expect(ExtManagerProtocol::shared() != nullptr, "the list has no extension groups"); }},
        {"ExtManagerUpdatableCover::setShared", "extensions",
         [] { return expect(extensions::ExtManagerUpdatableCover::shared() != nullptr, "extensions cannot be refreshed"); }},
        {"SuiteLoginItemSwitches::setShared", "extensions and startup programs",
         [] { return expect(extensions::SuiteLoginItemSwitches::shared() != nullptr, "the suite's login items cannot be switched"); }},
        {"EnableItemManager::setSharedManager", "extensions and startup programs",
         [] { return expect(EnableItemManager::sharedManager() != nullptr, "the history cannot switch startup items back"); }},
        {"StartupItemFactory::setShared", "extensions and startup programs",
         [] { return expect(StartupItemFactory::shared() != nullptr, "the history cannot make startup items"); }},
        {"HRStartupItems::setExtManager", "history", [] { return expect(HRStartupItems::extManager() != nullptr, "the history has no startup items"); }},
        {"HRFullDiskAccessGate::setShared", "history", [] { return expect(HRFullDiskAccessGate::shared() != nullptr, "the history has no access gate"); }},
        {"LaunchdJobUnloader::setShared", "extensions and startup programs",
         [] { return expect(LaunchdJobUnloader::shared() != nullptr, "launch jobs cannot be unloaded"); }},

        // Removal and updates.
        {"RemovalServices::setTrashMonitor", "removal", [] { return expect(RemovalServices::trashMonitor() != nullptr, "the removal cannot pause the Trash monitor"); }},
        {"RemovalServices::setSessionLoginItems", "removal",
         [] { return expect(RemovalServices::sessionLoginItems() != nullptr, "the removal cannot remove session login items"); }},
        {"StartupPreUninstallDisabler::setStartupItems", "removal",
         [] { return expect(StartupPreUninstallDisabler::startupItems() != nullptr, "startup items are not switched off before a removal"); }},
        {"RemoveDataCollector::setShared", "promotion", [] { return expect(RemoveDataCollector::shared() != nullptr, "removals are not counted"); }},
        {"ServerCommunication::setShared", "promotion", [] { return expect(ServerCommunication::shared() != nullptr, "the removal reports to no server"); }},
        {"ServerCommunicationImpl::setShared", "promotion", [] { return expect(ServerCommunicationImpl::shared() != nullptr, "no crash reports can be sent"); }},
        {"RemovalServices::setDockBackupPathBuilder", "removal",
         [] { return expect(RemovalServices::buildDockBackupPlistFilePath().has_value(), "the Dock is not backed up before icons go"); }},
        {"UnifiedFileRemover::setShared", "removal", [] { return expect(UnifiedFileRemover::GetInstance() != nullptr, "no file remover"); }},
        {"UnifiedLoginItemRemover::setShared", "removal",
         [] { return expect(UnifiedLoginItemRemover::GetInstance() != nullptr, "no login-item remover"); }},
        {"ReviewServices::setApplicationsUpdaterFactory", "review panel",
         [] { return expect(ReviewServices::makeApplicationsUpdater({}) != nullptr, "the review panel cannot run updates"); }},
        {"ExtModelServices::setCountOfExtensionsSource", "extensions",
         [] { return expect(extensions::ExtModelServices::countOfExtensions().has_value(), "the extensions are not counted"); }},
        {"UpdatesManager::setShared", "updates", [] { return expect(UpdatesManager::shared() != nullptr, "no updates manager"); }},
    };
    return rows;
}

// Each row's hook is set after the wiring (or left at its default for the reason it gives).
TEST(StartupWiringTest, EveryHookIsSet)
{
    // Forces the wiring before any row runs. Many rows read just a library's shared object and
    // never call `wired()`; the first one, on the system fonts, would otherwise look at a process
    // that is not wired yet.
    static_cast<void>(wired());
    // Failures are collected and reported together after the loop, so one run shows all the rows
    // that answered with a message and not just the first.
    QStringList unset;
    for (const HookRow &row : hookRows()) {
        // Has to come before `row.check()`: the `DragAndDropManager` row holds an empty function,
        // and calling an empty `std::function` throws `std::bad_function_call`.
        if (row.leftAtDefault) {
            // The reason is trimmed first, so a text of blanks does not pass for a reason.
            EXPECT_FALSE(QString::fromLatin1(row.leftAtDefault).trimmed().isEmpty()) << row.setter << ": a default needs its reason";
            continue;
        }
        // Called once and its answer kept, because some checks act on the program: they activate
        // the main window, ask for the Finder notice or show the preview panel.
        const QString failure = row.check();
        if (!failure.isEmpty())
            unset << QStringLiteral("%1 (%2): %3").arg(QLatin1String(row.setter), QLatin1String(row.owner), failure);
    }
    // Prints one line for each failed row, made of the setter, its owner in brackets and the
    // message, so the reader sees which area's wiring to look at.
    EXPECT_TRUE(unset.isEmpty()) << unset.join(u'\n').toStdString();
}

} // namespace
} // namespace purgo::test
