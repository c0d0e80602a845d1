// The AppleScript-in-shell builder, the error blocks of task output, the step chain and the
// AppleScript stand-in.

#include "engine/removal-tasks/tests/TasksTestSupport.h"

#include "platform/PropertyList.h"
#include "foundation/shell-quoting/ShellQuoting.h"
#include "engine/removal-tasks/AppleScriptInBash.h"
#include "engine/removal-tasks/AppleScriptStandIn.h"
#include "engine/removal-tasks/BashScript.h"
#include "engine/removal-tasks/ChainMethod.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <csignal>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace purgo;
using namespace purgo::test;

TEST(AppleScriptInBash, BuildsHereDocumentsLineByLine)
{
    EXPECT_EQ(AppleScriptInBash::build({}), "osascript << 'EOF'\nEOF\n");
    const QString text = AppleScriptInBash::build([](AppleScriptInBash &as) {
        as.tryBlock([&] {
            as.tellFinderBlock([&] {
                as.tellSystemEventsBlock([&] { as.appendLine("S"); });
                as.appendActivate();
            });
        });
    });
    EXPECT_EQ(text, "osascript << 'EOF'\ntry\ntell application \"Finder\"\ntell application \"System Events\"\nS\n"
                    "end tell\nactivate\nend tell\n" + errorHandlerText() + "EOF\n");
    QString other;
    AppleScriptInBash as(other);
    as.appendTellSystemPreferences();
    as.appendTellNotes();
    EXPECT_EQ(other, "tell application \"System Preferences\"\ntell application \"Notes\"\n");
}

TEST(AppleScriptInBash, DecodesStoredTexts)
{
    EXPECT_EQ(ASText::decode("dHJ5"), QString("try"));
    EXPECT_EQ(ASText::decode("not base64!"), std::nullopt);
    EXPECT_EQ(ASText::decode(QString::fromLatin1(QByteArray("\xff\xfe").toBase64())), std::nullopt);
    EXPECT_EQ(ASText::decode(""), QString());
}

