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

/// The root side's built-in call for prepared items in `mode`; else why there is none to trust.
platform::Result<QString> preparedItemsCall(const char *mode)
{
    const platform::Result<QString> runner = platform::AdminRunner::trustedPath(platform::AdminRunner::runnerPath(), ::getuid());
    if (!runner)
        return runner.error();
    return shellDoubleQuoted(*runner) + QLatin1Char(' ') + QLatin1String(platform::PreparedItemsRequest::Option) + QLatin1Char(' ')
           + QLatin1String(mode);
}

/// The line that says why no root side can be trusted.
QString untrustedRunnerLine(const platform::Error &error)
{
    return QStringLiteral("echo ") + shellDoubleQuoted(error.message()) + QStringLiteral(" >&2\n");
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
    const platform::Result<QString> call = preparedItemsCall(request::RestoreMode);
    if (!call)
        return untrustedRunnerLine(call.error()) + QStringLiteral("exit 1\n");
    QString text = QStringLiteral("status=0\n");
    for (qsizetype first = 0; first < m_items.size(); first += request::ItemsPerCall) {
        text += *call;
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

MoveFileUsingShellBashScript::MoveFileUsingShellBashScript(QString fromPath, QString toPath)
    : m_fromPath(std::move(fromPath)), m_toPath(std::move(toPath))
{
    const QList<platform::PreparedItem> prepared = PreparedItemsBashScript::prepare({m_fromPath});
    if (!prepared.isEmpty())
        m_item = prepared.first();
}

QString MoveFileUsingShellBashScript::buildScript() const
{
    // The copy's quarantine is lifted through the file system afterwards (there is no "xattr"
    // tool to run here).
    if (!m_item)
        return QStringLiteral("echo ") + shellDoubleQuoted(m_fromPath + QStringLiteral(": nothing to copy")) + QStringLiteral(" >&2\nexit 1\n");
    const platform::Result<QString> call = preparedItemsCall(platform::PreparedItemsRequest::CopyMode);
    if (!call)
        return untrustedRunnerLine(call.error()) + QStringLiteral("exit 1\n");
    return *call + QLatin1Char(' ')
           + QString::fromLatin1(platform::PreparedItemsRequest::encodeItem(*m_item, PreparedItemsBashScript::physicalPath(m_toPath)))
           + QLatin1Char('\n');
}

UnlockSystemLockedFilesScript::UnlockSystemLockedFilesScript(QStringList paths)
    : m_items(PreparedItemsBashScript::prepare(paths))
{
}

QString UnlockSystemLockedFilesScript::buildScript() const
{
    // No end of the script whatever comes of it: the removal after it goes on.
    if (m_items.isEmpty())
        return {};
    const platform::Result<QString> call = preparedItemsCall(platform::PreparedItemsRequest::UnlockMode);
    if (!call)
        return untrustedRunnerLine(call.error());
    QString text;
    for (qsizetype first = 0; first < m_items.size(); first += platform::PreparedItemsRequest::ItemsPerCall) {
        text += *call;
        for (qsizetype i = first; i < std::min<qsizetype>(m_items.size(), first + platform::PreparedItemsRequest::ItemsPerCall); ++i)
            text += QLatin1Char(' ') + QString::fromLatin1(platform::PreparedItemsRequest::encodeItem(m_items.at(i)));
        text += QLatin1Char('\n');
    }
    return text;
}

} // namespace purgo
