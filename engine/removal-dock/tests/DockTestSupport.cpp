/*
 * Plays the Dock's preferences for the tests: builders make tile dictionaries, the fake tasks copy
 * the Dock's property list to and from a backup file, and the fixture writes and reads that list
 * directly. The fake finds the list through DockChanger while the fixture builds its path from
 * home(), so both must name the same file for a test to see an import's effect. The hooks set on
 * DockChanger are static and outlast a test, which is why the fixture resets them.
 */
#include "engine/removal-dock/tests/DockTestSupport.h"

#include "platform/PropertyList.h"
#include "engine/removal-tasks/ScriptObjects.h"

#include <QtCore/QFile>
#include <QtCore/QUrl>

#include <chrono>
#include <thread>

namespace purgo::test {

// An invalid QVariant leaves its key out altogether, so a tile without a URL or without a type can
// be made.
QVariantMap rawTile(const QVariant &urlString, const QVariant &urlType, const QString &tileType)
{
    QVariantMap fileData;
    if (urlString.isValid())
        fileData.insert("_CFURLString", urlString);
    if (urlType.isValid())
        fileData.insert("_CFURLStringType", urlType);
    // The byte array needs its length of 6 because it starts with a zero byte. The literal is
    // split because the b of book would otherwise be read as part of the hex escape.
    return {{"tile-type", tileType},
            {"GUID", qint64(1234)},
            {"tile-data", QVariantMap{{"file-data", fileData}, {"file-label", "label"},
                                      {"book", QByteArray("\x00" "book\xff", 6)}}}};
}

QVariantMap appTile(const QString &logicalPath, int urlType, const QString &bundleId)
{
    const QString url = urlType == 15 ? QStringLiteral("file://") + QString::fromLatin1(QUrl::toPercentEncoding(logicalPath, "/")) + "/"
                                      : logicalPath;
    QVariantMap tile = rawTile(url, qint64(urlType));
    if (!bundleId.isEmpty()) {
        // toMap() gives a copy, so the changed map has to be inserted back into the tile.
        QVariantMap data = tile.value("tile-data").toMap();
        data.insert("bundle-identifier", bundleId);
        tile.insert("tile-data", data);
    }
    return tile;
}

QVariantMap spacerTile(const QString &kind)
{
    return {{"tile-type", kind}, {"tile-data", QVariantMap{}}};
}

QVariantMap pathlessTile(const QString &tileType)
{
    return {{"tile-type", tileType}, {"tile-data", QVariantMap{{"label", "no path"}}}};
}

void FakeDockDefaultsTasks::exportDockDefaults(const QString &path, std::function<void(bool)> completion)
{
    // Counted before the failure switch is read, so failed exports count too.
    ++exports;
    bool ok = false;
    if (!failExport) {
        auto dock = platform::PropertyList::readDictionaryFile(DockChanger::pathToDockPlist());
        ok = dock && platform::PropertyList::writeFile(path, *dock, platform::PropertyList::Format::Xml).ok();
    }
    completion(ok);
}

void FakeDockDefaultsTasks::importDockDefaults(const QString &path, std::function<void(bool)> completion)
{
    const int number = ++imports;
    // The completion is dropped without a call, so the caller can go on only by its own timeout.
    // This switch wins over the late and failing ones.
    if (silentImport)
        return;
    if (const int late = lateImportMs.load(); late > 0) {
        // The thread is detached and uses this object after the sleep, so the fake must live at
        // least that long. This branch ignores failImport and afterImport.
        std::thread([this, path, late, completion = std::move(completion)] {
            std::this_thread::sleep_for(std::chrono::milliseconds(late));
            const auto dock = platform::PropertyList::readDictionaryFile(path);
            // Set before the completion, so whoever waits for the answer can read it.
            lateImportFoundFile = bool(dock);
            completion(dock && platform::PropertyList::writeFile(DockChanger::pathToDockPlist(), *dock,
                                                                 platform::PropertyList::Format::Binary).ok());
        }).detach();
        return;
    }
    bool ok = false;
    if (!failImport) {
        auto dock = platform::PropertyList::readDictionaryFile(path);
        ok = dock && platform::PropertyList::writeFile(DockChanger::pathToDockPlist(), *dock,
                                                       platform::PropertyList::Format::Binary).ok();
    }
    // The hook runs before the answer, so another writer's change is already in the file when the
    // caller starts its check.
    if (ok && afterImport)
        afterImport(number);
    completion(ok);
}

void DockFixture::SetUp()
{
    TasksFixture::SetUp();
    // An empty list means no Dock is running; a test that needs one installs its own source.
    DockChanger::setRunningDocksSource([] { return QList<RunningDock>{}; });
}

void DockFixture::TearDown()
{
    DockChanger::setRunningDocksSource({});
    DockChanger::setDefaultTasks({});
    DockChanger::setImportTimeoutForTesting(0);
    PkillBashScript::setRunningApplicationsSource({});
    TasksFixture::TearDown();
}

QString DockFixture::dockFile() const
{
    return home() + "/Library/Preferences/com.apple.dock.plist";
}

void DockFixture::writeDock(const QVariantMap &dock, bool xml) const
{
    // ASSERT leaves only this helper, not the calling test, and it needs the void return type.
    ASSERT_TRUE(platform::PropertyList::writeFile(dockFile(), dock, xml ? platform::PropertyList::Format::Xml
                                                                         : platform::PropertyList::Format::Binary)
                    .ok());
}

QVariantMap DockFixture::readDock() const
{
    auto dock = platform::PropertyList::readDictionaryFile(dockFile());
    // An unreadable file gives an empty map, so a comparison with a filled Dock fails instead of
    // crashing.
    return dock ? *dock : QVariantMap{};
}

} // namespace purgo::test
