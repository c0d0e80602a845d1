#pragma once

#include "toolkit/cocoa/CustomControlsWindow.h"
#include "toolkit/cocoa/Window.h"

namespace purgo {

/// The look of the package's shaped windows, in this order: a shadow (the window manager's),
/// a transparent, hidden title bar, not opaque, a clear background; then, when `movable`, the
/// window drags by its background. With `clearTitledBit` the titled bit leaves the style mask
/// after the title settings and before the window turns translucent (the window ends frameless).
void applyTransparentWindowLook(Window &window, bool movable, bool clearTitledBit = false);

/// A custom-controls window that is always titled and closable (mask 3), whatever its form asks,
/// drawn in the transparent look and movable by its background. It may become key, not main.
class WindowWithCustomControlsCanBecomeKeyWindow : public WindowWithCustomControls
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WindowWithCustomControlsCanBecomeKeyWindow)

public:
    /// `styleMask` is what the form asks; the window takes titled plus closable instead.
    explicit WindowWithCustomControlsCanBecomeKeyWindow(const QRect &contentRect = {},
                                                        quint64 styleMask = WindowStyleMask::titled,
                                                        QWidget *parent = nullptr);

    [[nodiscard]] bool canBecomeKeyWindow() const override { return true; }
};

/// The same window, which may also become main.
class WindowWithCustomControlsCanBecomeKeyAndMainWindow : public WindowWithCustomControlsCanBecomeKeyWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WindowWithCustomControlsCanBecomeKeyAndMainWindow)

public:
    using WindowWithCustomControlsCanBecomeKeyWindow::WindowWithCustomControlsCanBecomeKeyWindow;

    [[nodiscard]] bool canBecomeMainWindow() const override { return true; }
};

/// A plain window with the mask its form asks (borderless included) that may always become key;
/// its look is the form's.
class AlertWindowCanBecomeKeyWindow : public Window
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AlertWindowCanBecomeKeyWindow)

public:
    using Window::Window;

    [[nodiscard]] bool canBecomeKeyWindow() const override { return true; }
};

/// A frameless pop-up: created titled, then the titled bit is cleared, so the mask ends 0 whatever
/// the form asks. Transparent look, not movable by its background; it may become key.
class TQPopupWindow : public Window
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQPopupWindow)

public:
    explicit TQPopupWindow(const QRect &contentRect = {}, quint64 styleMask = WindowStyleMask::titled,
                           QWidget *parent = nullptr);

    [[nodiscard]] bool canBecomeKeyWindow() const override { return true; }
};

/// The preferences window's base: the form's mask, the transparent look, movable by its
/// background; key, not main.
class TQPreferencesWindowBaseLocal : public WindowWithCustomControls
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQPreferencesWindowBaseLocal)

public:
    explicit TQPreferencesWindowBaseLocal(const QRect &contentRect = {}, quint64 styleMask = WindowStyleMask::titled,
                                          QWidget *parent = nullptr);
};

/// The preferences window: its custom controls sit 18 points from the leading and the top edge
/// once its form has loaded (`awakeFromNib`); key and main.
class TQPreferencesWindow : public TQPreferencesWindowBaseLocal
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQPreferencesWindow)

public:
    using TQPreferencesWindowBaseLocal::TQPreferencesWindowBaseLocal;

    /// Runs once the form has made and connected the window.
    virtual void awakeFromNib();

    [[nodiscard]] bool canBecomeMainWindow() const override { return true; }
};

/// A package window shaped by its content: the title bar hidden before macOS 10.14, a clear, not
/// opaque background with a shadow, a transparent title bar, movable by its background.
void prepareTransparentWindow(Window *window);

} // namespace purgo
