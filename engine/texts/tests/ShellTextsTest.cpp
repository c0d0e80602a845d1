// The shell's tables: the main menu, the dialogs of the application window, the rating, sharing
// and general texts, byte for byte; their formatted members; and the fixed identifiers and texts.
#include "engine/texts/ConstStrings.h"
#include "engine/texts/DialogsLocalizable.h"
#include "engine/texts/GeneralStringsLocalizable.h"
#include "engine/texts/MainMenuLocalizable.h"
#include "engine/texts/RateMeDialogLocalizable.h"
#include "engine/texts/SharingLocalizable.h"
#include "engine/texts/UIAccessibilityID.h"

#include "tests/common/TestSupport.h"
#include "tests/common/TextTablesFixture.h"

#include <QtCore/QObject>
#include <QtCore/QSet>

namespace purgo {
namespace {

// Pins the wording and keys of the shell's text tables, then the members that fill those texts in,
// so a changed character, key or argument order shows up as a failed test. The fixture-based tests
// go from plain to translated: first the raw rows, then English texts with arguments inserted,
// then some of the members after translate has replaced their keys. The ShellConstantsTest cases
// use no fixture, because they check fixed values and install no translation. A changed text has
// to be changed here too, and a new identifier needs both counts of 36 raised.
class ShellTextsTest : public test::TextsFixture
{
};

// A row holds the member's name, the key that translations use and the English text. The key can't
// be worked out from the member: startupItems is stored under "Startup Programs", with a space,
// and selectApplicationMenuItemTitle under "SelectApplication". Translations are found by key, so
// renaming a key cuts them off and leaves the English text, while a new member name does not
// affect them.
TEST_F(ShellTextsTest, MainMenuTableHoldsItsKeysAndEnglishTexts)
{
    // Look-alike characters matter here: "Preferences…" ends in the one-character ellipsis, but
    // "Uninstall Application..." in three full stops. A %@ marks where a name goes in and may
    // stand anywhere, last in "About %@" and first in "%@ Help". The Edit keys carry a path joined
    // by underscores, which keeps close names apart: "Edit_Find" is "Find", while "Edit_Find_Find"
    // is "Find…".
    test::expectRows(MainMenuLocalizable::rows(), {
        {"file", "File", "File"},
        {"edit", "Edit", "Edit"},
        {"view", "View", "View"},
        {"select", "Select", "Select"},
        {"window", "Window", "Window"},
        {"help", "Help", "Help"},
        {"checkForUpdates", "CheckForUpdates", "Check for Updates…"},
        {"checkForUpdatesNotAvailableTitle", "CheckForUpdatesNotAvailableTitle", "Checking for updates is not available"},
        {"checkForUpdatesNotAvailableMessage", "CheckForUpdatesNotAvailableMessage",
         "This system has no service that can look for a newer version of the program."},
        {"services", "Services", "Services"},
        {"hideOthers", "HideOthers", "Hide Others"},
        {"showAll", "ShowAll", "Show All"},
        {"aboutApp", "AboutApp", "About %@"},
        {"rateApp", "RateApp", "Rate %@"},
        {"hideApp", "HideApp", "Hide %@"},
        {"quitApp", "QuitApp", "Quit %@"},
        {"helpApp", "HelpApp", "%@ Help"},
        {"preferences", "Preferences", "Preferences…"},
        {"settings", "Settings", "Settings…"},
        {"share", "Share", "Share"},
        {"rescan", "Rescan", "Rescan"},
        {"uninstallApplication", "UninstallApplication", "Uninstall Application..."},
        {"resetApplication", "ResetApplication", "Reset Application..."},
        {"revealInFinder", "RevealInFinder", "Show in Finder"},
        {"getInfo", "GetInfo", "Get Info"},
        {"applications", "Applications", "Applications"},
        {"extensions", "Extensions", "Extensions"},
        {"remains", "Remains", "Remaining Files"},
        {"defaultApplications", "Default Applications", "Open With"},
        {"startupItems", "Startup Programs", "Startup Programs"},
        {"updaterMenuItemTitle", "UpdaterMenuItemTitle", "Updates"},
        {"allApplications", "AllApplications", "All Applications"},
        {"allRemains", "AllRemains", "All Remaining Files"},
        {"incompatibleApplications", "IncompatibleApplications", "Incompatible Applications"},
        {"selectedApplications", "SelectedApplications", "Selected Applications"},
        {"selectedRemains", "SelectedRemains", "Selected Remaining Files"},
        {"removalHistory", "RemovalHistory", "Removal History"},
        {"helpDesk", "HelpDesk", "Help Desk"},
        {"selectApplicationMenuItemTitle", "SelectApplication", "Select Application"},
        {"selectRemains", "SelectRemains", "Select Remaining Files"},
        {"selectAllExtensions", "SelectAllExtensions", "Select Extensions"},
        {"selectAllServiceFilesMenuItemTitle", "SelectAllServiceFilesMenuItemTitle", "Select All Service Files"},
        {"deselectAll", "DeselectAll", "Deselect All"},
        {"selectAllRemains", "SelectAllRemains", "Select All Remaining Files"},
        {"selectAllApplications", "SelectAllApplications", "Select All Applications"},
        {"deselectApplicationMenuItemTitle", "DeselectApplication", "Deselect Application"},
        {"resetAllApplications", "ResetAllApplications", "Reset All Applications"},
        {"selectAllExtensionCategory", "SelectAllExtensionCategory", "Select All %@"},
        {"close", "Close", "Close"},
        {"minimize", "Minimize", "Minimize"},
        {"enterFullScreen", "EnterFullScreen", "Enter Full Screen"},
        {"exitFullScreen", "ExitFullScreen", "Exit Full Screen"},
        {"howToUseThisFeature", "HowToUseThisFeature", "How to use this feature?"},
        {"updateApplicationsData", "UpdateApplicationsData", "Update Applications Data"},
        {"createReport", "CreateReport", "Create Report"},
        {"resetUserDefaults", "ResetUserDefaults", "Reset UserDefaults"},
        {"news", "News", "News"},
        {"showNewsAutomatically", "ShowNewsAutomatically", "Show News Automatically"},
        {"contactUs", "ContactUs", "Contact Us..."},
        {"editCut", "Edit_Cut", "Cut"},
        {"editCopy", "Edit_Copy", "Copy"},
        {"editPaste", "Edit_Paste", "Paste"},
        {"editPasteAndMatchStyle", "Edit_PasteAndMatchStyle", "Paste and Match Style"},
        {"editDelete", "Edit_Delete", "Delete"},
        {"editSelectAll", "Edit_SelectAll", "Select All"},
        {"editFind", "Edit_Find", "Find"},
        {"editFindFind", "Edit_Find_Find", "Find…"},
        {"editFindAndReplace", "Edit_Find_FindAndReplace", "Find and Replace…"},
        {"editFindNext", "Edit_Find_FindNext", "Find Next"},
        {"editFindPrevious", "Edit_Find_FindPrevious", "Find Previous"},
        {"editUseSelectionForFind", "Edit_Find_UseSelectionForFind", "Use Selection for Find"},
        {"editJumpToSelection", "Edit_Find_JumpToSelection", "Jump to Selection"},
        {"editSpellingAndGrammar", "Edit_SpellingAndGrammar", "Spelling and Grammar"},
        {"editShowSpellingAndGrammar", "Edit_SpellingAndGrammar_ShowSpellingAndGrammar", "Show Spelling and Grammar"},
        {"editCheckDocumentNow", "Edit_SpellingAndGrammar_CheckDocumentNow", "Check Document Now"},
        {"editCheckSpellingWhileTyping", "Edit_SpellingAndGrammar_CheckSpellingWhileTyping", "Check Spelling While Typing"},
        {"editCheckGrammarWithSpelling", "Edit_SpellingAndGrammar_CheckGrammarWithSpelling", "Check Grammar With Spelling"},
        {"editCorrectSpellingAutomatically", "Edit_SpellingAndGrammar_CorrectSpellingAutomatically", "Correct Spelling Automatically"},
        {"editSubstitutions", "Edit_Substitutions", "Substitutions"},
        {"editShowSubstitutions", "Edit_Substitutions_ShowSubstitutions", "Show Substitutions"},
        {"editSmartCopyPaste", "Edit_Substitutions_SmartCopyPaste", "Smart Copy/Paste"},
        {"editSmartQuotes", "Edit_Substitutions_SmartQuotes", "Smart Quotes"},
        {"editSmartDashes", "Edit_Substitutions_SmartDashes", "Smart Dashes"},
        {"editSmartLinks", "Edit_Substitutions_SmartLinks", "Smart Links"},
        {"editDataDetectors", "Edit_Substitutions_DataDetectors", "Data Detectors"},
        {"editTextReplacement", "Edit_Substitutions_TextReplacement", "Text Replacement"},
        {"editTransformations", "Edit_Transformations", "Transformations"},
        {"editMakeUpperCase", "Edit_Transformations_MakeUpperCase", "Make Upper Case"},
        {"editMakeLowerCase", "Edit_Transformations_MakeLowerCase", "Make Lower Case"},
        {"editCapitalize", "Edit_Transformations_Capitalize", "Capitalize"},
        {"editSpeech", "Edit_Speech", "Speech"},
        {"editStartSpeaking", "Edit_Speech_StartSpeaking", "Start Speaking"},
        {"editStopSpeaking", "Edit_Speech_StopSpeaking", "Stop Speaking"},
    });
}

// The row "SelectedGroupHasMainBundle_Message" has no member name in its first column. Its text is
// still reachable, through selectedGroupHasMainBundleWithFolderName, whose finished sentence is
// checked further down among the formatted members.
TEST_F(ShellTextsTest, DialogsTableHoldsItsKeysAndEnglishTexts)
{
    // Two notations besides %@ occur in this table. Numbered placeholders such as %2$@ let a
    // sentence use its arguments in another order than they are handed over. A group in braces
    // holds singular and plural divided by a bar, and the count picks a side: "%lu {web browser
    // needs|web browsers need}" becomes "3 web browsers need" for 3. Button keys name a role, not
    // an action: "Cancel" is the Default button of the partial-selection alert but the Alternate
    // one of the full-selection alert.
    test::expectRows(DialogsLocalizable::rows(), {
        {"finderAlertAboutApplicationsTitle", "FinderAlert_AboutApplications_Title", "Uninstalling Applications"},
        {"finderAlertAboutApplicationsText", "FinderAlert_AboutApplications_Text", "Uninstalling applications requires your confirmation in Finder.\nPlease confirm the removal."},
        {"finderAlertAboutItemsTitle", "FinderAlert_AboutItems_Title", "Items Removal"},
        {"finderAlertAboutItemsText", "FinderAlert_AboutItems_Text", "Uninstalling applications, system files, or extensions requires your confirmation in Finder.\nPlease confirm the removal."},
        {"finderAlertConfirmButtonTitle", "FinderAlert_Button_Confirm", "Confirm"},
        {"finderAlertCancelButtonTitle", "FinderAlert_Button_Cancel", "Cancel"},
        {"appUninstallDialogTitle", "AppUninstallDialog_Title", "Select application"},
        {"appUninstallDialogPromt", "AppUninstallDialog_Promt", "Select"},
        {"appUninstallResultDialogTitleAboutCantUninstall", "AppUninstallResultDialog_Title_CantUninstall", "Cannot uninstall the application"},
        {"appUninstallResultDialogTitleAboutCantReset", "AppUninstallResultDialog_Title_CantReset", "Unable to reset the application"},
        {"appUninstallResultDialogMessageAboutCantResetWithAppName", "AppUninstallResultDialog_Message_CantReset", "No service files were detected for the application \"%@\". There is nothing to remove to reset the application."},
        {"appUninstallResultDialogTextCantUninstallOurselfAppWithName", "AppUninstallResultDialog_TextCantUninstallOurself", "\"%@\" cannot be modified or deleted because it is required by itself ;) "},
        {"appUninstallResultDialogText_ifYouWantToUninstallItselfInstructionAppWithName", "AppUninstallResultDialog_Text_ifYouWantToUninstallItselfInstruction", "If you want to uninstall %@ take these simple steps:\n1. Open the Advanced tab in the app’s Preferences\n2. Scroll down to show the uninstalling section\n3. Click on Remove"},
        {"appUninstallResultDialogText_ifYouWantToUninstallItselfInstructionLPSettingsAppWithName", "AppUninstallResultDialog_Text_ifYouWantToUninstallItselfInstruction_LKSettings", "If you want to uninstall %@ take these simple steps:\n1. Open the Advanced tab in the app’s Settings\n2. Scroll down to show the uninstalling section\n3. Click on Remove"},
        {"appUninstallResultDialogTextThatOSXRequiredAppWithName", "AppUninstallResultDialog_TextOSXRequiredAppName", "\"%@\" cannot be modified or deleted because it is required by macOS."},
        {"appUninstallResultDialogDefaultButtonTitle", "AppUninstallResultDialog_Button_OK", "OK"},
        {"selectedGroupHasSystemOrSkipApplicationsAlertTitle", "SelectedGroupHasSystemOrSkipApplicationsAlert_Title", "Not all contents of the folder can be deleted."},
        {"selectedGroupHasSystemOrSkipApplicationsAlertMessageWithFolderName", "SelectedGroupHasSystemOrSkipApplicationsAlert_Message", "The folder contains system applications or applications from the Skip List.\nThe folder \"%@\" cannot be removed."},
        {nullptr, "SelectedGroupHasMainBundle_Message", "The folder \"%2$@\" cannot be removed.\nThe folder contains %1$@."},
        {"selectedGroupHasSystemOrSkipApplicationsAlertDefaultButtonTitle", "SelectedGroupHasSystemOrSkipApplicationsAlert_Button_Default", "OK"},
        {"selectedGroupHasSystemOrSkipApplicationsAlertAlternateButtonTitle", "SelectedGroupHasSystemOrSkipApplicationsAlert_Button_Alternate", "Show in Finder"},
        {"partialSelectionWithCommonFilesAlertTitle", "PartialSelectionWithCommonFilesAlert_Title", "Confirm the selection of common service files"},
        {"partialSelectionWithCommonFilesAlertMessage", "PartialSelectionWithCommonFilesAlert_Message", "The selected service files are used by other applications.\nWould you like to select common files for removal?"},
        {"partialSelectionWithCommonFilesAlertDefaultButtonTitle", "PartialSelectionWithCommonFilesAlert_Button_Default", "Cancel"},
        {"partialSelectionWithCommonFilesAlertAlternateButtonTitle", "PartialSelectionWithCommonFilesAlert_Button_Alternate", "Select"},
        {"fullSelectionWithCommonFilesAlertTitle", "FullSelectionWithCommonFilesAlert_Title", "Confirm the selection of common service files"},
        {"fullSelectionWithCommonFilesAlertMessageAboutApp", "FullSelectionWithCommonFilesAlert_Message_AboutApp", "The service files of the selected application are used by other applications, would you like to select common files for removal?."},
        {"fullSelectionWithCommonFilesAlertMessageAboutGroup", "FullSelectionWithCommonFilesAlert_Message_AboutGroup", "The service files of the selected group are used by other applications, would you like to select common files for removal?"},
        {"fullSelectionWithCommonFilesAlertDefaultButtonTitle", "FullSelectionWithCommonFilesAlert_Button_Default", "Keep Common Service Files"},
        {"fullSelectionWithCommonFilesAlertAlternateButtonTitle", "FullSelectionWithCommonFilesAlert_Button_Alternate", "Cancel"},
        {"fullSelectionWithCommonFilesAlertOtherButtonTitle", "FullSelectionWithCommonFilesAlert_Button_Other", "Select All Service Files"},
        {"closeAlertForRemoveFromNotificationTitle", "CloseAlertForRemoveFromNotification_Title", "Would you like to scan all applications on your disk?"},
        {"closeAlertForRemoveFromNotificationMessageForAppName", "CloseAlertForRemoveFromNotification_Message", "Launch %@ to find application service files and other remaining files."},
        {"closeAlertForRemoveFromNotificationDoNotShowAgainCheckbox", "CloseAlertForRemoveFromNotification_Checkbox_DoNotShowAgain", "Do not show this message again"},
        {"closeAlertForRemoveFromNotificationDefaultButtonTitle", "CloseAlertForRemoveFromNotification_Button_Default", "Yes"},
        {"closeAlertForRemoveFromNotificationAlternateButtonTitle", "CloseAlertForRemoveFromNotification_Button_Alternate", "No"},
        {"closeWebBrowsersAlertTitleWithBrowserName", "CloseWebBrowser_TitleForOne", "Web browser “%@” needs to be closed before the extensions removal"},
        {"closeWebBrowsersAlertMessageWithBrowserName", "CloseWebBrowser_MessageForOne", "Quit %@ and click Continue to remove the selected extensions."},
        {"closeWebBrowsersAlertTitleWithBrowsersCount", "CloseWebBrowser_TitleForMany", "%lu {web browser needs|web browsers need} to be closed before Extensions removal"},
        {"closeWebBrowsersAlertMessageForManyBrowsers", "CloseWebBrowser_MessageForMany", "Quit web browsers and click Continue to remove the selected extensions."},
        {"closeWebBrowsersAlertContinueButton", "CloseWebBrowser_Button_Continue", "Continue"},
        {"closeWebBrowsersAlertCancelButton", "CloseWebBrowser_Button_Cancel", "Cancel"},
        {"moveToApplicationsAlertTitleWithAppName", "MoveToApplications_Title", "Move %@ to the Applications folder"},
        {"moveToApplicationsAlertMessageWithAppName", "MoveToApplications_Message", "You have to move %@ into the Applications folder in order to use the application"},
        {"moveToApplicationCancelButtonTitle", "MoveToApplications_Buttton_Cancel", "Cancel"},
        {"moveToApplicationLaterButtonTitle", "MoveToApplications_Buttton_Later", "Later"},
        {"moveToApplicationMoveButtonTitle", "MoveToApplications_Buttton_Move", "Move to the Applications folder"},
        {"moveToApplicationDonotShowAgainButtonTitle", "MoveToApplications_Buttton_DonotShowAgain", "Do not show this message again"},
        {"moveToApplicationsFailedTitleWithAppName", "MoveToApplications_Failed_Title", "%@ could not be moved to the Applications folder"},
        {"moveToApplicationsFailedMessageWithAppName", "MoveToApplications_Failed_Message",
         "The copy could not be made. You can move %@ into the Applications folder yourself and open it from there."},
        {"moveToApplicationsNotStartedTitleWithAppName", "MoveToApplications_NotStarted_Title", "%@ was moved to the Applications folder"},
        {"moveToApplicationsNotStartedMessageWithAppName", "MoveToApplications_NotStarted_Message",
         "The moved copy could not be started. Open %@ from the Applications folder."},
        {"defaultApplicationChangedTitleFor", "DefaultApplicationChanged_Title", "Default application for \"%@\" {extension has|extensions have} changed"},
        {"defaultApplicationChangedMessageFor", "DefaultApplicationChanged_Message", "You have chosen \"%@\" to open \"%@\" files."},
        {"confirmDndRemovingCommonFilesDialogTitle", "DnD_Confirm_Remove_CommonFiles_Title", "Confirm the removal of common service files"},
        {"confirmDndRemovingCommonFilesDialogMessage", "DnD_Confirm_Remove_CommonFiles_Message", "The service files of the selected application are used by other applications, all common files will be removed."},
        {"confirmDndRemovingCommonFilesDialogConfirmButton", "DnD_Confirm_Remove_CommonFiles_ConfirmButton", "Confirm"},
        {"singleCopyCheckFailedTitle", "SingleCopyCheckFailed_Title", "Purgo Cannot Start"},
        {"singleCopyCheckFailedText", "SingleCopyCheckFailed_Text",
         "Purgo cannot make sure that it runs only once for you, so it does not start: two copies would remove and restore the same files at once.\n\n%@"},
    });
}

// The sharing table keeps separate rows even where the English is the same: "PurgoPro_Twitter" and
// "TwitterMessage_PaidEdition" hold equal texts. They can't simply be merged, because a
// translation is given per key and may differ between them.
TEST_F(ShellTextsTest, RatingSharingAndGeneralTablesHoldTheirKeysAndEnglishTexts)
{
    // The window title and the message need the application's name as an argument, whereas the two
    // button texts are complete as they stand. The line breaks belong to the message, including
    // the blank line before its last sentence.
    test::expectRows(RateMeDialogLocalizable::rows(), {
        {"windowTitleWithAppName", "Window_Title", "Rate %@"},
        {"messageForAppName", "Message", "Thank you for your like! We have accepted your reply for Quillory's app rating.\nWould you mind taking a moment to rate %@ on the App Store?\n\nYour support is appreciated."},
        {"noButtonTitle", "Button_No_Title", "No, thanks"},
        {"yesButtonTitle", "Button_Yes_Title", "Rate me"},
    });
    // "Show in Finder" also stands in the main menu table and in the dialogs table under other
    // keys, so a change of wording here does not reach those.
    test::expectRows(GeneralStringsLocalizable::rows(), {
        {"revealInFinderButtonToolTip", "RevealInFinderButton_ToolTip", "Show in Finder"},
        {"readMore", "ReadMore", "Read More"},
    });
    // The two rows without a member name are the free and the paid tweet. One member,
    // twitterMessage, serves both and picks the key by its last argument: true gives "It’s
    // amazing!", false gives "It is amazing and free!". The placeholders are numbered, so a
    // translation may reorder them or leave one out. The free and paid Facebook texts already do
    // the latter: their members take a link, but the English shows %1$@ alone.
    test::expectRows(SharingLocalizable::rows(), {
        {"twitterMessageFormerEdition", "TwitterMessage_FormerEdition", "You should try %1$@ from %2$@. It is an awesome Mac cleaning tool %3$@"},
        {nullptr, "TwitterMessage_FreeEdition", "You should try %1$@ from %2$@. It is amazing and free! %3$@"},
        {nullptr, "TwitterMessage_PaidEdition", "You should try %1$@ from %2$@. It’s amazing! %3$@"},
        {"facebookMessageFormerEdition", "FacebookMessage_FormerEdition", "%1$@! What an amazing Mac utility to clean up unneeded apps, service files, and extensions. You should try it. It is free"},
        {"facebookMessageFreeEdition", "FacebookMessage_FreeEdition", "%1$@. What an amazing tool to clean up a Mac from unneeded apps, service files, and extensions. You should try it. It’s free!"},
        {"facebookMessagePaidEdition", "FacebookMessage_PaidEdition", "%1$@. What an amazing tool to clean up your unneeded apps, service files, and extensions. You should try it!"},
        {"emailSubjectFormerEdition", "EmailSubject_FormerEdition", "I have found a great tool for Mac - %1$@"},
        {"emailSubjectFreeEdition", "EmailSubject_FreeEdition", "I have found a great free tool for Mac - %1$@"},
        {"emailSubjectPaidEdition", "EmailSubject_PaidEdition", "I have found a great tool for Mac - %1$@"},
        {"emailBodyPaid", "EmailBody_Paid", "Hi,\n\n I thought you may be interested in a great Mac cleaning software tool. I am using %1$@ and it is amazing. Check it by the following link: %2$@\n\nThanks!"},
        {"emailBodyFree", "EmailBody_Free", "Hi,\n\n I thought you may be interested in a great Mac cleaning software tool. I am using %1$@ and it is amazing. Check it by the following link: %2$@\n\nP.S. It is free!\n\nThanks!"},
        {"purgoProTwitter", "PurgoPro_Twitter", "You should try %1$@ from %2$@. It’s amazing! %3$@"},
        {"purgoProFacebook", "PurgoPro_Facebook", "%1$@. What an amazing tool to clean up your unneeded apps, service files, and extensions. You should try it!"},
        {"purgoProEmailSubject", "PurgoPro_EmailSubject", "I have found a great tool for Mac - %1$@"},
    });
}

// Guards against a name being read as part of the format. Code that replaced placeholders one
// after another in the growing text would fail on the default-application message: once the name
// has taken the place of the first %@, the next %@ found would be the one inside the name, and
// "txt" would land there instead of before "files".
TEST_F(ShellTextsTest, FormattedMembersInsertNamesAsArgumentsNeverAsFormats)
{
    // Contains a percent sign followed by a space, a %@ and a %d, the last two being real
    // placeholders if the name were ever taken for a format. "About %@" has to give "About 100%
    // Clean %@ %d", with all three left alone.
    const QString name = QStringLiteral("100% Clean %@ %d");
    // The text is a finished QString, so the members run while the array is being built, before
    // the loop starts. That is enough here because this test installs no translation; a case that
    // needs one first has to delay the call, as the function objects in SmallTablesTest do.
    struct Row { const char *what; QString text; QString expected; };
    // The main bundle row guards an order that is easy to swap: the member takes the folder and
    // then the application, but in the format the application is %1$@ and the folder %2$@. The
    // counts differ in visibility. The 3 browsers are printed and choose the plural, the 4 in the
    // default-application title only turns "extension has" into "extensions have", and the 4 given
    // to the message leaves no trace in English.
    const Row rows[] = {
        {"about", MainMenuLocalizable::aboutApp(name), QStringLiteral("About 100% Clean %@ %d")},
        {"help puts the name first", MainMenuLocalizable::helpApp(name), QStringLiteral("100% Clean %@ %d Help")},
        {"quit", MainMenuLocalizable::quitApp(QStringLiteral("Purgo")), QStringLiteral("Quit Purgo")},
        {"category", MainMenuLocalizable::selectAllExtensionCategory(QStringLiteral("Widgets")), QStringLiteral("Select All Widgets")},
        {"rate window", RateMeDialogLocalizable::windowTitleWithAppName(name), QStringLiteral("Rate 100% Clean %@ %d")},
        {"main bundle: application second in the arguments, first in the parameters",
         DialogsLocalizable::selectedGroupHasMainBundleWithFolderName(QStringLiteral("Tools"), QStringLiteral("Purgo")),
         QStringLiteral("The folder \"Tools\" cannot be removed.\nThe folder contains Purgo.")},
        {"required by itself keeps its final space",
         DialogsLocalizable::appUninstallResultDialogTextCantUninstallOurselfAppWithName(QStringLiteral("Purgo")),
         QStringLiteral("\"Purgo\" cannot be modified or deleted because it is required by itself ;) ")},
        {"browsers count", DialogsLocalizable::closeWebBrowsersAlertTitleWithBrowsersCount(3),
         QStringLiteral("3 web browsers need to be closed before Extensions removal")},
        {"default application title shows the extension only",
         DialogsLocalizable::defaultApplicationChangedTitleFor(QStringLiteral("txt"), 4),
         QStringLiteral("Default application for \"txt\" extensions have changed")},
        {"default application message", DialogsLocalizable::defaultApplicationChangedMessageFor(name, QStringLiteral("txt"), 4),
         QStringLiteral("You have chosen \"100% Clean %@ %d\" to open \"txt\" files.")},
        {"e-mail body keeps the space after the blank line", SharingLocalizable::emailBodyFree(name, QStringLiteral("https://x.example/")),
         QStringLiteral("Hi,\n\n I thought you may be interested in a great Mac cleaning software tool. I am using 100% Clean %@ %d "
                        "and it is amazing. Check it by the following link: https://x.example/\n\nP.S. It is free!\n\nThanks!")},
        {"paid tweet", SharingLocalizable::twitterMessage(QStringLiteral("#P"), QStringLiteral("@Q"), QStringLiteral("L"), true),
         QStringLiteral("You should try #P from @Q. It’s amazing! L")},
        {"free tweet", SharingLocalizable::twitterMessage(QStringLiteral("#P"), QStringLiteral("@Q"), QStringLiteral("L"), false),
         QStringLiteral("You should try #P from @Q. It is amazing and free! L")},
        {"former tweet", SharingLocalizable::twitterMessageFormerEdition(name, QStringLiteral("@Q"), QStringLiteral("L")),
         QStringLiteral("You should try 100% Clean %@ %d from @Q. It is an awesome Mac cleaning tool L")},
        {"facebook takes the link but shows only the name",
         SharingLocalizable::facebookMessagePaidEdition(QStringLiteral("P"), QStringLiteral("L")),
         QStringLiteral("P. What an amazing tool to clean up your unneeded apps, service files, and extensions. You should try it!")},
    };
    // The rows are independent, and EXPECT_EQ does not end the test, so one wrong text doesn't
    // hide the results of the rows after it.
    for (const Row &row : rows) {
        // All rows share the one expectation below; without this trace a failure would show two
        // texts but not say which case they belong to.
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.text, row.expected);
    }
}

// Shows what a translation may do that the English text does not: put the name elsewhere and print
// arguments that English leaves out. This is why the members have to pass such arguments along.
// Dropping the link from facebookMessageFreeEdition because the English ignores it would break
// this test.
TEST_F(ShellTextsTest, TranslationsMayMoveTheNameAndUseTheHiddenArguments)
{
    // Replaces two keys, one with a placeholder and one without, and leaves the rest of the table
    // alone so that an untranslated key can be checked beside them. The names are those of the key
    // column, "HelpApp" and not helpApp.
    translate(QStringLiteral("MainMenuLocalizable"), {{QStringLiteral("HelpApp"), QStringLiteral("Aide de %@")},
                                                     {QStringLiteral("Remains"), QStringLiteral("Fichiers restants")}});
    // The name moves from the front of "%@ Help" to the end of "Aide de %@". That works only if
    // the member fills in the translated format; joining the name and a word in code would fix the
    // English order for every language.
    EXPECT_EQ(MainMenuLocalizable::helpApp(QStringLiteral("Purgo")), QStringLiteral("Aide de Purgo"));
    EXPECT_EQ(MainMenuLocalizable::remains(), QStringLiteral("Fichiers restants"));
    // English steps in key by key, not table by table: this table has a translation, but none for
    // "RevealInFinder". A partly translated table therefore shows both languages side by side.
    EXPECT_EQ(MainMenuLocalizable::revealInFinder(), QStringLiteral("Show in Finder")) << "untranslated keys keep English";

    // The English text under this key uses %1$@ alone. The translation asks for %2$@ as well, so
    // "L", the link, becomes visible and the result is "P : L".
    translate(QStringLiteral("SharingLocalizable"), {{QStringLiteral("FacebookMessage_FreeEdition"), QStringLiteral("%1$@ : %2$@")}});
    EXPECT_EQ(SharingLocalizable::facebookMessageFreeEdition(QStringLiteral("P"), QStringLiteral("L")), QStringLiteral("P : L"));
    // In English the count only chooses between "extension has" and "extensions have". This
    // translation prints it with %2$d and has no brace group, so the count must reach the format
    // as a real second argument and not be used up in picking a plural form.
    translate(QStringLiteral("DialogsLocalizable"),
              {{QStringLiteral("DefaultApplicationChanged_Title"), QStringLiteral("%2$d extension(s) « %1$@ »")}});
    // "txt" is argument one and 2 is argument two; the numbers in the placeholders, not their
    // places in the text, decide which goes where, so the count comes out first.
    EXPECT_EQ(DialogsLocalizable::defaultApplicationChangedTitleFor(QStringLiteral("txt"), 2), QStringLiteral("2 extension(s) « txt »"));
}

TEST(ShellConstantsTest, FixedTexts)
{
    EXPECT_EQ(ConstStrings::reportFolderName(), QStringLiteral("PurgoReport"));
    // ByteCountFormatterManager::unitDescription answers with the same dash for a unit it does not
    // know. The two are checked separately, so changing one does not change the expectation for
    // the other.
    EXPECT_EQ(ConstStrings::unknownOrDidNotCountableSize(), QStringLiteral("-"));
    EXPECT_EQ(ConstStrings::undisplayableSortMenuTitle(), QStringLiteral("Sort"));
}

// Checks the identifiers by rule instead of against a second copy of the list: a value must carry
// the common prefix, be unique and follow from its member's name. Exceptions are gathered by name
// and compared at the end, so the test fails for a new exception and also when a known one is
// brought into line.
TEST(ShellConstantsTest, AccessibilityIdentifiersAreUniqueFixedAndTwoCarryOtherNames)
{
    // The order of this list matters below: the first and last entries are checked by name, and
    // the exceptions are compared in the order in which the loop meets them.
    const auto all = UIAccessibilityID::all();
    // Asserts instead of expecting, because front and back in the next checks have no defined
    // result on an empty list. A wrong count ends the test here.
    ASSERT_EQ(all.size(), 36u);
    // Compares the characters; member is a plain character pointer, and EXPECT_EQ would compare
    // addresses.
    EXPECT_STREQ(all.front().member, "windowMain");
    EXPECT_STREQ(all.back().member, "buttonRateComplaint");
    // A set drops repeats, so after 36 insertions a size below 36 means that at least two entries
    // share a value.
    QSet<QString> values;
    QStringList renamed;
    for (const UIAccessibilityID::Entry &entry : all) {
        // No length is passed, so a stored value has to end in a zero character; otherwise the
        // conversion would read on past it.
        const QString value = QString::fromUtf16(entry.value);
        SCOPED_TRACE(value.toStdString());
        // Also secures the cut made below, which skips these five characters without looking at
        // them when the value has no dash.
        EXPECT_TRUE(value.startsWith(QStringLiteral("uaid:")));
        // Compares two yes-or-no answers, so the rule holds in both directions: a menu item must
        // have the "MenuBar-" part, and any other element must not. For windowMain both sides are
        // false, for menuItemAboutApp both are true.
        EXPECT_EQ(value.startsWith(QStringLiteral("uaid:MenuBar-")), QByteArray(entry.member).startsWith("menuItem"));
        values.insert(value);
        // Apart from the menu entries, a value is its member's words, the kind moved to the end.
        const QString member = QString::fromLatin1(entry.member);
        // In "uaid:MenuBar-AboutAppMenuItem" the dash is at index 12, so the word starts at 13 and
        // is "AboutAppMenuItem". Without a dash the index is -1 and the 5 characters of "uaid:"
        // are skipped, which turns "uaid:MainWindow" into "MainWindow". A dash in a value outside
        // the menus would cut off too much and make the entry look renamed.
        const qsizetype dash = value.indexOf(u'-');
        // With the "MenuBar-" part gone, menu entries can be held to the same naming rule as the
        // other elements.
        const QString word = value.mid(dash >= 0 ? dash + 1 : 5);
        // Starts as false, so a member that begins with none of the kinds below is reported as
        // renamed. A new kind of element has to be added to the loop's list.
        bool matches = false;
        // None of these words begins with another, so at most one fits a member and a later round
        // can't overwrite the result of a match. They are spelled as in the members, since
        // startsWith is case-sensitive.
        for (const char *kind : {"window", "label", "indicator", "button", "switchElement", "textField", "tableView", "menuItem"}) {
            const QString prefix = QString::fromLatin1(kind);
            if (member.startsWith(prefix)) {
                QString kindWord = prefix;
                // Raises the first letter alone and keeps inner capitals, so "switchElement"
                // becomes "SwitchElement", the form the kind takes at the end of a value.
                kindWord[0] = kindWord[0].toUpper();
                // Leaves "Main" for windowMain and "AboutApp" for menuItemAboutApp.
                const QString rest = member.mid(prefix.size());
                // The kind is added unless the rest already ends with it, so it is never doubled.
                // "Main" becomes "MainWindow", the word cut from "uaid:MainWindow". For
                // buttonShowSelectedItems the rule asks for "ShowSelectedItemsButton", but the
                // value has "RemoveSelectedItemsButton", so the result is false.
                matches = word == (rest.endsWith(kindWord) ? rest : rest + kindWord);
            }
        }
        // Collects the name and goes on, so that a single comparison after the loop can show all
        // exceptions together.
        if (!matches)
            renamed.append(member);
    }
    // Has to change together with the count asserted at the start; the exceptions were inserted
    // too, so they count towards uniqueness like the rest.
    EXPECT_EQ(values.size(), 36) << "identifiers are unique";
    // The comparison covers order as well as content, so moving one of these two entries past the
    // other in the table also fails here.
    EXPECT_EQ(renamed, (QStringList{QStringLiteral("indicatorSizeCalculion"), QStringLiteral("buttonShowSelectedItems")}));
    // The naming rule can't vouch for the two exceptions, so their values are written out. By the
    // rule indicatorSizeCalculion would give "SizeCalculionIndicator".
    EXPECT_EQ(UIAccessibilityID::indicatorSizeCalculion(), QStringLiteral("uaid:ScanCalculationIndicator"));
    EXPECT_EQ(UIAccessibilityID::buttonShowSelectedItems(), QStringLiteral("uaid:RemoveSelectedItemsButton"));
    // Spells out one menu identifier in full, as a fixed example of the parts in order: common
    // prefix, menu part, the member's own words, kind.
    EXPECT_EQ(UIAccessibilityID::menuItemAboutApp(), QStringLiteral("uaid:MenuBar-AboutAppMenuItem"));
}

// The identifier ends up in the element's objectName, where this test reads it back. A plain
// QObject is enough for that, with no window or widget.
TEST(ShellConstantsTest, SetSafeAccessibilityIdentifierNamesTheElementAndAcceptsNull)
{
    QObject element;
    setSafeAccessibilityIdentifier(&element, UIAccessibilityID::windowMain());
    EXPECT_EQ(element.objectName(), QStringLiteral("uaid:MainWindow"));
    // There is nothing to compare: the check is that the call returns. Using the element without
    // testing for null first would crash the test here.
    setSafeAccessibilityIdentifier(nullptr, UIAccessibilityID::windowMain());
}

} // namespace
} // namespace purgo
