#pragma once

// What the X server itself says about the programs' windows, for the desktop driver: which
// window is above which, which one has the keyboard, which one a pointer at a point would reach,
// whether a compositor runs, and key presses delivered as the server delivers them.

#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtGui/QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <optional>

namespace purgo::desktop {

class XServer final
{
public:
    XServer()
    {
        if (auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
            m_connection = x11->connection();
        if (m_connection)
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }

    [[nodiscard]] bool isValid() const { return m_connection != nullptr; }

    /// The root's children, bottom first (the server's stacking order).
    [[nodiscard]] QList<quint32> stacking() const
    {
        QList<quint32> windows;
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr);
        if (!tree)
            return windows;
        const xcb_window_t *children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
            windows.append(children[i]);
        std::free(tree);
        return windows;
    }

    /// The window with the keyboard, as the server has it (0: none, 1: whatever is under the pointer).
    [[nodiscard]] quint32 focus() const
    {
        xcb_get_input_focus_reply_t *reply = xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr);
        const quint32 window = reply ? reply->focus : 0;
        std::free(reply);
        return window;
    }

    /// The top-level window a click at `point` (on the screen) would reach: the pointer is
    /// moved there and the server asked which of the root's children is under it.
    [[nodiscard]] quint32 windowAt(const QPoint &point) const
    {
        xcb_warp_pointer(m_connection, XCB_NONE, m_root, 0, 0, 0, 0, qint16(point.x()), qint16(point.y()));
        xcb_query_pointer_reply_t *reply = xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, m_root), nullptr);
        const quint32 child = reply ? reply->child : 0;
        std::free(reply);
        return child;
    }

    /// Whether the compositing manager's selection of screen 0 has an owner.
    [[nodiscard]] bool compositing() const
    {
        static const char name[] = "_NET_WM_CM_S0";
        xcb_intern_atom_reply_t *atom =
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 1, sizeof(name) - 1, name), nullptr);
        const xcb_atom_t selection = atom ? atom->atom : XCB_ATOM_NONE;
        std::free(atom);
        if (selection == XCB_ATOM_NONE)
            return false;
        xcb_get_selection_owner_reply_t *owner =
            xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, selection), nullptr);
        const bool owned = owner && owner->owner != XCB_NONE;
        std::free(owner);
        return owned;
    }

    /// Presses and releases the key of `keysym` (no modifiers) in the window with the keyboard,
    /// as the server would deliver a key typed there; false when no window has it.
    bool typeKey(quint32 keysym) const
    {
        const quint32 target = focus();
        const std::optional<quint8> code = keycodeOf(keysym);
        if (target <= 1 || !code)
            return false;
        for (const bool press : {true, false}) {
            xcb_key_press_event_t event = {};
            event.response_type = press ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
            event.detail = *code;
            event.time = XCB_CURRENT_TIME;
            event.root = m_root;
            event.event = target;
            event.child = XCB_NONE;
            event.same_screen = 1;
            xcb_send_event(m_connection, 1, target, press ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                           reinterpret_cast<const char *>(&event));
        }
        xcb_flush(m_connection);
        return true;
    }

    static constexpr quint32 Return = 0xff0d;
    static constexpr quint32 Escape = 0xff1b;
    static constexpr quint32 Tab = 0xff09;

private:
    [[nodiscard]] std::optional<quint8> keycodeOf(quint32 keysym) const
    {
        const xcb_setup_t *setup = xcb_get_setup(m_connection);
        const quint8 first = setup->min_keycode;
        const quint8 count = quint8(setup->max_keycode - first + 1);
        xcb_get_keyboard_mapping_reply_t *map =
            xcb_get_keyboard_mapping_reply(m_connection, xcb_get_keyboard_mapping(m_connection, first, count), nullptr);
        if (!map)
            return std::nullopt;
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(map);
        std::optional<quint8> found;
        for (int code = 0; code < count && !found; ++code)
            for (int level = 0; level < map->keysyms_per_keycode; ++level)
                if (syms[code * map->keysyms_per_keycode + level] == keysym) {
                    found = quint8(first + code);
                    break;
                }
        std::free(map);
        return found;
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
};

} // namespace purgo::desktop
