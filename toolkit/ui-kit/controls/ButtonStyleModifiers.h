#pragma once

#include "toolkit/cocoa/CustomButtonStyle.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariantMap>
#include <QtGui/QColor>

#include <functional>

/// The application's side of the custom buttons' look: a modifier made from a closure, a
/// title-colour changer that can be wired to a button, the catalogue of named shared modifiers,
/// the design system's button styles and the tags used with the markup bridge.
///
///     class PreferencesButton : public CustomButton {
///         CustomButtonStyleModifierPtr styleModifier() const override
///         { return CustomButtonStyleModifierImp::preferencesButtonStyle(); }
///     };
namespace purgo {

/// A modifier that runs a closure on the style. The named modifiers are shared instances, made on
/// the first read (also when first reads race: one instance) and kept for the process.
class CustomButtonStyleModifierImp final : public CustomButtonStyleModifier
{
public:
    using Closure = std::function<void(CustomButtonStyle &)>;

    explicit CustomButtonStyleModifierImp(Closure modifier) : m_modifier(std::move(modifier)) {}
    void apply(CustomButtonStyle &style) const override;

    // ---- single modifiers: each sets the fields its name says and nothing else
    [[nodiscard]] static const CustomButtonStyleModifierPtr &headIndent3();
    [[nodiscard]] static const CustomButtonStyleModifierPtr &baselineOffset2();
    /// The older screens' regular face at 14 points, raised 2.5 points.
    [[nodiscard]] static const CustomButtonStyleModifierPtr &helveticaNeue14();
    [[nodiscard]] static const CustomButtonStyleModifierPtr &whiteText();
    [[nodiscard]] static const CustomButtonStyleModifierPtr &darkBlueText();
    [[nodiscard]] static const CustomButtonStyleModifierPtr &blueText();
    [[nodiscard]] static const CustomButtonStyleModifierPtr &greyText();
    [[nodiscard]] static const CustomButtonStyleModifierPtr &commonText();
    [[nodiscard]] static const CustomButtonStyleModifierPtr &indents10();
    [[nodiscard]] static const CustomButtonStyleModifierPtr &indents15();
    [[nodiscard]] static const CustomButtonStyleModifierPtr &indents20();
    [[nodiscard]] static const CustomButtonStyleModifierPtr &indents42();
    [[nodiscard]] static const CustomButtonStyleModifierPtr &minWidth165();
    /// Image pairs: the image of the base name and, pressed, the one named base + "_click"
    /// (each read from the application's images when applied; a missing one clears the field).
    [[nodiscard]] static const CustomButtonStyleModifierPtr &customBG103Images();
    [[nodiscard]] static const CustomButtonStyleModifierPtr &customBG104Images();
    [[nodiscard]] static const CustomButtonStyleModifierPtr &blueBG2Images();
    [[nodiscard]] static const CustomButtonStyleModifierPtr &whiteRoundCloseImages();
    [[nodiscard]] static const CustomButtonStyleModifierPtr &enableAgentImages();
    [[nodiscard]] static const CustomButtonStyleModifierPtr &disableAgentImages();
    [[nodiscard]] static const CustomButtonStyleModifierPtr &hintActionText();
    [[nodiscard]] static const CustomButtonStyleModifierPtr &hintActionTextWide();

    // ---- compounds of the singles above, applied in their order
    [[nodiscard]] static const CustomButtonStyleModifierPtr &standardStyle();
    [[nodiscard]] static const CustomButtonStyleModifierPtr &confirmAccessToHomeFolderStyle();
    [[nodiscard]] static const CustomButtonStyleModifierPtr &rateFeedbackStyle();
    [[nodiscard]] static const CustomButtonStyleModifierPtr &selectedFilesCheckboxStyle();
    [[nodiscard]] static const CustomButtonStyleModifierPtr &preferencesButtonStyle();
    [[nodiscard]] static const CustomButtonStyleModifierPtr &extensionsSortTypeStyle();
    [[nodiscard]] static const CustomButtonStyleModifierPtr &watcherOfferNoStyle();
    [[nodiscard]] static const CustomButtonStyleModifierPtr &watcherOfferYesStyle();
    [[nodiscard]] static const CustomButtonStyleModifierPtr &startupItemEnableStyle();
    [[nodiscard]] static const CustomButtonStyleModifierPtr &startupItemDisableStyle();
    [[nodiscard]] static const CustomButtonStyleModifierPtr &actionButtonStyle();
    [[nodiscard]] static const CustomButtonStyleModifierPtr &wideActionButtonStyle();

private:
    const Closure m_modifier;
};

class CustomButton;

/// Sets only the title colour (white until changed). Wired to a button's action, it recolours
/// that button at once; a new colour shows at the next `changeButton`.
class CustomButtonColorChanger final : public QObject, public CustomButtonStyleModifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomButtonColorChanger)

public:
    explicit CustomButtonColorChanger(QObject *parent = nullptr) : QObject(parent) {}

    [[nodiscard]] const QColor &color() const { return m_color; }
    void setColor(const QColor &colour) { m_color = colour; }

    void apply(CustomButtonStyle &style) const override;
    /// Applies itself to `button`; nothing without one.
    void changeButton(CustomButton *button) const;

private:
    QColor m_color = QColor(Qt::white);
};

/// The design system's button styles. Each yields title colour, font and kern of a text style,
/// side indents and a baseline offset.
enum class FigmaCustomButtonStyle {
    showAllApplicationsCustomButton,
    startupItemsShowInApplicationSection,
    settingsActionButton,
    aboutButton1Style,
    privacyPolicyQuitButton,
    privacyPolicyAcceptButton,
    newestButton,
    supporPreviewSendButton,
    grantAccessAlertButton,
    grantAccessInstructionPopupButton,
    reviewAndRemoveShowDetailsButton,
    removeListCancelButton,
    unremovedFilePopupReadmoreBtn,
    unremovedFilePopupActiveBtn,
    openPreferencesButton,
    helpDialogLeftButton,
    helpDialogRightButton,
    tqAlertMainButtonStyle,
    tqAlertStandartButtonStyle,
    aiHelpOpenSettingsButtonStyle,
};
/// Every case, in declaration order.
[[nodiscard]] const QList<FigmaCustomButtonStyle> &allFigmaCustomButtonStyles();
/// The compound of the case, made anew on each call: the palette title colour, the text style's
/// button look (font, kern), the indents, the baseline offset.
[[nodiscard]] CustomButtonStyleModifierPtr modifier(FigmaCustomButtonStyle style);
/// 1, except −0.5 for `openPreferencesButton`.
[[nodiscard]] float baselineOffset(FigmaCustomButtonStyle style);
/// The design height in points.
[[nodiscard]] int height(FigmaCustomButtonStyle style);

/// Tag names and attributes used with the markup bridge.
class Styles final
{
public:
    Styles() = delete;
    /// "unremovedFile": the tag of the hint for items that stayed after a removal.
    [[nodiscard]] static QString unremovedFileStyleTag();
    /// "monitorTitleTag": the tag of the trash monitor's title.
    [[nodiscard]] static QString monitorTitleStyleTag();
    /// The title attributes of the preferences' pop-up buttons, made anew on each call.
    [[nodiscard]] static QVariantMap popUpButtonTitleAttributes();
};

} // namespace purgo
