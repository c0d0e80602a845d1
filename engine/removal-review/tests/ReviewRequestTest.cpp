#include "engine/removal-review/ReviewRequest.h"

#include "engine/apps-list/AppsList.h"
#include "engine/apps/protocols/AppsGroupContainer.h"
#include "engine/kb/domains/SeparatedBundleItem.h"
#include "engine/leftovers-engine/AppDependencyItem.h"
#include "engine/leftovers-engine/AppsGroupInfo.h"
#include "platform/Bundle.h"
#include "engine/removal-review/TrashManager.h"
#include "engine/removal-review/tests/ReviewTestSupport.h"

namespace purgo::test {
namespace {

QStringList pathsOf(const QList<std::shared_ptr<AppDependencyItem>> &items)
{
    QStringList paths;
    for (const auto &item : items)
        paths.append(item->getPath());
    paths.sort();
    return paths;
}

class ReviewRequestTest : public ReviewFixture
{
protected:
    void SetUp() override
    {
        ReviewFixture::SetUp();
        binary = file(QStringLiteral("Applications/Tool.app/Contents/MacOS/Tool"));
        prefs = file(QStringLiteral("Prefs/com.example.tool.plist"));
        caches = file(QStringLiteral("Caches/com.example.tool"));
        shared = file(QStringLiteral("Support/Shared Framework"));
        tool = addApp(QStringLiteral("com.example.tool"),
                      {{binary, kExecutables}, {prefs, kPreferences}, {caches, kCaches}, {shared, kSupport}});
        other = addApp(QStringLiteral("com.example.other"), {{shared, kSupport}});
    }

    QString binary, prefs, caches, shared;
    AppsContainerPtr tool, other;
};

TEST_F(ReviewRequestTest, AFreshRequest)
{
    ReviewRequest request;
    EXPECT_TRUE(request.displayRemoveDialogAnimated);
    EXPECT_FALSE(request.dragAndDrop || request.triedToAddItself || request.ignoringSelection || request.hasSelectionForReset);
    EXPECT_EQ(request.mode, ReviewRequestModeAll);
}

TEST_F(ReviewRequestTest, DefinitionsResolveToCustomSelections)
{
    ASSERT_TRUE(dependency(shared)->isShared());

    // With shared files: the shared file also makes a selection for the other application.
    const auto all = ReviewRequest::buildFor(tool, false);
    EXPECT_TRUE(all->ignoringSelection);
    ASSERT_EQ(all->customSelections().size(), 2);
    QMap<QString, QStringList> byApp; // the order of the selections is not defined
    for (const auto &selection : all->customSelections())
        byApp.insert(selection->item()->domainIdentifier()->uniqueIdentifier(), pathsOf(selection->dependencies()));
    EXPECT_EQ(byApp.value(QStringLiteral("bi:com.example.tool")), (QStringList{binary, caches, prefs, shared}));
    EXPECT_EQ(byApp.value(QStringLiteral("bi:com.example.other")), QStringList{shared});
    EXPECT_EQ(all->calculateDependencyInfo().count, 5) << "the shared file counts in both";
    EXPECT_EQ(all->calculateDependencyInfo().size, 50);
    EXPECT_TRUE(all->calculateDependencyInfo().isSizeCalculated);

    const auto own = ReviewRequest::buildFor(tool, true);
    ASSERT_EQ(own->customSelections().size(), 1);
    EXPECT_EQ(pathsOf(own->customSelections()[0]->dependencies()), (QStringList{binary, caches, prefs}));

    const auto onlyBinary = ReviewRequest::buildFor(tool, binary);
    ASSERT_EQ(onlyBinary->customSelections().size(), 1);
    EXPECT_EQ(pathsOf(onlyBinary->customSelections()[0]->dependencies()), QStringList{binary});
    const auto noBinary = ReviewRequest::buildFor(tool, prefs); // not in the executables group
    EXPECT_TRUE(noBinary->customSelections().isEmpty());
    EXPECT_EQ(noBinary->calculateDependencyInfo().count, 0);
    QStringList named;
    noBinary->checkOnResetForSingleAppWithInfo(noBinary->calculateDependencyInfo(), [&](const QString &name) { named.append(name); });
    EXPECT_EQ(named, QStringList{tool->displayName()});
    named.clear();
    all->checkOnResetForSingleAppWithInfo(all->calculateDependencyInfo(), [&](const QString &name) { named.append(name); });
    EXPECT_TRUE(named.isEmpty()) << "files were found";
}

TEST_F(ReviewRequestTest, ResetLeavesWhatTheApplicationNeedsToRun)
{
    ReviewRequest request;
    ReviewRequestCustomSelectionDefinition definition(tool);
    definition.selectForReset = true;
    definition.withoutCommonFiles = true;
    request.addCustomSelectionsThatRepresentDefinitions({definition});
    EXPECT_TRUE(request.hasSelectionForReset);
    ASSERT_EQ(request.customSelections().size(), 1);
    // Executables (0) and support files (3) are needed to run; caches (8) and preferences (10) go.
    EXPECT_EQ(pathsOf(request.customSelections()[0]->dependencies()), (QStringList{caches, prefs}));
}

TEST_F(ReviewRequestTest, ThisProgramAndVanishedApplicationsAreLeftOut)
{
    auto itself = FakeEntry::make(QStringLiteral("com.quillory.purgo"));
    itself->theAppItself = true;
    ReviewRequest request;
    request.addCustomSelectionsThatRepresentDefinitions(
        {ReviewRequestCustomSelectionDefinition(itself), ReviewRequestCustomSelectionDefinition(tool)});
    EXPECT_TRUE(request.triedToAddItself);
    EXPECT_EQ(request.appsSelected(), QList<AppsContainerPtr>{tool});
    EXPECT_EQ(request.customSelections().size(), 2);

    // The application left the lists: its entry of the table is dropped without error.
    m_manager->getList()->removeFromModelAppItem(other);
    drainMainQueue();
    ReviewRequest later;
    later.addCustomSelectionsThatRepresentDefinitions({ReviewRequestCustomSelectionDefinition(tool)});
    ASSERT_EQ(later.customSelections().size(), 1);
    EXPECT_EQ(later.customSelections()[0]->item(), tool);
}

} // namespace
} // namespace purgo::test

