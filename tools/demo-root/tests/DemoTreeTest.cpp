/*
 * Checks, with GoogleTest, the folder tree that writeDemoTree lays out in a temporary folder, from
 * application bundles and launchd jobs to browser extensions. A test sets DemoOptions, writes a
 * tree and requires a non-empty root before it goes on. It then holds up to three views of the
 * result against one another: the returned DemoTree, the files on disk, and demo-manifest.json in
 * the root. The launchd test also points the platform layer's SystemRoot at the tree, so that
 * LaunchdJobs answers from it.
 */
#include "tools/demo-root/DemoTree.h"
#include "platform/LaunchdJobs.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <map>

using namespace purgo::demo;

namespace {

// Relative path -> content digest of every file (folders as "dir").
std::map<QString, QByteArray> snapshot(const QString &root)
{
    // The map is sorted by path and compares entry by entry, so two snapshots are equal just when
    // both trees hold the same relative paths with the same digests; the order in which the
    // iterator finds files plays no part.
    std::map<QString, QByteArray> out;
    // Hidden brings in names with a leading dot, such as .DS_Store and .Trash. System brings in
    // symbolic links whose target does not exist, which QDir leaves out otherwise, and the Desktop
    // aliases of the tree can be such links. Linked folders are not entered, as FollowSymlinks is
    // not set.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The leading slash stays: with the root /tmp/t the path /tmp/t/Users/ann becomes
        // /Users/ann. Without this cut two trees could not be equal, as their temporary folders
        // differ.
        const QString rel = path.mid(root.size());
        if (rel == QLatin1String("/demo-manifest.json"))
            continue;
        const QFileInfo info(path);
        // The fixed mark for a folder makes an empty folder count too: one that is missing in the
        // other tree is a missing key and breaks the equality.
        out[rel] = info.isDir() ? QByteArray("dir")
                                : QCryptographicHash::hash(purgo::test::readFile(path), QCryptographicHash::Sha1);
    }
    return out;
}

TEST(DemoTree, SameSeedWritesTheSameTreeAndAnotherSeedDoesNot)
{
    QTemporaryDir a, b, c;
    DemoOptions options;
    options.applications = 8;
    options.files = 300;
    options.seed = 7;
    ASSERT_FALSE(writeDemoTree(a.path(), options).root.isEmpty());
    ASSERT_FALSE(writeDemoTree(b.path(), options).root.isEmpty());
    options.seed = 8;
    ASSERT_FALSE(writeDemoTree(c.path(), options).root.isEmpty());
    const auto sa = snapshot(a.path());
    EXPECT_EQ(sa, snapshot(b.path()));
    EXPECT_NE(sa, snapshot(c.path()));
}

