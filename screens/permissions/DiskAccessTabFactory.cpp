/*
 * Assembles the Disk Access tab by filling the package controller's configurator with the
 * program's styles, texts, images and sizes, then handing it over together with the environment.
 * The configurator carries the material for both states, access granted and not granted, side by
 * side. Most images are looked up while it is built, but the settings screenshot is passed as a
 * function that takes the system era and the access state. The factory keeps no state between
 * calls.
 */
#include "screens/permissions/DiskAccessTabFactory.h"

#include "engine/permissions-access/FullDiskAccessManager.h"
#include "screens/permissions/AccessStyles.h"

#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "foundation/preferences/DiskAccessTabLocalizable.h"

namespace purgo {

using namespace permissions_internal;

TQDiskAccessTabVC::InstructionStyle TQDiskAccessTabFactory::makeTabInstructionStyle(double lineSpacing)
{
    // A new bridge on each call, so the first step's style and that of the other steps can be
    // changed independently.
    auto bridge = std::make_shared<MarkupStyleBridge>();
    const QString untagged = MarkupStyleBridge::DefaultTag();
    const QString path = QStringLiteral("path");
    bridge->setParagraphStyle(paragraph(TextAlignment::left, lineSpacing, 26, 0), untagged);
    // "path" paragraphs take 23 and 23 where untagged text takes 26 and 0, while both follow
    // `lineSpacing`. With a spacing of 7, for example, the two calls pass (7, 26, 0) and (7, 23,
    // 23).
    bridge->setParagraphStyle(paragraph(TextAlignment::left, lineSpacing, 23, 23), path);
    bridge->objcApplyWithFigmaStyle(figmaStyle(29), paletteColor(212), untagged); // fda body 1, title select
    bridge->objcApplyWithFigmaStyle(figmaStyle(33), paletteColor(212), QStringLiteral("b"));
    bridge->objcApplyWithFigmaStyle(figmaStyle(30), paletteColor(211), path); // fda body 3, subtitle select

    return {bridge, instructionTagStyles(9)};
}

QImage TQDiskAccessTabFactory::tabScreenshot(bool isNewSystem, bool granted)
{
    // The image name is put together from two words: (true, false) gives
    // "new_access_not_granted_screenshot" and (false, true) gives "old_access_granted_screenshot".
    // The four full names appear nowhere in the code, so a search for one finds nothing, and
    // renaming an image means changing these parts.
    const QString era = isNewSystem ? QStringLiteral("new") : QStringLiteral("old");
    const QString state = granted ? QStringLiteral("access_granted") : QStringLiteral("access_not_granted");
    return namedImage(era + u'_' + state + QStringLiteral("_screenshot"));
}

TQDiskAccessTabVC::Configurator TQDiskAccessTabFactory::makeConfigurator()
{
    TQDiskAccessTabVC::Configurator c;
    c.titleLabelStyle = MarkupStyleBridge::attributedString(paletteColor(212), TextAlignment::left, LineBreakMode::byWordWrapping,
                                                            std::nullopt, std::nullopt, figmaStyle(32));
    c.hoverImageLinkButtonImageSet = imagesSet(QStringLiteral("question_disk_access"), QStringLiteral("question_disk_access_hover"),
                                               QStringLiteral("question_disk_access_click"));
    c.descriptionLabelStyle = MarkupStyleBridge::attributedString(paletteColor(211), TextAlignment::left,
                                                                  LineBreakMode::byWordWrapping, std::nullopt, std::nullopt,
                                                                  figmaStyle(34));
    // The text for missing access; its counterpart for granted access is set further down with its
    // own title and description styles.
    c.descriptionString = DiskAccessTabLocalizable::diskAccessNotGrantedDescription();
    c.grantAccessButtonImageSet =
        imagesSet(QStringLiteral("open_system_settings_button"), QStringLiteral("open_system_settings_button_hover"),
                  QStringLiteral("open_system_settings_button_click"));
    // Sets margins, font and one text colour; unlike the alert's and popup's text buttons, it
    // gives no separate pressed colour.
    c.grantAccessButtonStyle = compound({
        sharedModifier(CustomButtonStyleDefaultModifier::textMargin(16, 16)),
        sharedModifier(CustomButtonStyleDefaultModifier::font(fontOf(figmaStyle(16)))),
        sharedModifier(CustomButtonStyleDefaultModifier::textColor(color(paletteColor(67)))), // button text 1
    });
    c.firstStepInstructionTextStyle = makeTabInstructionStyle(7);
    c.otherStepsInstructionTextStyle = makeTabInstructionStyle(9);
    // Uses the variant without the script, unlike the alert, the popup and the grant-access view.
    // The address is fetched at the click.
    c.openDiskAccessAction = [] {
        openPrivacyPane(PrivacyPaneVariant::deferredWithoutScript(), FullDiskAccessManager::fullDiskAccessUrl());
    };
    auto dragIcon = std::make_shared<MarkupStyleBridge>();
    dragIcon->setParagraphStyle(paragraph(TextAlignment::center, 0, 0, 0), MarkupStyleBridge::DefaultTag());
    dragIcon->objcApplyWithFigmaStyle(figmaStyle(29), paletteColor(212), MarkupStyleBridge::DefaultTag());
    dragIcon->objcApplyWithFigmaStyle(figmaStyle(31), paletteColor(212), QStringLiteral("b"));
    c.dragIconLabelStyle = dragIcon;
    c.leftBackgroundImage = namedImage(QStringLiteral("disk_access_tab_bg"));
    c.leftBackgroundImageDark = namedImage(QStringLiteral("disk_access_tab_bg_dark"));
    // The left panel has two sizes: 377 by 465 while access is missing and 310 by 265 once it is
    // granted. Change width and height in pairs.
    c.leftPanelWidth = 377;
    c.leftPanelHeight = 465;
    c.leftPanelGrantedWidth = 310;
    c.leftPanelGrantedHeight = 265;
    c.edgeInsets = EdgeInsets{8, 0, 0, 31};
    c.backgroundImageCornerRadius = 8;
    // Handed over as a function because the picture depends on two values that are not known here.
    // The lookup by name happens when it is called.
    c.getScreenshotImage = &TQDiskAccessTabFactory::tabScreenshot;
    c.accessGrantedTitleStyle = MarkupStyleBridge::attributedString(paletteColor(217), TextAlignment::left,
                                                                    LineBreakMode::byWordWrapping, std::nullopt,
                                                                    std::nullopt, figmaStyle(58));
    c.accessGrantedDescriptionStyle = MarkupStyleBridge::attributedString(paletteColor(216), TextAlignment::left,
                                                                          LineBreakMode::byWordWrapping, std::nullopt,
                                                                          std::nullopt, figmaStyle(56));
    c.accessGrantedDescriptionString = DiskAccessTabLocalizable::diskAccessGrantedDescription();
    // This bridge styles untagged text, so it is meant for a string that is a link as a whole, not
    // for a tagged part of a longer text.
    auto link = std::make_shared<MarkupStyleBridge>();
    link->objcApplyWithFigmaStyle(figmaStyle(56), paletteColor(161), MarkupStyleBridge::DefaultTag());
    link->setUnderlineStyle(1, MarkupStyleBridge::DefaultTag()); // single
    c.linkStyle = link;
    c.linkUrl = fullDiskAccessHelpUrl();
    return c;
}

std::shared_ptr<TQDiskAccessTabVC> TQDiskAccessTabFactory::makeDiskAccessTab(const TQDiskAccessGuidanceEnvironment &environment)
{
    auto tab = std::make_shared<TQDiskAccessTabVC>();
    // The environment goes in first, so it is already in place when the configurator arrives.
    tab->setEnvironment(environment);
    tab->setConfigurator(makeConfigurator());
    return tab;
}

} // namespace purgo
