// The texts around the program's own access rights: the hidden-files sheets, the welcome screen
// and the full-disk-access instruction line.
#include "engine/texts/DiskAccessInstructionLocalizable.h"
#include "engine/texts/HiddenManagerLocalizable.h"
#include "engine/texts/WelcomeScreenLocalizable.h"

#include "tests/common/TestSupport.h"
#include "tests/common/TextTablesFixture.h"

#include <functional>

namespace purgo {
namespace {

// Adds nothing to the shared fixture; it only gives these tests a suite name of their own.
class AccessTextsTest : public test::TextsFixture
{
};

TEST_F(AccessTextsTest, TablesHoldTheirKeysAndEnglishTexts)
{
    // Most messages exist twice, once for System Preferences and once for System Settings, each
    // under its own key. The accessors of the second kind say LPSettings or UPSettings where the
    // keys say LKSettings or UKSettings, and the key is what translations must match. The
    // placeholder is numbered because a message may repeat the name: one argument then fills both
    // places.
    test::expectRows(HiddenManagerLocalizable::rows(), {
        {"accessNotGrantedForFinderAutomationTitleWithAppName", "AccessNotGrantedForFinderAutomation_Title",
         "%1$@ could not switch hidden files visibility as the system requires a special permission"},
        {"accessNotGrantedForFinderAutomationMessageWithAppName", "AccessNotGrantedForFinderAutomation_Message",
         "Please, allow %1$@ to get access to control Finder to switch hidden files visibility. Open System Preferences and enable Finder for %1$@ in the Automation section."},
        {"accessNotGrantedForFinderAutomationMessageLPSettingsWithAppName", "AccessNotGrantedForFinderAutomation_Message_LKSettings",
         "Please, allow %1$@ to get access to control Finder to switch hidden files visibility. Open System Settings and enable Finder for %1$@ in the Automation section."},
        {"accessNotGrantedForSystemEventsAutomationTitleWithAppName", "AccessNotGrantedForSystemEventsAutomation_Title",
         "%1$@ could not switch hidden files visibility as the system requires a special permission"},
        {"accessNotGrantedForSystemEventsAutomationMessageWithAppName", "AccessNotGrantedForSystemEventsAutomation_Message",
         "Please, allow %1$@ to get access to control System Events to interact with hidden files and operate them. Open System Preferences and enable System Events for %1$@ in the Automation section"},
        {"accessNotGrantedForSystemEventsAutomationMessageLPSettingsWithAppName", "AccessNotGrantedForSystemEventsAutomation_Message_LKSettings",
         "Please, allow %1$@ to get access to control System Events to interact with hidden files and operate them. Open System Settings and enable System Events for %1$@ in the Automation section"},
        {"accessNotGrantedForAccessibilityTitleWithAppName", "AccessNotGrantedForAccessibility_Title",
         "For full functionality enable %1$@ in Accessibilities"},
        {"accessNotGrantedForAccessibilityMessageWithAppName", "AccessNotGrantedForAccessibility_Message",
         "To make %1$@ work correctly, open System Preferences, click the Lock icon for further changes, and enable %1$@ in the Accessibility section."},
        {"accessNotGrantedForAccessibilityMessageUPSettingsWithAppName", "AccessNotGrantedForAccessibility_Message_UKSettings",
         "To make %1$@ work correctly, open System Settings and enable %1$@ in the Accessibility section."},
        {"accessNotGrantedButtonOpenSystemPreferences", "AccessNotGranted_Button_OpenSystemPreferences", "Open System Preferences"},
        {"accessNotGrantedButtonOpenSystemPreferencesUPSettings", "AccessNotGranted_Button_OpenSystemPreferences_UKSettings", "Open System Settings"},
        {"hiddenFilesVisibilityWasTurnedOnMessageText", "HiddenManager_hiddenFilesVisibilityWasTurnedOnMessageText",
         "The visibility mode for hidden files in Finder is enabled"},
        {"hiddenFilesVisibilityWasTurnedOnInformativeText", "HiddenManager_hiddenFilesVisibilityWasTurnedOnInformativeText",
         "Now you can view hidden files and folders."},
        {"hiddenFilesVisibilityWasTurnedOnOkButton", "HiddenManager_hiddenFilesVisibilityWasTurnedOnOkButton", "OK"},
        {"hiddenFilesVisibilityWasTurnedOnHowToButton", "HiddenManager_hiddenFilesVisibilityWasTurnedOnHowToButton",
         "How to manage visibility mode"},
    });
    // Several of these keys, such as OpenPanelMessage and WrongPathSelectedAlertMessageText, also
    // exist in the Home folder table with different texts. They do not clash, since translations
    // are kept in one table per class.
    test::expectRows(WelcomeScreenLocalizable::rows(), {
        {"labelUnderTitle", "LabelTextUnderTitle", "Grant access to the <b>Applications</b> Folder"},
        {"confirm", "Confirm", "Confirm"},
        {"bottomDescription", "BottomDescription",
         "Click <b>Confirm</b> to grant access to the Applications folder and get applications list.\nOr just drag and drop the Applications folder to the window."},
        {"wrongPathSelectedAlertMessageText", "WrongPathSelectedAlertMessageText", "Please grant access to the Applications folder"},
        {"wrongPathSelectedAlertDefaultButton", "WrongPathSelectedAlertDefaultButton", "OK"},
        {"wrongPathSelectedAlertInformativeText", "WrongPathSelectedAlertInformativeText",
         "Select the Applications folder and press the Confirm button."},
        {"openPanelMessage", "OpenPanelMessage", "Press the Confirm button to grant access to the Applications folder"},
        {"openPanelConfirmButton", "OpenPanelConfirmButton", "Confirm"},
    });
    // The line break is part of the text, so a translation decides for itself where to break.
    test::expectRows(DiskAccessInstructionLocalizable::rows(), {
        {"diskAccessDescription", "DiskAccessInstructionLocalizable_DiskAccessDescription",
         "to locate all services and temporary files\nfor a thorough apps uninstall"},
    });
}

TEST_F(AccessTextsTest, TheNameFillsEveryPlaceAndAPercentStaysAsItIs)
{
    using Text = std::function<QString(const QString &)>;
    // One row per accessor that takes the application's name. Only static methods fit the function
    // type, as it passes no object.
    const struct
    {
        const char *name;
        Text text;
        // How many times the name must appear in the finished English text.
        int places;
    } rows[] = {
        {"finder title", &HiddenManagerLocalizable::accessNotGrantedForFinderAutomationTitleWithAppName, 1},
        {"finder message", &HiddenManagerLocalizable::accessNotGrantedForFinderAutomationMessageWithAppName, 2},
        {"finder message, settings", &HiddenManagerLocalizable::accessNotGrantedForFinderAutomationMessageLPSettingsWithAppName, 2},
        {"events title", &HiddenManagerLocalizable::accessNotGrantedForSystemEventsAutomationTitleWithAppName, 1},
        {"events message", &HiddenManagerLocalizable::accessNotGrantedForSystemEventsAutomationMessageWithAppName, 2},
        {"events message, settings", &HiddenManagerLocalizable::accessNotGrantedForSystemEventsAutomationMessageLPSettingsWithAppName, 2},
        {"accessibility title", &HiddenManagerLocalizable::accessNotGrantedForAccessibilityTitleWithAppName, 1},
        {"accessibility message", &HiddenManagerLocalizable::accessNotGrantedForAccessibilityMessageWithAppName, 2},
        {"accessibility message, settings", &HiddenManagerLocalizable::accessNotGrantedForAccessibilityMessageUPSettingsWithAppName, 2},
    };
    // The name contains a numbered placeholder, an integer placeholder and a percent sign at the
    // very end. If the filled-in text were scanned for placeholders a second time, parts of the
    // name would be replaced or lost.
    const QString name = QStringLiteral("Pur%1$@go %d 100%");
    for (const auto &row : rows) {
        // Names the accessor in a failure, because the finished texts of a Preferences and
        // Settings pair look much alike.
        SCOPED_TRACE(row.name);
        const QString text = row.text(name);
        // Counting the whole name checks two things at once: that no place was missed, and that
        // the name was not altered on the way in. The Finder message must hold it twice; an
        // expanded placeholder inside the name would bring the count to 0.
        EXPECT_EQ(text.count(name), row.places) << text.toStdString();
        // Works on a copy, since remove changes the string in place and the full text is still
        // needed for the failure message.
        QString withoutName = text;
        withoutName.remove(name);
        // The English texts have no percent sign of their own. Once the name is taken out, one
        // that remains can only come from a placeholder that was not filled.
        EXPECT_FALSE(withoutName.contains(QLatin1Char('%'))) << text.toStdString();
    }
    // The loop only counts names, so one message is also compared in full, with an ordinary name
    // in both places.
    EXPECT_EQ(HiddenManagerLocalizable::accessNotGrantedForFinderAutomationMessageWithAppName(QStringLiteral("Purgo")),
              QStringLiteral("Please, allow Purgo to get access to control Finder to switch hidden files visibility. "
                             "Open System Preferences and enable Finder for Purgo in the Automation section."));
}

TEST_F(AccessTextsTest, TranslationsAreReadFromTheTableOfTheClassName)
{
    // The table is chosen by the class name and the row by the key. This key repeats the class
    // name, and both parts are needed to find the text.
    translate(QStringLiteral("DiskAccessInstructionLocalizable"),
              {{QStringLiteral("DiskAccessInstructionLocalizable_DiskAccessDescription"), QStringLiteral("pour tout trouver")}});
    // The translation uses the name twice where the English title uses it once; the numbered
    // placeholder allows this without a second argument.
    translate(QStringLiteral("HiddenManagerLocalizable"),
              {{QStringLiteral("AccessNotGrantedForAccessibility_Title"), QStringLiteral("Activez %1$@ (%1$@)")}});
    EXPECT_EQ(DiskAccessInstructionLocalizable::diskAccessDescription(), QStringLiteral("pour tout trouver"));
    // The name holds a percent sign followed by a letter, which must not be read as a placeholder
    // in translated texts either.
    EXPECT_EQ(HiddenManagerLocalizable::accessNotGrantedForAccessibilityTitleWithAppName(QStringLiteral("A%B")),
              QStringLiteral("Activez A%B (A%B)"));
    // No translation was loaded for this class, so the tables of the other two must leave its
    // English text alone.
    EXPECT_EQ(WelcomeScreenLocalizable::confirm(), QStringLiteral("Confirm"));
}

} // namespace
} // namespace purgo
