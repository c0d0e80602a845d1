#pragma once

#include "engine/updates-discovery/UpdatesManager.h"

#include <functional>

namespace purgo {

/// What a caller other than the program may change in the updates' start-up wiring.
struct UpdatesWiringOptions
{
    /// Changes the updates manager's neighbours before it is made (tests: fake readers, their
    /// own roots and network). The program gives none.
    std::function<void(UpdatesManager::Environment &)> adjustEnvironment;
};

/// Makes the program's updates manager and joins it to the libraries below through their hooks.
/// Call after `wireScan` (it adds to the applications list's environment and to the support
/// report's sources). A later call replaces the manager.
///
/// - The updates screen's list is the manager's display list (`makeUpdatesDisplayList`).
/// - Every full rescan of the applications list starts an update scan.
/// - Resetting the general skip list resets the updates skip list.
/// - Each activation of the application validates the found updates (at most every 5 s).
/// - The removal review reads the manager's items and asks it to drop those of removed
///   applications.
/// - The support report gets the last scan's report and the update-logs folder.
/// - Appcasts (type 1) and electron-builder feeds (type 2) are read by their readers; the
///   appcast feed selection knows the built-in list of applications whose feeds are composed;
///   the vendors' hosts are registered as settings.
/// - An application updated by other means is refreshed in the applications list; the
///   dependency model asks the list whether it scans and starts its size calculation.
void wireUpdates(const UpdatesWiringOptions &options = {});

} // namespace purgo
