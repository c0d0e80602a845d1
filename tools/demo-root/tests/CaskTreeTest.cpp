// The tree of real applications' facts: both sets of facts load whole with their provenance and
// hold different applications, the tree lays them out as a disk holds them, and the judging
// counts the five figures as worked out by hand on a tree of three casks.
#include "tools/demo-root/CaskTree.h"

#include "engine/kb/core/KnowledgeBaseData.h"

#include "platform/BillOfMaterials.h"
#include "platform/PropertyList.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>
#include <vector>

using namespace purgo::demo;

namespace {

/// Alpha: a helper the facts place, a process of its vendor's and one of another's that the
/// uninstall quits, a login item of its own name and one of another, a launch agent, a container, a
/// browser's native-messaging manifest, a package; Bravo: two applications in a suite folder, one file each and one of both; Charlie: a
/// saved state, preferences and a folder in the home.
const char *const kThreeCasks = R"({
 "repository": "Homebrew/homebrew-cask",
 "casks": [
  {"token": "alpha", "path": "Casks/a/alpha.rb", "commit": "0123456789abcdef0123456789abcdef01234567",
   "applications": [{"bundle": "Alpha.app", "identifier": "com.alpha.Alpha"}],
   "nested": [{"application": "Alpha.app", "path": "Contents/Library/LoginItems/Alpha Helper.app", "identifier": "com.alpha.Alpha.helper"}],
   "identifiers": [{"identifier": "com.alpha.Alpha.agent", "role": "launchctl"}, {"identifier": "com.alpha.pkg", "role": "pkgutil"},
                   {"identifier": "com.alpha.Sync", "role": "quit"}, {"identifier": "com.updater.engine", "role": "quit"}],
   "loginItems": ["Alpha", "Alpha Menu"],
   "files": [
    {"path": "~/Library/Preferences/com.alpha.Alpha.plist", "kind": "file"},
    {"path": "~/Library/Containers/com.alpha.Alpha", "kind": "folder"},
    {"path": "~/Library/LaunchAgents/com.alpha.Alpha.agent.plist", "kind": "file"},
    {"path": "~/Library/Application Support/Google/Chrome/NativeMessagingHosts/com.alpha.host.json", "kind": "file"},
    {"path": "~/Library/Caches/Alpha", "kind": "folder"}],
   "judged": [{"listed": "~/Documents/Alpha Projects", "reason": "a document folder of the user's"},
              {"listed": "~/Library/Caches/com.alpha.*", "reason": "a pattern"}]},
  {"token": "bravo-suite", "path": "Casks/b/bravo-suite.rb", "commit": "1123456789abcdef0123456789abcdef01234567",
   "applications": [{"bundle": "Bravo/Bravo Edit.app", "identifier": "com.bravo.edit"}, {"bundle": "Bravo/Bravo View.app"}],
   "files": [
    {"path": "~/Library/Preferences/com.bravo.edit.plist", "kind": "file"},
    {"path": "~/Library/Application Support/Bravo View", "kind": "folder"},
    {"path": "~/Library/Application Support/Bravo", "kind": "folder"}]},
  {"token": "charlie", "path": "Casks/c/charlie.rb", "commit": "2123456789abcdef0123456789abcdef01234567",
   "applications": [{"bundle": "Charlie.app", "identifier": "org.charlie"}],
   "files": [
    {"path": "~/Library/Saved Application State/org.charlie.savedState", "kind": "folder"},
    {"path": "~/Library/Preferences/org.charlie.plist", "kind": "file"},
    {"path": "~/Library/Caches/Charlie", "kind": "folder"},
    {"path": "~/.charlie", "kind": "folder"}]}
 ]
})";

// Parses kThreeCasks for the tests that lay out or judge the small tree. A failed parse is
// reported by EXPECT_TRUE and an empty fixture is returned, because an ASSERT macro returns
// without a value and cannot stand in a function that has to give one back.
CaskFixture threeCasks()
{
    QString error;
    const auto fixture = CaskFixture::fromJson(kThreeCasks, &error);
    EXPECT_TRUE(fixture) << error.toStdString();
    return fixture.value_or(CaskFixture{});
}

// Finds an application's record by its exact identifier, case included. The pointer leads into the
// tree's own list, so the tree must outlive it and the list must stay unchanged. Null means there
// is no such record, and the callers assert on that before they read from it.
const ManifestApp *appOf(const CaskTree &tree, const QString &identifier)
{
    for (const ManifestApp &app : tree.manifest.apps) {
        if (app.bundleIdentifier == identifier)
            return &app;
    }
    return nullptr;
}