namespace purgo::test {
namespace {

class GroupFolderTest : public ReviewFixture
{
protected:
    /// A group of applications in its own folder, with the editor's bundle and a preference
    /// file, in the applications list.
    void TearDown() override
    {
        platform::Bundle::setMainBundlePath(QString());
        ReviewFixture::TearDown();
    }

    AppsContainerPtr suiteGroup()
    {
        // This program's own bundle lies elsewhere: the group does not hold it.
        platform::Bundle::setMainBundlePath(bundle(QStringLiteral("Own/Purgo.app"), QStringLiteral("com.quillory.Purgo-Tri")));
        suite = folder(QStringLiteral("Suite"));
        const QString editor = bundle(QStringLiteral("Suite/Editor.app"), QStringLiteral("com.suite.editor"));
        const AppsContainerPtr member = m_manager->getList()->addAppWithIdentifier(DomainBundleIdentifier::make(QStringLiteral("com.suite.editor")));
        member->dependenciesContainer()->addAppDependencyItem(item(file(QStringLiteral("Prefs/com.suite.editor.plist")), kPreferences, 4));
        const AppsGroupInfoPtr info = AppsGroupInfo::make(suite, QStringLiteral("Suite"));
        info->setGroupPath(suite);
        info->addSeparatedBundle(std::make_shared<const SeparatedBundleItem>(bundleItem(editor), DomainBundleIdentifier::make(QStringLiteral("com.suite.editor"))));
        m_manager->getList()->setOwnerManager(m_manager);
        const AppsContainerPtr group = m_manager->getList()->addGroupWithInfo(info);
        drainMainQueue();
        return group;
    }
    QString suite;
};

TEST_F(GroupFolderTest, AFullySelectedGroupLeavesItsFolderOnce)
{
    const AppsContainerPtr group = suiteGroup();
    ASSERT_TRUE(group);
    ASSERT_TRUE(asGroupContainer(group));
    ASSERT_TRUE(asGroupContainer(group)->canRemoveCombinedPath());

    // Every file of the group chosen: its folder is queued once per resolving call.
    const auto request = ReviewRequest::buildFor(group, false);
    EXPECT_EQ(request->emptyFolderPathsForRemove(), QStringList{suite});
    ASSERT_EQ(request->customSelections().size(), 1);
    EXPECT_EQ(request->customSelections().first()->item(), group);

    // Reset leaves files out: the folder is not queued.
    ReviewRequest reset;
    ReviewRequestCustomSelectionDefinition definition(group);
    definition.selectForReset = true;
    reset.addCustomSelectionsThatRepresentDefinitions({definition});
    EXPECT_TRUE(reset.emptyFolderPathsForRemove().isEmpty());

    // A fully selected group gives its folder to a request of any screen.
    group->dependenciesContainer()->setSelection(true);
    drainMainQueue();
    ASSERT_TRUE(group->dependenciesContainer()->areAllSelected());
    const auto remains = TrashManager::sharedInstance()->buildCurrentSelectionReviewRequest(ReviewRequestModeLeftovers);
    EXPECT_EQ(remains->emptyFolderPathsForRemove(), QStringList{suite});
}

} // namespace
} // namespace purgo::test