TEST(DemoTree, WritesTheMacLayoutWithServiceFilesAndRemains)
{
    QTemporaryDir dir;
    DemoOptions options;
    options.userName = QStringLiteral("ann");
    options.applications = 10;
    options.files = 600;
    const DemoTree tree = writeDemoTree(dir.path(), options);
    ASSERT_FALSE(tree.root.isEmpty());
    EXPECT_EQ(tree.home, dir.path() + QStringLiteral("/Users/ann"));
    EXPECT_GE(tree.filesWritten, 600);
    EXPECT_LE(tree.filesWritten, 600 + 300);

    EXPECT_TRUE(QFileInfo::exists(dir.path() + QStringLiteral("/System/Library/CoreServices/SystemVersion.plist")));
    EXPECT_TRUE(QFileInfo(tree.home + QStringLiteral("/.Trash")).isDir());
    EXPECT_TRUE(QFileInfo(tree.home + QStringLiteral("/Library/Mail/V10")).isDir());

    int installed = 0, remains = 0, containers = 0, helpers = 0;
    for (const DemoApp &app : tree.apps) {
        SCOPED_TRACE(app.bundleIdentifier.toStdString());
        // One of the two lists may be empty, but not both: an application with no file to its name
        // would make the loop below pass without checking anything.
        ASSERT_FALSE(app.serviceFiles.isEmpty() && app.uncertainFiles.isEmpty());
        // QFileInfo::exists follows a symbolic link and is false when the target is not there. The
        // Desktop aliases point into /Applications without the temporary root, so the link itself
        // has to count as existing.
        for (const QString &item : app.serviceFiles + app.uncertainFiles)
            EXPECT_TRUE(QFileInfo::exists(item) || QFileInfo(item).isSymLink()) << item.toStdString();
        EXPECT_TRUE(QFileInfo::exists(tree.home + QStringLiteral("/Library/Preferences/") + app.bundleIdentifier + QStringLiteral(".plist")));
        if (app.installed) {
            ++installed;
            const QByteArray info = purgo::test::readFile(app.appPath + QStringLiteral("/Contents/Info.plist"));
            EXPECT_TRUE(info.contains(app.bundleIdentifier.toUtf8()));
            EXPECT_TRUE(QFileInfo(app.appPath + QStringLiteral("/Contents/MacOS/") + app.executable).isExecutable());
            helpers += app.hasHelper;
        } else {
            ++remains;
            EXPECT_TRUE(app.appPath.isEmpty());
        }
        if (app.sandboxed) {
            ++containers;
            const QByteArray meta = purgo::test::readFile(tree.home + QStringLiteral("/Library/Containers/") + app.bundleIdentifier
                                                          + QStringLiteral("/.com.apple.containermanagerd.metadata.plist"));
            // Compares the XML text as written, with the line break and the tab between key and
            // value, so a writer that indents differently fails here although the property list
            // would mean the same.
            EXPECT_TRUE(meta.contains("<key>MCMMetadataIdentifier</key>\n\t<string>" + app.bundleIdentifier.toUtf8()));
        }
    }
    // The option counts installed applications alone. The remains of removed ones come on top, so
    // tree.apps holds at least 12 entries here.
    EXPECT_EQ(installed, 10);
    EXPECT_GE(remains, 2);
    EXPECT_GT(containers, 0);
    EXPECT_GT(helpers, 0);

    const QJsonObject manifest = QJsonDocument::fromJson(purgo::test::readFile(dir.path() + QStringLiteral("/demo-manifest.json"))).object();
    EXPECT_EQ(manifest.value(QStringLiteral("applications")).toArray().size(), qsizetype(tree.apps.size()));
}

