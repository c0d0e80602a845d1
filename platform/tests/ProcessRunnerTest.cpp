/*
 * Runs real child processes through ProcessRunner and checks what comes back: exit status, output,
 * errors, limits and cancellation. Most tests go through a helper that hands a short shell script
 * to /bin/sh, and scripts that leave processes behind print their ids so that the test can look
 * them up in /proc. The last tests cover many threads at once, the asynchronous form, which needs
 * a running event loop, and the search for executables. Sleeps of 30 or 100 seconds in scripts are
 * never meant to run out; a test that takes that long has failed to stop or leave its child.
 */
#include "platform/ProcessRunner.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QTimer>

#include <thread>

#include <signal.h>
#include <unistd.h>

using purgo::platform::Error;
using purgo::platform::ProcessOptions;
using purgo::platform::ProcessResult;
using purgo::platform::ProcessRunner;

namespace {

const QString kSh = QStringLiteral("/bin/sh");

ProcessResult sh(const QString &script, const ProcessOptions &options = {}, const QStringList &extra = {})
{
    // The "sh" after the script becomes $0, so the first entry of `extra` is "$1" in the script.
    return ProcessRunner::run(kSh, QStringList{QStringLiteral("-c"), script, QStringLiteral("sh")} + extra, options);
}

/// True once process `pid` is gone or a zombie (a reparented zombie may wait for its reaper).
bool isGone(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The line has the form "pid (name) state ...", and the name may itself contain spaces and
    // parentheses. Searching from the end finds the real closing one: in "42 (a) b) Z 1" the state
    // is the character two places after the last parenthesis.
    const int close = line.lastIndexOf(')');
    return close > 0 && line.size() > close + 2 && (line.at(close + 2) == 'Z' || line.at(close + 2) == 'X');
}

// Polls because a killed process vanishes some time after the signal, and one that is not our own
// child cannot be waited for directly.
bool waitUntilGone(pid_t pid)
{
    for (int i = 0; i < 200; ++i) { // up to 10 s: a limit for a hung test, not a speed check
        if (isGone(pid))
            return true;
        ::usleep(50000);
    }
    return false;
}

TEST(ProcessRunnerTest, ReportsExitCodesAndBothOutputs)
{
    struct Case
    {
        const char *name;
        const char *script;
        int exitCode;
        QByteArray out;
        QByteArray err;
    };
    // 255 is the highest code a process can exit with and must arrive as 255, not as the -1 that
    // marks a run without an exit code.
    const Case cases[] = {
        {"success", "printf out; printf err >&2", 0, "out", "err"},
        {"failure code", "printf x; exit 3", 3, "x", ""},
        {"high code", "exit 255", 255, "", ""},
        {"no output", "true", 0, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessResult r = sh(QString::fromUtf8(c.script));
        ASSERT_FALSE(r.error.has_value()) << r.error->toString().toStdString();
        EXPECT_EQ(r.exitStatus, ProcessResult::ExitStatus::NormalExit);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.standardOutput, c.out);
        EXPECT_EQ(r.standardError, c.err);
        EXPECT_EQ(r.succeeded(), c.exitCode == 0);
        EXPECT_FALSE(r.timedOut);
    }
}

TEST(ProcessRunnerTest, CrashIsReportedWithTheSignal)
{
    // $$ is the shell's own process id, so the direct child dies from the signal.
    const ProcessResult r = sh(QStringLiteral("kill -SEGV $$"));
    EXPECT_EQ(r.exitStatus, ProcessResult::ExitStatus::CrashExit);
    EXPECT_EQ(r.signal, SIGSEGV);
    EXPECT_EQ(r.exitCode, -1);
    EXPECT_FALSE(r.succeeded());
}

// If the runner wrote the whole input first, cat would block on its full output pipe and stop
// reading, and both sides would wait forever.
TEST(ProcessRunnerTest, LargeInputAndOutputDoNotDeadlock)
{
    // More than a pipe buffer each way, so writing input and reading output must interleave.
    QByteArray input;
    for (int i = 0; i < 200000; ++i)
        input.append(char('a' + i % 26));
    ProcessOptions options;
    options.standardInput = input;
    const ProcessResult r = ProcessRunner::run(QStringLiteral("/usr/bin/cat"), {}, options);
    ASSERT_TRUE(r.succeeded());
    EXPECT_EQ(r.standardOutput, input);
}

TEST(ProcessRunnerTest, ChildThatIgnoresItsInputDoesNotHurtUs)
{
    ProcessOptions options;
    options.standardInput = QByteArray(1 << 20, 'x'); // the child exits without reading: EPIPE
    // The shell closes its input at once. A write to a pipe without a reader raises SIGPIPE, which
    // by default would end the test process itself, and the failed write must not turn the run
    // into an error either.
    const ProcessResult r = sh(QStringLiteral("exec 0<&-; printf done"), options);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.standardOutput, "done");
}

