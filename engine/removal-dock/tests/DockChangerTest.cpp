// The Dock preferences editor: reading tiles, dropping an application's tiles, writing back with
// every other key unchanged, the backup and restore, the relaunch, the class queries and the
// check after a write-back.
#include "engine/removal-dock/tests/DockTestSupport.h"

#include "platform/PropertyList.h"
#include "platform/TempDir.h"
#include "engine/removal-tasks/ScriptObjects.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

using namespace purgo;
using namespace purgo::test;

namespace {

using Kind = DockBarIconRemoveValidationResult::Kind;

// The tests share one order: write a preferences file, create the editor so that it takes that
// file as its initial state, edit, then compare the working state, the file on disk and the
// counters in m_tasks. Creating the editor before the file is written would give it a different
// starting point.
class DockChangerTest : public DockFixture
{
protected:
    /// Writes back and waits for the answer, which comes on the main queue.
    bool applyAndWait(const std::shared_ptr<DockChanger> &dock)
    {
        // Empty means no answer yet, so an answer of false ends the wait just as true does. A
        // plain bool could not tell a failed write-back from a pending one.
        std::optional<bool> result;
        dock->applyChanges(platform::DispatchQueue::main(), [&](bool ok) { result = ok; });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        // A missing answer also comes out as false, but the expectation above has failed by then,
        // so a test that expects a failed write-back does not pass on a timeout.
        return result.value_or(false);
    }

