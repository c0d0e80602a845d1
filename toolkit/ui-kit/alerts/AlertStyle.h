#pragma once

#include "toolkit/common-controls/alert/CustomAlertWindow.h"

namespace purgo {

/// The application's look of the alert package's custom alert windows.
namespace AlertStyle {

/// The configuration: message and informative text styles, the two button looks with their
/// images, the rounded popup background without header, the transparent window, the
/// do-not-show-again check box (its default title starts with a space) and the link button.
[[nodiscard]] TQCustomAlertWindowConfig applicationAlertStyle();

/// Installs `applicationAlertStyle()` as the styles of the shared alerts manager; called once at
/// launch, before any alert shows. Calling it again installs an equal style.
void configureTQAlertStyle();

} // namespace AlertStyle

} // namespace purgo
