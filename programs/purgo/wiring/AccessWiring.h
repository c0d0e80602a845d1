#pragma once

namespace purgo {

/// Joins the access helpers to the application: the remains view shows hidden files through the
/// shared hidden-files manager, and installed user scripts run through the executor that knows
/// the launch script and the shipped hidden-files scripts. The program calls it once after the
/// application object exists.
void wireAccess();

} // namespace purgo
