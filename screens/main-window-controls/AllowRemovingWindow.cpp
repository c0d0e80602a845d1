/*
 * Closes the window when it loses key status and reports this to one process-wide handler. The
 * report goes through a timer and a static function, so it needs no living window.
 */
#include "screens/main-window-controls/AllowRemovingWindow.h"

#include <QtCore/QTimer>

#include <memory>
#include <mutex>

namespace purgo {

namespace {

struct VisibilityHandler
{
    // Guards the handler, which is set, queried and copied through static functions.
    std::mutex lock;
    std::function<void(bool)> handler;
};

VisibilityHandler &visibilityHandler()
{
    static VisibilityHandler installed;
    return installed;
}

} // namespace

AllowRemovingWindow::AllowRemovingWindow(QWidget *parent) : FloatingToolWindow(parent)
{
    connect(this, &Window::didResignKey, this, [this] {
        // Losing key status while already hidden must not close or report again.
        if (isVisible())
            windowDidResignKey();
    });
}

void AllowRemovingWindow::setVisibilityHandler(std::function<void(bool visible)> handler)
{
    std::lock_guard guard(visibilityHandler().lock);
    visibilityHandler().handler = std::move(handler);
}

bool AllowRemovingWindow::hasVisibilityHandler()
{
    std::lock_guard guard(visibilityHandler().lock);
    return bool(visibilityHandler().handler);
}

void AllowRemovingWindow::windowDidResignKey()
{
    // The controller is told after the window is gone, not from inside the activation change.
    QTimer::singleShot(changeVisibilityDelayMs, &changeVisibility);
    close();
}

void AllowRemovingWindow::changeVisibility()
{
    // Called from a copy outside the lock, so the handler may itself call setVisibilityHandler
    // without deadlocking.
    std::function<void(bool)> handler;
    {
        std::lock_guard guard(visibilityHandler().lock);
        handler = visibilityHandler().handler;
    }
    if (handler)
        handler(false);
}

} // namespace purgo