/// Every file below `root` (relative path and a digest of its bytes), for comparing two trees.
QStringList filesBelow(const QString &root)
{
    QStringList out;
    // Hidden is needed for dot files such as the metadata plist in a container. Only files are
    // visited, so an empty folder that one tree has and the other lacks does not show in the
    // comparison.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Cutting off the root lets trees in two different folders compare equal. The digest
        // covers the whole content, so a file that held the path of its own root would still tell
        // the two trees apart.
        out.append(path.mid(root.size()) + QLatin1Char(' ') +
                   QString::fromLatin1(QCryptographicHash::hash(purgo::test::readFile(path), QCryptographicHash::Sha1).toHex()));
    }
    // The iterator promises no order, so the lists are comparable only once sorted.
    out.sort();
    return out;
}

/// The first seed of 1… that deletes the one cask named.
std::uint32_t seedDeleting(const CaskFixture &fixture, const QString &root, const QString &token)
{
    // Seed 0 is not tried, which leaves 0 free to mean that no seed up to 199 fits; callers check
    // for it.
    for (std::uint32_t seed = 1; seed < 200; ++seed) {
        // Each try writes a whole tree into the same root, so what lies there afterwards is the
        // tree of the last seed tried.
        const CaskTree tree = writeCaskTree(root, fixture, seed);
        bool only = true;
        // Installed has to be true for the other casks and false for the one named. With
        // "charlie", com.alpha.Alpha must be installed and org.charlie must not; a single mismatch
        // rules the seed out. Both Bravo applications map to one token, so they have to agree.
        for (const ManifestApp &app : tree.manifest.apps)
            only = only && (app.installed == (tree.tokenOf.value(app.bundleIdentifier) != token));
        if (only)
            return seed;
    }
    return 0;
}

} // namespace

// Takes the three sets one after the other and checks the facts themselves first, then the tree
// they make. The held-back list lies outside the source folder and may be absent; both its sets
// then stay empty, and the checks against them pass without comparing anything.
TEST(CaskFacts, TheRealFactsLoadWholeWithTheirProvenance)
{
    // The names and tokens kept back for the independent check, when ../shared is there.
    QSet<QString> heldBackNames, heldBackTokens;
    QFile heldBack(QStringLiteral(PURGO_SHARED_DIR "/data/held-back-applications.txt"));
    if (heldBack.open(QIODevice::ReadOnly)) {
        // The list has two blocks, names first and tokens after them, parted by a blank line. This
        // flag says which block the line being read belongs to.
        bool inTokens = false;
        for (const QByteArray &raw : heldBack.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            // Comment lines are passed over before the test for a blank line, so a comment between
            // two names does not end their block.
            if (line.startsWith(QLatin1Char('#')))
                continue;
            if (line.isEmpty()) {
                // A blank line ahead of the first name changes nothing, as no name has been read
                // yet. After the first name each blank line sets the flag to true, so further
                // blanks among the tokens do no harm.
                inTokens = !heldBackNames.isEmpty();
                continue;
            }
            (inTokens ? heldBackTokens : heldBackNames).insert(line);
        }
        // Both blocks must have entries. A list in another layout would otherwise leave a set
        // empty, and the checks below would pass for want of anything to compare.
        ASSERT_FALSE(heldBackNames.isEmpty());
        ASSERT_FALSE(heldBackTokens.isEmpty());
    } else {
        std::cout << "the list of held-back applications (../shared/data) is absent: not compared\n";
    }

    struct Set
    {
        const char *file;
        int applications; ///< at least
    };
    const Set sets[] = {{"cask-facts.json", 300}, {"cask-facts-heldout.json", 120}, {"cask-facts-third.json", 120}};
    for (const Set &set : sets) {
        SCOPED_TRACE(set.file);
        QString error;
        const auto fixture = CaskFixture::read(QStringLiteral(PURGO_SOURCE_DIR "/tools/demo-root/data/") + QLatin1String(set.file), &error);
        // ASSERT leaves the whole test, so a set that does not load also keeps the sets after it
        // from being checked.
        ASSERT_TRUE(fixture) << error.toStdString();
        EXPECT_EQ(fixture->repository, QStringLiteral("Homebrew/homebrew-cask"));
        // A lower bound lets a set grow without a change here, yet still fails when a large part
        // of its applications is lost.
        EXPECT_GE(fixture->applicationCount(), set.applications);

        // Both collections live for one set only, so they find doubles within a set. Doubles
        // between sets are the next test's concern.
        QHash<QString, QString> listedBy;
        QSet<QString> bundles;
        for (const CaskFacts &cask : fixture->casks) {
            // The path follows from the token: "alpha" must be recorded as Casks/a/alpha.rb.
            EXPECT_EQ(cask.path, QStringLiteral("Casks/%1/%2.rb").arg(cask.token.left(1), cask.token)) << cask.token.toStdString();
            for (const CaskApplication &app : cask.applications) {
                // Lower case makes two spellings of one name collide, as they do on a macOS volume
                // that ignores case.
                EXPECT_FALSE(bundles.contains(app.bundle.toLower())) << "two casks install " << app.bundle.toStdString();
                bundles.insert(app.bundle.toLower());
            }
            for (const CaskFile &file : cask.files) {
                // A path several casks list is judged, not scored: whose it is no scan can tell.
                const QString other = listedBy.value(file.path.toLower());
                // An empty value means that nobody has listed the path yet. The same cask may list
                // a path twice; only a second cask is an error.
                EXPECT_TRUE(other.isEmpty() || other == cask.token)
                    << file.path.toStdString() << " is listed by " << other.toStdString() << " and " << cask.token.toStdString();
                listedBy.insert(file.path.toLower(), cask.token);
            }
            // Nothing kept back for the independent check was used.
            EXPECT_FALSE(heldBackTokens.contains(cask.token)) << cask.token.toStdString();
            for (const CaskApplication &app : cask.applications) {
                // Takes what follows the last slash and drops the four characters of ".app", so
                // "Bravo/Bravo Edit.app" is looked up as "Bravo Edit".
                const QString name = app.bundle.section(QLatin1Char('/'), -1).chopped(4);
                EXPECT_FALSE(heldBackNames.contains(name)) << cask.token.toStdString() << ": " << name.toStdString();
            }
        }
        // A dropped entry begins with its token, up to the first colon. Casks that were looked up
        // and then left out must not be held-back ones either.
        for (const QString &dropped : fixture->dropped)
            EXPECT_FALSE(heldBackTokens.contains(dropped.section(QLatin1Char(':'), 0, 0))) << dropped.toStdString();

        // The facts lay out whole: every application of the casks the seed keeps is installed.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const CaskTree tree = writeCaskTree(dir.filePath(QStringLiteral("root")), *fixture, 1, &error);
        ASSERT_FALSE(tree.root.isEmpty()) << error.toStdString();
        // Tokens are gathered in a set because a cask with several applications has several
        // records, and it counts as one deleted cask.
        QSet<QString> deletedCasks;
        for (const ManifestApp &app : tree.manifest.apps) {
            if (!app.installed)
                deletedCasks.insert(tree.tokenOf.value(app.bundleIdentifier));
            else
                EXPECT_TRUE(QFileInfo::exists(app.path + QStringLiteral("/Contents/Info.plist"))) << app.path.toStdString();
        }
        // Integer division rounds half down: of 3 casks 1 is deleted, of 121 casks 60.
        EXPECT_EQ(deletedCasks.size(), qsizetype(fixture->casks.size() / 2));
    }
}

