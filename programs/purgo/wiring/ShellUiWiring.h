#pragma once

#include <functional>

namespace purgo {

/// Joins the shell's window-taking pieces to the libraries below: moving the application into
/// the Applications folder first switches the Trash monitor's and the menu-bar helper's login
/// items off, and the contact-us panels and the toolbar's support button open the application's
/// support dialog. Call once on the GUI thread after the application object exists; later calls
/// change nothing.
void wireShellUi();

/// Applies the menu-bar helper's launch setting after the settings were reset: the helper's
/// switch without forced restart, move offer or window (for `ShellWiringOptions`).
[[nodiscard]] std::function<void(bool enabled)> helperLaunchSettingApplier();

} // namespace purgo
