// The small tables (applications-data update, reminder notification, byte units) and the rule
// that a translation whose placeholders do not fit the handed arguments gives way to English,
// one row per table with arguments.
#include "engine/texts/AccessUserFolderLocalizable.h"
#include "engine/texts/AppModelLocalizable.h"
#include "engine/texts/AppsListLocalizable.h"
#include "engine/texts/DragAndDropLocalizable.h"
#include "engine/texts/ExtensionsLocalizable.h"
#include "engine/texts/KnowledgeBaseUpdateDialogLocalizable.h"
#include "engine/texts/RemoveProcessAlertsLocalizable.h"
#include "engine/texts/RichNotificationWCLocalizable.h"
#include "engine/texts/ScanningStateLocalizable.h"
#include "engine/texts/SelectedFilesLocalizable.h"
#include "engine/texts/SystemAlertRequestWarningAlertsLocalizable.h"
#include "engine/texts/UserNotificationsLocalizable.h"
#include "engine/texts/WatcherOfferWCLocalizable.h"
#include "foundation/utilities/ByteCountFormatterManager.h"

#include "tests/common/TestSupport.h"
#include "tests/common/TextTablesFixture.h"

#include <functional>

namespace purgo {
namespace {

// Checks some short text tables, the byte-unit symbols and what happens when a translation can't
// be filled in. The unit test reads its symbols in English, installs a translation and reads them
// again. The last test installs unfitting translations in one table after another and expects
// English from a member of that table. Order matters in both: a text has to be read after
// translate to show its effect.
class SmallTablesTest : public test::TextsFixture
{
};

TEST_F(SmallTablesTest, TablesHoldTheirKeysAndEnglishTexts)
{
    test::expectRows(KnowledgeBaseUpdateDialogLocalizable::rows(), {
        {"upToDateTitle", "DialogUpToDateTitle", "Applications Data is up-to-date"},
        {"upToDateMessage", "DialogUpToDateMessage", "You already have the newest version of Applications Data."},
        {"updatedTitle", "DialogUpdatedTitle", "Application Data was successfully updated"},
        {"updatedMessage", "DialogUpdatedMessage", "Press the Rescan button to find application service files."},
        {"cantUpdateTitle", "DialogCantUpdateTitle", "Cannot update Application Data"},
        {"cantUpdateMessage", "DialogCantUpdateMessage", "Please check the Internet connection."},
        {"okButtonTitle", "ButtonOk", "OK"},
        {"cancelButtonTitle", "ButtonCancel", "Cancel"},
        {"rescanButtonTitle", "ButtonRescan", "Rescan"},
    });
    test::expectRows(UserNotificationsLocalizable::rows(), {
        {"adviceToCleanTitle", "AdviceToCleanTitle", "Time to check up the installed apps"},
        {"adviceToCleanDescriptionWithAppName", "AdviceToCleanDescription", "Launch %@ to clean up or uninstall unused applications"},
        {"adviceToCleanCheckButton", "AdviceToCleanCheckButton", "Check"},
        {"adviceToCleanLaterButton", "AdviceToCleanLaterButton", "Later"},
    });
    // The rows above hold the raw text with %@ still in it; this call shows that the member really
    // fills the name in.
    EXPECT_EQ(UserNotificationsLocalizable::adviceToCleanDescriptionWithAppName(QStringLiteral("X")),
              QStringLiteral("Launch X to clean up or uninstall unused applications"));
}

// Both passes use the same rows, so a unit tied to the wrong key is caught in the translated pass
// even if its English symbol is right.
TEST_F(SmallTablesTest, ByteUnitSymbolsAreLookedUpByTheirKeys)
{
    // The unit table is served by the byte-count formatter manager; its keys have a space
    // before "Bytes" and the first is the singular "Byte".
    struct Row { std::uint32_t unit; const char *key; const char *english; };
    // The unit is matched as a whole number, not bit by bit: the values up to 128 have a single
    // bit set, but 0xFF00 has eight and still gives the one symbol "YB".
    const Row rows[] = {
        {1, "Byte", "B"}, {2, "K Bytes", "KB"}, {4, "M Bytes", "MB"}, {8, "G Bytes", "GB"}, {16, "T Bytes", "TB"},
        {32, "P Bytes", "PB"}, {64, "E Bytes", "EB"}, {128, "Z Bytes", "ZB"}, {0xFF00, "Y Bytes", "YB"},
    };
    test::StringsEntries entries;
    // The English symbols have to be read in this loop, before translate replaces them. The
    // entries gathered here are made from the keys themselves, which ties the translated text to
    // its key.
    for (const Row &row : rows) {
        EXPECT_EQ(ByteCountFormatterManager::unitDescription(row.unit), QString::fromUtf8(row.english));
        entries.append({QString::fromUtf8(row.key), marked(QString::fromUtf8(row.key))});
    }
    // 3 is 1 and 2 together and no unit of its own, so the dash comes back instead of "B" or "KB".
    // Likewise 0xFFFF contains the bits of all the rows and equals none of them.
    EXPECT_EQ(ByteCountFormatterManager::unitDescription(3), QStringLiteral("-"));
    EXPECT_EQ(ByteCountFormatterManager::unitDescription(0xFFFF), QStringLiteral("-"));
    translate(QStringLiteral("ByteCountFormatterUnitsLocalizable"), entries);
    for (const Row &row : rows)
        EXPECT_EQ(ByteCountFormatterManager::unitDescription(row.unit), marked(QString::fromUtf8(row.key)));
    // Zero names no unit, and the dash stays as it is with a translation installed.
    EXPECT_EQ(ByteCountFormatterManager::unitDescription(0), QStringLiteral("-"));
}

// A translation fails to fit when a placeholder has the wrong type or asks for an argument that
// isn't there: "Lancer %d" wants a number but gets the name "Notes", and "%3$d" wants a third
// argument where the member takes two. The translation is then dropped whole, so no "Lancer" is
// left in front of the name.
TEST_F(SmallTablesTest, TranslationsThatDoNotFitTheirArgumentsGiveWayToEnglish)
{
    struct Row
    {
        const char *table;
        const char *key;
        const char *translation;
        // Holds the call, not its result, so that it runs once the row's translation is in place.
        // A ready QString would be made while the array is built and would be English whether or
        // not the rule worked.
        std::function<QString()> text;
        const char *english;
    };
    // Longer texts are cut to a telling part: section with 1, 1 takes the second line, and
    // left(10) keeps "To allow P". The link takes no argument, so even a single %d is too many.
    const Row rows[] = {
        {"AccessUserFolderLocalizable", "ClickConfirmMessageLink", "https://example.fr/%d",
         [] { return AccessUserFolderLocalizable::clickConfirmMessageLink(); },
         "https://quillory.com/blog/mac-home-folder?utm_source=PG_9&utm_medium=from_app"},
        {"AppModelLocalizable", "ExtGroupDescription_Installations", "%1$d",
         [] { return AppModelLocalizable::extGroupDescriptionInstallations(QStringLiteral("P")).section(u'\n', 1, 1); },
         "P displays a list of installation files on your startup disk."},
        {"AppsListLocalizable", "ItemMenu_Launch", "Lancer %d",
         [] { return AppsListLocalizable::launch(QStringLiteral("Notes")); }, "Launch \"Notes\""},
        {"DragAndDropLocalizable", "OverlayText_WithAbilityToRemoveApps", "%1$@ %2$d",
         [] { return DragAndDropLocalizable::overlayTextWithAppName(QStringLiteral("P"), true).section(u'\n', 0, 0); },
         "Drag and Drop unneeded application from Finder to preview and uninstall it."},
        {"ExtensionsLocalizable", "Extensions_GroupItemsCount", "%@ éléments",
         [] { return ExtensionsLocalizable::groupItemsCount(3); }, "3 items"},
        {"RemoveProcessAlertsLocalizable", "CloseRequestAlertTitle", "%@ à fermer",
         [] { return RemoveProcessAlertsLocalizable::closeToRemoveAlertTitleForCountOfApps(2); },
         "2 applications need to be closed before removal"},
        {"RichNotificationWCLocalizable", "Description_MultipleApps", "%3$d",
         [] { return RichNotificationWCLocalizable::descriptionWithApplicationsCount(2, QStringLiteral("1 GB")); },
         "<a>2 applications</a> were moved to Trash.\n<a>1 GB</a> of broken service files left behind."},
        {"ScanningStateLocalizable", "ScanningDirectoryDescription", "Analyse de %d",
         [] { return ScanningStateLocalizable::scanningDirectoryDescription(QStringLiteral("/Applications")); },
         "Scanning /Applications"},
        {"SelectedFilesLocalizable", "AppsSubItemsToRemove", "%@ élément(s)",
         [] { return SelectedFilesLocalizable::appsSubItemsToRemoveWithCount(4); }, "4 items"},
        {"SystemAlertRequestWarningAlertsLocalizable", "ErrorAlertDescription", "%2$@",
         [] { return SystemAlertRequestWarningAlertsLocalizable::errorAlertDescriptionWithAppName(QStringLiteral("P")).left(10); },
         "To allow P"},
        {"UserNotificationsLocalizable", "AdviceToCleanDescription", "Lancez %d",
         [] { return UserNotificationsLocalizable::adviceToCleanDescriptionWithAppName(QStringLiteral("P")); },
         "Launch P to clean up or uninstall unused applications"},
        {"WatcherOfferWCLocalizable", "RecommTypeThree_Title", "%d restants",
         [] { return WatcherOfferWCLocalizable::recommTypeThreeTitleWithSize(QStringLiteral("3 GB")); },
         "You have <b>3 GB</b> of remaining files."},
    };
    // The rows name different tables, so a translation installed for one row can't decide the
    // result of another.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.table);
        translate(QString::fromUtf8(row.table), {{QString::fromUtf8(row.key), QString::fromUtf8(row.translation)}});
        EXPECT_EQ(row.text(), QString::fromUtf8(row.english));
    }
}

} // namespace
} // namespace purgo
