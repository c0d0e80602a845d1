/*
 * Builds and runs the window that guides the user to grant Full Disk Access by dragging the app's
 * icon into the system's privacy list. A form builder creates the views, the controller fills and
 * lays them out from its configurator, and the presenter shows the window as a sheet or on its
 * own. Button clicks, icon drags and the access timer's notice become actions in the controller,
 * which sends them to the presenter; the presenter passes them to its own delegate together with
 * the source given at show time. The controller reports a close but leaves the window open: the
 * presenter ends the showing and runs the completion. Delegates are locked from weak pointers at
 * each call, so one that is gone is skipped.
 */
#include "toolkit/cocoa/SheetHost.h"
#include "toolkit/common-controls/DecorativeTextViewContainer.h"
#include "toolkit/common-controls/diskaccess/InstructionPopup.h"

#include "toolkit/common-controls/diskaccess/GuidanceForm.h"

#include "toolkit/common-controls/diskaccess/TQDiskAccessInstructionPopupLocalizable.h"

#include "toolkit/cocoa/Appearance.h"
#include "toolkit/cocoa/CustomControlsWindow.h"
#include "toolkit/cocoa/Sheets.h"

#include "platform/desktop/Workspace.h"

#include <QtCore/QLoggingCategory>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>
#include <utility>

Q_LOGGING_CATEGORY(lcInstructionPopup, "purgo.diskaccess.popup")

namespace purgo {

namespace {

// The form's fixed places, in points.
constexpr double PopupLeftWidth = 300.0;
// The column starts at x = 300 + 40 = 340. The inset is counted on both sides of it, so the window
// is 300 + 2 * 40 + 520 = 900 points wide.
constexpr double PopupColumnInset = 40.0;
constexpr double PopupColumnWidth = 520.0;
constexpr double PopupTitleTop = 44.0;
constexpr double PopupDescriptionTop = 8.0;
// The picture's room is fixed, so a taller or shorter image, or none, does not move the steps
// below it.
constexpr double PopupInstructionHeight = 200.0;
constexpr double PopupStepsTop = 20.0;
constexpr double PopupButtonHeight = 40.0;
constexpr double PopupGrantButtonMinWidth = 240.0;
constexpr double PopupFooterTop = 24.0;
constexpr double PopupFooterHeight = 28.0;
constexpr double PopupBottomMargin = 28.0;
constexpr double PopupLogoWidth = 128.0;
constexpr double PopupLogoHeight = 172.0; // room above the icon for its bounce
constexpr double PopupLogoTop = 120.0;
constexpr double PopupDragLabelTop = 12.0;
constexpr double PopupDragLabelWidth = 240.0;

} // namespace

// ---- small views

void TQDiskAccessInstructionPopupBackgroundView::setGradient(std::optional<Gradient> gradient)
{
    m_gradient = std::move(gradient);
    setNeedsDisplay();
}

void TQDiskAccessInstructionPopupBackgroundView::setGradientAngle(double angle)
{
    m_gradientAngle = angle;
    setNeedsDisplay();
}

// The gradient spans the whole view and not just the dirty rectangle; otherwise a partial repaint
// would squeeze the full colour range into the repainted strip. Without a gradient only the base
// drawing remains.
void TQDiskAccessInstructionPopupBackgroundView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    View::drawRect(painter, dirtyRect);
    if (m_gradient)
        m_gradient->drawInRect(painter, QRectF(rect()), m_gradientAngle);
}

HoverImageLinkButton::HoverImageLinkButton(QWidget *parent) : HoverCustomButton(parent) {}

// The base class's cursor areas are set up first, then a pointing hand is added over the whole
// button.
void HoverImageLinkButton::resetCursorRects()
{
    HoverCustomButton::resetCursorRects();
    addCursorRect(QRectF(QPointF(0, 0), QSizeF(size())), Qt::PointingHandCursor);
}

void TQDiskAccessBackgroundView::setBackgroundImage(const QImage &image)
{
    m_backgroundImage = image;
    setNeedsDisplay();
}

void TQDiskAccessBackgroundView::setDarkBackgroundImage(const QImage &image)
{
    m_darkBackgroundImage = image;
    setNeedsDisplay();
}

