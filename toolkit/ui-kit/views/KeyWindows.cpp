/*
 * Sets up windows with a fixed look and keeps draggable ones within the screen's height. The
 * public constructors choose their own style mask for Window, whatever mask the caller gave. The
 * full-screen test decides whether a frame is left to the base rule alone.
 */
#include "toolkit/ui-kit/views/KeyWindows.h"

namespace purgo {

namespace {

void configureTransparentTitle(Window &window)
{
    window.setHasShadow(true);
    window.setTitlebarAppearsTransparent(true);
    window.setTitleVisibility(WindowTitleVisibility::hidden);
}

void makeClear(Window &window)
{
    window.setOpaque(false);
    window.setBackgroundColor(QColor(Qt::transparent));
}

} // namespace

CustomCanBecomeKeyWindow::CustomCanBecomeKeyWindow(const QRect &contentRect, quint64, QWidget *parent)
    : Window(contentRect, WindowStyleMask::titled, parent)
{
    configureTransparentTitle(*this);
    makeClear(*this);
}

CustomCanBecomeKeyWindowWithoutTitleBar::CustomCanBecomeKeyWindowWithoutTitleBar(const QRect &contentRect, quint64,
                                                                                 QWidget *parent)
    : Window(contentRect, WindowStyleMask::borderless, parent)
{
    configureTransparentTitle(*this);
    setStyleMask(styleMask() & ~WindowStyleMask::titled);
    makeClear(*this);
}

DraggableWindow::DraggableWindow(const QRect &contentRect, quint64 styleMask, QWidget *parent)
    : DraggableWindow(contentRect, styleMask, parent, WindowStyleMask::borderless)
{
}

DraggableWindow::DraggableWindow(const QRect &contentRect, quint64, QWidget *parent, quint64 customStyleMask)
    : Window(contentRect, customStyleMask, parent), m_customStyleMask(customStyleMask)
{
    setHasShadow(true);
    setMovableByWindowBackground(true);
}

QRect DraggableWindow::constrainFrameRect(const QRect &frame, const std::optional<ScreenInfo> &screen)
{
    QRect c = Window::constrainFrameRect(frame, screen);
    if (hasFullScreenMask(this))
        return c;
    // Without a given screen the window's own is used; with neither, the base result stands.
    const std::optional<ScreenInfo> target = screen ? screen : Screens::screenOfWindow(this);
    if (!target)
        return c;
    if (c.height() > target->visibleFrame.height()) {
        m_initialLocation = QPointF(0, 0);
        // setY moves only the top edge, so the height has to be set after it. With a visible frame
        // at y 25 and 800 high, a frame at y −100 and 1000 high first becomes 875 high, then 800.
        c.setY(target->visibleFrame.y());
        c.setHeight(target->visibleFrame.height());
    }
    return c;
}

// False for null; a Window is judged by its style mask, another widget by Qt's own full-screen
// state.
bool hasFullScreenMask(const QWidget *window)
{
    if (const auto *w = qobject_cast<const Window *>(window))
        return w->styleMask() & WindowStyleMask::fullScreen;
    return window && window->isFullScreen();
}

} // namespace purgo
