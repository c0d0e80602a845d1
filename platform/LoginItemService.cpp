#include "platform/LoginItemService.h"

#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/ProcessTable.h"
#include "platform/SystemRoot.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMutex>
#include <QtCore/QProcess>
#include <QtCore/QSaveFile>
#include <QtCore/QThread>

#include <atomic>
#include <csignal>

#include <signal.h>

namespace purgo::platform {

namespace {

Q_LOGGING_CATEGORY(lcLoginItems, "purgo.platform.loginitems")

constexpr int kExitWaitMs = 3000;

QMutex &logMutex()
{
    static QMutex mutex;
    return mutex;
}

QStringList &log()
{
    static QStringList entries;
    return entries;
}

void record(const QString &entry)
{
    const QMutexLocker lock(&logMutex());
    log().append(entry);
}

std::atomic<quint64> &serviceCounter()
{
    static std::atomic<quint64> counter{0};
    return counter;
}

/// An identifier names a file of its own in the autostart folder: no separators, no control
/// characters, not hidden.
bool isUsableIdentifier(const QString &identifier)
{
    if (identifier.isEmpty() || identifier.startsWith(QLatin1Char('.')))
        return false;
    for (const QChar c : identifier) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QString autostartFolder()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = SystemRoot::home() + QStringLiteral("/.config");
    return QDir::cleanPath(config + QStringLiteral("/autostart"));
}

/// The escapes of a desktop entry's string values.
QString escapeStringValue(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        default: out += c;
        }
    }
    return out;
}

/// One argument of an Exec line: quoted when it holds a reserved character, with '"', '`', '$'
/// and '\' escaped inside the quotes; '%' doubled either way.
QString quoteExecArgument(const QString &argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool needsQuotes = argument.isEmpty();
    for (const QChar c : argument)
        needsQuotes = needsQuotes || reserved.contains(c) || c.category() == QChar::Other_Control;
    QString out;
    if (needsQuotes)
        out += QLatin1Char('"');
    for (const QChar c : argument) {
        if (needsQuotes && (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\')))
            out += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            out += QLatin1Char('%');
        out += c;
    }
    if (needsQuotes)
        out += QLatin1Char('"');
    return out;
}

/// True when the process has ended and only waits to be reaped (state "Z" or "X").
bool hasEnded(qint32 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0 || close + 2 >= text.size())
        return true;
    const char state = text.at(close + 2);
    return state == 'Z' || state == 'X';
}


/// True when the process works on this program's tree; a process whose environment cannot be
/// read belongs to no tree we may act for.
bool isOnThisTree(const ProcessInfo &process)
{
    return ProcessTable::worksOnThisSystemRoot(process.pid);
}

/// Ends each process that is still the one listed (same id and start time) and waits a little
/// for it to go. True when at least one was signalled.
bool endProcesses(const QList<ProcessInfo> &processes)
{
    QList<ProcessInfo> signalled;
    for (const ProcessInfo &listed : processes) {
        const std::optional<ProcessInfo> now = ProcessTable::processInfo(listed.pid);
        if (!now || !now->isSameProcess(listed))
            continue;
        if (::kill(listed.pid, SIGTERM) == 0)
            signalled.append(listed);
        else
            qCWarning(lcLoginItems) << "cannot end process" << listed.pid;
    }
    const BlockingScope waiting;
    const QDeadlineTimer deadline(kExitWaitMs);
    for (const ProcessInfo &process : signalled) {
        while (!deadline.hasExpired()) {
            const std::optional<ProcessInfo> now = ProcessTable::processInfo(process.pid);
            if (!now || !now->isSameProcess(process) || hasEnded(process.pid))
                break;
            QThread::msleep(20);
        }
    }
    return !signalled.isEmpty();
}

Result<void> writeEntry(const QString &identifier, const QString &bundlePath, const QString &executable)
{
    const QString folder = autostartFolder();
    if (!QDir().mkpath(folder))
        return Error::platform(Error::IoError, QStringLiteral("cannot create ") + folder);
    QString name = QFileInfo(bundlePath).completeBaseName();
    QByteArray text = "[Desktop Entry]\nType=Application\n";
    text += "Name=" + escapeStringValue(name).toUtf8() + '\n';
    text += "Exec=" + LoginItemService::execLine({executable}).toUtf8() + '\n';
    text += "X-Purgo-LoginItem=" + escapeStringValue(identifier).toUtf8() + '\n';
    text += "X-GNOME-Autostart-enabled=true\n";
    QSaveFile file(LoginItemService::autostartEntryPath(identifier));
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        return Error::platform(Error::IoError, QStringLiteral("cannot write ") + file.fileName());
    return {};
}

Result<void> registerItem(const QString &identifier)
{
    if (!isUsableIdentifier(identifier))
        return Error::platform(Error::InvalidData, QStringLiteral("unusable login-item identifier"));
    const QString bundlePath = LoginItemService::companionBundlePath(identifier);
    if (bundlePath.isEmpty())
        return Error::platform(Error::NotFound, QStringLiteral("no login item ") + identifier + QStringLiteral(" in the bundle"));
    const QString executable = Bundle::atPath(bundlePath)->executablePath();
    const QFileInfo info(executable);
    if (executable.isEmpty() || !info.isFile() || !info.isExecutable())
        return Error::platform(Error::NotFound, QStringLiteral("no executable in ") + bundlePath);

    if (const Result<void> written = writeEntry(identifier, bundlePath, info.absoluteFilePath()); !written)
        return written;
    // One running job per login item: a copy of another installation on this tree gives way to
    // this one. The programs of another tree (another system root) are that tree's own.
    QList<ProcessInfo> others;
    bool running = false;
    for (const RunningApplicationInfo &app : ProcessTable::runningApplications()) {
        if (app.bundleIdentifier != identifier || !isOnThisTree(app.process))
            continue;
        if (QDir::cleanPath(app.bundlePath) == QDir::cleanPath(bundlePath))
            running = true;
        else
            others.append(app.process);
    }
    endProcesses(others);
    if (running)
        return {};

    QProcess process;
    process.setProgram(info.absoluteFilePath());
    process.setArguments({});
    process.setWorkingDirectory(QStringLiteral("/"));
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (!process.startDetached()) {
        QFile::remove(LoginItemService::autostartEntryPath(identifier));
        return Error::platform(Error::ProcessFailed, QStringLiteral("cannot start ") + info.absoluteFilePath());
    }
    return {};
}

Result<void> unregisterItem(const QString &identifier)
{
    if (!isUsableIdentifier(identifier))
        return Error::platform(Error::InvalidData, QStringLiteral("unusable login-item identifier"));
    const QString entry = LoginItemService::autostartEntryPath(identifier);
    const bool hadEntry = QFileInfo(entry).exists() || QFileInfo(entry).isSymLink();
    // The copies of this application's own companion (copies of other installations are theirs).
    const QString companion = LoginItemService::companionBundlePath(identifier);
    if (hadEntry && !QFile::remove(entry))
        return Error::platform(Error::IoError, QStringLiteral("cannot remove ") + entry);
    QList<ProcessInfo> copies;
    // Without a companion of this application no running copy can be one: the process table,
    // a read of every process, is not needed.
    if (!companion.isEmpty()) {
        for (const RunningApplicationInfo &app : ProcessTable::runningApplications()) {
            if (app.bundleIdentifier == identifier && QDir::cleanPath(app.bundlePath) == QDir::cleanPath(companion)
                && isOnThisTree(app.process))
                copies.append(app.process);
        }
    }
    const bool ended = endProcesses(copies);
    if (!hadEntry && !ended)
        return Error::platform(Error::NotFound, QStringLiteral("login item ") + identifier + QStringLiteral(" is not registered"));
    return {};
}

} // namespace

