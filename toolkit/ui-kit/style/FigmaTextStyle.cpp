/*
 * Keeps the design data of the text styles in one constant table and answers questions about a
 * style by reading its row. `FigmaTextStyle` values are row indexes, so enum and table must keep
 * the same order. `textStyleData` copies a row into the form from which fonts are made, while
 * `kern` and `alternateKern` return corrections that are not part of that data. `letterSpacing`
 * brings both together: it takes the design spacing, finds out whether a system font or the named
 * face is in use, and subtracts the matching correction.
 */
#include "toolkit/ui-kit/style/FigmaTextStyle.h"

namespace purgo {

namespace {

// One style's design values plus two spacing corrections. The initialisers in the table are
// positional, so a field added or moved here must be added or moved in every row; several
// neighbours are numbers and would be swapped without a compile error.
struct Row
{
    const char *name;
    // The font family, which `textStyleData` stores as `name`. The style's own name is a separate
    // value, available through `styleName`.
    const char *family;
    double size;
    double lineHeight; // 0: natural
    FigmaFontWeight weight;
    // Spacing asked for by the design. The free function `kern` does not return this field but
    // `systemCorrection`; the design value is read through `textStyleData(style).kern`.
    float kern;
    // Handed on unchanged by `textStyleData`; no calculation here uses it.
    double boilerplateWidth;
    // Subtracted from the design spacing when a system font is used, so a negative value widens
    // the text: `title_1` has -2.0473 and design spacing 0, giving about +2.0473.
    float systemCorrection;
    // The counterpart for the named face. It is 0 in many rows, which leaves the design spacing
    // untouched.
    float faceCorrection;
};

// Row n belongs to the enum case with value n, so new styles go at the same position in both
// places. Rows with the same family, size, weight and kern carry the same width and corrections:
// `body_200`, `footnote_2` and `callou2` are all 13 point medium with 976 and 0.0005, and only the
// line height differs (21 against 16). When changing a size, weight or kern, treat the last three
// numbers as belonging to the old combination. Similar names don't imply equal rows: `body_104`
// has line height 18, `body105` has 24.
const Row Styles[FigmaTextStyleCount] = {
    {"body_101", "SF Pro Text", 16, 24, FigmaFontWeight::regular, 0.0f, 1172, -0.0083f, 0.0f},
    {"body_102", "SF Pro Text", 16, 24, FigmaFontWeight::medium, 0.0f, 1201, -0.005f, 0.0f},
    {"body_104", "SF Pro Text", 16, 18, FigmaFontWeight::bold, 0.0f, 1253, -0.012f, 0.0f},
    {"body_200", "SF Pro Text", 13, 21, FigmaFontWeight::medium, 0.0f, 976, 0.0005f, 0.0f},
    {"body_201", "SF Pro Text", 15, 18, FigmaFontWeight::regular, 0.0f, 1099, -0.0115f, 0.0f},
    {"body_202", "SF Pro Text", 15, 16, FigmaFontWeight::medium, 0.0f, 1126, -0.0071f, 0.0f},
    {"body_203", "SF Pro Text", 15, 23, FigmaFontWeight::semibold, 0.0f, 1147, -0.0131f, 0.0f},
    {"body_204", "SF Pro Text", 15, 23, FigmaFontWeight::bold, 0.0f, 1175, -0.0154f, 0.0f},
    {"body_301", "SF Pro Text", 14, 16, FigmaFontWeight::regular, 0.0f, 1025, -0.0021f, 0.0f},
    {"body_302", "SF Pro Text", 14, 16, FigmaFontWeight::medium, 0.0f, 1051, -0.0034f, 0.0f},
    {"body_303", "SF Pro Text", 14, 16, FigmaFontWeight::semibold, 0.0f, 1070, -0.005f, 0.0f},
    {"body_304", "SF Pro Text", 14, 16, FigmaFontWeight::bold, 0.0f, 1096, -0.0062f, 0.0f},
    {"body_link", "SF Pro Text", 16, 0, FigmaFontWeight::medium, 0.0f, 1201, -0.005f, 0.0f},
    {"body105", "SF Pro Text", 16, 24, FigmaFontWeight::bold, 0.0f, 1253, -0.012f, 0.0f},
    {"button_fda", "SF Pro Text", 13, 18, FigmaFontWeight::regular, -0.08f, 940, 0.0002f, -0.0036f},
    {"button_switcher_footnote_4", "SF Pro Text", 12, 20, FigmaFontWeight::bold, 0.0f, 940, 0.0f, 0.0f},
    {"button_text_body_102", "SF Pro Text", 16, 24, FigmaFontWeight::medium, 0.0f, 1201, -0.005f, 0.0f},
    {"button_text_body_104", "SF Pro Text", 16, 24, FigmaFontWeight::bold, 0.0f, 1253, -0.012f, 0.0f},
    {"button_text_body_202", "SF Pro Text", 15, 16, FigmaFontWeight::medium, 0.0f, 1126, -0.0071f, 0.0f},
    {"button_text_body_203", "SF Pro Text", 15, 23, FigmaFontWeight::semibold, 0.0f, 1147, -0.0131f, 0.0f},
    {"button_text_body_302", "SF Pro Text", 14, 16, FigmaFontWeight::medium, 0.0f, 1051, -0.0034f, 0.0f},
    {"button_text_body_303", "SF Pro Text", 14, 16, FigmaFontWeight::semibold, 0.0f, 1070, -0.005f, 0.0f},
    {"button_text_body_304", "SF Pro Text", 14, 24, FigmaFontWeight::bold, -0.2f, 1066, -0.0076f, -0.0062f},
    {"button_text_subtitle_2", "SF Pro Text", 18, 26, FigmaFontWeight::bold, 0.0f, 1409, -0.0507f, 0.0f},
    {"button_text_callout4", "SF Pro Text", 13, 20, FigmaFontWeight::bold, 0.0f, 1018, -0.0035f, 0.0f},
    {"button_text_footnote_1", "SF Pro Text", 12, 16, FigmaFontWeight::regular, 0.0f, 879, 0.0f, 0.0f},
    {"button_text_footnote_3", "SF Pro Text", 12, 16, FigmaFontWeight::semibold, 0.0f, 917, 0.0f, 0.0f},
    {"button_text_footnote_4", "SF Pro Text", 12, 20, FigmaFontWeight::bold, 0.0f, 940, 0.0f, 0.0f},
    {"button_text_footnote2", "SF Pro Text", 12, 24, FigmaFontWeight::medium, 0.0f, 901, 0.0f, 0.0f},
    {"fda_body1", "SF Pro Text", 14, 19, FigmaFontWeight::regular, 0.0f, 1025, -0.0021f, 0.0f},
    {"fda_body3", "SF Pro Text", 14, 19, FigmaFontWeight::semibold, -0.15f, 1048, 0.0f, -0.0084f},
    {"fda_body4", "SF Pro Text", 14, 24, FigmaFontWeight::bold, -0.31f, 1050, -0.0116f, -0.0102f},
    {"fda_largetitle3", "SF Pro Display", 24, 30, FigmaFontWeight::semibold, 0.07f, 1640, 0.2377f, -0.0079f},
    {"fda_subtitle3", "SF Pro Text", 15, 20, FigmaFontWeight::semibold, -0.23f, 1112, 0.0f, -0.0064f},
    {"fda_title1", "SF Pro Text", 16, 21, FigmaFontWeight::regular, -0.31f, 1125, 0.0f, -0.0045f},
    {"helper_body", "SF Pro Text", 12, 19, FigmaFontWeight::medium, 0.0f, 901, 0.0f, 0.0f},
    {"helper_header_subtitle", "SF Pro Text", 14, 19, FigmaFontWeight::medium, -0.15f, 1029, 0.0f, -0.0101f},
    {"helper_header_title", "SF Pro Text", 16, 19, FigmaFontWeight::semibold, -0.15f, 1201, -0.013f, -0.0099f},
    {"helper_news", "SF Pro Text", 10, 14, FigmaFontWeight::semibold, 0.0f, 765, -0.0108f, 0.0f},
    {"helper_switcher_title", "SF Pro Text", 14, 19, FigmaFontWeight::medium, 0.0f, 1051, -0.0034f, 0.0f},
    {"helper_title", "SF Pro Text", 14, 19, FigmaFontWeight::medium, 0.0f, 1051, -0.0034f, 0.0f},
    {"helper_title3", "SF Pro Text", 14, 24, FigmaFontWeight::semibold, 0.0f, 1070, -0.005f, 0.0f},
    {"helper_title_row", "SF Pro Text", 15, 16, FigmaFontWeight::medium, 0.0f, 1126, -0.0071f, 0.0f},
    {"helper_number", "SF Pro Text", 17, 20, FigmaFontWeight::medium, 0.0f, 1276, -0.0039f, 0.0f},
    {"link1", "SF Pro Text", 10, 18, FigmaFontWeight::medium, 0.06f, 760, -0.0065f, -0.0056f},
    {"link2", "SF Pro Text", 11, 13, FigmaFontWeight::regular, -0.18f, 779, -0.0024f, -0.0068f},
    {"popups_headline104", "SF Pro Text", 16, 18, FigmaFontWeight::bold, -0.08f, 1241, -0.0125f, -0.0089f},
    {"popups_largetitle104", "SF Pro Text", 22, 27, FigmaFontWeight::bold, 0.0f, 1722, -0.6383f, 0.0f},
    {"popups_largetitle4", "SF Pro Text", 16, 21, FigmaFontWeight::bold, -0.31f, 1206, 0.0f, -0.0071f},
    {"popups_subtitle101", "SF Pro Text", 14, 20, FigmaFontWeight::regular, -0.23f, 991, -0.007f, -0.0066f},
    {"popups_subtitle102", "SF Pro Text", 14, 27, FigmaFontWeight::medium, 0.0f, 1051, -0.0034f, 0.0f},
    {"popups_subtitle103", "SF Pro Text", 14, 16, FigmaFontWeight::semibold, 0.0f, 1070, -0.005f, 0.0f},
    {"popups_subtitle104", "SF Pro Text", 14, 16, FigmaFontWeight::bold, 0.0f, 1096, -0.0062f, 0.0f},
    {"popups_subtitle203", "SF Pro Text", 15, 23, FigmaFontWeight::semibold, 0.0f, 1147, -0.0131f, 0.0f},
    {"popups_title103", "SF Pro Text", 18, 27, FigmaFontWeight::semibold, -0.26f, 1337, -0.0553f, -0.0089f},
    {"popups_footnote101", "SF Pro Text", 13, 18, FigmaFontWeight::regular, -0.18f, 925, -0.0004f, -0.0042f},
    {"popups_footnote102", "SF Pro Text", 13, 18, FigmaFontWeight::medium, -0.18f, 949, -0.0006f, -0.0065f},
    {"popups_footnote103", "SF Pro Text", 13, 18, FigmaFontWeight::semibold, -0.18f, 967, -0.0045f, -0.0078f},
    {"popups_footnote104", "SF Pro Text", 13, 18, FigmaFontWeight::bold, -0.08f, 1006, 0.0f, -0.0069f},
    {"popups_input102", "SF Pro Text", 14, 20, FigmaFontWeight::medium, -0.23f, 1017, -0.0082f, -0.0106f},
    {"popups_privacy2", "SF Pro Text", 14, 20, FigmaFontWeight::medium, -0.23f, 1017, -0.0082f, -0.0106f},
    {"preferences_body2", "SF Pro Text", 14, 19, FigmaFontWeight::medium, -0.15f, 1029, 0.0f, -0.0101f},
    {"preferences_callout1", "SF Pro Text", 13, 18, FigmaFontWeight::regular, -0.18f, 925, -0.0004f, -0.0042f},
    {"subtitle_1", "SF Pro Text", 20, 28, FigmaFontWeight::semibold, 0.0f, 1529, -0.2761f, 0.0f},
    {"subtitle_103", "SF Pro Text", 20, 28, FigmaFontWeight::semibold, 0.0f, 1529, -0.2761f, 0.0f},
    {"subtitle_104", "SF Pro Text", 20, 28, FigmaFontWeight::bold, 0.0f, 1566, -0.2674f, 0.0f},
    {"subtitle_2", "SF Pro Text", 18, 26, FigmaFontWeight::bold, 0.0f, 1409, -0.0507f, 0.0f},
    {"subtitle_201", "SF Pro Text", 18, 26, FigmaFontWeight::regular, 0.0f, 1318, -0.0518f, 0.0f},
    {"title_1", "SF Pro Text", 36, 44, FigmaFontWeight::semibold, 0.0f, 2751, -2.0473f, 0.0f},
    {"title_2", "SF Pro Text", 28, 32, FigmaFontWeight::bold, 0.0f, 2192, -1.5371f, 0.0f},
    {"title_3", "SF Pro Text", 24, 32, FigmaFontWeight::semibold, 0.0f, 1834, -1.117f, 0.0f},
    {"title_304", "SF Pro", 24, 30, FigmaFontWeight::bold, 0.0f, 1717, -0.0096f, 0.0604f},
    {"alert_ai_large_title", "SF Pro Text", 30, 34, FigmaFontWeight::bold, 0.0f, 2349, -1.6573f, 0.0f},
    {"callou2", "SF Pro Text", 13, 16, FigmaFontWeight::medium, 0.0f, 976, 0.0005f, 0.0f},
    {"footnote_1", "SF Pro Text", 12, 16, FigmaFontWeight::regular, 0.0f, 879, 0.0f, 0.0f},
    {"footnote_2", "SF Pro Text", 13, 16, FigmaFontWeight::medium, 0.0f, 976, 0.0005f, 0.0f},
    {"footnote_2_1", "SF Pro Text", 13, 16, FigmaFontWeight::bold, 0.0f, 1018, -0.0035f, 0.0f},
    {"footnote_2_2", "SF Pro Text", 12, 16, FigmaFontWeight::medium, 0.0f, 901, 0.0f, 0.0f},
    {"footnote_3", "SF Pro Text", 12, 16, FigmaFontWeight::semibold, 0.0f, 917, 0.0f, 0.0f},
    {"footnote_4", "SF Pro Text", 12, 20, FigmaFontWeight::bold, 0.0f, 940, 0.0f, 0.0f},
    {"footnote_5", "SF Pro Text", 12, 24, FigmaFontWeight::medium, 0.0f, 901, 0.0f, 0.0f},
    {"footnote1_italy", "SF Pro Text", 13, 24, FigmaFontWeight::mediumItalic, 0.0f, 977, -0.0053f, 0.0f},
    {"footnote3", "SF Pro Text", 13, 16, FigmaFontWeight::semibold, 0.0f, 994, -0.0033f, 0.0f},
};

// The single place where a style becomes an index. It does no range check, so the value must be a
// declared case. The reference points into the constant table and stays valid for the whole
// program.
const Row &row(FigmaTextStyle style)
{
    return Styles[int(style)];
}

} // namespace

std::optional<FigmaTextStyle> figmaTextStyleFromRawValue(qint64 rawValue)
{
    // Tested in 64 bits before narrowing, so large numbers can't wrap into the valid range: 82 is
    // accepted as `footnote3`, while 83 and -1 give an empty result.
    if (rawValue < 0 || rawValue >= FigmaTextStyleCount)
        return std::nullopt;
    return FigmaTextStyle(int(rawValue));
}

const QList<FigmaTextStyle> &allFigmaTextStyles()
{
    // Built once, on the first call, with initialisation that C++ makes safe across threads. Later
    // calls return a reference to the same list without copying it.
    static const QList<FigmaTextStyle> all = [] {
        QList<FigmaTextStyle> styles;
        // Relies on the raw values running from 0 without gaps; a gap in the enum would put a
        // value without a case into the list.
        for (int i = 0; i < FigmaTextStyleCount; ++i)
            styles.append(FigmaTextStyle(i));
        return styles;
    }();
    return all;
}

TextStyleData textStyleData(FigmaTextStyle style)
{
    const Row &r = row(style);
    TextStyleData data;
    data.name = QString::fromLatin1(r.family);
    data.weight = r.weight;
    data.size = r.size;
    // Assigned for every style, so a design kern of 0 arrives as a present zero and not as an
    // absent value. The corrections are left out, and code drawing from this data has to apply
    // them itself.
    data.kern = r.kern;
    data.boilerplateWidth = r.boilerplateWidth;
    data.textCase = TextStyleData::TextCase::original;
    // A height of 0 means that the design sets none, as in `body_link`. The field is then left
    // untouched, so that users of the data don't take 0 for a real line height.
    if (r.lineHeight > 0)
        data.lineHeight = r.lineHeight;
    return data;
}

float kern(FigmaTextStyle style)
{
    // Returns the raw correction, sign included, and not a finished spacing; `letterSpacing` does
    // the subtraction.
    return row(style).systemCorrection;
}

float alternateKern(FigmaTextStyle style)
{
    return row(style).faceCorrection;
}

QString styleName(FigmaTextStyle style)
{
    return QString::fromLatin1(row(style).name);
}

double letterSpacing(FigmaTextStyle style, bool usesSystemFont)
{
    const double design = textStyleData(style).kern.value_or(0.0f);
    return design - double(usesSystemFont ? kern(style) : alternateKern(style));
}

double letterSpacing(FigmaTextStyle style, std::optional<double> explicitSpacing)
{
    // A given value is returned as it is, without any correction, and an explicit 0 counts as
    // given. Testing it first also avoids making a font when the answer doesn't depend on one.
    if (explicitSpacing)
        return *explicitSpacing;
    // Makes the font only to learn which correction applies. Code that has already resolved the
    // font should call the overload taking `usesSystemFont`, which skips this work and stays
    // consistent with the font actually drawn.
    return letterSpacing(style, textStyleData(style).makeFont().usesSystemFont);
}

} // namespace purgo
