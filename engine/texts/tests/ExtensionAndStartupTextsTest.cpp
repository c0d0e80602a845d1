// The extensions screen's table and the startup-programs tables, with their choosing members.
#include "engine/texts/ExtensionsLocalizable.h"
#include "engine/texts/StartupItemsDetailsViewFieldTitleLocalizable.h"
#include "engine/texts/StartupItemsLocalizable.h"
#include "engine/texts/TextTable.h"
#include "engine/files/PathsGenerator.h"

#include "tests/common/TestSupport.h"
#include "tests/common/TextTablesFixture.h"

namespace purgo {
namespace {

using X = ExtensionsLocalizable;
using S = StartupItemsLocalizable;

// Checks the texts of the extensions screen and of the startup-programs panel on two levels. First
// the row tables are compared with full lists of member, key and English text. Then the members
// that choose a text or fill one in are called with numbers, flags and names, and the finished
// string is compared. Tests that depend on a translation or a system version put it in place
// through the fixture before they call the text members. Where no translation is in place the
// English column is expected, so an edit to an English text can break a test on either level.
class ExtensionAndStartupTextsTest : public test::TextsFixture
{
};

// An expected row reads member name, lookup key, English text. The lists repeat the tables in
// full, so a change to a key or an English text has to be made here as well as in the table.
TEST_F(ExtensionAndStartupTextsTest, TablesHoldTheirKeysAndEnglishTexts)
{
    // Keys tell the rows apart, member names do not: groupItemsCount stands in two rows, one for
    // the call with a single count and one for the call with a total and an enabled count. Braces
    // hold the singular and plural forms for the number before them, and %@ marks the place of a
    // string. The rows that end in nullptr have a key but no English text to expect.
    test::expectRows(X::rows(), {
        {"selectAll", "Extensions_SelectAll", "Select All"},
        {"deselectAll", "Extensions_DeselectAll", "Deselect All"},
        {"showCoreExtensions", "Extensions_ShowCoreExtensions", "Show Core Extensions"},
        {"hideCoreExtensions", "Extensions_HideCoreExtensions", "Hide Core Extensions"},
        {"showSystemDaemons", "Extensions_ShowSystemDaemons", "Show System Agents & Daemons"},
        {"groupItemsCount", "Extensions_GroupItemsCount", "%d {item|items}"},
        {"groupItemsCount", "Extensions_GroupItemsCountWithEnabled", "%d {item|items} / %d {enabled|enabled}"},
        {"defaultApplicationsDetailsWithAppsCount", "Extensions_DefaultApplications_Details", "%d {app|apps} / %d {file type|file types}"},
        {"groupMenuSelectAll", "GroupMenu_SelectAll", "Select All Items"},
        {"groupMenuDeselectAll", "GroupMenu_DeselectAll", "Deselect All Items"},
        {"groupMenuAddAllItemsToSkipList", "GroupMenu_AddAllItemsToSkipList", "Add All Items to Skip List"},
        {"selectItem", "ItemMenu_SelectItem", "Select for Removal"},
        {"deselectItem", "ItemMenu_DeselectItem", "Deselect"},
        {"removeItem", "ItemMenu_RemoveItem", "Remove"},
        {"enableItem", "ItemMenu_Enable", "Enable"},
        {"disableItem", "ItemMenu_Disable", "Disable"},
        {"revealItem", "ItemMenu_Reveal", "Show in Finder"},
        {"getInfo", "ItemMenu_GetInfo", "Get Info"},
        {"quickLook", "ItemMenu_QuickLook", "Quick Look"},
        {"lookUpName", "ItemMenu_LookUp", "Look Up \"%@\""},
        {"addToSkipListName", "ItemMenu_AddToSkipList", "Add \"%@\" to Skip List"},
        {"sortLabelBySizeShort", "SortLabel_bySize_short", "Size"},
        {"sortLabelByStateShort", "SortLabel_byState_short", "State"},
        {"sortLabelByNameShort", "SortLabel_byName_short", "Name"},
        {"sortLabelBySelectedShort", "SortLabel_bySelected_short", "Selected"},
        {"sortLabelByKindShort", "SortLabel_byKind_short", "Kind"},
        {"sortLabelByNewestShort", "SortLabel_byNewest_short", "Newest"},
        {"sortLabelBySize", "SortLabel_bySize", "Sort by Size"},
        {"sortLabelByState", "SortLabel_byState", "Sort by State"},
        {"sortLabelByName", "SortLabel_byName", "Sort by Name"},
        {"sortLabelBySelected", "SortLabel_bySelected", "Sort by Selected"},
        {"sortLabelByKind", "SortLabel_byKind", "Sort by Kind"},
        {"sortLabelByNewest", "SortLabel_byNewest", "Sort by Newest"},
        {"sortLabelAll", "SortLabel_All", "All"},
        {"sortMenuByNewest", "SortMenu_byNewest", "Newest"},
        {"sortMenuBySize_LargeToSmall", "SortMenu_bySize_LargeToSmall", "Size: Large to Small"},
        {"sortMenuBySize_SmallToLarge", "SortMenu_bySize_SmallToLarge", "Size: Small to Large"},
        {"sortMenuByName_AZ", "SortMenu_byName_AZ", "Name: A to Z"},
        {"sortMenuByName_ZA", "SortMenu_byName_ZA", "Name: Z to A"},
        {"sortMenuBySelected", "SortMenu_bySelected", "Selected"},
        {"sortMenuByState", "SortMenu_byState", "State"},
        {"sortMenuByKind", "SortMenu_byKind", "Kind"},
        {"sectionNewest", "Section_Newest", "Newest Items"},
        {"sectionSelected", "Section_Selection_Selected", "Selected"},
        {"sectionNotSelected", "Section_Selection_NotSelected", "Not Selected"},
        {"sectionLess100KB", "Section_Size_Less100KB", "Less than 100 KB"},
        {"sectionLess1MB", "Section_Size_Less1MB", "From 100 KB to 1 MB"},
        {"sectionLess10MB", "Section_Size_Less10MB", "From 1 MB to 10 MB"},
        {"sectionLess100MB", "Section_Size_Less100MB", "From 10 MB to 100 MB"},
        {"sectionLess1GB", "Section_Size_Less1GB", "From 100 MB to 1 GB"},
        {"sectionMore1GB", "Section_Size_More1GB", "More than 1 GB"},
        {"sectionLoginItemsUser", "Section_LoginItems_User", "User Login Items"},
        {"loginItemUser", "LoginItem_User", "User Login Item"},
        {"sectionLoginItemsApplication", "Section_LoginItems_Application", "Application Login Items"},
        {"loginItemApplication", "LoginItem_Application", "Application Login Item"},
        {"sectionInstallationsMac", "Section_Installations_Mac", "Mac Installations"},
        {"sectionInstallationsIOS", "Section_Installations_iOS", "iOS Installations"},
        {"sectionLaunchAgents", "Section_LaunchAgents", "Launch Agents"},
        {"launchAgents", "LaunchAgents", "Launch Agent"},
        {"sectionLaunchAgentsDaemons", "Section_LaunchAgents_Daemons", "System Daemons"},
        {"launchAgentDaemon", "LaunchAgent_Daemons", "System Daemon"},
        {"sectionScreenSaversUser", "Section_ScreenSavers_User", "User Screen Savers"},
        {"sectionScreenSaversSystem", "Section_ScreenSavers_System", "Global Screen Savers"},
        {"sectionPreferencePanesUser", "Section_PreferencePanes_User", "User Panes"},
        {"sectionPreferencePanesSystem", "Section_PreferencePanes_System", "System Panes"},
        {"sectionInternetPluginsUser", "Section_InternetPlugins_User", "User Plugins"},
        {"sectionInternetPluginsSystem", "Section_InternetPlugins_System", "System Plugins"},
        {"sectionWidgetsUser", "Section_Widgets_User", "User Widgets"},
        {"sectionWidgetsSystem", "Section_Widgets_System", "System Widgets"},
        {"sectionBrowserExtensionsGoogleChrome", "Section_BrowserExtensions_GoogleChrome", "Google Chrome Extensions"},
        {"sectionBrowserExtensionsSafari", "Section_BrowserExtensions_Safari", "Safari Extensions"},
        {"sectionBrowserExtensionsOpera", "Section_BrowserExtensions_Opera", "Opera Extensions"},
        {"sectionBrowserExtensionsFirefox", "Section_BrowserExtensions_Firefox", "Firefox Extensions"},
        {"sandboxedLoginItemCantBeRemovedMessage", "SandboxedLoginItemCantBeRemovedMessage", "This item cannot be deleted\u00A0separately because it is a part of the application."},
        {"extensionCantBeRemovedBecauseItInsideApplicationMessage", "ExtensionCantBeRemovedBecauseItInsideApplicationMessage", "This Extension cannot be deleted separately because it is a part of the application."},
        {"extensionCantBeRemovedBecauseItSynchronizedByChrome", "ExtensionCantBeRemovedBecauseItSynchronizedByChrome", "This extension cannot be removed because synchronization is turned on in Google Chrome. Turn off sync to remove Google Chrome extensions."},
        {"extensionCantBeRemovedBecauseItSynchronizedByChromeUrlMessage", "ExtensionCantBeRemovedBecauseItSynchronizedByChromeUrlMessage", "How to turn off sync in Google Chrome"},
        {"groupCellNewestItemsBadgeMoreThanValue", "GroupCell_NewestItemsBadgeMoreThan", "%@+"},
        {"groupCellNewestItemsBadgeTooltipForItemsCount", "GroupCell_NewestItemsBadgeTooltip", "%ld new {item|items}"},
        {"operationCantBePerformedAlertTitle", "OperationCantBePerformedAlert_Title", "The operation cannot be performed."},
        {"operationCantBePerformedAlertMessage", "OperationCantBePerformedAlert_Message", "Something goes wrong."},
        {"operationCantBePerformedAlertDefaultButtonTitle", "OperationCantBePerformedAlert_Button_Default", "OK"},
        {"extensionCellShowButtonTooltipForItemInSystemPreferences", "ExtensionCell_ShowButtonTooltip_ForItemInSystemPreferences", "Manage in System Preferences"},
        {"extensionCellShowButtonTooltipForItemInSystemPreferencesUPSettings", "ExtensionCell_ShowButtonTooltip_ForItemInSystemPreferences_UKSettings", "Manage in System Settings"},
        {"brokenItem", "Extensions_BrokenItem", "Broken item"},
        {"fullDiskAccessCellContents", "FullDiskAccessCell_Contents", "%@ needs access to show all the installed Safari Extensions"},
        {"fullDiskAccessCellButtonTitle", "FullDiskAccessCell_ButtonTitle", "Grant Access"},
        {"fullDiskAccessWindowTitle", "FullDiskAccessWindow_Title", "Grant Full Disk Access"},
        {"fullDiskAccessWindowBody", "FullDiskAccessWindow_Body", "1. Open <a>System Preferences → Privacy Settings</a>\n2. Click the lock on the left bottom corner to make changes\n3. Drag the <b>%@</b> icon to the list of applications"},
        {"fullDiskAccessWindowCloseButtonTitle", "FullDiskAccessWindow_CloseButtonTitle", "Close"},
        {"fullDiskAccessWindowReadMoreButtonTitle", "FullDiskAccessWindow_ReadMoreButtonTitle", "Read More"},
        {"fullDiskAccessGrantedMessage", "FullDiskAccessAlert_Message", "Thank you for granting Full Disk Access to %@"},
        {"fullDiskAccessGrantedInformativeText", "FullDiskAccessAlert_InformativeText", "No additional action is required."},
        {"headerTitle", "Header_Title", nullptr},
        {"headerDescription", "Header_Description", nullptr},
        {"selectExtensionsGroupFromList", "EmptySelection_SelectExtensionsGroup", nullptr},
        {"manageSystemDaemonsInTerminal", "Extensions_ManageSystemDaemonsInTerminal", nullptr},
        {"newItemBadgeTitle", "NewItemBadge_Title", nullptr},
        {"searchingProgressIndicatorToolTip", "ProgressIndicatorToolTip", nullptr},
        {"enableElementSwitcherToolTip", "EnableElementSwitcher_ToolTip", nullptr},
        {"disableElementSwitcherToolTip", "DisableElementSwitcher_ToolTip", nullptr},
        {"startupProgramFilterAllPrograms", "StartupPrograms_Filter_AllPrograms", nullptr},
        {"startupProgramFilterActive", "StartupPrograms_Filter_Active", nullptr},
        {"startupProgramFilterDisabled", "StartupPrograms_Filter_Disabled", nullptr},
    });
    // The texts for an empty list come in threes: a plain one, one with a hint about the Skip List
    // in the app preferences, and one with the same hint for the app settings. The plain text
    // mentions neither place, so it needs no second wording. StartupEmptyPanel below checks which
    // of them is picked.
    test::expectRows(S::rows(), {
        {"allProgramsFilter", "Filter_AllPrograms", "All programs"},
        {"activeFilter", "Filter_Active", "Active"},
        {"disabledFilter", "Filter_Disabled", "Disabled"},
        {"reviewApplicationFilesTitle", "ReviewApplicationFiles_ButtonTitle", "Review Application Files"},
        {"showInApplicationSection", "ShowInApplicationSection_ButtonTitle", "Show Application"},
        {"brokenLoginItem", "Broken_Login_Item", "Broken Login Item"},
        {"removeButtonTitle", "Remove_Button_Title", "Remove"},
        {"menuItemManageInSystemPreferences", "MenuItemManageInSystemPreferences", "Manage in System Preferences"},
        {"menuItemManageInSystemPreferencesUPSettings", "MenuItemManageInSystemPreferences_UKSettings", "Manage in System Settings"},
        {"detailsViewTitle", "DetailsViewTitle", "Startup Programs"},
        {"detailsViewSubTitle", "DetailsViewSubTitle", "Programs and processes that automatically run when you boot your Mac"},
        {"detailsViewInformationPanelTitle", "DetailsViewInformationPanelTitle", "Information"},
        {"agentCreatedToday", "DetailsViewAgentCreated_Today", "Today, %@"},
        {"agentCreatedYesterday", "DetailsViewAgentCreated_Yesterday", "Yesterday, %@"},
        {"selectStarttupItemFromList", "EmptySelection_SelectItemFromList", "Select a program on the left to preview and control automatic startup."},
        {"noStartupItemsFound", "NoStartupItemsFound", "No startup programs were found."},
        {"noActiveStartupItemsFound", "NoActiveStartupItemsFound", "No active startup programs"},
        {"noDisabledStartupItemsFound", "NoDisabledStartupItemsFound", "No disabled startup programs"},
        {"noStartupItemsFoundCheckSkipList", "NoStartupItemsFound_checkSkipList", "No startup programs were found. Check the Skip List in the app preferences to show skipped items."},
        {"noStartupItemsFoundCheckSkipListSettings", "NoStartupItemsFound_checkSkipList_Settings", "No startup programs were found. Check the Skip List in the app settings to show skipped items."},
        {"noActiveStartupItemsFoundCheckSkipList", "NoActiveStartupItemsFound_checkSkipList", "No active startup programs. Check the Skip List in the app preferences to show skipped items."},
        {"noActiveStartupItemsFoundCheckSkipListSettings", "NoActiveStartupItemsFound_checkSkipList_Settings", "No active startup programs. Check the Skip List in the app settings to show skipped items."},
        {"noDisabledStartupItemsFoundCheckSkipList", "NoDisabledStartupItemsFound_checkSkipList", "No disabled startup programs. Check the Skip List in the app preferences to show skipped items."},
        {"noDisabledStartupItemsFoundCheckSkipListSettings", "NoDisabledStartupItemsFound_checkSkipList_Settings", "No disabled startup programs. Check the Skip List in the app settings to show skipped items."},
        {"switchOnFailedTitle", "SwitchOnFailed_Title", "\"%@\" could not be switched on."},
        {"switchOffFailedTitle", "SwitchOffFailed_Title", "\"%@\" could not be switched off."},
        {"switchFailedWithoutReason", "SwitchFailed_WithoutReason", "The system left it as it was."},
        {"switchFailedButtonTitle", "SwitchFailed_ButtonTitle", "OK"},
    });
    // These rows belong to a class of their own but are translated through the file of the
    // startup-programs table, which the companion test further down proves.
    test::expectRows(StartupItemsDetailsViewFieldTitleLocalizable::rows(), {
        {"parentApplication", "DetailsViewParentApplicationFieldTitle", "Parent application"},
        {"agentCreated", "DetailsViewAgentCreatedFieldTitle", "Agent created"},
        {"agentSize", "DetailsViewAgentSizeFieldTitle", "Agent size"},
        {"path", "DetailsViewPathFieldTitle", "Path"},
    });
}

// Sort types arrive as plain integers, and the second argument picks the short label or the full
// "Sort by" form. Types 0 and 1 both stand for size, and 3 and 4 both stand for name, while 2, 5,
// 6 and 7 have a label pair each.
TEST_F(ExtensionAndStartupTextsTest, SortLabels)
{
    // The type is 64 bits wide so that the table can hold a value that does not fit in a 32-bit
    // int.
    struct Row { qint64 type; bool shortForm; const char *label; };
    // The last three rows lie outside 0 to 7: one step above, one step below and far above. 1LL <<
    // 40 is 1099511627776 and its low 32 bits are all zero, so code that cut the type down to 32
    // bits would see 0 and answer "Size". The last row fails in that case.
    const Row rows[] = {
        {0, true, "Size"}, {1, false, "Sort by Size"}, {2, true, "State"}, {2, false, "Sort by State"},
        {3, false, "Sort by Name"}, {4, true, "Name"}, {5, true, "Selected"}, {5, false, "Sort by Selected"},
        {6, true, "Kind"}, {6, false, "Sort by Kind"}, {7, true, "Newest"}, {7, false, "Sort by Newest"},
        {8, true, ""}, {-1, false, ""}, {1LL << 40, true, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        // The type is printed too, because the trace holds just the label and the rows outside the
        // range share the same one.
        EXPECT_EQ(X::sortLabelTitleForSortType(row.type, row.shortForm), QString::fromUtf8(row.label)) << row.type;
    }
}

// The badge has three zones: no number for zero and below, the count itself from 1 to 99, and a
// capped form from 100 upwards.
TEST_F(ExtensionAndStartupTextsTest, NewestItemsBadgeAndKindNames)
{
    struct Row { qint64 count; const char *label; };
    // 99 and 100 sit on the two sides of the cap. From 100 on, the number placed before the plus
    // sign is 99 and not the count, so 100 and 123456 give the same "99+".
    const Row rows[] = {{-2, ""}, {0, ""}, {1, "1"}, {99, "99"}, {100, "99+"}, {123456, "99+"}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.count);
        EXPECT_EQ(X::groupCellNewestItemsBadgeLabelForItemsCount(row.count), QString::fromUtf8(row.label));
    }
    // The tooltip is not capped: for the count of 100 that the badge shows as "99+", the full
    // number appears, followed by the plural form.
    EXPECT_EQ(X::groupCellNewestItemsBadgeTooltipForItemsCount(100), QStringLiteral("100 new items"));

    // The position in this array is the kind number, so the order matters: 0 is a launch agent, 1
    // a system daemon, 2 a user login item and 3 an application login item. These are the names of
    // single items, not the plural section titles from the same table.
    const char *kinds[] = {"Launch Agent", "System Daemon", "User Login Item", "Application Login Item"};
    // The bound repeats the length of kinds. Adding a kind means changing both, and moving the
    // check for 4 below up by one.
    for (int kind = 0; kind < 4; ++kind)
        EXPECT_EQ(X::kindNameForStartupItemKind(kind), QString::fromUtf8(kinds[kind]));
    // One step past either end of the range gives no name. QString treats a null and an empty
    // string as equal, so either result passes here.
    EXPECT_EQ(X::kindNameForStartupItemKind(4), QString());
    EXPECT_EQ(X::kindNameForStartupItemKind(-1), QString());
}

// No translation is put in place in this test, so the English patterns from the table are filled
// in: counts choose a word form and names replace %@.
TEST_F(ExtensionAndStartupTextsTest, CountsNamesAndTheNoBreakSpace)
{
    // The count 3 takes the second form of {item|items}; the first is for the singular.
    EXPECT_EQ(X::groupItemsCount(3), QStringLiteral("3 items"));
    // The total comes first and the enabled count second. Each pair of braces follows its own
    // number: 5 gives "items", and 2 gives "enabled", which is the same word in both forms.
    EXPECT_EQ(X::groupItemsCount(5, 2), QStringLiteral("5 items / 2 enabled"));
    // The quotation marks come from the pattern and not from the argument, so a caller passes the
    // bare name. The same goes for the Skip List text on the next line.
    EXPECT_EQ(X::lookUpName(QStringLiteral("X")), QStringLiteral("Look Up \"X\""));
    EXPECT_EQ(X::addToSkipListName(QStringLiteral("X")), QStringLiteral("Add \"X\" to Skip List"));
    EXPECT_EQ(X::fullDiskAccessWindowBody(QStringLiteral("Purgo")),
              QStringLiteral("1. Open <a>System Preferences \u2192 Privacy Settings</a>\n2. Click the lock on the left "
                             "bottom corner to make changes\n3. Drag the <b>Purgo</b> icon to the list of applications"));
    // A no-break space looks like an ordinary one in an editor, so an edit could swap it unnoticed
    // and let a line wrap between the two words. The count of exactly 1 shows that no other space
    // in the sentence is of this kind, and the check after it pins where it stands.
    const QString sandboxed = X::sandboxedLoginItemCantBeRemovedMessage();
    EXPECT_EQ(sandboxed.count(QChar(0x00A0)), 1);
    EXPECT_TRUE(sandboxed.contains(QStringLiteral("deleted\u00A0separately")));
}

// Listed programs win only while the group reports nothing skipped. With 4 programs and
// groupSkipped false, the invitation to select one is expected even if skipList is set; with 3
// programs and groupSkipped true, the Skip List hint is expected instead. With no programs, either
// flag is enough for the hint, and with neither flag the plain text of the filter is used.
TEST_F(ExtensionAndStartupTextsTest, StartupEmptyPanel)
{
    struct Row
    {
        const char *name;
        qint64 programs;
        // 0 is all programs, 1 the active ones and 2 the disabled ones, the same numbers that
        // filterTitleForStateFilter takes.
        int filter;
        // This flag outweighs a positive program count, whereas skipList matters in these rows
        // only when no programs are listed.
        bool groupSkipped;
        bool skipList;
        // The version is turned into a flag inside the loop, since emptySelectionText takes the
        // choice of wording and not the version itself.
        const char *version;
        const char *text;
    };
    // 12.7 and 13.0 lie on the two sides of the wording change: the two "active, skip list" rows
    // differ in nothing but the version, and their texts say "preferences" and "settings". The row
    // with nothing skipped runs on 14.1 and still expects the plain text, which has neither word.
    const Row rows[] = {
        {"programs listed", 4, 0, false, false, "12.7", "Select a program on the left to preview and control automatic startup."},
        {"programs listed, skip list not empty", 4, 1, false, true, "13.0",
         "Select a program on the left to preview and control automatic startup."},
        {"all, nothing anywhere", 0, 0, false, false, "12.7", "No startup programs were found."},
        {"active, skip list on 12", 0, 1, false, true, "12.7",
         "No active startup programs. Check the Skip List in the app preferences to show skipped items."},
        {"active, skip list on 13.0", 0, 1, false, true, "13.0",
         "No active startup programs. Check the Skip List in the app settings to show skipped items."},
        {"disabled, nothing skipped", 0, 2, false, false, "14.1", "No disabled startup programs"},
        {"disabled, group reports skipped items", 0, 2, true, false, "12.0",
         "No disabled startup programs. Check the Skip List in the app preferences to show skipped items."},
        {"programs listed but some skipped by the user", 3, 0, true, false, "13.1",
         "No startup programs were found. Check the Skip List in the app settings to show skipped items."},
        {"all, skip list on 13", 0, 0, false, true, "13.0",
         "No startup programs were found. Check the Skip List in the app settings to show skipped items."},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // This has to come before MacOSVersion() on the next line, which takes no argument and is
        // expected to pick up the version set here. In the other order a row would be judged by
        // the version of the row before it.
        setSystemVersion(QString::fromLatin1(row.version));
        const bool settings = texts::usesSettingsWording(MacOSVersion());
        EXPECT_EQ(S::emptySelectionText(row.programs, row.filter, row.groupSkipped, row.skipList, settings),
                  QString::fromUtf8(row.text));
    }
}

// Besides the filter titles, this shows that a table's class name and the name of its translation
// file can differ.
TEST_F(ExtensionAndStartupTextsTest, FilterTitlesAndTheCompanionsTable)
{
    // Indexed by filter number, so the order of the titles has to stay in step with the filter
    // values used in StartupEmptyPanel.
    const char *titles[] = {"All programs", "Active", "Disabled"};
    for (int filter = 0; filter < 3; ++filter)
        EXPECT_EQ(S::filterTitleForStateFilter(filter), QString::fromUtf8(titles[filter]));
    // 3 is the first number past the known filters and must give no title, not fall back to one of
    // the three.
    EXPECT_EQ(S::filterTitleForStateFilter(3), QString());

    // The field titles live in the startup-programs file, not in one named after their class.
    translate(QStringLiteral("StartupItemsDetailsViewFieldTitleLocalizable"),
              {{QStringLiteral("DetailsViewPathFieldTitle"), QStringLiteral("wrong file")}});
    // The file named after the class offers "wrong file" for exactly this key, so getting the
    // English "Path" shows that it is not consulted. The check has to run before the next call,
    // because once the real file is in place the result is no longer English.
    EXPECT_EQ(StartupItemsDetailsViewFieldTitleLocalizable::path(), QStringLiteral("Path"));
    translateKeys(QStringLiteral("StartupItemsLocalizable"), StartupItemsDetailsViewFieldTitleLocalizable::rows());
    // The key in angle quotes comes back, so the lookup goes through StartupItemsLocalizable. The
    // second member is checked as well, so that the proof does not rest on path() alone.
    EXPECT_EQ(StartupItemsDetailsViewFieldTitleLocalizable::path(), QStringLiteral("‹DetailsViewPathFieldTitle›"));
    EXPECT_EQ(StartupItemsDetailsViewFieldTitleLocalizable::parentApplication(),
              QStringLiteral("‹DetailsViewParentApplicationFieldTitle›"));
}

// translateKeys makes a key translate to itself in angle quotes, so the returned text names the
// key that was looked up. The English texts cannot show this: "Selected", for example, belongs to
// three different keys of the extensions table.
TEST_F(ExtensionAndStartupTextsTest, EveryKeyIsLookedUpByteForByte)
{
    translateKeys(QStringLiteral("ExtensionsLocalizable"), X::rows());
    EXPECT_EQ(X::sandboxedLoginItemCantBeRemovedMessage(), QStringLiteral("‹SandboxedLoginItemCantBeRemovedMessage›"));
    // Type 4 is asked for in both forms, and the two keys differ in nothing but the _short ending.
    EXPECT_EQ(X::sortLabelTitleForSortType(4, true), QStringLiteral("‹SortLabel_byName_short›"));
    EXPECT_EQ(X::sortLabelTitleForSortType(4, false), QStringLiteral("‹SortLabel_byName›"));
    // 500 is above the cap, so the pattern for "more than" is looked up. Its translation here
    // contains no %@, so there is no place for the number and the text comes back as it is.
    EXPECT_EQ(X::groupCellNewestItemsBadgeLabelForItemsCount(500), QStringLiteral("‹GroupCell_NewestItemsBadgeMoreThan›"));
    // The member ends in UPSettings and its key in _UKSettings, so the key cannot be worked out
    // from the member's name. The startup menu item at the end of this test follows the same
    // pattern.
    EXPECT_EQ(X::extensionCellShowButtonTooltipForItemInSystemPreferencesUPSettings(),
              QStringLiteral("‹ExtensionCell_ShowButtonTooltip_ForItemInSystemPreferences_UKSettings›"));

    // The startup texts are looked up under a file name of their own, so the call for the
    // extensions table does not serve them.
    translateKeys(QStringLiteral("StartupItemsLocalizable"), S::rows());
    // With no programs, filter 1 leads to the texts for active programs, the skip flags lead to
    // the variant with the hint, and the last argument selects the key that ends in _Settings.
    EXPECT_EQ(S::emptySelectionText(0, 1, true, true, true), QStringLiteral("‹NoActiveStartupItemsFound_checkSkipList_Settings›"));
    // Member and key are spelled differently, and the key is what a translation has to match.
    EXPECT_EQ(S::selectStarttupItemFromList(), QStringLiteral("‹EmptySelection_SelectItemFromList›"));
    EXPECT_EQ(S::menuItemManageInSystemPreferencesUPSettings(), QStringLiteral("‹MenuItemManageInSystemPreferences_UKSettings›"));
}

} // namespace
} // namespace purgo
