#pragma once

#include "toolkit/cocoa/Appearance.h"
#include "toolkit/cocoa/Screens.h"
#include "toolkit/cocoa/WindowRelations.h"

#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace purgo {

/// Style-mask bits of a window.
namespace WindowStyleMask {
inline constexpr quint64 borderless = 0;
inline constexpr quint64 titled = 1;
inline constexpr quint64 closable = 2;
inline constexpr quint64 miniaturizable = 4;
inline constexpr quint64 resizable = 8;
inline constexpr quint64 fullScreen = 0x4000;
inline constexpr quint64 fullSizeContentView = 0x8000;
} // namespace WindowStyleMask

/// The buttons of a window's title bar, by raw value.
enum class WindowButton : int { close = 0, miniaturize = 1, zoom = 2 };

enum class WindowTitleVisibility : int { visible = 0, hidden = 1 };

namespace WindowCollectionBehavior {
inline constexpr quint64 defaultBehavior = 0;
inline constexpr quint64 moveToActiveSpace = 2;
} // namespace WindowCollectionBehavior

/// A top-level window with the platform's window model: a style mask, a content view that fills
/// it, key and main status, a title bar that can be made transparent and hidden, a background
/// colour (clear for custom-shaped windows), full screen, zoom and miniaturise.
///
/// A window whose title bar is hidden and transparent, or that is borderless, has no frame of
/// the window system; its content draws everything. Views that allow it drag the window by their
/// background (`WindowBackgroundMover`, installed on every window). Key status is Qt's active
/// window; `canBecomeKeyWindow` decides whether the window may take it (by default only a titled
/// window may).
///
/// Frames are in Qt's global coordinates (y down). GUI thread only.
class Window : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Window)

public:
    /// `contentRect` in global coordinates; an empty one leaves place and size to Qt.
    explicit Window(const QRect &contentRect = {}, quint64 styleMask = WindowStyleMask::titled,
                    QWidget *parent = nullptr);
    ~Window() override;

    [[nodiscard]] quint64 styleMask() const { return m_styleMask; }
    virtual void setStyleMask(quint64 mask);

    [[nodiscard]] QWidget *contentView() const { return m_contentView; }
    /// Replaces the content view (the window takes it; the old one is deleted later).
    virtual void setContentView(QWidget *view);

    [[nodiscard]] bool titlebarAppearsTransparent() const { return m_titlebarTransparent; }
    void setTitlebarAppearsTransparent(bool transparent);
    [[nodiscard]] WindowTitleVisibility titleVisibility() const { return m_titleVisibility; }
    void setTitleVisibility(WindowTitleVisibility visibility);
    [[nodiscard]] bool hasShadow() const { return m_hasShadow; }
    void setHasShadow(bool shadow);
    [[nodiscard]] bool isOpaque() const { return m_opaque; }
    void setOpaque(bool opaque);
    [[nodiscard]] const DynamicColor &backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const DynamicColor &colour);
    [[nodiscard]] quint64 collectionBehavior() const { return m_collectionBehavior; }
    void setCollectionBehavior(quint64 behavior) { m_collectionBehavior = behavior; }
    [[nodiscard]] virtual bool isMovableByWindowBackground() const { return m_movableByBackground; }
    void setMovableByWindowBackground(bool movable);

    [[nodiscard]] virtual bool canBecomeKeyWindow() const;
    [[nodiscard]] virtual bool canBecomeMainWindow() const;
    [[nodiscard]] bool isKeyWindow() const;
    /// Makes the window key when it may become key.
    void makeKeyWindow();
    void makeKeyAndOrderFront();
    void orderFront();
    void orderOut();

    /// The frame in global coordinates, window-system frame included.
    [[nodiscard]] QRect frame() const { return frameGeometry(); }
    void setFrameOrigin(const QPoint &origin) { move(origin); }
    /// The frame a window would take at `frame` on `screen` (none: its own screen); the base
    /// keeps it as it is.
    [[nodiscard]] virtual QRect constrainFrameRect(const QRect &frame, const std::optional<ScreenInfo> &screen);

    virtual void toggleFullScreen();
    virtual void zoom();
    virtual void miniaturize();
    void performClose();
    [[nodiscard]] bool isMiniaturized() const { return isMinimized(); }
    [[nodiscard]] bool isZoomed() const { return isMaximized(); }

    /// What the system's own title-bar button of `type` would do: close, miniaturise, or (the
    /// green button) full screen. Empty when the window would show no such button: it is not
    /// titled or its style mask lacks the button's bit.
    [[nodiscard]] std::function<void()> standardButtonAction(WindowButton type) const;
    /// The style-mask bit a title-bar button needs (closable, miniaturizable, resizable).
    [[nodiscard]] static quint64 requiredStyleBit(WindowButton type);

signals:
    void didBecomeKey();
    void didResignKey();
    void didResize();
    void didMove();
    void willClose();

protected:
    /// A modifier key went down or up while the window was key.
    virtual void flagsChanged(QKeyEvent *event);

    void paintEvent(QPaintEvent *event) override;
    /// Fits the frame with `constrainFrameRect` as the window comes on screen.
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void applyWindowFlags();

    quint64 m_styleMask;
    QPointer<QWidget> m_contentView;
    QVBoxLayout *m_layout; // Owned by the window.
    bool m_titlebarTransparent = false;
    WindowTitleVisibility m_titleVisibility = WindowTitleVisibility::visible;
    bool m_hasShadow = true;
    bool m_opaque = true;
    DynamicColor m_backgroundColor;
    quint64 m_collectionBehavior = WindowCollectionBehavior::defaultBehavior;
    bool m_movableByBackground = false;
    std::optional<Qt::WindowFlags> m_appliedFlags;
};

/// A window base that may always become key and main, whatever its style (borderless windows
/// included). `Base` is `Window` or a subclass of it.
template<typename Base>
class KeyMainAcceptable : public Base
{
public:
    using Base::Base;
    [[nodiscard]] bool canBecomeKeyWindow() const override { return true; }
    [[nodiscard]] bool canBecomeMainWindow() const override { return true; }
};

} // namespace purgo
