// Search rules walking small fixture trees.
#include "engine/kb/core/KBXMLDocument.h"
#include "engine/kb/core/SearchRule.h"
#include "engine/kb/core/tests/KbCoreTestSupport.h"
#include "engine/kb/domains/MutableSystemSkipList.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

namespace purgo {
namespace {

// Builds a tree under a root of its own, so "/" in a rule means m_root and "~" means m_home. A
// test creates its files with touch(), makes rules from XML with rules(), walks one with run() and
// reads the recorded calls.
class SearchRuleTest : public test::RootFixture
{
protected:
    /// The rules of a `<rules>` body.
    std::vector<std::shared_ptr<SearchRule>> rules(const QByteArray &body)
    {
        // Replaces the document of an earlier call in the same test.
        m_doc = KBXMLDocument::make(test::document("<rules>" + body + "</rules>"));
        // ASSERT_NE cannot be used in a function that returns a value. The check therefore goes on
        // after a failure, and the test for null below keeps the parse failure from becoming a
        // crash.
        EXPECT_NE(m_doc, nullptr);
        std::vector<std::shared_ptr<SearchRule>> list;
        if (m_doc)
            m_doc->rules()->iterateRules([&](const KBXMLRule &r) {
                // Rules that make() refuses leave no gap, so an index into the list counts the
                // rules made, not the elements written.
                if (auto rule = SearchRule::make(r))
                    list.push_back(rule);
            });
        return list;
    }

    /// Runs one rule against the fixture tree (trees loaded fresh, no skip list).
    std::shared_ptr<test::RecordingSeparator> run(SearchRule &rule, bool accept = true)
    {
        auto separator = std::make_shared<test::RecordingSeparator>();
        // The one answer given for every item handed over. With false no item is taken, which is
        // how a test sees what refusal does to parents.
        separator->accept = accept;
        // The factory reads the tree from disk each time it is called, so a test may change the
        // files between two runs.
        rule.findDependenciesForSeparator(*separator, nullptr, [](const QString &path, qint64 deep) {
            return FileItem::createTreeForPath(path, int(deep), nullptr);
        });
        return separator;
    }

    std::unique_ptr<KBXMLDocument> m_doc;
};

// Of five elements the third has no path and is dropped. That makes list[2] the fourth element,
// "~/Library/Logs/", and list[3] the fifth, "~".
TEST_F(SearchRuleTest, PathsAndRootFlag)
{
    const auto list = rules(R"(<rule path="~/Library/Caches" deep="1"/><rule path="/Library/Caches"/><rule deep="1"/>
                              <rule path="~/Library/Logs/"/><rule path="~"/>)");
    ASSERT_EQ(list.size(), 4u) << "a rule without a path is not made";
    EXPECT_EQ(list[2]->path(), m_home + QStringLiteral("/Library/Logs")) << "the same folder as without the slash";
    EXPECT_EQ(list[3]->path(), m_home);
    EXPECT_FALSE(list[3]->isRootPath());
    EXPECT_EQ(list[0]->path(), m_home + QStringLiteral("/Library/Caches"));
    // The flag follows how the path is written, with "/" or with "~", not where it leads: both lie
    // under m_root.
    EXPECT_FALSE(list[0]->isRootPath());
    EXPECT_EQ(list[0]->deep(), 1);
    EXPECT_EQ(list[1]->path(), m_root + QStringLiteral("/Library/Caches"));
    EXPECT_TRUE(list[1]->isRootPath());
    EXPECT_EQ(list[1]->sourcePath(), QStringLiteral("/Library/Caches"));
    // No "deep" attribute reads as -1, which sets no limit on the depth.
    EXPECT_EQ(list[1]->deep(), -1);
}

// A ".." that would climb above the fixture's root is dropped, so a rule cannot name a folder
// outside the tree it is resolved in.
TEST_F(SearchRuleTest, ParentComponentsInRulePathsStayInsideTheTree)
{
    const auto list = rules(R"(<rule path="~/../../../../etc"/><rule path="/../../etc"/>
                              <rule path="/Library/../../../Users/./ann/../../../private"/><rule path="~/Library/../Logs"/>
                              <rule path="~x/../../../../../../etc"/>)");
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0]->path(), m_root + QStringLiteral("/etc"));
    EXPECT_EQ(list[1]->path(), m_root + QStringLiteral("/etc"));
    // Step by step: "Library" and the first ".." cancel out, the next two are dropped at the root,
    // "Users" and "ann" are undone by two more, the last is dropped again, and "private" is left.
    EXPECT_EQ(list[2]->path(), m_root + QStringLiteral("/private"));
    // This one stays within the home folder, so it is resolved in the ordinary way and nothing is
    // dropped.
    EXPECT_EQ(list[3]->path(), m_home + QStringLiteral("/Logs"));
    EXPECT_EQ(list[4]->path(), m_root + QStringLiteral("/etc")) << "the home folder followed by the text, then cleaned";
    // The text begins with "~", so the flag stays false even though the cleaned path is no longer
    // below the home folder.
    EXPECT_FALSE(list[4]->isRootPath());
}

