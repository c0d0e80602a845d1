/*
 * Merges application tiles from saved Dock preferences into the present ones, without touching
 * what was changed since. The merge itself works on plain maps and has no side effects; `putBack`
 * wraps it with reading and writing on the `DockChanger`'s queue, then goes to the main queue for
 * the relaunch and the completion. All backups are merged into one state, which is written at most
 * once.
 */
#include "engine/history/restore/HRDockTilesRestorer.h"

#include "platform/Dispatch.h"
#include "platform/PropertyList.h"
#include "engine/removal-dock/DockChanger.h"
#include "engine/removal-tasks/BashTask.h"
#include "engine/removal-tasks/ScriptObjects.h"

#include <QtCore/QLoggingCategory>

#include <memory>

#include <utility>

namespace purgo {

namespace {

Q_LOGGING_CATEGORY(lcDockTiles, "purgo.history.docktiles")

/// The index of the tile of `path` in `tiles`, or -1.
qsizetype indexOfApplication(const QVariantList &tiles, const QString &path)
{
    // The first match wins. Paths are compared with `isSamePath`, not as plain strings, and tiles
    // without an application path are passed over.
    for (qsizetype i = 0; i < tiles.size(); ++i) {
        const std::optional<QString> tilePath = DockChanger::getDockAppPath(tiles.at(i));
        if (tilePath && DockChanger::isSamePath(*tilePath, path))
            return i;
    }
    return -1;
}

/// Whether `tiles` holds `tile` itself (the same tile, by its path, or the same spacer).
qsizetype indexOfTile(const QVariantList &tiles, const QVariant &tile)
{
    if (const std::optional<QString> path = DockChanger::getDockAppPath(tile))
        return indexOfApplication(tiles, *path);
    // A tile without an application path is compared as a whole value.
    return tiles.indexOf(tile);
}

} // namespace

HRDockTilesRestorer::Result HRDockTilesRestorer::withTilesPutBack(const QVariantMap &current, const QVariantMap &backup,
                                                                  const QStringList &applications)
{
    Result result{current, {}};
    // A missing key gives an empty list, so nothing is found in the backup and the present Dock
    // comes back unchanged.
    const QVariantList before = backup.value(DockChanger::PersistentAppsKey).toList();
    QVariantList tiles = current.value(DockChanger::PersistentAppsKey).toList();
    for (const QString &application : applications) {
        const qsizetype was = indexOfApplication(before, application);
        if (was < 0 || indexOfApplication(tiles, application) >= 0)
            continue;
        // After the nearest tile before it that is still there; first when none is.
        qsizetype at = 0;
        // With [A, B, C, D] in the backup, [A, D] in the Dock and C to put back, B is not found
        // and A is at 0, so C goes in at 1: [A, C, D]. If B came back before it, C finds B at 1
        // and goes in at 2.
        for (qsizetype previous = was - 1; previous >= 0; --previous) {
            if (const qsizetype there = indexOfTile(tiles, before.at(previous)); there >= 0) {
                at = there + 1;
                break;
            }
        }
        tiles.insert(at, before.at(was));
        result.putBack.append(application);
    }
    // The key is written only when a tile went back, so a Dock without that key does not gain an
    // empty list.
    if (!result.putBack.isEmpty())
        result.dock.insert(DockChanger::PersistentAppsKey, tiles);
    return result;
}

void HRDockTilesRestorer::putBack(const QList<Backup> &backups,
                                  std::function<void(const QStringList &putBack, const QStringList &notPutBack)> completion)
{
    const std::shared_ptr<DockChanger> dock = DockChanger::init();
    dock->removeQueue().async([dock, backups, completion] {
        QStringList putBack;
        QStringList notPutBack;
        const std::optional<QVariantMap> &current = dock->dockDictionary();
        if (!current) {
            qCWarning(lcDockTiles) << "the Dock's preferences cannot be read; no tile goes back";
            for (const Backup &backup : backups)
                notPutBack += backup.applications;
        } else {
            QVariantMap state = *current;
            // Each backup is merged into the state the earlier ones left, so a tile named by two
            // backups goes in once. An application that is already shown, or that its backup
            // lacks, ends up in neither list.
            for (const Backup &backup : backups) {
                const platform::Result<QVariantMap> saved = platform::PropertyList::readDictionaryFile(backup.backupPath);
                if (!saved) {
                    qCWarning(lcDockTiles) << "the Dock backup of a restored removal cannot be read:" << backup.backupPath;
                    notPutBack += backup.applications;
                    continue;
                }
                Result next = withTilesPutBack(state, *saved, backup.applications);
                state = std::move(next.dock);
                putBack += next.putBack;
            }
            // A failed write moves every application to `notPutBack` and leaves `putBack` empty,
            // which also skips the relaunch below.
            if (!putBack.isEmpty() && !dock->saveDock(state)) {
                qCWarning(lcDockTiles) << "the Dock's preferences could not be written; no tile went back";
                notPutBack += std::exchange(putBack, {});
            }
        }
        platform::onMain([dock, putBack, notPutBack, completion] {
            if (!putBack.isEmpty()) {
                auto relaunch = std::make_shared<CompoundBashScript>();
                dock->relaunchDockIfNeededWithDelayedTasks(*relaunch, true, [] {});
                if (!relaunch->isEmpty()) {
                    BashTaskFactory factory(relaunch);
                    factory.forceAppleScriptStart = true;
                    // The empty completion is there for its capture: it holds the `DockChanger`
                    // for as long as the task holds the completion.
                    factory.completion = [dock](const BashTaskExecutionResult &) {};
                    (void)factory.start();
                }
            }
            if (completion)
                completion(putBack, notPutBack);
        });
    });
}

} // namespace purgo