void TQDiskAccessBackgroundView::setCornerRadius(double radius)
{
    m_cornerRadius = radius;
    setNeedsDisplay();
}

// Draws one image stretched over the whole view, without keeping its proportions, optionally
// clipped to rounded corners.
void TQDiskAccessBackgroundView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    View::drawRect(painter, dirtyRect);
    // The dark image is used only when there is one, so a view given just the light image shows it
    // in both appearances. The reverse does not hold: with just a dark image, nothing is drawn in
    // the light appearance.
    const bool dark = AppAppearance::resolving() == Appearance::Dark && !m_darkBackgroundImage.isNull();
    const QImage &image = dark ? m_darkBackgroundImage : m_backgroundImage;
    if (image.isNull())
        return;
    // The clip, opacity and render hints below are undone by the matching restore(), so they do
    // not leak into whatever is painted next with this painter. The early return for a null image
    // comes before the save, which keeps the two balanced.
    painter.save();
    if (m_cornerRadius > 0) {
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipPath(rounded);
    }
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(1.0);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(rect()), image, QRectF(image.rect()));
    painter.restore();
}

// ---- the form

/// The form "TQDiskAccessInstructionPopupWC", built in code: a window with its own close
/// button; on the left the gradient, a picture, the bouncing icon and its label; on the right
/// the title, the description, the screenshot, the steps around the open-settings button, the
/// help button and "Use with Limited Access".
struct TQDiskAccessInstructionPopupForm
{
    // Creates the window and views, stores them in the controller's fields and hands over the
    // window last. Sibling widgets stack in creation order, so the coloured background and the
    // right-hand picture must be made before the labels and buttons that stand on them; the same
    // goes for the gradient and picture beneath the icon.
    static void build(TQDiskAccessInstructionPopupWC &wc)
    {
        // A starting size only: relayout() fixes the final one from the measured texts.
        auto *window = new WindowWithCustomControls(
            QRect(0, 0, 900, 560),
            WindowStyleMask::titled | WindowStyleMask::closable | WindowStyleMask::fullSizeContentView);
        window->setObjectName(QStringLiteral("TQDiskAccessInstructionPopupWindow"));
        auto *content = new View;
        wc.backgroundColoredView = new ColoredView(content);
        wc.leftContainer = new View(content);
        wc.leftBackgoundView = new TQDiskAccessInstructionPopupBackgroundView(wc.leftContainer);
        wc.leftContainerImageView = new DraggableImageView(wc.leftContainer);
        wc.draggableLogoView = new TQJumpingDraggableLogoView(wc.leftContainer);
        wc.dragIconLabel = new TQTextField(wc.leftContainer);
        wc.rightContainerImageView = new ImageView(content);
        wc.titleLabel = new TQTextField(content);
        wc.descriptionLabel = new TQTextField(content);
        wc.instructionImageView = new ImageView(content);
        wc.firstStepTextView = new TQDecorativeTextViewContainer(content);
        wc.grantAccessButton = new HoverCustomButton(content);
        wc.otherStepsTextView = new TQDecorativeTextViewContainer(content);
        wc.helpButton = new HoverImageLinkButton(content);
        wc.continueButton = new HoverCustomButton(content);
        wc.borderColoredView = new ColoredView(content);
        // The border view covers the whole window and is raised to the top, so without this
        // attribute it would swallow every click meant for the controls below.
        wc.borderColoredView->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The text containers are created in code, so their set-up after loading is called by hand
        // here, before any text or tag style is given to them.
        wc.firstStepTextView->awakeFromNib();
        wc.otherStepsTextView->awakeFromNib();
        diskaccess_internal::prepareFormButton(*wc.grantAccessButton, ImagePosition::imageOverlaps);
        diskaccess_internal::prepareFormButton(*wc.helpButton, ImagePosition::imageOnly);
        diskaccess_internal::prepareFormButton(*wc.continueButton, ImagePosition::noImage);
        window->setContentView(content);

        // The controller is the context object of these connections, so Qt drops them when it is
        // destroyed and the captured reference is not used after that.
        QObject::connect(wc.grantAccessButton, &Button::activated, &wc, [&wc] { wc.onGrantAccess(); });
        QObject::connect(wc.helpButton, &Button::activated, &wc, [&wc] { wc.onHelp(); });
        QObject::connect(wc.continueButton, &Button::activated, &wc, [&wc] { wc.onContinue(); });
        wc.setWindow(window);
    }
};

