// The shell task runner and its AppleScript start, run for real through the launch script's
// stand-in.

#include "engine/removal-tasks/tests/TasksTestSupport.h"

#include "platform/AdminRunner.h"
#include "engine/removal-tasks/AppleScriptsManager2.h"
#include "engine/removal-tasks/BashSudoLauncher.h"
#include "engine/removal-tasks/BashTask.h"
#include "engine/removal-tasks/BashTaskStart.h"
#include "engine/removal-tasks/CustomBashScript.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>

#include <memory>
#include <vector>

using namespace purgo;
using namespace purgo::test;

namespace {

/// A strategy the test drives by hand.
class ManualStart final : public BashTaskStartBehaviour
{
public:
    void start(const BashTaskStartInvocation &invocation) override { invocations.append(invocation); }
    QList<BashTaskStartInvocation> invocations;
};

struct Outcome
{
    int calls = 0;
    BashTaskExecutionResult result;
};

class BashTasks : public TasksFixture
{
protected:
    void TearDown() override
    {
        // A kept invocation holds its task, which holds the strategy that keeps the invocation.
        for (const auto &start : m_manualStarts)
            start->invocations.clear();
        platform::AdminRunner::setElevationProgramForTesting({});
        TasksFixture::TearDown();
    }

    std::shared_ptr<ManualStart> manualStart()
    {
        m_manualStarts.push_back(std::make_shared<ManualStart>());
        return m_manualStarts.back();
    }

    /// Runs `text` as a task through the real AppleScript start.
    BashTaskPtr startTask(const QString &text, Outcome &outcome, std::optional<double> timeout = std::nullopt,
                          bool admin = false)
    {
        BashTaskFactory factory(std::make_shared<CustomBashScript>(text, admin));
        factory.timeout = timeout;
        factory.forceAppleScriptStart = true;
        factory.completion = [&outcome](const BashTaskExecutionResult &r) {
            ++outcome.calls;
            outcome.result = r;
        };
        return factory.start();
    }

    QString fakeElevation(const QString &body)
    {
        const QString file = path("bin/fake-sudo");
        writeFile(file, ("#!/bin/sh\n" + body + "\n").toUtf8());
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return file;
    }

    std::vector<std::shared_ptr<ManualStart>> m_manualStarts;
};

} // namespace

TEST_F(BashTasks, StrategyFollowsTheRightsAndTheForceFlag)
{
    const auto admin = std::make_shared<CustomBashScript>("true", true);
    const auto plain = std::make_shared<CustomBashScript>("true", false);
    BashTaskFactory adminFactory(admin);
    EXPECT_TRUE(std::dynamic_pointer_cast<BashTaskSudoShellStart>(BashTask::make(adminFactory)->behaviour()));
    adminFactory.forceAppleScriptStart = true;
    EXPECT_TRUE(std::dynamic_pointer_cast<BashTaskAppleScriptStart>(BashTask::make(adminFactory)->behaviour()));
    EXPECT_TRUE(std::dynamic_pointer_cast<BashTaskAppleScriptStart>(BashTask::make(BashTaskFactory(plain))->behaviour()));
    const auto loop = std::make_shared<BashSudoLauncherDaemonScript>(BashSudoLauncher::PathSettings::fromFolder("/x"));
    EXPECT_TRUE(std::dynamic_pointer_cast<BashTaskAppleScriptStart>(BashTask::make(BashTaskFactory(loop))->behaviour()));
}

