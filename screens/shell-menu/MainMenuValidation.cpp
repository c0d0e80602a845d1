/*
 * Works out how a menu entry looks (enabled, checked, hidden, title) from one snapshot of the
 * program's state. `validateMainMenuEntry` applies the program-wide gates first, the start-up
 * alerts and then a sheet on the main window, and hands the entries that pass to `entryRow`, which
 * holds the rule of each entry. `screenOfEntry` and `isViewMenuEntry` classify entries for those
 * rules. Nothing is kept between calls and the snapshot is only read, so entries validated over
 * the same snapshot agree with each other.
 */
#include "screens/shell-menu/MainMenuValidation.h"

#include "engine/texts/MainMenuLocalizable.h"
#include "engine/texts/UpdaterLocalizable.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace purgo {

namespace {

// The numbering of `state.screen`. `screenOfEntry` answers with the same numbers, so whoever fills
// the snapshot must use them too.
constexpr int kApplications = 0;
constexpr int kRemains = 1;
constexpr int kExtensions = 2;
constexpr int kStartupItems = 3;
constexpr int kUpdates = 4;
constexpr int kAdvertisement = 5;

/// The entries that may still be enabled while the default-applications sheet shows.
bool servesTheOpenWithSheet(MainMenuEntry entry)
{
    // Passing this test only lets an entry reach its own row, which can still disable it:
    // `showDefaultApp` stays disabled during a scan, for example.
    return entry == MainMenuEntry::showDefaultApp || entry == MainMenuEntry::find || entry == MainMenuEntry::getInfo
           || entry == MainMenuEntry::revealInFinder;
}


// Expects the gates of `validateMainMenuEntry` to have passed. `look` arrives by value as the
// base, so whatever a row does not set keeps the value the caller gave it.
MainMenuEntryLook entryRow(MainMenuEntry entry, const MainMenuState &state, MainMenuEntryLook look)
{
    // Not every row consults this; those that don't name the conditions they need themselves.
    const bool blocked = !state.hasMainWindowController || !state.hasViewController || state.reviewPanelOpen;
    // Open preferences lock entries of the View menu only; for any other entry this is false.
    const bool viewLocked = isViewMenuEntry(entry) && state.preferencesOpen;
    const int screen = state.screen;
    const bool listScreen = screen == kApplications || screen == kRemains;

    // Entries that open a screen share one rule and return here. With `screen` 4, `showUpdater` is
    // checked and `showLeftovers` (1) is not.
    if (const std::optional<int> shows = screenOfEntry(entry)) {
        look.enabled = !blocked && !viewLocked;
        look.checked = screen == *shows;
        return look;
    }
    // There is no default label, so a compiler that warns about unhandled enumerators points here
    // when an entry is added.
    switch (entry) {
    case MainMenuEntry::searchSubApps:
        look.enabled = true;
        look.checked = state.subdomainsSearchEnabled;
        break;
    case MainMenuEntry::expertMode:
        look.enabled = !viewLocked && screen == kApplications && state.possibleToChangeMode && !state.reviewPanelOpen;
        look.checked = state.expertMode;
        break;
    case MainMenuEntry::close:
        look.enabled = !state.windowMiniaturized;
        break;
    case MainMenuEntry::fullScreen:
        look.enabled = (state.hasMainWindowController && state.hasViewController && state.mainWindowKey)
                       || (state.requestWindowExists && state.requestWindowKey);
        // The title follows the key window's state even while the entry is disabled.
        look.title = state.keyWindowFullScreen ? MainMenuLocalizable::exitFullScreen() : MainMenuLocalizable::enterFullScreen();
        break;
    case MainMenuEntry::minimize:
        look.enabled = (state.hasMainWindowController && state.hasViewController && state.mainWindowKey)
                       || (state.requestWindowExists && state.requestWindowKey);
        break;
    case MainMenuEntry::refresh:
    case MainMenuEntry::uninstallApplication:
    case MainMenuEntry::resetApplication:
        look.enabled = !blocked && state.homeFolderAccessibleCached;
        break;
    case MainMenuEntry::showDefaultApp:
        look.enabled = !blocked && !viewLocked && !state.isScanning;
        look.checked = state.openWithShown;
        break;
    case MainMenuEntry::allApplications:
        look.enabled = !blocked && listScreen && !viewLocked;
        look.title = screen == kRemains ? MainMenuLocalizable::allRemains() : MainMenuLocalizable::allApplications();
        look.checked = state.filterState == 0;
        break;
    // Away from the applications screen this entry is hidden rather than disabled; `enabled`
    // reflects only the preferences lock.
    case MainMenuEntry::incompatibleApplications:
        look.enabled = !viewLocked;
        look.hidden = blocked || screen != kApplications;
        look.checked = state.filterState == 2;
        break;
    case MainMenuEntry::selectedApplications:
        // Needs expert mode on the remains screen as well, unlike `allApplications`.
        look.enabled = !blocked && listScreen && state.expertMode && !viewLocked;
        look.title = screen == kRemains ? MainMenuLocalizable::selectedRemains() : MainMenuLocalizable::selectedApplications();
        look.checked = state.filterState == 1;
        break;
    case MainMenuEntry::selectAll:
        // The snapshot's own verdict is narrowed further, and expert mode counts only on the
        // applications screen: with it off, screen 0 disables the entry while screen 4 does not.
        look.enabled = state.selectAll.enabled && state.homeFolderAccessibleCached && (screen != kApplications || state.expertMode);
        if (state.selectAll.title)
            look.title = state.selectAll.title;
        break;
    // One entry serves two screens, remains and updates, and is enabled until everything there is
    // selected. On screen 3 or 5 it stays visible but disabled, titled as for remains.
    case MainMenuEntry::selectAllRemains:
        look.enabled = (screen == kRemains && !blocked && !state.listAllSelected)
                       || (screen == kUpdates && !blocked && !state.updatesAllSelected);
        look.hidden = screen == kApplications || screen == kExtensions;
        if (screen != kApplications && screen != kExtensions)
            look.title = screen == kUpdates ? UpdaterLocalizable::selectAllApplicationsForUpdateMenuItem()
                                            : MainMenuLocalizable::selectAllRemains();
        break;
    // Takes the snapshot's prepared look as it is; the title is replaced only when one is given.
    case MainMenuEntry::resetApplications:
        look.enabled = state.selectAllServiceFiles.enabled;
        look.hidden = state.selectAllServiceFiles.hidden;
        if (state.selectAllServiceFiles.title)
            look.title = state.selectAllServiceFiles.title;
        break;
    case MainMenuEntry::deselectAll:
        // Each screen has its own test for something left to deselect; startup items and the
        // advertisement have none and end up disabled.
        switch (screen) {
        case kApplications:
            look.enabled = state.expertMode && !state.listAllDeselected;
            break;
        case kRemains:
            look.enabled = !state.listAllDeselected;
            break;
        case kExtensions:
            look.enabled = state.removalHasExtensions;
            break;
        case kUpdates:
            look.enabled = state.removalHasUpdates;
            break;
        default:
            look.enabled = false;
            break;
        }
        // Applied once after the inner switch, so it covers every screen.
        look.enabled = look.enabled && !blocked;
        break;
    case MainMenuEntry::getInfo:
        look.enabled = state.canGetInfo;
        break;
    case MainMenuEntry::revealInFinder:
        look.enabled = state.canRevealInFinder;
        break;
    case MainMenuEntry::find:
        look.enabled = !blocked;
        break;
    case MainMenuEntry::howToUseThisFeature:
        // Reads the fresh home folder check, where the other rows use the cached one, and the
        // panel's visibility rather than `reviewPanelOpen`.
        look.enabled = screen == kApplications && state.homeFolderAccessibleFresh && !state.reviewPanelVisible;
        break;
    case MainMenuEntry::collapseAllGroups:
    case MainMenuEntry::expandAllGroups:
        look.enabled = !viewLocked && screen == kApplications && !blocked;
        break;
    case MainMenuEntry::showNewsAutomatically:
        look.enabled = true;
        look.checked = state.showNewsAutomatically;
        break;
    case MainMenuEntry::about:
    case MainMenuEntry::preferences:
    case MainMenuEntry::hide:
    case MainMenuEntry::quit:
    case MainMenuEntry::help:
    case MainMenuEntry::showMacCleanupTools:
    case MainMenuEntry::createReport:
    case MainMenuEntry::updateApplicationsData:
    case MainMenuEntry::contactUs:
    case MainMenuEntry::news:
    case MainMenuEntry::shareTwitter:
    case MainMenuEntry::shareFacebook:
    case MainMenuEntry::shareEmail:
        look.enabled = true;
        break;
    case MainMenuEntry::showApplications:
    case MainMenuEntry::showLeftovers:
    case MainMenuEntry::showExtensions:
    case MainMenuEntry::showStartupItems:
    case MainMenuEntry::showUpdater:
    case MainMenuEntry::showLeftMenuAdvertisementSection:
    case MainMenuEntry::showRemovalHistory:
        // Decided above.
        break;
    }
    return look;
}

} // namespace

