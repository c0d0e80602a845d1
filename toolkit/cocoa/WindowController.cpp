/*
 * Holds one window through a QPointer, so a window destroyed elsewhere reads as null here, and
 * leaves deletion to Qt once the window has a parent widget.
 */
#include "toolkit/cocoa/WindowController.h"

#include "toolkit/cocoa/Window.h"

namespace purgo {

WindowController::WindowController(QWidget *window, QObject *parent) : QObject(parent)
{
    setWindow(window);
}

WindowController::~WindowController()
{
    // Later: the controller may go while its window is still handling an event.
    if (m_window && !m_window->parentWidget()) {
        m_window->hide();
        m_window->deleteLater();
    }
}

void WindowController::setWindow(QWidget *window)
{
    // Setting the held window again must stop here, or it would be scheduled for deletion while
    // still in use.
    if (window == m_window)
        return;
    if (m_window && !m_window->parentWidget())
        m_window->deleteLater();
    m_window = window;
}

void WindowController::showWindow(QObject *)
{
    if (!m_window)
        return;
    if (auto *w = qobject_cast<Window *>(m_window.data())) {
        w->makeKeyAndOrderFront();
        return;
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

} // namespace purgo
