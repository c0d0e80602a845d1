// The applications list and the application model: their tables and the members indexed by a
// group kind.
#include "engine/texts/AppModelLocalizable.h"
#include "engine/texts/AppsListLocalizable.h"
#include "engine/texts/TextTable.h"
#include "engine/files/PathsGenerator.h"

#include "tests/common/TestSupport.h"
#include "tests/common/TextTablesFixture.h"

#include <QtCore/QSet>

namespace purgo {
namespace {

using M = AppModelLocalizable;

// Adds to the shared fixture a way to ask which wording a given system version gets. The members
// under test take the answer as a plain flag: true for the texts that speak of System Settings,
// false for those that speak of System Preferences.
class ListAndModelTextsTest : public test::TextsFixture
{
protected:
    /// Whether the callers take the Settings wording on a system of `version`, read from the fixture root.
    bool settingsWordingOn(const char *version)
    {
        // Has to come before the version object below is made. That object takes its version from
        // the fixture root, so in the other order the answer would be for the version set earlier.
        setSystemVersion(QString::fromLatin1(version));
        // Gives back a plain bool, not tied to the fixture root. An answer got for one version
        // therefore stays usable after another version has been set.
        return texts::usesSettingsWording(MacOSVersion());
    }
};

// Pins the two tables row by row: the member's name, the key it looks up and the English text. A
// change to a data file has to be repeated here, which makes a renamed key stand out; translations
// are found by key, so renaming one cuts its translations off. Where the third value is nullptr,
// no English text is stated for the row.
TEST_F(ListAndModelTextsTest, TablesHoldTheirKeysAndEnglishTexts)
{
    // Member and key need not agree: sortMenuByVerificationVerifiedFirst looks up
    // SortMenu_byVerification_NotarizedFirst, so a key cannot be worked out from the member. Equal
    // texts are no duplicates either: three rows read "Deselect", each under its own key, and a
    // translation may word them differently. Texts stand here in their raw form, with placeholders
    // and plural groups unfilled: "%d {Application|Applications}" becomes "3 Applications" only
    // when the member is called with 3.
    test::expectRows(AppsListLocalizable::rows(), {
        {"sortMenuByName_AZ", "SortMenu_byName_AZ", "Name: A to Z"},
        {"sortMenuByName_ZA", "SortMenu_byName_ZA", "Name: Z to A"},
        {"sortMenuBySize_LargeToSmall", "SortMenu_bySize_LargeToSmall", "Size: Large to Small"},
        {"sortMenuBySize_SmallToLarge", "SortMenu_bySize_SmallToLarge", "Size: Small to Large"},
        {"sortMenuByDate_NewToOld", "SortMenu_byDate_NewToOld", "Date: Newest to Oldest"},
        {"sortMenuByDate_OldToNew", "SortMenu_byDate_OldToNew", "Date: Oldest to Newest"},
        {"sortMenuByNewest", "SortMenu_byNewest", "Newest"},
        {"sortMenuByVerificationVerifiedFirst", "SortMenu_byVerification_NotarizedFirst", "App Verification: Verified First"},
        {"sortMenuByVerificationNotVerifiedFirst", "SortMenu_byVerification_UnnotarizedFirst", "App Verification: Not Verified First"},
        {"sortMenuByPermissionsMostFirst", "SortMenu_byPermissions_MostFirst", "Permissions: Most First"},
        {"sortMenuByPermissionsLeastFirst", "SortMenu_byPermissions_LeastFirst", "Permissions: Least First"},
        {"sortMenuBySelected", "SortMenu_bySelected", "Selected"},
        {"sortLabelBySize", "SortLabel_bySize", "Size"},
        {"sortLabelByDate", "SortLabel_byDate", "Date"},
        {"sortLabelByName", "SortLabel_byName", "Name"},
        {"sortLabelByNewest", "SortLabel_byNewest", "Newest"},
        {"sortLabelByNotarization", "SortLabel_byNotarization", "App verification"},
        {"sortLabelByPermissions", "SortLabel_byPermissions", "Permissions"},
        {"sortLabelBySizeLong", "SortLabel_bySize_Long", "Sort by Size"},
        {"sortLabelByDateLong", "SortLabel_byDate_Long", "Sort by Date"},
        {"sortLabelByNameLong", "SortLabel_byName_Long", "Sort by Name"},
        {"sortLabelByNewestLong", "SortLabel_byNewest_Long", "Sort by Newest"},
        {"sortLabelByNotarizationLong", "SortLabel_byNotarization_Long", "Sort by App verification"},
        {"sortLabelByPermissionsLong", "SortLabel_byPermissions_Long", "Sort by Permissions"},
        {"filterAllApplications", "Filter_AllApplications", "All Applications"},
        {"filterAllRemains", "Filter_AllRemains", "All Remaining Files"},
        {"filterSelected", "Filter_Selected", "Selected"},
        {"filterIncompatibleApps", "Filter_IncompatibleApps", "Incompatible Applications"},
        {"filterSelectedShort", "Filter_SelectedShort", "Selected"},
        {"filterIncompatibleAppsShort", "Filter_IncompatibleAppsShort", "Incompatible"},
        {"sectionLess100KB", "Section_Size_Less100KB", "Less than 100 KB"},
        {"sectionLess1MB", "Section_Size_Less1MB", "From 100 KB to 1 MB"},
        {"sectionLess10MB", "Section_Size_Less10MB", "From 1 MB to 10 MB"},
        {"sectionLess100MB", "Section_Size_Less100MB", "From 10 MB to 100 MB"},
        {"sectionLess1GB", "Section_Size_Less1GB", "From 100 MB to 1 GB"},
        {"sectionMore1GB", "Section_Size_More1GB", "More than 1 GB"},
        {"sectionNewest", "Section_Newest", "Newest Items"},
        {"sectionToday", "Section_Time_Today", "Today"},
        {"sectionYesterday", "Section_Time_Yesterday", "Yesterday"},
        {"sectionSevenDays", "Section_Time_SevenDays", "Previous 7 Days"},
        {"sectionThirtyDays", "Section_Time_ThirtyDays", "Previous 30 Days"},
        {"sectionSelected", "Section_Selection_Selected", "Selected"},
        {"sectionNotSelected", "Section_Selection_NotSelected", "Not Selected"},
        {"sectionUnused", "Section_Unused", "Unused"},
        {"sectionOther", "Section_Other", "Other"},
        {"sectionVerified", "Section_Notarized", "Verified"},
        {"sectionNotVerified", "Section_NotNotarized", "Not verified"},
        {"sectionWithPermissions", "Section_WithPermissions", "With Permissions"},
        {"sectionNoPermissions", "Section_NoPermissions", "No Permissions"},
        {"uninstallItem", "ItemMenu_Uninstall", "Uninstall"},
        {"uninstallApplicationItem", "ItemMenu_UninstallApplication", "Uninstall Application"},
        {"resetApplicationItem", "ItemMenu_ResetApplication", "Reset Application"},
        {"selectApplicationForRemovalItem", "ItemMenu_SelectApplicationForRemoval", "Select Application for Removal"},
        {"deselectApplicationItem", "ItemMenu_DeselectApplication", "Deselect"},
        {"selectForRemovalItem", "ItemMenu_SelectForRemoval", "Select for Removal"},
        {"deSelectFromRemovalItem", "ItemMenu_DeselectFromRemoval", "Deselect"},
        {"deselectItem", "ItemMenu_Deselect", "Deselect"},
        {"selectServiceFilesOfItem", "ItemMenu_SelectServiceFiles", "Select Service Files for Removal"},
        {"removeFileTitleWithName", "ItemMenu_RemoveFileTitle", "Remove \"%@\""},
        {"launch", "ItemMenu_Launch", "Launch \"%@\""},
        {"lookUp", "ItemMenu_LookUp", "Look Up \"%@\""},
        {"addToSkipList", "ItemMenu_AddToSkipList", "Add \"%@\" to Skip List"},
        {"revealItem", "ItemMenu_Reveal", "Show in Finder"},
        {"getInfoOfItem", "ItemMenu_GetInfo", "Get Info"},
        {"newItemBadgeTitle", "NewItemBadge_Title", "New"},
        {"badgeMoreThanValue", "BadgeMoreThan", "%@+"},
        {"applicationsCountString", "ApplicationsList_ApplicationsCount", "%d {Application|Applications}"},
        {"permissionsAmountLabelWithPermissionsAmount", "ApplicationsList_PermissionsAmountLabel", "%d {Permission|Permissions}"},
        {"uninstallButtonTitle", "UninstallButton_Title", "Uninstall"},
        {"searchFieldPlaceholder", "Search_Placeholder", "Search"},
        {"expertModeTitle", "ApplicationsList_ExpertMode_Title", "Expert Mode"},
        {"collapseAllGroupsTitle", "ApplicationsList_CollapseAllGroups_Title", "Collapse All Groups"},
        {"expandAllGroupsTitle", "ApplicationsList_ExpandAllGroups_Title", "Expand All Groups"},
        {"selectForUninstallItem", "ItemMenu_SelectForUninstall", nullptr},
        {"sortLabelBySelected", "SortLabel_bySelected", nullptr},
        {"applicationsGroupHideAction", "ApplicationsList_Hide_Action", nullptr},
        {"applicationsGroupShowAction", "ApplicationsList_Show_Action", nullptr},
    });
    // Where the wording depends on the system, both texts are rows of their own, such as
    // depGroupNamePrefPanes and depGroupNamePrefPanesDKSettings; the table does not choose, the
    // members that take a type do. Some keys are spelled unevenly, like
    // ExtGroupNoItems_checkskipList_UKSettings for checkSkipListUPSettings, and must stay as they
    // are to match the translations. "Select all Web Browser Extensions" has a small "all", unlike
    // its neighbours. Tab names may hold a line break, and the overview title "Remaining Files" is
    // a separate row without one.
    test::expectRows(AppModelLocalizable::rows(), {
        {"applicationsTabName", "TabName_Applications", "Applications"},
        {"startupProgramsTabName", "TabName_StartupPrograms", "Startup\nPrograms"},
        {"extensionsTabName", "TabName_Extensions", "Extensions"},
        {"remainsTabName", "TabName_Remains", "Remaining\nFiles"},
        {"updaterTabName", "TabName_Updater", "Updates"},
        {"remainsOverviewTabTitle", "TabName_RemainsOverviewTabTitle", "Remaining Files"},
        {"remainsOverviewTabDescription", "TabName_RemainsOverviewTabDescription", "Unneeded service files left after deleted applications on Mac"},
        {"depGroupNameBinaries", "DepGroupName_Binaries", "Executables"},
        {"depGroupNamePrefPanes", "DepGroupName_PrefPanes", "Preference Panes"},
        {"depGroupNamePrefPanesDKSettings", "DepGroupName_PrefPanes_DKSettings", "Settings Panes"},
        {"depGroupNameKernelExtensions", "DepGroupName_KernelExtensions", "Kernel Extensions"},
        {"depGroupNameAppSupport", "DepGroupName_AppSupport", "Application Support"},
        {"depGroupNamePlugins", "DepGroupName_Plugins", "Plugins"},
        {"depGroupNameShared", "DepGroupName_Shared", "Shared"},
        {"depGroupNameLibrary", "DepGroupName_Library", "Library"},
        {"depGroupNameGrowl", "DepGroupName_Growl", "Growl"},
        {"depGroupNameCaches", "DepGroupName_Caches", "Caches"},
        {"depGroupNameContainers", "DepGroupName_Containers", "Containers"},
        {"depGroupNamePreferences", "DepGroupName_Preferences", "Preferences"},
        {"depGroupNameLogs", "DepGroupName_Logs", "Logs"},
        {"depGroupNameCookies", "DepGroupName_Cookies", "Cookies"},
        {"depGroupNameCrashReports", "DepGroupName_CrashReports", "Crash Reports"},
        {"depGroupNameLoginItems", "DepGroupName_LoginItems", "Login Items"},
        {"depGroupNameDockIcon", "DepGroupName_DockIcon", "Dock Icon"},
        {"depGroupNameDesktopAlias", "DepGroupName_DesktopAlias", "Aliases"},
        {"depGroupNameBrokenAlias", "DepGroupName_BrokenAlias", "Broken Alias"},
        {"depGroupNameUncertain", "DepGroupName_Uncertain", "Uncertain Ownership"},
        {"supportedFileTypesGroupName", "DepGroupName_SupportedFileTypes", "Supported Document Types"},
        {"depGroupDescriptionBinaries", "DepGroupDescription_Binaries", "Application's program files. Executables with the same identifier are combined into one group."},
        {"depGroupDescriptionPrefPanes", "DepGroupDescription_PrefPanes", "Special application plugins dynamically loaded to System Preferences to customize application settings."},
        {"depGroupDescriptionPrefPanesDKSettings", "DepGroupDescription_PrefPanes_DKSettings", "Special application plugins dynamically loaded to System Settings to customize application settings."},
        {"depGroupDescriptionKernelExtensions", "DepGroupDescription_KernelExtensions", "Kernel extensions are modules of code loaded directly into the macOS kernel space to perform a variety of tasks. Kernel extensions can be part of macOS system software, hardware device drivers and third party apps."},
        {"depGroupDescriptionAppSupport", "DepGroupDescription_AppSupport", "App-specific data and support files. An application creates and manages these files automatically. They may also contain user data."},
        {"depGroupDescriptionPlugins", "DepGroupDescription_Plugins", "Application components that add specific features to another application."},
        {"depGroupDescriptionShared", "DepGroupDescription_Shared", "Application service files that are shared among users of the OS X."},
        {"depGroupDescriptionLibrary", "DepGroupDescription_Library", "App-specific data and support files shared among other applications."},
        {"depGroupDescriptionGrowl", "DepGroupDescription_Growl", "Components that support notifications by Growl notification system in the application."},
        {"depGroupDescriptionCaches", "DepGroupDescription_Caches", "Cached data that can be regenerated as needed. Applications never rely on the presence of cache files."},
        {"depGroupDescriptionContainers", "DepGroupDescription_Containers", "Home directories for any sandboxed applications’ service files."},
        {"depGroupDescriptionPreferences", "DepGroupDescription_Preferences", "Files that store the application's preferences."},
        {"depGroupDescriptionLogs", "DepGroupDescription_Logs", "Log files for the console and specific system services."},
        {"depGroupDescriptionCookies", "DepGroupDescription_Cookies", "Data files with web browser cookies."},
        {"depGroupDescriptionCrashReports", "DepGroupDescription_CrashReports", "Crash reports generated when the application crashes."},
        {"depGroupDescriptionLoginItems", "DepGroupDescription_LoginItems", "Agents, daemons, and items in the System Preferences to support application startup on system launch or user log in."},
        {"depGroupDescriptionLoginItemsDKSettings", "DepGroupDescription_LoginItems_DKSettings", "Agents, daemons, and items in the System Settings to support application startup on system launch or user login."},
        {"depGroupDescriptionDockIcon", "DepGroupDescription_DockIcon", "The alias to the application in the Dock bar."},
        {"depGroupDescriptionDesktopAlias", "DepGroupDescription_DesktopAlias", "The aliases that represent the application and provide a dynamic link to it."},
        {"depGroupDescriptionBrokenAlias", "DepGroupDescription_BrokenAlias", "Broken Alias"},
        {"depGroupDescriptionUncertain", "DepGroupDescription_Uncertain", "Files that may belong to another application as well. They are never selected for removal with the rest: select one only when you know it is no longer needed."},
        {"ownershipAlsoUsedBy", "Ownership_AlsoUsedBy", "also used by %1$@"},
        {"ownershipSharedBy", "Ownership_SharedBy", "shared by %1$@"},
        {"ownershipAnotherProductOfTheMaker", "Ownership_AnotherProductOfTheMaker", "may belong to another product of the same maker"},
        {"ownershipNamedLike", "Ownership_NamedLike", "named like %1$@, but may not be its"},
        {"supportedFileTypesGroupDescription", "DepGroupDescription_SupportedFileTypes", "File types supported by the application."},
        {"extGroupNameStartupItems", "ExtGroupName_StartupItems", "Startup Programs"},
        {"extGroupNameInternetPlugins", "ExtGroupName_InternetPlugins", "Internet Plugins"},
        {"extGroupNameWidgets", "ExtGroupName_Widgets", "Widgets"},
        {"extGroupNameScreenSavers", "ExtGroupName_ScreenSavers", "Screen Savers"},
        {"extGroupNameWebBrowserExtensions", "ExtGroupName_WebBrowserExtensions", "Web Browser Extensions"},
        {"extGroupNamePreferencePanes", "ExtGroupName_PreferencePanes", "Preference Panes"},
        {"extGroupNamePreferencePanesDKSettings", "ExtGroupName_PreferencePanes_DKSettings", "Settings Panes"},
        {"extGroupNameInstallations", "ExtGroupName_Installations", "Installation Files"},
        {"extGroupSelectAllStartupItems", "ExtGroupSelectAll_StartupItems", "Select All Startup Programs"},
        {"extGroupSelectAllInternetPlugins", "ExtGroupSelectAll_InternetPlugins", "Select All Internet Plugins"},
        {"extGroupSelectAllWidgets", "ExtGroupSelectAll_Widgets", "Select All Widgets"},
        {"extGroupSelectAllScreenSavers", "ExtGroupSelectAll_ScreenSavers", "Select All Screen Savers"},
        {"extGroupSelectAllWebBrowserExtensions", "ExtGroupSelectAll_WebBrowserExtensions", "Select all Web Browser Extensions"},
        {"extGroupSelectAllPreferencePanes", "ExtGroupSelectAll_PreferencePanes", "Select All Preference Panes"},
        {"extGroupSelectAllPreferencePanesDKSettings", "ExtGroupSelectAll_PreferencePanes_DKSettings", "Select All Settings Panes"},
        {"extGroupSelectAllInstallations", "ExtGroupSelectAll_Installations", "Select All Installation Files"},
        {"extGroupNoItemsInternetPlugins", "ExtGroupNoItems_InternetPlugins", "No Internet Plugins found"},
        {"extGroupNoItemsWidgets", "ExtGroupNoItems_Widgets", "No Widgets found"},
        {"extGroupNoItemsScreenSavers", "ExtGroupNoItems_ScreenSavers", "No screen savers found"},
        {"extGroupNoItemsWebBrowserExtensions", "ExtGroupNoItems_WebBrowserExtensions", "No Web Browser Extensions found"},
        {"extGroupNoItemsPreferencePanes", "ExtGroupNoItems_PreferencePanes", "No Preference Panes found"},
        {"extGroupNoItemsPreferencePanesDKSettings", "ExtGroupNoItems_PreferencePanes_DKSettings", "No settings panes were found."},
        {"extGroupNoItemsInstallations", "ExtGroupNoItems_Installations", "No installation files found"},
        {"checkSkipList", "ExtGroupNoItems_checkskipList", "Check the Skip List in the App Preferences to show skipped items."},
        {"checkSkipListUPSettings", "ExtGroupNoItems_checkskipList_UKSettings", "Check the Skip List in the App Settings to show skipped items."},
        {"extGroupDescriptionInternetPlugins", "ExtGroupDescription_InternetPlugins", "Internet Plugins — components that add internet-related features to apps, browsers, and system processes.\n\nReview the installed plugins and remove unneeded ones. Be careful when removing system plugins, as they may be required by other apps or system processes."},
        {"extGroupDescriptionWidgets", "ExtGroupDescription_Widgets", "Widgets — simple and easy-to-use programs launched by the Dashboard app.\n%1$@ displays installed widgets and allows you to remove them.\n\nBe careful when removing core widgets because they cannot be recovered and can only be installed with the system."},
        {"extGroupDescriptionScreenSavers", "ExtGroupDescription_ScreenSavers", "Screen Savers — programs that display animations or images on the screen when your Mac is idle.\n\nReview the installed screen savers and remove unneeded ones to free up disk space."},
        {"extGroupDescriptionWebBrowserExtensions", "ExtGroupDescription_WebBrowserExtensions", "Browser Extensions — small programs that enhance the functionality of a web browser.\n\nReview the installed extensions and remove unneeded ones."},
        {"extGroupDescriptionPreferencePanes", "ExtGroupDescription_PreferencePanes", "Preference Panes — plugins that add custom sections to System Preferences for certain applications or services. Review the installed preference panes and remove unneeded ones along with their service files."},
        {"extGroupDescriptionPreferencePanesDKSettings", "ExtGroupDescription_PreferencePanes_DKSettings", "Settings Panes — plugins that add custom sections to System Settings for certain applications or services.\n\nReview the installed settings panes and remove unneeded ones along with their service files."},
        {"extGroupDescriptionInstallations", "ExtGroupDescription_Installations", "Installation files — packages or archives used to install apps on your Mac.\n%1$@ displays a list of installation files on your startup disk.\n\nYou can remove unneeded files to free up disk space."},
        {"logoAccessibilityLabel", "LogoAccessibilityLabel", "Open Quillory Website"},
        {"disclosureButtonAccessibilityLabel", "DisclosureButtonAccessibilityLabel", "Disclosure triangle"},
        {"remainsOverviewItemTitle", "TabName_OverviewRemainsItemTitle", nullptr},
        {"applicationsTabToolTip", "TabName_Applications_ToolTip", nullptr},
        {"extensionsTabToolTip", "TabName_Extensions_ToolTip", nullptr},
        {"remainsTabToolTip", "TabName_Remains_ToolTip", nullptr},
        {"extGroupDescriptionLaunchAgents", "ExtGroupDescription_LaunchAgents", nullptr},
        {"extGroupDescriptionLoginItems", "ExtGroupDescription_LoginItems", nullptr},
        {"extGroupDescriptionLoginItemsDKSettings", "ExtGroupDescription_LoginItems_DKSettings", nullptr},
        {"extGroupNameLaunchAgents", "ExtGroupName_LaunchAgents", nullptr},
        {"extGroupNameLoginItems", "ExtGroupName_LoginItems", nullptr},
        {"extGroupSelectAllLaunchAgents", "ExtGroupSelectAll_LaunchAgents", nullptr},
        {"extGroupSelectAllLoginItems", "ExtGroupSelectAll_LoginItems", nullptr},
        {"extGroupNoItemsLaunchAgents", "ExtGroupNoItems_LaunchAgents", nullptr},
        {"extGroupNoItemsLoginItems", "ExtGroupNoItems_LoginItems", nullptr},
    });
}

// Checks the finished texts, after names and counts have been put in, where the table test above
// sees only the raw ones. No translation is set up, so the English texts answer.
TEST_F(ListAndModelTextsTest, ListTextsWithNamesAndCounts)
{
    // Straight quotes around the row's name; neutral counts.
    EXPECT_EQ(AppsListLocalizable::launch(QStringLiteral("Notes")), QStringLiteral("Launch \"Notes\""));
    // The quotes belong to the table's text. A caller hands over the bare name; one already in
    // quotes would show them twice.
    EXPECT_EQ(AppsListLocalizable::lookUp(QStringLiteral("Notes")), QStringLiteral("Look Up \"Notes\""));
    EXPECT_EQ(AppsListLocalizable::addToSkipList(QStringLiteral("Notes")), QStringLiteral("Add \"Notes\" to Skip List"));
    // The number fills %d and also picks the word from the group "{Application|Applications}": 3
    // takes the second form. The braces and the bar must not appear in the result.
    EXPECT_EQ(AppsListLocalizable::applicationsCountString(3), QStringLiteral("3 Applications"));
    EXPECT_EQ(AppsListLocalizable::permissionsAmountLabelWithPermissionsAmount(2), QStringLiteral("2 Permissions"));
    // Takes a text, not a number, since the row asks for %@. The caller decides how the limit is
    // written, and the member only adds the plus sign: "99" becomes "99+".
    EXPECT_EQ(AppsListLocalizable::badgeMoreThanValue(QStringLiteral("99")), QStringLiteral("99+"));
    // The line break is part of the tab's name and has to come through as a real one, not as a
    // backslash and a letter.
    EXPECT_EQ(M::remainsTabName(), QStringLiteral("Remaining\nFiles"));
    EXPECT_EQ(M::startupProgramsTabName(), QStringLiteral("Startup\nPrograms"));
}

// Walks the dependency groups by their type number under both wordings. The numbers are the
// contract between callers and texts: a type moved to another number would show another group's
// name and description without any error.
TEST_F(ListAndModelTextsTest, DependencyGroupsByType)
{
    // What one type gives under each wording. The fields ending in 12 are for macOS 12.7, which
    // still has System Preferences; those ending in 13 are for 13.0, which has System Settings.
    struct Row { int type; const char *name12; const char *name13; const char *description12; const char *description13; };
    // Type 1 changes both name and description with the wording, type 14 only its description, and
    // the other rows give the same texts under both. Type 17 has one text for name and
    // description. Type 18 is the last known group: 19, 42 and -1 lie outside and give the fixed
    // name "Group not defined" with an empty description, so neither a negative number nor one too
    // large needs a check by the caller.
    const Row rows[] = {
        {0, "Executables", "Executables",
         "Application's program files. Executables with the same identifier are combined into one group.",
         "Application's program files. Executables with the same identifier are combined into one group."},
        {1, "Preference Panes", "Settings Panes",
         "Special application plugins dynamically loaded to System Preferences to customize application settings.",
         "Special application plugins dynamically loaded to System Settings to customize application settings."},
        {8, "Caches", "Caches",
         "Cached data that can be regenerated as needed. Applications never rely on the presence of cache files.",
         "Cached data that can be regenerated as needed. Applications never rely on the presence of cache files."},
        {14, "Login Items", "Login Items",
         "Agents, daemons, and items in the System Preferences to support application startup on system launch or user log in.",
         "Agents, daemons, and items in the System Settings to support application startup on system launch or user login."},
        {16, "Aliases", "Aliases", "The aliases that represent the application and provide a dynamic link to it.",
         "The aliases that represent the application and provide a dynamic link to it."},
        {17, "Broken Alias", "Broken Alias", "Broken Alias", "Broken Alias"},
        {18, "Uncertain Ownership", "Uncertain Ownership",
         "Files that may belong to another application as well. They are never selected for removal with the rest: select one only when you know it is no longer needed.",
         "Files that may belong to another application as well. They are never selected for removal with the rest: select one only when you know it is no longer needed."},
        {19, "Group not defined", "Group not defined", "", ""},
        {42, "Group not defined", "Group not defined", "", ""},
        {-1, "Group not defined", "Group not defined", "", ""},
    };
    // Both answers are taken before the loop, because each call changes the version in the fixture
    // root. Once these two lines have run the root stays at 13.0, while on12 keeps the answer for
    // 12.7.
    const bool on12 = settingsWordingOn("12.7");
    // 13.0 is the first version with System Settings, so the two calls stand on either side of the
    // change.
    const bool on13 = settingsWordingOn("13.0");
    // These stop the test on failure. With two equal flags the loop would compare one wording with
    // both columns and report many wrong texts instead of the one wrong decision.
    ASSERT_FALSE(on12);
    ASSERT_TRUE(on13);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.type);
        // The wording is handed over, so the result does not hang on the version that the fixture
        // root holds at this point.
        EXPECT_EQ(M::localizedDependenciesGroupNameForType(row.type, on12), QString::fromUtf8(row.name12));
        EXPECT_EQ(M::localizedDependenciesGroupNameForType(row.type, on13), QString::fromUtf8(row.name13));
        // A type without a description is expected as "". Qt compares a null string and an empty
        // one as equal, so the member may return either.
        EXPECT_EQ(M::localizedDependenciesGroupDescriptionForType(row.type, on12), QString::fromUtf8(row.description12));
        EXPECT_EQ(M::localizedDependenciesGroupDescriptionForType(row.type, on13), QString::fromUtf8(row.description13));
    }
    // Every type from 0 to 18 has a name of its own.
    QSet<QString> names;
    // Collects the names in a set, which drops repeats. Both ends of the range are included, so 19
    // types are asked, and two of them sharing a name, or two falling back to "Group not defined",
    // would leave fewer than 19 entries. The earlier wording is enough, as the question here is
    // whether types are told apart, not how they are worded.
    for (int type = 0; type <= 18; ++type)
        names.insert(M::localizedDependenciesGroupNameForType(type, false));
    EXPECT_EQ(names.size(), 19);

