#include "platform/ScriptLauncher.h"

#include "platform/ProcessTable.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <unistd.h>

using namespace purgo::platform;

namespace {
std::optional<int> waitForExitStatus(qint32 pid)
{
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        if (auto status = ScriptLauncher::takeExitStatus(pid))
            return status;
        QThread::msleep(5);
    }
    return std::nullopt;
}
} // namespace

TEST(ScriptLauncher, RunsTheScriptInTheBackgroundWithBothStreamsInTheOutputFile)
{
    QTemporaryDir dir;
    purgo::test::writeFile(dir.path() + "/script.sh", "echo out; echo err >&2; read -r line; echo \"in:$line\"; exit 4\n");
    ScriptLauncher::Request request;
    request.scriptPath = dir.path() + "/script.sh";
    request.outputPath = dir.path() + "/output.txt";
    const auto pid = ScriptLauncher::launch(request);
    ASSERT_TRUE(pid.ok()) << pid.error().toString().toStdString();
    EXPECT_EQ(waitForExitStatus(*pid), 4);
    EXPECT_EQ(purgo::test::readFile(request.outputPath), "out\nerr\nin:\n");
    EXPECT_FALSE(ProcessTable::contains(*pid)); // reaped
    EXPECT_FALSE(ScriptLauncher::takeExitStatus(*pid).has_value()); // handed out once
}

TEST(ScriptLauncher, ItsOwnRecordSaysWhetherTheScriptStillRunsWithItsStatusReadyWhenItEnded)
{
    QTemporaryDir dir;
    purgo::test::writeFile(dir.path() + "/wait.sh", "while [ ! -e \"$0.go\" ]; do sleep 0.01; done; exit 3\n");
    ScriptLauncher::Request request;
    request.scriptPath = dir.path() + "/wait.sh";
    request.outputPath = dir.path() + "/output.txt";
    const auto pid = ScriptLauncher::launch(request);
    ASSERT_TRUE(pid.ok()) << pid.error().toString().toStdString();
    EXPECT_EQ(ScriptLauncher::isRunning(*pid), std::optional<bool>(true));
    EXPECT_FALSE(ScriptLauncher::takeExitStatus(*pid).has_value());
    purgo::test::writeFile(request.scriptPath + ".go", "");
    QDeadlineTimer deadline(20000);
    while (ScriptLauncher::isRunning(*pid).value_or(false) && !deadline.hasExpired())
        QThread::msleep(5);
    // Seen ended, the status is there at once: no waiting for the reaper.
    EXPECT_EQ(ScriptLauncher::isRunning(*pid), std::optional<bool>(false));
    EXPECT_EQ(ScriptLauncher::takeExitStatus(*pid), std::optional<int>(3));
    EXPECT_EQ(ScriptLauncher::isRunning(*pid), std::nullopt) << "no longer known once its status was taken";
    EXPECT_EQ(ScriptLauncher::isRunning(qint32(::getpid())), std::nullopt) << "a process not started here";
}

TEST(ScriptLauncher, RefusesALinkedOutputFileAndARelativeScript)
{
    QTemporaryDir dir;
    purgo::test::writeFile(dir.path() + "/script.sh", "echo x\n");
    purgo::test::writeFile(dir.path() + "/victim", "keep");
    QFile::link(dir.path() + "/victim", dir.path() + "/output.txt");
    ScriptLauncher::Request request;
    request.scriptPath = dir.path() + "/script.sh";
    request.outputPath = dir.path() + "/output.txt";
    EXPECT_FALSE(ScriptLauncher::launch(request).ok());
    EXPECT_EQ(purgo::test::readFile(dir.path() + "/victim"), "keep");
    request.scriptPath = "script.sh";
    request.outputPath = "/dev/null";
    EXPECT_FALSE(ScriptLauncher::launch(request).ok());
}

TEST(ScriptLauncher, OsascriptIsTheStandInAsAShellFunction)
{
    QTemporaryDir dir;
    const QString standIn = dir.path() + "/it's stand-in";
    purgo::test::writeFile(standIn, "#!/bin/sh\necho \"stand-in:$1\"\n");
    QFile::setPermissions(standIn, QFile::ReadOwner | QFile::ExeOwner);
    ScriptLauncher::setAppleScriptStandInPath(standIn);
    purgo::test::writeFile(dir.path() + "/script.sh", "osascript arg\n");
    ScriptLauncher::Request request;
    request.scriptPath = dir.path() + "/script.sh";
    request.outputPath = dir.path() + "/output.txt";
    const auto pid = ScriptLauncher::launch(request);
    ASSERT_TRUE(pid.ok());
    EXPECT_EQ(waitForExitStatus(*pid), 0);
    EXPECT_EQ(purgo::test::readFile(request.outputPath), "stand-in:arg\n");
    ScriptLauncher::setAppleScriptStandInPath({});
}