TEST(DemoTree, WritesTheCasesOfTheSeparation)
{
    QTemporaryDir dir;
    DemoOptions options;
    options.applications = 24;
    options.files = 400;
    const DemoTree tree = writeDemoTree(dir.path(), options);
    ASSERT_FALSE(tree.root.isEmpty());
    const QString lib = tree.home + QStringLiteral("/Library");
    // Takes the second component of the identifier: com.example.studio.audio gives example. The
    // checks of suites, vendor folders and group containers below rest on it.
    const auto vendorOf = [](const DemoApp &app) { return app.bundleIdentifier.section(QLatin1Char('.'), 1, 1); };

    // Two installed applications of one vendor share a suite folder in /Applications.
    std::vector<const DemoApp *> suite;
    const DemoApp *groupMember = nullptr;
    QSet<QString> identifiers;
    for (const DemoApp &app : tree.apps) {
        EXPECT_FALSE(identifiers.contains(app.bundleIdentifier)) << "identifiers are unique";
        identifiers.insert(app.bundleIdentifier);
        if (!app.suite.isEmpty())
            suite.push_back(&app);
        if (!app.knowledgeBaseGroup.isEmpty())
            groupMember = &app;
    }
    ASSERT_EQ(suite.size(), 2u);
    EXPECT_EQ(suite[0]->suite, suite[1]->suite);
    EXPECT_EQ(QFileInfo(suite[0]->suite).path(), tree.root + QStringLiteral("/Applications"));
    EXPECT_EQ(vendorOf(*suite[0]), vendorOf(*suite[1]));
    for (const DemoApp *member : suite) {
        EXPECT_TRUE(member->installed);
        EXPECT_EQ(member->appPath, member->suite + QLatin1Char('/') + member->name + QStringLiteral(".app"));
        EXPECT_TRUE(QFileInfo(member->appPath + QStringLiteral("/Contents/Info.plist")).isFile());
        EXPECT_TRUE(tree.applicationBundles.contains(member->appPath));
    }
    // A member of the knowledge base's domain group, installed in /Applications.
    ASSERT_TRUE(groupMember);
    EXPECT_EQ(groupMember->bundleIdentifier, QStringLiteral("com.example.studio.audio"));
    EXPECT_EQ(groupMember->knowledgeBaseGroup, QStringLiteral("g:example-studio"));
    EXPECT_TRUE(QFileInfo(groupMember->appPath).isDir());

    // One Desktop alias resolves to its application's bundle (a logical target), one is broken;
    // each belongs to the application it names.
    int resolved = 0, broken = 0;
    for (const DemoApp &app : tree.apps) {
        for (const QString &file : app.serviceFiles) {
            if (!file.startsWith(tree.home + QStringLiteral("/Desktop/")))
                continue;
            const QFileInfo alias(file);
            ASSERT_TRUE(alias.isSymLink()) << file.toStdString();
            const QString target = alias.symLinkTarget();
            EXPECT_TRUE(target.startsWith(QStringLiteral("/Applications/"))) << "logical: " << target.toStdString();
            if (app.installed) {
                ++resolved;
                // The link holds the path as the Mac itself would see it. With the root /tmp/t and
                // the target /Applications/X.app the bundle on disk is /tmp/t/Applications/X.app,
                // so the root is put in front before comparing.
                EXPECT_EQ(tree.root + target, app.appPath);
            } else {
                ++broken;
                EXPECT_FALSE(QFileInfo::exists(tree.root + target));
            }
        }
    }
    EXPECT_EQ(resolved, 1);
    EXPECT_EQ(broken, 1);

    // Folders inside a vendor's Application Support folder, ".DS_Store" files inside an
    // application's folder, and ".DS_Store" files of shared folders that belong to nobody.
    // A vendor folder is named after no one application: never an application's own, even the
    // vendor's only one.
    int vendorFolders = 0, sharedVendorFolders = 0, ownStores = 0;
    for (const DemoApp &app : tree.apps) {
        // Builds the vendor folder's name by raising the first letter: for com.acme.editor with
        // the name Editor this is Application Support/Acme/Editor. The expression has to match the
        // writer's spelling, or the folder is found in neither list and counts for nothing.
        const QString vendorFolder = lib + QStringLiteral("/Application Support/") + vendorOf(app).left(1).toUpper()
                                     + vendorOf(app).mid(1) + QLatin1Char('/') + app.name;
        const bool own = app.serviceFiles.contains(vendorFolder);
        const bool shared = app.sharedFiles.contains(vendorFolder);
        if (own || shared) {
            EXPECT_TRUE(QFileInfo(vendorFolder).isDir());
            EXPECT_FALSE(own) << vendorFolder.toStdString();
        }
        // The condition is evaluated before the addition, so a folder counts once even if both
        // lists name it. The two totals must agree in the end, and at least one such folder must
        // exist.
        vendorFolders += own || shared;
        sharedVendorFolders += shared;
        for (const QString &file : app.serviceFiles)
            ownStores += file == lib + QStringLiteral("/Application Support/") + app.name + QStringLiteral("/.DS_Store");
    }
    EXPECT_GT(vendorFolders, 0);
    EXPECT_EQ(sharedVendorFolders, vendorFolders);

    // The places the system keeps per application, and one vendor with an installed product and
    // one whose product was removed.
    int recentLists = 0, helpCaches = 0, crashRecords = 0, homeFolders = 0;
    QHash<QString, std::pair<int, int>> productsOfVendor; // installed, removed
    for (const DemoApp &app : tree.apps) {
        for (const QString &file : app.serviceFiles) {
            recentLists += file.endsWith(app.bundleIdentifier + QStringLiteral(".sfl3"));
            // contains compares plain text here, so the asterisk is a character of the stored path
            // and no wildcard.
            helpCaches += file.contains(QStringLiteral("/com.apple.helpd/Generated/") + app.bundleIdentifier + QStringLiteral(".help*"));
            // Crash records go by the executable's name, not the identifier; the underscore closes
            // the name, so that Edit does not match a record of Editor.
            crashRecords += file.contains(QStringLiteral("/DiagnosticReports/") + app.executable + QLatin1Char('_'));
            homeFolders += file == tree.home + QStringLiteral("/.") + app.executable.toLower();
        }
        auto &counts = productsOfVendor[vendorOf(app)];
        (app.installed ? counts.first : counts.second) += 1;
    }
    EXPECT_GT(recentLists, 0);
    EXPECT_GT(helpCaches, 0);
    EXPECT_GT(crashRecords, 0);
    EXPECT_GT(homeFolders, 0);
    // Dereferencing a QHash iterator gives the value, so the lambda sees the pair without the
    // vendor. A vendor with 1 installed and 2 removed products satisfies it; one with 2 installed
    // does not.
    EXPECT_TRUE(std::any_of(productsOfVendor.cbegin(), productsOfVendor.cend(),
                            [](const std::pair<int, int> &counts) { return counts.first == 1 && counts.second >= 1; }));
    EXPECT_GT(ownStores, 0);
    EXPECT_TRUE(tree.systemFiles.contains(lib + QStringLiteral("/Application Support/.DS_Store")));
    for (const QString &file : tree.systemFiles)
        EXPECT_TRUE(QFileInfo(file).isFile()) << file.toStdString();

    // Sandboxed applications of one vendor share the team's group container, listed as shared
    // and never as their own.
    QHash<QString, QStringList> sharers;
    for (const DemoApp &app : tree.apps) {
        // The folder's name joins team identifier and vendor: team T1 and vendor acme give Group
        // Containers/T1.com.acme.
        const QString group = lib + QStringLiteral("/Group Containers/") + app.teamIdentifier + QStringLiteral(".com.") + vendorOf(app);
        // Holds in both directions: a sandboxed application must list the container, and one that
        // is not sandboxed must not.
        EXPECT_EQ(app.sharedFiles.contains(group), app.sandboxed);
        for (const QString &shared : app.sharedFiles) {
            EXPECT_TRUE(QFileInfo::exists(shared)) << shared.toStdString();
            EXPECT_FALSE(app.serviceFiles.contains(shared));
            if (shared == group)
                sharers[shared].append(app.bundleIdentifier);
        }
    }
    EXPECT_TRUE(std::any_of(sharers.cbegin(), sharers.cend(), [](const QStringList &apps) { return apps.size() > 1; }))
        << "a group container that two applications share";

    // The manifest carries all of it.
    const QJsonObject manifest = QJsonDocument::fromJson(purgo::test::readFile(dir.path() + QStringLiteral("/demo-manifest.json"))).object();
    EXPECT_EQ(manifest.value(QStringLiteral("systemFiles")).toArray().size(), tree.systemFiles.size());
    int suites = 0, groups = 0;
    for (const QJsonValue &value : manifest.value(QStringLiteral("applications")).toArray()) {
        const QJsonObject app = value.toObject();
        ASSERT_TRUE(app.value(QStringLiteral("sharedFiles")).isArray());
        // Counts the key's presence, not its value, so an application outside a suite must leave
        // the key out: an empty string there would raise the count above 2.
        suites += app.contains(QStringLiteral("suite"));
        groups += app.value(QStringLiteral("group")).toString() == QLatin1String("g:example-studio");
    }
    EXPECT_EQ(suites, 2);
    EXPECT_EQ(groups, 1);
}