LoginItemServicePtr LoginItemService::loginItemServiceWithIdentifier(const QString &identifier)
{
    return LoginItemServicePtr(new LoginItemService(identifier, ++serviceCounter()));
}

Result<void> LoginItemService::registerAndReturnError()
{
    record(QStringLiteral("service#%1 register %2").arg(m_number).arg(m_identifier));
    return registerItem(m_identifier);
}

Result<void> LoginItemService::unregisterAndReturnError()
{
    record(QStringLiteral("service#%1 unregister %2").arg(m_number).arg(m_identifier));
    return unregisterItem(m_identifier);
}

bool LoginItemService::SMLoginItemSetEnabled(const QString &identifier, bool enabled)
{
    record(QStringLiteral("SMLoginItemSetEnabled %1 %2").arg(identifier, enabled ? QStringLiteral("true") : QStringLiteral("false")));
    if (enabled)
        return registerItem(identifier).ok();
    const Result<void> done = unregisterItem(identifier);
    return done.ok() || (done.error().code() == Error::NotFound && !companionBundlePath(identifier).isEmpty());
}

QString LoginItemService::autostartEntryPath(const QString &identifier)
{
    if (!isUsableIdentifier(identifier))
        return {};
    return autostartFolder() + QLatin1Char('/') + identifier + QStringLiteral(".desktop");
}

bool LoginItemService::isRegistered(const QString &identifier)
{
    const QString entry = autostartEntryPath(identifier);
    return !entry.isEmpty() && QFileInfo(entry).isFile();
}

bool LoginItemService::isOwnCompanion(const QString &identifier, const QString &bundlePath)
{
    const BundlePtr main = Bundle::mainBundle();
    if (!main || bundlePath.isEmpty() || identifier.isEmpty())
        return false;
    const auto canonical = [](const QString &path) {
        const QString resolved = QFileInfo(path).canonicalFilePath();
        return resolved.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : resolved;
    };
    // Most bundles asked about lie elsewhere: only one in the login-items folder is read.
    const QString folder = canonical(main->bundlePath() + QStringLiteral("/Contents/Library/LoginItems"));
    if (canonical(QFileInfo(QDir::cleanPath(bundlePath)).path()) != folder)
        return false;
    const QString companion = companionBundlePath(identifier);
    return !companion.isEmpty() && canonical(companion) == canonical(bundlePath);
}

QString LoginItemService::companionBundlePath(const QString &identifier)
{
    const BundlePtr main = Bundle::mainBundle();
    if (!main || identifier.isEmpty())
        return {};
    const QString folder = main->bundlePath() + QStringLiteral("/Contents/Library/LoginItems");
    QDirIterator it(folder, {QStringLiteral("*.app")}, QDir::Dirs | QDir::NoDotAndDotDot);
    QStringList candidates;
    while (it.hasNext())
        candidates.append(it.next());
    candidates.sort();
    for (const QString &candidate : std::as_const(candidates)) {
        if (QFileInfo(candidate).isSymLink())
            continue;
        const BundlePtr bundle = Bundle::atPath(candidate);
        if (bundle && bundle->bundleIdentifier() == identifier)
            return candidate;
    }
    return {};
}

QString LoginItemService::execLine(const QStringList &argv)
{
    QStringList quoted;
    for (const QString &argument : argv)
        quoted.append(quoteExecArgument(argument));
    return escapeStringValue(quoted.join(QLatin1Char(' ')));
}

QStringList LoginItemService::callLog()
{
    const QMutexLocker lock(&logMutex());
    return log();
}

void LoginItemService::clearCallLog()
{
    const QMutexLocker lock(&logMutex());
    log().clear();
}

} // namespace purgo::platform
