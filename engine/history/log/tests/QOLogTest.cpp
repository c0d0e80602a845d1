// The removal-log front end end to end: a removal whose files are trashed, deleted or left in
// place (entries, bookmarks, the Dock backup's entry), runs that change nothing, a custom
// action logged while a removal is under way, a file trashed on another volume, the files of a
// removal request (moved, left in place, beside application bundles), and the Dock backup names.
#include "engine/history/log/QOLog.h"
#include "engine/history/log/QOLogAsync.h"
#include "engine/history/log/tests/LogTestSupport.h"
#include "engine/kb/domains/DomainIdentifier.h"
#include "platform/Bundle.h"
#include "platform/FileSystem.h"
#include "platform/PropertyList.h"
#include "platform/Trash.h"
#include "engine/removal-engine/AppRemoveItem.h"
#include "engine/removal-engine/ReviewDisplayItems.h"
#include "engine/removal-review/RemoveRequests.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QMap>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QVariantMap>

#include <atomic>
#include <chrono>
#include <thread>

namespace purgo {
namespace {

// Fixture for driving the log front end against real files and reading the result back as JSON. A
// test makes its items on disk, hands them to runRemoval with a callback that trashes or deletes
// some of them, and then compares the log file with what the callback did.
class QOLogTest : public test::LogFixture
{
protected:
    // The volume root finder is process-wide, and the one set in the other-volume test captures
    // `this`. It is cleared before the base class tears down, so that nothing can call into a
    // fixture that is gone.
    void TearDown() override
    {
        platform::Trash::setVolumeRootFinderForTesting({});
        LogFixture::TearDown();
    }

    /// An application bundle under /Applications with that identifier (none when empty).
    QString makeBundle(const QString &name, const QString &identifier, const QByteArray &payload = "binary")
    {
        const QString path = root() + QStringLiteral("/Applications/") + name;
        // Without an identifier the key is left out of Info.plist altogether, and the log then
        // files the bundle under "unknown".
        QVariantMap info{{QStringLiteral("CFBundleName"), name}};
        if (!identifier.isEmpty())
            info.insert(QStringLiteral("CFBundleIdentifier"), identifier);
        EXPECT_TRUE(platform::PropertyList::writeFile(path + QStringLiteral("/Contents/Info.plist"), info,
                                                      platform::PropertyList::Format::Xml));
        // The payload gives the bundle some content, so that its folder has a size above zero for
        // the size check to find.
        test::writeFile(path + QStringLiteral("/Contents/MacOS/tool"), payload);
        return path;
    }

    /// Runs one removal through a front end of its own: `remove` is called once every item's
    /// reference is taken (as the engine removes only then); waits for the end.
    void runRemoval(const QList<UnifiedRemoveItemPtr> &items, const std::optional<QString> &dockBackup,
                    const std::function<void()> &remove)
    {
        // The order tested here is begin, the removal inside the begin's callback, then end. The
        // end is requested as soon as the begin call returns, with no wait for the callback, so
        // the writer itself has to keep the two in order.
        auto writer = std::make_shared<QOLogAsync>();
        // Both flags are atomic because the callbacks may run on another thread while this one
        // polls.
        std::atomic<bool> processed{false};
        std::atomic<bool> ended{false};
        writer->beginLogForRemoveItems(items, QStringLiteral("main"), dockBackup, [&] {
            // A fatal assertion inside `remove` returns from that callback alone. The run still
            // goes on to its end, and the failure is reported without a hang.
            remove();
            processed = true;
        });
        writer->endLogWithCompletion([&] { ended = true; });
        ASSERT_TRUE(test::waitUntil([&] { return ended.load(); }, 20000));
        // By the time the end is reported the removal must have run; a false flag here would mean
        // the end overtook the begin.
        EXPECT_TRUE(processed.load());
        flushLogs();
    }

