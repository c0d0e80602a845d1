/*
 * Runs SteamManager against a home folder built in a temporary directory, and checks which game
 * folder it reports for each app ID and which bundle identifier it gives for launcher
 * applications. The fixture points platform::SystemRoot at the temporary tree, so library lists
 * name paths such as "/Volumes/Other" while the files themselves are created below m_root. Tests
 * lay out libraries, manifests and launchers first and then call scanned(), which makes a manager
 * and waits for its scan. Look-ups by launcher path come after that, because they need the
 * finished folder map and also fill the identifier table that ids() reads.
 */
#include "engine/apps/SteamManager.h"

#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

using namespace purgo;

namespace {

class SteamManagerTest : public ::testing::Test
{
protected:
    // The home folder lies inside the root, so "/Users/ann/..." in a library list and steam() name
    // the same place. Both must be set before a helper or a manager is used, as each path is built
    // from them.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_root = m_dir.path() + "/root";
        m_home = m_root + "/Users/ann";
        QDir().mkpath(m_home);
        platform::SystemRoot::set(m_root, m_home);
    }
    // The root is set through static calls and outlives the fixture object, so it is reset here,
    // before m_dir deletes the folder it points to.
    void TearDown() override { platform::SystemRoot::reset(); }

    QString steam() const { return m_home + "/Library/Application Support/Steam"; }

    void writeLibraryList(const QString &text) { test::writeFile(steam() + "/steamapps/libraryfolders.vdf", text.toUtf8()); }

    /// A game folder in a library's common folder, with its app ID file when `appIdText` is set.
    QString makeGame(const QString &library, const QString &folder, const std::optional<QByteArray> &appIdText)
    {
        const QString game = library + "/steamapps/common/" + folder;
        QDir().mkpath(game);
        if (appIdText)
            test::writeFile(game + "/steam_appid.txt", *appIdText);
        return game;
    }
    void writeManifest(const QString &library, const QString &appId, const QString &body)
    {
        // The body is only the inside of the "AppState" block. The app ID goes into the file name
        // alone, so a test can leave "appid" out of the body or omit "installdir" on purpose.
        test::writeFile(library + "/steamapps/appmanifest_" + appId + ".acf", ("\"AppState\"\n{\n" + body + "\n}\n").toUtf8());
    }
    /// An application bundle; with `identifier` empty it has none.
    QString makeApp(const QString &path, const QString &identifier)
    {
        // The bundle name is the file name without its last suffix: ".../One Game.app" gives "One
        // Game".
        QVariantMap info{{"CFBundleName", QFileInfo(path).completeBaseName()}};
        if (!identifier.isEmpty())
            info.insert("CFBundleIdentifier", identifier);
        test::writeFile(path + "/Contents/Info.plist", platform::PropertyList::write(info, platform::PropertyList::Format::Xml).value());
        return path;
    }
    /// A launcher: no identifier, and a run script.
    QString makeLauncher(const QString &name, const QByteArray &script)
    {
        const QString app = makeApp(m_home + "/Applications/" + name + ".app", QString());
        test::writeFile(app + "/Contents/MacOS/run.sh", script);
        return app;
    }

    // EXPECT_TRUE is used because ASSERT_TRUE returns without a value and so cannot stand in a
    // function that returns one. After a timeout the test therefore goes on with an unfinished
    // manager, and later checks may fail as well.
    std::shared_ptr<SteamManager> scanned()
    {
        auto manager = SteamManager::make(m_home);
        EXPECT_TRUE(manager->waitForScans(20000));
        return manager;
    }

    // Copies the table of identifiers handed out so far. It fills through look-ups rather than
    // through the scan, so it is empty straight after scanned().
    static QHash<QString, QSet<QString>> ids(const SteamManager &manager)
    {
        QHash<QString, QSet<QString>> all;
        manager.enumerateIds([&](const QString &id, const QSet<QString> &paths) { all.insert(id, paths); });
        return all;
    }

    // Each test gets its own fixture object and so its own directory, which is deleted with the
    // object.
    QTemporaryDir m_dir;
    QString m_root;
    QString m_home;
};

} // namespace

