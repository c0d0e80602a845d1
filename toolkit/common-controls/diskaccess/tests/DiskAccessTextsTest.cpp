// The disk-access texts: every key and English text byte for byte, the two step texts, names
// with tabs, translations and the kept tab name.

#include "toolkit/common-controls/diskaccess/DiskAccessTexts.h"

#include "toolkit/common-controls/CommonControlsBundle.h"

#include "tests/common/TextTablesFixture.h"

#include <gtest/gtest.h>

namespace purgo {
namespace {

// Compared byte for byte, so the oddities must stay: two spaces after "Add the %@", the blank
// inside the tag after "3.", and arrows written as "->". The name's placeholder occurs twice.
const char *const VenturaSteps =
    "<step1>1. «k1»Open«/k1» <a1>«k2»System Settings«/k2» «ar»->«/ar» «k2»Privacy & Security«/k2» «ar»->«/ar» "
    "«k2»Full Disk Access«/k2»</a1></step1>\n"
    "<step2>2. <a2>Add the %@</a2>  application using a plus sign.</step2>\n"
    "<step3>3.<a2> Switch on</a2> the toggle button for <a2>%@.</a2> <link>Read more.</link></step3>";
// Differs from the newer text in more than wording: the arrows are the single character "→" and
// the name occurs once. The literals are read as UTF-8, so the file has to be kept in that
// encoding.
const char *const OlderSteps =
    "<step1>1. «k1»Open«/k1» <a1>«k2»System Preferences«/k2» «ar»→«/ar» «k2»Security & Privacy«/k2» «ar»→«/ar» "
    "«k2»Privacy«/k2» «ar»→«/ar» «k2»Full Disk Access«/k2»</a1></step1>\n"
    "<step2>2. Click the lock icon to allow changes.</step2>\n"
    "<step3>3. Select the checkbox for <a2>%@.</a2></step3>";

class DiskAccessTextsTest : public test::TextsFixture
{
protected:
    void SetUp() override
    {
        // The base class goes first, because the main bundle read below has to be the one it sets
        // up.
        TextsFixture::SetUp();
        // The package's resource bundle is the fixture's bundle, so translations land in it.
        TQCommonCocoaControlsBundle::shared().setResourceBundleForTesting(platform::Bundle::mainBundle());
    }
    void TearDown() override
    {
        // Undone in the opposite order: the package lets go of the fixture's bundle before the
        // base class takes it down.
        TQCommonCocoaControlsBundle::shared().setResourceBundleForTesting(std::nullopt);
        TextsFixture::TearDown();
    }

