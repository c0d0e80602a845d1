#pragma once

#include "engine/apps-list/AppsListManager.h"
#include "engine/apps-list/AutoSelectByDmgManager.h"

#include <functional>

namespace purgo {

/// Fills the applications list manager's environment with the content tracking and the
/// automatic selection (part of `wireScan`, before the environment becomes the shared one):
/// the trackers reset at a scan's start and update when it found the files; the shared
/// selection manager reads the remote configuration at the product link "Autoselect config"
/// (else the bundle's "displayinfo.config"), selects through the main window's interactor
/// (which only logs until the main window sets its side), listens for
/// "PurgoProSelectAppNotification" of the suite's own programs. The launch arguments
/// "appToBeRemovedPath:" reach it through the program's entry.
///
/// `adjust` may change the selection's settings before the manager is made (tests).
void installContentTrackingAndAutoSelection(AppsListManager::Environment &environment,
                                            const std::function<void(AutoSelectByDmgManager::Settings &)> &adjust = {});

} // namespace purgo