TEST_F(SteamManagerTest, WithoutSteamEveryLauncherIsNotFound)
{
    const QString launcher = makeLauncher("Portal", "#!/bin/bash\nopen steam://run/400\n");
    // Before a scan completes the answer is nothing at all. After a scan that found no game it is
    // an identifier with the "not found" prefix, so callers can tell "not known yet" from "not
    // installed".
    auto waiting = SteamManager::make(m_home, false);
    EXPECT_EQ(waiting->bundleIdForAppAtPath(launcher), std::nullopt) << "no scan has completed";

    auto manager = scanned();
    ASSERT_TRUE(manager->appFolders().has_value());
    EXPECT_TRUE(manager->appFolders()->isEmpty());
    EXPECT_EQ(manager->bundleIdForAppAtPath(launcher), std::optional<QString>("steam_app_bundle_not_found_400"));
    EXPECT_TRUE(ids(*manager).isEmpty());
}

TEST_F(SteamManagerTest, LibrariesAndManifestsMakeTheFolderMap)
{
    const QString second = m_root + "/Volumes/Games/SteamLibrary";
    const QString empty = m_root + "/Volumes/Empty";
    const QString nested = m_root + "/Volumes/Nested";
    // Entries 0 and 1 are usable. Entry 4 has no path, and "contentstatsid" is a plain string
    // among the blocks; neither may stop the other entries from being read.
    writeLibraryList(R"("libraryfolders"
{
    "0" { "path" "/Users/ann/Library/Application Support/Steam" "apps" { "10" "1" "20" "2" "30" "3" } }
    "1" { "path" "/Volumes/Games/SteamLibrary" "apps" { "40" "4" "50" "5" } }
    "2" { "path" "/Volumes/Empty" "apps" { } }
    "3" { "path" "/Volumes/Nested" "apps" { "60" "6" "70" { "x" "y" } } }
    "4" { "apps" { "80" "8" } }
    "contentstatsid" "123"
})");
    // Default library: 10 found by its file and its manifest agrees; 20 found by its file but its
    // manifest is missing; 30 found by its file, the manifest lacks "installdir".
    const QString ten = makeGame(steam(), "Ten", "10\n");
    writeManifest(steam(), "10", R"("appid" "10" "installdir" "Ten")");
    // App 20 is listed by its library but has no manifest, so it is left out of the expected map
    // although its folder was found.
    makeGame(steam(), "Twenty", "20");
    // The digits are gathered across the blanks, so "3 0 \r\n" becomes "30". Its manifest is
    // readable but names no folder, and the folder found through the file stays.
    const QString thirty = makeGame(steam(), "Thirty", "3 0 \r\n");
    writeManifest(steam(), "30", R"("appid" "30")");
    // Second library: 40 has a file in one folder and a manifest naming another; 50 has only a
    // manifest.
    makeGame(second, "Forty Old", "40");
    const QString forty = makeGame(second, "Forty", std::nullopt);
    writeManifest(second, "40", R"("installdir" "Forty")");
    // The folder "Fifty" is never created, yet its path is expected below: a manifest's folder
    // name is enough without the folder being there.
    writeManifest(second, "50", R"("installdir" "Fifty")");
    // Libraries whose "apps" block is empty or holds a block are not scanned.
    makeGame(empty, "E", "90");
    makeGame(nested, "N", "60");
    writeManifest(nested, "60", R"("installdir" "N")");
    // A game folder without digits in its file.
    const QString noDigits = makeGame(steam(), "Letters", "none here\n");
    // This is a folder named .DS_Store with a valid ID file, so the missing key 99 shows that the
    // name alone excludes it.
    makeGame(steam(), ".DS_Store", "99");

    auto manager = scanned();
    const auto folders = manager->appFolders();
    ASSERT_TRUE(folders.has_value());
    // The whole map is compared, so a stray key such as 20, 60, 80, 90 or 99 fails the test as
    // surely as a missing one.
    QHash<QString, std::optional<QString>> expected{{"10", ten},
                                                     {"30", thirty},
                                                     {"40", forty},
                                                     {"50", second + "/steamapps/common/Fifty"},
                                                     {"", noDigits}};
    EXPECT_EQ(*folders, expected);
}

TEST_F(SteamManagerTest, TheSameAppInTwoLibrariesKeepsOneLibrary)
{
    const QString other = m_root + "/Volumes/Other";
    writeLibraryList(R"("libraryfolders" { "a" { "path" "/Users/ann/Library/Application Support/Steam" "apps" { "7" "1" } }
                                           "b" { "path" "/Volumes/Other" "apps" { "7" "1" } } })");
    writeManifest(steam(), "7", R"("installdir" "Here")");
    writeManifest(other, "7", R"("installdir" "There")");
    auto manager = scanned();
    const std::optional<QString> folder = manager->appFolders()->value("7");
    ASSERT_TRUE(folder.has_value());
    // Which library wins is left open. The result must still be one library's own path, never one
    // library joined with the other's folder name.
    EXPECT_TRUE(*folder == steam() + "/steamapps/common/Here" || *folder == other + "/steamapps/common/There");
}

