// Numeric text comparison: runs of ASCII digits by value, every other character as a character,
// and an order that stays an order (antisymmetric, transitive) over any text.
#include "foundation/base/NumericCompare.h"

#include <gtest/gtest.h>

#include <vector>

namespace purgo {
namespace {

constexpr char16_t ArabicIndicZero = u'\u0660';
constexpr char16_t FullwidthOne = u'\uFF11';

TEST(NumericCompareTest, PairsInOrder)
{
    struct Row
    {
        QString a;
        QString b;
        int expected;
    };
    const Row rows[] = {
        {QStringLiteral("1.9"), QStringLiteral("1.10"), -1},
        {QStringLiteral("01"), QStringLiteral("1"), 0},
        {QStringLiteral("a2"), QStringLiteral("a10"), -1},
        {QStringLiteral("10.0"), QStringLiteral("10"), 1},
        {QStringLiteral("007"), QStringLiteral("7"), 0},
        {QStringLiteral("9"), QStringLiteral(":"), -1},
        {QStringLiteral("99"), QStringLiteral("/"), 1},
        // Digits of other scripts are characters: after every ASCII digit and ':'.
        {QStringLiteral("10"), QString(QChar(ArabicIndicZero)), -1},
        {QStringLiteral(":"), QString(QChar(ArabicIndicZero)), -1},
        {QString(QChar(ArabicIndicZero)), QString(QChar(FullwidthOne)), -1},
        {QStringLiteral("2") + QChar(FullwidthOne), QStringLiteral("10"), -1},
        {QString(), QStringLiteral("0"), -1},
        {QString(), QString(), 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.a.toStdString() + " vs " + row.b.toStdString());
        EXPECT_EQ(compareNumerically(row.a, row.b), row.expected);
        EXPECT_EQ(compareNumerically(row.b, row.a), -row.expected);
    }
}

// Every text of up to three characters from a small alphabet that mixes ASCII digits, characters
// on either side of them and digits of other scripts.
std::vector<QString> smallTexts()
{
    const QChar alphabet[] = {QLatin1Char('0'), QLatin1Char('1'), QLatin1Char('9'), QLatin1Char(':'),
                              QLatin1Char('a'), QChar(ArabicIndicZero), QChar(FullwidthOne)};
    std::vector<QString> texts{QString()};
    for (std::size_t begin = 0, length = 0; length < 3; ++length) {
        const std::size_t end = texts.size();
        for (std::size_t i = begin; i < end; ++i) {
            for (const QChar c : alphabet)
                texts.push_back(texts[i] + c);
        }
        begin = end;
    }
    return texts;
}

TEST(NumericCompareTest, IsATotalPreorderOverSmallTexts)
{
    const std::vector<QString> texts = smallTexts();
    const std::size_t n = texts.size();
    std::vector<signed char> sign(n * n);
    for (std::size_t a = 0; a < n; ++a) {
        for (std::size_t b = 0; b < n; ++b)
            sign[a * n + b] = static_cast<signed char>(compareNumerically(texts[a], texts[b]));
    }
    const auto at = [&](std::size_t a, std::size_t b) { return sign[a * n + b]; };
    for (std::size_t a = 0; a < n; ++a) {
        for (std::size_t b = 0; b < n; ++b) {
            ASSERT_EQ(at(a, b), -at(b, a)) << texts[a].toStdString() << " / " << texts[b].toStdString();
            if (at(a, b) > 0)
                continue;
            for (std::size_t c = 0; c < n; ++c) {
                if (at(b, c) > 0)
                    continue;
                // a <= b <= c gives a <= c, and a < c when either step is strict.
                const int expected = at(a, b) < 0 || at(b, c) < 0 ? -1 : 0;
                ASSERT_EQ(at(a, c), expected) << texts[a].toStdString() << " / " << texts[b].toStdString()
                                              << " / " << texts[c].toStdString();
            }
        }
    }
}

} // namespace
} // namespace purgo
