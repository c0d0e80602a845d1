/*
 * Gives each test a throwaway system tree and runs the shell texts under test. SetUp builds the
 * tree and points the platform layer's process-wide settings, HOME and PURGO_ROOT at it, and
 * TearDown restores the environment and resets the root. Of the two bash helpers, one executes a
 * text and the other only parses it, while waitUntil keeps main-thread events moving as a test
 * waits for other threads.
 */
#include "engine/removal-tasks/tests/TasksTestSupport.h"

#include "platform/AdminRunner.h"
#include "platform/Bundle.h"
#include "platform/ProcessRunner.h"
#include "platform/ScriptLauncher.h"
#include "platform/SystemRoot.h"
#include "engine/removal-tasks/AppleScriptsManager2.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QThread>

namespace purgo::test {

bool waitUntil(const std::function<bool()> &done, int limitMs)
{
    QDeadlineTimer deadline(limitMs);
    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // limit of zero.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

BashRun runBash(const QString &text, const QString &folder)
{
    const QString file = folder + QStringLiteral("/.run-") + QString::number(QDateTime::currentMSecsSinceEpoch()) + QStringLiteral(".sh");
    writeFile(file, text.toUtf8());
    platform::ProcessOptions options;
    options.workingDirectory = folder;
    options.timeout = std::chrono::seconds(60);
    const auto r = platform::ProcessRunner::run(QStringLiteral("/bin/bash"),
                                                {QStringLiteral("-c"), QStringLiteral("exec 2>&1; . \"$0\""), file}, options);
    QFile::remove(file);
    return BashRun{r.exitCode, r.standardOutput};
}

bool bashSyntaxOk(const QString &text, QString *diagnostics)
{
    platform::ProcessOptions options;
    options.standardInput = text.toUtf8();
    // With -n bash reads the commands from standard input and checks their syntax without running
    // them.
    const auto r = platform::ProcessRunner::run(QStringLiteral("/bin/bash"), {QStringLiteral("-n")}, options);
    if (diagnostics)
        *diagnostics = QString::fromUtf8(r.standardError);
    return r.succeeded();
}

QString helperProgramsDir()
{
    return QStringLiteral(PURGO_MACOS_DIR);
}

QString errorHandlerText()
{
    return QStringLiteral("on error errorMessage number errorNumber\n"
                          "   log (\"TQERROR;1;\" & errorNumber & \"\\n\" & errorMessage & \"\\nTQERROREND\")\n"
                          "end try\n");
}

void TasksFixture::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    QDir().mkpath(home() + QStringLiteral("/Library/Preferences"));
    QDir().mkpath(home() + QStringLiteral("/.Trash"));
    QDir().mkpath(root() + QStringLiteral("/Applications"));
    platform::SystemRoot::set(root(), home());
    // Child processes (scripts, the AppleScript stand-in) see the same tree.
    m_oldHome = qgetenv("HOME");
    m_oldRoot = qgetenv("PURGO_ROOT");
    qputenv("HOME", QFile::encodeName(home()));
    qputenv("PURGO_ROOT", QFile::encodeName(root()));
    platform::ScriptLauncher::setAppleScriptStandInPath(helperProgramsDir() + QStringLiteral("/purgo-osascript"));
    platform::ScriptLauncher::setDefaultsStandInPath(helperProgramsDir() + QStringLiteral("/purgo-defaults"));
    platform::AdminRunner::setRunnerPath(helperProgramsDir() + QStringLiteral("/purgo-root-runner"));
    const QString bundle = path(QStringLiteral("Purgo.app"));
    writeFile(bundle + QStringLiteral("/Contents/Resources/astask3.db"), "PLAIN:compiled launch script");
    platform::Bundle::setMainBundlePath(bundle);
    AppleScriptsManager2::shared()->setDataDecoder(std::make_shared<PrefixDecoder>());
    AppleScriptsManager2::shared()->setExecutor({});
}

void TasksFixture::useElevation(const QString &body)
{
    const QString file = path(QStringLiteral("bin/fake-sudo"));
    writeFile(file, ("#!/bin/sh\n" + body + "\n").toUtf8());
    // The elevation program is started as an executable, so the owner needs the execute bit.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    platform::AdminRunner::setElevationProgramForTesting(file);
}

void TasksFixture::TearDown()
{
    platform::Bundle::setMainBundlePath({});
    qputenv("HOME", m_oldHome);
    // A null value means the variable was not set before, which differs from set but empty, so it
    // is removed instead of being left as an empty string.
    if (m_oldRoot.isNull())
        qunsetenv("PURGO_ROOT");
    else
        qputenv("PURGO_ROOT", m_oldRoot);
    platform::SystemRoot::reset();
}

} // namespace purgo::test