// ---- the controller

TQDiskAccessInstructionPopupWC::TQDiskAccessInstructionPopupWC(const TQDiskAccessGuidanceEnvironment &environment)
    : m_diskAccessTimer(std::make_unique<TQDiskAccessTimer>(environment.effectiveProbe(), environment.clock))
    , m_environment(environment)
{
}

// Loading the form is a separate step after construction because awakeFromNib() calls
// weak_from_this(), which yields an empty pointer until a shared_ptr owns the object. Called from
// the constructor, it would leave the close button and the timer without a live target.
std::shared_ptr<TQDiskAccessInstructionPopupWC> TQDiskAccessInstructionPopupWC::create(
    const TQDiskAccessGuidanceEnvironment &environment)
{
    std::shared_ptr<TQDiskAccessInstructionPopupWC> wc(new TQDiskAccessInstructionPopupWC(environment));
    wc->loadForm();
    return wc;
}

// Gives a controller with no views. setConfigurator() then just stores its value, since applying
// it and laying out both return early without a window, and the presenter's showAsSheet() answers
// with an immediate close.
std::shared_ptr<TQDiskAccessInstructionPopupWC> TQDiskAccessInstructionPopupWC::createWithoutWindow(
    const TQDiskAccessGuidanceEnvironment &environment)
{
    return std::shared_ptr<TQDiskAccessInstructionPopupWC>(new TQDiskAccessInstructionPopupWC(environment));
}

// Stops the polling for access before the members go away.
TQDiskAccessInstructionPopupWC::~TQDiskAccessInstructionPopupWC()
{
    m_diskAccessTimer->stop();
}

// The builder is registered under nibName() before loadNib() asks for that name. If loading fails
// or leaves no window, the wiring in awakeFromNib() is skipped and the controller stays
// windowless.
void TQDiskAccessInstructionPopupWC::loadForm()
{
    diskaccess_internal::registerForm<TQDiskAccessInstructionPopupWC>(nibName(), &TQDiskAccessInstructionPopupForm::build);
    if (!NibRegistry::loadNib(nibName(), this) || !window())
        return;
    awakeFromNib();
}

// Wires the finished form: close button, stored configurator, timer and tooltip. It needs a window
// and an owning shared_ptr, both of which loadForm() has when reached through create().
void TQDiskAccessInstructionPopupWC::awakeFromNib()
{
    diskaccess_internal::prepareGuidanceWindow(window());
    if (auto *w = qobject_cast<WindowWithCustomControls *>(window())) {
        // A weak pointer, so the handler stored in the window does not keep the controller alive,
        // and a click that arrives after the controller is gone does nothing.
        const std::weak_ptr<TQDiskAccessInstructionPopupWC> weakSelf = weak_from_this();
        w->setTarget(this, [weakSelf] {
            if (const auto self = weakSelf.lock())
                self->onClose();
        }, WindowButton::close);
        // Escape acts as the close button, so it is reported with the same close reason.
        w->setKeyEquivalent(QStringLiteral("\u001b"), WindowButton::close);
    }
    applyConfigurator(m_configurator);
    if (firstStepTextView)
        firstStepTextView->disableTextSelection();
    if (otherStepsTextView)
        otherStepsTextView->disableTextSelection();
    // The timer is not started here; the presenter does that once the window is shown, so a form
    // that is only prepared does not poll.
    m_diskAccessTimer->setDelegate(weak_from_this());
    if (helpButton)
        helpButton->setToolTip(TQDiskAccessInstructionPopupLocalizable::helpButtonTooltip());
    // Needed even after applyConfigurator(), which returns before its own layout when no
    // configurator has been set yet; the form still gets a size that way.
    relayout();
}

// The value is kept even when there is no window to apply it to, because the button handlers read
// their action and help address from it.
void TQDiskAccessInstructionPopupWC::setConfigurator(std::optional<Configurator> configurator)
{
    m_configurator = std::move(configurator);
    applyConfigurator(m_configurator);
}