TEST(ProcessRunnerTest, EnvironmentIsAddedOrReplaced)
{
    qputenv("PURGO_RUNNER_INHERITED", "kept");
    ProcessOptions add;
    // The space and the dollar sign show that the value reaches the child as it is, without being
    // split or expanded.
    add.environment.insert(QStringLiteral("PURGO_RUNNER_ADDED"), QStringLiteral("va lue$x"));
    ProcessResult r = sh(QStringLiteral("printf '%s|%s' \"$PURGO_RUNNER_INHERITED\" \"$PURGO_RUNNER_ADDED\""), add);
    EXPECT_EQ(r.standardOutput, "kept|va lue$x");

    ProcessOptions replace = add;
    replace.replaceEnvironment = true;
    // Runs env directly, since a shell may add variables of its own, such as PWD, and spoil the
    // exact comparison.
    r = ProcessRunner::run(QStringLiteral("/usr/bin/env"), {}, replace);
    EXPECT_EQ(r.standardOutput, "PURGO_RUNNER_ADDED=va lue$x\n");
    // Keeps the variable from leaking into tests that run later in this process.
    qunsetenv("PURGO_RUNNER_INHERITED");
}

TEST(ProcessRunnerTest, RunsInTheWorkingFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("wörk dir"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ProcessOptions options;
    options.workingDirectory = folder;
    const ProcessResult r = ProcessRunner::run(QStringLiteral("/bin/pwd"), {QStringLiteral("-P")}, options);
    // Both sides resolve symbolic links, pwd through -P, so the test also holds where the
    // temporary folder is reached through a link.
    EXPECT_EQ(QString::fromUtf8(r.standardOutput).trimmed(), QFileInfo(folder).canonicalFilePath());

    options.workingDirectory = dir.filePath(QStringLiteral("missing"));
    const ProcessResult missing = ProcessRunner::run(QStringLiteral("/bin/pwd"), {}, options);
    ASSERT_TRUE(missing.error.has_value());
    // The program exists, so NotFound here refers to the folder.
    EXPECT_EQ(missing.error->code(), Error::NotFound);
}

TEST(ProcessRunnerTest, HostileArgumentsArriveByteForByte)
{
    const QStringList names = purgo::test::hostileNames();
    // The child prints each argument followed by a NUL, which no argument can contain.
    const ProcessResult r = sh(QStringLiteral("for a in \"$@\"; do printf '%s\\0' \"$a\"; done"), {}, names);
    ASSERT_TRUE(r.succeeded()) << r.standardError.toStdString();
    // The output ends with a NUL, so the split leaves one empty piece at the end: "a\0b\0" gives
    // "a", "b" and "". Just that piece is removed, because an empty argument inside the list is a
    // valid result.
    QList<QByteArray> got = r.standardOutput.split('\0');
    ASSERT_FALSE(got.isEmpty());
    got.removeLast();
    ASSERT_EQ(got.size(), names.size());
    for (qsizetype i = 0; i < names.size(); ++i)
        EXPECT_EQ(QString::fromUtf8(got.at(i)), names.at(i));
}

TEST(ProcessRunnerTest, StartFailuresAreErrors)
{
    QTemporaryDir dir;
    const QString notExecutable = dir.filePath(QStringLiteral("plain.txt"));
    purgo::test::writeFile(notExecutable, "echo hi\n");

    struct Case
    {
        const char *name;
        QString program;
        int code;
    };
    // The bare name "sh" must fail although such a program exists: run() takes a path, and looking
    // up names is left to findExecutable.
    const Case cases[] = {
        {"missing program", dir.filePath(QStringLiteral("nothing-here")), Error::NotFound},
        {"bare name is not looked up", QStringLiteral("sh"), Error::NotFound},
        {"empty", QString(), Error::NotFound},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessResult r = ProcessRunner::run(c.program, {});
        ASSERT_TRUE(r.error.has_value());
        EXPECT_EQ(r.error->code(), c.code);
        EXPECT_FALSE(r.succeeded());
    }
    if (!purgo::test::isRoot()) {
        const ProcessResult r = ProcessRunner::run(notExecutable, {});
        ASSERT_TRUE(r.error.has_value());
        // A file that exists but may not be executed is told apart from a missing one.
        EXPECT_EQ(r.error->code(), Error::PermissionDenied);
    }
}

TEST(ProcessRunnerTest, TimeLimitKillsTheWholeGroup)
{
    ProcessOptions options;
    options.timeout = std::chrono::milliseconds(300);
    // The background sleep is a grandchild; its id is printed before the shell waits.
    const ProcessResult r = sh(QStringLiteral("sleep 100 & echo $!; sleep 100"), options);
    EXPECT_TRUE(r.timedOut);
    EXPECT_FALSE(r.succeeded());
    // The shell was ended by a signal, so a run over its time limit counts as a crash and not as a
    // normal exit.
    EXPECT_EQ(r.exitStatus, ProcessResult::ExitStatus::CrashExit);
    const pid_t grandchild = r.standardOutput.trimmed().toInt();
    // Without this check an empty output would give 0, and since there is no /proc/0 the wait
    // below would succeed without having tested anything.
    ASSERT_GT(grandchild, 0) << r.standardOutput.toStdString();
    EXPECT_TRUE(waitUntilGone(grandchild));
}

TEST(ProcessRunnerTest, ChildIgnoringTermIsKilled)
{
    ProcessOptions options;
    options.timeout = std::chrono::milliseconds(200);
    options.killGrace = std::chrono::milliseconds(200);
    // Ignored signals stay ignored in started programs, so the sleeps survive SIGTERM as well. The
    // last sleep keeps the shell alive even if `wait` returns early.
    const ProcessResult r = sh(QStringLiteral("trap '' TERM; sleep 100 & echo $!; wait; sleep 100"), options);
    EXPECT_TRUE(r.timedOut);
    // Shows that the second step was needed: SIGTERM after 200 ms has no effect, and SIGKILL
    // follows once the grace time of another 200 ms is over.
    EXPECT_EQ(r.signal, SIGKILL);
    const pid_t grandchild = r.standardOutput.trimmed().toInt();
    ASSERT_GT(grandchild, 0);
    EXPECT_TRUE(waitUntilGone(grandchild));
}

TEST(ProcessRunnerTest, NormalExitLeavesBackgroundChildrenAndReturns)
{
    // The background child keeps the output pipe open; the run still ends when the shell exits.
    const ProcessResult r = sh(QStringLiteral("sleep 30 & echo $!"));
    EXPECT_TRUE(r.succeeded());
    const pid_t background = r.standardOutput.trimmed().toInt();
    // Also guards the kill below: an id of 0 would send SIGKILL to the test's own process group.
    ASSERT_GT(background, 0);
    EXPECT_FALSE(isGone(background));
    ::kill(background, SIGKILL);
}

TEST(ProcessRunnerTest, EndlessWriterLeftBehindDoesNotKeepTheRunGoing)
{
    // "yes" outlives the shell and keeps the output pipe full; the run still ends, and the
    // time limit is still checked while output streams in. The shell writes past the limit
    // itself first, so the cut does not depend on how soon a loaded machine runs "yes".
    ProcessOptions options;
    options.maxOutputBytes = 1 << 20;
    // The shell writes 2 MiB against a limit of 1 MiB. The id of "yes" goes to standard error, as
    // standard output is flooded, and the short sleep lets "yes" write while the shell is still
    // running.
    const ProcessResult r = sh(QStringLiteral("head -c 2097152 /dev/zero; yes & echo $! >&2; sleep 0.2"), options);
    const pid_t writer = r.standardError.trimmed().toInt();
    // As above, the id must not be 0 when it is passed to kill().
    ASSERT_GT(writer, 0);
    ::kill(writer, SIGKILL);
    EXPECT_TRUE(r.succeeded());
    EXPECT_TRUE(r.outputTruncated);

    options.timeout = std::chrono::milliseconds(300);
    // Here "yes" is what the shell waits for, so nothing but the time limit can end the run.
    const ProcessResult limited = sh(QStringLiteral("yes"), options);
    EXPECT_TRUE(limited.timedOut);
}

TEST(ProcessRunnerTest, CancelFromAnotherThreadStopsTheRun)
{
    ProcessOptions options;
    options.cancel = std::make_shared<std::atomic_bool>(false);
    // The thread holds its own shared pointer to the flag that the runner watches.
    std::thread canceller([flag = options.cancel] {
        ::usleep(200000);
        flag->store(true);
    });
    const ProcessResult r = sh(QStringLiteral("sleep 100"), options);
    canceller.join();
    EXPECT_TRUE(r.cancelled);
    // Cancelling must not be reported as a time limit, although both stop the child early.
    EXPECT_FALSE(r.timedOut);
    EXPECT_FALSE(r.succeeded());
}

TEST(ProcessRunnerTest, ChunkCallbackGetsBothOutputsInOnePipeAsTheyArrive)
{
    // The second line is written only after the first was seen: the callback runs while the
    // child still runs, and standard error arrives through the same pipe.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString seen = dir.filePath(QStringLiteral("seen"));
    ProcessOptions options;
    // If chunks came only after the child had ended, the script would loop forever; this limit
    // turns that into a failure.
    options.timeout = std::chrono::seconds(20);
    QByteArray chunks;
    options.onOutputChunk = [&](const QByteArray &chunk) {
        chunks += chunk;
        if (chunk.contains("first"))
            QFile(seen).open(QIODevice::WriteOnly);
    };
    const ProcessResult r = sh(QStringLiteral("echo first; while [ ! -e \"$1\" ]; do sleep 0.02; done; echo second >&2; exit 3"),
                               options, {seen});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(chunks, QByteArray("first\nsecond\n"));
    EXPECT_EQ(r.standardOutput, chunks);
    // With a chunk callback both outputs share one pipe, so they keep their order and
    // standardError stays empty.
    EXPECT_TRUE(r.standardError.isEmpty());
}

TEST(ProcessRunnerTest, OutputCapKeepsTheStartAndDrainsTheRest)
{
    ProcessOptions options;
    options.maxOutputBytes = 1000;
    // 300000 bytes are more than a pipe holds by default, so a runner that stopped reading at 1000
    // would leave head blocked and "end" would never be printed.
    const ProcessResult r = sh(QStringLiteral("head -c 300000 /dev/zero; echo end >&2"), options);
    EXPECT_TRUE(r.succeeded());
    EXPECT_EQ(r.standardOutput.size(), 1000);
    EXPECT_TRUE(r.outputTruncated);
    // The cut in standard output does not cost standard error anything.
    EXPECT_EQ(r.standardError, "end\n");
}

TEST(ProcessRunnerTest, RunsFromManyThreadsAtOnce)
{
    std::vector<std::thread> threads;
    std::atomic_int good{0};
    for (int i = 0; i < 8; ++i) {
        // `i` is captured by value because the loop changes it while the threads run. Each thread
        // expects its own number back, so mixed-up pipes would show.
        threads.emplace_back([i, &good] {
            const ProcessResult r = sh(QStringLiteral("printf %s \"$1\""), {}, {QString::number(i)});
            if (r.succeeded() && r.standardOutput == QByteArray::number(i))
                ++good;
        });
    }
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(good.load(), 8);
}

TEST(ProcessRunnerTest, AsyncDeliversOnTheContextThread)
{
    QObject context;
    QEventLoop loop;
    std::optional<ProcessResult> got;
    Qt::HANDLE deliveredOn = nullptr;
    ProcessRunner::runAsync(kSh, {QStringLiteral("-c"), QStringLiteral("printf async")}, {}, &context,
                            [&](const ProcessResult &r) {
                                got = r;
                                deliveredOn = QThread::currentThreadId();
                                loop.quit();
                            });
    // Ends the loop after 10 seconds if no result comes, so the test fails below instead of
    // hanging.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->standardOutput, "async");
    EXPECT_EQ(deliveredOn, QThread::currentThreadId());
}

TEST(ProcessRunnerTest, AsyncCallbackIsDroppedWithItsContext)
{
    bool called = false;
    auto context = std::make_unique<QObject>();
    QEventLoop loop;
    std::optional<ProcessResult> later;
    // The second run ends after the first, so once it has been delivered the first had its chance.
    ProcessRunner::runAsync(kSh, {QStringLiteral("-c"), QStringLiteral("true")}, {}, context.get(),
                            [&](const ProcessResult &) { called = true; });
    // The context goes before the event loop runs, so the result has no object left to be
    // delivered to.
    context.reset();
    QObject live;
    ProcessRunner::runAsync(kSh, {QStringLiteral("-c"), QStringLiteral("sleep 0.3")}, {}, &live,
                            [&](const ProcessResult &r) {
                                later = r;
                                loop.quit();
                            });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_TRUE(later.has_value());
    // Handles what may still be queued, so a late callback would be noticed before the check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}

TEST(ProcessRunnerTest, FindExecutableLooksOnlyWhereAsked)
{
    QTemporaryDir dir;
    const QString tool = dir.filePath(QStringLiteral("purgo-tool"));
    purgo::test::writeFile(tool, "#!/bin/sh\n");
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString plain = dir.filePath(QStringLiteral("purgo-plain"));
    purgo::test::writeFile(plain, "x");

    EXPECT_EQ(ProcessRunner::findExecutable(QStringLiteral("purgo-tool"), {dir.path()}), tool);
    // The file is in the folder asked for, but without execute permission it does not count as
    // found.
    EXPECT_EQ(ProcessRunner::findExecutable(QStringLiteral("purgo-plain"), {dir.path()}), QString());
    EXPECT_EQ(ProcessRunner::findExecutable(QStringLiteral("purgo-tool"), {QStringLiteral("/nonexistent")}), QString());
    // A full path is returned unchanged and needs no folder list.
    EXPECT_EQ(ProcessRunner::findExecutable(tool), tool);
    // Without a list the default places are searched; where sh lies differs between systems, so
    // the check is just that something was found.
    EXPECT_EQ(ProcessRunner::findExecutable(QStringLiteral("sh")).isEmpty(), false);
}

} // namespace