// Depth 1 is what lies directly in the rule's path. The filters are read in order and a later
// match overrides an earlier one, so Special.plist gets 10 from the first and then 8 from the
// second.
TEST_F(SearchRuleTest, FiltersDecideByDepthKindAndName)
{
    touch(QStringLiteral("~/L/com.example.a.plist"));
    touch(QStringLiteral("~/L/com.example.a.lockfile"));
    touch(QStringLiteral("~/L/Folder/inner.plist"));
    touch(QStringLiteral("~/L/Tool.app/Contents/Info.plist"));
    touch(QStringLiteral("~/L/Special.plist"));
    const auto list = rules(R"(<rule path="~/L" deep="-1">
        <f deep="1" type="file" nameSuffix=".plist" group="preferences"/>
        <f deep="1" name="Special.plist" group="caches"/>
        <f deep="1" type="folder" namePrefix="Fol" group="application-support"/>
        <f deep="1" type="package" group="binaries" goDeeper="no"/>
      </rule>)");
    ASSERT_EQ(list.size(), 1u);
    const auto separator = run(*list[0]);
    std::map<QString, std::int32_t> groups;
    QStringList parents;
    for (const test::SeparatorCall &call : separator->calls()) {
        // The walked tree is reported as well, under the rule's own path. It is checked and set
        // aside, as it is no collected item.
        if (call.kind == test::SeparatorCall::Tree) {
            EXPECT_EQ(call.path, at(QStringLiteral("~/L")));
            continue;
        }
        groups[call.path.mid(at(QStringLiteral("~/L/")).size())] = call.group;
        // Only items directly in the rule's folder are collected here, and that folder is never a
        // parent itself, so the list must stay empty.
        if (call.kind == test::SeparatorCall::Parent && !call.parentPath.isEmpty())
            parents << call.path;
    }
    // Files that no filter matches are not handed over: com.example.a.lockfile has the wrong
    // suffix, and inner.plist and Info.plist lie deeper than 1.
    const std::map<QString, std::int32_t> expected = {
        {QStringLiteral("com.example.a.plist"), 10},
        {QStringLiteral("Special.plist"), 8},            // the later filter wins
        {QStringLiteral("Folder"), 3},
        {QStringLiteral("Tool.app"), 0},                 // a package matches type 3, not type 2
    };
    EXPECT_EQ(groups, expected) << "the deep-1 filters leave the folder's contents alone";
    EXPECT_TRUE(parents.isEmpty());
}

