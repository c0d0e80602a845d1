/*
 * Runs one scan through an engine over a temporary model, publishes that engine as the shared one,
 * and checks the text files a support report writes from it. The test is one sequence on the same
 * engine: a report after the scan, one after the engine is marked unusable, and one with no shared
 * engine. The shared pointer is global state, so every order of calls here turns on when it is set
 * and cleared.
 */
#include "engine/leftovers-engine/BundleTreeNode.h"
#include "engine/leftovers-separation/tests/SeparationTestSupport.h"

#include "engine/apps-list/AppsList.h"
#include "engine/leftovers-separation/SupportReport.h"
#include "engine/leftovers-separation/TreeSeparatorReport.h"

#include <QtCore/QDir>

namespace purgo::test {
namespace {

class SeparationReportTest : public SeparationFixture
{
protected:
    void TearDown() override
    {
        // A failed ASSERT leaves the test body before its own reset, so the pointer is cleared
        // here too, ahead of the base teardown.
        DependenciesTreeSeparator::setShared(nullptr);
        SeparationFixture::TearDown();
    }

    /// A report of empty lists and fixed facts that reads the separation from the shared engine.
    static SupportReport::Environment reportOfSharedEngine()
    {
        SupportReport::Environment env;
        env.applications = [] { return AppsList::make(AppsList::applications); };
        env.leftovers = [] { return AppsList::make(AppsList::leftovers); };
        env.generalInfo = [](const QList<ReportExtensionGroup> &) { return ReportGeneralInfo(); };
        env.statusHistory = [] { return QStringList(); };
        env.locations = [] { return QList<ReportScanLocation>(); };
        env.authorizationDBContent = [] { return std::optional<QString>(); };
        env.subdomainAppsSearcherCacheFolder = [] { return QString(); };
        return env;
    }
};

TEST_F(SeparationReportTest, TheReportWritesTheSharedEnginesLastSeparationWithEveryNodesMarks)
{
    // Set before makeEngine, which builds the knowledge base from this text; a later change would
    // not reach the engine.
    m_kbBody = R"(<domains>
      <d v="com.acme.editor"><g v="caches"><f>~/Library/Caches/com.acme.editor</f></g></d>
    </domains>)";
    const QString app = bundle(QStringLiteral("Editor.app"), QStringLiteral("com.acme.editor"));
    const QString cache = homeFolder(QStringLiteral("Library/Caches/com.acme.editor"));
    // A suite folder of two applications becomes a created group.
    const QString suite = modelRoot() + QStringLiteral("/Applications/Suite");
    ASSERT_TRUE(QDir().mkpath(suite));
    ASSERT_TRUE(QDir().rename(bundle(QStringLiteral("A.app"), QStringLiteral("com.suite.alpha")), suite + QStringLiteral("/A.app")));
    ASSERT_TRUE(QDir().rename(bundle(QStringLiteral("B.app"), QStringLiteral("com.suite.beta")), suite + QStringLiteral("/B.app")));
    // The fake model compares this set with the group information's identifier, here the folder
    // path, while the scan makes the group.
    m_model->groupsWithAppInfo = {suite};
    m_skipPaths = {path(QStringLiteral("Skipped.app"))};
    const auto engine = makeEngine();
    // Comes after makeEngine, which itself passes an empty set.
    engine->changeSkipUniqueIdentifiers({QStringLiteral("bi:com.acme.gone")});
    runFullScan(engine, {app, suite + QStringLiteral("/A.app"), suite + QStringLiteral("/B.app")});
    ASSERT_TRUE(engine->isCanBeUsed());
    const BundleTreeNodePtr editor = nodeOf(engine, QStringLiteral("com.acme.editor"));
    // heldBy gives null for a missing node as well as a missing item, so the dereference below is
    // reached only with a node.
    ASSERT_NE(heldBy(editor, cache), nullptr);
    editor->addReportMark(QStringLiteral("a mark of the node"), false);

    DependenciesTreeSeparator::setShared(engine);
    SupportReport(reportOfSharedEngine()).saveUnarchivedReportToPath(path(QStringLiteral("Report")));
    const QString info = QString::fromUtf8(readFile(path(QStringLiteral("Report/SeparationInfo.txt"))));
    const QString preferences = QString::fromUtf8(readFile(path(QStringLiteral("Report/Preferences.txt"))));

    QString tree;
    // The expected tree is printed from the same engine, so its layout is not fixed here; the loop
    // below proves that the text holds the bundle, the cache and the mark.
    TreeSeparatorReport::printInfoOfTree(engine->rootTreeElement(), tree);
    EXPECT_TRUE(info.startsWith(QStringLiteral(" === Tree Separation ===\n") + tree + QStringLiteral(" === Created Groups ===\n\n")))
        << info.toStdString();
    for (const QString &expected : {app, cache, QStringLiteral(" : a mark of the node\n")})
        EXPECT_TRUE(tree.contains(expected)) << expected.toStdString();
    ASSERT_EQ(engine->createdGroups().size(), 1u) << "the suite folder is a group";
    // One arg call fills every %1, so the suite path appears four times.
    EXPECT_TRUE(info.contains(QStringLiteral("Group %1\n bundles:\n  - %1/A.app com.suite.alpha\n  - %1/B.app com.suite.beta\n"
                                             " combined folder %1:\n")
                                  .arg(suite)))
        << "members in path order, then the group's folder";
    EXPECT_TRUE(preferences.startsWith(QStringLiteral(" === Skip Paths ===\n") + path(QStringLiteral("Skipped.app"))
                                       + QStringLiteral("\n\n === Skip Unique Identifiers ===\nbi:com.acme.gone\n\n")))
        << preferences.toStdString();

    // While a run changes the engine, and without one, a report holds the headers only.
    const SeparationReportTexts empty = SeparationReportTexts::build({});
    // The engine stays shared and has been scanned, yet the report must match the text built from
    // nothing.
    engine->markAsCannotBeUsed();
    SupportReport(reportOfSharedEngine()).saveUnarchivedReportToPath(path(QStringLiteral("During")));
    EXPECT_EQ(readFile(path(QStringLiteral("During/SeparationInfo.txt"))), empty.separationInfo.toUtf8());
    DependenciesTreeSeparator::setShared(nullptr);
    SupportReport(reportOfSharedEngine()).saveUnarchivedReportToPath(path(QStringLiteral("None")));
    EXPECT_EQ(readFile(path(QStringLiteral("None/SeparationInfo.txt"))), empty.separationInfo.toUtf8());
    // Only the beginning is compared, which leaves the rest of the preferences file free.
    EXPECT_TRUE(readFile(path(QStringLiteral("None/Preferences.txt"))).startsWith(empty.skipSection.toUtf8()));
}

} // namespace
} // namespace purgo::test