// Pushes one configurator into the views, choosing texts, picture and spacing by whether the
// system is a new one. Each view is checked for null, so a form lacking some of them still works.
// It can run again with other values; the layout at the end must come after all texts and spacings
// are set, as it measures them.
void TQDiskAccessInstructionPopupWC::applyConfigurator(const std::optional<Configurator> &configurator)
{
    if (!configurator || !window())
        return;
    const Configurator &c = *configurator;
    const bool isNew = m_environment.isNewSystem();
    // A missing style gives the same text without attributes, so a configurator may leave styles
    // out and no label stays empty for it.
    const auto styled = [](const AttributedStringGeneratorPtr &style, const QString &text) {
        return style ? style->attributedString(text) : AttributedString{text, {}};
    };
    if (auto *w = qobject_cast<WindowWithCustomControls *>(window())) {
        w->setControlsLeading(c.controlsLeading);
        w->setControlsTop(c.controlsTop);
    }
    if (grantAccessButton)
        grantAccessButton->setTitle(isNew ? TQDiskAccessInstructionPopupLocalizable::openSystemSettings()
                                          : TQDiskAccessInstructionPopupLocalizable::openSystemPreferences());
    if (backgroundColoredView) {
        backgroundColoredView->setBackgroundColor(c.backgroundColor);
        backgroundColoredView->setCornerRadius(c.windowCornerRadius);
        backgroundColoredView->setBorderWidth(0.0);
    }
    if (borderColoredView) {
        borderColoredView->setCornerRadius(c.windowCornerRadius);
        // This view lies above everything else, so its fill must be transparent; it contributes
        // the border alone.
        borderColoredView->setBackgroundColor(DynamicColor(QColor(Qt::transparent)));
        borderColoredView->setBorderWidth(c.mainBorderWidth);
        borderColoredView->setBorderColor(c.mainBorderColor);
    }
    if (leftBackgoundView) {
        leftBackgoundView->setGradient(c.gradientBg);
        leftBackgoundView->setGradientAngle(c.gradientAngle);
    }
    if (instructionImageView)
        instructionImageView->setImage(isNew ? c.newSystemsInstructionImage : c.oldSystemsInstructionImage);
    if (titleLabel)
        titleLabel->setAttributedStringValue(styled(c.titleLabelStyle, TQDiskAccessInstructionPopupLocalizable::grantFullDiskAccess()));
    if (descriptionLabel)
        descriptionLabel->setAttributedStringValue(styled(c.descriptionLabelStyle, c.descriptionString));
    if (grantAccessButton) {
        grantAccessButton->setImages(c.grantAccessButtonImageSet);
        if (c.grantAccessButtonStyle)
            grantAccessButton->applyStyleModifier(*c.grantAccessButtonStyle);
    }
    showFirstStepInstruction(c.firstStepInstructionTextStyle, isNew);
    showOtherStepsInstruction(c.otherStepsInstructionTextStyle, isNew);
    if (dragIconLabel)
        dragIconLabel->setAttributedStringValue(
            styled(c.dragIconLabelStyle, isNew ? TQDiskAccessInstructionPopupLocalizable::dragIconToFullDiskAccess()
                                               : TQDiskAccessInstructionPopupLocalizable::dragIconToFullDiskAccessOld()));
    if (helpButton)
        helpButton->setImages(c.helpBtnImagesSet);
    if (continueButton) {
        continueButton->setTitle(TQDiskAccessInstructionPopupLocalizable::continueWithLimitedAccess());
        continueButton->setStateModifiers(c.continueButtonNormalStyle, c.continueButtonHoverStyle, nullptr);
    }
    if (draggableLogoView) {
        // Passed weakly, as the icon view belongs to the form the controller itself holds. Drags
        // come back through logoDragDidBegin() and logoDragDidGrantAccess().
        draggableLogoView->setListener(weak_from_this());
        draggableLogoView->setProbe(m_environment.effectiveProbe());
        // Without a bundle of its own the configurator offers the running application for
        // dragging.
        draggableLogoView->setBundle(c.bundle ? c.bundle : platform::Bundle::mainBundle());
    }
    // The gap is the same above and below the open-settings button; only its size differs between
    // new and old systems.
    m_actionButtonTop = isNew ? newSystemActionButtonSpacing : oldSystemActionButtonSpacing;
    m_actionButtonBottom = m_actionButtonTop;
    m_instructionTopDistance = c.instructionTopDistance;
    if (leftContainerImageView)
        leftContainerImageView->setImage(c.leftContainerBackgroundImage);
    if (rightContainerImageView)
        rightContainerImageView->setImage(c.rightContainerBackgroundImage);
    relayout();
}

