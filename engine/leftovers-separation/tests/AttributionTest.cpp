// Whole scans of small home Libraries: which files an installed application is given, and which
// it must never be given (another product's, its vendor's, the running suite's own).
#include "engine/leftovers-separation/tests/SeparationTestSupport.h"

#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "tools/demo-root/BomWriter.h"

#include <QtCore/QDir>

namespace purgo::test {
namespace {

// The rule set each test starts from. It covers six places of the home Library, so a file
// elsewhere, for example in Logs or LaunchAgents, needs either the shipped rules or an added rule.
// In Preferences the rule asks for the suffix .plist, in Saved Application State for .savedState.
// Tests that need one more rule put it in by replacing the closing rules tag, which therefore has
// to occur just once in this text.
constexpr const char *kLibraryRules = R"(<rules>
  <rule path="~/Library/Application Support" deep="1"><f deep="1" group="application-support" goDeeper="no"/></rule>
  <rule path="~/Library/Caches" deep="1"><f deep="1" group="caches" goDeeper="no"/></rule>
  <rule path="~/Library/Preferences" deep="1"><f deep="1" type="file" nameSuffix=".plist" group="preferences"/></rule>
  <rule path="~/Library/Group Containers" deep="1"><f deep="1" type="folder" group="containers" goDeeper="no"/></rule>
  <rule path="~/Library/Saved Application State" deep="1"><f deep="1" nameSuffix=".savedState" group="caches" goDeeper="no"/></rule>
  <rule path="~/Library/HTTPStorages" deep="1"><f deep="1" group="caches" goDeeper="no"/></rule>
</rules>)";

/// Where each item under ~/Library went: the domain it was reported under, or "" when nowhere.
class AttributionTest : public SeparationFixture
{
protected:
    // GoogleTest builds a new fixture object for each test, so a test that changes m_kbBody, by
    // useShippedRules or by an edit of its own, does not affect the next one. The assignment
    // follows the base SetUp so that nothing the base does can replace it. The tests here make
    // their changes before they call scan or makeEngine.
    void SetUp() override
    {
        SeparationFixture::SetUp();
        m_kbBody = kLibraryRules;
    }

    /// A folder (or, for a name with ".plist", a file) under ~/Library.
    QString item(const QString &relative)
    {
        // The file "data" is what brings the folder into being, so "Caches/com.acme.notes" is a
        // folder holding one file, and the folder's path is returned, not the file's. The suffix
        // alone decides: "Saved Application State/Quarry.savedState" becomes a folder, and so
        // would a crash report named with .ips, which is why tests with such files write them in
        // another way.
        const QString library = QStringLiteral("Library/") + relative;
        if (relative.endsWith(QLatin1String(".plist")))
            return homeFile(library);
        homeFile(library + QStringLiteral("/data"));
        return home(library);
    }

    /// Scans with the bundles (file name, identifier) installed and the identifiers the
    /// application search met.
    void scan(const QList<std::pair<QString, QString>> &apps, const QStringList &identifiers = {})
    {
        // Makes the bundles first, then the engine, and runs it on them. Everything the scan is
        // meant to find has to be on disk before this call, and the tests set m_kbBody,
        // m_foundStrongIdentifiers and m_skipPaths before it too. A name may hold a slash:
        // "Second/Twin" gives Applications/Second/Twin.app, which lets two installed bundles share
        // one file name.
        QStringList paths;
        for (const auto &[name, identifier] : apps)
            paths.append(bundle(QStringLiteral("Applications/") + name + QStringLiteral(".app"), identifier));
        const auto engine = makeEngine();
        runFullScan(engine, paths, identifiers);
        // Kept so that a test can look into the tree after the scan; each call replaces the engine
        // of the scan before it.
        m_engine = engine;
    }

    /// The domains an item was reported under, sorted and joined; "" when it was not reported.
    QString reportedUnder(const QString &path) const
    {
        // Takes the log's lock itself, so a caller must not hold it. One path can be reported
        // several times and under several domains: reports under B, A and B again give "A B".
        // Sorting makes the result independent of the order of the reports, and an expected value
        // with two domains has to be written in that sorted order, for example "bi:com.acme.notes
        // (uncertain) bi:com.acme.paint (uncertain)".
        QStringList domains;
        const std::lock_guard guard(m_log->lock);
        for (const SeparationLog::Files &report : m_log->files) {
            if (report.paths.contains(path))
                domains.append(report.domain);
        }
        domains.removeDuplicates();
        domains.sort();
        return domains.join(QLatin1Char(' '));
    }

    // Both fields are read as UTF-8. The expected text is compared whole, so the " (uncertain)"
    // ending is part of the domain, and "bi:com.acme.notes" does not match "bi:com.acme.notes
    // (uncertain)". Identifiers are expected in lower case whatever the case in the file name:
    // com.acme.BrushStudio becomes bi:com.acme.brushstudio.
    struct Row
    {
        const char *item;
        const char *expected; // a unique identifier, or "" for not reported
    };

    // Takes each item as a path below ~/Library. Rows that begin with a slash belong to
    // expectPlaced or expectShapes, and those that begin with ~/ to expectShapes. EXPECT_EQ lets
    // the loop go on after a mismatch, so one run shows every row that went wrong, each labelled
    // with its item.
    void expectRows(const std::vector<Row> &rows) const
    {
        for (const Row &row : rows) {
            const QString path = home(QStringLiteral("Library/") + QString::fromUtf8(row.item));
            EXPECT_EQ(reportedUnder(path), QString::fromUtf8(row.expected)) << row.item;
        }
    }

    /// Writes every row's item, scans, and checks where each went.
    void scanAndExpect(const std::vector<Row> &rows, const QList<std::pair<QString, QString>> &apps,
                       const QStringList &identifiers = {})
    {
        // The items of all rows are written, also those expected nowhere, since an empty
        // expectation proves something just when its file is there. Nothing written earlier is
        // removed: a test that calls this again with other files clears the Library and starts a
        // new log first.
        for (const Row &row : rows)
            item(QString::fromUtf8(row.item));
        scan(apps, identifiers);
        expectRows(rows);
    }