// Turns each set into a table of lower-case keys and looks for keys that two tables share. The
// value beside a key is the cask or dropped entry it came from, and serves only to name both sides
// in the failure message.
TEST(CaskFacts, EachSetHoldsOtherApplicationsThanTheOthers)
{
    // What names a cask's application or a file it scores, in lower case: no cask looked up for one
    // set (used or dropped) was looked up for another, and nothing one scores another holds.
    const auto keysOf = [](const CaskFixture &fixture) {
        // Each key starts with what it names, so a token that happens to equal a bundle or an
        // identifier does not count as shared.
        QHash<QString, QString> keys;
        // Dropped casks get the same prefix as used ones, so a cask dropped from one set and used
        // in another is found too.
        for (const QString &dropped : fixture.dropped)
            keys.insert(QStringLiteral("the cask ") + dropped.section(QLatin1Char(':'), 0, 0), dropped);
        for (const CaskFacts &cask : fixture.casks) {
            keys.insert(QStringLiteral("the cask ") + cask.token, cask.token);
            for (std::size_t i = 0; i < cask.applications.size(); ++i) {
                keys.insert(QStringLiteral("the bundle ") + cask.applications[i].bundle.toLower(), cask.token);
                keys.insert(QStringLiteral("the identifier ") + treeIdentifier(cask, i).toLower(), cask.token);
            }
            for (const CaskFile &file : cask.files)
                keys.insert(QStringLiteral("the path ") + file.path.toLower(), cask.token);
        }
        return keys;
    };
    const char *files[] = {"cask-facts.json", "cask-facts-heldout.json", "cask-facts-third.json"};
    std::vector<QHash<QString, QString>> keys;
    for (const char *file : files) {
        QString error;
        const auto fixture = CaskFixture::read(QStringLiteral(PURGO_SOURCE_DIR "/tools/demo-root/data/") + QLatin1String(file), &error);
        ASSERT_TRUE(fixture) << file << ": " << error.toStdString();
        keys.push_back(keysOf(*fixture));
    }
    for (std::size_t a = 0; a < keys.size(); ++a) {
        // Starting after a compares each pair once and no set with itself: three files give the
        // pairs 0-1, 0-2 and 1-2.
        for (std::size_t b = a + 1; b < keys.size(); ++b) {
            QStringList shared;
            for (auto it = keys[b].cbegin(); it != keys[b].cend(); ++it) {
                if (keys[a].contains(it.key()))
                    shared.append(it.key() + QStringLiteral(" (") + keys[a].value(it.key()) + QStringLiteral(" and ") + it.value() + QLatin1Char(')'));
            }
            // A QHash has no fixed order; sorting keeps the failure message the same from run to
            // run.
            shared.sort();
            // Comparing with an empty list, rather than asking whether the list is empty, makes a
            // failure print the shared keys.
            EXPECT_EQ(shared, QStringList()) << files[a] << " and " << files[b];
        }
    }
}