// The text is appended as it is, so markup inside a localized string reaches the text view and is
// subject to its tag styles as well.
QString TQDiskAccessInstructionPopupWC::stepText(int number, const QString &text)
{
    return QStringLiteral("<b>«n»") + QString::number(number) + QStringLiteral(".«/n»</b> ") + text;
}

QString TQDiskAccessInstructionPopupWC::firstStepInstruction(bool isNewSystem)
{
    return stepText(1, isNewSystem ? TQDiskAccessInstructionPopupLocalizable::systemSettingsPathInstruction()
                                   : TQDiskAccessInstructionPopupLocalizable::systemPreferencesPathInstruction());
}

// Numbering goes on from the first step, which stands above the button. New systems need one more
// step, numbered 2; old ones need the lock opened first, so they get steps 2 and 3 in one text,
// separated by a line break.
QString TQDiskAccessInstructionPopupWC::otherStepsInstruction(bool isNewSystem)
{
    if (isNewSystem)
        return stepText(2, TQDiskAccessInstructionPopupLocalizable::dragAppIconToFullDiskAccess());
    return stepText(2, TQDiskAccessInstructionPopupLocalizable::clickLockIconInstruction()) + u'\n'
           + stepText(3, TQDiskAccessInstructionPopupLocalizable::dragAppIconToFullDiskAccessOld());
}

// Text first, then the style of each tag, then the update. A null style falls back to plain text,
// and an empty style map just leaves the tags without extra styling.
void TQDiskAccessInstructionPopupWC::showSteps(TQDecorativeTextViewContainer *view, const InstructionStyle &style,
                                               const QString &text)
{
    if (!view)
        return;
    view->setText(style.attrStringStyle ? style.attrStringStyle->attributedString(text) : AttributedString{text, {}});
    for (auto it = style.decorativeTextViewStyles.cbegin(); it != style.decorativeTextViewStyles.cend(); ++it)
        view->setTagStyle(it.value(), it.key());
    // Styled now, so that the form measures the text as it will be drawn.
    view->updateText();
}

void TQDiskAccessInstructionPopupWC::showFirstStepInstruction(const InstructionStyle &style, bool isNewSystem)
{
    showSteps(firstStepTextView, style, firstStepInstruction(isNewSystem));
}

void TQDiskAccessInstructionPopupWC::showOtherStepsInstruction(const InstructionStyle &style, bool isNewSystem)
{
    showSteps(otherStepsTextView, style, otherStepsInstruction(isNewSystem));
}

// A jump already under way is left alone, so repeated clicks on the open-settings button do not
// start it over.
void TQDiskAccessInstructionPopupWC::startLogoJumping()
{
    if (draggableLogoView && !draggableLogoView->isAnimating())
        draggableLogoView->startJumping();
}

