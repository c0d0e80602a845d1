#pragma once

namespace purgo {

/// Joins the full-disk-access answer and the program's instruction popup to the screens below
/// the shell: the restore history's access gate and the unremoved-file explanations' popup; gives
/// the package's pages the program's campaign marks and registers the forms of the About window
/// and the no-access-needed page. The program calls it once after the application object exists.
void wireAccessStart();

} // namespace purgo