TEST_F(SteamManagerTest, ManifestsMayNameOnlyAFolderOfTheirCommonFolder)
{
    const QString outside = m_root + "/Users/ann/Documents";
    QDir().mkpath(outside);
    QDir().mkpath(steam() + "/steamapps/common");
    ASSERT_TRUE(QFile::link(outside, steam() + "/steamapps/common/Linked"));
    struct Row
    {
        const char *appId;
        QString installDir;
    };
    // The rows cover climbing out, a nested path, the common folder itself, its parent, an empty
    // name, and a plain name that is a symbolic link to a folder outside.
    const Row rows[] = {{"1", "../../../../Documents"}, {"2", "a/b"}, {"3", "."}, {"4", ".."}, {"5", ""}, {"6", "Linked"}};
    QString apps;
    for (const Row &row : rows) {
        apps += QStringLiteral("\"%1\" \"1\" ").arg(row.appId);
        // Each app also has a proper folder with an ID file. Without it, a missing key would prove
        // little; with it, the test shows that a refused manifest removes the app instead of
        // falling back to the found folder.
        makeGame(steam(), QStringLiteral("Found%1").arg(row.appId), QByteArray(row.appId));
        writeManifest(steam(), row.appId, "\"installdir\" \"" + row.installDir + "\"");
    }
    writeLibraryList("\"libraryfolders\" { \"0\" { \"path\" \"/Users/ann/Library/Application Support/Steam\" \"apps\" { " + apps + "} } }");
    // A common-folder entry that leads outside is not taken either.
    ASSERT_TRUE(QFile::link(outside, steam() + "/steamapps/common/Escape"));
    // Both links, "Linked" and "Escape", lead to this file, so key 77 would appear if either were
    // followed.
    test::writeFile(outside + "/steam_appid.txt", "77");

    auto manager = scanned();
    const auto folders = manager->appFolders();
    ASSERT_TRUE(folders.has_value());
    for (const Row &row : rows) {
        SCOPED_TRACE(row.installDir.toStdString());
        EXPECT_FALSE(folders->contains(row.appId)) << "taken for an unreadable manifest";
    }
    EXPECT_FALSE(folders->contains("77"));
}

