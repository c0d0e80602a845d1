#pragma once

namespace purgo {

/// Makes the file layer and the shared skip-list flag ask `ApplicationDirectoryUtils` whether a
/// path is an application bundle. Called once at start-up, before the first scan.
void installApplicationDirectoryUtils();

} // namespace purgo
