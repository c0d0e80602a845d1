#pragma once

namespace purgo {

/// Joins the Open With window to the program: the main window's screen factory makes it, the
/// leftover search's bundle items read their document types into the collector, document-type
/// icons find the listed applications' bundles, the show-all-files button asks the AppleScript
/// layer whether Finder may be controlled, and the documents of a type open in the
/// documents-by-type window. The program calls it once, after `wireMainWindow`.
void wireDefaultApplications();

} // namespace purgo