// Runs small documents that the parser must turn down, one kind of flaw in each. The paths laid
// out in the other tests begin with "~/" or "/" and hold no pattern, and their commits have forty
// hexadecimal digits where the short one here has four.
TEST(CaskFacts, AFactWithoutItsProvenanceOrAnUnplainPathIsRefused)
{
    struct Case
    {
        const char *what;
        const char *json;
    };
    const Case cases[] = {
        {"no commit", R"({"casks": [{"token": "a", "path": "Casks/a/a.rb", "applications": [{"bundle": "A.app"}]}]})"},
        {"a short commit", R"({"casks": [{"token": "a", "path": "Casks/a/a.rb", "commit": "0123", "applications": [{"bundle": "A.app"}]}]})"},
        {"no bundle", R"({"casks": [{"token": "a", "path": "Casks/a/a.rb", "commit": "0123456789abcdef0123456789abcdef01234567"}]})"},
        {"a pattern laid out",
         R"({"casks": [{"token": "a", "path": "Casks/a/a.rb", "commit": "0123456789abcdef0123456789abcdef01234567",
             "applications": [{"bundle": "A.app"}], "files": [{"path": "~/Library/Caches/com.a.*", "kind": "folder"}]}]})"},
        {"a relative path laid out",
         R"({"casks": [{"token": "a", "path": "Casks/a/a.rb", "commit": "0123456789abcdef0123456789abcdef01234567",
             "applications": [{"bundle": "A.app"}], "files": [{"path": "Library/Caches/com.a", "kind": "folder"}]}]})"},
        {"a judgement without its reason",
         R"({"casks": [{"token": "a", "path": "Casks/a/a.rb", "commit": "0123456789abcdef0123456789abcdef01234567",
             "applications": [{"bundle": "A.app"}], "judged": [{"listed": "~/Documents/A"}]}]})"},
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_FALSE(CaskFixture::fromJson(c.json, &error)) << c.what;
        // A refusal must also say why. The wording is left open, so messages can change without
        // touching this test.
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
}