// Box is collected by the first filter. Sub lies at depth 2 and matches none, yet the walk still
// enters it, so b.log is reached and gets Box as its parent. Closed matches two filters, and the
// later one forbids going deeper.
TEST_F(SearchRuleTest, AcceptedFolderBecomesTheParentOfItsContents)
{
    touch(QStringLiteral("~/L/Box/a.log"));
    touch(QStringLiteral("~/L/Box/Sub/b.log"));
    touch(QStringLiteral("~/L/Closed/c.log"));
    const auto list = rules(R"(<rule path="~/L">
        <f deep="1" type="folder" group="logs"/>
        <f name="Closed" group="logs" goDeeper="no"/>
        <f nameSuffix=".log" group="logs"/>
      </rule>)");
    const auto accepted = run(*list[0]);
    // Holds just the items reported with the parent form of the call; an empty value is an item
    // without a parent.
    std::map<QString, QString> parentOf;
    for (const test::SeparatorCall &call : accepted->calls()) {
        if (call.kind == test::SeparatorCall::Parent)
            parentOf[call.path] = call.parentPath;
    }
    EXPECT_EQ(parentOf[at(QStringLiteral("~/L/Box/a.log"))], at(QStringLiteral("~/L/Box")));
    EXPECT_EQ(parentOf[at(QStringLiteral("~/L/Box/Sub/b.log"))], at(QStringLiteral("~/L/Box")))
        << "an uncollected folder keeps its parent's item";
    // Asks with count() because operator[] would insert the missing path and return an empty
    // parent, which looks the same as an item without one.
    EXPECT_EQ(parentOf.count(at(QStringLiteral("~/L/Closed/c.log"))), 0u) << "goDeeper other than yes stops the walk";
    EXPECT_EQ(parentOf[at(QStringLiteral("~/L/Closed"))], QString());

    // The same rule object is walked a second time, so a walk must leave nothing in it that
    // changes the next one.
    const auto refused = run(*list[0], false);
    for (const test::SeparatorCall &call : refused->calls())
        EXPECT_TRUE(call.parentPath.isEmpty()) << "a refused item never becomes a parent: " << call.path.toStdString();
}

