/*
 * Asks the X server whether a screen-specific selection has an owner. The screen number from
 * DISPLAY completes the selection's name, the name is resolved to an atom, and the atom's owner is
 * queried. Without an X11 connection the answer is empty, while a failed request on a live
 * connection counts as "no owner".
 */
#include "platform/desktop/X11Selection.h"

#include <QtGui/QGuiApplication>
#include <QtGui/qtgui-config.h>

#if QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

#include <cstdlib>

namespace purgo::platform::internal {

namespace {

#if QT_CONFIG(xcb)
/// The screen of the display name ("host:display.screen"); 0 when it names none.
int screenNumber()
{
    const QByteArray display = qgetenv("DISPLAY");
    const qsizetype colon = display.lastIndexOf(':');
    const qsizetype dot = display.indexOf('.', colon < 0 ? 0 : colon);
    if (dot < 0)
        return 0;
    bool ok = false;
    const int screen = display.mid(dot + 1).toInt(&ok);
    return ok && screen >= 0 ? screen : 0;
}
#endif

} // namespace

std::optional<bool> x11ScreenSelectionHasOwner(const QByteArray &prefix)
{
#if QT_CONFIG(xcb)
    // The native interface is null on any platform plugin but X11's.
    auto *app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = app ? app->connection() : nullptr;
    if (!connection)
        return std::nullopt;
    const QByteArray name = prefix + QByteArray::number(screenNumber());
    // Only an existing atom: a selection no one ever named has no owner.
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, quint16(name.size()), name.constData()), nullptr);
    if (!atom)
        return false;
    const xcb_atom_t selection = atom->atom;
    // The caller owns XCB replies, so the atom is copied out before its reply is freed.
    std::free(atom);
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    if (!owner)
        return false;
    const bool owned = owner->owner != XCB_NONE;
    std::free(owner);
    return owned;
#else
    static_cast<void>(prefix);
    return std::nullopt;
#endif
}

} // namespace purgo::platform::internal
