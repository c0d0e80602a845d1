/*
 * Builds the configurators that give the access alert and the instruction popup their texts,
 * styles, images and actions, and wraps the presenter that shows the popup as a sheet. The two
 * factories keep no state: a call assembles a new value from palette numbers, text style numbers
 * and image names, using the helpers of AccessStyles.h. Both windows take the same action for
 * opening the privacy pane. The presenter asks for its configurator once, in its constructor, and
 * uses that one for later showings.
 */
#include "screens/permissions/DiskAccessConfigurators.h"

#include "engine/permissions-access/FullDiskAccessManager.h"
#include "screens/permissions/AccessStyles.h"

#include "engine/texts/DiskAccessAlertLocalizable.h"
#include "engine/texts/DiskAccessInstructionLocalizable.h"
#include "toolkit/ui-kit/controls/ButtonStyleModifiers.h"
#include "toolkit/ui-kit/style/DesignTextStyles.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/GradientDrawer.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/ui-kit/views/SmallViews.h"

#include "platform/Bundle.h"

namespace purgo {

namespace {

using namespace permissions_internal;

/// The alert's "Proceed with notifications" look: text colour, pressed colour, font of style 14,
/// margins 9 and 9, kern 0.
CustomButtonStyleModifierPtr showNotificationsStyle(int textColour)
{
    // The resting and the hover look both come from here and differ only in `textColour`, so
    // moving the pointer over the button changes its colour but not its font or margins, and the
    // text does not shift.
    return compound({
        sharedModifier(CustomButtonStyleDefaultModifier::textColor(color(paletteColor(textColour)))),
        sharedModifier(CustomButtonStyleDefaultModifier::alternateTextColor(color(paletteColor(35)))), // fda text click
        sharedModifier(CustomButtonStyleDefaultModifier::font(fontOf(figmaStyle(14)))),
        sharedModifier(CustomButtonStyleDefaultModifier::textMargin(9, 9)),
        sharedModifier(CustomButtonStyleDefaultModifier::kern(0)),
    });
}

/// The popup's continue-button look: six modifiers in order.
CustomButtonStyleModifierPtr continueStyle(int textColour)
{
    // Serves the resting and hover looks as `showNotificationsStyle` does for the alert. A
    // modifier added here reaches both states; one added at a single call site would make the
    // button change shape under the pointer.
    return compound({
        sharedModifier(CustomButtonStyleDefaultModifier::textColor(color(paletteColor(textColour)))),
        sharedModifier(CustomButtonStyleDefaultModifier::alternateTextColor(color(paletteColor(80)))), // fda text click
        sharedModifier(CustomButtonStyleDefaultModifier::font(fontOf(figmaStyle(3)))),
        sharedModifier(CustomButtonStyleDefaultModifier::textMargin(10, 10)),
        sharedModifier(CustomButtonStyleDefaultModifier::baseLineOffset(1)),
        sharedModifier(CustomButtonStyleDefaultModifier::kern(0.1f)),
    });
}

// The single action behind both windows, so they cannot drift apart in how they open the pane. The
// address is asked for at the click, not when the configurator is built. The variant differs on
// purpose from the preferences tab (`deferredWithoutScript`) and the grant-access view
// (`immediateWithScript`).
void openPaneFromAlertOrPopup()
{
    openPrivacyPane(PrivacyPaneVariant::deferredWithScript(), FullDiskAccessManager::fullDiskAccessUrl());
}

} // namespace

TQDiskAccessAlertWC::Configurator DiskAccessAlertFactory::makeConfigurator()
{
    TQDiskAccessAlertWC::Configurator config;
    config.message = DiskAccessAlertLocalizable::diskAccessWarningAlertText();
    config.windowCornerRadius = 16;
    config.grantAccessButtonStyle = modifier(FigmaCustomButtonStyle::grantAccessAlertButton);
    // Palette entry 36 at rest and 38 under the pointer; the pressed entry, 35, is fixed inside
    // the helper.
    config.normalShowNotificationsButtonStyle = showNotificationsStyle(36); // fda text default
    config.hoverShowNotificationsButtonStyle = showNotificationsStyle(38);  // fda text hover
    config.titleLabelStyle = MarkupStyleBridge::attributedString(paletteColor(273), TextAlignment::left,
                                                                 LineBreakMode::byWordWrapping, std::nullopt,
                                                                 std::nullopt, figmaStyle(2));
    auto message = std::make_shared<MarkupStyleBridge>();
    const QString untagged = MarkupStyleBridge::DefaultTag();
    message->objcApplyWithFigmaStyle(figmaStyle(3), paletteColor(277), untagged);
    message->setParagraphStyle(paragraph(TextAlignment::natural, 5, 0, 0), untagged);
    // The help address is optional. Without one, the "link" tag gets no target from this bridge,
    // and the rest of the message is styled as usual.
    if (const auto help = fullDiskAccessHelpUrl())
        message->setLink(*help, QStringLiteral("link"));
    config.messageTextStyle = message;
    config.backgroundColor = color(paletteColor(13));  // bg 10
    config.mainBorderColor = color(paletteColor(235)); // stroke 1
    config.mainBorderWidth = 1;
    config.grantAccessButtonImageSet = imagesSet(QStringLiteral("tq_alert_first_btn"), QStringLiteral("tq_alert_first_btn_hover"),
                                                 QStringLiteral("tq_alert_first_btn_click"));
    // The link colour is resolved while the configurator is being built, so this entry holds the
    // colour of that moment. The background and border colours are handed over unresolved.
    config.linkTextAttributes = {{TextAttribute::foregroundColor, QVariant::fromValue(color(paletteColor(161)).resolved())},
                                 {TextAttribute::cursor, int(Qt::PointingHandCursor)}};
    config.alertImage = namedImage(QStringLiteral("disk_alert_warning_image"));
    // Stores the function without calling it; nothing is opened while the configurator is made.
    config.openDiskAccessAction = openPaneFromAlertOrPopup;
    return config;
}

TQDiskAccessInstructionPopupWC::InstructionStyle DiskAccessInstructionPopupFactory::makeInstructionStyle()
{
    // Untagged text gets a paragraph style and a text style, "path" only a paragraph style and "b"
    // only a text style. The paragraphs of untagged and "path" text differ in the last number
    // alone, 0 against 26, so a change to the 5 or the first 26 has to be made in both lines.
    auto bridge = std::make_shared<MarkupStyleBridge>();
    const QString untagged = MarkupStyleBridge::DefaultTag();
    bridge->setParagraphStyle(paragraph(TextAlignment::left, 5, 26, 0), untagged);
    bridge->objcApplyWithFigmaStyle(figmaStyle(8), paletteColor(273), untagged);
    bridge->setParagraphStyle(paragraph(TextAlignment::left, 5, 26, 26), QStringLiteral("path"));
    bridge->objcApplyWithFigmaStyle(figmaStyle(7), paletteColor(273), QStringLiteral("b"));

    return {bridge, instructionTagStyles(8)};
}

TQDiskAccessInstructionPopupWC::Configurator DiskAccessInstructionPopupFactory::makeConfigurator()
{
    TQDiskAccessInstructionPopupWC::Configurator config;
    config.windowCornerRadius = 16;
    config.controlsLeading = 18;
    config.controlsTop = 18;
    // Both pictures are supplied whatever the running system is; no choice between them is made
    // here.
    config.newSystemsInstructionImage = namedImage(QStringLiteral("new_systems_disk_access_instructions"));
    config.oldSystemsInstructionImage = namedImage(QStringLiteral("old_systems_disk_access_instructions"));
    config.grantAccessButtonStyle = modifier(FigmaCustomButtonStyle::grantAccessInstructionPopupButton);
    config.titleLabelStyle = MarkupStyleBridge::attributedString(paletteColor(273), TextAlignment::left,
                                                                 LineBreakMode::byWordWrapping, 1.0f, std::nullopt,
                                                                 figmaStyle(70));
    config.descriptionLabelStyle = MarkupStyleBridge::attributedString(paletteColor(277), TextAlignment::left,
                                                                       LineBreakMode::byWordWrapping, std::nullopt,
                                                                       std::nullopt, figmaStyle(0));
    config.descriptionString = DiskAccessInstructionLocalizable::diskAccessDescription();
    // Two calls rather than one shared value: the style holds a shared pointer to its bridge, so a
    // single value used twice would let a change to the first step's bridge show in the other
    // steps as well.
    config.firstStepInstructionTextStyle = makeInstructionStyle();
    config.otherStepsInstructionTextStyle = makeInstructionStyle();
    config.backgroundColor = color(paletteColor(13));  // bg 10
    config.mainBorderColor = color(paletteColor(235)); // stroke 1
    config.mainBorderWidth = 1;
    // Gradient and angle belong together and both come from `GradientDrawer`; replace them as a
    // pair.
    config.gradientBg = GradientDrawer::makePopupBackgroundGradient();
    config.gradientAngle = GradientDrawer::popupBackgroundAngle;
    config.grantAccessButtonImageSet =
        imagesSet(QStringLiteral("open_system_settings_button"), QStringLiteral("open_system_settings_button_hover"),
                  QStringLiteral("open_system_settings_button_click"));
    config.openDiskAccessAction = openPaneFromAlertOrPopup;
    auto dragIcon = std::make_shared<MarkupStyleBridge>();
    dragIcon->setParagraphStyle(paragraph(TextAlignment::center, 0, 0, 0), MarkupStyleBridge::DefaultTag());
    dragIcon->objcApplyWithFigmaStyle(figmaStyle(8), paletteColor(273), MarkupStyleBridge::DefaultTag());
    dragIcon->objcApplyWithFigmaStyle(figmaStyle(11), paletteColor(273), QStringLiteral("b"));
    config.dragIconLabelStyle = dragIcon;
    // Passed on as it comes, even when there is no address, whereas the alert attaches its link
    // only after checking for one.
    config.helpUrl = fullDiskAccessHelpUrl();
    config.helpBtnImagesSet = imagesSet(QStringLiteral("help_fda_button"), QStringLiteral("help_fda_button_hover"),
                                        QStringLiteral("help_fda_button_click"));
    // The three button states use neighbouring palette entries: 82 at rest, 81 under the pointer
    // and 80 when pressed, the last set inside `continueStyle`.
    config.continueButtonNormalStyle = continueStyle(82); // fda text state
    config.continueButtonHoverStyle = continueStyle(81);  // fda text hover
    config.bundle = platform::Bundle::mainBundle();
    config.instructionTopDistance = 28;
    return config;
}

// Texts, images and the help address are read here, once, and reused at later showings. To pick up
// changed values, make a new presenter.
DiskAccessInstructionPopupPresenterImpl::DiskAccessInstructionPopupPresenterImpl(
    const TQDiskAccessGuidanceEnvironment &environment)
    : m_fdaPopupPresenter(TQDiskAccessInstructionPopupPresenterImpl::create(
          DiskAccessInstructionPopupFactory::makeConfigurator(), environment))
{
}

void DiskAccessInstructionPopupPresenterImpl::showAsSheetIn(QWidget *window, std::function<void()> completion)
{
    // The completion is moved on to the package's presenter, so this object keeps no copy of it
    // and has nothing to run itself.
    m_fdaPopupPresenter->showAsSheet(window, TQDiskAccessInstructionPopupSource::application, std::move(completion));
}

} // namespace purgo
