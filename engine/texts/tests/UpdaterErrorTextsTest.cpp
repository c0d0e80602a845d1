// The texts of a failed update: keys and English texts, the name in both places of the next
// step, the optional tag around the launch titles, and a translation that orders its names.
#include "engine/texts/UpdaterErrorLocalizable.h"

#include "tests/common/TestSupport.h"
#include "tests/common/TextTablesFixture.h"

namespace purgo {
namespace {

class UpdaterErrorTextsTest : public test::TextsFixture
{
};

TEST_F(UpdaterErrorTextsTest, TableHoldsItsKeysAndEnglishTexts)
{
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
        {"updateOnlyInAppStore", "UpdateOnlyInAppStore", "Update only in App Store."},
        {"updateOnlyByInSelf", "UpdateOnlyByInSelf", "The app can only be updated by itself."},
        {"diskImageIsEncrypted", "DiskImageIsEncrypted", "This disk image is encrypted."},
    });
}

TEST_F(UpdaterErrorTextsTest, NamesFillEveryPlaceAndTagsEncloseTheLaunchTitles)
{
    const QString name = QStringLiteral("Notes %@ $1");
    EXPECT_EQ(UpdaterErrorLocalizable::proposeOpenAppAndCallUpdateWithAppName(name),
              QStringLiteral("To update Notes %@ $1, run the application and call the Update command.\n<link>Launch Notes %@ $1</link>"));
    EXPECT_EQ(UpdaterErrorLocalizable::proposeOpenAppWithAppName(name, std::nullopt), QStringLiteral("Launch Notes %@ $1"));
    EXPECT_EQ(UpdaterErrorLocalizable::proposeOpenAppWithAppName(QStringLiteral("Notes"), QStringLiteral("link")),
              QStringLiteral("<link>Launch Notes</link>"));
    EXPECT_EQ(UpdaterErrorLocalizable::proposeOpenAppStoreWithTag(std::nullopt), QStringLiteral("Launch the App Store"));
    EXPECT_EQ(UpdaterErrorLocalizable::proposeOpenAppStoreWithTag(QStringLiteral("link")),
              QStringLiteral("<link>Launch the App Store</link>"));
    EXPECT_EQ(UpdaterErrorLocalizable::applicationHasBeenAlreadyDeletedDescriptionWithAppName(QStringLiteral("Notes")),
              QStringLiteral("Notes has been already deleted."));

    translate(QStringLiteral("UpdaterErrorLocalizable"),
              {{QStringLiteral("ProposeOpenAppAndCallUpdate"), QStringLiteral("<link>Lancer %2$@</link> puis mettre à jour %1$@.")},
               {QStringLiteral("ProposeOpenAppStore"), QStringLiteral("Ouvrir l’App Store")}});
    EXPECT_EQ(UpdaterErrorLocalizable::proposeOpenAppAndCallUpdateWithAppName(QStringLiteral("Notes")),
              QStringLiteral("<link>Lancer Notes</link> puis mettre à jour Notes."));
    EXPECT_EQ(UpdaterErrorLocalizable::proposeOpenAppStoreWithTag(QStringLiteral("link")),
              QStringLiteral("<link>Ouvrir l’App Store</link>"));
}

} // namespace
} // namespace purgo
