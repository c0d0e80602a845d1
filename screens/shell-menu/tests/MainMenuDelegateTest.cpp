/*
 * Runs a MainMenuDelegate over recording fakes and checks which calls its menu entries lead to.
 * The fake window, the fake application delegate and the environment callbacks append to one
 * string list, so a test can compare both the calls and their order. The fixture's flags are read
 * when a callback runs, which lets a test build a menu, change a flag and then trigger or validate
 * again. Other tests look at the QAction objects themselves: their titles, check marks, visibility
 * and shortcuts, and the windows they are attached to. Several tests depend on Qt's active window
 * and focus, so they set these explicitly before they look at the result.
 */
#include "screens/shell-menu/MainMenuDelegate.h"

#include "screens/main-window/WindowController.h"
#include "toolkit/cocoa/Window.h"
#include "toolkit/cocoa/WindowController.h"
#include "platform/NotificationCenter.h"
#include "tests/common/TestSupport.h"
#include "foundation/utilities/AppNotification.h"

#include <QtCore/QPointer>
#include <atomic>
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QUrlQuery>
#include <QtGui/QKeyEvent>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QVBoxLayout>
#include <QtTest/QTest>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QLineEdit>

namespace purgo {
namespace {

using Entry = MainMenuEntry;

/// A main window that records the commands it gets; its state is the test's.
class RecordingWindow final : public MainMenuWindow
{
public:
    // Keeps a reference to the log and a plain pointer to the widget. It owns neither, so both
    // belong to the fixture, and a fixture that swaps its widget needs a new fake too.
    RecordingWindow(QStringList &log, QWidget *window) : m_log(log), m_window(window) {}

    QWidget *window() const override { return m_window; }
    // Fixed at true whatever the test puts in state.hasViewController; SetUp raises that flag
    // separately so that the two agree.
    bool hasViewController() const override { return true; }
    // Overwrites the caller's whole state with the test's, then puts back the two fields that the
    // test's copy does not control. A default MainMenuState has alertsWereShown false, so a plain
    // copy would turn an incoming true into false, and by the menu's rules only Quit would stay
    // enabled.
    void readState(MainMenuState &state) const override
    {
        const bool alerts = state.alertsWereShown;
        const bool preferences = state.preferencesOpen;
        // The parameter hides the member of the same name, so this-> is what picks the test's
        // state. Anything else the caller had filled in is replaced here, which is why the two
        // values are saved first.
        state = this->state;
        state.alertsWereShown = alerts;
        state.preferencesOpen = preferences;
    }

    void tryToQuitApplicationFromMenu() override { m_log << QStringLiteral("window: quit"); }
    void refreshPressed() override { m_log << QStringLiteral("window: rescan"); }
    void uninstallApplicationPressed() override { m_log << QStringLiteral("window: uninstall"); }
    void resetApplicationPressed() override { m_log << QStringLiteral("window: reset"); }
    // The number goes into the log because two entries share this call: the action table expects 0
    // for Show in Finder and 1 for Get Info.
    void performAppMenuAction(qint64 action) override { m_log << QStringLiteral("window: action %1").arg(action); }
    void deselectAll() override { m_log << QStringLiteral("window: deselect all"); }
    void showScreen(int screen) override { m_log << QStringLiteral("window: screen %1").arg(screen); }
    void showDefaultApplications() override { m_log << QStringLiteral("window: open with"); }
    void setFilterState(int filter) override { m_log << QStringLiteral("window: filter %1").arg(filter); }
    void showRemovalHistory() override { m_log << QStringLiteral("window: history"); }
    void collapseAllGroups() override { m_log << QStringLiteral("window: collapse"); }
    void expandAllGroups() override { m_log << QStringLiteral("window: expand"); }
    void selectAll() override { m_log << QStringLiteral("window: select"); }
    // Logged as "service files" to keep it apart from resetApplicationPressed:
    // Entry::resetApplications is expected to arrive here, Entry::resetApplication there.
    void resetSelectedApplication() override { m_log << QStringLiteral("window: service files"); }
    void selectAllRemains() override { m_log << QStringLiteral("window: select all remains"); }
    void closeButtonPressed() override { m_log << QStringLiteral("window: close"); }
    void minimizerButtonHandler() override { m_log << QStringLiteral("window: minimize"); }
    void fullScreenAction() override { m_log << QStringLiteral("window: full screen"); }
    void showHowToUseAppOverlay() override { m_log << QStringLiteral("window: how to"); }

    // Public so that a test can edit it between steps. It is copied out on each readState call, so
    // a change counts from the next time the menu reads the state.
    MainMenuState state;

private:
    QStringList &m_log;
    QWidget *m_window;
};

/// An application delegate with an optional main window and request window.
class RecordingAppDelegate final : public MainMenuAppDelegate
{
public:
    explicit RecordingAppDelegate(QStringList &log) : m_log(log) {}

