/*
 * Builds the About window in two stages. makeConfigurator gathers texts, styles, images and
 * measures into one value, reading the version and name from PromoManager.
 * generateAboutWithContactUsBlock then creates the window, installs the contact action, hands over
 * the configurator and ties the background controller's lifetime to the window. The test mode mark
 * comes last, because it needs the window's content view to sit on.
 */
#include "screens/promotion/AboutFactory.h"

#include "foundation/links/PGLink.h"
#include "toolkit/ui-kit/controls/ButtonStyleModifiers.h"
#include "toolkit/ui-kit/style/DesignTextStyles.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/ui-kit/views/CommonComponentsDrawer.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "toolkit/cocoa/Window.h"
#include "screens/permissions/AboutWindowBackgroundVC.h"
#include "engine/promotion/PromoManager.h"
#include "engine/promotion/PromoModeManager.h"
#include "screens/promotion/PromoTestModeUi.h"

#include <QtGui/QFont>

namespace purgo {

namespace {

// Each call makes a new bridge, so the four labels styled through it share no style object and one
// can be changed without touching the others.
MarkupStyleBridgePtr centredStyle(FigmaTextStyle style, FigmaColor colour)
{
    auto bridge = std::make_shared<MarkupStyleBridge>();
    bridge->objcApplyWithFigmaStyle(style, colour, TextAlignment::center, LineBreakMode::byWordWrapping,
                                    MarkupStyleBridge::DefaultTag());
    return bridge;
}

} // namespace

// Neither creates nor parents the background: the caller keeps its controller alive for as long as
// the configurator's raw pointer is in use. The version text is empty when PromoManager has none.
TQAboutWC::Configurator AboutFactory::makeConfigurator(QWidget *background)
{
    TQAboutWC::Configurator c;
    c.cornerRadius = CommonComponentsDrawer::windowsCornerRadius;
    c.getAppReleaseVersionWithBuildNumber = PromoManager::getAppReleaseVersionWithBuildNumber().value_or(QString());
    c.aboutLogoLabelTitle = centredStyle(FigmaTextStyle::subtitle_104, FigmaColor::text_3);
    c.aboutVersionLabel = centredStyle(FigmaTextStyle::body_304, FigmaColor::text_7);
    c.aboutCopyrightLabel = centredStyle(FigmaTextStyle::footnote_1, FigmaColor::text_7);
    c.dialogHeaderTitle = centredStyle(FigmaTextStyle::body_104, FigmaColor::text_1);
    // The three images are matched by position: normal, hover, pressed.
    c.buttonsImagesSet = {namedImage(QStringLiteral("AboutButtonBG")), namedImage(QStringLiteral("AboutButtonBGHover")),
                          namedImage(QStringLiteral("AboutButtonBGPressed"))};
    c.button1Style = modifier(FigmaCustomButtonStyle::aboutButton1Style);
    // Drawn as a link: this style sets text colours, font and margins, and no images. If the
    // footnote style carried no font attribute, value<QFont>() would give a default font and not
    // fail.
    c.button2Style = std::make_shared<CompoundCustomButtonStyleModifier>(QList<CustomButtonStyleModifierPtr>{
        sharedModifier(CustomButtonStyleDefaultModifier::textColor(color(FigmaColor::link_state))),
        sharedModifier(CustomButtonStyleDefaultModifier::alternateTextColor(color(FigmaColor::link_click))),
        sharedModifier(CustomButtonStyleDefaultModifier::font(
            textAttributes(FigmaTextStyle::footnote_2).value(TextAttribute::font).value<QFont>())),
        sharedModifier(CustomButtonStyleDefaultModifier::textMargin(5, 5))});
    c.backgroundView = background;
    c.separatorsColor = color(FigmaColor::other_1);
    c.companyIcon = namedImage(QStringLiteral("about_wc_quillory_link"));
    // Reuses companyIcon as the normal state, so the line above has to run first.
    c.companyIconSet = HoverCustomButton::ImagesSet{c.companyIcon, namedImage(QStringLiteral("about_wc_quillory_link_hover")),
                                                    namedImage(QStringLiteral("about_wc_quillory_link_click"))};
    c.faceBookIcon = namedImage(QStringLiteral("iconFacebook"));
    c.youtubeIcon = namedImage(QStringLiteral("iconYouTube"));
    c.twitterIcon = namedImage(QStringLiteral("iconTwitter"));
    c.controlsLeading = 25;
    c.controlsTop = 19;
    c.howUninstallURL = ObjcLinkManager::urlForLinkType(int(PGLink::uninstallProductHelp));
    c.bottomButtonsStackRightWidth = 28;
    c.separatorDrawBody = {};
    c.titleTopDistance = 15;
    // Goes with the callback set in generateAboutWithContactUsBlock; a caller that uses this
    // configurator alone has to set its own contact action.
    c.haveContactUsWindow = true;
    c.showOnlyTermsAndConditions = false;
    c.defaultAppName = PromoManager::getAppName();
    c.isHidenHowToUninstallLink = false;
    c.shouldHideCreditsLink = false;
    c.buttonsStackViewTopDistance = 24;
    c.buttonsStackViewBottomDistance = 22;
    c.buttonsStackViewLeftDistance = 24;
    c.buttonsStackViewRightDistance = 24;
    c.informativeButtonsSpacing = 11;
    c.linksButtonsSpacing = 1;
    return c;
}

std::unique_ptr<TQAboutWC> AboutFactory::generateAboutWithContactUsBlock(std::function<void()> contactUs)
{
    auto about = std::make_unique<TQAboutWC>();
    about->setOnContactUs(std::move(contactUs));
    // The background's controller goes with the window: it is parented to it.
    auto *background = new AboutWindowBackgroundVC;
    about->setConfigurator(makeConfigurator(background->view()));
    background->setParent(about.get());
    // Without a Window or a content view the mark is skipped and the About window is still
    // returned. The result is dropped because the content view owns the mark, and it is null
    // outside test mode.
    if (auto *window = qobject_cast<Window *>(about->window()); window && window->contentView())
        static_cast<void>(PromoTestModeUi::addTestModeMark(*window->contentView(), *PromoModeManager::shared()));
    return about;
}

} // namespace purgo