TEST(TaskErrors, ErrorBlocksOfTheOutput)
{
    struct Row
    {
        const char *name;
        QString output;
        QList<std::pair<int, QString>> expected;
    };
    const QList<Row> rows = {
        {"negative number", "noise\nTQERROR;1;-128\nUser canceled.\nTQERROREND\nmore", {{-128, "User canceled."}}},
        {"leading empty line dropped", "TQERROR;1;5\n\ntext\nsecond\nTQERROREND\n", {{5, "text\nsecond"}}},
        {"empty line inside kept", "TQERROR;1;+7\na\n\nb\nTQERROREND", {{7, "a\n\nb"}}},
        {"no end takes the rest", "TQERROR;1;3\nx\ny", {{3, "x\ny"}}},
        {"two blocks in order", "TQERROR;1;1\na\nTQERROREND\nTQERROR;;1;;2;\nb\nTQERROREND", {{1, "a"}, {2, "b"}}},
        {"second piece not 1", "TQERROR;2;5\nx\nTQERROREND", {}},
        {"number missing", "TQERROR;1;x5\nx\nTQERROREND", {}},
        {"four pieces", "TQERROR;1;5;6\nx\nTQERROREND", {}},
        {"spaces around the number", "TQERROR;1; 5\nx\nTQERROREND\nTQERROR;1;6 \ny\nTQERROREND", {}},
        {"sign without digits", "TQERROR;1;-\nx\nTQERROREND", {}},
        {"no block", "all fine\n", {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto errors = errorsFromOutput(row.output);
        if (row.expected.isEmpty()) {
            EXPECT_FALSE(errors.has_value()); // none, not an empty list
            continue;
        }
        ASSERT_TRUE(errors.has_value());
        ASSERT_EQ(errors->size(), row.expected.size());
        for (qsizetype i = 0; i < errors->size(); ++i) {
            EXPECT_EQ(errors->at(i).domain(), "com.quillory.bashtask");
            EXPECT_EQ(errors->at(i).code(), row.expected.at(i).first);
            EXPECT_EQ(errors->at(i).message(), row.expected.at(i).second);
        }
    }
    EXPECT_FALSE(errorsFromOutputFile("/nonexistent/output.txt").has_value());
}

TEST(ChainMethod, RunsStepsInOrderAndStopsWhereAStepDoesNotContinue)
{
    QStringList log;
    auto chain = ChainMethod::make();
    ChainMethod::Continuation held;
    chain->add([&](auto next) { log << "1"; next(); })
        .add([&](auto next) { log << "2"; held = next; })
        .add([&](auto next) { log << "3"; next(); });
    chain->start();
    chain->start();
    chain->add([&](auto) { log << "late"; });
    EXPECT_EQ(log, QStringList({"1", "2"}));
    EXPECT_EQ(chain->actionCount(), 3);
    held();
    EXPECT_EQ(log, QStringList({"1", "2", "3"}));
    EXPECT_EQ(chain->actionCount(), 0); // released at the end

    auto empty = ChainMethod::make();
    empty->start();
    EXPECT_EQ(empty->actionCount(), 0);
    EXPECT_TRUE(empty->wasUsed());
}

class StandIn : public TasksFixture
{
};

namespace {

/// Processes started by a test, ended and reaped when it ends whatever happened.
struct Children
{
    QList<pid_t> pids;
    ~Children()
    {
        for (const pid_t pid : pids) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    /// Starts `program` with the argument "30" (a copy of sleep), as `user` when one is given.
    pid_t start(const QString &program, const passwd *user = nullptr)
    {
        const QByteArray path = QFile::encodeName(program);
        const uid_t uid = user ? user->pw_uid : 0;
        const gid_t gid = user ? user->pw_gid : 0;
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (user && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0))
                ::_exit(125);
            ::execl(path.constData(), path.constData(), "30", static_cast<char *>(nullptr));
            ::_exit(127);
        }
        if (pid > 0)
            pids.append(pid);
        return pid;
    }
    /// True once `pid` has ended by `signal` (it is reaped then).
    bool endsBy(pid_t pid, int signal)
    {
        int status = 0;
        const bool reaped = waitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 5000);
        if (reaped)
            pids.removeAll(pid);
        return reaped && WIFSIGNALED(status) && WTERMSIG(status) == signal;
    }
    /// True when `pid` still runs a moment later.
    static bool stillRuns(pid_t pid)
    {
        for (int i = 0; i < 20; ++i) {
            if (::waitpid(pid, nullptr, WNOHANG) != 0)
                return false;
            ::usleep(10000);
        }
        return true;
    }
};

bool runsProgram(pid_t pid, const QString &program)
{
    return QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)) == program;
}

} // namespace

