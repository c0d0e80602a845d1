// The bottom bar's, the toolbar's and the scan-results hint tables: keys, English texts, and
// counts filled into translations whose English text has no placeholder.
#include "engine/texts/BottomBarLocalizable.h"
#include "engine/texts/ScanResultsBottomHintLocalizable.h"
#include "engine/texts/ToolBarLocalizable.h"

#include "tests/common/TestSupport.h"
#include "tests/common/TextTablesFixture.h"

namespace purgo {
namespace {

// Adds nothing to the shared fixture beyond a suite name for these tests.
class BarAndHintTextsTest : public test::TextsFixture
{
};

TEST_F(BarAndHintTextsTest, TablesHoldTheirKeysAndEnglishTexts)
{
    // Files and items read the same in English but have separate keys, so a translation may word
    // them apart. The two "selected" texts have no placeholder, although their accessors take a
    // count.
    test::expectRows(BottomBarLocalizable::rows(), {
        {"showApplication", "BottomBar_ShowApplication", "Show Application in Finder"},
        {"remove", "BottomBar_Remove", "Remove"},
        {"removeServiceFiles", "BottomBar_RemoveServiceFiles", "Remove Service Files"},
        {"filesSelectedCount", "BottomBar_FilesSelected", "%d {file|files}"},
        {"itemsSelectedCount", "BottomBar_ItemsSelected", "%d {file|files}"},
        {"applicationsSelectedCount", "BottomBar_ApplicationsSelected", "%d {app|apps}"},
        {"selectedStateForCount", "BottomBar_Selected_State", "selected"},
        {"applicationSelectedStateForCount", "ApplicationSelectedState", "selected"},
    });
    test::expectRows(ToolBarLocalizable::rows(), {
        {"helpDeskTooltip", "TooltipHelpDesk", "Help Desk"},
        {"supportTooltip", "TooltipSupport", "Contact Us"},
        {"premiumSupportTooltip", "TooltipPremiumSupport", "Premium Support"},
        {"newsTooltip", "TooltipNews", "Quillory News"},
    });
    // The ampersand is written plainly in this text, next to real bold tags, and is compared in
    // that form.
    test::expectRows(ScanResultsBottomHintLocalizable::rows(), {
        {"waitForSelectApplication", "ScanResultsBottomHint_WaitForSelectApplication",
         "Wait for a moment while Service Files are being searched"},
        {"dndToUninstallLabel", "DndToUninstallLabel", "<b>Drag & Drop</b> an application to quickly uninstall"},
    });
}

TEST_F(BarAndHintTextsTest, CountsAreFilledInEnglishAndInTranslations)
{
    // The count picks the form in braces and is printed before it: 3 gives "files", 1 gives
    // "file".
    EXPECT_EQ(BottomBarLocalizable::filesSelectedCount(3), QStringLiteral("3 files"));
    EXPECT_EQ(BottomBarLocalizable::itemsSelectedCount(1), QStringLiteral("1 file"));
    EXPECT_EQ(BottomBarLocalizable::applicationsSelectedCount(12), QStringLiteral("12 apps"));
    // Zero, one and large counts must all give the bare word, with no number added when the text
    // has no place for it.
    for (const int count : {0, 1, 7, 1000}) {
        EXPECT_EQ(BottomBarLocalizable::selectedStateForCount(count), QStringLiteral("selected")) << count;
        EXPECT_EQ(BottomBarLocalizable::applicationSelectedStateForCount(count), QStringLiteral("selected")) << count;
    }
    // A translation may use the count that the English text ignores, which is why the accessors
    // take it.
    translate(QStringLiteral("BottomBarLocalizable"),
              {{QStringLiteral("BottomBar_Selected_State"), QStringLiteral("%d sélectionnés")},
               {QStringLiteral("BottomBar_ApplicationsSelected"), QStringLiteral("%d app.")}});
    EXPECT_EQ(BottomBarLocalizable::selectedStateForCount(4), QStringLiteral("4 sélectionnés"));
    // This translation drops the braces, so the same abbreviation serves for every count.
    EXPECT_EQ(BottomBarLocalizable::applicationsSelectedCount(2), QStringLiteral("2 app."));
    // The same count goes to the neighbouring accessor, whose key was not translated and which
    // therefore stays English.
    EXPECT_EQ(BottomBarLocalizable::applicationSelectedStateForCount(4), QStringLiteral("selected"));
}

} // namespace
} // namespace purgo