    // Null once a test resets main, which is how the case without a main window is made.
    MainMenuWindow *mainMenuWindow() override { return main.get(); }
    QWidget *fastRemoveWindow() const override { return request; }
    // Records whether a block came along and runs it before returning, so whatever the block does
    // is logged right after this call. Quit passes a block and gives "request: close with block",
    // then "terminate"; Close passes none. The check is needed because calling an empty
    // std::function throws.
    void closeFastRemoveWindowWithOkBlock(std::function<void()> okBlock) override
    {
        m_log << (okBlock ? QStringLiteral("request: close with block") : QStringLiteral("request: close"));
        if (okBlock)
            okBlock();
    }
    void minimizeFastRemoveWindow() override { m_log << QStringLiteral("request: minimize"); }
    void toggleFastRemoveWindowFullScreen() override { m_log << QStringLiteral("request: full screen"); }
    void terminateApplication() override { m_log << QStringLiteral("terminate"); }

    std::unique_ptr<RecordingWindow> main;
    // Not owned. A test points it at a widget on its own stack and sets it back to null to stand
    // for no request window.
    QWidget *request = nullptr;

private:
    QStringList &m_log;
};

/// A menu over recording fakes: the policy accepted, the applications screen in expert mode.
class MainMenuDelegateTest : public ::testing::Test
{
protected:
    // Builds the starting point most tests rely on: a main window on the applications screen whose
    // selection can be shown in Finder and inspected. The widget gets a layout because the menu
    // bar test reads the bar back from that layout.
    void SetUp() override
    {
        mainWidget = std::make_unique<QWidget>();
        mainWidget->setLayout(new QVBoxLayout);
        delegate.main = std::make_unique<RecordingWindow>(log, mainWidget.get());
        MainMenuState &state = delegate.main->state;
        state.hasMainWindowController = true;
        state.hasViewController = true;
        // The values follow ScreenAnswer's member order: enabled, hidden, title. The next line is
        // therefore an enabled answer, not marked hidden, that brings no title.
        state.selectAll = {true, false, QStringLiteral("Select Application")};
        state.selectAllServiceFiles = {true, false, std::nullopt};
        // The default is true, meaning nothing is selected; together with listAllSelected left
        // false this describes a partly selected list.
        state.listAllDeselected = false;
        state.canGetInfo = true;
        state.canRevealInFinder = true;
    }

    // Fills the environment with callbacks that log or answer from the fixture's members. They
    // capture this, so the result must not be used after the fixture is gone. Returning it by
    // value lets a test replace single callbacks before it hands them to a menu.
    MainMenuDelegate::Environment recordingEnvironment()
    {
        MainMenuDelegate::Environment environment;
        environment.alertsWereShown = [this] { return alertsWereShown; };
        environment.isPreferencesOpen = [] { return false; };
        environment.isHomeFolderAccessibleCached = [] { return true; };
        environment.isHomeFolderAccessibleFresh = [] { return true; };
        environment.isExpertMode = [this] { return expertMode; };
        environment.isPossibleToChangeMode = [] { return true; };
        environment.areAllUpdatesSelected = [] { return false; };
        environment.removalHasExtensions = [] { return false; };
        environment.removalHasUpdates = [] { return false; };
        environment.isSubdomainsSearchEnabled = [this] { return subdomains; };
        environment.isNeedShowNewsAutomatically = [this] { return newsAutomatically; };
        environment.isTestMode = [this] { return testMode; };
        environment.keyboardModifiers = [this] { return modifiers; };
        // The QPointer turns null by itself when the widget is destroyed, so the tests can follow
        // the window's life without owning it. It always names the window made last.
        environment.makeAboutWindow = [this] {
            log << QStringLiteral("about: made");
            aboutWindow = new QWidget;
            return std::make_unique<WindowController>(aboutWindow.data());
        };
        // Really shows the window instead of only logging, because the About test relies on
        // isVisible to tell a shown window from a closed one.
        environment.showCentred = [this](WindowController &controller) {
            log << QStringLiteral("about: shown");
            controller.window()->show();
        };
        environment.showPreferences = [this](qint64 tab) { log << QStringLiteral("preferences %1").arg(tab); };
        environment.hideApplication = [this] { log << QStringLiteral("hide"); };
        environment.closeOverlay = [this] { log << QStringLiteral("close overlay"); };
        environment.postFindInActiveView = [this] { log << QStringLiteral("find"); };
        environment.showToolsWindow = [this] { log << QStringLiteral("tools window"); };
        environment.showRemovalHistoryIn = [this](QWidget *) { log << QStringLiteral("history in window"); };
        // Stores the new value as well as logging it, so a later isExpertMode call agrees with the
        // command. The bool prints as a number: switching off gives "expert 0".
        environment.setExpertMode = [this](bool on) {
            log << QStringLiteral("expert %1").arg(on);
            expertMode = on;
        };
        environment.selectAllUpdates = [this] { log << QStringLiteral("select all updates"); };
        // Logs the fully encoded form, so percent escapes stay visible to the comparison, and
        // reports success.
        environment.openURL = [this](const QUrl &url) {
            log << QStringLiteral("open ") + url.toString(QUrl::FullyEncoded);
            return true;
        };
        environment.helpURL = [] { return std::optional<QUrl>(QUrl(QStringLiteral("https://help.example/purgo"))); };
        environment.createReport = [this] { log << QStringLiteral("create report"); };
        environment.showSupportDialog = [this] { log << QStringLiteral("support dialog"); };
        environment.showNewsDialog = [this] { log << QStringLiteral("news"); };
        environment.setSubdomainsSearchEnabled = [this](bool on) {
            log << QStringLiteral("subdomains %1").arg(on);
            subdomains = on;
        };
        environment.setNeedShowNewsAutomatically = [this](bool need) {
            log << QStringLiteral("news automatically %1").arg(need);
            newsAutomatically = need;
        };
        // Calls the completion before returning, so the alert and a following rescan are already
        // in the log when trigger() comes back and no event loop is needed.
        environment.updateApplicationsData = [this](KnowledgeBaseUpdater::Completion completion) {
            log << QStringLiteral("update data");
            completion(updateResult);
        };
        // Logs the title and the buttons joined by a bar, as in "[Rescan|Cancel]", and leaves the
        // second string out. The answer comes from alertResponse: in the update test 1000 leads to
        // the rescan and 1001 does not.
        environment.runAlert = [this](const QString &title, const QString &, const QStringList &buttons) -> qint64 {
            log << QStringLiteral("alert: %1 [%2]").arg(title, buttons.join(QLatin1Char('|')));
            return alertResponse;
        };
        environment.hasNewerVersion = [this] { return newerVersion.load(); };
        environment.emailTexts = [] { return std::pair{QStringLiteral("Subject"), QStringLiteral("Body")}; };
        environment.hasTwitterService = [] { return false; };
        environment.hasFacebookService = [] { return false; };
        environment.registerCheckForUpdates = [this](QAction *) { log << QStringLiteral("check for updates registered"); };
        environment.canCheckForUpdates = [this] { return canCheckForUpdates; };
        // Keeps the check instead of running it; a test calls upgradeCheck when it wants to ask
        // for an update.
        environment.setPerformUpgradeIfExists = [this](std::function<void()> check) { upgradeCheck = std::move(check); };
        environment.addTestModeShortcuts = [this](QMenu &) { log << QStringLiteral("test mode shortcuts"); };
        return environment;
    }

