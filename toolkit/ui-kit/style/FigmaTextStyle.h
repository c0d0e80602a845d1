#pragma once

#include "toolkit/cocoa/FontsManager.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace purgo {

/// The application's 83 named design text styles; raw values 0…82 in this order.
enum class FigmaTextStyle : int {
    body_101 = 0,
    body_102 = 1,
    body_104 = 2,
    body_200 = 3,
    body_201 = 4,
    body_202 = 5,
    body_203 = 6,
    body_204 = 7,
    body_301 = 8,
    body_302 = 9,
    body_303 = 10,
    body_304 = 11,
    body_link = 12,
    body105 = 13,
    button_fda = 14,
    button_switcher_footnote_4 = 15,
    button_text_body_102 = 16,
    button_text_body_104 = 17,
    button_text_body_202 = 18,
    button_text_body_203 = 19,
    button_text_body_302 = 20,
    button_text_body_303 = 21,
    button_text_body_304 = 22,
    button_text_subtitle_2 = 23,
    button_text_callout4 = 24,
    button_text_footnote_1 = 25,
    button_text_footnote_3 = 26,
    button_text_footnote_4 = 27,
    button_text_footnote2 = 28,
    fda_body1 = 29,
    fda_body3 = 30,
    fda_body4 = 31,
    fda_largetitle3 = 32,
    fda_subtitle3 = 33,
    fda_title1 = 34,
    helper_body = 35,
    helper_header_subtitle = 36,
    helper_header_title = 37,
    helper_news = 38,
    helper_switcher_title = 39,
    helper_title = 40,
    helper_title3 = 41,
    helper_title_row = 42,
    helper_number = 43,
    link1 = 44,
    link2 = 45,
    popups_headline104 = 46,
    popups_largetitle104 = 47,
    popups_largetitle4 = 48,
    popups_subtitle101 = 49,
    popups_subtitle102 = 50,
    popups_subtitle103 = 51,
    popups_subtitle104 = 52,
    popups_subtitle203 = 53,
    popups_title103 = 54,
    popups_footnote101 = 55,
    popups_footnote102 = 56,
    popups_footnote103 = 57,
    popups_footnote104 = 58,
    popups_input102 = 59,
    popups_privacy2 = 60,
    preferences_body2 = 61,
    preferences_callout1 = 62,
    subtitle_1 = 63,
    subtitle_103 = 64,
    subtitle_104 = 65,
    subtitle_2 = 66,
    subtitle_201 = 67,
    title_1 = 68,
    title_2 = 69,
    title_3 = 70,
    title_304 = 71,
    alert_ai_large_title = 72,
    callou2 = 73,
    footnote_1 = 74,
    footnote_2 = 75,
    footnote_2_1 = 76,
    footnote_2_2 = 77,
    footnote_3 = 78,
    footnote_4 = 79,
    footnote_5 = 80,
    footnote1_italy = 81,
    footnote3 = 82,
};

inline constexpr int FigmaTextStyleCount = 83;

/// The style of a raw value; none outside 0…82.
[[nodiscard]] std::optional<FigmaTextStyle> figmaTextStyleFromRawValue(qint64 rawValue);
/// All styles in raw-value order.
[[nodiscard]] const QList<FigmaTextStyle> &allFigmaTextStyles();

/// The design data of a style (its case is `original`).
[[nodiscard]] TextStyleData textStyleData(FigmaTextStyle style);
/// The letter-spacing correction when the style is set in a system font.
[[nodiscard]] float kern(FigmaTextStyle style);
/// The correction when it is set in the installed face the design names.
[[nodiscard]] float alternateKern(FigmaTextStyle style);
/// The style's name ("body_101").
[[nodiscard]] QString styleName(FigmaTextStyle style);

/// The letter spacing of a text in `style`: `explicitSpacing` when given, else the design
/// spacing minus the correction of the table that applies (system font or named face).
[[nodiscard]] double letterSpacing(FigmaTextStyle style, std::optional<double> explicitSpacing = std::nullopt);
/// The same for a font resolution already made.
[[nodiscard]] double letterSpacing(FigmaTextStyle style, bool usesSystemFont);

} // namespace purgo