TEST_F(SearchRuleTest, TheParentOfEveryItemIsItsNearestAcceptedEnclosingItemWhenTheWalkComesFirst)
{
    // Generated trees, a rule that separates folders and files at every depth (some as system
    // items, some under a domain), and a separator that accepts some items and refuses others.
    // The walk finds everything before the separator hears of anything; handed over, each item
    // placed by the separator comes with the item of its nearest enclosing folder that the
    // separator accepted (of any kind), or none.
    class Choosy final : public SearchRuleSeparator
    {
    public:
        void saveFileItemsTree(const FileItemPtr &) override { ++trees; }
        // System and domain items are handed over without a parent. An empty string marks them,
        // and "(none)" marks an item that could have had one, so the check below can skip the
        // first and test the second.
        bool addSystemDepItem(const DepFileItemPtr &item) override { return record(item, QString()); }
        bool addDepItem(const DepFileItemPtr &item, const DomainIdentifierPtr &) override { return record(item, QString()); }
        bool addDepItem(const DepFileItemPtr &item, const DepFileItemPtr &parent) override
        {
            return record(item, parent ? parent->getPath() : QStringLiteral("(none)"));
        }
        // All three kinds of item get their answer here, so an item's acceptance does not depend
        // on how it was reported.
        bool record(const DepFileItemPtr &item, const QString &parent)
        {
            const QString path = item->getPath();
            // The seed is passed explicitly, so the answer depends on the path alone. About one
            // item in three is refused.
            const bool accepted = qHash(path, 7) % 3 != 0;
            handed.append(path);
            parents.insert(path, parent);
            if (accepted)
                acceptedPaths.insert(path);
            return accepted;
        }
        int trees = 0;
        QStringList handed;
        QHash<QString, QString> parents; // empty: a system or domain item
        QSet<QString> acceptedPaths;
    };
    // The last filter takes "skip" entries out again after an earlier one matched them, but their
    // contents are still walked. A file in such a folder must look past it for its parent. Files
    // ending in .txt match no filter.
    const auto list = rules(R"(<rule path="~/G">
        <f type="folder" group="logs"/>
        <f nameSuffix=".log" group="logs"/>
        <f nameSuffix=".sys" group="logs" isSystem="yes"/>
        <f nameSuffix=".dom" group="logs" domain="com.example.g"/>
        <f namePrefix="skip" separate="no"/>
      </rule>)");
    ASSERT_EQ(list.size(), 1u);
    const char *const suffixes[] = {".log", ".sys", ".dom", ".txt"};
    // Each round builds another tree. The trace names the seed, which is what is needed to build
    // the failing one again.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        // Entries left over from the round before would mix into this tree and make a failure
        // depend on the earlier seeds.
        QDir(at(QStringLiteral("~/G"))).removeRecursively();
        std::mt19937 random(seed);
        // New folders join the list that parents are drawn from, which is how the tree grows in
        // depth. The list is never empty, so the upper bound of the draw is at least 0.
        QStringList folders{QStringLiteral("~/G")};
        for (int i = 0; i < 40; ++i) {
            const QString parent = folders[std::uniform_int_distribution<int>(0, int(folders.size()) - 1)(random)];
            const bool isFolder = random() % 3 == 0;
            // The running number keeps names apart, so no file can meet a folder of the same path:
            // entry 7 is "skip7" or "n7", with a suffix added if it is a file.
            const QString name = (random() % 5 == 0 ? QStringLiteral("skip") : QStringLiteral("n")) + QString::number(i);
            if (isFolder) {
                folders.append(parent + QLatin1Char('/') + name);
                QDir().mkpath(at(folders.back()));
            } else {
                touch(parent + QLatin1Char('/') + name + QLatin1String(suffixes[random() % 4]));
            }
        }
        Choosy separator;
        // This form of the walk is given no separator. What it finds is kept in the findings and
        // reported by handTo, and only then is it known which folders are accepted.
        const SearchRuleFindings findings = list[0]->findDependencies(DepFileItemPtr(), nullptr, [](const QString &path, qint64 deep) {
            return FileItem::createTreeForPath(path, int(deep), nullptr);
        });
        EXPECT_TRUE(separator.handed.isEmpty());
        findings.handTo(separator);
        EXPECT_EQ(separator.trees, 1);
        // The loop below would pass without checking anything if the walk had found nothing.
        ASSERT_FALSE(separator.handed.isEmpty());
        // as_const keeps the range loop from detaching the shared list, which would copy it.
        for (const QString &path : std::as_const(separator.handed)) {
            const QString parent = separator.parents.value(path);
            if (parent.isEmpty())
                continue; // a system or domain item
            // Works out the answer independently from the path: climb folder by folder and take
            // the first one accepted. For ~/G/n1/skip2/n3.log, skip2 was never handed over, so the
            // answer is n1 if it was accepted and "(none)" if not.
            QString expected = QStringLiteral("(none)");
            // The slash after the rule's folder ends the climb below ~/G, which is not an item and
            // so cannot be a parent.
            for (QString folder = QFileInfo(path).path(); folder.startsWith(at(QStringLiteral("~/G")) + QLatin1Char('/'));
                 folder = QFileInfo(folder).path()) {
                if (separator.acceptedPaths.contains(folder)) {
                    expected = folder;
                    break;
                }
            }
            EXPECT_EQ(parent, expected) << path.toStdString();
        }
    }
}