// Inspects one tree in which Charlie is deleted, so that Alpha and the Bravo suite are there to be
// looked at and Charlie shows what stays behind. After that it varies the seed. The checks on the
// files of the chosen seed come first, because the loop at the end writes other trees over the
// same root.
TEST(CaskTree, LaysTheFactsOutAsADiskHoldsThemAndDeletesHalfByTheSeed)
{
    const CaskFixture fixture = threeCasks();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.filePath(QStringLiteral("root"));
    // The search leaves trees of its own in root; the chosen seed is then written once more to get
    // its CaskTree.
    const std::uint32_t seed = seedDeleting(fixture, root, QStringLiteral("charlie"));
    ASSERT_NE(seed, 0u);
    QString error;
    const CaskTree tree = writeCaskTree(root, fixture, seed, &error);
    ASSERT_FALSE(tree.root.isEmpty()) << error.toStdString();
    const QString home = root + QStringLiteral("/Users/demo");
    EXPECT_EQ(tree.home, home);

    // A plist that is missing or cannot be read becomes an empty map. The comparison then fails on
    // an empty value and the test goes on to the next check.
    const auto dictionary = [](const QString &path) {
        const auto plist = purgo::platform::PropertyList::readDictionaryFile(path);
        return plist.ok() ? *plist : QVariantMap();
    };
    const QString alpha = root + QStringLiteral("/Applications/Alpha.app");
    EXPECT_EQ(dictionary(alpha + QStringLiteral("/Contents/Info.plist")).value(QStringLiteral("CFBundleIdentifier")).toString(),
              QStringLiteral("com.alpha.Alpha"));
    EXPECT_EQ(dictionary(alpha + QStringLiteral("/Contents/Library/LoginItems/Alpha Helper.app/Contents/Info.plist"))
                  .value(QStringLiteral("CFBundleIdentifier"))
                  .toString(),
              QStringLiteral("com.alpha.Alpha.helper"));
    // Its vendor's other process and its login item of another name are helpers inside it.
    EXPECT_EQ(dictionary(alpha + QStringLiteral("/Contents/Library/LoginItems/Sync.app/Contents/Info.plist"))
                  .value(QStringLiteral("CFBundleIdentifier"))
                  .toString(),
              QStringLiteral("com.alpha.Sync"));
    // "Alpha Menu" is listed among the login items and differs from the application's name, so it
    // gets a bundle of its own inside Alpha.app.
    EXPECT_TRUE(QFileInfo::exists(alpha + QStringLiteral("/Contents/Library/LoginItems/Alpha Menu.app/Contents/Info.plist")));
    // The login item "Alpha" is the application itself, so no second bundle may be made for it.
    EXPECT_FALSE(QFileInfo::exists(alpha + QStringLiteral("/Contents/Library/LoginItems/Alpha.app")));
    // com.updater.engine is among the identifiers to quit, like com.alpha.Sync, but belongs to
    // another vendor. Sync became a helper named after the last part of its identifier; this one
    // must not become engine.app.
    EXPECT_FALSE(QFileInfo::exists(alpha + QStringLiteral("/Contents/Library/LoginItems/engine.app")));
    // The container's metadata states which application it belongs to, apart from what the folder
    // is called.
    EXPECT_EQ(dictionary(home + QStringLiteral("/Library/Containers/com.alpha.Alpha/.com.apple.containermanagerd.metadata.plist"))
                  .value(QStringLiteral("MCMMetadataIdentifier"))
                  .toString(),
              QStringLiteral("com.alpha.Alpha"));
    // The launch agent and the browser's manifest run the application's own executable.
    EXPECT_EQ(dictionary(home + QStringLiteral("/Library/LaunchAgents/com.alpha.Alpha.agent.plist")).value(QStringLiteral("ProgramArguments")).toStringList(),
              QStringList{QStringLiteral("/Applications/Alpha.app/Contents/MacOS/Alpha")});
    const QJsonObject host = QJsonDocument::fromJson(purgo::test::readFile(
                                                         home + QStringLiteral("/Library/Application Support/Google/Chrome/NativeMessagingHosts/com.alpha.host.json")))
                                 .object();
    // Paths inside the files are those of a Mac's own disk, without the folder the tree was
    // written to. That also lets the trees compared further down match although their roots
    // differ.
    EXPECT_EQ(host.value(QStringLiteral("path")).toString(), QStringLiteral("/Applications/Alpha.app/Contents/MacOS/Alpha"));
    // The receipt is named for the package identifier, com.alpha.pkg, which the facts give
    // separately from the bundle's identifier.
    EXPECT_EQ(dictionary(root + QStringLiteral("/private/var/db/receipts/com.alpha.pkg.plist")).value(QStringLiteral("PackageIdentifier")).toString(),
              QStringLiteral("com.alpha.pkg"));

    // A suite's applications stand in its folder; one without an identifier carries a stand-in.
    const ManifestApp *view = appOf(tree, QStringLiteral("local.bravo-suite.2"));
    // Ends the test if the record is missing, since the lines below read through the pointer. The
    // identifier is built from the token and the application's place in the cask, counted from
    // one: Bravo View is the second.
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->suite, root + QStringLiteral("/Applications/Bravo"));
    EXPECT_EQ(dictionary(view->path + QStringLiteral("/Contents/Info.plist")).value(QStringLiteral("CFBundleIdentifier")).toString(),
              QStringLiteral("local.bravo-suite.2"));
    // The folder bears the name of Bravo View and so is that application's alone.
    EXPECT_EQ(view->serviceFiles, QStringList{home + QStringLiteral("/Library/Application Support/Bravo View")});
    // The folder named only Bravo belongs to the suite as a whole, so it is kept apart from the
    // files of a single application.
    EXPECT_EQ(view->sharedFiles, QStringList{home + QStringLiteral("/Library/Application Support/Bravo")});

    // The deleted application's bundle is gone and its files stay.
    const ManifestApp *charlie = appOf(tree, QStringLiteral("org.charlie"));
    ASSERT_NE(charlie, nullptr);
    EXPECT_FALSE(charlie->installed);
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/Applications/Charlie.app")));
    // The folder's name holds no bundle identifier, and it has to be there as a folder, not merely
    // as an entry of that name.
    EXPECT_TRUE(QFileInfo(home + QStringLiteral("/.charlie")).isDir());
    // Looks for a file within the saved state, so a folder laid down empty would not do.
    EXPECT_TRUE(QFileInfo::exists(home + QStringLiteral("/Library/Saved Application State/org.charlie.savedState/windows.plist")));

    // What was judged lies on the disk where its path is plain, and no application owns it.
    EXPECT_EQ(tree.judgedOnDisk.keys(), QStringList{home + QStringLiteral("/Documents/Alpha Projects")});
    // Alpha has two judged entries. The pattern com.alpha.* names no single place, so only the
    // Documents folder was expected above, and it may not turn up among any application's files.
    for (const ManifestApp &app : tree.manifest.apps)
        EXPECT_FALSE(app.serviceFiles.contains(home + QStringLiteral("/Documents/Alpha Projects")));

    // The same seed writes the same tree; every seed deletes one of the three, each in turn.
    QTemporaryDir other;
    ASSERT_FALSE(writeCaskTree(other.filePath(QStringLiteral("root")), fixture, seed).root.isEmpty());
    // Has to run before the loop below, while root still holds the tree of the chosen seed.
    EXPECT_EQ(filesBelow(other.filePath(QStringLiteral("root"))), filesBelow(root));
    QSet<QString> deletedOnce;
    // Each pass writes into the root already used, so bundles deleted under one seed have to come
    // back under the next.
    for (std::uint32_t s = 1; s <= 12; ++s) {
        const CaskTree again = writeCaskTree(root, fixture, s);
        QSet<QString> deleted;
        for (const ManifestApp &app : again.manifest.apps) {
            if (!app.installed)
                deleted.insert(again.tokenOf.value(app.bundleIdentifier));
        }
        // Half of three casks, rounded down, is one. Counting tokens makes Bravo's two
        // applications one deletion.
        EXPECT_EQ(deleted.size(), 1) << "seed " << s;
        deletedOnce.unite(deleted);
    }
    // Twelve seeds must between them reach each of the three casks, so the choice really depends
    // on the seed and does not settle on one cask.
    EXPECT_EQ(deletedOnce.size(), 3);
}

