#include "leftovers/separation/tests/SeparationTestSupport.h"

#include "leftovers/separation/SeparationEngineInstall.h"

namespace purgo::test {
namespace {

class SeparationEngineInstallTest : public SeparationFixture
{
protected:
    void TearDown() override
    {
        DependenciesTreeSeparator::setShared(nullptr);
        DependenciesTreeSeparator::setSharedServices({});
        SeparationFixture::TearDown();
    }
};

TEST_F(SeparationEngineInstallTest, TheEnvironmentRunsTheSharedEngineAndTurnsItOff)
{
    AppsListManager::Environment environment;
    installSeparationEngine(environment);
    ASSERT_TRUE(environment.startSeparation);
    ASSERT_TRUE(environment.startPartialSeparation);
    ASSERT_TRUE(environment.markSeparatorAsCannotBeUsed);
    ASSERT_TRUE(environment.validateLeftovers);

    DependenciesTreeSeparator::setSharedServices(testServices());
    DependenciesTreeSeparator::setShared(nullptr);
    // Turning off before any scan makes no engine.
    environment.markSeparatorAsCannotBeUsed();
    EXPECT_EQ(DependenciesTreeSeparator::currentInstance(), nullptr);

    const QString editor = bundle(QStringLiteral("Editor.app"), QStringLiteral("com.acme.editor"));
    m_foundApps = {editor};
    const platform::SerialQueue queue(QStringLiteral("test.separation"));
    environment.startSeparation({QStringLiteral("bi:com.acme.skipped")}, m_delegate, queue);
    drainMainQueue();
    const auto engine = DependenciesTreeSeparator::currentInstance();
    ASSERT_NE(engine, nullptr);
    EXPECT_TRUE(engine->isCanBeUsed());
    EXPECT_EQ(engine->getWorkingQueue(), queue);
    EXPECT_TRUE(engine->isSkipDomainIdentifier(DomainBundleIdentifier::make(QStringLiteral("com.acme.skipped"))));
    EXPECT_EQ(m_log->appPaths(), QStringList{editor});
    EXPECT_EQ(m_log->completions, 1);

    // A partial scan keeps the engine and its tree and adds the application the user picked.
    const QString added = bundle(QStringLiteral("Added.app"), QStringLiteral("com.acme.added"));
    environment.startPartialSeparation({added}, m_delegate, queue);
    drainMainQueue();
    EXPECT_EQ(DependenciesTreeSeparator::currentInstance(), engine);
    EXPECT_TRUE(engine->isNewUserSelectedPath(added));
    EXPECT_EQ(m_log->completions, 2);

    environment.markSeparatorAsCannotBeUsed();
    EXPECT_FALSE(engine->isCanBeUsed());
    // No list manager stands behind a plain delegate: the validation has nothing to do.
    environment.validateLeftovers();

    // A full scan starts on a new engine.
    environment.startSeparation({}, m_delegate, queue);
    drainMainQueue();
    EXPECT_NE(DependenciesTreeSeparator::currentInstance(), engine);
}

} // namespace
} // namespace purgo::test
