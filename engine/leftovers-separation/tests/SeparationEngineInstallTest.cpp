#include "engine/leftovers-separation/tests/SeparationTestSupport.h"

#include "engine/apps-list/AppsList.h"
#include "engine/apps/AppSecurityInfoManager.h"
#include "engine/apps-list/AppsGroupItem.h"
#include "engine/apps-list/AppsSearch.h"
#include "engine/leftovers-engine/SizeCalculation.h"
#include "engine/leftovers-separation/SeparationEngineInstall.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>

#include <atomic>
#include <chrono>
#include <thread>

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

TEST_F(SeparationEngineInstallTest, AScanThroughAListManagerFillsItsListsAndMakesTheSuiteAGroupEntry)
{
    AppsListManager::Environment environment;
    environment.sizeCalculation = SizeCalculation::make();
    environment.securityInfo = std::make_shared<AppSecurityInfoManager>(
        nullptr, std::make_shared<AppsNotarizationStateManager>([](const QStringList &, const QString &) { return false; }));
    environment.steamRealAppBundlePath = [](const QString &) { return std::optional<QString>(); };
    installSeparationEngine(environment);
    const auto manager = AppsListManager::make(environment);
    m_kbBody = R"(<rules><rule path="~/Library/Caches" deep="1"><f deep="1" group="caches"/></rule></rules>)";
    // The main thread below answers within a few tens of milliseconds; the long limit only keeps
    // a loaded machine from ending a wait early.
    DependenciesTreeSeparatorServices services = testServices();
    services.resultsWaitMs = 10000;
    DependenciesTreeSeparator::setSharedServices(services);
    DependenciesTreeSeparator::setShared(nullptr);

    const QString suite = modelRoot() + QStringLiteral("/Applications/Suite");
    QDir().mkpath(suite);
    ASSERT_TRUE(QDir().rename(bundle(QStringLiteral("Alpha.app"), QStringLiteral("com.suite.alpha")), suite + QStringLiteral("/Alpha.app")));
    ASSERT_TRUE(QDir().rename(bundle(QStringLiteral("Beta.app"), QStringLiteral("com.suite.beta")), suite + QStringLiteral("/Beta.app")));
    const QString solo = bundle(QStringLiteral("Solo.app"), QStringLiteral("com.acme.solo"));
    homeFile(QStringLiteral("Library/Caches/com.acme.solo/cache.db"));
    homeFile(QStringLiteral("Library/Caches/com.gone.tool/cache.db"));
    const QString cache = home(QStringLiteral("Library/Caches/com.acme.solo"));
    const QString remains = home(QStringLiteral("Library/Caches/com.gone.tool"));
    m_foundApps = {suite + QStringLiteral("/Alpha.app"), suite + QStringLiteral("/Beta.app"), solo};
    // The search met the identifier of the removed tool in the Library; a rule walks the caches.
    m_foundIdentifiers = {QStringLiteral("com.gone.tool")};

    // The engine runs off the main thread, as it does in the program, while the main queue
    // applies what it reports.
    std::atomic<bool> done{false};
    std::thread run([&] {
        manager->environment().startSeparation({}, manager->search(), manager->search()->backgroundQueue());
        done = true;
    });
    // The main thread looks at its queue only now and then, so the engine must wait for it.
    while (!done) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    run.join();
    drainMainQueue();
    // The search ends on its own queue (dock and login items, the leftovers' validation): wait for
    // it, so that nothing of the scan is still running when the test, or the process, ends.
    manager->search()->backgroundQueue().sync([] {});
    drainMainQueue();

    const auto group = std::dynamic_pointer_cast<AppsGroupItem>(manager->getList()->getAppWithIdentifier(DomainGroupIdentifier::make(suite)));
    ASSERT_NE(group, nullptr);
    QStringList members;
    for (const AppsContainerPtr &child : group->childrenCopy())
        members.append(child->domainIdentifier()->uniqueIdentifier());
    members.sort();
    const QString groupId = DomainGroupIdentifier::make(suite)->uniqueIdentifier();
    EXPECT_EQ(members, (QStringList{QStringLiteral("ch:bi:com.suite.alpha<<<") + groupId, QStringLiteral("ch:bi:com.suite.beta<<<") + groupId}));
    EXPECT_TRUE(group->hasAppInfoDependency());
    const auto engine = DependenciesTreeSeparator::currentInstance();
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(engine->createdGroups().size(), 1u);
    EXPECT_EQ(engine->createdGroups().front()->uniqueIdentifier(), suite);

    const AppsContainerPtr soloItem = manager->getList()->getAppWithIdentifier(DomainBundleIdentifier::make(QStringLiteral("com.acme.solo")));
    ASSERT_NE(soloItem, nullptr);
    QStringList soloPaths;
    soloItem->getDependencies()->iterateAllDependencyItemsWithBlock([&soloPaths](const auto &item) { soloPaths.append(item->getPath()); });
    EXPECT_TRUE(soloPaths.contains(cache));
    // Remains with no application of their vendor are one leftover of the vendor's domain.
    const AppsContainerPtr leftover = manager->getLeftovers()->getAppWithIdentifier(DomainBundleIdentifier::make(QStringLiteral("com.gone")));
    ASSERT_NE(leftover, nullptr);
    QStringList leftoverPaths;
    leftover->getDependencies()->iterateAllDependencyItemsWithBlock([&leftoverPaths](const auto &item) { leftoverPaths.append(item->getPath()); });
    EXPECT_EQ(leftoverPaths, QStringList{remains});
}

} // namespace
} // namespace purgo::test
