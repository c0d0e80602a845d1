#include "platform/desktop/Compositor.h"

#include <QtCore/QByteArray>
#include <QtCore/QtGlobal>
#include <QtGui/QGuiApplication>
#include <QtGui/qtgui-config.h>

#if QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

#include <cstdlib>

namespace purgo::platform {

namespace {

std::optional<bool> &testAnswer()
{
    static std::optional<bool> answer;
    return answer;
}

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

/// Whether the compositing manager's selection of the screen has an owner.
std::optional<bool> x11Compositing()
{
    auto *app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = app ? app->connection() : nullptr;
    if (!connection)
        return std::nullopt;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screenNumber());
    // Only an existing atom: a selection no one ever named has no owner.
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, quint16(name.size()), name.constData()), nullptr);
    if (!atom)
        return false;
    const xcb_atom_t selection = atom->atom;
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
}
#endif

} // namespace

bool Compositor::isCompositing()
{
    if (testAnswer())
        return *testAnswer();
#if QT_CONFIG(xcb)
    if (const std::optional<bool> x11 = x11Compositing())
        return *x11;
#endif
    return true;
}

void Compositor::setAnswerForTesting(std::optional<bool> answer)
{
    testAnswer() = answer;
}

} // namespace purgo::platform