TEST_F(SteamManagerTest, LaunchersGetTheGameIdentifierAndItsFiles)
{
    writeLibraryList(R"("libraryfolders" { "0" { "path" "/Users/ann/Library/Application Support/Steam" "apps" { "100" "1" "200" "2" "300" "3" } } })");
    const QString one = makeGame(steam(), "One", "100");
    const QString realApp = makeApp(one + "/One Game.app", "com.Example.OneGame");
    QDir().mkpath(one + "/data");
    test::writeFile(one + "/.DS_Store", "x");
    const QString two = makeGame(steam(), "Two", "200");
    const QString first = makeApp(two + "/A.app", "com.example.first");
    const QString last = makeApp(two + "/B.app", "com.example.last");
    const QString none = makeGame(steam(), "None", "300");
    test::writeFile(none + "/readme.txt", "no application here");
    writeManifest(steam(), "100", R"("installdir" "One")");
    writeManifest(steam(), "200", R"("installdir" "Two")");
    writeManifest(steam(), "300", R"("installdir" "None")");

    const QString launcherOne = makeLauncher("One", "#!/bin/bash\nopen steam://run/100\nopen steam://run/200\n");
    const QString launcherTwo = makeLauncher("Two", "open steam://run/200");
    const QString launcherNone = makeLauncher("None", "# comment\nopen steam://run/300");
    // Everything after "run/" up to the line feed counts as the app ID. "100 -novid" and "100\r"
    // are therefore not the key "100", and both end up as not found with their full text kept.
    const QString withArgument = makeLauncher("Arg", "open steam://run/100 -novid\n");
    const QString carriage = makeLauncher("CR", "open steam://run/100\r\n");
    // The address is there but does not follow "open", so the script names no game and the answer
    // is nothing, not a "not found" identifier.
    const QString noLine = makeLauncher("NoLine", "#!/bin/bash\necho steam://run/100\n");
    const QString ownId = makeApp(m_home + "/Applications/Own.app", "com.example.own");
    test::writeFile(ownId + "/Contents/MacOS/run.sh", "open steam://run/100\n");

    auto manager = scanned();
    EXPECT_EQ(manager->bundleIdForAppAtPath(ownId), std::optional<QString>("com.example.own"));
    EXPECT_TRUE(ids(*manager).isEmpty()) << "a bundle's own identifier stores nothing";

    EXPECT_EQ(manager->bundleIdForAppAtPath(launcherOne), std::optional<QString>("com.Example.OneGame")) << "the first line counts";
    // The path look-up ignores case, while the table keeps the identifier as the bundle spells it.
    EXPECT_EQ(manager->realAppBundlePathForBundleId("COM.EXAMPLE.ONEGAME"), std::optional<QString>(realApp));
    EXPECT_EQ(manager->bundleIdForAppAtPath(launcherTwo), std::optional<QString>("com.example.last")) << "the last listed wins";
    EXPECT_EQ(manager->realAppBundlePathForBundleId("com.example.last"), std::optional<QString>(last));
    EXPECT_EQ(manager->bundleIdForAppAtPath(launcherNone), std::optional<QString>("steam_app_300"));
    EXPECT_EQ(manager->bundleIdForAppAtPath(withArgument), std::optional<QString>("steam_app_bundle_not_found_100 -novid"));
    EXPECT_EQ(manager->bundleIdForAppAtPath(carriage), std::optional<QString>("steam_app_bundle_not_found_100\r"));
    EXPECT_EQ(manager->bundleIdForAppAtPath(noLine), std::nullopt);
    EXPECT_EQ(manager->bundleIdForAppAtPath(m_home + "/Applications/Missing.app"), std::nullopt);

    const auto all = ids(*manager);
    EXPECT_EQ(all.value("com.Example.OneGame"), (QSet<QString>{realApp, one + "/data", one + "/steam_appid.txt"}))
        << "every entry but .DS_Store";
    // B.app gives the identifier, but the game's other entries, A.app among them, are stored under
    // it too.
    EXPECT_EQ(all.value("com.example.last"), (QSet<QString>{first, last, two + "/steam_appid.txt"}));
    // Without an application bundle the game folder itself is stored rather than its entries.
    EXPECT_EQ(all.value("steam_app_300"), QSet<QString>{none});
    // Three launchers led to a game folder. The two "not found" answers and the two empty ones
    // stored nothing.
    EXPECT_EQ(all.size(), 3);

    // A rescan forgets what was handed out; look-ups fill it again.
    manager->rescan();
    EXPECT_TRUE(ids(*manager).isEmpty());
    EXPECT_EQ(manager->realAppBundlePathForBundleId("com.example.last"), std::nullopt);
    ASSERT_TRUE(manager->waitForScans(20000));
    EXPECT_EQ(manager->bundleIdForAppAtPath(launcherTwo), std::optional<QString>("com.example.last"));
    // Only launcherTwo was asked about since the rescan, so only its identifier is back.
    EXPECT_EQ(ids(*manager).size(), 1);
}

TEST_F(SteamManagerTest, OversizedAndSpecialFilesAreNotRead)
{
    writeLibraryList(R"("libraryfolders" { "0" { "path" "/Users/ann/Library/Application Support/Steam" "apps" { "5" "1" } } })");
    writeManifest(steam(), "5", R"("installdir" "Five")");
    const QString game = makeGame(steam(), "Big", std::nullopt);
    QFile big(game + "/steam_appid.txt");
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(SteamManager::MaxFileSize + 1)); // sparse
    big.close();
    auto manager = scanned();
    EXPECT_EQ(manager->appFolders()->value("5"), std::optional<QString>(steam() + "/steamapps/common/Five"));
    // The file holds only zero bytes. Had it been read, it would have given no digits and added
    // the folder under the empty key, making two entries instead of one.
    EXPECT_EQ(manager->appFolders()->size(), 1) << "the oversized app ID file was not read";
}

TEST_F(SteamManagerTest, RealLibraryListInPlace)
{
    PURGO_REQUIRE_SAMPLES();
    QDir().mkpath(steam() + "/steamapps");
    ASSERT_TRUE(QFile::link(test::samplesDir() + "/steam/handheldlauncher-libraryfolders.vdf",
                            steam() + "/steamapps/libraryfolders.vdf"));
    // The library's path is a Windows path: it names no folder here, so the library is ignored
    // and no manifest is read; the default common folder still counts.
    const QString game = makeGame(steam(), "Local", "550");
    auto manager = scanned();
    ASSERT_TRUE(manager->appFolders().has_value());
    EXPECT_EQ(*manager->appFolders(), (QHash<QString, std::optional<QString>>{{"550", game}}));
}
