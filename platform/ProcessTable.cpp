#include "platform/ProcessTable.h"

#include "platform/Bundle.h"
#include "platform/SystemRoot.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <unistd.h>

#include <algorithm>
#include <mutex>

namespace purgo::platform {

namespace {

std::mutex g_tableLock;
QString g_procFolder = QStringLiteral("/proc");
QString g_executableScope;

QString procFolder()
{
    std::lock_guard guard(g_tableLock);
    return g_procFolder;
}

QString executableScope()
{
    std::lock_guard guard(g_tableLock);
    return g_executableScope;
}

bool isInScope(const QString &executablePath, const QString &scope)
{
    return scope.isEmpty() || executablePath.startsWith(scope + QLatin1Char('/'));
}

bool parsePid(const QString &name, qint32 *pid)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    bool ok = false;
    const qint32 value = name.toInt(&ok);
    if (!ok || value <= 0)
        return false;
    *pid = value;
    return true;
}

QString applicationNameFor(const QString &executablePath, const QString &fallback)
{
    // "<X>.app/Contents/MacOS/<exe>" → "X"
    const QStringList parts = executablePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype i = parts.size() - 1; i >= 0; --i) {
        if (parts.at(i).endsWith(QLatin1String(".app"), Qt::CaseInsensitive) && i + 2 < parts.size()
            && parts.at(i + 1) == QLatin1String("Contents")) {
            return parts.at(i).chopped(4);
        }
    }
    return fallback;
}

