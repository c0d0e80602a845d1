/*
 * Builds the modifiers that give buttons their look, each one changing a few fields of a
 * `CustomButtonStyle` when applied. Small modifiers for colour, indents, font or images are
 * combined into compound ones for particular buttons. The named modifiers are created on first use
 * and shared from then on. The design styles come from a table instead: `modifier` turns a row
 * into a new compound on each call, while `height` reads the same row for a value that the
 * modifier does not carry.
 */
#include "toolkit/ui-kit/controls/ButtonStyleModifiers.h"

#include "toolkit/ui-kit/style/AppColors.h"
#include "toolkit/ui-kit/style/DesignTextStyles.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/FigmaTextStyle.h"
#include "toolkit/ui-kit/style/FontsFactory.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "toolkit/cocoa/CustomButton.h"

#include <optional>

namespace purgo {

namespace {

using Imp = CustomButtonStyleModifierImp;

// Wraps a callable as an immutable shared modifier, so one instance can be part of several
// compounds.
CustomButtonStyleModifierPtr closure(Imp::Closure change)
{
    return std::make_shared<const Imp>(std::move(change));
}

QColor hexColour(const QString &text)
{
    // Text that does not parse as a colour becomes black rather than an invalid colour.
    return AppColors::colorWithHexString(text).value_or(QColor(Qt::black));
}

// The colour is captured by value, so it is fixed when the modifier is made and not looked up
// again on each use.
CustomButtonStyleModifierPtr textColour(const QColor &colour)
{
    return closure([colour](CustomButtonStyle &style) { style.textColor = colour; });
}

// Writes both indents and nothing else: `indents(15, 15)` leaves font, colour and images as they
// were.
CustomButtonStyleModifierPtr indents(double head, double tail)
{
    return closure([head, tail](CustomButtonStyle &style) {
        style.headIndent = head;
        style.tailIndent = tail;
    });
}

// The image of `base` and, pressed, base + "_click", read when the modifier runs.
CustomButtonStyleModifierPtr imagePair(const QString &base)
{
    // For the base "CustomButtonBG103" the pressed image is "CustomButtonBG103_click". A new base
    // therefore needs both pictures under this naming.
    return closure([base](CustomButtonStyle &style) {
        style.image = namedImage(base);
        style.alternateImage = namedImage(base + QStringLiteral("_click"));
    });
}

CustomButtonStyleModifierPtr compound(QList<CustomButtonStyleModifierPtr> members)
{
    return std::make_shared<const CompoundCustomButtonStyleModifier>(std::move(members));
}

QColor hintActionColour()
{
    // Channels are passed as fractions of one, so 106 becomes about 0.416. The `f` divisor
    // matters: in integer arithmetic 106 / 255 would be 0.
    return AppColors::properColorWithRed(106 / 255.0f, 112 / 255.0f, 133 / 255.0f, 1.0f);
}

} // namespace

void CustomButtonStyleModifierImp::apply(CustomButtonStyle &style) const
{
    // A modifier holding no closure leaves the style untouched.
    if (m_modifier)
        m_modifier(style);
}

// Function-local statics: made on the first read, once even when first reads race.
const CustomButtonStyleModifierPtr &Imp::headIndent3()
{
    static const auto modifier = closure([](CustomButtonStyle &style) { style.headIndent = 3; });
    return modifier;
}

const CustomButtonStyleModifierPtr &Imp::baselineOffset2()
{
    static const auto modifier = closure([](CustomButtonStyle &style) { style.fontBaselineOffset = 2; });
    return modifier;
}

const CustomButtonStyleModifierPtr &Imp::helveticaNeue14()
{
    static const auto modifier = closure([](CustomButtonStyle &style) {
        // The font is requested each time the modifier is applied, not when it is first made.
        style.font = FontsFactory::fontWithName(FontsFactory::FontName::helveticaNeue, 14);
        // Brings its own baseline offset, so a compound using this one should not also include
        // `baselineOffset2`, which writes the same field.
        style.fontBaselineOffset = 2.5f;
    });
    return modifier;
}

const CustomButtonStyleModifierPtr &Imp::whiteText()
{
    static const auto modifier = textColour(QColor(Qt::white));
    return modifier;
}

const CustomButtonStyleModifierPtr &Imp::darkBlueText()
{
    static const auto modifier = textColour(hexColour(QStringLiteral("2c5889")));
    return modifier;
}

const CustomButtonStyleModifierPtr &Imp::blueText()
{
    static const auto modifier = textColour(hexColour(QStringLiteral("4F6BB3")));
    return modifier;
}

const CustomButtonStyleModifierPtr &Imp::greyText()
{
    static const auto modifier = textColour(hexColour(QStringLiteral("6B7086")));
    return modifier;
}

const CustomButtonStyleModifierPtr &Imp::commonText()
{
    // Asks for the colour inside the closure, at each use, unlike the hex colours above, which are
    // resolved once when the modifier is made.
    static const auto modifier = closure([](CustomButtonStyle &style) { style.textColor = AppColors::commonTextColor(); });
    return modifier;
}

const CustomButtonStyleModifierPtr &Imp::indents10()
{
    static const auto modifier = indents(10, 10);
    return modifier;
}

const CustomButtonStyleModifierPtr &Imp::indents15()
{
    static const auto modifier = indents(15, 15);
    return modifier;
}

const CustomButtonStyleModifierPtr &Imp::indents20()
{
    static const auto modifier = indents(20, 20);
    return modifier;
}

const CustomButtonStyleModifierPtr &Imp::indents42()
{
    static const auto modifier = indents(42, 42);
    return modifier;
}

const CustomButtonStyleModifierPtr &Imp::minWidth165()
{
    static const auto modifier = closure([](CustomButtonStyle &style) { style.minContentWidth = 165; });
    return modifier;
}

const CustomButtonStyleModifierPtr &Imp::customBG103Images()
{
    static const auto modifier = imagePair(QStringLiteral("CustomButtonBG103"));
    return modifier;
}

const CustomButtonStyleModifierPtr &Imp::customBG104Images()
{
    static const auto modifier = imagePair(QStringLiteral("CustomButtonBG104"));
    return modifier;
}

const CustomButtonStyleModifierPtr &Imp::blueBG2Images()
{
    static const auto modifier = imagePair(QStringLiteral("CustomButtonBlueBG2"));
    return modifier;
}

const CustomButtonStyleModifierPtr &Imp::whiteRoundCloseImages()
{
    static const auto modifier = imagePair(QStringLiteral("btn_white_round_close"));
    return modifier;
}

const CustomButtonStyleModifierPtr &Imp::enableAgentImages()
{
    static const auto modifier = imagePair(QStringLiteral("startup_items_btn_enable_agent"));
    return modifier;
}

const CustomButtonStyleModifierPtr &Imp::disableAgentImages()
{
    static const auto modifier = imagePair(QStringLiteral("startup_items_btn_disable_agent"));
    return modifier;
}

const CustomButtonStyleModifierPtr &Imp::hintActionText()
{
    // Sets colour and both indents in one closure, so a compound with this member needs no
    // separate indents modifier.
    static const auto modifier = closure([](CustomButtonStyle &style) {
        style.textColor = hintActionColour();
        style.headIndent = 13;
        style.tailIndent = 13;
    });
    return modifier;
}

const CustomButtonStyleModifierPtr &Imp::hintActionTextWide()
{
    // Same colour and head indent as `hintActionText`; only the tail differs, 32 instead of 13,
    // leaving 19 more at the end of the title.
    static const auto modifier = closure([](CustomButtonStyle &style) {
        style.textColor = hintActionColour();
        style.headIndent = 13;
        style.tailIndent = 32;
    });
    return modifier;
}

const CustomButtonStyleModifierPtr &Imp::standardStyle()
{
    // Calling the getters creates any member that does not exist yet, so the order in which styles
    // are first requested does not matter. No two members write the same field: the baseline comes
    // with the font, which is why `baselineOffset2` is absent.
    static const auto modifier = compound({darkBlueText(), whiteRoundCloseImages(), indents15(), helveticaNeue14()});
    return modifier;
}

const CustomButtonStyleModifierPtr &Imp::confirmAccessToHomeFolderStyle()
{
    // The only named style here that sets a minimum content width; the 165 applies together with
    // the indents of 20 on both sides.
    static const auto modifier = compound({baselineOffset2(), whiteText(), blueBG2Images(), minWidth165(), indents20()});
    return modifier;
}

const CustomButtonStyleModifierPtr &Imp::rateFeedbackStyle()
{
    // Sets no colour and no images, so those stay as the button's style already has them.
    static const auto modifier = compound({baselineOffset2(), indents20()});
    return modifier;
}

const CustomButtonStyleModifierPtr &Imp::selectedFilesCheckboxStyle()
{
    // Only the head indent is set, leaving the tail indent as it was.
    static const auto modifier = compound({headIndent3(), whiteText()});
    return modifier;
}

const CustomButtonStyleModifierPtr &Imp::preferencesButtonStyle()
{
    static const auto modifier = compound({baselineOffset2(), blueText(), indents20()});
    return modifier;
}

const CustomButtonStyleModifierPtr &Imp::extensionsSortTypeStyle()
{
    static const auto modifier = compound({baselineOffset2(), commonText()});
    return modifier;
}

const CustomButtonStyleModifierPtr &Imp::watcherOfferNoStyle()
{
    // Shares baseline and indents with `watcherOfferYesStyle`; the pair differs in background
    // images and text colour, so a change of spacing belongs in both.
    static const auto modifier = compound({baselineOffset2(), indents15(), customBG103Images(), greyText()});
    return modifier;
}

const CustomButtonStyleModifierPtr &Imp::watcherOfferYesStyle()
{
    static const auto modifier = compound({baselineOffset2(), indents15(), customBG104Images(), blueText()});
    return modifier;
}

const CustomButtonStyleModifierPtr &Imp::startupItemEnableStyle()
{
    // Identical to `startupItemDisableStyle` except for the images. Keeping the indents equal
    // gives the title the same room when a button switches between the two.
    static const auto modifier = compound({enableAgentImages(), indents42(), whiteText()});
    return modifier;
}

const CustomButtonStyleModifierPtr &Imp::startupItemDisableStyle()
{
    static const auto modifier = compound({disableAgentImages(), indents42(), whiteText()});
    return modifier;
}

const CustomButtonStyleModifierPtr &Imp::actionButtonStyle()
{
    // A compound of one member, which gives callers the same kind of object as the other styles.
    static const auto modifier = compound({hintActionText()});
    return modifier;
}

const CustomButtonStyleModifierPtr &Imp::wideActionButtonStyle()
{
    static const auto modifier = compound({hintActionTextWide()});
    return modifier;
}

// ---- colour changer ---------------------------------------------------------------------------

void CustomButtonColorChanger::apply(CustomButtonStyle &style) const
{
    // Touches the text colour alone, so it can be applied over a complete style without disturbing
    // the rest.
    style.textColor = m_color;
}

void CustomButtonColorChanger::changeButton(CustomButton *button) const
{
    // A null button is ignored, so callers need not check first.
    if (button)
        button->applyStyleModifier(*this);
}

// ---- design button styles ---------------------------------------------------------------------

namespace {

// One row of the design table: title colour, text style, indents (a named modifier where the
// design names one), height.
struct DesignButtonRow
{
    FigmaColor colour;
    FigmaTextStyle text;
    // Used for head and tail alike, but only when `named` is null.
    double indent;
    // Points to the getter, not to the modifier, so reading a row creates no modifier. When set it
    // takes precedence over `indent`; the two agree in the rows below, for example 15 with
    // `indents15`, and should be changed together.
    const CustomButtonStyleModifierPtr &(*named)();
    // Not part of the modifier; callers get it through `height`.
    int height;
};

// The single source for colour, text style, margins and height of the design buttons. The switch
// has no default label, so compilers that warn about unhandled enumerators can point out a style
// added without a row.
DesignButtonRow designRow(FigmaCustomButtonStyle style)
{
    using S = FigmaCustomButtonStyle;
    using C = FigmaColor;
    using T = FigmaTextStyle;
    switch (style) {
    case S::showAllApplicationsCustomButton:
        return {C::button_text_2, T::button_text_footnote_3, 15, &Imp::indents15, 32};
    case S::startupItemsShowInApplicationSection:
        return {C::button_text_1, T::button_text_footnote_3, 10, nullptr, 32};
    case S::settingsActionButton:
        return {C::button_text_1, T::button_text_body_303, 10, &Imp::indents10, 40};
    case S::aboutButton1Style:
        return {C::button_text_2, T::button_text_body_303, 10, nullptr, 42};
    case S::privacyPolicyQuitButton:
        return {C::button_text_3, T::button_text_body_303, 10, &Imp::indents10, 42};
    case S::privacyPolicyAcceptButton:
        return {C::button_text_1, T::button_text_body_303, 10, &Imp::indents10, 42};
    case S::newestButton:
        return {C::text_1, T::footnote_2, 5, nullptr, 24};
    case S::supporPreviewSendButton:
        return {C::button_text_1, T::button_text_body_304, 10, nullptr, 36};
    case S::grantAccessAlertButton:
        return {C::button_text_1, T::button_text_footnote_3, 5, nullptr, 28};
    case S::grantAccessInstructionPopupButton:
        return {C::button_text_1, T::button_text_body_203, 10, nullptr, 40};
    case S::reviewAndRemoveShowDetailsButton:
        return {C::button_text_2, T::button_text_subtitle_2, 15, &Imp::indents15, 48};
    case S::removeListCancelButton:
        return {C::button_text_2, T::button_text_subtitle_2, 10, nullptr, 48};
    case S::unremovedFilePopupReadmoreBtn:
        return {C::button_text_2, T::button_text_footnote_3, 10, nullptr, 28};
    case S::unremovedFilePopupActiveBtn:
        return {C::button_text_1, T::button_text_footnote_3, 10, nullptr, 28};
    case S::openPreferencesButton:
        return {C::button_text_1, T::button_text_body_104, 10, &Imp::indents10, 40};
    case S::helpDialogLeftButton:
        return {C::button_text_2, T::button_text_footnote_3, 10, nullptr, 32};
    case S::helpDialogRightButton:
        return {C::button_text_1, T::button_text_footnote_3, 10, &Imp::indents10, 32};
    case S::tqAlertMainButtonStyle:
        return {C::button_text_1, T::button_text_footnote_3, 10, &Imp::indents10, 28};
    case S::tqAlertStandartButtonStyle:
        return {C::button_main_state1, T::button_text_footnote_1, 10, &Imp::indents10, 28};
    case S::aiHelpOpenSettingsButtonStyle:
        return {C::button_text_1, T::button_text_body_203, 10, &Imp::indents10, 36};
    }
    // Reached only for a value without a case above. It gives the same values as the
    // `startupItemsShowInApplicationSection` row, so even then the caller gets a usable style.
    return {C::button_text_1, T::button_text_footnote_3, 10, nullptr, 32};
}

} // namespace

// Lists the styles in the order of the switch in `designRow`. Nothing ties the two together, so a
// new style has to be added in both places.
const QList<FigmaCustomButtonStyle> &allFigmaCustomButtonStyles()
{
    using S = FigmaCustomButtonStyle;
    static const QList<S> all = {
        S::showAllApplicationsCustomButton,
        S::startupItemsShowInApplicationSection,
        S::settingsActionButton,
        S::aboutButton1Style,
        S::privacyPolicyQuitButton,
        S::privacyPolicyAcceptButton,
        S::newestButton,
        S::supporPreviewSendButton,
        S::grantAccessAlertButton,
        S::grantAccessInstructionPopupButton,
        S::reviewAndRemoveShowDetailsButton,
        S::removeListCancelButton,
        S::unremovedFilePopupReadmoreBtn,
        S::unremovedFilePopupActiveBtn,
        S::openPreferencesButton,
        S::helpDialogLeftButton,
        S::helpDialogRightButton,
        S::tqAlertMainButtonStyle,
        S::tqAlertStandartButtonStyle,
        S::aiHelpOpenSettingsButtonStyle,
    };
    return all;
}

// Turns a table row into one compound. For `newestButton` that is colour `text_1`, text style
// `footnote_2`, a margin of 5 on both sides and a baseline offset of 1; its height of 24 has to be
// fetched separately through `height`.
CustomButtonStyleModifierPtr modifier(FigmaCustomButtonStyle style)
{
    const DesignButtonRow row = designRow(style);
    // Prefers the shared named modifier and builds a margin from the number only for rows without
    // one.
    const CustomButtonStyleModifierPtr margins = row.named
        ? row.named()
        : sharedModifier(CustomButtonStyleDefaultModifier::textMargin(row.indent, row.indent));
    // Made anew on each call, and the design colour is resolved now, not when the modifier is
    // applied. A caller that keeps the result keeps that colour value.
    return compound({sharedModifier(CustomButtonStyleDefaultModifier::textColor(color(row.colour))),
                     makeFigmaButtonStyle(row.text), margins,
                     sharedModifier(CustomButtonStyleDefaultModifier::baseLineOffset(baselineOffset(style)))});
}

float baselineOffset(FigmaCustomButtonStyle style)
{
    // One style sits at -0.5 and the others at 1. The offset is kept out of the table, so a new
    // style gets 1 unless it is named here.
    return style == FigmaCustomButtonStyle::openPreferencesButton ? -0.5f : 1.0f;
}

int height(FigmaCustomButtonStyle style)
{
    // Builds the whole row to read one number, which stays cheap because a row holds plain values
    // and a function pointer.
    return designRow(style).height;
}

// ---- tags -------------------------------------------------------------------------------------

QString Styles::unremovedFileStyleTag()
{
    return QStringLiteral("unremovedFile");
}

QString Styles::monitorTitleStyleTag()
{
    return QStringLiteral("monitorTitleTag");
}

// Obtains the attributes by styling a sample string and reading them back, so pop-up titles get
// what the markup bridge itself would produce for this style.
QVariantMap Styles::popUpButtonTitleAttributes()
{
    MarkupStyleBridge bridge;
    // The style has to be registered under the default tag before the conversion, because the
    // sample string carries no tag of its own.
    bridge.objcApplyWithFigmaStyle(FigmaTextStyle::popups_footnote103, FigmaColor::text_3, TextAlignment::left,
                                   LineBreakMode::byWordWrapping, MarkupStyleBridge::DefaultTag());
    // The text is thrown away and only its attributes are returned. It must not be empty, since
    // the attributes are read at position 0.
    return attributesAt(bridge.convertString(QStringLiteral("SomeString")), 0);
}

} // namespace purgo
