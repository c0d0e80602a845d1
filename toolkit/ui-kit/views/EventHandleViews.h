#pragma once

#include "toolkit/ui-kit/views/EventHandleViewDelegate.h"
#include "toolkit/cocoa/ColoredViews.h"
#include "toolkit/cocoa/OutlineView.h"
#include "toolkit/cocoa/TableView.h"
#include "toolkit/cocoa/WeakDelegate.h"

#include "platform/KeyCodes.h"

#include <QtCore/QList>

#include <functional>

class QKeyEvent;

/// Views that let a controller take chosen keys before the view's own key handling, and the key
/// codes screens compare presses with.
namespace purgo {

struct Event;

/// The virtual key codes (ANSI positions) of the keys screens react to. A Qt key press becomes
/// such a code through `platform::macKeyCode`.
class KeyCode final
{
public:
    static constexpr int arrowLeft = platform::MacKeyCode::arrowLeft;
    static constexpr int arrowRight = platform::MacKeyCode::arrowRight;
    static constexpr int arrowUp = platform::MacKeyCode::arrowUp;
    static constexpr int arrowDown = platform::MacKeyCode::arrowDown;
    static constexpr int enter = platform::MacKeyCode::enter;
    static constexpr int secondEnter = platform::MacKeyCode::secondEnter;
    static constexpr int space = platform::MacKeyCode::space;
    static constexpr int tab = platform::MacKeyCode::tab;
    static constexpr int equalSign = platform::MacKeyCode::equalSign;
    static constexpr int dot = platform::MacKeyCode::dot;

    /// The key code of a press, or −1 for a key without one.
    [[nodiscard]] static int of(const QKeyEvent &event);
    /// Return (36) or the keypad's Enter (76).
    [[nodiscard]] static bool isEnterEvent(const QKeyEvent &event);
    [[nodiscard]] static bool isEnterEvent(const Event &event);
};

/// The keys offered to a handler unless a view is given others: space, Return, keypad Enter, Tab,
/// Left and Right Arrow (Up and Down stay with the lists' own row navigation).
[[nodiscard]] QList<int> defaultHandledKeyCodes();

/// The key routing of the three views: a press whose key code is in `keyCodes` goes first to the
/// handler, when there is one; true from it consumes the press. Otherwise the view handles it.
/// The handler must be a QObject; it is held weakly.
class KeyEventRouting final
{
public:
    [[nodiscard]] EventHandleViewDelegate *keyEventHandler() const { return m_handler.get(); }
    void setKeyEventHandler(EventHandleViewDelegate *handler) { m_handler.set(handler); }
    [[nodiscard]] const QList<int> &keyCodes() const { return m_keyCodes; }
    void setKeyCodes(const QList<int> &codes) { m_keyCodes = codes; }

    /// Whether the handler consumed `event`.
    [[nodiscard]] bool offer(const QKeyEvent &event) const;
    /// Qt moves the focus on Tab before a widget's key handling sees the key: a view's `event`
    /// passes every event through here, so Tab and Shift-Tab are offered first and `base` (the
    /// superclass's `event`) runs for every event the handler leaves, without a second offer.
    [[nodiscard]] bool routeEvent(QEvent *event, const std::function<bool(QEvent *)> &base);

private:
    WeakDelegate<EventHandleViewDelegate> m_handler;
    QList<int> m_keyCodes = defaultHandledKeyCodes();
    bool m_offered = false; // the press in hand was offered already
};

/// A coloured view that offers the keys of its list to a handler. It takes no focus itself, so it
/// sees the presses its subviews leave unhandled (Qt passes them up to the parent).
class EventHandleView : public ColoredView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EventHandleView)

public:
    explicit EventHandleView(QWidget *parent = nullptr) : ColoredView(parent) {}

    [[nodiscard]] EventHandleViewDelegate *keyEventHandler() const { return m_routing.keyEventHandler(); }
    void setKeyEventHandler(EventHandleViewDelegate *handler) { m_routing.setKeyEventHandler(handler); }
    [[nodiscard]] const QList<int> &keyCodes() const { return m_routing.keyCodes(); }
    void setKeyCodes(const QList<int> &codes) { m_routing.setKeyCodes(codes); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;

private:
    KeyEventRouting m_routing;
};

/// A table (it takes the focus, as tables do) that offers the keys of its list to a handler.
/// Right-clicking a row draws no ring around it (the table draws none).
class EventHandleTableView : public TableView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EventHandleTableView)

public:
    explicit EventHandleTableView(QWidget *parent = nullptr);

    [[nodiscard]] EventHandleViewDelegate *keyEventHandler() const { return m_routing.keyEventHandler(); }
    void setKeyEventHandler(EventHandleViewDelegate *handler) { m_routing.setKeyEventHandler(handler); }
    [[nodiscard]] const QList<int> &keyCodes() const { return m_routing.keyCodes(); }
    void setKeyCodes(const QList<int> &codes) { m_routing.setKeyCodes(codes); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;

private:
    KeyEventRouting m_routing;
};

/// An outline (it takes the focus) that collapses the selected expanded row on Left Arrow and
/// expands the selected collapsed row on Right Arrow (every level below it too with Option, which
/// is Qt's Alt), when the row has children; such a press goes to nobody else. Every other press is
/// routed as in `EventHandleView`.
class EventHandleOutlineView : public OutlineView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EventHandleOutlineView)

public:
    explicit EventHandleOutlineView(QWidget *parent = nullptr);

    [[nodiscard]] EventHandleViewDelegate *keyEventHandler() const { return m_routing.keyEventHandler(); }
    void setKeyEventHandler(EventHandleViewDelegate *handler) { m_routing.setKeyEventHandler(handler); }
    [[nodiscard]] const QList<int> &keyCodes() const { return m_routing.keyCodes(); }
    void setKeyCodes(const QList<int> &codes) { m_routing.setKeyCodes(codes); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;

private:
    KeyEventRouting m_routing;
};

} // namespace purgo
