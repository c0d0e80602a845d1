/*
 * Translates Qt input events into the platform's terms and lets code watch or swallow them before
 * the widgets do. A single filter on the application converts each input event that arrives at a
 * window, records it as the current one if tracking is on, and passes it along the list of
 * monitors. That list holds weak references, so a monitor lives as long as the token its caller
 * keeps. The registry is shared without any lock, which is why everything here belongs to the GUI
 * thread.
 */
#include "toolkit/cocoa/Event.h"

#include "platform/KeyCodes.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QList>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWindow>

namespace purgo {

// Qt modifiers without a counterpart here, such as the keypad one, are dropped. Shift with Qt's
// control modifier gives bits 17 and 20, 0x120000.
quint64 modifierFlagsOf(Qt::KeyboardModifiers modifiers)
{
    quint64 flags = 0;
    if (modifiers.testFlag(Qt::ShiftModifier))
        flags |= EventModifierFlag::shift;
    if (modifiers.testFlag(Qt::MetaModifier))
        flags |= EventModifierFlag::control;
    if (modifiers.testFlag(Qt::AltModifier))
        flags |= EventModifierFlag::option;
    if (modifiers.testFlag(Qt::ControlModifier))
        flags |= EventModifierFlag::command;
    return flags;
}

namespace {

// Caps Lock, AltGr and the Super keys count as modifiers too, although `fromQt` has no flag bit of
// their own for them.
bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Meta || key == Qt::Key_Alt
           || key == Qt::Key_AltGr || key == Qt::Key_CapsLock || key == Qt::Key_Super_L || key == Qt::Key_Super_R;
}

int mouseType(Qt::MouseButton button, int left, int right, int other)
{
    if (button == Qt::LeftButton)
        return left;
    if (button == Qt::RightButton)
        return right;
    return other;
}

} // namespace

// Fills just the fields that the kind of event carries and leaves the others at their defaults: a
// wheel event keeps key code -1 and click count 0.
std::optional<Event> Event::fromQt(const QEvent &event, QWindow *window)
{
    Event result;
    result.window = window;
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
        const auto &mouse = static_cast<const QMouseEvent &>(event);
        // The second press of a double click is a press as well. Its release arrives as an
        // ordinary one, so the count is 2 on that press and 1 on the release after it.
        const bool down = event.type() != QEvent::MouseButtonRelease;
        result.type = down ? mouseType(mouse.button(), EventType::leftMouseDown, EventType::rightMouseDown,
                                       EventType::otherMouseDown)
                           : mouseType(mouse.button(), EventType::leftMouseUp, EventType::rightMouseUp,
                                       EventType::otherMouseUp);
        // Qt delivers the second press of a double click as its own event type.
        result.clickCount = event.type() == QEvent::MouseButtonDblClick ? 2 : 1;
        result.modifierFlags = modifierFlagsOf(mouse.modifiers());
        result.locationInWindow = mouse.position();
        return result;
    }
    case QEvent::MouseMove: {
        // A move has no button of its own, so the held buttons decide, left first: with left and
        // right both held it is a left drag.
        const auto &mouse = static_cast<const QMouseEvent &>(event);
        if (mouse.buttons() & Qt::LeftButton)
            result.type = EventType::leftMouseDragged;
        else if (mouse.buttons() & Qt::RightButton)
            result.type = EventType::rightMouseDragged;
        else if (mouse.buttons() != Qt::NoButton)
            result.type = EventType::otherMouseDragged;
        else
            result.type = EventType::mouseMoved;
        result.modifierFlags = modifierFlagsOf(mouse.modifiers());
        result.locationInWindow = mouse.position();
        return result;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto &key = static_cast<const QKeyEvent &>(event);
        result.keyCode = platform::macKeyCode(key.key(), key.modifiers()).value_or(-1);
        result.modifierFlags = modifierFlagsOf(key.modifiers());
        result.keyCombination = key.keyCombination();
        // A modifier key pressed or released changes the flags; it is no key press of its own.
        // The flags are those after the change: the key's own flag set on press, clear on release.
        if (isModifierKey(key.key())) {
            result.type = EventType::flagsChanged;
            // Stays 0 for modifier keys without a bit, which leaves the flags below unchanged.
            quint64 own = 0;
            if (key.key() == Qt::Key_Shift)
                own = EventModifierFlag::shift;
            else if (key.key() == Qt::Key_Meta)
                own = EventModifierFlag::control;
            else if (key.key() == Qt::Key_Alt)
                own = EventModifierFlag::option;
            else if (key.key() == Qt::Key_Control)
                own = EventModifierFlag::command;
            // Setting or clearing the bit outright makes the result independent of whether Qt's
            // modifiers already include this key's change.
            if (event.type() == QEvent::KeyPress)
                result.modifierFlags |= own;
            else
                result.modifierFlags &= ~own;
        } else {
            result.type = event.type() == QEvent::KeyPress ? EventType::keyDown : EventType::keyUp;
        }
        return result;
    }
    case QEvent::Wheel: {
        const auto &wheel = static_cast<const QWheelEvent &>(event);
        result.type = EventType::scrollWheel;
        result.modifierFlags = modifierFlagsOf(wheel.modifiers());
        result.locationInWindow = wheel.position();
        return result;
    }
    default:
        return std::nullopt;
    }
}

