/*
 * Exercises the stored action lists in a temporary folder: a test seeds a file or starts without
 * one, adds events through a container, then compares the dictionary held in memory with the JSON
 * on disk. Time and version come from manual sources shared by the fixture, so expected events are
 * exact values. Containers run on a synchronous dispatch strategy unless a test passes another,
 * which lets the file be read straight after an event is added; the threaded test has to drain the
 * queue first. Opening a second container or family on the same folder stands for the next run of
 * the program.
 */
#include "platform/Clock.h"
#include "engine/promotion/rating/UserActionStore.h"

#include "platform/PropertyList.h"
#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <thread>

namespace purgo {
namespace {

// Builds a stored list whose events carry the times 1000, 1001 and so on. The count is fixed at 50
// whatever `events` says, which keeps the running total apart from the number of kept events: one
// more event must give 51, even when ten are kept. The first event has the time 1, so it cannot be
// mistaken for the oldest kept one.
QByteArray listFile(qint64 limit, int events, bool withFirst = true, bool withCount = true)
{
    QJsonArray actions;
    for (int i = 0; i < events; ++i)
        actions.append(QJsonObject{{QStringLiteral("timeStamp"), 1000.0 + i}, {QStringLiteral("version"), QStringLiteral("7")}});
    QJsonObject object{{QStringLiteral("lastActions"), actions}, {QStringLiteral("limit"), limit}};
    if (withCount)
        object.insert(QStringLiteral("count"), 50);
    if (withFirst)
        object.insert(QStringLiteral("first"), QJsonObject{{QStringLiteral("timeStamp"), 1.0}, {QStringLiteral("version"), QStringLiteral("1")}});
    return QJsonDocument(object).toJson();
}

// Gives each test a fresh folder and fresh sources. Containers are locals of the tests, so they
// are gone before the fixture removes the folder.
class UserActionStoreTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so no test writes through the path of
    // a folder that could not be made.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Makes a new container on each call. Two calls with the same file name share nothing but the
    // file and the two sources, which is how reopening is tested.
    [[nodiscard]] std::shared_ptr<EmptyActionsSyncContainer> list(const QString &file, DispatchStrategyPtr strategy = {}) const
    {
        return std::make_shared<EmptyActionsSyncContainer>(
            m_dir.filePath(file), QStringLiteral("EmptyActionsSyncContainer.test"), m_clock, m_version,
            strategy ? strategy : std::make_shared<SyncDispatchStrategy>());
    }

    // Makes a family over the whole folder with the prefix "rt"; the key "in" then lives in
    // rt-in.logs. A second call knows the earlier keys from the files alone.
    [[nodiscard]] std::shared_ptr<KeyedEmptyActionsSyncContainers> family() const
    {
        return std::make_shared<KeyedEmptyActionsSyncContainers>(m_dir.path(), QStringLiteral("rt"), 100, m_clock, m_version,
                                                                 std::make_shared<SyncDispatchStrategy>());
    }