    // Without a wording handed over, the running system's version decides at each call.
    EXPECT_EQ(M::localizedDependenciesGroupNameForType(1),
              M::localizedDependenciesGroupNameForType(1, texts::usesSettingsWording()));
}

// The extension groups have a numbering of their own: type 1 is Internet Plugins here and
// Preference Panes among the dependency groups. Name, select-all title and empty-list text are
// checked together, so that the three members agree on what each number means.
TEST_F(ListAndModelTextsTest, ExtensionGroupsByType)
{
    struct Row
    {
        int type;
        // Handed straight to the members; no system version is set in this test. True asks for the
        // System Settings wording.
        bool settings;
        const char *name;
        const char *selectAll;
        // The text for an empty list when nothing is being skipped. It is empty for types that
        // have no such text.
        const char *noItems;
        // The text for an empty list when skipped items may be the reason. It is the plain text, a
        // line break and the hint about the Skip List. Where the plain text is empty this one is
        // empty too, so the hint never stands alone.
        const char *noItemsSkipped;
    };
    // Type 1 stands twice because its own texts stay the same and only the hint changes with the
    // wording; type 5 stands twice because all its texts change. Type 7 means all extensions
    // together: it has a name and a select-all title but no empty-list text, not even with the
    // hint asked for. Type 0 has no empty-list text either. Numbers outside, such as 8 and -3,
    // give empty texts throughout, unlike the dependency groups, where an unknown type still gets
    // a name.
    const Row rows[] = {
        {0, false, "Startup Programs", "Select All Startup Programs", "", ""},
        {1, false, "Internet Plugins", "Select All Internet Plugins", "No Internet Plugins found",
         "No Internet Plugins found\nCheck the Skip List in the App Preferences to show skipped items."},
        {1, true, "Internet Plugins", "Select All Internet Plugins", "No Internet Plugins found",
         "No Internet Plugins found\nCheck the Skip List in the App Settings to show skipped items."},
        {2, false, "Widgets", "Select All Widgets", "No Widgets found",
         "No Widgets found\nCheck the Skip List in the App Preferences to show skipped items."},
        {4, false, "Web Browser Extensions", "Select all Web Browser Extensions", "No Web Browser Extensions found",
         "No Web Browser Extensions found\nCheck the Skip List in the App Preferences to show skipped items."},
        {5, false, "Preference Panes", "Select All Preference Panes", "No Preference Panes found",
         "No Preference Panes found\nCheck the Skip List in the App Preferences to show skipped items."},
        {5, true, "Settings Panes", "Select All Settings Panes", "No settings panes were found.",
         "No settings panes were found.\nCheck the Skip List in the App Settings to show skipped items."},
        {6, false, "Installation Files", "Select All Installation Files", "No installation files found",
         "No installation files found\nCheck the Skip List in the App Preferences to show skipped items."},
        {7, true, "Extensions", "Select All Extensions", "", ""},
        {8, false, "", "", "", ""},
        {-3, true, "", "", "", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.type);
        EXPECT_EQ(M::extensionsGroupNameForType(row.type, row.settings), QString::fromUtf8(row.name));
        EXPECT_EQ(M::extensionsSelectAllForType(row.type, row.settings), QString::fromUtf8(row.selectAll));
        // The second argument says whether items were skipped. For type 2 and the earlier wording,
        // false gives "No Widgets found", and true adds a second line that sends the user to the
        // App Preferences.
        EXPECT_EQ(M::noItemsForType(row.type, false, row.settings), QString::fromUtf8(row.noItems));
        EXPECT_EQ(M::noItemsForType(row.type, true, row.settings), QString::fromUtf8(row.noItemsSkipped));
    }
}

