#include "engine/leftovers-separation/tests/SeparationTestSupport.h"

#include "engine/leftovers-separation/DepSource.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

namespace purgo::test {
namespace {

bool containsPath(const DependenciesTreeSeparator::DepItemSet &set, const QString &path)
{
    return std::any_of(set.cbegin(), set.cend(), [&path](const DepFileItemPtr &item) { return item->getPath() == path; });
}

class PlacementTest : public SeparationFixture
{
};

TEST_F(PlacementTest, FinderDataFilesAreSystemItemsEvenWithADomain)
{
    struct Row
    {
        const char *name;
        QString fileName;
        bool withDomain;
    } rows[] = {
        {"folder settings", QStringLiteral(".DS_Store"), false},
        {"localisation marker with a domain", QStringLiteral(".localized"), true},
        {"other case", QStringLiteral(".ds_STORE"), true},
    };
    const auto engine = makeEngine();
    const auto domain = DomainBundleIdentifier::make(QStringLiteral("com.acme.editor"));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString file = homeFile(QStringLiteral("Library/Application Support/Editor/") + row.fileName);
        const DepFileItemPtr item = depItem(file, kSupport);
        EXPECT_TRUE(engine->addDepItem(item, DepFileItemPtr(), false, row.withDomain ? domain : nullptr));
        EXPECT_TRUE(engine->systemItems().count(item));
        EXPECT_FALSE(item->isSeparated());
    }
}

TEST_F(PlacementTest, KernelExtensionsNeedAKnownDomainAndNoSystemMark)
{
    struct Row
    {
        const char *name;
        QString fileName;
        bool withDomain;
        bool systemOverride;
        bool placed;
    } rows[] = {
        {"no domain", QStringLiteral("Driver.kext"), false, false, false},
        {"no domain, upper case", QStringLiteral("Driver.KEXT"), false, false, false},
        {"with a domain", QStringLiteral("Other.kext"), true, false, true},
        {"with a domain but system", QStringLiteral("Third.kext"), true, true, false},
    };
    const auto engine = makeEngine();
    const auto domain = DomainBundleIdentifier::make(QStringLiteral("com.acme.driver"));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const DepFileItemPtr item = depItem(file(QStringLiteral("Extensions/") + row.fileName), kSupport);
        EXPECT_EQ(engine->addDepItem(item, DepFileItemPtr(), row.systemOverride, row.withDomain ? domain : nullptr), row.placed);
        EXPECT_EQ(heldBy(nodeOf(engine, QStringLiteral("com.acme.driver")), item->getPath()) != nullptr, row.placed);
        EXPECT_FALSE(engine->systemItems().count(item));
        EXPECT_FALSE(engine->fullyNotProcessedItems().count(item));
    }
}

TEST_F(PlacementTest, TheTrashAndFrameworksKeepTheirFilesExceptApplications)
{
    const auto engine = makeEngine();
    const auto domain = DomainBundleIdentifier::make(QStringLiteral("com.acme.editor"));
    const QString trashed = homeFile(QStringLiteral(".Trash/com.acme.editor.plist"));
    EXPECT_FALSE(engine->addDepItem(depItem(trashed, kPreferences), DepFileItemPtr(), false, domain));

    const QString inFramework = file(QStringLiteral("Shared.framework/Resources/com.acme.editor.plist"));
    EXPECT_FALSE(engine->addDepItem(depItem(inFramework, kPreferences), DepFileItemPtr(), false, domain));
    EXPECT_EQ(nodeOf(engine, QStringLiteral("com.acme.editor")), nullptr);

    // An application in the Trash is still an application: it goes to its own domain.
    const QString app = homeBundle(QStringLiteral(".Trash/Editor.app"), QStringLiteral("com.acme.editor"));
    EXPECT_TRUE(engine->addDepItem(depItem(app, kExecutables)));
    const DepFileItemPtr held = heldBy(nodeOf(engine, QStringLiteral("com.acme.editor")), app);
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(held->isBundleDepItem());
}

TEST_F(PlacementTest, RecordsGoToTheNodesWithVisibleOrElseSkippedApplications)
{
    m_kbBody = R"(<domains>
      <d v="com.acme.one"><g v="caches"><f>~/Library/Caches/shared-cache</f></g></d>
      <d v="com.acme.two"><g v="caches"><f>~/Library/Caches/shared-cache</f></g></d>
    </domains>)";
    const QString one = bundle(QStringLiteral("One.app"), QStringLiteral("com.acme.one"));
    const QString two = bundle(QStringLiteral("Skipped/Two.app"), QStringLiteral("com.acme.two"));
    struct Row
    {
        const char *name;
        QStringList apps;
        bool skipTwo;
        bool oneTakes;
        bool twoTakes;
    } rows[] = {
        {"one visible", {one}, false, true, false},
        {"both visible", {one, two}, false, true, true},
        {"none visible, one skipped", {two}, true, false, true},
        {"no applications", {}, false, true, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString cache = homeFolder(QStringLiteral("Library/Caches/shared-cache"));
        m_skipPaths = row.skipTwo ? QStringList{path(QStringLiteral("Skipped"))} : QStringList();
        const auto engine = makeEngine();
        engine->changeSkipUniqueIdentifiers({});
        runFullScan(engine, row.apps);
        const DepFileItemPtr inOne = heldBy(nodeOf(engine, QStringLiteral("com.acme.one")), cache);
        const DepFileItemPtr inTwo = heldBy(nodeOf(engine, QStringLiteral("com.acme.two")), cache);
        EXPECT_EQ(inOne != nullptr, row.oneTakes);
        EXPECT_EQ(inTwo != nullptr, row.twoTakes);
        // A second node takes its own copy, so each can move on alone.
        if (inOne && inTwo) {
            EXPECT_NE(inOne, inTwo);
        }
        for (const DepFileItemPtr &item : {inOne, inTwo}) {
            if (item) {
                EXPECT_EQ(item->getCurrentSeparatorType(), SeparatorType::KnowledgeRecord);
            }
        }
    }
}

