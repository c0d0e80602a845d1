/*
 * Gives the action button its look in two parts: a named design style returned by styleModifier,
 * and rounded fills installed for the normal and hovered states in awakeFromNib.
 */
#include "screens/details/AIHelpOpenSettingsButton.h"

#include "toolkit/ui-kit/controls/ButtonStyleModifiers.h"
#include "toolkit/ui-kit/style/FigmaColor.h"

namespace purgo {

namespace {

StateDrawablePtr roundedFill(FigmaColor colour)
{
    return std::make_shared<const SolidStateDrawItem>(8.0, color(colour), DynamicColor(QColor(Qt::transparent)), 0.0);
}

} // namespace

AIHelpOpenSettingsButton::AIHelpOpenSettingsButton(QWidget *parent)
    : HoverCustomButton(parent)
{
}

CustomButtonStyleModifierPtr AIHelpOpenSettingsButton::styleModifier() const
{
    return modifier(FigmaCustomButtonStyle::aiHelpOpenSettingsButtonStyle);
}

// The constructor sets no fills, so code that builds the button without a form file must call this
// itself, as the popup does.
void AIHelpOpenSettingsButton::awakeFromNib()
{
    HoverCustomButton::awakeFromNib();
    setDrawState(StateStyle{roundedFill(FigmaColor::button_main_state1), roundedFill(FigmaColor::button_main_pressed1)},
                 State::normal);
    setDrawState(StateStyle{roundedFill(FigmaColor::button_main_hover1), roundedFill(FigmaColor::button_main_pressed1)},
                 State::hovered);
}

} // namespace purgo
