#pragma once

#include "engine/apps-list/AppsListManager.h"
#include "engine/details-core/AISummarySystem.h"

namespace purgo {

/// Fills the summary entries of the applications list's environment: the apps-info preload at
/// every rescan, whether summaries are supported, and the summary of an application through the
/// shared summary manager. The start-up wiring calls it before the environment becomes the
/// shared manager's.
void installAISummaries(AppsListManager::Environment &environment, AISummarySystem system = {});

} // namespace purgo
