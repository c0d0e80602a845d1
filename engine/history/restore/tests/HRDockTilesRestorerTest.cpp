// Restored applications go back into the Dock where the removal's backup had them: after the
// nearest earlier tile still there, first when none is; an application already there or not in
// the backup is left alone, and so is every other tile and key. Through the real preferences
// tool, the Dock file holds the tile afterwards.
#include "engine/history/log/tests/LogTestSupport.h"
#include "engine/history/restore/HRDockTilesRestorer.h"
#include "engine/history/restore/tests/RestoreTestSupport.h"
#include "platform/PropertyList.h"
#include "platform/SystemRoot.h"
#include "engine/removal-dock/DockChanger.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

namespace purgo {
namespace {

QVariantMap tile(const QString &name)
{
    return {{QStringLiteral("tile-data"),
             QVariantMap{{QStringLiteral("file-data"),
                          QVariantMap{{QStringLiteral("_CFURLString"), QStringLiteral("/Applications/%1.app").arg(name)},
                                      {QStringLiteral("_CFURLStringType"), 0}}},
                         {QStringLiteral("file-label"), name}}},
            {QStringLiteral("tile-type"), QStringLiteral("file-tile")}};
}

// The name "|" stands for a spacer, a tile with a type but no tile-data.
QVariantMap dockOf(const QStringList &names)
{
    QVariantList tiles;
    for (const QString &name : names)
        tiles.append(name == QLatin1String("|") ? QVariant(QVariantMap{{QStringLiteral("tile-type"), QStringLiteral("spacer-tile")}})
                                                : QVariant(tile(name)));
    return {{DockChanger::PersistentAppsKey, tiles}, {QStringLiteral("tilesize"), qint64(48)}};
}

// Reverses dockOf: an entry without tile-data reads as "|", so {"Mail", "|"} survives the round
// trip. Only the label is compared, not the path.
QStringList namesOf(const QVariantMap &dock)
{
    QStringList names;
    for (const QVariant &entry : dock.value(DockChanger::PersistentAppsKey).toList()) {
        const QVariantMap data = entry.toMap().value(QStringLiteral("tile-data")).toMap();
        names.append(data.isEmpty() ? QStringLiteral("|") : data.value(QStringLiteral("file-label")).toString());
    }
    return names;
}

class HRDockTilesRestorerTest : public test::LogFixture
{
protected:
    // Restored paths are given as resolved under the test's root, while the tiles hold the plain
    // /Applications path. The restorer has to match the two forms for a tile to be found.
    QString app(const QString &name) const { return platform::SystemRoot::resolve(QStringLiteral("/Applications/%1.app").arg(name)); }
};

TEST_F(HRDockTilesRestorerTest, ATileGoesBackAfterItsNearestNeighbourStillThere)
{
    // Each row gives the tiles in the backup, those in the Dock now, the applications restored and
    // the order wanted. With backup Mail, Notes, Tool and Dock Mail, Music, the search back from
    // Tool skips the absent Notes, finds Mail and gives Mail, Tool, Music. In the row with two
    // applications Clock is named first, yet Tool goes in first by backup order and then serves as
    // Clock's neighbour.
    const struct
    {
        const char *name;
        QStringList backup;
        QStringList now;
        QStringList restored;
        QStringList expected;
    } rows[] = {
        {"between its neighbours", {"Mail", "Tool", "Notes"}, {"Mail", "Notes"}, {"Tool"}, {"Mail", "Tool", "Notes"}},
        {"its neighbour left: after the one before", {"Mail", "Notes", "Tool"}, {"Mail", "Music"}, {"Tool"}, {"Mail", "Tool", "Music"}},
        {"the others moved: still after its neighbour", {"Mail", "Tool", "Notes"}, {"Notes", "Music", "Mail"}, {"Tool"},
         {"Notes", "Music", "Mail", "Tool"}},
        {"first in the backup", {"Tool", "Mail"}, {"Mail"}, {"Tool"}, {"Tool", "Mail"}},
        {"after a spacer", {"Mail", "|", "Tool"}, {"Mail", "|"}, {"Tool"}, {"Mail", "|", "Tool"}},
        {"no neighbour left: first", {"Notes", "Tool"}, {"Mail"}, {"Tool"}, {"Tool", "Mail"}},
        {"two, in their order", {"Mail", "Tool", "Clock", "Notes"}, {"Mail", "Notes"}, {"Clock", "Tool"},
         {"Mail", "Tool", "Clock", "Notes"}},
        {"already there: untouched", {"Mail", "Tool"}, {"Tool", "Mail"}, {"Tool"}, {"Tool", "Mail"}},
        {"not in the backup: untouched", {"Mail"}, {"Mail"}, {"Tool"}, {"Mail"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QStringList paths;
        for (const QString &name : row.restored)
            paths.append(app(name));
        const QVariantMap now = dockOf(row.now);
        const HRDockTilesRestorer::Result result = HRDockTilesRestorer::withTilesPutBack(now, dockOf(row.backup), paths);
        EXPECT_EQ(namesOf(result.dock), row.expected);
        EXPECT_EQ(result.dock.value(QStringLiteral("tilesize")), now.value(QStringLiteral("tilesize"))) << "other keys stay";
        // putBack has to be empty exactly when the order is unchanged, as in the rows where the
        // tile is already there or not in the backup.
        EXPECT_EQ(result.putBack.isEmpty(), row.expected == row.now);
    }
}

TEST_F(HRDockTilesRestorerTest, TheDockFileHoldsTheTileAgainThroughThePreferencesTool)
{
    QDir().mkpath(home() + QStringLiteral("/Library/Preferences"));
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldRoot = qgetenv("PURGO_ROOT");
    qputenv("HOME", QFile::encodeName(home()));
    qputenv("PURGO_ROOT", QFile::encodeName(root()));
    test::useRestoreTaskStandIns();
    test::writeRestoreLaunchScript(bundlePath());
    // Keeps the Dock processes of the machine running the tests out of the restore.
    DockChanger::setRunningDocksSource([] { return QList<RunningDock>{}; });
    const QString backup = root() + QStringLiteral("/backup.plist");
    ASSERT_TRUE(platform::PropertyList::writeFile(backup, dockOf({"Mail", "Tool", "Notes"}), platform::PropertyList::Format::Binary));
    ASSERT_TRUE(platform::PropertyList::writeFile(DockChanger::pathToDockPlist(), dockOf({"Mail", "Notes"}),
                                                  platform::PropertyList::Format::Binary));
    // Optional, so that an answer with an empty list can be told from no answer yet.
    std::optional<QStringList> putBack;
    QStringList notPutBack;
    // Three applications with three outcomes: Tool is in the backup and missing from the Dock, so
    // it returns; Gone is not in the readable backup, so it appears in neither list; Clock belongs
    // to a backup that does not exist, so it is reported as not put back.
    HRDockTilesRestorer::putBack({{backup, {app(QStringLiteral("Tool")), app(QStringLiteral("Gone"))}},
                                  {root() + QStringLiteral("/missing.plist"), {app(QStringLiteral("Clock"))}}},
                                 [&](const QStringList &back, const QStringList &notBack) {
                                     putBack = back;
                                     notPutBack = notBack;
                                 });
    ASSERT_TRUE(test::waitUntil([&] { return putBack.has_value(); }, 60000));
    EXPECT_EQ(*putBack, QStringList{app(QStringLiteral("Tool"))});
    EXPECT_EQ(notPutBack, QStringList{app(QStringLiteral("Clock"))}) << "a backup that is gone is said, one the Dock never held is not";
    // Read from disk again, because the lists in the answer only tell what the restorer reports
    // and not what the tool wrote.
    const auto written = platform::PropertyList::readDictionaryFile(DockChanger::pathToDockPlist());
    ASSERT_TRUE(written);
    EXPECT_EQ(namesOf(*written), (QStringList{"Mail", "Tool", "Notes"}));
    DockChanger::setRunningDocksSource({});
    qputenv("HOME", oldHome);
    // Null means the variable was not set before, so it is removed rather than set to an empty
    // value.
    if (oldRoot.isNull())
        qunsetenv("PURGO_ROOT");
    else
        qputenv("PURGO_ROOT", oldRoot);
}

} // namespace
} // namespace purgo
