#include "removal/review/SpecificRemoveInfo.h"

#include "leftovers/engine/AppDependencyItem.h"
#include "removal/review/tests/ReviewTestSupport.h"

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

class SpecificRemoveInfoTest : public ReviewFixture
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

TEST_F(SpecificRemoveInfoTest, AFreshRequest)
{
    SpecificRemoveInfo request;
    EXPECT_TRUE(request.displayRemoveDialogAnimated);
    EXPECT_FALSE(request.dragAndDrop || request.triedToAddItself || request.ignoringSelection || request.hasSelectionForReset);
    EXPECT_EQ(request.mode, SpecificRemoveInfoModeAll);
}

TEST_F(SpecificRemoveInfoTest, DefinitionsResolveToCustomSelections)
{
    ASSERT_TRUE(dependency(shared)->isShared());

    // With shared files: the shared file also makes a selection for the other application.
    const auto all = SpecificRemoveInfo::buildFor(tool, false);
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

    const auto own = SpecificRemoveInfo::buildFor(tool, true);
    ASSERT_EQ(own->customSelections().size(), 1);
    EXPECT_EQ(pathsOf(own->customSelections()[0]->dependencies()), (QStringList{binary, caches, prefs}));

    const auto onlyBinary = SpecificRemoveInfo::buildFor(tool, binary);
    ASSERT_EQ(onlyBinary->customSelections().size(), 1);
    EXPECT_EQ(pathsOf(onlyBinary->customSelections()[0]->dependencies()), QStringList{binary});
    const auto noBinary = SpecificRemoveInfo::buildFor(tool, prefs); // not in the executables group
    EXPECT_TRUE(noBinary->customSelections().isEmpty());
    EXPECT_EQ(noBinary->calculateDependencyInfo().count, 0);
    QStringList named;
    noBinary->checkOnResetForSingleAppWithInfo(noBinary->calculateDependencyInfo(), [&](const QString &name) { named.append(name); });
    EXPECT_EQ(named, QStringList{tool->displayName()});
    named.clear();
    all->checkOnResetForSingleAppWithInfo(all->calculateDependencyInfo(), [&](const QString &name) { named.append(name); });
    EXPECT_TRUE(named.isEmpty()) << "files were found";
}

TEST_F(SpecificRemoveInfoTest, ResetLeavesWhatTheApplicationNeedsToRun)
{
    SpecificRemoveInfo request;
    SpecificRemoveInfoCustomSelectionDefinition definition(tool);
    definition.selectForReset = true;
    definition.withoutCommonFiles = true;
    request.addCustomSelectionsThatRepresentDefinitions({definition});
    EXPECT_TRUE(request.hasSelectionForReset);
    ASSERT_EQ(request.customSelections().size(), 1);
    // Executables (0) and support files (3) are needed to run; caches (8) and preferences (10) go.
    EXPECT_EQ(pathsOf(request.customSelections()[0]->dependencies()), (QStringList{caches, prefs}));
}

TEST_F(SpecificRemoveInfoTest, ThisProgramAndVanishedApplicationsAreLeftOut)
{
    auto itself = FakeEntry::make(QStringLiteral("com.quillory.purgo"));
    itself->theAppItself = true;
    SpecificRemoveInfo request;
    request.addCustomSelectionsThatRepresentDefinitions(
        {SpecificRemoveInfoCustomSelectionDefinition(itself), SpecificRemoveInfoCustomSelectionDefinition(tool)});
    EXPECT_TRUE(request.triedToAddItself);
    EXPECT_EQ(request.appsSelected(), QList<AppsContainerPtr>{tool});
    EXPECT_EQ(request.customSelections().size(), 2);

    // The application left the lists: its entry of the table is dropped without error.
    m_manager->getList()->removeFromModelAppItem(other);
    drainMainQueue();
    SpecificRemoveInfo later;
    later.addCustomSelectionsThatRepresentDefinitions({SpecificRemoveInfoCustomSelectionDefinition(tool)});
    ASSERT_EQ(later.customSelections().size(), 1);
    EXPECT_EQ(later.customSelections()[0]->item(), tool);
}

} // namespace
} // namespace purgo::test
