#include "platform/ScriptLauncher.h"

#include "platform/AdminRunner.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSet>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcScriptLauncher, "purgo.platform.scripts")

namespace purgo::platform {

namespace {

struct LauncherRecords
{
    std::mutex lock;
    QHash<qint32, int> exitStatuses;
    /// The processes started here that have not been reaped yet. A process id alone says little:
    /// once ours is reaped, the system may give its id to any other process at once (ids wrap
    /// around quickly on a busy machine), so whether ours still runs is answered from here.
    QSet<qint32> running;
};

/// Never destroyed: a detached waiter whose script outlives the program's main may still record
/// its end while the program's static objects are being destroyed.
LauncherRecords &records()
{
    static auto *const shared = new LauncherRecords;
    return *shared;
}
std::optional<QString> g_standInPath;
std::optional<QString> g_defaultsPath;
std::optional<QString> g_launchctlPath;

/// A process started here under `pid`: a status left by an earlier process of the same id is
/// not its status.
void recordStart(qint32 pid)
{
    std::lock_guard guard(records().lock);
    records().exitStatuses.remove(pid);
    records().running.insert(pid);
}

/// Its status is recorded before it stops counting as running, so whoever sees it ended finds
/// its status (none when `status` is not known).
void recordExit(qint32 pid, std::optional<int> status)
{
    std::lock_guard guard(records().lock);
    if (status)
        records().exitStatuses.insert(pid, *status);
    records().running.remove(pid);
}

int openOutput(const QString &path)
{
    return ::open(QFile::encodeName(path).constData(),
                  O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
}

QString singleQuoted(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

/// The program `name` beside our executable when it is there; the override when one was set.
QString launcherHelperProgram(const std::optional<QString> &override, const QString &name)
{
    if (override)
        return *override;
    if (!QCoreApplication::instance())
        return {};
    const QString path = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
    return QFileInfo(path).isExecutable() ? path : QString();
}

/// The environment entry that makes the shell function `name` run `program` with its arguments.
QByteArray launcherFunctionEntry(const char *name, const QString &program)
{
    if (program.isEmpty())
        return {};
    return QByteArrayLiteral("BASH_FUNC_") + name + QByteArrayLiteral("%%=() {  ") + singleQuoted(program).toUtf8()
           + QByteArrayLiteral(" \"$@\"\n}");
}

} // namespace

QString ScriptLauncher::appleScriptStandInPath()
{
    std::lock_guard guard(records().lock);
    return launcherHelperProgram(g_standInPath, QStringLiteral("purgo-osascript"));
}

void ScriptLauncher::setAppleScriptStandInPath(const QString &path)
{
    std::lock_guard guard(records().lock);
    g_standInPath = path;
}

QByteArray ScriptLauncher::osascriptFunctionEntry(const QString &standInPath)
{
    return launcherFunctionEntry("osascript", standInPath);
}

QString ScriptLauncher::defaultsStandInPath()
{
    std::lock_guard guard(records().lock);
    return launcherHelperProgram(g_defaultsPath, QStringLiteral("purgo-defaults"));
}

void ScriptLauncher::setDefaultsStandInPath(const QString &path)
{
    std::lock_guard guard(records().lock);
    g_defaultsPath = path;
}

QByteArray ScriptLauncher::defaultsFunctionEntry(const QString &standInPath)
{
    return launcherFunctionEntry("defaults", standInPath);
}

QString ScriptLauncher::launchctlToolPath()
{
    std::lock_guard guard(records().lock);
    return launcherHelperProgram(g_launchctlPath, QStringLiteral("purgo-launchctl"));
}

void ScriptLauncher::setLaunchctlToolPath(const QString &path)
{
    std::lock_guard guard(records().lock);
    g_launchctlPath = path;
}

std::optional<bool> ScriptLauncher::isRunning(qint32 pid)
{
    std::lock_guard guard(records().lock);
    if (records().running.contains(pid))
        return true;
    if (records().exitStatuses.contains(pid))
        return false;
    return std::nullopt;
}

std::optional<int> ScriptLauncher::takeExitStatus(qint32 pid)
{
    std::lock_guard guard(records().lock);
    const auto it = records().exitStatuses.constFind(pid);
    if (it == records().exitStatuses.cend())
        return std::nullopt;
    const int status = *it;
    records().exitStatuses.erase(it);
    return status;
}

Result<qint32> ScriptLauncher::launch(const Request &request)
{
    internal::ignoreBrokenPipes();
    if (!request.scriptPath.startsWith(QLatin1Char('/')))
        return Error::platform(Error::NotFound, QStringLiteral("script path is not absolute"));

    const int output = openOutput(request.outputPath);
    if (output < 0)
        return Error::platform(Error::IoError, QStringLiteral("cannot open the output file ") + request.outputPath);

    QList<QByteArray> overrides;
    const QByteArray osascript = osascriptFunctionEntry(appleScriptStandInPath());
    if (!osascript.isEmpty())
        overrides.append(osascript);
    const QByteArray defaults = defaultsFunctionEntry(defaultsStandInPath());
    if (!defaults.isEmpty())
        overrides.append(defaults);

    if (!request.admin) {
        auto pid = internal::spawn({QStringLiteral("/bin/bash"), request.scriptPath},
                                   internal::environmentWith(overrides), -1, output, output);
        ::close(output);
        if (!pid)
            return pid.error();
        const qint64 id = *pid;
        recordStart(qint32(id));
        std::thread([id] { recordExit(qint32(id), internal::waitForExit(id)); }).detach();
        return qint32(id);
    }

    // Administrator rights: the script's bytes go to a one-shot root side through a pipe.
    QFile file(request.scriptPath);
    if (!file.open(QIODevice::ReadOnly)) {
        ::close(output);
        return Error::platform(Error::NotFound, QStringLiteral("cannot read the script ") + request.scriptPath);
    }
    const QByteArray script = file.readAll();
    auto argv = AdminRunner::commandLine({QStringLiteral("--one-shot")});
    if (!argv) {
        ::close(output);
        return argv.error();
    }
    int toChild[2];
    int fromChild[2];
    if (::pipe2(toChild, O_CLOEXEC) != 0) {
        ::close(output);
        return Error::platform(Error::IoError, QStringLiteral("pipe failed"));
    }
    if (::pipe2(fromChild, O_CLOEXEC) != 0) {
        ::close(toChild[0]);
        ::close(toChild[1]);
        ::close(output);
        return Error::platform(Error::IoError, QStringLiteral("pipe failed"));
    }
    // The root side's standard output comes to us: first its ready mark, then the script's
    // output, which we copy into the output file. The elevation program's own messages go to
    // the output file directly.
    auto pid = internal::spawn(*argv, internal::environmentWith(overrides), toChild[0], fromChild[1], output);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    if (!pid) {
        ::close(toChild[1]);
        ::close(fromChild[0]);
        ::close(output);
        return pid.error();
    }
    const qint64 id = *pid;
    recordStart(qint32(id));
    const int input = toChild[1];
    const int fromRoot = fromChild[0];
    std::thread([input, script] {
        const QByteArray key = AdminProtocol::newKey();
        const QByteArray message = AdminProtocol::frame(key)
                                   + AdminProtocol::frame(AdminProtocol::requestPayload(key, 1, script));
        (void)AdminProtocol::writeAll(input, message);
        ::close(input);
    }).detach();

    // Wait for the root side to be up: the rights were granted (or refused: the end of the stream).
    char mark = 0;
    ssize_t n;
    do {
        n = ::read(fromRoot, &mark, 1);
    } while (n < 0 && errno == EINTR);
    const bool ready = n == 1 && mark == AdminProtocol::ReadyMark;

    // Until it is reaped the process stays in the table, so the output is complete before the
    // watch sees it gone.
    std::thread([id, fromRoot, output, ready] {
        char buffer[65536];
        for (;;) {
            const ssize_t r = ::read(fromRoot, buffer, sizeof(buffer));
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                break;
            (void)AdminProtocol::writeAll(output, QByteArray::fromRawData(buffer, r));
        }
        ::close(fromRoot);
        ::close(output);
        const int status = internal::waitForExit(id);
        qCInfo(lcScriptLauncher) << "administrator script ended with status" << status;
        recordExit(qint32(id), ready ? std::optional<int>(status) : std::nullopt);
    }).detach();
    if (!ready)
        return Error::platform(Error::PermissionDenied, QStringLiteral("administrator rights were not granted"));
    return qint32(id);
}

} // namespace purgo::platform
