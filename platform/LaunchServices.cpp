#include "platform/LaunchServices.h"

#include "platform/Bundle.h"
#include "platform/FileSystem.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "platform/internal/ExclusiveFileLock.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>

#include <mutex>

namespace purgo::platform {

namespace {

const QString kRegistryApplications = QStringLiteral("Applications");

/// What the index was built from: the root, and the modification times of every folder walked
/// and of the registry file. Any change makes a new index.
struct RegistryStamp
{
    QString root;
    QString home;
    QList<std::pair<QString, qint64>> times;

    friend bool operator==(const RegistryStamp &, const RegistryStamp &) = default;
};

struct RegistryIndex
{
    RegistryStamp stamp;
    /// Lower-case identifier → bundle paths: registered ones first, then the walked ones.
    QHash<QString, QStringList> byIdentifier;
};

struct RegistryState
{
    std::mutex lock;
    std::optional<RegistryIndex> index;
    QElapsedTimer lastValidation;
};

RegistryState &registryState()
{
    static RegistryState state;
    return state;
}

qint64 modificationStamp(const QString &path)
{
    const auto facts = FileSystem::facts(path);
    return facts ? facts->modificationDate.toMSecsSinceEpoch() : -1;
}

QStringList standardFolders()
{
    return {SystemRoot::resolve(QStringLiteral("/Applications")), SystemRoot::resolve(QStringLiteral("/System/Applications")),
            SystemRoot::resolve(QStringLiteral("~/Applications"))};
}

bool isApplicationBundle(const QString &path, bool isDirectory)
{
    return isDirectory && path.endsWith(QLatin1String(".app"), Qt::CaseInsensitive);
}

/// Application bundles of the standard folders, two levels deep; the folders walked go into
/// the stamp.
QStringList walkStandardFolders(RegistryStamp &stamp)
{
    QStringList found;
    for (const QString &top : standardFolders()) {
        stamp.times.append({top, modificationStamp(top)});
        const QDir topDir(top);
        for (const QFileInfo &child : topDir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
            const bool isDirectory = child.isDir() && !child.isSymLink();
            if (isApplicationBundle(child.filePath(), isDirectory)) {
                found.append(child.filePath());
                continue;
            }
            if (!isDirectory)
                continue;
            stamp.times.append({child.filePath(), modificationStamp(child.filePath())});
            const QDir sub(child.filePath());
            for (const QFileInfo &grandchild : sub.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
                if (isApplicationBundle(grandchild.filePath(), grandchild.isDir() && !grandchild.isSymLink()))
                    found.append(grandchild.filePath());
            }
        }
    }
    return found;
}

QStringList registeredPaths(const QString &registry)
{
    QStringList paths;
    const auto root = PropertyList::readDictionaryFile(registry);
    if (!root)
        return paths;
    for (const QVariant &entry : root->value(kRegistryApplications).toList()) {
        if (entry.typeId() == QMetaType::QString && !entry.toString().isEmpty())
            paths.append(SystemRoot::toPhysical(entry.toString()));
    }
    return paths;
}

RegistryStamp currentStamp()
{
    RegistryStamp stamp;
    stamp.root = SystemRoot::root();
    stamp.home = SystemRoot::home();
    walkStandardFolders(stamp);
    stamp.times.append({LaunchServices::registryPath(), modificationStamp(LaunchServices::registryPath())});
    return stamp;
}

RegistryIndex buildIndex()
{
    RegistryIndex index;
    index.stamp.root = SystemRoot::root();
    index.stamp.home = SystemRoot::home();
    const QStringList registered = registeredPaths(LaunchServices::registryPath());
    const QStringList walked = walkStandardFolders(index.stamp);
    index.stamp.times.append({LaunchServices::registryPath(), modificationStamp(LaunchServices::registryPath())});
    for (const QString &path : registered + walked) {
        if (!FileSystem::isDirectory(path))
            continue; // a registered bundle that is gone
        const QString identifier = Bundle(path).bundleIdentifier().toLower();
        if (identifier.isEmpty())
            continue;
        QStringList &paths = index.byIdentifier[identifier];
        if (!paths.contains(path))
            paths.append(path);
    }
    return index;
}

} // namespace

QString LaunchServices::registryPath()
{
    return SystemRoot::resolve(RegistryLogicalPath);
}

QList<QUrl> LaunchServices::applicationURLsForBundleIdentifier(const QString &bundleIdentifier)
{
    QList<QUrl> urls;
    if (bundleIdentifier.isEmpty())
        return urls;
    QStringList paths;
    {
        RegistryState &state = registryState();
        std::lock_guard guard(state.lock);
        const bool due = !state.lastValidation.isValid() || state.lastValidation.elapsed() >= 1000;
        const bool otherTree = state.index
            && (state.index->stamp.root != SystemRoot::root() || state.index->stamp.home != SystemRoot::home());
        if (!state.index || otherTree || (due && !(currentStamp() == state.index->stamp)))
            state.index = buildIndex();
        if (due)
            state.lastValidation.start();
        paths = state.index->byIdentifier.value(bundleIdentifier.toLower());
    }
    for (const QString &path : std::as_const(paths))
        urls.append(QUrl::fromLocalFile(path));
    return urls;
}

Result<void> LaunchServices::registerApplication(const QString &bundlePath)
{
    const QString registry = registryPath();
    internal::ExclusiveFileLock lock(registry);
    if (lock.error())
        return *lock.error();
    QVariantMap root;
    if (QFileInfo::exists(registry)) {
        auto read = PropertyList::readDictionaryFile(registry);
        if (!read)
            return read.error();
        root = *read;
    }
    QVariantList entries = root.value(kRegistryApplications).toList();
    const QString logical = SystemRoot::toLogical(bundlePath);
    if (!entries.contains(QVariant(logical)))
        entries.append(logical);
    root.insert(kRegistryApplications, entries);
    auto written = PropertyList::writeFile(registry, root, PropertyList::Format::Xml);
    if (written)
        invalidate();
    return written;
}

void LaunchServices::invalidate()
{
    RegistryState &state = registryState();
    std::lock_guard guard(state.lock);
    state.index.reset();
    state.lastValidation.invalidate();
}

} // namespace purgo::platform