    // Clears the log after construction, because building the menu already calls hooks that log,
    // such as registerCheckForUpdates. Tests that use this start from an empty log; the set-up
    // test builds its menus directly to see those calls.
    std::unique_ptr<MainMenuDelegate> makeMenu()
    {
        auto menu = std::make_unique<MainMenuDelegate>(delegate, recordingEnvironment());
        log.clear();
        return menu;
    }

    // Declared before delegate, which holds a reference to it: members are destroyed in reverse
    // order, so the log outlives the delegate and its fake window.
    QStringList log;
    QPointer<QWidget> aboutWindow;
    RecordingAppDelegate delegate{log};
    std::unique_ptr<QWidget> mainWidget;
    bool alertsWereShown = true;
    bool expertMode = true;
    bool subdomains = false;
    bool newsAutomatically = false;
    bool testMode = false;
    std::atomic<bool> newerVersion{false}; // read by the update question on its own queue
    bool canCheckForUpdates = true;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    KnowledgeBaseUpdateResult updateResult = KnowledgeBaseUpdateResult::failed;
    qint64 alertResponse = 1000;
    std::function<void()> upgradeCheck;
};

// Checks what the constructor alone does, so the two hooks are replaced before the menu is built.
// They write to a local list, which keeps their order visible without the fixture's other log
// lines.
TEST_F(MainMenuDelegateTest, SetUpGivesTheSelfUpdateEntryTheUpgradeCheckAndTheTestModeTheirHooks)
{
    QStringList setUp;
    MainMenuDelegate::Environment environment = recordingEnvironment();
    environment.registerCheckForUpdates = [&](QAction *action) { setUp << action->text(); };
    environment.addTestModeShortcuts = [&](QMenu &help) { setUp << help.objectName(); };
    MainMenuDelegate menu(delegate, environment);
    EXPECT_EQ(setUp, (QStringList{QStringLiteral("Check for Updates…"), QStringLiteral("helpMenu")}));
    // True when the std::function holds a target, which shows that the constructor handed over its
    // check; it is not run here.
    EXPECT_TRUE(upgradeCheck);
    // Seven menus, their titles and the application's entries.
    QStringList titles;
    for (QMenu *each : menu.menus())
        titles << each->title();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Purgo"), QStringLiteral("File"), QStringLiteral("Edit"), QStringLiteral("View"),
                                   QStringLiteral("Select"), QStringLiteral("Window"), QStringLiteral("Help")}));
    EXPECT_EQ(menu.action(Entry::about)->text(), QStringLiteral("About Purgo"));
    EXPECT_EQ(menu.action(Entry::quit)->text(), QStringLiteral("Quit Purgo"));
    EXPECT_EQ(menu.action(Entry::preferences)->text(), QStringLiteral("Settings…"));
    // Without test mode there is no search entry; the missing sharing services hide theirs.
    EXPECT_EQ(menu.action(Entry::searchSubApps), nullptr);
    EXPECT_FALSE(menu.action(Entry::shareTwitter)->isVisible());
    EXPECT_FALSE(menu.action(Entry::shareFacebook)->isVisible());
    EXPECT_TRUE(menu.action(Entry::shareEmail)->isVisible());

    // The flag has to be raised before the second menu is built: the test finds the search entry
    // in that menu, while the first one, built with the flag down, has none.
    testMode = true;
    MainMenuDelegate withTestMode(delegate, recordingEnvironment());
    EXPECT_NE(withTestMode.action(Entry::searchSubApps), nullptr);
}

