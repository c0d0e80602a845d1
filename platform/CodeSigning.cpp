/*
 * Answers whether a bundle is signed, and with which requirements, by reading a property-list
 * record inside the bundle. `check` is the entry for callers: with no tool set it hands the
 * arguments to `runTool` in this process, otherwise it starts the set tool and looks at its exit
 * status. `runTool` parses the command line, loads the record through `signature` and compares
 * requirement texts. The tool path is the one piece of shared state, guarded by a mutex.
 */
#include "platform/CodeSigning.h"

#include "platform/ProcessRunner.h"
#include "platform/PropertyList.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>

#include <mutex>

namespace purgo::platform {

namespace {

std::mutex g_toolLock;
// Empty optional means the default tool; `setToolPath` resets it for an empty path, so a held
// value is never an empty string.
std::optional<QString> g_toolPath;

QStringList stringsOf(const QVariant &value)
{
    QStringList strings;
    // Another type yields an empty list, and items that are not strings are dropped below, so a
    // malformed record grants less, not more.
    if (value.typeId() != QMetaType::QVariantList)
        return strings;
    for (const QVariant &item : value.toList()) {
        if (item.typeId() == QMetaType::QString)
            strings.append(item.toString());
    }
    return strings;
}

/// A requirement value: "=<text>" is a requirement text, as the tool's own syntax has it.
QString requirementText(const QString &value)
{
    // Strips one leading sign, so "=anchor apple" becomes "anchor apple"; the later comparison is
    // on the exact text.
    return value.startsWith(QLatin1Char('=')) ? value.mid(1) : value;
}

} // namespace

bool CodeSignature::isSandboxed() const
{
    const QVariant value = entitlements.value(QStringLiteral("com.apple.security.app-sandbox"));
    // The type is tested first because `toBool` would also convert a number or a string such as
    // "true". A missing key gives an invalid variant, hence false.
    return value.typeId() == QMetaType::Bool && value.toBool();
}

QString CodeSigning::recordPath(const QString &bundlePath)
{
    const QString contents = bundlePath + QStringLiteral("/Contents");
    const QString folder = QFileInfo(contents).isDir() ? contents : bundlePath;
    return folder + QStringLiteral("/_CodeSignature/SigningInfo.plist");
}

std::optional<CodeSignature> CodeSigning::signature(const QString &bundlePath)
{
    // An empty path would otherwise make `recordPath` look at the root of the file system.
    if (bundlePath.isEmpty())
        return std::nullopt;
    const auto record = PropertyList::readDictionaryFile(recordPath(bundlePath));
    if (!record)
        return std::nullopt;
    CodeSignature signature;
    // Missing or mistyped entries leave their members empty, yet the bundle still counts as
    // signed.
    signature.satisfiedRequirements = stringsOf(record->value(QStringLiteral("Requirements")));
    signature.certificates = stringsOf(record->value(QStringLiteral("Certificates")));
    const QVariant team = record->value(QStringLiteral("TeamIdentifier"));
    if (team.typeId() == QMetaType::QString)
        signature.teamIdentifier = team.toString();
    const QVariant entitlements = record->value(QStringLiteral("Entitlements"));
    if (entitlements.typeId() == QMetaType::QVariantMap)
        signature.entitlements = entitlements.toMap();
    return signature;
}

QString CodeSigning::toolPath()
{
    std::lock_guard guard(g_toolLock);
    if (g_toolPath)
        return *g_toolPath;
    // `applicationDirPath` needs an application object; without one the empty result makes `check`
    // answer false.
    if (!QCoreApplication::instance())
        return {};
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/purgo-codesign");
    return QFileInfo(path).isExecutable() ? path : QString();
}

void CodeSigning::setToolPath(const QString &path)
{
    std::lock_guard guard(g_toolLock);
    if (path.isEmpty())
        g_toolPath.reset();
    else
        g_toolPath = path;
}

bool CodeSigning::check(const QStringList &arguments, const QString &path, std::chrono::milliseconds limit)
{
    // The inner scope releases the lock before `toolPath` takes it again; the mutex is not
    // recursive.
    bool ownTool = false;
    {
        std::lock_guard guard(g_toolLock);
        ownTool = !g_toolPath.has_value();
    }
    const QString tool = toolPath();
    if (tool.isEmpty() || !QFileInfo(tool).isAbsolute())
        return false;
    // The tool beside the program is this code: its answer needs no process of its own.
    if (ownTool)
        return runTool(arguments + QStringList{path}, nullptr) == 0;
    ProcessOptions options;
    options.timeout = limit;
    options.killGrace = std::chrono::milliseconds(500);
    options.maxOutputBytes = 0; // the output goes nowhere
    const ProcessResult result = ProcessRunner::run(tool, arguments + QStringList{path}, options);
    return result.succeeded();
}

int CodeSigning::runTool(const QStringList &arguments, QString *message)
{
    // Also used for success, with status 0: it stores the text, if wanted, and passes the status
    // through.
    auto fail = [message](int status, const QString &text) {
        if (message)
            *message = text;
        return status;
    };
    bool verify = false;
    QStringList requirements;
    QStringList paths;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--verify") || argument == QLatin1String("-v")) {
            verify = true;
        } else if (argument == QLatin1String("--no-strict")) {
            continue;
        } else if (argument == QLatin1String("--check-notarization")) {
            requirements.append(QStringLiteral("notarized"));
        } else if (argument == QLatin1String("-R") || argument == QLatin1String("--test-requirement")) {
            // Consumes the following argument: in "--verify -R =notarized /A.app" `i` moves from 1
            // to 2, the requirement becomes "notarized", and the loop resumes at the path.
            if (++i >= arguments.size())
                return fail(2, QStringLiteral("%1 needs a requirement").arg(argument));
            requirements.append(requirementText(arguments.at(i)));
        } else if (argument.startsWith(QLatin1String("-R="))) {
            requirements.append(requirementText(argument.mid(3)));
        } else if (argument.startsWith(QLatin1String("--test-requirement="))) {
            // 19 is the length of "--test-requirement=", as 3 is that of "-R=" above.
            requirements.append(requirementText(argument.mid(19)));
        } else if (argument.startsWith(QLatin1Char('-')) && paths.isEmpty()) {
            // Once a path has been seen, an unrecognised dash argument counts as a second path and
            // ends in the usage error instead.
            return fail(2, QStringLiteral("unknown option %1").arg(argument));
        } else {
            paths.append(argument);
        }
    }
    if (!verify || paths.size() != 1)
        return fail(2, QStringLiteral("usage: codesign --verify [--no-strict] [-R=requirement] path"));
    const auto found = signature(paths.first());
    if (!found)
        return fail(1, QStringLiteral("%1: code object is not signed at all").arg(paths.first()));
    // The first unmet requirement decides; with none asked, being signed is enough for status 0.
    for (const QString &requirement : std::as_const(requirements)) {
        if (!found->satisfies(requirement))
            return fail(3, QStringLiteral("%1: test-requirement: code failed to satisfy specified code requirement(s)")
                               .arg(paths.first()));
    }
    return fail(0, QStringLiteral("%1: valid on disk").arg(paths.first()));
}

} // namespace purgo::platform
