#pragma once

#include "programs/purgo/wiring/ApplicationDelegateSide.h"
#include "programs/purgo/wiring/ScanWiring.h"
#include "programs/purgo/wiring/UpdatesWiring.h"

#include <functional>
#include <memory>

class QFileDialog;
class QWidget;

namespace purgo {

class MainMenuDelegate;

/// What a caller may choose of the program's start-up wiring.
struct ApplicationWiringOptions
{
    ScanWiringOptions scan;
    UpdatesWiringOptions updates;
    /// The application delegate (not owned; it outlives the wiring's use). Null (tests and tools):
    /// no main menu, and the hooks that reach the delegate keep their defaults.
    ApplicationDelegateSide *delegate = nullptr;
    /// Whether the user accepted the privacy policy; empty: the standard suite's
    /// "isUserAcceptedPrivacyPolicy".
    std::function<bool()> isUserAcceptedPrivacyPolicy;
    /// Makes the open panel of the main window's uninstall and reset commands; empty keeps the
    /// window's plain panel.
    /// (The main window controller's `ApplicationPanelFactory`.)
    std::function<QFileDialog *(QWidget *parent)> applicationPanel;
};

/// What the wiring made that the program keeps for its life.
struct ApplicationWiring
{
    ApplicationWiring();
    ApplicationWiring(ApplicationWiring &&) noexcept;
    ApplicationWiring &operator=(ApplicationWiring &&) noexcept;
    ~ApplicationWiring();

    /// The main menu, when a delegate was given.
    std::unique_ptr<MainMenuDelegate> mainMenu;
};

/// The program's whole start-up wiring, in a fixed order: the entry's fonts and localisation;
/// `wireScan`, `wireShell`, `wireHistory`, `wireMainWindow`; the wiring of every other area (the
/// activation, extensions, empty views, removal, details, right pane, updates, installing, the
/// update job, the updates screen, the small controls, the list, the review panel, the shell's
/// windows, access, preferences, promotion and recommendations); then the hooks the application
/// shell sets itself: the markup bridge's system font, the alerts' style, the time-limited
/// performer's window, the main-window fallback of the shell's dialogs, the review panel's view
/// of the delegate, the Finder notice, the preview panel's controller, the open panel, the main
/// menu with its self-update entry, upgrade check and test mode, and the hooks no other area set
/// (the permission rows' factory, the close alert's accessory, the application registry, the
/// campaign marks, the display names' time limit, the AppleScript runner of the privacy
/// settings, the e-mail of the time-limited performer, the rule base's test mode and the
/// promotion's link seams). Call once on the GUI thread after the application object exists.
///
///     AppDelegate delegate;
///     const ApplicationWiring wiring = wireApplication({.delegate = &delegate});
[[nodiscard]] ApplicationWiring wireApplication(const ApplicationWiringOptions &options = {});

} // namespace purgo
