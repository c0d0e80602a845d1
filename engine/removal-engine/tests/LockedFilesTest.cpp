#include "engine/removal-engine/LockedFiles.h"

#include "engine/removal-engine/ProposePermanentRemoveLocalizable.h"
#include "engine/removal-engine/RemovalRunInput.h"
#include "engine/removal-engine/tests/EngineTestSupport.h"
#include "engine/removal-tasks/ScriptObjects.h"


namespace purgo::test {
namespace {

class LockedFilesTest : public EngineFixture
{
protected:
    static bool lock(const QString &path) { return setLocked(path, true); }
    static void unlock(const QString &path) { (void)setLocked(path, false); }
};

TEST_F(LockedFilesTest, WithoutLockedFilesNothingIsAppendedAndTheStepGoesOn)
{
    const QString file = home() + QStringLiteral("/Library/plain");
    writeFile(file, "x");
    LockedFilesRemoveAlertManager manager;
    manager.addAppDependencyItem(TestFileItem(file));
    manager.addAppDependencyItem(TestFileItem(home() + QStringLiteral("/missing")));
    manager.addAppDependencyItem(TestFileItem(QString()));
    CompoundBashScript script;
    int calls = 0;
    manager.appendUnlockScript(script, [&] { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(script.isEmpty());
    EXPECT_TRUE(manager.lockedItems().isEmpty());
}

TEST_F(LockedFilesTest, LockedPathsAreListedOnceInTheUnlockScript)
{
    const QString locked = home() + QStringLiteral("/Library/it's \"locked\" $x");
    const QString plain = home() + QStringLiteral("/Library/plain");
    writeFile(locked, "x");
    writeFile(plain, "x");
    if (!lock(locked))
        GTEST_SKIP() << "the file system keeps no immutable flag";
    LockedFilesRemoveAlertManager manager;
    manager.addAppDependencyItem(TestFileItem(locked));
    manager.addAppDependencyItem(TestFileItem(plain));
    manager.addAppDependencyItem(TestFileItem(locked)); // a second item for the same path
    EXPECT_EQ(manager.lockedItems(), QStringList{locked});

    CompoundBashScript script;
    bool done = false;
    manager.appendUnlockScript(script, [&] { done = true; });
    const QString text = script.buildScript();
    unlock(locked);
    EXPECT_TRUE(done);
    ASSERT_EQ(script.scripts().size(), 1);
    EXPECT_TRUE(std::dynamic_pointer_cast<UnlockSystemLockedFilesScript>(script.scripts().first()));
    EXPECT_TRUE(script.requireAdminPrivileges());
    QString diagnostics;
    EXPECT_TRUE(bashSyntaxOk(text, &diagnostics)) << diagnostics.toStdString();
}

/// A file item that registers itself with the run's collectors, as the items of the leftovers
/// model do in the pipeline's prepare step.
class PreparingFileItem final : public TestFileItem
{
public:
    using TestFileItem::TestFileItem;
    void onUnifiedRemoverPrepareForRemove(RemoveAccumulator &accumulator) override
    {
        accumulator.preremoveAlertManager().addPath(getUnifiedRemoveFileItemPath());
        accumulator.lockedFilesManager().addAppDependencyItem(*this);
        accumulator.volumesCollector().addItem(*this);
    }
};

TEST_F(LockedFilesTest, ItemsRegisterThroughTheRunAccumulatorWithTheManagersThePipelineReads)
{
    const QString locked = home() + QStringLiteral("/Library/locked");
    const QString onVolume = root() + QStringLiteral("/Volumes/Backup/Tool.app");
    writeFile(locked, "x");
    writeFile(onVolume, "x");
    if (!lock(locked))
        GTEST_SKIP() << "the file system keeps no immutable flag";
    RemovalRunAccumulator accumulator;
    const QList<UnifiedRemoveItemPtr> items = {std::make_shared<PreparingFileItem>(locked),
                                               std::make_shared<PreparingFileItem>(onVolume),
                                               std::make_shared<ScriptedItem>(QStringLiteral("login"), true)};
    for (const UnifiedRemoveItemPtr &item : items)
        item->onUnifiedRemoverPrepareForRemove(accumulator); // the scripted item registers nothing
    unlock(locked);

    EXPECT_EQ(accumulator.preremoveAlertManagerPtr()->operationType(), OperationType::remove);
    EXPECT_EQ(accumulator.preremoveAlertManager().otherPaths(), (QSet<QString>{locked, onVolume}));
    EXPECT_EQ(accumulator.lockedFilesManager().lockedItems(), QStringList{locked});
    EXPECT_EQ(accumulator.volumesCollector().urls(), (QSet<QString>{root(), root() + QStringLiteral("/Volumes/Backup")}));

    // The run's input starts with its own two empty scripts and removes to the Trash.
    MultiStepRemoverData input;
    EXPECT_FALSE(input.unifiedRemoverUsePermanentRemoveForFiles);
    ASSERT_TRUE(input.compoundBashScriptBeforeRemove && input.compoundBashScriptAfterRemove);
    EXPECT_NE(input.compoundBashScriptBeforeRemove, input.compoundBashScriptAfterRemove);
    EXPECT_TRUE(input.compoundBashScriptBeforeRemove->isEmpty());
}

TEST(ProposePermanentRemoveLocalizable, EnglishTexts)
{
    EXPECT_EQ(ProposePermanentRemoveLocalizable::alertTitleWithItemsCount(3),
              QStringLiteral("Confirm removing 3 files without moving to Trash"));
    EXPECT_EQ(ProposePermanentRemoveLocalizable::alertDescriptionWithItemsCount(1),
              QStringLiteral("1 file was not moved to Trash due to some Trash issues.\nDo you confirm removal?"));
    EXPECT_EQ(ProposePermanentRemoveLocalizable::confirmButtonTitle(), QStringLiteral("Confirm"));
    EXPECT_EQ(ProposePermanentRemoveLocalizable::cancelButtonTitle(), QStringLiteral("Cancel"));
}

} // namespace
} // namespace purgo::test
