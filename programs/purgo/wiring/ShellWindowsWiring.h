#pragma once

namespace purgo {

/// Joins the shell's windows to the screens that show them: the applications screen's page for
/// an unreadable Home folder is `AccessUserFolderVC`. The program calls it once after the
/// application object exists.
void wireShellWindows();

} // namespace purgo