// The descriptions take the application's name, but only some texts have a place for it. Checks
// that the name appears where the text asks for it, leaves the others alone, and that types
// without a description stay empty.
TEST_F(ListAndModelTextsTest, ExtensionGroupDescriptionsPlaceTheNameWhereTheyAsk)
{
    const QString name = QStringLiteral("Purgo");
    // Compared in full, so the line breaks count as well. The row starts its second line with
    // %1$@, and the name takes that place: "Purgo displays installed widgets".
    EXPECT_EQ(M::extensionsGroupDescriptionForType(2, name, false),
              QStringLiteral("Widgets — simple and easy-to-use programs launched by the Dashboard app.\nPurgo displays "
                             "installed widgets and allows you to remove them.\n\nBe careful when removing core widgets "
                             "because they cannot be recovered and can only be installed with the system."));
    // Only the sentence that holds the name is compared; the whole raw text is already pinned by
    // the table test.
    EXPECT_TRUE(M::extensionsGroupDescriptionForType(6, name, false).contains(
        QStringLiteral("Purgo displays a list of installation files on your startup disk.")));
    // The two sides are given different names, "Purgo" and "other". They can be equal only if
    // neither name gets into the text. The right side also shows that type 3 is the screen savers,
    // which the table of the test above leaves out.
    EXPECT_EQ(M::extensionsGroupDescriptionForType(3, name, false), M::extGroupDescriptionScreenSavers(QStringLiteral("other")))
        << "a description without a placeholder ignores the name";
    // The wording flag picks between two rows for type 5. The name plays no part, since neither
    // text has a placeholder.
    EXPECT_TRUE(M::extensionsGroupDescriptionForType(5, name, false).contains(QStringLiteral("System Preferences")));
    EXPECT_TRUE(M::extensionsGroupDescriptionForType(5, name, true).contains(QStringLiteral("System Settings")));
    // Startup programs have a name but no description, so the result is empty whatever name is
    // handed over.
    EXPECT_EQ(M::extensionsGroupDescriptionForType(0, name, true), QString());
    // The group of all extensions has no text of its own here: its fixed name serves as the
    // description.
    EXPECT_EQ(M::extensionsGroupDescriptionForType(7, name, true), QStringLiteral("Extensions"));
    // A number past the last group gives an empty text, not the fixed name of type 7.
    EXPECT_EQ(M::extensionsGroupDescriptionForType(9, name, true), QString());
}