// Triggers one entry per row and compares the complete log, so an extra call fails as surely as an
// absent one. The rows also fix the numbers sent on: startup programs are screen 3 and updates
// screen 4, and selected applications are filter 1 and incompatible ones filter 2.
TEST_F(MainMenuDelegateTest, ActionsReachTheWindowTheRequestWindowAndTheManagers)
{
    const auto menu = makeMenu();
    const struct
    {
        Entry entry;
        QStringList expected;
    } rows[] = {
        {Entry::about, {QStringLiteral("about: made"), QStringLiteral("about: shown")}},
        {Entry::preferences, {QStringLiteral("preferences 0")}},
        {Entry::hide, {QStringLiteral("hide")}},
        {Entry::quit, {QStringLiteral("window: quit")}},
        {Entry::refresh, {QStringLiteral("close overlay"), QStringLiteral("window: rescan")}},
        {Entry::uninstallApplication, {QStringLiteral("close overlay"), QStringLiteral("window: uninstall")}},
        {Entry::resetApplication, {QStringLiteral("close overlay"), QStringLiteral("window: reset")}},
        {Entry::revealInFinder, {QStringLiteral("close overlay"), QStringLiteral("window: action 0")}},
        {Entry::getInfo, {QStringLiteral("close overlay"), QStringLiteral("window: action 1")}},
        {Entry::find, {QStringLiteral("find")}},
        {Entry::showApplications, {QStringLiteral("close overlay"), QStringLiteral("window: screen 0")}},
        {Entry::showLeftovers, {QStringLiteral("close overlay"), QStringLiteral("window: screen 1")}},
        {Entry::showExtensions, {QStringLiteral("close overlay"), QStringLiteral("window: screen 2")}},
        {Entry::showStartupItems, {QStringLiteral("close overlay"), QStringLiteral("window: screen 3")}},
        {Entry::showUpdater, {QStringLiteral("close overlay"), QStringLiteral("window: screen 4")}},
        {Entry::showLeftMenuAdvertisementSection, {QStringLiteral("close overlay"), QStringLiteral("window: screen 5")}},
        {Entry::showDefaultApp, {QStringLiteral("close overlay"), QStringLiteral("window: open with")}},
        {Entry::allApplications, {QStringLiteral("close overlay"), QStringLiteral("window: filter 0")}},
        {Entry::selectedApplications, {QStringLiteral("close overlay"), QStringLiteral("window: filter 1")}},
        {Entry::incompatibleApplications, {QStringLiteral("close overlay"), QStringLiteral("window: filter 2")}},
        {Entry::showMacCleanupTools, {QStringLiteral("tools window")}},
        {Entry::showRemovalHistory, {QStringLiteral("close overlay"), QStringLiteral("window: history")}},
        {Entry::expertMode, {QStringLiteral("expert 0")}},
        {Entry::collapseAllGroups, {QStringLiteral("window: collapse")}},
        {Entry::expandAllGroups, {QStringLiteral("window: expand")}},
        {Entry::resetApplications, {QStringLiteral("close overlay"), QStringLiteral("window: service files")}},
        {Entry::help, {QStringLiteral("open https://help.example/purgo")}},
        {Entry::createReport, {QStringLiteral("create report")}},
        {Entry::contactUs, {QStringLiteral("support dialog")}},
        {Entry::news, {QStringLiteral("news")}},
        {Entry::showNewsAutomatically, {QStringLiteral("news automatically 1")}},
        {Entry::howToUseThisFeature, {QStringLiteral("window: how to")}},
    };
    for (const auto &row : rows) {
        log.clear();
        // The expertMode row turns the flag off through setExpertMode. Raising it again for each
        // row keeps the rows after it, such as collapsing and expanding groups, independent of the
        // table's order.
        expertMode = true;
        menu->action(row.entry)->trigger();
        EXPECT_EQ(log, row.expected) << int(row.entry);
    }
    // The trigger in the table changed newsAutomatically from false to true, and the check mark
    // has to follow that new value.
    EXPECT_TRUE(menu->action(Entry::showNewsAutomatically)->isChecked());
}

