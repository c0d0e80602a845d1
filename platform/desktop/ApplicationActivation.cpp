#include "platform/desktop/ApplicationActivation.h"

#include "platform/NotificationCenter.h"
#include "platform/desktop/X11Selection.h"

#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtGui/qtgui-config.h>

#if QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

namespace purgo::platform {

namespace {

// The forwarding connection's context: a child of the application, so that it goes with it and
// a later application (tests make several) can be joined again.
QPointer<QObject> &forwarder()
{
    static QPointer<QObject> object;
    return object;
}

} // namespace

bool ApplicationActivation::install()
{
    auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!application)
        return false;
    if (forwarder())
        return true;
    auto *context = new QObject(application);
    context->setObjectName(QStringLiteral("ApplicationActivation"));
    QObject::connect(application, &QGuiApplication::applicationStateChanged, context, [](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            NotificationCenter::defaultCenter().post(didBecomeActiveNotification);
    });
    forwarder() = context;
    return true;
}

bool ApplicationActivation::isInstalled()
{
    return !forwarder().isNull();
}

bool ApplicationActivation::hasWindowManager()
{
    // The manager of the screen owns its "WM_S<screen>" selection.
    return internal::x11ScreenSelectionHasOwner("WM_S").value_or(true);
}

void ApplicationActivation::takeKeyboard(QWindow *window)
{
    if (!window || !window->isVisible())
        return;
    window->requestActivate();
#if QT_CONFIG(xcb)
    auto *app = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = app ? app->connection() : nullptr;
    // A window not mapped yet takes the keyboard once it is, from the request above.
    if (!connection || !window->isExposed() || hasWindowManager())
        return;
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, xcb_window_t(window->winId()), XCB_CURRENT_TIME);
    xcb_flush(connection);
#endif
}

} // namespace purgo::platform
