// Running applications cache and installed applications storage.
#include "engine/apps/InstalledAppsStorage.h"
#include "engine/apps/RunningAppsCacher.h"
#include "platform/PropertyList.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>

#include <atomic>
#include <thread>

using namespace purgo;

// The reader callback stands in for the system's list of running applications. The first question
// fills the cache, later questions are answered from it, and only clear() or refresh() leads to
// another read.
TEST(RunningAppsCacherTest, ReadsOnceUntilCleared)
{
    QStringList running{"com.example.mail", "com.example.notes"};
    int reads = 0;
    // Both locals are captured by reference, so a later append to running is what the next read
    // returns, while the cached set stays as it was.
    RunningAppsCacher cacher([&] {
        ++reads;
        return running;
    });
    EXPECT_TRUE(cacher.isRunning("com.example.mail"));
    EXPECT_FALSE(cacher.isRunning("com.example.MAIL")) << "compared exactly";
    EXPECT_EQ(reads, 1);

    running.append("com.example.started");
    EXPECT_FALSE(cacher.isRunning("com.example.started")) << "started after the refresh";
    EXPECT_EQ(reads, 1);

    cacher.clear();
    EXPECT_TRUE(cacher.isRunning("com.example.started"));
    EXPECT_EQ(reads, 2);
    // refresh() reads at once, without waiting for a question, so the count rises from 2 to 3
    // here.
    cacher.refresh();
    EXPECT_EQ(reads, 3);
}

// The cacher does not tell an empty set from one not read yet. The null text adds no entry, so the
// set stays empty and two questions cost two reads.
TEST(RunningAppsCacherTest, AnEmptySetIsReadAgainEachTime)
{
    int reads = 0;
    RunningAppsCacher cacher([&] {
        ++reads;
        return QStringList{QString()}; // a process without bundle identifier
    });
    EXPECT_FALSE(cacher.isRunning("com.example.any"));
    EXPECT_FALSE(cacher.isRunning("com.example.any"));
    EXPECT_EQ(reads, 2);
}

TEST(RunningAppsCacherTest, ManyThreadsAskWhileOthersClear)
{
    // The reader runs on whichever thread asks, so the counter and the flag below have to be
    // atomic.
    std::atomic<int> reads = 0;
    RunningAppsCacher cacher([&] {
        ++reads;
        return QStringList{"com.example.a"};
    });
    std::atomic<bool> wrong = false;
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                // Thread 0 clears at i = 0, 50, up to 1950, which makes 40 clears. Its other
                // rounds and the five other threads ask, and an answer of false would mean that a
                // question was answered from the emptied set.
                if (t == 0 && i % 50 == 0)
                    cacher.clear();
                else if (!cacher.isRunning("com.example.a"))
                    wrong = true;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_FALSE(wrong.load()) << "a cleared set is read again before it answers";
    // How many reads happen depends on how clears and questions interleave, so only the lower
    // bound is fixed: the first question cannot be answered without one.
    EXPECT_GE(reads.load(), 1);
}

namespace {

// Takes optionals so that a row can tell an absent field (std::nullopt) from a present but empty
// one.
InstalledAppCollectedInfo info(std::optional<QString> identifier, std::optional<QString> name, std::optional<QString> version)
{
    return InstalledAppCollectedInfo(std::move(identifier), std::move(name), std::move(version));
}

} // namespace

TEST(InstalledAppsStorageTest, KeysKeepAbsentEmptyAndQuestionMarkApart)
{
    struct Row
    {
        const char *name;
        InstalledAppCollectedInfo info;
        QStringList parts;
    };
    // A present value is written with a leading "=", an absent one as a bare "?". A version that
    // really is "?" therefore becomes "=?" and an empty one "=", so neither can be mistaken for a
    // missing version.
    const Row rows[] = {
        {"all present", info("com.example.a", "A", "1.0"), {"=com.example.a", "=A", "=1.0"}},
        {"no identifier", info(std::nullopt, "A", "1.0"), {"?", "=A", "=1.0"}},
        {"empty version", info("com.example.a", "A", QString("")), {"=com.example.a", "=A", "="}},
        {"a version that is a question mark", info("com.example.a", "A", QString("?")), {"=com.example.a", "=A", "=?"}},
        {"quotes and backslashes", info("x", "a \"b\" \\ /", "1"), {"=x", "=a \"b\" \\ /", "=1"}},
    };
    QSet<QString> keys;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<QString> key = InstalledAppsStorage::keyFor(row.info);
        ASSERT_TRUE(key.has_value());
        EXPECT_FALSE(key->contains('\n')) << "compact JSON";
        // The key is parsed back instead of being compared as text, which shows that quotes and
        // backslashes survive the JSON escaping.
        const QJsonArray array = QJsonDocument::fromJson(key->toUtf8()).array();
        QStringList parts;
        for (const QJsonValue &value : array)
            parts.append(value.toString());
        EXPECT_EQ(parts, row.parts);
        keys.insert(*key);
    }
    // The set drops equal keys, so five rows must leave five entries. Two rows sharing a key would
    // make one application hide the other in the storage.
    EXPECT_EQ(keys.size(), qsizetype(std::size(rows)));
}