    QJsonObject readJsonLog(const QString &name) const
    {
        // A parse error is reported with EXPECT because a fatal assertion needs a function that
        // returns void. The caller then gets an empty object, and its own checks fail on the
        // missing values.
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(readLog(name), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << name.toStdString();
        return document.object();
    }

    static QList<UnifiedRemoveItemPtr> appItems(const QStringList &paths)
    {
        // Order and repeats are kept as given, so a test can pass one path twice to see the
        // entries merged.
        QList<UnifiedRemoveItemPtr> items;
        for (const QString &path : paths)
            items << std::make_shared<AppRemoveItem>(path);
        return items;
    }
};

// Five items with four outcomes: one trashed bundle passed twice, one deleted outright, one
// untouched, and one trashed that has no identifier. Three groups are expected, since the
// untouched bundle must leave no trace in the log.
TEST_F(QOLogTest, RemovalLogsTrashedAndDeletedFilesAndLeavesOutWhatStayed)
{
    const QString trashed = makeBundle(QStringLiteral("Trashed.app"), QStringLiteral("com.example.trashed"));
    const QString deleted = makeBundle(QStringLiteral("Deleted.app"), QStringLiteral("com.example.deleted"));
    const QString stayed = makeBundle(QStringLiteral("Stayed.app"), QStringLiteral("com.example.stayed"));
    const QString anonymous = makeBundle(QStringLiteral("NoId.app"), QString());
    // This test creates no file at that path; the log only has to repeat the path it was handed.
    const QString dockBackup = home() + QStringLiteral("/dock.plist");
    // Moving to the Trash may change a file's name, so the real places are noted in the callback
    // and compared with the log later.
    QString trashedTo;
    QString anonymousTo;

    runRemoval(appItems({trashed, deleted, stayed, anonymous, trashed}), dockBackup, [&] {
        const auto moved = platform::Trash::moveToTrash(trashed);
        ASSERT_TRUE(moved.ok());
        trashedTo = *moved;
        const auto movedAnonymous = platform::Trash::moveToTrash(anonymous);
        ASSERT_TRUE(movedAnonymous.ok());
        anonymousTo = *movedAnonymous;
        // Deleting in place bypasses the Trash, so no new place can be found for this bundle and
        // it has to be logged under "removed".
        ASSERT_TRUE(QDir(deleted).removeRecursively());
    });

    const QStringList logs = logFiles();
    ASSERT_EQ(logs.size(), 1);
    // The time is written with dots, and a zone follows it, as in "2031-05-04 10.22.33 GMT+2.log".
    // No trailing number is allowed here because the folder holds just this one log.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^2\d{3}-\d\d-\d\d \d\d\.\d\d\.\d\d [A-Za-z]+[-+\d:]*\.log$)"))
                    .match(logs.first())
                    .hasMatch())
        << logs.first().toStdString();
    const QByteArray text = readLog(logs.first());
    // The file ends with the last character of its JSON, without a line break.
    EXPECT_FALSE(text.endsWith('\n'));
    const QJsonObject log = readJsonLog(logs.first());
    EXPECT_EQ(log.value(QStringLiteral("application")).toString(), QStringLiteral("Purgo v8.6 (840)"));

    const QJsonObject changes = log.value(QStringLiteral("changes")).toObject();
    // QJsonObject returns its keys sorted, so this checks which groups exist and not the order in
    // which they were logged. The absent com.example.stayed shows that an item left in place does
    // not even leave an empty group.
    EXPECT_EQ(changes.keys(), (QStringList{"com.example.deleted", "com.example.trashed", "unknown"}));

    // The same path twice gives one entry; its new place is in the Trash and saved as a bookmark.
    const QJsonArray moved = changes.value(QStringLiteral("com.example.trashed")).toObject().value(QStringLiteral("moved to trash")).toArray();
    // The trashed path was first and last in the list, yet it may be logged only once.
    ASSERT_EQ(moved.size(), 1);
    const QJsonObject entry = moved.first().toObject();
    EXPECT_EQ(entry.value(QStringLiteral("path in trash")).toString(), trashedTo);
    EXPECT_EQ(entry.value(QStringLiteral("original path")).toString(), trashed);
    // Flags and numbers are stored as strings, and a bundle is logged with "0" here although it is
    // a folder on disk.
    EXPECT_EQ(entry.value(QStringLiteral("isDirectory")).toString(), QStringLiteral("0"));
    EXPECT_EQ(entry.value(QStringLiteral("context")).toString(), QStringLiteral("main"));
    // The size is a string too, so it is parsed before it is compared. Text that is no number
    // would parse to 0 and fail.
    EXPECT_GT(entry.value(QStringLiteral("size")).toString().toULongLong(), 0u) << "the folder's size, taken before";
    // A kind of change that did not happen has no key at all, rather than an empty list.
    EXPECT_FALSE(changes.value(QStringLiteral("com.example.trashed")).toObject().contains(QStringLiteral("removed")));