// Gives no value for entries that don't stand for a screen, which sends `entryRow` on to its
// switch.
std::optional<int> screenOfEntry(MainMenuEntry entry)
{
    static constexpr std::pair<MainMenuEntry, int> screens[] = {
        {MainMenuEntry::showApplications, kApplications}, {MainMenuEntry::showLeftovers, kRemains},
        {MainMenuEntry::showExtensions, kExtensions},     {MainMenuEntry::showStartupItems, kStartupItems},
        {MainMenuEntry::showUpdater, kUpdates},           {MainMenuEntry::showLeftMenuAdvertisementSection, kAdvertisement},
    };
    for (const auto &[shown, screen] : screens) {
        if (shown == entry)
            return screen;
    }
    return std::nullopt;
}

// Membership here is what makes open preferences count as a lock in `entryRow`; a row must still
// test `viewLocked` for it to take effect.
bool isViewMenuEntry(MainMenuEntry entry)
{
    static constexpr MainMenuEntry viewEntries[] = {
        MainMenuEntry::showApplications,    MainMenuEntry::showLeftovers,     MainMenuEntry::allApplications,
        MainMenuEntry::incompatibleApplications, MainMenuEntry::selectedApplications, MainMenuEntry::showMacCleanupTools,
        MainMenuEntry::showExtensions,      MainMenuEntry::showRemovalHistory, MainMenuEntry::showUpdater,
        MainMenuEntry::showStartupItems,    MainMenuEntry::showDefaultApp,    MainMenuEntry::showLeftMenuAdvertisementSection,
        MainMenuEntry::expertMode,          MainMenuEntry::collapseAllGroups, MainMenuEntry::expandAllGroups,
    };
    return std::find(std::begin(viewEntries), std::end(viewEntries), entry) != std::end(viewEntries);
}

MainMenuEntryLook validateMainMenuEntry(MainMenuEntry entry, const MainMenuState &state)
{
    MainMenuEntryLook look;
    // Before the policy is accepted and the start-up alerts are over, only Quit.
    if (!state.alertsWereShown) {
        // Returning before the sheet test keeps Quit enabled at this stage even with a sheet up.
        look.enabled = entry == MainMenuEntry::quit;
        return look;
    }
    // A sheet on the main window: nothing, or only what serves the default-applications sheet.
    if (state.hasSheet && (!state.openWithShown || !servesTheOpenWithSheet(entry)))
        return look;
    // Answered before `entryRow`, so open preferences don't lock this entry although it belongs to
    // the View menu.
    if (entry == MainMenuEntry::showRemovalHistory) {
        look.enabled = true;
        return look;
    }
    // The returns above leave `checked` at its default; from here it is false unless a row sets
    // it.
    look.checked = false;
    return entryRow(entry, state, look);
}

} // namespace purgo
