#pragma once

#include "engine/updates-discovery/UpdatesManager.h"

#include <memory>

namespace purgo {

/// The one list the updates screen shows, for the updates manager's environment: `wireUpdates`
/// hands it over before the manager is shared.
[[nodiscard]] std::shared_ptr<UpdatesDisplayList> makeUpdatesDisplayList();

/// Joins the updates screen to the main window: the screen factory's updater slots and the
/// screen's forms (`registerUpdatesScreen`), the "Updater" scene of the empty-view factory, and
/// the desktop the updates the program cannot install are handed to ("Launch App" starts the
/// application, "Open App Store" opens its store page). Call once on the GUI thread before the
/// main window is made; later calls set the same again.
void wireUpdatesScreen();

} // namespace purgo
