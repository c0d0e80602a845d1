#include "engine/leftovers-separation/tests/SeparationTestSupport.h"

#include "engine/leftovers-engine/AppsGroupInfo.h"
#include "engine/leftovers-engine/BundleGroupTree.h"

#include <QtCore/QDir>

#include <functional>
#include <future>
#include <random>
#include <thread>

namespace purgo::test {
namespace {

/// A tree built by a row: applications, files on nodes, and marks on nodes.
class ResultDistributionTest : public SeparationFixture
{
public:
    void markSystem(const QString &uniqueIdentifier) { m_systemDomains.insert(uniqueIdentifier); }

    /// An engine with its delegate set and nothing reported yet.
    DependenciesTreeSeparatorPtr primedEngine()
    {
        auto engine = makeEngine();
        runFullScan(engine, {});
        clearLog();
        return engine;
    }

    void clearLog()
    {
        const std::lock_guard lock(m_log->lock);
        m_log->apps.clear();
        m_log->files.clear();
    }

    /// Registers an application bundle of the identifier.
    QString app(const DependenciesTreeSeparatorPtr &engine, const QString &bundleId)
    {
        const QString made = bundle(bundleId + QStringLiteral(".app"), bundleId);
        engine->addBundleWithPath(made);
        return made;
    }

    /// A file in the home Library hung on the identifier's node.
    QString fileOn(const DependenciesTreeSeparatorPtr &engine, const QString &bundleId, const QString &name = {})
    {
        const QString made = homeFile(QStringLiteral("Library/Caches/") + bundleId + QLatin1Char('/') + (name.isEmpty() ? QStringLiteral("data") : name));
        EXPECT_TRUE(engine->separatorAddDepItem(depItem(made, kCaches), DomainBundleIdentifier::make(bundleId)));
        return made;
    }

    void distribute(const DependenciesTreeSeparatorPtr &engine)
    {
        engine->addAllDependendenciesUsingDelegate();
        drainMainQueue();
    }

