/*
 * Builds the shell text that deletes files or moves them to the Trash, through Finder, through
 * plain rm, or through the root-side runner. The disk is read while the text is built: missing
 * paths are skipped, and the first two scripts look up immutable flags to decide which unlock
 * lines to write. Those two unlock parent folders before touching items, because a locked folder
 * does not let its entries go. Prepared items take another path: prepare records physical path and
 * identity, removing or movingToTrash wraps the list, and buildScript or callLines encodes it as
 * runner arguments.
 */
#include "engine/removal-tasks/TrashScripts.h"

#include "engine/files/PathsGenerator.h"
#include "platform/AdminRunner.h"
#include "platform/FileSystem.h"
#include "platform/SystemRoot.h"
#include "foundation/shell-quoting/ShellQuoting.h"
#include "engine/removal-tasks/AppleScriptInBash.h"
#include "engine/removal-tasks/ShellPaths.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>

#include <algorithm>

#include <unistd.h>

namespace purgo {

namespace {

/// The user whose Trash receives the items: the owner of the home folder (the program may run
/// as root), else ourselves.
quint32 trashOwnerUid()
{
    const auto facts = platform::FileSystem::facts(platform::SystemRoot::home());
    if (facts && facts->ownerUid != 0)
        return facts->ownerUid;
    // Reached when the home folder belongs to root or its facts cannot be read.
    return ::getuid();
}

// Trailing slashes are cut first, because QFileInfo would read "/a/b/" as an empty name inside
// "/a/b"; once cut, the result is "/a". The size check keeps "/" itself whole.
QString containingFolder(const QString &path)
{
    QString clean = path;
    while (clean.size() > 1 && clean.endsWith(QLatin1Char('/')))
        clean.chop(1);
    return QFileInfo(clean).path();
}

/// Each element once, in first-seen order.
QStringList unique(const QStringList &list)
{
    QStringList out;
    QSet<QString> seen;
    for (const QString &item : list) {
        if (!seen.contains(item)) {
            seen.insert(item);
            out.append(item);
        }
    }
    return out;
}

bool isLocked(const QString &path)
{
    const auto flags = ShellURLInfo::readFlags(path);
    // Flags that cannot be read count as not locked, so such a path gets no unlock lines.
    return flags && (flags->userImmutable || flags->systemImmutable);
}

} // namespace

// ---------------------------------------------------------------------------------------------

QString MoveToTrashUsingFinderBashScript::buildScript() const
{
    const QStringList items = unique(m_paths);
    QStringList folders;
    for (const QString &path : items)
        folders.append(containingFolder(path));
    folders = unique(folders);

    QString text;
    AppleScriptInBash as(text);
    // Closes in the reverse order of opening: the tell block lies inside the try, and both lie
    // inside the here-document.
    const auto closeBlock = [&as] {
        as.appendEndTell();
        as.appendErrorReport();
        as.endHereDocument();
    };
    // AppleScript gives up on an application's answer after two minutes by default, which a large
    // deletion can exceed, so the wait is raised to an hour.
    const auto appendDeletion = [&as] {
        as.appendLine(QStringLiteral("with timeout of 3600 seconds"));
        as.appendLine(QStringLiteral("set result to delete filesToDelete"));
        as.appendLine(QStringLiteral("end timeout"));
    };
    const auto posixFileLine = [](const QString &path) {
        return QStringLiteral("set posixFile to ") + appleScriptStringLiteral(path)
               + QStringLiteral(" as POSIX file");
    };

    // The unlock block is opened at the first locked folder, so no osascript call is written when
    // none is locked. It is closed before the deletion blocks start, so the folders are unlocked
    // by then.
    bool unlockOpen = false;
    for (const QString &folder : folders) {
        if (!platform::FileSystem::exists(folder) || !isLocked(folder))
            continue;
        if (!unlockOpen) {
            as.beginOsascriptHereDocument();
            as.appendTry();
            as.appendTellFinder();
            unlockOpen = true;
        }
        as.appendLine(posixFileLine(folder));
        as.appendLine(QStringLiteral("set fItem to item posixFile"));
        as.appendLine(QStringLiteral("set locked of fItem to false"));
    }
    if (unlockOpen)
        closeBlock();

    // Counts only items that exist. With 25000 of them the loop writes blocks of 10000 and 10000,
    // and the remaining 5000 are left open for the code after it.
    int inBlock = 0;
    bool open = false;
    for (const QString &path : items) {
        if (!platform::FileSystem::exists(path))
            continue;
        if (!open) {
            as.beginOsascriptHereDocument();
            as.appendTry();
            as.appendTellFinder();
            as.appendLine(QStringLiteral("set filesToDelete to {}"));
            open = true;
        }
        ++inBlock;
        as.appendLine(posixFileLine(path));
        if (isLocked(path)) {
            as.appendLine(QStringLiteral("set fItem to item posixFile"));
            as.appendLine(QStringLiteral("set locked of fItem to false"));
        }
        as.appendLine(QStringLiteral("set end of filesToDelete to posixFile"));
        if (inBlock == BlockSize) {
            appendDeletion();
            closeBlock();
            open = false;
            inBlock = 0;
        }
    }
    // Finishes a partly filled block. After exactly 10000 items the loop has already closed it, so
    // no empty delete is written.
    if (open) {
        appendDeletion();
        closeBlock();
    }
    return text;
}

// ---------------------------------------------------------------------------------------------

QString RemovePermanentlyBashScript::buildScript() const
{
    const QStringList items = unique(m_paths);
    QStringList folderPaths;
    for (const QString &path : items)
        folderPaths.append(containingFolder(path));
    folderPaths = unique(folderPaths);

    QString text;
    // Both flags can be set on one path, so each is tested separately and may add its own line.
    // Unreadable flags add nothing, and the rm line for an item is still written.
    const auto unlockLines = [&text](const ShellURLInfo &info) {
        const auto &flags = info.resourceValues();
        if (!flags)
            return;
        if (flags->systemImmutable)
            text += QStringLiteral("chflags noschg ") + info.shellPath().quoted() + QLatin1Char('\n');
        if (flags->userImmutable)
            text += QStringLiteral("chflags nouchg ") + info.shellPath().quoted() + QLatin1Char('\n');
    };
    for (const QString &folder : folderPaths) {
        const ShellURLInfo info(folder);
        if (info.isExist())
            unlockLines(info);
    }
    for (const QString &path : items) {
        const ShellURLInfo info(path);
        if (!info.isExist())
            continue;
        // Must come before the rm line, since an immutable file cannot be unlinked, even by root.
        unlockLines(info);
        text += QStringLiteral("rm -rf ") + info.shellPath().quoted() + QLatin1Char('\n');
    }
    return text;
}

// ---------------------------------------------------------------------------------------------

PreparedItemsBashScript::PreparedItemsBashScript(bool toTrash, QList<platform::PreparedItem> items)
    : m_toTrash(toTrash), m_items(std::move(items)),
      m_homeTrash(toTrash ? physicalPath(PathsGenerator().buildTrashDirectory()) : QString()), m_owner(trashOwnerUid())
{
}

std::shared_ptr<PreparedItemsBashScript> PreparedItemsBashScript::removing(QList<platform::PreparedItem> items)
{
    return std::make_shared<PreparedItemsBashScript>(false, std::move(items));
}

std::shared_ptr<PreparedItemsBashScript> PreparedItemsBashScript::movingToTrash(QList<platform::PreparedItem> items)
{
    return std::make_shared<PreparedItemsBashScript>(true, std::move(items));
}

QString PreparedItemsBashScript::physicalPath(const QString &path)
{
    QString clean = path;
    while (clean.size() > 1 && clean.endsWith(QLatin1Char('/')))
        clean.chop(1);
    const QFileInfo info(clean);
    // Only the parent is resolved, so an item that is itself a link stays the link and not its
    // target. If "/a/link" points to "/b", then "/a/link/x" becomes "/b/x", but "/a/link" stays as
    // it is.
    const QString parent = QFileInfo(info.path()).canonicalFilePath();
    if (parent.isEmpty())
        return clean;
    // A parent of "/" already ends in a slash; joining it the usual way would give "//name".
    return parent == QLatin1String("/") ? QLatin1Char('/') + info.fileName() : parent + QLatin1Char('/') + info.fileName();
}

QString PreparedItemsBashScript::trashFolderFor(const QString &path, const QString &homeTrash, quint32 uid)
{
    // The closing slash keeps a sibling such as "/VolumesOld" from matching. When the root
    // resolves to itself, "/Volumes/Disk/a/b" with uid 501 gives "/Volumes/Disk/.Trashes/501".
    const QString volumes = platform::SystemRoot::resolve(QStringLiteral("/Volumes")) + QLatin1Char('/');
    if (!path.startsWith(volumes))
        return homeTrash;
    const QString volume = path.mid(volumes.size()).section(QLatin1Char('/'), 0, 0);
    if (volume.isEmpty())
        return homeTrash;
    const QFileInfo entry(volumes + volume);
    // macOS shows the startup volume here as a link to "/", and its items belong in the home
    // Trash.
    if (entry.isSymLink() && QFile::symLinkTarget(volumes + volume) == QLatin1String("/"))
        return homeTrash;
    return volumes + volume + QStringLiteral("/.Trashes/") + QString::number(uid);
}

QList<platform::PreparedItem> PreparedItemsBashScript::prepare(const QStringList &paths)
{
    QList<platform::PreparedItem> items;
    QSet<QString> seen;
    for (const QString &path : paths) {
        const QString physical = physicalPath(path);
        // Compared after resolving, so two spellings of one place, say with and without a trailing
        // slash, yield a single item.
        if (seen.contains(physical))
            continue;
        const platform::Result<platform::FileFacts> facts = platform::FileSystem::facts(physical);
        if (!facts)
            continue;
        seen.insert(physical);
        items.append({physical, facts->identity});
    }
    return items;
}

QString PreparedItemsBashScript::callLines() const
{
    namespace request = platform::PreparedItemsRequest;
    const platform::Result<QString> runner = platform::AdminRunner::trustedPath(platform::AdminRunner::runnerPath(), ::getuid());
    // The refusal becomes script text, so its message appears on standard error when the script
    // runs. The exit also stops whatever the caller placed after these lines.
    if (!runner)
        return QStringLiteral("echo ") + shellDoubleQuoted(runner.error().message()) + QStringLiteral(" >&2\nexit 1\n");
    // The prefix shared by the calls: runner, option and mode, plus the owner's uid for the Trash.
    QString call = shellDoubleQuoted(*runner) + QLatin1Char(' ') + QLatin1String(request::Option) + QLatin1Char(' ');
    if (m_toTrash)
        call += QLatin1String(request::TrashMode) + QLatin1Char(' ') + QString::number(m_owner);
    else
        call += QLatin1String(request::RemoveMode);
    QString text;
    // Splits the items so that one command line stays bounded. If the limit were 100, 250 items
    // would give calls of 100, 100 and 50; an empty list gives none.
    for (qsizetype first = 0; first < m_items.size(); first += request::ItemsPerCall) {
        text += call;
        for (qsizetype i = first; i < std::min<qsizetype>(m_items.size(), first + request::ItemsPerCall); ++i) {
            const platform::PreparedItem &item = m_items.at(i);
            const std::optional<QString> folder =
                m_toTrash ? std::optional<QString>(trashFolderFor(item.path, m_homeTrash, m_owner)) : std::nullopt;
            text += QLatin1Char(' ') + QString::fromLatin1(request::encodeItem(item, folder));
        }
        // A failed call is remembered without stopping the calls after it.
        text += QStringLiteral(" || status=1\n");
    }
    return text;
}

QString PreparedItemsBashScript::buildScript() const
{
    // Setting status first keeps an inherited environment variable of that name from becoming the
    // exit code.
    return QStringLiteral("status=0\n") + callLines() + QStringLiteral("exit $status\n");
}

} // namespace purgo
