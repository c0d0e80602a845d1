#pragma once

#include "toolkit/cocoa/CustomButton.h"
#include "toolkit/cocoa/HoverCustomButton.h"

/// Button classes of the application that fix their own look, so that a form only names the
/// class: the standard action button, the two help-dialog buttons, the question-mark button and
/// the "new" label button.
namespace purgo {

/// A plain action button with the application's standard look (dark blue 14-point title on the
/// white round image, indents 15).
class ActionButton : public CustomButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ActionButton)

public:
    explicit ActionButton(QWidget *parent = nullptr) : CustomButton(parent) {}
    [[nodiscard]] CustomButtonStyleModifierPtr styleModifier() const override;
    /// Applies the standard look again (after a caller changed it).
    void applyStandardButtonStyle();
};

/// The secondary (left) button of the help dialogs.
class HelpDialogLeftButton : public HoverCustomButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HelpDialogLeftButton)

public:
    explicit HelpDialogLeftButton(QWidget *parent = nullptr) : HoverCustomButton(parent) {}
    [[nodiscard]] CustomButtonStyleModifierPtr styleModifier() const override;
    /// Loads, then takes the cancel images (normal, hovered, pressed).
    void awakeFromNib() override;
};

/// The accent (right) button of the help dialogs.
class HelpDialogRightButton : public HoverCustomButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HelpDialogRightButton)

public:
    explicit HelpDialogRightButton(QWidget *parent = nullptr) : HoverCustomButton(parent) {}
    [[nodiscard]] CustomButtonStyleModifierPtr styleModifier() const override;
    /// Loads, then takes the accent images (normal, hovered, pressed).
    void awakeFromNib() override;
};

/// A question-mark icon button with hovered and pressed images and the plain look.
class QuestionHoverButton : public HoverCustomButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuestionHoverButton)

public:
    explicit QuestionHoverButton(QWidget *parent = nullptr) : HoverCustomButton(parent) {}
    void awakeFromNib() override;
};

/// The small "new" label button, in the design style of its name.
class NewestButton : public CustomButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NewestButton)

public:
    explicit NewestButton(QWidget *parent = nullptr) : CustomButton(parent) {}
    [[nodiscard]] CustomButtonStyleModifierPtr styleModifier() const override;
};

} // namespace purgo