    QTemporaryDir m_dir;
    // 5000.25 has an exact binary form, so the tests may compare it with EXPECT_EQ after a trip
    // through JSON.
    std::shared_ptr<ManualTimeSource> m_clock = std::make_shared<ManualTimeSource>(5000.25);
    std::shared_ptr<ManualVersionSource> m_version = std::make_shared<ManualVersionSource>(QStringLiteral("1580"));
};

TEST_F(UserActionStoreTest, ListsKeepTheirNewestEventsTheFirstAndTheCount)
{
    // Each row adds one event to the stored list. With 15 events (1000 to 1014) and a limit of 10,
    // the sixteenth event forces six out, so the oldest kept is 1006. Input that cannot be read as
    // a list is treated like a missing file: the count restarts at 1 and the new event is also the
    // first.
    const struct
    {
        const char *name;
        QByteArray stored; // empty: no file
        qint64 count;      // after one more event
        qsizetype kept;
        double firstTimeStamp;
        double oldestKept;
    } cases[] = {
        {"new list", {}, 1, 1, 5000.25, 5000.25},
        {"full list drops its oldest", listFile(100, 100), 51, 100, 1.0, 1001.0},
        {"list longer than its limit shrinks", listFile(10, 15), 51, 10, 1.0, 1006.0},
        {"stored without first: the new event becomes it", listFile(100, 3, false), 51, 4, 5000.25, 1000.0},
        {"stored without count starts anew", listFile(100, 3, true, false), 1, 1, 5000.25, 5000.25},
        {"failed save text starts anew", "Encoding was failed", 1, 1, 5000.25, 5000.25},
        {"event without version starts anew",
         R"({"lastActions":[{"timeStamp":1}],"count":1,"limit":100})", 1, 1, 5000.25, 5000.25},
        {"count that is no whole number starts anew",
         R"({"lastActions":[],"count":1.5,"limit":100})", 1, 1, 5000.25, 5000.25},
        {"not an object", "[1,2]", 1, 1, 5000.25, 5000.25},
    };
    int n = 0;
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        // Each row gets its own file, so nothing saved by one row is loaded by the next.
        const QString file = QStringLiteral("l%1.logs").arg(n++);
        if (!row.stored.isEmpty())
            test::writeFile(m_dir.filePath(file), row.stored);
        const auto container = list(file);
        container->addAction();
        const QVariantMap map = container->dictionaryRepresentation();
        EXPECT_EQ(map.value(QStringLiteral("count")).toLongLong(), row.count);
        const QVariantList actions = map.value(QStringLiteral("actions")).toList();
        // Fatal, because first() and last() below must not be called on an empty list.
        ASSERT_EQ(actions.size(), row.kept);
        EXPECT_EQ(actions.first().toMap().value(QStringLiteral("timeStamp")).toDouble(), row.oldestKept);
        EXPECT_EQ(actions.last().toMap(), (QVariantMap{{QStringLiteral("timeStamp"), 5000.25}, {QStringLiteral("version"), QStringLiteral("1580")}}));
        EXPECT_EQ(map.value(QStringLiteral("first")).toMap().value(QStringLiteral("timeStamp")).toDouble(), row.firstTimeStamp);
        // The events are named "actions" in the dictionary and "lastActions" in the file; the two
        // sets of keys must not mix.
        EXPECT_FALSE(map.contains(QStringLiteral("lastActions")));

        // The file holds the same list, pretty-printed, under its file keys.
        const QByteArray written = test::readFile(m_dir.filePath(file));
        // A line break, four spaces and a quote occur in indented output but not in compact JSON.
        EXPECT_TRUE(written.contains("\n    \""));
        const QJsonObject object = QJsonDocument::fromJson(written).object();
        EXPECT_EQ(object.value(QStringLiteral("count")).toInteger(), row.count);
        EXPECT_EQ(object.value(QStringLiteral("lastActions")).toArray().size(), row.kept);
        EXPECT_TRUE(object.value(QStringLiteral("first")).isObject());
        EXPECT_TRUE(object.value(QStringLiteral("limit")).isDouble());
    }
}

TEST_F(UserActionStoreTest, HundredAndFirstEventAndReopening)
{
    const auto container = list(QStringLiteral("launch.logs"));
    // The times run from 0 to 100, which makes 101 events for a limit of 100. The event at 0
    // leaves the kept list but stays as the first, and the count still reaches 101.
    for (int i = 0; i < 101; ++i) {
        m_clock->setTimeIntervalSince1970(i);
        container->addAction();
    }
    // Reads what the first container saved, so the checks below cover loading as well as trimming.
    const auto reopened = list(QStringLiteral("launch.logs"));
    const QVariantMap map = reopened->dictionaryRepresentation();
    EXPECT_EQ(map.value(QStringLiteral("count")).toLongLong(), 101);
    EXPECT_EQ(map.value(QStringLiteral("limit")).toLongLong(), 100);
    const QVariantList actions = map.value(QStringLiteral("actions")).toList();
    ASSERT_EQ(actions.size(), 100);
    EXPECT_EQ(actions.first().toMap().value(QStringLiteral("timeStamp")).toDouble(), 1.0);
    EXPECT_EQ(actions.last().toMap().value(QStringLiteral("timeStamp")).toDouble(), 100.0);
    EXPECT_EQ(map.value(QStringLiteral("first")).toMap().value(QStringLiteral("timeStamp")).toDouble(), 0.0);
}

