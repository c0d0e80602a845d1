/*
 * Tests scoreScan, which holds a scan's entries against a manifest that names the owners of files,
 * and gives the reported files verdicts such as right, merged or wrong. Most tests share one small
 * manifest and a scan that fits it perfectly; a table row changes a fresh copy of that scan and
 * names the outcome. From the same comparison come the totals, the recall, the summary text and
 * the figures on remains of deleted applications. Other tests send entries through JSON and read
 * back the manifest that writeDemoTree writes.
 */
#include "tools/demo-root/ManifestOracle.h"

#include "tools/demo-root/DemoTree.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

using namespace purgo::demo;

namespace {

const QString H = QStringLiteral("/r/Users/u/Library");

// Expects a path without a leading slash: Caches/com.acme.old becomes
// /r/Users/u/Library/Caches/com.acme.old. The prefix repeats the home that smallManifest sets, so
// the two have to change together.
QString lib(const char *relative)
{
    return H + QLatin1Char('/') + QString::fromUtf8(relative);
}

// The empty default path is for deleted applications, which have no bundle. Shared files,
// uncertain files and the suite stay empty here and are set afterwards where a test needs them.
ManifestApp app(const char *id, bool installed, QStringList files, const char *path = "")
{
    ManifestApp a;
    a.bundleIdentifier = QString::fromUtf8(id);
    a.installed = installed;
    a.path = QString::fromUtf8(path);
    a.serviceFiles = std::move(files);
    return a;
}

/// Two vendors: acme with one installed application and a leftover, bolt with two installed
/// applications and a leftover; a suite of two cove applications; acme's group container is
/// shared by its two applications; a ".DS_Store" of the caches folder belongs to nobody.
Manifest smallManifest()
{
    Manifest m;
    m.root = QStringLiteral("/r");
    m.home = QStringLiteral("/r/Users/u");
    ManifestApp editor = app("com.acme.editor", true,
                             {lib("Preferences/com.acme.editor.plist"), lib("Caches/com.acme.editor"),
                              lib("Application Support/Acme/Editor")},
                             "/r/Applications/Editor.app");
    editor.sharedFiles = {lib("Group Containers/T1.com.acme")};
    ManifestApp old = app("com.acme.old", false, {lib("Caches/com.acme.old")});
    old.sharedFiles = {lib("Group Containers/T1.com.acme")};
    ManifestApp one = app("com.cove.one", true, {lib("Caches/com.cove.one")}, "/r/Applications/Cove Suite/One.app");
    ManifestApp two = app("com.cove.two", true, {lib("Caches/com.cove.two")}, "/r/Applications/Cove Suite/Two.app");
    one.suite = two.suite = QStringLiteral("/r/Applications/Cove Suite");
    // The editor has three files of its own and the other six applications have one each, which
    // makes 9. With the shared container, named by two applications but reported once, these are
    // the 10 files on which the totals below rest; a file added here changes those numbers.
    m.apps = {editor,
              old,
              app("com.bolt.viewer", true, {lib("Caches/com.bolt.viewer")}, "/r/Applications/Viewer.app"),
              app("com.bolt.draw", true, {lib("Caches/com.bolt.draw")}, "/r/Applications/Draw.app"),
              app("com.bolt.gone", false, {lib("Caches/com.bolt.gone")}),
              one,
              two};
    m.systemFiles = {lib("Caches/.DS_Store")};
    return m;
}

ScanEntry entry(ScanEntry::Kind kind, const char *id, QStringList items, const char *appPath = "")
{
    ScanEntry e;
    e.kind = kind;
    e.bundleIdentifier = QString::fromUtf8(id);
    e.items = std::move(items);
    // Leaves appPaths empty for an empty string, instead of a list holding one empty path.
    if (*appPath)
        e.appPaths = {QString::fromUtf8(appPath)};
    return e;
}
ScanEntry appEntry(const char *id, QStringList items, const char *appPath = "")
{
    return entry(ScanEntry::Kind::application, id, std::move(items), appPath);
}
ScanEntry leftoverEntry(const char *id, QStringList items)
{
    return entry(ScanEntry::Kind::leftover, id, std::move(items));
}
// The group gets no bundle identifier, so at() reaches it by falling through its loop. Its folder
// equals the suite of the two cove applications in the manifest, which ties the group to them.
ScanEntry coveSuite(std::vector<ScanEntry> children, QStringList own = {})
{
    ScanEntry g;
    g.kind = ScanEntry::Kind::group;
    g.groupIdentifier = g.groupPath = QStringLiteral("/r/Applications/Cove Suite");
    g.children = std::move(children);
    g.items = std::move(own);
    return g;
}

/// The scan that lists everything where it belongs.
std::vector<ScanEntry> perfectScan()
{
    // The suite has to stay last: at() falls back to the last index, and some rows reach it with
    // back(). Two things stand on one side alone: the editor's bundle is no file of the manifest
    // and gets no verdict, and the shared container is listed by no entry yet still counts as
    // shared.
    return {appEntry("com.acme.editor",
                     {"/r/Applications/Editor.app", lib("Preferences/com.acme.editor.plist"), lib("Caches/com.acme.editor"),
                      lib("Application Support/Acme/Editor")},
                     "/r/Applications/Editor.app"),
            leftoverEntry("com.acme.old", {lib("Caches/com.acme.old")}),
            appEntry("com.bolt.viewer", {lib("Caches/com.bolt.viewer")}, "/r/Applications/Viewer.app"),
            appEntry("com.bolt.draw", {lib("Caches/com.bolt.draw")}, "/r/Applications/Draw.app"),
            leftoverEntry("com.bolt.gone", {lib("Caches/com.bolt.gone")}),
            coveSuite({appEntry("com.cove.one", {lib("Caches/com.cove.one")}, "/r/Applications/Cove Suite/One.app"),
                       appEntry("com.cove.two", {lib("Caches/com.cove.two")}, "/r/Applications/Cove Suite/Two.app")})};
}

/// The index of the entry of `id` among the top-level entries of a perfect scan.
std::size_t at(const char *id)
{
    // Looks in a fresh scan and not in the one being changed, so an index stays right after a row
    // has renamed an entry or appended one: com.bolt.draw is at 3 throughout. Removing or
    // inserting an entry in front would shift the positions. An identifier that is not at the top
    // level, such as com.cove.one, gives the suite.
    const std::vector<ScanEntry> scan = perfectScan();
    for (std::size_t i = 0; i < scan.size(); ++i) {
        if (scan[i].bundleIdentifier == QString::fromUtf8(id))
            return i;
    }
    return scan.size() - 1; // the suite
}

TEST(ManifestOracle, VerdictsOfSmallScans)
{
    struct Row
    {
        const char *what;
        std::function<void(std::vector<ScanEntry> &)> change;
        std::map<QString, Verdict> expected; // path -> verdict; every other file right or shared
        int listingProblems;
        int suiteProblems = 0;
    };
    const std::vector<Row> rows = {
        {"everything where it belongs", [](std::vector<ScanEntry> &) {}, {}, 0},
        {"a leftover's file under the one installed application of its vendor is merged",
         [](std::vector<ScanEntry> &s) {
             // Clearing one list and appending to another moves the file. acme has the editor as
             // its one installed application, so the remains are merged and not wrong.
             s[at("com.acme.old")].items.clear();
             s[at("com.acme.editor")].items.append(lib("Caches/com.acme.old"));
         },
         {{lib("Caches/com.acme.old"), Verdict::merged}}, 0},
        {"with two installed applications of the vendor it is wrong",
         [](std::vector<ScanEntry> &s) {
             // bolt has two installed applications, viewer and draw, so nothing says which of them
             // the remains would go with; the same move that was merged for acme is wrong here.
             s[at("com.bolt.gone")].items.clear();
             s[at("com.bolt.viewer")].items.append(lib("Caches/com.bolt.gone"));
         },
         {{lib("Caches/com.bolt.gone"), Verdict::wrong}}, 0},
        {"under its vendor's leftover while the vendor has other applications it is wrong",
         [](std::vector<ScanEntry> &s) { s[at("com.bolt.gone")].bundleIdentifier = QStringLiteral("com.bolt"); },
         {{lib("Caches/com.bolt.gone"), Verdict::wrong}}, 0},
        {"an installed application's file under another application is wrong",
         [](std::vector<ScanEntry> &s) {
             s[at("com.bolt.draw")].items.clear();
             s[at("com.bolt.viewer")].items.append(lib("Caches/com.bolt.draw"));
         },
         {{lib("Caches/com.bolt.draw"), Verdict::wrong}}, 0},
        {"a file nobody lists is missed",
         [](std::vector<ScanEntry> &s) { s[at("com.acme.editor")].items.removeAll(lib("Application Support/Acme/Editor")); },
         {{lib("Application Support/Acme/Editor"), Verdict::missed}}, 0},
        {"a folder holds what is inside it",
         [](std::vector<ScanEntry> &s) {
             // The entry now lists Acme, the parent of Acme/Editor. An entry holds what lies below
             // its items, so the file stays right without being named.
             auto &items = s[at("com.acme.editor")].items;
             items.removeAll(lib("Application Support/Acme/Editor"));
             items.append(lib("Application Support/Acme"));
         },
         {}, 0},
        {"a folder holds only whole components",
         [](std::vector<ScanEntry> &s) {
             // Caches/com.acme.ed is the start of Caches/com.acme.editor as text, but no folder
             // above it. A comparison of prefixes that ignores the slash would take the file as
             // held.
             auto &items = s[at("com.acme.editor")].items;
             items.removeAll(lib("Caches/com.acme.editor"));
             items.append(lib("Caches/com.acme.ed"));
         },
         {{lib("Caches/com.acme.editor"), Verdict::missed}}, 0},
        {"a folder that takes others' files makes them wrong, system files too",
         [](std::vector<ScanEntry> &s) { s[at("com.bolt.viewer")].items = {lib("Caches")}; },
         {{lib("Caches/com.acme.editor"), Verdict::wrong},
          {lib("Caches/com.acme.old"), Verdict::wrong},
          {lib("Caches/com.bolt.draw"), Verdict::wrong},
          {lib("Caches/com.bolt.gone"), Verdict::wrong},
          {lib("Caches/com.cove.one"), Verdict::wrong},
          {lib("Caches/com.cove.two"), Verdict::wrong},
          {lib("Caches/.DS_Store"), Verdict::wrong}},
         0},
        {"held by its owner and another, it is wrong",
         [](std::vector<ScanEntry> &s) { s[at("com.bolt.draw")].items.append(lib("Caches/com.bolt.viewer")); },
         {{lib("Caches/com.bolt.viewer"), Verdict::wrong}}, 0},
        {"a shared file under a vendor-wide leftover is offered as remains while a sharer is installed",
         [](std::vector<ScanEntry> &s) { s.push_back(leftoverEntry("com.acme", {lib("Group Containers/T1.com.acme")})); },
         {{lib("Group Containers/T1.com.acme"), Verdict::wrong}}, 0},
        {"a shared file under another vendor is wrong",
         [](std::vector<ScanEntry> &s) { s[at("com.bolt.viewer")].items.append(lib("Group Containers")); },
         {{lib("Group Containers/T1.com.acme"), Verdict::wrong}}, 0},
        {"identifiers compare without letter case; a bundle path names the application too",
         [](std::vector<ScanEntry> &s) {
             // The first entry is recognised although the case of its letters differs. The second
             // has no identifier left and is recognised by its bundle path
             // /r/Applications/Viewer.app alone.
             s[at("com.acme.editor")].bundleIdentifier = QStringLiteral("COM.Acme.Editor");
             s[at("com.bolt.viewer")].bundleIdentifier.clear();
         },
         {}, 0},
        {"the suite group's own files belong to its members",
         [](std::vector<ScanEntry> &s) {
             // The file moves from the child to the group entry around it. The group stands for
             // its members, so the file of com.cove.one is still right.
             ScanEntry &suite = s.back();
             suite.children[0].items.clear();
             suite.items.append(lib("Caches/com.cove.one"));
         },
         {}, 0},
        {"a suite member outside its group",
         [](std::vector<ScanEntry> &s) {
             // The copy has to be made before pop_back destroys the child. Afterwards the member
             // stands at the top level with its file, which stays right; the misplaced entry
             // counts as a suite problem, not as a listing problem.
             ScanEntry member = s.back().children[1];
             s.back().children.pop_back();
             s.push_back(member);
         },
         {}, 0, 1},
        {"an application listed twice, one not at all, one as a leftover",
         [](std::vector<ScanEntry> &s) {
             s.push_back(appEntry("com.bolt.viewer", {}, "/r/Applications/Viewer.app"));
             // at() still finds this entry by its old identifier. Without its identifier and
             // bundle path nothing ties the entry to draw any more, so the file is held by a
             // stranger and wrong. The editor's change to a leftover below alters no verdict, as
             // the identifier still fits; it shows among the listing problems.
             s[at("com.bolt.draw")].bundleIdentifier = QStringLiteral("com.bolt.elsewhere");
             s[at("com.bolt.draw")].appPaths.clear();
             s[at("com.acme.editor")].kind = ScanEntry::Kind::leftover;
         },
         {{lib("Caches/com.bolt.draw"), Verdict::wrong}}, 4},
    };
    const Manifest manifest = smallManifest();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<ScanEntry> scan = perfectScan();
        row.change(scan);
        const OracleReport report = scoreScan(manifest, scan);
        // These totals are built from the verdicts the row expects, not from those in the report,
        // so they check the report's own counting independently.
        int right = 0, merged = 0, shared = 0, wrong = 0, missed = 0;
        for (const ItemVerdict &item : report.items) {
            const auto expected = row.expected.find(item.path);
            // A path named in the row takes that verdict; the rest fall back to shared or right,
            // depending on sharedFile. Rows thus name just the files that their change affects.
            const Verdict want = expected != row.expected.end() ? expected->second : item.sharedFile ? Verdict::shared : Verdict::right;
            EXPECT_EQ(verdictName(item.verdict), verdictName(want)) << item.path.toStdString();
            right += want == Verdict::right;
            merged += want == Verdict::merged;
            shared += want == Verdict::shared;
            wrong += want == Verdict::wrong;
            missed += want == Verdict::missed;
        }
        EXPECT_EQ(report.right, right);
        EXPECT_EQ(report.merged, merged);
        EXPECT_EQ(report.shared, shared);
        EXPECT_EQ(report.wrong, wrong);
        EXPECT_EQ(report.missed, missed);
        // System files show up only when an entry takes them.
        const bool systemTaken = row.expected.count(lib("Caches/.DS_Store")) > 0;
        // Nine own files and one shared make 10. The row whose viewer takes the whole Caches
        // folder also takes its .DS_Store and reaches 11.
        EXPECT_EQ(report.items.size(), std::size_t(10 + (systemTaken ? 1 : 0)));
        EXPECT_EQ(report.listingProblems.size(), row.listingProblems) << report.listingProblems.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(report.suiteProblems.size(), row.suiteProblems) << report.suiteProblems.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(ManifestOracle, ALoneDeletedProductsRemainsUnderItsVendorAreItsOwn)
{
    Manifest manifest;
    manifest.apps = {app("com.wren.guide", false, {lib("Caches/com.wren.guide"), lib("Application Support/Guide")})};
    // com.wren names the vendor, not the product. It counts as the product's own leftover because
    // wren has no other application in the manifest; the leftover com.bolt in the table above is
    // wrong, as bolt has two more.
    const std::vector<ScanEntry> scan = {leftoverEntry("com.wren", {lib("Caches/com.wren.guide"), lib("Application Support/Guide")})};
    const OracleReport report = scoreScan(manifest, scan);
    EXPECT_EQ(report.right, 2) << report.summary().toStdString();
    EXPECT_EQ(report.wrong, 0);
    EXPECT_EQ(report.remains.found, 2);
    // Under the common domain alone it is no vendor's leftover.
    const OracleReport common = scoreScan(manifest, {leftoverEntry("com", {lib("Caches/com.wren.guide")})});
    EXPECT_EQ(common.wrong, 1) << common.summary().toStdString();
}

TEST(ManifestOracle, EntriesSurviveTheirJsonForm)
{
    std::vector<ScanEntry> scan = perfectScan();
    // What an entry shows apart as uncertain is kept apart, and no file it lists.
    scan.front().uncertain = {lib("Application Support/Shared Between Two")};
    // Goes through the JSON text and back, not just through the object, so that a value which the
    // text cannot carry would show as well.
    std::vector<ScanEntry> back;
    for (const ScanEntry &e : scan)
        back.push_back(ScanEntry::fromJson(QJsonDocument::fromJson(QJsonDocument(e.toJson()).toJson()).object()));
    ASSERT_EQ(back.size(), scan.size());
    for (std::size_t i = 0; i < scan.size(); ++i) {
        SCOPED_TRACE(scan[i].describe().toStdString());
        EXPECT_EQ(back[i].kind, scan[i].kind);
        EXPECT_EQ(back[i].bundleIdentifier, scan[i].bundleIdentifier);
        EXPECT_EQ(back[i].groupIdentifier, scan[i].groupIdentifier);
        EXPECT_EQ(back[i].groupPath, scan[i].groupPath);
        EXPECT_EQ(back[i].appPaths, scan[i].appPaths);
        EXPECT_EQ(back[i].items, scan[i].items);
        EXPECT_EQ(back[i].uncertain, scan[i].uncertain);
        EXPECT_EQ(back[i].children.size(), scan[i].children.size());
    }
    // Scores of the entries read back equal the originals'.
    EXPECT_EQ(scoreScan(smallManifest(), back).summary(), scoreScan(smallManifest(), scan).summary());
}

TEST(ManifestOracle, RecallAndSummary)
{
    const Manifest manifest = smallManifest();
    EXPECT_DOUBLE_EQ(scoreScan(manifest, perfectScan()).recall(), 1.0);
    EXPECT_DOUBLE_EQ(scoreScan(manifest, {}).recall(), 0.0) << "nothing found";
    // With no files at all the ratio would be 0 / 0; it is defined as full recall.
    EXPECT_DOUBLE_EQ(scoreScan(Manifest{}, {}).recall(), 1.0) << "nothing to find";

    std::vector<ScanEntry> scan = perfectScan();
    scan[at("com.acme.old")].items.clear();
    scan[at("com.acme.editor")].items.append(lib("Caches/com.acme.old"));
    scan[at("com.bolt.gone")].items.clear();
    const OracleReport report = scoreScan(manifest, scan);
    // 9 files of their own, one shared; 7 right, one merged, one missed.
    EXPECT_EQ(report.nonShared(), 9);
    EXPECT_NEAR(report.recall(), 7.0 / 9.0, 1e-9);
    const QString summary = report.summary();
    EXPECT_TRUE(summary.startsWith(QStringLiteral("10 files: right 7, merged 1, shared 1, uncertain 0, wrong 0, missed 1; recall 77.8% (7 of 9)\n")))
        << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("missed ") + lib("Caches/com.bolt.gone") + QStringLiteral(" (owner com.bolt.gone)\n")));
    EXPECT_TRUE(summary.contains(QStringLiteral("merged ") + lib("Caches/com.acme.old")
                                 + QStringLiteral(" (owner com.acme.old; held by app com.acme.editor)\n")));
    // The remains' figures: the deleted applications' two files, one of them under an installed
    // application, none found.
    EXPECT_EQ(report.remains.files, 2);
    // This and the next figure follow from the one merged file: it escapes the verdict wrong, but
    // among the remains it counts as given away, not as found.
    EXPECT_EQ(report.remains.found, 0);
    EXPECT_EQ(report.remains.givenToInstalled, 1);
    EXPECT_EQ(report.remains.installedOffered, 0);
    EXPECT_EQ(summary.section(QLatin1Char('\n'), 1, 1),
              QStringLiteral("remains of deleted applications: 2 files, found 0, given to an installed application 1; "
                             "installed applications' files offered as remains 0; uncertain files left out 0"));
    EXPECT_TRUE(summary.contains(QStringLiteral("given to an installed application ") + lib("Caches/com.acme.old")));
}

