#include "engine/files/PathsGenerator.h"


#include "platform/Bundle.h"
#include "platform/SystemRoot.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <sys/types.h>
#include <sys/xattr.h>

namespace purgo {

namespace {

using platform::SystemRoot;

// Path-component appending: exactly one separator between the parts.
QString appending(const QString &base, const QString &component)
{
    QString tail = component;
    while (tail.startsWith(QLatin1Char('/')))
        tail.remove(0, 1);
    if (tail.isEmpty())
        return base;
    if (base.endsWith(QLatin1Char('/')))
        return base + tail;
    return base + QLatin1Char('/') + tail;
}

bool isSingleFileName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0))
        && name != QLatin1String(".") && name != QLatin1String("..");
}

QStringList extendedAttributeNames(const QString &path)
{
    const QByteArray local = QFile::encodeName(path);
    const ssize_t size = ::llistxattr(local.constData(), nullptr, 0);
    if (size <= 0)
        return {};
    QByteArray buffer(size, '\0');
    const ssize_t got = ::llistxattr(local.constData(), buffer.data(), buffer.size());
    if (got <= 0)
        return {};
    QStringList names;
    for (const QByteArray &name : buffer.left(got).split('\0')) {
        if (!name.isEmpty())
            names.append(QString::fromUtf8(name));
    }
    return names;
}

bool mentionsBackup(const QString &path)
{
    return path.contains(QLatin1String("previous")) || path.contains(QLatin1String("backupdb"))
        || path.contains(QLatin1String(".timemachine"));
}

} // namespace

PathsGenerator::PathsGenerator()
    : m_sHomeDirectory(SystemRoot::home())
    , _userName(SystemRoot::userName())
{
    m_sUserApplicationDirectory = appending(m_sHomeDirectory, QStringLiteral("/Applications"));
    m_sUserDownloadsDirectory = appending(m_sHomeDirectory, QStringLiteral("Downloads"));
    m_sUserLibraryDirectory = appending(m_sHomeDirectory, QStringLiteral("Library"));
    m_sUserTrashDirectory = appending(m_sHomeDirectory, QStringLiteral("/.Trash"));
    m_sUserApplicationSupportDirectory = appending(m_sUserLibraryDirectory, QStringLiteral("Application Support"));
    m_sUserPreferencePanesDirectory = appending(m_sUserLibraryDirectory, QStringLiteral("PreferencePanes"));
    m_sSystemApplicationsDirectory = SystemRoot::resolve(QStringLiteral("/Applications"));
    m_sSystemLibraryDirectory = SystemRoot::resolve(QStringLiteral("/Library"));
    m_sSystemVersionFile = SystemRoot::resolve(QStringLiteral("/System/Library/CoreServices/SystemVersion.plist"));
}

const PathsGenerator &PathsGenerator::GetInstance()
{
    static const PathsGenerator instance;
    return instance;
}

QString PathsGenerator::mainAppBundleIdentifier()
{
    return QStringLiteral("com.quillory.Purgo-Tri");
}

bool PathsGenerator::pathInTrash(const std::optional<QString> &path) const
{
    if (!path || path->isEmpty())
        return false;
    return SystemRoot::isStrictlyInside(*path, m_sUserTrashDirectory);
}

std::optional<QString>
PathsGenerator::buildApplicationFolderPathInApplicationSupportWithBundleID(const QString &bundleIdentifier) const
{
    if (!isSingleFileName(bundleIdentifier) || m_sUserApplicationSupportDirectory.isEmpty())
        return std::nullopt;
    return appending(m_sUserApplicationSupportDirectory, bundleIdentifier);
}

std::optional<QString> PathsGenerator::buildApplicationFolderPathInApplicationSupport() const
{
    const platform::BundlePtr bundle = platform::Bundle::mainBundle();
    if (!bundle)
        return std::nullopt;
    return buildApplicationFolderPathInApplicationSupportWithBundleID(bundle->bundleIdentifier());
}

std::optional<QString> PathsGenerator::buildMainAppFolderPathInApplicationSupport() const
{
    return buildApplicationFolderPathInApplicationSupportWithBundleID(mainAppBundleIdentifier());
}

std::optional<QString> PathsGenerator::buildFolderInApplicationSupportWithName(const QString &name) const
{
    const std::optional<QString> appFolder = buildApplicationFolderPathInApplicationSupport();
    if (!appFolder)
        return std::nullopt;
    const QString folder = appending(*appFolder, name);
    if (!SystemRoot::isInside(SystemRoot::standardized(folder), *appFolder))
        return std::nullopt;
    QDir().mkpath(folder);
    return folder;
}

QString PathsGenerator::expandTildeInPath(const QString &path) const
{
    if (!path.startsWith(QLatin1String("~/")))
        return path;
    // The home folder's macOS name joined with the rest, cleaned and placed under the root, so
    // that ".." in a rule's path stops at the top of the tree.
    return SystemRoot::toPhysical(SystemRoot::toLogical(m_sHomeDirectory) + path.mid(1));
}

bool PathsGenerator::isBackupDirectory(const QString &path)
{
    const QFileInfo info(QDir::cleanPath(path));
    const QString name = info.fileName();
    if (name.contains(QLatin1String(".timemachine")))
        return true;
    const QString extension = info.suffix();
    if (extension != QLatin1String("previous") && extension != QLatin1String("backupdb"))
        return false;
    if (name == QLatin1String("Backups.backupdb"))
        return true;
    const QStringList attributes = extendedAttributeNames(info.filePath());
    for (const char *marker : {"com.apple.backup", "com.apple.backupd", "com.apple.timemachine"}) {
        for (const QString &attribute : attributes) {
            if (attribute.contains(QLatin1String(marker)))
                return true;
        }
    }
    return false;
}

bool PathsGenerator::isBackupDirectoryOrInBackupDirectory(const QString &path)
{
    QString current = QDir::cleanPath(path);
    while (!current.isEmpty() && mentionsBackup(current)) {
        if (isBackupDirectory(current))
            return true;
        const qsizetype slash = current.lastIndexOf(QLatin1Char('/'));
        if (slash < 0 || current == QLatin1String("/"))
            break;
        current = slash == 0 ? QStringLiteral("/") : current.left(slash);
    }
    return false;
}

} // namespace purgo
