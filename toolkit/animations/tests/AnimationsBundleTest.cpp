/*
 * Checks how the animation resources are found, read and translated, mostly with small bundles
 * written to temporary folders. A test makes a bundle with makeBundle, adds pictures or a strings
 * file, and then passes it on directly or installs it through setResourceBundleForTesting. That
 * override outlives a single call, so the fixture removes it after each test. The test of the
 * program's own images installs none and reads the bundle that was built with the program. The
 * text tests compare with tables that spell out the expected values.
 */
#include "toolkit/animations/AnimationsBundle.h"
#include "toolkit/animations/ApplicationsView.h"
#include "toolkit/animations/CommonLocalizable.h"
#include "toolkit/animations/EmptyViewGenerator.h"
#include "toolkit/animations/ExtensionsView.h"
#include "toolkit/animations/OpenWithView.h"
#include "toolkit/animations/StartupProgramsView.h"
#include "toolkit/animations/tests/SceneTestSupport.h"
#include "foundation/base/LocalizationManager.h"
#include "platform/Dispatch.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

using namespace purgo;
using namespace purgo::animations;

namespace {

// A single flat colour of 12 × 10, so the pixel at (4, 4) lies well inside it, away from smoothed
// edges.
const QByteArray RedSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"12\" height=\"10\">"
                          "<rect width=\"12\" height=\"10\" fill=\"#ff0000\"/></svg>";
// Has the size of the red one, so colour alone tells which variant was drawn.
const QByteArray BlueSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"12\" height=\"10\">"
                           "<rect width=\"12\" height=\"10\" fill=\"#0000ff\"/></svg>";

// Writes the little that makes a bundle here: an Info.plist with an identifier, by which a test
// can tell two bundles apart. Callers add pictures and strings under the returned path.
QString makeBundle(const QString &folder, const QByteArray &identifier)
{
    const QString bundle = folder + QLatin1Char('/') + PurgoAnimationsBundle::bundleName();
    test::writeFile(bundle + QStringLiteral("/Contents/Info.plist"),
                    "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>"
                        + identifier + "</string></dict></plist>");
    return bundle;
}

// Resets the bundle override after each test.
class AnimationsBundleTest : public ::testing::Test
{
protected:
    // Runs even when an ASSERT has ended the test early. std::nullopt takes the override away,
    // whereas a null BundlePtr is itself an override, saying that there is no bundle.
    void TearDown() override { PurgoAnimationsBundle::setResourceBundleForTesting(std::nullopt); }
};

} // namespace

TEST_F(AnimationsBundleTest, TheFirstCandidateFolderHoldingTheBundleWins)
{
    QTemporaryDir tmp;
    const QString main = tmp.path() + QStringLiteral("/Main.app/Contents/Resources");
    const QString code = tmp.path() + QStringLiteral("/code/Resources");
    // Both folders hold a bundle of the same name, so just the identifier shows which one was
    // picked.
    makeBundle(main, "main");
    makeBundle(code, "code");

    auto found = PurgoAnimationsBundle::findResourceBundle({main, code});
    // Has to be an ASSERT, since the next line dereferences the result.
    ASSERT_TRUE(found);
    EXPECT_EQ(found->bundleIdentifier(), QStringLiteral("main"));
    // A candidate folder that does not exist is passed over and does not end the search.
    found = PurgoAnimationsBundle::findResourceBundle({tmp.path() + QStringLiteral("/nowhere"), code});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->bundleIdentifier(), QStringLiteral("code"));
    // The two bundles lie deeper, under Main.app/Contents/Resources and code/Resources, so this
    // shows that the folders below a candidate are not searched.
    EXPECT_FALSE(PurgoAnimationsBundle::findResourceBundle({tmp.path()}));
}