TEST_F(StandIn, QuitEndsOnlyTheHomeOwnersProcessesInsideTheBundle)
{
    const QString bundle = root() + "/Applications/Victim.app";
    const QString program = bundle + "/Contents/MacOS/Victim";
    const QString neighbour = root() + "/Applications/Victim.app2/Contents/MacOS/Victim"; // shares the prefix
    for (const QString &copy : {program, neighbour}) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(copy).path()));
        ASSERT_TRUE(QFile::copy("/bin/sleep", copy));
        ASSERT_TRUE(QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                    | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    }
    const passwd *nobody = isRoot() ? ::getpwnam("nobody") : nullptr;
    if (nobody) {
        ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0); // another user reaches the copy
    }

    Children children;
    const pid_t mine = children.start(program);
    const pid_t mineElsewhere = children.start(neighbour);
    const pid_t theirs = nobody ? children.start(program, nobody) : -1;
    ASSERT_GT(mine, 0);
    ASSERT_GT(mineElsewhere, 0);
    ASSERT_TRUE(waitUntil([&] {
        return runsProgram(mine, program) && runsProgram(mineElsewhere, neighbour) && (!nobody || runsProgram(theirs, program));
    }));

    const QString quit = "quit application " + appleScriptStringLiteral(bundle) + "\n";
    EXPECT_EQ(AppleScriptStandIn::run(quit).exitStatus, 0);
    EXPECT_TRUE(children.endsBy(mine, SIGTERM));
    EXPECT_TRUE(Children::stillRuns(mineElsewhere)) << "a program outside the bundle is left";
    if (!nobody)
        GTEST_SKIP() << "a process of another user needs root to start; only the home owner's side was checked";

    EXPECT_TRUE(Children::stillRuns(theirs)) << "another user's copy is left alone";
    // The same request for the other user: the home folder is theirs now.
    ASSERT_EQ(::chown(QFile::encodeName(home()).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    EXPECT_EQ(AppleScriptStandIn::run(quit).exitStatus, 0);
    EXPECT_TRUE(children.endsBy(theirs, SIGTERM));
    EXPECT_TRUE(Children::stillRuns(mineElsewhere));
    ASSERT_EQ(::chown(QFile::encodeName(home()).constData(), 0, 0), 0);
}

TEST_F(StandIn, ReportsUnknownStatementsAsNotAvailableInsideTryAndStopsOutside)
{
    const QString text = "tell application \"Finder\"\ntry\n   reveal (param as POSIX file)\nactivate\n" + errorHandlerText() + "end tell\n";
    const auto outcome = AppleScriptStandIn::run(text);
    EXPECT_EQ(outcome.exitStatus, 0);
    const auto errors = errorsFromOutput(QString::fromUtf8(outcome.standardError));
    ASSERT_TRUE(errors.has_value());
    ASSERT_EQ(errors->size(), 1);
    EXPECT_EQ(errors->first().code(), AppleScriptStandIn::NotAvailableError);

    const auto outside = AppleScriptStandIn::run("do shell script \"open x\"\nset param to \"never\"\n");
    EXPECT_EQ(outside.exitStatus, 1);
    EXPECT_FALSE(outside.standardError.contains("TQERROR")); // no block outside a try
}

TEST_F(StandIn, ParsesOnlyWholeStringLiterals)
{
    for (const QString &name : hostileNames())
        EXPECT_EQ(AppleScriptStandIn::parseStringLiteral(appleScriptStringLiteral(name)), name) << name.toStdString();
    EXPECT_EQ(AppleScriptStandIn::parseStringLiteral("\"a\" & \"b\""), std::nullopt);
    EXPECT_EQ(AppleScriptStandIn::parseStringLiteral("\"a\\\""), std::nullopt);
}

TEST_F(StandIn, AddsAndDeletesLoginItemsInTheUsersList)
{
    const QString app = root() + "/Applications/My \"App\".app";
    QDir().mkpath(app);
    const auto added = AppleScriptStandIn::run("set param to " + appleScriptStringLiteral(app) +
                                               "\ntry\ntell application \"System Events\"\n"
                                               "make login item at end with properties {path:param, hidden:false}\nend tell\n" + errorHandlerText());
    EXPECT_TRUE(added.standardError.isEmpty()) << added.standardError.toStdString();
    const QString plist = home() + "/Library/Preferences/com.apple.loginitems.plist";
    auto dict = platform::PropertyList::readDictionaryFile(plist);
    ASSERT_TRUE(dict.ok());
    const QVariantList items = dict->value("SessionItems").toMap().value("CustomListItems").toList();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first().toMap().value("Name").toString(), "My \"App\"");
    EXPECT_EQ(items.first().toMap().value("Path").toString(), "/Applications/My \"App\".app"); // logical

    const QString remove = "set param to \"My \\\"App\\\"\"\ntry\ntell application \"System Events\"\ndelete login item param\nend tell\n" + errorHandlerText();
    EXPECT_TRUE(AppleScriptStandIn::run(remove).standardError.isEmpty());
    const auto again = errorsFromOutput(QString::fromUtf8(AppleScriptStandIn::run(remove).standardError));
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->first().code(), -1728);
}
