// The AppleScripts manager: installing the launch script, asking for access, counting runs.

#include "engine/removal-tasks/tests/TasksTestSupport.h"

#include "engine/removal-tasks/AppleScriptsManager2.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>

using namespace purgo;
using namespace purgo::test;

namespace {

/// Holds each run until the test lets it finish.
class HeldExecutor final : public UserAppleScriptExecutor
{
public:
    bool execute(const QString &scriptPath, const QString &handler, const QStringList &parameters,
                 Completion completion) override
    {
        if (!QFile::exists(scriptPath))
            return false;
        calls.append({scriptPath, handler, parameters});
        completions.append(completion);
        return true;
    }
    struct Call
    {
        QString path;
        QString handler;
        QStringList parameters;
    };
    QList<Call> calls;
    QList<Completion> completions;
};

class Delegate final : public AppleScriptsManager2Delegate
{
public:
    void appleScriptsManagerNeedAccessToScriptsFolderWithFolder(const QString &folder,
                                                                std::function<void(bool)> handler) override
    {
        ++asked;
        askedFolder = folder;
        if (onAsk)
            onAsk();
        handler(grant);
    }
    int asked = 0;
    QString askedFolder;
    bool grant = false;
    std::function<void()> onAsk;
};

struct RunOutcome
{
    int calls = 0;
    bool success = false;
    std::optional<QVariant> result;
};

class ScriptsManager : public TasksFixture
{
protected:
    void SetUp() override
    {
        TasksFixture::SetUp();
        executor = std::make_shared<HeldExecutor>();
        manager = std::make_shared<AppleScriptsManager2>();
        manager->setExecutor(executor);
        AppleScriptsManager2::shared()->setDataDecoder({});
    }
    void TearDown() override
    {
        // A held completion keeps the manager, which keeps this executor.
        executor->completions.clear();
        TasksFixture::TearDown();
    }
    void run(RunOutcome &outcome, const std::shared_ptr<AppleScriptsManager2Delegate> &delegate = {})
    {
        manager->run(AppleScript::launchScript(), {"/s.sh", "", "Purgo wants to make changes.", "/o.txt"}, delegate,
                     [&outcome](bool success, std::optional<QVariant> result) {
                         ++outcome.calls;
                         outcome.success = success;
                         outcome.result = result;
                     });
    }
    QString installed() const { return AppleScriptsManager2::applicationScriptsFolder() + "/PurgoRudivavevorLaunchScript.scpt"; }

    std::shared_ptr<HeldExecutor> executor;
    std::shared_ptr<AppleScriptsManager2> manager;
};


} // namespace

TEST_F(ScriptsManager, InstallsTheDecodedScriptRunsItAndRemovesItAfterTheLastRun)
{
    manager->setDataDecoder(std::make_shared<test::PrefixDecoder>());
    RunOutcome first, second;
    // Each run installs on a queue of its own, so two runs may reach the executor in either
    // order: start the second once the first is under way.
    run(first);
    ASSERT_TRUE(waitUntil([&] { return executor->calls.size() == 1; }));
    run(second);
    ASSERT_TRUE(waitUntil([&] { return executor->calls.size() == 2; }));
    EXPECT_EQ(readFile(installed()), "compiled launch script");
    EXPECT_EQ(installed(), home() + "/Library/Application Scripts/com.quillory.Purgo-Tri/PurgoRudivavevorLaunchScript.scpt");
    EXPECT_EQ(executor->calls.first().handler, "action");
    EXPECT_EQ(executor->calls.first().parameters, QStringList({"/s.sh", "", "Purgo wants to make changes.", "/o.txt"}));
    EXPECT_EQ(manager->usageCount(installed()), 2);

    executor->completions.at(0)(QVariant(4242), std::nullopt);
    executor->completions.at(0)(QVariant(1), std::nullopt); // only the first completion counts
    ASSERT_TRUE(waitUntil([&] { return first.calls == 1; }));
    EXPECT_TRUE(first.success);
    EXPECT_EQ(first.result->toInt(), 4242);
    EXPECT_TRUE(QFile::exists(installed())); // the second run is still in flight

    executor->completions.at(1)(std::nullopt, QString("-2753: handler error"));
    ASSERT_TRUE(waitUntil([&] { return second.calls == 1; }));
    EXPECT_FALSE(second.success);
    EXPECT_FALSE(second.result.has_value());
    EXPECT_FALSE(QFile::exists(installed()));
    EXPECT_EQ(manager->usageCount(installed()), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(first.calls, 1);
}

TEST_F(ScriptsManager, AFailedCopyAsksTheDelegateAndRetriesOnlyWhenGranted)
{
    // No decoder yet: the copy fails.
    auto refusing = std::make_shared<Delegate>();
    RunOutcome refused;
    run(refused, refusing);
    ASSERT_TRUE(waitUntil([&] { return refused.calls == 1; }));
    EXPECT_FALSE(refused.success);
    EXPECT_EQ(refusing->asked, 1);
    EXPECT_EQ(refusing->askedFolder, AppleScriptsManager2::applicationScriptsFolder());
    EXPECT_TRUE(executor->calls.isEmpty());

    RunOutcome silent;
    run(silent); // no delegate: no panel
    ASSERT_TRUE(waitUntil([&] { return silent.calls == 1; }));
    EXPECT_FALSE(silent.success);

    // Access granted, and the retry succeeds.
    auto granting = std::make_shared<Delegate>();
    granting->grant = true;
    granting->onAsk = [this] { manager->setDataDecoder(std::make_shared<test::PrefixDecoder>()); };
    RunOutcome granted;
    run(granted, granting);
    ASSERT_TRUE(waitUntil([&] { return executor->calls.size() == 1; }));
    EXPECT_EQ(granting->asked, 1);
    executor->completions.first()(QVariant(7), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return granted.calls == 1; }));
    EXPECT_TRUE(granted.success);
}

TEST_F(ScriptsManager, TheDefaultExecutorKnowsOnlyTheLaunchScript)
{
    manager->setExecutor({});
    manager->setDataDecoder(std::make_shared<test::PrefixDecoder>());
    writeFile(path("Purgo.app/Contents/Resources/other.db"), "PLAIN:x");
    RunOutcome outcome;
    manager->run(AppleScript{"Other", "other", "db"}, {"a"}, {}, [&](bool success, std::optional<QVariant> result) {
        ++outcome.calls;
        outcome.success = success;
        outcome.result = result;
    });
    ASSERT_TRUE(waitUntil([&] { return outcome.calls == 1; }));
    EXPECT_FALSE(outcome.success);
    EXPECT_FALSE(QFile::exists(AppleScriptsManager2::applicationScriptsFolder() + "/Other.scpt"));
}

TEST(AppleScriptsManagerTexts, PromptNamesTheApplication)
{
    EXPECT_EQ(AppleScriptsManager2Localizable::makeChangesPromptWithAppName("Purgo"), "Purgo wants to make changes.");
    EXPECT_EQ(AppleScriptsManager2Localizable::message(), "Grant access to selected folder");
    EXPECT_EQ(AppleScriptsManager2Localizable::prompt(), "Grant Access");
}
