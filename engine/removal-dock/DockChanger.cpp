/*
 * Takes the tiles of given applications out of the Dock preferences and hands the result to an
 * import task. An editor reads the preferences file once into two copies: edits touch the working
 * copy, and the initial one is kept for comparison. The write-back puts the working copy into a
 * temporary plist and imports it; the validation then compares the initial copy with the file read
 * anew. Write-backs and restores started through the editor share one serial queue and block it
 * until the task answers or the time limit passes. Each import raises a flag that the relaunch
 * step consumes later.
 */
#include "engine/removal-dock/DockChanger.h"

#include "platform/ProcessTable.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "engine/removal-tasks/CustomBashScript.h"
#include "engine/removal-tasks/ScriptObjects.h"
#include "foundation/utilities/FileManagerUtils.h"

#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>
#include <QtCore/QUrl>

#include <mutex>
#include <csignal>
#include <sys/types.h>

Q_LOGGING_CATEGORY(lcDockChanger, "purgo.removal.dock")

namespace purgo {

namespace {

/// The `defaults` tasks of the script catalogue.
class ScriptDockDefaultsTasks final : public DockDefaultsTasks
{
public:
    void exportDockDefaults(const QString &path, std::function<void(bool)> completion) override
    {
        CustomBashScript::runBashTaskToBackupDockDefaultsToPath(path, std::move(completion));
    }
    void importDockDefaults(const QString &path, std::function<void(bool)> completion) override
    {
        CustomBashScript::runBashTaskToSynchronizeDockDefaultsUsingPlistAtPath(path, std::move(completion));
    }
};

// Settings shared by all editors of the process. `lock` guards the two replaceable members; the
// time limit is atomic and is read without it.
struct DockChangerHooks
{
    std::mutex lock;
    std::shared_ptr<DockDefaultsTasks> tasks;
    DockChanger::RunningDocksSource runningDocks;
    std::atomic<qint64> importTimeoutMs = DockChanger::ImportTimeoutMs;
};

DockChangerHooks &dockChangerHooks()
{
    // Built on first use, so callers do not depend on the order in which static objects are
    // initialised.
    static DockChangerHooks hooks;
    return hooks;
}

/// This user's running applications with the Dock's bundle identifier; a quit request is a
/// SIGTERM to the very process that was listed.
QList<RunningDock> runningDocksFromProcessTable()
{
    QList<RunningDock> docks;
    for (const platform::RunningApplicationInfo &app : platform::ProcessTable::runningApplications()) {
        if (app.bundleIdentifier != DockChanger::DockBundleIdentifier)
            continue;
        // Copied into the closure, because the quit request may run after the listing is gone.
        const platform::ProcessInfo process = app.process;
        docks.append({process.applicationName, [process] {
                          // The pid may belong to another process by now, so it is looked up again
                          // and compared before the signal is sent.
                          const auto now = platform::ProcessTable::processInfo(process.pid);
                          return now && now->isSameProcess(process) && ::kill(process.pid, SIGTERM) == 0;
                      }});
    }
    return docks;
}

/// The Dock file read now as a dictionary; nothing when it is missing or not a dictionary.
std::optional<QVariantMap> readDockFile()
{
    const QString path = DockChanger::pathToDockPlist();
    // A missing file passes silently; one that exists but cannot be read as a dictionary is
    // logged.
    if (!QFile::exists(path))
        return std::nullopt;
    auto dictionary = platform::PropertyList::readDictionaryFile(path);
    if (!dictionary) {
        qCWarning(lcDockChanger) << "cannot read the Dock preferences:" << dictionary.error().toString();
        return std::nullopt;
    }
    return std::move(dictionary).value();
}

// The order counts: `removeApplicationWithPath` tries the persistent list before the recent one.
const QStringList &dockListKeys()
{
    static const QStringList keys{DockChanger::PersistentAppsKey, DockChanger::RecentAppsKey};
    return keys;
}

/// The text of a path as the Dock compares it.
QString foldedPath(const QString &path)
{
    // Folding gives all spellings of a path one key, so that paths can be looked up in a `QSet`.
    return path.toCaseFolded();
}

} // namespace

// Leaves both copies empty; `init` fills them. The editor must be owned by a `shared_ptr`, since
// the queued operations call `shared_from_this`, which throws otherwise.
DockChanger::DockChanger(std::shared_ptr<DockDefaultsTasks> tasks)
    : m_tasks(std::move(tasks)), m_removeQueue(RemoveQueueName)
{
}

std::shared_ptr<DockChanger> DockChanger::init(std::shared_ptr<DockDefaultsTasks> tasks)
{
    if (!tasks) {
        // The lock covers only the choice of the tasks; it is released before the preferences file
        // is read.
        DockChangerHooks &hooks = dockChangerHooks();
        std::lock_guard guard(hooks.lock);
        tasks = hooks.tasks ? hooks.tasks : std::make_shared<ScriptDockDefaultsTasks>();
    }
    auto changer = std::make_shared<DockChanger>(std::move(tasks));
    changer->makeDockBarStateCache();
    return changer;
}

const std::shared_ptr<DockChanger> &DockChanger::shared()
{
    static const std::shared_ptr<DockChanger> instance = init();
    return instance;
}

// Reaches editors created later without tasks of their own; an existing editor, the shared one
// included, keeps those it was built with. Null brings the `defaults` scripts back.
void DockChanger::setDefaultTasks(std::shared_ptr<DockDefaultsTasks> tasks)
{
    DockChangerHooks &hooks = dockChangerHooks();
    std::lock_guard guard(hooks.lock);
    hooks.tasks = std::move(tasks);
}

// Looked up at each relaunch, so a change reaches existing editors too. An empty source brings the
// process table back.
void DockChanger::setRunningDocksSource(RunningDocksSource source)
{
    DockChangerHooks &hooks = dockChangerHooks();
    std::lock_guard guard(hooks.lock);
    hooks.runningDocks = std::move(source);
}

void DockChanger::setImportTimeoutForTesting(qint64 milliseconds)
{
    // Negative values count as 0. An import that is already waiting keeps the limit it started
    // with.
    dockChangerHooks().importTimeoutMs = milliseconds > 0 ? milliseconds : ImportTimeoutMs;
}

QString DockChanger::pathToDockPlist()
{
    return platform::SystemRoot::home() + QStringLiteral("/Library/Preferences/com.apple.dock.plist");
}

QHash<QString, QSet<QString>> DockChanger::buildListOfAppsInDock()
{
    // The class queries read only the file, never the shared editor's copies.
    QHash<QString, QSet<QString>> apps;
    // One read serves both lists, so they come from the same state of the file.
    const std::optional<QVariantMap> file = readDockFile();
    for (const QString &key : dockListKeys()) {
        const auto tiles = getDockAppsForKey(key, file);
        if (!tiles)
            continue;
        for (const QVariant &tile : *tiles) {
            // Two copies of an application with one identifier give one key with two paths; the
            // same path in both lists is kept once.
            const auto identifier = getDockAppBundleID(tile);
            const auto path = getDockAppPath(tile);
            if (identifier && path)
                apps[*identifier].insert(*path);
        }
    }
    return apps;
}

bool DockChanger::isHasInDockApplicationWithPath(const QString &path)
{
    for (const QString &key : dockListKeys()) {
        const auto tiles = getDockAppsForKey(key, readDockFile());
        if (tiles && isHasInDockApplicationWithPath(path, *tiles))
            return true;
    }
    return false;
}

void DockChanger::makeDockBarStateCache()
{
    // One read fills both copies, so they start out equal. A later call discards the edits in the
    // working copy but leaves `hasChanges` as it is.
    m_dockDictionary = readDockFile();
    m_initialState = m_dockDictionary;
}

std::optional<QVariantList> DockChanger::getDockAppsForKey(const QString &key, DockStateSource source) const
{
    switch (source) {
    case DockStateSource::DockStateSourceInitial:
        return getDockAppsForKey(key, m_initialState);
    case DockStateSource::DockStateSourceWorking:
        return getDockAppsForKey(key, m_dockDictionary);
    case DockStateSource::DockStateSourceFile:
        return getDockAppsForKey(key, readDockFile());
    }
    return std::nullopt; // a value outside the enumeration selects nothing
}

// Tells "no list" from "empty list": the answer is nothing without a dictionary, without the key
// or with a value of another type, while an empty list is returned as such.
std::optional<QVariantList> DockChanger::getDockAppsForKey(const QString &key, const std::optional<QVariantMap> &dictionary)
{
    if (!dictionary)
        return std::nullopt;
    const QVariant value = dictionary->value(key);
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    return value.toList();
}

bool DockChanger::saveDockApps(const QVariantList &apps, const QString &key)
{
    // Without a working copy the list is dropped. A dictionary made up here would hold this one
    // list and none of the other preferences.
    if (m_dockDictionary)
        m_dockDictionary->insert(key, apps);
    return true;
}

// Follows "tile-data" and "file-data" to a text and its type. Type 0 takes the text as the path,
// type 15 parses it as a URL, and other types have no path here. With type 15, a URL path of
// `/Applications/My%20App.app/` becomes `/Applications/My App.app` before it is mapped to the
// physical root.
std::optional<QString> DockChanger::getDockAppPath(const QVariant &tile)
{
    const QVariantMap tileData = tile.toMap().value(QStringLiteral("tile-data")).toMap();
    const QVariant fileDataValue = tileData.value(QStringLiteral("file-data"));
    // `toMap` on a missing or foreign value gives an empty map, so a tile without "tile-data" ends
    // here as well.
    if (fileDataValue.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap fileData = fileDataValue.toMap();
    const QVariant type = fileData.value(QStringLiteral("_CFURLStringType"));
    const QVariant string = fileData.value(QStringLiteral("_CFURLString"));
    // Booleans are refused by name: `false` would convert to 0 and make the text count as a plain
    // path.
    if (!platform::PropertyList::isNumber(type) || type.typeId() == QMetaType::Bool
        || string.typeId() != QMetaType::QString)
        return std::nullopt;
    QString logical;
    switch (type.toLongLong()) {
    case 0:
        logical = string.toString();
        break;
    case 15: {
        // Strict parsing refuses malformed text instead of repairing it, and a URL without a
        // scheme is refused too.
        const QUrl url(string.toString(), QUrl::StrictMode);
        if (!url.isValid() || url.scheme().isEmpty())
            return std::nullopt;
        logical = url.path(QUrl::FullyDecoded);
        // One trailing slash goes, so that a bundle's URL matches the bundle path; the root `/`
        // alone is kept.
        if (logical.size() > 1 && logical.endsWith(QLatin1Char('/')))
            logical.chop(1);
        break;
    }
    default:
        return std::nullopt;
    }
    if (logical.isEmpty())
        return std::nullopt;
    // The stored text is compared as it stands apart from the root it lives under: a trailing
    // slash stays (the root mapping would clean it away).
    QString physical = platform::SystemRoot::toPhysical(logical);
    // So a type 0 text `/Applications/Foo.app/` keeps its slash and `isSamePath` finds it
    // different from `/Applications/Foo.app`, while the same path stored as type 15 matches.
    if (logical.size() > 1 && logical.endsWith(QLatin1Char('/')) && !physical.endsWith(QLatin1Char('/')))
        physical.append(QLatin1Char('/'));
    return physical;
}

std::optional<QString> DockChanger::getDockAppBundleID(const QVariant &tile)
{
    const QVariant identifier =
        tile.toMap().value(QStringLiteral("tile-data")).toMap().value(QStringLiteral("bundle-identifier"));
    if (identifier.typeId() != QMetaType::QString)
        return std::nullopt;
    return identifier.toString();
}

bool DockChanger::isSpaceItem(const QVariant &tile)
{
    const QVariant type = tile.toMap().value(QStringLiteral("tile-type"));
    // A substring match, so "small-spacer-tile" counts as well as "spacer-tile".
    return type.typeId() == QMetaType::QString && type.toString().contains(QStringLiteral("spacer-tile"));
}

bool DockChanger::isSamePath(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool DockChanger::isHasInDockApplicationWithPath(const QString &path, const QVariantList &tiles)
{
    for (const QVariant &tile : tiles) {
        const auto tilePath = getDockAppPath(tile);
        if (tilePath && isSamePath(*tilePath, path))
            return true;
    }
    return false;
}

void DockChanger::removeApplicationWithPath(const QString &path)
{
    for (const QString &key : dockListKeys()) {
        const auto tiles = getDockAppsForKey(key, DockStateSource::DockStateSourceWorking);
        if (!tiles)
            continue;
        // The list is rebuilt, not edited in place: kept tiles retain their order and content, and
        // the source stays intact for the check below.
        QVariantList kept;
        kept.reserve(tiles->size());
        bool dropped = false;
        for (const QVariant &tile : *tiles) {
            // A tile whose path cannot be read (a folder, a web link, a kind we do not know) is
            // not the application's: it stays.
            const auto tilePath = getDockAppPath(tile);
            if (!isSpaceItem(tile) && tilePath && isSamePath(*tilePath, path)) {
                dropped = true;
                // Nothing clears this flag again, so `hasChanges` stays true after a write-back.
                m_hasChanges = true;
                continue;
            }
            kept.append(tile);
        }
        // One list per call: the next list is left for another call once this one changed.
        if (dropped && isValidRemovalOfApp(path, kept, *tiles)) {
            (void)saveDockApps(kept, key);
            return;
        }
    }
}

void DockChanger::removeApplicationFromEveryListWithPath(const QString &path)
{
    // One call per list. For an application in both lists, the first call clears the persistent
    // list and returns; the second finds nothing there and goes on to the recent list. Further
    // calls change nothing.
    for (qsizetype i = 0; i < dockListKeys().size(); ++i)
        removeApplicationWithPath(path);
}

// A removal that found no tile in `source` is invalid too, not just one that left a tile behind.
bool DockChanger::isValidRemovalOfApp(const QString &path, const QVariantList &result, const QVariantList &source)
{
    return isHasInDockApplicationWithPath(path, source) && !isHasInDockApplicationWithPath(path, result);
}

std::optional<QVariantMap> DockChanger::appDictsInDock(DockStateSource source) const
{
    // Read once before the loop, so both lists show the same state; the other sources do not touch
    // the disk.
    const std::optional<QVariantMap> file =
        source == DockStateSource::DockStateSourceFile ? readDockFile() : std::optional<QVariantMap>();
    QVariantMap lists;
    for (const QString &key : dockListKeys()) {
        std::optional<QVariantList> tiles;
        switch (source) {
        case DockStateSource::DockStateSourceInitial:
            tiles = getDockAppsForKey(key, m_initialState);
            break;
        case DockStateSource::DockStateSourceWorking:
            tiles = getDockAppsForKey(key, m_dockDictionary);
            break;
        case DockStateSource::DockStateSourceFile:
            tiles = getDockAppsForKey(key, file);
            break;
        }
        if (tiles)
            lists.insert(key, *tiles);
    }
    // Also the result for a source outside the enumeration, since no case fills `tiles` then.
    if (lists.isEmpty())
        return std::nullopt;
    return lists;
}

// Merges both lists: a path tiled in each counts once, and a missing dictionary gives an empty
// set.
QSet<QString> DockChanger::allPathsForDictionary(const std::optional<QVariantMap> &dictionary)
{
    QSet<QString> paths;
    for (const QString &key : dockListKeys()) {
        const auto tiles = getDockAppsForKey(key, dictionary);
        if (!tiles)
            continue;
        for (const QVariant &tile : *tiles) {
            if (const auto path = getDockAppPath(tile))
                paths.insert(*path);
        }
    }
    return paths;
}

QSet<QString> DockChanger::pathsBeforeRemove() const
{
    return allPathsForDictionary(appDictsInDock(DockStateSource::DockStateSourceInitial));
}

// Reads the file and not the working copy, so the check sees what the import left behind.
QSet<QString> DockChanger::pathsAfterRemove() const
{
    return allPathsForDictionary(appDictsInDock(DockStateSource::DockStateSourceFile));
}

// Compares the paths before and after as sets. With A, B and C before, and A and D given, D had no
// tile, so one path should go: B and C afterwards is a success (2 = 3 - 1), while C alone calls
// for a restore. If A is still there and nothing new appeared, A is answered as not removed.
DockBarIconRemoveValidationResult DockChanger::validateDockBarIconsRemoval(const QStringList &paths) const
{
    // Paths compare as the editor compares them everywhere: whole, letter case ignored.
    QSet<QString> before;
    for (const QString &path : pathsBeforeRemove())
        before.insert(foldedPath(path));
    QSet<QString> after;
    for (const QString &path : pathsAfterRemove())
        after.insert(foldedPath(path));

    QStringList notRemoved;
    QSet<QString> removedFromBefore; // given paths that had a tile when the removal began
    for (const QString &path : paths) {
        const QString folded = foldedPath(path);
        if (after.contains(folded))
            notRemoved.append(path);
        // A set, so a path given twice or in another letter case lowers the expected count only
        // once.
        if (before.contains(folded))
            removedFromBefore.insert(folded);
    }
    // Checked before the icons that stayed: a tile that was not there at the start calls for a
    // restore even when `notRemoved` has entries.
    for (const QString &path : after) {
        if (!before.contains(path))
            return DockBarIconRemoveValidationResult::dockBarShouldBeRestored();
    }
    if (notRemoved.isEmpty()) {
        // An application whose tile was gone already takes nothing away from the expected count.
        return after.size() == before.size() - removedFromBefore.size()
                   ? DockBarIconRemoveValidationResult::success()
                   : DockBarIconRemoveValidationResult::dockBarShouldBeRestored();
    }
    return DockBarIconRemoveValidationResult::notRemovedAppsFinded(notRemoved);
}

void DockChanger::applyChanges(const platform::DispatchQueue &queue, std::function<void(bool)> completion)
{
    // Keeps the editor alive until the job is done. The job reads the working copy when it runs,
    // not at this call, so the caller must leave the editor alone until the completion.
    auto self = shared_from_this();
    m_removeQueue.async([self, queue, completion = std::move(completion)] {
        const bool ok = self->saveDock(self->m_dockDictionary);
        queue.async([completion, ok] {
            if (completion)
                completion(ok);
        });
    });
}

bool DockChanger::saveDock(const std::optional<QVariantMap> &dictionary)
{
    // Reached when the preferences could not be read at creation. It fails before any import, so
    // the relaunch flag stays as it was.
    if (!dictionary)
        return false;
    const QString path = FileManagerUtils::getTempFilePathWithExt(QStringLiteral("plist"));
    if (path.isEmpty())
        return false;
    auto written = platform::PropertyList::writeFile(path, *dictionary, platform::PropertyList::Format::Binary);
    if (!written) {
        qCWarning(lcDockChanger) << "cannot write the Dock preferences:" << written.error().toString();
        return false;
    }
    // `true` hands the temporary file over: the import removes it, right away or when a late
    // answer comes.
    return importDockStateFromPlist(path, true);
}

// Turns the asynchronous task into a blocking call. It must not run on a thread the task needs for
// its answer, or it waits until the limit passes.
bool DockChanger::importDockStateFromPlist(const QString &path, bool temporary)
{
    struct Outcome
    {
        platform::DispatchSemaphore done;
        std::atomic<bool> ok = false;
        std::mutex lock;
        bool abandoned = false; // guarded by `lock`
    };
    // Shared with the task: after a time-out its late answer lands here, not on our stack. The
    // temporary file stays until the tool is done with it: removed under a running import, the
    // import would fail after the time-out was already reported.
    const auto outcome = std::make_shared<Outcome>();
    m_tasks->importDockDefaults(path, [outcome, path, temporary](bool ok) {
        std::lock_guard guard(outcome->lock);
        outcome->ok = ok;
        // After a time-out nobody waits any more, so the late answer has to remove the file.
        if (outcome->abandoned && temporary)
            (void)QFile::remove(path);
        outcome->done.signal(); // under the lock: a waiter that timed out sees it once it holds the lock
    });
    const qint64 limit = dockChangerHooks().importTimeoutMs;
    bool answered = outcome->done.wait(limit);
    // Set whatever the outcome: an import that outlives the time limit may still change the
    // preferences.
    m_bIsNeedRelaunchDock = true;
    if (!answered) {
        // The lock settles who removes the file. Either the answer is in and this side does it
        // below, or `abandoned` is set first and the late answer does it.
        std::lock_guard guard(outcome->lock);
        // The answer may have come between the wait's end and the lock.
        answered = outcome->done.wait(0);
        if (!answered) {
            outcome->abandoned = true;
            qCWarning(lcDockChanger) << "the Dock preferences import did not finish within" << limit << "ms";
            return false;
        }
    }
    if (temporary)
        (void)QFile::remove(path);
    return outcome->ok;
}

void DockChanger::makeDockBackup(const QString &path, std::function<void(bool)> completion)
{
    // Started directly and not on the editor's queue, so it is not ordered against pending
    // write-backs: wait for its completion before changing the Dock. The wrapper permits an empty
    // completion.
    m_tasks->exportDockDefaults(path, [completion = std::move(completion)](bool ok) {
        if (completion)
            completion(ok);
    });
}

void DockChanger::restoreDockFromBackupFile(const QString &path, std::function<void()> completion)
{
    // The import runs with `temporary` false, so the backup file survives. Its result is not
    // passed on: the completion tells that the attempt is over, not that it succeeded.
    auto self = shared_from_this();
    m_removeQueue.async([self, path, completion = std::move(completion)] {
        (void)self->importDockStateFromPlist(path);
        platform::onMain([completion] {
            if (completion)
                completion();
        });
    });
}

void DockChanger::relaunchDockIfNeededWithDelayedTasks(CompoundBashScript &delayedTasks, bool useScript,
                                                       const std::function<void()> &completion)
{
    // Tests and clears the flag in one step, so two calls after one import do not both relaunch
    // the Dock. A later import raises it again.
    if (!m_bIsNeedRelaunchDock.exchange(false)) {
        if (completion)
            completion();
        return;
    }
    // Copied under the lock but called outside it, so a source that uses the hooks itself cannot
    // deadlock.
    RunningDocksSource source;
    {
        DockChangerHooks &hooks = dockChangerHooks();
        std::lock_guard guard(hooks.lock);
        source = hooks.runningDocks;
    }
    const QList<RunningDock> docks = source ? source() : runningDocksFromProcessTable();
    QStringList names;
    for (const RunningDock &dock : docks) {
        // With `useScript` no process is asked, and each name goes to the script. A Dock without a
        // `terminate` function counts as one that refused.
        if (!useScript && dock.terminate && dock.terminate())
            continue;
        names.append(dock.localizedName);
    }
    if (!names.isEmpty())
        delayedTasks.append(PkillBashScript::initWithProcesses(names));
    if (completion)
        completion();
}

} // namespace purgo
