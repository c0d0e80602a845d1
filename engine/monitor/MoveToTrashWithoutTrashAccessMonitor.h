#pragma once

#include "engine/files/FileItemStateFootPrint.h"
#include "platform/Dispatch.h"
#include "platform/FolderWatcher.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <atomic>
#include <functional>
#include <map>
#include <memory>

namespace purgo::monitor {

class MoveToTrashWithoutTrashAccessMonitor;

/// One watched folder of the Applications folders' trees: its plain subfolders (each an object
/// of its own) and the application bundles directly in it, each with the reference it had when
/// first seen. Owned by its parent (a top folder by the monitor).
class MoveToTrashWithoutTrashAccessMonitorSingleDirectory final
{
public:
    MoveToTrashWithoutTrashAccessMonitorSingleDirectory(MoveToTrashWithoutTrashAccessMonitor &monitor, QString path, int level);
    ~MoveToTrashWithoutTrashAccessMonitorSingleDirectory();
    MoveToTrashWithoutTrashAccessMonitorSingleDirectory(const MoveToTrashWithoutTrashAccessMonitorSingleDirectory &) = delete;
    MoveToTrashWithoutTrashAccessMonitorSingleDirectory &operator=(const MoveToTrashWithoutTrashAccessMonitorSingleDirectory &) = delete;

    [[nodiscard]] const QString &path() const { return m_path; }
    [[nodiscard]] int level() const { return m_level; }
    [[nodiscard]] bool isObserved() const { return m_observed; }
    /// The applications of the folder's whole subtree.
    [[nodiscard]] int applicationsCount() const;

    /// Lists the folder again: new subfolders get objects, new bundles references, and what has
    /// gone is checked for a move into the Trash.
    void reloadContent();
    void startObservingIfNeeded();

private:
    friend class MoveToTrashWithoutTrashAccessMonitor;
    struct Moved
    {
        QString path;          // where the moved folder was
        FileReference reference;
    };

    /// Checks every application of the subtree; `ancestor` is the folder that moved with it.
    void reportApplicationsOfSubtree(const Moved &ancestor) const;
    void checkMovedApplication(const QString &lastPath, const FileReference &reference, const Moved *ancestor) const;

    MoveToTrashWithoutTrashAccessMonitor &m_monitor;
    QString m_path;
    int m_level;
    FileReference m_reference;
    bool m_observed = false;
    std::map<QString, std::unique_ptr<MoveToTrashWithoutTrashAccessMonitorSingleDirectory>> m_subdirectories;
    QHash<QString, FileReference> m_applications;
};

/// Finds application bundles moved to the Trash when the Trash itself cannot be listed: it keeps
/// a reference of every bundle in the user's and the system's Applications folders (directly or
/// in plain subfolders; packages, links and backup folders are not entered) and, when one is
/// missing from its folder's new listing, reports where it went if that is inside the Trash,
/// 5.0 s later and only if it is still there. A bundle whose folder moved as a whole is found
/// through that folder's reference. Folders deeper than level 1 are observed only when their
/// subtree held an application when they were made; nothing is listed without an event.
/// The tree stops at `MaxLevels` levels and `MaxFolderObjects` folder objects (logged). Main
/// thread only.
class MoveToTrashWithoutTrashAccessMonitor final
{
public:
    using Delegate = std::function<void(const QString &path)>;

    static constexpr qint64 ReportDelayMs = 5000;
    static constexpr int MaxLevels = 16;
    static constexpr int MaxFolderObjects = 4096;

    /// Watches `topFolders` in this order (the user's Applications folder, then the system's);
    /// moves into `trashDirectory` are reported.
    MoveToTrashWithoutTrashAccessMonitor(const QStringList &topFolders, QString trashDirectory, Delegate delegate);
    ~MoveToTrashWithoutTrashAccessMonitor();
    MoveToTrashWithoutTrashAccessMonitor(const MoveToTrashWithoutTrashAccessMonitor &) = delete;
    MoveToTrashWithoutTrashAccessMonitor &operator=(const MoveToTrashWithoutTrashAccessMonitor &) = delete;

    /// Folder objects alive now.
    [[nodiscard]] int folderObjectCount() const { return m_folderObjects; }
    /// Folder listings made so far (set-up included).
    [[nodiscard]] int listingCount() const { return m_listings; }
    /// Reports waiting for their 5.0 s.
    [[nodiscard]] int pendingReports() const { return m_pendingReports; }
    [[nodiscard]] const QString &trashDirectory() const { return m_trash; }
    [[nodiscard]] const std::vector<std::unique_ptr<MoveToTrashWithoutTrashAccessMonitorSingleDirectory>> &submonitors() const
    {
        return m_submonitors;
    }

private:
    friend class MoveToTrashWithoutTrashAccessMonitorSingleDirectory;

    void didMoveToPath(const QString &path);
    void onChange(const QString &path);
    /// Counts a new folder object; false when the bound is reached.
    bool admitFolderObject(int level, const QString &path);

    QString m_trash;
    Delegate m_delegate;
    std::unique_ptr<platform::FolderWatcher> m_watcher;
    QHash<QString, MoveToTrashWithoutTrashAccessMonitorSingleDirectory *> m_observed;
    std::vector<std::unique_ptr<MoveToTrashWithoutTrashAccessMonitorSingleDirectory>> m_submonitors;
    int m_folderObjects = 0;
    int m_listings = 0;
    int m_pendingReports = 0;
    bool m_boundLogged = false;
    std::shared_ptr<std::atomic<bool>> m_alive = std::make_shared<std::atomic<bool>>(true);
};

} // namespace purgo::monitor
