// The alerts and overlays around a removal: the quit-applications alert, the locked-file error,
// the sudoers alerts, the system-settings warning and the drop overlays.
#include "engine/texts/DragAndDropLocalizable.h"
#include "engine/texts/RemoveProcessAlertsLocalizable.h"
#include "engine/texts/SystemAlertRequestWarningAlertsLocalizable.h"
#include "tests/common/TextTablesFixture.h"
#include "engine/removal-tasks/SudoersPermissionFixer.h"

#include "tests/common/TestSupport.h"

namespace purgo {
namespace {

using test::StringsEntries;

// One suite for several text classes. Their tables are separate, so installing a translation for
// one of them takes a translate() call with that class's own table name.
class RemovalAlertTextsTest : public test::TextsFixture
{
};

// Pins the stored rows of three classes. The sudoers alert's keys are not among the rows of
// RemoveProcessAlertsLocalizable, although its translations are filed under that table name; the
// next test covers them.
TEST_F(RemovalAlertTextsTest, TablesHoldTheirKeysAndEnglishTexts)
{
    // The two body rows have no member name; the bodies are reached through
    // closeToRemoveAlertBodyForCountOfApps and closeToUpdateAlertBodyForCountOfApps. Their English
    // texts hold a word pair but no %d, so the count chooses the words without being printed.
    test::expectRows(RemoveProcessAlertsLocalizable::rows(), {
        {"closeToRemoveAlertTitleForCountOfApps", "CloseRequestAlertTitle", "%d {application needs|applications need} to be closed before removal"},
        {"closeToUpdateAlertTitleForCountOfApps", "UpdateRequestAlertTitle", "%d {application needs|applications need} to be closed before updating"},
        {nullptr, "CloseRequestAlertBody", "Quit {the application|the applications} and click Continue to remove the selected items."},
        {nullptr, "UpdateRequestAlertBody", "Quit {the application|the applications} and click “Continue” to proceed with the update."},
        {"cancelButtonText", "CancelAlertButton", "Cancel"},
        {"continueButtonText", "ContinueAlertButton", "Continue"},
        {"terminateButtonText", "TerminateAlertButton", "Terminate"},
        {"needConfirmUnclockErrorMessage", "NeedConfirmUnlockErrorMessage",
         "You need to confirm authorization as administrator to delete the locked file"},
    });
    // The error descriptions use the numbered mark %1$@ three times so that a single argument can
    // fill all three places. With plain %@ each mark would ask for an argument of its own.
    test::expectRows(SystemAlertRequestWarningAlertsLocalizable::rows(), {
        {"warningAlertTitleWithAppName", "WarningAlertTitle", "%@ will try to show the Preference Pane in System Preferences"},
        {"warningAlertTitleUPSettingsWithAppName", "WarningAlertTitle_UKSettings", "%@ will try to show the Settings Pane in System Settings"},
        {"warningAlertDescriptionWithAppName", "WarningAlertDescription",
         "The System will ask permission to grant access. %@ will not be monitoring any data in the system. The "
         "permission is needed only to show the specified preference pane."},
        {"warningAlertDescriptionWithSettingsWithAppName", "WarningAlertDescription_DKSettings",
         "The System will ask permission to grant access. %@ will not be monitoring any data in the system. The "
         "permission is needed only to show the specified settings pane."},
        {"warningAlertSuppressionCheckboxTitle", "WarningAlertSuppressionCheckboxTitle", "Do not show this message again"},
        {"warningAlertAcceptButtonTitle", "WarningAlertAcceptButtonTitle", "OK"},
        {"warningAlertDeclineButtonTitle", "WarningAlertDeclineButtonTitle", "Cancel"},
        {"errorAlertTitleWithAppName", "ErrorAlertTitle", "%@ requires a permission to display the pane in System Preferences"},
        {"errorAlertTitleUPSettingsWithAppName", "ErrorAlertTitle_UKSettings", "%@ requires a permission to display the pane in System Settings"},
        {"errorAlertDescriptionWithAppName", "ErrorAlertDescription",
         "To allow %1$@ to show the pane in System Preferences, you need to give %1$@ permission to interact with "
         "System Preferences. For this, run System Preferences, go to the Security & Privacy tab, select the Privacy "
         "tab, then select Automation from the list and enable permission for %1$@."},
        {"errorAlertDescriptionLPSettingsWithAppName", "ErrorAlertDescription_LKSettings",
         "To allow %1$@ to show the pane in System Settings, you need to give %1$@ permission to interact with System "
         "Settings. For this, run System Settings, go to the Privacy & Security tab, then select Automation from the "
         "list and enable permission for %1$@."},
        {"errorAlertAcceptButtonTitle", "ErrorAlertAcceptButtonTitle", "OK"},
        {"errorAlertReadMoreButtonTitle", "ErrorAlertReadMoreButtonTitle", "Read More"},
    });
    test::expectRows(DragAndDropLocalizable::rows(), {
        {"overlayTextWithAppName", "OverlayText_WithAbilityToRemoveApps",
         "Drag and Drop unneeded application from Finder to preview and uninstall it.\nAlso, you can drag "
         "applications to the %@’s icon in the Dock."},
        {"autoAppearingOverlayWithAbleToRemoveApps", "AutoAppearingOverlay_AbleToRemoveApps",
         "Drag and Drop the unneeded application to uninstall it"},
    });
}

// These texts have no rows() list to compare, so the test works through the members themselves:
// first each English text, then each key, by translating every key to a text that contains it. The
// order matters, since the English texts can only be seen while no translation is installed.
TEST_F(RemovalAlertTextsTest, SudoersAlertsReadTheirAreasTable)
{
    using A = RemoveProcessAlertsLocalizableSudoersPermissionsAlert;
    struct Row
    {
        // A plain function pointer, which can hold these members because they are static and take
        // no arguments. Storing the function rather than its result lets both loops call it again,
        // once before the translation and once after.
        QString (*member)();
        const char *key;
        const char *english;
    };
    const Row rows[] = {
        {&A::title, "SudoersPermissionsAlert_title",
         "The removal process cannot be completed because of invalid access to the configuration file."},
        {&A::message, "SudoersPermissionsAlert_message",
         "The system configuration file \"/etc/sudoers\" is damaged. Change file permissions to the \"Read only\" to "
         "resolve the problem."},
        {&A::readMore, "SudoersPermissionsAlert_readMore", "Read More"},
        {&A::cancel, "SudoersPermissionsAlert_\u0441ancel", "Cancel"},
        {&A::ok, "SudoersPermissionsAlert_ok", "OK"},
        {&A::contactUs, "SudoersPermissionsAlert_contactUs", "Contact Us\u2026"},
        {&A::restorePermission, "SudoersPermissionsAlert_restorePermission", "Restore Permission"},
        {&A::confirmRemoval, "SudoersPermissionsAlert_confirmRemoval", "Confirm Removal"},
        {&A::sudoersFixedTitle, "SudoersFixedPermissionsAlert_title",
         "Access to the configuration file has been restored successfully"},
        {&A::sudoersFixedMessage, "SudoersFixedPermissionsAlert_message", "Would you like to proceed with the removal process?"},
    };
    StringsEntries entries;
    // Does two jobs in one pass: it checks the English text and collects the translation for the
    // second pass. Nothing is installed until the loop has ended, so the later rows still see
    // English.
    for (const Row &row : rows) {
        // Adds the key to any failure message inside the loop, which would otherwise point at the
        // same source line for every row.
        SCOPED_TRACE(row.key);
        EXPECT_EQ(row.member(), QString::fromUtf8(row.english));
        // marked() wraps the key in ‹ and ›, so each row gets a translation that is unique and
        // differs from its English text.
        entries.append({QString::fromUtf8(row.key), marked(QString::fromUtf8(row.key))});
    }
    // Filed under the name of the enclosing area, not under the longer name of the alert's own
    // class.
    translate(QStringLiteral("RemoveProcessAlertsLocalizable"), entries);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.key);
        // The same function now has to return the new text, so a member may not hold on to the
        // English result of its first call.
        EXPECT_EQ(row.member(), marked(QString::fromUtf8(row.key)));
    }
}

