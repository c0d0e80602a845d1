#pragma once

/// The updates screen as the main window makes it.
namespace purgo {

/// Fills the main window's screen factory's two updater slots (the updates list column and the
/// details pane), registers the forms of the list's cells ("UpdaterAppItemCell",
/// "UpdaterSectionCellView") and the controllers by class name ("UpdaterAppDetailsViewController",
/// "UpdaterEmptyViewController"). Called once by the start-up wiring; later calls change
/// nothing. Main thread.
void registerUpdatesScreen();

} // namespace purgo
