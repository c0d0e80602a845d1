/*
 * Pins the report format of a removed item and the hand-over of records to the shared collector.
 * The first tests check the type codes, the JSON keys and the source key as pure results. The last
 * one changes the process-wide collector, so it clears it both before and after its own checks.
 */
#include "engine/removal-protocols/RemovedItemDataCollected.h"

#include "tests/common/TestSupport.h"

#include <QtCore/QLocale>

#include <gtest/gtest.h>

namespace purgo {
namespace {

TEST(RemovedItemDataCollected, EveryKindHasItsReportCode)
{
    struct Row
    {
        std::int32_t type;
        const char *code;
    };
    const Row rows[] = {
        {1, "as"}, {2, "la"}, {3, "li"},  {4, "ss"},  {5, "pp"},  {6, "ip"},      {7, "w"},
        {8, "bes"}, {9, "bef"}, {10, "bec"}, {11, "beo"}, {12, "unknown"},
        // Plain applications and every value outside the table report as an application.
        {0, "a"}, {-1, "a"}, {13, "a"}, {std::numeric_limits<std::int32_t>::max(), "a"},
    };
    for (const Row &row : rows) {
        // The checks of all rows share one source line, so the trace adds the type number that
        // tells which row failed.
        SCOPED_TRACE(row.type);
        EXPECT_EQ(RemovedItemDataCollected::stringRepresentationOfDeletedBundleType(row.type),
                  QString::fromLatin1(row.code));
    }
}

TEST(RemovedItemDataCollected, JsonCarriesOnlyTheValuesThatArePresent)
{
    const auto bare = RemovedItemDataCollected::CreateWithName({}, {}, {}, 13, QStringLiteral("1"));
    const QJsonObject bareJson = bare.toJSON();
    // QJsonObject returns its keys sorted, so the expected list must be alphabetical. The source
    // key "1" is not among them: it stays out of the JSON.
    EXPECT_EQ(bareJson.keys(), (QStringList{QStringLiteral("region"), QStringLiteral("type")}));
    EXPECT_EQ(bareJson.value(QStringLiteral("type")).toString(), QStringLiteral("a"));
    EXPECT_EQ(bareJson.value(QStringLiteral("region")).toString(), QLocale::system().name());

    const auto full = RemovedItemDataCollected::CreateWithName(QStringLiteral("Tool \"quoted\""), QStringLiteral("2.1"),
                                                               QStringLiteral("com.example.tool"),
                                                               RemovedItemDataCollected::LoginItem, QStringLiteral("7"));
    const QJsonObject json = full.toJSON();
    EXPECT_EQ(json.value(QStringLiteral("bundleId")).toString(), QStringLiteral("com.example.tool"));
    EXPECT_EQ(json.value(QStringLiteral("name")).toString(), QStringLiteral("Tool \"quoted\""));
    EXPECT_EQ(json.value(QStringLiteral("version")).toString(), QStringLiteral("2.1"));
    EXPECT_EQ(json.value(QStringLiteral("type")).toString(), QStringLiteral("li"));
    // Three given texts plus region and type make five; a source key written to the JSON would
    // make it six.
    EXPECT_EQ(json.size(), 5);
    // An empty text is a value, not an absent one.
    const auto empty = RemovedItemDataCollected::CreateWithName(QString(""), {}, {}, 1, QStringLiteral("8"));
    EXPECT_TRUE(empty.toJSON().contains(QStringLiteral("name")));
}

TEST(RemovedItemDataCollected, SourceKeyIsTheObjectsIdentity)
{
    // Two live objects with equal values, so the keys can differ only if they come from the
    // address and not from the content.
    const int a = 0;
    const int b = 0;
    const QString keyA = RemovedItemDataCollected::GenerateSourceKeyUsingObject(&a);
    EXPECT_EQ(keyA, RemovedItemDataCollected::GenerateSourceKeyUsingObject(&a));
    EXPECT_NE(keyA, RemovedItemDataCollected::GenerateSourceKeyUsingObject(&b));
    bool decimal = false;
    // Parsing in base 10 must give back the address. On text that is not a decimal number
    // toULongLong returns 0 and sets the flag to false, which the next check catches.
    EXPECT_EQ(keyA.toULongLong(&decimal), static_cast<qulonglong>(reinterpret_cast<std::uintptr_t>(&a)));
    EXPECT_TRUE(decimal);
}

// Notes the source key of each record it receives, so a test can tell which records arrived and in
// what order. An absent record leaves no trace in the list.
class RecordingCollector final : public RemoveDataCollector
{
public:
    void addData(const std::optional<RemovedItemDataCollected> &record) override
    {
        if (record)
            records.append(record->sourceKey());
    }
    QStringList records;
};

TEST(RemoveDataCollector, InstalledCollectorReceivesRecordsAndNoneDropsThem)
{
    RemoveDataCollector::setShared(nullptr);
    // Without a collector the records go nowhere, and nothing fails.
    RemoveDataCollector::shared()->addData(RemovedItemDataCollected::CreateWithName({}, {}, {}, 0, QStringLiteral("x")));

    auto collector = std::make_shared<RecordingCollector>();
    RemoveDataCollector::setShared(collector);
    RemoveDataCollector::shared()->addData(RemovedItemDataCollected::CreateWithName({}, {}, {}, 0, QStringLiteral("y")));
    RemoveDataCollector::shared()->addData(std::nullopt);
    // Only "y" is expected: "x" was sent before this collector was installed, and the absent
    // record adds no key.
    EXPECT_EQ(collector->records, QStringList{QStringLiteral("y")});
    RemoveDataCollector::setShared(nullptr);
}

} // namespace
} // namespace purgo
