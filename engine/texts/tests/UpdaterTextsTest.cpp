// The updates screen's texts: keys and English texts, the formatted members and the progress line
// whose "%1d" and "%2d" are field widths.
#include "engine/texts/UpdaterLocalizable.h"

#include "tests/common/TestSupport.h"
#include "tests/common/TextTablesFixture.h"

namespace purgo {
namespace {

// Takes its set-up and translate() from the shared fixture and adds nothing; the separate name
// keeps the suite apart from the other text tests.
class UpdaterTextsTest : public test::TextsFixture
{
};

TEST_F(UpdaterTextsTest, TableHoldsItsKeysAndEnglishTexts)
{
    // A row holds the member's name, its key and its English text. Keys cannot be derived from
    // member names: "uninstallWithAppName" reads "UninstallApp", "manualUpdatesSectionTitle" reads
    // "ManualUpdateSectionTitle", and "showAllUpdatesBtnTitle" reads "NoAppsFound_showAllUpdates".
    // Renaming a member is therefore harmless to translations, while changing a key cuts off the
    // entries stored under it. Line breaks are part of the texts, so "TabEmptySpaceDescription"
    // and "TabDescription" differ although their words are the same.
    test::expectRows(UpdaterLocalizable::rows(), {
        {"tabEmptySpaceTitle", "TabEmptySpaceTitle", "Updates"},
        {"tabEmptySpaceDescription", "TabEmptySpaceDescription", "Update your applications to keep them running\nsmoothly and avoid any issues"},
        {"tabEmptySpaceClickTheUpdateButton", "TabEmptySpaceClickTheUpdateButton", "Click the Update button"},
        {"tabEmptySpaceSelectToUpdateButton", "TabEmptySpaceSelectToUpdateButton", "Select applications for update"},
        {"tabEmptySpaceCheckboxTitle", "TabEmptySpaceCheckboxTitle", "Select all applications for update"},
        {"tabEmptyNoInternetConnection", "TabEmptyNoInternetConnection", "No Internet connection."},
        {"tabEmptyNoInternetConnectionDescription", "TabEmptyNoInternetConnectionDescription", "Application updates require an Internet connection.\nPlease check your Internet connection."},
        {"tabEmptyCongratulations", "TabEmptyCongratulations", "Congratulations!"},
        {"tabEmptyAllUpdatesInstalled", "TabEmptyAllUpdatesInstalled", "All versions of the application are installed."},
        {"tabEmptyNoUpdateSources", "TabEmptyNoUpdateSources", "Nothing to check."},
        {"tabEmptyNoUpdateSourcesDescription", "TabEmptyNoUpdateSourcesDescription",
         "None of these applications says where its updates are published,\nso no version could be compared."},
        {"tabTitle", "TabTitle", "Updates"},
        {"tabDescription", "TabDescription", "Update your applications to keep them running smoothly and avoid any issues"},
        {"currentVersionParameterName", "CurrentVersionParameterName", "Installed version"},
        {"latestVersionParameterName", "LatestVersionParameterName", "Available version"},
        {"updateSizeParameterName", "UpdateSizeParameterName", "Update size"},
        {"pathParameterName", "PathParameterName", "Path"},
        {"updateDateParameterName", "UpdateDateParameterName", "Update date"},
        {"whatsNewTitle", "WhatsNewTitle", "What\u2019s new:"},
        {"downloadedFromAppStore", "DownloadedFromAppStore", "Downloaded from App Store"},
        {"downloadedFromInternet", "DownloadedFromInternet", "Downloaded from Internet"},
        {"informationNotProvidedByDeveloper", "InformationNotProvidedByDeveloper", "Information not provided by the developer"},
        {"uninstallWithAppName", "UninstallApp", "Uninstall %@"},
        {"deleteWithAppName", "DeleteApp", "Delete %@"},
        {"uninstallButtonTooltipWithAppName", "UninstallButtonTooltip", "To uninstall the \"%@\", remove it from the Skip List and rescan."},
        {"updateButtonTitle", "UpdateButtonTitle", "Update"},
        {"launchAppButtonTitle", "LaunchAppButtonTitle", "Launch App"},
        {"openAppStoreButtonTitle", "OpenAppStoreButtonTitle", "Open App Store"},
        {"applicationCanBeUpdatedOnlyByItSelf", "ApplicationCanBeUpdatedOnlyByItSelf", "The app can only be updated by itself.\nLaunch the application to update it."},
        {"applicationCanBeUpdatedOnlyViaAppStore", "ApplicationCanBeUpdatedOnlyViaAppStore", "App updates via App Store only.\nLaunch the App Store to update."},
        {"updateOfferedOverInsecureConnection", "UpdateOfferedOverInsecureConnection",
         "This update was offered over an insecure connection and cannot be verified.\nLaunch the application to update it."},
        {"updateIsReleaseNoteOnly", "UpdateIsReleaseNoteOnly", "The developer announces this version without a download.\nSee the notes, or launch the application to update it."},
        {"updateIsForAppleSiliconOnly", "UpdateIsForAppleSiliconOnly",
         "This version runs only on Apple silicon, not on this Mac's Intel processor.\nThere is no update for this Mac."},
        {"appStoreUpdatesSectionTitle", "AppStoreUpdatesSectionTitle", "Updates from the App Store"},
        {"automaticInternetUpdatesSectionTitle", "AutomaticInternetUpdatesSectionTitle", "Updates from developer sites"},
        {"manualUpdatesSectionTitle", "ManualUpdateSectionTitle", "Manually updates from developer sites"},
        {"skipThisUpdate", "SkipThisUpdate", "Skip this update"},
        {"addToSkipListMenuItemTitleWithAppName", "AddToSkipListMenuItemTitle", "Add \"%@\" to Skip List"},
        {"updateDateSortOption", "UpdateDateSortOption", "Update date"},
        {"sourceSortOption", "SourceSortOption", "Type of update source"},
        {"homebrewManagedBadgeTooltip", "HomebrewManagedBadgeTooltip", "This app is managed and updated via Homebrew"},
        {"applicationCheckingProgressWithAppsLeftCount", "ApplicationCheckingProgress", "Checking: %1$d {app|apps} left out of %2$d"},
        {"noUpdatesForSearchRequest", "EmptySelection_NoUpdatesFound_SearchRequest", "No Updates found for \"%@\"."},
        {"showAllUpdatesBtnTitle", "NoAppsFound_showAllUpdates", "Show All Updates"},
        {"selectApplicationForUpdateMenuItem", "SelectApplicationForUpdateMenuItem", "Select Application for Update"},
        {"selectAllApplicationsForUpdateMenuItem", "SelectAllApplicationsForUpdateMenuItem", "Select All Applications for Update"},
    });
}

// The English line uses positions, "%1$d" for the applications left and "%2$d" for the total, and
// a group "{app|apps}" whose form follows the number left, not the total.
TEST_F(UpdaterTextsTest, ProgressLineShowsItsNumbersAsTheyAreAndCountsTheApplicationsLeft)
{
    struct Row
    {
        qint64 left;
        qint64 total;
        // UTF-8 bytes, decoded again in the comparison; also used as the trace text, so a failure
        // names its row.
        const char *expected;
    };
    // One application left takes the singular although the total is 5, and zero takes the plural.
    // 1234 has to appear without a thousands separator. The last row fixes what happens below
    // zero: -1 keeps its sign and takes the singular, so the choice depends on the size of the
    // number without its sign.
    const Row rows[] = {
        {3, 5, "Checking: 3 apps left out of 5"},
        {1, 5, "Checking: 1 app left out of 5"},
        {3, 12, "Checking: 3 apps left out of 12"},
        {0, 1234, "Checking: 0 apps left out of 1234"},
        {12, 12, "Checking: 12 apps left out of 12"},
        {-1, 0, "Checking: -1 app left out of 0"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.expected);
        EXPECT_EQ(UpdaterLocalizable::applicationCheckingProgressWithAppsLeftCount(row.left, row.total),
                  QString::fromUtf8(row.expected));
    }
}

TEST_F(UpdaterTextsTest, MembersFillTheirNamesAndTranslationsWin)
{
    // This name holds quotation marks, "%@", "%d" and a dollar sign. It has to appear as typed: a
    // second pass over the finished text would try to fill the placeholders in it.
    const QString hostile = QStringLiteral("A \"%@\" %d $x");
    EXPECT_EQ(UpdaterLocalizable::uninstallWithAppName(hostile), QStringLiteral("Uninstall ") + hostile);
    EXPECT_EQ(UpdaterLocalizable::deleteWithAppName(QStringLiteral("Notes")), QStringLiteral("Delete Notes"));
    // The quotation marks around the name come from the table's text, not from the member, so a
    // translation may use the marks of its own language.
    EXPECT_EQ(UpdaterLocalizable::uninstallButtonTooltipWithAppName(QStringLiteral("Notes")),
              QStringLiteral("To uninstall the \"Notes\", remove it from the Skip List and rescan."));
    EXPECT_EQ(UpdaterLocalizable::addToSkipListMenuItemTitleWithAppName(QStringLiteral("Notes")),
              QStringLiteral("Add \"Notes\" to Skip List"));
    EXPECT_EQ(UpdaterLocalizable::noUpdatesForSearchRequest(QStringLiteral("zip")), QStringLiteral("No Updates found for \"zip\"."));

    // This translation has no dollar signs: "%1d" and "%2d" are the printf forms for a number at
    // least one or two characters wide, not positions. The arguments are then taken in their
    // order, first the number left and then the total.
    translate(QStringLiteral("UpdaterLocalizable"),
              {{QStringLiteral("ApplicationCheckingProgress"), QStringLiteral("Vérification : %1d sur %2d")},
               {QStringLiteral("TabTitle"), QStringLiteral("Mises à jour")}});
    // 5 is padded to two characters, which gives the two spaces after "sur". A total of 12 would
    // fill the width and leave one space.
    EXPECT_EQ(UpdaterLocalizable::applicationCheckingProgressWithAppsLeftCount(3, 5), QStringLiteral("Vérification : 3 sur  5"));
    EXPECT_EQ(UpdaterLocalizable::tabTitle(), QStringLiteral("Mises à jour"));
    // "TabTitle" and "TabEmptySpaceTitle" share the English text "Updates" but are separate keys.
    // Translating the first must leave the second in English, so a lookup by English text would
    // fail here.
    EXPECT_EQ(UpdaterLocalizable::tabEmptySpaceTitle(), QStringLiteral("Updates")) << "a key without translation";
}

} // namespace
} // namespace purgo
