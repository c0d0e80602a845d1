// The About window with the application's values on the application's background, as the About
// factory fills it.

#include "screens/permissions/AboutWindowBackgroundVC.h"
#include "screens/permissions/tests/AccessViewsTestSupport.h"

#include "foundation/links/PGLink.h"
#include "toolkit/ui-kit/controls/ButtonStyleModifiers.h"
#include "toolkit/ui-kit/style/DesignTextStyles.h"
#include "toolkit/ui-kit/style/FigmaColor.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "toolkit/common-controls/windows/AboutWindow.h"
#include "foundation/utilities/BundleExtensions.h"

#include "toolkit/cocoa/tests/CocoaTestSupport.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>

namespace purgo {
namespace {

// Both parameters are raw enum values, text style first and colour second, while the call below
// takes the colour first. As both are plain integers, a swapped pair at a call site would still
// compile.
MarkupStyleBridgePtr centred(int style, int colour)
{
    return MarkupStyleBridge::attributedString(static_cast<FigmaColor>(colour), TextAlignment::center,
                                               LineBreakMode::byWordWrapping, std::nullopt, std::nullopt,
                                               static_cast<FigmaTextStyle>(style));
}

/// The application's values of the About window.
TQAboutWC::Configurator applicationValues(QWidget *background)
{
    // The bundle may be null. The version then becomes an empty string and the default app name
    // stays unset, so filling the configurator does not depend on a bundle being there.
    const platform::BundlePtr main = platform::Bundle::mainBundle();
    TQAboutWC::Configurator c;
    c.cornerRadius = 24;
    c.getAppReleaseVersionWithBuildNumber = main ? BundleExtensions::appReleaseVersionWithBuildNumber(*main).value_or(QString())
                                                 : QString();
    c.aboutLogoLabelTitle = centred(65, 273);
    c.aboutVersionLabel = centred(11, 277);
    c.aboutCopyrightLabel = centred(74, 277);
    c.dialogHeaderTitle = centred(2, 270);
    c.buttonsImagesSet = {namedImage(QStringLiteral("AboutButtonBG")), namedImage(QStringLiteral("AboutButtonBGHover")),
                          namedImage(QStringLiteral("AboutButtonBGPressed"))};
    c.button1Style = modifier(FigmaCustomButtonStyle::aboutButton1Style);
    // This style is put together from single-property modifiers, whereas the first button uses a
    // ready-made one. The font is taken out of a text style's attributes, where it is held as a
    // variant.
    c.button2Style = std::make_shared<CompoundCustomButtonStyleModifier>(QList<CustomButtonStyleModifierPtr>{
        sharedModifier(CustomButtonStyleDefaultModifier::textColor(color(static_cast<FigmaColor>(161)))),
        sharedModifier(CustomButtonStyleDefaultModifier::alternateTextColor(color(static_cast<FigmaColor>(159)))),
        sharedModifier(CustomButtonStyleDefaultModifier::font(
            textAttributes(static_cast<FigmaTextStyle>(75)).value(TextAttribute::font).value<QFont>())),
        sharedModifier(CustomButtonStyleDefaultModifier::textMargin(5, 5))});
    // Only the pointer is stored here; the view comes from the caller's background controller.
    c.backgroundView = background;
    c.separatorsColor = color(static_cast<FigmaColor>(176));
    c.companyIcon = namedImage(QStringLiteral("about_wc_quillory_link"));
    // Reuses the image assigned just above as the normal state, so `companyIcon` has to be set
    // before this line.
    c.companyIconSet = HoverCustomButton::ImagesSet{c.companyIcon, namedImage(QStringLiteral("about_wc_quillory_link_hover")),
                                                    namedImage(QStringLiteral("about_wc_quillory_link_click"))};
    c.faceBookIcon = namedImage(QStringLiteral("iconFacebook"));
    c.youtubeIcon = namedImage(QStringLiteral("iconYouTube"));
    c.twitterIcon = namedImage(QStringLiteral("iconTwitter"));
    c.controlsLeading = 25;
    c.controlsTop = 19;
    c.howUninstallURL = PGLinkItem::info(PGLink::uninstallProductHelp).url;
    c.bottomButtonsStackRightWidth = 28;
    c.titleTopDistance = 15;
    c.haveContactUsWindow = true;
    c.defaultAppName = main ? BundleExtensions::appName(*main) : std::nullopt;
    c.buttonsStackViewTopDistance = 24;
    c.buttonsStackViewBottomDistance = 22;
    c.buttonsStackViewLeftDistance = 24;
    c.buttonsStackViewRightDistance = 24;
    c.informativeButtonsSpacing = 11;
    c.linksButtonsSpacing = 1;
    return c;
}

TEST(AboutWindowPictureTest, ApplicationValuesOnTheApplicationsBackground)
{
    // Has to come first: the configurator reads the main bundle and the named images, and the
    // scope is what points these at the built application.
    test::AccessViewsScope scope;
    // Declared before `about` and therefore destroyed after it, since the window's configurator
    // refers to this controller's view.
    AboutWindowBackgroundVC background;
    TQAboutWC about;
    about.setConfigurator(applicationValues(background.view()));
    // The width checks further down compare this view with the window, which means something only
    // if the window really took it as its background.
    ASSERT_EQ(about.backgroundView(), background.view());
    EXPECT_EQ(about.logoLabel->stringValue(), QStringLiteral("Purgo"));
    EXPECT_EQ(about.titleNameLabel->stringValue(), QStringLiteral("About Purgo"));
    // A null image would merely leave a blank spot in the saved picture, so one image from each
    // group is tested here. `std::get` also requires the Facebook icon to be held as an image and
    // throws if the variant holds another type.
    for (const QImage &image : {about.configurator()->buttonsImagesSet.image, about.configurator()->companyIcon,
                                std::get<QImage>(about.configurator()->faceBookIcon)})
        EXPECT_FALSE(image.isNull());
    about.showWindow(nullptr);
    // Widths are compared only once the window is exposed, when its layout has been applied. A
    // window that never appears ends the test here.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(about.window()));
    EXPECT_EQ(background.cornerFixer()->width(), about.window()->width()) << "the header patch spans the window";
    EXPECT_EQ(background.view()->width(), about.window()->width());
    // The picture is saved for viewing and is not compared with a reference.
    test::saveGrab(about.window(), QStringLiteral("about-window-application"));
    about.window()->close();
}

} // namespace
} // namespace purgo
