// Folder and disk access, the leftovers notification, the Trash offer and the scanning state.
#include "engine/texts/AccessUserFolderLocalizable.h"
#include "engine/texts/DiskAccessAlertLocalizable.h"
#include "engine/texts/RichNotificationWCLocalizable.h"
#include "engine/texts/ScanningStateLocalizable.h"
#include "engine/texts/SystemElementsReadableDescription.h"
#include "engine/texts/TextTable.h"
#include "engine/texts/WatcherOfferWCLocalizable.h"
#include "engine/files/PathsGenerator.h"
#include "platform/UserDefaults.h"

#include "tests/common/TestSupport.h"
#include "tests/common/TextTablesFixture.h"

#include <QtCore/QUrl>

namespace purgo {
namespace {

// One test stores an articles host in the standard user defaults, which are shared by the whole
// process. The fixture clears that key after each test, so a host left behind cannot change the
// article address that another test expects.
class AccessAndNotificationTextsTest : public test::TextsFixture
{
protected:
    // GoogleTest calls this after the test body even when an expectation or assertion failed, so
    // the key is removed on those paths too. The base class does its own cleanup last.
    void TearDown() override
    {
        platform::UserDefaults::standard()->remove(QStringLiteral("KEY_ArticlesHost"));
        TextsFixture::TearDown();
    }
};

TEST_F(AccessAndNotificationTextsTest, TablesHoldTheirKeysAndEnglishTexts)
{
    // Each expected row gives the accessor name, the key and the English text. The link row has
    // neither a name nor a fixed text: its address is put together from the host setting when it
    // is asked for, as the article address test shows.
    test::expectRows(AccessUserFolderLocalizable::rows(), {
        {"grantAccessToFolder", "GrantAccessToFolder", "Grant Access to <b>Home</b> Folder"},
        {"confirmLabel", "ConfirmLabel", "Confirm"},
        {"clickConfirmMessage", "ClickConfirmMessage", "Click <b>Confirm</b> to choose your Home folder, find all applications' service files.\nOr just drag and drop the Home folder to the window. <a>What is the Home folder</a>"},
        {nullptr, "ClickConfirmMessageLink", nullptr},
        {"confirmButton", "ConfirmButton", "Confirm"},
        {"openPanelMessage", "OpenPanelMessage", "Press the Confirm button to grant access to the Home folder"},
        {"openPanelConfirmButton", "OpenPanelConfirmButton", "Confirm"},
        {"wrongPathSelectedAlertMessageText", "WrongPathSelectedAlertMessageText", "Please grant access to the Home folder"},
        {"wrongPathSelectedAlertInformativeText", "WrongPathSelectedAlertInformativeText", "Select the Home folder and press the Confirm button."},
        {"wrongPathSelectedAlertDefaultButton", "WrongPathSelectedAlertDefaultButton", "OK"},
    });
    // These keys carry the class name as a prefix, unlike those of the folder table above. The
    // prefix is part of the key, so a translation must spell it out too.
    test::expectRows(DiskAccessAlertLocalizable::rows(), {
        {"diskAccessWarningAlertText", "DiskAccessAlertLocalizable_DiskAccessWarningAlertText", "To detect applications and their service files, the system requires access to certain folders.\nThe system will prompt for access through notifications. <link>Read more</link>"},
        {"diskAccessInformativeAlertText", "DiskAccessAlertLocalizable_DiskAccessInformativeAlertText", "Some apps store temporary and service files in hidden folders.\nFull disk access is needed to find all of them and uninstall apps completely."},
    });
    // The first two rows have no accessor name here; their texts are reached through
    // descriptionWithAppName and descriptionWithApplicationsCount. In a pair in braces the
    // singular comes first and the plural second.
    test::expectRows(RichNotificationWCLocalizable::rows(), {
        {nullptr, "Description_OneApp", "<a>%@</a> application was moved to Trash.\n<a>%@</a> of broken service files left behind."},
        {nullptr, "Description_MultipleApps", "<a>%d {application|applications}</a> {was|were} moved to Trash.\n<a>%@</a> of broken service files left behind."},
        {"titleWithAppName", "Title", "Would you like to uninstall <a>%@</a> completely?"},
        {"titleWithApplicationsCount", "Title_MultipleApps", "Would you like to uninstall %zd {application|applications} completely?"},
        {"closeButtonTitle", "CloseButtonTitle", "Ignore"},
        {"helpButtonTooltip", "PHelpButtonTooltip", "Read about Remaining Files Section"},
    });
    // Numbered placeholders let a text leave out arguments. The English title for several
    // applications uses the first and the third and skips the second, which tells whether there
    // are fewer than two applications; the description uses the size alone, its second argument.
    test::expectRows(WatcherOfferWCLocalizable::rows(), {
        {"recommTypeOneTitleInappropriateTrashName", "RecommTypeOne_Title", "When you move any application to the Trash on your Mac, several related junk files still remain on your disk."},
        {"recommTypeOneDescriptionWithAppName", "RecommTypeOne_Description", "Would you like %@ to offer you a complete uninstallation of the removed application?"},
        {"infoLabelText", "InfoLabelText", "* You can change this option later in Preferences."},
        {"infoLabelTextUPSettings", "InfoLabelText_UKSettings", "* You can change this option later in Settings."},
        {nullptr, "RecommTypeTwo_TitleSingle", "<b>%@</b> has been moved to Trash."},
        {nullptr, "RecommTypeTwo_Title", "<b>%1$@</b> and %3$d other {app has|apps have} been moved to Trash."},
        {"recommTypeTwoDescriptionWithAppName", "RecommTypeTwo_Description", "App has detected <b>%2$@</b> of remain files on your disk.\nWould you like to uninstall the applications completely?"},
        {"defaultAppName", "DefaultAppName", "App"},
        {"recommTypeThreeTitleWithSize", "RecommTypeThree_Title", "You have <b>%@</b> of remaining files."},
        {"recommTypeThreeDescription", "RecommTypeThree_Description", "Would you like to review and remove them to clean up your disk from junk?"},
        {"yesButtonTitle", "YesButtonTitle", "Yes"},
        {"noButtonTitle", "NoButtonTitle", "No"},
        {"suggestionToAddRunningAppFolderIntoLocationsTitleWithAppName", "SuggestionToAddRunningAppFolderIntoLocations_Title", "%@ detected %zd {application|applications} launched from a folder outside the Locations list"},
        {"suggestionToAddRunningAppFolderIntoLocationsDescription", "SuggestionToAddRunningAppFolderIntoLocations_Description", "Would you like to add this folder to Locations for future analysis?"},
    });
    // The ellipsis is a single character, not three full stops, and a translator's tool or an
    // editor that swaps them would make this comparison fail.
    test::expectRows(ScanningStateLocalizable::rows(), {
        {"scanningDirectoryDescriptionForScanningApplications", "ScanningDirectoryDescriptionForScanning_Applications", "Scanning applications…"},
        {"scanningDirectoryDescriptionForScanningServiceFiles", "ScanningDirectoryDescriptionForScanning_ServiceFiles", "Scanning service files…"},
        {"scanningDirectoryDescription", "ScanningDirectoryDescription", "Scanning %@"},
    });
}

TEST_F(AccessAndNotificationTextsTest, HomeFolderPanel)
{
    // Three separate keys share one English word, so English alone cannot show which key an
    // accessor reads. The translation below gives two of them different words for that purpose.
    for (const QString &confirm : {AccessUserFolderLocalizable::confirmLabel(), AccessUserFolderLocalizable::confirmButton(),
                                   AccessUserFolderLocalizable::openPanelConfirmButton()})
        EXPECT_EQ(confirm, QStringLiteral("Confirm"));
    // The label and the button are two keys: a translation may word them apart.
    translate(QStringLiteral("AccessUserFolderLocalizable"), {{QStringLiteral("ConfirmLabel"), QStringLiteral("Confirmer")},
                                                              {QStringLiteral("ConfirmButton"), QStringLiteral("Valider")}});
    // Had the two accessors shared a key or had their keys swapped, one of these two lines would
    // fail.
    EXPECT_EQ(AccessUserFolderLocalizable::confirmLabel(), QStringLiteral("Confirmer"));
    EXPECT_EQ(AccessUserFolderLocalizable::confirmButton(), QStringLiteral("Valider"));
}

TEST_F(AccessAndNotificationTextsTest, ArticleAddressComesFromTheSettingsOrTheTranslation)
{
    // Nothing is stored under the host key and no translation is loaded yet, so this is the
    // built-in address.
    const QString defaultLink = AccessUserFolderLocalizable::clickConfirmMessageLink();
    EXPECT_EQ(defaultLink, QStringLiteral("https://quillory.com/blog/mac-home-folder?utm_source=PG_9&utm_medium=from_app"));
    // Strict mode makes QUrl reject a malformed address instead of quietly correcting it, as its
    // default tolerant mode would.
    EXPECT_TRUE(QUrl(defaultLink, QUrl::StrictMode).isValid());

    // The accessor is called again after the setting changes and must follow it, so the address
    // cannot be kept from the first call. Only the host differs: the path and the query stay as in
    // the default link.
    platform::UserDefaults::standard()->set(QStringLiteral("KEY_ArticlesHost"), QStringLiteral("help.example.org"));
    EXPECT_EQ(AccessUserFolderLocalizable::clickConfirmMessageLink(),
              QStringLiteral("https://help.example.org/blog/mac-home-folder?utm_source=PG_9&utm_medium=from_app"));

    // The host setting from the step above is still stored here. The translated address must win
    // over it as a whole, with its own host, path and query.
    translate(QStringLiteral("AccessUserFolderLocalizable"),
              {{QStringLiteral("ClickConfirmMessageLink"), QStringLiteral("https://example.fr/dossier?utm_source=PG_9")}});
    EXPECT_EQ(AccessUserFolderLocalizable::clickConfirmMessageLink(), QStringLiteral("https://example.fr/dossier?utm_source=PG_9"));
}

TEST_F(AccessAndNotificationTextsTest, TheTrashKeepsItsNameInEveryText)
{
    // Texts that name the Trash, and names that hold the word, read as they were written.
    for (const char *text : {"Moved to Trash.", "Trash, Trash and trash", "TRASH stays", "Trashcan and trashy", "No bin here", ""}) {
        // Puts the input into the failure message, since all six texts go through the same
        // expectation.
        SCOPED_TRACE(text);
        // The inputs cover the word at the end of a sentence, repeated, in lower and upper case,
        // inside longer words, absent, and an empty text.
        EXPECT_EQ(SystemElementsReadableDescription::replacingTrashWithSystemTrashName(QString::fromUtf8(text)),
                  QString::fromUtf8(text));
    }
    // Both names are the same word here, so exchanging one for the other has nothing to change in
    // the texts above.
    EXPECT_EQ(SystemElementsReadableDescription::trashDefaultName(), QStringLiteral("Trash"));
    EXPECT_EQ(SystemElementsReadableDescription::trashName(), QStringLiteral("Trash"));
}

// The values are escaped before they go between the link tags of the text. The less-than sign and
// the ampersand become entities, while the greater-than sign and the quotation marks stay as they
// are; without an opening sign they cannot form a tag. The links that belong to the text itself
// are left working.
TEST_F(AccessAndNotificationTextsTest, LeftoversNotificationEscapesItsValuesAndNamesTheTrash)
{
    // The name and the size fill the two placeholders in the order of the arguments.
    EXPECT_EQ(RichNotificationWCLocalizable::descriptionWithAppName(QStringLiteral("A"), QStringLiteral("12 MB")),
              QStringLiteral("<a>A</a> application was moved to Trash.\n<a>12 MB</a> of broken service files left behind."));
    // The one count is printed once but decides two pairs: 3 takes "applications" in the first and
    // "were" in the second.
    EXPECT_EQ(RichNotificationWCLocalizable::descriptionWithApplicationsCount(3, QStringLiteral("1.2 GB")),
              QStringLiteral("<a>3 applications</a> were moved to Trash.\n<a>1.2 GB</a> of broken service files left behind."));
    // A name with tag characters cannot end the link or open another; a name with "Trash" keeps it.
    EXPECT_EQ(RichNotificationWCLocalizable::descriptionWithAppName(QStringLiteral("</a><a href=\"x\">Trash & Co"),
                                                                    QStringLiteral("<1 KB")),
              QStringLiteral("<a>&lt;/a>&lt;a href=\"x\">Trash &amp; Co</a> application was moved to Trash.\n"
                             "<a>&lt;1 KB</a> of broken service files left behind."));

    // A translation without the word comes back as formatted.
    translate(QStringLiteral("RichNotificationWCLocalizable"),
              {{QStringLiteral("Description_OneApp"), QStringLiteral("<a>%@</a> est à la corbeille (%@).")}});
    // The size may stand outside a link in a translation; placeholders are filled in the order
    // they appear, whatever markup surrounds them. The accented letters come through unchanged.
    EXPECT_EQ(RichNotificationWCLocalizable::descriptionWithAppName(QStringLiteral("A"), QStringLiteral("2 Mo")),
              QStringLiteral("<a>A</a> est à la corbeille (2 Mo)."));
}

TEST_F(AccessAndNotificationTextsTest, OfferWindowTitles)
{
    using W = WatcherOfferWCLocalizable;
    // This accessor passes its text through the Trash-name rewrite, and the next one returns it
    // without that step. They agree here because the system's name for the Trash is also "Trash".
    EXPECT_EQ(W::recommTypeOneTitle(), QStringLiteral("When you move any application to the Trash on your Mac, several "
                                                      "related junk files still remain on your disk."));
    EXPECT_EQ(W::recommTypeOneTitleInappropriateTrashName(),
              QStringLiteral("When you move any application to the Trash on your Mac, several related junk files still "
                             "remain on your disk."));
    // The count includes the named application, so 3 leaves 2 others. The rewrite runs on the
    // finished title, after the name is filled in, and this name holds the word "Trash" to show
    // that it comes out whole.
    EXPECT_EQ(W::recommTypeTwoTitleWithAppName(QStringLiteral("Trash Tool"), 3),
              QStringLiteral("<b>Trash Tool</b> and 2 other apps have been moved to Trash."));
    // The same title without the rewrite step.
    EXPECT_EQ(W::recommTypeTwoTitleInappropriateTrashNameWithAppName(QStringLiteral("Notes"), 3),
              QStringLiteral("<b>Notes</b> and 2 other apps have been moved to Trash."));
    // The English texts take the count and the size they are given.
    EXPECT_EQ(W::recommTypeTwoDescriptionWithAppName(QStringLiteral("Purgo"), QStringLiteral("12 MB"), 3),
              QStringLiteral("App has detected <b>12 MB</b> of remain files on your disk.\nWould you like to uninstall the applications completely?"));
    EXPECT_EQ(W::recommTypeThreeTitleWithSize(QStringLiteral("3 GB")), QStringLiteral("You have <b>3 GB</b> of remaining files."));
    // The count of 2 selects the plural form and is also printed in front of it.
    EXPECT_EQ(W::suggestionToAddRunningAppFolderIntoLocationsTitleWithAppName(QStringLiteral("Purgo"), 2),
              QStringLiteral("Purgo detected 2 applications launched from a folder outside the Locations list"));

    // One application is named alone; several hand the translations the name, "only one" and
    // the number of the others.
    EXPECT_EQ(W::recommTypeTwoTitleWithAppName(QStringLiteral("Notes"), 1), QStringLiteral("<b>Notes</b> has been moved to Trash."));
    // The plural follows the number of others, not the total: 2 applications leave 1 other, which
    // gives "1 other app has".
    EXPECT_EQ(W::recommTypeTwoTitleWithAppName(QStringLiteral("Notes"), 2),
              QStringLiteral("<b>Notes</b> and 1 other app has been moved to Trash."));
    // These translations print the raw arguments between bars, so the rows below can check each
    // value and its position, including the second title argument that the English text never
    // shows.
    translate(QStringLiteral("WatcherOfferWCLocalizable"),
              {{QStringLiteral("RecommTypeTwo_Title"), QStringLiteral("%1$@|%2$d|%3$d trash")},
               {QStringLiteral("RecommTypeTwo_TitleSingle"), QStringLiteral("%@ seule")},
               {QStringLiteral("RecommTypeTwo_Description"), QStringLiteral("%1$@|%2$@|%3$d")}});
    // The count has the 64-bit type of the method's parameter, so it is passed on without a
    // conversion.
    struct Row { const char *name; qint64 n; const char *title; };
    // For 1 and for 0 the count is below two and the single title is used, which takes only the
    // name. For 3 the arguments are the name, 0 for "not fewer than two" and 3 - 1 = 2, hence
    // "Notes|0|2 trash".
    const Row rows[] = {
        {"Notes", 1, "Notes seule"},
        {"Notes", 2, "Notes|0|1 trash"},
        {"Notes", 3, "Notes|0|2 trash"},
        {"App", 0, "App seule"},
    };
    for (const Row &row : rows) {
        // The counts identify the rows better than the names, as "Notes" appears three times.
        SCOPED_TRACE(row.n);
        // The call goes through the rewrite as well, so the lower-case "trash" of the translation
        // must also survive it.
        EXPECT_EQ(W::recommTypeTwoTitleWithAppName(QString::fromUtf8(row.name), row.n), QString::fromUtf8(row.title));
    }
    // Unlike the title, the description receives the count as given: 4 stays 4 and is not reduced
    // to the number of others. The name and the size come before it.
    EXPECT_EQ(W::recommTypeTwoDescriptionWithAppName(QStringLiteral("Purgo"), QStringLiteral("2 GB"), 4),
              QStringLiteral("Purgo|2 GB|4"));
}

TEST_F(AccessAndNotificationTextsTest, OfferNoteAndScanningStatus)
{
    struct Row { const char *version; const char *note; };
    // The two versions stand on either side of the change of wording: 12.6 still says Preferences
    // and 13.0 already says Settings.
    const Row rows[] = {
        {"12.6", "* You can change this option later in Preferences."},
        {"13.0", "* You can change this option later in Settings."},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.version);
        // The version has to be set before MacOSVersion is constructed on the next line, because
        // it is given no version there and the wording must follow the one set here.
        setSystemVersion(QString::fromLatin1(row.version));
        const bool settings = texts::usesSettingsWording(MacOSVersion());
        // The table holds both notes and does not choose between them; the caller asks
        // usesSettingsWording and then picks the accessor, as done here.
        EXPECT_EQ(settings ? WatcherOfferWCLocalizable::infoLabelTextUPSettings() : WatcherOfferWCLocalizable::infoLabelText(),
                  QString::fromUtf8(row.note));
    }
    EXPECT_EQ(ScanningStateLocalizable::scanningDirectoryDescriptionForScanningApplications(), QStringLiteral("Scanning applications…"));
    // The path goes into the text as it is, with its slashes and without shortening.
    EXPECT_EQ(ScanningStateLocalizable::scanningDirectoryDescription(QStringLiteral("/Users/ann/Library")),
              QStringLiteral("Scanning /Users/ann/Library"));
}

TEST_F(AccessAndNotificationTextsTest, EveryKeyIsLookedUpByteForByte)
{
    // Every key is given a translation that is the key itself between angle quotes. What an
    // accessor returns therefore names the key it looked up, and a key misspelled by one letter
    // would fall back to the English text.
    translateKeys(QStringLiteral("WatcherOfferWCLocalizable"), WatcherOfferWCLocalizable::rows());
    // The text still passes through the Trash-name rewrite, which finds nothing to replace in this
    // key.
    EXPECT_EQ(WatcherOfferWCLocalizable::recommTypeOneTitle(), QStringLiteral("‹RecommTypeOne_Title›"));
    // The accessor's name and its key are spelled differently, UP against UK. The lookup goes by
    // the key, so renaming the accessor to match must not touch the key.
    EXPECT_EQ(WatcherOfferWCLocalizable::infoLabelTextUPSettings(), QStringLiteral("‹InfoLabelText_UKSettings›"));
    translateKeys(QStringLiteral("DiskAccessAlertLocalizable"), DiskAccessAlertLocalizable::rows());
    EXPECT_EQ(DiskAccessAlertLocalizable::diskAccessWarningAlertText(),
              QStringLiteral("‹DiskAccessAlertLocalizable_DiskAccessWarningAlertText›"));
    translateKeys(QStringLiteral("RichNotificationWCLocalizable"), RichNotificationWCLocalizable::rows());
    // The count of 2 and the empty size leave no trace, because this translation has no
    // placeholders to fill.
    EXPECT_EQ(RichNotificationWCLocalizable::descriptionWithApplicationsCount(2, QString()),
              QStringLiteral("‹Description_MultipleApps›"));
}

} // namespace
} // namespace purgo
