/*
 * Builds the form of the grant-access view, fills it from a configurator and positions each
 * element by hand. The constructor loads the form, so the outlets are there before a configurator
 * arrives; setting one pushes texts, styles, visibility and distances into the widgets and ends in
 * relayout. The distances live in FormLength members, which are plain numbers with an active flag:
 * changing one moves nothing until relayout runs. Relayout also runs on each resize of the form's
 * view. The window class at the end creates such a view and puts it in its content area.
 */
#include "toolkit/common-controls/diskaccess/GrantAccessView.h"

#include "toolkit/common-controls/diskaccess/GuidanceForm.h"

#include <QtCore/QVersionNumber>

#include <algorithm>
#include <cmath>

namespace purgo {

namespace {


/// The form "TQGrantAccessVC": the left panel (help or picture, logo plate), the right panel
/// (title, description, link, action button) and the "no access needed" text.
struct TQGrantAccessForm
{
    // Makes the widget tree, gives the lengths their starting values, connects the buttons and
    // hands the finished view to the controller last. Every widget has a parent below the form's
    // view, so the controller's QPointer outlets become null when that tree is deleted; this is
    // why the methods below test them before use.
    static void build(TQGrantAccessVC &vc)
    {
        auto *view = new diskaccess_internal::FormView;
        view->resize(TQGrantAccessVC::defaultSize);
        // The resize callback belongs to the view, not to the controller. The guarded pointer
        // turns a resize that comes after the controller is gone into a no-op.
        const QPointer<TQGrantAccessVC> owner(&vc);
        view->onLayout = [owner] {
            if (owner)
                owner->relayout();
        };
        vc.leftContainer = new View(view);
        vc.imageContainer = new View(vc.leftContainer);
        vc.leftContainerImageView = new ImageView(vc.leftContainer);
        vc.logoBackgroundView = new ColoredView(vc.leftContainer);
        vc.logoViewContainer = new View(vc.logoBackgroundView);
        vc.rightContainer = new View(view);
        vc.titleField = new TQTextField(vc.rightContainer);
        vc.descriptionField = new TQTextField(vc.rightContainer);
        vc.instructionBtn = new TQCustomLinkButton(vc.rightContainer);
        vc.actionBtn = new HoverCustomButton(vc.rightContainer);
        vc.noAccessNeededField = new TQTextField(view);
        diskaccess_internal::prepareFormButton(*vc.actionBtn, ImagePosition::imageOverlaps);
        // The form's lengths before a configurator sets them.
        vc.leftContainerWidth = {330};
        vc.leftContainerHeight = {300};
        vc.distanceBetweenContainersConstraint = {40};
        vc.rightContainerTopConstraint = {60};
        vc.leftContainerTopConstraint = {50};
        vc.leftContainerLeadingConstraint = {40};
        vc.titleTrailing = {40};
        vc.descriptionTopConstraint = {12};
        vc.linkBtnTopConstraint = {8};
        vc.actionBtnTopConstraint = {24};
        vc.descriptionTrailingConstraint = {40};
        vc.rightContainerTrailingConstraint = {40};
        vc.logoContainerWidthConstraint = {160};
        vc.logoContainerHeightConstraint = {160};
        vc.logoContainerBottomConstraint = {70};
        vc.activeButtonWidthConstraint = {260};
        vc.noAccessNeededTopConstraint = {60};
        // The controller is the context object of both connections, so they end with it and the
        // captured reference is not used afterwards.
        QObject::connect(vc.instructionBtn, &Button::activated, &vc, [&vc] { vc.linkButtonPressed(); });
        QObject::connect(vc.actionBtn, &Button::activated, &vc, [&vc] { vc.actionButtonPressed(); });
        vc.setView(view);
    }
};

// Tells whether the system has this permission at all, not whether the user has granted it.
// 10.13.6 gives false, 10.14 and 10.14.0 give true, and an unknown version gives true because
// isAtLeast counts it as new.
bool hasFullDiskAccessPermission(const TQDiskAccessGuidanceEnvironment &environment)
{
    return environment.isAtLeast(QVersionNumber(10, 14));
}

} // namespace

// ---- the view

TQGrantAccessVC::TQGrantAccessVC() : TQAccessViewController(QStringLiteral("TQGrantAccessVC"))
{
    diskaccess_internal::registerForm<TQGrantAccessVC>(nibName(), &TQGrantAccessForm::build);
    // Asking for the view here loads the form at once, so setConfigurator can take effect
    // immediately after construction.
    static_cast<void>(view());
}

TQGrantAccessVC::~TQGrantAccessVC() = default;

// During construction no configurator is stored yet, so applyConfigurator returns early and the
// form keeps its starting lengths. The centre constraints then go off, which makes relayout use
// the leading distances until simplifiedLayout turns centring on.
void TQGrantAccessVC::viewDidLoad()
{
    TQAccessViewController::viewDidLoad();
    applyConfigurator();
    titleCenterConstraint.active = false;
    linkBtnCenterConstraint.active = false;
    activeButtonCenterConstraint.active = false;
    relayout();
}

void TQGrantAccessVC::setConfigurator(std::optional<Configurator> configurator)
{
    m_configurator = std::move(configurator);
    if (isViewLoaded())
        applyConfigurator();
}

// Applies the stored configurator as a whole and can be repeated; without one it changes nothing.
// Contents and visibility are set before the closing relayout because that step measures the texts
// and skips hidden elements.
void TQGrantAccessVC::applyConfigurator()
{
    if (!m_configurator)
        return;
    const Configurator &c = *m_configurator;
    if (instructionBtn) {
        instructionBtn->setLinkStyle(c.linkBtnStyle);
        instructionBtn->setColor(c.linkBtnColor);
        instructionBtn->setUrl(c.linkBtnURL);
    }
    // The simplified title is optional: a simplified configurator without one shows the ordinary
    // title.
    const QString title = c.useSimplifiedLayout ? c.titleStringSimplified.value_or(c.titleString) : c.titleString;
    if (titleField)
        titleField->setAttributedStringValue(diskaccess_internal::styledText(c.titleStyle, title));
    if (descriptionField)
        descriptionField->setAttributedStringValue(diskaccess_internal::styledText(c.descriptionStyle, c.descriptionString));
    if (actionBtn) {
        // Without a style modifier the button keeps the look it already has.
        if (c.actionBtnStyle)
            actionBtn->applyStyleModifier(*c.actionBtnStyle);
        actionBtn->setImages(c.actionButtonImgSet);
        actionBtn->setTitle(c.btnTitle);
    }
    if (instructionBtn)
        instructionBtn->setTitle(c.linkString);
    // The picture is cleared first, so one from an earlier configurator does not stay when the new
    // one has none.
    if (leftContainerImageView) {
        leftContainerImageView->setImage(QImage());
        leftContainerImageView->hide();
    }
    // With the logo hidden, the left panel shows the picture if there is one, else the help. A
    // picture drops the help since both fill the same area. The simplified layout gets no help.
    if (c.hideLogoView) {
        if (!c.leftContainerImageViewContent.isNull()) {
            dropHelp();
            if (leftContainerImageView) {
                leftContainerImageView->setImage(c.leftContainerImageViewContent);
                leftContainerImageView->show();
            }
        } else if (!c.useSimplifiedLayout) {
            showNewHelp(c.grantAccessHelpViewConfig);
        }
    }
    if (logoBackgroundView)
        logoBackgroundView->setVisible(!c.hideLogoView);
    if (noAccessNeededField)
        noAccessNeededField->setAttributedStringValue(diskaccess_internal::styledText(c.noAccessNeededStyle, c.noAccessNeededString));
    // The call to simplifiedLayout does more than return distances: it also switches the active
    // flags and the description's visibility, so it must run before relayout.
    applyLayout(c.useSimplifiedLayout ? simplifiedLayout() : c.layoutConfigurator);
    if (actionBtn)
        actionBtn->setVisible(!c.hideActionButton);
    applyLogoViewConfigurator();
    updateForSystemVersion();
    // This distance is not part of LayoutConfigurator, so applyLayout does not set it.
    noAccessNeededTopConstraint.constant = c.noAccessNeededTopDistance;
    relayout();
}

// Copies the distances into the constants and leaves the active flags alone. The widgets stay
// where they are until relayout, so a caller from outside has to run that too.
void TQGrantAccessVC::applyLayout(const LayoutConfigurator &layout)
{
    leftContainerWidth.constant = layout.leftContainerWidth;
    leftContainerHeight.constant = layout.leftContainerHeight;
    distanceBetweenContainersConstraint.constant = layout.distanceBetweenContainers;
    rightContainerTopConstraint.constant = layout.rightContainerTopDistance;
    leftContainerTopConstraint.constant = layout.leftContainerTopDistance;
    leftContainerLeadingConstraint.constant = layout.leftContainerLeadingDistance;
    titleTrailing.constant = layout.titleTrailing;
    descriptionTrailingConstraint.constant = layout.descriptionTrailing;
    descriptionTopConstraint.constant = layout.descriptionTopDistance;
    linkBtnTopConstraint.constant = layout.linkBtnTopDistance;
    actionBtnTopConstraint.constant = layout.actionBtnTopDistance;
    linkBtnLeadingConstraint.constant = layout.linkBtnLeadingDistance;
    actionBtnLeadingConstraint.constant = layout.actionBtnLeadingDistance;
    titleLeadingConstraint.constant = layout.titleLeadingDistance;
    descriptionLeadingConstraint.constant = layout.descriptionLeadingDistance;
    leftContainerBottomConstraint.constant = layout.leftContainerBottomDistance;
    rightContainerTrailingConstraint.constant = layout.rightContainerTrailingDistance;
    activeButtonWidthConstraint.constant = layout.activeButtonWidth;
    // A later width replaces the one set before (two would conflict); none keeps the earlier one.
    if (layout.rightContainerWidth)
        rightContainerWidthConstraint = FormLength{*layout.rightContainerWidth};
}

// Centres the title and the button. With the action button shown, the description is hidden and
// the link is centred below the button; with the button hidden, the description appears and the
// link stands below it at its leading distance.
TQGrantAccessVC::LayoutConfigurator TQGrantAccessVC::simplifiedLayout()
{
    const bool hidden = m_configurator && m_configurator->hideActionButton;
    if (descriptionField)
        descriptionField->setVisible(hidden);
    titleCenterConstraint.active = true;
    titleLeadingConstraint.active = false;
    linkBtnCenterConstraint.active = !hidden;
    linkBtnLeadingConstraint.active = hidden;
    activeButtonCenterConstraint.active = true;
    actionBtnLeadingConstraint.active = false;
    linkBtnTopConstraint.active = hidden;
    // The flags above are already switched, so distances supplied by the configurator replace the
    // numbers below but keep the centred arrangement.
    if (m_configurator && m_configurator->simplifiedLayoutConfigurator)
        return *m_configurator->simplifiedLayoutConfigurator;
    LayoutConfigurator layout;
    // A left panel of zero width and zero gaps give the right panel the whole view. At a width of
    // 760 the button of 304 starts at (760 - 304) / 2 = 228, and the description has 760 - 233 -
    // 200 = 327 for its text.
    layout.leftContainerWidth = 0;
    layout.leftContainerHeight = 351;
    layout.distanceBetweenContainers = 0;
    layout.rightContainerTopDistance = hidden ? 37 : 46;
    layout.leftContainerTopDistance = 0;
    layout.leftContainerLeadingDistance = 0;
    layout.titleTrailing = 50;
    layout.descriptionTrailing = 200;
    layout.descriptionTopDistance = 12;
    layout.linkBtnTopDistance = 2;
    layout.actionBtnTopDistance = 17;
    layout.linkBtnLeadingDistance = 231;
    layout.actionBtnLeadingDistance = 20;
    layout.titleLeadingDistance = 40;
    layout.descriptionLeadingDistance = 233;
    layout.leftContainerBottomDistance = 0;
    layout.rightContainerTrailingDistance = 0;
    layout.activeButtonWidth = 304;
    return layout;
}

void TQGrantAccessVC::applyLogoViewConfigurator()
{
    if (m_configurator)
        TQAccessViewController::applyLogoViewConfigurator(m_configurator->logoViewConfigurator);
}

// Passes null when there is no help controller, so the left view is set in both cases.
void TQGrantAccessVC::updateLeftView()
{
    setLeftView(grantAccessHelpViewController() ? grantAccessHelpViewController()->view() : nullptr);
}

// Shows either the two panels' contents or the "no access needed" text, never both. The result
// depends on the environment, so the environment has to be in place before this runs.
void TQGrantAccessVC::updateForSystemVersion()
{
    const bool needsPermission = hasFullDiskAccessPermission(m_environment);
    if (noAccessNeededField)
        noAccessNeededField->setVisible(!needsPermission);
    if (imageContainer)
        imageContainer->setVisible(needsPermission);
    if (rightContainer)
        rightContainer->setVisible(needsPermission);
}

void TQGrantAccessVC::startLogoAnimation()
{
    if (m_configurator)
        animateLogo(m_configurator->logoViewConfigurator);
}

// The action is looked up at the moment of the press, so a new configurator needs no new
// connection. The test matters because calling an empty std::function throws.
void TQGrantAccessVC::actionButtonPressed()
{
    if (m_configurator && m_configurator->actionBtnAction)
        m_configurator->actionBtnAction();
}

// Computes all geometry from the current lengths and the view's size. The right panel is filled
// from top to bottom, each element starting below the last one that is not hidden.
void TQGrantAccessVC::relayout()
{
    QWidget *host = isViewLoaded() ? view() : nullptr;
    if (!host || !leftContainer || !rightContainer)
        return;
    const QSize size = host->size();
    leftContainer->setGeometry(int(leftContainerLeadingConstraint.constant), int(leftContainerTopConstraint.constant),
                               int(leftContainerWidth.constant), int(leftContainerHeight.constant));
    // The rectangle is in the left panel's own coordinates and starts at 0, 0, as its children
    // need.
    const QRect left = leftContainer->rect();
    if (imageContainer)
        imageContainer->setGeometry(left);
    if (leftContainerImageView)
        leftContainerImageView->setGeometry(left);
    if (logoBackgroundView) {
        const int w = int(logoContainerWidthConstraint.constant);
        const int h = int(logoContainerHeightConstraint.constant);
        // Centred across the panel and measured up from its lower edge. With the form's starting
        // lengths the plate of 160 by 160 in a panel of 330 by 300 lies at x = (330 - 160) / 2 =
        // 85 and y = 300 - 70 - 160 = 70.
        logoBackgroundView->setGeometry((left.width() - w) / 2, left.height() - int(logoContainerBottomConstraint.constant) - h, w, h);
        if (logoViewContainer)
            logoViewContainer->setGeometry(logoBackgroundView->rect());
    }

    // The right panel starts after the left one and its gap. With the starting lengths and a view
    // 760 wide, x = 40 + 330 + 40 = 410, and the width is 760 - 410 - 40 = 310 unless a width
    // constraint is set.
    const int x = int(leftContainerLeadingConstraint.constant + leftContainerWidth.constant
                      + distanceBetweenContainersConstraint.constant);
    const int y = int(rightContainerTopConstraint.constant);
    const int width = rightContainerWidthConstraint ? int(rightContainerWidthConstraint->constant)
                                                    : std::max(0, size.width() - x - int(rightContainerTrailingConstraint.constant));
    rightContainer->setGeometry(x, y, width, std::max(0, size.height() - y));

    // Lower edge of the last element that counts, in the right panel's coordinates. Each top
    // distance is added to it.
    int bottom = 0;
    const auto placeText = [&](TQTextField *field, double leading, double trailing, double top, bool centred) {
        if (!field)
            return;
        const double available = std::max(0.0, width - leading - trailing);
        // The width limit has to be set before the size hint is read, so that the hint is the size
        // of the text within that limit.
        field->setPreferredMaxLayoutWidth(available);
        const QSize text = field->sizeHint();
        const int w = std::min(text.width(), int(available));
        field->setGeometry(centred ? (width - w) / 2 : int(leading), bottom + int(top), w, text.height());
        // A hidden field gets a geometry but does not move the edge, so the next element closes
        // up. isHidden is used because isVisible is also false while the window is not on screen
        // yet, which would put all elements on top of each other. The + 1 is needed since
        // QRect::bottom is top + height - 1: a field at 0 with height 20 gives 19, and the next
        // one starts from 20.
        if (!field->isHidden())
            bottom = field->geometry().bottom() + 1;
    };
    // A centred title uses its trailing distance on both sides, which keeps the margins equal; the
    // leading distance then has no effect.
    placeText(titleField, titleCenterConstraint.active ? titleTrailing.constant : titleLeadingConstraint.constant,
              titleTrailing.constant, 0, titleCenterConstraint.active);
    placeText(descriptionField, descriptionLeadingConstraint.constant, descriptionTrailingConstraint.constant,
              descriptionTopConstraint.constant, false);

    const auto placeLink = [&] {
        if (!instructionBtn)
            return;
        const QSize link = instructionBtn->sizeHint();
        instructionBtn->setGeometry(linkBtnCenterConstraint.active ? (width - link.width()) / 2 : int(linkBtnLeadingConstraint.constant),
                                    bottom + int(linkBtnTopConstraint.constant), link.width(), link.height());
        if (!instructionBtn->isHidden())
            bottom = instructionBtn->geometry().bottom() + 1;
    };
    const auto placeButton = [&] {
        if (!actionBtn)
            return;
        // A width of zero, the default in LayoutConfigurator, means fit to the content: an
        // intrinsic width of 120.4 becomes 121 + 50 = 171.
        const int w = activeButtonWidthConstraint.constant > 0
                          ? int(activeButtonWidthConstraint.constant)
                          : int(std::ceil(actionBtn->intrinsicContentSize().width())) + 50;
        actionBtn->setGeometry(activeButtonCenterConstraint.active ? (width - w) / 2 : int(actionBtnLeadingConstraint.constant),
                               bottom + int(actionBtnTopConstraint.constant), w, actionButtonHeight);
        if (!actionBtn->isHidden())
            bottom = actionBtn->geometry().bottom() + 1;
    };
    // The link's top constraint ties it under the description; without it the link follows the
    // action button.
    if (linkBtnTopConstraint.active) {
        placeLink();
        placeButton();
    } else {
        // With the simplified distances and a title of height h, the button lies at h + 17, ends
        // at h + 57, and the link starts at h + 59. The link's top constant still counts although
        // its constraint is inactive.
        placeButton();
        placeLink();
    }
    // This text is a child of the form's view, so it is centred in the whole view and not in the
    // right panel. The limit leaves 40 on either side.
    if (noAccessNeededField) {
        noAccessNeededField->setPreferredMaxLayoutWidth(size.width() - 80);
        const QSize text = noAccessNeededField->sizeHint();
        noAccessNeededField->setGeometry((size.width() - text.width()) / 2, int(noAccessNeededTopConstraint.constant),
                                         text.width(), text.height());
    }
}

// ---- the window

TQGrantAccessWC::TQGrantAccessWC() : TQAccessWindowController(QStringLiteral("TQGrantAccessWC")) {}

// Makes a new view controller on each call and replaces the one held before. The environment is
// set before the configurator, because applying the configurator decides by system version which
// panels show.
void TQGrantAccessWC::setupGrantAccessVC(const TQGrantAccessVC::Configurator &configurator)
{
    m_grantAccessVC = std::make_shared<TQGrantAccessVC>();
    m_grantAccessVC->setEnvironment(environment());
    m_grantAccessVC->setConfigurator(configurator);
    addToContent(m_grantAccessVC->view());
}

} // namespace purgo
