/*
 * Links installed applications to the Homebrew casks they came from and writes the shell lines
 * that uninstall those casks. A scan clears the map, finds the Caskroom and walks it on a serial
 * queue, then publishes the finished map in one step, so lookups before that find nothing. The
 * Caskroom is sought in fixed folders first, and only then by asking brew, whose answer is kept.
 * Removal text is built from whatever the map holds at that moment, so a scan must have ended
 * first. The map and the kept answer have separate locks.
 */
#include "engine/homebrew/HomebrewManager.h"

#include "engine/files/PathsGenerator.h"
#include "platform/FileSystem.h"
#include "platform/ProcessRunner.h"
#include "platform/SystemRoot.h"
#include "foundation/shell-quoting/ShellQuoting.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStringDecoder>

#include <algorithm>

namespace purgo {

namespace {

/// One level of a folder, hidden entries left out.
QStringList visibleEntries(const QString &folder)
{
    QDir dir(folder);
    // QDir::System keeps links whose target does not exist as written, which an application link
    // may be until its target is resolved inside the system root.
    return dir.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

bool isApplication(const QString &path)
{
    // The folder must exist, so a cask whose application was deleted adds nothing to the map.
    return QFileInfo(path).isDir() && path.endsWith(QLatin1String(".app"), Qt::CaseInsensitive);
}

} // namespace

HomebrewManager &HomebrewManager::shared()
{
    static HomebrewManager instance;
    return instance;
}

HomebrewManager::HomebrewManager() = default;

QStringList HomebrewManager::potentialCaskroomPaths() const
{
    return {PathsGenerator().getHomeDirectory() + QStringLiteral("/homebrew/Caskroom"),
            platform::SystemRoot::resolve(QStringLiteral("/opt/homebrew/Caskroom")),
            platform::SystemRoot::resolve(QStringLiteral("/usr/local/Caskroom"))};
}

QStringList HomebrewManager::potentialBrewPaths() const
{
    return {PathsGenerator().getHomeDirectory() + QStringLiteral("/homebrew/bin/brew"),
            platform::SystemRoot::resolve(QStringLiteral("/opt/homebrew/bin/brew")),
            platform::SystemRoot::resolve(QStringLiteral("/usr/local/Homebrew/bin/brew"))};
}

void HomebrewManager::startScan()
{
    {
        std::lock_guard guard(m_lock);
        m_namesForAppPath.clear();
        m_isReady = false;
    }
    m_queue.async([this] {
        // Built without m_lock, since finding the Caskroom may run brew and lookups must not wait
        // for that.
        QHash<QString, QString> map;
        if (const auto caskroom = caskroomPath())
            map = collectMap(*caskroom);
        std::lock_guard guard(m_lock);
        m_namesForAppPath = std::move(map);
        m_isReady = true;
    });
}

void HomebrewManager::waitForScans()
{
    // The queue is serial, so this empty job runs only after the scans queued before it.
    m_queue.sync([] {});
}

QHash<QString, QString> HomebrewManager::collectMap(const QString &caskroom) const
{
    QHash<QString, QString> map;
    // The layout is token/version/item; an item is either the application itself or a link to
    // where it was installed.
    for (const QString &token : visibleEntries(caskroom)) {
        const QString caskFolder = caskroom + QLatin1Char('/') + token;
        for (const QString &version : visibleEntries(caskFolder)) {
            const QString versionFolder = caskFolder + QLatin1Char('/') + version;
            for (const QString &item : visibleEntries(versionFolder)) {
                QString path = versionFolder + QLatin1Char('/') + item;
                if (platform::FileSystem::isSymLink(path)) {
                    path = platform::SystemRoot::linkTarget(path);
                    if (path.isEmpty())
                        continue;
                    // Keys are compared as text, so ".." and doubled slashes must go before the
                    // path becomes one.
                    path = QDir::cleanPath(path);
                }
                if (isApplication(path))
                    map.insert(path, token);
            }
        }
    }
    return map;
}

std::optional<QString> HomebrewManager::nameFor(const QString &appPath) const
{
    std::lock_guard guard(m_lock);
    const auto it = m_namesForAppPath.constFind(appPath);
    if (it == m_namesForAppPath.cend())
        return std::nullopt;
    return *it;
}

std::optional<QString> HomebrewManager::installedVersionFor(const QString &token)
{
    const auto caskroom = caskroomPath();
    // The token becomes one folder name under the Caskroom, so anything that could step out of it
    // or name the Caskroom itself is turned down.
    if (!caskroom || token.isEmpty() || token.contains(QLatin1Char('/')) || token == QLatin1String("..")
        || token == QLatin1String("."))
        return std::nullopt;
    const QString caskFolder = *caskroom + QLatin1Char('/') + token;
    if (!QFileInfo(caskFolder).isDir())
        return std::nullopt;
    // Entries come in name order, not version order: with folders 1.10 and 1.9 the answer is 1.10.
    for (const QString &entry : visibleEntries(caskFolder)) {
        if (QFileInfo(caskFolder + QLatin1Char('/') + entry).isDir())
            return entry;
    }
    return std::nullopt;
}

std::optional<QString> HomebrewManager::brewPath() const
{
    for (const QString &path : potentialBrewPaths()) {
        const QFileInfo info(path);
        if (info.exists() && !info.isDir())
            return path;
    }
    return std::nullopt;
}

void HomebrewManager::resetCaskroomQuery()
{
    std::lock_guard guard(m_queryLock);
    m_customCaskRoomRequestResult.reset();
}

std::optional<QString> HomebrewManager::caskroomPath()
{
    // These folders are checked on every call, so one created later is found even after brew's
    // answer was kept.
    for (const QString &path : potentialCaskroomPaths()) {
        if (QFileInfo(path).isDir())
            return path;
    }
    // Held while brew runs, so callers arriving together wait for a single query. A kept answer
    // without a path counts too, and brew is not asked again after a failure.
    std::lock_guard guard(m_queryLock);
    if (m_customCaskRoomRequestResult)
        return m_customCaskRoomRequestResult->path;

    // The brew program we found ourselves, else brew through the user's login shell.
    platform::ProcessResult result;
    {
        platform::BlockingScope waiting;
        if (const auto brew = brewPath())
            result = platform::ProcessRunner::run(*brew, {QStringLiteral("--caskroom")});
        else
            result = platform::ProcessRunner::run(QStringLiteral("/bin/zsh"),
                                                  {QStringLiteral("-lc"), QStringLiteral("brew --caskroom")});
    }
    BrewCaskroom answer;
    if (!result.error) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = QString(utf8.decode(result.standardOutput + result.standardError)).trimmed();
        // hasError() means something only after the text has been decoded, hence its place after
        // the conversion. The whole trimmed output must be an existing path, so a message from
        // brew is not taken for one.
        if (!utf8.hasError() && text.contains(QLatin1String("/Caskroom")) && platform::FileSystem::exists(text))
            answer.path = text;
    }
    m_customCaskRoomRequestResult = answer;
    return answer.path;
}

std::optional<QString> HomebrewManager::uninstallTextFor(const QStringList &tokens) const
{
    if (tokens.isEmpty())
        return std::nullopt;
    // Without a known brew program the bare name is written, left to the PATH of the shell that
    // runs the text.
    const QString brew = brewPath().value_or(QStringLiteral("brew"));
    QStringList lines;
    for (const QString &token : tokens) {
        lines.append(shellDoubleQuoted(brew) + QStringLiteral(" uninstall --cask --force ")
                     + shellDoubleQuoted(token));
    }
    return lines.join(QLatin1Char('\n'));
}

std::optional<QString> HomebrewManager::scriptRemovalTextFor(const QSet<QString> &paths) const
{
    // A set, so several applications of one cask give one line; paths the map does not know are
    // dropped.
    QSet<QString> tokens;
    for (const QString &path : paths) {
        if (auto token = nameFor(path))
            tokens.insert(*token);
    }
    QStringList sorted(tokens.begin(), tokens.end());
    // QSet has no fixed order; sorting makes the same casks always give the same text.
    std::sort(sorted.begin(), sorted.end());
    return uninstallTextFor(sorted);
}

} // namespace purgo