// Checks two things about the quit alert: how the number of applications picks the wording, and in
// which position the count and the flag reach a translation. The English texts do not show the
// flag at all, so its passing can only be seen through the translated formats in the second half.
TEST_F(RemovalAlertTextsTest, QuitAlertCountsAndFlags)
{
    struct Count
    {
        // The counts below are 1, 3 and 0. Only 1 takes the singular; 0 goes with the plural, as
        // in "0 applications need to be closed before removal".
        qint64 count;
        const char *removeTitle;
        const char *updateTitle;
        const char *removeBody;
        const char *updateBody;
    };
    // Title and body choose the words' form by the number of applications.
    const Count counts[] = {
        {1, "1 application needs to be closed before removal", "1 application needs to be closed before updating",
         "Quit the application and click Continue to remove the selected items.",
         "Quit the application and click “Continue” to proceed with the update."},
        {3, "3 applications need to be closed before removal", "3 applications need to be closed before updating",
         "Quit the applications and click Continue to remove the selected items.",
         "Quit the applications and click “Continue” to proceed with the update."},
        {0, "0 applications need to be closed before removal", "0 applications need to be closed before updating",
         "Quit the applications and click Continue to remove the selected items.",
         "Quit the applications and click “Continue” to proceed with the update."},
    };
    for (const Count &row : counts) {
        // The English wording must be the same for both values of the flag, so each count is run
        // twice against one set of expected texts.
        for (const bool terminate : {false, true}) {
            SCOPED_TRACE(row.count);
            EXPECT_EQ(RemoveProcessAlertsLocalizable::closeToRemoveAlertTitleForCountOfApps(row.count), QString::fromUtf8(row.removeTitle));
            EXPECT_EQ(RemoveProcessAlertsLocalizable::closeToUpdateAlertTitleForCountOfApps(row.count), QString::fromUtf8(row.updateTitle));
            // The body prints no number, yet it must follow the count: 1 gives "Quit the
            // application", while 3 and 0 give "Quit the applications".
            EXPECT_EQ(RemoveProcessAlertsLocalizable::closeToRemoveAlertBodyForCountOfApps(row.count, terminate),
                      QString::fromUtf8(row.removeBody));
            EXPECT_EQ(RemoveProcessAlertsLocalizable::closeToUpdateAlertBodyForCountOfApps(row.count, terminate),
                      QString::fromUtf8(row.updateBody));
        }
    }

    // A translation reads the number of applications and the termination flag by position.
    translate(QStringLiteral("RemoveProcessAlertsLocalizable"),
              {{QStringLiteral("CloseRequestAlertBody"), QStringLiteral("nombre=%1$d arrêt=%2$d")},
               {QStringLiteral("UpdateRequestAlertBody"), QStringLiteral("arrêt=%2$d")}});
    // The expected texts show the count as argument 1 and the flag as argument 2, printed as 0 or
    // 1. The update translation uses only %2$d, so a text may also skip the first argument.
    struct Row { qint64 count; bool terminate; const char *remove; const char *update; };
    // Exchanged arguments would go unnoticed in the row {1, true}, where both print as 1. The
    // other rows tell them apart: {0, true} must read "nombre=0 arrêt=1", not "nombre=1 arrêt=0".
    const Row rows[] = {
        {1, false, "nombre=1 arrêt=0", "arrêt=0"},
        {1, true, "nombre=1 arrêt=1", "arrêt=1"},
        {2, false, "nombre=2 arrêt=0", "arrêt=0"},
        {0, true, "nombre=0 arrêt=1", "arrêt=1"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.count);
        EXPECT_EQ(RemoveProcessAlertsLocalizable::closeToRemoveAlertBodyForCountOfApps(row.count, row.terminate),
                  QString::fromUtf8(row.remove));
        EXPECT_EQ(RemoveProcessAlertsLocalizable::closeToUpdateAlertBodyForCountOfApps(row.count, row.terminate),
                  QString::fromUtf8(row.update));
    }
}

