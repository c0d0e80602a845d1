#include "engine/removal-tasks/AppleScriptStandIn.h"

#include "platform/ProcessTable.h"
#include "platform/SessionLoginItemsFile.h"
#include "platform/SystemRoot.h"
#include "platform/Trash.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

namespace purgo {

namespace {

struct ScriptError
{
    int number = 0;
    QString message;
};

std::optional<ScriptError> clearLock(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt; // links and unreadable items carry no lock of ours
    int flags = 0;
    std::optional<ScriptError> error;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL)) {
        flags &= ~FS_IMMUTABLE_FL;
        if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0)
            error = ScriptError{-5000, QStringLiteral("The item \"%1\" could not be unlocked.").arg(path)};
    }
    ::close(fd);
    return error;
}

std::optional<ScriptError> addLoginItem(const QString &path)
{
    const auto added = platform::SessionLoginItemsFile().append(path, platform::SessionLoginItemsFile::displayNameForPath(path));
    if (!added)
        return ScriptError{-5000, added.error().message()};
    return std::nullopt;
}

std::optional<ScriptError> deleteLoginItem(const QString &name)
{
    const auto removed = platform::SessionLoginItemsFile().removeFirst(
        [&](const platform::SessionLoginItemEntry &item) { return item.name == name; });
    if (!removed)
        return ScriptError{-5000, removed.error().message()};
    if (!*removed)
        return ScriptError{-1728, QStringLiteral("Can’t get login item \"%1\".").arg(name)};
    return std::nullopt;
}

void quitApplication(const QString &bundlePath)
{
    // The request is for the user whose home folder this is: run as root (the self-removal
    // script), the stand-in must leave other users' copies of the application alone.
    struct stat home {};
    if (::stat(QFile::encodeName(platform::SystemRoot::home()).constData(), &home) != 0)
        return;
    const auto list = platform::ProcessTable::processList();
    if (!list)
        return;
    for (const auto &process : *list) {
        if (process.pid == ::getpid() || process.executablePath.isEmpty() || process.userId != qint64(home.st_uid))
            continue;
        if (platform::SystemRoot::isStrictlyInside(process.executablePath, bundlePath))
            ::kill(process.pid, SIGTERM);
    }
}

ScriptError notAvailable(const QString &statement)
{
    return ScriptError{AppleScriptStandIn::NotAvailableError,
                       QStringLiteral("\"%1\" is not available on this system.").arg(statement)};
}

} // namespace

std::optional<QString> AppleScriptStandIn::parseStringLiteral(const QString &text)
{
    if (text.size() < 2 || !text.startsWith(QLatin1Char('"')) || !text.endsWith(QLatin1Char('"')))
        return std::nullopt;
    QString out;
    for (qsizetype i = 1; i < text.size() - 1; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"'))
            return std::nullopt; // an unescaped quote ends the literal early
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        if (++i >= text.size() - 1)
            return std::nullopt;
        switch (text.at(i).unicode()) {
        case 'n': out += QLatin1Char('\n'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case 't': out += QLatin1Char('\t'); break;
        case '\\': out += QLatin1Char('\\'); break;
        case '"': out += QLatin1Char('"'); break;
        default: return std::nullopt;
        }
    }
    return out;
}

AppleScriptStandIn::Outcome AppleScriptStandIn::run(const QString &source)
{
    static const QRegularExpression setPosixFile(QStringLiteral("^set posixFile to (\".*\") as POSIX file$"));
    static const QRegularExpression setParam(QStringLiteral("^set param to (\".*\")$"));
    static const QRegularExpression quitApp(QStringLiteral("^quit application (\".*\")$"));
    static const QRegularExpression tell(QStringLiteral("^tell application \"[^\"]*\"$"));
    static const QRegularExpression withTimeout(QStringLiteral("^with timeout of [0-9]+ seconds$"));

    Outcome outcome;
    QHash<QString, QString> variables;
    QStringList filesToDelete;
    int tryDepth = 0;
    bool skippingToHandler = false; // an error happened inside try: skip to "on error"
    bool inHandler = false;         // the handler's own lines are skipped; we log for it
    std::optional<ScriptError> pendingError;

    const QStringList lines = source.split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (line == QLatin1String("try")) {
            if (!skippingToHandler && !inHandler)
                ++tryDepth;
            continue;
        }
        if (line.startsWith(QLatin1String("on error"))) {
            if (skippingToHandler && pendingError) {
                outcome.standardError += "TQERROR;1;" + QByteArray::number(pendingError->number) + '\n'
                                         + pendingError->message.toUtf8() + "\nTQERROREND\n";
            }
            pendingError.reset();
            skippingToHandler = false;
            inHandler = true;
            continue;
        }
        if (line == QLatin1String("end try")) {
            inHandler = false;
            skippingToHandler = false;
            tryDepth = qMax(0, tryDepth - 1);
            continue;
        }
        if (skippingToHandler || inHandler)
            continue;

        std::optional<ScriptError> error;
        QRegularExpressionMatch m;
        if (line == QLatin1String("end tell") || line == QLatin1String("activate") || line == QLatin1String("end timeout")
            || tell.match(line).hasMatch() || withTimeout.match(line).hasMatch()) {
            // bookkeeping only
        } else if ((m = setPosixFile.match(line)).hasMatch()) {
            const auto path = parseStringLiteral(m.captured(1));
            if (path)
                variables.insert(QStringLiteral("posixFile"), *path);
            else
                error = ScriptError{-2741, QStringLiteral("Expected a string.")};
        } else if ((m = setParam.match(line)).hasMatch()) {
            const auto value = parseStringLiteral(m.captured(1));
            if (value)
                variables.insert(QStringLiteral("param"), *value);
            else
                error = ScriptError{-2741, QStringLiteral("Expected a string.")};
        } else if (line == QLatin1String("set fItem to item posixFile")) {
            variables.insert(QStringLiteral("fItem"), variables.value(QStringLiteral("posixFile")));
        } else if (line == QLatin1String("set locked of fItem to false")) {
            error = clearLock(variables.value(QStringLiteral("fItem")));
        } else if (line == QLatin1String("set filesToDelete to {}")) {
            filesToDelete.clear();
        } else if (line == QLatin1String("set end of filesToDelete to posixFile")) {
            filesToDelete.append(variables.value(QStringLiteral("posixFile")));
        } else if (line == QLatin1String("set result to delete filesToDelete")) {
            for (const QString &path : std::as_const(filesToDelete)) {
                auto moved = platform::Trash::moveToTrash(path);
                if (!moved) {
                    error = ScriptError{-10006, moved.error().message()};
                    break;
                }
            }
        } else if (line == QLatin1String("make login item at end with properties {path:param, hidden:false}")) {
            error = addLoginItem(variables.value(QStringLiteral("param")));
        } else if (line == QLatin1String("delete login item param")) {
            error = deleteLoginItem(variables.value(QStringLiteral("param")));
        } else if ((m = quitApp.match(line)).hasMatch()) {
            if (const auto path = parseStringLiteral(m.captured(1)))
                quitApplication(*path);
        } else {
            error = notAvailable(line);
        }

        if (!error)
            continue;
        if (tryDepth > 0) {
            pendingError = error;
            skippingToHandler = true;
            continue;
        }
        outcome.standardError += "execution error: " + error->message.toUtf8() + " ("
                                 + QByteArray::number(error->number) + ")\n";
        outcome.exitStatus = 1;
        return outcome;
    }
    return outcome;
}

} // namespace purgo
