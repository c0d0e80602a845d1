#include "engine/removal-tasks/ScriptObjects.h"

#include "engine/removal-tasks/TrashScripts.h"

#include "platform/AdminRunner.h"
#include "platform/Dispatch.h"
#include "platform/ProcessTable.h"
#include "foundation/shell-quoting/ShellQuoting.h"

#include <QtCore/QSet>

#include <algorithm>
#include <mutex>

#include <unistd.h>

namespace purgo {

namespace {

std::mutex g_sourceLock;
PkillBashScript::RunningApplicationsSource g_runningApplications;

/// The workspace's running applications: this user's processes inside a bundle.
QList<RunningApplication> runningApplicationsFromProcessTable()
{
    QList<RunningApplication> apps;
    for (const platform::RunningApplicationInfo &info : platform::ProcessTable::runningApplications()) {
        RunningApplication app;
        if (!info.process.applicationName.isEmpty())
            app.localizedName = info.process.applicationName;
        app.processIdentifier = info.process.pid;
        app.process = info.process;
        apps.append(app);
    }
    return apps;
}

bool isDecimal(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------

void CompoundBashScript::append(const BashScriptPtr &script)
{
    if (!script)
        return;
    m_scripts.append(script);
    m_requireAdminPrivileges = m_requireAdminPrivileges || script->requireAdminPrivileges();
}

void CompoundBashScript::removeAll()
{
    m_scripts.clear();
    m_requireAdminPrivileges = false;
}

QString CompoundBashScript::buildScript() const
{
    QString text;
    int counter = 1;
    for (const BashScriptPtr &part : m_scripts) {
        QString partText;
        if (!part->allowBackgroundBuild() && platform::isMainThread()) {
            // Waiting for the main queue on the main thread would never end.
            partText = part->buildScript();
        } else {
            platform::DispatchSemaphore done;
            buildScriptAsync(part, [&partText, done](const QString &built) {
                partText = built;
                done.signal();
            });
            done.wait();
        }
        text += QStringLiteral("# script ") + QString::number(counter) + QStringLiteral(" \n");
        text += partText;
        text += QLatin1Char('\n');
        ++counter;
    }
    return text;
}

// ---------------------------------------------------------------------------------------------

void PkillBashScript::setRunningApplicationsSource(RunningApplicationsSource source)
{
    std::lock_guard guard(g_sourceLock);
    g_runningApplications = std::move(source);
}

std::shared_ptr<PkillBashScript> PkillBashScript::initWithProcesses(const QStringList &names)
{
    RunningApplicationsSource source;
    {
        std::lock_guard guard(g_sourceLock);
        source = g_runningApplications;
    }
    const QList<RunningApplication> apps = source ? source() : runningApplicationsFromProcessTable();
    const QSet<QString> wanted(names.begin(), names.end());
    auto script = std::make_shared<PkillBashScript>();
    for (const RunningApplication &app : apps) {
        if (!app.localizedName)
            continue;
        if (wanted.contains(*app.localizedName))
            script->m_processPIDs.append(QString::number(app.processIdentifier));
    }
    return script;
}

std::shared_ptr<PkillBashScript> PkillBashScript::initWithPIDs(const QStringList &pids)
{
    auto script = std::make_shared<PkillBashScript>();
    for (const QString &pid : pids) {
        if (isDecimal(pid))
            script->m_processPIDs.append(pid);
    }
    return script;
}

QString PkillBashScript::buildScript() const
{
    QString text = QStringLiteral("kill -9 ");
    for (const QString &pid : m_processPIDs)
        text += pid + QLatin1Char(' ');
    return text;
}

// ---------------------------------------------------------------------------------------------

QString MoveUsingShellBashScript::buildScript() const
{
    if (m_items.isEmpty())
        return {};
    namespace request = platform::PreparedItemsRequest;
    const platform::Result<QString> runner = platform::AdminRunner::trustedPath(platform::AdminRunner::runnerPath(), ::getuid());
    if (!runner)
        return QStringLiteral("echo ") + shellDoubleQuoted(runner.error().message()) + QStringLiteral(" >&2\nexit 1\n");
    const QString call = shellDoubleQuoted(*runner) + QLatin1Char(' ') + QLatin1String(request::Option) + QLatin1Char(' ')
                         + QLatin1String(request::RestoreMode);
    QString text = QStringLiteral("status=0\n");
    for (qsizetype first = 0; first < m_items.size(); first += request::ItemsPerCall) {
        text += call;
        for (qsizetype i = first; i < std::min<qsizetype>(m_items.size(), first + request::ItemsPerCall); ++i) {
            // As root recorded them: the parent folders' links resolved as this user sees them.
            const Item &item = m_items.at(i);
            text += QLatin1Char(' ')
                    + QString::fromLatin1(request::encodeRestore(PreparedItemsBashScript::physicalPath(item.sourcePath),
                                                                 PreparedItemsBashScript::physicalPath(item.destPath)));
        }
        text += QStringLiteral(" || status=1\n");
    }
    return text + QStringLiteral("exit $status\n");
}

QString DestinationDirectoryCreator::buildScript() const
{
    QString text;
    for (const QString &dest : m_destPaths) {
        const qsizetype slash = dest.lastIndexOf(QLatin1Char('/'));
        const QString folder = slash <= 0 ? QStringLiteral("/") : dest.left(slash);
        text += QStringLiteral("\nmkdir -p ") + shellDoubleQuoted(folder) + QLatin1Char(';');
    }
    return text;
}

QString MoveFileUsingShellBashScript::buildScript() const
{
    // The copy's quarantine is lifted through the file system afterwards (there is no "xattr"
    // tool to run here).
    return QStringLiteral(" cp -a ") + shellDoubleQuoted(m_fromPath) + QLatin1Char(' ') + shellDoubleQuoted(m_toPath);
}

QString UnlockSystemLockedFilesScript::buildScript() const
{
    QString list;
    for (const QString &path : m_paths)
        list += shellDoubleQuoted(path) + QLatin1Char(' ');
    return QStringLiteral("sudo chflags noschg ") + list + QStringLiteral("\nsudo chflags nouchg ") + list;
}

} // namespace purgo
