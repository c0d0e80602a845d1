// The texts of a failed update: keys and English texts, the name in both places of the next
// step, the optional tag around the launch titles, and a translation that orders its names.
#include "engine/texts/UpdaterErrorLocalizable.h"

#include "tests/common/TestSupport.h"
#include "tests/common/TextTablesFixture.h"

namespace purgo {
namespace {

// Adds nothing to the shared fixture; its own name makes these tests a suite of their own. The
// translate() used below comes from the base.
class UpdaterErrorTextsTest : public test::TextsFixture
{
};

TEST_F(UpdaterErrorTextsTest, TableHoldsItsKeysAndEnglishTexts)
{
    // A row holds the member's name, its key and its English text. The key is not simply the
    // member's name with a capital: the suffix "WithAppName" is missing from it, and the reasons
    // have an underscore, as in "Reason_NotFound". A translation is found by the exact key, so a
    // changed spelling here means that existing entries no longer match. The three rows with a
    // null member name belong to texts with a tag or with the name in two places, and the next
    // test calls their members directly.
    test::expectRows(UpdaterErrorLocalizable::rows(), {
        {"applicationWasNotUpdated", "ApplicationWasNotUpdated", "The application was not updated"},
        {"applicationCoudntBeUpdated", "ApplicationCoudntBeUpdated", "The application could not be updated."},
        {"applicationHasBeenAlreadyDeletedDescriptionWithAppName", "ApplicationHasBeenAlreadyDeletedDescription", "%@ has been already deleted."},
        {"updateInstallationWasCanceled", "UpdateInstallationWasCanceled", "The update installation was canceled during the updating process."},
        {"toDownloadAppYouNeedToLogIntoAppStoreWithAppName", "ToDownloadAppYouNeedToLogIntoAppStore", "To update %@ downloaded through the App Store, you need to log into your App Store account."},
        {nullptr, "ProposeOpenAppAndCallUpdate", "To update %@, run the application and call the Update command.\n<link>Launch %@</link>"},
        {nullptr, "ProposeOpenApp", "Launch %@"},
        {"proposeOpenAppStoreToUpdateWithAppName", "ProposeOpenAppStoreToUpdate", "<link>Launch the App Store</link> to update %@."},
        {nullptr, "ProposeOpenAppStore", "Launch the App Store"},
        {"diskImageIsEncrypted", "DiskImageIsEncrypted", "This disk image is encrypted."},
        {"reasonDownloadFailed", "Reason_DownloadFailed", "The update could not be downloaded."},
        {"reasonInstallationFailed", "Reason_InstallationFailed", "The update could not be installed."},
        {"reasonUnpackingFailed", "Reason_UnpackingFailed", "The update could not be unpacked."},
        {"reasonHelperFailed", "Reason_HelperFailed", "The installation helper could not install the update."},
        {"reasonNotFound", "Reason_NotFound", "The update could not be found."},
        {"reasonStoreFailed", "Reason_StoreFailed", "The App Store could not update the application."},
        {"reasonPurchaseFailed", "Reason_PurchaseFailed", "The App Store could not get the update."},
        {"reasonHomebrewFailed", "Reason_HomebrewFailed", "Homebrew could not upgrade the application."},
        {"reasonNoDownloadAddress", "Reason_NoDownloadAddress", "The update names no address to download it from."},
        {"reasonUnsupportedFile", "Reason_UnsupportedFile", "The update comes in a kind of file that cannot be installed."},
        {"reasonOldSystem", "Reason_OldSystem", "The update needs a newer version of macOS."},
        {"reasonGone", "Reason_Gone", "The application is no longer there."},
        {"reasonUnknown", "Reason_Unknown", "The update failed for an unknown reason."},
        {"reasonNotSignedIn", "Reason_NotSignedIn", "You are not signed in to the App Store."},
        {"reasonNoDownloads", "Reason_NoDownloads", "The App Store gave nothing to download."},
        {"reasonCancelled", "Reason_Cancelled", "The update was cancelled."},
        {"reasonCannotContinue", "Reason_CannotContinue", "The update could not go on."},
        {"reasonCaskUnreadable", "Reason_CaskUnreadable", "Homebrew's information about the application could not be read."},
        {"reasonNoHomebrew", "Reason_NoHomebrew", "Homebrew could not be found on this Mac."},
    });
}

TEST_F(UpdaterErrorTextsTest, NamesFillEveryPlaceAndTagsEncloseTheLaunchTitles)
{
    // The name itself contains "%@" and "$1". Both must come out unchanged, which proves that
    // inserted text is not searched for placeholders again.
    const QString name = QStringLiteral("Notes %@ $1");
    // The English text has two plain "%@", and the one name has to reach both: the instruction and
    // the launch title inside the link.
    EXPECT_EQ(UpdaterErrorLocalizable::proposeOpenAppAndCallUpdateWithAppName(name),
              QStringLiteral("To update Notes %@ $1, run the application and call the Update command.\n<link>Launch Notes %@ $1</link>"));
    // Without a tag the bare title is returned, as a button would show it; with "link" the whole
    // title, name included, is enclosed in the opening and closing tag.
    EXPECT_EQ(UpdaterErrorLocalizable::proposeOpenAppWithAppName(name, std::nullopt), QStringLiteral("Launch Notes %@ $1"));
    EXPECT_EQ(UpdaterErrorLocalizable::proposeOpenAppWithAppName(QStringLiteral("Notes"), QStringLiteral("link")),
              QStringLiteral("<link>Launch Notes</link>"));
    EXPECT_EQ(UpdaterErrorLocalizable::proposeOpenAppStoreWithTag(std::nullopt), QStringLiteral("Launch the App Store"));
    EXPECT_EQ(UpdaterErrorLocalizable::proposeOpenAppStoreWithTag(QStringLiteral("link")),
              QStringLiteral("<link>Launch the App Store</link>"));
    EXPECT_EQ(UpdaterErrorLocalizable::applicationHasBeenAlreadyDeletedDescriptionWithAppName(QStringLiteral("Notes")),
              QStringLiteral("Notes has been already deleted."));

    // The French text uses the second argument before the first. Both positions have to hold the
    // name, since "%2$@" would otherwise have nothing to show. The store title is translated
    // without any tag in it.
    translate(QStringLiteral("UpdaterErrorLocalizable"),
              {{QStringLiteral("ProposeOpenAppAndCallUpdate"), QStringLiteral("<link>Lancer %2$@</link> puis mettre à jour %1$@.")},
               {QStringLiteral("ProposeOpenAppStore"), QStringLiteral("Ouvrir l’App Store")}});
    // The same member was called above with the English text, so this also shows that a
    // translation added later is picked up by the next call.
    EXPECT_EQ(UpdaterErrorLocalizable::proposeOpenAppAndCallUpdateWithAppName(QStringLiteral("Notes")),
              QStringLiteral("<link>Lancer Notes</link> puis mettre à jour Notes."));
    // The tag is put around the text after the lookup, so it encloses the translated title as well
    // and translators need not write it for this key.
    EXPECT_EQ(UpdaterErrorLocalizable::proposeOpenAppStoreWithTag(QStringLiteral("link")),
              QStringLiteral("<link>Ouvrir l’App Store</link>"));
}

} // namespace
} // namespace purgo