TEST_F(UserActionStoreTest, AnEmptyListHasNoFirst)
{
    // Without events the "first" key is absent altogether, not present with an empty value.
    // Reading alone must not create the file either.
    const QVariantMap map = list(QStringLiteral("recovery.logs"))->dictionaryRepresentation();
    EXPECT_EQ(map, (QVariantMap{{QStringLiteral("actions"), QVariantList{}}, {QStringLiteral("count"), qint64(0)},
                                {QStringLiteral("limit"), qint64(100)}}));
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("recovery.logs"))));
}

TEST_F(UserActionStoreTest, EventsFromSeveralThreadsAreAllKept)
{
    // With a real strategy the work may still be queued when addAction returns, unlike in the
    // other tests.
    const auto container = list(QStringLiteral("launch.logs"), std::make_shared<RealDispatchStrategy>());
    std::vector<std::thread> threads;
    // Four threads add ten events each, so a lost update would show as a count below 40. The
    // lambdas hold the container by reference, which is fine because the threads are joined before
    // it goes out of scope.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&container] {
            for (int i = 0; i < 10; ++i)
                container->addAction();
        });
    for (auto &thread : threads)
        thread.join();
    // The read waits for every event queued before it.
    EXPECT_EQ(container->dictionaryRepresentation().value(QStringLiteral("count")).toLongLong(), 40);
    // The empty block takes its place behind the work already queued, so the file is complete
    // before it is read below.
    container->queue().sync([] {});
    const QJsonObject object = QJsonDocument::fromJson(test::readFile(m_dir.filePath(QStringLiteral("launch.logs")))).object();
    EXPECT_EQ(object.value(QStringLiteral("count")).toInteger(), 40);
}

TEST_F(UserActionStoreTest, AFailedSaveLeavesTheFileAlone)
{
    // A regular file stands where the parent folder would have to be, so neither the folder nor
    // the list can be created. The save must give up without replacing the blocker.
    test::writeFile(m_dir.filePath(QStringLiteral("blocker")), "a file where the folder should be");
    auto storage = CodableStorage<EmptyActionsCollection>(m_dir.filePath(QStringLiteral("blocker/list.logs")), EmptyActionsCollection());
    storage.content().add({1, QStringLiteral("1")});
    storage.save();
    EXPECT_EQ(test::readFile(m_dir.filePath(QStringLiteral("blocker"))), QByteArray("a file where the folder should be"));

    // A folder that does not exist yet is made with its parents.
    auto nested = CodableStorage<EmptyActionsCollection>(m_dir.filePath(QStringLiteral("a/b/list.logs")), EmptyActionsCollection());
    nested.content().add({1, QStringLiteral("1")});
    nested.save();
    EXPECT_TRUE(QFileInfo::exists(m_dir.filePath(QStringLiteral("a/b/list.logs"))));
}

TEST_F(UserActionStoreTest, KeyedListsAreMadeOnFirstUseAndRemembered)
{
    {
        const auto rt = family();
        // The lock is held around each direct call of container(). It is declared after the
        // family, so it is released before the family is destroyed at the end of the block.
        std::lock_guard lock(rt->containersLock());
        const auto in = rt->container(QStringLiteral("in"));
        ASSERT_NE(in, nullptr);
        EXPECT_EQ(in->queue().name(), QStringLiteral("EmptyActionsSyncContainer.rt-in"));
        in->addAction();
        // The same key must yield the same object; two containers on one file would overwrite each
        // other's events.
        EXPECT_EQ(rt->container(QStringLiteral("in")), in);
    }
    EXPECT_TRUE(QFileInfo::exists(m_dir.filePath(QStringLiteral("rt-in.logs"))));
    const auto keys = platform::PropertyList::readFile(m_dir.filePath(QStringLiteral("KeyedEmptyActionsSyncContainers.rt.logs")));
    ASSERT_TRUE(keys.ok());
    EXPECT_EQ(keys->toList(), QVariantList{QStringLiteral("in")});
    EXPECT_TRUE(test::readFile(m_dir.filePath(QStringLiteral("KeyedEmptyActionsSyncContainers.rt.logs"))).startsWith("<?xml"));

    // The next run knows "in" from the key list; a key whose file is gone reads as an empty list.
    test::writeFile(m_dir.filePath(QStringLiteral("KeyedEmptyActionsSyncContainers.rt.logs")),
                    *platform::PropertyList::write(QVariantList{QStringLiteral("in"), QStringLiteral("cm")},
                                                   platform::PropertyList::Format::Xml));
    // This family starts from the rewritten key list: "in" has a file with one event, "cm" has
    // none. The event added next brings in a third key, and the map returns all three in sorted
    // order.
    const auto next = family();
    next->addAction(QStringLiteral("in-action_in_like"));
    const QVariantMap all = next->allActionsDictionary();
    EXPECT_EQ(all.keys(), (QStringList{QStringLiteral("cm"), QStringLiteral("in"), QStringLiteral("in-action_in_like")}));
    EXPECT_EQ(all.value(QStringLiteral("in")).toMap().value(QStringLiteral("count")).toLongLong(), 1);
    EXPECT_EQ(all.value(QStringLiteral("cm")).toMap(),
              (QVariantMap{{QStringLiteral("actions"), QVariantList{}}, {QStringLiteral("count"), qint64(0)},
                           {QStringLiteral("limit"), qint64(100)}}));
    EXPECT_EQ(next->keys().size(), 3);
}

