#include "removal/engine/LockedFiles.h"

#include "removal/engine/ProposePermanentRemoveLocalizable.h"

#include "removal/engine/tests/EngineTestSupport.h"
#include "removal/tasks/ScriptObjects.h"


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

TEST(ProposePermanentRemoveLocalizable, EnglishTexts)
{
    EXPECT_EQ(ProposePermanentRemoveLocalizable::alertTitleWithItemsCount(3),
              QStringLiteral("Confirm removing 3 file(s) without moving to Trash"));
    EXPECT_EQ(ProposePermanentRemoveLocalizable::alertDescriptionWithItemsCount(1),
              QStringLiteral("1 file(s) was(were) not moved to Trash due to some Trash issues.\nDo you confirm removal?"));
    EXPECT_EQ(ProposePermanentRemoveLocalizable::confirmButtonTitle(), QStringLiteral("Confirm"));
    EXPECT_EQ(ProposePermanentRemoveLocalizable::cancelButtonTitle(), QStringLiteral("Cancel"));
}

} // namespace
} // namespace purgo::test
