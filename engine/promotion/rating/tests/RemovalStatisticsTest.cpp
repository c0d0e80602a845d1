/*
 * Checks the usage statistics kept for removals, launches, recoveries and rating answers. Each
 * removal updates running counters, two distances since the last failure and the last PL removal,
 * and a capped list of recent actions, and the result is stored as JSON in a folder. The tests
 * read it back in three ways: through the dictionary, through the raw file, and through a second
 * manager opened on the same folder. Clock and version are set by hand, so stored values are
 * exact. Most tests dispatch synchronously, while the snapshot tests use the real strategy.
 */
#include "platform/Clock.h"
#include "engine/promotion/rating/RemovalStatistics.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace purgo {
namespace {

class RemovalStatisticsTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running without a usable folder.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Opens a manager on the test's folder. Calling it again in one test reads what is on disk by
    // then, which is how a prepared file is loaded. The synchronous default means the file can be
    // read right after an action is added.
    [[nodiscard]] std::unique_ptr<UserActionsAnalyticsManager> manager(DispatchStrategyPtr strategy = {}) const
    {
        return std::make_unique<UserActionsAnalyticsManager>(
            m_dir.path(), m_clock, strategy ? strategy : std::make_shared<SyncDispatchStrategy>(), m_version);
    }
    // A missing or unparsable file gives an empty object, so the checks on its values fail and
    // nothing crashes.
    [[nodiscard]] QJsonObject removedFile() const
    {
        return QJsonDocument::fromJson(test::readFile(m_dir.filePath(QStringLiteral("removed.logs")))).object();
    }

    QTemporaryDir m_dir;
    std::shared_ptr<ManualTimeSource> m_clock = std::make_shared<ManualTimeSource>(100);
    std::shared_ptr<ManualVersionSource> m_version = std::make_shared<ManualVersionSource>(QStringLiteral("1580"));
};

// A distance is absent until its event has happened once. The event sets it to 0 and each later
// removal adds 1. With a failure at index 1 of four removals, the time is 101 and the distance
// goes 0, 1, 2. Successes and failures both advance the PL distance, and a failed PL removal still
// counts as a PL removal.
TEST_F(RemovalStatisticsTest, CountersFollowEachRemoval)
{
    struct Removal
    {
        bool success;
        bool pl;
        bool files;
    };
    const struct
    {
        const char *name;
        QList<Removal> removals;
        qint64 successCount;
        qint64 containsPL;
        qint64 containsRegularFiles;
        // An empty optional means that the key must be missing from the dictionary, which is not
        // the same as a value of 0.
        std::optional<qint64> timesSinceLastFail;
        std::optional<double> lastFailTimeStamp; // the clock is 100 + the removal's index
        std::optional<qint64> timesSinceLastPLRemoval;
        std::optional<double> lastPLRemovalTimeStamp;
    } cases[] = {
        {"first success with files", {{true, false, true}}, 1, 0, 1, {}, {}, {}, {}},
        {"success, failure, success, success", {{true, false, false}, {false, false, false}, {true, false, false}, {true, false, false}},
         3, 0, 0, 2, 101.0, {}, {}},
        {"successes before the first failure do not count",
         {{true, false, false}, {true, false, false}, {true, false, false}, {false, false, false}}, 3, 0, 0, 0, 103.0, {}, {}},
        {"PL removal then two without", {{true, true, true}, {true, false, true}, {true, false, false}}, 3, 1, 2, {}, {}, 2, 100.0},
        {"failed PL removal resets both", {{true, true, false}, {true, false, false}, {false, true, false}}, 2, 2, 0, 0, 102.0, 0, 102.0},
        {"failure without PL still advances the PL distance", {{true, true, false}, {false, false, false}}, 1, 1, 0, 0, 101.0, 1, 100.0},
    };
    int n = 0;
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        // Each row has a folder of its own, otherwise its counters would continue from those the
        // previous row stored.
        const QString folder = m_dir.filePath(QString::number(n++));
        UserActionsAnalyticsManager stats(folder, m_clock, std::make_shared<SyncDispatchStrategy>(), m_version);
        for (qsizetype i = 0; i < row.removals.size(); ++i) {
            // Removal i happens at 100 + i, so a stored time tells which removal set it.
            m_clock->setTimeIntervalSince1970(100.0 + double(i));
            stats.addRemoveAction(row.removals.at(i).success, row.removals.at(i).pl, row.removals.at(i).files);
        }
        const QVariantMap map = stats.removeActionsDictionary();
        EXPECT_EQ(map.value(QStringLiteral("successCount")).toLongLong(), row.successCount);
        EXPECT_EQ(map.value(QStringLiteral("containsPL")).toLongLong(), row.containsPL);
        EXPECT_EQ(map.value(QStringLiteral("containsRegularFiles")).toLongLong(), row.containsRegularFiles);
        // Presence is compared first, and the distance and its time are then checked as a pair,
        // because the same event sets both.
        EXPECT_EQ(map.contains(QStringLiteral("timesSinceLastFail")), row.timesSinceLastFail.has_value());
        if (row.timesSinceLastFail) {
            EXPECT_EQ(map.value(QStringLiteral("timesSinceLastFail")).toLongLong(), *row.timesSinceLastFail);
            EXPECT_EQ(map.value(QStringLiteral("lastFailTimeStamp")).toDouble(), *row.lastFailTimeStamp);
        }
        EXPECT_EQ(map.contains(QStringLiteral("timesSinceLastPLRemoval")), row.timesSinceLastPLRemoval.has_value());
        if (row.timesSinceLastPLRemoval) {
            EXPECT_EQ(map.value(QStringLiteral("timesSinceLastPLRemoval")).toLongLong(), *row.timesSinceLastPLRemoval);
            EXPECT_EQ(map.value(QStringLiteral("lastPLRemovalTimeStamp")).toDouble(), *row.lastPLRemovalTimeStamp);
        }
        EXPECT_EQ(map.value(QStringLiteral("count")).toLongLong(), row.removals.size());
        // The dictionary is flat: the total and the action list stand beside the removal counters.
        // Only the file nests them under super.
        EXPECT_FALSE(map.contains(QStringLiteral("super")));

        // Reopened from its file, the statistics read the same.
        UserActionsAnalyticsManager reopened(folder, m_clock, std::make_shared<SyncDispatchStrategy>(), m_version);
        EXPECT_EQ(reopened.removeActionsDictionary(), map);
    }
}

