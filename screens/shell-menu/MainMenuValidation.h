#pragma once

#include <QtCore/QString>

#include <optional>

namespace purgo {

/// The entries of the main menu that the menu's controller validates (Check for Updates and the
/// Edit menu's text commands are validated by their own targets).
enum class MainMenuEntry {
    // The application menu.
    about,
    preferences,
    hide,
    quit,
    // File.
    refresh,
    uninstallApplication,
    resetApplication,
    revealInFinder,
    getInfo,
    // Edit.
    find,
    // View.
    showApplications,
    showLeftovers,
    allApplications,
    incompatibleApplications,
    selectedApplications,
    showMacCleanupTools,
    showExtensions,
    showRemovalHistory,
    showUpdater,
    showStartupItems,
    showDefaultApp,
    showLeftMenuAdvertisementSection,
    expertMode,
    collapseAllGroups,
    expandAllGroups,
    // Select.
    selectAll,
    resetApplications,
    deselectAll,
    selectAllRemains,
    // Window.
    close,
    minimize,
    fullScreen,
    // Help.
    help,
    createReport,
    contactUs,
    updateApplicationsData,
    searchSubApps,
    news,
    showNewsAutomatically,
    howToUseThisFeature,
    // Share.
    shareTwitter,
    shareFacebook,
    shareEmail,
};

/// The screen an entry of the View menu shows (0 applications, 1 remaining files, 2 extensions,
/// 3 startup programs, 4 updates, 5 the advertisement section); none for other entries.
[[nodiscard]] std::optional<int> screenOfEntry(MainMenuEntry entry);

/// Whether the entry belongs to the View menu (such entries are locked while the preferences
/// window shows).
[[nodiscard]] bool isViewMenuEntry(MainMenuEntry entry);

/// What the menu's validation reads, taken once per pass (when a menu is about to show).
struct MainMenuState
{
    /// A title and whether the entry is enabled, as the applications screen answers for one of
    /// its entries; none hides it.
    struct ScreenAnswer
    {
        bool enabled = false;
        bool hidden = false;
        std::optional<QString> title;
    };

    /// The privacy policy was accepted and the start-up alerts are over.
    bool alertsWereShown = false;
    /// The preferences window is open.
    bool preferencesOpen = false;
    bool hasMainWindowController = false;
    bool hasViewController = false;
    /// The main window's removal review panel is open.
    bool reviewPanelOpen = false;
    /// The review panel's view shows (it may still be fading in or out).
    bool reviewPanelVisible = false;
    /// The main window's screen: 0 applications, 1 remaining files, 2 extensions, 3 startup
    /// programs, 4 updates, 5 the advertisement section.
    int screen = 0;
    /// The main window shows a sheet, and whether that sheet is the default-applications window.
    bool hasSheet = false;
    bool openWithShown = false;
    bool isScanning = false;
    bool expertMode = false;
    /// The remove mode may change now (the remove-mode manager's `isPosibleToChangeMode`).
    bool possibleToChangeMode = true;
    /// The applications list's filter: 0 all, 1 selected, 2 incompatible.
    int filterState = 0;
    /// The main window is in the Dock.
    bool windowMiniaturized = false;
    bool mainWindowKey = false;
    bool requestWindowExists = false;
    bool requestWindowKey = false;
    /// The key window is in full screen.
    bool keyWindowFullScreen = false;
    /// Whether the home folder can be read: the cached and the fresh answer.
    bool homeFolderAccessibleCached = true;
    bool homeFolderAccessibleFresh = true;
    /// The applications screen's answers for Select Application and Select All Service Files.
    ScreenAnswer selectAll;
    ScreenAnswer selectAllServiceFiles;
    /// Every, or no, entry of the applications list is selected.
    bool listAllSelected = false;
    bool listAllDeselected = true;
    /// Every found update is selected.
    bool updatesAllSelected = false;
    /// The removal selection holds extensions, or updates.
    bool removalHasExtensions = false;
    bool removalHasUpdates = false;
    /// The main window can show in Finder, or get information about, what is selected.
    bool canRevealInFinder = false;
    bool canGetInfo = false;
    /// The subdomains search is on; the news show by themselves.
    bool subdomainsSearchEnabled = false;
    bool showNewsAutomatically = false;
    /// The title of Select All Remaining Files on the updates screen.
    QString selectAllUpdatesTitle;
};

/// How an entry looks after a validation pass. Members left empty are not changed.
struct MainMenuEntryLook
{
    bool enabled = false;
    std::optional<bool> hidden;
    std::optional<bool> checked;
    std::optional<QString> title;

    friend bool operator==(const MainMenuEntryLook &, const MainMenuEntryLook &) = default;
};

/// Decides one entry's look from the state, in the menu's order of rules: before the start-up
/// alerts are over only Quit is enabled; a sheet on the main window disables everything but,
/// while the default-applications sheet shows, Open With, Find, Get Info and Show in Finder;
/// Removal History is always enabled; every other entry loses its check mark and follows its
/// own row (screen, filters, expert mode, the review panel, the preferences window).
[[nodiscard]] MainMenuEntryLook validateMainMenuEntry(MainMenuEntry entry, const MainMenuState &state);

} // namespace purgo