// Works on the packed program: without an override the bundle must come from the application's own
// resources.
TEST_F(AnimationsBundleTest, TheProgramCarriesTheBundleWithEveryImageTheScenesName)
{
    const auto bundle = PurgoAnimationsBundle::resourceBundle();
    ASSERT_TRUE(bundle) << "Purgo.app/Contents/Resources has no PurgoAnimations_PurgoAnimations.bundle";
    EXPECT_TRUE(bundle->bundlePath().endsWith(QStringLiteral("Purgo.app/Contents/Resources/")
                                              + PurgoAnimationsBundle::bundleName()));
    // The sizes are compared exactly, so a picture redrawn with other measures fails until its row
    // is changed.
    const struct
    {
        const char *name;
        QSizeF size;
    } images[] = {
        {"remains_circle_1", {10, 10}}, {"remains_circle_2", {12, 12}}, {"remains_circle_3", {23, 23}},
        {"remains_circle_4", {23, 23}}, {"Pasteimage-21", {200, 200}},  {"file_left", {184, 213}},
        {"file", {223, 258}},           {"file_right", {184, 213}},     {"arrow_1", {25, 24}},
        {"arrow_2", {15, 24}},          {"arrow_3", {15, 24}},          {"checkbox0", {16, 16}},
        {"checkbox1", {16, 16}},        {"checkbox2", {16, 16}},        {"checkbox0_with_accent", {16, 16}},
    };
    for (const auto &row : images) {
        SCOPED_TRACE(row.name);
        const SceneImage image = PurgoAnimationsBundle::image(QLatin1String(row.name));
        // Ends the test at the first picture that is missing; the trace above puts its name in the
        // message.
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), row.size);
    }
}

TEST_F(AnimationsBundleTest, ImagesFollowTheAppearanceWhereTheyHaveADarkVariant)
{
    QTemporaryDir tmp;
    const QString path = makeBundle(tmp.path(), "x");
    // A dark variant is a file of the same name with "~dark" added. "both" gets one and "light"
    // does not, which gives the two cases below.
    test::writeFile(path + QStringLiteral("/Contents/Resources/both.svg"), RedSvg);
    test::writeFile(path + QStringLiteral("/Contents/Resources/both~dark.svg"), BlueSvg);
    test::writeFile(path + QStringLiteral("/Contents/Resources/light.svg"), RedSvg);
    const auto bundle = platform::Bundle::atPath(path);
    ASSERT_TRUE(bundle);

    // This overload takes the bundle as an argument, so no override is needed up to here.
    const SceneImage both = PurgoAnimationsBundle::image(*bundle, QStringLiteral("both"));
    EXPECT_EQ(both.resolved(Appearance::Light).pixelColor(4, 4), QColor(Qt::red));
    EXPECT_EQ(both.resolved(Appearance::Dark).pixelColor(4, 4), QColor(Qt::blue));
    const SceneImage light = PurgoAnimationsBundle::image(*bundle, QStringLiteral("light"));
    // Without a dark file the light picture serves in the dark appearance too.
    EXPECT_EQ(light.resolved(Appearance::Dark).pixelColor(4, 4), QColor(Qt::red));
    EXPECT_TRUE(PurgoAnimationsBundle::image(*bundle, QStringLiteral("missing")).isNull());

    // A program without the bundle gets empty images, not a stop.
    PurgoAnimationsBundle::setResourceBundleForTesting(platform::BundlePtr());
    // The test before finds "arrow_1" in the program's own bundle, so a null image here shows that
    // the override is obeyed and the search does not fall back to that bundle.
    EXPECT_TRUE(PurgoAnimationsBundle::image(QStringLiteral("arrow_1")).isNull());
}