    static QStringList tilePaths(const QVariantList &tiles)
    {
        QStringList paths;
        for (const QVariant &tile : tiles)
            paths.append(DockChanger::getDockAppPath(tile).value_or("<none>"));
        return paths;
    }
};

TEST_F(DockChangerTest, TilesGiveTheirPathsIdentifiersAndKinds)
{
    struct Row
    {
        const char *name;
        QVariant tile;
        std::optional<QString> path;
    };
    // The stored type decides how the text is read. With 15 it is a URL, so escapes are decoded
    // and the closing slash goes: "Visual%20Studio%20Code.app/" ends as "Visual Studio Code.app".
    // With 0 the text is returned as it stands, slash included. A type that is missing, textual or
    // another number gives no path, even when the text itself looks usable.
    const Row rows[] = {
        {"type 15 folder URL loses its slash", rawTile("file:///Applications/Mail.app/", 15), physical("/Applications/Mail.app")},
        {"type 15 decodes escapes", rawTile("file:///Applications/Visual%20Studio%20Code.app/", 15),
         physical("/Applications/Visual Studio Code.app")},
        {"type 15 as a real number", rawTile("file:///Applications/A.app/", 15.0), physical("/Applications/A.app")},
        {"type 0 is taken as stored", rawTile("/Applications/Mail.app", 0), physical("/Applications/Mail.app")},
        {"type 0 keeps a trailing slash", rawTile("/Applications/Mail.app/", 0), physical("/Applications/Mail.app/")},
        {"type 15 that is no URL", rawTile("file://[broken", 15), std::nullopt},
        {"type as text", rawTile("/Applications/Mail.app", "0"), std::nullopt},
        {"no type", rawTile("/Applications/Mail.app", QVariant()), std::nullopt},
        {"another type", rawTile("/Applications/Mail.app", 3), std::nullopt},
        {"URL that is not text", rawTile(qint64(5), 0), std::nullopt},
        {"no file data", pathlessTile(), std::nullopt},
        {"not a dictionary", QVariant("tile"), std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DockChanger::getDockAppPath(row.tile), row.path);
    }

    EXPECT_EQ(DockChanger::getDockAppBundleID(appTile("/Applications/A.app", 15, "com.a")), QString("com.a"));
    // A tile without an identifier gives nothing rather than an empty string, so callers can tell
    // the two apart.
    EXPECT_EQ(DockChanger::getDockAppBundleID(appTile("/Applications/A.app")), std::nullopt);
    for (const char *kind : {"spacer-tile", "small-spacer-tile", "flex-spacer-tile"})
        EXPECT_TRUE(DockChanger::isSpaceItem(spacerTile(kind))) << kind;
    EXPECT_FALSE(DockChanger::isSpaceItem(appTile("/Applications/A.app")));

    EXPECT_TRUE(DockChanger::isSamePath("/Applications/Mail.app", "/applications/MAIL.app"));
    // Only letter case is ignored; a trailing slash still makes two paths differ. That is why the
    // URL form has to lose its slash before paths are compared.
    EXPECT_FALSE(DockChanger::isSamePath("/Applications/Mail.app/", "/Applications/Mail.app"));
    // The URL form with a slash matches the path in any case; the stored form with a slash does not.
    const QVariantList tiles{rawTile("file:///Applications/Mail.app/", 15)};
    EXPECT_TRUE(DockChanger::isHasInDockApplicationWithPath(physical("/applications/mail.app"), tiles));
    EXPECT_FALSE(DockChanger::isHasInDockApplicationWithPath(
        physical("/Applications/Mail.app"), QVariantList{rawTile("/Applications/Mail.app/", 0)}));
}

TEST_F(DockChangerTest, RemovalDropsTheApplicationFromOneListPerCallAndKeepsEverythingElse)
{
    const QString mail = physical("/Applications/Mail.app");
    const QVariantList persistent{
        appTile("/Applications/Mail.app", 15, "com.apple.mail"),
        spacerTile(),
        pathlessTile("url-tile"),
        appTile("/Applications/Notes.app", 15),
        rawTile("/applications/mail.app", 0), // the same application again, another case
        spacerTile("small-spacer-tile"),
        appTile("/Applications/Mail.app/", 0), // a trailing slash: another path
    };
    const QVariantList recent{appTile("/Applications/Mail.app"), appTile("/Applications/Maps.app")};
    writeDock({{"persistent-apps", persistent}, {"recent-apps", recent}, {"tilesize", qint64(36)}});

    // The preferences are read here, so the file has to be written first. Later edits work on this
    // copy.
    auto dock = DockChanger::init(m_tasks);
    ASSERT_TRUE(dock->dockDictionary().has_value());
    EXPECT_FALSE(dock->hasChanges());
    dock->removeApplicationWithPath(physical("/APPLICATIONS/Mail.app"));
    EXPECT_TRUE(dock->hasChanges());

    const auto kept = dock->getDockAppsForKey("persistent-apps", DockStateSource::DockStateSourceWorking);
    ASSERT_TRUE(kept.has_value());
    // Tiles 0 and 4 go: one call drops each match in the list, whatever its letter case and
    // whether it is stored as a URL or as a plain path. Tile 6 stays because its stored slash
    // makes it another path, and the spacers and the pathless tile keep their places and order.
    EXPECT_EQ(*kept, (QVariantList{persistent[1], persistent[2], persistent[3], persistent[5], persistent[6]}));
    // Only the first list changed; the initial state did not.
    EXPECT_EQ(dock->getDockAppsForKey("recent-apps", DockStateSource::DockStateSourceWorking), recent);
    // The initial state has to survive edits untouched, since the check after a write-back uses it
    // to tell what changed.
    EXPECT_EQ(dock->getDockAppsForKey("persistent-apps", DockStateSource::DockStateSourceInitial), persistent);

    // A second call then cleans "recent-apps".
    dock->removeApplicationWithPath(mail);
    // The first call found its match in "persistent-apps" and stopped there. With none left in
    // that list, the same request now reaches "recent-apps", so an application present in both
    // lists needs two calls.
    EXPECT_EQ(dock->getDockAppsForKey("recent-apps", DockStateSource::DockStateSourceWorking),
              QVariantList{recent[1]});
    EXPECT_EQ(dock->getDockAppsForKey("persistent-apps", DockStateSource::DockStateSourceWorking), *kept);
    // Nothing reached the file.
    EXPECT_EQ(readDock().value("persistent-apps").toList(), persistent);
    // Removing tiles is an edit in memory; only a write-back starts an import, so the counter must
    // still be zero.
    EXPECT_EQ(m_tasks->imports, 0);
}

TEST_F(DockChangerTest, PathlessTilesStayAndDoNotCountAsChanges)
{
    // Folder and web-link tiles whose path cannot be read belong to the user, not to the
    // application: a list without the application stays as it is and nothing counts as changed.
    const QVariantList persistent{pathlessTile("directory-tile"), appTile("/Applications/Notes.app"),
                                  rawTile("https://example.com/", 15, "url-tile"), rawTile("x", 7)};
    // The text under "recent-apps" stands for damaged preferences. The editor has to pass over it
    // without treating it as an empty list, which would replace the user's value.
    writeDock({{"persistent-apps", persistent}, {"recent-apps", "not a list"}});
    auto dock = DockChanger::init(m_tasks);
    dock->removeApplicationWithPath(physical("/Applications/Mail.app"));
    // The removal looked through the tiles and matched none. Counting an unreadable path as a
    // match would set this flag and drop the user's folders and links.
    EXPECT_FALSE(dock->hasChanges());
    EXPECT_EQ(dock->getDockAppsForKey("persistent-apps", DockStateSource::DockStateSourceWorking), persistent);
    EXPECT_EQ(dock->getDockAppsForKey("recent-apps", DockStateSource::DockStateSourceWorking), std::nullopt);
    // The list that could not be read is left out of the map altogether, so its key does not
    // appear with an empty value.
    EXPECT_EQ(dock->appDictsInDock(DockStateSource::DockStateSourceWorking),
              (QVariantMap{{"persistent-apps", persistent}}));
    // A source that is neither the initial nor the working state gives nothing instead of falling
    // back to one of them.
    EXPECT_EQ(dock->appDictsInDock(static_cast<DockStateSource>(7)), std::nullopt);

    // With the application there, its tile goes and the pathless ones stay.
    dock->removeApplicationWithPath(physical("/Applications/Notes.app"));
    EXPECT_TRUE(dock->hasChanges());
    EXPECT_EQ(dock->getDockAppsForKey("persistent-apps", DockStateSource::DockStateSourceWorking),
              (QVariantList{persistent[0], persistent[2], persistent[3]}));
}

TEST_F(DockChangerTest, WithoutAReadablePreferencesFileNothingChangesAndAWriteBackFails)
{
    auto missing = DockChanger::init(m_tasks);
    EXPECT_FALSE(missing->dockDictionary().has_value());
    missing->removeApplicationWithPath(physical("/Applications/Mail.app"));
    EXPECT_FALSE(missing->hasChanges());
    EXPECT_TRUE(missing->pathsBeforeRemove().isEmpty());
    EXPECT_EQ(missing->getDockAppsForKey("persistent-apps", DockStateSource::DockStateSourceInitial), std::nullopt);
    // With no working copy there is nothing to hand over, so the answer is false and the import is
    // not started, as the counter below shows. The callback still comes, so a caller waiting for
    // it does not hang.
    EXPECT_FALSE(applyAndWait(missing));
    EXPECT_EQ(m_tasks->imports, 0);
    // The relaunch depends on an import having been tried. Here none was, so the running Dock is
    // left alone.
    EXPECT_FALSE(missing->isNeedRelaunchDock());

    // A file whose root is an array gives no working copy either.
    ASSERT_TRUE(platform::PropertyList::writeFile(dockFile(), QVariantList{appTile("/Applications/A.app")},
                                                  platform::PropertyList::Format::Xml).ok());
    // The file is a valid property list, but tiles are looked up by key, so a root other than a
    // dictionary is treated like a missing file.
    auto arrayRooted = DockChanger::init(m_tasks);
    EXPECT_FALSE(arrayRooted->dockDictionary().has_value());
    EXPECT_FALSE(arrayRooted->initialState().has_value());
}

TEST_F(DockChangerTest, WriteBackChangesOnlyTheApplicationsTilesForEveryFormat)
{
    // These keys must come back unchanged. "persistent-others" holds a tile as well, yet it is not
    // one of the lists the editor searches for applications.
    const QVariantMap others{{"persistent-others", QVariantList{appTile("/Users/tester/Downloads", 15)}},
                             {"wvous-tl-corner", qint64(2)},
                             {"mod-count", qint64(17)},
                             {"loc", "en_GB"}};
    for (const bool xml : {false, true}) {
        SCOPED_TRACE(xml ? "XML" : "binary");
        QVariantMap dock = others;
        dock.insert("persistent-apps", QVariantList{appTile("/Applications/Mail.app", 15, "com.apple.mail"),
                                                    spacerTile(), appTile("/Applications/Notes.app", 0)});
        dock.insert("recent-apps", QVariantList{appTile("/Applications/Maps.app")});
        writeDock(dock, xml);
        auto changer = DockChanger::init(m_tasks);
        changer->removeApplicationWithPath(physical("/Applications/Mail.app"));
        ASSERT_TRUE(applyAndWait(changer));
        EXPECT_TRUE(changer->isNeedRelaunchDock());

        QVariantMap expected = dock;
        expected.insert("persistent-apps", QVariantList{spacerTile(), appTile("/Applications/Notes.app", 0)});
        // Comparing whole dictionaries catches a key that was lost or added and a value whose type
        // changed, not just wrong tiles.
        EXPECT_EQ(readDock(), expected);
        // Three paths existed before: Mail and Notes in one list, Maps in the other. Dropping Mail
        // leaves two. The spacer has no path, and the folder under "persistent-others" is not
        // counted.
        EXPECT_EQ(changer->pathsAfterRemove(),
                  (QSet<QString>{physical("/Applications/Notes.app"), physical("/Applications/Maps.app")}));
        EXPECT_EQ(changer->pathsBeforeRemove().size(), 3);
    }
}

TEST_F(DockChangerTest, RealPreferencesFilesKeepEveryOtherKeyAfterAWriteBack)
{
    PURGO_REQUIRE_SAMPLES();
    const QString folder = samplesDir() + "/dock-plists";
    for (const QString &name : QDir(folder).entryList(QDir::Files)) {
        SCOPED_TRACE(name.toStdString());
        // QFile::copy does not overwrite an existing file, so the copy from the previous round has
        // to go first.
        QFile::remove(dockFile());
        ASSERT_TRUE(QFile::copy(folder + "/" + name, dockFile()));
        // The copy takes over the sample's permissions. A read-only sample would otherwise leave a
        // preferences file that the write-back may be unable to change.
        QFile::setPermissions(dockFile(), QFile::ReadOwner | QFile::WriteOwner);
        // Read before any edit, this is the reference for the comparison after the write-back.
        auto original = platform::PropertyList::readDictionaryFile(dockFile());
        auto changer = DockChanger::init(m_tasks);
        if (!original) {
            // The array-rooted export gives no working copy.
            EXPECT_FALSE(changer->dockDictionary().has_value());
            continue;
        }
        const QVariantList apps = original->value("persistent-apps").toList();
        ASSERT_FALSE(apps.isEmpty());
        // Each dictionary sample needs a first tile with a readable path, because that path is the
        // one removed below.
        const QString first = *DockChanger::getDockAppPath(apps.first());
        changer->removeApplicationWithPath(first);
        ASSERT_TRUE(changer->hasChanges());
        ASSERT_TRUE(applyAndWait(changer));

        const QVariantMap written = readDock();
        for (auto it = original->cbegin(); it != original->cend(); ++it) {
            if (it.key() != "persistent-apps") {
                EXPECT_EQ(written.value(it.key()), it.value()) << it.key().toStdString();
            }
        }
        // Together with the loop above, the equal size shows that no key was added; the loop alone
        // would miss an extra one.
        EXPECT_EQ(written.size(), original->size());
        // Only the first tile may be gone and the rest must keep their order. This holds for a
        // sample whose first application appears once in the list.
        EXPECT_EQ(written.value("persistent-apps").toList(), apps.mid(1));
        EXPECT_FALSE(DockChanger::isHasInDockApplicationWithPath(first, written.value("persistent-apps").toList()));
    }
}

TEST_F(DockChangerTest, AWriteBackReportsTheImportsOutcome)
{
    writeDock({{"persistent-apps", QVariantList{appTile("/Applications/Mail.app")}}});
    auto failing = DockChanger::init(m_tasks);
    failing->removeApplicationWithPath(physical("/Applications/Mail.app"));
    m_tasks->failImport = true;
    EXPECT_FALSE(applyAndWait(failing));
    EXPECT_TRUE(failing->isNeedRelaunchDock()); // the import was tried
    EXPECT_EQ(m_tasks->imports, 1);

    // An import that never answers fails at its bound.
    m_tasks->failImport = false;
    m_tasks->silentImport = true;
    // The silent import gives no answer at all, so only this bound ends the write-back. It is kept
    // short so that the test does not wait for the normal one.
    DockChanger::setImportTimeoutForTesting(200);
    // The failed attempt above left the working copy as it was, so the same edit can be written
    // back again without repeating the removal.
    EXPECT_FALSE(applyAndWait(failing));
    EXPECT_EQ(m_tasks->imports, 2);
    // The temporary copies are gone either way.
    EXPECT_EQ(readDock().value("persistent-apps").toList().size(), 1);

    // An import that answers after its bound is reported failed, yet still finds the file it
    // was given, which goes once it answered.
    m_tasks->silentImport = false;
    // This has to exceed the bound of 200 set above: the write-back is reported failed at 200, and
    // the import answers at 600. Removing the temporary copy as soon as the bound passes would
    // leave the import without its file.
    m_tasks->lateImportMs = 600;
    const QString temp = platform::TempDir::path().valueOr(QString());
    // An empty path would make QDir list the current directory, and the comparison below would
    // then look in the wrong place.
    ASSERT_FALSE(temp.isEmpty());
    const auto plistsInTemp = [&temp] { return QDir(temp).entryList({QStringLiteral("*.plist")}, QDir::Files); };
    // Taken before the write-back, this listing lets the later check ignore property lists that
    // were already in the folder.
    const QStringList tempBefore = plistsInTemp();
    EXPECT_FALSE(applyAndWait(failing));
    // The edit reaches the file although the write-back was reported failed. Waiting for it also
    // makes sure that the late import has run before its flag is read.
    ASSERT_TRUE(waitUntil([&] { return readDock().value("persistent-apps").toList().isEmpty(); }));
    EXPECT_TRUE(m_tasks->lateImportFoundFile);
    EXPECT_TRUE(waitUntil([&] {
        return plistsInTemp() == tempBefore;
    })) << "the temporary copy is removed once the late import answered";
    m_tasks->lateImportMs = 0;
}

TEST_F(DockChangerTest, BackupAndRestoreGoThroughThePreferencesTool)
{
    const QVariantMap before{{"persistent-apps", QVariantList{appTile("/Applications/Mail.app")}}, {"k", "v"}};
    writeDock(before);
    auto dock = DockChanger::init(m_tasks);
    std::optional<bool> backedUp;
    dock->makeDockBackup(path("backup.plist"), [&](bool ok) { backedUp = ok; });
    ASSERT_TRUE(waitUntil([&] { return backedUp.has_value(); }));
    EXPECT_TRUE(*backedUp);

    // The file now differs from the backup, so the comparison after the restore cannot pass unless
    // the restore really wrote something.
    writeDock({{"persistent-apps", QVariantList{}}});
    bool restored = false;
    dock->restoreDockFromBackupFile(path("backup.plist"), [&] {
        EXPECT_TRUE(platform::isMainThread());
        restored = true;
    });
    ASSERT_TRUE(waitUntil([&] { return restored; }));
    EXPECT_EQ(readDock(), before);
    // A restore is an import too, so the Dock needs a relaunch even though no edit was written
    // back through this editor.
    EXPECT_TRUE(dock->isNeedRelaunchDock());

    m_tasks->failExport = true;
    dock->makeDockBackup(path("backup2.plist"), [&](bool ok) { backedUp = ok; });
    // The value still holds true from the first backup, so waiting for any answer would end at
    // once. Waiting for false makes sure the second answer has come.
    ASSERT_TRUE(waitUntil([&] { return backedUp == false; }));
}

TEST_F(DockChangerTest, TheRelaunchQuitsTheDockOnceAfterAnImport)
{
    writeDock({{"persistent-apps", QVariantList{appTile("/Applications/Mail.app")}}});
    int termRequests = 0;
    bool accept = true;
    // Both entries read `accept` when they are asked to quit, so changing the variable later turns
    // the same two Docks into ones that refuse.
    DockChanger::setRunningDocksSource([&] {
        return QList<RunningDock>{{"Dock", [&] { ++termRequests; return accept; }},
                                  {"Dock", [&] { ++termRequests; return accept; }}};
    });
    // The kill script looks its processes up here by name. Finder is listed to show that other
    // applications are not picked.
    PkillBashScript::setRunningApplicationsSource(
        [] { return QList<RunningApplication>{{QString("Dock"), 301}, {QString("Dock"), 302}, {QString("Finder"), 303}}; });

    auto dock = DockChanger::init(m_tasks);
    int completions = 0;
    CompoundBashScript delayed;
    dock->relaunchDockIfNeededWithDelayedTasks(delayed, false, [&] { ++completions; });
    // The completion runs before the call returns, so the count is checked without waiting, even
    // when there is nothing to relaunch.
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(termRequests, 0); // nothing imported yet
    EXPECT_TRUE(delayed.isEmpty());

    dock->removeApplicationWithPath(physical("/Applications/Mail.app"));
    ASSERT_TRUE(applyAndWait(dock));
    dock->relaunchDockIfNeededWithDelayedTasks(delayed, false, [&] { ++completions; });
    EXPECT_EQ(completions, 2);
    // One request goes to each running Dock, hence two for a single relaunch.
    EXPECT_EQ(termRequests, 2);
    EXPECT_TRUE(delayed.isEmpty()); // both accepted
    dock->relaunchDockIfNeededWithDelayedTasks(delayed, false, [&] { ++completions; });
    EXPECT_EQ(completions, 3);
    // The first relaunch used up the need for one. Asking again without a new import must not quit
    // a Dock that has just restarted.
    EXPECT_EQ(termRequests, 2); // the second call only completes

    // The script variant: one kill script naming the Dock twice, resolved to both processes.
    ASSERT_TRUE(dock->importDockStateFromPlist(dockFile()));
    dock->relaunchDockIfNeededWithDelayedTasks(delayed, true, [&] { ++completions; });
    // The count has not moved: the script variant leaves quitting to the kill script and does not
    // ask the Docks itself.
    EXPECT_EQ(termRequests, 2);
    ASSERT_EQ(delayed.scripts().size(), 1);
    const auto kill = std::dynamic_pointer_cast<PkillBashScript>(delayed.scripts().first());
    ASSERT_TRUE(kill);
    // Two names matched against two processes must still give each process once, not four entries.
    EXPECT_EQ(kill->processPIDs(), (QStringList{"301", "302"}));

    // A Dock that refuses to quit is killed by the script.
    accept = false;
    // A fresh script is used because `delayed` already holds the kill script from the previous
    // step.
    CompoundBashScript refused;
    ASSERT_TRUE(dock->importDockStateFromPlist(dockFile()));
    dock->relaunchDockIfNeededWithDelayedTasks(refused, false, [&] { ++completions; });
    // The script variant was not requested; the refusal alone adds the kill script. Both Docks
    // refuse, yet one script covers them.
    EXPECT_EQ(refused.scripts().size(), 1);
}

TEST_F(DockChangerTest, ClassQueriesReadTheFileAnew)
{
    writeDock({{"persistent-apps", QVariantList{appTile("/Applications/Mail.app", 15, "com.apple.mail"),
                                                appTile("/Applications/Notes.app", 0)}},
               {"recent-apps", QVariantList{appTile("/Users/tester/Applications/Mail.app", 15, "com.apple.mail"),
                                            pathlessTile()}}});
    const auto apps = DockChanger::buildListOfAppsInDock();
    // Mail's two copies share an identifier and merge into one entry with two paths, gathered from
    // both lists. Notes has no identifier and the last tile is pathless, so neither adds an entry.
    EXPECT_EQ(apps.size(), 1);
    EXPECT_EQ(apps.value("com.apple.mail"), (QSet<QString>{physical("/Applications/Mail.app"),
                                                           physical("/Users/tester/Applications/Mail.app")}));
    // The lookup by path needs no identifier, so it finds Notes, which the list by identifier
    // leaves out.
    EXPECT_TRUE(DockChanger::isHasInDockApplicationWithPath(physical("/applications/notes.app")));
    EXPECT_TRUE(DockChanger::isHasInDockApplicationWithPath(physical("/Users/tester/Applications/Mail.app")));
    EXPECT_FALSE(DockChanger::isHasInDockApplicationWithPath(physical("/Applications/Maps.app")));

    writeDock({{"persistent-apps", QVariantList{}}});
    // The same queries now give the new content, so nothing from the earlier read may be kept
    // between calls.
    EXPECT_TRUE(DockChanger::buildListOfAppsInDock().isEmpty());
    EXPECT_FALSE(DockChanger::isHasInDockApplicationWithPath(physical("/Applications/Notes.app")));
}

TEST_F(DockChangerTest, TheCheckAfterAWriteBackComparesWithTheInitialState)
{
    const QVariant mail = appTile("/Applications/Mail.app");
    const QVariant notes = appTile("/Applications/Notes.app");
    const QVariant maps = appTile("/Applications/Maps.app");
    const QVariant other = appTile("/Applications/Other.app");
    struct Row
    {
        const char *name;
        QVariantMap initial;
        QVariantMap after;
        QStringList removed;
        DockBarIconRemoveValidationResult expected;
    };
    const auto lists = [](QVariantList persistent, QVariantList recent = {}) {
        return QVariantMap{{"persistent-apps", persistent}, {"recent-apps", recent}};
    };
    // Two kinds of failure are told apart. A requested application that still has a tile is named
    // as not removed. A difference nobody asked for calls for a restore: in "another tile
    // vanished" Notes and Maps should remain after Mail goes, but only Notes does. A requested
    // application that had no tile to begin with is no failure, and neither is a path given twice.
    const Row rows[] = {
        {"removed as asked", lists({mail, notes}), lists({notes}), {"/Applications/Mail.app"},
         DockBarIconRemoveValidationResult::success()},
        {"letter case ignored", lists({mail, notes}), lists({notes}), {"/applications/MAIL.app"},
         DockBarIconRemoveValidationResult::success()},
        {"still in recent apps", lists({mail}, {mail}), lists({}, {mail}), {"/Applications/Mail.app"},
         DockBarIconRemoveValidationResult::notRemovedAppsFinded({"/Applications/Mail.app"})},
        {"an application appeared", lists({mail}), lists({}, {maps}), {"/Applications/Mail.app"},
         DockBarIconRemoveValidationResult::dockBarShouldBeRestored()},
        {"another tile vanished", lists({mail, notes, maps}), lists({notes}), {"/Applications/Mail.app"},
         DockBarIconRemoveValidationResult::dockBarShouldBeRestored()},
        {"one of two had no tile any more", lists({mail, notes}), lists({notes}),
         {"/Applications/Mail.app", "/Applications/Other.app"}, DockBarIconRemoveValidationResult::success()},
        {"the same path given twice", lists({mail, notes}), lists({notes}),
         {"/Applications/Mail.app", "/Applications/Mail.app"}, DockBarIconRemoveValidationResult::success()},
        {"nothing changed at all", lists({mail, other}), lists({mail, other}),
         {"/Applications/Mail.app", "/Applications/Other.app"},
         DockBarIconRemoveValidationResult::notRemovedAppsFinded({"/Applications/Mail.app", "/Applications/Other.app"})},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        writeDock(row.initial);
        auto dock = DockChanger::init(m_tasks);
        // The order matters: the editor has taken `initial` as its starting state, and this second
        // write plays the part of the finished write-back. The check then reads the file again and
        // compares the two.
        writeDock(row.after);
        QStringList removed;
        for (const QString &p : row.removed)
            removed.append(physical(p));
        DockBarIconRemoveValidationResult expected = row.expected;
        // Only this kind carries paths. They go through the same conversion as the tiles and the
        // request, because the result names applications by their converted paths.
        if (expected.kind() == Kind::notRemovedAppsFinded) {
            QStringList paths;
            for (const QString &p : expected.notRemovedPaths())
                paths.append(physical(p));
            expected = DockBarIconRemoveValidationResult::notRemovedAppsFinded(paths);
        }
        EXPECT_EQ(dock->validateDockBarIconsRemoval(removed), expected);
    }
}

} // namespace

