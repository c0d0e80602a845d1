#pragma once

namespace purgo {

/// Joins the right half of the main window to the application: registers by class name the
/// forms of the scanning and empty-selection placeholders (which the right-pane container makes
/// by name) and of the details' header, file-information view and information table, and
/// installs the file-information view's factory for its presenter. The program calls it once
/// after the application object exists.
void wireRightPane();

} // namespace purgo