// Places everything from the top down with a running y and then fixes the window to the resulting
// height. It must run again whenever a text, style or spacing changes, since the heights come from
// the contents. Without a window it does nothing.
void TQDiskAccessInstructionPopupWC::relayout()
{
    QWidget *w = window();
    if (!w)
        return;
    const double x = PopupLeftWidth + PopupColumnInset;
    double y = PopupTitleTop;
    // Puts a view at the current y and moves y past it, rounding the height up so that the last
    // line of text is not cut off. A null view still takes up its height.
    const auto place = [&](QWidget *view, double height, double width = PopupColumnWidth) {
        if (view)
            view->setGeometry(int(x), int(y), int(width), int(std::ceil(height)));
        y += std::ceil(height);
    };
    if (titleLabel)
        place(titleLabel, titleLabel->sizeHint().height());
    // For example, a title 30 high ends at 44 + 30 = 74 and the description starts at 82. If that
    // is 40 high and the instruction distance is 16, the picture runs from 138 to 338 and the
    // first step begins at 358.
    y += PopupDescriptionTop;
    if (descriptionLabel) {
        // The wrapping width has to be set before the size hint is read, or the height would be
        // that of text wrapped at another width.
        descriptionLabel->setPreferredMaxLayoutWidth(PopupColumnWidth);
        place(descriptionLabel, descriptionLabel->sizeHint().height());
    }
    y += m_instructionTopDistance;
    place(instructionImageView, PopupInstructionHeight);
    y += PopupStepsTop;
    if (firstStepTextView)
        place(firstStepTextView, firstStepTextView->sizeForWidth(PopupColumnWidth).height());
    y += m_actionButtonTop;
    if (grantAccessButton) {
        // The title is localized, so the button grows with it but not below the minimum: a content
        // width of 180 gives 212 and is raised to 240, while 250.3 gives 251 + 32 = 283.
        const double width = std::max(PopupGrantButtonMinWidth, std::ceil(grantAccessButton->intrinsicContentSize().width()) + 32);
        place(grantAccessButton, PopupButtonHeight, width);
    }
    y += m_actionButtonBottom;
    if (otherStepsTextView)
        place(otherStepsTextView, otherStepsTextView->sizeForWidth(PopupColumnWidth).height());
    y += PopupFooterTop;
    // Placed without advancing y, because the help button and the limited-access button share one
    // row; its height is added once, after both.
    if (helpButton)
        helpButton->setGeometry(int(x), int(y), int(PopupFooterHeight), int(PopupFooterHeight));
    // "Use with Limited Access" stands at the foot of the icon's side, whose background its
    // light title colours are made for.
    if (continueButton) {
        // Capped at 300 - 16 = 284 so a long translation stays within the left side. A content
        // width of 150 gives 158, centred at x = 71; one of 300 would give 308 and is cut to 284,
        // at x = 8.
        const double width = std::min(PopupLeftWidth - 16, std::ceil(continueButton->intrinsicContentSize().width()) + 8);
        continueButton->setGeometry(int((PopupLeftWidth - width) / 2), int(y), int(width), int(PopupFooterHeight));
    }
    y += PopupFooterHeight + PopupBottomMargin;
    const int width = int(PopupLeftWidth + 2 * PopupColumnInset + PopupColumnWidth);
    const int height = int(std::ceil(y));

    // The left side takes the full height found above, so it can be sized only after the right
    // column has been laid out. Its children use coordinates relative to this container.
    if (leftContainer) {
        leftContainer->setGeometry(0, 0, int(PopupLeftWidth), height);
        if (leftBackgoundView)
            leftBackgoundView->setGeometry(leftContainer->rect());
        if (leftContainerImageView)
            leftContainerImageView->setGeometry(leftContainer->rect());
        // Centres the icon at (300 - 128) / 2 = 86. The label below it starts at 120 + 172 + 12 =
        // 304.
        const double logoX = (PopupLeftWidth - PopupLogoWidth) / 2;
        if (draggableLogoView)
            draggableLogoView->setGeometry(int(logoX), int(PopupLogoTop), int(PopupLogoWidth), int(PopupLogoHeight));
        if (dragIconLabel) {
            dragIconLabel->setPreferredMaxLayoutWidth(PopupDragLabelWidth);
            dragIconLabel->setGeometry(int((PopupLeftWidth - PopupDragLabelWidth) / 2),
                                       int(PopupLogoTop + PopupLogoHeight + PopupDragLabelTop), int(PopupDragLabelWidth),
                                       dragIconLabel->sizeHint().height());
        }
    }
    if (rightContainerImageView)
        rightContainerImageView->setGeometry(int(PopupLeftWidth), 0, width - int(PopupLeftWidth), height);
    if (backgroundColoredView)
        backgroundColoredView->setGeometry(0, 0, width, height);
    if (borderColoredView) {
        borderColoredView->setGeometry(0, 0, width, height);
        // Raised on each layout so that the border stays above the pictures that reach the
        // window's edges.
        borderColoredView->raise();
    }
    // Fixed, so the user cannot resize a form whose places are all computed here.
    w->setFixedSize(width, height);
}

