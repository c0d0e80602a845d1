#pragma once

#include "toolkit/cocoa/HoverCustomButton.h"

namespace purgo {

/// The bottom bar's secondary button: the "secondary_btn" images, title in text style 23 and
/// palette case 68 with margins of 10 points.
class OpenWithCloseButton final : public HoverCustomButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OpenWithCloseButton)

public:
    explicit OpenWithCloseButton(QWidget *parent = nullptr);
    void awakeFromNib() override;
    [[nodiscard]] CustomButtonStyleModifierPtr styleModifier() const override;
};

} // namespace purgo
