#pragma once

#include "toolkit/cocoa/HoverCustomButton.h"

namespace purgo {

/// The action button of the summary help popup: the design style `aiHelpOpenSettingsButtonStyle`
/// and a rounded fill (radius 8) per state: normal `button_main_state1`, hovered
/// `button_main_hover1`, pressed `button_main_pressed1` in both. The popup attaches its action.
class AIHelpOpenSettingsButton final : public HoverCustomButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AIHelpOpenSettingsButton)

public:
    explicit AIHelpOpenSettingsButton(QWidget *parent = nullptr);

    [[nodiscard]] CustomButtonStyleModifierPtr styleModifier() const override;
    void awakeFromNib() override;
};

} // namespace purgo
