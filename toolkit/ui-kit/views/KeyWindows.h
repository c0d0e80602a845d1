#pragma once

#include "toolkit/cocoa/Screens.h"
#include "toolkit/cocoa/Window.h"

#include <QtCore/QPointF>

#include <optional>

/// Window classes of the application: transparent windows that still take keyboard focus, a
/// window movable by its background, and one that may always become key and main.
namespace purgo {

/// A titled window whose title bar is invisible: transparent, shadowed, clear; it may become key.
/// Whatever style mask it is given, it has the titled mask only.
class CustomCanBecomeKeyWindow : public Window
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomCanBecomeKeyWindow)

public:
    explicit CustomCanBecomeKeyWindow(const QRect &contentRect = {}, quint64 styleMask = WindowStyleMask::titled,
                                      QWidget *parent = nullptr);
    [[nodiscard]] bool canBecomeKeyWindow() const override { return true; }
};

/// The same without a title bar (borderless), still able to become key.
class CustomCanBecomeKeyWindowWithoutTitleBar : public Window
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomCanBecomeKeyWindowWithoutTitleBar)

public:
    explicit CustomCanBecomeKeyWindowWithoutTitleBar(const QRect &contentRect = {},
                                                     quint64 styleMask = WindowStyleMask::borderless,
                                                     QWidget *parent = nullptr);
    [[nodiscard]] bool canBecomeKeyWindow() const override { return true; }
};

/// A window that may always become key and main, whatever its style.
class NSWindowKeyMainAcceptable : public KeyMainAcceptable<Window>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NSWindowKeyMainAcceptable)

public:
    explicit NSWindowKeyMainAcceptable(const QRect &contentRect = {}, quint64 styleMask = WindowStyleMask::titled,
                                       QWidget *parent = nullptr)
        : KeyMainAcceptable<Window>(contentRect, styleMask, parent)
    {
    }
};

/// A window movable by its background, with the style mask its subclass chose
/// (`customStyleMask`, borderless by default) whatever mask it is given; it fits tall frames into
/// its screen's visible frame.
class DraggableWindow : public Window
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DraggableWindow)

public:
    explicit DraggableWindow(const QRect &contentRect = {}, quint64 styleMask = WindowStyleMask::borderless,
                             QWidget *parent = nullptr);

    [[nodiscard]] quint64 customStyleMask() const { return m_customStyleMask; }
    /// Has no effect on a window already made.
    void setCustomStyleMask(quint64 mask) { m_customStyleMask = mask; }
    [[nodiscard]] QPointF initialLocation() const { return m_initialLocation; }
    void setInitialLocation(const QPointF &location) { m_initialLocation = location; }

    [[nodiscard]] bool isMovable() const { return true; }
    [[nodiscard]] bool isMovableByWindowBackground() const override { return true; }
    [[nodiscard]] bool canBecomeKeyWindow() const override { return true; }
    [[nodiscard]] bool canBecomeMainWindow() const override { return true; }

    /// `frame` as the base constrains it; outside full screen, a frame taller than the screen's
    /// visible frame gets that frame's top and height (and `initialLocation` goes back to 0, 0).
    [[nodiscard]] QRect constrainFrameRect(const QRect &frame, const std::optional<ScreenInfo> &screen) override;

protected:
    /// For subclasses: the style mask the window is made with.
    DraggableWindow(const QRect &contentRect, quint64 styleMask, QWidget *parent, quint64 customStyleMask);

private:
    quint64 m_customStyleMask = WindowStyleMask::borderless;
    QPointF m_initialLocation;
};

/// Whether the window's style mask has the full-screen bit.
[[nodiscard]] bool hasFullScreenMask(const QWidget *window);

} // namespace purgo
