#pragma once

#include <functional>
#include <memory>

namespace purgo {

class DragAndDropManager;

namespace main_window {
class WindowController;
} // namespace main_window

/// Sets the hooks a removal from the main window needs that no earlier wiring set: the scripts
/// folder's access panel, the help popup's visibility, the bundle-identifier normaliser and the
/// application test of the file layer, the task layer's support dialog, the main-window step
/// of the settings reset, the extension groups' newest counts and the quick-remove pane by name. Call once on the GUI thread after `wireScan()`, `wireShell()` and
/// `wireHistory()`; later calls change nothing.
void wireMainWindow();

/// The settings reset's main-window step: puts the main window back to its default frame. Does
/// nothing until the main window exists.
void resetMainWindowFrame();

/// Points the review panel's drag-and-drop gate at `manager`: a panel's run switches outside
/// requests off and on again, and a closed panel forgets the requests it held. Called by
/// `createMainWindow()` with the manager it makes.
void connectReviewPanelToDragAndDrop(const std::shared_ptr<DragAndDropManager> &manager);

/// Creates the main window with its applications screen and makes it the window the program's
/// alerts, the settings reset, the selection questions and the automatic selection reach. Call
/// once after `wireMainWindow()`; the caller keeps the window for the program's life. Outside
/// requests go through the shared `DragAndDropManager` (made here when none is shared) and are
/// taken once the start-up alerts are over; `outsideRequestsAccepted` runs then.
[[nodiscard]] std::unique_ptr<main_window::WindowController> createMainWindow(std::function<void()> outsideRequestsAccepted = {});

} // namespace purgo
