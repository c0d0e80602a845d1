#pragma once

#include <QtCore/QString>

class QWindow;

namespace purgo::platform {

/// Tells the libraries when the program becomes the active application: once installed, every
/// change of the application state to active posts the in-process notification
/// `didBecomeActiveNotification` on `NotificationCenter::defaultCenter()` (no object), so that
/// observers need no Qt Gui of their own. The start-up wiring installs it before any window;
/// tests post the notification themselves.
///
///     platform::ApplicationActivation::install();   // after the QGuiApplication exists
class ApplicationActivation final
{
public:
    ApplicationActivation() = delete;

    /// The name observers listen for.
    static inline const QString didBecomeActiveNotification = QStringLiteral("NSApplicationDidBecomeActiveNotification");

    /// Connects to the running application's state changes; later calls, while that application
    /// lives, change nothing. False without a QGuiApplication.
    static bool install();
    /// Whether the running application's state changes are forwarded.
    [[nodiscard]] static bool isInstalled();

    /// Gives the shown `window` the keyboard for a request to come to the front that another
    /// program passed on (a companion's, a later start's). A window manager decides on the
    /// request as it is asked for it; without one the window system takes a change of the
    /// keyboard only from a request at least as new as the last change, and the last event this
    /// program saw may be older than the other program's click: the change is asked for at the
    /// window system's present time. GUI thread.
    static void takeKeyboard(QWindow *window);
    /// Whether a window manager runs on the display (always on window systems other than X11).
    [[nodiscard]] static bool hasWindowManager();
};

} // namespace purgo::platform
