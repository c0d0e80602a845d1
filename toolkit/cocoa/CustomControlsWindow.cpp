/*
 * Draws a window's close, miniaturise and zoom buttons from images and keeps them in step with the
 * window. The window constructor makes the buttons in a stack view that the window owns until a
 * content view is set; `layoutControls` then moves the stack there and pins it by two constraints.
 * Changes of key state, style mask, controls type or modifier keys end in `updateButtonImages`,
 * which picks a main and a hovered image by resource name. Each button chooses between its two
 * images by its own hover flag and runs a stored action on a click.
 */
#include "toolkit/cocoa/CustomControlsWindow.h"

#include "toolkit/cocoa/PackageBundle.h"
#include "toolkit/cocoa/Screens.h"
#include "toolkit/cocoa/SheetHost.h"
#include "toolkit/cocoa/Sheets.h"
#include "toolkit/cocoa/ViewExtensions.h"

#include "platform/Dispatch.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtGui/QKeySequence>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

namespace purgo {

namespace {

constexpr qint64 HoverRefreshDelayMs = 100;

QString subroleOf(WindowButton type)
{
    switch (type) {
    case WindowButton::close:
        return QStringLiteral("AXCloseButton");
    case WindowButton::miniaturize:
        return QStringLiteral("AXMinimizeButton");
    case WindowButton::zoom:
        return QStringLiteral("AXZoomButton");
    }
    return {};
}

// A key equivalent is a character; the control characters among them stand for their keys
// (a one-character sequence of U+001B would otherwise match no key press at all).
QKeySequence keySequenceForEquivalent(const QString &key)
{
    // Only a single UTF-16 unit is looked up here; longer text such as "Ctrl+W" goes to Qt's own
    // parser at the end, as does an ordinary single character. An empty key gives an empty
    // sequence, which leaves the button without a shortcut.
    if (key.size() == 1) {
        switch (key.at(0).unicode()) {
        case 0x1B:
            return QKeySequence(Qt::Key_Escape);
        case 0x0D:
        case 0x03:
            return QKeySequence(Qt::Key_Return);
        case 0x09:
            return QKeySequence(Qt::Key_Tab);
        case 0x08:
        case 0x7F:
            return QKeySequence(Qt::Key_Backspace);
        default:
            break;
        }
    }
    return QKeySequence(key);
}

// A resource image of the package, with its name kept in the image for whoever asks.
QImage controlImage(const QString &name)
{
    QImage image = VOVevezEreziviBundle::image(name);
    if (!image.isNull())
        image.setText(QStringLiteral("resourceName"), name);
    return image;
}

} // namespace

// --- CustomControlButton ---------------------------------------------------------------------

CustomControlButton::CustomControlButton(QWidget *parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    // Both parts are needed for a click to act: `m_target` is a `QPointer` that turns null when
    // the target is destroyed, so an action that captured the target is not run after that. An
    // action set with a null target never runs.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action && m_target)
            m_action();
    });
}

void CustomControlButton::setMainImage(const QImage &image)
{
    m_mainImage = image;
    // The size hint comes from the main image, so layouts have to be told when it changes; a
    // repaint alone would keep the old size.
    updateGeometry();
    update();
}

void CustomControlButton::setHoveredImage(const QImage &image)
{
    m_hoveredImage = image;
    update();
}

void CustomControlButton::setTarget(QObject *target, std::function<void()> action)
{
    m_target = target;
    m_action = std::move(action);
}

void CustomControlButton::setAccessibilitySubrole(const QString &subrole)
{
    m_subrole = subrole;
    // The subrole is also published as the accessible description, where assistive tools can read
    // it.
    setAccessibleDescription(subrole);
}

void CustomControlButton::setHovered(bool hovered)
{
    m_isHovered = hovered;
    update();
}

void CustomControlButton::refreshHover()
{
    QWidget *w = windowOf(this);
    if (!w)
        return;
    // A minimised window counts as not hovered wherever the pointer is.
    setHovered(!w->isMinimized() && isMouseOverVisiblePart(this));
}

