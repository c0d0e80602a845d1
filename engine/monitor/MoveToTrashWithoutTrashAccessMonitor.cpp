#include "engine/monitor/MoveToTrashWithoutTrashAccessMonitor.h"

#include "engine/files/PathsGenerator.h"
#include "engine/monitor/FolderEntries.h"
#include "platform/FileSystem.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>

#include <sys/stat.h>

#include <optional>

namespace purgo::monitor {

namespace {

Q_LOGGING_CATEGORY(lcAppsFolders, "purgo.monitor.appsfolders")

using SingleDirectory = MoveToTrashWithoutTrashAccessMonitorSingleDirectory;

/// One entry of a folder listing: its name and whether it is a folder that is not a link.
struct FolderEntry
{
    QString name;
    bool isRealFolder;
};

/// The entries of a folder, in listing order; nothing when it cannot be listed.
std::optional<QList<FolderEntry>> listFolderEntries(const QString &path)
{
    QList<FolderEntry> entries;
    if (!forEachFolderEntry(path, [&entries](const char *name, bool isRealFolder) {
            entries.append({QFile::decodeName(name), isRealFolder});
        }))
        return std::nullopt;
    return entries;
}

/// The identity of the item at `path` itself (a link is not followed); invalid when it is gone.
platform::FileIdentity identityOf(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {quint64(st.st_dev), quint64(st.st_ino)};
}

bool isStrictlyInside(const QString &path, const QString &folder)
{
    return !folder.isEmpty() && path.startsWith(folder + QLatin1Char('/')) && path.size() > folder.size() + 1;
}

} // namespace

// --- folder object -----------------------------------------------------------------------------

SingleDirectory::MoveToTrashWithoutTrashAccessMonitorSingleDirectory(MoveToTrashWithoutTrashAccessMonitor &monitor,
                                                                     QString path, int level)
    : m_monitor(monitor), m_path(std::move(path)), m_level(level), m_reference{identityOf(m_path)}
{
    ++m_monitor.m_folderObjects;
    reloadContent();
    startObservingIfNeeded();
}

SingleDirectory::~MoveToTrashWithoutTrashAccessMonitorSingleDirectory()
{
    m_subdirectories.clear();
    if (m_observed) {
        m_monitor.m_observed.remove(m_path);
        m_monitor.m_watcher->removePath(m_path);
    }
    --m_monitor.m_folderObjects;
}

int SingleDirectory::applicationsCount() const
{
    int count = int(m_applications.size());
    for (const auto &[path, child] : m_subdirectories)
        count += child->applicationsCount();
    return count;
}

void SingleDirectory::startObservingIfNeeded()
{
    if (m_observed || (applicationsCount() == 0 && m_level > 1))
        return;
    if (m_monitor.m_observed.contains(m_path))
        return; // another object already watches this folder (a link's target seen twice)
    m_observed = true;
    m_monitor.m_observed.insert(m_path, this);
    m_monitor.m_watcher->addPath(m_path); // a folder that cannot be opened is not watched
}

void SingleDirectory::reloadContent()
{
    const std::optional<QList<FolderEntry>> entries = listFolderEntries(m_path);
    if (!entries)
        return; // nothing changes and nothing is reported
    ++m_monitor.m_listings;
    QSet<QString> seen;
    for (const FolderEntry &entry : *entries) {
        // Only real folders count: a link is never entered, whatever it points at, and files are
        // no bundles. The listing's kind spares a look at each entry.
        if (!entry.isRealFolder)
            continue;
        const QString full = m_path + QLatin1Char('/') + entry.name;
        if (PathsGenerator::isBackupDirectoryOrInBackupDirectory(full))
            continue;
        const qsizetype dot = entry.name.lastIndexOf(QLatin1Char('.'));
        const bool package = dot > 0 && platform::FileSystem::isPackageExtension(entry.name.mid(dot + 1));
        if (!package) {
            seen.insert(full);
            if (m_subdirectories.find(full) == m_subdirectories.end() && m_monitor.admitFolderObject(m_level + 1, full))
                m_subdirectories.emplace(full, std::make_unique<SingleDirectory>(m_monitor, full, m_level + 1));
            continue;
        }
        if (!entry.name.endsWith(QLatin1String(".app"), Qt::CaseInsensitive))
            continue; // another kind of package
        seen.insert(full);
        if (m_applications.contains(full))
            continue; // a known bundle keeps its first reference
        const platform::FileIdentity identity = identityOf(full);
        if (!identity.isValid()) {
            seen.remove(full); // gone meanwhile
            continue;
        }
        m_applications.insert(full, FileReference{identity});
    }

    for (auto it = m_subdirectories.begin(); it != m_subdirectories.end();) {
        if (seen.contains(it->first)) {
            ++it;
            continue;
        }
        // The folder went (or is no longer a plain folder): its bundles may have gone with it.
        const SingleDirectory &child = *it->second;
        child.reportApplicationsOfSubtree(Moved{child.m_path, child.m_reference});
        it = m_subdirectories.erase(it);
    }
    for (auto it = m_applications.begin(); it != m_applications.end();) {
        if (seen.contains(it.key())) {
            ++it;
            continue;
        }
        checkMovedApplication(it.key(), it.value(), nullptr);
        it = m_applications.erase(it);
    }
}

void SingleDirectory::reportApplicationsOfSubtree(const Moved &ancestor) const
{
    for (const auto &[path, child] : m_subdirectories)
        child->reportApplicationsOfSubtree(ancestor);
    for (auto it = m_applications.cbegin(); it != m_applications.cend(); ++it)
        checkMovedApplication(it.key(), it.value(), &ancestor);
}

void SingleDirectory::checkMovedApplication(const QString &lastPath, const FileReference &reference, const Moved *ancestor) const
{
    std::optional<QString> current = reference.resolve(lastPath);
    if (ancestor && (!current || !isStrictlyInside(*current, m_monitor.m_trash))) {
        // Moved with a folder: where that folder is now, the same path below it, the same bundle.
        if (const std::optional<QString> folderNow = ancestor->reference.resolve(ancestor->path)) {
            const QString candidate = *folderNow + lastPath.mid(ancestor->path.size());
            if (platform::FileSystem::fileIdentity(candidate) == reference.identity)
                current = candidate;
        }
    }
    if (current && isStrictlyInside(*current, m_monitor.m_trash))
        m_monitor.didMoveToPath(*current);
}

// --- monitor -----------------------------------------------------------------------------------

MoveToTrashWithoutTrashAccessMonitor::MoveToTrashWithoutTrashAccessMonitor(const QStringList &topFolders, QString trashDirectory,
                                                                           Delegate delegate)
    : m_trash(std::move(trashDirectory)), m_delegate(std::move(delegate))
{
    m_watcher = std::make_unique<platform::FolderWatcher>(
        [this](platform::FolderWatcher *, platform::FolderWatcher::Change, const QString &path) { onChange(path); });
    for (const QString &folder : topFolders) {
        if (admitFolderObject(0, folder))
            m_submonitors.push_back(std::make_unique<SingleDirectory>(*this, folder, 0));
    }
}

MoveToTrashWithoutTrashAccessMonitor::~MoveToTrashWithoutTrashAccessMonitor()
{
    m_alive->store(false);
    m_submonitors.clear();
}

bool MoveToTrashWithoutTrashAccessMonitor::admitFolderObject(int level, const QString &path)
{
    if (level < MaxLevels && m_folderObjects < MaxFolderObjects)
        return true;
    if (!m_boundLogged) {
        m_boundLogged = true;
        qCWarning(lcAppsFolders) << "the Applications folders' tree stops at" << MaxLevels << "levels and" << MaxFolderObjects
                                 << "folders; not entered:" << path;
    }
    return false;
}

void MoveToTrashWithoutTrashAccessMonitor::onChange(const QString &path)
{
    if (SingleDirectory *folder = m_observed.value(path))
        folder->reloadContent();
}

void MoveToTrashWithoutTrashAccessMonitor::didMoveToPath(const QString &path)
{
    ++m_pendingReports;
    std::weak_ptr<std::atomic<bool>> alive = m_alive;
    platform::DispatchQueue::main().asyncAfter(ReportDelayMs, [this, alive, path] {
        const auto a = alive.lock();
        if (!a || !*a)
            return;
        --m_pendingReports;
        // Still there: the Trash was not emptied and the bundle not put back meanwhile.
        if (QFileInfo(path).isDir() && m_delegate)
            m_delegate(path);
    });
}

} // namespace purgo::monitor
