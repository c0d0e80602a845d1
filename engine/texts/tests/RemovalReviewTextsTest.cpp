// The removal review panel's texts and the members that choose among them.
#include "engine/texts/SelectedFilesLocalizable.h"
#include "engine/texts/TextTable.h"
#include "engine/files/PathsGenerator.h"
#include "foundation/base/LocalizationManager.h"
#include "foundation/base/SmallUtilities.h"
#include "platform/Bundle.h"
#include "platform/PropertyList.h"

#include "tests/common/TestSupport.h"
#include "tests/common/TextTablesFixture.h"

#include <optional>

namespace purgo {
namespace {

using L = SelectedFilesLocalizable;

// An empty subclass, so that these tests report under a suite name of their own. Set-up and shared
// state such as m_bundle come from TextsFixture, and googletest builds a fresh object for each
// TEST_F.
class RemovalReviewTextsTest : public test::TextsFixture
{
};

// Pins the whole table, so adding, renaming or rewording a text means changing the matching row
// here as well. The other tests then check the filled-in results of only some of these rows.
TEST_F(RemovalReviewTextsTest, TableHoldsItsKeysAndEnglishTexts)
{
    // Each row gives a member name, the lookup key and the English text. The name is nullptr for
    // texts that members pick by count or state, such as the two keys behind
    // successfulyUpdatedItems. Member and key spellings differ in places (UPSettings against
    // UKSettings, WasntRemove against Wasntremove) and must stay as they are, because translations
    // are found by key. In the texts %d takes a count, %@ takes a string, and {one|many} follows
    // the count before it: "%d {item|items}" with 3 becomes "3 items".
    test::expectRows(L::rows(), {
        {"dialogTitleAtStart", "Start_DialogTitle", "Review and confirm removal of selected items"},
        {"dialogTitleAtStartForUpdate", "Start_DialogTitle_Update", "Review and confirm updates"},
        {"dialogTitleAtStartForRemoveFromNotification", "Start_DialogTitle_RemoveFromNotification", "Review and confirm removal of remaining files"},
        {"dialogTitleAtStartForRemoveFromNotificationWhenAllFilesRemoved", "Start_DialogTitle_RemoveFromNotification_AllFilesRemoved", "Press the “Scan” button to uninstall other applications."},
        {nullptr, "DialogTitle_RemoveFromNotification_FullyRemovedAtStart", "Uninstallation completed"},
        {nullptr, "DialogTitle_RemoveFromNotification_SuccessfullyRemoved", "<b>%d {item|items}</b> {was|were} successfully removed"},
        {nullptr, "DialogTitle_RemoveFromNotification_Normal", "<b>%d {item|items}</b> detected for removal"},
        {"removeAtStart", "Start_Remove", "Remove"},
        {"closeAtStart", "Start_Close", "Cancel"},
        {"closeAtStartForRemoveFromNotification", "Start_Close_RemoveFromNotification", "Close"},
        {"scan", "Scan", "Scan"},
        {"dialogTitleDuringRemove", "DuringRemove_DialogTitle", "Removing selected items..."},
        {"dialogTitleDuringUpdate", "DuringUpdate_DialogTitle", "Updating selected items..."},
        {"stopDuringRemove", "DuringRemove_Stop", "Stop"},
        {"cannotStopDuringRemove", "DuringRemove_CannotStop", "Can’t Stop Now"},
        {"stopCameTooLateForRemove", "CompleteRemove_StopTooLate", "Too late to stop: all removed."},
        {"stopCameTooLateForUpdate", "CompleteUpdate_StopTooLate", "Too late to stop: all updated."},
        {"dialogTitleAfterPartialRemoveStopped", "PartialRemove_DialogTitle_Stopped", "Removal process was stopped"},
        {"startupProgramsLeftSwitchedOffAfterStop", "PartialRemove_Stopped_LeftSwitchedOff", "Switched off before the stop and not back on: %@"},
        {"dialogTitleAfterPartialUpdateStopped", "PartialUpdate_DialogTitle_Stopped", "Update process was stopped"},
        {"dialogTitleAfterPartialRemoveWithErrors", "PartialRemove_DialogTitle_WithErrors", "Removal process completed, some items were not removed"},
        {"dialogTitleAfterPartialUpdateWithErrors", "PartialUpdate_DialogTitle_WithErrors", "Update process completed, some items were not updated"},
        {"retryAfterPartialRemove", "PartialRemove_Retry", "Retry"},
        {"removeAfterPartialRemove", "PartialRemove_Remove", "Remove"},
        {"closeAfterPartialRemove", "PartialRemove_Close", "Close"},
        {"quitButtonTitle", "QuitButtonTitle", "Quit"},
        {"dialogTitleAfterCompleteRemove", "CompleteRemove_DialogTitle", "Removal process was successfully completed"},
        {"dialogTitleAfterCompleteUpdate", "CompleteUpdate_DialogTitle", "Update process was successfully completed"},
        {"closeAfterCompleteRemove", "CompleteRemove_Close", "Close"},
        {"showAllApplicationsButtonTitle", "ShowAllApplicationsButtonTitle", "Show All Applications"},
        {"showAllUpdatesButtonTitle", "ShowAllUpdatesButtonTitle", "Show All Updates"},
        {"showSuccessfulRemoveStateCheckboxTitle", "ShowSuccessfulRemoveStateCheckboxTitle", "Show this window after successful removal"},
        {"showSuccessfulUpdateStateCheckboxTitle", "ShowSuccessfulUpdateStateCheckboxTitle", "Show this window after successful update"},
        {"closeAlertMessageText", "CloseAlert_MessageText", "Are you sure you want to close the window?"},
        {"closeAlertInformativeText", "CloseAlert_InformativeText", "Removal process will be stopped. Selected items will not be removed."},
        {"closeDuringUpdatingAlertInformativeText", "CloseDuringUpdatingAlertInformativeText", "Updating process will be stopped. Selected apps will not be updated."},
        {"closeAlertOK", "CloseAlert_OK", "Yes"},
        {"closeAlertCancel", "CloseAlert_Cancel", "No"},
        {"removingItems", "FilesGroup_RemovingItems", "Removing Items"},
        {"updatingItems", "FilesGroup_UpdatingItems", "Updating Items"},
        {"removedItems", "FilesGroup_RemovedItems", "Successfully Removed Items"},
        {"updatedItems", "FilesGroup_UpdatedItems", "Successfully Updated Items"},
        {"notRemovedItems", "FilesGroup_NotRemovedItems", "Not Removed Items"},
        {"notUpdatedItems", "FilesGroup_NotUpdatedItems", "Not Updated Items"},
        {"groupApplicationsUninstall", "FilesGroup_ApplicationsUninstall", "Applications Uninstall"},
        {"groupApplicationsCleanup", "FilesGroup_ApplicationsCleanup", "Applications Cleanup"},
        {"groupExtensions", "FilesGroup_Extensions", "Extensions"},
        {"groupStartupPrograms", "FilesGroup_StartupPrograms", "STARTUP PROGRAMS"},
        {"groupRemains", "FilesGroup_Remains", "REMAINING FILES"},
        {"appsSubItemsToRemoveWithCount", "AppsSubItemsToRemove", "%d {item|items}"},
        {"appsSubItemsWereRemovedWithCount", "AppsSubItemsWereRemoved", "%d {item|items} removed"},
        {"revealInFinder", "RevealInFinder", "Show in Finder"},
        {"manageInSystemPreferences", "ManageInSystemPreferences", "Manage in System Preferences"},
        {"manageInSystemPreferencesUPSettings", "ManageInSystemPreferences_UKSettings", "Manage in System Settings"},
        {"manualRemoveMessageForDocItem", "ManualRemoveMessageForDocItem", "Please remove item from Dock manually."},
        {"dockIconWasntRemoveErrorMessage", "DockIconWasntremoveErrorMessage", "The icon was not removed because of a system error."},
        {"manualRemoveMessageForLoginItem", "ManualRemoveMessageForLoginItem", "Please remove the item via System Preferences."},
        {"manualRemoveMessageForLoginItemUPSettings", "ManualRemoveMessageForLoginItem_UKSettings", "Please remove the item via System Settings."},
        {"cleaningResultTextForSizeString", "CleaningResultText", "Cleaned %@"},
        {"cleanedLabelTextForSizeString", "CleanedLabelText", "Cleaned: %@"},
        {"rate", "Rate", "Rate"},
        {"unremovedFileHintTitleAboutApp", "UnremovedFileHint_Title_AboutApp", "File cannot be removed"},
        {"unremovedFileHintTitleAboutFolder", "UnremovedFileHint_Title_AboutFolder", "Folder cannot be removed"},
        {"unremovedFileHintTitleAboutFile", "UnremovedFileHint_Title_AboutFile", "File cannot be removed"},
        {"unremovedFileHintMessageAboutAppWithName", "UnremovedFileHint_Message_AboutApp", "<b>%@</b> application cannot be removed. This operation requires special privileges.\nSwitch to Finder to remove the application manually."},
        {"unremovedFileHintMessageAboutFolderWithName", "UnremovedFileHint_Message_AboutFolder", "<b>%@</b> folder cannot be removed. This operation requires special privileges.\nSwitch to Finder to remove the folder manually."},
        {"unremovedFileHintMessageAboutFileWithName", "UnremovedFileHint_Message_AboutFile", "<b>%@</b> file cannot be removed. This operation requires special privileges.\nSwitch to Finder to remove the file manually."},
        {"unremovedFileHintGrantAccessMessageWithFileName", "UnremovedFileHint_Message_GrantAccess", "<b>%@</b> file cannot be removed. This operation requires Full Disk Access.\nGrant access in System Preferences to remove such files."},
        {"unremovedFileHintGrantAccessMessageLPSettingsWithFileName", "UnremovedFileHint_Message_GrantAccess_LKSettings", "<b>%@</b> file cannot be removed. This operation requires Full Disk Access.\nGrant access in System Settings to remove such files."},
        {"unremovedFileHintButtonReadMore", "UnremovedFileHint_Button_ReadMore", "Read More"},
        {"unremovedFileHintButtonShowInFinder", "UnremovedFileHint_Button_ShowInFinder", "Show in Finder"},
        {"unremovedFileHintButtonGrantFullAccess", "UnremovedFileHint_Button_GrantFullAccess", "Grant Access"},
        {"unremovedSystemExtensionDialogueTitle", "UnremovedSystemExtensionDialogueTitle", "Pending Removal"},
        {"unremovedSystemExtensionDialogueDescription", "UnremovedSystemExtensionDialogueDescription", "This file is managed by macOS and will be removed automatically when you restart your Mac."},
        {"unremovedFileCloseButtonTitle", "UnremovedFileCloseButtonTitle", "Close"},
        {"unremovedFileCloseButtonRestartMac", "UnremovedFileCloseButtonRestartMac", "Restart Mac"},
        {"congratulations", "Animation_Congratulations", "Congratulations!"},
        {"successfulyRemovedItems", "Animation_SuccessfulyRemovedItemsCount", "You just successfully removed %d {file|files}:"},
        {nullptr, "Animation_SuccessfulyUpdatedItemsCount", "%d {app is|apps are} now up to date."},
        {nullptr, "Animation_UpToDateSingle", "“%@” is now up to date."},
        {"showDetailsButton", "Animation_Show_Details", "Show details"},
        {nullptr, "DialogTitle_AppNameUninstalling", "<b>%@</b> Uninstalling"},
        {nullptr, "DialogTitle_AppsUninstalling", "<b>%d {Application|Applications}</b> Uninstalling"},
        {"uninstalledAppWithName", "DialogTitle_AppNameUninstalled", "<b>%@</b> Uninstalled"},
        {"uninstalledAppsWithCount", "DialogTitle_AppsUninstalled", "<b>%d {Application|Applications}</b> Uninstalled"},
        {nullptr, "DialogTitle_AppNameCleanup", "<b>%@</b> Cleanup"},
        {nullptr, "DialogTitle_AppsCleanup", "<b>%d {Application|Applications}</b> Cleanup"},
        {nullptr, "DialogTitle_ExtensionsCleanup", "<b>%d {Extension|Extensions}</b> Cleanup"},
        {nullptr, "DialogTitle_RemainsCleanup", "<b>%d {Leftover|Leftovers}</b> Cleanup"},
        {nullptr, "DialogTitle_StartupProgramsCleanup", "<b>%d {Startup Program|Startup Programs}</b> Cleanup"},
        {nullptr, "DialogTitle_AppsAndExtensionsCleanup", "<b>%d {Application|Applications} and %d {Extension|Extensions}</b> Cleanup"},
        {nullptr, "DialogTitle_AppsAndRemainsCleanup", "<b>%d {Application|Applications} and %d {Leftover|Leftovers}</b> Cleanup"},
        {nullptr, "DialogTitle_ExtensionsAndRemainsCleanup", "<b>%d {Extension|Extensions} and %d {Leftover|Leftovers}</b> Cleanup"},
        {nullptr, "DialogTitle_ItemsCleanup", "<b>%d {Item|Items}</b> Cleanup"},
        {nullptr, "DialogTitle_AppsUninstallingAndAppsCleanup", "<b>%d {Application|Applications}</b> Uninstalling, <b>%d {Application|Applications}</b> Cleanup"},
        {nullptr, "DialogTitle_AppsUninstallingAndExtensionsCleanup", "<b>%d {Application|Applications}</b> Uninstalling, <b>%d {Extension|Extensions}</b> Cleanup"},
        {nullptr, "DialogTitle_AppsUninstallingAndRemainsCleanup", "<b>%d {Application|Applications}</b> Uninstalling, <b>%d {Leftover|Leftovers}</b> Cleanup"},
        {nullptr, "DialogTitle_AppsUninstallingAndItemsCleanup", "<b>%d {Application|Applications}</b> Uninstalling, <b>%d {Item|Items}</b> Cleanup"},
        {nullptr, "DialogTitle_UpdateApps", "<b>%d {Application|Applications}</b> Updating"},
        {nullptr, "DialogTitle_AppsReadyForAnUpdate", "<b>%d {Application|Applications}</b> {is|are} ready for an update"},
        {nullptr, "DialogTitle_AppsSuccessfullyUpdated", "<b>%d {Application|Applications}</b> successfully updated"},
        {nullptr, "DialogTitle_AppsWereNotUpdated", "No applications were updated"},
    });
}

// Runs one member through the combinations of counts, names and progress flags that decide the
// title. Several rules could fit the same input, so the rows also fix which one takes precedence.
// A change to the order of the rules should show up here as a changed title.
TEST_F(RemovalReviewTextsTest, SelectionTitle)
{
    // Stands for "no name known", which must lead to a counted title even when the count is one.
    const std::optional<QString> none;
    // Two different names, so that a title showing the uninstall name in place of the cleanup
    // name, or the other way round, fails.
    const std::optional<QString> notes = QStringLiteral("Notes");
    const std::optional<QString> mail = QStringLiteral("Mail");
    // One call and its expected title. The fields after the row name are in the order of the
    // member's parameters, so a row reads like the call itself.
    struct Row
    {
        const char *name;
        // The six counts go in as the first six arguments. They share one type, so swapping two of
        // them still compiles and only a wrong title reveals it.
        qint64 a, c, e, s, u, r;
        // A name appears only when its count is one and nothing else is selected. Two applications
        // with "Notes" given still read "2 Applications", and one application beside three
        // extensions reads "1 Application" although its name is known.
        std::optional<QString> uninstallName, cleanupName;
        // While this is true an updates-only title speaks of all selected updates: 4 selected with
        // 1 processed gives "4 Applications Updating", not 1.
        bool inProgress;
        // Counts once updating has ended: 3 processed out of 4 gives "3 Applications successfully
        // updated", and 0 gives the separate sentence that no applications were updated.
        qint64 processed;
        // Tells "not begun" from "ended with nothing done". With 4 updates, nothing in progress
        // and 0 processed, false gives "are ready for an update" and true gives "No applications
        // were updated".
        bool started;
        const char *title;
    };
    // Startup programs are added to extensions when both are present: 2 and 1 give "3 Extensions".
    // Kinds that have no shared wording collapse into items: 2 cleanups, 1 extension and 5
    // leftovers give "8 Items", and beside an uninstall 1 extension and 3 leftovers give "4
    // Items". Updates join such a sum, as in 2 updates and 3 leftovers giving "5 Items", but are
    // left out beside startup programs, where 2 and 5 give "2 Startup Programs". With every count
    // at zero the title falls back to "0 Applications Uninstalling", even though names are passed.
    const Row rows[] = {
        {"one application with its name", 1, 0, 0, 0, 0, 0, notes, none, false, 0, false, "<b>Notes</b> Uninstalling"},
        {"one application without a name", 1, 0, 0, 0, 0, 0, none, none, false, 0, false, "<b>1 Application</b> Uninstalling"},
        {"two applications", 2, 0, 0, 0, 0, 0, notes, none, false, 0, false, "<b>2 Applications</b> Uninstalling"},
        {"one cleanup with its name", 0, 1, 0, 0, 0, 0, notes, mail, false, 0, false, "<b>Mail</b> Cleanup"},
        {"three cleanups", 0, 3, 0, 0, 0, 0, none, mail, false, 0, false, "<b>3 Applications</b> Cleanup"},
        {"uninstall and leftovers", 2, 0, 0, 0, 0, 3, none, none, false, 0, false,
         "<b>2 Applications</b> Uninstalling, <b>3 Leftovers</b> Cleanup"},
        {"uninstall, an extension and leftovers", 2, 0, 1, 0, 0, 3, none, none, false, 0, false,
         "<b>2 Applications</b> Uninstalling, <b>4 Items</b> Cleanup"},
        {"uninstall and cleanup", 2, 1, 0, 0, 0, 0, none, none, false, 0, false,
         "<b>2 Applications</b> Uninstalling, <b>1 Application</b> Cleanup"},
        {"uninstall and extensions with startup programs", 1, 0, 2, 1, 0, 0, notes, none, false, 0, false,
         "<b>1 Application</b> Uninstalling, <b>3 Extensions</b> Cleanup"},
        {"extensions and a startup program", 0, 0, 2, 1, 0, 0, none, none, false, 0, false,
         "<b>3 Extensions</b> Cleanup"},
        {"startup programs only", 0, 0, 0, 1, 0, 0, none, none, false, 0, false,
         "<b>1 Startup Program</b> Cleanup"},
        {"startup programs and updates", 0, 0, 0, 2, 5, 0, none, none, false, 0, false,
         "<b>2 Startup Programs</b> Cleanup"},
        {"leftovers only", 0, 0, 0, 0, 0, 4, none, none, false, 0, false, "<b>4 Leftovers</b> Cleanup"},
        {"cleanup and extensions", 0, 2, 3, 0, 0, 0, none, none, false, 0, false,
         "<b>2 Applications and 3 Extensions</b> Cleanup"},
        {"cleanup and leftovers", 0, 2, 0, 0, 0, 5, none, none, false, 0, false,
         "<b>2 Applications and 5 Leftovers</b> Cleanup"},
        {"cleanup, extensions and leftovers", 0, 2, 1, 0, 0, 5, none, none, false, 0, false, "<b>8 Items</b> Cleanup"},
        {"extensions and leftovers", 0, 0, 2, 0, 0, 5, none, none, false, 0, false,
         "<b>2 Extensions and 5 Leftovers</b> Cleanup"},
        {"equal counts: the earlier rule wins", 0, 2, 2, 0, 0, 0, none, none, false, 0, false,
         "<b>2 Applications and 2 Extensions</b> Cleanup"},
        {"updates with leftovers end in items", 0, 0, 0, 0, 2, 3, none, none, false, 0, false, "<b>5 Items</b> Cleanup"},
        {"updates with an uninstall", 1, 0, 0, 0, 2, 0, notes, none, false, 0, false,
         "<b>1 Application</b> Uninstalling, <b>2 Items</b> Cleanup"},
        {"updates before the start", 0, 0, 0, 0, 4, 0, none, none, false, 0, false,
         "<b>4 Applications</b> are ready for an update"},
        {"updates in progress", 0, 0, 0, 0, 4, 0, none, none, true, 1, true, "<b>4 Applications</b> Updating"},
        {"updates finished", 0, 0, 0, 0, 4, 0, none, none, false, 3, true, "<b>3 Applications</b> successfully updated"},
        {"updates finished without any", 0, 0, 0, 0, 4, 0, none, none, false, 0, true, "No applications were updated"},
        {"nothing at all", 0, 0, 0, 0, 0, 0, notes, mail, false, 0, false, "<b>0 Applications</b> Uninstalling"},
    };
    for (const Row &row : rows) {
        // Adds the row's name to a failure message, since all rows share the one check below.
        SCOPED_TRACE(row.name);
        // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, so one broken
        // rule shows its effect on every row. The title is decoded as UTF-8 because a plain
        // literal carries bytes, not QString characters.
        EXPECT_EQ(L::dialogTitleWithAppsCountForUninstalling(row.a, row.c, row.e, row.s, row.u, row.r, row.uninstallName,
                                                             row.cleanupName, row.inProgress, row.processed, row.started),
                  QString::fromUtf8(row.title));
    }
}

// Covers the smaller choosers: a list of names, the state of the notification dialog, and an
// update count with an optional name. Each picks a key first and then fills in its placeholders.
TEST_F(RemovalReviewTextsTest, ChoicesByCountStateAndName)
{
    // No names give no title at all, unlike the count-based member above, which still writes "0
    // Applications". QString compares null and empty as equal, so this asks only for emptiness.
    EXPECT_EQ(L::uninstallingAppsWithNames({}), QString());
    // A list of exactly one shows the name itself.
    EXPECT_EQ(L::uninstallingAppsWithNames({QStringLiteral("Notes")}), QStringLiteral("<b>Notes</b> Uninstalling"));
    // From two names on only the size of the list is shown, so the names A, B and C leave no trace
    // in the title.
    EXPECT_EQ(L::uninstallingAppsWithNames({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}),
              QStringLiteral("<b>3 Applications</b> Uninstalling"));

    using State = L::RemoveFromNotificationDialogState;
    struct StateRow { State state; qint64 count; const char *title; };
    // The first two rows differ only in the count, 0 and 12, and expect the same text: in that
    // state the count plays no part. In the third row a single count steers two choices, "items"
    // and "were".
    const StateRow states[] = {
        {State::fullyRemovedAtStart, 0, "Uninstallation completed"},
        {State::fullyRemovedAtStart, 12, "Uninstallation completed"},
        {State::successfullyRemoved, 12, "<b>12 items</b> were successfully removed"},
        {State::other, 3, "<b>3 items</b> detected for removal"},
    };
    for (const StateRow &row : states) {
        SCOPED_TRACE(row.title);
        // The row keeps the state first, while the member takes the count first.
        EXPECT_EQ(L::dialogTitleRemoveFromNotificationWithCount(row.count, row.state), QString::fromUtf8(row.title));
    }

    struct UpdateRow { const char *name; qint64 count; const char *line; };
    // The quoted name needs both a count of one and a name that is not empty. With 2 or 0 the name
    // "Notes" is dropped, and 0 takes the plural form: "0 apps are". An empty name with a count of
    // 1 falls back to the counted singular, "1 app is".
    const UpdateRow updates[] = {
        {"Notes", 1, "“Notes” is now up to date."},
        {"", 1, "1 app is now up to date."},
        {"Notes", 2, "2 apps are now up to date."},
        {"Notes", 0, "0 apps are now up to date."},
    };
    for (const UpdateRow &row : updates) {
        SCOPED_TRACE(row.line);
        // The expected lines hold curly quotes, which are several bytes each in UTF-8, so they
        // must be decoded before comparing.
        EXPECT_EQ(L::successfulyUpdatedItems(QString::fromUtf8(row.name), row.count), QString::fromUtf8(row.line));
    }
    // The row with "" passes an empty but non-null string; this passes a null one. Both must count
    // as having no name.
    EXPECT_EQ(L::successfulyUpdatedItems(QString(), 1), QStringLiteral("1 app is now up to date."));
}

// Compares the members that take a ready-made size text with those that take a byte count and
// format it themselves.
TEST_F(RemovalReviewTextsTest, ByteCountsBecomeFileSizeTexts)
{
    // A size passed as text is put in place of %@ unchanged, so these two checks do not depend on
    // number formatting.
    EXPECT_EQ(L::cleaningResultTextForSizeString(QStringLiteral("12 MB")), QStringLiteral("Cleaned 12 MB"));
    EXPECT_EQ(L::cleanedLabelTextForSizeString(QStringLiteral("12 MB")), QStringLiteral("Cleaned: 12 MB"));
    // The file style counts in powers of 1000.
    const QString size = L::cleaningResultTextForBytes(12'000'000);
    // 12,000,000 divided by 1000 twice is 12. Dividing by 1024 twice would give about 11.4, and
    // this prefix would not match. Only the two ends are checked, so whatever separates number and
    // unit is left open.
    EXPECT_TRUE(size.startsWith(QStringLiteral("Cleaned 12"))) << size.toStdString();
    EXPECT_TRUE(size.endsWith(QStringLiteral("MB"))) << size.toStdString();
    // "Cleaned " is eight characters long, so mid(8) leaves just the formatted size. Reusing it
    // shows that both members format alike without spelling out the separator.
    EXPECT_EQ(L::cleanedLabelTextForBytes(12'000'000), QStringLiteral("Cleaned: ") + size.mid(8));
}

// The table holds both wordings as separate members and does not choose between them; the caller
// does, with usesSettingsWording, as the loop here shows.
TEST_F(RemovalReviewTextsTest, SettingsVariantsSwitchAtThirteen)
{
    struct Row { const char *version; const char *manage; const char *loginItem; };
    // 12.7.6 lies just below the switch and 13.0 exactly on it, so a comparison that left out 13.0
    // itself would fail. 14.4 shows that later versions keep the new wording.
    const Row rows[] = {
        {"12.7.6", "Manage in System Preferences", "Please remove the item via System Preferences."},
        {"13.0", "Manage in System Settings", "Please remove the item via System Settings."},
        {"14.4", "Manage in System Settings", "Please remove the item via System Settings."},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.version);
        // Must come before MacOSVersion() is built on the next line, because that object takes no
        // argument and the row's version reaches it only this way.
        setSystemVersion(QString::fromLatin1(row.version));
        const bool settings = texts::usesSettingsWording(MacOSVersion());
        // The same flag picks both texts, so the button and the login item message cannot name
        // different places on one system.
        EXPECT_EQ(settings ? L::manageInSystemPreferencesUPSettings() : L::manageInSystemPreferences(),
                  QString::fromUtf8(row.manage));
        EXPECT_EQ(settings ? L::manualRemoveMessageForLoginItemUPSettings() : L::manualRemoveMessageForLoginItem(),
                  QString::fromUtf8(row.loginItem));
    }
}

// Replaces every text by its own key in ‹ › marks. What a member returns then shows which key it
// looked up, something the English text cannot prove where two keys share a wording, such as
// "Close".
TEST_F(RemovalReviewTextsTest, EveryKeyIsLookedUpByteForByte)
{
    // Takes the keys from the table's own rows, so a newly added row is covered without a change
    // here.
    translateKeys(QStringLiteral("SelectedFilesLocalizable"), L::rows());
    // The lower-case "remove" in the key is deliberate here: the member's name has a capital R,
    // and a key tidied to match it would miss its translation.
    EXPECT_EQ(L::dockIconWasntRemoveErrorMessage(), QStringLiteral("‹DockIconWasntremoveErrorMessage›"));
    // The translated text has no %d, so the 4 goes unused and the text still counts as valid. A
    // translation may leave out an argument, though it may not ask for an extra one.
    EXPECT_EQ(L::successfulyRemovedItems(4), QStringLiteral("‹Animation_SuccessfulyRemovedItemsCount›"));
    // The same counts as the "extensions and leftovers" row, 2 and 5. Here they prove the chosen
    // key rather than the wording, so the choice does not depend on the language.
    EXPECT_EQ(L::dialogTitleWithAppsCountForUninstalling(0, 0, 2, 0, 0, 5, std::nullopt, std::nullopt, false, 0, false),
              QStringLiteral("‹DialogTitle_ExtensionsAndRemainsCleanup›"));
    EXPECT_EQ(L::dialogTitleRemoveFromNotificationWithCount(3, L::RemoveFromNotificationDialogState::other),
              QStringLiteral("‹DialogTitle_RemoveFromNotification_Normal›"));
    // The formatted size is dropped as well, since this translation offers no %@ to hold it.
    EXPECT_EQ(L::cleaningResultTextForBytes(1), QStringLiteral("‹CleaningResultText›"));
}

// The input "<b>a&b</b>.txt" has its "<" and "&" escaped by prepareString, while ">" stays as it
// is. The only live tags in the result are the <b> pair from the table's text. Escaping a second
// time would turn "&lt;" into "&amp;lt;" and show the entity to the user.
TEST_F(RemovalReviewTextsTest, NamesEscapedByTheCallerStayEscaped)
{
    // The panel's builders escape names before they reach the tagged texts; the table adds nothing.
    EXPECT_EQ(L::unremovedFileHintMessageAboutFileWithName(prepareString(QStringLiteral("<b>a&b</b>.txt"))),
              QStringLiteral("<b>&lt;b>a&amp;b&lt;/b>.txt</b> file cannot be removed. This operation requires special "
                             "privileges.\nSwitch to Finder to remove the file manually."));
}

/// Writes the downloaded French tables, as UTF-16 ".strings" files, into the unpacking folder.
class Utf16Unzipper final : public TQUnzipper
{
public:
    // Takes the entries by value and moves them into the member, so a temporary list can be passed
    // without a further copy.
    explicit Utf16Unzipper(test::StringsEntries entries) : m_entries(std::move(entries)) {}
    // Ignores the archive path and never opens the file there, so the test needs no real zip. Only
    // the destination matters, as the place where the tables must appear.
    bool unzipFileAtPath(const QString &, const QString &destination) override
    {
        // The folder names the language and the file name repeats the table's name; a lookup in
        // that table depends on both.
        test::writeFile(destination + QStringLiteral("/fr.lproj/SelectedFilesLocalizable.strings"),
                        test::utf16StringsFile(m_entries));
        // Reports the unpacking as successful, so the caller goes on to use the folder just
        // written.
        return true;
    }

private:
    // Kept for the object's whole life, so a repeated call writes the same table again.
    test::StringsEntries m_entries;
};

// Follows one process from English to French: read the texts, put an archive and a table list into
// the bundle, install, then read again. The order matters, since the first reads show that an
// earlier lookup does not pin the English text.
TEST_F(RemovalReviewTextsTest, ALocalisationInstalledWhileRunningChangesTheNextText)
{
    EXPECT_EQ(L::scan(), QStringLiteral("Scan"));
    EXPECT_EQ(L::appsSubItemsToRemoveWithCount(3), QStringLiteral("3 items"));

    // Placeholder content is enough, because the unzipper above does not read it.
    test::writeFile(m_bundle + QStringLiteral("/Contents/Resources/fr.lproj.zip"), "archive");
    // ASSERT stops the test here if the list cannot be written, as the checks after the
    // installation would then fail for an unrelated reason. The list names the one table that the
    // unzipper supplies.
    ASSERT_TRUE(platform::PropertyList::writeFile(m_bundle + QStringLiteral("/Contents/Resources/LocsTablesList.plist"),
                                                  QVariantList{QStringLiteral("SelectedFilesLocalizable")},
                                                  platform::PropertyList::Format::Xml));
    // Three cases: a plain text, a text with a count but no {one|many} choice, and one that adds a
    // %@ to a title whose English text has only %d. The last is there to be rejected, while the
    // first two must still be used.
    Utf16Unzipper unzipper({{QStringLiteral("Scan"), QStringLiteral("Analyser")},
                            {QStringLiteral("AppsSubItemsToRemove"), QStringLiteral("%d élément(s)")},
                            {QStringLiteral("DialogTitle_AppsUninstalling"), QStringLiteral("<b>%d app(s)</b> : %@")}});
    TQLocalizationManager::shared().setupLocalizationFrom(platform::Bundle::mainBundle(), unzipper, false);

    // The same call as at the start now gives the French text, with no restart and no new object.
    EXPECT_EQ(L::scan(), QStringLiteral("Analyser"));
    // The count goes into the translated pattern too, and a text without braces is taken as it is:
    // 3 gives "3 élément(s)".
    EXPECT_EQ(L::appsSubItemsToRemoveWithCount(3), QStringLiteral("3 élément(s)"));
    // A translation that asks for an argument the member does not hand over gives way to English.
    EXPECT_EQ(L::uninstallingAppsWithNames({QStringLiteral("A"), QStringLiteral("B")}),
              QStringLiteral("<b>2 Applications</b> Uninstalling"));
}

} // namespace
} // namespace purgo
