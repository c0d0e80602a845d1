/*
 * Turns the application's colour enums into drawable colours, using two constant tables, one for
 * `FigmaColor` and one for `FigmaColor_old`. The enum's integer value is the row index, so row
 * order is part of the contract with the enums. A typed colour goes through `color`, which builds
 * an asset name from the row's name, asks the shared `ColorCatalog` for it, and falls back to the
 * row's hex literal when the catalogue has no such entry. Untyped integers must pass a range check
 * first, because the typed functions index the tables directly. Nothing is cached here, so each
 * request consults the catalogue again.
 */
#include "toolkit/ui-kit/style/FigmaColor.h"

#include "toolkit/ui-kit/style/ColorCatalog.h"
#include "toolkit/cocoa/ColorGenerator.h"

#include <QtCore/QLoggingCategory>

// Sits outside the namespaces, so `lcPalette` is a global name that must stay unique across the
// program. Messages under this category can be switched on or off by its string through Qt's
// logging rules, so renaming the string detaches existing rules from it.
Q_LOGGING_CATEGORY(lcPalette, "purgo.uikit.palette")

namespace purgo {

namespace {

// One palette row. Both members point to string literals, which live for the whole program, so
// rows own nothing and the tables need no construction at start-up.
struct Entry
{
    // The bare name without the asset prefix. It is one half of the catalogue key, so changing its
    // spelling changes which asset is looked up.
    const char *name;
    // Eight hex digits without a leading '#', used only when the catalogue lacks the asset.
    // `tq_colorWithHexString` decides how the digits map to channels.
    const char *literal;
};

// Indexed by `int(FigmaColor)`. Rows are sorted as text, not by number: `bg_1` is row 12, `bg_10`
// is row 13 and `bg_2` only comes at row 20, so the number in a name says nothing about its index.
// Inserting, removing or re-sorting a row shifts every later colour unless the enum changes in
// step. More rows than `FigmaColorCount` fail to compile, but fewer would leave null pointers at
// the end without an error. Rows with equal literals, such as `bg_11` and `bg_12`, are still
// separate colours, since the catalogue may define each differently.
const Entry Palette[FigmaColorCount] = {
    {"app_permision_label_1_bg_click", "D6EDFFFF"},
    {"app_permision_label_1_bg_hover", "E5F4FFFF"},
    {"app_permision_label_1_bg_state", "F4FAFFFF"},
    {"app_permision_label_1_icon", "AFD2EFFF"},
    {"app_permision_label_1_icon_color", "FFFFFFFF"},
    {"app_permision_label_1_stroke_state", "DCEBF8FF"},
    {"app_permision_label_2_bg_click", "C1DEFFFF"},
    {"app_permision_label_2_bg_hover", "D8EAFDFF"},
    {"app_permision_label_2_bg_state", "EAF4FFFF"},
    {"app_permision_label_2_icon", "6496CDFF"},
    {"app_permision_label_2_icon_color", "FFFFFFFF"},
    {"app_permision_label_2_stroke_state", "CCE6FFFF"},
    {"bg_1", "2161C1FF"},
    {"bg_10", "FEFEFEFF"},
    {"bg_11", "E5F2FFFF"},
    {"bg_12", "E5F2FFFF"},
    {"bg_13", "F5FAFFFF"},
    {"bg_14", "CCE6FFFF"},
    {"bg_15", "EBF3FBFF"},
    {"bg_16", "FCFEFFFF"},
    {"bg_2", "10459352"},
    {"bg_3", "F5FAFFFF"},
    {"bg_4", "CAE5FFFF"},
    {"bg_5", "EAF4FFFF"},
    {"bg_6", "FCFEFFFF"},
    {"bg_7", "FAFCFFFF"},
    {"bg_8", "1B7EE01A"},
    {"bg_9", "FAFCFFFF"},
    {"button_fda_bg_click", "82C4DE66"},
    {"button_fda_bg_default", "FFFFFFFF"},
    {"button_fda_bg_hover", "81C3FF26"},
    {"button_fda_stroke_click", "316985FF"},
    {"button_fda_stroke_default", "578A9FFF"},
    {"button_fda_stroke_disabled", "ABC4CFFF"},
    {"button_fda_stroke_hover", "2A87ADFF"},
    {"button_fda_text_click", "23779AFF"},
    {"button_fda_text_default", "377786FF"},
    {"button_fda_text_disabled", "ABC4CFFF"},
    {"button_fda_text_hover", "2A87ADFF"},
    {"button_labelnew_click", "EF6B00FF"},
    {"button_labelnew_hover", "FF943DFF"},
    {"button_labelnew_state", "FF7300FF"},
    {"button_labelnew_txt", "FFFFFFFF"},
    {"button_main_click2", "007AFE0D"},
    {"button_main_disabled", "E1E7EEFF"},
    {"button_main_hover1", "0875E3FF"},
    {"button_main_no_active", "748494FF"},
    {"button_main_pressed1", "0568CBFF"},
    {"button_main_state", "07A36FFF"},
    {"button_main_state1", "0A7FF5FF"},
    {"button_other_disabled1", "A4BCD4FF"},
    {"button_other_hover1", "CCE6FFFF"},
    {"button_other_pressed1", "BEDFFFFF"},
    {"button_other_state1", "E0F0FFFF"},
    {"button_plusminus_click", "CCE5FFFF"},
    {"button_plusminus_disabled", "007AFF33"},
    {"button_plusminus_hover", "CCE5FF80"},
    {"button_plusminus_icon_state", "435A73FF"},
    {"button_plusminus_state", "CCE5FF3D"},
    {"button_second_click", "DFF0FAFF"},
    {"button_second_hover", "F2FAFF66"},
    {"button_second_pop_up1", "1B7EE008"},
    {"button_second_pop_up2", "1B7EE01A"},
    {"button_second_pop_up3", "1B7EE01A"},
    {"button_second_primary", "FFFFFFFF"},
    {"button_second_state", "CCE6FFFF"},
    {"button_switcher_text_1", "405D7AFF"},
    {"button_text_1", "F2F7FCFF"},
    {"button_text_2", "0A7FF5FF"},
    {"button_text_3", "4E6D8CFF"},
    {"button_text_disabled", "566679FF"},
    {"button_third_click", "BEDFFFFF"},
    {"button_third_hover", "CCE6FFFF"},
    {"button_third_state", "E0F0FFFF"},
    {"button_uff_click", "099465FF"},
    {"button_uff_hover", "07A36FFF"},
    {"button_uff_state", "0BB57CFF"},
    {"drag_and_drop_bg_state", "F3FBFFFF"},
    {"drag_and_drop_icon_state", "95C6F5FF"},
    {"drag_and_drop_stroke_state", "89BDF0FF"},
    {"fda_text_click", "FFFFFFFF"},
    {"fda_text_hover", "E1F9FFFF"},
    {"fda_text_state", "BCF3FFFF"},
    {"help_desk_bg_main", "FEFEFEFF"},
    {"help_desk_footer_bg_state", "FFFFFFFF"},
    {"help_desk_footer_stroke_state", "D4D4D4FF"},
    {"help_desk_stroke_main", "CCE6FFFF"},
    {"help_desk_text_body", "435A73FF"},
    {"help_desk_text_hover", "196AC2FF"},
    {"help_desk_text_main", "FFFFFFFF"},
    {"helper_bg_footer", "F2F8FFFF"},
    {"helper_bg_main", "FFFFFFFF"},
    {"helper_bg_row", "FFFFFF42"},
    {"helper_bg_row_click", "FFFFFFD9"},
    {"helper_bg_row_hover", "FFFFFFBF"},
    {"helper_header_bg_default", "2A79D5FF"},
    {"helper_header_icon_state", "FFFFFFFF"},
    {"helper_header_text_subtitle", "D4E8FFFF"},
    {"helper_header_text_title", "FFFFFFFF"},
    {"helper_icon_default", "416080FF"},
    {"helper_icons_remove", "0070E0FF"},
    {"helper_icons_remove_select", "007AFE0D"},
    {"helper_row_bg_hover", "ECF2FFFF"},
    {"helper_row_bg_state", "F8FBFFFF"},
    {"helper_row_stroke_state", "9CB4F7FF"},
    {"helper_row_text_subtitle", "091114AB"},
    {"helper_row_text_title", "091114AB"},
    {"helper_settings_click", "FFFFFFFF"},
    {"helper_settings_default", "EFF6FFFF"},
    {"helper_settings_hover", "FFFFFFFF"},
    {"helper_stroke_border", "FFFFFF0D"},
    {"helper_stroke_default", "C8C8C8FF"},
    {"helper_stroke_row", "FFFFFF00"},
    {"helper_switcher_bg_select", "C3DEFFFF"},
    {"helper_switcher_stroke", "D8DBDFFF"},
    {"helper_switcher_text_default", "424C59FF"},
    {"helper_switcher_text_select", "424C59FF"},
    {"helper_text_disable", "6F6F6FFF"},
    {"helper_text_number", "3B4448FF"},
    {"helper_text_plusprogram", "C47D28FF"},
    {"helper_text_row_title", "091114AB"},
    {"helper_text_title", "3B4448FF"},
    {"helper_text_title_row", "091114AB"},
    {"hint_bg_state", "FFFFFF80"},
    {"hint_txt_link", "0064D3FF"},
    {"hint_txt_state", "303030FF"},
    {"icon_fda_question_bg_click", "E1EEFBFF"},
    {"icon_fda_question_bg_hover", "F5FAFFFF"},
    {"icon_fda_question_bg_state", "FFFFFFFF"},
    {"icon_fda_question_icon_state", "336BA1FF"},
    {"icon_fda_question_strok_state", "84B2DFFF"},
    {"icon_green1_gradientcomponent0", "67E282FF"},
    {"icon_green1_gradientcomponent1", "07B758FF"},
    {"icon_green2", "07733F33"},
    {"icon_info_infoicon_hover", "D7E9FFFF"},
    {"icon_info_infoicon_pressed", "C3DEFFFF"},
    {"icon_info_infoicon_state", "FAFCFFFF"},
    {"icon_info_settings_pressed", "5E7081FF"},
    {"icon_info_settings_state", "7C90A3FF"},
    {"icon_leftsidebar_disabled_1", "C0E2FFFF"},
    {"icon_leftsidebar_disabled_2", "6092D7FF"},
    {"icon_leftsidebar_state_1", "C0E2FFFF"},
    {"icon_leftsidebar_state_2", "50ABFAFF"},
    {"icon_settings_default", "4A585FFF"},
    {"icon_settings_hover", "3D484EFF"},
    {"icon_settings_pressed", "3D484EFF"},
    {"icon_socialmedia_click", "0664CBFF"},
    {"icon_socialmedia_default", "0077FFFF"},
    {"icon_socialmedia_hover", "0075F5FF"},
    {"icon_socialmedia_icon_default", "FFFFFFFF"},
    {"label_ios_bg_state", "E5E5E5FF"},
    {"label_ios_txt_state", "595959FF"},
    {"leftsidebar_select_gradientcomponent0", "2B71DA00"},
    {"leftsidebar_select_gradientcomponent1", "7DB1FF42"},
    {"leftsidebar_select_gradientcomponent2", "2B71DA00"},
    {"leftsidebar_stroke_sidebar", "2161C1FF"},
    {"leftsidebar_stroke_state", "68A9FFFF"},
    {"lighting_popups_1", "C8E3FAFF"},
    {"lighting_popups_2", "6CA4D1FF"},
    {"link_click", "0B67CBFF"},
    {"link_disabled", "449DFF94"},
    {"link_state", "449DFFFF"},
    {"logo_about_icon_click", "0063CFFF"},
    {"logo_about_icon_hover", "3A98FFFF"},
    {"logo_about_icon_state", "007AFFFF"},
    {"logo_about_text_click", "28415AFF"},
    {"logo_about_text_hover", "5B85AFFF"},
    {"logo_about_text_state", "405D7AFF"},
    {"logo_click", "ACD4FFFF"},
    {"logo_hover", "FBFDFFFF"},
    {"logo_state", "CEDCEBFF"},
    {"news_bg_click", "F7FBFFFF"},
    {"news_bg_hover", "FFFFFFFF"},
    {"news_bg_state", "FFFFFF00"},
    {"news_icon_state", "405D7AFF"},
    {"news_stroke_state", "B1C5F8FF"},
    {"other_1", "F5FAFFFF"},
    {"other_10", "BDDEFFFF"},
    {"other_11", "CCE6FFFF"},
    {"other_12", "E0760CFF"},
    {"other_13", "315070FF"},
    {"other_2", "7C90A3FF"},
    {"other_3", "A4BCD4FF"},
    {"other_4", "A4BCD4FF"},
    {"other_5", "E5F2FFFF"},
    {"other_7", "CCE6FFFF"},
    {"other_8", "E5F2FFFF"},
    {"other_9", "EB3E2FFF"},
    {"other_alarm_click", "FFC05AFF"},
    {"other_alarm_hover", "FFB43AFF"},
    {"other_alarm_state", "FFA411FF"},
    {"other_discount", "138F24FF"},
    {"other_fda_bg", "777777FF"},
    {"other_fda_bg2_gradientcomponent0", "22B4DDFF"},
    {"other_fda_bg2_gradientcomponent1", "3679F9FF"},
    {"other_fda_bg2_gradientcomponent2", "002A93FF"},
    {"other_green", "1DA345FF"},
    {"other_permission_label", "121D29FF"},
    {"other_tabs", "EDF1F6FF"},
    {"pop_up_bg1", "3A7EE5FF"},
    {"pop_up_bg2", "F2F7FCFF"},
    {"pop_up_bg3", "F5FAFFFF"},
    {"pop_up_bg4", "F5FAFFFF"},
    {"pop_up_bg5", "FAFCFFFF"},
    {"pop_up_bg6", "E0F0FFFF"},
    {"pop_up_stroke_1", "B8D6E4FF"},
    {"popups_close_click", "4B5C6EFF"},
    {"popups_close_hover", "95ACC2FF"},
    {"popups_close_state", "637689FF"},
    {"preferences_combobox_bg", "FAFCFFFF"},
    {"preferences_combobox_stroke", "BDCBDFFF"},
    {"preferences_fda_text_subtitle_select", "5C7286FF"},
    {"preferences_fda_text_title_select", "435A73FF"},
    {"preferences_popups_bar_default", "DDEBFAFF"},
    {"preferences_popups_icons_default", "393D41FF"},
    {"preferences_text_category", "435A73FF"},
    {"preferences_text_subtitle", "516F8EFF"},
    {"preferences_text_title", "0F253AFF"},
    {"preferencestoolbar_bg_click", "096FE4FF"},
    {"preferencestoolbar_bg_focus", "0F7AF4FF"},
    {"preferencestoolbar_bg_select", "2D8FFFFF"},
    {"preferencestoolbar_bg_unfocus", "2D8FFF3B"},
    {"preferencestoolbar_icon_grey", "FFFFFFFF"},
    {"preferencestoolbar_icon_light", "FFFFFFFF"},
    {"preferencestoolbar_icon_state", "5F6A74FF"},
    {"preferencestoolbar_icon_unfocus", "7C90A399"},
    {"preferencestoolbar_substrate_1", "FCFCFCFF"},
    {"preferencestoolbar_substrate_2", "FFFFFFFF"},
    {"preferencestoolbar_substrate_stroke_default", "E1E1E1FF"},
    {"search_bg_hover", "AAD3FF26"},
    {"search_icon_state", "405D7AFF"},
    {"search_stroke_select", "AFD8FFFF"},
    {"search_stroke_state", "E4E7EFFF"},
    {"search_text_default", "8A939CFF"},
    {"search_text_input", "405D7AFF"},
    {"stroke_1", "CCE6FFFF"},
    {"stroke_10", "ECF4FCFF"},
    {"stroke_11", "F5FAFFFF"},
    {"stroke_12", "7DBEFFFF"},
    {"stroke_13_gradientcomponent0", "CCE6FF00"},
    {"stroke_13_gradientcomponent1", "CCE6FFFF"},
    {"stroke_13_gradientcomponent2", "CCE6FFFF"},
    {"stroke_13_gradientcomponent3", "CCE6FF00"},
    {"stroke_14", "84BFF9FF"},
    {"stroke_2", "E5F2FFFF"},
    {"stroke_3", "BDDEFFFF"},
    {"stroke_4", "FAFCFFFF"},
    {"stroke_5", "5D6C7AFF"},
    {"stroke_6", "CCE6FFFF"},
    {"stroke_7", "427FDAFF"},
    {"stroke_8_gradientcomponent0", "CCE6FF00"},
    {"stroke_8_gradientcomponent1", "CCE6FFFF"},
    {"stroke_8_gradientcomponent2", "CCE6FF00"},
    {"stroke_9", "3C5977FF"},
    {"switcher_bg1", "1B7EE01A"},
    {"switcher_bg2", "007AFFFF"},
    {"switcher_circle1", "FEFEFFFF"},
    {"switcher_circle2", "F2F7FCFF"},
    {"tab_1", "405D7AFF"},
    {"tabs_hover", "CCE6FF4D"},
    {"tabs_select", "CCE6FFFF"},
    {"tabs_stroke", "E4E7EFFF"},
    {"test_pref_1", "006CE8FF"},
    {"test_pref_2", "0E7DFBFF"},
    {"test_pref_3", "2D8FFFFF"},
    {"test_pref_4", "9BCAFFFF"},
    {"test_pref_5", "000000FF"},
    {"test_pref_6", "50A2FFFF"},
    {"test_pref_7", "99C9FFFF"},
    {"test_pref_8", "67AEFFFF"},
    {"text_1", "F2F7FCFF"},
    {"text_10", "7C90A3FF"},
    {"text_2", "CEDCEBFF"},
    {"text_3", "405D7AFF"},
    {"text_4", "A4BCD4FF"},
    {"text_5", "121D29FF"},
    {"text_6", "5D6C7AFF"},
    {"text_7", "7C90A3FF"},
    {"text_8", "7C90A3FF"},
    {"text_9", "405D7AFF"},
    {"var_dark_helper_state_disable", "A3AEBBFF"},
    {"var_dark_test_disable", "205B88FF"},
    {"var_light_helper_shadows_drop_main", "00000026"},
    {"var_light_helper_shadows_drop_row", "0000002E"},
    {"var_light_test_disable", "D5E0ECFF"},
    {"var_shadows_combobox", "E0E2E366"},
    {"var_shadows_hd", "8B8A8A30"},
    {"var_test", "BD2A2AFF"},
};

// Indexed by `int(FigmaColor_old)`, with the same rule that row order follows the enum. Here the
// `bg_` rows run in numeric order, so `bg_10` is row 9, after `bg_9`. Several names also occur in
// `Palette` with other values: `bg_1` is CCE6FFFF here and 2161C1FF there. A name alone therefore
// doesn't identify a colour; the enum type, and the asset prefix chosen from it, tells the two
// apart.
const Entry OldPalette[FigmaColorOldCount] = {
    {"bg_1", "CCE6FFFF"},
    {"bg_2", "E5F2FFFF"},
    {"bg_3", "F5FAFFFF"},
    {"bg_4", "FAFCFFFF"},
    {"bg_5", "F2F7FCFF"},
    {"bg_6", "3A7EE5FF"},
    {"bg_7", "E9EEF2FF"},
    {"bg_8", "DADFE2FF"},
    {"bg_9", "E5F2FF33"},
    {"bg_10", "EBF3FBFF"},
    {"menu_2", "A4BCD4FF"},
    {"menu_4_gradientcomponent0", "CEE1F5FF"},
    {"menu_4_gradientcomponent1", "A6CEF5FF"},
    {"menu_5", "A8D3FFFF"},
    {"popup_fill", "007AFF1A"},
    {"preferences_hoverselected", "0076EDFF"},
    {"preferences_hoverselectedbg", "B8DBFFFF"},
    {"preferences_hoverselunfocus", "6AB5FFFF"},
    {"preferences_selectedunfocus", "6AB5FFFF"},
    {"preferences_selectedunfocusbg", "DAECFFFF"},
    {"preferences_stateunfocus", "A5BBD1FF"},
    {"stroke_1_layer0_gradientcomponent0", "FFFFFF21"},
    {"stroke_1_layer0_gradientcomponent1", "EFEFEF00"},
    {"stroke_1_layer1_gradientcomponent0", "FFFFFF21"},
    {"stroke_1_layer1_gradientcomponent1", "FFFFFF00"},
    {"text_2", "5D6C7AFF"},
    {"text_3", "7C90A3FF"},
    {"text_4", "0A7FF5FF"},
    {"text_5", "405D7AFF"},
    {"text___1", "121D29FF"},
};

// Shared last step of both `color` overloads. The catalogue wins over the literal, so editing a
// literal has no visible effect while the catalogue holds an asset of that name. `asset` must be
// the full prefixed name, and `literal` must come from the same row, or the fallback would show a
// different colour from the one asked for.
DynamicColor resolve(const QString &asset, const char *literal)
{
    // Fetched on each call rather than kept in a static, so the answer reflects what the catalogue
    // returns at that moment. The entry is dereferenced only after the test shows that one was
    // found.
    if (const auto catalogued = ColorCatalog::shared()->colorNamed(asset))
        return *catalogued;
    // The literals are all valid eight-digit texts.
    return DynamicColor(tq_colorWithHexString(QString::fromLatin1(literal)).value_or(QColor(Qt::transparent)));
}

} // namespace

// Gate from a stored or foreign integer to the enum. An empty result means that no row exists for
// the number, and callers have to handle it before using any of the table lookups below.
std::optional<FigmaColor> figmaColorFromRawValue(qint64 rawValue)
{
    // The comparison is made on the full 64-bit value, before the narrowing to `int`. Narrowed
    // first, 4294967296 would typically turn into 0 and pass as the first row. The upper bound is
    // exclusive because the last valid index is `FigmaColorCount - 1`.
    if (rawValue < 0 || rawValue >= FigmaColorCount)
        return std::nullopt;
    return FigmaColor(int(rawValue));
}

// Same gate for the older enum, with its own count. The two raw-value ranges overlap and mean
// different colours: 0 is `app_permision_label_1_bg_click` in one table and `bg_1` in the other,
// so the caller must know which enum a number was written for.
std::optional<FigmaColor_old> figmaColorOldFromRawValue(qint64 rawValue)
{
    if (rawValue < 0 || rawValue >= FigmaColorOldCount)
        return std::nullopt;
    return FigmaColor_old(int(rawValue));
}

// Reads the table without a bounds check, as do the other functions that take an enum value. The
// argument must be a declared case or a value that came through `figmaColorFromRawValue`; a cast
// from an unchecked integer could read outside the array.
QString name(FigmaColor colour)
{
    return QString::fromLatin1(Palette[int(colour)].name);
}

// Gives the literal exactly as written in the table, without asking the catalogue. It can
// therefore differ from what `color` returns for the same case when the catalogue defines the
// asset.
QString fallbackLiteral(FigmaColor colour)
{
    return QString::fromLatin1(Palette[int(colour)].literal);
}

// The overload is picked by the enum type alone, and it must read `OldPalette`, since the same
// index in `Palette` belongs to another colour.
QString name(FigmaColor_old colour)
{
    return QString::fromLatin1(OldPalette[int(colour)].name);
}

// For `bg_1` this yields "CCE6FFFF", whereas the `FigmaColor` overload yields "2161C1FF" for the
// case with the same name.
QString fallbackLiteral(FigmaColor_old colour)
{
    return QString::fromLatin1(OldPalette[int(colour)].literal);
}

// Builds the catalogue key: row 12 becomes "tq_figma_bg_1". The prefix has to match the names in
// the catalogue exactly, because a mismatch raises no error and merely makes every lookup end in
// the literal.
QString assetName(FigmaColor colour)
{
    return QStringLiteral("tq_figma_") + name(colour);
}

// The shorter prefix keeps the older colours in a separate key space, so "figma_bg_1" and
// "tq_figma_bg_1" can both exist. With one common prefix, the names shared by both tables would
// resolve to the same asset.
QString assetName(FigmaColor_old colour)
{
    return QStringLiteral("figma_") + name(colour);
}

// Key and fallback are taken from the same row, so a missing asset still yields the colour that
// belongs to this case.
DynamicColor color(FigmaColor colour)
{
    return resolve(assetName(colour), Palette[int(colour)].literal);
}

// For `text_2` this asks for "figma_text_2" and, if that is absent, parses 5D6C7AFF from
// `OldPalette`.
DynamicColor color(FigmaColor_old colour)
{
    return resolve(assetName(colour), OldPalette[int(colour)].literal);
}

// Entry point for callers that hold only an integer. It understands `FigmaColor` numbers only; an
// older raw value passed here would be accepted whenever it is in range and give an unrelated
// colour.
DynamicColor colorForFigmaColor(qint64 rawValue)
{
    const auto colour = figmaColorFromRawValue(rawValue);
    // An unknown number is logged and drawn as transparent instead of stopping the program, so the
    // element stays in place but its colour is invisible. The warning carries the raw value, which
    // is the only trace of the mistake, and is issued on every such call.
    if (!colour) {
        qCWarning(lcPalette) << "FigmaColor has no case with raw value" << rawValue;
        return DynamicColor(QColor(Qt::transparent));
    }
    return color(*colour);
}

} // namespace purgo
