/*
 * Builds the look of the custom alert windows as one configuration value and installs it in the
 * shared alerts manager. applicationAlertStyle() starts from an empty configuration and fills in
 * text styles, button looks, check box and link, using two local helpers for the repeated parts.
 * The background is given as two callbacks, one that creates the view and one that prepares the
 * window, so no widget is created while the configuration is built. configureTQAlertStyle() then
 * assigns the result as a whole.
 */
#include "toolkit/ui-kit/alerts/AlertStyle.h"

#include "toolkit/ui-kit/controls/ButtonStyleModifiers.h"
#include "toolkit/ui-kit/style/DesignTextStyles.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/ui-kit/views/PopupWindowMainView.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "toolkit/cocoa/CustomControlsWindow.h"
#include "toolkit/cocoa/Window.h"
#include "toolkit/common-controls/alert/Alert.h"
#include "toolkit/common-controls/alert/TQCustomAlertWindowLocalizable.h"

namespace purgo::AlertStyle {

namespace {

// The shared left-aligned, word-wrapping style; its users differ only in colour and font.
std::shared_ptr<MarkupStyleBridge> wrappingText(FigmaColor colour, FigmaTextStyle style)
{
    return MarkupStyleBridge::attributedString(colour, TextAlignment::left, LineBreakMode::byWordWrapping, std::nullopt,
                                               std::nullopt, style);
}

// The three images are found by name from one base: "tq_alert_first_btn" also needs
// "tq_alert_first_btn_hover" and "tq_alert_first_btn_click". Renaming one image means renaming its
// whole set.
TQCustomAlertButtonConfig buttonLook(FigmaCustomButtonStyle style, const QString &imageBase)
{
    TQCustomAlertButtonConfig config;
    config.style = modifier(style);
    config.imagesSet.image = namedImage(imageBase);
    config.imagesSet.hoverImage = namedImage(imageBase + QStringLiteral("_hover"));
    config.imagesSet.alternativeImage = namedImage(imageBase + QStringLiteral("_click"));
    return config;
}

} // namespace

TQCustomAlertWindowConfig applicationAlertStyle()
{
    TQCustomAlertWindowConfig config = TQCustomAlertWindowConfig::empty();
    config.messageTextStyle = wrappingText(FigmaColor::text_3, FigmaTextStyle::body_104);
    config.informativeTextStyle = wrappingText(FigmaColor::text_7, FigmaTextStyle::button_text_footnote2);
    config.mainButtonStyle = buttonLook(FigmaCustomButtonStyle::tqAlertMainButtonStyle, QStringLiteral("tq_alert_first_btn"));
    config.standartButtonStyle =
        buttonLook(FigmaCustomButtonStyle::tqAlertStandartButtonStyle, QStringLiteral("tq_alert_second_btn"));
    // Each call creates a new view without a parent, so whoever calls it has to take ownership.
    config.backgroundViewCreater = [] {
        auto *view = new PopupWindowMainView();
        view->setDrawHeader(false);
        view->setCornerRadius(24.0);
        return static_cast<QWidget *>(view);
    };
    // A null pointer or a widget that is not a Window is left untouched, as the cast then gives
    // null.
    config.backgroundConfigBlock = [](QWidget *window) {
        auto *platformWindow = qobject_cast<Window *>(window);
        if (!platformWindow)
            return;
        disableTitledFor10_14(platformWindow);
        // The window itself paints no background, so that the area outside the view's rounded
        // corners does not show as a filled rectangle.
        platformWindow->setBackgroundColor(QColor(Qt::transparent));
        platformWindow->setOpaque(false);
        platformWindow->setHasShadow(true);
        platformWindow->setTitlebarAppearsTransparent(true);
    };
    AlertWindowSuppressionButtonConfig checkbox;
    // The label is looked up now, not when an alert opens, so its text stays fixed until the
    // configuration is built again.
    checkbox.titleWithAttr = wrappingText(FigmaColor::text_7, FigmaTextStyle::button_text_footnote2)
                                 ->attributedString(u' ' + TQCustomAlertWindowLocalizable::doNotShowThisMessageAgainLabel());
    checkbox.image = namedImage(QStringLiteral("checkbox0"));
    checkbox.alternateImage = namedImage(QStringLiteral("checkbox1"));
    // Unlike the default title above, which wraps, a title drawn with this style is cut off at its
    // end when too long.
    checkbox.titleStyle = MarkupStyleBridge::attributedStringWithLink(color(FigmaColor::text_7), TextAlignment::left,
                                                                      LineBreakMode::byTruncatingTail, std::nullopt,
                                                                      std::nullopt, 0.0f, FigmaTextStyle::footnote_2);
    config.suppressionButtonConfig = checkbox;
    AlertWindowLinkButtonConfig link;
    link.style = std::make_shared<CompoundCustomButtonStyleModifier>(QList<CustomButtonStyleModifierPtr>{
        sharedModifier(CustomButtonStyleDefaultModifier::textColor(color(FigmaColor::link_state))),
        makeFigmaButtonStyle(FigmaTextStyle::footnote_2),
        sharedModifier(CustomButtonStyleDefaultModifier::textMargin(2, 2)),
    });
    config.linkButtonConfig = link;
    return config;
}

void configureTQAlertStyle()
{
    // Replaces the styles completely; adjustments made to them earlier are lost.
    TQAlertsManager::shared().styles = applicationAlertStyle();
}

} // namespace purgo::AlertStyle