/// The real user id from the "Uid:" line of a process's status file.
qint64 realUserIdIn(const QString &processFolder)
{
    QFile status(processFolder + QStringLiteral("/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // /proc files report no size: read them whole rather than line by line.
    const QByteArray text = status.readAll();
    for (const QByteArray &line : text.split('\n')) {
        if (!line.startsWith("Uid:"))
            continue;
        bool ok = false;
        const qint64 uid = line.mid(4).simplified().split(' ').value(0).toLongLong(&ok);
        return ok ? uid : -1;
    }
    return -1;
}

/// Field 22 ("starttime") of /proc/<pid>/stat. The command name (field 2) is in parentheses
/// and may itself hold spaces and parentheses, so the fields are counted after the last ")".
std::optional<quint64> startTimeIn(const QString &processFolder)
{
    QFile file(processFolder + QStringLiteral("/stat"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray stat = file.read(64 * 1024);
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    constexpr qsizetype startTimeIndex = 22 - 3; // the fields after ")" start with field 3
    if (fields.size() <= startTimeIndex)
        return std::nullopt;
    bool ok = false;
    const quint64 value = fields.at(startTimeIndex).toULongLong(&ok);
    return ok ? std::optional<quint64>(value) : std::nullopt;
}

ProcessInfo readProcessEntry(const QString &base, qint32 pid)
{
    ProcessInfo info;
    info.pid = pid;
    const QString folder = base + QLatin1Char('/') + QString::number(pid);
    QFile comm(folder + QStringLiteral("/comm"));
    if (comm.open(QIODevice::ReadOnly))
        info.name = QString::fromUtf8(comm.readAll()).trimmed();
    info.executablePath = QFileInfo(folder + QStringLiteral("/exe")).symLinkTarget();
    info.applicationName = applicationNameFor(info.executablePath, info.name);
    info.userId = realUserIdIn(folder);
    info.startTime = startTimeIn(folder);
    return info;
}

} // namespace

void ProcessTable::setProcFolderForTesting(const QString &folder)
{
    std::lock_guard guard(g_tableLock);
    g_procFolder = folder.isEmpty() ? QStringLiteral("/proc") : folder;
}

void ProcessTable::setExecutableScopeForTesting(const QString &folder)
{
    // Executables are listed by their physical paths.
    const QString physical = folder.isEmpty() ? QString() : QFileInfo(folder).canonicalFilePath();
    std::lock_guard guard(g_tableLock);
    g_executableScope = folder.isEmpty() ? QString() : physical.isEmpty() ? QDir::cleanPath(folder) : physical;
}

std::optional<QList<qint32>> ProcessTable::processIds()
{
    QDir dir(procFolder());
    if (!dir.exists())
        return std::nullopt;
    const QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    QList<qint32> pids;
    pids.reserve(names.size());
    for (const QString &name : names) {
        qint32 pid = 0;
        if (parsePid(name, &pid))
            pids.append(pid);
    }
    if (pids.isEmpty())
        return std::nullopt; // a table without a single process is not a table
    std::sort(pids.begin(), pids.end());
    return pids;
}

std::optional<QList<ProcessInfo>> ProcessTable::processList()
{
    const auto pids = processIds();
    if (!pids)
        return std::nullopt;
    const QString base = procFolder();
    const QString scope = executableScope();
    QList<ProcessInfo> list;
    list.reserve(pids->size());
    for (const qint32 pid : *pids) {
        ProcessInfo info = readProcessEntry(base, pid);
        if (isInScope(info.executablePath, scope))
            list.append(std::move(info));
    }
    return list;
}

std::optional<ProcessInfo> ProcessTable::processInfo(qint32 pid)
{
    if (pid <= 0)
        return std::nullopt;
    const QString base = procFolder();
    const QFileInfo folder(base + QLatin1Char('/') + QString::number(pid));
    if (!folder.isDir() || folder.isSymLink())
        return std::nullopt;
    ProcessInfo info = readProcessEntry(base, pid);
    // A process that ended while it was read leaves no start time behind.
    if (!info.startTime)
        return std::nullopt;
    return info;
}

std::optional<QString> ProcessTable::systemRootOf(qint32 pid)
{
    if (pid <= 0)
        return std::nullopt;
    const QString folder = procFolder() + QLatin1Char('/') + QString::number(pid);
    QFile environ(folder + QStringLiteral("/environ"));
    if (!environ.open(QIODevice::ReadOnly))
        return std::nullopt;
    // /proc files report no size: read them whole.
    const QByteArray text = environ.readAll();
    QString root;
    for (const QByteArray &entry : text.split('\0')) {
        if (entry.startsWith("PURGO_ROOT="))
            root = QFile::decodeName(entry.mid(int(sizeof("PURGO_ROOT=")) - 1));
    }
    if (root.isEmpty())
        return QStringLiteral("/");
    if (!QDir::isAbsolutePath(root)) {
        const QString cwd = QFileInfo(folder + QStringLiteral("/cwd")).symLinkTarget();
        if (cwd.isEmpty())
            return std::nullopt;
        root = cwd + QLatin1Char('/') + root;
    }
    const QString canonical = QFileInfo(root).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(root) : canonical;
}

bool ProcessTable::contains(qint32 pid)
{
    const auto pids = processIds();
    return pids && std::binary_search(pids->begin(), pids->end(), pid);
}

namespace {

QString canonicalRoot(const QString &root)
{
    const QString canonical = QFileInfo(root).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(root) : canonical;
}

/// Whether the application in `bundle` belongs to the system whose root is `ownRoot`: it works on
/// that root (its PURGO_ROOT), or it names no tree of its own and its bundle lies under the root.
/// A program of another tree, even one whose copy lies under this root, is that tree's.
bool worksOnRoot(qint32 pid, const QString &bundle, const QString &ownRoot, const QString &inheritedRoot)
{
    const std::optional<QString> theirs = ProcessTable::systemRootOf(pid);
    // The programs this one starts inherit its PURGO_ROOT: the same root (a tool or a test may
    // have set its root apart from it).
    if (theirs && (*theirs == ownRoot || *theirs == inheritedRoot))
        return true;
    if (theirs && *theirs != QLatin1String("/"))
        return false;
    return SystemRoot::isInside(canonicalRoot(bundle), ownRoot);
}

} // namespace

QString ProcessTable::thisSystemRoot()
{
    return canonicalRoot(SystemRoot::root());
}

QString ProcessTable::inheritedSystemRoot()
{
    const QString root = qEnvironmentVariable("PURGO_ROOT");
    return canonicalRoot(QFileInfo(root.isEmpty() ? QStringLiteral("/") : root).absoluteFilePath());
}

bool ProcessTable::worksOnThisSystemRoot(qint32 pid)
{
    const std::optional<QString> theirs = systemRootOf(pid);
    return theirs && (*theirs == thisSystemRoot() || *theirs == inheritedSystemRoot());
}

QList<RunningApplicationInfo> ProcessTable::runningApplications()
{
    QList<RunningApplicationInfo> applications;
    const auto list = processList();
    if (!list)
        return applications;
    const qint64 user = qint64(::getuid());
    const QString ownRoot = thisSystemRoot();
    const QString inheritedRoot = inheritedSystemRoot();
    for (const ProcessInfo &process : *list) {
        if (process.executablePath.isEmpty() || process.userId != user)
            continue;
        const QString bundle = Bundle::bundlePathForExecutable(process.executablePath);
        // Only an executable in "<bundle>/Contents/MacOS" gives a folder other than its own.
        if (bundle == QFileInfo(process.executablePath).absolutePath())
            continue;
        if (!worksOnRoot(process.pid, bundle, ownRoot, inheritedRoot))
            continue;
        RunningApplicationInfo application;
        application.process = process;
        application.bundlePath = bundle;
        application.bundleIdentifier = Bundle(bundle).bundleIdentifier();
        applications.append(application);
    }
    return applications;
}

} // namespace purgo::platform