// The file writes null for an optional value that is not set, while the dictionary leaves the key
// out.
TEST_F(RemovalStatisticsTest, TheFileAlwaysWritesTheOptionalValues)
{
    const auto stats = manager();
    stats->addRemoveAction(true, false, true);
    const QJsonObject file = removedFile();
    for (const char *key : {"lastFailTimeStamp", "timesSinceLastFail", "lastPLRemovalTimeStamp", "timesSinceLastPLRemoval"})
        EXPECT_TRUE(file.value(QLatin1String(key)).isNull()) << key;
    EXPECT_EQ(file.value(QStringLiteral("successCount")).toInteger(), 1);
    const QJsonObject super = file.value(QStringLiteral("super")).toObject();
    EXPECT_EQ(super.value(QStringLiteral("count")).toInteger(), 1);
    // The whole entry is compared, which fixes the stored field names. The time and version come
    // from the manual sources, 100 and 1580.
    EXPECT_EQ(super.value(QStringLiteral("lastActions")).toArray().first().toObject(),
              (QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("containsPL"), false},
                           {QStringLiteral("containsRegularFiles"), true}, {QStringLiteral("timeStamp"), 100.0},
                           {QStringLiteral("version"), QStringLiteral("1580")}}));
}

// The list of actions is capped at 100, but the counters are not derived from it. After 101
// removals the list holds 100 entries and the total says 101. Even indexes from 0 to 100 succeed,
// which makes 51 successes.
TEST_F(RemovalStatisticsTest, TheHundredAndFirstRemovalKeepsCountingEverything)
{
    const auto stats = manager();
    for (int i = 0; i < 101; ++i)
        stats->addRemoveAction(i % 2 == 0, false, true);
    const QVariantMap map = stats->removeActionsDictionary();
    EXPECT_EQ(map.value(QStringLiteral("count")).toLongLong(), 101);
    EXPECT_EQ(map.value(QStringLiteral("actions")).toList().size(), 100);
    EXPECT_EQ(map.value(QStringLiteral("successCount")).toLongLong(), 51);
    EXPECT_EQ(map.value(QStringLiteral("containsRegularFiles")).toLongLong(), 101);
    // The cap applies to the stored list as well, where it is named lastActions and not actions.
    EXPECT_EQ(removedFile().value(QStringLiteral("super")).toObject().value(QStringLiteral("lastActions")).toArray().size(), 100);
}