    // Builds the expected text by replacing every "%@", which covers texts that name the
    // application once or twice. It leaves tabs alone, so a test about tabs has to pass in the
    // name already spaced.
    static QString withName(const char *format, const QString &name)
    {
        return QString::fromUtf8(format).replace(QStringLiteral("%@"), name);
    }
};

TEST_F(DiskAccessTextsTest, KeysAndEnglishTextsByteForByte)
{
    // The order matters to the checks further down, which pick rows 5 and 6 by index as the two
    // step texts. These two are also the rows with a null in the first column.
    test::expectRows(TQDiskAccessLocalizable::rows(),
                     {
                         {"tabName", "TabName", "Disk Access"},
                         {"btnTitleOpenPreferencesToGrantAccess", "BtnTitleOpenPreferencesToGrantAccess", "Open System Preferences"},
                         {"btnTitleOpenSettingsToGrantAccess", "BtnTitleOpenSettingsToGrantAccess", "Open System Settings"},
                         {"fullDiskAccessGrantedTitleWithAppName", "FullDiskAccessGrantedTitle", "Full Disk Access enabled for %@"},
                         {"fullDiskAccessGrantedDescriptionWithAppName", "FullDiskAccessGrantedDescription",
                          "The %@ uses access to your data to fully\nanalyze your disk and help you clean up unneeded junk."},
                         {nullptr, "PreferencesStepsDescriptionStartFromVenturaLabel", VenturaSteps},
                         {nullptr, "PreferencesStepsLabel", OlderSteps},
                         {"linkTitleReadDetailedInstruction", "LinkTitleReadDetailedInstruction", "Read detailed instruction"},
                         {"fullDiskAccessIsNotRequired", "FullDiskAccessIsNotRequired",
                          "Disk Access permission is required only on the newer macOS versions"},
                     });
    const QString stepsNote = QStringLiteral(
        "Grant Disk Access Steps («k1», «k2», «ar», <a1>, <a2>, <step1>, <step2>, <step3> - style tags)");
    EXPECT_EQ(TQDiskAccessLocalizable::rows()[5].comment.toString(), stepsNote);
    EXPECT_EQ(TQDiskAccessLocalizable::rows()[6].comment.toString(), stepsNote);
    // A null QString equals an empty one, so this accepts either for a text that carries no note.
    EXPECT_EQ(TQDiskAccessLocalizable::rows()[0].comment.toString(), QString());
}

TEST_F(DiskAccessTextsTest, EnglishTextsWithTheApplicationsName)
{
    const QString name = QStringLiteral("Purgo");
    EXPECT_EQ(TQDiskAccessLocalizable::tabName(), QStringLiteral("Disk Access"));
    // The name takes the place of "%@" and nothing else changes, so "Purgo" gives "Full Disk
    // Access enabled for Purgo".
    EXPECT_EQ(TQDiskAccessLocalizable::fullDiskAccessGrantedTitleWithAppName(name),
              QStringLiteral("Full Disk Access enabled for Purgo"));
    EXPECT_EQ(TQDiskAccessLocalizable::fullDiskAccessGrantedDescriptionWithAppName(name),
              QStringLiteral("The Purgo uses access to your data to fully\nanalyze your disk and help you clean up unneeded junk."));
    // The newer steps name the application twice, the older once.
    EXPECT_EQ(TQDiskAccessLocalizable::grantDiskAccessStepsDescriptionStartFromVenturaWithAppName(name),
              withName(VenturaSteps, name));
    EXPECT_EQ(TQDiskAccessLocalizable::grantDiskAccessStepsWithAppName(name), withName(OlderSteps, name));
}

TEST_F(DiskAccessTextsTest, TabsBecomeFiveSpacesAfterFormattingAlsoInTheName)
{
    const QString tabbed = QStringLiteral("My\tApp");
    // Each tab becomes five spaces, so "My", a tab and "App" turn into ten characters from nine
    // less... of name text with the gap widened.
    const QString spaced = QStringLiteral("My     App");
    const QString ventura = TQDiskAccessLocalizable::grantDiskAccessStepsDescriptionStartFromVenturaWithAppName(tabbed);
    EXPECT_FALSE(ventura.contains(u'\t'));
    EXPECT_EQ(ventura, withName(VenturaSteps, spaced));
    // Both places where the newer text names the application must have been converted, not just
    // the first.
    EXPECT_EQ(ventura.count(spaced), 2);
    EXPECT_EQ(TQDiskAccessLocalizable::grantDiskAccessStepsWithAppName(tabbed), withName(OlderSteps, spaced));

    // A translation with tabs of its own loses them too; the other texts keep theirs.
    translate(QStringLiteral("TQDiskAccessLocalizable"),
              {{QStringLiteral("PreferencesStepsLabel"), QStringLiteral("1.\tOuvrir %@")},
               {QStringLiteral("FullDiskAccessGrantedTitle"), QStringLiteral("Accès\tcomplet pour %@")}});
    // One tab comes from the translation and one from the name, and both are widened. This holds
    // only if the replacement is made on the finished text, after the name has been put in.
    EXPECT_EQ(TQDiskAccessLocalizable::grantDiskAccessStepsWithAppName(tabbed),
              QStringLiteral("1.     Ouvrir My     App"));
    // The title goes through no such replacement, so the translation's tab comes out unchanged.
    EXPECT_EQ(TQDiskAccessLocalizable::fullDiskAccessGrantedTitleWithAppName(QStringLiteral("X")),
              QStringLiteral("Accès\tcomplet pour X"));
}

TEST_F(DiskAccessTextsTest, TranslationsAndTheMissingOnes)
{
    // The translation has its own wording but keeps two placeholders, and both have to receive the
    // name. The older steps and the Preferences button are left out on purpose of the table, so
    // the checks below can ask for them.
    translate(QStringLiteral("TQDiskAccessLocalizable"),
              {{QStringLiteral("PreferencesStepsDescriptionStartFromVenturaLabel"),
                QStringLiteral("Ajoutez %@, puis activez %@.")},
               {QStringLiteral("BtnTitleOpenSettingsToGrantAccess"), QStringLiteral("Ouvrir les Réglages")}});
    EXPECT_EQ(TQDiskAccessLocalizable::grantDiskAccessStepsDescriptionStartFromVenturaWithAppName(QStringLiteral("Purgo")),
              QStringLiteral("Ajoutez Purgo, puis activez Purgo."));
    EXPECT_EQ(TQDiskAccessLocalizable::btnTitleOpenSettingsToGrantAccess(), QStringLiteral("Ouvrir les Réglages"));
    // Keys the translation lacks answer the English text.
    EXPECT_EQ(TQDiskAccessLocalizable::btnTitleOpenPreferencesToGrantAccess(), QStringLiteral("Open System Preferences"));
    // The fallback to English still goes through formatting: the name is filled in just as in a
    // translated text.
    EXPECT_EQ(TQDiskAccessLocalizable::grantDiskAccessStepsWithAppName(QStringLiteral("Purgo")),
              withName(OlderSteps, QStringLiteral("Purgo")));
}

TEST_F(DiskAccessTextsTest, TheTabNameIsKeptForTheProcess)
{
    // Held by reference because its address is compared later. The first call in the process
    // settles the value, so the English expected here relies on no translation of TabName being in
    // place by then.
    const QString &first = TQDiskAccessTabName::name();
    EXPECT_EQ(first, QStringLiteral("Disk Access"));
    translate(QStringLiteral("TQDiskAccessLocalizable"), {{QStringLiteral("TabName"), QStringLiteral("Accès au disque")}});
    // The plain text follows the translation at once, which shows that the translation was found
    // and that only the kept name ignores it.
    EXPECT_EQ(TQDiskAccessLocalizable::tabName(), QStringLiteral("Accès au disque"));
    // The same object must come back, not merely an equal string, so a reference taken earlier
    // stays good.
    EXPECT_EQ(&TQDiskAccessTabName::name(), &first);
    EXPECT_EQ(TQDiskAccessTabName::name(), QStringLiteral("Disk Access"));
}

} // namespace
} // namespace purgo
