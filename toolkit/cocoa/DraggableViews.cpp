/*
 * Moves a window when its background is dragged, and provides a view that consumes input. The
 * mover is an event filter on the window: a left press is checked by walking up from the child
 * under the pointer, then handed to the window system or, failing that, tracked here through move
 * and release. Only that fallback sets the drag state, so moves and releases pass through
 * untouched at other times.
 */
#include "toolkit/cocoa/DraggableViews.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QWindow>

namespace purgo {

bool canMouseDownMoveWindow(const QWidget *hit)
{
    // The window itself is still asked, but the walk ends there, so a dialog never takes the
    // answer of its parent window.
    for (const QWidget *w = hit; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (const auto *view = qobject_cast<const View *>(w)) {
            if (const std::optional<bool> answer = view->mouseDownCanMoveWindow())
                return *answer;
            // A View without an answer defers to its parent; its dynamic property is not read.
            continue;
        }
        const QVariant property = w->property("mouseDownCanMoveWindow");
        if (property.isValid())
            return property.toBool();
    }
    return false;
}

WindowBackgroundMover::WindowBackgroundMover(QWidget *window) : QObject(window), m_window(window)
{
    setObjectName(QStringLiteral("purgo.windowBackgroundMover"));
    window->installEventFilter(this);
}

WindowBackgroundMover *WindowBackgroundMover::install(QWidget *window)
{
    if (!window)
        return nullptr;
    // The object name set in the constructor is the key here; changing one without the other would
    // install a second filter.
    if (auto *existing = window->findChild<WindowBackgroundMover *>(QStringLiteral("purgo.windowBackgroundMover"),
                                                                     Qt::FindDirectChildrenOnly))
        return existing;
    return new WindowBackgroundMover(window);
}

bool WindowBackgroundMover::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        // Presses that a control took never get here; those that propagated up did.
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        // childAt gives null when the press lies on the window's bare background, so the window
        // itself is asked.
        QWidget *hit = m_window->childAt(mouse->position().toPoint());
        if (!canMouseDownMoveWindow(hit ? hit : m_window))
            return false;
        if (QWindow *handle = m_window->windowHandle(); handle && handle->startSystemMove())
            return true;
        m_dragging = true;
        m_pressGlobal = mouse->globalPosition().toPoint();
        m_windowStart = m_window->pos();
        return true;
    }
    case QEvent::MouseMove: {
        if (!m_dragging)
            return false;
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Global coordinates stay valid while the window moves. Pressed at (500, 300) with the
        // window at (100, 80), a pointer at (520, 310) puts it at (120, 90).
        m_window->move(m_windowStart + (mouse->globalPosition().toPoint() - m_pressGlobal));
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (!m_dragging)
            return false;
        m_dragging = false;
        return true;
    default:
        return false;
    }
}

NotEventTransparentView::NotEventTransparentView(QWidget *parent) : View(parent)
{
    setFocusPolicy(Qt::ClickFocus);
}

bool NotEventTransparentView::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    // Accepting this makes Qt deliver the key as a plain press instead of triggering a matching
    // shortcut.
    case QEvent::ShortcutOverride:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::TabletEnterProximity:
    case QEvent::TabletLeaveProximity:
    case QEvent::ContextMenu:
        event->accept();
        return true;
    default:
        return View::event(event);
    }
}

} // namespace purgo
