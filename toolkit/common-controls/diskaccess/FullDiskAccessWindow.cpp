/*
 * Builds, fills and runs the window that asks for Full Disk Access. The constructor loads the
 * form, whose builder creates the widgets and sets the outlets; a configurator then supplies
 * texts, styles and window settings, and relayout stacks the elements and fixes the window's
 * height. The environment has to be set before the configurator, since applying reads the probe
 * and system version from it. show() presents the window as a sheet or centred over the parent.
 * Close button, Escape, a granting drag and an activation with access all end in closeSelf.
 */
#include "toolkit/cocoa/SheetHost.h"
#include "toolkit/common-controls/diskaccess/FullDiskAccessWindow.h"

#include "toolkit/common-controls/diskaccess/AccessWindow.h"
#include "toolkit/common-controls/diskaccess/GuidanceForm.h"

#include "toolkit/cocoa/CustomControlsWindow.h"
#include "toolkit/cocoa/Sheets.h"

#include "foundation/base/DisplayNameCacher.h"

#include "platform/desktop/ApplicationActivation.h"

#include <QtWidgets/QGraphicsDropShadowEffect>

#include <cmath>

namespace purgo {

namespace {

// The form's places, in points.
constexpr int FdaWidth = 520;
constexpr int FdaInset = 40;
constexpr int FdaTitleTop = 40;
constexpr int FdaBoxSize = 112;
constexpr int FdaIconWidth = 80;
// The bounce peaks at 22.5 points, so 23 keeps the lifted icon inside its view; a widget cannot
// paint beyond its own bounds.
constexpr int FdaIconRoom = 23; // above and below the icon, for its bounce
constexpr int FdaGap = 20;
constexpr int FdaBottom = 32;

/// The form "TQFullDiskAccessWC": a window with its own close button; the background area, the
/// title and subtitle, the icon in its box, the instructions and "Read more".
struct TQFullDiskAccessForm
{
    // Creation order is stacking order, as Qt puts later siblings on top: the background container
    // comes first, and the icon follows its box so that it is drawn over it.
    static void build(TQFullDiskAccessWC &wc)
    {
        auto *window = new WindowWithCustomControls(QRect(0, 0, FdaWidth, 420),
                                                    WindowStyleMask::titled | WindowStyleMask::closable
                                                        | WindowStyleMask::fullSizeContentView);
        window->setObjectName(QStringLiteral("TQFullDiskAccessWindow"));
        auto *content = new View;
        wc.mainViewContainer = new View(content);
        wc.titleLabel = new TQTextField(content);
        wc.subtitleLabel = new TQTextField(content);
        wc.logoContainer = new ColoredView(content);
        wc.logoImageView = new TQJumpingDraggableLogoView(content);
        wc.textView = new TQTextViewContainer(content);
        wc.readMoreButton = new TQFullDiskAccessWCLinkButton(content);
        wc.textView->awakeFromNib();
        // These plain texts stay in place when the configurator brings no style for them;
        // applyConfigurator replaces them only when it has one.
        wc.subtitleLabel->setStringValue(FullDiskAccessWindowLocalizable::windowSubtitle());
        wc.readMoreButton->setTitle(FullDiskAccessWindowLocalizable::readMoreBtnTitle());
        QObject::connect(wc.readMoreButton, &Button::activated, &wc, [&wc] { wc.readMorePressed(); });
        window->setContentView(content);
        wc.setWindow(window);
    }
};

} // namespace

void TQFullDiskAccessWCLinkButton::resetCursorRects()
{
    Button::resetCursorRects();
    addCursorRect(QRectF(QPointF(0, 0), QSizeF(size())), Qt::PointingHandCursor);
}

TQFullDiskAccessWC::TQFullDiskAccessWC(bool showAsSheet, bool isMovable) : m_showAsSheet(showAsSheet), m_isMovable(isMovable)
{
    // The observer is in place before the form is loaded and remains if loading fails, which is
    // why didBecomeActive checks for a window first.
    m_activation = platform::NotificationCenter::defaultCenter().addObserver(
        platform::ApplicationActivation::didBecomeActiveNotification, {},
        [this](const platform::Notification &) { didBecomeActive(); }, platform::DispatchQueue::main());
    const QString form = QStringLiteral("TQFullDiskAccessWC");
    diskaccess_internal::registerForm<TQFullDiskAccessWC>(form, &TQFullDiskAccessForm::build);
    if (NibRegistry::loadNib(form, this))
        relayout();
}

TQFullDiskAccessWC::~TQFullDiskAccessWC() = default;

QString TQFullDiskAccessWC::applicationName(const platform::Bundle &bundle)
{
    const QVariant name = bundle.objectForInfoDictionaryKey(QStringLiteral("CFBundleName"));
    // The type is checked rather than converted, so a missing entry or a number falls through to
    // the folder's display name.
    if (name.typeId() == QMetaType::QString)
        return name.toString();
    return DisplayNameCacher::platformDisplayName(bundle.bundlePath());
}

void TQFullDiskAccessWC::setConfigurator(std::optional<Configurator> configurator)
{
    m_configurator = std::move(configurator);
    applyConfigurator();
}

void TQFullDiskAccessWC::applyConfigurator()
{
    // Clearing the configurator changes nothing on screen: the window keeps the look it was last
    // given.
    if (!m_configurator)
        return;
    const Configurator &c = *m_configurator;
    if (logoImageView) {
        // The listener is set here and not in the constructor because weak_from_this() is empty
        // until a shared_ptr owns the controller. Without such an owner the icon has no one to
        // tell about a grant.
        logoImageView->setListener(weak_from_this());
        // The icon gets its own copy of the choice made now, so a later setEnvironment reaches it
        // only with the next configurator, whereas didBecomeActive reads the environment afresh.
        logoImageView->setProbe(m_environment.effectiveProbe());
        logoImageView->setBundle(c.bundle);
    }
    setUpWindow(c);
    setBackgroundView(c.backgroundView);
    if (titleLabel)
        titleLabel->setAttributedStringValue(diskaccess_internal::styledText(c.titleStyle, FullDiskAccessWindowLocalizable::windowTitle()));
    if (subtitleLabel) {
        // Visibility has to be settled before the relayout at the end, which gives hidden elements
        // no room.
        subtitleLabel->setVisible(c.showSubtitle);
        if (c.subtitleStyle)
            subtitleLabel->setAttributedStringValue(c.subtitleStyle->attributedString(FullDiskAccessWindowLocalizable::windowSubtitle()));
    }
    if (textView) {
        textView->setLinkTextAttributes(c.linkTextAttributes.value_or(QVariantMap()));
        const QString name = c.bundle ? applicationName(*c.bundle) : QString();
        const QString text = m_environment.isNewSystem() ? FullDiskAccessWindowLocalizable::windowDescriptionNewWithAppName(name)
                                                         : FullDiskAccessWindowLocalizable::windowDescriptionOldWithAppName(name);
        textView->setText(diskaccess_internal::styledText(c.generalTextStyle, text));
    }
    if (readMoreButton) {
        readMoreButton->setVisible(c.showLinkButton);
        if (c.linkStyle)
            readMoreButton->setAttributedTitle(c.linkStyle->attributedString(FullDiskAccessWindowLocalizable::readMoreBtnTitle()));
    }
    if (logoContainer) {
        logoContainer->setBackgroundColor(c.logoContainerConfig.backgroundColor);
        logoContainer->setCornerRadius(c.logoContainerConfig.cornerRadius);
        logoContainer->setBorderColor(c.logoContainerConfig.borderColor);
        logoContainer->setBorderWidth(c.logoContainerConfig.borderWidth);
    }
    if (logoImageView) {
        // The view owns its effect and Qt deletes the previous one when a new one is set, so
        // applying repeatedly does not pile up shadows.
        auto *shadow = new QGraphicsDropShadowEffect;
        shadow->setBlurRadius(logoShadowBlurRadius);
        // An alpha of 0.12 becomes 30.6 on the 0 to 255 scale and is rounded to 31.
        shadow->setColor(QColor(0, 0, 0, int(std::lround(logoShadowAlpha * 255))));
        shadow->setOffset(0, 0);
        logoImageView->setGraphicsEffect(shadow);
    }
    // Comes last because the heights depend on the texts, styles and visibility set above.
    relayout();
}

void TQFullDiskAccessWC::setUpWindow(const Configurator &c)
{
    auto *w = qobject_cast<Window *>(window());
    if (!w)
        return;
    // A version given in the environment takes precedence over that of the running system.
    disableTitledFor10_14(w, m_environment.systemVersion ? *m_environment.systemVersion : MacOSVersion::GetInstance());
    w->setMovableByWindowBackground(m_isMovable);
    diskaccess_internal::prepareGuidanceWindow(w);
    w->setOpaque(true);
    m_contentCornerRadius = c.windowCornerRadius;
    // Levels above the normal one keep the window on top.
    m_windowLevel = c.windowLevel;
    // Qt hides a visible window when its flags change, so a switch between level 0 and a level
    // above it while the window is open takes it off the screen until it is shown again.
    w->setWindowFlag(Qt::WindowStaysOnTopHint, c.windowLevel > 0);
    if (auto *custom = qobject_cast<WindowWithCustomControls *>(w)) {
        // The handler is stored in the window, so it checks that the controller still exists
        // before using it.
        const QPointer<TQFullDiskAccessWC> self(this);
        custom->setTarget(this, [self] {
            if (self)
                self->closeSelf();
        }, WindowButton::close);
        // This is the Escape character; as the button's key it takes the same path as a click.
        custom->setKeyEquivalent(QStringLiteral("\u001b"), WindowButton::close);
        custom->setControlsTop(c.windowControlsTop);
        custom->setControlsLeading(c.windowControlsLeading);
    }
}

void TQFullDiskAccessWC::setBackgroundView(QWidget *view)
{
    placeSubview(m_backgroundView, view, mainViewContainer);
}

// Works from top to bottom with y as the next free position, then makes the final y the window's
// fixed height. Call it again whenever a text or an element's visibility changes.
void TQFullDiskAccessWC::relayout()
{
    auto *w = qobject_cast<Window *>(window());
    QWidget *content = w ? w->contentView() : nullptr;
    if (!content)
        return;
    const int column = FdaWidth - 2 * FdaInset;
    int y = FdaTitleTop;
    const auto centred = [&](TQTextField *field) {
        // isHidden() tells only whether the field itself was hidden. isVisible() would be false
        // for every field until the window is shown, and the first layout happens before that.
        if (!field || field->isHidden())
            return;
        field->setPreferredMaxLayoutWidth(column);
        const QSize text = field->sizeHint();
        field->setGeometry((FdaWidth - text.width()) / 2, y, text.width(), text.height());
        y += text.height() + 6;
    };
    centred(titleLabel);
    centred(subtitleLabel);
    // Each field has already added 6 below itself, so the rest makes a gap of 20. A title 30 high
    // with no subtitle gives 40 + 36 + 14 = 90, which is 20 below its end at 70.
    y += FdaGap - 6;
    const int boxX = (FdaWidth - FdaBoxSize) / 2;
    if (logoContainer)
        logoContainer->setGeometry(boxX, y, FdaBoxSize, FdaBoxSize);
    // The view is taller than the box to leave room for the bounce: 126 against 112, from y - 7 to
    // y + 119, so both share one centre.
    if (logoImageView)
        logoImageView->setGeometry((FdaWidth - FdaIconWidth) / 2, y + (FdaBoxSize - FdaIconWidth) / 2 - FdaIconRoom, FdaIconWidth,
                                   FdaIconWidth + 2 * FdaIconRoom);
    y += FdaBoxSize + FdaGap;
    if (textView) {
        const QSizeF text = textView->sizeForWidth(column);
        textView->setGeometry(FdaInset, y, column, int(std::ceil(text.height())));
        y += int(std::ceil(text.height()));
    }
    if (readMoreButton && !readMoreButton->isHidden()) {
        const QSize link = readMoreButton->sizeHint();
        readMoreButton->setGeometry(FdaInset, y + 8, link.width(), link.height());
        y += 8 + link.height();
    }
    y += FdaBottom;
    if (mainViewContainer) {
        mainViewContainer->setGeometry(0, 0, FdaWidth, y);
        // Kept at the bottom of the stack, since it covers the whole content and would otherwise
        // hide the other elements.
        mainViewContainer->lower();
    }
    w->setFixedSize(FdaWidth, y);
}

void TQFullDiskAccessWC::show(QWidget *parent, std::function<void()> completion)
{
    QWidget *w = window();
    if (!w || !parent) {
        if (completion)
            completion();
        return;
    }
    if (!m_isAnimating && logoImageView) {
        // The bounce of the jumping icon, once per controller.
        logoImageView->startJumping();
        m_isAnimating = true;
    }
    // As a sheet, the completion is handed on to tq_beginSheet. Otherwise it runs at the end of
    // this method, once the window is up and not when it closes.
    if (m_showAsSheet) {
        tq_beginSheet(parent, w, WindowCompletion([completion] {
                          if (completion)
                              completion();
                      }));
        return;
    }
    // A window that is already open is only brought forward, so it stays where the user moved it.
    if (w->isVisible()) {
        if (auto *win = qobject_cast<Window *>(w))
            win->makeKeyAndOrderFront();
    } else {
        // The parent may be a child widget, so its top-level window is used. A frame at x = 100
        // that is 1000 wide puts this 520 wide window at 100 + 240 = 340.
        const QRect frame = parent->window()->frameGeometry();
        w->move(int(frame.x() + (frame.width() - w->width()) * 0.5), int(frame.y() + (frame.height() - w->height()) * 0.5));
        showWindow(nullptr);
    }
    if (completion)
        completion();
}

void TQFullDiskAccessWC::closeSelf()
{
    QWidget *w = window();
    if (!w)
        return;
    // Has to mirror the way show() presented the window; the flag is const, so the two cannot
    // disagree.
    if (m_showAsSheet)
        tq_endSheet(w);
    else
        w->close();
}

void TQFullDiskAccessWC::readMorePressed()
{
    if (m_configurator)
        openLink(m_configurator->linkToOpen);
}

void TQFullDiskAccessWC::didBecomeActive()
{
    // Covers access granted in the system's settings without a drag: coming back to the
    // application asks the probe again. The probe is not run when there is no window.
    if (window() && m_environment.effectiveProbe()())
        closeSelf();
}

} // namespace purgo
