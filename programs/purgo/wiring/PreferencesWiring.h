#pragma once

#include <QtCore/QtGlobal>

namespace purgo {

/// Joins the preferences window to the application: the appearance choice is applied through the
/// application's palette and announced to the suite's other programs ("AppearanceChangedNotificationName",
/// distributed), the stored choice is read from the application-group suite and applied before the
/// first window, and the window's form gets the program's six tab views. Call once on the GUI
/// thread before the main window is created; later calls change nothing.
void wirePreferences();

/// Opens the preferences window on the tab `tab` (a raw value of `PreferencesMainViewTab`): what the
/// main menu's Preferences command sends, with 0.
void showPreferencesWindow(qint64 tab = 0);

} // namespace purgo
