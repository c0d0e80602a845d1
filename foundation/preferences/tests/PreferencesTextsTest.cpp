// The preferences window's tables, which read the main bundle through the foundation package.
#include "foundation/preferences/DiskAccessTabLocalizable.h"
#include "foundation/preferences/PreferencesWCLocalizable.h"
#include "platform/UserDefaults.h"

#include "tests/common/TestSupport.h"
#include "tests/common/TextTablesFixture.h"

namespace purgo {
namespace {

using P = PreferencesWCLocalizable;

// The base supplies translate() and translateKeys(), which put replacement texts into a named
// table. This class adds only the clean-up of the one default that these texts depend on.
class PreferencesTextsTest : public test::TextsFixture
{
protected:
    // One test stores this address, and the uninstall alert text is built from it. Left behind, it
    // would replace the built-in address that the same test first expects. The base class is torn
    // down last.
    void TearDown() override
    {
        platform::UserDefaults::standard()->remove(QStringLiteral("KEY_MakerWebsiteAddress"));
        TextsFixture::TearDown();
    }
};

// Compares both tables row by row: the name used in code, the key looked up and the English text.
TEST_F(PreferencesTextsTest, TablesHoldTheirKeysAndEnglishTexts)
{
    // The keys follow no single pattern, so they can't be derived from the names: some carry a tab
    // prefix, some don't, and the case after an underscore varies. Change them only together with
    // the translations that use them. A null first entry gives no code name for that key, and a
    // null last entry states no English text here. Spaces and tabs count: the menu bar label ends
    // in a space, and several step texts hold a tab that their accessors later replace.
    test::expectRows(P::rows(), {
        {"generalTabTitle", "GeneralTabTitle", "General"},
        {"locationsTabTitle", "LocationsTabTitle", "Locations"},
        {"skipListTabTitle", "SkipListTabTitle", "Skip List"},
        {"removeTabTitle", "RemoveTabTitle", "Remove"},
        {"helperTabTitle", "HelperTab_HelperTabTitle", "Helper"},
        {"diskAccessTabTitle", "DiskAccessTabTitle", "Disk Access"},
        {"advancedTabTitle", "AdvancedTabTitle", "Advanced"},
        {"thirdSectionDescription", "GeneralTab_ThirdSectionDescription", "Allow the app to collect anonymous usage data to help improve performance and user experience. You can disable this at any time. Learn more in our <link>Privacy Policy</link>."},
        {"skipListTableFooterHint", "SkipList_tableFooterHint", "Press ‘<mono>+</mono>’ to add items to the Skip List.\nPress ‘<mono>-</mono>’ to remove selected items from the Skip List."},
        {"locationsButtonsDescriptionText", "LocationsTab_ButtonsDescriptionText", "Press ‘<mono>+</mono>’ to add a folder for applications search.\nPress ‘<mono>-</mono>’ to remove selected folders from the Locations list."},
        {"automaticallyAddedPathsGroupTitle", "AutomaticallyAddedPathsGroupTitle", "Extra folders <d>(folders containing apps that were automatically added to scanned locations)</d>"},
        {"filterFilesOfAllAge", "GeneralTab_FilterFilesOfAllAge", "whole time"},
        {"fullDiskAccessGrantedTitleWithAppName", "AdvancedTab_FullDiskAccess_Granted_Title", "Full Disk Access enabled for\n%@"},
        {"fullDiskAccessGrantedDescription", "AdvancedTab_FullDiskAccess_Granted_Description", "The Purgo & Rudivavevor needs access to your data to analyze your disk to completely uninstall applications."},
        {"fullDiskAccessIsNotRequired", "AdvancedTab_FullDiskAccess_is_not_required", "Disk Access permission is required only on newer macOS versions"},
        {"goToPreferencesButtonTitle", "DiskAccessTab_GoToPreferences", "Open System Settings"},
        {nullptr, "DiskAccessTab_Steps", "1. Open <pref>System Preferences → Security & Privacy → Privacy → Full Disk Access</pref>.\n2. Click the lock icon to allow changes.\n3. Select the checkbox for\n\t<b>%@</b>."},
        {nullptr, "DiskAccessTab_Steps_Compact", "1. Go to <pref>System Preferences → Security & Privacy → Privacy → Full Disk Access</pref>.\n2. Click the lock icon to allow changes.\n3. Select the checkbox for\n\t<b>%@</b>."},
        {nullptr, "DiskAccessTab_Steps_Compact_LKSettings", "1. Open <b>System Settings → Privacy & Security →\nFull Disk Access</b>.\n2. <b>Add the %@</b> application\nusing a plus sign.\n3. <b>Switch on</b> the toggle button for\n%@."},
        {nullptr, "DiskAccessTab_Steps_Drag", "1. Open <pref>System Preferences -> Privacy Settings</pref>.\n2. Click the lock icon to allow changes.\n3. Drag the <b>%@</b> icon to the list\n\tof applications."},
        {nullptr, "DiskAccessTab_Steps_Drag_LKSettings", "1. Open <pref>System Settings -> Privacy Settings</pref>.\n2. Drag the <b>%@</b> icon to the list\n\tof applications."},
        {"remindToRegularlyCleanUpUnusedApplicationsDescriptionFor", "RemoveTab_RemindToRegularlyCleanUpUnusedApplicationsDescription", "Get reminders to check and remove apps you have not used in a while."},
        {"uninstallAppButtonDescriptionFor", "AdvancedTab_UninstallApp_ButtonDescription", "Uninstall %@"},
        {"uninstallAppAlertMessageFor", "AdvancedTab_UninstallApp_AlertMessage", "Are you sure you want to uninstall %@ from your computer?"},
        {nullptr, "AdvancedTab_UninstallApp_AlertText", nullptr},
        {"valuePopUpItemStringWithPrefixMoreThanFor", "AdvancedTab_StringPrefix_MoreThan", "more than %@"},
        {nullptr, "AdvancedTab_UninstallPurgo", nullptr},
        {"showAppInTheMenuBarLabelWithAppName", "HelperTab_ShowAppInTheMenuBarLabel", "Show %@ in the menu bar "},
        {"generalTabFirstSectionTitle", "GeneralTab_FirstSectionTitle", nullptr},
        {"generalTabSecondSectionTitle", "GeneralTab_SecondSectionTitle", nullptr},
        {"generalTabThirdSectionTitle", "GeneralTab_ThirdSectionTitle", nullptr},
        {"firstSectionButtonTitle", "GeneralTab_FirstSectionButtonTitle", nullptr},
        {"firstSectionDescription", "GeneralTab_FirstSectionDescription", nullptr},
        {"secondSectionButtonTitle", "GeneralTab_SecondSectionButtonTitle", nullptr},
        {"secondSectionDescription", "GeneralTab_SecondSectionDescription", nullptr},
        {"thirdSectionButtonTitle", "GeneralTab_ThirdSectionButtonTitle", nullptr},
        {"skipListTableTitle", "SkipList_tableTitle", nullptr},
        {"skipListTableSectionFoldersTitle", "SkipList_tableSectionFoldersTitle", nullptr},
        {"skipListTableSectionFilesTitle", "SkipList_tableSectionFilesTitle", nullptr},
        {"skipListTableSectionApplicationsTitle", "SkipList_tableSectionApplicationsTitle", nullptr},
        {"skipListTableSectionRemainsTitle", "SkipList_tableSectionRemainsTitle", nullptr},
        {"skipListTableSectionUpdatesTitle", "SkipListTableSectionUpdatesTitle", nullptr},
        {"skipListAddButtonLabel", "SkipList_openPanelButtonLabel", nullptr},
        {"skipListTableRevealInFinderButtonToolTip", "SkipList_revealInFinderButtonToolTip", nullptr},
        {"addToSkipListAccessibilityLabel", "AddToSkipListAccessibilityLabel", nullptr},
        {"removeFromSkipListAccessibilityLabel", "RemoveFromSkipListAccessibilityLabel", nullptr},
        {"removeTabFirstSectionTitle", "RemoveTab_FirstSectionTitle", nullptr},
        {"removeTabSecondSectionTitle", "RemoveTab_SecondSectionTitle", nullptr},
        {"removeTabThirdSectionTitle", "RemoveTab_ThirdSectionTitle", nullptr},
        {"moveToTrashTitle", "RemoveTab_MoveToTrashTitle", nullptr},
        {"deleteWithoutTrashTitle", "RemoveTab_DeleteWithoutTrashTitle", nullptr},
        {"moveToTrashDescription", "RemoveTab_MoveToTrashDescription", nullptr},
        {"deleteWithoutTrashDescription", "RemoveTab_DeleteWithoutTrashDescription", nullptr},
        {"showSuccessfulRemoveWindowTitle", "RemoveTab_ShowSuccessfulRemoveWindowTitle", nullptr},
        {"remindToRegularlyCleanUpUnusedApplicationsTitle", "RemoveTab_RemindToRegularlyCleanUpUnusedApplicationsTitle", nullptr},
        {"locationsTableTitle", "LocationsTab_TableTitle", nullptr},
        {"rescanAlertAfterChangeLocationsListTitle", "LocationsTab_RescanAlert_Title", nullptr},
        {"rescanAlertAfterChangeLocationsListMessage", "LocationsTab_RescanAlert_Message", nullptr},
        {"rescanAlertAfterChangeLocationsListDefaultButton", "LocationsTab_RescanAlert_Button_Default", nullptr},
        {"rescanAlertAfterChangeLocationsListAlternateButton", "LocationsTab_RescanAlert_Button_Alternate", nullptr},
        {"addPathToLocationsAlertTitle", "LocationsTab_AddPanel_Title", nullptr},
        {"addPathToLocationsAlertButton", "LocationsTab_AddPanel_Button", nullptr},
        {"addLocationAccessibilityLabel", "AddLocationAccessibilityLabel", nullptr},
        {"removeLocationAccessibilityLabel", "RemoveLocationAccessibilityLabel", nullptr},
        {"appearanceSectionTitle", "AdvancedTab_appearance_SectionTitle", nullptr},
        {"appearanceOptionAuto", "AdvancedTab_appearance_OptionAuto", nullptr},
        {"appearanceOptionLight", "AdvancedTab_appearance_OptionLight", nullptr},
        {"appearanceOptionDark", "AdvancedTab_appearance_OptionDark", nullptr},
        {"unusedApplicationsLabel", "AdvancedTab_UnusedApplicationsLabel", nullptr},
        {"resetApplicationSettingsButtonTitle", "AdvancedTab_ResetApplicationSettingsButtonTitle", nullptr},
        {"uninstallAppAlertPerformButton", "AdvancedTab_UninstallApp_AlertButtonPerform", nullptr},
        {"uninstallAppAlertCancelButton", "AdvancedTab_UninstallApp_AlertButtonCancel", nullptr},
        {"aiSettingSectionTitle", "AdvancedTab_AI_SectionTitle", nullptr},
        {"aiSettingCheckboxTitle", "AdvancedTab_AI_CheckboxTitle", nullptr},
        {"aiSettingDescription", "AdvancedTab_AI_Description", nullptr},
        {"fullDiskAccessDescription", "AdvancedTab_FullDiskAccess_Description", nullptr},
        {"readDetailedInstruction", "DiskAccessTab_Label_ReadDetailedInstruction", nullptr},
        {"showAppInTheMenuBarCheckboxDescription", "HelperTab_ShowAppInTheMenuBarCheckboxDescription", nullptr},
    });
    // The disk access tab has a table of its own, so its keys are looked up apart from those
    // above. The two descriptions differ mainly in asking for access and explaining why it is
    // needed.
    test::expectRows(DiskAccessTabLocalizable::rows(), {
        {"diskAccessNotGrantedDescription", "Preferences_DiskAccess_NotGrantedDescription", "Allow full disk access to detect all app-related files for complete uninstallation."},
        {"diskAccessGrantedDescription", "Preferences_DiskAccess_GrantedDescription", "Full disk access is needed to detect all app-related files for complete uninstallation."},
    });
}

// The step texts get two treatments on their way out of the table: the name replaces each
// placeholder, and each tab becomes five spaces. The expected strings below show the result of
// both.
TEST_F(PreferencesTextsTest, StepTextsPlaceTheNameAndIndentWithFiveSpaces)
{
    const QString name = QStringLiteral("Purgo");
    // In the table this line begins with a tab and holds %@ between the bold tags; here it begins
    // with five spaces and holds the name.
    EXPECT_TRUE(P::grantDiskAccessStepsWithAppName(name).endsWith(QStringLiteral("3. Select the checkbox for\n     <b>Purgo</b>.")));
    // The opening words tell the two long forms apart: the compact text begins with "Go to" and
    // the other one with "Open". A swapped key would therefore fail here.
    EXPECT_TRUE(P::grantDiskAccessStepsShortWithAppName(name).startsWith(QStringLiteral("1. Go to <pref>System Preferences")));
    // This text has two placeholders, one in step 2 and one in step 3, and the single argument
    // fills both. Its key is spelled LKSettings although the method says LPSettings.
    EXPECT_EQ(P::grantDiskAccessStepsShortLPSettingsWithAppName(name),
              QStringLiteral("1. Open <b>System Settings \u2192 Privacy & Security \u2192\nFull Disk Access</b>.\n2. <b>Add the "
                             "Purgo</b> application\nusing a plus sign.\n3. <b>Switch on</b> the toggle button for\nPurgo."));
    // The drag texts write their arrow as "->", while the others use the single arrow character,
    // so the two kinds can't be compared by a shared prefix.
    EXPECT_EQ(P::grantDiskAccessSteps_DragWithAppName(name),
              QStringLiteral("1. Open <pref>System Preferences -> Privacy Settings</pref>.\n2. Click the lock icon to allow "
                             "changes.\n3. Drag the <b>Purgo</b> icon to the list\n     of applications."));
    // Has two steps where the text above has three, as it leaves out the one about the lock icon.
    // The last line is indented in the same way.
    EXPECT_EQ(P::grantDiskAccessSteps_DragLPSettingsWithAppName(name),
              QStringLiteral("1. Open <pref>System Settings -> Privacy Settings</pref>.\n2. Drag the <b>Purgo</b> icon to "
                             "the list\n     of applications."));
    // Covers the whole of each text, including the parts that the prefix and suffix checks above
    // don't look at.
    for (const QString &steps : {P::grantDiskAccessStepsWithAppName(name), P::grantDiskAccessStepsShortWithAppName(name),
                                 P::grantDiskAccessSteps_DragWithAppName(name)})
        EXPECT_FALSE(steps.contains(u'\t'));

    // A translation's tabs are rewritten as well; other texts keep theirs.
    translate(QStringLiteral("PreferencesWCLocalizable"),
              {{QStringLiteral("DiskAccessTab_Steps_Drag"), QStringLiteral("Glissez\t%@")},
               {QStringLiteral("AdvancedTab_StringPrefix_MoreThan"), QStringLiteral("plus de\t%@")}});
    // The replacement works on the text that was looked up, not just on the English one: the tab
    // between the word and the placeholder comes out as five spaces.
    EXPECT_EQ(P::grantDiskAccessSteps_DragWithAppName(name), QStringLiteral("Glissez     Purgo"));
    // Only the step texts have their tabs rewritten. This one goes through the same lookup and
    // argument insertion, yet its tab survives.
    EXPECT_EQ(P::valuePopUpItemStringWithPrefixMoreThanFor(QStringLiteral("3")), QStringLiteral("plus de\t3"));
}

// Follows the arguments into the texts: link tags, names, a web address taken from the defaults,
// and what happens when a translation's placeholders do not suit them.
TEST_F(PreferencesTextsTest, ArgumentsSettingsAndLinkTags)
{
    // The tag name goes into both the opening and the closing tag. The 30 characters are 12 for
    // the opening tag, 6 for the word and 12 for the closing tag without its final bracket, so the
    // rest of the sentence is left unchecked.
    EXPECT_EQ(P::completelyUninstallPurgoWithLinkTag(QStringLiteral("removeLink")).left(30),
              QStringLiteral("<removeLink>Remove</removeLink"));
    // The space at the end belongs to the text and must survive the insertion.
    EXPECT_EQ(P::showAppInTheMenuBarLabelWithAppName(QStringLiteral("Purgo")), QStringLiteral("Show Purgo in the menu bar "));
    // The English text has no placeholder, so the argument leaves no trace and two different names
    // give the same sentence.
    EXPECT_EQ(P::remindToRegularlyCleanUpUnusedApplicationsDescriptionFor(QStringLiteral("A")),
              P::remindToRegularlyCleanUpUnusedApplicationsDescriptionFor(QStringLiteral("B")));
    // The name goes on the second line; the line break comes from the table, not from the
    // accessor.
    EXPECT_EQ(P::fullDiskAccessGrantedTitleWithAppName(QStringLiteral("Purgo")), QStringLiteral("Full Disk Access enabled for\nPurgo"));

    // Two different values go in here: the name from the argument and the address from the
    // defaults. With no address stored, the built-in one is used.
    EXPECT_EQ(P::uninstallAppAlertTextFor(QStringLiteral("Purgo")),
              QStringLiteral("The application and its service files will be deleted from your computer.\nIf you want to "
                             "reinstall Purgo, download the application at https://quillory.com"));
    // The stored address is read when the text is built, so the next call shows it without any
    // reset.
    platform::UserDefaults::standard()->set(QStringLiteral("KEY_MakerWebsiteAddress"), QStringLiteral("https://example.org"));
    EXPECT_TRUE(P::uninstallAppAlertTextFor(QStringLiteral("Purgo")).endsWith(QStringLiteral("at https://example.org")));

    // The self-uninstall sentence and a two-placeholder step text get the same value in both places.
    translate(QStringLiteral("PreferencesWCLocalizable"),
              {{QStringLiteral("AdvancedTab_UninstallPurgo"), QStringLiteral("<%1$@>Supprimer</%2$@>")},
               {QStringLiteral("AdvancedTab_UninstallApp_AlertText"), QStringLiteral("Réinstallez %1$@ depuis %2$@.")},
               {QStringLiteral("AdvancedTab_UninstallApp_ButtonDescription"), QStringLiteral("Désinstaller %d")}});
    // The numbered placeholders %1$@ and %2$@ both receive the tag name, so a translation can
    // close the tag it opened.
    EXPECT_EQ(P::completelyUninstallPurgoWithLinkTag(QStringLiteral("a")), QStringLiteral("<a>Supprimer</a>"));
    // Here the two numbers stand for different values: %1$@ is the name and %2$@ the address
    // stored earlier in this test, which is still in force.
    EXPECT_EQ(P::uninstallAppAlertTextFor(QStringLiteral("Purgo")), QStringLiteral("Réinstallez Purgo depuis https://example.org."));
    // The translation asks for a number with %d while the argument is a string. It is passed over
    // as a whole, and the English "Uninstall %@" is filled in instead.
    EXPECT_EQ(P::uninstallAppButtonDescriptionFor(QStringLiteral("Purgo")), QStringLiteral("Uninstall Purgo"))
        << "a translation that does not fit its argument gives way to English";
}

// Proves that an accessor asks for exactly the key listed in its row, including odd spellings, by
// making the answer show the key.
TEST_F(PreferencesTextsTest, EveryKeyIsLookedUpByteForByte)
{
    // Gives every key in the table a translation that is the key itself in angle quotes, so the
    // text an accessor returns names the key it looked up.
    translateKeys(QStringLiteral("PreferencesWCLocalizable"), P::rows());
    // This key has a prefix that the other tab titles lack, so a key formed by analogy with them
    // would miss.
    EXPECT_EQ(P::helperTabTitle(), QStringLiteral("‹HelperTab_HelperTabTitle›"));
    // The method and the key differ in one letter, LP against LK, and the key's spelling is the
    // one that counts. The replacement has no placeholder and is still accepted, so the argument
    // simply disappears; only a placeholder of the wrong kind sends the lookup back to English.
    EXPECT_EQ(P::grantDiskAccessStepsShortLPSettingsWithAppName(QStringLiteral("X")),
              QStringLiteral("‹DiskAccessTab_Steps_Compact_LKSettings›"));
    // The lower-case words joined by underscores must match as they stand.
    EXPECT_EQ(P::fullDiskAccessIsNotRequired(), QStringLiteral("‹AdvancedTab_FullDiskAccess_is_not_required›"));
    // The second table needs its own call, since a translation is stored under the name of its
    // table.
    translateKeys(QStringLiteral("DiskAccessTabLocalizable"), DiskAccessTabLocalizable::rows());
    EXPECT_EQ(DiskAccessTabLocalizable::diskAccessGrantedDescription(), QStringLiteral("‹Preferences_DiskAccess_GrantedDescription›"));
}

} // namespace
} // namespace purgo