TEST(InstalledAppsStorageTest, InsertsSavesAndLoadsAcrossLaunches)
{
    QTemporaryDir dir;
    const QString file = dir.path() + "/InstalledApps/storage.plist";
    QDir().mkpath(dir.path() + "/InstalledApps");
    {
        // The inner scope ends this storage before another one opens the same file, as a restart
        // of the program would.
        InstalledAppsStorage storage(file);
        EXPECT_TRUE(storage.insert(info("com.example.a", "A", "1.0")));
        // insert() returns whether the key was new. The same three values give the same key, so
        // the second call stores nothing.
        EXPECT_FALSE(storage.insert(info("com.example.a", "A", "1.0")));
        EXPECT_TRUE(storage.insert(info("com.example.a", "A", "1.1"))) << "a new version is a new application";
        EXPECT_TRUE(storage.hasChanges());
        storage.save();
        EXPECT_FALSE(storage.hasChanges());
        const QByteArray written = test::readFile(file);
        storage.save(); // nothing changed: nothing written
        EXPECT_EQ(test::readFile(file), written);
    }
    const QVariantMap onDisk = platform::PropertyList::readDictionaryFile(file).value();
    // The version is stored as the text "2", and the reader insists on that type: the number 2 is
    // refused in the next test. The content holds one key each for versions 1.0 and 1.1.
    EXPECT_EQ(onDisk.value("version"), QVariant("2"));
    EXPECT_EQ(onDisk.value("content").toList().size(), 2);

    InstalledAppsStorage again(file);
    EXPECT_EQ(again.content().size(), 2);
    EXPECT_FALSE(again.hasChanges()) << "loading changes nothing";
    EXPECT_FALSE(again.insert(info("com.example.a", "A", "1.1")));
}

TEST(InstalledAppsStorageTest, ForeignFilesAreIgnoredAndReplacedAtTheNextSave)
{
    QTemporaryDir dir;
    const QString file = dir.path() + "/storage.plist";
    struct Row
    {
        const char *name;
        QVariant content;
    };
    // A well-formed key, so the rows that use it are refused because of their version alone.
    const QVariantList keys{R"(["=a","=A","=1"])"};
    // Each row spoils one property of the file. In the fourth, the number 5 beside a valid key
    // makes the whole list be dropped; the valid key is not rescued.
    const Row rows[] = {
        {"older version", QVariantMap{{"version", "1"}, {"content", keys}}},
        {"version as a number", QVariantMap{{"version", 2}, {"content", keys}}},
        {"content not an array", QVariantMap{{"version", "2"}, {"content", "x"}}},
        {"an element not a text", QVariantMap{{"version", "2"}, {"content", QVariantList{R"(["=b","=B","=1"])", 5}}}},
        {"no dictionary", QVariantList{"a"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(platform::PropertyList::writeFile(file, row.content, platform::PropertyList::Format::Xml).ok());
        InstalledAppsStorage storage(file);
        EXPECT_TRUE(storage.content().isEmpty());
        EXPECT_TRUE(storage.insert(info("b", "B", "2")));
        storage.save();
        // A second storage reads the file back. One key means that the save replaced the foreign
        // content and did not merge with it.
        EXPECT_EQ(InstalledAppsStorage(file).content().size(), 1);
    }
    // These bytes are no property list at all, so parsing itself fails, and the storage still
    // starts out empty.
    test::writeFile(file, "damaged");
    EXPECT_TRUE(InstalledAppsStorage(file).content().isEmpty());
}

TEST(InstalledAppsStorageTest, AFailedWriteKeepsTheChangesForTheNextSave)
{
    QTemporaryDir dir;
    // The storage's folder is a file: nothing can be written there.
    const QString blocked = dir.path() + "/blocked";
    test::writeFile(blocked, "a file");
    InstalledAppsStorage storage(blocked + "/storage.plist");
    EXPECT_TRUE(storage.insert(info("a", "A", "1")));
    storage.save();
    // A failed save must leave the change flag set, because a save without changes writes nothing
    // and the key would then never reach the disk.
    EXPECT_TRUE(storage.hasChanges()) << "the key is written at the next save";

    // The file has to go first, since mkpath cannot create a folder where a file of the same name
    // exists.
    QFile::remove(blocked);
    QDir().mkpath(blocked);
    storage.save();
    EXPECT_FALSE(storage.hasChanges());
    // Read through a fresh storage, so the count comes from the disk and not from the memory of
    // the first one.
    EXPECT_EQ(InstalledAppsStorage(blocked + "/storage.plist").content().size(), 1);

    // Without a location the storage still accepts keys, and save() has no file to write to.
    InstalledAppsStorage memoryOnly(std::nullopt);
    EXPECT_TRUE(memoryOnly.insert(info("a", "A", "1")));
    memoryOnly.save();
    EXPECT_FALSE(memoryOnly.location().has_value());
}