// Ties the written tree to the rule document. A place added to the document makes this test fail
// until the tree has that folder, even when no cask lists a file there.
TEST(CaskTree, ItsLibraryHoldsEveryPlaceTheRuleDocumentNames)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    const CaskTree tree = writeCaskTree(dir.filePath(QStringLiteral("root")), threeCasks(), 1, &error);
    ASSERT_FALSE(tree.root.isEmpty()) << error.toStdString();
    const auto document =
        purgo::KnowledgeBaseData::initWithDocument(purgo::test::readFile(QStringLiteral(PURGO_SOURCE_DIR "/resources/kb/KnowledgeBase.xml")));
    ASSERT_TRUE(document->isParsed());
    // Without this check a document that parsed but named no places would pass, as the loop would
    // have nothing to look at.
    ASSERT_FALSE(document->libraryPlaces()->all().empty());
    for (const purgo::LibraryPlace &place : document->libraryPlaces()->all())
        EXPECT_TRUE(QFileInfo(tree.home + QStringLiteral("/Library/") + place.path).isDir()) << place.path.toStdString();
}

// Lays out three casks that differ in how far the facts tie a package to a bundle, and reads the
// bill beside each of the four receipts. A bill holds the bundle and the files laid down with it,
// or just the root when the facts tie nothing to the package.
TEST(CaskTree, APackagesBillListsWhatTheFactsSayItInstalled)
{
    // One: installed by its one package, with a launch daemon (laid down) and logs (written as it
    // runs). Two: two packages, one named for the application. Three: a bundle the facts do not
    // say a package brought, beside a driver's package.
    const char *const casks = R"json({"repository": "Homebrew/homebrew-cask", "casks": [
  {"token": "one", "path": "Casks/o/one.rb", "commit": "0123456789abcdef0123456789abcdef01234567",
   "applications": [{"bundle": "One.app", "identifier": "com.one.app", "from": "quit (package install names no bundle: name from the cask)"}],
   "identifiers": [{"identifier": "com.one.pkg.Installer", "role": "pkgutil"}],
   "files": [{"path": "/Library/LaunchDaemons/com.one.helper.plist", "kind": "file"}, {"path": "/Library/Logs/One", "kind": "folder"}]},
  {"token": "two", "path": "Casks/t/two.rb", "commit": "1123456789abcdef0123456789abcdef01234567",
   "applications": [{"bundle": "Two Edit.app", "identifier": "com.two.edit", "from": "zap; bundle path from uninstall delete"}],
   "identifiers": [{"identifier": "com.two.pkg.TwoEdit", "role": "pkgutil"}, {"identifier": "com.two.fonts", "role": "pkgutil"}],
   "files": [{"path": "/Library/Application Support/Two", "kind": "folder"}]},
  {"token": "three", "path": "Casks/t/three.rb", "commit": "2123456789abcdef0123456789abcdef01234567",
   "applications": [{"bundle": "Three.app", "identifier": "com.three.app", "from": "zap"}],
   "identifiers": [{"identifier": "com.three.driver", "role": "pkgutil"}]}]})json";
    QString error;
    const auto fixture = CaskFixture::fromJson(casks, &error);
    ASSERT_TRUE(fixture) << error.toStdString();
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("root"));
    // This seed deletes one of the three casks, yet all four bills are expected below: a package's
    // receipt and its bill stay when the bundle is gone.
    ASSERT_FALSE(writeCaskTree(root, *fixture, 1, &error).root.isEmpty()) << error.toStdString();
    // The "from" text of One speaks of a package install, so its only package gets the bundle and
    // the daemon but not the logs. For Two, the end of com.two.pkg.TwoEdit matches "Two Edit"
    // without its space, so the fonts package keeps a bare root. Three's text mentions no package,
    // so its driver's bill is bare as well.
    const std::vector<std::pair<const char *, QStringList>> bills = {
        {"com.one.pkg.Installer",
         {QStringLiteral("."), QStringLiteral("./Applications"), QStringLiteral("./Applications/One.app"), QStringLiteral("./Applications/One.app/Contents"),
          QStringLiteral("./Applications/One.app/Contents/Info.plist"), QStringLiteral("./Library"), QStringLiteral("./Library/LaunchDaemons"),
          QStringLiteral("./Library/LaunchDaemons/com.one.helper.plist")}},
        {"com.two.pkg.TwoEdit",
         {QStringLiteral("."), QStringLiteral("./Applications"), QStringLiteral("./Applications/Two Edit.app"),
          QStringLiteral("./Applications/Two Edit.app/Contents"), QStringLiteral("./Applications/Two Edit.app/Contents/Info.plist")}},
        {"com.two.fonts", {QStringLiteral(".")}},
        {"com.three.driver", {QStringLiteral(".")}},
    };
    for (const auto &[package, expected] : bills) {
        QStringList listed;
        EXPECT_TRUE(purgo::platform::BillOfMaterials::visitPathsOfFile(root + QStringLiteral("/private/var/db/receipts/") + QLatin1String(package)
                                                                            + QStringLiteral(".bom"),
                                                                        [&](const QString &path) {
                                                                            listed.append(path);
                                                                            return true;
                                                                        })
                        .ok())
            << package;
        // The lists above are written in sorted order, and a new entry has to keep to it.
        // Duplicates are not removed, so a path listed twice fails.
        listed.sort();
        EXPECT_EQ(listed, expected) << package;
    }
}

