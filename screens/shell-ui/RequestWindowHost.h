#pragma once

namespace purgo {

/// What the removal-request window asks of the application delegate that owns it: the main
/// window's state, the screen to select when the user goes back to it, forgetting the request
/// window, and quitting. The delegate implements it; tests give a recording fake. GUI thread.
///
///     auto window = RemoveFromNotificationWC::createWithisOpenedFromHelper(fromHelper, *this);
class RequestWindowHost
{
public:
    virtual ~RequestWindowHost() = default;

    /// Whether the main window controller exists and its window is open.
    [[nodiscard]] virtual bool isMainWindowOpened() const = 0;
    /// Brings the open main window to the front as key window.
    virtual void makeMainWindowActive() = 0;
    /// Creates the main window controller and shows its window (also when it existed but was closed).
    virtual void createWindowController() = 0;
    /// Selects the applications screen of the main window.
    virtual void showAplications() = 0;
    /// Selects the updates screen of the main window.
    virtual void showUpdates() = 0;
    /// Forgets the removal-request window; the delegate makes a new one for the next request.
    /// The window calls it after it has closed itself, and makes no further call on the host.
    virtual void closeFastRemoveCtrl() = 0;
    /// Ends the application (the program was started only for the request).
    virtual void terminate() = 0;

protected:
    RequestWindowHost() = default;
    RequestWindowHost(const RequestWindowHost &) = default;
    RequestWindowHost &operator=(const RequestWindowHost &) = default;
};

} // namespace purgo
