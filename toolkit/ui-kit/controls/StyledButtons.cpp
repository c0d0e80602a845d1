/*
 * Binds each button class to its look: `styleModifier` returns a modifier for the class, and the
 * hover classes also load three named pictures in `awakeFromNib`. `QuestionHoverButton` overrides
 * just the loading step here, so its style modifier is the inherited one.
 */
#include "toolkit/ui-kit/controls/StyledButtons.h"

#include "toolkit/ui-kit/controls/ButtonStyleModifiers.h"
#include "toolkit/ui-kit/views/SmallViews.h"

namespace purgo {

namespace {

// The images of a hover button: normal, hovered and pressed, by name; a missing one leaves its
// state without an image.
void setNamedHoverImages(HoverCustomButton &button, const QString &normal, const QString &hovered,
                         const QString &pressed)
{
    button.setWithImage(namedImage(normal), namedImage(hovered), namedImage(pressed));
}

} // namespace

CustomButtonStyleModifierPtr ActionButton::styleModifier() const
{
    return CustomButtonStyleModifierImp::standardStyle();
}

// Applies the modifier that `styleModifier` returns to this button at once, without going through
// a load.
void ActionButton::applyStandardButtonStyle()
{
    applyStyleModifier(*CustomButtonStyleModifierImp::standardStyle());
}

CustomButtonStyleModifierPtr HelpDialogLeftButton::styleModifier() const
{
    return purgo::modifier(FigmaCustomButtonStyle::helpDialogLeftButton);
}

// The base class loads first, so the named pictures set afterwards are the ones that stand when
// this returns.
void HelpDialogLeftButton::awakeFromNib()
{
    HoverCustomButton::awakeFromNib();
    setNamedHoverImages(*this, QStringLiteral("monitor_alert_cancel_btn"), QStringLiteral("monitor_alert_cancel_btn_hover"),
                        QStringLiteral("monitor_alert_cancel_btn_click"));
}

CustomButtonStyleModifierPtr HelpDialogRightButton::styleModifier() const
{
    return purgo::modifier(FigmaCustomButtonStyle::helpDialogRightButton);
}

void HelpDialogRightButton::awakeFromNib()
{
    HoverCustomButton::awakeFromNib();
    setNamedHoverImages(*this, QStringLiteral("monitor_alert_accent_btn"), QStringLiteral("monitor_alert_accent_btn_hover"),
                        QStringLiteral("monitor_alert_accent_btn_click"));
}

// Same order as in the dialog buttons: base loading, then the pictures for normal, hovered and
// pressed, in the order `setWithImage` takes them.
void QuestionHoverButton::awakeFromNib()
{
    HoverCustomButton::awakeFromNib();
    setNamedHoverImages(*this, QStringLiteral("question_icon"), QStringLiteral("question_icon_hover"),
                        QStringLiteral("question_icon_clicked"));
}

CustomButtonStyleModifierPtr NewestButton::styleModifier() const
{
    return purgo::modifier(FigmaCustomButtonStyle::newestButton);
}

} // namespace purgo