TEST_F(UserActionStoreTest, KeysThatAreNoFileNamesAreRefused)
{
    const auto rt = family();
    // A key becomes part of a file name, so path separators, a null character and a line break are
    // refused with a null container.
    for (const QString &key : {QStringLiteral("../../escaped"), QStringLiteral("a/b"), QStringLiteral("nul") + QChar(0) + QStringLiteral("x"),
                               QStringLiteral("line\nbreak")}) {
        std::lock_guard lock(rt->containersLock());
        EXPECT_EQ(rt->container(key), nullptr);
    }
    rt->addAction(QStringLiteral("../x"));
    // A refused event leaves no trace: no key is remembered, and the folder stays empty, without
    // even a key list.
    EXPECT_TRUE(rt->allActionsDictionary().isEmpty());
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("../escaped.logs"))));
    // Other unusual keys stay within the folder and work.
    for (const QString &key : test::hostileNames()) {
        if (!KeyedEmptyActionsSyncContainers::isUsableKey(key))
            continue;
        rt->addAction(key);
    }
    for (const QString &entry : QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden))
        EXPECT_TRUE(entry.startsWith(QStringLiteral("rt-")) || entry.startsWith(QStringLiteral("KeyedEmptyActionsSyncContainers")))
            << entry.toStdString();
}

TEST_F(UserActionStoreTest, ObjectFilesAreReadByTheirSize)
{
    const QString path = m_dir.filePath(QStringLiteral("object.json"));
    const QByteArray object = listFile(100, 3);
    // The padding is made of spaces, which JSON allows after the closing brace. Both files
    // therefore hold the same valid object and differ by one byte in size: 16777216 is read,
    // 16777217 is not.
    constexpr qint64 MaxFileSize = 16ll * 1024 * 1024;
    // Up to 16 MiB are read, one byte more is refused.
    test::writeFile(path, object + QByteArray(MaxFileSize - object.size(), ' '));
    EXPECT_TRUE(internal::readJsonObjectFile(path).has_value());
    test::writeFile(path, object + QByteArray(MaxFileSize + 1 - object.size(), ' '));
    EXPECT_FALSE(internal::readJsonObjectFile(path).has_value());

    // A pipe in the file's place is refused at once instead of blocking the reader.
    ASSERT_TRUE(QFile::remove(path));
    // Opening a pipe for reading normally blocks until a writer appears, and none does here, so a
    // reader that opened it plainly would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    EXPECT_FALSE(internal::readJsonObjectFile(path).has_value());
    ASSERT_TRUE(QFile::remove(path));

    // A small file is read in a few megabytes: the read takes what the file holds, not the limit.
    test::writeFile(path, object);
    // The allowance of 4 MiB is smaller than the 16 MiB limit, so a reader that reserved a buffer
    // of the full limit would run out of memory even for this small file.
    const int status = test::runWithinAddressSpace(4 * 1024 * 1024, [&] {
        const std::optional<QJsonObject> read = internal::readJsonObjectFile(path);
        return read && read->value(QStringLiteral("limit")).toInt() == 100;
    });
    if (status < 0)
        GTEST_SKIP() << "no ceiling on the address space under a sanitizer";
    EXPECT_EQ(status, 0) << "1: wrong answer, 2: out of memory, 3: died";
}

} // namespace
} // namespace purgo