// Needs no fixture, as no bundle is involved.
TEST(LineOfText, PicksOneLineOrNothing)
{
    const struct
    {
        const char *name;
        QString text;
        int index;
        QString line;
    } rows[] = {
        {"one line, first", QStringLiteral("Title"), 0, QStringLiteral("Title")},
        {"one line, second", QStringLiteral("Title"), 1, QString()},
        {"two lines, first", QStringLiteral("a\nb"), 0, QStringLiteral("a")},
        {"two lines, second", QStringLiteral("a\nb"), 1, QStringLiteral("b")},
        {"two lines, third", QStringLiteral("a\nb"), 2, QString()},
        {"trailing newline", QStringLiteral("a\n"), 1, QString()},
        {"empty text", QString(), 0, QString()},
        {"empty text, second", QString(), 1, QString()},
        {"empty first line", QStringLiteral("\nb"), 0, QString()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // QString's == takes null and empty strings as equal, so this does not settle which of the
        // two comes back.
        EXPECT_EQ(lineOfText(row.index, row.text), row.line);
    }
}

TEST_F(AnimationsBundleTest, CommonTextsAreTheEnglishDefaultsByteForByte)
{
    // Without a translation every text is its English default.
    PurgoAnimationsBundle::setResourceBundleForTesting(platform::BundlePtr());
    // The note to translators that the five "select" recommendations share.
    const char *const list = "Recommendation to select item prefixed by the arrow pointing to the list.";
    // The order must be that of CommonLocalizable::rows(), because the loop below pairs the two
    // tables by index. A text added there needs a row at the same place here.
    const struct
    {
        QString (*member)();
        const char *key;
        const char *english;
        const char *comment;
    } rows[] = {
        {&CommonLocalizable::applicationsTitle, "ApplicationsTitle", "Uninstall applications",
         "Title of the applications tab."},
        {&CommonLocalizable::applicationsSubtitle, "ApplicationsSubtitle",
         "Select application. Review service files.\nUninstall any application completely.",
         "Subtitle of the applications tab."},
        {&CommonLocalizable::applicationsSelectRecommendation, "ApplicationsSelectRecommendation",
         "Select application to review and uninstall", list},
        {&CommonLocalizable::startupProgramsSelectRecommendation, "StartupProgramsSelectRecommendation",
         "Select startup programs to change their states", list},
        {&CommonLocalizable::startupProgramsTitle, "StartupProgramsTitle", "Startup Programs",
         "Title of the startup programs tab."},
        {&CommonLocalizable::startupProgramsSubtitle, "StartupProgramsSubtitle",
         "Programs and processes that automatically run\nwhen you log in to your Mac",
         "Subtitle of the startup programs tab."},
        {&CommonLocalizable::extensionsSelectRecommendation, "ExtensionsSelectRecommendation",
         "Select extensions to manage them", list},
        {&CommonLocalizable::extensionsTitle, "ExtensionsTitle", "Extensions", "Title of the extensions tab."},
        {&CommonLocalizable::extensionsSubtitle, "ExtensionsSubtitle",
         "Programs that add functionality or customize experience\nwith browsers, apps, and system processes",
         "Subtitle of the extensions tab."},
        {&CommonLocalizable::remainsSelectRecommendation, "RemainsSelectRecommendation",
         "Select remains to review and remove them", list},
        {&CommonLocalizable::remainsClickRemoveButton, "RemainsClickRemoveButton", "Click Remove button",
         "Recommendation to remove arrow pointing to the remove button."},
        {&CommonLocalizable::remainsTitle, "RemainsTitle", "Remaining files", "Title of the remains tab."},
        {&CommonLocalizable::remainsSubtitle, "RemainsSubtitle",
         "Unneeded service files left\nafter deleted applications", "Subtitle of the remains tab."},
        {&CommonLocalizable::remainsSelectAll, "RemainsSelectAll", "Select all remaining files",
         "Select all remains checkbox label."},
        {&CommonLocalizable::openWithSelectRecommendation, "OpenWithSelectRecommendation",
         "Select an extension and the application to open it by default", list},
        {&CommonLocalizable::openWithTitle, "OpenWithTitle", "Open With...", "Title of the open with tab."},
        {&CommonLocalizable::openWithSubtitle, "OpenWithSubtitle",
         "Select file extension, choose application\nfor opening such files", "Subtitle of the open with tab."},
    };
    const auto table = CommonLocalizable::rows();
    // Has to stop the test on a mismatch: the loop runs to table.size() and would read past the
    // end of rows if that were larger.
    ASSERT_EQ(table.size(), std::size(rows));
    EXPECT_EQ(CommonLocalizable::table().name(), QStringLiteral("CommonLocalizable"));
    for (size_t i = 0; i < table.size(); ++i) {
        const auto &row = rows[i];
        SCOPED_TRACE(row.key);
        EXPECT_EQ(table[i].key.toUtf8(), QByteArray(row.key));
        EXPECT_EQ(table[i].english.toUtf8(), QByteArray(row.english));
        EXPECT_EQ(table[i].comment.toUtf8(), QByteArray(row.comment));
        // Ties the accessor to its key: two accessors that returned each other's text would pass
        // the checks above and fail here.
        EXPECT_EQ(row.member().toUtf8(), QByteArray(row.english));
        // Subtitles have exactly one line break, other texts none.
        EXPECT_EQ(QByteArray(row.english).count('\n'), QByteArray(row.key).endsWith("Subtitle") ? 1 : 0);
    }
}

TEST_F(AnimationsBundleTest, ATranslationInThePackageBundleReplacesOnlyItsKey)
{
    QTemporaryDir tmp;
    const QString path = makeBundle(tmp.path(), "x");
    // Holds a single key, so the second check below meets a strings file that exists but lacks the
    // text asked for.
    test::writeFile(path + QStringLiteral("/Contents/Resources/en.lproj/CommonLocalizable.strings"),
                    "\"RemainsTitle\" = \"Leftovers\";\n");
    PurgoAnimationsBundle::setResourceBundleForTesting(platform::Bundle::atPath(path));
    EXPECT_EQ(CommonLocalizable::remainsTitle(), QStringLiteral("Leftovers"));
    // The fallback to English works key by key, not for the table as a whole.
    EXPECT_EQ(CommonLocalizable::remainsSelectAll(), QStringLiteral("Select all remaining files"));
}

TEST_F(AnimationsBundleTest, AScenesPicturesReadAheadAreThereWhenItsViewIsMade)
{
    // Each scene's pictures are read on a worker thread; once that is done they are taken from
    // what was read, even when the files have gone since. The remains scene has none to read.
    struct Row
    {
        const char *name;
        EmptyViewGenerator::ViewType type;
        QStringList pictures;
    };
    // Screen states here are 0 for applications, 1 for remains, 2 for extensions and 3 for startup
    // programs; "open with" has a maker of its own. The remains row carries a picture although its
    // scene reads none ahead, which makes it the counter-case.
    const Row rows[] = {
        {"applications", EmptyViewGenerator::ViewType::screenState(0), ApplicationsView::imageNames()},
        {"extensions", EmptyViewGenerator::ViewType::screenState(2), ExtensionsView::imageNames()},
        {"startup programs", EmptyViewGenerator::ViewType::screenState(3), StartupProgramsView::imageNames()},
        {"open with", EmptyViewGenerator::ViewType::openWith(), OpenWithView::imageNames()},
        {"remains", EmptyViewGenerator::ViewType::screenState(1), {QStringLiteral("remains_circle_1")}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Lives for one round of the loop. The override still points at the deleted folder until
        // the next round or TearDown replaces it.
        QTemporaryDir tmp;
        const QString path = makeBundle(tmp.path(), "ahead");
        // The pictures share one red drawing: what matters is whether they can be read, not what
        // they show.
        for (const QString &picture : row.pictures)
            test::writeFile(path + QStringLiteral("/Contents/Resources/") + picture + QStringLiteral(".svg"), RedSvg);
        PurgoAnimationsBundle::setResourceBundleForTesting(platform::Bundle::atPath(path));
        EmptyViewGenerator::preparePicturesAhead(row.type);
        // The reading must be finished before the folder is removed; otherwise the outcome would
        // depend on which of the two came first.
        ASSERT_TRUE(platform::waitUntilQueuesAreIdle(10'000));
        // From here on no file is left, so a picture can come only from what was read before.
        ASSERT_TRUE(QDir(path + QStringLiteral("/Contents/Resources")).removeRecursively());
        const bool readAhead = row.type.state() != 1u;
        // For remains the expectation is turned round: its picture must be null. This shows that
        // an image asked for after the removal is not found in some other way, and so gives the
        // other four rows their meaning.
        for (const QString &picture : row.pictures)
            EXPECT_EQ(PurgoAnimationsBundle::image(picture).isNull(), !readAhead) << picture.toStdString();
    }
}
