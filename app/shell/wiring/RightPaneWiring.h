#pragma once

namespace purgo {

/// Joins the right half of the main window to the application: registers the forms of the
/// application details' header, file-information view and information table by class name, and
/// installs the file-information view's factory for its presenter. The program calls it once
/// after the application object exists.
void wireRightPane();

} // namespace purgo