TEST(DemoTree, WritesSigningRecordsGamesLoginItemsAndTheRegistry)
{
    QTemporaryDir dir;
    DemoOptions options;
    options.userName = QStringLiteral("ann");
    options.applications = 16;
    options.files = 400;
    const DemoTree tree = writeDemoTree(dir.path(), options);
    ASSERT_FALSE(tree.root.isEmpty());

    QSet<QString> kinds;
    for (const DemoApp &app : tree.apps) {
        if (!app.installed)
            continue;
        SCOPED_TRACE(app.name.toStdString());
        kinds.insert(app.signing);
        const QString record = app.appPath + QStringLiteral("/Contents/_CodeSignature/SigningInfo.plist");
        // Checks both directions at once: a signed bundle needs the record, an unsigned one must
        // not have it. The receipt in the next line is tied to appStore in the same way.
        EXPECT_EQ(QFileInfo::exists(record), app.signing != QLatin1String("unsigned"));
        EXPECT_EQ(QFileInfo::exists(app.appPath + QStringLiteral("/Contents/_MASReceipt/receipt")), app.signing == QLatin1String("appStore"));
        EXPECT_TRUE(tree.applicationBundles.contains(app.appPath));
    }
    // At most one of two different kinds can be unsigned, so this also makes sure that the loop
    // met a bundle with a signing record.
    EXPECT_GE(kinds.size(), 2);
    EXPECT_TRUE(QFileInfo::exists(dir.path() + QStringLiteral("/System/Applications/Safari.app/Contents/_CodeSignature/SigningInfo.plist")));

    ASSERT_EQ(tree.games.size(), 3u);
    for (const DemoGame &game : tree.games) {
        SCOPED_TRACE(game.name.toStdString());
        EXPECT_EQ(purgo::test::readFile(game.gameFolder + QStringLiteral("/steam_appid.txt")).trimmed(), game.appId.toUtf8());
        EXPECT_TRUE(QFileInfo::exists(game.libraryPath + QStringLiteral("/steamapps/appmanifest_") + game.appId + QStringLiteral(".acf")));
        EXPECT_TRUE(purgo::test::readFile(game.launcherPath + QStringLiteral("/Contents/MacOS/run.sh")).contains("open steam://run/" + game.appId.toUtf8()));
    }
    const QByteArray libraries = purgo::test::readFile(tree.home + QStringLiteral("/Library/Application Support/Steam/steamapps/libraryfolders.vdf"));
    // The quotes belong to the pattern, so the entry must be the whole path and not a path with
    // the temporary root in front. game.libraryPath, in contrast, is the path on disk.
    EXPECT_TRUE(libraries.contains("\"/Volumes/Games/SteamLibrary\"")) << "library paths as the system writes them";
    EXPECT_TRUE(libraries.contains("\"/Users/ann/Library/Application Support/Steam\""));

    EXPECT_TRUE(QFileInfo::exists(tree.home + QStringLiteral("/Library/Preferences/com.apple.loginitems.plist")));

    // The Dock: applications of both path types, a spacer, a web link, recent applications.
    const auto dock = purgo::platform::PropertyList::readDictionaryFile(tree.home + QStringLiteral("/Library/Preferences/com.apple.dock.plist"));
    ASSERT_TRUE(dock.ok());
    QSet<qint64> types;
    QStringList tileTypes;
    for (const QVariant &tile : dock->value(QStringLiteral("persistent-apps")).toList()) {
        const QVariantMap map = tile.toMap();
        tileTypes.append(map.value(QStringLiteral("tile-type")).toString());
        const QVariantMap fileData = map.value(QStringLiteral("tile-data")).toMap().value(QStringLiteral("file-data")).toMap();
        // The test for the key matters: toLongLong on a missing value gives 0, and a spacer or a
        // web link without the key would then pass for an application of type 0.
        if (fileData.contains(QStringLiteral("_CFURLStringType")))
            types.insert(fileData.value(QStringLiteral("_CFURLStringType")).toLongLong());
    }
    // The sets must be equal: one of the two types missing fails as well as a third one.
    EXPECT_EQ(types, (QSet<qint64>{0, 15}));
    EXPECT_TRUE(tileTypes.contains(QStringLiteral("spacer-tile")));
    EXPECT_TRUE(tileTypes.contains(QStringLiteral("url-tile")));
    EXPECT_FALSE(dock->value(QStringLiteral("recent-apps")).toList().isEmpty());
    const QByteArray registry = purgo::test::readFile(dir.path() + QStringLiteral("/private/var/db/launchservices/RegisteredApplications.plist"));
    EXPECT_TRUE(registry.contains("/Users/Shared/Portable/Field Notes.app"));
    ASSERT_EQ(tree.portableApps.size(), 1);
    EXPECT_TRUE(QFileInfo(tree.portableApps.first()).isDir());

    const QJsonObject manifest = QJsonDocument::fromJson(purgo::test::readFile(dir.path() + QStringLiteral("/demo-manifest.json"))).object();
    EXPECT_EQ(manifest.value(QStringLiteral("games")).toArray().size(), 3);
    EXPECT_EQ(manifest.value(QStringLiteral("applicationBundles")).toArray().size(), tree.applicationBundles.size());
    // A set drops duplicates, so equal sizes mean that no bundle is listed twice.
    const QSet<QString> unique(tree.applicationBundles.begin(), tree.applicationBundles.end());
    EXPECT_EQ(unique.size(), tree.applicationBundles.size());
}

} // namespace

