#pragma once

namespace purgo {

/// Joins the application's activation to the libraries that observe
/// "NSApplicationDidBecomeActiveNotification": call once the application object exists and before
/// any window opens. Later calls change nothing.
void wireApplicationActivation();

} // namespace purgo