// The locked pointer keeps the delegate alive for the length of the call, even if a completion run
// inside it drops the last other reference. Callers make this their last step: once it returns,
// the delegate and this controller with it may be gone.
void TQDiskAccessInstructionPopupWC::report(const TQDiskAccessInstructionPopupAction &action)
{
    if (const auto d = m_delegate.lock())
        d->onPopupWCAction(action);
}

void TQDiskAccessInstructionPopupWC::onGrantAccess()
{
    // Set before the configured action runs, so a close reported while that action is still
    // working already says that the settings were opened.
    m_didClickedOpenSettings = true;
    if (m_configurator && m_configurator->openDiskAccessAction)
        m_configurator->openDiskAccessAction();
    // The icon begins to bounce once the settings have been asked for, which is when the user
    // needs to drag it. The window stays open and the timer keeps running.
    startLogoJumping();
    report(TQDiskAccessInstructionPopupAction::openSettings());
}

// A missing or unopenable help page is not treated as an error: the failure is logged at most, and
// the click is reported either way.
void TQDiskAccessInstructionPopupWC::onHelp()
{
    if (m_configurator && m_configurator->helpUrl) {
        if (!platform::Workspace::openURL(*m_configurator->helpUrl))
            qCInfo(lcInstructionPopup) << "the help page did not open";
    }
    report(TQDiskAccessInstructionPopupAction::readMore());
}

// The timer stops first, so no access notice follows the user's decision to go on. The window
// itself is closed by the presenter when it receives the report.
void TQDiskAccessInstructionPopupWC::onContinue()
{
    m_diskAccessTimer->stop();
    report(TQDiskAccessInstructionPopupAction::close(m_didClickedOpenSettings,
                                                     TQDiskAccessInstructionPopupCloseReason::closeLabelClicked));
}

void TQDiskAccessInstructionPopupWC::onClose()
{
    m_diskAccessTimer->stop();
    report(TQDiskAccessInstructionPopupAction::close(m_didClickedOpenSettings,
                                                     TQDiskAccessInstructionPopupCloseReason::closeBtnClicked));
}

// Reached from the timer and, through logoDragDidGrantAccess(), from a successful drag. Both may
// fire for the same grant; the presenter lets only the first close through.
void TQDiskAccessInstructionPopupWC::diskAccessGranted()
{
    m_diskAccessTimer->stop();
    report(TQDiskAccessInstructionPopupAction::close(m_didClickedOpenSettings,
                                                     TQDiskAccessInstructionPopupCloseReason::accessReceived));
}

void TQDiskAccessInstructionPopupWC::logoDragDidGrantAccess()
{
    diskAccessGranted();
}

// Only a report: the drag may still fail or be dropped, so the window stays and the timer goes on
// watching.
void TQDiskAccessInstructionPopupWC::logoDragDidBegin()
{
    report(TQDiskAccessInstructionPopupAction::dragIcon(m_didClickedOpenSettings));
}

// ---- the presenter

std::shared_ptr<TQDiskAccessInstructionPopupPresenterImpl> TQDiskAccessInstructionPopupPresenterImpl::create(
    const TQDiskAccessInstructionPopupWC::Configurator &configurator, const TQDiskAccessGuidanceEnvironment &environment)
{
    return create(TQDiskAccessInstructionPopupWC::create(environment), configurator);
}

// Takes over a controller that already exists, with or without a window; it must not be null. The
// presenter owns the controller, while the controller reaches back through a weak delegate, so the
// two do not keep each other alive.
std::shared_ptr<TQDiskAccessInstructionPopupPresenterImpl> TQDiskAccessInstructionPopupPresenterImpl::create(
    std::shared_ptr<TQDiskAccessInstructionPopupWC> popupWC, const TQDiskAccessInstructionPopupWC::Configurator &configurator)
{
    auto presenter = std::make_shared<TQDiskAccessInstructionPopupPresenterImpl>();
    presenter->m_popupWC = std::move(popupWC);
    presenter->m_popupWC->setConfigurator(configurator);
    presenter->m_popupWC->setDelegate(std::static_pointer_cast<TQDiskAccessInstructionPopupWCDelegate>(presenter));
    return presenter;
}

