/*
 * Keeps downloaded update documents as plain files whose creation date is the only record of their
 * age. Lookup, save and removal all build the file's path through `entryPath`, which turns down
 * unsuitable names and asks `cacheFolderURL` for the folder on each call. A lookup deletes an
 * entry it finds unusable, so the next save starts clean. Failures are swallowed, and callers see
 * only a miss. The folder provider is the one piece of process-wide state, guarded by a mutex.
 */
#include "platform/Clock.h"
#include "engine/updates-discovery/UpdateInfoCacheManager.h"

#include "platform/Bundle.h"
#include "platform/FileSystem.h"
#include "platform/SystemRoot.h"
#include "platform/UserDefaults.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtCore/QSaveFile>

namespace purgo {

namespace {

QMutex g_providerMutex;
std::function<std::optional<QString>()> g_folderProvider;

// Without a home folder there is no path to build. The bundle identifier names the subfolder, and
// the standard suite name stands in when there is no main bundle or its identifier is empty.
std::optional<QString> defaultCacheFolder()
{
    const QString home = platform::SystemRoot::home();
    if (home.isEmpty())
        return std::nullopt;
    QString owner;
    if (const auto bundle = platform::Bundle::mainBundle())
        owner = bundle->bundleIdentifier();
    if (owner.isEmpty())
        owner = platform::UserDefaults::standardSuiteName();
    return platform::SystemRoot::resolve(QStringLiteral("~/Library/Caches")) + QLatin1Char('/') + owner
        + QStringLiteral("/UpdaterCache");
}

/// One file-name component: not empty, not "." or "..", without a slash or NUL.
bool isSingleComponent(const QString &name)
{
    // The name is pasted into a path, so a slash or ".." could lead out of the cache folder, and a
    // NUL could cut the path short in C file calls.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(u'\0'));
}

void removeQuietly(const QString &path)
{
    (void)platform::FileSystem::removeItem(path);
}

} // namespace

// These strings end the file names on disk, so changing one makes existing entries of that kind
// unreachable. They must also stay distinct, or two kinds would share one file.
QString UpdateInfoCacheManager::rawValue(DataSourceType type)
{
    switch (type) {
    case DataSourceType::brew: return QStringLiteral("br");
    case DataSourceType::electron: return QStringLiteral("el");
    case DataSourceType::squirrel: return QStringLiteral("sq");
    case DataSourceType::other: return QStringLiteral("oth");
    }
    return QStringLiteral("oth");
}

std::optional<UpdateInfoCacheManager::DataSourceType> UpdateInfoCacheManager::dataSourceTypeFromRaw(const QString &raw)
{
    // Searching through `rawValue` keeps both directions in step, but a new kind has to be added
    // to this list too, or its raw value reads as unknown.
    for (const auto type : {DataSourceType::brew, DataSourceType::electron, DataSourceType::squirrel, DataSourceType::other}) {
        if (rawValue(type) == raw)
            return type;
    }
    return std::nullopt;
}

// A null clock is replaced here because `cachedData` calls through `m_clock` without a check.
UpdateInfoCacheManager::UpdateInfoCacheManager(platform::ClockPtr clock)
    : m_clock(clock ? std::move(clock) : platform::Clock::defaultClock())
{
}

std::optional<QString> UpdateInfoCacheManager::cacheFolderURL()
{
    // The provider is copied under the lock and called after it is released, so a provider that
    // itself sets or asks for the folder does not deadlock on this non-recursive mutex.
    std::function<std::optional<QString>()> provider;
    {
        QMutexLocker locker(&g_providerMutex);
        provider = g_folderProvider;
    }
    return provider ? provider() : defaultCacheFolder();
}

void UpdateInfoCacheManager::setCacheFolderProviderForTesting(std::function<std::optional<QString>()> provider)
{
    QMutexLocker locker(&g_providerMutex);
    g_folderProvider = std::move(provider);
}

std::optional<QString> UpdateInfoCacheManager::entryPath(const QString &name, DataSourceType type)
{
    if (!isSingleComponent(name))
        return std::nullopt;
    const auto folder = cacheFolderURL();
    if (!folder || folder->isEmpty())
        return std::nullopt;
    // For example, the name "abc" with `electron` gives "<folder>/abc_el", so the same name can be
    // cached once per kind.
    return *folder + QLatin1Char('/') + name + QLatin1Char('_') + rawValue(type);
}

std::optional<QByteArray> UpdateInfoCacheManager::cachedData(const QString &name, DataSourceType type) const
{
    const auto path = entryPath(name, type);
    if (!path)
        return std::nullopt;
    const QFileInfo info(*path);
    // `exists` follows links and is false for a dangling one. The link test lets such a link
    // through to the `isFile` check below, which deletes it instead of leaving it in place.
    if (!info.exists() && !info.isSymLink())
        return std::nullopt;
    if (!info.isFile()) {
        removeQuietly(*path);
        return std::nullopt;
    }
    const QDateTime created = platform::FileSystem::creationDate(*path);
    // Without a creation date the age cannot be told, so the entry counts as expired.
    if (!created.isValid()) {
        removeQuietly(*path);
        return std::nullopt;
    }
    // Milliseconds are divided as a double, so fractions count: an age of 10799.5 s is still a
    // hit, while exactly 10800 s is expired.
    const double ageSeconds = static_cast<double>(created.msecsTo(m_clock->now())) / 1000.0;
    if (ageSeconds >= kResetCacheInterval) {
        removeQuietly(*path);
        return std::nullopt;
    }
    // Bounded like a download, and never waiting on a FIFO put in place of the file.
    platform::Result<QByteArray> bytes = platform::FileSystem::readFile(*path, kMaxEntryBytes);
    if (!bytes) {
        removeQuietly(*path);
        return std::nullopt;
    }
    return std::move(*bytes);
}

void UpdateInfoCacheManager::remove(const QString &name, DataSourceType type) const
{
    if (const auto path = entryPath(name, type))
        removeQuietly(*path);
}

void UpdateInfoCacheManager::save(const QByteArray &data, const QString &name, DataSourceType type) const
{
    const auto path = entryPath(name, type);
    // Data of exactly 16777216 bytes is still kept. Larger data is dropped before the disk is
    // touched, so an earlier entry of that name stays.
    if (!path || data.size() > kMaxEntryBytes)
        return;
    QDir().mkpath(QFileInfo(*path).absolutePath());
    if (QFileInfo(*path).exists() || QFileInfo(*path).isSymLink())
        removeQuietly(*path); // a fresh file, so its creation date starts the three hours
    // `QSaveFile` writes to a temporary file and renames it on commit, so a reader never sees half
    // an entry. A failed write makes the commit fail too, and as the old entry was removed above,
    // the next lookup is then a miss.
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(data);
    (void)file.commit();
}

} // namespace purgo
