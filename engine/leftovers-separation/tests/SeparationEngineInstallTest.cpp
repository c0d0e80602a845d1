#include "engine/leftovers-separation/tests/SeparationTestSupport.h"

#include "engine/apps-list/AppsList.h"
#include "engine/apps/AppSecurityInfoManager.h"
#include "engine/apps-list/AppsGroupItem.h"
#include "engine/apps-list/AppsSearch.h"
#include "engine/leftovers-engine/SizeCalculation.h"
#include "engine/leftovers-separation/SeparationEngineInstall.h"
#include "platform/PropertyList.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace purgo::test {
namespace {

class SeparationEngineInstallTest : public SeparationFixture
{
protected:
    void TearDown() override
    {
        AppsListManager::setShared(nullptr);
        DependenciesTreeSeparator::setShared(nullptr);
        DependenciesTreeSeparator::setSharedServices({});
        SeparationFixture::TearDown();
    }

    /// The process's list manager over the shared separation engine, wired as the program wires
    /// it, with the test's rules.
    std::shared_ptr<AppsListManager> makeManager()
    {
        AppsListManager::Environment environment;
        environment.sizeCalculation = SizeCalculation::make();
        environment.securityInfo = std::make_shared<AppSecurityInfoManager>(
            nullptr, std::make_shared<AppsNotarizationStateManager>([](const QStringList &, const QString &) { return false; }));
        environment.steamRealAppBundlePath = [](const QString &) { return std::optional<QString>(); };
        installSeparationEngine(environment);
        const auto manager = AppsListManager::make(environment);
        AppsListManager::setShared(manager);
        // The main thread below answers within a few tens of milliseconds; the long limit only
        // keeps a loaded machine from ending a wait early.
        DependenciesTreeSeparatorServices services = testServices();
        services.resultsWaitMs = 10000;
        DependenciesTreeSeparator::setSharedServices(services);
        DependenciesTreeSeparator::setShared(nullptr);
        return manager;
    }

    /// A full scan through the manager: the engine runs off the main thread, as it does in the
    /// program, while the main queue applies what it reports.
    static void scanThroughManager(const std::shared_ptr<AppsListManager> &manager)
    {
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
        // The search ends on its own queue (dock and login items, the leftovers' validation):
        // wait for it, so that nothing of the scan is still running when the test, or the
        // process, ends.
        manager->search()->backgroundQueue().sync([] {});
        drainMainQueue();
    }

    /// The paths an entry of a list holds, sorted; none for no entry.
    static std::optional<QStringList> pathsOf(const AppsListPtr &list, const QString &identifier)
    {
        const AppsContainerPtr entry = list->getAppWithIdentifier(DomainBundleIdentifier::make(identifier));
        if (!entry)
            return std::nullopt;
        QStringList paths;
        entry->getDependencies()->iterateAllDependencyItemsWithBlock([&paths](const auto &item) { paths.append(item->getPath()); });
        paths.sort();
        return paths;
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
    m_kbBody = R"(<rules><rule path="~/Library/Caches" deep="1"><f deep="1" group="caches"/></rule></rules>)";
    const auto manager = makeManager();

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

    scanThroughManager(manager);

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

    const std::optional<QStringList> soloPaths = pathsOf(manager->getList(), QStringLiteral("com.acme.solo"));
    ASSERT_TRUE(soloPaths);
    EXPECT_TRUE(soloPaths->contains(cache));
    // Remains with no application of their vendor are one leftover of the vendor's domain.
    EXPECT_EQ(pathsOf(manager->getLeftovers(), QStringLiteral("com.gone")), QStringList{remains});
}

TEST_F(SeparationEngineInstallTest, APrivilegedHelperToolIsAnApplicationOnlyWhileALaunchJobRunsIt)
{
    // A deleted application's tool left in the system's helper tools is one of its remains; a
    // tool a launch daemon runs is an entry of its own in the applications list; an installed
    // application's tool that no job runs is still its own.
    m_kbBody = R"(<rules>
  <rule path="~/Library/Caches" deep="1"><f deep="1" group="caches"/></rule>
  <rule path="/Library/LaunchDaemons" deep="1"><f deep="1" type="file" nameSuffix=".plist" group="login-items"/></rule>
  <rule path="/Library/PrivilegedHelperTools" deep="1"><f deep="1" type="file" group="binaries"/></rule>
</rules>)";
    const auto manager = makeManager();
    const QString tools = modelRoot() + QStringLiteral("/Library/PrivilegedHelperTools/");
    writeFile(tools + QStringLiteral("com.gone.Tool.HelperTool"), "#!/bin/sh\n");
    homeFile(QStringLiteral("Library/Caches/com.gone.Tool/cache.db"));
    writeFile(tools + QStringLiteral("com.runs.syncd"), "#!/bin/sh\n");
    const QString daemon = modelRoot() + QStringLiteral("/Library/LaunchDaemons/com.runs.syncd.plist");
    QDir().mkpath(QFileInfo(daemon).path());
    ASSERT_TRUE(platform::PropertyList::writeFile(daemon,
                                                  QVariantMap{{QStringLiteral("Label"), QStringLiteral("com.runs.syncd")},
                                                              {QStringLiteral("ProgramArguments"),
                                                               QStringList{QStringLiteral("/Library/PrivilegedHelperTools/com.runs.syncd"),
                                                                           QStringLiteral("--serve")}}},
                                                  platform::PropertyList::Format::Xml)
                    .ok());
    const QString solo = bundle(QStringLiteral("Solo.app"), QStringLiteral("com.acme.solo"));
    writeFile(tools + QStringLiteral("com.acme.solo.helper"), "#!/bin/sh\n");
    m_foundApps = {solo};
    m_foundIdentifiers = {QStringLiteral("com.gone.Tool"), QStringLiteral("com.runs.syncd")};
    scanThroughManager(manager);

    EXPECT_EQ(pathsOf(manager->getList(), QStringLiteral("com.gone")), std::nullopt) << "no installed-looking entry";
    EXPECT_EQ(pathsOf(manager->getLeftovers(), QStringLiteral("com.gone")),
              (QStringList{tools + QStringLiteral("com.gone.Tool.HelperTool"), home(QStringLiteral("Library/Caches/com.gone.Tool"))}));
    const std::optional<QStringList> running = pathsOf(manager->getList(), QStringLiteral("com.runs"));
    ASSERT_TRUE(running) << "the running tool's entry is in the applications list";
    EXPECT_TRUE(running->contains(tools + QStringLiteral("com.runs.syncd")));
    const std::optional<QStringList> soloPaths = pathsOf(manager->getList(), QStringLiteral("com.acme.solo"));
    ASSERT_TRUE(soloPaths);
    EXPECT_TRUE(soloPaths->contains(tools + QStringLiteral("com.acme.solo.helper")));
}

} // namespace
} // namespace purgo::test
