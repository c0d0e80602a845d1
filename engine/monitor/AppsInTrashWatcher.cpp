/*
 * Turns changes in one Trash folder into reports of application bundles that arrived there. A
 * change event leads to a delayed refresh, which compares a new listing with the last one; an
 * added bundle goes straight to the delegate, while an added plain folder is walked on the worker
 * and its finds come back through the main queue. A shared alive flag lets queued tasks notice
 * that the watcher is gone. The outer class picks this route or the Applications folders' monitor
 * once, at construction, and both end in the same filter before the listener is called.
 */
#include "engine/monitor/AppsInTrashWatcher.h"

#include "engine/leftovers-engine/BundleExcludeList.h"
#include "engine/monitor/FolderEntries.h"
#include "engine/files/PathsGenerator.h"
#include "platform/FileSystem.h"
#include "foundation/utilities/ApplicationDirectoryUtils.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>

#include <algorithm>
#include <deque>

namespace purgo::monitor {

namespace {

Q_LOGGING_CATEGORY(lcTrashWatcher, "purgo.monitor.trashwatcher")

bool isPackageName(const QString &name)
{
    // The dot must not come first: "Foo.app" gives 3 and the extension "app" is tested, while
    // ".app" gives 0 and counts as a plain folder.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 && platform::FileSystem::isPackageExtension(name.mid(dot + 1));
}

/// The direct entries of a folder: file-system name -> a real folder (links are not followed).
/// Nothing when the folder cannot be listed. Names stay bytes: a refresh of a large Trash
/// decodes only what was added.
std::optional<QHash<QByteArray, bool>> listRawEntries(const QString &path, qsizetype expected = 0)
{
    QHash<QByteArray, bool> entries;
    entries.reserve(expected);
    // The name is valid only during the callback, so QByteArray(name) takes a copy of the bytes.
    if (!forEachFolderEntry(path, [&entries](const char *name, bool isRealFolder) { entries.insert(QByteArray(name), isRealFolder); }))
        return std::nullopt;
    return entries;
}

/// The same with decoded names.
std::optional<QHash<QString, bool>> listEntries(const QString &path)
{
    const auto raw = listRawEntries(path);
    if (!raw)
        return std::nullopt;
    QHash<QString, bool> entries;
    entries.reserve(raw->size());
    for (auto it = raw->cbegin(); it != raw->cend(); ++it)
        entries.insert(QFile::decodeName(it.key()), it.value());
    return entries;
}

} // namespace

DirectoryWatcher::DirectoryWatcher(QString path, AppFound delegate, platform::DispatchQueue mainQueue,
                                   platform::DispatchQueue worker)
    : m_sPath(std::move(path)), m_pDelegate(std::move(delegate)), m_main(std::move(mainQueue)), m_worker(std::move(worker))
{
    // This first listing is the baseline: what is already in the folder is never reported. If it
    // fails, m_listed stays false and the first refresh that succeeds becomes the baseline
    // instead.
    if (auto entries = listRawEntries(m_sPath)) {
        ++m_listings;
        m_entries = std::move(*entries);
        m_listed = true;
    }
    m_pKQueue = std::make_unique<platform::FolderWatcher>(
        [this](platform::FolderWatcher *, platform::FolderWatcher::Change, const QString &) { onChange(); });
    m_bIsWatching = m_pKQueue->addPath(m_sPath);
}

DirectoryWatcher::~DirectoryWatcher()
{
    // Tasks already queued hold only a weak pointer to this flag, so they find it expired or false
    // and leave the watcher's members alone.
    m_alive->store(false);
    m_pendingRefresh.cancel();
}

void DirectoryWatcher::onChange()
{
    // Each event restarts the wait, so a burst costs one listing: changes at 0.0, 0.5 and 1.5 s
    // give a single refresh at 3.5 s.
    m_pendingRefresh.cancel();
    std::weak_ptr<std::atomic<bool>> alive = m_alive;
    m_pendingRefresh = m_main.asyncAfter(RefreshDelayMs, [this, alive] {
        if (const auto a = alive.lock(); a && *a)
            updateDirContent();
    });
}

void DirectoryWatcher::updateDirContent()
{
    auto entries = listRawEntries(m_sPath, m_entries.size() + 16);
    if (!entries)
        return; // the tree stays as it was
    ++m_listings;
    // The old listing is moved out for the comparison and the new one is kept at once. With {a, b}
    // before and {b, c} now, only c is handled; an entry renamed within the folder counts as added
    // under its new name.
    const QHash<QByteArray, bool> before = std::exchange(m_entries, std::move(*entries));
    const bool first = !m_listed;
    m_listed = true;
    if (first)
        return;
    QList<std::pair<QString, bool>> added;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        if (!before.contains(it.key()))
            added.append({QFile::decodeName(it.key()), it.value()});
    }
    // QHash has no defined order, so sorting by name makes the order of reports repeatable.
    std::sort(added.begin(), added.end());
    for (const auto &[name, isDir] : std::as_const(added))
        onAddedEntry(m_sPath + QLatin1Char('/') + name, isDir);
}

bool DirectoryWatcher::isTopLevelApp(const QString &path)
{
    return ApplicationDirectoryUtils::isApplicationAtPath(path) && !ApplicationDirectoryUtils::parentBundlePathForPath(path);
}