// Repeats some of the lookups with every key translated to a marker that shows the key itself.
// This tells which row a member read, even where English texts are equal, and it parts the texts
// that come from a table from those fixed in code, as the latter carry no marker.
TEST_F(ListAndModelTextsTest, EveryKeyIsLookedUpByteForByte)
{
    // Has to run before the lookups below. The keys come from the table's own rows, so a row added
    // later gets its marker without a change here.
    translateKeys(QStringLiteral("AppModelLocalizable"), M::rows());
    // Type 14 has one name for both wordings but two descriptions; the flag has to lead to the key
    // ending in DKSettings.
    EXPECT_EQ(M::localizedDependenciesGroupDescriptionForType(14, true), QStringLiteral("‹DepGroupDescription_LoginItems_DKSettings›"));
    // Two rows are read and joined, and the line break between the markers comes from the code,
    // not from a table. The flag has to reach both lookups: the first key ends in DKSettings, the
    // second in UKSettings. Passing it to only one of them would mix the wordings in a single
    // text.
    EXPECT_EQ(M::noItemsForType(5, true, true),
              QStringLiteral("‹ExtGroupNoItems_PreferencePanes_DKSettings›\n‹ExtGroupNoItems_checkskipList_UKSettings›"));
    // The fixed name of all extensions is the same in every language.
    EXPECT_EQ(M::extensionsGroupNameForType(7, false), QStringLiteral("Extensions"));
    // The name for an unknown type shows no marker either, so it too is fixed in code and stays
    // English whatever the language.
    EXPECT_EQ(M::localizedDependenciesGroupNameForType(99, false), QStringLiteral("Group not defined"));

    // The Full Disk Access cell's text lives in the extensions table.
    translate(QStringLiteral("ExtensionsLocalizable"),
              {{QStringLiteral("FullDiskAccessCell_Contents"), QStringLiteral("%@ a besoin d’un accès")}});
    // A member of the model class that reads another table. The translation was put only into
    // ExtensionsLocalizable, so a lookup in the model's own table would not find this text. The
    // name fills the %@ at the start of the translated sentence.
    EXPECT_EQ(M::fullDiskAccessCellContents(QStringLiteral("Purgo")), QStringLiteral("Purgo a besoin d’un accès"));

    // The markers set above were for the model's table. The list's table needs its own before its
    // members can be checked.
    translateKeys(QStringLiteral("AppsListLocalizable"), AppsListLocalizable::rows());
    // The member speaks of verified, the key of notarized. The marker shows that the key was taken
    // from the row and not formed from the member's name.
    EXPECT_EQ(AppsListLocalizable::sortMenuByVerificationVerifiedFirst(), QStringLiteral("‹SortMenu_byVerification_NotarizedFirst›"));
    // The English text could not settle this one, since "Deselect" stands under three keys of the
    // table. The marker tells that this member reads the key for taking an item out of the
    // removal.
    EXPECT_EQ(AppsListLocalizable::deSelectFromRemovalItem(), QStringLiteral("‹ItemMenu_DeselectFromRemoval›"));
}

} // namespace
} // namespace purgo
