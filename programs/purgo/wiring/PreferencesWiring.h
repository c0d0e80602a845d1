#pragma once


namespace purgo {

/// Joins the preferences window to the application: the appearance choice is applied through the
/// application's palette and announced to the suite's other programs ("AppearanceChangedNotificationName",
/// distributed), the stored choice is read from the application-group suite and applied before the
/// first window, and the window's form gets the program's six tab views. Call once on the GUI
/// thread before the main window is created; later calls change nothing.
void wirePreferences();

} // namespace purgo
