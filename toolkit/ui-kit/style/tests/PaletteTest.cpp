/*
 * Checks the numbering of the palette, its built-in literals and the catalogue that can override
 * them. A colour is looked up in the shared catalogue by its asset name and falls back to its
 * literal when there is no entry. The fixture installs a new catalogue before each test, so
 * literals show unless a test installs colours of its own.
 */
#include "toolkit/ui-kit/style/ColorCatalog.h"
#include "toolkit/ui-kit/style/FigmaColor.h"

#include <gtest/gtest.h>

using namespace purgo;

namespace {

class Palette : public ::testing::Test
{
protected:
    void SetUp() override { ColorCatalog::setShared(std::make_shared<ColorCatalog>()); }
    void TearDown() override { ColorCatalog::setShared(nullptr); }
};

QColor rgba(int r, int g, int b, int a)
{
    return QColor(r, g, b, a);
}

} // namespace

TEST_F(Palette, NumberingFollowsTheByteOrderOfTheNames)
{
    QByteArray previous;
    int opaque = 0, clear = 0, partial = 0;
    for (int raw = 0; raw < FigmaColorCount; ++raw) {
        const auto colour = figmaColorFromRawValue(raw);
        ASSERT_TRUE(colour);
        const QByteArray current = name(*colour).toLatin1();
        // Strictly ascending names also rule out duplicates. Bytes are compared, not numbers, so
        // "bg_10" comes before "bg_3", which is why they have raw values 13 and 21.
        EXPECT_LT(previous, current) << raw;
        previous = current;
        const QString literal = fallbackLiteral(*colour);
        ASSERT_EQ(literal.size(), 8);
        // Literals are RRGGBBAA, so the last two digits are the alpha.
        const QString alpha = literal.right(2);
        (alpha == QLatin1String("FF") ? opaque : alpha == QLatin1String("00") ? clear : partial)++;
    }
    // The three counts add up to 246 + 8 + 34 = 288, one for each raw value from 0 to 287.
    EXPECT_EQ(opaque, 246);
    EXPECT_EQ(clear, 8);
    EXPECT_EQ(partial, 34);
    EXPECT_EQ(figmaColorFromRawValue(287), FigmaColor::var_test);
    EXPECT_FALSE(figmaColorFromRawValue(288));
    EXPECT_FALSE(figmaColorFromRawValue(-1));
    EXPECT_EQ(name(FigmaColor(184)), QStringLiteral("other_5"));
    EXPECT_EQ(name(FigmaColor(185)), QStringLiteral("other_7"));
    EXPECT_EQ(assetName(FigmaColor::link_state), QStringLiteral("tq_figma_link_state"));
    EXPECT_EQ(int(FigmaColor::link_state), 161);
    EXPECT_EQ(int(FigmaColor::bg_10), 13);
    EXPECT_EQ(int(FigmaColor::bg_3), 21);
    EXPECT_EQ(int(FigmaColor::stroke_8_gradientcomponent0), 250);
}

TEST_F(Palette, WithoutTheCatalogueEveryCaseShowsItsLiteralInBothAppearances)
{
    struct Row
    {
        int raw;
        QColor expected;
    };
    // Raw value 239 is fully clear, yet its red, green and blue must survive as well.
    const Row rows[] = {
        {20, rgba(16, 69, 147, 82)},    // bg_2
        {239, rgba(204, 230, 255, 0)},  // stroke_13_gradientcomponent0
        {287, rgba(189, 42, 42, 255)},  // var_test
        {12, rgba(0x21, 0x61, 0xC1, 255)}, // bg_1
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.raw);
        const DynamicColor colour = colorForFigmaColor(row.raw);
        EXPECT_EQ(colour.resolved(Appearance::Light), row.expected);
        EXPECT_EQ(colour.resolved(Appearance::Dark), row.expected);
    }
    // Cases sharing a literal are still distinct cases.
    for (auto c : {FigmaColor::bg_11, FigmaColor::bg_12, FigmaColor::stroke_2, FigmaColor::other_5, FigmaColor::other_8})
        EXPECT_EQ(color(c).resolved(), rgba(0xE5, 0xF2, 0xFF, 255));
}

TEST_F(Palette, CatalogueColoursWinAndResolvePerAppearance)
{
    // Three of the four entries count, as five digits do not make a colour. A plain string serves
    // both appearances, and six digits mean full opacity.
    auto catalog = ColorCatalog::fromJson(R"({"colors": {
        "tq_figma_bg_10": {"light": "F0F0F0FF", "dark": "1E1E1EFF"},
        "tq_figma_text_1": "123456",
        "figma_bg_1": {"light": "010203"},
        "tq_figma_broken": {"light": "12345"}
    }})");
    EXPECT_EQ(catalog->size(), 3);
    // Takes the place of the fixture's catalogue; colours are looked up from here on.
    ColorCatalog::setShared(catalog);

    EXPECT_EQ(color(FigmaColor::bg_10).resolved(Appearance::Light), rgba(0xF0, 0xF0, 0xF0, 255));
    EXPECT_EQ(color(FigmaColor::bg_10).resolved(Appearance::Dark), rgba(0x1E, 0x1E, 0x1E, 255));
    EXPECT_EQ(color(FigmaColor::text_1).resolved(Appearance::Dark), rgba(0x12, 0x34, 0x56, 255));
    EXPECT_EQ(color(FigmaColor::bg_11).resolved(Appearance::Dark), rgba(0xE5, 0xF2, 0xFF, 255)); // literal
    // The two palettes are independent: "figma_bg_1" is the older palette's asset only.
    EXPECT_EQ(color(FigmaColor_old::bg_1).resolved(), rgba(1, 2, 3, 255));
    // The newer palette looks for "tq_figma_bg_1", which is not in the catalogue, so its literal
    // shows.
    EXPECT_EQ(color(FigmaColor::bg_1).resolved(), rgba(0x21, 0x61, 0xC1, 255));
    EXPECT_EQ(fallbackLiteral(FigmaColor_old::bg_1), QStringLiteral("CCE6FFFF"));
    EXPECT_EQ(figmaColorOldFromRawValue(29), FigmaColor_old::text___1);
    EXPECT_FALSE(figmaColorOldFromRawValue(30));
}

TEST_F(Palette, UnknownRawValueGivesClearInsteadOfStopping)
{
    // The first value past the end and a negative one both give a clear colour, so callers may
    // pass unchecked numbers.
    EXPECT_EQ(colorForFigmaColor(288).resolved().alpha(), 0);
    EXPECT_EQ(colorForFigmaColor(-5).resolved().alpha(), 0);
}

TEST_F(Palette, CatalogueIgnoresDocumentsOfTheWrongShape)
{
    EXPECT_EQ(ColorCatalog::fromJson("[1, 2]")->size(), 0);
    EXPECT_EQ(ColorCatalog::fromJson("not json")->size(), 0);
    // The number is dropped, while an entry with only a dark colour of three digits is kept.
    EXPECT_EQ(ColorCatalog::fromJson(R"({"colors": {"a": 5, "b": {"dark": "FFF"}}})")->size(), 1);
}