void TQDiskAccessInstructionPopupPresenterImpl::showAsSheet(QWidget *window, Completion completion)
{
    showAsSheet(window, TQDiskAccessInstructionPopupSource::application, std::move(completion));
}

void TQDiskAccessInstructionPopupPresenterImpl::showAsSheet(QWidget *window, TQDiskAccessInstructionPopupSource source,
                                                            Completion completion)
{
    QWidget *popup = m_popupWC->window();
    if (!popup) {
        // Without its form the popup cannot show; callers must not wait for it.
        qCWarning(lcInstructionPopup) << "the instruction popup has no window";
        // The source comes from the argument, as m_source is not set on this path. The delegate
        // and then the completion are called before this method returns, so callers must be ready
        // for an answer during their own call.
        const auto d = m_delegate.lock();
        if (d)
            d->onDiskAccessInstructionPopupAction(
                TQDiskAccessInstructionPopupAction::close(false, TQDiskAccessInstructionPopupCloseReason::closeBtnClicked),
                source);
        if (completion)
            completion();
        return;
    }
    // The state of the new showing is in place before the sheet begins, so an action arriving
    // while it opens carries the right source. Clearing m_closed lets one presenter be shown again
    // after a close.
    m_source = source;
    m_completion = std::move(completion);
    m_closed = false;
    tq_beginSheet(window, popup);
    didShow();
}

void TQDiskAccessInstructionPopupPresenterImpl::show(Completion completion)
{
    show(TQDiskAccessInstructionPopupSource::application, std::move(completion));
}

void TQDiskAccessInstructionPopupPresenterImpl::show(TQDiskAccessInstructionPopupSource source, Completion completion)
{
    m_source = source;
    m_completion = std::move(completion);
    m_closed = false;
    m_popupWC->showWindow(nullptr);
    if (auto *w = qobject_cast<Window *>(m_popupWC->window()))
        w->setMovableByWindowBackground(true);
    didShow();
}

// Common end of both ways of showing. The timer runs from here until the first close.
void TQDiskAccessInstructionPopupPresenterImpl::didShow()
{
    m_popupWC->diskAccessTimer().start();
    switch (m_source) {
    // Coming from the alert, the user has already chosen to open the settings, so the icon bounces
    // at once. From the application it waits for the button, and the delegate is told of the first
    // showing instead.
    case TQDiskAccessInstructionPopupSource::alert:
        m_popupWC->startLogoJumping();
        break;
    case TQDiskAccessInstructionPopupSource::application:
        passOn(TQDiskAccessInstructionPopupAction::firstShown());
        break;
    }
}

// Actions other than a close are simply passed on. A close ends the sheet, closes the window, runs
// the completion and only then reaches the delegate.
void TQDiskAccessInstructionPopupPresenterImpl::onPopupWCAction(const TQDiskAccessInstructionPopupAction &action)
{
    if (action.kind == TQDiskAccessInstructionPopupAction::Kind::close) {
        QWidget *popup = m_popupWC->window();
        if (!popup)
            return;
        // The first close ends the showing; a later one (a timer notice after a drag grant, a
        // button after either) finds the popup gone and is dropped.
        if (m_closed)
            return;
        // Set before the window is closed, so a further close caused by the closing itself is
        // dropped by the check above.
        m_closed = true;
        m_popupWC->diskAccessTimer().stop();
        tq_endSheet(popup);
        popup->close();
        // The completion is moved out before it runs, so it cannot run twice, and one that shows
        // the popup again can store a new completion without this call wiping it.
        if (Completion completion = std::exchange(m_completion, {}))
            completion();
    }
    passOn(action);
}

// Adds the source remembered from the showing, which the controller does not know.
void TQDiskAccessInstructionPopupPresenterImpl::passOn(const TQDiskAccessInstructionPopupAction &action)
{
    if (const auto d = m_delegate.lock())
        d->onDiskAccessInstructionPopupAction(action, m_source);
}

} // namespace purgo
