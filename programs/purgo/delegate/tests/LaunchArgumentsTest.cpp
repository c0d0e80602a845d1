/*
 * Checks how the program's argument list is turned into start-up wishes. The first test runs a
 * table of argument lists through `readLaunchArguments`, which reports paths to remove through a
 * callback and leaves the section and the grouping flag in a `LaunchArgumentsStorage`. The second
 * hands one mixed list to `LaunchDocuments::fromArguments` and expects existing paths and URLs of
 * the given schemes in two separate lists. Both pass the program's own path as the first entry, as
 * a real start does.
 */
#include "programs/purgo/delegate/LaunchArguments.h"
#include "programs/purgo/delegate/RunPurgo.h"

#include "engine/main-window-core/LaunchArgumentsStorage.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <optional>

namespace purgo {
namespace {

TEST(LaunchArgumentsTest, EachArgumentIsTestedForTheThreeCommandsInOrder)
{
    const QString program = QStringLiteral("/Applications/Purgo.app/Contents/MacOS/Purgo");
    const struct
    {
        const char *name;
        QStringList arguments;
        QStringList selected;
        // `std::nullopt` means no argument gave the section command, while an empty string means
        // the command came with nothing behind it; the reader has to keep the two apart.
        std::optional<QString> section;
        bool grouping;
    } rows[] = {
        {"nothing", {program}, {}, std::nullopt, false},
        {"a section with nothing behind it", {program, QStringLiteral("initialSection:")}, {}, QString(), false},
        {"section 3", {program, QStringLiteral("initialSection:3")}, {}, QStringLiteral("3"), false},
        {"the section is not validated", {program, QStringLiteral("initialSection:x9")}, {}, QStringLiteral("x9"), false},
        {"a later section replaces an earlier one", {program, QStringLiteral("initialSection:1"), QStringLiteral("initialSection:4")}, {},
         QStringLiteral("4"), false},
        {"every occurrence of the section command goes", {program, QStringLiteral("initialSection:2initialSection:")}, {},
         QStringLiteral("2"), false},
        {"a path to remove", {program, QStringLiteral("appToBeRemovedPath:/Applications/Notes.app")},
         {QStringLiteral("/Applications/Notes.app")}, std::nullopt, false},
        {"a path holding the command loses it too", {program, QStringLiteral("appToBeRemovedPath:/x/appToBeRemovedPath:y.app")},
         {QStringLiteral("/x/y.app")}, std::nullopt, false},
        {"several paths in order",
         {program, QStringLiteral("appToBeRemovedPath:/A.app"), QStringLiteral("other"), QStringLiteral("appToBeRemovedPath:/B.app")},
         {QStringLiteral("/A.app"), QStringLiteral("/B.app")}, std::nullopt, false},
        {"grouping", {program, QStringLiteral("useUnusedGrouping")}, {}, std::nullopt, true},
        {"grouping by prefix", {program, QStringLiteral("useUnusedGroupingPlease")}, {}, std::nullopt, true},
        {"commands only as prefixes", {program, QStringLiteral("x initialSection:3"), QStringLiteral("-useUnusedGrouping")}, {},
         std::nullopt, false},
        {"all three",
         {program, QStringLiteral("useUnusedGrouping"), QStringLiteral("initialSection:1"), QStringLiteral("appToBeRemovedPath:/C.app")},
         {QStringLiteral("/C.app")}, QStringLiteral("1"), true},
    };
    // A fresh list and storage for every row keep one row's results out of the next. The command
    // text is cut out wherever it occurs in a matching argument: "initialSection:2initialSection:"
    // loses it twice and leaves "2", while "x initialSection:3" does not begin with the command
    // and is ignored.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QStringList selected;
        LaunchArgumentsStorage storage;
        readLaunchArguments(row.arguments, [&selected](const QString &path) { selected << path; }, storage);
        EXPECT_EQ(selected, row.selected);
        EXPECT_EQ(storage.initialSectionNumber(), row.section);
        EXPECT_EQ(storage.shouldUseUnusedAppsGrouping(), row.grouping);
    }
}

TEST(LaunchArgumentsTest, DocumentsAreExistingPathsAndUrlsOfTheBundlesSchemes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The blank, dollar sign and quotes in the name show that paths are taken as they are, without
    // shell-like splitting or expansion.
    const QString message = dir.filePath(QStringLiteral("request $1 'x'.trfortd"));
    test::writeFile(message, "---");
    const QString bundle = dir.filePath(QStringLiteral("Notes.app"));
    ASSERT_TRUE(QDir().mkpath(bundle));
    const QStringList schemes = {QStringLiteral("purgo")};
    const QStringList arguments = {
        QStringLiteral("/path/of/Purgo"),
        message,
        QStringLiteral("--screenshot"),
        dir.filePath(QStringLiteral("shot.png")),
        QStringLiteral("purgo://openTab?tab=remains"),
        QStringLiteral("PURGO://showUpgradeWindowIfHasOne"),
        QStringLiteral("other://openTab?tab=remains"),
        QStringLiteral("purgo:openTab"),
        QStringLiteral("initialSection:3"),
        bundle,
        dir.filePath(QStringLiteral("missing.trfortd")),
        QStringLiteral("-NSDocumentRevisionsDebugMode"),
    };
    const LaunchDocuments documents = LaunchDocuments::fromArguments(arguments, schemes, {dir.filePath(QStringLiteral("shot.png"))});
    EXPECT_EQ(documents.paths, (QStringList{message, bundle}));
    ASSERT_EQ(documents.urls.size(), 2);
    // As written: the handler reads the host exactly.
    EXPECT_EQ(documents.urls, (QStringList{QStringLiteral("purgo://openTab?tab=remains"), QStringLiteral("PURGO://showUpgradeWindowIfHasOne")}));
    // The program's path is no document, even when it exists.
    EXPECT_TRUE(LaunchDocuments::fromArguments({message}, schemes).isEmpty());
}

} // namespace
} // namespace purgo