TEST_F(MainMenuDelegateTest, AboutBringsItsShownWindowForwardAndBuildsAnotherOnceItClosed)
{
    const auto menu = makeMenu();
    menu->action(Entry::about)->trigger();
    // A QPointer rather than a plain pointer, because the window may be destroyed when it closes
    // further down.
    const QPointer<QWidget> first = aboutWindow;
    ASSERT_TRUE(first && first->isVisible());
    menu->action(Entry::about)->trigger();
    // The log is not cleared between the two triggers, so finding still just one pair of lines
    // proves that the second trigger neither made nor centred a window.
    EXPECT_EQ(log, (QStringList{QStringLiteral("about: made"), QStringLiteral("about: shown")})) << "the shown window comes forward";
    EXPECT_EQ(aboutWindow, first);

    first->close();
    log.clear();
    menu->action(Entry::about)->trigger();
    EXPECT_EQ(log, (QStringList{QStringLiteral("about: made"), QStringLiteral("about: shown")})) << "a closed window is built anew";
    // Holds whether closing destroyed the first window or merely hid it: a destroyed one reads as
    // null here, so even a new widget at the same address could not be mistaken for it.
    EXPECT_NE(aboutWindow.data(), first.data());
    EXPECT_TRUE(aboutWindow && aboutWindow->isVisible());
}

// Walks one menu through four situations in turn: no key window, the main window key, only a
// request window, and neither. The menu is not rebuilt, so it has to notice each change through
// the delegate and Qt's active window.
TEST_F(MainMenuDelegateTest, SelectAndWindowCommandsFollowTheScreenAndTheKeyWindow)
{
    const auto menu = makeMenu();
    // The fourth Select entry: the updates manager on the updates screen, else the window.
    delegate.main->state.screen = 4;
    menu->action(Entry::selectAllRemains)->trigger();
    delegate.main->state.screen = 1;
    delegate.main->state.listAllSelected = false;
    menu->action(Entry::selectAllRemains)->trigger();
    EXPECT_EQ(log, (QStringList{QStringLiteral("close overlay"), QStringLiteral("select all updates"), QStringLiteral("close overlay"),
                                QStringLiteral("window: select all remains")}));

    // No key window: minimise and full screen are refused, close has nothing to close.
    log.clear();
    menu->action(Entry::minimize)->trigger();
    menu->action(Entry::fullScreen)->trigger();
    EXPECT_TRUE(log.isEmpty());

    // The main window key.
    mainWidget->show();
    mainWidget->activateWindow();
    // Changes Qt's own record of the active window directly, without waiting for the window system
    // to act on activateWindow. The assertion that follows stops the test if this did not work, as
    // the rest would then say nothing.
    QApplication::setActiveWindow(mainWidget.get());
    ASSERT_EQ(QApplication::activeWindow(), mainWidget.get());
    // QAction::trigger does nothing on a disabled action, and an earlier pass without a key window
    // can leave these entries disabled, so they are validated again before they are triggered.
    menu->validateAll(); // as the Window menu opens
    menu->action(Entry::minimize)->trigger();
    menu->action(Entry::fullScreen)->trigger();
    menu->action(Entry::close)->trigger();
    EXPECT_EQ(log, (QStringList{QStringLiteral("window: minimize"), QStringLiteral("window: full screen"), QStringLiteral("window: close")}));

    // Only the request window, key: its own handlers, and Quit closes its panel before ending.
    log.clear();
    // From here mainMenuWindow() returns null, and the commands have to go to the request window.
    delegate.main.reset();
    QWidget request;
    request.show();
    QApplication::setActiveWindow(&request);
    delegate.request = &request;
    menu->validateAll();
    menu->action(Entry::minimize)->trigger();
    menu->action(Entry::fullScreen)->trigger();
    menu->action(Entry::close)->trigger();
    menu->action(Entry::quit)->trigger();
    EXPECT_EQ(log, (QStringList{QStringLiteral("request: minimize"), QStringLiteral("request: full screen"), QStringLiteral("request: close"),
                                QStringLiteral("request: close with block"), QStringLiteral("terminate")}));

    // Neither window: Quit ends the program; the history opens over the key window.
    log.clear();
    // The request widget is still shown and active, only the delegate no longer reports it. That
    // leaves a key window for the removal history to open over, while Quit finds no window to ask
    // and terminates at once.
    delegate.request = nullptr;
    menu->action(Entry::quit)->trigger();
    menu->action(Entry::showRemovalHistory)->trigger();
    EXPECT_EQ(log, (QStringList{QStringLiteral("terminate"), QStringLiteral("close overlay"), QStringLiteral("history in window")}));
}