    static QStringList sorted(QStringList list)
    {
        list.sort();
        return list;
    }
};

TEST_F(ResultDistributionTest, WhichNodesAreCombinedAndUnderWhichDomain)
{
    struct Row
    {
        const char *name;
        std::function<void(ResultDistributionTest &, const DependenciesTreeSeparatorPtr &, QHash<QString, QStringList> &)> build;
        QString markedNode;
        QString mark;
    };
    const Row rows[] = {
        {"one visible application below a level-2 node takes the whole branch",
         [](ResultDistributionTest &t, const auto &engine, auto &expected) {
             t.app(engine, QStringLiteral("com.acme.editor"));
             expected[QStringLiteral("bi:com.acme.editor")] = {t.fileOn(engine, QStringLiteral("com.acme.editor")),
                                                              t.fileOn(engine, QStringLiteral("com.acme")),
                                                              t.fileOn(engine, QStringLiteral("com.acme.editor.helper"))};
         },
         QStringLiteral("com.acme.editor.helper"), QStringLiteral("combined app com.acme.editor")},
        {"two visible applications below: each alone, the shared node's own files uncertain in both",
         [](ResultDistributionTest &t, const auto &engine, auto &expected) {
             t.app(engine, QStringLiteral("com.acme.editor"));
             t.app(engine, QStringLiteral("com.acme.viewer"));
             const QString shared = t.fileOn(engine, QStringLiteral("com.acme"));
             expected[QStringLiteral("bi:com.acme.editor (uncertain)")] = {shared};
             expected[QStringLiteral("bi:com.acme.viewer (uncertain)")] = {shared};
             expected[QStringLiteral("bi:com.acme.editor")] = {t.fileOn(engine, QStringLiteral("com.acme.editor"))};
             expected[QStringLiteral("bi:com.acme.viewer")] = {t.fileOn(engine, QStringLiteral("com.acme.viewer"))};
         },
         QStringLiteral("com.acme.viewer"), QStringLiteral("combined app com.acme.viewer")},
        {"no visible application and a skipped one below: nothing",
         [](ResultDistributionTest &t, const auto &engine, auto &expected) {
             t.app(engine, QStringLiteral("com.other.editor"));
             t.app(engine, QStringLiteral("com.acme.tool"));
             t.fileOn(engine, QStringLiteral("com.acme.tool"));
             t.fileOn(engine, QStringLiteral("com.acme"));
             expected[QStringLiteral("bi:com.other.editor")] = {};
         },
         QString(), QString()},
        {"remains of a deleted application under its own node",
         [](ResultDistributionTest &t, const auto &engine, auto &expected) {
             t.app(engine, QStringLiteral("com.acme.editor"));
             expected[QStringLiteral("bi:com.acme.editor")] = {};
             expected[QStringLiteral("bi:com.gone")] = {t.fileOn(engine, QStringLiteral("com.gone.app")),
                                                       t.fileOn(engine, QStringLiteral("com.gone"))};
         },
         QStringLiteral("com.gone.app"), QStringLiteral("combined remains com.gone")},
        {"an identifier of a vendor with two installed applications and nothing more is no one's",
         [](ResultDistributionTest &t, const auto &engine, auto &expected) {
             t.app(engine, QStringLiteral("com.multi.a"));
             t.app(engine, QStringLiteral("com.multi.b"));
             t.fileOn(engine, QStringLiteral("com.multi.old"));
             expected[QStringLiteral("bi:com.multi.a")] = {};
             expected[QStringLiteral("bi:com.multi.b")] = {};
         },
         QString(), QString()},
        {"a component of a vendor with two installed applications is no one's for sure, even with a strong reference: uncertain in both",
         [](ResultDistributionTest &t, const auto &engine, auto &expected) {
             t.app(engine, QStringLiteral("com.multi.a"));
             t.app(engine, QStringLiteral("com.multi.b"));
             const QString updater = t.fileOn(engine, QStringLiteral("com.multi.updater"));
             engine->createDomainNodeWithIdentifier(DomainBundleIdentifier::make(QStringLiteral("com.multi.updater")))
                 ->markAsTreeWithStrongAppReference();
             expected[QStringLiteral("bi:com.multi.a")] = {};
             expected[QStringLiteral("bi:com.multi.b")] = {};
             expected[QStringLiteral("bi:com.multi.a (uncertain)")] = {updater};
             expected[QStringLiteral("bi:com.multi.b (uncertain)")] = {updater};
         },
         QStringLiteral("com.multi.updater"), QStringLiteral("shared component of vendor com.multi: uncertain")},
        {"below a vendor, a node that names an installed application with a role glued on is that application's",
         [](ResultDistributionTest &t, const auto &engine, auto &expected) {
             t.app(engine, QStringLiteral("com.multi.editor"));
             t.app(engine, QStringLiteral("com.multi.viewer"));
             expected[QStringLiteral("bi:com.multi.editor")] = {t.fileOn(engine, QStringLiteral("com.multi.editorhelper"))};
             expected[QStringLiteral("bi:com.multi.viewer")] = {t.fileOn(engine, QStringLiteral("com.multi.viewer.plugin.old"))};
         },
         QString(), QString()},
        {"hidden leftovers with a strong reference are reported",
         [](ResultDistributionTest &t, const auto &engine, auto &expected) {
             t.app(engine, QStringLiteral("com.multi.a"));
             t.app(engine, QStringLiteral("com.multi.b"));
             const QString file = t.fileOn(engine, QStringLiteral("com.multi.old"));
             engine->createDomainNodeWithIdentifier(DomainBundleIdentifier::make(QStringLiteral("com.multi.old")))
                 ->markAsTreeWithStrongAppReference();
             expected[QStringLiteral("bi:com.multi.a")] = {};
             expected[QStringLiteral("bi:com.multi.b")] = {};
             expected[QStringLiteral("bi:com.multi.old")] = {file};
         },
         QStringLiteral("com.multi.old"), QStringLiteral("combined remains com.multi.old")},
        {"a common domain keeps its own files out of its application",
         [](ResultDistributionTest &t, const auto &engine, auto &expected) {
             t.app(engine, QStringLiteral("com.vendor.app"));
             t.fileOn(engine, QStringLiteral("com.vendor"));
             engine->createDomainNodeWithIdentifier(DomainBundleIdentifier::make(QStringLiteral("com.vendor")))->markAsCommonDomain();
             expected[QStringLiteral("bi:com.vendor.app")] = {t.fileOn(engine, QStringLiteral("com.vendor.app"))};
         },
         QStringLiteral("com.vendor.app"), QStringLiteral("combined app com.vendor.app")},
        {"a target that moved reports under its destination",
         [](ResultDistributionTest &t, const auto &engine, auto &expected) {
             t.app(engine, QStringLiteral("com.acme.editor"));
             t.app(engine, QStringLiteral("com.acme.viewer"));
             const auto old = engine->createDomainNodeWithIdentifier(DomainBundleIdentifier::make(QStringLiteral("com.old")));
             old->transferDepFilesToBundleTree(nodeOf(engine, QStringLiteral("com.acme.editor")), true);
             expected[QStringLiteral("bi:com.acme.editor")] = {t.fileOn(engine, QStringLiteral("com.old.app"))};
             expected[QStringLiteral("bi:com.acme.viewer")] = {};
         },
         QStringLiteral("com.old.app"), QStringLiteral("combined remains com.acme.editor")},
        {"a system domain below keeps the node apart",
         [](ResultDistributionTest &t, const auto &engine, auto &expected) {
             t.markSystem(QStringLiteral("bi:com.sys.tool"));
             t.app(engine, QStringLiteral("com.acme.editor"));
             t.fileOn(engine, QStringLiteral("com.sys"));
             t.fileOn(engine, QStringLiteral("com.sys.tool"));
             expected[QStringLiteral("bi:com.acme.editor")] = {};
         },
         QString(), QString()},
        {"a level-1 node without visible applications is one result",
         [](ResultDistributionTest &t, const auto &engine, auto &expected) {
             t.app(engine, QStringLiteral("com.acme.editor"));
             expected[QStringLiteral("bi:com.acme.editor")] = {};
             expected[QStringLiteral("bi:lonelysoft")] = {t.fileOn(engine, QStringLiteral("lonelysoft.lonely")),
                                                          t.fileOn(engine, QStringLiteral("lonelysoft.lonely.helper"))};
         },
         QStringLiteral("lonelysoft.lonely"), QStringLiteral("combined remains lonelysoft")},
        {"a top domain is no one's result: its makers are",
         [](ResultDistributionTest &t, const auto &engine, auto &expected) {
             t.app(engine, QStringLiteral("com.acme.editor"));
             expected[QStringLiteral("bi:com.acme.editor")] = {};
             expected[QStringLiteral("bi:io.lonely")] = {t.fileOn(engine, QStringLiteral("io.lonely")),
                                                        t.fileOn(engine, QStringLiteral("io.lonely.helper"))};
             expected[QStringLiteral("bi:io.other")] = {t.fileOn(engine, QStringLiteral("io.other.tool"))};
         },
         QStringLiteral("io.lonely"), QStringLiteral("combined remains io.lonely")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        m_systemDomains.clear();
        m_skipPaths = {path(QStringLiteral("com.acme.tool.app"))};
        QDir(home(QStringLiteral("Library"))).removeRecursively();
        const auto engine = primedEngine();
        engine->changeSkipUniqueIdentifiers({});
        QHash<QString, QStringList> expected;
        row.build(*this, engine, expected);
        distribute(engine);

        QStringList domains;
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            domains.append(it.key());
            // The applications' own bundles come along with their files.
            QStringList files = m_log->filesOf(it.key());
            files.removeIf([](const QString &file) { return file.endsWith(QLatin1String(".app")); });
            EXPECT_EQ(files, sorted(it.value())) << it.key().toStdString();
        }
        EXPECT_EQ(m_log->reportedDomains(), sorted(domains));
        if (!row.markedNode.isEmpty()) {
            const BundleTreeNodePtr node = nodeOf(engine, row.markedNode);
            ASSERT_NE(node, nullptr);
            EXPECT_TRUE(node->reportMarks().contains(row.mark)) << node->reportMarks().join(QStringLiteral(" | ")).toStdString();
        }
    }
}

TEST_F(ResultDistributionTest, SkippedAndHiddenDomainsAreReportedAsSkippedLeftovers)
{
    const auto engine = primedEngine();
    app(engine, QStringLiteral("com.acme.editor"));
    fileOn(engine, QStringLiteral("com.gone"));
    fileOn(engine, QStringLiteral("com.hidden"));
    fileOn(engine, QStringLiteral("com.kept"));
    engine->changeSkipUniqueIdentifiers({QStringLiteral("bi:com.gone")});
    engine->createDomainNodeWithIdentifier(DomainBundleIdentifier::make(QStringLiteral("com.hidden")))->setHideInRemains(true);
    distribute(engine);
    EXPECT_TRUE(m_log->skipLeftoverOf(QStringLiteral("bi:com.gone")));
    EXPECT_TRUE(m_log->skipLeftoverOf(QStringLiteral("bi:com.hidden")));
    EXPECT_FALSE(m_log->skipLeftoverOf(QStringLiteral("bi:com.kept")));
    EXPECT_FALSE(m_log->skipLeftoverOf(QStringLiteral("bi:com.acme.editor")));
}

TEST_F(ResultDistributionTest, DuplicateRemovalKeepsOuterFoldersFilesOutsideThemAndEveryBundle)
{
    const QString outer = folder(QStringLiteral("L/A"));
    const QString inner = folder(QStringLiteral("L/A/B"));
    const QString sibling = folder(QStringLiteral("L/AB"));
    const QString fileInside = file(QStringLiteral("L/A/f"));
    const QString fileOutside = file(QStringLiteral("L/g"));
    const QString fileInSibling = file(QStringLiteral("L/AB/h"));
    const QString app = bundle(QStringLiteral("L/A/Tool.app"), QStringLiteral("com.acme.tool"));
    const DepFileItemPtr bundleItemInside = bundleItem(app);

    const auto paths = [](const DependenciesTreeSeparator::DepItemSet &set) {
        QStringList list;
        for (const DepFileItemPtr &item : set)
            list.append(item->getPath());
        list.sort();
        return list;
    };
    struct Row
    {
        const char *name;
        DependenciesTreeSeparator::DepItemSet input;
        QStringList kept;
    } rows[] = {
        {"nested folders, files and a bundle",
         {depItem(outer, kSupport), depItem(inner, kSupport), depItem(fileInside, kSupport), depItem(fileOutside, kSupport),
          bundleItemInside},
         {app, outer, fileOutside}},
        {"a sibling whose name begins the same", {depItem(outer, kSupport), depItem(sibling, kSupport), depItem(fileInSibling, kSupport)},
         {outer, sibling}},
        {"files only", {depItem(fileInside, kSupport), depItem(fileOutside, kSupport)}, {fileInside, fileOutside}},
        {"one item", {depItem(inner, kSupport)}, {inner}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QStringList expected = row.kept;
        expected.sort();
        EXPECT_EQ(paths(DependenciesTreeSeparator::removeDoubleContentFromDependenciesSet(row.input)), expected);
        EXPECT_EQ(paths(internal::removeDoubleContentPairwise(row.input)), expected);
    }
}

TEST_F(ResultDistributionTest, DuplicateRemovalAgreesWithThePairwiseFormOnADeepTree)
{
    std::mt19937 random(38);
    DependenciesTreeSeparator::DepItemSet set;
    QStringList folders{QStringLiteral("T")};
    folder(QStringLiteral("T"));
    for (int i = 0; i < 300; ++i) {
        const QString parent = folders[qsizetype(random() % std::uint32_t(folders.size()))];
        const QString name = parent + QStringLiteral("/n%1").arg(i);
        if (random() % 3 == 0) {
            set.insert(depItem(file(name), kSupport));
        } else {
            folders.append(name);
            folder(name);
            if (random() % 2 == 0)
                set.insert(depItem(path(name), kSupport));
        }
    }
    EXPECT_EQ(DependenciesTreeSeparator::removeDoubleContentFromDependenciesSet(set), internal::removeDoubleContentPairwise(set));
}

TEST_F(ResultDistributionTest, AFolderGroupTakesTheFilesOfItsSharedNodeAndBecomesAGroupEntryOnlyWithAnApplication)
{
    const QString suite = modelRoot() + QStringLiteral("/Applications/Suite");
    QDir().mkpath(suite);
    const auto engine = makeEngine();
    const QString a = bundle(QStringLiteral("A.app"), QStringLiteral("com.suite.alpha"));
    const QString b = bundle(QStringLiteral("B.app"), QStringLiteral("com.suite.beta"));
    ASSERT_TRUE(QDir().rename(a, suite + QStringLiteral("/A.app")));
    ASSERT_TRUE(QDir().rename(b, suite + QStringLiteral("/B.app")));
    const QString shared = homeFile(QStringLiteral("Library/Caches/com.suite/shared.db"));
    runFullScan(engine, {suite + QStringLiteral("/A.app"), suite + QStringLiteral("/B.app")});
    clearLog();
    *m_model = FakeSeparationModel();

    ASSERT_TRUE(engine->separatorAddDepItem(depItem(shared, kCaches), DomainBundleIdentifier::make(QStringLiteral("com.suite"))));
    m_model->groupsWithAppInfo = {suite};
    distribute(engine);

    const AppsGroupInfoPtr info = engine->bundleGroupTree()->groupTreeInfoForGroupId(suite);
    ASSERT_NE(info, nullptr);
    QStringList extras;
    for (const DepFileItemPtr &item : info->extraDependencies())
        extras.append(item->getPath());
    EXPECT_EQ(extras, QStringList{shared});
    EXPECT_TRUE(nodeOf(engine, QStringLiteral("com.suite"))->reportMarks().contains(QStringLiteral("combined group ") + suite));
    EXPECT_EQ(m_model->groupsMade, QStringList{suite});
    ASSERT_EQ(engine->createdGroups().size(), 1u);
    EXPECT_EQ(engine->createdGroups().front(), info);
    EXPECT_TRUE(m_model->removed.isEmpty());
    EXPECT_EQ(m_model->duplicateRemovals, 1);
    EXPECT_GE(m_model->finishedConfigurations, 1);

    // Without an application-information item the new group leaves the list again.
    m_model->groupsWithAppInfo.clear();
    m_model->groupsMade.clear();
    distribute(engine);
    EXPECT_EQ(m_model->groupsMade, QStringList{suite});
    EXPECT_EQ(m_model->removed.size(), 1);
    EXPECT_EQ(engine->createdGroups().size(), 1u);
}

TEST_F(ResultDistributionTest, ResultsNotTakenOverInTimeDoNotHoldBackTheGroups)
{
    const auto engine = primedEngine();
    app(engine, QStringLiteral("com.acme.editor"));
    fileOn(engine, QStringLiteral("com.acme.editor"));
    m_delegate->holdGroup = true;
    m_statuses.clear();

    // Off the main thread the engine waits for the main queue, which does not run meanwhile.
    std::thread worker([&engine] { engine->addAllDependendenciesUsingDelegate(); });
    worker.join();
    EXPECT_FALSE(m_statuses.contains(QStringLiteral("Start create app groups...")));
    drainMainQueue();
    EXPECT_TRUE(m_statuses.contains(QStringLiteral("Start create app groups...")));
    EXPECT_FALSE(m_log->filesOf(QStringLiteral("bi:com.acme.editor")).isEmpty());
}

} // namespace
} // namespace purgo::test
