/*
 * Builds the grant-access screen in its several forms and hosts it in a view that can be rebuilt
 * when the access state changes. The form, the access configuration and the environment go into
 * `makeConfigurator`, which derives texts, measurements, images and actions from them;
 * `makeGrantAccessVC` puts the result into a controller. `GrantAccessView` keeps the controller
 * and its view, and `reloadContent` replaces both after bringing the form up to date with the
 * current access state. It needs a configuration to be set first and does nothing without one.
 */
#include "screens/permissions/GrantAccessView.h"

#include "engine/permissions-access/FullDiskAccessManager.h"
#include "screens/permissions/AccessStyles.h"

#include "screens/shell-ui/DraggableLogoView.h"
#include "engine/texts/ExtensionsLocalizable.h"
#include "toolkit/ui-kit/controls/ButtonStyleModifiers.h"
#include "toolkit/ui-kit/style/MarkupStyleBridge.h"
#include "toolkit/ui-kit/views/SmallViews.h"
#include "platform/animation/Animation.h"
#include "platform/animation/Layer.h"
#include "foundation/preferences/PreferencesWCLocalizable.h"

#include "toolkit/common-controls/diskaccess/DraggableLogoView.h"

#include "toolkit/cocoa/ViewExtensions.h"

namespace purgo {

using namespace permissions_internal;

namespace {

using Layout = TQGrantAccessVC::LayoutConfigurator;

/// One untagged style of the grant-access texts, word wrapping unless said.
MarkupStyleBridgePtr plainStyle(int style, int colour, TextAlignment alignment,
                                LineBreakMode lineBreak = LineBreakMode::byWordWrapping)
{
    // Sets text style, colour, alignment and line breaking for the default tag in one call.
    // Callers may add tagged styles to the returned bridge, as the description does for "b" and
    // "pref".
    auto bridge = std::make_shared<MarkupStyleBridge>();
    bridge->objcApplyWithFigmaStyle(figmaStyle(style), paletteColor(colour), alignment, lineBreak, MarkupStyleBridge::DefaultTag());
    return bridge;
}

QString titleFor(const GrantAccessUIType &uiType, const QString &name)
{
    // The logo window keeps the request title whatever the access state is; only the other forms
    // switch to the granted title, which contains the program's name.
    if (uiType.isLogoWindow() || !uiType.granted())
        return PreferencesWCLocalizable::fullDiskAccessDescription();
    return PreferencesWCLocalizable::fullDiskAccessGrantedTitleWithAppName(name);
}

QString descriptionFor(const GrantAccessUIType &uiType, const QString &name, bool isNew)
{
    // The order of the tests matters: the logo window has its own texts regardless of access, then
    // granted access wins, and only then are steps described. The logo texts get the plain name,
    // the step texts the bold one.
    if (uiType.isLogoWindow()) {
        return isNew ? PreferencesWCLocalizable::grantDiskAccessSteps_DragLPSettingsWithAppName(name)
                     : PreferencesWCLocalizable::grantDiskAccessSteps_DragWithAppName(name);
    }
    if (uiType.granted())
        return PreferencesWCLocalizable::fullDiskAccessGrantedDescription();
    // The tag is picked up by the "b" style of the description: the name "Purgo" becomes
    // "<b>Purgo</b>" and is drawn in style 79, colour 279, amid text of style 75.
    const QString boldName = QStringLiteral("<b>") + name + QStringLiteral("</b>");
    // On new systems the window and the preferences form share the short text; on older ones the
    // window has a longer text of its own.
    if (isNew)
        return PreferencesWCLocalizable::grantDiskAccessStepsShortLPSettingsWithAppName(boldName);
    return uiType.kind == GrantAccessUIType::Case::window ? PreferencesWCLocalizable::grantDiskAccessStepsWithAppName(boldName)
                                                          : PreferencesWCLocalizable::grantDiskAccessStepsShortWithAppName(boldName);
}

} // namespace

// ---- forms

GrantAccessUIType GrantAccessUIType::withGranted(bool granted) const
{
    // Returns a form and leaves this one unchanged. Only the preferences form and the steps window
    // carry an access state to replace; any other window, such as the logo one, comes back as it
    // was.
    if (kind == Case::preferences)
        return preferences(granted);
    if (type.kind == GrantAccessWindowType::Case::steps)
        return window(GrantAccessWindowType::steps(granted));
    return *this;
}

// ---- factory

Layout GrantAccessFactory::layoutConfigurator(const GrantAccessUIType &uiType, bool isNewSystem)
{
    // Picks the first number on new systems and the second on older ones: `pick(344, 350)` gives
    // 344 on a new system.
    const auto pick = [isNewSystem](double newer, double older) { return isNewSystem ? newer : older; };
    // Used by the steps window and the preferences form; the logo window sets its own 5.
    const double descriptionTrailing = uiType.granted() ? 25 : 0;
    Layout l;
    // Tested before the general window kind, so that the logo window gets its own measurements.
    // They do not depend on the system.
    if (uiType.isLogoWindow()) {
        l.leftContainerWidth = 270;
        l.leftContainerHeight = 241;
        l.distanceBetweenContainers = 23;
        l.rightContainerTopDistance = 3;
        l.leftContainerTopDistance = 19;
        l.leftContainerLeadingDistance = 24;
        l.rightContainerWidth = 328;
        l.titleTrailing = 5;
        l.descriptionTrailing = 5;
        l.descriptionTopDistance = 12;
        l.linkBtnTopDistance = 6;
        l.actionBtnTopDistance = 25;
        l.descriptionLeadingDistance = 0;
        l.leftContainerBottomDistance = 22;
        l.activeButtonWidth = 298;
    } else if (uiType.kind == GrantAccessUIType::Case::window) {
        l.leftContainerWidth = pick(344, 350);
        l.leftContainerHeight = pick(273, 325);
        // On older systems the left container starts at 20 and is 350 wide, so it ends at 370, and
        // the right one begins at 325. On new systems it ends at 364 and the right one begins at
        // 374.
        l.distanceBetweenContainers = pick(10, -45); // negative: the panels overlap before 13
        l.rightContainerTopDistance = 30;
        l.leftContainerTopDistance = pick(5, -40);
        l.leftContainerLeadingDistance = 20;
        l.rightContainerWidth = 335;
        l.titleTrailing = 10;
        l.descriptionTrailing = descriptionTrailing;
        l.descriptionTopDistance = 12;
        l.linkBtnTopDistance = 6;
        l.actionBtnTopDistance = 25;
        l.descriptionLeadingDistance = 1;
        l.leftContainerBottomDistance = 25;
        l.activeButtonWidth = 298;
    } else {
        l.leftContainerWidth = pick(344, 370);
        l.leftContainerHeight = pick(273, 325);
        l.distanceBetweenContainers = pick(20, 6);
        l.rightContainerTopDistance = 5;
        l.leftContainerTopDistance = 4;
        l.leftContainerLeadingDistance = 0;
        // This form sets no `rightContainerWidth`, which keeps the structure's default; the window
        // forms set 328 and 335. In turn, only this form sets `titleLeadingDistance`.
        l.titleTrailing = 0;
        l.descriptionTrailing = descriptionTrailing;
        l.descriptionTopDistance = 12;
        l.linkBtnTopDistance = 14;
        l.actionBtnTopDistance = 20;
        l.titleLeadingDistance = 2;
        l.descriptionLeadingDistance = 2;
        l.leftContainerBottomDistance = 10;
        l.activeButtonWidth = 304;
    }
    return l;
}

std::function<void(QWidget *)> GrantAccessFactory::logoAnimation(const DiskAccessConfigPtr &config)
{
    // The action holds the configuration by shared pointer, so the configuration lives at least as
    // long as the action. The bundle is read when the action runs, not when it is made. Without a
    // configuration the icon still bounces, but no bundle is set on it.
    return [config](QWidget *view) {
        auto *logo = qobject_cast<DraggableLogoView *>(view);
        if (logo && config)
            logo->setBundle(config->bundle());
        if (!logo)
            return; // only the program's icon view has a layer to carry the bounce
        // The package's bounce: four falling parabolas and a rest, 172 values over 1.2 s, for ever.
        logo->setWantsLayer(true);
        // The view has to be layer-backed by now, since its layer is used at once.
        logo->layer()->addAnimation(TQJumpingDraggableLogoView::makeBounceAnimation(),
                                    TQJumpingDraggableLogoView::bounceKey);
    };
}

TQGrantAccessVC::Configurator GrantAccessFactory::makeConfigurator(const DiskAccessConfigPtr &config,
                                                                   const GrantAccessUIType &uiType,
                                                                   const TQDiskAccessGuidanceEnvironment &environment)
{
    const bool isNew = environment.isNewSystem();
    // A missing configuration counts as an empty name and access not granted, so the action button
    // stays visible.
    const QString name = config ? config->appName() : QString();
    // Access comes from two sources. This fresh reading hides the action button and picks the left
    // image, while `uiType.granted()` decides texts, layout and help view. `reloadContent` aligns
    // the form with the configuration just before calling; another caller must pass a form that
    // agrees, or the screen will mix both states.
    const bool configGranted = config && config->isFullDiskAccessGranted();
    const bool isLogo = uiType.isLogoWindow();

    TQGrantAccessVC::Configurator c;
    c.titleStyle = plainStyle(11, 273, TextAlignment::left);
    auto description = plainStyle(75, 277, TextAlignment::left);
    description->objcApplyWithFigmaStyle(figmaStyle(79), paletteColor(279), QStringLiteral("b"));
    description->objcApplyWithFigmaStyle(figmaStyle(79), paletteColor(279), QStringLiteral("pref"));
    c.descriptionStyle = description;
    c.actionBtnStyle = modifier(FigmaCustomButtonStyle::openPreferencesButton);
    c.actionButtonImgSet = imagesSet(QStringLiteral("open_pref_button"), QStringLiteral("open_pref_button_hover"),
                                     QStringLiteral("open_pref_button_cliked"));
    c.layoutConfigurator = layoutConfigurator(uiType, isNew);
    // The logo window shows no help steps, so it gets the empty type; the other forms show either
    // the steps or the granted state.
    c.grantAccessHelpViewConfig = GrantAccessHelpViewConfig(
        isLogo ? GrantAccessHelpViewType::empty
               : (uiType.granted() ? GrantAccessHelpViewType::granted : GrantAccessHelpViewType::displaySteps),
        QStringLiteral("Purgo"), TQDraggableLogoView::applicationIcon(), uiType.kind == GrantAccessUIType::Case::window,
        0.79);
    c.titleString = titleFor(uiType, name);
    c.descriptionString = descriptionFor(uiType, name, isNew);
    c.linkString = PreferencesWCLocalizable::readDetailedInstruction();
    c.btnTitle = isNew ? PreferencesWCLocalizable::goToPreferencesButtonTitle()
                       : ExtensionsLocalizable::fullDiskAccessCellButtonTitle();
    // The link is cut off at its end when space runs out, whereas the title and description wrap.
    c.linkBtnStyle = plainStyle(75, 161, TextAlignment::left, LineBreakMode::byTruncatingTail);
    c.linkBtnURL = fullDiskAccessHelpUrl();
    c.hideActionButton = configGranted;
    c.actionBtnAction = [] {
        openPrivacyPane(PrivacyPaneVariant::immediateWithScript(), FullDiskAccessManager::fullDiskAccessUrl());
    };
    TQLogoViewConfigurator logo;
    logo.logoContainerColor = DynamicColor(QColor(Qt::transparent));
    logo.logoContainerCornerRadius = 14;
    // A new icon view for each configurator, even for the forms that hide it below. A copy of the
    // configurator refers to the same widget, and a widget has only one parent, so do not give one
    // configurator to two controllers. The 146 point icon leaves 34 points over in its 180 point
    // container, in both directions.
    logo.logoView = new DraggableLogoView(QSizeF(146, 146));
    logo.logoAnimationAction = logoAnimation(config);
    logo.logoContainerHeight = 180;
    logo.logoContainerWidth = 180;
    logo.logoContainerBottomDistance = 10;
    c.logoViewConfigurator = logo;
    c.hideLogoView = !isLogo;
    c.noAccessNeededString = PreferencesWCLocalizable::fullDiskAccessIsNotRequired();
    c.noAccessNeededStyle = plainStyle(79, 273, TextAlignment::center);
    c.useSimplifiedLayout = false;
    c.noAccessNeededTopDistance = 15;
    // Only new systems get a ready-made picture for the left container; on older ones the member
    // keeps its default.
    if (isNew) {
        c.leftContainerImageViewContent = namedImage(configGranted ? QStringLiteral("pref_ga_left_container_content_granted")
                                                                   : QStringLiteral("pref_ga_left_container_content_steps"));
    }
    return c;
}

std::shared_ptr<TQGrantAccessVC> GrantAccessFactory::makeGrantAccessVC(const DiskAccessConfigPtr &config,
                                                                       const GrantAccessUIType &uiType,
                                                                       const TQDiskAccessGuidanceEnvironment &environment)
{
    auto vc = std::make_shared<TQGrantAccessVC>();
    // The same environment goes to the controller and to the configurator, so both work from the
    // same system version.
    vc->setEnvironment(environment);
    vc->setConfigurator(makeConfigurator(config, uiType, environment));
    return vc;
}

// ---- the hosting view

GrantAccessView::GrantAccessView(QWidget *parent)
    : ConfigurableDiskAccessView(parent)
    , m_uiType(GrantAccessUIType::preferences(PurgoDiskAccessConfig().isFullDiskAccessGranted()))
{
}

// The constructor first probes access to choose a preferences form, which is then replaced by the
// given one. The view has no content until `reloadContent` runs with a configuration set.
GrantAccessView *GrantAccessView::make(const GrantAccessUIType &uiType, QWidget *parent)
{
    auto *view = new GrantAccessView(parent);
    view->m_uiType = uiType;
    return view;
}

GrantAccessView::~GrantAccessView() = default;

// Asks the manager directly, not the view's configuration, so the answer can differ from that of a
// configuration with its own access state.
bool GrantAccessView::isAccessGranted()
{
    return FullDiskAccessManager::fullAccessGranted();
}

void GrantAccessView::setVc(std::shared_ptr<TQGrantAccessVC> vc)
{
    // Keeps controller and content in step; a null controller clears both. It does not touch the
    // widget tree, so the old content has to be detached beforehand, as `reloadContent` does.
    m_vc = std::move(vc);
    m_content = m_vc ? m_vc->view() : nullptr;
}

void GrantAccessView::reloadContent()
{
    const DiskAccessConfigPtr &c = config();
    // Without a configuration the current content stays as it is.
    if (!c)
        return;
    // Must happen before `setVc`, which overwrites `m_content` and releases this view's hold on
    // the old controller. Hiding comes first because a widget without a parent is a window of its
    // own in Qt.
    if (m_content) {
        m_content->hide();
        m_content->setParent(nullptr);
    }
    // The access state is read anew at each reload, so a grant made since the last one changes the
    // form here. A logo window keeps its form.
    m_uiType = m_uiType.withGranted(c->isFullDiskAccessGranted());
    setVc(GrantAccessFactory::makeGrantAccessVC(c, m_uiType, m_environment));
    if (m_content) {
        addToContainer(m_content, this);
        m_content->show();
    }
    // Started last, once the new content is in place. The controller cannot be null here, as
    // `makeGrantAccessVC` always returns a new one.
    m_vc->startLogoAnimation();
}

// ---- the confirm button

CustomButtonStyleModifierPtr ConfirmAccessToHomeFolderButton::styleModifier() const
{
    return CustomButtonStyleModifierImp::confirmAccessToHomeFolderStyle();
}

} // namespace purgo
