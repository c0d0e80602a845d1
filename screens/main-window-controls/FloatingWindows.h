#pragma once

#include "toolkit/cocoa/Appearance.h"
#include "toolkit/cocoa/View.h"
#include "toolkit/cocoa/Window.h"

#include <QtCore/QPoint>

#include <functional>

namespace purgo {

class Button;

namespace internal {

/// A frameless, translucent tool window with a shadow, as the floating help windows use.
class FloatingToolWindow : public Window
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FloatingToolWindow)

public:
    explicit FloatingToolWindow(QWidget *parent = nullptr);
    [[nodiscard]] bool canBecomeKeyWindow() const override { return true; }
    [[nodiscard]] bool canBecomeMainWindow() const override { return true; }
};

/// A floating window's background: one colour filling the bounds with 8-point rounded corners.
class RoundedFillView : public View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RoundedFillView)

public:
    RoundedFillView(DynamicColor fill, QWidget *parent);
    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

private:
    DynamicColor m_fill;
};

/// Non-opaque with a shadow and a clear background, alpha 0, then shown and faded to 1 in
/// 0.3 s; `done` runs when the fade ends.
void fadeIn(Window *window, std::function<void()> done);
/// Fades to alpha 0 in 0.2 s; `done` runs when the fade ends.
void fadeOut(Window *window, std::function<void()> done);
/// The window's top-left corner for a point P given in screen coordinates (y down): the window
/// stands above P, its bottom edge 35 points above it and its right edge 35 points right of it.
[[nodiscard]] QPoint originAbovePoint(const QPoint &point, const QSize &windowSize);
/// The close button's images "btn_close_search" and, pressed, "btn_close_search_click".
void setCloseButtonImages(Button *button);

} // namespace internal
} // namespace purgo
