#pragma once

/// The extensions and startup-programs screens as the main window makes them.
namespace purgo {

/// Fills the main window's screen factory's slots of the extensions list and pane and of the
/// startup-programs list and details, and registers the screens' controllers by class name
/// ("AppListExtensionsVC", "AppDepExtensionsVC", "StartupItemsViewController",
/// "StartupItemDetailsViewController", "LoginItemPopupVC"). Called once by the start-up wiring;
/// later calls change nothing. Main thread.
void registerExtensionScreens();

} // namespace purgo
