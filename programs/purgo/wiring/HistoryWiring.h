#pragma once

namespace purgo {

/// Joins the removal history to the program: `HRRestorationManager` makes its windows through the
/// history window's presenter, and detached startup items are the extension model's. The full-disk-access gate and the promotion hooks keep their
/// defaults until the access and promotion subsystems install their own. The program calls it once,
/// after `wireScan()`.
///
///     wireScan();
///     wireHistory();
///     HRRestorationManager::shared().present(mainWindow, windowController);
void wireHistory();

} // namespace purgo