    const QJsonObject deletedGroup = changes.value(QStringLiteral("com.example.deleted")).toObject();
    EXPECT_FALSE(deletedGroup.contains(QStringLiteral("moved to trash")));
    const QJsonArray removed = deletedGroup.value(QStringLiteral("removed")).toArray();
    ASSERT_EQ(removed.size(), 1);
    // A deleted file has a single "path", whereas a trashed one has "original path" and "path in
    // trash".
    EXPECT_EQ(removed.first().toObject().value(QStringLiteral("path")).toString(), deleted);

    const QJsonArray unknown = changes.value(QStringLiteral("unknown")).toObject().value(QStringLiteral("moved to trash")).toArray();
    ASSERT_EQ(unknown.size(), 1);
    // A missing identifier costs the entry its group name only; its place in the Trash is still
    // recorded.
    EXPECT_EQ(unknown.first().toObject().value(QStringLiteral("path in trash")).toString(), anonymousTo);

    // The Dock backup is kept apart from the file changes, in a list of its own.
    const QJsonArray custom = log.value(QStringLiteral("custom_changes")).toArray();
    ASSERT_EQ(custom.size(), 1);
    const QJsonObject dock = custom.first().toObject();
    EXPECT_EQ(dock.value(QStringLiteral("type")).toString(), QStringLiteral("dockState"));
    EXPECT_EQ(dock.value(QStringLiteral("path")).toString(), dockBackup);
    // The Dock entry belongs to no bundle, which the log writes as "-".
    EXPECT_EQ(dock.value(QStringLiteral("bundle_id")).toString(), QStringLiteral("-"));

