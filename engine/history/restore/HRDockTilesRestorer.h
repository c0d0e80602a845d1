#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <functional>

namespace purgo {

/// Puts restored applications back into the Dock, each where the Dock backup that its removal
/// logged had it: right after the nearest tile before it there that the Dock still holds, or
/// first when the Dock holds none of those. An application the Dock already shows, or that the
/// backup did not show, is left as it is; every other tile and key stays untouched.
///
///     HRDockTilesRestorer::putBack({{session.dockBackup, {restoredAppPath}}}, [](QStringList back, QStringList notBack) { ... });
class HRDockTilesRestorer final
{
public:
    HRDockTilesRestorer() = delete;

    /// A removal's Dock backup (the file its log names) and its applications that came back.
    struct Backup
    {
        QString backupPath;
        QStringList applications; // physical bundle paths
    };

    struct Result
    {
        QVariantMap dock;
        QStringList putBack; // the applications whose tile went back, in order
    };
    /// `current` (the Dock's preferences) with the tiles of `applications` that `backup` (the
    /// preferences saved before the removal) holds in its "persistent-apps" put back there.
    [[nodiscard]] static Result withTilesPutBack(const QVariantMap &current, const QVariantMap &backup,
                                                 const QStringList &applications);

    /// Reads the backups and the Dock's preferences, writes them back once when a tile went back
    /// and relaunches the Dock; `completion` gets, on the main queue, the applications put back
    /// and those whose tile could not go back (their backup or the Dock's preferences could not
    /// be read, or not written).
    static void putBack(const QList<Backup> &backups,
                        std::function<void(const QStringList &putBack, const QStringList &notPutBack)> completion);
};

} // namespace purgo
