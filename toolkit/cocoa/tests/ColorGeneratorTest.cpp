/*
 * Checks how hex texts become colours, which texts are refused, what the colour cache keeps, and
 * how one colour is laid over another. The parsing rows go through both the class and the free
 * function, so the two entry points must agree. The cache is shared by the whole process, which is
 * why its test counts new entries and not a total.
 */
#include "toolkit/cocoa/ColorGenerator.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

using namespace purgo;

namespace {

QColor rgba(int r, int g, int b, int a = 255)
{
    return QColor(r, g, b, a);
}

} // namespace

TEST(ColorGenerator, HexTexts)
{
    struct Row
    {
        const char *text;
        QColor expected;
    };
    // In the short forms each digit is doubled: "#8000" is alpha 0x88 = 136 over black, and
    // "#0F08" is alpha 0, red 255, green 0, blue 136. With four digits alpha leads, with eight it
    // trails, so "CCE6FF00" has alpha 0.
    const Row rows[] = {
        {"#FFF", rgba(255, 255, 255)},
        {"FFF", rgba(255, 255, 255)},
        {"##FFF", rgba(255, 255, 255)},
        {"#fff", rgba(255, 255, 255)},
        {"F#F#F", rgba(255, 255, 255)},         // "#" anywhere is dropped
        {"#8000", rgba(0, 0, 0, 136)},           // ARGB: alpha first
        {"#0F08", rgba(255, 0, 136, 0)},
        {"8F00", rgba(255, 0, 0, 136)},
        {"#FF000080", rgba(255, 0, 0, 128)},     // RRGGBBAA: alpha last
        {"#80FF0000", rgba(128, 255, 0, 0)},
        {"ff0000", rgba(255, 0, 0)},
        {"5e6167", rgba(0x5e, 0x61, 0x67)},
        {"5E6167", rgba(0x5e, 0x61, 0x67)},
        {"#GG0000", rgba(0, 0, 0)},              // a group without hex digits reads as 0
        {"1G0000", rgba(1, 0, 0)},               // reading stops at the G
        {" 10000", rgba(1, 0, 0)},               // leading white space is skipped
        {"CCE6FF00", rgba(204, 230, 255, 0)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(ColorGenerator::color(QString::fromUtf8(row.text)), row.expected);
        EXPECT_EQ(tq_colorWithHexString(QString::fromUtf8(row.text)), row.expected);
    }
}

TEST(ColorGenerator, MalformedLengthsGiveClearInsteadOfStopping)
{
    // Once each "#" is dropped, these have 5, 7, 9, 2 or no characters, none of which is an
    // accepted length.
    for (const char *text : {"#12345", "", "#", "1234567", "#FFFFFFFFF", "ab"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ColorGenerator::isValidLength(QString::fromUtf8(text)));
        const auto colour = tq_colorWithHexString(QString::fromUtf8(text));
        // A malformed text still yields a value, a colour with alpha 0. Having no value at all is
        // kept for a missing text.
        ASSERT_TRUE(colour.has_value());
        EXPECT_EQ(colour->alpha(), 0);
    }
    // Characters are counted as a reader sees them: an accented letter is one character.
    EXPECT_TRUE(ColorGenerator::isValidLength(QStringLiteral("F\u0301FF")));
    // This is three UTF-16 units but two visible characters, so a count of units would wrongly
    // accept it.
    EXPECT_FALSE(ColorGenerator::isValidLength(QStringLiteral("F\u0301F")));
}

TEST(ColorGenerator, CacheIsKeyedByTheTextAsGiven)
{
    EXPECT_FALSE(tq_colorWithHexString(std::nullopt).has_value());

    // Earlier tests have already filled the cache, so only the growth is compared. That holds as
    // long as none of them looked up "#abc" or "ABC".
    const qsizetype before = hexColorCacheCount();
    (void)tq_colorWithHexString(QStringLiteral("#abc"));
    (void)tq_colorWithHexString(QStringLiteral("ABC"));
    (void)tq_colorWithHexString(QStringLiteral("#abc")); // a hit
    (void)tq_colorWithHexString(QStringLiteral("#12345")); // invalid texts are not kept
    // The two spellings take an entry each although they give the same colour.
    EXPECT_EQ(hexColorCacheCount(), before + 2);
    EXPECT_EQ(tq_colorWithHexString(QStringLiteral("#abc")), tq_colorWithHexString(QStringLiteral("ABC")));
}

TEST(ColorGenerator, Blending)
{
    struct Row
    {
        const char *name;
        QColor bottom, top, expected;
    };
    // A top alpha of 64 weighs 64/255, about 0.25, so blue keeps 255 × 0.75 = 191 and red gains
    // 64.
    const Row rows[] = {
        {"opaque top wins", rgba(10, 20, 30, 100), rgba(200, 100, 50), rgba(200, 100, 50)},
        {"half white over black", rgba(0, 0, 0), rgba(255, 255, 255, 128), rgba(128, 128, 128)},
        {"over opaque bottom is opaque", rgba(0, 0, 255), rgba(255, 0, 0, 64), rgba(64, 0, 191)},
        {"both transparent", rgba(10, 10, 10, 0), rgba(20, 20, 20, 0), rgba(0, 0, 0, 0)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const auto blended = tq_blendWithColorOnTop(row.bottom, row.top);
        ASSERT_TRUE(blended.has_value());
        // One level of tolerance leaves room for rounding in the blend.
        EXPECT_NEAR(blended->red(), row.expected.red(), 1);
        EXPECT_NEAR(blended->green(), row.expected.green(), 1);
        EXPECT_NEAR(blended->blue(), row.expected.blue(), 1);
        EXPECT_NEAR(blended->alpha(), row.expected.alpha(), 1);
    }
    // An invalid bottom colour gives no result, even under an opaque top.
    EXPECT_FALSE(tq_blendWithColorOnTop(QColor(), rgba(1, 2, 3)).has_value());
}