QSize CustomControlButton::sizeHint() const
{
    // The hovered image gives the size only while there is no main image. Sizes are in
    // device-independent pixels: a 28 by 28 image with a device pixel ratio of 2 asks for 14 by
    // 14. With neither image the button still takes 12 by 12.
    const QImage &shown = m_mainImage.isNull() ? m_hoveredImage : m_mainImage;
    return shown.isNull() ? QSize(12, 12) : shown.deviceIndependentSize().toSize();
}

void CustomControlButton::paintEvent(QPaintEvent *)
{
    const QImage &shown = image();
    if (shown.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF size = shown.deviceIndependentSize();
    // Centres the image at its natural size without scaling it to the button: a 14-wide image in a
    // 20-wide button starts at x = 3.
    painter.drawImage(QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size), shown);
}

void CustomControlButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    // Hovering counts only in the key window.
    if (window()->isActiveWindow())
        setHovered(true);
}

void CustomControlButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    // Unlike entering, leaving does not depend on the key state, so a hover cannot outlast the
    // pointer when the window stops being active in between.
    setHovered(false);
}

void CustomControlButton::mouseMoveEvent(QMouseEvent *event)
{
    // Accepting the event keeps Qt from passing it up to the parent widgets, so they see no drag
    // that starts on a button. The base handler is skipped too, so the pressed look does not
    // follow the pointer.
    event->accept();
}

void CustomControlButton::mouseReleaseEvent(QMouseEvent *event)
{
    // The base call comes first because it emits `clicked`, and so runs the action; the delayed
    // refresh then sees the window as the action left it. The guarded pointer covers a button
    // destroyed during the delay.
    QAbstractButton::mouseReleaseEvent(event);
    const QPointer<CustomControlButton> self(this);
    platform::DispatchQueue::main().asyncAfter(HoverRefreshDelayMs, [self] {
        if (self)
            self->refreshHover();
    });
}

// --- WindowWithCustomControls ----------------------------------------------------------------

WindowWithCustomControls::WindowWithCustomControls(const QRect &contentRect, quint64 styleMask, QWidget *parent)
    : Window(contentRect, styleMask, parent), m_unplacedStackView(std::make_unique<StackView>())
{
    // `m_stackView` only observes the stack view, while the `unique_ptr` owns it. If no content
    // view is ever set, the stack view is destroyed with the window.
    m_stackView = m_unplacedStackView.get();
    m_stackView->setSpacing(8.0);
    setTranslatesAutoresizingMaskIntoConstraints(m_stackView, false);

    setHasShadow(true);
    setTitlebarAppearsTransparent(true);
    setTitleVisibility(WindowTitleVisibility::hidden);
    setOpaque(false);
    setBackgroundColor(QColor(Qt::transparent));

    // The order here is the order in the row. `makeButton` has to run before `updateButtonImages`,
    // which finds the button through `m_buttons`.
    for (WindowButton type : {WindowButton::close, WindowButton::miniaturize, WindowButton::zoom}) {
        CustomControlButton *button = makeButton(type);
        updateButtonImages(type);
        m_stackView->addArrangedSubview(button);
    }

    connect(this, &Window::didBecomeKey, this, [this] { onWindowKeyStateChanged(true); });
    connect(this, &Window::didResignKey, this, [this] { onWindowKeyStateChanged(false); });
}

WindowWithCustomControls::~WindowWithCustomControls() = default;

CustomControlButton *WindowWithCustomControls::makeButton(WindowButton type)
{
    // Made inside the stack view: a button without a parent that is not hidden would be shown as
    // a window of its own until the stack view takes it, and hidden again as it does.
    auto *button = new CustomControlButton(m_stackView);
    button->setGeometry(0, 0, 0, 0);
    // Only the style mask decides at this point; `shouldShowButton` is first asked in
    // `updateButtons`, for example when the window becomes key.
    button->setHidden(!(styleMask() & requiredStyleBit(type)));
    // A button type for which the window has no standard action stays without target and subrole
    // until `setTarget` gives it something to do.
    if (std::function<void()> action = standardButtonAction(type)) {
        button->setTarget(this, std::move(action));
        button->setAccessibilitySubrole(subroleOf(type));
    }
    button->setCheckable(false);
    button->setAutoRepeat(false);
    m_buttons.insert(type, button);
    return button;
}

