#include "packages/foundation/base/VersionStrings.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

namespace purgo {
namespace {

TEST(VersionStringsTest, ComponentsKeepOnlyDecimalPiecesBeforeTheFirstSpace)
{
    struct Row
    {
        const char *text; // UTF-8
        QStringList expected;
    };
    const Row rows[] = {
        {"2.1-rc3", {"2", "13"}},
        {"1.0 (45)", {"1", "0"}},
        {"rev2.1", {"2", "1"}},
        {"build 5", {}},
        {"", {}},
        {"1..2", {"1", "2"}},
        {"1.99999999999999999999", {"1"}},
        {"007.01", {"007", "01"}},
        {"9223372036854775807.9223372036854775808", {"9223372036854775807"}},
        {"00000000000000000000009.1", {"00000000000000000000009", "1"}},
        // Numeric characters of other scripts (Arabic-Indic three, a fraction, a Roman twelve, a
        // mathematical bold two outside the basic plane) make their whole piece unreadable.
        {"1.\u0663.2", {"1", "2"}},
        {"4\u00BD.1", {"1"}},
        {"\u216B.3", {"3"}},
        {"2.\U0001D7D0", {"2"}},
        {"\u0661\u0662.5", {"5"}},
        {"1.2\t3", {"1", "23"}},
        {"...", {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(versionComponents(QString::fromUtf8(row.text)), row.expected);
    }
}

TEST(VersionStringsTest, ComparisonOrdersTheSecondTextAgainstTheFirst)
{
    struct Row
    {
        const char *first;
        const char *second;
        int expected;
    };
    const Row rows[] = {
        {"1.0", "1.0.1", 1},
        {"1.0.0", "1.0", 0},
        {"1.10", "1.9", -1},
        {"abc", "1", 1},
        {"", "", 0},
        {"2.0 beta", "2.0", 0},
        {"01", "1", 0},
        {"1.01", "1.1", 0},
        {"2.9", "2.10", 1},
        {"1.0", "1.0.0.0.1", 1},
        {"1.0.0.0.1", "1.0", -1},
        {"9223372036854775806", "9223372036854775807", 1},
        {"9223372036854775807", "9223372036854775808", -1}, // the second has no component left
        {"1.\u0663", "1", 0},
        {"1.2.3", "1.2.3 (456)", 0},
        {"10.0", "9.9.9", -1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.first) + " / " + row.second);
        EXPECT_EQ(compareVersionStrings(QString::fromUtf8(row.first), QString::fromUtf8(row.second)), row.expected);
        EXPECT_EQ(compareVersionStrings(QString::fromUtf8(row.second), QString::fromUtf8(row.first)), -row.expected)
            << "the comparison is antisymmetric";
    }
}

} // namespace
} // namespace purgo
