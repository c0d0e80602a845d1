// The remains and details table: every key and English text, and the members that fill a format.
#include "engine/texts/AppDependenciesLocalizable.h"

#include "tests/common/TestSupport.h"
#include "tests/common/TextTablesFixture.h"

namespace purgo {
namespace {

using T = AppDependenciesLocalizable;

// An empty fixture over the shared test::TextsFixture. It sits in an unnamed namespace, so its
// name cannot clash with a class in another test source linked into the same program.
class RemainsTextsTest : public test::TextsFixture
{
};

// Compares the raw table, before any argument is put in: placeholders such as %d and %@, the
// {one|many} word pairs and the markup all appear here as stored. What the members make of them is
// checked in FormatsPutTheirArgumentsInPlace, so a change to a format usually has to be made in
// both tests.
TEST_F(RemainsTextsTest, TableHoldsItsKeysAndEnglishTexts)
{
    // Each row gives a member's name, its key and its English text. The help text near the end of
    // the GeneralInfo keys has a null name; its text is reached through appFileInfoUserHelpFrom,
    // which the next test calls directly. Equal English texts under different keys, such as "Show
    // in Finder" for ItemMenu_Reveal and ItemCell_OpenToolTip, are separate rows, so a translation
    // may word them differently. Quotation marks count too: some texts use straight quotes and
    // others the curly ”, and exchanging one for the other fails the comparison.
    test::expectRows(T::rows(), {
        {"selectAll", "AppDependencies_SelectAll", "Select All"},
        {"deselectAll", "AppDependencies_DeselectAll", "Deselect All"},
        {"groupItemsSummaryForFilesCount", "GroupCell_ItemsSummary", "%d {file|files} and %d {folder|folders}"},
        {"installed", "AppInfoBar_Installed", "Installed"},
        {"lastOpened", "AppInfoBar_LastOpened", "Last Opened"},
        {"size", "AppInfoBar_Size", "Size"},
        {"noRemainsFound", "EmptySelection_NoRemainsFound", "No remaining files were found."},
        {"noRemainsFoundCheckSkipList", "EmptySelection_NoRemainsFound_checkSkipList", "No remaining files were found. Check the Skip List in the App Preferences to show skipped items."},
        {"noRemainsFoundCheckSkipListSettings", "EmptySelection_NoRemainsFound_checkSkipList_Settings", "No remaining files were found. Check the Skip List in the App settings to show skipped items."},
        {"noRemainsForSearchRequest", "EmptySelection_NoRemainsFound_SearchRequest", "No remaining files were found for \"%@\"."},
        {"noExtensionsForSearchRequest", "EmptySelection_NoExtensionsFound_SearchRequest", "No extensions were found for \"%@\"."},
        {"noStartupItemsForSearchRequest", "EmptySelection_NoStartupItemsFound_SearchRequest", "No startup programs were found for \"%@\"."},
        {"clearSearchField", "EmptySelection_ClearSearchField", "Clear searched text to show all items."},
        {"noSelectedRemains", "EmptySelection_NoRemainsFound_Selected", "No selected remaining files. Choose All Remaining Files filter on the top of Remaining Files list."},
        {"selectRemainsFromList", "EmptySelection_SelectRemains", "Select remaining files on the left to preview and remove service files of applications that are no longer present on your Mac."},
        {"noApplicationsFound", "EmptySelection_NoApplicationsFound", "No applications were found."},
        {"noApplicationsFoundCheckSkipList", "EmptySelection_NoApplicationsFound_checkSkipList", "No applications were found. Check the Skip List in the App Preferences to show skipped items."},
        {"noApplicationsFoundCheckSkipListSettings", "EmptySelection_NoApplicationsFound_checkSkipList_Settings", "No applications were found. Check the Skip List in the App settings to show skipped items."},
        {"noApplicationsForSearchRequest", "EmptySelection_NoApplicationsFound_SearchRequest", "No applications were found for \"%@\"."},
        {"noSelectedApplications", "EmptySelection_NoApplicationsFound_Selected", "No selected items. Choose All Applications filter on the top of Applications list."},
        {"noIncompatibleApplications", "EmptySelection_NoApplicationsFound_Incompatible", "No Incompatible Applications. Choose the 'All Applications' filter on the top of the Applications list."},
        {"selectApplicationsFromList", "EmptySelection_SelectApplications", "Select an application on the left to completely uninstall it or preview and remove service files."},
        {"selectItem", "ItemMenu_Select", "Select for Removal"},
        {"deselectItem", "ItemMenu_Deselect", "Deselect"},
        {"revealItem", "ItemMenu_Reveal", "Show in Finder"},
        {"getInfoOfItem", "ItemMenu_GetInfo", "Get Info"},
        {"quickLookItem", "ItemMenu_QuickLook", "Quick Look"},
        {"launch", "ItemMenu_Launch", "Launch \"%@\""},
        {"lookUp", "ItemMenu_LookUp", "Look Up \"%@\""},
        {"addToSkipList", "ItemMenu_AddToSkipList", "Add \"%@\" to Skip List"},
        {"manageItemInSystemPreferences", "ItemMenu_ManageInSystemPreferences", "Manage in System Preferences"},
        {"manageItemInSystemPreferencesUPSettings", "ItemMenu_ManageInSystemPreferences_UKSettings", "Manage in System Settings"},
        {"searchDocumentsByTypeButtonToolTip", "SearchDocumentsByTypeButton_ToolTip", "Search documents by type"},
        {"itemCellOpenToolTip", "ItemCell_OpenToolTip", "Show in Finder"},
        {"itemCellOpenToolTipForLoginItem", "ItemCell_OpenToolTip_ForLoginItem", "Manage in System Preferences"},
        {"itemCellOpenToolTipForLoginItemUPSettings", "ItemCell_OpenToolTip_ForLoginItem_UKSettings", "Manage in System Settings"},
        {"openLoginItemsPreferenceTabAlertMessage", "OpenLoginItemsPreferenceTabAlert_Message", "To remove Login Item go to System Preferences → Users and Groups → Login Items."},
        {"openLoginItemsPreferenceTabAlertMessageUPSettings", "OpenLoginItemsPreferenceTabAlert_Message_UKSettings", "To remove Login Item go to System Settings → General → Login Items"},
        {"showInFinderAliasAlertTitle", "ShowInFinderAliasAlert_Title", "Show in Finder for alias"},
        {"showInFinderAliasAlertMessageForFileName", "ShowInFinderAliasAlert_Message", "\"%@\" is an alias to an existing folder. Removing the alias will not delete its content."},
        {"showInFinderAliasAlertDefaultButtonTitle", "ShowInFinderAliasAlert_Button_Default", "Got it"},
        {"showInFinderHiddenItemAlertTitleForFolderName", "ShowInFinderHiddenItemAlert_Title_ForFolder", "Folder ”%@” is hidden and can be shown via Finder’s Go to Folder… feature"},
        {"showInFinderHiddenItemAlertMessageAboutFolder", "ShowInFinderHiddenItemAlert_Message_ForFolder", "To show hidden files in the usual way, enable visibility mode in Finder."},
        {"showInFinderHiddenItemAlertTitleForFileName", "ShowInFinderHiddenItemAlert_Title_ForFile", "File ”%@” is hidden and cannot be shown in Finder"},
        {"showInFinderHiddenItemAlertMessageAboutFile", "ShowInFinderHiddenItemAlert_Message_ForFile", "To show hidden files, enable visibility mode in Finder."},
        {"showInFinderHiddenItemAlertCancelButtonTitle", "ShowInFinderHiddenItemAlert_Button_Cancel", "Cancel"},
        {"showInFinderHiddenItemAlertHowToLinkTitle", "ShowInFinderHiddenItemAlert_Link_HowTo", "How to show hidden files"},
        {"showInFinderHiddenItemAlertDoNotShowAgainCheckboxTitle", "ShowInFinderHiddenItemAlert_Checkbox_DoNotShowAgain", "Do not show this message again"},
        {"showInFinderHiddenItemAlertEnableVisibilityModeButtonTitle", "ShowInFinderHiddenItemAlert_EnableVisibilityMode_OK", "Enable visibility mode"},
        {"totalServiceFiles", "GeneralInfo_TotalSrviceFiles", "Application files and folders"},
        {"developerString", "GeneralInfo_Developer", "Developer"},
        {"folderGroupWithAppsWithAppsCount", "GeneralInfo_FolderGroupWithApps", "Folder with %d {application|applications}"},
        {"syntheticGroupWithAppsWithAppsCount", "GeneralInfo_SyntheticGroupWithApps", "Group with %d {application|applications}"},
        {"information", "GeneralInfo_Information", "Information"},
        {"versionTitle", "GeneralInfo_Version", "Version"},
        {"modified", "GeneralInfo_Modified", "Modified"},
        {"created", "GeneralInfo_Created", "Created"},
        {"showServiceFiles", "GeneralInfo_ShowServiceFiles", "Show Service Files"},
        {"hideServiceFiles", "GeneralInfo_HideServiceFiles", "Hide Service Files"},
        {"filesCount", "GeneralInfo_FilesCount", "%d {File|Files}"},
        {"itemsCount", "GeneralInfo_ItemsCount", "%d {Item|Items}"},
        {nullptr, "GeneralInfo_appFileInfoUserHelpFromName", "Click <%@>Uninstall</%@> button to delete \"%@\" completely"},
        {"contactUsAndNewsPanelContactUsTooltip", "ContactUsAndNewsPanel_ContactUsButtonTooltip", "Premium Support"},
        {"contactUsAndNewsPanelShowNewsTooltip", "ContactUsAndNewsPanel_ShowNewsTooltip", "Quillory News"},
        {"appPermissionsSectionTitle", "AppFileInfo_AppPermissions", "App Permissions"},
        {"generalSectionTitle", "AppFileInfo_General", "General"},
        {"appSummaryTitle", "AppFileInfo_AppSummary", "App Summary"},
        {"aiAppSummaryTitle", "AppFileInfo_AIAppSummary", "AI App Summary"},
        {"aiSummaryNotEnabled", "AppFileInfo_AISummaryNotEnabled", "No summary available for this app.\n<link>Turn on Apple Intelligence</link> to learn what the app is used for."},
        {"aiSummaryInProgress", "AppFileInfo_AISummaryInProgress", "Preparing app details..."},
        {"unsignedDeveloper", "SecurityInfo_Unsigned", "Unsigned"},
        {"developerNoIdentification", "SecurityInfo_DeveloperNoIdentification", "The developer didn't provide identification information."},
        {"appNotVerifiedByApple", "SecurityInfo_AppNotVerifiedByApple", "This app is not verified by Apple.\nMake sure you trust the source before using it."},
        {"notarizationLabel", "SecurityInfo_NotarizationLabel", "Notarization"},
        {"notarizationAppleSystem", "SecurityInfo_NotarizationAppleSystem", "Apple System"},
        {"notarizationAppStore", "SecurityInfo_NotarizationAppStore", "App Store"},
        {"notarizationNotarized", "SecurityInfo_NotarizationNotarized", "Notarized"},
        {"notarizationNotVerified", "SecurityInfo_NotarizationNotVerified", "Not verified by Apple"},
        {"appVerificationLabel", "SecurityInfo_AppVerificationLabel", "App verification"},
        {"securityHintPartlyInsecure", "SecurityInfo_HintPartlyInsecure", "This app comes from an identified developer, but it hasn't gone through Apple's automated safety check.\nApple reviews submitted apps for known malware."},
        {"securityHintPartlyInsecureNote", "SecurityInfo_HintPartlyInsecure_Note", "<b>What to do:</b>\nRisk is lower because the developer is identified.\nMany legitimate apps have not gone through this process.\nNo action is needed unless you have other concerns."},
        {"securityHintFullyInsecure", "SecurityInfo_HintFullyInsecure", "This app is <b>not digitally signed</b>. macOS cannot confirm who created it.\nThis is common for older apps or small independent developers."},
        {"securityHintFullyInsecureNote", "SecurityInfo_HintFullyInsecure_Note", "<b>What to do:</b>\nIf you installed it yourself from a trusted source, it's usually fine.\nIf you don't recognize it, consider removing it."},
        {"signedButNotNotarized", "SecurityInfo_SignedButNotNotarized", "Signed but not verified by Apple"},
    });
}

// Calls the members with real arguments and compares the finished English sentence. No translation
// is installed in this test, so the results come from the English texts in the table. For example,
// groupItemsSummaryForFilesCount(3, 12) starts from "%d {file|files} and %d {folder|folders}",
// puts 3 and 12 in for the two %d, takes the second word of each pair because both numbers are
// plural, and gives "3 files and 12 folders".
TEST_F(RemainsTextsTest, FormatsPutTheirArgumentsInPlace)
{
    // One name shared by the text cases, so that every expected sentence differs only in the words
    // around it.
    const QString notes = QStringLiteral("Notes");
    // Result and expected text sit side by side in one row, so a new format needs only one more
    // line. The counts used here (3 and 12, 2, 4, 7) all take the second word of a pair; the form
    // for exactly one is covered by the quit-alert test of the removal texts. The last row is the
    // one to read with care: the member takes the name first and the tag second, while the text
    // uses the tag twice, in <%@> and </%@>, before the name. Passing the two the other way round
    // would put "Notes" inside the angle brackets.
    const struct
    {
        // Filled while the array is being built, so all members have already run before the loop
        // compares the first row.
        QString got;
        // Kept as UTF-8 bytes, because several expected texts hold characters outside ASCII, such
        // as ”, ’ and …. They must be decoded as UTF-8 before the comparison.
        const char *want;
    } cases[] = {
        {T::groupItemsSummaryForFilesCount(3, 12), "3 files and 12 folders"},
        {T::noRemainsForSearchRequest(notes), "No remaining files were found for \"Notes\"."},
        {T::noExtensionsForSearchRequest(notes), "No extensions were found for \"Notes\"."},
        {T::noStartupItemsForSearchRequest(notes), "No startup programs were found for \"Notes\"."},
        {T::noApplicationsForSearchRequest(notes), "No applications were found for \"Notes\"."},
        {T::launch(notes), "Launch \"Notes\""},
        {T::lookUp(notes), "Look Up \"Notes\""},
        {T::addToSkipList(notes), "Add \"Notes\" to Skip List"},
        {T::showInFinderAliasAlertMessageForFileName(notes),
         "\"Notes\" is an alias to an existing folder. Removing the alias will not delete its content."},
        {T::showInFinderHiddenItemAlertTitleForFolderName(notes),
         "Folder ”Notes” is hidden and can be shown via Finder’s Go to Folder… feature"},
        {T::showInFinderHiddenItemAlertTitleForFileName(notes), "File ”Notes” is hidden and cannot be shown in Finder"},
        {T::folderGroupWithAppsWithAppsCount(2), "Folder with 2 applications"},
        {T::syntheticGroupWithAppsWithAppsCount(4), "Group with 4 applications"},
        {T::filesCount(7), "7 Files"},
        {T::itemsCount(7), "7 Items"},
        {T::appFileInfoUserHelpFrom(notes, QStringLiteral("b")), "Click <b>Uninstall</b> button to delete \"Notes\" completely"},
    };
    // EXPECT_EQ does not stop the test, so one wrong format still lets the remaining rows be
    // compared and reported in the same run.
    for (const auto &c : cases)
        EXPECT_EQ(c.got, QString::fromUtf8(c.want));
}

// Checks the lookup from the translation's side: the name of the table, the exact key, and then
// the filling in of arguments, which must work on the translated text just as it does on the
// English one.
TEST_F(RemainsTextsTest, TranslationsAreFoundUnderTheKeysAsWritten)
{
    // The table is named after the class, and the keys are spelled exactly as in the rows above.
    // Only two keys are supplied. The key behind aiSummaryNotEnabled is left out, and the last
    // check of this test depends on that gap, so adding it here would defeat the check. The second
    // text keeps the order of the English placeholders, tag, tag, name, because plain %@ marks
    // carry no position of their own.
    translate(QStringLiteral("AppDependenciesLocalizable"),
              {{QStringLiteral("GeneralInfo_TotalSrviceFiles"), QStringLiteral("Fichiers de l’application")},
               {QStringLiteral("GeneralInfo_appFileInfoUserHelpFromName"),
                QStringLiteral("Cliquez sur <%@>Désinstaller</%@> pour supprimer « %@ »")}});
    // If the member asked for any other spelling of GeneralInfo_TotalSrviceFiles, the entry would
    // not be found and "Application files and folders" would come back.
    EXPECT_EQ(T::totalServiceFiles(), QStringLiteral("Fichiers de l’application"));
    // Traced through the translated text: "b" fills <%@> and </%@>, giving <b>Désinstaller</b>,
    // and "Notes" fills the third mark, between the French quotation marks. The arguments are
    // given in the same order as for the English text; it is the member that arranges them for the
    // format.
    EXPECT_EQ(T::appFileInfoUserHelpFrom(QStringLiteral("Notes"), QStringLiteral("b")),
              QStringLiteral("Cliquez sur <b>Désinstaller</b> pour supprimer « Notes »"));
    // Without a translation the English text comes back, markup included.
    EXPECT_EQ(T::aiSummaryNotEnabled(),
              QStringLiteral("No summary available for this app.\n<link>Turn on Apple Intelligence</link> to learn what the app is used for."));
}

} // namespace
} // namespace purgo
