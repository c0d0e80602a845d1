/*
 * Finds application bundles that leave the Applications folders for the Trash, by following file
 * references and not by listing the Trash. Each admitted top folder gets a tree of folder objects
 * that remember the bundles seen and a reference to each. A change event leads from onChange to
 * reloadContent, which lists the folder again; a bundle missing from the listing is resolved
 * through its reference. If it now lies inside the Trash, didMoveToPath waits and then calls the
 * delegate. The folder objects share the monitor's watcher, its map of watched paths and its
 * object count, so they must die before those do.
 */
#include "monitor/watching/MoveToTrashWithoutTrashAccessMonitor.h"

#include "leftovers/files/PathsGenerator.h"
#include "platform/FileSystem.h"
#include "utilities/ApplicationDirectoryUtils.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>

#include <dirent.h>
#include <sys/stat.h>

#include <optional>

namespace purgo::monitor {

namespace {

Q_LOGGING_CATEGORY(lcAppsFolders, "purgo.monitor.appsfolders")

using SingleDirectory = MoveToTrashWithoutTrashAccessMonitorSingleDirectory;

/// The names in a folder, in listing order; nothing when it cannot be listed.
std::optional<QStringList> listNames(const QString &path)
{
    DIR *dir = ::opendir(QFile::encodeName(path).constData());
    // Failure is kept apart from an empty folder: an empty list would make reloadContent treat all
    // known bundles as gone.
    if (!dir)
        return std::nullopt;
    QStringList names;
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        // Only "." and ".." are skipped; other names with a leading dot stay in.
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        names.append(QFile::decodeName(name));
    }
    ::closedir(dir);
    return names;
}

// The separator is part of the test: with folder "/t", the path "/t/a" passes, while "/t", "/t/"
// and "/t2/a" do not. An empty folder holds nothing.
bool isStrictlyInside(const QString &path, const QString &folder)
{
    return !folder.isEmpty() && path.startsWith(folder + QLatin1Char('/')) && path.size() > folder.size() + 1;
}

} // namespace

// --- folder object -----------------------------------------------------------------------------

SingleDirectory::MoveToTrashWithoutTrashAccessMonitorSingleDirectory(MoveToTrashWithoutTrashAccessMonitor &monitor,
                                                                     QString path, int level)
    : m_monitor(monitor), m_path(std::move(path)), m_level(level), m_reference(FileReference::forPath(m_path))
{
    // Counted before the listing, because reloadContent creates child objects at once and
    // admitFolderObject must already see this one.
    ++m_monitor.m_folderObjects;
    reloadContent();
    // Must follow the listing, which supplies the bundle count this decision rests on.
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
    // Levels 0 and 1 do not need a bundle to be watched; a deeper folder does, anywhere in its
    // subtree.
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
    const std::optional<QStringList> names = listNames(m_path);
    if (!names)
        return; // nothing changes and nothing is reported
    ++m_monitor.m_listings;
    QSet<QString> seen;
    for (const QString &name : *names) {
        const QString full = m_path + QLatin1Char('/') + name;
        struct stat target {};
        // stat follows links, so plain files and broken links drop out here; lstat below tells a
        // link to a folder from a real one.
        if (::stat(QFile::encodeName(full).constData(), &target) != 0 || !S_ISDIR(target.st_mode))
            continue;
        struct stat own {};
        if (::lstat(QFile::encodeName(full).constData(), &own) != 0)
            continue; // its kind cannot be read
        if (PathsGenerator::isBackupDirectoryOrInBackupDirectory(full))
            continue;
        if (S_ISLNK(own.st_mode))
            continue;
        if (!platform::FileSystem::isPackage(full)) {
            seen.insert(full);
            if (m_subdirectories.find(full) == m_subdirectories.end() && m_monitor.admitFolderObject(m_level + 1, full))
                m_subdirectories.emplace(full, std::make_unique<SingleDirectory>(m_monitor, full, m_level + 1));
            continue;
        }
        if (!ApplicationDirectoryUtils::isApplicationAtPath(full))
            continue;
        const FileReference reference = FileReference::forPath(full);
        // Without an identity the bundle could not be recognised after a move.
        if (!reference.identity.isValid())
            continue;
        seen.insert(full);
        if (!m_applications.contains(full))
            m_applications.insert(full, reference);
    }

    for (auto it = m_subdirectories.begin(); it != m_subdirectories.end();) {
        if (seen.contains(it->first)) {
            ++it;
            continue;
        }
        // The folder went (or is no longer a plain folder): its bundles may have gone with it.
        const SingleDirectory &child = *it->second;
        // Must run before the erase, which destroys the child together with the references it
        // holds.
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

// The same ancestor goes down unchanged, so a bundle several folders deep is still measured from
// the folder that left the listing.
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
            // With "/A/Tools" now at "/T/Tools 2", a bundle last seen at "/A/Tools/X.app" gives
            // "/T/Tools 2/X.app". The identity test then rejects a different bundle that happens
            // to have this path.
            const QString candidate = *folderNow + lastPath.mid(ancestor->path.size());
            if (platform::FileSystem::fileIdentity(candidate) == reference.identity)
                current = candidate;
        }
    }
    // A bundle that was deleted or moved elsewhere ends here without a report.
    if (current && isStrictlyInside(*current, m_monitor.m_trash))
        m_monitor.didMoveToPath(*current);
}

// --- monitor -----------------------------------------------------------------------------------

MoveToTrashWithoutTrashAccessMonitor::MoveToTrashWithoutTrashAccessMonitor(const QStringList &topFolders, QString trashDirectory,
                                                                           Delegate delegate)
    : m_trash(std::move(trashDirectory)), m_delegate(std::move(delegate))
{
    // The watcher must exist first: folder objects add their paths to it as they are built.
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
    // Cleared by hand while m_watcher and m_observed still exist, since the folder objects'
    // destructors use both.
    m_submonitors.clear();
}

bool MoveToTrashWithoutTrashAccessMonitor::admitFolderObject(int level, const QString &path)
{
    // The level is that of the object about to be made, so the deepest one allowed is MaxLevels -
    // 1.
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
        // Tested before any member is touched, as the monitor may have been destroyed during the
        // delay.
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