// An entry must check the rules again when it is triggered and not trust its enabled flag, which
// may date from an earlier pass.
TEST_F(MainMenuDelegateTest, DisabledEntriesDoNothingWhenTriggered)
{
    const auto menu = makeMenu();
    alertsWereShown = false;
    for (const Entry entry : {Entry::refresh, Entry::about, Entry::showApplications, Entry::news}) {
        menu->action(entry)->setEnabled(true); // as a stale validation would leave it
        menu->action(entry)->trigger();
    }
    EXPECT_TRUE(log.isEmpty());
    menu->action(Entry::quit)->trigger();
    EXPECT_EQ(log, QStringList{QStringLiteral("window: quit")});
    // The loop had set this entry to enabled, so finding it disabled shows that the trigger itself
    // ran a validation and stored the result.
    EXPECT_FALSE(menu->action(Entry::refresh)->isEnabled());

    // Once the alerts are over, a key equivalent validates the entries before Qt looks for it.
    alertsWereShown = true;
    // Sent to a widget the test never attached to the menu. Nothing is triggered between raising
    // the flag and the check below, so the entry can only have become enabled through this event.
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_R, Qt::ControlModifier);
    QCoreApplication::sendEvent(mainWidget.get(), &override);
    EXPECT_TRUE(menu->action(Entry::refresh)->isEnabled());
}

TEST_F(MainMenuDelegateTest, ValidationOfAMenuUpdatesItsEntriesAndTheRevealedOnesFollowTheKeys)
{
    const auto menu = makeMenu();
    // Menus are found by position, in the order the set-up test fixes: 0 is the application menu,
    // 3 is View and 6 is Help. Inserting a menu shifts these indexes.
    QMenu *view = menu->menus().at(3);
    QMenu *help = menu->menus().at(6);
    delegate.main->state.screen = 1;
    menu->validateMenu(view);
    EXPECT_TRUE(menu->action(Entry::showLeftovers)->isChecked());
    EXPECT_FALSE(menu->action(Entry::showApplications)->isChecked());
    EXPECT_EQ(menu->action(Entry::allApplications)->text(), QStringLiteral("All Remaining Files"));
    EXPECT_FALSE(menu->action(Entry::incompatibleApplications)->isVisible());

    const struct
    {
        // The rows show that Alt alone reveals the two option entries, that the news entry needs
        // Alt and Control together, and that Control alone reveals nothing. The last row also
        // proves that entries revealed earlier are hidden again.
        Qt::KeyboardModifiers keys;
        bool optionEntries;
        bool newsEntry;
    } rows[] = {
        {Qt::NoModifier, false, false},
        {Qt::AltModifier, true, false},
        {Qt::AltModifier | Qt::ControlModifier, true, true},
        {Qt::ControlModifier, false, false},
    };
    for (const auto &row : rows) {
        modifiers = row.keys;
        menu->validateMenu(help);
        EXPECT_EQ(menu->action(Entry::createReport)->isVisible(), row.optionEntries) << int(row.keys);
        EXPECT_EQ(menu->action(Entry::updateApplicationsData)->isVisible(), row.optionEntries) << int(row.keys);
        EXPECT_EQ(menu->action(Entry::showNewsAutomatically)->isVisible(), row.newsEntry) << int(row.keys);
    }
}

// The shortcut must sit on just one of the two actions at a time: Qt treats a key sequence shared
// by two enabled actions as ambiguous and triggers neither. Each step therefore checks that one
// has it and that the other is empty.
TEST_F(MainMenuDelegateTest, CommandAMovesBetweenTheListAndTheTextCommand)
{
    const auto menu = makeMenu();
    QAction *list = menu->action(Entry::selectAll);
    QAction *text = menu->editSelectAllAction();
    const QKeySequence commandA(Qt::CTRL | Qt::Key_A);

    // Another window in front: Edit, Select All.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    menu->updateCmdAShortcut();
    EXPECT_EQ(text->shortcut(), commandA);
    EXPECT_TRUE(list->shortcut().isEmpty());

    // The main window in front with its search field idle: the list.
    MainDraggableWindow main;
    // This is not the widget the delegate's fake window returns, yet it is expected to count as
    // the main window, unlike the plain QWidget above.
    main.show();
    QApplication::setActiveWindow(&main);
    menu->updateCmdAShortcut();
    EXPECT_EQ(list->shortcut(), commandA);
    EXPECT_TRUE(text->shortcut().isEmpty());

    // The search field takes the focus, and leaves it.
    AppNotification::CreateSearchBarBecameActiveNotification();
    // Checked with no event processing in between, so the menu has to react to the notification
    // before the posting call returns.
    EXPECT_EQ(text->shortcut(), commandA);
    EXPECT_TRUE(list->shortcut().isEmpty());
    AppNotification::CreateSearchBarBecameNotActiveNotification();
    EXPECT_EQ(list->shortcut(), commandA);
    EXPECT_TRUE(text->shortcut().isEmpty());
}