bool Event::isMouseEvent() const
{
    switch (type) {
    case EventType::leftMouseDown:
    case EventType::leftMouseUp:
    case EventType::rightMouseDown:
    case EventType::rightMouseUp:
    case EventType::mouseMoved:
    case EventType::leftMouseDragged:
    case EventType::rightMouseDragged:
    case EventType::otherMouseDown:
    case EventType::otherMouseUp:
    case EventType::otherMouseDragged:
        return true;
    default:
        return false;
    }
}

bool Event::isSingleClick() const
{
    // Moves and drags carry a count of 0 and so answer false, while a key press answers true.
    return !isMouseEvent() || clickCount == 1;
}

namespace {

// Owned by the caller's token; the registry refers to it weakly.
struct MonitorRecord
{
    quint64 mask = 0;
    LocalEventMonitor::Handler handler;
};

/// The one application-wide filter behind every monitor. It looks at events only where they reach
/// a window, so each input event is offered once.
class MonitorRegistry final : public QObject
{
public:
    // The application is the parent, so the registry is destroyed together with it.
    explicit MonitorRegistry(QObject *application) : QObject(application) { application->installEventFilter(this); }

    static MonitorRegistry *instance(bool create)
    {
        // Becomes null by itself when the application deletes the registry, so a later application
        // object gets a new one.
        static QPointer<MonitorRegistry> registry;
        if (!registry && create && QCoreApplication::instance())
            registry = new MonitorRegistry(QCoreApplication::instance());
        return registry;
    }

    // Kept in the order of adding, which is the order of offering. Expired entries may remain
    // until the next pruning.
    QList<std::weak_ptr<MonitorRecord>> monitors;
    // Switched on by the first `currentEvent` call and left on from then.
    bool tracksCurrentEvent = false;
    std::optional<Event> current;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Qt hands an input event to the window first and then to widgets, and each delivery
        // passes this filter. Accepting windows alone avoids repeats and makes the cast below
        // valid.
        if ((monitors.isEmpty() && !tracksCurrentEvent) || !watched->isWindowType())
            return false;
        std::optional<Event> converted = Event::fromQt(*event, static_cast<QWindow *>(watched));
        if (!converted)
            return false;
        if (tracksCurrentEvent) {
            // Current while this pass delivers it; a queued call clears it in a later pass.
            const bool scheduled = current.has_value();
            // A value still present means a clear is already queued, so a second event in the same
            // pass replaces the value and shares that clear.
            current = converted;
            if (!scheduled)
                QMetaObject::invokeMethod(this, [this] { current.reset(); }, Qt::QueuedConnection);
        }
        // Taken once from the original type: a handler that returns an event of another type does
        // not change which later monitors are asked.
        const quint64 bit = eventMaskFor(converted->type);
        // A copy: a handler may add or remove monitors.
        const QList<std::weak_ptr<MonitorRecord>> current = monitors;
        for (const std::weak_ptr<MonitorRecord> &weak : current) {
            // The strong reference keeps the handler alive during its call, even if it drops its
            // own token.
            const std::shared_ptr<MonitorRecord> record = weak.lock();
            if (!record || !(record->mask & bit) || !record->handler)
                continue;
            // A changed event reaches the later monitors only; the widgets still receive the
            // untouched Qt event.
            converted = record->handler(*converted);
            if (!converted)
                return true; // swallowed
        }
        return false;
    }
};

void pruneExpired(MonitorRegistry &registry)
{
    registry.monitors.removeIf([](const std::weak_ptr<MonitorRecord> &weak) { return weak.expired(); });
}

} // namespace

LocalEventMonitor::Token LocalEventMonitor::addLocalMonitorForEvents(quint64 mask, Handler handler)
{
    MonitorRegistry *registry = MonitorRegistry::instance(true);
    if (!registry)
        return nullptr;
    // Dropped tokens leave dead entries behind; clearing them here keeps the list from growing
    // with each add.
    pruneExpired(*registry);
    auto record = std::make_shared<MonitorRecord>(MonitorRecord{mask, std::move(handler)});
    registry->monitors.append(record);
    // This becomes the only strong reference once the function returns, so a caller that discards
    // it ends the monitor at once.
    return record;
}

void LocalEventMonitor::removeMonitor(const Token &token)
{
    MonitorRegistry *registry = MonitorRegistry::instance(false);
    if (!registry || !token)
        return;
    // Compares the record's address, and drops expired entries on the way. The handler itself is
    // freed when the last token copy goes.
    registry->monitors.removeIf([&](const std::weak_ptr<MonitorRecord> &weak) {
        const std::shared_ptr<MonitorRecord> record = weak.lock();
        return !record || record.get() == token.get();
    });
}

std::optional<Event> LocalEventMonitor::currentEvent()
{
    MonitorRegistry *registry = MonitorRegistry::instance(true);
    if (!registry)
        return std::nullopt;
    // The call that starts tracking returns none even inside a handler, because the event under
    // way was not recorded. Code that needs the current event must call this once beforehand.
    registry->tracksCurrentEvent = true;
    return registry->current;
}

int LocalEventMonitor::monitorCount()
{
    MonitorRegistry *registry = MonitorRegistry::instance(false);
    if (!registry)
        return 0;
    // Without this, monitors whose tokens were dropped would still be counted.
    pruneExpired(*registry);
    return int(registry->monitors.size());
}

} // namespace purgo
