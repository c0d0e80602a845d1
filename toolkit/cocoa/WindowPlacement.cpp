/*
 * Computes where a window's frame goes and moves it there. The screen functions all end in
 * applyPosition, which works in bottom-up coordinates and flips the result back to Qt's for the
 * move. Centring over another window needs no flip, since both frames are already in Qt
 * coordinates. The overloads taking a controller pass its window on, and a controller without one
 * is left alone.
 */
#include "toolkit/cocoa/WindowPlacement.h"

#include "toolkit/cocoa/Window.h"

#include <cmath>

namespace purgo {

// The new y is the distance from the primary screen's bottom edge to the rectangle's bottom edge.
// On a primary screen 900 high, y 100 with height 200 becomes 900 - (100 + 200) = 600, and
// flipping again gives 900 - (600 + 200) = 100.
QRectF toBottomUp(const QRectF &qtRect)
{
    const double h0 = Screens::primaryScreenHeight();
    return QRectF(qtRect.x(), h0 - (qtRect.y() + qtRect.height()), qtRect.width(), qtRect.height());
}

QRectF fromBottomUp(const QRectF &bottomUpRect)
{
    // The flip is its own inverse.
    return toBottomUp(bottomUpRect);
}

void applyPosition(QWidget *window, const TQWindowPosition &position, const std::optional<ScreenInfo> &onScreen)
{
    if (!window)
        return;
    std::optional<ScreenInfo> screen = onScreen;
    if (!screen)
        screen = Screens::activeScreen();
    if (!screen)
        return;
    // A hidden window is not held back by this test, so to place a window on the screen it is
    // already on, call this before showing it.
    if (window->isVisible() && Screens::screenOfWindow(window) == screen)
        return;
    const QRectF visible = toBottomUp(QRectF(screen->visibleFrame));
    const QRectF frame = toBottomUp(QRectF(window->frameGeometry()));
    double dx = 0;
    double dy = 0;
    switch (position.kind) {
    case TQWindowPosition::Kind::center:
        dx = (visible.width() - frame.width()) * 0.5;
        dy = (visible.height() - frame.height()) * 0.5;
        break;
    case TQWindowPosition::Kind::custom:
        dx = position.origin.x();
        dy = position.origin.y();
        break;
    }
    // With a primary height of 900, a visible frame at Qt (0, 25) sized 1440 x 875 and a centred
    // 400 x 300 window, dx is 520 and dy 287.5; flipped back, y is 312.5, which rounds to 313.
    const QRectF placed = fromBottomUp(QRectF(visible.x() + dx, visible.y() + dy, frame.width(), frame.height()));
    window->move(int(std::lround(placed.x())), int(std::lround(placed.y())));
}

void tqPositionCenterOnScreen(QWidget *window, const std::optional<ScreenInfo> &screen)
{
    applyPosition(window, TQWindowPosition::center(), screen);
}

void tqPositionCenterOnActiveScreen(QWidget *window)
{
    applyPosition(window, TQWindowPosition::center(), Screens::activeScreen());
}

void tqPositionCustomToX(QWidget *window, double x, double y, const std::optional<ScreenInfo> &onScreen)
{
    applyPosition(window, TQWindowPosition::custom(QPointF(x, y)), onScreen);
}

void tqPositionCustomToX(QWidget *window, double x, double y)
{
    applyPosition(window, TQWindowPosition::custom(QPointF(x, y)), Screens::activeScreen());
}

void showWindowInTheCenter(WindowController &controller, QObject *sender, QWidget *ofTheWindow)
{
    if (!controller.window())
        return;
    // Shown first, because a window that was never sized takes its natural size as it shows, and
    // centring needs that size.
    controller.showWindow(sender);
    placeInTheCenterOfTheWindow(controller, ofTheWindow);
}

void placeInTheCenterOfTheWindow(WindowController &controller, QWidget *other)
{
    QWidget *w = controller.window();
    if (!w || !other)
        return;
    const QRect o = other->frameGeometry();
    const QRect f = w->frameGeometry();
    w->move(int(std::lround(o.x() + (o.width() - f.width()) * 0.5)),
            int(std::lround(o.y() + (o.height() - f.height()) * 0.5)));
}

void tqPresentWithAlreadyOpenedHandler(WindowController &controller, const std::function<void()> &handler)
{
    QWidget *w = controller.window();
    if (w && w->isVisible()) {
        if (auto *window = qobject_cast<Window *>(w)) {
            window->makeKeyAndOrderFront();
            window->setCollectionBehavior(WindowCollectionBehavior::moveToActiveSpace);
        } else {
            w->raise();
            w->activateWindow();
        }
        return;
    }
    controller.showWindow(&controller);
    if (handler)
        handler();
}

void tqPresent(WindowController &controller)
{
    tqPresentWithAlreadyOpenedHandler(controller, [] {});
}

void tqPositionWindowCenterOnScreen(WindowController &controller, const std::optional<ScreenInfo> &screen)
{
    tqPositionCenterOnScreen(controller.window(), screen);
}

void tqPositionWindowCenterOnActiveScreen(WindowController &controller)
{
    tqPositionCenterOnActiveScreen(controller.window());
}

void tqPositionWindowCustomToX(WindowController &controller, double x, double y, const std::optional<ScreenInfo> &onScreen)
{
    tqPositionCustomToX(controller.window(), x, y, onScreen);
}

void tqPositionWindowCustomToX(WindowController &controller, double x, double y)
{
    tqPositionCustomToX(controller.window(), x, y);
}

} // namespace purgo