void DirectoryWatcher::onAddedEntry(const QString &fullPath, bool isDir)
{
    if (isDir && isTopLevelApp(fullPath)) {
        if (m_pDelegate)
            m_pDelegate(fullPath);
        return;
    }
    // Files and links stop here, since isDir is true for real folders only.
    if (!isDir)
        return;
    // Counted before the delay, so pendingSearches() covers the wait as well as the walk; the
    // reply on the main queue takes it back.
    ++m_pendingSearches;
    std::weak_ptr<std::atomic<bool>> alive = m_alive;
    m_main.asyncAfter(SearchDelayMs, [this, alive, fullPath] {
        if (const auto a = alive.lock(); a && *a)
            checkFolderForAppsWithPath(fullPath);
    });
}

void DirectoryWatcher::checkFolderForAppsWithPath(const QString &path)
{
    std::weak_ptr<std::atomic<bool>> alive = m_alive;
    platform::DispatchQueue main = m_main;
    // The walk uses only the captured path and a static method, never a member, so the watcher may
    // be destroyed while it runs. Only the reply touches members, after checking the flag.
    m_worker.async([this, alive, main, path] {
        const QStringList found = searchFolderForApps(path);
        main.async([this, alive, found] {
            const auto a = alive.lock();
            if (!a || !*a)
                return;
            --m_pendingSearches;
            for (const QString &app : found) {
                if (m_pDelegate)
                    m_pDelegate(app);
            }
        });
    });
}

QStringList DirectoryWatcher::searchFolderForApps(const QString &path)
{
    QStringList found;
    if (PathsGenerator::isBackupDirectoryOrInBackupDirectory(path))
        return found;
    // Breadth-first walk: `level` holds the folders of the current depth and `next` collects those
    // one deeper.
    std::deque<QString> level{path};
    int depth = 0;
    int entries = 0;
    while (!level.empty() && depth < MaxSearchDepth) {
        std::deque<QString> next;
        for (const QString &folder : level) {
            const auto children = listEntries(folder);
            if (!children)
                continue;
            QStringList names = children->keys();
            names.sort();
            for (const QString &name : std::as_const(names)) {
                // Files count towards the bound too, because the count comes before the folder
                // test. Entry 100001 ends the walk, and the bundles found so far are still
                // returned.
                if (++entries > MaxSearchEntries) {
                    qCWarning(lcTrashWatcher) << "folder search of" << path << "stopped after" << MaxSearchEntries << "entries";
                    return found;
                }
                if (!children->value(name))
                    continue;
                const QString child = folder + QLatin1Char('/') + name;
                // A bundle found is not queued for the next level, which keeps the result to
                // outermost bundles. Other packages and backup folders are not entered either.
                if (isTopLevelApp(child))
                    found.append(child);
                else if (!isPackageName(name) && !PathsGenerator::isBackupDirectoryOrInBackupDirectory(child))
                    next.push_back(child);
            }
        }
        level = std::move(next);
        ++depth;
    }
    // Folders are left over only when the depth bound ended the loop.
    if (!level.empty())
        qCWarning(lcTrashWatcher) << "folder search of" << path << "stopped at" << MaxSearchDepth << "levels";
    return found;
}

AppsInTrashWatcher::AppsInTrashWatcher(Listener listener, bool fullAccess, const QString &trashDirectory,
                                       const QStringList &applicationsFolders)
    : m_pListener(std::move(listener))
{
    if (fullAccess) {
        m_pTrashWatcher = std::make_unique<DirectoryWatcher>(trashDirectory,
                                                             [this](const QString &path) { onAppMovedToTrash(path); });
        return;
    }
    qCInfo(lcTrashWatcher) << "no full disk access: the Applications folders are watched instead of the Trash";
    const QStringList folders = applicationsFolders.isEmpty()
        ? QStringList{PathsGenerator::GetInstance().buildUserApplicationsDirectory(),
                      PathsGenerator::GetInstance().buildSystemApplicationsDirectory()}
        : applicationsFolders;
    m_monitor = std::make_unique<MoveToTrashWithoutTrashAccessMonitor>(folders, trashDirectory,
                                                                       [this](const QString &path) { onAppMovedToTrash(path); });
}

platform::BundlePtr AppsInTrashWatcher::isReallyAppBundlePath(const QString &path)
{
    if (!DirectoryWatcher::isTopLevelApp(path))
        return nullptr;
    platform::BundlePtr bundle = platform::Bundle::atPath(path);
    // A bundle without an identifier cannot be checked against the system list, so it is rejected
    // first.
    if (!bundle || bundle->bundleIdentifier().isEmpty())
        return nullptr;
    // Asked as the main program asks: system applications count unless the user shows them.
    if (BundleExcludeList::GetInstance().isSystemBundleID(bundle->bundleIdentifier()))
        return nullptr;
    return bundle;
}

void AppsInTrashWatcher::onAppMovedToTrash(const QString &path)
{
    // Both strategies report after a delay, so the bundle is read from disk here, at the time of
    // the report.
    if (const platform::BundlePtr bundle = isReallyAppBundlePath(path); bundle && m_pListener)
        m_pListener(bundle);
}

} // namespace purgo::monitor