// An item is reported in one form only: as a system item, under its domain, or with a parent. A
// filter with separate="no" takes it out of all three.
TEST_F(SearchRuleTest, SystemAndDomainItemsGoToTheirOwnReports)
{
    touch(QStringLiteral("/Lib/Prefs/.GlobalPreferences.plist"));
    touch(QStringLiteral("/Lib/Prefs/shared.plist"));
    const auto list = rules(R"(<rule path="/Lib/Prefs" deep="1">
        <f name=".GlobalPreferences.plist" group="preferences" isSystem="yes"/>
        <f name="shared.plist" group="preferences" domain="com.Example.Shared"/>
        <f name="shared.plist" separate="no" group="caches"/>
      </rule>)");
    // Both filters for shared.plist match. The last one says not to separate it, so the domain set
    // before it has no effect and only the system item remains.
    const auto separator = run(*list[0]);
    std::vector<test::SeparatorCall> adds;
    for (const test::SeparatorCall &call : separator->calls()) {
        if (call.kind != test::SeparatorCall::Tree)
            adds.push_back(call);
    }
    ASSERT_EQ(adds.size(), 1u) << "separate=no of the later filter wins for shared.plist";
    EXPECT_EQ(adds[0].kind, test::SeparatorCall::System);
    EXPECT_EQ(adds[0].group, 10);

    // The same file without the filter that took it out, to see the domain report itself.
    const auto second = rules(R"(<rule path="/Lib/Prefs" deep="1"><f name="shared.plist" group="preferences" domain="com.Example.Shared"/></rule>)");
    const auto domain = run(*second[0]);
    // The tree is reported first and the item after it, which is why the item is read from index
    // 1.
    ASSERT_EQ(domain->calls().size(), 2u);
    EXPECT_EQ(domain->calls()[1].kind, test::SeparatorCall::Domain);
    // The identifier is put in lower case and given the prefix "bi:", so spellings that differ
    // only in case name the same domain.
    EXPECT_EQ(domain->calls()[1].domain, QStringLiteral("bi:com.example.shared"));
}

// The outer rule collects nothing itself; it walks so that its sub-rules find their folders. The
// trigger depth is counted from the outer path: ~/Logs/diagnosticreports is at 1 and starts the
// sub-rule, ~/Logs/Deeper/DiagnosticReports is at 2 and does not.
TEST_F(SearchRuleTest, RuleWithoutFiltersStillStartsSubRules)
{
    touch(QStringLiteral("~/Logs/diagnosticreports/app.crash"));
    touch(QStringLiteral("~/Logs/Other/x.crash"));
    touch(QStringLiteral("~/Logs/Deeper/DiagnosticReports/y.crash"));
    const auto list = rules(R"(<rule path="~/Logs" deep="2">
        <rule fdeep="1" fname="DiagnosticReports" deep="1"><f type="file" group="crash-reports"/></rule>
        <rule fdeep="0" fname="Other"><f group="logs"/></rule>
      </rule>)");
    ASSERT_EQ(list[0]->subRules().size(), 1u) << "a sub-rule needs fdeep of at least 1";
    const auto separator = run(*list[0]);
    EXPECT_EQ(separator->addedPaths(), QStringList{at(QStringLiteral("~/Logs/diagnosticreports/app.crash"))})
        << "the trigger name ignores case; the trigger depth counts";
    // Has to be read after the walk: a sub-rule is written without a path and takes that of the
    // folder that started it, spelled as on disk. The description below shows both spellings, the
    // name from the rule and the path from the folder.
    EXPECT_EQ(list[0]->subRules()[0]->path(), at(QStringLiteral("~/Logs/diagnosticreports")));
    EXPECT_EQ(list[0]->subRules()[0]->description(),
              QStringLiteral("Deep = 1, name = DiagnosticReports, path = ") + at(QStringLiteral("~/Logs/diagnosticreports")));
    EXPECT_TRUE(list[0]->description().contains(list[0]->subRules()[0]->description()));
}

