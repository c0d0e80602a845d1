#include "foundation/base/PathsManager.h"

#include "foundation/base/BundleInfo.h"
#include "platform/FileSystem.h"
#include "platform/SystemRoot.h"

#include <QtCore/QDir>

namespace purgo {

namespace {

QString appended(const QString &folder, const QString &component)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder + component;
    return folder + QLatin1Char('/') + component;
}

} // namespace

TQPathsManager::TQPathsManager(QString home, QString libraryFolder, const QString &identifier)
    : m_homeURL(std::move(home))
{
    m_mobileDataPath = appended(m_homeURL, QStringLiteral("Library/Mobile Documents"));
    m_applicationFolderPathInApplicationSupport =
        appended(appended(libraryFolder, QStringLiteral("Application Support")), identifier);
    if (libraryFolder.contains(identifier))
        m_applicationSafeLogsFolder = appended(libraryFolder, QStringLiteral("Logs"));
    else
        m_applicationSafeLogsFolder = appended(appended(libraryFolder, identifier), QStringLiteral("Logs"));
    m_systemDownloadsFolder = appended(m_homeURL, QStringLiteral("Downloads"));
    m_systemDesktopFolder = appended(m_homeURL, QStringLiteral("Desktop"));
    m_systemDocumentsFolder = appended(m_homeURL, QStringLiteral("Documents"));
}

QString TQPathsManager::programIdentifier(const QVariantMap &info)
{
    if (const auto identifier = bundleinfo::bundleIdentifier(info); identifier && !identifier->isEmpty())
        return *identifier;
    if (const auto name = bundleinfo::bundleName(info); name && !name->isEmpty())
        return *name;
    return QStringLiteral("UnknownBundleId");
}

const TQPathsManager &TQPathsManager::shared()
{
    // The user database's home folder is the system root's home here.
    static const TQPathsManager instance(platform::SystemRoot::home(),
                                         platform::SystemRoot::resolve(QStringLiteral("~/Library")),
                                         programIdentifier(bundleinfo::mainBundleInfo()));
    return instance;
}

bool TQPathsManager::isHiddenPath(const QString &path)
{
    if (path.isEmpty())
        return false;
    QString current = QDir::cleanPath(QDir().absoluteFilePath(platform::SystemRoot::expandTilde(path)));
    const QStringList components = current.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // "/" counts as the first component of an absolute path.
    const qsizetype n = components.size() + (current.startsWith(QLatin1Char('/')) ? 1 : 0);
    if (n == 0)
        return false;
    for (qsizetype level = 0; level < n; ++level) {
        const QString name = current.section(QLatin1Char('/'), -1);
        if (name.startsWith(QLatin1Char('.')) || platform::FileSystem::isHidden(current))
            return true;
        const QString parent = QDir::cleanPath(current + QStringLiteral("/.."));
        if (parent == current || parent.isEmpty())
            return false;
        current = parent;
    }
    return false;
}

} // namespace purgo
