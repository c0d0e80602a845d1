/*
 * Checks validateMainMenuEntry, which takes one entry and a MainMenuState and answers with a look:
 * an enabled flag plus optional hidden, checked and title values. The tests start from
 * openMainWindow, a state with the main window open and usable, and change just the fields under
 * test, so a wrong answer points at those fields. Loops over allEntries cover the start-up alerts
 * and a sheet on the main window, which outrank the rules of single entries. The large table
 * covers those single rules, and the last test covers whether a check mark value is present at
 * all.
 */
#include "screens/shell-menu/MainMenuValidation.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace purgo {
namespace {

using Entry = MainMenuEntry;

/// Every entry the controller validates.
const std::vector<Entry> &allEntries()
{
    // The list is written by hand, so a new enumerator must be added here too: the loops over
    // allEntries pass silently over whatever it lacks. Failures print int(entry), the enumerator's
    // own value, which need not match the position in this list.
    static const std::vector<Entry> entries = {
        Entry::about, Entry::preferences, Entry::hide, Entry::quit, Entry::refresh, Entry::uninstallApplication,
        Entry::resetApplication, Entry::revealInFinder, Entry::getInfo, Entry::find, Entry::showApplications,
        Entry::showLeftovers, Entry::allApplications, Entry::incompatibleApplications, Entry::selectedApplications,
        Entry::showMacCleanupTools, Entry::showExtensions, Entry::showRemovalHistory, Entry::showUpdater,
        Entry::showStartupItems, Entry::showDefaultApp, Entry::showLeftMenuAdvertisementSection, Entry::expertMode,
        Entry::collapseAllGroups, Entry::expandAllGroups, Entry::selectAll, Entry::resetApplications, Entry::deselectAll,
        Entry::selectAllRemains, Entry::close, Entry::minimize, Entry::fullScreen, Entry::help, Entry::createReport,
        Entry::contactUs, Entry::updateApplicationsData, Entry::searchSubApps, Entry::news, Entry::showNewsAutomatically,
        Entry::howToUseThisFeature, Entry::shareTwitter, Entry::shareFacebook, Entry::shareEmail,
    };
    return entries;
}

/// The main window on the applications screen, key, in expert mode, with a highlighted
/// application: everything it offers is possible.
MainMenuState openMainWindow()
{
    // Fields not set here keep the defaults of MainMenuState, and the table leans on them: rows
    // without changes expect the applications screen and the "all applications" filter to be
    // marked. Changing a default can therefore break many rows at once.
    MainMenuState state;
    state.alertsWereShown = true;
    state.hasMainWindowController = true;
    state.hasViewController = true;
    state.mainWindowKey = true;
    state.expertMode = true;
    // The values are enabled, hidden and title, in that order. The row that sets {false, true,
    // std::nullopt} shows it: it expects its entry disabled and hidden.
    state.selectAll = {true, false, QStringLiteral("Select Application")};
    state.selectAllServiceFiles = {true, false, QStringLiteral("Select All Service Files")};
    // Something counts as selected, which lets Entry::deselectAll be enabled; the row that sets
    // this to true expects it disabled.
    state.listAllDeselected = false;
    state.canRevealInFinder = true;
    state.canGetInfo = true;
    return state;
}

bool enabled(Entry entry, const MainMenuState &state)
{
    return validateMainMenuEntry(entry, state).enabled;
}

TEST(MainMenuValidationTest, BeforeTheStartUpAlertsOnlyQuitIsEnabledAndNothingElseChanges)
{
    // Starting from the open state matters: Entry::revealInFinder, for one, is enabled there, so
    // finding it disabled below proves that alertsWereShown outranks the other fields.
    MainMenuState state = openMainWindow();
    state.alertsWereShown = false;
    for (const Entry entry : allEntries()) {
        const MainMenuEntryLook look = validateMainMenuEntry(entry, state);
        EXPECT_EQ(look.enabled, entry == Entry::quit) << int(entry);
        // These three are optionals, so each stands for whether a value is present. One holding
        // false would fail here as well: the look must leave them empty, not merely switch a mark
        // off.
        EXPECT_FALSE(look.hidden || look.checked || look.title) << int(entry);
    }
}

TEST(MainMenuValidationTest, SheetsOnTheMainWindowDisableAllButWhatServesTheOpenWithSheet)
{
    MainMenuState alertSheet = openMainWindow();
    alertSheet.hasSheet = true;
    for (const Entry entry : allEntries())
        EXPECT_FALSE(enabled(entry, alertSheet)) << int(entry); // Quit included

    // The copy keeps hasSheet at true; openWithShown only makes an exception to it for the four
    // entries named below.
    MainMenuState openWith = alertSheet;
    openWith.openWithShown = true;
    for (const Entry entry : allEntries()) {
        const bool serves = entry == Entry::showDefaultApp || entry == Entry::find || entry == Entry::getInfo
                            || entry == Entry::revealInFinder;
        EXPECT_EQ(enabled(entry, openWith), serves) << int(entry);
    }
    // Those four still follow their own rows.
    openWith.canGetInfo = false;
    // Each flag switches off one entry: canGetInfo turns off Entry::getInfo and isScanning turns
    // off Entry::showDefaultApp, although the sheet exception would let both through.
    openWith.isScanning = true;
    EXPECT_FALSE(enabled(Entry::getInfo, openWith));
    EXPECT_FALSE(enabled(Entry::showDefaultApp, openWith));
    // Enabled and checked are independent: the scan disables the entry, yet it keeps its mark
    // while the sheet shows. With value_or(false) a missing mark fails the check instead of
    // reading an empty optional.
    EXPECT_TRUE(validateMainMenuEntry(Entry::showDefaultApp, openWith).checked.value_or(false));
}

TEST(MainMenuValidationTest, RowsFollowTheScreenTheWindowsAndThePreferencesWindow)
{
    using Change = std::function<void(MainMenuState &)>;
    // As the rows pair the numbers, 0 is applications, 1 remaining files, 2 extensions, 3 startup
    // programs, 4 updates and 5 the advertisement section. The number is captured by value because
    // the returned Change runs after this call has ended.
    const auto screen = [](int number) { return Change([number](MainMenuState &s) { s.screen = number; }); };
    const auto noExpert = Change([](MainMenuState &s) { s.expertMode = false; });
    const auto preferences = Change([](MainMenuState &s) { s.preferencesOpen = true; });
    // The three flags are cleared together, so that no row using this change sees a key main
    // window without its controller. Entries that stay enabled under it, such as Entry::quit and
    // Entry::contactUs, need no window.
    const auto noWindow = Change([](MainMenuState &s) {
        s.hasMainWindowController = false;
        s.hasViewController = false;
        s.mainWindowKey = false;
    });
    const auto reviewPanel = Change([](MainMenuState &s) { s.reviewPanelOpen = true; });
    // A row is filled by position, so a value for checked needs something in the place of hidden
    // first. For example, the row for Entry::showUpdater gives {screen(4)}, true, std::nullopt,
    // true: on screen 4 the entry must be enabled and marked, and nothing is said about hidden or
    // title.
    const struct
    {
        const char *name;
        Entry entry;
        std::vector<Change> changes;
        bool enabled;
        // An empty optional in this and the next two members means that the row does not check
        // that part, not that the look must be empty.
        std::optional<bool> hidden = std::nullopt;
        std::optional<bool> checked = std::nullopt;
        std::optional<QString> title = std::nullopt;
    } rows[] = {
        {"removal history without any window", Entry::showRemovalHistory, {noWindow}, true},
        {"rescan without the main window", Entry::refresh, {noWindow}, false},
        {"rescan while the review panel is open", Entry::refresh, {reviewPanel}, false},
        {"rescan with the home folder unreadable", Entry::refresh, {[](MainMenuState &s) { s.homeFolderAccessibleCached = false; }}, false},
        {"rescan with the preferences open", Entry::refresh, {preferences}, true},
        {"select with the preferences open", Entry::selectAll, {preferences}, true},
        {"applications screen marked", Entry::showApplications, {}, true, std::nullopt, true},
        {"remains screen entry unmarked on applications", Entry::showLeftovers, {}, true, std::nullopt, false},
        {"updates marked on screen 4", Entry::showUpdater, {screen(4)}, true, std::nullopt, true},
        {"advertisement marked on screen 5", Entry::showLeftMenuAdvertisementSection, {screen(5)}, true, std::nullopt, true},
        {"screens locked by the preferences", Entry::showExtensions, {preferences}, false, std::nullopt, false},
        {"open with locked by the preferences", Entry::showDefaultApp, {preferences}, false},
        {"open with while scanning", Entry::showDefaultApp, {[](MainMenuState &s) { s.isScanning = true; }}, false},
        {"filters locked by the preferences", Entry::allApplications, {preferences}, false},
        {"expert mode locked by the preferences", Entry::expertMode, {preferences}, false, std::nullopt, true},
        {"collapse locked by the preferences", Entry::collapseAllGroups, {preferences}, false},
        {"expand only on the applications screen", Entry::expandAllGroups, {screen(1)}, false},
        {"expert mode marked", Entry::expertMode, {}, true, std::nullopt, true},
        {"expert mode off screen 0", Entry::expertMode, {screen(2)}, false},
        {"expert mode while the mode is locked", Entry::expertMode, {[](MainMenuState &s) { s.possibleToChangeMode = false; }}, false},
        {"all applications title", Entry::allApplications, {}, true, std::nullopt, true, QStringLiteral("All Applications")},
        {"all remaining files title", Entry::allApplications, {screen(1)}, true, std::nullopt, true, QStringLiteral("All Remaining Files")},
        {"all applications off the list screens", Entry::allApplications, {screen(3)}, false},
        {"selected remaining files title", Entry::selectedApplications, {screen(1)}, true, std::nullopt, false,
         QStringLiteral("Selected Remaining Files")},
        {"selected applications need expert mode", Entry::selectedApplications, {noExpert}, false},
        {"selected marked by filter 1", Entry::selectedApplications, {[](MainMenuState &s) { s.filterState = 1; }}, true, std::nullopt, true},
        {"incompatible on screen 0", Entry::incompatibleApplications, {}, true, false, false},
        {"incompatible hidden on screen 1", Entry::incompatibleApplications, {screen(1)}, true, true},
        {"incompatible hidden without window", Entry::incompatibleApplications, {noWindow}, true, true},
        {"incompatible marked by filter 2", Entry::incompatibleApplications, {[](MainMenuState &s) { s.filterState = 2; }}, true, false, true},
        {"select application needs expert mode on screen 0", Entry::selectAll, {noExpert}, false},
        {"select remains without expert mode", Entry::selectAll,
         {screen(1), noExpert, [](MainMenuState &s) { s.selectAll.title = QStringLiteral("Select Remaining Files"); }}, true,
         std::nullopt, false, QStringLiteral("Select Remaining Files")},
        {"select with the home folder unreadable", Entry::selectAll, {[](MainMenuState &s) { s.homeFolderAccessibleCached = false; }}, false},
        {"select all service files follows the screen", Entry::resetApplications,
         {[](MainMenuState &s) { s.selectAllServiceFiles = {false, true, std::nullopt}; }}, false, true},
        {"deselect needs expert mode on screen 0", Entry::deselectAll, {noExpert}, false},
        {"deselect with nothing selected", Entry::deselectAll, {[](MainMenuState &s) { s.listAllDeselected = true; }}, false},
        {"deselect on remains without expert mode", Entry::deselectAll, {screen(1), noExpert}, true},
        {"deselect extensions without any selected", Entry::deselectAll, {screen(2)}, false},
        {"deselect extensions", Entry::deselectAll, {screen(2), [](MainMenuState &s) { s.removalHasExtensions = true; }}, true},
        {"deselect updates", Entry::deselectAll, {screen(4), [](MainMenuState &s) { s.removalHasUpdates = true; }}, true},
        {"deselect never on startup programs", Entry::deselectAll, {screen(3)}, false},
        {"deselect while the review panel is open", Entry::deselectAll, {reviewPanel}, false},
        {"fourth select entry hidden on applications", Entry::selectAllRemains, {}, false, true},
        {"fourth select entry hidden on extensions", Entry::selectAllRemains, {screen(2)}, false, true},
        {"fourth select entry on remains", Entry::selectAllRemains, {screen(1)}, true, false, false,
         QStringLiteral("Select All Remaining Files")},
        {"fourth select entry with every remains selected", Entry::selectAllRemains,
         {screen(1), [](MainMenuState &s) { s.listAllSelected = true; }}, false, false},
        {"fourth select entry on updates", Entry::selectAllRemains, {screen(4)}, true, false, false,
         QStringLiteral("Select All Applications for Update")},
        {"fourth select entry with every update selected", Entry::selectAllRemains,
         {screen(4), [](MainMenuState &s) { s.updatesAllSelected = true; }}, false, false},
        {"fourth select entry on startup programs", Entry::selectAllRemains, {screen(3)}, false, false},
        {"close while in the Dock", Entry::close, {[](MainMenuState &s) { s.windowMiniaturized = true; }}, false},
        {"close without a key window", Entry::close, {[](MainMenuState &s) { s.mainWindowKey = false; }}, true},
        {"minimize with another window key", Entry::minimize, {[](MainMenuState &s) { s.mainWindowKey = false; }}, false},
        {"minimize with the request window key", Entry::minimize,
         {noWindow, [](MainMenuState &s) {
              // noWindow has cleared mainWindowKey just before, so the request window being key is
              // what enables Entry::minimize here.
              s.requestWindowExists = true;
              s.requestWindowKey = true;
          }},
         true},
        {"full screen title outside", Entry::fullScreen, {}, true, std::nullopt, false, QStringLiteral("Enter Full Screen")},
        {"full screen title inside", Entry::fullScreen, {[](MainMenuState &s) { s.keyWindowFullScreen = true; }}, true, std::nullopt, false,
         QStringLiteral("Exit Full Screen")},
        {"full screen with another window key", Entry::fullScreen, {[](MainMenuState &s) { s.mainWindowKey = false; }}, false},
        {"get info as the window answers", Entry::getInfo, {[](MainMenuState &s) { s.canGetInfo = false; }}, false},
        {"show in finder as the window answers", Entry::revealInFinder, {}, true},
        {"find without the main window", Entry::find, {noWindow}, false},
        {"how to use on applications", Entry::howToUseThisFeature, {}, true},
        {"how to use while the review panel shows", Entry::howToUseThisFeature, {[](MainMenuState &s) { s.reviewPanelVisible = true; }}, false},
        {"how to use without fresh home access", Entry::howToUseThisFeature, {[](MainMenuState &s) { s.homeFolderAccessibleFresh = false; }}, false},
        {"news automatically marked", Entry::showNewsAutomatically, {[](MainMenuState &s) { s.showNewsAutomatically = true; }}, true,
         std::nullopt, true},
        {"search sub apps marked", Entry::searchSubApps, {noWindow, [](MainMenuState &s) { s.subdomainsSearchEnabled = true; }}, true,
         std::nullopt, true},
        {"contact us without any window", Entry::contactUs, {noWindow}, true},
        {"quit without any window", Entry::quit, {noWindow}, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Built anew for each row, so no change leaks into the next one and rows can be added,
        // removed or reordered freely. Within a row the changes run in the order written, and a
        // later one wins on the same field.
        MainMenuState state = openMainWindow();
        for (const Change &change : row.changes)
            change(state);
        const MainMenuEntryLook look = validateMainMenuEntry(row.entry, state);
        EXPECT_EQ(look.enabled, row.enabled);
        // A look without a hidden value counts as shown, so a row with false accepts both an empty
        // optional and one holding false.
        if (row.hidden)
            EXPECT_EQ(look.hidden.value_or(false), *row.hidden);
        // Stricter than hidden: two optionals are compared, so a row with false needs a look that
        // holds false, and an empty one fails. The title below is compared in the same way.
        if (row.checked)
            EXPECT_EQ(look.checked, row.checked);
        if (row.title)
            EXPECT_EQ(look.title, row.title);
    }
}

TEST(MainMenuValidationTest, EveryEntryButRemovalHistoryLosesItsCheckMarkFirst)
{
    const MainMenuState state = openMainWindow();
    for (const Entry entry : allEntries()) {
        const MainMenuEntryLook look = validateMainMenuEntry(entry, state);
        // Presence is checked here, not the value: an entry whose mark is off must hold false,
        // while removal history must hold nothing. Before the start-up alerts no entry holds a
        // value, so the marks are reset only after that gate.
        EXPECT_EQ(look.checked.has_value(), entry != Entry::showRemovalHistory) << int(entry);
    }
    // Removal history belongs to the View menu by this function although it gets no mark value, so
    // a missing mark does not mean that an entry lies outside that menu.
    EXPECT_TRUE(isViewMenuEntry(Entry::showRemovalHistory));
    EXPECT_FALSE(isViewMenuEntry(Entry::selectAll));
}

} // namespace
} // namespace purgo