// Walks set the path of a sub-rule while description() reads it, so the threads meet on data that
// belongs to the shared rule and not just on its constant settings.
TEST_F(SearchRuleTest, TheSameRuleWalksOnSeveralThreadsAtOnce)
{
    // A run's walks started ahead and left go on beside the next run's walks of the same rules:
    // each walk finds what one walk alone finds, sub-searches included.
    for (int i = 0; i < 6; ++i) {
        touch(QStringLiteral("~/Logs/A%1/DiagnosticReports/r%1.crash").arg(i));
        touch(QStringLiteral("~/Logs/A%1/x%1.log").arg(i));
    }
    // The folders A0 to A5 are at depth 1, their logs and DiagnosticReports at depth 2. The
    // sub-rule counts its own depth anew, so the reports are at its depth 1.
    const auto list = rules(R"(<rule path="~/Logs" deep="3">
        <f nameSuffix=".log" group="logs"/>
        <rule fdeep="2" fname="DiagnosticReports" deep="1"><f type="file" group="crash-reports"/></rule>
      </rule>)");
    ASSERT_EQ(list.size(), 1u);
    ASSERT_EQ(list[0]->subRules().size(), 1u);
    const auto factory = [](const QString &path, qint64 deep) { return FileItem::createTreeForPath(path, int(deep), nullptr); };
    // Taken before any thread starts, as the measure for all of them.
    const QStringList alone = run(*list[0])->addedPaths();
    // Six folders, each with one log from the filter and one report from the sub-rule.
    ASSERT_EQ(alone.size(), 12);
    // One slot for each thread, sized beforehand. Each thread writes only its own and the vector
    // does not grow meanwhile, so no lock is needed.
    std::vector<QStringList> found(4);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < found.size(); ++t) {
        // The index is captured by value because the loop changes it while the thread runs.
        // Everything else is captured by reference, which holds because the threads are joined
        // before these variables go.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 5; ++round) {
                test::RecordingSeparator separator;
                list[0]->findDependencies(DepFileItemPtr(), nullptr, factory).handTo(separator);
                // Order counts as well as content. On a difference the thread leaves its slot
                // empty, and the comparison after the joins reports it.
                if (separator.addedPaths() != alone)
                    return;
                (void)list[0]->description();
            }
            found[t] = alone;
        });
    }
    // Must come before the slots are read, and before the vector is destroyed: destroying a thread
    // that is still joinable ends the program.
    for (std::thread &thread : threads)
        thread.join();
    for (const QStringList &paths : found)
        EXPECT_EQ(paths, alone);
}

// Not even the tree is reported, so a separator never hears of a folder that does not exist.
TEST_F(SearchRuleTest, MissingFolderReportsNothing)
{
    const auto list = rules(R"(<rule path="~/Nowhere"><f group="caches"/></rule>)");
    EXPECT_TRUE(run(*list[0])->calls().empty());
}