void WindowWithCustomControls::setControlsType(ControlsType type)
{
    m_controlsType = type;
    updateButtons();
}

void WindowWithCustomControls::setControlsLeading(double leading)
{
    m_controlsLeading = leading;
    // Before the first content view there is no constraint to change; the stored value is then
    // used when `layoutControls` makes one.
    if (m_controlsLeadingConstraint)
        m_controlsLeadingConstraint->setConstant(leading);
}

void WindowWithCustomControls::setControlsTop(double top)
{
    m_controlsTop = top;
    if (m_controlsTopConstraint)
        m_controlsTopConstraint->setConstant(top);
}

void WindowWithCustomControls::setContentView(QWidget *view)
{
    // The base call has to come first, since `layoutControls` reads the new view from
    // `contentView()`.
    Window::setContentView(view);
    layoutControls();
}

void WindowWithCustomControls::layoutControls()
{
    QWidget *content = contentView();
    // Setting the same content view again stops here, so the constraints and the event filter are
    // not set up twice.
    if (!content || !m_stackView || m_stackView->parentWidget() == content)
        return;
    if (m_stackView->parentWidget())
        removeFromSuperview(m_stackView);
    // On a later change of content view the pointer is already empty and this does nothing.
    static_cast<void>(m_unplacedStackView.release()); // the content view owns it now
    m_stackView->setParent(content);
    // Qt hides a widget when its parent changes, so it has to be shown again.
    m_stackView->show();
    // Always above the content's other views.
    m_stackView->raise();
    // The filter reports children added later, which Qt would otherwise stack above the buttons.
    content->installEventFilter(this);
    // The old pair ties the stack view to the previous content view. Both are made together, so
    // testing one is enough.
    if (m_controlsLeadingConstraint)
        LayoutConstraint::deactivate({m_controlsLeadingConstraint, m_controlsTopConstraint});
    m_controlsLeadingConstraint = LayoutConstraint::make(m_stackView, LayoutAttribute::leading, LayoutRelation::equal,
                                                         content, LayoutAttribute::leading, 1.0, m_controlsLeading);
    m_controlsTopConstraint = LayoutConstraint::make(m_stackView, LayoutAttribute::top, LayoutRelation::equal, content,
                                                     LayoutAttribute::top, 1.0, m_controlsTop);
    LayoutConstraint::activate({m_controlsLeadingConstraint, m_controlsTopConstraint});
}

bool WindowWithCustomControls::eventFilter(QObject *watched, QEvent *event)
{
    // `ChildAdded` arrives while the child is still being attached, so the raise waits for the
    // next turn of the event loop. Comparing with `contentView()` ignores a former content view
    // that still carries the filter. The event itself is passed on, not consumed.
    if (event->type() == QEvent::ChildAdded && watched == contentView() && m_stackView) {
        const QPointer<StackView> stack = m_stackView;
        QTimer::singleShot(0, this, [stack] {
            if (stack)
                stack->raise();
        });
    }
    return Window::eventFilter(watched, event);
}

void WindowWithCustomControls::setStyleMask(quint64 mask)
{
    // Read before the base call, which replaces the mask; an unchanged mask then costs no image
    // reloads.
    const quint64 old = styleMask();
    Window::setStyleMask(mask);
    if (old != mask)
        updateButtons();
}

void WindowWithCustomControls::flagsChanged(QKeyEvent *event)
{
    Window::flagsChanged(event);
    // The Option key changes the hovered image of the zoom button, so it must switch while the key
    // is held, without a pointer move.
    for (WindowButton type : {WindowButton::close, WindowButton::miniaturize, WindowButton::zoom})
        updateButtonImages(type);
}

