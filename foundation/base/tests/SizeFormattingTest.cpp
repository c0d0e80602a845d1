/*
 * Fixes the exact text of byte sizes and compact counts, and the numbers read from abbreviated
 * sizes. Most tests are tables of an input and its expected result. The size texts depend on the
 * default QLocale, which the whole process shares: the fixture sets US English before each test
 * and the C locale after it, and one test switches to German in its body. Another test repeats
 * results from the main table through the other entry points, to show that each one passes its
 * options on.
 */
#include "foundation/base/SizeFormatting.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QLocale>

#include <limits>

namespace purgo {
namespace {

class SizeFormattingTest : public ::testing::Test
{
protected:
    // Without this the decimal and group separators would come from the machine's own settings,
    // and texts such as 9,223.37 PB would not match everywhere.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // Runs after a failed test too, so a locale set inside a test does not reach the next one.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

struct SizeRow
{
    const char *name;
    quint64 bytes;
    ByteSizeOptions options;
    const char *expected;
};

// This and the helpers below set just the options they are about and leave the rest at their
// defaults, so a row shows the effect of those options alone.
ByteSizeOptions style(CountStyle s)
{
    ByteSizeOptions o;
    o.countStyle = s;
    return o;
}
// With the short unit the style decides where bytes end: 1000 is 1000 B for memory, which goes up
// to 1023, but 1 KB for file and binary. Setting nonnumeric to false turns Zero KB into 0 B.
ByteSizeOptions shortUnit(CountStyle s, bool nonnumeric = true)
{
    ByteSizeOptions o;
    o.countStyle = s;
    o.usesShortByteUnit = true;
    o.allowsNonnumericFormatting = nonnumeric;
    return o;
}
ByteSizeOptions numeric()
{
    ByteSizeOptions o;
    o.allowsNonnumericFormatting = false;
    return o;
}
// The short form keeps one fraction digit below ten and none from ten on: 5.43 GB becomes 5.4 GB,
// and 12.5 MB becomes 12 MB because the tie goes to the even number.
ByteSizeOptions shortForm()
{
    ByteSizeOptions o;
    o.shortForm = true;
    return o;
}
// Padding fills up to three digits in total: 1.00, 15.0, 150. It does not bring back what rounding
// removed: 1500 bytes are first rounded to 2 KB and then written as 2.00 KB.
ByteSizeOptions padded(CountStyle s = CountStyle::file)
{
    ByteSizeOptions o;
    o.countStyle = s;
    o.zeroPadded = true;
    return o;
}

// KB are whole numbers and ties go to the even one, so 1500 and 2500 both give 2 KB. The unit is
// settled after rounding: 999500 is 999.5 KB, which rounds to 1000 KB and is written as 1 MB.
TEST_F(SizeFormattingTest, SizeTextsFollowUnitsAndRounding)
{
    // This is 9223372036854775807, and larger counts are shown as if they were this one. PB is the
    // last unit, so the number in front of it grows past 1000 instead: 9,223.37 PB.
    constexpr quint64 maxSigned = quint64(std::numeric_limits<qint64>::max());
    // The expected texts follow from rounding twice, first to the digits of the unit and then to
    // those that fit. 123456789 is 123.456789 MB, then 123.5, then 124 by the tie to even; a
    // single rounding would give 123. 123450000 goes to 123.4 and then 123. GB start with two
    // digits: 12345678901 goes to 12.35 and then 12.4.
    const SizeRow rows[] = {
        {"zero as a word", 0, {}, "Zero KB"},
        {"zero numeric", 0, numeric(), "0 bytes"},
        {"one byte", 1, {}, "1 byte"},
        {"999 bytes", 999, {}, "999 bytes"},
        {"1000 is 1 KB", 1000, {}, "1 KB"},
        {"KB has no fraction", 1499, {}, "1 KB"},
        {"KB tie rounds to even up", 1500, {}, "2 KB"},
        {"KB tie rounds to even down", 2500, {}, "2 KB"},
        {"below 1000 KB", 999499, {}, "999 KB"},
        {"1000 KB becomes the next unit", 999500, {}, "1 MB"},
        {"1 MB", 1000000, {}, "1 MB"},
        {"MB one fraction digit", 1234567, {}, "1.2 MB"},
        {"three digits lose the fraction", 123456789, {}, "124 MB"},
        {"three digits tie to even", 123450000, {}, "123 MB"},
        {"GB two fraction digits", 5432100000, {}, "5.43 GB"},
        {"two integer digits keep one fraction", 12345678901, {}, "12.4 GB"},
        {"999.99 GB becomes TB", 999990000000, {}, "1 TB"},
        {"TB", 1000000000000, {}, "1 TB"},
        {"TB with fraction", 2750000000000, {}, "2.75 TB"},
        {"PB", 1500000000000000, {}, "1.5 PB"},
        {"largest signed count stays in PB", maxSigned, {}, "9,223.37 PB"},
        {"larger counts are clamped", std::numeric_limits<quint64>::max(), {}, "9,223.37 PB"},
        {"memory: 1023 bytes is 1 KB", 1023, style(CountStyle::memory), "1 KB"},
        {"memory: 1024", 1024, style(CountStyle::memory), "1 KB"},
        {"memory: 1 MiB", 1048576, style(CountStyle::memory), "1 MB"},
        {"memory: 1.5 GiB", 1610612736, style(CountStyle::memory), "1.5 GB"},
        {"binary counts like memory", 1048576, style(CountStyle::binary), "1 MB"},
        {"decimal counts like file", 1000000, style(CountStyle::decimal), "1 MB"},
        {"short unit", 512, shortUnit(CountStyle::file), "512 B"},
        {"short unit, 12 bytes", 12, shortUnit(CountStyle::file), "12 B"},
        {"short unit ends at 999", 1000, shortUnit(CountStyle::file), "1 KB"},
        {"short unit, memory up to 1023", 1000, shortUnit(CountStyle::memory), "1000 B"},
        {"short unit, memory at 1024", 1024, shortUnit(CountStyle::memory), "1 KB"},
        {"short unit, binary stops at 999", 1000, shortUnit(CountStyle::binary), "1 KB"},
        {"short unit keeps the zero word", 0, shortUnit(CountStyle::file), "Zero KB"},
        {"short unit, numeric zero", 0, shortUnit(CountStyle::file, false), "0 B"},
        {"zero padding, one digit", 1200000, padded(), "1.20 MB"},
        {"zero padding, whole MB", 1000000, padded(), "1.00 MB"},
        {"zero padding, two digits", 15000000, padded(), "15.0 MB"},
        {"zero padding, three digits", 150000000, padded(), "150 MB"},
        {"zero padding, GB", 1500000000, padded(), "1.50 GB"},
        {"zero padding, KB (the system wrote 2)", 1500, padded(), "2.00 KB"},
        {"short form below ten", 5432100000, shortForm(), "5.4 GB"},
        {"short form, one fraction kept", 1500000, shortForm(), "1.5 MB"},
        {"short form from ten on", 12500000, shortForm(), "12 MB"},
        {"short form of 999.99 GB", 999990000000, shortForm(), "1 TB"},
    };
    for (const SizeRow &row : rows) {
        // The rows share one check, so the row's name in the failure message is what tells them
        // apart.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ByteCountFormatting::localizedSize(row.bytes, row.options), QString::fromUtf8(row.expected));
    }
}

TEST_F(SizeFormattingTest, EveryFormPassesItsOptions)
{
    using F = ByteCountFormatting;
    EXPECT_EQ(F::localizedSizeFrom(123456789), QStringLiteral("124 MB"));
    // A lone flag after the size asks for the short form, which is why the fraction has one digit
    // instead of the two in 5.43 GB.
    EXPECT_EQ(F::localizedSizeFrom(5432100000, true), QStringLiteral("5.4 GB"));
    EXPECT_EQ(F::localizedSizeFrom(1023, CountStyle::memory), QStringLiteral("1 KB"));
    EXPECT_EQ(F::localizedSizeFrom(1000, CountStyle::memory, true), QStringLiteral("1000 B"));
    EXPECT_EQ(F::localizedSizeFromAllowsNonnumericFormatting(0, CountStyle::file, false), QStringLiteral("0 bytes"));
    // With two flags the first one means the short byte unit, not the short form, and the second
    // allows the zero word. Zero is therefore 0 B here and Zero KB in the next check.
    EXPECT_EQ(F::localizedSizeFrom(0, true, false), QStringLiteral("0 B"));
    EXPECT_EQ(F::localizedSizeFrom(0, true, true), QStringLiteral("Zero KB"));
    EXPECT_EQ(F::localizedSizeFromZeroPadsFractionDigits(1200000, CountStyle::file, true), QStringLiteral("1.20 MB"));
    EXPECT_EQ(F::localizedSizeFrom(5432100000, CountStyle::file, false, true, true, true), QStringLiteral("5.4 GB"));
    // The setters can be chained, and both options have to reach format: without the memory style,
    // 1000 would already be 1 KB.
    EXPECT_EQ(ByteSizeFormatter().setCountStyle(CountStyle::memory).setUsesShortByteUnit(true).format(1000),
              QStringLiteral("1000 B"));
    EXPECT_EQ(ByteSizeFormatter().setZeroPadded(true).format(1200000), QStringLiteral("1.20 MB"));
    EXPECT_EQ(ByteSizeFormatter().setAllowsNonnumericFormatting(false).format(0), QStringLiteral("0 bytes"));
    // The flag chooses between the word and the digit; the unit is KB in both cases.
    EXPECT_EQ(F::localizedZeroKBWithFullSize(true), QStringLiteral("Zero KB"));
    EXPECT_EQ(F::localizedZeroKBWithFullSize(false), QStringLiteral("0 KB"));
}

TEST_F(SizeFormattingTest, NextLargerUnit)
{
    // PB has no larger unit and gives itself. A name that is not known is treated like bytes and
    // gives KB. The style makes no difference to the answer.
    const struct
    {
        const char *unit;
        ByteCountUnit expected;
    } rows[] = {{"bytes", useKB}, {"KB", useMB}, {"MB", useGB}, {"GB", useTB},
                {"TB", usePB},   {"PB", usePB}, {"unknown", useKB}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.unit);
        EXPECT_EQ(ByteCountFormatting::findNextLargerUnitFor(QString::fromUtf8(row.unit), CountStyle::file), row.expected);
        EXPECT_EQ(ByteCountFormatting::findNextLargerUnitFor(QString::fromUtf8(row.unit), CountStyle::memory), row.expected);
    }
}

TEST_F(SizeFormattingTest, OtherLocalesKeepTheirSeparators)
{
    // Replaces the fixture's locale for this test. The point and the comma change roles, while the
    // unit names and the rounding stay the same.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(ByteCountFormatting::localizedSizeFrom(1234567), QStringLiteral("1,2 MB"));
    EXPECT_EQ(ByteCountFormatting::localizedSizeFrom(999500), QStringLiteral("1 MB"));
    EXPECT_EQ(ByteCountFormatting::localizedSizeFromZeroPadsFractionDigits(1200000, CountStyle::file, true),
              QStringLiteral("1,20 MB"));
    EXPECT_EQ(ByteCountFormatting::localizedSizeFrom(std::numeric_limits<quint64>::max()),
              QStringLiteral("9.223,37 PB"));
}

TEST_F(SizeFormattingTest, CompactCounts)
{
    // At most three digits are shown, and the rest are cut off, not rounded: 999999 is 999K and
    // 1999999 is 1.99M. A rounded result would claim more than the count holds.
    const CompactDecimalFormatter formatter(3);
    // Numbers below 1000 and all negative ones are written in full. T is the last suffix, so from
    // 1000000000000000 on the text stays at 999T+.
    const struct
    {
        qint64 n;
        const char *expected;
    } rows[] = {
        {0, "0"},
        {999, "999"},
        {-5000, "-5000"},
        {std::numeric_limits<qint64>::min(), "-9223372036854775808"},
        {1000, "1K"},
        {1234, "1.23K"},
        {1500, "1.5K"},
        {12000, "12K"},
        {12345, "12.3K"},
        {100000, "100K"},
        {999999, "999K"},
        {1999999, "1.99M"},
        {1000000000, "1B"},
        {100000000000000, "100T"},
        {999999999999999, "999T"},
        {1000000000000000, "999T+"},
        {std::numeric_limits<qint64>::max(), "999T+"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.n);
        EXPECT_EQ(formatter.string(row.n), QString::fromUtf8(row.expected));
    }
    // More digits to show; a limit below the leading digits still shows them.
    EXPECT_EQ(CompactDecimalFormatter(5).string(1234567), QStringLiteral("1.2345M"));
    EXPECT_EQ(CompactDecimalFormatter(1).string(123456), QStringLiteral("123K"));
}

TEST_F(SizeFormattingTest, ParsingAbbreviatedSizes)
{
    // One capital letter scales the number, by powers of 1000 in the first column and of 1024 in
    // the second. A fraction is dropped before scaling: 1.5K is 1000 or 1024, not 1500. Text that
    // cannot be read gives 0, and so does an overflow: 10000P would be 10 to the 19th power, above
    // the signed limit of about 9.22 times 10 to the 18th.
    const struct
    {
        const char *text;
        qint64 decimal;
        qint64 memory;
    } rows[] = {
        {"2M", 2000000, 2097152},
        {"12", 12, 12},
        {"12B", 12, 12},
        {"1.5K", 1000, 1024},
        {"3G", 3000000000, 3221225472},
        {"1T", 1000000000000, 1099511627776},
        {"2P", 2000000000000000, 2251799813685248},
        {"1,500", 1500, 1500},
        {"-2K", -2000, -2048},
        {"1KB", 0, 0},
        {"2m", 0, 0},
        {"abc", 0, 0},
        {"", 0, 0},
        {"K", 0, 0},
        {"10000P", 0, 0},         // does not fit in 64 bits
        {"1e30", 0, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(CompactDecimalFormatter::intValue(QString::fromUtf8(row.text)), row.decimal);
        EXPECT_EQ(CompactDecimalFormatter::intMemoryValue(QString::fromUtf8(row.text)), row.memory);
        // A second way to the 1024-based result, held to the same column so that the two cannot
        // drift apart.
        EXPECT_EQ(CompactDecimalFormatterObjc::intMemoryValue_1024FromString(QString::fromUtf8(row.text)), row.memory);
    }
}

} // namespace
} // namespace purgo