TEST(ManifestOracle, RemainsFiguresOfSmallScans)
{
    struct Row
    {
        const char *what;
        std::function<void(std::vector<ScanEntry> &)> change;
        // Values in the rows stand in the order files, found, givenToInstalled, installedOffered.
        // The first is 2 throughout, as it comes from the manifest and no row changes that.
        RemainsCounts expected;
    };
    // In the second row the file of com.bolt.gone stays with its own leftover while the viewer
    // lists it too. The installed holder decides: found falls from 2 to 1 and givenToInstalled
    // rises to 1.
    const std::vector<Row> rows = {
        {"every leftover found", [](std::vector<ScanEntry> &) {}, {2, 2, 0, 0}},
        {"a leftover's file under its own leftover and an installed application",
         [](std::vector<ScanEntry> &s) { s[at("com.bolt.viewer")].items.append(lib("Caches/com.bolt.gone")); }, {2, 1, 1, 0}},
        {"an installed application's file offered by a leftover of another identifier",
         [](std::vector<ScanEntry> &s) { s[at("com.bolt.gone")].items.append(lib("Caches/com.bolt.draw")); }, {2, 2, 0, 1}},
        {"an installed application listed as a leftover offers its own files",
         [](std::vector<ScanEntry> &s) { s[at("com.bolt.draw")].kind = ScanEntry::Kind::leftover; }, {2, 2, 0, 1}},
        {"a leftover's file under another leftover is not given to an installed application",
         [](std::vector<ScanEntry> &s) {
             // The file goes from one deleted application to another. It is neither found nor
             // given to an installed one, so the two figures need not add up to files.
             s[at("com.bolt.gone")].items.clear();
             s[at("com.acme.old")].items.append(lib("Caches/com.bolt.gone"));
         },
         {2, 1, 0, 0}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<ScanEntry> scan = perfectScan();
        row.change(scan);
        const RemainsCounts counts = scoreScan(smallManifest(), scan).remains;
        EXPECT_EQ(counts.files, row.expected.files);
        EXPECT_EQ(counts.found, row.expected.found);
        EXPECT_EQ(counts.givenToInstalled, row.expected.givenToInstalled);
        EXPECT_EQ(counts.installedOffered, row.expected.installedOffered);
    }
}

TEST(ManifestOracle, SharedAndUncertainFilesAreNoOneElses)
{
    // acme's group container is its installed editor's and its deleted old application's; bolt's
    // team container only its deleted application's; one file of acme's deleted application says
    // nothing of its owner but its vendor.
    Manifest manifest = smallManifest();
    // Takes the entries by reference, as it adds to the manifest. T2.com.bolt goes to the deleted
    // application alone, so no installed application has a claim to it, unlike T1.com.acme, which
    // the editor shares.
    for (ManifestApp &a : manifest.apps) {
        if (a.bundleIdentifier == QLatin1String("com.bolt.gone"))
            a.sharedFiles = {lib("Group Containers/T2.com.bolt")};
        if (a.bundleIdentifier == QLatin1String("com.acme.old"))
            a.uncertainFiles = {lib("Preferences/com.acme.helper.plist")};
    }
    const QString acmeGroup = lib("Group Containers/T1.com.acme");
    const QString boltGroup = lib("Group Containers/T2.com.bolt");
    const QString helper = lib("Preferences/com.acme.helper.plist");
    struct Row
    {
        const char *what;
        std::function<void(std::vector<ScanEntry> &)> change;
        std::map<QString, Verdict> verdicts;
        int given;
        int offered;
        int leftOut;
    };
    // leftOut is 1 while no entry holds the helper file and 0 once one does, rightly or not. The
    // editor that gets the verdict merged for a certain file of com.acme.old gets wrong for the
    // uncertain one. The container T1.com.acme is wrong even under com.acme.old, one of its
    // owners, because the installed editor still shares it.
    const std::vector<Row> rows = {
        {"held by no one", [](std::vector<ScanEntry> &) {},
         {{acmeGroup, Verdict::shared}, {boltGroup, Verdict::shared}, {helper, Verdict::uncertain}}, 0, 0, 1},
        {"the installed sharer holds its group container", [&](std::vector<ScanEntry> &s) { s[at("com.acme.editor")].items.append(acmeGroup); },
         {{acmeGroup, Verdict::shared}}, 0, 0, 1},
        {"a deleted sibling's group container taken by an installed application that does not share it",
         [&](std::vector<ScanEntry> &s) { s[at("com.bolt.viewer")].items.append(boltGroup); }, {{boltGroup, Verdict::wrong}}, 1, 0, 1},
        {"a container an installed application shares offered as remains",
         [&](std::vector<ScanEntry> &s) { s[at("com.acme.old")].items.append(acmeGroup); }, {{acmeGroup, Verdict::wrong}}, 0, 1, 1},
        {"an uncertain file given to the vendor's installed application",
         [&](std::vector<ScanEntry> &s) { s[at("com.acme.editor")].items.append(helper); }, {{helper, Verdict::wrong}}, 1, 0, 0},
        {"an uncertain file under its own leftover", [&](std::vector<ScanEntry> &s) { s[at("com.acme.old")].items.append(helper); },
         {{helper, Verdict::right}}, 0, 0, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<ScanEntry> scan = perfectScan();
        row.change(scan);
        const OracleReport report = scoreScan(manifest, scan);
        for (const auto &expected : row.verdicts) {
            const QString &path = expected.first;
            const auto item = std::find_if(report.items.begin(), report.items.end(), [&path](const ItemVerdict &i) { return i.path == path; });
            ASSERT_NE(item, report.items.end()) << path.toStdString();
            EXPECT_EQ(verdictName(item->verdict), verdictName(expected.second)) << path.toStdString();
        }
        EXPECT_EQ(report.remains.givenToInstalled, row.given);
        EXPECT_EQ(report.remains.installedOffered, row.offered);
        EXPECT_EQ(report.remains.leftOut, row.leftOut);
        EXPECT_EQ(report.remains.files, 2) << "uncertain and shared files are not counted among the remains";
    }
}

TEST(ManifestOracle, ReadsTheManifestADemoTreeWrites)
{
    QTemporaryDir dir;
    DemoOptions options;
    options.applications = 8;
    options.files = 200;
    const DemoTree tree = writeDemoTree(dir.path(), options);
    ASSERT_FALSE(tree.root.isEmpty());
    QString error;
    const std::optional<Manifest> manifest = Manifest::read(tree.root, &error);
    ASSERT_TRUE(manifest) << error.toStdString();
    EXPECT_EQ(manifest->home, tree.home);
    // The loop pairs entries by index, so the sizes have to agree first; it also requires the
    // manifest to keep the order of tree.apps.
    ASSERT_EQ(manifest->apps.size(), tree.apps.size());
    for (std::size_t i = 0; i < tree.apps.size(); ++i) {
        const DemoApp &written = tree.apps[i];
        const ManifestApp &read = manifest->apps[i];
        EXPECT_EQ(read.bundleIdentifier, written.bundleIdentifier);
        EXPECT_EQ(read.installed, written.installed);
        EXPECT_EQ(read.path, written.appPath);
        EXPECT_EQ(read.suite, written.suite);
        EXPECT_EQ(read.group, written.knowledgeBaseGroup);
        EXPECT_EQ(read.serviceFiles, written.serviceFiles);
        EXPECT_EQ(read.sharedFiles, written.sharedFiles);
    }
    EXPECT_EQ(manifest->systemFiles, tree.systemFiles);

    // A scan that lists every application's own files finds them all, and nothing is wrong.
    std::vector<ScanEntry> scan;
    for (const ManifestApp &a : manifest->apps) {
        // The entries carry no bundle path and no group, so applications are recognised by
        // identifier alone. Shared files are not listed either, and recall still reaches 1.0
        // because it leaves them out of its count.
        ScanEntry e;
        e.kind = a.installed ? ScanEntry::Kind::application : ScanEntry::Kind::leftover;
        e.bundleIdentifier = a.bundleIdentifier;
        e.items = a.serviceFiles;
        scan.push_back(e);
    }
    const OracleReport report = scoreScan(*manifest, scan);
    EXPECT_EQ(report.wrong, 0) << report.summary().toStdString();
    EXPECT_DOUBLE_EQ(report.recall(), 1.0);
    EXPECT_TRUE(report.listingProblems.isEmpty());
    // The scan puts both members of the suite at the top level, which gives one problem for each
    // of them, while the listing itself has none.
    EXPECT_EQ(report.suiteProblems.size(), 2) << "the suite's members are not in their group";

    // A missing or broken manifest is an error.
    EXPECT_FALSE(Manifest::read(dir.path() + QStringLiteral("/nowhere"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("cannot read")));
    // Cut off in the middle of an array, the text is neither valid JSON nor an object. It differs
    // from the case before in that the file can be read.
    purgo::test::writeFile(dir.path() + QStringLiteral("/bad/demo-manifest.json"), "[1, 2");
    EXPECT_FALSE(Manifest::read(dir.path() + QStringLiteral("/bad"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("no JSON object")));
}

} // namespace
