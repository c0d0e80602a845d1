// The root launcher and its root side: one authorisation for many scripts, arrival order, a
// refused authorisation, and what a same-user attacker can and cannot do.

#include "engine/removal-tasks/tests/TasksTestSupport.h"

#include "platform/AdminRunner.h"
#include "platform/ProcessRunner.h"
#include "engine/removal-tasks/BashSudoLauncher.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QtEndian>

#include <sys/stat.h>

using namespace purgo;
using namespace purgo::test;
using platform::AdminProtocol::frame;

namespace {

// The handlers keep a reference to this object, so it must outlive the scripts queued with it.
// Results and completions are counted apart, which lets a test notice one arriving without the
// other.
struct Reports
{
    QList<BashTaskExecutionResult> results;
    int completions = 0;
};

class RootLauncher : public TasksFixture
{
protected:
    void SetUp() override
    {
        TasksFixture::SetUp();
        launcher = BashSudoLauncher::make();
    }
    // The launcher is stopped before the base class clears up, so that no root side still works in
    // the test's folders. One test has already called `terminate` itself, so a second call must do
    // no harm.
    void TearDown() override
    {
        launcher->terminate();
        platform::AdminRunner::setElevationProgramForTesting({});
        TasksFixture::TearDown();
    }

    /// Queues a script file with `text` (written in the test's own folder).
    QString queue(const QString &name, const QString &text, Reports &reports)
    {
        const QString script = path("tasks/" + name + "/script.sh");
        writeFile(script, text.toUtf8());
        queuePath(script, reports);
        return script;
    }

    // Only the path is handed over, without `scriptBytes`, so the launcher has to read the file
    // itself. Tests wait for `completions` and then look at `results`, which relies on the result
    // having been delivered by that time.
    void queuePath(const QString &script, Reports &reports)
    {
        BashTaskStartInvocation invocation;
        invocation.parameters.scriptPath = script;
        invocation.parameters.useAdminPrivileges = true;
        invocation.resultHandler = [&reports](const BashTaskExecutionResult &r) { reports.results.append(r); };
        invocation.executionCompletion = [&reports] { ++reports.completions; };
        launcher->run(invocation);
    }

    std::shared_ptr<BashSudoLauncher> launcher;
};

} // namespace

TEST_F(RootLauncher, OneAuthorisationRunsQueuedScriptsInArrivalOrder)
{
    // The elevation program adds a line to `prompts` each time it is started and then runs the
    // given command. The number of lines is thus the number of times the user would have been
    // asked.
    useElevation("echo authorised >> " + path("prompts") + "\nexec \"$@\"");
    Reports reports;
    const QString log = path("log");
    // The short sleep lets the other two scripts arrive while this one runs. If scripts ran side
    // by side, `second` would be written to the log before `first`.
    queue("a", "sleep 0.2; echo first >> " + log, reports);
    queue("b", "echo second >> " + log, reports);
    queue("c", "echo third >> " + log + "; exit 7", reports);
    ASSERT_TRUE(waitUntil([&] { return reports.completions == 3; }));
    EXPECT_EQ(readFile(log), "first\nsecond\nthird\n");
    EXPECT_EQ(readFile(path("prompts")), "authorised\n");
    EXPECT_EQ(launcher->daemonStartCount(), 1);
    ASSERT_EQ(reports.results.size(), 3);
    // The exit status 7 is passed on, yet `taskPerformed` is true for this script as well. The
    // flag says that the script was run, not that it succeeded.
    EXPECT_EQ(reports.results.at(2).exitStatus, 7);
    for (const auto &r : reports.results) {
        EXPECT_TRUE(r.taskPerformed);
        EXPECT_FALSE(r.timedOut);
        EXPECT_FALSE(r.errors.has_value()); // no output of a root script is read
    }
    // The program's record of the conversation is cleaned after each script.
    EXPECT_FALSE(QFile::exists(launcher->pathSettings().scriptURL));
    EXPECT_FALSE(QFile::exists(launcher->pathSettings().completionURL));
}