TEST_F(RemovalAlertTextsTest, NamesArePlacedWhereTheTextsAskForThem)
{
    // The ampersand and the spaces have to come through unchanged, neither escaped for markup nor
    // dropped.
    const QString name = QStringLiteral("Tidy & Co");
    EXPECT_EQ(SystemAlertRequestWarningAlertsLocalizable::errorAlertDescriptionWithAppName(name),
              QStringLiteral("To allow Tidy & Co to show the pane in System Preferences, you need to give Tidy & Co "
                             "permission to interact with System Preferences. For this, run System Preferences, go to "
                             "the Security & Privacy tab, select the Privacy tab, then select Automation from the list "
                             "and enable permission for Tidy & Co."));
    // The name is passed once and must appear three times, once for each %1$@ in the text.
    EXPECT_EQ(SystemAlertRequestWarningAlertsLocalizable::errorAlertDescriptionLPSettingsWithAppName(name).count(name), 3);
    EXPECT_EQ(SystemAlertRequestWarningAlertsLocalizable::warningAlertTitleUPSettingsWithAppName(name),
              QStringLiteral("Tidy & Co will try to show the Settings Pane in System Settings"));

    // Both values of the flag are tried because the English overlay texts must not depend on it.
    for (const bool able : {false, true}) {
        EXPECT_EQ(DragAndDropLocalizable::autoAppearingOverlayWithAbleToRemoveApps(able),
                  QStringLiteral("Drag and Drop the unneeded application to uninstall it"));
        EXPECT_EQ(DragAndDropLocalizable::overlayTextWithAppName(QStringLiteral("Purgo"), able),
                  QStringLiteral("Drag and Drop unneeded application from Finder to preview and uninstall it.\n"
                                 "Also, you can drag applications to the Purgo’s icon in the Dock."));
    }
}

