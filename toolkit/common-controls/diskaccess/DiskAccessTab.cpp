/*
 * Builds the tab that walks the user through granting Full Disk Access and swaps it for a
 * confirmation once access is there. The constructor registers and loads a form made in code, then
 * awakeFromNib() prepares the periodic probe, which runs while the view is shown. Probe answers
 * reach showAccessState() on the main queue; applying a configurator gets there too, through a
 * direct probe. That method picks the screenshot and the visible container, then calls relayout(),
 * which computes the geometry by hand from the constraint constants. Until a configurator is set,
 * answers change nothing on screen.
 */
#include "toolkit/common-controls/diskaccess/DiskAccessTab.h"

#include "toolkit/common-controls/diskaccess/AccessWindow.h"
#include "toolkit/common-controls/diskaccess/GuidanceForm.h"
#include "toolkit/common-controls/diskaccess/TQDiskAccessInstructionPopupLocalizable.h"
#include "toolkit/common-controls/diskaccess/TQDiskAccessLocalizable.h"

#include "foundation/base/BundleInfo.h"

#include "platform/Dispatch.h"

#include <QtCore/QEvent>

#include <algorithm>
#include <cmath>

namespace purgo {

namespace {


// The form's fixed places, in points.
constexpr int TabPanelInset = 24;      // the screenshot panel inside the background
constexpr int TabColumnGap = 28;       // between the panel and the texts
constexpr int TabLinkIconSize = 20;
constexpr int TabButtonHeight = 36;
constexpr int TabButtonMinWidth = 220;
constexpr int TabLogoSize = 64;
// The logo view is this much taller than the icon, 64 + 16 = 80, and relayout() centres the drag
// label on the lower 64.
constexpr int TabLogoBounceRoom = 16;  // above the icon, for its bounce


/// Tells the tab when its view is shown and hidden. The view outlives the tab's own part (the
/// view controller underneath deletes it, and a shown view is hidden then), so the watcher knows
/// the view by identity and asks the tab only while the tab is whole.
class VisibilityWatcher final : public QObject
{
public:
    VisibilityWatcher(TQDiskAccessTabVC &tab, const QObject *view, std::weak_ptr<bool> alive)
        : QObject(&tab), m_tab(&tab), m_view(view), m_alive(std::move(alive))
    {
    }
    // Returns the base class's result, so the event is observed and still reaches the view.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The pointer is compared and never dereferenced, so the test holds even when the view is
        // partly destroyed.
        if (watched == m_view && !m_alive.expired()) {
            if (event->type() == QEvent::Show)
                m_tab->viewDidAppear();
            else if (event->type() == QEvent::Hide)
                m_tab->viewDidDisappear();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TQDiskAccessTabVC *m_tab;
    const QObject *m_view;
    // Expires with the tab's own members, whereas this object, a child of the tab, lives on until
    // the tab's QObject base is destroyed.
    std::weak_ptr<bool> m_alive;
};

/// The form "TQDiskAccessTabVC": the instruction background with the screenshot panel on the
/// left and, on the right, the two state containers.
struct TQDiskAccessTabForm
{
    // Fills the tab's outlets and hands the finished view over last. Until setView() the tab has
    // no loaded view, so a layout callback during the build ends early in relayout().
    static void build(TQDiskAccessTabVC &tab)
    {
        auto *view = new diskaccess_internal::FormView;
        view->resize(TQDiskAccessTabVC::defaultSize);
        // The layout callback belongs to the view, so it holds a guarded pointer that turns null
        // when the tab is gone.
        const QPointer<TQDiskAccessTabVC> owner(&tab);
        view->onLayout = [owner] {
            if (owner)
                owner->relayout();
        };
        tab.instructionBackgroundView = new TQDiskAccessBackgroundView(view);
        tab.leftImageView = new ImageView(view);
        tab.rightContainer = new View(view);
        // Made without a parent, like accessGrantedContainer below. awakeFromNib() takes the
        // missing parent as the sign that the containers still have to be pinned into
        // rightContainer.
        tab.instructionContainer = new View;
        tab.titleLabel = new TQTextField(tab.instructionContainer);
        tab.linkImageButton = new HoverImageLinkButton(tab.instructionContainer);
        tab.descriptionLabel = new TQTextField(tab.instructionContainer);
        tab.firstStepTextView = new TQDecorativeTextViewContainer(tab.instructionContainer);
        tab.grantAccessButton = new HoverCustomButton(tab.instructionContainer);
        tab.otherStepsTextView = new TQDecorativeTextViewContainer(tab.instructionContainer);
        tab.draggableLogoView = new TQJumpingDraggableLogoView(tab.instructionContainer);
        tab.dragIconLabel = new TQTextField(tab.instructionContainer);
        tab.accessGrantedContainer = new View;
        tab.accessGrantedTitle = new TQTextField(tab.accessGrantedContainer);
        tab.accessGrantedDescriptionLabel = new TQTextField(tab.accessGrantedContainer);
        tab.readDetailsLinkBtn = new TQCustomLinkButton(tab.accessGrantedContainer);
        tab.firstStepTextView->awakeFromNib();
        tab.otherStepsTextView->awakeFromNib();
        diskaccess_internal::prepareFormButton(*tab.grantAccessButton, ImagePosition::imageOverlaps);
        diskaccess_internal::prepareFormButton(*tab.linkImageButton, ImagePosition::imageOnly);
        // The tab is the connection's context object, so Qt drops the connection when the tab is
        // destroyed and the captured reference is not used afterwards.
        QObject::connect(tab.grantAccessButton, &Button::activated, &tab, [&tab] { tab.grantAccess(); });
        QObject::connect(tab.linkImageButton, &Button::activated, &tab, [&tab] { tab.imageLinkPressed(); });
        QObject::connect(tab.readDetailsLinkBtn, &Button::activated, &tab, [&tab] { tab.linkPressed(); });
        tab.setView(view);
    }
};

} // namespace

TQDiskAccessTabVC::TQDiskAccessTabVC() : ViewController(QStringLiteral("TQDiskAccessTabVC"))
{
    // The form has to be registered before view() is called, since that call is made just to load
    // it. awakeFromNib() needs the loaded view and would return at once without it.
    diskaccess_internal::registerForm<TQDiskAccessTabVC>(nibName(), &TQDiskAccessTabForm::build);
    static_cast<void>(view());
    awakeFromNib();
}

TQDiskAccessTabVC::~TQDiskAccessTabVC()
{
    // A tick already under way may still finish after this. It holds a weak reference to m_alive
    // and drops its answer once that has expired.
    if (m_timerAccessChecker)
        m_timerAccessChecker->stop();
}

// Renews the timer and the logo's probe. Texts chosen by isNewSystem() are not touched here and
// follow at the next applyConfigurator().
void TQDiskAccessTabVC::setEnvironment(const TQDiskAccessGuidanceEnvironment &environment)
{
    // Read before awakeFromNib() replaces the timer, because the new one is created stopped and
    // would otherwise leave a visible tab without checks.
    const bool running = m_timerAccessChecker && m_timerAccessChecker->isRunning();
    m_environment = environment;
    awakeFromNib(); // a new timer on the new clock, with the new probe
    if (running)
        m_timerAccessChecker->start();
}

// Runs from the constructor and again for each new environment, so its steps must bear repeating.
// The pinning and the event filter are guarded separately, since a second filter would report each
// show and hide twice.
void TQDiskAccessTabVC::awakeFromNib()
{
    if (!isViewLoaded())
        return;
    // Every tick probes on the timer's own queue (a slow home must not stall the window); only
    // its answer goes to the main queue, and only while the tab lives.
    const std::weak_ptr<bool> alive = m_alive;
    // Copied into the tick's closure, so the timer's queue never reads m_environment while the
    // main thread replaces it.
    const FullDiskAccessProbe probe = m_environment.effectiveProbe();
    TQDiskAccessTabVC *self = this;
    if (m_timerAccessChecker)
        m_timerAccessChecker->stop();
    // Created but not started: viewDidAppear() does that, or setEnvironment() when the previous
    // timer was running.
    m_timerAccessChecker = std::make_unique<TQTimer>(
        checkInterval,
        [alive, probe, self] {
            if (alive.expired())
                return;
            const bool granted = probe();
            // The tab can go away while the probe runs or the answer waits in the main queue,
            // hence the second check of alive before self is used.
            platform::onMain([alive, self, granted] {
                if (!alive.expired())
                    self->showAccessState(granted);
            });
        },
        m_environment.clock);
    if (firstStepTextView)
        firstStepTextView->disableTextSelection();
    if (otherStepsTextView)
        otherStepsTextView->disableTextSelection();
    if (draggableLogoView) {
        // The form's icon: the running program's, dragged with the same probe as the tab's.
        draggableLogoView->setProbe(probe);
        draggableLogoView->setBundle(platform::Bundle::mainBundle());
    }
    // Skipped once the container has a parent, which keeps this block to a single run.
    if (rightContainer && instructionContainer && !instructionContainer->parentWidget()) {
        addSubviewPinning(rightContainer, instructionContainer, diskaccess_internal::pinnedAttributes());
        addSubviewPinning(rightContainer, accessGrantedContainer, diskaccess_internal::pinnedAttributes());
        view()->installEventFilter(new VisibilityWatcher(*this, view(), m_alive));
    }
}

// An empty value is stored too, but applyConfigurator() then returns early, so the texts and
// images already shown stay as they are.
void TQDiskAccessTabVC::setConfigurator(std::optional<Configurator> configurator)
{
    m_configurator = std::move(configurator);
    applyConfigurator();
}

void TQDiskAccessTabVC::applyConfigurator()
{
    if (!m_configurator || !isViewLoaded())
        return;
    const Configurator &c = *m_configurator;
    const bool isNew = m_environment.isNewSystem();
    if (titleLabel)
        titleLabel->setAttributedStringValue(diskaccess_internal::styledText(c.titleLabelStyle, TQDiskAccessInstructionPopupLocalizable::grantFullDiskAccess()));
    if (linkImageButton) {
        linkImageButton->setImages(c.hoverImageLinkButtonImageSet);
        linkImageButton->setUrl(c.linkUrl);
        linkImageButton->setAccessibleName(TQDiskAccessInstructionPopupLocalizable::helpButtonTooltip());
    }
    if (descriptionLabel)
        descriptionLabel->setAttributedStringValue(diskaccess_internal::styledText(c.descriptionLabelStyle, c.descriptionString));
    setFirstStepText(c.firstStepInstructionTextStyle, isNew);
    setOtherStepsText(c.otherStepsInstructionTextStyle, isNew);
    if (dragIconLabel)
        dragIconLabel->setAttributedStringValue(
            diskaccess_internal::styledText(c.dragIconLabelStyle, isNew ? TQDiskAccessInstructionPopupLocalizable::dragIconToFullDiskAccess()
                                               : TQDiskAccessInstructionPopupLocalizable::dragIconToFullDiskAccessOld()));
    if (instructionBackgroundView) {
        instructionBackgroundView->setBackgroundImage(c.leftBackgroundImage);
        instructionBackgroundView->setDarkBackgroundImage(c.leftBackgroundImageDark);
    }
    if (grantAccessButton) {
        grantAccessButton->setImages(c.grantAccessButtonImageSet);
        // Without a style modifier the button keeps the style it has, including one from an
        // earlier configurator.
        if (c.grantAccessButtonStyle)
            grantAccessButton->applyStyleModifier(*c.grantAccessButtonStyle);
        grantAccessButton->setTitle(isNew ? TQDiskAccessInstructionPopupLocalizable::openSystemSettings()
                                          : TQDiskAccessInstructionPopupLocalizable::openSystemPreferences());
    }
    if (accessGrantedTitle) {
        const platform::BundlePtr main = platform::Bundle::mainBundle();
        // With no main bundle or no bundle name the title is built with an empty name.
        const QString name = main ? bundleinfo::bundleName(main->infoDictionary()).value_or(QString()) : QString();
        accessGrantedTitle->setAttributedStringValue(
            diskaccess_internal::styledText(c.accessGrantedTitleStyle, TQDiskAccessLocalizable::fullDiskAccessGrantedTitleWithAppName(name)));
    }
    if (accessGrantedDescriptionLabel)
        accessGrantedDescriptionLabel->setAttributedStringValue(
            diskaccess_internal::styledText(c.accessGrantedDescriptionStyle, c.accessGrantedDescriptionString));
    if (readDetailsLinkBtn) {
        readDetailsLinkBtn->setLinkStyle(c.linkStyle);
        readDetailsLinkBtn->setColor(std::nullopt);
        readDetailsLinkBtn->setUrl(c.linkUrl);
        readDetailsLinkBtn->setTitle(TQDiskAccessLocalizable::linkTitleReadDetailedInstruction());
    }
    // Without insets the constants keep their previous values; they are not reset to zero.
    if (c.edgeInsets) {
        leftInsetConstraint.constant = c.edgeInsets->left;
        rightInsetConstraint.constant = c.edgeInsets->right;
        topInsetConstraint.constant = c.edgeInsets->top;
        bottomInsetConstraint.constant = c.edgeInsets->bottom;
    }
    // Has to come last: it ends in relayout(), which measures the texts and reads the insets set
    // above.
    updateAccessState();
}

void TQDiskAccessTabVC::setFirstStepText(const InstructionStyle &style, bool isNewSystem)
{
    if (!firstStepTextView)
        return;
    // The wording comes from the instruction popup's class, so the tab and the popup share it. The
    // text and the style of each tag are set first, and updateText() then applies them together.
    firstStepTextView->setText(diskaccess_internal::styledText(style.attrStringStyle, TQDiskAccessInstructionPopupWC::firstStepInstruction(isNewSystem)));
    for (auto it = style.decorativeTextViewStyles.cbegin(); it != style.decorativeTextViewStyles.cend(); ++it)
        firstStepTextView->setTagStyle(it.value(), it.key());
    firstStepTextView->updateText();
}

void TQDiskAccessTabVC::setOtherStepsText(const InstructionStyle &style, bool isNewSystem)
{
    if (!otherStepsTextView)
        return;
    otherStepsTextView->setText(diskaccess_internal::styledText(style.attrStringStyle, TQDiskAccessInstructionPopupWC::otherStepsInstruction(isNewSystem)));
    for (auto it = style.decorativeTextViewStyles.cbegin(); it != style.decorativeTextViewStyles.cend(); ++it)
        otherStepsTextView->setTagStyle(it.value(), it.key());
    otherStepsTextView->updateText();
}

void TQDiskAccessTabVC::updateAccessState()
{
    if (!m_configurator || !isViewLoaded())
        return;
    // Probes on the calling thread and waits for the answer, unlike the timer's ticks. A slow
    // probe therefore delays whoever applies a configurator.
    showAccessState(m_environment.effectiveProbe()());
}

// Shows one of the two states. There is no shortcut for an unchanged answer: each tick sets the
// image, the visibility and the layout again. Call it on the GUI thread.
void TQDiskAccessTabVC::showAccessState(bool granted)
{
    if (!m_configurator || !isViewLoaded())
        return;
    const Configurator &c = *m_configurator;
    instructionTextBottomConstraint.active = !granted;
    const QImage image = c.getScreenshotImage ? c.getScreenshotImage(m_environment.isNewSystem(), granted) : QImage();
    // A null image leaves the panel's picture, height and width as they were; the containers below
    // still switch.
    if (!image.isNull()) {
        if (leftImageView)
            leftImageView->setImage(image);
        // A configured height wins; otherwise the image's height in points is used, so 600 pixels
        // at a ratio of 2 give 300. Both priorities lie below the 1000 that relayout() tests, so
        // either height is limited to the room available.
        const std::optional<double> height = granted ? c.leftPanelGrantedHeight : c.leftPanelHeight;
        if (height) {
            leftViewHeightConstraint.priority = 999;
            leftViewHeightConstraint.constant = *height;
        } else {
            leftViewHeightConstraint.priority = 501;
            leftViewHeightConstraint.constant = image.height() / image.devicePixelRatio();
        }
        // There is no fallback to the image's width: without a configured value the previous
        // constant stays.
        if (const std::optional<double> width = granted ? c.leftPanelGrantedWidth : c.leftPanelWidth)
            leftViewWidthConstraint.constant = *width;
    }
    if (instructionContainer)
        instructionContainer->setVisible(!granted);
    if (accessGrantedContainer)
        accessGrantedContainer->setVisible(granted);
    m_roundsAllCorners = true;
    m_shownGranted = granted;
    relayout();
}

void TQDiskAccessTabVC::grantAccess()
{
    if (m_configurator && m_configurator->openDiskAccessAction)
        m_configurator->openDiskAccessAction();
    // The logo starts jumping even when no action is configured.
    startLogoJumpingIfNeeded();
}

void TQDiskAccessTabVC::startLogoJumpingIfNeeded()
{
    if (draggableLogoView && !draggableLogoView->isAnimating())
        draggableLogoView->startJumping();
}

void TQDiskAccessTabVC::linkPressed()
{
    if (readDetailsLinkBtn)
        openLink(readDetailsLinkBtn->url());
}

void TQDiskAccessTabVC::imageLinkPressed()
{
    if (linkImageButton)
        openLink(linkImageButton->url());
}

void TQDiskAccessTabVC::viewDidAppear()
{
    if (m_timerAccessChecker)
        m_timerAccessChecker->start();
}

// An answer already on its way can still arrive after the stop and is shown, because the tab is
// alive. Ending the animation lets the next grantAccess() start the jump afresh.
void TQDiskAccessTabVC::viewDidDisappear()
{
    if (m_timerAccessChecker)
        m_timerAccessChecker->stop();
    if (draggableLogoView)
        draggableLogoView->setIsAnimating(false);
}

// Called by the form view on layout and after each state change. Both containers are laid out
// whichever one is visible, and any missing outlet is skipped.
void TQDiskAccessTabVC::relayout()
{
    QWidget *host = isViewLoaded() ? view() : nullptr;
    if (!host || !rightContainer)
        return;
    const QRect content = host->rect().adjusted(int(leftInsetConstraint.constant), int(topInsetConstraint.constant),
                                                -int(rightInsetConstraint.constant), -int(bottomInsetConstraint.constant));
    if (instructionBackgroundView) {
        instructionBackgroundView->setGeometry(content);
        instructionBackgroundView->setCornerRadius(m_configurator ? m_configurator->backgroundImageCornerRadius : 0.0);
        // Keeps the background behind the panel and the right column, which are its siblings in
        // the same view.
        instructionBackgroundView->lower();
    }
    // The panel: its width, and its height at full strength, or, below it, within the room there is.
    const int panelWidth = int(leftViewWidthConstraint.constant);
    // With a content height of 500 the room is 452. A constant of 480 then gives a panel of 452
    // below priority 1000 and of 480 at 1000.
    const int room = content.height() - 2 * TabPanelInset;
    const int panelHeight = leftViewHeightConstraint.priority >= 1000
                                ? int(leftViewHeightConstraint.constant)
                                : std::min(int(leftViewHeightConstraint.constant), room);
    if (leftImageView)
        leftImageView->setGeometry(content.x() + TabPanelInset, content.y() + (content.height() - panelHeight) / 2,
                                   panelWidth, panelHeight);
    const int x = content.x() + TabPanelInset + panelWidth + TabColumnGap;
    // QRect::right() is x + width - 1. For content 800 wide starting at 0 and a panel of 300, x is
    // 24 + 300 + 28 = 352 and the column is 799 - 24 - 352 = 423 wide. A narrow window gives 0,
    // not a negative size.
    rightContainer->setGeometry(x, content.y() + TabPanelInset, std::max(0, content.right() - TabPanelInset - x),
                                std::max(0, content.height() - 2 * TabPanelInset));
    const int width = rightContainer->width();

    int y = 0;
    // Puts a view at the running y and moves y down by its height. A negative w means the rest of
    // the column; a null view leaves y alone, so just the fixed gaps remain.
    const auto place = [&](QWidget *view, int height, int left = 0, int w = -1) {
        if (!view)
            return;
        view->setGeometry(left, y, w < 0 ? width - left : w, height);
        y += height;
    };
    const auto textHeight = [](TQTextField *field, int w) {
        if (!field)
            return 0;
        // Set before sizeHint() is read, so that the height is the one for text wrapped to this
        // width.
        field->setPreferredMaxLayoutWidth(w);
        return field->sizeHint().height();
    };
    // The instructions.
    const int titleWidth = width - TabLinkIconSize - 8;
    const int titleHeight = textHeight(titleLabel, titleWidth);
    // No wider than its text, so the link icon sits right after it. In a column of 423 the limit
    // is 395; a text 200 wide ends at 199 and the icon starts at 207.
    if (titleLabel)
        titleLabel->setGeometry(0, 0, std::min(titleLabel->sizeHint().width(), titleWidth), titleHeight);
    if (linkImageButton && titleLabel)
        linkImageButton->setGeometry(titleLabel->geometry().right() + 8, (titleHeight - TabLinkIconSize) / 2, TabLinkIconSize,
                                     TabLinkIconSize);
    y = titleHeight + 8;
    place(descriptionLabel, textHeight(descriptionLabel, width));
    y += 16;
    if (firstStepTextView)
        place(firstStepTextView, int(std::ceil(firstStepTextView->sizeForWidth(width).height())));
    y += 12;
    if (grantAccessButton) {
        // As wide as its picture when it has one, else its title and a margin.
        const QImage &picture = m_configurator ? m_configurator->grantAccessButtonImageSet.image : QImage();
        // A title 150 wide gives max(220, 190) = 220 and one 200 wide gives 240. A picture of 480
        // pixels at a ratio of 2 is also 240.
        const int w = picture.isNull()
                          ? std::max(TabButtonMinWidth, int(std::ceil(grantAccessButton->intrinsicContentSize().width())) + 40)
                          : int(std::ceil(picture.width() / picture.devicePixelRatio()));
        place(grantAccessButton, TabButtonHeight, 0, w);
    }
    y += 14;
    if (otherStepsTextView)
        place(otherStepsTextView, int(std::ceil(otherStepsTextView->sizeForWidth(width).height())));
    y += 8;
    // Positioned without place(), so y stays at the logo's top and the label beside it can be
    // centred against the icon.
    if (draggableLogoView)
        draggableLogoView->setGeometry(0, y, TabLogoSize, TabLogoSize + TabLogoBounceRoom);
    if (dragIconLabel) {
        const int left = TabLogoSize + 12;
        const int h = textHeight(dragIconLabel, width - left);
        dragIconLabel->setGeometry(left, y + TabLogoBounceRoom + (TabLogoSize - h) / 2, width - left, h);
    }
    // The confirmation.
    y = 0;
    // Starts again from y = 0, because this container covers the same area as the instructions and
    // has its own coordinates.
    place(accessGrantedTitle, textHeight(accessGrantedTitle, width));
    y += 10;
    place(accessGrantedDescriptionLabel, textHeight(accessGrantedDescriptionLabel, width));
    y += 12;
    // Takes its natural width, not the column's, so the empty space beside the link is not part of
    // the button.
    if (readDetailsLinkBtn)
        place(readDetailsLinkBtn, readDetailsLinkBtn->sizeHint().height(), 0, readDetailsLinkBtn->sizeHint().width());
}

} // namespace purgo
