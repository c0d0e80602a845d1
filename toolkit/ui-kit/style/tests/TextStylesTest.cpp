/*
 * Checks the table of text styles against fixed expected values: the list with its raw values,
 * sample rows of metrics and kerning, and the letter spacing computed from them. The tests read
 * styles through free functions, and the two table-driven ones add the style's name to a failure
 * through SCOPED_TRACE. One test switches the fonts manager to the system font for its last checks
 * and switches it back before it ends.
 */
#include "toolkit/ui-kit/style/FigmaTextStyle.h"

#include <gtest/gtest.h>

#include <QtCore/QSet>

using namespace purgo;

TEST(TextStyles, TheClosedList)
{
    const auto &all = allFigmaTextStyles();
    // An ASSERT, because first() and last() below need a list that isn't empty. With 83 styles the
    // raw values run from 0 to 82, so 83 and -1 are the nearest values that must be refused.
    ASSERT_EQ(all.size(), 83);
    EXPECT_EQ(styleName(all.first()), QStringLiteral("body_101"));
    EXPECT_EQ(styleName(all.last()), QStringLiteral("footnote3"));
    EXPECT_FALSE(figmaTextStyleFromRawValue(83));
    EXPECT_FALSE(figmaTextStyleFromRawValue(-1));
    // A raw value from the middle of the range notices a style inserted or moved before it, which
    // the two ends alone could miss.
    EXPECT_EQ(figmaTextStyleFromRawValue(46), FigmaTextStyle::popups_headline104);

    QSet<QString> names;
    int italics = 0;
    for (const FigmaTextStyle style : all) {
        names.insert(styleName(style));
        const TextStyleData data = textStyleData(style);
        EXPECT_EQ(data.textCase, TextStyleData::TextCase::original);
        if (isItalic(data.weight))
            ++italics;
        // Exactly one style, body_link, may lack a line height; the comparison fails both when
        // another style loses its own and when body_link gains one.
        const bool natural = !data.lineHeight.has_value();
        EXPECT_EQ(natural, style == FigmaTextStyle::body_link) << styleName(style).toStdString();
    }
    // The set drops duplicates, so a size of 83 means that no two styles share a name.
    EXPECT_EQ(names.size(), 83);
    EXPECT_EQ(italics, 1);
    EXPECT_EQ(textStyleData(FigmaTextStyle::footnote1_italy).weight, FigmaFontWeight::mediumItalic);
}

TEST(TextStyles, RowsOfTheTable)
{
    struct Row
    {
        FigmaTextStyle style;
        const char *family;
        double size;
        std::optional<double> lineHeight;
        FigmaFontWeight weight;
        float designKern;
        double width;
        float systemCorrection;
        float faceCorrection;
    };
    const Row rows[] = {
        {FigmaTextStyle::body_101, "SF Pro Text", 16, 24, FigmaFontWeight::regular, 0, 1172, -0.0083f, 0},
        {FigmaTextStyle::button_fda, "SF Pro Text", 13, 18, FigmaFontWeight::regular, -0.08f, 940, 0.0002f, -0.0036f},
        {FigmaTextStyle::fda_largetitle3, "SF Pro Display", 24, 30, FigmaFontWeight::semibold, 0.07f, 1640, 0.2377f, -0.0079f},
        {FigmaTextStyle::title_304, "SF Pro", 24, 30, FigmaFontWeight::bold, 0, 1717, -0.0096f, 0.0604f},
        {FigmaTextStyle::body_link, "SF Pro Text", 16, std::nullopt, FigmaFontWeight::medium, 0, 1201, -0.005f, 0},
        {FigmaTextStyle::footnote3, "SF Pro Text", 13, 16, FigmaFontWeight::semibold, 0, 994, -0.0033f, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(styleName(row.style).toStdString());
        const TextStyleData data = textStyleData(row.style);
        EXPECT_EQ(data.name, QString::fromLatin1(row.family));
        EXPECT_DOUBLE_EQ(data.size, row.size);
        EXPECT_EQ(data.lineHeight, row.lineHeight);
        EXPECT_EQ(data.weight, row.weight);
        // Exact comparison of the kerning works because both sides are floats made from the same
        // decimal; a double literal such as -0.08 would differ from -0.08f.
        EXPECT_EQ(data.kern, row.designKern);
        EXPECT_DOUBLE_EQ(data.boilerplateWidth, row.width);
        EXPECT_EQ(kern(row.style), row.systemCorrection);
        EXPECT_EQ(alternateKern(row.style), row.faceCorrection);
    }
}

TEST(TextStyles, LetterSpacingSubtractsTheApplicableCorrection)
{
    struct Row
    {
        FigmaTextStyle style;
        bool systemFont;
        double expected;
    };
    // The spacing is the design kerning minus one correction. For button_fda that is -0.08 -
    // 0.0002 = -0.0802 in the system font and -0.08 - (-0.0036) = -0.0764 in the named face.
    const Row rows[] = {
        {FigmaTextStyle::title_1, true, 2.0473},
        {FigmaTextStyle::button_fda, true, -0.0802},
        {FigmaTextStyle::button_fda, false, -0.0764},
        {FigmaTextStyle::button_switcher_footnote_4, true, 0.0},
        {FigmaTextStyle::title_304, false, -0.0604},
        {FigmaTextStyle::fda_largetitle3, true, 0.07 - 0.2377},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(styleName(row.style).toStdString());
        EXPECT_NEAR(letterSpacing(row.style, row.systemFont), row.expected, 1e-6);
    }
    // A spacing given by the caller replaces the computed one, so the result is 0.5 and not
    // 2.0473. The explicit optional picks this overload; a bare 0.5 would convert to bool.
    EXPECT_DOUBLE_EQ(letterSpacing(FigmaTextStyle::title_1, std::optional<double>(0.5)), 0.5);

    // In the running programs every style is set in the system font.
    TQFontsManager_ObjC::setForceSystem(true);
    EXPECT_NEAR(letterSpacing(FigmaTextStyle::title_1), 2.0473, 1e-6);
    EXPECT_TRUE(textStyleData(FigmaTextStyle::title_1).makeFont().usesSystemFont);
    EXPECT_DOUBLE_EQ(textStyleData(FigmaTextStyle::title_1).makeFont().font.pointSizeF(), 36);
    // The checks above are EXPECTs, which go on after a failure, so this reset is still reached.
    TQFontsManager_ObjC::setForceSystem(false);
}

TEST(TextStyles, SameDataDifferentNames)
{
    const auto a = textStyleData(FigmaTextStyle::popups_input102);
    const auto b = textStyleData(FigmaTextStyle::popups_privacy2);
    EXPECT_EQ(a.size, b.size);
    EXPECT_EQ(a.boilerplateWidth, b.boilerplateWidth);
    // Equal size and width don't make two styles the same: they stay separate enumerators, so code
    // may tell them apart by style but not by their data.
    EXPECT_NE(FigmaTextStyle::popups_input102, FigmaTextStyle::popups_privacy2);
    EXPECT_NE(styleName(FigmaTextStyle::subtitle_1), styleName(FigmaTextStyle::subtitle_103));
}
