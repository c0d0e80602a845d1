#include "toolkit/cocoa/Window.h"

#include "toolkit/cocoa/DraggableViews.h"
#include "toolkit/cocoa/WindowRelations.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

namespace purgo {

Window::Window(const QRect &contentRect, quint64 styleMask, QWidget *parent)
    : QWidget(parent, Qt::Window), m_styleMask(styleMask), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    setProperty("movableByWindowBackground", false);
    applyWindowFlags();
    if (contentRect.isValid())
        setGeometry(contentRect);
    WindowBackgroundMover::install(this);
}

Window::~Window() = default;

void Window::setStyleMask(quint64 mask)
{
    const bool wasFullScreen = m_styleMask & WindowStyleMask::fullScreen;
    m_styleMask = mask;
    const bool fullScreen = mask & WindowStyleMask::fullScreen;
    if (fullScreen != wasFullScreen && isVisible())
        fullScreen ? showFullScreen() : showNormal();
    applyWindowFlags();
}

void Window::setContentView(QWidget *view)
{
    if (view == m_contentView)
        return;
    if (m_contentView) {
        m_layout->removeWidget(m_contentView);
        m_contentView->hide();
        m_contentView->setParent(nullptr);
        m_contentView->deleteLater();
    }
    m_contentView = view;
    if (view) {
        view->setParent(this);
        m_layout->addWidget(view);
        if (isVisible())
            view->show();
    }
}

void Window::setTitlebarAppearsTransparent(bool transparent)
{
    m_titlebarTransparent = transparent;
    applyWindowFlags();
}

void Window::setTitleVisibility(WindowTitleVisibility visibility)
{
    m_titleVisibility = visibility;
    applyWindowFlags();
}

void Window::setHasShadow(bool shadow)
{
    m_hasShadow = shadow;
    applyWindowFlags();
}

void Window::setOpaque(bool opaque)
{
    m_opaque = opaque;
    setAttribute(Qt::WA_TranslucentBackground, !opaque);
    update();
}

void Window::setBackgroundColor(const DynamicColor &colour)
{
    m_backgroundColor = colour;
    update();
}

void Window::setMovableByWindowBackground(bool movable)
{
    m_movableByBackground = movable;
    setProperty("movableByWindowBackground", movable);
}

bool Window::canBecomeKeyWindow() const
{
    return m_styleMask & WindowStyleMask::titled;
}

bool Window::canBecomeMainWindow() const
{
    return m_styleMask & WindowStyleMask::titled;
}

bool Window::isKeyWindow() const
{
    return qApp && QApplication::activeWindow() == this;
}

void Window::makeKeyWindow()
{
    // A window with a sheet on it hands the keyboard to the sheet.
    QWidget *key = WindowRelations::keyWindowFor(this);
    if (key != this) {
        if (WindowRelations::canBecomeKeyWindow(key))
            key->activateWindow();
        return;
    }
    if (!canBecomeKeyWindow())
        return;
    activateWindow();
}

void Window::makeKeyAndOrderFront()
{
    orderFront();
    makeKeyWindow();
}

void Window::orderFront()
{
    if (isMinimized())
        showNormal();
    show();
    raise();
    // What hangs on it stays above it.
    WindowRelations::orderDependentsFront(this);
}

void Window::orderOut()
{
    hide();
}

QRect Window::constrainFrameRect(const QRect &frame, const std::optional<ScreenInfo> &)
{
    return frame;
}

void Window::toggleFullScreen()
{
    setStyleMask(m_styleMask ^ WindowStyleMask::fullScreen);
}

void Window::zoom()
{
    isMaximized() ? showNormal() : showMaximized();
}

void Window::miniaturize()
{
    showMinimized();
}

void Window::performClose()
{
    close();
}

quint64 Window::requiredStyleBit(WindowButton type)
{
    switch (type) {
    case WindowButton::close:
        return WindowStyleMask::closable;
    case WindowButton::miniaturize:
        return WindowStyleMask::miniaturizable;
    case WindowButton::zoom:
        return WindowStyleMask::resizable;
    }
    return 0;
}

std::function<void()> Window::standardButtonAction(WindowButton type) const
{
    if (!(m_styleMask & WindowStyleMask::titled) || !(m_styleMask & requiredStyleBit(type)))
        return {};
    QPointer<Window> self(const_cast<Window *>(this));
    switch (type) {
    case WindowButton::close:
        return [self] {
            if (self)
                self->performClose();
        };
    case WindowButton::miniaturize:
        return [self] {
            if (self)
                self->miniaturize();
        };
    case WindowButton::zoom:
        return [self] {
            if (self)
                self->toggleFullScreen();
        };
    }
    return {};
}

void Window::flagsChanged(QKeyEvent *) {}

void Window::paintEvent(QPaintEvent *)
{
    const QColor colour = m_backgroundColor.resolved();
    if (!colour.isValid() || colour.alpha() == 0)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), colour);
}

void Window::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    const QRect frame = frameGeometry();
    const QRect fitted = constrainFrameRect(frame, std::nullopt);
    if (fitted == frame)
        return;
    const QSize margins = frame.size() - geometry().size();
    move(fitted.topLeft());
    resize(fitted.size() - margins);
}

bool Window::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::WindowActivate:
        emit didBecomeKey();
        break;
    case QEvent::WindowDeactivate:
        emit didResignKey();
        break;
    case QEvent::Resize:
        emit didResize();
        break;
    case QEvent::Move:
        emit didMove();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

namespace {

bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta
           || key == Qt::Key_AltGr || key == Qt::Key_CapsLock;
}

} // namespace

void Window::keyPressEvent(QKeyEvent *event)
{
    if (isModifierKey(event->key())) {
        flagsChanged(event);
        return;
    }
    QWidget::keyPressEvent(event);
}

void Window::keyReleaseEvent(QKeyEvent *event)
{
    if (isModifierKey(event->key())) {
        flagsChanged(event);
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void Window::closeEvent(QCloseEvent *event)
{
    emit willClose();
    QWidget::closeEvent(event);
}

void Window::applyWindowFlags()
{
    const bool titled = m_styleMask & WindowStyleMask::titled;
    const bool frameless = !titled || (m_titlebarTransparent && m_titleVisibility == WindowTitleVisibility::hidden);
    Qt::WindowFlags flags = windowFlags() & ~Qt::WindowType_Mask;
    flags |= Qt::Window;
    flags.setFlag(Qt::FramelessWindowHint, frameless);
    flags.setFlag(Qt::NoDropShadowWindowHint, !m_hasShadow);
    flags.setFlag(Qt::CustomizeWindowHint, true);
    flags.setFlag(Qt::WindowTitleHint, titled && !frameless);
    flags.setFlag(Qt::WindowCloseButtonHint, m_styleMask & WindowStyleMask::closable);
    flags.setFlag(Qt::WindowMinimizeButtonHint, m_styleMask & WindowStyleMask::miniaturizable);
    flags.setFlag(Qt::WindowMaximizeButtonHint, m_styleMask & WindowStyleMask::resizable);
    // Qt may add flags of its own; compare with what was applied last, so that an unchanged style
    // does not hide and show the window again.
    if (m_appliedFlags && *m_appliedFlags == flags)
        return;
    m_appliedFlags = flags;
    const bool visible = isVisible();
    const bool active = isActiveWindow();
    setWindowFlags(flags);
    if (visible) {
        show();
        if (active)
            activateWindow();
    }
}

} // namespace purgo