namespace {

TEST(DemoTree, WritesHandlersPrivacyDatabasesAndTheLocationList)
{
    QTemporaryDir dir;
    DemoOptions options;
    options.applications = 40;
    options.files = 300;
    const DemoTree tree = writeDemoTree(dir.path(), options);
    ASSERT_FALSE(tree.root.isEmpty());
    const auto store = purgo::platform::PropertyList::readDictionaryFile(
        tree.home + QStringLiteral("/Library/Preferences/com.apple.LaunchServices/com.apple.launchservices.secure.plist"));
    ASSERT_TRUE(store.ok());
    EXPECT_FALSE(store->value(QStringLiteral("LSHandlers")).toList().isEmpty());
    const auto clients = purgo::platform::PropertyList::readDictionaryFile(tree.root + QStringLiteral("/var/db/locationd/clients.plist"));
    ASSERT_TRUE(clients.ok());
    EXPECT_FALSE(clients->isEmpty());
    // One database lies in the user's Library and one in the Library of the root. Just the text at
    // the start of an SQLite 3 file is looked at; the tables are not opened.
    for (const QString &database : {tree.home + QStringLiteral("/Library/Application Support/com.apple.TCC/TCC.db"),
                                    tree.root + QStringLiteral("/Library/Application Support/com.apple.TCC/TCC.db")})
        EXPECT_TRUE(purgo::test::readFile(database).startsWith("SQLite format 3")) << database.toStdString();
}

} // namespace

