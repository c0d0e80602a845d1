#include "engine/leftovers-engine/BundleTreeNode.h"
#include "engine/leftovers-separation/TreeSeparatorReport.h"

#include "engine/apps-list/AppsListManager.h"
#include "engine/apps-list/SingleAppItem.h"
#include "engine/apps-list/tests/AppsListTestItems.h"
#include "engine/apps-model/BaseAppDisplayInfo.h"
#include "engine/leftovers-engine/AppDependenciesList.h"
#include "engine/leftovers-engine/AppDependencyGroup.h"
#include "engine/leftovers-separation/tests/ListManagerFixture.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>

#include <gtest/gtest.h>

#include <functional>

namespace purgo {
namespace {

using test::drainMainQueue;

ReportExtensionItem extensionItem(const QString &name, const QString &bundleId, const QString &path, const QString &skip = {})
{
    ReportExtensionItem item;
    item.displayName = name;
    item.bundleIdentifier = bundleId;
    item.displayPath = path;
    item.skipParametersText = skip;
    return item;
}

ReportExtensionItem startupItem(bool enabled, bool system, bool login, bool agent, bool daemon, const QString &executable)
{
    ReportExtensionItem item;
    item.enabled = enabled;
    item.isSystem = system;
    item.isLoginItem = login;
    item.isLaunchAgent = agent;
    item.isDaemon = daemon;
    item.executablePath = executable;
    return item;
}

QList<ReportExtensionGroup> sampleGroups()
{
    return {
        {1, QStringLiteral("Browser Extensions"),
         {extensionItem(QStringLiteral("Blocker"), QStringLiteral("com.acme.blocker"), QStringLiteral("~/Ext/Blocker")),
          extensionItem(QStringLiteral("Skipped"), QStringLiteral("com.acme.skipped"), QStringLiteral("/Ext/Skipped"),
                        QStringLiteral("skip: by user\n"))}},
        {0, QStringLiteral("Startup Programs"),
         {startupItem(true, true, false, false, false, QStringLiteral("/System/agent")),
          startupItem(false, false, true, false, false, QStringLiteral("/Applications/Login.app")),
          startupItem(true, false, false, true, true, QStringLiteral("/Library/daemon")),
          startupItem(true, false, false, true, false, QStringLiteral("/Library/agent"))}},
        {2, QStringLiteral("Preference Panes"), {}},
    };
}

/// Text sections built from plain inputs must come out byte for byte.
TEST(TreeSeparatorReportTexts, SectionsAreWrittenExactly)
{
    ReportGeneralInfo info;
    info.applicationLine = QStringLiteral("Purgo v9.1 (1234)");
    info.bundlePath = QStringLiteral("/Applications/Purgo.app");
    info.creationDate = QStringLiteral("Monday, 1 January 2024 at 10:00:00");
    info.osVersion = QStringLiteral("14.2.1");
    info.architecture = QStringLiteral("arm64");
    info.fullDiskAccess = true;
    info.knowledgeBaseVersion = QStringLiteral("412 [embedded]");
    info.launchedVersions = {QStringLiteral("9.0(1200)"), QStringLiteral("9.1(1234)")};
    info.extensionGroups = sampleGroups();

    ReportGeneralInfo bare;
    bare.architecture = QStringLiteral("intel");

    ReportGroupRecord suite;
    suite.uniqueIdentifier = QStringLiteral("/Applications/Suite");
    suite.bundles = {{QStringLiteral("/Applications/Suite/One.app"), QStringLiteral("com.acme.one")}};
    suite.groupFolder = QStringLiteral("/Applications/Suite");
    suite.folderCombiningPaths = {QStringLiteral("/Applications/Suite/Read Me.pdf")};
    suite.extraDependencies = {QStringLiteral("/Library/Caches/com.acme.suite")};
    ReportGroupRecord domainGroup;
    domainGroup.uniqueIdentifier = QStringLiteral("g:acme");
    domainGroup.bundles = {{QStringLiteral("/Applications/Two.app"), QStringLiteral("com.acme.two")}};

    ReportPreferenceValues preferences;
    preferences.monitorTrash = true;
    preferences.sendAnonymousUsageData = true;
    preferences.showConfirmationAfterRemoval = true;

    const QString hostile = QStringLiteral("new\nline \"quoted\" $(id) `tick` back\\slash ../up");

    struct Row
    {
        const char *name;
        std::function<void(TreeSeparatorReport &)> build;
        QString expected;
    };
    const Row rows[] = {
        {"general information",
         [&](TreeSeparatorReport &r) { r.appendGlobalInfo(info); },
         QStringLiteral("Purgo v9.1 (1234)\n"
                        "Path: /Applications/Purgo.app\n"
                        "Creation date: Monday, 1 January 2024 at 10:00:00\n"
                        "OS 14.2.1 (arm64)\n"
                        "FDA: true\n"
                        "KB v412 [embedded]\n"
                        "App History: 9.0(1200); 9.1(1234); \n"
                        "Startup Programs: 4\n"
                        "Enabled Startup Programs: 3\n"
                        "\n")},
        {"general information without startup programs",
         [&](TreeSeparatorReport &r) { r.appendGlobalInfo(bare); },
         QStringLiteral("\nPath: \nCreation date: \nOS  (intel)\nFDA: false\nKB v\nApp History: \n"
                        "Startup Programs: 0\nEnabled Startup Programs: 0\n\n")},
        {"skip paths and identifiers",
         [&](TreeSeparatorReport &r) {
             r.appendSkipPaths({QStringLiteral("/Applications/Keep.app"), hostile}, {QStringLiteral("bi:com.acme.keep")});
         },
         QStringLiteral(" === Skip Paths ===\n/Applications/Keep.app\n") + hostile
             + QStringLiteral("\n\n === Skip Unique Identifiers ===\nbi:com.acme.keep\n\n")},
        {"empty skip lists",
         [&](TreeSeparatorReport &r) { r.appendSkipPaths({}, {}); },
         QStringLiteral(" === Skip Paths ===\n\n === Skip Unique Identifiers ===\n\n")},
        {"locations",
         [&](TreeSeparatorReport &r) {
             r.appendLocations({{QStringLiteral("/Applications"), QStringLiteral("defaultPath")},
                                {QStringLiteral("/Volumes/Apps"), std::nullopt}});
         },
         QStringLiteral(" === Locations ===\n\n/Applications [defaultPath]\n/Volumes/Apps [?]\n\n")},
        {"user preferences",
         [&](TreeSeparatorReport &r) { r.appendUserPreferences(preferences); },
         QStringLiteral(" === User Preferences ===\n\n"
                        "Check removed applications for a complete cleanup [\u2713]\n"
                        "Display System Applications [x]\n"
                        "Send anonymous usage data [\u2713]\n"
                        "Remove files permanently [x]\n"
                        "Show the confirmation window after successful removal or update process [\u2713]\n"
                        "Remind me to clean up unused apps [x]\n"
                        "\n")},
        {"authorisation database",
         [&](TreeSeparatorReport &r) { r.appendAuthorizationDBContent(QStringLiteral("<plist>rule</plist>\n")); },
         QStringLiteral(" === AuthorizationDB Content ===\n\n<plist>rule</plist>\n\n")},
        {"authorisation database without output",
         [&](TreeSeparatorReport &r) { r.appendAuthorizationDBContent(std::nullopt); },
         QStringLiteral(" === AuthorizationDB Content ===\n\nAn error occurred while retrieving the contents of AuthorizationDB\n")},
        {"authorisation database with empty output",
         [&](TreeSeparatorReport &r) { r.appendAuthorizationDBContent(QString()); },
         QStringLiteral(" === AuthorizationDB Content ===\n\nAn error occurred while retrieving the contents of AuthorizationDB\n")},
        {"status history",
         [&](TreeSeparatorReport &r) { r.appendStatusHistory({QStringLiteral("[10:00] Scan started"), QStringLiteral("[10:01] Done")}); },
         QStringLiteral(" === Status ===\n[10:00] Scan started\n[10:01] Done\n\n")},
        {"system paths sorted for a reader",
         [&](TreeSeparatorReport &r) {
             r.appendSystemPaths({QStringLiteral("/b"), QStringLiteral("/B"), QStringLiteral("/a"), QStringLiteral("/C")});
         },
         QStringLiteral(" === System Paths ===\n/a\n/b\n/B\n/C\n\n")},
        {"fully not separated paths",
         [&](TreeSeparatorReport &r) { r.appendFullyNotSeparatedPaths({QStringLiteral("/z"), hostile}); },
         QStringLiteral(" === Not Separated Paths #fully ===\n/z\n") + hostile + QStringLiteral("\n\n")},
        {"partly not separated paths",
         [&](TreeSeparatorReport &r) {
             r.appendPartlyNotSeparatedPaths({{QStringLiteral("/Library/Parent"), {QStringLiteral("/Library/Parent/y"), QStringLiteral("/Library/Parent/x")}},
                                              {QStringLiteral("/Library/Empty"), {}}});
         },
         QStringLiteral(" === Not Separated Paths #partly ===\n-> /Library/Empty\n\n-> /Library/Parent\n/Library/Parent/x\n/Library/Parent/y\n\n")},
        {"created groups",
         [&](TreeSeparatorReport &r) { r.appendGroups({suite, domainGroup}); },
         QStringLiteral(" === Created Groups ===\n\n"
                        "Group /Applications/Suite\n bundles:\n  - /Applications/Suite/One.app com.acme.one\n"
                        " combined folder /Applications/Suite:\n  - /Applications/Suite/Read Me.pdf\n"
                        " extra dependencies:\n  - /Library/Caches/com.acme.suite\n\n"
                        "Group g:acme\n bundles:\n  - /Applications/Two.app com.acme.two\n\n")},
        {"extensions without the startup programs",
         [&](TreeSeparatorReport &r) { r.appendExtensionsInfo(sampleGroups()); },
         QStringLiteral("   === Extensions ===\n\n"
                        " -- Browser Extensions --\n"
                        "Blocker; com.acme.blocker; ~/Ext/Blocker;\n"
                        "\nSkipped; com.acme.skipped; /Ext/Skipped;\nskip: by user\n"
                        "\n"
                        " -- Preference Panes --\n\n")},
        {"detailed startup programs",
         [&](TreeSeparatorReport &r) { r.appendDatailedStartupProgramsInfo(sampleGroups()); },
         QStringLiteral(" -- Startup Programs --\n; ; ;\n; ; ;\n; ; ;\n; ; ;\n\n")},
        {"login items",
         [&](TreeSeparatorReport &r) { r.appendLoginItems(sampleGroups()); },
         QStringLiteral("\n === Startup Programs ===\n\n"
                        "[enabled] System /System/agent\n"
                        "[disabled] Login Item /Applications/Login.app\n"
                        "[enabled] Daemon /Library/daemon\n"
                        "[enabled] Launch Agent /Library/agent\n"
                        "\n")},
        {"login items without a startup-programs group",
         [&](TreeSeparatorReport &r) { r.appendLoginItems({sampleGroups().first()}); },
         QString()},
        {"extension names written verbatim",
         [&](TreeSeparatorReport &r) {
             r.appendModelContentOfExtensions({{1, hostile, {extensionItem(hostile, hostile, hostile)}}});
         },
         QStringLiteral(" -- ") + hostile + QStringLiteral(" --\n") + hostile + QStringLiteral("; ") + hostile + QStringLiteral("; ")
             + hostile + QStringLiteral(";\n\n")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QString text = QStringLiteral("before|");
        TreeSeparatorReport report(text);
        row.build(report);
        EXPECT_EQ(text, QStringLiteral("before|") + row.expected) << "a section appends to what is there";
    }
}

TEST(TreeSeparatorReportTexts, LongTimestampUsesTheLocalesLongFormats)
{
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(TreeSeparatorReport::longTimestamp(when, english), english.toString(when, QLocale::LongFormat));
    EXPECT_TRUE(TreeSeparatorReport::longTimestamp(when, english).contains(QStringLiteral("March")));
    EXPECT_TRUE(TreeSeparatorReport::longTimestamp(when, QLocale(QLocale::German)).contains(QStringLiteral("März")));
}

/// The model sections over the manager's real lists.
class ReportModelTest : public test::ListManagerFixture
{
protected:
    AppsContainerPtr entry(const QString &bundleId, const QString &name)
    {
        const AppsContainerPtr made = m_manager->getList()->addAppWithIdentifier(DomainBundleIdentifier::make(bundleId));
        made->displayInfo()->setDisplayName(name);
        return made;
    }
};

TEST_F(ReportModelTest, ListsEveryEntryWithItsGroupsAndPaths)
{
    const AppsContainerPtr editor = entry(QStringLiteral("com.acme.editor"), QStringLiteral("editor"));
    const AppsContainerPtr viewer = entry(QStringLiteral("com.acme.viewer"), QStringLiteral("Viewer \"Pro\"\n$(id)"));
    const AppsContainerPtr alpha = entry(QStringLiteral("com.acme.alpha"), QStringLiteral("Alpha"));
    const QString cacheB = file(QStringLiteral("Caches/b.db"));
    const QString cacheA = file(QStringLiteral("Caches/a.db"));
    const QString prefs = file(QStringLiteral("Preferences/com.acme.editor.plist"));
    editor->dependenciesContainer()->addAppDependencyItem(item(cacheB, test::kCaches));
    editor->dependenciesContainer()->addAppDependencyItem(item(prefs, test::kPreferences));
    editor->dependenciesContainer()->addAppDependencyItem(item(cacheA, test::kCaches));
    // An entry that is not shown is listed after the shown ones, in name order with them.
    const AppsContainerPtr hidden = m_manager->getList()->addAppNotVisibleAppWithIdentifier(DomainBundleIdentifier::make(QStringLiteral("com.acme.hidden")));
    hidden->displayInfo()->setDisplayName(QStringLiteral("Hidden"));
    // A group of applications with one member.
    const auto group = test::ListTestGroup::make(QStringLiteral("suite"));
    group->displayInfo()->setDisplayName(QStringLiteral("Suite"));
    const AppsContainerPtr member = SingleAppItem::make(DomainBundleIdentifier::make(QStringLiteral("com.acme.member")));
    member->displayInfo()->setDisplayName(QStringLiteral("Member"));
    group->add(member);
    m_manager->getList()->addAppItem(group);
    drainMainQueue();

    QString text;
    TreeSeparatorReport(text).appendApplicationsInfo(m_manager->getList());

    const QString caches = AppDependencyGroup::GetGroupNameByType(test::kCaches);
    const QString preferences = AppDependencyGroup::GetGroupNameByType(test::kPreferences);
    const QStringList ordered = editor->getDependencies()->buildOrderedNamesOfGroups();
    ASSERT_EQ(ordered.size(), 2);
    QString editorGroups;
    for (const QString &name : ordered) {
        editorGroups += QStringLiteral("  -- ") + name + QStringLiteral(" --\n");
        editorGroups += name == caches ? cacheA + QLatin1Char('\n') + cacheB + QLatin1Char('\n') : prefs + QLatin1Char('\n');
    }
    ASSERT_TRUE(ordered.contains(preferences));
    const QString expected = QStringLiteral("   === Applications ===\n\n"
                                            "Count of visible apps 4\n"
                                            "Count of not visible apps 1\n"
                                            "Total count of apps 5\n"
                                            "\n"
                                            "= \"Alpha\" [item, bi:com.acme.alpha]\n\n"
                                            "= \"editor\" [item, bi:com.acme.editor]\n")
                             + editorGroups
                             + QStringLiteral("\n"
                                              "= \"Hidden\" [item, bi:com.acme.hidden]\n\n"
                                              "= \"Suite\" [group, g:suite]\n"
                                              "\n >>> Sub Items >>\n"
                                              "= \"Member\" [item, bi:com.acme.member]\n\n"
                                              " <<<\n\n"
                                              "= \"Viewer \"Pro\"\n$(id)\" [item, bi:com.acme.viewer]\n\n");
    EXPECT_EQ(text, expected);
}

TEST_F(ReportModelTest, AnEmptyListSaysSoOnTheCountsLine)
{
    QString text;
    TreeSeparatorReport(text).appendRemainsInfo(m_manager->getLeftovers());
    EXPECT_EQ(text, QStringLiteral("   === Remains ===\n\n"
                                   "Count of visible apps 0\n"
                                   "Count of not visible apps 0\n"
                                   "For some reason the list of original items is empty.Total count of apps 0\n"
                                   "\n"));
}

TEST_F(ReportModelTest, TheTreeIsWrittenDepthFirstWithChildrenInNameOrder)
{
    auto rules = std::make_shared<BundleTreeRules>();
    rules->isSystemDomainIdentifier = [](const DomainIdentifierPtr &) { return false; };
    rules->isActuallySystemDomainIdentifier = [](const DomainIdentifierPtr &) { return false; };
    rules->displaysSystemApplications = [] { return false; };
    rules->knowledgeBaseSystemDomain = [](const DomainIdentifierPtr &, bool parentIsSystem) { return parentIsSystem; };
    const BundleTreeNodePtr root = BundleTreeNode::make(QStringLiteral("root"), nullptr, nullptr, rules);
    const BundleTreeNodePtr zeta = root->createSubContainerWithName(QStringLiteral("zeta"));
    const BundleTreeNodePtr alpha = root->createSubContainerWithName(QStringLiteral("alpha"));
    const BundleTreeNodePtr mu = root->createSubContainerWithName(QStringLiteral("mu"));
    const BundleTreeNodePtr beta = alpha->createSubContainerWithName(QStringLiteral("beta"));
    const BundleTreeNodePtr gamma = beta->createSubContainerWithName(QStringLiteral("gamma"));
    ASSERT_TRUE(zeta && alpha && mu && beta && gamma);
    mu->addReportMark(QStringLiteral("mark of mu"), false);

    QString text;
    TreeSeparatorReport(text).appendTreeSeparation(root);

    QString expected = QStringLiteral(" === Tree Separation ===\n");
    for (const BundleTreeNodePtr &node : {root, alpha, beta, gamma, mu, zeta})
        node->printInfoOfTreeIntoString(expected);
    EXPECT_EQ(text, expected);
    EXPECT_TRUE(text.contains(QStringLiteral(" : mark of mu\n")));

    QString empty;
    TreeSeparatorReport(empty).appendTreeSeparation(nullptr);
    EXPECT_EQ(empty, QStringLiteral(" === Tree Separation ===\n"));
}

} // namespace
} // namespace purgo
