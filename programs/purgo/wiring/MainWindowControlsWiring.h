#pragma once

namespace purgo {

/// Joins the main window's small controls to the screens that use them: the pane header is
/// the view-controller class "DefaultHeaderController", the remains view's document-type
/// question opens the documents-by-type window and its login-item hint opens the help bubble.
/// The program calls it once after the application object exists.
void wireMainWindowControls();

} // namespace purgo