// Uses real focus changes and a real key press, without search bar notifications or direct calls
// to updateCmdAShortcut, so the menu must notice by itself that a text field has the focus.
TEST_F(MainMenuDelegateTest, CommandAInATextFieldOfTheMainWindowSelectsItsText)
{
    const auto menu = makeMenu();
    QAction *list = menu->action(Entry::selectAll);
    QAction *text = menu->editSelectAllAction();
    const QKeySequence commandA(Qt::CTRL | Qt::Key_A);
    int listSelections = 0;
    QObject::connect(list, &QAction::triggered, [&listSelections] { ++listSelections; });

    MainDraggableWindow main;
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    auto *field = new QLineEdit(QStringLiteral("Budget"), content);
    auto *other = new QPushButton(QStringLiteral("Other"), content);
    // The button is somewhere for the focus to go that is not a text field. Setting the policy
    // keeps this from depending on the platform's default for buttons.
    other->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(field);
    layout->addWidget(other);
    main.setContentView(content);
    main.show();
    QApplication::setActiveWindow(&main);
    other->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(list->shortcut(), commandA) << "the list takes it while no text has the focus";

    // The field takes the focus before any search bar has said it is active: the text is its.
    field->setFocus();
    // Starts with nothing selected, so that "Budget" being selected at the end can only come from
    // the key press.
    field->deselect();
    QCoreApplication::processEvents();
    EXPECT_EQ(text->shortcut(), commandA);
    EXPECT_TRUE(list->shortcut().isEmpty());
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(field->selectedText(), QStringLiteral("Budget"));
    EXPECT_EQ(listSelections, 0) << "Ctrl+A in the field picked in the list";
    // The key press must select the text without typing into the field or replacing what it holds.
    EXPECT_EQ(field->text(), QStringLiteral("Budget"));

    other->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(list->shortcut(), commandA);
}

// The texts contain the characters that have a meaning in a query. A literal "%20" must come back
// as those three characters, so its percent sign has to be escaped too: it travels as "%2520" and
// is decoded once.
TEST_F(MainMenuDelegateTest, EmailLinkCarriesAHostileSubjectAndBodyIntact)
{
    const QString subject = QStringLiteral("Try \"Purgo\" & more?=#%20 + ünïcode/\\`$(x)");
    const QString body = QStringLiteral("Line one\nLine two & three=4?#\r\n<a href='x'>link</a> %s %@ 100%");
    const QUrl link = MainMenuDelegate::mailLink(QString(), subject, body);
    ASSERT_TRUE(link.isValid());
    EXPECT_EQ(link.scheme(), QStringLiteral("mailto"));
    EXPECT_TRUE(link.path().isEmpty());
    // Exactly two query items, each decoding to the text given.
    const QString query = link.query(QUrl::FullyEncoded);
    // Splitting at the bare ampersand gives two parts only if the ampersands inside the subject
    // and the body were escaped; one left as it is would add a third part.
    const QStringList parts = query.split(QLatin1Char('&'));
    ASSERT_EQ(parts.size(), 2) << query.toStdString();
    EXPECT_TRUE(parts[0].startsWith(QStringLiteral("SUBJECT=")));
    EXPECT_TRUE(parts[1].startsWith(QStringLiteral("BODY=")));
    // "SUBJECT=" is 8 characters and "BODY=" is 5, so mid() leaves just the encoded value.
    EXPECT_EQ(QUrl::fromPercentEncoding(parts[0].mid(8).toUtf8()), subject);
    EXPECT_EQ(QUrl::fromPercentEncoding(parts[1].mid(5).toUtf8()), body);

    // The address goes before the query, escaped.
    const QUrl addressed = MainMenuDelegate::mailLink(QStringLiteral("a b@example.org?x"), QString(), QString());
    EXPECT_EQ(QUrl::fromPercentEncoding(addressed.path(QUrl::FullyEncoded).toUtf8()), QStringLiteral("a b@example.org?x"));
    // Empty texts keep their keys, so the query has the same two items in the same order whatever
    // is passed.
    EXPECT_EQ(addressed.query(QUrl::FullyEncoded), QStringLiteral("SUBJECT=&BODY="));

    // The Share entry opens it with an empty address.
    const auto menu = makeMenu();
    menu->action(Entry::shareEmail)->trigger();
    EXPECT_EQ(log, QStringList{QStringLiteral("open mailto:?SUBJECT=Subject&BODY=Body")});
}

// Covers the three results, with both answers for the successful one: 1000 goes on to close the
// overlay and rescan, 1001 ends after the alert. The other two results show an alert with a single
// button and start no rescan.
TEST_F(MainMenuDelegateTest, UpdateApplicationsDataAnswersEachResultWithItsAlert)
{
    const struct
    {
        KnowledgeBaseUpdateResult result;
        qint64 response;
        QStringList expected;
    } rows[] = {
        {KnowledgeBaseUpdateResult::updated,
         1000,
         {QStringLiteral("update data"), QStringLiteral("alert: Application Data was successfully updated [Rescan|Cancel]"),
          QStringLiteral("close overlay"), QStringLiteral("window: rescan")}},
        {KnowledgeBaseUpdateResult::updated,
         1001,
         {QStringLiteral("update data"), QStringLiteral("alert: Application Data was successfully updated [Rescan|Cancel]")}},
        {KnowledgeBaseUpdateResult::upToDate, 1000, {QStringLiteral("update data"), QStringLiteral("alert: Applications Data is up-to-date [OK]")}},
        {KnowledgeBaseUpdateResult::failed, 1000, {QStringLiteral("update data"), QStringLiteral("alert: Cannot update Application Data [OK]")}},
    };
    const auto menu = makeMenu();
    for (const auto &row : rows) {
        log.clear();
        updateResult = row.result;
        alertResponse = row.response;
        menu->action(Entry::updateApplicationsData)->trigger();
        EXPECT_EQ(log, row.expected) << int(row.result) << " " << row.response;
    }
}

