#pragma once

#include <QtCore/QByteArray>

#include <optional>

namespace purgo::platform::internal {

/// Whether the selection `prefix` + the display's screen number ("_NET_WM_CM_S0", "WM_S0") has an
/// owner on the program's X11 display: a manager of that kind runs. Nothing when the program
/// does not run on X11. One round trip or two; GUI thread, once the application object exists.
[[nodiscard]] std::optional<bool> x11ScreenSelectionHasOwner(const QByteArray &prefix);

} // namespace purgo::platform::internal