void WindowWithCustomControls::toggleFullScreen()
{
    if (Screens::currentModifiers().testFlag(Qt::AltModifier)) {
        zoom();
        return;
    }
    Window::toggleFullScreen();
}

void WindowWithCustomControls::onWindowKeyStateChanged(bool becameKey)
{
    // Visibility is worked out again on becoming key, which picks up a parent gained or lost since
    // the last time. Resigning key changes only the images.
    if (becameKey)
        updateButtons();
    for (WindowButton type : {WindowButton::close, WindowButton::miniaturize, WindowButton::zoom})
        updateButtonImages(type);
}

void WindowWithCustomControls::setTarget(QObject *target, std::function<void()> action, WindowButton forButton)
{
    if (CustomControlButton *b = m_buttons.value(forButton))
        b->setTarget(target, std::move(action));
}

void WindowWithCustomControls::setKeyEquivalent(const QString &key, WindowButton forButton)
{
    if (CustomControlButton *b = m_buttons.value(forButton))
        b->setShortcut(keySequenceForEquivalent(key));
}

bool WindowWithCustomControls::shouldShowButton(WindowButton type) const
{
    if (type == WindowButton::miniaturize || type == WindowButton::zoom)
        return !tq_hasAnyParent(this);
    return true;
}

void WindowWithCustomControls::updateButtons()
{
    if (m_stackView)
        m_stackView->setSpacing(m_controlsType == ControlsType::modern ? 9.0 : 8.0);
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it) {
        const WindowButton type = it.key();
        // Both must hold: with the miniaturise bit set, the button still stays hidden while the
        // window has a parent.
        const bool visible = (styleMask() & requiredStyleBit(type)) && shouldShowButton(type);
        it.value()->setHidden(!visible);
        updateButtonImages(type);
    }
}

void WindowWithCustomControls::updateButtonImages(WindowButton type)
{
    CustomControlButton *b = m_buttons.value(type);
    if (!b)
        return;
    const QString prefix = m_controlsType == ControlsType::modern ? QStringLiteral("m_") : QString();
    const bool fullScreen = styleMask() & WindowStyleMask::fullScreen;
    // These grey names remain for a window that is not key, and for miniaturise in full screen.
    // Main and hovered are then the same, so hovering changes nothing visible.
    QString main = QStringLiteral("window_btn_0");
    QString hovered = QStringLiteral("window_btn_0");
    if (isKeyWindow()) {
        switch (type) {
        case WindowButton::close:
            main = QStringLiteral("window_btn_red");
            hovered = QStringLiteral("window_btn_red_select");
            break;
        case WindowButton::miniaturize:
            if (!fullScreen) {
                main = QStringLiteral("window_btn_yellow");
                hovered = QStringLiteral("window_btn_yellow_select");
            }
            break;
        // Full screen is tested before the Option key and wins over it. In a key window outside
        // full screen, with `modern` controls and Option held, the names become
        // "m_window_btn_green" and "m_window_btn_green_select".
        case WindowButton::zoom:
            main = QStringLiteral("window_btn_green");
            if (fullScreen)
                hovered = QStringLiteral("window_btn_green_select-2");
            else if (Screens::currentModifiers().testFlag(Qt::AltModifier))
                hovered = QStringLiteral("window_btn_green_select");
            else
                hovered = QStringLiteral("window_btn_green_select-1");
            break;
        }
    }
    b->setMainImage(controlImage(prefix + main));
    b->setHoveredImage(controlImage(prefix + hovered));
}

void disableTitledFor10_14(Window *window, const MacOSVersion &version)
{
    if (!window)
        return;
    // The second test sets the upper limit: a system that also passes for 10.15 is left alone.
    const bool is1014 = version.isMacOSHasVersion(QStringLiteral("10.14"), false, true)
                        && !version.isMacOSHasVersion(QStringLiteral("10.15"), false, true);
    // The other bits are kept. `setStyleMask` is virtual, so a `WindowWithCustomControls` also
    // refreshes its buttons if the mask really changes.
    if (is1014)
        window->setStyleMask(window->styleMask() & ~WindowStyleMask::titled);
}

} // namespace purgo
