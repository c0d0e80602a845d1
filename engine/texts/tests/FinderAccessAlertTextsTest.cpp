// The alert that asks for the right to control Finder: its table, the choice of texts per case
// and system version, and the English fallback of a translation that lacks a key.
#include "engine/texts/AlertsLocalizable.h"
#include "foundation/base/MacOSVersion.h"

#include "tests/common/TestSupport.h"
#include "tests/common/TextTablesFixture.h"

namespace purgo {
namespace {

// Checks the alert that asks for control of Finder, from single texts up to the complete set that
// finderAccessAlertTexts puts together. The table test fixes keys and English wording, the second
// test fixes which texts go with which case and system version, and the last one adds a partial
// translation. The tests set a version or a translation through the fixture first and ask for the
// texts afterwards, since the result depends on that state.
class FinderAccessAlertTextsTest : public test::TextsFixture
{
};

// Both the show and the uninstall message end with this sentence. Its counterpart below differs in
// the section name as well as in the application: "Security & Privacy" here, "Privacy & Security"
// there.
const char *const kPreferencesOpen = "Open System Preferences and grant access for Purgo & Rudivavevor in the "
                                     "Automation list of the Security & Privacy section.";
const char *const kSettingsOpen = "Open System Settings and grant access for Purgo & Rudivavevor in the "
                                  "Automation list of the Privacy & Security section.";

TEST_F(FinderAccessAlertTextsTest, TableHoldsItsKeysAndEnglishTexts)
{
    // Adjacent literals can be joined by the compiler but a named pointer cannot, hence the
    // QByteArray sums. The four arrays are named locals because the rows below hold constData()
    // pointers into them, which are valid only while the arrays live.
    const QByteArray showPrefs =
        QByteArray("Cannot show the file in Finder because you did not allow the application to control Finder.\n")
        + kPreferencesOpen;
    // This opening says "show file" where the one above says "show the file", so the two cannot
    // share a common string.
    const QByteArray showSettings =
        QByteArray("Cannot show file in Finder because you did not allow the application to control Finder.\n")
        + kSettingsOpen;
    const QByteArray removePrefs =
        QByteArray("Cannot uninstall Purgo & Rudivavevor because you didn\u2019t allow the application to control "
                   "Finder.\n")
        + kPreferencesOpen;
    // The opening is the same as in removePrefs; the two uninstall texts differ only in the
    // constant at the end.
    const QByteArray removeSettings =
        QByteArray("Cannot uninstall Purgo & Rudivavevor because you didn\u2019t allow the application to control "
                   "Finder.\n")
        + kSettingsOpen;
    // Key endings are not uniform: the title and the button use _UKSettings, the descriptions
    // _LKSettings, and the member names end in UPSettings and LPSettings. Copy a key as it stands.
    test::expectRows(AlertsLocalizable::rows(), {
        {"giveAccessToFinderTitle", "Give_AccessTo_Finder_Title", "Grant access to control Finder in System Preferences"},
        {"giveAccessToFinderTitleUPSettings", "Give_AccessTo_Finder_Title_UKSettings",
         "Grant access to control Finder in System Settings"},
        {"giveAccessToFinderDescription", "Give_AccessTo_Finder_Description", showPrefs.constData()},
        {"giveAccessToFinderDescriptionLPSettings", "Give_AccessTo_Finder_Description_LKSettings",
         showSettings.constData()},
        {"giveAccessToFinderForRemoveAppDescription", "Give_AccessTo_Finder_ForRemoveApp_Description",
         removePrefs.constData()},
        {"giveAccessToFinderForRemoveAppDescriptionLPSettings",
         "Give_AccessTo_Finder_ForRemoveApp_Description_LKSettings", removeSettings.constData()},
        {"giveAccessToFinderTurnOffAction", "Alerts_TurnOff_Action", "Turn Off"},
        {"giveAccessToFinderCancelAction", "Alerts_Cancel_Action", "Cancel"},
        {"openSystemPrefferencesAction", "Alerts_OpenSystemPreferences_Action", "Open System Preferences"},
        {"openSystemPrefferencesActionUPSettings", "Alerts_OpenSystemPreferences_Action_UKSettings",
         "Open System Settings"},
    });
    // The typographic apostrophe, byte for byte.
    EXPECT_TRUE(AlertsLocalizable::giveAccessToFinderForRemoveAppDescription().contains(QStringLiteral("didn\u2019t")));
}

TEST_F(FinderAccessAlertTextsTest, TextsAreChosenByCaseAndSystemVersion)
{
    struct Row
    {
        const char *name;
        const char *version;
        FinderAccessAlertCase alertCase;
        // The expected texts come from the members themselves, so this part checks the choice
        // between them and leaves the wording to the table test.
        QString title;
        QString message;
        QString firstButton;
    };
    // Filled before the loop sets a version, which works because each of these members stands for
    // one fixed text and takes no version.
    const Row rows[] = {
        {"uninstall on 12", "12.6", FinderAccessAlertCase::uninstall, AlertsLocalizable::giveAccessToFinderTitle(),
         AlertsLocalizable::giveAccessToFinderForRemoveAppDescription(), AlertsLocalizable::openSystemPrefferencesAction()},
        {"uninstall on 13", "13.0", FinderAccessAlertCase::uninstall,
         AlertsLocalizable::giveAccessToFinderTitleUPSettings(),
         AlertsLocalizable::giveAccessToFinderForRemoveAppDescriptionLPSettings(),
         AlertsLocalizable::openSystemPrefferencesActionUPSettings()},
        {"show in Finder on 10.15", "10.15.7", FinderAccessAlertCase::showInFinder,
         AlertsLocalizable::giveAccessToFinderTitle(), AlertsLocalizable::giveAccessToFinderDescription(),
         AlertsLocalizable::openSystemPrefferencesAction()},
        {"show in Finder on 14", "14.2", FinderAccessAlertCase::showInFinder,
         AlertsLocalizable::giveAccessToFinderTitleUPSettings(), AlertsLocalizable::giveAccessToFinderDescriptionLPSettings(),
         AlertsLocalizable::openSystemPrefferencesActionUPSettings()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        setSystemVersion(QString::fromLatin1(row.version));
        // Created anew in each round and after setSystemVersion, so that it picks up the version
        // of the current row.
        const MacOSVersion version;
        const FinderAccessAlertTexts texts = AlertsLocalizable::finderAccessAlertTexts(row.alertCase, version);
        EXPECT_EQ(texts.title, row.title);
        EXPECT_EQ(texts.message, row.message);
        EXPECT_EQ(texts.firstButton, row.firstButton);
        // These two labels are written out because they are the same in both cases and on both
        // sides of the wording change.
        EXPECT_EQ(texts.initialFirstButton, QStringLiteral("Turn Off"));
        EXPECT_EQ(texts.secondButton, QStringLiteral("Cancel"));
    }

    // The English of the uninstall case names the application and section of each version.
    setSystemVersion(QStringLiteral("12.6"));
    const auto monterey = AlertsLocalizable::finderAccessAlertTexts(FinderAccessAlertCase::uninstall, MacOSVersion());
    EXPECT_EQ(monterey.title, QStringLiteral("Grant access to control Finder in System Preferences"));
    // Comparing the end is enough here, since the instruction with the application and section
    // name is the part that changes with the version.
    EXPECT_TRUE(monterey.message.endsWith(QString::fromUtf8(kPreferencesOpen)));
    setSystemVersion(QStringLiteral("13.1"));
    const auto ventura = AlertsLocalizable::finderAccessAlertTexts(FinderAccessAlertCase::uninstall, MacOSVersion());
    EXPECT_TRUE(ventura.message.endsWith(QString::fromUtf8(kSettingsOpen)));
    EXPECT_EQ(ventura.firstButton, QStringLiteral("Open System Settings"));
}

// The fallback works key by key: a translation that has some keys is used for those, and the
// others are shown in English.
TEST_F(FinderAccessAlertTextsTest, ATranslationWithoutAKeyGivesTheEnglishText)
{
    translate(QStringLiteral("AlertsLocalizable"), {{QStringLiteral("Give_AccessTo_Finder_Title"), QStringLiteral("Autoriser")},
                                                    {QStringLiteral("Alerts_Cancel_Action"), QStringLiteral("Annuler")}});
    EXPECT_EQ(AlertsLocalizable::giveAccessToFinderTitle(), QStringLiteral("Autoriser"));
    // The missing key gives its own English text and not the French text of the related
    // Preferences title.
    EXPECT_EQ(AlertsLocalizable::giveAccessToFinderTitleUPSettings(),
              QStringLiteral("Grant access to control Finder in System Settings"));
    // Passing true asks for the Settings wording directly, so no system version has to be set.
    const auto texts = AlertsLocalizable::finderAccessAlertTexts(FinderAccessAlertCase::showInFinder, true);
    // One alert can therefore mix languages: its title is missing from the translation and stays
    // English, while the second button is found and reads "Annuler".
    EXPECT_EQ(texts.title, QStringLiteral("Grant access to control Finder in System Settings"));
    EXPECT_EQ(texts.secondButton, QStringLiteral("Annuler"));
}

} // namespace
} // namespace purgo
