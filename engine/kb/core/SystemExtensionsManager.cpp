#include "engine/kb/core/SystemExtensionsManager.h"

#include "platform/Bundle.h"
#include "platform/SystemRoot.h"
#include "foundation/utilities/SystemUtilities.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QTextStream>

#include <cerrno>
#include <cstring>

#include <sys/statvfs.h>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcSystemExtensions, "purgo.kb.systemextensions")

void systemExtensionsPrint(const QString &line)
{
    QTextStream out(stdout);
    out << line << '\n';
    out.flush();
}

QString systemExtensionsIdentifier(const QString &path)
{
    const platform::BundlePtr bundle = BundleUtils::safeCreateBundleWithPath(path);
    return bundle ? bundle->bundleIdentifier() : QString();
}

} // namespace

SystemExtensionsManager::SystemExtensionsManager(Options options)
    : m_installedFolder(options.installedFolder.isEmpty() ? platform::SystemRoot::toPhysical(QStringLiteral("/Library/SystemExtensions/"))
                                                          : options.installedFolder),
      m_isVolumeReadOnly(options.isVolumeReadOnly ? std::move(options.isVolumeReadOnly) : ReadOnlyTest(&isVolumeReadOnly))
{
}

const std::shared_ptr<SystemExtensionsManager> &SystemExtensionsManager::shared()
{
    static const auto instance = std::make_shared<SystemExtensionsManager>();
    return instance;
}

std::optional<bool> SystemExtensionsManager::isVolumeReadOnly(const QString &path)
{
    struct statvfs facts {};
    if (::statvfs(QFile::encodeName(path).constData(), &facts) != 0) {
        systemExtensionsPrint(QStringLiteral("Error checking volume read-only status: ") + QString::fromLocal8Bit(std::strerror(errno)));
        return std::nullopt;
    }
    return (facts.f_flag & ST_RDONLY) != 0;
}

void SystemExtensionsManager::registerAppsAt(const QStringList &paths)
{
    for (const QString &path : paths)
        registerAppAtPath(path);
}

void SystemExtensionsManager::registerAppAtPath(const QString &path)
{
    const QString folder = path + QStringLiteral("/Contents/Library/SystemExtensions/");
    if (!QFileInfo::exists(folder))
        return;
    const QDir dir(folder);
    if (!dir.isReadable())
        return;
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &entry : entries) {
        const platform::BundlePtr bundle = BundleUtils::safeCreateBundleWithPath(dir.filePath(entry));
        if (!bundle)
            continue;
        const QString identifier = bundle->bundleIdentifier();
        if (identifier.isEmpty())
            return; // an extension without identifier ends this application's registration
        if (m_isVolumeReadOnly(path) == std::optional<bool>(false)) {
            const std::lock_guard guard(lock);
            appsPathsForExtensionBundleId[identifier].insert(path);
        } else {
            qCInfo(lcSystemExtensions) << "- - -";
        }
    }
    loadInstalledExtensions();
}

void SystemExtensionsManager::loadInstalledExtensions()
{
    {
        const std::lock_guard guard(lock);
        if (systemExtensionBundleIdForPath)
            return;
    }
    QHash<QString, QString> map;
    walkInstalled(m_installedFolder, 0, map);
    const std::lock_guard guard(lock);
    if (!systemExtensionBundleIdForPath)
        systemExtensionBundleIdForPath = std::move(map);
}

void SystemExtensionsManager::walkInstalled(const QString &folder, int depth, QHash<QString, QString> &map) const
{
    if (depth > 2)
        return;
    const QDir dir(folder);
    if (!dir.exists() || !dir.isReadable())
        return;
    for (const QFileInfo &entry : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name)) {
        const QString path = entry.filePath();
        systemExtensionsPrint(path);
        if (entry.isDir())
            walkInstalled(path, depth + 1, map);
        if (entry.suffix() == QLatin1String("systemextension")) {
            const QString identifier = systemExtensionsIdentifier(path);
            if (!identifier.isEmpty())
                map.insert(path, identifier);
        }
    }
}

void SystemExtensionsManager::reset()
{
    const std::lock_guard guard(lock);
    systemExtensionBundleIdForPath.reset();
    appsPathsForExtensionBundleId.clear();
}

QSet<QString> SystemExtensionsManager::appsPathToBeRemovedFor(const QSet<QString> &installedPaths) const
{
    const std::lock_guard guard(lock);
    QSet<QString> apps;
    if (!systemExtensionBundleIdForPath)
        return apps;
    for (const QString &path : installedPaths) {
        const auto identifier = systemExtensionBundleIdForPath->constFind(path);
        if (identifier == systemExtensionBundleIdForPath->constEnd())
            continue;
        apps.unite(appsPathsForExtensionBundleId.value(*identifier));
    }
    return apps;
}

void SystemExtensionsManager::enumerate(const std::function<void(const QString &, const QString &)> &block) const
{
    std::optional<QHash<QString, QString>> installed;
    QHash<QString, QSet<QString>> apps;
    {
        const std::lock_guard guard(lock);
        installed = systemExtensionBundleIdForPath;
        apps = appsPathsForExtensionBundleId;
    }
    if (!installed)
        return;
    for (auto it = installed->cbegin(); it != installed->cend(); ++it) {
        QSet<QString> identifiers;
        for (const QString &app : apps.value(*it)) {
            const QString identifier = systemExtensionsIdentifier(app);
            if (!identifier.isEmpty())
                identifiers.insert(identifier);
        }
        for (const QString &identifier : std::as_const(identifiers))
            block(it.key(), identifier);
    }
}

} // namespace purgo
