#pragma once

#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtCore/Qt>

#include <functional>
#include <memory>
#include <optional>

class QWindow;

namespace purgo {

/// The platform's event type numbers.
namespace EventType {
inline constexpr int leftMouseDown = 1;
inline constexpr int leftMouseUp = 2;
inline constexpr int rightMouseDown = 3;
inline constexpr int rightMouseUp = 4;
inline constexpr int mouseMoved = 5;
inline constexpr int leftMouseDragged = 6;
inline constexpr int rightMouseDragged = 7;
inline constexpr int mouseEntered = 8;
inline constexpr int mouseExited = 9;
inline constexpr int keyDown = 10;
inline constexpr int keyUp = 11;
inline constexpr int flagsChanged = 12;
inline constexpr int scrollWheel = 22;
inline constexpr int otherMouseDown = 25;
inline constexpr int otherMouseUp = 26;
inline constexpr int otherMouseDragged = 27;
} // namespace EventType

/// The mask bit of an event type: bit n stands for type n.
[[nodiscard]] constexpr quint64 eventMaskFor(int type)
{
    return type >= 0 && type < 64 ? quint64(1) << type : 0;
}

/// The platform's modifier bits.
namespace EventModifierFlag {
inline constexpr quint64 shift = quint64(1) << 17;
inline constexpr quint64 control = quint64(1) << 18;
inline constexpr quint64 option = quint64(1) << 19;
inline constexpr quint64 command = quint64(1) << 20;
} // namespace EventModifierFlag

/// Qt's modifiers as the platform's bits. The Command key arrives as Qt's control modifier, the
/// Control key as Qt's meta modifier and Option as Alt.
[[nodiscard]] quint64 modifierFlagsOf(Qt::KeyboardModifiers modifiers);

/// One input event as the platform describes it: type number, key code (−1 for none or a key
/// without a code), modifier bits, click count (0 for events that are no clicks), location in
/// the window and, for keys, Qt's key sequence. Made from a Qt input event that reaches a window
/// (`fromQt`); none for other events.
struct Event
{
    int type = 0;
    int keyCode = -1;
    quint64 modifierFlags = 0;
    int clickCount = 0;
    QPointF locationInWindow;
    QPointer<QWindow> window;
    /// For key events, the Qt key with its modifiers: the key sequence menus compare.
    QKeyCombination keyCombination;

    [[nodiscard]] static std::optional<Event> fromQt(const QEvent &event, QWindow *window = nullptr);
    /// Whether this is a mouse event (press, release, drag or move of any button).
    [[nodiscard]] bool isMouseEvent() const;
    /// For mouse events, whether the click count is 1; for every other event true.
    [[nodiscard]] bool isSingleClick() const;
};

/// Monitors of the application's own input events: each input event that reaches one of its
/// windows is offered once (at the window, before any widget) to every monitor whose mask holds
/// its type, in the order the monitors were added. A handler returns the event to let it go on,
/// or none to swallow it (later monitors then do not see it either). GUI thread only.
class LocalEventMonitor final
{
public:
    using Handler = std::function<std::optional<Event>(const Event &event)>;
    /// The handle of an installed monitor; removing it (or dropping every copy) ends the monitor.
    using Token = std::shared_ptr<void>;

    /// Installs a monitor for the types of `mask`; none without an application object.
    [[nodiscard]] static Token addLocalMonitorForEvents(quint64 mask, Handler handler);
    static void removeMonitor(const Token &token);
    /// The number of installed monitors (tests).
    [[nodiscard]] static int monitorCount();

    /// The input event being delivered in this pass of the event loop (what a handler of a
    /// click or key press runs inside); none between events, for changes made by code, and
    /// before the first call, which starts the tracking.
    [[nodiscard]] static std::optional<Event> currentEvent();
};

} // namespace purgo
