/*
 * Checks a collector that gathers records of removed items and turns them into one JSON array.
 * Records go in through addData, which keeps one per source key; buildJSON reads them and leaves
 * them in place, while buildJSONAndClear also empties the collector. One test follows a collector
 * from empty to filled and back, one drains it while other threads add, and one reaches it through
 * the shared pointer.
 */
#include "engine/promotion/RemoveDataCollectorImp.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QLocale>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace purgo {
namespace {

using Record = RemovedItemDataCollected;

// An absent report and an empty array both come back as size 0 here, so checks that must tell them
// apart call buildJSON directly.
QJsonArray reportOf(RemoveDataCollectorImp &collector)
{
    const std::optional<QByteArray> json = collector.buildJSON();
    return json ? QJsonDocument::fromJson(*json).array() : QJsonArray();
}

TEST(RemoveDataCollectorImp, OneObjectPerRemovedItemWithItsTypeCode)
{
    RemoveDataCollectorImp collector;
    EXPECT_FALSE(collector.hasData());
    EXPECT_FALSE(collector.buildJSON().has_value()); // nothing, not "[]"

    // The expected region is read from the running system, so the rows hold under whatever locale
    // the test machine has.
    const QString region = QLocale::system().name();
    // The source keys "1" to "4" differ, so no row replaces another. Empty fields must be missing
    // from the object, not written as "", and type number 13 falls back to "a", the code of type
    // 0.
    const struct
    {
        const char *name;
        Record record;
        QJsonObject expected;
    } cases[] = {
        {"application", Record::CreateWithName(QStringLiteral("Tool"), QStringLiteral("2.1"), QStringLiteral("com.x.tool"), 0, QStringLiteral("1")),
         {{QStringLiteral("name"), QStringLiteral("Tool")}, {QStringLiteral("version"), QStringLiteral("2.1")},
          {QStringLiteral("bundleId"), QStringLiteral("com.x.tool")}, {QStringLiteral("type"), QStringLiteral("a")},
          {QStringLiteral("region"), region}}},
        {"unknown type number", Record::CreateWithName(QStringLiteral("Odd"), {}, {}, 13, QStringLiteral("2")),
         {{QStringLiteral("name"), QStringLiteral("Odd")}, {QStringLiteral("type"), QStringLiteral("a")}, {QStringLiteral("region"), region}}},
        {"launch agent", Record::CreateWithName({}, {}, QStringLiteral("com.x.agent"), Record::LaunchAgent, QStringLiteral("3")),
         {{QStringLiteral("bundleId"), QStringLiteral("com.x.agent")}, {QStringLiteral("type"), QStringLiteral("la")},
          {QStringLiteral("region"), region}}},
        {"sandboxed", Record::CreateWithName(QStringLiteral("Box"), QStringLiteral("1"), {}, Record::SandboxedApplication, QStringLiteral("4")),
         {{QStringLiteral("name"), QStringLiteral("Box")}, {QStringLiteral("version"), QStringLiteral("1")},
          {QStringLiteral("type"), QStringLiteral("as")}, {QStringLiteral("region"), region}}},
    };
    for (const auto &row : cases)
        collector.addData(row.record);
    collector.addData(std::nullopt);
    ASSERT_TRUE(collector.hasData());
    const QJsonArray report = reportOf(collector);
    ASSERT_EQ(report.size(), 4);
    // Whole objects are compared, so a surplus key fails the row; the order of the array does not
    // matter.
    for (const auto &row : cases)
        EXPECT_TRUE(report.contains(row.expected)) << row.name;
    EXPECT_FALSE(collector.buildJSON()->contains('\n'));

    // A second record of one source key replaces the first.
    collector.addData(Record::CreateWithName(QStringLiteral("Tool"), QStringLiteral("3.0"), QStringLiteral("com.x.tool"), 0, QStringLiteral("1")));
    const QJsonArray replaced = reportOf(collector);
    EXPECT_EQ(replaced.size(), 4);
    // Without this count the loop would also pass on a report that holds no "Tool" at all.
    int tools = 0;
    for (const QJsonValue &item : replaced) {
        if (item.toObject().value(QStringLiteral("name")) == QStringLiteral("Tool")) {
            ++tools;
            EXPECT_EQ(item.toObject().value(QStringLiteral("version")).toString(), QStringLiteral("3.0"));
        }
    }
    EXPECT_EQ(tools, 1);

    collector.clearData();
    EXPECT_FALSE(collector.hasData());
    EXPECT_FALSE(collector.buildJSON().has_value());
}

// Four threads add 500 records each while another drains. The drained sizes must add up to 2000: a
// record dropped between building and clearing lowers the sum, one reported twice raises it.
TEST(RemoveDataCollectorImp, RecordsAddedDuringAnUploadAreNotLost)
{
    RemoveDataCollectorImp collector;
    constexpr int Threads = 4;
    constexpr int PerThread = 500;
    std::atomic_bool done{false};
    std::vector<std::thread> removers;
    for (int t = 0; t < Threads; ++t) {
        removers.emplace_back([&collector, t] {
            for (int i = 0; i < PerThread; ++i)
                collector.addData(Record::CreateWithName(QStringLiteral("App"), {}, {}, 0, QStringLiteral("%1-%2").arg(t).arg(i)));
        });
    }
    // A plain integer is enough: the uploader alone writes it until it is joined, and this thread
    // touches it only after that.
    qsizetype uploaded = 0;
    std::thread uploader([&] {
        while (!done) {
            if (const auto report = collector.buildJSONAndClear())
                uploaded += QJsonDocument::fromJson(*report).array().size();
        }
    });
    for (auto &remover : removers)
        remover.join();
    done = true;
    uploader.join();
    // The uploader may see the flag before it has drained the last records, so the remainder is
    // collected here.
    if (const auto rest = collector.buildJSONAndClear())
        uploaded += QJsonDocument::fromJson(*rest).array().size();
    EXPECT_EQ(uploaded, Threads * PerThread);
}

TEST(RemoveDataCollectorImp, TheInstalledCollectorReceivesTheEnginesRecords)
{
    auto collector = std::make_shared<RemoveDataCollectorImp>();
    RemoveDataCollector::setShared(collector);
    RemoveDataCollector::shared()->addData(Record::CreateWithName(QStringLiteral("Tool"), {}, {}, 0, QStringLiteral("9")));
    // The shared pointer is reset before the check so that later tests do not add to this
    // collector; the local pointer keeps it alive.
    RemoveDataCollector::setShared(nullptr);
    EXPECT_TRUE(collector->hasData());
}

} // namespace
} // namespace purgo