TEST_F(RootLauncher, ARefusedAuthorisationFailsEveryQueuedScriptAndTheNextOneAsksAgain)
{
    // The prompt is answered only once all three scripts wait, whatever the machine's load.
    const QString answer = path("answer");
    useElevation("echo asked >> " + path("prompts") + "\nwhile [ ! -e " + answer + " ]; do sleep 0.01; done\nexit 126");
    Reports reports;
    const QString marker = path("ran");
    queue("a", "touch " + marker, reports);
    queue("b", "touch " + marker, reports);
    queue("c", "touch " + marker, reports);
    // Written only after all three calls, so the refusal meets a full queue. The file stays in
    // place, and the prompt for the fourth script is therefore answered at once.
    writeFile(answer, "no");
    ASSERT_TRUE(waitUntil([&] { return reports.completions == 3; }));
    for (const auto &r : reports.results)
        EXPECT_FALSE(r.taskPerformed);
    EXPECT_FALSE(QFile::exists(marker)); // a cancelled queue runs nothing more

    Reports later;
    queue("d", "touch " + marker, later);
    ASSERT_TRUE(waitUntil([&] { return later.completions == 1; }));
    EXPECT_FALSE(later.results.first().taskPerformed);
    // A refusal is not remembered: the next script starts a new attempt with a new prompt, hence
    // two starts and two lines in `prompts`.
    EXPECT_EQ(launcher->daemonStartCount(), 2);
    EXPECT_EQ(readFile(path("prompts")), "asked\nasked\n");
}

TEST_F(RootLauncher, ARootSideThatDiesMidScriptFailsTheCurrentAndWaitingScriptsOnce)
{
    useElevation("exec \"$@\"");
    Reports reports;
    const QString marker = path("ran");
    // `$PPID` is the parent of the script's shell, the root side. The sleep keeps the script alive
    // for a moment after the kill, so the launcher loses the root side with one script running and
    // one waiting.
    queue("killer", "kill -9 $PPID; sleep 0.2", reports); // the root side ends under its script
    queue("next", "touch " + marker, reports);
    ASSERT_TRUE(waitUntil([&] { return reports.completions == 2; }));
    // Gives a second report that may still be queued the chance to arrive before the count is
    // checked. Without it a script reported twice could go unnoticed.
    QCoreApplication::processEvents();
    ASSERT_EQ(reports.results.size(), 2);
    EXPECT_FALSE(reports.results.at(0).taskPerformed);
    EXPECT_FALSE(reports.results.at(1).taskPerformed);
    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_FALSE(launcher->isStarted());
}