namespace {

TEST_F(DockChangerTest, TheRealPreferencesToolBacksUpWritesBackAndRestores)
{
    const QVariantMap before{{"persistent-apps", QVariantList{appTile("/Applications/Mail.app"), spacerTile(),
                                                              appTile("/Applications/Notes.app", 0)}},
                             {"persistent-others", QVariantList{appTile("/Users/tester/Downloads")}},
                             {"tilesize", qint64(48)}};
    writeDock(before);
    // No task object is passed, so this editor works through the real preferences tool and the
    // settings in m_tasks have no effect on it.
    auto dock = DockChanger::init();
    std::optional<bool> backedUp;
    // The space, the quotes and the "$(x)" have to reach the tool literally. A path pasted
    // unquoted into a shell command would be split or expanded, and the backup would land
    // elsewhere or fail.
    const QString backup = path("Removed/DockBackups/Dock \"$(x)\".plist");
    dock->makeDockBackup(backup, [&](bool ok) { backedUp = ok; });
    ASSERT_TRUE(waitUntil([&] { return backedUp.has_value(); }));
    ASSERT_TRUE(*backedUp);

    dock->removeApplicationWithPath(physical("/Applications/Notes.app"));
    ASSERT_TRUE(applyAndWait(dock));
    QVariantMap expected = before;
    expected.insert("persistent-apps", QVariantList{appTile("/Applications/Mail.app"), spacerTile()});
    // The whole dictionary is compared, so the real tool must also keep the number under
    // "tilesize" an integer and leave the folder tile as it was.
    EXPECT_EQ(readDock(), expected);

    bool restored = false;
    dock->restoreDockFromBackupFile(backup, [&] { restored = true; });
    ASSERT_TRUE(waitUntil([&] { return restored; }));
    EXPECT_EQ(readDock(), before);
}

} // namespace