namespace purgo::demo {
namespace {

// Stands inside purgo::demo so that platform:: is found through the enclosing namespace purgo; the
// using directive at the top does not give that.
TEST(DemoTree, LaunchdStandInListsEveryOtherJobOfTheTree)
{
    QTemporaryDir dir;
    DemoOptions options;
    options.userName = QStringLiteral("ann");
    options.applications = 40;
    options.files = 800;
    const DemoTree tree = writeDemoTree(dir.path(), options);
    ASSERT_FALSE(tree.root.isEmpty());
    // Has to come before the calls of LaunchdJobs: they are given a domain but no folder, so the
    // tree reaches them through SystemRoot.
    platform::SystemRoot::set(tree.root, tree.home);
    const auto labels = [](platform::LaunchdJobs::Domain domain) {
        QStringList found;
        for (const QVariant &job : platform::LaunchdJobs::jobDictionaries(domain))
            found << job.toMap().value(QStringLiteral("Label")).toString();
        return found;
    };
    const QStringList user = labels(platform::LaunchdJobs::Domain::user);
    const QStringList system = labels(platform::LaunchdJobs::Domain::system);
    // The jobs of the products written after launchd's stand-in are not loaded.
    const QStringList later{QStringLiteral("com.quarry."), QStringLiteral("com.harbourline."), QStringLiteral("com.folio.")};
    const auto jobsBefore = [&later](const QString &folder) {
        int count = 0;
        for (const QString &name : QDir(folder).entryList({"*.plist"}, QDir::Files))
            count += std::none_of(later.begin(), later.end(), [&name](const QString &prefix) { return name.startsWith(prefix); });
        return count;
    };
    const int agents = jobsBefore(tree.home + QStringLiteral("/Library/LaunchAgents"));
    const int daemons = jobsBefore(tree.root + QStringLiteral("/Library/LaunchDaemons"));
    for (const QString &label : user + system)
        for (const QString &prefix : later)
            EXPECT_FALSE(label.startsWith(prefix)) << label.toStdString();
    ASSERT_GT(agents, 1);
    // The division rounds up: 5 agents give 3, and the system's own makes 4; 4 agents give 2 and
    // make 3. Daemons get no extra entry, so 5 of them give 3.
    EXPECT_EQ(user.size(), (agents + 1) / 2 + 1) << "every other agent and one of the system's own";
    EXPECT_TRUE(user.contains(QStringLiteral("com.apple.notificationcenterui.agent")));
    EXPECT_EQ(system.size(), (daemons + 1) / 2);
    for (const QString &label : user)
        EXPECT_TRUE(label.endsWith(QStringLiteral(".agent"))) << label.toStdString();
    EXPECT_TRUE(tree.systemFiles.contains(platform::LaunchdJobs::standInFilePath(platform::LaunchdJobs::Domain::user)));
    platform::SystemRoot::reset();
}

TEST(DemoTree, WritesBrowserExtensionsOfFourBrowsersAndListsThem)
{
    QTemporaryDir dir;
    DemoOptions options;
    options.applications = 6;
    options.files = 200;
    const DemoTree tree = writeDemoTree(dir.path(), options);
    ASSERT_FALSE(tree.root.isEmpty());
    QMap<QString, int> perBrowser;
    for (const DemoBrowserExtension &extension : tree.browserExtensions) {
        // operator[] starts a new browser at 0. value() below gives 0 for a browser that is not
        // there, so a missing one fails its comparison and adds no entry.
        ++perBrowser[extension.browser];
        ASSERT_FALSE(extension.files.isEmpty());
        for (const QString &file : extension.files)
            EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    }
    EXPECT_EQ(perBrowser.value(QStringLiteral("Google Chrome")), 3);
    EXPECT_EQ(perBrowser.value(QStringLiteral("Opera")), 1);
    EXPECT_EQ(perBrowser.value(QStringLiteral("Firefox")), 4) << "three in the default profile (one a theme only Firefox's database lists), one in the other";
    EXPECT_EQ(perBrowser.value(QStringLiteral("Safari")), 2);
    const QJsonObject manifest = QJsonDocument::fromJson(purgo::test::readFile(tree.root + QStringLiteral("/demo-manifest.json"))).object();
    EXPECT_EQ(manifest.value(QStringLiteral("browserExtensions")).toArray().size(), qsizetype(tree.browserExtensions.size()));
}

} // namespace
} // namespace purgo::demo
