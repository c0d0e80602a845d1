// The default-applications table and the privacy-permission names: keys and English texts byte
// for byte, placeholder order, markup kept for the caller, the sort-menu picker, and translations.
#include "engine/texts/AppPermissionsLocalizable.h"
#include "engine/texts/DefaultApplicationsLocalizable.h"
#include "foundation/utilities/SortLabel.h"

#include "tests/common/TestSupport.h"
#include "tests/common/TextTablesFixture.h"

namespace purgo {
namespace {

// Adds nothing to the shared fixture beyond a suite name for these tests.
class DefaultAppsAndPermissionTextsTest : public test::TextsFixture
{
};

TEST_F(DefaultAppsAndPermissionTextsTest, DefaultApplicationsTable)
{
    // Each sort order has a long and a short text under separate keys. The row without an accessor
    // name is the icon tooltip, reached through applicationIconToolTipWithAppName, whose arguments
    // come in another order than the placeholders. Keys are matched letter by letter, so their
    // spelling here has to stay the same as in the translations.
    test::expectRows(DefaultApplicationsLocalizable::rows(), {
        {"closeButtonTitle", "CloseButtonTitle", "Close"},
        {"bottomBarActionButtonTitle", "SetAsDefaultApp", "Set as Default"},
        {"headerTitle", "HeaderTitle", "Choosing the default application for opening files"},
        {"headerDescription", "HeaderDescription", "Selected programs that, by default, open files of certain extension type."},
        {"informativeText", "DefaultApp_InformativeText", "Each extension opens with a certain program by default, but you can change it."},
        {"revealInFinderItem", "DefaultApp_RevealInFinder", "Show in Finder"},
        {"showInApplications", "DefaultApp_ShowInApplications", "Show Supported Document Types"},
        {"selectExtensionFromList", "DefaultApp_EmptySelection_SelectExtension", "Select an extension on the left to preview and set its default application."},
        {"sortLabelSortByKind", "SortLabel_sortByKind", "Sort by Kind"},
        {"sortLabelSortByExtension", "SortLabel_sortByExtension", "Sort by Extension"},
        {"sortLabelSortByDefaultApp", "SortLabel_sortByDefaultApp", "Sort by Default Application"},
        {"sortLabelSortByAppsCount", "SortLabel_sortByAppsCount", "Sort by Supporting Applications Count"},
        {"sortLabelSortByKindShort", "SortLabel_sortByKind_short", "Kind"},
        {"sortLabelSortByExtensionShort", "SortLabel_sortByExtension_short", "Extension"},
        {"sortLabelSortByDefaultAppShort", "SortLabel_sortByDefaultApp_short", "App"},
        {"sortLabelSortByAppsCountShort", "SortLabel_sortByAppsCount_short", "Count"},
        {"applicationsCountOnRow", "DefaultApp_ApplicationsCountOnRow", "%d {App|Apps}"},
        {"showAllFilesButtonToolTipWith", "DefaultApp_ShowAllFiles_ButtonToolTip", "Show all the files with Kind \"%@\""},
        {"applicationsTableHeaderFor", "DefaultApp_ApplicationsTableHeader", "%d {Application that supports|Applications that support} <b>%@</b> files"},
        {"sigleAppInformativeTextWithAppName", "DefaultApp_SigleAppInformativeText", "<b>%@</b> is the only application that can open <b>%@</b> files on your Mac"},
        {nullptr, "DefaultApp_ApplicationIconToolTip", "%@ application opens %d {file|files} with extension \"%@\" by default"},
        {"findFilesWithExtensions", "DefaultApp_FindFilesWith", "Find \"%@\" files in Finder"},
        {"nativeHeaderTitleWithAppName", "NativeHeaderTitle", "<b>%@</b>\napplication opens by default:"},
        {"noDefaultApplicatitonsFor", "DefaultApp_NoResults_SearchRequest", "No default application found for \"%@\"."},
    });
}

TEST_F(DefaultAppsAndPermissionTextsTest, FormattedTextsFillPlaceholdersInTheEnglishOrder)
{
    using T = DefaultApplicationsLocalizable;
    // The arguments are name, extensions, count, while the text wants name, count, extensions. The
    // accessor puts them in the order of the text.
    EXPECT_EQ(T::applicationIconToolTipWithAppName(QStringLiteral("Viewer"), QStringLiteral("png, jpg"), 2),
              QStringLiteral("Viewer application opens 2 files with extension \"png, jpg\" by default"));
    // The count chooses between two whole phrases, noun and verb together: 3 gives "Applications
    // that support".
    EXPECT_EQ(T::applicationsTableHeaderFor(3, QStringLiteral("pdf")),
              QStringLiteral("3 Applications that support <b>pdf</b> files"));
    // Two placeholders of the same kind are told apart only by their order, first the application
    // and then the extension.
    EXPECT_EQ(T::sigleAppInformativeTextWithAppName(QStringLiteral("A"), QStringLiteral("b")),
              QStringLiteral("<b>A</b> is the only application that can open <b>b</b> files on your Mac"));
    // An empty name leaves an empty bold element and does not drop the first line.
    EXPECT_EQ(T::nativeHeaderTitleWithAppName(QString()), QStringLiteral("<b></b>\napplication opens by default:"));
    // The searched text itself looks like a placeholder and must appear exactly as it was typed.
    EXPECT_EQ(T::noDefaultApplicatitonsFor(QStringLiteral("%@ $x")), QStringLiteral("No default application found for \"%@ $x\"."));
    EXPECT_EQ(T::showAllFilesButtonToolTipWith(QStringLiteral("PDF document")),
              QStringLiteral("Show all the files with Kind \"PDF document\""));

    // A translation reorders nothing: the count still fills the integer placeholder.
    translate(QStringLiteral("DefaultApplicationsLocalizable"),
              {{QStringLiteral("DefaultApp_ApplicationIconToolTip"), QStringLiteral("%@ ouvre %d fichier(s) « %@ »")},
               {QStringLiteral("SetAsDefaultApp"), QStringLiteral("Définir par défaut")}});
    // The parentheses in "fichier(s)" are plain text; only a pair in braces is a choice of plural
    // forms. The count of 1 lands between the two strings, as in English.
    EXPECT_EQ(T::applicationIconToolTipWithAppName(QStringLiteral("Viewer"), QStringLiteral("png"), 1),
              QStringLiteral("Viewer ouvre 1 fichier(s) « png »"));
    EXPECT_EQ(T::bottomBarActionButtonTitle(), QStringLiteral("Définir par défaut"));
    EXPECT_EQ(T::closeButtonTitle(), QStringLiteral("Close")) << "a key the translation lacks gives English";
}

TEST_F(DefaultAppsAndPermissionTextsTest, SortMenuPicksTheTableTexts)
{
    using T = DefaultApplicationsLocalizable;
    // The accessors are static, so plain function pointers are enough to hold them.
    struct Row { qint64 raw; QString (*longText)(); QString (*shortText)(); };
    // Ties each stored number to its long and its short text. The number must keep its meaning, as
    // it is what gets converted back into an option.
    const Row rows[] = {
        {0, &T::sortLabelSortByKind, &T::sortLabelSortByKindShort},
        {1, &T::sortLabelSortByExtension, &T::sortLabelSortByExtensionShort},
        {2, &T::sortLabelSortByDefaultApp, &T::sortLabelSortByDefaultAppShort},
        {3, &T::sortLabelSortByAppsCount, &T::sortLabelSortByAppsCountShort},
    };
    for (const Row &row : rows) {
        // The conversion returns an optional, because not every number stands for a sort order.
        const auto option = defaultApplicationsGroupSortOptionFromInt(row.raw);
        // An assertion and not an expectation: the lines below dereference the option, which must
        // not happen when it is empty.
        ASSERT_TRUE(option.has_value());
        // Converting back must give the number the option was made from.
        EXPECT_EQ(intRawValue(*option), row.raw);
        // The flag asks for the short text: false gives "Sort by Kind" for the first row, and true
        // on the next line gives "Kind".
        EXPECT_EQ(DefaultApplicationsSortMenu::columnTitle(*option, false), row.longText());
        EXPECT_EQ(DefaultApplicationsSortMenu::columnTitle(*option, true), row.shortText());
    }
    // The valid numbers are 0 to 3, so 4 and -1 are the nearest ones outside on each side.
    EXPECT_EQ(defaultApplicationsGroupSortOptionFromInt(4), std::nullopt);
    EXPECT_EQ(defaultApplicationsGroupSortOptionFromInt(-1), std::nullopt);
    // The list must not be empty, as front and back need an element, and its order runs from kind
    // to applications count.
    const auto all = allDefaultApplicationsGroupSortOptions();
    EXPECT_EQ(all.front(), DefaultApplicationsGroupSortOption::kind);
    EXPECT_EQ(all.back(), DefaultApplicationsGroupSortOption::applicationsCount);
}

TEST_F(DefaultAppsAndPermissionTextsTest, PermissionNames)
{
    const auto rows = AppPermissionsLocalizable::rows();
    // The two slices below count on this size: six rows from the start, and six from row 26 to the
    // end, as 26 + 6 = 32. Adding a row means changing this number and the second slice.
    EXPECT_EQ(rows.size(), 32u);
    test::expectRows(rows.subspan(0, 6), {
        {"microphone", "Permission_Microphone", "Microphone"},
        {"camera", "Permission_Camera", "Camera"},
        {"audioCapture", "Permission_AudioCapture", "Audio Capture"},
        {"screenRecording", "Permission_ScreenRecording", "Screen Recording"},
        {"photos", "Permission_Photos", "Photos"},
        {"mediaLibrary", "Permission_MediaLibrary", "Media Library"},
    });
    // The tail of the table, where the permission names end and the three texts for the window
    // begin. The twenty rows between the slices are not compared text by text.
    test::expectRows(rows.subspan(26, 6), {
        {"passkeys", "Permission_Passkeys", "Passkeys"},
        {"motionAndFitness", "Permission_MotionAndFitness", "Motion & Fitness"},
        {"homeData", "Permission_HomeData", "Home Data"},
        {"manageAccess", "UI_ManageAccess", "Manage Access"},
        {"accessTo", "UI_AccessTo", "Access to"},
        {"folderAccess", "UI_FolderAccess", "Folder access"},
    });
    // The prefix test leaves out the keys that begin with UI_, since the comment for translators
    // is required only of permission names.
    for (const TextTableRow &row : rows) {
        if (row.key.startsWith(u"Permission_")) {
            EXPECT_TRUE(row.comment.startsWith(u"macOS privacy permission name")) << row.key.toString().toStdString();
        }
    }
    // Row 5 is the media library, the last row of the first slice. Its comment goes on after the
    // common beginning to say what the permission covers.
    EXPECT_EQ(rows[5].comment, u"macOS privacy permission name - Apple Music, videos, TV, podcasts");
    struct Name { int kind; const char *text; };
    // The numbers are permission types, not positions in the table: Camera is type 0 but the
    // second row. A number without a name, such as 29 or -1, gives an empty text and not some
    // neighbouring name.
    const Name names[] = {{0, "Camera"}, {2, "Screen Recording"}, {17, "Bluetooth"}, {20, "Home Data"},
                          {21, "Audio Capture"}, {27, "App Management"}, {28, "Passkeys"}, {29, ""}, {-1, ""}};
    // The type is added to the message, as the two empty results could not be told apart
    // otherwise.
    for (const Name &name : names)
        EXPECT_EQ(AppPermissionsLocalizable::titleForPermissionType(name.kind), QString::fromUtf8(name.text)) << name.kind;
    // The title is looked up through the same key as the camera accessor's row, so translating
    // that one key changes what type 0 returns.
    translate(QStringLiteral("AppPermissionsLocalizable"), {{QStringLiteral("Permission_Camera"), QStringLiteral("Caméra")}});
    EXPECT_EQ(AppPermissionsLocalizable::titleForPermissionType(0), QStringLiteral("Caméra"));
}

} // namespace
} // namespace purgo