// Check for Updates is never silent: where no update service exists, an alert says so; where
// one exists, the service answers and the menu adds nothing.
TEST_F(MainMenuDelegateTest, CheckForUpdatesSaysWhenCheckingIsNotAvailable)
{
    const auto menu = makeMenu();
    for (const bool available : {false, true}) {
        SCOPED_TRACE(available ? "available" : "not available");
        canCheckForUpdates = available;
        log.clear();
        menu->checkForUpdatesAction()->trigger();
        const QStringList expected = available ? QStringList{} : QStringList{QStringLiteral("alert: Checking for updates is not available [OK]")};
        EXPECT_EQ(log, expected);
    }
}

// Order matters in this test: checks is never reset, so the turn without a newer version has to
// come first and expect 0, and the next one then expects 1.
TEST_F(MainMenuDelegateTest, RequestedUpdateCheckTriggersCheckForUpdatesOnlyWhenANewerVersionExists)
{
    const auto menu = makeMenu();
    int checks = 0;
    QObject::connect(menu->checkForUpdatesAction(), &QAction::triggered, [&] { ++checks; });
    for (const bool newer : {false, true}) {
        newerVersion = newer;
        upgradeCheck();
        // The question runs on a queue of its own; the answer comes back on this thread.
        const QDeadlineTimer deadline(newer ? 5000 : 300);
        // The answer is delivered through this thread's event loop, so the loop has to process
        // events; merely sleeping would never let it arrive.
        while (checks == 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_EQ(checks, newer ? 1 : 0) << newer;
    }
}

TEST_F(MainMenuDelegateTest, EveryWindowGetsOneMenuBarOverTheSameMenus)
{
    const auto menu = makeMenu();
    QWidget second;
    second.setLayout(new QVBoxLayout);
    menu->attachTo(mainWidget.get());
    // Attaching the same window again must reuse its bar, which the count of one below confirms.
    menu->attachTo(mainWidget.get());
    menu->attachTo(&second);
    QMenuBar *first = menu->menuBarOf(mainWidget.get());
    QMenuBar *other = menu->menuBarOf(&second);
    ASSERT_TRUE(first && other);
    EXPECT_EQ(mainWidget->findChildren<QMenuBar *>().size(), 1);
    EXPECT_EQ(first->actions().size(), 7);
    // Both bars hold the same QAction objects, not copies, so a validation pass shows in every
    // window that has a bar.
    EXPECT_EQ(first->actions(), other->actions());
    EXPECT_EQ(mainWidget->layout()->menuBar(), first);
}

TEST_F(MainMenuDelegateTest, OnlyTheMainWindowDrawsTheMenuBarAndTheOtherProgramWindowsAnswerItsKeys)
{
    const auto menu = makeMenu();
    // The widget is replaced after the menu was built, so the menu must ask the delegate which
    // window is the main one instead of remembering it. The fake took its pointer when it was
    // constructed, hence the new fake on the next line.
    mainWidget = std::make_unique<Window>(QRect(0, 0, 400, 300));
    delegate.main = std::make_unique<RecordingWindow>(log, mainWidget.get());
    Window settings(QRect(0, 0, 300, 200));
    Window sheet(QRect(0, 0, 200, 100));
    // Makes this window a sheet, which below is expected to get neither a bar nor the Quit action,
    // while the ordinary settings window does get the action.
    sheet.setWindowModality(Qt::WindowModal);
    settings.show(); // before the menu watches: attached when it starts watching
    menu->attachToProgramWindows();
    mainWidget->show();
    sheet.show();
    settings.hide();
    settings.show(); // shown again: still attached once

    ASSERT_TRUE(menu->menuBarOf(mainWidget.get()));
    EXPECT_EQ(mainWidget->findChildren<QMenuBar *>().size(), 1);
    for (QWidget *other : {static_cast<QWidget *>(&settings), static_cast<QWidget *>(&sheet)}) {
        EXPECT_EQ(menu->menuBarOf(other), nullptr);
        EXPECT_TRUE(other->findChildren<QMenuBar *>().isEmpty());
    }
    QAction *quit = menu->action(Entry::quit);
    ASSERT_TRUE(quit && !quit->shortcut().isEmpty());
    // A count rather than contains(), because settings was shown before watching began and again
    // after being hidden, and neither may add the action twice.
    EXPECT_EQ(settings.actions().count(quit), 1);
    EXPECT_FALSE(sheet.actions().contains(quit));
    // An action added to a widget without a bar is useful there only through its key, so entries
    // without a shortcut are not expected among them.
    for (const QAction *action : settings.actions())
        EXPECT_FALSE(action->shortcut().isEmpty()) << action->text().toStdString();
    // The window's height is its content's: no bar takes a part of it.
    EXPECT_EQ(settings.layout()->menuBar(), nullptr);
}

} // namespace
} // namespace purgo