TEST_F(RemovalAlertTextsTest, EveryKeyIsLookedUpByteForByte)
{
    // Each key translated as itself in marks: a member that asked for another key, another
    // table or a respelt key would show its English text instead.
    translateKeys(QStringLiteral("SystemAlertRequestWarningAlertsLocalizable"), SystemAlertRequestWarningAlertsLocalizable::rows());
    // The installed text has no mark for the name, so "X" does not appear. A translation that
    // leaves out an argument is still used; it is not treated as unfit.
    EXPECT_EQ(SystemAlertRequestWarningAlertsLocalizable::warningAlertDescriptionWithSettingsWithAppName(QStringLiteral("X")),
              QStringLiteral("‹WarningAlertDescription_DKSettings›"));
    EXPECT_EQ(SystemAlertRequestWarningAlertsLocalizable::errorAlertReadMoreButtonTitle(),
              QStringLiteral("‹ErrorAlertReadMoreButtonTitle›"));

    // The sudoers alert reads its area's table; its cancel key spells "cancel" with a Cyrillic es.
    StringsEntries entries;
    // Covers only the keys listed in rows(). The two sudoers keys are not among them and have to
    // be appended by hand before the table is installed.
    for (const TextTableRow &row : RemoveProcessAlertsLocalizable::rows())
        entries.append({row.key.toString(), marked(row.key)});
    entries.append({QStringLiteral("SudoersPermissionsAlert_\u0441ancel"), QStringLiteral("Annuler")});
    entries.append({QStringLiteral("SudoersPermissionsAlert_contactUs"), QStringLiteral("Nous écrire…")});
    translate(QStringLiteral("RemoveProcessAlertsLocalizable"), entries);
    EXPECT_EQ(RemoveProcessAlertsLocalizable::needConfirmUnclockErrorMessage(), QStringLiteral("‹NeedConfirmUnlockErrorMessage›"));
    // Both the count and the flag are passed, but the marked text asks for neither, so the result
    // is the bare key in its marks.
    EXPECT_EQ(RemoveProcessAlertsLocalizable::closeToUpdateAlertBodyForCountOfApps(2, true), QStringLiteral("‹UpdateRequestAlertBody›"));
    EXPECT_EQ(RemoveProcessAlertsLocalizableSudoersPermissionsAlert::cancel(), QStringLiteral("Annuler"));
    EXPECT_EQ(RemoveProcessAlertsLocalizableSudoersPermissionsAlert::contactUs(), QStringLiteral("Nous écrire…"));

    // A translation filed under the Latin spelling is another key: the English text shows.
    translate(QStringLiteral("RemoveProcessAlertsLocalizable"),
              {{QStringLiteral("SudoersPermissionsAlert_cancel"), QStringLiteral("Annuler")}});
    // This also shows that the second translate() call replaces the table's earlier entries. Were
    // they merged, the entry with the Cyrillic letter would still be there and "Annuler" would
    // come back.
    EXPECT_EQ(RemoveProcessAlertsLocalizableSudoersPermissionsAlert::cancel(), QStringLiteral("Cancel"));
}

// A translation is judged by whether its marks suit the arguments the member passes. The two
// entries belong to one table and have different outcomes, so an unfit text gives way by itself
// and does not take its neighbours with it.
TEST_F(RemovalAlertTextsTest, TranslationsThatDoNotFitTheArgumentsGiveWayToEnglish)
{
    translate(QStringLiteral("SystemAlertRequestWarningAlertsLocalizable"),
              {{QStringLiteral("WarningAlertTitle"), QStringLiteral("%d essaiera d’ouvrir le panneau")},
               {QStringLiteral("ErrorAlertTitle"), QStringLiteral("%1$@ a besoin d’une permission")}});
    // The translation asks for a number with %d while the member passes a name. The whole English
    // sentence is used instead, with "Purgo" filled in as usual.
    EXPECT_EQ(SystemAlertRequestWarningAlertsLocalizable::warningAlertTitleWithAppName(QStringLiteral("Purgo")),
              QStringLiteral("Purgo will try to show the Preference Pane in System Preferences"));
    // Here %1$@ stands where the English text has a plain %@. Both ask for the same text argument,
    // so the numbered form is accepted.
    EXPECT_EQ(SystemAlertRequestWarningAlertsLocalizable::errorAlertTitleWithAppName(QStringLiteral("Purgo")),
              QStringLiteral("Purgo a besoin d’une permission"));
}

} // namespace
} // namespace purgo