    /// An application bundle with its Info.plist (the keys the test gives added), in the test's
    /// folder; `relative` may lie inside another bundle.
    QString bundleWith(const QString &relative, const QString &identifier, const QString &executable, const QVariantMap &more = {})
    {
        // bundle() makes the bundle, and the Info.plist in its Contents is then written with the
        // wanted keys. completeBaseName() cuts just the last suffix, so Tool-4.8.4.app gives the
        // name Tool-4.8.4, where baseName() would give Tool-4. The returned path is the one
        // bundle() gave and can go into the list for runFullScan.
        const QString made = bundle(relative, identifier);
        QVariantMap info{{QStringLiteral("CFBundleIdentifier"), identifier},
                         {QStringLiteral("CFBundleName"), QFileInfo(relative).completeBaseName()},
                         {QStringLiteral("CFBundleExecutable"), executable},
                         {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.2")}};
        // The test's keys go in last and replace the ones above, so a case can set its own
        // CFBundleName or CFBundleShortVersionString, as expectShapes does. Without an entry in
        // more, the version is 1.2.
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            info.insert(it.key(), it.value());
        EXPECT_TRUE(platform::PropertyList::writeFile(made + QStringLiteral("/Contents/Info.plist"), info, platform::PropertyList::Format::Xml).ok());
        return made;
    }
    /// A property list below ~/Library ("/…": below the system root).
    QString plistAt(const QString &relative, const QVariantMap &value)
    {
        // "/Library/LaunchDaemons/x.plist" goes below modelRoot() and "LaunchAgents/x.plist" below
        // the home Library. A caller that has a full path on disk has to turn it into a logical
        // one first, or modelRoot() would stand in front twice. The folders above the file are
        // made here, so a test can name a place that does not exist yet.
        const QString at = relative.startsWith(QLatin1Char('/')) ? modelRoot() + relative : home(QStringLiteral("Library/") + relative);
        QDir().mkpath(QFileInfo(at).path());
        EXPECT_TRUE(platform::PropertyList::writeFile(at, value, platform::PropertyList::Format::Xml).ok());
        return at;
    }
    /// Where each row's item went (paths below ~/Library, "/…" below the system root).
    void expectPlaced(const std::vector<Row> &rows) const
    {
        // Resolves each path in the same way as plistAt, so a row can repeat the text that plistAt
        // was given. It writes nothing: the test makes its files itself, with the contents that
        // matter to it.
        for (const Row &row : rows) {
            const QString relative = QString::fromUtf8(row.item);
            const QString at = relative.startsWith(QLatin1Char('/')) ? modelRoot() + relative : home(QStringLiteral("Library/") + relative);
            EXPECT_EQ(reportedUnder(at), QString::fromUtf8(row.expected)) << row.item;
        }
    }

    /// One application of a shape's tree: bundle, identifier, executable, CFBundleName ("" for
    /// the bundle's name), version.
    struct App
    {
        // The cases fill this by position, so the order of the five fields is fixed. bundle is the
        // file name without .app and may hold a folder, as in "Pilot/maintenancetool", for an
        // application that lies in a folder of its own.
        const char *bundle;
        const char *identifier;
        const char *executable;
        const char *bundleName;
        const char *version;
    };
    /// A shape of real products' files: the applications installed, the identifiers the
    /// application search met (a "+" for one that only an application leaves: a saved state, a
    /// container, a Dock tile), and where each file must go ("" for nowhere).
    struct ShapeCase
    {
        const char *name;
        std::vector<App> apps;
        QStringList identifiers;
        std::vector<Row> rows;
        QStringList folders = {}; // more folders below ~/Library, inside a row's folder
    };
    /// Scans each case's tree on its own and checks where each row's file went.
    void expectShapes(const std::vector<ShapeCase> &cases)
    {
        // One fixture object serves every case, so what the scans read or leave behind is reset
        // here: the Library and the Applications folder, the identifiers met by the search, the
        // log and the delegate. Without this a folder or a report of an earlier case could satisfy
        // or spoil a later one. SCOPED_TRACE puts the case's name on each failure inside the loop.
        for (const ShapeCase &test : cases) {
            SCOPED_TRACE(test.name);
            QDir(home(QStringLiteral("Library"))).removeRecursively();
            QDir(home(QStringLiteral(".vscode-insiders"))).removeRecursively();
            QDir(path(QStringLiteral("Applications"))).removeRecursively();
            QStringList paths;
            for (const App &app : test.apps) {
                // The version comes from the case for each application, since some cases turn on
                // it: a folder name with 2025.2 in it is expected at the edition whose version is
                // 2025.2. An empty bundleName leaves the CFBundleName that bundleWith takes from
                // the file name.
                QVariantMap more{{QStringLiteral("CFBundleShortVersionString"), QString::fromUtf8(app.version)}};
                if (*app.bundleName)
                    more.insert(QStringLiteral("CFBundleName"), QString::fromUtf8(app.bundleName));
                paths.append(bundleWith(QStringLiteral("Applications/") + QString::fromUtf8(app.bundle) + QStringLiteral(".app"),
                                        QString::fromUtf8(app.identifier), QString::fromUtf8(app.executable), more));
            }
            QDir(path(QStringLiteral("private"))).removeRecursively();
            for (const QString &folder : test.folders)
                item(folder);
            for (const Row &row : test.rows) {
                const QString relative = QString::fromUtf8(row.item);
                // A row whose folder has one of the case's folders inside it exists already and is
                // not written again, since item() would add a file "data" and change what the
                // folder holds. The slash matters: "Application Support/Harrow Tools/x" fills
                // "Application Support/Harrow Tools", but not the shorter "Application
                // Support/Harrow". A row that is itself in folders does not count as filled and
                // goes through item() a second time, with the same result.
                const bool filled = std::any_of(test.folders.cbegin(), test.folders.cend(), [&](const QString &folder) {
                    return folder.startsWith(relative + QLatin1Char('/'));
                });
                if (filled)
                    continue;
                // The form of the path picks what is written, and the first match decides.
                // "~/.ferry-server" loses its first two characters and becomes a folder of the
                // home. A path with a leading slash becomes a property list whose
                // PackageIdentifier is the file name without its last suffix, so
                // com.rosjor.pkg.TideClock.plist carries com.rosjor.pkg.TideClock. Names ending in
                // .json, .ips, .log or .sfl2 become files, and the rest goes to item().
                if (relative.startsWith(QLatin1String("~/")))
                    homeFolder(relative.mid(2));
                else if (relative.startsWith(QLatin1Char('/')))
                    plistAt(relative, {{QStringLiteral("PackageIdentifier"), QFileInfo(relative).completeBaseName()}});
                else if (relative.endsWith(QLatin1String(".json")) || relative.endsWith(QLatin1String(".ips")) || relative.endsWith(QLatin1String(".log"))
                         || relative.endsWith(QLatin1String(".sfl2")))
                    homeFile(QStringLiteral("Library/") + relative, "{}");
                else
                    item(relative);
            }
            // Splits the identifiers by their mark: "com.harbor.Ferry4.extras" goes into the list
            // passed to runFullScan, while "com.kestrel.Loom+" loses the plus sign and goes into
            // m_foundStrongIdentifiers. That member outlives the case, so it is emptied first; a
            // strong identifier left from the case before would count for a product this case does
            // not have.
            m_foundStrongIdentifiers.clear();
            QStringList weak;
            for (const QString &identifier : test.identifiers) {
                if (identifier.endsWith(QLatin1Char('+')))
                    m_foundStrongIdentifiers.append(identifier.chopped(1));
                else
                    weak.append(identifier);
            }
            // The delegate is built on the log it is given, so both are replaced together, and
            // before makeEngine(). reportedUnder reads m_log, and a delegate still tied to the old
            // log would leave the expectations looking at an empty one.
            m_log = std::make_shared<SeparationLog>();
            m_delegate = std::make_shared<RecordingSeparatorDelegate>(m_log);
            const auto engine = makeEngine();
            runFullScan(engine, paths, weak);
            for (const Row &row : test.rows) {
                // The same three forms of path as in the writing loop. The two places have to
                // agree, or a row would be checked at a path that was not written.
                const QString relative = QString::fromUtf8(row.item);
                const QString at = relative.startsWith(QLatin1String("~/")) ? home(relative.mid(2))
                                   : relative.startsWith(QLatin1Char('/')) ? modelRoot() + relative
                                                                           : home(QStringLiteral("Library/") + relative);
                EXPECT_EQ(reportedUnder(at), QString::fromUtf8(row.expected)) << row.item;
            }
        }
    }

    /// The shipped rule document's rules, domains and lists.
    void useShippedRules()
    {
        // Cuts out what stands between the base tags. The opening tag has 6 characters, so with it
        // at 0 and the closing tag at 8 the body starts at 6 and has 8 - 0 - 6 = 2 characters. The
        // closing tag is searched from the end, so the cut runs to the last one in the document.
        const QByteArray document = readFile(QStringLiteral(PURGO_KB_DOCUMENT));
        const qsizetype open = document.indexOf("<base>");
        const qsizetype close = document.lastIndexOf("</base>");
        // A failed ASSERT leaves this helper, not the test that called it; the test is marked as
        // failed and goes on with the rules that SetUp gave.
        ASSERT_TRUE(open >= 0 && close > open);
        m_kbBody = document.mid(open + 6, close - open - 6);
    }

    // Set by scan and by the tests that run an engine themselves; expectShapes uses engines of its
    // own and leaves it alone. It is null until then.
    DependenciesTreeSeparatorPtr m_engine;
};

// No identifiers are passed, so the scan has the two bundles and the file names to go by. The rows
// set three grades side by side: a name that holds the application's whole name or identifier is
// its own, the vendor's plain folder or another product's identifier is uncertain, and the spaced
// name of another product, "Acme Sketch", goes nowhere. Group containers named for the vendor are
// expected as the application's own, unlike the vendor's folder. The second vendor shows that
// nothing crosses over: no Orbit row names an Acme domain.
TEST_F(AttributionTest, AVendorsOnlyInstalledApplicationGetsOnlyTheFilesThatNameIt)
{
    const std::vector<Row> rows = {
        {"Application Support/Acme Notes", "bi:com.acme.notes"},
        {"Preferences/com.acme.notes.plist", "bi:com.acme.notes"},
        {"Application Support/Acme", "bi:com.acme.notes (uncertain)"},
        {"Application Support/Acme Sketch", ""},
        {"Caches/com.acme.sketch", "bi:com.acme.notes (uncertain)"},
        {"Group Containers/group.com.acme", "bi:com.acme.notes"},
        {"Group Containers/TEAMID1234.com.acme", "bi:com.acme.notes"},
        {"Preferences/com.acme.sketch.plist", "bi:com.acme.notes (uncertain)"},
        {"Application Support/Orbit Reader Nightly", "bi:org.orbitproject.orbit.nightly"},
        {"Application Support/Orbit", "bi:org.orbitproject.orbit.nightly (uncertain)"},
    };
    scanAndExpect(rows, {{QStringLiteral("Acme Notes"), QStringLiteral("com.acme.notes")},
                         {QStringLiteral("Orbit Reader Nightly"), QStringLiteral("org.orbitproject.orbit.nightly")}});
    // What was kept apart is still on the vendor's node, for the support report.
    const BundleTreeNodePtr vendor = nodeOf(m_engine, QStringLiteral("com.acme"));
    // ASSERT rather than EXPECT, because the next line needs a node to look in. No installed
    // bundle has the identifier com.acme: the node stands for the vendor above com.acme.notes, and
    // the folder is looked up there by its full path.
    ASSERT_NE(vendor, nullptr);
    EXPECT_NE(heldBy(vendor, home(QStringLiteral("Library/Application Support/Acme"))), nullptr);
}

TEST_F(AttributionTest, AnotherProductOfTheVendorIsRemainsNotTheInstalledApplications)
{
    // Deleted products beside the vendor's only installed application: one with a container of
    // its own (a strong reference), one with a folder named after it. Neither is the installed
    // application's; an identifier that names the application is. One met only by its
    // preferences may be another product or one of the application's own helpers: it is no
    // one's for sure (uncertain in the application), and so is the vendor's folder and its shared
    // updater beside it.
    m_foundStrongIdentifiers = {QStringLiteral("com.acme.sketch")};
    // The other identifiers differ by what stands beside them. com.acme.sketch is in the strong
    // list, and com.acme.BrushStudio and com.acme.pen each have a folder of their name ("Brush
    // Studio", "Acme Pen"), so they are expected as entries of their own. com.acme.paint has a
    // preferences file and a cache but no such folder and stays uncertain. A hyphen and glued
    // letters are told apart too: notes-helper is the application's, notespro is not surely so.
    const std::vector<Row> rows = {
        {"Preferences/com.acme.notes.plist", "bi:com.acme.notes"},
        {"Caches/com.acme.notes", "bi:com.acme.notes"},
        {"Preferences/com.acme.sketch.plist", "bi:com.acme.sketch"},
        {"Caches/com.acme.sketch", "bi:com.acme.sketch"},
        {"Saved Application State/com.acme.sketch.savedState", "bi:com.acme.sketch"},
        {"Preferences/com.acme.BrushStudio.plist", "bi:com.acme.brushstudio"},
        {"Application Support/Brush Studio", "bi:com.acme.brushstudio"},
        {"Preferences/com.acme.pen.plist", "bi:com.acme.pen"},
        {"Application Support/Acme Pen", "bi:com.acme.pen"},
        {"Preferences/com.acme.paint.plist", "bi:com.acme.notes (uncertain)"},
        {"Caches/com.acme.paint", "bi:com.acme.notes (uncertain)"},
        {"Preferences/com.acme.notes-helper.plist", "bi:com.acme.notes"},
        {"Preferences/com.acme.notespro.plist", "bi:com.acme.notes (uncertain)"},
        {"Caches/com.acme.AcmeUpdater", "bi:com.acme.notes (uncertain)"},
        {"Application Support/Acme", "bi:com.acme.notes (uncertain)"},
    };
    scanAndExpect(rows, {{QStringLiteral("Acme Notes"), QStringLiteral("com.acme.notes")}},
                  {QStringLiteral("com.acme.paint"), QStringLiteral("com.acme.notes-helper"), QStringLiteral("com.acme.BrushStudio"), QStringLiteral("com.acme.pen"),
                   QStringLiteral("com.acme.notespro"), QStringLiteral("com.acme.AcmeUpdater")});
    const BundleTreeNodePtr sketch = nodeOf(m_engine, QStringLiteral("com.acme.sketch"));
    // Shows that the strong list reached the tree: the node of com.acme.sketch itself carries the
    // mark, which the rows alone would not tell.
    ASSERT_NE(sketch, nullptr);
    EXPECT_TRUE(sketch->isStrongAppReference());
}

TEST_F(AttributionTest, AVendorsComponentsAreItsInstalledProductsAndNeverRemains)
{
    // What a helper, an updater or a crash reporter of the vendor writes under its own
    // identifier belongs to the vendor's products while any is installed: to the only one while
    // nothing says another product of the vendor was ever there, else to none for sure (it is
    // uncertain in each installed one). Never remains.
    const QStringList components = {QStringLiteral("com.acme.helper"), QStringLiteral("com.acme.AcmeUpdater"),
                                    QStringLiteral("com.acme.CrashReporter")};
    // With one installed product and no trace of another, all four components are expected as its
    // own without doubt. The cases further down have to clear the Library first, because these
    // files would be found again.
    const std::vector<Row> alone = {
        {"Preferences/com.acme.helper.plist", "bi:com.acme.notes"},
        {"Saved Application State/com.acme.helper.savedState", "bi:com.acme.notes"},
        {"Caches/com.acme.AcmeUpdater", "bi:com.acme.notes"},
        {"Preferences/com.acme.CrashReporter.plist", "bi:com.acme.notes"},
    };
    scanAndExpect(alone, {{QStringLiteral("Acme Notes"), QStringLiteral("com.acme.notes")}}, components);

    struct Case
    {
        const char *name;
        std::vector<Row> rows;
        QStringList identifiers;
        QStringList strong;
    };
    // The same components in three settings, each of which takes away the certainty of the scan
    // above. A deleted product with a strong identifier, or a bare preferences file of
    // com.acme.verfen, makes them uncertain for the one installed product. A second installed
    // product makes them uncertain for both, while the cache of com.acme.paint stays surely its
    // own.
    const std::vector<Case> cases = {
        {"beside a deleted product with a container",
         {{"Preferences/com.acme.helper.plist", "bi:com.acme.notes (uncertain)"},
          {"Caches/com.acme.AcmeUpdater", "bi:com.acme.notes (uncertain)"},
          {"Caches/com.acme.sketch", "bi:com.acme.sketch"}},
         components,
         {QStringLiteral("com.acme.sketch")}},
        {"beside an identifier of the vendor and nothing more",
         {{"Preferences/com.acme.helper.plist", "bi:com.acme.notes (uncertain)"},
          {"Caches/com.acme.AcmeUpdater", "bi:com.acme.notes (uncertain)"},
          {"Preferences/com.acme.verfen.plist", "bi:com.acme.notes (uncertain)"}},
         components + QStringList{QStringLiteral("com.acme.verfen")},
         {}},
        {"beside a second installed product",
         {{"Preferences/com.acme.helper.plist", "bi:com.acme.notes (uncertain) bi:com.acme.paint (uncertain)"},
          {"Caches/com.acme.AcmeUpdater", "bi:com.acme.notes (uncertain) bi:com.acme.paint (uncertain)"},
          {"Caches/com.acme.paint", "bi:com.acme.paint"}},
         components,
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(home(QStringLiteral("Library"))).removeRecursively();
        m_log = std::make_shared<SeparationLog>();
        m_delegate = std::make_shared<RecordingSeparatorDelegate>(m_log);
        m_foundStrongIdentifiers = c.strong;
        QList<std::pair<QString, QString>> apps{{QStringLiteral("Acme Notes"), QStringLiteral("com.acme.notes")}};
        // The word "installed" in a case's name is what adds Acme Paint to the applications. Of
        // the three names just "beside a second installed product" holds it, so renaming a case,
        // or giving a new one that word, changes what is scanned and not just the trace.
        if (QString::fromUtf8(c.name).contains(QLatin1String("installed")))
            apps.append({QStringLiteral("Acme Paint"), QStringLiteral("com.acme.paint")});
        scanAndExpect(c.rows, apps, c.identifiers);
    }
}

TEST_F(AttributionTest, TheRuleDocumentsSharedComponentsFollowTheirVendorsInstalledProducts)
{
    // One entry of each kind the shipped document lists, whose names hold no service role of
    // their own ("keystone"), and a product written under a framework's default identifier.
    useShippedRules();
    // vendorApp and secondApp are the two applications that the inner loop installs in turn; files
    // are the component's records, and identifiers what the search is said to have met. The
    // expected domains are computed from the first two, so a new kind needs no expectations of its
    // own.
    struct Kind
    {
        const char *name;
        QString vendorApp;   // an installed product of the component's vendor (bundle identifier)
        QString secondApp;   // another one
        QStringList files;   // below ~/Library
        QStringList identifiers;
    };
    const std::vector<Kind> kinds = {
        {"an updater", QStringLiteral("com.google.Browser"), QStringLiteral("com.google.Drive"),
         {QStringLiteral("Caches/com.google.Keystone"), QStringLiteral("Preferences/com.google.Keystone.Agent.plist"),
          QStringLiteral("LaunchAgents/com.google.keystone.agent.plist")},
         {QStringLiteral("com.google.Keystone.Agent")}},
        {"a crash reporter", QStringLiteral("org.mozilla.browser"), QStringLiteral("org.mozilla.mail"),
         {QStringLiteral("Caches/org.mozilla.crashreporter"), QStringLiteral("Preferences/org.mozilla.crashreporter.plist")},
         {QStringLiteral("org.mozilla.crashreporter")}},
        {"a helper engine", QStringLiteral("com.microsoft.Writer"), QStringLiteral("com.microsoft.Sheets"),
         {QStringLiteral("Preferences/com.microsoft.office.licensingV2.helper.plist")},
         {QStringLiteral("com.microsoft.office.licensingV2.helper")}},
    };
    for (const Kind &kind : kinds) {
        SCOPED_TRACE(kind.name);
        // Each kind runs with none, one and both of the vendor's products installed: three scans
        // of the same files. The Library is emptied and written again for each, and the log and
        // the delegate are new, so the result of one count does not show in the next. The nested
        // traces give the kind and the count on a failure.
        for (int installed = 0; installed <= 2; ++installed) {
            SCOPED_TRACE(installed);
            QDir(home(QStringLiteral("Library"))).removeRecursively();
            m_log = std::make_shared<SeparationLog>();
            m_delegate = std::make_shared<RecordingSeparatorDelegate>(m_log);
            for (const QString &relative : kind.files)
                item(relative);
            // An application of another vendor is installed in every case.
            QList<std::pair<QString, QString>> apps{{QStringLiteral("Teal Compare"), QStringLiteral("com.tealsoft.TealCompare")}};
            if (installed >= 1)
                apps.append({QStringLiteral("First"), kind.vendorApp});
            if (installed >= 2)
                apps.append({QStringLiteral("Second"), kind.secondApp});
            scan(apps, kind.identifiers);
            // The expected texts are built as reportedUnder builds its result: "bi:", the
            // identifier in lower case, the uncertain ending and a sorted join. The sort is needed
            // because not every kind lists its products in alphabetical order: in the third one
            // the first identifier's last part begins with W and the second's with S, so the
            // second comes first.
            const QString only = QStringLiteral("bi:") + kind.vendorApp.toLower();
            // Shared by two installed products: uncertain in each.
            QStringList uncertainInBoth{only + QStringLiteral(" (uncertain)"), QStringLiteral("bi:") + kind.secondApp.toLower() + QStringLiteral(" (uncertain)")};
            uncertainInBoth.sort();
            const QString both = uncertainInBoth.join(QLatin1Char(' '));
            for (const QString &relative : kind.files) {
                const QString under = reportedUnder(home(QStringLiteral("Library/") + relative));
                // With one product installed the component is surely its own, with two it is
                // uncertain in both. With none the exact entry is left open; the test asks just
                // that the file is reported somewhere.
                if (installed == 1)
                    EXPECT_EQ(under, only) << relative.toStdString();
                else if (installed == 2)
                    EXPECT_EQ(under, both) << relative.toStdString();
                else
                    EXPECT_FALSE(under.isEmpty()) << relative.toStdString() << ": the vendor's remains when nothing of it is installed"
                                                  ;
            }
        }
    }

    // A front end written under the framework's default identifier is its product's, and no
    // vendor of the products below it: another product there is remains.
    QDir(home(QStringLiteral("Library"))).removeRecursively();
    // A separate scan with the shipped rules still in place. com.electron.harbordesk ends with the
    // name of installed Harbor Desk and is expected there, although the installed identifier
    // begins with com.tidewell. com.electron.quillpad has no such counterpart and becomes an entry
    // of its own, so the common com.electron part joins the two to nothing.
    m_log = std::make_shared<SeparationLog>();
    m_delegate = std::make_shared<RecordingSeparatorDelegate>(m_log);
    scanAndExpect({{"Preferences/com.electron.harbordesk.plist", "bi:com.tidewell.harbordesk"},
                   {"Saved Application State/com.electron.harbordesk.savedState", "bi:com.tidewell.harbordesk"},
                   {"Preferences/com.electron.quillpad.plist", "bi:com.electron.quillpad"},
                   {"Preferences/com.github.Electron.plist", "bi:com.github.electron"}},
                  {{QStringLiteral("Harbor Desk"), QStringLiteral("com.tidewell.HarborDesk")}},
                  {QStringLiteral("com.electron.harbordesk"), QStringLiteral("com.electron.quillpad"), QStringLiteral("com.github.Electron")});
    // The scan reports this file as an entry of its own, as the last row says, and the rule
    // document keeps that entry off the remains list by its identifier. The two are checked apart
    // because reportedUnder sees the reports and not what a list finally shows.
    const auto electron = DomainBundleIdentifier::make(QStringLiteral("com.github.Electron"));
    EXPECT_TRUE(m_engine->services().knowledgeBase->hideInRemainsDomainIdentifier(electron.get())) << "the remains list hides it";
}

TEST_F(AttributionTest, WhatAnInstalledApplicationWritesUnderItsHelpersIdentifiersIsItsOwn)
{
    // Identifiers no name ties to the application: a login item nested in it, a launch agent
    // whose program lies in its bundle (and that agent's own preferences), a privileged helper
    // its Info.plist names with the helper's daemon and tool, an agent that names the
    // application as its associated bundle. A deleted product of the vendor beside them does
    // not make them anyone else's.
    useShippedRules();
    // SMPrivilegedExecutables is a dictionary whose keys are helper identifiers. The key
    // com.acme.notesd is the tie this test sets up between the application and the daemon and tool
    // made below.
    const QString notes = bundleWith(QStringLiteral("Applications/Acme Notes.app"), QStringLiteral("com.acme.notes"), QStringLiteral("Acme Notes"),
                                     {{QStringLiteral("SMPrivilegedExecutables"),
                                       QVariantMap{{QStringLiteral("com.acme.notesd"), QStringLiteral("anchor apple generic")}}}});
    // Nested in Contents/Library/LoginItems of the application. Its identifier com.acme.syncer
    // shares the vendor with Acme Notes but no word of the product, so the place of the bundle is
    // what ties it. Both bundles are handed to the scan below.
    const QString login = bundleWith(QStringLiteral("Applications/Acme Notes.app/Contents/Library/LoginItems/Syncer.app"),
                                     QStringLiteral("com.acme.syncer"), QStringLiteral("Syncer"));
    // The property lists have to carry the path as it is seen inside the modelled system, without
    // the test's own root in front; toLogical makes it from the path on disk.
    const QString logical = platform::SystemRoot::toLogical(notes);
    // The relay agent is tied by its program: its first argument is the executable path inside the
    // application's bundle. The label is com.acme.relay, and the rows expect a preferences file of
    // that identifier to follow the agent to the application.
    plistAt(QStringLiteral("LaunchAgents/com.acme.relay.plist"),
            {{QStringLiteral("Label"), QStringLiteral("com.acme.relay")},
             {QStringLiteral("ProgramArguments"), QStringList{logical + QStringLiteral("/Contents/MacOS/Acme Notes"), QStringLiteral("--relay")}}});
    // The beacon agent's program lies in /usr/local/bin, outside the bundle, so the list of
    // associated bundle identifiers is what leads to com.acme.notes. The agent's identifier is not
    // among those passed to the scan.
    plistAt(QStringLiteral("LaunchAgents/com.acme.beacon.plist"),
            {{QStringLiteral("Label"), QStringLiteral("com.acme.beacon")},
             {QStringLiteral("ProgramArguments"), QStringList{QStringLiteral("/usr/local/bin/beacon")}},
             {QStringLiteral("AssociatedBundleIdentifiers"), QStringList{QStringLiteral("com.acme.notes")}}});
    // The daemon's label and the tool's file name are both the key in the application's
    // Info.plist, and Program points at the tool written on the next line. These two lie below the
    // system root, not in the home, hence the leading slash here and in the rows.
    plistAt(QStringLiteral("/Library/LaunchDaemons/com.acme.notesd.plist"),
            {{QStringLiteral("Label"), QStringLiteral("com.acme.notesd")}, {QStringLiteral("Program"), QStringLiteral("/Library/PrivilegedHelperTools/com.acme.notesd")}});
    writeFile(modelRoot() + QStringLiteral("/Library/PrivilegedHelperTools/com.acme.notesd"), "#!/bin/sh\n");
    // Seven rows lead to the application by one of the ties made above; the last two are the
    // counterweight. com.acme.sketch is a strong identifier of a deleted product and keeps its
    // cache, and com.acme.verfen, which nothing ties to the bundle, is uncertain although it comes
    // from the same vendor.
    const std::vector<Row> rows = {
        {"Preferences/com.acme.syncer.plist", "bi:com.acme.notes"},
        {"Saved Application State/com.acme.syncer.savedState", "bi:com.acme.notes"},
        {"LaunchAgents/com.acme.relay.plist", "bi:com.acme.notes"},
        {"Preferences/com.acme.relay.plist", "bi:com.acme.notes"},
        {"LaunchAgents/com.acme.beacon.plist", "bi:com.acme.notes"},
        {"/Library/LaunchDaemons/com.acme.notesd.plist", "bi:com.acme.notes"},
        {"/Library/PrivilegedHelperTools/com.acme.notesd", "bi:com.acme.notes"},
        {"Caches/com.acme.sketch", "bi:com.acme.sketch"},
        {"Preferences/com.acme.verfen.plist", "bi:com.acme.notes (uncertain)"},
    };
    // Writes just the rows that nothing above has made. The agents, the daemon and the tool exist
    // already with the contents the test is about, and item() would put something else in their
    // place.
    for (const Row &row : rows) {
        const QString relative = QString::fromUtf8(row.item);
        if (!relative.startsWith(QLatin1Char('/')) && !relative.startsWith(QLatin1String("LaunchAgents")))
            item(relative);
    }
    m_foundStrongIdentifiers = {QStringLiteral("com.acme.sketch")};
    const auto engine = makeEngine();
    // scan() is not used here, as it makes its bundles with bundle(), and these carry property
    // lists of their own.
    runFullScan(engine, {notes, login},
                {QStringLiteral("com.acme.syncer"), QStringLiteral("com.acme.relay"), QStringLiteral("com.acme.verfen")});
    m_engine = engine;
    expectPlaced(rows);
}

TEST_F(AttributionTest, CrashReportsAreTheirProcessesApplications)
{
    // By the process name the report's file name begins with: the application's, a helper's in
    // it (a login item, a helper process in a framework folder, a helper's role on the name),
    // a deleted product's by its domain's name (its vendor's remains: nothing else of the vendor
    // is there); a word of a name is no one's.
    useShippedRules();
    // The executable is AcmeNotes while the bundle is Acme Notes.app, so the rows can tell a
    // report named by the process from one named by the bundle. The two nested bundles have
    // identifiers and executables of their own and lie in different folders of the application,
    // Contents/Library/LoginItems and Contents/Frameworks.
    const QString notes = bundleWith(QStringLiteral("Applications/Acme Notes.app"), QStringLiteral("com.acme.notes"), QStringLiteral("AcmeNotes"));
    const QString login = bundleWith(QStringLiteral("Applications/Acme Notes.app/Contents/Library/LoginItems/Acme Notes Helper.app"),
                                     QStringLiteral("com.acme.NotesLoginHelper"), QStringLiteral("Acme Notes Helper"));
    const QString renderer = bundleWith(QStringLiteral("Applications/Acme Notes.app/Contents/Frameworks/AcmeNotes Helper (Renderer).app"),
                                        QStringLiteral("com.acme.notes.helper.renderer"), QStringLiteral("AcmeNotes Helper (Renderer)"));
    const QString reader = bundleWith(QStringLiteral("Applications/Orbit Reader.app"), QStringLiteral("org.orbitproject.reader"), QStringLiteral("Orbit Reader"));
    // The process name is the part before the first underscore:
    // AcmeNotes_2026-01-01-120000_Host.ips is a report of AcmeNotes. No bundle exists for
    // "AcmeNotes Helper (GPU)", unlike the renderer, so that row has just the name to go by.
    // "Orbit" and "Acme" are each the first word of an installed name; Orbit is expected nowhere,
    // while Acme, which is also the vendor in com.acme, is uncertain. TideClock is known from the
    // identifier given to the scan and lands on com.tidewell.
    const std::vector<Row> rows = {
        {"Logs/DiagnosticReports/AcmeNotes_2026-01-01-120000_Host.ips", "bi:com.acme.notes"},
        {"Logs/DiagnosticReports/Acme Notes Helper_2026-01-01-120000_Host.ips", "bi:com.acme.notes"},
        {"Logs/DiagnosticReports/AcmeNotes Helper (Renderer)_2026-01-01-120000_Host.ips", "bi:com.acme.notes"},
        {"Logs/DiagnosticReports/AcmeNotes Helper (GPU)_2026-01-01-120000_Host.ips", "bi:com.acme.notes"},
        {"Application Support/CrashReporter/Acme Notes Helper_0A1B2C3D-44.plist", "bi:com.acme.notes"},
        {"Logs/DiagnosticReports/TideClock_2026-01-01-120000_Host.crash", "bi:com.tidewell"},
        {"Logs/DiagnosticReports/Orbit_2026-01-01-120000_Host.ips", ""},
        {"Logs/DiagnosticReports/Acme_2026-01-01-120000_Host.ips", "bi:com.acme.notes (uncertain)"},
    };
    // Written directly, because item() would turn a name ending in .ips or .crash into a folder.
    for (const Row &row : rows)
        writeFile(home(QStringLiteral("Library/") + QString::fromUtf8(row.item)), "{}\n");
    const auto engine = makeEngine();
    runFullScan(engine, {notes, login, renderer, reader}, {QStringLiteral("com.tidewell.TideClock")});
    m_engine = engine;
    expectPlaced(rows);
}

// The file names say nothing of the product; the text inside does. The identifier may follow other
// words, as in the first file, or open the line, as in the second. The third log names com.acme,
// which is a vendor and no product, and goes nowhere even though Acme Notes is that vendor's
// installed application. com.tidewell.TideClock is not installed, so its log is expected with the
// remains of com.tidewell.
TEST_F(AttributionTest, AnUpdatersLogGoesToTheProductItsFirstLineNames)
{
    useShippedRules();
    const QString notes = bundleWith(QStringLiteral("Applications/Acme Notes.app"), QStringLiteral("com.acme.notes"), QStringLiteral("Acme Notes"));
    writeFile(home(QStringLiteral("Library/Application Support/ShipIt_stdout.log")), "Installing update for com.acme.notes 2.1\nDone\n");
    writeFile(home(QStringLiteral("Library/Application Support/ShipIt_stderr.log")), "com.tidewell.TideClock: could not launch\n");
    writeFile(home(QStringLiteral("Library/Application Support/Updater_stdout.log")), "Checking com.acme for updates\n");
    const auto engine = makeEngine();
    runFullScan(engine, {notes}, {QStringLiteral("com.tidewell.TideClock")});
    m_engine = engine;
    expectPlaced({{"Application Support/ShipIt_stdout.log", "bi:com.acme.notes"},
                  {"Application Support/ShipIt_stderr.log", "bi:com.tidewell"},
                  {"Application Support/Updater_stdout.log", ""}});
}

// The last component of the found identifier is what the rows tie to an installed name: Morpheus
// in org.morpheus.Morpheus meets the bundle Morpheus of org.morpheusapp.desktop. Twin fits both
// com.first.twin and com.second.twin, so com.other.Twin is expected nowhere. Editor fits no
// installed name, and its file is an ordinary remain of com.gone, which shows that the scan does
// report foreign identifiers.
TEST_F(AttributionTest, AnInstalledApplicationsOtherSpellingsAreItsOwnNotRemains)
{
    // Identifiers the application search met in the Library that name an installed application
    // below another vendor's domain; a name two installed applications share goes to neither.
    const std::vector<Row> rows = {
        {"Preferences/com.qtproject.QtCreator.plist", "bi:org.qt-project.qtcreator"},
        {"Preferences/io.gitlab.morpheus.morpheus.plist", "bi:org.morpheusapp.desktop"},
        {"Preferences/org.morpheus.Morpheus.plist", "bi:org.morpheusapp.desktop"},
        {"Preferences/com.other.Twin.plist", ""},
        {"Preferences/com.gone.Editor.plist", "bi:com.gone"},
    };
    // The second Twin is put in a subfolder so that two bundles with the file name Twin.app can be
    // installed side by side. Each of the five identifiers is passed in the search list with the
    // spelling of its file.
    scanAndExpect(rows,
                  {{QStringLiteral("Qt Creator"), QStringLiteral("org.qt-project.qtcreator")},
                   {QStringLiteral("Morpheus"), QStringLiteral("org.morpheusapp.desktop")},
                   {QStringLiteral("Twin"), QStringLiteral("com.first.twin")},
                   {QStringLiteral("Second/Twin"), QStringLiteral("com.second.twin")}},
                  {QStringLiteral("com.qtproject.QtCreator"), QStringLiteral("io.gitlab.morpheus.morpheus"),
                   QStringLiteral("org.morpheus.Morpheus"), QStringLiteral("com.other.Twin"), QStringLiteral("com.gone.Editor")});
}

// The folder "Acme" fits the vendor part of both identifiers equally, so it is expected as
// uncertain in each of them, in sorted order. "Acme Paint" goes on with a word that just one of
// the two has and is surely com.acme.paint. With a single installed product the same folder is
// uncertain in one entry, as the first test shows.
TEST_F(AttributionTest, AVendorFolderOfTwoInstalledProductsGoesWithNeither)
{
    scanAndExpect({{"Application Support/Acme", "bi:com.acme.notes (uncertain) bi:com.acme.paint (uncertain)"}, {"Application Support/Acme Paint", "bi:com.acme.paint"}},
                  {{QStringLiteral("Acme Notes"), QStringLiteral("com.acme.notes")}, {QStringLiteral("Acme Paint"), QStringLiteral("com.acme.paint")}});
}

// Fenn is a whole identifier without a dot, so there is no vendor part to compare with: the bare
// name, the name with .ShipIt and the name with -Helper are all expected at bi:fenn. "Compressor
// Kit" fits neither application and goes nowhere, and "Brix" is the bundle's name as well as the
// last component of com.brixsoft.brix.
TEST_F(AttributionTest, AnApplicationWithAOneComponentIdentifierKeepsItsFiles)
{
    const std::vector<Row> rows = {
        {"Saved Application State/Fenn.savedState", "bi:fenn"},
        {"Caches/Fenn.ShipIt", "bi:fenn"},
        {"Preferences/Fenn-Helper.plist", "bi:fenn"},
        {"Caches/Fenn", "bi:fenn"},
        {"Application Support/Compressor Kit", ""},
        {"Application Support/Brix", "bi:com.brixsoft.brix"},
    };
    // Another domain whose last component is "helper" must not take the helper's preferences.
    scanAndExpect(rows, {{QStringLiteral("Fenn"), QStringLiteral("Fenn")}, {QStringLiteral("Brix"), QStringLiteral("com.brixsoft.brix")}},
                  {QStringLiteral("com.other.helper")});
}

// An identifier that begins with a dot has an empty first component when it is split at the dots:
// ".com.lockmaker.tool" gives "", "com", "lockmaker" and "tool". Two such identifiers are passed,
// one of them spelled like the installed application's behind the dot. "Teal Network" shares one
// word with that application and "Welcome Kit" none, and neither may be given to anyone.
TEST_F(AttributionTest, AHiddenLockFilesIdentifierMakesNoNamelessDomain)
{
    // What the identifier search of the Preferences folder once made of hidden lock files such as
    // ".com.lockmaker.tool.plist.lock" (a product that is not installed).
    scanAndExpect({{"Application Support/Teal Compare 3", "bi:com.tealsoft.tealcompare"},
                   {"Application Support/Teal Network", ""},
                   {"Application Support/Welcome Kit", ""}},
                  {{QStringLiteral("Teal Compare"), QStringLiteral("com.tealsoft.TealCompare")}},
                  {QStringLiteral(".com.tealsoft.TealCompare"), QStringLiteral(".com.lockmaker.tool")});
    // Looks for a child with an empty name right below the root of the bundle identifiers. The
    // rows alone would not show such a node as long as no file went to it.
    const BundleTreeNodePtr subRoot = m_engine->rootTreeElement()->rootTreeWithBundleIdentifier();
    EXPECT_EQ(subRoot->getSubLevelWithName(QString()), nullptr);
}

// Five files carry the suite's own identifiers in different places, one of them with a prefix in
// front of the group container's name, and none may be reported. The last two rows keep the
// exclusion narrow: com.quillory.OldTool shares the vendor and is still expected among the remains
// of com.quillory, and com.gone.tool has nothing to do with the suite.
TEST_F(AttributionTest, TheRunningSuitesOwnFilesAreNeverRemains)
{
    const std::vector<Row> rows = {
        {"Preferences/com.quillory.Purgo-Tri.plist", ""},
        {"Preferences/com.quillory.Purgo-Tri-UIHelper.plist", ""},
        {"Application Support/com.quillory.Purgo-Tri", ""},
        {"Caches/com.quillory.Purgo-Tri", ""},
        {"Group Containers/W4R9HX2LQC.group.com.quillory.Purgo-Tri", ""},
        // A deleted application of the same vendor is still a deleted application.
        {"Preferences/com.quillory.OldTool.plist", "bi:com.quillory"},
        {"Preferences/com.gone.tool.plist", "bi:com.gone"},
    };
    homeFile(QStringLiteral("Library/Preferences/.com.quillory.Purgo-Tri.plist.lock"));
    // The identifier search meets the suite's identifiers in the Library.
    scanAndExpect(rows, {{QStringLiteral("Teal Compare"), QStringLiteral("com.tealsoft.TealCompare")}},
                  {QStringLiteral("com.quillory.Purgo-Tri"), QStringLiteral("com.quillory.Purgo-Tri-UIHelper"),
                   QStringLiteral("com.quillory.OldTool"), QStringLiteral("com.gone.tool")});
}

/// The shipped rule document's rules on a home with files in the places applications leave
/// them: each place gives one file to its application and none to a neighbour.
TEST_F(AttributionTest, TheShippedRulesFindEachPlaceAndGiveNothingToANeighbour)
{
    const QByteArray document = readFile(QStringLiteral(PURGO_KB_DOCUMENT));
    const qsizetype open = document.indexOf("<base>");
    const qsizetype close = document.lastIndexOf("</base>");
    ASSERT_TRUE(open >= 0 && close > open);
    m_kbBody = document.mid(open + 6, close - open - 6);

    const QString recent = QStringLiteral(
        "Library/Application Support/com.apple.sharedfilelist/com.apple.LSSharedFileList.ApplicationRecentDocuments/");
    const QString help = QStringLiteral("Library/Caches/com.apple.helpd/");
    // The kind of item is given apart from the name, because the names do not tell:
    // "com.acme.notes.help*1.2" is a folder under Generated and a file under SDMHelpData, and
    // "com.acme.notes.bundle" is a folder in spite of its suffix.
    struct Place
    {
        QString relative; // below the home folder; "/…" below the system root
        bool folder;
        QString expected;
    };
    // Places expected nowhere have an empty brace, which makes a null QString; Qt compares it
    // equal to the empty text that reportedUnder gives for a path without a report.
    const QString notes = QStringLiteral("bi:com.acme.notes");
    const QString notesUncertain = notes + QStringLiteral(" (uncertain)");
    const QString reader = QStringLiteral("bi:org.orbitproject.reader");
    // Many places come in pairs: an item named for an installed application and one that shares a
    // single word with it. "KSCrashReports/Orbit Reader" goes to the reader,
    // "KSCrashReports/Orbit" nowhere. For Acme Notes the single word can be the vendor's, and then
    // it is uncertain (".acme"), while ".config/notes", the product's last word alone, is expected
    // nowhere. The words may be joined by a space or a hyphen: ".config/acme-notes" fits as well
    // as ".config/Orbit Reader".
    const std::vector<Place> places = {
        {recent + QStringLiteral("com.acme.notes.sfl2"), false, notes},
        {recent + QStringLiteral("com.acme.notes.sfl3"), false, notes},
        {recent + QStringLiteral("com.acme.sketch.sfl3"), false, notesUncertain},
        {help + QStringLiteral("Generated/com.acme.notes.help*1.2"), true, notes},
        {help + QStringLiteral("Generated/com.tealsoft.compare.help*2.0"), true, {}},
        {help + QStringLiteral("SDMHelpData/Other/English/HelpSDMIndexFile/org.orbitproject.reader.help*4"), false, reader},
        {help + QStringLiteral("SDMHelpData/Other/English/Unrelated/com.acme.notes.help*1.2"), false, {}},
        {QStringLiteral("Library/Application Support/CrashReporter/Acme Notes_0123ABCD-4567.plist"), false, notes},
        {QStringLiteral("Library/Application Support/CrashReporter/Acme_0123ABCD-4567.plist"), false, notesUncertain},
        {QStringLiteral("Library/Logs/DiagnosticReports/Orbit Reader_2024-01-01-120000_Host.crash"), false, reader},
        {QStringLiteral("Library/Logs/DiagnosticReports/Orbit_2024-01-01-120000_Host.ips"), false, {}},
        {QStringLiteral("/Library/Logs/DiagnosticReports/Acme Notes_2024-01-01-120000_Host.ips"), false, notes},
        {QStringLiteral("Library/Preferences/com.acme.notes"), true, notes},
        {QStringLiteral("Library/Preferences/Orbit Reader"), true, reader},
        {QStringLiteral("Library/Preferences/Orbit Reader.conf"), false, reader},
        {QStringLiteral("Library/Preferences/com.acme.notes.plist.lockfile"), false, {}},
        {QStringLiteral("Library/Application Support/com.acme.notes.bundle"), true, notes},
        {QStringLiteral(".orbit-reader"), true, reader},
        {QStringLiteral(".config/Orbit Reader"), true, reader},
        {QStringLiteral(".config/acme-notes"), true, notes},
        {QStringLiteral(".orbit"), true, {}},
        {QStringLiteral(".acme"), true, notesUncertain},
        {QStringLiteral(".local"), true, {}},
        {QStringLiteral(".cache"), true, {}},
        {QStringLiteral(".ssh"), true, {}},
        {QStringLiteral(".config/notes"), true, {}},
        {QStringLiteral("Library/Caches/com.plausiblelabs.crashreporter.data/com.acme.notes"), true, notes},
        {QStringLiteral("Library/Caches/com.plausiblelabs.crashreporter.data/com.acme.sketch"), true, {}},
        {QStringLiteral("Library/Caches/KSCrashReports/Orbit Reader"), true, reader},
        {QStringLiteral("Library/Caches/KSCrashReports/Orbit"), true, {}},
        {QStringLiteral("Library/Caches/com.crashlytics.data/com.acme.notes"), true, notes},
        {QStringLiteral("Library/Caches/io.fabric.sdk.mac.data/org.orbitproject.reader"), true, reader},
        {QStringLiteral("Library/Caches/SentryCrash/Orbit Reader"), true, reader},
        {QStringLiteral("Library/Caches/SentryCrash/Orbit"), true, {}},
        {QStringLiteral("Library/Autosave Information/com.acme.notes.plist"), false, notes},
        {QStringLiteral("Library/Autosave Information/Unsaved Orbit Document.rtf"), false, {}},
        {QStringLiteral("Library/Application Support/FileProvider/com.acme.notes.provider"), true, notes},
        {QStringLiteral(".cache/Orbit Reader"), true, reader},
        {QStringLiteral(".cache/orbit"), true, {}},
        {QStringLiteral(".local/share/acme-notes"), true, notes},
        {QStringLiteral(".local/share/notes"), true, {}},
        // Never a user's documents or another product's data.
        {QStringLiteral("Library/CloudStorage/Acme Notes"), true, {}},
        {QStringLiteral("Library/Mobile Documents/com~acme~notes"), true, {}},
    };
    const auto pathOf = [](const Place &place) {
        return place.relative.startsWith(QLatin1Char('/')) ? modelRoot() + place.relative : home(place.relative);
    };
    // All places are written before the one scan, so each is judged with its neighbours present.
    for (const Place &place : places) {
        const QString path = pathOf(place);
        if (place.folder)
            writeFile(path + QStringLiteral("/data"), "x");
        else
            writeFile(path, "x");
    }
    scan({{QStringLiteral("Acme Notes"), QStringLiteral("com.acme.notes")},
          {QStringLiteral("Orbit Reader"), QStringLiteral("org.orbitproject.reader")}});
    // The first loop checks the items, the second the folders that hold them. A folder such as
    // .config must stay unreported although it holds items of both applications, since a report of
    // the folder would take in all of them at once.
    for (const Place &place : places)
        EXPECT_EQ(reportedUnder(pathOf(place)), place.expected) << place.relative.toStdString();
    // Each place's folder itself is no application's.
    for (const char *shared : {"Library/Application Support/com.apple.sharedfilelist", "Library/Caches/com.apple.helpd",
                               "Library/Application Support/CrashReporter", "Library/Caches/KSCrashReports", "Library/Caches/SentryCrash",
                               "Library/Application Support/FileProvider", ".config", ".cache", ".local/share"})
        EXPECT_EQ(reportedUnder(home(QString::fromUtf8(shared))), QString()) << shared;
}

// Each case runs on a tree of its own through expectShapes, with the shipped rules. The case's
// name states the rule it stands for and appears in the trace of a failure. Several cases differ
// from a neighbour by one fact, such as a second installed application, a strong identifier or a
// version in a name, and the pair shows which fact turns a sure result into an uncertain one.
TEST_F(AttributionTest, RealProductsShapesGoWithTheProductTheyName)
{
    // Shapes of real products' files, each case a tree of its own: the applications installed
    // (bundle, identifier, executable, version), the identifiers the application search met (a
    // "+" for one that only an application leaves: a saved state, a container, a Dock tile), and
    // where each file must go ("" for nowhere: not an installed application's, not remains).
    useShippedRules();
    // Read a case as applications, identifiers, rows and, where needed, nested folders. For
    // example, with Loom of com.quietgears installed and no other product of that maker known, the
    // folder "Quiet Gears" is surely com.quietgears.loom. In the next case the strong identifier
    // com.quietgears.Shelf stands beside it: the same folder becomes uncertain, and the
    // preferences of Shelf go to an entry of their own. A row with an empty expectation is on disk
    // as well, so it shows that an existing file is left alone.
    const std::vector<ShapeCase> cases = {
        {"a deleted edition's files, dotted and spaced, are the edition's, not the installed plain product's",
         {{"Brave Browser", "com.brave.Browser", "Brave Browser", "", "1.70"}},
         {QStringLiteral("com.brave.Browser.nightly+")},
         {{"Caches/com.brave.Browser.nightly", "bi:com.brave.browser.nightly"},
          {"Preferences/com.brave.Browser.nightly.plist", "bi:com.brave.browser.nightly"},
          {"Saved Application State/com.brave.Browser.nightly.savedState", "bi:com.brave.browser.nightly"},
          {"Application Support/Brave Browser Nightly", "bi:com.brave.browser.nightly"},
          {"Caches/com.brave.Browser", "bi:com.brave.browser"}}},
        {"the deleted plain product's files are not the installed edition's",
         {{"Microsoft Edge Beta", "com.microsoft.edgemac.Beta", "Microsoft Edge Beta", "", "131.0"}},
         {QStringLiteral("com.microsoft.edgemac+")},
         {{"Application Support/Microsoft Edge", "bi:com.microsoft.edgemac (uncertain)"},
          {"Preferences/com.microsoft.edgemac.plist", "bi:com.microsoft.edgemac"},
          {"Saved Application State/com.microsoft.edgemac.savedState", "bi:com.microsoft.edgemac"},
          {"Preferences/com.microsoft.edgemac.Beta.plist", "bi:com.microsoft.edgemac.beta"}}},
        {"a major version or a year-release in a name or an identifier is the product's own",
         {{"iStat Menus", "com.bjango.istatmenus", "iStat Menus", "", "7.2"},
          {"Skala Preview", "com.bjango.skalapreview", "Skala Preview", "", "2.1"},
          {"WebStorm", "com.jetbrains.WebStorm", "webstorm", "", "2025.2.1"},
          {"Rider", "com.jetbrains.rider", "rider", "", "2026.1"}},
         {QStringLiteral("com.bjango.istatmenus7.extras")},
         {{"Application Support/iStat Menus 7", "bi:com.bjango.istatmenus"},
          {"Preferences/com.bjango.istatmenus7.extras.plist", "bi:com.bjango.istatmenus"},
          {"Logs/WebStorm2025.2", "bi:com.jetbrains.webstorm"},
          {"Application Support/Rider2026.1", "bi:com.jetbrains.rider"}}},
        {"identifiers without a top domain, or with a role or an installer glued on, are their product's",
         {{"WebStorm", "com.jetbrains.WebStorm", "webstorm", "", "2025.2.1"},
          {"Rider", "com.jetbrains.rider", "rider", "", "2026.1"},
          {"Little Snitch", "at.obdev.littlesnitch", "Little Snitch", "", "6.1"},
          {"Micro Snitch", "at.obdev.MicroSnitch", "Micro Snitch", "", "1.5"},
          {"VMware Fusion", "com.vmware.fusion", "VMware Fusion", "", "13.6"},
          {"VMware Horizon Client", "com.vmware.horizon", "VMware Horizon Client", "", "8.1"},
          {"PDF Expert", "com.readdle.PDFExpert-Mac", "PDF Expert", "", "3.10"},
          {"Spark Desktop", "com.readdle.SparkDesktop", "Spark Desktop", "", "3.18"},
          {"Dropbox", "com.getdropbox.dropbox", "Dropbox", "", "210.4"}},
         {QStringLiteral("jetbrains.webstorm.aaac0500"), QStringLiteral("at.obdev.LittleSnitchAgent"), QStringLiteral("com.vmware.fusionDaemon"),
          QStringLiteral("com.readdle.PDFExpert-Installer"), QStringLiteral("com.dropbox.DropboxMacUpdate")},
         {{"Preferences/jetbrains.webstorm.aaac0500.plist", "bi:com.jetbrains.webstorm"},
          {"Preferences/at.obdev.LittleSnitchAgent.plist", "bi:at.obdev.littlesnitch"},
          {"Preferences/com.vmware.fusionDaemon.plist", "bi:com.vmware.fusion"},
          {"Preferences/com.readdle.PDFExpert-Installer.plist", "bi:com.readdle.pdfexpert-mac"},
          {"Preferences/com.dropbox.DropboxMacUpdate.plist", "bi:com.getdropbox.dropbox"}}},
        {"another domain holding an installed product's word is its front end's, or no one's, never remains",
         {{"Docker", "com.docker.docker", "Docker", "", "4.36"}, {"calibre", "net.kovidgoyal.calibre", "calibre", "", "7.21"}},
         {QStringLiteral("com.electron.docker-frontend+"), QStringLiteral("com.calibre-ebook.ebook-viewer+")},
         {{"Saved Application State/com.electron.docker-frontend.savedState", "bi:com.docker.docker"},
          {"Preferences/com.electron.docker-frontend.plist", "bi:com.docker.docker"},
          {"Preferences/com.calibre-ebook.ebook-viewer.plist", "bi:net.kovidgoyal.calibre (uncertain)"},
          {"Saved Application State/com.calibre-ebook.ebook-viewer.savedState", "bi:net.kovidgoyal.calibre (uncertain)"}}},
        {"a deleted product's folder named like it and its vendor is its remains, its front end's name beside it",
         {{"Slack", "com.tinyspeck.slackmacgap", "Slack", "", "4.41"}},
         {QStringLiteral("com.mattermost.desktop+"), QStringLiteral("com.electron.mattermost")},
         {{"Application Support/Mattermost", "bi:com.mattermost.desktop"},
          {"Preferences/com.mattermost.desktop.plist", "bi:com.mattermost.desktop"}}},
        {"an application is known by each name its bundle goes by, in every place it writes",
         {{"Visual Studio Code", "com.microsoft.VSCode", "Electron", "Code", "1.95"},
          {"Visual Studio Code - Insiders", "com.microsoft.VSCodeInsiders", "Electron", "Code - Insiders", "1.96"},
          {"1Password", "com.1password.1password", "1Password", "", "8.10"}},
         {},
         {{"Application Support/Code", "bi:com.microsoft.vscode"},
          {"Application Support/Code - Insiders", "bi:com.microsoft.vscodeinsiders"},
          {"~/.vscode-insiders", "bi:com.microsoft.vscodeinsiders"},
          {"Logs/DiagnosticReports/Code Helper (Renderer)_2025-01-07-101010_Mac.ips", "bi:com.microsoft.vscode"},
          {"Application Support/Google/Chrome/NativeMessagingHosts/com.1password.1password.json", "bi:com.1password.1password"},
          {"Application Support/Mozilla/NativeMessagingHosts/com.1password.1password.json", "bi:com.1password.1password"}}},
        {"a package receipt is the product its identifier names without the packaging word",
         {{"Tide Clock", "com.rosjor.tideclock", "Tide Clock", "", "3.1"}, {"Chart Room", "com.rosjor.chartroom", "Chart Room", "", "2.0"}},
         {},
         {{"/private/var/db/receipts/com.rosjor.pkg.TideClock.plist", "bi:com.rosjor.tideclock"},
          {"/private/var/db/receipts/com.rosjor.pkg.TideClockPostflight.bom", "bi:com.rosjor.tideclock"},
          {"/private/var/db/receipts/com.rosjor.chartroom.pkg.plist", "bi:com.rosjor.chartroom"}}},
        {"each deleted product of one vendor is an entry of its own, not the vendor's",
         {{"Lamp", "org.lampworks.lamp", "Lamp", "", "1.0"}},
         {QStringLiteral("com.gantry.BaseMap"), QStringLiteral("com.gantry.RouteLoad")},
         {{"Preferences/com.gantry.BaseMap.plist", "bi:com.gantry.basemap"},
          {"Caches/com.gantry.BaseMap", "bi:com.gantry.basemap"},
          {"Preferences/com.gantry.RouteLoad.plist", "bi:com.gantry.routeload"},
          {"Caches/com.gantry.RouteLoad", "bi:com.gantry.routeload"}}},
        {"each deleted product below a family of one vendor's products is an entry of its own, not the vendor's",
         {{"Lamp", "org.lampworks.lamp", "Lamp", "", "1.0"}},
         {QStringLiteral("com.gantry.osx.sqlstudio+"), QStringLiteral("com.gantry.osx.sqlitepro+"), QStringLiteral("com.gantry.osx.sqlforpg+")},
         {{"Containers/com.gantry.osx.sqlstudio", "bi:com.gantry.osx.sqlstudio"},
          {"Preferences/com.gantry.osx.sqlstudio.plist", "bi:com.gantry.osx.sqlstudio"},
          {"Containers/com.gantry.osx.sqlitepro", "bi:com.gantry.osx.sqlitepro"},
          {"Containers/com.gantry.osx.sqlforpg", "bi:com.gantry.osx.sqlforpg"}}},
        {"a saved state of the installed application's identifier with another middle component is another installation's, "
         "one of another identifier of the maker may be the installed one's",
         {{"Brew Devel", "org.brewhq.brew-devel.brew", "Brew Devel", "", "9.2"}},
         {QStringLiteral("org.brewhq.brew-stable.brew+"), QStringLiteral("org.brewhq.Tapster+")},
         {{"Saved Application State/org.brewhq.brew-stable.brew.savedState", "bi:org.brewhq.brew-stable.brew"},
          {"Saved Application State/org.brewhq.brew-devel.brew.savedState", "bi:org.brewhq.brew-devel.brew"},
          {"Saved Application State/org.brewhq.Tapster.savedState", "bi:org.brewhq.brew-devel.brew (uncertain)"}}},
        {"the records under a deleted product's one-word identifier are its remains, not under an installed one's name",
         {{"Lamp", "org.lampworks.lamp", "Lamp", "", "1.0"}, {"Quillpad", "com.quillpadhq.app", "Quillpad", "", "2.4"}},
         {QStringLiteral("fennick+"), QStringLiteral("quillpadx+")},
         {{"Saved Application State/fennick.savedState", "bi:fennick"},
          {"Preferences/fennick.plist", "bi:fennick"},
          {"Application Support/com.apple.sharedfilelist/com.apple.LSSharedFileList.ApplicationRecentDocuments/fennick.sfl2", "bi:fennick"},
          {"Caches/fennick", "bi:fennick"},
          {"Preferences/quillpadx.plist", ""}}},
        {"a record named by its maker's name without the top domain and one product is that product's entry, apart from the maker's "
         "other gone product; beside the maker's installed application it stays where it was",
         {{"Lamp", "org.lampworks.lamp", "Lamp", "", "1.0"}, {"Ferrule", "net.ostwind.ferrule", "Ferrule", "", "3.0"}},
         {QStringLiteral("de.hollerbach.Tinderbox64+")},
         {{"Caches/de.hollerbach.Tinderbox64", "bi:de.hollerbach.tinderbox64"},
          {"Preferences/de.hollerbach.Tinderbox64.plist", "bi:de.hollerbach.tinderbox64"},
          {"Preferences/hollerbach.Marblesim.plist", "bi:de.hollerbach.marblesim"},
          {"Application Support/Marblesim", "bi:de.hollerbach.marblesim"},
          {"Preferences/ostwind.Quarrystone.plist", "bi:net.ostwind.ferrule (uncertain)"}}},
        {"a crash reporter's folder of a product's identifier with one more component is that product's, deleted or installed",
         {{"Lamp", "org.lampworks.lamp", "Lamp", "", "1.0"}},
         {QStringLiteral("com.vellum.Sketchpad+")},
         {{"Containers/com.vellum.Sketchpad", "bi:com.vellum.sketchpad"},
          {"Saved Application State/com.vellum.Sketchpad.savedState", "bi:com.vellum.sketchpad"},
          {"Caches/com.plausiblelabs.crashreporter.data/com.vellum.Sketchpad.Mini", "bi:com.vellum.sketchpad"},
          {"Caches/com.plausiblelabs.crashreporter.data/org.lampworks.lamp.Agent", "bi:org.lampworks.lamp"}}},
        {"beside the maker's installed application, an identifier that is a gone product's name with a role glued on, or whose "
         "gone product's is its name with its bundle's word glued on, is that product's",
         {{"Ostrich", "com.brindle.ostrich", "Ostrich", "", "2.0"}},
         {QStringLiteral("com.brindle.FernsApp+"), QStringLiteral("com.brindle.Loom3+"), QStringLiteral("com.brindle.Ferns"),
          QStringLiteral("com.brindle.LoomAgent")},
         {{"Saved Application State/com.brindle.FernsApp.savedState", "bi:com.brindle.fernsapp"},
          {"Caches/com.brindle.FernsApp", "bi:com.brindle.fernsapp"},
          {"Preferences/com.brindle.Ferns.plist", "bi:com.brindle.fernsapp"},
          {"Saved Application State/com.brindle.Loom3.savedState", "bi:com.brindle.loom3"},
          {"Containers/com.brindle.Loom3", "bi:com.brindle.loom3"},
          {"Preferences/com.brindle.LoomAgent.plist", "bi:com.brindle.loom3"}}},
        {"beside the maker's installed application, a file of the maker named by its gone product's name without the version is "
         "that product's",
         {{"Ostrich", "com.brindle.ostrich", "Ostrich", "", "2.0"}},
         {QStringLiteral("com.brindle.Loom3+")},
         {{"Saved Application State/com.brindle.Loom3.savedState", "bi:com.brindle.loom3"},
          {"Containers/com.brindle.Loom3", "bi:com.brindle.loom3"},
          {"Application Support/Google/Chrome/NativeMessagingHosts/com.brindle.loom.host.json", "bi:com.brindle.loom3"},
          {"Caches/com.brindle.ostrich", "bi:com.brindle.ostrich"}}},
        {"beside the maker's installed application, a cache named by the maker's identifier and one product is that product's "
         "where another identifier of the maker is the product's name with a role glued on, and uncertain where none is",
         {{"Ostrich", "com.brindle.ostrich", "Ostrich", "", "2.0"}},
         {QStringLiteral("com.brindle.QuokkaUpdate")},
         {{"Caches/com.brindle.Quokka", "bi:com.brindle.quokka"},
          {"Preferences/com.brindle.QuokkaUpdate.plist", "bi:com.brindle.quokka"},
          {"Logs/Brindle Quokka.log", "bi:com.brindle.quokka"},
          {"Caches/com.brindle.Wombat", "bi:com.brindle.ostrich (uncertain)"},
          {"Caches/com.brindle.ostrich", "bi:com.brindle.ostrich"}}},
        {"a maker's folder holding an installed application's folder is that application's, or no one's beside another",
         {{"Swift Fetch", "org.swiftfetch.fetch6", "Swift Fetch", "", "6.2"}},
         {QStringLiteral("com.quarrix.Swift Fetch")},
         {{"Preferences/com.quarrix.Swift Fetch.plist", "bi:org.swiftfetch.fetch6"},
          {"Application Support/Quarrix", "bi:org.swiftfetch.fetch6"},
          {"Caches/Quarrix", ""},
          {"Caches/Quarrix/Other Tool", "bi:org.swiftfetch.fetch6 (uncertain)"}},
         {QStringLiteral("Application Support/Quarrix/Swift Fetch"), QStringLiteral("Caches/Quarrix/Swift Fetch"),
          QStringLiteral("Caches/Quarrix/Other Tool")}},
        {"a vendor named with an installed product's word is no deleted product's",
         {{"DB Viewer for Lite", "net.sourceforge.liteviewer", "DB Viewer for Lite", "", "3.13"},
          {"Orbit Studio", "com.google.orbit.studio", "studio", "", "2024.1"},
          {"Quillpad", "com.quillpadhq.app", "Quillpad", "", "2.4"}},
         {QStringLiteral("com.liteviewer.liteviewer"), QStringLiteral("com.orbit.Emulator"), QStringLiteral("com.quillpad.menu")},
         {{"Preferences/com.liteviewer.liteviewer.plist", "bi:net.sourceforge.liteviewer (uncertain)"},
          {"Preferences/com.orbit.Emulator.plist", "bi:com.google.orbit.studio (uncertain)"},
          {"Preferences/com.quillpad.menu.plist", "bi:com.quillpadhq.app (uncertain)"}}},
        {"a product's roles named with an installed product's word below another vendor, and a vendor named with a word two "
         "installed products share, are no deleted product's",
         {{"Feather", "com.electron.quill", "Feather", "", "7.1"},
          {"Orbit Studio", "com.google.orbit.studio", "studio", "", "2024.1"},
          {"Orbit File Mover", "com.google.orbit.mover", "Orbit File Mover", "", "1.0"}},
         {QStringLiteral("com.bytefield.quill.helper"), QStringLiteral("com.orbit.Emulator")},
         {{"Caches/com.bytefield.quill.helper", "bi:com.electron.quill (uncertain)"},
          {"Preferences/com.orbit.Emulator.plist", "bi:com.google.orbit.mover (uncertain) bi:com.google.orbit.studio (uncertain)"}}},
        {"a vendor's domain glued into a longer one names another vendor",
         {{"Orbit Studio", "com.google.orbit.studio", "studio", "", "2024.1"}},
         {},
         {{"Preferences/com.googlecode.munki.appusaged.plist", ""}}},
        {"another product of a vendor one of whose products is an installed application's is no one's",
         {{"Clip Grabber", "com.openflix.clipgrabber", "Clip Grabber", "", "4.3"}},
         {QStringLiteral("com.clipworks.Clip Grabber"), QStringLiteral("com.clipworks.AppFolders")},
         {{"Preferences/com.clipworks.Clip Grabber.plist", "bi:com.openflix.clipgrabber"},
          {"Preferences/com.clipworks.AppFolders.plist", "bi:com.openflix.clipgrabber (uncertain)"}}},
        {"the installed application's name with a platform's word is no other product",
         {{"Rapper", "com.cockel.rapper", "Rapper", "", "7.0"}},
         {QStringLiteral("com.cockel.rapperhostx8664+")},
         {{"Saved Application State/com.cockel.rapperhostx8664.savedState", "bi:com.cockel.rapper (uncertain)"}}},
        {"what no separator placed, named as a deleted product's identifier spells it, is that product's",
         {{"Lamp", "org.lampworks.lamp", "Lamp", "", "1.0"}},
         {QStringLiteral("com.amazing.music+"), QStringLiteral("com.gantry.TideTool3"), QStringLiteral("com.cleverish.Disk_Tool"),
          QStringLiteral("com.cleverish.DiskTool+")},
         {{"Preferences/com.amazing.music.plist", "bi:com.amazing.music"},
          {"Application Support/Amazing Music", "bi:com.amazing.music"},
          {"Preferences/com.gantry.TideTool3.plist", "bi:com.gantry"},
          {"Caches/TideTool", "bi:com.gantry"},
          {"Preferences/com.cleverish.Disk_Tool.plist", "bi:com.cleverish.disktool"},
          {"Preferences/com.cleverish.DiskTool.plist", "bi:com.cleverish.disktool"},
          {"Application Support/DiskTool", "bi:com.cleverish.disktool"}}},
        {"an application in a folder of its own goes by that folder's name",
         {{"Scribe/maintenancetool", "com.nomo.maintenancetool", "maintenancetool", "", "1.0"}},
         {QStringLiteral("com.nomo-ai.scribe")},
         {{"Preferences/com.nomo-ai.scribe.plist", "bi:com.nomo.maintenancetool"},
          {"Application Support/Scribe", "bi:com.nomo.maintenancetool"}}},
        {"a product's name with a letter glued on by a hyphen names another product, not the installed one",
         {{"dosbox", "local.dosbox", "dosbox", "", "0.74"}},
         {},
         {{"Preferences/com.dosbox-x.plist", ""}, {"Preferences/DOSBox", "bi:local.dosbox"}}},
        {"the installed application's name without its vendor's, glued after another word, is no deleted product's",
         {{"Tessel Link", "com.tessel.tessellink.app", "Tessel Link", "", "2024.1"}},
         {QStringLiteral("com.tessel.ceflink.app+")},
         {{"Saved Application State/com.tessel.ceflink.app.savedState", "bi:com.tessel.tessellink.app (uncertain)"},
          {"Preferences/com.tessel.ceflink.helper.renderer.plist", "bi:com.tessel.tessellink.app (uncertain)"},
          {"Caches/com.tessel.tessellink.app", "bi:com.tessel.tessellink.app"}}},
        {"a maker's folder given by its name that holds another product's identifier is no one's",
         {{"Harrow", "com.harrow.mac.harrow", "Harrow", "", "2.9"}},
         {},
         {{"Application Support/Harrow Software", "bi:com.harrow.mac.harrow (uncertain)"},
          {"Application Support/Harrow Tools", "bi:com.harrow.mac.harrow"}},
         {QStringLiteral("Application Support/Harrow Software/com.harrow.mac.harrow"),
          QStringLiteral("Application Support/Harrow Software/com.harrow.mac.vpn"),
          QStringLiteral("Application Support/Harrow Tools/com.harrow.mac.harrow")}},
        {"a folder named as its maker, spaces, case and a legal form aside, is the maker's one installed application's",
         {{"Loom", "com.quietgears.Loom", "Loom", "", "3.2"}, {"Streamo", "com.brightcodeltd.streamo", "Streamo", "", "1.0"}},
         {},
         {{"Application Support/Quiet Gears", "bi:com.quietgears.loom"},
          {"Caches/Bright Code ltd", "bi:com.brightcodeltd.streamo"}}},
        {"a folder named as its maker is no one's surely beside another product of the maker",
         {{"Loom", "com.quietgears.Loom", "Loom", "", "3.2"}},
         {QStringLiteral("com.quietgears.Shelf+")},
         {{"Application Support/Quiet Gears", "bi:com.quietgears.loom (uncertain)"},
          {"Preferences/com.quietgears.Shelf.plist", "bi:com.quietgears.shelf"}}},
        {"a maker's name another identifier gives too, or a maker's folder holding another identifier's file, is no one's surely",
         {{"Cutter", "com.pepper.cutter", "Cutter", "", "2.0"}, {"SeaBird", "org.gullworks.seabird", "SeaBird", "", "1.1"}},
         {},
         {{"Logs/Pepper", "bi:com.pepper.cutter (uncertain)"},
          {"Caches/com.tangerine.Pepper", ""},
          {"Application Support/Gullworks", "bi:org.gullworks.seabird (uncertain)"}},
         {QStringLiteral("Application Support/Gullworks/NativeMessagingHosts/com.kestrel.host.json")}},
        {"a name that is one identifier's component with a short word or a legal form glued on or off, or a product's after its "
         "maker's first word, is that product's",
         {{"Tidebox", "io.tidebox.tidebox", "Tidebox", "", "10.1"},
          {"Clipper", "com.fennec.clipper", "Clipper", "", "1.4"},
          {"Streamo", "com.brightcodeltd.streamo", "Streamo", "", "1.0"}},
         {QStringLiteral("com.quillbarapp.app+"), QStringLiteral("com.usegullet.app+"), QStringLiteral("com.HeronAudio.central+")},
         {{"Application Support/TideboxApp", "bi:io.tidebox.tidebox"},
          {"Application Support/clipper-client", "bi:com.fennec.clipper"},
          {"Application Support/Bright Code", "bi:com.brightcodeltd.streamo"},
          {"Preferences/com.quillbarapp.app.plist", "bi:com.quillbarapp.app"},
          {"Application Support/quillbar", "bi:com.quillbarapp.app"},
          {"Preferences/com.usegullet.app.plist", "bi:com.usegullet.app"},
          {"Application Support/gullet", "bi:com.usegullet.app"},
          {"Preferences/com.HeronAudio.central.plist", "bi:com.heronaudio.central"},
          {"Application Support/Heron Central", "bi:com.heronaudio.central"}}},
        {"a version, a short word or a settings file's \"rc\" glued on, or the maker's name before, a product's component are the "
         "product's own",
         {},
         {QStringLiteral("com.lantern.quaypassGui+"), QStringLiteral("com.DigiSoft.iPorter3Mac+"), QStringLiteral("com.fennel.IDE2+"),
          QStringLiteral("com.hogbay.Ledger3.direct+"), QStringLiteral("org.quilla+"), QStringLiteral("com.tarnworks.Mosaic+")},
         {{"Preferences/com.lantern.quaypassGui.plist", "bi:com.lantern.quaypassgui"},
          {"Application Support/quaypass", "bi:com.lantern.quaypassgui"},
          {"Preferences/com.DigiSoft.iPorter3Mac.plist", "bi:com.digisoft.iporter3mac"},
          {"Application Support/iPorter", "bi:com.digisoft.iporter3mac"},
          {"Preferences/com.fennel.IDE2.plist", "bi:com.fennel.ide2"},
          {"Application Support/fennel-ide", "bi:com.fennel.ide2"},
          {"Preferences/com.hogbay.Ledger3.direct.plist", "bi:com.hogbay.ledger3.direct"},
          {"Application Support/Ledger", "bi:com.hogbay.ledger3.direct"},
          {"~/.fennelIDE", "bi:com.fennel.ide2"},
          {"Preferences/quillarc", "bi:org.quilla"},
          {"Application Support/mosaic-server", "bi:com.tarnworks.mosaic"}}},
        {"a product's component with a short word glued on is its own beside its identifier with a version",
         {{"Ferry", "com.harbor.Ferry", "Ferry", "", "4.0"}},
         {QStringLiteral("com.harbor.Ferry4.extras")},
         {{"Preferences/com.harbor.Ferry4.extras.plist", "bi:com.harbor.ferry"},
          {"Application Support/FerryDesktop", "bi:com.harbor.ferry"},
          {"~/.ferry-server", "bi:com.harbor.ferry"}}},
        {"a maker of a country's domain named as the division of two installed applications may be either's",
         {{"Scan Home", "com.fujitsu.pfu.ScanHome", "Scan Home", "", "2.0"}, {"Scan Snap", "com.fujitsu.pfu.ScanSnap", "Scan Snap", "", "1.0"}},
         {QStringLiteral("jp.co.pfu.scanwizard+")},
         {{"Caches/jp.co.pfu.ScanWizard", "bi:com.fujitsu.pfu.scanhome (uncertain) bi:com.fujitsu.pfu.scansnap (uncertain)"}}},
        {"a short word glued to a component several identifiers give, or to a component of three letters, names no one",
         {{"Zed", "dev.zed.zed", "Zed", "", "0.1"}},
         {QStringLiteral("com.orbit.orbit+"), QStringLiteral("com.planets.orbit+")},
         {{"Application Support/OrbitApp", ""}, {"Application Support/ZedApp", ""}}},
        {"a folder right in the Library is the one application or product its whole name names, never a system's folder",
         {{"Harbor", "com.harbor.Harbor", "Harbor", "", "2.0"}, {"Sounds", "com.tonewright.sounds", "Sounds", "", "1.0"}},
         {QStringLiteral("com.kestrel.Loom+")},
         {{"~/Library/Harbor", "bi:com.harbor.harbor"},
          {"~/Library/Loom", "bi:com.kestrel.loom"},
          {"~/Library/Harbor Charts", ""},
          {"~/Library/Sounds", ""}}},
        {"a folder in a maker's folder named as its one installed application, a version after the name or not, is the application's",
         {{"Writerside", "com.jetbrains.writerside-EAP", "Writerside", "", "2024.3"}},
         {QStringLiteral("com.jetbrains.aqua-EAP+")},
         {{"Application Support/JetBrains", ""},
          {"Application Support/JetBrains/Writerside2024.3", "bi:com.jetbrains.writerside-eap"},
          {"Caches/JetBrains/Writerside 2024.3", "bi:com.jetbrains.writerside-eap"},
          {"Application Support/JetBrains/Writerside Tools", "bi:com.jetbrains.writerside-eap (uncertain)"},
          {"Application Support/JetBrains/Aqua2024.1", "bi:com.jetbrains.writerside-eap (uncertain)"},
          {"Preferences/com.jetbrains.aqua-EAP.plist", "bi:com.jetbrains.aqua-eap"}},
         {"Application Support/JetBrains/Writerside2024.3", "Caches/JetBrains/Writerside 2024.3", "Application Support/JetBrains/Writerside Tools",
          "Application Support/JetBrains/Aqua2024.1"}},
        {"a folder in a maker's folder of two installed applications named as one of them is that one's, never another maker's product's of that name",
         {{"Writerside", "com.jetbrains.writerside-EAP", "Writerside", "", "2024.3"},
          {"WebStorm", "com.jetbrains.WebStorm", "webstorm", "", "2025.2.1"},
          {"Translator", "com.emberly.translator", "Translator", "", "4.0"}},
         {},
         {{"Application Support/JetBrains", ""},
          {"Application Support/JetBrains/Writerside2024.3", "bi:com.jetbrains.writerside-eap"},
          {"Application Support/JetBrains/WebStorm2025.2", "bi:com.jetbrains.webstorm"},
          {"Application Support/JetBrains/Aqua2024.1", "bi:com.jetbrains.webstorm (uncertain) bi:com.jetbrains.writerside-eap (uncertain)"},
          {"Application Support/JetBrains/Translator 2", "bi:com.jetbrains.webstorm (uncertain) bi:com.jetbrains.writerside-eap (uncertain)"}},
         {"Application Support/JetBrains/Writerside2024.3", "Application Support/JetBrains/WebStorm2025.2", "Application Support/JetBrains/Aqua2024.1",
          "Application Support/JetBrains/Translator 2"}},
        {"a folder in a maker's folder named as an installed application with a version is that application's, before the one named without it",
         {{"Diff Viewer", "com.quartz.DiffViewer", "Diff Viewer", "", "3.1"}, {"Diff Viewer 21", "com.quartz.DiffViewer21", "Diff Viewer 21", "", "21.0"}},
         {},
         {{"Application Support/Quartz/Diff Viewer 21", "bi:com.quartz.diffviewer21"},
          {"Application Support/Quartz/Diff Viewer", "bi:com.quartz.diffviewer"},
          {"Application Support/Quartz/Diff Viewer 3", "bi:com.quartz.diffviewer"}},
         {"Application Support/Quartz/Diff Viewer 21", "Application Support/Quartz/Diff Viewer", "Application Support/Quartz/Diff Viewer 3"}},
        {"an installed application's name with a part's or a settings file's word after it is the application's, where no other installed application's name begins it",
         {{"Wavebox", "io.wavebox.wavebox", "Wavebox", "", "10.1"},
          {"Stremio", "com.smartcodeltd.stremio", "Stremio", "", "5.0"},
          {"RStudio", "org.rstudio.RStudio", "RStudio", "", "2024.12"},
          {"Harbor", "com.harbor.Harbor", "Harbor", "", "2.0"},
          {"Harbor Charts", "com.tonewright.charts", "Harbor Charts", "", "1.0"}},
         // The product's former identifier gives its word too.
         {QStringLiteral("com.bookry.wavebox+")},
         {{"Application Support/WaveboxApp", "bi:io.wavebox.wavebox"},
          {"Caches/WaveboxApp", "bi:io.wavebox.wavebox"},
          {"Application Support/stremio-server", "bi:com.smartcodeltd.stremio"},
          {"~/.rstudio-desktop", "bi:org.rstudio.rstudio"},
          {"Application Support/StremioTools", ""},
          {"Application Support/HarborChartsApp", ""}}},
        {"a folder of an installed application's whole name is its own, its name given only by the folder its bundle lies in",
         {{"Pilot/maintenancetool", "com.harbor.maintenancetool", "maintenancetool", "", "1.0"}},
         {},
         {{"Application Support/Pilot", "bi:com.harbor.maintenancetool"}}},
        {"a folder named as an installed application in a folder named as its maker is the application's, the maker's folder no one's",
         {{"Folx", "com.eltima.Folx3", "Folx", "", "5.2"}},
         {},
         {{"Application Support/Eltima Software", ""},
          {"Application Support/Eltima Software/Folx3", "bi:com.eltima.folx3"},
          {"Application Support/Eltima Software/Elmedia", ""},
          {"Application Support/Tarn Software/Folx3", ""}},
         {"Application Support/Eltima Software/Folx3", "Application Support/Eltima Software/Elmedia", "Application Support/Tarn Software/Folx3"}},
        {"an application whose identifier ends in a packaging word is the product the component before it names",
         {{"UltiMaker Cura", "nl.ultimaker.cura.dmg", "UltiMaker-Cura", "", "5.9"}},
         {},
         {{"Application Support/cura", "bi:nl.ultimaker.cura.dmg"},
          {"Logs/cura", "bi:nl.ultimaker.cura.dmg"},
          {"Preferences/nl.ultimaker.cura.plist", "bi:nl.ultimaker.cura.dmg"}}},
        {"a crash reporter's folder named by an identifier ending like a bundle is that identifier's",
         {{"Tuple", "app.tuple.app", "Tuple", "", "0.120"}},
         {},
         {{"Caches/com.crashlytics.data/app.tuple.app", "bi:app.tuple.app"}, {"Caches/io.fabric.sdk.mac.data/app.tuple.app", "bi:app.tuple.app"}}},
        {"an installed application's name with its major version glued, its log's previous copy and a one-word identifier's saved state are its own",
         {{"Sonos", "com.sonos.macController2", "Sonos", "", "80.1"},
          {"Kodi", "org.xbmc.kodi", "Kodi", "", "21.1"},
          {"texstudio-4.8.4-osx", "texstudio", "texstudio-4.8.4-osx", "", "4.8.4"}},
         {},
         {{"Application Support/SonosV2", "bi:com.sonos.maccontroller2"},
          {"Logs/kodi.old.log", "bi:org.xbmc.kodi"},
          {"Saved Application State/texstudio.savedState", "bi:texstudio"},
          {"Application Support/SonosVault", ""}}},
        {"the file providers' store holds each provider's folder by its identifier",
         {{"Drive Link", "com.kestrel.drivelink", "Drive Link", "", "7.4"}, {"FileProvider", "com.kestrel.fileprovider", "FileProvider", "", "1.0"}},
         {QStringLiteral("com.tarn.cloudmount+")},
         {{"Application Support/FileProvider/com.tarn.cloudmount.provider", "bi:com.tarn.cloudmount"},
          {"Application Support/FileProvider/com.kestrel.drivelink.provider", "bi:com.kestrel.drivelink"}}},
    };
    expectShapes(cases);
}

// These cases set two claims on one item against each other, and the rows show which wins. A
// version 2025.2 in a folder name picks the edition installed at 2025.2 over the plain product at
// 2026.2. The single word "Vault", which stands in the name of one product and in the identifier
// of another, is uncertain in both, and that holds whether the second product is gone or
// installed.
TEST_F(AttributionTest, AnItemIsSureOnlyWhereNoOtherProductClaimsIt)
{
    // Each case a shape where a rule finds a product for an item that another product, installed
    // or gone, claims too: the item is sure for no one, and never remains of a product known only
    // from its records while an installed product claims it by its identifier, its maker's
    // prefix, its whole name or a word of its name.
    useShippedRules();
    // A folder named as one application can hold another's: "Hop Desktop/Connect" goes to
    // com.hopsoft.connect, "Hop Desktop/viewer" to com.hop.desktop, and "Hop Desktop" itself is
    // expected nowhere, since giving it to either would take the other's files along. Such cases
    // name the inner items in the folders list, and expectShapes then does not write the outer row
    // itself.
    const std::vector<ShapeCase> cases = {
        {"a helper's records under identifiers of its own beside the maker's only installed product",
         {{"Acme Studio", "com.acme.studio", "Acme Studio", "", "4.2"}},
         {QStringLiteral("com.acme.IdentityManager"), QStringLiteral("com.Acme.streamer")},
         {{"Caches/com.acme.IdentityManager", "bi:com.acme.studio (uncertain)"},
          {"WebKit/com.acme.IdentityManager", "bi:com.acme.studio (uncertain)"},
          {"Preferences/com.acme.IdentityManager.plist", "bi:com.acme.studio (uncertain)"},
          {"Caches/com.Acme.streamer", "bi:com.acme.studio (uncertain)"},
          {"HTTPStorages/com.Acme.streamer", "bi:com.acme.studio (uncertain)"},
          {"Saved Application State/com.acme.manager.uninstaller.savedState", "bi:com.acme.studio (uncertain)"},
          {"Preferences/com.acme.studio.plist", "bi:com.acme.studio"}}},
        {"an identifier splitting the installed application's name at a dot",
         {{"Acme GG", "com.acme.Acme-GG", "Acme GG", "", "3.1"}},
         {},
         {{"Caches/com.acme.gg.client", "bi:com.acme.acme-gg (uncertain)"},
          {"HTTPStorages/com.acme.gg.client", "bi:com.acme.acme-gg (uncertain)"},
          {"Application Support/acme-gg-client", "bi:com.acme.acme-gg (uncertain)"}}},
        {"a version in a name claims the edition whose name holds it",
         {{"Studio IDE", "com.acme.StudioIDE", "studio", "", "2026.2"},
          {"Studio IDE 2025.2 EAP", "com.acme.StudioIDE-EAP", "studio", "", "2025.2"}},
         {},
         {{"Application Support/Acme/StudioIde2025.2", "bi:com.acme.studioide-eap"},
          {"Caches/Acme/StudioIde2025.2", "bi:com.acme.studioide-eap"},
          {"Application Support/Acme/StudioIde2026.2", "bi:com.acme.studioide"}},
         {QStringLiteral("Application Support/Acme/StudioIde2025.2"), QStringLiteral("Caches/Acme/StudioIde2025.2"),
          QStringLiteral("Application Support/Acme/StudioIde2026.2")}},
        {"one word of a multi-word name that another product glues into its identifier",
         {{"Navigator for Vault", "com.tools.navigator", "Navigator for Vault", "", "1.4"}},
         {QStringLiteral("com.other.VaultWorkbench+")},
         {{"Application Support/Vault", "bi:com.other.vaultworkbench (uncertain) bi:com.tools.navigator (uncertain)"},
          {"Preferences/com.other.VaultWorkbench.plist", "bi:com.other.vaultworkbench"}}},
        {"one word of a multi-word name that an installed product glues into its identifier",
         {{"Navigator for Vault", "com.tools.navigator", "Navigator for Vault", "", "1.4"},
          {"VaultWorkbench", "com.other.VaultWorkbench", "VaultWorkbench", "", "2.0"}},
         {},
         {{"Application Support/Vault", "bi:com.other.vaultworkbench (uncertain) bi:com.tools.navigator (uncertain)"},
          {"Preferences/com.other.VaultWorkbench.plist", "bi:com.other.vaultworkbench"}}},
        {"a folder named as one product holding another's",
         {{"Hop Desktop", "com.hop.desktop", "Hop Desktop", "", "5.0"}, {"Hop Desktop Connect", "com.hopsoft.connect", "Connect", "", "2.0"}},
         {},
         {{"Application Support/Hop Desktop/Connect", "bi:com.hopsoft.connect"},
          {"Application Support/Hop Desktop/viewer", "bi:com.hop.desktop"},
          {"Application Support/Hop Desktop", ""},
          {"Caches/Hop Desktop/hop.connect", "bi:com.hopsoft.connect"},
          {"Caches/Hop Desktop/viewer", "bi:com.hop.desktop"},
          {"Caches/Hop Desktop", ""}},
         {QStringLiteral("Application Support/Hop Desktop/Connect"), QStringLiteral("Application Support/Hop Desktop/viewer"),
          QStringLiteral("Caches/Hop Desktop/hop.connect"), QStringLiteral("Caches/Hop Desktop/viewer")}},
        {"the gone plain product's own records beside the installed edition continuing its identifier",
         {{"Acme Insiders", "com.acme.AcmeInsiders", "Acme Insiders", "", "1.90"}},
         {},
         {{"Caches/com.acme", "bi:com.acme.acmeinsiders (uncertain)"},
          {"Preferences/com.acme.plist", "bi:com.acme.acmeinsiders (uncertain)"},
          {"HTTPStorages/com.acme", "bi:com.acme.acmeinsiders (uncertain)"},
          {"Caches/com.acme.AcmeInsiders", "bi:com.acme.acmeinsiders"}}},
        {"the gone plain product's own records beside the installed edition gluing a channel to its word",
         {{"Acme Preview", "com.acme.AcmePreview", "Acme Preview", "", "0.9"}},
         {},
         {{"Caches/com.acme", "bi:com.acme.acmepreview (uncertain)"},
          {"HTTPStorages/com.acme", "bi:com.acme.acmepreview (uncertain)"},
          {"Caches/com.acme.AcmePreview", "bi:com.acme.acmepreview"}}},
        {"a name beginning with an installed application's name",
         {{"Acme Fusion Tech Preview", "com.acme.fusion-tech-preview", "Acme Fusion", "", "2.0"}},
         {QStringLiteral("com.acme.fusionApplicationsMenu.helper")},
         {{"Application Support/Acme Fusion Applications Menu", "bi:com.acme.fusion-tech-preview (uncertain)"},
          {"Preferences/com.acme.fusionApplicationsMenu.helper.plist", "bi:com.acme.fusion-tech-preview (uncertain)"}}},
        {"a helper's identifier continuing one installed product's by a glued word that spells the longer name of another",
         {{"Word Count", "net.acme.wordcount", "Word Count", "", "2.0"}, {"Word Count Pro", "net.acme.division.WordCountPro", "Word Count Pro", "", "3.0"}},
         {},
         {{"Preferences/net.acme.WordCountPro-LaunchAtLoginHelper.plist", "bi:net.acme.division.wordcountpro"},
          {"Preferences/net.acme.division.WordCountPro.plist", "bi:net.acme.division.wordcountpro"},
          {"Preferences/net.acme.wordcount.plist", "bi:net.acme.wordcount"}}},
        {"a year-release's folder named by a gone product's longer name beside an installed shorter one",
         {{"Orbit Mail", "com.acme.division.orbitmail", "Orbit Mail", "", "1.0"}},
         {QStringLiteral("com.acme.OrbitMailPro+")},
         {{"Caches/OrbitMailPro2025.1", "bi:com.acme.orbitmailpro"},
          {"Saved Application State/com.acme.OrbitMailPro.savedState", "bi:com.acme.orbitmailpro"},
          {"Caches/com.acme.division.orbitmail", "bi:com.acme.division.orbitmail"}}},
        {"a maker of a country's domain with an installed application of its own, named as another application's division",
         {{"Scan Home", "com.tarn.orvel.ScanHome", "Scan Home", "", "2.0"}, {"Orvel Board", "jp.co.orvel.board", "Orvel Board", "", "1.0"}},
         {QStringLiteral("jp.co.orvel.ScanWizard+")},
         {{"Caches/jp.co.orvel.ScanWizard", "bi:jp.co.orvel.scanwizard"},
          {"Saved Application State/jp.co.orvel.ScanWizard.savedState", "bi:jp.co.orvel.scanwizard"},
          {"Caches/jp.co.orvel.board", "bi:jp.co.orvel.board"}}},
        {"a gone edition's folders by its product's name and its channel, the plain product and the editions gone below a platform part",
         {{"Paint", "org.other.paint", "Paint", "", "1.0"}},
         {QStringLiteral("com.acme.mac.SilverFrame+"), QStringLiteral("com.acme.mac.SilverFrame.Canary+"), QStringLiteral("com.acme.mac.SilverFrame.Dev+")},
         {{"Saved Application State/com.acme.mac.SilverFrame.savedState", "bi:com.acme"},
          {"Saved Application State/com.acme.mac.SilverFrame.Canary.savedState", "bi:com.acme.mac.silverframe.canary"},
          {"Saved Application State/com.acme.mac.SilverFrame.Dev.savedState", "bi:com.acme.mac.silverframe.dev"},
          {"Application Support/Silver Frame", "bi:com.acme"},
          {"Application Support/Silver Frame Dev", "bi:com.acme.mac.silverframe.dev"},
          {"Logs/Silver Frame Canary", "bi:com.acme.mac.silverframe.canary"},
          {"Logs/Silver Frame Nightly", "bi:com.acme"}}},
        {"a gone edition's folder by its product's name and its channel, the edition's identifier gluing the channel",
         {{"Paint", "org.other.paint", "Paint", "", "1.0"}},
         {QStringLiteral("com.acme.SilverFrame+"), QStringLiteral("com.acme.SilverFrameBeta+")},
         {{"Saved Application State/com.acme.SilverFrameBeta.savedState", "bi:com.acme.silverframebeta"},
          {"Logs/Silver Frame Beta", "bi:com.acme.silverframebeta"}}},
        {"two gone products below a platform part of a maker with an installed product",
         {{"Bright Draw", "com.acme.BrightDraw", "Bright Draw", "", "3.0"}},
         {QStringLiteral("com.acme.mac.CopperPlayer+"), QStringLiteral("com.acme.mac.TideLens+")},
         {{"Saved Application State/com.acme.mac.CopperPlayer.savedState", "bi:com.acme.mac.copperplayer"},
          {"Caches/com.acme.mac.CopperPlayer", "bi:com.acme.mac.copperplayer"},
          {"Saved Application State/com.acme.mac.TideLens.savedState", "bi:com.acme.mac.tidelens"},
          {"Caches/com.acme.mac.TideLens", "bi:com.acme.mac.tidelens"},
          {"Caches/com.acme.BrightDraw", "bi:com.acme.brightdraw"}}},
        {"the maker's folder beside its installed edition, the plain product above it gone with files of its own",
         {{"Pixel Writer Canary", "com.verul.mac.PixelWriter.Canary", "Pixel Writer Canary", "", "2.0"}},
         {QStringLiteral("com.verul.mac.PixelWriter+")},
         {{"Application Support/Verul", "bi:com.verul.mac.pixelwriter.canary (uncertain)"},
          {"Saved Application State/com.verul.mac.PixelWriter.savedState", "bi:com.verul.mac.pixelwriter"},
          {"Caches/com.verul.mac.PixelWriter", "bi:com.verul.mac.pixelwriter"},
          {"Preferences/com.verul.mac.PixelWriter.plist", "bi:com.verul.mac.pixelwriter"},
          {"Caches/com.verul.mac.PixelWriter.Canary", "bi:com.verul.mac.pixelwriter.canary"}}},
        {"an identifier without its top domain beside an installed product named as the maker",
         {{"Quorin", "org.quorin.desktop", "Quorin", "", "4.0"}, {"Quorin Plus", "org.quorin.QuorinPlus", "Quorin Plus", "", "2.0"}},
         {},
         {{"Preferences/quorin.quorinplus.0a1b2c3d.plist", "bi:org.quorin.quorinplus"},
          {"Preferences/org.quorin.QuorinPlus.plist", "bi:org.quorin.quorinplus"},
          {"Preferences/org.quorin.desktop.plist", "bi:org.quorin.desktop"}}},
        {"two gone products below a platform part, one's name the other's with a word more",
         {{"Bright Draw", "com.acme.BrightDraw", "Bright Draw", "", "3.0"}},
         {QStringLiteral("com.acme.mac.TideGrid+"), QStringLiteral("com.acme.mac.TideGridPro+")},
         {{"Saved Application State/com.acme.mac.TideGrid.savedState", "bi:com.acme.mac.tidegrid"},
          {"Caches/com.acme.mac.TideGrid", "bi:com.acme.mac.tidegrid"},
          {"Saved Application State/com.acme.mac.TideGridPro.savedState", "bi:com.acme.mac.tidegridpro"},
          {"Caches/com.acme.mac.TideGridPro", "bi:com.acme.mac.tidegridpro"}}},
        {"a major version after one installed name, beside an installed longer name of the same version",
         {{"Tide Grid", "com.acme.tidegrid", "Tide Grid", "", "8.1"}, {"Tide Grid Plus", "com.acme.mac.TideGridPlus", "Tide Grid Plus", "", "8.1"}},
         {},
         {{"Application Support/Tide Grid 8", "bi:com.acme.tidegrid"}, {"Application Support/Tide Grid Plus 8", "bi:com.acme.mac.tidegridplus"}}},
        {"a login helper glued to the longer of two gone products' names",
         {{"Paint", "org.other.paint", "Paint", "", "1.0"}},
         {QStringLiteral("net.acme.HarborMixer+"), QStringLiteral("net.acme.division.HarborMixerPlus+")},
         {{"Preferences/net.acme.HarborMixerPlus-LaunchAtLoginHelper.plist", "bi:net.acme.division.harbormixerplus"},
          {"Saved Application State/net.acme.division.HarborMixerPlus.savedState", "bi:net.acme.division.harbormixerplus"},
          {"Saved Application State/net.acme.HarborMixer.savedState", "bi:net.acme.harbormixer"}}},
    };
    expectShapes(cases);
}

// Checks the notes that go with uncertain reports, beside the domains. The reason depends on the
// entry it is shown under: the folder "Vault" is marked "also used by com.other.VaultWorkbench"
// under the installed application, and "also used by Navigator for Vault" under the other product.
// So an installed application is named by its bundle's name, and a product known from its records
// by its identifier.
TEST_F(AttributionTest, WhatTheEvidenceSplitsIsShownApartWithItsReason)
{
    // Files no product can be given for sure are shown apart, under the entry each may belong
    // to, with the reason; they are no file of any list.
    struct Case
    {
        // item is the one path below ~/Library that the case asks about. shownUnder lists the
        // domains without their uncertain ending, which the test adds, each with the exact text of
        // its note. written holds further items that have to be there as evidence, such as a saved
        // state, and about which nothing is asserted.
        const char *name;
        QList<std::pair<QString, QString>> apps; // installed: file name, identifier
        QStringList identifiers;                 // met by the search ("+": only an application leaves it)
        const char *item;
        std::vector<std::pair<const char *, const char *>> shownUnder; // domain, reason
        QStringList written = {}; // more items below ~/Library
    };
    // The first four cases each stand for one kind of reason: also used by another product, shared
    // by installed products, perhaps another product of the maker, named alike but perhaps not the
    // same. The fifth returns to the first kind, with an entry on each side. In the shared case
    // both entries carry the same text with both names.
    const std::vector<Case> cases = {
        {"a folder named for the deleted plain product, beside its installed edition",
         {{QStringLiteral("Microsoft Edge Beta"), QStringLiteral("com.microsoft.edgemac.Beta")}},
         {QStringLiteral("com.microsoft.edgemac+")},
         "Application Support/Microsoft Edge",
         {{"bi:com.microsoft.edgemac", "also used by Microsoft Edge Beta"}}},
        {"the vendor's folder of two installed products",
         {{QStringLiteral("Acme Notes"), QStringLiteral("com.acme.notes")}, {QStringLiteral("Acme Paint"), QStringLiteral("com.acme.paint")}},
         {},
         "Application Support/Acme",
         {{"bi:com.acme.notes", "shared by Acme Notes, Acme Paint"}, {"bi:com.acme.paint", "shared by Acme Notes, Acme Paint"}}},
        {"an identifier of the vendor met only by its preferences",
         {{QStringLiteral("Acme Notes"), QStringLiteral("com.acme.notes")}},
         {QStringLiteral("com.acme.verfen")},
         "Preferences/com.acme.verfen.plist",
         {{"bi:com.acme.notes", "may belong to another product of the same maker"}}},
        {"another domain holding an installed product's word",
         {{QStringLiteral("calibre"), QStringLiteral("net.kovidgoyal.calibre")}},
         {QStringLiteral("com.calibre-ebook.ebook-viewer+")},
         "Preferences/com.calibre-ebook.ebook-viewer.plist",
         {{"bi:net.kovidgoyal.calibre", "named like calibre, but may not be its"}}},
        {"a word of an installed application's name that a deleted product glues into its identifier",
         {{QStringLiteral("Navigator for Vault"), QStringLiteral("com.tools.navigator")}},
         {QStringLiteral("com.other.VaultWorkbench+")},
         "Application Support/Vault",
         {{"bi:com.other.vaultworkbench", "also used by Navigator for Vault"}, {"bi:com.tools.navigator", "also used by com.other.VaultWorkbench"}},
         {QStringLiteral("Saved Application State/com.other.VaultWorkbench.savedState")}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        QDir(home(QStringLiteral("Library"))).removeRecursively();
        QDir(path(QStringLiteral("Applications"))).removeRecursively();
        m_log = std::make_shared<SeparationLog>();
        m_delegate = std::make_shared<RecordingSeparatorDelegate>(m_log);
        m_foundStrongIdentifiers.clear();
        QStringList weak;
        for (const QString &identifier : test.identifiers) {
            if (identifier.endsWith(QLatin1Char('+')))
                m_foundStrongIdentifiers.append(identifier.chopped(1));
            else
                weak.append(identifier);
        }
        const QString at = item(QString::fromUtf8(test.item));
        for (const QString &more : test.written)
            item(more);
        scan(test.apps, weak);
        // The domains get the uncertain ending and are sorted, so the joined text can be compared
        // with reportedUnder as it stands. Comparing the whole text also shows that no further
        // entry has the item, neither a sure one nor one under another product.
        QStringList expected;
        for (const auto &[domain, reason] : test.shownUnder)
            expected.append(QString::fromUtf8(domain) + QStringLiteral(" (uncertain)"));
        expected.sort();
        EXPECT_EQ(reportedUnder(at), expected.join(QLatin1Char(' ')));
        // reportedUnder takes this lock itself, so the guard comes after the last call to it in
        // the loop.
        const std::lock_guard guard(m_log->lock);
        for (const auto &[domain, reason] : test.shownUnder) {
            // Looks at every report of the domain, so if there are several, each must carry the
            // note for this path. That such a report exists is settled by the comparison above, as
            // this loop alone would pass without one.
            for (const SeparationLog::Files &report : m_log->files) {
                if (report.domain == QString::fromUtf8(domain) + QStringLiteral(" (uncertain)"))
                    EXPECT_EQ(report.notes.value(at), QString::fromUtf8(reason)) << domain;
            }
        }
    }
}

// Each case installs its applications, writes one property list and one bill per receipt, and
// checks where both files go. An entry of the bill is joined to the install prefix: the prefix
// @/Applications with the entry Notes.app stands for the bundle Notes.app in the test's
// Applications folder, the same as the prefix / with the full path in the entry.
TEST_F(AttributionTest, AReceiptGoesWithTheApplicationItsBillOfMaterialsInstalled)
{
    // A receipt's package identifier may name no one; the bill beside it lists what the package
    // installed, below the receipt's install prefix ("@" stands for this test's folder, "-" for
    // a bill that is no bill).
    useShippedRules();
    struct Receipt
    {
        // package serves twice, as the file name of the receipt and as its PackageIdentifier, so
        // the two agree in each case. The entries of bill are relative to prefix; a leading slash
        // that comes in through the @ is taken off before the bill is written.
        const char *package;
        const char *prefix;
        QStringList bill;
        const char *expected; // where both files go; "" for nowhere
    };
    struct Case
    {
        const char *name;
        QList<std::pair<QString, QString>> apps; // installed: file name, identifier
        QStringList identifiers;                 // met by the search, with their preferences
        std::vector<Receipt> receipts;
        const char *preferencesUnder = "";        // where those preferences go
    };
    // The second case decides nothing for three reasons: two installed applications in one bill, a
    // plug-in that is no application, and a bill without contents. In the third, Tide Clock.app is
    // not on disk, but the search met com.rosjor.tideclock, so the receipt joins the remains of
    // com.rosjor. A Notes.app listed in a folder Old is not the installed Notes, and its receipt
    // goes nowhere. In the last, the gone Sync.app has the name of com.acme.notes.sync, an
    // identifier below the installed one, and its receipt goes nowhere too.
    const std::vector<Case> cases = {
        {"the bill lists an installed application's bundle, or a file inside it, under another identifier",
         {{QStringLiteral("Japanese Input"), QStringLiteral("com.google.inputmethod.Japanese")},
          {QStringLiteral("Disk Manager"), QStringLiteral("com.paragon-software.ntfs.fsapp")}},
         {},
         {{"com.google.pkg.JapaneseIME", "/", {QStringLiteral("@/Applications/Japanese Input.app/Contents/Info.plist")},
           "bi:com.google.inputmethod.japanese"},
          {"com.paragon-software.pkg.ntfs", "@/Applications",
           {QStringLiteral("Disk Manager.app/Contents/Resources/ntfs.icns"), QStringLiteral("Library/Filesystems/ufsd_NTFS.fs")},
           "bi:com.paragon-software.ntfs.fsapp"}}},
        {"a bill of two installed applications, of system items only, or no bill, decides nothing",
         {{QStringLiteral("Notes"), QStringLiteral("com.acme.notes")}, {QStringLiteral("Paint"), QStringLiteral("org.brushes.paint")}},
         {},
         {{"com.suites.both", "@/Applications", {QStringLiteral("Notes.app"), QStringLiteral("Paint.app")}, ""},
          {"com.drivers.audio", "/", {QStringLiteral("Library/Audio/Plug-Ins/HAL/Driver.plugin")}, ""},
          {"com.drivers.broken", "@/Applications", {QStringLiteral("-")}, ""}}},
        {"a bill of an application that is gone goes with its product's remains, or is a remain of its own",
         {{QStringLiteral("Notes"), QStringLiteral("com.acme.notes")}},
         {QStringLiteral("com.rosjor.tideclock")},
         {{"com.installers.TC", "/", {QStringLiteral("Applications/Tide Clock.app/Contents/Info.plist")}, "bi:com.rosjor"},
          {"Amazon.Kindle.Previewer.pkg", "/", {QStringLiteral("Applications/Kindle Previewer.app")}, "bi:amazon"},
          {"com.other.notes", "/", {QStringLiteral("Applications/Old/Notes.app")}, ""}},
         "bi:com.rosjor"},
        {"a gone bundle named like a domain below an installed application is no remain of it",
         {{QStringLiteral("Notes"), QStringLiteral("com.acme.notes")}},
         {QStringLiteral("com.acme.notes.sync")},
         {{"com.installers.SY", "/", {QStringLiteral("Applications/Sync.app")}, ""}},
         "bi:com.acme.notes"},
    };
    const QString receipts = modelRoot() + QStringLiteral("/private/var/db/receipts/");
    // The logical path of the test's folder without a slash at its end: a path ending in /x is
    // made first, and its last 2 characters are cut. Prefixes and bills hold logical paths, not
    // places on the test machine's disk.
    const QString here = platform::SystemRoot::toLogical(path(QStringLiteral("x"))).chopped(2);
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        QDir(home(QStringLiteral("Library"))).removeRecursively();
        QDir(path(QStringLiteral("Applications"))).removeRecursively();
        // Receipts lie below the system root, outside the home Library, so they need a removal of
        // their own for each case. Otherwise a bill from the case before would still be there.
        QDir(receipts).removeRecursively();
        m_log = std::make_shared<SeparationLog>();
        m_delegate = std::make_shared<RecordingSeparatorDelegate>(m_log);
        for (const QString &identifier : test.identifiers)
            item(QStringLiteral("Preferences/") + identifier + QStringLiteral(".plist"));
        for (const Receipt &receipt : test.receipts) {
            const QString at = receipts + QString::fromUtf8(receipt.package);
            // plistAt puts modelRoot() in front of a path with a leading slash, so the full path
            // is made logical before it is handed over; the bill below is written at the full path
            // itself.
            plistAt(platform::SystemRoot::toLogical(at) + QStringLiteral(".plist"),
                    {{QStringLiteral("PackageIdentifier"), QString::fromUtf8(receipt.package)},
                     {QStringLiteral("InstallPrefixPath"), QString::fromUtf8(receipt.prefix).replace(QLatin1Char('@'), here)}});
            // With the test's folder at /t, "@/Applications/Notes.app" becomes
            // "/t/Applications/Notes.app" and then loses its first slash, as an entry of a bill is
            // relative to the install prefix. An entry with neither @ nor a leading slash stays as
            // it is.
            QStringList bill;
            for (const QString &listed : receipt.bill)
                bill.append(QString(listed).replace(QLatin1Char('@'), here).remove(QRegularExpression(QStringLiteral("^/"))));
            // A bill given as a single "-" is written as the bare word BOMStore with nothing
            // behind it, which must count as no bill; the others are built from the listed paths.
            writeFile(at + QStringLiteral(".bom"), bill == QStringList{QStringLiteral("-")} ? QByteArray("BOMStore") : demo::billOfMaterials(bill));
        }
        scan(test.apps, test.identifiers);
        // Each identifier met by the search has a preferences file, and this shows where the
        // product itself goes. For cases without identifiers the loop does nothing, and the empty
        // default of preferencesUnder is not used.
        for (const QString &identifier : test.identifiers)
            EXPECT_EQ(reportedUnder(home(QStringLiteral("Library/Preferences/") + identifier + QStringLiteral(".plist"))),
                      QString::fromUtf8(test.preferencesUnder));
        for (const Receipt &receipt : test.receipts) {
            // The property list and the bill of one receipt have to share one fate, so one
            // expectation is checked for both.
            for (const char *suffix : {".plist", ".bom"}) {
                const QString at = receipts + QString::fromUtf8(receipt.package) + QLatin1String(suffix);
                EXPECT_EQ(reportedUnder(at), QString::fromUtf8(receipt.expected)) << receipt.package << suffix;
            }
        }
    }
}

// The link has two steps: the bill lists the installed bundle, and the last part of the package
// identifier then gives that application a further name. A folder in Logs with this whole name is
// expected at the application; in the maker's own folder the same name appears without the maker's
// word in front. The third folder, named for something else of the maker, stays uncertain.
TEST_F(AttributionTest, TheProductAnInstalledApplicationsReceiptNamesNamesItsFiles)
{
    // The package receipt whose bill installed the application names its product otherwise than
    // the bundle does; in the maker's folder the maker's name is left off.
    useShippedRules();
    const QString receipt = modelRoot() + QStringLiteral("/private/var/db/receipts/com.google.pkg.GoogleJapaneseInput");
    plistAt(platform::SystemRoot::toLogical(receipt) + QStringLiteral(".plist"),
            {{QStringLiteral("PackageIdentifier"), QStringLiteral("com.google.pkg.GoogleJapaneseInput")}, {QStringLiteral("InstallPrefixPath"), QStringLiteral("/")}});
    // Here mid(1) cuts the leading slash as well, since the install prefix is / and the bill's
    // entry has to be relative to it: /t becomes t, and the entry begins with t/Applications.
    const QString here = platform::SystemRoot::toLogical(path(QStringLiteral("x"))).chopped(2).mid(1);
    writeFile(receipt + QStringLiteral(".bom"),
              demo::billOfMaterials({here + QStringLiteral("/Applications/Japanese Input Method Editor.app/Contents/Info.plist")}));
    for (const char *folder : {"Logs/GoogleJapaneseInput", "Application Support/Google/JapaneseInput", "Application Support/Google/DriveFS"})
        item(QString::fromUtf8(folder));
    scan({{QStringLiteral("Japanese Input Method Editor"), QStringLiteral("com.google.inputmethod.Japanese")},
          {QStringLiteral("Android File Transfer"), QStringLiteral("com.google.android.mtpviewer")}});
    expectRows({{"Logs/GoogleJapaneseInput", "bi:com.google.inputmethod.japanese"},
                {"Application Support/Google/JapaneseInput", "bi:com.google.inputmethod.japanese"},
                {"Application Support/Google/DriveFS", "bi:com.google.inputmethod.japanese (uncertain)"}});
}

// One application with such a division is installed, so the uncertain entry names just that one;
// with two of them the same cache is expected in both, as a case of the shapes test shows. The
// identifier is in the strong list, and even that does not make the files an entry of their own
// here. It is given in lower case, while the files are spelled ScanWizard.
TEST_F(AttributionTest, AMakerOfACountrysDomainNamedAsAnInstalledApplicationsDivisionIsNeverRemains)
{
    // A maker of a country's domain ("pfu" of "jp.co.pfu") named as an installed application's
    // division ("com.fujitsu.pfu") may be that application's under another identifier: its
    // product's files are no one's for sure (uncertain), never remains.
    m_foundStrongIdentifiers = {QStringLiteral("jp.co.pfu.scanwizard")};
    const std::vector<Row> rows = {
        {"Caches/jp.co.pfu.ScanWizard", "bi:com.fujitsu.pfu.scanhome (uncertain)"},
        {"Saved Application State/jp.co.pfu.ScanWizard.savedState", "bi:com.fujitsu.pfu.scanhome (uncertain)"},
    };
    scanAndExpect(rows, {{QStringLiteral("Scan Home"), QStringLiteral("com.fujitsu.pfu.ScanHome")}});
}

// com.acme.remote is in the strong list and still does not become an entry of its own: its single
// record, a saved state, is expected as uncertain. In the test with com.acme.sketch a strong
// identifier had records in several places and did become one. com.acme.notes.preview comes from
// the weak list and continues the installed identifier by one more component; the application's
// own preferences stay sure beside it.
TEST_F(AttributionTest, BesideTheOnlyInstalledApplicationWhatMayBeItUnderAnotherIdentifierIsNoOnesForSure)
{
    // One saved state of an identifier of the vendor and nothing else (a helper application's,
    // an extension's) and an edition known by nothing but its preferences (the application's own
    // former identifier as often as another edition's) may be the installed application's:
    // uncertain in it, never remains.
    m_foundStrongIdentifiers = {QStringLiteral("com.acme.remote")};
    scanAndExpect({{"Saved Application State/com.acme.Remote.savedState", "bi:com.acme.notes (uncertain)"},
                   {"Preferences/com.acme.notes.preview.plist", "bi:com.acme.notes (uncertain)"},
                   {"Preferences/com.acme.notes.plist", "bi:com.acme.notes"}},
                  {{QStringLiteral("Acme Notes"), QStringLiteral("com.acme.notes")}}, {QStringLiteral("com.acme.notes.preview")});
}

// The same file and the same strong identifier as in the test before, with the installed
// application's path now in m_skipPaths: the expected result changes from uncertain to nowhere.
TEST_F(AttributionTest, BesideOnlyASkippedApplicationALoneRecordOfItsVendorIsInNoList)
{
    // The application the user skipped is installed still: one saved state of its vendor's that
    // may be its own is offered nowhere, neither as remains nor in its list.
    m_foundStrongIdentifiers = {QStringLiteral("com.acme.remote")};
    // Set before scan, which makes the bundle at this very path and then the engine; the two
    // spellings of the path have to match.
    m_skipPaths = {path(QStringLiteral("Applications/Acme Notes.app"))};
    scanAndExpect({{"Saved Application State/com.acme.Remote.savedState", ""}}, {{QStringLiteral("Acme Notes"), QStringLiteral("com.acme.notes")}});
}

// The found identifier org.acme-ide.Viewer is the installed org.acme-ide.Viewer-6 without its
// ending -6, and the saved state is still surely the application's. The bundle's name, Viewer 6,
// carries the same number. The second row, with the full identifier, is the plain case for
// comparison. The hyphen in acme-ide belongs to the vendor's part and is no version.
TEST_F(AttributionTest, TheApplicationsIdentifierWithoutItsVersionIsTheApplications)
{
    // "org.acme.Viewer" beside installed "org.acme.Viewer-6": a version is the product's own.
    scanAndExpect({{"Saved Application State/org.acme-ide.Viewer.savedState", "bi:org.acme-ide.viewer-6"},
                   {"Preferences/org.acme-ide.Viewer-6.plist", "bi:org.acme-ide.viewer-6"}},
                  {{QStringLiteral("Viewer 6"), QStringLiteral("org.acme-ide.Viewer-6")}}, {QStringLiteral("org.acme-ide.Viewer")});
}

// The link here is the bundle's name alone: Darkroom.app has the identifier net.studio.viewer,
// which holds neither org.maker nor the word darkroom. That is enough to keep the file out of the
// remains, but not to give it to the application for sure. org.maker.Cutter matches no installed
// name and is passed as met by the search, so its file is a remain of org.maker, the very entry
// the darkroom file is kept out of.
TEST_F(AttributionTest, AFileWhoseIdentifiersProductIsAnInstalledApplicationsNameIsNeverRemains)
{
    // "org.maker.darkroom.plist" where installed "Darkroom" has an identifier of another maker:
    // no one's for sure; the maker's other product stays remains.
    scanAndExpect({{"Preferences/org.maker.darkroom.plist", "bi:net.studio.viewer (uncertain)"},
                   {"Preferences/org.maker.Cutter.plist", "bi:org.maker"}},
                  {{QStringLiteral("Darkroom"), QStringLiteral("net.studio.viewer")}}, {QStringLiteral("org.maker.Cutter")});
}

// Two things come together in the sure rows: the maker part com.maker is the same, and the next
// component begins with the bundle's name. The helper's folder has its role glued to that name
// without a separator. No identifiers are passed, so the file names alone carry the evidence, and
// the third row is the installed identifier as it stands.
TEST_F(AttributionTest, TheMakersIdentifierWithTheApplicationsNameIsItsOwn)
{
    // "com.maker.Gitfox" beside installed "Gitfox" of the identifier "com.maker.Gitfox-retail":
    // the maker's domain with the application's name (or its role) is the application's; with
    // another name it is not.
    scanAndExpect({{"Caches/com.maker.Gitfox", "bi:com.maker.gitfox-retail"},
                   {"Application Support/com.maker.GitfoxHelper", "bi:com.maker.gitfox-retail"},
                   {"Preferences/com.maker.Gitfox-retail.plist", "bi:com.maker.gitfox-retail"}},
                  {{QStringLiteral("Gitfox"), QStringLiteral("com.maker.Gitfox-retail")}});
}

TEST_F(AttributionTest, AMakersFolderIsNeverTheRemainsOfADeletedProductNamedByTheSameWord)
{
    // "Bel Gal" and "Belgal" name the maker "com.belgal" of installed River Sketch as much as the
    // deleted "com.verbel.Belgal" of another maker: no one's for sure, never remains; what the
    // deleted product's identifier names stays its remains.
    m_foundStrongIdentifiers = {QStringLiteral("com.verbel.belgal")};
    scanAndExpect({{"Application Support/Bel Gal", "bi:com.belgal.riversketch (uncertain)"},
                   {"Application Support/Belgal", "bi:com.belgal.riversketch (uncertain)"},
                   {"Caches/com.verbel.Belgal", "bi:com.verbel.belgal"},
                   {"Saved Application State/com.verbel.Belgal.savedState", "bi:com.verbel.belgal"}},
                  {{QStringLiteral("River Sketch"), QStringLiteral("com.belgal.riversketch")},
                   {QStringLiteral("Bright Reader"), QStringLiteral("com.verbel.BrightReader")}},
                  {QStringLiteral("com.verbel.Belgal")});
}

// The search met three identifiers of the vendor: two with names unlike the application's, and
// NotesLink, which begins with its last word. Each is expected as uncertain in every place it has
// records in, two places or three. com.acme.sketch in an earlier test was a strong identifier and
// became an entry of its own; the ones here are all weak, and no folder in Application Support
// bears their names.
TEST_F(AttributionTest, RecordsUnderAnotherIdentifierOfTheMakerAreUncertainForItsInstalledApplication)
{
    // Caches and HTTP storage are kept under the running process's own main bundle identifier,
    // but a helper of the installed application runs under one of its own too: records of an
    // identifier no installed bundle carries, beside the maker's installed application, show no
    // deleted product. They are uncertain for the application, whatever their kinds, and never
    // remains, nor an entry of their own; so are those of a product holding the installed one's
    // name.
    const std::vector<Row> rows = {
        {"Preferences/com.acme.Explorer.plist", "bi:com.acme.notes (uncertain)"},
        {"Caches/com.acme.Explorer", "bi:com.acme.notes (uncertain)"},
        {"HTTPStorages/com.acme.Explorer", "bi:com.acme.notes (uncertain)"},
        {"Preferences/com.acme.Lantern.plist", "bi:com.acme.notes (uncertain)"},
        {"Caches/com.acme.Lantern", "bi:com.acme.notes (uncertain)"},
        {"Caches/com.acme.NotesLink", "bi:com.acme.notes (uncertain)"},
        {"HTTPStorages/com.acme.NotesLink", "bi:com.acme.notes (uncertain)"},
        {"Preferences/com.acme.notes.plist", "bi:com.acme.notes"},
    };
    scanAndExpect(rows, {{QStringLiteral("Acme Notes"), QStringLiteral("com.acme.notes")}},
                  {QStringLiteral("com.acme.Explorer"), QStringLiteral("com.acme.Lantern"), QStringLiteral("com.acme.NotesLink")});
}

// Two identifiers that the search met can explain the folder Nevpra: com.lumquinsel.nevpra and
// io.nevpra.SilverWriter. The second has no file in this test and is there to give the name
// another possible owner. The folder is expected nowhere, and the preferences file stays uncertain
// for Signal Mail instead of turning into a remain because a folder of its name exists.
TEST_F(AttributionTest, AMakersLoneRecordBesideItsInstalledApplicationIsNoDeletedProductWhateverFolderNamesIt)
{
    // A preferences file under the maker of an installed application, of an identifier no bundle
    // carries, may be that application's helper's: a folder named as its product ("Nevpra", also
    // the name of another maker whose products are gone) makes it no deleted product's remains.
    const std::vector<Row> rows = {
        {"Preferences/com.lumquinsel.nevpra.plist", "bi:com.lumquinsel.signalmail (uncertain)"},
        {"Preferences/com.lumquinsel.SignalMail.plist", "bi:com.lumquinsel.signalmail"},
        {"Application Support/Nevpra", ""},
    };
    scanAndExpect(rows, {{QStringLiteral("Signal Mail"), QStringLiteral("com.lumquinsel.SignalMail")}},
                  {QStringLiteral("com.lumquinsel.nevpra"), QStringLiteral("io.nevpra.SilverWriter")});
}

// Orbit is a component of io.orbit.Orbit, which is strong, and of website.orbit.Orbit from the
// weak list; the folder goes to the strong one's entry, while the other's preferences stay at
// bi:website. Lamp comes from com.lantern and org.glow, two makers, so its folder goes nowhere
// though each preferences file has its entry. Notes is the last component of com.studio.Notes and
// of the installed com.acme.notes, and its folder is left alone as well.
TEST_F(AttributionTest, WhatNoSeparatorPlacedNamedAsOneDeletedProductsComponentIsItsRemains)
{
    // A folder named as a deleted product's own component goes with it also where the product's
    // identifier is there under two top domains of the same maker (one product, renamed).
    // Named as the products of two makers, or as an installed application's identifier spells
    // it, it names no one here.
    m_foundStrongIdentifiers = {QStringLiteral("io.orbit.Orbit")};
    const std::vector<Row> rows = {
        {"Saved Application State/io.orbit.Orbit.savedState", "bi:io.orbit.orbit"},
        {"Preferences/website.orbit.Orbit.plist", "bi:website"},
        {"Application Support/Orbit", "bi:io.orbit.orbit"},
        {"Preferences/com.lantern.Lamp.plist", "bi:com.lantern"},
        {"Preferences/org.glow.Lamp.plist", "bi:org.glow"},
        {"Application Support/Lamp", ""},
        {"Preferences/com.studio.Notes.plist", "bi:com.studio"},
        {"Application Support/Notes", ""},
    };
    scanAndExpect(rows, {{QStringLiteral("Acme Notes"), QStringLiteral("com.acme.notes")}},
                  {QStringLiteral("website.orbit.Orbit"), QStringLiteral("com.lantern.Lamp"), QStringLiteral("org.glow.Lamp"),
                   QStringLiteral("com.studio.Notes")});
}

// The rules are replaced as a whole, not extended, because the Caches rule has to differ: it
// treats the help viewer's folder apart, and that folder's Generated folder gets a rule of its
// own. CrashReporter is a place the default set lacks. Neither record holds the identifier
// org.tideclock.TideClock: one has the product's name before an underscore, the other has it
// before a version and further words, as in "TideClock 2 Help*2.1".
TEST_F(AttributionTest, ACrashRecordAndAHelpBookOfADeletedProductGoWithItsRemains)
{
    // A crash record begins with its process's name and the help viewer's cache with the
    // application's: a deleted product's own component (its maker of the same name above it)
    // places them with that product, and an installed application's name with no deleted one.
    m_kbBody = QByteArrayLiteral(R"(<rules>
  <rule path="~/Library/Application Support/CrashReporter" deep="1"><f deep="1" type="file" nameSuffix=".plist" group="crash-reports"/></rule>
  <rule path="~/Library/Caches" deep="1"><f deep="1" group="caches" goDeeper="no"/><f deep="1" name="com.apple.helpd" separate="no"/></rule>
  <rule path="~/Library/Caches/com.apple.helpd/Generated" deep="1"><f deep="1" group="caches" goDeeper="no"/></rule>
  <rule path="~/Library/Preferences" deep="1"><f deep="1" type="file" nameSuffix=".plist" group="preferences"/></rule>
  <rule path="~/Library/Saved Application State" deep="1"><f deep="1" nameSuffix=".savedState" group="caches" goDeeper="no"/></rule>
</rules>)");
    // The one identifier is strong, and none is passed to scanAndExpect, so the deleted product is
    // known from it and from the two rows spelled with the full identifier.
    m_foundStrongIdentifiers = {QStringLiteral("org.tideclock.TideClock")};
    const std::vector<Row> rows = {
        {"Saved Application State/org.tideclock.TideClock.savedState", "bi:org.tideclock.tideclock"},
        {"Preferences/org.tideclock.TideClock.plist", "bi:org.tideclock.tideclock"},
        {"Application Support/CrashReporter/TideClock_8C1F3A2E-5B7D-4E90-A6C2-1D3F5E7A9B0C.plist", "bi:org.tideclock.tideclock"},
        {"Caches/com.apple.helpd/Generated/TideClock 2 Help*2.1", "bi:org.tideclock.tideclock"},
        {"Preferences/com.acme.notes.plist", "bi:com.acme.notes"},
    };
    scanAndExpect(rows, {{QStringLiteral("Acme Notes"), QStringLiteral("com.acme.notes")}});
}

// The body can hold more than the rules, so the domains element is appended after the closing
// rules tag. It marks org as a common top domain, under which org.vaultkeeper reads as a top
// domain and a product, not as a maker without one. No identifier is passed to the scan. The
// folder VaultKeeper matches the component vaultkeeper with case aside, and the last row shows
// that the installed application keeps its own file.
TEST_F(AttributionTest, ARecordNamedByATopDomainAndAProductIsThatDeletedProductsRemains)
{
    // "org.vaultkeeper.plist" is an application's identifier of two parts: with nothing else
    // naming it, its record and a folder of the product's name are that deleted product's (a top
    // domain is a common one no maker owns).
    m_kbBody += QByteArrayLiteral(R"(<domains><d v="org" domain="y"/></domains>)");
    const std::vector<Row> rows = {
        {"Preferences/org.vaultkeeper.plist", "bi:org.vaultkeeper"},
        {"Caches/org.vaultkeeper", "bi:org.vaultkeeper"},
        {"Application Support/VaultKeeper", "bi:org.vaultkeeper"},
        {"Preferences/com.acme.notes.plist", "bi:com.acme.notes"},
    };
    scanAndExpect(rows, {{QStringLiteral("Acme Notes"), QStringLiteral("com.acme.notes")}});
}

TEST_F(AttributionTest, ALaunchJobOfAGoneApplicationIsItsProductsRemains)
{
    // A launch job whose program lies in a bundle that is gone, named as the product its label
    // gives, shows that deleted product; one whose bundle has another name shows no product.
    m_kbBody.replace("</rules>", R"(<rule path="~/Library/LaunchAgents" deep="1"><f deep="1" type="file" nameSuffix=".plist" group="login-items"/></rule></rules>)");
    // Writes a job file named by its label, with the program as its one argument. The label stands
    // in the file name and in the Label key, and the program is a path that nothing has to exist
    // at.
    const auto job = [this](const QString &label, const QString &program) {
        plistAt(QStringLiteral("LaunchAgents/%1.plist").arg(label),
                {{QStringLiteral("Label"), label}, {QStringLiteral("ProgramArguments"), QStringList{program}}});
    };
    job(QStringLiteral("com.toolworks.lathe.updatecheck"), QStringLiteral("/Applications/Lathe.app/Contents/MacOS/Lathe"));
    job(QStringLiteral("com.toolworks.lathe.sync"), QStringLiteral("/Applications/Lathe.app/Contents/Resources/sync"));
    job(QStringLiteral("com.toolworks.mill.helper"), QStringLiteral("/Applications/Grinder.app/Contents/MacOS/Grinder"));
    scan({{QStringLiteral("Acme Notes"), QStringLiteral("com.acme.notes")}});
    expectPlaced({{"LaunchAgents/com.toolworks.lathe.updatecheck.plist", "bi:com.toolworks.lathe"},
                  {"LaunchAgents/com.toolworks.lathe.sync.plist", "bi:com.toolworks.lathe"},
                  {"LaunchAgents/com.toolworks.mill.helper.plist", ""}});
}


// Just the places element differs between the cases: the rule that makes the scan look into
// ~/Library/Quills is in each of them. So where the expectation is empty, the folder is still in a
// scanned place but does not count as a second kind. The two rows of a case share one expectation,
// so without that second kind the folder in Application Support gets no entry either.
TEST_F(AttributionTest, ThePlacesOfTheLibraryAreTheOnesTheRuleDocumentNames)
{
    // "Kettle" in Application Support and in a place only the rule document names is in two
    // kinds of places, one deleted product's remains; where the document does not name that
    // place, or names it shared by design, the name is in one kind only and names no one.
    struct Case
    {
        const char *what;
        const char *quills; // the document's place of the second folder, or none
        const char *expected;
    };
    const Case cases[] = {
        {"a place of a product's data", R"(<place path="~/Library/Quills" holds="product-data" group="application-support"><record by="name"/></place>)",
         "bi:kettle"},
        {"a place of a process's records", R"(<place path="~/Library/Quills" holds="process-records" group="caches"><record/></place>)",
         "bi:kettle"},
        {"a place shared by design", R"(<place path="~/Library/Quills" holds="shared" group="containers"/>)", ""},
        {"no such place", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The Library is not cleared between the cases, as each writes the same two folders again;
        // the log and the delegate are new, so each result comes from its own scan.
        m_log = std::make_shared<SeparationLog>();
        m_delegate = std::make_shared<RecordingSeparatorDelegate>(m_log);
        // Starts from a fresh copy of kLibraryRules each time, because replacing the tag in
        // m_kbBody would add the Quills rule again with each case. The places element follows the
        // rules and closes after the case's own place; with an empty quills it holds Application
        // Support alone.
        m_kbBody = QByteArray(kLibraryRules).replace(
                       "</rules>", R"(<rule path="~/Library/Quills" deep="1"><f deep="1" group="application-support" goDeeper="no"/></rule></rules>)")
                   + R"(<places>
  <place path="~/Library/Application Support" holds="product-data" group="application-support"><record by="name"/></place>
  )" + c.quills + "</places>";
        scanAndExpect({{"Application Support/Kettle", c.expected}, {"Quills/Kettle", c.expected}},
                      {{QStringLiteral("Acme Notes"), QStringLiteral("com.acme.notes")}});
    }
}

// The entry takes the joined form of the name in lower case: "Tide Watch" and "TideWatch" meet in
// bi:tidewatch, a domain without a dot since no identifier is known. The saved state gives Quarry
// without its suffix. Kettle is in one place and gets no entry. Notes Sync and Acme Archive are in
// two places each and still get none: the words Notes and Acme belong to the installed
// application's name.
TEST_F(AttributionTest, ANameInTwoKindsOfLibraryPlacesIsADeletedProductsRemains)
{
    // A name no identifier gives, in two kinds of places of the Library ("Tide Watch" in
    // Application Support and Caches, "Quarry" by its saved state), is one deleted product's:
    // one entry of that name. In one place only, or holding a word of an installed application's
    // name ("Notes Sync" beside Acme Notes), or an installed application's maker's ("Acme
    // Archive"), it names no one.
    const std::vector<Row> rows = {
        {"Application Support/Tide Watch", "bi:tidewatch"},
        {"Caches/TideWatch", "bi:tidewatch"},
        {"Application Support/Kettle", ""},
        {"Saved Application State/Quarry.savedState", "bi:quarry"},
        {"Application Support/Quarry", "bi:quarry"},
        {"Caches/Notes Sync", ""},
        {"HTTPStorages/NotesSync", ""},
        {"Application Support/Acme Archive", ""},
        {"Caches/AcmeArchive", ""},
        {"Preferences/com.acme.notes.plist", "bi:com.acme.notes"},
    };
    scanAndExpect(rows, {{QStringLiteral("Acme Notes"), QStringLiteral("com.acme.notes")}});
}


// Both ways to a deleted product are covered: paperleaf comes from a strong identifier, quarry is
// itself an entry made from a name in two places, and each draws in a further folder that begins
// with its word. The separator matters: "paperleaf-reader" goes on after a hyphen, "Paperleafing"
// goes on with letters and is left alone. "Paperleaf Notes" holds the installed application's
// word, and "Lamp Shades" could follow either of two Lamps, so neither has an entry.
TEST_F(AttributionTest, WhatIsNamedAsADeletedProductsFoundRemainsJoinsThem)
{
    // A name with no dot that the remains found of one deleted product go by, whole or as its
    // first words with more after them, joins those remains wherever it lies: the product's own
    // component ("paperleaf-reader" of "xyz.paperleaf.Paperleaf") or the name of a folder already
    // there ("Quarry Backup" beside Quarry's). Glued to more letters, holding a word of an
    // installed application's name, or named as two deleted products, it names no one.
    m_foundStrongIdentifiers = {QStringLiteral("xyz.paperleaf.Paperleaf")};
    const std::vector<Row> rows = {
        {"Saved Application State/xyz.paperleaf.Paperleaf.savedState", "bi:xyz.paperleaf.paperleaf"},
        {"Preferences/xyz.paperleaf.Paperleaf.plist", "bi:xyz.paperleaf.paperleaf"},
        {"Application Support/paperleaf-reader", "bi:xyz.paperleaf.paperleaf"},
        {"Caches/Paperleaf Updater", "bi:xyz.paperleaf.paperleaf"},
        {"Application Support/Paperleafing", ""},
        {"HTTPStorages/Paperleaf Notes", ""},
        {"Saved Application State/Quarry.savedState", "bi:quarry"},
        {"Application Support/Quarry", "bi:quarry"},
        {"Caches/Quarry Backup", "bi:quarry"},
        {"Preferences/com.lantern.Lamp.plist", "bi:com.lantern"},
        {"Preferences/org.glow.Lamp.plist", "bi:org.glow"},
        {"Application Support/Lamp Shades", ""},
        {"Preferences/com.acme.notes.plist", "bi:com.acme.notes"},
    };
    scanAndExpect(rows, {{QStringLiteral("Acme Notes"), QStringLiteral("com.acme.notes")}},
                  {QStringLiteral("com.lantern.Lamp"), QStringLiteral("org.glow.Lamp")});
}

// Harbor Meet and Meet Harbor hold the same words in the same two places, so the order decides:
// the first begins with a free word and makes an entry, the second begins with Meet, as the name
// MeetingDock does. For Paperleaf the second word decides: Meet leaves the folder with Paperleaf,
// Meeting makes it uncertain in both products, and Tealsoft, the maker in
// com.tealsoft.meetingdock, leaves it with no one.
TEST_F(AttributionTest, ANameGoesOnWithAnyWordsAfterTheOneItBeginsWith)
{
    // A name is like an installed application's by its whole and by the first word of four
    // letters or more it begins with; a word after that ("Meet" of "Harbor Meet", held in
    // installed MeetingDock's name) is any product's to use: the name still joins a deleted
    // product's remains, or makes an entry of its own in two places. Beginning with such a word,
    // or holding an installed name whole (its maker's "Tealsoft"), it names no one. A word that is
    // an installed name's own ("Meeting" of MeetingDock) is that application's claim, which a
    // deleted product never outranks: uncertain for it, and shown apart in the deleted one's.
    m_foundStrongIdentifiers = {QStringLiteral("xyz.paperleaf.Paperleaf")};
    const std::vector<Row> rows = {
        {"Application Support/Harbor Meet", "bi:harbormeet"},
        {"Caches/Harbor Meet", "bi:harbormeet"},
        {"Application Support/Meet Harbor", ""},
        {"Caches/Meet Harbor", ""},
        {"Preferences/xyz.paperleaf.Paperleaf.plist", "bi:xyz.paperleaf.paperleaf"},
        {"Application Support/Paperleaf Meet", "bi:xyz.paperleaf.paperleaf"},
        {"Caches/Paperleaf Meeting", "bi:com.tealsoft.meetingdock (uncertain) bi:xyz.paperleaf.paperleaf (uncertain)"},
        {"HTTPStorages/Paperleaf Tealsoft", ""},
        {"Preferences/com.acme.notes.plist", "bi:com.acme.notes"},
    };
    scanAndExpect(rows, {{QStringLiteral("Acme Notes"), QStringLiteral("com.acme.notes")},
                         {QStringLiteral("MeetingDock"), QStringLiteral("com.tealsoft.meetingdock")}});
}

// PaperleafInsiders without its ending Insiders is Paperleaf, so the folder "Paperleaf" and, with
// a word more, "Paperleaf Helper" join the entry, whose domain keeps the full identifier. Tidepool
// is a strong identifier of one component, with the folder as its one row. Driftwood has the same
// kind of folder and no identifier, so the strong reference is what sets the two apart.
TEST_F(AttributionTest, ADeletedProductGoesByItsNameWithoutItsChannelAndByAStrongReference)
{
    // A deleted product's component gives its name without the release channel glued to its end
    // ("Paperleaf" of "PaperleafInsiders"), and a product the system knew ran goes by its name
    // before any file is placed there ("Tidepool"): a folder of that name, in one place only,
    // joins it. A name no remains go by names no one.
    m_foundStrongIdentifiers = {QStringLiteral("xyz.brightwork.PaperleafInsiders"), QStringLiteral("Tidepool")};
    const std::vector<Row> rows = {
        {"Preferences/xyz.brightwork.PaperleafInsiders.plist", "bi:xyz.brightwork.paperleafinsiders"},
        {"Application Support/Paperleaf", "bi:xyz.brightwork.paperleafinsiders"},
        {"Caches/Paperleaf Helper", "bi:xyz.brightwork.paperleafinsiders"},
        {"Application Support/Tidepool", "bi:tidepool"},
        {"Application Support/Driftwood", ""},
        {"Preferences/com.acme.notes.plist", "bi:com.acme.notes"},
    };
    scanAndExpect(rows, {{QStringLiteral("Acme Notes"), QStringLiteral("com.acme.notes")}});
}

// The shared folder is tried in three ways: a folder right in it, the same with a further word,
// and one in the Application Support of its Library. In the updaters' folder paperleaf-updater
// joins a known product, while driftwood-cache has none to join. Inkwell and Saltmarsh have no
// identifier; each stands once in a folder of the home's own and once in the Library, in
// Application Support or in Logs, and so becomes an entry.
TEST_F(AttributionTest, TheSharedFolderTheUpdatersCachesAndTheHomesOwnFoldersHoldNamedRemains)
{
    // The shipped rules look into the folder every user shares ("/Users/Shared/<name>", its
    // Library's Application Support) and into Application Support's caches folder of the
    // updaters ("<name>-updater"); a folder there named as a deleted product's remains joins
    // them. A home folder of an application's own ("~/.name", "~/.config/name") counts as a
    // place of its own beside the Library's: a name in one of them and in Application Support
    // makes an entry. The shared folder's Library, and a name in one place only, name no one.
    useShippedRules();
    m_foundStrongIdentifiers = {QStringLiteral("xyz.paperleaf.Paperleaf")};
    // Paths are counted from the home folder here, or from the system root with a leading slash,
    // because some of the places lie outside the Library. An empty brace stands for a path that
    // must not be reported.
    struct Place
    {
        QString relative; // below the home folder; "/…" below the system root
        QString expected;
    };
    const QString paperleaf = QStringLiteral("bi:xyz.paperleaf.paperleaf");
    const std::vector<Place> places = {
        {QStringLiteral("Library/Preferences/xyz.paperleaf.Paperleaf.plist"), paperleaf},
        {QStringLiteral("Library/Application Support/Paperleaf"), paperleaf},
        {QStringLiteral("/Users/Shared/Paperleaf"), paperleaf},
        {QStringLiteral("/Users/Shared/Paperleaf Library"), paperleaf},
        {QStringLiteral("/Users/Shared/Library/Application Support/Paperleaf"), paperleaf},
        {QStringLiteral("/Users/Shared/Library"), {}},
        {QStringLiteral("Library/Application Support/Caches/paperleaf-updater"), paperleaf},
        {QStringLiteral("Library/Application Support/Caches/driftwood-cache"), {}},
        {QStringLiteral(".inkwell"), QStringLiteral("bi:inkwell")},
        {QStringLiteral("Library/Application Support/Inkwell"), QStringLiteral("bi:inkwell")},
        {QStringLiteral(".config/saltmarsh"), QStringLiteral("bi:saltmarsh")},
        {QStringLiteral("Library/Logs/Saltmarsh"), QStringLiteral("bi:saltmarsh")},
        {QStringLiteral(".lonely-tool"), {}},
    };
    const auto pathOf = [](const Place &place) {
        return place.relative.startsWith(QLatin1Char('/')) ? modelRoot() + place.relative : home(place.relative);
    };
    // Just a name ending in .plist becomes a file; each other place becomes a folder through the
    // file inside it. /Users/Shared/Library gets such a file too, beside the Application Support
    // folder made by the place before it.
    for (const Place &place : places) {
        if (place.relative.endsWith(QLatin1String(".plist")))
            writeFile(pathOf(place), "x");
        else
            writeFile(pathOf(place) + QStringLiteral("/data"), "x");
    }
    scan({{QStringLiteral("Acme Notes"), QStringLiteral("com.acme.notes")}});
    for (const Place &place : places)
        EXPECT_EQ(reportedUnder(pathOf(place)), place.expected) << qPrintable(place.relative);
}

// "Driftwood Updater" has the role of a component the shipped document knows but no word of that
// component's maker, so the role alone must not carry it there. The same name in lower case with a
// hyphen is checked in the updaters' folder. The third row has the same role with the maker's name
// in front and is expected at the maker's one installed application.
TEST_F(AttributionTest, ANameOfAnUnknownProductAndARoleIsNoComponentsOfThatRole)
{
    // The shipped rules know shared components by a role ("org.mozilla.updater"): a folder of a
    // product no one knows with that role after its name ("Driftwood Updater") carries nothing
    // of the component's maker and names no one, neither the component nor its maker's
    // installed application. Named by the maker, it is the maker's still.
    useShippedRules();
    const std::vector<Row> rows = {
        {"Caches/Driftwood Updater", ""},
        {"Application Support/Caches/driftwood-updater", ""},
        {"Caches/Mozilla Updater", "bi:org.mozilla.lanternfox"},
        {"Preferences/org.mozilla.lanternfox.plist", "bi:org.mozilla.lanternfox"},
    };
    scanAndExpect(rows, {{QStringLiteral("Lanternfox"), QStringLiteral("org.mozilla.lanternfox")}});
}

} // namespace
} // namespace purgo::test
