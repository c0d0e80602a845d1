// The helper's text table: every key and English text, the formatted texts, the counts in the
// locale's digits, and a translation that has only some of the keys.
#include "foundation/helper-texts/HelperLocalizable.h"

#include "tests/common/TestSupport.h"
#include "tests/common/TextTablesFixture.h"

#include <QtCore/QLocale>

#include <functional>

namespace purgo {
namespace {

using T = HelperLocalizable;

class HelperLocalizableTest : public test::TextsFixture
{
};

TEST_F(HelperLocalizableTest, TableHoldsItsKeysAndEnglishTexts)
{
    test::expectRows(T::rows(), {
        {"quitMenuItemTitle", "HelperLocalizable_QuitMenuItemTitle", "Quit"},
        {"rescanMenuItemTitle", "HelperLocalizable_RescanMenuItemTitle", "Rescan"},
        {"showUpdatesBadgeMenuItemTitle", "ShowUpdatesBadgeMenuItemTitle", "Indicate Available Updates"},
        {"showStartupItemsBadgeMenuItemTitle", "ShowStartupItemsBadgeMenuItemTitle", "Indicate New Startup Items"},
        {"openAppMenuItemTitleWithAppName", "HelperLocalizable_OpenAppMenuItemTitle", "Open %@"},
        {"startupProgramsCategoryName", "HelperLocalizable_StartupProgramsCategoryName", "Startup apps"},
        {"unusedAppsCategoryName", "HelperLocalizable_UnusedAppsCategoryName", "Unused apps"},
        {"updateCategoryName", "HelperLocalizable_UpdateCategoryName", "Updates"},
        {"appDidNotFoundAlertTitle", "HelperLocalizable_AppDidNotFoundAlertTitle", "Purgo Helper can not launch the missing application Purgo & Rudivavevor"},
        {"appDidNotFoundAlertDescription", "HelperLocalizable_AppDidNotFoundAlertDescription", "Please download and reinstall Purgo & Rudivavevor to launch it."},
        {"downloadAndInstallButtonTitle", "HelperLocalizable_DownloadAndInstallButtonTitle", "Download & Install"},
        {"cancelButtonTitle", "HelperLocalizable_CancelButtonTitle", "Cancel"},
        {"newAppsLabelWithAmount[format]", "HelperLocalizable_NewAppsLabel", "+%d {app|apps}"},
        {"noAppsLabel", "HelperLocalizable_NoAppsLabel", "No Apps"},
        {"noUnusedAppsLabel", "HelperLocalizable_NoUnusedAppsLabel", "No Apps"},
        {"installedWithAmount", "HelperLocalizable_InstalledAppsInfo", "Installed: %1$@ at %2$@"},
        {"appsAmountLabelWithAmount[format]", "HelperLocalizable_AppsAmountLabel", "%d {app|apps}"},
        {"appsAmountUpdatesLabelWithAmount[format]", "HelperLocalizable_AppsAmountUpdatesLabel", "%d {App|Apps}"},
        {"appsActiveWithAmount[format]", "HelperLocalizable_ActiveAppsAmountLabel", "%d {Active|Active}"},
        {"singleAppActiveLabel", "HelperLocalizable_SingleAppActiveLabel", "1 Active"},
        {"noActiveLabel", "HelperLocalizable_NoActiveLabel", "No active"},
        {"upToDateLabel", "HelperLocalizable_UpToDateLabel", "Up to date"},
        {"scanningLabel", "HelperLocalizable_ScanningLabel", "Scanning..."},
        {"startupAppsTabDescriptionLabel", "HelperLocalizable_StartupAppsTabDescriptionLabel", "Automatically launched programs"},
        {"newItemBadgeTitle", "HelperLocalizable_NewItemBadge_Title", "New"},
        {"countOfNewFoundStartupApps", "CountOfNewFoundStartupApps", "New startup apps: %@"},
        {"unusedAppsTabDescriptionLabel", "HelperLocalizable_UnusedAppsTabDescriptionLabel", "Apps not used recently"},
        {"removeButtonTitle", "HelperLocalizable_RemoveButtonTitle", "Uninstall"},
        {"countOfNewFoundUpdates", "CountOfNewFoundUpdates", "New updates: %@"},
        {"updatesTabDescriptionLabel", "HelperLocalizable_UpdatesTabDescriptionLabel", "Apps with available updates"},
        {"updatesAppsDummyDescriptionNoInternetLabel", "HelperLocalizable_UpdatesAppsDummyDescriptionNoInternetLabel", "No Internet"},
        {"updateDummyButtonTitle", "HelperLocalizable_Rescan", "Rescan"},
        {"updateAllButtonTitle", "HelperLocalizable_UpdateAll", "Update All"},
        {"updateButtonTitle", "HelperLocalizable_UpdateButtonTitle", "Update"},
    });
}

/// Every member with the text it gives without translations.
std::vector<std::pair<std::function<QString()>, QString>> everyMember()
{
    return {
        {T::quitMenuItemTitle, "Quit"},
        {T::rescanMenuItemTitle, "Rescan"},
        {T::showUpdatesBadgeMenuItemTitle, "Indicate Available Updates"},
        {T::showStartupItemsBadgeMenuItemTitle, "Indicate New Startup Items"},
        {[] { return T::openAppMenuItemTitleWithAppName(QStringLiteral("Purgo")); }, "Open Purgo"},
        {T::startupProgramsCategoryName, "Startup apps"},
        {T::unusedAppsCategoryName, "Unused apps"},
        {T::updateCategoryName, "Updates"},
        {T::appDidNotFoundAlertTitle, "Purgo Helper can not launch the missing application Purgo & Rudivavevor"},
        {T::appDidNotFoundAlertDescription, "Please download and reinstall Purgo & Rudivavevor to launch it."},
        {T::downloadAndInstallButtonTitle, "Download & Install"},
        {T::cancelButtonTitle, "Cancel"},
        {[] { return T::newAppsLabelWithAmount(3); }, "+3 apps"},
        {T::noAppsLabel, "No Apps"},
        {T::noUnusedAppsLabel, "No Apps"},
        {[] { return T::installedWithAmount(QStringLiteral("12"), QStringLiteral("3.4 GB")); }, "Installed: 12 at 3.4 GB"},
        {[] { return T::appsAmountLabelWithAmount(7); }, "7 apps"},
        {[] { return T::appsAmountUpdatesLabelWithAmount(2); }, "2 Apps"},
        {[] { return T::appsActiveWithAmount(5); }, "5 Active"},
        {T::singleAppActiveLabel, "1 Active"},
        {T::noActiveLabel, "No active"},
        {T::upToDateLabel, "Up to date"},
        {T::scanningLabel, "Scanning..."},
        {T::startupAppsTabDescriptionLabel, "Automatically launched programs"},
        {T::newItemBadgeTitle, "New"},
        {[] { return T::countOfNewFoundStartupApps(QStringLiteral("2")); }, "New startup apps: 2"},
        {T::unusedAppsTabDescriptionLabel, "Apps not used recently"},
        {T::removeButtonTitle, "Uninstall"},
        {[] { return T::countOfNewFoundUpdates(QStringLiteral("4")); }, "New updates: 4"},
        {T::updatesTabDescriptionLabel, "Apps with available updates"},
        {T::updatesAppsDummyDescriptionNoInternetLabel, "No Internet"},
        {T::updateDummyButtonTitle, "Rescan"},
        {T::updateAllButtonTitle, "Update All"},
        {T::updateButtonTitle, "Update"},
    };
}

TEST_F(HelperLocalizableTest, WithoutTranslationsEveryMemberGivesItsEnglishText)
{
    const auto members = everyMember();
    EXPECT_EQ(members.size(), T::rows().size());
    for (const auto &[member, english] : members)
        EXPECT_EQ(member(), english);
}

TEST_F(HelperLocalizableTest, CountsUseTheLocalesDigits)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(T::appsActiveWithAmount(12345), QStringLiteral("12,345 Active"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(T::newAppsLabelWithAmount(1234), QStringLiteral("+1.234 apps"));
    QLocale::setDefault(saved);
}

TEST_F(HelperLocalizableTest, APartialTranslationTranslatesItsKeysAndLeavesTheRestEnglish)
{
    translate(QStringLiteral("HelperLocalizable"),
              {{QStringLiteral("HelperLocalizable_QuitMenuItemTitle"), QStringLiteral("Quitter")},
               {QStringLiteral("HelperLocalizable_InstalledAppsInfo"), QStringLiteral("%2$@ pour %1$@ installées")},
               {QStringLiteral("HelperLocalizable_ActiveAppsAmountLabel"), QStringLiteral("%d actives")},
               {QStringLiteral("HelperLocalizable_NewAppsLabel"), QStringLiteral("+%@ applis")}});
    EXPECT_EQ(T::quitMenuItemTitle(), QStringLiteral("Quitter"));
    EXPECT_EQ(T::installedWithAmount(QStringLiteral("12"), QStringLiteral("3.4 GB")), QStringLiteral("3.4 GB pour 12 installées"))
        << "a translation may swap the arguments by position";
    EXPECT_EQ(T::appsActiveWithAmount(5), QStringLiteral("5 actives"));
    EXPECT_EQ(T::newAppsLabelWithAmount(3), QStringLiteral("+3 apps")) << "a translation asking for another kind gives way";
    EXPECT_EQ(T::rescanMenuItemTitle(), QStringLiteral("Rescan"));
    EXPECT_EQ(T::countOfNewFoundUpdates(QStringLiteral("2")), QStringLiteral("New updates: 2"));
}

} // namespace
} // namespace purgo
