/*
 * Checks that typed values survive the trip into a property list and back, and that objects of the
 * wrong kind read as nothing. Calls without a storage argument go to the standard suite, which the
 * fixture places under a temporary home. The others go through a PlistStorage, either over a
 * second view of the suite's file or over the in-memory one defined here. The last test reads
 * typed values from a bundle's Info.plist.
 */
#include "foundation/promotion-core/PlistSavable.h"

#include "foundation/promotion-core/tests/DefaultsFixture.h"

#include <QtCore/QTimeZone>

namespace purgo {
namespace {

enum class SortKind : qint32 { byName = 0, byDate = 3 };

} // namespace

// A specialisation has to stand in a namespace that encloses the template, so the unnamed
// namespace is closed around it. It must also come before the first use of PlistSavable<SortKind>.
template<>
inline constexpr bool isPlistSavableEnum<SortKind> = true;

namespace {

using PlistSavableTest = test::DefaultsFixture;

TEST_F(PlistSavableTest, IntRoundTripThroughTheSuiteFile)
{
    // With a fallback a missing key yields that fallback; without one it yields an empty optional.
    EXPECT_EQ(PlistSavable<qint64>::loadValue(QStringLiteral("count"), 42), 42);
    EXPECT_FALSE(PlistSavable<qint64>::loadValue(QStringLiteral("count")).has_value());

    PlistSavable<qint64>::saveValue(5, QStringLiteral("count"));
    EXPECT_EQ(PlistSavable<qint64>::loadValue(QStringLiteral("count"), 42), 5);
    EXPECT_EQ(standardFile().value(QStringLiteral("count")).toLongLong(), 5);

    PlistSavable<qint64>::removeValue(QStringLiteral("count"));
    EXPECT_EQ(PlistSavable<qint64>::loadValue(QStringLiteral("count"), 42), 42);
    // Removal takes the key out of the file instead of leaving a zero or empty entry behind.
    EXPECT_FALSE(standardFile().contains(QStringLiteral("count")));
}

TEST_F(PlistSavableTest, EveryTypeReadsBackEqualAfterAReloadFromDisk)
{
    const QDateTime date(QDate(2024, 2, 29), QTime(13, 14, 15), QTimeZone::utc());
    PlistSavable<bool>::saveValue(true, QStringLiteral("b"));
    PlistSavable<double>::saveValue(2.5, QStringLiteral("d"));
    PlistSavable<qint32>::saveValue(-7, QStringLiteral("i32"));
    // This value lies above the signed maximum 9223372036854775807, so keeping it as a signed
    // integer would lose it.
    PlistSavable<quint64>::saveValue(Q_UINT64_C(18446744073709551615), QStringLiteral("u64"));
    PlistSavable<QDateTime>::saveValue(date, QStringLiteral("date"));
    PlistSavable<QString>::saveValue(QStringLiteral("Ünïcødé"), QStringLiteral("s"));
    PlistSavable<SortKind>::saveValue(SortKind::byDate, QStringLiteral("sort"));

    // Another process's view: a fresh suite object over the same file.
    const auto other = platform::UserDefaults::atPath(
        platform::UserDefaults::pathForSuite(QStringLiteral("com.quillory.Purgo-Tri")));
    // Every value must have reached the file by now, and nothing in this test flushes explicitly,
    // so saveValue() has to see to it.
    UserDefaultsPlistStorage storage(other);
    EXPECT_EQ(PlistSavable<bool>::loadValue(QStringLiteral("b"), storage), true);
    EXPECT_EQ(PlistSavable<double>::loadValue(QStringLiteral("d"), storage), 2.5);
    EXPECT_EQ(PlistSavable<qint32>::loadValue(QStringLiteral("i32"), storage), -7);
    EXPECT_EQ(PlistSavable<quint64>::loadValue(QStringLiteral("u64"), storage),
              Q_UINT64_C(18446744073709551615));
    EXPECT_EQ(PlistSavable<QDateTime>::loadValue(QStringLiteral("date"), storage), date);
    EXPECT_EQ(PlistSavable<QString>::loadValue(QStringLiteral("s"), storage), QStringLiteral("Ünïcødé"));
    EXPECT_EQ(PlistSavable<SortKind>::loadValue(QStringLiteral("sort"), storage), SortKind::byDate);
}

TEST_F(PlistSavableTest, ObjectsOfAnotherKindReadAsNothing)
{
    // A string of digits is not parsed: "5" gives no integer, so the fallback 9 comes back, while
    // the string itself stays readable.
    PlistSavable<QString>::saveValue(QStringLiteral("5"), QStringLiteral("k"));
    EXPECT_FALSE(PlistSavable<qint64>::loadValue(QStringLiteral("k")).has_value());
    EXPECT_EQ(PlistSavable<qint64>::loadValue(QStringLiteral("k"), 9), 9);
    EXPECT_FALSE(PlistSavable<bool>::loadValue(QStringLiteral("k")).has_value());
    EXPECT_EQ(PlistSavable<QString>::loadValue(QStringLiteral("k")), QStringLiteral("5"));

    struct Row { const char *name; QVariant object; std::optional<qint32> asInt32; std::optional<bool> asBool; };
    // A number converts only when nothing is lost: 3.0 gives 3, 2.5 and NaN give nothing, and 2^40
    // = 1099511627776 exceeds the qint32 maximum 2147483647. Reading as bool is narrower still:
    // the integer 1 is accepted, the double 3.0 is not.
    const Row rows[] = {
        {"whole double", QVariant(3.0), 3, std::nullopt},
        {"fraction", QVariant(2.5), std::nullopt, std::nullopt},
        {"too wide", QVariant(qint64(1) << 40), std::nullopt, std::nullopt},
        {"one", QVariant(qint64(1)), 1, true},
        {"boolean", QVariant(false), 0, false},
        {"data", QVariant(QByteArray("1")), std::nullopt, std::nullopt},
        {"nan", QVariant(std::numeric_limits<double>::quiet_NaN()), std::nullopt, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PlistSavable<qint32>::fromPlistObject(row.object), row.asInt32);
        EXPECT_EQ(PlistSavable<bool>::fromPlistObject(row.object), row.asBool);
    }
    // A negative number must not wrap round; -1 would otherwise become 18446744073709551615.
    EXPECT_FALSE(PlistSavable<quint64>::fromPlistObject(QVariant(qint64(-1))).has_value());
}

// Keeps objects in a map and counts flushes, so that a test can see whether saving flushes. A
// missing key gives an invalid QVariant, the default of QMap's value().
class MemoryStorage final : public PlistStorage
{
public:
    QVariant objectForKey(const QString &key) const override { return m_values.value(key); }
    void setObject(const QVariant &object, const QString &key) override { m_values.insert(key, object); }
    bool flush() override
    {
        ++flushes;
        return true;
    }
    int flushes = 0;

private:
    QVariantMap m_values;
};

TEST_F(PlistSavableTest, StorageWritesAreFlushedAndReadBack)
{
    MemoryStorage storage;
    PlistSavable<QString>::saveValue(QStringLiteral("sub-7"), QStringLiteral("subId"), storage);
    EXPECT_EQ(storage.flushes, 1);
    EXPECT_EQ(PlistSavable<QString>::loadValue(QStringLiteral("subId"), storage), QStringLiteral("sub-7"));
    EXPECT_FALSE(PlistSavable<QString>::loadValue(QStringLiteral("subId")).has_value())
        << "a storage write must not reach the standard suite";
}

TEST_F(PlistSavableTest, BundleValuesAreTypedStrictly)
{
    const QString bundlePath = m_dir.filePath(QStringLiteral("Applications/Tool.app"));
    // An ASSERT, because each check below depends on this file being there.
    ASSERT_TRUE(platform::PropertyList::writeFile(
        bundlePath + QStringLiteral("/Contents/Info.plist"),
        QVariantMap{{QStringLiteral("SubID"), QStringLiteral("abc")}, {QStringLiteral("Number"), 7}},
        platform::PropertyList::Format::Xml));
    const platform::Bundle bundle(bundlePath);
    EXPECT_EQ(PlistSavable<QString>::loadBundleValue(QStringLiteral("SubID"), bundle), QStringLiteral("abc"));
    // The number 7 is not turned into the text "7"; the same key reads as an integer below.
    EXPECT_FALSE(PlistSavable<QString>::loadBundleValue(QStringLiteral("Number"), bundle).has_value());
    EXPECT_FALSE(PlistSavable<QString>::loadBundleValue(QStringLiteral("Missing"), bundle).has_value());
    EXPECT_EQ(PlistSavable<qint64>::loadBundleValue(QStringLiteral("Number"), bundle), 7);
}

} // namespace
} // namespace purgo
