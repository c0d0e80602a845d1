// The onboarding tour's texts: both tables' keys and English texts, the second remains
// description with the Trash named as the system names it (also in a translation).
#include "engine/texts/MultitabOverlayVCLocalizable.h"
#include "engine/texts/OverlayLocalizable.h"
#include "engine/texts/SystemElementsReadableDescription.h"

#include "tests/common/TestSupport.h"
#include "tests/common/TextTablesFixture.h"

namespace purgo {
namespace {

// Being empty, the class only gives this suite its name: TEST_F needs a fixture type called after
// the suite, and googletest builds a fresh object of it for each test.
class OverlayTextsTest : public test::TextsFixture
{
};

// Keys are pinned letter for letter because translations are filed under them. Respelling a key in
// the table would leave its existing translations unfound, and the English text would show
// instead.
TEST_F(OverlayTextsTest, TablesHoldTheirKeysAndEnglishTexts)
{
    test::expectRows(OverlayLocalizable::rows(), {
        {"applicationsTabTitle", "AplicationsTab_Title", "Applications"},
        {"applicationsTabDescription", "AplicationsTab_Description", "Preview your applications and hidden service files"},
        {"extensionsTabTitle", "ExtensionsTab_Title", "Extensions and Startup Programs"},
        {"extensionsTabDescription", "ExtensionsTab_Description", "Preview system extension\nDisable unneeded Startup programs"},
        {"remainsTabTitle", "RemainsTab_Title", "Remaining Files"},
        {"remainsTabDescription1", "RemainsTab_Description", "Preview and manage remaining files"},
        {"remainsTabDescription2InappropriateTrashName", "RemainsTab_Description2",
         "Remaining files are unnecessary service files left on your disk\nwhen you remove apps manually by dragging them to the Trash."},
        {"applicationsListControllsFilterApplications", "ApplicationsListControlls_FilterApplications", "Filter Applications"},
        {"applicationsListControllsSortApplications", "ApplicationsListControlls_SortApplications", "Sort Applications"},
        {"applicationsListControllsSearchApplications", "ApplicationsListControlls_SearchApplications", "Search Applications by Name"},
        {"selectApplicationTitle", "SelectApplication_Title", "Select an application to\npreview its service files"},
        {"appSearchResultRemoveFiles", "AppSearchResult_RemoveFiles", "Click the button to remove the selected files"},
        {"appSearchResultSelectUnneeded", "AppSearchResult_SelectUnneeded", "Select unneeded service files for app cleanup"},
        {"appSearchResultServiceFilesListTitle", "AppSearchResult_ServiceFilesListTitle", "Service files of the selected application"},
        {"previewSummary", "PreviewSummary", "Preview the summary of\nApplications, Extensions, Remaining Files"},
        // The markup stays in the table: only the overlay view's bridge makes it bold.
        {"cmdShortcut", "CmdShortcut", "Use <b>CMD+/</b> shortcut to view the panel"},
    });
    // This table belongs to a different class and has a single row, so it gets its own call rather
    // than a place in the list above.
    test::expectRows(MultitabOverlayVCLocalizable::rows(), {
        {"switchSlidesHint", "SwitchSlidesHint", "Use arrow keys or mouse clicks to switch slides"},
    });
}

TEST_F(OverlayTextsTest, TheSecondRemainsDescriptionNamesTheTrashAsEveryTextDoes)
{
    // The text as the table holds it, read before translate() runs below. Both QStrings keep their
    // English value for the two checks that follow.
    const QString stored = OverlayLocalizable::remainsTabDescription2InappropriateTrashName();
    const QString shown = OverlayLocalizable::remainsTabDescription2();
    // Equality with the stored text would still hold if both had lost the word, so the ending is
    // checked on its own.
    EXPECT_TRUE(shown.endsWith(QStringLiteral("the Trash.")));
    EXPECT_EQ(shown, stored);

    // A translation reads as it is written, lower case included.
    translate(QStringLiteral("OverlayLocalizable"),
              {{QStringLiteral("RemainsTab_Description2"), QStringLiteral("Fichiers laissés dans la Trash (trash).")}});
    // The sample holds both "Trash" and "trash". A member that swapped the word for another name,
    // or matched it without regard to case, would change at least one of them and fail here.
    EXPECT_EQ(OverlayLocalizable::remainsTabDescription2(), QStringLiteral("Fichiers laissés dans la Trash (trash)."));
}

} // namespace
} // namespace purgo