// Tests the filter by itself: appliesTo is given the name, the flags and the depth as values, so
// no files and no fixture are needed.
TEST(SearchRuleFilterTest, AppliesByDepthKindAndName)
{
    // Leaves name, prefix and suffix unset, so they put no condition on the item. Depth -1 matches
    // at every depth.
    const auto filter = [](std::uint64_t type, std::int64_t deep = -1) {
        SearchRuleFilter f;
        f.type = type;
        f.deep = deep;
        return f;
    };
    SearchRuleFilter named = filter(SearchRuleFilter::Any);
    named.name = QStringLiteral("Cache.db");
    SearchRuleFilter affixes = filter(SearchRuleFilter::Any);
    affixes.namePrefix = QStringLiteral("com.");
    affixes.nameSuffix = QStringLiteral(".plist");
    // One item as appliesTo sees it, and whether the filter takes it. A package is also a folder,
    // so its rows set isDir and isPackage together: A.app is then refused by File and by Folder
    // and taken by Package alone.
    struct Row
    {
        const char *name;
        SearchRuleFilter filter;
        const char *item;
        bool isDir, isPackage, isBackup;
        std::int64_t deep;
        bool applies;
    } rows[] = {
        {"any kind, any depth", filter(SearchRuleFilter::Any), "x", false, false, false, 3, true},
        {"depth must equal", filter(SearchRuleFilter::Any, 1), "x", false, false, false, 2, false},
        {"depth equal", filter(SearchRuleFilter::Any, 2), "x", false, false, false, 2, true},
        {"file: not a folder", filter(SearchRuleFilter::File), "x", true, false, false, 1, false},
        {"file: a file", filter(SearchRuleFilter::File), "x", false, false, false, 1, true},
        {"file: a package is a folder", filter(SearchRuleFilter::File), "A.app", true, true, false, 1, false},
        {"folder: plain folder", filter(SearchRuleFilter::Folder), "x", true, false, false, 1, true},
        {"folder: not a package", filter(SearchRuleFilter::Folder), "A.app", true, true, false, 1, false},
        {"folder: not a backup", filter(SearchRuleFilter::Folder), "B", true, false, true, 1, false},
        {"folder: not a file", filter(SearchRuleFilter::Folder), "x", false, false, false, 1, false},
        {"package: a package", filter(SearchRuleFilter::Package), "A.app", true, true, false, 1, true},
        {"package: a backup package", filter(SearchRuleFilter::Package), "A.app", true, true, true, 1, true},
        {"package: a backup folder", filter(SearchRuleFilter::Package), "B", true, false, true, 1, false},
        {"package: a plain folder", filter(SearchRuleFilter::Package), "x", true, false, false, 1, false},
        {"an item needs a name", filter(SearchRuleFilter::Any), "", false, false, false, 1, false},
        {"name equal", named, "Cache.db", false, false, false, 1, true},
        {"name is case-sensitive", named, "cache.db", false, false, false, 1, false},
        {"prefix and suffix", affixes, "com.example.plist", false, false, false, 1, true},
        {"prefix is case-sensitive", affixes, "Com.example.plist", false, false, false, 1, false},
        {"suffix must end it", affixes, "com.example.plist.lock", false, false, false, 1, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.filter.appliesTo(QString::fromLatin1(row.item), row.isDir, row.isPackage, row.isBackup, row.deep),
                  row.applies);
    }
}

// Checks the record that gathers what the filters say about one item, and that it can be cleared
// for the next.
TEST_F(SearchRuleTest, ResultRecordClearsAndAppliesFilters)
{
    touch(QStringLiteral("~/R/Backup.backupdb/x"));
    const FileItemPtr root = FileItem::createTreeForPath(at(QStringLiteral("~/R")), 1, nullptr);
    ASSERT_NE(root, nullptr);
    std::vector<SearchRuleFilter> filters(2);
    filters[0].type = SearchRuleFilter::Folder;
    filters[0].group = 3;
    filters[1].type = SearchRuleFilter::Any;
    // The item is looked at with depth 1, so this filter cannot apply and its group 4 must not
    // show up.
    filters[1].deep = 2;
    filters[1].group = 4;
    SearchRuleResult result(&filters);
    const FileItemPtr child = root->getChildren()->front();
    result.updateForFileItem(child.get(), 1);
    // Whether the folder counts as a backup is left to FileItem. If it does not, the Folder filter
    // may rightly give it group 3, so the group is checked only when it does.
    if (child->isBackup()) {
        EXPECT_EQ(result.group(), -1) << "a backup folder is not type 2";
    }
    // Passing no item sets the record back to its defaults: separate and go deeper, no system
    // item, no group and no domain. These are also what an item has that no filter matches.
    result.updateForFileItem(nullptr, 1);
    EXPECT_TRUE(result.separate());
    EXPECT_TRUE(result.goDeeper());
    EXPECT_FALSE(result.isSystemItem());
    EXPECT_EQ(result.group(), -1);
    EXPECT_EQ(result.domainIdentifier(), nullptr);
}

} // namespace
} // namespace purgo
