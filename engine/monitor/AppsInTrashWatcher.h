#pragma once

#include "engine/monitor/MoveToTrashWithoutTrashAccessMonitor.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/FolderWatcher.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <atomic>
#include <functional>
#include <memory>

namespace purgo::monitor {

/// Watches one folder (the Trash) and reports every application bundle that appears in it:
/// a change schedules a refresh 2.0 s after the last change; the refresh lists the folder's
/// direct entries again; an added bundle is reported at once, an added folder is searched
/// 2.0 s later on a worker (at most `MaxSearchDepth` levels and `MaxSearchEntries` entries,
/// never entering packages, backup folders or links) and the bundles found are reported on the
/// main thread in the walk's order. Removed entries are ignored. Nothing is listed without an
/// event.
class DirectoryWatcher final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DirectoryWatcher)

public:
    using AppFound = std::function<void(const QString &bundlePath)>;

    static constexpr qint64 RefreshDelayMs = 2000;
    static constexpr qint64 SearchDelayMs = 2000;
    static constexpr int MaxSearchDepth = 64;
    static constexpr int MaxSearchEntries = 100000;

    /// Lists `path` now and starts watching it; a missing folder gives no watch.
    DirectoryWatcher(QString path, AppFound delegate, platform::DispatchQueue mainQueue = platform::DispatchQueue::main(),
                     platform::DispatchQueue worker = platform::DispatchQueue::global(platform::QualityOfService::Utility));
    ~DirectoryWatcher() override;

    [[nodiscard]] const QString &getPath() const { return m_sPath; }
    [[nodiscard]] bool isWatching() const { return m_bIsWatching; }
    /// How often the folder was listed (its set-up included).
    [[nodiscard]] int listingCount() const { return m_listings; }
    /// Folder searches started and not yet reported back (tests wait for 0).
    [[nodiscard]] int pendingSearches() const { return m_pendingSearches; }

    /// Lists the folder again and handles what was added.
    void updateDirContent();
    /// The bundles at any depth of `path`, outermost only, in breadth-first order (any thread).
    [[nodiscard]] static QStringList searchFolderForApps(const QString &path);
    /// A folder that is an application bundle and lies inside no other bundle.
    [[nodiscard]] static bool isTopLevelApp(const QString &path);

private:
    void onChange();
    void onAddedEntry(const QString &fullPath, bool isDir);
    void checkFolderForAppsWithPath(const QString &path);

    QString m_sPath;
    AppFound m_pDelegate;
    platform::DispatchQueue m_main;
    platform::DispatchQueue m_worker;
    std::unique_ptr<platform::FolderWatcher> m_pKQueue;
    bool m_bIsWatching = false;
    bool m_listed = false;
    QHash<QByteArray, bool> m_entries; // file-system name -> is a real folder, as of the last listing
    platform::DelayedTask m_pendingRefresh;
    int m_listings = 0;
    int m_pendingSearches = 0;
    std::shared_ptr<std::atomic<bool>> m_alive = std::make_shared<std::atomic<bool>>(true);
};

/// Finds application bundles moved to the Trash and hands each accepted one to the listener.
/// With full disk access it watches the Trash (`DirectoryWatcher`); without it the Trash cannot
/// be listed, and it watches the Applications folders instead
/// (`MoveToTrashWithoutTrashAccessMonitor`).
class AppsInTrashWatcher final
{
public:
    using Listener = std::function<void(const platform::BundlePtr &bundle)>;

    /// `fullAccess` chooses the strategy, once. `applicationsFolders` (without access): the
    /// folders to watch, empty for the user's and the system's Applications folders.
    AppsInTrashWatcher(Listener listener, bool fullAccess, const QString &trashDirectory,
                       const QStringList &applicationsFolders = {});

    /// The bundle when `path` is an application bundle of its own (not inside another bundle)
    /// with an identifier that is not a system one; else null.
    [[nodiscard]] static platform::BundlePtr isReallyAppBundlePath(const QString &path);

    void onAppMovedToTrash(const QString &path);
    [[nodiscard]] DirectoryWatcher *trashWatcher() const { return m_pTrashWatcher.get(); }
    [[nodiscard]] MoveToTrashWithoutTrashAccessMonitor *monitor() const { return m_monitor.get(); }

private:
    Listener m_pListener;
    std::unique_ptr<DirectoryWatcher> m_pTrashWatcher;
    std::unique_ptr<MoveToTrashWithoutTrashAccessMonitor> m_monitor;
};

} // namespace purgo::monitor