    // Both Trash places are in the bookmark store, on disk as well.
    const QStringList bookmarks = HRAccessSaver(m_bookmarks->filePath()).loadAll();
    EXPECT_TRUE(bookmarks.contains(trashedTo));
    EXPECT_TRUE(bookmarks.contains(anonymousTo));
    // Confirms that the bundle is missing from the log because it stayed, and not because it
    // vanished unnoticed.
    EXPECT_TRUE(QFileInfo::exists(stayed));
}

// A run whose files all stayed writes no log, so the history does not fill with empty entries. A
// Dock backup is reason enough to write one, even with no file changed.
TEST_F(QOLogTest, RunsThatChangedNothingWriteOnlyForADockBackup)
{
    const QString stayed = makeBundle(QStringLiteral("Stayed.app"), QStringLiteral("com.example.stayed"));
    runRemoval(appItems({stayed}), std::nullopt, [] {});
    // An empty list must still run the callback and reach its end; runRemoval checks both.
    runRemoval({}, std::nullopt, [] {});
    EXPECT_TRUE(logFiles().isEmpty());

    runRemoval(appItems({stayed}), home() + QStringLiteral("/dock.plist"), [] {});
    const QStringList logs = logFiles();
    ASSERT_EQ(logs.size(), 1);
    const QJsonObject log = readJsonLog(logs.first());
    // A missing "changes" key and an empty object both pass here, because toObject gives an empty
    // object for either.
    EXPECT_TRUE(log.value(QStringLiteral("changes")).toObject().isEmpty());
    EXPECT_EQ(log.value(QStringLiteral("custom_changes")).toArray().size(), 1);
}

// The path has nothing on disk when the run begins and nothing when it ends, so it is logged as
// removed with size "0". With no Info.plist to read, it falls into the "unknown" group.
TEST_F(QOLogTest, AFileMissingAtTheBeginCountsAsRemoved)
{
    const QString missing = root() + QStringLiteral("/Applications/Gone.app");
    runRemoval(appItems({missing}), std::nullopt, [] {});
    const QStringList logs = logFiles();
    ASSERT_EQ(logs.size(), 1);
    const QJsonObject group = readJsonLog(logs.first()).value(QStringLiteral("changes")).toObject().value(QStringLiteral("unknown")).toObject();
    // Asking an empty array for its first value gives an undefined value, not a crash, so a
    // missing entry shows up as a failed comparison below.
    const QJsonObject entry = group.value(QStringLiteral("removed")).toArray().first().toObject();
    EXPECT_EQ(entry.value(QStringLiteral("path")).toString(), missing);
    EXPECT_EQ(entry.value(QStringLiteral("size")).toString(), QStringLiteral("0"));
}

// Two runs overlap on the shared QOLog. Each begin returns a run of its own and each end names the
// run it closes, so neither may pick up the other's groups.
TEST_F(QOLogTest, ACustomActionDuringARemovalWritesItsOwnLogAndLeavesTheRemovalsGroups)
{
    const QString trashed = makeBundle(QStringLiteral("Trashed.app"), QStringLiteral("com.example.trashed"));
    auto writer = std::make_shared<QOLogAsync>();
    std::atomic<bool> customDone{false};
    std::atomic<bool> ended{false};
    // The whole custom run, from begin to end, happens inside this callback while the removal's
    // begin step is still open. Joining the thread guarantees that overlap.
    writer->beginLogForRemoveItems(appItems({trashed}), std::nullopt, std::nullopt, [&] {
        ASSERT_TRUE(platform::Trash::moveToTrash(trashed).ok());
        // A startup program switched meanwhile, on another thread: a run of its own.
        std::thread([&] {
            auto group = std::make_shared<QOLogGroup>(QOLogGroup::customActionsGroupID);
            group->add(std::make_shared<QOLogCustomActionItem>(QStringLiteral("startupProgram_disable"),
                                                               QStringLiteral("/Library/LaunchAgents/a.plist"),
                                                               QStringLiteral("com.example.agent")));
            const QOLogRunPtr run = QOLog::shared()->beginLogOfGroups({group});
            // Ending by run handle closes just the custom action; the removal's groups must remain
            // for the later end.
            QOLog::shared()->endLog(run);
            customDone = true;
        }).join();
    });
    // The removal is ended only after the custom log is known to be finished, so the order of the
    // two runs is fixed.
    ASSERT_TRUE(test::waitUntil([&] { return customDone.load(); }, 20000));
    writer->endLogWithCompletion([&] { ended = true; });
    ASSERT_TRUE(test::waitUntil([&] { return ended.load(); }, 20000));
    flushLogs();

    // Two logs, very likely in one second: the second gets a free name instead of replacing.
    const QStringList logs = logFiles();
    ASSERT_EQ(logs.size(), 2);
    // File names do not tell which log is which, so the two are told apart by content and counted.
    int custom = 0;
    int removal = 0;
    for (const QString &name : logs) {
        const QJsonObject log = readJsonLog(name);
        const QJsonObject changes = log.value(QStringLiteral("changes")).toObject();
        const QJsonArray actions = log.value(QStringLiteral("custom_changes")).toArray();
        // A custom action touches no files, so empty "changes" marks its log.
        if (changes.isEmpty()) {
            ++custom;
            ASSERT_EQ(actions.size(), 1);
            EXPECT_EQ(actions.first().toObject().value(QStringLiteral("bundle_id")).toString(), QStringLiteral("com.example.agent"));
        } else {
            ++removal;
            // The removal had no Dock backup, so an action found here could only have leaked in
            // from the other run.
            EXPECT_TRUE(actions.isEmpty());
            EXPECT_EQ(changes.keys(), QStringList{"com.example.trashed"});
        }
    }
    // One of each is required; two logs of the same kind would also have passed the size check
    // above.
    EXPECT_EQ(custom, 1);
    EXPECT_EQ(removal, 1);
}

// A file on another volume goes to that volume's own Trash and not to the one in the home folder.
// The log must still find it there, instead of taking it for deleted.
TEST_F(QOLogTest, AFileTrashedOnAnotherVolumeIsLoggedAsMoved)
{
    auto volume = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/purgo-removallog-test-XXXXXX"));
    // Different device numbers prove that the folder really lies on another file system. Where it
    // does not, the test would prove nothing and is skipped.
    if (!volume->isValid() ||
        platform::FileSystem::fileIdentity(volume->path()).device == platform::FileSystem::fileIdentity(root()).device)
        GTEST_SKIP() << "no second file system (/dev/shm) to act as another volume";
    // Paths below the temporary folder get that folder as their volume root, and other paths get
    // the test root. The folder's path is captured by value, while `this` is needed for root().
    platform::Trash::setVolumeRootFinderForTesting([volumeRoot = volume->path(), this](const QString &path) {
        return path.startsWith(volumeRoot) ? volumeRoot : root();
    });
    const QString report = volume->path() + QStringLiteral("/Data/report.pdf");
    test::writeFile(report, "pdf");
    QString trashedTo;
    runRemoval(appItems({report}), std::nullopt, [&] {
        const auto moved = platform::Trash::moveToTrash(report);
        ASSERT_TRUE(moved.ok());
        trashedTo = *moved;
    });
    // If the file had gone to the home Trash, the checks below would only repeat the ordinary
    // case, so the test stops here.
    ASSERT_TRUE(trashedTo.startsWith(volume->path() + QStringLiteral("/.Trashes/")));
    const QStringList logs = logFiles();
    ASSERT_EQ(logs.size(), 1);
    const QJsonObject group = readJsonLog(logs.first()).value(QStringLiteral("changes")).toObject().value(QStringLiteral("unknown")).toObject();
    // This is the mistake to catch: the file is gone from its old path but was not deleted.
    EXPECT_FALSE(group.contains(QStringLiteral("removed")));
    const QJsonArray moved = group.value(QStringLiteral("moved to trash")).toArray();
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(moved.first().toObject().value(QStringLiteral("path in trash")).toString(), trashedTo);
}

// The main bundle's identifier names the log folder. One that would climb out of Application
// Support yields no folder, so no log or Dock backup path exists, yet the removal itself has to
// run through to its end.
TEST_F(QOLogTest, WithoutAnApplicationFolderNothingIsWritten)
{
    const QString trashed = makeBundle(QStringLiteral("Trashed.app"), QStringLiteral("com.example.trashed"));
    // The bookmark store then lies elsewhere (in Documents); keep this one out of the way.
    HRAccessSaver::setSharedForTesting(std::make_shared<HRAccessSaver>(m_dir.path() + QStringLiteral("/bookmarks")));
    writeMainBundle(QStringLiteral("../escape"));
    EXPECT_FALSE(QOLog::shared()->logFolderPath().has_value());
    EXPECT_FALSE(QOLog::shared()->buildDockBackupPlistFilePath().has_value());
    // A file is really trashed and a Dock backup is given, so this run has two reasons to write a
    // log and only the missing folder prevents it.
    runRemoval(appItems({trashed}), home() + QStringLiteral("/dock.plist"),
               [&] { ASSERT_TRUE(platform::Trash::moveToTrash(trashed).ok()); });
    EXPECT_FALSE(QFileInfo::exists(logFolder()));
    // Nothing may appear anywhere in Application Support, under whatever name. A folder that does
    // not exist also lists as empty.
    EXPECT_TRUE(QDir(home() + QStringLiteral("/Library/Application Support")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

// Checks where each program's history lies by making each one in turn the main bundle. Companions
// share the main program's folder and also report folders they used before, while an unrelated
// bundle uses the folder of its own identifier.
TEST_F(QOLogTest, EveryProgramOfTheSuiteWritesIntoTheMainProgramsHistory)
{
    // The main program holds its companions among its login items; a bundle elsewhere that
    // merely looks alike keeps a history of its own.
    const auto writeBundle = [](const QString &path, const QString &identifier) {
        ASSERT_TRUE(platform::PropertyList::writeFile(path + QStringLiteral("/Contents/Info.plist"),
                                                      QVariantMap{{QStringLiteral("CFBundleIdentifier"), identifier}},
                                                      platform::PropertyList::Format::Xml));
    };
    const QString helper = bundlePath() + QStringLiteral("/Contents/Library/LoginItems/Helper.app");
    const QString monitor = bundlePath() + QStringLiteral("/Contents/Library/LoginItems/Monitor.app");
    // This path differs from a companion's in two ways: the tool lies under Helpers instead of
    // LoginItems, and Other.app is given no Info.plist.
    const QString lookalike = m_dir.path() + QStringLiteral("/Other.app/Contents/Library/Helpers/Tool.app");
    writeBundle(helper, QStringLiteral("com.example.helper"));
    writeBundle(monitor, QStringLiteral("com.example.monitor"));
    writeBundle(lookalike, QStringLiteral("com.example.tool"));
    const QString support = home() + QStringLiteral("/Library/Application Support/");
    // What the helper logged in its own folder before; the monitor never logged.
    ASSERT_TRUE(QDir().mkpath(support + QStringLiteral("com.example.helper/Removed")));

    for (const QString &program : {bundlePath(), helper, monitor}) {
        SCOPED_TRACE(program.toStdString());
        platform::Bundle::setMainBundlePath(program);
        EXPECT_EQ(QOLog::shared()->logFolderPath(), std::optional<QString>(logFolder()));
        // Only folders that exist are listed, so the monitor's is absent. The answer is the same
        // whichever of the three programs asks.
        EXPECT_EQ(QOLog::shared()->formerLogFolderPaths(), QStringList{support + QStringLiteral("com.example.helper/Removed")});
    }
    platform::Bundle::setMainBundlePath(lookalike);
    EXPECT_EQ(QOLog::shared()->logFolderPath(), std::optional<QString>(support + QStringLiteral("com.example.tool/Removed")));
    EXPECT_TRUE(QOLog::shared()->formerLogFolderPaths().isEmpty());

    // A switch the helper makes lands in the one history.
    platform::Bundle::setMainBundlePath(helper);
    auto group = std::make_shared<QOLogGroup>(QOLogGroup::customActionsGroupID);
    group->add(std::make_shared<QOLogCustomActionItem>(QStringLiteral("startupProgram_disable"), helper, QStringLiteral("com.example.helper")));
    const std::shared_ptr<QOLog> &log = QOLog::shared();
    // Nothing has to be removed between begin and end, so the run can be closed at once.
    log->endLog(log->beginLogOfGroups({group}));
    flushLogs();
    EXPECT_EQ(logFiles().size(), 1);
    // The helper's former folder may still be read, but new logs must not go there.
    EXPECT_TRUE(QDir(support + QStringLiteral("com.example.helper/Removed")).entryList(QDir::Files).isEmpty());
}

// Each row mixes items whose move succeeds or fails and compares the log with exactly those that
// moved. The rows share one home folder and one log folder, so a row looks only at the log it
// added.
TEST_F(QOLogTest, ARequestsFilesAreLoggedExactlyWhenTheyMoved)
{
    // The kind decides the expected group: a bundle is logged under its own identifier, a request
    // under that of the removed application, and a request without an application under the
    // unknown group.
    enum class Kind { bundle, request, requestWithoutApplication };
    struct Entry
    {
        Kind kind;
        bool moves; // false: the move failed, the file is where it was
    };
    struct Row
    {
        const char *name;
        QList<Entry> entries;
    };
    const Row rows[] = {
        {"a request's file moved", {{Kind::request, true}}},
        {"a request's file whose move failed", {{Kind::request, false}}},
        {"a request's files, one moved and one not", {{Kind::request, false}, {Kind::request, true}}},
        {"a request without an application", {{Kind::requestWithoutApplication, true}}},
        {"mixed with application bundles",
         {{Kind::bundle, true}, {Kind::request, true}, {Kind::bundle, false}, {Kind::request, false},
          {Kind::requestWithoutApplication, true}, {Kind::requestWithoutApplication, false}}},
    };
    // The request's group is the unique identifier derived from the bundle identifier, so it is
    // built by the same factory and not spelled out.
    const QString requestGroup = DomainBundleIdentifier::make(QStringLiteral("com.example.removed"))->uniqueIdentifier();
    // Counts on across the rows so that names never repeat in the shared folders. The first four
    // rows use item-1 to item-5 and the last one item-6 to item-11, of which 6, 7 and 10 move.
    int made = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QStringList before = logFiles();
        QList<UnifiedRemoveItemPtr> items;
        QStringList toMove;
        QMap<QString, QStringList> expected; // group → the moved original paths, sorted
        QStringList stays;
        for (const Entry &entry : row.entries) {
            const QString name = QStringLiteral("item-%1").arg(++made);
            QString path;
            QString group;
            if (entry.kind == Kind::bundle) {
                path = makeBundle(name + QStringLiteral(".app"), QStringLiteral("com.example.") + name);
                group = QStringLiteral("com.example.") + name;
                items << std::make_shared<AppRemoveItem>(path);
            } else {
                path = home() + QStringLiteral("/Library/Caches/") + name;
                // The cache file is looked for again in the Trash, to prove that the logged place
                // holds the real item.
                test::writeFile(path + QStringLiteral("/cache.db"), "cache");
                const bool named = entry.kind == Kind::request;
                const PathForRemovePtr offered = PathForRemove::make(path, 8, named ? QStringLiteral("com.example.removed") : QStringLiteral(""));
                offered->setSize(5);
                // The item under test is the one the review shows, built from the offered path.
                // The cast gives null if that item cannot be removed, which the assertion below
                // catches.
                items << std::dynamic_pointer_cast<UnifiedRemoveItem>(FastRemoveItem::makeWithPathForRemove(offered)->buildReviewDisplayItem());
                group = named ? requestGroup : QOLogItemBuilder::UnknownGroupIdentifier;
            }
            ASSERT_TRUE(items.last());
            if (entry.moves) {
                toMove << path;
                // The group is created on first use, so one whose moves all fail has no key here.
                expected[group] << path;
            } else {
                stays << path;
            }
        }
        for (QStringList &paths : expected)
            paths.sort();

        // The files are moved directly, without asking the items to remove themselves. The log has
        // to find out from the disk what became of each one.
        runRemoval(items, std::nullopt, [&] {
            for (const QString &path : toMove)
                ASSERT_TRUE(platform::Trash::moveToTrash(path).ok()) << path.toStdString();
        });
        for (const QString &path : stays)
            ASSERT_TRUE(QFileInfo::exists(path));

        QStringList added = logFiles();
        // Logs of earlier rows are still in the folder; taking out the names seen before leaves
        // just this row's.
        for (const QString &name : before)
            added.removeAll(name);
        if (expected.isEmpty()) {
            EXPECT_TRUE(added.isEmpty()) << "nothing moved, nothing logged";
            continue;
        }
        ASSERT_EQ(added.size(), 1);
        const QJsonObject changes = readJsonLog(added.first()).value(QStringLiteral("changes")).toObject();
        QMap<QString, QStringList> logged;
        for (const QString &group : changes.keys()) {
            const QJsonObject entries = changes.value(group).toObject();
            // Whatever left its place in this test went to the Trash, so an entry under "removed"
            // would be a misread move.
            EXPECT_FALSE(entries.contains(QStringLiteral("removed"))) << group.toStdString();
            for (const QJsonValue &value : entries.value(QStringLiteral("moved to trash")).toArray()) {
                const QJsonObject moved = value.toObject();
                logged[group] << moved.value(QStringLiteral("original path")).toString();
                const QString inTrash = moved.value(QStringLiteral("path in trash")).toString();
                EXPECT_TRUE(inTrash.startsWith(home() + QStringLiteral("/.Trash/"))) << inTrash.toStdString();
                // A request's folder is recognised by its cache file and a bundle by its Contents
                // folder.
                EXPECT_TRUE(QFileInfo::exists(inTrash + QStringLiteral("/cache.db")) || QFileInfo::exists(inTrash + QStringLiteral("/Contents")))
                    << inTrash.toStdString();
                EXPECT_EQ(moved.value(QStringLiteral("context")).toString(), QStringLiteral("main"));
            }
        }
        for (QStringList &paths : logged)
            paths.sort();
        // Both sides are sorted, so the order within a group does not matter here, but a missing,
        // extra or misfiled path does.
        EXPECT_EQ(logged, expected);
    }
}

// The two paths are asked for back to back, most likely within one second, and must still differ,
// or a second backup could overwrite the first.
TEST_F(QOLogTest, DockBackupPathsAreNewFilesInTheirOwnFolder)
{
    const std::optional<QString> first = QOLog::shared()->buildDockBackupPlistFilePath();
    const std::optional<QString> second = QOLog::shared()->buildDockBackupPlistFilePath();
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    const QString folder = logFolder() + QStringLiteral("/DockBackups");
    EXPECT_EQ(QFileInfo(*first).absolutePath(), folder);
    // The name follows the pattern of the logs, but a number may come before the suffix when the
    // plain name is taken, as in "2031-05-04 10.22.33 UTC 2.plist".
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^2\d{3}-\d\d-\d\d \d\d\.\d\d\.\d\d [A-Za-z]+[-+\d:]*( \d+)?\.plist$)"))
                    .match(QFileInfo(*first).fileName())
                    .hasMatch())
        << first->toStdString();
    EXPECT_EQ(QOLog::shared()->dockBackupsFolderPath(), folder);
}

} // namespace
} // namespace purgo