// Hands the judge a scan made up by hand, with right, wrong and missing finds mixed on purpose, so
// that each figure has at least one file behind it. Every file ends up in one outcome: the nine
// installed ones are 2 found, 1 wrong, 1 offered and 5 missed, the four deleted ones 2 found, 1
// given and 1 elsewhere.
TEST(CaskTree, TheFiveFiguresOfAScanAreTheOnesCountedByHand)
{
    const CaskFixture fixture = threeCasks();
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("root"));
    // Charlie has to be the deleted cask, for the entries below treat its files as remains and the
    // other two casks as installed.
    const std::uint32_t seed = seedDeleting(fixture, root, QStringLiteral("charlie"));
    ASSERT_NE(seed, 0u);
    const CaskTree tree = writeCaskTree(root, fixture, seed);
    ASSERT_FALSE(tree.root.isEmpty());
    const QString lib = tree.home + QStringLiteral("/Library/");

    ScanEntry alpha;
    alpha.bundleIdentifier = QStringLiteral("com.alpha.Alpha");
    alpha.appPaths = {root + QStringLiteral("/Applications/Alpha.app")};
    // The first two are Alpha's own and count as found. The third raises wrongInstalled, the
    // fourth deletedGiven.
    alpha.items = {lib + QStringLiteral("Preferences/com.alpha.Alpha.plist"), lib + QStringLiteral("Containers/com.alpha.Alpha"),
                   lib + QStringLiteral("Preferences/com.bravo.edit.plist"),               // another installed one's
                   lib + QStringLiteral("Saved Application State/org.charlie.savedState")}; // a deleted one's
    ScanEntry edit;
    edit.bundleIdentifier = QStringLiteral("com.bravo.edit");
    edit.appPaths = {root + QStringLiteral("/Applications/Bravo/Bravo Edit.app")};
    // This folder belongs to the whole suite. Giving it to Bravo Edit therefore neither raises
    // installedFound nor counts as a wrong find.
    edit.items = {lib + QStringLiteral("Application Support/Bravo")};
    // Left without items on purpose: the Bravo View folder then belongs to no entry and is counted
    // as missed.
    ScanEntry view;
    view.bundleIdentifier = QStringLiteral("local.bravo-suite.2");
    view.appPaths = {root + QStringLiteral("/Applications/Bravo/Bravo View.app")};
    ScanEntry suite;
    suite.kind = ScanEntry::Kind::group;
    suite.groupIdentifier = suite.groupPath = root + QStringLiteral("/Applications/Bravo");
    // The children are copied in, so edit and view have to be complete before this line.
    suite.children = {edit, view};
    ScanEntry wrongRemains;
    wrongRemains.kind = ScanEntry::Kind::leftover;
    wrongRemains.bundleIdentifier = QStringLiteral("com.alpha");
    // One entry mixes an installed application's cache with a deleted one's folder. The cache
    // counts as offered, and the folder cannot count as found because the entry is not Charlie's
    // alone.
    wrongRemains.items = {lib + QStringLiteral("Caches/Alpha"), tree.home + QStringLiteral("/.charlie")};
    ScanEntry charlie;
    charlie.kind = ScanEntry::Kind::leftover;
    charlie.bundleIdentifier = QStringLiteral("org.charlie");
    // The plainest case, remains that carry the identifier of the deleted application.
    charlie.items = {lib + QStringLiteral("Preferences/org.charlie.plist")};
    ScanEntry charlieByName; // remains of Charlie alone, under another name
    charlieByName.kind = ScanEntry::Kind::leftover;
    charlieByName.bundleIdentifier = QStringLiteral("charlie");
    charlieByName.items = {lib + QStringLiteral("Caches/Charlie")};

    const CaskFigures figures = judgeCaskScan(tree, {alpha, suite, wrongRemains, charlie, charlieByName});
    // Alpha's seven files (five listed, two receipts): its preferences and container found; its
    // caches offered as remains; the agent, the manifest and the receipts missed. Bravo Edit's
    // preferences taken by Alpha; Bravo View's folder missed; the suite's shared folder is no
    // one application's and counts in no recall.
    EXPECT_EQ(figures.installedFiles, 9);
    // Only the preferences and the container listed under Alpha count; Bravo Edit and Bravo View
    // add nothing to this figure.
    EXPECT_EQ(figures.installedFound, 2);
    EXPECT_EQ(figures.wrongInstalled, 1);
    EXPECT_EQ(figures.installedOffered, 1);
    // Charlie's four files: its preferences in its remains, its caches in remains of it alone
    // under another name, its folder in remains that also hold Alpha's, its saved state given to
    // Alpha.
    EXPECT_EQ(figures.deletedFiles, 4);
    // Remains need not carry the right identifier. The entry named "charlie" counts as well,
    // because all it holds is Charlie's.
    EXPECT_EQ(figures.deletedFound, 2);
    EXPECT_EQ(figures.deletedGiven, 1);
    // Ends the test when the list has another size, since front() below needs an element.
    ASSERT_EQ(figures.deletedElsewhere.size(), 1u);
    // The path is given as seen from inside the tree, without the temporary folder in front of it.
    EXPECT_EQ(figures.deletedElsewhere.front().path, QStringLiteral("/Users/demo/.charlie"));
    EXPECT_EQ(figures.deletedElsewhere.front().kind, QStringLiteral("dot folder in the home, by its name"));

    QStringList missedKinds;
    // The five missed files are Bravo View's folder, Alpha's launch agent, its browser manifest
    // and the two files of its package receipt. Only their kinds are compared, so a receipt
    // appears twice.
    for (const CaskFault &fault : figures.installedMissed)
        missedKinds.append(fault.kind);
    missedKinds.sort();
    // The parentheses around the list are needed because the macro would otherwise split its
    // arguments at the commas between the braces. Sorting puts capitals before small letters,
    // hence LaunchAgents ahead of native-messaging.
    EXPECT_EQ(missedKinds, (QStringList{QStringLiteral("Application Support, by its name"),
                                        QStringLiteral("LaunchAgents, by another identifier the cask shows"),
                                        QStringLiteral("native-messaging manifest, another identifier of its vendor"),
                                        QStringLiteral("package receipt, by another identifier the cask shows"),
                                        QStringLiteral("package receipt, by another identifier the cask shows")}));
    // 2 of 9 is 0.2222, shown with one decimal as 22.2 %. The search covers the text around the
    // number too, so a change in the table's wording fails here as well.
    EXPECT_NE(figures.table().indexOf(QStringLiteral("(recall): 22.2 % (2 of 9)")), -1) << figures.table().toStdString();
}
