/*
 * Offers chosen key presses to a handler before a view acts on them itself. Tab and Shift-Tab are
 * caught in the views' event, other keys in keyPressEvent, and both paths end in
 * KeyEventRouting::offer. A press the handler leaves goes on to the superclass. The flag m_offered
 * keeps a Tab from being offered on both paths.
 */
#include "toolkit/ui-kit/views/EventHandleViews.h"

#include "toolkit/cocoa/Event.h"

#include <QtGui/QKeyEvent>

namespace purgo {

int KeyCode::of(const QKeyEvent &event)
{
    return platform::macKeyCode(event.key(), event.modifiers()).value_or(-1);
}

bool KeyCode::isEnterEvent(const QKeyEvent &event)
{
    const int code = of(event);
    return code == enter || code == secondEnter;
}

bool KeyCode::isEnterEvent(const Event &event)
{
    return event.keyCode == enter || event.keyCode == secondEnter;
}

QList<int> defaultHandledKeyCodes()
{
    return {KeyCode::space, KeyCode::enter, KeyCode::secondEnter, KeyCode::tab, KeyCode::arrowLeft,
            KeyCode::arrowRight};
}

// Answers false without asking when the key is not in the list, when the press has no code (even
// if −1 were listed), or when there is no handler.
bool KeyEventRouting::offer(const QKeyEvent &event) const
{
    const int code = KeyCode::of(event);
    if (m_offered || code < 0 || !m_keyCodes.contains(code))
        return false;
    EventHandleViewDelegate *handler = m_handler.get();
    return handler && handler->eventHandleViewTranslateEvent(event);
}

bool KeyEventRouting::routeEvent(QEvent *event, const std::function<bool(QEvent *)> &base)
{
    if (event->type() != QEvent::KeyPress)
        return base(event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
        return base(event);
    if (offer(*key)) {
        key->accept();
        return true;
    }
    // The base may pass the same Tab on to keyPressEvent; while the flag is set, offer refuses it
    // there, so the handler is not asked twice. The flag must be cleared afterwards, or no later
    // key would be offered.
    m_offered = true;
    const bool result = base(event);
    m_offered = false;
    return result;
}

bool EventHandleView::event(QEvent *event)
{
    return m_routing.routeEvent(event, [this](QEvent *e) { return ColoredView::event(e); });
}

bool EventHandleTableView::event(QEvent *event)
{
    return m_routing.routeEvent(event, [this](QEvent *e) { return TableView::event(e); });
}

bool EventHandleOutlineView::event(QEvent *event)
{
    return m_routing.routeEvent(event, [this](QEvent *e) { return OutlineView::event(e); });
}

void EventHandleView::keyPressEvent(QKeyEvent *event)
{
    if (m_routing.offer(*event)) {
        event->accept();
        return;
    }
    ColoredView::keyPressEvent(event);
}

EventHandleTableView::EventHandleTableView(QWidget *parent) : TableView(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void EventHandleTableView::keyPressEvent(QKeyEvent *event)
{
    if (m_routing.offer(*event)) {
        event->accept();
        return;
    }
    TableView::keyPressEvent(event);
}

EventHandleOutlineView::EventHandleOutlineView(QWidget *parent) : OutlineView(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void EventHandleOutlineView::keyPressEvent(QKeyEvent *event)
{
    const int code = KeyCode::of(*event);
    const bool option = event->modifiers().testFlag(Qt::AltModifier);
    // Checked before the handler, so an arrow that can fold or unfold the row stays in the
    // outline. Left on an expanded parent collapses it; a second Left finds it collapsed and falls
    // through to the handler.
    if (code == KeyCode::arrowLeft || code == KeyCode::arrowRight) {
        const OutlineItem item = itemAtRow(selectedRow());
        if (item && numberOfChildrenOfItem(item) >= 1) {
            const bool expanded = isItemExpanded(item);
            if (code == KeyCode::arrowLeft && expanded) {
                collapseItem(item, option);
                event->accept();
                return;
            }
            if (code == KeyCode::arrowRight && !expanded) {
                expandItem(item, option);
                event->accept();
                return;
            }
        }
    }
    if (m_routing.offer(*event)) {
        event->accept();
        return;
    }
    OutlineView::keyPressEvent(event);
}

} // namespace purgo
