#pragma once

#include "engine/apps-list/AppsListManager.h"

#include <memory>

namespace purgo {

class AppsListManager;

/// Fills the applications list manager's environment with the separation engine: the full and
/// the partial scan through the shared engine, turning it off before a scan, the unarchived
/// support report of the last scan, and the leftovers validation. Called by the shell at start-up and by end-to-end tests
/// before the manager is made.
void installSeparationEngine(AppsListManager::Environment &environment);

} // namespace purgo