TEST_F(BashTasks, ATaskRunsOnceReportsOnceAndCleansUp)
{
    auto strategy = manualStart();
    Outcome outcome;
    BashTaskFactory factory(std::make_shared<CustomBashScript>("echo one", false));
    factory.completion = [&](const BashTaskExecutionResult &r) {
        ++outcome.calls;
        outcome.result = r;
    };
    const int before = BashTasksManager::shared()->runningTaskCount();
    auto task = BashTask::make(factory, strategy);
    BashTasksManager::shared()->run(task);
    BashTasksManager::shared()->run(task); // a second start changes nothing
    ASSERT_TRUE(waitUntil([&] { return strategy->invocations.size() == 1; }));
    EXPECT_EQ(BashTasksManager::shared()->runningTaskCount(), before + 1);

    const auto &invocation = strategy->invocations.first();
    const QString folder = *task->shellScriptFolder();
    EXPECT_EQ(invocation.parameters.scriptPath, folder + "/script.sh");
    EXPECT_EQ(invocation.parameters.outputPath, folder + "/output.txt");
    EXPECT_EQ(readFile(folder + "/script.sh"), "echo one");
    EXPECT_EQ(invocation.parameters.scriptBytes, QByteArray("echo one")); // what the root launcher sends

    // A timed-out report, then the final one: the completion sees only the first.
    BashTaskExecutionResult timedOut;
    timedOut.taskPerformed = true;
    timedOut.timedOut = true;
    invocation.resultHandler(timedOut);
    invocation.resultHandler(BashTaskExecutionResult{});
    invocation.executionCompletion();
    ASSERT_TRUE(waitUntil([&] { return BashTasksManager::shared()->runningTaskCount() == before; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_TRUE(outcome.result.timedOut);
    EXPECT_FALSE(QFile::exists(folder));
    EXPECT_EQ(strategy->invocations.size(), 1);
}

TEST_F(BashTasks, TasksWithoutCompletionStillCleanUpAndTwoTasksHaveTheirOwnFolders)
{
    auto strategy = manualStart();
    const int before = BashTasksManager::shared()->runningTaskCount();
    auto first = BashTask::make(BashTaskFactory(std::make_shared<CustomBashScript>("A", false)), strategy);
    auto second = BashTask::make(BashTaskFactory(std::make_shared<CustomBashScript>("B", false)), strategy);
    BashTasksManager::shared()->run(first);
    BashTasksManager::shared()->run(second);
    ASSERT_TRUE(waitUntil([&] { return strategy->invocations.size() == 2; }));
    EXPECT_NE(*first->shellScriptFolder(), *second->shellScriptFolder());
    EXPECT_EQ(readFile(*first->shellScriptFolder() + "/script.sh"), "A");
    EXPECT_EQ(readFile(*second->shellScriptFolder() + "/script.sh"), "B");
    for (const auto &invocation : strategy->invocations) {
        invocation.resultHandler(BashTaskExecutionResult{});
        invocation.executionCompletion();
    }
    ASSERT_TRUE(waitUntil([&] { return BashTasksManager::shared()->runningTaskCount() == before; }));
    EXPECT_FALSE(QFile::exists(*first->shellScriptFolder()));
}

TEST_F(BashTasks, AppleScriptStartRunsTheScriptAndReadsItsErrorBlocksAndStatus)
{
    Outcome outcome;
    auto task = startTask("echo 'TQERROR;1;-128'; echo 'User canceled.' >&2; echo TQERROREND; exit 3", outcome);
    ASSERT_TRUE(waitUntil([&] { return outcome.calls == 1; }));
    EXPECT_TRUE(outcome.result.taskPerformed);
    EXPECT_FALSE(outcome.result.timedOut);
    ASSERT_TRUE(outcome.result.errors.has_value());
    ASSERT_EQ(outcome.result.errors->size(), 1);
    EXPECT_EQ(outcome.result.errors->first().code(), -128);
    EXPECT_EQ(outcome.result.errors->first().message(), "User canceled.");
    EXPECT_EQ(outcome.result.exitStatus, 3);
    ASSERT_TRUE(waitUntil([&] { return !QFile::exists(*task->shellScriptFolder()); }));
    // The installed launch script is gone once its last run ended.
    const QString installed = AppleScriptsManager2::applicationScriptsFolder() + "/PurgoRudivavevorLaunchScript.scpt";
    EXPECT_TRUE(waitUntil([&] { return !QFile::exists(installed); }));
    EXPECT_EQ(AppleScriptsManager2::shared()->usageCount(installed), 0);
}

TEST_F(BashTasks, ATimeOutIsReportedOnceAndTheFolderStaysUntilTheScriptEnds)
{
    Outcome outcome;
    const QString release = path("release");
    auto task = startTask("while [ ! -e " + release + " ]; do sleep 0.05; done\n"
                          "printf 'TQERROR;1;9\\nlate\\nTQERROREND\\n'", outcome, 0.0);
    ASSERT_TRUE(waitUntil([&] { return outcome.calls == 1; }));
    EXPECT_TRUE(outcome.result.taskPerformed);
    EXPECT_TRUE(outcome.result.timedOut);
    EXPECT_FALSE(outcome.result.errors.has_value());
    ASSERT_TRUE(task->shellScriptFolder().has_value());
    EXPECT_TRUE(QFile::exists(*task->shellScriptFolder()));
    writeFile(release, "");
    ASSERT_TRUE(waitUntil([&] { return !QFile::exists(*task->shellScriptFolder()); }));
    EXPECT_EQ(outcome.calls, 1);

    Outcome noLimit;
    startTask("sleep 0.6", noLimit);
    ASSERT_TRUE(waitUntil([&] { return noLimit.calls == 1; }));
    EXPECT_FALSE(noLimit.result.timedOut);
}

TEST_F(BashTasks, ALaunchThatCannotInstallTheScriptIsNotPerformed)
{
    QFile::remove(path("Purgo.app/Contents/Resources/astask3.db"));
    Outcome outcome;
    startTask("true", outcome);
    ASSERT_TRUE(waitUntil([&] { return outcome.calls == 1; }));
    EXPECT_FALSE(outcome.result.taskPerformed);
    EXPECT_FALSE(outcome.result.errors.has_value());
}

TEST_F(BashTasks, AdministratorStartRunsTheScriptFromTheRootSidesOwnCopy)
{
    platform::AdminRunner::setElevationProgramForTesting(fakeElevation("exec \"$@\""));
    Outcome outcome;
    const QString seen = path("seen");
    startTask("printf %s \"$0\" > " + seen + "\nprintf 'TQERROR;1;4\\nfrom root\\nTQERROREND\\n'", outcome, std::nullopt, true);
    ASSERT_TRUE(waitUntil([&] { return outcome.calls == 1; }));
    EXPECT_TRUE(outcome.result.taskPerformed);
    ASSERT_TRUE(outcome.result.errors.has_value());
    EXPECT_EQ(outcome.result.errors->first().message(), "from root");
    EXPECT_EQ(outcome.result.exitStatus, 0);
    EXPECT_TRUE(readFile(seen).startsWith("/tmp/purgo-root-")) << readFile(seen).toStdString();
}

TEST_F(BashTasks, RefusedAdministratorRightsAreNotPerformed)
{
    platform::AdminRunner::setElevationProgramForTesting(fakeElevation("echo 'Request dismissed' >&2; exit 126"));
    Outcome outcome;
    const QString marker = path("ran");
    startTask("touch " + marker, outcome, std::nullopt, true);
    ASSERT_TRUE(waitUntil([&] { return outcome.calls == 1; }));
    EXPECT_FALSE(outcome.result.taskPerformed);
    EXPECT_FALSE(outcome.result.timedOut);
    EXPECT_FALSE(QFile::exists(marker));
}

TEST_F(BashTasks, PerformerCallsItsCompletionOnceTheScriptIsDone)
{
    const QString marker = path("done-marker");
    bool called = false;
    ScriptPerformerWithCompletion::performWithScript(std::make_shared<CustomBashScript>("touch " + marker, false), 60.0,
                                                     [&] { called = QFile::exists(marker); });
    ASSERT_TRUE(waitUntil([&] { return called; }));
}

TEST_F(BashTasks, AFinishedTaskAndItsStartAreFreed)
{
    // The start keeps the task's end call until the script is over; once it has been called,
    // nothing may keep the task (or the start it owns) alive.
    struct Case
    {
        const char *name;
        bool admin;
        bool launchScriptMissing;
    };
    const Case cases[] = {
        {"a plain script", false, false},
        {"a script with administrator rights", true, false},
        {"a launch that cannot install the script", false, true},
    };
    platform::AdminRunner::setElevationProgramForTesting(fakeElevation("exec \"$@\""));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.launchScriptMissing)
            QFile::remove(path("Purgo.app/Contents/Resources/astask3.db"));
        Outcome outcome;
        std::weak_ptr<BashTask> task;
        std::weak_ptr<BashTaskStartBehaviour> start;
        {
            const BashTaskPtr started = startTask("true", outcome, std::nullopt, c.admin);
            task = started;
            start = started->behaviour();
        }
        ASSERT_TRUE(waitUntil([&] { return outcome.calls == 1; }));
        EXPECT_TRUE(waitUntil([&] { return task.expired(); })) << "the finished task stays in memory";
        EXPECT_TRUE(waitUntil([&] { return start.expired(); })) << "the start of a finished task stays in memory";
    }
}
