#pragma once

#include <QtCore/QString>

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
};

} // namespace purgo::platform