TEST_F(PlacementTest, UnplacedItemsUnderAParentStayThereAndTheOthersAreTriedAgainOnce)
{
    const auto engine = makeEngine();
    engine->tryToFindDependenciesUsingDelegate(m_delegate);
    drainMainQueue();
    const QString parentFolder = homeFolder(QStringLiteral("Library/Application Support/Collection"));
    const DepFileItemPtr parent = depItem(parentFolder, kSupport);
    const DepFileItemPtr underParent = depItem(homeFile(QStringLiteral("Library/Application Support/Collection/Zephyr")), kSupport);
    const DepFileItemPtr alone = depItem(homeFolder(QStringLiteral("Library/Application Support/Zephyr")), kSupport);
    EXPECT_FALSE(engine->addDepItem(underParent, parent));
    EXPECT_FALSE(engine->addDepItem(alone));
    const auto *kept = engine->partlyNotProcessedItems().setOfObjectsWithSeparatorKey(parentFolder);
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->count(underParent));
    EXPECT_TRUE(engine->fullyNotProcessedItems().count(alone));

    // Now an application of that name is known: the retry places the lone folder only.
    engine->addBundleWithPath(bundle(QStringLiteral("Zephyr.app"), QStringLiteral("com.zeta.zephyr")));
    engine->tryReseparateUnusedItems();
    EXPECT_TRUE(engine->fullyNotProcessedItems().empty());
    EXPECT_NE(heldBy(nodeOf(engine, QStringLiteral("com.zeta.zephyr")), alone->getPath()), nullptr);
    EXPECT_FALSE(underParent->isSeparated());
    EXPECT_TRUE(engine->partlyNotProcessedItems().setOfObjectsWithSeparatorKey(parentFolder)->count(underParent));
}

TEST_F(PlacementTest, DesktopAliasesToApplicationsJoinTheirDomainAndBrokenOnesGoToGeneralPlacement)
{
    const QString app = bundle(QStringLiteral("Editor.app"), QStringLiteral("com.acme.editor"));
    homeFolder(QStringLiteral("Desktop"));
    const QString resolved = home(QStringLiteral("Desktop/Editor"));
    const QString broken = home(QStringLiteral("Desktop/Gone"));
    const QString toFile = home(QStringLiteral("Desktop/Notes link"));
    ASSERT_TRUE(QFile::link(app, resolved));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("Gone.app")), broken));
    ASSERT_TRUE(QFile::link(file(QStringLiteral("notes.txt")), toFile));
    homeFile(QStringLiteral("Desktop/plain.txt"));

    const auto engine = makeEngine();
    DepSource::addDesktopAliasesForSeparator(*engine);

    const BundleTreeNodePtr editor = nodeOf(engine, QStringLiteral("com.acme.editor"));
    const DepFileItemPtr alias = heldBy(editor, resolved);
    const DepFileItemPtr target = heldBy(editor, app);
    ASSERT_NE(alias, nullptr);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(alias->getGroupType(), DependenciesTreeSeparator::kAliasesGroup);

    DependenciesTreeSeparator::DepItemSet unplaced = engine->fullyNotProcessedItems();
    ASSERT_TRUE(containsPath(unplaced, broken));
    for (const DepFileItemPtr &item : unplaced) {
        if (item->getPath() == broken) {
            EXPECT_EQ(item->getGroupType(), DependenciesTreeSeparator::kBrokenAliasGroup);
        }
    }
    EXPECT_TRUE(containsPath(unplaced, toFile));
    EXPECT_FALSE(containsPath(unplaced, home(QStringLiteral("Desktop/plain.txt"))));
}

TEST_F(PlacementTest, ADesktopThatCannotBeListedAddsNothingAndTheApplicationFolderAliasesFollow)
{
    const QString app = bundle(QStringLiteral("Editor.app"), QStringLiteral("com.acme.editor"));
    homeFile(QStringLiteral("Desktop"), "not a folder");
    const QString folderAlias = path(QStringLiteral("Applications/Editor alias"));
    folder(QStringLiteral("Applications"));
    ASSERT_TRUE(QFile::link(app, folderAlias));

    const auto engine = makeEngine();
    ASSERT_TRUE(engine->addAliasPath(folderAlias, DependenciesTreeSeparator::kAliasesGroup));
    engine->tryToFindDependenciesUsingDelegate(m_delegate);
    drainMainQueue();

    EXPECT_NE(heldBy(nodeOf(engine, QStringLiteral("com.acme.editor")), folderAlias), nullptr);
    EXPECT_GT(m_log->completions, 0);

    if (isRoot()) {
        std::cout << "[ SKIPPED  ] the unreadable-folder case needs an unprivileged user" << std::endl;
        return;
    }
    QFile::remove(home(QStringLiteral("Desktop")));
    const QString desktop = homeFolder(QStringLiteral("Desktop"));
    ASSERT_TRUE(QFile::link(app, desktop + QStringLiteral("/Editor")));
    QFile::setPermissions(desktop, QFileDevice::Permissions());
    const auto second = makeEngine();
    DepSource::addDesktopAliasesForSeparator(*second);
    QFile::setPermissions(desktop, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(nodeOf(second, QStringLiteral("com.acme.editor")), nullptr);
    EXPECT_TRUE(second->fullyNotProcessedItems().empty());
}

} // namespace
} // namespace purgo::test