TEST_F(RootLauncher, AScriptTheRootSideCouldNotRunIsNotPerformedAndTheNextOneRuns)
{
    // A root side that answers its first request "Failed" (as when it cannot write its copy or
    // start the shell) and runs the later ones.
    const QString stub = path("bin/stub-runner");
    // Each frame is a 4-byte big-endian length and a payload. The first frame opens the session
    // and is only read; each later one is a request whose script starts at byte 41. A reply
    // carries 13 bytes: 8 for the sequence, 1 for the status, 4 for the exit status. `reply 1 2
    // -1` sends the length 13, seven zeros, 1, 2 and four bytes of 255. Script output goes to
    // /dev/null because standard output carries the replies.
    writeFile(stub, R"SH(#!/bin/bash
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
readframe() {
    local bytes size
    bytes=$(head -c 4 | od -An -tu1)
    set -- $bytes
    [ $# -eq 4 ] || return 1
    size=$(( ($1 << 24) | ($2 << 16) | ($3 << 8) | $4 ))
    head -c "$size" > "$work/frame"
    [ "$(stat -c %s "$work/frame")" -eq "$size" ]
}
byte() { printf "\\x$(printf %02x "$1")"; }
reply() { # sequence, status, exit status
    byte 0; byte 0; byte 0; byte 13
    for i in 1 2 3 4 5 6 7; do byte 0; done
    byte "$1"; byte "$2"
    byte $(( ($3 >> 24) & 255 )); byte $(( ($3 >> 16) & 255 )); byte $(( ($3 >> 8) & 255 )); byte $(( $3 & 255 ))
}
readframe || exit 2
sequence=0
while readframe; do
    sequence=$((sequence + 1))
    if [ "$sequence" -eq 1 ]; then
        reply "$sequence" 2 -1
        continue
    fi
    tail -c +41 "$work/frame" > "$work/script"
    /bin/bash "$work/script" > /dev/null 2>&1
    reply "$sequence" 0 $?
done
)SH");
    QFile::setPermissions(stub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The launcher now starts the stub in place of the real runner. It must be set before the
    // first script is queued, since that is what starts the root side.
    platform::AdminRunner::setRunnerPath(stub);
    useElevation("exec \"$@\"");

    Reports reports;
    const QString log = path("log");
    queue("refused", "echo refused >> " + log, reports);
    queue("next", "echo next >> " + log + "; exit 3", reports);
    ASSERT_TRUE(waitUntil([&] { return reports.completions == 2; }));
    ASSERT_EQ(reports.results.size(), 2);
    EXPECT_FALSE(reports.results.at(0).taskPerformed);
    EXPECT_FALSE(reports.results.at(0).timedOut);
    EXPECT_TRUE(reports.results.at(1).taskPerformed);
    EXPECT_EQ(reports.results.at(1).exitStatus, 3);
    // The refused script must leave no line, while the one after it both runs and returns its own
    // status 3. One failed request thus does not bring down the session or the queue.
    EXPECT_EQ(readFile(log), "next\n");
    EXPECT_EQ(launcher->daemonStartCount(), 1) << "the same root side goes on";
}

TEST_F(RootLauncher, ARunnerInAFolderOpenToOthersIsNeverElevated)
{
    // A copy of the real runner (with its helper) where any user could replace it.
    const QString open = path("open");
    ASSERT_TRUE(QDir().mkpath(open));
    // Set with `chmod` because the umask would take bits away from a newly made folder. The
    // programs inside are copies of the real ones, so the folder's mode is what the refusal is
    // about.
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
    for (const QString &name : {QStringLiteral("purgo-root-runner"), QStringLiteral("purgo-osascript")})
        ASSERT_TRUE(QFile::copy(helperProgramsDir() + '/' + name, open + '/' + name));
    platform::AdminRunner::setRunnerPath(open + "/purgo-root-runner");
    useElevation("echo asked >> " + path("prompts") + "\nexec \"$@\"");

    // Asks for the command line directly, which yields the reason for the refusal. The launcher
    // below reports only that the script was not performed, so the error text has to be checked
    // here.
    const auto refused = platform::AdminRunner::commandLine({});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code(), platform::Error::PermissionDenied);
    EXPECT_TRUE(refused.error().message().contains(open + " can be changed by other users (mode 0777)"))
        << refused.error().message().toStdString();

    Reports reports;
    const QString marker = path("ran");
    queue("a", "touch " + marker, reports);
    ASSERT_TRUE(waitUntil([&] { return reports.completions == 1; }));
    EXPECT_FALSE(reports.results.first().taskPerformed);
    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_FALSE(QFile::exists(path("prompts"))) << "no administrator prompt for an unsafe runner";
}

TEST_F(RootLauncher, AMissingScriptStillCompletesAsPerformed)
{
    useElevation("exec \"$@\"");
    Reports reports;
    // Nothing is written at this path. A missing script is not treated like a refused or broken
    // root side: the request completes, and `taskPerformed` stays true.
    queuePath(path("tasks/gone/script.sh"), reports);
    ASSERT_TRUE(waitUntil([&] { return reports.completions == 1; }));
    EXPECT_TRUE(reports.results.first().taskPerformed);
}

TEST_F(RootLauncher, PlantedTriggersAndLinkedScriptsRunNothing)
{
    useElevation("exec \"$@\"");
    const QString pwned = path("pwned");
    const QString evil = path("evil.sh");
    writeFile(evil, ("touch " + pwned + "\n").toUtf8());

    // Another process of the user writes a trigger into the conversation folder ...
    writeFile(launcher->pathSettings().scriptURL, ("sh " + evil + "\n").toUtf8());
    // ... and replaces a task's script with a link to its own script.
    QDir().mkpath(path("tasks/linked"));
    // The path the task hands over is now a link, and following it would run the other file. The
    // script behind the link creates `pwned`, so that file tells whether it was run.
    QFile::link(evil, path("tasks/linked/script.sh"));
    Reports reports;
    queuePath(path("tasks/linked/script.sh"), reports);
    const QString log = path("log");
    queue("honest", "echo honest >> " + log, reports);
    ASSERT_TRUE(waitUntil([&] { return reports.completions == 2; }));
    // The honest script shows that the root side was working and that the queue went on after the
    // linked one. Without this check, a launcher that ran nothing at all would pass too.
    EXPECT_EQ(readFile(log), "honest\n");
    EXPECT_FALSE(QFile::exists(pwned));
}

TEST_F(RootLauncher, AScriptReplacedWhileWaitingRunsAsTheTaskWroteIt)
{
    useElevation("exec \"$@\"");
    Reports reports;
    const QString release = path("release");
    // Holds the queue until `release` exists, which gives the test a sure moment to replace the
    // second script while it waits, with no dependence on timing.
    queue("first", "while [ ! -e " + release + " ]; do sleep 0.05; done", reports);

    // The task hands over what it wrote; meanwhile another process of the user replaces the file.
    const QString log = path("log");
    const QString pwned = path("pwned");
    const QString script = path("tasks/second/script.sh");
    const QByteArray written = ("echo honest >> " + log + "\n").toUtf8();
    writeFile(script, written);
    BashTaskStartInvocation invocation;
    invocation.parameters.scriptPath = script;
    invocation.parameters.useAdminPrivileges = true;
    // The content goes along with the request. With these bytes present the launcher has to run
    // them and not what the path holds when the script's turn comes.
    invocation.parameters.scriptBytes = written;
    invocation.resultHandler = [&reports](const BashTaskExecutionResult &r) { reports.results.append(r); };
    invocation.executionCompletion = [&reports] { ++reports.completions; };
    launcher->run(invocation);
    // The file is removed and written anew before `release` appears, so the replacement is in
    // place by the time the second script can start. Moving this below the release would let the
    // script run before the swap and prove nothing.
    QFile::remove(script);
    writeFile(script, ("touch " + pwned + "\n").toUtf8());

    writeFile(release, "");
    ASSERT_TRUE(waitUntil([&] { return reports.completions == 2; }));
    EXPECT_EQ(readFile(log), "honest\n");
    EXPECT_FALSE(QFile::exists(pwned));
    EXPECT_TRUE(reports.results.at(1).taskPerformed);
}

TEST_F(RootLauncher, TerminatingRemovesTheConversationFolder)
{
    // The folder is there as soon as the launcher has been made, before any script is queued. It
    // therefore has to be removed even when no root side was ever started.
    const QString folder = launcher->pathSettings().conversationURL;
    ASSERT_TRUE(QFileInfo(folder).isDir());
    launcher->terminate();
    EXPECT_FALSE(QFile::exists(folder));

    useElevation("exec \"$@\"");
    // The fixture's launcher has been terminated, so the running case needs one of its own. Its
    // request sets no result handler, and the completion must still be called.
    auto running = BashSudoLauncher::make();
    Reports reports;
    BashTaskStartInvocation invocation;
    writeFile(path("t/script.sh"), "true");
    invocation.parameters.scriptPath = path("t/script.sh");
    invocation.executionCompletion = [&reports] { ++reports.completions; };
    running->run(invocation);
    ASSERT_TRUE(waitUntil([&] { return reports.completions == 1; }));
    // The root side stays up after its last script to serve later ones. It ends with `terminate`,
    // which then has to remove the folder while a session is open.
    EXPECT_TRUE(running->isStarted());
    running->terminate();
    EXPECT_FALSE(QFile::exists(running->pathSettings().conversationURL));
}

// ---------------------------------------------------------------------------------------------
// The root side itself

namespace {

// Cuts the runner's output into replies. At each position 4 bytes give the payload's length, so a
// 13-byte payload at offset 0 puts the next frame at 17. A payload that cannot be parsed is left
// out, which makes the list shorter than the caller expects and so fails its size check.
QList<std::pair<quint64, platform::AdminReply>> repliesOf(const QByteArray &output)
{
    QList<std::pair<quint64, platform::AdminReply>> replies;
    qsizetype at = 0;
    while (at + 4 <= output.size()) {
        const quint32 size = qFromBigEndian<quint32>(output.constData() + at);
        const auto reply = platform::AdminProtocol::parseReply(output.mid(at + 4, size));
        if (reply)
            replies.append(*reply);
        at += 4 + size;
    }
    return replies;
}

} // namespace

TEST_F(RootLauncher, TheRootSideRefusesScriptsWithoutTheSessionsAuthentication)
{
    const QString runner = helperProgramsDir() + "/purgo-root-runner";
    const QByteArray key = platform::AdminProtocol::newKey();
    const QByteArray marker = QFile::encodeName(path("ran"));
    const QByteArray good = "echo ok";
    const QByteArray evil = "touch '" + marker + "'";

    struct Row
    {
        const char *name;
        QByteArray requests;
        QList<platform::AdminReply::Status> expected;
    };
    // In the changed script, `chopped` cuts the good script off the end of a signed payload and
    // another is put there, so the authentication no longer fits. In the replay row sequence 1
    // comes twice; the third request is correctly signed with sequence 2 but gets no reply,
    // because the session has ended. That is why three requests expect two statuses.
    const QList<Row> rows = {
        {"authentic", frame(platform::AdminProtocol::requestPayload(key, 1, good)), {platform::AdminReply::Status::Ran}},
        {"another key", frame(platform::AdminProtocol::requestPayload(platform::AdminProtocol::newKey(), 1, evil)),
         {platform::AdminReply::Status::Refused}},
        {"script changed after signing",
         frame(platform::AdminProtocol::requestPayload(key, 1, good).chopped(good.size()) + evil),
         {platform::AdminReply::Status::Refused}},
        {"replayed request ends the session",
         frame(platform::AdminProtocol::requestPayload(key, 1, good)) + frame(platform::AdminProtocol::requestPayload(key, 1, evil))
             + frame(platform::AdminProtocol::requestPayload(key, 2, evil)),
         {platform::AdminReply::Status::Ran, platform::AdminReply::Status::Refused}},
        {"too short", frame("abc"), {platform::AdminReply::Status::Refused}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        platform::ProcessOptions options;
        // The session key is the first frame, ahead of all requests. The runner is started
        // directly, without elevation, so the scripts run with the test's own rights.
        options.standardInput = frame(key) + row.requests;
        options.timeout = std::chrono::seconds(30);
        const auto result = platform::ProcessRunner::run(runner, {}, options);
        const auto replies = repliesOf(result.standardOutput);
        // This has to be an `ASSERT`: the lines below index both lists with the same number and
        // take the first reply, which would be out of range if a reply were missing.
        ASSERT_EQ(replies.size(), row.expected.size());
        for (qsizetype i = 0; i < replies.size(); ++i)
            EXPECT_EQ(replies.at(i).second.status, row.expected.at(i));
        if (row.expected.first() == platform::AdminReply::Status::Ran) {
            EXPECT_EQ(replies.first().second.output, "ok\n");
            EXPECT_EQ(replies.first().second.exitStatus, 0);
        }
        EXPECT_FALSE(QFile::exists(path("ran")));
    }

    // One shot: a refused request runs nothing and ends with 126.
    platform::ProcessOptions options;
    options.standardInput = frame(key) + frame(platform::AdminProtocol::requestPayload(platform::AdminProtocol::newKey(), 1, evil));
    const auto oneShot = platform::ProcessRunner::run(runner, {"--one-shot"}, options);
    EXPECT_EQ(oneShot.exitCode, 126);
    EXPECT_FALSE(QFile::exists(path("ran")));
}

TEST_F(RootLauncher, TheRootSideRefusesToWorkFromAPlaceOthersCanChange)
{
    struct Row
    {
        const char *name;
        mode_t folderMode;
        mode_t runnerMode;
        mode_t helperMode; // 0: no helper
        bool runs;
    };
    // Write permission for the group or for others on the folder, the runner or the helper is
    // enough to refuse: 0775 has the group bit, 0757 the one for others. The folder with 01777
    // passes because the sticky bit keeps other users from renaming or deleting files they do not
    // own. A helper that is absent is no reason to refuse.
    const Row rows[] = {
        {"private folder", 0755, 0755, 0755, true},
        {"no helper", 0755, 0755, 0, true},
        {"folder open to others", 0777, 0755, 0755, false},
        {"folder open to the group", 0775, 0755, 0755, false},
        {"runner writable by others", 0755, 0757, 0755, false},
        {"helper writable by the group", 0755, 0755, 0775, false},
        {"shared folder with the sticky bit", 01777, 0755, 0755, true},
    };
    const QByteArray key = platform::AdminProtocol::newKey();
    int n = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a folder of its own, since `QFile::copy` does not overwrite and modes left
        // from one row would change the next.
        const QString folder = path("copy" + QString::number(++n));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString runner = folder + "/purgo-root-runner";
        const QString helper = folder + "/purgo-osascript";
        ASSERT_TRUE(QFile::copy(helperProgramsDir() + "/purgo-root-runner", runner));
        // The copy takes over the permissions of the built program, so the row's mode has to be
        // set after copying. The folder's own mode comes last, once its content is in place.
        ASSERT_EQ(::chmod(QFile::encodeName(runner).constData(), row.runnerMode), 0);
        if (row.helperMode != 0) {
            ASSERT_TRUE(QFile::copy(helperProgramsDir() + "/purgo-osascript", helper));
            ASSERT_EQ(::chmod(QFile::encodeName(helper).constData(), row.helperMode), 0);
        }
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), row.folderMode), 0);

        platform::ProcessOptions options;
        options.standardInput = frame(key) + frame(platform::AdminProtocol::requestPayload(key, 1, "echo ok"));
        options.timeout = std::chrono::seconds(30);
        const auto result = platform::ProcessRunner::run(runner, {}, options);
        const auto replies = repliesOf(result.standardOutput);
        if (row.runs) {
            ASSERT_EQ(replies.size(), 1);
            EXPECT_EQ(replies.first().second.output, "ok\n");
        } else {
            // The runner gives up before it handles any request: no reply is written, though the
            // request was correctly signed, and the reason goes to standard error.
            EXPECT_EQ(result.exitCode, 2);
            EXPECT_TRUE(replies.isEmpty());
            EXPECT_TRUE(result.standardError.contains("refusing to run:")) << result.standardError.toStdString();
        }
        // The program makes the same judgement before it asks for the rights.
        platform::AdminRunner::setRunnerPath(runner);
        // Both sides must agree on every row. If the program were stricter, a usable runner would
        // never start; if it were laxer, the user would be asked for rights that the runner then
        // declines to use.
        EXPECT_EQ(platform::AdminRunner::commandLine({}).ok(), row.runs);
    }
}