// Two levels of tolerance on loading: an optional value of the wrong type is dropped alone and the
// rest is kept, while a required value of the wrong type discards the whole file and the
// statistics start from zero.
TEST_F(RemovalStatisticsTest, IllTypedOptionalValuesAreDroppedOthersMakeTheFileUnreadable)
{
    const QJsonObject super{{QStringLiteral("lastActions"), QJsonArray{}}, {QStringLiteral("count"), 4}, {QStringLiteral("limit"), 100}};
    const QJsonObject good{{QStringLiteral("successCount"), 4},
                           {QStringLiteral("containsPL"), 1},
                           {QStringLiteral("containsRegularFiles"), 2},
                           {QStringLiteral("lastFailTimeStamp"), 7.5},
                           {QStringLiteral("timesSinceLastFail"), QStringLiteral("three")},
                           {QStringLiteral("lastPLRemovalTimeStamp"), QJsonValue::Null},
                           {QStringLiteral("super"), super}};
    test::writeFile(m_dir.filePath(QStringLiteral("removed.logs")), QJsonDocument(good).toJson());
    QVariantMap map = manager()->removeActionsDictionary();
    EXPECT_EQ(map.value(QStringLiteral("successCount")).toLongLong(), 4);
    // A valid optional value survives even though its partner, the distance, is dropped: the two
    // are judged separately.
    EXPECT_EQ(map.value(QStringLiteral("lastFailTimeStamp")).toDouble(), 7.5);
    EXPECT_FALSE(map.contains(QStringLiteral("timesSinceLastFail")));
    EXPECT_FALSE(map.contains(QStringLiteral("lastPLRemovalTimeStamp")));
    EXPECT_FALSE(map.contains(QStringLiteral("timesSinceLastPLRemoval")));

    for (const char *required : {"successCount", "containsPL", "containsRegularFiles", "super"}) {
        // Each round starts from a fresh copy of the good file, so exactly one required key is
        // wrong at a time.
        QJsonObject broken = good;
        broken.insert(QLatin1String(required), QStringLiteral("x"));
        test::writeFile(m_dir.filePath(QStringLiteral("removed.logs")), QJsonDocument(broken).toJson());
        map = manager()->removeActionsDictionary();
        // Zero here shows that the good values went too: the file holds a count of 4 whenever
        // super itself is intact.
        EXPECT_EQ(map.value(QStringLiteral("successCount")).toLongLong(), 0) << required;
        EXPECT_EQ(map.value(QStringLiteral("count")).toLongLong(), 0) << required;
    }
}

// With no files yet, every part of the snapshot is still present, so a display script can read
// them without checking first.
TEST_F(RemovalStatisticsTest, SnapshotOfANewInstallation)
{
    const QVariantMap snapshot = manager(std::make_shared<RealDispatchStrategy>())->actionsSnapshot();
    // The map sorts its keys, so the expected names stand in alphabetical order.
    EXPECT_EQ(snapshot.keys(), (QStringList{QStringLiteral("launch"), QStringLiteral("rate"), QStringLiteral("recovery"),
                                            QStringLiteral("remove")}));
    const QVariantMap empty{{QStringLiteral("actions"), QVariantList{}}, {QStringLiteral("count"), qint64(0)},
                            {QStringLiteral("limit"), qint64(100)}};
    EXPECT_EQ(snapshot.value(QStringLiteral("launch")).toMap(), empty);
    EXPECT_EQ(snapshot.value(QStringLiteral("recovery")).toMap(), empty);
    // Rating actions are kept per key, so with no key used yet the map is empty and has no
    // counters of its own.
    EXPECT_EQ(snapshot.value(QStringLiteral("rate")).toMap(), QVariantMap());
    // The removal part extends the plain one with three zero counters. The optional times and
    // distances do not appear before their events.
    QVariantMap remove = empty;
    remove.insert(QStringLiteral("successCount"), qint64(0));
    remove.insert(QStringLiteral("containsPL"), qint64(0));
    remove.insert(QStringLiteral("containsRegularFiles"), qint64(0));
    EXPECT_EQ(snapshot.value(QStringLiteral("remove")).toMap(), remove);
}

// With the real strategy, actions are handed over and processed separately. A snapshot must take
// in everything handed over earlier, so the test calls it with no wait of its own.
TEST_F(RemovalStatisticsTest, SnapshotIncludesEverythingHandedOverBeforeIt)
{
    const auto stats = manager(std::make_shared<RealDispatchStrategy>());
    stats->launchActions()->addAction();
    stats->recoveryActions()->addAction();
    stats->rateActions()->addAction(QStringLiteral("in"));
    // One failed removal that contains PL sets both distances at once, so each of them reads 0
    // below.
    stats->addRemoveAction(false, true, true);
    const QVariantMap snapshot = stats->actionsSnapshot();
    EXPECT_EQ(snapshot.value(QStringLiteral("launch")).toMap().value(QStringLiteral("count")).toLongLong(), 1);
    EXPECT_EQ(snapshot.value(QStringLiteral("recovery")).toMap().value(QStringLiteral("count")).toLongLong(), 1);
    EXPECT_EQ(snapshot.value(QStringLiteral("rate")).toMap().value(QStringLiteral("in")).toMap().value(QStringLiteral("count")).toLongLong(), 1);
    const QVariantMap remove = snapshot.value(QStringLiteral("remove")).toMap();
    EXPECT_EQ(remove.value(QStringLiteral("count")).toLongLong(), 1);
    EXPECT_EQ(remove.value(QStringLiteral("timesSinceLastFail")).toLongLong(), 0);
    EXPECT_EQ(remove.value(QStringLiteral("timesSinceLastPLRemoval")).toLongLong(), 0);
    // The files are on disk by the time the snapshot has returned. Each rating key has its own
    // file, rt-in.logs for the key in, next to one more file for the keyed container.
    for (const char *file : {"launch.logs", "recovery.logs", "rt-in.logs", "removed.logs", "KeyedEmptyActionsSyncContainers.rt.logs"})
        EXPECT_TRUE(QFile::exists(m_dir.filePath(QLatin1String(file)))) << file;
}

} // namespace
} // namespace purgo
