#pragma once

#include "engine/apps-list/AppsListManager.h"
#include "engine/apps-list/AutoSelectByDmgManager.h"

#include <functional>

namespace purgo {

/// What a caller other than the program may change in the scan's start-up wiring.
struct ScanWiringOptions
{
    /// Changes the applications list manager's environment after the wiring filled it and before
    /// it becomes the shared manager's (a tool without network or desktop, a status log of its
    /// own). The program gives none.
    std::function<void(AppsListManager::Environment &)> adjustEnvironment;
    /// Changes the automatic selection's settings before its manager is made (a Downloads
    /// folder or accepted programs of a test). The program gives none.
    std::function<void(AutoSelectByDmgManager::Settings &)> adjustAutoSelection;
};

/// Joins the libraries of the scan through the hooks they expose. The program calls it once,
/// after the application object exists and before the first scan; tools and tests call it on
/// their own tree. A later call replaces what an earlier one set.
///
/// - The applications list manager's environment: the separation engine (full and partial
///   scans through the shared engine, turning it off, the last scan's report, the leftovers'
///   validation), the reset of the nested-application index before each scan, the promotion
///   test mode, the Dock's applications and the on-device summaries
///   (the apps-info preload at each rescan, the summary support test, the summary manager); it
///   becomes the shared manager's environment (an existing shared manager takes it too).
/// - The content tracking and the automatic selection (`installContentTrackingAndAutoSelection`):
///   the shared trackers and a new shared selection manager, listening for the suite's requests.
/// - The skip list: an application added to it is no longer one the user picked by hand in the
///   shared engine.
/// - The support report's sources: the save panel, the removal log's folder and the six
///   settings. No extensions manager and no updates manager exist yet: the report has no
///   extension groups or startup programs, no updates report and no update logs.
/// - The bundle-exclude list asks the shared knowledge base which identifiers are the system's
///   (loaded at the first question), and the file layer asks the bundle-exclude list.
///
///     QApplication app(argc, argv);
///     wireScan();
///     AppsListManager::sharedManager()->rescan();
void wireScan(const ScanWiringOptions &options = {});

} // namespace purgo
